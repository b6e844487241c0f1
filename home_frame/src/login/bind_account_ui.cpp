/*
 * Builds the account-binding window, checks what is typed into it and passes the outcome on as
 * signals. An outer stack switches between the phone form and a list of accounts to choose from;
 * an inner stack holds the form and a summary page. The form's slots test their input in order and
 * either show a short-lived toast or emit the number, code, password and nickname. In the list, a
 * row's signal stores the chosen account and enables the confirming button, which then emits it.
 * Two repeating timers drive the resend countdown and the toast's removal, and the country code
 * set by the picker is put before the number in both outgoing signals.
 */
#include "login/bind_account_ui.h"

#include "login/form_building.h"
#include "login/international_code.h"

#include <core_kit/client_config.h>
#include <widget_kit/auto_resize.h>
#include <widget_kit/screen_sized.h>
#include <widget_kit/skin_handle.h>
#include <widget_kit/window_translucency.h>

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QNetworkReply>
#include <QPushButton>
#include <QRadioButton>
#include <QRegExpValidator>
#include <QStackedWidget>
#include <QStyle>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

using namespace form_building;

namespace {

// The toast's size at 100 %; it grows with the screen like its text.
constexpr int kToastWidth = 222;
constexpr int kToastHeight = 30;

// Texts in points, so that they grow with the screen like the skin's.
const char kCodeIdleStyle[] =
    "QPushButton{border-radius:4px;background-color:#43c052;font-family:'微软雅黑';font-size:9pt;color:#ffffff;}"
    "QPushButton:pressed{border-radius:4px;background-color:#2d9c3a;font-family:'微软雅黑';font-size:9pt;color:#"
    "ffffff;}";
// Worn while the countdown runs: same green, but the text at half opacity, to show that the button
// does not react.
const char kCodeCountingStyle[] = "QPushButton{border-radius:4px; background-color: #43c052; color: rgba(255, 255, "
                                  "255, 0.5);font-size:9pt;font-family:'微软雅黑';}";
// The selector names the object, so the style applies only while the field is called
// lineEditCodes. The same dependence on object names holds for the two button styles below.
const char kCodeErrorStyle[] =
    "QLineEdit#lineEditCodes{border: 1px solid  #b60000;border-radius: 4px;background-color: #ffffff;}";
const char kCompleteStyle[] = "QPushButton#pushButtonCompletes{border-radius: 4px;background-color: "
                              "#43c052;font-family: '微软雅黑';font-size: 10.5pt;color: #ffffff;}";
const char kDetermineStyle[] = "QPushButton#pushButtonDetermine{font-family:'微软雅黑';font-size:10.5pt;color:#ffffff;"
                               "border-radius:4px;background-color:#43c052;}";

// Makes the minimise and close buttons of both title rows. A range of 34 to 85 pixels, not a fixed
// size, lets them grow when the window is scaled.
QPushButton *windowButton(QWidget *parent, const char *name)
{
    auto *button = named(new QPushButton(parent), name);
    button->setMinimumSize(34, 34);
    button->setMaximumSize(85, 85);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QString hotlineText()
{
    // The number comes from the client configuration and is read when a button is built, so a
    // later change of the value does not reach buttons that already exist.
    return QObject::tr("客服热线：") + ClientConfig::instance().value(QStringLiteral("login/hotline"));
}

// Callers choose just the minimum width; the height may range from 34 to 85 so that the fields
// follow the window's scaling.
QLineEdit *inputLine(QWidget *parent, const char *name, int minimumWidth, const QString &placeholder)
{
    auto *edit = named(new QLineEdit(parent), name);
    edit->setMinimumSize(minimumWidth, 34);
    edit->setMaximumHeight(85);
    edit->setPlaceholderText(placeholder);
    return edit;
}

} // namespace

// A small message box that is not part of the window's layouts: BindAccountUI places, shows and
// hides it. The label fills it completely because spacing and margins are zero.
ErrorMsg::ErrorMsg(QWidget *parent)
    : QWidget(parent)
{
    m_pGridLayout = new QGridLayout(this);
    m_pGridLayout->setObjectName(QStringLiteral("m_pGridLayout"));
    m_pGridLayout->setSpacing(0);
    m_pGridLayout->setContentsMargins(0, 0, 0, 0);
    m_pLabelError = new QLabel(this);
    m_pLabelError->setObjectName(QStringLiteral("m_pLabelError"));
    m_pLabelError->setAlignment(Qt::AlignCenter);
    // The alpha of 178 out of 255 gives a background about 70 % opaque. Together with the rounded
    // corners it needs the translucent widget background requested below.
    m_pLabelError->setStyleSheet(
        QStringLiteral("QLabel#m_pLabelError{border-radius: 4px; background-color: rgba(58,60,69,178); "
                       "font-family: '微软雅黑'; font-size: 9pt; color: #ffffff;}"));
    m_pGridLayout->addWidget(m_pLabelError, 0, 0);
    // The size is fixed, so a new text does not change it and the centring in toastPlace can rely
    // on the width and height.
    setFixedSize(byTextScale(kToastWidth), byTextScale(kToastHeight));
    setWindowFlags(Qt::FramelessWindowHint);
    WindowTranslucency::setTranslucentBackground(*this);
}

void ErrorMsg::setErrorText(const QString &text)
{
    m_pLabelError->setText(text);
}

QString ErrorMsg::errorText() const
{
    return m_pLabelError->text();
}

// One account in the choice list: a radio button, then the account with its nickname above a line
// with the login picture and course count. The row sets its own size at the end, and addAccountRow
// takes that size for the list item, so later changes to the contents do not alter the height
// reserved.
SpinnerForm::SpinnerForm(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("SpinnerForm"));
    auto *row = new QHBoxLayout(this);
    row->setObjectName(QStringLiteral("m_pGridLayout2"));
    row->setSpacing(0);
    row->addItem(new QSpacerItem(20, 20, QSizePolicy::Fixed, QSizePolicy::Fixed));
    auto *grid3 = new QGridLayout;
    grid3->setObjectName(QStringLiteral("m_pGridLayout3"));
    grid3->setSpacing(0);
    grid3->setContentsMargins(0, 0, 0, 0);
    m_pRadioButtonOK = new QRadioButton(this);
    m_pRadioButtonOK->setObjectName(QStringLiteral("m_pRadioButtonOK"));
    m_pRadioButtonOK->setCursor(Qt::PointingHandCursor);
    grid3->addWidget(m_pRadioButtonOK, 0, 0);
    auto *grid4 = new QGridLayout;
    grid4->setObjectName(QStringLiteral("m_pGridLayout4"));
    grid4->setSpacing(0);
    // The left margin of 30 keeps the texts away from the radio button in the neighbouring cell.
    grid4->setContentsMargins(30, 0, 0, 0);
    m_pLabelAccountNick = named(new QLabel(this), "m_pLabelAccountNick");
    // Rows are made after the page registered for scaling; they scale their
    // own design widths, as their fonts (in points) grow with the screen.
    float scale = 1.0f;
    AutoResize::GetInstance()->getScreenScale(scale);
    const float factor = factorForPointText(scale);
    // The fraction is cut off: a factor of 1.25 gives 315 here and, for the second line's 225,
    // 281.
    m_pLabelAccountNick->setMinimumWidth(int(252 * factor));
    // A nickname can contain characters that look like markup. Without this format QLabel would
    // guess and might render them as rich text.
    m_pLabelAccountNick->setTextFormat(Qt::PlainText);
    grid4->addWidget(m_pLabelAccountNick, 0, 0, 1, 2);
    grid4->addItem(new QSpacerItem(30, 13, QSizePolicy::Fixed, QSizePolicy::Fixed), 0, 2);
    m_pLabelPicture = named(new QLabel(this), "m_pLabelPicture");
    m_pLabelPicture->setFixedWidth(13);
    grid4->addWidget(m_pLabelPicture, 1, 0);
    labelBindCurriculum = named(new QLabel(this), "labelBindCurriculum");
    labelBindCurriculum->setFixedWidth(int(225 * factor));
    grid4->addWidget(labelBindCurriculum, 1, 1, 1, 2);
    grid3->addLayout(grid4, 0, 1);
    m_pLine = new QFrame(this);
    m_pLine->setObjectName(QStringLiteral("m_pLine"));
    m_pLine->setFixedHeight(1);
    m_pLine->setFrameShape(QFrame::HLine);
    grid3->addWidget(m_pLine, 1, 0, 1, 2);
    row->addLayout(grid3);
    connect(m_pRadioButtonOK, &QRadioButton::clicked, this, &SpinnerForm::slot_radioButtonOK);
    // The skin has to be applied before the indicator is measured below, as a style sheet can
    // change the indicator's size.
    setStyleSheet(SkinHandle::getInstance()->LoadingStyleSheet(QStringLiteral("spinner_form")));
    // 16 px wide, or as wide as the style draws its circle where that is
    // more (it grows with the screen's DPI): a narrower box cut the circle
    // on its right into a "C".
    const int circle =
        m_pRadioButtonOK->style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, m_pRadioButtonOK);
    // An indicator of 13 pixels gives a width of 16, one of 20 gives 20. Minimum and maximum share
    // the value, which fixes the width and leaves just the height free between 38 and 50.
    m_pRadioButtonOK->setMinimumSize(std::max(16, circle), 38);
    m_pRadioButtonOK->setMaximumSize(std::max(16, circle), 50);
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowSystemMenuHint);
    // The list sizes its item by the row as built.
    resize(sizeHint());
}

