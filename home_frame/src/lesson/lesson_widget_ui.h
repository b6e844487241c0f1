#pragma once

#include <home_frame/home_records.h>

#include <QHash>
#include <QModelIndex>
#include <QRect>
#include <QStringList>
#include <QWidget>

#include <memory>

class AppCode;
class CourseDelegate;
class FriendItemDelegate;
class JoinClassRoomErrorPrompt;
class ModifyRemark;
class PersonalData;
class PersonnelMenuForm;
class QAbstractItemModel;
class QLabel;
class QListView;
class QMovie;
class QNetworkAccessManager;
class QNetworkReply;
class QPropertyAnimation;
class QTimer;
class SessionItemDelegate;
class SetWindow;
class TreeModel;
class setModalityWindow;

namespace Ui {
class LessonWidgetUi;
}

// The signed-in home page: top bar, my and public course grids, the detail
// of one course with its class periods and chapter tree, and the contact
// panel with friends, friend search and recent sessions. It shows the models
// the controller hands it and keeps no list data of its own; every request of
// the student leaves as a signal, every answer arrives as a call.
class LessonWidgetUi : public QWidget
{
    Q_OBJECT
public:
    explicit LessonWidgetUi(QWidget *parent = nullptr);
    ~LessonWidgetUi() override;

    void setCourseModel(QAbstractItemModel *model);
    void setPublicCourseModel(QAbstractItemModel *model);
    void setFriendModel(QAbstractItemModel *model);
    void setFriendSearchModel(QAbstractItemModel *model);
    void setSessionModel(QAbstractItemModel *model);

    // 0 content, 1 empty, 2 error, 3 loading; the course stack adds 4 to 7
    // for the public courses (content, search empty, error, loading).
    void setCourseState(int state);
    void setChapterState(int state);
    void setFriendState(int state);
    void setSessionState(int state);

    void showStudentInitUi();
    void showErrorToast(QString text);
    void showCourseInfo(LessonWigetHelper::CourseStruct course);
    void setCourseDetail(LessonWigetHelper::DetailCourseStruct detail);
    void setChapterList(QList<LessonWigetHelper::ChapterStruct> chapters);
    void setFriendCount(int count);
    void setSearchResultCount(int count);
    void setUnreadCount(int total);
    void setSelfPersonalData(LessonWigetHelper::PersonalDataStruct data);
    void setPublicClassFailed();
    void setMaxState(bool isMax);
    bool setCurrentVersion(QString version);
    bool setNewVersion(QString version);
    bool setMicroList(QStringList devices, QString current);
    bool setPlayList(QStringList devices, QString current);
    void receivedFeedBackResult(bool ok);
    void receivedUpdateSelfNick(bool ok, QString nickname);
    void setRemoveClassSucc();

    // The course grid's cell for a view of this width at this screen scale:
    // cards spread the free width over the columns, at least one column.
    static QSize courseGridSize(int viewWidth, float scale);
    // The page's size (and smallest size) at a screen's interface scale and
    // logical DPI, on a screen whose available area is `available` (empty:
    // unknown), inside a home window that adds `frame` around the page and
    // draws `shadow` pixels of its shadow outside itself.
    static QSize sizeForScreen(float scale, qreal logicalDpi, const QSize &available, const QSize &frame = QSize(),
                               int shadow = 0);
    // The period box entry of one class period.
    static QString periodItemText(const LessonWigetHelper::CoursePeriodStruct &period);

