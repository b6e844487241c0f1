// Live video in the shell, driven on the live-video layer's test backend: the
// play and publish records, the video-login retries, the statuses, the stop
// chain (publish, play, quit) with the tray's quit, forced offline and room
// disconnect while their box is open, class start and class over, the device
// controls and the publish type from the web API. The audio devices come from
// a private sound server with two null outputs. `liveClassOnXServer` runs on
// a virtual X screen (its own test entry) and looks at the drawn picture.

#include "chat_room_events_view.h"
#include "shell_fixture.h"

#include <ilive/test_backend.h>
#include <net_gate/net_gate.h>
#include <lecture_hall/class_room_manager.h>
#include <net_gate/net_gate.h>
#include <stream_resi/stream_resident.h>
#include <test_support/private_sound_server.h>
#include <test_support/test_parts.h>
#include <test_support/wait_for.h>
#include <widget_kit/base_hint.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QScreen>
#include <QSettings>
#include <QStackedWidget>
#include <QThread>
#include <QTimer>
#include <QUrlQuery>
#include <QtTest>

using namespace shell_test;
using Request = ilive::TestBackend::Request;

namespace {

constexpr int kNoLaunchTick = 24 * 3600 * 1000;
constexpr qulonglong kVideoUser = 10086;
// 64-bit ids whose low 32 bits are what travels.
constexpr qint64 kChatRoomId = (qint64(3) << 32) + 42;
constexpr qint64 kClassId = (qint64(5) << 32) + 7;
constexpr int kScheduleId = 301;

constexpr const char *kSigPath = "/api/live/qcloud/get-login-sign";
constexpr const char *kPublishTypePath = "/api/live/qcloud/get-publish-type";
constexpr const char *kOutChannelPath = "/api/interaction/out-channel";
constexpr const char *kPushSucceededPath = "/api/interaction/in-channel";
constexpr const char *kPushFailedPath = "/api/interaction/push-stream-fail";
constexpr const char *kRejectInvitePath = "/api/interaction/reject-invite";
// The class's ids as its requests carry them: the course id's low 32 bits and
// the schedule id.
const QString kClassNamed = QStringLiteral("7/301");

QString hintShown()
{
    for (QWidget *widget : QApplication::allWidgets()) {
        auto *hint = qobject_cast<BaseHint *>(widget);
        // The classroom window may be hidden; the hint is up in it.
        if (hint != nullptr && hint->isVisibleTo(hint->window())) {
            if (auto *label = hint->findChild<QLabel *>())
                return label->text();
        }
    }
    return QString();
}

// 0: the classroom's hint card, 1: the player.
int playPage()
{
    for (QWidget *widget : QApplication::allWidgets()) {
        if (widget->objectName() == QLatin1String("stackedWidget_playContent"))
            return static_cast<QStackedWidget *>(widget)->currentIndex();
    }
    return -1;
}

bool classroomShown()
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top->objectName() == QLatin1String("ClassRoom") && top->isVisible())
            return true;
    }
    return false;
}

// Time passing for an invitation whose countdown still runs: the count runs
// out, and the dialog answers as it would after 15 seconds.
void runOutInvitationCountdowns()
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (!top->inherits("ActiveOnWheat"))
            continue;
        const QList<QTimer *> timers = top->findChildren<QTimer *>();
        for (QTimer *timer : timers) {
            for (int tick = 0; tick < 20 && timer->isActive(); ++tick)
                QMetaObject::invokeMethod(top, "slot_timeOut");
        }
    }
}

QStringList boxTexts(const ScriptedTips::State &tips)
{
    QStringList texts;
    for (const TipRequest &request : tips.shown)
        texts << request.message;
    return texts;
}

} // namespace

class VideoControlTest : public QObject
{
    Q_OBJECT

    lumo_test::PrivateSoundServer soundServer;
    std::unique_ptr<ShellFixture> shell;
    std::shared_ptr<ScriptedTips::State> tips;
    std::shared_ptr<QVector<RecordingLauncher::Start>> starts;
    ilive::TestBackend *backend = nullptr;
    MainApapter *adapter = nullptr;

    void writeConfig(bool withVideoIds)
    {
        QMap<QString, QString> config =
            lumo_test::webApiConfig(shell->api, shell->plain, FixtureServer::caCertificatePath());
        config.insert(QStringLiteral("update/document"), shell->api.baseUrl() + QLatin1String(kUpdateDocumentPath));
        config.insert(QStringLiteral("video/backend"), QStringLiteral("test"));
        if (withVideoIds) {
            config.insert(QStringLiteral("video/appId"), QStringLiteral("1400000001"));
            config.insert(QStringLiteral("video/accountType"), QStringLiteral("12345"));
        }
        shell->folder.writeConfig(config);
    }

    StreamResident *video() { return MainApapterTestAccess::video(*adapter); }

    // Every answer and queued status under way, delivered. An answer takes
    // three hops (the backend's worker, the driver's callback thread, this
    // thread's event queue); each round waits for the first two and runs the
    // third, so the rounds do not depend on how fast the threads are. Only
    // what must not happen is checked after it; what must happen is waited
    // for.
    void settle()
    {
        for (int round = 0; round < 6; ++round) {
            backend->waitUntilIdle();
            if (StreamResident *facade = video())
                facade->waitForDriverCallbacks();
            QTest::qWait(15);
        }
    }

    int requested(const std::string &line) const
    {
        const std::vector<std::string> lines = backend->requests();
        return int(std::count(lines.begin(), lines.end(), line));
    }

    QStringList requestsStartingWith(const std::string &prefix) const
    {
        QStringList found;
        for (const std::string &line : backend->requests()) {
            if (line.rfind(prefix, 0) == 0)
                found << QString::fromStdString(line);
        }
        return found;
    }

    QList<lumo_test::RecordedRequest> webRequests(const char *path) const
    {
        QList<lumo_test::RecordedRequest> found;
        for (const lumo_test::RecordedRequest &request : shell->api.requests()) {
            if (request.path == path)
                found << request;
        }
        return found;
    }

    // "courseId/classId" of each request to `path`, as received.
    QStringList classesNamed(const char *path) const
    {
        QStringList named;
        for (const lumo_test::RecordedRequest &request : webRequests(path)) {
            const QUrlQuery query(QString::fromUtf8(request.query));
            named << query.queryItemValue(QStringLiteral("courseId")) + QLatin1Char('/') +
                         query.queryItemValue(QStringLiteral("classId"));
        }
        return named;
    }

    // The own user signed in, the video facade made and logged in.
    void signIn()
    {
        UserInfoHelp::UserSelf *own = MainApapterTestAccess::userSelf(*adapter);
        own->uid = qint64(kVideoUser);
        own->uidText = QString::number(kVideoUser);
        own->token = QStringLiteral("tok-123");
        MainApapterTestAccess::buildNet(*adapter); // already there; keeps the one
        MainApapterTestAccess::buildVideo(*adapter);
        QVERIFY(video() != nullptr);
        // A play is refused until the login's status has reached the facade.
        QSignalSpy loggedIn(video(), &StreamResident::signal_StreamResident_LoginStatus);
        video()->loginTx(kVideoUser, "video-signature");
        LUMO_WAIT_VERIFY(!loggedIn.isEmpty(), lumo_test::kWaitMs, QStringLiteral("no video login status"));
        QVERIFY(loggedIn.first().at(1).toBool());
        settle();
        QCOMPARE(adapter->getRetryCount(QStringLiteral("slot_StreamResident_LoginStatus")), 0);
    }

    void openClassroom()
    {
        ClassRoomManager *room = ClassRoomManager::GetInstance();
        YBClassRoomHelp::MyClassInfo info;
        info.classId = kClassId;
        info.title = QStringLiteral("直播课");
        info.scheduleId = kScheduleId;
        room->setClassRoomClassInfo(info);
        YBClassRoomHelp::MySelfInfo self;
        self.accid = QString::number(kVideoUser);
        room->setClassRoomMySelfInfo(self);
        room->setClassRoomId(kChatRoomId);
    }

    // The school's queue as the seat reads it on a room event about the
    // student: holding him with the school's status (1 agreed, 2 talking),
    // or not at all (-1).
    void schoolHolds(int status)
    {
        const QByteArray entry = status < 0 ? QByteArray()
                                            : R"({"accid":)" + QByteArray::number(kVideoUser) +
                                                  R"(,"nickname":"小林","status":)" + QByteArray::number(status) + "}";
        shell->api.setAnswer("GET", "/api/interaction/query-raiseHandList",
                             CannedAnswer::json(R"({"status":0,"data":{"raiseHandList":[)" + entry + "]}}"));
    }

    // Lets the seat's reads and requests be answered, and their answers
    // taken, until nothing more goes out.
    static void awaitTheSchool()
    {
        for (int round = 0; round < 6; ++round) {
            QVERIFY(NetGate::waitForRequestsForTesting(lumo_test::kWaitMs));
            QCoreApplication::processEvents();
        }
    }

    // The room's agreement to his hand, and the queue read on it holding him
    // agreed: returns once the classroom shows him on the mic, before the
    // publish's own reports.
    void agreedByTheSchool()
    {
        schoolHolds(1);
        adapter->slot_IM_ChatRoomAgreeRaiseHand(kChatRoomId, std::to_string(kVideoUser), "小林", "");
        (void)QTest::qWaitFor([] { return ClassRoomManager::GetInstance()->isLinkWheat(); }, lumo_test::kWaitMs);
    }

    // What takes the student's own entry off the mic, as the chat room (and
    // the school's queue read on its word) or the web API says it.
    void ownEntryLeavesTheMic(const QString &how)
    {
        const std::string own = std::to_string(kVideoUser);
        if (how == QLatin1String("out of the channel") || how == QLatin1String("kick"))
            schoolHolds(-1);
        if (how == QLatin1String("out of the channel"))
            adapter->slot_IM_ChatRoomEndRaiseHand(kChatRoomId, own, "小林", "");
        else if (how == QLatin1String("kick"))
            adapter->slot_IM_ChatRoomTeaKickRaiseHand(kChatRoomId, own, "小林", "");
        else if (how == QLatin1String("refused invitation"))
            adapter->slot_classRoom_StuOnWheatInvite(QString::fromStdString(own), false);
        else if (how == QLatin1String("leave request failed, 4001"))
            adapter->slot_http_OutChannelFailed(4001, "not in the queue", "m1");
        else
            QFAIL(qPrintable(how));
        // Off the mic once the school's answer is in, before anything else.
        (void)QTest::qWaitFor([] { return !ClassRoomManager::GetInstance()->isLinkWheat(); }, lumo_test::kWaitMs);
    }

