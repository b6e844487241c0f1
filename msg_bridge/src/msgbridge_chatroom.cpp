// MsgBridge: the chat room (entry and exit, members and settings, reception,
// sending, classroom events).

#include "msg_bridge/msg_bridge.h"

#include "callback/chatroom_callback.h"
#include "callback/login_callback.h"
#include "classroom_message.h"
#include "classroom_sender_check.h"
#include "room_texts.h"
#include "service/chatroom_ops.h"
#include "service/login_ops.h"

#include <journal_core/journal_core.h>
#include <nim/nim_json.h>
#include <nim/nim_sdk.h>

#include <QMutexLocker>
#include <QTimer>
#include <QUuid>

#include <utility>

using namespace nim_lumoraedu;

namespace {

constexpr int kInRoom = nim_chatroom::kNIMChatRoomLoginStateLogin;
constexpr int kNotInRoom = nim_chatroom::kNIMChatRoomLoginStateUnLogin;
// Progress codes of an entry that is still going or has succeeded.
constexpr int kEnterCallAccepted = 200;
constexpr int kEnteredRoom = 10;

bool isPrivilegedType(int memberType)
{
    return memberType == nim_chatroom::kNIMChatRoomMemberTypeCreator ||
           memberType == nim_chatroom::kNIMChatRoomMemberTypeManager;
}

// The first entry of a notification's list, or "" when it has none.
std::string firstOf(const std::list<std::string> &list)
{
    return list.empty() ? std::string() : list.front();
}

} // namespace

// ---- entry and exit ----------------------------------------------------------

void MsgBridge::ChatRoom_setChatRoomEnterInfo(QString nick, QString headIcon, int role)
{
    JLOG_DEBUG("ChatRoom_setChatRoomEnterInfo: nick={}  role={}", nick.toStdString(), role);
    ChatRoomCallback::SetEnterData(classroom_msg::writeEnterData(nick.toStdString(), headIcon.toStdString(), role));
}

int MsgBridge::ChatRoom_Enter(qint64 room_id)
{
    JLOG_DEBUG("ChatRoom_Enter: room_id={}", room_id);
    const int clientState = LoginOps::GetLoginState();
    if (clientState == nim::kNIMLoginStateUnLogin)
        return 20001;
    if (m_roomPlace == RoomPlace::Leaving) {
        // The room being left has not answered its exit yet: this room is
        // entered once it has. Asked before the room's own state: the backend
        // takes the exit on its own thread, so the room may still read as
        // entered.
        JLOG_DEBUG("ChatRoom_Enter: room_id={} waits for the exit of room {}", room_id, m_roomInfo.id_);
        m_wantedRoom = room_id;
        return 200;
    }
    m_wantedRoom = room_id;
    if (ChatRoomOps::GetLoginState(room_id) == kInRoom)
        return 13009;
    // Not logged in yet: the login's answer takes the step.
    if (clientState == nim::kNIMLoginStateLogin)
        moveTowardWantedRoom();
    return 200;
}

int MsgBridge::ChatRoom_Exit()
{
    const qint64 roomId = m_roomInfo.id_;
    JLOG_DEBUG("ChatRoom_Exit: room_id={}", roomId);
    // The student wants no room now: an entry waiting for an earlier exit, or
    // for its retry pause, goes with it.
    m_wantedRoom.reset();
    // A room whose link went is left as an entered one: the service's own
    // entry of it, should it come, finds it no longer wanted and leaves it.
    if (std::exchange(m_roomLinkDown, false) && m_roomPlace == RoomPlace::Entering)
        m_roomPlace = RoomPlace::Entered;
    const int roomState = ChatRoomOps::GetLoginState(roomId);
    if (m_roomPlace == RoomPlace::Leaving)
        return roomState == kNotInRoom ? 13008 : 200;
    if (roomState == kNotInRoom && m_roomPlace != RoomPlace::Entering) {
        // Nothing to leave. A bridge that still believes it is in the room
        // (the room went away without an exit answer) is not in one either.
        m_roomPlace = RoomPlace::None;
        return 13008;
    }
    if (m_roomPlace == RoomPlace::Entering && roomState != kInRoom) {
        // The entry's request or answer is still out: the room is left once
        // it has come (slot_ChatRoomInfoCallBack).
        m_roomPlace = RoomPlace::Leaving;
        resetRoomFlags();
        return 200;
    }
    startExit();
    return 200;
}

