/*
 * Declares the static handlers for recent-session answers and the signals that republish them.
 * Handlers are static so that they can be used as plain functions, and they reach the signals
 * through the one object behind GetInstance. The unread total travels with the delete and
 * set-to-zero signals only.
 */
#pragma once

#include <nim/nim_records.h>

#include <QObject>

#include <list>

namespace nim_lumoraedu {

class SessionCallback : public QObject
{
    Q_OBJECT

public:
    static SessionCallback *GetInstance();

    static void OnQueryAllRecentSessionCallBack(int unread_count, const nim::SessionDataList &sessions);
    static void OnChangeCallBack(nim::NIMResCode res_code, const nim::SessionData &session, int total_unread);
    static void OnDeleteRecentSessionCallBack(nim::NIMResCode res_code, const nim::SessionData &session,
                                              int total_unread);
    static void OnSetUnreadCountZeroCallBack(nim::NIMResCode res_code, const nim::SessionData &session,
                                             int total_unread);
    static void OnDeleteAllRecentSessionCallBack(nim::NIMResCode res_code, const nim::SessionData &session,
                                                 int total_unread);

signals:
    // The reference is mutable: with direct connections, a slot that edits the list changes what
    // later slots see.
    void signal_QueryAllRecentSessionAsyncCallBack(std::list<nim::SessionData> &sessions_);
    void signal_DeleteRecentSessionCallBack(nim::NIMResCode res_code, const nim::SessionData &session, int count);
    void signal_DeleteAllRecentSessionCallBack(nim::NIMResCode res_code, const nim::SessionData &session, int count);
    void signal_SetUnreadCountZeroAsyncCallBack(nim::NIMResCode res_code, const nim::SessionData &session, int count);
    // Has no count parameter, so a receiver that needs an unread figure must take it from the
    // session or elsewhere.
    void signal_ChangeCallBack(nim::NIMResCode res_code, const nim::SessionData &session);

private:
    SessionCallback() = default;
};

} // namespace nim_lumoraedu
