/*
 * Builds the sign-in window in code and runs its two forms, phone with a code and account with a
 * password. An outer stack switches between the forms and a busy page, and an inner stack switches
 * between the two forms. A submit slot checks the fields, shows the busy page and emits a signal;
 * the outcome comes back through setLoginErrMsg() or setLoginSuccess(), which return to the form.
 * A one-second timer drives the countdown on the button that requests a phone code.
 */
#include "login/login_widget_ui.h"

#include "lesson/lesson_urls.h"
#include "login/form_building.h"
#include "login/international_code.h"

#include <widget_kit/auto_resize.h>
#include <widget_kit/screen_sized.h>
#include <widget_kit/skin_handle.h>

#include <QCheckBox>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMovie>
#include <QPixmap>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <initializer_list>
#include <utility>

using namespace form_building;

namespace {

// The window buttons' and the social sign-in buttons' sides at 100 %.
constexpr int kWindowButtonSide = 34;
constexpr int kSocialButtonSide = 28;

// The code button swaps between these two sheets: half-transparent text while the countdown runs,
// full white with a pressed look once resetCodeButton() frees it again.
const char kCountingStyle[] =
    "QPushButton{border-radius: 4px; background-color: #43c052; color: rgba(255, 255, 255, 0.5);}";
const char kIdleStyle[] = "QPushButton{border-radius: 4px;background-color: #43c052;color: #ffffff;}"
                          "QPushButton:pressed{border-radius: 4px;background-color: #2d9c3a;color: #ffffff;}";

QPushButton *plainButton(QWidget *parent, const char *name, const QString &text = QString())
{
    auto *button = named(new QPushButton(text, parent), name);
    button->setFont(yaHei());
    return button;
}

QLineEdit *lineEdit(QWidget *parent, const char *name, const QString &placeholder)
{
    auto *edit = named(new QLineEdit(parent), name);
    edit->setPlaceholderText(placeholder);
    edit->setMinimumHeight(34);
    edit->setFont(yaHei());
    return edit;
}

} // namespace

