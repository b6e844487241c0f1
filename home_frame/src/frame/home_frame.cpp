/*
 * Joins one top-level window to its sign-in, third-party sign-in, account binding and lesson
 * pages, and gives the rest of the program one object to talk to. Calls from outside go down to
 * the login or the lesson manager; the managers' signals come back up and are either emitted again
 * under HomeFrame's own names or handled by a slot that acts on the window. The managers create
 * the pages, the window carries one at a time, and switchTo makes the change in a fixed order. The
 * constructor builds the pages, then the connections, then places the sign-in page, as each step
 * uses what the one before has made.
 */
#include "home_frame/home_frame.h"

#include "frame/home_frame_ui.h"
#include "lesson/lesson_widget_manager.h"
#include "lesson/lesson_widget_ui.h"
#include "login/bind_account_ui.h"
#include "login/login_widget_manager.h"
#include "login/login_widget_ui.h"
#include "login/third_login_ui.h"

#include <widget_kit/window_fit.h>

HomeFrame::HomeFrame()
    : QObject(nullptr)
{
    initUI();
    initConnect();
    // This places the sign-in page in the window and sizes it; showHomeFrameUi is the call that
    // shows the window to the user.
    showLoginForm();
}

// The window has no parent, so it has to be deleted by hand, while the managers are children of
// this object and go in ~QObject, after this body. The window outlives them until the event loop
// carries out the deferred deletion, so its own signal is cut off first and reaches no receiver in
// between.
HomeFrame::~HomeFrame()
{
    // The window's own signal goes; Qt's (destroyed above all, which the style
    // sheet machinery listens to) stay until the deferred deletion.
    disconnect(hostWindow, &HomeFrameUI::signal_HomeFrameUI_ShowMaxStatus, nullptr, nullptr);
    hostWindow->deleteLater();
}

// The managers take this object as their parent; the pages are created for the window. Each page
// is hidden as soon as it exists, so that showing the window later cannot bring up a page that was
// not chosen.
void HomeFrame::initUI()
{
    hostWindow = new HomeFrameUI(nullptr);
    loginManager = new LoginWidgetManager(this);
    loginPage = loginManager->createLoginWidgetUi(hostWindow);
    loginPage->hide();
    thirdLoginPage = loginManager->createThirdLoginUi(hostWindow);
    thirdLoginPage->hide();
    bindPage = loginManager->createBindAccountUI(hostWindow);
    bindPage->hide();
    lessonManager = new LessonWidgetManager(this);
    lessonPage = lessonManager->createLessonWidgetUi(hostWindow);
    lessonPage->hide();
}

