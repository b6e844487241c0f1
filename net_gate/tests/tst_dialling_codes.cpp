/*
 * Checks how the region code document is fetched, read and passed on. One test calls the interface
 * directly and compares the result field by field for good, odd and broken documents; the other
 * goes through NetGate and checks which signal comes and what it carries. Both share one server
 * fixture for the whole run, with its record of requests cleared before each row. Region lists are
 * flattened to text so that a single comparison covers names, codes and order.
 */
#include "net_fixture.h"
#include "signal_log.h"
#include "thread/function_thread.h"
#include "thread/thread_manage_obj.h"
#include "user_center_interface.h"

#include <net_gate/net_gate.h>

#include <test_support/wait_for.h>

#include <QtTest>

#include <algorithm>

using net_test::anyWorkerRunning;
using net_test::CannedAnswer;
using net_test::NetFixture;
using net_test::SignalLog;
using NetGateHelper::Bind_InternationalCode_Info;

namespace {

const char *const kPath = "/res/code/state-region-code.json";

// Writes each region as name:code, joined by "|". A region with both parts empty still gives ":",
// which keeps it distinct from an empty list.
QString regionsText(const std::vector<Bind_InternationalCode_Info> &regions)
{
    QStringList parts;
    for (const auto &region : regions)
        parts << QString::fromStdString(region.name + ":" + region.code);
    return parts.join(QLatin1Char('|'));
}

} // namespace

// Unlike a fixture built per test, this one lives from initTestCase() to cleanupTestCase(), so an
// answer set by one row stays until the next row replaces it.
class TestDiallingCodes : public QObject
{
    Q_OBJECT

    std::unique_ptr<NetFixture> net;

private slots:
    void initTestCase()
    {
        CHttpClient::setTimeoutsForTesting(3000, 3000);
        net = std::make_unique<NetFixture>();
    }

    // Runs before every data row, so the request count of 1 checked below covers that row alone.
    void init() { net->api.clearRequests(); }

    void cleanupTestCase()
    {
        // A worker still running could be using the server, so the fixture goes only after all
        // have ended.
        LUMO_WAIT_VERIFY(!anyWorkerRunning(), lumo_test::kWaitMs, QString());
        net.reset();
    }

