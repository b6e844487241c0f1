// Members of the chat room: paging, the room's notifications, the mute list,
// the room-info update, the text filter and UUIDs.

#include "chatroom_fixture.h"

#include <nim/nim_json.h>

using namespace room_test;

// Lets a std::list<std::string> travel in a QVariant, which the "targets" column of
// notifications_data and its QFETCH need. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(std::list<std::string>)

namespace {

nim_chatroom::ChatRoomMemberInfo member(const std::string &account, int online, int64_t enterTime,
                                        const std::string &ext = std::string(), int type = 0)
{
    nim_chatroom::ChatRoomMemberInfo info;
    info.room_id_ = kRoom;
    info.account_id_ = account;
    info.nick_ = account + "-nick";
    info.avatar_ = "http://h/" + account;
    info.ext_ = ext;
    info.state_ = online;
    info.enter_timetag_ = enterTime;
    info.type_ = type;
    return info;
}

// Builds a successful answer with members m0, m1 and so on. Those below onlineFrom are offline,
// the rest online, and each entered one unit earlier than the one before. page(200, 150, 5000)
// thus has m0 to m149 offline, m150 to m199 online, and 4801 as the enter time of m199.
nim_api::MembersResult page(int count, int onlineFrom, int64_t firstTime)
{
    nim_api::MembersResult result;
    result.room_id = kRoom;
    result.error_code = 200;
    for (int i = 0; i < count; ++i)
        result.members.push_back(member("m" + std::to_string(i), i >= onlineFrom ? 1 : 0, firstTime - i));
    return result;
}

QString describe(const IM_help::ClassRoomMemberInfo &info)
{
    return QStringLiteral("%1|%2|%3|%4|%5|%6")
        .arg(QString::fromStdString(info.accid), QString::fromStdString(info.nick),
             QString::fromStdString(info.headIcon))
        .arg(info.memberType)
        .arg(info.roleType)
        .arg(int(info.isFriend));
}

} // namespace

// The handlers turn the bridge's signals into text, member pages into pages and room notifications
// into notices. The tests play the SDK's part by answering a pending request or delivering a
// notification message, then compare those texts.
class TestChatRoomMembers : public QObject
{
    Q_OBJECT

    std::unique_ptr<MsgBridge> bridge;
    // One entry per page signal: the room number first, then one text per member. A page of 50
    // members therefore has size 51, and a page without members still has size 1.
    QList<QStringList> pages;
    // One line per notification signal, in order of arrival. Signals of different kinds share the
    // list, so a notification that raised two of them would show.
    QStringList notices;

private slots:
    // Makes a new bridge inside the room for each test and data row, and empties both lists, since
    // the test object itself is reused.
    void init()
    {
        bridge = loggedInBridge();
        QVERIFY(bridge);
        QVERIFY(enterRoom(*bridge));
        pages.clear();
        notices.clear();
        connect(bridge.get(), &MsgBridge::signal_ChatRoomMembers, this,
                [this](qint64 room, const std::list<IM_help::ClassRoomMemberInfo> &infos) {
                    QStringList entries{QString::number(room)};
                    for (const IM_help::ClassRoomMemberInfo &info : infos)
                        entries << describe(info);
                    pages << entries;
                });
        connect(bridge.get(), &MsgBridge::signal_ChatRoomMemberIn, this,
                [this](IM_help::ClassRoomMemberInfo info) { notices << QStringLiteral("in ") + describe(info); });
        connect(bridge.get(), &MsgBridge::signal_ChatRoomMemberOut, this, [this](std::string uid, std::string nick) {
            notices << QStringLiteral("out %1 %2").arg(QString::fromStdString(uid), QString::fromStdString(nick));
        });
        // Makes a handler for the signals that carry operator and target, each with account and
        // nickname; kind becomes the first word of the line.
        auto fourTexts = [this](const char *kind) {
            return [this, kind](std::string op, std::string opNick, std::string target, std::string targetNick) {
                // Without a target the last two texts are empty and would leave two blanks at the
                // end. trimmed() removes them, so "305 no targets" can expect "mute teacher9
                // teacher9-nick".
                notices << QStringLiteral("%1 %2 %3 %4 %5")
                               .arg(QLatin1String(kind), QString::fromStdString(op), QString::fromStdString(opNick),
                                    QString::fromStdString(target), QString::fromStdString(targetNick))
                               .trimmed();
            };
        };
        connect(bridge.get(), &MsgBridge::signal_ChatRoomMemberKicked, this, fourTexts("kicked"));
        // One signal serves both directions, and its bool picks the word. fourTexts is captured by
        // value because it is a local of init, while the handler runs long after init has
        // returned.
        connect(bridge.get(), &MsgBridge::signal_ChatRoomMemberAddBlack, this,
                [fourTexts](std::string a, std::string b, std::string c, std::string d, bool on) {
                    fourTexts(on ? "black" : "unblack")(a, b, c, d);
                });
        connect(bridge.get(), &MsgBridge::signal_ChatRoomMemberMute, this,
                [fourTexts](std::string a, std::string b, std::string c, std::string d, bool on) {
                    fourTexts(on ? "mute" : "unmute")(a, b, c, d);
                });
        connect(bridge.get(), &MsgBridge::signal_ChatRoominfoChanged, this, [this] { notices << "info"; });
    }
    void cleanup()
    {
        idle();
        bridge.reset();
    }

