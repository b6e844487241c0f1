// Endpoints of the requests that involve a phone: sending a text-message code,
// checking and querying a phone, binding a phone to a social sign-in or to the
// signed-in account. All go to the login API host.

#include "json_read.h"
#include "user_center_interface.h"

using NetGateHelper::Account_Info;

namespace {

// Each Endpoint ties a host role, an HTTP method and a path to a number and three user-facing
// texts. The methods below hand the constant to call, and queryByPhone and queryPhoneStatus pass
// the same one to setNotJson, so a request and its failure entry stay together.
const Endpoint kSendSms{HostRole::Login,
                        HttpMethod::Post,
                        "/verify/sms/send",
                        {8403007, "网络出了小状况，请重新发送短信识别码！",
                         "刚刚服务器开了小差，请重新发送短信识别码！", "刚刚服务器开了小差，请重新发送短信识别码！"}};
const Endpoint kPhoneAvailable{HostRole::Login,
                               HttpMethod::Post,
                               "/api/verify/available/phone",
                               {8403028, "网络出了小状况，请重新发送手机验证码！",
                                "刚刚服务器开了小差，请重新发送手机验证码！",
                                "刚刚服务器开了小差，请重新发送手机验证码！"}};
const Endpoint kQueryByPhone{HostRole::Login,
                             HttpMethod::Get,
                             "/api/userInfo/query-by-phone",
                             {8403031, "网络出了小状况，查询手机绑定的账号失败，请重新登录！",
                              "刚刚服务器开了小差，查询手机绑定的账号失败，请重新登录！",
                              "刚刚服务器开了小差，查询手机绑定的账号失败，请重新登录！"}};
const Endpoint kPhoneStatus{HostRole::Login,
                            HttpMethod::Get,
                            "/api/userInfo/query-phone-status",
                            {8403037, "网络出了小状况，查询绑定的账号失败，请重新登录！",
                             "刚刚服务器开了小差，查询绑定的账号失败，请重新登录！",
                             "刚刚服务器开了小差，查询绑定的账号失败，请重新登录！"}};
const Endpoint kBindPhone{HostRole::Login,
                          HttpMethod::Get,
                          "/api/bind/phone",
                          {8403043, "网络出了小状况，请重新绑定手机号！", "刚刚服务器开了小差，请重新绑定手机号！",
                           "刚刚服务器开了小差，请重新绑定手机号！"}};
// The three social sign-in constants differ in path, number and wording but take the same
// parameters, which is why bindSocialPhone can receive the endpoint as an argument.
const Endpoint kQQBindPhone{HostRole::Login,
                            HttpMethod::Get,
                            "/api/login/qq/bindphone",
                            {8403046, "网络出了小状况，你的QQ账号需要重新绑定手机号！",
                             "刚刚服务器开了小差，你的QQ账号需要重新绑定手机号！",
                             "刚刚服务器开了小差，你的QQ账号需要重新绑定手机号！"}};
const Endpoint kWeiBoBindPhone{HostRole::Login,
                               HttpMethod::Get,
                               "/api/login/weibo/bindphone",
                               {8403049, "网络出了小状况，你的微博账号需要重新绑定手机号！",
                                "刚刚服务器开了小差，你的微博账号需要重新绑定手机号！",
                                "刚刚服务器开了小差，你的微博账号需要重新绑定手机号！"}};
const Endpoint kWeiXinBindPhone{HostRole::Login,
                                HttpMethod::Get,
                                "/api/login/wechat/bindphone",
                                {8403052, "网络出了小状况，你的微信账号需要重新绑定手机号！",
                                 "刚刚服务器开了小差，你的微信账号需要重新绑定手机号！",
                                 "刚刚服务器开了小差，你的微信账号需要重新绑定手机号！"}};

// The data object of a successful answer, or null.
const Json::Value *successData(int code, const Json::Value &root)
{
    // A nonzero code yields null even when the answer carries a data object. The two account
    // queries go through this check; phoneIsAvailable and bindSocialPhone read data without
    // looking at the code.
    return code == 0 ? json_read::object(root, "data") : nullptr;
}

// Starts from a new record for each element, so a key missing in one user cannot pick up the value
// of the user before it.
Account_Info accountOf(const Json::Value &element)
{
    Account_Info info;
    json_read::text(element, "account", info.account);
    json_read::text(element, "nickname", info.nickname);
    json_read::int32(element, "loginType", info.loginType);
    json_read::low32(element, "vipcount", info.vipcount);
    return info;
}

// Shared body of the QQ, WeiBo and WeiXin bindings. Five of the parameters are plain strings, so
// two swapped arguments still compile; keep the order phone, code, state, password, nickname in
// step with the three callers.
void bindSocialPhone(const UserCenterInterface &api, const Endpoint &endpoint, const std::string &phone,
                     const std::string &code, const std::string &state, const std::string &password,
                     const std::string &nickname, NetGateHelper::Bind_Phone_Token_Result &result)
{
    Params params;
    params.text("phone", phone)
        .text("code", code)
        .text("state", state)
        .text("password", password)
        .text("nickname", nickname)
        .number("terminalType", 1)
        .deviceParams();
    Json::Value root;
    // When call returns false the function stops here: the outcome part of result tells the caller
    // what happened, and the token stays as it was passed in.
    if (!api.call(endpoint, params, outcomeOf(result), root))
        return;
    if (const Json::Value *data = json_read::object(root, "data"))
        json_read::text(*data, "token", result.token);
}

} // namespace

