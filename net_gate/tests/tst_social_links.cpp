/*
 * Checks how NetGate asks for the sign-in addresses of QQ, Weibo and WeChat and how it reads the
 * answers. A numeric type ties a data row to its call and its server path through startRequest and
 * pathOf. init connects all the success and failure signals to one list, values, so a test can
 * compare what was delivered without knowing which signal brought it. As the requests run on
 * worker threads, tests wait on the signal log, and cleanup waits for the workers before releasing
 * the gate and the fixture.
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

namespace {

// 21 is QQ and 22 is Weibo; 23 and any other number go to WeChat. pathOf must map the numbers the
// same way, or the canned answer sits on a path that is not asked for.
bool startRequest(NetGate &gate, int type)
{
    switch (type) {
    case 21:
        return gate.DoThirdQQLogin();
    case 22:
        return gate.DoThirdWeiBoLogin();
    default:
        return gate.DoThirdWeiXinLogin();
    }
}

QByteArray pathOf(int type)
{
    switch (type) {
    case 21:
        return "/api/login/qq/authorizeLink";
    case 22:
        return "/api/login/weibo/authorizeLink";
    default:
        return "/api/login/wechat/qrcode";
    }
}

} // namespace

class TestSocialLinks : public QObject
{
    Q_OBJECT

    std::unique_ptr<NetFixture> net;
    std::unique_ptr<NetGate> gate;
    std::unique_ptr<SignalLog> log;
    // Qt Test uses one object for all tests and rows, so init has to empty this list.
    QStringList values;

private slots:
    void initTestCase() { CHttpClient::setTimeoutsForTesting(3000, 3000); }

    void init()
    {
        net = std::make_unique<NetFixture>();
        gate = std::make_unique<NetGate>();
        gate->SetCurVersion("2.1.0");
        log = std::make_unique<SignalLog>(gate.get());
        values.clear();
        // One loop can serve the three signals because they share a signature, which the braced
        // list requires.
        for (auto signal : {&NetGate::signal_http_ThirdQQLoginSucc, &NetGate::signal_http_ThirdWeiBoLoginSucc,
                            &NetGate::signal_http_ThirdWeiXinLoginSucc})
            connect(gate.get(), signal, this, [this](std::string url) { values << QString::fromStdString(url); });
        // A failure adds three entries and a success one, so the length of values tells them
        // apart.
        for (auto signal : {&NetGate::signal_http_ThirdQQLoginFail, &NetGate::signal_http_ThirdWeiBoLoginFail,
                            &NetGate::signal_http_ThirdWeiXinLoginFail})
            connect(gate.get(), signal, this, [this](int code, std::string msg, std::string id) {
                values << QString::number(code) << QString::fromStdString(msg) << QString::fromStdString(id);
            });
    }

    void cleanup()
    {
        LUMO_WAIT_VERIFY(!anyWorkerRunning(), lumo_test::kWaitMs, QString());
        log.reset();
        gate.reset();
        net.reset();
    }

    void addressNamesTheSyncPage_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("signal");
        QTest::newRow("qq") << 21 << "signal_http_ThirdQQLoginSucc";
        QTest::newRow("weibo") << 22 << "signal_http_ThirdWeiBoLoginSucc";
        QTest::newRow("wechat") << 23 << "signal_http_ThirdWeiXinLoginSucc";
    }
    void addressNamesTheSyncPage()
    {
        QFETCH(int, type);
        QFETCH(QString, signal);
        // The answer has no data at all; this test is about the request that was sent.
        net->api.setAnswer("GET", pathOf(type), CannedAnswer::json(R"({"status":0})"));

        QVERIFY(startRequest(*gate, type));
        LUMO_WAIT_COMPARE(log->names, QStringList{signal}, lumo_test::kWaitMs);

        const auto request = net->api.requests().first();
        // The Host header must name the passport host together with the fixture's own port.
        QCOMPARE(request.header("host"), QByteArray("passport.lumo.test:") + QByteArray::number(net->api.port()));
        // The sync address is itself a query value, so its colons and slashes must arrive as %3A
        // and %2F.
        const QByteArray sync = QByteArray::fromStdString(net->loginUrl("/api/userInfo/syncAuthStatus"));
        const UserCenterInterface *context = UserCenterInterface::GetInstance();
        // The IP number and MAC text differ between machines, so the expected query takes them
        // from UserCenterInterface.
        QCOMPARE(request.query, "redirectUrl=" + sync.toPercentEncoding() +
                                    "&terminalType=1&list=" + QByteArray::number(qint64(context->localIpNumber())) +
                                    "&pcMac=" + QByteArray::fromStdString(context->macText()).toPercentEncoding() +
                                    "&clientVersion=2.1.0");
        // Nobody is signed in yet: no token travels.
        QVERIFY(!request.query.contains("token"));
    }

    void answerReading_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QByteArray>("answer"); // "<close>" drops the connection
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("qq link") << 21 << QByteArray(R"({"status":0,"data":{"authorizeLink":"q.test/a?x=1"}})")
                                 << QStringList{"q.test/a?x=1"};
        QTest::newRow("wechat page") << 23 << QByteArray(R"({"status":0,"data":{"qrcodeURI":"w.test/qr"}})")
                                     << QStringList{"w.test/qr"};
        // WeChat reads qrcodeURI, the other two authorizeLink. With status 0 and the wrong key the
        // result is still a success, with an empty address.
        QTest::newRow("wechat reads only its key")
            << 23 << QByteArray(R"({"status":0,"data":{"authorizeLink":"w.test/a"}})") << QStringList{""};
        QTest::newRow("weibo reads only its key")
            << 22 << QByteArray(R"({"status":0,"data":{"qrcodeURI":"w.test/qr"}})") << QStringList{""};
        QTest::newRow("link not a text") << 21 << QByteArray(R"({"status":0,"data":{"authorizeLink":5}})")
                                         << QStringList{""};
        QTest::newRow("no data") << 22 << QByteArray(R"({"status":0})") << QStringList{""};
        // A non-zero status wins over the data: the server's code, text and id are passed on and
        // the link is ignored.
        QTest::newRow("refusal drops the link")
            << 21 << QByteArray(R"({"status":12,"msg":"no","messageId":"M","data":{"authorizeLink":"q.test"}})")
            << QStringList{"12", "no", "M"};
        // Without a usable answer the client supplies its own code and text. A dropped connection
        // gets the network wording; an empty or non-JSON body gets the server wording.
        QTest::newRow("weibo, network") << 22 << QByteArray("<close>")
                                        << QStringList{"8403016", "网络出了小状况，请重新用微博登录！", ""};
        QTest::newRow("wechat, empty") << 23 << QByteArray()
                                       << QStringList{"8403020", "刚刚服务器开了小差，请重新用微信登录！", ""};
        QTest::newRow("qq, not JSON") << 21 << QByteArray("oops")
                                      << QStringList{"8403015", "刚刚服务器开了小差，请重新用QQ登录！", ""};
    }
    void answerReading()
    {
        QFETCH(int, type);
        QFETCH(QByteArray, answer);
        QFETCH(QStringList, expected);
        net->api.setAnswer("GET", pathOf(type),
                           answer == "<close>" ? CannedAnswer::closeNow() : CannedAnswer::json(answer));

        QVERIFY(startRequest(*gate, type));
        // Rows do not name their signal, so only the count is awaited and values decides the rest.
        LUMO_WAIT_COMPARE(log->names.size(), 1, lumo_test::kWaitMs);
        QCOMPARE(values, expected);
    }

    void disabledAccountIsReportedAlone()
    {
        net->api.setAnswer("GET", pathOf(23), CannedAnswer::json(R"({"status":6101,"msg":"off"})"));
        QVERIFY(startRequest(*gate, 23));
        LUMO_WAIT_COMPARE(log->names, QStringList{QStringLiteral("signal_http_DisableAccount")}, lumo_test::kWaitMs);
        // Once no worker runs, no further signal can come, so the second count is final.
        LUMO_WAIT_VERIFY(!anyWorkerRunning(), lumo_test::kWaitMs, QString());
        QCOMPARE(log->names.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestSocialLinks)
#include "tst_social_links.moc"
