// Requests per second and client CPU time per request through NetGate with
// every worker busy, beside a plain libcurl loop on as many threads with one
// handle per request. Both roads run against two servers in turn: the HTTPS
// fixture server (one TLS thread in this process, so it bounds both roads and
// its CPU time counts as the client's) and nginx from Debian, started here on
// 127.0.0.1 with several workers and the test certificate, answering the same
// body (skipped when /usr/sbin/nginx is missing).
//   bench_net_gate [requests, default 4000] [servers: both|fixture|nginx]
//                  [roads: both|netgate|curl]
// One server or one group of roads alone is for profiling (perf record).

#include "http_interface/http_client.h"
#include "thread/function_thread.h"
#include "thread/thread_manage_obj.h"

#include <net_gate/net_gate.h>

#include <test_support/fixture_server.h>
#include <test_support/temp_program_folder.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <curl/curl.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

using lumo_test::CannedAnswer;
using lumo_test::FixtureServer;

namespace {

const QByteArray kQueue = R"({"status":0,"msg":"ok","messageId":"B1","data":{"raiseHandList":[)"
                          R"({"accid":1001,"nickname":"a","status":0},{"accid":1002,"nickname":"b","status":2}]}})";

size_t collect(char *data, size_t size, size_t count, void *target)
{
    static_cast<std::string *>(target)->append(data, size * count);
    return size * count;
}

// The raise-hand queue read through the pool, keeping all workers busy.
double throughNetGate(NetGate &gate, int requests)
{
    int issued = 0;
    int done = 0;
    int failed = 0;
    QObject context;
    QObject::connect(&gate, &NetGate::signal_http_QueryRaiseHandListSucc, &context,
                     [&](std::vector<NetGateHelper::Raise_Hand_Info>) { ++done; });
    QObject::connect(&gate, &NetGate::signal_http_QueryRaiseHandListFailed, &context,
                     [&](int, std::string, std::string) { ++done, ++failed; });
    // A worker is free again once its thread has finished.
    for (CFunctionThread *worker : CThreadManageObj::GetInstance()->workers())
        QObject::connect(worker, &QThread::finished, &context, [] {});

    QElapsedTimer timer;
    timer.start();
    while (done < requests) {
        while (issued < requests && gate.DoQueryRaiseHandList("TOKEN", 7, 8))
            ++issued;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (failed > 0)
        std::fprintf(stderr, "NetGate: %d requests failed\n", failed);
    return requests / seconds;
}

// One GET with a new easy handle, as both libcurl roads make it.
bool curlGet(const std::string &url, curl_slist *resolveList, const std::string &caBundle)
{
    CURL *handle = curl_easy_init();
    std::string body;
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, 8000L);
    curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, 8000L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(handle, CURLOPT_CAINFO, caBundle.c_str());
    curl_easy_setopt(handle, CURLOPT_RESOLVE, resolveList);
    const bool ok = curl_easy_perform(handle) == CURLE_OK && !body.empty();
    curl_easy_cleanup(handle);
    return ok;
}

struct CurlTarget
{
    std::string url;
    std::string resolve;
    std::string caBundle;
};

// The GET on `threads` long-lived threads, a new easy handle per request.
double curlOnLongLivedThreads(const CurlTarget &target, int requests, int threads)
{
    std::atomic<int> next{0};
    std::atomic<int> failed{0};
    QElapsedTimer timer;
    timer.start();
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) {
        pool.emplace_back([&] {
            curl_slist *resolveList = curl_slist_append(nullptr, target.resolve.c_str());
            while (next.fetch_add(1) < requests) {
                if (!curlGet(target.url, resolveList, target.caBundle))
                    ++failed;
            }
            curl_slist_free_all(resolveList);
        });
    }
    for (std::thread &thread : pool)
        thread.join();
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (failed > 0)
        std::fprintf(stderr, "libcurl: %d requests failed\n", failed.load());
    return requests / seconds;
}

