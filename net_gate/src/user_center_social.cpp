// Endpoints that fetch the address of a social sign-in page (QQ and Weibo
// authorisation links, the WeChat QR-code page) from the login API host. The
// page reports back to the login host's sync address, which each request names.

#include "json_read.h"
#include "user_center_interface.h"

#include <core_kit/client_config.h>

namespace {

const Endpoint kQQLink{HostRole::Login,
                       HttpMethod::Get,
                       "/api/login/qq/authorizeLink",
                       {8403013, "网络出了小状况，请重新用QQ登录！", "刚刚服务器开了小差，请重新用QQ登录！",
                        "刚刚服务器开了小差，请重新用QQ登录！"}};
const Endpoint kWeiBoLink{HostRole::Login,
                          HttpMethod::Get,
                          "/api/login/weibo/authorizeLink",
                          {8403016, "网络出了小状况，请重新用微博登录！", "刚刚服务器开了小差，请重新用微博登录！",
                           "刚刚服务器开了小差，请重新用微博登录！"}};
const Endpoint kWeiXinQrcode{HostRole::Login,
                             HttpMethod::Get,
                             "/api/login/wechat/qrcode",
                             {8403019, "网络出了小状况，请重新微信登录！", "刚刚服务器开了小差，请重新用微信登录！",
                              "刚刚服务器开了小差，请重新用微信登录！"}};

// Shared body of the three public methods, which differ only in endpoint and in the key their
// address is stored under. Any failure leaves result.url untouched, with the outcome telling why.
void fetchLink(const UserCenterInterface &api, const Endpoint &endpoint, const char *answerKey,
               NetGateHelper::Third_Login_Link_Result &result)
{
    // Built anew for each request from the configured login host, so the sync address follows the
    // host the client is set to use. The path brings its own leading slash.
    const std::string syncAddress = ClientConfig::instance().apiBaseUrl(ClientConfig::ApiHost::Login).toStdString() +
                                    "/api/userInfo/syncAuthStatus";
    Params params;
    params.text("redirectUrl", syncAddress).number("terminalType", 1).deviceParams();
    Json::Value root;
    if (!api.call(endpoint, params, outcomeOf(result), root))
        return;
    // answerKey must match the endpoint: with the wrong key the call could still succeed, yet url
    // would not be filled.
    if (const Json::Value *data = json_read::object(root, "data"))
        json_read::text(*data, answerKey, result.url);
}

} // namespace

// fetchLink is a free function, so it gets this object as an argument and sends through its call
// method.
void UserCenterInterface::qqAuthorizeLink(NetGateHelper::Third_Login_Link_Result &result) const
{
    fetchLink(*this, kQQLink, "authorizeLink", result);
}

void UserCenterInterface::weiBoAuthorizeLink(NetGateHelper::Third_Login_Link_Result &result) const
{
    fetchLink(*this, kWeiBoLink, "authorizeLink", result);
}

// The WeChat answer names its address "qrcodeURI" instead of "authorizeLink", but it ends up in
// the same url field, so callers treat all three alike.
void UserCenterInterface::weiXinQrcode(NetGateHelper::Third_Login_Link_Result &result) const
{
    fetchLink(*this, kWeiXinQrcode, "qrcodeURI", result);
}
