/*
 * Exercises MyTextEdit, the chat input, by typing, pasting, dropping and double-clicking, and
 * reads the result mostly through GetTextImageMsg, which splits the content into wire text and a
 * list of picture paths. One test sends that wire text on into a MyTextBrowser to check that both
 * sides agree on the format. Pasted pictures are saved to an "image" folder, so those tests work
 * in a temporary program folder, and the rule for choosing file names is tested directly on its
 * helper function. Paste tests fill the process-wide clipboard themselves before they call paste.
 */
#include <widget_kit/my_text_browser.h>
#include <widget_kit/my_text_edit.h>

#include "chat_field_support.h"
#include "chat_test_folder.h"

#include <test_support/temp_program_folder.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

// Takes the place of the desktop's handlers while it lives.
class LinkRecorder : public QObject
{
    Q_OBJECT
public:
    // Covers schemes the input opens and ones it must refuse, such as file and rtsp, so that an
    // address opened by mistake is recorded and not handed to a desktop program.
    LinkRecorder()
    {
        for (const QString &scheme : kSchemes)
            QDesktopServices::setUrlHandler(scheme, this, "record");
    }
    // Gives the process-wide handlers back, so a later test does not find them pointing at an
    // object that is gone.
    ~LinkRecorder() override
    {
        for (const QString &scheme : kSchemes)
            QDesktopServices::unsetUrlHandler(scheme);
    }
    QList<QUrl> opened;

public slots:
    void record(const QUrl &url) { opened.append(url); }

private:
    const QStringList kSchemes{"http", "https", "ftp", "file", "rtsp"};
};

// Records the key presses that reach it before the input sees them.
class KeyWatcher : public QObject
{
public:
    // Presses of the main Return key only; the keypad's Enter has a key code of its own and is not
    // counted.
    int returns = 0;

protected:
    // Returns false so that the key still travels on to the filters behind this one and to the
    // input itself.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Return)
            ++returns;
        return false;
    }
};

// An emoji as the input holds it: an image with this path. GetTextImageMsg turns it back into the
// token [大笑], which is 4 characters long.
const QString kLaugh = QStringLiteral("<img src=\"./resources/ui/skin/Emoji/Emoji/emoji_00.png\"/>");

// Plain file names without their folder; other file types and subfolders are left out.
QStringList pictureFilesIn(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral("*.jpg")}, QDir::Files);
}

// A PNG picture of random pixels, which do not compress: 1000 x 800 of them
// make a file of about 3 MB.
QString noisePicture(const chat_test::EmojiFolder &folder, const QString &name, const QSize &size)
{
    QImage image(size, QImage::Format_RGB32);
    auto *random = QRandomGenerator::global();
    for (int y = 0; y < size.height(); ++y) {
        // Rows are fetched one by one because QImage may pad them. Format_RGB32 stores 32 bits per
        // pixel, which matches QRgb.
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        // The top byte is forced to 0xff, as Format_RGB32 expects; the random bits fill the three
        // colours.
        for (int x = 0; x < size.width(); ++x)
            line[x] = random->generate() | 0xff000000u;
    }
    image.save(folder.filePath(name));
    return folder.filePath(name);
}

} // namespace

// Slots named with _data fill the table for the slot of the same name. Each test creates its own
// input, so none relies on text left by another.
class TestMyTextEdit : public QObject
{
    Q_OBJECT
private slots:
    void writesWireText_data();
    void writesWireText();
    void roundTripsThroughTheView();
    void maximumLength_data();
    void maximumLength();
    void returnAndEnterAreTheHosts();
    void placeholder();
    void pastedPicture();
    void pastedPictureThatCannotBeSaved();
    void pictureFilesAreCreatedExclusively();
    void droppedUrls();
    void pastedHtml_data();
    void pastedHtml();
    void pasteActionAcceptsPictures();
    void doubleClick_data();
    void doubleClick();
    void followsContent();
    void widthAdaptiveResizeReportsTheNewHeight();
    void dropImageSizes_data();
    void dropImageSizes();
    void dropOfPictureFiles();
};

