/*
 * Thin layer between the bridge and the chat-room SDK: calls go down as plain arguments, and
 * answers come back through ChatRoomCallback. Init registers the lasting callbacks for entry,
 * exit, messages, acknowledgements, notifications and link state, while single requests carry
 * their own lambda. Outgoing messages are composed as JSON and meet in SendRoomMsg. Custom
 * messages get their attachment from the classroom_msg writers, and the sender's return says
 * nothing about delivery.
 */
#include "service/chatroom_ops.h"

#include "callback/chatroom_callback.h"
#include "classroom_message.h"

#include <journal_core/journal_core.h>
#include <nim/nim_sdk.h>

#include <QFileInfo>
#include <QImage>

namespace nim_lumoraedu {

namespace ChatRoomOps {

// The result of the SDK's own start is kept and returned at the end, so the callbacks are
// registered whatever it was. The lambdas capture nothing; they unpack the SDK's result and pass
// its parts on, so they depend on no object's lifetime.
bool Init()
{
    using nim_chatroom::ChatRoom;
    const bool ok = ChatRoom::Init("", "");
    ChatRoom::RegExitCb([](const nim_api::ExitResult &r) {
        ChatRoomCallback::OnChatRoomExitCallBack(r.room_id, r.error_code, r.exit_reason);
    });
    ChatRoom::RegEnterCb([](const nim_api::EnterResult &r) {
        ChatRoomCallback::OnChatRoomEnterCallBack(r.room_id, r.step, r.error_code, r.info, r.my_info);
    });
    ChatRoom::RegSendMsgAckCb([](const nim_api::SendAckResult &r) {
        ChatRoomCallback::OnSendMsgAckCallBack(r.room_id, r.error_code, r.message);
    });
    ChatRoom::RegReceiveMsgCb(
        [](const nim_api::ReceiveMsgResult &r) { ChatRoomCallback::OnReceiveMsgCallBack(r.room_id, r.message); });
    ChatRoom::RegNotificationCb([](const nim_api::NotificationResult &r) {
        ChatRoomCallback::OnNotificationCallBack(r.room_id, r.notification);
    });
    ChatRoom::RegLinkConditionCb([](const nim_api::LinkConditionResult &r) {
        ChatRoomCallback::OnLinkConditionCallBack(r.room_id, r.condition);
    });
    return ok;
}

void Cleanup()
{
    nim_chatroom::ChatRoom::Cleanup();
}

// First step of entering a room. The room id is captured because the callback needs it along with
// the answer, and the call has long returned by then.
void RequestEnter(qint64 roomId)
{
    nim::PluginIn::ChatRoomRequestEnterAsync(roomId, [roomId](const nim_api::RequestEnterResult &r) {
        ChatRoomCallback::OnChatRoomRequestEnterCallBack(r.error_code, r.result, roomId);
    });
}

// The returned value is only the SDK's immediate answer. How the entry went is reported step by
// step through the enter callback registered in Init.
bool Enter(qint64 roomId, const std::string &token, const std::string &enterInfo)
{
    return nim_chatroom::ChatRoom::Enter(roomId, token, enterInfo);
}

void Exit(qint64 roomId)
{
    nim_chatroom::ChatRoom::Exit(roomId);
}

int GetLoginState(qint64 roomId)
{
    return nim_chatroom::ChatRoom::GetLoginState(roomId);
}

// The type decides both what is asked for and which callback gets the answer, since the answer
// passed on does not carry the type. Offset and limit go to the SDK unchanged, so paging is up to
// the caller.
void GetMembersOnline(qint64 roomId, int type, qint64 timeOffset, int limit)
{
    nim_chatroom::ChatRoomGetMembersParameters params;
    params.type_ = type;
    params.timestamp_offset_ = timeOffset;
    params.limit_ = limit;
    // Type 0 answers go to OnGetMembersCallBack; every other value is treated as the temporary
    // member query and goes to OnGetTmpMembersCallBack.
    if (type == 0) {
        nim_chatroom::ChatRoom::GetMembersOnlineAsync(roomId, params, [](const nim_api::MembersResult &r) {
            ChatRoomCallback::OnGetMembersCallBack(r.room_id, r.error_code, r.members);
        });
    } else {
        nim_chatroom::ChatRoom::GetMembersOnlineAsync(roomId, params, [](const nim_api::MembersResult &r) {
            ChatRoomCallback::OnGetTmpMembersCallBack(r.room_id, r.error_code, r.members);
        });
    }
}

// Shares OnGetMembersCallBack with the type 0 query above, so the receiver cannot tell from the
// call alone which of the two requests it answers.
void GetMembersByIds(qint64 roomId, const std::list<std::string> &ids)
{
    nim_chatroom::ChatRoom::GetMembersByIdsOnlineAsync(roomId, ids, [](const nim_api::MembersResult &r) {
        ChatRoomCallback::OnGetMembersCallBack(r.room_id, r.error_code, r.members);
    });
}

void GetRoomInfo(qint64 roomId)
{
    nim_chatroom::ChatRoom::GetInfoAsync(roomId, [](const nim_api::RoomInfoResult &r) {
        ChatRoomCallback::OnGetChatRoomInfoCallBack(r.room_id, r.error_code, r.info);
    });
}

void GetMsgHistoryOnline(qint64 roomId, qint64 startTimetag, int limit)
{
    nim_chatroom::ChatRoomGetMsgHistoryParameters params;
    params.start_timetag_ = startTimetag;
    params.limit_ = limit;
    nim_chatroom::ChatRoom::GetMessageHistoryOnlineAsync(roomId, params, [](const nim_api::MsgHistoryResult &r) {
        ChatRoomCallback::OnGetMsgHistoryCallBack(r.room_id, r.error_code, r.messages);
    });
}

void KickMember(qint64 roomId, const std::string &accid, const std::string &notifyExt)
{
    nim_chatroom::ChatRoom::KickMemberAsync(roomId, accid, notifyExt, [](const nim_api::RoomCodeResult &r) {
        ChatRoomCallback::OnKickMemberCallBack(r.room_id, r.error_code);
    });
}

// No room is involved: the result comes back without a room id, so the caller has to know which
// text it was waiting for.
void MessageFilter(const std::string &text, const std::string &replaceStr, const std::string &libName)
{
    nim::Tool::FilterClientAntispam(text, replaceStr, libName, [](const nim_api::AntispamResult &r) {
        ChatRoomCallback::OnMessageFilterCallBack(r.succeeded, r.ret, r.text);
    });
}

std::string GetUuid()
{
    return nim::Tool::GetUuid();
}

} // namespace ChatRoomOps

namespace {

// Composes a room message the one way every sender does: the extension goes
// in as the body and as the setting's extension; no time tag.
std::string compose(nim_chatroom::NIMChatRoomMsgType type, const std::string &clientMsgId, const std::string &attach,
                    const std::string &ext)
{
    nim_chatroom::ChatRoomMessageSetting setting;
    setting.ext_ = ext;
    return nim_chatroom::ChatRoom::CreateRoomMessage(type, clientMsgId, attach, ext, setting);
}

// Common path of the custom messages. The extension is empty unless a sender gives one, and the
// client message id comes from the caller, so each sender decides whether the id is known outside.
void sendCustom(qint64 roomId, const std::string &attachment, const std::string &clientMsgId,
                const std::string &ext = std::string())
{
    SendRoomMsg(roomId, compose(nim_chatroom::kNIMChatRoomMsgTypeCustom, clientMsgId, attachment, ext));
}

} // namespace

// Last step for text and custom messages alike. The JSON must be a finished room message, as
// nothing is checked or added here. The acknowledgement comes through the callback registered in
// Init.
void SendRoomMsg(qint64 roomId, const std::string &msgJson)
{
    nim_chatroom::ChatRoom::SendMsg(roomId, msgJson);
}

// The text takes the attachment's place in compose. For example, text "hi" with an empty extension
// and id "a1" becomes a text message with attachment "hi", and body and setting both carry the
// empty extension.
void SendRoomTextMsg(qint64 roomId, const std::string &text, const std::string &ext, const std::string &clientMsgId)
{
    SendRoomMsg(roomId, compose(nim_chatroom::kNIMChatRoomMsgTypeText, clientMsgId, text, ext));
}

void SendRoomPlainTextMsg(qint64 roomId, const std::string &text, const std::string &clientMsgId)
{
    SendRoomTextMsg(roomId, text, std::string(), clientMsgId);
}

// The attachment is sent as given, without a classroom_msg writer. The id is made here and not
// returned, so the caller cannot match the acknowledgement to this message.
void SendRoomCustomMsg(qint64 roomId, const std::string &attachment)
{
    sendCustom(roomId, attachment, nim::Tool::GetUuid());
}

// Although it carries text, this goes out as a custom message, so receivers must read it from the
// attachment. The id comes from the caller, who can then recognise the acknowledgement, as with
// SendFollowOneMsg.
void SendNormalTextMsg(qint64 roomId, const std::string &text, const std::string &clientMsgId)
{
    sendCustom(roomId, classroom_msg::writeNormalText(text), clientMsgId);
}

void SendFollowOneMsg(qint64 roomId, const std::string &text, const std::string &clientMsgId)
{
    sendCustom(roomId, classroom_msg::writeFollowOne(text), clientMsgId);
}

// From here on the classroom events make their own id, so two calls with the same content are two
// different messages to a receiver that filters by id.
void SendUpdateAnnouncementMsg(qint64 roomId, std::string content)
{
    sendCustom(roomId, classroom_msg::writeUpdateAnnouncement(content), nim::Tool::GetUuid());
}

void SendTeacherInitiativeWheatStuRespMsg(qint64 roomId, std::string teacherid, bool agree)
{
    sendCustom(roomId, classroom_msg::writeTeacherInitiativeWheatStuResp(teacherid, agree), nim::Tool::GetUuid());
}

void SendAllowRaiseHandMsg(qint64 roomId, std::string uid)
{
    sendCustom(roomId, classroom_msg::writeAllowRaiseHand(uid), nim::Tool::GetUuid());
}

void SendRaiseHandMsg(qint64 roomId, int raise, std::string uid)
{
    sendCustom(roomId, classroom_msg::writeRaiseHand(raise, uid), nim::Tool::GetUuid());
}

void SendStudentWheatStatusRespMsg(qint64 roomId, std::string teacherid, bool isSucc)
{
    sendCustom(roomId, classroom_msg::writeStudentWheatStatusResp(teacherid, isSucc), nim::Tool::GetUuid());
}

void SendTeacherInitiativeWheatStuMsg(qint64 roomId, std::string uid)
{
    sendCustom(roomId, classroom_msg::writeTeacherInitiativeWheatStu(uid), nim::Tool::GetUuid());
}

void SendFlowerMsg(qint64 roomId)
{
    sendCustom(roomId, classroom_msg::writeSendFlower(), nim::Tool::GetUuid());
}

void SendStatusMsg(qint64 roomId, int status, std::string userId, std::string nickName)
{
    sendCustom(roomId, classroom_msg::writeStatusRecord(status, userId, nickName), nim::Tool::GetUuid());
}

// The one custom sender here that fills the extension: the kind travels in the attachment and the
// flag in the extension, so a receiver needs both parts.
void SendFlagDigitMsg(qint64 roomId, int kind, bool flag)
{
    sendCustom(roomId, classroom_msg::writeFlagDigit(kind), nim::Tool::GetUuid(),
               classroom_msg::writeFlagExtension(flag));
}

// Only builds the record and returns it; nothing is sent. The room id is accepted but has no
// influence on the result.
std::string BuildHeartBeatRecord(qint64, std::string clientVer, int classId, std::string className, std::string userId)
{
    return classroom_msg::writeHeartBeatRecord(clientVer, classId, className, userId);
}

// The attachment's details are gathered from the local file before the upload starts and are
// joined with the URL once it ends. The message itself is not sent here; that is left to what
// follows the callback.
void UploadRoomImage(qint64 roomId, QString filePath)
{
    // Decoded as an image, not a pixmap: this library runs without a GUI
    // application object. A file that is no picture gives 0 x 0.
    const QImage picture(filePath);
    const QFileInfo info(filePath);
    nim::IMImage image;
    image.md5_ = nim::Tool::GetMd5ForFile(filePath.toStdString());
    image.size_ = info.size();
    // The suffix is what follows the last dot, and the dot is put back: "board.png" gives ".png"
    // and "a.tar.gz" gives ".gz".
    image.file_extension_ = "." + info.suffix().toStdString();
    image.width_ = picture.width();
    image.height_ = picture.height();
    // The image is captured by value because the local one is gone when the upload finishes. The
    // callback runs for a failed upload too, so the result code has to be looked at before the
    // URL.
    nim::NOS::UploadResource(filePath.toStdString(), [image, roomId](const nim_api::UploadResult &r) {
        ChatRoomCallback::OnUploadRoomImageCallBack(r.res_code, r.url, image, roomId);
    });
}

// The three attribute setters below end here, so their answers share one callback.
void SetMemberAttribute(qint64 roomId, const nim_chatroom::ChatRoomSetMemberAttributeParameters &params)
{
    nim_chatroom::ChatRoom::SetMemberAttributeOnlineAsync(roomId, params, [](const nim_api::MemberResult &r) {
        ChatRoomCallback::OnSetMemberAttributeCallBack(r.room_id, r.error_code, r.info);
    });
}

namespace {

// Fills the parameters for one attribute. With set false the same attribute is taken away, so
// adding and removing differ only in opt_; the level is 0 for all of them.
void setAttribute(qint64 roomId, const std::string &account, int attribute, bool set)
{
    nim_chatroom::ChatRoomSetMemberAttributeParameters params;
    params.account_id_ = account;
    params.attribute_ = attribute;
    params.opt_ = set;
    params.level_ = 0;
    SetMemberAttribute(roomId, params);
}

} // namespace

void SetMemberBlack(qint64 roomId, std::string account, bool set)
{
    setAttribute(roomId, account, nim_chatroom::kNIMChatRoomMemberAttributeBlackList, set);
}

void SetMemberMute(qint64 roomId, std::string account, bool set)
{
    setAttribute(roomId, account, nim_chatroom::kNIMChatRoomMemberAttributeMuteList, set);
}

void SetMemberNormal(qint64 roomId, std::string account, bool set)
{
    setAttribute(roomId, account, nim_chatroom::kNIMChatRoomMemberAttributeNomalMember, set);
}

// Separate from SetMemberMute: this mute carries a duration and answers through its own callback.
// The duration is passed on in the SDK's unit without conversion.
void TempMuteMember(qint64 roomId, const std::string &account, qint64 duration, bool notify,
                    const std::string &notifyExt)
{
    nim_chatroom::ChatRoom::TempMuteMemberAsync(
        roomId, account, duration, notify, notifyExt, [](const nim_api::MemberResult &r) {
            ChatRoomCallback::OnTempMuteMemberCallBack(r.room_id, r.error_code, r.info);
        });
}

// The answer holds only the room id and the code, so a caller that needs the new room data has to
// keep it or ask through GetRoomInfo.
void UpdateRoomInfo(qint64 roomId, const nim_chatroom::ChatRoomInfo &info, bool notify, const std::string &notifyExt)
{
    nim_chatroom::ChatRoom::UpdateRoomInfoAsync(roomId, info, notify, notifyExt, [](const nim_api::RoomCodeResult &r) {
        ChatRoomCallback::UpdateRoomInfoCallback(r.room_id, r.error_code);
    });
}

} // namespace nim_lumoraedu
