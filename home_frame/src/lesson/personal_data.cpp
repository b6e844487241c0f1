/*
 * Builds a popup panel that shows one account's details and reports button clicks to its owner.
 * The constructor creates the widgets, then styles and scales them; setPersonalData fills in the
 * values and can be called again to replace them. The three button slots do no account work
 * themselves: each emits a signal, and whoever connects to it must act and supply fresh data. The
 * error label is hidden at the start, on a refresh and on a left press that reaches the panel.
 */
#include "lesson/personal_data.h"

#include "lesson/paint_shadow_frame.h"

#include <widget_kit/auto_resize.h>
#include <widget_kit/base_round_label.h>
#include <widget_kit/screen_sized.h>
#include <widget_kit/skin_handle.h>
#include <widget_kit/window_translucency.h>

#include <QBoxLayout>
#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

PersonalData::PersonalData(QWidget *parent)
    : QWidget(parent)
{
    // Must come first: the lines below use the labels and buttons it creates.
    setupUi();
    setStyleSheet(SkinHandle::getInstance()->LoadingStyleSheet(QStringLiteral("personal_data")));
    // Qt::Popup makes the panel close when the user clicks outside it.
    setWindowFlags(Qt::Popup | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint | Qt::NoDropShadowWindowHint);
    WindowTranslucency::setTranslucentBackground(*this);
    setWindowIcon(QIcon(SkinHandle::getInstance()->GetIconPath()));
    setWindowTitle(tr("个人信息"));
    // A hidden label takes no room in the layout, so the rows below it move up.
    labelError->hide();
    connect(pushButtonModify, &QPushButton::clicked, this, &PersonalData::slot_PersonalData_RefreshNick);
    connect(pushButtonEdit, &QPushButton::clicked, this, &PersonalData::slot_PersonalData_EditPersonalData);
    connect(pushButtonCancellation, &QPushButton::clicked, this, &PersonalData::slot_PersonalData_Cancellation);
    // Starts at 1.0, so the design size stands if the call writes nothing.
    float scale = 1.0f;
    AutoResize::GetInstance()->getScreenScale(scale);
    // Its texts stay in points: the panel grows with them where the screen's
    // DPI enlarges them more than its scale.
    const float factor = factorForPointText(scale);
    // The product is truncated: a factor of 1.25 gives 372 by 360. A factor below 1 has no effect,
    // since the minimum size from setupUi holds the panel at 298 by 288.
    resize(int(298 * factor), int(288 * factor));
    // The picture holds no text, so it follows the plain screen scale: 75 pixels square at 1.5.
    // This replaces the 50-pixel minimum from setupUi.
    labelHead->setFixedSize(int(50 * scale), int(50 * scale));
    AutoResize::GetInstance()->setAutoResizeFlag(this, 15);
}

