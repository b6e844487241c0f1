// Endpoint methods of the live classroom: entering it, controlling it, the
// students' colour tags and the chat filter, the raise-hand queue, microphone
// invitations, flowers and classmate profiles. All talk to the classroom host.
// Every text value travels percent-encoded and parameters are built without a
// fixed buffer, so long ids or names arrive whole.

#include "classroom_results.h"
#include "json_read.h"
#include "user_center_interface.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <json/value.h>

using namespace NetGateHelper;

namespace {

// The one place that names the host for the constants below; changing it moves every endpoint of
// this table.
constexpr HostRole kRoom = HostRole::Classroom;

// The last member of an Endpoint is its failure entry. Most entries here have a number and three
// texts, some have a number alone, and two are empty braces, so code that shows these texts has to
// expect missing ones.
const Endpoint kLiveEnter{kRoom,
                          HttpMethod::Get,
                          "/api/live/enter",
                          {8403103, "网络出了小状况，进入教室失败，请重新进入教室！",
                           "刚刚服务器开了小差，进入教室失败，请重新进入教室！ ",
                           "刚刚服务器开了小差，进入教室失败，请重新进入教室！"}};
const Endpoint kLoginSign{kRoom,
                          HttpMethod::Get,
                          "/api/live/qcloud/get-login-sign",
                          {8403022, "网络出了小状况，未获取到腾讯云签名，请重新登录！",
                           "刚刚服务器开了小差，未获取到腾讯云签名，请重新登录！",
                           "刚刚服务器开了小差，未获取到腾讯云签名，请重新登录！"}};
const Endpoint kPublishType{kRoom,
                            HttpMethod::Post,
                            "/api/live/qcloud/get-publish-type",
                            {8403142, "网络出了小状况，获取播放方式失败，请重新尝试进入课堂!!",
                             "刚刚服务器开了小差，获取播放方式失败，请重新尝试进入课堂!!",
                             "刚刚服务器开了小差，获取播放方式失败，请重新尝试进入课堂!!"}};

const Endpoint kLiveStart{kRoom,
                          HttpMethod::Get,
                          "/api/live/start",
                          {8403112, "网络出了小状况，请尝试重新上课！", "刚刚服务器开了小差，请尝试重新上课！",
                           "刚刚服务器开了小差，请尝试重新上课！"}};
// A number without texts: a failed stop has no wording of its own here, unlike a failed start.
const Endpoint kLiveStop{kRoom, HttpMethod::Post, "/api/live/stop", {8403115}};
const Endpoint kMuteCancel{kRoom,
                           HttpMethod::Get,
                           "/api/live/mute/cancel",
                           {8403118, "网络出了小状况，请尝试重新取消教室禁言！",
                            "刚刚服务器开了小差，请尝试重新取消教室禁言！",
                            "刚刚服务器开了小差，请尝试重新取消教室禁言！"}};
const Endpoint kMuteActivate{kRoom,
                             HttpMethod::Get,
                             "/api/live/mute/activate",
                             {8403121, "网络出了小状况，请尝试重新打开教室禁言！",
                              "刚刚服务器开了小差，请尝试重新打开教室禁言！",
                              "刚刚服务器开了小差，请尝试重新打开教室禁言！"}};
const Endpoint kFunctionConfig{kRoom,
                               HttpMethod::Get,
                               "/api/course/update-function-config",
                               {8403136, "网络出了小状况，更新设置失败，请等待响应！",
                                "刚刚服务器开了小差，更新设置失败，请等待服务器响应！",
                                "刚刚服务器开了小差，更新设置失败，请等待服务器响应！"}};
const Endpoint kAnnouncement{kRoom,
                             HttpMethod::Get,
                             "/api/course/modify-chatroom-announcement",
                             {8403157, "网络出了小状况，修改公告失败，请重新提交！",
                              "刚刚服务器开了小差，修改公告失败，请重新提交！",
                              "刚刚服务器开了小差，修改公告失败，请重新提交！"}};

const Endpoint kTagAddOrModify{kRoom,
                               HttpMethod::Get,
                               "/api/user-tag/add-or-modify",
                               {8403127, "网络出了小状况，请尝试重新标记学员！",
                                "刚刚服务器开了小差，请尝试重新标记学员！",
                                "刚刚服务器开了小差，请尝试重新标记学员！"}};
const Endpoint kTagBatchQuery{kRoom,
                              HttpMethod::Get,
                              "/api/user-tag/batch-query",
                              {8403130, "网络出了小状况，学员标记（颜色）获取失败，请刷新列表！",
                               "刚刚服务器开了小差，学员标记（颜色）获取失败，请刷新列表！",
                               "刚刚服务器开了小差，学员标记（颜色）获取失败，请刷新列表！"}};
// The failure entry is left empty. getMsgFilterConfig does not keep the outcome that call reports
// on failure but derives one from an empty answer.
const Endpoint kMsgFilterConfig{kRoom, HttpMethod::Get, "/api/interaction/getMsgFilterConfig", {}};

const Endpoint kRaiseHand{kRoom,
                          HttpMethod::Get,
                          "/api/interaction/raise-hand",
                          {8403055, "网络出了小状况，请重新申请上麦！", "刚刚服务器开了小差，请重新申请上麦！",
                           "刚刚服务器开了小差，请重新申请上麦！"}};
const Endpoint kAgreeInChannel{kRoom,
                               HttpMethod::Get,
                               "/api/interaction/agree-in-channel",
                               {8403058, "网络出了小状况，请重新提学生上麦！", "刚刚服务器开了小差，请重新提学生上麦！",
                                "刚刚服务器开了小差，请重新提学生上麦！"}};
const Endpoint kOutChannel{kRoom,
                           HttpMethod::Get,
                           "/api/interaction/out-channel",
                           {8403061, "网络出了小状况，请重新尝试下麦！", "刚刚服务器开了小差，请重新尝试下麦！",
                            "刚刚服务器开了小差，请重新尝试下麦！"}};
const Endpoint kKickStudent{kRoom, HttpMethod::Get, "/api/interaction/kick-student", {8403064}};
const Endpoint kInviteStudent{kRoom,
                              HttpMethod::Get,
                              "/api/interaction/invite-student",
                              {8403067, "网络出了小状况，请重新尝试拉学员上麦！",
                               "刚刚服务器开了小差，请重新尝试拉学员上麦！",
                               "刚刚服务器开了小差，请重新尝试拉学员上麦！"}};
const Endpoint kInChannel{kRoom, HttpMethod::Get, "/api/interaction/in-channel", {8403070}};
const Endpoint kQueryRaiseHandList{kRoom,
                                   HttpMethod::Get,
                                   "/api/interaction/query-raiseHandList",
                                   {8403082, "网络出了小状况，请刷新麦序列表！", "刚刚服务器开了小差，请刷新麦序列表！",
                                    "刚刚服务器开了小差，请刷新麦序列表！"}};

const Endpoint kPushStreamFail{kRoom, HttpMethod::Get, "/api/interaction/push-stream-fail", {8403073}};
const Endpoint kAcceptInvite{kRoom, HttpMethod::Get, "/api/interaction/accept-invite", {8403076}};
const Endpoint kRejectInvite{kRoom, HttpMethod::Get, "/api/interaction/reject-invite", {8403079}};

// Same path and method as kSendChapterFlower. The two stay separate because their failure entries
// differ: this one is empty, the other has a number and texts.
const Endpoint kSendFlower{kRoom, HttpMethod::Get, "/api/interaction/send-flower", {}};
const Endpoint kSendChapterFlower{kRoom,
                                  HttpMethod::Get,
                                  "/api/interaction/send-flower",
                                  {8403139, "网络出了小状况，送花失败，请尝试重新送花！",
                                   "刚刚服务器开了小差，送花失败，请尝试重新送花！",
                                   "刚刚服务器开了小差，送花失败，请尝试重新送花！"}};
const Endpoint kOthersInfo{kRoom,
                           HttpMethod::Get,
                           "/api/interaction/get-others-info",
                           {8403133, "网络出了小状况，资料获取失败！", "刚刚服务器开了小差，资料获取失败！",
                            "刚刚服务器开了小差，资料获取失败！"}};

// A 64-bit integer key written in decimal, or a string key taken as it is.
void idText(const Json::Value &parent, const char *key, std::string &out)
{
    // The integer form is tried first, and number is used only if that read succeeded. An id sent
    // as 12345 becomes "12345", while one sent as the string "00123" keeps its leading zeros.
    int64_t number = 0;
    if (json_read::int64(parent, key, number))
        out = std::to_string(number);
    else
        json_read::text(parent, key, out);
}

std::string localText(int64_t milliseconds, const QString &format)
{
    // The input is in milliseconds and Qt wants seconds, so the remainder is cut off:
    // 1526814000999 becomes 1526814000, which "hh:mm" shows as 19:00 on a machine set to UTC+8.
    // Qt::LocalTime makes the text depend on the time zone of the machine.
    return QDateTime::fromSecsSinceEpoch(milliseconds / 1000, Qt::LocalTime).toString(format).toStdString();
}

// "2018/05/20 19:00-21:00" from the three times of a chapter, or nothing
// unless all three are there.
std::string lessonTimeText(const Json::Value &chapter)
{
    int64_t startDate = 0;
    int64_t startTime = 0;
    int64_t endTime = 0;
    // The reads are joined by ||, so the first missing time ends the chain and an empty text is
    // returned instead of a half-filled one.
    if (!json_read::int64(chapter, "startDate", startDate) || !json_read::int64(chapter, "startTime", startTime) ||
        !json_read::int64(chapter, "endTime", endTime))
        return std::string();
    // The date is taken from startDate and the clock times from the other two values. A lesson
    // that ends after midnight therefore shows the start day alone, as in "2018/05/20
    // 23:00-01:00".
    return localText(startDate, QStringLiteral("yyyy/MM/dd")) + ' ' + localText(startTime, QStringLiteral("hh:mm")) +
           '-' + localText(endTime, QStringLiteral("hh:mm"));
}

// Reads one chapter out of the object that holds several. If the key is absent, out is left
// untouched, so the caller sees the values the record had before.
void readChapter(const Json::Value &chapterInfo, const char *key, Live_Chapter_Info &out)
{
    const Json::Value *chapter = json_read::object(chapterInfo, key);
    if (chapter == nullptr)
        return;
    json_read::int32(*chapter, "id", out.id);
    // Assigned unconditionally: a chapter without a complete set of times gets an empty timeText,
    // even if the record held one before.
    out.timeText = lessonTimeText(*chapter);
    json_read::text(*chapter, "title", out.title);
    json_read::decimalText(*chapter, "liveStatusDicFk", out.liveStatusDicFk);
}

// One queue entry, always read into a fresh record. An account id that is no
// 32-bit integer is left empty rather than cut to another member's id.
Raise_Hand_Info readRaiseHandEntry(const Json::Value &element, bool withHeadIcon)
{
    Raise_Hand_Info entry;
    int accid = 0;
    if (json_read::int32(element, "accid", accid))
        entry.accid = std::to_string(accid);
    json_read::text(element, "nickname", entry.nickname);
    json_read::int32(element, "status", entry.status);
    // The icon is read for the queue delivered on entering the room; the queue requests pass false
    // and leave headIcon as constructed.
    if (withHeadIcon)
        json_read::text(element, "headIcon", entry.headIcon);
    return entry;
}

// Appends to out without clearing it. A result object reused for a second request would hold the
// old queue followed by the new one, so pass a fresh one when just the current queue is wanted.
void readRaiseHandList(const Json::Value &data, bool withHeadIcon, std::vector<Raise_Hand_Info> &out)
{
    const Json::Value *list = json_read::array(data, "raiseHandList");
    if (list == nullptr)
        return;
    for (const Json::Value &element : *list)
        out.push_back(readRaiseHandEntry(element, withHeadIcon));
}

// Fills the part of the classroom answer that is kept in roomInfo, including the waiting queue.
// The keys lie directly in data, not in a nested room object.
void readRoom(const Json::Value &data, User_Live_Classroom_Data &result)
{
    Live_Room_Info &room = result.roomInfo;
    json_read::text(data, "role", room.role);
    json_read::text(data, "chatroomId", room.chatroomId);
    json_read::text(data, "announcement", room.announcement);
    json_read::boolean(data, "allowRaiseHand", room.allowRaiseHand);
    json_read::boolean(data, "allowShowSysNotice", room.allowShowSysNotice);
    json_read::boolean(data, "allowJoinQQGroup", room.allowJoinQQGroup);
    json_read::boolean(data, "allowSendPicture", room.allowSendPicture);
    readRaiseHandList(data, true, room.raiseHandList);
}

// Turns the data object of the enter answer into the result. The nested lists and objects are each
// optional: a missing one is skipped and the rest is still read.
void readClassroom(const Json::Value &data, User_Live_Classroom_Data &result)
{
    readRoom(data, result);
    json_read::int32(data, "permission", result.permission);
    json_read::text(data, "mainTeacherName", result.mainTeacherName);
    json_read::text(data, "supervisoryTelephone", result.supervisoryTelephone);
    json_read::int64(data, "publishUser", result.publishUser);
    // Read into a local integer first, because the field is an enum. The cast happens only after a
    // successful read, and it does not check that the number matches a known enumerator.
    int publishType = 0;
    if (json_read::low32(data, "publishType", publishType))
        result.publishType = PublishType(publishType);
    json_read::boolean(data, "mute", result.mute);
    json_read::int32(data, "chapterTime", result.chapterTime);

    if (const Json::Value *managers = json_read::array(data, "managers")) {
        for (const Json::Value &element : *managers) {
            // Declared inside the loop so that each manager starts from defaults; outside it, an
            // entry without a role would inherit the role of the previous one.
            Manager_Info manager;
            json_read::int64(element, "accid", manager.accid);
            json_read::int32(element, "role", manager.role);
            result.managers.push_back(manager);
        }
    }
    if (const Json::Value *qualities = json_read::array(data, "teachQualityInfo")) {
        for (const Json::Value &element : *qualities) {
            TeachQuality_Info quality;
            json_read::text(element, "nickName", quality.nickName);
            int userId = 0;
            // The id arrives as a number but is stored as text, so 1001 becomes "1001". If it is
            // not a 32-bit integer, the teacher is still added, with userId left as constructed.
            if (json_read::int32(element, "userId", userId))
                quality.userId = std::to_string(userId);
            result.teachQualityInfo.push_back(quality);
        }
    }
    if (const Json::Value *teacher = json_read::object(data, "teacherInfo")) {
        json_read::text(*teacher, "teacherIMAccount", result.teacherInfo.teacherIMAccount);
        json_read::text(*teacher, "teacherNickName", result.teacherInfo.teacherNickName);
        json_read::text(*teacher, "teacherHeadIcon", result.teacherInfo.teacherHeadIcon);
    }
    // Both chapters come from the same parent object and are independent of each other: either may
    // be missing without affecting the other.
    if (const Json::Value *chapters = json_read::object(data, "chapterInfo")) {
        readChapter(*chapters, "nextChapter", result.nextChapter);
        readChapter(*chapters, "publishChapter", result.publishChapter);
    }
}

// Reads the same four switches as readRoom, but into the record returned after a settings change.
// A switch added to one of the two functions probably belongs in the other too.
void readSwitches(const Json::Value &data, Function_Config_Info &config)
{
    json_read::boolean(data, "allowRaiseHand", config.allowRaiseHand);
    json_read::boolean(data, "allowShowSysNotice", config.allowShowSysNotice);
    json_read::boolean(data, "allowJoinQQGroup", config.allowJoinQQGroup);
    json_read::boolean(data, "allowSendPicture", config.allowSendPicture);
}

void readTagPage(const Json::Value &data, UserTag_Result &result)
{
    // Without a userTags array the page counts as absent, and totalPage is not read either.
    const Json::Value *tags = json_read::array(data, "userTags");
    if (tags == nullptr)
        return;
    json_read::int32(data, "totalPage", result.totalPage);
    for (const Json::Value &element : *tags) {
        User_Tag_Info tag;
        idText(element, "teacherId", tag.teacherId);
        idText(element, "studentId", tag.studentId);
        json_read::decimalText(element, "tagValue", tag.tagValue);
        // The map is keyed by student, and emplace does not overwrite. If student "42" appears
        // with tagValue 1 and then with 3, the 1 stays. The same holds for a result that already
        // contains an earlier page: its entries win, while totalPage is replaced.
        result.userTags.emplace(tag.studentId, tag); // the first entry of a student stays
    }
}

void readFilterSettings(const Json::Value &data, RspMsgFilterConfig &result)
{
    json_read::boolean(data, "openGlobalFilter", result.openGlobalFilter);
    json_read::boolean(data, "openVipFilter", result.openVipFilter);
    json_read::boolean(data, "openLocalFilter", result.openLocalFilter);
    json_read::int32(data, "msgFrequency", result.msgFrequency);
    json_read::int32(data, "minMsgLength", result.minMsgLength);
    json_read::boolean(data, "isWhitelist", result.isWhitelist);
    if (const Json::Value *accids = json_read::array(data, "accids")) {
        for (const Json::Value &element : *accids) {
            // asInt64 would turn a null element into 0 and fail on a string, so the type is tested
            // first. Elements that are not 64-bit integers are left out of the list, including ids
            // sent as strings.
            if (element.isInt64())
                result.accids << QString::number(element.asInt64());
        }
    }
}

void readProfile(const Json::Value &data, User_Base_Data &result)
{
    json_read::text(data, "account", result.account);
    json_read::text(data, "nickname", result.nickname);
    json_read::text(data, "headImg", result.headImg);
    json_read::text(data, "qq", result.qq);
    json_read::text(data, "email", result.email);
    json_read::text(data, "phone", result.phone);
    // The uid is read as text and then converted, so it needs a local string; result.uid changes
    // only if the text could be read.
    std::string uid;
    if (json_read::text(data, "uid", uid))
        result.uid = json_read::leadingDecimal(uid);
}

// The parameters the queue requests share after the token.
Params &roomParams(Params &params, int courseId, int classId)
{
    // Returns the same Params object it was given, so calls can be chained. Both ids are plain
    // integers, which means a swapped pair compiles: course first, class second.
    return params.number("courseId", courseId).number("classId", classId);
}

// The closing pair shared by the queue, invitation, settings, announcement, flower and profile
// requests. Not every endpoint uses it: the mute and tag requests end without it.
Params &clientTail(Params &params)
{
    return params.number("clientType", 1).number("terminalType", 1);
}

// Second half of a queue request: sends the finished parameters and reads the queue from the
// answer. The code is not checked, so a queue delivered with a nonzero code is still stored. Head
// icons are not read here.
void queueCall(const UserCenterInterface &api, const Endpoint &endpoint, Params &params, Raise_Hand_Result &result)
{
    Json::Value root;
    if (!api.call(endpoint, params, outcomeOf(result), root))
        return;
    if (const Json::Value *data = json_read::object(root, "data"))
        readRaiseHandList(*data, false, result.raiseHandList);
}

// The queue actions open with the token and "terminalType=1"; reading the
// queue opens with the token alone.
enum class QueueOpening { TokenAndTerminal, TokenOnly };

// First half of a queue request: builds the parameters, then passes them to the four-argument
// overload above. For course 7 and class 3, reading the queue adds the token, courseId=7,
// classId=3, clientType=1 and terminalType=1, in that order.
void queueCall(const UserCenterInterface &api, const Endpoint &endpoint, QueueOpening opening, const std::string &token,
               int courseId, int classId, const std::string *studentId, Raise_Hand_Result &result)
{
    Params params;
    if (opening == QueueOpening::TokenOnly)
        params.text("token", token);
    else
        params.tokenAndTerminal(token);
    roomParams(params, courseId, classId);
    // Null means that the action concerns no particular student and the parameter is left out. An
    // empty string is not null and is still added.
    if (studentId != nullptr)
        params.text("studentId", *studentId);
    queueCall(api, endpoint, clientTail(params), result);
}

// For requests whose answer is of interest only for its outcome. It is a template because the
// callers pass different result types; a Record must be one that outcomeOf accepts.
template<class Record>
void headerOnly(const UserCenterInterface &api, const Endpoint &endpoint, const Params &params, Record &result)
{
    Json::Value root;
    api.call(endpoint, params, outcomeOf(result), root);
}

// Common body of the stream failure report and the two answers to an invitation. It adds the same
// parameters as a queue action without a student but reads no queue back.
void wheatCall(const UserCenterInterface &api, const Endpoint &endpoint, const std::string &token, int courseId,
               int classId, StudentWheat_Result &result)
{
    Params params;
    params.tokenAndTerminal(token);
    roomParams(params, courseId, classId);
    headerOnly(api, endpoint, clientTail(params), result);
}

} // namespace