    // Three failure codes are told apart: 8403040 when the connection drops, 8403041 when the body
    // is empty, and 8403042 when the body is not JSON or has the wrong shape. Only the first goes
    // with the network text; the other two share the server text.
    void documentReading_data()
    {
        QTest::addColumn<QByteArray>("document"); // "<close>" drops the connection
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("msg");
        QTest::addColumn<QString>("messageId");
        QTest::addColumn<QString>("regions");
        const QString network = QStringLiteral("网络出了小状况，请重新打开客户端！");
        const QString server = QStringLiteral("刚刚服务器开了小差，请重新打开客户端！");
        QTest::newRow("two regions in order")
            << QByteArray(R"({"zoneList":[{"name":"A","code":"1"},{"name":"B","code":"44"}],"messageId":"V1"})") << 0
            << ""
            << "V1"
            << "A:1|B:44";
        // A region lacking a key keeps it empty rather than taking its
        // neighbour's value.
        QTest::newRow("missing code") << QByteArray(R"({"zoneList":[{"name":"A","code":"1"},{"name":"B"}]})") << 0 << ""
                                      << ""
                                      << "A:1|B:";
        // A code sent as the number 86 is not converted. It reads as empty, and the region keeps
        // its name and place.
        QTest::newRow("code as number") << QByteArray(
                                               R"({"zoneList":[{"name":"中国","code":86},{"name":"B","code":"44"}]})")
                                        << 0 << ""
                                        << "" << QStringLiteral("中国:|B:44");
        // A null element counts as a region with nothing in it, whereas the text element "B"
        // further down makes the whole document fail.
        QTest::newRow("null element") << QByteArray(R"({"zoneList":[{"name":"A","code":"1"},null]})") << 0 << ""
                                      << ""
                                      << "A:1|:";
        QTest::newRow("empty object") << QByteArray("{}") << 0 << ""
                                      << ""
                                      << "";
        QTest::newRow("status and msg are not read")
            << QByteArray(R"({"status":1,"msg":"no","zoneList":[{"name":"A","code":"1"}]})") << 0 << ""
            << ""
            << "A:1";
        // A zoneList that is text reads as no regions with code 0, but one that is an object is an
        // error, as the last row shows.
        QTest::newRow("list as text") << QByteArray(R"({"zoneList":"x"})") << 0 << ""
                                      << ""
                                      << "";
        QTest::newRow("transport failure") << QByteArray("<close>") << 8403040 << network << ""
                                           << "";
        QTest::newRow("empty answer") << QByteArray() << 8403041 << server << ""
                                      << "";
        QTest::newRow("plain text") << QByteArray("regions") << 8403042 << server << ""
                                    << "";
        QTest::newRow("array at the top") << QByteArray(R"([{"name":"A"}])") << 8403042 << server << ""
                                          << "";
        // The valid region before the bad element is not delivered either: a failure leaves the
        // list empty.
        QTest::newRow("element not an object")
            << QByteArray(R"({"zoneList":[{"name":"A","code":"1"},"B"]})") << 8403042 << server << ""
            << "";
        QTest::newRow("list as object") << QByteArray(R"({"zoneList":{"name":"A"}})") << 8403042 << server << ""
                                        << "";
    }
    void documentReading()
    {
        QFETCH(QByteArray, document);
        QFETCH(int, code);
        QFETCH(QString, msg);
        QFETCH(QString, messageId);
        QFETCH(QString, regions);
        // An empty document is still sent as an answer, so it tests an empty body and not a lost
        // connection.
        net->api.setAnswer("GET", kPath,
                           document == "<close>" ? CannedAnswer::closeNow() : CannedAnswer::json(document));

        NetGateHelper::International_Code_Result result;
        UserCenterInterface::GetInstance()->stateRegionCode(result);
        QCOMPARE(result.code, code);
        QCOMPARE(QString::fromStdString(result.msg), msg);
        QCOMPARE(QString::fromStdString(result.messageId), messageId);
        QCOMPARE(regionsText(result.zoneList), regions);

        // A failed read must not be retried: even the dropped connection counts as one request.
        QCOMPARE(net->api.requestCount(), 1);
        const auto request = net->api.requests().first();
        QCOMPARE(request.header("host"), QByteArray("localhost:") + QByteArray::number(net->api.port()));
        QCOMPARE(request.query, QByteArray()); // no token, no parameters
    }

    void requestReportsTheList_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<QString>("signal");
        QTest::addColumn<QString>("carried");
        QTest::newRow("list") << QByteArray(R"({"zoneList":[{"name":"A","code":"1"},{"name":"B","code":"44"}]})")
                              << "signal_http_BindInternationalCodeSucc"
                              << "A:1|B:44";
        // "nope" is not JSON, so the reading code 8403042 has to come out of the signal unchanged,
        // with its text.
        QTest::newRow("failure") << QByteArray("nope") << "signal_http_BindInternationalCodeFailed"
                                 << QStringLiteral("8403042 刚刚服务器开了小差，请重新打开客户端！");
    }
    void requestReportsTheList()
    {
        QFETCH(QByteArray, document);
        QFETCH(QString, signal);
        QFETCH(QString, carried);
        net->api.setAnswer("GET", kPath, CannedAnswer::json(document));
        NetGate gate;
        SignalLog log(&gate);
        // Both listeners write here, each in its own format, so one comparison shows which signal
        // came and what it held. The failure signal's third argument is ignored.
        QString received;
        connect(&gate, &NetGate::signal_http_BindInternationalCodeSucc, this,
                [&](std::vector<Bind_InternationalCode_Info> regions) { received = regionsText(regions); });
        connect(&gate, &NetGate::signal_http_BindInternationalCodeFailed, this,
                [&](int code, std::string msg, std::string) {
                    received = QString::number(code) + QLatin1Char(' ') + QString::fromStdString(msg);
                });

        QVERIFY(gate.DoBindInternationalCode());
        LUMO_WAIT_COMPARE(log.names, QStringList{signal}, lumo_test::kWaitMs);
        QCOMPARE(received, carried);
        // The gate is local, so its worker must have ended before the function returns and
        // destroys it.
        LUMO_WAIT_VERIFY(!anyWorkerRunning(), lumo_test::kWaitMs, QString());
    }
};

QTEST_GUILESS_MAIN(TestDiallingCodes)
#include "tst_dialling_codes.moc"
