/*
 * Checks the small widgets of the kit (combo box, hint, label, line edit and slider) through what
 * a user of them can observe: sizes, positions, visibility, signals and clipboard. Mouse enter and
 * leave are sent as events, so no real pointer is needed. The menu test arms whenMenuOpens before
 * it sends the context menu event, because the open menu blocks that call. CloseCounter watches
 * from the application's event filters to count how often a hint is closed.
 */
#include "widget_kit/base_combo_box.h"
#include "widget_kit/base_hint.h"
#include "widget_kit/base_label.h"
#include "widget_kit/base_line_edit.h"
#include "widget_kit/base_slider.h"

#include <test_support/wait_for.h>

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace {

// Runs `inspect` on the popup menu as soon as it is open, then closes it.
void whenMenuOpens(const std::function<void(QMenu *)> &inspect)
{
    // Lives on the heap because it must outlast this function, which returns before the menu
    // opens. The lambda holds its own copy of `inspect` for the same reason.
    auto *poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, [poll, inspect] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (menu == nullptr)
            return;
        // Stopped before `inspect` runs, so that a nested event loop cannot start a second round.
        // deleteLater is used because the timer is still emitting the signal that runs this
        // lambda.
        poll->stop();
        poll->deleteLater();
        inspect(menu);
        menu->close();
    });
    poll->start();
}

// Matches the whole text exactly and returns nullptr when no action has it.
QAction *actionNamed(QMenu *menu, const QString &text)
{
    for (QAction *action : menu->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// Counts the closes of one widget as the application's event filters see
// them.
class CloseCounter : public QObject
{
public:
    explicit CloseCounter(const QObject *watched)
        : m_watched(watched)
    {
        // A filter on the application sees events for all objects in its thread before their
        // receivers do, hence the comparison with the watched widget.
        qApp->installEventFilter(this);
    }
    ~CloseCounter() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject *receiver, QEvent *event) override
    {
        if (receiver == m_watched && event->type() == QEvent::Close)
            ++count;
        // False lets the event go on to its receiver, so counting does not change how the widget
        // closes.
        return false;
    }
    int count = 0;

private:
    const QObject *m_watched;
};

} // namespace

class TestSmallWidgets : public QObject
{
    Q_OBJECT

private slots:
    void comboBoxTakesTheItemHeight()
    {
        BaseComboBox box(nullptr);
        box.addItems({"86", "852"});
        QVERIFY(qobject_cast<QListView *>(box.view()) != nullptr);
        box.setType(60);
        QCOMPARE(box.styleSheet().count("min-height:60px"), 2);
        // An unshown widget gets its style sheet on polishing; without this the size hint could
        // still ignore the minimum height.
        box.ensurePolished();
        QVERIFY2(box.sizeHint().height() >= 60, qPrintable(QString::number(box.sizeHint().height())));
    }

