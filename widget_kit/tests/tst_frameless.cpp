/*
 * Tests how frameless windows are moved and resized with the mouse. The pure functions for hit
 * testing and resizing are checked with plain rectangles first, then BaseWidget and myDialog are
 * driven with made-up mouse events and their geometry and cursor compared. BaseWidget gets its
 * events through its native window, which exists only once the widget is shown, while myDialog
 * gets them directly. Throughout, a QRect's right and bottom are its last column and row: 100 with
 * width 200 ends at 299.
 */
#include "frame_hit.h"
#include "frameless_helper.h"
#include "widget_kit/base_widget.h"
#include "widget_kit/my_dialog.h"

#include <QApplication>
#include <QMouseEvent>
#include <QtTest>

namespace {

// Callers give screen positions, and the local one is worked out at the time of sending, so it
// stays right after an earlier event has moved the window. sendEvent() returns once the event is
// handled, so results can be checked directly.
void sendMouse(QWidget &widget, QEvent::Type type, const QPoint &global, Qt::MouseButton button,
               Qt::MouseButtons buttons)
{
    QMouseEvent event(type, widget.mapFromGlobal(global), global, button, buttons, Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

// One press, one move and one release. The release names the left button as its cause but no
// longer lists it as held.
void drag(QWidget &widget, const QPoint &from, const QPoint &to)
{
    sendMouse(widget, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    sendMouse(widget, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    sendMouse(widget, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}

void hover(QWidget &widget, const QPoint &global)
{
    sendMouse(widget, QEvent::MouseMove, global, Qt::NoButton, Qt::NoButton);
}

} // namespace

class TestFrameless : public QObject
{
    Q_OBJECT

private slots:
    void nativeHitTest_data()
    {
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<bool>("widthResizable");
        QTest::addColumn<bool>("heightResizable");
        QTest::addColumn<int>("code");
        // Window (100, 100) 200 x 100, band 4.
        QTest::newRow("left band") << QPoint(100, 150) << true << true << int(frame_hit::HTLEFT);
        // A band of 4 covers offsets 0 to 3, thus columns 100 to 103. Column 104 is already
        // inside.
        QTest::newRow("band ends at 3") << QPoint(104, 150) << true << true << int(frame_hit::HTNOWHERE);
        QTest::newRow("right band") << QPoint(299, 150) << true << true << int(frame_hit::HTRIGHT);
        QTest::newRow("top") << QPoint(200, 101) << true << true << int(frame_hit::HTTOP);
        QTest::newRow("bottom") << QPoint(200, 197) << true << true << int(frame_hit::HTBOTTOM);
        QTest::newRow("top left") << QPoint(101, 101) << true << true << int(frame_hit::HTTOPLEFT);
        QTest::newRow("top right") << QPoint(298, 102) << true << true << int(frame_hit::HTTOPRIGHT);
        QTest::newRow("bottom left") << QPoint(100, 199) << true << true << int(frame_hit::HTBOTTOMLEFT);
        QTest::newRow("bottom right") << QPoint(299, 199) << true << true << int(frame_hit::HTBOTTOMRIGHT);
        QTest::newRow("fixed width: no side") << QPoint(100, 150) << false << true << int(frame_hit::HTNOWHERE);
        // At a corner, a fixed width removes only the sideways half of the hit, so top left
        // becomes plain top. With both sizes fixed nothing is left.
        QTest::newRow("fixed width: top still") << QPoint(101, 101) << false << true << int(frame_hit::HTTOP);
        QTest::newRow("fixed size") << QPoint(101, 101) << false << false << int(frame_hit::HTNOWHERE);
        QTest::newRow("inside") << QPoint(200, 150) << true << true << int(frame_hit::HTNOWHERE);
    }

    void nativeHitTest()
    {
        QFETCH(QPoint, point);
        QFETCH(bool, widthResizable);
        QFETCH(bool, heightResizable);
        QFETCH(int, code);
        QCOMPARE(frame_hit::nonClientHitTest(QRect(100, 100, 200, 100), point, widthResizable, heightResizable, 4),
                 code);
    }

    void baseWidgetResizesOnlyWhereItMay()
    {
        BaseWidget window(nullptr);
        window.setGeometry(100, 100, 200, 100);
        // Equal minimum and maximum widths switch off the side bands, while the top can still be
        // gripped.
        window.setFixedWidth(200);
        const QPoint topLeft = window.frameGeometry().topLeft();
        QCOMPARE(window.frameHitTest(topLeft + QPoint(1, 50)), int(frame_hit::HTNOWHERE));
        QCOMPARE(window.frameHitTest(topLeft + QPoint(50, 1)), int(frame_hit::HTTOP));
        window.setBorderWidth(10);
        // A point 8 px down falls within the border only after it has been widened to 10.
        QCOMPARE(window.frameHitTest(topLeft + QPoint(50, 8)), int(frame_hit::HTTOP));
    }

    void baseWidgetShowsResizeCursorsOnItsBorder()
    {
        BaseWidget window(nullptr);
        window.setGeometry(100, 100, 200, 100);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QWindow *native = window.windowHandle();
        const QPoint topLeft = window.frameGeometry().topLeft();
        const auto moveTo = [&](const QPoint &global) {
            // The event goes to the native window, not the widget, and the cursor is read back
            // from there too.
            QMouseEvent event(QEvent::MouseMove, native->mapFromGlobal(global), global, Qt::NoButton, Qt::NoButton,
                              Qt::NoModifier);
            QApplication::sendEvent(native, &event);
        };
        moveTo(topLeft + QPoint(1, 50));
        QCOMPARE(native->cursor().shape(), Qt::SizeHorCursor);
        moveTo(topLeft + QPoint(100, 50));
        QCOMPARE(native->cursor().shape(), Qt::ArrowCursor);

        // A bool selects the overload that switches the border handling on or off, not a cursor
        // shape or a mode.
        window.setCursor(false); // handling off
        moveTo(topLeft + QPoint(1, 50));
        QCOMPARE(native->cursor().shape(), Qt::ArrowCursor);
    }

    // The dragged edge follows the pointer and the opposite one stays fixed. For the left edge at
    // x = 50 the width is 299 - 50 + 1 = 250. At x = 280 only 20 would remain, so the minimum of
    // 150 applies and the left side stops at 150, keeping the right at 299.
    void resizedGeometryKeepsTheMinimum_data()
    {
        QTest::addColumn<int>("edges");
        QTest::addColumn<QPoint>("to");
        QTest::addColumn<QRect>("expected");
        const QRect start(100, 100, 200, 100); // minimum 150 x 80 below
        QTest::newRow("right wider") << int(Qt::RightEdge) << QPoint(349, 150) << QRect(100, 100, 250, 100);
        QTest::newRow("left wider") << int(Qt::LeftEdge) << QPoint(50, 150) << QRect(50, 100, 250, 100);
        QTest::newRow("left past minimum") << int(Qt::LeftEdge) << QPoint(280, 150) << QRect(150, 100, 150, 100);
        QTest::newRow("bottom past minimum") << int(Qt::BottomEdge) << QPoint(150, 0) << QRect(100, 100, 200, 80);
        QTest::newRow("top-left corner") << int(Qt::TopEdge | Qt::LeftEdge) << QPoint(90, 80)
                                         << QRect(90, 80, 210, 120);
    }

    void resizedGeometryKeepsTheMinimum()
    {
        QFETCH(int, edges);
        QFETCH(QPoint, to);
        QFETCH(QRect, expected);
        QCOMPARE(frame_hit::resizedGeometry(QRect(100, 100, 200, 100), Qt::Edges(edges), to, QSize(150, 80)), expected);
    }

    void baseWidgetFollowsTheMouseWhereTheWindowSystemWillNotResize()
    {
        // The offscreen platform refuses system resizes, so the widget must do it.
        BaseWidget window(nullptr);
        window.setMinimumSize(150, 80);
        window.setGeometry(100, 100, 200, 100);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QWindow *native = window.windowHandle();
        const auto send = [&](QEvent::Type type, const QPoint &global, Qt::MouseButton button,
                              Qt::MouseButtons buttons) {
            QMouseEvent event(type, native->mapFromGlobal(global), global, button, buttons, Qt::NoModifier);
            QApplication::sendEvent(native, &event);
        };
        // Read after showing, so the expected sizes build on the geometry the window really has.
        const QRect start = window.geometry();
        const QPoint rightEdge(start.right(), start.center().y());
        send(QEvent::MouseButtonPress, rightEdge, Qt::LeftButton, Qt::LeftButton);
        send(QEvent::MouseMove, rightEdge + QPoint(40, 0), Qt::NoButton, Qt::LeftButton);
        QCOMPARE(window.geometry().width(), start.width() + 40);
        // 150 px left of the starting edge would leave a width of 50, so the minimum of 150 holds.
        // The distance counts from the press, not from the previous move.
        send(QEvent::MouseMove, rightEdge - QPoint(150, 0), Qt::NoButton, Qt::LeftButton);
        QCOMPARE(window.geometry().width(), 150);
        send(QEvent::MouseButtonRelease, rightEdge, Qt::LeftButton, Qt::NoButton);
        send(QEvent::MouseMove, rightEdge + QPoint(60, 0), Qt::NoButton, Qt::NoButton);
        QCOMPARE(window.geometry().width(), 150); // released: no more resizing
    }

    void cursorShapesStillSetTheCursor()
    {
        BaseWidget widget(nullptr);
        widget.setCursor(Qt::PointingHandCursor);
        QCOMPARE(widget.cursor().shape(), Qt::PointingHandCursor);

        myDialog dialog(nullptr);
        dialog.setGeometry(100, 100, 200, 100);
        // Qt::ArrowCursor has the value 0, so an overload taking an int would read it as mode 0
        // and hide the resize cursors. The hover on the left border shows that they still appear.
        dialog.setCursor(Qt::ArrowCursor); // the shape, not cursor mode 0
        hover(dialog, QPoint(100, 150));
        QCOMPARE(dialog.cursor().shape(), Qt::SizeHorCursor);
    }

    // With a margin of 6 the columns 100 to 106 count as edge, one more than in the native hit
    // test's way of counting. At the far end even (300, 200), one past the last column and row, is
    // the bottom right corner. Each call clears the earlier edge flags but leaves unrelated higher
    // bits alone.
    void edgeFlagsIncludeBothEnds()
    {
        EdgeHitFlags flags;
        flags.bits = 0x8000; // a higher bit survives a reset
        const QRect frame(100, 100, 200, 100);
        for (int x = 100; x <= 106; ++x) {
            flags.locate(QPoint(x, 150), frame, 6);
            QVERIFY2(flags.has(EdgeHitFlags::Left) && flags.has(EdgeHitFlags::OnEdge), qPrintable(QString::number(x)));
        }
        flags.locate(QPoint(107, 150), frame, 6);
        QVERIFY(!flags.has(EdgeHitFlags::OnEdge));
        flags.locate(QPoint(300, 200), frame, 6);
        QVERIFY(flags.has(EdgeHitFlags::BottomRight));
        QVERIFY(flags.bits & 0x8000);
    }

    void dialogMovesWhenDraggedInside()
    {
        myDialog dialog(nullptr);
        dialog.setGeometry(100, 100, 200, 100);
        dialog.setWidgetResizable(false); // moving still works
        drag(dialog, QPoint(200, 150), QPoint(230, 170));
        QCOMPARE(dialog.frameGeometry(), QRect(130, 120, 200, 100));
        // Without resizing, the border drags the dialog too.
        drag(dialog, QPoint(130, 150), QPoint(120, 150));
        QCOMPARE(dialog.frameGeometry(), QRect(120, 120, 200, 100));
    }

    void dialogResizesFromItsBorderNotBelowItsMinimum()
    {
        myDialog dialog(nullptr);
        dialog.setGeometry(100, 100, 200, 100);
        dialog.setMinimumSize(150, 80);
        drag(dialog, QPoint(299, 150), QPoint(349, 150)); // right edge
        QCOMPARE(dialog.frameGeometry(), QRect(100, 100, 250, 100));
        drag(dialog, QPoint(100, 100), QPoint(90, 80)); // top-left corner
        QCOMPARE(dialog.frameGeometry(), QRect(90, 80, 260, 120));
        // The right side is at 349, so a left side at 250 would leave 100 px, below the minimum of
        // 150. The dialog ignores the step and keeps its size, whereas resizedGeometry() would
        // stop at the minimum.
        drag(dialog, QPoint(90, 150), QPoint(250, 150)); // left edge, too far
        QCOMPARE(dialog.frameGeometry().width(), 260);
        QCOMPARE(dialog.frameGeometry().left(), 90);
    }

    // The mode affects only the cursor shown. Dragging the right edge by 20 px still widens the
    // dialog from 200 to 220.
    void cursorModeZeroHidesCursorsButStillResizes()
    {
        myDialog dialog(nullptr);
        dialog.setGeometry(100, 100, 200, 100);
        dialog.setCursor(0);
        hover(dialog, QPoint(101, 150));
        QCOMPARE(dialog.cursor().shape(), Qt::ArrowCursor);
        drag(dialog, QPoint(299, 150), QPoint(319, 150));
        QCOMPARE(dialog.frameGeometry().width(), 220);
    }

    // Mode 3 shows a cursor for sides, top, bottom and corners. Mode 2 shows none on a side, yet a
    // corner keeps its diagonal one.
    void cursorModesPickTheCursors_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<int>("shape");
        QTest::newRow("left edge") << 3 << QPoint(101, 150) << int(Qt::SizeHorCursor);
        QTest::newRow("top edge") << 3 << QPoint(200, 102) << int(Qt::SizeVerCursor);
        QTest::newRow("top-left corner") << 3 << QPoint(101, 101) << int(Qt::SizeFDiagCursor);
        QTest::newRow("bottom-left corner") << 3 << QPoint(101, 199) << int(Qt::SizeBDiagCursor);
        QTest::newRow("vertical only: no side") << 2 << QPoint(101, 150) << int(Qt::ArrowCursor);
        QTest::newRow("vertical only: corner") << 2 << QPoint(299, 199) << int(Qt::SizeFDiagCursor);
    }

    void cursorModesPickTheCursors()
    {
        QFETCH(int, mode);
        QFETCH(QPoint, point);
        QFETCH(int, shape);
        myDialog dialog(nullptr);
        dialog.setGeometry(100, 100, 200, 100);
        dialog.setCursor(mode);
        hover(dialog, point);
        QCOMPARE(int(dialog.cursor().shape()), shape);
        hover(dialog, QPoint(200, 150)); // back inside: the cursor is reset
        QCOMPARE(dialog.cursor().shape(), Qt::ArrowCursor);
    }

    // The pointer is 1 px from the left, where a normal dialog would show the sideways cursor.
    void maximisedDialogShowsNoResizeCursor()
    {
        myDialog dialog(nullptr);
        dialog.showMaximized();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const QRect frame = dialog.frameGeometry();
        hover(dialog, frame.topLeft() + QPoint(1, frame.height() / 2));
        QCOMPARE(dialog.cursor().shape(), Qt::ArrowCursor);
    }
};

// Supplies the QApplication that the widgets and their cursors need.
QTEST_MAIN(TestFrameless)
#include "tst_frameless.moc"
