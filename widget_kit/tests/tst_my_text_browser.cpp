/*
 * Exercises MyTextBrowser, the read-only side of the chat, through its public calls, signals and
 * Qt events. A test builds its own view, feeds it text or pictures, and then checks the result in
 * the QTextDocument, through piecesOf and the helpers built on it, or in the wire text that
 * GetTextImageMsg reads back. Tests with a _data partner run once per row of its table. Links are
 * caught by a recorder instead of reaching the desktop, and tests that show emoji or pictures set
 * up an EmojiFolder first. The URL handlers and the clipboard belong to the whole process, so
 * tests that use them set their own starting state.
 */
#include <widget_kit/my_text_browser.h>

#include "chat_test_folder.h"

#include <widget_kit/screen_sized.h>

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QMenu>
#include <QMovie>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTimer>
#include <QtTest>

namespace {

// Takes the place of the desktop's handlers while it lives.
class LinkRecorder : public QObject
{
    Q_OBJECT
public:
    // Registers the slot by its name, "record", so renaming the slot without this string breaks
    // the delivery at run time, not at compile time. The list also holds schemes the view must
    // refuse: if it opened one by mistake, the address would land in opened and fail the test, not
    // start a desktop program.
    LinkRecorder()
    {
        for (const QString &scheme : kSchemes)
            QDesktopServices::setUrlHandler(scheme, this, "record");
    }
    // URL handlers are process-wide and point at this object, so each scheme is handed back before
    // the object is gone.
    ~LinkRecorder() override
    {
        for (const QString &scheme : kSchemes)
            QDesktopServices::unsetUrlHandler(scheme);
    }
    // Addresses in the order they were opened; a refused link leaves no entry.
    QList<QUrl> opened;

public slots:
    void record(const QUrl &url) { opened.append(url); }

private:
    // Initialised before the constructor body runs, which already loops over it. Both loops use
    // the same list, so a scheme added here is also released again.
    const QStringList kSchemes{"http", "https", "ftp", "file", "javascript", "mailto"};
};

// One fragment of a document, that is a run of characters sharing one format. Image and href stay
// empty when the fragment is not of that kind.
struct Piece
{
    QString text;
    QString image; // image name, for an image
    QString href;  // anchor, for link text
};

// Flattens the document by walking its blocks and, inside each, its fragments. The order is that
// of the document; an empty paragraph has no fragment and adds nothing.
QList<Piece> piecesOf(const QTextDocument *document)
{
    QList<Piece> pieces;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            pieces.append(Piece{it.fragment().text(),
                                format.isImageFormat() ? format.toImageFormat().name() : QString(),
                                format.isAnchor() ? format.anchorHref() : QString()});
        }
    }
    return pieces;
}

// Adds 1 for each fragment with an image name, as the bool converts to 0 or 1. It counts fragments
// and not characters, so the "twins" row below also demands that two equal emoji side by side stay
// two fragments.
int imageCount(const QTextDocument *document)
{
    int count = 0;
    for (const Piece &piece : piecesOf(document))
        count += !piece.image.isEmpty();
    return count;
}

// Returns the targets in document order and keeps duplicates, so a link split over two fragments
// would be listed twice.
QStringList hrefsOf(const QTextDocument *document)
{
    QStringList hrefs;
    for (const Piece &piece : piecesOf(document)) {
        if (!piece.href.isEmpty())
            hrefs << piece.href;
    }
    return hrefs;
}

} // namespace

// QtTest runs the private slots in the order declared here and pairs a slot with the one of the
// same name ending in _data. A new test must be declared in this section to be run.
class TestMyTextBrowser : public QObject
{
    Q_OBJECT
private slots:
    void othersTextShowsAsText_data();
    void othersTextShowsAsText();
    void lineHtmlIsEscaped();
    void emojiAndLines_data();
    void emojiAndLines();
    void linksAreFoundAndEscaped();
    void clickedLinks_data();
    void clickedLinks();
    void pictureSizes_data();
    void pictureSizes();
    void pictureThatIsNoPicture();
    void showAddsAtTheEnd();
    void doubleClick();
    void followsContent();
    void widthAdaptiveResizeReportsTheNewHeight();
    void narrowsToContent();
    void menuKeepsSelection();
    void systemMessage();
};

