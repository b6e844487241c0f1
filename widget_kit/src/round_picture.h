#pragma once

#include <QPixmap>
#include <QSize>

class QLabel;

namespace round_picture {

// A picture from a file, scaled to the label (in two steps when it is at least
// four times as large, which is faster and still smooth).
QPixmap scaledForLabel(const QPixmap &picture, const QSize &label);
// A picture scaled to the label and drawn onto a transparent canvas.
QPixmap onCanvas(const QPixmap &picture, const QSize &label);
// Paints the label's pixmap clipped to the circle of the label's smaller side
// at its top-left. False when the label holds no pixmap.
bool paintInCircle(QLabel &label);

} // namespace round_picture