// Chains most signals directly to a signal of this class: no code of HomeFrame runs in between,
// and the arguments pass as they are. It must run once only, since a second run would deliver each
// signal twice.
void HomeFrame::initConnect()
{
    LoginWidgetManager *login = loginManager;
    connect(login, &LoginWidgetManager::signal_LoginWidgetManager_LoginOnMobile, this,
            &HomeFrame::signal_HomeFrame_LoginOnMobile);
    connect(login, &LoginWidgetManager::signal_LoginWidgetManager_UpdatePhoneCode, this,
            &HomeFrame::signal_HomeFrame_UpdatePhoneCode);
    connect(login, &LoginWidgetManager::signal_LoginWidgetManager_Login, this, &HomeFrame::signal_HomeFrame_Login);
    connect(login, &LoginWidgetManager::signal_LoginWidgetManager_RemberPassWord, this,
            &HomeFrame::signal_HomeFrame_RemberPassWord);
    connect(login, &LoginWidgetManager::signal_LoginWidgetManager_ThirdLogin, this,
            &HomeFrame::signal_HomeFrame_ThirdLogin);
    connect(login, &LoginWidgetManager::signal_LoginWidgetManager_Quit, this, &HomeFrame::signal_HomeFrame_Quit);
    connect(login, &LoginWidgetManager::signal_LoginWidgetManager_thirdLoginFinished, this,
            &HomeFrame::signal_HomeFrame_thirdLoginFinished);
    connect(login, &LoginWidgetManager::signal_LoginWidgetManager_thirdLoginToken, this,
            &HomeFrame::signal_HomeFrame_thirdLoginToken);
    connect(login, &LoginWidgetManager::signal_LoginWidgetManager_BindAccountQhoneNumber, this,
            &HomeFrame::signal_HomeFrame_BindAccountPhoneNumber);
    connect(login, &LoginWidgetManager::signal_LoginWidgetManager_BindAccountOnMobile, this,
            &HomeFrame::signal_HomeFrame_BindAccountOnMobile);
    connect(login, &LoginWidgetManager::signal_LoginWidgetManager_BindAccountLogin, this,
            &HomeFrame::signal_HomeFrame_BindAccountLogin);
    connect(login, &LoginWidgetManager::signal_LoginWidgetManager_BindAccountOk, this,
            &HomeFrame::signal_HomeFrame_BindAccountOk);
    // These three concern the window rather than the owner, so they end in slots: one minimises
    // the window, the other two put a different page into it.
    connect(login, &LoginWidgetManager::signal_LoginWidgetManager_Min, this, &HomeFrame::slot_WidgetManager_showMin);
    connect(login, &LoginWidgetManager::signal_LoginWidgetManager_thirdLoginClose, this,
            &HomeFrame::slot_LoginWidgetManager_thirdLoginClose);
    connect(login, &LoginWidgetManager::signal_LoginWidgetManager_BindAccountQuit, this,
            &HomeFrame::slot_LoginWidgetManager_BindAccountQuit);

    LessonWidgetManager *lesson = lessonManager;
    connect(lesson, &LessonWidgetManager::signal_LessonWidgetManager_GetStudentCourse, this,
            &HomeFrame::signal_HomeFrame_GetStudentCourse);
    connect(lesson, &LessonWidgetManager::signal_LessonWidgetManager_AddFriend, this,
            &HomeFrame::signal_HomeFrame_AddFriend);
    connect(lesson, &LessonWidgetManager::signal_LessonWidgetManager_CheckPersonInfo, this,
            &HomeFrame::signal_HomeFrame_CheckPersonInfo);
    connect(lesson, &LessonWidgetManager::signal_LessonWidgetManager_DeleteFriend, this,
            &HomeFrame::signal_HomeFrame_DeleteFriend);
    connect(lesson, &LessonWidgetManager::signal_LessonWidgetManager_DeleteSession, this,
            &HomeFrame::signal_HomeFrame_DeleteSession);
    connect(lesson, &LessonWidgetManager::signal_LessonWidgetManager_EnterClass, this,
            &HomeFrame::signal_HomeFrame_EnterClass);
    connect(lesson, &LessonWidgetManager::signal_LessonWidgetManager_GetClassChapterList, this,
            &HomeFrame::signal_HomeFrame_GetClassChapterList);
    connect(lesson, &LessonWidgetManager::signal_LessonWidgetManager_GetStudentCourseDetail, this,
            &HomeFrame::signal_HomeFrame_GetStudentCourseDetail);
    connect(lesson, &LessonWidgetManager::signal_LessonWidgetManager_LogoutCurrentAccount, this,
            &HomeFrame::signal_HomeFrame_LogoutCurrentAccount);
    connect(lesson, &LessonWidgetManager::signal_LessonWidgetManager_RefreshNick, this,
            &HomeFrame::signal_HomeFrame_RefreshNick);
    connect(lesson, &LessonWidgetManager::signal_LessonWidgetManager_MotifyRemark, this,
            &HomeFrame::signal_HomeFrame_MotifyRemark);
    connect(lesson, &LessonWidgetManager::signal_LessonWidgetManager_RefreshFriend, this,
            &HomeFrame::signal_HomeFrame_RefreshFriend);
    connect(lesson, &LessonWidgetManager::signal_LessonWidgetManager_RefreshSession, this,
            &HomeFrame::signal_HomeFrame_RefreshSession);
    connect(lesson, &LessonWidgetManager::signal_LessonWidgetManager_SendFeedback, this,
            &HomeFrame::signal_HomeFrame_SendFeedback);
    connect(lesson, &LessonWidgetManager::signal_LessonWidgetManager_SetSessionHasRead, this,
            &HomeFrame::signal_HomeFrame_SetSessionHasRead);
    connect(lesson, &LessonWidgetManager::signal_LessonWidgetManager_StartChat, this,
            &HomeFrame::signal_HomeFrame_StartChat);
    connect(lesson, &LessonWidgetManager::signal_LessonWidgetManager_requestLatestVer, this,
            &HomeFrame::signal_HomeFrame_requestLatestVer);
    connect(lesson, &LessonWidgetManager::signal_LessonWidgetManager_requestUpdate, this,
            &HomeFrame::signal_HomeFrame_requestUpdate);
    connect(lesson, &LessonWidgetManager::signal_LessonWidgetManager_mic, this, &HomeFrame::signal_HomeFrame_mic);
    connect(lesson, &LessonWidgetManager::signal_LessonWidgetManager_play, this, &HomeFrame::signal_HomeFrame_play);
    connect(lesson, &LessonWidgetManager::signal_LessonWidgetManager_GetCurDev, this,
            &HomeFrame::signal_HomeFrame_GetCurDev);
    connect(lesson, &LessonWidgetManager::signal_LessonWidgetManager_Course, this, &HomeFrame::signal_HomeFrame_Course);
    connect(lesson, &LessonWidgetManager::signal_LessonWidgetManager_DeleteCourse, this,
            &HomeFrame::signal_HomeFrame_DeleteCourse);
    connect(lesson, &LessonWidgetManager::signal_LessonWidgetManager_showMin, this,
            &HomeFrame::slot_WidgetManager_showMin);
    connect(lesson, &LessonWidgetManager::signal_LessonWidgetManager_close, this,
            &HomeFrame::slot_LessonWidgetManager_close);
    connect(lesson, &LessonWidgetManager::signal_LessonWidgetManager_showMax, this,
            &HomeFrame::slot_LessonWidgetManager_showMax);
    connect(lesson, &LessonWidgetManager::signal_LessonWidgetManager_showNormal, this,
            &HomeFrame::slot_LessonWidgetManager_showNormal);
    // Runs the other way, from the window down to the lesson manager. The window emits this when a
    // double click or a drag changes the maximised state, which the user does without touching the
    // page's buttons. showMaximizedToDesktop and showNormalGeometry emit nothing, since the slots
    // below call them at that manager's own request.
    connect(hostWindow, &HomeFrameUI::signal_HomeFrameUI_ShowMaxStatus, lesson,
            &LessonWidgetManager::slot_LessonWidgetManager_Status);
}

