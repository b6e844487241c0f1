// The annotation board and its text boxes: geometry, drawing on the surface,
// rescaling, the rubber, undo and clear, text boxes and the tool window's
// placement.
#include "board_geometry.h"
#include "widget_kit/ss_draw_board_form.h"
#include "widget_kit/yb_board_text_edit.h"

#include <core_kit/program_folder.h>
#include <test_support/widget_shots.h>

#include <QComboBox>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTextDocument>
#include <QtTest>

using namespace board_geometry;

namespace {

using lumo_test::sendMouse;

// By default this sends an event with the left button held. Callers pass other buttons for
// hovering, for the right button and for moves, where no single button caused the event.
void send(QWidget *target, QEvent::Type type, const QPoint &pos, Qt::MouseButton button = Qt::LeftButton,
          Qt::MouseButtons buttons = Qt::LeftButton)
{
    sendMouse(target, type, pos, button, buttons);
}

// The first point is where the button goes down and the later ones are moves. A path of one point
// is therefore a press and release without a move, which the tests use to place text boxes and to
// erase.
void drag(QWidget *surface, const QVector<QPoint> &path)
{
    lumo_test::dragMouse(surface, path);
}

// A move with no button held, which the board has to tell apart from a drag.
void hover(QWidget *surface, const QPoint &pos)
{
    send(surface, QEvent::MouseMove, pos, Qt::NoButton, Qt::NoButton);
}

// Looks the button up by object name at any depth below the board, so radio buttons and tool
// buttons work alike through QAbstractButton. QVERIFY2 returns from this helper only: after a
// missing button the test is marked as failed, but the caller runs on.
template<typename T = QAbstractButton>
void click(SSDrawBoardForm &board, const char *name)
{
    auto *button = board.findChild<T *>(QString::fromLatin1(name));
    QVERIFY2(button, name);
    button->click();
}

// A surface with a board, as the screen capture builds it.
struct Canvas
{
    Canvas(int width = 400, int height = 300)
    {
        // The size is set before the board is built, because shapes record the canvas size they
        // were drawn on and tests compare against these numbers.
        surface.resize(width, height);
        board = new SSDrawBoardForm(&surface);
    }
    // Paints the surface together with its child widgets into an image. grab() renders on request,
    // so the surface need not be shown.
    QImage picture() { return surface.grab().toImage(); }

    QWidget surface;
    SSDrawBoardForm *board;
};

// Accepts a range around the default stroke colour #ff0000, so that slight blending at a line's
// edge still counts while the background does not.
bool isRed(QRgb pixel)
{
    return qRed(pixel) > 200 && qGreen(pixel) < 80 && qBlue(pixel) < 80;
}

} // namespace

// QtTest runs the private slots as tests. A slot whose name ends in _data fills the table that the
// slot without that suffix reads through QFETCH, once per row. Tests that need a board build their
// own Canvas, so no shapes or tool choice carry over from one to the next.
class TestDrawBoard : public QObject
{
    Q_OBJECT

private slots:
    // The segment runs from (0, 0) to (10, 0), except in the last row. Beyond an end the distance
    // is measured to that end, not to the endless line: (14, 3) is 4 across and 3 down from b,
    // which gives 5, where the line alone would give 3.
    void segmentDistance_data()
    {
        QTest::addColumn<QPointF>("p");
        QTest::addColumn<QPointF>("a");
        QTest::addColumn<QPointF>("b");
        QTest::addColumn<double>("distance");
        QTest::newRow("on an end") << QPointF(0, 0) << QPointF(0, 0) << QPointF(10, 0) << 0.0;
        QTest::newRow("above the middle") << QPointF(5, 3) << QPointF(0, 0) << QPointF(10, 0) << 3.0;
        QTest::newRow("beyond b") << QPointF(14, 3) << QPointF(0, 0) << QPointF(10, 0) << 5.0;
        QTest::newRow("before a") << QPointF(-3, -4) << QPointF(0, 0) << QPointF(10, 0) << 5.0;
        // Both ends coincide, so the segment has no length to project onto. The result must be the
        // plain distance to that point, here 5 for the offset (3, 4).
        QTest::newRow("a point segment") << QPointF(3, 4) << QPointF(0, 0) << QPointF(0, 0) << 5.0;
    }

