/*
 * Checks the shared RichTextAnalysis object, which turns bracketed tokens such as [OK] into emoji
 * image tags and back, finds links and trims HTML. Before the first test the process moves into a
 * temporary folder with a few pictures, because token conversion depends on which files exist
 * there; after the last test it moves back. Many of the methods edit the string they are given, so
 * the tests compare the argument after the call. Larger cases come as data rows, each with an
 * input and its exact expected result.
 */
#include <widget_kit/rich_text_analysis.h>

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

// Runs from a temporary folder that holds a few emoji pictures, as the chat
// views find them relative to the current directory.
class TestRichTextAnalysis : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test finds these two by name and calls them once each, before the first test function and
    // after the last.
    void initTestCase();
    void cleanupTestCase();

    void table();
    // A slot ending in _data fills the rows for the slot of the same name without the suffix,
    // which then runs once per row. Renaming one without the other breaks the pair.
    void matchFaceAndText_data();
    void matchFaceAndText();
    void parseText2Face_data();
    void parseText2Face();
    void hyperlinks_data();
    void hyperlinks();
    void face2Text();
    void htmlMessage();
    void markup_data();
    void markup();
    void eraseFormat();
    void imagePath();
    void calculatedLength();
    void insertImageSize();
    void insertPos_data();
    void insertPos();

private:
    // The folder is deleted with this object, so the current directory has to be moved out of it
    // before then.
    QTemporaryDir m_folder;
    QString m_previousDir;
};

// Relative to the current directory, and ending in a slash so that a file name can be appended
// directly. The image tags expected in parseText2Face_data spell out the same path and must change
// along with it.
static const QString kFolder = QStringLiteral("./resources/ui/skin/Emoji/Emoji/");

// The order matters: the current directory is switched before mkpath, since the relative path
// would otherwise be created wherever the test was started.
void TestRichTextAnalysis::initTestCase()
{
    QVERIFY(m_folder.isValid());
    m_previousDir = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_folder.path()));
    QVERIFY(QDir().mkpath(kFolder));
    QImage picture(8, 8, QImage::Format_ARGB32);
    picture.fill(Qt::yellow);
    // "[握手]" (emoji_167.png) is left out on purpose: its picture is missing.
    for (const QString name : {"emoji_00.png", "emoji_36.png", "emoji_145.png"})
        QVERIFY(picture.save(kFolder + name));
    // A file named like a bracketed text that is no token must never be used.
    QFile decoy(kFolder + QStringLiteral("[1]"));
    // Opening for writing is enough to create the file. It backs the unknown token rows of
    // parseText2Face, where "[1]" has to stay text although a file of that name exists.
    QVERIFY(decoy.open(QIODevice::WriteOnly));
}

void TestRichTextAnalysis::cleanupTestCase()
{
    QDir::setCurrent(m_previousDir);
}

void TestRichTextAnalysis::table()
{
    auto *codec = RichTextAnalysis::GetInstance();
    QCOMPARE(RichTextAnalysis::GetInstance(), codec);
    // The table is reachable both ways for all 125 rows.
    QStringList names;
    // Numbers are padded to two digits, so 7 gives emoji_07.png while 115 keeps its three. This
    // run yields 116 names and the list below adds 9, which makes the 125 rows.
    for (int i = 0; i <= 115; ++i)
        names << QStringLiteral("emoji_%1.png").arg(i, 2, 10, QLatin1Char('0'));
    for (int n : {145, 153, 154, 155, 156, 157, 158, 159, 167})
        names << QStringLiteral("emoji_%1.png").arg(n);
    // Collects the tokens to prove them unique: had two names shared one, the set would end up
    // smaller than 125 and the way back would be ambiguous.
    QSet<QString> tokens;
    for (const QString &name : names) {
        // MatchFace overwrites its argument with the token, so it works on a copy and the name
        // stays available for the comparison after the way back.
        QString token = name;
        QVERIFY2(codec->MatchFace(token), qPrintable(name));
        QVERIFY(token.startsWith('[') && token.endsWith(']'));
        // The size includes both brackets, so a token holds one to four characters: "[汗]" has size
        // 3 and "[阿弥陀佛]" has size 6.
        QVERIFY(token.size() >= 3 && token.size() <= 6);
        tokens.insert(token);
        QVERIFY(codec->MatchText(token));
        QCOMPARE(token, name);
    }
    QCOMPARE(tokens.size(), 125);
    // Filling again keeps the same rows.
    codec->SetFaceList();
    QString token = QStringLiteral("emoji_115.png");
    QVERIFY(codec->MatchFace(token));
    QCOMPARE(token, QStringLiteral("[自行车]"));
}

