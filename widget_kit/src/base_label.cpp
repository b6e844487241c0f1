/*
 * Turns mouse release, enter and leave into signals and accepts each event, so a release does not
 * go on to the parent widget.
 */
#include "widget_kit/base_label.h"

#include <QMouseEvent>

BaseLabel::BaseLabel(QWidget *parent)
    : QLabel(parent)
{}

BaseLabel::~BaseLabel() = default;

void BaseLabel::mouseReleaseEvent(QMouseEvent *event)
{
    emit signal_BaseLabel_Release();
    event->accept();
}

void BaseLabel::enterEvent(QEvent *event)
{
    emit signal_BaseLabel_Enter();
    event->accept();
}

void BaseLabel::leaveEvent(QEvent *event)
{
    emit signal_BaseLabel_Leave();
    event->accept();
}