void TestMyTextEdit::writesWireText_data()
{
    QTest::addColumn<QStringList>("html"); // inserted one after the other
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("paths");
    QTest::addColumn<int>("count");
    QTest::newRow("emoji then text") << QStringList{kLaugh, "好"} << "[大笑]好" << QStringList{} << 5;
    QTest::newRow("twin emoji") << QStringList{kLaugh, kLaugh} << "[大笑][大笑]" << QStringList{} << 8;
    QTest::newRow("text then picture") << QStringList{"hello", "<img src=\"file:///tmp/p.png\" width=\"20\"/>"}
                                       << "hello" << QStringList{"/tmp/p.png"} << 7;
    QTest::newRow("relative picture") << QStringList{"<img src=\"a.png\"/>"} << "" << QStringList{"a.png"} << 1;
    // The suffix decides whether an image is sent as a picture. For any other image the object
    // character stays in the text, counts 1, and no path is listed.
    QTest::newRow("no picture type") << QStringList{"x<img src=\"file:///tmp/scan.tiff\"/>"} << "x\uFFFC"
                                     << QStringList{} << 2;
    QTest::newRow("mixed order") << QStringList{"a", kLaugh, "<img src=\"file:///tmp/1.jpg\"/>",
                                                "b", kLaugh, "<img src=\"file:///tmp/2.gif\"/>"}
                                 << "a[大笑]b[大笑]" << QStringList{"/tmp/1.jpg", "/tmp/2.gif"} << 14;
    // The suffix is compared with its case, so P.JPG is treated like an unknown type.
    QTest::newRow("upper-case suffix is no picture")
        << QStringList{"<img src=\"file:///tmp/P.JPG\"/>"} << "\uFFFC" << QStringList{} << 1;
    // The entities are decoded on insertion, and the typed [OK] is ordinary text that passes
    // through unchanged: 4 + 1 + 3 = 8 characters.
    QTest::newRow("brackets as typed") << QStringList{"[OK] &lt;b&gt;"} << "[OK] <b>" << QStringList{} << 8;
}

// Inserts the pieces one at a time, each behind the one before, and compares text, paths and
// count.
void TestMyTextEdit::writesWireText()
{
    QFETCH(QStringList, html);
    QFETCH(QString, text);
    QFETCH(QStringList, paths);
    QFETCH(int, count);
    MyTextEdit edit;
    for (const QString &piece : html)
        edit.insertHtml(piece);
    QString wire;
    QStringList pictures;
    QVERIFY(edit.GetTextImageMsg(wire, pictures));
    QCOMPARE(wire, text);
    QCOMPARE(pictures, paths);
    QCOMPARE(edit.CalculateTextNumber(), count);
}

// The input's wire text must survive being shown by the view, including a www link, an emoji,
// typed markup, brackets that are no emoji and a line break.
void TestMyTextEdit::roundTripsThroughTheView()
{
    chat_test::EmojiFolder folder;
    MyTextEdit edit;
    edit.insertPlainText(QStringLiteral("看 www.abc.com "));
    edit.insertHtml(kLaugh);
    // Inserted as plain text, so the tag is a row of characters and not a link.
    edit.insertPlainText(QStringLiteral("<a href=\"file:///etc\">x</a>[1]\n第二行"));
    QString wire;
    QStringList pictures;
    edit.GetTextImageMsg(wire, pictures);
    QCOMPARE(wire, QStringLiteral("看 www.abc.com [大笑]<a href=\"file:///etc\">x</a>[1]\n第二行"));

    MyTextBrowser view;
    view.ShowLeftOrRightConntentString(QStringLiteral("me"), wire, true);
    QString shown;
    QStringList shownPictures;
    view.GetTextImageMsg(shown, shownPictures);
    // The view puts the name and a full-width colon before the message; the rest has to be
    // identical to what the input gave.
    QCOMPARE(shown, QStringLiteral("me：") + wire);
    QVERIFY(shownPictures.isEmpty());
}

// The limit is inclusive: 799 characters plus 1 make 800 and pass, one more is refused and
// reported once. A paste is taken whole or not at all: 790 + 20 = 810 leaves the 790, not a text
// filled up to 800. A limit of 0 means none.
void TestMyTextEdit::maximumLength_data()
{
    QTest::addColumn<int>("maximum");
    QTest::addColumn<QString>("typedBefore");
    QTest::addColumn<QString>("action"); // "type" one key or "paste" a text
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("result");
    QTest::addColumn<int>("reports");
    const QString full = QString(799, QLatin1Char('a'));
    QTest::newRow("typing up to the limit") << 800 << full << "type"
                                            << "b" << full + "b" << 0;
    QTest::newRow("typing past the limit") << 800 << full + "b"
                                           << "type"
                                           << "c" << full + "b" << 1;
    QTest::newRow("paste past the limit")
        << 800 << QString(790, 'a') << "paste" << QString(20, 'x') << QString(790, 'a') << 1;
    QTest::newRow("no limit") << 0 << full + "b"
                              << "paste" << QString(20, 'x') << full + "b" + QString(20, 'x') << 0;
    // The limit applies to the wire text: 4 letters plus the 4 characters of the token make 8,
    // over the limit of 7, although the document would hold just 5 characters.
    QTest::newRow("emoji tokens count") << 7 << "abcd"
                                        << "html" << kLaugh << "abcd" << 1;
}