void TestRichTextAnalysis::matchFaceAndText_data()
{
    QTest::addColumn<QString>("input");
    // Chooses the direction: true looks the input up as a file name with MatchFace, false as a
    // token with MatchText. In rows that are not found the output equals the input, because a
    // failed lookup must leave the string alone.
    QTest::addColumn<bool>("byName");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("output");
    QTest::newRow("first row") << "emoji_00.png" << true << true << "[大笑]";
    QTest::newRow("later row") << "emoji_145.png" << true << true << "[汗]";
    QTest::newRow("last row") << "emoji_167.png" << true << true << "[握手]";
    QTest::newRow("token as name") << "[OK]" << true << false << "[OK]";
    QTest::newRow("gap in numbers") << "emoji_116.png" << true << false << "emoji_116.png";
    QTest::newRow("token") << "[OK]" << false << true << "emoji_36.png";
    QTest::newRow("long token") << "[阿弥陀佛]" << false << true << "emoji_24.png";
    QTest::newRow("name as token") << "emoji_36.png" << false << false << "emoji_36.png";
    QTest::newRow("unknown token") << "[1]" << false << false << "[1]";
}

void TestRichTextAnalysis::matchFaceAndText()
{
    QFETCH(QString, input);
    QFETCH(bool, byName);
    QFETCH(bool, found);
    QFETCH(QString, output);
    auto *codec = RichTextAnalysis::GetInstance();
    QCOMPARE(byName ? codec->MatchFace(input) : codec->MatchText(input), found);
    QCOMPARE(input, output);
}

void TestRichTextAnalysis::parseText2Face_data()
{
    const QString laugh = QStringLiteral("<img src=\"./resources/ui/skin/Emoji/Emoji/emoji_00.png\"/>");
    const QString ok = QStringLiteral("<img src=\"./resources/ui/skin/Emoji/Emoji/emoji_36.png\"/>");
    QTest::addColumn<QString>("text");
    // True as soon as one token became an image, even if others stayed text. "[大笑][1]" is
    // therefore converted, while "[握手]" alone is not, since it is in the table but has no picture
    // in the folder.
    QTest::addColumn<bool>("converted");
    QTest::addColumn<QString>("result");
    QTest::newRow("no brackets") << "hello" << false << "hello";
    QTest::newRow("only opening") << "a[大笑" << false << "a[大笑";
    // Both kinds of bracket occur, but no closing one follows the opening one, so there is no pair
    // to look up.
    QTest::newRow("closing before opening") << "a]b[大笑" << false << "a]b[大笑";
    QTest::newRow("token in text") << "好[大笑]!" << true << "好" + laugh + "!";
    QTest::newRow("twin tokens") << "[大笑][大笑]" << true << laugh + laugh;
    QTest::newRow("two tokens") << "[OK] [大笑]" << true << ok + " " + laugh;
    // The token starts at the innermost opening bracket; the one before it remains as plain text.
    QTest::newRow("extra opening") << "[[大笑]" << true << "[" + laugh;
    QTest::newRow("unknown token after") << "[大笑][1]" << true << laugh + "[1]";
    QTest::newRow("unknown token alone") << "x[1]y" << false << "x[1]y";
    QTest::newRow("picture missing") << "[握手]" << false << "[握手]";
    QTest::newRow("picture missing, other found") << "[握手][OK]" << true << "[握手]" + ok;
    // emoji_00.png does exist in the folder, yet its name in brackets is no token. Only the table
    // decides what becomes an image, so text cannot pick a file by its path.
    QTest::newRow("path in brackets") << "[../../x][emoji_00.png]" << false << "[../../x][emoji_00.png]";
    QTest::newRow("tag around") << "<span>[OK]</span>" << true << "<span>" + ok + "</span>";
}

void TestRichTextAnalysis::parseText2Face()
{
    QFETCH(QString, text);
    QFETCH(bool, converted);
    QFETCH(QString, result);
    QCOMPARE(RichTextAnalysis::GetInstance()->ParseText2Face(text), converted);
    QCOMPARE(text, result);
}

void TestRichTextAnalysis::hyperlinks_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("links");
    QTest::addColumn<QList<int>>("positions");
    QTest::newRow("bare name") << "see file.txt now" << QStringList{"file.txt"} << QList<int>{4};
    QTest::newRow("one letter ending") << "a.b" << QStringList{} << QList<int>{};
    QTest::newRow("number") << "3.14" << QStringList{} << QList<int>{};
    QTest::newRow("scheme and path") << "go http://example.com/a?b=1 now" << QStringList{"http://example.com/a?b=1"}
                                     << QList<int>{3};
    QTest::newRow("two links") << "https://a.org and ftp://b.net:21/x"
                               << QStringList{"https://a.org", "ftp://b.net:21/x"} << QList<int>{0, 18};
    // Positions count QString characters, not bytes: the two Chinese characters before the link
    // put it at 2. The one after it must not be drawn into the link.
    QTest::newRow("chinese around") << "看看www.abc.com吧" << QStringList{"www.abc.com"} << QList<int>{2};
    QTest::newRow("markup around") << "x <a href=\"http://evil.com/\">y</a>" << QStringList{"http://evil.com/"}
                                   << QList<int>{11};
}

