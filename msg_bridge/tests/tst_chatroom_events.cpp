// Classroom events from the chat room, end to end: each custom message from
// the backend to the bridge's signal, with the sender check, the room check
// and the room flags the switches set.

#include "chatroom_fixture.h"

using namespace room_test;

namespace {

// fromStdString reads the bytes as UTF-8, which keeps texts such as 我 and 公告 whole when the
// handlers below build their lines.
QString s(const std::string &text)
{
    return QString::fromStdString(text);
}

} // namespace

// Each connected signal becomes one line of text in raised, and the tests compare that list whole.
// A missing signal, a second one or a wrong argument therefore fails the same comparison. A signal
// that init does not connect leaves no line and goes unnoticed here.
class TestChatRoomEvents : public QObject
{
    Q_OBJECT

    std::unique_ptr<MsgBridge> bridge;
    // Holds the lines in the order the signals arrive. One test object serves all rows, so init
    // has to empty the list each time.
    QStringList raised;

    void record(const QString &line) { raised << line; }

    // For signals that carry a room and a bool. The bool is written as a digit, so a picture
    // switch with false gives "picture", the room number and 0. The lambda keeps name as a bare
    // pointer, so callers must pass text that outlives the connection; init passes string
    // literals.
    template<class Signal>
    void onSwitch(Signal signal, const char *name)
    {
        connect(bridge.get(), signal, this, [this, name](qint64 room, bool flag) {
            record(QStringLiteral("%1 %2 %3").arg(name).arg(room).arg(flag));
        });
    }
    // For signals that carry a room and three texts. An empty text still gets its separating
    // blank: without nickname and icon the line ends in two blanks, without the icon alone in one.
    // The expected texts in relays_data must keep these blanks.
    template<class Signal>
    void onMember(Signal signal, const char *name)
    {
        connect(bridge.get(), signal, this,
                [this, name](qint64 room, std::string accid, std::string nick, std::string head) {
                    record(QStringLiteral("%1 %2 %3 %4 %5").arg(name).arg(room).arg(s(accid), s(nick), s(head)));
                });
    }

private slots:
    // Qt Test calls this before each test function and each data row. The connections belong to
    // the bridge made here and end with it, so a later row does not get its lines twice.
    void init()
    {
        bridge = loggedInBridge();
        QVERIFY(bridge);
        QVERIFY(enterRoom(*bridge));
        // Teacher events from kTeacher count because of this call. managerFromMemberList shows the
        // opposite case, an account that is not named here and gets nothing through until the
        // member list marks it as a manager.
        bridge->ChatRoom_SetPrivilegedAccounts({kTeacher});
        raised.clear();
        onSwitch(&MsgBridge::signal_ChatRoomAllowSendPicture, "picture");
        onSwitch(&MsgBridge::signal_ChatRoomAllowRaiseHand, "hands");
        onSwitch(&MsgBridge::signal_ChatRoomAllowJoinQQGroup, "group");
        onSwitch(&MsgBridge::signal_ChatRoomAllowShowSysNotice, "notice");
        onSwitch(&MsgBridge::signal_RecivceRoomAllMemberMute, "mute");
        onMember(&MsgBridge::signal_ChatRoomRaiseHand, "raise");
        onMember(&MsgBridge::signal_ChatRoomAgreeRaiseHand, "agree");
        onMember(&MsgBridge::signal_ChatRoomEndRaiseHand, "end");
        onMember(&MsgBridge::signal_ChatRoomTeaKickRaiseHand, "kick");
        onMember(&MsgBridge::signal_ChatRoomTeachInitiativeWheat, "invite");
        onMember(&MsgBridge::signal_ChatRoomStuAcceptWheat, "accept");
        onMember(&MsgBridge::signal_ChatRoomStuRejectWheat, "reject");
        onMember(&MsgBridge::signal_ChatRoomStuConnectWheat, "connect");
        onMember(&MsgBridge::signal_ChatRoomMixStreamFail, "mixfail");
        onMember(&MsgBridge::signal_ChatRoompushStreamFail, "pushfail");
        connect(bridge.get(), &MsgBridge::signal_ChatRoomRecivceFlower, this,
                [this](qint64 room, std::string accid, std::string nick) {
                    record(QStringLiteral("flower %1 %2 %3").arg(room).arg(s(accid), s(nick)));
                });
        connect(bridge.get(), &MsgBridge::signal_ChatRoomClassStart, this,
                [this](qint64 room, qint64 id, int type, qint64 course, std::string nick, std::string head) {
                    // arg() fills the lowest marker still left, so the numbers go in first and the
                    // two texts last, in one call. A nickname that itself contained "%2" would
                    // otherwise catch a later number.
                    record(QStringLiteral("start %1 %2 %3 %4 %5 %6")
                               .arg(room)
                               .arg(id)
                               .arg(type)
                               .arg(course)
                               .arg(s(nick), s(head)));
                });
        connect(bridge.get(), &MsgBridge::signal_ChatRoomClassOver, this, [this](qint64 room, qint64 course, bool out) {
            record(QStringLiteral("over %1 %2 %3").arg(room).arg(course).arg(out));
        });
        connect(bridge.get(), &MsgBridge::signal_ChatRoomMoreThanTwoHours, this,
                [this](qint64 room, qint64 course) { record(QStringLiteral("twohours %1 %2").arg(room).arg(course)); });
        connect(bridge.get(), &MsgBridge::signal_ChatRoomUpdateAnnoutcement, this,
                [this](qint64 room, std::string text, std::string accid, std::string nick) {
                    record(QStringLiteral("announce %1 %2 %3 %4").arg(room).arg(s(text), s(accid), s(nick)));
                });
        connect(bridge.get(), &MsgBridge::signal_RecivceRoomColor, this,
                [this](qint64 room, std::string accid, int color) {
                    record(QStringLiteral("tag %1 %2 %3").arg(room).arg(s(accid)).arg(color));
                });
        connect(bridge.get(), &MsgBridge::signal_ChatRoomReceiveDelRecallMsgInfo, this,
                [this](qint64 room, std::string student, std::string msg, std::string teacher) {
                    record(QStringLiteral("recall %1 %2 %3 %4").arg(room).arg(s(student), s(msg), s(teacher)));
                });
    }
    // Dropping the bridge makes the next row log in and enter the room afresh. idle() comes first,
    // while the bridge and its handlers still exist.
    void cleanup()
    {
        idle();
        bridge.reset();
    }

