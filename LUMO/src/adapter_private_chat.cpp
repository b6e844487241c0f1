// Private conversations between the IM facade and the conversation window.

#include <lumo_shell/main_apapter.h>

#include <talk_panel/chat_interface_adapter.h>

#include <journal_core/journal_core.h>

void MainApapter::ChatAdaInstanceDestruction()
{
    JLOG_TRACE("MainApapter::ChatAdaInstanceDestruction");
    // Destroys the window and the facade itself.
    ChatInterfaceAdapter::GetInstance()->ChatInterfaceDestory();
}

void MainApapter::slot_ChatInterfaceAdapter_Delete()
{
    if (!enterSlot(__func__))
        return;
    // Empty until the private chat issue fills it.
}

void MainApapter::slot_ChatInterfaceAdapter_GetMoreHistoryMsg(QString /*userID*/, int /*count*/, qint64 /*timeflag*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the private chat issue fills it.
}

void MainApapter::slot_ChatinterfaceAdapter_MainHisChatFailed(QString /*receiverID*/, QString /*receiverNick*/,
                                                              QString /*receiverIcon*/, QString /*content*/,
                                                              int /*type*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the private chat issue fills it.
}

void MainApapter::slot_ChatInterfaceAdapter_RequestIsChatCloseHintStatus()
{
    if (!enterSlot(__func__))
        return;
    // Empty until the private chat issue fills it.
}

void MainApapter::slot_ChatInterfaceAdapter_SecretlySendFile(QString /*senderID*/, QString /*filePath*/,
                                                             QString /*uuid*/, QString /*ext*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the private chat issue fills it.
}

void MainApapter::slot_ChatInterfaceAdapter_SecretlySendImage(QString /*receiverID*/, QString /*receiverNick*/,
                                                              QString /*receiverICon*/, QString /*img*/,
                                                              QString /*uuid*/, QString /*ext*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the private chat issue fills it.
}

void MainApapter::slot_ChatInterfaceAdapter_SecretlySendText(QString /*receiverID*/, QString /*receiverNick*/,
                                                             QString /*receiverICon*/, QString /*text*/,
                                                             QString /*uuid*/, QString /*ext*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the private chat issue fills it.
}

void MainApapter::slot_ChatInterfaceAdapter_SetChatCloseHintStatus(bool /*status*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the private chat issue fills it.
}

void MainApapter::slot_ChatInterfaceAdapter_SetMsgStatusRead(QString /*userID*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the private chat issue fills it.
}

void MainApapter::slot_classRoom_StartChat(YBClassRoomHelp::ClassRoomMember /*member*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the private chat issue fills it.
}

void MainApapter::slot_HomeFrame_StartChat(QString /*accid*/, QString /*nick*/, QString /*url*/, QString /*remark*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the private chat issue fills it.
}

void MainApapter::slot_IM_GetMsgLogByP2P(const std::string & /*id*/, std::list<IM_help::IMMsg> /*msgs*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the private chat issue fills it.
}

void MainApapter::slot_IM_ReceiveMsgAck(const IM_help::IMMsg & /*msg*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the private chat issue fills it.
}

void MainApapter::slot_IM_SendMsgBack(const nim::SendMessageArc & /*arc*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the private chat issue fills it.
}

void MainApapter::ChatAdaInstanceConstruction()
{
    // Empty until the private-chat issue fills it.
}

void MainApapter::ChatAdaInitInfo()
{
    // Empty until the private-chat issue fills it.
}