LoginWidgetUi::LoginWidgetUi(QWidget *parent)
    : QWidget(parent)
{
    // Registers the enum so that a queued connection can carry it in
    // signal_LoginWidgetUi_ThirdLogin.
    qRegisterMetaType<login_def::ThirdLoginType>();
    // Has to run before the rest of the constructor, which uses the widget pointers it fills in.
    setupUi();
    setWindowIcon(QIcon(SkinHandle::getInstance()->GetIconPath()));
    setWindowTitle(tr("登录"));
    setStyleSheet(SkinHandle::getInstance()->LoadingStyleSheet(QStringLiteral("login_widget_ui")));
    resize(317, 491);
    // The window has no system frame, so btnMin and btnQuit take over the title bar's buttons.
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowStaysOnTopHint);
    setMouseTracking(false);
    // Both labels are created with filler text, so they stay hidden until there is a message.
    // keyReleaseEvent() also reads this state to see whether a message is up.
    lbError->hide();
    lbError_2->hide();
    btnPhone->setChecked(true);
    btnAccount->setChecked(false);
    // Created without a parent, so the destructor has to delete it.
    m_pLoadingMovie = new QMovie(QStringLiteral("./resources/ui/skin/12anniversary/xuanz.gif"));
    lePassword->setEchoMode(QLineEdit::Password);
    stackedWidget->setCurrentWidget(page_login);
    stackedWidget_loginType->setCurrentWidget(page_phoneLogin);
    // The code list gets no parent either: it is placed in screen coordinates and deleted by the
    // destructor.
    m_pInternationalCode = new InternationalCode(nullptr);
    m_pInternationalCode->hide();
    connect(m_pInternationalCode, &InternationalCode::signal_SendInternationalCode, this,
            &LoginWidgetUi::slot_SendInternationalCode);
    m_pCodeTimer = new QTimer(this);
    m_pCodeTimer->setInterval(1000);
    connect(m_pCodeTimer, &QTimer::timeout, this, &LoginWidgetUi::slot_CodeTimer);

    connect(btnPhone, &QPushButton::clicked, this, &LoginWidgetUi::slot_ShowPhoneLoginPage);
    connect(btnAccount, &QPushButton::clicked, this, &LoginWidgetUi::slot_ShowAccountLoginPage);
    connect(btnPhoneLogin, &QPushButton::clicked, this, &LoginWidgetUi::slot_PhoneLogin);
    connect(btnAccountLogin, &QPushButton::clicked, this, &LoginWidgetUi::slot_AccountLogin);
    connect(btnPhoneCode, &QPushButton::clicked, this, &LoginWidgetUi::slot_PhoneCode);
    connect(btnMin, &QPushButton::clicked, this, &LoginWidgetUi::slot_MinLoginUI);
    connect(btnQuit, &QPushButton::clicked, this, &LoginWidgetUi::slot_QuitLoginUI);
    connect(btnVisble, &QPushButton::clicked, this, &LoginWidgetUi::slot_PasswordVisble);
    // clicked is sent for the user's clicks but not for setChecked(), so filling in the form from
    // setLoginFormAccountAndPwd() does not report a change of this choice.
    connect(cbRemember, &QCheckBox::clicked, this, &LoginWidgetUi::slot_RememberPassword);
    connect(btnFindPassword, &QPushButton::clicked, this, &LoginWidgetUi::slot_FindPassword);
    connect(btnRegister, &QPushButton::clicked, this, &LoginWidgetUi::slot_RegisterRemeber);
    connect(btnQQ, &QPushButton::clicked, this, &LoginWidgetUi::slot_QQLogin);
    connect(btnWechat, &QPushButton::clicked, this, &LoginWidgetUi::slot_WechatLogin);
    connect(btnWebo, &QPushButton::clicked, this, &LoginWidgetUi::slot_MicLogin);
    connect(btnSearch, &QPushButton::clicked, this, &LoginWidgetUi::slot_ShowInternationalCodeUI);
    // textChanged also fires when the text is set from code, which is why
    // setLoginFormAccountAndPwd() depends on its order.
    connect(leAccount, &QLineEdit::textChanged, this, &LoginWidgetUi::slot_TextChangedEmpty);

    // Clicking one of these widgets leaves the keyboard focus where it was, so typing can go on in
    // the current field. The list type is spelled out because the elements are of different widget
    // classes.
    for (QWidget *widget : std::initializer_list<QWidget *>{
             btnAccountLogin, btnWebo, btnMin, btnPhoneCode, btnPhoneLogin, btnQQ, btnQuit, btnRegister, btnSearch,
             btnVisble, btnWechat, leCode_2, cbRemember, btnFindPassword})
        widget->setFocusPolicy(Qt::NoFocus);

    float scale = 1.0f;
    AutoResize::GetInstance()->getScreenScale(scale);
    // Its small texts stay in points: the window grows with them where the
    // screen's DPI enlarges them more than its scale.
    const float factor = factorForPointText(scale);
    // Replaces the unscaled size set above. The fractions are cut off: a factor of 1.5 gives 475
    // by 736 from 475.5 by 736.5.
    resize(int(317 * factor), int(491 * factor));
    AutoResize::GetInstance()->setAutoResizeFlag(this, 11);
    scalePictures();
    // Measures the password field, so it comes after the scaling that changes the field's font.
    fitShowPasswordButton();
}

// The show-password button ends the password field, so it is as high as the
// field: the height the field's sheet and scaled font give it. Left to its
// own size, the button took a share of the page's spare height at larger
// scales and stood out above and below the field.
void LoginWidgetUi::fitShowPasswordButton()
{
    // The window has not been shown yet, so the style sheet may not have been applied to the
    // field. Without this its size hint could be that of an unstyled field.
    lePassword->ensurePolished();
    // The larger of hint and minimum wins: a hint of 28 against a minimum of 34 gives 34, a hint
    // of 40 gives 40.
    btnVisble->setFixedHeight(lePassword->sizeHint().expandedTo(lePassword->minimumSize()).height());
}