void TestRichTextAnalysis::hyperlinks()
{
    QFETCH(QString, text);
    QFETCH(QStringList, links);
    QFETCH(QList<int>, positions);
    // The list starts with a dummy entry, which shows that GetHyperlink adds to the list instead
    // of clearing it. The entry is taken off again before the real links are compared.
    QList<HyperlinkInfo> found{HyperlinkInfo{-1, 0, QStringLiteral("kept")}};
    RichTextAnalysis::GetInstance()->GetHyperlink(text, found);
    QCOMPARE(found.takeFirst().strUrl, QStringLiteral("kept")); // the list is appended to
    QStringList urls;
    QList<int> starts;
    for (const HyperlinkInfo &link : found) {
        // Position and length have to cut exactly the reported address out of the text, so a
        // caller can replace the link in place.
        QCOMPARE(text.mid(link.nPosition, link.nLength), link.strUrl);
        urls << link.strUrl;
        starts << link.nPosition;
    }
    QCOMPARE(urls, links);
    QCOMPARE(starts, positions);
}

void TestRichTextAnalysis::face2Text()
{
    auto *codec = RichTextAnalysis::GetInstance();
    QString tag = QStringLiteral("<img src=\"./resources/ui/skin/Emoji/Emoji/emoji_00.png\" />");
    // Taken before the call, which shortens the tag. The result is the change in length: the token
    // has 4 characters and the tag 58, so -54 is expected.
    const int before = tag.size();
    QCOMPARE(codec->ParseFace2Text(tag), 4 - before);
    QCOMPARE(tag, QStringLiteral("[大笑]"));

    QString picture = QStringLiteral("<img src=\"/tmp/photo.png\" />");
    // For an image that is no emoji the result is -1 and the tag stays as it was.
    QCOMPARE(codec->ParseFace2Text(picture), -1);
    QCOMPARE(picture, QStringLiteral("<img src=\"/tmp/photo.png\" />"));
}

void TestRichTextAnalysis::htmlMessage()
{
    // The folder x/ does not exist here, which shows that the way back goes by file name and needs
    // no picture on disk.
    QString html = QStringLiteral("a<img src=\"x/emoji_00.png\" />b<img src=\"x/emoji_36.png\" />"
                                  "<img src=\"x/photo.png\" /><img src=\"x/emoji_00.png\" />");
    RichTextAnalysis::GetInstance()->ParseHtmlMessage(html);
    // Conversion stops at the first image that is no emoji.
    QCOMPARE(html, QStringLiteral("a[大笑]b[OK]<img src=\"x/photo.png\" /><img src=\"x/emoji_00.png\" />"));
}

void TestRichTextAnalysis::markup_data()
{
    // Selects the method under test: "documents" runs ParseHtmlDocuments, "fragment" runs
    // ParseHtmlDocumentsFra, and every other value runs ExtractText.
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("result");
    QTest::newRow("paragraph") << "documents"
                               << "<html><body><p style=\"m:0\">hi <b>x</b></p></body></html>"
                               << "hi <b>x</b>";
    QTest::newRow("empty paragraph") << "documents"
                                     << "<p><br /></p>"
                                     << "";
    QTest::newRow("no paragraph") << "documents"
                                  << "<div>x</div>"
                                  << "<div>x</div>";
    // Without a closing tag the content runs to the end of the text, whereas HTML with no
    // paragraph at all is left unchanged.
    QTest::newRow("unclosed paragraph") << "documents"
                                        << "<p>x"
                                        << "x";
    QTest::newRow("fragment") << "fragment"
                              << "<html><!--StartFragment-->a<b>c</b><!--EndFragment--></html>"
                              << "a<b>c</b>";
    // The start marker has a space before its end here and must still be recognised.
    QTest::newRow("spaced fragment") << "fragment"
                                     << "<p><!--StartFragment -->abc<!--EndFragment--></p>"
                                     << "abc";
    QTest::newRow("no fragment") << "fragment"
                                 << "<p>abc</p>"
                                 << "<p>abc</p>";
    QTest::newRow("extract keeps images") << "extract"
                                          << "<span>a</span><IMG src=\"x.png\"><img src=\"y\">"
                                          << "a<IMG src=\"x.png\"><img src=\"y\">";
    // A slash later in the tag is what keeps it: "<br />" stays, and so does the link tag because
    // of the slashes in its address. "<b>", "</b>" and "</a>" are dropped.
    QTest::newRow("extract keeps tags with slash") << "extract"
                                                   << "<b>x</b><br /><a href=\"http://h/\">y</a>"
                                                   << "x<br /><a href=\"http://h/\">y";
}

