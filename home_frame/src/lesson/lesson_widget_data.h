#pragma once

#include <home_frame/home_records.h>

#include <QObject>

class CourselistItemMode;
class FriendListModel;
class SessionListMode;
class SortProxyModel;
class SortProxySessionModel;

// The data behind the lesson page: the student's profile, the open course
// detail, the five list models with their sorted views, and one page state
// per list (0 content, 1 empty, 2 error; the course list adds 4 public
// courses shown and 5 public search empty; other values mean loading).
class LessonWidgetData : public QObject
{
    Q_OBJECT
public:
    // What getPageState is asked for.
    enum PageKind { CoursePage = 0, FriendPage = 1, DetailPage = 2, SessionPage = 3 };

    explicit LessonWidgetData(QObject *parent = nullptr);

    void setCourseList(const QList<LessonWigetHelper::CourseStruct> &courses);
    void setPublicCourseList(const QList<LessonWigetHelper::CourseStruct> &courses);
    void clearCourseList();
    void clearPublicCourseList();
    void deleteCourse(int courseId);
    LessonWigetHelper::CourseStruct *findCourse(int courseId);
    LessonWigetHelper::CourseStruct *findPublicCourse(int courseId);

    bool setCourseDetail(const LessonWigetHelper::CourseStruct &course,
                         const QList<LessonWigetHelper::ChapterStruct> &chapters);
    LessonWigetHelper::DetailCourseStruct getCourseDetail() const { return courseDetail; }
    QList<LessonWigetHelper::ChapterStruct> getDetailChapters() const { return courseDetail.chapters; }

    bool addFriend(const LessonWigetHelper::FriendStruct &record);
    bool deleteFriend(const QString &accid);
    void setFriendList(const QList<LessonWigetHelper::FriendStruct> &records);
    int friendCount() const;
    void searchFriend(const QString &text);
    bool updateFriendRemark(const QString &accid, const QString &remark);

    bool addSession(const LessonWigetHelper::SessionStruct &session);
    bool deleteSession(const QString &accid);
    void setSessionList(const QList<LessonWigetHelper::SessionStruct> &sessions);
    bool setSessionHasRead(const QString &accid);
    bool setSessionMsgState(const QString &accid, LessonWigetHelper::enMsgState state);
    bool updateSingleSessionUserInfo(const LessonWigetHelper::SessionPersonStruct &person);

    int getPageState(int kind) const;

    LessonWigetHelper::PersonalDataStruct personalData;
    LessonWigetHelper::DetailCourseStruct courseDetail;
    CourselistItemMode *courseModel = nullptr;
    SortProxyModel *courseProxy = nullptr;
    CourselistItemMode *publicCourseModel = nullptr;
    SortProxyModel *publicCourseProxy = nullptr;
    FriendListModel *friendModel = nullptr;
    SortProxyModel *friendProxy = nullptr;
    FriendListModel *friendSearchModel = nullptr;
    SortProxyModel *friendSearchProxy = nullptr;
    SessionListMode *sessionModel = nullptr;
    SortProxySessionModel *sessionProxy = nullptr;
    // Every list starts out loading, until its first answer.
    int courseState = 3;
    int detailState = 1;
    int friendState = 3;
    int sessionState = 3;

signals:
    void signal_LessonWidgetData_UpdateUnReadNum(int num);
    void signal_LessonWidgetData_SearchResult(int count);

private:
    void createCourseModels();
    void createFriendModels();
    void createSessionModels();
    void createFriendSearchModels();
};
