// The classroom window's shadow: alpha tables from the picture, the frame and
// strips around the window, the hit codes of the strips, the strip pictures,
// and following the window.
#include "UI/classroom_ui/class_room_shadow.h"
#include "skin_folder.h"

#include <widget_kit/window_translucency.h>

#include <QPainter>
#include <QWidget>
#include <QtTest>

namespace {

// A corner picture whose alpha grows towards the bottom-right corner.
QImage cornerPicture()
{
    QImage picture(19, 19, QImage::Format_ARGB32);
    for (int y = 0; y < 19; ++y) {
        for (int x = 0; x < 19; ++x)
            picture.setPixel(x, y, qRgba(0, 0, 0, (x + 1) * (y + 1) * 255 / (19 * 19)));
    }
    return picture;
}

} // namespace

class TestClassRoomShadow : public QObject
{
    Q_OBJECT

private slots:
    // The window's shadow reads its picture from the skin once.
    void initTestCase() { QVERIFY(useBuildSkin()); }

    void tablesFromPicture()
    {
        const ClassRoomShadow::Tables t = ClassRoomShadow::buildTables(cornerPicture());
        QCOMPARE(t.alpha.size(), 21 * 21);
        // The first two rows and columns are 1; the rest is the picture,
        // shifted by two, never below 1.
        for (int i = 0; i < 21; ++i) {
            QCOMPARE(int(t.at(i, 0)), 1);
            QCOMPARE(int(t.at(0, i)), 1);
            QCOMPARE(int(t.at(1, i)), 1);
        }
        QCOMPARE(int(t.at(2, 2)), std::max(1, 1 * 1 * 255 / 361));
        QCOMPARE(int(t.at(20, 20)), 255);
        QCOMPARE(int(t.at(10, 20)), 9 * 19 * 255 / 361);
        // The profile is the whole last row (it never decreases): D = 19.
        QCOMPARE(t.profile.size(), 21);
        QCOMPARE(int(t.profile.first()), 1);
        QCOMPARE(t.depth, 19);
    }

    void profileStopsWhereTheAlphaFalls()
    {
        QImage picture = cornerPicture();
        // The last row falls after column 9: the band is 2 + 10 - 2 = 10 deep.
        for (int x = 10; x < 19; ++x)
            picture.setPixel(x, 18, qRgba(0, 0, 0, 3));
        const ClassRoomShadow::Tables t = ClassRoomShadow::buildTables(picture);
        QCOMPARE(t.profile.size(), 12);
        QCOMPARE(t.depth, 10);
    }

    void missingPictureGivesAnInvisibleBand()
    {
        const ClassRoomShadow::Tables t = ClassRoomShadow::buildTables(QImage());
        QCOMPARE(t.depth, 19);
        QVERIFY(std::all_of(t.alpha.begin(), t.alpha.end(), [](uchar a) { return a == 1; }));
    }

    void frameAndStrips_data()
    {
        QTest::addColumn<QRect>("host");
        QTest::addColumn<QRect>("frame");
        QTest::newRow("normal") << QRect(100, 50, 800, 600) << QRect(81, 31, 838, 638);
        QTest::newRow("tiny") << QRect(10, 10, 1, 1) << QRect(-9, -9, 40, 40);
    }

    void frameAndStrips()
    {
        QFETCH(QRect, host);
        QFETCH(QRect, frame);
        const int d = 19;
        const ClassRoomShadow::Frame f = ClassRoomShadow::frameFor(host, d);
        QCOMPARE(f.frame, frame);
        QCOMPARE(f.strips[ClassRoomShadow::Top], QRect(frame.x() + d, frame.y(), frame.width() - 2 * d, d));
        QCOMPARE(f.strips[ClassRoomShadow::Bottom],
                 QRect(frame.x() + d, frame.bottom() - d + 1, frame.width() - 2 * d, d));
        QCOMPARE(f.strips[ClassRoomShadow::Left], QRect(frame.x(), frame.y(), d, frame.height()));
        QCOMPARE(f.strips[ClassRoomShadow::Right], QRect(frame.right() - d + 1, frame.y(), d, frame.height()));
    }

