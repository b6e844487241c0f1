#pragma once

// The web API's course, chapter and video records as the home window shows
// them, and the rule that pages through a course list.

#include <home_frame/home_records.h>
#include <net_gate/net_gate_helper.h>

#include <QList>

#include <vector>

namespace course_records {

// Web API codes the course pages tell apart.
constexpr int kLiveNow = 6101;
constexpr int kChapterEnded = 6102;
constexpr int kPublicCourseType = 5311;
constexpr int kTakenOffSale = 1411;
// The role the course-detail answer carries for a student.
constexpr int kStudentDetailRole = 5706;

LessonWigetHelper::CoursePeriodStruct toPeriod(const NetGateHelper::Simple_Chapter_Info &period);
// The course without its periods (course lists) or with them (course detail).
LessonWigetHelper::CourseStruct toCourse(const NetGateHelper::Course_Info &course, bool withPeriods = false);
LessonWigetHelper::ChapterVideoStruct toVideo(const NetGateHelper::Video_Info &video);

// The chapters with a real id and course; each keeps its own class id, or
// takes `courseClassId` when one is given (a course detail).
QList<LessonWigetHelper::ChapterStruct> toChapters(const std::vector<NetGateHelper::User_Chapter_Info> &chapters,
                                                   const int *courseClassId = nullptr);

// The student's own list leaves out courses taken off sale and ones without
// an id; the public list shows every course.
QList<LessonWigetHelper::CourseStruct> toOwnCourseList(const std::vector<NetGateHelper::Course_Info> &courses);
QList<LessonWigetHelper::CourseStruct> toPublicCourseList(const std::vector<NetGateHelper::Course_Info> &courses);

// One page of a paging run has arrived, `page` being its number: true when
// the server holds more, with `page` moved to the next one; otherwise the
// run ends and `page` is back at 1.
bool advancePage(int &page, int pageSize, int total);

} // namespace course_records
