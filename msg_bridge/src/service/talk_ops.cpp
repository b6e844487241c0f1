/*
 * Forwards private messaging and message-log work to the SDK without keeping state. Outgoing
 * messages are built by the Create functions and handed to SendMsg, whose acknowledgement arrives
 * through a standing callback, as incoming messages do. Message-log calls instead carry their
 * handler with them and unpack the result struct for MsgLogCallback. Init should therefore run
 * before the first message is sent.
 */
#include "service/talk_ops.h"

#include "callback/talk_callback.h"

#include <nim/nim_json.h>
#include <nim/nim_sdk.h>

namespace nim_lumoraedu {

namespace TalkOps {

void Init()
{
    RegAckCallback();
    RegReceiveCallback();
    RegReceiveMsgsCallback();
}

void RegAckCallback()
{
    nim::Talk::RegSendMsgCb(&TalkCallback::OnSendMsgCallBack);
}

void RegReceiveCallback()
{
    nim::Talk::RegReceiveCb(&TalkCallback::OnReceiveMsgCallBack);
}

// Registered beside RegReceiveCallback, not instead of it: this handler takes a list of messages,
// the other the SDK's single-message callback.
void RegReceiveMsgsCallback()
{
    nim::Talk::RegReceiveMessagesCb(
        [](const nim_api::IMMessageListResult &r) { TalkCallback::OnReceiveMsgsCallBack(r.messages); });
}

void UnregCallbacks()
{
    nim::Talk::UnregTalkCb();
}

void SendMsg(const nim::IMMessage &msg)
{
    // Returns nothing and takes no handler, so the outcome is visible only through
    // OnSendMsgCallBack, set in RegAckCallback.
    nim::Talk::SendMsg(msg);
}

void KeepUnsentMsg(const nim::IMMessage &msg)
{
    nim::Talk::KeepUnsentMsg(msg);
}

void StopSendMsg(const std::string &clientMsgId, nim::NIMMessageType type)
{
    nim::Talk::StopSendMsg(clientMsgId, type);
}

// Creates the record only; nothing is sent until it is given to SendMsg. The client message id
// chosen here is also the kind of key StopSendMsg takes.
nim::IMMessage CreateTextMessage(const std::string &receiver, nim::NIMSessionType type, const std::string &clientMsgId,
                                 const std::string &content, const nim::MessageSetting &setting, qint64 timetag)
{
    return nim::Talk::CreateTextMessage(receiver, type, clientMsgId, content, setting, timetag);
}

nim::IMMessage CreateImageMessage(const std::string &receiver, nim::NIMSessionType type, const std::string &clientMsgId,
                                  const nim::IMImage &image, const std::string &filePath,
                                  const nim::MessageSetting &setting, qint64 timetag)
{
    return nim::Talk::CreateImageMessage(receiver, type, clientMsgId, image, filePath, setting, timetag);
}

// Decodes the JSON in the message's attachment field into `image`. The message type is not
// checked, so the caller should pass image messages and use `image` only when the result is true.
bool ParseImageAttach(const nim::IMMessage &msg, nim::IMImage &image)
{
    return nim_json::imageFromJson(msg.attach_, image);
}

} // namespace TalkOps

namespace MsgLogOps {

bool QueryMsg(const std::string &id, nim::NIMSessionType type, int limit, qint64 anchorTime)
{
    return nim::MsgLog::QueryMsgAsync(id, type, limit, anchorTime, [](const nim_api::MsgLogQueryResult &r) {
        MsgLogCallback::OnQueryMsgCallBack(r.res_code, r.id, r.type, r.result);
    });
}

bool QueryMsgOnline(const std::string &id, nim::NIMSessionType type, int limit, qint64 fromTime, qint64 endTime,
                    qint64 endMsgId, bool reverse, bool needSave)
{
    // Filled by position, so the order must match the struct's fields. The two times and the
    // message id are all qint64, which means that swapping them would still compile.
    nim_api::MsgLogQueryOnlineArgs params{id, type, limit, fromTime, endTime, endMsgId, reverse, needSave};
    return nim::MsgLog::QueryMsgOnlineAsync(params, [](const nim_api::MsgLogQueryResult &r) {
        MsgLogCallback::OnQueryMsgOnlineCallBack(r.res_code, r.id, r.type, r.result);
    });
}

void BatchStatusRead(const std::string &id, nim::NIMSessionType type)
{
    nim::MsgLog::BatchStatusReadAsync(id, type, [](const nim_api::MsgLogBatchResult &r) {
        MsgLogCallback::OnBatchStatusReadCallBack(r.res_code, r.id, r.type);
    });
}

// The extension comes last in the SDK call, after the handler, and is passed through unchanged.
void BatchStatusDelete(const std::string &id, nim::NIMSessionType type, const std::string &jsonExtension)
{
    nim::MsgLog::BatchStatusDeleteAsync(
        id, type,
        [](const nim_api::MsgLogBatchResult &r) {
            MsgLogCallback::OnBatchStatusDeleteCallBack(r.res_code, r.id, r.type);
        },
        jsonExtension);
}

bool DeleteMsg(const std::string &id, nim::NIMSessionType type, const std::string &msgId)
{
    // The handler gets only the code and message id; the session id and type are not passed on.
    return nim::MsgLog::DeleteAsync(id, type, msgId, [](const nim_api::MsgLogDeleteResult &r) {
        MsgLogCallback::OnDeleteMsgCallBack(r.res_code, r.msg_id);
    });
}

} // namespace MsgLogOps

} // namespace nim_lumoraedu
