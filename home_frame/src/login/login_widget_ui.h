/*
 * Declares a sign-in form whose traffic runs in two directions: its owner pushes results, saved
 * credentials and dialling codes in through the setters, and the form sends requests out as
 * signals. The slots stand between the two, with one entry per user action. Signals return
 * nothing, so the outcome of a request can only come back through a later call from outside. A
 * timer, a countdown and the chosen dialling code are state kept between those calls.
 */
#pragma once

#include <home_frame/home_records.h>
#include <home_frame/sign_in_types.h>

#include <QWidget>

// Forward declarations are enough because the header holds only pointers to these types; code that
// calls into one of them must include its header.
class InternationalCode;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMovie;
class QPushButton;
class QStackedWidget;
class QTimer;
class QHBoxLayout;

// The sign-in page: phone number with a text-message code, or account and
// password; a busy page while a sign-in runs; the social-login row. It checks
// its input itself and leaves every request as a signal.
class LoginWidgetUi : public QWidget
{
    Q_OBJECT
public:
    explicit LoginWidgetUi(QWidget *parent = nullptr);
    ~LoginWidgetUi() override;

    void setLoginErrMsg(QString message);
    bool setLoginSuccess(int kind);
    void setLoginDisplayTab(int index);
    void setLoginFormAccountAndPwd(const QString &account, const QString &password, bool remember);
    void setVersionInfo(QString text);
    // A QMap holds one value per key and iterates in key order, so the order in which the caller
    // inserted the codes is already lost here.
    void insertInternationalCode(QMap<QString, QString> codes);

    // Both accessors hand out the form's own pointer, which starts as null; the form goes on using
    // the object, so a caller must not delete it.
    InternationalCode *picker() const { return m_pInternationalCode; }
    QTimer *codeTimer() const { return m_pCodeTimer; }

signals:
    void signal_LoginWidgetUi_PhoneLogin(QString phone, QString phoneCode);
    void signal_LoginWidgetUi_UpdatePhoneCode(QString phone);
    void signal_LoginWidgetUi_AccountLogin(QString account, QString password);
    void signal_LoginWidgetUi_RemberPassWordCheck(bool checked);
    // A queued connection to this signal needs the enum type known to Qt's meta-type system; a
    // direct one does not.
    void signal_LoginWidgetUi_ThirdLogin(login_def::ThirdLoginType type);
    void signal_LoginWidgetUi_Quit();
    void signal_LoginWidgetUi_Min();

public slots:
    void slot_ShowPhoneLoginPage();
    void slot_ShowAccountLoginPage();
    void slot_PhoneLogin();
    void slot_AccountLogin();
    void slot_PhoneCode();
    void slot_CodeTimer();
    void slot_MinLoginUI();
    void slot_QuitLoginUI();
    void slot_PasswordVisble();
    void slot_RememberPassword(bool isRember);
    void slot_FindPassword();
    void slot_RegisterRemeber();
    void slot_QQLogin();
    void slot_WechatLogin();
    void slot_MicLogin();
    void slot_ShowInternationalCodeUI();
    void slot_SendInternationalCode(QString code);
    void slot_TextChangedEmpty(QString text);

protected:
    void keyReleaseEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void setupUi();
    void scalePictures();
    void fitShowPasswordButton();
    void showLoadingPage();
    void showSocialRow(bool shown);
    void resetCodeButton();
    bool phoneTabShown() const;

public:
    // The form's widgets, addressed by the skin and the tests by name.
    QWidget *wdLoginFrom = nullptr;
    // The spelling of these members is part of the interface: renaming one means changing whatever
    // refers to it by name.
    QLabel *lbLog = nullptr;
    QPushButton *btnMin = nullptr;
    QPushButton *btnQuit = nullptr;
    QStackedWidget *stackedWidget = nullptr;
    QWidget *page_login = nullptr;
    QPushButton *btnPhone = nullptr;
    QPushButton *btnAccount = nullptr;
    QStackedWidget *stackedWidget_loginType = nullptr;
    QWidget *page_phoneLogin = nullptr;
    QWidget *wdNumber = nullptr;
    QLineEdit *leCode_2 = nullptr;
    QPushButton *btnSearch = nullptr;
    QLineEdit *lePhone = nullptr;
    QHBoxLayout *horizontalLayout_6 = nullptr;
    QLineEdit *lePhoenCode = nullptr;
    QPushButton *btnPhoneCode = nullptr;
    QPushButton *btnPhoneLogin = nullptr;
    QLabel *lbError = nullptr;
    QWidget *page_account_Login = nullptr;
    QLineEdit *leAccount = nullptr;
    QLineEdit *lePassword = nullptr;
    QPushButton *btnVisble = nullptr;
    QCheckBox *cbRemember = nullptr;
    QPushButton *btnFindPassword = nullptr;
    QPushButton *btnAccountLogin = nullptr;
    QLabel *lbError_2 = nullptr;
    QWidget *page_loading = nullptr;
    QLabel *lbGif = nullptr;
    QLabel *label = nullptr;
    QLabel *lbOhter = nullptr;
    QPushButton *btnQQ = nullptr;
    QPushButton *btnWebo = nullptr;
    QPushButton *btnWechat = nullptr;
    QPushButton *btnRegister = nullptr;
    QLabel *lbVersion = nullptr;

private:
    // Digits only, without a plus sign, and kept as text rather than as a number.
    QString m_strInterCode = QStringLiteral("86");
    int m_nCodeCountdown = 60;
    QTimer *m_pCodeTimer = nullptr;
    QMovie *m_pLoadingMovie = nullptr;
    InternationalCode *m_pInternationalCode = nullptr;
    bool m_bPasswordVisible = false;
};
