// MsgBridge: the chat room (entry and exit, members and settings, reception,
// sending, classroom events).

#include "msg_bridge/msg_bridge.h"

#include "callback/chatroom_callback.h"
#include "service/chatroom_ops.h"

#include <journal_core/journal_core.h>

using namespace nim_lumoraedu;

int MsgBridge::ChatRoom_Enter(qint64)
{
    return 200;
}

int MsgBridge::ChatRoom_Exit()
{
    return 200;
}

void MsgBridge::ChatRoom_setChatRoomEnterInfo(QString, QString, int)
{}

int MsgBridge::ChatRoom_GetMembersOnlineAsync(qint64, int)
{
    return 200;
}

int MsgBridge::ChatRoom_SetMemberMuteList(std::string, bool)
{
    return 200;
}

void MsgBridge::ChatRoom_MessageFilter(const std::string &, const std::string &, const std::string &)
{}

std::string MsgBridge::ChatRoom_GetUUid()
{
    return ChatRoomOps::GetUuid();
}

int MsgBridge::ChatRoom_SendTextMsg(const std::string &, int, std::string &)
{
    return 200;
}

void MsgBridge::ChatRoom_SendSpecialTextMsg(const std::string &, QMap<QString, QString> &, bool, int, std::string &)
{}

void MsgBridge::ChatRoom_SendCustomText(const std::string &, std::string &)
{}

void MsgBridge::ChatRoom_SendFllowOneText(const std::string &, std::string &)
{}

int MsgBridge::ChatRoom_SendImageMsg(QString)
{
    return 200;
}

int MsgBridge::ChatRoom_SendCustomMsg(std::string)
{
    return 200;
}

void MsgBridge::ChatRoom_SendMsg(std::string)
{}

int MsgBridge::ChatRoom_SendHeartBeatMsg(std::string, int, std::string)
{
    return 200;
}

int MsgBridge::ChatRoom_SendUpdateNotice(std::string)
{
    return 200;
}

void MsgBridge::ChatRoom_UpdateRoomInfoAsync(const nim_chatroom::ChatRoomInfo &, bool, const std::string &,
                                             const std::string &)
{}

std::string MsgBridge::ChatRoom_CreateRoomMessage(nim_chatroom::NIMChatRoomMsgType, const std::string &,
                                                  const std::string &, const std::string &, bool)
{
    return std::string();
}

void MsgBridge::slot_EnterChatRoomTimeout()
{}

void MsgBridge::slot_ChatRoomEnterErrorCode(int, QString)
{}
void MsgBridge::slot_ChatRoomErrorCode(int)
{}
void MsgBridge::slot_ChatRoomInfoCallBack(int, const nim_chatroom::ChatRoomInfo &,
                                          const nim_chatroom::ChatRoomMemberInfo &)
{}
void MsgBridge::slot_ChatRoomExitCallBack(qint64, int, nim_chatroom::NIMChatRoomExitReason)
{}
void MsgBridge::slot_LinkConditionCallBack(qint64, int)
{}

void MsgBridge::slot_ChatRoomMembersCallBack(qint64, const std::list<nim_chatroom::ChatRoomMemberInfo> &)
{}
void MsgBridge::slot_ChatRoomTmpMembersCallBack(qint64, const std::list<nim_chatroom::ChatRoomMemberInfo> &)
{}
void MsgBridge::slot_ChatRoomNotifyCallBack(qint64, const nim_chatroom::ChatRoomNotification &)
{}
void MsgBridge::slot_SetMemberAttribute(qint64, int, const nim_chatroom::ChatRoomMemberInfo &)
{}
void MsgBridge::slot_UpdateRoomInfoCallback(qint64, int)
{}
void MsgBridge::slot_MessageFilterCallback(int, std::string &, bool)
{}

void MsgBridge::slot_RecivceRoomTextCallBack(qint64, qint64, const MessageInfo &, const std::string &,
                                             const std::string &)
{}
void MsgBridge::slot_RecivceRoomImageCallBack(qint64, qint64, const MessageInfo &, const std::string &)
{}
void MsgBridge::slot_RecivceRoomColorCallBack(qint64, const std::string &, int)
{}
void MsgBridge::slot_RecivceRoomAllMemberMute(qint64, bool)
{}

void MsgBridge::slot_ChatRoomAllowSendPicture(qint64, bool)
{}
void MsgBridge::slot_ChatRoomAllowRaiseHand(qint64, bool)
{}
void MsgBridge::slot_ChatRoomAllowJoinQQGroup(qint64, bool)
{}
void MsgBridge::slot_ChatRoomAllowShowSysNotice(qint64, bool)
{}
void MsgBridge::slot_ChatRoomRaiseHand(qint64, const std::string &, const std::string &, const std::string &)
{}
void MsgBridge::slot_ChatRoomAgreeRaiseHand(qint64, const std::string &, const std::string &, const std::string &)
{}
void MsgBridge::slot_ChatRoomEndRaiseHand(qint64, const std::string &, const std::string &, const std::string &)
{}
void MsgBridge::slot_ChatRoomTeaKickRaiseHand(qint64, const std::string &, const std::string &, const std::string &)
{}
void MsgBridge::slot_ChatRoomTeachInitiativeWheat(qint64, const std::string &, const std::string &, const std::string &)
{}
void MsgBridge::slot_ChatRoomStuAcceptWheat(qint64, const std::string &, const std::string &, const std::string &)
{}
void MsgBridge::slot_ChatRoomStuRejectWheat(qint64, const std::string &, const std::string &, const std::string &)
{}
void MsgBridge::slot_ChatRoomStuConnectWheat(qint64, const std::string &, const std::string &, const std::string &)
{}
void MsgBridge::slot_ChatRoomMixStreamFailCallBack(qint64, const std::string &, const std::string &,
                                                   const std::string &)
{}
void MsgBridge::slot_ChatRoompushStreamFailCallBack(qint64, const std::string &, const std::string &,
                                                    const std::string &)
{}
void MsgBridge::slot_ChatRoomRecivceFlower(qint64, const std::string &, const std::string &)
{}
void MsgBridge::slot_ChatRoomClassStart(qint64, qint64, int, qint64, const std::string &, const std::string &)
{}
void MsgBridge::slot_ChatRoomClassOver(qint64, qint64, bool)
{}
void MsgBridge::slot_ChatRoomMoreThanTwoHours(qint64, qint64)
{}
void MsgBridge::slot_ChatRoomUpdateAnnoutcement(qint64, const std::string &, const std::string &, const std::string &)
{}
