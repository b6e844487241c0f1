/*
 * Runs the HTTP client against local servers to pin down what it makes of a resolver answer, when
 * it asks the resolver, what a failed transfer leaves behind and what reaches the log. In the
 * fixture, the plain server answers the "/d" address lookups and the api server answers the
 * requests themselves, so a test sets its canned answers before it calls the client. The client is
 * one object shared by all the tests. The exact query counts therefore hold only when a test
 * starts without a cached address.
 */
#include "net_fixture.h"

#include <test_support/log_capture.h>

#include <curl/curl.h>

#include <QtTest>

#include <thread>
#include <vector>

using net_test::CannedAnswer;
using net_test::FixtureServer;
using net_test::NetFixture;

class TestHttpClient : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this once, before the first test function, so the limits hold for the whole
    // run.
    void initTestCase() { CHttpClient::setTimeoutsForTesting(3000, 3000); }

    // Each row pairs a raw resolver answer with the single address expected from it; an empty
    // result means that no entry was usable.
    void firstAddressOfAnswer_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("address");
        QTest::newRow("two") << "10.0.0.1;10.0.0.2"
                             << "10.0.0.1";
        QTest::newRow("trailing separator") << "10.0.0.1;"
                                            << "10.0.0.1";
        // Blanks and line ends around an address are dropped, not treated as part of it.
        QTest::newRow("lines and blanks") << " \n10.0.0.3 \r\n"
                                          << "10.0.0.3";
        // Entries are tried in order until one is valid: 999 exceeds 255, "abc" is no address, so
        // the third entry wins.
        QTest::newRow("invalid first") << "999.1.1.1;abc;10.0.0.4"
                                       << "10.0.0.4";
        QTest::newRow("short form refused") << "1;0x7f.1"
                                            << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void firstAddressOfAnswer()
    {
        QFETCH(QString, answer);
        QFETCH(QString, address);
        QCOMPARE(QString::fromStdString(CHttpClient::firstAddressOf(answer.toStdString())), address);
    }

    // The last two rows fail for different reasons: in "empty" the resolver replies without an
    // address, in "unreachable" the answer would be good but cannot be fetched.
    void resolverAnswerDecidesTheRoute_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("resolverUp");
        QTest::addColumn<bool>("reached");
        QTest::newRow("A;B") << QByteArray("127.0.0.1;10.255.255.1") << true << true;
        QTest::newRow("A;") << QByteArray("127.0.0.1;") << true << true;
        QTest::newRow("newline") << QByteArray("127.0.0.1\n") << true << true;
        QTest::newRow("empty") << QByteArray() << true << false;
        QTest::newRow("unreachable") << QByteArray("127.0.0.1") << false << false;
    }
    void resolverAnswerDecidesTheRoute()
    {
        QFETCH(QByteArray, answer);
        QFETCH(bool, resolverUp);
        QFETCH(bool, reached);
        NetFixture net;
        net.plain.setAnswer("GET", "/d", CannedAnswer::text(answer));
        if (!resolverUp) {
            // A port that nothing listens on.
            net.folder.writeConfig(
                {{QStringLiteral("api/login"), QStringLiteral("passport.lumo.test:%1").arg(net.api.port())},
                 {QStringLiteral("net/resolver"), QStringLiteral("127.0.0.1:1")},
                 {QStringLiteral("tls/caBundle"), FixtureServer::caCertificatePath()}});
        }
        // Set for the failing rows as well, so that the request count alone tells whether the
        // client went on without an address.
        net.api.setAnswer("GET", "/api/userInfo/mine", CannedAnswer::json(R"({"status":0})"));
        lumo_test::LogCapture log;

        std::string response;
        const int result =
            CHttpClient::GetInstance()->Gets(net.loginUrl("/api/userInfo/mine?terminalType=1"), &response);
        // Only zero or non-zero is compared, as the failing rows do not ask for a particular error
        // code.
        QCOMPARE(result == 0, reached);
        QCOMPARE(net.api.requestCount(), reached ? 1 : 0);
        if (reached) {
            QCOMPARE(QByteArray::fromStdString(response), QByteArray(R"({"status":0})"));
            QVERIFY(log.contains(QStringLiteral("CHttpClient::setUrlAndHost: ip: ")));
            // The host name stays in the request, so SNI and the certificate
            // check see it.
            QCOMPARE(net.api.requests().first().header("host"),
                     QByteArray("passport.lumo.test:") + QByteArray::number(net.api.port()));
        } else {
            QVERIFY(response.empty());
            QVERIFY(log.contains(QStringLiteral("CHttpClient::setUrlAndHost: get ip failed!")));
        }
    }

    // Six threads want the same uncached host. The delay keeps the first lookup open while the
    // others arrive, so they have to share its result. With an instant answer the single query
    // could come from the cache alone, and the test would say nothing about simultaneous misses.
    void concurrentMissesAskTheResolverOnce()
    {
        NetFixture net;
        net.plain.setAnswer("GET", "/d", CannedAnswer::text("127.0.0.1").delayed(300));
        net.api.setAnswer("GET", "/api/ping", CannedAnswer::json(R"({"status":0})"));
        const std::string url = net.mainUrl("/api/ping");

        // Starting at -1 keeps a result that was never stored from passing as success. The vector
        // is not resized later and each thread writes its own element, so no lock is needed.
        std::vector<int> results(6, -1);
        std::vector<std::thread> threads;
        for (size_t i = 0; i < results.size(); ++i) {
            threads.emplace_back([&results, i, url] {
                std::string response;
                results[i] = CHttpClient::GetInstance()->Gets(url, &response);
            });
        }
        // Joined before the first QCOMPARE: a failing check returns from the function, and
        // destroying a thread that is still joinable ends the process.
        for (std::thread &thread : threads)
            thread.join();

        QCOMPARE(net.resolverQueries(), 1);
        for (int result : results)
            QCOMPARE(result, 0);
        QCOMPARE(net.api.requestCount(), int(results.size()));
    }

    // One failed transfer drops the cached addresses of both hosts, not just its own. The query
    // count shows it: 1 and 2 for the first call to each host, still 2 for the repeated call, then
    // 3 after the failure.
    void failedTransferEmptiesCacheAndResponse()
    {
        NetFixture net;
        net.api.setAnswer("GET", "/api/ok", CannedAnswer::json(R"({"status":0})"));
        net.api.setAnswer("GET", "/api/broken", CannedAnswer::closeNow());
        CHttpClient *client = CHttpClient::GetInstance();

        std::string response;
        QCOMPARE(client->Gets(net.mainUrl("/api/ok"), &response), 0);
        // Cleared between calls so that the test does not depend on whether Gets appends to the
        // string or replaces it.
        response.clear();
        QCOMPARE(client->Gets(net.loginUrl("/api/ok"), &response), 0);
        QCOMPARE(net.resolverQueries(), 2); // one per host
        response.clear();
        QCOMPARE(client->Gets(net.mainUrl("/api/ok"), &response), 0);
        QCOMPARE(net.resolverQueries(), 2); // cached

        // Text that is already there makes the empty string afterwards proof that the failing call
        // cleared it.
        response = "left over";
        QVERIFY(client->Gets(net.mainUrl("/api/broken"), &response) != 0);
        QVERIFY(response.empty());

        QCOMPARE(client->Gets(net.loginUrl("/api/ok"), &response), 0);
        QCOMPARE(net.resolverQueries(), 3); // the other host is asked afresh too
    }

    // An HTTP error status is still a completed transfer: the result is 0 and the caller reads the
    // status from the body. Switching on CURLOPT_FAILONERROR in libcurl would break this, since it
    // turns codes from 400 up into errors.
    void serverErrorBodyIsReturned()
    {
        NetFixture net;
        net.api.setAnswer("POST", "/login/phone", CannedAnswer::json(R"({"status":500})", 500));
        std::string response;
        QCOMPARE(
            CHttpClient::GetInstance()->Posts(net.loginUrl("/login/phone?terminalType=1"), "phone=1&code=2", &response),
            0);
        QCOMPARE(QByteArray::fromStdString(response), QByteArray(R"({"status":500})"));
        QCOMPARE(net.api.requests().first().body, QByteArray("phone=1&code=2"));
    }

    void untrustedCertificateFails()
    {
        NetFixture net;
        net.configure(FixtureServer::testDataPath(QStringLiteral("other-ca.pem")));
        net.api.setAnswer("GET", "/api/ok", CannedAnswer::json(R"({"status":0})"));
        std::string response;
        const int result = CHttpClient::GetInstance()->Gets(net.mainUrl("/api/ok"), &response);
        // The libcurl code comes back unchanged, so callers can tell a certificate failure from
        // other errors.
        QCOMPARE(result, int(CURLE_PEER_FAILED_VERIFICATION));
        QVERIFY(response.empty());
    }

    // The server's certificate names the API hosts only, not 127.0.0.1: the
    // request gets through only because the resolved address goes to libcurl
    // as a resolve entry while the URL (hence SNI and the certificate check)
    // keeps the host name.
    void hostNameReachesTheCertificateCheck()
    {
        NetFixture net;
        FixtureServer namesOnly(FixtureServer::Scheme::HttpsHostNamesOnly);
        // Written after namesOnly exists, because its port goes into the login host. The lookups
        // still go to the fixture's plain server.
        net.folder.writeConfig(
            {{QStringLiteral("api/login"), QStringLiteral("passport.lumo.test:%1").arg(namesOnly.port())},
             {QStringLiteral("net/resolver"), QStringLiteral("127.0.0.1:%1").arg(net.plain.port())},
             {QStringLiteral("tls/caBundle"), FixtureServer::caCertificatePath()}});
        // The single query expected below needs an empty cache, whatever was looked up before the
        // configuration changed.
        CHttpClient::GetInstance()->clearAddressCache();
        namesOnly.setAnswer("GET", "/api/ok", CannedAnswer::json(R"({"status":0})"));

        std::string response;
        QCOMPARE(CHttpClient::GetInstance()->Gets(
                     "https://passport.lumo.test:" + std::to_string(namesOnly.port()) + "/api/ok", &response),
                 0);
        QCOMPARE(QByteArray::fromStdString(response), QByteArray(R"({"status":0})"));
        QCOMPARE(net.resolverQueries(), 1);

        // The same server by its address fails the check.
        QCOMPARE(CHttpClient::GetInstance()->Gets("https://127.0.0.1:" + std::to_string(namesOnly.port()) + "/api/ok",
                                                  &response),
                 int(CURLE_PEER_FAILED_VERIFICATION));
        // The second call fails during the TLS handshake, before any HTTP request is sent, so the
        // count stays at 1.
        QCOMPARE(namesOnly.requestCount(), 1);
    }

    // A host that is not one of the API hosts gets no resolve entry, and a URL with a literal
    // address has no base host. Neither may cost a resolver query.
    void resourceHostIsNotResolved()
    {
        NetFixture net;
        QVERIFY(CHttpClient::GetInstance()
                    ->resolveEntryFor("https://res.lumo.test:" + std::to_string(net.api.port()) + "/a.png")
                    .empty());
        QVERIFY(CHttpClient::baseHostOf("http://127.0.0.1:1/api/pclog/putLog").empty());
        QCOMPARE(net.resolverQueries(), 0);
    }

    // Masking goes by the whole parameter name: "code" is hidden, while "zipcode", which merely
    // ends in it, keeps its 7.
    void logLineMasksSecrets()
    {
        NetFixture net;
        net.api.setAnswer("GET", "/api/userInfo/mine", CannedAnswer::json(R"({"status":0})"));
        lumo_test::LogCapture log;
        std::string response;
        QCOMPARE(CHttpClient::GetInstance()->Gets(
                     net.loginUrl("/api/userInfo/mine?token=SECRET-T&password=SECRET-P&code=SECRET-C&sig=SECRET-S"
                                  "&terminalType=1&zipcode=7"),
                     &response),
                 0);
        const QString line = log.find(QStringLiteral("CHttpClient::Gets:"));
        QVERIFY2(
            line.contains(QStringLiteral("token=***&password=***&code=***&sig=***&terminalType=1&zipcode=7 Sucess")),
            qPrintable(line));
        // Looks through every captured line, since another message could carry the same URL.
        QVERIFY(!log.texts().join(QLatin1Char('\n')).contains(QStringLiteral("SECRET")));
    }
};

// Creates a QCoreApplication, so no display is needed. The moc file is included below because the
// Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestHttpClient)
#include "tst_http_client.moc"
