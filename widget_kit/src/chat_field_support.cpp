#include "chat_field_support.h"

#include <widget_kit/auto_resize.h>

#include <QAbstractTextDocumentLayout>
#include <QDesktopServices>
#include <QFile>
#include <QRandomGenerator>
#include <QTextDocument>
#include <QTextEdit>
#include <QUrl>

#include <cmath>
#include <memory>

namespace chat_field_support {

int fontPixelSize()
{
    float scale = 1.0f;
    AutoResize::GetInstance()->getScreenScale(scale);
    return int(14 * qMax(scale, 1.0f));
}

bool openLink(const QUrl &url)
{
    QUrl target = url;
    if (target.scheme().isEmpty())
        target = QUrl(QStringLiteral("http://") + url.toDisplayString(), QUrl::TolerantMode);
    const QString scheme = target.scheme().toLower();
    if (!target.isValid() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https") && scheme != QLatin1String("ftp")))
        return false;
    return QDesktopServices::openUrl(target);
}

namespace {

// The width the text needs with every paragraph on one line (what a field
// narrows to). Measured on a copy: laying the field's own document out at
// another width would change its size inside the field's resize handling,
// which resizes the field again, and so on without end. The copy is laid out
// for the field's own screen: pictures are scaled by its resolution, and a
// copy measured without it would leave them too little room.
int naturalWidth(const QTextDocument &document)
{
    std::unique_ptr<QTextDocument> copy(document.clone());
    copy->documentLayout()->setPaintDevice(document.documentLayout()->paintDevice());
    copy->setTextWidth(-1);
    return int(std::ceil(copy->size().width()));
}

} // namespace

int followContent(QTextEdit &field, QTextDocument &document, int &idealWidth, int &textHeight)
{
    if (field.toPlainText().isEmpty() || field.toHtml().isEmpty())
        return -1;
    idealWidth = naturalWidth(document);
    document.setTextWidth(field.viewport()->width());
    const int height = int(document.size().height());
    if (height != field.height()) {
        field.setFixedHeight(height);
        textHeight = height;
    }
    return height;
}

int fitOnResize(QTextEdit &field, int idealWidth, bool widthAdaptive)
{
    QTextDocument *document = field.document();
    const int narrowed = idealWidth + 2 * field.frameWidth();
    if (idealWidth > 10 && idealWidth < field.width() - 11) {
        // Every line fits at its natural width; wrapping there could only
        // break a line at a trailing space or before a picture.
        field.setWordWrapMode(QTextOption::NoWrap);
        field.setFixedWidth(narrowed);
    } else if (field.width() != narrowed && field.wordWrapMode() != QTextOption::WrapAnywhere) {
        // The narrowing's own resize lands here too; only a real change of
        // width switches wrapping back on.
        field.setWordWrapMode(QTextOption::WrapAnywhere);
    }
    document->setTextWidth(field.viewport()->width());
    const int height = int(document->size().height());
    if (!widthAdaptive || height == field.height())
        return -1;
    field.setFixedHeight(height);
    return height;
}

bool createUniquePictureFile(const QString &folder, QFile &file, const std::function<quint32()> &nextNumber)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const quint32 number = nextNumber ? nextNumber() : QRandomGenerator::global()->bounded(quint32(0x7fffffff));
        file.setFileName(QStringLiteral("%1/%2.jpg").arg(folder).arg(number));
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return true;
        if (!file.exists())
            return false; // the folder is missing or not writable
    }
    return false;
}

} // namespace chat_field_support
