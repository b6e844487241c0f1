/*
 * Passes the SDK's recent-session answers on as Qt signals. Each static handler wraps one emit on
 * the shared SessionCallback object in a lambda given to guardCallback, and directly connected
 * slots run inside that call. Where an answer has a result code it is forwarded unjudged, so
 * receivers must check it before relying on the session.
 */
#include "callback/session_callback.h"

#include "callback/callback_guard.h"

namespace nim_lumoraedu {

SessionCallback *SessionCallback::GetInstance()
{
    static SessionCallback instance;
    return &instance;
}

void SessionCallback::OnQueryAllRecentSessionCallBack(int, const nim::SessionDataList &sessions)
{
    guardCallback(__func__, [&] {
        // The signal takes a mutable list reference, to which the SDK's const list can't bind.
        // Slots that edit the list change this copy, which ends with the lambda.
        std::list<nim::SessionData> copy = sessions.sessions_;
        emit GetInstance()->signal_QueryAllRecentSessionAsyncCallBack(copy);
    });
}

// The total unread count is dropped here, while the delete and set-to-zero handlers pass it on.
void SessionCallback::OnChangeCallBack(nim::NIMResCode res_code, const nim::SessionData &session, int)
{
    guardCallback(__func__, [&] { emit GetInstance()->signal_ChangeCallBack(res_code, session); });
}

void SessionCallback::OnDeleteRecentSessionCallBack(nim::NIMResCode res_code, const nim::SessionData &session,
                                                    int total_unread)
{
    guardCallback(__func__,
                  [&] { emit GetInstance()->signal_DeleteRecentSessionCallBack(res_code, session, total_unread); });
}

void SessionCallback::OnSetUnreadCountZeroCallBack(nim::NIMResCode res_code, const nim::SessionData &session,
                                                   int total_unread)
{
    guardCallback(__func__,
                  [&] { emit GetInstance()->signal_SetUnreadCountZeroAsyncCallBack(res_code, session, total_unread); });
}

void SessionCallback::OnDeleteAllRecentSessionCallBack(nim::NIMResCode res_code, const nim::SessionData &session,
                                                       int total_unread)
{
    guardCallback(__func__,
                  [&] { emit GetInstance()->signal_DeleteAllRecentSessionCallBack(res_code, session, total_unread); });
}

} // namespace nim_lumoraedu
