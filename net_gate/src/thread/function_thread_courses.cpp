// Handlers of the course family: course lists (one page, or all pages when
// the page index is -1), a course in depth, enrolment, watch history and the
// category tree.

#include "thread/function_thread.h"
#include "thread/handler_frame.h"
#include "thread/page_loop.h"
#include "thread/thread_manage_obj.h"
#include "user_center_interface.h"

#include <cstdint>

using NetGateHelper::Course_Info;
using NetGateHelper::Course_Result;
using NetGateHelper::History_Info;
using NetGateHelper::Request_Result;

namespace {

// The page index that asks for every page.
constexpr int kAllPages = -1;
// The course search always walks its pages at this size.
constexpr int kTeachQualityPageSize = 20;

// An all-pages request needs pages that hold something.
constexpr int kBadPageSizeCode = -3;
// Sent as the message of the failure signal, next to the code -3, when an all-pages request is
// refused before any endpoint call. It says that the paging parameters are wrong and the page size
// must be above 0.
constexpr const char *kBadPageSizeMessage = "分页参数错误，每页数量须大于0";

// Guards the all-pages walks, whose end tests need a positive page size. With size 0,
// morePagesFollow would compare the count with 0 and the watch history would find a count of 0 to
// be a full page, so the loop could run on to kMaxPages. It only logs the refusal; the caller must
// emit its own failure signal and return.
bool refusesPageSize(const HandlerSite &site, int pageSize)
{
    if (pageSize > 0)
        return false;
    handlerError(
        site, fmt::format("CFunctionThread:: {} all pages asked with pagesize={}, refused", site.function, pageSize));
    return true;
}

// The two lists of one's own courses differ only in endpoint and signals.
struct OwnCourseList
{
    // Members of the two singletons, called through api() and pool() with the ->* operator. An
    // endpoint fits only if it takes token, page index, page size and the record to fill, in that
    // order.
    void (UserCenterInterface::*endpoint)(const std::string &, int, int, Course_Result &) const;
    // Receives the server's total and the courses, which are one page or the joined list depending
    // on the request.
    void (CThreadManageObj::*emitSucc)(int, std::vector<Course_Info>);
    void (CThreadManageObj::*emitFail)(int, std::string, std::string);
};

// The table lives as long as the program, so the helpers can take it by reference. Endpoint and
// signals must belong together here, since nothing later checks that a teacher list ends in a
// teacher signal.
const OwnCourseList kTeacherCourses{&UserCenterInterface::queryByTeacher,
                                    &CThreadManageObj::EmitRequestTeacherClassSucc,
                                    &CThreadManageObj::EmitRequestTeacherClassFail};
const OwnCourseList kStudentCourses{&UserCenterInterface::queryByStudent,
                                    &CThreadManageObj::EmitRequestStudentClassSucc,
                                    &CThreadManageObj::EmitRequestStudentClassFail};

// True while the server's count says courses lie beyond the pages read. A page
// without courses ends the list whatever the count says.
bool morePagesFollow(const Course_Result &page, int pagesRead, int pageSize)
{
    // With a count of 45 and a page size of 20, page 2 gives 45 > 40 and another page follows,
    // while page 3 gives 45 > 60, which is false, and the list ends. The cast comes before the
    // multiplication so that a large page size cannot overflow int.
    return !page.courses.empty() && int64_t(page.count) > int64_t(pagesRead) * pageSize;
}

// Reads exactly one page and ends in one signal: account disabled, success or failure. The page
// size is not checked here but passed on as it is, unlike in the all-pages walk.
void ownCoursesPage(const HandlerSite &site, const OwnCourseList &list, const std::string &token, int pageIndex,
                    int pageSize)
{
    Course_Result result;
    (api()->*list.endpoint)(token, pageIndex, pageSize, result);
    // A false answer means the request has already ended with signal_DisableAccount, so a further
    // signal would report it twice.
    if (!CFunctionThread::CheckAccountDisabled(result.code, result.msg))
        return;
    if (result.code == 0) {
        // The logged pagesize is the number of courses that came back, not the size that was asked
        // for; a short last page shows up here.
        handlerDebug(site, fmt::format("CFunctionThread:: {}..Func Success...  totalcount = {} pagesize={}  "
                                       "pageindex = {}",
                                       site.function, result.count, result.courses.size(), pageIndex));
        (pool()->*list.emitSucc)(result.count, result.courses);
    } else {
        handlerError(site, fmt::format("CFunctionThread:: {}..Func Failed... errcode={} errmsg={} msgid = {} "
                                       "pageindex = {}",
                                       site.function, result.code, result.msg, result.messageId, pageIndex));
        (pool()->*list.emitFail)(result.code, result.msg, result.messageId);
    }
}

// Joins the pages into one list and signals once, after the last page. If a page fails, the
// courses collected so far are dropped and only the failure is reported, so a receiver never sees
// a partial list because of an error.
void ownCoursesAllPages(const HandlerSite &site, const OwnCourseList &list, const std::string &token, int pageSize)
{
    if (refusesPageSize(site, pageSize)) {
        (pool()->*list.emitFail)(kBadPageSizeCode, kBadPageSizeMessage, std::string());
        // No endpoint has been called yet, so there is no message id to pass on and an empty one
        // is sent.
        return;
    }
    std::vector<Course_Info> collected;
    // Declared outside the loop because the count of the last page read is still needed for the
    // success signal.
    Course_Result result;
    // Pages are numbered from 1. The lambda works on the locals by reference, which is sound
    // because fetchAllPages calls it before returning and keeps no copy.
    const int pages = fetchAllPages([&](int page) {
        // Start each page from a fresh record, so that no courses or code of the page before can
        // be taken for this one's.
        result = Course_Result();
        (api()->*list.endpoint)(token, page, pageSize, result);
        if (!CFunctionThread::CheckAccountDisabled(result.code, result.msg))
            return PageOutcome::Stopped;
        // The failure is signalled inside the loop, where the code and message of this page are at
        // hand. Stopped then makes fetchAllPages return 0, which keeps the success path below from
        // running.
        if (result.code != 0) {
            handlerError(site, fmt::format("CFunctionThread:: {}..Func Failed... pageindex = {} errcode={} errmsg={} "
                                           "msgid = {}",
                                           site.function, page, result.code, result.msg, result.messageId));
            (pool()->*list.emitFail)(result.code, result.msg, result.messageId);
            return PageOutcome::Stopped;
        }
        // Append before judging the page, since the last page's courses belong to the list too.
        collected.insert(collected.end(), result.courses.begin(), result.courses.end());
        return morePagesFollow(result, page, pageSize) ? PageOutcome::More : PageOutcome::Last;
    });
    // Zero stands for a stopped walk, never for an empty list: an empty first page is Last and
    // gives 1, so an account without courses still gets a success signal.
    if (pages == 0)
        return;
    // Here pagesize is the number of courses on the last page and pageindex the number of pages
    // read. For 45 courses at 20 a page the line shows 45, 5 and 3.
    handlerDebug(site, fmt::format("CFunctionThread:: {}..Func Success... totalcount = {}  pagesize={}  pageindex = {}",
                                   site.function, result.count, result.courses.size(), pages));
    (pool()->*list.emitSucc)(result.count, collected);
}

// Only -1 selects the walk. Other values, 0 and further negatives included, go to the endpoint
// unchanged as a single page.
void requestOwnCourses(const HandlerSite &site, const OwnCourseList &list, const std::string &token, int pageIndex,
                       int pageSize)
{
    if (pageIndex == kAllPages)
        ownCoursesAllPages(site, list, token, pageSize);
    else
        ownCoursesPage(site, list, token, pageIndex, pageSize);
}

} // namespace

