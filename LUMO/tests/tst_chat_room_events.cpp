// Chat-room events through the adapter into the classroom window: members,
// pictures, the custom-text filter, black list, kicks, the ways out of the
// room, the mute and announcement results, and control events that name
// another room or another class.

#include "chat_room_events_view.h"

#include <QtTest>

using namespace shell_test;
using namespace chat_room_test;

namespace {

// Builds a member as the chat server would report one. The nick and picture address are derived
// from `accid`, so "1002" gives 同学1002 and an address ending in 1002; memberConversion() compares
// against exactly these, so a change to the pattern has to be made there too. `memberType` and
// `roleType` stay raw codes, for the adapter to interpret.
IM_help::ClassRoomMemberInfo memberInfo(const std::string &accid, int memberType, int roleType, bool isFriend = false)
{
    IM_help::ClassRoomMemberInfo info;
    info.accid = accid;
    info.nick = "同学" + accid;
    info.headIcon = "https://pic.lumo.test/" + accid;
    info.memberType = memberType;
    info.roleType = roleType;
    info.isFriend = isFriend;
    return info;
}

// The id defaults to the same "m-1" on every call. A test that sends several messages passes its
// own ids to keep them apart, and recallNeedsAllItsIds() recalls by this value.
MessageInfo messageFrom(const std::string &accid, const std::string &nick, const std::string &messageId = "m-1")
{
    MessageInfo info;
    info.fromAccid = accid;
    info.fromNick = nick;
    info.messageId = messageId;
    return info;
}

} // namespace

// Each test calls the adapter's slots directly, as the IM or web layer would, and reads the
// outcome back from the window's rows, the recorded boxes and `happened`. QtTest runs init() and
// cleanup() around every data row, so each row starts with a new adapter and nothing carries over
// from the row before.
class ChatRoomEventsTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<AdapterInClass> t;
    // Borrowed from `t` and set anew by each init(); use it only between init() and cleanup().
    MainApapter *adapter = nullptr;
    // The same state object that `t` holds: the boxes the adapter shows are read from here, and
    // init() hangs its `during` hook on it.
    std::shared_ptr<ScriptedTips::State> tips;
    // Slots entered, and the boxes shown, in the order they happened.
    QStringList happened;

