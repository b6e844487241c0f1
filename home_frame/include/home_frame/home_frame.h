/*
 * Declares one object that stands between the main program and the host window with its four pages
 * and two managers, so that callers need none of those classes. The show methods choose the page,
 * and the other methods bring in data as plain values and the records of home_records.h. Results
 * of course, chapter, friend and session requests have separate methods for success and failure.
 * What the user asks for goes out as a signal, which returns nothing, so the caller answers later
 * with a call of its own.
 */
#pragma once

#include <home_frame/home_frame_export.h>
#include <home_frame/home_records.h>
#include <home_frame/sign_in_types.h>

#include <QMap>
#include <QObject>
#include <QPoint>
#include <QStringList>
#include <QVector>

#include <functional>

// Forward declarations are enough here, since the class holds only pointers; code that uses an
// object behind one of the test accessors must include that class's own header.
class BindAccountUI;
class HomeFrameUI;
class LessonWidgetManager;
class LessonWidgetUi;
class LoginWidgetManager;
class LoginWidgetUi;
class QWidget;
class ThirdLoginUi;

// The home window as the main program sees it: one frameless host window that
// shows one page at a time (sign-in, social sign-in, account binding, lessons).
// Every request of the user leaves as a signal_HomeFrame_* signal; every
// answer comes back as a call of one of the methods below. GUI thread only.
class HOME_FRAME_EXPORT HomeFrame : public QObject
{
    Q_OBJECT
public:
    // Takes no parent, so the creator has to destroy the object or give it a parent afterwards.
    HomeFrame();
    ~HomeFrame() override;

    // Pages.
    void showHomeFrameUi();
    void hideAllChildForm();
    void showLoginForm();
    void showThirdLoginForm();
    void showBindAccountForm();
    void showLessonForm();

    // Sign-in side.
    void insertInternationalCode(QMap<QString, QString> &codes);
    void setAdapterIntervalNumber(const QMap<QString, QString> &codes);
    bool setLoginErrMsg(QString text);
    bool setLoginSuccess(int kind);
    bool setLoginFormAccountAndPwd(const QString &account, const QString &password, bool remember);
    bool setVersionInfo(const QString &version);
    void setLoginDisplayTab(int index);
    // Two QStrings stand side by side without names, so the compiler does not notice when they are
    // swapped; the definition tells their order.
    void setLoginMode(int, QString, QString);
    // The non-const reference needs a named QString: neither a literal nor a temporary binds to
    // it.
    void setBingAccountErrMsg(QString &);
    bool setThirdLoginUrl(const QString &url);
    void setBindAccountShow();
    void setBindAccount2RegisterShow();
    void setAccountChoiceShow(QVector<BindAccountHelp::Spinner> &accounts);
    bool getLoginWindowIsHide();

    // Lesson side.
    void showStudentInitUi();
    // Lists taken by value, as here, are independent of the caller's, which may change its own
    // afterwards; Qt's implicit sharing keeps the copy cheap until one side is changed.
    bool setStudentCourseList(QList<LessonWigetHelper::CourseStruct> courses);
    void setStudentCourseFaided(int code, QString message);
    void setStudentPublicClassSucc(QList<LessonWigetHelper::CourseStruct> courses);
    // Unlike the other failure methods of the lesson side, this one takes neither a code nor a
    // text.
    void setStudentPublicClassFaile();
    // The chapters travel beside the course because CourseStruct has no place for them;
    // signal_HomeFrame_EnterClass carries both joined in one DetailCourseStruct.
    bool setStudentCourseDetialInfo(LessonWigetHelper::CourseStruct course,
                                    QList<LessonWigetHelper::ChapterStruct> chapters);
    void setStudentCourseDetailInfoFailed(int code, QString message);
    bool setStudentChapterList(QList<LessonWigetHelper::ChapterStruct> chapters);
    void setStudentChapterListFailed(int code, QString message);
    void setRemoveClassSucc();
    void setLessonWidgetErrorMsg(QString text);
    void setSelfPersonalData(const LessonWigetHelper::PersonalDataStruct &data);
    void receivedUpdateSelfNick(bool ok, QString nickname);
    bool setFriendInfoList(QList<LessonWigetHelper::FriendStruct> friends);
    void setFriendInfoFailed(int code, QString message);
    bool addFriend(LessonWigetHelper::FriendStruct &info);
    bool deleteFriend(QString accid);
    // The accid comes first; two swapped QStrings would still compile.
    bool updateFriendRemark(QString accid, QString remark);
    // The non-const reference lets changes to the records reach the caller's list; SessionStruct
    // has a localAvatarPath that the session list fills in, so the caller need not.
    bool setSessionList(QList<LessonWigetHelper::SessionStruct> &sessions);
    void setSessionFailed(int code, QString message);
    bool addSession(LessonWigetHelper::SessionStruct &session);
    bool deleteSession(QString accid);
    bool setSessionHasRead(QString accid);
    // MsgStateNone stands for a sent message as well as for nothing to show, so there is no
    // separate value for success.
    bool setSessionMsgState(QString accid, LessonWigetHelper::enMsgState state);
    bool updateSingleSessionUserInfo(LessonWigetHelper::SessionPersonStruct &person);
    bool setCurrentVersion(QString version);
    bool setNewVersion(QString version);
    bool setMicroList(QStringList devices, QString current);
    bool setPlayList(QStringList devices, QString current);
    void receivedFeedBackResult(bool ok);

