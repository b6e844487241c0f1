// A student joins a room over the test backend, the teacher's synthetic video
// is drawn into a native player window, the student goes on the microphone and
// off again and leaves. The window is saved as a PNG for a person to look at
// ($LUMO_SCREENSHOT) and checked for the test picture's colours.

#include "facade_fixture.h"

#include <test_support/wait_for.h>

#include <QApplication>
#include <QScreen>
#include <QWidget>

#include "player_window.h"

#include <cstdio>

namespace {

int fail(const char *what)
{
    std::fprintf(stderr, "screenshot_live_video: %s\n", what);
    return 1;
}

bool waitFor(const std::function<bool()> &done)
{
    return lumo_test::waitFor(done, lumo_test::kWaitMs);
}

bool near(QRgb pixel, int r, int g, int b)
{
    return std::abs(qRed(pixel) - r) < 24 && std::abs(qGreen(pixel) - g) < 24 && std::abs(qBlue(pixel) - b) < 24;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    driver_test::Facade f;
    f.backend->setRemoteVideo({1280, 720, 15, 1, 0});
    f.backend->setQualityInterval(200);
    if (!f.resident->initTx() || !f.login())
        return fail("no video login");

    PlayerWindow player;
    player.setWindowTitle(QStringLiteral("老师的视频"));
    player.resize(800, 450);
    player.show();
    if (!waitFor([&] { return player.isVisible(); }))
        return fail("player window not shown");

    PlayParam play;
    play.classId = 42;
    play.cameraWindow = player.winId();
    play.speakerVolume = 60;
    if (!f.resident->startPlay(play))
        return fail("play refused");
    if (!waitFor([&] { return f.log.count(QStringLiteral("FirstFrame")) == 1 && f.backend->playerOpen(); }))
        return fail("no first frame");
    const std::uint64_t seen = f.backend->remoteFramesProduced();
    waitFor([&] { return f.backend->remoteFramesProduced() > seen + 5; });

    PublishParam publish;
    publish.classId = 42;
    publish.micVolume = 70;
    if (!f.resident->startPublish(5, publish) ||
        !waitFor([&] { return f.log.count(QStringLiteral("StartPublish")) == 2; }) || !f.backend->micOpen())
        return fail("could not go on the microphone");

    const QImage shot = QGuiApplication::primaryScreen()->grabWindow(player.winId()).toImage();
    const QString path = qEnvironmentVariable("LUMO_SCREENSHOT");
    if (!path.isEmpty())
        shot.save(path);
    // 16:9 in a 16:9 window: no bars. The first bar is white, the last blue;
    // the band below the bars is dark grey.
    if (shot.size() != QSize(800, 450))
        return fail("unexpected window size");
    if (!near(shot.pixel(20, 20), 235, 235, 235) || !near(shot.pixel(780, 20), 16, 16, 235) ||
        !near(shot.pixel(400, 440), 40, 40, 40))
        return fail("the window does not show the test picture");

    if (!f.resident->stopPublish() || !waitFor([&] { return f.log.count(QStringLiteral("StopPublish")) == 1; }) ||
        f.backend->micOpen())
        return fail("could not leave the microphone");
    if (!f.resident->stopPlay() || !waitFor([&] { return f.log.count(QStringLiteral("StopPlay")) == 1; }) ||
        f.backend->inRoom())
        return fail("could not leave the room");
    if (f.log.count(QStringLiteral("Error")) != 0)
        return fail("errors reported");
    std::printf("screenshot_live_video: %s\n", qPrintable(f.log.lines().join(QStringLiteral(" "))));
    return 0;
}
