// The rule by which every top-level window takes its size from its screen:
// the wanted size where the screen's available area holds it with the
// window's shadow, that area less the shadow where it does not; and where a
// window of that size lands on the screen.
#include "widget_kit/window_fit.h"

#include <QScreen>
#include <QWidget>
#include <QtTest>

#include <xcb/xcb.h>

#include <cstring>

namespace {

// Sets the desktop's work area (what a panel leaves of the screen) as a
// desktop does: the root window's _NET_WORKAREA, which the X server tells
// every program about.
bool setWorkArea(const QRect &area)
{
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection) != 0) {
        xcb_disconnect(connection);
        return false;
    }
    const char name[] = "_NET_WORKAREA";
    xcb_intern_atom_reply_t *atom =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr);
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const uint32_t values[4] = {uint32_t(area.x()), uint32_t(area.y()), uint32_t(area.width()),
                                uint32_t(area.height())};
    const bool done = atom != nullptr && screen != nullptr;
    if (done) {
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, screen->root, atom->atom, XCB_ATOM_CARDINAL, 32, 4,
                            values);
        // A round trip: the server has made the change before this
        // connection goes (requests still unread when it closes may be lost).
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    }
    std::free(atom);
    xcb_disconnect(connection);
    return done;
}

} // namespace

class TestWindowFit : public QObject
{
    Q_OBJECT

private slots:
    void sizeOnScreen_data()
    {
        QTest::addColumn<QSize>("wanted");
        QTest::addColumn<QSize>("available");
        QTest::addColumn<int>("shadow");
        QTest::addColumn<QSize>("expected");
        QTest::newRow("held") << QSize(1130, 658) << QSize(1920, 1040) << 19 << QSize(1130, 658);
        QTest::newRow("held exactly with the shadow")
            << QSize(1882, 1002) << QSize(1920, 1040) << 19 << QSize(1882, 1002);
        QTest::newRow("too tall") << QSize(434, 576) << QSize(911, 512) << 0 << QSize(434, 512);
        QTest::newRow("too tall with the shadow") << QSize(964, 526) << QSize(911, 512) << 19 << QSize(873, 474);
        QTest::newRow("too wide") << QSize(1540, 700) << QSize(1366, 728) << 0 << QSize(1366, 700);
        QTest::newRow("too large both ways") << QSize(1540, 1120) << QSize(1920, 1080) << 10 << QSize(1540, 1060);
        QTest::newRow("no screen known") << QSize(582, 1181) << QSize() << 19 << QSize(582, 1181);
    }
    void sizeOnScreen()
    {
        QFETCH(QSize, wanted);
        QFETCH(QSize, available);
        QFETCH(int, shadow);
        QFETCH(QSize, expected);
        QCOMPARE(window_fit::sizeOnScreen(wanted, available, shadow), expected);
    }

    // A screen's area lies where the desktop puts it: a second screen right
    // of a 1920 px one starts at x 1920, a panel on top moves its area down.
    void placing_data()
    {
        QTest::addColumn<QPoint>("topLeft");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QRect>("available");
        QTest::addColumn<int>("shadow");
        QTest::addColumn<QPoint>("kept");
        QTest::addColumn<QPoint>("centred");
        QTest::newRow("inside already") << QPoint(40, 40) << QSize(434, 576) << QRect(0, 0, 1366, 728) << 0
                                        << QPoint(40, 40) << QPoint(466, 76);
        QTest::newRow("past the bottom") << QPoint(40, 40) << QSize(434, 512) << QRect(0, 0, 911, 512) << 0
                                         << QPoint(40, 0) << QPoint(238, 0);
        QTest::newRow("second screen") << QPoint(0, 0) << QSize(1820, 600) << QRect(1920, 0, 1920, 1040) << 0
                                       << QPoint(1920, 0) << QPoint(1970, 220);
        QTest::newRow("below a top panel, with the shadow")
            << QPoint(100, 0) << QSize(964, 526) << QRect(0, 40, 1024, 600) << 19 << QPoint(41, 59) << QPoint(30, 77);
        QTest::newRow("larger than the area: the title bar stays")
            << QPoint(300, 300) << QSize(1540, 1120) << QRect(0, 0, 1920, 1080) << 0 << QPoint(300, 0)
            << QPoint(190, 0);
    }
    void placing()
    {
        QFETCH(QPoint, topLeft);
        QFETCH(QSize, size);
        QFETCH(QRect, available);
        QFETCH(int, shadow);
        QFETCH(QPoint, kept);
        QFETCH(QPoint, centred);
        QCOMPARE(window_fit::keepInside(topLeft, size, available, shadow), kept);
        QCOMPARE(window_fit::centred(size, available, shadow), centred);
    }

