/*
 * Creates the course, friend, session and friend-search models with their sorting proxies, and
 * passes list changes on to them. Alongside the rows it records a small state number per page,
 * which getPageState returns. The setters choose that number from whether there is anything to
 * list, so the rows and the page state are meant to be changed through this class together. Friend
 * search copies matches from the main friend model into a second one, and remark changes are
 * passed to each model that keeps its own copy.
 */
#include "lesson/lesson_widget_data.h"

#include "lesson/courselist_item_mode.h"
#include "lesson/friend_list_model.h"
#include "lesson/session_list_mode.h"
#include "lesson/sort_proxy_model.h"

using namespace LessonWigetHelper;

// The models and proxies are all created with this object as parent, so Qt deletes them with it.
LessonWidgetData::LessonWidgetData(QObject *parent)
    : QObject(parent)
{
    createCourseModels();
    createFriendModels();
    createSessionModels();
    createFriendSearchModels();
}

void LessonWidgetData::createCourseModels()
{
    courseModel = new CourselistItemMode(this);
    courseProxy = new SortProxyModel(this);
    courseProxy->setSourceModel(courseModel);
    courseProxy->sort(0, Qt::DescendingOrder);
    // The public grid has a model and proxy of its own, so clearing or filling one grid leaves the
    // other's rows alone.
    publicCourseModel = new CourselistItemMode(this);
    publicCourseProxy = new SortProxyModel(this);
    publicCourseProxy->setSourceModel(publicCourseModel);
    publicCourseProxy->sort(0, Qt::DescendingOrder);
}

void LessonWidgetData::createFriendModels()
{
    friendModel = new FriendListModel(this);
    friendProxy = new SortProxyModel(this);
    // Set before the source model is attached and sort is called, so the flag is already in place
    // for the first sorting.
    friendProxy->m_bNameOrder = true;
    friendProxy->setSourceModel(friendModel);
    friendProxy->sort(0, Qt::AscendingOrder);
}

void LessonWidgetData::createSessionModels()
{
    sessionModel = new SessionListMode(this);
    // Signal connected to signal: listeners subscribe to this object and need not know the session
    // model.
    connect(sessionModel, &SessionListMode::signal_UpdateUnReadNum, this,
            &LessonWidgetData::signal_LessonWidgetData_UpdateUnReadNum);
    sessionProxy = new SortProxySessionModel(this);
    sessionProxy->setSourceModel(sessionModel);
    sessionProxy->sort(0, Qt::AscendingOrder);
}

// Search results live in a separate model, so a search never filters or disturbs the full friend
// list.
void LessonWidgetData::createFriendSearchModels()
{
    friendSearchModel = new FriendListModel(this);
    friendSearchProxy = new SortProxyModel(this);
    friendSearchProxy->m_bNameOrder = true;
    friendSearchProxy->setSourceModel(friendSearchModel);
    friendSearchProxy->sort(0, Qt::AscendingOrder);
}

// Adds a page to what is listed; call clearCourseList first to start over. State 1 is set when
// there is nothing to show at all. With 20 courses listed, an empty next page still gives state 0,
// because rowCount is above 0.
void LessonWidgetData::setCourseList(const QList<CourseStruct> &courses)
{
    if (courseModel == nullptr)
        return;
    if (!courses.isEmpty() || courseModel->rowCount() > 0) {
        courseState = 0;
        courseModel->AppendCourseList(courses);
    } else {
        courseState = 1;
    }
}

// Works like setCourseList but records 4 or 5 in the same courseState. The two grids share that
// field, so whichever setter ran last decides what getPageState reports for the course page.
void LessonWidgetData::setPublicCourseList(const QList<CourseStruct> &courses)
{
    if (publicCourseModel == nullptr)
        return;
    if (!courses.isEmpty() || publicCourseModel->rowCount() > 0) {
        courseState = 4;
        publicCourseModel->AppendCourseList(courses);
    } else {
        courseState = 5;
    }
}

// Leaves courseState as it was; the next setCourseList sets it again.
void LessonWidgetData::clearCourseList()
{
    if (courseModel != nullptr)
        courseModel->ClearCourseList();
}

void LessonWidgetData::clearPublicCourseList()
{
    if (publicCourseModel != nullptr)
        publicCourseModel->ClearCourseList();
}

void LessonWidgetData::deleteCourse(int courseId)
{
    if (courseModel != nullptr)
        courseModel->DeleteCourse(courseId);
}

CourseStruct *LessonWidgetData::findCourse(int courseId)
{
    return courseModel != nullptr ? courseModel->FindCourse(courseId) : nullptr;
}

CourseStruct *LessonWidgetData::findPublicCourse(int courseId)
{
    return publicCourseModel != nullptr ? publicCourseModel->FindCourse(courseId) : nullptr;
}

// The course is kept even when it has no chapters; state 2 then marks the missing list. The old
// chapters are dropped first, so they can never appear under the new course.
bool LessonWidgetData::setCourseDetail(const CourseStruct &course, const QList<ChapterStruct> &chapters)
{
    courseDetail.chapters.clear();
    courseDetail.course = course;
    if (!chapters.isEmpty()) {
        courseDetail.chapters = chapters;
        detailState = 0;
    } else {
        detailState = 2;
    }
    return true;
}

