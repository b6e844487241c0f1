// The student's media driver behind its facade, over the test backend: the
// play and publish roads with their error pairs, the first frame, quality
// decimation, the break-off, the stop roads, refusals and the user's own
// switches.

#include "facade_fixture.h"
#include "tx_stu_media.h"

#include <test_support/wait_for.h>

#include <QThread>
#include <QtTest>

#include <mutex>

using driver_test::Facade;
using Request = ilive::TestBackend::Request;

namespace {
// Builds the expected log for a line that must come `times` times over. Comparing whole lists
// checks number and text at once, so a surplus entry fails too; `times` of 0 gives an empty list.
QStringList repeated(int times, const QString &line)
{
    QStringList lines;
    for (int i = 0; i < times; ++i)
        lines << line;
    return lines;
}
} // namespace

// Each test calls the driver through `f->resident`, settles, then compares two records:
// `backend->requests()` for what the driver asked of the backend, in order, and `f->log` for what
// it reported back. Both accumulate, so a test clears them before the next phase it wants to
// compare exactly. Return values of the calls tell only whether a request was taken on; how it
// ended is in the log.
class TestMediaRoads : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<Facade> f;

private slots:
    // QtTest runs this before each test function and each data row, so every case begins logged
    // in, not playing. If a check fails here, QtTest does not run the test function itself.
    void init()
    {
        f = std::make_unique<Facade>();
        QVERIFY(f->resident->initTx());
        QVERIFY(f->login());
    }

    // Destroys the facade before the next `init()`, so scripted answers and play state do not
    // carry over into another test.
    void cleanup() { f.reset(); }

    void playJoinsAsGuestAndOpensTheSpeakerOnTheFirstFrame()
    {
        PlayParam param;
        param.classId = 42;
        param.cameraWindow = 0x600001;
        param.speakerVolume = 60;
        QVERIFY(f->resident->startPlay(param));
        // Already true before the join has been answered: the state changes with the accepted
        // call. That is why the second `startPlay` can be refused at once.
        QVERIFY(f->resident->GetPlayStatus());
        QVERIFY(!f->resident->startPlay(param)); // already playing
        f->settle();
        // One join for two `startPlay` calls: the refused one sent nothing.
        QCOMPARE(f->requestCount("joinRoom 2 42 170 Guest"), 1);
        QCOMPARE(f->log.lines(), QStringList{QStringLiteral("StartPlay(10086, 42, true)")});
        f->log.clear();
        // The leading 0 stands for a report before any picture; of the four live reports after it
        // only one may yield FirstFrame.
        f->deliverFrameRates({0, 150, 150, 150, 150});
        QCOMPARE(f->log.count(QStringLiteral("FirstFrame")), 1);
        // No speaker id given: the first speaker listed, then its volume.
        QCOMPARE(f->requestCount("openPlayer test-speaker-0"), 1);
        QCOMPARE(f->requestCount("setPlayerVolume 60"), 1);
    }

    void failedJoin()
    {
        // The refusal comes as an answer to the join, so `startPlay` below still returns true. The
        // failure shows up after settling: StartPlay with false, then the error, and the play
        // status falls back.
        f->backend->scriptAnswer(Request::JoinRoom, 1001, "no such room");
        PlayParam param;
        param.classId = 43;
        QVERIFY(f->resident->startPlay(param));
        f->settle();
        QCOMPARE(f->log.lines(),
                 (QStringList{QStringLiteral("StartPlay(10086, 43, false)"), QStringLiteral("Error(1, 8402159)")}));
        QVERIFY(!f->resident->GetPlayStatus());
        // The road starts afresh (the reset forgot the user: log in again).
        QVERIFY(f->login());
        QVERIFY(f->play(43));
    }

    // The SDK's answers are handled on the driver's own callback thread: not
    // on the backend's thread that delivers them, nor on the caller's.
    void answersAreHandledOnTheDriversThread()
    {
        txStudentMedia *driver = txStudentMedia::current();
        QVERIFY(driver);
        // `record` runs on the emitting thread while the test's thread owns the list, so both
        // sides take this lock.
        std::mutex mutex;
        QStringList threads;
        const auto record = [&] {
            std::lock_guard<std::mutex> lock(mutex);
            threads << QThread::currentThread()->objectName();
        };
        QObject receiver; // disconnects before what `record` writes to goes
        // A direct connection runs `record` on the thread that emits. A queued one would run it on
        // the receiver's thread and record the wrong name.
        connect(driver, &txStudentMedia::signal_TxStartPlayStatus, &receiver, record, Qt::DirectConnection);
        connect(driver, &txStudentMedia::signal_TxPlayFirstVideoFrameSuc, &receiver, record, Qt::DirectConnection);
        QVERIFY(f->play());
        f->deliverFrameRates({150});
        f->settle();
        std::lock_guard<std::mutex> lock(mutex);
        // Two entries: one from the join's answer, one from the first frame.
        QCOMPARE(threads, repeated(2, QStringLiteral("txStudentMedia callbacks")));
    }

    void qualityEveryThirdReport()
    {
        QVERIFY(f->play());
        f->deliverFrameRates({255, 255, 255, 255, 255, 255, 255, 255, 255}, 150);
        // Nine reports give 9 / 3 = 3 signals. The frame rate arrives in tenths and is cut to a
        // whole number, 255 to 25; the second value is divided by 100, 150 to 1.5.
        QCOMPARE(f->log.of(QStringLiteral("Quality")), repeated(3, QStringLiteral("Quality(25, 1.5)")));
    }

    void breakOffAtTheTwentiethSilentReport()
    {
        QVERIFY(f->play());
        for (int i = 0; i < 19; ++i)
            f->deliverFrameRates({0});
        QCOMPARE(f->log.count(QStringLiteral("Breakoff")), 0);
        f->deliverFrameRates({0});
        QCOMPARE(f->log.count(QStringLiteral("Breakoff")), 1);
        QCOMPARE(f->log.of(QStringLiteral("Error")), QStringList{QStringLiteral("Error(1, 8402155)")});
        QVERIFY(f->resident->GetPlayStatus()); // playing goes on
        f->log.clear();
        // The count starts again, and a single live report resets it.
        for (int i = 0; i < 19; ++i)
            f->deliverFrameRates({0});
        f->deliverFrameRates({5});
        // 19 + 19 = 38 silent reports since the break-off, but no run reaches 20 because the live
        // one lies between. Without the reset the first report of this loop would be the
        // twentieth.
        for (int i = 0; i < 19; ++i)
            f->deliverFrameRates({0});
        QCOMPARE(f->log.count(QStringLiteral("Breakoff")), 0);
    }

    void publishAndStopRoads()
    {
        QVERIFY(f->play());
        QVERIFY(f->publish());
        // The role comes first, then the microphone and its volume, and the push stream last. The
        // exact match also relies on `play()` leaving the request list empty, as its own join is
        // not listed.
        const std::vector<std::string> expected{"changeRole LiveGuest", "getMicList", "openMic test-mic-0",
                                                "setMicVolume 70", "startPushStream 0 6 0 1"};
        QCOMPARE(f->backend->requests(), expected);
        // Success is reported twice: once when the microphone is open and again when the push
        // stream has started. The rows of `publishFailures` show the two points apart.
        QCOMPARE(f->log.lines(), repeated(2, QStringLiteral("StartPublish(5, 10086, 42, true)")));
        QVERIFY(f->backend->micOpen());
        f->log.clear();
        f->backend->clearRequests();

        // The user's own microphone switch keeps the role and reports nothing.
        f->resident->activeCloseMic();
        f->settle();
        f->resident->activeOpenMic();
        f->settle();
        // Reopening lists the microphones afresh and sets the volume again, but there is no role
        // change and no new push stream.
        QCOMPARE(f->backend->requests(),
                 (std::vector<std::string>{"closeMic", "getMicList", "openMic test-mic-0", "setMicVolume 70"}));
        QVERIFY(f->log.lines().isEmpty());
        f->backend->clearRequests();

        QVERIFY(!f->resident->stopPlay()); // the publish goes first
        QVERIFY(f->resident->stopPublish());
        // Refused even before the backend has answered the first stop.
        QVERIFY(!f->resident->stopPublish());
        f->settle();
        // The publish road taken backwards: stream, microphone, role.
        QCOMPARE(f->backend->requests(),
                 (std::vector<std::string>{"stopPushStream 42 0", "closeMic", "changeRole Guest"}));
        QCOMPARE(f->log.lines(), QStringList{QStringLiteral("StopPublish(5, 10086, 42, true)")});
        QVERIFY(!f->backend->micOpen());
        f->log.clear();
        f->backend->clearRequests();

        QVERIFY(f->resident->stopPlay());
        QVERIFY(!f->resident->GetPlayStatus());
        f->settle();
        QCOMPARE(f->backend->requests(), (std::vector<std::string>{"closePlayer", "quitRoom"}));
        QCOMPARE(f->log.lines(), QStringList{QStringLiteral("StopPlay(10086, 42, true)")});
        QVERIFY(!f->backend->inRoom());
    }

    // Each row refuses one request and gives the complete log that must follow. The order matters:
    // a refused role reports StartPublish before its error, a refused microphone after it.
    void publishFailures_data()
    {
        QTest::addColumn<int>("failing");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("role change refused")
            << int(Request::ChangeRole)
            << QStringList{QStringLiteral("StartPublish(5, 10086, 42, false)"), QStringLiteral("Error(1, 8402161)")};
        QTest::newRow("microphone does not open")
            << int(Request::OpenMic)
            << QStringList{QStringLiteral("Error(1, 8402167)"), QStringLiteral("StartPublish(5, 10086, 42, false)")};
        // The microphone is open by then, so a true has already gone out; the final false takes it
        // back.
        QTest::newRow("push stream does not start")
            << int(Request::StartPushStream)
            << QStringList{QStringLiteral("StartPublish(5, 10086, 42, true)"), QStringLiteral("Error(1, 8402164)"),
                           QStringLiteral("StartPublish(5, 10086, 42, false)")};
    }

    void publishFailures()
    {
        QFETCH(int, failing);
        QFETCH(QStringList, expected);
        QVERIFY(f->play());
        f->backend->scriptAnswer(static_cast<Request>(failing), 1002, "refused");
        // True although the road fails. The backend's own code 1002 does not reach the log; each
        // step has its own error number instead.
        QVERIFY(f->publish());
        QCOMPARE(f->log.lines(), expected);
        // Back to "Guest" without a publish: a new one may start.
        QVERIFY(!f->backend->micOpen());
        PublishParam again;
        // `startPublish` is refused while a publish is active, so acceptance proves the failed one
        // left no state behind.
        QVERIFY(f->resident->startPublish(5, again));
    }

    void stopFailures()
    {
        QVERIFY(f->play());
        QVERIFY(f->publish());
        f->log.clear();
        f->backend->scriptAnswer(Request::StopPushStream, 1003, "gone");
        QVERIFY(f->resident->stopPublish());
        f->settle();
        // A push stream that fails to stop does not hold up the rest: the error is reported, yet
        // the publish ends with true. A failed quit below is different and ends with false.
        QCOMPARE(f->log.lines(),
                 (QStringList{QStringLiteral("Error(2, 8402165)"), QStringLiteral("StopPublish(5, 10086, 42, true)")}));
        f->log.clear();
        f->backend->scriptAnswer(Request::QuitRoom, 1004, "busy");
        QVERIFY(f->resident->stopPlay());
        f->settle();
        QCOMPARE(f->log.lines(),
                 (QStringList{QStringLiteral("Error(2, 8402163)"), QStringLiteral("StopPlay(10086, 42, false)")}));
    }

    void refusals()
    {
        PublishParam publish;
        QVERIFY(!f->resident->startPublish(5, publish)); // not playing
        QVERIFY(!f->resident->stopPlay());
        QVERIFY(!f->resident->disconnectFromAVRoomStopPlay());
        QVERIFY(f->play());
        QVERIFY(!f->resident->startPublish(3, publish)); // only type 5
        QVERIFY(f->resident->startPublish(5, publish));
        // Refused straight away, as no answer has been settled yet.
        QVERIFY(!f->resident->startPublish(5, publish)); // already publishing
        QVERIFY(!f->resident->disconnectFromAVRoomStopPlay());
        f->settle();
        // Had the type 3 call sent anything, it would stand in front of this; the count below
        // covers the second type 5 call.
        QCOMPARE(f->backend->requests().front(), std::string("changeRole LiveGuest"));
        QCOMPARE(f->requestCount("changeRole LiveGuest"), 1);
    }

    void roomDisconnectStopsTheViewsOnly()
    {
        QVERIFY(f->play());
        f->backend->disconnectRoom(1004, "network lost");
        f->settle();
        QCOMPARE(f->log.lines(),
                 (QStringList{QStringLiteral("RoomDisconnect()"), QStringLiteral("Error(1, 8402157)")}));
        // The disconnect alone does not end playing; the caller has to follow it with
        // `disconnectFromAVRoomStopPlay()`.
        QVERIFY(f->resident->GetPlayStatus());
        QVERIFY(f->resident->disconnectFromAVRoomStopPlay());
        QVERIFY(!f->resident->GetPlayStatus());
        f->settle();
        QVERIFY(f->backend->requests().empty()); // the speaker stays, no quit
    }

    void forceOfflineOnlyReports()
    {
        QVERIFY(f->play());
        QVERIFY(f->publish());
        f->log.clear();
        f->backend->forceOffline();
        f->settle();
        QCOMPARE(f->log.lines(), QStringList{QStringLiteral("ForceOffline(10086)")});
        QVERIFY(f->resident->GetPlayStatus());
        // The publish state survives as well, and it is what blocks the stop here.
        QVERIFY(!f->resident->stopPlay()); // still publishing
    }

    void speakerSwitchesAndVolumes()
    {
        QVERIFY(f->play());
        f->resident->activeClosePlayer();
        f->settle();
        QCOMPARE(f->backend->requests(), std::vector<std::string>{"closePlayer"}); // no quit of the room
        QVERIFY(f->backend->inRoom());
        f->backend->clearRequests();
        QCOMPARE(f->resident->setPlayerVolume(30), 0);
        f->resident->activeOpenPlayer();
        f->settle();
        // Volume 30 is sent twice: at once, though the player is closed, and again after the
        // player opens.
        QCOMPARE(f->backend->requests(), (std::vector<std::string>{"setPlayerVolume 30", "getPlayerList",
                                                                   "openPlayer test-speaker-0", "setPlayerVolume 30"}));
    }

    // The GUI thread calls into the driver while reports come in on other threads. The results
    // inside the loop are not checked, since a round may be refused; what counts is that every
    // call returns. A deadlock would show as a hang.
    void callbacksWhileTheGuiThreadCallsInCauseNoDeadlock()
    {
        f->backend->setQualityInterval(1);
        QVERIFY(f->play());
        PublishParam publish;
        publish.classId = 42;
        for (int i = 0; i < 100; ++i) {
            f->resident->startPublish(5, publish);
            f->resident->setMicVolume(i);
            f->resident->GetPlayStatus();
            f->resident->activeCloseMic();
            f->resident->stopPublish();
            // Lets signals queued for the GUI thread be delivered between rounds.
            QCoreApplication::processEvents();
        }
        // The reports go on after the loop: on a busy machine the loop may
        // end before the first one, which must still arrive.
        LUMO_WAIT_VERIFY(f->log.count(QStringLiteral("Quality")) > 0, lumo_test::kWaitMs,
                         QStringLiteral("no quality report reached the GUI thread"));
        f->backend->setQualityInterval(0);
        f->settle();
    }
};

// Supplies `main()` with the application object that event processing needs. The include after it
// is required because a `Q_OBJECT` class is defined in a .cpp.
QTEST_MAIN(TestMediaRoads)
#include "tst_media_roads.moc"
