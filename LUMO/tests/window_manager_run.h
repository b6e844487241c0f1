#pragma once

// A window manager on the test's X screen, for as long as the object lives:
// started from the program named in LUMO_WINDOW_MANAGER (none when it is not
// set), taken as running once it owns the screen's "WM_S<n>" selection, as
// every window manager does, and stopped by its pid when the object goes.
// Header-only; the program links xcb.

#include <test_support/wait_for.h>

#include <QByteArray>
#include <QProcess>
#include <QString>

#include <xcb/xcb.h>

#include <cstdlib>

namespace shell_test {

class WindowManagerRun
{
public:
    WindowManagerRun()
    {
        m_program = qEnvironmentVariable("LUMO_WINDOW_MANAGER");
        if (m_program.isEmpty())
            return;
        m_process.setProcessChannelMode(QProcess::ForwardedChannels);
        // No session manager: the test's X screen is all it needs.
        m_process.start(m_program, {QStringLiteral("--sm-disable")});
        if (!m_process.waitForStarted()) {
            m_fault = m_program + QStringLiteral(" did not start: ") + m_process.errorString();
            return;
        }
        if (!lumo_test::waitFor([this] { return m_process.state() != QProcess::Running || managed(); },
                                lumo_test::kWaitMs) ||
            !managed())
            m_fault = m_program + QStringLiteral(" never took the window manager's selection");
    }

    ~WindowManagerRun()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(lumo_test::kWaitMs)) {
            m_process.kill();
            m_process.waitForFinished(lumo_test::kWaitMs);
        }
    }

    WindowManagerRun(const WindowManagerRun &) = delete;
    WindowManagerRun &operator=(const WindowManagerRun &) = delete;

    // Whether one was asked for.
    bool asked() const { return !m_program.isEmpty(); }
    // Why the one asked for does not manage the screen; empty when it does.
    QString fault() const { return m_fault; }

    // Whether a window manager owns the default screen's selection.
    static bool managed()
    {
        int screenNumber = 0;
        xcb_connection_t *connection = xcb_connect(nullptr, &screenNumber);
        bool owned = false;
        if (xcb_connection_has_error(connection) == 0) {
            const QByteArray name = QByteArrayLiteral("WM_S") + QByteArray::number(screenNumber);
            xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(
                connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(name.size()), name.constData()),
                nullptr);
            if (atom != nullptr) {
                xcb_get_selection_owner_reply_t *owner =
                    xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom->atom), nullptr);
                owned = owner != nullptr && owner->owner != XCB_NONE;
                std::free(owner);
                std::free(atom);
            }
        }
        xcb_disconnect(connection);
        return owned;
    }

private:
    QString m_program;
    QString m_fault;
    QProcess m_process;
};

} // namespace shell_test
