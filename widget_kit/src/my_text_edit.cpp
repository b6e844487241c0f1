/*
 * A chat input field that takes typed text, pasted or dropped pictures, links and text, and hands
 * the result out as message text with a list of paths. insertFromMimeData sorts incoming data: a
 * bare picture is first saved to a file by pastePicture, an address goes to dropUrl, and pictures
 * from both reach the text through dropImage. The placeholder is real document text, so the focus
 * handlers and the insertion have to remove it or put it back. After each change slot_textChanged
 * holds the text to the maximum length by undoing.
 */
#include <widget_kit/my_text_edit.h>

#include "chat_document.h"
#include "chat_field_support.h"
#include "context_menu_style.h"

#include <widget_kit/desk_top_relevant.h>
#include <widget_kit/rich_text_analysis.h>

#include <QAction>
#include <QContextMenuEvent>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QRegExp>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextStream>
#include <QUrl>

namespace {

// Pictures of this size or larger are not put into a message.
constexpr qint64 kMaxPictureBytes = 2 * 1024 * 1024;

// Texts that a double click opens as a link: a host name with a known ending,
// an address with a scheme, and any http, https, ftp, rtsp or mms address.
const char *const kLinkPatterns[] = {
    "^(((ht|f)tp(s?))://)?(www.|[a-zA-Z].)[a-zA-Z0-9-.]+.(com|cn|edu|gov|mil|net|org|biz|info|name|museum|us|ca|uk)"
    "(:[0-9]+)*(/($|[a-zA-Z0-9.,;?'\\+&amp;%$#=~_-]+/))*$",
    "^(http|https|ftp)://([a-zA-Z0-9.-]+(:[a-zA-Z0-9.&amp;%$-]+)*@)?((25[0-5]|2[0-4][0-9]|[0-1]{1}[0-9]{2}|"
    "[1-9]{1}[0-9]{1}|[1-9]).(25[0-5]|2[0-4][0-9]|[0-1]{1}[0-9]{2}|[1-9]{1}[0-9]{1}|[1-9]|0).(25[0-5]|2[0-4][0-9]|"
    "[0-1]{1}[0-9]{2}|[1-9]{1}[0-9]{1}|[1-9]|0).(25[0-5]|2[0-4][0-9]|[0-1]{1}[0-9]{2}|[1-9]{1}[0-9]{1}|[0-9])|"
    "([a-zA-Z0-9-]+.)*[a-zA-Z0-9-]+.[a-zA-Z0-9]{2,4})(:[0-9]+)?(/[/][a-zA-Z0-9.,?'\\/+&amp;%$#=~_-@]*)*$",
    "^((https|http|ftp|rtsp|mms)://)[^s]+",
};

} // namespace

MyTextEdit::MyTextEdit(QWidget *parent)
    : QTextEdit(parent)
    , m_pActionCut(new QAction(tr("剪切"), this))
    , m_pActionCopy(new QAction(tr("复制"), this))
    , m_pActionPaste(new QAction(tr("粘贴"), this))
{
    // Nothing is selected at first. copyAvailable then drives cut and copy, while paste is set
    // whenever the menu opens.
    m_pActionCut->setEnabled(false);
    m_pActionCopy->setEnabled(false);
    connect(m_pActionCut, &QAction::triggered, this, &QTextEdit::cut);
    connect(m_pActionCopy, &QAction::triggered, this, &QTextEdit::copy);
    connect(m_pActionPaste, &QAction::triggered, this, &QTextEdit::paste);
    connect(this, &QTextEdit::copyAvailable, m_pActionCopy, &QAction::setEnabled);
    connect(this, &QTextEdit::copyAvailable, m_pActionCut, &QAction::setEnabled);
    connect(this, &QTextEdit::textChanged, this, &MyTextEdit::slot_textChanged);

    installEventFilter(this);
    setWordWrapMode(QTextOption::NoWrap);
    QFont chatFont = font();
    chatFont.setFamily(tr("微软雅黑"));
    chatFont.setPixelSize(chat_field_support::fontPixelSize());
    setFont(chatFont);
}

MyTextEdit::~MyTextEdit() = default;

bool MyTextEdit::GetTextImageMsg(QString &text, QStringList &paths)
{
    chat_document::WireText wire = chat_document::read(*document(), chat_document::OtherImages::ListByName);
    text = wire.text;
    paths = wire.paths;
    return true;
}

