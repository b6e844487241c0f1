/*
 * Answers from the main program go into dataStore first and then, if the page exists, to the page
 * as a state, a count or a detail. Lists need no such push, because the page shows them through
 * the proxies it received on creation. In the other direction, the page's signals are either
 * passed on unchanged or handled by a slot that adds stored data or checks a rule first. The page
 * has to be created before it can be shown, and its requests arrive only between showLessonWidget
 * and hideLessonWidget.
 */
#include "lesson_widget_manager.h"

#include "lesson_urls.h"
#include "lesson_widget_data.h"
#include "lesson_widget_ui.h"
#include "sort_proxy_model.h"

#include <widget_kit/auto_resize.h>

#include <QDesktopServices>
#include <QMetaMethod>

using namespace LessonWigetHelper;

// The store exists from the start, so answers can be kept before there is a page. As a child of
// the manager it is deleted together with it.
LessonWidgetManager::LessonWidgetManager(QObject *parent)
    : QObject(parent)
    , dataStore(new LessonWidgetData(this))
{
    // These two connections belong to the store, not the page. They stay in place while the page
    // is hidden, so unread and search counts still reach it.
    connect(dataStore, &LessonWidgetData::signal_LessonWidgetData_UpdateUnReadNum, this,
            &LessonWidgetManager::slot_LessonWidgetUi_UpdateUnReadNum);
    connect(dataStore, &LessonWidgetData::signal_LessonWidgetData_SearchResult, this,
            &LessonWidgetManager::slot_LessonWidgetData_SearchResult);
}

// The page belongs to the window it was created in; the data store is a child.
LessonWidgetManager::~LessonWidgetManager() = default;

// On a later call the parent argument is ignored and the page stays in its first window. No
// signals are connected here; that happens in showLessonWidget.
LessonWidgetUi *LessonWidgetManager::createLessonWidgetUi(QWidget *parent)
{
    if (lessonPage)
        return lessonPage;
    lessonPage = new LessonWidgetUi(parent);
    // The proxies are handed over once, and the setters below never pass the course, friend or
    // session lists to the page again. States, counts and personal data are not part of this step
    // and reach the page through those setters.
    lessonPage->setCourseModel(dataStore->courseProxy);
    lessonPage->setFriendModel(dataStore->friendProxy);
    lessonPage->setFriendSearchModel(dataStore->friendSearchProxy);
    lessonPage->setSessionModel(dataStore->sessionProxy);
    lessonPage->setPublicCourseModel(dataStore->publicCourseProxy);
    AutoResize::GetInstance()->setAutoResizeFlag(lessonPage, 11);
    return lessonPage;
}

void LessonWidgetManager::hideLessonWidget()
{
    if (!lessonPage)
        return;
    // Every connection of the page's own signals goes. Qt's signals of the
    // page (destroyed above all, which the style sheet machinery listens to
    // for its caches) keep theirs.
    const QMetaObject &page = LessonWidgetUi::staticMetaObject;
    // methodOffset is the index of the first method that LessonWidgetUi declares itself, while
    // methodCount also includes the inherited ones. With an offset of 40 and a count of 90, the
    // loop visits 40 to 89 and leaves the signals of QWidget and QObject alone.
    for (int i = page.methodOffset(); i < page.methodCount(); ++i) {
        const QMetaMethod method = page.method(i);
        // The meta object lists slots and invokable methods as well, and only a signal can be the
        // source of a connection.
        if (method.methodType() == QMetaMethod::Signal)
            QObject::disconnect(lessonPage, method, nullptr, QMetaMethod());
    }
    lessonPage->hide();
}

// Calls have to alternate with hideLessonWidget. Qt does not merge equal connections, so a second
// show without a hide would add a second full set, and one click would then send its request
// twice.
void LessonWidgetManager::showLessonWidget()
{
    if (!lessonPage)
        return;
    // Connected before the page becomes visible, so that a request the page makes while being
    // shown is not lost.
    connectLessonWidgetUi();
    lessonPage->show();
}

