/*
 * Builds a frameless popup column of seven buttons and reports a click as a number. The
 * constructor creates the widgets first and then registers each button in a QButtonGroup under its
 * MenuButtonId; a click travels from the group through slot_btnClicked to signal_buttonClicked.
 * The owner hides entries before showing the menu and calls adjustHeight after the last hide,
 * because hiding alone does not change the fixed height.
 */
#include "personnel_operat_form.h"

#include <widget_kit/auto_resize.h>
#include <widget_kit/skin_handle.h>

#include <QButtonGroup>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

// The base class gets nullptr, so no parent widget deletes the menu; whoever creates it has to.
PersonnelOperatForm::PersonnelOperatForm(QWidget *)
    : QWidget(nullptr)
{
    setupUi();
    setStyleSheet(SkinHandle::getInstance()->LoadingStyleSheet(QStringLiteral("PersonnelOperatForm")));
    setWindowFlags(Qt::Popup | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint | Qt::NoDropShadowWindowHint);
    setWindowModality(Qt::WindowModal);

    // The group needs the buttons that setupUi creates. The explicit ids make idClicked deliver
    // the enum value, whatever the order of the buttons on screen.
    m_pButtonGroup = new QButtonGroup(this);
    m_pButtonGroup->addButton(pushButton_Addfriend, ADD_FRIEND);
    m_pButtonGroup->addButton(pushButton_At, AT);
    m_pButtonGroup->addButton(pushButton_Detail, DETAIL);
    m_pButtonGroup->addButton(pushButton_Mute, MUTE);
    m_pButtonGroup->addButton(pushButton_PrivateChat, PRIVATE_CHAT);
    m_pButtonGroup->addButton(pushButton_Specify, SPECIFY);
    m_pButtonGroup->addButton(pushButton_Link, LINK);
    connect(m_pButtonGroup, &QButtonGroup::idClicked, this, &PersonnelOperatForm::slot_btnClicked);

    float scale = 1.0f;
    AutoResize::GetInstance()->getScreenScale(scale);
    // On scaled screens the start size grows with the factor: 1.5 gives 256 x 450, the fraction
    // being cut off. The maximum of 346 x 600 from setupUi still caps the result.
    if (scale > 1.0f) {
        resize(int(171 * scale), int(300 * scale));
        AutoResize::GetInstance()->setAutoResizeFlag(this, AutoResize::INCLUDE_LABEL | AutoResize::INCLUDE_BUTTON);
    }
}

PersonnelOperatForm::~PersonnelOperatForm() = default;

void PersonnelOperatForm::setupUi()
{
    setObjectName(QStringLiteral("PersonnelOperatForm"));
    setWindowTitle(QStringLiteral("PersonnelOperatForm"));
    resize(92, 187);
    setMinimumSize(80, 20);
    setMaximumSize(346, 600);

    verticalLayout_2 = new QVBoxLayout(this);
    verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
    verticalLayout_2->setSpacing(3);
    verticalLayout_2->setContentsMargins(1, 1, 1, 1);
    verticalLayout = new QVBoxLayout();
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(0);
    verticalLayout->setContentsMargins(0, 0, 0, 0);
    verticalLayout_2->addLayout(verticalLayout);

    QFont font;
    font.setFamily(QStringLiteral("微软雅黑"));
    // Buttons appear from top to bottom in the order of these calls. The object name is what a
    // style sheet can select a button by.
    const auto makeButton = [this, &font](const char *name, const QString &text) {
        auto *button = new QPushButton(this);
        button->setObjectName(QLatin1String(name));
        button->setMinimumSize(70, 25);
        button->setMaximumSize(16777215, 50);
        button->setFont(font);
        button->setCursor(Qt::PointingHandCursor);
        button->setText(text);
        verticalLayout->addWidget(button);
        return button;
    };
    pushButton_At = makeButton("pushButton_At", tr("@Ta"));
    pushButton_Link = makeButton("pushButton_Link", tr("连麦"));
    pushButton_Detail = makeButton("pushButton_Detail", tr("查看资料"));
    pushButton_Addfriend = makeButton("pushButton_Addfriend", tr("添加好友"));
    pushButton_PrivateChat = makeButton("pushButton_PrivateChat", tr("私聊"));
    pushButton_Mute = makeButton("pushButton_Mute", tr("设置禁言"));
    pushButton_Specify = makeButton("pushButton_Specify", tr("指定上麦"));
}

// Returns null for an id that is not in the group.
QPushButton *PersonnelOperatForm::button(MenuButtonId id) const
{
    return qobject_cast<QPushButton *>(m_pButtonGroup->button(id));
}

void PersonnelOperatForm::hideAddFriend()
{
    pushButton_Addfriend->hide();
}

void PersonnelOperatForm::hideAt()
{
    pushButton_At->hide();
}

void PersonnelOperatForm::hideDetail()
{
    pushButton_Detail->hide();
}

void PersonnelOperatForm::hideMute()
{
    pushButton_Mute->hide();
}

void PersonnelOperatForm::hidePrivateChat()
{
    pushButton_PrivateChat->hide();
}

void PersonnelOperatForm::hideSpecify()
{
    pushButton_Specify->hide();
}

void PersonnelOperatForm::hideLink()
{
    pushButton_Link->hide();
}

void PersonnelOperatForm::setSpecifyText(QString text)
{
    pushButton_Specify->setText(text);
}

// Counts with isHidden, not isVisible: before the menu is shown no button is visible, but only
// those hidden on purpose are hidden. Three remaining buttons of 25 pixels give 85.
void PersonnelOperatForm::adjustHeight()
{
    int height = 0;
    for (QPushButton *button : findChildren<QPushButton *>()) {
        if (!button->isHidden())
            height += button->height();
    }
    setFixedHeight(height + 10);
}

void PersonnelOperatForm::slot_btnClicked(int id)
{
    emit signal_buttonClicked(id);
}

// The pen is 2 wide and centred on the window's edge, so the outer half is clipped and a 1-pixel
// frame remains, which the layout's margins of 1 leave free.
void PersonnelOperatForm::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    QPainter painter(this);
    painter.setPen(QPen(QBrush(QColor(228, 229, 232)), 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.drawLine(0, 0, width(), 0);
    painter.drawLine(width(), 0, width(), height());
    painter.drawLine(width(), height(), 0, height());
    painter.drawLine(0, height(), 0, 0);
}
