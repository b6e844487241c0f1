/*
 * Turns JSON elements of course, chapter, video and watch-history answers into the records the
 * main program uses. There is one reader per answer shape, because the same field arrives under
 * different keys, units or types depending on the list or detail it comes from. The readers fill a
 * record owned by the caller and keep no state between calls, so a result depends only on the
 * arguments and the machine's time zone. Time texts all pass through one seconds formatter, and
 * covers are joined to the resource base that the caller passes in.
 */
#include "course_reading.h"

#include "json_read.h"

#include <QDateTime>
#include <QString>

#include <climits>

using NetGateHelper::Course_Info;
using NetGateHelper::History_Info;
using NetGateHelper::Simple_Chapter_Info;
using NetGateHelper::User_Chapter_Info;
using NetGateHelper::Video_Info;

namespace course_read {

namespace {

// Qt patterns: MM is the month and mm the minute, and hh counts 24 hours because no AM/PM marker
// is present. They must stay Latin-1, since timeOfSeconds converts them with fromLatin1.
constexpr const char *kDateTime = "yyyy-MM-dd hh:mm:ss";
constexpr const char *kDate = "yyyy-MM-dd";
constexpr const char *kClock = "hh:mm";
constexpr const char *kClockSeconds = "hh:mm:ss";
constexpr const char *kPeriodDate = "yyyy.MM.dd";

// Formats in the machine's local time zone, so one count gives different texts on differently set
// machines: 0 with "hh:mm" reads 00:00 under UTC and 08:00 where local time was eight hours ahead.
std::string timeOfSeconds(int64_t seconds, const char *pattern)
{
    // Keeps the low 32 bits as an unsigned number, so counts from 0 to 4294967295 pass unchanged.
    const auto since1970 = static_cast<uint32_t>(seconds);
    return QDateTime::fromSecsSinceEpoch(since1970).toString(QString::fromLatin1(pattern)).toStdString();
}

// "cover" becomes the resource base followed by the path, also when the path
// is empty.
void coverOf(const Json::Value &object, const std::string &resourceBase, std::string &out)
{
    // Reading into a local first leaves the record's cover as it was when the key yields no text,
    // instead of storing the bare base.
    std::string path;
    if (json_read::text(object, "cover", path))
        out = resourceBase + path;
}

// 1 sets the flag, 0 clears it, any other value leaves it.
void classStatusOneOrZero(const Json::Value &object, bool &out)
{
    int status = 0;
    if (!json_read::int32(object, "classStatus", status))
        return;
    // Both branches are needed because the record may already hold a value; a 2, for example,
    // changes nothing.
    if (status == 1)
        out = true;
    else if (status == 0)
        out = false;
}

// A student's list says 3 for a running class, 0 for none, and 4 for a
// course whose button shows the second state.
void studentClassStatus(const Json::Value &object, Course_Info &course)
{
    int status = 0;
    if (!json_read::int32(object, "classStatus", status))
        return;
    // The 4 touches only buttonStatus, so classStatus keeps its earlier value, which is false in a
    // fresh record.
    if (status == 3)
        course.classStatus = true;
    else if (status == 0)
        course.classStatus = false;
    else if (status == 4)
        course.buttonStatus = 2;
}

// Leading decimal digits of a text, as the C library's atoi reads them, but
// held inside the int range instead of overflowing.
int leadingNumber(const std::string &text)
{
    // The value is held in 64 bits so that it can be compared with the int limits before
    // narrowing: 3000000000 comes back as 2147483647.
    const int64_t value = json_read::leadingDecimal(text);
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

// Fills one recorded video of a chapter; called by chapter for each entry of its video array.
void video(const Json::Value &element, const std::string &resourceBase, Video_Info &out)
{
    json_read::int32(element, "videoId", out.videoId);
    json_read::int32(element, "courseId", out.courseId);
    json_read::int32(element, "chapterId", out.chapterId);
    json_read::text(element, "videoName", out.videoName);
    // Unlike coverOf, an empty path stays empty here, so a video without a picture can be
    // recognised by its empty text. The play addresses below are stored as they arrive, without
    // the base.
    if (json_read::text(element, "covers", out.covers) && !out.covers.empty())
        out.covers = resourceBase + out.covers;
    // The start is counted in hundredths of a second, not in milliseconds as in the course
    // readers: 123456 becomes 1234 seconds, which is 00:20:34 under UTC.
    int64_t hundredths = 0;
    if (json_read::int64(element, "startTime", hundredths))
        out.startTime = timeOfHundredths(hundredths, kClockSeconds);
    json_read::text(element, "type", out.type);
    json_read::text(element, "playUrlLd", out.playUrlLd);
    json_read::text(element, "playUrlSd", out.playUrlSd);
    json_read::text(element, "playUrlHd", out.playUrlHd);
    json_read::text(element, "ossUrl", out.ossUrl);
    json_read::text(element, "ctreateTime", out.ctreateTime);
    json_read::text(element, "modifyTime", out.modifyTime);
}

} // namespace

// Integer division drops the fraction of a second: 1700000000999 is shown as second 1700000000,
// which is 2023-11-14 22:13:20 under UTC.
std::string timeOfMillis(int64_t millis, const char *pattern)
{
    return timeOfSeconds(millis / 1000, pattern);
}

// Same path as timeOfMillis with a different divisor; mixing the two up shifts the time by a
// factor of ten.
std::string timeOfHundredths(int64_t hundredths, const char *pattern)
{
    return timeOfSeconds(hundredths / 100, pattern);
}

// Returns whether the key gave a number. On false the target is untouched, so a record keeps its
// initial empty text rather than showing a date in 1970.
bool millisText(const Json::Value &object, const char *key, const char *pattern, std::string &out)
{
    int64_t millis = 0;
    if (!json_read::int64(object, key, millis))
        return false;
    out = timeOfMillis(millis, pattern);
    return true;
}

// The course type comes under "courseType" here but lands in typeDicFk, which the student readers
// fill from "typeDicFk".
void teacherCourse(const Json::Value &element, const std::string &resourceBase, Course_Info &course)
{
    json_read::low32(element, "id", course.id);
    json_read::int32(element, "classId", course.classId);
    json_read::int32(element, "period", course.period);
    json_read::low32(element, "courseType", course.typeDicFk);
    json_read::text(element, "title", course.title);
    coverOf(element, resourceBase, course.cover);
    json_read::int32(element, "roleType", course.roleType);
    json_read::int32(element, "liveStatusDicFk", course.liveStatusDicFk);
    json_read::low32(element, "unshelveDicFk", course.unshelveDicFk);
    json_read::low32(element, "kaikeStatus", course.kaikeStatus);
    millisText(element, "startTime", kDateTime, course.startTime);
    json_read::low32(element, "endChapterNumber", course.endChapterNumber);
    json_read::low32(element, "chapterNum", course.chapterNum);
    json_read::text(element, "mainTeacher", course.mainTeacher);
    classStatusOneOrZero(element, course.classStatus);
}

namespace {

// The keys the student's own list and the teaching-quality list share.
void enrolledCourseHead(const Json::Value &element, const std::string &resourceBase, Course_Info &course)
{
    json_read::int32(element, "id", course.id);
    json_read::int32(element, "classId", course.classId);
    json_read::int32(element, "period", course.period);
    json_read::int32(element, "placementStatus", course.placementStatus);
    json_read::int32(element, "typeDicFk", course.typeDicFk);
    json_read::text(element, "title", course.title);
    coverOf(element, resourceBase, course.cover);
}

} // namespace

// The start time comes from "startTimeMills", and classStatus follows the 3/0/4 scheme of
// studentClassStatus, not the 1/0 scheme of the other readers.
void studentCourse(const Json::Value &element, const std::string &resourceBase, Course_Info &course)
{
    // The answer's role is not read for this list, so the value is set here whatever the record
    // held before.
    course.roleType = 5706;
    enrolledCourseHead(element, resourceBase, course);
    json_read::int32(element, "liveStatusDicFk", course.liveStatusDicFk);
    json_read::int32(element, "unshelveDicFk", course.unshelveDicFk);
    json_read::int32(element, "shangkeStatusDicFk", course.shangkeStatusDicFk);
    millisText(element, "startTimeMills", kDateTime, course.startTime);
    json_read::int32(element, "endChapterNumber", course.endChapterNumber);
    json_read::int32(element, "chapterNum", course.chapterNum);
    json_read::text(element, "mainTeacher", course.mainTeacher);
    studentClassStatus(element, course);
}

// Finished chapters arrive as "chapterOverNums", and the live status key is written with a small
// s; both spellings must stay as they are.
void teachQualityCourse(const Json::Value &element, const std::string &resourceBase, Course_Info &course)
{
    enrolledCourseHead(element, resourceBase, course);
    json_read::int32(element, "livestatusDicFk", course.liveStatusDicFk);
    // The day and the clock time of the start arrive as two counts.
    int64_t clock = 0;
    int64_t day = 0;
    // Both counts must be read or startTime stays unchanged. Only the date of one and the clock of
    // the other are used: day 1700000000000 with clock 1700003600000 gives "2023-11-14 23:13:20"
    // under UTC.
    if (json_read::int64(element, "startTime", clock) && json_read::int64(element, "startDate", day))
        course.startTime = timeOfMillis(day, kDate) + ' ' + timeOfMillis(clock, kClockSeconds);
    json_read::int32(element, "chapterOverNums", course.endChapterNumber);
    json_read::int32(element, "chapterNum", course.chapterNum);
    classStatusOneOrZero(element, course.classStatus);
}

// Public courses have key names of their own, such as "liveStatus", "nextStartTime" and
// "teacherName". The period is not read and keeps its value.
void publicCourse(const Json::Value &element, const std::string &resourceBase, Course_Info &course)
{
    // These five fields are not read from the element, so the fixed values hold for every public
    // course. The course type and shangkeStatusDicFk differ from the record's initial 5310 and
    // 1314.
    course.placementStatus = 0;
    course.typeDicFk = 5311;
    course.unshelveDicFk = 1410;
    course.shangkeStatusDicFk = 1312;
    course.classStatus = false;
    json_read::int32(element, "id", course.id);
    json_read::int32(element, "classId", course.classId);
    json_read::text(element, "title", course.title);
    coverOf(element, resourceBase, course.cover);
    json_read::int32(element, "liveStatus", course.liveStatusDicFk);
    millisText(element, "nextStartTime", kDateTime, course.startTime);
    json_read::int32(element, "endChapterNum", course.endChapterNumber);
    json_read::int32(element, "chapterNum", course.chapterNum);
    json_read::text(element, "teacherName", course.mainTeacher);
    json_read::int32(element, "chapterId", course.chapterId);
}

// Reads the fields of one course for either audience. The school and the class periods of the same
// object are left to schoolAndPeriods.
void courseDetail(const Json::Value &course, DetailKind kind, const std::string &resourceBase, Course_Info &out)
{
    const bool student = kind == DetailKind::Student;
    json_read::int32(course, "id", out.id);
    // Each kind fills its own fields: a teacher's detail leaves classId, buttonStatus,
    // placementStatus and the telephone alone, and a student's leaves roleType alone.
    if (student) {
        json_read::int32(course, "classId", out.classId);
        json_read::int32(course, "buttonStatus", out.buttonStatus);
        json_read::int32(course, "placementStatus", out.placementStatus);
        json_read::text(course, "supervisoryTelephone", out.supervisoryTelephone);
    } else {
        // The role arrives as text here, while teacherCourse reads it as a number, hence the
        // conversion through leadingNumber.
        std::string role;
        if (json_read::text(course, "roleType", role))
            out.roleType = leadingNumber(role);
    }
    json_read::int32(course, "period", out.period);
    json_read::text(course, "title", out.title);
    coverOf(course, resourceBase, out.cover);
    json_read::int32(course, "typeDicFk", out.typeDicFk);
    // The list readers take this status with int32; the detail goes through decimalText instead.
    json_read::decimalText(course, "liveStatusDicFk", out.liveStatusDicFk);
    json_read::text(course, "price", out.price);
    json_read::text(course, "schoolName", out.schoolName);
    json_read::int32(course, "unshelveDicFk", out.unshelveDicFk);
    json_read::int32(course, "shangkeStatusDicFk", out.shangkeStatusDicFk);
    millisText(course, "startTimeMills", kDateTime, out.startTime);
    json_read::int32(course, "endChapterNumber", out.endChapterNumber);
    json_read::int32(course, "chapterNum", out.chapterNum);
    json_read::text(course, "mainTeacher", out.mainTeacher);
    classStatusOneOrZero(course, out.classStatus);
}

// Periods are appended, not replaced, so a record passed in twice would hold them twice.
void schoolAndPeriods(const Json::Value &course, Course_Info &out)
{
    // The school is read before the periods because a course without a period array returns early.
    // The logo is stored without the resource base.
    if (const Json::Value *school = json_read::object(course, "schoolVOs")) {
        json_read::int32(*school, "id", out.schoolVOs.id);
        json_read::text(*school, "sign", out.schoolVOs.sign);
        json_read::text(*school, "logo", out.schoolVOs.logo);
        json_read::text(*school, "name", out.schoolVOs.name);
        json_read::text(*school, "intro", out.schoolVOs.intro);
        json_read::text(*school, "phone", out.schoolVOs.phone);
    }
    const Json::Value *periods = json_read::array(course, "simpleCourseChapterList");
    if (periods == nullptr)
        return;
    for (const Json::Value &element : *periods) {
        Simple_Chapter_Info period;
        json_read::int32(element, "courseId", period.courseId);
        json_read::int32(element, "classId", period.classId);
        json_read::int32(element, "period", period.period);
        millisText(element, "startDate", kPeriodDate, period.startDate);
        millisText(element, "endDate", kPeriodDate, period.endDate);
        out.simpleCourseChapterList.push_back(period);
    }
}

// The same kind of millisecond count is cut to a date for createTime and startDate, and to hours
// and minutes for startTime and endTime. Videos are appended to those already in the record.
void chapter(const Json::Value &element, const std::string &resourceBase, bool readsHideFlag, User_Chapter_Info &out)
{
    millisText(element, "createTime", kDate, out.createTime);
    millisText(element, "startDate", kDate, out.startDate);
    json_read::int32(element, "courseIdFk", out.courseIdFk);
    json_read::int32(element, "classId", out.classId);
    millisText(element, "endTime", kClock, out.endTime);
    millisText(element, "startTime", kClock, out.startTime);
    json_read::int32(element, "id", out.id);
    json_read::text(element, "title", out.title);
    json_read::int32(element, "liveStatusDicFk", out.liveStatusDicFk);
    json_read::text(element, "userIdFk", out.userIdFk);
    // The flag is looked up only when the caller asks for it; otherwise hideFlag keeps its value,
    // false in a fresh record. Any nonzero number hides the chapter.
    int hidden = 0;
    if (readsHideFlag && json_read::int32(element, "hideFlag", hidden))
        out.hideFlag = hidden != 0;
    // The answer spells the key so.
    const Json::Value *videos = json_read::array(element, "vedios");
    // A chapter without a video array is complete at this point, so fields read after this return
    // would be skipped for it.
    if (videos == nullptr)
        return;
    for (const Json::Value &item : *videos) {
        // A fresh record per entry keeps values of one video from showing up in the next.
        Video_Info info;
        video(item, resourceBase, info);
        out.videos.push_back(info);
    }
}

// The course type comes from "courseType", as in the teacher's list, and starts at 5311 in a fresh
// record.
void history(const Json::Value &element, const std::string &resourceBase, History_Info &out)
{
    json_read::int32(element, "courseId", out.courseId);
    json_read::int32(element, "classId", out.classId);
    json_read::int32(element, "period", out.period);
    json_read::text(element, "title", out.title);
    coverOf(element, resourceBase, out.cover);
    json_read::int32(element, "courseType", out.courseType);
    json_read::text(element, "mainTeacher", out.mainTeacher);
}

} // namespace course_read