// The logo, the window buttons and the social sign-in pictures are drawn for
// 100 %: at a larger scale they are shown enlarged, in boxes of the scaled size.
void LoginWidgetUi::scalePictures()
{
    const QString folder = QStringLiteral("./resources/ui/skin/LoginForm/");
    const auto scaled = [&folder](const char *name) {
        return pictureByScreenScale(QPixmap(folder + QLatin1String(name)));
    };
    const QPixmap logo = scaled("logo.png");
    lbLog->setPixmap(logo);
    // A picture that failed to load has the size 0 by 0; fixing the label to that would collapse
    // it, so it keeps its earlier limits.
    if (!logo.isNull())
        lbLog->setFixedSize(logo.size());
    // The icon size has to be set with the icon, or the button would draw the picture at the
    // style's default icon size. The fixed size replaces the minimum and maximum that setupUi()
    // gave the social buttons.
    const auto showIn = [&scaled](QPushButton *button, const char *name, int side) {
        const QPixmap picture = scaled(name);
        button->setIcon(QIcon(picture));
        button->setIconSize(picture.size());
        button->setFixedSize(side, side);
    };
    showIn(btnMin, "min.png", byScreenScale(kWindowButtonSide));
    showIn(btnQuit, "close.png", byScreenScale(kWindowButtonSide));
    showIn(btnQQ, "qq.png", byScreenScale(kSocialButtonSide));
    showIn(btnWebo, "weibo.png", byScreenScale(kSocialButtonSide));
    showIn(btnWechat, "wechat.png", byScreenScale(kSocialButtonSide));
}

LoginWidgetUi::~LoginWidgetUi()
{
    // These two have no parent to delete them. The timer and the child widgets are left to Qt's
    // parent ownership.
    delete m_pLoadingMovie;
    delete m_pInternationalCode;
}

