#pragma once

// Stands in for a compositing manager in screenshot programs: owns the X
// selection "_NET_WM_CM_S<n>" that window systems and toolkits look at, for as
// long as it lives. Header-only; the program links xcb.

#include <QByteArray>

#include <xcb/xcb.h>

#include <cstdlib>

namespace lumo_test {

class CompositorSelection
{
public:
    CompositorSelection()
    {
        int screenNumber = 0;
        m_connection = xcb_connect(nullptr, &screenNumber);
        if (xcb_connection_has_error(m_connection) != 0)
            return;
        xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
        for (int i = 0; i < screenNumber; ++i)
            xcb_screen_next(&screens);
        const QByteArray name = QByteArrayLiteral("_NET_WM_CM_S") + QByteArray::number(screenNumber);
        xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, static_cast<uint16_t>(name.size()), name.constData()),
            nullptr);
        if (atom == nullptr)
            return;
        const xcb_window_t window = xcb_generate_id(m_connection);
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, window, screens.data->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_set_selection_owner(m_connection, window, atom->atom, XCB_CURRENT_TIME);
        // A round trip: the server has handled the claim before anyone asks.
        std::free(
            xcb_get_selection_owner_reply(m_connection, xcb_get_selection_owner(m_connection, atom->atom), nullptr));
        std::free(atom);
    }
    ~CompositorSelection() { xcb_disconnect(m_connection); }
    CompositorSelection(const CompositorSelection &) = delete;
    CompositorSelection &operator=(const CompositorSelection &) = delete;

private:
    xcb_connection_t *m_connection = nullptr;
};

} // namespace lumo_test