void UserCenterInterface::liveEnter(const std::string &token, int courseId, int classId, bool teachFlag1,
                                    bool teachFlag2, int chapterId, User_Live_Classroom_Data &result) const
{
    // Both flags have to be set to enter as a teacher. With one of them false the request says
    // "learn", and a chapterId such as 12 is dropped further down.
    const bool teaching = teachFlag1 && teachFlag2;
    Params params;
    params.number("terminalType", 1).deviceParams().text("token", token);
    roomParams(params, courseId, classId).text("actionType", teaching ? "teach" : "learn").number("clientType", 1);
    // The value -1 stands for no chapter. A teacher may therefore enter without naming one, and
    // the parameter is then missing rather than sent as -1.
    if (teaching && chapterId != -1)
        params.number("chapterId", chapterId);
    Json::Value root;
    if (!call(kLiveEnter, params, outcomeOf(result), root))
        return;
    // The room's data is read whatever the status says.
    if (const Json::Value *data = json_read::object(root, "data"))
        readClassroom(*data, result);
}

void UserCenterInterface::getLoginSign(const std::string &token, LoginSign_Result &result) const
{
    Params params;
    params.tokenAndTerminal(token);
    Json::Value root;
    if (!call(kLoginSign, params, outcomeOf(result), root))
        return;
    // The code is not examined, so a caller should check result.code before relying on loginSign.
    if (const Json::Value *data = json_read::object(root, "data"))
        json_read::text(*data, "loginSign", result.loginSign);
}

