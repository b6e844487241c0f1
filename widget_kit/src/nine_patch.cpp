/*
 * Draws a bordered picture at another size by cutting picture and target into the same nine cells
 * and painting each source cell onto its target cell.
 */
#include "nine_patch.h"

#include <QPainter>
#include <QPixmap>
#include <QRect>

void drawNinePatch(QPainter &painter, const QRect &target, const QPixmap &picture, int border)
{
    if (picture.isNull())
        return;
    const int b = border;
    const int W = target.width();
    const int H = target.height();
    const int w = picture.width();
    const int h = picture.height();
    const int x = target.x();
    const int y = target.y();
    // The cells run down the left, middle and right columns in turn. With border 10, a 30 wide
    // picture and a 100 wide target, the middle column stretches 10 source pixels over 80.
    const struct
    {
        QRect to;
        QRect from;
    } parts[] = {
        {{x, y, b, b}, {0, 0, b, b}},
        {{x, y + b, b, H - 2 * b}, {0, b, b, h - 2 * b}},
        {{x, y + H - b, b, b}, {0, h - b, b, b}},
        {{x + b, y, W - 2 * b, b}, {b, 0, w - 2 * b, b}},
        {{x + b, y + b, W - 2 * b, H - 2 * b}, {b, b, w - 2 * b, h - 2 * b}},
        {{x + b, y + H - b, W - 2 * b, b}, {b, h - b, w - 2 * b, b}},
        {{x + W - b, y, b, b}, {w - b, 0, b, b}},
        {{x + W - b, y + b, b, H - 2 * b}, {w - b, b, b, h - 2 * b}},
        {{x + W - b, y + H - b, b, b}, {w - b, h - b, b, b}},
    };
    for (const auto &part : parts)
        painter.drawPixmap(part.to, picture, part.from);
}
