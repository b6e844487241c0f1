// Endpoints about the signed-in user beyond signing in: changing the own
// nickname or head image, changing a teacher profile, sending feedback, asking
// the user's role and reading a teacher's own profile.

#include "json_read.h"
#include "user_center_interface.h"

namespace {

// Messages are shown to the user, so they stay in Chinese: the first blames the network, the other
// two the server.
const Endpoint kUpdateUserInfo{HostRole::Login,
                               HttpMethod::Post,
                               "/api/update/userInfo",
                               {8403085, "网络出了小状况，修改个人信息失败，请重新提交修改信息！",
                                "刚刚服务器开了小差，修改个人信息失败，请重新提交修改信息！",
                                "刚刚服务器开了小差，修改个人信息失败，请重新提交修改信息！"}};
// The generic scheme: the libcurl code, -1 for an empty answer, -2 for one that
// is not JSON.
const Endpoint kEditTeacherInfo{HostRole::Main, HttpMethod::Post, "/api/user/editInfoForTeacher", {}};
const Endpoint kSuggest{HostRole::Main,
                        HttpMethod::Get,
                        "/api/system/suggest",
                        {8403145, "网络出了小状况，请重新提交意见！", "刚刚服务器开了小差，请重新提交意见！",
                         "刚刚服务器开了小差，请重新提交意见！"}};
const Endpoint kGetRole{HostRole::Main,
                        HttpMethod::Get,
                        "/api/study/getRole",
                        {8403025, "网络出了小状况，未获取你的角色信息，请重新登录！",
                         "刚刚服务器开了小差，未获取你的角色信息，请重新登录！",
                         "刚刚服务器开了小差，未获取你的角色信息，请重新登录！"}};
const Endpoint kTeacherInfo{HostRole::Main, HttpMethod::Get, "/api/user/teacherInfo", {}};

// Copies a teacher's own profile into the record shared with other users, whose names differ from
// the answer's keys: "name" lands in nickname, "headIcon" in headImg and "teiId" in uid.
// teacherInfo calls it only after a status of 0.
void readTeacher(const Json::Value &teacher, NetGateHelper::User_Base_Data &result)
{
    json_read::text(teacher, "account", result.account);
    json_read::text(teacher, "name", result.nickname);
    // The answer carries this id as text while uid is a number, so it passes through a string
    // first. Without a readable "teiId" the uid keeps the value it had.
    std::string id;
    if (json_read::text(teacher, "teiId", id))
        result.uid = json_read::leadingDecimal(id);
    json_read::text(teacher, "headIcon", result.headImg);
    json_read::text(teacher, "qq", result.qq);
    json_read::text(teacher, "email", result.email);
    json_read::text(teacher, "phone", result.phone);
}

} // namespace

// The caller hands over params as finished key-value pairs. They go in through encodedPairs, after
// the token, so special characters in their values must already be escaped by then.
void UserCenterInterface::updateUserInfo(const std::string &token, const std::string &params,
                                         NetGateHelper::Modify_Info_Result &result) const
{
    Params body;
    body.text("token", token).encodedPairs(params);
    Json::Value root;
    // outcomeOf(result) hands call the part of the result that takes the code and message, so on a
    // false return the failure is already recorded and leaving early loses nothing.
    if (!call(kUpdateUserInfo, body, outcomeOf(result), root))
        return;
    // An answer without a "data" object leaves headImg as the caller passed it.
    if (const Json::Value *data = json_read::object(root, "data"))
        json_read::text(*data, "headImg", result.headImg);
}

void UserCenterInterface::editInfoForTeacher(const std::string &token, const std::string &params,
                                             NetGateHelper::Modify_Info_Result &result) const
{
    Params body;
    body.text("token", token).encodedPairs(params);
    Json::Value root;
    // The return value can be dropped: nothing beyond the outcome is read from this answer, and
    // call has put that into result.
    call(kEditTeacherInfo, body, outcomeOf(result), root);
}

void UserCenterInterface::suggest(const std::string &title, const std::string &content,
                                  NetGateHelper::Request_Result &result) const
{
    Params params;
    // Unlike the other requests here, this one carries no token, so the feedback is not tied to a
    // session by its parameters.
    params.text("title", title).number("terminalType", 1).text("content", content);
    Json::Value root;
    call(kSuggest, params, outcomeOf(result), root);
}

void UserCenterInterface::getRole(const std::string &token, NetGateHelper::User_Role_Result &result) const
{
    Params params;
    params.tokenAndTerminal(token);
    Json::Value root;
    if (!call(kGetRole, params, outcomeOf(result), root))
        return;
    // The role is written only when "data" is an object, so a caller should give it a start value
    // that differs from a real role.
    if (const Json::Value *data = json_read::object(root, "data"))
        json_read::int32(*data, "role", result.role);
}

void UserCenterInterface::teacherInfo(const std::string &token, NetGateHelper::User_Base_Data &result) const
{
    Params params;
    params.tokenAndTerminal(token);
    Json::Value root;
    // The order matters: call fills result.code, which the second test then reads. A refused
    // request can still return a readable answer, and its data must not reach the record.
    if (!call(kTeacherInfo, params, outcomeOf(result), root) || result.code != 0)
        return;
    const Json::Value *data = json_read::object(root, "data");
    // The teacher object sits one level inside "data", and data may be null here, so the
    // conditional keeps the null pointer from being dereferenced. If either level is absent, the
    // record keeps its profile fields.
    if (const Json::Value *teacher = data != nullptr ? json_read::object(*data, "teacher") : nullptr)
        readTeacher(*teacher, result);
}
