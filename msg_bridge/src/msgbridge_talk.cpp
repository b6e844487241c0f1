// MsgBridge: private messages and message history.

#include "msg_bridge/msg_bridge.h"

#include "service/login_ops.h"
#include "service/talk_ops.h"

#include <journal_core/journal_core.h>

#include <QCryptographicHash>
#include <QFile>
#include <QImageReader>

#include <json/json.h>

using namespace nim_lumoraedu;

namespace {

IM_help::IMMsg toIMMsg(const nim::IMMessage &msg)
{
    IM_help::IMMsg out;
    out.sessionType = msg.session_type_;
    out.receiverId = msg.receiver_accid_;
    out.senderId = msg.sender_accid_;
    out.timetag = msg.timetag_;
    out.content = msg.content_;
    out.messageType = msg.type_;
    out.attach = msg.attach_;
    out.clientMsgId = msg.client_msg_id_;
    out.talkId = msg.local_talk_id_;
    out.senderNick = msg.readonly_sender_nickname_;
    return out;
}

// What the picture file gives the image attachment; nothing when the file
// cannot be read whole or is not a picture.
std::optional<nim::IMImage> describePicture(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray content = file.readAll();
    if (content.size() != file.size())
        return std::nullopt;
    QImageReader reader(path);
    const QSize size = reader.size();
    if (!reader.canRead() || !size.isValid())
        return std::nullopt;
    nim::IMImage image;
    image.md5_ = QCryptographicHash::hash(content, QCryptographicHash::Md5).toHex().toStdString();
    image.size_ = content.size();
    image.width_ = size.width();
    image.height_ = size.height();
    return image;
}

// The server extension every private message carries: the sender's head
// icon and the nickname of the own member record of the last room entered.
nim::MessageSetting senderSetting(const std::string &icon, const std::string &nick)
{
    Json::Value extension(Json::objectValue);
    extension["icon"] = icon;
    extension["nick"] = nick;
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    nim::MessageSetting setting;
    setting.server_ext_ = Json::writeString(builder, extension);
    return setting;
}

// A send while the IM layer reports not logged in (a lost link among other
// causes) is refused: nothing goes out and no acknowledgement comes. The
// message is still kept as a failed send, so that the conversation and its
// session row show it after the chat is closed or the client restarted.
bool sendOrKeepUnsent(const nim::IMMessage &message, bool loggedIn)
{
    if (!loggedIn) {
        TalkOps::KeepUnsentMsg(message);
        return false;
    }
    TalkOps::SendMsg(message);
    return true;
}

} // namespace

bool MsgBridge::Talk_SendTextMsg(std::string receiver, std::string, std::string icon, std::string &text,
                                 std::string clientMsgId)
{
    const nim::MessageSetting setting = senderSetting(icon, m_myMemberInfo.nick_);
    return sendOrKeepUnsent(
        TalkOps::CreateTextMessage(receiver, nim::kNIMSessionTypeP2P, clientMsgId, text, setting, 0),
        LoginOps::IsLoggedIn());
}

bool MsgBridge::Talk_SendImageMsg(std::string receiver, std::string, std::string icon, std::string &path,
                                  std::string clientMsgId)
{
    const bool loggedIn = LoginOps::IsLoggedIn();
    const std::optional<nim::IMImage> image = describePicture(QString::fromStdString(path));
    if (!image) {
        if (loggedIn)
            JLOG_DEBUG("Talk_SendImageMsg: not a readable picture: {}", path);
        return false;
    }
    const nim::MessageSetting setting = senderSetting(icon, m_myMemberInfo.nick_);
    return sendOrKeepUnsent(
        TalkOps::CreateImageMessage(receiver, nim::kNIMSessionTypeP2P, clientMsgId, *image, path, setting, 0),
        loggedIn);
}

bool MsgBridge::MsgLog_QueryMsgAsync(const std::string &id, nim::NIMSessionType type, int limit, qint64 time)
{
    JLOG_DEBUG("MsgLog_QueryMsgAsync: accid={} limit_count={}", id, limit);
    if (!LoginOps::IsLoggedIn())
        return false;
    MsgLogOps::QueryMsg(id, type, limit, time);
    return true;
}

bool MsgBridge::Talk_DeleteMsgLog(const std::string &id, nim::NIMSessionType type, const std::string &extension)
{
    MsgLogOps::BatchStatusDelete(id, type, extension);
    return true;
}

void MsgBridge::slot_SendMsgAckCallBack(const nim::SendMessageArc &arc)
{
    emit signal_SendMsgBack(arc);
}

void MsgBridge::slot_ReceiveMsgAckCallBack(const nim::IMMessage &msg)
{
    emit signal_ReceiveMsgAck(toIMMsg(msg));
}

void MsgBridge::slot_GetMsgLogByP2PCallBack(const std::string &id, const nim::QueryMsglogResult &result, bool)
{
    JLOG_DEBUG("slot_GetMsgLogByP2PCallBack: id={}", id);
    std::list<IM_help::IMMsg> msgs;
    for (const nim::IMMessage &msg : result.msglogs_) {
        IM_help::IMMsg converted = toIMMsg(msg);
        converted.isFailed = msg.status_ == nim::kNIMMsgLogStatusSendFailed;
        msgs.push_back(converted);
    }
    emit signal_GetMsgLogByP2P(id, msgs);
}

void MsgBridge::slot_DeleteMsgLogCallBack(nim::NIMResCode res_code, const std::string &id, nim::NIMSessionType type)
{
    JLOG_DEBUG("slot_DeleteMsgLogCallBack: id={}", id);
    emit signal_DeleteMsgLog(res_code, id, type);
}
