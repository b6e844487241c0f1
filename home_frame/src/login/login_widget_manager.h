/*
 * Declares the object that stands between the sign-in pages and the code that uses them: requests
 * go in as method calls, and user actions come out as signals. Listeners should connect to these
 * signals and not to a page's own, because hiding a page drops the connections of its own signals.
 */
#pragma once

#include <home_frame/home_records.h>

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QVector>

class BindAccountUI;
class LoginWidgetUi;
class QWidget;
class ThirdLoginUi;

// Owns the three sign-in pages: creates each once, connects a page to its own
// signals only while the page is shown, and passes the facade's calls on.
class LoginWidgetManager : public QObject
{
    Q_OBJECT
public:
    explicit LoginWidgetManager(QObject *parent = nullptr);
    ~LoginWidgetManager() override;

    // The create calls come first: most other methods use their page without checking that it
    // exists.
    LoginWidgetUi *createLoginWidgetUi(QWidget *parent);
    ThirdLoginUi *createThirdLoginUi(QWidget *parent);
    BindAccountUI *createBindAccountUI(QWidget *parent);

    void hideLoginWidget();
    void hideThirdLoginWidget();
    void hideBindAccountWidget();

    void connectLoginWidgetUi();
    void connectThirdLoginUi();
    void connectBindAccountUI();

    bool showLoginWidget();
    void showThirdLoginWidget();
    bool showBindAccountWidget();
    bool setAccountChoiceShow(QVector<BindAccountHelp::Spinner> &accounts);

    void setBindAccountShow();
    void setBindAccount2RegisterShow();
    void insertInternationalCode(QMap<QString, QString> codes);
    void setAdapterIntervalNumber(const QMap<QString, QString> &codes);
    bool setLoginErrMsg(QString message);
    void setLoginDisplayTab(int index);
    bool setLoginFormAccountAndPwd(const QString &account, const QString &password, bool remember);
    bool setLoginSuccess(int kind);
    bool setVersionInfo(QString version);
    bool setThirdLoginUrl(const QString &url);
    bool getLoginWindowIsHide() const;

signals:
    void signal_LoginWidgetManager_LoginOnMobile(QString phone, QString MobileCode);
    // The login page sends the number with its country code in front, without the plus sign, for
    // example 86-123.
    void signal_LoginWidgetManager_UpdatePhoneCode(QString phoneNumb);
    void signal_LoginWidgetManager_Login(QString account, QString password);
    void signal_LoginWidgetManager_RemberPassWord(bool remember);
    void signal_LoginWidgetManager_ThirdLogin(login_def::ThirdLoginType type);
    void signal_LoginWidgetManager_Quit();
    void signal_LoginWidgetManager_Min();
    void signal_LoginWidgetManager_thirdLoginFinished(UserInfoHelp::UserSelf str);
    void signal_LoginWidgetManager_thirdLoginToken(UserInfoHelp::UserSelf str, QString state);
    void signal_LoginWidgetManager_thirdLoginClose();
    void signal_LoginWidgetManager_BindAccountQhoneNumber(QString phoneNumber);
    void signal_LoginWidgetManager_BindAccountOnMobile(QString phoneNumber, QString Code, QString password,
                                                       QString nick);
    void signal_LoginWidgetManager_BindAccountQuit();
    void signal_LoginWidgetManager_BindAccountLogin();
    // The account travels by non-const reference, so a receiver works on the sender's object, and
    // a queued connection cannot carry it.
    void signal_LoginWidgetManager_BindAccountOk(BindAccountHelp::Spinner &account);

private:
    void connectAndRaiseBindPage();

    // Null until the matching create call; deleted by the destructor.
    LoginWidgetUi *loginPage = nullptr;
    ThirdLoginUi *thirdLoginPage = nullptr;
    // Not deleted by this class. It resets itself to null when the page is destroyed elsewhere.
    QPointer<BindAccountUI> bindPage;
};
