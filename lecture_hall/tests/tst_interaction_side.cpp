// The interaction side as a whole: its state after construction, the gate
// that refuses every action of a spectator, Reset, the tab sizes, and the
// chat room's drop-out and reconnect pages with their watchdog.
#include "UI/chat/annoucement.h"
#include "interaction_fixture.h"

#include <test_support/screen_scale_override.h>
#include <test_support/wait_for.h>
#include <widget_kit/my_text_edit.h>

#include <QCheckBox>
#include <QLabel>
#include <QMovie>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

using interaction_test::Classroom;
using interaction_test::row;

namespace {

// A notice row, used where a test needs some message in the chat and its content does not matter.
YBClassRoomHelp::ChatRoomMsgStruct notice(const QString &text)
{
    return row(YBClassRoomHelp::MSG_NOTICE, text);
}

// The page of the chat room area: 0 is the chat itself, 1 the error text with the button to log in
// again, 2 the loading picture during a reconnect.
int page(Classroom &room)
{
    return room.child<QStackedWidget>("stackedWidget_chatRoom")->currentIndex();
}

} // namespace

// Each test sets up a fresh Classroom, brings the side into a state through its public methods and
// reads the result from the child widgets. The reconnect tests depend on the watchdog, which runs
// from the start of a reconnect until a full success, a new drop or its own time-out.
class TestInteractionSide : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(useBuildSkin()); }

    // Nothing is called on the side before the checks, so they describe what construction alone
    // leaves behind. Whoever changes a default has to change it here too.
    void startState()
    {
        Classroom room;
        auto *tabs = room.child<QTabWidget>("tabWidget");
        QCOMPARE(tabs->currentWidget()->objectName(), QStringLiteral("tab_chat"));
        QCOMPARE(tabs->tabText(0), QStringLiteral("互动聊天"));
        // No number yet: the count in brackets appears once it is set, and Reset turns it into
        // 在线(0).
        QCOMPARE(tabs->tabText(1), QStringLiteral("在线"));
        QCOMPARE(page(room), 0);
        QVERIFY(!room.child("pushButton_raiseHand")->isEnabled());
        QVERIFY(room.child("widget_onWheat")->isHidden());
        QVERIFY(room.child("pushButton_send")->isEnabled());
        QVERIFY(room.side->canSendNow());
        QVERIFY(!room.side->isSpectator());
        QCOMPARE(room.child("pushButton_send")->toolTip(), QStringLiteral("按Enter发送消息,按Ctrl+Enter键换行"));
        QVERIFY(!room.side->announcementBar()->isOpen());
        QCOMPARE(room.child("listWidget_chat")->focusPolicy(), Qt::NoFocus);
        // 20 x 20 is the size at a scale of 100 %.
        for (const char *name : {"checkBox_face", "pushButton_cut", "pushButton_img", "pushButton_response",
                                 "pushButton_raiseHand", "pushButton_flower", "pushButton_clear"})
            QCOMPARE(room.child(name)->size(), QSize(20, 20));
    }

    // The chat tools above the input grow with the screen, as the chat around
    // them does: the buttons, the face picture's box and the row holding them
    // are half as large again at 150 % as at 100 %.
    void chatToolsFollowTheScreenScale()
    {
        for (const float scale : {1.0f, 1.5f}) {
            // Declared before the classroom, so the scale is in force while the widgets are built,
            // and the classroom is destroyed before the override goes.
            lumo_test::ScreenScaleOverride screen(scale);
            Classroom room;
            // The window is shown so that the layouts have run. The height of the row of buttons
            // is not settled before that.
            room.iface->getClassRoomUIPtr()->show();
            QVERIFY(QTest::qWaitForWindowExposed(room.iface->getClassRoomUIPtr().get()));
            // 20 x 20 at 100 % and 30 x 30 at 150 %.
            const QSize tool = QSize(20, 20) * scale;
            for (const char *name : {"checkBox_face", "pushButton_cut", "pushButton_img", "pushButton_response",
                                     "pushButton_raiseHand", "pushButton_flower", "pushButton_clear"})
                QCOMPARE(room.child(name)->size(), tool);
            auto *face = room.child<QCheckBox>("checkBox_face");
            // The picture is drawn as the check box's indicator, which is not a widget with a size
            // of its own, so the style is asked for its rectangle. The check box is passed along
            // so that its style sheet is taken into account.
            QStyleOptionButton option;
            option.initFrom(face);
            QCOMPARE(face->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, face).size(), tool);
            // 40 px at 100 %, 60 px at 150 %.
            QCOMPARE(room.child("widget_chatButtonGroup")->height(), qRound(40 * scale));
        }
    }

    // The tabs get their width from the style sheet, so its text is checked. For 334 px each of
    // the two tabs gets 166, which together is 2 px less than the full width.
    void tabSizeSplitsTheWidth()
    {
        Classroom room;
        room.side->setTabSize(334, 40);
        QCOMPARE(room.side->width(), 334);
        QVERIFY(room.child("tabWidget")->styleSheet().contains(QStringLiteral("width:166px;height:40px;")));
    }

    // One row for each button, so that every click meets a new classroom and the hint found
    // afterwards can come from that button alone.
    void spectatorIsRefusedEverywhere_data()
    {
        QTest::addColumn<QString>("button");
        for (const char *name :
             {"checkBox_face", "pushButton_cut", "pushButton_img", "pushButton_response", "pushButton_raiseHand",
              "pushButton_flower", "pushButton_clear", "pushButton_send", "pushButton_reflash"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }

    void spectatorIsRefusedEverywhere()
    {
        QFETCH(QString, button);
        Classroom room;
        // click() does nothing on a disabled button. The raise-hand button is made usable first,
        // so that its refusal comes from the spectator gate and not from the missing permission.
        room.iface->setAllowRaiseHand(true);
        room.side->setRaiseHandEnable(true);
        // One message in the chat, so that a refused clear can be told from one that worked.
        room.side->addChatMsg(row(YBClassRoomHelp::MSG_NOTICE, QStringLiteral("老师开始上课")), false);
        room.side->setClassSpectre(true);
        int requests = 0;
        // One counter for four kinds of request: whichever button is clicked, none of them may be
        // sent.
        connect(room.iface.get(), &ClassInterface::signal_ClassRoom_SendText, [&requests] { ++requests; });
        connect(room.iface.get(), &ClassInterface::signal_ClassRoom_SendFlower, [&requests] { ++requests; });
        connect(room.iface.get(), &ClassInterface::signal_ClassRoom_RaiseHand, [&requests] { ++requests; });
        connect(room.iface.get(), &ClassInterface::signal_ClassRoom_RefreshMember, [&requests] { ++requests; });
        // Gives the send button something to send, so that an empty input cannot be the reason for
        // the silence.
        room.child<MyTextEdit>("textEdit")->insertPlainText(QStringLiteral("1"));

        // Looked up as QAbstractButton, since the rows mix a check box with push buttons.
        auto *widget = room.side->findChild<QAbstractButton *>(button);
        QVERIFY(widget != nullptr);
        widget->click();
        QCOMPARE(room.hint(), QStringLiteral("您不是该班期学生，不能进行相应操作"));
        QCOMPARE(requests, 0);
        QCOMPARE(room.chatList()->count(), 1);
        QVERIFY(room.child("pushButton_flower")->isEnabled());
        // A refresh that goes through disables its button for a while. A refused one must not
        // start that cool-down.
        QVERIFY(room.child("pushButton_reflash")->isEnabled());
        QVERIFY(room.child<QWidget>("textEdit")->isEnabled());
    }

    // Fills the parts of the side one after another and then checks that a single Reset brings
    // them back.
    void resetEmptiesTheSide()
    {
        Classroom room;
        room.side->setRaiseHandEnable(true);
        YBClassRoomHelp::WheatListStruct entry;
        entry.accid = QStringLiteral("a");
        room.side->updateWheatEntry(entry);
        room.side->addChatMsg(notice(QStringLiteral("一")), false);
        room.side->showAtaPrompt(QStringLiteral("乙"), QStringLiteral("@小明"), QStringLiteral("r"), false);
        room.side->insertInputText(QStringLiteral("草稿"));
        room.side->setOnLineNumber(QStringLiteral("12"));
        room.side->setMuteStatus(false, true);
        room.side->setChatRoomDisconnectHint(QStringLiteral("掉线"));
        // Started after the disconnect hint on purpose: the hint stops a running watchdog, and the
        // check below would then say nothing about Reset.
        room.side->startReconnectIMTimer();
        room.side->SetSendMsgTime(3);

        room.side->Reset();
        QCOMPARE(room.chatList()->count(), 0);
        QCOMPARE(room.child<QListWidget>("WheatListWidget")->count(), 0);
        // The side is not on the screen in this test, so visibility is asked relative to it.
        // isVisible() would be false in any case.
        QVERIFY(!room.side->mentionPrompt()->isVisibleTo(room.side));
        QVERIFY(room.side->mentions().isEmpty());
        QCOMPARE(room.child<QTabWidget>("tabWidget")->tabText(1), QStringLiteral("在线(0)"));
        QVERIFY(room.child("textEdit")->isEnabled());
        QVERIFY(!room.side->reconnectWatchdog()->isActive());
        // The announcement shows its empty text; the page stays as it was.
        QVERIFY(room.side->announcementBar()->textView()->toPlainText().contains(QStringLiteral("暂无公告")));
        // Page 1 comes from the disconnect hint above.
        QCOMPARE(page(room), 1);
    }

    // connected -> dropped -> reconnecting -> connected / dropped again.
    void reconnectPagesFollowTheResults()
    {
        Classroom room;
        QSignalSpy relogin(room.iface.get(), &ClassInterface::signal_ClassRoom_ReloginChatRoom);
        auto *error = room.child<QLabel>("label_chatRoomError");
        room.side->addChatMsg(notice(QStringLiteral("旧消息")), false);

        room.side->setChatRoomDisconnectHint(QStringLiteral("您已掉出聊天室,请重新进入!!！"));
        QCOMPARE(page(room), 1);
        QCOMPARE(error->text(), QStringLiteral("您已掉出聊天室,请重新进入!!！"));

        // The click does four things at once: it shows the loading page, asks for the new login,
        // empties the old messages and starts the watchdog.
        room.child<QToolButton>("toolButton_chatRoomReLogin")->click();
        QCOMPARE(page(room), 2);
        QCOMPARE(relogin.count(), 1);
        QCOMPARE(room.chatList()->count(), 0);
        QVERIFY(room.side->reconnectWatchdog()->isActive());
        QCOMPARE(room.child<QLabel>("label_chatLoading")->movie()->state(), QMovie::Running);

        // A result that is not a full success shows the chat page; the
        // watchdog goes on and later shows the time-out.
        room.side->setReloginChatRoomStatus(notice(QStringLiteral("进入失败")), true, false,
                                            QStringLiteral("进入失败"));
        QCOMPARE(page(room), 0);
        QCOMPARE(room.hint(), QStringLiteral("进入失败"));
        QCOMPARE(room.chatList()->count(), 1);
        QVERIFY(room.side->reconnectWatchdog()->isActive());
        // No further result arrives, so the watchdog runs out and brings up the error page with
        // its own text. After that it is stopped and does not fire again.
        LUMO_WAIT_COMPARE(page(room), 1, lumo_test::kWaitMs);
        QCOMPARE(error->text(), QStringLiteral("连接超时~，请重试"));
        QVERIFY(!room.side->reconnectWatchdog()->isActive());

        // Pressed twice: one watchdog, started again; success stops it.
        room.child<QToolButton>("toolButton_chatRoomReLogin")->click();
        // Both presses send a request, which makes three with the earlier one, but they share one
        // watchdog.
        room.child<QToolButton>("toolButton_chatRoomReLogin")->click();
        QCOMPARE(relogin.count(), 3);
        QVERIFY(room.side->reconnectWatchdog()->isActive());
        // With both flags true the result ends the reconnect, so no time-out can replace the chat
        // page later.
        room.side->setReloginChatRoomStatus(notice(QStringLiteral("重连成功")), true, true, QStringLiteral("重连成功"));
        QCOMPARE(page(room), 0);
        QVERIFY(!room.side->reconnectWatchdog()->isActive());
    }

    // The entries date from before the drop, so a successful reconnect clears them as well as the
    // messages.
    void reconnectResultEmptiesTheOnMicList()
    {
        Classroom room;
        room.side->setRaiseHandEnable(true);
        YBClassRoomHelp::WheatListStruct entry;
        entry.accid = QStringLiteral("a");
        room.side->updateWheatEntry(entry);
        room.side->setReloginChatRoomStatus(notice(QStringLiteral("x")), true, true, QStringLiteral("x"));
        QCOMPARE(room.child<QListWidget>("WheatListWidget")->count(), 0);
    }

    // A new drop ends the wait for the old reconnect. If the watchdog ran on, its time-out text
    // would later replace the reason shown here.
    void dropWhileTheWatchdogRunsStopsIt()
    {
        Classroom room;
        room.side->startReconnectIMTimer();
        QVERIFY(room.side->reconnectWatchdog()->isActive());
        room.side->setChatRoomDisconnectHint(QStringLiteral("掉线"));
        QVERIFY(!room.side->reconnectWatchdog()->isActive());
        QCOMPARE(room.child<QLabel>("label_chatRoomError")->text(), QStringLiteral("掉线"));
    }
};

QTEST_MAIN(TestInteractionSide)
#include "tst_interaction_side.moc"
