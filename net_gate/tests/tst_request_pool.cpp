/*
 * Checks the pool of 21 workers that carries out NetGate's requests: how a worker is chosen and
 * refused, what happens when a handler throws, what is left in a worker afterwards, and who
 * receives the results. A Do... call hands the request to a free worker, whose result comes back
 * as a signal on the live facades. The pool is a singleton shared by the tests, so cleanup() waits
 * until it is idle; several tests count on that, because they expect the first worker to be the
 * next one used. The last tests call worker functions directly, without a facade.
 */
#include "net_fixture.h"
#include "signal_log.h"
#include "thread/function_thread.h"
#include "thread/request_catalogue.h"
#include "thread/thread_manage_obj.h"

#include <net_gate/net_gate.h>

#include <test_support/log_capture.h>
#include <test_support/wait_for.h>

#include <QProcess>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>

using net_test::CannedAnswer;
using net_test::NetFixture;
using net_test::SignalLog;

namespace {

const QByteArray kProfile = R"({"status":0,"data":{"userDetail":{"nickname":"n"}}})";

CThreadManageObj *pool()
{
    return CThreadManageObj::GetInstance();
}

// A snapshot: workers start and stop on their own, so a count of 0 is lasting only when no request
// is being made.
int runningWorkers()
{
    const auto &workers = pool()->workers();
    return int(std::count_if(workers.begin(), workers.end(), [](CFunctionThread *w) { return w->isRunning(); }));
}

} // namespace

class TestRequestPool : public QObject
{
    Q_OBJECT

private slots:
    // Long enough for 21 simultaneous handshakes with the fixture server's one
    // TLS thread on a loaded machine; the held requests then time out.
    void initTestCase() { CHttpClient::setTimeoutsForTesting(6000, 6000); }

    // The hook is static and would outlive a test that fails before removing it, making later
    // requests throw. It is cleared first, then the pool is given time to become idle.
    void cleanup()
    {
        CFunctionThread::setHandlerHookForTesting(nullptr);
        LUMO_WAIT_COMPARE(runningWorkers(), 0, lumo_test::kWaitMs);
    }

    void fullPoolRefusesThenTheFreedWorkerServes()
    {
        NetFixture net;
        NetGate gate;
        SignalLog log(&gate);
        // The server accepts these requests and does not answer, which keeps the workers occupied
        // until their time-outs.
        net.api.setAnswer("GET", "/api/userInfo/mine", CannedAnswer::stall());

        QCOMPARE(pool()->workers().size(), 21);
        for (int i = 0; i < 21; ++i)
            QVERIFY(gate.DoGetUserInfro("T" + std::to_string(i)));
        // Waiting for the arrivals, not just for the calls to return true, shows that 21 requests
        // really are in flight at once.
        QVERIFY(net.api.waitForRequests(21, 60000));
        QCOMPARE(runningWorkers(), 21);
        QVERIFY(pool()->GetFreeThread() == nullptr);
        QVERIFY(!gate.DoGetUserInfro("refused"));
        // A refused classroom entry has no number to wait for.
        quint64 entry = 1;
        // The variable starts at 1, so the 0 checked next proves that the refused call wrote to
        // it.
        QVERIFY(!gate.DoGetLiveClassroomChatroomId("T", 7, 8, false, false, -1, &entry));
        QCOMPARE(entry, quint64(0));

        // The held requests time out and fail; the refused one never reports.
        QTRY_COMPARE_WITH_TIMEOUT(log.names.size(), 21, 60000);
        QCOMPARE(log.names.count(QStringLiteral("signal_http_GetUserInfoFailed")), 21);
        LUMO_WAIT_COMPARE(runningWorkers(), 0, lumo_test::kWaitMs);
        // Repeated after the workers have stopped: a late report from the refused request would
        // make it 22.
        QCOMPARE(log.names.size(), 21);

        net.api.setAnswer("GET", "/api/userInfo/mine", CannedAnswer::json(kProfile));
        QVERIFY(gate.DoGetUserInfro("again"));
        QVERIFY(pool()->workers().first()->isRunning()); // the lowest index wins
        LUMO_WAIT_COMPARE(log.names.last(), QStringLiteral("signal_http_GetUserInfoSucc"), lumo_test::kWaitMs);
    }

