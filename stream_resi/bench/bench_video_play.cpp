// What playing the teacher's 1280 x 720, 15 fps stream costs and how late it
// arrives, with the GStreamer backend against the media server on 127.0.0.1
// (started here, with the wall-clock time stamped into every picture):
// - the time from loginChannel to the first decoded frame;
// - this process's CPU time per second of playback (RTSP, H.264 and Opus
//   decoding, conversion to 24-bit frames), without a window and while
//   drawing into a 1280 x 720 one;
// - end-to-end latency: from the server stamping a picture to its frame
//   reaching the renderer, median, 90th percentile and largest.
// Run on an X server (e.g. under xvfb-run).
//   bench_video_play [seconds per run, default 30]

#include "av_engine_state.h"
#include "clock_stamp.h"
#include "player_window.h"

#include <av_engine/av_engine.h>
#include <ilive/ilive_sdk.h>
#include <test_support/temp_program_folder.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>

#include <glib.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <vector>

namespace {

double processCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec + now.tv_nsec / 1e9;
}

std::mutex g_mutex;
std::vector<double> g_latencyMs; // of the frames since the last run started
std::atomic<int> g_frames{0};
std::atomic<int> g_unstamped{0};

void wait(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

void run(const char *name, int seconds)
{
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        g_latencyMs.clear();
    }
    g_frames = 0;
    g_unstamped = 0;
    const double cpuBefore = processCpuSeconds();
    QElapsedTimer wall;
    wall.start();
    wait(seconds * 1000);
    const double cpu = processCpuSeconds() - cpuBefore;
    const double elapsed = wall.elapsed() / 1000.0;
    std::vector<double> latency;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        latency = g_latencyMs;
    }
    std::sort(latency.begin(), latency.end());
    std::printf("%-26s %5.1f s, %4d frames (%4.1f fps): CPU %6.1f ms per second of playback = %5.1f %% of one core",
                name, elapsed, g_frames.load(), g_frames / elapsed, 1000 * cpu / elapsed, 100 * cpu / elapsed);
    if (!latency.empty())
        std::printf("; latency median %.1f ms, 90th %.1f ms, max %.1f ms", latency[latency.size() / 2],
                    latency[latency.size() * 9 / 10], latency.back());
    if (g_unstamped > 0)
        std::printf(" (%d frames without a readable stamp)", g_unstamped.load());
    std::printf("\n");
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        std::fprintf(stderr, "bench_video_play: needs an X server (QT_QPA_PLATFORM=xcb)\n");
        return 1;
    }
    lumo_test::TempProgramFolder folder;

    QProcess server;
    server.setProgram(QCoreApplication::applicationDirPath() + QStringLiteral("/lumo_media_server"));
    server.setArguments({QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--stamp-clock")});
    server.start();
    for (int i = 0; i < 100 && !server.canReadLine(); ++i)
        server.waitForReadyRead(100);
    const QByteArray ready = server.readLine().trimmed();
    if (!ready.startsWith("ready ")) {
        std::fprintf(stderr, "bench_video_play: the media server did not start\n");
        return 1;
    }
    folder.writeConfig(
        {{QStringLiteral("video/backend"), QStringLiteral("gstreamer")},
         {QStringLiteral("video/playUrl"),
          QStringLiteral("rtsp://127.0.0.1:%1/room/{room}/teacher").arg(QString::fromLatin1(ready.mid(6)))},
         {QStringLiteral("video/speakerSink"), QStringLiteral("none")}});

    if (!initSDK(1, 1, 0))
        return 1;
    ilive::Backend *backend = ilive::GetILive();
    std::atomic<qint64> firstFrameAt{0};
    // Frames still go to av_engine's renderer; the wrapper reads their stamps.
    backend->setRemoteVideoHandler([&firstFrameAt](const ilive::VideoFrame &frame) {
        const qint64 now = g_get_real_time();
        qint64 zero = 0;
        firstFrameAt.compare_exchange_strong(zero, now);
        std::int64_t stamped = 0;
        // A stamp misread through compression shows as an impossible age.
        if (clock_stamp::readBgr(frame.data, frame.width, frame.height, stamped) && now >= stamped &&
            now - stamped < 60 * G_USEC_PER_SEC) {
            std::lock_guard<std::mutex> lock(g_mutex);
            g_latencyMs.push_back((now - stamped) / 1000.0);
        } else {
            ++g_unstamped;
        }
        ++g_frames;
        av_engine_state::renderState()->remoteFrame(frame);
    });

    PlayerWindow window;
    window.resize(1280, 720);
    window.show();
    QCoreApplication::processEvents();

    std::printf("bench_video_play: 1280x720 H.264 at 15 fps over RTSP/TCP from 127.0.0.1, %d s per run\n", seconds);
    const int room = 42;
    const qint64 joinAt = g_get_real_time();
    loginChannel(&room);
    for (int i = 0; i < 200 && firstFrameAt == 0; ++i)
        wait(100);
    if (firstFrameAt == 0) {
        std::fprintf(stderr, "bench_video_play: no frame arrived\n");
        return 1;
    }
    std::printf("loginChannel to first frame: %.0f ms\n", (firstFrameAt - joinAt) / 1000.0);
    wait(3000); // past the start

    run("decoding, no window", seconds);
    startPlay(0, window.winId());
    run("decoding, drawn 1280x720", seconds);
    stopPlay();
    logoutChannel();
    wait(500);
    releaseSDK();
    ilive::replaceBackend(nullptr);
    server.kill();
    server.waitForFinished();
    return 0;
}
