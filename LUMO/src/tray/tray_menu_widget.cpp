/*
 * Builds the two-button menu and turns a click into a hide followed by a signal. The constructor
 * runs setupForm, which creates the layout before the first addButton call, because addButton
 * appends to it; the order of the calls is the order from top to bottom. A button's object name
 * carries both its style sheet selector and the connection to its click slot, so the three must
 * agree.
 */
#include "tray_menu_widget.h"

#include <core_kit/program_folder.h>
#include <widget_kit/screen_sized.h>
#include <widget_kit/window_translucency.h>

#include <QFrame>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Before scaling, margins of 8 leave 112 of the 128 for the buttons, their minimum width; in
// height 8 + 30 + 1 + 30 + 8 makes 77 of the 78.
constexpr int kMenuWidth = 128;
constexpr int kMenuHeight = 78;
constexpr int kButtonMinWidth = 112;
constexpr int kButtonHeight = 30;

// Two rounded corners on one side, white, the accent colour under the mouse.
QString buttonSheet(const char *objectName, const QString &corners)
{
    const QString selector = QStringLiteral("QPushButton#") + QLatin1String(objectName);
    // The corners text is pasted straight before the background, so it must end with a semicolon.
    // The hover rule leaves the corners out, since the first rule still applies under the mouse.
    return QStringLiteral("%1{%2background:#ffffff;font-size:9pt;border:none;color:#404345;}"
                          "%1:hover{background:#1a6fe3;font-size:9pt;border:none;color:#ffffff;}")
        .arg(selector, corners);
}

} // namespace

TrayMenuWidget::TrayMenuWidget(QWidget *parent)
    : BannedTimeItem(parent)
{
    setupForm();
    // Still a window: the base has given it the background the desktop can
    // show.
    setWindowFlags(Qt::Popup | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint);
}

TrayMenuWidget::~TrayMenuWidget() = default;

void TrayMenuWidget::setupForm()
{
    setObjectName(QStringLiteral("TrayMenuWidget"));
    setWindowTitle(QStringLiteral("TrayMenuWidget"));
    setProperty("title", QString());
    setFixedSize(byScreenScale(kMenuWidth), byScreenScale(kMenuHeight));
    QFont menuFont = font();
    menuFont.setFamily(QStringLiteral("微软雅黑"));
    setFont(menuFont);

    verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(0);
    // The margin keeps a border free around the white buttons, where the shadow drawn by
    // paintEvent stays visible.
    const int margin = byScreenScale(8);
    verticalLayout->setContentsMargins(margin, margin, margin, margin);

    pushButton_openMainFrom = addButton("pushButton_openMainFrom", tr("打开主面板"),
                                        QStringLiteral("border-top-left-radius:4px;border-top-right-radius:4px;"));
    line = new QFrame(this);
    line->setObjectName(QStringLiteral("line"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    // Only the width follows the screen scale; equal minimum and maximum heights hold the line at
    // 1.
    line->setMinimumSize(byScreenScale(kButtonMinWidth), 1);
    line->setMaximumSize(byScreenScale(kMenuWidth), 1);
    line->setStyleSheet(QStringLiteral("background:#dde7e3;"));
    verticalLayout->addWidget(line);
    pushButton_exit = addButton("pushButton_exit", tr("退出"),
                                QStringLiteral("border-bottom-left-radius:4px;border-bottom-right-radius:4px;"));

    // Ties on_pushButton_exit_clicked to the child named pushButton_exit, and the other slot
    // likewise. It finds only children that exist by now, so it comes last; a button renamed on
    // one side alone would still compile but do nothing.
    QMetaObject::connectSlotsByName(this);
}

QPushButton *TrayMenuWidget::addButton(const char *objectName, const QString &text, const QString &corners)
{
    auto *button = new QPushButton(text, this);
    button->setObjectName(QLatin1String(objectName));
    button->setMinimumSize(byScreenScale(kButtonMinWidth), byScreenScale(kButtonHeight));
    button->setMaximumSize(byScreenScale(kMenuWidth), byScreenScale(kButtonHeight));
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(buttonSheet(objectName, corners));
    verticalLayout->addWidget(button);
    return button;
}

void TrayMenuWidget::on_pushButton_exit_clicked()
{
    // Hidden before the signal goes out, so the popup and its event filter are gone when the
    // receiver runs.
    hide();
    emit signal_TrayMenuWidget_TrayAction(TRAY_ACTION_EXIT);
}

void TrayMenuWidget::on_pushButton_openMainFrom_clicked()
{
    hide();
    emit signal_TrayMenuWidget_TrayAction(TRAY_ACTION_OPEN_MAIN_FORM);
}

void TrayMenuWidget::paintEvent(QPaintEvent *event)
{
    // Calls QWidget's version and skips BannedTimeItem's, which would draw its own shadow picture
    // beneath this one.
    QWidget::paintEvent(event);
    QPainter painter(this);
    WindowTranslucency::paintShadow(
        painter, *this, QPixmap(ProgramFolder::filePath(QStringLiteral("resources/ui/skin/LoginPic/shadow.png"))));
}
