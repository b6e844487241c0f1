/*
 * Builds a row of controls and turns clicks on them into signals, without touching a picture or
 * computing a scale. The viewer connects to the signals, does the work and calls setScale to
 * report the scale to display. Only the full-screen box passes through a slot first, because its
 * tool tip changes with its state.
 */
#include "show_tool.h"

#include <widget_kit/skin_handle.h>

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace {

// The bar becomes the button's parent and deletes it; callers must not.
QPushButton *toolButton(QWidget *bar, const char *name, const QString &tip)
{
    auto *button = new QPushButton(bar);
    button->setObjectName(QString::fromLatin1(name));
    button->setFixedSize(32, 32);
    button->setToolTip(tip);
    return button;
}

} // namespace

ShowTool::ShowTool(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ShowTool"));
    // The viewer uses this minimum as the bar's actual size. The height is the 32 pixel controls
    // plus the 6 pixel margins above and below.
    setMinimumSize(436, 44);
    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(24, 6, 24, 6);

    m_pButtonSave = toolButton(this, "m_ppushButton_save", tr("保存"));
    m_pButtonScale = toolButton(this, "m_ppushButton_scale", tr("缩小"));
    m_pLabelScale = new QLabel(this);
    m_pLabelScale->setObjectName(QStringLiteral("m_plabel_scale"));
    m_pLabelScale->setFixedSize(52, 32);
    m_pLabelScale->setAlignment(Qt::AlignCenter);
    m_pLabelScale->setToolTip(tr("缩放比例"));
    m_pButtonExpand = toolButton(this, "m_ppushButton_expand", tr("放大"));
    m_pButtonRestore = toolButton(this, "m_ppushButton_restore", tr("还原"));
    m_pButtonRotate = toolButton(this, "m_ppushButton_rotate", tr("旋转"));
    m_pCheckScreenfull = new QCheckBox(this);
    m_pCheckScreenfull->setObjectName(QStringLiteral("m_pcheckBox_screenfull"));
    m_pCheckScreenfull->setFixedSize(32, 32);
    m_pCheckScreenfull->setToolTip(tr("全屏"));

    // The order here is the order on screen from left to right. The loop's bound of 7 must follow
    // if a control is added or removed.
    QWidget *cells[] = {m_pButtonSave,    m_pButtonScale,  m_pLabelScale,     m_pButtonExpand,
                        m_pButtonRestore, m_pButtonRotate, m_pCheckScreenfull};
    for (int column = 0; column < 7; ++column)
        layout->addWidget(cells[column], 0, column, Qt::AlignCenter);

    connect(m_pButtonSave, &QPushButton::clicked, this, &ShowTool::signal_Tool_Save);
    connect(m_pButtonScale, &QPushButton::clicked, this, &ShowTool::signal_Tool_Scale);
    connect(m_pButtonExpand, &QPushButton::clicked, this, &ShowTool::signal_Tool_Expand);
    connect(m_pButtonRestore, &QPushButton::clicked, this, &ShowTool::signal_Tool_Restore);
    connect(m_pButtonRotate, &QPushButton::clicked, this, &ShowTool::signal_Tool_Rotate);
    // clicked, unlike toggled, is not emitted by setChecked, so changing the box from code does
    // not ask for full screen.
    connect(m_pCheckScreenfull, &QCheckBox::clicked, this, &ShowTool::slot_Tool_Screenfull);

    setStyleSheet(SkinHandle::getInstance()->LoadingStyleSheet(QStringLiteral("show_tool")));
    setScale(100);
}

ShowTool::~ShowTool() = default;

void ShowTool::setScale(int scale)
{
    m_scale = scale;
    // Only "%1" is replaced; the second percent sign stays, so 64 reads "64%".
    m_pLabelScale->setText(QStringLiteral("%1%").arg(scale));
}

void ShowTool::setRotateEnabled(bool enabled)
{
    m_pButtonRotate->setEnabled(enabled);
}

void ShowTool::slot_Tool_Screenfull(bool isCheck)
{
    // The tip names what the next click will do: restore while in full screen, full screen
    // otherwise.
    m_pCheckScreenfull->setToolTip(isCheck ? tr("还原") : tr("全屏"));
    emit signal_Tool_Screenfull(isCheck);
}

void ShowTool::enterEvent(QEvent *)
{
    // Gives the bar its own cursor in place of the pointing hand it would inherit from the viewer.
    setCursor(Qt::ArrowCursor);
}

void ShowTool::leaveEvent(QEvent *)
{
    setCursor(Qt::PointingHandCursor);
}

void ShowTool::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The fill is partly transparent, so the picture beneath the bar shows through.
    painter.fillRect(rect(), QColor(24, 24, 24, 210));
}
