/*
 * Wraps the client SDK's life cycle: initialisation, standing callbacks, login, logout and
 * cleanup, plus the proxy setting. It holds no state of its own; the login state is asked of the
 * SDK each time. Login and Logout bring their own result handler, while the events set up in
 * RegCallbacks are registered separately.
 */
#include "service/login_ops.h"

#include "callback/login_callback.h"

#include <nim/nim_sdk.h>

namespace nim_lumoraedu {

namespace LoginOps {

bool Init(const std::string &appKey, const std::string &dataFolder, const std::string &installFolder,
          const nim::SDKConfig &config)
{
    return nim::Client::Init(appKey, dataFolder, installFolder, config);
}

void RegCallbacks()
{
    nim::Client::RegReloginCb(&LoginCallback::OnReLoginCallback);
    nim::Client::RegKickoutCb(&LoginCallback::OnKickoutCallback);
    nim::Client::RegDisconnectCb(&LoginCallback::OnDisconnectCallback);
    nim::Client::RegMultispotLoginCb(&LoginCallback::OnMultispotLoginCallback);
    nim::Client::RegKickOtherClientCb(&LoginCallback::OnKickoutOtherClientCallback);
}

void Login(const std::string &appKey, const std::string &account, const std::string &password)
{
    nim::Client::Login(appKey, account, password, &LoginCallback::OnLoginCallback);
}

void Relogin()
{
    // Unlike Login, this passes no handler; OnReLoginCallback comes from RegCallbacks, which
    // therefore has to run earlier for it to be in place.
    nim::Client::Relogin();
}

void Logout(nim::NIMLogoutType type)
{
    // The lambda reduces the result struct to the bare code that the handler takes.
    nim::Client::Logout(type, [](const nim_api::LogoutResult &r) { LoginCallback::OnLogoutCallback(r.res_code); });
}

int GetLoginState()
{
    return nim::Client::GetLoginState();
}

bool IsLoggedIn()
{
    return GetLoginState() != nim::kNIMLoginStateUnLogin;
}

void Cleanup()
{
    // Empty callbacks overwrite the five set in RegCallbacks before the SDK is cleaned up. A
    // callback added there needs its counterpart here.
    nim::Client::RegReloginCb(nim::LoginCallback());
    nim::Client::RegKickoutCb(nim::KickoutCallback());
    nim::Client::RegDisconnectCb(nim::DisconnectCallback());
    nim::Client::RegMultispotLoginCb(nim::MultiSpotLoginCallback());
    nim::Client::RegKickOtherClientCb(nim::KickOtherCallback());
    nim::Client::Cleanup();
}

} // namespace LoginOps

namespace GlobalOps {

void SetProxy(nim::NIMProxyType type, const std::string &host, int port, const std::string &user,
              const std::string &password)
{
    nim::Global::SetProxy(type, host, port, user, password);
}

} // namespace GlobalOps

} // namespace nim_lumoraedu