// Fills the row and keeps the record, which slot_radioButtonOK later sends along. It has to run
// before the user can click, or the signal would carry a default record.
void SpinnerForm::setSpinner(const BindAccountHelp::Spinner &candidate)
{
    spinner = candidate;
    m_pLabelAccountNick->setText(candidate.account + QLatin1Char('(') + candidate.nickname + QLatin1Char(')'));
    const QString count = QString::number(candidate.vipCount);
    QString picture;
    QString bound;
    // Other login types leave both texts empty: the picture is cleared and the second line begins
    // with the course count. Type 2 with 3 courses reads "微信绑定  该账号包含3个VIP课程".
    switch (candidate.loginType) {
    case 1:
        picture = QStringLiteral("./resources/ui/skin/BindAccountForm/xqq.png");
        bound = tr("QQ绑定  ");
        break;
    case 2:
        picture = QStringLiteral("./resources/ui/skin/BindAccountForm/win.png");
        bound = tr("微信绑定  ");
        break;
    case 3:
        picture = QStringLiteral("./resources/ui/skin/BindAccountForm/wb.png");
        bound = tr("微博绑定  ");
        break;
    default:
        break;
    }
    // Clearing matters when a row is filled again, because the picture of the earlier account
    // would otherwise remain.
    if (picture.isEmpty())
        m_pLabelPicture->clear();
    else
        m_pLabelPicture->setPixmap(QPixmap(picture));
    labelBindCurriculum->setText(bound + tr("该账号包含") + count + tr("个VIP课程"));
}

void SpinnerForm::setChecked(bool checked)
{
    // Changing the state from code does not emit clicked, so the window can check and uncheck rows
    // without setting off slot_radioOk again.
    m_pRadioButtonOK->setChecked(checked);
}

bool SpinnerForm::isChecked() const
{
    return m_pRadioButtonOK->isChecked();
}

QString SpinnerForm::accountNickText() const
{
    return m_pLabelAccountNick->text();
}

QString SpinnerForm::curriculumText() const
{
    return labelBindCurriculum->text();
}

bool SpinnerForm::hasPicture() const
{
    // A label without a picture returns a null pixmap, and so does one whose picture file could
    // not be loaded; both count as having none.
    return !m_pLabelPicture->pixmap(Qt::ReturnByValue).isNull();
}

void SpinnerForm::slot_radioButtonOK()
{
    // Emitted on a user's click and carries the record stored by setSpinner, so the receiver need
    // not find out which row sent it.
    emit signal_radioOk(spinner);
}

