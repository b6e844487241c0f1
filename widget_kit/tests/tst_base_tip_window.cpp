/*
 * Tests the message box BaseTipWindow from the outside, reaching its parts through findChild by
 * object name. One group runs it modally, has a helper press a button, and compares the signals
 * sent and the stored answer. Others check names, texts and window flags, then the geometry: how
 * the box scales, grows for a long message and stays on the screen. The scale factor lives in the
 * shared AutoResize instance, so a test that changes it must put it back. Growth happens on
 * showing, so those tests set the text first, show the box, and measure once it is exposed.
 */
#include "widget_kit/auto_resize.h"
#include "widget_kit/base_tip_window.h"

#include <test_support/client_dpi_main.h>
#include <test_support/layout_faults.h>
#include <test_support/modal_answerer.h>

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTextEdit>
#include <QtTest>

namespace {

// A school's update note of `lines` items, as the forced update's box shows
// it (with "确定" alone, on page 1).
QString forcedUpdate(int lines)
{
    QStringList note;
    // Numbering starts at 1, so forcedUpdate(5) holds items 1 to 5 below the heading line: six
    // lines even before any wrapping.
    for (int i = 1; i <= lines; ++i)
        note << QStringLiteral("%1、修复了课堂中偶尔听不到老师声音的问题").arg(i);
    return QStringLiteral("发现新版本，请升级\n %1").arg(note.join(QLatin1Char('\n')));
}

// Gives failure messages a short form of a rectangle: one at 10,20 of 435 by 250 reads "10,20
// 435x250".
QString describe(const QRect &r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

} // namespace

class TestBaseTipWindow : public QObject
{
    Q_OBJECT

private slots:
    // A row names the button by its object name and the expected signal by its text. The flag is
    // true for OK on page 0 alone; the OK of page 1 has its own signal and leaves it false.
    void answersWhileExecRuns_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("signal");
        QTest::addColumn<bool>("okPressed");
        QTest::newRow("OK on page 0") << 0 << "m_pPushButtonOk"
                                      << "signal_okClicked" << true;
        QTest::newRow("Cancel on page 0") << 0 << "m_pPushButtonCancle"
                                          << "signal_cancelClicked" << false;
        QTest::newRow("close button") << 0 << "m_pPushButtonClose"
                                      << "signal_cancelClicked" << false;
        QTest::newRow("OK on page 1") << 1 << "m_pPushButtonOk2"
                                      << "signal_ok_2_Clicked" << false;
    }

    void answersWhileExecRuns()
    {
        QFETCH(int, page);
        QFETCH(QString, button);
        QFETCH(QString, signal);
        QFETCH(bool, okPressed);

        BaseTipWindow box;
        // The page has to match the row's button, since the two OK buttons sit on different pages
        // of a stacked widget.
        box.setPage(page);
        box.setMsg("Continue?");
        // The spies are connected before exec, because the signals are sent while it runs.
        QSignalSpy ok(&box, &BaseTipWindow::signal_okClicked);
        QSignalSpy cancel(&box, &BaseTipWindow::signal_cancelClicked);
        QSignalSpy ok2(&box, &BaseTipWindow::signal_ok_2_Clicked);

        lumo_test::ModalAnswerer answerer;
        // exec blocks in its own event loop until the box closes, so the click has to be arranged
        // beforehand; nothing after exec could press the button.
        answerer.answerNext(lumo_test::ModalAnswerer::clickButton(button));
        // Even OK ends in Rejected, so a caller cannot tell the answers apart by exec's result and
        // has to use the signals or GetOkPress.
        QCOMPARE(box.exec(), int(QDialog::Rejected)); // every button closes the box
        QCOMPARE(answerer.answeredNames(), QStringList{"BaseTipWindow"});

        // All three counts are checked for each row, so a wrong signal fails as well as a missing
        // or a doubled one.
        QCOMPARE(ok.count(), signal == "signal_okClicked" ? 1 : 0);
        QCOMPARE(cancel.count(), signal == "signal_cancelClicked" ? 1 : 0);
        QCOMPARE(ok2.count(), signal == "signal_ok_2_Clicked" ? 1 : 0);
        QCOMPARE(box.GetOkPress(), okPressed);
        QVERIFY(!box.isVisible());
    }

