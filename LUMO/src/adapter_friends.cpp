// Friends, recent sessions and profiles.

#include <lumo_shell/main_apapter.h>

#include <profile_pane/profile_pane.h>

#include <journal_core/journal_core.h>

void MainApapter::PersonalDataDestruction()
{
    JLOG_TRACE("MainApapter::PersonalDataDestruction");
    if (m_pProfilePane == nullptr)
        return;
    QObject::disconnect(m_pProfilePane, nullptr, nullptr, nullptr);
    delete m_pProfilePane;
    m_pProfilePane = nullptr;
}

void MainApapter::slot_classRoom_ShowPersonalData(QString /*accid*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the friends issue fills it.
}

void MainApapter::slot_HomeFrame_AddFriend(QString /*accid*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the friends issue fills it.
}

void MainApapter::slot_HomeFrame_CheckPersonInfo(QString /*accid*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the friends issue fills it.
}

void MainApapter::slot_HomeFrame_DeleteFriend(QString /*accid*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the friends issue fills it.
}

void MainApapter::slot_HomeFrame_DeleteSession(QString /*accid*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the friends issue fills it.
}

void MainApapter::slot_HomeFrame_MotifyRemark(QString /*accid*/, QString /*remark*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the friends issue fills it.
}

void MainApapter::slot_HomeFrame_RefreshFriend()
{
    if (!enterSlot(__func__))
        return;
    // Empty until the friends issue fills it.
}

void MainApapter::slot_HomeFrame_RefreshSession()
{
    if (!enterSlot(__func__))
        return;
    // Empty until the friends issue fills it.
}

void MainApapter::slot_HomeFrame_SetSessionHasRead(QString /*accid*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the friends issue fills it.
}

void MainApapter::slot_http_GetOthersInfoFailed(int /*errCode*/, std::string /*errMsg*/, std::string /*errMsgId*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the friends issue fills it.
}

void MainApapter::slot_http_GetOthersInfoSucc(NetGateHelper::User_Base_Data /*stUserBaseData*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the friends issue fills it.
}

void MainApapter::slot_IM_DeleteRecentSessionCallBack(nim::NIMResCode /*res_code*/,
                                                      const nim::SessionData & /*session*/, int /*count*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the friends issue fills it.
}

void MainApapter::slot_IM_FriendAdd(IM_help::YBIMResCode /*res_code*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the friends issue fills it.
}

void MainApapter::slot_IM_FriendAddSucces(std::string /*accid*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the friends issue fills it.
}

void MainApapter::slot_IM_FriendDelete(IM_help::YBIMResCode /*res_code*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the friends issue fills it.
}

void MainApapter::slot_IM_FriendDeleteSucces(std::string /*accid*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the friends issue fills it.
}

void MainApapter::slot_IM_FriendUpdate(IM_help::YBIMResCode /*res_code*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the friends issue fills it.
}

void MainApapter::slot_IM_FriendUpdateSucces(std::string /*accid*/, std::string /*alias*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the friends issue fills it.
}

void MainApapter::slot_IM_GetFriendNameCards(const std::list<IM_help::UserInfo> & /*cards*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the friends issue fills it.
}

void MainApapter::slot_IM_GetNewFriendCard(IM_help::UserInfo /*card*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the friends issue fills it.
}

void MainApapter::slot_IM_QueryAllRecentSession(std::list<nim::SessionData> /*sessions*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the friends issue fills it.
}

void MainApapter::slot_IM_QueryMsgCallBack(int /*unread_count*/, const std::list<nim::SysMessage> & /*result*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the friends issue fills it.
}

void MainApapter::slot_IM_ReceiveSysmsgAddFriend(const nim::SysMessage & /*msg*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the friends issue fills it.
}

void MainApapter::slot_IM_ReceiveSysmsgDelFriend(const nim::SysMessage & /*msg*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the friends issue fills it.
}

void MainApapter::slot_IM_SessionChange(nim::NIMResCode /*res_code*/, nim::SessionData /*session*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the friends issue fills it.
}

void MainApapter::slot_IM_SetUnreadCountZeroAsyncCallBack(nim::NIMResCode /*res_code*/,
                                                          const nim::SessionData & /*session*/, int /*count*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the friends issue fills it.
}

void MainApapter::slot_IM_UserNameCard(IM_help::UserInfo /*card*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the friends issue fills it.
}

void MainApapter::slot_PersonalData_ChangeRemark(std::string /*accid*/, std::string & /*remark*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the friends issue fills it.
}

void MainApapter::slot_PersonalData_ModifyMySelfInfo()
{
    if (!enterSlot(__func__))
        return;
    // Empty until the friends issue fills it.
}

void MainApapter::PersonalDataConstruction()
{
    // Empty until the friends issue fills it.
}

void MainApapter::showFriendInfo(const IM_help::UserInfo &)
{
    // Empty until the friends issue fills it.
}