void LessonWidgetManager::connectLessonWidgetUi()
{
    if (!lessonPage)
        return;
    // The aliases only shorten the lines below. Within this function Ui means the page class.
    LessonWidgetUi *page = lessonPage;
    using Ui = LessonWidgetUi;
    using M = LessonWidgetManager;
    // The connections to slots are for requests that need something from the manager: a check, an
    // id or token from the store, or a change to the stored lists.
    connect(page, &Ui::signal_LessonWidgetUi_CourseDetailEnterClass, this,
            &M::slot_LessonWidgetManager_CourseDetailEnterClass);
    connect(page, &Ui::signal_LessonWidgetUi_ReftrshCourseDetailInfo, this,
            &M::slot_LessonWidgetUi_ReftrshCourseDetailInfo);
    connect(page, &Ui::signal_LessonWidgetUi_GetCourseList, this, &M::slot_LessonWidgetUi_GetCourseList);
    connect(page, &Ui::signal_LessonWidgetUi_ChapterEnterClass, this, &M::slot_LessonWidgetUi_ChapterEnterClass);
    connect(page, &Ui::signal_LessonWidgetUi_ShowMainPage, this, &M::slot_LessonWidgetUi_ShowMainPage);
    connect(page, &Ui::signal_LessonWidgetUi_GetClassChapter, this, &M::slot_LessonWidgetUi_GetClassChapter);
    connect(page, &Ui::signal_LessonWidgetUi_PlayVideo, this, &M::slot_LessonWidgetUi_PlayVideo);
    connect(page, &Ui::signal_LessonWidgetUi_ShowHelper, this, &M::slot_LessonWidgetUi_ShowHelper);
    connect(page, &Ui::signal_LessonWidgetUi_ContactUs, this, &M::slot_LessonWidgetUi_ContactUs);
    connect(page, &Ui::signal_LessonWidgetUi_SearchFriend, this, &M::slot_LessonWidgetUi_SearchFriend);
    connect(page, &Ui::signal_showCourseInfo, this, &M::slot_showCourseInfo);
    // Connected signal to signal, because the request already carries all that the main program
    // needs. The parameters of both signals must stay compatible, or the line no longer compiles.
    connect(page, &Ui::signal_LessonWidgetUi_GetStuCourseDetailInfo, this,
            &M::signal_LessonWidgetManager_GetStudentCourseDetail);
    connect(page, &Ui::signal_LessonWidgetUi_CheckPersonInfo, this, &M::signal_LessonWidgetManager_CheckPersonInfo);
    connect(page, &Ui::signal_LessonWidgetUi_DelFriend, this, &M::signal_LessonWidgetManager_DeleteFriend);
    connect(page, &Ui::signal_LessonWidgetUi_StartChat, this, &M::signal_LessonWidgetManager_StartChat);
    connect(page, &Ui::signal_LessonWidgetUi_RefreshFriend, this, &M::signal_LessonWidgetManager_RefreshFriend);
    connect(page, &Ui::signal_LessonWidgetUi_ModRemark, this, &M::signal_LessonWidgetManager_MotifyRemark);
    connect(page, &Ui::signal_LessonWidgetUi_AddFriend, this, &M::signal_LessonWidgetManager_AddFriend);
    connect(page, &Ui::signal_LessonWidgetUi_DelSession, this, &M::signal_LessonWidgetManager_DeleteSession);
    connect(page, &Ui::signal_LessonWidgetUi_RefreshSession, this, &M::signal_LessonWidgetManager_RefreshSession);
    connect(page, &Ui::signal_LessonWidgetUi_SendFeedback, this, &M::signal_LessonWidgetManager_SendFeedback);
    connect(page, &Ui::signal_LessonWidgetUi_PersonalData_RefreshNick, this,
            &M::signal_LessonWidgetManager_RefreshNick);
    connect(page, &Ui::signal_LessonWidgetUi_PersonalData_LogOff, this,
            &M::signal_LessonWidgetManager_LogoutCurrentAccount);
    // Goes to a slot, unlike the neighbouring personal data requests, because it is answered by
    // opening a web page with the stored token.
    connect(page, &Ui::signal_LessonWidgetUi_PersonalData_ChanglePersonData, this,
            &M::slot_LessonWidgetManager_ChanglePersonData);
    connect(page, &Ui::signal_LessonWidgetUi_close, this, &M::signal_LessonWidgetManager_close);
    connect(page, &Ui::signal_LessonWidgetUi_showMax, this, &M::signal_LessonWidgetManager_showMax);
    connect(page, &Ui::signal_LessonWidgetUi_showNormal, this, &M::signal_LessonWidgetManager_showNormal);
    connect(page, &Ui::signal_LessonWidgetUi_showMin, this, &M::signal_LessonWidgetManager_showMin);
    // Answered from the store alone, without a request to the main program.
    connect(page, &Ui::signal_ShowChapterList, this, &M::slot_LessonWidgetManager_ShowChapterList);
    connect(page, &Ui::signal_LessonWidgetUi_requestLatestVer, this, &M::signal_LessonWidgetManager_requestLatestVer);
    connect(page, &Ui::signal_LessonWidgetUi_requestUpdate, this, &M::signal_LessonWidgetManager_requestUpdate);
    connect(page, &Ui::signal_LessonWidgetUi_play, this, &M::signal_LessonWidgetManager_play);
    connect(page, &Ui::signal_LessonWidgetUi_mic, this, &M::signal_LessonWidgetManager_mic);
    connect(page, &Ui::signal_LessonWidgetUi_GetCurDev, this, &M::signal_LessonWidgetManager_GetCurDev);
    connect(page, &Ui::signal_LessonWidgetUi_Course, this, &M::slot_LessonWidgetManager_Course);
    connect(page, &Ui::signal_LessonWidgetUi_DeleteCourse, this, &M::slot_LessonWidgetManager_DeleteCourse);
    connect(page, &Ui::signal_LessonWidgetUi_StudentCurriculum, this, &M::slot_LessonWidgetUi_StudentCurriculum);
}

