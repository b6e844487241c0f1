#pragma once

class QPainter;
class QSize;

// Draws the skin's "shadow.png" over a whole window as a nine-part frame with
// 20-pixel slices: corners unscaled, edges and centre stretched. The popups of
// the lesson page paint their body and shadow this way.
void paintShadowFrame(QPainter &painter, const QSize &window);
