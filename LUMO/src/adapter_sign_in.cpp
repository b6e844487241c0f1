// Sign-in: account and password, phone and SMS code, social accounts.

#include <lumo_shell/main_apapter.h>

#include "sign_in/account_lock.h"
#include "sign_in/sign_in_texts.h"
#include "skin/cupdateskin.h"

#include <core_kit/name_password_information.h>
#include <core_kit/system_information.h>
#include <home_frame/home_frame.h>
#include <journal_core/journal_core.h>
#include <net_gate/net_gate.h>

#include <QTimer>

namespace {

// The start-up of the services waits this long after the lesson page shows.
constexpr int kServicesStartDelayMs = 300;
// RequestClassFromServer sends this pair with the student's token: page 1, at 20 entries to a
// page.
constexpr int kFirstCoursePage = 1;
constexpr int kCoursePageSize = 20;
// setLoginSuccess kinds: the first guard attempt after a web API result
// resets the login form; later attempts and the social page's result do not.
constexpr int kGuardFirstAttempt = 2;
constexpr int kGuardLaterAttempt = 3;
// The login kind once a sign-in result is accepted.
constexpr int kAccountLoginKind = 4;

QString fromUtf8(const std::string &text)
{
    return QString::fromStdString(text);
}

} // namespace

// Starts an account sign-in and returns at once. The answer arrives later in
// slot_http_CheckLoginSucc or slot_http_CheckLoginFailed.
void MainApapter::slot_HomeFrame_Login(const QString &account, const QString &password)
{
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE("login  UserName={}", account.toStdString());
    // The typed pair has to outlive this call: passwordToRemember compares the account with the
    // one that signed in before it hands the password to the saved-login store.
    m_typedAccount = account;
    m_typedPassword = password;
    m_pUserCenterAdapter->DoAccountLoginVerify(account.toStdString(), password.toStdString());
}

// First of two steps towards an SMS code. This one asks whether the number is still free;
// slot_http_PhoneIsAvailableSucc then either requests the code or opens registration.
void MainApapter::slot_HomeFrame_UpdatePhoneCode(const QString &phoneNumb)
{
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE("Get phoneCode Form UserCenter");
    m_phone = phoneNumb.toStdString();
    m_pUserCenterAdapter->DoPhoneIsAvailable(m_phone);
    // Records that a code was asked for, not that one was sent. slot_HomeFrame_LoginOnMobile
    // refuses to go on until this is set.
    m_codeRequested = true;
}

void MainApapter::slot_HomeFrame_LoginOnMobile(QString phone, QString MobileCode)
{
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE("Check PhoneNumb Valid From UserCenter {}", phone.toStdString());
    m_phone = phone.toStdString();
    m_smsCode = MobileCode.toStdString();
    if (!m_codeRequested) {
        m_pHomeFrame->setLoginErrMsg(tr("请先获取验证码"));
        return;
    }
    // The call gets local copies, so whatever it does with its arguments leaves m_phone and
    // m_smsCode alone.
    std::string sentPhone = m_phone;
    std::string sentCode = m_smsCode;
    m_pUserCenterAdapter->DoPhoneLoginVerify(sentPhone, sentCode);
}

// Writes the choice to the settings file at once. slot_http_CheckLoginSucc reads it when deciding
// whether to store the login.
void MainApapter::slot_HomeFrame_RemberPassWord(bool remember)
{
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE("Rember ps Status={}", remember);
    SystemInformation *settings = SystemInformation::getInstance();
    settings->RemerberPassword = remember;
    settings->WriteSysConfINI();
}

// Asks the web API for the login page address of the chosen service. The matching
// slot_http_Third...LoginSucc passes that address to the home window, and the page's outcome comes
// back through slot_HomeFrame_thirdLoginToken and slot_HomeFrame_thirdLoginFinished.
void MainApapter::slot_HomeFrame_ThirdLogin(login_def::ThirdLoginType type)
{
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE("Func Called ,Want Login From 3rdpart type={}", static_cast<int>(type));
    m_loginKind = type;
    switch (type) {
    case login_def::QQ:
        m_pUserCenterAdapter->DoThirdQQLogin();
        break;
    case login_def::WeChat:
        m_pUserCenterAdapter->DoThirdWeiXinLogin();
        break;
    case login_def::Weibo:
        m_pUserCenterAdapter->DoThirdWeiBoLogin();
        break;
    }
}