    // An empty expected text means that no signal may be raised. The sender column is the account
    // the message comes from, while accid inside the attachment is the member the event names; the
    // student rows turn on whether the two agree.
    void relays_data()
    {
        QTest::addColumn<QString>("attachment");
        QTest::addColumn<QString>("sender");
        QTest::addColumn<QString>("expected");
        const QString room = QString::number(kRoom);
        // Replaces each capital R in the expected text with the room number, so "hands R 1"
        // becomes "hands", kRoom and 1. An expected text must not use a capital R for anything
        // else. The attachment is left as written.
        auto row = [&room](const char *name, const char *attachment, const char *sender, const char *expected) {
            QTest::newRow(name) << QString::fromUtf8(attachment) << QString::fromLatin1(sender)
                                << QString::fromUtf8(expected).replace(QLatin1String("R"), room);
        };
        // The teacher's side: from the named teacher, the creator or a manager.
        row("picture", R"({"msgType":"allowSendPicture","allow":false})", "teacher9", "picture R 0");
        row("hands", R"({"msgType":"allowRaiseHand","allow":true})", "teacher9", "hands R 1");
        // Sent by creator0, which init does not name as privileged: the room's creator is accepted
        // without being listed.
        row("group", R"({"msgType":"allowJoinQQGroup","allow":false})", "creator0", "group R 0");
        row("notice", R"({"msgType":"allowShowSysNotice","allow":true})", "teacher9", "notice R 1");
        row("agree", R"({"msgType":"agreeRaiseHand","accid":"stu2","nickname":"N","headIcon":"h"})", "teacher9",
            "agree R stu2 N h");
        // A nickname or icon missing from the attachment does not stop the event. Both arrive as
        // empty texts, hence the two blanks at the end.
        row("end", R"({"msgType":"newOutChannel","accid":"stu2"})", "teacher9", "end R stu2  ");
        row("kick", R"({"msgType":"kickOutOfChannel","accid":"stu1"})", "teacher9", "kick R stu1  ");
        row("invite", R"({"msgType":"inviteJoinInChannel","accid":"stu1","nickname":"我"})", "teacher9",
            "invite R stu1 我 ");
        row("mix fail", R"({"msgType":"mixStreamFail","accid":"stu2"})", "teacher9", "mixfail R stu2  ");
        row("push fail", R"({"msgType":"pushStreamFail","accid":"stu2"})", "teacher9", "pushfail R stu2  ");
        // newInChannel is accepted from both sides. Here the teacher reports another member, stu1;
        // in the row "connect" stu2 reports itself.
        row("connect announced", R"({"msgType":"newInChannel","accid":"stu1","nickname":"我"})", "teacher9",
            "connect R stu1 我 ");
        // 8589934593 is 2^33 + 1, so a publishUser squeezed through 32 bits would come out as 1.
        // The signal gives the user before the type, the reverse of the attachment's order.
        row("start",
            R"({"msgType":"classStart","publishType":1,"publishUser":8589934593,"courseId":7,"nickName":"T","headIcon":"t"})",
            "teacher9", "start R 8589934593 1 7 T t");
        // The attachment has no field for the signal's last argument; the bridge itself supplies
        // the true that shows as the final 1.
        row("over", R"({"msgType":"classOver","courseId":7})", "teacher9", "over R 7 1");
        row("two hours", R"({"msgType":"moreThanTwoHours","courseId":7})", "teacher9", "twohours R 7");
        row("announce", R"({"msgType":"updateAnnouncement","announcement":"公告","accid":"teacher9","nickname":"T"})",
            "teacher9", "announce R 公告 teacher9 T");
        row("mute", R"({"msgType":"classMute","mute":true})", "teacher9", "mute R 1");
        // The tag arrives as the text "3" and leaves as the number 3. The key here is accId with a
        // capital I, unlike accid in the other rows.
        row("tag", R"({"msgType":"userTag","accId":"stu2","tagValue":"3"})", "teacher9", "tag R stu2 3");
        // In this event accid is the teacher who recalls and studentId the author of the message;
        // the signal puts the student first, then the message, then the teacher.
        row("recall", R"({"msgType":"recallMessage","messageId":"m1","accid":"teacher9","studentId":"stu2"})",
            "teacher9", "recall R stu2 m1 teacher9");
        // The student's side: only about the sender itself.
        row("raise", R"({"msgType":"startRaiseHand","accid":"stu2","nickname":"N"})", "stu2", "raise R stu2 N ");
        row("accept", R"({"msgType":"acceptInvite","accid":"stu2"})", "stu2", "accept R stu2  ");
        row("reject", R"({"msgType":"rejectInvite","accid":"stu2"})", "stu2", "reject R stu2  ");
        row("connect", R"({"msgType":"newInChannel","accid":"stu2"})", "stu2", "connect R stu2  ");
        // The flower signal has no icon argument, so this line ends with the nickname and no
        // blank.
        row("flower", R"({"msgType":"sendFlower","accid":"stu2","nickname":"N"})", "stu2", "flower R stu2 N");
        // Forged: the teacher's events from a student, a student's event for another.
        row("forged over", R"({"msgType":"classOver","courseId":7})", "stu2", "");
        row("forged mute", R"({"msgType":"classMute","mute":true})", "stu2", "");
        // Naming oneself is enough for a student event but not for a teacher event: stu2 cannot
        // agree to its own raised hand.
        row("forged agree for self", R"({"msgType":"agreeRaiseHand","accid":"stu2"})", "stu2", "");
        row("forged recall", R"({"msgType":"recallMessage","messageId":"m1","accid":"teacher9","studentId":"stu1"})",
            "stu2", "");
        row("forged kick", R"({"msgType":"kickOutOfChannel","accid":"stu1"})", "stu2", "");
        // The type is one a student may send, but accid is stu3 and the sender stu2, so the
        // mismatch alone stops it.
        row("forged raise", R"({"msgType":"startRaiseHand","accid":"stu3"})", "stu2", "");
        row("forged flower", R"({"msgType":"sendFlower","accid":"stu3"})", "stu2", "");
        // Half-readable or unknown: nothing.
        row("allow as text", R"({"msgType":"allowSendPicture","allow":"no"})", "teacher9", "");
        // teacher9 passes the sender check, so the silence in this row and the next comes from the
        // message type.
        row("avatar", R"({"msgType":"BROADCAST_AVATAR","data":{"image":"p"}})", "teacher9", "");
        row("writer-only name", R"({"data":{"uid":"stu1"},"msgType":"RAISE_HAND"})", "teacher9", "");
    }
    void relays()
    {
        QFETCH(QString, attachment);
        QFETCH(QString, sender);
        QFETCH(QString, expected);
        deliver({roomMessage(nim_chatroom::kNIMChatRoomMsgTypeCustom, sender.toStdString(), attachment.toStdString(),
                             QTest::currentDataTag())});
        // The empty case needs its own branch: a list holding one empty string is not equal to an
        // empty list.
        QCOMPARE(raised, expected.isEmpty() ? QStringList() : QStringList{expected});
    }