// Markup is put into the name, the text or both, since each of them reaches the document by way of
// HTML and needs its own escaping. An empty name stands for a call that takes text alone.
void TestMyTextBrowser::othersTextShowsAsText_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    const QString link = QStringLiteral("<a href=\"file:///etc/passwd\">open</a>");
    const QString image = QStringLiteral("<img src=/etc/hosts.png>");
    QTest::newRow("bubble") << "bubble"
                            << ""
                            << "a<b & " + link + image;
    QTest::newRow("other's line") << "other"
                                  << "<b>bob</b>" << link;
    QTest::newRow("own line") << "self" << image << "x" + image;
    QTest::newRow("classroom") << "special" << link << "<b>x</b>";
    QTest::newRow("classroom highlighted") << "highlight"
                                           << "n" << image + "\"'";
}

// Sends the row's strings through the call its operation selects and expects them back character
// for character.
void TestMyTextBrowser::othersTextShowsAsText()
{
    QFETCH(QString, operation);
    QFETCH(QString, name);
    QFETCH(QString, text);
    MyTextBrowser view;
    // The last branch serves two rows: "special" and "highlight" make the same call and differ in
    // the flag alone.
    if (operation == QLatin1String("bubble"))
        view.ShowConntentString(text);
    else if (operation == QLatin1String("other") || operation == QLatin1String("self"))
        view.ShowLeftOrRightConntentString(name, text, operation == QLatin1String("self"));
    else if (operation == QLatin1String("face"))
        view.ShowContentFace(text);
    else
        view.ShowSpecialConntentString(name, text, operation == QLatin1String("highlight"));

    // Name and text are joined by the full-width colon. The "other's line" row, for example, must
    // show its bold tags around bob, then the colon, then the whole anchor tag as plain
    // characters.
    const QString shown = name.isEmpty() ? text : name + QStringLiteral("：") + text;
    QCOMPARE(view.toPlainText(), shown);
    // No row contains an emoji token, so an image here could come only from markup that was taken
    // as HTML.
    QCOMPARE(imageCount(view.document()), 0);
    // Other links are allowed, because the view makes links from plain text too, as
    // linksAreFoundAndEscaped shows with file.txt. An address starting with file: would come from
    // the anchor tag in the row.
    for (const QString &href : hrefsOf(view.document()))
        QVERIFY2(!href.startsWith(QLatin1String("file:")), qPrintable(href));
    // A bold tag that took effect would become a bold character format, which toHtml writes as
    // this style.
    QVERIFY(!view.toHtml().contains(QLatin1String("font-weight:600")));
}

// Covers the ShowContentFace overload that takes a name: it returns the line as HTML and leaves
// adding it to the caller, hence the empty document at the end.
void TestMyTextBrowser::lineHtmlIsEscaped()
{
    MyTextBrowser view;
    const QString html = view.ShowContentFace(QStringLiteral("<b>bob</b>"), QStringLiteral("<img src=x>"), false);
    QVERIFY(html.contains(QStringLiteral("&lt;b&gt;bob&lt;/b&gt;：")));
    QVERIFY(html.contains(QStringLiteral("&lt;img src=x&gt;")));
    QVERIFY(view.document()->isEmpty());
}

// The input is wire text, where an emoji is a bracketed token. In the document a recognised token
// is a single object character, so the expected plain text is shorter: the 5 characters of the
// first row become 2.
void TestMyTextBrowser::emojiAndLines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("images");
    QTest::addColumn<QString>("plain"); // U+FFFC for each image
    QTest::newRow("emoji after text") << "好[大笑]" << 1 << "好\uFFFC";
    // Brackets alone do not make an emoji: [1] stays as typed right beside a token that is
    // replaced.
    QTest::newRow("unknown token stays") << "[大笑][1]" << 1 << "\uFFFC[1]";
    QTest::newRow("twins") << "[OK][OK]" << 2 << "\uFFFC\uFFFC";
    // A token without its picture must stay readable as text, not turn into a broken image.
    QTest::newRow("picture missing stays text") << "[握手]" << 0 << "[握手]";
    QTest::newRow("line break") << "a\nb[OK]" << 1 << "a\nb\uFFFC";
}

