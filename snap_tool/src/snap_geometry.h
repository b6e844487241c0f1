#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QVector>

// The rectangle arithmetic of the screen capture's selection. Rectangles keep
// Qt's convention: right = left + width - 1, bottom = top + height - 1.
namespace snap_geometry {

// Handles, numbered clockwise from the top-left corner.
enum Handle {
    NoHandle = 0,
    TopLeft = 1,
    TopMiddle = 2,
    TopRight = 3,
    RightMiddle = 4,
    BottomRight = 5,
    BottomMiddle = 6,
    BottomLeft = 7,
    LeftMiddle = 8,
};

// The rectangle spanned by two corners, whatever their order.
QRect normalRect(const QPoint &a, const QPoint &b);

// `rect` shifted by movePoint - moveStart, kept on the capture area: the left
// and top edges stay at or above 0, the right and bottom edges within the
// area's size. movePoint is corrected to the offset actually applied.
QRect movedRect(const QRect &rect, const QPoint &moveStart, QPoint &movePoint, const QSize &area);

// `rect` with the given handle dragged to `point`; dragging past the opposite
// edge flips the rectangle.
QRect resizedRect(const QRect &rect, int handle, const QPoint &point);

// The eight 6 x 6 handle squares of a selection, for handles 1 to 8.
QVector<QRect> handleRects(const QRect &selection);

// The first handle (in the order 1 to 8) whose square holds `point`, or 0.
int handleAt(const QVector<QRect> &handles, const QPoint &point);

// The size label: 118 x 42, its left edge at the selection's right side, 50
// above the selection or level with its top when that is 50 or less.
QRect sizeLabelRect(const QRect &selection);

// The part of the selection that becomes the picture: 3 px in on every side,
// leaving out the outline and the handles. Null when nothing would be left.
QRect resultRect(const QRect &selection);

// A name chosen in the save dialog, with ".png" appended unless it already
// holds ".png" (in small letters) somewhere.
QString withPngSuffix(const QString &name);

} // namespace snap_geometry
