#pragma once

// Waiting for something that happens on other threads or in the event loop,
// with a miss that costs its time-out once. Qt 5.15's QTRY_*_WITH_TIMEOUT
// polls for up to twice the time-out again after a miss (to report how long
// it would have taken), so a test whose root failure cascades through a few
// waits runs into the test time-out instead of saying what went wrong.
//
//   LUMO_WAIT_VERIFY(condition, timeoutMs, message)
//   LUMO_WAIT_COMPARE(actual, expected, timeoutMs)
//
// Both fail the test at once when the time is up: the first with the message
// (a QString or anything QString takes), the second with QCOMPARE's text.

#include <QDeadlineTimer>
#include <QString>
#include <QTest>

#include <algorithm>

namespace lumo_test {

// The one bound for a wait on something that must happen (a request, an
// answer, a message, a process's word). It is long because a machine may be
// loaded far past its cores, and an eighth of the test programs' own limit
// (LUMO_TEST_TIMEOUT in cmake/LumoHelpers.cmake), so that a wait that misses
// still fails with its own message before CTest ends the program. A wait that
// is met costs only the time the event takes.
constexpr int kWaitMs = 60000;

// Processes events until `condition` holds or `timeoutMs` have passed;
// whether it held.
template<typename Condition>
bool waitFor(Condition condition, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return condition();
        QTest::qWait(std::min<qint64>(20, std::max<qint64>(1, deadline.remainingTime())));
    }
    return true;
}

inline QString missedWait(const char *what, int timeoutMs, const QString &message)
{
    return QStringLiteral("waited %1 ms for %2: %3").arg(timeoutMs).arg(QLatin1String(what), message);
}

} // namespace lumo_test

#define LUMO_WAIT_VERIFY(condition, timeoutMs, message)                                                                \
    do {                                                                                                               \
        if (!lumo_test::waitFor([&] { return bool(condition); }, (timeoutMs)))                                         \
            QFAIL(qPrintable(lumo_test::missedWait(#condition, (timeoutMs), (message))));                              \
    } while (false)

#define LUMO_WAIT_COMPARE(actual, expected, timeoutMs)                                                                 \
    do {                                                                                                               \
        lumo_test::waitFor([&] { return (actual) == (expected); }, (timeoutMs));                                       \
        QCOMPARE(actual, expected);                                                                                    \
    } while (false)