// The request carries no token, and its terminalType is 0 where most requests here send 1.
void UserCenterInterface::getPublishType(int courseId, int classId, PublishType_Result &result) const
{
    Params params;
    params.number("courseId", courseId).number("terminalType", 0).number("clientType", 1).number("classId", classId);
    Json::Value root;
    if (!call(kPublishType, params, outcomeOf(result), root))
        return;
    int publishType = 0;
    const Json::Value *data = json_read::object(root, "data");
    // data is tested before it is dereferenced, and the enum is assigned only after a successful
    // read; otherwise result keeps the publishType it came with.
    if (data != nullptr && json_read::int32(*data, "publishType", publishType))
        result.publishType = PublishType(publishType);
}

// The publish type goes out as its number, and getPublishType and readClassroom cast received
// numbers back to the same enum. The enumerator values are thus part of the protocol and must not
// be renumbered.
void UserCenterInterface::liveStart(const std::string &token, int courseId, int classId, int chapterId,
                                    PublishType publishType, Request_Result &result) const
{
    Params params;
    params.number("terminalType", 1).text("token", token);
    roomParams(params, courseId, classId)
        .number("chapterId", chapterId)
        .number("terminalType", 0)
        .number("clientType", 1)
        .number("publishType", publishType);
    headerOnly(*this, kLiveStart, params, result);
}