// Brings the input to its starting text, performs one action and checks both the text that remains
// and the number of reports.
void TestMyTextEdit::maximumLength()
{
    QFETCH(int, maximum);
    QFETCH(QString, typedBefore);
    QFETCH(QString, action);
    QFETCH(QString, input);
    QFETCH(QString, result);
    QFETCH(int, reports);
    MyTextEdit edit;
    edit.SetTextMaxLength(maximum);
    // The first five characters come as key presses and the rest in one insertion. For a shorter
    // text mid(5) is empty and adds nothing.
    QTest::keyClicks(&edit, typedBefore.left(5));
    edit.insertPlainText(typedBefore.mid(5));
    // Created after the starting text is in place, so it counts reports caused by the action
    // alone.
    QSignalSpy tooLong(&edit, &MyTextEdit::signal_MyTextMaxLength);
    if (action == QLatin1String("type")) {
        QTest::keyClicks(&edit, input);
    } else if (action == QLatin1String("paste")) {
        QApplication::clipboard()->setText(input);
        edit.paste();
    } else {
        // Used by the row whose action is "html".
        edit.insertHtml(input);
    }
    QString wire;
    QStringList pictures;
    edit.GetTextImageMsg(wire, pictures);
    QCOMPARE(wire, result);
    QCOMPARE(tooLong.count(), reports);
}

