#pragma once

// A bridge over the scriptable test backend, logged in and ready for the chat
// room, with the helpers the chat-room tests share: entering a room the way the
// service answers, building room messages, and reading the bridge's room state.

#include "bridge_fixture.h"

#include "callback/chatroom_callback.h"
#include "classroom_sender_check.h"
#include "room_reception.h"

#include <test_support/wait_for.h>

#include <QtTest>

#include <memory>
#include <string>

namespace room_test {

constexpr qint64 kRoom = 4242;
const std::string kOwnAccount = "stu1001"; // the account bridge_test::logIn uses
const std::string kTeacher = "teacher9";

inline nim_backend::TestBackend &sdk()
{
    return bridge_test::backend();
}

inline bool idle()
{
    return bridge_test::settle();
}

// Fresh backend and process-wide chat-room state, a new bridge, initialised
// and logged in as kOwnAccount. Retries are not paced in tests.
inline std::unique_ptr<MsgBridge> loggedInBridge()
{
    bridge_test::useBuildProgramFolder();
    idle();
    chatroom_reception::resetProcessFilterForTest();
    classroom_msg::processSenderCheck().enterRoom(0);
    classroom_msg::processSenderCheck().setNamedAccounts({});
    nim_lumoraedu::ChatRoomCallback::SetRetryPauseMs(0);
    nim_lumoraedu::ChatRoomCallback::SetEnterData(std::string());
    std::unique_ptr<MsgBridge> bridge = bridge_test::makeBridge();
    if (!bridge_test::logIn(*bridge))
        return nullptr;
    sdk().clearCalls();
    return bridge;
}

inline nim_api::EnterResult enterAnswer(qint64 room, int step, int code)
{
    nim_api::EnterResult result;
    result.room_id = room;
    result.step = step;
    result.error_code = code;
    result.info.id_ = room;
    result.info.creator_id_ = "creator0";
    result.info.online_count_ = 35;
    result.info.ext_ = "{}";
    result.my_info.room_id_ = room;
    result.my_info.account_id_ = kOwnAccount;
    result.my_info.type_ = nim_chatroom::kNIMChatRoomMemberTypeCommon;
    return result;
}

// Enters `room` the happy way and waits until the bridge reports the online
// count; false when it does not.
inline bool enterRoom(MsgBridge &bridge, qint64 room = kRoom)
{
    sdk().scriptRequestEnter(200, "token-1");
    bool counted = false;
    const QMetaObject::Connection connection =
        QObject::connect(&bridge, &MsgBridge::signal_ChatRoomNumber, &bridge, [&counted](int) { counted = true; });
    if (bridge.ChatRoom_Enter(room) != 200)
        return false;
    if (!QTest::qWaitFor([&] { return sdk().callCount("nim_chatroom_enter") > 0; }, lumo_test::kWaitMs))
        return false;
    sdk().enterStep(enterAnswer(room, nim_chatroom::kNIMChatRoomEnterStepRoomAuthOver, 200));
    const bool done = QTest::qWaitFor([&] { return counted; }, lumo_test::kWaitMs);
    QObject::disconnect(connection);
    idle();
    sdk().clearCalls();
    return done;
}

inline nim_chatroom::ChatRoomMessage roomMessage(nim_chatroom::NIMChatRoomMsgType type, const std::string &from,
                                                 const std::string &attach, const std::string &clientMsgId,
                                                 const std::string &ext = std::string())
{
    nim_chatroom::ChatRoomMessage message;
    message.room_id_ = kRoom;
    message.from_id_ = from;
    message.from_nick_ = from + "-nick";
    message.from_avatar_ = "http://127.0.0.1/" + from + ".png";
    message.timetag_ = 1700000000123;
    message.msg_type_ = type;
    message.msg_attach_ = attach;
    message.client_msg_id_ = clientMsgId;
    message.msg_setting_.ext_ = ext;
    return message;
}

// Delivers messages and waits until the backend thread has handed them all
// over (each blocks until the bridge's slots have run).
inline void deliver(const std::vector<nim_chatroom::ChatRoomMessage> &messages, qint64 room = kRoom)
{
    for (const nim_chatroom::ChatRoomMessage &message : messages)
        sdk().receiveRoomMessage(room, message);
    idle();
}

} // namespace room_test