    void hasTheObjectNamesTheSkinSelects()
    {
        BaseTipWindow box;
        QCOMPARE(box.objectName(), QStringLiteral("BaseTipWindow"));
        // The names are matched letter by letter, unusual spellings included. Correcting one in
        // the box alone would break this lookup and any style sheet rule that selects by it.
        const QStringList names{
            "m_pVerticalLayout",   "m_pWidgetTop",         "m_pHorizontalLayoutTop", "m_pLabelTitle",
            "m_pPushButtonClose",  "m_pHBoxLayoutCenter",  "m_pVBoxLayoutLeft",      "m_pLabelIcon",
            "m_pVBoxLayoutRight",  "m_pTextEditMsg",       "m_pWidgetButtom",        "m_pGridLayoutCenter",
            "m_pStatckedWidget",   "m_pStatckedWidgetOne", "m_pHBoxLayoutStaWidOne", "m_pPushButtonOk",
            "m_pPushButtonCancle", "m_pStatckedWidgetTwo", "m_pHBoxLayoutStaWidTwo", "m_pPushButtonOk2"};
        // Searching for QObject rather than QWidget is what lets the layouts in the list be found
        // too.
        for (const QString &name : names)
            QVERIFY2(box.findChild<QObject *>(name) != nullptr, qPrintable(name));
        QCOMPARE(box.findChild<QPushButton *>("m_pPushButtonOk")->text(), QStringLiteral("确定"));
        QCOMPARE(box.findChild<QPushButton *>("m_pPushButtonCancle")->text(), QStringLiteral("返回"));
        QCOMPARE(box.windowTitle(), QStringLiteral("提示"));
        // The low bits of the flags hold the window type; masking them off leaves the hints, and
        // the type is compared on its own below.
        QCOMPARE(box.windowFlags() & ~Qt::WindowType_Mask, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        QCOMPARE(box.windowType(), Qt::Window); // no dialog type
        QVERIFY(box.testAttribute(Qt::WA_TranslucentBackground));
    }

    void textsAndVisibility()
    {
        BaseTipWindow box;
        // A child of a hidden window reports isVisible() as false. Without this call the title
        // check would fail and the close button check would pass for the wrong reason.
        box.show();
        box.setTitle("Notice");
        box.setOKText("Leave");
        box.setCancelText("Stay");
        // Going by the checks below, this hides the close button, while the title label stays
        // visible and keeps its text.
        box.setTitleHide();
        QCOMPARE(box.findChild<QLabel *>("m_pLabelTitle")->text(), QStringLiteral("Notice"));
        QVERIFY(box.findChild<QLabel *>("m_pLabelTitle")->isVisible());
        QVERIFY(!box.findChild<QPushButton *>("m_pPushButtonClose")->isVisible());
        QCOMPARE(box.findChild<QPushButton *>("m_pPushButtonOk")->text(), QStringLiteral("Leave"));
        QCOMPARE(box.findChild<QPushButton *>("m_pPushButtonCancle")->text(), QStringLiteral("Stay"));
    }

    void showsMessagesAsPlainText()
    {
        BaseTipWindow box;
        // Read as HTML, this text would lose its tags and turn the image into a placeholder
        // character, so getting it back unchanged proves it was taken as plain text.
        const QString fromServer = QStringLiteral("<b>课程</b> <img src=\"x.png\">");
        box.setMsg(fromServer);
        auto *message = box.findChild<QTextEdit *>("m_pTextEditMsg");
        QCOMPARE(message->toPlainText(), fromServer);
        QVERIFY(message->isReadOnly());
    }

    void sizesFollowTheScreenScale()
    {
        float previous = 1.0f;
        AutoResize::GetInstance()->getScreenScale(previous);
        // Set before the box is built, because the sizes are read straight after construction
        // without showing it.
        AutoResize::GetInstance()->setScale(nullptr, 1.25f);
        // A failing QCOMPARE returns from the function at once. The guard restores the shared
        // factor on that path too, so later tests do not inherit 1.25.
        auto restore = qScopeGuard([previous] { AutoResize::GetInstance()->setScale(nullptr, previous); });

        BaseTipWindow box;
        // 435 by 250 is 348 by 200 times 1.25.
        QCOMPARE(box.minimumSize(), QSize(435, 250));
        QCOMPARE(box.size(), QSize(435, 250));
        auto *centre = box.findChild<QHBoxLayout *>("m_pHBoxLayoutCenter");
        // Margins scale with fractions cut: 12 * 1.25 = 15, and 30 * 1.25 = 37.5 becomes 37.
        QCOMPARE(centre->contentsMargins(), QMargins(15, 37, 15, 15));
    }

    // A message is read whole: the box keeps its size for a short one and
    // grows, when shown, to show a long one (a server's, say) without a
    // scroll bar.
    void showsItsWholeMessage_data()
    {
        // The rows cover both ways to need more height: one long paragraph that wraps (78 or 156
        // characters, against 10 in the short row) and a note with line breaks of its own.
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("grows");
        QTest::newRow("short") << QStringLiteral("您确定要退出登录吗？") << false;
        QTest::newRow("a server's long message") << QStringLiteral("服务器维护中，请稍后再试。").repeated(12) << true;
        QTest::newRow("a message of two lines") << QStringLiteral("服务器维护中，请稍后再试。").repeated(6) << true;
        QTest::newRow("an update note of 5 lines") << forcedUpdate(5) << true;
    }

    void showsItsWholeMessage()
    {
        QFETCH(QString, message);
        QFETCH(bool, grows);
        BaseTipWindow box;
        // Taken before the text is set, as the size that growth is measured against.
        const QSize design = box.size();
        box.setMsg(message);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        const auto *view = box.findChild<QTextEdit *>("m_pTextEditMsg");
        QVERIFY(!view->verticalScrollBar()->isVisible());
        const QStringList faults = lumo_test::layoutFaults(&box);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
        QCOMPARE(box.width(), design.width());
        // Compares two booleans, so a short message that enlarges the box fails just like a long
        // one that does not. The width must not change in either case.
        QCOMPARE(box.height() > design.height(), grows);
    }

    // A message taller than the room below where the box was placed: the box
    // grows about its centre and moves up as far as the screen asks, so that
    // it and its buttons stay inside the screen's available area; a message
    // taller than the screen allows is read by scrolling, in a box as tall
    // as the screen allows.
    void staysInsideTheScreen_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("placedAt"); // the box's top, from the screen's bottom
        QTest::addColumn<bool>("scrolls");
        QTest::newRow("note of 5 lines, low on the screen") << forcedUpdate(5) << 260 << false;
        QTest::newRow("note of 16 lines, centred") << forcedUpdate(16) << 400 << false;
        QTest::newRow("note of 80 lines") << forcedUpdate(80) << 400 << true;
    }