// The GET on a thread of its own per request, at most `threads` at once, each
// thread with the pool workers' stack size: the pool's threading model
// without the pool, so the difference to NetGate is the road's own work.
double curlOnThreadPerRequest(const CurlTarget &target, int requests, int threads)
{
    std::atomic<int> failed{0};
    int running = 0;
    int started = 0;
    QElapsedTimer timer;
    timer.start();
    while (started < requests || running > 0) {
        while (started < requests && running < threads) {
            QThread *thread = QThread::create([&target, &failed] {
                curl_slist *resolveList = curl_slist_append(nullptr, target.resolve.c_str());
                if (!curlGet(target.url, resolveList, target.caBundle))
                    ++failed;
                curl_slist_free_all(resolveList);
            });
            thread->setStackSize(CFunctionThread::kWorkerStackBytes);
            QObject::connect(thread, &QThread::finished, thread, [thread, &running] {
                --running;
                thread->deleteLater();
            });
            thread->start();
            ++running;
            ++started;
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (failed > 0)
        std::fprintf(stderr, "libcurl, thread per request: %d requests failed\n", failed.load());
    return requests / seconds;
}

// User plus system CPU time of the whole process so far, in microseconds.
double processCpuMicroseconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto micros = [](const timeval &t) { return t.tv_sec * 1e6 + t.tv_usec; };
    return micros(usage.ru_utime) + micros(usage.ru_stime);
}

struct Run
{
    double requestsPerSecond;
    double cpuMicrosPerRequest;
};

Run measured(int requests, const std::function<double()> &road)
{
    const double cpuBefore = processCpuMicroseconds();
    const double rate = road();
    return {rate, (processCpuMicroseconds() - cpuBefore) / requests};
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// nginx from Debian on 127.0.0.1 with `workers` worker processes, the test
// certificate and one canned JSON answer for every path; stopped with the
// object.
class Nginx
{
public:
    Nginx(const QByteArray &body, int workers)
    {
        if (!QFile::exists(QStringLiteral("/usr/sbin/nginx")) || !m_folder.isValid())
            return;
        {
            // A free port: taken, read and given back.
            QTcpServer probe;
            if (!probe.listen(QHostAddress::LocalHost, 0))
                return;
            m_port = probe.serverPort();
        }
        const QString dir = m_folder.path();
        const QString certificate = FixtureServer::testDataPath(QStringLiteral("server.pem"));
        const QString key = FixtureServer::testDataPath(QStringLiteral("server.key"));
        QByteArray config;
        if (getuid() == 0)
            config += "user root;\n"; // workers must read the test key and the temporary folder
        config += "worker_processes " + QByteArray::number(workers) + ";\n";
        config += "error_log " + dir.toUtf8() + "/error.log warn;\n";
        config += "pid " + dir.toUtf8() + "/nginx.pid;\n";
        config += "events { worker_connections 1024; }\n";
        config += "http {\n  access_log off;\n";
        for (const char *temp : {"client_body", "proxy", "fastcgi", "uwsgi", "scgi"})
            config += QByteArray("  ") + temp + "_temp_path " + dir.toUtf8() + "/" + temp + ";\n";
        config += "  server {\n    listen 127.0.0.1:" + QByteArray::number(m_port) + " ssl;\n";
        config += "    ssl_certificate " + certificate.toUtf8() + ";\n";
        config += "    ssl_certificate_key " + key.toUtf8() + ";\n";
        config += "    location / { default_type application/json; return 200 '" + body + "'; }\n  }\n}\n";
        QFile file(dir + QStringLiteral("/nginx.conf"));
        if (!file.open(QIODevice::WriteOnly) || file.write(config) != config.size())
            return;
        file.close();

        m_process.setProcessChannelMode(QProcess::ForwardedChannels);
        m_process.start(QStringLiteral("/usr/sbin/nginx"),
                        {QStringLiteral("-p"), dir, QStringLiteral("-c"), dir + QStringLiteral("/nginx.conf"),
                         QStringLiteral("-g"), QStringLiteral("daemon off;")});
        if (!m_process.waitForStarted(10000))
            return;
        // Ready once it accepts connections.
        for (int attempt = 0; attempt < 100 && m_process.state() == QProcess::Running; ++attempt) {
            QTcpSocket socket;
            socket.connectToHost(QHostAddress::LocalHost, m_port);
            if (socket.waitForConnected(100)) {
                m_ready = true;
                return;
            }
            QThread::msleep(50);
        }
    }

    ~Nginx()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(10000))
            m_process.kill();
        m_process.waitForFinished(10000);
    }

    bool ready() const { return m_ready; }
    quint16 port() const { return m_port; }

private:
    QTemporaryDir m_folder;
    QProcess m_process;
    quint16 m_port = 0;
    bool m_ready = false;
};

struct Choice
{
    bool fixture = true;
    bool nginx = true;
    bool netGate = true;
    bool curl = true;
};

struct Road
{
    const char *name;
    std::function<double(int)> run; // requests → requests per second
    std::vector<Run> runs;
};

double medianOf(const std::vector<Run> &runs, double Run::*field)
{
    std::vector<double> values;
    for (const Run &run : runs)
        values.push_back(run.*field);
    return median(values);
}