void TestRichTextAnalysis::markup()
{
    QFETCH(QString, operation);
    QFETCH(QString, html);
    QFETCH(QString, result);
    auto *codec = RichTextAnalysis::GetInstance();
    if (operation == QLatin1String("documents"))
        codec->ParseHtmlDocuments(html);
    else if (operation == QLatin1String("fragment"))
        codec->ParseHtmlDocumentsFra(html);
    else
        codec->ExtractText(html);
    QCOMPARE(html, result);
}

void TestRichTextAnalysis::eraseFormat()
{
    auto *codec = RichTextAnalysis::GetInstance();
    // Only the lower-case image tag survives this method, unlike ExtractText, which keeps "<IMG"
    // too. The line break goes as well, although ExtractText would keep it.
    QString html = QStringLiteral("<b>a</b><br /><img src=\"x\"><IMG src=\"y\">");
    QVERIFY(codec->EraseHtmlDocumentsFormat(html));
    QCOMPARE(html, QStringLiteral("a<img src=\"x\">"));
    QString plain = QStringLiteral("plain");
    // Text without tags has nothing to remove, which is reported as false.
    QVERIFY(!codec->EraseHtmlDocumentsFormat(plain));
    QString other = QStringLiteral("<i>b</i>");
    QVERIFY(codec->SeparateHtmlImageAndText(other, {}));
    QCOMPARE(other, QStringLiteral("b"));
}

void TestRichTextAnalysis::imagePath()
{
    auto *codec = RichTextAnalysis::GetInstance();
    // The path keeps its leading slash and its space and ends at the closing quote, so the width
    // attribute is not part of it. The tag itself is only read.
    QString tag = QStringLiteral("<img src=\"file:///tmp/a b.png\" width=\"3\"/>");
    QCOMPARE(codec->GetImagePath(tag), QStringLiteral("/tmp/a b.png"));
    QCOMPARE(tag, QStringLiteral("<img src=\"file:///tmp/a b.png\" width=\"3\"/>"));
    QString relative = QStringLiteral("<img src=\"a.png\"/>");
    QCOMPARE(codec->GetImagePath(relative), QString());
}

void TestRichTextAnalysis::calculatedLength()
{
    // An image counts as four characters whatever its tag length, so both tags become "****" and
    // the result is 10 characters long.
    QString html = QStringLiteral("a<img src=\"x\" />b<img src=\"y\" width=\"2\" />");
    RichTextAnalysis::GetInstance()->CalculatedHtmlLength(html);
    QCOMPARE(html, QStringLiteral("a****b****"));
}

void TestRichTextAnalysis::insertImageSize()
{
    QString html = QStringLiteral("<img src=\"a\"/>x<IMG src=\"b\"/><img src=\"c\"/>");
    // The trailing space is needed because the text goes directly in front of "src"; the methods's
    // caller has to supply it.
    QString size = QStringLiteral("width=\"20\" ");
    RichTextAnalysis::GetInstance()->InsertImageSize(html, size);
    QCOMPARE(html, QStringLiteral(
                       "<img width=\"20\" src=\"a\"/>x<IMG width=\"20\" src=\"b\"/><img width=\"20\" src=\"c\"/>"));
}

void TestRichTextAnalysis::insertPos_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("position");
    // n counts an image as one character, while the result is an index into the HTML. The tag is
    // 15 characters long, so passing "ab" and the image (n = 3) leads to 2 + 15 = 17, and the "c"
    // after it to 18. One more step runs past the end and gives -1.
    const QString html = QStringLiteral("ab<img src=\"x\" />c");
    QTest::newRow("zero") << html << 0 << 0;
    QTest::newRow("before image") << html << 2 << 2;
    QTest::newRow("after image") << html << 3 << 17;
    QTest::newRow("end") << html << 4 << 18;
    QTest::newRow("past end") << html << 5 << -1;
    QTest::newRow("longer than text") << html << 19 << -1;
    // Empty HTML gives -1 even for n = 0, which is a valid position in any other row.
    QTest::newRow("empty") << QString() << 0 << -1;
    // A tag that never closes is not taken as an image; its characters are counted one by one.
    QTest::newRow("unclosed image") << QStringLiteral("<img src=\"x") << 2 << 2;
}

void TestRichTextAnalysis::insertPos()
{
    QFETCH(QString, html);
    QFETCH(int, n);
    QFETCH(int, position);
    QCOMPARE(RichTextAnalysis::GetInstance()->getInsertPos(html, n), position);
}

QTEST_GUILESS_MAIN(TestRichTextAnalysis)
#include "tst_rich_text_analysis.moc"
