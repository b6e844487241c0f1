// The live-video facade over the GStreamer backend against the RTSP media
// server on 127.0.0.1, which the test starts itself on a free port (and first
// checks that it can play its own stream): joining draws the teacher's stream
// into a window, the published microphone is heard
// by the server, quality reports count what arrives, the devices the ids name
// are the ones used, a server that goes away or stops answering while the
// student is on the microphone is one room disconnect and no failed publish
// (whichever stream notices first), after which the play starts again, a
// server that stops answering lets a publish end within its 5 s, a stop that
// comes while the publish starts leaves no push running and is the only end
// reported, entering and leaving
// again and again keeps no descriptors open, an unreachable
// server is a failed join, and every join is answered once, also when it
// runs out of time or something overtakes it. Every wait fails at its
// time-out with what it waited for; a media server that is gone is reported
// with how it ended, and the next test starts a new one. Needs an X server
// (xvfb-run).

#include "../driver_fixture.h"
#include "fake_devices.h"
#include "held_publish_backend.h"
#include "player_window.h"

#include <ilive/gst_backend.h>
#include <test_support/log_capture.h>
#include <test_support/wait_for.h>

#include <stream_resi/stream_resident.h>

#include <gst/gst.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <vector>

#include <sys/types.h>

using driver_test::SignalLog;

// How long a stream may take to start, stop or report under the sanitizers:
// clean-clone runs of the whole suite have seen a start stall for over 20 s
// (cause not found; never in a run of this test alone). Waits end as soon as
// what they wait for is there.
constexpr int kStreamWaitMs = lumo_test::kWaitMs;

namespace {

// The answers one request got, written from the backend's threads.
struct Answers
{
    std::mutex mutex;
    QStringList lines;

    ilive::Succeeded ok()
    {
        return [this] { add(QStringLiteral("ok")); };
    }
    ilive::Failed failed()
    {
        return [this](int code, const std::string &text) {
            std::printf("video_server: failed %d: %s\n", code, text.c_str());
            add(QStringLiteral("failed %1").arg(code));
        };
    }
    void add(const QString &line)
    {
        std::lock_guard<std::mutex> lock(mutex);
        lines << line;
    }
    QStringList all()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return lines;
    }
};

// The elements that `wanted` picks among those added to any bin while the
// spy lives: the backend's pipelines are its own, and this is how a test sees
// into them. Held by a reference each, or only counted (an element held would
// keep its resources past its pipeline).
class ElementSpy
{
public:
    enum Mode { Count, Hold };

    ElementSpy(std::function<bool(GstElement *)> wanted, Mode mode)
        : m_wanted(std::move(wanted))
        , m_mode(mode)
    {
        g_type_class_unref(g_type_class_ref(GST_TYPE_BIN)); // its signals exist from here on
        m_signal = g_signal_lookup("element-added", GST_TYPE_BIN);
        m_hook = g_signal_add_emission_hook(m_signal, 0, &ElementSpy::added, this, nullptr);
    }

    ~ElementSpy()
    {
        g_signal_remove_emission_hook(m_signal, m_hook);
        for (GstElement *element : m_held)
            gst_object_unref(element);
    }

    static std::function<bool(GstElement *)> madeBy(const char *factoryName)
    {
        return [factoryName](GstElement *element) {
            GstElementFactory *factory = gst_element_get_factory(element);
            return factory && g_strcmp0(GST_OBJECT_NAME(factory), factoryName) == 0;
        };
    }

    int count()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_count;
    }

    // The current state of each held element.
    std::vector<GstState> states()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<GstState> states;
        for (GstElement *element : m_held) {
            GST_OBJECT_LOCK(element);
            states.push_back(GST_STATE(element));
            GST_OBJECT_UNLOCK(element);
        }
        return states;
    }

    // The property's value in each held element, as GLib writes it.
    QStringList values(const char *property)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        QStringList values;
        for (GstElement *element : m_held) {
            GValue value = G_VALUE_INIT;
            g_object_get_property(G_OBJECT(element), property, &value);
            gchar *text = g_strdup_value_contents(&value);
            values << QString::fromUtf8(text);
            g_free(text);
            g_value_unset(&value);
        }
        return values;
    }

private:
    static gboolean added(GSignalInvocationHint *, guint, const GValue *values, gpointer data)
    {
        auto *self = static_cast<ElementSpy *>(data);
        auto *element = GST_ELEMENT(g_value_get_object(&values[1]));
        if (element && self->m_wanted(element)) {
            std::lock_guard<std::mutex> lock(self->m_mutex);
            ++self->m_count;
            if (self->m_mode == Hold)
                self->m_held.push_back(GST_ELEMENT(gst_object_ref(element)));
        }
        return TRUE; // stays for the next one
    }

    const std::function<bool(GstElement *)> m_wanted;
    const Mode m_mode;
    guint m_signal = 0;
    gulong m_hook = 0;
    std::mutex m_mutex;
    int m_count = 0;
    std::vector<GstElement *> m_held;
};

// The media server's process stopped, its connections left open: a server
// that no longer answers. It goes on when resumed or when this ends.
class ServerPause
{
public:
    explicit ServerPause(qint64 processId)
        : m_processId(static_cast<pid_t>(processId))
    {
        ::kill(m_processId, SIGSTOP);
    }
    ~ServerPause() { resume(); }
    void resume() { ::kill(m_processId, SIGCONT); }

private:
    const pid_t m_processId;
};

// The descriptors this process has open, less GLib's event counters: a
// thread with a main context keeps one as long as it lives, and the idle
// worker threads a stream leaves end on their own some seconds later.
int openDescriptors()
{
    const QDir folder(QStringLiteral("/proc/self/fd"));
    int count = 0;
    for (const QFileInfo &descriptor : folder.entryInfoList(QDir::System | QDir::NoDotAndDotDot))
        count += !descriptor.symLinkTarget().endsWith(QLatin1String("[eventfd]"));
    return count;
}

