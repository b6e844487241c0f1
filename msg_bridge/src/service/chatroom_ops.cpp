#include "service/chatroom_ops.h"

#include "callback/chatroom_callback.h"

#include <nim/nim_sdk.h>

namespace nim_lumoraedu {

namespace ChatRoomOps {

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
{}

void RequestEnter(qint64)
{}

bool Enter(qint64, const std::string &, const std::string &)
{
    return false;
}

void Exit(qint64)
{}

int GetLoginState(qint64 roomId)
{
    return nim_chatroom::ChatRoom::GetLoginState(roomId);
}

void GetMembersOnline(qint64, int, qint64, int)
{}

void GetMembersByIds(qint64, const std::list<std::string> &)
{}

void GetRoomInfo(qint64)
{}

void GetMsgHistoryOnline(qint64, qint64, int)
{}

void KickMember(qint64, const std::string &, const std::string &)
{}

void MessageFilter(const std::string &, const std::string &, const std::string &)
{}

std::string GetUuid()
{
    return nim::Tool::GetUuid();
}

} // namespace ChatRoomOps

void SendRoomMsg(qint64, const std::string &)
{}
void SendRoomTextMsg(qint64, const std::string &, const std::string &, const std::string &)
{}
void SendRoomPlainTextMsg(qint64, const std::string &, const std::string &)
{}
void SendRoomCustomMsg(qint64, const std::string &)
{}
void SendNormalTextMsg(qint64, const std::string &, const std::string &)
{}
void SendFollowOneMsg(qint64, const std::string &, const std::string &)
{}
void SendUpdateAnnouncementMsg(qint64, std::string)
{}
void SendTeacherInitiativeWheatStuRespMsg(qint64, std::string, bool)
{}
void SendAllowRaiseHandMsg(qint64, std::string)
{}
void SendRaiseHandMsg(qint64, int, std::string)
{}
void SendStudentWheatStatusRespMsg(qint64, std::string, bool)
{}
void SendTeacherInitiativeWheatStuMsg(qint64, std::string)
{}
void SendFlowerMsg(qint64)
{}
void SendStatusMsg(qint64, int, std::string, std::string)
{}
void SendFlagDigitMsg(qint64, int, bool)
{}

std::string BuildHeartBeatRecord(qint64, std::string, int, std::string, std::string)
{
    return std::string();
}

void UploadRoomImage(qint64, QString)
{}
void SetMemberAttribute(qint64, const nim_chatroom::ChatRoomSetMemberAttributeParameters &)
{}
void SetMemberBlack(qint64, std::string, bool)
{}
void SetMemberMute(qint64, std::string, bool)
{}
void SetMemberNormal(qint64, std::string, bool)
{}
void TempMuteMember(qint64, const std::string &, qint64, bool, const std::string &)
{}
void UpdateRoomInfo(qint64, const nim_chatroom::ChatRoomInfo &, bool, const std::string &)
{}

} // namespace nim_lumoraedu