    Ui::LessonWidgetUi *form() const { return ui.get(); }
    SetWindow *setWindow() const { return m_pSetWindow; }
    setModalityWindow *modalityWindow() const { return m_pModalityWindow; }
    PersonalData *personalDataPanel() const { return m_pPersonalData; }
    ModifyRemark *modifyRemarkDialog() const { return m_pModifyRemark; }
    PersonnelMenuForm *menuForm() const { return m_pMenuForm; }
    JoinClassRoomErrorPrompt *errorPrompt() const { return m_pErrorPrompt; }
    AppCode *appCode() const { return m_pAppCode; }
    TreeModel *treeModel() const { return m_pTreeModel; }
    QLabel *unreadBadge() const { return m_pUnreadBadge; }
    QTimer *courseTimer() const { return m_pCourseTimer; }
    QTimer *chapterTimer() const { return m_pChapterTimer; }
    QTimer *friendTimer() const { return m_pFriendTimer; }
    QTimer *sessionTimer() const { return m_pSessionTimer; }
    QTimer *errorTimer() const { return m_pErrorTimer; }
    QMovie *courseLoadingMovie() const { return m_pCourseLoadingMovie; }
    QMovie *chapterLoadingMovie() const { return m_pChapterLoadingMovie; }
    QMovie *livingMovie() const { return m_pLivingMovie; }
    int periodIndex() const { return m_nPeriodIndex; }
    bool isRotating() const { return m_bRotating; }
    QString courseIconUrl() const { return m_courseIconUrl; }
    const LessonWigetHelper::CourseStruct &currentCourse() const { return m_curCourse; }
    // Duration of the settings window's slide; tests shorten it.
    void setSlideDuration(int ms) { m_slideDurationMs = ms; }

signals:
    void signal_LessonWidgetUi_close();
    void signal_LessonWidgetUi_showMax();
    void signal_LessonWidgetUi_showNormal();
    void signal_LessonWidgetUi_showMin();
    void signal_LessonWidgetUi_CourseDetailEnterClass();
    void signal_LessonWidgetUi_ReftrshCourseDetailInfo();
    void signal_LessonWidgetUi_GetCourseList();
    void signal_LessonWidgetUi_ChapterEnterClass(int classId, int chapterId);
    void signal_LessonWidgetUi_ShowMainPage();
    void signal_LessonWidgetUi_GetClassChapter(QString classNumber);
    void signal_LessonWidgetUi_PlayVideo(int classId, int videoId);
    void signal_LessonWidgetUi_ShowHelper();
    void signal_LessonWidgetUi_ContactUs();
    void signal_LessonWidgetUi_SearchFriend(QString search);
    void signal_LessonWidgetUi_GetStuCourseDetailInfo(int courseid, bool isPublic);
    void signal_LessonWidgetUi_CheckPersonInfo(QString accid);
    void signal_LessonWidgetUi_DelFriend(QString accid);
    void signal_LessonWidgetUi_StartChat(QString accid, QString nick, QString url, QString remark);
    void signal_LessonWidgetUi_ModRemark(QString accid, QString remark);
    void signal_LessonWidgetUi_AddFriend(QString accid);
    void signal_LessonWidgetUi_DelSession(QString accid);
    void signal_LessonWidgetUi_RefreshFriend();
    void signal_LessonWidgetUi_RefreshSession();
    void signal_LessonWidgetUi_GetGuidStep(int curStep, QRect rct);
    void signal_LessonWidgetUi_SendFeedback(QString title, QString coment);
    void signal_LessonWidgetUi_PersonalData_RefreshNick();
    void signal_LessonWidgetUi_PersonalData_LogOff();
    void signal_LessonWidgetUi_PersonalData_ChanglePersonData();
    void signal_LessonWidgetUi_SetGuidStep(int step);
    void signal_showCourseInfo(int id, bool isPublicList);
    void signal_ShowChapterList();
    void signal_LessonWidgetUi_GetCurDev();
    void signal_LessonWidgetUi_StudentCurriculum();
    void signal_LessonWidgetUi_Course(QString text);
    void signal_LessonWidgetUi_DeleteCourse(int classid);
    void signal_LessonWidgetUi_requestLatestVer();
    void signal_LessonWidgetUi_requestUpdate();
    void signal_LessonWidgetUi_mic(QString name);
    void signal_LessonWidgetUi_play(QString name);

public slots:
    void slot_EnterClassRoom(int classId, int chapterId);
    void slot_modRemark(QString accid, QString remark);
    void slot_ShowApp(int x, int y);
    void slot_hideApp();
    void slot_ShowMenu();
    void slot_showMin();
    void slot_showMax(bool checked);
    void slot_close();
    void slot_gotoCourse();
    void slot_PlayVideo(int classId, int videoId);
    void slot_HideMaskGuid();
    void slot_changedPerson();
    void slot_Refresh();
    void slot_Return();
    void slot_RefreshChapter();
    void slot_DetailEnterClass();
    void slot_SearchFriend(QString text);
    void slot_CloseSearch();
    void slot_ShowSelfData();
    void slot_ShowMainPage();
    void slot_contactUs();
    void slot_helper();
    void slot_sCourseListDo(QModelIndex index);
    void slot_sCourseDelete(QModelIndex index);
    void slot_friendListDo(QModelIndex index);
    void slot_SeaFriCourseListDo(QModelIndex index);
    void slot_friendDbClicked(QModelIndex index);
    void slot_SessionListDo(QModelIndex index);
    void slot_SessionDbClicked(QModelIndex index);
    void slot_DeleteSessionItem(QModelIndex index);
    void slot_PersonnelMenuForm(int id);
    void slot_SessionMenuForm(int flag);
    void slot_GetRemark(QString account, QString remark);
    void slot_Stu_timeOut();
    void slot_Cha_timeOut();
    void slot_Fri_timeOut();
    void slot_Ses_timeOut();
    void slot_refreshFriend();
    void slot_refreshSession();
    void slot_tabChanged(int index);
    void slot_JoinClass_timeOut();
    void slot_ScheduleSearchChanged(QString text);
    void slot_ReplyPixmapLoad(QNetworkReply *reply);
    void slot_HidePersonalData();
    void slot_Animation_Finish();
    void slot_LessonWidgetUi_Press();
    void slot_expandTreeView(QModelIndex index);
    void slot_setAnimationFinish();
    void slot_SearchCurriculum();
    void slot_StudentCurriculum();
    void slot_SearchPublicCourse();
    void slot_ResetPublicCourse();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void initMovies();
    void initGeneral();
    void initConnections();
    void initListViews();
    void initScale();
    void scaleTopBar(float scale);
    void holdTextsWhole();
    // The looks of the course stack's states, without the model check.
    void applyCourseState(int state);
    void showChapterLoading();
    void showFriendLoading();
    void showSessionLoading();
    void hidePublicSearchBar();
    void showPublicSearchBar();
    void showPersonalData();
    void placeSettingsWindow();
    void setCourseGridSize(QListView *view);
    void setScrollBarVisible(QListView *view, bool visible);
    void setSearchMode(bool searching);
    void fillPeriodBox(const LessonWigetHelper::CourseStruct &course);
    void buildChapterTree(const QList<LessonWigetHelper::ChapterStruct> &chapters);
    void loadCourseIcon(const QString &url);
    void setElidedText(const QString &text, QLabel *label);
    void showElidedText(QLabel *label, int width);
    void fitElidedTexts();
    void openContactMenu(QListView *view, const QModelIndex &index, bool sessionMenu);
    void actOnContactEntry(int id, const LessonWigetHelper::FriendStruct &row);
    static LessonWigetHelper::FriendStruct contactOf(const QModelIndex &index);