// Checks both directions: wire text to document, then document back to the same wire text.
void TestMyTextBrowser::emojiAndLines()
{
    QFETCH(QString, text);
    QFETCH(int, images);
    QFETCH(QString, plain);
    // Declared before the view so that it is destroyed after it, and the pictures are there while
    // the view exists.
    chat_test::EmojiFolder folder;
    MyTextBrowser view;
    view.ShowConntentString(text);
    // toPlainText gives a line feed for a paragraph end as well as for a line separator, so this
    // does not fix which of the two the view uses.
    QCOMPARE(view.toPlainText(), plain);
    QCOMPARE(imageCount(view.document()), images);
    // The view reads back the wire text it was given.
    QString wire;
    QStringList paths;
    QVERIFY(view.GetTextImageMsg(wire, paths));
    QCOMPARE(wire, text);
    // Emoji go back into the text as tokens; the path list is kept for other pictures.
    QVERIFY(paths.isEmpty());
}

// Follows a link from the text to the anchor it gets and on to the address that is opened.
void TestMyTextBrowser::linksAreFoundAndEscaped()
{
    MyTextBrowser view;
    view.ShowLeftOrRightConntentString(QStringLiteral("ann"),
                                       QStringLiteral("see file.txt and http://a.com/x?a=1&b=<2> ok"), false);
    QCOMPARE(view.toPlainText(), QStringLiteral("ann：see file.txt and http://a.com/x?a=1&b=<2> ok"));
    // The visible text keeps the address as typed, while the anchor holds it percent-encoded: the
    // angle brackets around the 2 become %3C and %3E, and the ampersand is a plain one again after
    // the HTML has been parsed. A bare file name is also taken for a link.
    QCOMPARE(hrefsOf(view.document()), (QStringList{"file.txt", "http://a.com/x?a=1&b=%3C2%3E"}));

    // A "www." link, found with its following space, opens without it.
    MyTextBrowser other;
    other.ShowConntentString(QStringLiteral("看 www.abc.com 吧"));
    QCOMPARE(hrefsOf(other.document()), QStringList{"www.abc.com"});
    LinkRecorder recorder;
    // Emitting the signal stands in for a mouse click, so the test needs neither a shown window
    // nor a position. The recorder has to exist by now, or the address would go to the desktop.
    emit other.anchorClicked(QUrl(hrefsOf(other.document()).first()));
    QCOMPARE(recorder.opened, QList<QUrl>{QUrl("http://www.abc.com")});
}

// The table splits into targets that are opened, possibly completed, and schemes that are refused.
void TestMyTextBrowser::clickedLinks_data()
{
    QTest::addColumn<QUrl>("clicked");
    QTest::addColumn<QString>("opened"); // empty: nothing opens
    QTest::newRow("bare name") << QUrl("file.txt") << "http://file.txt";
    QTest::newRow("https") << QUrl("https://a.com/x?y=1") << "https://a.com/x?y=1";
    QTest::newRow("ftp") << QUrl("ftp://f.org/a") << "ftp://f.org/a";
    QTest::newRow("local file") << QUrl("file:///etc/passwd") << "";
    QTest::newRow("script") << QUrl("javascript:alert(1)") << "";
    QTest::newRow("mail") << QUrl("mailto:a@b.c") << "";
}

// Emits the click for the row's address and compares what reached the recorder.
void TestMyTextBrowser::clickedLinks()
{
    QFETCH(QUrl, clicked);
    QFETCH(QString, opened);
    LinkRecorder recorder;
    MyTextBrowser view;
    emit view.anchorClicked(clicked);
    if (opened.isEmpty()) {
        QVERIFY(recorder.opened.isEmpty());
    } else {
        // The size is checked first, since first() must not be called on an empty list; a failed
        // QCOMPARE leaves the function.
        QCOMPARE(recorder.opened.size(), 1);
        QCOMPARE(recorder.opened.first().toString(), opened);
    }
}

// Still pictures are limited to a width of 200: 1600 x 400 is divided by 8 and gives 200 x 50.
// Animated ones must fit into 200 x 200, so the longer side decides. Smaller pictures keep their
// size in both cases.
void TestMyTextBrowser::pictureSizes_data()
{
    QTest::addColumn<bool>("animated");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QSize>("shown");
    QTest::newRow("very wide") << false << QSize(1600, 400) << QSize(200, 50);
    QTest::newRow("wide") << false << QSize(800, 100) << QSize(200, 25);
    QTest::newRow("small") << false << QSize(150, 100) << QSize(150, 100);
    QTest::newRow("gif wide") << true << QSize(400, 200) << QSize(200, 100);
    // The height goes from 300 to 200, which makes the width 100 * 200 / 300 = 66.7, cut to 66.
    QTest::newRow("gif tall") << true << QSize(100, 300) << QSize(66, 200);
    QTest::newRow("gif square") << true << QSize(300, 300) << QSize(200, 200);
    QTest::newRow("gif small") << true << QSize(120, 80) << QSize(120, 80);
}