    // Three calls return 200 but the SDK is asked only twice: with 3 as the second argument no
    // request goes out. The last request is therefore the one made for 2, and it carries type_ 1.
    void askingForPages()
    {
        QCOMPARE(bridge->ChatRoom_GetMembersOnlineAsync(0, 1), 200);
        QCOMPARE(bridge->ChatRoom_GetMembersOnlineAsync(0, 2), 200);
        QCOMPARE(bridge->ChatRoom_GetMembersOnlineAsync(0, 3), 200);
        const auto calls = sdk().calls();
        QCOMPARE(sdk().callCount("nim_chatroom_get_members_online_async"), 2);
        const auto temporary = sdk().lastArgs<nim_api::MembersArgs>("nim_chatroom_get_members_online_async");
        QCOMPARE(temporary.room_id, kRoom);
        QCOMPARE(temporary.params.type_, 1);
        QCOMPARE(temporary.params.limit_, 200);
        QCOMPARE(temporary.params.timestamp_offset_, qint64(0));
        // Outside the room nothing is asked.
        sdk().setRoomLoginState(kRoom, 2);
        QCOMPARE(bridge->ChatRoom_GetMembersOnlineAsync(0, 1), 13008);
        // The count is still 2, so the refusal with 13008 comes before any request reaches the
        // SDK.
        QCOMPARE(sdk().callCount("nim_chatroom_get_members_online_async"), 2);
    }

    // A full page of 200 (150 offline) gives 50 and asks on from the 200th
    // member's enter time; a short page ends the chain.
    void pagingChain()
    {
        // The kind asked for with 1 goes to the SDK as type_ 0, and the follow-up request below
        // has to keep it.
        bridge->ChatRoom_GetMembersOnlineAsync(0, 1);
        QVERIFY(sdk().answer("nim_chatroom_get_members_online_async", page(200, 150, 5000)));
        LUMO_WAIT_COMPARE(pages.size(), 1, lumo_test::kWaitMs);
        QCOMPARE(pages[0].size(), 1 + 50);
        // The offline members are left out and the order is kept, so m150 is the first one
        // reported.
        QCOMPARE(pages[0][1], QStringLiteral("m150|m150-nick|http://h/m150|0|0|0"));
        QCOMPARE(sdk().callCount("nim_chatroom_get_members_online_async"), 2);
        const auto next = sdk().lastArgs<nim_api::MembersArgs>("nim_chatroom_get_members_online_async");
        // The offset is the enter time of the last member received, m199: 5000 - 199 = 4801.
        // Paging goes by the members received, 200 here, and not by the 50 reported.
        QCOMPARE(next.params.timestamp_offset_, qint64(5000 - 199));
        QCOMPARE(next.params.type_, 0);
        // 199 is one below the limit of 200, the largest page that still counts as short. The
        // request count stays at 2 afterwards.
        QVERIFY(sdk().answer("nim_chatroom_get_members_online_async", page(199, 0, 4000)));
        LUMO_WAIT_COMPARE(pages.size(), 2, lumo_test::kWaitMs);
        QCOMPARE(pages[1].size(), 1 + 199);
        QCOMPARE(sdk().callCount("nim_chatroom_get_members_online_async"), 2);
    }