bool MsgBridge::wantedRoomEntered() const
{
    return m_roomPlace == RoomPlace::Entered && m_wantedRoom == m_roomInfo.id_;
}

bool MsgBridge::ChatRoom_OwnMemberMuted() const
{
    QMutexLocker guard(&m_roomMutex);
    return m_myMemberInfo.is_muted_ || m_myMemberInfo.temp_muted_;
}

bool MsgBridge::ChatRoom_AllMembersMuted() const
{
    QMutexLocker guard(&m_roomMutex);
    return m_roomInfo.mute_all_ != 0;
}

std::optional<qint64> MsgBridge::roomToEnterAfterExit() const
{
    return m_roomPlace == RoomPlace::Leaving ? m_wantedRoom : std::nullopt;
}

void MsgBridge::moveTowardWantedRoom()
{
    if (m_roomPlace == RoomPlace::Entering || m_roomPlace == RoomPlace::Leaving || m_retryPause.isActive())
        return; // the answer on its way, or the pause's end, takes the next step
    if (m_roomPlace == RoomPlace::Entered) {
        if (m_roomInfo.id_ != m_wantedRoom)
            startExit();
        return;
    }
    if (!m_wantedRoom)
        return;
    if (LoginOps::GetLoginState() != nim::kNIMLoginStateLogin) {
        // The exit was answered by the link's loss: the room is entered when
        // the client is logged in again (the login's answer takes the step).
        // Meanwhile the classroom hears that the entry could not start.
        JLOG_DEBUG("MsgBridge: room {} is entered once the IM client is logged in again", *m_wantedRoom);
        emit signal_EnterChatRoomErrCode(20001);
        return;
    }
    startEntry(*m_wantedRoom);
}

void MsgBridge::startEntry(qint64 roomId)
{
    JLOG_DEBUG("MsgBridge: entering room {}", roomId);
    m_roomInfo.id_ = roomId;
    classroom_msg::processSenderCheck().enterRoom(roomId);
    m_roomPlace = RoomPlace::Entering;
    m_roomLinkDown = false; // the bridge's own entry
    ChatRoomCallback::RequestEnter(roomId);
}

void MsgBridge::startExit()
{
    const qint64 roomId = m_roomInfo.id_;
    m_roomPlace = RoomPlace::Leaving;
    resetRoomFlags();
    if (ChatRoomOps::GetLoginState(roomId) != kInRoom) {
        // Gone already (the link took it): nothing to answer.
        exitDone();
        return;
    }
    ChatRoomOps::Exit(roomId);
    m_exitAnswerWait.start(m_exitAnswerWaitMs);
}

void MsgBridge::exitDone()
{
    m_exitAnswerWait.stop();
    m_roomPlace = RoomPlace::None;
    moveTowardWantedRoom();
}

void MsgBridge::forgetFailedEntry()
{
    if (m_wantedRoom == m_roomInfo.id_)
        m_wantedRoom.reset();
}

void MsgBridge::slot_EnterChatRoomTimeout()
{
    JLOG_DEBUG("EnterChatRoomTimeout::SetProxy {}", proxyDescription());
    m_roomPlace = RoomPlace::None;
    if (!m_bEnterRetried) {
        m_bEnterRetried = true;
        ChatRoom_Enter(m_roomInfo.id_);
    }
}

