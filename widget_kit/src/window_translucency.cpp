#include "widget_kit/window_translucency.h"

#include <QByteArray>
#include <QColor>
#include <QGuiApplication>
#include <QPainter>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace {

struct ConnectionCloser
{
    void operator()(xcb_connection_t *connection) const { xcb_disconnect(connection); }
};

// A compositing manager owns the selection "_NET_WM_CM_S<screen>" (EWMH).
bool compositingManagerRunning()
{
    int screen = 0;
    std::unique_ptr<xcb_connection_t, ConnectionCloser> connection(xcb_connect(nullptr, &screen));
    if (xcb_connection_has_error(connection.get()) != 0)
        return false;
    const QByteArray name = QByteArrayLiteral("_NET_WM_CM_S") + QByteArray::number(screen);
    const xcb_intern_atom_cookie_t atomCookie =
        xcb_intern_atom(connection.get(), 0, static_cast<uint16_t>(name.size()), name.constData());
    xcb_intern_atom_reply_t *atomReply = xcb_intern_atom_reply(connection.get(), atomCookie, nullptr);
    if (atomReply == nullptr)
        return false;
    const xcb_atom_t atom = atomReply->atom;
    std::free(atomReply);
    const xcb_get_selection_owner_cookie_t ownerCookie = xcb_get_selection_owner(connection.get(), atom);
    xcb_get_selection_owner_reply_t *ownerReply = xcb_get_selection_owner_reply(connection.get(), ownerCookie, nullptr);
    if (ownerReply == nullptr)
        return false;
    const bool owned = ownerReply->owner != XCB_NONE;
    std::free(ownerReply);
    return owned;
}

} // namespace

bool WindowTranslucency::available()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return true;
    return compositingManagerRunning();
}

const char *WindowTranslucency::borderColour()
{
    return "#D0D3D6";
}

void WindowTranslucency::paintOpaqueFrame(QPainter &painter, const QWidget &window)
{
    painter.fillRect(window.rect(), Qt::white);
    painter.setPen(QColor(QLatin1String(borderColour())));
    painter.drawRect(window.rect().adjusted(0, 0, -1, -1));
}
