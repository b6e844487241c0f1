// Endpoints of the course family: the course lists, a course in depth with
// its chapters, enrolment, the watch history and the category tree.

#include "course_reading.h"
#include "json_read.h"
#include "user_center_interface.h"

using NetGateHelper::CATE_INFO;
using NetGateHelper::Course_Info;
using NetGateHelper::Course_Link;
using NetGateHelper::Course_Result;
using NetGateHelper::History_Info;
using NetGateHelper::Request_Result;
using NetGateHelper::User_Chapter_Info;

namespace {

// Each endpoint joins a host role, an HTTP method, a path and the failure texts for that request.
// The values are matched by position, so a number or text moved within the braces lands in another
// field without a compile error where the types agree.
const Endpoint kQueryByTeacher{HostRole::Main,
                               HttpMethod::Get,
                               "/api/course/queryByTeacher",
                               {8403088, "网络出了小状况，获取授课表失败，请刷新列表！",
                                "刚刚服务器开了小差，获取授课表失败，请刷新列表！",
                                "刚刚服务器开了小差，获取授课表失败，请刷新列表！"}};
// Shared by the student course table, the public course list and the cancel call, so a changed
// text here shows up in all three. It has to be defined before the endpoints that name it.
const FailureTexts kCourseTableFailures{8403091, "网络出了小状况，获取课程表失败，请刷新列表！",
                                        "刚刚服务器开了小差，获取课程表失败，请刷新列表！",
                                        "刚刚服务器开了小差，获取课程表失败，请刷新列表！"};
const Endpoint kQueryByStudent{HostRole::Main, HttpMethod::Get, "/api/course/queryByStudent", kCourseTableFailures};
const Endpoint kQueryByTeachQuality{HostRole::Main,
                                    HttpMethod::Get,
                                    "/api/course/queryByTeachQuality",
                                    {8403109, "网络出了小状况，查询课程失败，请刷新界面！",
                                     "刚刚服务器开了小差，查询课程失败，请刷新界面！",
                                     "刚刚服务器开了小差，查询课程失败，请刷新界面！"}};
const Endpoint kQryPublicCourse{HostRole::Main, HttpMethod::Get, "/api/course/qryPublicCourse", kCourseTableFailures};
// Empty braces mean this endpoint brings no failure number or texts of its own; the two signup
// queries further down do the same.
const Endpoint kQueryHostCourse{HostRole::Main, HttpMethod::Get, "/api/recommend/queryHostCourse", {}};
const Endpoint kGetByTeacher{HostRole::Main,
                             HttpMethod::Get,
                             "/api/course/getByTeacher",
                             {8403094, "网络出了小状况，获取老师课程详情失败，请刷新界面！",
                              "刚刚服务器开了小差，获取老师课程详情失败，请刷新界面！",
                              "刚刚服务器开了小差，获取老师课程详情失败，请刷新界面！"}};
const Endpoint kGetByStudent{HostRole::Main,
                             HttpMethod::Get,
                             "/api/course/getByStudent",
                             {8403097, "网络出了小状况，获取学员课程详情失败，请刷新界面！",
                              "刚刚服务器开了小差，获取学员课程详情失败，请刷新界面！",
                              "刚刚服务器开了小差，获取学员课程详情失败，请刷新界面！"}};
const Endpoint kQueryChapters{HostRole::Main,
                              HttpMethod::Get,
                              "/api/course/queryChatperForFront",
                              {8403100, "网络出了小状况，获取此班期的章节信息失败，请重新切换班期！",
                               "刚刚服务器开了小差，获取此班期的章节信息失败，请重新切换班期！",
                               "刚刚服务器开了小差，获取此班期的章节信息失败，请重新切换班期！"}};
const Endpoint kQuerySignupCourse{HostRole::Main, HttpMethod::Get, "/api/interaction/querySignupCourse", {}};
const Endpoint kCheckSignupCourse{HostRole::Main, HttpMethod::Get, "/api/interaction/checkSignupCourse", {}};
// The failure number is 0 for both watch record endpoints, while the other endpoints with texts
// carry a number of their own.
const Endpoint kAddListenRecord{HostRole::Main,
                                HttpMethod::Get,
                                "/api/course/addListenRecord",
                                {0, "网络连接失败", "http(s)返回信息为空", "json解析失败，返回数据出错"}};
const Endpoint kQueryListenRecord{HostRole::Main,
                                  HttpMethod::Get,
                                  "/api/course/queryListenRecord",
                                  {0, "网络连接失败", "http(s)返回信息为空", "json解析失败，返回信息出错"}};
const Endpoint kQueryCate{HostRole::Main,
                          HttpMethod::Get,
                          "/api/cate/query",
                          {8403106, "网络出了小状况，查询该类目课程信息失败，请重新登录！",
                           "刚刚服务器开了小差，查询该类目课程信息失败，请重新登录！",
                           "刚刚服务器开了小差，查询该类目课程信息失败，请重新登录！"}};
const Endpoint kCancelEntered{HostRole::Main, HttpMethod::Get, "/api/course/cancelEntered", kCourseTableFailures};
// The one endpoint here that is not sent with Get. signupCourse still fills its Params in the same
// way as the other methods.
const Endpoint kSignupCourse{HostRole::Main,
                             HttpMethod::PostWithoutQuery,
                             "/api/interaction/signupCourse",
                             {8403115, "网络连接失败", "返回信息为空", "返回信息出错"}};

// Course types the lists and the enrolment calls name.
constexpr int kPublicCourseType = 5311;
// Watch records: live or replay, and the desktop platform.
constexpr int kLiveWatch = 8010;
constexpr int kReplayWatch = 8011;
constexpr int kDesktopPlatform = 8112;
// Sent as the "limit" parameter only. queryHostCourse does not cut the list itself, so it takes
// over as many entries as the answer holds.
constexpr int kHotCourseLimit = 5;

// Callers test the result for null before using it, and use it only while their own root is still
// in scope.
const Json::Value *dataOf(const Json::Value &root)
{
    return json_read::object(root, "data");
}

// Reads data.<count key> and every element of data.<list key> into a fresh
// course, which `readElement` fills.
template<class ReadCount, class ReadElement>
void readCoursePage(const Json::Value &root, const char *countKey, ReadCount readCount, const char *listKey,
                    ReadElement readElement, Course_Result &result)
{
    const Json::Value *data = dataOf(root);
    if (data == nullptr)
        return;
    // The count is read before the list is looked up, so a page without a list still reports its
    // total. The reader is a parameter because the callers differ: the teacher list passes low32,
    // the others pass readInt.
    readCount(*data, countKey, result.count);
    const Json::Value *courses = json_read::array(*data, listKey);
    if (courses == nullptr)
        return;
    const std::string &resourceBase = UserCenterInterface::GetInstance()->resourceBase();
    for (const Json::Value &element : *courses) {
        Course_Info course;
        readElement(element, resourceBase, course);
        // Elements are appended in the order of the answer, behind whatever the vector already
        // holds at this point.
        result.courses.push_back(course);
    }
}

// Gives int32 the three-argument form that readCoursePage calls, so it can be handed over as the
// count reader.
bool readInt(const Json::Value &object, const char *key, int &out)
{
    return json_read::int32(object, key, out);
}

// A null list adds nothing, which lets callers pass the result of json_read::array straight in.
// Three combinations of the flags are in use: teacher detail sets both, student detail sets only
// fromCourse, and the separate chapter query sets neither. The title is ignored unless fromCourse
// is set.
void readChapters(const Json::Value *list, const std::string &courseTitle, bool fromCourse, bool readsHideFlag,
                  std::vector<User_Chapter_Info> &out)
{
    if (list == nullptr)
        return;
    const std::string &resourceBase = UserCenterInterface::GetInstance()->resourceBase();
    for (const Json::Value &element : *list) {
        User_Chapter_Info chapter;
        course_read::chapter(element, resourceBase, readsHideFlag, chapter);
        // Done after the chapter has been read, so the title of the enclosing course wins over
        // anything the reader may have put there.
        if (fromCourse)
            chapter.courseTitle = courseTitle;
        out.push_back(chapter);
    }
}

// Fills one result from data.course for both kinds of viewer. If data or course is missing, it
// returns before touching the course or the chapters, and the caller sees only the outcome of the
// call.
void readDetail(const Json::Value &root, course_read::DetailKind kind, Course_Detail_Result &result)
{
    const Json::Value *data = dataOf(root);
    const Json::Value *course = data != nullptr ? json_read::object(*data, "course") : nullptr;
    if (course == nullptr)
        return;
    // Must come before the chapters are read, because result.course.title is copied into each of
    // them.
    course_read::courseDetail(*course, kind, UserCenterInterface::GetInstance()->resourceBase(), result.course);
    const bool teacher = kind == course_read::DetailKind::Teacher;
    readChapters(json_read::array(*course, "courseChapter"), result.course.title, true, teacher, result.chapters);
    // Only the student view reads these fields, and they go into the same result.course that
    // courseDetail has already filled.
    if (!teacher)
        course_read::schoolAndPeriods(*course, result.course);
}

} // namespace