BindAccountUI::BindAccountUI(QWidget *parent)
    : QWidget(parent)
{
    // The widgets have to exist before the connections, validators and texts below, which use the
    // member pointers set here.
    setupUi();
    setAttribute(Qt::WA_MouseTracking, false);
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowSystemMenuHint | Qt::WindowStaysOnTopHint);
    WindowTranslucency::setTranslucentBackground(*this);
    setStyleSheet(SkinHandle::getInstance()->LoadingStyleSheet(QStringLiteral("bind_account_ui")));
    setWindowIcon(QIcon(SkinHandle::getInstance()->GetIconPath()));
    setWindowTitle(tr("账号绑定"));

    // Both timers repeat, since neither is made single-shot; the slots stop them when their work
    // is done. The intervals are given at each start.
    countdownTimer = new QTimer(this);
    errorTimer = new QTimer(this);
    connect(countdownTimer, &QTimer::timeout, this, &BindAccountUI::slot_timer);
    connect(errorTimer, &QTimer::timeout, this, &BindAccountUI::slot_timerError);
    // The picker is created once and kept hidden. It is reused whenever the arrow beside the
    // country code is clicked.
    codePicker = new InternationalCode(this);
    codePicker->hide();
    connect(codePicker, &InternationalCode::signal_SendInternationalCode, this,
            &BindAccountUI::slot_sendInternationalCode);
    errorMsg = new ErrorMsg(this);
    errorMsg->hide();
    connect(pushButtonMins, &QPushButton::clicked, this, &BindAccountUI::slot_pushButtonMin);
    connect(pushButtonMins_2, &QPushButton::clicked, this, &BindAccountUI::slot_pushButtonMins_2);
    connect(pushButtonQuits, &QPushButton::clicked, this, &BindAccountUI::slot_pushButtonQuit);
    connect(pushButtonQuits_2, &QPushButton::clicked, this, &BindAccountUI::slot_pushButtonQuits_2);
    connect(pushButtonCompletes, &QPushButton::clicked, this, &BindAccountUI::slot_pushButtonComplete);
    connect(pushButtonLogins, &QPushButton::clicked, this, &BindAccountUI::slot_pushButtonLogin);
    connect(pushButtonCodes, &QPushButton::clicked, this, &BindAccountUI::slot_pushButtonCode);
    connect(pushButtonDetermine, &QPushButton::clicked, this, &BindAccountUI::slot_pushButtonDetermine);
    connect(pushButtonSearch, &QPushButton::clicked, this, &BindAccountUI::slot_showInternationalCodeUI);
    // Typing or clearing a phone number enables the completing button again and gives it its
    // normal look.
    connect(lineEditPhones, &QLineEdit::textChanged, this, &BindAccountUI::slot_displayEdit);

    // With no focus policy, clicking one of these buttons leaves the keyboard focus in the field
    // being edited, and the Tab key passes them by.
    for (QWidget *button :
         std::initializer_list<QWidget *>{pushButtonQuits, pushButtonMins, pushButtonCodes, pushButtonCompletes,
                                          pushButtonContacts, pushButtonLogins, pushButtonContacts_2, pushButtonMins_2,
                                          pushButtonQuits_2, pushButtonDetermine, pushButtoncontact})
        button->setFocusPolicy(Qt::NoFocus);
    lineEditPSDs->show();
    lineEditNicks->show();
    // There is nothing to confirm until an account is picked; slot_radioOk enables the button.
    pushButtonDetermine->setEnabled(false);
    // The validators limit which characters can be typed and say nothing about length. An empty
    // field is still possible, so emptiness and length are tested on submission. Each validator is
    // a child of its field and is deleted with it.
    lineEditPSDs->setValidator(new QRegExpValidator(
        QRegExp(QStringLiteral("[a-zA-Z0-9!@#$%^&*()_+,./';`]+$"), Qt::CaseSensitive), lineEditPSDs));
    lineEditCodes->setValidator(
        new QRegExpValidator(QRegExp(QStringLiteral("[0-9]+$"), Qt::CaseSensitive), lineEditCodes));
    lineEditCode->setText(QLatin1Char('+') + countryCode);
    // The field is display only: the code changes through the picker. The plus sign belongs to the
    // display, and countryCode is kept without it.
    lineEditCode->setEnabled(false);

    float scale = 1.0f;
    AutoResize::GetInstance()->getScreenScale(scale);
    AutoResize::GetInstance()->setAutoResizeFlag(this, 15);
    // Its small texts stay in points: the page grows with them where the
    // screen's DPI enlarges them more than its scale.
    const float factor = factorForPointText(scale);
    // A factor of 1.25 gives 396 by 583, the fractions of 396.25 and 583.75 being dropped.
    resize(int(317 * factor), int(467 * factor));
}

// Builds the widget tree without connecting anything. Sizes here are those at 100 %; the
// constructor enlarges the window afterwards and replaces the title set at the end.
void BindAccountUI::setupUi()
{
    setObjectName(QStringLiteral("BindAccountUI"));
    resize(317, 467);
    setMinimumSize(317, 467);
    auto *outer = new QGridLayout(this);
    outer->setObjectName(QStringLiteral("gridLayout_5"));
    outer->setSpacing(0);
    outer->setContentsMargins(1, 1, 1, 1);
    auto *widget28 = named(new QWidget(this), "widget_28");
    widget28->setMinimumWidth(317);
    outer->addWidget(widget28, 0, 0);
    auto *grid = new QGridLayout(widget28);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setContentsMargins(0, 0, 0, 0);
    stackedWidget_2 = named(new QStackedWidget(widget28), "stackedWidget_2");
    stackedWidget_2->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    stackedWidget_2->setMinimumSize(317, 461);
    grid->addWidget(stackedWidget_2, 0, 0);
    // The order of the two calls fixes the page numbers used throughout: 0 is the form, 1 the
    // account choice.
    stackedWidget_2->addWidget(buildBindPage());
    stackedWidget_2->addWidget(buildChoicePage());
    stackedWidget_2->setCurrentIndex(0);
    // The inner stack is created inside buildBindPage, so this line cannot come before that call.
    stackedWidget_5->setCurrentIndex(0);
    setWindowTitle(QStringLiteral("BindAccountUI"));
}