    std::unique_ptr<Ui::LessonWidgetUi> ui;
    float m_scale = 1.0f;
    int m_slideDurationMs = 200;

    SetWindow *m_pSetWindow = nullptr;
    setModalityWindow *m_pModalityWindow = nullptr;
    QPropertyAnimation *m_pSetWindowAnimation = nullptr;
    PersonalData *m_pPersonalData = nullptr;
    ModifyRemark *m_pModifyRemark = nullptr;
    PersonnelMenuForm *m_pMenuForm = nullptr;
    JoinClassRoomErrorPrompt *m_pErrorPrompt = nullptr;
    QTimer *m_pErrorTimer = nullptr;
    AppCode *m_pAppCode = nullptr;
    TreeModel *m_pTreeModel = nullptr;
    QTimer *m_pCourseTimer = nullptr;
    QTimer *m_pChapterTimer = nullptr;
    QTimer *m_pFriendTimer = nullptr;
    QTimer *m_pSessionTimer = nullptr;
    QMovie *m_pCourseLoadingMovie = nullptr;
    QMovie *m_pChapterLoadingMovie = nullptr;
    QMovie *m_pFriendLoadingMovie = nullptr;
    QMovie *m_pSessionLoadingMovie = nullptr;
    QMovie *m_pLivingMovie = nullptr;
    QMovie *m_pNoneCourseMovie = nullptr;
    QMovie *m_pCourseErrorMovie = nullptr;
    QMovie *m_pChapterErrorMovie = nullptr;
    CourseDelegate *m_pCourseDelegate = nullptr;
    CourseDelegate *m_pPublicCourseDelegate = nullptr;
    FriendItemDelegate *m_pFriendDelegate = nullptr;
    FriendItemDelegate *m_pSearchDelegate = nullptr;
    SessionItemDelegate *m_pSessionDelegate = nullptr;
    QLabel *m_pUnreadBadge = nullptr;
    int m_nPeriodIndex = -1;
    bool m_bDestroying = false;
    bool m_bRotating = false;
    bool m_bPublicFirstLoad = true;
    bool m_bMenuFromFriendList = true;
    LessonWigetHelper::FriendStruct m_friendMenuInfo;
    LessonWigetHelper::FriendStruct m_searchMenuInfo;
    LessonWigetHelper::FriendStruct m_sessionMenuInfo;
    LessonWigetHelper::CourseStruct m_curCourse;
    QString m_courseIconUrl;
    // The whole texts of the detail header's labels, which show them shortened.
    QHash<QLabel *, QString> m_elidedTexts;
    QNetworkAccessManager *m_pIconManager = nullptr;
};