// Takes the same ids as liveStart but no publish type, and goes out as a POST.
void UserCenterInterface::liveStop(const std::string &token, int courseId, int classId, int chapterId,
                                   Request_Result &result) const
{
    Params body;
    body.text("token", token);
    roomParams(body, courseId, classId)
        .number("chapterId", chapterId)
        .number("terminalType", 0)
        .number("clientType", 1);
    headerOnly(*this, kLiveStop, body, result);
}

// Differs from muteActivate in the endpoint alone; the parameters are the same, so a change to one
// usually belongs in the other.
void UserCenterInterface::muteCancel(const std::string &token, int courseId, int classId, Request_Result &result) const
{
    Params params;
    roomParams(params.tokenAndTerminal(token), courseId, classId);
    headerOnly(*this, kMuteCancel, params, result);
}

void UserCenterInterface::muteActivate(const std::string &token, int courseId, int classId,
                                       Request_Result &result) const
{
    Params params;
    roomParams(params.tokenAndTerminal(token), courseId, classId);
    headerOnly(*this, kMuteActivate, params, result);
}

void UserCenterInterface::updateFunctionConfig(const std::string &token, int courseId, int classId,
                                               ClassFunctionCode functionCode, FunctionConfig_Result &result) const
{
    Params params;
    roomParams(params.tokenAndTerminal(token), courseId, classId).number("functionCode", functionCode);
    clientTail(params);
    Json::Value root;
    // The call comes first because it fills result.code, which the second test reads. If either
    // test fails, config stays as the caller passed it, so a refused change does not alter the
    // switches there.
    if (!call(kFunctionConfig, params, outcomeOf(result), root) || result.code != 0)
        return;
    if (const Json::Value *data = json_read::object(root, "data"))
        readSwitches(*data, result.config);
}