// Takes over only the token and the state from the social page; the rest of the record is merged
// in slot_HomeFrame_thirdLoginFinished, which also reads the state kept here.
void MainApapter::slot_HomeFrame_thirdLoginToken(const UserInfoHelp::UserSelf &str, QString state)
{
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE("3rdLogin get Token {}...", sign_in::maskedSecret(str.token.toStdString()));
    m_pUserSelf->token = str.token;
    m_socialLoginState = state;
    // An empty state must wait for the finished slot. Passed on now, it would reach the account
    // check in IsFristThirdLogin before the record was merged, and an empty account there ends the
    // program.
    if (!state.isEmpty())
        IsFristThirdLogin(state);
}

void MainApapter::slot_HomeFrame_thirdLoginFinished(const UserInfoHelp::UserSelf &str)
{
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE(" 3rdLogin_Success...");
    const UserInfoHelp::UserSelf received = str; // the page's record may change under the calls below
    // The account lock comes before the merge, so a refused account leaves the rest of the
    // own-user record untouched.
    if (CheckLoginVaild(received.uid, kGuardLaterAttempt)) {
        // Must precede IsFristThirdLogin, which decides by the record's token and account.
        m_pUserSelf->merge(received);
        IsFristThirdLogin(m_socialLoginState);
        return;
    }
    m_pHomeFrame->setLoginErrMsg(tr("该账号已经登录"));
    m_pHomeFrame->showLoginForm();
}

// Takes the web API's sign-in result for password and phone logins alike: fills the own-user
// record, claims the account lock, stores the login if wanted, then lets IsPhonePswLogin open the
// lesson page.
void MainApapter::slot_http_CheckLoginSucc(const NetGateHelper::User_Base_Data &stUserBaseData)
{
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE(" Success");
    fillOwnUserRecord(m_pUserSelf, stUserBaseData);
    const qint64 uid = m_pUserSelf->uid;
    // The second attempt runs only if the first was refused. A lock gained at once reports kind 2
    // to the home window, one gained on the retry reports kind 3, and two refusals end the
    // sign-in.
    if (!CheckLoginVaild(uid, kGuardFirstAttempt) && !CheckLoginVaild(uid, kGuardLaterAttempt)) {
        m_pHomeFrame->setWindowLoginState(false);
        return;
    }
    m_pHomeFrame->setWindowLoginState(true);
    // A phone sign-in involves no typed password, so it is not stored whatever the setting says.
    if (!stUserBaseData.isPhoneLogin && SystemInformation::getInstance()->RemerberPassword) {
        // The saved-login store keeps the password in the desktop secret store.
        NamePasswordInformation::getInstance()->writeSqliteData(m_pUserSelf->account, passwordToRemember(),
                                                                m_pUserSelf->headImg);
    }
    IsPhonePswLogin(stUserBaseData.isPhoneLogin);
}

QString MainApapter::passwordToRemember() const
{
    // The web API hands back no password; the one typed on the login page
    // belongs to this account when the account typed there is the one that
    // signed in (not after a phone or social sign-in).
    if (!m_typedAccount.isEmpty() && m_typedAccount == m_pUserSelf->account)
        return m_typedPassword;
    // The match is exact, case included: "Anna" typed for the account "anna" ends up here, with
    // the password field as the web API's reply filled it.
    return m_pUserSelf->password;
}

void MainApapter::slot_http_CheckLoginFailed(int type, int errCode, std::string errMsg, std::string err_msgId)
{
    if (!enterSlot(__func__))
        return;
    Q_UNUSED(errCode) // the status plays no part in what the student sees
    JLOG_TRACE(" Faild...type={} msg={} msg_id={}", type, errMsg, err_msgId);
    const QString message = fromUtf8(errMsg);
    // With the login window hidden, a message on its form would go unseen, so a tip box shows it
    // instead.
    if (m_pHomeFrame->getLoginWindowIsHide())
        showTipWindow(message, 1);
    else
        m_pHomeFrame->setLoginErrMsg(message);
}

void MainApapter::slot_http_DisableAccount(std::string /*errmsg*/)
{
    if (!enterSlot(__func__))
        return;
    // The fixed text, never the server's own.
    showTipWindow(tr("帐号被禁用请联系客服!!！"), 1);
    // The adapter may have been torn down while the tip box was open; quitting again must not
    // follow then.
    if (m_tornDown)
        return;
    ClientWantQuit(false);
}

