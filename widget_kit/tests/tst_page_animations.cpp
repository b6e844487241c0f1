/*
 * Runs the animated widgets for real and checks what a user would see: which page or window shows,
 * which pixels are painted and which signals arrive. Timed tests use short durations and poll
 * through the event loop until the end state appears. Pixel tests set the progress value by hand
 * right after the start, then grab the widget, so the picture checked belongs to a known step.
 * Every test builds its own widgets, so none depends on another.
 */
#include "widget_kit/page_animations.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

QWidget *page(const QColor &colour)
{
    auto *widget = new QWidget;
    // A child widget does not paint its own Window colour by default, so without this the grabbed
    // pixels would not show the page colour.
    widget->setAutoFillBackground(true);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
    return widget;
}

// Index and colour go together here: 0 is red, 1 is blue and 2 is green. The pixel tests rely on
// this order and on the 200 by 100 size.
template<typename Stack>
void fill(Stack &stack)
{
    stack.addWidget(page(Qt::red));
    stack.addWidget(page(Qt::blue));
    stack.addWidget(page(Qt::green));
    stack.resize(200, 100);
    stack.show();
}

QColor pixelAt(QWidget &widget, const QPoint &point)
{
    return QColor(widget.grab().toImage().pixel(point));
}

} // namespace

class TestPageAnimations : public QObject
{
    Q_OBJECT

private slots:
    void slideToTheCurrentPageDoesNothing()
    {
        TranStackedWidget stack(nullptr);
        fill(stack);
        QSignalSpy finished(&stack, &TranStackedWidget::signal_RotateStackedWidget_Finished);
        stack.rotate(0);
        QVERIFY(stack.currentWidget()->isVisible());
        // Gives a wrongly started slide time to report its end; a count read at once would be 0
        // either way.
        QTest::qWait(50);
        QCOMPARE(finished.count(), 0);
    }

    void slidesForwardAndBack()
    {
        TranStackedWidget stack(nullptr);
        stack.setDuration(30);
        fill(stack);
        QSignalSpy finished(&stack, &TranStackedWidget::signal_RotateStackedWidget_Finished);

        stack.rotate(1);
        stack.rotate(2); // ignored while sliding
        QTRY_COMPARE(stack.currentIndex(), 1);
        QCOMPARE(finished.count(), 1);

        stack.rotate(0);
        QTRY_COMPARE(stack.currentIndex(), 0);
        QCOMPARE(finished.count(), 1); // ending on page 0 says nothing

        stack.rotate(2); // works again once idle
        QTRY_COMPARE(stack.currentIndex(), 2);
    }

    void slidePaintsTheNewPageFromTheLeft()
    {
        TranStackedWidget stack(nullptr);
        // A slide of a minute barely moves during the test, so the width set by hand is still in
        // force when the widget is grabbed.
        stack.setDuration(60000);
        fill(stack);
        stack.rotate(1);
        stack.setWidthVal(50);
        QCOMPARE(pixelAt(stack, QPoint(10, 50)), QColor(Qt::blue)); // the new page entering
        QCOMPARE(pixelAt(stack, QPoint(150, 50)), QColor(Qt::red)); // the old page pushed out
    }

    void flipShowsTheTargetPastNinetyOneDegrees()
    {
        RotateStackedWidget stack(nullptr);
        fill(stack);
        stack.rotate(1);
        stack.setRotateVal(45);
        QCOMPARE(pixelAt(stack, QPoint(100, 50)), QColor(Qt::red));
        // 91 is still on the old page's side of the switch; by 120 the target shows.
        stack.setRotateVal(91);
        QCOMPARE(pixelAt(stack, QPoint(100, 50)).rgb(), QColor(Qt::red).rgb());
        stack.setRotateVal(120);
        QCOMPARE(pixelAt(stack, QPoint(100, 50)), QColor(Qt::blue));
    }

    void flipEndsOnTheTargetPage()
    {
        RotateStackedWidget stack(nullptr);
        fill(stack);
        QSignalSpy finished(&stack, &RotateStackedWidget::signal_RotateStackedWidget_Finished);
        // With three pages only 0 to 2 are valid. The refused call must not block the next one, or
        // the wait for a single signal would time out.
        stack.rotate(5); // out of range
        stack.rotate(1);
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(stack.currentIndex(), 1);
        QCOMPARE(stack.rotateVal(), 0.0f);
        QVERIFY(stack.currentWidget()->isVisible());
    }

    void fadeOutHidesAndRestoresTheOpacity()
    {
        QWidget window;
        window.show();
        AnimatWidget fader(nullptr);
        fader.setWidget(&window);
        fader.setStart(WIDGET_HIDE, 20);
        QTRY_VERIFY(!window.isVisible());
        QCOMPARE(window.windowOpacity(), 1.0);
    }

    void fadeInShowsTheWindow()
    {
        QWidget window;
        AnimatWidget fader(nullptr);
        fader.setWidget(&window);
        fader.setStart(WIDGET_SHOW, 20);
        // Checked without waiting: the window has to be visible from the start of the fade, not
        // from its end.
        QVERIFY(window.isVisible());
        QTRY_COMPARE(fader.getOpacityValue(), 1.0f);
        QCOMPARE(window.windowOpacity(), 1.0);
    }

    void lineAnimationRunsOnceAtATime()
    {
        QWidget target;
        target.move(0, 0);
        // The animation deletes itself, so the test must not. QPointer turns null at that moment,
        // which makes the deletion observable.
        QPointer<LineAnimation> line = new LineAnimation(&target, "pos");
        line->startLineAnimation(QPoint(0, 0), QPoint(100, 40), 30, 1, QEasingCurve::Linear);
        // Had this call been accepted, the target would not come to rest at (100, 40).
        line->startLineAnimation(QPoint(0, 0), QPoint(500, 500), 30, 1, QEasingCurve::Linear); // ignored
        QTRY_VERIFY(line.isNull());                                                            // deleted once done
        QCOMPARE(target.pos(), QPoint(100, 40));
    }
};

QTEST_MAIN(TestPageAnimations)
#include "tst_page_animations.moc"
