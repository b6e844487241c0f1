/*
 * Turns a point near a window's border into a native hit code, and that code into the edges to
 * drag and the cursor to show. resizedGeometry completes the path by computing the new rectangle
 * from the dragged edges. The functions keep no state, so a caller holds the starting rectangle
 * and the edges itself.
 */
#include "frame_hit.h"

namespace frame_hit {

int nonClientHitTest(const QRect &window, const QPoint &point, bool widthResizable, bool heightResizable, int band)
{
    // Right and bottom as a native window rectangle gives them: one past the
    // last pixel.
    const int left = window.left();
    const int top = window.top();
    const int right = window.left() + window.width();
    const int bottom = window.top() + window.height();
    const int x = point.x();
    const int y = point.y();
    const bool inLeft = left <= x && x < left + band;
    const bool inRight = right - band <= x && x < right;
    const bool inTop = top <= y && y < top + band;
    const bool inBottom = bottom - band <= y && y < bottom;

    // Later tests overwrite earlier ones, so corners come last and win over sides. For a window at
    // 0 that is 100 wide with a band of 5, x from 0 to 4 is left and 95 to 99 is right. If only
    // the width is resizable, a corner point still reports its left or right side.
    int result = HTNOWHERE;
    if (widthResizable) {
        if (inLeft)
            result = HTLEFT;
        if (inRight)
            result = HTRIGHT;
    }
    if (heightResizable) {
        if (inBottom)
            result = HTBOTTOM;
        if (inTop)
            result = HTTOP;
    }
    if (widthResizable && heightResizable) {
        if (inLeft && inBottom)
            result = HTBOTTOMLEFT;
        if (inRight && inBottom)
            result = HTBOTTOMRIGHT;
        if (inLeft && inTop)
            result = HTTOPLEFT;
        if (inRight && inTop)
            return HTTOPRIGHT;
    }
    return result;
}

Qt::Edges edgesOf(int hitCode)
{
    switch (hitCode) {
    case HTLEFT:
        return Qt::LeftEdge;
    case HTRIGHT:
        return Qt::RightEdge;
    case HTTOP:
        return Qt::TopEdge;
    case HTBOTTOM:
        return Qt::BottomEdge;
    case HTTOPLEFT:
        return Qt::TopEdge | Qt::LeftEdge;
    case HTTOPRIGHT:
        return Qt::TopEdge | Qt::RightEdge;
    case HTBOTTOMLEFT:
        return Qt::BottomEdge | Qt::LeftEdge;
    case HTBOTTOMRIGHT:
        return Qt::BottomEdge | Qt::RightEdge;
    default:
        return {};
    }
}

Qt::CursorShape cursorOf(int hitCode)
{
    switch (hitCode) {
    case HTLEFT:
    case HTRIGHT:
        return Qt::SizeHorCursor;
    case HTTOP:
    case HTBOTTOM:
        return Qt::SizeVerCursor;
    case HTTOPLEFT:
    case HTBOTTOMRIGHT:
        return Qt::SizeFDiagCursor;
    case HTTOPRIGHT:
    case HTBOTTOMLEFT:
        return Qt::SizeBDiagCursor;
    default:
        return Qt::ArrowCursor;
    }
}

// The edge opposite the dragged one stays put, and the dragged one stops at the minimum size. The
// +1 and -1 are there because QRect's right and bottom are the last pixel inside: with left 100,
// right 299 and a minimum width of 120, left stops at 180, and 180 to 299 is 120 pixels.
QRect resizedGeometry(const QRect &start, Qt::Edges edges, const QPoint &to, const QSize &minimum)
{
    QRect target = start;
    if (edges & Qt::LeftEdge)
        target.setLeft(qMin(to.x(), start.right() + 1 - minimum.width()));
    if (edges & Qt::RightEdge)
        target.setRight(qMax(to.x(), start.left() - 1 + minimum.width()));
    if (edges & Qt::TopEdge)
        target.setTop(qMin(to.y(), start.bottom() + 1 - minimum.height()));
    if (edges & Qt::BottomEdge)
        target.setBottom(qMax(to.y(), start.top() - 1 + minimum.height()));
    return target;
}

} // namespace frame_hit