// Puts a page into the window, then sizes and centres the window for it. showPage and title are
// used before the call returns, so both may be locals of the caller. Each lambda has a type of its
// own and needs this body to be visible, which keeps the callers in this file.
template<typename ShowPage>
void HomeFrame::switchTo(QWidget *page, bool resizable, const QString *title, ShowPage showPage)
{
    // Read before anything else: once the page sits in the window's layout, the layout decides its
    // size. With a shadow of 10 pixels drawn inside the window, a page of 400 x 300 leads to a
    // window of 420 x 320.
    const QSize pageSize = page->size();
    // The managers hide the pages and the window empties its layout, both before the new page goes
    // in, so that two pages never share the layout.
    hideAllChildForm();
    hostWindow->clearPageWidgets();
    hostWindow->setPageWidget(page);
    hostWindow->setResizable(resizable);
    showPage();
    if (title)
        hostWindow->setWindowTitle(*title);
    // The page was sized for the screen; the window keeps to its screen's
    // bounds by the same rule, on this screen and on any it is moved to.
    // A page the student may resize keeps the size he gives it, within the
    // screen; the others have their own size.
    const QSize size = hostWindow->sizeForPage(pageSize);
    hostWindow->resize(size);
    window_fit::fit(hostWindow, size, HomeFrameUI::shadowOutside(),
                    resizable ? window_fit::Take::MinimumOnly : window_fit::Take::SizeAndMinimum);
    // setPageWidget has hidden the shadow strips, and it takes a paint event of the window to
    // bring them back, so one is requested even if the size stayed the same. Centring comes last
    // because it works from the final size.
    hostWindow->update();
    hostWindow->moveToScreenCenter();
}