// The input never turns these keys into a line break, with or without a modifier, so that the
// hosting window can give them a meaning such as sending.
void TestMyTextEdit::returnAndEnterAreTheHosts()
{
    MyTextEdit edit;
    QTest::keyClicks(&edit, QStringLiteral("ab"));
    QTest::keyClick(&edit, Qt::Key_Return);
    QTest::keyClick(&edit, Qt::Key_Enter, Qt::ShiftModifier);
    QTest::keyClick(&edit, Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(edit.toPlainText(), QStringLiteral("ab"));

    // A filter the hosting window installs afterwards sees the keys first.
    KeyWatcher host;
    // Qt calls the filter installed last first, so the host sees the key even if the input
    // swallows it in a filter of its own.
    edit.installEventFilter(&host);
    QTest::keyClick(&edit, Qt::Key_Return);
    QCOMPARE(host.returns, 1);
    QCOMPARE(edit.toPlainText(), QStringLiteral("ab"));
}

// The hint is ordinary content of the document while it shows, and comes and goes with the focus.
void TestMyTextEdit::placeholder()
{
    QWidget window;
    // Something else to hold the focus, since the hint appears only while the input does not have
    // it.
    auto *other = new QLineEdit(&window);
    auto *edit = new MyTextEdit(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    other->setFocus();
    // Focus arrives with the activation of the window, which takes some turns of the event loop.
    QTRY_VERIFY(other->hasFocus());
    const QString hint = QStringLiteral("说点什么吧");
    edit->setPlaceholderText(hint);
    QString wire;
    QStringList pictures;
    edit->GetTextImageMsg(wire, pictures);
    // The hint is read back like typed text, so a caller cannot tell it from a message by this
    // call alone.
    QCOMPARE(wire, hint);

    edit->setFocus();
    QTRY_VERIFY(edit->hasFocus());
    QCOMPARE(edit->toPlainText(), QString());
    other->setFocus();
    // The input is empty when it loses the focus, which brings the hint back.
    QTRY_COMPARE(edit->toPlainText(), hint);

    // Pasting while the placeholder shows replaces it.
    auto *data = new QMimeData;
    data->setHtml(QStringLiteral("<p>hi</p>"));
    QApplication::clipboard()->setMimeData(data);
    edit->paste();
    // The focus is still on the other field, so the paste itself has to remove the hint; otherwise
    // the text would contain both.
    QCOMPARE(edit->toPlainText(), QStringLiteral("hi"));
}

// A pasted image has no file of its own, so the input saves it in the "image" folder and then
// refers to that file.
void TestMyTextEdit::pastedPicture()
{
    lumo_test::TempProgramFolder program;
    const QString imageFolder = program.filePath(QStringLiteral("image"));
    // The folder has to be there before the paste; pastedPictureThatCannotBeSaved shows what
    // happens without it.
    QVERIFY(QDir().mkpath(imageFolder));
    MyTextEdit edit;
    edit.resize(400, 200);
    QImage picture(60, 40, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    for (int i = 0; i < 2; ++i) {
        // A new object for each round, as the clipboard took over the one before.
        auto *data = new QMimeData;
        data->setImageData(picture);
        QApplication::clipboard()->setMimeData(data);
        edit.paste();
    }
    // Two pastes, two files: a later paste never overwrites an earlier one.
    const QStringList files = pictureFilesIn(imageFolder);
    QCOMPARE(files.size(), 2);
    for (const QString &file : files)
        QVERIFY(QRegularExpression(QStringLiteral("^\\d+\\.jpg$")).match(file).hasMatch());

    QString wire;
    QStringList pictures;
    edit.GetTextImageMsg(wire, pictures);
    QCOMPARE(wire, QString());
    QCOMPARE(pictures.size(), 2);
    for (const QString &path : pictures) {
        // Both sides are made absolute, so that a relative path to the same folder compares equal.
        QCOMPARE(QFileInfo(path).absolutePath(), QFileInfo(imageFolder).absoluteFilePath());
        QVERIFY(!QImage(path).isNull());
    }
    // Two pictures at 2 each.
    QCOMPARE(edit.CalculateTextNumber(), 4);
}

// A paste never overwrites a file that is there: a taken name makes it draw
// another number, and a folder full of taken names makes it give up.
void TestMyTextEdit::pictureFilesAreCreatedExclusively()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QFile taken(folder.filePath(QStringLiteral("7.jpg")));
    QVERIFY(taken.open(QIODevice::WriteOnly));
    taken.write("earlier picture");
    taken.close();

    // The generator is passed in, which makes the collisions predictable: 7 is taken twice, 8 is
    // free. The empty list checked afterwards proves that exactly three numbers were drawn.
    QList<quint32> numbers{7, 7, 8};
    QFile file;
    // On success the file comes back open, so it can be written without another call to open.
    QVERIFY(chat_field_support::createUniquePictureFile(folder.path(), file, [&] { return numbers.takeFirst(); }));
    QCOMPARE(QFileInfo(file.fileName()).fileName(), QStringLiteral("8.jpg"));
    QVERIFY(numbers.isEmpty());
    file.write("new picture");
    file.close();

    QFile again;
    // This generator offers the taken name every time, so the function must stop trying at some
    // point and return false.
    QVERIFY(!chat_field_support::createUniquePictureFile(folder.path(), again, [] { return quint32(7); }));
    QFile kept(taken.fileName());
    QVERIFY(kept.open(QIODevice::ReadOnly));
    // Neither the retries nor the failed call may have touched the earlier content.
    QCOMPARE(kept.readAll(), QByteArray("earlier picture"));
    QFile second(folder.filePath(QStringLiteral("8.jpg")));
    QVERIFY(second.open(QIODevice::ReadOnly));
    QCOMPARE(second.readAll(), QByteArray("new picture"));

    QFile missing;
    // A folder that does not exist is a failure too; no number could ever work there.
    QVERIFY(!chat_field_support::createUniquePictureFile(folder.filePath(QStringLiteral("none")), missing,
                                                         [] { return quint32(1); }));
}

// When the picture cannot be stored, the text stays as it was and the user is told.
void TestMyTextEdit::pastedPictureThatCannotBeSaved()
{
    lumo_test::TempProgramFolder program; // without its "image" folder
    QWidget window;
    auto *edit = new MyTextEdit(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    edit->insertPlainText(QStringLiteral("x"));
    QImage picture(10, 10, QImage::Format_RGB32);
    picture.fill(Qt::green);
    auto *data = new QMimeData;
    data->setImageData(picture);
    QApplication::clipboard()->setMimeData(data);
    edit->paste();

    QString wire;
    QStringList pictures;
    edit->GetTextImageMsg(wire, pictures);
    QCOMPARE(wire, QStringLiteral("x"));
    QVERIFY(pictures.isEmpty());
    // The box is found after paste has returned and is still visible, so it must not block the
    // caller. It is looked up by object name among the input's children.
    auto *box = edit->findChild<QMessageBox *>(QStringLiteral("pastePictureFailure"));
    QVERIFY(box);
    QVERIFY(box->isVisible());
    // The message has to name the folder that could not be written to.
    QVERIFY2(box->text().contains(program.filePath(QStringLiteral("image"))), qPrintable(box->text()));
}

// Pastes four addresses at once; each one is judged separately, so a refused file does not stop
// the others.
void TestMyTextEdit::droppedUrls()
{
    chat_test::EmojiFolder folder;
    const QString large = folder.picture(QStringLiteral("large.png"), QSize(2000, 1000));
    const QString huge = noisePicture(folder, QStringLiteral("huge.png"), QSize(1000, 800));
    // Makes sure the file really reaches 2 MB. The limit concerns bytes and not pixels: large.png
    // has 2,000,000 pixels and is accepted, while this one has 800,000 and is not.
    QVERIFY(QFileInfo(huge).size() >= 2 * 1024 * 1024);
    QFile notes(folder.filePath(QStringLiteral("notes.txt")));
    QVERIFY(notes.open(QIODevice::WriteOnly));
    notes.write("text");
    notes.close();

    MyTextEdit edit;
    edit.resize(400, 100);
    auto *data = new QMimeData;
    // The web address holds bold tags, which must stay text, and %0A, an encoded line feed, after
    // which the rest is dropped.
    data->setUrls({QUrl::fromLocalFile(large), QUrl::fromLocalFile(huge), QUrl::fromLocalFile(notes.fileName()),
                   QUrl(QStringLiteral("http://example.com/a?x=<b>1</b>%0Atail"))});
    QApplication::clipboard()->setMimeData(data);
    edit.paste();

    QString wire;
    QStringList pictures;
    edit.GetTextImageMsg(wire, pictures);
    QCOMPARE(pictures, QStringList{large}); // the 3 MB picture and the text file stay out
    QVERIFY2(wire.startsWith(QLatin1String("http://example.com/a?x=")), qPrintable(wire));
    QVERIFY(!wire.contains(QLatin1String("tail")));
    QVERIFY(!edit.toHtml().contains(QLatin1String("font-weight:600")));

    // Fitted into half the input: 200 wide, the height from the aspect ratio.
    QTextCursor cursor(edit.document());
    // One step from the start puts the cursor behind the first character, and charFormat then
    // describes that character, the picture.
    cursor.movePosition(QTextCursor::NextCharacter);
    const QTextImageFormat format = cursor.charFormat().toImageFormat();
    QVERIFY(format.isValid());
    QCOMPARE(int(format.width()), 200);
}

// Pasting strips formatting but keeps text and images. The bold column is false throughout, since
// bold never survives, whether it comes from a tag or from a style.
void TestMyTextEdit::pastedHtml_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("paths");
    QTest::addColumn<bool>("bold");
    QTest::newRow("bold becomes plain") << "<html><body><p><b>x</b></p></body></html>"
                                        << "x" << QStringList{} << false;
    QTest::newRow("image kept") << "<p>a<img src=\"a.png\">b</p>"
                                << "ab" << QStringList{"a.png"} << false;
    // The StartFragment and EndFragment marks are how copied HTML outlines the selected part of a
    // page; what lies between them is the content.
    QTest::newRow("fragment of a page") << "<html><body><!--StartFragment--><span style=\"font-weight:600\">t</span>"
                                           "<!--EndFragment--></body></html>"
                                        << "t" << QStringList{} << false;
}

// Puts the row's HTML on the clipboard as its only format, so the input cannot fall back to a
// plain text version.
void TestMyTextEdit::pastedHtml()
{
    QFETCH(QString, html);
    QFETCH(QString, text);
    QFETCH(QStringList, paths);
    QFETCH(bool, bold);
    MyTextEdit edit;
    auto *data = new QMimeData;
    data->setHtml(html);
    QApplication::clipboard()->setMimeData(data);
    edit.paste();
    QString wire;
    QStringList pictures;
    edit.GetTextImageMsg(wire, pictures);
    QCOMPARE(wire, text);
    QCOMPARE(pictures, paths);
    // toHtml writes a bold format as this style, so its absence shows that the formatting was
    // removed.
    QCOMPARE(edit.toHtml().contains(QLatin1String("font-weight:600")), bold);
}

// The clipboard holds an image and no text, yet Paste has to be offered.
void TestMyTextEdit::pasteActionAcceptsPictures()
{
    MyTextEdit edit;
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    auto *data = new QMimeData;
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::red);
    data->setImageData(picture);
    QApplication::clipboard()->setMimeData(data);

    QStringList texts;
    QList<bool> enabled;
    // Queued before the menu opens, because the menu keeps the sendEvent call below busy until it
    // is closed. If no menu is found, both lists stay empty and the comparisons fail.
    QTimer::singleShot(0, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (QAction *action : menu->actions()) {
            texts << action->text();
            enabled << action->isEnabled();
        }
        menu->close();
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), edit.mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(edit.viewport(), &event);
    QCOMPARE(texts, (QStringList{"剪切", "复制", "粘贴"}));
    // Cut and copy are disabled as nothing is selected; paste is enabled by the image alone.
    QCOMPARE(enabled, (QList<bool>{false, false, true}));
}

// Double-clicking a picture or emoji reports its path, a web address opens, and everything else
// does nothing.
void TestMyTextEdit::doubleClick_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("photo");  // emitted path, or empty
    QTest::addColumn<QString>("opened"); // opened link, or empty
    QTest::newRow("picture") << "<img src=\"file:///tmp/shot.jpg\"/>"
                             << "/tmp/shot.jpg"
                             << "";
    QTest::newRow("emoji") << "x" + kLaugh << "./resources/ui/skin/Emoji/Emoji/emoji_00.png"
                           << "";
    QTest::newRow("link after name") << "张三：www.abc.com"
                                     << ""
                                     << "http://www.abc.com";
    QTest::newRow("https link") << "https://a.org/x"
                                << ""
                                << "https://a.org/x";
    QTest::newRow("stream link refused") << "rtsp://a.org/live"
                                         << ""
                                         << "";
    QTest::newRow("local file") << "file:///etc/passwd"
                                << ""
                                << "";
    QTest::newRow("plain words") << "hello there"
                                 << ""
                                 << "";
}

