/*
 * Appends chat lines, notices and pictures to the end of a QTextBrowser's document. Message text
 * passes through messageHtml, which cuts it into links and plain pieces, escapes them and joins
 * them as styled spans. Pictures from the chat calls go through addPicture: a still is scaled and
 * stored as a document resource, while an animation gets a QMovie whose frames keep replacing its
 * resource. Changes of content or size are measured by chat_field_support, and a usable height
 * goes out as signal_MyTextBrowserHeight. A double click reports a picture or selects the whole
 * text.
 */
#include <widget_kit/my_text_browser.h>

#include "chat_document.h"
#include "chat_field_support.h"
#include "context_menu_style.h"

#include <widget_kit/desk_top_relevant.h>
#include <widget_kit/rich_text_analysis.h>
#include <widget_kit/screen_sized.h>

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QContextMenuEvent>
#include <QImageReader>
#include <QMenu>
#include <QMovie>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextImageFormat>

namespace {

const QString kFontFamily = QStringLiteral("Microsoft YaHei");
const QString kOwnNameColour = QStringLiteral("#F57575");
const QString kOtherNameColour = QStringLiteral("#1A6FE3");
const QString kTextColour = QStringLiteral("#55595C");
const QString kBubbleTextColour = QStringLiteral("#1f2328");
const QString kLinkColour = QStringLiteral("#3073f4");
const QString kHighlightColour = QStringLiteral("#a220c3");

// Pictures are shown at most this large; larger ones are scaled down.
constexpr int kShownPictureSide = 200;
constexpr int kLargePictureSide = 800;

// An address found in someone's text, made safe for an attribute: whatever
// is not a plain address character is percent-encoded, then "&" is escaped.
QString linkAddress(const QString &link)
{
    // "%" is among the characters left alone, so an address that is already encoded is not encoded
    // twice: "%20" stays "%20" and does not become "%2520". A double quote turns into "%22" and so
    // cannot end the href attribute early. The result is plain ASCII, which is why fromLatin1
    // loses nothing.
    const QByteArray encoded = QUrl::toPercentEncoding(link, QByteArrayLiteral(":/?#@!$&*+=%~.-_"));
    return QString::fromLatin1(encoded).toHtmlEscaped();
}

// Decides in addPicture between a running QMovie and a scaled still. The choice rests on the
// file's extension, not on its content.
bool isAnimated(QString path)
{
    const QString extension = DeskTopRelevant::GetInstance()->GetFileExt(path);
    return extension == QLatin1String("gif") || extension == QLatin1String("GIF");
}

// A still picture scaled to fit 200 x 200, very large ones in two steps.
QImage shownPicture(const QImage &picture)
{
    QImage shown = picture;
    // A 4000 x 2000 picture becomes 800 x 400 here and 200 x 100 in the next step. One of 600 x
    // 300 skips this step and goes straight to 200 x 100.
    if (shown.width() > kLargePictureSide || shown.height() > kLargePictureSide)
        shown = shown.scaled(kLargePictureSide, kLargePictureSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    if (shown.width() > kShownPictureSide || shown.height() > kShownPictureSide)
        shown = shown.scaled(kShownPictureSide, kShownPictureSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // A picture within 200 x 200 comes back at its own size, as nothing here enlarges. A null
    // picture has no width or height, passes both tests and comes back null, which addPicture
    // checks for.
    return shown;
}

// The size an animation is shown at: its own, or fitted to 200 on its longer side.
QSize shownAnimationSize(const QSize &frame)
{
    const int w = frame.width(), h = frame.height();
    if (w <= kShownPictureSide && h <= kShownPictureSide)
        return frame;
    if (w == h)
        return QSize(kShownPictureSide, kShownPictureSide);
    // Divided as double, because an integer division would give 0 for a frame taller than wide. A
    // 400 x 200 frame has ratio 2 and is shown at 200 x 100; a 100 x 400 frame has ratio 0.25 and
    // is shown at 50 x 200. The casts to int below drop the fraction.
    const float ratio = float(double(w) / h);
    if (w > h)
        return QSize(kShownPictureSide, int(kShownPictureSide / ratio));
    return QSize(int(ratio * kShownPictureSide), kShownPictureSide);
}

// The size to ask of the document for a picture named `name` that is to show
// at `shown` pixels at 100 %. The text layout draws pictures enlarged by its
// screen's DPI (1.5 at 144 DPI), while the views, their rows and the pixel-sized
// text beside a picture grow with the interface scale; on a laptop whose
// desktop sets 120 or 144 DPI that scale stays below 1.0, and a picture drawn
// by the DPI no longer fits beside its sender's name, wraps under it and leaves
// its row taller than the classroom's chat view. The picture is drawn at
// `shown` grown by the interface scale instead, as the boxes around it; where
// the DPI enlarges it as much (96 DPI, 150 %), `shown` as it is.
QSize askedPictureSize(QTextDocument *document, const QString &name, const QSize &shown)
{
    // The layout's own image handler is asked what it would draw, so the correction follows its
    // real scaling and no DPI has to be worked out here. Without a handler there is nothing to
    // measure and `shown` is used unchanged.
    QTextObjectInterface *handler = document->documentLayout()->handlerForObject(QTextFormat::ImageObject);
    if (handler == nullptr || shown.isEmpty())
        return shown;
    // A trial format that is not inserted anywhere; it carries both sides so that the measured
    // size is the one `shown` would lead to.
    QTextImageFormat format;
    format.setName(name);
    format.setWidth(shown.width());
    format.setHeight(shown.height());
    const QSizeF drawn = handler->intrinsicSize(document, 0, format);
    const QSize wanted(byScreenScale(shown.width()), byScreenScale(shown.height()));
    // Within a pixel is the same size: a screen's DPI is rarely a whole
    // number, and the interface scale is worked out from it.
    if (drawn.isEmpty() ||
        (qAbs(drawn.width() - wanted.width()) <= 1.0 && qAbs(drawn.height() - wanted.height()) <= 1.0))
        return shown;
    // Divides out the layout's enlargement and puts the interface scale in its place. With `shown`
    // 200 x 100, drawn at 300 x 150 and wanted at 180 x 90, the result is 120 x 60, which the
    // layout's factor of 1.5 brings to 180 x 90. An empty drawn size has returned above, so
    // neither division is by zero, and qMax keeps a very thin picture at least one pixel wide and
    // high.
    return QSize(qMax(1, qRound(shown.width() * wanted.width() / drawn.width())),
                 qMax(1, qRound(shown.height() * wanted.height() / drawn.height())));
}

} // namespace

MyTextBrowser::MyTextBrowser(QWidget *parent)
    : QTextBrowser(parent)
    , m_pActionCopy(new QAction(tr("复制"), this))
    , m_nFontPixelSize(chat_field_support::fontPixelSize())
{
    // Without this the browser would load a clicked link into itself and replace the chat. Clicks
    // go to slot_anchorClicked instead.
    setOpenLinks(false);
    connect(this, &QTextBrowser::anchorClicked, this, &MyTextBrowser::slot_anchorClicked);
    // Nothing is selected yet. From here on copyAvailable switches the action with the selection,
    // so the menu does not have to work out its state.
    m_pActionCopy->setEnabled(false);
    connect(m_pActionCopy, &QAction::triggered, this, &QTextEdit::copy);
    connect(this, &QTextEdit::copyAvailable, m_pActionCopy, &QAction::setEnabled);
    setWordWrapMode(QTextOption::NoWrap);
    setMouseTracking(false);
    // The browser filters its own events, which is what lets eventFilter stop timer events before
    // they are handled.
    installEventFilter(this);
}

MyTextBrowser::~MyTextBrowser() = default;

void MyTextBrowser::SetOpenHeightAdaptive(bool follow)
{
    // An editable browser is left as it is, whether following is being switched on or off.
    if (!isReadOnly())
        return;
    // UniqueConnection keeps a repeated call from connecting twice and reporting each height
    // twice. The connection belongs to the present document, so after a setDocument() this has to
    // be called again.
    if (follow)
        connect(document(), &QTextDocument::contentsChanged, this, &MyTextBrowser::slot_textAreaChange,
                Qt::UniqueConnection);
    else
        disconnect(document(), &QTextDocument::contentsChanged, this, &MyTextBrowser::slot_textAreaChange);
}

void MyTextBrowser::SetOpenWidthAdaptive(bool follow)
{
    // Takes effect at the next resize, when the flag is handed to fitOnResize.
    m_bWidthAdaptive = follow;
}

int MyTextBrowser::GetTextHeight()
{
    return m_nTextHeight;
}

// `text` goes in as markup, so callers must escape whatever comes from a user first. Line feeds
// become <br/> because HTML would show them as spaces.
QString MyTextBrowser::setFontStyle(const QString &text, int pixelSize, const QString &colour,
                                    const QString &family) const
{
    QString body = text;
    body.replace(QLatin1String("\n"), QLatin1String("<br/>"));
    // The body is joined on after the arg() calls have run, so a "%1" typed in a message is not
    // taken for a placeholder.
    return QStringLiteral("<html><span style = \" dir='ltr';background-color:transparent;color:%1;font-family:%2;"
                          "font-size:%3px;\">")
               .arg(colour, family)
               .arg(pixelSize) +
           body + QStringLiteral("</span></html>");
}

QString MyTextBrowser::linkSpan(const QString &link, const QString &colour) const
{
    // A "www." link is found with the space that follows it; the address
    // leaves it out.
    const QString anchor = QStringLiteral("<a href=\"%1\"><font color=%2>%3</font></a>")
                               .arg(linkAddress(link.trimmed()), colour, link.toHtmlEscaped());
    return setFontStyle(anchor, m_nFontPixelSize, colour, kFontFamily);
}

QString MyTextBrowser::messageHtml(const QString &nameSpan, const QString &text, const LineColours &colours) const
{
    // Links are found in the raw text; every piece is escaped on its own, so
    // nothing in the text can become markup.
    QList<HyperlinkInfo> links;
    RichTextAnalysis::GetInstance()->GetHyperlink(text, links);
    QString html = nameSpan;
    int start = 0;
    // `start` is the first character not yet written. For a link at position 4 with length 10,
    // characters 0 to 3 go out as plain text, then the link, and `start` becomes 14. This needs
    // the links in ascending order and without overlap, or text would be repeated.
    for (const HyperlinkInfo &link : qAsConst(links)) {
        // No empty span is written when a link opens the text or directly follows another.
        if (link.nPosition > start)
            html += setFontStyle(text.mid(start, link.nPosition - start).toHtmlEscaped(), m_nFontPixelSize,
                                 colours.text, kFontFamily);
        html += linkSpan(link.strUrl, colours.link);
        start = link.nPosition + link.nLength;
    }
    // Writes what follows the last link, or the whole text when no link was found. If a link ends
    // the text, mid() gives an empty string and the span is empty.
    html += setFontStyle(text.mid(start).toHtmlEscaped(), m_nFontPixelSize, colours.text, kFontFamily);
    // Runs last and on the joined HTML, so it is given the tags and the name span along with the
    // message. It must follow the escaping above, which would otherwise turn markup put in here
    // into visible text.
    RichTextAnalysis::GetInstance()->ParseText2Face(html);
    return html;
}

// A separate cursor, not the widget's own, so appending goes to the end wherever the user has
// clicked and does not replace a selection.
QTextCursor MyTextBrowser::endCursor() const
{
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    return cursor;
}

// Changes the format of the whole last block, including text that is already in it. Starting from
// the present format keeps its other settings; without `withMargins` the block keeps the margins
// it has, so margins set by an earlier call are not taken back.
void MyTextBrowser::alignLastBlock(Qt::Alignment alignment, bool withMargins)
{
    QTextCursor cursor = endCursor();
    QTextBlockFormat format = cursor.blockFormat();
    format.setAlignment(alignment | Qt::AlignVCenter);
    if (withMargins) {
        format.setTopMargin(14);
        format.setBottomMargin(14);
        format.setLeftMargin(11);
        format.setRightMargin(11);
    }
    cursor.setBlockFormat(format);
}

void MyTextBrowser::addTextLine(const QString &nameSpan, const QString &text, const LineColours &colours)
{
    endCursor().insertHtml(messageHtml(nameSpan, text, colours));
}

bool MyTextBrowser::ShowConntentString(const QString &text)
{
    alignLastBlock(Qt::AlignLeft, true);
    QTextCharFormat format;
    QFont font(kFontFamily);
    font.setPixelSize(m_nFontPixelSize);
    format.setFont(font);
    format.setForeground(QColor(kTextColour));
    // With no selection, the format set on this cursor applies to what is inserted through it
    // next, so the same cursor has to do the insertHtml below.
    QTextCursor cursor = endCursor();
    cursor.setCharFormat(format);
    // This form shows no sender, so the name span is made without text.
    const QString nameSpan = setFontStyle(QString(), m_nFontPixelSize, kOwnNameColour, kFontFamily);
    cursor.insertHtml(messageHtml(nameSpan, text, LineColours{kOwnNameColour, kBubbleTextColour, kLinkColour}));
    return true;
}

bool MyTextBrowser::ShowLeftOrRightConntentString(const QString &name, const QString &text, bool self)
{
    alignLastBlock(Qt::AlignLeft, false);
    // A line of one's own has a single colour for name, text and links. In the others' lines the
    // links share the colour of the name and the text has its own.
    const LineColours colours = self ? LineColours{kOwnNameColour, kOwnNameColour, kOwnNameColour}
                                     : LineColours{kOtherNameColour, kTextColour, kOtherNameColour};
    // The name is escaped here because setFontStyle and messageHtml take this part as finished
    // markup.
    const QString nameSpan =
        setFontStyle(name.toHtmlEscaped() + QStringLiteral("："), m_nFontPixelSize, colours.name, kFontFamily);
    addTextLine(nameSpan, text, colours);
    return true;
}

void MyTextBrowser::ShowSpecialConntentString(const QString &name, const QString &text, const bool &highlight)
{
    alignLastBlock(Qt::AlignLeft, false);
    // `highlight` changes the colour of the text alone; name and links look as in any other
    // person's line.
    const LineColours colours{kOtherNameColour, highlight ? kHighlightColour : kTextColour, kOtherNameColour};
    const QString nameSpan =
        setFontStyle(name.toHtmlEscaped() + QStringLiteral("："), m_nFontPixelSize, colours.name, kFontFamily);
    addTextLine(nameSpan, text, colours);
}

bool MyTextBrowser::ShowSysMsg(const QString &text, const QString &imagePath, QColor colour)
{
    // The one case that returns false, left before the block format is touched. Either part alone
    // is enough for a notice.
    if (text.isEmpty() && imagePath.isEmpty())
        return false;
    alignLastBlock(Qt::AlignLeft, false);
    QTextCursor cursor = endCursor();
    QTextCharFormat format;
    QFont font(kFontFamily);
    font.setPixelSize(m_nFontPixelSize);
    format.setFont(font);
    format.setForeground(QBrush(colour, Qt::SolidPattern));
    // Inserted as plain text: markup shows as typed, and links and faces are not looked for.
    cursor.insertText(text, format);
    if (!imagePath.isEmpty()) {
        const QString name = chat_document::imageNameOfLocalFile(imagePath);
        const QImage picture(imagePath);
        // A file that does not load is inserted by name alone, which leaves finding the picture to
        // the document. A loaded one goes in with its data under that name. Neither passes through
        // addPicture, so it is not scaled to 200 and a GIF does not move.
        if (picture.isNull())
            cursor.insertImage(name);
        else
            cursor.insertImage(picture, name);
    }
    return true;
}

bool MyTextBrowser::ShowConntentImage(const QString &path, bool left)
{
    // Tested by loading the file before anything is changed, so a false result leaves the document
    // as it was.
    if (QImage(path).isNull())
        return false;
    alignLastBlock(left ? Qt::AlignLeft : Qt::AlignRight, true);
    addPicture(path);
    return true;
}

bool MyTextBrowser::ShowConntentImage(const QString &name, const QString &path, bool self)
{
    alignLastBlock(Qt::AlignLeft, false);
    QTextCharFormat format;
    QFont font(kFontFamily);
    font.setPixelSize(m_nFontPixelSize);
    format.setFont(font);
    format.setForeground(QColor(self ? kOwnNameColour : kOtherNameColour));
    // insertText takes the name literally, so it must not be escaped here as it is for the HTML
    // lines.
    endCursor().insertText(QStringLiteral("%1：").arg(name), format);
    addPicture(path);
    return true;
}

void MyTextBrowser::addPicture(const QString &path)
{
    QTextCursor cursor = endCursor();
    if (!isAnimated(path)) {
        const QImage shown = shownPicture(QImage(path));
        const QString name = chat_document::imageNameOfLocalFile(path);
        if (shown.isNull()) {
            cursor.insertImage(shown, name);
            return;
        }
        // Has to come before the insertion, so that the name leads to the scaled picture and not
        // to the full-sized file, and before askedPictureSize, which measures the picture under
        // this name.
        document()->addResource(QTextDocument::ImageResource, QUrl(name), shown);
        const QSize asked = askedPictureSize(document(), name, shown.size());
        QTextImageFormat format;
        format.setName(name);
        // Width and height are written only when they correct something; otherwise the layout goes
        // by the stored picture's own size.
        if (asked != shown.size()) {
            format.setWidth(asked.width());
            format.setHeight(asked.height());
        }
        cursor.insertImage(format);
        return;
    }
    // QImageReader can tell the size without decoding the frames.
    const QSize size = shownAnimationSize(QImageReader(path).size());
    cursor.insertHtml(QStringLiteral("<img src=\"%1\" width=\"%2\" height=\"%3\"/>")
                          .arg(path.toHtmlEscaped())
                          .arg(size.width())
                          .arg(size.height()));
    // The browser is the parent, so the movie lives and keeps running until the browser is
    // destroyed.
    auto *movie = new QMovie(this);
    movie->setFileName(path);
    // Frames are decoded anew on each pass instead of being kept, which saves memory when a chat
    // holds many animations.
    movie->setCacheMode(QMovie::CacheNone);
    // Must be entered before start(), because the slot ignores a movie it does not find here and
    // would miss the first frame. The URL names the resource that the frames replace.
    m_hashMovie.insert(movie, QUrl(path));
    connect(movie, &QMovie::frameChanged, this, &MyTextBrowser::slot_subAnimate);
    movie->start();
}

// Returns the finished HTML and inserts nothing; the one change to the document is the alignment
// of its last block.
QString MyTextBrowser::ShowContentFace(const QString &name, const QString &text, bool self)
{
    alignLastBlock(Qt::AlignLeft, false);
    const QString span = QStringLiteral("<span style = \" dir='ltr';background-color:transparent;color:%1;"
                                        "font-family:Microsoft YaHei;font-size:14px;\">");
    return span.arg(self ? QStringLiteral("#F57575") : QStringLiteral("#3073F4")) + name.toHtmlEscaped() +
           QStringLiteral("：</span>") + span.arg(self ? QStringLiteral("#F57575") : QStringLiteral("#55595C")) +
           text.toHtmlEscaped() + QStringLiteral("</span>");
}

// Unlike the form with a name, this one inserts the text itself. It leaves the block format alone
// and does not look for links.
bool MyTextBrowser::ShowContentFace(const QString &text)
{
    endCursor().insertHtml(QStringLiteral("<html><span style = \"width:224px; dir='ltr';margin-top:1px; "
                                          "margin-bottom:10px;background-color:transparent;color:#000000;"
                                          "font-size:16px;\">") +
                           text.toHtmlEscaped() + QStringLiteral("</span></html>"));
    return true;
}

bool MyTextBrowser::GetTextImageMsg(QString &text, QStringList &paths)
{
    // Reads the whole document afresh on each call; both outputs are replaced, not added to.
    const chat_document::WireText wire = chat_document::read(*document(), chat_document::OtherImages::KeepInText);
    text = wire.text;
    paths = wire.paths;
    return true;
}

bool MyTextBrowser::eventFilter(QObject *watched, QEvent *event)
{
    // Stops the browser's own timers, such as the one that scrolls while a selection is dragged
    // past the edge. The movies are objects with timers of their own and go on running.
    if (watched == this && event->type() == QEvent::Timer)
        return true;
    return QTextBrowser::eventFilter(watched, event);
}

void MyTextBrowser::mouseDoubleClickEvent(QMouseEvent *)
{
    // Relies on the first press of the double click having already placed the text cursor. The
    // base handler is not called, so no single word gets selected.
    const QString image = chat_document::imageAtEndOfLine(textCursor());
    if (!image.isNull()) {
        emit signal_PhotoLensPath(chat_document::reportedPathOfImageName(image));
        return;
    }
    selectAll();
}

void MyTextBrowser::focusOutEvent(QFocusEvent *event)
{
    // While the menu runs the selection stays, for its copy action.
    if (m_bMenuShowing) {
        event->ignore();
        return;
    }
    // textCursor() returns a copy, so the cleared selection has no effect until setTextCursor
    // hands it back.
    QTextCursor cursor = textCursor();
    cursor.clearSelection();
    setTextCursor(cursor);
    QTextBrowser::focusOutEvent(event);
}

void MyTextBrowser::enterEvent(QEvent *event)
{
    QTextBrowser::enterEvent(event);
}

void MyTextBrowser::resizeEvent(QResizeEvent *event)
{
    // A negative result means there is no height to announce. The ideal width is shared with
    // slot_textAreaChange.
    const int height = chat_field_support::fitOnResize(*this, m_nIdealWidth, m_bWidthAdaptive);
    if (height >= 0)
        emit signal_MyTextBrowserHeight(height);
    QTextBrowser::resizeEvent(event);
}

void MyTextBrowser::contextMenuEvent(QContextMenuEvent *event)
{
    // Opening the menu takes the focus away, and focusOutEvent would then clear the very text that
    // is to be copied. exec() returns only once the menu is closed, so the flag covers its whole
    // life, and the inner block destroys the menu before the flag is lowered.
    m_bMenuShowing = true;
    {
        QMenu menu;
        menu.setStyleSheet(context_menu_style::chatMenu());
        // The menu does not own the action, which belongs to the browser and outlives each menu.
        menu.addAction(m_pActionCopy);
        menu.exec(event->globalPos());
    }
    m_bMenuShowing = false;
}

void MyTextBrowser::slot_textAreaChange()
{
    // sender() is null when this is called directly and not through the signal, and the call then
    // does nothing.
    auto *doc = qobject_cast<QTextDocument *>(sender());
    if (!doc)
        return;
    const int height = chat_field_support::followContent(*this, *doc, m_nIdealWidth, m_nTextHeight);
    if (height >= 0)
        emit signal_MyTextBrowserHeight(height);
}

void MyTextBrowser::slot_anchorClicked(const QUrl &url)
{
    chat_field_support::openLink(url);
}

void MyTextBrowser::slot_subAnimate(int)
{
    auto *movie = qobject_cast<QMovie *>(sender());
    const auto it = m_hashMovie.constFind(movie);
    if (!movie || it == m_hashMovie.constEnd())
        return;
    // Storing under the same URL replaces the previous frame, so the image already in the text
    // needs no change.
    document()->addResource(QTextDocument::ImageResource, it.value(), movie->currentPixmap());
    // Laying the document out again shows the new frame.
    setLineWrapColumnOrWidth(lineWrapColumnOrWidth());
}
