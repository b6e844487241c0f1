// Sign-in: account and password, phone and SMS code, social accounts.

#include <lumo_shell/main_apapter.h>

void MainApapter::slot_HomeFrame_Login(const QString & /*account*/, const QString & /*password*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the sign-in issue fills it.
}

void MainApapter::slot_HomeFrame_LoginOnMobile(QString /*phone*/, QString /*MobileCode*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the sign-in issue fills it.
}

void MainApapter::slot_HomeFrame_RemberPassWord(bool /*remember*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the sign-in issue fills it.
}

void MainApapter::slot_HomeFrame_ThirdLogin(login_def::ThirdLoginType /*type*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the sign-in issue fills it.
}

void MainApapter::slot_HomeFrame_thirdLoginFinished(const UserInfoHelp::UserSelf & /*str*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the sign-in issue fills it.
}

void MainApapter::slot_HomeFrame_thirdLoginToken(const UserInfoHelp::UserSelf & /*str*/, QString /*state*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the sign-in issue fills it.
}

void MainApapter::slot_HomeFrame_UpdatePhoneCode(const QString & /*phoneNumb*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the sign-in issue fills it.
}

void MainApapter::slot_http_CheckLoginFailed(int /*type*/, int /*errCode*/, std::string /*errMsg*/,
                                             std::string /*err_msgId*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the sign-in issue fills it.
}

void MainApapter::slot_http_CheckLoginSucc(const NetGateHelper::User_Base_Data & /*stUserBaseData*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the sign-in issue fills it.
}

void MainApapter::slot_http_DisableAccount(std::string /*errmsg*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the sign-in issue fills it.
}

void MainApapter::slot_http_PhoneIsAvailableFailed(int /*errCode*/, std::string /*errMsg*/, std::string /*errMsgId*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the sign-in issue fills it.
}

void MainApapter::slot_http_PhoneIsAvailableSucc(bool /*isAvailabe*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the sign-in issue fills it.
}

void MainApapter::slot_http_SendSMSIdentifyComdResultFail(int /*errCode*/, std::string /*errMsg*/,
                                                          std::string /*errMsgId*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the sign-in issue fills it.
}

void MainApapter::slot_http_SendSMSIdentifyComdResultSucc()
{
    if (!enterSlot(__func__))
        return;
    // Empty until the sign-in issue fills it.
}

void MainApapter::slot_http_ThirdQQLoginFail(int /*errCode*/, std::string /*errMsg*/, std::string /*errMsgId*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the sign-in issue fills it.
}

void MainApapter::slot_http_ThirdQQLoginSucc(std::string /*url*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the sign-in issue fills it.
}

void MainApapter::slot_http_ThirdWeiBoLoginFail(int /*errCode*/, std::string /*errMsg*/, std::string /*errMsgId*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the sign-in issue fills it.
}

void MainApapter::slot_http_ThirdWeiBoLoginSucc(std::string /*url*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the sign-in issue fills it.
}

void MainApapter::slot_http_ThirdWeiXinLoginFail(int /*errCode*/, std::string /*errMsg*/, std::string /*errMsgId*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the sign-in issue fills it.
}

void MainApapter::slot_http_ThirdWeiXinLoginSucc(std::string /*url*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the sign-in issue fills it.
}

bool MainApapter::LoginSuccess()
{
    // Empty until the sign-in issue fills it.
    return true;
}

void MainApapter::RequestClassFromServer()
{
    // Empty until the sign-in issue fills it.
}

void MainApapter::SetMainAdaSelfPersonalData()
{
    // Empty until the sign-in issue fills it.
}

bool MainApapter::CheckLoginVaild(qint64, int)
{
    // Empty until the sign-in issue fills it.
    return false;
}

void MainApapter::IsFristThirdLogin(QString)
{
    // Empty until the sign-in issue fills it.
}

void MainApapter::IsPhonePswLogin(bool)
{
    // Empty until the sign-in issue fills it.
}

void MainApapter::fillOwnUserRecord(UserInfoHelp::UserSelf *, const NetGateHelper::User_Base_Data &)
{
    // Empty until the sign-in issue fills it.
}