    // What ends the student's publish: leaving the class or the mic, class
    // over, the roads that end the class with a box, and the own entry off
    // the mic.
    void takeRoad(const QString &road)
    {
        const std::string own = std::to_string(kVideoUser);
        if (road == QLatin1String("leaves the class"))
            adapter->slot_classRoom_close();
        else if (road == QLatin1String("leaves the mic"))
            adapter->slot_classRoom_StudentDelOnWheat(QString::fromStdString(own));
        else if (road == QLatin1String("class over"))
            adapter->slot_IM_ChatRoomClassOver(kChatRoomId, kClassId, false);
        else if (road == QLatin1String("lost room"))
            adapter->slot_StreamResident_RoomDisconnect();
        else if (road == QLatin1String("forced close"))
            adapter->slot_StreamResident_ForceOffline(kVideoUser);
        else if (road == QLatin1String("removed from the chat room"))
            adapter->slot_IM_ChatRoomMemberKicked("900001", "王老师", own, "小林");
        else if (road == QLatin1String("removed by a manager"))
            adapter->slot_IM_ChatRoomExit(kChatRoomId, nim_chatroom::kNIMChatRoomExitReasonKickOutByManager);
        else if (road == QLatin1String("signed in elsewhere"))
            adapter->slot_IM_ChatRoomExit(kChatRoomId, nim_chatroom::kNIMChatRoomExitReasonKickOutMultiSpot);
        else if (road == QLatin1String("banned from the chat room"))
            adapter->slot_IM_ChatRoomBackCodeInfo(13003, "banned");
        else if (road == QLatin1String("video sign-in fails"))
            videoSignInFailsForGood();
        else if (road == QLatin1String("account disabled"))
            adapter->slot_http_DisableAccount("disabled");
        else if (road == QLatin1String("tray's quit"))
            adapter->slot_TrayIcon_appQuit();
        else if (road == QLatin1String("signs out"))
            adapter->slot_HomeFrame_LogoutCurrentAccount();
        else if (road == QLatin1String("switches class"))
            entersAnotherClass();
        else
            ownEntryLeavesTheMic(road);
    }

    // The video sign-in fails once more after its last retry.
    void videoSignInFailsForGood()
    {
        MainApapterTestAccess::putRetryCounter(*adapter, QStringLiteral("slot_StreamResident_LoginStatus"), 3);
        adapter->slot_StreamResident_LoginStatus(kVideoUser, false);
    }

    // Another course chosen on the lesson page while this class is open.
    void entersAnotherClass()
    {
        LessonWigetHelper::DetailCourseStruct other;
        other.course.courseId = 99;
        other.course.classId = 990;
        adapter->slot_HomeFrame_EnterClass(other, 1);
    }

    // Class started by the teacher with this publish type; the room is
    // joined and the first frame arrives.
    bool classPlays(int publishType = 1)
    {
        QSignalSpy joined(video(), &StreamResident::signal_StreamResident_StartPlayStatus);
        QSignalSpy firstFrame(video(), &StreamResident::signal_StreamResident_PlayFirstVideoFrameSuc);
        adapter->slot_IM_ChatRoomClassStart(kChatRoomId, 900001, publishType, kClassId, "王老师", "");
        if (!video()->GetPlayStatus() ||
            !lumo_test::waitFor([&joined] { return !joined.isEmpty(); }, lumo_test::kWaitMs))
            return false;
        ilive::QualityReport report;
        report.streams.push_back({0, 150, 800});
        backend->deliverQuality(report);
        if (!lumo_test::waitFor([&firstFrame] { return !firstFrame.isEmpty(); }, lumo_test::kWaitMs))
            return false;
        settle(); // the adapter's queued handling of both
        return joined.first().at(2).toBool() && video()->GetPlayStatus();
    }

    bool studentPublishes()
    {
        ClassRoomManager::GetInstance()->setLinkWheat(true);
        if (!MainApapterTestAccess::startPublish(*adapter))
            return false;
        settle();
        return true;
    }

private slots:
    void initTestCase()
    {
        // A sound server of our own, so that the desktop's device lists hold
        // two speakers and their monitors as microphones.
        QVERIFY(soundServer.start());
    }

    void init()
    {
        shell = std::make_unique<ShellFixture>();
        tips = std::make_shared<ScriptedTips::State>();
        starts = std::make_shared<QVector<RecordingLauncher::Start>>();
        QFile::link(qEnvironmentVariable("LUMO_SKIN_FOLDER") + QStringLiteral("/resources"),
                    shell->folder.filePath(QStringLiteral("resources")));
        writeConfig(true);
        auto owned = std::make_unique<ilive::TestBackend>();
        backend = owned.get();
        backend->setQualityInterval(0); // the tests deliver them
        backend->setRemoteVideo({64, 36, 10, int(ilive::VideoSource::Camera), 0});
        ilive::replaceBackend(std::move(owned));
        MainApapter::setLaunchDelayForTesting(kNoLaunchTick);
        adapter = adapterWithSeams(tips, starts);
        // A failed read is asked again on the event loop's next turn.
        MainApapterTestAccess::setReadRetryUnit(*adapter, 0);
        // The signature's answer belongs to the sign-in's start-up and is
        // tested there; here only its requests count (the fixture answers
        // none, and a failure would end the session mid-test).
        adapter->setSlotWatcherForTesting([](const char *slot) {
            return qstrcmp(slot, "slot_http_GetSigSucc") != 0 && qstrcmp(slot, "slot_http_GetSigFail") != 0;
        });
    }

    void cleanup()
    {
        MainApapter::resetForTesting();
        adapter = nullptr;
        // The facade goes with the event loop's next round, before its backend.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ilive::replaceBackend(nullptr);
        backend = nullptr;
        shell.reset();
    }

    // What reaches the video layer for each publish type and setting: the
    // room's low 32 bits, the speaker (saved one, or the layer's own choice
    // when the device-choice flag is off) and its volume (0 when muted).
    void playRecord_data()
    {
        QTest::addColumn<int>("publishType");
        QTest::addColumn<bool>("muted");
        QTest::addColumn<bool>("chooseDevice");
        QTest::addColumn<bool>("plays");
        QTest::newRow("camera") << 1 << false << true << true;
        QTest::newRow("screen") << 2 << false << true << true;
        QTest::newRow("screen, type 3") << 3 << false << true << true;
        QTest::newRow("muted speaker") << 1 << true << true << true;
        QTest::newRow("no device choice") << 2 << false << false << true;
        QTest::newRow("type 4") << 4 << false << true << false;
        QTest::newRow("type 0") << 0 << false << true << false;
    }

    void playRecord()
    {
        QFETCH(int, publishType);
        QFETCH(bool, muted);
        QFETCH(bool, chooseDevice);
        QFETCH(bool, plays);
        signIn();
        openClassroom();
        const QStringList speakers = video()->GetPlayerDevList();
        QVERIFY2(speakers.size() >= 2, qPrintable(speakers.join(QLatin1Char(','))));
        SystemInformation *settings = SystemInformation::getInstance();
        settings->SpeakerDevice = speakers.at(1);
        settings->SpeakerVolume = 60;
        settings->SpeackMute = muted;
        MainApapterTestAccess::setDeviceChoice(*adapter, chooseDevice);
        backend->clearRequests();

        QCOMPARE(MainApapterTestAccess::startPlay(*adapter, publishType), plays);
        settle();
        if (!plays) {
            QCOMPARE(hintShown(), QStringLiteral("播放失败,请退出重试!"));
            QCOMPARE(requestsStartingWith("joinRoom"), QStringList());
            return;
        }
        QCOMPARE(requestsStartingWith("joinRoom"), QStringList{QStringLiteral("joinRoom 2 42 170 Guest")});
        ilive::QualityReport report;
        report.streams.push_back({0, 150, 800});
        backend->deliverQuality(report);
        const std::string saved = video()->GetSafePlayerDevId(speakers.at(1));
        QVERIFY(saved != video()->GetSafePlayerDevId(speakers.at(0)));
        const std::string opened = chooseDevice ? saved : std::string("test-speaker-0");
        LUMO_WAIT_VERIFY(requested("openPlayer " + opened) == 1, lumo_test::kWaitMs,
                         QStringLiteral("opened: ") + requestsStartingWith("openPlayer").join(QLatin1Char(',')));
        LUMO_WAIT_VERIFY(requested("setPlayerVolume " + std::to_string(muted ? 0 : 60)) == 1, lumo_test::kWaitMs,
                         requestsStartingWith("setPlayerVolume").join(QLatin1Char(',')));
        QCOMPARE(settings->SpeakerVolume, 60);
        // The classroom shows the player once the first frame is there.
        LUMO_WAIT_COMPARE(playPage(), 1, lumo_test::kWaitMs);
    }

    // The microphone publish: the room's channel, the saved microphone (or
    // the layer's choice) and its volume, 0 when muted.
    void publishRecord_data()
    {
        QTest::addColumn<bool>("muted");
        QTest::addColumn<bool>("chooseDevice");
        QTest::newRow("saved microphone") << false << true;
        QTest::newRow("muted microphone") << true << true;
        QTest::newRow("no device choice") << false << false;
    }

