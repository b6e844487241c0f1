// MsgBridge: construction, SDK set-up and the connections from the callback
// objects.

#include "msg_bridge/msg_bridge.h"

#include "callback/chatroom_callback.h"
#include "callback/friend_callback.h"
#include "callback/login_callback.h"
#include "callback/session_callback.h"
#include "callback/sysmsg_callback.h"
#include "callback/talk_callback.h"
#include "callback/team_callback.h"
#include "callback/user_callback.h"
#include "service/chatroom_ops.h"
#include "service/friend_ops.h"
#include "service/login_ops.h"
#include "service/session_ops.h"
#include "service/talk_ops.h"
#include "service/user_ops.h"

#include <core_kit/client_config.h>
#include <journal_core/journal_core.h>

using namespace nim_lumoraedu;

// Points to the one bridge that destroy deletes. It is null before a bridge is stored here and
// again after destroy, so code that uses it has to test it.
MsgBridge *MsgBridge::m_pImAdapter = nullptr;

MsgBridge::MsgBridge()
    : QObject(nullptr)
{
    // A queued connection copies its arguments into an event, and Qt can do that only for types it
    // knows. Registering the type before the connections are made keeps a queued signal that
    // carries it from being dropped.
    qRegisterMetaType<IM_help::RoomEventStamp>();
    // Only the exact text "false" clears this flag. Any other value, such as "False" or "0",
    // leaves the proxy off.
    m_bProxyOff = ClientConfig::instance().value(QStringLiteral("im/proxyOff")) != QLatin1String("false");
    // Each start of this timer gives one call of moveTowardWantedRoom and then stops, so a further
    // retry happens only if the timer is started again.
    m_retryPause.setSingleShot(true);
    connect(&m_retryPause, &QTimer::timeout, this, &MsgBridge::moveTowardWantedRoom);
    // Limits the wait for the answer to a room exit. When it runs out, the handler calls exitDone
    // as if the answer had come, so a lost answer cannot hold things up for good. Passing this as
    // the context object also ends the connection when the bridge is destroyed.
    m_exitAnswerWait.setSingleShot(true);
    connect(&m_exitAnswerWait, &QTimer::timeout, this, [this] {
        JLOG_DEBUG("MsgBridge: the exit of room {} got no answer; it counts as answered", m_roomInfo.id_);
        exitDone();
    });
    // A signal emitted while nothing is connected is lost, so callbacks that fire before the
    // bridge is constructed never reach it. The constructing thread also becomes the one on which
    // the slots run.
    connectSignals();
}

MsgBridge::~MsgBridge() = default;

// Reads the SDK settings from the configuration, starts the client and then the chat room, and
// registers the remaining callbacks only if both are ready. After a false return the friend, user,
// session, system message, team, talk and data sync parts have not been set up.
bool MsgBridge::Init()
{
    JLOG_DEBUG("Initialization nim_client");
    const ClientConfig &config = ClientConfig::instance();
    nim::SDKConfig sdkConfig;
    sdkConfig.database_encrypt_key_ = config.value(QStringLiteral("im/dbKey")).toStdString();
    sdkConfig.preload_attach_ = false;
    sdkConfig.backend_ = config.value(QStringLiteral("im/backend")).toStdString();
    // The result is kept rather than acted on at once, so the login callbacks are registered and
    // the chat room is initialised even when the client failed. Both results are judged together
    // below.
    const bool clientReady =
        LoginOps::Init(config.value(QStringLiteral("im/appKey")).toStdString(),
                       config.value(QStringLiteral("im/appDataFolder")).toStdString(), std::string(), sdkConfig);
    LoginOps::RegCallbacks();
    const bool chatRoomReady = ChatRoomOps::Init();
    // A client that could not be initialised is as fatal as a chat room that
    // could not: nothing would ever answer a login.
    if (!chatRoomReady || !clientReady)
        return false;

    FriendOps::Init();
    UserOps::Init();
    SessionOps::Init();
    SysMsgOps::Init();
    TeamOps::Init();
    TalkOps::Init();
    DataSyncOps::RegCompleteCallback();
    return true;
}

void MsgBridge::destroy()
{
    // Cleanup runs while the bridge still exists, so the object outlives the shutdown of the login
    // part. Setting the pointer to null makes a second destroy skip the delete, although Cleanup
    // is then called again.
    LoginOps::Cleanup();
    if (m_pImAdapter) {
        delete m_pImAdapter;
        m_pImAdapter = nullptr;
    }
}

