#include "chat_field_support.h"

#include <widget_kit/auto_resize.h>

#include <QDesktopServices>
#include <QFile>
#include <QRandomGenerator>
#include <QTextDocument>
#include <QTextEdit>
#include <QUrl>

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

int followContent(QTextEdit &field, QTextDocument &document, int &idealWidth, int &textHeight)
{
    document.adjustSize();
    if (field.toPlainText().isEmpty() || field.toHtml().isEmpty())
        return -1;
    // Measured before the text width changes below.
    const int height = int(document.size().height());
    idealWidth = int(document.size().width());
    document.setTextWidth(field.viewport()->width());
    if (height != field.height()) {
        field.setFixedHeight(height);
        textHeight = height;
    }
    return height;
}

int fitOnResize(QTextEdit &field, int idealWidth, bool widthAdaptive)
{
    QTextDocument *document = field.document();
    document->adjustSize();
    if (idealWidth > 10 && idealWidth < field.width() - 11)
        field.setFixedWidth(idealWidth);
    else if (field.wordWrapMode() != QTextOption::WrapAnywhere)
        field.setWordWrapMode(QTextOption::WrapAnywhere);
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
