/*
 * Sends the sign-in, profile, text-message check and log requests and turns their answers into
 * result records. A request method fills a Params, passes it with an Endpoint constant to call(),
 * and reads the rest of the answer only when call() returns true. Failures travel in the result
 * record itself, through the OutcomeRef made from it, so callers look at its code and not at a
 * return value. putLog goes to the HTTP client directly, because its answer is not parsed. The
 * device values that deviceParams() adds come from the single instance, which gathers them once in
 * its constructor.
 */
#include "user_center_interface.h"

#include "http_interface/http_client.h"
#include "json_read.h"
#include "thread/thread_manage_obj.h"

#include <core_kit/client_config.h>
#include <core_kit/url_coding.h>

#include <QCryptographicHash>
#include <QNetworkInterface>
#include <QStringList>

#include <json/reader.h>

#include <memory>

namespace {

// Stays at 0 and empty text when no interface qualifies.
struct LocalDevice
{
    int64_t ipNumber = 0;
    std::string mac;
};

// The first interface that is up and not a loopback gives the MAC text; the
// last IPv4 address of such interfaces gives the number.
LocalDevice localDevice()
{
    LocalDevice device;
    for (const QNetworkInterface &interface : QNetworkInterface::allInterfaces()) {
        const auto flags = interface.flags();
        if (!flags.testFlag(QNetworkInterface::IsUp) || flags.testFlag(QNetworkInterface::IsLoopBack))
            continue;
        // Only the first non-empty hardware address is kept, with "aa:bb" turned into "AA-BB".
        if (device.mac.empty() && !interface.hardwareAddress().isEmpty())
            device.mac =
                interface.hardwareAddress().toUpper().replace(QLatin1Char(':'), QLatin1Char('-')).toStdString();
        for (const QNetworkAddressEntry &entry : interface.addressEntries()) {
            // Each further IPv4 address overwrites the one before, so the number and the MAC text
            // may come from different interfaces. Addresses of other protocols are skipped because
            // ipv4Number() reads dotted decimal only.
            if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol)
                device.ipNumber = UserCenterInterface::ipv4Number(entry.ip().toString().toStdString());
        }
    }
    return device;
}

// Leaves messageId as it was; only the code and the message describe a local failure.
void setFailure(OutcomeRef outcome, int code, const char *message)
{
    outcome.code = code;
    outcome.msg = message;
}

// Stops at the first element that is not an object and leaves the accounts read so far in `out`,
// so the caller has to discard them. `wellFormed` is only ever set to false here and must start as
// true.
void readAccounts(const Json::Value &users, std::vector<NetGateHelper::Account_Info> &out, bool &wellFormed)
{
    for (const Json::Value &element : users) {
        if (!element.isObject()) {
            wellFormed = false;
            return;
        }
        // A new record for each element, so a missing key cannot carry over the previous account's
        // value.
        NetGateHelper::Account_Info info;
        json_read::text(element, "account", info.account);
        json_read::text(element, "nickname", info.nickname);
        json_read::int32(element, "loginType", info.loginType);
        json_read::int32(element, "vipcount", info.vipcount);
        out.push_back(info);
    }
}

// Reads the sign-in answer's data: the token on success, the accounts on
// status 1010.
void readSignIn(const Endpoint &endpoint, const Json::Value &root, NetGateHelper::User_Base_Data &result,
                bool readsAccounts)
{
    const Json::Value *data = json_read::object(root, "data");
    if (data == nullptr)
        return;
    // The code was set from the answer's "status" by call(), which must have run before.
    if (result.code == 0) {
        json_read::text(*data, "token", result.token);
    } else if (result.code == 1010 && readsAccounts) {
        const Json::Value *users = json_read::array(*data, "users");
        if (users == nullptr)
            return;
        bool wellFormed = true;
        readAccounts(*users, result.users, wellFormed);
        if (!wellFormed) {
            // Clears the whole record, including status 1010 and the accounts already added. The
            // failure has to be written after this, or the reset would wipe it out.
            result = NetGateHelper::User_Base_Data();
            UserCenterInterface::setNotJson(endpoint, outcomeOf(result));
        }
    }
}

// The number is the base of three codes: call() reports 8403001 for a transport failure, 8403002
// for an empty answer and 8403003 for one that is not a JSON object. The three texts follow the
// same order.
const Endpoint kLoginStandard{HostRole::Login,
                              HttpMethod::Get,
                              "/api/login/standard",
                              {8403001, "网络出了小状况，请重新用账号密码登录！",
                               "刚刚服务器开了小差，请重新用账号密码登录！",
                               "刚刚服务器开了小差，请重新用账号密码登录！ "}};