// HANDLER_SITE is expanded here and not in the shared helper, because it takes __func__ and
// __LINE__ from where it stands; the log lines then name this handler.
void CFunctionThread::RequestTeacherClass()
{
    requestOwnCourses(HANDLER_SITE, kTeacherCourses, m_token, m_pageIndex, m_pageSize);
}

void CFunctionThread::RequestStudentClass()
{
    requestOwnCourses(HANDLER_SITE, kStudentCourses, m_token, m_pageIndex, m_pageSize);
}

// Walks all pages of the search by the same pattern as ownCoursesAllPages. The request's own page
// index and page size are not read, so the size needs no check and the caller cannot ask for a
// single page.
void CFunctionThread::RequesGetTeachQuality()
{
    std::vector<Course_Info> collected;
    Course_Result result;
    const int pages = fetchAllPages([&](int page) {
        result = Course_Result();
        // The filters stay the same from page to page; only the page number changes, so the pages
        // are parts of one search.
        api()->queryByTeachQuality(m_token, page, kTeachQualityPageSize, m_courseId, m_title, m_oneLevel, m_twoLevel,
                                   m_threeLevel, result);
        if (!CheckAccountDisabled(result.code, result.msg))
            return PageOutcome::Stopped;
        if (result.code != 0) {
            handlerError(HANDLER_SITE,
                         fmt::format("CFunctionThread:: RequesGetTeachQuality..Func Failed... pageindex = "
                                     "{} errcode={} errmsg={} msgid = {}",
                                     page, result.code, result.msg, result.messageId));
            pool()->EmitGetTeachQualityFailed(result.code, result.msg, result.messageId);
            return PageOutcome::Stopped;
        }
        collected.insert(collected.end(), result.courses.begin(), result.courses.end());
        // The size compared must be the one sent with the query. A count of 41 at 20 a page takes
        // three pages, as 41 > 40 still holds after the second.
        return morePagesFollow(result, page, kTeachQualityPageSize) ? PageOutcome::More : PageOutcome::Last;
    });
    if (pages == 0)
        return;
    handlerDebug(HANDLER_SITE, fmt::format("CFunctionThread:: RequesGetTeachQuality..Func Success... totalcount = {}  "
                                           "pagesize={}  pageindex = {}",
                                           result.count, result.courses.size(), pages));
    // The total comes from the last page's answer. It can exceed the size of the list when the
    // walk ended on an empty page or at kMaxPages.
    pool()->EmitGetTeachQualitySucc(result.count, collected);
}

