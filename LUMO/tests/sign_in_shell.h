#pragma once

// The shell's fixture for the sign-in tests, with a runtime folder of the
// test's own (where the account guard keeps its lock files, so that tests run
// in parallel never share a guard), and looks at what reached the fixture
// server.

#include "shell_fixture.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

namespace shell_test {

struct SignInShell
{
    static constexpr int kWaitMs = 10000;

    QTemporaryDir runtime;
    ShellFixture shell;

    SignInShell() { qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit()); }

    // Waits (running the event loop) until a request reached `path`.
    bool waitForRequest(const QByteArray &path) const
    {
        QElapsedTimer clock;
        clock.start();
        while (shell.requestsTo(path) == 0 && clock.elapsed() < kWaitMs)
            QTest::qWait(20);
        return shell.requestsTo(path) > 0;
    }

    // Lets requests that might be on their way arrive, then tells whether one
    // reached `path`.
    bool requestArrivesAt(const QByteArray &path) const
    {
        QTest::qWait(300);
        return shell.requestsTo(path) > 0;
    }

    // The query and the body of the first request to `path`, joined by "&".
    QByteArray sentTo(const QByteArray &path) const
    {
        for (const auto &request : shell.api.requests()) {
            if (request.path == path)
                return request.query + '&' + request.body;
        }
        return QByteArray();
    }
};

} // namespace shell_test
