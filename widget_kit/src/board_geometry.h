#pragma once

#include <QPoint>
#include <QPointF>
#include <QRect>

// The geometry of the drawing board's shapes: distances and triangles used to
// draw arrows and to find the shape under the rubber.
namespace board_geometry {

// Distance from `p` to the segment a-b.
double segmentDistance(const QPointF &p, const QPointF &a, const QPointF &b);

// Whether `p` lies in the triangle a-b-c, edges included (single precision).
bool pointInTriangle(const QPointF &a, const QPointF &b, const QPointF &c, const QPointF &p);

struct ArrowTriangles
{
    QPoint head[3];  // 18 px long and 18 px wide, its tip at the end point
    QPoint shaft[3]; // 6 px wide at the head, narrowing to the start point
};
ArrowTriangles arrowTriangles(const QPoint &start, const QPoint &end);

// The rectangle spanned by two corners (left/top the smaller coordinates).
QRect spannedRect(const QPoint &a, const QPoint &b);

// The position drawn for a point stored at scale 1 (truncated toward zero).
QPoint scaled(const QPoint &point, double scaleX, double scaleY);

} // namespace board_geometry