    // Whatever a handler throws, a standard exception or anything else, is
    // logged once and reported as the request's failure; the worker serves on.
    void handlerExceptionIsContained_data()
    {
        QTest::addColumn<bool>("standard");
        QTest::addColumn<QString>("logged");
        QTest::newRow("std::exception") << true << QStringLiteral("*****异常崩溃,需解决:boom*****");
        QTest::newRow("not an std::exception")
            << false << QStringLiteral("*****异常崩溃,需解决:unknown exception*****");
    }

    void handlerExceptionIsContained()
    {
        QFETCH(bool, standard);
        QFETCH(QString, logged);
        NetFixture net;
        NetGate gate;
        SignalLog log(&gate);
        net.api.setAnswer("GET", "/api/userInfo/mine", CannedAnswer::json(kProfile));
        lumo_test::LogCapture lines;
        // The hook gets the type of the request about to be handled. DoGetUserInfro() runs as type
        // 62; for another type the hook returns and the handler goes on as usual.
        CFunctionThread::setHandlerHookForTesting([standard](int type) {
            if (type != 62)
                return;
            if (standard)
                throw std::runtime_error("boom");
            // An int does not derive from std::exception, so only a catch-all handler can hold it,
            // and there is no message to log but "unknown exception".
            throw 42;
        });
        QList<int> codes;
        connect(&gate, &NetGate::signal_http_GetUserInfoFailed, this,
                [&](int code, std::string, std::string) { codes << code; });

        QVERIFY(gate.DoGetUserInfro("T"));
        LUMO_WAIT_COMPARE(log.names, QStringList{QStringLiteral("signal_http_GetUserInfoFailed")}, lumo_test::kWaitMs);
        QCOMPARE(codes, QList<int>{-2});
        // The failure signal can come before the worker has ended, so the log lines are counted
        // only after it stops.
        LUMO_WAIT_COMPARE(runningWorkers(), 0, lumo_test::kWaitMs);
        int critical = 0;
        for (const auto &line : lines.lines())
            critical += line.level == spdlog::level::critical ? 1 : 0;
        QCOMPARE(critical, 1);
        // The line with the message must also name run(), which places the catch in the worker's
        // thread function.
        QVERIFY2(lines.find(logged).contains(QStringLiteral(":run()#")), qPrintable(logged));

        // With the hook gone, the same request through the same facade has to succeed, which shows
        // that the exception did not cost the pool its worker.
        CFunctionThread::setHandlerHookForTesting(nullptr);
        QVERIFY(gate.DoGetUserInfro("T"));
        LUMO_WAIT_COMPARE(log.names.last(), QStringLiteral("signal_http_GetUserInfoSucc"), lumo_test::kWaitMs);
    }

    // The token and the text-message code do not stay in an idle worker.
    void secretsAreClearedAfterTheRequest()
    {
        NetFixture net;
        NetGate gate;
        SignalLog log(&gate);
        net.api.setDefaultAnswer(CannedAnswer::json(R"({"status":0})"));
        // The pool is idle here and the lowest free index is chosen, so this is the worker that
        // will serve both requests below.
        CFunctionThread *worker = pool()->workers().first();
        std::string phone = "13800138000";
        std::string code = "4321";
        QVERIFY(gate.DoPhoneLoginVerify(phone, code));
        LUMO_WAIT_VERIFY(!log.names.isEmpty(), lumo_test::kWaitMs, QString());
        // The result signal may be sent before the worker has finished, so its fields are looked
        // at only once it has stopped.
        LUMO_WAIT_COMPARE(runningWorkers(), 0, lumo_test::kWaitMs);
        QVERIFY(!worker->holdsSecretsForTesting());

        // Remembers how many signals the login produced instead of assuming one; the next wait is
        // for any signal beyond that number.
        const int reported = log.names.size();
        QVERIFY(gate.DoGetUserInfro("TOKEN-1"));
        LUMO_WAIT_VERIFY(log.names.size() > reported, lumo_test::kWaitMs, QString());
        LUMO_WAIT_COMPARE(runningWorkers(), 0, lumo_test::kWaitMs);
        QVERIFY(!worker->holdsSecretsForTesting());
    }