const Endpoint kLoginPhone{HostRole::Login,
                           HttpMethod::Post,
                           "/login/phone",
                           {8403010, "网络出了小状况，请重新用手机号码登录！",
                            "刚刚服务器开了小差，请重新用手机号码登录！",
                            "刚刚服务器开了小差，请重新用手机号码登录！"}};
// Same address as kLoginPhone; the separate entry gives the account choice its own codes, 8403034
// to 8403036, and its own texts.
const Endpoint kLoginPhoneAccount{HostRole::Login,
                                  HttpMethod::Post,
                                  "/login/phone",
                                  {8403034, "网络出了小状况，重新选择账号登录！",
                                   "刚刚服务器开了小差，重新选择账号登录！", "刚刚服务器开了小差，重新选择账号登录！"}};
const Endpoint kPersonalInfo{HostRole::Login,
                             HttpMethod::Get,
                             "/api/userInfo/mine",
                             {8403148, "网络出了小状况，资料获取失败，请刷新界面！",
                              "刚刚服务器开了小差，资料个人获取失败，请刷新界面！",
                              "刚刚服务器开了小差，资料个人获取失败，请刷新界面！"}};
const Endpoint kSmsVerify{HostRole::Login,
                          HttpMethod::Post,
                          "/verify/sms/verify",
                          {8403154, "网络出了小状况，校验短信验证码，请重新获取短信验证码后重新登录！",
                           "刚刚服务器开了小差，校验短信验证码，请重新获取短信验证码后重新登录！",
                           "刚刚服务器开了小差，校验短信验证码，请重新获取短信验证码后重新登录！"}};
const Endpoint kPutLog{HostRole::Collector, HttpMethod::Get, "/api/pclog/putLog", {}};

} // namespace

// Encodes a copy of the value; the key is sent as written. Pairs keep the order in which they were
// added.
Params &Params::text(const char *key, const std::string &value)
{
    std::string encoded = value;
    urlencode(encoded);
    m_pairs.emplace_back(key, encoded);
    return *this;
}

// Decimal digits and a minus sign need no encoding, so the value skips urlencode().
Params &Params::number(const char *key, int64_t value)
{
    m_pairs.emplace_back(key, std::to_string(value));
    return *this;
}

Params &Params::tokenAndTerminal(const std::string &token)
{
    return text("token", token).number("terminalType", 1);
}

// Goes through GetInstance(), so it must not be used while the constructor is still running:
// entering the initialisation of the static again would be undefined behaviour.
Params &Params::deviceParams()
{
    const UserCenterInterface *context = UserCenterInterface::GetInstance();
    return number("list", context->localIpNumber())
        .text("pcMac", context->macText())
        .text("clientVersion", context->clientVersion());
}

// Takes pairs over without encoding them again; a raw "&" inside a value would be read as the
// start of a new pair. For "&nickname=Tom" the empty piece before the "&" is dropped and the pair
// nickname, Tom is added.
Params &Params::encodedPairs(const std::string &pairs)
{
    // Encoded values hold no "&" or "=", so splitting recovers the pairs.
    size_t start = 0;
    // Ends because `start` becomes size + 1 after the last piece. A start equal to the size is
    // still valid for substr() and gives an empty piece, as after the last "&" of "a=1&".
    while (start <= pairs.size()) {
        size_t end = pairs.find('&', start);
        if (end == std::string::npos)
            end = pairs.size();
        const std::string pair = pairs.substr(start, end - start);
        if (!pair.empty()) {
            // Splits at the first "=". A piece without one becomes a key with an empty value,
            // which joined() writes as "key=".
            const size_t equals = pair.find('=');
            if (equals == std::string::npos)
                m_pairs.emplace_back(pair, std::string());
            else
                m_pairs.emplace_back(pair.substr(0, equals), pair.substr(equals + 1));
        }
        start = end + 1;
    }
    return *this;
}

// Gives "a=1&b=2", or an empty string without pairs. Nothing is encoded here, so values must
// already be encoded when they enter m_pairs.
std::string Params::joined() const
{
    std::string out;
    for (const auto &pair : m_pairs) {
        if (!out.empty())
            out += '&';
        out += pair.first + '=' + pair.second;
    }
    return out;
}

// The instance is never deleted, so workers still running at exit do not lose it.
UserCenterInterface *UserCenterInterface::GetInstance()
{
    // Built once, by whichever worker runs the first request; complete before
    // any worker uses it.
    static UserCenterInterface *instance = new UserCenterInterface;
    return instance;
}