void UserCenterInterface::queryByTeacher(const std::string &token, int pageIndex, int pageSize,
                                         Course_Result &result) const
{
    Params params;
    params.tokenAndTerminal(token).number("pageIndex", pageIndex).number("pageSize", pageSize);
    Json::Value root;
    // A true return from call is enough here: the page is read whatever result.code holds. The
    // student, quality and public lists also require code 0.
    if (call(kQueryByTeacher, params, outcomeOf(result), root))
        readCoursePage(root, "count", json_read::low32, "courses", course_read::teacherCourse, result);
}

void UserCenterInterface::queryByStudent(const std::string &token, int pageIndex, int pageSize,
                                         Course_Result &result) const
{
    Params params;
    params.tokenAndTerminal(token).number("pageIndex", pageIndex).number("pageSize", pageSize);
    Json::Value root;
    // The order of the two tests matters: call receives the outcome part of result, so the code is
    // worth looking at only after it has returned.
    if (call(kQueryByStudent, params, outcomeOf(result), root) && result.code == 0)
        readCoursePage(root, "count", readInt, "courses", course_read::studentCourse, result);
}

// Searches courses with optional filters. An id or level of -1 and an empty title mean "not set"
// and are left out of the request, while 0 is sent as a real value. For example, courseId -1, an
// empty title, onelevel 3 and -1 for the other levels send onelevel=3 as the only filter, next to
// the token, terminal and paging parameters.
void UserCenterInterface::queryByTeachQuality(const std::string &token, int pageIndex, int pageSize, int courseId,
                                              const std::string &title, int onelevel, int twolevel, int threelevel,
                                              Course_Result &result) const
{
    Params params;
    params.tokenAndTerminal(token);
    if (courseId != -1)
        params.number("courseId", courseId);
    if (!title.empty())
        params.text("title", title);
    if (onelevel != -1)
        params.number("onelevel", onelevel);
    if (twolevel != -1)
        params.number("twolevel", twolevel);
    if (threelevel != -1)
        params.number("threelevel", threelevel);
    params.number("pageIndex", pageIndex).number("pageSize", pageSize);
    Json::Value root;
    // This answer names its fields differently from the other lists: the total is under
    // "totalItem" and the array under "course", in the singular.
    if (call(kQueryByTeachQuality, params, outcomeOf(result), root) && result.code == 0)
        readCoursePage(root, "totalItem", readInt, "course", course_read::teachQualityCourse, result);
}