ilive::RoomOption joinOption()
{
    ilive::RoomOption room;
    room.mode = ilive::RoomOption::Join;
    room.roomId = 42;
    return room;
}

} // namespace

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
    QByteArray m_serverOutput; // not yet read as lines
    QStringList m_serverSaid;  // the lines read, for a report of its end

    // What the server said of the publishes it took, as far as its output
    // has been read: the newest publish's number, each publish's peak, the
    // publishes torn down.
    int m_newestPublish = 0;
    std::map<int, int> m_publishPeaks;
    std::set<int> m_endedPublishes;

    void readServerOutput()
    {
        m_serverOutput += m_server.readAllStandardOutput();
        static const QRegularExpression announced(QStringLiteral("^student publish (\\d+) announced$"));
        static const QRegularExpression peak(QStringLiteral("^student audio peak (\\d+) of publish (\\d+)$"));
        static const QRegularExpression ended(QStringLiteral("^student publish (\\d+) ended$"));
        for (int end = m_serverOutput.indexOf('\n'); end >= 0; end = m_serverOutput.indexOf('\n')) {
            const QString line = QString::fromUtf8(m_serverOutput.left(end)).trimmed();
            m_serverOutput.remove(0, end + 1);
            m_serverSaid << line;
            QRegularExpressionMatch match;
            if ((match = announced.match(line)).hasMatch())
                m_newestPublish = std::max(m_newestPublish, match.captured(1).toInt());
            else if ((match = peak.match(line)).hasMatch())
                m_publishPeaks[match.captured(2).toInt()] = match.captured(1).toInt();
            else if ((match = ended.match(line)).hasMatch())
                m_endedPublishes.insert(match.captured(1).toInt());
        }
    }

    // Waits until the server has torn down every publish it took after
    // publish `since`: empty when it has, else which are left.
    QString publishesEndedSince(int since)
    {
        QStringList left;
        lumo_test::waitFor(
            [&] {
                readServerOutput();
                left.clear();
                for (int publish = since + 1; publish <= m_newestPublish; ++publish)
                    if (!m_endedPublishes.count(publish))
                        left << QString::number(publish);
                return left.isEmpty();
            },
            kStreamWaitMs);
        return left.isEmpty() ? QString() : QStringLiteral("the server still takes publish %1").arg(left.join(", "));
    }

    // Waits until the server has measured the sound of publish `number`:
    // empty when it has, else why not.
    QString waitForPeakOf(int number)
    {
        const bool measured = lumo_test::waitFor(
            [&] {
                readServerOutput();
                return m_publishPeaks.count(number) > 0;
            },
            kStreamWaitMs);
        return measured ? QString() : QStringLiteral("the server measured no peak of publish %1").arg(number);
    }

    static QString serverProgram()
    {
        return QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/lumo_media_server");
    }

    // Starts a media server in `server`, on `port` (0: any free one): empty
    // when it listens, with its port in `port`; else why not, with what it
    // said.
    static QString launchServer(QProcess &server, int &port)
    {
        server.setProgram(serverProgram());
        server.setArguments({QStringLiteral("--port"), QString::number(port), QStringLiteral("--room"),
                             QStringLiteral("42"), QStringLiteral("--video-only-teacher")});
        server.start();
        if (!server.waitForStarted(lumo_test::kWaitMs))
            return QStringLiteral("the media server did not start: ") + server.errorString();
        // A first start builds GStreamer's plug-in registry, which takes a
        // while on a busy machine.
        const bool said = lumo_test::waitFor(
            [&] { return server.canReadLine() || server.state() == QProcess::NotRunning; }, kStreamWaitMs);
        const QByteArray line = server.readLine().trimmed();
        port = line.startsWith("ready ") ? line.mid(6).toInt() : 0;
        if (port > 0)
            return QString();
        if (!said)
            server.kill();
        server.waitForFinished(kStreamWaitMs);
        return QStringLiteral("the media server is not ready (%1): %2")
            .arg(said ? QStringLiteral("it said \"%1\"").arg(QString::fromUtf8(line))
                      : QStringLiteral("nothing within %1 ms").arg(kStreamWaitMs),
                 QString::fromUtf8(server.readAllStandardError()).trimmed());
    }

    // Empty when the shared server listens; else why not.
    QString startServer(int port)
    {
        m_serverOutput.clear();
        m_serverSaid.clear();
        m_newestPublish = 0; // a new server counts from 1 again
        m_publishPeaks.clear();
        m_endedPublishes.clear();
        m_port = port;
        return launchServer(m_server, m_port);
    }

    // How a server process ended and what it said, its last lines of
    // standard output among it (`said`); empty while it runs.
    static QString serverEnd(QProcess &server, const QStringList &said = QStringList())
    {
        server.waitForFinished(0); // takes in an end not noticed yet
        if (server.state() != QProcess::NotRunning)
            return QString();
        const QString how = server.exitStatus() == QProcess::CrashExit
                                ? QStringLiteral("was ended by signal %1").arg(server.exitCode())
                                : QStringLiteral("exited with status %1").arg(server.exitCode());
        QStringList output = said;
        output << QString::fromUtf8(server.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        return QStringLiteral("the media server %1; its last output: \"%2\"; its errors: \"%3\"")
            .arg(how, output.mid(std::max(0, int(output.size()) - 10)).join(QStringLiteral(" | ")),
                 QString::fromUtf8(server.readAllStandardError()).trimmed());
    }

    QString sharedServerEnd() { return serverEnd(m_server, m_serverSaid); }

    // Asks the server to describe the teacher's stream, which makes it build
    // the stream: empty when it can, else its answer (and, for a server that
    // is gone, how it ended).
    static QString serverPlaysTheTeachersStream(QProcess &server, int port, const QStringList &said = QStringList())
    {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, quint16(port));
        if (!socket.waitForConnected(lumo_test::kWaitMs)) {
            const QString ended = serverEnd(server, said);
            return QStringLiteral("no connection to the media server: %1%2")
                .arg(socket.errorString(), ended.isEmpty() ? QString() : QStringLiteral("; ") + ended);
        }
        socket.write(QStringLiteral("DESCRIBE rtsp://127.0.0.1:%1/room/42/teacher RTSP/1.0\r\nCSeq: 1\r\n"
                                    "Accept: application/sdp\r\n\r\n")
                         .arg(port)
                         .toLatin1());
        lumo_test::waitFor([&] { return socket.canReadLine() || socket.state() != QAbstractSocket::ConnectedState; },
                           kStreamWaitMs);
        const QString status = QString::fromLatin1(socket.readLine()).trimmed();
        if (status == QLatin1String("RTSP/1.0 200 OK"))
            return QString();
        const QString ended = serverEnd(server, said);
        if (!ended.isEmpty())
            return QStringLiteral("the media server did not answer (\"%1\"): %2").arg(status, ended);
        server.kill();
        server.waitForFinished();
        return QStringLiteral("the media server cannot play its own teacher stream (\"%1\"): %2")
            .arg(status, QString::fromUtf8(server.readAllStandardError()).trimmed());
    }

    QString serverPlaysTheTeachersStream()
    {
        readServerOutput();
        return serverPlaysTheTeachersStream(m_server, m_port, m_serverSaid);
    }

    // Starts the server and has it build the teacher's stream once: empty
    // when it plays, else why not. A server's first stream takes longest
    // (plug-ins, fonts, the encoder), on a loaded machine longer than the
    // player waits for an answer to a request (5 s), so a join comes after.
    QString startPlayingServer(int port)
    {
        const QString notReady = startServer(port);
        return notReady.isEmpty() ? serverPlaysTheTeachersStream() : notReady;
    }

    // Streams from and to the server on `port`; a publish to the one on
    // `publishPort` instead when that is given.
    void configure(int port, const QString &devices = QStringLiteral("test"),
                   const QString &teacher = QStringLiteral("teacher"), int publishPort = 0)
    {
        const auto address = [](int at) { return QStringLiteral("rtsp://127.0.0.1:%1/room/{room}/").arg(at); };
        const QString base = address(port);
        m_folder.writeConfig(
            {{QStringLiteral("video/backend"), QStringLiteral("gstreamer")},
             {QStringLiteral("video/appId"), QStringLiteral("1400000001")},
             {QStringLiteral("video/accountType"), QStringLiteral("12345")},
             {QStringLiteral("video/playUrl"), base + teacher},
             {QStringLiteral("video/publishUrl"),
              (publishPort > 0 ? address(publishPort) : base) + QStringLiteral("student")},
             {QStringLiteral("video/micSource"), devices == QLatin1String("test") ? devices : QStringLiteral("device")},
             {QStringLiteral("video/speakerSink"),
              devices == QLatin1String("test") ? QStringLiteral("none") : QStringLiteral("device")}});
    }

    // A facade over `backend`, or over a backend that reads the
    // configuration afresh.
    void newFacade(std::unique_ptr<ilive::Backend> backend = nullptr)
    {
        m_resident.reset();
        ilive::replaceBackend(std::move(backend));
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
        LUMO_WAIT_COMPARE(m_log.of(QStringLiteral("Login")), QStringList{QStringLiteral("Login(10086, true)")},
                          lumo_test::kWaitMs);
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

    struct Heard
    {
        int peak = -1;
        QString failure; // which step failed, and how; empty when none did
    };

    // Publishes from the microphone with that id, and stops once the server
    // has measured this publish's peak (a server that was stopped and goes
    // on may still report an earlier publish's, which is not taken).
    Heard publishAndListen(const std::string &micId)
    {
        const auto failed = [](const QString &step) { return Heard{-1, step}; };
        m_log.clear();
        readServerOutput();
        const int before = m_newestPublish;
        PublishParam publish;
        publish.classId = 42;
        publish.micId = micId;
        publish.micVolume = 80;
        if (!m_resident->startPublish(5, publish))
            return failed(QStringLiteral("the start was refused"));
        const QStringList started{QStringLiteral("StartPublish(5, 10086, 42, true)"),
                                  QStringLiteral("StartPublish(5, 10086, 42, true)")};
        if (!lumo_test::waitFor([&] { return m_log.of(QStringLiteral("StartPublish")) == started; }, kStreamWaitMs))
            return failed(QStringLiteral("the start was not reported twice: ") + reported());
        // The server announced this publish before it answered it.
        const int own = before + 1;
        const bool measured = lumo_test::waitFor(
            [&] {
                readServerOutput();
                return m_publishPeaks.count(own) > 0;
            },
            kStreamWaitMs);
        if (m_newestPublish != own)
            return failed(QStringLiteral("the server took %1 publishes, not one").arg(m_newestPublish - before));
        if (!measured)
            return failed(QStringLiteral("the server measured no peak of publish %1").arg(own));
        if (!m_resident->stopPublish())
            return failed(QStringLiteral("the stop was refused"));
        const QStringList stopped{QStringLiteral("StopPublish(5, 10086, 42, true)")};
        if (!lumo_test::waitFor([&] { return m_log.of(QStringLiteral("StopPublish")) == stopped; }, kStreamWaitMs))
            return failed(QStringLiteral("the stop was not reported once: ") + reported());
        const QString left = publishesEndedSince(before);
        if (!left.isEmpty())
            return failed(left);
        return Heard{m_publishPeaks.at(own), QString()};
    }

    // Joins anew (over `backend`, when given), plays, and publishes the
    // default microphone until both of its starts are reported; `number` is
    // the server's number of the publish. Empty when all of it went so, else
    // the step that failed.
    QString playAndPublish(int &number, std::unique_ptr<ilive::Backend> backend = nullptr)
    {
        newFacade(std::move(backend)); // logged in anew: a stopped play forgets its user
        if (!startPlay())
            return QStringLiteral("the play was refused");
        if (!playStarted(true))
            return QStringLiteral("the play did not start: ") + reported();
        readServerOutput();
        number = m_newestPublish + 1;
        PublishParam publish;
        publish.classId = 42;
        publish.micVolume = 80;
        if (!m_resident->startPublish(5, publish))
            return QStringLiteral("the publish was refused");
        if (!lumo_test::waitFor([&] { return m_log.count(QStringLiteral("StartPublish")) == 2; }, kStreamWaitMs))
            return QStringLiteral("the publish was not reported started twice: ") + reported();
        return QString();
    }

    // The peak heard from that microphone, or the failed step.
    static QString peakOf(const char *microphone, const Heard &heard)
    {
        return QStringLiteral("%1: %2").arg(QLatin1String(microphone), heard.failure.isEmpty()
                                                                           ? QStringLiteral("peak %1").arg(heard.peak)
                                                                           : heard.failure);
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

    // What the facade reported so far, for a failed wait's message.
    QString reported() const { return m_log.lines().join(QStringLiteral(" | ")); }

    // The facade's publish reports and errors so far.
    QString publishReports() const
    {
        QStringList lines;
        for (const QString &line : m_log.lines())
            if (line.contains(QLatin1String("Publish")) || line.startsWith(QLatin1String("Error")))
                lines << line;
        return lines.join(QStringLiteral(" | "));
    }

    // Whether the play's one start report came and says `success`.
    bool playStarted(bool success)
    {
        const QStringList wanted{QStringLiteral("StartPlay(10086, 42, %1)").arg(success ? "true" : "false")};
        return lumo_test::waitFor([&] { return m_log.of(QStringLiteral("StartPlay")) == wanted; }, kStreamWaitMs);
    }

    // Whether one report of `name` came and it says success, whoever it
    // names: a stopped play forgets its user.
    bool reportedSuccessOnce(const QString &name)
    {
        const auto succeeded = [&] {
            const QStringList lines = m_log.of(name);
            return lines.size() == 1 && lines.front().endsWith(QLatin1String(", 42, true)"));
        };
        return lumo_test::waitFor(succeeded, kStreamWaitMs);
    }

private slots:
    void initTestCase()
    {
        // Everything below needs a server that can play its own stream: a
        // missing GStreamer element fails here, named.
        const QString notReady = startPlayingServer(0);
        QVERIFY2(notReady.isEmpty(), qPrintable(notReady));
        configure(m_port);
        m_player.resize(640, 360);
        m_player.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m_player));
        newFacade();
    }

    // A server that is gone (it ended in a test that failed, or on its own)
    // is reported and replaced, so that one failure does not leave every
    // later test without a server.
    void init()
    {
        const QString ended = sharedServerEnd();
        if (ended.isEmpty())
            return;
        qWarning("video_server: before %s: %s; starting a new one", QTest::currentTestFunction(), qPrintable(ended));
        // The port the configuration names, unless another process took it.
        QString notReady = startPlayingServer(m_port);
        if (!notReady.isEmpty()) {
            notReady = startPlayingServer(0);
            configure(m_port);
            newFacade();
        }
        QVERIFY2(notReady.isEmpty(), qPrintable(notReady));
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
        QVERIFY2(playStarted(true), qPrintable(reported()));
        LUMO_WAIT_VERIFY(m_log.count(QStringLiteral("FirstFrame")) == 1, kStreamWaitMs, reported());
        std::printf("video_server: join to first frame report %lld ms\n", static_cast<long long>(clock.elapsed()));
        LUMO_WAIT_VERIFY(coloursShown() > 8, lumo_test::kWaitMs, QStringLiteral("the window shows no test picture"));
    }

    // A teacher whose stream carries no sound: the join completes once the
    // picture plays, and the speaker requests on such a stream are answered.
    void aJoinWithoutAudioPlaysTheVideo()
    {
        std::atomic<int> frames{0};
        Answers join;
        std::mutex mutex;
        std::vector<int> speakerAnswers;
        ilive::GstBackend backend;
        configure(m_port, QStringLiteral("test"), QStringLiteral("teacher-video-only"));
        QCOMPARE(backend.init(0, 0, 0), 0);
        configure(m_port);
        backend.setRemoteVideoHandler([&](const ilive::VideoFrame &) { ++frames; });
        backend.setDeviceOperationHandler([&](int operation, int code) {
            std::lock_guard<std::mutex> lock(mutex);
            speakerAnswers.push_back(operation * 10000 + code);
        });
        backend.joinRoom(joinOption(), join.ok(), join.failed());
        LUMO_WAIT_COMPARE(join.all(), QStringList{QStringLiteral("ok")}, kStreamWaitMs);
        LUMO_WAIT_VERIFY(frames > 0, kStreamWaitMs, QStringLiteral("no picture arrived"));
        backend.openPlayer(std::string());
        backend.closePlayer();
        const std::vector<int> openedAndClosed{ilive::OpenPlayer * 10000, ilive::ClosePlayer * 10000};
        const auto answered = [&] {
            std::lock_guard<std::mutex> lock(mutex);
            return speakerAnswers == openedAndClosed;
        };
        LUMO_WAIT_VERIFY(answered(), lumo_test::kWaitMs,
                         QStringLiteral("the speaker requests were not answered once each"));
        backend.release();
    }

    void publishingReachesTheServer()
    {
        // The test microphone is a full-scale tone at 80 %: the server must
        // decode far more than silence.
        const Heard tone = publishAndListen(std::string());
        QVERIFY2(tone.failure.isEmpty() && tone.peak > 10000, qPrintable(peakOf("the test microphone", tone)));
    }

    // The server's process ends while the student is on the microphone: the
    // play and the publish both lose their connections, which is one room
    // disconnect and no failed publish; the classroom then takes the student
    // off the microphone and out of the room, and the play starts again.
    void aServerThatGoesAwayIsOneDisconnect()
    {
        m_log.clear();
        PublishParam publish;
        publish.classId = 42;
        publish.micVolume = 80;
        QVERIFY(m_resident->startPublish(5, publish));
        LUMO_WAIT_VERIFY(m_log.count(QStringLiteral("StartPublish")) == 2, kStreamWaitMs, reported());
        m_log.clear();
        m_server.kill();
        m_server.waitForFinished();
        LUMO_WAIT_VERIFY(m_log.count(QStringLiteral("RoomDisconnect")) == 1, kStreamWaitMs, reported());
        QVERIFY2(m_resident->stopPublish(), qPrintable(reported()));
        LUMO_WAIT_VERIFY(m_log.count(QStringLiteral("StopPublish")) == 1, kStreamWaitMs, reported());
        QCOMPARE(m_log.of(QStringLiteral("StopPublish")),
                 QStringList{QStringLiteral("StopPublish(5, 10086, 42, true)")});
        QCOMPARE(m_log.of(QStringLiteral("RoomDisconnect")), QStringList{QStringLiteral("RoomDisconnect()")});
        QCOMPARE(m_log.of(QStringLiteral("Error")), QStringList{QStringLiteral("Error(1, 8402157)")});
        QCOMPARE(m_log.of(QStringLiteral("StartPublish")), QStringList{});
        QVERIFY(m_resident->disconnectFromAVRoomStopPlay());
        const QString notReady = startPlayingServer(m_port);
        QVERIFY2(notReady.isEmpty(), qPrintable(notReady));
        m_log.clear();
        QVERIFY(startPlay());
        QVERIFY2(playStarted(true), qPrintable(reported()));
        QVERIFY(m_resident->stopPlay());
        LUMO_WAIT_VERIFY(m_log.of(QStringLiteral("StopPlay")) ==
                             QStringList{QStringLiteral("StopPlay(10086, 42, true)")},
                         kStreamWaitMs, reported());
    }

    // A server that stops answering while the student is on the microphone
    // is the live room lost, reported once, although the play and the
    // publish each notice it: the student is told his network failed, not
    // his microphone (no failed publish, and no lost link reaches the push's
    // own failure callback, whichever stream notices first), and is told at
    // once, not after the publish's stop has waited for the dead server.
    // Paused alone, the one server leaves to chance which stream notices
    // first; the other rows play from a server of their own and pause one
    // stream's server before the other's.
    void aServerThatStopsAnsweringOnTheMicrophoneIsOneLostRoom_data()
    {
        QTest::addColumn<QString>("pausedFirst");
        QTest::newRow("one server for both streams") << QString();
        QTest::newRow("the play's server first") << QStringLiteral("play");
        QTest::newRow("the publish's server first") << QStringLiteral("publish");
    }

    void aServerThatStopsAnsweringOnTheMicrophoneIsOneLostRoom()
    {
        QFETCH(QString, pausedFirst);
        QProcess teacherServer;
        int teacherPort = 0;
        const auto backToOneServer = qScopeGuard([&] {
            if (pausedFirst.isEmpty())
                return;
            teacherServer.kill();
            teacherServer.waitForFinished();
            configure(m_port);
            newFacade();
        });
        if (!pausedFirst.isEmpty()) {
            QString notReady = launchServer(teacherServer, teacherPort);
            if (notReady.isEmpty())
                notReady = serverPlaysTheTeachersStream(teacherServer, teacherPort);
            QVERIFY2(notReady.isEmpty(), qPrintable(QStringLiteral("the play's server: ") + notReady));
            configure(teacherPort, QStringLiteral("test"), QStringLiteral("teacher"), m_port);
        }
        lumo_test::LogCapture backendLog;
        ElementSpy sinks(ElementSpy::madeBy("rtspclientsink"), ElementSpy::Hold);
        auto owned = std::make_unique<HeldPublishBackend>(); // holds nothing, counts the lost pushes
        HeldPublishBackend *backend = owned.get();
        int publishNumber = 0;
        const QString notOnTheMicrophone = playAndPublish(publishNumber, std::move(owned));
        QVERIFY2(notOnTheMicrophone.isEmpty(), qPrintable(notOnTheMicrophone));
        // The server's word on this publish, before it pauses: none is left
        // to come after it resumes.
        const QString unmeasured = waitForPeakOf(publishNumber);
        QVERIFY2(unmeasured.isEmpty(), qPrintable(unmeasured));

        // The sink's state when the backend reports the loss (the classroom
        // hears of it later, on its own thread, and on a loaded machine may
        // do so after a quick stop ended the sink).
        std::mutex reportMutex;
        std::vector<std::vector<GstState>> sinkAtReports;
        backend->checkAtRoomLoss([&] {
            const std::vector<GstState> states = sinks.states();
            std::lock_guard<std::mutex> lock(reportMutex);
            sinkAtReports.push_back(states);
        });
        const auto stopChecking = qScopeGuard([&] { backend->checkAtRoomLoss(nullptr); });
        const auto sinkAtReport = [&] {
            std::lock_guard<std::mutex> lock(reportMutex);
            return sinkAtReports;
        };
        const auto describeSinkAtReport = [&] {
            QStringList reports;
            for (const std::vector<GstState> &states : sinkAtReport()) {
                QStringList names;
                for (GstState state : states)
                    names << QString::fromLatin1(gst_element_state_get_name(state));
                reports << names.join(QLatin1Char(','));
            }
            return QStringLiteral("sink states at each loss report: [%1]; ").arg(reports.join(QStringLiteral("] [")));
        };
        m_log.clear();
        backendLog.clear();
        const auto noticed = [&](const QString &stream) {
            return backendLog.contains(QStringLiteral("ilive gstreamer: %1 stream: ").arg(stream));
        };
        const auto lostAsAFailedPush = [&] {
            return QStringLiteral("the lost link reached the push's failure callback %1 times: %2")
                .arg(backend->lostPushes())
                .arg(reported());
        };
        std::vector<std::unique_ptr<ServerPause>> pauses;
        const QString second =
            pausedFirst == QLatin1String("play") ? QStringLiteral("publish") : QStringLiteral("play");
        const QProcess &firstPaused = pausedFirst == QLatin1String("play") ? teacherServer : m_server;
        pauses.push_back(std::make_unique<ServerPause>(firstPaused.processId()));
        LUMO_WAIT_VERIFY(m_log.count(QStringLiteral("RoomDisconnect")) > 0 || backend->lostPushes() > 0, kStreamWaitMs,
                         reported());
        QVERIFY2(backend->lostPushes() == 0, qPrintable(lostAsAFailedPush()));
        if (pausedFirst.isEmpty()) {
            std::printf("video_server: the %s noticed the loss first\n", noticed("publish") ? "publish" : "play");
        } else {
            QVERIFY2(noticed(pausedFirst) && !noticed(second),
                     qPrintable(backendLog.texts().join(QStringLiteral(" | "))));
            pauses.push_back(std::make_unique<ServerPause>(
                (pausedFirst == QLatin1String("play") ? m_server : teacherServer).processId()));
        }
        const std::vector<std::vector<GstState>> atReport = sinkAtReport();
        QVERIFY2(atReport.size() == 1 && atReport.front().size() == 1 && atReport.front().front() != GST_STATE_NULL,
                 qPrintable(QStringLiteral("the loss was reported after the publish's stop met the dead server: ") +
                            describeSinkAtReport() + reported()));
        // Both streams have noticed it by now.
        LUMO_WAIT_VERIFY(noticed(QStringLiteral("play")) && noticed(QStringLiteral("publish")), kStreamWaitMs,
                         backendLog.texts().join(QStringLiteral(" | ")));
        // The classroom's road after the box: off the microphone, then out
        // of the room. Their reports come behind anything the streams'
        // losses sent.
        QVERIFY2(m_resident->stopPublish(), qPrintable(reported()));
        LUMO_WAIT_VERIFY(m_log.count(QStringLiteral("StopPublish")) == 1, kStreamWaitMs, reported());
        QVERIFY(m_resident->stopPlay());
        QVERIFY2(reportedSuccessOnce(QStringLiteral("StopPlay")), qPrintable(reported()));
        QVERIFY2(backend->lostPushes() == 0, qPrintable(lostAsAFailedPush()));
        QCOMPARE(m_log.of(QStringLiteral("RoomDisconnect")), QStringList{QStringLiteral("RoomDisconnect()")});
        QCOMPARE(m_log.of(QStringLiteral("Error")), QStringList{QStringLiteral("Error(1, 8402157)")});
        QCOMPARE(m_log.of(QStringLiteral("StartPublish")), QStringList{});
        QCOMPARE(m_log.of(QStringLiteral("StopPublish")),
                 QStringList{QStringLiteral("StopPublish(5, 10086, 42, true)")});
        pauses.clear(); // both servers go on
        const QString notPlaying = serverPlaysTheTeachersStream();
        QVERIFY2(notPlaying.isEmpty(), qPrintable(notPlaying));
    }

    // A server that stops answering (the link dead, the connection still
    // open) while the student is on the microphone: the publish ends within
    // the time a stream's server is given to answer, whether the student
    // leaves at once or the publish's loss is noticed first, and the play
    // after it starts.
    void aServerThatStopsAnsweringLetsThePublishEnd_data()
    {
        QTest::addColumn<bool>("lossNoticedFirst");
        QTest::newRow("the student leaves at once") << false;
        QTest::newRow("the loss is noticed first") << true;
    }

    void aServerThatStopsAnsweringLetsThePublishEnd()
    {
        QFETCH(bool, lossNoticedFirst);
        ElementSpy sinks(ElementSpy::madeBy("rtspclientsink"), ElementSpy::Hold);
        int publishNumber = 0;
        const QString notOnTheMicrophone = playAndPublish(publishNumber);
        QVERIFY2(notOnTheMicrophone.isEmpty(), qPrintable(notOnTheMicrophone));
        // The publish waits for its server no longer than the play does.
        QCOMPARE(sinks.values("tcp-timeout"), QStringList{QStringLiteral("5000000")});
        // The push is answered while its last request to the server (the
        // one that starts the sending) may still be under way; a stop then
        // only drops that request. Once the server has measured the sound
        // it gets, it answered that request and the publish sends: a stop
        // now asks the stopped server to end it and waits for its answer.
        // (On a machine loaded past its cores the sink sometimes finds its
        // connection broken by its own stop first and closes it without
        // asking; the stop is then quicker still.) It also leaves no
        // measurement of this publish to come late.
        const QString unmeasured = waitForPeakOf(publishNumber);
        QVERIFY2(unmeasured.isEmpty(), qPrintable(unmeasured));

        m_log.clear();
        ServerPause pause(m_server.processId());
        QElapsedTimer clock;
        clock.start();
        if (lossNoticedFirst) {
            // Reported as the live room lost; the student then leaves the
            // microphone as the classroom does after that.
            LUMO_WAIT_VERIFY(m_log.count(QStringLiteral("RoomDisconnect")) == 1, kStreamWaitMs, reported());
            std::printf("video_server: publish loss reported after %lld ms\n", static_cast<long long>(clock.elapsed()));
            QVERIFY(m_resident->stopPublish());
            LUMO_WAIT_VERIFY(m_log.of(QStringLiteral("StopPublish")) ==
                                 QStringList{QStringLiteral("StopPublish(5, 10086, 42, true)")},
                             kStreamWaitMs, reported());
        } else {
            QVERIFY(m_resident->stopPublish());
            LUMO_WAIT_VERIFY(m_log.of(QStringLiteral("StopPublish")) ==
                                 QStringList{QStringLiteral("StopPublish(5, 10086, 42, true)")},
                             kStreamWaitMs, reported());
            std::printf("video_server: publish stopped after %lld ms\n", static_cast<long long>(clock.elapsed()));
            // The sink's 5 s, with room for a loaded machine; without a
            // time-out of its own the sink waited 20 s for the server.
            QVERIFY2(clock.elapsed() < 12000, qPrintable(QStringLiteral("the stop took %1 ms").arg(clock.elapsed())));
        }
        // Leaving the classroom stops the play once the publish is over, and
        // entering it again plays.
        QVERIFY(m_resident->stopPlay());
        QVERIFY2(reportedSuccessOnce(QStringLiteral("StopPlay")), qPrintable(reported()));
        pause.resume();
        const QString notPlaying = serverPlaysTheTeachersStream();
        QVERIFY2(notPlaying.isEmpty(), qPrintable(notPlaying));
        m_log.clear();
        QVERIFY(startPlay());
        QVERIFY2(reportedSuccessOnce(QStringLiteral("StartPlay")), qPrintable(reported()));
        QVERIFY(m_resident->stopPlay());
        QVERIFY2(reportedSuccessOnce(QStringLiteral("StopPlay")), qPrintable(reported()));
    }

    // A stop that comes while the publish is starting: no push is left
    // running and none is reported as started after the stop, wherever in
    // the start the stop came. One class for all three points, as each
    // entry costs the server a stream of its own.
    void aStopDuringTheStartLeavesNoPush()
    {
        struct Point
        {
            const char *name;
            HeldPublishBackend::Step held;
            bool micOpenReported; // the start was reported once before the stop
        };
        const Point points[] = {{"before the microphone opens", HeldPublishBackend::MicRequest, false},
                                {"after the microphone opened", HeldPublishBackend::MicAnswer, false},
                                {"before the push is answered", HeldPublishBackend::PushAnswer, true}};
        const QString opened = QStringLiteral("StartPublish(5, 10086, 42, true)");
        const QString stopped = QStringLiteral("StopPublish(5, 10086, 42, true)");
        auto owned = std::make_unique<HeldPublishBackend>();
        HeldPublishBackend *backend = owned.get();
        newFacade(std::move(owned));
        // Whatever happens, the next test gets a backend of its own.
        const auto restore = qScopeGuard([&] { newFacade(); });
        QVERIFY(startPlay());
        QVERIFY2(playStarted(true), qPrintable(reported()));
        for (const Point &point : points) {
            const QString at = QLatin1String(point.name) + QStringLiteral(": ");
            backend->holdNext(point.held);
            m_log.clear();
            readServerOutput();
            const int before = m_newestPublish;
            PublishParam publish;
            publish.classId = 42;
            publish.micVolume = 80;
            QVERIFY2(m_resident->startPublish(5, publish), qPrintable(at + QStringLiteral("the start was refused")));
            LUMO_WAIT_VERIFY(backend->reached(), kStreamWaitMs,
                             at + QStringLiteral("the start did not come to the held step: ") + reported());
            QVERIFY2(m_resident->stopPublish(), qPrintable(at + QStringLiteral("the stop was refused")));
            LUMO_WAIT_VERIFY(m_log.count(QStringLiteral("StopPublish")) > 0, kStreamWaitMs, at + reported());
            backend->letGo();
            // Whatever the held step set going has run its course in the
            // driver and the backend, and what it reported has arrived.
            LUMO_WAIT_VERIFY(backend->micAnswered(), kStreamWaitMs,
                             at + QStringLiteral("the microphone was not answered"));
            m_resident->waitForDriverCallbacks();
            const auto answered = backend->markAnswered();
            LUMO_WAIT_VERIFY(answered->load(), kStreamWaitMs, at + QStringLiteral("the backend did not answer"));
            m_resident->waitForDriverCallbacks();
            for (int pass = 0; pass < 3; ++pass)
                QCoreApplication::processEvents();
            const QString wanted = point.micOpenReported ? opened + QStringLiteral(" | ") + stopped : stopped;
            QVERIFY2(publishReports() == wanted,
                     qPrintable(at + QStringLiteral("publish reports: %1; wanted: %2").arg(publishReports(), wanted)));
            const QStringList requests = backend->pushRequests();
            QVERIFY2(requests.lastIndexOf(QStringLiteral("start")) < requests.lastIndexOf(QStringLiteral("stop")),
                     qPrintable(at + QStringLiteral("push requests: ") + requests.join(QStringLiteral(", "))));
            const QString left = publishesEndedSince(before);
            QVERIFY2(left.isEmpty(), qPrintable(at + left));
        }
        QVERIFY(m_resident->stopPlay());
        QVERIFY2(reportedSuccessOnce(QStringLiteral("StopPlay")), qPrintable(reported()));
    }

    // A stop that comes while the push still waits for its server: the
    // backend then answers the push with a failure, which reaches the driver
    // after its stop. That answer is no longer this publish's: no failed
    // push is reported, nor a failed start, only the stop.
    void aPushFailedByItsStopIsNoFailedPublish()
    {
        // The publish goes to a server that takes the connection and never
        // answers, so the push waits until it is stopped.
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        configure(m_port, QStringLiteral("test"), QStringLiteral("teacher"), silent.serverPort());
        auto owned = std::make_unique<HeldPublishBackend>(); // holds nothing
        HeldPublishBackend *backend = owned.get();
        newFacade(std::move(owned));
        configure(m_port);
        const auto restore = qScopeGuard([&] { newFacade(); });
        QVERIFY(startPlay());
        QVERIFY2(playStarted(true), qPrintable(reported()));
        m_log.clear();
        PublishParam publish;
        publish.classId = 42;
        publish.micVolume = 80;
        QVERIFY(m_resident->startPublish(5, publish));
        LUMO_WAIT_VERIFY(backend->pushRequests() == QStringList{QStringLiteral("start")}, kStreamWaitMs,
                         QStringLiteral("the push was not asked for: ") + reported());
        QVERIFY(m_resident->stopPublish());
        LUMO_WAIT_VERIFY(!backend->pushAnswers().isEmpty(), kStreamWaitMs,
                         QStringLiteral("the push was not answered: ") + reported());
        // The stop's answer, not the sink giving up on the silent server
        // (which would be a failed push that the driver must report).
        QCOMPARE(backend->pushAnswers(),
                 QStringList{QStringLiteral("failed %1: the push was stopped").arg(ilive::GstBackend::kPublishFailed)});
        // What the failure set going has run its course in the driver and
        // the backend, and what it reported has arrived.
        LUMO_WAIT_VERIFY(m_log.count(QStringLiteral("StopPublish")) > 0, kStreamWaitMs, reported());
        m_resident->waitForDriverCallbacks();
        const auto answered = backend->markAnswered();
        LUMO_WAIT_VERIFY(answered->load(), kStreamWaitMs, QStringLiteral("the backend did not answer"));
        m_resident->waitForDriverCallbacks();
        for (int pass = 0; pass < 3; ++pass)
            QCoreApplication::processEvents();
        QCOMPARE(publishReports(),
                 QStringLiteral("StartPublish(5, 10086, 42, true) | StopPublish(5, 10086, 42, true)"));
        QCOMPARE(backend->pushRequests(), (QStringList{QStringLiteral("start"), QStringLiteral("stop")}));
        QVERIFY(m_resident->stopPlay());
        QVERIFY2(reportedSuccessOnce(QStringLiteral("StopPlay")), qPrintable(reported()));
    }

    // A machine without a sound server: each entry lists the speakers and
    // opens the default one (the speaker branch's sink is GStreamer's
    // automatic choice), each leave closes it; the descriptors open after
    // the first leave stay all there are.
    void enteringAgainAndAgainLeavesNoDescriptorsOpen()
    {
        const QByteArray soundServer = qgetenv("PULSE_SERVER");
        qputenv("PULSE_SERVER",
                QFile::encodeName(QStringLiteral("unix:") + m_folder.filePath(QStringLiteral("no-sound-server"))));
        const auto restore = qScopeGuard([&] {
            if (soundServer.isNull())
                qunsetenv("PULSE_SERVER");
            else
                qputenv("PULSE_SERVER", soundServer);
            configure(m_port);
            newFacade();
        });
        configure(m_port, QStringLiteral("device"));
        newFacade();
        ElementSpy speakers(
            [](GstElement *element) {
                return g_strcmp0(GST_OBJECT_NAME(element), "speakerout") == 0 &&
                       !ElementSpy::madeBy("fakesink")(element);
            },
            ElementSpy::Count);
        int afterFirstLeave = 0;
        for (int entry = 1; entry <= 5; ++entry) {
            m_log.clear();
            PlayParam param;
            param.classId = 42;
            param.cameraWindow = m_player.winId();
            param.speakerVolume = 0; // silent also where a sound card plays it
            QVERIFY(m_resident->startPlay(param));
            LUMO_WAIT_VERIFY(speakers.count() == entry, kStreamWaitMs,
                             QStringLiteral("entry %1: the speaker did not open: %2").arg(entry).arg(reported()));
            QVERIFY(m_resident->stopPlay());
            LUMO_WAIT_VERIFY(m_log.count(QStringLiteral("StopPlay")) == 1, kStreamWaitMs, reported());
            if (entry == 1)
                afterFirstLeave = openDescriptors();
        }
        LUMO_WAIT_VERIFY(openDescriptors() <= afterFirstLeave, lumo_test::kWaitMs,
                         QStringLiteral("%1 descriptors open after five entries, %2 after the first")
                             .arg(openDescriptors())
                             .arg(afterFirstLeave));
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
        LUMO_WAIT_VERIFY(m_log.count(QStringLiteral("FirstFrame")) == 1, kStreamWaitMs, reported());
        LUMO_WAIT_VERIFY(fake_devices::buffersAt("fake/head") > 0, kStreamWaitMs,
                         QStringLiteral("no sound reached the chosen speaker (linked %1 times, %2 alive): %3")
                             .arg(fake_devices::linksTo("fake/head"))
                             .arg(fake_devices::elementsAliveOf("fake/head"))
                             .arg(reported()));
        QCOMPARE(fake_devices::buffersAt("fake/desk"), 0);

        const Heard quiet = publishAndListen("FakeDevice/fake/quiet");
        QVERIFY2(quiet.failure.isEmpty() && quiet.peak < 100, qPrintable(peakOf("the quiet microphone", quiet)));
        const Heard tone = publishAndListen("FakeDevice/fake/tone");
        QVERIFY2(tone.failure.isEmpty() && tone.peak > 10000, qPrintable(peakOf("the tone microphone", tone)));
        // An empty id is the first microphone listed, as the driver asks.
        const Heard first = publishAndListen(std::string());
        QVERIFY2(first.failure.isEmpty() && first.peak < 100, qPrintable(peakOf("the first microphone", first)));
        QVERIFY(m_resident->stopPlay());
        LUMO_WAIT_VERIFY(m_log.count(QStringLiteral("StopPlay")) == 1, kStreamWaitMs, reported());
    }

    // A speaker chosen while the stream is being torn down is answered, and
    // is not put into the stream that goes, nor keeps it alive: the swap
    // waits for the speaker branch to be idle, which a speaker that holds
    // its buffer never lets it be, so the teardown meets the swap waiting.
    void aSpeakerSwapDoesNotOutliveItsStream()
    {
        fake_devices::install(
            {{"Held speaker", "Audio/Sink", "fake/held", "fakesink sync=true ts-offset=3600000000000"},
             {"Next speaker", "Audio/Sink", "fake/next", "fakesink sync=true"}});
        const auto uninstall = qScopeGuard([] { fake_devices::install({}); });
        Answers join;
        Answers quit;
        Answers rejoin;
        std::mutex mutex;
        std::vector<int> speakerAnswers;
        ilive::GstBackend backend;
        configure(m_port, QStringLiteral("device"));
        QCOMPARE(backend.init(0, 0, 0), 0);
        configure(m_port);
        backend.setDeviceOperationHandler([&](int operation, int code) {
            std::lock_guard<std::mutex> lock(mutex);
            speakerAnswers.push_back(operation * 10000 + code);
        });
        const auto answers = [&] {
            std::lock_guard<std::mutex> lock(mutex);
            return speakerAnswers.size();
        };
        backend.openPlayer("FakeDevice/fake/held");
        backend.joinRoom(joinOption(), join.ok(), join.failed());
        LUMO_WAIT_COMPARE(join.all(), QStringList{QStringLiteral("ok")}, kStreamWaitMs);
        LUMO_WAIT_VERIFY(fake_devices::buffersAt("fake/held") > 0, kStreamWaitMs,
                         QStringLiteral("the held speaker got no buffer"));
        backend.openPlayer("FakeDevice/fake/next");
        backend.quitRoom(quit.ok(), quit.failed());
        LUMO_WAIT_COMPARE(quit.all(), QStringList{QStringLiteral("ok")}, kStreamWaitMs);
        LUMO_WAIT_VERIFY(answers() == 2, lumo_test::kWaitMs, QStringLiteral("the speaker requests were not answered"));
        LUMO_WAIT_VERIFY(fake_devices::elementsAliveOf("fake/held") == 0 &&
                             fake_devices::elementsAliveOf("fake/next") == 0,
                         kStreamWaitMs, QStringLiteral("a speaker of the stream that went is still alive"));
        QCOMPARE(fake_devices::linksTo("fake/next"), 0);

        // The choice holds for the next join.
        backend.joinRoom(joinOption(), rejoin.ok(), rejoin.failed());
        LUMO_WAIT_COMPARE(rejoin.all(), QStringList{QStringLiteral("ok")}, kStreamWaitMs);
        LUMO_WAIT_VERIFY(fake_devices::buffersAt("fake/next") > 0, kStreamWaitMs,
                         QStringLiteral("the chosen speaker plays nothing"));
        QCOMPARE(fake_devices::linksTo("fake/next"), 1);
        backend.release();
        QCOMPARE(speakerAnswers, (std::vector<int>{ilive::OpenPlayer * 10000, ilive::OpenPlayer * 10000}));
    }

    void qualityReportsCountWhatArrives()
    {
        // What the backend's threads write to; declared before the backend
        // so that they outlive it also when a check below fails.
        std::mutex mutex;
        std::vector<ilive::QualityReport> reports;
        Answers join;
        // A backend of its own beside the facade's, reading the same
        // configuration, so its reports can be looked at whole.
        ilive::GstBackend backend;
        QCOMPARE(backend.init(0, 0, 0), 0);
        ilive::RoomOption room = joinOption();
        room.qualityHandler = [&](const ilive::QualityReport &report) {
            std::lock_guard<std::mutex> lock(mutex);
            reports.push_back(report);
        };
        backend.joinRoom(room, join.ok(), join.failed());
        LUMO_WAIT_COMPARE(join.all(), QStringList{QStringLiteral("ok")}, kStreamWaitMs);
        const auto best = [&](auto figure) {
            std::lock_guard<std::mutex> lock(mutex);
            int value = 0;
            for (const ilive::QualityReport &report : reports)
                value = std::max(value, figure(report));
            return value;
        };
        const auto bitRate = [](const ilive::QualityReport &r) { return r.streams.at(0).bitRate; };
        const auto frameRate = [](const ilive::QualityReport &r) { return r.streams.at(0).frameRate; };
        const auto roundTrip = [](const ilive::QualityReport &r) { return r.roundTrip; };
        // The teacher's stream: 15 frames a second of 1500 kbit/s video
        // plus the tone; a busy machine may decode fewer frames.
        LUMO_WAIT_VERIFY(best(bitRate) > 300, kStreamWaitMs, QStringLiteral("best %1 kbit/s").arg(best(bitRate)));
        LUMO_WAIT_VERIFY(best(frameRate) >= 50, kStreamWaitMs, QStringLiteral("best %1").arg(best(frameRate)));
        QCOMPARE(best([](const ilive::QualityReport &r) { return int(r.lossHundredths); }), 0); // RTSP over TCP
        // The round trip of a request to the server, timed on the stream's
        // connection.
        LUMO_WAIT_VERIFY(best(roundTrip) > 0, kStreamWaitMs, QStringLiteral("no round trip measured"));
        std::printf("video_server: up to %d kbit/s, round trip up to %d ms\n", best(bitRate), best(roundTrip));
        backend.release();
    }

    // Every join gets exactly one answer: what overtakes a join still
    // waiting answers it, and so does its deadline.
    void aWaitingJoinIsAnsweredOnce_data()
    {
        QTest::addColumn<QString>("overtaker");
        QTest::addColumn<QStringList>("answers");
        const QString overtaken = QStringLiteral("failed %1").arg(ilive::GstBackend::kRequestOvertaken);
        const QString unreachable = QStringLiteral("failed %1").arg(ilive::GstBackend::kStreamUnreachable);
        QTest::newRow("a new join") << "join" << QStringList{overtaken};
        QTest::newRow("leaving the room") << "quit" << QStringList{overtaken};
        QTest::newRow("a release") << "release" << QStringList{overtaken};
        QTest::newRow("the deadline") << "deadline" << QStringList{unreachable};
    }

    void aWaitingJoinIsAnsweredOnce()
    {
        QFETCH(QString, overtaker);
        QFETCH(QStringList, answers);
        Answers first;
        Answers second;
        ilive::GstBackend backend;
        QCOMPARE(backend.init(0, 0, 0), 0);
        if (overtaker == QLatin1String("deadline"))
            backend.setJoinDeadline(1);
        backend.joinRoom(joinOption(), first.ok(), first.failed());
        if (overtaker == QLatin1String("join"))
            backend.joinRoom(joinOption(), second.ok(), second.failed());
        else if (overtaker == QLatin1String("quit"))
            backend.quitRoom(second.ok(), second.failed());
        else if (overtaker == QLatin1String("release"))
            backend.release();
        LUMO_WAIT_VERIFY(!first.all().isEmpty(), kStreamWaitMs, QStringLiteral("the first join was not answered"));
        // A second answer would come when the stream plays: give it the time.
        if (overtaker != QLatin1String("release"))
            LUMO_WAIT_VERIFY(!second.all().isEmpty() || overtaker == QLatin1String("deadline"), kStreamWaitMs,
                             QStringLiteral("what overtook the join was not answered"));
        QTest::qWait(2000);
        QCOMPARE(first.all(), answers);
        if (overtaker == QLatin1String("join") || overtaker == QLatin1String("quit"))
            QCOMPARE(second.all(), QStringList{QStringLiteral("ok")});
        backend.release();
    }

    void aPushStillWaitingIsAnsweredWhenStopped()
    {
        // A server that takes the connection and never answers: the push
        // waits (the microphone playing is no success), and the stop answers it.
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        Answers push;
        Answers stop;
        ilive::GstBackend backend;
        configure(silent.serverPort());
        QCOMPARE(backend.init(0, 0, 0), 0);
        configure(m_port);
        backend.startPushStream(
            ilive::PushStreamOption{}, [&](const ilive::PushStreamResult &) { push.add(QStringLiteral("ok")); },
            push.failed());
        QTest::qWait(1000);
        QCOMPARE(push.all(), QStringList{});
        backend.stopPushStream(42, false, stop.ok(), stop.failed());
        LUMO_WAIT_COMPARE(stop.all(), QStringList{QStringLiteral("ok")}, kStreamWaitMs);
        // Every answer comes from the backend's loop thread, and release()
        // returns only once the loop has run all it had queued before and
        // then ended any push still pending: a second answer to the stopped
        // push, from either, is in by now.
        backend.release();
        QCOMPARE(push.all(), QStringList{QStringLiteral("failed %1").arg(ilive::GstBackend::kPublishFailed)});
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
        QVERIFY2(playStarted(false), qPrintable(reported()));
        QCOMPARE(m_log.of(QStringLiteral("Error")), QStringList{QStringLiteral("Error(1, 8402159)")});
        QVERIFY(!m_resident->GetPlayStatus());
    }

    // Run last: it stops the shared server. The server builds its streams
    // before it listens, and names an element that is not installed.
    void theServerNamesAMissingElement()
    {
        QTemporaryDir plugins;
        QVERIFY(plugins.isValid());
        GstPlugin *core = gst_registry_find_plugin(gst_registry_get(), "coreelements");
        QVERIFY(core);
        const QDir installed = QFileInfo(QString::fromUtf8(gst_plugin_get_filename(core))).dir();
        gst_object_unref(core);
        // Every plug-in but the one with timeoverlay.
        for (const QFileInfo &plugin : installed.entryInfoList({QStringLiteral("*.so")}, QDir::Files))
            if (plugin.fileName() != QLatin1String("libgstpango.so"))
                QVERIFY(QFile::link(plugin.absoluteFilePath(), plugins.filePath(plugin.fileName())));
        QProcess server;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("GST_PLUGIN_SYSTEM_PATH_1_0"), plugins.path());
        environment.insert(QStringLiteral("GST_PLUGIN_PATH_1_0"), QString());
        environment.insert(QStringLiteral("GST_REGISTRY_1_0"), plugins.filePath(QStringLiteral("registry.bin")));
        server.setProcessEnvironment(environment);
        server.start(serverProgram(), {QStringLiteral("--port"), QStringLiteral("0")});
        QVERIFY2(server.waitForFinished(kStreamWaitMs), "the server did not stop");
        const QString said = QString::fromUtf8(server.readAllStandardError());
        QCOMPARE(server.exitCode(), 3);
        QVERIFY2(said.contains(QStringLiteral("not installed: timeoverlay")), qPrintable(said));
        QVERIFY(!server.readAllStandardOutput().contains("ready"));
    }
};

QTEST_MAIN(TestVideoServer)
#include "tst_video_server.moc"