    // A window fitted on the screen it is on, in each of the ways a window
    // takes its size.
    void fittingAWindow_data()
    {
        QTest::addColumn<int>("take");
        QTest::addColumn<QSize>("ownSize");
        QTest::addColumn<int>("extraHeight"); // wanted: the screen's area plus this
        QTest::addColumn<bool>("resizable");
        QTest::newRow("size and minimum, held")
            << int(window_fit::Take::SizeAndMinimum) << QSize(100, 100) << -200 << true;
        QTest::newRow("size and minimum, too tall")
            << int(window_fit::Take::SizeAndMinimum) << QSize(100, 100) << 300 << true;
        QTest::newRow("minimum only, too tall")
            << int(window_fit::Take::MinimumOnly) << QSize(500, 2000) << 300 << true;
        QTest::newRow("size only, too tall") << int(window_fit::Take::SizeOnly) << QSize(100, 100) << 300 << true;
        QTest::newRow("fixed, too tall") << int(window_fit::Take::Fixed) << QSize(100, 100) << 300 << false;
    }
    void fittingAWindow()
    {
        QFETCH(int, take);
        QFETCH(QSize, ownSize);
        QFETCH(int, extraHeight);
        QFETCH(bool, resizable);
        QWidget window;
        window.resize(ownSize);
        // Its own smallest size: higher than the screen, narrower than wanted.
        const QSize ownMinimum(50, 5000);
        window.setMinimumSize(ownMinimum);
        const QRect area = window_fit::availableArea(&window);
        QCOMPARE(area, QGuiApplication::primaryScreen()->availableGeometry());
        const QSize wanted(area.width() / 2, area.height() + extraHeight);
        const QSize expected(wanted.width(), std::min(wanted.height(), area.height()));
        QCOMPARE(window_fit::fit(&window, wanted, 0, window_fit::Take(take)), expected);
        if (window_fit::Take(take) == window_fit::Take::SizeOnly)
            QCOMPARE(window.minimumSize(), QSize(ownMinimum.width(), area.height()));
        else
            QCOMPARE(window.minimumSize(), expected);
        QCOMPARE(window.maximumSize() == expected, !resizable);
        if (window_fit::Take(take) == window_fit::Take::MinimumOnly)
            QCOMPARE(window.size(), QSize(ownSize.width(), area.height())); // its own, kept on the screen
        else
            QCOMPARE(window.size(), expected);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(area.contains(QRect(window.pos(), window.size())));
    }

    // A fitted window follows its screen: when a panel takes part of it (or
    // the window goes to another screen), it takes the new bounds by the
    // same rule and moves inside them. Needs an X server (run on a virtual
    // screen of its own).
    void takesTheNewBoundsOfItsScreen()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs an X server: registered to run on a virtual screen");
        QScreen *screen = QGuiApplication::primaryScreen();
        const QRect whole = screen->geometry();
        QCOMPARE(screen->availableGeometry(), whole); // no panel on the virtual screen
        QWidget window;
        window.setWindowFlags(Qt::FramelessWindowHint);
        const QSize wanted(400, whole.height() - 100);
        QCOMPARE(window_fit::fit(&window, wanted, 10), wanted);
        QList<QSize> taken;
        window_fit::whenRefitted(&window, [&taken](const QSize &size) { taken.append(size); });
        window.move(whole.width() - 500, 50);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.size(), wanted);

        // A panel 300 px high along the top.
        const QRect area(0, 300, whole.width(), whole.height() - 300);
        QVERIFY(setWorkArea(area));
        QTRY_COMPARE(screen->availableGeometry(), area);
        QTRY_COMPARE(window.size(), QSize(400, area.height() - 20));
        QCOMPARE(window.minimumSize(), window.size());
        QVERIFY(!taken.isEmpty());
        QCOMPARE(taken.last(), window.size()); // the window lays itself out for it
        QTRY_VERIFY(area.adjusted(10, 10, -10, -10).contains(window.geometry()));

        // The panel gone: the window has its wanted size again.
        QVERIFY(setWorkArea(whole));
        QTRY_COMPARE(window.size(), wanted);
    }
};

QTEST_MAIN(TestWindowFit)
#include "tst_window_fit.moc"