// Returns a page without a parent; adding it to the outer stack gives it one and with it an owner.
// The page has a title bar above an inner stack with the form at index 0 and the summary at index
// 1.
QWidget *BindAccountUI::buildBindPage()
{
    auto *page3 = named(new QWidget, "page_3");
    auto *grid = new QGridLayout(page3);
    grid->setObjectName(QStringLiteral("gridLayout_2"));
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    // The title bar gets at least 36 pixels and the body 430, which matches the 285 and 145 shares
    // given to the form and to the buttons below it.
    grid->setRowMinimumHeight(0, 36);
    grid->setRowMinimumHeight(1, 430);

    // Kept as a member because toastPlace measures its lower edge.
    titleBar = named(new QWidget(page3), "widget_4");
    auto *titleRow = new QHBoxLayout(titleBar);
    titleRow->setObjectName(QStringLiteral("horizontalLayout_9"));
    titleRow->setContentsMargins(0, 0, 0, 0);
    titleRow->setSpacing(0);
    titleRow->addItem(hSpace(15, QSizePolicy::Fixed));
    labelAccounts = named(new QLabel(tr("账号绑定"), titleBar), "labelAccounts");
    labelAccounts->setMaximumSize(200, 85);
    labelAccounts->setAlignment(Qt::AlignRight | Qt::AlignBottom);
    titleRow->addWidget(labelAccounts);
    titleRow->addItem(hSpace(169, QSizePolicy::Expanding));
    pushButtonMins = windowButton(titleBar, "pushButtonMins");
    pushButtonQuits = windowButton(titleBar, "pushButtonQuits");
    titleRow->addWidget(pushButtonMins);
    titleRow->addWidget(pushButtonQuits);
    titleRow->addItem(hSpace(5, QSizePolicy::Fixed));
    // One number per layout entry, spacers included and in the order they were added. The six here
    // cover a spacer, the title, a spacer, two buttons and a spacer; adding or removing an entry
    // means changing the list too.
    setStretches(titleRow, {15, 71, 169, 34, 34, 5});
    grid->addWidget(titleBar, 0, 0);

    auto *body = named(new QWidget(page3), "widget");
    body->setMinimumHeight(427);
    auto *bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    stackedWidget_5 = named(new QStackedWidget(body), "stackedWidget_5");
    bodyLayout->addWidget(stackedWidget_5);
    grid->addWidget(body, 1, 0);

    auto *page9 = named(new QWidget, "page_9");
    auto *page9Column = new QVBoxLayout(page9);
    page9Column->setContentsMargins(0, 0, 0, 0);
    page9Column->setSpacing(0);
    auto *widget80 = named(new QWidget(page9), "widget_80");
    widget80->setMinimumSize(317, 282);
    auto *formRow = new QHBoxLayout(widget80);
    formRow->setContentsMargins(0, 0, 0, 0);
    formRow->setSpacing(0);
    formRow->addItem(hSpace(44, QSizePolicy::Fixed));
    auto *form = new QVBoxLayout;
    form->setObjectName(QStringLiteral("verticalLayout_2"));
    form->setSpacing(0);
    formRow->addLayout(form);
    formRow->addItem(hSpace(45, QSizePolicy::Fixed));
    setStretches(formRow, {44, 230, 44});

    // Kept as a member since the country picker takes its width from this row.
    horizontalLayout_4 = new QHBoxLayout;
    horizontalLayout_4->setObjectName(QStringLiteral("horizontalLayout_4"));
    // Holds the country code and its arrow. It is also a reference point: the picker opens below
    // it, and the toast must stay above it.
    widget_5 = named(new QWidget(widget80), "widget_5");
    widget_5->setMinimumSize(67, 34);
    widget_5->setMaximumSize(130, 85);
    auto *codeBox = new QHBoxLayout(widget_5);
    codeBox->setContentsMargins(0, 0, 0, 0);
    codeBox->setSpacing(0);
    lineEditCode = named(new QLineEdit(widget_5), "lineEditCode");
    lineEditCode->setMinimumWidth(48);
    lineEditCode->setMaximumSize(100, 85);
    lineEditCode->setAlignment(Qt::AlignCenter);
    pushButtonSearch = named(new QPushButton(widget_5), "pushButtonSearch");
    pushButtonSearch->setFixedSize(12, 17);
    pushButtonSearch->setCursor(Qt::PointingHandCursor);
    codeBox->addWidget(lineEditCode);
    codeBox->addWidget(pushButtonSearch);
    setStretches(codeBox, {48, 12});
    lineEditPhones = inputLine(widget80, "lineEditPhones", 162, tr("请输入手机号码"));
    horizontalLayout_4->addWidget(widget_5);
    horizontalLayout_4->addWidget(lineEditPhones);
    setStretches(horizontalLayout_4, {67, 162});

    auto *codeRow = new QHBoxLayout;
    codeRow->setObjectName(QStringLiteral("horizontalLayout_5"));
    lineEditCodes = inputLine(widget80, "lineEditCodes", 126, tr("请输入手机验证码"));
    pushButtonCodes = named(new QPushButton(tr("获取验证码"), widget80), "pushButtonCodes");
    pushButtonCodes->setMinimumSize(91, 34);
    pushButtonCodes->setMaximumSize(200, 85);
    pushButtonCodes->setCursor(Qt::PointingHandCursor);
    codeRow->addWidget(lineEditCodes);
    codeRow->addItem(hSpace(13, QSizePolicy::Fixed));
    codeRow->addWidget(pushButtonCodes);
    setStretches(codeRow, {126, 30, 91});

    auto *passwordRow = new QHBoxLayout;
    passwordRow->setObjectName(QStringLiteral("horizontalLayout_6"));
    // The caption sits in a box of its own so that setPhoneState can hide it along with the field
    // and the hint.
    widget_2 = named(new QWidget(widget80), "widget_2");
    widget_2->setMaximumSize(100, 85);
    auto *passwordLabelBox = new QHBoxLayout(widget_2);
    passwordLabelBox->setContentsMargins(0, 0, 0, 0);
    labelPSDs = named(new QLabel(tr("设置密码"), widget_2), "labelPSDs");
    labelPSDs->setAlignment(Qt::AlignCenter);
    passwordLabelBox->addWidget(labelPSDs);
    lineEditPSDs = inputLine(widget80, "lineEditPSDs", 159, tr("请输入密码"));
    passwordRow->addWidget(widget_2);
    passwordRow->addWidget(lineEditPSDs);
    setStretches(passwordRow, {48, 174});
    labelPasswords = named(new QLabel(tr("密码长度为6-20个字符"), widget80), "labelPasswords");
    labelPasswords->setMaximumHeight(40);
    labelPasswords->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    auto *nickRow = new QHBoxLayout;
    nickRow->setObjectName(QStringLiteral("horizontalLayout_7"));
    widget_3 = named(new QWidget(widget80), "widget_3");
    // The minimum follows the text's scale, unlike the fixed minimums around it, so that the
    // caption still fits when its font grows more than the layout.
    widget_3->setMinimumSize(byTextScale(49), 34);
    widget_3->setMaximumSize(100, 85);
    auto *nickLabelBox = new QHBoxLayout(widget_3);
    nickLabelBox->setContentsMargins(0, 0, 0, 0);
    labelSetNicks = named(new QLabel(tr("设置昵称"), widget_3), "labelSetNicks");
    labelSetNicks->setAlignment(Qt::AlignCenter);
    nickLabelBox->addWidget(labelSetNicks);
    lineEditNicks = inputLine(widget80, "lineEditNicks", 180, tr("请输入昵称"));
    nickRow->addWidget(widget_3);
    nickRow->addWidget(lineEditNicks);
    setStretches(nickRow, {48, 174});
    labelNicks = named(new QLabel(tr("昵称长度为2-15个字符"), widget80), "labelNicks");
    labelNicks->setMaximumHeight(40);
    labelNicks->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    // Gaps and rows alternate, 13 entries in all, and the stretch list at the end has 13 numbers
    // in the same order. The four gaps around the hints belong to the layout itself, so they
    // remain when setPhoneState hides the password and nickname rows.
    form->addItem(vSpace(39));
    form->addLayout(horizontalLayout_4);
    form->addItem(vSpace(15));
    form->addLayout(codeRow);
    form->addItem(vSpace(15));
    form->addLayout(passwordRow);
    form->addItem(vSpace(15));
    form->addWidget(labelPasswords);
    form->addItem(vSpace(15));
    form->addLayout(nickRow);
    form->addItem(vSpace(15));
    form->addWidget(labelNicks);
    form->addItem(vSpace(40));
    setStretches(form, {39, 34, 15, 34, 15, 34, 15, 11, 15, 34, 15, 11, 40});
    page9Column->addWidget(widget80);

    auto *widget92 = named(new QWidget(page9), "widget_92");
    widget92->setMinimumHeight(145);
    widget92->setMaximumHeight(300);
    auto *bottomColumn = new QVBoxLayout(widget92);
    bottomColumn->setContentsMargins(0, 0, 0, 0);
    auto *completeRow = new QHBoxLayout;
    completeRow->addItem(hSpace(45, QSizePolicy::Fixed));
    pushButtonCompletes = named(new QPushButton(tr("完成"), widget92), "pushButtonCompletes");
    // Only a minimum is set, so the button can widen with the window between its two fixed side
    // spacers.
    pushButtonCompletes->setMinimumSize(222, 34);
    pushButtonCompletes->setCursor(Qt::PointingHandCursor);
    completeRow->addWidget(pushButtonCompletes);
    completeRow->addItem(hSpace(44, QSizePolicy::Fixed));
    bottomColumn->addLayout(completeRow);
    auto *contactRow = new QHBoxLayout;
    contactRow->addItem(hSpace(113, QSizePolicy::Expanding));
    pushButtonContacts = named(new QPushButton(hotlineText(), widget92), "pushButtonContacts");
    pushButtonContacts->setMaximumHeight(60);
    contactRow->addWidget(pushButtonContacts);
    contactRow->addItem(hSpace(113, QSizePolicy::Expanding));
    bottomColumn->addLayout(contactRow);
    bottomColumn->addItem(vSpace(40));
    page9Column->addWidget(widget92);
    setStretches(page9Column, {285, 145});
    stackedWidget_5->addWidget(page9);

    // The summary page; nothing selects it.
    auto *page10 = named(new QWidget, "page_10");
    auto *summary = new QVBoxLayout(page10);
    auto *widget95 = named(new QWidget(page10), "widget_95");
    widget95->setMinimumSize(317, 314);
    auto *summaryColumn = new QVBoxLayout(widget95);
    auto *pictures = new QHBoxLayout;
    // The target of slot_replyPixmapLoad. With its size fixed at 60 by 60, a downloaded picture
    // has to be scaled to it.
    labelHeads = named(new QLabel(widget95), "labelHeads");
    labelHeads->setFixedSize(60, 60);
    auto *label10 = named(new QLabel(widget95), "label_10");
    label10->setFixedSize(18, 18);
    auto *labelWeChats = named(new QLabel(widget95), "labelWeChats");
    labelWeChats->setFixedSize(60, 60);
    pictures->addWidget(labelHeads);
    pictures->addWidget(label10);
    pictures->addWidget(labelWeChats);
    summaryColumn->addLayout(pictures);
    auto *labelUsers = named(new QLabel(tr("你是我的眼睛.....用户你好"), widget95), "labelUsers");
    labelUsers->setFixedWidth(163);
    labelUsers->setAlignment(Qt::AlignCenter);
    auto *label11 = named(new QLabel(tr("已经与您的微信绑定成功"), widget95), "label_11");
    label11->setFont(yaHei(12));
    label11->setAlignment(Qt::AlignCenter);
    auto *label12 = named(new QLabel(tr("您可通过手机号码直接登录"), widget95), "label_12");
    label12->setMaximumHeight(30);
    label12->setAlignment(Qt::AlignCenter);
    summaryColumn->addWidget(labelUsers, 0, Qt::AlignHCenter);
    summaryColumn->addWidget(label11);
    summaryColumn->addWidget(label12);
    summary->addWidget(widget95);
    auto *widget101 = named(new QWidget(page10), "widget_101");
    auto *loginColumn = new QVBoxLayout(widget101);
    // Its click leads to signal_BindAccountUI_login.
    pushButtonLogins = named(new QPushButton(tr("登录客户端"), widget101), "pushButtonLogins");
    pushButtonLogins->setMinimumSize(222, 34);
    pushButtonLogins->setCursor(Qt::PointingHandCursor);
    pushButtonContacts_2 = named(new QPushButton(hotlineText(), widget101), "pushButtonContacts_2");
    loginColumn->addWidget(pushButtonLogins, 0, Qt::AlignHCenter);
    loginColumn->addWidget(pushButtonContacts_2, 0, Qt::AlignHCenter);
    summary->addWidget(widget101);
    stackedWidget_5->addWidget(page10);
    return page3;
}