void MsgBridge::slot_ChatRoomEnterErrorCode(int error_code, QString text)
{
    JLOG_DEBUG("MsgBridge::slot_ChatRoomEnterErrorCode   {} {}", error_code, text.toStdString());
    // A leave asked while this entry was under way ends with it: no exit
    // answer follows.
    const bool leaving = m_roomPlace == RoomPlace::Leaving;
    m_roomPlace = RoomPlace::None;
    if (error_code == 10001 && m_wantedRoom == m_roomInfo.id_) {
        // Asked again for a room still wanted, but not sooner than the pause
        // after the last try.
        const int delay = ChatRoomCallback::RetryDelayMs();
        if (delay == 0)
            moveTowardWantedRoom();
        else
            m_retryPause.start(delay);
    } else if (error_code != 10001 && !leaving) {
        forgetFailedEntry();
    }
    emit signal_EnterChatRoomErrCode(error_code);
    moveTowardWantedRoom();
}

void MsgBridge::slot_ChatRoomErrorCode(int error_code)
{
    JLOG_DEBUG("slot_ChatRoomErrorCode: error_code={}", error_code);
    // Only 200 (the enter call went out) and 10 (in the room) are progress;
    // every other code ends the entry without a room. Set before the signal:
    // the main program may close the classroom (and call ChatRoom_Exit) from
    // its slot.
    const bool ended = error_code != kEnterCallAccepted && error_code != kEnteredRoom;
    if (ended) {
        if (m_roomPlace != RoomPlace::Leaving)
            forgetFailedEntry();
        m_roomPlace = RoomPlace::None;
        m_roomLinkDown = false;
    }
    emit signal_ChatRoomBackCodeInfo(error_code, room_texts::backCodeTextGbk(error_code));
    if (ended)
        moveTowardWantedRoom();
}

void MsgBridge::slot_ChatRoomInfoCallBack(int error_code, const nim_chatroom::ChatRoomInfo &info,
                                          const nim_chatroom::ChatRoomMemberInfo &my_info)
{
    JLOG_DEBUG("MsgBridge: slot_ChatRoomInfoCallBack error_code:{} , info: {}", error_code, info.ext_);
    if (m_roomPlace == RoomPlace::Leaving || info.id_ != m_wantedRoom) {
        // Entered a room no longer wanted (left while entering): it is left
        // at once, unannounced.
        m_roomInfo.id_ = info.id_;
        startExit();
        return;
    }
    m_roomPlace = RoomPlace::Entered;
    m_roomLinkDown = false;
    resetRoomFlags();
    {
        QMutexLocker guard(&m_roomMutex);
        m_roomInfo = info;
        m_myMemberInfo = my_info;
    }
    classroom_msg::SenderCheck &check = classroom_msg::processSenderCheck();
    check.enterRoom(info.id_);
    check.setCreator(info.creator_id_);
    slot_ChatRoomErrorCode(kEnteredRoom);
    emit signal_ChatRoomNumber(info.online_count_);
}

void MsgBridge::slot_ChatRoomExitCallBack(qint64 room_id, int error_code,
                                          nim_chatroom::NIMChatRoomExitReason exit_reason)
{
    JLOG_DEBUG("MsgBridge::ChatRoomExitCallBack {}  {} {}", room_id, error_code, int(exit_reason));
    // An answer for the room of the bridge's place; an exit counted as
    // answered already, or another room's, changes nothing here.
    const bool ours =
        room_id == m_roomInfo.id_ && (m_roomPlace == RoomPlace::Entered || m_roomPlace == RoomPlace::Leaving);
    if (ours && exit_reason != nim_chatroom::kNIMChatRoomExitReasonExit && m_wantedRoom == room_id) {
        // The server took him out: the classroom decides whether to come back.
        m_wantedRoom.reset();
    }
    const bool done = ours && error_code == 200;
    if (done) {
        m_exitAnswerWait.stop();
        m_roomPlace = RoomPlace::None;
    }
    emit signal_ChatRoomExit(room_id, exit_reason);
    // After the main program has heard of the exit: its slot may leave the
    // class again, which forgets the wanted room.
    if (done)
        moveTowardWantedRoom();
}

