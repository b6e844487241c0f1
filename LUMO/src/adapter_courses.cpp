// Course lists, chapters and public courses of the home window.

#include <lumo_shell/main_apapter.h>

#include "courses/course_records.h"

#include <home_frame/home_frame.h>
#include <net_gate/net_gate.h>

#include <journal_core/journal_core.h>

namespace {

// Passes course requests from the home window to the user centre adapter and brings the answers
// back, converted by course_records, to the home frame. Own courses and public courses arrive page
// by page: a request slot sets the page counter to 1, and each successful answer may advance it
// and ask for the next page before its own records are shown. The slots use the adapter and frame
// pointers directly, after enterSlot has turned away calls that come after the teardown.
constexpr int kOwnCoursePageSize = 20;
// The same size must go into the request and into advancePage, or the page arithmetic no longer
// fits what was fetched. At 35 a page, 80 courses fill three pages, the last with ten.
constexpr int kPublicCoursePageSize = 35;

} // namespace

// Gives an empty string once releaseAllAdapters has deleted the user.
std::string MainApapter::ownToken() const
{
    return m_pUserSelf ? m_pUserSelf->token.toStdString() : std::string();
}

void MainApapter::slot_HomeFrame_Course(QString text)
{
    if (!enterSlot(__func__))
        return;
    // A new search starts on its first page, also after a paging run that
    // stopped half way.
    m_publicCoursePage = 1;
    m_pUserCenterAdapter->DoGetStudentPublicClass(text.toStdString(), m_publicCoursePage, kPublicCoursePageSize);
    // Kept because the answer slot needs the same search text to ask for the following pages.
    m_publicCourseKey = text;
}

void MainApapter::slot_HomeFrame_DeleteCourse(int courseId)
{
    if (!enterSlot(__func__))
        return;
    m_pUserCenterAdapter->DoRemoveStudentPublicClass(ownToken(), courseId);
}

void MainApapter::slot_HomeFrame_GetClassChapterList(int courseId, int classId)
{
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE("MainApapter::slot_HomeFrame_GetClassChapterList Being Called courseId={}  classid = {}", courseId,
               classId);
    m_pUserCenterAdapter->DoGetChapterInfo(courseId, classId);
}

void MainApapter::slot_HomeFrame_GetStudentCourse()
{
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE("MainFormAdapter::slot_HomeFrame_GetStudentCourse Being Called ");
    // The follow-up pages of this run count from the first one.
    m_coursePage = 1;
    m_pUserCenterAdapter->DoRequestStudentClass(ownToken(), m_coursePage, kOwnCoursePageSize);
}

// The detail is requested in both cases, the sign-up only for a public course and without waiting
// for the detail. That is why a successful sign-up has nothing left to show.
void MainApapter::slot_HomeFrame_GetStudentCourseDetail(int courseId, bool isPublic)
{
    if (!enterSlot(__func__))
        return;
    m_pUserCenterAdapter->DoGetStudentClassDetail(ownToken(), courseId);
    if (isPublic)
        m_pUserCenterAdapter->DoStudentSignUpPublicCourse(ownToken(), courseId);
}

void MainApapter::slot_http_GetChapterInfoFailed(int errCode, std::string errMsg, std::string errMsgId)
{
    if (!enterSlot(__func__))
        return;
    JLOG_ERROR("  errCode={},errMsg={} msg_id={}", errCode, errMsg, errMsgId);
    m_pHomeFrame->setStudentChapterListFailed(errCode, QString::fromStdString(errMsg));
}

void MainApapter::slot_http_GetChapterInfoSucc(std::vector<NetGateHelper::User_Chapter_Info> vecUserChapterInfo)
{
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE("***START***");
    m_pHomeFrame->setStudentChapterList(course_records::toChapters(vecUserChapterInfo));
}

// Ends the paging run by putting the counter back to 1. The frame learns only that the list
// failed, not the code or message.
void MainApapter::slot_http_GetStudentPublicClassFailed(int /*errCode*/, std::string /*errMsg*/,
                                                        std::string /*errMsgId*/)
{
    if (!enterSlot(__func__))
        return;
    m_publicCoursePage = 1;
    m_pHomeFrame->setStudentPublicClassFaile();
}