    void publishRecord()
    {
        QFETCH(bool, muted);
        QFETCH(bool, chooseDevice);
        signIn();
        openClassroom();
        QVERIFY(classPlays());
        const QStringList microphones = video()->GetMicDevList();
        QVERIFY2(microphones.size() >= 2, qPrintable(microphones.join(QLatin1Char(','))));
        SystemInformation *settings = SystemInformation::getInstance();
        settings->MicDevice = microphones.at(1);
        settings->MicVolume = 70;
        settings->MicMute = muted;
        MainApapterTestAccess::setDeviceChoice(*adapter, chooseDevice);
        backend->clearRequests();
        shell->api.setAnswer("GET", kPushSucceededPath, CannedAnswer::json(R"({"status":0,"data":[]})"));

        QVERIFY(studentPublishes());
        const std::string saved = video()->GetSafeMicDevId(microphones.at(1));
        QVERIFY(saved != video()->GetSafeMicDevId(microphones.at(0)));
        LUMO_WAIT_VERIFY(requested("openMic " + (chooseDevice ? saved : std::string("test-mic-0"))) == 1,
                         lumo_test::kWaitMs, requestsStartingWith("openMic").join(QLatin1Char(',')));
        LUMO_WAIT_VERIFY(requested("setMicVolume " + std::to_string(muted ? 0 : 70)) == 1, lumo_test::kWaitMs,
                         requestsStartingWith("setMicVolume").join(QLatin1Char(',')));
        // The started publish is reported to the web API with the course's
        // low 32 bits and the schedule id.
        const auto paths = [this] {
            QStringList found;
            for (const lumo_test::RecordedRequest &request : shell->api.requests())
                found << QString::fromUtf8(request.path);
            return found.join(QLatin1Char(' '));
        };
        // (The video layer reports the start twice, when the microphone opens
        // and when the push stream runs; the web API hears of it once per
        // publish, and of a failed start every time.)
        LUMO_WAIT_VERIFY(!webRequests(kPushSucceededPath).isEmpty(), lumo_test::kWaitMs,
                         QStringLiteral("no push report: ") + paths() + QLatin1Char(' ') +
                             requestsStartingWith("").join(QLatin1Char(',')));
        const QUrlQuery query(QString::fromUtf8(webRequests(kPushSucceededPath).at(0).query));
        QCOMPARE(query.queryItemValue(QStringLiteral("courseId")), QStringLiteral("7"));
        QCOMPARE(query.queryItemValue(QStringLiteral("classId")), QString::number(kScheduleId));
        QCOMPARE(query.queryItemValue(QStringLiteral("token")), QStringLiteral("tok-123"));

        // Stopped: the push stream of the same room.
        QVERIFY(MainApapterTestAccess::stopPublish(*adapter));
        settle();
        QCOMPARE(requested("stopPushStream 42 0"), 1);
    }

    // A publish the layer refuses (no play running) takes the student off
    // the microphone at the web API.
    void refusedPublishLeavesTheMicChannel()
    {
        signIn();
        openClassroom();
        QVERIFY(!MainApapterTestAccess::startPublish(*adapter));
        LUMO_WAIT_VERIFY(webRequests(kOutChannelPath).size() == 1, lumo_test::kWaitMs,
                         QStringLiteral("no out-channel request"));
    }

    // Publish statuses of the publish the student wants: only the
    // microphone's (type 5) is reported.
    void publishStatusReports_data()
    {
        QTest::addColumn<int>("publishType");
        QTest::addColumn<bool>("success");
        QTest::addColumn<QString>("path");
        QTest::newRow("microphone started") << 5 << true << QString::fromLatin1(kPushSucceededPath);
        QTest::newRow("microphone failed") << 5 << false << QString::fromLatin1(kPushFailedPath);
        QTest::newRow("camera") << 1 << true << QString();
    }

    void publishStatusReports()
    {
        QFETCH(int, publishType);
        QFETCH(bool, success);
        QFETCH(QString, path);
        signIn();
        openClassroom();
        MainApapterTestAccess::wantPublishIn(*adapter, 42);
        emit video()->signal_StreamResident_StartPublishStatus(publishType, kVideoUser, 42, success);
        const auto reportedPaths = [this] {
            QStringList paths;
            for (const lumo_test::RecordedRequest &request : shell->api.requests())
                paths << QString::fromUtf8(request.path);
            paths.removeAll(QString::fromLatin1(kUpdateDocumentPath));
            return paths;
        };
        // Wait for the expected report however loaded the machine is; then
        // give a second, unwanted one the same short time to show up.
        if (!path.isEmpty())
            LUMO_WAIT_VERIFY(!reportedPaths().isEmpty(), lumo_test::kWaitMs,
                             QStringLiteral("no publish status reported"));
        QTest::qWait(300);
        QCOMPARE(reportedPaths(), path.isEmpty() ? QStringList() : QStringList{path});
    }