// Runs once, so a network change later in the session does not alter the device parameters. The
// other non-static methods are const, which lets workers read these members without a lock.
UserCenterInterface::UserCenterInterface()
{
    const LocalDevice device = localDevice();
    m_localIpNumber = device.ipNumber;
    m_macText = device.mac;
    m_clientVersion = CThreadManageObj::GetInstance()->GetCurVersion();
}

// Ends in a slash, unlike baseOf(), whose result is joined to endpoint paths that begin with one.
std::string UserCenterInterface::resourceBase() const
{
    return ClientConfig::instance().apiBaseUrl(ClientConfig::ApiHost::Resource).toStdString() + "/";
}

int64_t UserCenterInterface::ipv4Number(const std::string &dotted)
{
    const QStringList parts = QString::fromStdString(dotted).split(QLatin1Char('.'));
    int64_t number = 0;
    for (int i = 0; i < parts.size(); ++i) {
        bool ok = false;
        const uint part = parts.at(i).toUInt(&ok);
        const int shift = 8 * (3 - i);
        // The part is widened to 64 bits before the shift, since 192 << 24 does not fit a signed
        // 32-bit number.
        if (ok && shift >= 0)
            number += static_cast<int64_t>(part) << shift;
    }
    return number;
}

std::string UserCenterInterface::baseOf(HostRole role) const
{
    const ClientConfig &config = ClientConfig::instance();
    switch (role) {
    case HostRole::Main:
        return config.apiBaseUrl(ClientConfig::ApiHost::Main).toStdString();
    case HostRole::Classroom:
        return config.apiBaseUrl(ClientConfig::ApiHost::Classroom).toStdString();
    case HostRole::Login:
        return config.apiBaseUrl(ClientConfig::ApiHost::Login).toStdString();
    case HostRole::Resource:
        return config.apiBaseUrl(ClientConfig::ApiHost::Resource).toStdString();
    case HostRole::Collector:
        return "http://" + config.logCollector().authority().toStdString();
    }
    return std::string();
}

void UserCenterInterface::setNotJson(const Endpoint &endpoint, OutcomeRef outcome)
{
    const FailureTexts &texts = endpoint.failures;
    // With a base of 8403010 this gives 8403012. An endpoint whose base is 0 reports -2.
    setFailure(outcome, texts.codeBase != 0 ? texts.codeBase + 2 : -2, texts.notJson);
}

// Checks in a fixed order: transport, empty body, then JSON object. Each failure writes its own
// code and returns at once, so a later check never overwrites an earlier one.
bool UserCenterInterface::call(const Endpoint &endpoint, const Params &params, OutcomeRef outcome,
                               Json::Value &root) const
{
    std::string url = baseOf(endpoint.host) + endpoint.path;
    std::string response;
    int result = 0;
    if (endpoint.method == HttpMethod::Get) {
        if (!params.empty())
            url += '?' + params.joined();
        result = CHttpClient::GetInstance()->Gets(url, &response);
    } else {
        // A Post carries terminalType in the address and not in the form, so the methods that post
        // do not add it to their own pairs.
        if (endpoint.method == HttpMethod::Post)
            url += "?terminalType=1";
        result = CHttpClient::GetInstance()->Posts(url, params.joined(), &response);
    }

    const FailureTexts &texts = endpoint.failures;
    if (result != 0) {
        // Without a code base the HTTP client's own result is passed on as the code.
        setFailure(outcome, texts.codeBase != 0 ? texts.codeBase : result, texts.network);
        return false;
    }
    if (response.empty()) {
        setFailure(outcome, texts.codeBase != 0 ? texts.codeBase + 1 : -1, texts.emptyAnswer);
        return false;
    }
    root = Json::Value();
    const bool parsed = json_read::parse(response, root);
    // A body that does not parse, the text "null", and a root that is not an
    // object are all answers that are not JSON objects.
    if (!parsed || !root.isObject()) {
        // Empties `root` so that the caller is not left with a partly read or non-object value.
        root = Json::Value();
        setNotJson(endpoint, outcome);
        return false;
    }
    // The return value is ignored on purpose of the contract: an answer with a non-zero status
    // still counts as read, and the caller must test the code itself.
    parseResponseHeader(root, outcome);
    return true;
}

bool UserCenterInterface::parseResponseHeader(const Json::Value &root, OutcomeRef outcome)
{
    // call() has already turned away a null root; this serves callers that parse an answer
    // themselves.
    if (root.isNull()) {
        setFailure(outcome, -2, "json解析失败，返回信息出错");
        return false;
    }
    int64_t status = 0;
    // When no status is read, the code keeps the value the record came with, so a reused record
    // can show an old code. The casts keep the low 32 bits: 4294967297 becomes 1.
    if (json_read::int64(root, "status", status))
        outcome.code = static_cast<int>(static_cast<uint32_t>(status));
    json_read::text(root, "msg", outcome.msg);
    json_read::text(root, "messageId", outcome.messageId);
    return outcome.code == 0 && json_read::object(root, "data") != nullptr;
}