    // Sends the same class-over message twice from "assistant", once before and once after a
    // member page lists that account as a manager. Only what the bridge learned from the page
    // differs between the two.
    void managerFromMemberList()
    {
        const std::string over = R"({"msgType":"classOver","courseId":7})";
        deliver({roomMessage(nim_chatroom::kNIMChatRoomMsgTypeCustom, "assistant", over, "before")});
        QVERIFY(raised.isEmpty());
        bridge->ChatRoom_GetMembersOnlineAsync(0, 1);
        nim_api::MembersResult page;
        page.room_id = kRoom;
        page.error_code = 200;
        nim_chatroom::ChatRoomMemberInfo assistant;
        assistant.account_id_ = "assistant";
        assistant.type_ = nim_chatroom::kNIMChatRoomMemberTypeManager;
        assistant.state_ = 1;
        page.members.push_back(assistant);
        QVERIFY(sdk().answer("nim_chatroom_get_members_online_async", page));
        // The page has to reach the bridge before the next message does, or the sender would still
        // be unknown.
        idle();
        deliver({roomMessage(nim_chatroom::kNIMChatRoomMsgTypeCustom, "assistant", over, "after")});
        // Exactly one line: the message refused earlier is not raised afterwards, once its sender
        // is known as a manager.
        QCOMPARE(raised, QStringList{QStringLiteral("over %1 7 1").arg(kRoom)});
    }