// The total count, not the size of this page, decides whether another page is requested. The frame
// gets one call per page, so a long search reaches it in several parts.
void MainApapter::slot_http_GetStudentPublicClassSucc(NetGateHelper::Course_Result courseResult)
{
    if (!enterSlot(__func__))
        return;
    if (course_records::advancePage(m_publicCoursePage, kPublicCoursePageSize, courseResult.count))
        m_pUserCenterAdapter->DoGetStudentPublicClass(m_publicCourseKey.toStdString(), m_publicCoursePage,
                                                      kPublicCoursePageSize);
    m_pHomeFrame->setStudentPublicClassSucc(course_records::toPublicCourseList(courseResult.courses));
}

// Reported to the frame through the same call as slot_http_GetChapterInfoFailed, so the frame
// can't tell the two failures apart.
void MainApapter::slot_http_GetUserStuChapterInfoFail(int errCode, std::string errMsg, std::string errMsgId)
{
    if (!enterSlot(__func__))
        return;
    JLOG_ERROR("Faild errCode={},errMsg={} msg_id={}", errCode, errMsg, errMsgId);
    m_pHomeFrame->setStudentChapterListFailed(errCode, QString::fromStdString(errMsg));
}

void MainApapter::slot_http_GetUserStuChapterInfoSucc(NetGateHelper::Course_Info stCourseInfo,
                                                      std::vector<NetGateHelper::User_Chapter_Info> vecUserChapterInfo)
{
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE(" courseid = {},list={}", stCourseInfo.id, vecUserChapterInfo.size());
    const LessonWigetHelper::CourseStruct course = course_records::toCourse(stCourseInfo, true);
    // An answer for any other role is dropped here without a word to the frame.
    if (stCourseInfo.roleType != course_records::kStudentDetailRole)
        return;
    // The class id is passed by address. It belongs to this slot's own parameter, so the pointer
    // is valid only until the slot returns.
    m_pHomeFrame->setStudentCourseDetialInfo(course,
                                             course_records::toChapters(vecUserChapterInfo, &stCourseInfo.classId));
}

void MainApapter::slot_http_QueryHotCourseFail(int /*errCode*/, std::string /*errMsg*/, std::string /*errMsgId*/)
{
    if (!enterSlot(__func__))
        return;
    // The adapter never asks for recommended courses.
}

void MainApapter::slot_http_QueryHotCourseSucc(std::list<NetGateHelper::Course_Link> /*CourseLink*/)
{
    if (!enterSlot(__func__))
        return;
    // The adapter never asks for recommended courses.
}

void MainApapter::slot_http_RemoveClassFailed(std::string /*errMsg*/, std::string /*errMsgId*/)
{
    if (!enterSlot(__func__))
        return;
    // A failed leave changes nothing the student sees.
}

// The answer carries no course id, so none can be passed on to the frame.
void MainApapter::slot_http_RemoveClassSucc()
{
    if (!enterSlot(__func__))
        return;
    m_pHomeFrame->setRemoveClassSucc();
}

// Stops the run at the page that failed; pages handed over earlier are not taken back here. The
// counter returns to 1, and unlike the public list the frame also gets the error code and message.
void MainApapter::slot_http_RequestStudentClassFail(int errCode, std::string errMsg, std::string errMsgId)
{
    if (!enterSlot(__func__))
        return;
    m_coursePage = 1;
    JLOG_ERROR(" Faild errCode={},errMsg={} msg_id={}", errCode, errMsg, errMsgId);
    m_pHomeFrame->setStudentCourseFaided(errCode, QString::fromStdString(errMsg));
}

// totalCount covers the whole list while CourseInfo holds one page: with 45 courses and 20 a page,
// a full page brings 20 records beside a total of 45. The token is read afresh for each follow-up
// request.
void MainApapter::slot_http_RequestStudentClassSucc(int totalCount, std::vector<NetGateHelper::Course_Info> CourseInfo)
{
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE(" totalCount={} list={}", totalCount, CourseInfo.size());
    // The next page is asked for before this one is handed on.
    if (course_records::advancePage(m_coursePage, kOwnCoursePageSize, totalCount))
        m_pUserCenterAdapter->DoRequestStudentClass(ownToken(), m_coursePage, kOwnCoursePageSize);
    m_pHomeFrame->setStudentCourseList(course_records::toOwnCourseList(CourseInfo));
}

void MainApapter::slot_http_SignUpPublicClassFailed(std::string /*errMsg*/, std::string /*errMsgId*/, int /*errCode*/)
{
    if (!enterSlot(__func__))
        return;
    // A failed sign-up changes nothing the student sees.
}

void MainApapter::slot_http_SignUpPublicClassSucc()
{
    if (!enterSlot(__func__))
        return;
    // Nothing to show: the course detail was asked for at the same time.
}
