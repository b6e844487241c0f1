#pragma once

// The shell's fixture for the sign-in tests, with a runtime folder of the
// test's own (where the account guard keeps its lock files, so that tests run
// in parallel never share a guard), and looks at what reached the fixture
// server.

#include "shell_fixture.h"

#include <test_support/wait_for.h>

#include <QTemporaryDir>
#include <QTest>

namespace shell_test {

struct SignInShell
{
    static constexpr int kWaitMs = lumo_test::kWaitMs;

    QTemporaryDir runtime;
    ShellFixture shell;

    SignInShell() { qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit()); }

    // Waits (running the event loop) until a request reached `path`.
    bool waitForRequest(const QByteArray &path) const
    {
        return lumo_test::waitFor([&] { return shell.requestsTo(path) > 0; }, kWaitMs);
    }

    // Whether a request reached `path`. One that is `expected` is waited for
    // as long as any event; otherwise the slot that would have sent it has
    // already handed it to its request thread, and a window of 300 ms lets
    // such a request arrive before the answer is read.
    bool requestArrivesAt(const QByteArray &path, bool expected) const
    {
        if (expected)
            return waitForRequest(path);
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
