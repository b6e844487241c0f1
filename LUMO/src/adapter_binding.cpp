// Account binding: phone numbers for social sign-ins, and the choice among a phone's accounts.

#include <lumo_shell/main_apapter.h>

void MainApapter::slot_HomeFrame_BindAccountLogin()
{
    if (!enterSlot(__func__))
        return;
    // Empty until the binding issue fills it.
}

void MainApapter::slot_HomeFrame_BindAccountOk(BindAccountHelp::Spinner & /*account*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the binding issue fills it.
}

void MainApapter::slot_HomeFrame_BindAccountOnMobile(QString /*phoneNumber*/, QString /*Code*/, QString /*password*/,
                                                     QString /*nick*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the binding issue fills it.
}

void MainApapter::slot_HomeFrame_BindAccountPhoneNumber(QString /*phoneNumber*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the binding issue fills it.
}

void MainApapter::slot_http_AccountLoginMultipleAccount(int /*errcode*/,
                                                        std::vector<NetGateHelper::Account_Info> /*bindlist*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the binding issue fills it.
}

void MainApapter::slot_http_PhoneBindFailed(int /*errCode*/, std::string /*errMsg*/, std::string /*errMsgId*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the binding issue fills it.
}

void MainApapter::slot_http_PhoneBindSucc()
{
    if (!enterSlot(__func__))
        return;
    // Empty until the binding issue fills it.
}

void MainApapter::slot_http_PhoneLoginMotifyAccount(int /*errcode*/, int /*status*/,
                                                    std::vector<NetGateHelper::Account_Info> /*bindlist*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the binding issue fills it.
}

void MainApapter::slot_http_QQBindPhoneFailed(int /*errCode*/, std::string /*errMsg*/, std::string /*errMsgId*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the binding issue fills it.
}

void MainApapter::slot_http_QQBindPhoneSucc(std::string /*token*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the binding issue fills it.
}

void MainApapter::slot_http_QueryByPhoneFailed(int /*errCode*/, std::string /*errMsg*/, std::string /*errMsgId*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the binding issue fills it.
}

void MainApapter::slot_http_QueryByPhoneSucc(std::vector<NetGateHelper::Account_Info> /*vecAccountInfo*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the binding issue fills it.
}

void MainApapter::slot_http_QueryCurrentAccountBindingStatusFailed(int /*errCode*/, std::string /*errMsg*/,
                                                                   std::string /*errMsgId*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the binding issue fills it.
}

void MainApapter::slot_http_QueryCurrentAccountBindingStatusSucc(int /*count*/, std::string /*phone*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the binding issue fills it.
}

void MainApapter::slot_http_SelectAccountFailed(int /*type*/, int /*errCode*/, std::string /*errMsg*/,
                                                std::string /*err_msgId*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the binding issue fills it.
}

void MainApapter::slot_http_ThirdFirstLoginFailed(int /*type*/, int /*rescode*/, std::string /*errMsg*/,
                                                  std::string /*err_msgId*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the binding issue fills it.
}

void MainApapter::slot_http_WeiBoBindPhoneFailed(int /*errCode*/, std::string /*errMsg*/, std::string /*errMsgId*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the binding issue fills it.
}

void MainApapter::slot_http_WeiBoBindPhoneSucc(std::string /*token*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the binding issue fills it.
}

void MainApapter::slot_http_WeiXinBindPhoneFailed(int /*errCode*/, std::string /*errMsg*/, std::string /*errMsgId*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the binding issue fills it.
}

void MainApapter::slot_http_WeiXinBindPhoneSucc(std::string /*token*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the binding issue fills it.
}
