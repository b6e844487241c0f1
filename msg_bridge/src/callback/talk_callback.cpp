/*
 * Republishes chat traffic and message-log answers as Qt signals through two separate singletons,
 * TalkCallback for sending and receiving and MsgLogCallback for stored messages. Batches of
 * received messages are split, so receivers handle one message at a time. Log queries are routed
 * by session type and marked as local or online by a flag.
 */
#include "callback/talk_callback.h"

#include "callback/callback_guard.h"

namespace nim_lumoraedu {

TalkCallback *TalkCallback::GetInstance()
{
    static TalkCallback instance;
    return &instance;
}

void TalkCallback::OnSendMsgCallBack(const nim::SendMessageArc &arc)
{
    guardCallback(__func__, [&] { emit GetInstance()->signal_SendMsgAckCallBack(arc); });
}

void TalkCallback::OnReceiveMsgCallBack(const nim::IMMessage &msg)
{
    guardCallback(__func__, [&] { emit GetInstance()->signal_ReceiveMsgAckCallBack(msg); });
}

// Emits the same signal as OnReceiveMsgCallBack once per message, in list order. A batch of three
// gives three emissions and an empty batch gives none, so receivers need no separate path for
// batches.
void TalkCallback::OnReceiveMsgsCallBack(const std::list<nim::IMMessage> &msgs)
{
    guardCallback(__func__, [&] {
        for (const nim::IMMessage &msg : msgs)
            emit GetInstance()->signal_ReceiveMsgAckCallBack(msg);
    });
}

MsgLogCallback *MsgLogCallback::GetInstance()
{
    static MsgLogCallback instance;
    return &instance;
}

// Anything other than a P2P session goes to the team signal. The result code is not forwarded, so
// receivers see only the id, the result and false for isOnline.
void MsgLogCallback::OnQueryMsgCallBack(nim::NIMResCode, const std::string &id, nim::NIMSessionType type,
                                        const nim::QueryMsglogResult &result)
{
    guardCallback(__func__, [&] {
        if (type == nim::kNIMSessionTypeP2P)
            emit GetInstance()->signal_GetMsgLogByP2PCallBack(id, result, false);
        else
            emit GetInstance()->signal_GetMsgLogByTeamCallBack(id, result, false);
    });
}

// Routes as OnQueryMsgCallBack does, but passes true, which is how receivers of the shared signals
// tell the two sources apart.
void MsgLogCallback::OnQueryMsgOnlineCallBack(nim::NIMResCode, const std::string &id, nim::NIMSessionType type,
                                              const nim::QueryMsglogResult &result)
{
    guardCallback(__func__, [&] {
        if (type == nim::kNIMSessionTypeP2P)
            emit GetInstance()->signal_GetMsgLogByP2PCallBack(id, result, true);
        else
            emit GetInstance()->signal_GetMsgLogByTeamCallBack(id, result, true);
    });
}

// Only the id is passed on; unlike the delete handler below, this one forwards neither result code
// nor session type.
void MsgLogCallback::OnBatchStatusReadCallBack(nim::NIMResCode, const std::string &id, nim::NIMSessionType)
{
    guardCallback(__func__, [&] { emit GetInstance()->signal_BatchStatusReadAsyncCallback(id); });
}

void MsgLogCallback::OnBatchStatusDeleteCallBack(nim::NIMResCode res_code, const std::string &id,
                                                 nim::NIMSessionType type)
{
    guardCallback(__func__, [&] { emit GetInstance()->signal_BatchStatusDeleteAsyncCallback(res_code, id, type); });
}

void MsgLogCallback::OnDeleteMsgCallBack(nim::NIMResCode res_code, const std::string &msg_id)
{
    guardCallback(__func__, [&] { emit GetInstance()->signal_DeleteMsgLogCallback(res_code, msg_id); });
}

} // namespace nim_lumoraedu