int MyTextEdit::CalculateTextNumber()
{
    // Counts through the same reading as GetTextImageMsg, so the limit is applied to the message
    // as it is handed out and not to the plain characters on screen.
    return chat_document::read(*document(), chat_document::OtherImages::ListByName).length;
}

void MyTextEdit::SetTextMaxLength(int maxLength)
{
    // Zero or less means no limit. Text already in the field is not checked until it next changes.
    m_nMaxLength = maxLength;
}

void MyTextEdit::setPlaceholderText(const QString &placeholder)
{
    m_strPlaceholder = placeholder;
    if (toPlainText().isEmpty())
        showPlaceholder();
}

void MyTextEdit::showPlaceholder()
{
    // Escaped so that a "<" in the placeholder shows as a character; the later comparisons use
    // toPlainText, which gives it back unescaped.
    setHtml(QStringLiteral("<font>%1</font>").arg(m_strPlaceholder.toHtmlEscaped()));
}

void MyTextEdit::dropImage(const QUrl &url, const QImage &image, bool)
{
    if (image.isNull())
        return;
    const int w = image.width(), h = image.height();
    // A null image has returned above, so the height is not zero. The division is done in double
    // because integers would give 0 for a tall picture.
    const float ratio = float(double(w) / h);
    // The limits are half the field's present size. In a field of 400 x 200 they are 200 and 100:
    // an 800 x 400 picture has ratio 2 and gets 200 x 100, and a 300 x 600 one has ratio 0.5 and
    // gets 50 x 100.
    const int maxWidth = width() / 2, maxHeight = height() / 2;
    int shownWidth = w, shownHeight = h;
    if (w > maxWidth || h > maxHeight) {
        if (w == h) {
            shownWidth = maxWidth;
            shownHeight = maxHeight;
        } else if (w > h) {
            shownWidth = maxWidth;
            shownHeight = int(maxWidth / ratio);
        } else {
            shownWidth = int(maxHeight * ratio);
            shownHeight = maxHeight;
        }
    }
    // The other side follows from the picture's aspect ratio.
    const QString source = url.toString().toHtmlEscaped();
    const QString html = shownWidth > shownHeight
                             ? QStringLiteral("<img src=\"%1\" width=\"%2\"/>").arg(source).arg(shownWidth)
                             : QStringLiteral("<img src=\"%1\" height=\"%2\"/>").arg(source).arg(shownHeight);
    // Goes in at the user's cursor and replaces a selection, if there is one.
    textCursor().insertHtml(html);
}

void MyTextEdit::setTextEditAcceptDrops(bool accept)
{
    setAcceptDrops(accept);
}

void MyTextEdit::SetOpenHeightAdaptive(bool follow)
{
    // The unique connection makes repeated calls harmless. It is tied to the present document and
    // does not move to one set later.
    if (follow)
        connect(document(), &QTextDocument::contentsChanged, this, &MyTextEdit::slot_textAreaChanged,
                Qt::UniqueConnection);
    else
        disconnect(document(), &QTextDocument::contentsChanged, this, &MyTextEdit::slot_textAreaChanged);
}

void MyTextEdit::SetOpenWidthAdaptive(bool follow)
{
    m_bWidthAdaptive = follow;
}

int MyTextEdit::GetTextHeight()
{
    return m_nTextHeight;
}

void MyTextEdit::TextEditClear()
{
    clear();
    document()->clear();
}

void MyTextEdit::dropTextFile(const QUrl &url)
{
    QFile file(url.toLocalFile());
    // A file that cannot be opened is passed over without a message. Text mode turns Windows line
    // ends into single line feeds.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    QTextStream in(&file);
    // Has to be set before reading, as Qt 5 would otherwise decode with the system's local codec.
    in.setCodec("UTF-8");
    textCursor().insertText(in.readAll());
}

bool MyTextEdit::eventFilter(QObject *watched, QEvent *event)
{
    // Return and Enter are the hosting window's: it decides between sending
    // and breaking the line.
    if (watched == this && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Key_Enter is the one on the number pad. Returning true keeps the key from the editor, so
        // no line break is made. Qt runs the filter installed last first, so one that the host
        // adds later still sees the key.
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            return true;
    }
    return QTextEdit::eventFilter(watched, event);
}