// Runs one row with the recorder in place and checks the two possible results, a photo signal and
// an opened link, against each other's absence.
void TestMyTextEdit::doubleClick()
{
    QFETCH(QString, html);
    QFETCH(QString, photo);
    QFETCH(QString, opened);
    LinkRecorder recorder;
    MyTextEdit edit;
    edit.resize(300, 100);
    edit.insertHtml(html);
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    QSignalSpy photos(&edit, &MyTextEdit::signal_PhotoLensPath);
    // A point on the first line, 2 pixels right of the document's start. In the emoji row this is
    // near the x, so the emoji is found through its line.
    const QPoint inLine = edit.cursorRect(QTextCursor(edit.document())).center() + QPoint(2, 0);
    QTest::mouseDClick(edit.viewport(), Qt::LeftButton, {}, inLine);
    if (photo.isEmpty()) {
        QCOMPARE(photos.count(), 0);
    } else {
        QCOMPARE(photos.count(), 1);
        QCOMPARE(photos.first().first().toString(), photo);
    }
    if (opened.isEmpty()) {
        QVERIFY(recorder.opened.isEmpty());
    } else {
        QCOMPARE(recorder.opened.size(), 1);
        QCOMPARE(recorder.opened.first().toString(), opened);
    }
    // The selection a double click normally makes has to be gone, unlike in MyTextBrowser, which
    // selects all of a plain text.
    QVERIFY(!edit.textCursor().hasSelection());
}