void TestMyTextBrowser::pictureSizes()
{
    QFETCH(bool, animated);
    QFETCH(QSize, size);
    QFETCH(QSize, shown);
    chat_test::EmojiFolder folder;
    const QString path = animated ? folder.gif(QStringLiteral("p.gif"), size) : folder.picture("p.png", size);
    MyTextBrowser view;
    QVERIFY(view.ShowConntentImage(path, true));
    const QList<Piece> pieces = piecesOf(view.document());
    QCOMPARE(imageCount(view.document()), 1);
    const QString name = pieces.last().image;
    if (animated) {
        QCOMPARE(name, path);
        QTextCursor cursor(view.document());
        // charFormat describes the character before the cursor, so at the end of the document it
        // is the format of the picture just added.
        cursor.movePosition(QTextCursor::End);
        const QTextImageFormat format = cursor.charFormat().toImageFormat();
        QCOMPARE(QSize(int(format.width()), int(format.height())), shown);
        // The view is an ancestor of the movie, so the movie is destroyed with it.
        const auto movies = view.findChildren<QMovie *>();
        QCOMPARE(movies.size(), 1);
        QCOMPARE(movies.first()->state(), QMovie::Running);
        // Each frame replaces the picture the document shows.
        QTRY_VERIFY(!view.document()->resource(QTextDocument::ImageResource, QUrl(path)).value<QPixmap>().isNull());
    } else {
        QCOMPARE(name, QStringLiteral("file://") + path);
        // Reads the image the document holds under this name, not the file on disk, which still
        // has its full size.
        const QImage resource = view.document()->resource(QTextDocument::ImageResource, QUrl(name)).value<QImage>();
        QCOMPARE(resource.size(), shown);
        // Drawn on this screen at that size grown by the interface scale, as
        // the text beside it, whatever the screen's DPI would make of it.
        QTextCursor cursor(view.document());
        cursor.movePosition(QTextCursor::End);
        // Asks the layout's own image handler for the size it would draw, which the resource's
        // pixel size alone does not tell.
        const QSizeF drawn = view.document()
                                 ->documentLayout()
                                 ->handlerForObject(QTextFormat::ImageObject)
                                 ->intrinsicSize(view.document(), 0, cursor.charFormat());
        const QSizeF wanted(byScreenScale(shown.width()), byScreenScale(shown.height()));
        // One pixel either way is left for rounding.
        QVERIFY2(qAbs(drawn.width() - wanted.width()) <= 1.0 && qAbs(drawn.height() - wanted.height()) <= 1.0,
                 qPrintable(QStringLiteral("drawn %1x%2, wanted %3x%4 at %5 DPI")
                                .arg(drawn.width())
                                .arg(drawn.height())
                                .arg(wanted.width())
                                .arg(wanted.height())
                                .arg(view.viewport()->logicalDpiY())));
    }
    // The name form also reads back as a picture of the view.
    QVERIFY(view.ShowConntentImage(QStringLiteral("ann"), path, false));
    QVERIFY(view.toPlainText().contains(QStringLiteral("ann：")));
}

// The suffix promises a picture but the content is text, so the call has to try the content,
// report failure and add nothing.
void TestMyTextBrowser::pictureThatIsNoPicture()
{
    chat_test::EmojiFolder folder;
    QFile text(folder.filePath(QStringLiteral("notes.png")));
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("not a picture");
    // Closing writes out the buffered bytes before the view reads the file.
    text.close();
    MyTextBrowser view;
    QVERIFY(!view.ShowConntentImage(text.fileName(), false));
    QVERIFY(view.document()->isEmpty());
}

