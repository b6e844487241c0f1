// The chat room's static callbacks. Every body runs inside guardCallback so
// that nothing thrown reaches the SDK's thread.

#include "callback/chatroom_callback.h"

#include "callback/callback_guard.h"

namespace nim_lumoraedu {

ChatRoomCallback *ChatRoomCallback::GetInstance()
{
    static ChatRoomCallback instance;
    return &instance;
}

void ChatRoomCallback::OnChatRoomRequestEnterCallBack(int, const std::string &, qint64)
{
    guardCallback(__func__, [] {});
}

void ChatRoomCallback::OnChatRoomEnterCallBack(qint64, int, int, const nim_chatroom::ChatRoomInfo &,
                                               const nim_chatroom::ChatRoomMemberInfo &)
{
    guardCallback(__func__, [] {});
}

void ChatRoomCallback::OnChatRoomExitCallBack(qint64, int, nim_chatroom::NIMChatRoomExitReason)
{
    guardCallback(__func__, [] {});
}

void ChatRoomCallback::OnLinkConditionCallBack(qint64, int)
{
    guardCallback(__func__, [] {});
}

void ChatRoomCallback::OnNotificationCallBack(qint64, const nim_chatroom::ChatRoomNotification &)
{
    guardCallback(__func__, [] {});
}

void ChatRoomCallback::OnGetMembersCallBack(qint64, int, const MemberList &)
{
    guardCallback(__func__, [] {});
}

void ChatRoomCallback::OnGetTmpMembersCallBack(qint64, int, const MemberList &)
{
    guardCallback(__func__, [] {});
}

void ChatRoomCallback::OnSetMemberAttributeCallBack(qint64, int, const nim_chatroom::ChatRoomMemberInfo &)
{
    guardCallback(__func__, [] {});
}

void ChatRoomCallback::UpdateRoomInfoCallback(qint64, int)
{
    guardCallback(__func__, [] {});
}

void ChatRoomCallback::OnMessageFilterCallBack(bool, int, const std::string &)
{
    guardCallback(__func__, [] {});
}

void ChatRoomCallback::OnGetChatRoomInfoCallBack(qint64, int, const nim_chatroom::ChatRoomInfo &)
{
    guardCallback(__func__, [] {});
}

void ChatRoomCallback::OnGetMsgHistoryCallBack(qint64, int, const std::list<nim_chatroom::ChatRoomMessage> &)
{
    guardCallback(__func__, [] {});
}

void ChatRoomCallback::OnKickMemberCallBack(qint64, int)
{
    guardCallback(__func__, [] {});
}

void ChatRoomCallback::OnTempMuteMemberCallBack(qint64, int, const nim_chatroom::ChatRoomMemberInfo &)
{
    guardCallback(__func__, [] {});
}

void ChatRoomCallback::OnReceiveMsgCallBack(qint64, const nim_chatroom::ChatRoomMessage &)
{
    guardCallback(__func__, [] {});
}

void ChatRoomCallback::OnSendMsgAckCallBack(qint64, int, const nim_chatroom::ChatRoomMessage &)
{
    guardCallback(__func__, [] {});
}

void ChatRoomCallback::OnUploadRoomImageCallBack(nim::NIMResCode, const std::string &, const nim::IMImage &, qint64)
{
    guardCallback(__func__, [] {});
}

} // namespace nim_lumoraedu