// Creates the widgets and lays them out from top to bottom inside wdLoginFrom. It neither connects
// signals nor scales anything; the constructor does that afterwards.
void LoginWidgetUi::setupUi()
{
    setObjectName(QStringLiteral("LoginWidgetUi"));
    resize(317, 491);
    setMinimumSize(285, 441);
    auto *grid = named(new QGridLayout(this), "gridLayout_2");
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);
    wdLoginFrom = named(new QWidget(this), "wdLoginFrom");
    grid->addWidget(wdLoginFrom, 0, 0);
    auto *column = named(new QVBoxLayout(wdLoginFrom), "verticalLayout_4");
    column->setSpacing(0);
    column->setContentsMargins(0, 0, 0, 0);

    // 1. Logo and window buttons.
    auto *titleRow = named(new QHBoxLayout, "horizontalLayout_4");
    auto *logoColumn = named(new QVBoxLayout, "verticalLayout_7");
    logoColumn->addItem(vSpace(10));
    auto *logoRow = named(new QHBoxLayout, "horizontalLayout_14");
    logoRow->addItem(hSpace(12, QSizePolicy::Fixed));
    lbLog = named(new QLabel(wdLoginFrom), "lbLog");
    lbLog->setMinimumSize(119, 21);
    lbLog->setMaximumSize(115, 18);
    logoRow->addWidget(lbLog);
    logoColumn->addLayout(logoRow);
    titleRow->addLayout(logoColumn);
    titleRow->addItem(hSpace(168));
    btnMin = plainButton(wdLoginFrom, "btnMin");
    btnQuit = plainButton(wdLoginFrom, "btnQuit");
    for (QPushButton *button : {btnMin, btnQuit})
        titleRow->addWidget(button);
    // The stretches are the widths at 100 %: 81 + 168 + 34 + 34 makes the window's 317. They go by
    // position, so adding an item to the row means adding a number here.
    setStretches(titleRow, {81, 168, 34, 34});
    column->addLayout(titleRow);
    column->addItem(vSpace(62));

    // 3. The form and the busy page.
    auto *middleRow = named(new QHBoxLayout, "horizontalLayout_3");
    middleRow->addItem(hSpace(48));
    stackedWidget = named(new QStackedWidget(wdLoginFrom), "stackedWidget");
    middleRow->addWidget(stackedWidget);
    middleRow->addItem(hSpace(48));
    setStretches(middleRow, {48, 222, 48});
    column->addLayout(middleRow);

    // The page starts without a parent; adding it to stackedWidget further down hands it over to
    // the stack.
    page_login = named(new QWidget, "page_login");
    auto *loginColumn = named(new QVBoxLayout(page_login), "verticalLayout_3");
    loginColumn->setSpacing(0);
    loginColumn->setContentsMargins(0, 0, 0, 0);
    auto *tabRow = named(new QHBoxLayout, "horizontalLayout_2");
    btnPhone = plainButton(page_login, "btnPhone", tr("手机快捷登录"));
    btnPhone->setCheckable(true);
    btnPhone->setMinimumHeight(22);
    btnPhone->setMaximumHeight(55);
    btnAccount = plainButton(page_login, "btnAccount", tr("账号密码登录"));
    btnAccount->setCheckable(true);
    btnAccount->setMinimumHeight(30);
    btnAccount->setMaximumHeight(55);
    tabRow->addWidget(btnPhone);
    tabRow->addItem(hSpace(79));
    tabRow->addWidget(btnAccount);
    setStretches(tabRow, {72, 79, 72});
    loginColumn->addLayout(tabRow);
    stackedWidget_loginType = named(new QStackedWidget(page_login), "stackedWidget_loginType");
    loginColumn->addWidget(stackedWidget_loginType);

    page_phoneLogin = named(new QWidget, "page_phoneLogin");
    auto *phoneColumn = named(new QVBoxLayout(page_phoneLogin), "verticalLayout");
    phoneColumn->setSpacing(0);
    phoneColumn->setContentsMargins(0, 0, 0, 0);
    phoneColumn->addItem(vSpace(14));
    // Kept as a member because slot_ShowInternationalCodeUI() takes the width of the code list
    // from this row.
    horizontalLayout_6 = named(new QHBoxLayout, "horizontalLayout_6");
    wdNumber = named(new QWidget(page_phoneLogin), "wdNumber");
    wdNumber->setMinimumSize(63, 34);
    wdNumber->setStyleSheet(QStringLiteral(
        "QWidget#wdNumber{background-color: #ffffff; border-top-left-radius: 4px; border-bottom-left-radius: 4px;}"));
    auto *codeBox = named(new QHBoxLayout(wdNumber), "horizontalLayout_12");
    codeBox->setSpacing(0);
    codeBox->setContentsMargins(0, 0, 0, 0);
    leCode_2 = named(new QLineEdit(QStringLiteral("+86"), wdNumber), "leCode_2");
    // The code can be changed only through the list. slot_PhoneCode() relies on the text starting
    // with one plus sign, which free typing could break.
    leCode_2->setReadOnly(true);
    leCode_2->setFont(yaHei());
    btnSearch = plainButton(wdNumber, "btnSearch");
    btnSearch->setFixedSize(17, 17);
    codeBox->addWidget(leCode_2);
    codeBox->addWidget(btnSearch);
    lePhone = lineEdit(page_phoneLogin, "lePhone", tr("请输入手机号"));
    horizontalLayout_6->addWidget(wdNumber);
    horizontalLayout_6->addWidget(lePhone);
    setStretches(horizontalLayout_6, {63, 158});
    phoneColumn->addLayout(horizontalLayout_6);
    phoneColumn->addItem(vSpace(20));
    auto *codeRow = named(new QHBoxLayout, "horizontalLayout_8");
    lePhoenCode = lineEdit(page_phoneLogin, "lePhoenCode", tr("请输入手机验证码"));
    btnPhoneCode = plainButton(page_phoneLogin, "btnPhoneCode", tr("获取验证码"));
    btnPhoneCode->setMinimumSize(91, 34);
    codeRow->addWidget(lePhoenCode);
    codeRow->addItem(hSpace(8, QSizePolicy::Fixed));
    codeRow->addWidget(btnPhoneCode);
    setStretches(codeRow, {122, 8, 91});
    phoneColumn->addLayout(codeRow);
    phoneColumn->addItem(vSpace(55));
    btnPhoneLogin = plainButton(page_phoneLogin, "btnPhoneLogin", tr("登   录"));
    btnPhoneLogin->setMinimumHeight(34);
    btnPhoneLogin->setFont(yaHei(10));
    phoneColumn->addWidget(btnPhoneLogin);
    phoneColumn->addItem(vSpace(69));
    lbError = named(new QLabel(QStringLiteral("111"), page_phoneLogin), "lbError");
    lbError->setMinimumHeight(25);
    lbError->setFont(yaHei());
    lbError->setAlignment(Qt::AlignCenter);
    lbError->setWordWrap(true);
    phoneColumn->addWidget(lbError);
    // One number for each of the eight items, spacers included, in the order they were added.
    setStretches(phoneColumn, {14, 34, 20, 34, 55, 34, 69, 25});
    stackedWidget_loginType->addWidget(page_phoneLogin);

    page_account_Login = named(new QWidget, "page_account_Login");
    auto *accountColumn = named(new QVBoxLayout(page_account_Login), "verticalLayout_2");
    accountColumn->setSpacing(0);
    accountColumn->setContentsMargins(0, 0, 0, 0);
    accountColumn->addItem(vSpace(14));
    leAccount = lineEdit(page_account_Login, "leAccount", tr("请输入用户名"));
    leAccount->setMinimumWidth(222);
    accountColumn->addWidget(leAccount);
    accountColumn->addItem(vSpace(20));
    auto *passwordRow = named(new QHBoxLayout, "horizontalLayout_11");
    lePassword = lineEdit(page_account_Login, "lePassword", tr("请输入密码"));
    btnVisble = plainButton(page_account_Login, "btnVisble");
    btnVisble->setCheckable(true);
    btnVisble->setMinimumWidth(32);
    // The fixed vertical policy keeps the button from taking spare height; fitShowPasswordButton()
    // sets the height itself.
    btnVisble->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    passwordRow->addWidget(lePassword, 1);
    passwordRow->addWidget(btnVisble);
    accountColumn->addLayout(passwordRow);
    accountColumn->addItem(vSpace(20));
    auto *rememberRow = named(new QHBoxLayout, "horizontalLayout_5");
    cbRemember = named(new QCheckBox(tr("记住密码"), page_account_Login), "cbRemember");
    cbRemember->setMinimumWidth(65);
    cbRemember->setMaximumHeight(55);
    cbRemember->setFont(yaHei());
    btnFindPassword = plainButton(page_account_Login, "btnFindPassword", tr("找回密码"));
    btnFindPassword->setMaximumHeight(55);
    rememberRow->addWidget(cbRemember);
    rememberRow->addItem(hSpace(40));
    rememberRow->addWidget(btnFindPassword);
    accountColumn->addItem(vSpace(12));
    accountColumn->addLayout(rememberRow);
    accountColumn->addItem(vSpace(34));
    btnAccountLogin = plainButton(page_account_Login, "btnAccountLogin", tr("登   录"));
    btnAccountLogin->setMinimumHeight(34);
    btnAccountLogin->setFont(yaHei(10));
    accountColumn->addWidget(btnAccountLogin);
    accountColumn->addItem(vSpace(69));
    lbError_2 = named(new QLabel(QStringLiteral("11"), page_account_Login), "lbError_2");
    lbError_2->setMinimumHeight(25);
    lbError_2->setFont(yaHei());
    lbError_2->setAlignment(Qt::AlignCenter);
    accountColumn->addWidget(lbError_2);
    setStretches(accountColumn, {14, 34, 20, 34, 20, 12, 22, 34, 69, 25});
    stackedWidget_loginType->addWidget(page_account_Login);
    stackedWidget->addWidget(page_login);

    page_loading = named(new QWidget, "page_loading");
    auto *loadingGrid = named(new QGridLayout(page_loading), "gridLayout");
    auto *loadingColumn = named(new QVBoxLayout, "verticalLayout_6");
    loadingColumn->setSpacing(6);
    lbGif = named(new QLabel(page_loading), "lbGif");
    lbGif->setAlignment(Qt::AlignCenter);
    label = named(new QLabel(tr("正在登录..."), page_loading), "label");
    label->setMinimumWidth(200);
    label->setMaximumHeight(50);
    label->setFont(yaHei());
    label->setAlignment(Qt::AlignCenter);
    loadingColumn->addWidget(lbGif);
    loadingColumn->addItem(new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::Fixed));
    loadingColumn->addWidget(label);
    loadingGrid->addLayout(loadingColumn, 0, 0, Qt::AlignCenter);
    stackedWidget->addWidget(page_loading);
    column->addItem(vSpace(34));

    // 5. Other ways to sign in.
    auto *socialOuter = named(new QHBoxLayout, "horizontalLayout_10");
    socialOuter->addItem(hSpace(48));
    auto *socialRow = named(new QHBoxLayout, "horizontalLayout");
    lbOhter = named(new QLabel(tr("其他登录："), wdLoginFrom), "lbOhter");
    lbOhter->setMinimumWidth(60);
    lbOhter->setMaximumHeight(55);
    lbOhter->setFont(yaHei(9));
    socialRow->addWidget(lbOhter);
    btnQQ = plainButton(wdLoginFrom, "btnQQ");
    btnWebo = plainButton(wdLoginFrom, "btnWebo");
    // The shortcut works like a click on the button, so it starts the same sign-in as
    // slot_MicLogin().
    btnWebo->setShortcut(QKeySequence(QStringLiteral("Ctrl+S")));
    btnWechat = plainButton(wdLoginFrom, "btnWechat");
    for (QPushButton *button : {btnQQ, btnWebo, btnWechat}) {
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        // These limits hold only until scalePictures() gives the buttons a fixed size.
        button->setMinimumSize(22, 22);
        button->setMaximumSize(55, 55);
        socialRow->addItem(hSpace(6, QSizePolicy::Fixed));
        socialRow->addWidget(button);
    }
    socialRow->addItem(hSpace(20));
    btnRegister = plainButton(wdLoginFrom, "btnRegister", tr("注册账号"));
    btnRegister->setMinimumSize(50, 22);
    btnRegister->setMaximumHeight(55);
    QFont underlined = yaHei(9);
    underlined.setUnderline(true);
    btnRegister->setFont(underlined);
    socialRow->addWidget(btnRegister);
    socialOuter->addLayout(socialRow);
    socialOuter->addItem(hSpace(48));
    setStretches(socialOuter, {48, 222, 48});
    column->addLayout(socialOuter);
    column->addItem(vSpace(15));

    // 7. Version.
    auto *versionRow = named(new QHBoxLayout, "horizontalLayout_13");
    versionRow->setSpacing(6);
    versionRow->addItem(hSpace(18, QSizePolicy::Fixed));
    // The text is filler until setVersionInfo() replaces it.
    lbVersion = named(new QLabel(QStringLiteral("TextLabel"), wdLoginFrom), "lbVersion");
    lbVersion->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lbVersion->setFont(yaHei());
    lbVersion->setStyleSheet(
        QStringLiteral("QLabel{font-family: \"微软雅黑\"; font-size: 12px; color: rgba(255, 255, 255, 0.5);}"));
    versionRow->addWidget(lbVersion);
    versionRow->addItem(hSpace(40));
    column->addLayout(versionRow);
    column->addItem(vSpace(10));
    setStretches(column, {34, 62, 252, 34, 22, 15, 20, 10});
    stackedWidget->setCurrentWidget(page_login);
}