void HomeFrame::showLoginForm()
{
    const QString title = tr("登录");
    switchTo(loginPage, false, &title, [this] { loginManager->showLoginWidget(); });
}

void HomeFrame::showThirdLoginForm()
{
    const QString title = tr("三方登录");
    switchTo(thirdLoginPage, false, &title, [this] { loginManager->showThirdLoginWidget(); });
}

// Passes no title, because this page has several steps and setBindAccountShow,
// setBindAccount2RegisterShow and setAccountChoiceShow each set their own. Until one of them runs,
// the previous title stays.
void HomeFrame::showBindAccountForm()
{
    switchTo(bindPage, false, nullptr, [this] { loginManager->showBindAccountWidget(); });
}

// Opens with resizing on, unlike the sign-in pages: a double click maximises the window, the
// shadow strips resize it, and the fit to the screen takes over the minimum size only.
void HomeFrame::showLessonForm()
{
    const QString title = tr("Lumora课堂");
    switchTo(lessonPage, true, &title, [this] { lessonManager->showLessonWidget(); });
}

// A shorter change of page than switchTo: it swaps the page and sets resizing, but leaves the
// size, position and title of the window alone and runs no show call of a manager. setPageWidget
// makes the page visible.
void HomeFrame::showForm(QWidget *page, bool resizable)
{
    hideAllChildForm();
    hostWindow->clearPageWidgets();
    hostWindow->setPageWidget(page);
    hostWindow->setResizable(resizable);
}

// Hides all four pages without asking which one is current, so callers need not know the state.
// The window's layout is not touched; clearPageWidgets does that.
void HomeFrame::hideAllChildForm()
{
    loginManager->hideBindAccountWidget();
    loginManager->hideLoginWidget();
    loginManager->hideThirdLoginWidget();
    lessonManager->hideLessonWidget();
}

void HomeFrame::showHomeFrameUi()
{
    hostWindow->showHost();
}

void HomeFrame::insertInternationalCode(QMap<QString, QString> &codes)
{
    loginManager->insertInternationalCode(codes);
}

void HomeFrame::setAdapterIntervalNumber(const QMap<QString, QString> &codes)
{
    loginManager->setAdapterIntervalNumber(codes);
}

bool HomeFrame::setLoginErrMsg(QString text)
{
    return loginManager->setLoginErrMsg(text);
}

// Hands the result to the login manager and nothing more. It neither sets loginState, which is the
// job of setWindowLoginState, nor changes the page; a caller that wants the lesson page calls
// showLessonForm.
bool HomeFrame::setLoginSuccess(int kind)
{
    return loginManager->setLoginSuccess(kind);
}

bool HomeFrame::setLoginFormAccountAndPwd(const QString &account, const QString &password, bool remember)
{
    return loginManager->setLoginFormAccountAndPwd(account, password, remember);
}

bool HomeFrame::setVersionInfo(const QString &version)
{
    return loginManager->setVersionInfo(version);
}

void HomeFrame::setLoginDisplayTab(int index)
{
    loginManager->setLoginDisplayTab(index);
}

void HomeFrame::setLoginMode(int, QString, QString)
{}

void HomeFrame::setBingAccountErrMsg(QString &)
{}

// Changes to the third-party page before the address is handed over, so the page is already in the
// window when the manager receives it. The returned bool is the manager's; the page stays switched
// even when it is false.
bool HomeFrame::setThirdLoginUrl(const QString &url)
{
    showThirdLoginForm();
    return loginManager->setThirdLoginUrl(url);
}

