// Recent sessions, system messages, and the team and data-sync
// registrations.

#include "bridge_fixture.h"

#include <QtTest>

using namespace bridge_test;

// Requests are checked by the calls and arguments that reach the backend, relays by the signals
// that come out after settle(). Each test has its own bridge, and logIn() is called where a
// request depends on the login state.
class SessionsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { useBuildProgramFolder(); }

    void notLoggedInRefusesEverything()
    {
        auto bridge = makeBridge();
        // Drops the calls made while the bridge was set up, so the list read below holds only what
        // the five requests caused.
        backend().clearCalls();
        QVERIFY(!bridge->Session_QueryAllRecentSessionAsync());
        QVERIFY(!bridge->Session_DeleteRecentSession("t1"));
        QVERIFY(!bridge->Session_SetSessionHasRead("t1", nim::kNIMSessionTypeP2P));
        QVERIFY(!bridge->SysMsg_QueryMsgAsync(20));
        QVERIFY(!bridge->SysMsg_DeleteAsync(7));
        // The login state may be asked for as often as needed. A call with another name means that
        // a refused request still reached the SDK.
        for (const std::string &name : backend().callNames())
            QCOMPARE(name, std::string("nim_client_get_login_state"));
    }

    void requestsWhenLoggedIn()
    {
        auto bridge = makeBridge();
        QVERIFY(logIn(*bridge));
        backend().clearCalls();
        QVERIFY(bridge->Session_QueryAllRecentSessionAsync());
        QVERIFY(!bridge->Session_DeleteRecentSession("")); // refused by the SDK wrapper
        QVERIFY(bridge->Session_DeleteRecentSession("t1"));
        // The method takes just an id; the conversation type is filled in as P2P.
        QCOMPARE(backend().lastArgs<nim_api::SessionArgs>("nim_session_delete_recent_session_async").type,
                 nim::kNIMSessionTypeP2P);
        // A limit of 0 is refused even when logged in, while 20 passes.
        QVERIFY(!bridge->SysMsg_QueryMsgAsync(0));
        QVERIFY(bridge->SysMsg_QueryMsgAsync(20));
        const auto query = backend().lastArgs<nim_api::SysMsgQueryArgs>("nim_sysmsg_query_msg_async");
        QCOMPARE(query.limit, 20);
        // The caller gives only a limit, so the time to start from goes out as 0.
        QCOMPARE(query.last_time, qint64(0));
        QVERIFY(bridge->SysMsg_DeleteAsync(7));
        QCOMPARE(backend().lastArgs<nim_api::SysMsgIdArgs>("nim_sysmsg_delete_async").msg_id, qint64(7));
    }

    // One read mark makes two requests: first the session's unread count is set to zero, then its
    // stored messages are marked read. Both must name the same conversation.
    void readMarkRequestsInOrder()
    {
        auto bridge = makeBridge();
        QVERIFY(logIn(*bridge));
        backend().clearCalls();
        QVERIFY(bridge->Session_SetSessionHasRead("t1", nim::kNIMSessionTypeP2P));
        // The whole list is compared, so a missing, extra or swapped call fails. This depends on
        // clearCalls() after the login, whose own calls would otherwise be in it.
        QCOMPARE(backend().callNames(),
                 (std::vector<std::string>{"nim_client_get_login_state", "nim_session_set_unread_count_zero_async",
                                           "nim_msglog_batch_status_read_async"}));
        QCOMPARE(backend().lastArgs<nim_api::SessionArgs>("nim_session_set_unread_count_zero_async").id,
                 std::string("t1"));
        QCOMPARE(backend().lastArgs<nim_api::MsgLogBatchArgs>("nim_msglog_batch_status_read_async").id,
                 std::string("t1"));

        QList<int> resets;
        connect(bridge.get(), &MsgBridge::signal_SetUnreadCountZeroAsyncCallBack, this,
                [&resets](nim::NIMResCode code, const nim::SessionData &session, int count) {
                    // Inside a lambda, a failing QCOMPARE records the failure and returns from the
                    // lambda alone. The test goes on, with resets left empty.
                    QCOMPARE(session.id_, std::string("t1"));
                    resets << code << count;
                });
        // The result code is not set here, so the 200 expected below relies on the default being
        // success.
        nim_api::SessionChangeResult result;
        result.session.id_ = "t1";
        result.total_unread_count = 4;
        QVERIFY(backend().answer("nim_session_set_unread_count_zero_async", result));
        QVERIFY(settle());
        QCOMPARE(resets, (QList<int>{200, 4}));
    }

    // Three signals write into one list, so the test checks their order relative to each other as
    // well as their contents.
    void sessionsAndChangesAreRelayed()
    {
        auto bridge = makeBridge();
        QVERIFY(logIn(*bridge));
        QStringList seen;
        connect(bridge.get(), &MsgBridge::signal_QueryAllRecentSession, this,
                [&seen](std::list<nim::SessionData> sessions) {
                    for (const nim::SessionData &s : sessions)
                        seen << QStringLiteral("list:%1:%2").arg(s.id_.c_str()).arg(s.unread_count_);
                });
        connect(bridge.get(), &MsgBridge::signal_SessionChange, this,
                [&seen](nim::NIMResCode code, nim::SessionData s) {
                    seen << QStringLiteral("change:%1:%2").arg(code).arg(s.id_.c_str());
                });
        connect(bridge.get(), &MsgBridge::signal_DeleteRecentSessionCallBack, this,
                [&seen](nim::NIMResCode code, const nim::SessionData &s, int) {
                    seen << QStringLiteral("deleted:%1:%2").arg(code).arg(s.id_.c_str());
                });
        QVERIFY(bridge->Session_QueryAllRecentSessionAsync());
        nim_api::SessionListResult list;
        nim::SessionData a;
        a.id_ = "a";
        a.unread_count_ = 2;
        // The unread count of b is left at its default and comes out as 0 in "list:b:0".
        nim::SessionData b;
        b.id_ = "b";
        list.sessions.sessions_ = {a, b};
        QVERIFY(backend().answer("nim_session_query_all_recent_session_async", list));
        QVERIFY(settle());
        nim_api::SessionChangeResult change;
        change.res_code = nim::kNIMResSuccess;
        change.session = b;
        // A change is pushed by the backend without a request, whereas the list and the deletion
        // are answers to one.
        QVERIFY(backend().sessionChange(change));
        QVERIFY(bridge->Session_DeleteRecentSession("a"));
        nim_api::SessionChangeResult deleted;
        deleted.session = a;
        // The change and this answer are both delivered by the single settle() that follows, and
        // must come out in the order they went in.
        QVERIFY(backend().answer("nim_session_delete_recent_session_async", deleted));
        QVERIFY(settle());
        const QStringList expected{"list:a:2", "list:b:0", "change:200:b", "deleted:200:a"};
        QCOMPARE(seen, expected);
    }

    // An empty signal name means that neither friend signal may fire for that type.
    void systemMessagesByType_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("signal");
        QTest::newRow("team apply") << 0 << QString();
        QTest::newRow("team reject") << 1 << QString();
        QTest::newRow("team invite") << 2 << QString();
        QTest::newRow("team invite rejected") << 3 << QString();
        QTest::newRow("friend added") << 5 << QStringLiteral("add");
        QTest::newRow("friend deleted") << 6 << QStringLiteral("del");
        QTest::newRow("custom") << 100 << QString();
    }

    // Only types 5 and 6 are relayed. Type 5 from s1 must leave exactly {"add", "s1"}; type 100
    // must leave nothing. Both handlers write into the same list, so the wrong signal, or both at
    // once, fails too.
    void systemMessagesByType()
    {
        QFETCH(int, type);
        QFETCH(QString, signal);
        auto bridge = makeBridge();
        QStringList seen;
        connect(bridge.get(), &MsgBridge::signal_ReceiveSysmsgAddFriend, this,
                [&seen](const nim::SysMessage &m) { seen << QStringLiteral("add") << m.sender_accid_.c_str(); });
        connect(bridge.get(), &MsgBridge::signal_ReceiveSysmsgDelFriend, this,
                [&seen](const nim::SysMessage &m) { seen << QStringLiteral("del") << m.sender_accid_.c_str(); });
        nim::SysMessage msg;
        msg.type_ = static_cast<nim::NIMSysMsgType>(type);
        msg.sender_accid_ = "s1";
        QVERIFY(backend().systemMessage(msg));
        QVERIFY(settle());
        const QStringList expected = signal.isEmpty() ? QStringList() : QStringList({signal, QStringLiteral("s1")});
        QCOMPARE(seen, expected);
    }

    // The total of 99 and the unread count of 3 differ, so passing on the wrong one shows. The
    // signal must carry 3 together with the two messages.
    void queryAnswerCarriesTheUnreadCount()
    {
        auto bridge = makeBridge();
        QVERIFY(logIn(*bridge));
        QList<int> seen;
        connect(bridge.get(), &MsgBridge::signal_QueryMsgCallBack, this,
                [&seen](int unread, const std::list<nim::SysMessage> &msgs) { seen << unread << int(msgs.size()); });
        QVERIFY(bridge->SysMsg_QueryMsgAsync(20));
        nim_api::SysMsgQueryResult result;
        result.count = 99;
        result.unread_count = 3;
        result.messages.resize(2);
        QVERIFY(backend().answer("nim_sysmsg_query_msg_async", result));
        QVERIFY(settle());
        QCOMPARE(seen, (QList<int>{3, 2}));
    }

    // The end of a data sync starts the team query only when the finished part is the team
    // information. The unread-message sync goes first and must leave the count at 0; the team sync
    // then raises it to 1. No login is made in this test, so the query does not wait for one.
    void teamSyncQueriesTheTeams()
    {
        auto bridge = makeBridge();
        QVERIFY(backend().dataSyncComplete(nim::kNIMDataSyncTypeUnreadMsg, 0));
        QVERIFY(settle());
        QCOMPARE(backend().callCount("nim_team_query_all_my_teams_info_async"), 0);
        QVERIFY(backend().dataSyncComplete(nim::kNIMDataSyncTypeTeamInfo, 0));
        QVERIFY(settle());
        QCOMPARE(backend().callCount("nim_team_query_all_my_teams_info_async"), 1);
    }
};

QTEST_GUILESS_MAIN(SessionsTest)
#include "tst_sessions.moc"
