/*
 * Checks how SimpleTextEdit limits its length, treats markup, shows its hint and drives its
 * context menu, by acting on real widgets and reading back text, cursor and action states. The
 * length tests put a QSignalSpy on signal_MyTextMaxLength, set up after the starting text so that
 * it counts just the reports of the change under test. The menu test goes through a helper that
 * must arm a timer before it opens the menu, because the menu holds the caller until it closes.
 * Focus and menu tests need a window on screen; the others work on an unshown field.
 */
#include <widget_kit/simple_text_edit.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

class TestSimpleTextEdit : public QObject
{
    Q_OBJECT
private slots:
    void cutsToMaximum_data();
    void cutsToMaximum();
    void typingPastMaximum();
    void pastedMarkupBecomesPlainText();
    void placeholder();
    void readOnlyMenu();
    void actionsFollowSelection();
};

void TestSimpleTextEdit::cutsToMaximum_data()
{
    QTest::addColumn<int>("maximum");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("result");
    QTest::addColumn<int>("cursorAfter");
    QTest::addColumn<int>("reports");
    // The surplus is taken from just before the cursor, not from the end of the text. Pasting at 2
    // gives "ab12345c", 8 characters with the cursor at 7; the 3 too many go from in front of it,
    // which leaves "ab12c" and the cursor at 4.
    QTest::newRow("cut where pasted") << 5 << "abc" << 2 << "12345"
                                      << "ab12c" << 4 << 1;
    QTest::newRow("fits") << 5 << "abc" << 3 << "de"
                          << "abcde" << 5 << 0;
    QTest::newRow("no limit") << 0 << "abc" << 3 << "12345"
                              << "abc12345" << 8 << 0;
    QTest::newRow("negative is no limit") << -1 << "abc" << 0 << "12"
                                          << "12abc" << 2 << 0;
    // A line break counts as one character: "a\nb\ncd" has 6, so with a maximum of 4 the "cd" goes
    // and the second break stays.
    QTest::newRow("lines count") << 4 << "a\nb" << 3 << "\ncd"
                                 << "a\nb\n"
                                 << 4 << 1;
}

void TestSimpleTextEdit::cutsToMaximum()
{
    QFETCH(int, maximum);
    QFETCH(QString, text);
    QFETCH(int, cursor);
    QFETCH(QString, pasted);
    QFETCH(QString, result);
    QFETCH(int, cursorAfter);
    QFETCH(int, reports);

    SimpleTextEdit edit;
    edit.SetTextMaxLength(maximum);
    edit.setPlainText(text);
    // setPlainText puts the cursor back at the start, so the position can be set only after the
    // text.
    QTextCursor position = edit.textCursor();
    position.setPosition(cursor);
    edit.setTextCursor(position);
    QSignalSpy cut(&edit, &SimpleTextEdit::signal_MyTextMaxLength);
    QApplication::clipboard()->setText(pasted);
    edit.paste();
    QCOMPARE(edit.toPlainText(), result);
    QCOMPARE(edit.textCursor().position(), cursorAfter);
    QCOMPARE(cut.count(), reports);
}

void TestSimpleTextEdit::typingPastMaximum()
{
    SimpleTextEdit edit;
    edit.SetTextMaxLength(300);
    edit.setPlainText(QString(300, QLatin1Char('x')));
    edit.moveCursor(QTextCursor::End);
    QSignalSpy cut(&edit, &SimpleTextEdit::signal_MyTextMaxLength);
    // The field is exactly full and the cursor is at its end, so the 301st character, the typed
    // one, is the one cut.
    QTest::keyClick(&edit, Qt::Key_Y);
    QCOMPARE(edit.toPlainText(), QString(300, QLatin1Char('x')));
    QCOMPARE(cut.count(), 1);

    // A change that leaves the cursor at the start is cut at the end instead,
    // and never leaves more than the maximum.
    edit.SetTextMaxLength(3);
    edit.setPlainText(QStringLiteral("abcdef"));
    QCOMPARE(edit.toPlainText(), QStringLiteral("abc"));
}