    void segmentDistance()
    {
        QFETCH(QPointF, p);
        QFETCH(QPointF, a);
        QFETCH(QPointF, b);
        QFETCH(double, distance);
        QVERIFY(qAbs(board_geometry::segmentDistance(p, a, b) - distance) < 1e-6);
    }

    // The triangle has corners (0, 0), (10, 0) and (0, 10), so its long edge is x + y = 10. Points
    // on the border count as inside: (5, 5) sums to 10 and is in, (6, 6) sums to 12 and is out.
    void pointInTriangle_data()
    {
        QTest::addColumn<QPointF>("p");
        QTest::addColumn<bool>("inside");
        QTest::newRow("inside") << QPointF(2, 2) << true;
        QTest::newRow("on a corner") << QPointF(10, 0) << true;
        QTest::newRow("on the long edge") << QPointF(5, 5) << true;
        QTest::newRow("beyond the long edge") << QPointF(6, 6) << false;
        QTest::newRow("left of it") << QPointF(-1, 2) << false;
    }

    void pointInTriangle()
    {
        QFETCH(QPointF, p);
        QFETCH(bool, inside);
        QCOMPARE(board_geometry::pointInTriangle(QPointF(0, 0), QPointF(10, 0), QPointF(0, 10), p), inside);
    }

    // For a horizontal arrow of length 100 the head's base lies 18 px behind the tip, at x = 82,
    // and reaches 9 px to either side. The shaft is a triangle too: it starts as a point at the
    // tail and is 3 px to either side of the axis where it meets the head.
    void arrowTriangles()
    {
        const ArrowTriangles arrow = board_geometry::arrowTriangles(QPoint(0, 50), QPoint(100, 50));
        QCOMPARE(arrow.head[0], QPoint(100, 50));
        QCOMPARE(arrow.head[1], QPoint(82, 59));
        QCOMPARE(arrow.head[2], QPoint(82, 41));
        QCOMPARE(arrow.shaft[0], QPoint(0, 50));
        QCOMPARE(arrow.shaft[1], QPoint(82, 53));
        QCOMPARE(arrow.shaft[2], QPoint(82, 47));
    }

    void aClickWithoutAMoveMakesNoShape()
    {
        Canvas canvas;
        click(*canvas.board, "radioButton_straightLine");
        // Press and release on one spot. Without a move no shape may be stored, or each stray
        // click would leave an invisible entry for undo to step through.
        drag(&canvas.surface, {QPoint(10, 10)});
        QVERIFY(canvas.board->shapes().isEmpty());

        drag(&canvas.surface, {QPoint(10, 10), QPoint(20, 10), QPoint(30, 10)});
        QCOMPARE(canvas.board->shapes().size(), 1);
        const BoardShape &line = canvas.board->shapes().first();
        // The straight line tool stores its shapes as type 4. Further down the rectangle gives 6
        // and a text box 2.
        QCOMPARE(line.type, 4);
        QCOMPARE(line.points.first(), QPoint(20, 10)); // the first move, not the press
        QCOMPARE(line.canvasSize, QSize(400, 300));
        QCOMPARE(line.lineColor, QColor("#ff0000"));
        QCOMPARE(line.lineSize, 2u);
        QVERIFY(canvas.board->isClickedFunction());
    }

    void shapesFollowTheSurfaceSize()
    {
        Canvas canvas(400, 300);
        click(*canvas.board, "radioButton_straightLine");
        // The second point repeats the first because a shape starts at the first move. The line
        // thus runs from (100, 100) to (200, 100).
        drag(&canvas.surface, {QPoint(100, 100), QPoint(100, 100), QPoint(200, 100)});
        QImage small = canvas.picture();
        QVERIFY(isRed(small.pixel(150, 100)));
        QVERIFY(!isRed(small.pixel(300, 200)));

        // Doubling both sides of the surface doubles the drawn coordinates, so the line now runs
        // from (200, 200) to (400, 200). The samples at x = 210 and 390 lie just within its ends,
        // 420 lies beyond, and (150, 100) on the old line must be empty again.
        canvas.surface.resize(800, 600);
        QImage large = canvas.picture();
        QVERIFY(isRed(large.pixel(210, 200)));
        QVERIFY(isRed(large.pixel(390, 200)));
        QVERIFY(!isRed(large.pixel(150, 100)));
        QVERIFY(!isRed(large.pixel(420, 200)));
    }