void PersonalData::setupUi()
{
    setObjectName(QStringLiteral("PersonalData"));
    resize(298, 288);
    setMinimumSize(298, 288);
    QFont font;
    font.setFamily(QStringLiteral("微软雅黑"));
    font.setPointSize(10);
    setFont(font);

    auto *outer = new QVBoxLayout(this);
    outer->setSpacing(0);
    outer->setContentsMargins(10, 0, 10, 10);
    label = new QLabel(this);
    label->setObjectName(QStringLiteral("label"));
    label->setFixedHeight(6);
    outer->addWidget(label);
    widget = new QWidget(this);
    widget->setObjectName(QStringLiteral("widget"));
    // Together with the outer margins and the 6-pixel strip this fills the panel's minimum
    // exactly: 278 + 10 + 10 = 298 wide, 6 + 272 + 10 = 288 high.
    widget->setMinimumSize(278, 272);
    outer->addWidget(widget);

    auto *body = new QVBoxLayout(widget);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    auto *content = new QVBoxLayout;
    // The side margins sit on this inner layout, not on the body, so the sign-out button below can
    // span the full width while the rest is indented.
    content->setContentsMargins(22, 0, 22, 0);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(0, 5, 0, 5);
    labelHead = new BaseRoundLabel(widget);
    labelHead->setObjectName(QStringLiteral("labelHead"));
    labelHead->setMinimumSize(50, 50);
    header->addWidget(labelHead, 50);
    header->addSpacing(10);
    labelNick = new QLabel(widget);
    labelNick->setObjectName(QStringLiteral("labelNick"));
    labelNick->setMinimumSize(142, 40);
    labelNick->setMaximumHeight(250);
    labelNick->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // A long nickname wraps and makes the header taller, up to the label's maximum of 250.
    labelNick->setWordWrap(true);
    header->addWidget(labelNick, 142);
    auto *refreshColumn = new QVBoxLayout;
    // The stretch above the button pushes it to the bottom of the header.
    refreshColumn->addStretch();
    pushButtonModify = new QPushButton(widget);
    pushButtonModify->setObjectName(QStringLiteral("pushButtonModify"));
    pushButtonModify->setMaximumWidth(100);
    pushButtonModify->setFont(QFont(QStringLiteral("微软雅黑")));
    // Clicking or tabbing never gives this button the keyboard focus.
    pushButtonModify->setFocusPolicy(Qt::NoFocus);
    pushButtonModify->setCursor(Qt::PointingHandCursor);
    refreshColumn->addWidget(pushButtonModify);
    header->addLayout(refreshColumn, 25);
    content->addLayout(header, 75);

    line = new QFrame(widget);
    line->setObjectName(QStringLiteral("line"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setFixedHeight(1);
    // A widget's own style sheet wins over its parent's, so the skin loaded for the panel cannot
    // recolour this line.
    line->setStyleSheet(QStringLiteral("background-color: #e1e3e4;"));
    content->addWidget(line, 1);

    auto *data = new QVBoxLayout;
    labelError = new QLabel(widget);
    labelError->setObjectName(QStringLiteral("labelError"));
    labelError->setMinimumWidth(224);
    labelError->setAlignment(Qt::AlignCenter);
    labelError->setWordWrap(true);
    data->addWidget(labelError, 32);
    data->addStretch(17);
    // Builds one caption and value row. The labels are taken by reference to their pointers, so
    // each call sets two members of the class, which retranslateUi and setPersonalData use later.
    const auto row = [&](QLabel *&caption, const char *captionName, QLabel *&value, const char *valueName) {
        // This local layout hides the member of the same name, the separator made above.
        auto *line = new QHBoxLayout;
        caption = new QLabel(widget);
        caption->setObjectName(QString::fromLatin1(captionName));
        caption->setMinimumWidth(byTextScale(41));
        // The caption named label_7 may grow to a scaled 80, the others to a scaled 60.
        caption->setMaximumWidth(byTextScale(qstrcmp(captionName, "label_7") == 0 ? 80 : 60));
        value = new QLabel(widget);
        value->setObjectName(QString::fromLatin1(valueName));
        value->setMinimumHeight(20);
        line->addWidget(caption, 40);
        line->addSpacing(20);
        // Index 1 is the gap just added; the caption is item 0 and the value becomes item 2.
        line->setStretch(1, 20);
        line->addWidget(value, 169);
        data->addLayout(line, 20);
    };
    row(label_account, "label_account", labelAccount, "labelAccount");
    data->addStretch(17);
    row(labelPhoneText, "labelPhoneText", labelPhone, "labelPhone");
    data->addStretch(17);
    row(label_5, "label_5", labelMailbox, "labelMailbox");
    data->addStretch(17);
    row(label_7, "label_7", labelQQ, "labelQQ");
    data->addStretch(17);
    auto *editRow = new QHBoxLayout;
    // Equal stretches on both sides keep the edit button centred.
    editRow->addStretch();
    pushButtonEdit = new QPushButton(widget);
    pushButtonEdit->setObjectName(QStringLiteral("pushButtonEdit"));
    pushButtonEdit->setMinimumSize(120, 22);
    pushButtonEdit->setCursor(Qt::PointingHandCursor);
    editRow->addWidget(pushButtonEdit);
    editRow->addStretch();
    data->addLayout(editRow, 20);
    data->addStretch(20);
    content->addLayout(data, 157);
    // The stretch numbers are shares, not pixels: content and button divide the height 220 to 45,
    // within their own minimum and maximum sizes.
    body->addLayout(content, 220);

    pushButtonCancellation = new QPushButton(widget);
    pushButtonCancellation->setObjectName(QStringLiteral("pushButtonCancellation"));
    pushButtonCancellation->setMinimumSize(278, 28);
    pushButtonCancellation->setMaximumHeight(34);
    pushButtonCancellation->setCursor(Qt::PointingHandCursor);
    body->addWidget(pushButtonCancellation, 45);
    // Has to stay last, since it sets texts on widgets created above.
    retranslateUi();
}

void PersonalData::retranslateUi()
{
    // Hides the inherited tr() and looks texts up under the fixed context "PersonalData". Without
    // a matching translation the source text itself is returned.
    const auto tr = [](const char *text) { return QCoreApplication::translate("PersonalData", text); };
    pushButtonModify->setText(tr("刷新"));
    labelError->setText(tr("修改昵称失败!昵称长度为2-15个字符"));
    label_account->setText(tr("账号 ："));
    labelPhoneText->setText(tr("手机 ："));
    label_5->setText(tr("邮箱 ："));
    label_7->setText(tr("Q Q ："));
    pushButtonEdit->setText(tr("  编辑个人信息"));
    pushButtonCancellation->setText(tr("退出当前账号"));
}

void PersonalData::setPersonalData(const LessonWigetHelper::PersonalDataStruct &data)
{
    m_data = data;
    const QString unfilled = tr("未填写");
    const auto orUnfilled = [&](const QString &text) { return text.isEmpty() ? unfilled : text; };
    // QLabel by default guesses whether a text is rich text. Plain text shows a nickname such as
    // "<b>Li</b>" literally instead of in bold.
    for (QLabel *typed : {labelNick, labelMailbox, labelPhone, labelQQ, labelAccount})
        typed->setTextFormat(Qt::PlainText);
    labelNick->setText(orUnfilled(data.nickname));
    labelMailbox->setText(orUnfilled(data.email));
    labelPhone->setText(orUnfilled(data.phone));
    labelQQ->setText(orUnfilled(data.qq));
    // An empty account gets its own placeholder, different from the one for fields the user left
    // blank.
    labelAccount->setText(data.account.isEmpty() ? tr("未知") : data.account);
    QString folder = QStringLiteral("icon");
    // The folder is set before the address, so it is in place for whatever setUrl starts.
    labelHead->setUrlSavePath(folder);
    QString avatar = data.avatarUrl;
    labelHead->setUrl(avatar);
}

// Only passes the click on; the panel neither changes its values nor closes itself here.
void PersonalData::slot_PersonalData_EditPersonalData()
{
    emit signal_PersonalData_ChangedPerson();
}

void PersonalData::slot_PersonalData_Cancellation()
{
    emit signal_PersonalData_Cancellation();
}

void PersonalData::slot_PersonalData_RefreshNick()
{
    // Hide before emitting: a directly connected listener runs inside the emit, and an error it
    // showed would otherwise be hidden again at once.
    labelError->hide();
    emit signal_PersonalData_RefreshNick();
}

void PersonalData::mousePressEvent(QMouseEvent *event)
{
    // Presses on the buttons go to the buttons and do not arrive here; presses on plain labels do,
    // because a label passes them to its parent.
    if (event->button() == Qt::LeftButton)
        labelError->hide();
    // The base class must still see the press, as it closes a popup on a press outside its area.
    QWidget::mousePressEvent(event);
}

void PersonalData::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    // Created after the base call so that two painters are never active on the panel together.
    // Child widgets are painted later and appear on top of the frame.
    QPainter painter(this);
    paintShadowFrame(painter, *this);
}