// Expects the finished digest, as passwordDigest() makes it; here it is only URL-encoded, which
// matters because Base64 text can contain "+" and "/".
void UserCenterInterface::loginStandard(const std::string &account, const std::string &passwordDigest,
                                        NetGateHelper::User_Base_Data &result) const
{
    Params params;
    params.text("account", account).text("password", passwordDigest).number("terminalType", 1).deviceParams();
    Json::Value root;
    if (call(kLoginStandard, params, outcomeOf(result), root))
        readSignIn(kLoginStandard, root, result, true);
}

void UserCenterInterface::loginPhone(const std::string &phone, const std::string &code,
                                     NetGateHelper::User_Base_Data &result) const
{
    Params params;
    params.text("phone", phone).text("code", code);
    Json::Value root;
    if (call(kLoginPhone, params, outcomeOf(result), root))
        readSignIn(kLoginPhone, root, result, true);
}

void UserCenterInterface::loginPhoneAccount(const std::string &phone, const std::string &code,
                                            const std::string &platformType, const std::string &account,
                                            const std::string &nickname, const std::string &passwordDigest,
                                            NetGateHelper::User_Base_Data &result) const
{
    Params params;
    params.text("phone", phone).text("code", code);
    // Without an account the digest is sent and platformType is ignored; with an account the
    // digest is left out.
    if (account.empty()) {
        params.text("password", passwordDigest);
    } else {
        if (!platformType.empty())
            params.text("platformType", platformType);
        params.text("account", account);
    }
    params.text("nickname", nickname);
    Json::Value root;
    // Passes false, so a status of 1010 is left in the record without reading any accounts.
    if (call(kLoginPhoneAccount, params, outcomeOf(result), root))
        readSignIn(kLoginPhoneAccount, root, result, false);
}

void UserCenterInterface::GetPersonalInfo(const std::string &token, NetGateHelper::User_Base_Data &result) const
{
    // Set before the request, so the record holds the token even when the request fails.
    result.token = token;
    Params params;
    params.tokenAndTerminal(token);
    Json::Value root;
    // call() also returns true for a refused request, hence the second test; the profile is read
    // only at status 0.
    if (!call(kPersonalInfo, params, outcomeOf(result), root) || result.code != 0)
        return;
    const Json::Value *data = json_read::object(root, "data");
    const Json::Value *detail = data != nullptr ? json_read::object(*data, "userDetail") : nullptr;
    if (detail == nullptr)
        return;
    json_read::text(*detail, "account", result.account);
    json_read::int64(*detail, "uid", result.uid);
    json_read::text(*detail, "headImg", result.headImg);
    json_read::text(*detail, "qq", result.qq);
    json_read::text(*detail, "email", result.email);
    json_read::text(*detail, "phone", result.phone);
    json_read::text(*detail, "nickname", result.nickname);
}

void UserCenterInterface::smsVerify(const std::string &phone, const std::string &code, Sms_Verify_Result &result) const
{
    Params params;
    params.text("phone", phone).text("code", code);
    Json::Value root;
    // The return value is not needed: the record already holds the server's status or the local
    // failure.
    call(kSmsVerify, params, outcomeOf(result), root);
}

void UserCenterInterface::putLog(const std::string &userId, const std::string &version, const std::string &errCode,
                                 const std::string &errLevel, NetGateHelper::Request_Result &result) const
{
    Params params;
    params.text("userId", userId).text("version", version).text("errcode", errCode).text("errlevel", errLevel);
    std::string response;
    const std::string url = baseOf(HostRole::Collector) + kPutLog.path + '?' + params.joined();
    const int code = CHttpClient::GetInstance()->Gets(url, &response);
    // On success the record is left untouched and the response is dropped, whatever it says.
    if (code != 0)
        setFailure(outcomeOf(result), code, kPutLog.failures.network);
}

std::string passwordDigest(const std::string &password)
{
    // The encoding is part of the digest: "é" is one byte in Latin-1 but two in UTF-8, so another
    // conversion would give a different result for the same password.
    const QByteArray latin1 = QString::fromStdString(password).toLatin1();
    const QByteArray digest = QCryptographicHash::hash(latin1, QCryptographicHash::Md5);
    // The 16 digest bytes make 24 Base64 characters, of which the last two are padding and are
    // left off.
    return digest.toBase64(QByteArray::OmitTrailingEquals).toStdString();
}
