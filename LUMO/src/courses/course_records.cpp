/*
 * Turns the web API's course, period, chapter and video records into the structs the home window
 * shows. The work is layered: the list functions decide which records get through and hand each
 * one to a converter, which copies its fields, turns std::string into QString and reduces the
 * API's status codes to flags or small numbers. Nothing is kept between calls. The paging rule
 * changes only the page number its caller passes in.
 */
#include "courses/course_records.h"

namespace course_records {

using LessonWigetHelper::ChapterStruct;
using LessonWigetHelper::ChapterVideoStruct;
using LessonWigetHelper::CoursePeriodStruct;
using LessonWigetHelper::CourseStruct;

CoursePeriodStruct toPeriod(const NetGateHelper::Simple_Chapter_Info &period)
{
    CoursePeriodStruct out;
    out.startDate = QString::fromStdString(period.startDate);
    out.endDate = QString::fromStdString(period.endDate);
    out.classId = period.classId;
    out.period = QString::number(period.period);
    out.courseId = period.courseId;
    return out;
}

// The period list stays empty unless asked for, so the list functions below, which rely on the
// default argument, give courses without periods.
CourseStruct toCourse(const NetGateHelper::Course_Info &course, bool withPeriods)
{
    CourseStruct out;
    out.courseId = course.id;
    out.coverUrl = QString::fromStdString(course.cover);
    out.title = QString::fromStdString(course.title);
    // Only 6101 counts as live; an ended or unknown status gives false.
    out.living = course.liveStatusDicFk == kLiveNow;
    out.startTime = QString::fromStdString(course.startTime);
    out.isPublic = course.typeDicFk == kPublicCourseType;
    out.mainTeacher = QString::fromStdString(course.mainTeacher);
    out.chapterNum = course.chapterNum;
    out.endChapterNumber = course.endChapterNumber;
    // The same for each course: a course reports being live through `living`, while liveState is
    // worked out only for chapters.
    out.liveState = 0;
    out.classFinished = course.classStatus;
    out.placementStatus = course.placementStatus;
    out.period = QString::number(course.period);
    out.classId = course.classId;
    out.buttonStatus = course.buttonStatus;
    if (withPeriods) {
        for (const NetGateHelper::Simple_Chapter_Info &period : course.simpleCourseChapterList)
            out.periods << toPeriod(period);
    }
    return out;
}

ChapterVideoStruct toVideo(const NetGateHelper::Video_Info &video)
{
    ChapterVideoStruct out;
    out.videoId = video.videoId;
    out.videoName = QString::fromStdString(video.videoName);
    out.ossUrl = QString::fromStdString(video.ossUrl);
    return out;
}

namespace {

// Maps 6101 to 1 (live) and 6102 to 2 (ended). Any other code, known or not, falls back to 0.
int liveStateOf(int liveStatusDicFk)
{
    if (liveStatusDicFk == kLiveNow)
        return 1;
    if (liveStatusDicFk == kChapterEnded)
        return 2;
    return 0;
}

ChapterStruct toChapter(const NetGateHelper::User_Chapter_Info &chapter, int classId)
{
    ChapterStruct out;
    out.courseId = chapter.courseIdFk;
    out.chapterId = chapter.id;
    out.classId = classId;
    out.title = QString::fromStdString(chapter.title);
    // "2024-05-01" and "19:30:00" become "2024-05-01 19:30". left(5) keeps a shorter time whole,
    // and the blank is there even when the time is empty.
    out.startText = QString::fromStdString(chapter.startDate) + QLatin1Char(' ') +
                    QString::fromStdString(chapter.startTime).left(5);
    out.liveState = liveStateOf(chapter.liveStatusDicFk);
    out.hideFlag = chapter.hideFlag;
    for (const NetGateHelper::Video_Info &video : chapter.videos)
        out.videos << toVideo(video);
    return out;
}

} // namespace

// The class id comes as a pointer so that null can mean "not given"; a given id of 0 is therefore
// still used for each chapter.
QList<ChapterStruct> toChapters(const std::vector<NetGateHelper::User_Chapter_Info> &chapters, const int *courseClassId)
{
    QList<ChapterStruct> out;
    for (const NetGateHelper::User_Chapter_Info &chapter : chapters) {
        // Ids count from 1 here: a zero or negative chapter or course id drops the chapter, and
        // the others keep their order.
        if (chapter.id <= 0 || chapter.courseIdFk <= 0)
            continue;
        out << toChapter(chapter, courseClassId ? *courseClassId : chapter.classId);
    }
    return out;
}

QList<CourseStruct> toOwnCourseList(const std::vector<NetGateHelper::Course_Info> &courses)
{
    QList<CourseStruct> out;
    for (const NetGateHelper::Course_Info &course : courses) {
        if (course.unshelveDicFk == kTakenOffSale || course.id <= 0)
            continue;
        out << toCourse(course);
    }
    return out;
}

QList<CourseStruct> toPublicCourseList(const std::vector<NetGateHelper::Course_Info> &courses)
{
    QList<CourseStruct> out;
    for (const NetGateHelper::Course_Info &course : courses)
        out << toCourse(course);
    return out;
}

// With 10 a page and a total of 25, pages 1 and 2 move on (10 and 20 are below 25) and page 3 ends
// the run (30 is not). A total of exactly 20 ends at page 2, so no empty page is asked for.
bool advancePage(int &page, int pageSize, int total)
{
    // Widened before multiplying, since the product of two ints could overflow.
    if (qint64(page) * pageSize < total) {
        ++page;
        return true;
    }
    page = 1;
    return false;
}

} // namespace course_records