// Puts the room switches back to fixed starting values so that none keeps what an earlier room
// set: pictures and joining the QQ group are allowed, while muting everyone, raising hands and
// system notices are off.
void MsgBridge::resetRoomFlags()
{
    m_bAllMemberMute = false;
    m_bAllowSendPicture = true;
    m_bAllowJoinQQGroup = true;
    m_bAllowRaiseHand = false;
    m_bAllowShowSysNotice = false;
}

// Joins three settings into one line, for example "host=h port=1 user=u". A setting with no text
// still leaves its label in place. A password is not among the parts.
std::string MsgBridge::proxyDescription() const
{
    const ClientConfig &config = ClientConfig::instance();
    return "host=" + config.value(QStringLiteral("im/proxyHost")).toStdString() +
           " port=" + config.value(QStringLiteral("im/proxyPort")).toStdString() +
           " user=" + config.value(QStringLiteral("im/proxyUser")).toStdString();
}

// Wires the callback singletons to this bridge. It must run only once per bridge: the connections
// are not made with Qt::UniqueConnection, so a second call would double them and each slot would
// run twice per signal.
void MsgBridge::connectSignals()
{
    // The emitting thread waits until the slot has returned on the bridge's thread. Arguments are
    // not copied, so references to the emitter's data stay valid during the slot but must not be
    // kept afterwards. Emitting such a signal on the bridge's own thread deadlocks, and the
    // bridge's thread needs a running event loop, or the emitter waits forever.
    const auto blocking = Qt::BlockingQueuedConnection;

    ChatRoomCallback *room = ChatRoomCallback::GetInstance();
    using CR = ChatRoomCallback;
    // Connections by member pointer are checked when compiling: a slot whose parameters no longer
    // fit the signal breaks the build instead of failing at run time.
    connect(room, &CR::signal_ChatRoomAllowSendPictureCallBack, this, &MsgBridge::slot_ChatRoomAllowSendPicture,
            blocking);
    connect(room, &CR::signal_ChatRoomAllowRaiseHandCallBack, this, &MsgBridge::slot_ChatRoomAllowRaiseHand, blocking);
    connect(room, &CR::signal_ChatRoomAllowJoinQQGroupCallBack, this, &MsgBridge::slot_ChatRoomAllowJoinQQGroup,
            blocking);
    connect(room, &CR::signal_ChatRoomAllowShowSysNoticeCallBack, this, &MsgBridge::slot_ChatRoomAllowShowSysNotice,
            blocking);
    connect(room, &CR::signal_ChatRoomRaiseHandCallBack, this, &MsgBridge::slot_ChatRoomRaiseHand, blocking);
    connect(room, &CR::signal_ChatRoomAgreeRaiseHandCallBack, this, &MsgBridge::slot_ChatRoomAgreeRaiseHand, blocking);
    connect(room, &CR::signal_ChatRoomEndRaiseHandCallBack, this, &MsgBridge::slot_ChatRoomEndRaiseHand, blocking);
    connect(room, &CR::signal_ChatRoomTeaKickRaiseHandCallBack, this, &MsgBridge::slot_ChatRoomTeaKickRaiseHand,
            blocking);
    connect(room, &CR::signal_ChatRoomTeachInitiativeWheatCallBack, this, &MsgBridge::slot_ChatRoomTeachInitiativeWheat,
            blocking);
    connect(room, &CR::signal_ChatRoomStuAcceptWheatCallBack, this, &MsgBridge::slot_ChatRoomStuAcceptWheat, blocking);
    connect(room, &CR::signal_ChatRoomStuRejectWheatCallBack, this, &MsgBridge::slot_ChatRoomStuRejectWheat, blocking);
    connect(room, &CR::signal_ChatRoomStuConnectWheatCallBack, this, &MsgBridge::slot_ChatRoomStuConnectWheat,
            blocking);
    connect(room, &CR::signal_ChatRoomMixStreamFailCallBack, this, &MsgBridge::slot_ChatRoomMixStreamFailCallBack,
            blocking);
    connect(room, &CR::signal_ChatRoompushStreamFailCallBack, this, &MsgBridge::slot_ChatRoompushStreamFailCallBack,
            blocking);
    connect(room, &CR::signal_ChatRoomRecivceFlowerCallBack, this, &MsgBridge::slot_ChatRoomRecivceFlower, blocking);
    connect(room, &CR::signal_ChatRoomClassStartCallBack, this, &MsgBridge::slot_ChatRoomClassStart, blocking);
    connect(room, &CR::signal_ChatRoomClassOverCallBack, this, &MsgBridge::slot_ChatRoomClassOver, blocking);
    connect(room, &CR::signal_ChatRoomMoreThanTwoHoursCallBack, this, &MsgBridge::slot_ChatRoomMoreThanTwoHours,
            blocking);
    connect(room, &CR::signal_RecivceRoomAllMemberMuteCallBack, this, &MsgBridge::slot_RecivceRoomAllMemberMute,
            blocking);
    connect(room, &CR::signal_ChatRoomExitCallBack, this, &MsgBridge::slot_ChatRoomExitCallBack, blocking);
    connect(room, &CR::signal_ChatRoomErrorCode, this, &MsgBridge::slot_ChatRoomErrorCode, blocking);
    // Carries only copyable values: queued, the SDK thread does not wait.
    connect(room, &CR::signal_ChatRoomEnterErrorCode, this, &MsgBridge::slot_ChatRoomEnterErrorCode,
            Qt::AutoConnection);
    connect(room, &CR::signal_ChatRoomInfoCallBack, this, &MsgBridge::slot_ChatRoomInfoCallBack, blocking);
    connect(room, &CR::signal_RecivceRoomImageCallBack, this, &MsgBridge::slot_RecivceRoomImageCallBack, blocking);
    // The target is a signal, not a slot, so the bridge passes the event on without handling it.
    // The blocking type still applies: the bridge's signal is emitted on the bridge's thread while
    // the sender waits.
    connect(room, &CR::signal_SendTextRefusedCallBack, this, &MsgBridge::signal_ChatRoomTextRefused, blocking);
    connect(room, &CR::signal_RecivceRoomTextCallBack, this, &MsgBridge::slot_RecivceRoomTextCallBack, blocking);
    connect(room, &CR::signal_RecivceRoomColorCallBack, this, &MsgBridge::slot_RecivceRoomColorCallBack, blocking);
    connect(room, &CR::signal_ChatRoomNotifyCallBack, this, &MsgBridge::slot_ChatRoomNotifyCallBack, blocking);
    connect(room, &CR::signal_ChatRoomUpdateAnnoutcement, this, &MsgBridge::slot_ChatRoomUpdateAnnoutcement, blocking);
    connect(room, &CR::signal_ChatRoomMembersCallBack, this, &MsgBridge::slot_ChatRoomMembersCallBack, blocking);
    connect(room, &CR::signal_ChatRoomTmpMembersCallBack, this, &MsgBridge::slot_ChatRoomTmpMembersCallBack, blocking);
    connect(room, &CR::signal_SetMemberAttributeCallBack, this, &MsgBridge::slot_SetMemberAttribute, blocking);
    connect(room, &CR::signal_UpdateRoomInfoCallback, this, &MsgBridge::slot_UpdateRoomInfoCallback, blocking);
    connect(room, &CR::signal_LinkConditionCallBack, this, &MsgBridge::slot_LinkConditionCallBack, blocking);
    // The recall and the two texts after it are relayed in the same way, signal to signal. The
    // recall leaves the bridge under a different name than it came in with.
    connect(room, &CR::signal_ChatRoomReceiveRecallMsgInfo, this, &MsgBridge::signal_ChatRoomReceiveDelRecallMsgInfo,
            blocking);
    connect(room, &CR::signal_ChatRoomReceiveNomalText, this, &MsgBridge::signal_ChatRoomReceiveNomalText, blocking);
    connect(room, &CR::signal_ChatRoomReceiveReaponseText, this, &MsgBridge::signal_ChatRoomReceiveReaponseText,
            blocking);

    FriendCallback *friends = FriendCallback::GetInstance();
    connect(friends, &FriendCallback::signal_GetAllFriendList, this, &MsgBridge::slot_GetAllFriendList, blocking);
    connect(friends, &FriendCallback::signal_FriendRequestCallBack, this, &MsgBridge::slot_FriendRequestCallBack,
            blocking);
    connect(friends, &FriendCallback::signal_FriendDeleteCallBack, this, &MsgBridge::slot_FriendDeleteCallBack,
            blocking);
    connect(friends, &FriendCallback::signal_FriendUpdateCallBack, this, &MsgBridge::slot_FriendUpdateCallBack,
            blocking);
    connect(friends, &FriendCallback::signal_FriendAddeSuccesCallBack, this, &MsgBridge::slot_FriendAddSuccesCallBack,
            blocking);
    connect(friends, &FriendCallback::signal_FriendDeleteSuccesCallBack, this,
            &MsgBridge::slot_FriendDeleteSuccesCallBack, blocking);
    connect(friends, &FriendCallback::signal_FriendUpdateSuccesCallBack, this,
            &MsgBridge::slot_FriendUpdateSuccesCallBack, blocking);

    LoginCallback *login = LoginCallback::GetInstance();
    connect(login, &LoginCallback::signal_MultispotLoginCallback, this, &MsgBridge::slot_MultispotLoginCallback,
            blocking);
    connect(login, &LoginCallback::signal_LoginCallback, this, &MsgBridge::slot_LoginCallback, blocking);
    connect(login, &LoginCallback::signal_LogoutCallback, this, &MsgBridge::slot_LogoutCallback, blocking);
    // A kick-out is only logged (by the callback object): the bridge has no
    // signal to relay it to, so none is connected.
    connect(login, SIGNAL(signal_DisconnectCallback()), this, SIGNAL(signal_DisconnectCallback()), blocking);

    UserCallback *users = UserCallback::GetInstance();
    connect(users, &UserCallback::signal_GetUserNameCardCallBack, this, &MsgBridge::slot_GetUserNameCardCallBack,
            blocking);
    connect(users, &UserCallback::signal_GetFriendNameCardCallBack, this, &MsgBridge::slot_GetFriendNameCardCallBack,
            blocking);
    connect(users, &UserCallback::signal_GetNewFriendNameCardCallBack, this, &MsgBridge::slot_GetNewFriendCardCallBack,
            blocking);

    MsgLogCallback *msgLog = MsgLogCallback::GetInstance();
    connect(msgLog, &MsgLogCallback::signal_GetMsgLogByP2PCallBack, this, &MsgBridge::slot_GetMsgLogByP2PCallBack,
            blocking);
    connect(msgLog, &MsgLogCallback::signal_BatchStatusDeleteAsyncCallback, this, &MsgBridge::slot_DeleteMsgLogCallBack,
            blocking);

    SessionCallback *sessions = SessionCallback::GetInstance();
    connect(sessions, &SessionCallback::signal_QueryAllRecentSessionAsyncCallBack, this,
            &MsgBridge::slot_QueryAllRecentSessionAsyncCallBack, blocking);
    // The SIGNAL form is matched as text at run time. If an argument list here no longer agrees
    // with the declarations, the code still compiles, but connect fails with only a warning and
    // the event stops arriving. Change both signatures and both strings together.
    connect(sessions, SIGNAL(signal_DeleteRecentSessionCallBack(nim::NIMResCode, const nim::SessionData &, int)), this,
            SIGNAL(signal_DeleteRecentSessionCallBack(nim::NIMResCode, const nim::SessionData &, int)), blocking);
    connect(sessions, SIGNAL(signal_SetUnreadCountZeroAsyncCallBack(nim::NIMResCode, const nim::SessionData &, int)),
            this, SIGNAL(signal_SetUnreadCountZeroAsyncCallBack(nim::NIMResCode, const nim::SessionData &, int)),
            blocking);
    connect(sessions, &SessionCallback::signal_ChangeCallBack, this, &MsgBridge::slot_SessionChangeCallBack, blocking);

    SysMsgCallback *sysMsg = SysMsgCallback::GetInstance();
    connect(sysMsg, &SysMsgCallback::signal_ReceiveSysmsgAddFriend, this, &MsgBridge::slot_ReceiveSysmsgAddFriend,
            blocking);
    connect(sysMsg, &SysMsgCallback::signal_ReceiveSysmsgDelFriend, this, &MsgBridge::slot_ReceiveSysmsgDelFriend,
            blocking);
    // The blocking type lets the list be relayed by reference without a copy. Whoever receives the
    // bridge's signal on another thread through a queued connection would need the list type
    // registered with Qt.
    connect(sysMsg, SIGNAL(signal_QueryMsgCallBack(int, const std::list<nim::SysMessage> &)), this,
            SIGNAL(signal_QueryMsgCallBack(int, const std::list<nim::SysMessage> &)), blocking);

    TalkCallback *talk = TalkCallback::GetInstance();
    connect(talk, &TalkCallback::signal_SendMsgAckCallBack, this, &MsgBridge::slot_SendMsgAckCallBack, blocking);
    connect(talk, &TalkCallback::signal_ReceiveMsgAckCallBack, this, &MsgBridge::slot_ReceiveMsgAckCallBack, blocking);

    // The text travels by non-const reference, which Qt cannot queue: the
    // slot runs only when the filter answers on this object's thread.
    connect(room, SIGNAL(signal_MessageFilterCallback(int, std::string &, bool)), this,
            SLOT(slot_MessageFilterCallback(int, std::string &, bool)), Qt::AutoConnection);
}