bool LoginWidgetUi::phoneTabShown() const
{
    // Looks at the inner stack alone, so the answer stays right while the busy page covers the
    // form. That is how a late error finds the tab it belongs to.
    return stackedWidget_loginType->currentWidget() == page_phoneLogin;
}

void LoginWidgetUi::showSocialRow(bool shown)
{
    // The submit slots hide this row while a sign-in is running, and setLoginErrMsg() brings it
    // back.
    for (QWidget *widget : std::initializer_list<QWidget *>{btnQQ, btnWechat, btnWebo, lbOhter, btnRegister})
        widget->setVisible(shown);
}

void LoginWidgetUi::showLoadingPage()
{
    // start() does nothing on a movie that is already running, and returning to the form does not
    // stop it. Stopping first makes the animation begin again at its first frame.
    m_pLoadingMovie->stop();
    lbGif->setAlignment(Qt::AlignCenter);
    lbGif->setMovie(m_pLoadingMovie);
    m_pLoadingMovie->start();
    stackedWidget->setCurrentWidget(page_loading);
}

void LoginWidgetUi::resetCodeButton()
{
    // Puts the countdown back to its start, whether it ran out or was cut short by the result of a
    // sign-in. The timer is stopped first, so no further tick can disable the button again.
    m_pCodeTimer->stop();
    m_nCodeCountdown = 60;
    btnPhoneCode->setText(tr("发送验证码"));
    btnPhoneCode->setStyleSheet(QLatin1String(kIdleStyle));
    btnPhoneCode->setEnabled(true);
}