// The caller learns the outcome from result alone. The parsed answer lands in a local root that is
// dropped, and the return value of call is not needed because nothing is read afterwards.
void UserCenterInterface::sendSMSIdentifyCode(const std::string &phone, NetGateHelper::Request_Result &result) const
{
    Params params;
    params.text("phone", phone);
    Json::Value root;
    call(kSendSms, params, outcomeOf(result), root);
}

void UserCenterInterface::phoneIsAvailable(const std::string &phone,
                                           NetGateHelper::Phone_Available_Result &result) const
{
    Params params;
    params.text("phone", phone);
    Json::Value root;
    // Past this point an answer was read, but its code may still be nonzero. The flag below is
    // read in that case too, so a caller has to look at the code as well as at the flag.
    if (!call(kPhoneAvailable, params, outcomeOf(result), root))
        return;
    if (const Json::Value *data = json_read::object(root, "data"))
        json_read::boolean(*data, "result", result.result);
}

// Fills result.users with the accounts found for a phone. A failed call, a nonzero code or an
// answer without a users array ends the method early and adds no accounts.
void UserCenterInterface::queryByPhone(const std::string &phone, NetGateHelper::Query_By_Phone_Result &result) const
{
    Params params;
    params.text("phone", phone).number("terminalType", 1);
    Json::Value root;
    if (!call(kQueryByPhone, params, outcomeOf(result), root))
        return;
    const Json::Value *data = successData(result.code, root);
    const Json::Value *users = data != nullptr ? json_read::array(*data, "users") : nullptr;
    if (users == nullptr)
        return;
    // The list is checked as a whole before the first element is converted, so a bad list yields
    // no partial set of accounts.
    if (!json_read::objectList(*users)) {
        // The reset has to come before setNotJson: it replaces the entire result, including the
        // code that call stored, and in the other order it would wipe the outcome just written.
        result = NetGateHelper::Query_By_Phone_Result();
        setNotJson(kQueryByPhone, outcomeOf(result));
        return;
    }
    for (const Json::Value &element : *users)
        result.users.push_back(accountOf(element));
}

// This method and the next two only choose the endpoint; request and token reading are in
// bindSocialPhone.
void UserCenterInterface::qqBindPhone(const std::string &phone, const std::string &code, const std::string &state,
                                      const std::string &password, const std::string &nickname,
                                      NetGateHelper::Bind_Phone_Token_Result &result) const
{
    bindSocialPhone(*this, kQQBindPhone, phone, code, state, password, nickname, result);
}

void UserCenterInterface::weiBoBindPhone(const std::string &phone, const std::string &code, const std::string &state,
                                         const std::string &password, const std::string &nickname,
                                         NetGateHelper::Bind_Phone_Token_Result &result) const
{
    bindSocialPhone(*this, kWeiBoBindPhone, phone, code, state, password, nickname, result);
}

void UserCenterInterface::weiXinBindPhone(const std::string &phone, const std::string &code, const std::string &state,
                                          const std::string &password, const std::string &nickname,
                                          NetGateHelper::Bind_Phone_Token_Result &result) const
{
    bindSocialPhone(*this, kWeiXinBindPhone, phone, code, state, password, nickname, result);
}

void UserCenterInterface::queryPhoneStatus(const std::string &token, NetGateHelper::Phone_Status_Result &result) const
{
    Params params;
    params.tokenAndTerminal(token);
    Json::Value root;
    if (!call(kPhoneStatus, params, outcomeOf(result), root))
        return;
    // With a nonzero code or no data object, count and phone keep the values the caller passed in.
    const Json::Value *data = successData(result.code, root);
    if (data == nullptr)
        return;
    const Json::Value *users = json_read::array(*data, "users");
    // A missing users array is accepted and still lets the count be read, whereas an array that
    // fails the check turns the whole answer into a not-JSON outcome.
    if (users != nullptr && !json_read::objectList(*users)) {
        result = NetGateHelper::Phone_Status_Result();
        setNotJson(kPhoneStatus, outcomeOf(result));
        return;
    }
    json_read::low32(*data, "count", result.count);
    if (users == nullptr)
        return;
    // The count is the server's; the phone is that of the last user that has one.
    for (const Json::Value &element : *users)
        json_read::text(element, "phone", result.phone);
}

// Here code comes before phone, the reverse of the social bindings. Both are strings, so the
// compiler does not notice a mix-up.
void UserCenterInterface::bindPhone(const std::string &code, const std::string &phone, const std::string &token,
                                    NetGateHelper::Request_Result &result) const
{
    Params params;
    params.text("code", code).text("phone", phone).text("token", token).number("terminalType", 1);
    Json::Value root;
    call(kBindPhone, params, outcomeOf(result), root);
}