    // The rectangle covers (50, 50) to (150, 150) and the circle, drawn later, fits the square
    // (100, 100) to (200, 200). They overlap around (140, 140), so that point shows which of the
    // two the rubber takes.
    void theRubberErasesTheTopmostShape()
    {
        Canvas canvas;
        click(*canvas.board, "radioButton_rect");
        drag(&canvas.surface, {QPoint(0, 0), QPoint(50, 50), QPoint(150, 150)});
        click(*canvas.board, "radioButton_circle");
        drag(&canvas.surface, {QPoint(0, 0), QPoint(100, 100), QPoint(200, 200)});
        QCOMPARE(canvas.board->shapes().size(), 2);

        click(*canvas.board, "radioButton_rubber");
        hover(&canvas.surface, QPoint(140, 140)); // inside both, the circle on top
        // Hovering with the rubber repaints the shape that would be erased in a highlight colour.
        // The ranges allow for blending with the background while still excluding the red of a
        // normal stroke.
        const QImage lit = canvas.picture();
        const QColor edge(lit.pixel(199, 150)); // the circle's right edge, antialiased
        QVERIFY2(edge.green() > 230 && edge.blue() > 170 && edge.red() < 100, qPrintable(edge.name()));
        drag(&canvas.surface, {QPoint(140, 140)});
        QCOMPARE(canvas.board->shapes().size(), 1);
        // Type 6 is the rectangle, so the circle, drawn last, went first.
        QCOMPARE(canvas.board->shapes().first().type, 6);

        // This point is 10 px away from the nearest sides. It hits only because the rectangle's
        // whole area counts, not just its outline.
        hover(&canvas.surface, QPoint(60, 60)); // anywhere inside the rectangle
        drag(&canvas.surface, {QPoint(60, 60)});
        QVERIFY(canvas.board->shapes().isEmpty());
    }

    // The reach is the largest distance in pixels from the stroke's line at which the rubber still
    // hits. It grows with the stroke width chosen before drawing.
    void lineHitDependsOnItsWidth_data()
    {
        QTest::addColumn<QString>("width");
        QTest::addColumn<int>("reach");
        QTest::newRow("fine") << "radioButton_Fine" << 2;
        QTest::newRow("thick") << "radioButton_Thick" << 4;
    }

    void lineHitDependsOnItsWidth()
    {
        QFETCH(QString, width);
        QFETCH(int, reach);
        Canvas canvas;
        canvas.board->findChild<QRadioButton *>(width)->click();
        click(*canvas.board, "radioButton_pen");
        // The pen stroke runs along y = 100 from x = 50 to 250, so at x = 150 the vertical offset
        // is the distance to it. With the fine width, y = 103 misses and y = 102 hits; with the
        // thick one, 105 misses and 104 hits.
        drag(&canvas.surface, {QPoint(0, 100), QPoint(50, 100), QPoint(250, 100)});
        click(*canvas.board, "radioButton_rubber");
        drag(&canvas.surface, {QPoint(150, 100 + reach + 1)}); // just out of reach
        QCOMPARE(canvas.board->shapes().size(), 1);
        hover(&canvas.surface, QPoint(150, 100 + reach));
        drag(&canvas.surface, {QPoint(150, 100 + reach)});
        QVERIFY(canvas.board->shapes().isEmpty());
    }

    void undoAndClear()
    {
        Canvas canvas;
        click(*canvas.board, "toolButton_revoke"); // nothing to undo
        QVERIFY(canvas.board->shapes().isEmpty());
        click(*canvas.board, "radioButton_arrow");
        drag(&canvas.surface, {QPoint(10, 10), QPoint(20, 20), QPoint(90, 90)});
        // The two arrows differ only in their last point, which lets the check below tell that
        // undo removed the newer one and kept the one ending at (90, 90).
        drag(&canvas.surface, {QPoint(10, 10), QPoint(20, 20), QPoint(90, 40)});
        click(*canvas.board, "toolButton_revoke");
        QCOMPARE(canvas.board->shapes().size(), 1);
        QCOMPARE(canvas.board->shapes().first().points.last(), QPoint(90, 90));
        click(*canvas.board, "radioButton_clear");
        QVERIFY(canvas.board->shapes().isEmpty());
    }