// Returns a page without a parent, like buildBindPage, for the outer stack to adopt. From top to
// bottom it has its own title row, a notice, the account list, the confirming button and the
// hotline. The list starts empty and setAccountChoiceList fills it.
QWidget *BindAccountUI::buildChoicePage()
{
    auto *page4 = named(new QWidget, "page_4");
    auto *column = new QVBoxLayout(page4);
    column->setObjectName(QStringLiteral("verticalLayout_69"));
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *widget104 = named(new QWidget(page4), "widget_104");
    widget104->setMinimumSize(317, 320);
    auto *upper = new QVBoxLayout(widget104);
    upper->setObjectName(QStringLiteral("verticalLayout_9"));
    upper->setContentsMargins(0, 0, 0, 0);
    upper->setSpacing(0);
    auto *titleRow = new QHBoxLayout;
    titleRow->setObjectName(QStringLiteral("horizontalLayout_16"));
    label_13 = named(new QLabel(tr("选择账号"), widget104), "label_13");
    label_13->setMaximumSize(200, 85);
    label_13->setAlignment(Qt::AlignRight | Qt::AlignBottom);
    titleRow->addWidget(label_13);
    titleRow->addItem(hSpace(169, QSizePolicy::Expanding));
    // This page needs its own pair of window buttons, as the other title bar is hidden with its
    // page. Their slots emit the same signals as the first pair.
    pushButtonMins_2 = windowButton(widget104, "pushButtonMins_2");
    pushButtonQuits_2 = windowButton(widget104, "pushButtonQuits_2");
    titleRow->addWidget(pushButtonMins_2);
    titleRow->addWidget(pushButtonQuits_2);
    titleRow->addItem(hSpace(5, QSizePolicy::Fixed));
    // Five numbers here, not six, because this title row has no spacer before its label.
    setStretches(titleRow, {71, 169, 34, 34, 5});
    upper->addLayout(titleRow);

    auto *listRow = new QHBoxLayout;
    listRow->setObjectName(QStringLiteral("horizontalLayout_17"));
    listRow->addItem(hSpace(9, QSizePolicy::Fixed));
    auto *listColumn = new QVBoxLayout;
    listColumn->setObjectName(QStringLiteral("verticalLayout_7"));
    listColumn->addItem(vSpace(18, QSizePolicy::Fixed));
    auto *widget108 = named(new QWidget(widget104), "widget_108");
    widget108->setMinimumHeight(50);
    auto *noticeRow = new QHBoxLayout(widget108);
    noticeRow->setSpacing(6);
    noticeRow->setContentsMargins(0, 0, 0, 0);
    auto *label14 = named(new QLabel(widget108), "label_14");
    label14->setMinimumSize(32, 50);
    label14->setMaximumSize(60, 100);
    textEdit = named(new QTextEdit(widget108), "textEdit");
    textEdit->setMinimumHeight(50);
    textEdit->setMaximumHeight(100);
    textEdit->setFont(yaHei(10));
    textEdit->setReadOnly(true);
    // The text is set as HTML to control margin and size; the span's 9pt overrides the 10pt given
    // for the body. %1 is replaced by the translated notice, so a translation is read as HTML as
    // well.
    textEdit->setHtml(
        QStringLiteral("<html><body style=\"font-family:'微软雅黑'; font-size:10pt; font-weight:400; "
                       "font-style:normal;\"><p style=\"margin:0px; -qt-block-indent:0; text-indent:0px;\">"
                       "<span style=\"font-size:9pt;\">%1</span></p></body></html>")
            .arg(tr("您的手机绑定了多个账号，请选择一个账号登录！")));
    noticeRow->addWidget(label14);
    noticeRow->addWidget(textEdit);
    setStretches(noticeRow, {32, 253});
    listColumn->addWidget(widget108);
    listColumn->addItem(vSpace(7, QSizePolicy::Fixed));
    auto *widget110 = named(new QWidget(widget104), "widget_110");
    widget110->setMinimumHeight(180);
    auto *listBox = new QVBoxLayout(widget110);
    listBox->setContentsMargins(0, 0, 0, 0);
    listWidget = named(new QListWidget(widget110), "listWidget");
    // The list scrolls vertically when the rows need it. Horizontally there is no bar, so a row
    // wider than the list is cut at its right edge.
    listWidget->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    listWidget->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    listBox->addWidget(listWidget);
    listColumn->addWidget(widget110);
    listColumn->addItem(vSpace(38, QSizePolicy::Fixed));
    setStretches(listColumn, {18, 50, 7, 188, 38});
    listRow->addLayout(listColumn);
    listRow->addItem(hSpace(10, QSizePolicy::Fixed));
    setStretches(listRow, {10, 294, 10});
    upper->addLayout(listRow);
    setStretches(upper, {34, 296});
    column->addWidget(widget104);

    auto *widget6 = named(new QWidget(page4), "widget_6");
    widget6->setMinimumWidth(317);
    auto *lower = new QVBoxLayout(widget6);
    lower->setObjectName(QStringLiteral("verticalLayout_8"));
    lower->setContentsMargins(0, 0, 0, 0);
    lower->addItem(vSpace(28, QSizePolicy::Fixed));
    auto *determineRow = new QHBoxLayout;
    determineRow->addItem(hSpace(45, QSizePolicy::Fixed));
    pushButtonDetermine = named(new QPushButton(tr("完成"), widget6), "pushButtonDetermine");
    pushButtonDetermine->setMinimumSize(222, 34);
    pushButtonDetermine->setCursor(Qt::PointingHandCursor);
    determineRow->addWidget(pushButtonDetermine);
    determineRow->addItem(hSpace(44, QSizePolicy::Fixed));
    lower->addLayout(determineRow);
    lower->addItem(vSpace(18, QSizePolicy::Fixed));
    auto *contactRow = new QHBoxLayout;
    contactRow->addItem(hSpace(40, QSizePolicy::Expanding));
    pushButtoncontact = named(new QPushButton(hotlineText(), widget6), "pushButtoncontact");
    pushButtoncontact->setMinimumHeight(23);
    pushButtoncontact->setMaximumSize(300, 60);
    contactRow->addWidget(pushButtoncontact);
    contactRow->addItem(hSpace(40, QSizePolicy::Expanding));
    setStretches(contactRow, {40, 140, 40});
    lower->addLayout(contactRow);
    lower->addItem(vSpace(50, QSizePolicy::Fixed));
    column->addWidget(widget6);
    // Shares of 331 and 135 add up to 466, about the height of the unscaled window.
    setStretches(column, {331, 135});
    return page4;
}