// Works without a token, so terminalType is set by hand instead of through tokenAndTerminal. The
// course type is fixed, and an empty key leaves the search term out of the request.
void UserCenterInterface::qryPublicCourse(const std::string &key, int pageIndex, int pageSize,
                                          Course_Result &result) const
{
    Params params;
    params.number("terminalType", 1)
        .number("courseType", kPublicCourseType)
        .number("pageIndex", pageIndex)
        .number("pageSize", pageSize);
    if (!key.empty())
        params.text("key", key);
    Json::Value root;
    if (call(kQryPublicCourse, params, outcomeOf(result), root) && result.code == 0)
        readCoursePage(root, "count", readInt, "courses", course_read::publicCourse, result);
}

void UserCenterInterface::queryHostCourse(Hot_Course_Result &result) const
{
    Params params;
    params.number("limit", kHotCourseLimit).number("terminalType", 1);
    Json::Value root;
    if (!call(kQueryHostCourse, params, outcomeOf(result), root))
        return;
    const Json::Value *data = dataOf(root);
    const Json::Value *list = data != nullptr ? json_read::array(*data, "list") : nullptr;
    if (list == nullptr)
        return;
    for (const Json::Value &element : *list) {
        Course_Link link;
        int id = 0;
        // The link is put together here from the main host and the id: id 42 gives the base
        // followed by "/course/42". If no id can be read, the link is not set, but the entry is
        // still added with its title.
        if (json_read::int32(element, "id", id))
            link.link = baseOf(HostRole::Main) + "/course/" + std::to_string(id);
        json_read::text(element, "title", link.title);
        result.courseLinks.push_back(link);
    }
}

