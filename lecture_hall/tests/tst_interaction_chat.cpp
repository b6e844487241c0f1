// The chat tab of the interaction side: what the input sends and refuses, the
// cool-downs, the mute states, and how rows are added, trimmed, scrolled,
// recalled and found from the mention prompt.
#include "UI/base_chat_item/base_chat_widget.h"
#include "UI/chat/annoucement.h"
#include "interaction_fixture.h"

#include <test_support/modal_answerer.h>
#include <test_support/wait_for.h>
#include <widget_kit/my_text_browser.h>
#include <widget_kit/my_text_edit.h>

#include <QCheckBox>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTemporaryDir>

using interaction_test::Classroom;
using interaction_test::row;

namespace {

// Filled by the handlers that record() connects, with a separate member for each signal, so a test
// can tell a plain message from one that went out as a mention. A message is counted in texts or
// in mentionTexts, depending on which signal carried it.
struct Sent
{
    QStringList texts;
    QStringList mentionTexts;
    // Runs parallel to mentionTexts: entry i of both comes from the same emission. The map is
    // stored by value, so it keeps the keys as they were at the moment of sending.
    QList<QMap<QString, QString>> mentions;
    QStringList pictures;
    int flowers = 0;
};

// The lambdas are connected without a context object, so they run directly inside the emission.
// That is why tests can check the lists right after click() or keyClick() without spinning the
// event loop. The Sent is captured by reference, so one call per test is enough and later sends
// keep adding to it.
void record(Classroom &room, Sent &sent)
{
    QObject::connect(room.iface.get(), &ClassInterface::signal_ClassRoom_SendText,
                     [&sent](QString, QString text, QString &) { sent.texts << text; });
    QObject::connect(room.iface.get(), &ClassInterface::signal_ClassRoom_SendSpecialText,
                     [&sent](QString, QString text, QMap<QString, QString> &extend, QString &, bool) {
                         sent.mentionTexts << text;
                         sent.mentions << extend;
                     });
    QObject::connect(room.iface.get(), &ClassInterface::signal_ClassRoom_SendImage,
                     [&sent](QString, QString img, QString) { sent.pictures << img; });
    QObject::connect(room.iface.get(), &ClassInterface::signal_ClassRoom_SendFlower,
                     [&sent](QString) { ++sent.flowers; });
}

// Replaces whatever the input holds, including mention text put there earlier. insertPlainText()
// leaves the cursor behind the text, so a key pressed next acts at its end.
void typeText(MyTextEdit *edit, const QString &text)
{
    edit->setFocus();
    edit->clear();
    edit->insertPlainText(text);
}

// A PNG file of exactly `bytes` bytes (the picture, then padding after its end).
QString pictureOfSize(const QTemporaryDir &dir, qint64 bytes)
{
    // The size is part of the name, so two pictures of different sizes can live in the same
    // directory.
    const QString path = dir.filePath(QStringLiteral("pic-%1.png").arg(bytes));
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    image.save(path, "PNG");
    QFile file(path);
    file.open(QIODevice::Append);
    // A plain 40x30 picture compresses to far less than the sizes asked for, so the zeros make up
    // nearly the whole file. PNG readers stop at the end chunk and ignore what follows, so the
    // file still loads as a picture.
    file.write(QByteArray(int(bytes - file.size()), '\0'));
    file.close();
    // Measured after close(), when buffered bytes have reached the disk. An empty path tells the
    // caller that the size was missed, and must be checked before the path is used.
    return QFileInfo(path).size() == bytes ? path : QString();
}

// Recalled rows are hidden but stay in the list, so count() alone can't show that a recall worked.
int visibleRows(QListWidget *list)
{
    int count = 0;
    for (int i = 0; i < list->count(); ++i)
        count += list->item(i)->isHidden() ? 0 : 1;
    return count;
}

// Reads the text from the row's widget, not from the item. A row without a BaseChatWidget gives an
// empty string, so compare against a non-empty text to be sure that the row exists.
QString rowText(QListWidget *list, int index)
{
    auto *widget = qobject_cast<BaseChatWidget *>(list->itemWidget(list->item(index)));
    return widget != nullptr ? widget->textView()->toPlainText() : QString();
}

} // namespace

