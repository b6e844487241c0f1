/*
 * Decides whether a window can have a translucent background and gives it an opaque frame where it
 * cannot. On X11 the decision depends on a running compositing manager. The result is kept in the
 * widget's WA_TranslucentBackground attribute, which the frame's event filter and the shadow
 * painting read later.
 */
#include "widget_kit/window_translucency.h"

#include "nine_patch.h"

#include <QByteArray>
#include <QColor>
#include <QEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace {

// Closes the connection on each return path. xcb_connect returns an object even when it fails, and
// that one has to be disconnected too.
struct ConnectionCloser
{
    void operator()(xcb_connection_t *connection) const { xcb_disconnect(connection); }
};

// A compositing manager owns the selection "_NET_WM_CM_S<screen>" (EWMH).
bool compositingManagerRunning()
{
    // Receives the display's default screen number; screen 0 makes the selection name
    // "_NET_WM_CM_S0".
    int screen = 0;
    std::unique_ptr<xcb_connection_t, ConnectionCloser> connection(xcb_connect(nullptr, &screen));
    if (xcb_connection_has_error(connection.get()) != 0)
        return false;
    const QByteArray name = QByteArrayLiteral("_NET_WM_CM_S") + QByteArray::number(screen);
    // The 0 asks the server to create the atom if it does not exist, in which case the selection
    // has no owner.
    const xcb_intern_atom_cookie_t atomCookie =
        xcb_intern_atom(connection.get(), 0, static_cast<uint16_t>(name.size()), name.constData());
    xcb_intern_atom_reply_t *atomReply = xcb_intern_atom_reply(connection.get(), atomCookie, nullptr);
    if (atomReply == nullptr)
        return false;
    const xcb_atom_t atom = atomReply->atom;
    // Replies are allocated with malloc and belong to the caller.
    std::free(atomReply);
    const xcb_get_selection_owner_cookie_t ownerCookie = xcb_get_selection_owner(connection.get(), atom);
    xcb_get_selection_owner_reply_t *ownerReply = xcb_get_selection_owner_reply(connection.get(), ownerCookie, nullptr);
    if (ownerReply == nullptr)
        return false;
    const bool owned = ownerReply->owner != XCB_NONE;
    std::free(ownerReply);
    return owned;
}

// Paints the opaque frame of a window that cannot be translucent at the start
// of each of its paint events: over the background Qt painted (which a style
// sheet often makes "transparent", and an opaque window shows transparent as
// black), under the window's own painting and its children.
class OpaqueFramePainter : public QObject
{
public:
    explicit OpaqueFramePainter(QWidget *window)
        : QObject(window)
    {
        setObjectName(name());
    }

    static QString name() { return QStringLiteral("opaqueFramePainter"); }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched == parent()) {
            auto *window = static_cast<QWidget *>(watched);
            // Checked at each paint, because a later setTranslucentBackground may grant
            // translucency while the filter stays installed.
            if (!window->testAttribute(Qt::WA_TranslucentBackground)) {
                // The inner scope ends this painter before the window's own paintEvent opens
                // another on the same widget.
                QPainter painter(window);
                WindowTranslucency::paintOpaqueFrame(painter, *window);
            }
        }
        return false;
    }
};

void paintOpaqueFrameFirst(QWidget &window)
{
    // The object name marks a window that already has the filter, so repeated calls do not add a
    // second.
    if (window.findChild<QObject *>(OpaqueFramePainter::name(), Qt::FindDirectChildrenOnly) != nullptr)
        return;
    window.installEventFilter(new OpaqueFramePainter(&window));
}

} // namespace

bool WindowTranslucency::available()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return true;
    return compositingManagerRunning();
}

bool WindowTranslucency::setTranslucentBackground(QWidget &widget)
{
    // A child widget is blended inside its window and needs no compositing manager.
    const bool translucent = !widget.isWindow() || available();
    widget.setAttribute(Qt::WA_TranslucentBackground, translucent);
    if (!translucent) {
        // Translucency turned the system background off; an opaque window
        // has one again.
        widget.setAttribute(Qt::WA_NoSystemBackground, false);
        paintOpaqueFrameFirst(widget);
    }
    return translucent;
}

void WindowTranslucency::confirmBeforeFirstShow(QWidget &window)
{
    // Asks again because the compositing manager may have stopped since the attribute was set.
    // This has to happen before the native window exists, as an X11 window gets its visual on
    // creation.
    if (window.isWindow() && !window.testAttribute(Qt::WA_WState_Created) &&
        window.testAttribute(Qt::WA_TranslucentBackground))
        setTranslucentBackground(window);
}

bool WindowTranslucency::isTranslucent(const QWidget &widget)
{
    return widget.testAttribute(Qt::WA_TranslucentBackground);
}

const char *WindowTranslucency::borderColour()
{
    return "#D0D3D6";
}

void WindowTranslucency::paintOpaqueFrame(QPainter &painter, const QWidget &window)
{
    painter.fillRect(window.rect(), Qt::white);
    painter.setPen(QColor(QLatin1String(borderColour())));
    // A one-pixel outline reaches one pixel past the given width and height, so both are reduced:
    // a window 100 wide has its lines at columns 0 and 99.
    painter.drawRect(window.rect().adjusted(0, 0, -1, -1));
}

void WindowTranslucency::paintShadow(QPainter &painter, const QWidget &window, const QPixmap &shadow, int border)
{
    // An opaque window has no see-through margin for a shadow to fall on.
    if (isTranslucent(window))
        drawNinePatch(painter, window.rect(), shadow, border);
}
