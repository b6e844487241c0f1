// The test backend keeps the rules every backend keeps: answers on its own
// thread after the call, scripted codes in order, frames only while in a room,
// nothing after release; and the configured backend is the one GetILive gives.

#include <ilive/test_backend.h>
#include <test_support/temp_program_folder.h>
#include <test_support/wait_for.h>

#include <QScopeGuard>
#include <QtTest>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

using ilive::TestBackend;

namespace {

// Holds a thread in wait() until open() is called (from any thread).
class Gate
{
public:
    void open()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_open = true;
        }
        m_opened.notify_all();
    }
    void wait()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_opened.wait(lock, [this] { return m_open; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_opened;
    bool m_open = false;
};

} // namespace

class TestTestBackend : public QObject
{
    Q_OBJECT

private slots:
    // The worker is held until the call has returned, so an answer seen
    // before that can only have run inside the call.
    void answersArriveOnTheWorkerAfterTheCall()
    {
        // What the worker touches outlives it: the backend joins it.
        Gate gate;
        std::thread::id workerThread;
        std::atomic<bool> answered{false};
        std::thread::id answerThread;
        TestBackend backend;
        backend.runOnWorker([&] {
            workerThread = std::this_thread::get_id();
            gate.wait();
        });
        const auto openGate = qScopeGuard([&] { gate.open(); }); // also when a check fails
        backend.login("10086", "signature",
                      [&] {
                          answerThread = std::this_thread::get_id();
                          answered = true;
                      },
                      {});
        QVERIFY(!answered);
        gate.open();
        backend.waitUntilIdle();
        QVERIFY(answered);
        QCOMPARE(answerThread, workerThread);
        QVERIFY(answerThread != std::this_thread::get_id());
        QCOMPARE(backend.requests(), std::vector<std::string>{"login 10086"});
    }

    void scriptedAnswersComeInOrderThenSuccess()
    {
        TestBackend backend;
        backend.scriptAnswer(TestBackend::Request::ChangeRole, 10004, "no right");
        backend.scriptAnswer(TestBackend::Request::ChangeRole, 10005);
        std::vector<int> codes;
        for (int i = 0; i < 3; ++i) {
            backend.changeRole(
                "LiveGuest", [&] { codes.push_back(0); },
                [&](int code, const std::string &) { codes.push_back(code); });
        }
        backend.waitUntilIdle();
        QCOMPARE(codes, (std::vector<int>{10004, 10005, 0}));
    }

    void framesFlowOnlyWhileInTheRoom()
    {
        TestBackend backend;
        backend.setRemoteVideo({32, 18, 100, 2, 0});
        std::atomic<int> frames{0};
        std::atomic<bool> wellFormed{true};
        backend.setRemoteVideoHandler([&](const ilive::VideoFrame &frame) {
            wellFormed = wellFormed && frame.width == 32 && frame.height == 18 && frame.source == 2 &&
                         frame.dataSize == 32 * 18 * 3 && frame.data != nullptr;
            ++frames;
        });
        ilive::RoomOption option;
        option.mode = ilive::RoomOption::Join;
        option.roomId = 5;
        backend.joinRoom(option, {}, {});
        LUMO_WAIT_VERIFY(frames >= 3, lumo_test::kWaitMs, QString());
        QVERIFY(wellFormed);
        backend.quitRoom({}, {});
        backend.waitUntilIdle();
        const int afterQuit = frames;
        QTest::qWait(50);
        QCOMPARE(frames.load(), afterQuit);
    }

    void nothingIsCalledBackAfterRelease()
    {
        TestBackend backend;
        std::atomic<int> calls{0};
        backend.setDeviceOperationHandler([&](int, int) { ++calls; });
        backend.setRemoteVideo({32, 18, 100, 1, 0});
        backend.setRemoteVideoHandler([&](const ilive::VideoFrame &) { ++calls; });
        backend.joinRoom(ilive::RoomOption{}, {}, {});
        backend.openMic("m");
        backend.release();
        const int atRelease = calls;
        backend.openPlayer("p"); // no handler any more
        backend.waitUntilIdle();
        QTest::qWait(30);
        QCOMPARE(calls.load(), atRelease);
        QVERIFY(!backend.inRoom());
    }

    void configurationChoosesTheBackend()
    {
        lumo_test::TempProgramFolder folder;
        ilive::replaceBackend(nullptr);
        ilive::Backend *backend = ilive::GetILive(); // "test" by default
        QVERIFY(backend);
        QCOMPARE(backend->name(), std::string("test"));
        QCOMPARE(ilive::GetILive(), backend); // one per process
        folder.writeConfig({{QStringLiteral("video/backend"), QStringLiteral("none-such")}});
        ilive::replaceBackend(nullptr);
        QVERIFY(!ilive::GetILive());
        ilive::replaceBackend(nullptr);
    }

    void testPictureMoves()
    {
        std::vector<std::uint8_t> first;
        std::vector<std::uint8_t> later;
        TestBackend::paintTestPicture(first, 64, 36, 0);
        TestBackend::paintTestPicture(later, 64, 36, 5);
        QCOMPARE(first.size(), size_t(64 * 36 * 3));
        QVERIFY(first != later);
    }
};

QTEST_GUILESS_MAIN(TestTestBackend)
#include "tst_test_backend.moc"
