// How much CPU drawing the teacher's video costs: 1280 × 720 BGR24 frames at
// 15 per second from the test backend, drawn into a 1280 × 720 window and into
// a 640 × 360 one over the X server. Prints CPU time per second of video for
// producing the frames alone and for producing and drawing them, and the
// drawing's cost per frame. Run on an X server (e.g. under xvfb-run).
//   bench_frame_render [seconds per window, default 30]

#include "av_engine_state.h"

#include <av_engine/av_engine.h>
#include <ilive/test_backend.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>

#include "player_window.h"

#include <atomic>

#include <cstdio>
#include <ctime>

namespace {

double cpuSeconds(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return now.tv_sec + now.tv_nsec / 1e9;
}

double processCpuSeconds()
{
    return cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
}

// CPU time the backend's thread spent handing frames to the renderer
// (intake, turning, canvas, scaling and the X requests).
std::atomic<double> g_drawCpu{0};

struct Run
{
    double wallSeconds = 0;
    double cpuSeconds = 0;
    std::uint64_t produced = 0;
    std::uint64_t drawn = 0;
    double drawCpuSeconds = 0;
};

Run runFor(int seconds, ilive::TestBackend *backend)
{
    AVRenderState *state = av_engine_state::renderState();
    const std::uint64_t producedBefore = backend->remoteFramesProduced();
    const std::uint64_t drawnBefore = state->drawnFrames();
    const double cpuBefore = processCpuSeconds();
    const double drawBefore = g_drawCpu;
    QElapsedTimer wall;
    wall.start();
    QEventLoop loop;
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    loop.exec();
    Run run;
    run.drawCpuSeconds = g_drawCpu - drawBefore;
    run.wallSeconds = wall.elapsed() / 1000.0;
    run.cpuSeconds = processCpuSeconds() - cpuBefore;
    run.produced = backend->remoteFramesProduced() - producedBefore;
    run.drawn = state->drawnFrames() - drawnBefore;
    return run;
}

void print(const char *name, const Run &run)
{
    const double videoSeconds = run.produced / 15.0;
    std::printf("%-24s %5.1f s, %4llu frames made, %4llu drawn: process %6.1f ms CPU per second of video;", name,
                run.wallSeconds, static_cast<unsigned long long>(run.produced),
                static_cast<unsigned long long>(run.drawn), 1000 * run.cpuSeconds / videoSeconds);
    if (run.drawn > 0)
        std::printf(" drawing %5.2f ms per frame = %4.1f %% of one core at 15 fps",
                    1000 * run.drawCpuSeconds / run.drawn, 100 * 15 * run.drawCpuSeconds / run.drawn);
    std::printf("\n");
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        std::fprintf(stderr, "bench_frame_render: needs an X server (QT_QPA_PLATFORM=xcb)\n");
        return 1;
    }

    auto owned = std::make_unique<ilive::TestBackend>();
    ilive::TestBackend *backend = owned.get();
    backend->setQualityInterval(0);
    backend->setRemoteVideo({1280, 720, 15, 1, 0});
    ilive::replaceBackend(std::move(owned));
    if (!initSDK(1, 1, 0))
        return 1;
    // Frames still go to av_engine's own handler; the wrapper only clocks it.
    backend->setRemoteVideoHandler([](const ilive::VideoFrame &frame) {
        const double before = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        av_engine_state::renderState()->remoteFrame(frame);
        g_drawCpu = g_drawCpu + (cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - before);
    });
    const int room = 1;
    loginChannel(&room);

    PlayerWindow big;
    big.resize(1280, 720);
    big.show();
    PlayerWindow small;
    small.resize(640, 360);
    small.show();
    QCoreApplication::processEvents();

    std::printf("bench_frame_render: 1280x720 BGR24 at 15 fps, %d s per run\n", seconds);
    const Run alone = runFor(std::max(5, seconds / 3), backend);
    print("frames made, not drawn", alone);
    startPlay(0, big.winId());
    const Run bigRun = runFor(seconds, backend);
    print("drawn into 1280x720", bigRun);
    stopPlay();
    startPlay(0, small.winId());
    const Run smallRun = runFor(seconds, backend);
    print("drawn into 640x360", smallRun);
    stopPlay();
    releaseSDK();
    ilive::replaceBackend(nullptr);
    return 0;
}