void MainApapter::slot_http_PhoneIsAvailableSucc(bool isAvailabe)
{
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE(" isAvailabe = {}", isAvailabe);
    if (isAvailabe) {
        // No account uses the number yet: the registration page.
        m_pHomeFrame->showBindAccountForm();
        m_pHomeFrame->setBindAccount2RegisterShow();
        return;
    }
    // The number is in use, so a code can sign its owner in. The reply names no number; the code
    // goes to the one last kept in m_phone.
    m_pUserCenterAdapter->DoSendSMSIdentifyCode(m_phone);
}

void MainApapter::slot_http_PhoneIsAvailableFailed(int errCode, std::string errMsg, std::string errMsgId)
{
    if (!enterSlot(__func__))
        return;
    JLOG_ERROR(" errCode={},errMsg={} msg_id={}", errCode, errMsg, errMsgId);
    m_pHomeFrame->showLoginForm();
    m_pHomeFrame->setLoginErrMsg(fromUtf8(errMsg));
}

// Nothing to do but log: the next step is the student's, who types the code and reaches
// slot_HomeFrame_LoginOnMobile.
void MainApapter::slot_http_SendSMSIdentifyComdResultSucc()
{
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE("MainAdapter::slot_http_SendSMSIdentifyComdResultSucc SendMobileCode Success");
}

void MainApapter::slot_http_SendSMSIdentifyComdResultFail(int errCode, std::string errMsg, std::string errMsgId)
{
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE(" Faild code{} errMsg{} msg_id={}", errCode, errMsg, errMsgId);
    m_pHomeFrame->setLoginErrMsg(fromUtf8(errMsg));
}

void MainApapter::slot_http_ThirdQQLoginSucc(std::string url)
{
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE("Success url={}", url);
    m_pHomeFrame->setThirdLoginUrl(fromUtf8(url));
}

void MainApapter::slot_http_ThirdQQLoginFail(int errCode, std::string errMsg, std::string errMsgId)
{
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE(" Url Faild errCode={} errMsg={} msg_id={}", errCode, errMsg, errMsgId);
    m_pHomeFrame->setLoginErrMsg(fromUtf8(errMsg));
}

void MainApapter::slot_http_ThirdWeiBoLoginSucc(std::string url)
{
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE(" Success {}", url);
    m_pHomeFrame->setThirdLoginUrl(fromUtf8(url));
}

void MainApapter::slot_http_ThirdWeiBoLoginFail(int errCode, std::string errMsg, std::string errMsgId)
{
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE(" Faild errCode={} errMsg={} msg_id{}", errCode, errMsg, errMsgId);
    m_pHomeFrame->setLoginErrMsg(fromUtf8(errMsg));
}

// Unlike the QQ and Weibo addresses, this one goes through wechatLinkWithScopeLast before the home
// window gets it.
void MainApapter::slot_http_ThirdWeiXinLoginSucc(std::string url)
{
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE(" Success {}", url);
    m_pHomeFrame->setThirdLoginUrl(sign_in::wechatLinkWithScopeLast(fromUtf8(url)));
}

void MainApapter::slot_http_ThirdWeiXinLoginFail(int errCode, std::string errMsg, std::string errMsgId)
{
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE(" Faild errCode={} errMsg={} msg_id={}", errCode, errMsg, errMsgId);
    m_pHomeFrame->setLoginErrMsg(fromUtf8(errMsg));
}

// Common end of the sign-in paths. It expects a filled own-user record, since the course request
// needs the token and the profile panel the other fields. The result is always true.
bool MainApapter::LoginSuccess()
{
    RequestClassFromServer();
    JLOG_INFO("RequestClassFromServer");
    // The timer fires from the event loop, so the lesson page calls below run before the services
    // start. Being bound to the adapter, it is dropped if the adapter is destroyed first.
    QTimer::singleShot(kServicesStartDelayMs, this, &MainApapter::slot_STimeOut_LoginSucces_Init);
    SetMainAdaSelfPersonalData();
    m_pHomeFrame->showLessonForm();
    m_pHomeFrame->showStudentInitUi();
    return true;
}

void MainApapter::RequestClassFromServer()
{
    JLOG_TRACE("MainApapter::RequestClassFromServer Being Called...");
    m_pUserCenterAdapter->DoRequestStudentClass(m_pUserSelf->token.toStdString(), kFirstCoursePage, kCoursePageSize);
}

// Hands the home window the full profile, user id and token included, where the later refresh in
// slot_http_GetUserInfoSucc leaves those two empty.
void MainApapter::SetMainAdaSelfPersonalData()
{
    const UserInfoHelp::UserSelf &own = *m_pUserSelf;
    LessonWigetHelper::PersonalDataStruct profile;
    profile.account = own.account;
    profile.userId = own.uidText;
    profile.token = own.token;
    profile.nickname = own.nickname;
    profile.avatarUrl = own.headImg;
    profile.email = own.email;
    profile.phone = own.phone;
    profile.qq = own.qq;
    m_pHomeFrame->setSelfPersonalData(profile);
}