    // Both senders would pass the sender check, a teacher with a teacher event and a student about
    // itself, so only the room number kRoom + 1 can be what drops them.
    void otherRoomDropped()
    {
        deliver({roomMessage(nim_chatroom::kNIMChatRoomMsgTypeCustom, kTeacher, R"({"msgType":"classOver"})", "o1")},
                kRoom + 1);
        deliver({roomMessage(nim_chatroom::kNIMChatRoomMsgTypeCustom, "stu2",
                             R"({"msgType":"startRaiseHand","accid":"stu2"})", "o2")},
                kRoom + 1);
        QVERIFY(raised.isEmpty());
    }

    // The switches write their flags every time; a new enter resets them.
    void flags()
    {
        // Five digits, one per flag. The first is mute, since a lone classMute below turns 01100
        // into 11100. The third is the group switch, the only one left at false when the batch
        // gives 11011.
        QCOMPARE(MsgBridgeTestAccess::flags(*bridge), QStringLiteral("01100"));
        std::vector<nim_chatroom::ChatRoomMessage> switches;
        // Order matters, because the last value wins: the picture switch goes to false and then to
        // true. The number 1 is taken as a switch value, while the text "no" in relays is refused.
        for (const char *attachment :
             {R"({"msgType":"allowSendPicture","allow":false})", R"({"msgType":"allowSendPicture","allow":true})",
              R"({"msgType":"allowRaiseHand","allow":1})", R"({"msgType":"allowJoinQQGroup","allow":false})",
              R"({"msgType":"allowShowSysNotice","allow":true})", R"({"msgType":"classMute","mute":true})",
              R"({"msgType":"classMute","mute":true})"})
            switches.push_back(roomMessage(nim_chatroom::kNIMChatRoomMsgTypeCustom, kTeacher, attachment,
                                           "f" + std::to_string(switches.size())));
        deliver(switches);
        // Seven messages give seven signals. The second classMute changes nothing in the flags and
        // is still raised.
        QCOMPARE(raised.size(), 7);
        QCOMPARE(MsgBridgeTestAccess::flags(*bridge), QStringLiteral("11011"));
        // A successful enter (here: the SDK's re-enter after a dropped link) resets them.
        sdk().enterStep(enterAnswer(kRoom, nim_chatroom::kNIMChatRoomEnterStepRoomAuthOver, 200));
        // The enter answer takes effect later, so the flags are polled here instead of being read
        // once.
        LUMO_WAIT_COMPARE(MsgBridgeTestAccess::flags(*bridge), QStringLiteral("01100"), lumo_test::kWaitMs);
        // So does leaving.
        deliver({roomMessage(nim_chatroom::kNIMChatRoomMsgTypeCustom, kTeacher,
                             R"({"msgType":"classMute","mute":true})", "f8")});
        // One flag is moved off its default first; otherwise the check after leaving would pass
        // even if leaving reset nothing.
        QCOMPARE(MsgBridgeTestAccess::flags(*bridge), QStringLiteral("11100"));
        QCOMPARE(bridge->ChatRoom_Exit(), 200);
        // Read at once, without a wait: the reset has to be done by the time ChatRoom_Exit
        // returns.
        QCOMPARE(MsgBridgeTestAccess::flags(*bridge), QStringLiteral("01100"));
    }
};

// Runs the tests on a QCoreApplication, so no display is needed. The moc include below belongs to
// it, since the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestChatRoomEvents)
#include "tst_chatroom_events.moc"

#include <test_support/wait_for.h>
