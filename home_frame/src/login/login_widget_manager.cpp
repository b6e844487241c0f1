/*
 * Builds the three sign-in pages on demand, shows and hides them, and re-emits their signals as
 * its own. Except for the third-party page, whose absence is tolerated, a page has to be created
 * before the calls that use it. Showing a page connects its signals to the manager's and hiding it
 * drops them again, so nothing more is passed on until the next connect. The destructor deletes
 * the login and third-party pages, while the binding page is only tracked by a guarded pointer.
 */
#include "login/login_widget_manager.h"

#include "login/bind_account_ui.h"
#include "login/login_widget_ui.h"
#include "login/third_login_ui.h"

#include <QMetaMethod>

namespace {

// Removes every connection of the page's own signals. Qt's signals of the page
// keep theirs: the style sheet machinery listens to `destroyed` to drop its
// caches of the page, and a page deleted without telling it would leave them
// pointing at freed memory.
template<typename Page>
void disconnectPageSignals(Page *page)
{
    if (!page)
        return;
    // The meta object is that of the Page type itself, so methodOffset() is the index of the first
    // method Page declares; inherited ones lie below it. With 40 inherited methods and 5 own ones
    // the loop visits indices 40 to 44.
    const QMetaObject &meta = Page::staticMetaObject;
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        const QMetaMethod method = meta.method(i);
        // Slots share this index range and are skipped. The null receiver and empty method act as
        // wildcards, so connections made to the signal outside this class go too.
        if (method.methodType() == QMetaMethod::Signal)
            QObject::disconnect(page, method, nullptr, QMetaMethod());
    }
}

} // namespace

LoginWidgetManager::LoginWidgetManager(QObject *parent)
    : QObject(parent)
{}

LoginWidgetManager::~LoginWidgetManager()
{
    // The binding page goes with the host window; these two go with us.
    if (loginPage) {
        // Disconnecting first keeps a signal emitted during the page's destruction from being
        // passed on. The pointer is raw and would not notice a deletion elsewhere, so a parent
        // widget of the page must not be destroyed before the manager.
        disconnectPageSignals(loginPage);
        delete loginPage;
        loginPage = nullptr;
    }
    if (thirdLoginPage) {
        disconnectPageSignals(thirdLoginPage);
        delete thirdLoginPage;
        thirdLoginPage = nullptr;
    }
}

LoginWidgetUi *LoginWidgetManager::createLoginWidgetUi(QWidget *parent)
{
    // The parent counts only in the call that builds the page; later calls return the same page
    // and ignore it.
    if (!loginPage)
        loginPage = new LoginWidgetUi(parent);
    return loginPage;
}

ThirdLoginUi *LoginWidgetManager::createThirdLoginUi(QWidget *parent)
{
    if (!thirdLoginPage)
        thirdLoginPage = new ThirdLoginUi(parent);
    return thirdLoginPage;
}

BindAccountUI *LoginWidgetManager::createBindAccountUI(QWidget *parent)
{
    // The guarded pointer turns null when the page is deleted elsewhere, so the next call builds a
    // fresh page instead of returning a dangling one.
    if (!bindPage)
        bindPage = new BindAccountUI(parent);
    return bindPage;
}

void LoginWidgetManager::hideLoginWidget()
{
    // The signals are cut before hiding, so nothing the page emits while it disappears is passed
    // on. showLoginWidget() connects them again.
    disconnectPageSignals(loginPage);
    loginPage->hide();
}

void LoginWidgetManager::hideThirdLoginWidget()
{
    if (!thirdLoginPage)
        return;
    disconnectPageSignals(thirdLoginPage);
    thirdLoginPage->hide();
}

void LoginWidgetManager::hideBindAccountWidget()
{
    disconnectPageSignals(bindPage.data());
    bindPage->hide();
}

void LoginWidgetManager::connectLoginWidgetUi()
{
    // A unique connection is refused if the same pair is already connected. Showing the page twice
    // without hiding it therefore still forwards one click once, not twice.
    const auto unique = Qt::UniqueConnection;
    connect(loginPage, &LoginWidgetUi::signal_LoginWidgetUi_PhoneLogin, this,
            &LoginWidgetManager::signal_LoginWidgetManager_LoginOnMobile, unique);
    connect(loginPage, &LoginWidgetUi::signal_LoginWidgetUi_UpdatePhoneCode, this,
            &LoginWidgetManager::signal_LoginWidgetManager_UpdatePhoneCode, unique);
    connect(loginPage, &LoginWidgetUi::signal_LoginWidgetUi_AccountLogin, this,
            &LoginWidgetManager::signal_LoginWidgetManager_Login, unique);
    connect(loginPage, &LoginWidgetUi::signal_LoginWidgetUi_RemberPassWordCheck, this,
            &LoginWidgetManager::signal_LoginWidgetManager_RemberPassWord, unique);
    connect(loginPage, &LoginWidgetUi::signal_LoginWidgetUi_ThirdLogin, this,
            &LoginWidgetManager::signal_LoginWidgetManager_ThirdLogin, unique);
    connect(loginPage, &LoginWidgetUi::signal_LoginWidgetUi_Quit, this,
            &LoginWidgetManager::signal_LoginWidgetManager_Quit, unique);
    connect(loginPage, &LoginWidgetUi::signal_LoginWidgetUi_Min, this,
            &LoginWidgetManager::signal_LoginWidgetManager_Min, unique);
}