void MsgBridge::slot_LinkConditionCallBack(qint64 room_id, int condition)
{
    JLOG_DEBUG("slot_LinkConditionCallBack: room_id={} condition={}", room_id, condition);
    // The link under the room is gone and the service enters it again by
    // itself: until its entry is answered the room is not entered (a text
    // would go nowhere).
    if (room_id == m_roomInfo.id_ && condition == nim_chatroom::kNIMChatRoomLinkConditionDeadAndRetry &&
        m_roomPlace == RoomPlace::Entered) {
        m_roomPlace = RoomPlace::Entering;
        m_roomLinkDown = true;
    }
    // The service says the room's link is back without entering it anew:
    // the room is entered again, as an entry's answer says it.
    const bool backWithoutEntry = room_id == m_roomInfo.id_ &&
                                  condition == nim_chatroom::kNIMChatRoomLinkConditionAlive &&
                                  m_roomPlace == RoomPlace::Entering && std::exchange(m_roomLinkDown, false);
    if (backWithoutEntry)
        m_roomPlace = RoomPlace::Entered;
    emit signal_LinkCondition(room_id, IM_help::NIMChatRoomLinkCondition(condition));
    if (backWithoutEntry)
        slot_ChatRoomErrorCode(kEnteredRoom);
}

void MsgBridge::ChatRoom_SetPrivilegedAccounts(const std::list<std::string> &accounts)
{
    JLOG_DEBUG("ChatRoom_SetPrivilegedAccounts: count={}", accounts.size());
    classroom_msg::processSenderCheck().setNamedAccounts(std::vector<std::string>(accounts.begin(), accounts.end()));
}

// ---- members, notifications and room settings ---------------------------------

int MsgBridge::ChatRoom_GetMembersOnlineAsync(qint64 time_offset, int type)
{
    JLOG_DEBUG("ChatRoom_GetMembersOnlineAsync: type={} ", type);
    if (ChatRoomOps::GetLoginState(m_roomInfo.id_) != kInRoom)
        return 13008;
    if (type == 1 || type == 2)
        ChatRoomOps::GetMembersOnline(m_roomInfo.id_, type == 1 ? 0 : 1, time_offset, kMemberPageSize);
    return 200;
}

void MsgBridge::convertMemberPage(qint64 room_id, const std::list<nim_chatroom::ChatRoomMemberInfo> &infos, int kind)
{
    std::list<IM_help::ClassRoomMemberInfo> members;
    classroom_msg::SenderCheck &check = classroom_msg::processSenderCheck();
    for (const nim_chatroom::ChatRoomMemberInfo &info : infos) {
        if (room_id == m_roomInfo.id_)
            check.noteMemberType(info.account_id_, isPrivilegedType(info.type_));
        if (info.state_ == 0)
            continue;
        IM_help::ClassRoomMemberInfo member;
        member.accid = info.account_id_;
        member.nick = info.nick_;
        member.headIcon = info.avatar_;
        // A member the room holds muted is marked with the type -1.
        member.memberType = info.is_muted_ || info.temp_muted_ ? -1 : info.type_;
        member.roleType = classroom_msg::readMemberExtension(info.ext_).roleType;
        member.isFriend = Friend_GetFriendProfileFromFriendList(info.account_id_).has_value();
        members.push_back(member);
    }
    if (infos.size() == size_t(kMemberPageSize))
        ChatRoom_GetMembersOnlineAsync(infos.back().enter_timetag_, kind);
    emit signal_ChatRoomMembers(room_id, members);
}

void MsgBridge::slot_ChatRoomMembersCallBack(qint64 room_id, const std::list<nim_chatroom::ChatRoomMemberInfo> &infos)
{
    JLOG_DEBUG("slot_ChatRoomMembersCallBack: room_id={},size={}", room_id, infos.size());
    convertMemberPage(room_id, infos, 1);
}

