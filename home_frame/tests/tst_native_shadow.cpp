/*
 * Checks the shadow that ShadowFrame draws around the main window, and then HomeFrameUI, the
 * window itself. buildTables() turns a corner picture into an alpha map, an edge profile and a
 * band thickness; paintStrip() and frameFor() make the four strips' pixels and outline from them,
 * while hitCode() and resizedGeometry() cover the way from a press on a strip to the window's new
 * rectangle. ShadowFrame is used through static calls and so keeps state between tests, which is
 * why both classes reset it after each one.
 */
#include "frame/home_frame_ui.h"
#include "frame/native_shadow.h"

#include "lesson_test_support.h"

#include <test_support/widget_shots.h>

#include <QSignalSpy>
#include <QtTest>

namespace {

// A corner picture whose last row (picture row 18) carries `lastRow` as alpha
// from the left; everything else is transparent.
QImage cornerWithLastRow(const QVector<int> &lastRow)
{
    // 19 by 19 is the picture size that gives tables of 21 by 21, two leading rows and columns
    // being added. A new QImage holds undefined pixels, so it is cleared first. `lastRow` may have
    // at most 19 values.
    QImage image(19, 19, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    for (int x = 0; x < lastRow.size(); ++x)
        image.setPixel(x, 18, qRgba(0, 0, 0, lastRow.at(x)));
    return image;
}

// Returns an int, so QCOMPARE sees one type on both sides and prints a number; the tables hold
// uchar, which the tests cast for the same reason.
int alphaAt(const QImage &image, int x, int y)
{
    return qAlpha(image.pixel(x, y));
}

} // namespace

class TestNativeShadow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(lesson_test::useBuildSkin()); }
    // Runs after each test, failed ones included, so a host or a forced mode cannot leak into the
    // next.
    void cleanup() { ShadowFrame::resetForTesting(); }

    // A null image must still give usable tables: the map and the 21 profile values are all 1,
    // nearly transparent, and the thickness is 21 - 2 = 19.
    void missingPictureGivesAFlatWideBand()
    {
        const ShadowFrame::Tables tables = ShadowFrame::buildTables(QImage());
        QCOMPARE(tables.cornerMap.size(), 21 * 21);
        QVERIFY(std::all_of(tables.cornerMap.cbegin(), tables.cornerMap.cend(), [](uchar v) { return v == 1; }));
        QCOMPARE(tables.edgeProfile, QVector<uchar>(21, 1));
        QCOMPARE(tables.thickness, 19);
    }

    void profileRisesUntilTheFirstDrop()
    {
        // Values below 2 count as 1; equal values continue the band.
        const ShadowFrame::Tables tables = ShadowFrame::buildTables(cornerWithLastRow({3, 8, 20, 40, 40, 30, 90}));
        // The profile is two leading ones, then the last picture row up to the first fall. 40 to
        // 30 is that fall, so 30 and the later 90 are left out. Seven values less the two leading
        // ones give the thickness of 5.
        QCOMPARE(tables.edgeProfile, (QVector<uchar>{1, 1, 3, 8, 20, 40, 40}));
        QCOMPARE(tables.thickness, 5);
        // The map takes the row first and is shifted by two in both directions: picture row 18,
        // column 0, which holds 3, is found at (20, 2).
        QCOMPARE(int(tables.map(20, 2)), 3);
        QCOMPARE(int(tables.map(1, 5)), 1);   // the two leading rows stay 1
        QCOMPARE(int(tables.map(20, 20)), 1); // transparent pixels become 1
    }

    void skinCornerGivesATenPixelBand()
    {
        // A relative path, so the test depends on the working directory; the check for a null
        // image keeps a wrong folder from passing as the flat band of the test above.
        const QImage corner(QStringLiteral("./resources/ui/skin/HomeFrame/shadow_corner.png"));
        QVERIFY(!corner.isNull());
        const ShadowFrame::Tables tables = ShadowFrame::buildTables(corner);
        QCOMPARE(tables.thickness, 10);
        // The shadow may not get lighter on its way towards the window. The loop starts at 1
        // because each value is compared with the one before.
        for (int i = 1; i < tables.edgeProfile.size(); ++i)
            QVERIFY(tables.edgeProfile.at(i) >= tables.edgeProfile.at(i - 1));
        QVERIFY(tables.edgeProfile.last() > 100);
    }

    void frameGrowsByTheBandAndNeverBelowForty()
    {
        // The band is added on each side: 300 + 2 * 5 = 310 and 200 + 2 * 5 = 210, with the corner
        // moved out by 5.
        QCOMPARE(ShadowFrame::frameFor(QRect(100, 50, 300, 200), 5), QRect(95, 45, 310, 210));
        // 10 + 10 = 20 and 20 + 10 = 30 are both raised to 40. The corner stays where the band
        // puts it, so the extra size goes right and down.
        QCOMPARE(ShadowFrame::frameFor(QRect(100, 50, 10, 20), 5), QRect(95, 45, 40, 40));
    }

    void stripPixelsFollowMapAndProfile()
    {
        // These values give the profile 1, 1, 3, 8, 20, 40, 40, the numbers to read the lines
        // below with.
        const ShadowFrame::Tables t = ShadowFrame::buildTables(cornerWithLastRow({3, 8, 20, 40, 40, 30}));
        const int T = t.thickness; // 5
        const QSize frame(200, 120);
        const QImage top = ShadowFrame::paintStrip(t, ShadowFrame::Top, frame, Qt::black);
        // The top strip is 190 wide in a frame of 200: it leaves out one band at each end, because
        // the side strips cover the corners.
        QCOMPARE(top.size(), QSize(200 - 2 * T, T));
        QCOMPARE(alphaAt(top, 50, 0), int(t.edgeProfile[0]));           // rows 0 and 1: A0
        // Away from the ends the row picks the profile value: row 4 has P[4] = 20.
        QCOMPARE(alphaAt(top, 50, T - 1), int(t.edgeProfile[T - 1]));   // middle: P[v]
        QCOMPARE(alphaAt(top, 0, 3), int(t.map(3, 1 + T)));             // left end: M(v, S+T+u)
        QCOMPARE(alphaAt(top, top.width() - 1, 3), alphaAt(top, 0, 3)); // mirrored right end
        QCOMPARE(qRed(top.pixel(50, 3)), 0);

        const QImage bottom = ShadowFrame::paintStrip(t, ShadowFrame::Bottom, frame, Qt::black);
        // The bottom strip reads the profile backwards, since its row 0 touches the window: row 0
        // has P[6] = 40 and row 4 has P[2] = 3.
        QCOMPARE(alphaAt(bottom, 50, 0), int(t.edgeProfile[T + 1])); // next to the host: last value
        QCOMPARE(alphaAt(bottom, 50, T - 1), int(t.edgeProfile[2]));

        const QImage left = ShadowFrame::paintStrip(t, ShadowFrame::Left, frame, Qt::black);
        // The side strips run over the full frame height of 120, corners included.
        QCOMPARE(left.size(), QSize(T, 120));
        QCOMPARE(alphaAt(left, 3, 0), int(t.edgeProfile[0]));
        QCOMPARE(alphaAt(left, 0, 60), int(t.edgeProfile[0]));     // column u < S: A0
        QCOMPARE(alphaAt(left, T - 1, 60), int(t.edgeProfile[T])); // middle: P[u + S]
        QCOMPARE(alphaAt(left, 3, 5), int(t.map(5, 4)));           // top end
        // The bottom end uses the same map rows as the top end, counted up from the lower edge, so
        // the corner picture has to exist only once.
        QCOMPARE(alphaAt(left, 3, 119), int(t.map(2, 4)));         // bottom end
        const QImage right = ShadowFrame::paintStrip(t, ShadowFrame::Right, frame, Qt::black);
        // The right strip is the left one mirrored: column T - 1 - u equals column u, checked here
        // in the middle row.
        for (int u = 0; u < T; ++u)
            QCOMPARE(right.pixel(T - 1 - u, 60), left.pixel(u, 60));
    }

    void hitCodes_data()
    {
        QTest::addColumn<int>("strip");
        QTest::addColumn<int>("y");
        QTest::addColumn<int>("code");
        // Frame at y 100, 300 high, band 10.
        QTest::newRow("top") << int(ShadowFrame::Top) << 105 << 12;
        QTest::newRow("bottom") << int(ShadowFrame::Bottom) << 395 << 15;
        // The rows sit on both sides of each limit. The frame covers y 100 to 399, so the upper
        // band is 100 to 109 and the lower one 390 to 399: on the right strip 109 still gives the
        // corner code 14, and 110 already gives the side code 11.
        QTest::newRow("right, topmost band") << int(ShadowFrame::Right) << 109 << 14;
        QTest::newRow("right, middle") << int(ShadowFrame::Right) << 110 << 11;
        QTest::newRow("right, lowest band") << int(ShadowFrame::Right) << 390 << 17;
        QTest::newRow("left, topmost band") << int(ShadowFrame::Left) << 100 << 13;
        QTest::newRow("left, middle") << int(ShadowFrame::Left) << 389 << 10;
        QTest::newRow("left, lowest band") << int(ShadowFrame::Left) << 399 << 16;
    }

    void hitCodes()
    {
        QFETCH(int, strip);
        QFETCH(int, y);
        QFETCH(int, code);
        QCOMPARE(ShadowFrame::hitCode(ShadowFrame::Strip(strip), y, QRect(50, 100, 400, 300), 10), code);
        // Each code in the table has to name at least one edge, or a drag on that strip would have
        // nothing to move.
        QVERIFY(frame_hit::edgesOf(code) != Qt::Edges());
    }

    void resizeByDraggingAStrip()
    {
        HomeFrameUI host;
        host.setMinimumSize(200, 150);
        host.setGeometry(300, 200, 400, 300);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        // The strips appear with a paint, so one is asked for before the test looks for a strip to
        // drag.
        ShadowFrame::refresh(ShadowFrame::PaintChange);
        QWidget *right = ShadowFrame::stripWindow(ShadowFrame::Right);
        QVERIFY(right && right->isVisible());
        // Near the bottom of the right strip: the bottom-right corner moves.
        const QPoint press(right->width() / 2, right->height() - 2);
        lumo_test::dragMouse(right, {press, press + QPoint(40, 30)});
        QCOMPARE(host.geometry().topLeft(), QPoint(300, 200));
        // 400 + 40 by 300 + 30, with the top-left corner held in place.
        QCOMPARE(host.geometry().size(), QSize(440, 330));
        // Not resizable: the strips do nothing.
        host.setResizable(false);
        lumo_test::dragMouse(right, {press, press + QPoint(40, 30)});
        QCOMPARE(host.geometry().size(), QSize(440, 330));
        // Closing a strip closes its window.
        right->close();
        QVERIFY(!host.isVisible());
    }

    void resizedGeometryKeepsTheMinimum()
    {
        const QRect start(100, 100, 400, 300);
        // Left and top edges move the corner and grow the size by the same amounts: -20 and -40
        // give x 80, y 60 and 420 by 340.
        QCOMPARE(ShadowFrame::resizedGeometry(start, Qt::LeftEdge | Qt::TopEdge, QPoint(-20, -40), QSize(100, 100)),
                 QRect(80, 60, 420, 340));
        // Moving the left edge by 350 would leave a width of 50, so it is held at 100. The right
        // side has to stay at 500, which puts the left edge at 400; clamping the width alone would
        // push the window sideways.
        QCOMPARE(ShadowFrame::resizedGeometry(start, Qt::LeftEdge, QPoint(350, 0), QSize(100, 100)),
                 QRect(400, 100, 100, 300));
        // A height of 300 - 280 = 20 is raised to 100, and the top does not move.
        QCOMPARE(ShadowFrame::resizedGeometry(start, Qt::BottomEdge, QPoint(0, -280), QSize(100, 100)),
                 QRect(100, 100, 400, 100));
    }

    void stripsFollowTheHost()
    {
        // The folder is needed only while the host is built, so the override is taken back right
        // after the constructor.
        ProgramFolder::overrideForTesting(qEnvironmentVariable("LUMO_SKIN_FOLDER"));
        HomeFrameUI host;
        ProgramFolder::overrideForTesting(QString());
        QVERIFY(ShadowFrame::stripWindow(ShadowFrame::Top));
        const int t = ShadowFrame::thickness();
        QCOMPARE(t, 10);
        host.setGeometry(200, 150, 400, 300);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        ShadowFrame::refresh(ShadowFrame::PaintChange);
        QVERIFY(!ShadowFrame::isHidden());
        QVERIFY(ShadowFrame::stripWindow(ShadowFrame::Left)->isVisible());
        const QRect frame = ShadowFrame::frameFor(host.frameGeometry(), t);
        QCOMPARE(ShadowFrame::lastFrame(), frame);
        // QRect::right() is x + width - 1, hence the + 1 before the band is taken off. With the
        // host at (200, 150) and 400 by 300, the frame is (190, 140) and 420 by 320, and the right
        // strip starts at x 600.
        QCOMPARE(ShadowFrame::stripWindow(ShadowFrame::Right)->geometry(),
                 QRect(frame.right() + 1 - t, frame.y(), t, frame.height()));

        // A pure move repaints nothing and moves every strip.
        const int paints = ShadowFrame::stripPaintCount();
        host.move(host.pos() + QPoint(30, 20));
        QCOMPARE(ShadowFrame::stripPaintCount(), paints);
        // The top strip begins one band further right than the frame, as the left strip fills the
        // corner.
        QCOMPARE(ShadowFrame::stripWindow(ShadowFrame::Top)->pos(), QPoint(frame.x() + 30 + t, frame.y() + 20));
        QCOMPARE(ShadowFrame::stripWindow(ShadowFrame::Left)->pos(), QPoint(frame.x() + 30, frame.y() + 20));

        // A resize repaints; hiding the host hides the strips until a paint.
        host.resize(500, 300);
        // One resize counts as a single paint, whatever number of strips it redraws.
        QCOMPARE(ShadowFrame::stripPaintCount(), paints + 1);
        // The host's 500 plus two bands, less the two corners left to the side strips, is 500
        // again.
        QCOMPARE(ShadowFrame::stripWindow(ShadowFrame::Top)->width(), 500);
        host.hide();
        QVERIFY(ShadowFrame::isHidden());
        QVERIFY(!ShadowFrame::stripWindow(ShadowFrame::Top)->isVisible());
        // A move or a size change alone must not bring back the shadow of a hidden window.
        ShadowFrame::refresh(ShadowFrame::MoveChange | ShadowFrame::SizeChange);
        QVERIFY(ShadowFrame::isHidden());
    }

    void hostWithoutCompositingDrawsTheShadowInside()
    {
        // Set before the host is built, so that it starts without strip windows and keeps room for
        // the shadow inside itself.
        ShadowFrame::forceInnerMarginForTesting(true);
        ProgramFolder::overrideForTesting(qEnvironmentVariable("LUMO_SKIN_FOLDER"));
        HomeFrameUI host;
        ProgramFolder::overrideForTesting(QString());
        QVERIFY(ShadowFrame::usesInnerMargin());
        QVERIFY(!ShadowFrame::stripWindow(ShadowFrame::Top));
        // Declared after the host and so destroyed first: the page takes itself out of the host's
        // children, and the host does not try to delete an object on the stack. Other tests here
        // rely on the same order.
        QWidget page;
        page.setStyleSheet(QStringLiteral("background:#3982f6;"));
        host.setPageWidget(&page);
        host.resize(300, 200);
        const QImage shot = host.grab().toImage();
        const int t = ShadowFrame::thickness();
        // The band on each side, and one pixel more at the bottom for the line that bottomLine()
        // checks.
        QCOMPARE(host.contentsMargins(), QMargins(t, t, t, t + 1));
        QCOMPARE(host.sizeForPage(QSize(317, 491)), QSize(317 + 2 * t, 491 + 2 * t));
        // Outside: almost white; beside the page: clearly darker; the page
        // itself inside the margin.
        QVERIFY(qGray(shot.pixel(150, 0)) > 240);
        // Row t - 1 is the last one above the page, where the shadow is at its darkest.
        QVERIFY(qGray(shot.pixel(150, t - 1)) < 200);
        QCOMPARE(shot.pixel(150, t + 20), QColor("#3982f6").rgb());
        host.clearPageWidgets();
    }
};

