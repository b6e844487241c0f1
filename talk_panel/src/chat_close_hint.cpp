/*
 * Builds the frameless box that asks whether to close all conversations or only the current one,
 * and forwards each answer as a signal without closing or hiding anything itself. The constructor
 * creates the widgets through setupUi, styles and connects them, then replaces some of the form's
 * size limits with scaled ones, so a limit changed in setupUi alone may be overridden later.
 * Ticking the check box goes through slot_checkboxclose, which both restricts the choice on screen
 * and reports the new setting.
 */
#include "chat_close_hint.h"

#include "talk_skin.h"

#include <widget_kit/auto_resize.h>
#include <widget_kit/screen_sized.h>
#include <widget_kit/skin_handle.h>
#include <widget_kit/window_fit.h>
#include <widget_kit/window_translucency.h>

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

// Sizes are in points, so the drawn text grows with the screen's DPI; the constructor's factor
// allows for that. normalWeight sets the weight explicitly instead of leaving the font's default.
QFont yaHei(int points, bool normalWeight = false)
{
    QFont font(QStringLiteral("微软雅黑"), points);
    if (normalWeight)
        font.setWeight(QFont::Normal);
    return font;
}

// The width is held exactly while the height may grow; the layout that receives the item owns it.
QSpacerItem *fixedSpacer(int width, int height)
{
    return new QSpacerItem(width, height, QSizePolicy::Fixed, QSizePolicy::Minimum);
}

} // namespace

ChatCloseHint::ChatCloseHint(QWidget *parent)
    : myDialog(parent)
{
    setupUi();
    setStyleSheet(SkinHandle::getInstance()->LoadingStyleSheet(QStringLiteral("chat_close_hint")));
    // These flags name no window type, so the box is a window of its own only when it has no
    // parent; ChatInterface passes nullptr.
    setWindowFlags(Qt::FramelessWindowHint);
    WindowTranslucency::setTranslucentBackground(*this);

    // The buttons only emit: the receiver decides what to close and when this box goes away, so a
    // click leaves it visible until then.
    connect(pushButton_close, &QPushButton::clicked, this, &ChatCloseHint::signal_closeChatCloseHint);
    connect(pushButton_closeAll, &QPushButton::clicked, this, &ChatCloseHint::signal_closeAll);
    connect(pushButton_closeCur, &QPushButton::clicked, this, &ChatCloseHint::signal_closeCurrent);
    // clicked comes from the user and carries the new check state; a setChecked call in code would
    // not reach the slot.
    connect(checkBox, &QCheckBox::clicked, this, &ChatCloseHint::slot_checkboxclose);

    label_3->setText(tr("关闭此窗口所有会话还是仅关闭当前会话？"));
    checkBox->setText(tr("总是关闭所有会话？"));

    float scale = 1.0f;
    AutoResize::GetInstance()->getScreenScale(scale);
    // The texts grow with the scale, or in points with the screen's DPI
    // where that enlarges them more; so does the room they may take.
    const float factor = factorForPointText(scale);
    // Replaces the 65 x 30 limits from setupUi. At a factor of 1.5 a button may grow to 97 x 45,
    // the fraction being cut off.
    for (QPushButton *button : {pushButton_closeAll, pushButton_closeCur})
        button->setMaximumSize(int(65 * factor), int(30 * factor));
    // The panel (title bar, question, buttons) fills the box however large
    // the box grows: its design limit, kept at 100 %, would leave a blank
    // band around it at 200 %.
    widget->setMaximumSize(int(608 * factor), int(352 * factor));
    // The floor stays unscaled while the size asked for grows: a factor of 1.5 requests 552 x 331,
    // since 331.5 is cut off.
    setMinimumSize(363, 198);
    window_fit::fit(this, QSize(int(factor * 368), int(factor * 221)), 0, window_fit::Take::SizeOnly);
    AutoResize::GetInstance()->setAutoResizeFlag(this, 7);
}

