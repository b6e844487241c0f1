// The chat room's static callbacks. Every body runs inside guardCallback so
// that nothing thrown reaches the SDK's thread.

#include "callback/chatroom_callback.h"

#include "callback/callback_guard.h"
#include "classroom_message.h"
#include "classroom_sender_check.h"
#include "room_reception.h"
#include "room_texts.h"
#include "service/chatroom_ops.h"

#include <nim/nim_json.h>
#include <nim/nim_sdk.h>

#include <QMetaObject>
#include <QMutex>
#include <QMutexLocker>
#include <QTimer>

#include <json/reader.h>
#include <json/value.h>

#include <atomic>
#include <chrono>
#include <limits>
#include <memory>

namespace nim_lumoraedu {

namespace {

// ---- pacing of the request-enter re-requests --------------------------------

std::atomic<int> g_retryPauseMs{1000};
// Half of the minimum, not the minimum itself: RetryDelayMs adds the pause and subtracts the
// present time, and from the full minimum that subtraction would overflow. Until a first request
// is made the computed wait is hugely negative, so it counts as no wait.
std::atomic<int64_t> g_lastRequestMs{std::numeric_limits<int64_t>::min() / 2};

// Taken from the steady clock, so a change of the system time neither stretches nor cuts the
// pause. The values mean something only as differences from one another.
int64_t nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Guards g_enterData, which may be replaced on one thread while an SDK callback reads it on
// another. Both accessors copy the whole string under the lock, so no reference to it leaves them.
QMutex g_enterDataLock;
std::string g_enterData;

// Copies the sender header out of a room message. Without withMessageId the messageId stays empty,
// as for pictures, so a receiver cannot identify a picture by it.
MessageInfo senderOf(const nim_chatroom::ChatRoomMessage &message, bool withMessageId)
{
    MessageInfo info;
    info.fromAccid = message.from_id_;
    info.fromNick = message.from_nick_;
    info.fromHeadIcon = message.from_avatar_;
    if (withMessageId)
        info.messageId = message.client_msg_id_;
    return info;
}

} // namespace

// The object is built on the first call, and a QObject belongs to the thread that builds it. That
// first call must therefore come from the GUI thread: RequestEnterAgain relies on it to run its
// timer there.
ChatRoomCallback *ChatRoomCallback::GetInstance()
{
    static ChatRoomCallback instance;
    return &instance;
}

// Replaces the text that goes along with the next room entry. It is read when the answer to the
// request arrives, not when the request is made, so a change in between still takes effect.
void ChatRoomCallback::SetEnterData(const std::string &text)
{
    QMutexLocker guard(&g_enterDataLock);
    g_enterData = text;
}

std::string ChatRoomCallback::EnterData()
{
    QMutexLocker guard(&g_enterDataLock);
    return g_enterData;
}

// First step of an entry; the answer comes to OnChatRoomRequestEnterCallBack. The time is stored
// before the request goes out, so even an answer that arrives before this method returns is paced
// from this request and not from an earlier one.
void ChatRoomCallback::RequestEnter(qint64 room_id)
{
    g_lastRequestMs = nowMs();
    ChatRoomOps::RequestEnter(room_id);
}

// What is left of the pause, counted from the start of the last request and not from its refusal.
// With a pause of 1000, a request at 5000 and the time now 5300, the wait is 700 ms; at 6200 the
// sum is -200 and the result is 0. A positive wait is no longer than the pause, so it fits an int.
int ChatRoomCallback::RetryDelayMs()
{
    const int64_t wait = g_lastRequestMs.load() + g_retryPauseMs.load() - nowMs();
    return wait > 0 ? int(wait) : 0;
}

// Counts for delays worked out from now on; a timer already running keeps the delay it was started
// with.
void ChatRoomCallback::SetRetryPauseMs(int ms)
{
    g_retryPauseMs = ms;
}

// Repeats the whole entry from the token request on, after the rest of the pause. Returns at once,
// and needs a running event loop on the callback object's thread, both for the queued call and for
// the timer.
void ChatRoomCallback::RequestEnterAgain(qint64 room_id)
{
    // From any thread: the timer runs on the thread of the callback object,
    // the GUI thread.
    ChatRoomCallback *self = GetInstance();
    // The delay is worked out when the queued call runs, so time spent in the queue counts toward
    // the pause. Everything is captured by value, because the SDK callback that asked for the
    // retry has returned long before the timer fires.
    QMetaObject::invokeMethod(
        self, [self, room_id] { QTimer::singleShot(RetryDelayMs(), self, [room_id] { RequestEnter(room_id); }); },
        Qt::QueuedConnection);
}

// Answer to RequestEnter: on 200 `result` holds the token that ChatRoomOps::Enter needs. A refusal
// by the service goes out on signal_ChatRoomEnterErrorCode with a text to show. Unlike in
// OnChatRoomEnterCallBack, a 408 here is reported and not tried again.
void ChatRoomCallback::OnChatRoomRequestEnterCallBack(int error_code, const std::string &result, qint64 room_id)
{
    // The body runs before guardCallback returns, so capturing the arguments by reference holds.
    // An exception from a handler that a signal calls directly is caught here too; the rest of the
    // body is then skipped.
    guardCallback(__func__, [&] {
        ChatRoomCallback *self = GetInstance();
        QString text;
        // The code written to the log. It becomes 100 where the service answered 200 but the entry
        // still could not go on, so the log agrees with the code the signal carried.
        int logged = error_code;
        switch (error_code) {
        case 200:
            if (result.empty()) {
                // No token: the enter cannot go on, which the main program
                // must learn like any other refused enter.
                text = QStringLiteral("进入聊天室失败或不存在");
                logged = 100;
                emit self->signal_ChatRoomEnterErrorCode(100, text);
            } else if (ChatRoomOps::Enter(room_id, result, EnterData())) {
                // This 200 says only that Enter was started. Whether the student is in the room is
                // decided later in OnChatRoomEnterCallBack, which reports success through
                // signal_ChatRoomInfoCallBack.
                text = QStringLiteral("进入聊天室成功");
                emit self->signal_ChatRoomErrorCode(200);
            } else {
                text = QStringLiteral("进入聊天室失败或不存在");
                logged = 100;
                // Enter did not start, so no later callback can be counted on to end this entry.
                // The failure is reported here, as code 100 on the signal without a text.
                emit self->signal_erro_code(2, 8401140);
                emit self->signal_ChatRoomErrorCode(100);
            }
            break;
        case 404:
            emit self->signal_erro_code(2, 8401140);
            text = room_texts::requestEnterFailureText(error_code);
            emit self->signal_ChatRoomEnterErrorCode(error_code, text);
            break;
        case 403:
            emit self->signal_erro_code(3, 8401135);
            text = room_texts::requestEnterFailureText(error_code);
            emit self->signal_ChatRoomEnterErrorCode(error_code, text);
            break;
        case 408:
            emit self->signal_erro_code(1, 8401139);
            text = room_texts::requestEnterFailureText(error_code);
            emit self->signal_ChatRoomEnterErrorCode(error_code, text);
            break;
        case 20000:
            emit self->signal_erro_code(1, 8401141);
            text = room_texts::requestEnterFailureText(error_code);
            emit self->signal_ChatRoomEnterErrorCode(error_code, text);
            break;
        // Codes without a case of their own raise no signal_erro_code, but the entry signal still
        // goes out, so that the main program is not left waiting for an answer.
        default:
            text = room_texts::requestEnterFailureText(error_code);
            emit self->signal_ChatRoomEnterErrorCode(error_code, text);
            break;
        }
        JLOG_DEBUG("IMChatRoom: Callback module, inquiries into the chat room  receiver_id ={}  {} {}", logged,
                   text.toStdString(), room_id);
    });
}

// Second half of an entry, after the token was accepted. It ends in one of three ways: success
// with the room and own member records, a silent new attempt, or a failure code on
// signal_ChatRoomErrorCode.
void ChatRoomCallback::OnChatRoomEnterCallBack(qint64 room_id, int step, int error_code,
                                               const nim_chatroom::ChatRoomInfo &info,
                                               const nim_chatroom::ChatRoomMemberInfo &my_info)
{
    guardCallback(__func__, [&] {
        JLOG_DEBUG("IMChatRoom: Callback module, enter the chat room callback  Roomid ={} step={} error_code = {}",
                   room_id, step, error_code);
        // The SDK reports progress step by step. Only the last step decides the entry; the others
        // are just logged, as acting on them would give one entry several results.
        if (step != nim_chatroom::kNIMChatRoomEnterStepRoomAuthOver)
            return;
        ChatRoomCallback *self = GetInstance();
        switch (error_code) {
        // Returns rather than breaks, so a success does not also raise signal_ChatRoomErrorCode
        // below.
        case 200:
            emit self->signal_ChatRoomInfoCallBack(error_code, info, my_info);
            return;
        // These codes lead to a new token request and raise no signal, so the main program sees
        // the entry as still under way. If the answer comes 300 ms after the request, the next one
        // leaves about 700 ms later with the default pause.
        case 10001:
        case 408:
        case 415:
            RequestEnterAgain(room_id);
            return;
        case 416:
            emit self->signal_erro_code(3, 8401416);
            break;
        case 403:
            emit self->signal_erro_code(2, 8401137);
            break;
        case 404:
            emit self->signal_erro_code(1, 8401140);
            break;
        case 13001:
        case 13002:
            emit self->signal_erro_code(1, 8401132);
            break;
        case 13003:
            emit self->signal_erro_code(2, 8401133);
            break;
        default:
            break;
        }
        // Reached by every code except 200 and the three that are retried, unknown codes included.
        // Where a case raised signal_erro_code, that one comes first.
        emit self->signal_ChatRoomErrorCode(error_code);
    });
}

// Passes on failed exits as well as successful ones, so the receiver has to look at error_code
// before it takes the room as left.
void ChatRoomCallback::OnChatRoomExitCallBack(qint64 room_id, int error_code,
                                              nim_chatroom::NIMChatRoomExitReason exit_reason)
{
    guardCallback(__func__, [&] {
        JLOG_DEBUG("IMChatRoom: Callback module, chat room exit callback   Roomid ={} error_code={} exit_reason={}",
                   room_id, error_code, int(exit_reason));
        emit GetInstance()->signal_ChatRoomExitCallBack(room_id, error_code, exit_reason);
    });
}

// Conditions 1 (dead, retrying) and 2 (dead) raise an additional signal_erro_code first. The
// condition itself is forwarded in every case, including 0 when the link is alive again.
void ChatRoomCallback::OnLinkConditionCallBack(qint64 room_id, int condition)
{
    guardCallback(__func__, [&] {
        JLOG_DEBUG("IMChatRoom: Callback module, chat room connection status callback   Roomid ={} LinkTpye={}",
                   room_id, condition);
        ChatRoomCallback *self = GetInstance();
        if (condition == 1)
            emit self->signal_erro_code(2, 8401142);
        else if (condition == 2)
            emit self->signal_erro_code(1, 8401143);
        emit self->signal_LinkConditionCallBack(room_id, condition);
    });
}

// Only logs. The signal for a room notification is raised in OnReceiveMsgCallBack, from the
// message that carries it.
void ChatRoomCallback::OnNotificationCallBack(qint64 room_id, const nim_chatroom::ChatRoomNotification &notification)
{
    guardCallback(__func__, [&] {
        JLOG_DEBUG("IMChatRoom: Callback module, chat room notification callback   Roomid ={} Typeid={} Accid={} "
                   "nick={}",
                   room_id, notification.id_, notification.operator_id_, notification.operator_nick_);
    });
}

namespace {

void memberPage(const char *kind, qint64 room_id, int error_code, const ChatRoomCallback::MemberList &members,
                bool regular)
{
    JLOG_DEBUG("IMChatRoom: Callback module, get chat room member callback  Roomid ={}  error_code={}  Members={}",
               room_id, error_code, members.size());
    (void)kind;
    // A failed or empty page raises nothing. As the bridge asks for another page after each full
    // one, a room of 400 members with pages of 200 ends with an empty third page, which stops
    // here.
    if (error_code != 200 || members.empty())
        return;
    // Regular and temporary members keep separate signals because the bridge pages through the two
    // kinds separately and must know which one to continue.
    ChatRoomCallback *self = ChatRoomCallback::GetInstance();
    if (regular)
        emit self->signal_ChatRoomMembersCallBack(room_id, members);
    else
        emit self->signal_ChatRoomTmpMembersCallBack(room_id, members);
}

} // namespace

void ChatRoomCallback::OnGetMembersCallBack(qint64 room_id, int error_code, const MemberList &members)
{
    guardCallback(__func__, [&] { memberPage("regular", room_id, error_code, members, true); });
}

void ChatRoomCallback::OnGetTmpMembersCallBack(qint64 room_id, int error_code, const MemberList &members)
{
    guardCallback(__func__, [&] { memberPage("temporary", room_id, error_code, members, false); });
}

// Forwarded whatever the result, so the receiver must check error_code before it uses `info`.
void ChatRoomCallback::OnSetMemberAttributeCallBack(qint64 room_id, int error_code,
                                                    const nim_chatroom::ChatRoomMemberInfo &info)
{
    guardCallback(__func__, [&] {
        JLOG_DEBUG("IMChatRoom: Callback module, set member status callback   Roomid ={} errorcode={} ", room_id,
                   error_code);
        emit GetInstance()->signal_SetMemberAttributeCallBack(room_id, error_code, info);
    });
}

void ChatRoomCallback::UpdateRoomInfoCallback(qint64 room_id, int error_code)
{
    guardCallback(__func__, [&] {
        emit GetInstance()->signal_UpdateRoomInfoCallback(room_id, error_code);
        JLOG_DEBUG("IMChatRoom: Callback module, UpdateRoomInfoCallback callback    Roomid ={} errorcode={}", room_id,
                   error_code);
    });
}

void ChatRoomCallback::OnMessageFilterCallBack(bool succeeded, int ret, const std::string &text)
{
    guardCallback(__func__, [&] {
        // The receiving slot takes a non-const std::string &, which the SDK's const text cannot
        // bind to. The copy lives on this stack frame, so the emit has to wait until the handlers
        // are done. Note the changed argument order: `succeeded` goes last.
        std::string copy = text;
        emit GetInstance()->signal_MessageFilterCallback(ret, copy, succeeded);
    });
}

void ChatRoomCallback::OnGetChatRoomInfoCallBack(qint64 room_id, int error_code, const nim_chatroom::ChatRoomInfo &info)
{
    guardCallback(__func__, [&] {
        JLOG_DEBUG("IMChatRoom: Callback module, access to chat room information callback   Roomid ={} errorcode={}",
                   room_id, error_code);
        emit GetInstance()->signal_QueryChatRoomInfoCallBack(room_id, info);
    });
}

// Replays a page of history through the live reception path, so old messages meet the same
// duplicate filter and sender check. Each message has its own guard inside OnReceiveMsgCallBack:
// one that throws does not cost the rest of the page. A failed query is dropped without a signal.
void ChatRoomCallback::OnGetMsgHistoryCallBack(qint64, int error_code,
                                               const std::list<nim_chatroom::ChatRoomMessage> &messages)
{
    guardCallback(__func__, [&] {
        if (error_code != 200)
            return;
        for (const nim_chatroom::ChatRoomMessage &message : messages)
            OnReceiveMsgCallBack(message.room_id_, message);
    });
}

void ChatRoomCallback::OnKickMemberCallBack(qint64 room_id, int error_code)
{
    guardCallback(__func__, [&] {
        JLOG_DEBUG("IMChatRoom: Callback module, asynchronous kick out member callback    Roomid ={} errorcode={}",
                   room_id, error_code);
    });
}

void ChatRoomCallback::OnTempMuteMemberCallBack(qint64 room_id, int error_code,
                                                const nim_chatroom::ChatRoomMemberInfo &)
{
    guardCallback(__func__, [&] {
        JLOG_DEBUG("IMChatRoom: Callback module, gag / ban message callback   Roomid ={}  error_code={}", room_id,
                   error_code);
    });
}

namespace {

// Raises the signal of one classroom custom message whose sender passed the check.
void raiseClassroomEvent(ChatRoomCallback *self, qint64 room_id, const nim_chatroom::ChatRoomMessage &message,
                         const classroom_msg::ClassroomEvent &event)
{
    using classroom_msg::EventKind;
    // What the seat needs of the message travels with its event: the time
    // the server gave it, and whether it was read back as history.
    const IM_help::RoomEventStamp stamp{message.timetag_, message.read_back_};
    // Each kind raises one signal, and None raises nothing. The stamp goes only with the seat
    // events and the end of class, where a receiver must tell history from news. There is no
    // default label, so a compiler that warns about unhandled enumerators can point out a newly
    // added kind.
    switch (event.kind) {
    case EventKind::AllowSendPicture:
        emit self->signal_ChatRoomAllowSendPictureCallBack(room_id, event.flag);
        break;
    case EventKind::AllowRaiseHand:
        emit self->signal_ChatRoomAllowRaiseHandCallBack(room_id, event.flag);
        break;
    case EventKind::AllowJoinQQGroup:
        emit self->signal_ChatRoomAllowJoinQQGroupCallBack(room_id, event.flag);
        break;
    case EventKind::AllowShowSysNotice:
        emit self->signal_ChatRoomAllowShowSysNoticeCallBack(room_id, event.flag);
        break;
    case EventKind::StartRaiseHand:
        emit self->signal_ChatRoomRaiseHandCallBack(room_id, event.accid, event.nickname, event.headIcon, stamp);
        break;
    case EventKind::AgreeRaiseHand:
        emit self->signal_ChatRoomAgreeRaiseHandCallBack(room_id, event.accid, event.nickname, event.headIcon, stamp);
        break;
    case EventKind::AcceptInvite:
        emit self->signal_ChatRoomStuAcceptWheatCallBack(room_id, event.accid, event.nickname, event.headIcon, stamp);
        break;
    case EventKind::RejectInvite:
        emit self->signal_ChatRoomStuRejectWheatCallBack(room_id, event.accid, event.nickname, event.headIcon, stamp);
        break;
    // From here on the message kinds and the signals use different words for the same event:
    // NewOutChannel becomes EndRaiseHand, KickOutOfChannel becomes TeaKickRaiseHand,
    // InviteJoinInChannel becomes TeachInitiativeWheat and NewInChannel becomes StuConnectWheat.
    // Search for both when following one through the code.
    case EventKind::NewOutChannel:
        emit self->signal_ChatRoomEndRaiseHandCallBack(room_id, event.accid, event.nickname, event.headIcon, stamp);
        break;
    case EventKind::KickOutOfChannel:
        emit self->signal_ChatRoomTeaKickRaiseHandCallBack(room_id, event.accid, event.nickname, event.headIcon, stamp);
        break;
    case EventKind::InviteJoinInChannel:
        emit self->signal_ChatRoomTeachInitiativeWheatCallBack(room_id, event.accid, event.nickname, event.headIcon,
                                                               stamp);
        break;
    case EventKind::NewInChannel:
        emit self->signal_ChatRoomStuConnectWheatCallBack(room_id, event.accid, event.nickname, event.headIcon, stamp);
        break;
    case EventKind::MixStreamFail:
        emit self->signal_ChatRoomMixStreamFailCallBack(room_id, event.accid, event.nickname, event.headIcon, stamp);
        break;
    case EventKind::PushStreamFail:
        emit self->signal_ChatRoompushStreamFailCallBack(room_id, event.accid, event.nickname, event.headIcon, stamp);
        break;
    case EventKind::SendFlower:
        emit self->signal_ChatRoomRecivceFlowerCallBack(room_id, event.accid, event.nickname);
        break;
    case EventKind::ClassStart:
        emit self->signal_ChatRoomClassStartCallBack(room_id, event.publishUser, event.publishType, event.courseId,
                                                     event.nickname, event.headIcon);
        break;
    // `flag` changes its meaning with the kind: here it arrives at the bridge as outRoom, for
    // ClassMute as isMute, and for the Allow kinds as the permission itself.
    case EventKind::ClassOver:
        emit self->signal_ChatRoomClassOverCallBack(room_id, event.courseId, event.flag, stamp);
        break;
    case EventKind::MoreThanTwoHours:
        emit self->signal_ChatRoomMoreThanTwoHoursCallBack(room_id, event.courseId);
        break;
    case EventKind::ClassMute:
        emit self->signal_RecivceRoomAllMemberMuteCallBack(room_id, event.flag);
        break;
    case EventKind::UpdateAnnouncement:
        emit self->signal_ChatRoomUpdateAnnoutcement(room_id, event.text, event.accid, event.nickname);
        break;
    case EventKind::UserTag:
        emit self->signal_RecivceRoomColorCallBack(room_id, event.accid, event.tagValue);
        break;
    // Account and nickname come from the message header and not from the event body, so the new
    // icon applies to whoever sent the message.
    case EventKind::BroadcastAvatar:
        emit self->signal_ChatRoomUpdateHeadIcon(room_id, message.from_id_, message.from_nick_, event.text);
        break;
    case EventKind::RecallMessage:
        emit self->signal_ChatRoomReceiveRecallMsgInfo(room_id, event.studentId, event.text, event.accid);
        break;
    // Time, sender and extension come from the message, only the text from the event. The
    // extension is handed on unparsed, and the sender carries the message id so that the text can
    // be referred to later.
    case EventKind::NormalText:
        emit self->signal_ChatRoomReceiveNomalText(room_id, message.timetag_, senderOf(message, true), event.text,
                                                   message.msg_setting_.ext_);
        break;
    case EventKind::FollowOne:
        emit self->signal_ChatRoomReceiveReaponseText(room_id, message.timetag_, senderOf(message, true), event.text,
                                                      message.msg_setting_.ext_);
        break;
    case EventKind::None:
        break;
    }
}

// Reads a custom message, checks its sender and raises its event, in that order: the check needs
// the event's kind, and nothing may be raised before the check has passed.
void readCustomMessage(ChatRoomCallback *self, qint64 room_id, const nim_chatroom::ChatRoomMessage &message)
{
    const classroom_msg::ClassroomEvent event = classroom_msg::readClassroomMessage(message.msg_attach_);
    // Attachments that give no classroom event end here without a log line.
    if (event.kind == classroom_msg::EventKind::None)
        return;
    // Judged by the account in the message header, not by event.accid, which is part of the text
    // the sender wrote.
    const auto verdict = classroom_msg::processSenderCheck().check(room_id, event, message.from_id_);
    if (verdict != classroom_msg::SenderCheck::Verdict::Raise) {
        JLOG_DEBUG("IMChatRoom: classroom event {} from {} in room {} dropped: {}",
                   classroom_msg::msgTypeName(event.kind), message.from_id_, room_id,
                   classroom_msg::verdictText(verdict));
        return;
    }
    raiseClassroomEvent(self, room_id, message, event);
}

// A teacher-side classroom event from a sender privileged to raise it: the
// flood filter never drops one.
bool isPrivilegedEvent(qint64 room_id, const nim_chatroom::ChatRoomMessage &message)
{
    // Tested first so that texts, pictures and notifications are not parsed as classroom messages
    // just to be ruled out.
    if (message.msg_type_ != nim_chatroom::kNIMChatRoomMsgTypeCustom)
        return false;
    const classroom_msg::ClassroomEvent event = classroom_msg::readClassroomMessage(message.msg_attach_);
    // Both conditions are needed: a student-side event stays droppable even when its sender passes
    // the check, and so does a teacher-side one whose sender fails it. The answer concerns the
    // flood filter only; readCustomMessage reads and checks the message again before raising it.
    return classroom_msg::sideOf(event.kind) == classroom_msg::EventSide::Teacher &&
           classroom_msg::processSenderCheck().check(room_id, event, message.from_id_) ==
               classroom_msg::SenderCheck::Verdict::Raise;
}

} // namespace

// The way in for live messages and, through OnGetMsgHistoryCallBack, for history. A message first
// passes the reception filter and is then sent on by type. The filter comes before any message
// signal, so a duplicate or flooding message is not shown or acted upon.
void ChatRoomCallback::OnReceiveMsgCallBack(qint64 room_id, const nim_chatroom::ChatRoomMessage &message)
{
    guardCallback(__func__, [&] {
        using Verdict = chatroom_reception::ReceptionFilter::Verdict;
        ChatRoomCallback *self = GetInstance();
        // Worked out before admit, which has to know whether it may drop this message for
        // flooding.
        const bool droppable = !isPrivilegedEvent(room_id, message);
        switch (chatroom_reception::processFilter().admit(message.client_msg_id_, droppable)) {
        case Verdict::Duplicate:
            JLOG_DEBUG("duplicate messages:{}", message.client_msg_id_);
            return;
        // The message itself is lost; the signal only tells which room is being flooded.
        case Verdict::Flood:
            emit self->signal_MsgTooMuchCallBack(room_id);
            return;
        case Verdict::Pass:
            break;
        }
        switch (message.msg_type_) {
        // The message body sits in msg_attach_ for every type: plain text here, the picture's
        // attachment for an image, and JSON for notifications and custom messages.
        case nim_chatroom::kNIMChatRoomMsgTypeText:
            emit self->signal_RecivceRoomTextCallBack(room_id, message.timetag_, senderOf(message, true),
                                                      message.msg_attach_, message.msg_setting_.ext_);
            break;
        case nim_chatroom::kNIMChatRoomMsgTypeImage:
            emit self->signal_RecivceRoomImageCallBack(room_id, message.timetag_, senderOf(message, false),
                                                       message.msg_attach_);
            break;
        case nim_chatroom::kNIMChatRoomMsgTypeNotification: {
            const nim_chatroom::ChatRoomNotification notification =
                nim_json::chatRoomNotificationFromJson(classroom_msg::parseOrNull(message.msg_attach_));
            JLOG_DEBUG("IMChatRoom: Callback module, to receive notification of activity room roomid ={} Typeid={}",
                       room_id, notification.id_);
            emit self->signal_ChatRoomNotifyCallBack(room_id, notification);
            break;
        }
        case nim_chatroom::kNIMChatRoomMsgTypeCustom:
            readCustomMessage(self, room_id, message);
            break;
        default:
            break;
        }
    });
}

// The outcome of a message this client sent. A text that was accepted raises nothing, as it is
// already on screen, and a refused one is reported by its client message id. Pictures work the
// other way round: accepted ones raise a signal, refused ones are only logged.
void ChatRoomCallback::OnSendMsgAckCallBack(qint64 room_id, int error_code,
                                            const nim_chatroom::ChatRoomMessage &message)
{
    guardCallback(__func__, [&] {
        JLOG_DEBUG("IMChatRoom: Callback module, send message callback  Roomid = {}  error_code= {}", room_id,
                   error_code);
        if (message.msg_type_ != nim_chatroom::kNIMChatRoomMsgTypeImage) {
            // A text is shown when it is sent; one the service refused (the
            // room holds him muted, or the link went) must not stand as sent.
            if (error_code != 200)
                emit GetInstance()->signal_SendTextRefusedCallBack(room_id, message.client_msg_id_, error_code);
            return;
        }
        // Only a picture the service took is shown as sent.
        if (error_code != 200) {
            JLOG_DEBUG("IMChatRoom: picture {} not sent, error_code={}", message.client_msg_id_, error_code);
            return;
        }
        // An own picture goes out on the same signal as a received one, so it is displayed the
        // same way. It comes straight from the acknowledgement and does not pass the reception
        // filter.
        emit GetInstance()->signal_RecivceRoomImageCallBack(room_id, message.timetag_, senderOf(message, false),
                                                            message.msg_attach_);
    });
}

// Second step of sending a picture: the message can be built only once the upload has given the
// url. When the upload fails, no message is sent and no signal is raised.
void ChatRoomCallback::OnUploadRoomImageCallBack(nim::NIMResCode res_code, const std::string &url,
                                                 const nim::IMImage &image, qint64 room_id)
{
    guardCallback(__func__, [&] {
        if (res_code != nim::kNIMResSuccess) {
            JLOG_DEBUG("IMChatRoom: picture upload failed, res_code={}; nothing sent", int(res_code));
            return;
        }
        // `image` is const, so the url is set on a copy; the picture's other properties are kept
        // as the SDK gave them.
        nim::IMImage uploaded = image;
        uploaded.url_ = url;
        nim_chatroom::ChatRoomMessageSetting setting;
        // A fresh UUID becomes the client message id. The picture is not shown yet: that happens
        // in OnSendMsgAckCallBack, once the service has accepted the message.
        SendRoomMsg(room_id, nim_chatroom::ChatRoom::CreateRoomMessage(nim_chatroom::kNIMChatRoomMsgTypeImage,
                                                                       nim::Tool::GetUuid(),
                                                                       nim_json::imageToJson(uploaded), "", setting));
    });
}

} // namespace nim_lumoraedu
