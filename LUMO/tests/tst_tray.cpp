// The tray: where its menu opens, the clicks on the icon, the flashing, the
// tooltip, the menu's buttons and the press outside it, and the adapter's
// quit and show requests.

#include "shell_fixture.h"
#include "tray/tray_icon_adapter.h"

#include <home_frame/home_frame.h>
#include <lecture_hall/class_room_manager.h>
#include <widget_kit/screen_sized.h>

#include <test_support/wait_for.h>

#include <QApplication>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

using namespace shell_test;

namespace {

// 24 hours in milliseconds, 86,400,000, which still fits an int. As the launch delay it cannot run
// out while a test runs.
constexpr int kNoLaunchTick = 24 * 3600 * 1000;

// Looks through the child widgets too, not only the windows, and one visible match is enough.
// False means hidden or not there at all, so a caller that needs to know which must look further.
bool widgetShown(const QString &objectName)
{
    for (QWidget *widget : QApplication::allWidgets()) {
        if (widget->objectName() == objectName && widget->isVisible())
            return true;
    }
    return false;
}

// Whether the named page is the one its (maybe hidden) window holds.
bool pageInPlace(const QString &objectName)
{
    // isVisibleTo() asks whether the widget would show if its window did, so the answer does not
    // depend on the window being shown, as isVisible() would.
    for (QWidget *widget : QApplication::allWidgets()) {
        if (widget->objectName() == objectName && widget->isVisibleTo(widget->window()))
            return true;
    }
    return false;
}

// The icon's pixels as a fingerprint, empty for an empty icon.
QByteArray iconPixels(const QIcon &icon)
{
    // The empty result keeps the flash's blank step apart from an icon that has pixels.
    if (icon.isNull())
        return QByteArray();
    // A fixed size makes two fingerprints comparable byte by byte. The byte array copies the
    // pixels, so it outlives the local image.
    const QImage image = icon.pixmap(16, 16).toImage();
    return QByteArray(reinterpret_cast<const char *>(image.constBits()), int(image.sizeInBytes()));
}

} // namespace

// Some tests drive a bare TrayIconAdapter by calling its slots directly, so no desktop tray has to
// deliver a click. The others take a whole adapter from makeAdapter() and watch what it asks
// through `tips`, what it starts through `starts`, and whether it was torn down. Qt Test runs
// init() and cleanup() around every data row, so no row inherits the fixture, the boxes or the
// starts of the one before.
class TrayTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<ShellFixture> shell;
    // Shared with the adapter from makeAdapter(): a test sets `answer` before the action that
    // asks, and reads the boxes asked from `shown` afterwards.
    std::shared_ptr<ScriptedTips::State> tips;
    // The program starts recorded for the adapter. The quit tests want it empty, which tells a
    // quit from a restart.
    std::shared_ptr<QVector<RecordingLauncher::Start>> starts;

    MainApapter *makeAdapter()
    {
        // Set before the adapter is made, so that the long delay already holds during its
        // construction.
        MainApapter::setLaunchDelayForTesting(kNoLaunchTick);
        return adapterWithSeams(tips, starts);
    }

    void linkSkin()
    {
        // A link is not made over an existing name: when flashing() calls this again after init(),
        // the first link stays as it is.
        QFile::link(qEnvironmentVariable("LUMO_SKIN_FOLDER") + QStringLiteral("/resources"),
                    shell->folder.filePath(QStringLiteral("resources")));
    }

