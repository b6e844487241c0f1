// MsgBridge: recent sessions and system messages.

#include "msg_bridge/msg_bridge.h"

#include "service/login_ops.h"
#include "service/session_ops.h"
#include "service/talk_ops.h"

#include <journal_core/journal_core.h>

using namespace nim_lumoraedu;

// The query itself reports nothing back, so true means only that it was started; the sessions come
// later through the signal.
bool MsgBridge::Session_QueryAllRecentSessionAsync()
{
    JLOG_DEBUG("Session_QueryAllRecentSessionAsync:");
    if (!LoginOps::IsLoggedIn())
        return false;
    SessionOps::QueryAllRecentSessions();
    return true;
}

// The session type is fixed to P2P, so this cannot remove a session of another type, even one with
// the same id.
bool MsgBridge::Session_DeleteRecentSession(const std::string &id)
{
    JLOG_DEBUG("Session_DeleteRecentSession: id={}", id);
    if (!LoginOps::IsLoggedIn())
        return false;
    return SessionOps::DeleteRecentSession(nim::kNIMSessionTypeP2P, id);
}

// Unread state lives in two places, the session's counter and the status of its logged messages.
// Both calls take the same id and type; dropping one would leave the two disagreeing.
bool MsgBridge::Session_SetSessionHasRead(const std::string &id, nim::NIMSessionType type)
{
    if (!LoginOps::IsLoggedIn())
        return false;
    SessionOps::SetUnreadCountZero(type, id);
    MsgLogOps::BatchStatusRead(id, type);
    return true;
}

bool MsgBridge::SysMsg_QueryMsgAsync(int limit)
{
    JLOG_DEBUG("SysMsg_QueryMsgAsync: limit_count={}", limit);
    if (!LoginOps::IsLoggedIn())
        return false;
    // Unlike the recent session query, this hands back the operation's own result, so false can
    // also mean that the query was not accepted.
    return SysMsgOps::QueryMsg(limit, 0);
}

bool MsgBridge::SysMsg_DeleteAsync(qint64 msg_id)
{
    if (!LoginOps::IsLoggedIn())
        return false;
    // Delete returns nothing, so the true below does not confirm that the message is gone.
    SysMsgOps::Delete(msg_id);
    return true;
}

void MsgBridge::slot_QueryAllRecentSessionAsyncCallBack(std::list<nim::SessionData> &sessions)
{
    emit signal_QueryAllRecentSession(sessions);
}

void MsgBridge::slot_SessionChangeCallBack(nim::NIMResCode res_code, const nim::SessionData &session)
{
    JLOG_DEBUG("slot_SessionChangeCallBack: i");
    emit signal_SessionChange(res_code, session);
}

void MsgBridge::slot_ReceiveSysmsgAddFriend(const nim::SysMessage &msg)
{
    emit signal_ReceiveSysmsgAddFriend(msg);
}

void MsgBridge::slot_ReceiveSysmsgDelFriend(const nim::SysMessage &msg)
{
    emit signal_ReceiveSysmsgDelFriend(msg);
}