    void hintSizesItsRows_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("wraps");
        // A row holds 17 characters, counted and not measured, and the height is 20 per row plus
        // 20: 17 characters give 40, 18 give 60, and 35 (two full rows and one more) give 80.
        QTest::newRow("17 characters: one row") << QString(17, QChar(0x8BFE)) << 40 << false;
        QTest::newRow("18 characters: two rows") << QString(18, QChar(0x8BFE)) << 60 << true;
        QTest::newRow("35 characters: three rows") << QString(35, QLatin1Char('a')) << 80 << true;
    }

    void hintSizesItsRows()
    {
        QFETCH(QString, text);
        QFETCH(int, height);
        QFETCH(bool, wraps);
        QWidget window;
        BaseHint hint(&window);
        hint.setHint(text);
        auto *label = hint.findChild<QLabel *>("m_pHintLabel");
        QCOMPARE(label->text(), text);
        QCOMPARE(label->wordWrap(), wraps);
        QCOMPARE(hint.height(), height);

        QFont font("Microsoft YaHei");
        font.setPointSize(9);
        // A wrapping hint has a fixed width, that of this sample of 17 characters, while a single
        // row is as wide as its own text. Both get 20 more. The font here must equal the hint's,
        // or the widths differ.
        const QString measured = wraps ? QStringLiteral("这是要获取宽度和高度的字符串，，，") : text;
        QCOMPARE(hint.width(), QFontMetrics(font).horizontalAdvance(measured) + 20);
    }

    void unusedHintStaysHiddenWhenItsOwnerShows()
    {
        QWidget window;
        window.resize(400, 300);
        // Made before the window is shown on purpose: Qt shows a window's children along with it
        // unless they were hidden explicitly.
        BaseHint hint(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(!hint.isVisible());
        hint.setHint("已复制");
        QVERIFY(!hint.isVisible());
        // This call is what shows the hint. A minute is long enough that it cannot close before
        // the check.
        hint.startTimer(60000);
        QVERIFY(hint.isVisible());
    }

    void hintShowsCentredAndClosesItself()
    {
        QWidget window;
        window.resize(400, 300);
        window.show();
        BaseHint hint(&window);
        hint.setHint("已复制");
        hint.startTimer(60000);
        hint.startTimer(20); // a second call starts the time again
        QVERIFY(hint.isVisible());
        // Centred in x only; the top edge lies at half the window's height, 300 / 2 = 150. A hint
        // 100 wide would start at x 150.
        QCOMPARE(hint.pos(), QPoint((400 - hint.width()) / 2, 150));
        QTRY_VERIFY(!hint.isVisible());
    }

    // A toast closes once when its time is over, and nothing of it runs on.
    // Every close passes the application's event filters, where an open tool
    // tip takes any close for a reason to hide: a toast that went on closing
    // would take every tool tip of the program with it.
    void hintClosesOncePerShow()
    {
        QWidget window;
        window.resize(400, 300);
        window.show();
        BaseHint hint(&window);
        CloseCounter closes(&hint);
        hint.setHint("聊天室连接成功");
        constexpr int kPeriod = 20;
        // The second round shows that a closed hint can be started again, and that it adds exactly
        // one close: the running total is 1, then 2.
        for (int shown = 1; shown <= 2; ++shown) {
            hint.startTimer(kPeriod);
            QVERIFY(hint.isVisible());
            LUMO_WAIT_VERIFY(!hint.isVisible(), lumo_test::kWaitMs, QStringLiteral("the toast stays"));
            // Ten more periods, in which a timer that repeats would close it ten times more.
            QTest::qWait(10 * kPeriod);
            QCOMPARE(closes.count, shown);
            for (const QTimer *timer : hint.findChildren<QTimer *>())
                QVERIFY2(!timer->isActive(), "a timer of the toast still runs");
        }
    }

    void labelReportsTheMouse()
    {
        BaseLabel label(nullptr);
        QSignalSpy enter(&label, &BaseLabel::signal_BaseLabel_Enter);
        QSignalSpy leave(&label, &BaseLabel::signal_BaseLabel_Leave);
        QSignalSpy release(&label, &BaseLabel::signal_BaseLabel_Release);
        QEvent enterEvent(QEvent::Enter);
        QApplication::sendEvent(&label, &enterEvent);
        QTest::mouseRelease(&label, Qt::LeftButton);
        QEvent leaveEvent(QEvent::Leave);
        QApplication::sendEvent(&label, &leaveEvent);
        QCOMPARE(enter.count(), 1);
        QCOMPARE(release.count(), 1);
        QCOMPARE(leave.count(), 1);
    }

    void readOnlyLineEditMenuCopiesTheKeptSelection()
    {
        QWidget window;
        BaseLineEdit edit(&window);
        edit.setText("13800138000");
        edit.setReadOnly(true);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        edit.setFocus();
        edit.setSelection(0, 3);
        // Emptied so that older clipboard content cannot pass for the copied text.
        QApplication::clipboard()->clear();

        // If the menu never opened, the checks in the lambda would be skipped unnoticed; this flag
        // makes that a failure.
        bool inspected = false;
        whenMenuOpens([&](QMenu *menu) {
            inspected = true;
            QVERIFY(!actionNamed(menu, "剪切")->isEnabled());
            QVERIFY(!actionNamed(menu, "粘贴")->isEnabled());
            QAction *copy = actionNamed(menu, "复制");
            QVERIFY(copy->isEnabled());
            // The open menu took the focus; the selection is still there.
            QCOMPARE(edit.selectedText(), QStringLiteral("138"));
            copy->trigger();
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), edit.mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(&edit, &event);
        QVERIFY(inspected);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("138"));
    }

    // The counterpart to the menu case above: a selection survives the menu's popup but not a move
    // of the focus to another field.
    void lineEditDropsTheSelectionWhenTheFocusLeaves()
    {
        QWidget window;
        BaseLineEdit edit(&window);
        QLineEdit other(&window);
        other.move(0, 40);
        edit.setText("hello");
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        edit.setFocus();
        edit.selectAll();
        other.setFocus();
        QTRY_VERIFY(!edit.hasFocus());
        QCOMPARE(edit.selectedText(), QString());
    }

    void sliderLabelText_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << 0 << "0%";
        QTest::newRow("50") << 50 << "50%";
        // The label adds a percent sign to the value, except that 99 already reads as full.
        QTest::newRow("99 reads 100") << 99 << "100%";
        QTest::newRow("100") << 100 << "100%";
    }

    void sliderLabelText()
    {
        QFETCH(int, value);
        QFETCH(QString, text);
        BaseSlider slider(nullptr);
        slider.setTxtValue(value);
        QCOMPARE(slider.findChild<QLabel *>()->text(), text);
    }

    void sliderLabelFollowsTheHandle_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<QSize>("labelSize");
        // Slider 130 x 100, range 0..100, value 40.
        QTest::newRow("above") << 0 << QPoint((130 - 30) * 40 / 100, -4) << QSize(30, 20);
        QTest::newRow("above, higher") << 1 << QPoint((130 - 30) * 40 / 100, -6) << QSize(30, 20);
        // Upright, the label starts from the top, where the maximum is, so value 40 lies 60
        // percent of the way down: (100 - 20) * 60 / 100 = 48.
        QTest::newRow("left") << 2 << QPoint(-10, (100 - 20) * 60 / 100) << QSize(20, 20);
        QTest::newRow("right") << 3 << QPoint(20, (100 - 20) * 60 / 100) << QSize(20, 20);
    }

    void sliderLabelFollowsTheHandle()
    {
        QFETCH(int, position);
        QFETCH(QPoint, at);
        QFETCH(QSize, labelSize);
        BaseSlider slider(nullptr);
        slider.resize(130, 100);
        slider.setRange(0, 100);
        slider.setValue(40);
        // Called after size, range and value are set, since the expected place is worked out from
        // all three.
        slider.setShowHorizontal(static_cast<YBClassRoomHelp::SHOWSLIDERPOS>(position));
        slider.setTxtValue(7); // the place follows the slider's value, not the text
        auto *label = slider.findChild<QLabel *>();
        QCOMPARE(label->size(), labelSize);
        QCOMPARE(label->pos(), at);
    }

    void sliderLabelShowsOnlyUnderTheMouse()
    {
        QWidget window;
        BaseSlider slider(&window);
        // isVisible is true only when the parents are shown too, so without this the check after
        // the enter event could not succeed.
        window.show();
        auto *label = slider.findChild<QLabel *>();
        QVERIFY(!label->isVisible());
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(&slider, &enter);
        QVERIFY(label->isVisible());
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&slider, &leave);
        QVERIFY(!label->isVisible());
    }
};

QTEST_MAIN(TestSmallWidgets)
#include "tst_small_widgets.moc"