    // Window control and state.
    void setWindowLoginState(bool loggedIn);
    void setHomeFrameMovable(bool movable);
    void setHomeFrameResizable(bool resizable);
    void setWindowPos(QPoint);
    void setWindowSize(int, int);
    // The lesson page's close button hides the window, for the tray icon to
    // bring back. While `available` answers false (a desktop without a
    // tray), the window stays and the button reports
    // signal_HomeFrame_CloseWithoutTray instead. Without a check set, the
    // button always hides the window.
    void setTrayAvailableCheck(std::function<bool()> available);

    // For tests and the screenshot programs.
    HomeFrameUI *hostWindowForTesting() const { return hostWindow; }
    // These accessors are const but give out non-const pointers, so a test can still change the
    // object behind them.
    LoginWidgetUi *loginPageForTesting() const { return loginPage; }
    ThirdLoginUi *thirdLoginPageForTesting() const { return thirdLoginPage; }
    BindAccountUI *bindPageForTesting() const { return bindPage; }
    LessonWidgetUi *lessonPageForTesting() const { return lessonPage; }
    LoginWidgetManager *loginManagerForTesting() const { return loginManager; }
    LessonWidgetManager *lessonManagerForTesting() const { return lessonManager; }

signals:
    void signal_HomeFrame_LoginOnMobile(QString phone, QString MobileCode);
    void signal_HomeFrame_UpdatePhoneCode(const QString &phoneNumb);
    void signal_HomeFrame_Login(const QString &account, const QString &password);
    void signal_HomeFrame_RemberPassWord(bool remember);
    void signal_HomeFrame_ThirdLogin(login_def::ThirdLoginType type);
    void signal_HomeFrame_Quit();
    void signal_HomeFrame_thirdLoginFinished(const UserInfoHelp::UserSelf &str);
    void signal_HomeFrame_thirdLoginToken(const UserInfoHelp::UserSelf &str, QString state);
    void signal_HomeFrame_BindAccountPhoneNumber(QString phoneNumber);
    void signal_HomeFrame_BindAccountOnMobile(QString phoneNumber, QString Code, QString password, QString nick);
    void signal_HomeFrame_BindAccountQuit();
    void signal_HomeFrame_BindAccountLogin();
    // A non-const reference in a signal fits direct connections only: the slot works on the
    // sender's own object, and Qt cannot queue such an argument. The same holds for
    // signal_HomeFrame_EnterClass.
    void signal_HomeFrame_BindAccountOk(BindAccountHelp::Spinner &account);
    void signal_HomeFrame_UpdateImageCode();
    void signal_HomeFrame_GetStudentCourse();
    void signal_HomeFrame_AddFriend(QString accid);
    void signal_HomeFrame_CheckPersonInfo(QString accid);
    void signal_HomeFrame_DeleteFriend(QString accid);
    void signal_HomeFrame_DeleteSession(QString accid);
    void signal_HomeFrame_EnterClass(LessonWigetHelper::DetailCourseStruct &course, int chapterid);
    // Names the class as well as the course, since a course can have several class periods. Both
    // ids are int, so a swapped pair would compile.
    void signal_HomeFrame_GetClassChapterList(int courseId, int classId);
    void signal_HomeFrame_GetStudentCourseDetail(int courseId, bool isPublic);
    void signal_HomeFrame_LogoutCurrentAccount();
    void signal_HomeFrame_RefreshNick();
    void signal_HomeFrame_MotifyRemark(QString accid, QString remark);
    void signal_HomeFrame_RefreshFriend();
    void signal_HomeFrame_RefreshSession();
    void signal_HomeFrame_SendFeedback(QString title, QString content);
    void signal_HomeFrame_SetSessionHasRead(QString accid);
    void signal_HomeFrame_StartChat(QString accid, QString nick, QString url, QString remark);
    void signal_HomeFrame_requestLatestVer();
    void signal_HomeFrame_requestUpdate();
    void signal_HomeFrame_mic(QString name);
    void signal_HomeFrame_play(QString name);
    void signal_HomeFrame_GetCurDev();
    void signal_HomeFrame_Course(QString text);
    void signal_HomeFrame_DeleteCourse(int courseId);
    void signal_HomeFrame_CloseWithoutTray();

public slots:
    void slot_LoginWidgetManager_thirdLoginClose();
    void slot_LoginWidgetManager_BindAccountQuit();

private slots:
    void slot_LessonWidgetManager_close();
    void slot_LessonWidgetManager_showMax();
    void slot_LessonWidgetManager_showNormal();
    void slot_WidgetManager_showMin();

private:
    void initUI();
    void initConnect();
    void showForm(QWidget *page, bool resizable);
    // Hides every page, places `page` and lets `showPage` show and connect it.
    template<typename ShowPage>
    void switchTo(QWidget *page, bool resizable, const QString *title, ShowPage showPage);

    // Null until assigned; the accessors for tests hand these pointers out without a check.
    HomeFrameUI *hostWindow = nullptr;
    bool loginState = false;
    LoginWidgetManager *loginManager = nullptr;
    LoginWidgetUi *loginPage = nullptr;
    ThirdLoginUi *thirdLoginPage = nullptr;
    BindAccountUI *bindPage = nullptr;
    LessonWidgetManager *lessonManager = nullptr;
    LessonWidgetUi *lessonPage = nullptr;
    // Empty until setTrayAvailableCheck() gives it a function, and empty means that the close
    // button always hides the window. It has to be tested before use, since calling an empty
    // std::function throws std::bad_function_call.
    std::function<bool()> trayAvailable;
};
