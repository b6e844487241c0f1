#pragma once

// What the classroom request tests share: the fixture servers, a NetGate with
// a log of the signals it forwards and answers kept as files (which also seed
// the answer fuzzer).

#include "net_fixture.h"
#include "signal_log.h"
#include "thread/function_thread.h"
#include "thread/thread_manage_obj.h"

#include <net_gate/net_gate.h>

#include <test_support/wait_for.h>

#include <QFile>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace net_test {

// An answer file of the tests' own, from net_gate/tests/answers.
inline QByteArray answerFile(const QString &family, const QString &name)
{
    QFile file(qEnvironmentVariable("NET_GATE_ANSWERS") + QLatin1Char('/') + family + QLatin1Char('/') + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing answer file %s", qPrintable(file.fileName()));
    return file.readAll();
}

struct GateUnderTest
{
    NetFixture net;
    NetGate gate;
    SignalLog log{&gate};

    GateUnderTest() { gate.SetCurVersion("2.1.0"); }
    ~GateUnderTest()
    {
        // Workers still waiting on a signal must not outlive the gate.
        LUMO_WAIT_VERIFY(!anyWorkerRunning(), lumo_test::kWaitMs, QString());
    }

    // The only request the API host received.
    lumo_test::RecordedRequest onlyRequest() const
    {
        const auto requests = net.api.requests();
        if (requests.size() != 1)
            qWarning("expected one request, got %d", int(requests.size()));
        return requests.value(0);
    }

    // Error reports sent to the collector, as their query texts.
    QList<QByteArray> errorReports() const
    {
        QList<QByteArray> reports;
        for (const auto &request : net.plain.requests()) {
            if (request.path == "/api/pclog/putLog")
                reports << request.query;
        }
        return reports;
    }
};

} // namespace net_test