// Returns the window to an empty form from either page. The phone state and a running countdown
// are not touched, so the caller has to set the state when it should change.
void BindAccountUI::showBindForm()
{
    clearInputs();
    stackedWidget_2->setCurrentIndex(0);
    stackedWidget_5->setCurrentIndex(0);
}

// Empties the four inputs but keeps the chosen country, whose code is written into its field
// again. Clearing a phone number that was not empty also triggers slot_displayEdit.
void BindAccountUI::clearInputs()
{
    lineEditPhones->clear();
    lineEditCodes->clear();
    lineEditPSDs->clear();
    lineEditNicks->clear();
    lineEditCode->setText(QLatin1Char('+') + countryCode);
}

void BindAccountUI::setTitleText(const QString &text)
{
    // The label on the form and the window's own title are kept equal; the choice page has a fixed
    // title of its own.
    labelAccounts->setText(text);
    setWindowTitle(text);
}

void BindAccountUI::setPhoneState(int state)
{
    // 1: the number belongs to a registered account, so no password or
    // nickname is asked; any other value asks for both again.
    m_phoneState = state;
    // The value stored above is read again on submission, so hidden fields are not tested. Hiding
    // does not clear them: whatever they contain still goes out with the signal.
    const bool rowsShown = state != 1;
    for (QWidget *widget :
         std::initializer_list<QWidget *>{widget_2, lineEditPSDs, labelPasswords, widget_3, lineEditNicks, labelNicks})
        widget->setVisible(rowsShown);
}