void UserCenterInterface::modifyChatroomAnnouncement(const std::string &token, int courseId, int classId,
                                                     const std::string &announcement, Request_Result &result) const
{
    Params params;
    // The calls nest from the inside out: token, course and class, client tail, and last the
    // announcement.
    clientTail(roomParams(params.tokenAndTerminal(token), courseId, classId)).text("announcement", announcement);
    headerOnly(*this, kAnnouncement, params, result);
}

void UserCenterInterface::userTagAddOrModify(const std::string &token, int courseId, int classId,
                                             const std::string &studentId, int tagValue, Request_Result &result) const
{
    Params params;
    params.tokenAndTerminal(token).text("studentId", studentId);
    roomParams(params, courseId, classId).number("tagValue", tagValue);
    headerOnly(*this, kTagAddOrModify, params, result);
}

// Fetches one page per call. To get all tags, a caller repeats the request with further page
// indexes, using totalPage from the answer as the limit.
void UserCenterInterface::userTagBatchQuery(const std::string &token, int courseId, int classId, int pageIndex,
                                            int pageSize, UserTag_Result &result) const
{
    Params params;
    roomParams(params.tokenAndTerminal(token), courseId, classId)
        .number("pageIndex", pageIndex)
        .number("pageSize", pageSize);
    Json::Value root;
    if (!call(kTagBatchQuery, params, outcomeOf(result), root))
        return;
    // Read whatever the status says; the handler decides.
    if (const Json::Value *data = json_read::object(root, "data"))
        readTagPage(*data, result);
}