void MsgBridge::slot_ChatRoomTmpMembersCallBack(qint64 room_id,
                                                const std::list<nim_chatroom::ChatRoomMemberInfo> &infos)
{
    JLOG_DEBUG("slot_ChatRoomTmpMembersCallBack: room_id={},size={}", room_id, infos.size());
    convertMemberPage(room_id, infos, 2);
}

void MsgBridge::slot_ChatRoomNotifyCallBack(qint64 room_id, const nim_chatroom::ChatRoomNotification &notification)
{
    const std::string &op = notification.operator_id_;
    const std::string &opNick = notification.operator_nick_;
    switch (notification.id_) {
    case 301: {
        IM_help::ClassRoomMemberInfo member;
        member.accid = op;
        member.nick = opNick;
        const classroom_msg::MemberExtension ext = classroom_msg::readMemberExtension(notification.ext_);
        member.headIcon = ext.headIcon;
        member.roleType = ext.roleType;
        JLOG_DEBUG("slot_ChatRoomNotifyCallBack(MemberIn): room_id={},accid={}", room_id, op);
        if (op == m_myMemberInfo.account_id_)
            return;
        member.memberType = notification.muted_ ? -1 : 0;
        member.isFriend = Friend_GetFriendProfileFromFriendList(op).has_value();
        emit signal_ChatRoomMemberIn(member);
        return;
    }
    case 302:
        if (op == LoginCallback::MyUserNameCard().accid_)
            return;
        JLOG_DEBUG("slot_ChatRoomNotifyCallBack(MemberOut): room_id={},accid={}", room_id, op);
        emit signal_ChatRoomMemberOut(op, opNick);
        return;
    case 303:
    case 304:
        emit signal_ChatRoomMemberAddBlack(op, opNick, firstOf(notification.target_ids_),
                                           firstOf(notification.target_nick_), notification.id_ == 303);
        return;
    case 305:
        JLOG_DEBUG("slot_ChatRoomNotifyCallBack(MuteMember): room_id={},accid={}", room_id, op);
        emit signal_ChatRoomMemberMute(op, opNick, firstOf(notification.target_ids_),
                                       firstOf(notification.target_nick_), true);
        return;
    case 306:
        JLOG_DEBUG("slot_ChatRoomNotifyCallBack(RemoveMute): room_id={},accid={}", room_id, op);
        emit signal_ChatRoomMemberMute(op, opNick, firstOf(notification.target_ids_),
                                       firstOf(notification.target_nick_), false);
        return;
    case 312:
        emit signal_ChatRoominfoChanged();
        return;
    case 313:
        emit signal_ChatRoomMemberKicked(op, opNick, firstOf(notification.target_ids_),
                                         firstOf(notification.target_nick_));
        return;
    default:
        return;
    }
}

int MsgBridge::ChatRoom_SetMemberMuteList(std::string account, bool mute)
{
    JLOG_DEBUG("ChatRoom_SetMemberMuteList: account_id_={}, isTrue={}", account, mute);
    if (ChatRoomOps::GetLoginState(m_roomInfo.id_) == kNotInRoom)
        return 13008;
    if (account == m_myMemberInfo.account_id_)
        return 13011;
    SetMemberMute(m_roomInfo.id_, account, mute);
    return 200;
}

void MsgBridge::slot_SetMemberAttribute(qint64 room_id, int error_code, const nim_chatroom::ChatRoomMemberInfo &info)
{
    JLOG_DEBUG("slot_SetMemberAttribute: room_id={}  error_code={} account={}", room_id, error_code, info.account_id_);
    emit signal_SetMemberMute(room_id, info.account_id_, error_code,
                              info.type_ == nim_chatroom::kNIMChatRoomMemberTypeRestricted);
}