// Five runs of each road against the server on `port`, in a rotating order
// (the machine changes over a run, so no road always goes first); prints
// every run and the medians.
void compareRoads(const char *server, NetGate &gate, lumo_test::TempProgramFolder &folder, quint16 port,
                  quint16 resolverPort, int requests, int threads, const Choice &choice)
{
    const QString portText = QString::number(port);
    folder.writeConfig({
        {QStringLiteral("api/classroom"), QStringLiteral("live.lumo.test:") + portText},
        {QStringLiteral("net/resolver"), QStringLiteral("127.0.0.1:") + QString::number(resolverPort)},
        {QStringLiteral("tls/caBundle"), FixtureServer::caCertificatePath()},
    });
    CHttpClient::GetInstance()->clearAddressCache();
    const CurlTarget target{"https://live.lumo.test:" + portText.toStdString() +
                                "/api/interaction/query-raiseHandList?token=TOKEN&courseId=7&classId=8&clientType=1"
                                "&terminalType=1",
                            "live.lumo.test:" + portText.toStdString() + ":127.0.0.1",
                            FixtureServer::caCertificatePath().toStdString()};

    std::vector<Road> roads;
    if (choice.curl) {
        roads.push_back(
            {"libcurl, long-lived threads", [&](int n) { return curlOnLongLivedThreads(target, n, threads); }, {}});
        roads.push_back(
            {"libcurl, thread per request", [&](int n) { return curlOnThreadPerRequest(target, n, threads); }, {}});
    }
    if (choice.netGate)
        roads.push_back({"through NetGate", [&](int n) { return throughNetGate(gate, n); }, {}});

    // Warm every road (name resolution, first handshakes).
    for (Road &road : roads)
        road.run(200);
    for (int round = 0; round < 5; ++round) {
        for (size_t i = 0; i < roads.size(); ++i) {
            Road &road = roads[(i + round) % roads.size()];
            road.runs.push_back(measured(requests, [&] { return road.run(requests); }));
            std::printf("  %s run: %-28s %7.0f requests/s  %6.0f us CPU/request\n", server, road.name,
                        road.runs.back().requestsPerSecond, road.runs.back().cpuMicrosPerRequest);
        }
    }
    std::printf("%s: requests per run %d (%d threads / workers)\n", server, requests, threads);
    for (const Road &road : roads)
        std::printf("%s: %-28s (median) %7.0f requests/s  %6.0f us CPU/request\n", server, road.name,
                    medianOf(road.runs, &Run::requestsPerSecond), medianOf(road.runs, &Run::cpuMicrosPerRequest));
    if (roads.size() < 3)
        return;
    const double gateCpu = medianOf(roads[2].runs, &Run::cpuMicrosPerRequest);
    for (int i = 0; i < 2; ++i) {
        const double cpu = medianOf(roads[i].runs, &Run::cpuMicrosPerRequest);
        std::printf("%s: NetGate vs %-28s CPU per request %.3f (%+.1f%%)\n", server, roads[i].name, gateCpu / cpu,
                    (gateCpu / cpu - 1.0) * 100.0);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int requests = argc > 1 ? std::max(100, std::atoi(argv[1])) : 4000;
    const int threads = CThreadManageObj::kWorkerCount;
    const QByteArray servers = argc > 2 ? QByteArray(argv[2]) : QByteArray("both");
    const QByteArray roads = argc > 3 ? QByteArray(argv[3]) : QByteArray("both");
    Choice choice;
    choice.fixture = servers != "nginx";
    choice.nginx = servers != "fixture";
    choice.netGate = roads != "curl";
    choice.curl = roads != "netgate";
    curl_global_init(CURL_GLOBAL_ALL);

    lumo_test::TempProgramFolder folder;
    FixtureServer api(FixtureServer::Scheme::Https);
    FixtureServer plain(FixtureServer::Scheme::Http);
    plain.setAnswer("GET", "/d", CannedAnswer::text("127.0.0.1"));
    api.setDefaultAnswer(CannedAnswer::json(kQueue));

    NetGate gate;
    gate.SetCurVersion("bench");
    if (choice.fixture)
        compareRoads("fixture", gate, folder, api.port(), plain.port(), requests, threads, choice);
    if (!choice.nginx)
        return 0;

    Nginx nginx(kQueue, 4);
    if (!nginx.ready()) {
        std::printf("nginx: not started (is nginx-light installed?), skipped\n");
        return 0;
    }
    compareRoads("nginx", gate, folder, nginx.port(), plain.port(), requests, threads, choice);
    return 0;
}