// Moves the cursor to the start between two lines; a view that inserted at the current cursor
// would put the second line before the first.
void TestMyTextBrowser::showAddsAtTheEnd()
{
    MyTextBrowser view;
    view.ShowLeftOrRightConntentString(QStringLiteral("a"), QStringLiteral("one"), true);
    view.moveCursor(QTextCursor::Start);
    view.ShowLeftOrRightConntentString(QStringLiteral("b"), QStringLiteral("two"), false);
    QVERIFY(view.toPlainText().startsWith(QStringLiteral("a：one")));
    QVERIFY(view.toPlainText().endsWith(QStringLiteral("b：two")));
}

// A double click on a line with a picture or emoji reports its path; on plain text it selects the
// whole text.
void TestMyTextBrowser::doubleClick()
{
    chat_test::EmojiFolder folder;
    const QString path = folder.picture(QStringLiteral("photo.png"), QSize(40, 30));
    struct Case
    {
        QString line;
        QString emitted; // empty: selects everything
    };
    const QList<Case> cases{{QStringLiteral("picture"), path},
                            {QStringLiteral("emoji"), QStringLiteral("./resources/ui/skin/Emoji/Emoji/emoji_00.png")},
                            {QStringLiteral("text"), QString()}};
    for (const Case &c : cases) {
        MyTextBrowser view;
        view.resize(300, 120);
        if (c.line == QLatin1String("picture"))
            view.ShowConntentImage(path, true);
        else if (c.line == QLatin1String("emoji"))
            view.ShowConntentString(QStringLiteral("hi[大笑]"));
        else
            view.ShowConntentString(QStringLiteral("just text"));
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QSignalSpy photo(&view, &MyTextBrowser::signal_PhotoLensPath);
        // The rectangle at the document's start, shifted 2 pixels right, gives a point on the
        // first line in viewport coordinates. In the emoji case that is the start of "hi", not the
        // emoji, so the view has to look through the line and not just under the pointer.
        const QPoint inLine = view.cursorRect(QTextCursor(view.document())).center() + QPoint(2, 0);
        QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, inLine);
        if (c.emitted.isEmpty()) {
            QCOMPARE(photo.count(), 0);
            // QTextEdit's own double click would select one word, "just"; the view must extend
            // that to everything.
            QCOMPARE(view.textCursor().selectedText(), QStringLiteral("just text"));
        } else {
            QCOMPARE(photo.count(), 1);
            QCOMPARE(photo.first().first().toString(), c.emitted);
        }
    }
}

// The height sent by the signal, the widget's height and GetTextHeight must agree after content is
// added.
void TestMyTextBrowser::followsContent()
{
    MyTextBrowser view;
    view.setReadOnly(true);
    view.resize(300, 40);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.SetOpenHeightAdaptive(true);
    QSignalSpy heights(&view, &MyTextBrowser::signal_MyTextBrowserHeight);
    view.ShowConntentString(QStringLiteral("one"));
    QVERIFY(!heights.isEmpty());
    // One call may change the document several times and so report several heights; the last is
    // the one that holds.
    const int oneLine = heights.last().first().toInt();
    QCOMPARE(view.height(), oneLine);
    QCOMPARE(view.GetTextHeight(), oneLine);

    view.ShowLeftOrRightConntentString(QStringLiteral("a"), QStringLiteral("two\nthree\nfour"), false);
    const int fourLines = heights.last().first().toInt();
    QVERIFY(fourLines > oneLine);
    QCOMPARE(view.height(), fourLines);

    // Switched off, the view stops following; the text control still hears
    // every change.
    view.SetOpenHeightAdaptive(false);
    heights.clear();
    QSignalSpy changed(&view, &QTextEdit::textChanged);
    view.ShowConntentString(QStringLiteral("more\nlines"));
    QCOMPARE(heights.count(), 0);
    QCOMPARE(view.height(), fourLines);
    QVERIFY(changed.count() > 0);
}

