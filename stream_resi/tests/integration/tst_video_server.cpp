// The live-video facade over the GStreamer backend against the RTSP media
// server on 127.0.0.1, which the test starts itself on a free port: joining
// draws the teacher's stream into a window, the published microphone is heard
// by the server, quality reports count what arrives, the devices the ids name
// are the ones used, a server that goes away is reported as a room disconnect
// after which the play starts again, and an unreachable server is a failed
// join, without hanging. Needs an X server (xvfb-run).

#include "../driver_fixture.h"
#include "fake_devices.h"
#include "player_window.h"

#include <ilive/gst_backend.h>

#include <stream_resi/stream_resident.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QScopeGuard>
#include <QScreen>
#include <QTcpServer>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <set>
#include <vector>

using driver_test::SignalLog;

// How long a stream may take to start, stop or report under the sanitizers:
// clean-clone runs of the whole suite have seen a start stall for over 20 s
// (cause not found; never in a run of this test alone). Waits end as soon as
// what they wait for is there.
constexpr int kStreamWaitMs = 60000;

class TestVideoServer : public QObject
{
    Q_OBJECT

private:
    QProcess m_server;
    int m_port = 0;
    lumo_test::TempProgramFolder m_folder;
    std::unique_ptr<StreamResident> m_resident;
    SignalLog m_log;
    PlayerWindow m_player;
    QByteArray m_serverOutput;

    // The peak the server measured in the next publish it heard, or -1 while
    // no new one has arrived. Each publish is reported once, so a line read
    // here is gone from the server's output.
    int nextPublishPeak()
    {
        m_serverOutput += m_server.readAllStandardOutput();
        static const QByteArray mark = QByteArrayLiteral("student audio peak ");
        const int at = m_serverOutput.indexOf(mark);
        const int end = at < 0 ? -1 : m_serverOutput.indexOf('\n', at);
        if (end < 0)
            return -1;
        const int peak = m_serverOutput.mid(at + mark.size(), end - at - mark.size()).toInt();
        m_serverOutput.remove(0, end + 1);
        return peak;
    }

    int waitForPublishPeak()
    {
        int peak = -1;
        for (int i = 0; i < 200 && peak < 0; ++i) {
            QTest::qWait(100);
            peak = nextPublishPeak();
        }
        return peak;
    }

