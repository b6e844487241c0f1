// The emoji picker: picture order, grid placement, clicks, showing and hiding,
// and the mirrored scroll bar.
#include "emoji.h"
#include "emoji/emoji_adapter.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QGridLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QWheelEvent>
#include <QtTest>

namespace {

// Returns the first Emoji among the top-level widgets, whichever adapter made it. A test must
// therefore have just one picker alive when it calls this; the adapters below are destroyed with
// their test and take their form along.
Emoji *formOf(EmojiAdapter &adapter)
{
    // The form is created with the adapter's parent; without one it is a
    // top-level widget of its own.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *emoji = qobject_cast<Emoji *>(widget))
            return emoji;
    }
    Q_UNUSED(adapter);
    return nullptr;
}

QAbstractButton *buttonAt(Emoji *form, int index)
{
    auto *group = form->findChild<QButtonGroup *>();
    return group ? group->button(index) : nullptr;
}

} // namespace

// Qt Test runs the private slots in order, and paths() once for each row of paths_data(). Clicks
// are made by code, so only the scroll bar test waits for the window to be exposed.
class TestEmojiPicker : public QObject
{
    Q_OBJECT

private slots:
    void paths_data()
    {
        // The rows sit at the edges of the numbering and the padding. Row and column follow from
        // ten buttons to a row: index 115 gives 115 / 10 = 11 and 115 % 10 = 5.
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        const QString base = QStringLiteral("./resources/ui/skin/Emoji/Emoji/emoji_");
        QTest::newRow("first") << 0 << base + "00.png" << 0 << 0;
        QTest::newRow("last two-digit") << 99 << base + "99.png" << 9 << 9;
        QTest::newRow("first three-digit") << 100 << base + "100.png" << 10 << 0;
        QTest::newRow("before the jump") << 115 << base + "115.png" << 11 << 5;
        QTest::newRow("after the jump") << 116 << base + "145.png" << 11 << 6;
        QTest::newRow("last") << 124 << base + "167.png" << 12 << 4;
    }

    void paths()
    {
        QFETCH(int, index);
        QFETCH(QString, path);
        QFETCH(int, row);
        QFETCH(int, column);

        QCOMPARE(Emoji::picturePaths().size(), 125);
        QCOMPARE(Emoji::picturePaths().at(index), path);

        EmojiAdapter adapter;
        Emoji *form = formOf(adapter);
        QVERIFY(form);
        QAbstractButton *button = buttonAt(form, index);
        QVERIFY(button);
        auto *grid = qobject_cast<QGridLayout *>(button->parentWidget()->layout());
        QVERIFY(grid);
        // getItemPosition() leaves these untouched for an index of -1, so a button missing from
        // the grid fails the comparison with -1.
        int r = -1, c = -1, rs = 0, cs = 0;
        grid->getItemPosition(grid->indexOf(button), &r, &c, &rs, &cs);
        QCOMPARE(r, row);
        QCOMPARE(c, column);
        QCOMPARE(button->size(), QSize(34, 34));

        QSignalSpy picked(&adapter, &EmojiAdapter::signal_imagePath);
        // click() needs no visible form: it goes through the button group to
        // slot_Emoji_buttonClicked() and out by the adapter.
        button->click();
        QCOMPARE(picked.count(), 1);
        QCOMPARE(picked.at(0).at(0).toString(), path);
    }

    void everyPictureIsThere()
    {
        // The build draws the pictures into the program folder beside the tests.
        const QDir program(QCoreApplication::applicationDirPath() + "/../bin");
        // The paths are relative, so they are resolved against the program folder and not the
        // working directory; the first missing one ends the test and is printed.
        for (const QString &path : Emoji::picturePaths())
            QVERIFY2(QFileInfo::exists(program.filePath(path)), qPrintable(path));
    }

    void showAndHide()
    {
        EmojiAdapter adapter;
        QSignalSpy closed(&adapter, &EmojiAdapter::signal_faceFormClose);
        QVERIFY(adapter.getHiddenStatus());
        QVERIFY(adapter.show(100, 80));
        QVERIFY(!adapter.getHiddenStatus());
        QCOMPARE(adapter.GetFaceFormRect(), QRect(100, 80, 380, 288));
        QVERIFY(adapter.show(300, 40));
        QCOMPARE(adapter.GetFaceFormRect(), QRect(300, 40, 380, 288));
        QVERIFY(adapter.close());
        QVERIFY(adapter.getHiddenStatus());
        QCOMPARE(closed.count(), 0); // hiding is not a close event

        adapter.show(0, 0);
        formOf(adapter)->close(); // as a click outside the popup does
        QCOMPARE(closed.count(), 1);
        QVERIFY(adapter.getHiddenStatus());
    }

    void aParentOwnsTheForm()
    {
        QWidget window;
        auto *adapter = new EmojiAdapter(&window);
        // The QPointer turns null when the form is destroyed. The window is still alive at that
        // check, so it is the adapter's destructor that is tested.
        QPointer<Emoji> form = window.findChild<Emoji *>();
        QVERIFY(form);
        delete adapter;
        QVERIFY(form.isNull());
    }

    void theSeparateBarMirrorsTheGrid()
    {
        EmojiAdapter adapter;
        Emoji *form = formOf(adapter);
        adapter.show(0, 0);
        QVERIFY(QTest::qWaitForWindowExposed(form));
        auto *area = form->findChild<QScrollArea *>("scrollArea");
        auto *separate = form->findChild<QScrollBar *>("verticalScrollBar");
        QScrollBar *own = area->verticalScrollBar();
        // Without room to scroll, both bars would stay at 0 and the next comparisons would prove
        // nothing.
        QVERIFY(own->maximum() > 0);
        QCOMPARE(separate->minimum(), own->minimum());
        QCOMPARE(separate->maximum(), own->maximum());

        separate->setValue(separate->maximum()); // dragged to the end
        QCOMPARE(own->value(), own->maximum());
        QAbstractButton *last = buttonAt(form, 124);
        const QPoint inViewport = last->mapTo(area->viewport(), QPoint(0, 0));
        QVERIFY(inViewport.y() >= 0 && inViewport.y() + last->height() <= area->viewport()->height());

        const QPoint centre = area->viewport()->rect().center();
        // A delta of 120 is one notch upward, which lowers the value, so the bar had to be at its
        // end before. The event goes to the viewport and moves the area's own bar; the separate
        // bar has to follow by the slot.
        QWheelEvent wheel(centre, area->viewport()->mapToGlobal(centre), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(area->viewport(), &wheel);
        QVERIFY(own->value() < own->maximum());
        QCOMPARE(separate->value(), own->value());
    }
};

// Supplies main() with the QApplication that widgets need.
QTEST_MAIN(TestEmojiPicker)
#include "tst_emoji_picker.moc"
