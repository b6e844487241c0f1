// The update check, the settings window and the home window's other requests.

#include <lumo_shell/main_apapter.h>

void MainApapter::slot_HomeFrame_GetCurDev()
{
    if (!enterSlot(__func__))
        return;
    // Empty until the settings issue fills it.
}

void MainApapter::slot_HomeFrame_LogoutCurrentAccount()
{
    if (!enterSlot(__func__))
        return;
    // Empty until the settings issue fills it.
}

void MainApapter::slot_HomeFrame_mic(QString /*name*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the settings issue fills it.
}

void MainApapter::slot_HomeFrame_play(QString /*name*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the settings issue fills it.
}

void MainApapter::slot_HomeFrame_Quit()
{
    if (!enterSlot(__func__))
        return;
    // Empty until the settings issue fills it.
}

void MainApapter::slot_HomeFrame_RefreshNick()
{
    if (!enterSlot(__func__))
        return;
    // Empty until the settings issue fills it.
}

void MainApapter::slot_HomeFrame_requestLatestVer()
{
    if (!enterSlot(__func__))
        return;
    // Empty until the settings issue fills it.
}

void MainApapter::slot_HomeFrame_requestUpdate()
{
    if (!enterSlot(__func__))
        return;
    // Empty until the settings issue fills it.
}

void MainApapter::slot_HomeFrame_SendFeedback(QString /*title*/, QString /*content*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the settings issue fills it.
}

void MainApapter::slot_http_GetUserInfoFailed(int /*errCode*/, std::string /*errMsg*/, std::string /*errMsgId*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the settings issue fills it.
}

void MainApapter::slot_http_GetUserInfoSucc(const NetGateHelper::User_Base_Data & /*stUserBaseData*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the settings issue fills it.
}

void MainApapter::slot_http_ModPersonalInfoFailed(int /*errCode*/, std::string /*errMsg*/, std::string /*errMsgId*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the settings issue fills it.
}

void MainApapter::slot_http_ModPersonalInfoSucc(std::string /*change*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the settings issue fills it.
}

void MainApapter::slot_http_SuggestFail(int /*errCode*/, std::string /*errMsg*/, std::string /*errMsgId*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the settings issue fills it.
}

void MainApapter::slot_http_SuggestSucc()
{
    if (!enterSlot(__func__))
        return;
    // Empty until the settings issue fills it.
}

void MainApapter::slot_SelfPatch_getLastVersion(QString /*vison*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the settings issue fills it.
}

void MainApapter::slot_SelfPatch_networkError(int /*error*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the settings issue fills it.
}

void MainApapter::slot_SelfPatch_serverDataError(QString /*streoor*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the settings issue fills it.
}

void MainApapter::slot_SelfPatch_startUpdate(bool /*bForce*/, const QString & /*currentVersion*/,
                                             const QString & /*updateFileUrl*/, const QString & /*downloadUrl*/,
                                             const QString & /*updateinfo*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the settings issue fills it.
}
