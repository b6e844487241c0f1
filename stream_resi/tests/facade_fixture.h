/*
 * Puts StreamResident on a scripted backend so a test can call an operation, let its consequences
 * finish, and compare the resulting signal lines or backend requests. Calls travel from the facade
 * through the driver to the backend, and answers return through the driver's callback thread and
 * the GUI event queue into the log. Nothing shows in the log until events are processed, so the
 * helpers settle before they look. Log in before playing or publishing. The driver is one per
 * process, so use one fixture at a time.
 */
#pragma once

// A logged-in live-video facade over the test backend, with its signals
// written down under short names.

#include "driver_fixture.h"
#include "tx_stu_media.h"

#include <stream_resi/stream_resident.h>

#include <QCoreApplication>

namespace driver_test {

class Facade
{
public:
    // The lines expected in login() and play() spell this number out; change them together.
    static constexpr qulonglong kUser = 10086;

    Facade()
    {
        folder.writeConfig(videoConfig());
        backend = installTestBackend();
        resident = std::make_unique<StreamResident>();
        watch();
    }

    // The facade goes while its backend is still installed.
    ~Facade()
    {
        resident.reset();
        ilive::replaceBackend(nullptr);
    }

    // Connects to the current facade only: after replacing `resident`, call it again, but twice on
    // one facade would log each signal twice.
    void watch()
    {
        StreamResident *r = resident.get();
        log.watch(r, &StreamResident::signal_StreamResident_LoginStatus, QStringLiteral("Login"));
        log.watch(r, &StreamResident::signal_StreamResident_LogoutStatus, QStringLiteral("Logout"));
        log.watch(r, &StreamResident::signal_StreamResident_StartPublishStatus, QStringLiteral("StartPublish"));
        log.watch(r, &StreamResident::signal_StreamResident_StartPlayStatus, QStringLiteral("StartPlay"));
        log.watch(r, &StreamResident::signal_StreamResident_StopPublishStatus, QStringLiteral("StopPublish"));
        log.watch(r, &StreamResident::signal_StreamResident_StopPlayStatus, QStringLiteral("StopPlay"));
        log.watch(r, &StreamResident::signal_StreamResident_PlayFirstVideoFrameSuc, QStringLiteral("FirstFrame"));
        log.watch(r, &StreamResident::signal_StreamResident_ForceOffline, QStringLiteral("ForceOffline"));
        log.watch(r, &StreamResident::signal_StreamResident_RoomDisconnect, QStringLiteral("RoomDisconnect"));
        log.watch(r, &StreamResident::signal_StreamResident_StudentPlayBreakoff, QStringLiteral("Breakoff"));
        log.watch(r, &StreamResident::signal_StreamResident_StudentPlayQuality, QStringLiteral("Quality"));
        log.watch(r, &StreamResident::signal_StreamResident_SendErrorCode, QStringLiteral("Error"));
    }

    // Runs every answer, handler and queued signal that is under way until
    // nothing more moves.
    void settle()
    {
        // A handled answer may make a new request, whose answer needs another round; a chain
        // longer than eight is left unfinished.
        for (int round = 0; round < 8; ++round) {
            backend->waitUntilIdle();
            if (txStudentMedia *driver = txStudentMedia::current())
                driver->waitForCallbacks();
            QCoreApplication::processEvents();
            QCoreApplication::processEvents();
        }
    }

    // True means the expected outcome was reported, so login(false) returns true on "Login(10086,
    // false)".
    bool login(bool succeed = true)
    {
        if (!succeed)
            backend->scriptAnswer(ilive::TestBackend::Request::Login, 70001, "signature expired");
        resident->loginTx(kUser, "video-signature");
        settle();
        const bool ok =
            log.of(QStringLiteral("Login"))
                .contains(
                    QStringLiteral("Login(10086, %1)").arg(succeed ? QStringLiteral("true") : QStringLiteral("false")));
        log.clear();
        return ok;
    }

    bool play(int classId = 42)
    {
        PlayParam param;
        param.classId = classId;
        param.cameraWindow = 0x600001;
        param.speakerVolume = 60;
        if (!resident->startPlay(param))
            return false;
        settle();
        const bool ok = log.lines().contains(QStringLiteral("StartPlay(10086, %1, true)").arg(classId));
        // The test then sees only what it causes itself.
        log.clear();
        backend->clearRequests();
        return ok;
    }

    // Unlike play(), true means only that the start was accepted; reports and requests stay for
    // the test to check.
    bool publish(int classId = 42)
    {
        PublishParam param;
        param.classId = classId;
        param.micVolume = 70;
        if (!resident->startPublish(5, param))
            return false;
        settle();
        return true;
    }

    // Sends one report per rate, so {0, 0, 10} makes three, and settles once after the last.
    void deliverFrameRates(std::initializer_list<int> rates, std::uint16_t loss = 0)
    {
        for (int rate : rates) {
            ilive::QualityReport report;
            report.lossHundredths = loss;
            report.streams.push_back({0, rate, 800});
            backend->deliverQuality(report);
        }
        settle();
    }

    // Counts whole-line matches, not prefixes.
    int requestCount(const std::string &line) const
    {
        const std::vector<std::string> requests = backend->requests();
        return static_cast<int>(std::count(requests.begin(), requests.end(), line));
    }

    lumo_test::TempProgramFolder folder;
    // Borrowed: ownership went to ilive::replaceBackend.
    ilive::TestBackend *backend = nullptr;
    std::unique_ptr<StreamResident> resident;
    SignalLog log;
};

} // namespace driver_test