// Fetches one page without a token; -1 has no special meaning here. The success signal gets the
// whole record, not just the courses.
void CFunctionThread::RequestGetStudentPublicClass()
{
    Course_Result result;
    api()->qryPublicCourse(m_searchKey, m_pageIndex, m_pageSize, result);
    finishQuietly(
        result, [&] { pool()->EmitGetStudentPublicClassSucc(result); },
        [&] { pool()->EmitGetStudentPublicClassFailed(result.code, result.msg, result.messageId); });
}

// Takes no parameters from the request and no token. Success passes on only the links of the
// record.
void CFunctionThread::RequestQueryHotCourse()
{
    Hot_Course_Result result;
    api()->queryHostCourse(result);
    finishQuietly(
        result, [&] { pool()->EmitQueryHotCourseSucc(result.courseLinks); },
        [&] { pool()->EmitQueryHotCourseFail(result.code, result.msg, result.messageId); });
}

// The teacher's view needs the class id besides the course id; the student's counterpart sends the
// course id alone. Both fill the same kind of record, with the course and its chapters.
void CFunctionThread::RequestGetTeacherClassDetail()
{
    Course_Detail_Result result;
    api()->getByTeacher(m_token, m_courseId, m_classId, result);
    finishRequest(
        HANDLER_SITE, result,
        {"CFunctionThread:: RequestGetTeacherClassDetail..Func Success...",
         "CFunctionThread:: RequestGetTeacherClassDetail..Func Failed... errcode={} errmsg={} msgid = {}"},
        [&] { pool()->EmitGetTeacherClassDetailSucc(result.course, result.chapters); },
        [&] { pool()->EmitGetTeacherClassDetailFailed(result.code, result.msg, result.messageId); });
}

void CFunctionThread::RequestGetStudentClassDetail()
{
    Course_Detail_Result result;
    api()->getByStudent(m_token, m_courseId, result);
    finishRequest(
        HANDLER_SITE, result,
        {"CFunctionThread:: RequestGetStudentClassDetail..Func Success...",
         "CFunctionThread:: RequestGetStudentClassDetail..Func Failed... errcode={} errmsg={} msgid = {}"},
        [&] { pool()->EmitGetStudentClassDetailSucc(result.course, result.chapters); },
        [&] { pool()->EmitGetStudentClassDetailFailed(result.code, result.msg, result.messageId); });
}

// Reads the chapters by course and class without a token, so the answer cannot depend on who is
// signed in.
void CFunctionThread::RequestGetChapterInfo()
{
    Chapter_List_Result result;
    api()->queryChatperForFront(m_courseId, m_classId, result);
    finishRequest(
        HANDLER_SITE, result,
        {"CFunctionThread:: RequestGetChapterInfo..Func Success...",
         "CFunctionThread:: RequestGetChapterInfo..Func Failed... errcode={} errmsg={} msgid = {}"},
        [&] { pool()->EmitGetChapterInfoSucc(result.chapters); },
        [&] { pool()->EmitGetChapterInfoFailed(result.code, result.msg, result.messageId); });
}

// Passes on the courses of one page without the server's count, so the receiver cannot tell from
// this signal whether more pages exist.
void CFunctionThread::RequestGetSignupCourse()
{
    Course_Result result;
    api()->querySignupCourse(m_token, m_pageIndex, m_pageSize, result);
    finishQuietly(
        result, [&] { pool()->EmitGetSignupCourseSucc(result.courses); },
        [&] {
            // finishQuietly writes no log line, so the failure branch logs for itself; success
            // stays unlogged.
            handlerError(HANDLER_SITE, fmt::format("CFunctionThread:: RequestGetSignupCourse response failed "
                                                   "err_code:{},err_msg:{},msgid:{} ",
                                                   result.code, result.msg, result.messageId));
            pool()->EmitGetSignupCourseFail(result.code, result.msg, result.messageId);
        });
}