void UserCenterInterface::getMsgFilterConfig(const std::string &token, int courseId, int classId,
                                             RspMsgFilterConfig &result) const
{
    Params params;
    params.tokenAndTerminal(token).number("courseId", courseId);
    // With classId -1 the parameter is left out and the request names the course alone.
    if (classId != -1)
        params.number("classId", classId);
    Json::Value root;
    // Whatever kept an answer from being read (no transfer, nothing, not a
    // JSON object) is reported alike, as an answer that did not parse.
    if (!call(kMsgFilterConfig, params, outcomeOf(result), root))
        root = Json::Value();
    if (parseResponseHeader(root, outcomeOf(result)))
        readFilterSettings(*json_read::object(root, "data"), result);
}

// The queue actions differ in endpoint and in whether they name a student. Each passes its result
// on to be filled with the queue that the server sends back.
void UserCenterInterface::raiseHand(const std::string &token, int courseId, int classId,
                                    Raise_Hand_Result &result) const
{
    queueCall(*this, kRaiseHand, QueueOpening::TokenAndTerminal, token, courseId, classId, nullptr, result);
}

// The address of studentId is used just during the call and is not kept, so pointing at the
// caller's string is enough.
void UserCenterInterface::agreeInChannel(const std::string &token, int courseId, int classId,
                                         const std::string &studentId, Raise_Hand_Result &result) const
{
    queueCall(*this, kAgreeInChannel, QueueOpening::TokenAndTerminal, token, courseId, classId, &studentId, result);
}

