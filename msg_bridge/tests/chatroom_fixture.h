#pragma once

// A bridge over the scriptable test backend, logged in and ready for the chat
// room, with the helpers the chat-room tests share: entering a room the way the
// service answers, building room messages, and reading the bridge's room state.

#include <msg_bridge/msg_bridge.h>

#include "callback/chatroom_callback.h"
#include "classroom_sender_check.h"
#include "room_reception.h"

#include <nim/nim_sdk.h>
#include <nim/test_backend.h>

#include <QtTest>

#include <memory>
#include <string>

// Reads the bridge's private room state (the class names it a friend).
class MsgBridgeTestAccess
{
public:
    static int chatRoomState(const MsgBridge &bridge) { return bridge.m_nChatRoomState; }
    static qint64 currentRoom(const MsgBridge &bridge) { return bridge.m_roomInfo.id_; }
    static const nim_chatroom::ChatRoomInfo &roomInfo(const MsgBridge &bridge) { return bridge.m_roomInfo; }
    static void setOwnMemberType(MsgBridge &bridge, int type) { bridge.m_myMemberInfo.type_ = type; }
    // The five room flags as "mute picture group hand notice", 0 or 1 each.
    static QString flags(const MsgBridge &bridge)
    {
        return QStringLiteral("%1%2%3%4%5")
            .arg(int(bridge.m_bAllMemberMute))
            .arg(int(bridge.m_bAllowSendPicture))
            .arg(int(bridge.m_bAllowJoinQQGroup))
            .arg(int(bridge.m_bAllowRaiseHand))
            .arg(int(bridge.m_bAllowShowSysNotice));
    }
};

namespace room_test {

constexpr qint64 kRoom = 4242;
const std::string kOwnAccount = "stu1";
const std::string kTeacher = "teacher9";

inline nim_backend::TestBackend &sdk()
{
    return nim_backend::TestBackend::instance();
}

// Lets the backend thread run dry while the GUI thread keeps serving the
// blocking deliveries it waits for.
inline bool idle()
{
    return QTest::qWaitFor([] { return sdk().waitUntilIdle(0); }, 5000);
}

// Fresh backend and process-wide chat-room state, a new bridge, initialised
// and logged in as kOwnAccount. Retries are not paced in tests.
inline std::unique_ptr<MsgBridge> loggedInBridge()
{
    nim::SdkLibrary::setProgramFolderForTesting(qEnvironmentVariable("NIM_PROGRAM_DIR").toStdString());
    idle();
    sdk().reset();
    chatroom_reception::resetProcessFilterForTest();
    classroom_msg::processSenderCheck().enterRoom(0);
    classroom_msg::processSenderCheck().setNamedAccounts({});
    nim_lumoraedu::ChatRoomCallback::SetRetryPauseMs(0);
    nim_lumoraedu::ChatRoomCallback::SetEnterData(std::string());
    std::unique_ptr<MsgBridge> bridge(new MsgBridge);
    if (!bridge->Init())
        return nullptr;
    sdk().scriptLogin(nim::kNIMResSuccess);
    bool loggedIn = false;
    QObject::connect(bridge.get(), &MsgBridge::signal_LoginCallback, bridge.get(),
                     [&loggedIn](nim::NIMResCode code) { loggedIn = code == nim::kNIMResSuccess; });
    bridge->Login_DoLogin(kOwnAccount, "pw");
    if (!QTest::qWaitFor([&] { return loggedIn; }, 5000))
        return nullptr;
    QObject::disconnect(bridge.get(), &MsgBridge::signal_LoginCallback, nullptr, nullptr);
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
    if (!QTest::qWaitFor([&] { return sdk().callCount("nim_chatroom_enter") > 0; }, 5000))
        return false;
    sdk().enterStep(enterAnswer(room, nim_chatroom::kNIMChatRoomEnterStepRoomAuthOver, 200));
    const bool done = QTest::qWaitFor([&] { return counted; }, 5000);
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
