// Entering and leaving the classroom's chat room: the two-stage enter, the
// progress codes and their GBK texts, refusals, exits and link events.

#include "chatroom_fixture.h"

#include <test_support/wait_for.h>

#include <QTextCodec>

using namespace room_test;

namespace {

QString fromGbk(const std::string &bytes)
{
    return QTextCodec::codecForName("GBK")->toUnicode(QByteArray::fromStdString(bytes));
}

// Everything the bridge tells the main program about entering, in order.
// Its connections end with it, so that an answer arriving after the test
// function has returned writes nowhere.
struct EntryLog
{
    QStringList events;
    QObject context;

    explicit EntryLog(MsgBridge &bridge)
    {
        QObject::connect(&bridge, &MsgBridge::signal_ChatRoomBackCodeInfo, &context,
                         [this](int code, std::string text) {
                             events << QStringLiteral("back %1 %2").arg(code).arg(fromGbk(text)).trimmed();
                         });
        QObject::connect(&bridge, &MsgBridge::signal_EnterChatRoomErrCode, &context,
                         [this](int code) { events << QStringLiteral("refused %1").arg(code); });
        QObject::connect(&bridge, &MsgBridge::signal_ChatRoomNumber, &context,
                         [this](int count) { events << QStringLiteral("number %1").arg(count); });
        QObject::connect(&bridge, &MsgBridge::signal_ChatRoomExit, &context,
                         [this](qint64 room, nim_chatroom::NIMChatRoomExitReason reason) {
                             events << QStringLiteral("exit %1 %2").arg(room).arg(int(reason));
                         });
        QObject::connect(&bridge, &MsgBridge::signal_LinkCondition, &context,
                         [this](qint64 room, IM_help::NIMChatRoomLinkCondition condition) {
                             events << QStringLiteral("link %1 %2").arg(room).arg(int(condition));
                         });
    }
};

// The rooms the bridge asked to enter (request-enter queries), in order.
QStringList requestedRooms()
{
    QStringList rooms;
    for (const nim_backend::TestBackend::RecordedCall &call : sdk().calls()) {
        if (call.function == "nim_plugin_chatroom_request_enter_async")
            rooms << QString::number(std::any_cast<nim_api::RoomArgs>(call.args).room_id);
    }
    return rooms;
}

} // namespace

class TestChatRoomEntry : public QObject
{
    Q_OBJECT

    std::unique_ptr<MsgBridge> bridge;

private slots:
    void init()
    {
        bridge = loggedInBridge();
        QVERIFY(bridge);
    }
    void cleanup()
    {
        idle();
        bridge.reset();
    }

    void happyEnter()
    {
        EntryLog log(*bridge);
        bridge->ChatRoom_setChatRoomEnterInfo(QStringLiteral("小明"), QStringLiteral("http://h/a.png"), 0);
        sdk().scriptRequestEnter(200, "token-1");
        QCOMPARE(bridge->ChatRoom_Enter(kRoom), 200);
        QCOMPARE(MsgBridgeTestAccess::chatRoomState(*bridge), 0);
        LUMO_WAIT_COMPARE(log.events, QStringList{QStringLiteral("back 200 聊天室连接中。。。")}, lumo_test::kWaitMs);
        const auto enter = sdk().lastArgs<nim_api::ChatRoomEnterArgs>("nim_chatroom_enter");
        QCOMPARE(enter.room_id, kRoom);
        QCOMPARE(enter.request_enter_data, std::string("token-1"));
        QCOMPARE(enter.enter_info,
                 std::string("{\"avatar\":\"http://h/a.png\",\"nick\":\"\\u5c0f\\u660e\",\"notify_ext\":"
                             "\"{\\\"headIcon\\\":\\\"http://h/a.png\\\",\\\"roleType\\\":0}\\n\"}\n"));

        // Earlier steps are only logged; step 5 with 200 enters.
        sdk().enterStep(enterAnswer(kRoom, 3, 200));
        sdk().enterStep(enterAnswer(kRoom, nim_chatroom::kNIMChatRoomEnterStepRoomAuthOver, 200));
        LUMO_WAIT_COMPARE(log.events.size(), 3, lumo_test::kWaitMs);
        QCOMPARE(log.events.mid(1),
                 (QStringList{QStringLiteral("back 10 聊天室连接成功"), QStringLiteral("number 35")}));
        QCOMPARE(MsgBridgeTestAccess::chatRoomState(*bridge), 1);
        QCOMPARE(MsgBridgeTestAccess::roomInfo(*bridge).creator_id_, std::string("creator0"));
        QCOMPARE(MsgBridgeTestAccess::flags(*bridge), QStringLiteral("01100"));

        // In the room: a second enter of the same room is refused by the SDK's state.
        QCOMPARE(bridge->ChatRoom_Enter(kRoom), 13009);
    }

