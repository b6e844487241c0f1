// The announcement panel, the mention prompt and the byte-counting cut they
// and the on-microphone card share.
#include "UI/chat/annoucement.h"
#include "local_bytes.h"
#include "skin_folder.h"

#include <test_support/screen_scale_override.h>

#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QtTest>

// Most slots build a bare page 320 px wide with an announcement on it and compare exact geometry,
// so their plain numbers hold for a 100 % screen. Buttons are found by object name, so renaming
// one in the widget breaks these tests.
class TestAnnouncement : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(useBuildSkin()); }

    void elideCountsGbkBytes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("maxBytes");
        QTest::addColumn<QString>("shown");
        // Twenty characters of two bytes each make 40; 28 bytes hold the first 14. The dots come
        // on top of the limit and are not counted in it.
        const QString twenty = QStringLiteral("一二三四五六七八九十一二三四五六七八九十");
        QTest::newRow("20 CJK in 28") << twenty << 28 << twenty.left(14) + "...";
        QTest::newRow("28 ASCII whole") << QString(28, 'a') << 28 << QString(28, 'a');
        // One byte too many already cuts, although 28 letters and three dots are longer than the
        // 29 letters were.
        QTest::newRow("29 ASCII") << QString(29, 'a') << 28 << QString(28, 'a') + "...";
        // The letter and three characters take 1 + 6 = 7 bytes. The fourth would need bytes 8 and
        // 9, so it is dropped whole and one byte stays unused.
        QTest::newRow("half a character does not fit")
            << QStringLiteral("a一二三四") << 8 << QStringLiteral("a一二三...");
        // Twelve bytes in all; four characters fill the 8 exactly.
        QTest::newRow("6 CJK in 8") << QStringLiteral("六个中文字符") << 8 << QStringLiteral("六个中文...");
        QTest::newRow("2 CJK in 8") << QStringLiteral("张三") << 8 << QStringLiteral("张三");
        QTest::newRow("empty") << QString() << 8 << QString();
    }

    void elideCountsGbkBytes()
    {
        QFETCH(QString, text);
        QFETCH(int, maxBytes);
        QFETCH(QString, shown);
        QCOMPARE(elideByLocalBytes(text, maxBytes), shown);
    }

    void emptyAnnouncementSaysThereIsNone()
    {
        QWidget page;
        page.resize(320, 500);
        Annoucement announcement(&page);
        QVERIFY(!announcement.isOpen());
        // (Rich text drops the title's leading space.)
        announcement.setAnnounceText(QString());
        QCOMPARE(announcement.textView()->toPlainText(), QStringLiteral("公告信息：暂无公告"));
        QVERIFY(announcement.isOpen());
        // Setting even an empty text opens the panel over the page's full width.
        QCOMPARE(announcement.geometry(), QRect(0, 0, 320, 108));
    }

    void linesBreakAndTheAnnouncementStaysRichText()
    {
        QWidget page;
        page.resize(320, 500);
        Annoucement announcement(&page);
        announcement.setAnnounceText(QStringLiteral("第一行\n<b>第二行</b>"));
        // The newline has become a line break and the tags have been read as formatting, so
        // neither the markup nor a lost break shows in the plain text. The mention prompt does the
        // opposite and shows tags as they are.
        QCOMPARE(announcement.textView()->toPlainText(), QStringLiteral("公告信息：第一行\n第二行"));
        QVERIFY(!announcement.textView()->isEnabled()); // nothing to select or click
    }

    // The text was sized in pixels and the panel kept its 100 % height: at
    // 150 % the announcement stayed small beside grown chat rows.
    void growsWithTheScreen_data()
    {
        QTest::addColumn<float>("scale");
        QTest::newRow("100 %") << 1.0f;
        QTest::newRow("150 %") << 1.5f;
    }

    void growsWithTheScreen()
    {
        QFETCH(float, scale);
        // Declared before the widgets, so that the scale already holds when they are built and
        // still does when they are destroyed.
        const lumo_test::ScreenScaleOverride screen(scale);
        QWidget page;
        page.resize(320, 500);
        Annoucement announcement(&page);
        // Closed, both sides grow: 40 by 30 becomes 60 by 45 at 150 %.
        QCOMPARE(announcement.size(), QSize(int(40 * scale), int(30 * scale)));
        announcement.setAnnounceText(QStringLiteral("明天上午九点上课"));
        // Open, only the height grows, from 108 to 162; the width is that of the page, which is
        // not scaled here.
        QCOMPARE(announcement.geometry(), QRect(0, 0, 320, int(108 * scale)));
        // The end of the document lies in the announcement's own text, behind the title, so this
        // reads the format of the text.
        QTextCursor end(announcement.textView()->document());
        end.movePosition(QTextCursor::End);
        const QTextCharFormat format = end.charFormat();
        // A size in points grows with the screen's DPI, while one in pixels would stay as it is.
        QVERIFY(!format.hasProperty(QTextFormat::FontPixelSize));
        QCOMPARE(format.fontPointSize(), 10.5);
    }

    void closingShrinksToTheIcon()
    {
        QWidget page;
        page.resize(320, 500);
        Annoucement announcement(&page);
        // The page has to be on screen, because isVisible() is false for a child of a hidden
        // window, whatever the child's own state.
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QCOMPARE(announcement.geometry(), QRect(320 - 61, 0, 40, 30));
        announcement.setAnnounceText("x");
        QCOMPARE(announcement.geometry(), QRect(0, 0, 320, 108));
        auto *close = announcement.findChild<QPushButton *>("m_pButton");
        QVERIFY(close != nullptr && close->isVisible());
        // In the lower right corner of the open panel, at (304, 92).
        QCOMPARE(close->geometry(), QRect(320 - 16, 108 - 16, 16, 16));
        close->click();
        QVERIFY(!announcement.isOpen());
        QCOMPARE(announcement.geometry(), QRect(320 - 61, 0, 40, 30));
        auto *icon = announcement.findChild<QPushButton *>("m_pIconButton");
        QVERIFY(icon->isVisible());
        // The icon opens the panel again without a new text being set.
        icon->click();
        QVERIFY(announcement.isOpen());
        QVERIFY(!icon->isVisible());
    }

    void followsItsPageWidth()
    {
        QWidget page;
        page.resize(320, 500);
        Annoucement announcement(&page);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        announcement.setAnnounceText(QStringLiteral("本周作业：练习册第 32–35 页，周五前交给课代表，逾期不收。"));
        auto *panel = announcement.findChild<QWidget *>("m_pPanel");
        auto *close = announcement.findChild<QPushButton *>("m_pButton");
        QTextEdit *text = announcement.textView();
        // Open: across the whole page, whether it widens or narrows; the text
        // wraps at the page's width and the close button stays in the corner.
        for (const int width : {480, 260}) {
            // From 320 the page first widens, then narrows. No event loop runs before the checks,
            // so the panel has to follow within the page's own resize.
            page.resize(width, 500);
            QCOMPARE(announcement.geometry(), QRect(0, 0, width, 108));
            QCOMPARE(panel->size(), QSize(width, 108));
            QCOMPARE(text->width(), width);
            // A document wider than the viewport would mean that the text kept its old width
            // instead of wrapping anew.
            QVERIFY(text->document()->size().width() <= text->viewport()->width());
            QCOMPARE(close->geometry(), QRect(width - 16, 108 - 16, 16, 16));
        }
        // Closed: the icon keeps its place from the right edge.
        close->click();
        // Resized while closed: the icon moves to x = 339 and does not grow to the page's width.
        page.resize(400, 500);
        QCOMPARE(announcement.geometry(), QRect(400 - 61, 0, 40, 30));
    }

    void promptCutsItsTextAndKeepsItWholeInTheToolTip()
    {
        AtaPrompt prompt(nullptr);
        QVERIFY(!prompt.styleSheet().isEmpty());
        const QString twenty = QStringLiteral("小明：一二三四五六七八九十一二三四五六七");
        prompt.setPrompt(twenty, "id-1");
        // The full-width colon also takes two bytes, so the 28 bytes end after 14 characters, name
        // included.
        QCOMPARE(prompt.promptLabel()->text(), twenty.left(14) + "...");
        // The tool tip is rich text; turning it back into plain text must give the whole prompt,
        // whatever markup is wrapped around it.
        QCOMPARE(QTextDocumentFragment::fromHtml(prompt.promptLabel()->toolTip()).toPlainText(), twenty);
    }

    void promptShowsMarkupAsText()
    {
        AtaPrompt prompt(nullptr);
        prompt.setPrompt(QStringLiteral("<b>x</b>：<img src=y>"), "id");
        QCOMPARE(prompt.promptLabel()->textFormat(), Qt::PlainText);
        // Reading the tool tip as HTML gives the tags back as characters only if they were escaped
        // when it was set.
        QCOMPARE(QTextDocumentFragment::fromHtml(prompt.promptLabel()->toolTip()).toPlainText(),
                 QStringLiteral("<b>x</b>：<img src=y>"));
    }

    void promptReportsClicksAndClose()
    {
        AtaPrompt prompt(nullptr);
        prompt.setPrompt("a：b", "msg-7");
        QSignalSpy clicks(&prompt, &AtaPrompt::signal_AtaPrompt_click);
        QSignalSpy closes(&prompt, &AtaPrompt::signal_AtaPrompt_close);
        // A release alone, with either button, counts as a click, so two releases give two
        // signals, each with the id given to setPrompt.
        for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton})
            QTest::mouseRelease(prompt.promptLabel(), button);
        QCOMPARE(clicks.count(), 2);
        QCOMPARE(clicks.at(1).at(0).toString(), QStringLiteral("msg-7"));
        // A press reports nothing; otherwise a full click would be counted twice.
        QTest::mousePress(prompt.promptLabel(), Qt::LeftButton);
        QCOMPARE(clicks.count(), 2);
        prompt.findChild<QPushButton *>("pushButton_close")->click();
        QCOMPARE(closes.count(), 1);
    }
};

QTEST_MAIN(TestAnnouncement)
#include "tst_announcement.moc"
