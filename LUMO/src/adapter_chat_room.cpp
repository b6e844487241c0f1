// Events of the classroom's chat room.

#include <lumo_shell/main_apapter.h>

void MainApapter::slot_http_ActivateMuteFail(int /*errCode*/, std::string /*errMsg*/, std::string /*errMsgId*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the chat-room events issue fills it.
}

void MainApapter::slot_http_ActivateMuteSucc()
{
    if (!enterSlot(__func__))
        return;
    // Empty until the chat-room events issue fills it.
}

void MainApapter::slot_http_CancelMuteFail(int /*errCode*/, std::string /*errMsg*/, std::string /*errMsgId*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the chat-room events issue fills it.
}

void MainApapter::slot_http_CancelMuteSucc()
{
    if (!enterSlot(__func__))
        return;
    // Empty until the chat-room events issue fills it.
}

void MainApapter::slot_http_GetChatRoomInfoFailed(int /*errCode*/, std::string /*errMsg*/, std::string /*errMsgId*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the chat-room events issue fills it.
}

void MainApapter::slot_http_GetChatRoomInfoSucc(NetGateHelper::ChatRoom_Info /*stUserBaseData*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the chat-room events issue fills it.
}

void MainApapter::slot_http_ModifyChatroomAnnouncementFailed(int /*errCode*/, std::string /*errMsg*/,
                                                             std::string /*errMsgId*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the chat-room events issue fills it.
}

void MainApapter::slot_http_ModifyChatroomAnnouncementSucc()
{
    if (!enterSlot(__func__))
        return;
    // Empty until the chat-room events issue fills it.
}

void MainApapter::slot_IM_ChatRoomAllowJoinQQGroup(qint64 /*room_id*/, bool /*flag*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the chat-room events issue fills it.
}

void MainApapter::slot_IM_ChatRoomAllowRaiseHand(qint64 /*room_id*/, bool /*flag*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the chat-room events issue fills it.
}

void MainApapter::slot_IM_ChatRoomAllowSendPicture(qint64 /*room_id*/, bool /*flag*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the chat-room events issue fills it.
}

void MainApapter::slot_IM_ChatRoomAllowShowSysNotice(qint64 /*room_id*/, bool /*flag*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the chat-room events issue fills it.
}

void MainApapter::slot_IM_ChatRoomExit(qint64 /*room_id*/, nim_chatroom::NIMChatRoomExitReason /*reason*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the chat-room events issue fills it.
}

void MainApapter::slot_IM_ChatRoominfoChanged()
{
    if (!enterSlot(__func__))
        return;
    // Empty until the chat-room events issue fills it.
}

void MainApapter::slot_IM_ChatRoomMemberAddBlack(std::string /*operate_id*/, std::string /*operate_nick*/,
                                                 std::string /*target_id*/, std::string /*target_nick*/, bool /*isAdd*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the chat-room events issue fills it.
}

void MainApapter::slot_IM_ChatRoomMemberIn(IM_help::ClassRoomMemberInfo /*info*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the chat-room events issue fills it.
}

void MainApapter::slot_IM_ChatRoomMemberKicked(std::string /*operate_id*/, std::string /*operate_nick*/,
                                               std::string /*target_id*/, std::string /*target_nick*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the chat-room events issue fills it.
}

void MainApapter::slot_IM_ChatRoomMemberMute(std::string /*operate_id*/, std::string /*operate_nick*/,
                                             std::string /*target_id*/, std::string /*target_nick*/, bool /*is_mute*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the chat-room events issue fills it.
}

void MainApapter::slot_IM_ChatRoomMemberOut(std::string /*uid*/, std::string /*nick*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the chat-room events issue fills it.
}

void MainApapter::slot_IM_ChatRoomMembers(qint64 /*room_id*/, const std::list<IM_help::ClassRoomMemberInfo> & /*infos*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the chat-room events issue fills it.
}

void MainApapter::slot_IM_ChatRoomMoreThanTwoHours(qint64 /*room_id*/, qint64 /*courseId*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the chat-room events issue fills it.
}

void MainApapter::slot_IM_ChatRoomOnlineNumber(int /*count*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the chat-room events issue fills it.
}

void MainApapter::slot_IM_ChatRoomRecivceCustomText(qint64 /*room_id*/, qint64 /*timetag*/,
                                                    const MessageInfo & /*messageInfo*/, const std::string & /*text*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the chat-room events issue fills it.
}

void MainApapter::slot_IM_ChatRoomRecivceFlower(qint64 /*room_id*/, std::string /*accid*/, std::string /*nickname*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the chat-room events issue fills it.
}

void MainApapter::slot_IM_ChatRoomRecivceImage(qint64 /*room_id*/, qint64 /*timetag*/,
                                               const MessageInfo & /*messageInfo*/, const std::string & /*attachment*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the chat-room events issue fills it.
}

void MainApapter::slot_IM_ChatRoomRecivceSpecialText(qint64 /*room_id*/, qint64 /*timetag*/,
                                                     const MessageInfo & /*messageInfo*/, const std::string & /*text*/,
                                                     const QMap<QString, QString> & /*extend*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the chat-room events issue fills it.
}

void MainApapter::slot_IM_ChatRoomRecivceText(qint64 /*room_id*/, qint64 /*timetag*/,
                                              const MessageInfo & /*messageInfo*/, const std::string & /*text*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the chat-room events issue fills it.
}

void MainApapter::slot_IM_ChatRoomUpdateAnnoutcement(qint64 /*room_id*/, std::string /*content*/, std::string /*accid*/,
                                                     std::string /*nickname*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the chat-room events issue fills it.
}

void MainApapter::slot_IM_DisconnectCallback()
{
    if (!enterSlot(__func__))
        return;
    // Empty until the chat-room events issue fills it.
}

void MainApapter::slot_IM_LinkCondition(qint64 /*room_id*/, IM_help::NIMChatRoomLinkCondition /*condition*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the chat-room events issue fills it.
}

void MainApapter::slot_IM_MessageFilterBack(int /*ret*/, std::string & /*text*/, bool /*status*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the chat-room events issue fills it.
}

void MainApapter::slot_IM_RecivceRoomAllMemberMute(qint64 /*room_id*/, bool /*isMute*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the chat-room events issue fills it.
}

void MainApapter::slot_IMChatRoomDelRecallMsgInfo(qint64 /*room_id*/, std::string /*student_id*/,
                                                  std::string /*msg_id*/, std::string /*operate_teacher_id*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the chat-room events issue fills it.
}