// Code 0 only means the question was answered. Whether the course is signed up for is in isCheck,
// which goes out with the course id so that the receiver can match the answer to its course.
void CFunctionThread::RequestCheckSignupCourse()
{
    Check_Signup_Result result;
    api()->checkSignupCourse(m_token, m_courseId, result);
    finishQuietly(
        result, [&] { pool()->EmitCheckSignupCourseSucc(result.courseId, result.isCheck); },
        [&] { pool()->EmitCheckSignupCourseFail(result.code, result.msg, result.messageId); });
}

void CFunctionThread::RequestAddListenRecord()
{
    Request_Result result;
    api()->addListenRecord(m_token, m_courseId, m_classId, m_listenFlag, result);
    finishQuietly(
        result, [&] { pool()->EmitAddListenRecordSucc(); },
        [&] { pool()->EmitAddListenRecordFailed(result.code, result.msg, result.messageId); });
}

// A page index of -1 collects the whole history, anything else reads one page. The count in the
// success signal comes from the server for a single page, but is the size of the joined list for
// the walk.
void CFunctionThread::RequestQueryListenRecord()
{
    if (m_pageIndex != kAllPages) {
        History_List_Result result;
        api()->queryListenRecord(m_token, m_pageIndex, m_pageSize, result);
        finishQuietly(
            result, [&] { pool()->EmitQueryListenRecordSucc(result.count, result.records); },
            [&] { pool()->EmitQueryListenRecordFailed(result.code, result.msg, result.messageId); });
        return;
    }

    if (refusesPageSize(HANDLER_SITE, m_pageSize)) {
        pool()->EmitQueryListenRecordFailed(kBadPageSizeCode, kBadPageSizeMessage, std::string());
        return;
    }
    // The answer counts only the entries of its own page, so a full page is
    // the sign that another one may follow.
    std::vector<History_Info> collected;
    const int pages = fetchAllPages([&](int page) {
        History_List_Result result;
        api()->queryListenRecord(m_token, page, m_pageSize, result);
        if (!CheckAccountDisabled(result.code, result.msg))
            return PageOutcome::Stopped;
        if (result.code != 0) {
            pool()->EmitQueryListenRecordFailed(result.code, result.msg, result.messageId);
            return PageOutcome::Stopped;
        }
        collected.insert(collected.end(), result.records.begin(), result.records.end());
        // At 20 a page, counts of 20, 20 and 7 end the walk on page 3 with 47 entries. With
        // exactly 40 entries a third page is still asked for; its count of 0 ends the list.
        // morePagesFollow would not do here, as it needs a total over all pages.
        return result.count >= m_pageSize ? PageOutcome::More : PageOutcome::Last;
    });
    // After a stopped walk the outcome has already been signalled, either by the failure branch or
    // by the account check.
    if (pages != 0)
        pool()->EmitQueryListenRecordSucc(static_cast<int>(collected.size()), collected);
}

void CFunctionThread::RequesGetCateInfo()
{
    Cate_List_Result result;
    api()->queryCate(result);
    finishRequest(
        HANDLER_SITE, result,
        {"CFunctionThread:: RequesGetCateInfo..Func Success...",
         "CFunctionThread:: RequesGetCateInfo..Func Failed... errcode={} errmsg={} msgid = {}"},
        [&] { pool()->EmitGetCateInfoSucc(result.cates); },
        [&] { pool()->EmitGetCateInfoFailed(result.code, result.msg, result.messageId); });
}

// The failure signal has no place for the code, so the receiver gets only the message and its id.
void CFunctionThread::RequestRemoveStudentPublicClass()
{
    Request_Result result;
    api()->cancelEntered(m_token, m_courseId, result);
    finishQuietly(
        result, [&] { pool()->EmitRemoveStudentClassSucc(); },
        [&] { pool()->EmitRemoveStudentClassFailed(result.msg, result.messageId); });
}

// The failure signal takes message, message id and then code, unlike most of its neighbours, which
// start with the code.
void CFunctionThread::RequestStudentSignUpPublicCourse()
{
    Request_Result result;
    api()->signupCourse(m_token, m_courseId, result);
    finishQuietly(
        result, [&] { pool()->EmitSignUpPublicClassSucc(); },
        [&] { pool()->EmitSignUpPublicClassFailed(result.msg, result.messageId, result.code); });
}