    // Every live facade receives every result; a facade deleted while its
    // request runs only loses the result (the worker, possibly waiting on a
    // blocking delivery to it, is released); with none left, requests still
    // complete and their results are dropped.
    void facadesComeAndGoWhileRequestsRun()
    {
        NetFixture net;
        // The delay leaves time to delete a facade after its request has reached the server and
        // before the answer is out.
        net.api.setAnswer("GET", "/api/userInfo/mine", CannedAnswer::json(kProfile).delayed(200));
        auto first = std::make_unique<NetGate>();
        auto second = std::make_unique<NetGate>();
        SignalLog firstLog(first.get());
        SignalLog secondLog(second.get());
        const QStringList one{QStringLiteral("signal_http_GetUserInfoSucc")};

        QVERIFY(first->DoGetUserInfro("T1"));
        LUMO_WAIT_COMPARE(firstLog.names, one, lumo_test::kWaitMs);
        LUMO_WAIT_COMPARE(secondLog.names, one, lumo_test::kWaitMs);
        LUMO_WAIT_COMPARE(runningWorkers(), 0, lumo_test::kWaitMs);

        QVERIFY(second->DoGetUserInfro("T2"));
        QVERIFY(net.api.waitForRequests(2, 60000));
        // Deleted while the second request is on its way. The surviving facade must still get the
        // result, and the worker must come to an end.
        first.reset();
        LUMO_WAIT_COMPARE(secondLog.names, one + one, lumo_test::kWaitMs);
        LUMO_WAIT_COMPARE(runningWorkers(), 0, lumo_test::kWaitMs);
        // The log outlives its facade and can still be read: it holds the first result only.
        QCOMPARE(firstLog.names, one);

        QVERIFY(second->DoGetUserInfro("T3"));
        QVERIFY(net.api.waitForRequests(3, 60000));
        second.reset();
        // Nobody is left to signal the result, so the idle pool is the only sign that the request
        // completed.
        LUMO_WAIT_COMPARE(runningWorkers(), 0, lumo_test::kWaitMs);
        QCOMPARE(secondLog.names, one + one);

        NetGate fresh;
        SignalLog freshLog(&fresh);
        QVERIFY(fresh.DoGetUserInfro("T4"));
        // Exactly one entry: the result dropped while no facade existed is not delivered later to
        // a new one.
        LUMO_WAIT_COMPARE(freshLog.names, one, lumo_test::kWaitMs);
    }

    // Most results are delivered blocking queued to the GUI thread; an emit
    // operation run there would wait for itself, so a debug build stops.
    void emittingOnTheGuiThreadIsRefused()
    {
        // Needs a process of its own, since the stop would end this test program too. The message
        // on standard error tells this refusal from any other crash.
        QProcess program;
        program.start(qEnvironmentVariable("NET_GATE_EMIT_HELPER"), QStringList());
        QVERIFY(program.waitForFinished(60000));
        QCOMPARE(program.exitStatus(), QProcess::CrashExit);
        QVERIFY(program.readAllStandardError().contains("a result signal was emitted on the GUI thread"));
    }

    void everyRequestTypeIsServed()
    {
        // Codes 5, 7, 8 and 36 carry no request; every other code from 1 to
        // 66 has its handler, so no request method refuses for want of one.
        const QList<int> none{5, 7, 8, 36};
        // Starts at 0 and ends at 67 to include one code beyond either end of the range; neither
        // may have a handler.
        for (int type = 0; type <= 67; ++type) {
            const bool served = type >= 1 && type <= 66 && !none.contains(type);
            QVERIFY2((findRequestKind(type) != nullptr) == served, qPrintable(QString::number(type)));
        }
    }