void MyTextEdit::mousePressEvent(QMouseEvent *event)
{
    QTextEdit::mousePressEvent(event);
}

void MyTextEdit::mouseDoubleClickEvent(QMouseEvent *)
{
    // A picture at the cursor's line wins; otherwise the whole paragraph is tried as a link. The
    // base handler is left out, so a double click selects no word.
    const QString image = chat_document::imageAtEndOfLine(textCursor());
    if (!image.isNull()) {
        emit signal_PhotoLensPath(chat_document::reportedPathOfImageName(image));
        return;
    }
    openLinkOfParagraph(textCursor().block().text());
}

void MyTextEdit::openLinkOfParagraph(const QString &paragraph)
{
    QString candidate = paragraph;
    const int colon = candidate.indexOf(QStringLiteral("："));
    if (colon >= 0)
        candidate = candidate.mid(colon + 1);
    for (const char *pattern : kLinkPatterns) {
        // exactMatch needs the whole candidate to fit, so a link in the middle of a sentence is
        // not opened. The first pattern that fits ends the search.
        if (QRegExp(QLatin1String(pattern)).exactMatch(candidate)) {
            chat_field_support::openLink(QUrl(candidate, QUrl::TolerantMode));
            return;
        }
    }
}

void MyTextEdit::focusInEvent(QFocusEvent *event)
{
    // Done before the base handler, so the field is already empty when it takes the focus.
    if (!m_strPlaceholder.isEmpty()) {
        const QString text = toPlainText();
        if (text.isEmpty() || text == m_strPlaceholder)
            clear();
    }
    QTextEdit::focusInEvent(event);
}

void MyTextEdit::focusOutEvent(QFocusEvent *event)
{
    if (!m_strPlaceholder.isEmpty() && toPlainText().isEmpty())
        showPlaceholder();
    // While the menu runs the selection stays, for its copy and cut actions.
    if (m_bMenuShowing)
        return;
    QTextCursor cursor = textCursor();
    cursor.clearSelection();
    setTextCursor(cursor);
    QTextEdit::focusOutEvent(event);
}

void MyTextEdit::resizeEvent(QResizeEvent *event)
{
    // Below zero there is no height to report. The ideal width is shared with
    // slot_textAreaChanged.
    const int height = chat_field_support::fitOnResize(*this, m_nIdealWidth, m_bWidthAdaptive);
    if (height >= 0)
        emit signal_MyTextEditHeight(height);
    QTextEdit::resizeEvent(event);
}

void MyTextEdit::contextMenuEvent(QContextMenuEvent *event)
{
    // Keeps focusOutEvent from clearing the selection while the menu has the focus; it stays set
    // until exec() has returned and the menu is gone.
    m_bMenuShowing = true;
    {
        QMenu menu(this);
        menu.setStyleSheet(context_menu_style::chatMenu());
        if (isReadOnly()) {
            m_pActionPaste->setEnabled(false);
            m_pActionCut->setEnabled(false);
        }
        // Asked at each opening because the clipboard changes outside this class. The answer comes
        // through canInsertFromMimeData below.
        m_pActionPaste->setEnabled(canPaste());
        menu.addAction(m_pActionCut);
        menu.addAction(m_pActionCopy);
        menu.addAction(m_pActionPaste);
        menu.exec(event->globalPos());
    }
    m_bMenuShowing = false;
}

bool MyTextEdit::canInsertFromMimeData(const QMimeData *source) const
{
    // Adds pictures and file addresses to the kinds of text the base class accepts. Without them
    // such data would be refused before insertFromMimeData could deal with it.
    return source->hasText() || source->hasHtml() || source->hasImage() || source->hasUrls() ||
           QTextEdit::canInsertFromMimeData(source);
}

void MyTextEdit::insertFromMimeData(const QMimeData *source)
{
    // The placeholder has to go first, or the new content would be inserted into it.
    if (!m_strPlaceholder.isEmpty() && toPlainText() == m_strPlaceholder)
        TextEditClear();
    // The order matters because one clipboard often holds several forms. A picture copied together
    // with HTML is taken as a picture, and plain text is left to the base class.
    if (source->hasImage()) {
        pastePicture(qvariant_cast<QImage>(source->imageData()));
    } else if (source->hasUrls()) {
        for (const QUrl &url : source->urls())
            dropUrl(url);
    } else if (source->hasHtml()) {
        QString html = source->html();
        // Both calls work on the same string in turn, and what they leave is inserted.
        RichTextAnalysis::GetInstance()->ParseHtmlDocuments(html);
        RichTextAnalysis::GetInstance()->ExtractText(html);
        textCursor().insertHtml(html);
    } else {
        QTextEdit::insertFromMimeData(source);
    }
}