    void hitCodes_data()
    {
        QTest::addColumn<int>("strip");
        QTest::addColumn<int>("y");
        QTest::addColumn<int>("code");
        // Frame from y 31, 638 high, band 19: corners above 50 and from 650.
        QTest::newRow("top") << int(ClassRoomShadow::Top) << 35 << 12;
        QTest::newRow("bottom") << int(ClassRoomShadow::Bottom) << 660 << 15;
        QTest::newRow("right above the window") << int(ClassRoomShadow::Right) << 49 << 14;
        QTest::newRow("right beside") << int(ClassRoomShadow::Right) << 50 << 11;
        QTest::newRow("right last beside") << int(ClassRoomShadow::Right) << 649 << 11;
        QTest::newRow("right below") << int(ClassRoomShadow::Right) << 650 << 17;
        QTest::newRow("left above") << int(ClassRoomShadow::Left) << 31 << 13;
        QTest::newRow("left beside") << int(ClassRoomShadow::Left) << 300 << 10;
        QTest::newRow("left below") << int(ClassRoomShadow::Left) << 668 << 16;
    }

    void hitCodes()
    {
        QFETCH(int, strip);
        QFETCH(int, y);
        QFETCH(int, code);
        QCOMPARE(ClassRoomShadow::hitCode(strip, y, QRect(81, 31, 838, 638), 19), code);
    }

    void stripPictures()
    {
        const ClassRoomShadow::Tables t = ClassRoomShadow::buildTables(cornerPicture());
        const QRect frame(0, 0, 200, 120);
        const QColor black(0, 0, 0);
        const QImage top = ClassRoomShadow::stripImage(ClassRoomShadow::Top, frame, t, black);
        const QImage bottom = ClassRoomShadow::stripImage(ClassRoomShadow::Bottom, frame, t, black);
        const QImage left = ClassRoomShadow::stripImage(ClassRoomShadow::Left, frame, t, black);
        const QImage right = ClassRoomShadow::stripImage(ClassRoomShadow::Right, frame, t, black);
        QCOMPARE(top.size(), QSize(200 - 38, 19));
        QCOMPARE(left.size(), QSize(19, 120));
        // Top: the first two rows are the faintest value; row y of the middle
        // carries P(y), darkest next to the window.
        QCOMPARE(qAlpha(top.pixel(80, 0)), int(t.profile[0]));
        QCOMPARE(qAlpha(top.pixel(80, 1)), int(t.profile[0]));
        QCOMPARE(qAlpha(top.pixel(80, 10)), int(t.profile[10]));
        QCOMPARE(qAlpha(top.pixel(80, 18)), int(t.profile[18]));
        // Bottom: the row next to the window is the darkest.
        QCOMPARE(qAlpha(bottom.pixel(80, 0)), int(t.profile[20]));
        QCOMPARE(qAlpha(bottom.pixel(80, 18)), int(t.profile[2]));
        // Left and right mirror each other; the corner caps come from the table.
        for (int y : {0, 5, 30, 60, 110, 119}) {
            for (int x = 0; x < 19; ++x)
                QCOMPARE(qAlpha(left.pixel(x, y)), qAlpha(right.pixel(18 - x, y)));
        }
        QCOMPARE(qAlpha(left.pixel(0, 60)), int(t.profile[0]));
        QCOMPARE(qAlpha(left.pixel(10, 60)), int(t.profile[11]));
        QCOMPARE(qAlpha(left.pixel(10, 5)), int(t.at(11, 5)));
        QCOMPARE(qAlpha(left.pixel(10, 119)), int(t.at(11, 2)));
        // The colour is premultiplied into the pixels.
        const QImage red = ClassRoomShadow::stripImage(ClassRoomShadow::Top, frame, t, QColor(255, 0, 0));
        const QRgb p = red.pixel(80, 18);
        QCOMPARE(qRed(p), qAlpha(p));
        QCOMPARE(qGreen(p), 0);
    }

