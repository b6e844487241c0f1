// Requests per second through NetGate with every worker busy, beside a plain
// libcurl loop on as many threads with one handle per request, both against
// the HTTPS fixture server in the same run.
//   bench_net_gate [requests, default 4000]

#include "thread/function_thread.h"
#include "thread/thread_manage_obj.h"

#include <net_gate/net_gate.h>

#include <test_support/fixture_server.h>
#include <test_support/temp_program_folder.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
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

// The same GET on `threads` threads, a new easy handle per request.
double plainCurl(const std::string &url, const std::string &resolve, const std::string &caBundle, int requests,
                 int threads)
{
    std::atomic<int> next{0};
    std::atomic<int> failed{0};
    QElapsedTimer timer;
    timer.start();
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) {
        pool.emplace_back([&] {
            curl_slist *resolveList = curl_slist_append(nullptr, resolve.c_str());
            while (next.fetch_add(1) < requests) {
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
                if (curl_easy_perform(handle) != CURLE_OK || body.empty())
                    ++failed;
                curl_easy_cleanup(handle);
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

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int requests = argc > 1 ? std::max(100, std::atoi(argv[1])) : 4000;
    const int threads = CThreadManageObj::kWorkerCount;

    lumo_test::TempProgramFolder folder;
    FixtureServer api(FixtureServer::Scheme::Https);
    FixtureServer plain(FixtureServer::Scheme::Http);
    const QString port = QString::number(api.port());
    folder.writeConfig({
        {QStringLiteral("api/classroom"), QStringLiteral("live.lumo.test:") + port},
        {QStringLiteral("net/resolver"), QStringLiteral("127.0.0.1:") + QString::number(plain.port())},
        {QStringLiteral("tls/caBundle"), FixtureServer::caCertificatePath()},
    });
    plain.setAnswer("GET", "/d", CannedAnswer::text("127.0.0.1"));
    api.setDefaultAnswer(CannedAnswer::json(kQueue));

    NetGate gate;
    gate.SetCurVersion("bench");
    const std::string url = "https://live.lumo.test:" + port.toStdString() +
                            "/api/interaction/query-raiseHandList?token=TOKEN&courseId=7&classId=8&clientType=1"
                            "&terminalType=1";
    const std::string resolve = "live.lumo.test:" + port.toStdString() + ":127.0.0.1";
    const std::string ca = FixtureServer::caCertificatePath().toStdString();

    // Warm both roads (name resolution, first handshakes), then measure each
    // five times, taking turns at going first (the server and the machine
    // change over a run, so neither road always goes second), and compare the
    // medians.
    throughNetGate(gate, 200);
    plainCurl(url, resolve, ca, 200, threads);
    std::vector<double> roadRuns;
    std::vector<double> curlRuns;
    const auto measureCurl = [&] {
        api.clearRequests();
        curlRuns.push_back(plainCurl(url, resolve, ca, requests, threads));
        std::printf("  run: plain libcurl     %.0f requests/s\n", curlRuns.back());
    };
    const auto measureRoad = [&] {
        api.clearRequests();
        roadRuns.push_back(throughNetGate(gate, requests));
        std::printf("  run: through NetGate   %.0f requests/s\n", roadRuns.back());
    };
    for (int round = 0; round < 5; ++round) {
        if (round % 2 == 0) {
            measureCurl();
            measureRoad();
        } else {
            measureRoad();
            measureCurl();
        }
    }
    const auto median = [](std::vector<double> runs) {
        std::sort(runs.begin(), runs.end());
        return runs[runs.size() / 2];
    };
    const double curl = median(curlRuns);
    const double road = median(roadRuns);
    std::printf("requests per run:          %d (%d threads / workers)\n", requests, threads);
    std::printf("plain libcurl (median):    %.0f requests/s\n", curl);
    std::printf("through NetGate (median):  %.0f requests/s\n", road);
    std::printf("NetGate / libcurl:         %.3f (road cost %.1f%%)\n", road / curl, (1.0 - road / curl) * 100.0);
    return 0;
}
