/*
 * Lets the mouse move and resize widgets that have no native frame. The helper filters the events
 * of each attached widget and passes them to that widget's CUINcWidgetData, which remembers the
 * press and does the work. A press records the edges under the pointer and the grab offset; later
 * moves then resize or move the widget until the left button is released. Without a pressed
 * button, moves only update the cursor. Movability and resizability are set per helper, while the
 * border width is shared by all helpers.
 */
#include "frameless_helper.h"

#include <QGuiApplication>
#include <QHoverEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QWidget>

int CUINcFramelessHelper::s_borderWidth = 6;

// A corner sets its own bit, both of its sides and OnEdge, so top left gives 0x001 + 0x002 + 0x008
// + 0x020 = 0x02B. With x 100, width 200 and a band of 6, left covers 100 to 106 and right covers
// 294 to 300.
void EdgeHitFlags::locate(const QPoint &point, const QRect &frame, int band)
{
    // The loop below only adds bits, so those of the previous point have to go first.
    reset();
    const int x = point.x();
    const int y = point.y();
    const int fx = frame.x();
    const int fy = frame.y();
    const bool left = fx <= x && x <= fx + band;
    const bool right = fx + frame.width() - band <= x && x <= fx + frame.width();
    const bool top = fy <= y && y <= fy + band;
    const bool bottom = fy + frame.height() - band <= y && y <= fy + frame.height();
    const struct
    {
        bool on;
        Bit bit;
    } sides[] = {{left, Left},
                 {right, Right},
                 {top, Top},
                 {bottom, Bottom},
                 {left && top, TopLeft},
                 {left && bottom, BottomLeft},
                 {right && top, TopRight},
                 {right && bottom, BottomRight},
                 {left || right || top || bottom, OnEdge}};
    for (const auto &side : sides) {
        if (side.on)
            bits |= side.bit;
    }
}

CUINcFramelessHelper::CUINcFramelessHelper(QObject *parent)
    : QObject(parent)
{}

// Deletes the per-widget records, not the widgets, which belong to their own parents.
CUINcFramelessHelper::~CUINcFramelessHelper()
{
    qDeleteAll(m_widgets);
}

// Attaching a widget again is ignored, which keeps its existing record, including a drag in
// progress and its cursor mode.
void CUINcFramelessHelper::attachWidget(QWidget *widget)
{
    if (widget == nullptr || m_widgets.contains(widget))
        return;
    m_widgets.insert(widget, new CUINcWidgetData(this, widget));
    widget->installEventFilter(this);
}

// For a widget that was not attached, null included, take gives null and the method ends before
// the pointer is used.
void CUINcFramelessHelper::detachWidget(QWidget *widget)
{
    CUINcWidgetData *data = m_widgets.take(widget);
    if (data == nullptr)
        return;
    widget->removeEventFilter(this);
    delete data;
}

void CUINcFramelessHelper::setWidgetMovable(bool movable)
{
    m_flags = movable ? (m_flags | 0x01) : (m_flags & ~0x01);
}

void CUINcFramelessHelper::setWidgetResizable(bool resizable)
{
    m_flags = resizable ? (m_flags | 0x02) : (m_flags & ~0x02);
}

void CUINcFramelessHelper::setBorderWidth(int width)
{
    if (width != 0)
        s_borderWidth = width;
}

int CUINcFramelessHelper::borderWidth()
{
    return s_borderWidth;
}

// Mode 1 allows the left and right cursor, 2 the top and bottom one, 3 both; corners need any
// value but 0. The mode affects the cursor alone, not whether an edge can be dragged.
void CUINcFramelessHelper::setCursor(QWidget *widget, int cursorMode)
{
    if (CUINcWidgetData *data = m_widgets.value(widget))
        data->setCursorMode(cursorMode);
}

// Returns false in every case, so the widget still handles its events itself. The cast holds
// because attachWidget installs the filter on widgets only.
bool CUINcFramelessHelper::eventFilter(QObject *watched, QEvent *event)
{
    CUINcWidgetData *data = m_widgets.value(static_cast<QWidget *>(watched));
    if (data == nullptr)
        return false;
    switch (event->type()) {
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
        data->handleMouseEvent(static_cast<QMouseEvent *>(event));
        break;
    case QEvent::HoverMove: {
        const auto *hover = static_cast<QHoverEvent *>(event);
        // Hover positions are relative to the widget, while the edges are tested against
        // frameGeometry, hence the mapping to global coordinates.
        data->handleHoverMove(static_cast<QWidget *>(watched)->mapToGlobal(hover->pos()));
        break;
    }
    case QEvent::Leave:
        data->handleLeave();
        break;
    case QEvent::Resize:
        data->handleResize();
        break;
    default:
        break;
    }
    return false;
}

CUINcWidgetData::CUINcWidgetData(const CUINcFramelessHelper *helper, QWidget *widget)
    : m_helper(helper)
    , m_widget(widget)
{
    // Without tracking, Qt sends move events only while a button is down, and the cursor could not
    // change before a press.
    widget->setMouseTracking(true);
    widget->setAttribute(Qt::WA_Hover, true);
}

