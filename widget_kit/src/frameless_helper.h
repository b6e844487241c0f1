#pragma once

#include <QHash>
#include <QObject>
#include <QPoint>
#include <QRect>

class QWidget;
class QMouseEvent;
class QHoverEvent;

// Where a point lies on a frame: bit 0 any edge, then left, right, top,
// bottom and the four corners.
struct EdgeHitFlags
{
    enum Bit : quint16 {
        OnEdge = 0x001,
        Left = 0x002,
        Right = 0x004,
        Top = 0x008,
        Bottom = 0x010,
        TopLeft = 0x020,
        BottomLeft = 0x040,
        TopRight = 0x080,
        BottomRight = 0x100,
        All = 0x1FF,
    };
    quint16 bits = 0;

    bool has(Bit bit) const { return (bits & bit) != 0; }
    void reset() { bits &= static_cast<quint16>(~All); }
    // Locates (x, y) in `frame` with a band of `band` pixels, both ends of
    // each range included.
    void locate(const QPoint &point, const QRect &frame, int band);
};

class CUINcWidgetData;

// Moves and resizes frameless widgets with the mouse: dragging inside moves,
// dragging a border band resizes (never below the minimum size), and the band
// shows the resize cursors. One filter may serve several widgets.
class CUINcFramelessHelper : public QObject
{
public:
    explicit CUINcFramelessHelper(QObject *parent = nullptr);
    ~CUINcFramelessHelper() override;

    void attachWidget(QWidget *widget);
    void detachWidget(QWidget *widget);
    void setWidgetMovable(bool movable);
    void setWidgetResizable(bool resizable);
    // The border band of every filter; 0 leaves it as it is.
    static void setBorderWidth(int width);
    static int borderWidth();
    void setCursor(QWidget *widget, int cursorMode);

    bool isMovable() const { return (m_flags & 0x01) != 0; }
    bool isResizable() const { return (m_flags & 0x02) != 0; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QHash<QWidget *, CUINcWidgetData *> m_widgets;
    quint8 m_flags = 0x03;
    static int s_borderWidth;
};

// The state of one served widget.
class CUINcWidgetData
{
public:
    CUINcWidgetData(const CUINcFramelessHelper *helper, QWidget *widget);

    void handleMouseEvent(QMouseEvent *event);
    void handleHoverMove(const QPoint &globalPos);
    void handleLeave();
    void handleResize();
    void setCursorMode(int mode) { m_cursorMode = mode; }

private:
    void refreshCursor(const QPoint &globalPos);
    void dragResize(const QPoint &globalPos);
    void setShape(Qt::CursorShape shape);
    void unsetShape();

    int m_cursorMode = 3; // bit 0: horizontal resize cursor allowed, bit 1: vertical
    const CUINcFramelessHelper *m_helper;
    QWidget *m_widget;
    QPoint m_dragOffset;
    EdgeHitFlags m_pressedEdges;
    EdgeHitFlags m_hoverEdges;
    bool m_leftButtonDown = false;
    bool m_cursorChanged = false;
};