void LoginWidgetManager::connectThirdLoginUi()
{
    if (!thirdLoginPage)
        return;
    const auto unique = Qt::UniqueConnection;
    connect(thirdLoginPage, &ThirdLoginUi::signal_ThirdLoginUi_finished, this,
            &LoginWidgetManager::signal_LoginWidgetManager_thirdLoginFinished, unique);
    connect(thirdLoginPage, &ThirdLoginUi::signal_ThirdLoginUi_token, this,
            &LoginWidgetManager::signal_LoginWidgetManager_thirdLoginToken, unique);
    connect(thirdLoginPage, &ThirdLoginUi::signal_ThirdLoginUi_close, this,
            &LoginWidgetManager::signal_LoginWidgetManager_thirdLoginClose, unique);
}

void LoginWidgetManager::connectBindAccountUI()
{
    const auto unique = Qt::UniqueConnection;
    connect(bindPage, &BindAccountUI::signal_BindAccountUI_phoneNumber, this,
            &LoginWidgetManager::signal_LoginWidgetManager_BindAccountQhoneNumber, unique);
    connect(bindPage, &BindAccountUI::signal_BindAccountUI_onMobile, this,
            &LoginWidgetManager::signal_LoginWidgetManager_BindAccountOnMobile, unique);
    connect(bindPage, &BindAccountUI::signal_BindAccountUI_quit, this,
            &LoginWidgetManager::signal_LoginWidgetManager_BindAccountQuit, unique);
    connect(bindPage, &BindAccountUI::signal_BindAccountUI_login, this,
            &LoginWidgetManager::signal_LoginWidgetManager_BindAccountLogin, unique);
    connect(bindPage, &BindAccountUI::signal_BindAccountUI_ok, this,
            &LoginWidgetManager::signal_LoginWidgetManager_BindAccountOk, unique);
    connect(bindPage, &BindAccountUI::signal_BindAccountUI_Min, this,
            &LoginWidgetManager::signal_LoginWidgetManager_Min, unique);
}

bool LoginWidgetManager::showLoginWidget()
{
    // Needs the page to exist. The result is false in every case, so it says nothing about whether
    // the page was shown.
    loginPage->show();
    connectLoginWidgetUi();
    return false;
}

void LoginWidgetManager::showThirdLoginWidget()
{
    // Connected before showing, so that a signal sent while the page comes up already reaches the
    // listeners.
    connectThirdLoginUi();
    if (thirdLoginPage)
        thirdLoginPage->show();
}

bool LoginWidgetManager::showBindAccountWidget()
{
    bindPage->showBindForm();
    connectAndRaiseBindPage();
    return true;
}

bool LoginWidgetManager::setAccountChoiceShow(QVector<BindAccountHelp::Spinner> &accounts)
{
    // The list is handed over before the page is raised, so the page comes to the front with its
    // accounts in place.
    bindPage->setAccountChoiceList(accounts);
    connectAndRaiseBindPage();
    return true;
}

void LoginWidgetManager::connectAndRaiseBindPage()
{
    // Shared by both ways of showing the binding page. Activating asks for the keyboard focus, and
    // raising puts the page above its sibling windows.
    connectBindAccountUI();
    if (bindPage) {
        bindPage->show();
        bindPage->activateWindow();
        bindPage->raise();
    }
}

void LoginWidgetManager::setBindAccountShow()
{
    // This prepares the form but does not connect its signals; showBindAccountWidget() and
    // setAccountChoiceShow() do that.
    bindPage->showBindForm();
    bindPage->setTitleText(tr("账号绑定"));
    bindPage->setPhoneState(1);
}

void LoginWidgetManager::setBindAccount2RegisterShow()
{
    bindPage->showBindForm();
    bindPage->setTitleText(tr("完成注册"));
    // A registration needs the password and nickname, also after a binding
    // form hid their rows.
    bindPage->setPhoneState(-1);
}

void LoginWidgetManager::insertInternationalCode(QMap<QString, QString> codes)
{
    // Both pages offer a choice of codes, so both must have been created before this call.
    bindPage->insertInternationalCode(codes);
    loginPage->insertInternationalCode(codes);
}

void LoginWidgetManager::setAdapterIntervalNumber(const QMap<QString, QString> &codes)
{
    loginPage->insertInternationalCode(codes);
}

bool LoginWidgetManager::setLoginErrMsg(QString message)
{
    loginPage->setLoginErrMsg(message);
    return true;
}

void LoginWidgetManager::setLoginDisplayTab(int index)
{
    loginPage->setLoginDisplayTab(index);
}

bool LoginWidgetManager::setLoginFormAccountAndPwd(const QString &account, const QString &password, bool remember)
{
    loginPage->setLoginFormAccountAndPwd(account, password, remember);
    return false;
}

bool LoginWidgetManager::setLoginSuccess(int kind)
{
    // The login page's own answer is returned: true for kind 2, false for other kinds.
    return loginPage->setLoginSuccess(kind);
}

bool LoginWidgetManager::setVersionInfo(QString version)
{
    loginPage->setVersionInfo(version);
    return true;
}

bool LoginWidgetManager::setThirdLoginUrl(const QString &url)
{
    // False also stands for a third-party page that was not created yet.
    return thirdLoginPage ? thirdLoginPage->setThirdLoginUrl(url) : false;
}

bool LoginWidgetManager::getLoginWindowIsHide() const
{
    // isHidden() looks at the page's own state: a page that is not hidden itself but sits in a
    // hidden parent still gives false.
    return loginPage->isHidden();
}
