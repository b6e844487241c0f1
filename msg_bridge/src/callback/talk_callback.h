/*
 * Declares two QObject singletons, one for live messages and one for the message log, each pairing
 * static SDK-facing handlers with signals. Keeping them apart lets a receiver connect to log
 * answers without touching live traffic. Their constructors are private, so outside code gets the
 * objects through GetInstance.
 */
#pragma once

#include <nim/nim_records.h>

#include <QObject>

#include <list>
#include <string>

namespace nim_lumoraedu {

class TalkCallback : public QObject
{
    Q_OBJECT

public:
    static TalkCallback *GetInstance();

    static void OnSendMsgCallBack(const nim::SendMessageArc &arc);
    static void OnReceiveMsgCallBack(const nim::IMMessage &msg);
    static void OnReceiveMsgsCallBack(const std::list<nim::IMMessage> &msgs);

signals:
    void signal_SendMsgAckCallBack(const nim::SendMessageArc &arc);
    // Emitted for messages that arrive singly and for each message of a batch, so a slot may be
    // called several times in quick succession.
    void signal_ReceiveMsgAckCallBack(const nim::IMMessage &msg);
    void signal_ReceiveMsgsAckCallBack(const std::list<nim::IMMessage> &msgs);

private:
    TalkCallback() = default;
};

class MsgLogCallback : public QObject
{
    Q_OBJECT

public:
    static MsgLogCallback *GetInstance();

    static void OnQueryMsgCallBack(nim::NIMResCode res_code, const std::string &id, nim::NIMSessionType type,
                                   const nim::QueryMsglogResult &result);
    static void OnQueryMsgOnlineCallBack(nim::NIMResCode res_code, const std::string &id, nim::NIMSessionType type,
                                         const nim::QueryMsglogResult &result);
    static void OnBatchStatusReadCallBack(nim::NIMResCode res_code, const std::string &id, nim::NIMSessionType type);
    static void OnBatchStatusDeleteCallBack(nim::NIMResCode res_code, const std::string &id, nim::NIMSessionType type);
    static void OnDeleteMsgCallBack(nim::NIMResCode res_code, const std::string &msg_id);

signals:
    // Shared by local and online queries. A receiver that has both running for one id must use
    // isOnline to match an answer to its query.
    void signal_GetMsgLogByP2PCallBack(const std::string &id, const nim::QueryMsglogResult &result, bool isOnline);
    void signal_GetMsgLogByTeamCallBack(const std::string &id, const nim::QueryMsglogResult &result, bool isOnline);
    void signal_BatchStatusReadAsyncCallback(const std::string &id);
    // Carries the session type as well, because the id alone doesn't say whether it names a P2P or
    // a team session.
    void signal_BatchStatusDeleteAsyncCallback(nim::NIMResCode res_code, const std::string &id,
                                               nim::NIMSessionType type);
    void signal_DeleteMsgLogCallback(nim::NIMResCode res_code, const std::string &msg_id);

private:
    MsgLogCallback() = default;
};

} // namespace nim_lumoraedu