void CUINcWidgetData::handleMouseEvent(QMouseEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (event->button() == Qt::LeftButton) {
            m_leftButtonDown = true;
            const QRect frame = m_widget->frameGeometry();
            // The edges are fixed at the press, so a resize goes on with the same edge after the
            // pointer has left the band.
            m_pressedEdges.locate(event->globalPos(), frame, CUINcFramelessHelper::borderWidth());
            // Keeps the grabbed spot under the pointer: a press at (150, 120) on a frame at (100,
            // 100) stores (50, 20), and a move to (200, 130) puts the frame at (150, 110).
            m_dragOffset = event->globalPos() - frame.topLeft();
        }
        break;
    case QEvent::MouseButtonRelease:
        if (event->button() == Qt::LeftButton) {
            m_leftButtonDown = false;
            m_pressedEdges.reset();
        }
        break;
    case QEvent::MouseMove:
        if (m_leftButtonDown) {
            // With resizing off, a drag that began on the border moves the widget like any other.
            if (m_helper->isResizable() && m_pressedEdges.has(EdgeHitFlags::OnEdge))
                dragResize(event->globalPos());
            else if (m_helper->isMovable())
                m_widget->move(event->globalPos() - m_dragOffset);
        } else if (m_helper->isResizable()) {
            refreshCursor(event->globalPos());
        }
        break;
    default:
        break;
    }
}

void CUINcWidgetData::handleHoverMove(const QPoint &globalPos)
{
    if (m_helper->isResizable())
        refreshCursor(globalPos);
}

void CUINcWidgetData::handleLeave()
{
    // During a drag the pointer may run ahead of the widget, and the cursor must not flicker back
    // then.
    if (!m_leftButtonDown)
        m_widget->unsetCursor();
}

void CUINcWidgetData::handleResize()
{
    const QRect frame = m_widget->frameGeometry();
    const QList<QScreen *> screens = QGuiApplication::screens();
    if (screens.size() > 1 && m_widget->screen() == screens.at(1) && frame.x() > 0)
        m_dragOffset += screens.at(1)->availableGeometry().topLeft();
    m_dragOffset -= frame.topLeft();
}

void CUINcWidgetData::refreshCursor(const QPoint &globalPos)
{
    // A maximized or full-screen widget offers no border to drag, so no resize cursor is chosen.
    if (m_widget->isFullScreen() || m_widget->isMaximized()) {
        if (m_cursorChanged)
            m_widget->unsetCursor();
        return;
    }
    m_hoverEdges.locate(globalPos, m_widget->frameGeometry(), CUINcFramelessHelper::borderWidth());
    const EdgeHitFlags &at = m_hoverEdges;
    // Corners are tested before sides, since a corner point has its side bits set too and would
    // otherwise get a side's cursor.
    if (at.has(EdgeHitFlags::TopLeft) || at.has(EdgeHitFlags::BottomRight)) {
        if (m_cursorMode != 0)
            setShape(Qt::SizeFDiagCursor);
    } else if (at.has(EdgeHitFlags::TopRight) || at.has(EdgeHitFlags::BottomLeft)) {
        if (m_cursorMode != 0)
            setShape(Qt::SizeBDiagCursor);
    } else if (at.has(EdgeHitFlags::Left) || at.has(EdgeHitFlags::Right)) {
        if (m_cursorMode & 0x01)
            setShape(Qt::SizeHorCursor);
    } else if (at.has(EdgeHitFlags::Top) || at.has(EdgeHitFlags::Bottom)) {
        if (m_cursorMode & 0x02)
            setShape(Qt::SizeVerCursor);
    } else {
        unsetShape();
    }
}

void CUINcWidgetData::setShape(Qt::CursorShape shape)
{
    m_widget->setCursor(QCursor(shape));
    m_cursorChanged = true;
}

// The flag limits this to a cursor that setShape put there, so moving about inside leaves a cursor
// set by the widget itself alone.
void CUINcWidgetData::unsetShape()
{
    if (m_cursorChanged) {
        m_widget->unsetCursor();
        m_cursorChanged = false;
    }
}

// Starts from the current frame at each move and replaces only the pressed edges with the
// pointer's position. As in refreshCursor, the corners have to be tested before the sides.
void CUINcWidgetData::dragResize(const QPoint &globalPos)
{
    const QRect start = m_widget->frameGeometry();
    int left = start.left();
    int top = start.top();
    int right = start.right();
    int bottom = start.bottom();
    const EdgeHitFlags &at = m_pressedEdges;
    if (at.has(EdgeHitFlags::TopLeft)) {
        left = globalPos.x();
        top = globalPos.y();
    } else if (at.has(EdgeHitFlags::BottomLeft)) {
        left = globalPos.x();
        bottom = globalPos.y();
    } else if (at.has(EdgeHitFlags::TopRight)) {
        right = globalPos.x();
        top = globalPos.y();
    } else if (at.has(EdgeHitFlags::BottomRight)) {
        right = globalPos.x();
        bottom = globalPos.y();
    } else if (at.has(EdgeHitFlags::Left)) {
        left = globalPos.x();
    } else if (at.has(EdgeHitFlags::Right)) {
        right = globalPos.x();
    } else if (at.has(EdgeHitFlags::Top)) {
        top = globalPos.y();
    } else if (at.has(EdgeHitFlags::Bottom)) {
        bottom = globalPos.y();
    }

    QRect target(QPoint(left, top), QPoint(right, bottom));
    // Pulling an edge past the opposite one turns the rectangle inside out; that step is dropped
    // and the widget keeps its size.
    if (!target.isValid())
        return;
    // An unchanged left edge means the right one was dragged. The dragged edge returns to its
    // current place instead of stopping at the minimum: with 100 to 299, a minimum of 150 and the
    // pointer at 200, the width would be 101, so right goes back to 299.
    if (target.width() < m_widget->minimumWidth()) {
        if (left == start.left())
            target.setRight(start.right());
        else
            target.setLeft(start.left());
    }
    if (target.height() < m_widget->minimumHeight()) {
        if (top == start.top())
            target.setBottom(start.bottom());
        else
            target.setTop(start.top());
    }
    // The rectangle came from frameGeometry, which equals geometry for a widget without a window
    // frame.
    m_widget->setGeometry(target);
}
