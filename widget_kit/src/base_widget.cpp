#include "widget_kit/base_widget.h"

#include "frame_hit.h"
#include "widget_kit/window_translucency.h"

#include <QMouseEvent>
#include <QWindow>

// The window system's frame would answer hit tests on the border itself; a
// frameless window on X11 or Wayland has to do it: this filter on the native
// window sees the mouse before any child widget does.
class BaseWidget::FrameFilter : public QObject
{
public:
    explicit FrameFilter(BaseWidget *owner)
        : QObject(owner)
        , m_owner(owner)
    {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *window = qobject_cast<QWindow *>(watched);
        if (window == nullptr || !m_owner->m_bHandleFrame)
            return false;
        switch (event->type()) {
        case QEvent::MouseMove: {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            if (m_trackedEdges != Qt::Edges()) {
                m_owner->setGeometry(frame_hit::resizedGeometry(m_trackStart, m_trackedEdges, mouse->globalPos(),
                                                                m_owner->minimumSize()));
                return true;
            }
            if (mouse->buttons() == Qt::NoButton)
                showCursor(window, m_owner->frameHitTest(mouse->globalPos()));
            return false;
        }
        case QEvent::MouseButtonPress: {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            const int hit = m_owner->frameHitTest(mouse->globalPos());
            if (mouse->button() != Qt::LeftButton || hit == frame_hit::HTNOWHERE)
                return false;
            // Where the window system will not resize for us, follow the mouse.
            if (!window->startSystemResize(frame_hit::edgesOf(hit))) {
                m_trackedEdges = frame_hit::edgesOf(hit);
                m_trackStart = m_owner->geometry();
            }
            return true;
        }
        case QEvent::MouseButtonRelease:
            if (m_trackedEdges == Qt::Edges())
                return false;
            m_trackedEdges = {};
            return true;
        case QEvent::Leave:
            showCursor(window, frame_hit::HTNOWHERE);
            return false;
        default:
            return false;
        }
    }

private:
    void showCursor(QWindow *window, int hit)
    {
        if (hit != frame_hit::HTNOWHERE) {
            window->setCursor(frame_hit::cursorOf(hit));
            m_cursorSet = true;
        } else if (m_cursorSet) {
            window->setCursor(m_owner->cursor());
            m_cursorSet = false;
        }
    }

    BaseWidget *m_owner;
    bool m_cursorSet = false;
    Qt::Edges m_trackedEdges;
    QRect m_trackStart;
};

BaseWidget::BaseWidget(QWidget *parent)
    : QWidget(parent)
    , m_pFrameFilter(new FrameFilter(this))
{
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    // Qt shows a tool tip only in the active window, and activation does not
    // stay with these windows: their shadow strips are windows of their own,
    // which a platform may activate as they show, and a window that hides
    // (the classroom) leaves none active where no window manager hands
    // activation on. Tool tips show whichever window is active.
    setAttribute(Qt::WA_AlwaysShowToolTips);
}

BaseWidget::~BaseWidget()
{
    // The native window outlives this part of the object and still sends
    // events while it goes.
    if (QWindow *window = windowHandle())
        window->removeEventFilter(m_pFrameFilter);
}

void BaseWidget::setCursor(bool handleFrame)
{
    m_bHandleFrame = handleFrame;
}

void BaseWidget::setBorderWidth(long width)
{
    m_nBorderWidth = width;
}

void BaseWidget::setWidgetBorderless(const QWidget *)
{}

void BaseWidget::windowBorderless()
{}

int BaseWidget::frameHitTest(const QPoint &globalPos) const
{
    return frame_hit::nonClientHitTest(frameGeometry(), globalPos, minimumWidth() != maximumWidth(),
                                       minimumHeight() != maximumHeight(), static_cast<int>(m_nBorderWidth));
}

void BaseWidget::showEvent(QShowEvent *event)
{
    if (QWindow *window = windowHandle()) {
        window->removeEventFilter(m_pFrameFilter);
        window->installEventFilter(m_pFrameFilter);
    }
    QWidget::showEvent(event);
}

void BaseWidget::setVisible(bool visible)
{
    if (visible)
        WindowTranslucency::confirmBeforeFirstShow(*this);
    QWidget::setVisible(visible);
}
