#include "lesson/paint_shadow_frame.h"

#include <QPainter>
#include <QPixmap>

void paintShadowFrame(QPainter &painter, const QSize &window)
{
    const QPixmap picture(QStringLiteral("./resources/ui/skin/shadow.png"));
    if (picture.isNull())
        return;
    constexpr int b = 20;
    const int w = picture.width();
    const int h = picture.height();
    const int W = window.width();
    const int H = window.height();
    painter.drawPixmap(QRect(0, 0, b, b), picture, QRect(0, 0, b, b));
    painter.drawPixmap(QRect(0, H - b, b, b), picture, QRect(0, h - b, b, b));
    painter.drawPixmap(QRect(W - b, 0, b, b), picture, QRect(w - b, 0, b, b));
    painter.drawPixmap(QRect(W - b, H - b, b, b), picture, QRect(w - b, h - b, b, b));
    painter.drawPixmap(QRect(0, b, b, H - 2 * b), picture, QRect(0, b, b, h - 2 * b));
    painter.drawPixmap(QRect(W - b, b, b, H - 2 * b), picture, QRect(w - b, b, b, h - 2 * b));
    painter.drawPixmap(QRect(b, 0, W - 2 * b, b), picture, QRect(b, 0, w - 2 * b, b));
    painter.drawPixmap(QRect(b, H - b, W - 2 * b, b), picture, QRect(b, h - b, w - 2 * b, b));
    painter.drawPixmap(QRect(b, b, W - 2 * b, H - 2 * b), picture, QRect(b, b, w - 2 * b, h - 2 * b));
}