void LessonWidgetManager::showStudentInitUi()
{
    if (lessonPage)
        lessonPage->showStudentInitUi();
}

// The state is read only after the store has taken the list, so the page gets the state that
// belongs to the new courses.
bool LessonWidgetManager::setStudentCourseList(QList<CourseStruct> courses)
{
    dataStore->setCourseList(courses);
    if (lessonPage)
        lessonPage->setCourseState(dataStore->courseState);
    return true;
}

// State 2 marks a failed load here and likewise for the course detail, the friends and the
// sessions. It is stored even without a page; the code and message are not used.
void LessonWidgetManager::setStudentCourseFaided(int, QString)
{
    dataStore->courseState = 2;
    if (lessonPage)
        lessonPage->setCourseState(2);
}

// Public courses have their own list but share courseState with the student's own courses, so
// either answer sets the state that the page shows.
void LessonWidgetManager::setStudentPublicClassSucc(QList<CourseStruct> courses)
{
    dataStore->setPublicCourseList(courses);
    if (lessonPage)
        lessonPage->setCourseState(dataStore->courseState);
}

// State 6 goes to the page only. The store keeps its courseState, and the next successful course
// answer pushes that value over the 6.
void LessonWidgetManager::setStudentPublicClassFaile()
{
    if (!lessonPage)
        return;
    lessonPage->setPublicClassFailed();
    lessonPage->setCourseState(6);
}

// The chapters stored here are the ones slot_LessonWidgetManager_CourseDetailEnterClass later
// searches for a live one.
bool LessonWidgetManager::setStudentCourseDetialInfo(CourseStruct course, QList<ChapterStruct> chapters)
{
    dataStore->setCourseDetail(course, chapters);
    if (lessonPage) {
        lessonPage->setCourseDetail(dataStore->getCourseDetail());
        lessonPage->setChapterState(dataStore->detailState);
    }
    return true;
}

// The failure is recorded even when there is no page; the toast, with a fixed text instead of the
// received message, needs one.
void LessonWidgetManager::setStudentCourseDetailInfoFailed(int, QString)
{
    dataStore->detailState = 2;
    if (!lessonPage)
        return;
    lessonPage->showErrorToast(tr("查询课程详情失败,请重试或联系管理员!"));
    lessonPage->setChapterState(2);
}