void LoginWidgetUi::setLoginErrMsg(QString message)
{
    showSocialRow(true);
    stackedWidget->setCurrentWidget(page_login);
    // The message goes to the label of the tab in use. On the phone tab a running countdown is
    // ended as well, so the user can ask for a new code at once.
    if (phoneTabShown()) {
        resetCodeButton();
        lbError->setText(message);
        lbError->show();
    } else {
        lbError_2->setText(message);
        lbError_2->show();
    }
}

bool LoginWidgetUi::setLoginSuccess(int kind)
{
    // Other kinds leave the window as it is, with the busy page still showing if it was up.
    if (kind != 2)
        return false;
    stackedWidget->setCurrentWidget(page_login);
    if (phoneTabShown())
        resetCodeButton();
    return true;
}

void LoginWidgetUi::setLoginDisplayTab(int index)
{
    // The index picks a page of the outer stack, 0 for the form and 1 for the busy page, not the
    // phone or account tab. Other values change nothing.
    if (index == 0)
        stackedWidget->setCurrentWidget(page_login);
    else if (index == 1)
        stackedWidget->setCurrentWidget(page_loading);
}

void LoginWidgetUi::setLoginFormAccountAndPwd(const QString &account, const QString &password, bool remember)
{
    // The account first: changing it empties the password field.
    leAccount->setText(account);
    cbRemember->setChecked(remember);
    // The password is filled in only if it is to be remembered. Otherwise a changed account name
    // has just emptied the field; setting the same name again sends no textChanged, and the field
    // keeps its content.
    if (remember && !password.isEmpty())
        lePassword->setText(password);
}

