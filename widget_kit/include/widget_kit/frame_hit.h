#pragma once

#include <widget_kit/widget_kit_export.h>

#include <QPoint>
#include <QRect>
#include <Qt>

// Where a point lies on a frameless window's border, in the codes a native
// frame's hit test answers with. Pure functions, shared by the windows that
// resize themselves from their border or from a shadow around them.
namespace frame_hit {

enum HitCode {
    HTNOWHERE = 0,
    HTLEFT = 10,
    HTRIGHT = 11,
    HTTOP = 12,
    HTTOPLEFT = 13,
    HTTOPRIGHT = 14,
    HTBOTTOM = 15,
    HTBOTTOMLEFT = 16,
    HTBOTTOMRIGHT = 17,
};

// The hit code of `point` in `window` (right and bottom exclusive) with a
// border band of `band` pixels. Only resizable directions have edges.
WIDGET_KIT_EXPORT int nonClientHitTest(const QRect &window, const QPoint &point, bool widthResizable,
                                       bool heightResizable, int band);

// The window edges a hit code stands for (none for HTNOWHERE).
WIDGET_KIT_EXPORT Qt::Edges edgesOf(int hitCode);
// The resize cursor of a hit code; Qt::ArrowCursor for HTNOWHERE.
WIDGET_KIT_EXPORT Qt::CursorShape cursorOf(int hitCode);

// The geometry of a window whose `edges` were dragged from `start` to the
// global point `to`, never smaller than `minimum`: a side that would cross
// the minimum stops there, the opposite side stays where it was.
WIDGET_KIT_EXPORT QRect resizedGeometry(const QRect &start, Qt::Edges edges, const QPoint &to, const QSize &minimum);

} // namespace frame_hit
