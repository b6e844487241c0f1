#pragma once

class QPainter;
class QWidget;

// Draws the skin's "shadow.png" over the whole of a translucent popup of the
// lesson page as a nine-part frame with 20-pixel slices (corners unscaled,
// edges and centre stretched); an opaque popup has its opaque frame instead.
void paintShadowFrame(QPainter &painter, const QWidget &window);
