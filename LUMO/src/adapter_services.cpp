// The services that start after a sign-in: live video, IM, tray, profile pane, conversations.

#include <lumo_shell/main_apapter.h>

void MainApapter::slot_http_GetSigFail(int /*errCode*/, std::string /*errMsg*/, std::string /*errMsgId*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the services issue fills it.
}

void MainApapter::slot_http_GetSigSucc(std::string /*strSig*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the services issue fills it.
}

void MainApapter::slot_http_GetUserRoleFail(int /*errCode*/, std::string /*errMsg*/, std::string /*errMsgId*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the services issue fills it.
}

void MainApapter::slot_http_GetUserRoleSucc(int /*isTeacher*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the services issue fills it.
}

void MainApapter::slot_IM_LoginCallback(nim::NIMResCode /*login_res*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the services issue fills it.
}

void MainApapter::slot_IM_LogoutCallback(nim::NIMResCode /*res_code*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the services issue fills it.
}

void MainApapter::slot_IM_MultispotLogin(const nim::MultiSpotLoginRes & /*res*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the services issue fills it.
}

void MainApapter::slot_STimeOut_LoginSucces_Init()
{
    if (!enterSlot(__func__))
        return;
    // Empty until the services issue fills it.
}