// Checks no credentials: it claims the lock for this user id and returns false if that is refused,
// with the error text already set. On success it also reports the kind to the home window and
// makes sure the skin updater exists.
bool MainApapter::CheckLoginVaild(qint64 uid, int kind)
{
    JLOG_TRACE("MainApapter::CheckLoginVaild Func Called...");
    // Created on the first attempt and kept, so a retry uses the same lock object.
    if (m_accountLock == nullptr)
        m_accountLock = new AccountLock(this);
    if (!m_accountLock->acquire(uid)) {
        JLOG_TRACE("MainApapter:: user id Was Exsit! {}...", uid);
        m_pHomeFrame->setLoginErrMsg(tr("该账号已经登录"));
        return false;
    }
    m_pHomeFrame->setLoginSuccess(kind);
    if (m_pUpdateSkin == nullptr)
        m_pUpdateSkin = new Cupdateskin(this);
    return true;
}

// Decides how a social sign-in goes on. The checks run in order: a non-empty state leads to
// binding, a missing token to a tip, a missing account to a tip and the end of the program;
// otherwise the lesson page opens.
void MainApapter::IsFristThirdLogin(QString state)
{
    JLOG_TRACE("MainAdapter::IsFristThirdLogin Being Called...state={}", state.toStdString());
    if (!state.isEmpty()) {
        // The social account has no phone yet: binding takes over.
        m_pHomeFrame->showBindAccountForm();
        m_pHomeFrame->setBindAccount2RegisterShow();
        return;
    }
    if (m_pUserSelf->token.isEmpty()) {
        showTipWindow(tr("第三方登录失败，请重新登录"), 1);
        return;
    }
    if (m_pUserSelf->account.isEmpty()) {
        showTipWindow(tr("不好意思登录失败~"), 1);
        if (m_tornDown)
            return;
        ClientWantQuit(false);
        return;
    }
    LoginSuccess();
    // Replaces the social service's type set in slot_HomeFrame_ThirdLogin. IsPhonePswLogin tests
    // for this value.
    m_loginKind = kAccountLoginKind;
    m_pUserCenterAdapter->DoQueryCurrentAccountBindingStatus(m_pUserSelf->token.toStdString());
}

// Opens the lesson page after a web API sign-in. A password login always does so, then shows the
// unbind tip if m_accountChoice is set or else queries the binding status.
void MainApapter::IsPhonePswLogin(bool isPhone)
{
    JLOG_TRACE("MainAdapter::IsPhonePswLogin Being Called...isPhone={}", isPhone);
    if (!isPhone) {
        m_loginKind = kAccountLoginKind;
        LoginSuccess();
        if (m_accountChoice)
            showUnbindPhoneTip();
        else
            m_pUserCenterAdapter->DoQueryCurrentAccountBindingStatus(m_pUserSelf->token.toStdString());
        return;
    }
    // A phone login with m_phoneChoice set opens the lesson page and shows the unbind tip. Without
    // it, the page opens only while the login kind is not yet 4; at 4 nothing more happens here.
    if (m_phoneChoice) {
        LoginSuccess();
        showUnbindPhoneTip();
    } else if (m_loginKind != kAccountLoginKind) {
        LoginSuccess();
    }
}

// Overwrites each field listed, even with an empty text, so values from an earlier sign-in do not
// linger in them.
void MainApapter::fillOwnUserRecord(UserInfoHelp::UserSelf *own, const NetGateHelper::User_Base_Data &data)
{
    // The web API's texts are UTF-8, the local encoding of this platform too.
    own->uid = data.uid;
    // The decimal form of the same id, 10086 becoming "10086". The IM login and SetOwnUserid use
    // this text, so it has to change together with uid.
    own->uidText = QString::number(data.uid, 10);
    own->account = fromUtf8(data.account);
    own->nickname = fromUtf8(data.nickname);
    // The reply's spare texts carry two profile fields: the first the gender, the second the
    // description.
    own->gender = fromUtf8(data.spareText1);
    own->email = fromUtf8(data.email);
    own->phone = fromUtf8(data.phone);
    own->qq = fromUtf8(data.qq);
    own->headImg = fromUtf8(data.headImg);
    own->description = fromUtf8(data.spareText2);
    own->token = fromUtf8(data.token);
    own->password = fromUtf8(data.password);
}