    bool startServer(int port)
    {
        m_server.setProgram(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/lumo_media_server"));
        m_server.setArguments(
            {QStringLiteral("--port"), QString::number(port), QStringLiteral("--room"), QStringLiteral("42")});
        m_serverOutput.clear();
        m_server.start();
        if (!m_server.waitForStarted(10000))
            return false;
        for (int i = 0; i < 100 && !m_server.canReadLine(); ++i)
            m_server.waitForReadyRead(100);
        const QByteArray line = m_server.readLine().trimmed();
        if (!line.startsWith("ready "))
            return false;
        m_port = line.mid(6).toInt();
        return m_port > 0;
    }

    void configure(int port, const QString &devices = QStringLiteral("test"))
    {
        const QString base = QStringLiteral("rtsp://127.0.0.1:%1/room/{room}/").arg(port);
        m_folder.writeConfig(
            {{QStringLiteral("video/backend"), QStringLiteral("gstreamer")},
             {QStringLiteral("video/appId"), QStringLiteral("1400000001")},
             {QStringLiteral("video/accountType"), QStringLiteral("12345")},
             {QStringLiteral("video/playUrl"), base + QStringLiteral("teacher")},
             {QStringLiteral("video/publishUrl"), base + QStringLiteral("student")},
             {QStringLiteral("video/micSource"), devices == QLatin1String("test") ? devices : QStringLiteral("device")},
             {QStringLiteral("video/speakerSink"),
              devices == QLatin1String("test") ? QStringLiteral("none") : QStringLiteral("device")}});
    }

    // A facade over a backend that reads the configuration afresh.
    void newFacade()
    {
        m_resident.reset();
        ilive::replaceBackend(nullptr);
        m_resident = std::make_unique<StreamResident>();
        StreamResident *r = m_resident.get();
        m_log.clear();
        m_log.watch(r, &StreamResident::signal_StreamResident_LoginStatus, QStringLiteral("Login"));
        m_log.watch(r, &StreamResident::signal_StreamResident_StartPublishStatus, QStringLiteral("StartPublish"));
        m_log.watch(r, &StreamResident::signal_StreamResident_StartPlayStatus, QStringLiteral("StartPlay"));
        m_log.watch(r, &StreamResident::signal_StreamResident_StopPublishStatus, QStringLiteral("StopPublish"));
        m_log.watch(r, &StreamResident::signal_StreamResident_StopPlayStatus, QStringLiteral("StopPlay"));
        m_log.watch(r, &StreamResident::signal_StreamResident_PlayFirstVideoFrameSuc, QStringLiteral("FirstFrame"));
        m_log.watch(r, &StreamResident::signal_StreamResident_RoomDisconnect, QStringLiteral("RoomDisconnect"));
        m_log.watch(r, &StreamResident::signal_StreamResident_SendErrorCode, QStringLiteral("Error"));
        QVERIFY(m_resident->initTx());
        m_resident->loginTx(10086, "video-signature");
        QTRY_COMPARE(m_log.of(QStringLiteral("Login")), QStringList{QStringLiteral("Login(10086, true)")});
        m_log.clear();
    }

    bool startPlay(const std::string &speakerId = std::string())
    {
        PlayParam param;
        param.classId = 42;
        param.cameraWindow = m_player.winId();
        param.speakerId = speakerId;
        param.speakerVolume = 50;
        return m_resident->startPlay(param);
    }

    // Publishes from the microphone with that id and returns the peak the
    // server heard (-1: nothing heard).
    int publishAndListen(const std::string &micId)
    {
        m_log.clear();
        PublishParam publish;
        publish.classId = 42;
        publish.micId = micId;
        publish.micVolume = 80;
        if (!m_resident->startPublish(5, publish))
            return -1;
        const int peak = waitForPublishPeak();
        const bool started =
            m_log.of(QStringLiteral("StartPublish")) == QStringList{QStringLiteral("StartPublish(5, 10086, 42, true)"),
                                                                    QStringLiteral("StartPublish(5, 10086, 42, true)")};
        if (!m_resident->stopPublish())
            return -1;
        for (int i = 0; i < 200 && m_log.count(QStringLiteral("StopPublish")) == 0; ++i)
            QTest::qWait(100);
        const bool stopped =
            m_log.of(QStringLiteral("StopPublish")) == QStringList{QStringLiteral("StopPublish(5, 10086, 42, true)")};
        return started && stopped ? peak : -1;
    }

    // Distinct colours in a sample of the window: the test picture has many,
    // a black or unpainted window one.
    int coloursShown()
    {
        const QImage shot = QGuiApplication::primaryScreen()->grabWindow(m_player.winId()).toImage();
        std::set<QRgb> colours;
        for (int y = 0; y < shot.height(); y += 8)
            for (int x = 0; x < shot.width(); x += 8)
                colours.insert(shot.pixel(x, y) & 0xf0f0f0);
        const QString path = qEnvironmentVariable("LUMO_SCREENSHOT");
        if (!path.isEmpty())
            shot.save(path);
        return static_cast<int>(colours.size());
    }

private slots:
    void initTestCase()
    {
        QVERIFY(startServer(0));
        configure(m_port);
        m_player.resize(640, 360);
        m_player.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m_player));
        newFacade();
    }

    void cleanupTestCase()
    {
        m_resident.reset();
        ilive::replaceBackend(nullptr);
        m_server.kill();
        m_server.waitForFinished();
    }

    void joiningDrawsTheTeachersStream()
    {
        QElapsedTimer clock;
        clock.start();
        QVERIFY(startPlay());
        QTRY_COMPARE_WITH_TIMEOUT(m_log.of(QStringLiteral("StartPlay")),
                                  QStringList{QStringLiteral("StartPlay(10086, 42, true)")}, kStreamWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(m_log.count(QStringLiteral("FirstFrame")), 1, kStreamWaitMs);
        std::printf("video_server: join to first frame report %lld ms\n", static_cast<long long>(clock.elapsed()));
        QTRY_VERIFY_WITH_TIMEOUT(coloursShown() > 8, 10000);
    }

    void publishingReachesTheServer()
    {
        // The test microphone is a full-scale tone at 80 %: the server must
        // decode far more than silence.
        const int peak = publishAndListen(std::string());
        QVERIFY2(peak > 10000, qPrintable(QStringLiteral("peak %1").arg(peak)));
    }

    void aServerThatGoesAwayIsADisconnectAndPlayStartsAgain()
    {
        m_log.clear();
        m_server.kill();
        m_server.waitForFinished();
        QTRY_COMPARE_WITH_TIMEOUT(m_log.of(QStringLiteral("RoomDisconnect")).size(), 1, kStreamWaitMs);
        QVERIFY(m_log.of(QStringLiteral("Error")).contains(QStringLiteral("Error(1, 8402157)")));
        QVERIFY(m_resident->disconnectFromAVRoomStopPlay());
        QVERIFY(startServer(m_port));
        m_log.clear();
        QVERIFY(startPlay());
        QTRY_COMPARE_WITH_TIMEOUT(m_log.of(QStringLiteral("StartPlay")),
                                  QStringList{QStringLiteral("StartPlay(10086, 42, true)")}, kStreamWaitMs);
        QVERIFY(m_resident->stopPlay());
        QTRY_COMPARE_WITH_TIMEOUT(m_log.of(QStringLiteral("StopPlay")),
                                  QStringList{QStringLiteral("StopPlay(10086, 42, true)")}, kStreamWaitMs);
    }

    void theDevicesTheIdsNameAreUsed()
    {
        // Two microphones and two speakers the device monitor lists; which
        // microphone is heard tells the server, which speaker plays counts
        // its buffers.
        fake_devices::install({{"Quiet mic", "Audio/Source", "fake/quiet", "audiotestsrc is-live=true wave=silence"},
                               {"Tone mic", "Audio/Source", "fake/tone", "audiotestsrc is-live=true wave=sine"},
                               {"Desk speaker", "Audio/Sink", "fake/desk", "fakesink sync=true"},
                               {"Head speaker", "Audio/Sink", "fake/head", "fakesink sync=true"}});
        // Later tests must not meet these devices, also when this one fails.
        const auto uninstall = qScopeGuard([] { fake_devices::install({}); });
        configure(m_port, QStringLiteral("device"));
        newFacade();
        QVERIFY(startPlay("FakeDevice/fake/head"));
        // What the facade reported so far tells a failure's cause.
        QTRY_VERIFY2_WITH_TIMEOUT(m_log.count(QStringLiteral("FirstFrame")) == 1,
                                  qPrintable(m_log.lines().join(QStringLiteral(" | "))), kStreamWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(fake_devices::buffersAt("fake/head") > 0, kStreamWaitMs);
        QCOMPARE(fake_devices::buffersAt("fake/desk"), 0);

        const int quiet = publishAndListen("FakeDevice/fake/quiet");
        QVERIFY2(quiet >= 0 && quiet < 100, qPrintable(QStringLiteral("peak %1").arg(quiet)));
        const int tone = publishAndListen("FakeDevice/fake/tone");
        QVERIFY2(tone > 10000, qPrintable(QStringLiteral("peak %1").arg(tone)));
        // An empty id is the first microphone listed, as the driver asks.
        const int first = publishAndListen(std::string());
        QVERIFY2(first >= 0 && first < 100, qPrintable(QStringLiteral("peak %1").arg(first)));
        QVERIFY(m_resident->stopPlay());
        QTRY_COMPARE_WITH_TIMEOUT(m_log.count(QStringLiteral("StopPlay")), 1, kStreamWaitMs);
    }

    void qualityReportsCountWhatArrives()
    {
        // A backend of its own beside the facade's, reading the same
        // configuration, so its reports can be looked at whole.
        ilive::GstBackend backend;
        QCOMPARE(backend.init(0, 0, 0), 0);
        std::mutex mutex;
        std::vector<ilive::QualityReport> reports;
        ilive::RoomOption room;
        room.mode = ilive::RoomOption::Join;
        room.roomId = 42;
        room.qualityHandler = [&](const ilive::QualityReport &report) {
            std::lock_guard<std::mutex> lock(mutex);
            reports.push_back(report);
        };
        std::atomic<int> joined{0};
        backend.joinRoom(
            room, [&] { joined = 1; }, [&](int, const std::string &) { joined = -1; });
        QTRY_COMPARE_WITH_TIMEOUT(joined.load(), 1, kStreamWaitMs);
        const auto best = [&](auto figure) {
            std::lock_guard<std::mutex> lock(mutex);
            int value = 0;
            for (const ilive::QualityReport &report : reports)
                value = std::max(value, figure(report));
            return value;
        };
        // The teacher's stream: 15 frames a second of 1500 kbit/s video
        // plus the tone; a busy machine may decode fewer frames.
        QTRY_VERIFY_WITH_TIMEOUT(best([](const ilive::QualityReport &r) { return r.streams.at(0).bitRate; }) > 300,
                                 kStreamWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(best([](const ilive::QualityReport &r) { return r.streams.at(0).frameRate; }) >= 50,
                                 kStreamWaitMs);
        QCOMPARE(best([](const ilive::QualityReport &r) { return int(r.lossHundredths); }), 0); // RTSP over TCP
        // The round trip of a request to the server, timed on the stream's
        // connection.
        QTRY_VERIFY_WITH_TIMEOUT(best([](const ilive::QualityReport &r) { return r.roundTrip; }) > 0, kStreamWaitMs);
        std::printf("video_server: up to %d kbit/s, round trip up to %d ms\n",
                    best([](const ilive::QualityReport &r) { return r.streams.at(0).bitRate; }),
                    best([](const ilive::QualityReport &r) { return r.roundTrip; }));
        backend.release();
    }

    void anUnreachableServerIsAFailedJoin()
    {
        // A port nobody listens on: bound for a moment, then let go.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        const int closedPort = probe.serverPort();
        probe.close();
        configure(closedPort);
        newFacade();
        QVERIFY(startPlay());
        QTRY_COMPARE_WITH_TIMEOUT(m_log.of(QStringLiteral("StartPlay")),
                                  QStringList{QStringLiteral("StartPlay(10086, 42, false)")}, kStreamWaitMs);
        QCOMPARE(m_log.of(QStringLiteral("Error")), QStringList{QStringLiteral("Error(1, 8402159)")});
        QVERIFY(!m_resident->GetPlayStatus());
    }
};

QTEST_MAIN(TestVideoServer)
#include "tst_video_server.moc"
