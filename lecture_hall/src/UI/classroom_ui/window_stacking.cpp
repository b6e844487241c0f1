#include "UI/classroom_ui/window_stacking.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QVector>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace {

struct ConnectionCloser
{
    void operator()(xcb_connection_t *connection) const { xcb_disconnect(connection); }
};

struct ReplyFree
{
    void operator()(void *reply) const { std::free(reply); }
};

template<typename Reply>
using ReplyPtr = std::unique_ptr<Reply, ReplyFree>;

xcb_atom_t atom(xcb_connection_t *connection, const QByteArray &name)
{
    ReplyPtr<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(name.size()), name.constData()), nullptr));
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

// Whether a window manager manages `window`: it then holds the window's
// ICCCM WM_STATE as normal (1) or iconic (3), and takes it away when the
// window is withdrawn.
bool managed(xcb_connection_t *connection, xcb_window_t window)
{
    const xcb_atom_t wmState = atom(connection, QByteArrayLiteral("WM_STATE"));
    if (wmState == XCB_ATOM_NONE)
        return false;
    ReplyPtr<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(connection, xcb_get_property(connection, 0, window, wmState, wmState, 0, 1), nullptr));
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4)
        return false;
    const uint32_t state = *static_cast<const uint32_t *>(xcb_get_property_value(reply.get()));
    return state == 1 || state == 3;
}

// A client message to the window manager, as the EWMH asks for a managed
// window's state. The send is checked: its answer comes once the server has
// handled the request. A request only flushed may still be unread when the
// connection closes right after, and the server then drops it unhandled.
bool sendStateRequest(xcb_connection_t *connection, xcb_window_t root, xcb_window_t window, xcb_atom_t state,
                      xcb_atom_t keepAbove, bool above)
{
    xcb_client_message_event_t request = {};
    request.response_type = XCB_CLIENT_MESSAGE;
    request.format = 32;
    request.window = window;
    request.type = state;
    request.data.data32[0] = above ? 1 : 0; // add, remove
    request.data.data32[1] = keepAbove;
    request.data.data32[2] = 0;
    // The source: a direct user action, the student's press of 置顶.
    request.data.data32[3] = 2;
    ReplyPtr<xcb_generic_error_t> error(xcb_request_check(
        connection, xcb_send_event_checked(connection, 0, root,
                                           XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                                           reinterpret_cast<const char *>(&request))));
    return !error;
}

// The state in the unmanaged window's own _NET_WM_STATE, the window's other
// states kept (Qt merges its own into them when it maps the window).
bool writeState(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t state, xcb_atom_t keepAbove, bool above)
{
    QVector<xcb_atom_t> states;
    ReplyPtr<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, state, XCB_ATOM_ATOM, 0, 1024), nullptr));
    if (reply && reply->format == 32) {
        const auto *atoms = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply.get()));
        const int count = xcb_get_property_value_length(reply.get()) / static_cast<int>(sizeof(xcb_atom_t));
        for (int i = 0; i < count; ++i) {
            if (atoms[i] != keepAbove)
                states << atoms[i];
        }
    }
    if (above)
        states << keepAbove;
    ReplyPtr<xcb_generic_error_t> error(xcb_request_check(
        connection, xcb_change_property_checked(connection, XCB_PROP_MODE_REPLACE, window, state, XCB_ATOM_ATOM, 32,
                                                static_cast<uint32_t>(states.size()), states.constData())));
    return !error;
}

} // namespace

namespace window_stacking {

bool askKeptAbove(QWidget *window, bool above)
{
    if (window == nullptr || QGuiApplication::platformName() != QLatin1String("xcb"))
        return false;
    QWindow *native = window->windowHandle();
    if (native == nullptr || native->winId() == 0)
        return false;
    int screenNumber = 0;
    std::unique_ptr<xcb_connection_t, ConnectionCloser> connection(xcb_connect(nullptr, &screenNumber));
    if (xcb_connection_has_error(connection.get()) != 0)
        return false;
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection.get()));
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i)
        xcb_screen_next(&screens);
    if (screens.rem == 0)
        return false;
    const xcb_atom_t state = atom(connection.get(), QByteArrayLiteral("_NET_WM_STATE"));
    const xcb_atom_t keepAbove = atom(connection.get(), QByteArrayLiteral("_NET_WM_STATE_ABOVE"));
    if (state == XCB_ATOM_NONE || keepAbove == XCB_ATOM_NONE)
        return false;
    const auto id = static_cast<xcb_window_t>(native->winId());
    if (managed(connection.get(), id))
        return sendStateRequest(connection.get(), screens.data->root, id, state, keepAbove, above);
    return writeState(connection.get(), id, state, keepAbove, above);
}

} // namespace window_stacking
