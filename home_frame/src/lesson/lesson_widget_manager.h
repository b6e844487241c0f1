/*
 * Declares the link between the main program, the lesson data and the lesson page. The main
 * program calls the public functions with its answers and listens to the signals for what the user
 * wants; the page, and for two counts the store, call the slots. The functions may be called
 * before there is a page, in which case the part meant for the page is skipped. The usual order is
 * createLessonWidgetUi, then showLessonWidget, and from there hide and show in turn.
 */
#pragma once

#include <home_frame/home_records.h>

#include <QObject>
#include <QStringList>

// Only pointers are used here, so files that include this header do not depend on the store and
// the page. Whoever works with the returned pointers must include their headers.
class LessonWidgetData;
class LessonWidgetUi;
class QWidget;

// The controller of the signed-in lesson page. It owns the lesson data, keeps
// the page in step with every answer of the main program, and turns the
// page's requests into its own signals. It also holds the few rules that are
// not presentation: when a classroom may be entered and at which chapter,
// which class period's chapters to load, and which web pages to open.
class LessonWidgetManager : public QObject
{
    Q_OBJECT
public:
    explicit LessonWidgetManager(QObject *parent = nullptr);
    ~LessonWidgetManager() override;

    // Creates the page once (later calls return it) and hands it the sorted
    // list views of the data.
    LessonWidgetUi *createLessonWidgetUi(QWidget *parent);
    // Null until createLessonWidgetUi has been called.
    LessonWidgetUi *lessonWidgetUi() const { return lessonPage; }
    // Never null, as the constructor creates the store. It stays the property of the manager, so
    // callers must not delete it.
    LessonWidgetData *lessonWidgetData() const { return dataStore; }

    // Hiding removes every connection from the page; showing makes them again.
    void hideLessonWidget();
    void showLessonWidget();
    // showLessonWidget already calls this. An extra direct call adds a second set of connections,
    // and every request would then be sent twice.
    void connectLessonWidgetUi();