    void followsTheHost()
    {
        QWidget host;
        host.setGeometry(200, 150, 300, 200);
        ClassRoomShadow &shadow = ClassRoomShadow::instance();
        shadow.setHost(&host);
        // Strips exist exactly where the desktop composes translucent windows.
        QCOMPARE(shadow.init(QColor(0, 0, 0)), WindowTranslucency::available());
        if (!shadow.hasWindows())
            QSKIP("this desktop composes nothing: the window draws its band itself");
        const int d = shadow.tables().depth;

        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        shadow.syncWithHost(ClassRoomShadow::Moved | ClassRoomShadow::Painted);
        QVERIFY(!shadow.isHidden());
        const ClassRoomShadow::Frame expected = ClassRoomShadow::frameFor(host.frameGeometry(), d);
        QCOMPARE(shadow.lastFrame(), expected.frame);
        for (int i = 0; i < 4; ++i) {
            QVERIFY(shadow.strip(i)->isVisible());
            QCOMPARE(shadow.strip(i)->geometry(), expected.strips[i]);
        }

        // A move moves all four and draws nothing.
        const int drawn = shadow.redrawCount();
        host.move(260, 170);
        shadow.syncWithHost(ClassRoomShadow::Moved);
        QCOMPARE(shadow.redrawCount(), drawn);
        QCOMPARE(shadow.strip(ClassRoomShadow::Top)->geometry(),
                 ClassRoomShadow::frameFor(host.frameGeometry(), d).strips[ClassRoomShadow::Top]);

        // Taller: only the left and right strips are drawn again.
        host.resize(300, 260);
        shadow.syncWithHost(ClassRoomShadow::Resized);
        QCOMPARE(shadow.redrawCount(), drawn + 2);
        QCOMPARE(shadow.strip(ClassRoomShadow::Bottom)->geometry(),
                 ClassRoomShadow::frameFor(host.frameGeometry(), d).strips[ClassRoomShadow::Bottom]);

        // A show change hides the strips; the next paint shows them again.
        shadow.syncWithHost(ClassRoomShadow::ShowChanged);
        QVERIFY(shadow.isHidden());
        QVERIFY(!shadow.strip(ClassRoomShadow::Left)->isVisible());
        shadow.syncWithHost(ClassRoomShadow::Painted);
        QVERIFY(shadow.strip(ClassRoomShadow::Left)->isVisible());

        // Closing a strip asks the host to close.
        bool asked = false;
        struct Watch : QObject
        {
            bool *flag;
            bool eventFilter(QObject *, QEvent *event) override
            {
                if (event->type() == QEvent::Close) {
                    *flag = true;
                    event->ignore();
                    return true;
                }
                return false;
            }
        } watch;
        watch.flag = &asked;
        host.installEventFilter(&watch);
        shadow.strip(ClassRoomShadow::Right)->close();
        QVERIFY(asked);
        QVERIFY(shadow.strip(ClassRoomShadow::Right)->isVisible());
        host.removeEventFilter(&watch);

        shadow.destroyWindows();
        QVERIFY(!shadow.hasWindows());
        shadow.setHost(nullptr);
    }

    void innerBand()
    {
        ClassRoomShadow &shadow = ClassRoomShadow::instance();
        QVERIFY(shadow.tables().depth > 0);
        QImage image(100, 80, QImage::Format_ARGB32);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            shadow.paintInnerShadow(painter, image.rect(), 4);
        }
        // Darker at the edge than further in; the inside untouched.
        QVERIFY(qGray(image.pixel(50, 0)) < qGray(image.pixel(50, 3)));
        QVERIFY(qGray(image.pixel(50, 3)) < 255);
        QCOMPARE(image.pixel(50, 40), qRgb(255, 255, 255));
    }
};

QTEST_MAIN(TestClassRoomShadow)
#include "tst_class_room_shadow.moc"