void UserCenterInterface::getByTeacher(const std::string &token, int courseId, int classId,
                                       Course_Detail_Result &result) const
{
    Params params;
    params.number("courseId", courseId).number("classId", classId).tokenAndTerminal(token);
    Json::Value root;
    if (call(kGetByTeacher, params, outcomeOf(result), root) && result.code == 0)
        readDetail(root, course_read::DetailKind::Teacher, result);
}

void UserCenterInterface::getByStudent(const std::string &token, int courseId, Course_Detail_Result &result) const
{
    Params params;
    params.tokenAndTerminal(token).number("courseId", courseId);
    Json::Value root;
    if (call(kGetByStudent, params, outcomeOf(result), root) && result.code == 0)
        readDetail(root, course_read::DetailKind::Student, result);
}

void UserCenterInterface::queryChatperForFront(int courseId, int classId, Chapter_List_Result &result) const
{
    Params params;
    params.number("terminalType", 1).number("courseId", courseId).number("classId", classId);
    Json::Value root;
    if (!call(kQueryChapters, params, outcomeOf(result), root) || result.code != 0)
        return;
    const Json::Value *data = dataOf(root);
    // Here the chapters lie directly under data, not inside a course object. No course title is at
    // hand, so an empty one is passed with fromCourse off and the chapters keep what their reader
    // gave them.
    if (data != nullptr)
        readChapters(json_read::array(*data, "chapters"), std::string(), false, false, result.chapters);
}

void UserCenterInterface::querySignupCourse(const std::string &token, int pageIndex, int pageSize,
                                            Course_Result &result) const
{
    Params params;
    params.tokenAndTerminal(token).number("pageIndex", pageIndex).number("pageSize", pageSize);
    Json::Value root;
    if (!call(kQuerySignupCourse, params, outcomeOf(result), root))
        return;
    const Json::Value *data = dataOf(root);
    const Json::Value *list = data != nullptr ? json_read::array(*data, "courseList") : nullptr;
    if (list == nullptr)
        return;
    // Only the id of each course is filled in; the other fields keep their defaults and
    // result.count is not set. Callers that need titles or times have to get them from another
    // query.
    for (const Json::Value &element : *list) {
        Course_Info course;
        json_read::low32(element, "courseId", course.id);
        result.courses.push_back(course);
    }
}

void UserCenterInterface::checkSignupCourse(const std::string &token, int courseId, Check_Signup_Result &result) const
{
    Params params;
    params.tokenAndTerminal(token).number("courseId", courseId);
    Json::Value root;
    if (!call(kCheckSignupCourse, params, outcomeOf(result), root))
        return;
    const Json::Value *data = dataOf(root);
    // courseId is set only if the flag could be read, so a matching id tells the caller that
    // isCheck comes from this answer. Otherwise both fields are left alone here.
    if (data != nullptr && json_read::boolean(*data, "result", result.isCheck))
        result.courseId = courseId;
}