void UserCenterInterface::outChannel(const std::string &token, int courseId, int classId,
                                     Raise_Hand_Result &result) const
{
    queueCall(*this, kOutChannel, QueueOpening::TokenAndTerminal, token, courseId, classId, nullptr, result);
}

void UserCenterInterface::kickStudent(const std::string &token, int courseId, int classId, const std::string &studentId,
                                      Raise_Hand_Result &result) const
{
    queueCall(*this, kKickStudent, QueueOpening::TokenAndTerminal, token, courseId, classId, &studentId, result);
}

void UserCenterInterface::inviteStudent(const std::string &token, int courseId, int classId,
                                        const std::string &studentId, Raise_Hand_Result &result) const
{
    queueCall(*this, kInviteStudent, QueueOpening::TokenAndTerminal, token, courseId, classId, &studentId, result);
}

void UserCenterInterface::inChannel(const std::string &token, int courseId, int classId,
                                    Raise_Hand_Result &result) const
{
    queueCall(*this, kInChannel, QueueOpening::TokenAndTerminal, token, courseId, classId, nullptr, result);
}

// The one queue request that opens with the token alone; it changes nothing in the parameters that
// follow.
void UserCenterInterface::queryRaiseHandList(const std::string &token, int courseId, int classId,
                                             Raise_Hand_Result &result) const
{
    queueCall(*this, kQueryRaiseHandList, QueueOpening::TokenOnly, token, courseId, classId, nullptr, result);
}