void BindAccountUI::insertInternationalCode(QMap<QString, QString> codes)
{
    codePicker->insertInternationalCode(codes);
    codePicker->hide();
}

QPoint BindAccountUI::toastPlace() const
{
    // Centred in the free band between the title bar and the first row of
    // the form, where it covers no field, hint or button on either page.
    const int bandTop = titleBar->mapTo(this, QPoint(0, titleBar->height())).y();
    // Both edges are converted to this window's coordinates, because the two widgets sit at
    // different depths and their own positions would not be comparable.
    const int bandBottom = widget_5->mapTo(this, QPoint(0, 0)).y();
    const int x = (width() - errorMsg->width()) / 2;
    // With the band from 37 to 76 and a toast 30 high, y is 37 + (39 - 30) / 2 = 41. If the band
    // is lower than the toast, qMax keeps the toast at the band's top, so that it does not slide
    // over the title bar.
    const int y = bandTop + qMax(0, (bandBottom - bandTop - errorMsg->height()) / 2);
    return QPoint(x, y);
}

void BindAccountUI::showErrorMsg(const QString &text)
{
    // Starting a running timer restarts it, so a second message stays for its full five seconds
    // and is not removed by the first one's deadline.
    errorTimer->start(5000);
    errorMsg->setErrorText(text);
    // The place is worked out afresh each time, since the window may have been resized since the
    // last message.
    errorMsg->move(toastPlace());
    errorMsg->show();
    // Siblings created or raised later could cover the toast; this puts it on top.
    errorMsg->raise();
}

// Switches to the choice page and replaces the rows, so calling it twice does not add the accounts
// twice. An empty vector leaves an empty list on display.
void BindAccountUI::setAccountChoiceList(const QVector<BindAccountHelp::Spinner> &accounts)
{
    stackedWidget_2->setCurrentIndex(1);
    clearAccountRows();
    for (const BindAccountHelp::Spinner &account : accounts)
        addAccountRow(account);
}

void BindAccountUI::addAccountRow(const BindAccountHelp::Spinner &account)
{
    auto *row = new SpinnerForm(listWidget);
    auto *item = new QListWidgetItem;
    // The account text is stored on the item so that slot_radioOk can find the row that belongs to
    // a record.
    item->setData(Qt::UserRole, account.account);
    // The row's constructor has already given it its final size. Without this hint the item would
    // get the height of an ordinary text line and cut the row.
    item->setSizeHint(row->size());
    // The item has to be in the list before a widget can be attached to it.
    listWidget->addItem(item);
    listWidget->setItemWidget(item, row);
    row->setSpinner(account);
    connect(row, &SpinnerForm::signal_radioOk, this, &BindAccountUI::slot_radioOk);
}

void BindAccountUI::clearAccountRows()
{
    // The first item is removed until none is left. An index counting upwards would skip entries,
    // as the rest move down after each removal.
    while (listWidget->count() > 0) {
        QListWidgetItem *item = listWidget->item(0);
        // Fetched before the widget is detached, because afterwards the list no longer returns it.
        QWidget *row = listWidget->itemWidget(item);
        listWidget->removeItemWidget(item);
        delete row;
        // takeItem hands the item over to the caller, so it must be deleted here.
        delete listWidget->takeItem(0);
    }
}

// Radio buttons exclude each other only among children of one parent, and here each sits in a row
// of its own. The exclusion between rows therefore has to be done by hand; being alone in its row
// is also what lets a button be unchecked.
void BindAccountUI::uncheckAllRows()
{
    for (int i = 0; i < listWidget->count(); ++i) {
        if (auto *row = qobject_cast<SpinnerForm *>(listWidget->itemWidget(listWidget->item(i))))
            row->setChecked(false);
    }
}

void BindAccountUI::slot_pushButtonMin()
{
    // Both pages' minimise buttons end in this signal, and both close buttons share one likewise.
    // The window does not minimise or close itself; that is up to the receiver.
    emit signal_BindAccountUI_Min();
}

void BindAccountUI::slot_pushButtonMins_2()
{
    emit signal_BindAccountUI_Min();
}

void BindAccountUI::slot_pushButtonQuit()
{
    emit signal_BindAccountUI_quit();
}

void BindAccountUI::slot_pushButtonQuits_2()
{
    emit signal_BindAccountUI_quit();
}

void BindAccountUI::slot_pushButtonLogin()
{
    emit signal_BindAccountUI_login();
}

// Asks for a verification code for the number typed. A code from an earlier request is erased
// first, even when the number is then refused. Only emptiness and a length above 11 are tested
// here, so a shorter number passes.
void BindAccountUI::slot_pushButtonCode()
{
    lineEditCodes->clear();
    const QString phone = lineEditPhones->text();
    if (phone.isEmpty()) {
        stackedWidget_5->setCurrentIndex(0);
        showErrorMsg(tr("手机不能为空"));
        return;
    }
    if (phone.size() > 11) {
        stackedWidget_2->setCurrentIndex(0);
        showErrorMsg(tr("手机长度不能超过11位"));
        return;
    }
    // One tick per second drives slot_timer. The signal joins country and number with a hyphen: 86
    // and 12345678901 become "86-12345678901".
    countdownTimer->start(1000);
    emit signal_BindAccountUI_phoneNumber(countryCode + QLatin1Char('-') + phone);
}

