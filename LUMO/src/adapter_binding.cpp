// Account binding: phone numbers for social sign-ins, and the choice among a phone's accounts.

#include <lumo_shell/main_apapter.h>

#include "sign_in/sign_in_texts.h"

#include <core_kit/client_config.h>
#include <home_frame/home_frame.h>
#include <journal_core/journal_core.h>
#include <net_gate/net_gate.h>

#include <QDesktopServices>
#include <QUrl>
#include <QUrlQuery>

namespace {

// Login kinds as the binding reads them.
constexpr int kPhoneWithoutAccount = 0;
// Shares m_loginKind with the login_def kinds and is a case label beside them in
// slot_HomeFrame_BindAccountOnMobile, so its value must stay different from QQ, WeChat and Weibo
// there. It is set by slot_http_AccountLoginMultipleAccount.
constexpr int kAccountLoginKind = 4;
// The answer that lists the accounts behind a phone or an account name.
constexpr int kSeveralAccounts = 1010;
// A chosen-account sign-in whose phone session ran out.
constexpr int kSessionExpired = 3030;

std::string utf8(const QString &text)
{
    return text.toStdString();
}

// Keeps the order of the server's list; an empty list gives an empty vector. The entry the user
// picks comes back to slot_HomeFrame_BindAccountOk, which reads its account, nickname and
// loginType, so these must be copied unchanged.
QVector<BindAccountHelp::Spinner> choicesOf(const std::vector<NetGateHelper::Account_Info> &accounts)
{
    QVector<BindAccountHelp::Spinner> choices;
    choices.reserve(static_cast<int>(accounts.size()));
    for (const NetGateHelper::Account_Info &info : accounts) {
        BindAccountHelp::Spinner choice;
        choice.account = info.account;
        choice.nickname = info.nickname;
        choice.loginType = info.loginType;
        choice.vipCount = info.vipcount;
        choices << choice;
    }
    return choices;
}

// A query value percent-encoded completely ("+" too, which QUrlQuery would
// leave as it is and a server would read as a blank).
QString queryValue(const QString &value)
{
    // toPercentEncoding leaves just letters, digits and "-", ".", "_", "~" as they are, so "+86 1"
    // becomes "%2B86%201". The result is plain ASCII, which is why reading it as Latin-1 loses
    // nothing.
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

// A social binding accepted: the new token is the user's, the home window
// learns the kind, and the sign-in completes with the token.
void completeSocialBinding(UserInfoHelp::UserSelf *own, HomeFrame *home, NetGate *net, login_def::ThirdLoginType kind,
                           const std::string &token)
{
    // The token alone is enough for DoThirdFirstLogin to sign in, so the log gets it through
    // maskedSecret and not as it is.
    JLOG_TRACE(" token = {}", sign_in::maskedSecret(token));
    // Stored before the sign-in is requested, because slot_HomeFrame_BindAccountLogin and
    // openUnbindPhonePage later read the token from the user object and not from this answer.
    own->token = QString::fromStdString(token);
    home->setLoginMode(kind, QString(), QString());
    net->DoThirdFirstLogin(token);
}

} // namespace

// First step of a binding: the number is kept in m_phone because the answer to the query does not
// bring it back. slot_http_QueryByPhoneSucc then sends the SMS code to m_phone.
void MainApapter::slot_HomeFrame_BindAccountPhoneNumber(QString phoneNumber)
{
    // Each slot in this file starts with this test and leaves without touching the adapter's state
    // when enterSlot refuses.
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE("MainApapter::slot_bind_phoneNumber Being Called...");
    m_phone = utf8(phoneNumber);
    m_pUserCenterAdapter->DoQueryByPhone(m_phone);
}

// Second step, once the user has the SMS code: m_loginKind selects the request. The social kinds
// also send the state kept from the social sign-in, while an account sign-in binds the phone to
// the user's present token.
void MainApapter::slot_HomeFrame_BindAccountOnMobile(QString phoneNumber, QString Code, QString password, QString nick)
{
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE("MainApapter::slot_bind_ClickLoginOnMobile Being Called...");
    NetGate *net = m_pUserCenterAdapter;
    const std::string phone = utf8(phoneNumber);
    const std::string code = utf8(Code);
    const std::string state = utf8(m_socialLoginState);
    switch (m_loginKind) {
    case kPhoneWithoutAccount:
        // The two empty texts are the login type and the account: nothing was chosen, so the
        // nickname and password typed in the form go along. slot_HomeFrame_BindAccountOk fills the
        // same request the other way round.
        net->DoSelectAccountLogin(phone, code, std::string(), std::string(), utf8(nick), utf8(password));
        break;
    case login_def::QQ:
        net->DoQQBindPhone(phone, code, state, utf8(password), utf8(nick));
        break;
    case login_def::WeChat:
        net->DoWeiXinBindPhone(phone, code, state, utf8(password), utf8(nick));
        break;
    case login_def::Weibo:
        net->DoWeiBoBindPhone(phone, code, state, utf8(password), utf8(nick));
        break;
    case kAccountLoginKind:
        // DoBindPhone takes the code before the phone, unlike the calls above. Both are
        // std::string, so the compiler would not notice a swap.
        net->DoBindPhone(code, phone, utf8(m_pUserSelf->token));
        break;
    default:
        break;
    }
}

// Ends a social binding. With m_phoneChoice set the user came through the account list and goes
// straight to LoginSuccess; otherwise the stored token is used for a new sign-in request. Other
// login kinds are ignored.
void MainApapter::slot_HomeFrame_BindAccountLogin()
{
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE("MainApapter::slot_bind_LoginShowMainForm Being Called...");
    if (m_loginKind != login_def::QQ && m_loginKind != login_def::WeChat && m_loginKind != login_def::Weibo)
        return;
    if (m_phoneChoice)
        LoginSuccess();
    else
        m_pUserCenterAdapter->DoThirdFirstLogin(utf8(m_pUserSelf->token));
}

// Signs in with the account picked from the list. After an account sign-in the password typed
// earlier is checked against the chosen account; after a phone sign-in the phone and its SMS code
// are sent again with the choice.
void MainApapter::slot_HomeFrame_BindAccountOk(BindAccountHelp::Spinner &account)
{
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE("MainApapter::slot_bind_SelectBindAccount Being Called...");
    if (m_loginKind == kAccountLoginKind) {
        m_pUserCenterAdapter->DoAccountLoginVerify(utf8(account.account), utf8(m_typedPassword));
        return;
    }
    // Set before the request goes out, since slot_http_SelectAccountFailed reads the flag to
    // recognise an expired phone session.
    m_phoneChoice = true;
    // The login type travels as decimal text, so 2 is sent as "2". The password stays empty
    // because the SMS code proves the user here.
    m_pUserCenterAdapter->DoSelectAccountLogin(m_phone, m_smsCode, QString::number(account.loginType, 10).toStdString(),
                                               utf8(account.account), utf8(account.nickname), std::string());
}

// Decides by the number of accounts behind the phone. One account: the SMS code is sent. None: the
// form turns to registration first, then the code is sent. Two or more: no code is sent, and a
// social or account sign-in is told to use another number.
void MainApapter::slot_http_QueryByPhoneSucc(std::vector<NetGateHelper::Account_Info> vecAccountInfo)
{
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE(" size = {}", vecAccountInfo.size());
    if (vecAccountInfo.size() == 1) {
        m_pUserCenterAdapter->DoSendSMSIdentifyCode(m_phone);
    } else if (vecAccountInfo.empty()) {
        m_pHomeFrame->setBindAccount2RegisterShow();
        m_pUserCenterAdapter->DoSendSMSIdentifyCode(m_phone);
    } else if (m_loginKind != kPhoneWithoutAccount) {
        showTipWindow(tr("您的手机已经绑定多个账号，请更换手机号码绑定！"), 0);
    }
}

// The message goes to the login form's error text without a modal box; the message id is just
// logged.
void MainApapter::slot_http_QueryByPhoneFailed(int errCode, std::string errMsg, std::string errMsgId)
{
    if (!enterSlot(__func__))
        return;
    JLOG_ERROR(" errCode={},errMsg={} msg_id={}", errCode, errMsg, errMsgId);
    m_pHomeFrame->setLoginErrMsg(QString::fromStdString(errMsg));
}

// This slot and its Weibo and WeChat counterparts take the login kind from the answer that
// arrived, not from m_loginKind, which may have changed since the request.
void MainApapter::slot_http_QQBindPhoneSucc(std::string token)
{
    if (!enterSlot(__func__))
        return;
    completeSocialBinding(m_pUserSelf, m_pHomeFrame, m_pUserCenterAdapter, login_def::QQ, token);
}

void MainApapter::slot_http_WeiBoBindPhoneSucc(std::string token)
{
    if (!enterSlot(__func__))
        return;
    completeSocialBinding(m_pUserSelf, m_pHomeFrame, m_pUserCenterAdapter, login_def::Weibo, token);
}

void MainApapter::slot_http_WeiXinBindPhoneSucc(std::string token)
{
    if (!enterSlot(__func__))
        return;
    completeSocialBinding(m_pUserSelf, m_pHomeFrame, m_pUserCenterAdapter, login_def::WeChat, token);
}

void MainApapter::slot_http_QQBindPhoneFailed(int errCode, std::string errMsg, std::string errMsgId)
{
    if (!enterSlot(__func__))
        return;
    JLOG_ERROR(" errCode={},errMsg={} msg_id={}", errCode, errMsg, errMsgId);
    QString message = QString::fromStdString(errMsg);
    // Written to the form before the box opens, because showTipWindow does not return until the
    // box is closed.
    m_pHomeFrame->setBingAccountErrMsg(message);
    showTipWindow(message, 0);
}

void MainApapter::slot_http_WeiBoBindPhoneFailed(int errCode, std::string errMsg, std::string errMsgId)
{
    if (!enterSlot(__func__))
        return;
    JLOG_ERROR(" errCode={},errMsg={} msg_id={}", errCode, errMsg, errMsgId);
    showTipWindow(QString::fromStdString(errMsg), 0);
}

void MainApapter::slot_http_WeiXinBindPhoneFailed(int errCode, std::string errMsg, std::string errMsgId)
{
    if (!enterSlot(__func__))
        return;
    JLOG_ERROR(" errCode={},errMsg={} msg_id={}", errCode, errMsg, errMsgId);
    showTipWindow(QString::fromStdString(errMsg), 0);
}

// The server's message goes to the log; the user reads a fixed text that says how to start again.
void MainApapter::slot_http_ThirdFirstLoginFailed(int /*type*/, int rescode, std::string errMsg, std::string err_msgId)
{
    if (!enterSlot(__func__))
        return;
    JLOG_ERROR(" errCode={},errMsg={} msg_id={}", rescode, errMsg, err_msgId);
    QString text = tr("登录失败，请关闭绑定界面回到主界面重新登录");
    m_pHomeFrame->setBingAccountErrMsg(text);
}

void MainApapter::slot_http_PhoneBindSucc()
{
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE(" Sucess...");
    m_pHomeFrame->showLessonForm();
}

void MainApapter::slot_http_PhoneBindFailed(int errCode, std::string errMsg, std::string errMsgId)
{
    if (!enterSlot(__func__))
        return;
    JLOG_ERROR("errCode={},errMsg={} msg_id={}", errCode, errMsg, errMsgId);
    showTipWindow(QString::fromStdString(errMsg), 0);
}

// An account sign-in found several accounts. The typed account name takes the place of the phone
// in m_phone, and the list is shown whatever errcode says.
void MainApapter::slot_http_AccountLoginMultipleAccount(int errcode, std::vector<NetGateHelper::Account_Info> bindlist)
{
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE(" errcode = {}", errcode);
    m_pHomeFrame->showBindAccountForm();
    m_phone = utf8(m_typedAccount);
    m_accountChoice = true;
    QVector<BindAccountHelp::Spinner> choices = choicesOf(bindlist);
    m_pHomeFrame->setAccountChoiceShow(choices);
    // From here slot_HomeFrame_BindAccountOk checks the typed password instead of an SMS code, and
    // a failed choice no longer counts as an expired phone session.
    m_loginKind = kAccountLoginKind;
}

// The phone counterpart of the list above. The decision rests on status, not errcode: 1010 opens
// the list, any other status leaves the form as it is. m_loginKind is not changed.
void MainApapter::slot_http_PhoneLoginMotifyAccount(int errcode, int status,
                                                    std::vector<NetGateHelper::Account_Info> bindlist)
{
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE(" errcode = {} status ={}", errcode, status);
    if (status != kSeveralAccounts)
        return;
    m_phoneChoice = true;
    m_pHomeFrame->showBindAccountForm();
    QVector<BindAccountHelp::Spinner> choices = choicesOf(bindlist);
    m_pHomeFrame->setAccountChoiceShow(choices);
}

void MainApapter::slot_http_SelectAccountFailed(int /*type*/, int errCode, std::string errMsg, std::string err_msgId)
{
    if (!enterSlot(__func__))
        return;
    JLOG_ERROR(" errCode={},errMsg={} msg_id={}", errCode, errMsg, err_msgId);
    // Worked out before the box opens, because slots run by the box's event loop may change
    // m_loginKind or m_phoneChoice. With code 3030, kind 0 and a phone choice it is true; with
    // kind 4 it is false and the server's message is shown.
    const bool sessionExpired = errCode == kSessionExpired && m_loginKind != kAccountLoginKind && m_phoneChoice;
    QString text = QString::fromStdString(errMsg);
    if (sessionExpired)
        text = tr("登录已失效，请点击确定重新登录~");
    else if (errCode == kSeveralAccounts)
        text = tr("您的手机号已绑定多个账号！");
    const bool ok = showTipWindow(text, 0, tr("关闭"), tr("返回"), QString(), false);
    // The adapter can be torn down while the box is open, so m_tornDown is tested first. Of the
    // remaining cases, an expired session confirmed with OK goes on to ClientWantQuit.
    if (m_tornDown || !sessionExpired || !ok)
        return;
    ClientWantQuit(false);
}

// Count is the number of accounts on the phone: 0 offers a binding, 1 needs nothing, 2 or more
// leads to the hint to unbind.
void MainApapter::slot_http_QueryCurrentAccountBindingStatusSucc(int count, std::string phone)
{
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE(" cont = {} phone ={}", count, phone);
    if (count == 0) {
        const bool bind = showTipWindow(tr("您好检测到您的账号尚未绑定手机号，您可以选择是否需要绑定账号~"), 0,
                                        QString(), tr("知道了"), tr("去绑定"));
        if (m_tornDown || !bind)
            return;
        m_pHomeFrame->showBindAccountForm();
        m_pHomeFrame->setBindAccountShow();
    } else if (count > 1) {
        showUnbindPhoneTip();
    }
}

// A failed query does not hold the user back: the lessons are shown as after a successful phone
// binding.
void MainApapter::slot_http_QueryCurrentAccountBindingStatusFailed(int errCode, std::string errMsg,
                                                                   std::string errMsgId)
{
    if (!enterSlot(__func__))
        return;
    JLOG_ERROR(" errCode={},errMsg={} msg_id={}", errCode, errMsg, errMsgId);
    m_pHomeFrame->showLessonForm();
}

void MainApapter::showUnbindPhoneTip()
{
    const bool ok = showTipWindow(tr("您的账号与其他账号绑定同一台手机，请到网页端解绑账号。"), 0);
    if (m_tornDown || !ok)
        return;
    openUnbindPhonePage();
}

void MainApapter::openUnbindPhonePage()
{
    QUrl page;
    page.setScheme(QStringLiteral("https"));
    // setAuthority also accepts a port in the configured text: "host:8443" gives host "host" and
    // port 8443, which setHost would not split.
    page.setAuthority(ClientConfig::instance().webHost());
    page.setPath(QStringLiteral("/user/unbind.html"));
    QUrlQuery query;
    // Both values are encoded beforehand, since QUrlQuery expects encoded text and keeps "%2B" as
    // it stands.
    query.addQueryItem(QStringLiteral("phone"), queryValue(QString::fromStdString(m_phone)));
    query.addQueryItem(QStringLiteral("token"), queryValue(m_pUserSelf->token));
    page.setQuery(query);
    // The host is tested separately because a URL without one can still be valid to QUrl. The log
    // names the configured host and not the page, whose query holds the phone and the token.
    if (!page.isValid() || page.host().isEmpty()) {
        JLOG_ERROR("the unbind page has no valid address; web host = {}",
                   ClientConfig::instance().webHost().toStdString());
        return;
    }
    QDesktopServices::openUrl(page);
}