void MsgBridge::ChatRoom_UpdateRoomInfoAsync(const nim_chatroom::ChatRoomInfo &info, bool need_notify,
                                             const std::string &notify_ext, const std::string &)
{
    UpdateRoomInfo(m_roomInfo.id_, info, need_notify, notify_ext);
    JLOG_DEBUG("chatroom:UpdateRoomInfoAsync  innfo:{}", notify_ext);
}

void MsgBridge::slot_UpdateRoomInfoCallback(qint64 room_id, int error_code)
{
    emit signal_UpdateRoomInfoCallback(room_id, error_code);
}

void MsgBridge::ChatRoom_MessageFilter(const std::string &text, const std::string &replace_str,
                                       const std::string &lib_name)
{
    ChatRoomOps::MessageFilter(text, replace_str, lib_name);
    JLOG_DEBUG("ChatRoom_MessageFilter: text={}, replace_str={},lib_name = {}", text, replace_str, lib_name);
}

void MsgBridge::slot_MessageFilterCallback(int ret, std::string &text, bool status)
{
    emit signal_MessageFilterback(ret, text, status);
}

std::string MsgBridge::ChatRoom_GetUUid()
{
    return ChatRoomOps::GetUuid();
}

// ---- reception -----------------------------------------------------------------

void MsgBridge::slot_RecivceRoomTextCallBack(qint64 room_id, qint64 timetag, const MessageInfo &messageInfo,
                                             const std::string &text, const std::string &ext)
{
    const QMap<QString, QString> mentions = classroom_msg::readMentions(ext);
    if (!mentions.isEmpty())
        emit signal_ChatRoomRecivceSpecialText(room_id, timetag, messageInfo, text, mentions);
    else
        emit signal_ChatRoomRecivceText(room_id, timetag, messageInfo, text);
}

void MsgBridge::slot_RecivceRoomImageCallBack(qint64 room_id, qint64 timetag, const MessageInfo &messageInfo,
                                              const std::string &attachment)
{
    JLOG_DEBUG("slot_RecivceRoomImageCallBack: room_id={}", room_id);
    emit signal_ChatRoomRecivceImage(room_id, timetag, messageInfo, attachment);
}

void MsgBridge::slot_RecivceRoomColorCallBack(qint64 room_id, const std::string &accid, int color)
{
    JLOG_DEBUG("slot_RecivceRoomColorCallBack: room_id={},accid={}", room_id, accid);
    emit signal_RecivceRoomColor(room_id, accid, color);
}

void MsgBridge::slot_RecivceRoomAllMemberMute(qint64 room_id, bool isMute)
{
    JLOG_DEBUG("slot_RecivceRoomAllMemberMute: room_id={},isMute={}", room_id, isMute);
    m_bAllMemberMute = isMute;
    emit signal_RecivceRoomAllMemberMute(room_id, isMute);
}

// ---- sending -------------------------------------------------------------------

bool MsgBridge::inWantedRoom() const
{
    // Both: the room being left may still read as entered, and a room the
    // bridge entered may have gone with the link.
    return wantedRoomEntered() && ChatRoomOps::GetLoginState(m_roomInfo.id_) != kNotInRoom;
}

int MsgBridge::ChatRoom_SendTextMsg(const std::string &text, int roleType, std::string &clientMsgId)
{
    JLOG_DEBUG("ChatRoom_SendTextMsg: roleType={} ", roleType);
    if (!inWantedRoom())
        return 13008;
    SendRoomTextMsg(m_roomInfo.id_, text, classroom_msg::writeTextExtension(roleType), clientMsgId);
    return 200;
}

void MsgBridge::ChatRoom_SendSpecialTextMsg(const std::string &text, QMap<QString, QString> &mentions, bool,
                                            int roleType, std::string &clientMsgId)
{
    JLOG_DEBUG("ChatRoom_SendSpecialTextMsg: roleType={} ", roleType);
    SendRoomTextMsg(m_roomInfo.id_, text, classroom_msg::writeMentionExtension(mentions, roleType), clientMsgId);
}

