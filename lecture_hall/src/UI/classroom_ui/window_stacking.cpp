#include "UI/classroom_ui/window_stacking.h"

#include <QByteArray>
#include <QGuiApplication>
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

xcb_atom_t atom(xcb_connection_t *connection, const QByteArray &name)
{
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(name.size()), name.constData()), nullptr);
    if (reply == nullptr)
        return XCB_ATOM_NONE;
    const xcb_atom_t found = reply->atom;
    std::free(reply);
    return found;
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

    xcb_client_message_event_t request = {};
    request.response_type = XCB_CLIENT_MESSAGE;
    request.format = 32;
    request.window = static_cast<xcb_window_t>(native->winId());
    request.type = state;
    request.data.data32[0] = above ? 1 : 0; // add, remove
    request.data.data32[1] = keepAbove;
    request.data.data32[2] = 0;
    // Sent as a direct user action (the student's press of 置顶): openbox
    // leaves an application's own request for the above state unanswered.
    request.data.data32[3] = 2;
    xcb_send_event(connection.get(), 0, screens.data->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&request));
    xcb_flush(connection.get());
    return true;
}

} // namespace window_stacking