class TestHostWindow : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { ShadowFrame::resetForTesting(); }

    void centring()
    {
        // Half of the space left over: (1920 - 1820) / 2 = 50 and (1040 - 600) / 2 = 220.
        QCOMPARE(HomeFrameUI::centredPosition(QSize(1820, 600), QRect(1920, 0, 1920, 1040)), QPoint(50, 220));
        // Odd remainders are rounded down: 1603 / 2 gives 801 and 589 / 2 gives 294.
        QCOMPARE(HomeFrameUI::centredPosition(QSize(317, 491), QRect(0, 0, 1920, 1080)), QPoint(801, 294));
    }

    void restoreByDrag()
    {
        // 1920 wide screen, normal width 960, cursor at x 1000: left edge 500.
        const QPoint corner = HomeFrameUI::restoreByDragPosition(QRect(0, 0, 960, 540), QRect(0, 0, 1920, 1080),
                                                                 QPoint(1000, 100), false, 0, 0);
        // The cursor keeps its relative place in the window as it shrinks: 1000 * 960 / 1920 = 500
        // from the left and 100 * 540 / 1080 = 50 from the top, so the corner is (1000 - 500, 100
        // - 50).
        QCOMPARE(corner, QPoint(500, 50));
        const QPoint second = HomeFrameUI::restoreByDragPosition(QRect(0, 0, 960, 540), QRect(0, 0, 1920, 1080),
                                                                 QPoint(2919, 100), true, 1919, 1920);
        // On the second screen the cursor is again about 1000 from that screen's left side, so the
        // corner lies about 500 to its left, at 2420, and not at half of 2919.
        QCOMPARE(second, QPoint(2420, 50));
    }

    void placingAPageRestoresAndRemembers()
    {
        HomeFrameUI host;
        QWidget page;
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        // Maximised first, so that the restored state below can come only from setPageWidget().
        host.showMaximizedToDesktop();
        QVERIFY(host.isMaximized());
        host.setPageWidget(&page);
        QVERIFY(!host.isMaximized());
        QCOMPARE(host.currentPageWidget(), &page);
        QCOMPARE(host.contentsMargins().bottom(), 1);
        host.resize(317, 491);
        // The remembered normal size has to follow a resize, as it is what the window goes back to
        // after being maximised.
        QCOMPARE(host.normalGeometryRect().size(), QSize(317, 491));
        // A null page is ignored: the current page stays in place.
        host.setPageWidget(nullptr);
        QCOMPARE(host.currentPageWidget(), &page);
        host.clearPageWidgets();
        QVERIFY(page.isHidden());
        // Clearing hides the page but neither deletes it nor takes it from the host, so a caller
        // may still hold and use its pointer.
        QCOMPARE(page.parentWidget(), &host);
    }

    void doubleClickMaximisesOnlyWhenResizable()
    {
        HomeFrameUI host;
        QSignalSpy status(&host, &HomeFrameUI::signal_HomeFrameUI_ShowMaxStatus);
        host.setGeometry(100, 100, 400, 300);
        host.setResizable(false);
        // Fixing the window's size also switches off the strips' hit test, so the two ways of
        // resizing cannot disagree.
        QVERIFY(!ShadowFrame::shadowHitTest());
        QTest::mouseDClick(&host, Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
        QVERIFY(!host.isMaximized());
        QCOMPARE(status.count(), 0);
        host.setResizable(true);
        QVERIFY(ShadowFrame::shadowHitTest());
        QTest::mouseDClick(&host, Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
        QVERIFY(host.isMaximized());
        // takeFirst() empties the spy each time, so the last check counts only what the two direct
        // calls send.
        QCOMPARE(status.takeFirst().first().toBool(), true);
        QTest::mouseDClick(&host, Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
        QVERIFY(!host.isMaximized());
        QCOMPARE(status.takeFirst().first().toBool(), false);
        // Programmatic changes say nothing.
        host.showMaximizedToDesktop();
        host.showNormalGeometry();
        QCOMPARE(status.count(), 0);
    }

    void dragging()
    {
        HomeFrameUI host;
        host.setGeometry(100, 100, 400, 300);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        const QPoint start = host.pos();
        // The right button starts no drag.
        lumo_test::sendMouse(&host, QEvent::MouseButtonPress, QPoint(20, 20), Qt::RightButton, Qt::RightButton);
        lumo_test::sendMouse(&host, QEvent::MouseMove, QPoint(60, 60), Qt::NoButton, Qt::RightButton);
        QCOMPARE(host.pos(), start);
        lumo_test::sendMouse(&host, QEvent::MouseButtonRelease, QPoint(60, 60), Qt::RightButton, Qt::NoButton);
        lumo_test::dragMouse(&host, {QPoint(20, 20), QPoint(50, 40)});
        // The window follows the cursor by its way from press to release: (50, 40) - (20, 20) =
        // (30, 20).
        QCOMPARE(host.pos(), start + QPoint(30, 20));
        host.setMovable(false);
        lumo_test::dragMouse(&host, {QPoint(20, 20), QPoint(70, 70)});
        // Compared with the place after the first drag, so the second must have added nothing.
        QCOMPARE(host.pos(), start + QPoint(30, 20));
    }

    void bottomLine()
    {
        HomeFrameUI host;
        QWidget page;
        page.setStyleSheet(QStringLiteral("background:#ffffff;"));
        host.setPageWidget(&page);
        // With one pixel kept free at the bottom, the page fills rows 0 to 98 and the line is row
        // 99.
        host.resize(200, 100);
        QImage shot(host.size(), QImage::Format_ARGB32);
        shot.fill(Qt::white);
        host.render(&shot);
        QCOMPARE(qGray(shot.pixel(100, 50)), 255);
        // Black at alpha 60 over the window's own background.
        const int background = host.palette().window().color().red();
        // 255 - 60 = 195 parts of the background remain: a value of 240 becomes 183. One step of
        // difference is allowed for rounding.
        QVERIFY(qAbs(qRed(shot.pixel(100, 99)) - background * (255 - 60) / 255) <= 1);
        // The row above still shows the white page, so the line is exactly one pixel high.
        QCOMPARE(qRed(shot.pixel(100, 98)), 255);
        host.clearPageWidgets();
    }
};

// Runs both classes under one QApplication, each test object ending before the next is made. The
// exit code is 0 only if both pass.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    int status = 0;
    {
        TestNativeShadow shadow;
        status |= QTest::qExec(&shadow, argc, argv);
    }
    {
        TestHostWindow host;
        status |= QTest::qExec(&host, argc, argv);
    }
    return status;
}

#include "tst_native_shadow.moc"