// The chapters of another class period are shown, not stored: entering a
// classroom keeps looking at the chapters of the stored detail.
bool LessonWidgetManager::setStudentChapterList(QList<ChapterStruct> chapters)
{
    if (lessonPage) {
        lessonPage->setChapterList(chapters);
        // The chapter answer leaves the stored state alone, so this is the state of the last
        // detail answer. Pushing it also replaces a 2 left on the page by an earlier
        // setStudentChapterListFailed.
        lessonPage->setChapterState(dataStore->detailState);
    }
    return false;
}

// Only the page changes to the failed state. The stored detail and its detailState belong to the
// course, not to the period whose chapters could not be loaded.
void LessonWidgetManager::setStudentChapterListFailed(int, QString message)
{
    if (!lessonPage)
        return;
    lessonPage->showErrorToast(message);
    lessonPage->setChapterState(2);
}

void LessonWidgetManager::setLessonWidgetErrorMsg(QString text)
{
    if (lessonPage)
        lessonPage->showErrorToast(text);
}

// The store needs its own copy because the slots that open web pages take the token from it. This
// must have run before those links can carry the user's token.
void LessonWidgetManager::setSelfPersonalData(const PersonalDataStruct &data)
{
    dataStore->personalData = data;
    if (lessonPage)
        lessonPage->setSelfPersonalData(data);
}

// A refused nickname is not stored, but the page is told in both cases so that it can react to the
// refusal.
void LessonWidgetManager::receivedUpdateSelfNick(bool ok, QString nickname)
{
    if (ok)
        dataStore->personalData.nickname = nickname;
    if (lessonPage)
        lessonPage->receivedUpdateSelfNick(ok, nickname);
}

// State and count are read back from the store after the change instead of being worked out from
// the argument. addFriend and deleteFriend follow the same order.
bool LessonWidgetManager::setFriendInfoList(QList<FriendStruct> friends)
{
    dataStore->setFriendList(friends);
    if (lessonPage) {
        lessonPage->setFriendState(dataStore->friendState);
        lessonPage->setFriendCount(dataStore->friendCount());
    }
    return true;
}

// The friend count is not pushed again, so the page keeps the last number it was given.
void LessonWidgetManager::setFriendInfoFailed(int, QString)
{
    dataStore->friendState = 2;
    if (lessonPage)
        lessonPage->setFriendState(2);
}

bool LessonWidgetManager::addFriend(FriendStruct &info)
{
    dataStore->addFriend(info);
    if (lessonPage) {
        lessonPage->setFriendState(dataStore->friendState);
        lessonPage->setFriendCount(dataStore->friendCount());
    }
    return true;
}

bool LessonWidgetManager::deleteFriend(QString accid)
{
    dataStore->deleteFriend(accid);
    if (lessonPage) {
        lessonPage->setFriendState(dataStore->friendState);
        lessonPage->setFriendCount(dataStore->friendCount());
    }
    return true;
}

// The page is not called, since neither the state nor the number of friends changes with a remark.
// The result is whatever the store reports.
bool LessonWidgetManager::updateFriendRemark(QString accid, QString remark)
{
    return dataStore->updateFriendRemark(accid, remark);
}

// Unlike friends, sessions have no total to push. The unread number arrives separately, through
// the store's signal.
bool LessonWidgetManager::setSessionList(QList<SessionStruct> &sessions)
{
    dataStore->setSessionList(sessions);
    if (lessonPage)
        lessonPage->setSessionState(dataStore->sessionState);
    return true;
}

void LessonWidgetManager::setSessionFailed(int, QString)
{
    dataStore->sessionState = 2;
    if (lessonPage)
        lessonPage->setSessionState(2);
}

bool LessonWidgetManager::addSession(SessionStruct &session)
{
    dataStore->addSession(session);
    if (lessonPage)
        lessonPage->setSessionState(dataStore->sessionState);
    return true;
}

bool LessonWidgetManager::deleteSession(QString accid)
{
    dataStore->deleteSession(accid);
    if (lessonPage)
        lessonPage->setSessionState(dataStore->sessionState);
    return true;
}

bool LessonWidgetManager::setSessionHasRead(QString accid)
{
    dataStore->setSessionHasRead(accid);
    return false;
}

bool LessonWidgetManager::setSessionMsgState(QString accid, enMsgState state)
{
    return dataStore->setSessionMsgState(accid, state);
}