    void staysInsideTheScreen()
    {
        QFETCH(QString, message);
        QFETCH(int, placedAt);
        QFETCH(bool, scrolls);
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        BaseTipWindow box;
        box.setPage(1);
        box.setMsg(message);
        // QRect::bottom() is the last row inside the area, hence the + 1. In an area of rows 0 to
        // 1039, a box placed at 260 has its top at 1040 - 260 = 780.
        const QPoint placed(available.center().x() - box.width() / 2, available.bottom() + 1 - placedAt);
        // Worked out from the size before showing, since this is the centre the box is to grow
        // about.
        const QPoint centre = QRect(placed, box.size()).center();
        box.move(placed);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));

        const QRect frame = box.frameGeometry();
        QVERIFY2(available.contains(frame), qPrintable(describe(frame) + " not inside " + describe(available)));
        const auto *ok = box.findChild<QPushButton *>("m_pPushButtonOk2");
        // Maps the button's own top left corner to screen coordinates, so that it can be compared
        // with the available area.
        const QRect button(ok->mapToGlobal(QPoint()), ok->size());
        QVERIFY2(available.contains(button), qPrintable(describe(button) + " not inside " + describe(available)));
        QCOMPARE(box.findChild<QTextEdit *>("m_pTextEditMsg")->verticalScrollBar()->isVisible(), scrolls);
        // A box that scrolls must be exactly as tall as the available area, and one that does not
        // must differ from it.
        QCOMPARE(frame.height() == available.height(), scrolls);
        // Centred where it was placed, as far as the screen allows.
        QCOMPARE(frame.center().x(), centre.x());
        // The vertical centre is compared only if the box did not end up against the bottom edge,
        // where it may have been moved up. One pixel is allowed because the centre of an even
        // height is rounded.
        if (!scrolls && frame.bottom() < available.bottom())
            QVERIFY2(qAbs(frame.center().y() - centre.y()) <= 1, qPrintable(describe(frame)));
    }

    void placesItselfAboveAPointNearTheBottom()
    {
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        BaseTipWindow box;
        const QSize size = box.frameGeometry().size();

        const QPoint nearCorner(available.width() - 5, available.height() - 5);
        box.computewidgetpos(nearCorner);
        QCOMPARE(box.pos(), QPoint(nearCorner.x(), nearCorner.y() - size.height()));

        // Too close to the right edge but with room below: the box goes to the left of the point,
        // x less its own width, and keeps y at 10.
        const QPoint nearRightEdge(available.width() - 5, 10);
        box.computewidgetpos(nearRightEdge);
        QCOMPARE(box.pos(), QPoint(nearRightEdge.x() - size.width(), 10));

        // With room on both sides the point itself becomes the box's top left corner.
        box.computewidgetpos(QPoint(10, 10));
        QCOMPARE(box.pos(), QPoint(10, 10));
    }
};

LUMO_TEST_MAIN_AT_CLIENT_DPI(TestBaseTipWindow)
#include "tst_base_tip_window.moc"