void LoginWidgetUi::setVersionInfo(QString text)
{
    lbVersion->setText(text);
}

void LoginWidgetUi::insertInternationalCode(QMap<QString, QString> codes)
{
    m_pInternationalCode->insertInternationalCode(codes);
    m_pInternationalCode->hide();
}

void LoginWidgetUi::slot_ShowPhoneLoginPage()
{
    // Both buttons are checkable on their own, and a click on the checked one would uncheck it.
    // Setting both states here keeps exactly one of them marked.
    btnPhone->setChecked(true);
    btnAccount->setChecked(false);
    stackedWidget_loginType->setCurrentWidget(page_phoneLogin);
}

void LoginWidgetUi::slot_ShowAccountLoginPage()
{
    btnPhone->setChecked(false);
    btnAccount->setChecked(true);
    stackedWidget_loginType->setCurrentWidget(page_account_Login);
}

void LoginWidgetUi::slot_PhoneLogin()
{
    const QString phone = lePhone->text();
    const QString code = lePhoenCode->text();
    QString error;
    // The first failing check decides the message. A number of 11 characters passes and one of 12
    // is refused; whether they are digits is not checked.
    if (phone.isEmpty())
        error = tr("手机号码不能为空");
    else if (phone.size() > 11)
        error = tr("手机号码长度不能大于11");
    else if (code.isEmpty())
        error = tr("手机验证码不能为空");
    if (!error.isEmpty()) {
        lbError->setText(error);
        lbError->show();
        return;
    }
    stackedWidget->setCurrentWidget(page_loading);
    lbGif->setAlignment(Qt::AlignCenter);
    lbGif->setMovie(m_pLoadingMovie);
    m_pLoadingMovie->start();
    // After the user picked code 852, the phone number 123 is sent as 852-123.
    emit signal_LoginWidgetUi_PhoneLogin(m_strInterCode + QLatin1Char('-') + phone, code);
    showSocialRow(false);
}

void LoginWidgetUi::slot_AccountLogin()
{
    const QString account = leAccount->text();
    const QString password = lePassword->text();
    QString error;
    // Only one message is shown, the missing account name before the missing password. The texts
    // are taken as typed, so a single space counts as filled in.
    if (account.isEmpty())
        error = tr("用户名不能为空");
    else if (password.isEmpty())
        error = tr("密码不能为空");
    if (!error.isEmpty()) {
        lbError_2->setText(error);
        lbError_2->show();
        return;
    }
    showLoadingPage();
    emit signal_LoginWidgetUi_AccountLogin(account, password);
    showSocialRow(false);
}

void LoginWidgetUi::slot_PhoneCode()
{
    // mid(1) drops the plus sign: +86 and the number 123 give 86-123, the same form
    // slot_PhoneLogin() sends.
    const QString number = leCode_2->text().mid(1) + QLatin1Char('-') + lePhone->text();
    if (lePhone->text().isEmpty()) {
        lbError->setText(tr("手机不能为空"));
        lbError->show();
        return;
    }
    lbError->hide();
    emit signal_LoginWidgetUi_UpdatePhoneCode(number);
    // Disabled here because the first tick comes a second later, and until then a second click
    // would request another code.
    btnPhoneCode->setEnabled(false);
    m_pCodeTimer->start(1000);
}

void LoginWidgetUi::slot_CodeTimer()
{
    // From 60 the ticks show 60 down to 0, which takes 61 of them. The next one finds -1 and
    // resets the button within the same call, before that text is painted, so the button is free
    // again about 62 seconds after the request.
    btnPhoneCode->setText(tr("重新获取") + QString::number(m_nCodeCountdown) + QLatin1Char('S'));
    btnPhoneCode->setStyleSheet(QLatin1String(kCountingStyle));
    btnPhoneCode->setEnabled(false);
    if (m_nCodeCountdown == -1)
        resetCodeButton();
    else
        --m_nCodeCountdown;
}

