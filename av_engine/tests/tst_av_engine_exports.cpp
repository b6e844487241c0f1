// av_engine's exported functions over the test backend: registration rules,
// forwarding of answers, the quality readings, push addresses, device lists,
// refused kinds, the window slots and the release.

#include "av_engine_fixture.h"

#include <test_support/wait_for.h>

#include <QtTest>

#include <thread>

using namespace av_test;

// Lets QTest::addColumn and QFETCH carry the stream lists of playQualityReading().
Q_DECLARE_METATYPE(std::vector<ilive::StreamQuality>)

namespace {

std::vector<std::string> requestsOf(ilive::TestBackend *backend)
{
    return backend->requests();
}

// Looks for one complete line among the requests; neither its place nor how often it occurs
// matters. Tests that must rule out further requests compare the whole list instead.
bool asked(ilive::TestBackend *backend, const std::string &line)
{
    const std::vector<std::string> requests = backend->requests();
    return std::find(requests.begin(), requests.end(), line) != requests.end();
}

// The frame only points into the vector, which must outlive it. The data size is the vector's real
// length, not width * height * 3, so a test can hand over a buffer that does not fit the picture.
ilive::VideoFrame frameOf(const std::vector<std::uint8_t> &pixels, int width, int height, int source, int rotation = 0)
{
    ilive::VideoFrame frame;
    frame.width = width;
    frame.height = height;
    frame.source = source;
    frame.rotation = rotation;
    frame.dataSize = static_cast<int>(pixels.size());
    frame.data = pixels.data();
    return frame;
}

} // namespace

// Each test gets its own Engine through init() and cleanup(). Answers arrive on the backend's
// thread, so a test waits for the expected lines, or calls settle() first when it expects silence.
class TestAvEngineExports : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<Engine> m_engine;
    ilive::TestBackend *backend() { return m_engine->backend; }

    // Waits for the answer and then forgets it, so the caller's later comparisons hold only what
    // happens after the join.
    void joinRoom(int room)
    {
        loginChannel(&room);
        LUMO_WAIT_VERIFY(heard().contains(QStringLiteral("join 0")), lumo_test::kWaitMs, QString());
        forget();
    }

