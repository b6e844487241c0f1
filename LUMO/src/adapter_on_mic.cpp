// Raising the hand, invitations to the microphone and push reports.

#include <lumo_shell/main_apapter.h>

void MainApapter::slot_classRoom_Flower(QString /*accid*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the on-mic issue fills it.
}

void MainApapter::slot_classRoom_RaiseHand(QString /*accid*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the on-mic issue fills it.
}

void MainApapter::slot_classRoom_ReqWheatData()
{
    if (!enterSlot(__func__))
        return;
    // Empty until the on-mic issue fills it.
}

void MainApapter::slot_classRoom_StudentDelOnWheat(QString /*accid*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the on-mic issue fills it.
}

void MainApapter::slot_classRoom_StuOnWheatInvite(QString /*accid*/, bool /*bAgree*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the on-mic issue fills it.
}

void MainApapter::slot_http_AgreeInChannelFailed(int /*errCode*/, std::string /*errMsg*/, std::string /*errMsgId*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the on-mic issue fills it.
}

void MainApapter::slot_http_AgreeInChannelSucc(std::vector<NetGateHelper::Raise_Hand_Info> /*stRaiseHandInfo*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the on-mic issue fills it.
}

void MainApapter::slot_http_InviteStudentFailed(int /*errCode*/, std::string /*errMsg*/, std::string /*errMsgId*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the on-mic issue fills it.
}

void MainApapter::slot_http_InviteStudentSucc(std::vector<NetGateHelper::Raise_Hand_Info> /*stRaiseHandInfo*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the on-mic issue fills it.
}

void MainApapter::slot_http_KickStudentFailed(int /*errCode*/, std::string /*errMsg*/, std::string /*errMsgId*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the on-mic issue fills it.
}

void MainApapter::slot_http_KickStudentSucc(std::vector<NetGateHelper::Raise_Hand_Info> /*stRaiseHandInfo*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the on-mic issue fills it.
}

void MainApapter::slot_http_OutChannelFailed(int /*errCode*/, std::string /*errMsg*/, std::string /*errMsgId*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the on-mic issue fills it.
}

void MainApapter::slot_http_OutChannelSucc(std::vector<NetGateHelper::Raise_Hand_Info> /*stRaiseHandInfo*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the on-mic issue fills it.
}

void MainApapter::slot_http_QueryRaiseHandListFailed(int /*errCode*/, std::string /*errMsg*/, std::string /*errMsgId*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the on-mic issue fills it.
}

void MainApapter::slot_http_QueryRaiseHandListSucc(std::vector<NetGateHelper::Raise_Hand_Info> /*stRaiseHandInfo*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the on-mic issue fills it.
}

void MainApapter::slot_http_RaiseHandFailed(int /*errCode*/, std::string /*errMsg*/, std::string /*errMsgId*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the on-mic issue fills it.
}

void MainApapter::slot_http_RaiseHandSucc(std::vector<NetGateHelper::Raise_Hand_Info> /*stRaiseHandInfo*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the on-mic issue fills it.
}

void MainApapter::slot_http_SendFlowerImFailed(int /*errCode*/, std::string /*errMsg*/, std::string /*errMsgId*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the on-mic issue fills it.
}

void MainApapter::slot_http_SendFlowerImSucc()
{
    if (!enterSlot(__func__))
        return;
    // Empty until the on-mic issue fills it.
}

void MainApapter::slot_http_StudentAgreeWheatInviteFailed(NetGateHelper::StudentWheat_Result /*result*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the on-mic issue fills it.
}

void MainApapter::slot_http_StudentAgreeWheatInviteSucc(NetGateHelper::StudentWheat_Result /*result*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the on-mic issue fills it.
}

void MainApapter::slot_http_StudentRefuseWheatInviteFailed(NetGateHelper::StudentWheat_Result /*result*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the on-mic issue fills it.
}

void MainApapter::slot_http_StudentRefuseWheatInviteSucc(NetGateHelper::StudentWheat_Result /*result*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the on-mic issue fills it.
}

void MainApapter::slot_http_StudentSendPushFailFailed(NetGateHelper::StudentWheat_Result /*result*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the on-mic issue fills it.
}

void MainApapter::slot_http_StudentSendPushFailSucc(NetGateHelper::StudentWheat_Result /*result*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the on-mic issue fills it.
}

void MainApapter::slot_http_StudentSendPushSucResponseFailed(int /*errCode*/, std::string /*errMsg*/,
                                                             std::string /*errMsgId*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the on-mic issue fills it.
}

void MainApapter::slot_http_StudentSendPushSucResponseSuc(
    std::vector<NetGateHelper::Raise_Hand_Info> /*stRaiseHandInfo*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the on-mic issue fills it.
}

void MainApapter::slot_IM_ChatRoomAgreeRaiseHand(qint64 /*room_id*/, std::string /*accid*/, std::string /*nickname*/,
                                                 std::string /*headIcon*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the on-mic issue fills it.
}

void MainApapter::slot_IM_ChatRoomEndRaiseHand(qint64 /*room_id*/, std::string /*accid*/, std::string /*nickname*/,
                                               std::string /*headIcon*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the on-mic issue fills it.
}

void MainApapter::slot_IM_ChatRoomMixStreamFail(qint64 /*room_id*/, std::string /*accid*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the on-mic issue fills it.
}

void MainApapter::slot_IM_ChatRoompushStreamFail(qint64 /*room_id*/, std::string /*accid*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the on-mic issue fills it.
}

void MainApapter::slot_IM_ChatRoomRaiseHand(qint64 /*room_id*/, std::string /*accid*/, std::string /*nickname*/,
                                            std::string /*headIcon*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the on-mic issue fills it.
}

void MainApapter::slot_IM_ChatRoomStuAcceptWheat(qint64 /*room_id*/, std::string /*accid*/, std::string /*nickname*/,
                                                 std::string /*headIcon*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the on-mic issue fills it.
}

void MainApapter::slot_IM_ChatRoomStuConnectWheat(qint64 /*room_id*/, std::string /*accid*/, std::string /*nickname*/,
                                                  std::string /*headIcon*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the on-mic issue fills it.
}

void MainApapter::slot_IM_ChatRoomStuRejectWheat(qint64 /*room_id*/, std::string /*accid*/, std::string /*nickname*/,
                                                 std::string /*headIcon*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the on-mic issue fills it.
}

void MainApapter::slot_IM_ChatRoomTeachInitiativeWheat(qint64 /*room_id*/, std::string /*accid*/,
                                                       std::string /*nickname*/, std::string /*headIcon*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the on-mic issue fills it.
}

void MainApapter::slot_IM_ChatRoomTeaKickRaiseHand(qint64 /*room_id*/, std::string /*accid*/, std::string /*nickname*/,
                                                   std::string /*headIcon*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the on-mic issue fills it.
}