    void showStudentInitUi();
    bool setStudentCourseList(QList<LessonWigetHelper::CourseStruct> courses);
    // Code and message are accepted but not shown; the page only changes to its failed state.
    void setStudentCourseFaided(int code, QString message);
    void setStudentPublicClassSucc(QList<LessonWigetHelper::CourseStruct> courses);
    void setStudentPublicClassFaile();
    bool setStudentCourseDetialInfo(LessonWigetHelper::CourseStruct course,
                                    QList<LessonWigetHelper::ChapterStruct> chapters);
    void setStudentCourseDetailInfoFailed(int code, QString message);
    bool setStudentChapterList(QList<LessonWigetHelper::ChapterStruct> chapters);
    // Here the message does reach the user, as a toast, so it has to be readable text. The code is
    // ignored.
    void setStudentChapterListFailed(int code, QString message);
    void setLessonWidgetErrorMsg(QString text);
    void setSelfPersonalData(const LessonWigetHelper::PersonalDataStruct &data);
    void receivedUpdateSelfNick(bool ok, QString nickname);
    bool setFriendInfoList(QList<LessonWigetHelper::FriendStruct> friends);
    void setFriendInfoFailed(int code, QString message);
    // Takes a non-const reference, so a temporary cannot be passed. addSession, setSessionList and
    // updateSingleSessionUserInfo have the same limit.
    bool addFriend(LessonWigetHelper::FriendStruct &info);
    bool deleteFriend(QString accid);
    bool updateFriendRemark(QString accid, QString remark);
    bool setSessionList(QList<LessonWigetHelper::SessionStruct> &sessions);
    void setSessionFailed(int code, QString message);
    bool addSession(LessonWigetHelper::SessionStruct &session);
    bool deleteSession(QString accid);
    bool setSessionHasRead(QString accid);
    bool setSessionMsgState(QString accid, LessonWigetHelper::enMsgState state);
    bool updateSingleSessionUserInfo(LessonWigetHelper::SessionPersonStruct &person);
    void setRemoveClassSucc();
    // This function and the three after it go straight to the page and store nothing. They return
    // false as long as there is no page.
    bool setCurrentVersion(QString version);
    bool setNewVersion(QString version);
    bool setMicroList(QStringList devices, QString current);
    bool setPlayList(QStringList devices, QString current);
    void receivedFeedBackResult(bool ok);

signals:
    // The page does not resize or close the window itself. The main program does so on these four
    // signals and reports the result through slot_LessonWidgetManager_Status.
    void signal_LessonWidgetManager_close();
    void signal_LessonWidgetManager_showMax();
    void signal_LessonWidgetManager_showNormal();
    void signal_LessonWidgetManager_showMin();
    void signal_LessonWidgetManager_Course(QString text);
    void signal_LessonWidgetManager_DeleteCourse(int courseId);
    void signal_LessonWidgetManager_RefreshNick();
    void signal_LessonWidgetManager_LogoutCurrentAccount();
    void signal_LessonWidgetManager_GetStudentCourse();
    // Sent when the page asks for a course and also when the current detail is refreshed, in which
    // case the id comes from the store.
    void signal_LessonWidgetManager_GetStudentCourseDetail(int courseid, bool isPublic);
    // The course refers to a local copy in the sending slot and is valid only during the emit.
    // Receivers need a direct connection and must copy what they want to keep. A chapterid of -1
    // means that no chapter is live.
    void signal_LessonWidgetManager_EnterClass(LessonWigetHelper::DetailCourseStruct &course, int chapterid);
    // The answer is expected in setStudentChapterList or setStudentChapterListFailed.
    void signal_LessonWidgetManager_GetClassChapterList(int courseid, int classid);
    void signal_LessonWidgetManager_StartChat(QString accid, QString nick, QString url, QString remark);
    void signal_LessonWidgetManager_DeleteFriend(QString accid);
    void signal_LessonWidgetManager_AddFriend(QString accid);
    void signal_LessonWidgetManager_MotifyRemark(QString accid, QString remark);
    void signal_LessonWidgetManager_RefreshFriend();
    void signal_LessonWidgetManager_SetSessionHasRead(QString accid);
    void signal_LessonWidgetManager_DeleteSession(QString accid);
    void signal_LessonWidgetManager_RefreshSession();
    void signal_LessonWidgetManager_SendFeedback(QString title, QString coment);
    void signal_LessonWidgetManager_CheckPersonInfo(QString accid);
    void signal_LessonWidgetManager_requestLatestVer();
    void signal_LessonWidgetManager_requestUpdate();
    void signal_LessonWidgetManager_mic(QString name);
    void signal_LessonWidgetManager_play(QString name);
    void signal_LessonWidgetManager_GetCurDev();

public slots:
    void slot_LessonWidgetManager_Status(bool isMax);
    void slot_LessonWidgetManager_CourseDetailEnterClass();
    void slot_LessonWidgetUi_ChapterEnterClass(int classid, int chapterid);
    // Takes the period's name as the page shows it, not an id; the ids are looked up in the stored
    // detail.
    void slot_LessonWidgetUi_GetClassChapter(QString classNumber);
    void slot_LessonWidgetUi_ReftrshCourseDetailInfo();
    void slot_LessonWidgetUi_GetCourseList();
    void slot_LessonWidgetManager_Course(QString text);
    void slot_LessonWidgetManager_DeleteCourse(int id);
    void slot_showCourseInfo(int id, bool isPublicList);
    void slot_LessonWidgetManager_ShowChapterList();
    void slot_LessonWidgetUi_SearchFriend(QString search);
    // Called by the store rather than the page, as is slot_LessonWidgetUi_UpdateUnReadNum in spite
    // of its name.
    void slot_LessonWidgetData_SearchResult(int count);
    void slot_LessonWidgetUi_UpdateUnReadNum(int num);
    void slot_LessonWidgetUi_PlayVideo(int classID, int videoid);
    void slot_LessonWidgetManager_ChanglePersonData();
    void slot_LessonWidgetUi_ShowHelper();
    void slot_LessonWidgetUi_ShowMainPage();
    void slot_LessonWidgetUi_ContactUs();
    void slot_LessonWidgetUi_StudentCurriculum();

private:
    // Set in the constructor and never replaced, which is why it is used without a null check.
    LessonWidgetData *dataStore = nullptr;
    // Null until the page is created, so code that uses it has to check first. Its parent widget
    // deletes it, not the manager.
    LessonWidgetUi *lessonPage = nullptr;
};