    void pageEdgeCases()
    {
        // Three requests are made up front, one for each of the three answers given below.
        bridge->ChatRoom_GetMembersOnlineAsync(0, 2);
        bridge->ChatRoom_GetMembersOnlineAsync(0, 2);
        bridge->ChatRoom_GetMembersOnlineAsync(0, 2);
        // Everyone offline: an empty page is still reported.
        QVERIFY(sdk().answer("nim_chatroom_get_members_online_async", page(3, 3, 10)));
        LUMO_WAIT_COMPARE(pages.size(), 1, lumo_test::kWaitMs);
        QCOMPARE(pages[0], QStringList{QString::number(kRoom)});
        // No members, or a failed answer: nothing at all.
        QVERIFY(sdk().answer("nim_chatroom_get_members_online_async", page(0, 0, 0)));
        // Both members of this page are online, so only the error code can keep it from being
        // reported.
        nim_api::MembersResult failed = page(2, 0, 10);
        failed.error_code = 414;
        QVERIFY(sdk().answer("nim_chatroom_get_members_online_async", failed));
        // The page count is already 1, so waiting for that value would end at once and prove
        // nothing. idle() comes first, so that a wrongly reported page would show in the count.
        idle();
        QCOMPARE(pages.size(), 1);
    }

    void memberRecords()
    {
        sdk().setRoomLoginState(kRoom, 1);
        bridge->ChatRoom_GetMembersOnlineAsync(0, 1);
        nim_api::MembersResult result;
        result.room_id = kRoom;
        result.error_code = 200;
        // The role is taken only from a JSON object holding a number: a gets 2, while the text
        // "2", an array and text that is not JSON all give role 0. The extension's headIcon "x" is
        // not used; the icon comes from avatar_.
        result.members = {member("a", 1, 9, R"({"headIcon":"x","roleType":2})", 2),
                          member("b", 1, 8, R"({"roleType":"2"})", -1), member("c", 1, 7, "[1]"),
                          member("d", 1, 6, "not json")};
        // A member the room holds muted, for good or for a while.
        result.members.push_back(member("e", 1, 5, "", 0));
        // A permanent mute turns member type 0 into -1 in the report.
        result.members.back().is_muted_ = true;
        result.members.push_back(member("f", 1, 4, "", 2));
        // A temporary mute does the same and outweighs the member's own type: f has type 2 and is
        // still reported as -1.
        result.members.back().temp_muted_ = true;
        QVERIFY(sdk().answer("nim_chatroom_get_members_online_async", result));
        LUMO_WAIT_COMPARE(pages.size(), 1, lumo_test::kWaitMs);
        // mid(1) skips the room number at the head of the entry.
        QCOMPARE(
            pages[0].mid(1),
            (QStringList{QStringLiteral("a|a-nick|http://h/a|2|2|0"), QStringLiteral("b|b-nick|http://h/b|-1|0|0"),
                         QStringLiteral("c|c-nick|http://h/c|0|0|0"), QStringLiteral("d|d-nick|http://h/d|0|0|0"),
                         QStringLiteral("e|e-nick|http://h/e|-1|0|0"), QStringLiteral("f|f-nick|http://h/f|-1|0|0")}));
    }

