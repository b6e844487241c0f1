/*
 * Works out plane geometry for points, segments, triangles and arrows without keeping any state.
 * The distance and triangle tests take floating-point positions, while the arrow, the spanned
 * rectangle and the scaled point come out in whole pixels. Those pixels depend on where each term
 * is truncated, so regrouping a formula can move a corner by one.
 */
#include "board_geometry.h"

#include <QtMath>

namespace board_geometry {

namespace {

// The cast drops the fraction toward zero: 3.5 gives 3 and -3.5 gives -3, where a floor would give
// -4.
int trunc(double value)
{
    return static_cast<int>(value);
}

double length(const QPointF &v)
{
    return qSqrt(v.x() * v.x() + v.y() * v.y());
}

} // namespace

double segmentDistance(const QPointF &p, const QPointF &a, const QPointF &b)
{
    const double toB = length(b - p);
    const double toA = length(a - p);
    const double side = length(a - b);
    constexpr double tiny = 0.00001;
    if (toB <= tiny || toA <= tiny)
        return 0.0;
    // Both ends coincide, so the distance to either will do; this also keeps the division by side
    // below away from zero.
    if (side <= tiny)
        return toB;
    // An obtuse angle at a or b: the nearest point is that end.
    if (toB * toB >= toA * toA + side * side)
        return toA;
    // With a (0,0), b (10,0) and p (13,4), toA squared is 185 against 25 + 100, so the answer is
    // toB, 5.
    if (toA * toA >= toB * toB + side * side)
        return toB;
    // Otherwise the height over the segment, from the triangle's area (Heron).
    const double s = (toA + toB + side) / 2.0;
    // Sides 5, 5 and 6 give s = 8, area 12 and a height of 2 * 12 / 6 = 4.
    const double area = qSqrt(s * (s - toA) * (s - toB) * (s - side));
    return 2.0 * area / side;
}

bool pointInTriangle(const QPointF &a, const QPointF &b, const QPointF &c, const QPointF &p)
{
    // Writes p as a + u * (c - a) + w * (b - a) and solves for u and w by dot products; p is
    // inside when neither is negative and their sum is at most 1.
    const float ex = float(c.x() - a.x()), ey = float(c.y() - a.y());
    const float fx = float(b.x() - a.x()), fy = float(b.y() - a.y());
    const float gx = float(p.x() - a.x()), gy = float(p.y() - a.y());
    const float ee = ex * ex + ey * ey;
    const float ef = ex * fx + ey * fy;
    const float eg = ex * gx + ey * gy;
    const float ff = fx * fx + fy * fy;
    const float fg = fx * gx + fy * gy;
    const float denominator = ee * ff - ef * ef;
    if (denominator == 0.0f)
        return false; // a degenerate triangle covers no area
    const float k = 1.0f / denominator;
    const float u = (ff * eg - ef * fg) * k;
    const float w = (ee * fg - ef * eg) * k;
    return u >= 0.0f && u <= 1.0f && w >= 0.0f && w <= 1.0f && u + w <= 1.0f;
}

ArrowTriangles arrowTriangles(const QPoint &start, const QPoint &end)
{
    const int x1 = end.x(), y1 = end.y();
    // Equal points give an angle of 0, so the arrow then points right.
    const double theta = qAtan2(double(y1 - start.y()), double(x1 - start.x()));
    const double c = qCos(theta), s = qSin(theta);
    ArrowTriangles arrow;
    arrow.head[0] = end;
    // From (0,0) to (100,0) the back corners of the head are (82,9) and (82,-9).
    arrow.head[1] = QPoint(x1 - trunc(18 * c + 9 * s), y1 - trunc(18 * s - 9 * c));
    arrow.head[2] = QPoint(x1 - trunc(18 * c - 9 * s), y1 - trunc(9 * c + 18 * s));
    arrow.shaft[0] = start;
    // The shaft's wide end is the head's back edge with each corner moved 6 px inward, here (82,3)
    // and (82,-3).
    arrow.shaft[1] = QPoint(x1 - trunc(18 * c + 9 * s) + trunc(6 * s), y1 - trunc(6 * c) - trunc(18 * s - 9 * c));
    arrow.shaft[2] = QPoint(x1 - trunc(trunc(6 * s) + 18 * c - 9 * s), y1 - trunc(9 * c + 18 * s) + trunc(6 * c));
    return arrow;
}

QRect spannedRect(const QPoint &a, const QPoint &b)
{
    // Corners (10,5) and (4,9) give left 4, top 5, width 6 and height 4; corners sharing a
    // coordinate give a side of zero.
    return QRect(qMin(a.x(), b.x()), qMin(a.y(), b.y()), qAbs(a.x() - b.x()), qAbs(a.y() - b.y()));
}

QPoint scaled(const QPoint &point, double scaleX, double scaleY)
{
    return QPoint(trunc(point.x() * scaleX), trunc(point.y() * scaleY));
}

} // namespace board_geometry