void LoginWidgetUi::slot_MinLoginUI()
{
    // The window does not minimize itself; whoever receives the signal does it.
    emit signal_LoginWidgetUi_Min();
}

void LoginWidgetUi::slot_QuitLoginUI()
{
    emit signal_LoginWidgetUi_Quit();
}

void LoginWidgetUi::slot_PasswordVisble()
{
    // The member flag decides what is shown, not the checked state of btnVisble. The two stay in
    // step because each click flips both.
    m_bPasswordVisible = !m_bPasswordVisible;
    lePassword->setEchoMode(m_bPasswordVisible ? QLineEdit::Normal : QLineEdit::Password);
}

void LoginWidgetUi::slot_RememberPassword(bool isRember)
{
    emit signal_LoginWidgetUi_RemberPassWordCheck(isRember);
}

void LoginWidgetUi::slot_FindPassword()
{
    // Handled outside the window: the page opens in the system's default browser, and no signal is
    // sent.
    QDesktopServices::openUrl(lesson_urls::schoolPage(QStringLiteral("/user/resetPassword.html")));
}

void LoginWidgetUi::slot_RegisterRemeber()
{
    QDesktopServices::openUrl(lesson_urls::schoolPage(QStringLiteral("/user/register.html")));
}

void LoginWidgetUi::slot_QQLogin()
{
    emit signal_LoginWidgetUi_ThirdLogin(login_def::QQ);
}

void LoginWidgetUi::slot_WechatLogin()
{
    emit signal_LoginWidgetUi_ThirdLogin(login_def::WeChat);
}

void LoginWidgetUi::slot_MicLogin()
{
    // Reached from btnWebo, hence the Weibo type.
    emit signal_LoginWidgetUi_ThirdLogin(login_def::Weibo);
}

void LoginWidgetUi::slot_ShowInternationalCodeUI()
{
    // The list has no parent, so the position must be in screen coordinates. With the code field
    // at (100, 200) and 34 high, the list appears at (100, 244), 10 pixels below it.
    const QPoint below = leCode_2->mapToGlobal(QPoint(0, 0)) + QPoint(0, leCode_2->height() + 10);
    // As wide as the whole phone row, code field and number together. It is measured on each
    // opening, so it follows the scaled layout.
    m_pInternationalCode->setFixedSize(horizontalLayout_6->contentsRect().width(), 230);
    m_pInternationalCode->move(below);
    m_pInternationalCode->show();
}

void LoginWidgetUi::slot_SendInternationalCode(QString code)
{
    // The member holds the code without the plus sign and the field shows it with one.
    // slot_PhoneLogin() reads the member and slot_PhoneCode() the field, so both must change
    // together or the two requests would name different countries.
    m_strInterCode = code;
    leCode_2->clear();
    leCode_2->setText(QLatin1Char('+') + code);
    m_pInternationalCode->hide();
}

void LoginWidgetUi::slot_TextChangedEmpty(QString)
{
    // A password belongs to the account it was entered or stored for, so any change of the name
    // drops it.
    lePassword->clear();
}

void LoginWidgetUi::keyReleaseEvent(QKeyEvent *event)
{
    // A Return or Enter submits; a message it brings up stays visible until
    // the next key release.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        stackedWidget->currentWidget() == page_login) {
        if (phoneTabShown())
            slot_PhoneLogin();
        else
            slot_AccountLogin();
        return;
    }
    // With no message up there is nothing to hide. Return and Enter also get this far while the
    // busy page is showing, where they must not submit a second time.
    if (lbError->isHidden() && lbError_2->isHidden())
        return;
    // Only the visible tab's message is cleared; one on the other tab stays until a key is
    // released there.
    if (phoneTabShown())
        lbError->hide();
    else
        lbError_2->hide();
}

void LoginWidgetUi::closeEvent(QCloseEvent *event)
{
    // A close request, such as Alt+F4, is handled like a click on btnQuit. Ignoring the event
    // keeps the window open, so the receiver of the signal decides what happens to it.
    emit signal_LoginWidgetUi_Quit();
    event->ignore();
}
