#pragma once

// What the bridge's tests share: the program folder that holds the SDK
// libraries, access to the bridge's private state, and the test backend.

#include <msg_bridge/msg_bridge.h>

#include <nim/nim_sdk.h>
#include <nim/test_backend.h>

#include "service/friend_ops.h"
#include "service/user_ops.h"

#include <test_support/wait_for.h>

#include <QCoreApplication>
#include <QDir>
#include <QTest>

#include <memory>

class MsgBridgeTestAccess
{
public:
    static int loginState(const MsgBridge &b) { return b.m_nLoginState; }
    static void setLoginState(MsgBridge &b, int state) { b.m_nLoginState = state; }
    static std::string account(const MsgBridge &b) { return b.m_strAccount; }
    static std::string password(const MsgBridge &b) { return b.m_strPassword; }
    static bool proxyOff(const MsgBridge &b) { return b.m_bProxyOff; }
    static void setProxyOff(MsgBridge &b, bool off) { b.m_bProxyOff = off; }
    static int chatRoomState(const MsgBridge &b) { return static_cast<int>(b.m_roomPlace); }
    static int ownMemberType(const MsgBridge &b) { return b.m_myMemberInfo.type_; }
    static void setOwnNick(MsgBridge &b, const std::string &nick) { b.m_myMemberInfo.nick_ = nick; }
    static qint64 roomId(const MsgBridge &b) { return b.m_roomInfo.id_; }
    static void setExitAnswerWaitMs(MsgBridge &b, int ms) { b.m_exitAnswerWaitMs = ms; }
    static bool allMemberMute(const MsgBridge &b) { return b.m_bAllMemberMute; }
    static bool allowSendPicture(const MsgBridge &b) { return b.m_bAllowSendPicture; }
    static bool allowJoinQQGroup(const MsgBridge &b) { return b.m_bAllowJoinQQGroup; }
    static bool allowRaiseHand(const MsgBridge &b) { return b.m_bAllowRaiseHand; }
    static bool allowShowSysNotice(const MsgBridge &b) { return b.m_bAllowShowSysNotice; }
    static bool enterRetried(const MsgBridge &b) { return b.m_bEnterRetried; }
    static int sdkLoginState(MsgBridge &b) { return b.Login_GetLoginState(); }
    // Chat room.
    static const nim_chatroom::ChatRoomInfo &roomInfo(const MsgBridge &b) { return b.m_roomInfo; }
    static void setOwnMemberType(MsgBridge &b, int type) { b.m_myMemberInfo.type_ = type; }
    // The five room flags as "mute picture group hand notice", 0 or 1 each.
    static QString flags(const MsgBridge &b)
    {
        return QStringLiteral("%1%2%3%4%5")
            .arg(int(b.m_bAllMemberMute))
            .arg(int(b.m_bAllowSendPicture))
            .arg(int(b.m_bAllowJoinQQGroup))
            .arg(int(b.m_bAllowRaiseHand))
            .arg(int(b.m_bAllowShowSysNotice));
    }
};

namespace bridge_test {

inline nim_backend::TestBackend &backend()
{
    return nim_backend::TestBackend::instance();
}

// The build's program folder, where libnim.so and libnim_chatroom.so are.
inline void useBuildProgramFolder()
{
    const QString folder = QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin")).absolutePath();
    nim::SdkLibrary::setProgramFolderForTesting(folder.toStdString());
}

// A fresh backend and caches, then a bridge initialised against them.
inline std::unique_ptr<MsgBridge> makeBridge()
{
    backend().reset();
    nim_lumoraedu::FriendOps::ClearCacheForTesting();
    nim_lumoraedu::UserOps::ClearCacheForTesting();
    auto bridge = std::make_unique<MsgBridge>();
    bridge->Init();
    return bridge;
}

// Logs the bridge in through the backend: the script answers 200 at step 3.
inline bool logIn(MsgBridge &bridge)
{
    backend().scriptLogin(nim::kNIMResSuccess);
    int answers = 0;
    const QMetaObject::Connection connection =
        QObject::connect(&bridge, &MsgBridge::signal_LoginCallback, [&answers](nim::NIMResCode) { ++answers; });
    const bool accepted = bridge.Login_DoLogin("stu1001", "pw-1001") == 200;
    if (accepted)
        (void)QTest::qWaitFor([&answers] { return answers > 0; }, lumo_test::kWaitMs);
    QObject::disconnect(connection);
    backend().clearLoginScript();
    return accepted && answers == 1 && MsgBridgeTestAccess::loginState(bridge) == 1;
}

// Lets the backend thread run everything it has, handling the GUI side of
// each hand-over meanwhile.
inline bool settle()
{
    const bool idle = QTest::qWaitFor([] { return backend().waitUntilIdle(0); }, lumo_test::kWaitMs);
    QCoreApplication::processEvents();
    return idle;
}

} // namespace bridge_test