// While height adaptation is on, a change of content resizes the input and reports the height;
// once it is off, both stop.
void TestMyTextEdit::followsContent()
{
    MyTextEdit edit;
    edit.resize(300, 30);
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    edit.SetOpenHeightAdaptive(true);
    QSignalSpy heights(&edit, &MyTextEdit::signal_MyTextEditHeight);
    edit.insertPlainText(QStringLiteral("one"));
    QVERIFY(!heights.isEmpty());
    // A single insertion may report more than once, so the last height is the valid one.
    const int oneLine = heights.last().first().toInt();
    edit.insertPlainText(QStringLiteral("\ntwo\nthree"));
    const int threeLines = heights.last().first().toInt();
    QVERIFY(threeLines > oneLine);
    QCOMPARE(edit.height(), threeLines);
    // Signal, widget and GetTextHeight must give the same number.
    QCOMPARE(edit.GetTextHeight(), threeLines);

    edit.SetOpenHeightAdaptive(false);
    heights.clear();
    edit.insertPlainText(QStringLiteral("\nfour"));
    QCOMPARE(heights.count(), 0);
    QCOMPARE(edit.height(), threeLines);
}

// One attribute is set and the other left at 0, so the picture keeps its proportions. A picture at
// least as wide as it is tall gets a width, the smaller of its own and 200; a taller one gets a
// height, the smaller of its own and 50. The square one takes the width, 300 cut to 200.
void TestMyTextEdit::dropImageSizes_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<int>("width");  // attribute set, or 0
    QTest::addColumn<int>("height"); // attribute set, or 0
    // The input is 400 x 100: pictures fit into 200 x 50.
    QTest::newRow("wide") << QSize(2000, 1000) << 200 << 0;
    QTest::newRow("tall") << QSize(100, 400) << 0 << 50;
    QTest::newRow("square") << QSize(300, 300) << 200 << 0;
    QTest::newRow("small") << QSize(20, 10) << 20 << 0;
    QTest::newRow("small tall") << QSize(10, 20) << 0 << 20;
}