bool LessonWidgetManager::updateSingleSessionUserInfo(SessionPersonStruct &person)
{
    return dataStore->updateSingleSessionUserInfo(person);
}

void LessonWidgetManager::setRemoveClassSucc()
{
    if (lessonPage)
        lessonPage->setRemoveClassSucc();
}

// Without a page the result is false and the version is not kept, so the caller has to send it
// again once the page exists. setNewVersion and the two device lists work the same way.
bool LessonWidgetManager::setCurrentVersion(QString version)
{
    return lessonPage && lessonPage->setCurrentVersion(version);
}

bool LessonWidgetManager::setNewVersion(QString version)
{
    return lessonPage && lessonPage->setNewVersion(version);
}

bool LessonWidgetManager::setMicroList(QStringList devices, QString current)
{
    return lessonPage && lessonPage->setMicroList(devices, current);
}

bool LessonWidgetManager::setPlayList(QStringList devices, QString current)
{
    return lessonPage && lessonPage->setPlayList(devices, current);
}

void LessonWidgetManager::receivedFeedBackResult(bool ok)
{
    if (lessonPage)
        lessonPage->receivedFeedBackResult(ok);
}

// Brings the page in line with the real window state, which can also change without a click on the
// page's own button.
void LessonWidgetManager::slot_LessonWidgetManager_Status(bool isMax)
{
    if (lessonPage)
        lessonPage->setMaxState(isMax);
}

void LessonWidgetManager::slot_LessonWidgetManager_CourseDetailEnterClass()
{
    // A local copy, because the signal at the end takes a non-const reference. What a receiver
    // changes in it does not reach the store.
    DetailCourseStruct detail = dataStore->getCourseDetail();
    // As the messages show, 3 means that the student has no class yet and 4 that the class period
    // is over. In both cases no enter signal is sent.
    if (detail.course.buttonStatus == 3) {
        if (lessonPage)
            lessonPage->showErrorToast(tr("您还未分班，可尝试刷新或查看其他班期回放视频"));
        return;
    }
    if (detail.course.buttonStatus == 4) {
        if (lessonPage)
            lessonPage->showErrorToast(tr("进入教室失败,您的班期已结束"));
        return;
    }
    // The last live chapter wins; -1 when none is live.
    int chapterId = -1;
    // With chapters 7, 8 and 9, of which 8 and 9 have liveState 1, the result is 9. If none is
    // live the signal is still sent, with -1, and the receiver has to cope with that.
    for (const ChapterStruct &chapter : qAsConst(detail.chapters)) {
        if (chapter.liveState == 1)
            chapterId = chapter.chapterId;
    }
    emit signal_LessonWidgetManager_EnterClass(detail, chapterId);
}

// Entry from a chapter row: class and chapter come from the page, so no live chapter is searched
// for and only a finished class blocks the way.
void LessonWidgetManager::slot_LessonWidgetUi_ChapterEnterClass(int classid, int chapterid)
{
    DetailCourseStruct detail = dataStore->getCourseDetail();
    if (detail.course.classFinished) {
        if (lessonPage)
            lessonPage->showErrorToast(tr("班期已结束，不能上课"));
        return;
    }
    // Finds the period name for the class. With class 31 as period "1" and class 32 as period "2",
    // a classid of 32 puts "2" into the copy. If no class matches, the period stays as stored,
    // while classId is replaced all the same.
    for (const CoursePeriodStruct &period : qAsConst(detail.course.periods)) {
        if (period.classId == classid) {
            detail.course.period = period.period;
            break;
        }
    }
    detail.course.classId = classid;
    emit signal_LessonWidgetManager_EnterClass(detail, chapterid);
}

// The reverse of the lookup above, from the period name to its ids. A name that is not found sends
// nothing, and each matching entry sends its own request.
void LessonWidgetManager::slot_LessonWidgetUi_GetClassChapter(QString classNumber)
{
    // Copied because receivers run during the emit. One that answers at once could replace the
    // stored detail while the loop is still going through its periods.
    const QList<CoursePeriodStruct> periods = dataStore->courseDetail.course.periods;
    for (const CoursePeriodStruct &period : periods) {
        if (period.period == classNumber)
            emit signal_LessonWidgetManager_GetClassChapterList(period.courseId, period.classId);
    }
}