// Runs once a second while the resend button is locked. Starting from 60, the button shows 60S
// down to 0S in 61 ticks; the value is then -1, and the next tick stops the timer and unlocks the
// button.
void BindAccountUI::slot_timer()
{
    if (countdown < 0) {
        countdownTimer->stop();
        pushButtonCodes->setStyleSheet(QLatin1String(kCodeIdleStyle));
        pushButtonCodes->setText(tr("发送验证码"));
        pushButtonCodes->setEnabled(true);
        // Set back here so that the next request counts from the full value again.
        countdown = 60;
        return;
    }
    pushButtonCodes->setStyleSheet(QLatin1String(kCodeCountingStyle));
    // The number is shown before it is lowered, so the first label carries the starting value.
    pushButtonCodes->setText(tr("重新获取") + QString::number(countdown) + QLatin1Char('S'));
    pushButtonCodes->setEnabled(false);
    --countdown;
}

// The form is brought to the front before the message, so that the user sees the fields the
// message speaks of. The result is false in each case.
bool BindAccountUI::failSubmit(const QString &message)
{
    stackedWidget_2->setCurrentIndex(0);
    showErrorMsg(message);
    return false;
}

// Tests number, code, password and nickname in that order and stops at the first failure, so one
// message is shown at a time. The signal goes out when nothing failed.
void BindAccountUI::slot_pushButtonComplete()
{
    const QString phone = lineEditPhones->text();
    const QString code = lineEditCodes->text();
    const QString password = lineEditPSDs->text();
    const QString nick = lineEditNicks->text();
    if (phone.isEmpty()) {
        failSubmit(tr("手机不能为空"));
        return;
    }
    if (phone.size() > 11) {
        failSubmit(tr("手机长度不能超过11位"));
        return;
    }
    // The code must have exactly 4 characters. An empty one gets a different message from one of
    // the wrong length, and both turn the field's border red.
    if (code.isEmpty() || code.size() != 4) {
        lineEditCodes->setStyleSheet(QLatin1String(kCodeErrorStyle));
        failSubmit(code.isEmpty() ? tr("手机验证码错误") : tr("手机验证码长度只能为4个字符"));
        return;
    }
    // Skipped for a registered number, whose password and nickname rows are hidden: the user could
    // not correct them.
    if (m_phoneState != 1) {
        // Both limits are inclusive: 6 and 20 characters pass, 5 and 21 do not. The nickname below
        // works the same way with 2 and 15. QString counts UTF-16 units, so a Chinese character
        // normally counts as one.
        if (password.size() < 6 || password.size() > 20) {
            failSubmit(tr("密码长度为6-20个字符"));
            return;
        }
        if (nick.size() < 2 || nick.size() > 15) {
            failSubmit(tr("昵称长度为2-15个字符"));
            return;
        }
    }
    // In state 1 the last two values were not tested and may be empty or left over, so a receiver
    // should not rely on them.
    emit signal_BindAccountUI_onMobile(countryCode + QLatin1Char('-') + phone, code, password, nick);
}

// Works as a switch: one click opens the picker, the next closes it. The flag codePickerShown
// decides which, so code that opens or closes the picker has to keep it in step.
void BindAccountUI::slot_showInternationalCodeUI()
{
    if (codePickerShown) {
        codePicker->hide();
        codePickerShown = false;
        return;
    }
    // Screen coordinates, 4 pixels below the country box: a box at (500, 300) with a height of 34
    // puts the picker at (500, 338).
    const QPoint below = widget_5->mapToGlobal(QPoint(0, 0)) + QPoint(0, widget_5->height() + 4);
    codePicker->move(below);
    // Taken at each opening, so the picker is as wide as the phone row even after the window was
    // resized.
    codePicker->setFixedSize(horizontalLayout_4->contentsRect().width(), 230);
    codePicker->show();
    codePickerShown = true;
}

// Takes over the country picked. For "852" the field shows "+852", while later signals start with
// "852-", as the plus sign is not stored.
void BindAccountUI::slot_sendInternationalCode(QString code)
{
    countryCode = code;
    lineEditCode->clear();
    lineEditCode->setText(QLatin1Char('+') + code);
    codePicker->hide();
    // Resetting the flag makes the next click on the arrow open the picker; otherwise that click
    // would be spent on closing it.
    codePickerShown = false;
}

void BindAccountUI::slot_timerError()
{
    // The timer repeats, so without the stop it would go on firing every five seconds with nothing
    // to hide.
    errorTimer->stop();
    errorMsg->hide();
}

// The new text is ignored: a change of any kind enables the button, even one that empties the
// field. The number itself is tested on submission.
void BindAccountUI::slot_displayEdit(QString)
{
    pushButtonCompletes->setStyleSheet(QLatin1String(kCompleteStyle));
    pushButtonCompletes->setEnabled(true);
}

void BindAccountUI::slot_radioOk(BindAccountHelp::Spinner &account)
{
    pushButtonDetermine->setStyleSheet(QLatin1String(kDetermineStyle));
    pushButtonDetermine->setEnabled(true);
    // A copy is kept, so the choice survives when the rows and the records in them are deleted.
    selectedAccount = account;
    // The clicked row is unchecked with the others and checked again in the loop below, which
    // compares the account texts. Two rows with the same account would both end up checked.
    uncheckAllRows();
    for (int i = 0; i < listWidget->count(); ++i) {
        QListWidgetItem *item = listWidget->item(i);
        if (item->data(Qt::UserRole).toString() == account.account) {
            if (auto *row = qobject_cast<SpinnerForm *>(listWidget->itemWidget(item)))
                row->setChecked(true);
        }
    }
}

void BindAccountUI::slot_pushButtonDetermine()
{
    // Sends the record stored by the last click on a row; the button is disabled until there has
    // been one.
    emit signal_BindAccountUI_ok(selectedAccount);
}

// Shows a downloaded portrait on the summary page. A null reply, an empty one and data that is no
// readable picture all lead to the same message. The reply is read here but not deleted.
void BindAccountUI::slot_replyPixmapLoad(QNetworkReply *reply)
{
    QPixmap picture;
    if (reply && picture.loadFromData(reply->readAll())) {
        // Fits a picture of whatever size into the 60 by 60 label; without it a larger one would
        // be cropped. The proportions are not kept, so a picture that is not square is distorted.
        labelHeads->setScaledContents(true);
        labelHeads->setPixmap(picture);
    } else {
        showErrorMsg(tr("头像下载失败"));
    }
}
