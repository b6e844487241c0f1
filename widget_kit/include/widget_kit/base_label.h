#pragma once

#include <widget_kit/widget_kit_export.h>

#include <QLabel>

// A label that reports the mouse entering, leaving and releasing a button
// over it.
class WIDGET_KIT_EXPORT BaseLabel : public QLabel
{
    Q_OBJECT
public:
    explicit BaseLabel(QWidget *parent);
    ~BaseLabel() override;

signals:
    void signal_BaseLabel_Enter();
    void signal_BaseLabel_Leave();
    void signal_BaseLabel_Release();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
};