// Asks again for the course that is stored as the current detail; the public flag goes along with
// the id.
void LessonWidgetManager::slot_LessonWidgetUi_ReftrshCourseDetailInfo()
{
    const CourseStruct &course = dataStore->courseDetail.course;
    emit signal_LessonWidgetManager_GetStudentCourseDetail(course.courseId, course.isPublic);
}

void LessonWidgetManager::slot_LessonWidgetUi_GetCourseList()
{
    // Cleared before the request goes out. The other way round, an answer given during the emit
    // would be wiped again.
    dataStore->clearCourseList();
    emit signal_LessonWidgetManager_GetStudentCourse();
}

void LessonWidgetManager::slot_LessonWidgetManager_Course(QString text)
{
    emit signal_LessonWidgetManager_Course(text);
    dataStore->clearPublicCourseList();
}

// The course leaves the store at once, without waiting for the main program to confirm the
// deletion.
void LessonWidgetManager::slot_LessonWidgetManager_DeleteCourse(int id)
{
    dataStore->deleteCourse(id);
    emit signal_LessonWidgetManager_DeleteCourse(id);
}

// The flag chooses the list to search. An id that is not in that list changes nothing, neither in
// the store nor on the page.
void LessonWidgetManager::slot_showCourseInfo(int id, bool isPublicList)
{
    const CourseStruct *found = isPublicList ? dataStore->findPublicCourse(id) : dataStore->findCourse(id);
    if (!found)
        return;
    // The pointer leads into the store's data, so the course is copied before the store is
    // changed.
    const CourseStruct course = *found;
    // Stored without chapters, because a list entry brings none. They follow with
    // setStudentCourseDetialInfo, and entering the class before that finds no live chapter.
    dataStore->setCourseDetail(course, {});
    if (lessonPage)
        lessonPage->showCourseInfo(course);
}

// Brings back the chapters of the stored detail after setStudentChapterList has shown those of
// another period.
void LessonWidgetManager::slot_LessonWidgetManager_ShowChapterList()
{
    if (lessonPage)
        lessonPage->setChapterList(dataStore->getDetailChapters());
}

// Nothing is returned here. The hits appear through friendSearchProxy, and their number comes back
// in slot_LessonWidgetData_SearchResult.
void LessonWidgetManager::slot_LessonWidgetUi_SearchFriend(QString search)
{
    dataStore->searchFriend(search);
}

void LessonWidgetManager::slot_LessonWidgetData_SearchResult(int count)
{
    if (lessonPage)
        lessonPage->setSearchResultCount(count);
}

void LessonWidgetManager::slot_LessonWidgetUi_UpdateUnReadNum(int num)
{
    if (lessonPage)
        lessonPage->setUnreadCount(num);
}

// The page sends the class first, but replayPage takes the video before the class. Both are plain
// ints, so the compiler would not notice a swap.
void LessonWidgetManager::slot_LessonWidgetUi_PlayVideo(int classID, int videoid)
{
    QDesktopServices::openUrl(lesson_urls::replayPage(dataStore->personalData.token,
                                                      dataStore->courseDetail.course.courseId, videoid, classID));
}

void LessonWidgetManager::slot_LessonWidgetManager_ChanglePersonData()
{
    QDesktopServices::openUrl(lesson_urls::profilePage(dataStore->personalData.token));
}

void LessonWidgetManager::slot_LessonWidgetUi_ShowHelper()
{
    QDesktopServices::openUrl(lesson_urls::helpPage(dataStore->personalData.token));
}

void LessonWidgetManager::slot_LessonWidgetUi_ShowMainPage()
{
    QDesktopServices::openUrl(lesson_urls::homePage(dataStore->personalData.token));
}

// The only one of these links that is opened without the user's token.
void LessonWidgetManager::slot_LessonWidgetUi_ContactUs()
{
    QDesktopServices::openUrl(lesson_urls::customerServicePage());
}

void LessonWidgetManager::slot_LessonWidgetUi_StudentCurriculum()
{}