// Selects a step of the binding page and sets the matching title. It does not place the page in
// the window; showBindAccountForm does, and as that leaves the title alone, the two calls may come
// in either order.
void HomeFrame::setBindAccountShow()
{
    loginManager->setBindAccountShow();
    hostWindow->setWindowTitle(tr("账号绑定"));
}

void HomeFrame::setBindAccount2RegisterShow()
{
    loginManager->setBindAccount2RegisterShow();
    hostWindow->setWindowTitle(tr("完成注册"));
}

void HomeFrame::setAccountChoiceShow(QVector<BindAccountHelp::Spinner> &accounts)
{
    loginManager->setAccountChoiceShow(accounts);
    hostWindow->setWindowTitle(tr("选择账号"));
}

bool HomeFrame::getLoginWindowIsHide()
{
    return loginManager->getLoginWindowIsHide();
}

// The lesson calls from here to receivedFeedBackResult go straight to the lesson manager,
// whichever page the window carries. None of them switches to the lesson page, and HomeFrame keeps
// no copy of the data.
void HomeFrame::showStudentInitUi()
{
    lessonManager->showStudentInitUi();
}

// The outcome of loading courses arrives through one of two calls: this one with the list, or
// setStudentCourseFaided with a code and a message. An empty list is passed on like any other.
bool HomeFrame::setStudentCourseList(QList<LessonWigetHelper::CourseStruct> courses)
{
    return lessonManager->setStudentCourseList(courses);
}

void HomeFrame::setStudentCourseFaided(int code, QString message)
{
    lessonManager->setStudentCourseFaided(code, message);
}

void HomeFrame::setStudentPublicClassSucc(QList<LessonWigetHelper::CourseStruct> courses)
{
    lessonManager->setStudentPublicClassSucc(courses);
}

void HomeFrame::setStudentPublicClassFaile()
{
    lessonManager->setStudentPublicClassFaile();
}

bool HomeFrame::setStudentCourseDetialInfo(LessonWigetHelper::CourseStruct course,
                                           QList<LessonWigetHelper::ChapterStruct> chapters)
{
    return lessonManager->setStudentCourseDetialInfo(course, chapters);
}

void HomeFrame::setStudentCourseDetailInfoFailed(int code, QString message)
{
    lessonManager->setStudentCourseDetailInfoFailed(code, message);
}

bool HomeFrame::setStudentChapterList(QList<LessonWigetHelper::ChapterStruct> chapters)
{
    return lessonManager->setStudentChapterList(chapters);
}

void HomeFrame::setStudentChapterListFailed(int code, QString message)
{
    lessonManager->setStudentChapterListFailed(code, message);
}

void HomeFrame::setRemoveClassSucc()
{
    lessonManager->setRemoveClassSucc();
}

void HomeFrame::setLessonWidgetErrorMsg(QString text)
{
    lessonManager->setLessonWidgetErrorMsg(text);
}

void HomeFrame::setSelfPersonalData(const LessonWigetHelper::PersonalDataStruct &data)
{
    lessonManager->setSelfPersonalData(data);
}

void HomeFrame::receivedUpdateSelfNick(bool ok, QString nickname)
{
    lessonManager->receivedUpdateSelfNick(ok, nickname);
}

bool HomeFrame::setFriendInfoList(QList<LessonWigetHelper::FriendStruct> friends)
{
    return lessonManager->setFriendInfoList(friends);
}

void HomeFrame::setFriendInfoFailed(int code, QString message)
{
    lessonManager->setFriendInfoFailed(code, message);
}

bool HomeFrame::addFriend(LessonWigetHelper::FriendStruct &info)
{
    return lessonManager->addFriend(info);
}

bool HomeFrame::deleteFriend(QString accid)
{
    return lessonManager->deleteFriend(accid);
}

bool HomeFrame::updateFriendRemark(QString accid, QString remark)
{
    return lessonManager->updateFriendRemark(accid, remark);
}

bool HomeFrame::setSessionList(QList<LessonWigetHelper::SessionStruct> &sessions)
{
    return lessonManager->setSessionList(sessions);
}

void HomeFrame::setSessionFailed(int code, QString message)
{
    lessonManager->setSessionFailed(code, message);
}