// Stacks title bar, question row and button row inside widget, which sits in a 10 px margin. Each
// widget has a parent that deletes it, and the object names give a style sheet something to select
// by. The 386 x 221 size is provisional, since the constructor fits the box again.
void ChatCloseHint::setupUi()
{
    setObjectName(QStringLiteral("ChatCloseHint"));
    resize(386, 221);
    setWindowTitle(QStringLiteral("ChatCloseHint"));
    setWindowIcon(QIcon(talkSkinPicture(QStringLiteral("ChatInterface/chatInterface/logo.ico"))));

    gridLayout = new QGridLayout(this);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setSpacing(0);
    gridLayout->setContentsMargins(10, 10, 10, 10);
    widget = new QWidget(this);
    widget->setObjectName(QStringLiteral("widget"));
    widget->setMaximumSize(608, 352);
    widget->setFont(yaHei(11));
    gridLayout->addWidget(widget, 0, 0);

    verticalLayout = new QVBoxLayout(widget);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(0);
    verticalLayout->setContentsMargins(0, 0, 0, 0);

    widget_title = new QWidget(widget);
    widget_title->setObjectName(QStringLiteral("widget_title"));
    widget_title->setMaximumHeight(34);
    horizontalLayout = new QHBoxLayout(widget_title);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(0);
    horizontalLayout->setContentsMargins(0, 0, 0, 0);
    horizontalLayout->addItem(fixedSpacer(11, 13));
    label = new QLabel(QStringLiteral("关闭会话"), widget_title);
    label->setObjectName(QStringLiteral("label"));
    label->setFont(yaHei(10));
    horizontalLayout->addWidget(label);
    horizontalLayout->addItem(new QSpacerItem(234, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    pushButton_close = new QPushButton(widget_title);
    pushButton_close->setObjectName(QStringLiteral("pushButton_close"));
    pushButton_close->setFixedSize(34, 34);
    pushButton_close->setCursor(Qt::PointingHandCursor);
    horizontalLayout->addWidget(pushButton_close);
    horizontalLayout->addItem(fixedSpacer(4, 20));
    verticalLayout->addWidget(widget_title);

    widget_content = new QWidget(widget);
    widget_content->setObjectName(QStringLiteral("widget_content"));
    gridLayout_2 = new QGridLayout(widget_content);
    gridLayout_2->setObjectName(QStringLiteral("gridLayout_2"));
    gridLayout_2->setSpacing(0);
    gridLayout_2->setContentsMargins(0, 0, 0, 20);
    widget_2 = new QWidget(widget_content);
    widget_2->setObjectName(QStringLiteral("widget_2"));
    widget_2->setFixedHeight(32);
    horizontalLayout_2 = new QHBoxLayout(widget_2);
    horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    horizontalLayout_2->setSpacing(0);
    horizontalLayout_2->setContentsMargins(0, 0, 0, 0);
    horizontalLayout_2->addItem(fixedSpacer(20, 20));
    label_2 = new QLabel(widget_2);
    label_2->setObjectName(QStringLiteral("label_2"));
    // No text or picture is set here; the minimum keeps a 32 px square free in front of the
    // question.
    label_2->setMinimumSize(32, 32);
    horizontalLayout_2->addWidget(label_2);
    label_3 = new QLabel(widget_2);
    label_3->setObjectName(QStringLiteral("label_3"));
    label_3->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    label_3->setFixedHeight(32);
    label_3->setFont(yaHei(9));
    horizontalLayout_2->addWidget(label_3);
    horizontalLayout_2->addItem(new QSpacerItem(42, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    horizontalLayout_2->addItem(fixedSpacer(13, 20));
    gridLayout_2->addWidget(widget_2, 0, 0);
    verticalLayout->addWidget(widget_content);

    widget_bottom = new QWidget(widget);
    widget_bottom->setObjectName(QStringLiteral("widget_bottom"));
    widget_bottom->setMaximumHeight(38);
    widget_bottom->setFont(yaHei(10, true));
    horizontalLayout_3 = new QHBoxLayout(widget_bottom);
    horizontalLayout_3->setObjectName(QStringLiteral("horizontalLayout_3"));
    horizontalLayout_3->setSpacing(5);
    horizontalLayout_3->setContentsMargins(0, 7, 10, 6);
    horizontalLayout_3->addItem(fixedSpacer(14, 20));
    checkBox = new QCheckBox(widget_bottom);
    checkBox->setObjectName(QStringLiteral("checkBox"));
    checkBox->setFont(yaHei(9, true));
    checkBox->setCursor(Qt::PointingHandCursor);
    horizontalLayout_3->addWidget(checkBox);
    pushButton_closeAll = new QPushButton(QStringLiteral("关闭所有"), widget_bottom);
    pushButton_closeAll->setObjectName(QStringLiteral("pushButton_closeAll"));
    pushButton_closeAll->setMaximumSize(65, 30);
    pushButton_closeAll->setFont(yaHei(9));
    pushButton_closeAll->setCursor(Qt::PointingHandCursor);
    horizontalLayout_3->addWidget(pushButton_closeAll);
    pushButton_closeCur = new QPushButton(QStringLiteral("关闭当前"), widget_bottom);
    pushButton_closeCur->setObjectName(QStringLiteral("pushButton_closeCur"));
    pushButton_closeCur->setMaximumSize(65, 30);
    pushButton_closeCur->setFont(yaHei(9));
    pushButton_closeCur->setCursor(Qt::PointingHandCursor);
    horizontalLayout_3->addWidget(pushButton_closeCur);
    verticalLayout->addWidget(widget_bottom);
}

// While the box is ticked, closing only the current conversation is not on offer, so its button is
// disabled; unticking enables it again. The state is passed on, not stored here.
void ChatCloseHint::slot_checkboxclose(bool status)
{
    pushButton_closeCur->setEnabled(!status);
    emit signal_isCloseChatinterfaceShow(status);
}

void ChatCloseHint::paintEvent(QPaintEvent *event)
{
    // The base class paints first, so the shadow lies over whatever it draws.
    myDialog::paintEvent(event);
    QPainter painter(this);
    paintTalkWindowShadow(painter, *this);
}