private slots:
    // The fixture comes first, since linkSkin() puts its link into the fixture's folder.
    void init()
    {
        shell = std::make_unique<ShellFixture>();
        tips = std::make_shared<ScriptedTips::State>();
        starts = std::make_shared<QVector<RecordingLauncher::Start>>();
        linkSkin();
    }

    // Destroys the fixture before the next init(). Without this, make_unique there would build the
    // new one while the old one still lived, as the old is released only on assignment.
    void cleanup() { shell.reset(); }

    void menuPosition_data()
    {
        QTest::addColumn<QRect>("icon");
        QTest::addColumn<QPoint>("cursor");
        QTest::addColumn<QPoint>("expected");
        // Far from every icon below, so a position worked out from the cursor instead of the icon
        // would not match. The first row gives x = 1800 - 64 = 1736 and y = 1050 - 78 = 972.
        const QPoint farCursor(5, 5);
        // The menu is 128 × 78 on a 1920 × 1080 screen.
        QTest::newRow("tray at the bottom: centre on the icon's left edge, bottom on its top")
            << QRect(1800, 1050, 24, 24) << farCursor << QPoint(1800 - 64, 1050 - 78);
        // Above the icon the menu would start at 0 - 78 = -78, off the screen, so it goes to the
        // icon's lower edge, 0 + 24 = 24.
        QTest::newRow("tray at the top: below the icon")
            << QRect(1800, 0, 24, 24) << farCursor << QPoint(1800 - 64, 24);
        // Centred on the icon's left edge it would start at 1846 and end at 1974, past 1920. It is
        // moved left to 1920 - 128 = 1792.
        QTest::newRow("icon at the right edge: kept on the screen")
            << QRect(1910, 1050, 10, 24) << farCursor << QPoint(1920 - 128, 1050 - 78);
        // An empty rectangle stands for an unknown icon place. The cursor point is then used like
        // the icon's top left corner: (900 - 64, 600 - 78) = (836, 522).
        QTest::newRow("no icon geometry: the cursor stands for it")
            << QRect() << QPoint(900, 600) << QPoint(900 - 64, 600 - 78);
    }

    void menuPosition()
    {
        QFETCH(QRect, icon);
        QFETCH(QPoint, cursor);
        QFETCH(QPoint, expected);
        // Size, cursor and screen are all passed in, so the result does not depend on the real
        // screen or its scale.
        QCOMPARE(trayMenuPosition(icon, QSize(128, 78), cursor, QRect(0, 0, 1920, 1080)), expected);
    }

    void clicks_data()
    {
        QTest::addColumn<int>("reason");
        QTest::addColumn<bool>("menuShown");
        QTest::addColumn<int>("showRequests");
        QTest::newRow("right click opens the menu") << int(QSystemTrayIcon::Context) << true << 0;
        QTest::newRow("left click shows the home window") << int(QSystemTrayIcon::Trigger) << false << 1;
        QTest::newRow("double click shows the home window") << int(QSystemTrayIcon::DoubleClick) << false << 1;
        QTest::newRow("middle click does nothing") << int(QSystemTrayIcon::MiddleClick) << false << 0;
        QTest::newRow("unknown does nothing") << int(QSystemTrayIcon::Unknown) << false << 0;
    }

    void clicks()
    {
        QFETCH(int, reason);
        QFETCH(bool, menuShown);
        QFETCH(int, showRequests);
        TrayIconAdapter tray;
        QSignalSpy show(&tray, &TrayIconAdapter::signal_TrayIcon_ShowMainForm);
        QSignalSpy quit(&tray, &TrayIconAdapter::signal_TrayIcon_Quit);
        // The column holds the reason as a plain int, so it is cast back here.
        tray.slot_TrayIconClicked(QSystemTrayIcon::ActivationReason(reason));
        // menu() may still be null when no right click came before, which counts as not shown.
        QCOMPARE(tray.menu() != nullptr && tray.menu()->isVisible(), menuShown);
        QCOMPARE(show.count(), showRequests);
        // No click on the icon itself asks to quit; that request comes from the menu's exit
        // button, see menuButtons().
        QCOMPARE(quit.count(), 0);
    }

    // The menu is made and placed once; later right clicks show the same one
    // at the same place.
    void menuIsPlacedOnce()
    {
        TrayIconAdapter tray;
        tray.slot_TrayIconClicked(QSystemTrayIcon::Context);
        TrayMenuWidget *menu = tray.menu();
        QVERIFY(menu != nullptr);
        // The size follows the screen's scale, unlike the plain 128 × 78 that menuPosition()
        // passes in.
        QCOMPARE(menu->size(), QSize(byScreenScale(128), byScreenScale(78)));
        const QPoint placed = menu->pos();
        menu->hide();
        // Hiding must take the mouse watch away, or it would go on looking at presses with no menu
        // to hide.
        QVERIFY(!menu->mouseHookInstalled());
        // Moved while the menu is hidden: if the second click placed the menu anew from the
        // cursor, the position compared at the end would differ.
        QCursor::setPos(placed + QPoint(300, 300));
        tray.slot_TrayIconClicked(QSystemTrayIcon::Context);
        // Compares the pointers, so a second menu that merely looks the same would fail.
        QCOMPARE(tray.menu(), menu);
        QVERIFY(menu->isVisible());
        // The watch removed by hide() has to come back with each showing, or a press outside would
        // no longer close the menu.
        QVERIFY(menu->mouseHookInstalled());
        QCOMPARE(menu->pos(), placed);
    }

    void menuButtons_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("quits");
        QTest::newRow("open the main panel")
            << QStringLiteral("pushButton_openMainFrom") << QStringLiteral("打开主面板") << false;
        QTest::newRow("exit") << QStringLiteral("pushButton_exit") << QStringLiteral("退出") << true;
    }

    void menuButtons()
    {
        QFETCH(QString, button);
        QFETCH(QString, text);
        QFETCH(bool, quits);
        TrayIconAdapter tray;
        QSignalSpy show(&tray, &TrayIconAdapter::signal_TrayIcon_ShowMainForm);
        QSignalSpy quit(&tray, &TrayIconAdapter::signal_TrayIcon_Quit);
        tray.slot_TrayIconClicked(QSystemTrayIcon::Context);
        // Found by object name, so renaming the button in the form breaks this test even if its
        // text stays.
        auto *pressed = tray.menu()->findChild<QPushButton *>(button);
        QVERIFY(pressed != nullptr);
        QCOMPARE(pressed->text(), text);
        QTest::mouseClick(pressed, Qt::LeftButton);
        // Both buttons close the menu as well as sending their request.
        QVERIFY(!tray.menu()->isVisible());
        // Exactly one of the two requests goes out, and once: exit sends quit and no show, the
        // other button the reverse.
        QCOMPARE(quit.count(), quits ? 1 : 0);
        QCOMPARE(show.count(), quits ? 0 : 1);
    }

    // A press outside the shown menu hides it; a press inside it (its
    // margin, no button) and mouse moves do not.
    void pressOutsideHidesTheMenu()
    {
        TrayIconAdapter tray;
        tray.slot_TrayIconClicked(QSystemTrayIcon::Context);
        TrayMenuWidget *menu = tray.menu();
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        // The point is relative to the menu and lies outside it at 128 × 78. It shows that the
        // kind of event counts, not only the place.
        QTest::mouseMove(menu, QPoint(500, 500));
        QVERIFY(menu->isVisible());
        QTest::mousePress(menu, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
        QTest::mouseRelease(menu, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
        QVERIFY(menu->isVisible());
        // Sent to the menu itself with a point beyond its right edge, x = 168 for a width of 128.
        QTest::mousePress(menu, Qt::LeftButton, Qt::NoModifier, QPoint(menu->width() + 40, 10));
        QVERIFY(!menu->isVisible());
        QVERIFY(!menu->mouseHookInstalled());

        // The same through the watch alone, for a press that reaches another
        // window of the client.
        QWidget other;
        other.resize(100, 100);
        // 400 pixels to the right, so that the two windows do not overlap and a press in this one
        // is outside the menu on the screen.
        other.move(menu->pos() + QPoint(400, 0));
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        tray.slot_TrayIconClicked(QSystemTrayIcon::Context);
        QVERIFY(menu->isVisible());
        // The local point (10, 10) would lie inside the menu if read in the menu's coordinates;
        // only the global point shows that the press is outside.
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 10), other.mapToGlobal(QPoint(10, 10)), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        // sendEvent() delivers before it returns, so the menu can be checked right away.
        QApplication::sendEvent(&other, &press);
        QVERIFY(!menu->isVisible());
    }

    // Normal, empty, normal, empty, normal 300 ms apart, then the timer
    // stops; a new start begins again from the first step.
    void flashing()
    {
        linkSkin();
        TrayIconAdapter tray;
        // Taken before the first start, as the picture that every "normal" step and the end are
        // compared with.
        const QByteArray normal = iconPixels(tray.trayIcon()->icon());
        QVERIFY(!normal.isEmpty());
        // Looked up by type alone, so the test relies on the flash timer being the one that is
        // found among the adapter's children.
        auto *timer = tray.findChild<QTimer *>();
        QVERIFY(timer != nullptr && !timer->isActive());
        tray.startFlashIcon();
        QVERIFY(timer->isActive());
        QCOMPARE(timer->interval(), 300);
        const QList<bool> expectedNormal{true, false, true, false, true};
        for (bool shownNormal : expectedNormal) {
            // The steps are called by hand. No event loop runs in between, so the real timer
            // cannot add a tick of its own.
            tray.slot_FlashIcon();
            QCOMPARE(iconPixels(tray.trayIcon()->icon()) == normal, shownNormal);
            QCOMPARE(tray.trayIcon()->icon().isNull(), !shownNormal);
        }
        // The fifth step leaves the timer running; the sixth tick only stops it and keeps the
        // normal icon.
        QVERIFY(timer->isActive());
        tray.slot_FlashIcon();
        QVERIFY(!timer->isActive());
        QCOMPARE(iconPixels(tray.trayIcon()->icon()), normal);

        // Restarted in the middle: the next tick is the first step again.
        tray.startFlashIcon();
        tray.slot_FlashIcon();
        tray.slot_FlashIcon();
        QVERIFY(tray.trayIcon()->icon().isNull());
        tray.startFlashIcon();
        tray.slot_FlashIcon();
        QCOMPARE(iconPixels(tray.trayIcon()->icon()), normal);
        tray.slot_FlashIcon();
        QVERIFY(tray.trayIcon()->icon().isNull());

        // And on the real timer, it ends on the normal icon.
        tray.startFlashIcon();
        // A full run is six ticks of 300 ms, about 1.8 s, so the wait limit has to be longer than
        // that.
        LUMO_WAIT_VERIFY(!timer->isActive(), lumo_test::kWaitMs, QString());
        QCOMPARE(iconPixels(tray.trayIcon()->icon()), normal);
    }

    // The adapter's construction: the tooltip names the signed-in user; a
    // second construction keeps the first tray; the tray's requests reach
    // the adapter's slots.
    void construction()
    {
        MainApapter *adapter = makeAdapter();
        UserInfoHelp::UserSelf *own = MainApapterTestAccess::userSelf(*adapter);
        // Filled in before buildTray(), because the tooltip is made from these fields during the
        // construction: nickname first, then the account in brackets.
        own->nickname = QStringLiteral("小明");
        own->account = QStringLiteral("xm2024");
        MainApapterTestAccess::buildTray(*adapter);
        TrayIconAdapter *tray = MainApapterTestAccess::tray(*adapter);
        QVERIFY(tray != nullptr);
        QCOMPARE(tray->trayIcon()->toolTip(), QStringLiteral("Lumora课堂：小明(xm2024)"));
        MainApapterTestAccess::buildTray(*adapter);
        QCOMPARE(MainApapterTestAccess::tray(*adapter), tray);

        QStringList entered;
        adapter->setSlotWatcherForTesting([&entered](const char *slot) {
            entered << QString::fromLatin1(slot);
            return false; // only the routing is looked at here
        });
        tray->slot_TrayMenuAction(TRAY_ACTION_OPEN_MAIN_FORM);
        tray->slot_TrayMenuAction(TRAY_ACTION_EXIT);
        // A value that is neither of the two actions. The exact list compared below shows that it
        // reaches no slot.
        tray->slot_TrayMenuAction(en_trayAction(7));
        QCOMPARE(entered,
                 (QStringList{QStringLiteral("slot_TrayIcon_showMainForm"), QStringLiteral("slot_TrayIcon_appQuit")}));
    }

    void showMainFormShowsTheHomeWindow()
    {
        MainApapter *adapter = makeAdapter();
        // Checked first, so that the window found afterwards can only have come from the slot.
        QVERIFY(!widgetShown(QStringLiteral("LoginWidgetUi")));
        adapter->slot_TrayIcon_showMainForm();
        QVERIFY(widgetShown(QStringLiteral("LoginWidgetUi")));
    }

    // Quit without a classroom: confirmed, the program ends (no new copy);
    // cancelled, the lesson page shows and nothing ends.
    void quitWithoutClassroom_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("confirmed") << true;
        QTest::newRow("cancelled") << false;
    }

    void quitWithoutClassroom()
    {
        QFETCH(bool, confirm);
        MainApapter *adapter = makeAdapter();
        // Set before the slot runs, because the question is asked and answered within that call.
        tips->answer = confirm;
        QVERIFY(!pageInPlace(QStringLiteral("LessonWidgetUi")));
        adapter->slot_TrayIcon_appQuit();
        QCOMPARE(tips->shown.size(), 1);
        QCOMPARE(tips->shown.at(0).message, QStringLiteral("您是否要退出程序?"));
        QCOMPARE(tips->shown.at(0).page, 0);
        QVERIFY(!tips->shown.at(0).closeHide);
        // Checked with no wait in between: with no stream playing, the tear-down is done when the
        // slot returns.
        QCOMPARE(MainApapterTestAccess::tornDown(*adapter), confirm);
        QCOMPARE(pageInPlace(QStringLiteral("LessonWidgetUi")), !confirm);
        QVERIFY(starts->isEmpty());
    }

    // Quit with a classroom open and no stream playing: cancelled, the
    // classroom window comes back; confirmed, the classroom is closed and the
    // program ends at once.
    void quitWithClassroom_data() { quitWithoutClassroom_data(); }

    void quitWithClassroom()
    {
        QFETCH(bool, confirm);
        MainApapter *adapter = makeAdapter();
        // The class id alone makes the adapter treat a classroom as open, which changes the
        // question from the one in quitWithoutClassroom().
        ClassRoomManager::GetInstance()->setClassRoomClassId(77);
        QStringList entered;
        adapter->setSlotWatcherForTesting([&entered](const char *slot) {
            entered << QString::fromLatin1(slot);
            // True lets the slot's body run, unlike in construction(), so the classroom is really
            // closed here and not only asked to.
            return true;
        });
        tips->answer = confirm;
        adapter->slot_TrayIcon_appQuit();
        QCOMPARE(tips->shown.size(), 1);
        QCOMPARE(tips->shown.at(0).message, QStringLiteral("您已经在教室内，关闭教室后再退出程序?"));
        QCOMPARE(tips->shown.at(0).page, 0);
        // Cancelling must leave the classroom alone; its close slot is entered only on a yes.
        QCOMPARE(entered.contains(QStringLiteral("slot_classRoom_close")), confirm);
        QCOMPARE(MainApapterTestAccess::tornDown(*adapter), confirm);
        if (!confirm)
            QVERIFY(widgetShown(QStringLiteral("ClassRoom")));
        QVERIFY(starts->isEmpty());
    }

    void closeButton_data()
    {
        QTest::addColumn<bool>("tray");
        QTest::addColumn<bool>("classroom");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<QString>("question");
        const QString plain = QStringLiteral("您是否要退出程序?");
        const QString inClass = QStringLiteral("您已经在教室内，关闭教室后再退出程序?");
        // An empty question in a row means that no box may appear, and closeButton() branches on
        // it. The tray row still has `confirm` true, so a question asked there by mistake would be
        // answered yes and quit.
        QTest::newRow("tray: hidden to it, nothing asked") << true << false << true << QString();
        QTest::newRow("no tray, confirmed: quits") << false << false << true << plain;
        QTest::newRow("no tray, cancelled: stays") << false << false << false << plain;
        QTest::newRow("no tray, classroom open, confirmed: leaves it and quits") << false << true << true << inClass;
        QTest::newRow("no tray, classroom open, cancelled: the classroom comes back")
            << false << true << false << inClass;
    }

    // The home window's close button hides the window for the tray to bring
    // back; where the desktop has no tray it asks the tray menu's quit
    // question instead and quits on yes (no new copy starts).
    void closeButton()
    {
        QFETCH(bool, tray);
        QFETCH(bool, classroom);
        QFETCH(bool, confirm);
        QFETCH(QString, question);
        MainApapter *adapter = makeAdapter();
        // Set by hand, so both ways of closing run whatever the test machine's desktop offers.
        MainApapterTestAccess::setTrayAvailable(*adapter, tray);
        if (classroom)
            ClassRoomManager::GetInstance()->setClassRoomClassId(77);
        QStringList entered;
        adapter->setSlotWatcherForTesting([&entered](const char *slot) {
            entered << QString::fromLatin1(slot);
            return true;
        });
        tips->answer = confirm;
        HomeFrame *home = MainApapterTestAccess::home(*adapter);
        // The lesson page is chosen before the window is shown, so its visibility afterwards tells
        // whether the home window is up.
        home->showLessonForm();
        home->showHomeFrameUi();
        QVERIFY(widgetShown(QStringLiteral("LessonWidgetUi")));
        QPushButton *close = nullptr;
        // The button is found by name among all widgets. A missing one, or one that is no push
        // button, leaves null and fails the check below.
        for (QWidget *widget : QApplication::allWidgets()) {
            if (widget->objectName() == QLatin1String("pb_mainClose"))
                close = qobject_cast<QPushButton *>(widget);
        }
        QVERIFY(close != nullptr);

        QTest::mouseClick(close, Qt::LeftButton);

        if (question.isEmpty()) {
            QVERIFY(tips->shown.isEmpty());
            QVERIFY(!widgetShown(QStringLiteral("LessonWidgetUi")));
            QVERIFY(!MainApapterTestAccess::tornDown(*adapter));
            // The checks below need a box in `shown`, which the tray row does not have.
            return;
        }
        QCOMPARE(tips->shown.size(), 1);
        QCOMPARE(tips->shown.at(0).message, question);
        QCOMPARE(tips->shown.at(0).page, 0);
        QVERIFY(!tips->shown.at(0).closeHide);
        QCOMPARE(MainApapterTestAccess::tornDown(*adapter), confirm);
        // Only a yes with a class open goes through the classroom's close; with no class the
        // program quits without it.
        QCOMPARE(entered.contains(QStringLiteral("slot_classRoom_close")), classroom && confirm);
        QVERIFY(starts->isEmpty());
        if (!confirm) {
            QVERIFY(widgetShown(QStringLiteral("LessonWidgetUi")));
            if (classroom)
                QVERIFY(widgetShown(QStringLiteral("ClassRoom")));
        }
    }
};

// Makes a QApplication, which the widgets here need.
QTEST_MAIN(TrayTest)
#include "tst_tray.moc"