    void errorReport_data()
    {
        QTest::addColumn<bool>("collectorUp");
        QTest::addColumn<QString>("signal");
        QTest::newRow("delivered") << true << "signal_http_SendErrorLogSucc";
        QTest::newRow("collector unreachable") << false << "signal_http_SendErrorLogFailed";
    }
    void errorReport()
    {
        QFETCH(bool, collectorUp);
        QFETCH(QString, signal);
        NetFixture net;
        // Written before the facade is created and the report sent. The collector address is
        // replaced by a local port where no server is expected, so the connection fails at once.
        if (!collectorUp)
            net.folder.writeConfig({{QStringLiteral("net/logCollector"), QStringLiteral("127.0.0.1:1")}});
        net.plain.setAnswer("GET", "/api/pclog/putLog", CannedAnswer::text("ok"));
        NetGate gate;
        SignalLog log(&gate);
        QVERIFY(gate.SetCurVersion("2.0 beta"));
        QVERIFY(gate.SetOwnUserid("U1"));

        QVERIFY(gate.DoSendErrorLog("8403112", "1"));
        LUMO_WAIT_COMPARE(log.names, QStringList{signal}, lumo_test::kWaitMs);
        if (collectorUp) {
            const auto requests = net.plain.requests();
            QCOMPARE(requests.last().path, QByteArray("/api/pclog/putLog"));
            // The report names the user and version set above, and the blank in "2.0 beta" must
            // arrive as %20.
            QCOMPARE(requests.last().query, QByteArray("userId=U1&version=2.0%20beta&errcode=8403112&errlevel=1"));
        }

        // The report a failed request sends after its own failure signal ends
        // the same way, on the worker that sends it.
        std::unique_ptr<QThread> sender(QThread::create([] { CFunctionThread::uploadErrorLog("8403112", "1"); }));
        sender->start();
        // This wait has to come before sender->wait(), which blocks without processing events: a
        // result delivered blocking to this thread could then never be taken, and both threads
        // would stand still.
        LUMO_WAIT_COMPARE(log.names, (QStringList{signal, signal}), lumo_test::kWaitMs);
        // A QThread must not be destroyed while it runs, so its end is confirmed before the
        // unique_ptr deletes it.
        QVERIFY(sender->wait(5000));

        // The user id sits in the pool and would carry over to the next row or test. The check
        // also shows that an empty id is accepted.
        QVERIFY(gate.SetOwnUserid(""));
        QCOMPARE(pool()->GetOwnUserid(), std::string());
    }

    void setterKeepsTheLow32BitsOfALongCourseId()
    {
        CFunctionThread *worker = pool()->GetFreeThread();
        QVERIFY(worker != nullptr);
        // The sum is 4294967303, whose low 32 bits are 7. The cast comes before the shift because
        // shifting a 32-bit int by 32 is undefined.
        worker->StartGetMsgFilterConfig("T", (qint64(1) << 32) + 7, 3);
        // The fields are read after the worker has ended, so there is no race with its thread. The
        // outcome of the request does not matter here.
        QVERIFY(worker->wait(5000));
        QCOMPARE(worker->m_courseId, 7);
        QCOMPARE(worker->m_classId, 3);
    }

    void profileChangeParameters_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");
        // The result begins with an ampersand because it is appended to the token field that is
        // already in the body.
        QTest::newRow("nickname") << 1 << "a b&c"
                                  << "&nickname=a%20b%26c";
        QTest::newRow("head image") << 2 << "ab+/c=="
                                    << "&headImgBase64=ab%2B%2Fc%3D%3D";
        // The empty result is the reason why such a request sends the bare token.
        QTest::newRow("other kind") << 3 << "x"
                                    << "";
    }
    void profileChangeParameters()
    {
        QFETCH(int, type);
        QFETCH(QString, value);
        QFETCH(QString, expected);
        std::string out;
        CFunctionThread::BuildModPersonalInfoParam(NetGateHelper::User_RequestType(type), value.toStdString(), out);
        QCOMPARE(QString::fromStdString(out), expected);
        std::string name;
        CFunctionThread::BuildModOtherInfoParam("", name);
        // An empty name still yields the key, so the field is sent with an empty value and not
        // left out.
        QCOMPARE(name, std::string("&name="));
    }
};

// The GUI thread of the comments above is the main thread here, running a QCoreApplication.
QTEST_GUILESS_MAIN(TestRequestPool)
#include "tst_request_pool.moc"
