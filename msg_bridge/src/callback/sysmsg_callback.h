/*
 * Declares the entry points for system-message answers and the signals that carry them on. Team
 * and friend messages have signals of their own, chosen in OnReceiveSysmsgCallBack by the message
 * type, and the full message goes along in each case. Receivers therefore connect by kind instead
 * of testing the type again.
 */
#pragma once

#include <nim/nim_records.h>

#include <QObject>
#include <QtGlobal>

#include <list>

namespace nim_lumoraedu {

class SysMsgCallback : public QObject
{
    Q_OBJECT

public:
    static SysMsgCallback *GetInstance();

    static void OnReceiveSysmsgCallBack(const nim::SysMessage &msg);
    static void OnQueryMsgCallBack(int count, int unread_count, const std::list<nim::SysMessage> &result);
    static void OnSetStatusCallBack(nim::NIMResCode res_code, qint64 msg_id, int unread_count);
    static void OnCustomNotificationAckCallBack(const nim::SendMessageArc &arc);
    static void OnIgnoredUnreadCallBack(nim::NIMResCode res_code, int unread_count);

signals:
    void signal_ReceiveSysmsgAddFriend(const nim::SysMessage &msg);
    void signal_ReceiveSysmsgDelFriend(const nim::SysMessage &msg);
    void signal_ReceiveSysmsgInviteTeam(const nim::SysMessage &msg);
    // Carries the rejection of a team invitation; signal_ReceiveSysmsgReject carries the rejection
    // of an application to join. The names are close, so check which one a connection needs.
    void signal_ReceiveSysmsgRejectTeam(const nim::SysMessage &msg);
    void signal_ReceiveSysmsgApply(const nim::SysMessage &msg);
    void signal_ReceiveSysmsgReject(const nim::SysMessage &msg);
    // Gets the types without a signal of their own, so a receiver must look at type_ to know what
    // it holds.
    void signal_ReceiveSysmsgCallBack(const nim::SysMessage &msg);
    void signal_QueryMsgCallBack(int unread_count, const std::list<nim::SysMessage> &result);
    void signal_QuerySysmsgUnreadCallBack(nim::NIMResCode res_code, int unread_count);
    void signal_SetStatusCallBack(nim::NIMResCode res_code, qint64 msg_id, int unread_count);
    void signal_ReadAllCallBack(nim::NIMResCode res_code, int unread_count);
    void signal_DeleteCallBack(nim::NIMResCode res_code, qint64 msg_id, int unread_count);
    void signal_DeleteAllCallBack(nim::NIMResCode res_code, int unread_count);

private:
    SysMsgCallback() = default;
};

} // namespace nim_lumoraedu