// Reports that a class was watched: flag true sends the live type 8010, false the replay type
// 8011.
void UserCenterInterface::addListenRecord(const std::string &token, int courseId, int classId, bool flag,
                                          Request_Result &result) const
{
    Params params;
    params.tokenAndTerminal(token)
        .number("courseId", courseId)
        .number("classIdFk", classId)
        .number("liveType", flag ? kLiveWatch : kReplayWatch)
        .number("platformType", kDesktopPlatform);
    Json::Value root;
    // Neither the return value nor root is used, because the caller learns the outcome through
    // result alone.
    call(kAddListenRecord, params, outcomeOf(result), root);
}

void UserCenterInterface::queryListenRecord(const std::string &token, int pageIndex, int pageSize,
                                            History_List_Result &result) const
{
    Params params;
    params.tokenAndTerminal(token).number("pageIndex", pageIndex).number("pageSize", pageSize);
    Json::Value root;
    if (!call(kQueryListenRecord, params, outcomeOf(result), root) || result.code != 0)
        return;
    const Json::Value *data = dataOf(root);
    const Json::Value *entries = data != nullptr ? json_read::array(*data, "courses") : nullptr;
    if (entries == nullptr)
        return;
    // This is the number of entries in this answer, not a total over all pages: with a pageSize of
    // 20 and 7 entries received, count is 7. It cannot be used to work out how many pages there
    // are.
    result.count = static_cast<int>(entries->size());
    for (const Json::Value &element : *entries) {
        History_Info entry;
        course_read::history(element, resourceBase(), entry);
        result.records.push_back(entry);
    }
}

void UserCenterInterface::queryCate(Cate_List_Result &result) const
{
    Params params;
    params.number("terminalType", 1);
    Json::Value root;
    if (!call(kQueryCate, params, outcomeOf(result), root))
        return;
    const Json::Value *data = dataOf(root);
    // The list is fetched with member, without asking for an array, since parseCateTree checks the
    // type itself.
    if (const Json::Value *list = data != nullptr ? json_read::member(*data, "list") : nullptr)
        parseCateTree(*list, result.cates);
}

// Turns nested categories into a tree by calling itself for each "subCates" value. A value that is
// not an array adds nothing, and a node without children ends its branch, so the depth of the
// recursion follows the nesting of the answer.
void UserCenterInterface::parseCateTree(const Json::Value &list, std::vector<CATE_INFO> &out)
{
    if (!list.isArray())
        return;
    for (const Json::Value &element : list) {
        CATE_INFO node;
        json_read::int32(element, "cateId", node.cateId);
        json_read::text(element, "name", node.name);
        if (const Json::Value *children = json_read::member(element, "subCates"))
            parseCateTree(*children, node.subCates);
        // The node is copied into the vector, so its children must be complete by now; pushing it
        // earlier would store a copy without them.
        out.push_back(node);
    }
}

void UserCenterInterface::cancelEntered(const std::string &token, int courseId, Request_Result &result) const
{
    Params params;
    params.text("token", token).number("courseId", courseId).number("courseType", kPublicCourseType);
    Json::Value root;
    // Only the status of this answer counts: its texts are not passed on.
    if (call(kCancelEntered, params, outcomeOf(result), root)) {
        // Cleared only when call returns true. After a false return both texts stay as they are,
        // so the caller can still show them.
        result.msg.clear();
        result.messageId.clear();
    }
}

void UserCenterInterface::signupCourse(const std::string &token, int courseId, Request_Result &result) const
{
    Params params;
    params.text("token", token).number("courseId", courseId).number("status", 0).number("terminalType", 1);
    Json::Value root;
    // Only the return value is tested, not result.code, because the check below has to run for a
    // non-zero status too.
    if (!call(kSignupCourse, params, outcomeOf(result), root))
        return;
    // A result of 1 means the student is signed up, whatever the status says.
    const Json::Value *data = dataOf(root);
    int signedUp = 0;
    // With a status of 5 and a result of 1 the code becomes 0; with a result of 0, or none that
    // can be read, the 5 stays. Only the code is changed, so any text set along with the status
    // remains in place.
    if (data != nullptr && json_read::int32(*data, "result", signedUp) && signedUp == 1)
        result.code = 0;
}