void MyTextEdit::pastePicture(const QImage &image)
{
    if (image.isNull())
        return;
    // A picture from the clipboard has no file, but the message refers to pictures by path, so one
    // is written beside the application first.
    const QString folder = DeskTopRelevant::GetInstance()->GetApplicationDirPath() + QStringLiteral("/image");
    QFile file;
    if (!chat_field_support::createUniquePictureFile(folder, file)) {
        reportPasteFailure(tr("无法在%1中创建图片文件：%2").arg(folder, file.errorString()));
        return;
    }
    QImageWriter writer(&file, "jpg");
    // flush() is part of the test because buffered data may fail to reach the disk only at that
    // point, for example when it is full.
    const bool written = writer.write(image) && file.flush();
    // Read before close(), which can reset the file's error. The file's reason comes first; the
    // writer's covers a failure to encode.
    const QString reason = file.error() != QFileDevice::NoError ? file.errorString() : writer.errorString();
    file.close();
    if (!written) {
        // Removes the partly written file.
        file.remove();
        reportPasteFailure(tr("图片保存失败：%1").arg(reason));
        return;
    }
    // Measures the JPEG as written, after closing, not the picture in memory. The limit itself is
    // too large: 2097151 bytes pass and 2097152 do not.
    if (QFileInfo(file.fileName()).size() >= kMaxPictureBytes)
        return;
    dropImage(QUrl(chat_document::imageNameOfLocalFile(file.fileName())), image);
}

void MyTextEdit::dropUrl(const QUrl &url)
{
    if (!url.isLocalFile()) {
        // Shown as the address's text, never as markup.
        QString text = url.toString();
        // toString() leaves an encoded line feed as "%0A"; the text is cut at the first one, so
        // "x%0Ay" becomes "x".
        const int lineFeed = text.indexOf(QLatin1String("%0A"));
        if (lineFeed >= 0)
            text.truncate(lineFeed);
        textCursor().insertHtml(text.toHtmlEscaped());
        return;
    }
    QString path = url.toLocalFile();
    const QString extension = DeskTopRelevant::GetInstance()->GetFileExt(path);
    const QFileInfo info(path);
    // The extension must be one that chat messages accept, Qt must have a reader for it, and the
    // file must be under the size limit. Qt lists its formats in lower case, hence toLower(). A
    // file that fails is left out without a message.
    if (!chat_document::isPictureSuffix(extension) ||
        !QImageReader::supportedImageFormats().contains(info.suffix().toLower().toLatin1()) ||
        info.size() >= kMaxPictureBytes)
        return;
    // A file whose content cannot be read gives a null image, which dropImage ignores.
    dropImage(url, QImage(path));
}

void MyTextEdit::reportPasteFailure(const QString &reason)
{
    // open() returns at once, so the box must outlive this function: it is created on the heap and
    // deletes itself when closed.
    auto *box = new QMessageBox(QMessageBox::Warning, tr("粘贴图片"), reason, QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("pastePictureFailure"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void MyTextEdit::slot_textChanged()
{
    if (m_nMaxLength <= 0)
        return;
    // Reaching the limit is allowed: with 10, a count of 10 stays and 11 is undone. A paste that
    // goes too far is taken back whole, not shortened.
    if (CalculateTextNumber() > m_nMaxLength) {
        // Undoing changes the text again and runs this check once more.
        undo();
        emit signal_MyTextMaxLength();
        return;
    }
    // The document merges typed characters into one undo step while it is
    // modified; marking it unmodified keeps every change a step of its own, so
    // the undo above takes back only the change that went too far, never the
    // whole message typed before it.
    document()->setModified(false);
}

void MyTextEdit::slot_textAreaChanged()
{
    // Null when not called through the signal, in which case nothing is measured.
    auto *doc = qobject_cast<QTextDocument *>(sender());
    if (!doc)
        return;
    const int height = chat_field_support::followContent(*this, *doc, m_nIdealWidth, m_nTextHeight);
    if (height >= 0)
        emit signal_MyTextEditHeight(height);
}