private slots:
    void init() { m_engine = std::make_unique<Engine>(); }
    // Destroying the old Engine here matters: if init() merely assigned a new one, the new would
    // be built first and the old one's destructor would then release the state just set up.
    void cleanup() { m_engine.reset(); }

    void answersComeFromTheBackendsThreadAfterTheCall()
    {
        // The callback is a plain function pointer, so the lambda cannot capture and shares its
        // results through statics. The flag is reset because statics keep their value between
        // runs.
        static std::thread::id callbackThread;
        static std::atomic<bool> called{false};
        called = false;
        RegistCallBack(
            [](int, const char *) {
                // The thread id is written before the atomic flag is set; a test that sees the
                // flag therefore also sees the finished id.
                callbackThread = std::this_thread::get_id();
                called = true;
            },
            onLogout, onForceOffline, onAux);
        const int mode = 1;
        QVERIFY(logio(&mode, 10086, "signature"));
        LUMO_WAIT_VERIFY(called, lumo_test::kWaitMs, QString());
        // An answer given inside the call would have come on this thread.
        // (Whether it has come by the time the call returns is a race the
        // backend's thread may win, so that is not asserted.)
        QVERIFY(callbackThread != std::this_thread::get_id());
    }

    void loginSendsTheUserIdAsSignedDecimal_data()
    {
        QTest::addColumn<quint64>("userId");
        QTest::addColumn<QString>("request");
        QTest::newRow("plain") << quint64(10086) << QStringLiteral("login 10086");
        // The id is 2^63 + 5. Read as a signed 64-bit number it becomes 2^63 + 5 - 2^64 =
        // -9223372036854775803, the text the request must carry.
        QTest::newRow("above 2^63 - 1") << quint64(9223372036854775808ULL + 5)
                                        << QStringLiteral("login -9223372036854775803");
    }

    void loginSendsTheUserIdAsSignedDecimal()
    {
        QFETCH(quint64, userId);
        QFETCH(QString, request);
        const int mode = 1;
        QVERIFY(logio(&mode, userId, "signature"));
        QVERIFY(asked(backend(), request.toStdString()));
        LUMO_WAIT_COMPARE(heard(), QStringList{QStringLiteral("login 0")}, lumo_test::kWaitMs);
    }

    void logioModes()
    {
        const int logoutMode = 0;
        const int otherMode = 2;
        // Mode 1 logs in and mode 0 logs out; any other, such as 2 here, is refused with false
        // before a request is sent.
        QVERIFY(!logio(&otherMode, 10086, "signature"));
        QVERIFY(requestsOf(backend()).empty());
        // The answer is scripted before the call, since the backend may reply as soon as it is
        // asked.
        backend()->scriptAnswer(ilive::TestBackend::Request::Logout, 6014, "not logged in");
        QVERIFY(logio(&logoutMode, 10086, "signature"));
        LUMO_WAIT_COMPARE(heard(), QStringList{QStringLiteral("logout 6014 not logged in")}, lumo_test::kWaitMs);
        // Comparing the whole list also shows that the signature and user id given with mode 0
        // caused no login.
        QCOMPARE(requestsOf(backend()), std::vector<std::string>{"logout"});
    }

    void failuresPassTheCodeAndTextUnchanged()
    {
        backend()->scriptAnswer(ilive::TestBackend::Request::Login, 70001, "signature expired");
        const int mode = 1;
        logio(&mode, 1, "signature");
        LUMO_WAIT_COMPARE(heard(), QStringList{QStringLiteral("login 70001 signature expired")}, lumo_test::kWaitMs);
    }

    void registrationWithANullFunctionStoresNothing()
    {
        // The null stands after a valid login function. Hearing "login" and not "loginOther" below
        // proves that a refused registration does not even keep the functions before the null.
        QVERIFY(!RegistCallBack(onLoginOther, onLogout, nullptr, onAux));
        QVERIFY(!RegistCallBack(onLoginOther, nullptr, onForceOffline, onAux));
        const int mode = 1;
        logio(&mode, 1, "signature");
        LUMO_WAIT_COMPARE(heard(), QStringList{QStringLiteral("login 0")},
                          lumo_test::kWaitMs); // the earlier login function still
        QVERIFY(!RegistAVRoomRelatedCallBack(onCreateJoin, onJoin, onQuit, onChangeRole, onPushStart, onPushStop,
                                             onRoomDisconnect, onDeviceOperation, onPublishQuality, nullptr));
    }

    void createJoinMayBeLeftOut()
    {
        // Only the first function is null here, and the registration is accepted, unlike the one
        // above whose last function is missing.
        QVERIFY(RegistAVRoomRelatedCallBack(nullptr, onJoin, onQuit, onChangeRole, onPushStart, onPushStop,
                                            onRoomDisconnect, onDeviceOperation, onPublishQuality, onPlayQuality));
        const int room = 77;
        createChannel(&room);
        // The expected result is silence, which cannot be waited for; once the backend is idle, a
        // missing line means that none was sent.
        m_engine->settle();
        QVERIFY(asked(backend(), "createRoom 1 77 18446744073709551615 LiveMaster"));
        QVERIFY(heard().isEmpty());
    }

    void joiningAsAGuest()
    {
        joinRoom(42);
        QVERIFY(asked(backend(), "joinRoom 2 42 170 Guest"));
    }

    // Each entry holds a kind followed by two readings. The report in playQualityReading() gives a
    // loss of 150 hundredths, hence 1.5 in the expected lines.
    void playQualityReading_data()
    {
        QTest::addColumn<std::vector<ilive::StreamQuality>>("streams");
        QTest::addColumn<QString>("reported");
        using S = ilive::StreamQuality;
        // Kinds 0 and 2 are summed: 250 + 50 = 300 and 800 + 200 = 1000.
        QTest::newRow("main and screen streams add up")
            << std::vector<S>{{0, 250, 800}, {2, 50, 200}} << QStringLiteral("playQuality 300 1000 40 1.5");
        // Two entries of kind 0 are not summed; the later 250 and 800 replace the earlier 100 and
        // 100.
        QTest::newRow("last entry of a kind counts")
            << std::vector<S>{{0, 100, 100}, {0, 250, 800}} << QStringLiteral("playQuality 250 800 40 1.5");
        // Kind 1 is left out of the sums, so its 999s must not show up.
        QTest::newRow("screen stream alone")
            << std::vector<S>{{2, 50, 200}, {1, 999, 999}} << QStringLiteral("playQuality 50 200 40 1.5");
        // Without an entry of kind 0 or 2, the round trip and the loss are reported as 0 too,
        // although the report carries 40 and 150.
        QTest::newRow("no stream of a known kind")
            << std::vector<S>{{1, 150, 300}} << QStringLiteral("playQuality 0 0 0 0");
    }

    void playQualityReading()
    {
        QFETCH(std::vector<ilive::StreamQuality>, streams);
        QFETCH(QString, reported);
        joinRoom(42);
        ilive::QualityReport report;
        report.lossHundredths = 150;
        report.roundTrip = 40;
        report.streams = streams;
        backend()->deliverQuality(report);
        LUMO_WAIT_COMPARE(heard(), QStringList{reported}, lumo_test::kWaitMs);
    }

    void publishQualityFollowsWhatIsShared()
    {
        const int room = 7;
        createChannel(&room);
        LUMO_WAIT_COMPARE(heard(), QStringList{QStringLiteral("createJoin 0")}, lumo_test::kWaitMs);
        ilive::QualityReport report;
        report.streams = {{0, 150, 600}, {2, 100, 400}};
        // Delivers the same report each time, so a changed reading can only come from what is
        // shared at that moment. Clearing first and settling afterwards leaves just this
        // delivery's lines.
        const auto reading = [&]() {
            forget();
            backend()->deliverQuality(report);
            m_engine->settle();
            return heard();
        };
        QCOMPARE(reading(), QStringList{QStringLiteral("publishQuality 0 0")}); // nothing shared yet
        // The device answer comes on the backend's thread whenever it likes;
        // wait for it before the next reading starts afresh.
        forget();
        backend()->openCamera("test-camera-0");
        LUMO_WAIT_COMPARE(heard(), QStringList{QStringLiteral("device 1 0")}, lumo_test::kWaitMs);
        // With the camera open the kind 0 entry is reported: 150 and 600.
        QCOMPARE(reading(), QStringList{QStringLiteral("publishQuality 150 600")});
        forget();
        backend()->openScreenShareArea(0, 0, 100, 100, 10);
        LUMO_WAIT_COMPARE(heard(), QStringList{QStringLiteral("device 9 0")}, lumo_test::kWaitMs);
        // Once the screen is shared as well, the kind 2 entry takes over. The two are not added as
        // for playing, or this would read 250 1000.
        QCOMPARE(reading(), QStringList{QStringLiteral("publishQuality 100 400")});
    }

    void pushStreamKeepsTheFirstAddress()
    {
        joinRoom(42);
        startPushStream(1, 0, true);
        // The first argument is translated: 1 is sent as 0, and 3 further down as 1. The second
        // argument and the flag follow after a fixed 6.
        QVERIFY(asked(backend(), "startPushStream 0 6 0 1"));
        LUMO_WAIT_COMPARE(heard(), QStringList{QStringLiteral("pushStart 0 1=rtmp://127.0.0.1/live/42")},
                          lumo_test::kWaitMs);
        forget();
        backend()->scriptAnswer(ilive::TestBackend::Request::StartPushStream, 1003, "no upstream");
        startPushStream(3, 9, false);
        QVERIFY(asked(backend(), "startPushStream 1 6 9 0"));
        // A failed start still calls back, with the code and text but no address after them.
        LUMO_WAIT_COMPARE(heard(), QStringList{QStringLiteral("pushStart 1003 no upstream")}, lumo_test::kWaitMs);
    }

    void unknownKindsSendNothing()
    {
        // 0 and 4 lie just outside the kinds 1 and 3 that pushStreamKeepsTheFirstAddress() sees
        // accepted.
        startPushStream(0, 0, true);
        startPushStream(4, 0, true);
        stopPushStream(42, 0);
        const int kind = 5;
        const AVPublishOption option;
        startPublish(&kind, &option);
        stopPublish(&kind);
        const int badMode = 2;
        logio(&badMode, 1, "signature");
        std::string empty;
        // An empty path is accepted with true, yet sends nothing, as the empty request list below
        // shows.
        QVERIFY(setLogPath(empty));
        m_engine->settle();
        QVERIFY(requestsOf(backend()).empty());
        QVERIFY(heard().isEmpty());
        // The counterpart to the refused stop above: the same channel with kind 2 does go out,
        // sent as 1. That makes the silence a result of the kind and not of the channel.
        stopPushStream(42, 2);
        QCOMPARE(requestsOf(backend()), std::vector<std::string>{"stopPushStream 42 1"});
    }

    void deviceLists()
    {
        // The list starts with a stale entry, so an empty list afterwards proves that the call
        // cleared it.
        std::vector<AVDeviceItem> list{{"stale", "stale"}};
        // Types 0 and 4 are unknown, but this is no error: the call returns 0 and gives an empty
        // list.
        for (int type : {0, 4}) {
            QCOMPARE(getDeviceList(&type, &list), 0);
            QVERIFY(list.empty());
            // Filled again so that the next type, and then the microphone call, also meet a list
            // with old contents.
            list.push_back({"stale", "stale"});
        }
        const int mics = 1;
        QCOMPARE(getDeviceList(&mics, &list), 0);
        QCOMPARE(list.size(), size_t(2));
        QCOMPARE(list[0].deviceId, std::string("test-mic-0"));
        QCOMPARE(list[1].deviceName, std::string("USB 麦克风"));
        backend()->scriptAnswer(ilive::TestBackend::Request::PlayerList, 1201);
        const int speakers = 2;
        QCOMPARE(getDeviceList(&speakers, &list), 1201);
        // The two microphones from the call before must be gone: a failed query returns the
        // backend's code and leaves no old devices behind.
        QVERIFY(list.empty());
    }

    void deviceOperationsAndAuxiliaryNotesReachTheHost()
    {
        openMic("test-mic-1");
        LUMO_WAIT_COMPARE(heard(), QStringList{QStringLiteral("device 5 0")}, lumo_test::kWaitMs);
        QCOMPARE(setMicVolume(35), 0);
        QCOMPARE(getMicVolume(), 35);
        forget();
        backend()->scriptAnswer(ilive::TestBackend::Request::ClosePlayer, 1005);
        closePlayer();
        LUMO_WAIT_COMPARE(heard(), QStringList{QStringLiteral("device 8 1005")}, lumo_test::kWaitMs);
        forget();
        // Five different numbers, so two swapped arguments would change the line.
        backend()->deliverAux(ilive::AuxNotification{{1, 2, 3, 4, 5}});
        LUMO_WAIT_COMPARE(heard(), QStringList{QStringLiteral("aux 1 2 3 4 5")}, lumo_test::kWaitMs);
    }

    void roomDisconnectAndForceOffline()
    {
        joinRoom(42);
        backend()->disconnectRoom(1004, "network lost");
        LUMO_WAIT_COMPARE(heard(), QStringList{QStringLiteral("disconnect 1004 network lost")}, lumo_test::kWaitMs);
        forget();
        backend()->forceOffline();
        LUMO_WAIT_COMPARE(heard(), QStringList{QStringLiteral("forceOffline")}, lumo_test::kWaitMs);
    }

    void remoteFramesAreDrawnIntoTheirWindows()
    {
        const AVWindowHandle camera = 0x500001;
        const AVWindowHandle screen = 0x500002;
        m_engine->presenter->setWindowSize(camera, QSize(320, 180));
        // The screen window comes first and the camera window second; the frames below tell them
        // apart by source 2 and source 1.
        QCOMPARE(startPlay(screen, camera), 0);
        AVRenderState *state = av_engine_state::renderState();
        std::vector<std::uint8_t> red;
        for (int i = 0; i < 64 * 36; ++i)
            red.insert(red.end(), {0, 0, 255});
        // The frame is handed straight to the render state, which draws before returning, so the
        // count can be checked without waiting.
        state->remoteFrame(frameOf(red, 64, 36, 1));
        QCOMPARE(m_engine->presenter->pictureCount(camera), 1);
        const QImage picture = m_engine->presenter->lastPicture(camera);
        // 64 × 36 and 320 × 180 are both 16:9: the picture is enlarged five times and fills the
        // window without bars. The bytes 0, 0, 255 are in blue, green, red order and come out as
        // red.
        QCOMPARE(picture.size(), QSize(320, 180));
        QCOMPARE(picture.pixel(160, 90), qRgb(255, 0, 0));
        state->remoteFrame(frameOf(red, 64, 36, 2));
        QCOMPARE(m_engine->presenter->pictureCount(screen), 1);
        state->remoteFrame(frameOf(red, 64, 36, 3)); // no such source
        state->localFrame(frameOf(red, 64, 36, 1));  // no preview window
        // One camera and one screen frame were drawn; the unknown source and the frame without a
        // preview window do not count.
        QCOMPARE(state->drawnFrames(), quint64(2));
        // A null handle keeps its slot.
        QCOMPARE(startPlay(0, 0), 0);
        QCOMPARE(state->window(AVRenderState::RemoteCamera), camera);
    }

    void malformedFramesAreDroppedUnread()
    {
        const AVWindowHandle camera = 0x500003;
        startPlay(0, camera);
        AVRenderState *state = av_engine_state::renderState();
        // Heap blocks of exactly the claimed data size: the sanitizer build
        // fails the test if anything reads past them.
        std::vector<std::uint8_t> tooShort(64 * 36 * 3 - 1, 200);
        // 64 * 36 * 3 is 6912 bytes and the buffer holds 6911, so the size alone must rule the
        // frame out.
        ilive::VideoFrame frame = frameOf(tooShort, 64, 36, 1);
        state->remoteFrame(frame);
        frame.dataSize = 64 * 36 * 3; // claims more than there is, with a wrong rotation
        frame.rotation = 7;
        state->remoteFrame(frame);
        std::vector<std::uint8_t> fine(64 * 36 * 3, 200);
        ilive::VideoFrame empty = frameOf(fine, 64, 36, 1);
        // A frame with tag 0 is skipped without counting as malformed, which is why the counter
        // below stands at 2 and not 3.
        empty.tag = 0;
        state->remoteFrame(empty);
        QCOMPARE(m_engine->presenter->pictureCount(camera), 0);
        QCOMPARE(state->malformedFrames(), quint64(2));
        // A well-formed frame for a window without width draws nothing.
        m_engine->presenter->setWindowSize(camera, QSize(0, 100)); // minimised
        state->remoteFrame(frameOf(fine, 64, 36, 1));
        QCOMPARE(m_engine->presenter->pictureCount(camera), 0);
    }

    void stoppedSlotsDropFrames()
    {
        const AVWindowHandle camera = 0x500004;
        const AVWindowHandle preview = 0x500005;
        startPlay(0, camera);
        const int kind = 2;
        AVPublishOption option;
        option.screenPreview = preview;
        // Kind 2 with a screen preview window fills the LocalScreenPreview slot, the one that
        // local frames of source 2 are drawn into.
        startPublish(&kind, &option);
        AVRenderState *state = av_engine_state::renderState();
        QCOMPARE(state->window(AVRenderState::LocalScreenPreview), preview);
        // Stopping playback empties the remote slots only. A frame that arrives late then finds no
        // window and is dropped.
        QCOMPARE(stopPlay(), 0);
        std::vector<std::uint8_t> pixels(16 * 9 * 3, 128);
        state->remoteFrame(frameOf(pixels, 16, 9, 1));
        QCOMPARE(m_engine->presenter->pictureCount(camera), 0);
        // The screen preview slot survives the stop.
        state->localFrame(frameOf(pixels, 16, 9, 2));
        QCOMPARE(m_engine->presenter->pictureCount(preview), 1);
        // The slot goes back to a null handle only when this kind of publishing stops.
        stopPublish(&kind);
        QCOMPARE(state->window(AVRenderState::LocalScreenPreview), AVWindowHandle(0));
    }

    void syntheticVideoReachesTheWindowAfterJoining()
    {
        const AVWindowHandle camera = 0x500006;
        backend()->setRemoteVideo({320, 180, 30, 1, 0});
        joinRoom(42);
        startPlay(0, camera);
        // Frames keep coming on the backend's thread, so the test asks for at least three; an
        // exact count could be overtaken before it is compared.
        LUMO_WAIT_VERIFY(m_engine->presenter->pictureCount(camera) >= 3, lumo_test::kWaitMs, QString());
        const QImage picture = m_engine->presenter->lastPicture(camera);
        QCOMPARE(picture.size(), QSize(640, 360));            // the presenter's default window size
        QCOMPARE(picture.pixel(10, 10), qRgb(235, 235, 235)); // the first colour bar
    }

    void releaseTwiceAndAfterwards()
    {
        QCOMPARE(releaseSDK(), 1);
        // Releasing again with nothing left to release gives the same result, 1.
        QCOMPARE(releaseSDK(), 1);
        // The render state goes with the release, so a pointer fetched earlier must not be used
        // past this point.
        QVERIFY(!av_engine_state::renderState());
        // The next call makes a fresh state; callbacks must be registered again.
        const int mode = 1;
        logio(&mode, 1, "signature");
        QVERIFY(av_engine_state::renderState());
        m_engine->settle();
        // The login was carried out on the new state, but the release dropped the registered
        // functions, so its answer reaches nobody.
        QVERIFY(heard().isEmpty());
    }
};

QTEST_MAIN(TestAvEngineExports)
#include "tst_av_engine_exports.moc"
