#include "widget_kit/my_dialog.h"

#include "frameless_helper.h"
#include "widget_kit/window_translucency.h"

myDialog::myDialog(QWidget *parent)
    : QWidget(parent, Qt::FramelessWindowHint)
    , m_pHelper(new CUINcFramelessHelper(this))
{
    m_pHelper->attachWidget(this);
    m_pHelper->setWidgetMovable(true);
    m_pHelper->setWidgetResizable(true);
    CUINcFramelessHelper::setBorderWidth(6);
}

myDialog::~myDialog()
{
    m_pHelper->detachWidget(this);
}

void myDialog::setWidgetMovable(bool movable)
{
    m_pHelper->setWidgetMovable(movable);
}

void myDialog::setWidgetResizable(bool resizable)
{
    m_pHelper->setWidgetResizable(resizable);
}

void myDialog::setCursor(int cursorMode)
{
    m_pHelper->setCursor(this, cursorMode);
}

void myDialog::showEvent(QShowEvent *event)
{
    setAttribute(Qt::WA_Mapped);
    QWidget::showEvent(event);
}

void myDialog::setVisible(bool visible)
{
    // A translucent window without a compositing manager shows black where it
    // is transparent; before its native window exists, make it opaque.
    if (visible && isWindow() && !testAttribute(Qt::WA_WState_Created) && testAttribute(Qt::WA_TranslucentBackground) &&
        !WindowTranslucency::available())
        setAttribute(Qt::WA_TranslucentBackground, false);
    QWidget::setVisible(visible);
}
