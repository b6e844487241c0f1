#pragma once

class QPainter;
class QPixmap;
class QRect;

// Draws `picture` over `target` as a nine-part frame: corners of `border`
// pixels unscaled, edges stretched along their length, the centre stretched.
void drawNinePatch(QPainter &painter, const QRect &target, const QPixmap &picture, int border);