    void enterChecks()
    {
        // Not logged in at all.
        sdk().setClientLoginState(2);
        QCOMPARE(bridge->ChatRoom_Enter(kRoom), 20001);
        QCOMPARE(sdk().callCount("nim_plugin_chatroom_request_enter_async"), 0);
        sdk().setClientLoginState(1);
        // An enter under way: nothing new starts and the room stays the first one.
        QCOMPARE(bridge->ChatRoom_Enter(kRoom), 200);
        QCOMPARE(bridge->ChatRoom_Enter(kRoom + 1), 200);
        QCOMPARE(sdk().callCount("nim_plugin_chatroom_request_enter_async"), 1);
        QCOMPARE(MsgBridgeTestAccess::roomId(*bridge), kRoom);
    }

    void requestEnterRefused_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("event");
        QTest::addColumn<int>("state");
        QTest::newRow("404") << 404 << ""
                             << "refused 404" << -1;
        QTest::newRow("403") << 403 << ""
                             << "refused 403" << -1;
        QTest::newRow("408") << 408 << ""
                             << "refused 408" << -1;
        QTest::newRow("20000") << 20000 << ""
                               << "refused 20000" << -1;
        QTest::newRow("20001") << 20001 << ""
                               << "refused 20001" << -1;
        QTest::newRow("other") << 500 << ""
                               << "refused 500" << -1;
        QTest::newRow("200 without token") << 200 << ""
                                           << "refused 100" << -1;
        // 10001: refused, and asked again at once (the pause is 0 here).
        QTest::newRow("10001") << 10001 << ""
                               << "refused 10001" << 0;
    }
    void requestEnterRefused()
    {
        QFETCH(int, code);
        QFETCH(QString, token);
        QFETCH(QString, event);
        QFETCH(int, state);
        EntryLog log(*bridge);
        QCOMPARE(bridge->ChatRoom_Enter(kRoom), 200);
        nim_api::RequestEnterResult answer;
        answer.error_code = code;
        answer.result = token.toStdString();
        QVERIFY(sdk().answer("nim_plugin_chatroom_request_enter_async", answer));
        LUMO_WAIT_COMPARE(log.events, QStringList{event}, lumo_test::kWaitMs);
        QCOMPARE(MsgBridgeTestAccess::chatRoomState(*bridge), state);
        QCOMPARE(sdk().callCount("nim_chatroom_enter"), 0);
        QCOMPARE(sdk().callCount("nim_plugin_chatroom_request_enter_async"), code == 10001 ? 2 : 1);
    }

    void enterCallRefused()
    {
        EntryLog log(*bridge);
        sdk().scriptRequestEnter(200, "token-1");
        sdk().scriptEnterAccepted(false);
        bridge->ChatRoom_Enter(kRoom);
        LUMO_WAIT_COMPARE(log.events, QStringList{QStringLiteral("back 100")}, lumo_test::kWaitMs);
        QCOMPARE(MsgBridgeTestAccess::chatRoomState(*bridge), -1);
    }

    void stepFiveCodes_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        QTest::newRow("404") << 404 << "聊天室不存在,请退出教室重新进入!!！";
        QTest::newRow("13001") << 13001 << "网络连接出错，请立即重连!!！";
        QTest::newRow("13002") << 13002 << "聊天室出现异常，请立即重连!!！";
        QTest::newRow("13003") << 13003 << "您被禁止进入聊天室，请联系管理员!!！";
        QTest::newRow("403") << 403 << "";
        QTest::newRow("416") << 416 << "";
        QTest::newRow("other") << 999 << "";
    }
    void stepFiveCodes()
    {
        QFETCH(int, code);
        QFETCH(QString, text);
        EntryLog log(*bridge);
        sdk().scriptRequestEnter(200, "token-1");
        bridge->ChatRoom_Enter(kRoom);
        LUMO_WAIT_COMPARE(log.events.size(), 1, lumo_test::kWaitMs);
        sdk().enterStep(enterAnswer(kRoom, nim_chatroom::kNIMChatRoomEnterStepRoomAuthOver, code));
        LUMO_WAIT_COMPARE(log.events.size(), 2, lumo_test::kWaitMs);
        QCOMPARE(log.events.at(1), QStringLiteral("back %1 %2").arg(code).arg(text).trimmed());
        QCOMPARE(MsgBridgeTestAccess::chatRoomState(*bridge), -1);
    }

    // An entry that ends without a room (refused by the service, or the enter
    // call refused) leaves the bridge free to enter: once the refusal is over
    // the next ChatRoom_Enter really enters, also when the classroom was
    // closed on the refusal or while the request was out.
    void failedEntryThenEnter_data()
    {
        QTest::addColumn<int>("failure"); // the step-5 code; 100: the enter call refused
        QTest::addColumn<bool>("exitWhilePending");
        QTest::addColumn<bool>("exitOnFailure"); // the main program closes the classroom from its slot
        QTest::newRow("banned, classroom closed") << 13003 << false << true;
        QTest::newRow("banned, left while the request was out") << 13003 << true << false;
        QTest::newRow("room missing") << 404 << false << false;
        QTest::newRow("enter call refused, classroom closed") << 100 << false << true;
    }
    void failedEntryThenEnter()
    {
        QFETCH(int, failure);
        QFETCH(bool, exitWhilePending);
        QFETCH(bool, exitOnFailure);
        EntryLog log(*bridge);
        int exitResult = 0;
        QObject context;
        if (exitOnFailure) {
            QObject::connect(bridge.get(), &MsgBridge::signal_ChatRoomBackCodeInfo, &context,
                             [this, failure, &exitResult](int code, std::string) {
                                 if (code == failure)
                                     exitResult = bridge->ChatRoom_Exit();
                             });
        }

        QCOMPARE(bridge->ChatRoom_Enter(kRoom), 200);
        if (exitWhilePending)
            QCOMPARE(bridge->ChatRoom_Exit(), 200);
        sdk().scriptEnterAccepted(failure != 100);
        nim_api::RequestEnterResult token;
        token.error_code = 200;
        token.result = "token-1";
        QVERIFY(sdk().answer("nim_plugin_chatroom_request_enter_async", token));
        LUMO_WAIT_COMPARE(sdk().callCount("nim_chatroom_enter"), 1, lumo_test::kWaitMs);
        if (failure != 100)
            sdk().enterStep(enterAnswer(kRoom, nim_chatroom::kNIMChatRoomEnterStepRoomAuthOver, failure));
        LUMO_WAIT_VERIFY(log.events.filter(QStringLiteral("back %1").arg(failure)).size() == 1, lumo_test::kWaitMs,
                         log.events.join(QLatin1Char('|')));
        idle();

        // The refusal is over: the next entry asks for a token, enters and
        // reports the room.
        sdk().scriptEnterAccepted(true);
        sdk().scriptRequestEnter(200, "token-2");
        log.events.clear();
        QCOMPARE(bridge->ChatRoom_Enter(kRoom), 200);
        QCOMPARE(sdk().callCount("nim_plugin_chatroom_request_enter_async"), 2);
        LUMO_WAIT_COMPARE(sdk().callCount("nim_chatroom_enter"), 2, lumo_test::kWaitMs);
        QCOMPARE(sdk().lastArgs<nim_api::ChatRoomEnterArgs>("nim_chatroom_enter").request_enter_data,
                 std::string("token-2"));
        sdk().enterStep(enterAnswer(kRoom, nim_chatroom::kNIMChatRoomEnterStepRoomAuthOver, 200));
        LUMO_WAIT_COMPARE(log.events,
                          (QStringList{QStringLiteral("back 200 聊天室连接中。。。"),
                                       QStringLiteral("back 10 聊天室连接成功"), QStringLiteral("number 35")}),
                          lumo_test::kWaitMs);
        QCOMPARE(MsgBridgeTestAccess::chatRoomState(*bridge), 1);
        // Nothing left the room it just entered, and closing on the refusal
        // found no room to leave.
        QCOMPARE(sdk().callCount("nim_chatroom_exit"), 0);
        if (exitOnFailure)
            QCOMPARE(exitResult, 13008);
    }

    // The GBK bytes themselves, not only their decoding.
    void progressTextIsGbk()
    {
        std::string bytes;
        QObject context;
        QObject::connect(bridge.get(), &MsgBridge::signal_ChatRoomBackCodeInfo, &context,
                         [&bytes](int, std::string text) { bytes = text; });
        sdk().scriptRequestEnter(200, "token-1");
        bridge->ChatRoom_Enter(kRoom);
        sdk().enterStep(enterAnswer(kRoom, nim_chatroom::kNIMChatRoomEnterStepRoomAuthOver, 200));
        LUMO_WAIT_VERIFY(!bytes.empty() && MsgBridgeTestAccess::chatRoomState(*bridge) == 1, lumo_test::kWaitMs,
                         QString());
        // "聊天室连接成功" in GBK.
        QCOMPARE(QByteArray::fromStdString(bytes).toHex(), QByteArray("c1c4cceccad2c1acbdd3b3c9b9a6"));
    }

    void retriedStepsAskAgain_data()
    {
        QTest::addColumn<int>("code");
        QTest::newRow("10001") << 10001;
        QTest::newRow("408") << 408;
        QTest::newRow("415") << 415;
    }
    void retriedStepsAskAgain()
    {
        QFETCH(int, code);
        EntryLog log(*bridge);
        sdk().scriptRequestEnter(200, "token-1");
        bridge->ChatRoom_Enter(kRoom);
        LUMO_WAIT_COMPARE(sdk().callCount("nim_chatroom_enter"), 1, lumo_test::kWaitMs);
        sdk().enterStep(enterAnswer(kRoom, nim_chatroom::kNIMChatRoomEnterStepRoomAuthOver, code));
        LUMO_WAIT_COMPARE(sdk().callCount("nim_plugin_chatroom_request_enter_async"), 2, lumo_test::kWaitMs);
        LUMO_WAIT_COMPARE(sdk().callCount("nim_chatroom_enter"), 2, lumo_test::kWaitMs);
        QCOMPARE(MsgBridgeTestAccess::chatRoomState(*bridge), 0);
        // The retried code itself shows nothing; each accepted enter call shows 200.
        LUMO_WAIT_COMPARE(log.events.size(), 2, lumo_test::kWaitMs);
        QCOMPARE(log.events, QStringList({QStringLiteral("back 200 聊天室连接中。。。"),
                                          QStringLiteral("back 200 聊天室连接中。。。")}));
    }

    // Re-requests keep a pause after the previous request.
    void retriesArePaced()
    {
        nim_lumoraedu::ChatRoomCallback::SetRetryPauseMs(60 * 60 * 1000);
        sdk().scriptRequestEnter(200, "token-1");
        bridge->ChatRoom_Enter(kRoom);
        LUMO_WAIT_COMPARE(sdk().callCount("nim_chatroom_enter"), 1, lumo_test::kWaitMs);
        sdk().enterStep(enterAnswer(kRoom, nim_chatroom::kNIMChatRoomEnterStepRoomAuthOver, 408));
        idle();
        QTest::qWait(50);
        QCOMPARE(sdk().callCount("nim_plugin_chatroom_request_enter_async"), 1);
        QVERIFY(nim_lumoraedu::ChatRoomCallback::RetryDelayMs() > 0);
    }

    void exitFromTheRoom()
    {
        QVERIFY(enterRoom(*bridge));
        EntryLog log(*bridge);
        QCOMPARE(bridge->ChatRoom_Exit(), 200);
        QCOMPARE(MsgBridgeTestAccess::chatRoomState(*bridge), 2);
        QCOMPARE(sdk().callCount("nim_chatroom_exit"), 1);
        nim_api::ExitResult answer;
        answer.room_id = kRoom;
        answer.error_code = 200;
        answer.exit_reason = nim_chatroom::kNIMChatRoomExitReasonExit;
        sdk().exitRoom(answer);
        LUMO_WAIT_COMPARE(log.events, QStringList{QStringLiteral("exit %1 0").arg(kRoom)}, lumo_test::kWaitMs);
        QCOMPARE(MsgBridgeTestAccess::chatRoomState(*bridge), -1);
        // Left: a second exit changes nothing.
        QCOMPARE(bridge->ChatRoom_Exit(), 13008);
        QCOMPARE(sdk().callCount("nim_chatroom_exit"), 1);
    }

    void kickedOut()
    {
        QVERIFY(enterRoom(*bridge));
        EntryLog log(*bridge);
        nim_api::ExitResult answer;
        answer.room_id = kRoom;
        answer.error_code = 200;
        answer.exit_reason = nim_chatroom::kNIMChatRoomExitReasonKickOutByManager;
        sdk().exitRoom(answer);
        LUMO_WAIT_COMPARE(log.events, QStringList{QStringLiteral("exit %1 2").arg(kRoom)}, lumo_test::kWaitMs);
        QCOMPARE(MsgBridgeTestAccess::chatRoomState(*bridge), -1);
        // A failed exit answer still reports, but leaves the state.
        QVERIFY(enterRoom(*bridge));
        answer.error_code = 500;
        sdk().exitRoom(answer);
        LUMO_WAIT_COMPARE(log.events.filter(QStringLiteral("exit ")).size(), 2, lumo_test::kWaitMs);
        QCOMPARE(MsgBridgeTestAccess::chatRoomState(*bridge), 1);
        // The room is gone all the same: closing the classroom finds nothing
        // to leave and the next entry enters.
        QCOMPARE(bridge->ChatRoom_Exit(), 13008);
        QCOMPARE(sdk().callCount("nim_chatroom_exit"), 0);
        QCOMPARE(bridge->ChatRoom_Enter(kRoom), 200);
        QCOMPARE(sdk().callCount("nim_plugin_chatroom_request_enter_async"), 1);
    }

    // Leaving while the request-enter query is out: the room is left as soon
    // as the enter completes.
    void exitWhileRequestPending()
    {
        EntryLog log(*bridge);
        QCOMPARE(bridge->ChatRoom_Enter(kRoom), 200);
        QCOMPARE(bridge->ChatRoom_Exit(), 200);
        QCOMPARE(MsgBridgeTestAccess::chatRoomState(*bridge), 2);
        QCOMPARE(sdk().callCount("nim_chatroom_exit"), 0);
        nim_api::RequestEnterResult token;
        token.error_code = 200;
        token.result = "token-1";
        QVERIFY(sdk().answer("nim_plugin_chatroom_request_enter_async", token));
        LUMO_WAIT_COMPARE(sdk().callCount("nim_chatroom_enter"), 1, lumo_test::kWaitMs);
        sdk().enterStep(enterAnswer(kRoom, nim_chatroom::kNIMChatRoomEnterStepRoomAuthOver, 200));
        LUMO_WAIT_COMPARE(sdk().callCount("nim_chatroom_exit"), 1, lumo_test::kWaitMs);
        QVERIFY(!log.events.contains(QStringLiteral("number 35")));
        QCOMPARE(MsgBridgeTestAccess::chatRoomState(*bridge), 2);
    }

    // An entry asked while the room being left has not answered its exit
    // (left from the room, or while entering it) is carried out once the
    // exit is done, into the room last asked for; leaving again before that
    // enters nothing.
    void entryAskedWhileLeaving_data()
    {
        QTest::addColumn<bool>("leftWhileEntering");
        QTest::addColumn<int>("enteredStep"); // the step-5 code of the room left while entering it
        QTest::addColumn<bool>("leftAgain");
        QTest::newRow("left from the room") << false << 0 << false;
        QTest::newRow("left from the room, left again") << false << 0 << true;
        QTest::newRow("left while entering, entered") << true << 200 << false;
        QTest::newRow("left while entering, refused") << true << 13002 << false;
        QTest::newRow("left while entering, left again") << true << 200 << true;
    }
    void entryAskedWhileLeaving()
    {
        QFETCH(bool, leftWhileEntering);
        QFETCH(int, enteredStep);
        QFETCH(bool, leftAgain);
        constexpr qint64 kNextRoom = kRoom + 1;
        sdk().scriptRequestEnter(200, "token-1");
        if (leftWhileEntering) {
            QCOMPARE(bridge->ChatRoom_Enter(kRoom), 200);
            LUMO_WAIT_COMPARE(sdk().callCount("nim_chatroom_enter"), 1, lumo_test::kWaitMs);
        } else {
            QVERIFY(enterRoom(*bridge));
        }
        sdk().clearCalls();
        QCOMPARE(bridge->ChatRoom_Exit(), 200);
        QCOMPARE(bridge->ChatRoom_Enter(kNextRoom), 200);
        if (leftAgain)
            bridge->ChatRoom_Exit();
        idle();
        QCOMPARE(sdk().callCount("nim_plugin_chatroom_request_enter_async"), 0);
        if (leftWhileEntering) {
            // The room's entry completes: it is left at once, or the entry fails.
            sdk().enterStep(enterAnswer(kRoom, nim_chatroom::kNIMChatRoomEnterStepRoomAuthOver, enteredStep));
            idle();
            QCOMPARE(sdk().callCount("nim_chatroom_exit"), enteredStep == 200 ? 1 : 0);
        }
        if (!leftWhileEntering || enteredStep == 200) {
            QCOMPARE(sdk().callCount("nim_plugin_chatroom_request_enter_async"), 0);
            nim_api::ExitResult answer;
            answer.room_id = kRoom;
            answer.error_code = 200;
            sdk().exitRoom(answer);
        }
        idle();
        QCoreApplication::processEvents();
        idle();
        if (leftAgain) {
            QCOMPARE(sdk().callCount("nim_plugin_chatroom_request_enter_async"), 0);
            QCOMPARE(MsgBridgeTestAccess::chatRoomState(*bridge), -1);
            return;
        }
        LUMO_WAIT_COMPARE(sdk().callCount("nim_plugin_chatroom_request_enter_async"), 1, lumo_test::kWaitMs);
        QCOMPARE(qint64(sdk().lastArgs<nim_api::RoomArgs>("nim_plugin_chatroom_request_enter_async").room_id),
                 kNextRoom);
        QCOMPARE(MsgBridgeTestAccess::chatRoomState(*bridge), 0);
    }

    // Another class's room asked for while in a room: the room he is in is
    // left first, and the new one entered once the exit is answered; the
    // school's room must not keep him as a member of both.
    void enteringAnotherRoomLeavesTheFirst()
    {
        constexpr qint64 kNextRoom = kRoom + 1;
        QVERIFY(enterRoom(*bridge));
        sdk().scriptRequestEnter(200, "token-2");
        QCOMPARE(bridge->ChatRoom_Enter(kNextRoom), 200);
        idle();
        QCOMPARE(sdk().callCount("nim_chatroom_exit"), 1);
        QCOMPARE(qint64(sdk().lastArgs<nim_api::RoomArgs>("nim_chatroom_exit").room_id), kRoom);
        QCOMPARE(requestedRooms(), QStringList());
        nim_api::ExitResult answer;
        answer.room_id = kRoom;
        answer.error_code = 200;
        sdk().exitRoom(answer);
        LUMO_WAIT_COMPARE(requestedRooms(), QStringList{QString::number(kNextRoom)}, lumo_test::kWaitMs);
    }

    // The entry of a room answered after another room was asked for: the
    // room no longer wanted is left at once, unannounced, and the wanted one
    // entered after that exit.
    void anEntryAnsweredForARoomNoLongerWantedIsLeft()
    {
        constexpr qint64 kNextRoom = kRoom + 1;
        EntryLog log(*bridge);
        sdk().scriptRequestEnter(200, "token-1");
        QCOMPARE(bridge->ChatRoom_Enter(kRoom), 200);
        LUMO_WAIT_COMPARE(sdk().callCount("nim_chatroom_enter"), 1, lumo_test::kWaitMs);
        sdk().clearCalls();
        QCOMPARE(bridge->ChatRoom_Enter(kNextRoom), 200);
        sdk().enterStep(enterAnswer(kRoom, nim_chatroom::kNIMChatRoomEnterStepRoomAuthOver, 200));
        LUMO_WAIT_COMPARE(sdk().callCount("nim_chatroom_exit"), 1, lumo_test::kWaitMs);
        QCOMPARE(qint64(sdk().lastArgs<nim_api::RoomArgs>("nim_chatroom_exit").room_id), kRoom);
        QVERIFY(!log.events.contains(QStringLiteral("number 35")));
        nim_api::ExitResult answer;
        answer.room_id = kRoom;
        answer.error_code = 200;
        sdk().exitRoom(answer);
        LUMO_WAIT_COMPARE(requestedRooms(), QStringList{QString::number(kNextRoom)}, lumo_test::kWaitMs);
    }

    // A leave asked while the entry's request was out, then another class:
    // the request's failure ends the leave, the room left is not asked for
    // again (not even on 10001), and the class asked for next is entered.
    void requestFailureWhileALeaveWaits_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("anotherClass");
        QTest::newRow("404, another class") << 404 << true;
        QTest::newRow("10001, another class") << 10001 << true;
        QTest::newRow("10001, no other class") << 10001 << false;
    }
    void requestFailureWhileALeaveWaits()
    {
        QFETCH(int, code);
        QFETCH(bool, anotherClass);
        constexpr qint64 kNextRoom = kRoom + 1;
        QCOMPARE(bridge->ChatRoom_Enter(kRoom), 200);
        QCOMPARE(bridge->ChatRoom_Exit(), 200);
        if (anotherClass)
            QCOMPARE(bridge->ChatRoom_Enter(kNextRoom), 200);
        QCOMPARE(sdk().callCount("nim_plugin_chatroom_request_enter_async"), 1);
        QVERIFY(sdk().answer("nim_plugin_chatroom_request_enter_async", nim_api::RequestEnterResult{code, ""}));
        idle();
        QCoreApplication::processEvents();
        idle();
        QStringList expected{QString::number(kRoom)};
        if (anotherClass)
            expected << QString::number(kNextRoom);
        QCOMPARE(requestedRooms(), expected);
    }

    // Signing out while an entry waits for the exit of the room left ends
    // that class: once the exit is answered and the student signs in again,
    // nothing enters it.
    void signOutWithAnEntryWaitingThenSignIn()
    {
        constexpr qint64 kNextRoom = kRoom + 1;
        QVERIFY(enterRoom(*bridge));
        QCOMPARE(bridge->ChatRoom_Exit(), 200);
        QCOMPARE(bridge->ChatRoom_Enter(kNextRoom), 200);
        QCOMPARE(bridge->Login_DoLogout(nim::kNIMLogoutChangeAccout), 200);
        idle();
        nim_api::ExitResult answer;
        answer.room_id = kRoom;
        answer.error_code = 200;
        answer.exit_reason = nim_chatroom::kNIMChatRoomExitReasonExit;
        QVERIFY(sdk().exitRoom(answer));
        idle();
        QVERIFY(bridge_test::logIn(*bridge));
        idle();
        QCoreApplication::processEvents();
        idle();
        QCOMPARE(sdk().callCount("nim_plugin_chatroom_request_enter_async"), 0);
    }

    // A 10001 answer pauses before the room is asked for again; a student
    // who leaves meanwhile is not entered, and the class he enters next is
    // the one entered once the pause is over.
    void leaveDuringTheRetryPause_data()
    {
        QTest::addColumn<QString>("anotherClass"); // "", "during the pause" or "after the pause"
        QTest::newRow("left") << QString();
        QTest::newRow("left, another class during the pause") << "during the pause";
        QTest::newRow("left, another class after the pause") << "after the pause";
    }
    void leaveDuringTheRetryPause()
    {
        QFETCH(QString, anotherClass);
        constexpr qint64 kNextRoom = kRoom + 1;
        constexpr int kPauseMs = 200;
        nim_lumoraedu::ChatRoomCallback::SetRetryPauseMs(kPauseMs);
        EntryLog log(*bridge);
        QCOMPARE(bridge->ChatRoom_Enter(kRoom), 200);
        QVERIFY(sdk().answer("nim_plugin_chatroom_request_enter_async", nim_api::RequestEnterResult{10001, ""}));
        LUMO_WAIT_COMPARE(log.events, QStringList{QStringLiteral("refused 10001")}, lumo_test::kWaitMs);
        bridge->ChatRoom_Exit();
        if (anotherClass == QLatin1String("during the pause"))
            QCOMPARE(bridge->ChatRoom_Enter(kNextRoom), 200);
        QTest::qWait(2 * kPauseMs);
        idle();
        if (anotherClass == QLatin1String("after the pause"))
            QCOMPARE(bridge->ChatRoom_Enter(kNextRoom), 200);
        idle();
        QStringList expected{QString::number(kRoom)};
        if (!anotherClass.isEmpty())
            expected << QString::number(kNextRoom);
        QCOMPARE(requestedRooms(), expected);
    }

    // The exit of the room left gets no answer (a link dead without its loss
    // noticed): after the entry's own time-out it counts as answered, and
    // the class asked for meanwhile is entered.
    void exitNeverAnswered()
    {
        constexpr qint64 kNextRoom = kRoom + 1;
        MsgBridgeTestAccess::setExitAnswerWaitMs(*bridge, 100);
        QVERIFY(enterRoom(*bridge));
        QCOMPARE(bridge->ChatRoom_Exit(), 200);
        QCOMPARE(bridge->ChatRoom_Enter(kNextRoom), 200);
        idle();
        QCOMPARE(sdk().callCount("nim_plugin_chatroom_request_enter_async"), 0);
        LUMO_WAIT_COMPARE(requestedRooms(), QStringList{QString::number(kNextRoom)}, lumo_test::kWaitMs);
        QCOMPARE(MsgBridgeTestAccess::chatRoomState(*bridge), 0);
    }

    // The exit's answer comes with the link's loss, so the entry that waited
    // for it cannot start until the IM login is back: the classroom is told
    // (20001, not logged in) instead of being left connecting, and the
    // login's return enters the room all the same.
    void entryThatCannotStart()
    {
        constexpr qint64 kNextRoom = kRoom + 1;
        QVERIFY(enterRoom(*bridge));
        QCOMPARE(bridge->ChatRoom_Exit(), 200);
        QCOMPARE(bridge->ChatRoom_Enter(kNextRoom), 200);
        EntryLog log(*bridge);
        sdk().setClientLoginState(2);
        nim_api::ExitResult answer;
        answer.room_id = kRoom;
        answer.error_code = 200;
        answer.exit_reason = nim_chatroom::kNIMChatRoomExitReasonExit;
        QVERIFY(sdk().exitRoom(answer));
        LUMO_WAIT_COMPARE(log.events.filter(QStringLiteral("refused")), QStringList{QStringLiteral("refused 20001")},
                          lumo_test::kWaitMs);
        idle();
        QCOMPARE(sdk().callCount("nim_plugin_chatroom_request_enter_async"), 0);
        QVERIFY(sdk().relogin(nim::kNIMResSuccess));
        LUMO_WAIT_COMPARE(requestedRooms(), QStringList{QString::number(kNextRoom)}, lumo_test::kWaitMs);
    }

    void exitOutsideAnyRoom()
    {
        QCOMPARE(bridge->ChatRoom_Exit(), 13008);
        QCOMPARE(MsgBridgeTestAccess::chatRoomState(*bridge), -1);
    }

    // The link events pass on; the room's link back without an entry of its
    // own is announced as the room entered.
    void linkEventsPassThrough()
    {
        QVERIFY(enterRoom(*bridge));
        EntryLog log(*bridge);
        sdk().linkCondition(kRoom, 1);
        sdk().linkCondition(kRoom, 0);
        LUMO_WAIT_COMPARE(log.events.size(), 3, lumo_test::kWaitMs);
        QCOMPARE(log.events.mid(0, 2),
                 (QStringList{QStringLiteral("link %1 1").arg(kRoom), QStringLiteral("link %1 0").arg(kRoom)}));
        QVERIFY2(log.events.at(2).startsWith(QStringLiteral("back 10")), qPrintable(log.events.at(2)));
        QCOMPARE(MsgBridgeTestAccess::chatRoomState(*bridge), 1);
    }

    // The link under the room goes and the service enters the room again by
    // itself: meanwhile the room is not entered (no text goes), and no entry
    // of the bridge's own is made; back, by the service's entry or by its
    // word that the link is alive, the room is entered again and announced
    // as an entry is, once. Left meanwhile, it is left as an entered room.
    void roomEnteredAgainByTheService_data()
    {
        QTest::addColumn<QString>("back");
        QTest::newRow("the service enters it again") << "entry";
        QTest::newRow("the service says the link is alive") << "alive";
        QTest::newRow("left while the link is down") << "left";
    }
    void roomEnteredAgainByTheService()
    {
        QFETCH(QString, back);
        QVERIFY(enterRoom(*bridge));
        EntryLog log(*bridge);
        sdk().setRoomLoginState(kRoom, 2);
        sdk().linkCondition(kRoom, nim_chatroom::kNIMChatRoomLinkConditionDeadAndRetry);
        LUMO_WAIT_COMPARE(log.events, QStringList{QStringLiteral("link %1 1").arg(kRoom)}, lumo_test::kWaitMs);
        QVERIFY(!bridge->wantedRoomEntered());
        std::string id = "own-1";
        QCOMPARE(bridge->ChatRoom_SendTextMsg("hi", 0, id), 13008);
        if (back == QLatin1String("left")) {
            QCOMPARE(bridge->ChatRoom_Exit(), 13008);
            QCOMPARE(MsgBridgeTestAccess::chatRoomState(*bridge), -1);
            QVERIFY(!bridge->wantedRoom().has_value());
            return;
        }
        if (back == QLatin1String("entry")) {
            sdk().enterStep(enterAnswer(kRoom, nim_chatroom::kNIMChatRoomEnterStepRoomAuthOver, 200));
            sdk().linkCondition(kRoom, nim_chatroom::kNIMChatRoomLinkConditionAlive);
        } else {
            sdk().setRoomLoginState(kRoom, 1);
            sdk().linkCondition(kRoom, nim_chatroom::kNIMChatRoomLinkConditionAlive);
        }
        LUMO_WAIT_VERIFY(log.events.filter(QStringLiteral("back 10")).size() == 1, lumo_test::kWaitMs,
                         log.events.join(QLatin1String(" | ")));
        idle();
        QCOMPARE(log.events.filter(QStringLiteral("back 10")).size(), 1);
        QVERIFY(bridge->wantedRoomEntered());
        QCOMPARE(requestedRooms(), QStringList());
    }

    void timeoutEntersAgainOnce()
    {
        QVERIFY(enterRoom(*bridge));
        // The SDK dropped the room; the bridge's state is still "in the room".
        sdk().setRoomLoginState(kRoom, 2);
        sdk().scriptRequestEnter(404, "");
        bridge->slot_EnterChatRoomTimeout();
        QCOMPARE(sdk().callCount("nim_plugin_chatroom_request_enter_async"), 1);
        LUMO_WAIT_COMPARE(MsgBridgeTestAccess::chatRoomState(*bridge), -1, lumo_test::kWaitMs);
        bridge->slot_EnterChatRoomTimeout();
        QCOMPARE(sdk().callCount("nim_plugin_chatroom_request_enter_async"), 1);
    }
};

QTEST_GUILESS_MAIN(TestChatRoomEntry)
#include "tst_chatroom_entry.moc"
