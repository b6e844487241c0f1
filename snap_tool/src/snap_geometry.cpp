/*
 * Computes the rectangles of the capture's selection from points and rectangles alone, without a
 * widget or stored state. The handle numbers tie the functions together: the square at index i of
 * handleRects belongs to handle i + 1, which handleAt returns and resizedRect takes.
 */
#include "snap_geometry.h"

namespace snap_geometry {

// Sizes are plain coordinate differences, so the greater corner lies one past the last pixel:
// (2,3) and (10,8) give 8 x 5, and equal corners give an empty rectangle.
QRect normalRect(const QPoint &a, const QPoint &b)
{
    return QRect(qMin(a.x(), b.x()), qMin(a.y(), b.y()), qAbs(a.x() - b.x()), qAbs(a.y() - b.y()));
}

QRect movedRect(const QRect &rect, const QPoint &moveStart, QPoint &movePoint, const QSize &area)
{
    // Relies on moveStart lying inside rect, where the distance is start - left. With left 10,
    // start 15 and movePoint 2 the edge would land on -3, so movePoint becomes 5 and the edge 0.
    if (rect.left() + movePoint.x() - moveStart.x() < 0)
        movePoint.setX(qAbs(rect.left() - moveStart.x()));
    if (rect.top() + movePoint.y() - moveStart.y() < 0)
        movePoint.setY(qAbs(rect.top() - moveStart.y()));
    const int right = rect.left() + rect.width() - 1;
    const int bottom = rect.top() + rect.height() - 1;
    if (right + movePoint.x() - moveStart.x() > area.width())
        movePoint.setX(moveStart.x() + area.width() - right);
    if (bottom + movePoint.y() - moveStart.y() > area.height())
        movePoint.setY(moveStart.y() + area.height() - bottom);
    return rect.translated(movePoint - moveStart);
}

QRect resizedRect(const QRect &r, int handle, const QPoint &p)
{
    switch (handle) {
    case TopLeft:
        return normalRect(r.bottomRight(), p);
    case TopRight:
        return normalRect(r.bottomLeft(), p);
    case BottomRight:
        return normalRect(r.topLeft(), p);
    case BottomLeft:
        return normalRect(p, r.topRight());
    case TopMiddle:
        return QRect(r.left(), qMin(p.y(), r.bottom()), r.width(), qAbs(r.bottom() - p.y()));
    case BottomMiddle:
        return QRect(r.left(), qMin(r.top(), p.y()), r.width(), qAbs(p.y() - r.top()));
    // With left 10, a drag to x = 4 flips the rectangle to left 4, width 6; top and height stay.
    case RightMiddle:
        return QRect(qMin(r.left(), p.x()), r.top(), qAbs(r.left() - p.x()), r.height());
    case LeftMiddle:
        return QRect(qMin(p.x(), r.right()), r.top(), qAbs(r.right() - p.x()), r.height());
    default:
        return r;
    }
}

QVector<QRect> handleRects(const QRect &s)
{
    const int midX = (s.left() + s.right()) / 2;
    const int midY = (s.top() + s.bottom()) / 2;
    const QPoint marks[] = {
        {s.left(), s.top()},     {midX, s.top()},    {s.right(), s.top()},   {s.right(), midY},
        {s.right(), s.bottom()}, {midX, s.bottom()}, {s.left(), s.bottom()}, {s.left(), midY},
    };
    QVector<QRect> handles;
    for (const QPoint &mark : marks)
        handles << QRect(mark.x() - 2, mark.y() - 2, 6, 6);
    return handles;
}

// On a small selection the squares overlap, and the lower handle number wins.
int handleAt(const QVector<QRect> &handles, const QPoint &point)
{
    for (int i = 0; i < handles.size(); ++i) {
        if (handles.at(i).contains(point))
            return i + 1;
    }
    return NoHandle;
}

QRect sizeLabelRect(const QRect &selection)
{
    const int top = selection.top() <= 50 ? selection.top() : selection.top() - 50;
    return QRect(selection.left() + selection.width(), top, 118, 42);
}

QRect resultRect(const QRect &selection)
{
    // A side of 6 leaves 0, which is not valid; a side of 7 leaves one pixel.
    const QRect inner(selection.left() + 3, selection.top() + 3, selection.width() - 6, selection.height() - 6);
    return inner.isValid() ? inner : QRect();
}

QString withPngSuffix(const QString &name)
{
    return name.contains(QLatin1String(".png")) ? name : name + QLatin1String(".png");
}

} // namespace snap_geometry