bool HomeFrame::addSession(LessonWigetHelper::SessionStruct &session)
{
    return lessonManager->addSession(session);
}

bool HomeFrame::deleteSession(QString accid)
{
    return lessonManager->deleteSession(accid);
}

bool HomeFrame::setSessionHasRead(QString accid)
{
    return lessonManager->setSessionHasRead(accid);
}

// The accid is not checked here, so an unknown one reaches the manager as it is, and the bool
// returned is the manager's answer.
bool HomeFrame::setSessionMsgState(QString accid, LessonWigetHelper::enMsgState state)
{
    return lessonManager->setSessionMsgState(accid, state);
}

bool HomeFrame::updateSingleSessionUserInfo(LessonWigetHelper::SessionPersonStruct &person)
{
    return lessonManager->updateSingleSessionUserInfo(person);
}

bool HomeFrame::setCurrentVersion(QString version)
{
    return lessonManager->setCurrentVersion(version);
}

bool HomeFrame::setNewVersion(QString version)
{
    return lessonManager->setNewVersion(version);
}

bool HomeFrame::setMicroList(QStringList devices, QString current)
{
    return lessonManager->setMicroList(devices, current);
}

bool HomeFrame::setPlayList(QStringList devices, QString current)
{
    return lessonManager->setPlayList(devices, current);
}

void HomeFrame::receivedFeedBackResult(bool ok)
{
    lessonManager->receivedFeedBackResult(ok);
}

// Only remembers the state and changes no page. slot_LoginWidgetManager_BindAccountQuit reads it
// to choose the next page, so it has to be up to date before the user leaves the binding page.
void HomeFrame::setWindowLoginState(bool loggedIn)
{
    loginState = loggedIn;
}

// Stays in force across page changes, because switchTo does not touch it.
void HomeFrame::setHomeFrameMovable(bool movable)
{
    hostWindow->setMovable(movable);
}

// Lasts until the next page change: switchTo and showForm set resizing again for the page they
// bring in.
void HomeFrame::setHomeFrameResizable(bool resizable)
{
    hostWindow->setResizable(resizable);
}

void HomeFrame::setWindowPos(QPoint)
{}

void HomeFrame::setWindowSize(int, int)
{}

// The check is kept and asked again at each close, so its answer may change while the program
// runs. Whatever it captures must stay valid as long as it is stored here. An empty function
// counts as a tray being present.
void HomeFrame::setTrayAvailableCheck(std::function<bool()> available)
{
    trayAvailable = std::move(available);
}

void HomeFrame::slot_LoginWidgetManager_thirdLoginClose()
{
    showLoginForm();
}

// A user who is signed in goes back to the lessons, anyone else to the sign-in page. Tab 0 is
// selected in both cases, so the sign-in page does not keep an earlier tab for its next showing.
void HomeFrame::slot_LoginWidgetManager_BindAccountQuit()
{
    if (loginState)
        showLessonForm();
    else
        showLoginForm();
    loginManager->setLoginDisplayTab(0);
}

// Closing hides the window and destroys nothing, so the page keeps its state. With no check set,
// or one that returns true, the window is hidden; with one that returns false it stays and the
// owner gets signal_HomeFrame_CloseWithoutTray.
void HomeFrame::slot_LessonWidgetManager_close()
{
    if (!trayAvailable || trayAvailable()) {
        hostWindow->hide();
        return;
    }
    // Nothing could show a hidden window again: it stays, with the page the
    // button has just closed, and the owner decides.
    hostWindow->showHost();
    emit signal_HomeFrame_CloseWithoutTray();
}

void HomeFrame::slot_LessonWidgetManager_showMax()
{
    hostWindow->showMaximizedToDesktop();
}

void HomeFrame::slot_LessonWidgetManager_showNormal()
{
    hostWindow->showNormalGeometry();
}

// Both managers' minimise signals end here, since all pages share one window.
void HomeFrame::slot_WidgetManager_showMin()
{
    hostWindow->showMinimized();
}
