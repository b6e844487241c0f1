/*
 * Drives FixtureServer over real sockets with libcurl and compares what the client got with what
 * the server recorded. Each test function that fetches makes its own server, so answers and
 * records do not carry over from one test or data row to the next. fetch() blocks its calling
 * thread until the transfer ends; that works without an event loop in the test, because the server
 * does its work on other threads.
 */
#include <test_support/fixture_server.h>
#include <test_support/wait_for.h>

#include <curl/curl.h>

#include <QtTest>

#include <memory>
#include <string>
#include <thread>
#include <vector>

using lumo_test::CannedAnswer;
using lumo_test::FixtureServer;

namespace {

// `code` tells how the transfer ended and `status` what the server said. A transfer that ends
// before a status line arrives leaves `status` at 0.
struct CurlResult
{
    CURLcode code = CURLE_OK;
    long status = 0;
    std::string body;
};

struct CurlOptions
{
    std::string caBundle = FixtureServer::caCertificatePath().toStdString();
    std::string postBody; // non-empty: POST
    std::string resolve;  // "host:port:127.0.0.1"
    // An answer that must come may take long on a loaded machine: the
    // project's one bound.
    long timeoutMs = lumo_test::kWaitMs;
    // > 0: the client gives up (CURLE_OPERATION_TIMEDOUT) once no byte of an
    // answer has come for this long. libcurl starts that clock only when the
    // connection and its handshake are done, so however slow the machine, the
    // request is out before the client gives up.
    long stallSeconds = 0;
};

// libcurl may call this several times for one body, so the bytes are appended. Returning any other
// number than it passed in would make libcurl end the transfer with a write error.
size_t collect(char *data, size_t size, size_t count, void *target)
{
    static_cast<std::string *>(target)->append(data, size * count);
    return size * count;
}

// Uses a fresh handle for each call, so several threads can fetch at once without sharing one.
CurlResult fetch(const std::string &url, const CurlOptions &options = {})
{
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> handle(curl_easy_init(), curl_easy_cleanup);
    curl_slist *resolve = nullptr;
    CurlResult result;
    curl_easy_setopt(handle.get(), CURLOPT_URL, url.c_str());
    // Keeps libcurl from using signals for its time-outs, which would not suit the test that
    // fetches from many threads.
    curl_easy_setopt(handle.get(), CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle.get(), CURLOPT_SSL_VERIFYPEER, 1L);
    // 2 demands that the certificate names the host in the URL, on top of the check of its issuer
    // above.
    curl_easy_setopt(handle.get(), CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(handle.get(), CURLOPT_CAINFO, options.caBundle.c_str());
    curl_easy_setopt(handle.get(), CURLOPT_TIMEOUT_MS, options.timeoutMs);
    if (options.stallSeconds > 0) {
        // Together these two mean: give up when the transfer stays below 1 byte per second for
        // stallSeconds.
        curl_easy_setopt(handle.get(), CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(handle.get(), CURLOPT_LOW_SPEED_TIME, options.stallSeconds);
    }
    curl_easy_setopt(handle.get(), CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(handle.get(), CURLOPT_WRITEDATA, &result.body);
    // Setting this option also turns the request into a POST. libcurl keeps only the pointer, so
    // `options` has to live until the transfer is over, as it does here.
    if (!options.postBody.empty())
        curl_easy_setopt(handle.get(), CURLOPT_POSTFIELDS, options.postBody.c_str());
    if (!options.resolve.empty()) {
        // The list must outlive curl_easy_perform(), so it is freed only after the transfer. When
        // no entry was added it is null, which curl_slist_free_all() accepts.
        resolve = curl_slist_append(resolve, options.resolve.c_str());
        curl_easy_setopt(handle.get(), CURLOPT_RESOLVE, resolve);
    }
    result.code = curl_easy_perform(handle.get());
    curl_easy_getinfo(handle.get(), CURLINFO_RESPONSE_CODE, &result.status);
    curl_slist_free_all(resolve);
    return result;
}

} // namespace

class TestFixtureServer : public QObject
{
    Q_OBJECT

private slots:
    // Done once before the first fetch, so that the concurrent clients below do not each trigger
    // the global set-up from their own threads.
    void initTestCase() { curl_global_init(CURL_GLOBAL_ALL); }
    void cleanupTestCase() { curl_global_cleanup(); }

    void httpsAnswerWithVerificationOnAndRecordsRequest()
    {
        FixtureServer server;
        QVERIFY(server.isListening());
        server.setAnswer("GET", "/api/hello", CannedAnswer::json(R"({"status":0})"));

        const CurlResult result = fetch(server.baseUrl().toStdString() + "/api/hello?a=1&b=x%20y");
        QCOMPARE(result.code, CURLE_OK);
        QCOMPARE(result.status, 200L);
        QCOMPARE(QByteArray::fromStdString(result.body), QByteArray(R"({"status":0})"));

        const auto requests = server.requests();
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests[0].method, QByteArray("GET"));
        QCOMPARE(requests[0].path, QByteArray("/api/hello"));
        QCOMPARE(requests[0].query, QByteArray("a=1&b=x%20y"));
        // The port is not the scheme's default, so the client adds it to the Host header.
        QCOMPARE(requests[0].header("Host"), QStringLiteral("127.0.0.1:%1").arg(server.port()).toLatin1());
    }

    void certificateCoversTestHostNames()
    {
        FixtureServer server;
        server.setAnswer("GET", "/", CannedAnswer::text("ok"));
        CurlOptions options;
        // Maps the name to the loopback address inside libcurl, with no DNS query. The URL keeps
        // the name, so that is what the certificate is checked against.
        options.resolve = "api.lumo.test:" + std::to_string(server.port()) + ":127.0.0.1";
        const CurlResult result = fetch(server.baseUrl(QStringLiteral("api.lumo.test")).toStdString() + "/", options);
        QCOMPARE(result.code, CURLE_OK);
        QCOMPARE(server.requests().value(0).header("host"),
                 QStringLiteral("api.lumo.test:%1").arg(server.port()).toLatin1());
    }

    void untrustedClientRefusesTheServer()
    {
        FixtureServer server;
        server.setAnswer("GET", "/", CannedAnswer::text("ok"));
        CurlOptions options;
        options.caBundle = FixtureServer::testDataPath(QStringLiteral("other-ca.pem")).toStdString();
        const CurlResult result = fetch(server.baseUrl().toStdString() + "/", options);
        QCOMPARE(result.code, CURLE_PEER_FAILED_VERIFICATION);
        QVERIFY(result.body.empty());
        // The client breaks off during the handshake, before it has sent any HTTP, so there is
        // nothing to record.
        QCOMPARE(server.requestCount(), 0);
    }

    void plainHttpPostRecordsBody()
    {
        FixtureServer server(FixtureServer::Scheme::Http);
        server.setAnswer("POST", "/api/pclog/putLog", CannedAnswer::json("{}"));
        CurlOptions options;
        options.postBody = "userId=7&content=a%26b";
        const CurlResult result = fetch(server.baseUrl().toStdString() + "/api/pclog/putLog", options);
        QCOMPARE(result.code, CURLE_OK);
        const auto request = server.requests().value(0);
        QCOMPARE(request.method, QByteArray("POST"));
        // The body is recorded as sent: "%26" is not decoded to "&".
        QCOMPARE(request.body, QByteArray("userId=7&content=a%26b"));
        QCOMPARE(request.header("content-type"), QByteArray("application/x-www-form-urlencoded"));
    }

    void largePostBodyArrivesWhole()
    {
        FixtureServer server(FixtureServer::Scheme::Http);
        server.setAnswer("POST", "/big", CannedAnswer::json("{}"));
        CurlOptions options;
        // Long enough to reach the server in several reads as a rule, so the parser has to gather
        // the body up to its Content-Length.
        options.postBody = std::string(200000, 'x');
        QCOMPARE(fetch(server.baseUrl().toStdString() + "/big", options).code, CURLE_OK);
        QCOMPARE(server.requests().value(0).body.size(), 200000);
    }

    void answersStatusesFailuresAndQueues_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("expectedCode");
        QTest::addColumn<long>("expectedStatus");
        // Only the stalled answer ends by the client's time-out, so only its
        // row gives up early: a second after the request went out with
        // nothing coming back. The others wait for their answer.
        QTest::addColumn<long>("stallSeconds");
        QTest::newRow("status 503") << 0 << int(CURLE_OK) << 503L << 0L;
        QTest::newRow("closed without answer") << 1 << int(CURLE_GOT_NOTHING) << 0L << 0L;
        QTest::newRow("stalled until client time-out") << 2 << int(CURLE_OPERATION_TIMEDOUT) << 0L << 1L;
        QTest::newRow("unknown path") << 3 << int(CURLE_OK) << 404L << 0L;
    }

    void answersStatusesFailuresAndQueues()
    {
        QFETCH(int, kind);
        QFETCH(int, expectedCode);
        QFETCH(long, expectedStatus);
        QFETCH(long, stallSeconds);
        FixtureServer server;
        const CannedAnswer answers[] = {CannedAnswer::withStatus(503), CannedAnswer::closeNow(), CannedAnswer::stall()};
        // `kind` is the index into `answers`; 3 lies past its end and sets nothing, so the
        // server's default 404 is what comes back.
        if (kind < 3)
            server.setAnswer("GET", "/x", answers[kind]);
        CurlOptions options;
        options.stallSeconds = stallSeconds;
        const CurlResult result = fetch(server.baseUrl().toStdString() + "/x", options);
        QCOMPARE(int(result.code), expectedCode);
        QCOMPARE(result.status, expectedStatus);
        // A client that gave up may have gone before the server read its
        // request; the bytes are still there for it to read.
        QVERIFY(server.waitForRequests(1, lumo_test::kWaitMs));
        // The wait above is content with one request or more; this makes sure the client did not
        // send a second one.
        QCOMPARE(server.requestCount(), 1);
    }

    void queuedAnswersComeFirstThenStandingOne()
    {
        FixtureServer server;
        // Set for every method and before the GET answers are queued: the queue still goes first,
        // and the standing answer takes over once it is empty.
        server.setAnswer("*", "/q", CannedAnswer::text("standing"));
        server.queueAnswer("GET", "/q", CannedAnswer::text("first"));
        server.queueAnswer("GET", "/q", CannedAnswer::text("second"));
        const std::string url = server.baseUrl().toStdString() + "/q";
        QCOMPARE(fetch(url).body, std::string("first"));
        QCOMPARE(fetch(url).body, std::string("second"));
        QCOMPARE(fetch(url).body, std::string("standing"));
    }

    void servesTwentyOneConcurrentHttpsClients()
    {
        FixtureServer server;
        // The delay keeps the early connections open while the later clients connect, so the
        // server has to hold many at once.
        server.setAnswer("GET", "/slow", CannedAnswer::json("{}").delayed(300));
        const std::string url = server.baseUrl().toStdString() + "/slow";
        constexpr int kClients = 21;
        // Sized before the threads start, so each writes its own element and the vector never
        // moves; no lock is needed.
        std::vector<CurlResult> results(kClients);
        std::vector<std::thread> clients;
        for (int i = 0; i < kClients; ++i)
            clients.emplace_back([&results, &url, i] { results[i] = fetch(url); });
        QVERIFY(server.waitForRequests(kClients, lumo_test::kWaitMs));
        for (auto &client : clients)
            client.join();
        // Checked here after the joins, because a failing QVERIFY2 or QCOMPARE returns only from
        // the function it stands in, which in a client thread would be the lambda.
        for (const CurlResult &result : results) {
            QVERIFY2(result.code == CURLE_OK, curl_easy_strerror(result.code));
            QCOMPARE(result.status, 200L);
        }
    }
};

QTEST_GUILESS_MAIN(TestFixtureServer)
#include "tst_fixture_server.moc"