    // The layer reports the publish started when the microphone opens,
    // before the push is answered, so a start report can come in after the
    // publish was stopped: the student left the class or the mic, the
    // teacher ended it or the class, the room was lost, the account was
    // forced off. Whether it says started or failed, it then reaches neither
    // the school nor the classroom. Where the stop comes with a box, the
    // report is also delivered while the box is open (its event loop runs
    // queued statuses): the publish is stopped before the box. After the
    // forced close's box the client restarts, so there the box is the only
    // time a report can still come in.
    void lateStartReportAfterTheStop_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<bool>("duringTheBox");
        QTest::addColumn<bool>("success");
        QTest::addColumn<QStringList>("boxes");
        const QStringList none;
        const QStringList lostRoom{QStringLiteral("您当前网络状态不佳，请重新进入教室")};
        const QStringList forced{QStringLiteral("您的账号已被强踢下线，请点击确定退出客户端后重新登录!")};
        const QStringList removed{QStringLiteral("您已被踢出聊天室，请退出重进!！！")};
        const struct
        {
            const char *road;
            bool duringTheBox;
            QStringList boxes;
        } roads[] = {
            {"leaves the class", false, none},
            {"leaves the mic", false, none},
            {"kick", false, none},
            {"out of the channel", false, none},
            {"class over", false, none},
            {"lost room", false, lostRoom},
            {"lost room", true, lostRoom},
            {"forced close", true, forced},
            {"removed from the chat room", true, removed},
        };
        for (const auto &road : roads) {
            for (const bool success : {true, false}) {
                const QString name = QStringLiteral("%1%2, late %3")
                                         .arg(QLatin1String(road.road),
                                              QLatin1String(road.duringTheBox ? ", while its box is open" : ""),
                                              QLatin1String(success ? "start" : "failure"));
                QTest::newRow(qPrintable(name))
                    << QString::fromLatin1(road.road) << road.duringTheBox << success << road.boxes;
            }
        }
    }

    void lateStartReportAfterTheStop()
    {
        QFETCH(QString, road);
        QFETCH(bool, duringTheBox);
        QFETCH(bool, success);
        QFETCH(QStringList, boxes);
        signIn();
        openClassroom();
        QVERIFY(classPlays());
        // The school refuses the report of a publish it no longer has.
        shell->api.setAnswer("GET", kPushSucceededPath,
                             CannedAnswer::json(R"({"status":8403001,"msg":"没有这门课程"})"));
        shell->api.setAnswer("GET", kPushFailedPath, CannedAnswer::json(R"({"status":8403001,"msg":"没有这门课程"})"));
        shell->api.setAnswer("GET", kOutChannelPath, CannedAnswer::json(R"({"status":0,"data":[]})"));
        shell->api.setAnswer("GET", "/api/interaction/query-raiseHandList",
                             CannedAnswer::json(R"({"status":0,"data":[]})"));
        QStringList entered;
        adapter->setSlotWatcherForTesting([&entered](const char *slot) {
            entered << QString::fromLatin1(slot);
            return qstrcmp(slot, "slot_http_GetSigSucc") != 0 && qstrcmp(slot, "slot_http_GetSigFail") != 0;
        });
        backend->clearRequests();

        // The late report, and what the classroom shows and holds right
        // after it (after a box the road goes on changing both).
        bool delivered = false;
        QString hintAfter;
        QStringList chatAfter;
        const auto deliverLateReport = [&] {
            const bool onMicBefore = ClassRoomManager::GetInstance()->isLinkWheat();
            const qint64 classBefore = ClassRoomManager::GetInstance()->getClassRoomClassId();
            emit video()->signal_StreamResident_StartPublishStatus(5, kVideoUser, 42, success);
            settle(); // the layer's own reports of this publish too
            if (!lumo_test::waitFor(
                    [&entered] { return entered.contains(QStringLiteral("slot_StreamResident_StartPublishStatus")); },
                    lumo_test::kWaitMs))
                return;
            // A request sent after the reports, and its answer: a report
            // sent before it would have been answered by then.
            const int queried = entered.count(QStringLiteral("slot_http_QueryRaiseHandListSucc"));
            adapter->slot_classRoom_ReqWheatData();
            if (!lumo_test::waitFor(
                    [&entered, queried] {
                        return entered.count(QStringLiteral("slot_http_QueryRaiseHandListSucc")) > queried;
                    },
                    lumo_test::kWaitMs))
                return;
            settle();
            hintAfter = hintShown();
            chatAfter = chat_room_test::chatLines();
            delivered = ClassRoomManager::GetInstance()->isLinkWheat() == onMicBefore &&
                        ClassRoomManager::GetInstance()->getClassRoomClassId() == classBefore;
            if (!delivered)
                qWarning("the late report changed the on-mic flag or the open class");
        };

        // The teacher agrees to the raised hand; the road stops the publish
        // before any of its reports has come in.
        const std::string own = std::to_string(kVideoUser);
        MainApapterTestAccess::askInRoom(*adapter, kChatRoomId);
        agreedByTheSchool();
        QVERIFY(ClassRoomManager::GetInstance()->isLinkWheat());
        if (duringTheBox)
            tips->during = deliverLateReport;
        takeRoad(road);
        tips->during = nullptr;
        if (!duringTheBox)
            deliverLateReport();
        QVERIFY2(delivered, "the late report was not handled, or the queue request after it not answered");
        settle();
        // The publish was started and stopped in the layer.
        QCOMPARE(requested("changeRole LiveGuest"), 1);
        QCOMPARE(requestsStartingWith("stopPushStream"), QStringList{QStringLiteral("stopPushStream 42 0")});

        QCOMPARE(webRequests(kPushSucceededPath).size(), 0);
        QCOMPARE(webRequests(kPushFailedPath).size(), 0);
        QVERIFY2(!entered.contains(QStringLiteral("slot_http_StudentSendPushSucResponseFailed")),
                 qPrintable(entered.join(QLatin1Char(','))));
        QCOMPARE(hintAfter, QString()); // no "连麦失败", nor any other hint
        QVERIFY2(!chatAfter.contains(QStringLiteral("连麦失败")), qPrintable(chatAfter.join(QLatin1Char('|'))));
        QCOMPARE(boxTexts(*tips), boxes);
    }

    // The roads that end the class with a box, and what the student had
    // asked for: his raised hand, or an invitation he accepted. The box's
    // event loop runs what the chat room says while it is open; the
    // teacher's agreement, the echo of the acceptance or a new invitation
    // then must neither open the microphone nor reach the school, nor put a
    // dialog over the box (an invitation is refused instead). The same answer
    // a moment before the road opens the microphone, which the road stops
    // before its box; one after 确定 finds the class left. Once the road is
    // over, entering the same chat room's class again, the student is
    // invited as in any class.
    void noMicrophoneWhileTheClassEndsWithABox_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<QString>("event");
        QTest::addColumn<QString>("moment");
        QTest::addColumn<QString>("box");
        const struct
        {
            const char *road;
            const char *box;
        } roads[] = {
            {"lost room", "您当前网络状态不佳，请重新进入教室"},
            {"forced close", "您的账号已被强踢下线，请点击确定退出客户端后重新登录!"},
            {"removed from the chat room", "您已被踢出聊天室，请退出重进!！！"},
            {"removed by a manager", "您已被管理员踢出,请重新进入!!！"},
            {"signed in elsewhere", "您的账号已经从其他端登录,请重新进入教室!!！"},
            {"banned from the chat room", "您被禁止进入聊天室，请联系管理员!!！"},
        };
        const struct
        {
            const char *event;
            QStringList moments;
        } events[] = {
            {"agreement", {"while its box is open", "a moment before", "after 确定"}},
            {"accepted invitation", {"while its box is open", "a moment before", "after 确定"}},
            {"invitation", {"while its box is open", "after 确定", "in the class entered again"}},
        };
        for (const auto &road : roads) {
            for (const auto &event : events) {
                for (const QString &moment : event.moments) {
                    // After the forced close's box the client starts anew.
                    if (moment == QLatin1String("in the class entered again") &&
                        qstrcmp(road.road, "forced close") == 0)
                        continue;
                    QTest::newRow(qPrintable(
                        QStringLiteral("%1, %2 %3").arg(QLatin1String(road.road), QLatin1String(event.event), moment)))
                        << QString::fromLatin1(road.road) << QString::fromLatin1(event.event) << moment
                        << QString::fromUtf8(road.box);
                }
            }
        }
    }

    void noMicrophoneWhileTheClassEndsWithABox()
    {
        QFETCH(QString, road);
        QFETCH(QString, event);
        QFETCH(QString, moment);
        QFETCH(QString, box);
        signIn();
        openClassroom();
        QVERIFY(classPlays());
        const QByteArray listed = R"({"status":0,"data":{"raiseHandList":[]}})";
        for (const char *path :
             {"/api/interaction/raise-hand", "/api/interaction/accept-invite", "/api/interaction/query-raiseHandList",
              kOutChannelPath, kPushSucceededPath, kPushFailedPath})
            shell->api.setAnswer("GET", path, CannedAnswer::json(listed));
        QStringList entered;
        adapter->setSlotWatcherForTesting([&entered](const char *slot) {
            entered << QString::fromLatin1(slot);
            return qstrcmp(slot, "slot_http_GetSigSucc") != 0 && qstrcmp(slot, "slot_http_GetSigFail") != 0;
        });
        const auto answered = [&entered](const char *slot) {
            return lumo_test::waitFor([&entered, slot] { return entered.contains(QLatin1String(slot)); },
                                      lumo_test::kWaitMs);
        };

        // What the student asked for, as he asks for it in the classroom,
        // answered by the school before the road.
        const std::string own = std::to_string(kVideoUser);
        if (event == QLatin1String("agreement")) {
            adapter->slot_classRoom_RaiseHand(QString::fromStdString(own));
            QVERIFY2(answered("slot_http_RaiseHandSucc"), qPrintable(entered.join(QLatin1Char(','))));
        } else if (event == QLatin1String("accepted invitation")) {
            adapter->slot_classRoom_StuOnWheatInvite(QString::fromStdString(own), true);
            QVERIFY2(answered("slot_http_StudentAgreeWheatInviteSucc"), qPrintable(entered.join(QLatin1Char(','))));
        }
        backend->clearRequests();

        // The chat room's event, and the school's queue the seat reads on it.
        schoolHolds(event == QLatin1String("invitation") ? -1 : 1);
        const auto deliver = [&] {
            if (event == QLatin1String("agreement"))
                adapter->slot_IM_ChatRoomAgreeRaiseHand(kChatRoomId, own, "小林", "");
            else if (event == QLatin1String("accepted invitation"))
                adapter->slot_IM_ChatRoomStuAcceptWheat(kChatRoomId, own, "小林", "");
            else
                adapter->slot_IM_ChatRoomTeachInitiativeWheat(kChatRoomId, own, "小林", "");
        };
        // Everything it set off: the layer's statuses, and any report of
        // them or request, which a query sent after them would find answered
        // (with the adapter torn down nothing is sent); and what is on the
        // screen then.
        bool invitationOverTheBox = false;
        QString hint;
        const auto settled = [&] {
            settle();
            if (!MainApapterTestAccess::tornDown(*adapter)) {
                const int queried = entered.count(QStringLiteral("slot_http_QueryRaiseHandListSucc"));
                adapter->slot_classRoom_ReqWheatData();
                QVERIFY2(lumo_test::waitFor(
                             [&entered, queried] {
                                 return entered.count(QStringLiteral("slot_http_QueryRaiseHandListSucc")) > queried;
                             },
                             lumo_test::kWaitMs),
                         "the query after the event was not answered");
                settle();
            }
            invitationOverTheBox = chat_room_test::invitationShown();
            hint = hintShown();
        };

        // The box runs the event loop; what the layer was asked before it
        // has been done when it shows.
        bool publishingAtTheBox = false;
        tips->during = [&] {
            settle();
            publishingAtTheBox = requested("changeRole LiveGuest") > requestsStartingWith("stopPushStream").size();
            if (moment == QLatin1String("while its box is open")) {
                deliver();
                settled();
            }
        };
        // A moment before: handled (the school's queue, read on it, answered),
        // its statuses not yet in.
        if (moment == QLatin1String("a moment before")) {
            deliver();
            (void)QTest::qWaitFor(
                [&event] {
                    return event == QLatin1String("invitation") ? chat_room_test::invitationShown()
                                                                : ClassRoomManager::GetInstance()->isLinkWheat();
                },
                lumo_test::kWaitMs);
        }
        takeRoad(road);
        tips->during = nullptr;
        const bool duringTheBox = moment == QLatin1String("while its box is open");
        if (moment == QStringLiteral("after 确定"))
            deliver();
        const bool enteredAgain = moment == QLatin1String("in the class entered again");
        if (enteredAgain) {
            openClassroom();
            deliver();
        }
        // What the box saw is kept; the rest of the road has run too.
        const bool invitationAtTheBox = invitationOverTheBox;
        const QString hintAtTheBox = hint;
        settled();
        QVERIFY(!QTest::currentTestFailed());
        if (duringTheBox) {
            invitationOverTheBox = invitationAtTheBox;
            hint = hintAtTheBox;
        }

        QCOMPARE(boxTexts(*tips), QStringList{box});
        QCOMPARE(webRequests(kPushSucceededPath).size(), 0);
        QCOMPARE(webRequests(kPushFailedPath).size(), 0);
        QCOMPARE(invitationOverTheBox, enteredAgain);
        // Whoever asked for the mic leaves the school's channel and queue
        // once, whether or not the agreement reached him: the school would
        // otherwise keep him agreed, or his hand raised, in a class he left.
        // An invitation behind the box is refused, which takes him out too;
        // so is one after 确定 while the room's exit is under way (the
        // road's own exit, unanswered here). A removal's exit report ends
        // what the room says, and after the forced close the client has
        // quit.
        const bool invitation = event == QLatin1String("invitation");
        const bool roomExitUnderWay = road == QLatin1String("lost room") ||
                                      road == QLatin1String("removed from the chat room") ||
                                      road == QLatin1String("banned from the chat room");
        const bool refused = duringTheBox || (moment == QStringLiteral("after 确定") && roomExitUnderWay);
        const int outChannels = !invitation || refused ? 1 : 0;
        LUMO_WAIT_COMPARE(webRequests(kOutChannelPath).size(), outChannels, lumo_test::kWaitMs);
        // The microphone opens only for an answer handled before the road,
        // which stops it before its box.
        const int opened = moment == QLatin1String("a moment before") ? 1 : 0;
        QCOMPARE(requested("changeRole LiveGuest"), opened);
        QCOMPARE(requestsStartingWith("stopPushStream").size(), opened);
        QVERIFY(!publishingAtTheBox);
        QCOMPARE(hint, QString());
        QVERIFY2(!chat_room_test::chatLines().contains(QStringLiteral("连麦失败")),
                 qPrintable(chat_room_test::chatLines().join(QLatin1Char('|'))));
    }

    // Leaving the class, by any road, answers the teacher's invitation as its
    // countdown would: a dialog still open is closed and refused, and an
    // invitation that comes while the road's box is open is refused without
    // one; either way with the class's own ids, so the school does not keep
    // the student invited. Nothing counts on after the road, and a classroom
    // left stays hidden. Class over ends the invitation as well.
    void invitationRefusedWhenTheClassIsLeft_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<bool>("duringTheBox");
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<bool>("left");
        QTest::addColumn<bool>("answeredBeforeItsBox");
        const struct
        {
            const char *road;
            const char *box;
            bool left;
        } roads[] = {
            {"lost room", "您当前网络状态不佳，请重新进入教室", true},
            {"forced close", "您的账号已被强踢下线，请点击确定退出客户端后重新登录!", true},
            {"removed from the chat room", "您已被踢出聊天室，请退出重进!！！", true},
            {"removed by a manager", "您已被管理员踢出,请重新进入!!！", true},
            {"signed in elsewhere", "您的账号已经从其他端登录,请重新进入教室!!！", true},
            {"banned from the chat room", "您被禁止进入聊天室，请联系管理员!!！", true},
            {"closes the window", nullptr, true},
            {"class over", nullptr, false},
        };
        for (const auto &road : roads) {
            const QStringList boxes = road.box != nullptr ? QStringList{QString::fromUtf8(road.box)} : QStringList();
            QTest::newRow(qPrintable(QStringLiteral("%1, invitation open").arg(QLatin1String(road.road))))
                << QString::fromLatin1(road.road) << false << boxes << road.left << true;
            if (road.box != nullptr)
                QTest::newRow(
                    qPrintable(QStringLiteral("%1, invited while its box is open").arg(QLatin1String(road.road))))
                    << QString::fromLatin1(road.road) << true << boxes << road.left << true;
        }
        // The roads that quit the client, and switching class: the class
        // ends after their box (a question answered OK), which the dialog
        // may outlast, as the class is still open while the box is.
        const struct
        {
            const char *road;
            const char *box;
            bool left;
        } endingRoads[] = {
            {"video sign-in fails", "登录失败，请重新登录", true},
            {"account disabled", "帐号被禁用请联系客服!!！", true},
            {"tray's quit", "您已经在教室内，关闭教室后再退出程序?", true},
            {"signs out", "您确定要退出登录吗？", true},
            {"switches class", "您已经在教室内，是否关闭之前的教室!", false},
        };
        for (const auto &road : endingRoads)
            QTest::newRow(qPrintable(QStringLiteral("%1, invitation open").arg(QLatin1String(road.road))))
                << QString::fromLatin1(road.road) << false << QStringList{QString::fromUtf8(road.box)} << road.left
                << false;
    }

    void invitationRefusedWhenTheClassIsLeft()
    {
        QFETCH(QString, road);
        QFETCH(bool, duringTheBox);
        QFETCH(QStringList, boxes);
        QFETCH(bool, left);
        QFETCH(bool, answeredBeforeItsBox);
        signIn();
        openClassroom();
        QVERIFY(classPlays());
        // The classroom's requests reach the adapter, as after an entry.
        MainApapterTestAccess::wireClassroom(*adapter);
        ClassRoomManager::GetInstance()->showClassRoomUI();
        QVERIFY(classroomShown());
        const QByteArray listed = R"({"status":0,"data":{"raiseHandList":[]}})";
        for (const char *path : {kRejectInvitePath, kOutChannelPath})
            shell->api.setAnswer("GET", path, CannedAnswer::json(listed));

        const std::string own = std::to_string(kVideoUser);
        const auto invite = [&] { adapter->slot_IM_ChatRoomTeachInitiativeWheat(kChatRoomId, own, "小林", ""); };
        const auto answered = [this] {
            return !webRequests(kRejectInvitePath).isEmpty() && !webRequests(kOutChannelPath).isEmpty();
        };
        // After the forced close's box the client starts anew: that box
        // stays open while the answer travels, as it does while the student
        // reads it.
        bool invitationOverTheBox = false;
        tips->answer = true; // a road's question is answered OK
        tips->during = [&] {
            if (duringTheBox)
                invite();
            invitationOverTheBox = chat_room_test::invitationShown();
            if (road == QLatin1String("forced close"))
                lumo_test::waitFor(answered, lumo_test::kWaitMs);
        };
        if (!duringTheBox) {
            // The dialog opens once the school's queue, read on the
            // invitation, leaves room for it.
            schoolHolds(-1);
            invite();
            awaitTheSchool();
            QVERIFY(chat_room_test::invitationShown());
        }
        if (road == QLatin1String("closes the window"))
            emit ClassRoomManager::GetInstance()->signal_ClassRoom_Exit(); // what its 确定 sends
        else
            takeRoad(road);
        tips->during = nullptr;

        QCOMPARE(boxTexts(*tips), boxes);
        if (answeredBeforeItsBox)
            QVERIFY(!invitationOverTheBox);
        QVERIFY2(!chat_room_test::invitationShown(), "the invitation is still on screen");
        runOutInvitationCountdowns();
        QCOMPARE(classroomShown(), !left);
        LUMO_WAIT_VERIFY(answered(), lumo_test::kWaitMs, QStringLiteral("the school got no answer"));
        settle(); // whatever else went out by then
        QCOMPARE(classesNamed(kRejectInvitePath), QStringList{kClassNamed});
        QCOMPARE(classesNamed(kOutChannelPath), QStringList{kClassNamed});
    }

    // A 举手 the school refused before the class began holds nothing there:
    // the teacher then begins and invites him, and the video room is lost
    // before the queue's answer shows the dialog. Leaving, the school hears
    // the refusal of the invitation, not only the out-channel.
    void anInvitationAfterARefusedHandIsRefusedOnTheLeave()
    {
        signIn();
        openClassroom();
        QVERIFY(classPlays());
        MainApapterTestAccess::wireClassroom(*adapter);
        const QByteArray listed = R"({"status":0,"data":{"raiseHandList":[]}})";
        for (const char *path : {kRejectInvitePath, kOutChannelPath})
            shell->api.setAnswer("GET", path, CannedAnswer::json(listed));
        shell->api.setAnswer("GET", "/api/interaction/raise-hand",
                             CannedAnswer::json(R"({"status":8404002,"msg":"老师还没有开始上课"})"));
        const std::string own = std::to_string(kVideoUser);
        adapter->slot_classRoom_RaiseHand(QString::fromStdString(own));
        awaitTheSchool();
        QCOMPARE(webRequests("/api/interaction/raise-hand").size(), 1);

        shell->api.setAnswer("GET", "/api/interaction/query-raiseHandList", CannedAnswer::json(listed).delayed(400));
        adapter->slot_IM_ChatRoomTeachInitiativeWheat(kChatRoomId, own, "小林", "");
        takeRoad(QStringLiteral("lost room"));
        QCOMPARE(boxTexts(*tips), QStringList{QStringLiteral("您当前网络状态不佳，请重新进入教室")});
        runOutInvitationCountdowns();
        awaitTheSchool();
        QCOMPARE(classesNamed(kRejectInvitePath), QStringList{kClassNamed});
        QCOMPARE(classesNamed(kOutChannelPath), QStringList{kClassNamed});
        QVERIFY(!chat_room_test::invitationShown());
    }

    // The in-channel goes out while the publish is wanted; its refusal comes
    // back after the stop, as when the teacher ends the class right after
    // agreeing: the school has closed the class by the time the report
    // arrives. Only a refusal of the publish the student still wants tells
    // him "连麦失败".
    void inChannelRefusedAfterTheStop_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<QStringList>("lines");
        const QString refused = QStringLiteral("连麦失败");
        // Class over's own lines, "老师下课了" last.
        QTest::newRow("class over") << "class over"
                                    << QStringList{QStringLiteral("老师已禁止连麦"), QStringLiteral("教室已被解除禁言"),
                                                   QStringLiteral("老师下课了")};
        QTest::newRow("leaves the mic") << "leaves the mic" << QStringList();
        QTest::newRow("kick") << "kick" << QStringList();
        QTest::newRow("still on the mic") << "" << QStringList{refused};
    }

    void inChannelRefusedAfterTheStop()
    {
        QFETCH(QString, road);
        QFETCH(QStringList, lines);
        signIn();
        openClassroom();
        QVERIFY(classPlays());
        shell->api.setAnswer("GET", kPushSucceededPath,
                             CannedAnswer::json(R"({"status":8403001,"msg":"没有这门课程"})"));
        shell->api.setAnswer("GET", kOutChannelPath, CannedAnswer::json(R"({"status":0,"data":[]})"));
        QStringList entered;
        adapter->setSlotWatcherForTesting([&entered](const char *slot) {
            entered << QString::fromLatin1(slot);
            return qstrcmp(slot, "slot_http_GetSigSucc") != 0 && qstrcmp(slot, "slot_http_GetSigFail") != 0;
        });
        const QStringList linesBefore = chat_room_test::chatLines();

        const std::string own = std::to_string(kVideoUser);
        MainApapterTestAccess::askInRoom(*adapter, kChatRoomId);
        agreedByTheSchool();
        QVERIFY(ClassRoomManager::GetInstance()->isLinkWheat());
        // The start report handled while the publish is wanted, as its queued
        // delivery would; the in-channel goes out. Its answer is delivered to
        // this thread, which runs no event loop until the road has run.
        adapter->slot_StreamResident_StartPublishStatus(5, kVideoUser, 42, true);
        QElapsedTimer waited;
        waited.start();
        while (webRequests(kPushSucceededPath).isEmpty() && waited.elapsed() < lumo_test::kWaitMs)
            QThread::msleep(5);
        QCOMPARE(webRequests(kPushSucceededPath).size(), 1);
        QVERIFY(!entered.contains(QStringLiteral("slot_http_StudentSendPushSucResponseFailed")));
        if (road == QLatin1String("class over"))
            adapter->slot_IM_ChatRoomClassOver(kChatRoomId, kClassId, false);
        else if (road == QLatin1String("leaves the mic"))
            adapter->slot_classRoom_StudentDelOnWheat(QString::fromStdString(own));
        else if (!road.isEmpty())
            ownEntryLeavesTheMic(road);

        LUMO_WAIT_VERIFY(entered.contains(QStringLiteral("slot_http_StudentSendPushSucResponseFailed")),
                         lumo_test::kWaitMs, QStringLiteral("the refusal of the in-channel was not handled"));
        settle();
        const QStringList linesAfter = chat_room_test::chatLines();
        QCOMPARE(linesAfter.mid(0, linesBefore.size()).join(QLatin1Char('|')), linesBefore.join(QLatin1Char('|')));
        QCOMPARE(linesAfter.mid(linesBefore.size()).join(QLatin1Char('|')), lines.join(QLatin1Char('|')));
        QCOMPARE(hintShown(), lines.contains(QStringLiteral("连麦失败")) ? QStringLiteral("连麦失败") : QString());
        QCOMPARE(webRequests(kPushSucceededPath).size(), 1);
    }

    // A room event about him (a kick held on a dead link, the school still
    // holding him agreed) just as his publish starts: the report waits for
    // the queue's answer. That read failing, it is asked again, and the
    // school hears he is connected.
    void theReportHeldBehindAFailedReadGoes()
    {
        signIn();
        openClassroom();
        QVERIFY(classPlays());
        shell->api.setAnswer("GET", kPushSucceededPath, CannedAnswer::json(R"({"status":0,"data":[]})"));
        MainApapterTestAccess::askInRoom(*adapter, kChatRoomId);
        agreedByTheSchool();
        QVERIFY(ClassRoomManager::GetInstance()->isLinkWheat());
        shell->api.queueAnswer("GET", "/api/interaction/query-raiseHandList", CannedAnswer::withStatus(502));
        adapter->slot_IM_ChatRoomTeaKickRaiseHand(kChatRoomId, std::to_string(kVideoUser), "小林", "");
        (void)QTest::qWaitFor([this] { return !webRequests(kPushSucceededPath).isEmpty(); }, lumo_test::kWaitMs / 8);
        awaitTheSchool();
        QCOMPARE(webRequests(kPushSucceededPath).size(), 1);
        QVERIFY(ClassRoomManager::GetInstance()->isLinkWheat());
        QVERIFY(video()->GetPlayStatus());
        QCOMPARE(requestsStartingWith("stopPushStream"), QStringList());
    }

    // After the first failed video login the signature is fetched again
    // three times; the fourth failure in a row returns to the login window.
    // A success in between starts the count again.
    void videoLoginRetries()
    {
        signIn();
        const auto fail = [this] {
            emit video()->signal_StreamResident_LoginStatus(kVideoUser, false);
            QTest::qWait(20);
        };
        fail();
        fail();
        emit video()->signal_StreamResident_LoginStatus(kVideoUser, true);
        QTest::qWait(20);
        QCOMPARE(adapter->getRetryCount(QStringLiteral("slot_StreamResident_LoginStatus")), 0);
        for (int i = 0; i < 3; ++i)
            fail();
        QVERIFY(tips->shown.isEmpty());
        LUMO_WAIT_VERIFY(webRequests(kSigPath).size() == 5, lumo_test::kWaitMs,
                         QStringLiteral("signature requests: %1").arg(webRequests(kSigPath).size()));
        QVERIFY(webRequests(kSigPath).at(0).query.contains("token=tok-123"));
        fail();
        QCOMPARE(boxTexts(*tips), QStringList{QStringLiteral("登录失败，请重新登录")});
        QCOMPARE(tips->shown.at(0).page, 1);
        QCOMPARE(starts->size(), 1);
        QVERIFY(MainApapterTestAccess::tornDown(*adapter));
        QTest::qWait(200);
        QCOMPARE(webRequests(kSigPath).size(), 5);
    }

    // A video layer that cannot be set up: a box, then back to the login
    // window.
    void videoLayerThatCannotStart()
    {
        writeConfig(false);
        MainApapterTestAccess::buildVideo(*adapter);
        QCOMPARE(boxTexts(*tips), QStringList{QStringLiteral("直播服务初始化失败，请重新启动Lumora课堂!!！")});
        QCOMPARE(starts->size(), 1);
        QVERIFY(MainApapterTestAccess::tornDown(*adapter));
    }

    void secondConstructionKeepsTheFacade()
    {
        signIn();
        StreamResident *first = video();
        emit first->signal_StreamResident_LoginStatus(kVideoUser, false);
        QTest::qWait(20);
        QCOMPARE(adapter->getRetryCount(QStringLiteral("slot_StreamResident_LoginStatus")), 1);
        MainApapterTestAccess::buildVideo(*adapter);
        QCOMPARE(video(), first);
        QCOMPARE(adapter->getRetryCount(QStringLiteral("slot_StreamResident_LoginStatus")), 1);
    }

    // A second notice while the first one's box is open does nothing; after
    // the box it is handled again.
    void roomDisconnectWhileItsBoxIsOpen()
    {
        signIn();
        openClassroom();
        QVERIFY(classPlays());
        ClassRoomManager::GetInstance()->setLinkWheat(true);
        tips->during = [this] { adapter->slot_StreamResident_RoomDisconnect(); };
        emit video()->signal_StreamResident_RoomDisconnect();
        QTest::qWait(20);
        QCOMPARE(boxTexts(*tips), QStringList{QStringLiteral("您当前网络状态不佳，请重新进入教室")});
        LUMO_WAIT_VERIFY(webRequests(kOutChannelPath).size() == 1, lumo_test::kWaitMs,
                         QStringLiteral("no out-channel request"));
        QCOMPARE(ClassRoomManager::GetInstance()->getClassRoomClassId(), qint64(0)); // reset
        QVERIFY(!ClassRoomManager::GetInstance()->isLinkWheat());
        tips->during = nullptr;
        adapter->slot_StreamResident_RoomDisconnect();
        QCOMPARE(tips->shown.size(), 2);
        QVERIFY(!MainApapterTestAccess::tornDown(*adapter));
    }

    void forcedOfflineWhileItsBoxIsOpen()
    {
        signIn();
        QStringList entered;
        adapter->setSlotWatcherForTesting([&entered](const char *slot) {
            entered << QString::fromLatin1(slot);
            return true;
        });
        tips->during = [this] { adapter->slot_StreamResident_ForceOffline(kVideoUser); };
        emit video()->signal_StreamResident_ForceOffline(kVideoUser);
        QTest::qWait(20);
        QCOMPARE(boxTexts(*tips), QStringList{QStringLiteral("您的账号已被强踢下线，请点击确定退出客户端后重新登录!")});
        QCOMPARE(entered.count(QStringLiteral("slot_StreamResident_ForceOffline")), 2);
        QCOMPARE(entered.count(QStringLiteral("slot_classRoom_wantClose")), 1);
        QCOMPARE(starts->size(), 1); // back at the login window
        QCOMPARE(starts->at(0).program, shell->folder.filePath(QStringLiteral("LUMO")));
    }

    // Class start tells the classroom first, then plays; a type the client
    // cannot play gives the box (and, above 3, the classroom's hint too).
    void classStart_data()
    {
        QTest::addColumn<int>("publishType");
        QTest::addColumn<bool>("plays");
        QTest::addColumn<QString>("hint");
        QTest::newRow("camera") << 1 << true << QString();
        QTest::newRow("type 0") << 0 << false << QString();
        QTest::newRow("negative") << -1 << false << QString();
        QTest::newRow("type 4") << 4 << false << QStringLiteral("播放失败,请退出重试!");
    }

    void classStart()
    {
        QFETCH(int, publishType);
        QFETCH(bool, plays);
        QFETCH(QString, hint);
        signIn();
        openClassroom();
        backend->clearRequests();
        adapter->slot_IM_ChatRoomClassStart(kChatRoomId, 900001, publishType, kClassId, "王老师", "");
        settle();
        QCOMPARE(video()->GetPlayStatus(), plays);
        QCOMPARE(requestsStartingWith("joinRoom").size(), plays ? 1 : 0);
        QCOMPARE(boxTexts(*tips),
                 plays ? QStringList() : QStringList{QStringLiteral("获取播放方式-失败，请重新尝试进入课堂!!")});
        if (!hint.isEmpty())
            QCOMPARE(hintShown(), hint);
    }

    // After every entry of the class's chat room the school says where the
    // class is, whatever the classroom showed: a class begun while the
    // student's link was lost is shown and played, as its class-start event
    // would have; one that goes on plays on, once; one not begun stays.
    // A read that fails (as it may, right after a lost link) is asked again
    // after a short wait, with no box: what the school says then is shown.
    void classStateReadAfterTheRoomsEntry_data()
    {
        QTest::addColumn<bool>("shownLive");
        QTest::addColumn<int>("schoolSays"); // the publish type the school answers
        QTest::addColumn<bool>("plays");
        QTest::addColumn<QString>("failing"); // what the first reads meet: "", "http", "closed", "http,closed"
        QTest::newRow("camera class begun during his loss") << false << 1 << true << "";
        QTest::newRow("screen class begun during his loss") << false << 2 << true << "";
        QTest::newRow("not begun") << false << 0 << false << "";
        QTest::newRow("goes on") << true << 1 << true << "";
        QTest::newRow("begun during his loss, the first read meeting the school's HTTP error")
            << false << 1 << true << "http";
        QTest::newRow("begun during his loss, the first two reads failing") << false << 1 << true << "http,closed";
        QTest::newRow("not begun, the first read's connection broken") << false << 0 << false << "closed";
    }
    void classStateReadAfterTheRoomsEntry()
    {
        QFETCH(bool, shownLive);
        QFETCH(int, schoolSays);
        QFETCH(bool, plays);
        QFETCH(QString, failing);
        signIn();
        openClassroom();
        if (shownLive)
            QVERIFY(classPlays());
        shell->api.setAnswer(
            "POST", kPublishTypePath,
            CannedAnswer::json(R"({"status":0,"data":{"publishType":)" + QByteArray::number(schoolSays) + "}}"));
        const QStringList failures = failing.split(QLatin1Char(','), Qt::SkipEmptyParts);
        for (const QString &failure : failures)
            shell->api.queueAnswer("POST", kPublishTypePath,
                                   failure == QLatin1String("http") ? CannedAnswer::withStatus(500)
                                                                    : CannedAnswer::closeNow());
        backend->clearRequests();
        const int readsBefore = webRequests(kPublishTypePath).size();
        const int startsShown = chat_room_test::chatLines().filter(QStringLiteral("老师开始上课")).size();
        adapter->slot_IM_ChatRoomBackCodeInfo(10, "");
        // The read, and one more after each failure.
        const int reads = 1 + int(failures.size());
        (void)QTest::qWaitFor([&] { return webRequests(kPublishTypePath).size() >= readsBefore + reads; },
                              lumo_test::kWaitMs / 8);
        QVERIFY(NetGate::waitForRequestsForTesting(lumo_test::kWaitMs)); // its answer is on its way here
        settle();
        QCOMPARE(video()->GetPlayStatus(), plays);
        QCOMPARE(requestsStartingWith("joinRoom").size(), plays && !shownLive ? 1 : 0);
        QCOMPARE(boxTexts(*tips), QStringList());
        QCOMPARE(chat_room_test::chatLines().filter(QStringLiteral("老师开始上课")).size(),
                 startsShown + (plays && !shownLive ? 1 : 0));
        QCOMPARE(webRequests(kPublishTypePath).size(), readsBefore + reads);
        if (plays && !shownLive) {
            // The first frame comes: the student sees the teacher's video.
            ilive::QualityReport report;
            report.streams.push_back({0, 150, 800});
            backend->deliverQuality(report);
            LUMO_WAIT_COMPARE(playPage(), 1, lumo_test::kWaitMs);
        }
    }

    // Class over off the microphone stops the play at once; with a publish
    // running, whatever the on-mic flag says, the publish stops first and
    // the play follows its status. Afterwards no on-mic state is left.
    void classOver_data()
    {
        QTest::addColumn<bool>("onMic");
        QTest::addColumn<QString>("before");
        QTest::addColumn<bool>("publishAtOver");
        QTest::newRow("listening") << false << "" << false;
        QTest::newRow("on the microphone") << true << "" << true;
        QTest::newRow("out of the channel, then class over") << true << "out of the channel" << false;
        QTest::newRow("kick, then class over") << true << "kick" << false;
        QTest::newRow("publishing, on-mic flag cleared") << true << "flag cleared" << true;
    }

    void classOver()
    {
        QFETCH(bool, onMic);
        QFETCH(QString, before);
        QFETCH(bool, publishAtOver);
        signIn();
        openClassroom();
        QVERIFY(classPlays());
        if (onMic)
            QVERIFY(studentPublishes());
        backend->clearRequests();
        if (before == QLatin1String("flag cleared"))
            ClassRoomManager::GetInstance()->setLinkWheat(false);
        else if (!before.isEmpty())
            ownEntryLeavesTheMic(before);
        adapter->slot_IM_ChatRoomClassOver(kChatRoomId, kClassId, false);
        QCOMPARE(MainApapterTestAccess::stopPlayAfterPublish(*adapter), publishAtOver);
        QCOMPARE(video()->GetPlayStatus(), publishAtOver); // a play under a publish waits
        LUMO_WAIT_VERIFY(!video()->GetPlayStatus() && !MainApapterTestAccess::stopPlayAfterPublish(*adapter),
                         lumo_test::kWaitMs, QStringLiteral("the play did not stop"));
        LUMO_WAIT_COMPARE(playPage(), 0, lumo_test::kWaitMs);
        settle(); // nothing more to come
        QCOMPARE(requestsStartingWith("stopPushStream").size(), onMic ? 1 : 0);
        QCOMPARE(requested("quitRoom"), 1);
        QCOMPARE(playPage(), 0);
        QVERIFY(!ClassRoomManager::GetInstance()->isLinkWheat());
    }

    // Whatever takes the student's own entry off the mic stops his publish
    // at once.
    void ownEntryOffTheMicStopsThePublish_data()
    {
        QTest::addColumn<QString>("how");
        for (const char *how : {"out of the channel", "kick", "refused invitation", "leave request failed, 4001"})
            QTest::newRow(how) << QString::fromLatin1(how);
    }

    void ownEntryOffTheMicStopsThePublish()
    {
        QFETCH(QString, how);
        signIn();
        openClassroom();
        QVERIFY(classPlays());
        QVERIFY(studentPublishes());
        backend->clearRequests();
        ownEntryLeavesTheMic(how);
        settle();
        QCOMPARE(requestsStartingWith("stopPushStream"), QStringList{QStringLiteral("stopPushStream 42 0")});
        // The play goes on: only the microphone is off.
        QVERIFY(video()->GetPlayStatus());
    }

    // A lost room while publishing, the on-mic entry already ended: the
    // publish stops, then the play, and the classroom closes.
    void lostRoomWhilePublishing()
    {
        signIn();
        openClassroom();
        QVERIFY(classPlays());
        QVERIFY(studentPublishes());
        ClassRoomManager::GetInstance()->setLinkWheat(false);
        backend->clearRequests();
        adapter->slot_StreamResident_RoomDisconnect();
        QCOMPARE(boxTexts(*tips), QStringList{QStringLiteral("您当前网络状态不佳，请重新进入教室")});
        QVERIFY(MainApapterTestAccess::stopPlayAfterPublish(*adapter));
        LUMO_WAIT_VERIFY(!video()->GetPlayStatus(), lumo_test::kWaitMs, QStringLiteral("the play did not stop"));
        settle(); // nothing more to come
        QCOMPARE(requestsStartingWith("stopPushStream").size(), 1);
        QCOMPARE(ClassRoomManager::GetInstance()->getClassRoomClassId(), qint64(0));
    }

    // The video layer reports each publish as started twice (microphone
    // open, push running); the school hears of it once per publish, the
    // second publish of the session included.
    void onePushReportPerPublish()
    {
        signIn();
        openClassroom();
        QVERIFY(classPlays());
        shell->api.setAnswer("GET", kPushSucceededPath, CannedAnswer::json(R"({"status":0,"data":[]})"));
        int startStatuses = 0;
        adapter->setSlotWatcherForTesting([&startStatuses](const char *slot) {
            startStatuses += qstrcmp(slot, "slot_StreamResident_StartPublishStatus") == 0 ? 1 : 0;
            return qstrcmp(slot, "slot_http_GetSigSucc") != 0 && qstrcmp(slot, "slot_http_GetSigFail") != 0;
        });
        for (int publish = 1; publish <= 2; ++publish) {
            QVERIFY(studentPublishes());
            LUMO_WAIT_VERIFY(startStatuses == 2 * publish, lumo_test::kWaitMs,
                             QStringLiteral("start statuses: %1").arg(startStatuses));
            LUMO_WAIT_VERIFY(webRequests(kPushSucceededPath).size() >= publish, lumo_test::kWaitMs,
                             QStringLiteral("no push report"));
            // Both statuses are in; a second report would have been sent
            // with the first. Give it time to arrive.
            QTest::qWait(500);
            QCOMPARE(webRequests(kPushSucceededPath).size(), publish);
            QVERIFY(MainApapterTestAccess::stopPublish(*adapter));
            settle();
        }
    }

    // On the microphone in the classroom's eyes, but the layer has no
    // publish to stop: the play stops at once and no later status stops an
    // unrelated play.
    void classOverWithRefusedStopPublish()
    {
        signIn();
        openClassroom();
        QVERIFY(classPlays());
        ClassRoomManager::GetInstance()->setLinkWheat(true);
        adapter->slot_IM_ChatRoomClassOver(kChatRoomId, kClassId, false);
        QVERIFY(!video()->GetPlayStatus());
        QVERIFY(!MainApapterTestAccess::stopPlayAfterPublish(*adapter));
        settle();
        QVERIFY(classPlays());
        emit video()->signal_StreamResident_StopPublishStatus(5, kVideoUser, 42, true);
        settle();
        QVERIFY(video()->GetPlayStatus());
    }

    // The publish type from the web API, the refresh that asks for it, and
    // its failure.
    void publishTypeAnswers()
    {
        signIn();
        openClassroom();
        // The refresh asks the web API, whose answer plays.
        shell->api.queueAnswer("POST", kPublishTypePath,
                               CannedAnswer::json(R"({"status":0,"data":{"publishType":2}})"));
        adapter->slot_classRoom_ClickRefish();
        LUMO_WAIT_VERIFY(video()->GetPlayStatus(), lumo_test::kWaitMs, QStringLiteral("the answer did not play"));
        const lumo_test::RecordedRequest asked = webRequests(kPublishTypePath).at(0);
        const QUrlQuery form(QString::fromUtf8(asked.body + "&" + asked.query));
        QCOMPARE(form.queryItemValue(QStringLiteral("courseId")), QStringLiteral("7"));
        QCOMPARE(form.queryItemValue(QStringLiteral("classId")), QString::number(kScheduleId));
        QVERIFY(tips->shown.isEmpty());

        // A type of 0: the play is stopped before the box.
        shell->api.queueAnswer("POST", kPublishTypePath,
                               CannedAnswer::json(R"({"status":0,"data":{"publishType":0}})"));
        bool playingAtTheBox = true;
        tips->during = [this, &playingAtTheBox] { playingAtTheBox = video()->GetPlayStatus(); };
        adapter->slot_classRoom_ClickRefish();
        LUMO_WAIT_VERIFY(tips->shown.size() == 1, lumo_test::kWaitMs, QStringLiteral("no box"));
        QCOMPARE(boxTexts(*tips), QStringList{QStringLiteral("获取播放方式-失败，请重新尝试进入课堂!!")});
        QVERIFY(!playingAtTheBox);
        settle();

        // A failed request: stopped, then the server's message.
        QVERIFY(classPlays(3));
        shell->api.queueAnswer("POST", kPublishTypePath,
                               CannedAnswer::json(R"({"status":8403142,"msg":"获取播放方式失败"})"));
        playingAtTheBox = true;
        adapter->slot_classRoom_ClickRefish();
        LUMO_WAIT_VERIFY(tips->shown.size() == 2, lumo_test::kWaitMs, QStringLiteral("no second box"));
        QVERIFY(!playingAtTheBox);
        QVERIFY(!tips->shown.last().message.isEmpty());
        QCOMPARE(tips->shown.last().page, 1);
    }

    // The school saying the class is live while the teacher's video already
    // plays (the same class entered again, its room entered twice with two
    // reads out, the refresh): the play goes on, with no box.
    void liveAnswerWhileThePlayRuns_data()
    {
        QTest::addColumn<QString>("road");
        for (const char *road : {"the class's entry answer", "two entries of its room", "the refresh"})
            QTest::newRow(road) << QString::fromLatin1(road);
    }

    void liveAnswerWhileThePlayRuns()
    {
        QFETCH(QString, road);
        signIn();
        openClassroom();
        QVERIFY(classPlays());
        shell->api.setAnswer("POST", kPublishTypePath, CannedAnswer::json(R"({"status":0,"data":{"publishType":1}})"));
        backend->clearRequests();
        const int readsBefore = webRequests(kPublishTypePath).size();
        int reads = 0;
        if (road == QLatin1String("the class's entry answer")) {
            // The entry answer hands its publish type over directly.
            adapter->slot_http_GetPublishTypeFromServerSucc(NetGateHelper::PublishType(1));
        } else if (road == QLatin1String("two entries of its room")) {
            adapter->slot_IM_ChatRoomBackCodeInfo(10, "");
            adapter->slot_IM_ChatRoomBackCodeInfo(10, "");
            reads = 2;
        } else {
            adapter->slot_classRoom_ClickRefish();
            reads = 1;
        }
        LUMO_WAIT_VERIFY(
            webRequests(kPublishTypePath).size() == readsBefore + reads, lumo_test::kWaitMs,
            QStringLiteral("reads of the class's state: %1").arg(webRequests(kPublishTypePath).size() - readsBefore));
        QVERIFY(NetGate::waitForRequestsForTesting(lumo_test::kWaitMs)); // their answers are on their way here
        settle();
        QVERIFY(video()->GetPlayStatus());
        QCOMPARE(requested("quitRoom"), 0);
        QCOMPARE(boxTexts(*tips), QStringList());
        QCOMPARE(playPage(), 1);
    }

    // Each classroom control saves its setting and, with a facade, applies
    // it at once.
    void deviceControls_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("saved");
        QTest::addColumn<QString>("applied");
        QTest::newRow("speaker volume") << "playerVolume"
                                        << "SpeakerVolume"
                                        << "33"
                                        << "setPlayerVolume 33";
        QTest::newRow("speaker off") << "playerMute"
                                     << "SpeackMute"
                                     << "true"
                                     << "closePlayer";
        QTest::newRow("microphone volume") << "micVolume"
                                           << "MicVolume"
                                           << "44"
                                           << "setMicVolume 44";
        QTest::newRow("microphone off") << "micMute"
                                        << "MicMute"
                                        << "true"
                                        << "closeMic";
    }

    void deviceControls()
    {
        QFETCH(QString, control);
        QFETCH(QString, key);
        QFETCH(QString, saved);
        QFETCH(QString, applied);
        const auto apply = [this, &control] {
            if (control == QLatin1String("playerVolume"))
                adapter->slot_classroom_setPlayerVolume(33);
            else if (control == QLatin1String("playerMute"))
                adapter->slot_classroom_setPlayerVStatus(true);
            else if (control == QLatin1String("micVolume"))
                adapter->slot_classroom_setMicVolume(44);
            else
                adapter->slot_classroom_setMicVStatus(true);
        };
        const auto savedValue = [this, &key] {
            QSettings file(shell->folder.filePath(QStringLiteral("systemSetting.ini")), QSettings::IniFormat);
            return file.value(QStringLiteral("systemSetting/") + key).toString();
        };
        apply(); // no facade yet: only saved
        QCOMPARE(savedValue(), saved);

        QFile::remove(shell->folder.filePath(QStringLiteral("systemSetting.ini")));
        signIn();
        openClassroom();
        QVERIFY(classPlays());
        QVERIFY(studentPublishes());
        backend->clearRequests();
        apply();
        settle();
        QCOMPARE(savedValue(), saved);
        QCOMPARE(requested(applied.toStdString()), 1);
    }

    // The tray's quit with a classroom open and the stream playing ends the
    // program only when the play has stopped: with a publish running
    // through publish-stopped, stop play, play-stopped; a refused stop ends
    // it at once; a status that never comes ends it after the bound.
    // Leaving the classroom is done here as the classroom's leaving does it.
    void trayQuitWhilePlaying_data()
    {
        QTest::addColumn<QString>("leaving");
        QTest::addColumn<bool>("endsAtOnce");
        QTest::newRow("play stopped") << "stop-play" << false;
        QTest::newRow("play stopped, status says failure") << "stop-play-failed" << false;
        QTest::newRow("publish, then play stopped") << "stop-publish" << false;
        QTest::newRow("stop refused") << "refused" << true;
        QTest::newRow("no status ever comes") << "silent" << false;
    }

    void trayQuitWhilePlaying()
    {
        QFETCH(QString, leaving);
        QFETCH(bool, endsAtOnce);
        signIn();
        openClassroom();
        QVERIFY(classPlays());
        if (leaving == QLatin1String("stop-publish"))
            QVERIFY(studentPublishes());
        if (leaving == QLatin1String("stop-play-failed"))
            backend->scriptAnswer(Request::QuitRoom, 1003, "busy");
        MainApapterTestAccess::setQuitFallback(*adapter, 300);
        adapter->setSlotWatcherForTesting([this, leaving](const char *slot) {
            if (qstrcmp(slot, "slot_classRoom_close") != 0)
                return true;
            if (leaving.startsWith(QLatin1String("stop-play"))) {
                video()->stopPlay();
            } else if (leaving == QLatin1String("stop-publish")) {
                video()->stopPublish();
                MainApapterTestAccess::setStopPlayAfterPublish(*adapter, true);
            } else if (leaving == QLatin1String("silent")) {
                MainApapterTestAccess::setStopPlayAfterPublish(*adapter, true); // a publish stop that never reports
            }
            return false;
        });
        tips->answer = true;
        adapter->slot_TrayIcon_appQuit();
        QCOMPARE(boxTexts(*tips), QStringList{QStringLiteral("您已经在教室内，关闭教室后再退出程序?")});
        QCOMPARE(MainApapterTestAccess::tornDown(*adapter), endsAtOnce);
        if (endsAtOnce)
            return;
        QVERIFY(MainApapterTestAccess::quitAfterStopPlay(*adapter));
        LUMO_WAIT_VERIFY(MainApapterTestAccess::tornDown(*adapter), lumo_test::kWaitMs,
                         QStringLiteral("the quit did not finish"));
        QVERIFY(starts->isEmpty()); // a quit, not a restart
        if (leaving != QLatin1String("silent"))
            QCOMPARE(requested("quitRoom"), 1);
    }

    // The whole road on a real X server: a class plays into the classroom's
    // player area (its native window id is what the renderer draws into),
    // the student publishes and stops, class over, and a quit from the tray
    // finishes at the play-stopped status.
    void liveClassOnXServer()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("runs on a virtual X screen: lumo_shell_tst_video_control_x11");
        signIn();
        openClassroom();
        backend->setRemoteVideo({320, 180, 15, int(ilive::VideoSource::Camera), 0});
        backend->setQualityInterval(200);
        ClassRoomManager::GetInstance()->showClassRoomUI();
        auto *player = QWidget::find(WId(ClassRoomManager::GetInstance()->getChatRoomPlayerWinID()));
        QVERIFY(player != nullptr);
        QVERIFY(QTest::qWaitForWindowExposed(player->window()));
        // The test picture's colour bars: how many of the six hues (yellow,
        // cyan, green, magenta, red, blue) each cover a good part of the
        // player area; the classroom's own controls have only small specks.
        const auto colourBars = [player] {
            const QImage picture = player->screen()->grabWindow(player->winId()).toImage();
            QMap<int, int> hues;
            int sampled = 0;
            for (int y = 0; y < picture.height(); y += 3) {
                for (int x = 0; x < picture.width(); x += 3, ++sampled) {
                    const QColor colour = picture.pixelColor(x, y);
                    if (colour.hsvSaturation() > 150 && colour.value() > 150)
                        ++hues[(colour.hsvHue() + 30) / 60 % 6];
                }
            }
            int bars = 0;
            for (int count : hues)
                bars += count * 50 > sampled ? 1 : 0;
            return bars;
        };
        QCOMPARE(colourBars(), 0);

        adapter->slot_IM_ChatRoomClassStart(kChatRoomId, 900001, 1, kClassId, "王老师", "");
        LUMO_WAIT_VERIFY(playPage() == 1, lumo_test::kWaitMs, QStringLiteral("no first frame"));
        LUMO_WAIT_VERIFY(colourBars() == 6, lumo_test::kWaitMs,
                         QStringLiteral("the test picture is not in the player area"));

        QVERIFY(studentPublishes());
        LUMO_WAIT_VERIFY(!webRequests(kPushSucceededPath).isEmpty(), lumo_test::kWaitMs,
                         QStringLiteral("no push report"));
        adapter->slot_IM_ChatRoomClassOver(kChatRoomId, kClassId, false);
        LUMO_WAIT_VERIFY(!video()->GetPlayStatus() && requested("quitRoom") == 1, lumo_test::kWaitMs,
                         QStringLiteral("the play did not stop"));
        QCOMPARE(requestsStartingWith("stopPushStream").size(), 1);

        QVERIFY(classPlays());
        adapter->setSlotWatcherForTesting([this](const char *slot) {
            if (qstrcmp(slot, "slot_classRoom_close") == 0)
                video()->stopPlay(); // what leaving the classroom does here
            return qstrcmp(slot, "slot_classRoom_close") != 0;
        });
        tips->answer = true;
        adapter->slot_TrayIcon_appQuit();
        QVERIFY(!MainApapterTestAccess::tornDown(*adapter));
        LUMO_WAIT_VERIFY(MainApapterTestAccess::tornDown(*adapter), lumo_test::kWaitMs,
                         QStringLiteral("the quit did not finish"));
        QCOMPARE(requested("quitRoom"), 2);
    }
};

LUMO_TEST_MAIN_IN_PARTS(VideoControlTest)
#include "tst_video_control.moc"
