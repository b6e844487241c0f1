// MsgBridge: IM login, logout and the login time-out.

#include "msg_bridge/msg_bridge.h"

#include "callback/login_callback.h"
#include "service/login_ops.h"

#include <core_kit/client_config.h>
#include <journal_core/journal_core.h>

using namespace nim_lumoraedu;

// m_nLoginState is -1 after a time-out, 0 while a login runs, 1 when logged in, 2 while a logout
// runs and 3 after a refusal or a logout. A new login may start only from -1 or 3, so a second
// call during a running one gets 20002. The 200 means started; the outcome comes through
// slot_LoginCallback.
int MsgBridge::Login_DoLogin(std::string account, std::string password)
{
    JLOG_DEBUG("Login_DoLogin: user={}", account);
    if (LoginOps::IsLoggedIn() || (m_nLoginState != -1 && m_nLoginState != 3))
        return 20002; // a refused login keeps the stored account and password
    // Kept because slot_LoginTimeout repeats the login with these values.
    m_strAccount = account;
    m_strPassword = password;
    LoginData::setAccount(account);
    LoginOps::Login(ClientConfig::instance().value(QStringLiteral("im/appKey")).toStdString(), account, password);
    m_nLoginState = 0;
    JLOG_DEBUG("Login_DoLogin: YBIMResSuccess");
    return 200;
}

int MsgBridge::Login_DoLogout(nim::NIMLogoutType type)
{
    JLOG_DEBUG("Login_DoLogin: type={}", static_cast<int>(type));
    // The sign-out ends the class: its room is no longer wanted, and an
    // entry waiting for an exit or a retry pause is not carried out.
    m_wantedRoom.reset();
    // Both views must agree: the IM layer reports a login and this object has seen it succeed.
    // During a running login, state 0, the answer is 20001 and no logout is sent, yet the wanted
    // room has already been dropped.
    if (LoginOps::GetLoginState() == nim::kNIMLoginStateLogin && m_nLoginState == 1) {
        LoginOps::Logout(type);
        m_nLoginState = 2;
        return 200;
    }
    return 20001;
}

// Reports the IM layer's own state, whose values are not those of m_nLoginState.
int MsgBridge::Login_GetLoginState()
{
    return LoginOps::GetLoginState();
}

void MsgBridge::slot_LoginCallback(nim::NIMResCode login_res)
{
    JLOG_DEBUG("slot_LoginCallback: login_res={}", static_cast<int>(login_res));
    m_nLoginState = login_res == nim::kNIMResSuccess ? 1 : 3;
    emit signal_LoginCallback(login_res);
    // The room is taken up after the signal, so directly connected listeners have handled the
    // login before any room entry begins.
    if (login_res == nim::kNIMResSuccess)
        moveTowardWantedRoom();
}

void MsgBridge::slot_LogoutCallback(nim::NIMResCode res_code)
{
    JLOG_DEBUG("slot_LogoutCallback: login_res={}", static_cast<int>(res_code));
    // Set whatever the result code, since Login_DoLogin would refuse to start from state 2.
    m_nLoginState = 3;
    emit signal_LogoutCallback(res_code);
}

void MsgBridge::slot_MultispotLoginCallback(const nim::MultiSpotLoginRes &res)
{
    emit signal_MultispotLogin(res);
}

void MsgBridge::slot_LoginTimeout()
{
    JLOG_DEBUG("LoginTimeout::SetProxy {}", proxyDescription());
    // Must come before the repeated login below: from state 0 Login_DoLogin would return 20002 and
    // nothing would be retried.
    m_nLoginState = -1;
    if (m_bProxyOff)
        return;
    const ClientConfig &config = ClientConfig::instance();
    // The proxy is set before the login is repeated so that the new attempt can use it.
    GlobalOps::SetProxy(static_cast<nim::NIMProxyType>(config.value(QStringLiteral("im/proxyType")).toInt()),
                        config.value(QStringLiteral("im/proxyHost")).toStdString(),
                        config.value(QStringLiteral("im/proxyPort")).toInt(),
                        config.value(QStringLiteral("im/proxyUser")).toStdString(),
                        config.value(QStringLiteral("im/proxyPassword")).toStdString());
    Login_DoLogin(m_strAccount, m_strPassword);
}