void MsgBridge::ChatRoom_SendCustomText(const std::string &text, std::string &clientMsgId)
{
    SendNormalTextMsg(m_roomInfo.id_, text, clientMsgId);
}

void MsgBridge::ChatRoom_SendFllowOneText(const std::string &text, std::string &clientMsgId)
{
    SendFollowOneMsg(m_roomInfo.id_, text, clientMsgId);
}

int MsgBridge::ChatRoom_SendImageMsg(QString filePath)
{
    JLOG_DEBUG("ChatRoom_SendImageMsg: filePath={} ", filePath.toStdString());
    if (!inWantedRoom())
        return 13008;
    if (!m_bAllowSendPicture && m_myMemberInfo.type_ == 0)
        return 13007;
    UploadRoomImage(m_roomInfo.id_, filePath);
    return 200;
}

int MsgBridge::ChatRoom_SendCustomMsg(std::string attachment)
{
    if (!inWantedRoom())
        return 13008;
    const std::string clientMsgId = QUuid::createUuid().toString().toStdString();
    SendRoomMsg(m_roomInfo.id_, ChatRoom_CreateRoomMessage(nim_chatroom::kNIMChatRoomMsgTypeCustom, clientMsgId,
                                                           attachment, "", false));
    return 200;
}

void MsgBridge::ChatRoom_SendMsg(std::string message)
{
    SendRoomMsg(m_roomInfo.id_, message);
}

int MsgBridge::ChatRoom_SendHeartBeatMsg(std::string clientVer, int classId, std::string className)
{
    if (ChatRoomOps::GetLoginState(m_roomInfo.id_) == kNotInRoom)
        return 13008;
    // Composed, not sent: nothing in the classroom reads it.
    BuildHeartBeatRecord(m_roomInfo.id_, clientVer, classId, className, m_myMemberInfo.account_id_);
    return 200;
}

int MsgBridge::ChatRoom_SendUpdateNotice(std::string content)
{
    if (ChatRoomOps::GetLoginState(m_roomInfo.id_) == kNotInRoom)
        return 13008;
    m_roomInfo.announcement_ = content;
    UpdateRoomInfo(m_roomInfo.id_, m_roomInfo, true, std::string());
    SendUpdateAnnouncementMsg(m_roomInfo.id_, content);
    return 200;
}

std::string MsgBridge::ChatRoom_CreateRoomMessage(nim_chatroom::NIMChatRoomMsgType type, const std::string &clientMsgId,
                                                  const std::string &content, const std::string &extension, bool)
{
    nim_chatroom::ChatRoomMessageSetting setting;
    setting.ext_ = extension;
    return nim_chatroom::ChatRoom::CreateRoomMessage(type, clientMsgId, content, extension, setting);
}

// ---- classroom events ------------------------------------------------------------

