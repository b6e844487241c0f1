#pragma once

// A native player window whose painting Qt leaves to the video renderer, as
// the classroom's player widget does. For screenshots and the benchmark.

#include <QPaintEngine>
#include <QWidget>

class PlayerWindow : public QWidget
{
public:
    PlayerWindow()
    {
        setAttribute(Qt::WA_NativeWindow);
        setAttribute(Qt::WA_PaintOnScreen);
        setAttribute(Qt::WA_NoSystemBackground);
        setAttribute(Qt::WA_OpaquePaintEvent);
    }
    QPaintEngine *paintEngine() const override { return nullptr; }

protected:
    void paintEvent(QPaintEvent *) override {}
};
