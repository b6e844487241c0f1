// The selection arithmetic of the screen capture.
#include "snap_geometry.h"

#include <QtTest>

using namespace snap_geometry;

// Pins down the pixel arithmetic with worked numbers and needs no widget or screen. Much of it
// turns on QRect's right() and bottom() being inclusive, so a 200 wide rectangle at x 100 ends at
// 299.
class TestSnapGeometry : public QObject
{
    Q_OBJECT

private slots:
    void normalisesAndPlacesTheLabel()
    {
        // The corners come in reverse order. The size is the plain difference, 300 - 100 = 200 by
        // 200 - 50 = 150, whereas QRect's two-point constructor would count both ends and give 201
        // x 151.
        const QRect selection = normalRect(QPoint(300, 200), QPoint(100, 50));
        QCOMPARE(selection, QRect(100, 50, 200, 150));
        // 50 is not above 50: the label stays level with the selection's top.
        QCOMPARE(sizeLabelRect(selection), QRect(300, 50, 118, 42));
        // With the top at 51 the label rises by 50, to y 1, and so never gets a negative y. Its x
        // is the selection's x plus width, 100 + 200.
        QCOMPARE(sizeLabelRect(QRect(100, 51, 200, 150)), QRect(300, 1, 118, 42));
    }

    void movesStayOnTheArea_data()
    {
        QTest::addColumn<QPoint>("movePoint");
        QTest::addColumn<QRect>("expected");
        // The point is passed by reference and comes back as the grab point plus the distance
        // really moved.
        QTest::addColumn<QPoint>("correctedPoint");
        // A 100 x 80 selection at (50, 40), grabbed at (100, 100), on an 800 x 600 area.
        QTest::newRow("free") << QPoint(130, 110) << QRect(80, 50, 100, 80) << QPoint(130, 110);
        // The free position would be x 50 - 100 = -50, held at 0. The selection moved by -50 only,
        // so the point becomes 100 - 50 = 50.
        QTest::newRow("left edge") << QPoint(0, 100) << QRect(0, 40, 100, 80) << QPoint(50, 100);
        QTest::newRow("top edge") << QPoint(100, 0) << QRect(50, 0, 100, 80) << QPoint(100, 60);
        // At x 701 right() is 701 + 100 - 1 = 800, the area's width. The move is 651, hence the
        // point's x of 751.
        QTest::newRow("right edge") << QPoint(900, 100) << QRect(701, 40, 100, 80) << QPoint(751, 100);
        QTest::newRow("bottom edge") << QPoint(100, 900) << QRect(50, 521, 100, 80) << QPoint(100, 581);
    }

    void movesStayOnTheArea()
    {
        QFETCH(QPoint, movePoint);
        QFETCH(QRect, expected);
        QFETCH(QPoint, correctedPoint);
        QPoint point = movePoint;
        QCOMPARE(movedRect(QRect(50, 40, 100, 80), QPoint(100, 100), point, QSize(800, 600)), expected);
        QCOMPARE(point, correctedPoint);
    }

    void resizesByHandle_data()
    {
        QTest::addColumn<int>("handle");
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<QRect>("expected");
        // The selection (100, 100) .. (299, 199).
        QTest::newRow("top-left") << 1 << QPoint(80, 90) << QRect(80, 90, 219, 109);
        // Middle handles use one coordinate of the point and ignore the other: here y 50 counts
        // and x 0 does not. The height is the old bottom() minus the new top, 199 - 50 = 149.
        QTest::newRow("top-middle") << 2 << QPoint(0, 50) << QRect(100, 50, 200, 149);
        QTest::newRow("top-right") << 3 << QPoint(350, 60) << QRect(100, 60, 250, 139);
        QTest::newRow("right-middle") << 4 << QPoint(400, 0) << QRect(100, 100, 300, 100);
        QTest::newRow("bottom-right") << 5 << QPoint(320, 250) << QRect(100, 100, 220, 150);
        QTest::newRow("bottom-middle") << 6 << QPoint(0, 260) << QRect(100, 100, 200, 160);
        QTest::newRow("bottom-left") << 7 << QPoint(50, 230) << QRect(50, 100, 249, 130);
        QTest::newRow("left-middle") << 8 << QPoint(20, 0) << QRect(20, 100, 279, 100);
        // Handle 4 dragged left past the left edge: the old left edge becomes the right one.
        QTest::newRow("right-middle flipped") << 4 << QPoint(40, 0) << QRect(40, 100, 60, 100);
        // Dragged below the bottom, the old bottom() of 199 becomes the top and the height is 250
        // - 199 = 51.
        QTest::newRow("top-middle flipped") << 2 << QPoint(0, 250) << QRect(100, 199, 200, 51);
    }

    void resizesByHandle()
    {
        QFETCH(int, handle);
        QFETCH(QPoint, point);
        QFETCH(QRect, expected);
        QCOMPARE(resizedRect(QRect(100, 100, 200, 100), handle, point), expected);
    }

    void findsHandles()
    {
        // The odd size puts right() at 300 and bottom() at 200, so the middles come out whole.
        // Each handle is 6 x 6 and starts 2 px left of and above its point.
        const QVector<QRect> handles = handleRects(QRect(100, 100, 201, 101));
        QCOMPARE(handles.size(), 8);
        QCOMPARE(handles.at(0), QRect(98, 98, 6, 6));   // top-left
        QCOMPARE(handles.at(1), QRect(198, 98, 6, 6));  // top-middle: (100 + 300) / 2
        QCOMPARE(handles.at(4), QRect(298, 198, 6, 6)); // bottom-right
        // handleAt counts from 1, the list from 0: handle 1 is handles.at(0). 0 means no handle
        // was hit.
        QCOMPARE(handleAt(handles, QPoint(99, 99)), 1);
        QCOMPARE(handleAt(handles, QPoint(302, 150)), 4);
        QCOMPARE(handleAt(handles, QPoint(150, 150)), 0);
    }

    void resultLeavesOutTheEdge()
    {
        QCOMPARE(resultRect(QRect(10, 20, 100, 50)), QRect(13, 23, 94, 44));
        // 3 px go on each side, so a width or height of 6 leaves nothing and the result is null; 7
        // leaves a single pixel.
        QVERIFY(resultRect(QRect(10, 20, 6, 50)).isNull());
        QVERIFY(resultRect(QRect(10, 20, 100, 6)).isNull());
        QVERIFY(resultRect(QRect(10, 20, 0, 0)).isNull());
        QCOMPARE(resultRect(QRect(10, 20, 7, 7)), QRect(13, 23, 1, 1));
    }

    void pngSuffix_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("saved");
        QTest::newRow("none") << "/home/u/shot"
                              << "/home/u/shot.png";
        QTest::newRow("small letters") << "/home/u/shot.png"
                                       << "/home/u/shot.png";
        // The search for .png minds the case, so capitals get a second suffix. It looks anywhere
        // in the name, which is why the next row stays as it is.
        QTest::newRow("capitals") << "/home/u/shot.PNG"
                                  << "/home/u/shot.PNG.png";
        QTest::newRow("in the middle") << "/home/u/a.png.bak"
                                       << "/home/u/a.png.bak";
        QTest::newRow("other picture") << "/home/u/shot.jpg"
                                       << "/home/u/shot.jpg.png";
    }

    void pngSuffix()
    {
        QFETCH(QString, name);
        QFETCH(QString, saved);
        QCOMPARE(withPngSuffix(name), saved);
    }
};

QTEST_MAIN(TestSnapGeometry)
#include "tst_snap_geometry.moc"