    // One colour choice serves both the strokes and the text boxes. It is made before either tool
    // is picked, so it also has to outlast a change of tool.
    void aColourButtonSetsStrokeAndText()
    {
        Canvas canvas;
        click(*canvas.board, "radioButton_textBlue");
        click(*canvas.board, "radioButton_pen");
        drag(&canvas.surface, {QPoint(10, 10), QPoint(20, 20), QPoint(90, 90)});
        QCOMPARE(canvas.board->shapes().first().lineColor, QColor("#00cbff"));

        click(*canvas.board, "radioButton_text");
        drag(&canvas.surface, {QPoint(100, 100)});
        auto *box = canvas.surface.findChild<YBBoardTextEdit *>();
        QVERIFY(box);
        QCOMPARE(box->palette().color(QPalette::Text), QColor("#00cbff"));
    }

    // After a reset the pen button looks chosen, but the draw mode is 0 and a drag leaves no
    // shape. The checked button alone therefore does not tell whether the board is drawing.
    void resetShowsThePenButDrawsNothing()
    {
        Canvas canvas;
        click(*canvas.board, "radioButton_rect");
        drag(&canvas.surface, {QPoint(10, 10), QPoint(20, 20), QPoint(90, 90)});
        canvas.board->resetBoard();
        QVERIFY(canvas.board->shapes().isEmpty());
        QVERIFY(canvas.board->findChild<QRadioButton *>("radioButton_pen")->isChecked());
        QCOMPARE(canvas.board->getDrawMode(), 0u);
        drag(&canvas.surface, {QPoint(10, 10), QPoint(20, 20), QPoint(90, 90)});
        QVERIFY(canvas.board->shapes().isEmpty());
    }

    void aTextBoxGrowsWithItsText()
    {
        Canvas canvas;
        click(*canvas.board, "radioButton_text");
        drag(&canvas.surface, {QPoint(40, 50)});
        auto *box = canvas.surface.findChild<YBBoardTextEdit *>();
        QVERIFY(box && box->isVisible());
        // The box opens 2 px right of and below the press at (40, 50).
        QCOMPARE(box->pos(), QPoint(42, 52));
        box->insertPlainText(QStringLiteral("标注"));
        const int narrow = box->width();
        // The width is the text's ideal width plus 90, cut to a whole number. It is taken from the
        // document after each insertion, so the box has to resize as the text changes.
        QCOMPARE(narrow, int(box->document()->idealWidth() + 90));
        box->insertPlainText(QStringLiteral(" ab"));
        QVERIFY(box->width() > narrow);
        QCOMPARE(box->width(), int(box->document()->idealWidth() + 90));
        QCOMPARE(box->height(), int(box->document()->size().height()));

        drag(&canvas.surface, {QPoint(300, 250)}); // a second press ends the box
        QCOMPARE(canvas.board->shapes().size(), 1);
        const BoardShape &text = canvas.board->shapes().first();
        QCOMPARE(text.type, 2);
        QCOMPARE(text.text, box->toPlainText());
        QCOMPARE(text.textSize, 20u);
        // The stored text area starts 4 px inside the box's corner at (42, 52), that is 6 px from
        // the original press.
        QCOMPARE(text.textRect.topLeft(), QPoint(46, 56));
    }

    void anEmptyTextBoxDisappears()
    {
        Canvas canvas;
        click(*canvas.board, "radioButton_text");
        drag(&canvas.surface, {QPoint(40, 50)});
        // The QPointer turns null when the box is destroyed, which lets the test watch for its
        // deletion without touching a dead object.
        QPointer<YBBoardTextEdit> box = canvas.surface.findChild<YBBoardTextEdit *>();
        drag(&canvas.surface, {QPoint(200, 200)});
        QVERIFY(canvas.board->shapes().isEmpty());
        // deleteLater() only posts an event, and no event loop runs inside the test. Delivering
        // the DeferredDelete events by hand makes the deletion happen before the check.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(box.isNull());
    }

    // While a box is open, undo drops its unfinished text instead of the last stored shape: the
    // rectangle, type 6, must still be there.
    void undoWhileTypingDiscardsThatBoxOnly()
    {
        Canvas canvas;
        click(*canvas.board, "radioButton_rect");
        drag(&canvas.surface, {QPoint(10, 10), QPoint(20, 20), QPoint(90, 90)});
        click(*canvas.board, "radioButton_text");
        drag(&canvas.surface, {QPoint(150, 150)});
        QPointer<YBBoardTextEdit> box = canvas.surface.findChild<YBBoardTextEdit *>();
        box->insertPlainText(QStringLiteral("abc"));
        click(*canvas.board, "toolButton_revoke");
        QCOMPARE(canvas.board->shapes().size(), 1);
        QCOMPARE(canvas.board->shapes().first().type, 6);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(box.isNull());
    }