// Calls dropImage directly with an image made in memory. The address serves just as the picture's
// name, so no file is needed there.
void TestMyTextEdit::dropImageSizes()
{
    QFETCH(QSize, picture);
    QFETCH(int, width);
    QFETCH(int, height);
    MyTextEdit edit;
    edit.resize(400, 100);
    QImage image(picture, QImage::Format_RGB32);
    image.fill(Qt::gray);
    edit.dropImage(QUrl(QStringLiteral("file:///tmp/p.png")), image);
    QTextCursor cursor(edit.document());
    cursor.movePosition(QTextCursor::NextCharacter);
    const QTextImageFormat format = cursor.charFormat().toImageFormat();
    QCOMPARE(format.name(), QStringLiteral("file:///tmp/p.png"));
    QCOMPARE(int(format.width()), width);
    // An attribute that was not set reads as 0, which is what the table's zeros stand for.
    QCOMPARE(int(format.height()), height);

    edit.clear();
    // A null image, as a failed load would give, must insert nothing.
    edit.dropImage(QUrl(QStringLiteral("file:///tmp/p.png")), QImage());
    QVERIFY(edit.document()->isEmpty());
}

// Plays a whole drag of two files through the input.
void TestMyTextEdit::dropOfPictureFiles()
{
    chat_test::EmojiFolder folder;
    const QString first = folder.picture(QStringLiteral("a.png"), QSize(30, 20));
    const QString second = folder.picture(QStringLiteral("b.jpg"), QSize(20, 30));
    MyTextEdit edit;
    edit.resize(300, 200);
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    // Drag events do not take ownership of the data, so it can live on the stack as long as it
    // outlasts all three events.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(first), QUrl::fromLocalFile(second)});
    const QPoint at(10, 10);
    // Enter, move and drop are sent in the order of a real drag, and to the viewport, which is the
    // widget that receives them in a scroll area.
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(edit.viewport(), &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(edit.viewport(), &move);
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(edit.viewport(), &drop);
    QString wire;
    QStringList pictures;
    edit.GetTextImageMsg(wire, pictures);
    // Both pictures arrive, in the order of the addresses.
    QCOMPARE(pictures, (QStringList{first, second}));
    QCOMPARE(edit.CalculateTextNumber(), 4);
}

// Both chat windows switch width adaptation on: a resize re-flows the text and
// reports the height it now needs.
void TestMyTextEdit::widthAdaptiveResizeReportsTheNewHeight()
{
    MyTextEdit view;
    // Switched on before the first resize, so the input already adapts when it is shown.
    view.SetOpenWidthAdaptive(true);
    view.resize(400, 40);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // The same unbroken run of sixty characters as in the MyTextBrowser test; both hand their view
    // and its height signal to one shared check.
    view.insertPlainText(QString(60, QChar(0x8BFE)));
    chat_test::checkWidthAdaptiveResize(view, &MyTextEdit::signal_MyTextEditHeight);
}

// Provides main with a QApplication, so this file builds into a test program of its own. The moc
// include is needed for the Q_OBJECT classes defined above.
QTEST_MAIN(TestMyTextEdit)
#include "tst_my_text_edit.moc"
