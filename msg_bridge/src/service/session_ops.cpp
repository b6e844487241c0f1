/*
 * Connects four SDK areas, namely sessions, system messages, teams and data sync, to their static
 * callback classes. Standing callbacks are set by the Init and Reg functions, while queries and
 * changes pass a handler with each call. Small adapters take the SDK's result structs apart, so
 * the handlers see plain arguments. Nothing is stored here, and DataSyncOps has no Init, so its
 * registration must be called directly.
 */
#include "service/session_ops.h"

#include "callback/session_callback.h"
#include "callback/sysmsg_callback.h"
#include "callback/team_callback.h"

#include <nim/nim_sdk.h>

namespace nim_lumoraedu {

namespace SessionOps {

namespace {

using ChangeHandler = void (*)(nim::NIMResCode, const nim::SessionData &, int);

// Wraps a handler in a lambda that spreads the result struct over three arguments. The function
// pointer is captured by value, so the callback stays valid after bind returns; capturing it by
// reference would leave it dangling.
nim::Session::ChangeCallback bind(ChangeHandler handler)
{
    return [handler](const nim_api::SessionChangeResult &r) { handler(r.res_code, r.session, r.total_unread_count); };
}

} // namespace

void Init()
{
    RegChangeCallback();
}

void RegChangeCallback()
{
    nim::Session::RegChangeCb(bind(&SessionCallback::OnChangeCallBack));
}

void UnregCallbacks()
{
    nim::Session::UnregSessionCb();
}

void QueryAllRecentSessions()
{
    // The handler gets the unread count first and then the sessions; no result code is passed on.
    nim::Session::QueryAllRecentSessionAsync([](const nim_api::SessionListResult &r) {
        SessionCallback::OnQueryAllRecentSessionCallBack(r.unread_count, r.sessions);
    });
}

bool DeleteRecentSession(nim::NIMSessionType type, const std::string &id)
{
    return nim::Session::DeleteRecentSession(type, id, bind(&SessionCallback::OnDeleteRecentSessionCallBack));
}

void DeleteAllRecentSessions()
{
    nim::Session::DeleteAllRecentSession(bind(&SessionCallback::OnDeleteAllRecentSessionCallBack));
}

// The bool is the SDK's immediate answer, while the result code and the new total unread count go
// to the handler.
bool SetUnreadCountZero(nim::NIMSessionType type, const std::string &id)
{
    return nim::Session::SetUnreadCountZeroAsync(type, id, bind(&SessionCallback::OnSetUnreadCountZeroCallBack));
}

} // namespace SessionOps

namespace SysMsgOps {

namespace {

// Forwards the code and unread count to its handler, whatever the name suggests. DeleteAll,
// QueryUnreadCount and ReadAll share it, so the handler cannot tell from its arguments which of
// them was answered.
void ignoreUnread(const nim_api::SysMsgUnreadResult &r)
{
    SysMsgCallback::OnIgnoredUnreadCallBack(r.res_code, r.unread_count);
}

// Shared by Delete and SetStatus: both end in OnSetStatusCallBack with the message id, so a
// deletion looks like a status change to that handler.
void ignoreStatus(const nim_api::SysMsgStatusResult &r)
{
    SysMsgCallback::OnSetStatusCallBack(r.res_code, r.msg_id, r.unread_count);
}

} // namespace

void Init()
{
    RegCustomNotificationAckCallback();
    RegSysmsgCallback();
}

void RegCustomNotificationAckCallback()
{
    nim::SystemMsg::RegCustomNotificationAckCb(&SysMsgCallback::OnCustomNotificationAckCallBack);
}

void RegSysmsgCallback()
{
    nim::SystemMsg::RegSysmsgCb(&SysMsgCallback::OnReceiveSysmsgCallBack);
}

void UnregCallbacks()
{
    nim::SystemMsg::UnregSysmsgCb();
}

bool QueryMsg(int limit, qint64 time)
{
    // The handler receives the number of messages, the unread count and the messages themselves,
    // but no result code.
    return nim::SystemMsg::QueryMsgAsync(limit, time, [](const nim_api::SysMsgQueryResult &r) {
        SysMsgCallback::OnQueryMsgCallBack(r.count, r.unread_count, r.messages);
    });
}

bool Delete(qint64 msgId)
{
    // The answer is not looked at.
    return nim::SystemMsg::DeleteAsync(msgId, &ignoreStatus);
}

void DeleteAll()
{
    nim::SystemMsg::DeleteAllAsync(&ignoreUnread);
}

void QueryUnreadCount()
{
    nim::SystemMsg::QueryUnreadCount(&ignoreUnread);
}

void ReadAll()
{
    nim::SystemMsg::ReadAllAsync(&ignoreUnread);
}

bool SetStatus(qint64 msgId, int status)
{
    return nim::SystemMsg::SetStatusAsync(msgId, status, &ignoreStatus);
}

void SendCustomNotification(const nim::SysMessage &msg)
{
    // No handler goes with the call; the acknowledgement handler is the standing one from
    // RegCustomNotificationAckCallback, so register that before sending.
    nim::SystemMsg::SendCustomNotificationMsg(msg);
}

// Builds the message without sending it; pass the result to SendCustomNotification. Fields other
// than the type, receiver and content keep whatever SysMessage starts with, so a caller needing
// more must fill them in first.
nim::SysMessage CreateCustomNotification(const std::string &receiver, const std::string &content)
{
    nim::SysMessage msg;
    msg.type_ = nim::kNIMSysMsgTypeCustomP2PMsg;
    msg.receiver_accid_ = receiver;
    msg.content_ = content;
    return msg;
}

} // namespace SysMsgOps

namespace TeamOps {

void Init()
{
    RegTeamEventCallback();
}

void RegTeamEventCallback()
{
    nim::Team::RegTeamEventCb(&TeamCallback::OnRegTeamEventCallBack);
}

void UnregCallbacks()
{
    nim::Team::UnregTeamCb();
}

void QueryAllMyTeamsInfo()
{
    nim::Team::QueryAllMyTeamsInfoAsync(
        [](const nim_api::TeamInfoListResult &r) { TeamCallback::OnQueryAllMyTeamsInfoCallBack(r.count, r.teams); });
}

} // namespace TeamOps

namespace DataSyncOps {

void RegCompleteCallback()
{
    // A lambda is needed because the SDK delivers one struct, while the handler takes the sync
    // type, status and data apart.
    nim::DataSync::RegCompleteCb([](const nim_api::DataSyncResult &r) {
        DataSyncCallback::OnDataSyncCompleteCallBack(r.sync_type, r.status, r.data);
    });
}

} // namespace DataSyncOps

} // namespace nim_lumoraedu