// Each test builds its own Classroom, so rows, timers and mute states don't carry over and the
// tests can run alone or in any order. Functions ending in _data fill the table for the test of
// the same name, which Qt Test then runs once per row.
class TestInteractionChat : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before the other slots and skips them all if it fails, so a missing skin
    // shows up as one failure here and not as many odd ones later.
    void initTestCase() { QVERIFY(useBuildSkin()); }

    // The two rows sit on both sides of the limit: 500 is the longest text accepted, 501 the
    // shortest refused.
    void textLimitIsFiveHundredCharacters_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("sent");
        QTest::newRow("500") << 500 << true;
        QTest::newRow("501") << 501 << false;
    }

    void textLimitIsFiveHundredCharacters()
    {
        QFETCH(int, length);
        QFETCH(bool, sent);
        Classroom room;
        Sent out;
        record(room, out);
        auto *edit = room.child<MyTextEdit>("textEdit");
        const QString text(length, QLatin1Char('a'));
        typeText(edit, text);
        room.child<QPushButton>("pushButton_send")->click();
        QCOMPARE(out.texts.size(), sent ? 1 : 0);
        if (sent) {
            QCOMPARE(out.texts.first(), text);
            // Only asks that the sent text is gone from the input, not that the input is empty.
            QVERIFY(edit->toPlainText() != text);
        } else {
            QCOMPARE(room.hint(), QStringLiteral("发送的内容过多，请逐条发送"));
            // A refused text has to stay in the input, so the user can shorten or split it without
            // typing it again.
            QCOMPARE(edit->toPlainText(), text);
        }
    }

    // Modifiers and keys travel as int, which QTest columns take without registering a metatype,
    // and are cast back in the test. The keypad's Enter is a key of its own and arrives with
    // KeypadModifier, so a check for Return without modifiers would miss it.
    void returnSendsAndCtrlOrShiftReturnBreaksTheLine_data()
    {
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("sends");
        QTest::newRow("Return") << int(Qt::NoModifier) << int(Qt::Key_Return) << true;
        QTest::newRow("Enter") << int(Qt::KeypadModifier) << int(Qt::Key_Enter) << true;
        QTest::newRow("Ctrl+Return") << int(Qt::ControlModifier) << int(Qt::Key_Return) << false;
        QTest::newRow("Shift+Return") << int(Qt::ShiftModifier) << int(Qt::Key_Return) << false;
    }

    void returnSendsAndCtrlOrShiftReturnBreaksTheLine()
    {
        QFETCH(int, modifiers);
        QFETCH(int, key);
        QFETCH(bool, sends);
        Classroom room;
        Sent out;
        record(room, out);
        auto *edit = room.child<MyTextEdit>("textEdit");
        typeText(edit, QStringLiteral("你好"));
        QTest::keyClick(edit, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        if (sends) {
            QCOMPARE(out.texts, QStringList{QStringLiteral("你好")});
        } else {
            QVERIFY(out.texts.isEmpty());
            // The break lands behind the text because typeText() left the cursor there. Comparing
            // the whole text also shows that a single line break was added.
            QCOMPARE(edit->toPlainText(), QStringLiteral("你好\n"));
        }
    }

    // The button's enabled state and canSendNow() are two separate things. Return has to obey the
    // second, or a change of the mute state during the cool-down would open a way round it.
    void sendCoolDownDisablesTheButtonAndReturn()
    {
        Classroom room;
        Sent out;
        record(room, out);
        auto *edit = room.child<MyTextEdit>("textEdit");
        auto *send = room.child<QPushButton>("pushButton_send");

        // No cool-down: the button never disables.
        typeText(edit, QStringLiteral("一"));
        send->click();
        QVERIFY(send->isEnabled());

        // Set only after the first send, so that the first message shows the behaviour without a
        // cool-down and the second one starts the timer.
        room.side->SetSendMsgTime(2);
        typeText(edit, QStringLiteral("二"));
        send->click();
        QVERIFY(!send->isEnabled());
        QVERIFY(!room.side->canSendNow());
        // Unmuting enables the button again, but Return waits for the timer.
        room.side->setMuteStatus(false, false);
        QVERIFY(send->isEnabled());
        // Typed after setMuteStatus(), because that call empties the input even when nothing is
        // muted.
        typeText(edit, QStringLiteral("三"));
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(out.texts, (QStringList{QStringLiteral("一"), QStringLiteral("二")}));
        LUMO_WAIT_VERIFY(room.side->canSendNow(), lumo_test::kWaitMs, QString());
        // The text isn't typed again: the Return refused during the cool-down must have left it in
        // the input unchanged, without adding a line break.
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(out.texts.last(), QStringLiteral("三"));
    }

    // An empty text in the last column stands for an input that is not muted. With both mutes set,
    // the message about the whole classroom wins over the personal one.
    void mutedInputShowsWhyAndDisablesTheButtons_data()
    {
        QTest::addColumn<bool>("myself");
        QTest::addColumn<bool>("all");
        QTest::addColumn<QString>("shown");
        QTest::newRow("free") << false << false << QString();
        QTest::newRow("myself") << true << false << QStringLiteral("您已被管理员禁言");
        QTest::newRow("all") << false << true << QStringLiteral("教室已被禁言");
        QTest::newRow("both") << true << true << QStringLiteral("教室已被禁言");
    }

    void mutedInputShowsWhyAndDisablesTheButtons()
    {
        QFETCH(bool, myself);
        QFETCH(bool, all);
        QFETCH(QString, shown);
        Classroom room;
        auto *edit = room.child<MyTextEdit>("textEdit");
        typeText(edit, QStringLiteral("草稿"));
        // Allows raising hands before the mute is applied, so that the state of that button
        // checked below follows from the mute alone.
        room.side->setRaiseHandEnable(true);
        room.side->setMuteStatus(myself, all);
        // With no mute the draft is still cleared; with a mute the reason replaces it. In neither
        // case does the draft survive the call.
        const bool free = shown.isEmpty();
        QCOMPARE(edit->isEnabled(), free);
        if (!free)
            QCOMPARE(edit->toPlainText(), shown);
        else
            QVERIFY(edit->toPlainText().isEmpty());
        // All seven must agree with the input in every row of the table. The name is passed as the
        // message, since a failure inside the loop would not tell which button it was.
        for (const char *name : {"pushButton_cut", "checkBox_face", "pushButton_img", "pushButton_response",
                                 "pushButton_flower", "pushButton_send", "pushButton_raiseHand"})
            QVERIFY2(room.child(name)->isEnabled() == free, name);
        // Clearing doesn't send anything, so it stays available in all four mute states.
        QVERIFY(room.child("pushButton_clear")->isEnabled());
    }

    void pictureLimitIsTwoMegabytes()
    {
        QTemporaryDir dir;
        Classroom room;
        auto *edit = room.child<MyTextEdit>("textEdit");
        // 2097152 is 2 x 1024 x 1024, the largest size accepted; one byte more is refused.
        const QString fits = pictureOfSize(dir, 2097152);
        const QString tooBig = pictureOfSize(dir, 2097153);
        QVERIFY(!fits.isEmpty() && !tooBig.isEmpty());

        QString chosen;
        // Stands in for the file dialog, which would block the test. The lambda reads chosen by
        // reference at each click, so assigning a new path is enough to pick another picture.
        room.side->setPictureChooser([&chosen](QWidget *) { return chosen; });
        chosen = fits;
        room.child<QPushButton>("pushButton_img")->click();
        QString text;
        QStringList pictures;
        edit->GetTextImageMsg(text, pictures);
        QCOMPARE(pictures.size(), 1);

        lumo_test::ModalAnswerer answerer;
        QString boxText;
        // Has to be set up before the click: the box is modal, so the test can't go on to close it
        // from the lines after click(). The text is gathered before close(), while the views still
        // exist.
        answerer.answerNext([&boxText](QWidget *modal) {
            const QList<QTextEdit *> views = modal->findChildren<QTextEdit *>();
            for (QTextEdit *view : views)
                boxText += view->toPlainText();
            modal->close();
        });
        chosen = tooBig;
        room.child<QPushButton>("pushButton_img")->click();
        QCOMPARE(answerer.answeredCount(), 1);
        QCOMPARE(boxText, QStringLiteral("您发送的图片超过2M，请重新选择图片发送"));
        edit->GetTextImageMsg(text, pictures);
        // The same list is passed in again, so a size of 1 shows both that the big picture was not
        // inserted and that the call doesn't add to what the list already held.
        QCOMPARE(pictures.size(), 1);
    }

    void picturesWaitForTheTeachersPermission()
    {
        Classroom room;
        bool asked = false;
        // Returning an empty path picks nothing; the flag alone shows whether the click got as far
        // as choosing a picture.
        room.side->setPictureChooser([&asked](QWidget *) {
            asked = true;
            return QString();
        });
        room.iface->setAllowSendImage(false);
        room.child<QPushButton>("pushButton_img")->click();
        QVERIFY(!asked);
        QCOMPARE(room.hint(), QStringLiteral("老师暂未开启发图片功能呦~"));
        room.iface->setAllowSendImage(true);
        room.child<QPushButton>("pushButton_img")->click();
        QVERIFY(asked);
    }

    // No teacher is in this classroom, so the click is answered with a hint. The button cools down
    // all the same and comes back by itself.
    void flowerCoolsDown()
    {
        Classroom room;
        Sent out;
        record(room, out);
        auto *flower = room.child<QPushButton>("pushButton_flower");
        flower->click();
        QVERIFY(!flower->isEnabled());
        QCOMPARE(room.hint(), QStringLiteral("老师不在，晚点再来送花吧~"));
        LUMO_WAIT_VERIFY(flower->isEnabled(), lumo_test::kWaitMs, QString());
    }

    void mentionDeletedFromTheTextIsNotSent()
    {
        Classroom room;
        Sent out;
        record(room, out);
        YBClassRoomHelp::ClassRoomMember teacher;
        teacher.accid = QStringLiteral("t1");
        teacher.nick = QStringLiteral("王老师");
        teacher.role = YBClassRoomHelp::ROLE_TEACHER;
        room.side->showMemberMenu(teacher);
        // Acts on the member last given to showMemberMenu(), so that call has to come first. The
        // argument 1 puts the mention into the input and notes it in mentions(), keyed by accid.
        room.side->slot_PersonnelOperatForm(1);
        // The two spaces after the name belong to the stored mention and reappear in the sent text
        // below.
        QCOMPARE(room.side->mentions().value(QStringLiteral("t1")), QStringLiteral("@王老师  "));

        auto *edit = room.child<MyTextEdit>("textEdit");
        edit->insertPlainText(QStringLiteral("请看"));
        room.child<QPushButton>("pushButton_send")->click();
        QCOMPARE(out.mentionTexts, QStringList{QStringLiteral("@王老师  请看")});
        QCOMPARE(out.mentions.first().keys(), QStringList{QStringLiteral("t1")});

        // The member is still remembered from showMemberMenu(). typeText() then wipes the mention
        // from the input, so the message must go out as plain text and the noted mention must be
        // dropped with it; otherwise t1 would be notified of a message that doesn't name him.
        room.side->slot_PersonnelOperatForm(1);
        typeText(edit, QStringLiteral("没有提到谁"));
        room.child<QPushButton>("pushButton_send")->click();
        QCOMPARE(out.texts, QStringList{QStringLiteral("没有提到谁")});
        QCOMPARE(out.mentionTexts.size(), 1);
        QVERIFY(room.side->mentions().isEmpty());
    }

    void rowsOfEveryKind()
    {
        Classroom room;
        QListWidget *list = room.chatList();
        // An empty text adds no row at all, which is why the indexes below start at the next
        // message.
        room.side->addChatMsg(row(YBClassRoomHelp::MSG_TEXT, QString(), QStringLiteral("甲")), false);
        QCOMPARE(list->count(), 0);
        room.side->addChatMsg(row(YBClassRoomHelp::MSG_TEXT, QStringLiteral("老师好"), QStringLiteral("甲"), "m1"),
                              false);
        room.side->addChatMsg(row(YBClassRoomHelp::MSG_FLOWER, QStringLiteral("乙 送给老师")), false);
        room.side->addChatMsg(row(YBClassRoomHelp::MSG_NOTICE, QStringLiteral("老师开始上课")), false);
        QCOMPARE(list->count(), 3);
        QCOMPARE(rowText(list, 0), QStringLiteral("甲：老师好"));
        // The item carries the sender's account under UserRole + 1 and the message id under
        // UserRole + 5. Changing these offsets breaks whoever reads them from the list.
        QCOMPARE(list->item(0)->data(Qt::UserRole + 1).toString(), QStringLiteral("acc-甲"));
        QCOMPARE(list->item(0)->data(Qt::UserRole + 5).toString(), QStringLiteral("m1"));
        // The flower line ends with its picture; the notice has none.
        auto *flower = qobject_cast<BaseChatWidget *>(list->itemWidget(list->item(1)));
        QVERIFY(flower->textView()->toHtml().contains(QStringLiteral("xianhua.png")));
        QVERIFY(!qobject_cast<BaseChatWidget *>(list->itemWidget(list->item(2)))
                     ->textView()
                     ->toHtml()
                     .contains(QStringLiteral("<img")));
    }

    // Trimming happens in one large step, not row by row. The list may grow to 201 rows; the next
    // one drops the oldest 101 (0 to 100), which leaves 101 to 200, and these 100 rows plus the
    // new one make 101.
    void twoHundredAndOneRowsAreTrimmedToOneHundredAndOne()
    {
        Classroom room;
        QListWidget *list = room.chatList();
        for (int i = 0; i < 201; ++i)
            room.side->addChatMsg(row(YBClassRoomHelp::MSG_NOTICE, QString::number(i)), false);
        QCOMPARE(list->count(), 201);
        room.side->addChatMsg(row(YBClassRoomHelp::MSG_NOTICE, QStringLiteral("new")), false);
        QCOMPARE(list->count(), 101);
        QCOMPARE(rowText(list, 0).trimmed(), QStringLiteral("101"));
        QCOMPARE(rowText(list, 100).trimmed(), QStringLiteral("new"));
    }

    void rowsOfOthersScrollOnlyNearTheBottom()
    {
        Classroom room;
        // Scroll ranges are only meaningful once the window is shown and laid out.
        room.iface->getClassRoomUIPtr()->show();
        QVERIFY(QTest::qWaitForWindowExposed(room.iface->getClassRoomUIPtr().get()));
        QListWidget *list = room.chatList();
        for (int i = 0; i < 40; ++i)
            room.side->addChatMsg(row(YBClassRoomHelp::MSG_TEXT, QStringLiteral("消息 %1").arg(i), "甲"), true);
        QScrollBar *bar = list->verticalScrollBar();
        // The range must be long enough for the positions set below to lie clearly inside or
        // outside the 24 px zone. The rows were added as own ones, so the list should also have
        // followed them to the bottom.
        LUMO_WAIT_VERIFY(bar->maximum() > 100, lumo_test::kWaitMs, QString());
        LUMO_WAIT_COMPARE(bar->value(), bar->maximum(), lumo_test::kWaitMs);

        // Within 24 px of the bottom: a row of someone else is brought into view.
        bar->setValue(bar->maximum() - 20);
        room.side->addChatMsg(row(YBClassRoomHelp::MSG_TEXT, QStringLiteral("近"), "乙"), false);
        QCOMPARE(list->currentRow(), list->count() - 1);

        // Further up: the reader stays where he is, also for a mention of him.
        bar->setValue(bar->maximum() - 200);
        // Read back from the bar, not computed, because setValue() clamps to the range.
        const int reading = bar->value();
        room.side->addChatMsg(row(YBClassRoomHelp::MSG_TEXT, QStringLiteral("远"), "乙"), false);
        room.side->addAtaChatMsg(row(YBClassRoomHelp::MSG_MENTION, QStringLiteral("@小明 看"), "乙"), {},
                                 QStringLiteral("row-x"), true);
        // Lets a scroll that was only posted take place now, so the next check can't pass merely
        // because it came too early.
        QCoreApplication::processEvents();
        QCOMPARE(bar->value(), reading);
        // An own row, or a mention of others, goes to the bottom.
        room.side->addAtaChatMsg(row(YBClassRoomHelp::MSG_MENTION, QStringLiteral("@丙 看"), "乙"), {},
                                 QStringLiteral("row-y"), false);
        LUMO_WAIT_COMPARE(bar->value(), bar->maximum(), lumo_test::kWaitMs);
    }

    // A long message wraps at the width of the list, not in a narrow box.
    void rowsWrapAtTheListsWidth()
    {
        Classroom room;
        room.iface->getClassRoomUIPtr()->show();
        QVERIFY(QTest::qWaitForWindowExposed(room.iface->getClassRoomUIPtr().get()));
        QListWidget *list = room.chatList();
        // Chinese text can break between any two characters, so the wrapped width shows the width
        // the row was given and not the length of some word.
        room.side->addChatMsg(row(YBClassRoomHelp::MSG_TEXT, QString(90, QChar(0x6587)), "甲"), false);
        room.side->addChatMsg(row(YBClassRoomHelp::MSG_TEXT, QStringLiteral("好"), "乙"), false);
        auto *longRow = qobject_cast<BaseChatWidget *>(list->itemWidget(list->item(0)));
        auto *shortRow = qobject_cast<BaseChatWidget *>(list->itemWidget(list->item(1)));
        // The row's own margins (21 px before, 20 after) are all it leaves out.
        const int available = list->viewport()->width() - 41;
        // Retried because the width settles only after layout events; the 2 px allow for rounding.
        QTRY_VERIFY2(longRow->textView()->width() >= available - 2,
                     qPrintable(QStringLiteral("%1 of %2").arg(longRow->textView()->width()).arg(available)));
        const int tall = longRow->height();
        // More than one and a half times the height of a one-line row, so the text must have
        // wrapped: with a short row of 40 px, the long one has to be over 60.
        QVERIFY(tall > 3 * shortRow->height() / 2);
        // QListWidget places rows by the item's size hint, not by the widget's height. If the two
        // differ, rows overlap or leave gaps.
        QCOMPARE(list->item(0)->sizeHint().height(), tall);
    }

    // One message can fill several rows, here a text and a picture sharing the id m1, and a recall
    // has to reach all of them. The rows are hidden, not removed, so the count stays 3 and the
    // indexes of later rows don't shift.
    void recallHidesEveryRowOfTheMessage()
    {
        Classroom room;
        QListWidget *list = room.chatList();
        room.side->addChatMsg(row(YBClassRoomHelp::MSG_TEXT, QStringLiteral("a"), "甲", "m1"), false);
        room.side->addChatMsg(row(YBClassRoomHelp::MSG_PICTURE, QStringLiteral("/nowhere.png"), "甲", "m1"), false);
        room.side->addChatMsg(row(YBClassRoomHelp::MSG_TEXT, QStringLiteral("b"), "乙", "m2"), false);
        room.side->DelRecallMsgInfo(QStringLiteral("m1"));
        QCOMPARE(list->count(), 3);
        QCOMPARE(visibleRows(list), 1);
        QVERIFY(!list->item(2)->isHidden());
    }

    void mentionPromptLeadsToItsRow()
    {
        Classroom room;
        QListWidget *list = room.chatList();
        // The key row-1 is stored with the row here; the prompt gets the same key later and uses
        // it to find the row, however many rows have followed.
        room.side->addAtaChatMsg(row(YBClassRoomHelp::MSG_MENTION, QStringLiteral("@小明 过来"), "乙"), {},
                                 QStringLiteral("row-1"), true);
        for (int i = 0; i < 5; ++i)
            room.side->addChatMsg(row(YBClassRoomHelp::MSG_NOTICE, QString::number(i)), false);
        // Without a name there is nobody to announce, so no prompt is created.
        room.side->showAtaPrompt(QString(), QStringLiteral("x"), QStringLiteral("row-1"), false);
        QVERIFY(room.side->mentionPrompt() == nullptr);

        room.side->showAtaPrompt(QStringLiteral("乙"), QStringLiteral("@小明 过来"), QStringLiteral("row-1"), false);
        AtaPrompt *prompt = room.side->mentionPrompt();
        QVERIFY(prompt != nullptr);
        QVERIFY(prompt->promptLabel()->toolTip().contains(QStringLiteral("乙：@小明 过来")));
        QTest::mouseClick(prompt->promptLabel(), Qt::LeftButton);
        QCOMPARE(room.child<QTabWidget>("tabWidget")->currentIndex(), 0);
        QCOMPARE(list->currentRow(), 0);
        // The window isn't shown in this test, so isVisible() would be false regardless.
        // isVisibleTo() tells whether the prompt itself was hidden.
        QVERIFY(!prompt->isVisibleTo(room.side));
        // The jump makes the chat tab current first, from whatever tab.
        list->setCurrentRow(3);
        room.child<QTabWidget>("tabWidget")->setCurrentIndex(1);
        room.side->slot_AtaPrompt_click(QStringLiteral("row-1"));
        QCOMPARE(room.child<QTabWidget>("tabWidget")->currentIndex(), 0);
        QCOMPARE(list->currentRow(), 0);
        QVERIFY(!prompt->isVisibleTo(room.side));

        // Closing removes it; the next mention makes a new one.
        QPointer<AtaPrompt> closed = prompt;
        // The prompt may be deleted only when the event loop runs, hence the wait on a QPointer,
        // which turns null by itself. The raw pointer must not be used from here on.
        room.side->slot_AtaPrompt_close();
        LUMO_WAIT_VERIFY(closed.isNull(), lumo_test::kWaitMs, QString());
        // The last argument marks a picture: the tooltip then shows a placeholder in place of the
        // text "x".
        room.side->showAtaPrompt(QStringLiteral("丙"), QStringLiteral("x"), QStringLiteral("row-2"), true);
        QVERIFY(room.side->mentionPrompt()->promptLabel()->toolTip().contains(QStringLiteral("丙：[图片]")));
    }

    void mentionPromptStaysOnTheChatPage()
    {
        Classroom room;
        QWidget *window = room.iface->getClassRoomUIPtr().get();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        auto *tabs = room.child<QTabWidget>("tabWidget");
        auto *search = room.child<QLineEdit>("lineEdit_search");
        room.side->showAtaPrompt(QStringLiteral("乙"), QStringLiteral("@小明 过来"), QStringLiteral("row-1"), false);
        AtaPrompt *prompt = room.side->mentionPrompt();
        QVERIFY(prompt->isVisibleTo(room.side));
        QVERIFY(prompt->mapTo(tabs, QPoint(0, 0)).y() > tabs->tabBar()->geometry().bottom());
        // Works out the positions anew at each call, so it can be asked again after a change of
        // tab or a new mention.
        const auto coversSearch = [&] {
            const QRect field(search->mapTo(tabs, QPoint(0, 0)), search->size());
            return prompt->isVisibleTo(room.side) && prompt->geometry().intersects(field);
        };

        // On the member tab the search field stays free.
        tabs->setCurrentWidget(room.child("tab_member"));
        QVERIFY(search->isVisibleTo(room.side));
        QVERIFY(!prompt->isVisibleTo(room.side));
        QVERIFY(!coversSearch());
        // A mention arriving meanwhile waits for the chat page.
        room.side->showAtaPrompt(QStringLiteral("丙"), QStringLiteral("@小明 看黑板"), QStringLiteral("row-2"), false);
        QVERIFY(!prompt->isVisibleTo(room.side));
        QVERIFY(!coversSearch());
        tabs->setCurrentWidget(room.child("tab_chat"));
        QVERIFY(prompt->isVisibleTo(room.side));
        QVERIFY(prompt->promptLabel()->toolTip().contains(QStringLiteral("丙：@小明 看黑板")));

        // Once clicked it stays away, whichever tab comes next.
        QTest::mouseClick(prompt->promptLabel(), Qt::LeftButton);
        QVERIFY(!prompt->isVisibleTo(room.side));
        // Being hidden by a change of tab and being dismissed by a click are different states:
        // coming back to the chat tab undoes the first but must not undo the second.
        tabs->setCurrentWidget(room.child("tab_member"));
        tabs->setCurrentWidget(room.child("tab_chat"));
        QVERIFY(!prompt->isVisibleTo(room.side));
    }

    // The prompt takes its own room above the chat: no row of the list, the
    // first one or any later one scrolled to the top, lies under it.
    void mentionPromptLeavesTheTopRowInSight()
    {
        Classroom room;
        QWidget *window = room.iface->getClassRoomUIPtr().get();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QListWidget *list = room.chatList();
        for (int i = 0; i < 30; ++i)
            room.side->addChatMsg(row(YBClassRoomHelp::MSG_TEXT, QStringLiteral("第%1行").arg(i), "乙"), false);
        list->scrollToTop();
        room.side->showAtaPrompt(QStringLiteral("乙"), QStringLiteral("@小明 过来"), QStringLiteral("row-1"), false);
        AtaPrompt *prompt = room.side->mentionPrompt();
        QVERIFY(prompt->isVisibleTo(room.side));
        // Showing the prompt moves the list down; the layout has to run before positions are
        // compared.
        QCoreApplication::processEvents();
        const QRect promptArea(prompt->mapTo(room.side, QPoint(0, 0)), prompt->size());
        const QRect firstRow = list->visualItemRect(list->item(0));
        // An empty rectangle intersects nothing, so without this check the next one would pass for
        // a row that isn't laid out.
        QVERIFY(!firstRow.isEmpty());
        // visualItemRect() is relative to the viewport, so both areas are mapped to the
        // interaction side before they are compared.
        QVERIFY2(!promptArea.intersects(QRect(list->viewport()->mapTo(room.side, firstRow.topLeft()), firstRow.size())),
                 "the prompt covers the first row");
        // Checks the whole viewport as well, which covers any row that may be scrolled to the top,
        // not just the first.
        const QRect shownRows(list->viewport()->mapTo(room.side, QPoint(0, 0)), list->viewport()->size());
        QVERIFY2(!promptArea.intersects(shownRows), "the prompt covers the top of the list");
    }

    void announcementOpensWithItsText()
    {
        Classroom room;
        room.side->updateAnnoucement(QStringLiteral("明天停课"));
        QVERIFY(room.side->announcementBar()->isOpen());
        // Looks for the text inside the view, so the bar is free to add words of its own around
        // it.
        QVERIFY(room.side->announcementBar()->textView()->toPlainText().contains(QStringLiteral("明天停课")));
    }
};

// Creates the QApplication that the widgets need and runs the slots. The moc file has to be
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestInteractionChat)
#include "tst_interaction_chat.moc"
