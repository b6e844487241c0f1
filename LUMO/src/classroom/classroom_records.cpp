/*
 * Turns the server's and the client's own records into the values the classroom works with: ids,
 * roles, class and message details, and the rules for sending chat. The functions keep no state,
 * so they can be called in any order, and each result depends on the arguments alone. Two small
 * helpers carry shared decisions: managerRole() also picks the managers for privilegedAccounts(),
 * and filterApplies() serves both sendInterval() and wireForm().
 */
#include "classroom/classroom_records.h"

#include <cctype>
#include <limits>

namespace classroom_records {

// Reads the leading number and ignores what follows it: "  -42x" gives -42. Text with no digits
// after the optional sign gives 0, the same as a written zero.
qint64 chatRoomIdFromText(const std::string &text)
{
    std::size_t at = 0;
    // The cast matters: a negative char passed to isspace or isdigit is undefined behaviour.
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        negative = text[at] == '-';
        ++at;
    }
    constexpr quint64 kLimit = quint64(std::numeric_limits<qint64>::max());
    quint64 value = 0;
    for (; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])); ++at) {
        value = value * 10 + quint64(text[at] - '0');
        if (value > kLimit)
            return 0;
    }
    return negative ? -qint64(value) : qint64(value);
}

bool accessExpired(int permission)
{
    return permission == -1 || permission == 9;
}

bool isSpectator(int permission)
{
    return permission == 7;
}

// Three codes share the teacher role. On false, `role` is left unwritten, so it may be read only
// after a true result.
bool managerRole(int roleCode, YBClassRoomHelp::MyRoleType *role)
{
    switch (roleCode) {
    case 3000:
        *role = YBClassRoomHelp::ROLE_SUPERVISOR;
        return true;
    case 5702:
        *role = YBClassRoomHelp::ROLE_ASSISTANT;
        return true;
    case 5701:
    case 5703:
    case 5704:
        *role = YBClassRoomHelp::ROLE_TEACHER;
        return true;
    default:
        return false;
    }
}

// The teacher comes first, when the account is not empty, then the managers whose code
// managerRole() knows. Duplicates are kept.
std::list<std::string> privilegedAccounts(const NetGateHelper::User_Live_Classroom_Data &data)
{
    std::list<std::string> accounts;
    if (!data.teacherInfo.teacherIMAccount.empty())
        accounts.push_back(data.teacherInfo.teacherIMAccount);
    for (const NetGateHelper::Manager_Info &manager : data.managers) {
        YBClassRoomHelp::MyRoleType role;
        if (managerRole(manager.role, &role))
            accounts.push_back(std::to_string(manager.accid));
    }
    return accounts;
}

YBClassRoomHelp::MySelfInfo mySelfInfo(const UserInfoHelp::UserSelf &own)
{
    YBClassRoomHelp::MySelfInfo info;
    info.accid = QString::number(own.uid);
    info.nickname = own.nickname;
    info.headImage = own.headImg;
    info.gender = own.gender;
    info.reserved = own.extraNumber4;
    return info;
}

namespace {

int classLiveState(int courseLiveState)
{
    if (courseLiveState == 1)
        return 3;
    if (courseLiveState == 2)
        return 2;
    return 0;
}

} // namespace

YBClassRoomHelp::MyClassInfo myClassInfo(const LessonWigetHelper::DetailCourseStruct &detail)
{
    const LessonWigetHelper::CourseStruct &course = detail.course;
    YBClassRoomHelp::MyClassInfo info;
    // The ids cross over here: classId takes the course's id, while the course's own classId goes
    // into scheduleId below.
    info.classId = qint64(course.courseId);
    info.title = course.title;
    info.coverUrl = course.coverUrl;
    info.mainTeacher = course.mainTeacher;
    // Used as a zero-based index: 2 picks the third chapter. A negative number, or one equal to
    // the chapter count, leaves currentChapter as it was constructed.
    const int ended = course.endChapterNumber;
    if (ended >= 0 && ended < detail.chapters.size())
        info.currentChapter = detail.chapters.at(ended).title;
    info.liveState = classLiveState(course.liveState);
    info.isOpenClass = course.isPublic;
    info.isFinished = course.classFinished;
    info.scheduleId = course.classId;
    info.period = course.period;
    return info;
}

YBClassRoomHelp::MyClassTeacherData teacherData(const NetGateHelper::Live_Teacher_Info &teacher)
{
    YBClassRoomHelp::MyClassTeacherData data;
    data.teacherPresent = true;
    data.teacherAccid = QString::fromStdString(teacher.teacherIMAccount);
    data.teacherNick = QString::fromStdString(teacher.teacherNickName);
    data.teacherHeadIcon = QString::fromStdString(teacher.teacherHeadIcon);
    return data;
}

YBClassRoomHelp::ChatRoomMessageInfo ownMessageInfo(const UserInfoHelp::UserSelf &own, const QString &messageId)
{
    YBClassRoomHelp::ChatRoomMessageInfo info;
    // The same decimal text of the uid that mySelfInfo() puts in accid, so the two compare equal.
    info.fromAccid = QString::number(own.uid);
    info.fromNick = own.nickname;
    info.fromHeadIcon = own.headImg;
    info.messageId = messageId;
    info.isMine = true;
    return info;
}

namespace {

// The filter watches this class: on everywhere, or open classes only.
bool filterApplies(const NetGateHelper::RspMsgFilterConfig &filter, bool publicClass)
{
    // openVipFilter only widens the filter to classes that are not public; without
    // openGlobalFilter it has no effect.
    return filter.openGlobalFilter && (publicClass || filter.openVipFilter);
}

} // namespace

// 0 when the filter does not cover this class or the sender is whitelisted.
int sendInterval(const NetGateHelper::RspMsgFilterConfig &filter, bool publicClass)
{
    return filterApplies(filter, publicClass) && !filter.isWhitelist ? filter.msgFrequency : 0;
}

WireForm wireForm(const NetGateHelper::RspMsgFilterConfig &filter, bool publicClass, const QString &text)
{
    if (!filter.openGlobalFilter)
        return WireForm::Plain;
    // The global switch is on by now, so filterApplies() fails only for a non-public class with
    // openVipFilter off.
    if (!filterApplies(filter, publicClass) || filter.isWhitelist)
        return WireForm::Custom;
    // The limit itself still goes Custom: with minMsgLength 10, 10 units are Custom and 11 are
    // Plain. QString counts UTF-16 units, so an emoji outside the basic plane counts as two.
    return text.size() > filter.minMsgLength ? WireForm::Plain : WireForm::Custom;
}

} // namespace classroom_records