void TestSimpleTextEdit::pastedMarkupBecomesPlainText()
{
    SimpleTextEdit edit;
    edit.SetTextMaxLength(4);
    // As text this is "bold<i>", 7 characters, so the maximum of 4 forces a cut.
    edit.insertHtml(QStringLiteral("<b>bold</b>&lt;i&gt;"));
    // The cut text is set back as plain text: markup that was escaped stays text.
    QCOMPARE(edit.toPlainText(), QStringLiteral("bold"));
    edit.clear();
    edit.SetTextMaxLength(12);
    edit.insertPlainText(QStringLiteral("x"));
    // Decoded, this adds "<b>y</b>z" to the "x", 10 characters in all. That is within 12, so
    // nothing is cut yet and the tags stand in the field as literal text.
    edit.insertHtml(QStringLiteral("&lt;b&gt;y&lt;/b&gt;z<b>"));
    QCOMPARE(edit.toPlainText(), QStringLiteral("x<b>y</b>z"));
    edit.SetTextMaxLength(5);
    edit.moveCursor(QTextCursor::End);
    // The text becomes "x<b>y</b>zw" with 11 characters, and the 6 before the cursor go. If the
    // remaining "x<b>y" were set back as HTML, the literal tag would turn into formatting and
    // vanish from the text.
    edit.insertPlainText(QStringLiteral("w"));
    QCOMPARE(edit.toPlainText(), QStringLiteral("x<b>y"));
    QVERIFY(!edit.toHtml().contains(QLatin1String("font-weight:600")));
}

void TestSimpleTextEdit::placeholder()
{
    QWidget window;
    auto *edit = new SimpleTextEdit(&window);
    auto *other = new QLineEdit(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    other->setFocus();
    // A widget has the focus only once its window is active, and activation arrives through the
    // event loop, so this is polled.
    QTRY_VERIFY(other->hasFocus());
    const QString hint = QStringLiteral("请输入");
    edit->SetPlaceholderText(hint);
    // The hint is the field's real content while it shows, so toPlainText returns it like typed
    // text.
    QCOMPARE(edit->toPlainText(), hint);

    edit->setFocus();
    QTRY_VERIFY(edit->hasFocus());
    QCOMPARE(edit->toPlainText(), QString());
    other->setFocus();
    QTRY_COMPARE(edit->toPlainText(), hint);

    // Focus entering clears it; typed text stays over focus changes.
    edit->setFocus();
    QTRY_COMPARE(edit->toPlainText(), QString());
    QTest::keyClicks(edit, QStringLiteral("ok"));
    other->setFocus();
    QTRY_VERIFY(other->hasFocus());
    QCOMPARE(edit->toPlainText(), QStringLiteral("ok"));
}

// Runs the field's context menu and returns the enabled state of its actions.
static QList<bool> menuActionStates(SimpleTextEdit &edit, QStringList &texts)
{
    QList<bool> states;
    // Has to be queued before the event is sent: sendEvent does not return while the menu is open,
    // and the timer fires inside the menu's own event loop. Without an open popup the list stays
    // empty and the caller's comparison fails.
    QTimer::singleShot(0, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (QAction *action : menu->actions()) {
            texts << action->text();
            states << action->isEnabled();
        }
        menu->close();
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), edit.mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(edit.viewport(), &event);
    return states;
}

void TestSimpleTextEdit::readOnlyMenu()
{
    SimpleTextEdit edit;
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    QStringList texts;
    QCOMPARE(menuActionStates(edit, texts), (QList<bool>{true, true, true}));
    QCOMPARE(texts, (QStringList{"剪切", "复制", "粘贴"}));
    edit.SetReadOnly(true);
    // The helper appends to the list, so old entries must go before it is used again.
    texts.clear();
    QCOMPARE(menuActionStates(edit, texts), (QList<bool>{false, true, false}));
}

void TestSimpleTextEdit::actionsFollowSelection()
{
    SimpleTextEdit edit;
    edit.setPlainText(QStringLiteral("abc"));
    QList<QAction *> actions = edit.findChildren<QAction *>();
    QCOMPARE(actions.size(), 3);
    for (QAction *action : actions)
        QVERIFY(action->isEnabled());
    // Cut and copy start enabled although nothing is selected, as the loop above shows. They turn
    // off when a selection goes away, so one has to be made first and then cleared.
    edit.selectAll();
    QTextCursor none = edit.textCursor();
    none.clearSelection();
    edit.setTextCursor(none);
    // Compared by text, so the order in which findChildren returns the actions does not matter;
    // paste alone stays enabled without a selection.
    for (QAction *action : actions)
        QCOMPARE(action->isEnabled(), action->text() == QStringLiteral("粘贴"));
    edit.selectAll();
    for (QAction *action : actions)
        QVERIFY(action->isEnabled());
}

QTEST_MAIN(TestSimpleTextEdit)
#include "tst_simple_text_edit.moc"