    void aRubberPressDeletesTheBoxLater()
    {
        Canvas canvas;
        click(*canvas.board, "radioButton_text");
        drag(&canvas.surface, {QPoint(40, 50)});
        QPointer<YBBoardTextEdit> box = canvas.surface.findChild<YBBoardTextEdit *>();
        box->insertPlainText(QStringLiteral("erase me"));
        click(*canvas.board, "radioButton_rubber");
        // Choosing another tool ends the typing and stores the text as a shape. The box itself
        // stays alive, as the presses below are sent to it.
        QCOMPARE(canvas.board->shapes().size(), 1);

        // Mouse events for a text edit arrive at its viewport, so the events go there and not to
        // the box.
        send(box->viewport(), QEvent::MouseButtonPress, QPoint(5, 5), Qt::RightButton, Qt::RightButton);
        QCOMPARE(canvas.board->shapes().size(), 1); // the right button does nothing
        send(box->viewport(), QEvent::MouseButtonPress, QPoint(5, 5));
        QVERIFY(canvas.board->shapes().isEmpty());
        // The shape goes at once, but the box is handling this very press. Deleting it directly
        // would leave its handler running on a destroyed object, so the deletion has to wait for
        // the event loop.
        QVERIFY(!box.isNull()); // still there while its handler ran
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(box.isNull());
    }

    void aRubberReleaseBelowABoxRemovesBoxAndShape()
    {
        Canvas canvas;
        click(*canvas.board, "radioButton_text");
        drag(&canvas.surface, {QPoint(40, 50)});
        QPointer<YBBoardTextEdit> box = canvas.surface.findChild<YBBoardTextEdit *>();
        box->insertPlainText(QStringLiteral("strip"));
        click(*canvas.board, "radioButton_rubber");
        // The shape's area reaches 4 px below the box, onto the surface.
        const QPoint strip(box->x() + 10, box->geometry().bottom() + 2);
        hover(&canvas.surface, strip);
        drag(&canvas.surface, {strip});
        QVERIFY(canvas.board->shapes().isEmpty());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(box.isNull());
    }

