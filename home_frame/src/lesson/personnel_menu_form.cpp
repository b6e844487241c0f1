/*
 * Builds a small frameless popup of four tool buttons and turns a click into one signal carrying
 * the button's id. The constructor creates the widgets first, then adapts them to a translucent or
 * opaque window, applies the skin and groups the buttons. Afterwards a caller may adapt the menu
 * with setSessionMode or hideRemarkEntry; neither changes the ids.
 */
#include "lesson/personnel_menu_form.h"

#include <widget_kit/auto_resize.h>
#include <widget_kit/skin_handle.h>
#include <widget_kit/window_translucency.h>

#include <QButtonGroup>
#include <QCoreApplication>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

// The parent argument is ignored and the base gets nullptr, so no parent deletes this menu: its
// creator has to manage its lifetime.
PersonnelMenuForm::PersonnelMenuForm(QWidget *)
    : QWidget(nullptr)
{
    // Must come first: the code below uses layout(), widget and the four buttons, which are null
    // until setupUi has run.
    setupUi();
    setWindowFlags(Qt::Popup | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint | Qt::NoDropShadowWindowHint);
    if (!WindowTranslucency::setTranslucentBackground(*this)) {
        // The opaque window draws its own frame at its edge; a rounded card
        // with a border a few pixels inside it would be a second frame. The
        // card fills the window inside that frame and draws none.
        layout()->setContentsMargins(1, 1, 1, 1);
        // Set before the style sheet is loaded, because selectors on a dynamic property are
        // evaluated when the style is applied.
        widget->setProperty("opaqueWindow", true);
    }
    setStyleSheet(SkinHandle::getInstance()->LoadingStyleSheet(QStringLiteral("personnel_menu_form")));

    m_pGroup = new QButtonGroup(this);
    // The ids are the contract with receivers of signal_buttonClicked and do not follow the order
    // on screen, which is check, chat, friend, remark.
    m_pGroup->addButton(toolButton_friend, 0);
    m_pGroup->addButton(toolButton_chat, 1);
    m_pGroup->addButton(toolButton_check, 2);
    m_pGroup->addButton(toolButton_remark, 3);
    connect(m_pGroup, &QButtonGroup::idClicked, this, &PersonnelMenuForm::signal_buttonClicked);

    float scale = 1.0f;
    AutoResize::GetInstance()->getScreenScale(scale);
    // The size limits from setupUi still apply to this call: at scale 1.5 it gives 138 x 168, at
    // 2.0 the requested width of 184 is held to 140.
    resize(int(92 * scale), int(112 * scale));
    AutoResize::GetInstance()->setAutoResizeFlag(this, 2);
}

void PersonnelMenuForm::setupUi()
{
    setObjectName(QStringLiteral("PersonnelMenuForm"));
    resize(112, 108);
    setMinimumSize(92, 108);
    setMaximumSize(140, 258);
    auto *outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout_2"));
    outer->setSpacing(0);
    outer->setContentsMargins(5, 5, 5, 5);
    widget = new QWidget(this);
    widget->setObjectName(QStringLiteral("widget"));
    widget->setMinimumSize(82, 102);
    widget->setMaximumSize(130, 248);
    auto *inner = new QVBoxLayout(widget);
    inner->setObjectName(QStringLiteral("verticalLayout"));
    inner->setSpacing(0);
    inner->setContentsMargins(1, 1, 1, 1);
    QFont font;
    font.setFamily(QStringLiteral("微软雅黑"));
    // Creates a button and appends it to the inner layout at once, so the order of the calls below
    // is the order from top to bottom.
    const auto entry = [&](const char *name) {
        auto *button = new QToolButton(widget);
        button->setObjectName(QString::fromLatin1(name));
        button->setMinimumSize(80, 25);
        button->setMaximumSize(130, 62);
        button->setFont(font);
        button->setCursor(Qt::PointingHandCursor);
        button->setPopupMode(QToolButton::InstantPopup);
        inner->addWidget(button, 1);
        return button;
    };
    toolButton_check = entry("toolButton_check");
    toolButton_chat = entry("toolButton_chat");
    toolButton_friend = entry("toolButton_friend");
    toolButton_remark = entry("toolButton_remark");
    toolButton_remark->setToolButtonStyle(Qt::ToolButtonIconOnly);
    outer->addWidget(widget);
    retranslateUi();
}

void PersonnelMenuForm::retranslateUi()
{
    const auto tr = [](const char *text) { return QCoreApplication::translate("PersonnelMenuForm", text); };
    setWindowTitle(tr("PersonnelMenuForm"));
    toolButton_check->setText(tr("查看资料"));
    toolButton_chat->setText(tr("发起私聊"));
    toolButton_friend->setText(tr("删除好友"));
    toolButton_remark->setText(tr("修改备注"));
}

// Changes the caption alone; the button keeps id 0, so the receiver must know itself whether a
// friend or a session is meant.
void PersonnelMenuForm::setSessionMode()
{
    toolButton_friend->setText(tr("删除会话"));
}

void PersonnelMenuForm::hideRemarkEntry()
{
    toolButton_remark->hide();
    // Above 100 % the entries' fonts grow: so does the shorter menu (it never
    // shrinks below its 100 % size).
    float scale = 1.0f;
    AutoResize::GetInstance()->getScreenScale(scale);
    scale = std::max(1.0f, scale);
    // Fixed heights replace the minimum and maximum from setupUi, which would otherwise hold the
    // window at 108 or more. At 100 % the window gets 87 and the card 77; the 10 between them are
    // the 5 pixel margins above and below.
    widget->setFixedHeight(int(77 * scale));
    setFixedHeight(int(87 * scale));
}