private slots:
    void init()
    {
        t = std::make_unique<AdapterInClass>();
        adapter = t->adapter;
        tips = t->tips;
        happened.clear();
        // Closing the classroom belongs to the classroom's part of the
        // adapter: this test sees that it is called, and keeps it from running.
        adapter->setSlotWatcherForTesting([this](const char *slot) {
            // Recorded before the decision below, so a close that is kept from running still
            // appears in `happened`. qstrcmp() gives 0 for equal names, so the return value is
            // false for slot_classRoom_close alone.
            happened << QString::fromLatin1(slot);
            return qstrcmp(slot, "slot_classRoom_close") != 0;
        });
        // Relies on the box being in `shown` already when the hook runs, so that last() is the box
        // now open. Writing to the same list as the slot watcher is what lets a test compare the
        // order of boxes and slots.
        tips->during = [this] { happened << QStringLiteral("box: ") + tips->shown.last().message; };
        // QtTest does not run the test function after a failed init(), so the tests can read the
        // window's rows without checking for it again.
        QVERIFY(window());
    }

    void cleanup()
    {
        // `t` has to go here and not in the next init(): make_unique() builds the new object
        // before the assignment destroys the old one, so two adapters would be alive at once.
        tips.reset();
        t.reset();
    }

    // ---- members -----------------------------------------------------------

    void memberConversion_data()
    {
        QTest::addColumn<int>("memberType");
        QTest::addColumn<int>("roleType");
        QTest::addColumn<int>("role");
        QTest::addColumn<bool>("muted");
        QTest::newRow("student") << 0 << 0 << 0 << false;
        // Muting is carried by the member type, -1, and the supervisor's role by the role type, 1.
        // The rows combine the two to show that neither affects the other.
        QTest::newRow("muted student") << -1 << 0 << 0 << true;
        QTest::newRow("supervisor") << 0 << 1 << 1 << false;
        QTest::newRow("muted supervisor") << -1 << 1 << 1 << true;
        // Codes other than those two fall back to an ordinary member: type 2 is not muted, and
        // role type 3 becomes role 0.
        QTest::newRow("other role type") << 2 << 3 << 0 << false;
    }
    void memberConversion()
    {
        QFETCH(int, memberType);
        QFETCH(int, roleType);
        QFETCH(int, role);
        QFETCH(bool, muted);
        // A friend on purpose: false is the helper's default, and a conversion that dropped the
        // flag would go unnoticed with it.
        const IM_help::ClassRoomMemberInfo info = memberInfo(kClassmate, memberType, roleType, true);
        const YBClassRoomHelp::ClassRoomMember member = MainApapterTestAccess::toClassRoomMember(info);
        QCOMPARE(member.accid, QStringLiteral("1002"));
        QCOMPARE(member.nick, QStringLiteral("同学1002"));
        QCOMPARE(member.headIcon, QStringLiteral("https://pic.lumo.test/1002"));
        QCOMPARE(member.role, role);
        QCOMPARE(member.muted, muted);
        QVERIFY(member.isFriend);

        // The page of the list reaches the classroom's member list.
        adapter->slot_IM_ChatRoomMembers(kRoom, {memberInfo(kMe, 0, 0), info});
        // A row reads "accid role muted", with the flag as 0 or 1, so the muted supervisor is
        // expected as "1002 1 1". The student's own plain entry must come through the same page
        // unchanged.
        QCOMPARE(memberRows(),
                 QStringList({QStringLiteral("1001 0 0"), QStringLiteral("1002 %1 %2").arg(role).arg(int(muted))}));
    }

    // A supervisor who comes in is also one of the classroom's managers.
    void memberInAndOut()
    {
        adapter->slot_IM_ChatRoomMemberIn(memberInfo("2001", 0, 1));
        adapter->slot_IM_ChatRoomMemberIn(memberInfo(kClassmate, 0, 0));
        QVERIFY(classroom()->getIsManager(QStringLiteral("2001")));
        QVERIFY(!classroom()->getIsManager(QStringLiteral("1002")));
        // 1002 is listed first although 2001 came in before it: the expected rows do not follow
        // the order of arrival.
        QCOMPARE(memberRows(), QStringList({QStringLiteral("1002 0 0"), QStringLiteral("2001 1 0")}));
        adapter->slot_IM_ChatRoomMemberOut(kClassmate, "同学1002");
        QCOMPARE(memberRows(), QStringList({QStringLiteral("2001 1 0")}));
    }

    // ---- messages ----------------------------------------------------------

    void pictureAttachment_data()
    {
        QTest::addColumn<QByteArray>("attachment");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("ext");
        // The extension always comes out with one leading dot: "png" gains it here, and ".jpg" in
        // the next row is not given a second.
        QTest::newRow("ext without dot") << QByteArray(R"({"url":"u","ext":"png"})") << "u"
                                         << ".png";
        QTest::newRow("ext with dot") << QByteArray(R"({"url":"u","ext":".jpg"})") << "u"
                                      << ".jpg";
        // The dot is added even to an empty extension, so a missing one yields "." and not an
        // empty string.
        QTest::newRow("no ext") << QByteArray(R"({"url":"u"})") << "u"
                                << ".";
        // Numbers are not turned into text: a url of 5 gives an empty url, not "5", the same pair
        // as an attachment that cannot be parsed at all.
        QTest::newRow("not strings") << QByteArray(R"({"url":5,"ext":7})") << ""
                                     << ".";
        QTest::newRow("not json") << QByteArray("url=u") << ""
                                  << ".";
    }
    void pictureAttachment()
    {
        QFETCH(QByteArray, attachment);
        QFETCH(QString, url);
        QFETCH(QString, ext);
        QCOMPARE(MainApapterTestAccess::pictureOfAttachment(attachment.toStdString()), qMakePair(url, ext));
        // Whatever the attachment holds, the picture gets its row.
        adapter->slot_IM_ChatRoomRecivceImage(kRoom, 1, messageFrom(kClassmate, "小明"), attachment.toStdString());
        QCOMPARE(chatLines().size(), 1);
        // Only the sender's prefix is compared, which leaves open what stands for the picture in
        // the row.
        QVERIFY(chatLines().first().startsWith(QStringLiteral("小明：")));
    }

    // Texts, follow-one replies and mentions are shown as they come.
    void textsAndMentions()
    {
        adapter->slot_IM_ChatRoomRecivceText(kRoom, 1, messageFrom(kClassmate, "小明"), "老师好");
        adapter->slot_IM_ChatRoomRecivceText(kRoom, 2, messageFrom(kClassmate, "小明", "m-2"), "1");
        // The mentioned accounts travel beside the text as pairs of id and name; the text itself
        // must appear unaltered.
        adapter->slot_IM_ChatRoomRecivceSpecialText(kRoom, 3, messageFrom(kClassmate, "小明", "m-3"), "@小林 你好",
                                                    {{QStringLiteral("1001"), QStringLiteral("小林")}});
        // A flower brings no text of its own. Its expected line ends in U+FFFC, the object
        // replacement character, which Qt's text documents hold in place of an embedded object
        // such as an image.
        adapter->slot_IM_ChatRoomRecivceFlower(kRoom, kClassmate, "小明");
        QCOMPARE(chatLines(),
                 QStringList({QStringLiteral("小明：老师好"), QStringLiteral("小明：1"),
                              QStringLiteral("小明：@小林 你好"), QStringLiteral("小明 送给老师 \uFFFC")}));
    }

    // A text is dropped only when all conditions hold together: the filter is on, the class is an
    // open one, the text is over the limit, and the sender is neither a manager nor exempted. The
    // first row meets them all; each later row breaks exactly one and must be shown.
    void customTextFilter_data()
    {
        QTest::addColumn<bool>("filterOn");
        QTest::addColumn<bool>("openClass");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("shown");
        const QString six = QStringLiteral("六个字的话呀");
        const QString five = QStringLiteral("五个字的话");
        QTest::newRow("long text of a student") << true << true << "1002" << six << false;
        // The limit counts characters, not bytes: these five take 15 bytes in UTF-8 and would be
        // dropped if bytes were counted against a limit of 5.
        QTest::newRow("five characters") << true << true << "1002" << five << true;
        QTest::newRow("from a manager") << true << true << "2001" << six << true;
        QTest::newRow("from an exempted account") << true << true << "3001" << six << true;
        QTest::newRow("not an open class") << true << false << "1002" << six << true;
        QTest::newRow("filter off") << false << true << "1002" << six << true;
    }
    void customTextFilter()
    {
        QFETCH(bool, filterOn);
        QFETCH(bool, openClass);
        QFETCH(QString, from);
        QFETCH(QString, text);
        QFETCH(bool, shown);
        // The qualified name is needed because the local bool `openClass` hides the function.
        chat_room_test::openClass(openClass);
        // Done for every row, so that the manager's row differs from the first one only in its
        // sender.
        classroom()->addChatRoomManager(QStringLiteral("2001"), YBClassRoomHelp::ROLE_ASSISTANT);
        // A reference to the adapter's own settings; with a copy, the assignments below would
        // never reach the slot.
        NetGateHelper::RspMsgFilterConfig &filter = MainApapterTestAccess::msgFilter(*adapter);
        filter.openGlobalFilter = filterOn;
        // Works as an upper bound in spite of its name: a text of 5 characters passes and one of 6
        // is dropped.
        filter.minMsgLength = 5;
        filter.accids = QStringList{QStringLiteral("3001")};
        adapter->slot_IM_ChatRoomRecivceCustomText(kRoom, 1, messageFrom(from.toStdString(), "某人"),
                                                   text.toStdString());
        // A dropped text leaves no row at all, not even a notice in its place.
        QCOMPARE(chatLines(), shown ? QStringList{QStringLiteral("某人：") + text} : QStringList());
    }

    // ---- black list and kicks ----------------------------------------------

    void blackList_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("isAdd");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("own, added") << "1001" << true
                                    << QStringList{QStringLiteral("您已被管理员设置成黑名单,请联系管理员！")};
        QTest::newRow("own, removed") << "1001" << false << QStringList{QStringLiteral("您已被解除黑名单！")};
        QTest::newRow("other, added") << "1002" << true << QStringList();
        // The target is matched exactly: "1001 " with its trailing blank is not the student's own
        // id, so he is told nothing.
        QTest::newRow("own id with a blank") << "1001 " << true << QStringList();
    }
    void blackList()
    {
        QFETCH(QString, target);
        QFETCH(bool, isAdd);
        QFETCH(QStringList, lines);
        adapter->slot_IM_ChatRoomMemberAddBlack("9001", "王老师", target.toStdString(), "某人", isAdd);
        QCOMPARE(chatLines(), lines);
    }

    // The student: the line, then the box, and the classroom closes only
    // after the box.
    void ownKick()
    {
        adapter->slot_IM_ChatRoomMemberKicked("9001", "王老师", kMe, "小林");
        QCOMPARE(chatLines(), QStringList{QStringLiteral("您已被踢出聊天室！")});
        QCOMPARE(tips->shown.size(), 1);
        QCOMPARE(tips->shown.first().page, 1);
        QVERIFY(!tips->shown.first().closeHide);
        // The whole list is compared, so an extra slot or a second box fails too. The close is
        // listed because it was entered, though the watcher kept it from running.
        QCOMPARE(happened, QStringList({QStringLiteral("slot_IM_ChatRoomMemberKicked"),
                                        QStringLiteral("box: 您已被踢出聊天室，请退出重进!！！"),
                                        QStringLiteral("slot_classRoom_close")}));
    }

    void otherKickLeavesTheList()
    {
        // Both members must be listed first, or the missing row after the kick would prove
        // nothing.
        adapter->slot_IM_ChatRoomMembers(kRoom, {memberInfo(kMe, 0, 0), memberInfo(kClassmate, 0, 0)});
        adapter->slot_IM_ChatRoomMemberKicked("9001", "王老师", kClassmate, "同学1002");
        QCOMPARE(memberRows(), QStringList{QStringLiteral("1001 0 0")});
        QVERIFY(tips->shown.isEmpty());
        QVERIFY(!happened.contains(QStringLiteral("slot_classRoom_close")));
    }

    // ---- leaving the room --------------------------------------------------

    void exitReasons_data()
    {
        QTest::addColumn<int>("reason");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("dropOut");
        const QString exit = QStringLiteral("slot_IM_ChatRoomExit");
        const QString close = QStringLiteral("slot_classRoom_close");
        const QString dropText = QStringLiteral("很抱歉您已掉出聊天室，请尝试重连呦~");
        QTest::newRow("1 dissolved") << 1 << QStringList{QStringLiteral("聊天室已经被解散,请重新进入!!！")}
                                     << QStringList{exit} << QString();
        // Here and for reason 3 the classroom closes before the box opens, the reverse of
        // ownKick().
        QTest::newRow("2 kicked by a manager")
            << 2 << QStringList() << QStringList{exit, close, QStringLiteral("box: 您已被管理员踢出,请重新进入!!！")}
            << QString();
        QTest::newRow("3 another client")
            << 3 << QStringList()
            << QStringList{exit, close, QStringLiteral("box: 您的账号已经从其他端登录,请重新进入教室!!！")}
            << QString();
        // The exit hands over to the disconnect slot, which puts up the drop-out page; the chat
        // line comes in addition to it.
        QTest::newRow("4 link lost") << 4 << QStringList{QStringLiteral("您已掉出聊天室,请重新进入!!！")}
                                     << QStringList{exit, QStringLiteral("slot_IM_DisconnectCallback")} << dropText;
        // For 5 and 0 the steps hold only the exit slot itself, so any box, close or disconnect
        // would fail the row.
        QTest::newRow("5 only logged") << 5 << QStringList() << QStringList{exit} << QString();
        QTest::newRow("0 only logged") << 0 << QStringList() << QStringList{exit} << QString();
    }
    void exitReasons()
    {
        QFETCH(int, reason);
        QFETCH(QStringList, lines);
        QFETCH(QStringList, steps);
        QFETCH(QString, dropOut);
        // The table keeps plain numbers, cast here to the SDK's enum. The room must be kRoom,
        // since an exit from another room is ignored.
        adapter->slot_IM_ChatRoomExit(kRoom, nim_chatroom::NIMChatRoomExitReason(reason));
        QCOMPARE(chatLines(), lines);
        QCOMPARE(happened, steps);
        QCOMPARE(dropOutText(), dropOut);
    }

    // The IM connection lost: the drop-out page, also with no class open.
    void disconnectWithoutAClass()
    {
        // Drops the class that init() left open, so the page cannot depend on one.
        classroom()->Reset();
        adapter->slot_IM_DisconnectCallback();
        QCOMPARE(dropOutText(), QStringLiteral("很抱歉您已掉出聊天室，请尝试重连呦~"));
    }

    // ---- the teacher's results --------------------------------------------

    void muteResults_data()
    {
        QTest::addColumn<int>("result");
        QTest::addColumn<bool>("mutedBefore");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("mutedAfter");
        // In each row the state before is the opposite of the state after, so a slot that left the
        // mute alone would fail. A failed request ends in the state it meant to change: a failed
        // activation unmuted, a failed cancel muted.
        QTest::newRow("activate succeeds") << 0 << false << QString() << true;
        QTest::newRow("activate fails") << 1 << true << QStringLiteral("教室全体禁言操作失败") << false;
        QTest::newRow("cancel succeeds") << 2 << true << QString() << false;
        QTest::newRow("cancel fails") << 3 << false << QStringLiteral("取消教室全体禁言失败") << true;
    }
    void muteResults()
    {
        QFETCH(int, result);
        QFETCH(bool, mutedBefore);
        QFETCH(QString, text);
        QFETCH(bool, mutedAfter);
        classroom()->setChatRoomAllMemberMute(mutedBefore);
        // Counted after the mute is set up, so that no row from the preparation is taken for one
        // of the slot's.
        const int rowsBefore = chatLines().size();
        // The numbers are the table's own and only select which slot is called.
        switch (result) {
        case 0:
            adapter->slot_http_ActivateMuteSucc();
            break;
        case 1:
            adapter->slot_http_ActivateMuteFail(5, "server says no", "id-1");
            break;
        case 2:
            adapter->slot_http_CancelMuteSucc();
            break;
        case 3:
            adapter->slot_http_CancelMuteFail(5, "server says no", "id-1");
            break;
        }
        QCOMPARE(classroom()->isAllMute(), mutedAfter);
        const QStringList added = chatLines().mid(rowsBefore);
        QVERIFY(!added.isEmpty());
        // The text comes before the mute line.
        QCOMPARE(added.size(), text.isEmpty() ? 1 : 2);
        // A failure adds two rows, its text and then the mute line; a success adds the mute line
        // alone, whose wording is not compared.
        if (!text.isEmpty())
            QCOMPARE(added.first(), text);
        // Searches every row, because the server's own message must not reach the student in any
        // of them.
        QVERIFY(!chatLines().join(QLatin1Char('\n')).contains(QStringLiteral("server says no")));
    }

    void announcementResults()
    {
        adapter->slot_http_ModifyChatroomAnnouncementSucc();
        adapter->slot_http_ModifyChatroomAnnouncementFailed(5, "server says no", "id-1");
        // Comparing the full list also shows that the server's message from the failed call is not
        // displayed.
        QCOMPARE(chatLines(), QStringList({QStringLiteral("公告修改成功"), QStringLiteral("公告修改失败")}));
    }

    // Managers of the chat-room info: known role codes only.
    void chatRoomInfoManagers()
    {
        NetGateHelper::ChatRoom_Info info;
        info.courseId = int(kCourse);
        info.announcement = "今天讲极限";
        // Pairs of account id and role code. 3000, 5701 and 5702 make their accounts managers;
        // 1234 is not a known code, so 3004 must be left out. The ids are numbers here and text in
        // getIsManager().
        info.managers = {{3001, 3000}, {3002, 5701}, {3003, 5702}, {3004, 1234}};
        adapter->slot_http_GetChatRoomInfoSucc(info);
        QVERIFY(classroom()->getIsManager(QStringLiteral("3001")));
        QVERIFY(classroom()->getIsManager(QStringLiteral("3002")));
        QVERIFY(classroom()->getIsManager(QStringLiteral("3003")));
        QVERIFY(!classroom()->getIsManager(QStringLiteral("3004")));
    }

    // ---- control events for the class the student is in -------------------

    void roomSwitchesFollowTheTeacher()
    {
        // Each call moves a switch away from the value a fresh class has (no raised hands,
        // pictures allowed, no mute), so none of the checks can pass by default.
        adapter->slot_IM_ChatRoomAllowRaiseHand(kRoom, true);
        adapter->slot_IM_ChatRoomAllowSendPicture(kRoom, false);
        adapter->slot_IM_RecivceRoomAllMemberMute(kRoom, true);
        QVERIFY(classroom()->isAllowRaiseHand());
        QVERIFY(!classroom()->isAllowSendImage());
        QVERIFY(classroom()->isAllMute());
    }

    void controlEventsOfAnotherRoomAreIgnored()
    {
        // Taken before the events, so that the comparison below catches any line one of them adds.
        const QStringList before = chatLines();
        adapter->slot_IM_ChatRoomAllowRaiseHand(kOtherRoom, true);
        adapter->slot_IM_ChatRoomAllowSendPicture(kOtherRoom, false);
        adapter->slot_IM_ChatRoomAllowShowSysNotice(kOtherRoom, true);
        adapter->slot_IM_RecivceRoomAllMemberMute(kOtherRoom, true);
        // The course is the right one, so only the room can be what makes the adapter ignore it.
        adapter->slot_IM_ChatRoomMoreThanTwoHours(kOtherRoom, kCourse);
        // In the student's own room a manager's kick closes the classroom and opens a box, so
        // acting on it by mistake would be plain to see.
        adapter->slot_IM_ChatRoomExit(kOtherRoom, nim_chatroom::kNIMChatRoomExitReasonKickOutByManager);
        adapter->slot_IM_ChatRoomExit(kOtherRoom, nim_chatroom::kNIMChatRoomExitReasonIllegalState);
        // These are the values of a fresh class, each the opposite of what the events above asked
        // for.
        QVERIFY(!classroom()->isAllowRaiseHand());
        QVERIFY(classroom()->isAllowSendImage());
        QVERIFY(!classroom()->isAllowSystemMsg());
        QVERIFY(!classroom()->isAllMute());
        QCOMPARE(chatLines(), before);
        QVERIFY(tips->shown.isEmpty());
        QVERIFY(!happened.contains(QStringLiteral("slot_classRoom_close")));
        QVERIFY(dropOutText().isEmpty());
    }

    // The two-hour notice ends the class it names, and only that one.
    void twoHourNotice_data()
    {
        QTest::addColumn<qint64>("room");
        QTest::addColumn<qint64>("course");
        QTest::addColumn<bool>("ends");
        // Room and course must both match; each of the other rows changes just one of them.
        QTest::newRow("this class") << kRoom << kCourse << true;
        QTest::newRow("another course") << kRoom << kCourse + 1 << false;
        QTest::newRow("another room") << kOtherRoom << kCourse << false;
    }
    void twoHourNotice()
    {
        QFETCH(qint64, room);
        QFETCH(qint64, course);
        QFETCH(bool, ends);
        adapter->slot_IM_ChatRoomMoreThanTwoHours(room, course);
        QCOMPARE(chatLines().contains(QStringLiteral("老师下课了")), ends);
        // An ignored notice must add no line of any kind, not merely omit the one about the class
        // ending.
        QCOMPARE(chatLines().isEmpty(), !ends);
    }

    // The first row names the message exactly as it was received; each other row spoils a single
    // id, and the message must then stay.
    void recallNeedsAllItsIds_data()
    {
        QTest::addColumn<qint64>("room");
        QTest::addColumn<QString>("student");
        QTest::addColumn<QString>("messageId");
        QTest::addColumn<bool>("removed");
        QTest::newRow("complete") << kRoom << "1002"
                                  << "m-1" << true;
        // The cast matters: the column holds qint64, and QtTest rejects a plain 0, which would be
        // streamed as int.
        QTest::newRow("room 0") << qint64(0) << "1002"
                                << "m-1" << false;
        QTest::newRow("no student") << kRoom << ""
                                    << "m-1" << false;
        QTest::newRow("no message id") << kRoom << "1002"
                                       << "" << false;
        QTest::newRow("another room") << kOtherRoom << "1002"
                                      << "m-1" << false;
    }
    void recallNeedsAllItsIds()
    {
        QFETCH(qint64, room);
        QFETCH(QString, student);
        QFETCH(QString, messageId);
        QFETCH(bool, removed);
        adapter->slot_IM_ChatRoomRecivceText(kRoom, 1, messageFrom(kClassmate, "小明", "m-1"), "要撤回的话");
        // The last argument is the same in every row; what is tested is the room, the student and
        // the message id.
        adapter->slot_IMChatRoomDelRecallMsgInfo(room, student.toStdString(), messageId.toStdString(), "9001");
        // After a recall the chat is empty, so no notice takes the message's place.
        QCOMPARE(chatLines().isEmpty(), removed);
    }
};

// Supplies main() with an application object and runs the private slots as tests, each fed by the
// slot of the same name ending in _data where there is one. The .moc include after it is needed
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(ChatRoomEventsTest)
#include "tst_chat_room_events.moc"