// A switch writes its room flag on every event, changed or not, and relays it.
#define SWITCH_EVENT_RELAY(slotName, flagMember, signalName)                                                           \
    void MsgBridge::slotName(qint64 room_id, bool flag)                                                                \
    {                                                                                                                  \
        JLOG_DEBUG(#slotName ": {}  {}", room_id, flag);                                                               \
        flagMember = flag;                                                                                             \
        emit signalName(room_id, flag);                                                                                \
    }

SWITCH_EVENT_RELAY(slot_ChatRoomAllowSendPicture, m_bAllowSendPicture, signal_ChatRoomAllowSendPicture)
SWITCH_EVENT_RELAY(slot_ChatRoomAllowRaiseHand, m_bAllowRaiseHand, signal_ChatRoomAllowRaiseHand)
SWITCH_EVENT_RELAY(slot_ChatRoomAllowJoinQQGroup, m_bAllowJoinQQGroup, signal_ChatRoomAllowJoinQQGroup)
SWITCH_EVENT_RELAY(slot_ChatRoomAllowShowSysNotice, m_bAllowShowSysNotice, signal_ChatRoomAllowShowSysNotice)

#undef SWITCH_EVENT_RELAY

#define MEMBER_EVENT_RELAY(slotName, signalName)                                                                       \
    void MsgBridge::slotName(qint64 room_id, const std::string &accid, const std::string &nickname,                    \
                             const std::string &headIcon, const IM_help::RoomEventStamp &stamp)                        \
    {                                                                                                                  \
        JLOG_DEBUG(#slotName ": room_id={}  accid={}", room_id, accid);                                                \
        emit signalName(room_id, accid, nickname, headIcon, stamp);                                                    \
    }

MEMBER_EVENT_RELAY(slot_ChatRoomRaiseHand, signal_ChatRoomRaiseHand)
MEMBER_EVENT_RELAY(slot_ChatRoomAgreeRaiseHand, signal_ChatRoomAgreeRaiseHand)
MEMBER_EVENT_RELAY(slot_ChatRoomEndRaiseHand, signal_ChatRoomEndRaiseHand)
MEMBER_EVENT_RELAY(slot_ChatRoomTeaKickRaiseHand, signal_ChatRoomTeaKickRaiseHand)
MEMBER_EVENT_RELAY(slot_ChatRoomTeachInitiativeWheat, signal_ChatRoomTeachInitiativeWheat)
MEMBER_EVENT_RELAY(slot_ChatRoomStuAcceptWheat, signal_ChatRoomStuAcceptWheat)
MEMBER_EVENT_RELAY(slot_ChatRoomStuRejectWheat, signal_ChatRoomStuRejectWheat)
MEMBER_EVENT_RELAY(slot_ChatRoomStuConnectWheat, signal_ChatRoomStuConnectWheat)
MEMBER_EVENT_RELAY(slot_ChatRoomMixStreamFailCallBack, signal_ChatRoomMixStreamFail)
MEMBER_EVENT_RELAY(slot_ChatRoompushStreamFailCallBack, signal_ChatRoompushStreamFail)

#undef MEMBER_EVENT_RELAY

void MsgBridge::slot_ChatRoomRecivceFlower(qint64 room_id, const std::string &accid, const std::string &nickname)
{
    JLOG_DEBUG("slot_ChatRoomRecivceFlower: room_id={},accid={}", room_id, accid);
    emit signal_ChatRoomRecivceFlower(room_id, accid, nickname);
}

void MsgBridge::slot_ChatRoomClassStart(qint64 room_id, qint64 id, int publishType, qint64 courseId,
                                        const std::string &nickname, const std::string &headIcon)
{
    JLOG_DEBUG("slot_ChatRoomClassStart: room_id={},id={},type={},courseId={},nickname={}", room_id, id, publishType,
               courseId, nickname);
    emit signal_ChatRoomClassStart(room_id, id, publishType, courseId, nickname, headIcon);
}

void MsgBridge::slot_ChatRoomClassOver(qint64 room_id, qint64 courseId, bool outRoom,
                                       const IM_help::RoomEventStamp &stamp)
{
    JLOG_DEBUG("slot_ChatRoomClassOver: room_id={},courseId={}", room_id, courseId);
    emit signal_ChatRoomClassOver(room_id, courseId, outRoom, stamp);
}

void MsgBridge::slot_ChatRoomMoreThanTwoHours(qint64 room_id, qint64 courseId)
{
    JLOG_DEBUG("slot_ChatRoomMoreThanTwoHours: room_id={},courseId={}", room_id, courseId);
    emit signal_ChatRoomMoreThanTwoHours(room_id, courseId);
}

void MsgBridge::slot_ChatRoomUpdateAnnoutcement(qint64 room_id, const std::string &content, const std::string &accid,
                                                const std::string &nickname)
{
    JLOG_DEBUG("slot_ChatRoomUpdateAnnoutcement: room_id={},accid={}", room_id, accid);
    emit signal_ChatRoomUpdateAnnoutcement(room_id, content, accid, nickname);
}