// This method and the two after it report back for the signed-in user, so they take no student id,
// and they return an outcome without a queue.
void UserCenterInterface::pushStreamFail(const std::string &token, int courseId, int classId,
                                         StudentWheat_Result &result) const
{
    wheatCall(*this, kPushStreamFail, token, courseId, classId, result);
}

void UserCenterInterface::acceptInvite(const std::string &token, int courseId, int classId,
                                       StudentWheat_Result &result) const
{
    wheatCall(*this, kAcceptInvite, token, courseId, classId, result);
}

void UserCenterInterface::rejectInvite(const std::string &token, int courseId, int classId,
                                       StudentWheat_Result &result) const
{
    wheatCall(*this, kRejectInvite, token, courseId, classId, result);
}

// Sends the nickname but no chapter, whereas sendChapterFlower sends the chapter and device
// parameters but no nickname. Both reach the same path, so the parameters are what tells the two
// requests apart.
void UserCenterInterface::sendFlower(const std::string &token, int courseId, int classId, const std::string &nickname,
                                     Request_Result &result) const
{
    Params params;
    params.text("token", token);
    roomParams(params, courseId, classId).text("nickname", nickname);
    clientTail(params).number("terminalType", 1);
    headerOnly(*this, kSendFlower, params, result);
}

void UserCenterInterface::sendChapterFlower(const std::string &token, int courseId, int classId, int chapterId,
                                            Request_Result &result) const
{
    Params params;
    roomParams(params.tokenAndTerminal(token), courseId, classId).number("chapterId", chapterId).deviceParams();
    headerOnly(*this, kSendChapterFlower, params, result);
}

void UserCenterInterface::getOthersInfo(const std::string &token, int courseId, int classId, const std::string &userId,
                                        User_Base_Data &result) const
{
    Params params;
    params.tokenAndTerminal(token);
    // A courseId of -1 leaves out both ids: with courseId -1 and classId 5, neither is sent. The
    // user id and the client tail are added in either case.
    if (courseId != -1)
        roomParams(params, courseId, classId);
    clientTail(params.text("userId", userId));
    Json::Value root;
    // Unlike liveEnter, this stops on a nonzero code, so the profile fields are filled only from a
    // successful answer.
    if (!call(kOthersInfo, params, outcomeOf(result), root) || result.code != 0)
        return;
    if (const Json::Value *data = json_read::object(root, "data"))
        readProfile(*data, result);
}