    // A box opened near the surface's bottom: once its text needs more lines
    // than fit below, it rises, never above the surface's top.
    void aTextBoxNearTheBottomRises_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("whole"); // whether the surface can hold it all
        QTest::newRow("a second line") << QStringLiteral("标注\n第二行") << true;
        QTest::newRow("more lines than the surface holds") << QStringLiteral("1\n2\n3\n4\n5\n6\n7\n8\n9\n10") << false;
    }

    void aTextBoxNearTheBottomRises()
    {
        QFETCH(QString, text);
        QFETCH(bool, whole);
        Canvas canvas(400, 200);
        click(*canvas.board, "radioButton_text");
        // The press at y = 150 puts the box at y = 152, which leaves 200 - 152 = 48 px below it.
        drag(&canvas.surface, {QPoint(40, 150)});
        auto *box = canvas.surface.findChild<YBBoardTextEdit *>();
        QVERIFY(box);
        box->insertPlainText(text);
        const int needed = int(box->document()->size().height());
        QVERIFY2(needed > 200 - 152, "the text needs more room than there is below the box");
        QCOMPARE(box->x(), 42);
        QCOMPARE(box->geometry().bottom(), 200 - 1);
        // If the surface can hold the text, the box keeps its full height and its bottom rests on
        // the last row, 199. Otherwise it fills the surface from y = 0 and is cut to 200 px. In
        // both cases x stays where the box was opened.
        QCOMPARE(box->height(), whole ? needed : 200);
        QCOMPARE(box->y(), whole ? 200 - needed : 0);
    }

    void aTextBoxDragsOnlyInsideTheSurface()
    {
        Canvas canvas;
        click(*canvas.board, "radioButton_text");
        drag(&canvas.surface, {QPoint(40, 50)});
        auto *box = canvas.surface.findChild<YBBoardTextEdit *>();
        box->insertPlainText(QStringLiteral("move"));
        QWidget *view = box->viewport();
        send(view, QEvent::MouseButtonPress, QPoint(10, 10));
        // The pointer moves (20, 10) from where it gripped the box, so the box goes from (42, 52)
        // to (62, 62).
        send(view, QEvent::MouseMove, QPoint(30, 20), Qt::NoButton, Qt::LeftButton);
        QCOMPARE(box->pos(), QPoint(62, 62));
        // Positions are relative to the box, so this asks for 100 px to the left of x = 62, which
        // would be -38. Such a move is dropped whole: the box stays where it was and is not pushed
        // up against the edge.
        send(view, QEvent::MouseMove, QPoint(10 - 100, 10), Qt::NoButton, Qt::LeftButton); // past the left edge
        QCOMPARE(box->pos(), QPoint(62, 62));
        send(view, QEvent::MouseButtonPress, QPoint(10, 10), Qt::RightButton, Qt::RightButton);
        send(view, QEvent::MouseMove, QPoint(20, 20), Qt::NoButton, Qt::RightButton);
        QCOMPARE(box->pos(), QPoint(62, 62)); // only the left button drags
    }

    // The board goes left of the anchor when its full width fits there, else below it. The rows
    // rely on a board wider than 100 px and no wider than 600. With the last argument true the
    // left placement keeps a gap of 5 px, with false none.
    void placement_data()
    {
        QTest::addColumn<QPoint>("anchor");
        QTest::addColumn<bool>("second");
        QTest::addColumn<QPoint>("expectedOffset"); // from the anchor, W = the board's width
        QTest::newRow("left of the anchor") << QPoint(600, 400) << true << QPoint(-5, -5);
        QTest::newRow("left, no gap") << QPoint(600, 400) << false << QPoint(0, -5);
        QTest::newRow("below a near-left anchor") << QPoint(100, 400) << true << QPoint(-2, 32);
    }

    void placement()
    {
        QFETCH(QPoint, anchor);
        QFETCH(bool, second);
        QFETCH(QPoint, expectedOffset);
        Canvas canvas;
        const int width = canvas.board->frameGeometry().width();
        QRect area(0, 0, 62, 32);
        canvas.board->setBoardPos(anchor, area, true, second);
        // Expected offsets leave out the board's width, which depends on its layout. It is
        // subtracted here only for anchors with room on their left.
        const int shift = anchor.x() < width ? 0 : width;
        QCOMPARE(canvas.board->pos(), anchor + expectedOffset - QPoint(shift, 0));
    }

    // In the client's skin the tool row holds nothing after its last tool:
    // from the undo button to the row's end it is one plain colour.
    void toolRowEndsClean()
    {
        const QString skin = qEnvironmentVariable("LUMO_SKIN_FOLDER");
        QVERIFY2(QFileInfo::exists(skin + QStringLiteral("/resources/ui/skin/DrawBoard/line.png")), qPrintable(skin));
        ProgramFolder::overrideForTesting(skin);
        // Only the building of the board runs under the override. It is taken back before the next
        // check, since a failed check returns at once and would leave the override to later tests.
        Canvas canvas;
        ProgramFolder::overrideForTesting(QString());
        SSDrawBoardForm *board = canvas.board;
        board->show();
        QVERIFY(QTest::qWaitForWindowExposed(board));
        const QImage shot = board->grab().toImage();
        auto *row = board->findChild<QWidget *>(QStringLiteral("widget_drawBoard"));
        auto *undo = board->findChild<QWidget *>(QStringLiteral("toolButton_revoke"));
        const QRect rowArea(row->mapTo(board, QPoint(0, 0)), row->size());
        // The first column to the right of the undo button, in the board's coordinates. The check
        // after it makes sure there is something left to scan, as an empty range would yield no
        // colours at all.
        const int from = undo->mapTo(board, QPoint(undo->width(), 0)).x();
        QVERIFY(from < rowArea.right());
        // Collects each distinct pixel value right of the button over the row's full height. A
        // stray separator or border there would add a second colour.
        QSet<QRgb> colours;
        for (int y = rowArea.top(); y <= rowArea.bottom(); ++y) {
            for (int x = from; x <= rowArea.right(); ++x)
                colours.insert(shot.pixel(x, y));
        }
        QCOMPARE(colours.size(), 1);
    }
};

// Creates the QApplication that widgets need and runs the slots. The moc file is included because
// the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestDrawBoard)
#include "tst_draw_board.moc"