    // Each row is one notification and the single line it should leave in notices; an empty text
    // means no signal at all. The rows 307, 311 and 314 are ids for which none of the connected
    // signals may be raised.
    void notifications_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("ext");
        QTest::addColumn<bool>("muted");
        QTest::addColumn<std::list<std::string>>("targets");
        QTest::addColumn<QString>("expected");
        const std::list<std::string> one{"t1"};
        const std::list<std::string> none;
        // A member coming in gets its icon from the notification's extension, unlike the paged
        // members of memberRecords, whose icon comes from the avatar.
        QTest::newRow("301 in") << 301 << "stu2"
                                << R"({"headIcon":"http://h/2","roleType":1})" << false << none
                                << "in stu2|stu2-nick|http://h/2|0|1|0";
        // The mute shows as member type -1 here too. The empty extension leaves the icon empty and
        // the role 0.
        QTest::newRow("301 muted") << 301 << "stu2"
                                   << "" << true << none << "in stu2|stu2-nick||-1|0|0";
        // Each value has the wrong JSON type, a number for the icon and a bool for the role. Both
        // fall back to empty and 0, and the member is still announced.
        QTest::newRow("301 icon not text")
            << 301 << "stu2"
            << R"({"headIcon":3,"roleType":true})" << false << none << "in stu2|stu2-nick||0|0|0";
        // An extension nested deeper than the JSON reader's stack limit reads
        // as none; the member still comes in.
        QTest::newRow("301 ext nested too deep")
            << 301 << "stu2" << QString(QStringLiteral("{\"roleType\":")).append(QString(5000, QLatin1Char('[')))
            << false << none << "in stu2|stu2-nick||0|0|0";
        // The same id from stu2 gives an "in" line; from stu1001 it must stay silent.
        // ownLeaveIsQuiet checks the matching case for leaving.
        QTest::newRow("301 self") << 301 << "stu1001"
                                  << "" << false << none << "";
        QTest::newRow("302 out") << 302 << "stu2"
                                 << "" << false << none << "out stu2 stu2-nick";
        // 303 and 304 share one signal and differ in its bool, as do 305 and 306.
        QTest::newRow("303 black") << 303 << "teacher9"
                                   << "" << false << one << "black teacher9 teacher9-nick t1 T1";
        QTest::newRow("304 unblack") << 304 << "teacher9"
                                     << "" << false << one << "unblack teacher9 teacher9-nick t1 T1";
        QTest::newRow("305 mute") << 305 << "teacher9"
                                  << "" << false << one << "mute teacher9 teacher9-nick t1 T1";
        QTest::newRow("306 unmute") << 306 << "teacher9"
                                    << "" << false << one << "unmute teacher9 teacher9-nick t1 T1";
        // An empty target list does not suppress the signal: it is raised once, with empty target
        // texts. The row "313 no targets" checks the same for a kick.
        QTest::newRow("305 no targets") << 305 << "teacher9"
                                        << "" << false << none << "mute teacher9 teacher9-nick";
        QTest::newRow("307") << 307 << "teacher9"
                             << "" << false << one << "";
        QTest::newRow("311") << 311 << "teacher9"
                             << "" << false << one << "";
        // The changed-info handler records only the word "info", so this row checks that the
        // signal is raised and not what it carries.
        QTest::newRow("312 info") << 312 << "teacher9"
                                  << "" << false << none << "info";
        QTest::newRow("313 kicked") << 313 << "teacher9"
                                    << "" << false << one << "kicked teacher9 teacher9-nick t1 T1";
        QTest::newRow("313 no targets") << 313 << "teacher9"
                                        << "" << false << none << "kicked teacher9 teacher9-nick";
        QTest::newRow("314") << 314 << "teacher9"
                             << "" << false << one << "";
    }
    void notifications()
    {
        QFETCH(int, id);
        QFETCH(QString, op);
        QFETCH(QString, ext);
        QFETCH(bool, muted);
        QFETCH(std::list<std::string>, targets);
        QFETCH(QString, expected);
        nim_chatroom::ChatRoomNotification notification;
        notification.id_ = id;
        notification.operator_id_ = op.toStdString();
        notification.operator_nick_ = op.toStdString() + "-nick";
        notification.ext_ = ext.toStdString();
        notification.muted_ = muted;
        notification.target_ids_ = targets;
        // The nickname is the account in capitals, t1 and T1, so a swap of the two in the signal
        // would show. Ids and nicknames are two separate lists matched by position, so both must
        // be filled in the same order.
        for (const std::string &target : targets)
            notification.target_nick_.push_back(QString::fromStdString(target).toUpper().toStdString());
        // Notifications reach the bridge as notification messages.
        deliver({roomMessage(nim_chatroom::kNIMChatRoomMsgTypeNotification, "",
                             nim_json::chatRoomNotificationToJson(notification), QTest::currentDataTag())});
        // An empty expectation becomes an empty list, not a list with one empty string, which
        // would never match.
        QCOMPARE(notices, expected.isEmpty() ? QStringList() : QStringList{expected});
    }

    // The own leave is recognised by the login's name card.
    void ownLeaveIsQuiet()
    {
        // Only the id and the operator are filled in. The operator's account alone has to be
        // enough to recognise the own leave, as there is no nickname to go by.
        nim_chatroom::ChatRoomNotification notification;
        notification.id_ = 302;
        notification.operator_id_ = kOwnAccount;
        deliver({roomMessage(nim_chatroom::kNIMChatRoomMsgTypeNotification, "",
                             nim_json::chatRoomNotificationToJson(notification), "own-out")});
        QVERIFY(notices.isEmpty());
    }

    void muteList()
    {
        std::vector<QString> results;
        connect(bridge.get(), &MsgBridge::signal_SetMemberMute, this,
                [&results](qint64 room, std::string accid, int code, bool mute) {
                    results.push_back(QStringLiteral("%1 %2 %3 %4")
                                          .arg(room)
                                          .arg(QString::fromStdString(accid))
                                          .arg(code)
                                          .arg(int(mute)));
                });
        // Muting oneself is refused with 13011, and the count of 0 shows that nothing was sent to
        // the SDK.
        QCOMPARE(bridge->ChatRoom_SetMemberMuteList(kOwnAccount, true), 13011);
        QCOMPARE(sdk().callCount("nim_chatroom_set_member_attribute_async"), 0);
        // 200 only says that the request was handed on. The outcome comes later through
        // signal_SetMemberMute, once the SDK has answered.
        QCOMPARE(bridge->ChatRoom_SetMemberMuteList("stu2", true), 200);
        const auto args = sdk().lastArgs<nim_api::MemberAttributeArgs>("nim_chatroom_set_member_attribute_async");
        QCOMPARE(args.room_id, kRoom);
        QCOMPARE(args.params.account_id_, std::string("stu2"));
        QCOMPARE(args.params.attribute_, -2);
        // opt_ carries the mute argument, true here.
        QVERIFY(args.params.opt_);
        QVERIFY(args.params.notify_ext_.empty());
        nim_api::MemberResult answer;
        answer.room_id = kRoom;
        answer.error_code = 200;
        answer.info = member("stu2", 1, 1, "", -1);
        QVERIFY(sdk().answer("nim_chatroom_set_member_attribute_async", answer));
        LUMO_WAIT_COMPARE(results.size(), size_t(1), lumo_test::kWaitMs);
        // The line reads room, account, result code and mute mark, the last again written as a
        // digit.
        QCOMPARE(results[0], QStringLiteral("%1 stu2 200 1").arg(kRoom));
        // State 2 stands for being outside the room, as in askingForPages, and gives the same
        // 13008.
        sdk().setRoomLoginState(kRoom, 2);
        QCOMPARE(bridge->ChatRoom_SetMemberMuteList("stu2", false), 13008);
    }

    void roomInfoUpdateAndTools()
    {
        std::vector<int> codes;
        connect(bridge.get(), &MsgBridge::signal_UpdateRoomInfoCallback, this,
                [&codes](qint64, int code) { codes.push_back(code); });
        // As with muting, the 200 covers only the sending; the server's verdict arrives through
        // the callback signal and is 403 in this test.
        QCOMPARE(bridge->ChatRoom_SendUpdateNotice("新公告"), 200);
        const auto update = sdk().lastArgs<nim_api::UpdateRoomInfoArgs>("nim_chatroom_update_room_info_async");
        QCOMPARE(update.info.announcement_, std::string("新公告"));
        QVERIFY(update.need_notify);
        // Checked before the SDK has answered: the bridge puts the new announcement into its own
        // room info when it sends the request, without waiting for the result.
        QCOMPARE(MsgBridgeTestAccess::roomInfo(*bridge).announcement_, std::string("新公告"));
        nim_api::RoomCodeResult answer;
        answer.room_id = kRoom;
        answer.error_code = 403;
        QVERIFY(sdk().answer("nim_chatroom_update_room_info_async", answer));
        // A refusal is passed on with its own code and is not swallowed.
        LUMO_WAIT_COMPARE(codes, std::vector<int>{403}, lumo_test::kWaitMs);

        const std::string first = bridge->ChatRoom_GetUUid();
        QVERIFY(!first.empty());
        // Two calls in a row must give different values, so the result cannot be a fixed or stored
        // id.
        QVERIFY(first != bridge->ChatRoom_GetUUid());

        // The filter's answer arrives only when reported on the GUI thread.
        bridge->ChatRoom_MessageFilter("文字", "", "");
        // Only the request is checked, namely that the UTF-8 text reaches the SDK unchanged.
        const auto filter = sdk().lastArgs<nim_api::AntispamArgs>("nim_tool_filter_client_antispam_async");
        QCOMPARE(filter.text, std::string("文字"));
    }
};

// As no GUI application is created, the tests run on a QCoreApplication and can do without a
// display.
QTEST_GUILESS_MAIN(TestChatRoomMembers)
#include "tst_chatroom_members.moc"

#include <test_support/wait_for.h>