// Compares a text that fits with one that cannot: the first view shrinks around its line, the
// second keeps its width and wraps.
void TestMyTextBrowser::narrowsToContent()
{
    // As the chat windows do: content first, then the view is laid out.
    QWidget host;
    host.resize(400, 200);
    // Both views belong to the host, which deletes them when it leaves scope.
    auto *view = new MyTextBrowser(&host);
    view->setReadOnly(true);
    view->SetOpenHeightAdaptive(true);
    view->ShowConntentString(QStringLiteral("short"));
    auto *wide = new MyTextBrowser(&host);
    wide->setReadOnly(true);
    wide->SetOpenHeightAdaptive(true);
    wide->ShowConntentString(QString(80, QLatin1Char('w')));
    // Taken before the view is made narrow, as the measure that the wrapped text must exceed at
    // the end.
    const int wideHeight = wide->height();
    view->resize(300, view->height());
    wide->resize(100, wide->height());
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));

    QVERIFY2(view->width() < 300, qPrintable(QString::number(view->width())));
    // The lower bound: a view narrower than its text would cut it off, as it does not wrap.
    const int textWidth = QFontMetrics(view->font()).horizontalAdvance(QStringLiteral("short"));
    QVERIFY(view->width() >= textWidth);
    QCOMPARE(view->wordWrapMode(), QTextOption::NoWrap);

    QCOMPARE(wide->width(), 100);
    // 80 letters without a space offer no word boundary, so only breaking anywhere keeps the
    // document within 100 pixels.
    QCOMPARE(wide->wordWrapMode(), QTextOption::WrapAnywhere);
    QVERIFY(wide->document()->size().width() <= 100);
    QVERIFY(wide->document()->size().height() > wideHeight);
}

// Opening the context menu takes the focus away, and losing the focus normally clears the
// selection, so the view must tell the two cases apart for Copy to have something to copy.
void TestMyTextBrowser::menuKeepsSelection()
{
    MyTextBrowser view;
    view.ShowConntentString(QStringLiteral("copy me"));
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.selectAll();
    // Emptied so that the text found at the end can come only from the Copy action.
    QApplication::clipboard()->clear();
    bool menuSeen = false;
    // The menu runs its own event loop inside the sendEvent call below, so the check is queued
    // beforehand and runs while the menu is open. If no menu is up, it returns and menuSeen stays
    // false.
    QTimer::singleShot(0, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        menuSeen = true;
        // The menu takes the focus; the selection must survive that.
        QFocusEvent focusOut(QEvent::FocusOut, Qt::PopupFocusReason);
        QApplication::sendEvent(&view, &focusOut);
        QCOMPARE(menu->actions().size(), 1);
        QAction *copy = menu->actions().first();
        QVERIFY(copy->isEnabled());
        copy->trigger();
        // Ends the menu's event loop, which lets sendEvent return to the test.
        menu->close();
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), view.mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(view.viewport(), &event);
    QVERIFY(menuSeen);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("copy me"));

    // Without the menu, losing the focus clears the selection.
    QFocusEvent focusOut(QEvent::FocusOut, Qt::OtherFocusReason);
    QApplication::sendEvent(&view, &focusOut);
    QVERIFY(!view.textCursor().hasSelection());
}

// With neither text nor picture the call refuses and the document stays empty. With both, the text
// appears as typed, tags included, followed by the picture.
void TestMyTextBrowser::systemMessage()
{
    chat_test::EmojiFolder folder;
    MyTextBrowser view;
    QVERIFY(!view.ShowSysMsg(QString(), QString(), Qt::red));
    QVERIFY(view.document()->isEmpty());
    const QString path = folder.picture(QStringLiteral("flower.png"), QSize(30, 20));
    QVERIFY(view.ShowSysMsg(QStringLiteral("<i>送花</i>"), path, QColor(Qt::red)));
    QCOMPARE(view.toPlainText(), QStringLiteral("<i>送花</i>\uFFFC"));
    QString wire;
    QStringList paths;
    view.GetTextImageMsg(wire, paths);
    // The picture leaves no mark in the wire text; it is reported through the path list alone,
    // with the path that was passed in.
    QCOMPARE(wire, QStringLiteral("<i>送花</i>"));
    QCOMPARE(paths, QStringList{path});
}

// Both chat windows switch width adaptation on: a resize re-flows the text and
// reports the height it now needs.
void TestMyTextBrowser::widthAdaptiveResizeReportsTheNewHeight()
{
    MyTextBrowser view;
    view.setReadOnly(true);
    view.SetOpenWidthAdaptive(true);
    view.resize(400, 40);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // Sixty characters without a space, so that the number of lines depends on the width.
    view.ShowConntentString(QString(60, QChar(0x8BFE)));
    chat_test::checkWidthAdaptiveResize(view, &MyTextBrowser::signal_MyTextBrowserHeight);
}

// Supplies main with a QApplication. The moc file is included because classes with Q_OBJECT are
// defined in this .cpp.
QTEST_MAIN(TestMyTextBrowser)
#include "tst_my_text_browser.moc"
