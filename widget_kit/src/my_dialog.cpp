/*
 * Gives a QWidget without a window frame its moving and resizing through one helper, attached in
 * the constructor, detached in the destructor and fed by the setters.
 */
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
    // A static call, so the width goes to the helper class and not to this dialog's own helper.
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
    // Has to come before the base call, which does the showing; hiding skips it.
    if (visible)
        WindowTranslucency::confirmBeforeFirstShow(*this);
    QWidget::setVisible(visible);
}