bool LessonWidgetData::addFriend(const FriendStruct &record)
{
    if (friendModel == nullptr)
        return false;
    friendModel->addFriend(record);
    return true;
}

bool LessonWidgetData::deleteFriend(const QString &accid)
{
    if (friendModel == nullptr)
        return false;
    friendModel->deleteFriend(accid);
    // Checked after the removal, so deleting the last friend moves the page to state 1.
    if (friendModel->friendCount() == 0)
        friendState = 1;
    return true;
}

void LessonWidgetData::setFriendList(const QList<FriendStruct> &records)
{
    if (records.isEmpty()) {
        friendState = 1;
        return;
    }
    friendState = 0;
    if (friendModel != nullptr) {
        // Needed because the model's setFriendList adds rows and skips known accounts. Without
        // clearing, friends missing from the new list would stay and changed names would be
        // ignored.
        friendModel->clearFriends();
        friendModel->setFriendList(records);
    }
}

int LessonWidgetData::friendCount() const
{
    return friendModel != nullptr ? friendModel->friendCount() : 0;
}

void LessonWidgetData::searchFriend(const QString &text)
{
    if (friendModel == nullptr || friendSearchModel == nullptr)
        return;
    const QList<FriendStruct> matches = friendModel->searchFriend(text);
    // Earlier results go even when nothing matches, so the search list never shows hits for a
    // previous text.
    friendSearchModel->clearFriends();
    if (!matches.isEmpty())
        friendSearchModel->setFriendList(matches);
    // Sent after the search model is filled, so a receiver can read the rows at once. The count is
    // 0 when nothing matched.
    emit signal_LessonWidgetData_SearchResult(matches.size());
}

// The friend, session and search models are each told of the change, since updating one does not
// alter the others. Leaving one out would show the old remark in that list.
bool LessonWidgetData::updateFriendRemark(const QString &accid, const QString &remark)
{
    if (friendModel == nullptr)
        return false;
    friendModel->updateFriendRemark(accid, remark);
    if (sessionModel != nullptr)
        sessionModel->updateFriendRemark(accid, remark);
    if (friendSearchModel != nullptr)
        friendSearchModel->updateFriendRemark(accid, remark);
    return true;
}

bool LessonWidgetData::addSession(const SessionStruct &session)
{
    sessionState = 0;
    FriendStruct partner;
    partner.accid = session.accid;
    partner.avatarUrl = session.avatarUrl;
    partner.localAvatarPath = session.localAvatarPath;
    partner.nickname = session.nickname;
    partner.remark = session.remark;
    if (friendModel == nullptr || sessionProxy == nullptr)
        return false;
    // The partner of a session is listed as a friend row too. An unknown account is added at the
    // front; a known one has its nickname and remark refreshed from the session.
    friendModel->addFriend(partner);
    sessionModel->addSession(session);
    return true;
}

bool LessonWidgetData::deleteSession(const QString &accid)
{
    if (sessionModel == nullptr)
        return false;
    sessionModel->deleteSession(accid);
    // Removing the last session moves the page to state 1.
    if (sessionModel->rowCount() == 0)
        sessionState = 1;
    return true;
}

void LessonWidgetData::setSessionList(const QList<SessionStruct> &sessions)
{
    if (sessionModel == nullptr)
        return;
    // The given list replaces the old one, unlike the course setters, which add pages. Clearing
    // comes before the empty check, so an empty list also removes the old rows.
    sessionModel->clearSessions();
    if (!sessions.isEmpty()) {
        sessionState = 0;
        sessionModel->setSessionList(sessions);
    } else {
        sessionState = 1;
    }
}

bool LessonWidgetData::setSessionHasRead(const QString &accid)
{
    if (sessionModel != nullptr)
        sessionModel->setSessionUnReadNum(accid, 0);
    return false;
}

// True means the call was passed on to the model, not that a session with this account exists.
bool LessonWidgetData::setSessionMsgState(const QString &accid, enMsgState state)
{
    if (sessionModel == nullptr)
        return false;
    sessionModel->setSessionMsgState(accid, state);
    return true;
}

bool LessonWidgetData::updateSingleSessionUserInfo(const SessionPersonStruct &person)
{
    if (sessionModel == nullptr)
        return false;
    sessionModel->updateSingleSessionUserInfo(person);
    return true;
}

// The course page reports 0 or 1 after its own list was set and 4 or 5 after the public one. The
// detail page uses 0 and 2; the friend and session pages use 0 and 1. A kind outside these four
// comes back unchanged, so it must not be read as a state.
int LessonWidgetData::getPageState(int kind) const
{
    switch (kind) {
    case CoursePage:
        return courseState;
    case FriendPage:
        return friendState;
    case DetailPage:
        return detailState;
    case SessionPage:
        return sessionState;
    default:
        return kind;
    }
}
