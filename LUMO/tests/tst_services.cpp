// The services after a sign-in: the start-up sequence in its order (and its
// stop after a failed construction), the IM login results with the retry
// series, the video signature and the role check; and a student who signs in
// with a password against the fixture server and reaches the lesson page with
// IM logged in (screenshot).

#include "home_pages.h"
#include "sign_in_shell.h"

#include <home_frame/home_frame.h>
#include <msg_bridge/msg_bridge.h>
#include <nim/nim_api.h>
#include <nim/test_backend.h>
#include <stream_resi/stream_resident.h>
#include <test_support/log_capture.h>

#include <QApplication>
#include <QComboBox>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QLabel>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

using namespace shell_test;

namespace {

// One day in milliseconds, 86,400,000, which still fits an int. init() passes it as the launch
// delay, so the delay cannot run out while a test is running.
constexpr int kNoLaunchTick = 24 * 3600 * 1000;
constexpr int kWaitMs = SignInShell::kWaitMs;

// One instance serves the whole process, so handlers, login scripts and recorded calls outlive a
// test unless they are reset. init() and cleanup() both do that.
nim_backend::TestBackend &backend()
{
    return nim_backend::TestBackend::instance();
}

// The position of the first captured line holding `fragment`, or -1.
int lineOf(const lumo_test::LogCapture &log, const QString &fragment)
{
    // The search runs over one copy of the lines, so the index it returns belongs to a single
    // state of the log.
    const auto lines = log.lines();
    for (size_t i = 0; i < lines.size(); ++i) {
        if (QString::fromStdString(lines[i].text).contains(fragment))
            return static_cast<int>(i);
    }
    return -1;
}

} // namespace

// Every test gets a new shell and adapter from init(), calls the adapter's slots directly or emits
// the home window's signal, and then reads what came of it: boxes in `tips`, process starts in
// `starts`, requests at the fixture server, calls at the IM test backend. An outcome that ends the
// client is recognised by one box and one start, in most tests together with tornDown().
class ServicesTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<SignInShell> fx;
    // Points into `fx` and is valid only until cleanup() resets it; init() sets it again for the
    // next test.
    ShellFixture *shell = nullptr;
    // Shared with the adapter's seams, so the recorded boxes can still be read after the adapter
    // has torn itself down.
    std::shared_ptr<ScriptedTips::State> tips;
    // Counts the processes the adapter asked to start. The launcher records them instead of
    // running them, so a restart shows up as size 1.
    std::shared_ptr<QVector<RecordingLauncher::Start>> starts;
    // Not owned here. It stays readable after a teardown, which is why tests can ask tornDown() of
    // it, but not after `fx` is gone.
    MainApapter *adapter = nullptr;
    // The working folder belongs to the process, not to the test, so the old one has to be kept
    // and put back.
    QString previousFolder;

    HomeFrame *home() { return MainApapterTestAccess::home(*adapter); }
    // A reference to the adapter's own record: what a test writes here is what the adapter uses
    // for its next login or request.
    UserInfoHelp::UserSelf &own() { return *MainApapterTestAccess::userSelf(*adapter); }
    bool lessonPageShown() { return home_pages::current() == QLatin1String(home_pages::kLesson); }
    bool waitForRequest(const QByteArray &path) { return fx->waitForRequest(path); }
    QByteArray queryTo(const QByteArray &path) { return fx->sentTo(path); }
    // Puts the adapter in the state a sign-in leaves behind, without any request. It has to come
    // before the start-up or the IM login, which take the account from here: with uid 10086 the IM
    // account is "10086", not "stu_lin". The token comes back as "token=tk-1" in the queries.
    void signedInAs(qint64 uid, const QString &token)
    {
        own().uid = uid;
        own().uidText = QString::number(uid);
        own().account = QStringLiteral("stu_lin");
        own().token = token;
    }
    void buildIm()
    {
        MainApapterTestAccess::buildIm(*adapter);
        QVERIFY(MainApapterTestAccess::im(*adapter) != nullptr);
        // Building the facade makes backend calls of its own. Dropping them lets the tests count
        // from zero.
        backend().clearCalls();
    }
    // Lets the IM backend's answers reach the GUI thread and what they start
    // run, until nothing moves (the backend may wait for the GUI thread, so
    // this thread keeps its events running).
    static void settle()
    {
        // An answer handled on this thread can ask the backend for something new, so one pass is
        // not enough. A failed login, for example, is answered in one round and the login sent
        // again because of it is recorded in the next. The fixed number of rounds keeps an endless
        // exchange from hanging the test.
        for (int round = 0; round < 4; ++round) {
            (void)QTest::qWaitFor([] { return backend().waitUntilIdle(0); }, kWaitMs);
            // The backend being idle only means that it has handed its results over; they may
            // still be waiting in this thread's event queue.
            QCoreApplication::processEvents();
        }
    }
    static QComboBox *comboBoxNamed(const char *name)
    {
        // Looks through all widgets of the application, hidden ones included, since the settings
        // window need not be open. The first widget with the name ends the search, and the result
        // is null if it is not a combo box, so callers check it.
        for (QWidget *widget : QApplication::allWidgets()) {
            if (widget->objectName() == QLatin1String(name))
                return qobject_cast<QComboBox *>(widget);
        }
        return nullptr;
    }

private slots:
    // Runs before each test function and each data row. The skin link and the working folder must
    // be in place before the adapter is built and shows its login page, and the backend is emptied
    // first so that nothing from an earlier test answers the new adapter.
    void init()
    {
        fx = std::make_unique<SignInShell>();
        QVERIFY(fx->runtime.isValid());
        shell = &fx->shell;
        // The built skin, found as the client finds it: in the program
        // folder, and its pictures also relative to the working folder.
        QVERIFY(QFile::link(qEnvironmentVariable("LUMO_SKIN_FOLDER") + QStringLiteral("/resources"),
                            shell->folder.filePath(QStringLiteral("resources"))));
        // Read before setCurrent() replaces it; cleanup() returns there.
        previousFolder = QDir::currentPath();
        QDir::setCurrent(shell->folder.path());
        backend().reset();
        tips = std::make_shared<ScriptedTips::State>();
        starts = std::make_shared<QVector<RecordingLauncher::Start>>();
        // Set before the adapter exists, so that it holds from the adapter's first moment.
        MainApapter::setLaunchDelayForTesting(kNoLaunchTick);
        adapter = adapterWithSeams(tips, starts);
        adapter->LoginFormShow();
    }

    void cleanup()
    {
        // The working folder is the fixture's own, so the process leaves it before the fixture
        // goes.
        QDir::setCurrent(previousFolder);
        fx.reset();
        // Work that the teardown left in the queues runs out here instead of in the next test.
        settle();
        // processEvents() does not by itself carry out deleteLater() at this level. Sending the
        // deferred deletes explicitly destroys those objects now, before init() builds their
        // successors.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Comes last so that calls made during the teardown are forgotten too.
        backend().reset();
    }

    // A student signs in with a password, through the real web API client
    // against the fixture server, and reaches the lesson page with IM logged
    // in. First, so that the skin (read once per process) is this folder's.
    void studentSignsInWithAPassword()
    {
        // All answers are set before the signal below, because one emit sets off the whole chain:
        // the token, the user's details, the courses, the signature and the role. The token and
        // the uid given here are the values checked at the end.
        shell->api.setAnswer("GET", "/api/login/standard",
                             CannedAnswer::json(R"({"status":0,"msg":"","messageId":"1","data":{"token":"tk-e2e"}})"));
        shell->api.setAnswer(
            "GET", "/api/userInfo/mine",
            CannedAnswer::json(R"({"status":0,"data":{"userDetail":{"uid":10086,"account":"stu_lin",)"
                               R"("nickname":"林同学","phone":"13800000001","email":"","qq":"","headImg":""}}})"));
        shell->api.setAnswer(
            "GET", "/api/course/queryByStudent",
            CannedAnswer::json(R"({"status":0,"data":{"count":1,"courses":[{"id":21,"classId":22,)"
                               R"("period":2,"title":"英语精读","mainTeacher":"李老师","chapterNum":9,)"
                               R"("endChapterNumber":5,"classStatus":3,"kaikeStatus":1}]}})"));
        shell->api.setAnswer("*", "/api/userInfo/query-phone-status",
                             CannedAnswer::json(R"({"status":0,"data":{"count":1}})"));
        shell->api.setAnswer("*", "/api/live/qcloud/get-login-sign",
                             CannedAnswer::json(R"({"status":0,"data":{"loginSign":"SIG-e2e"}})"));
        shell->api.setAnswer("*", "/api/study/getRole", CannedAnswer::json(R"({"status":0,"data":{"role":0}})"));
        // Scripted in advance, so the IM login is answered whenever the chain gets to it and the
        // test need not catch the moment.
        backend().scriptLogin(static_cast<nim::NIMResCode>(200));

        // What the login page sends when the student presses the button.
        emit home()->signal_HomeFrame_Login(QStringLiteral("stu_lin"), QStringLiteral("pw-e2e"));
        LUMO_WAIT_VERIFY(lessonPageShown(), kWaitMs, QString());
        // The friend list is asked for only after a successful IM login, as the rows of
        // imLoginResults show. Waiting for it therefore proves that the login was sent and its
        // result handled, and its arguments can be read next.
        LUMO_WAIT_COMPARE(backend().callCount("nim_friend_get_list"), 1, kWaitMs);
        const auto login = backend().lastArgs<nim_api::ClientLoginArgs>("nim_client_login");
        QCOMPARE(login.account, std::string("10086"));
        QVERIFY(waitForRequest("/api/study/getRole"));
        QCOMPARE(own().token, QStringLiteral("tk-e2e"));
        QVERIFY(tips->shown.isEmpty());
        QVERIFY(starts->isEmpty());
        QVERIFY(!MainApapterTestAccess::tornDown(*adapter));

        QTest::qWait(500); // the course list and pictures settle
        // The top-level window around the page, so the picture shows the whole client window and
        // not just the page.
        QWidget *window = home_pages::page(home_pages::kLesson)->window();
        // Two levels above the test program: for a program in /out/a/tests the picture goes to
        // /out/test-artifacts. mkpath() also succeeds when the folder is already there, so
        // repeated runs work.
        const QString artifacts = QCoreApplication::applicationDirPath() + QStringLiteral("/../../test-artifacts");
        QVERIFY(QDir().mkpath(artifacts));
        QVERIFY(window->grab().toImage().save(artifacts + QStringLiteral("/lumo_signed_in_lesson_page.png")));
    }

    // The IM facade cannot be initialised: the construction has torn the
    // adapter down and asked for the restart, and nothing after it runs.
    void startUpStopsAfterAFailedConstruction()
    {
        signedInAs(10086, QStringLiteral("tk-1"));
        // Must be set before the start-up, which makes this call itself while it builds the IM
        // facade.
        backend().setHandler("nim_client_init", [](nim_backend::Call &call) { call.ret = false; });
        lumo_test::LogCapture log;
        adapter->slot_STimeOut_LoginSucces_Init();
        QVERIFY(MainApapterTestAccess::tornDown(*adapter));
        QCOMPARE(tips->shown.size(), 1);
        QCOMPARE(starts->size(), 1);
        // Shows that the sequence did get as far as the IM construction. Without it, the missing
        // lines below would also fit a start-up that never began.
        QVERIFY(log.contains(QStringLiteral("MainApapter::ImAdaConstruction begin...")));
        for (const char *later : {"TrayIconAdaConstruction", "PersonalDataConstruction", "initSetWindow",
                                  "ChatAdaInstanceConstruction", "init loginSucces cost"})
            QVERIFY2(!log.contains(QString::fromLatin1(later)), later);
        // A request that must not happen cannot be waited for, so a late one is given time to
        // arrive before the counts are read.
        QTest::qWait(300);
        QCOMPARE(shell->requestsTo("/api/live/qcloud/get-login-sign"), 0);
        QCOMPARE(shell->requestsTo("/api/study/getRole"), 0);
        QCOMPARE(backend().callCount("nim_client_login"), 0);
    }

    void startUpOrder()
    {
        signedInAs(10086, QStringLiteral("tk-1"));
        lumo_test::LogCapture log;
        adapter->slot_STimeOut_LoginSucces_Init();
        QVERIFY2(!MainApapterTestAccess::tornDown(*adapter),
                 qPrintable(tips->shown.isEmpty() ? QString() : tips->shown.first().message));
        QVERIFY(tips->shown.isEmpty());
        const QStringList steps{QStringLiteral("MainApapter::ImAdaConstruction begin..."),
                                QStringLiteral("TrayIconAdaConstruction"),
                                QStringLiteral("PersonalDataConstruction"),
                                QStringLiteral("initSetWindow"),
                                QStringLiteral("ChatAdaInstanceConstruction"),
                                QStringLiteral("init loginSucces cost =  ")};
        // Starting at -1 makes one comparison cover both faults: a step that was not logged has
        // position -1 and is never greater than `previous`, and a step logged too early is
        // smaller. Positions 3, 7, 5 fail at the third step.
        int previous = -1;
        for (const QString &step : steps) {
            const int at = lineOf(log, step);
            QVERIFY2(at > previous, qPrintable(step));
            previous = at;
        }
        // The IM login: the user id as account, the IM login password.
        QCOMPARE(backend().callCount("nim_client_login"), 1);
        const auto login = backend().lastArgs<nim_api::ClientLoginArgs>("nim_client_login");
        QCOMPARE(login.account, std::string("10086"));
        QCOMPARE(login.password, std::string("790482"));
        // The chat password is the MD5 of a fixed prefix followed by the user id, as 32 lower-case
        // hex digits, so it differs for each student. It is not the password that the IM login
        // above has sent.
        const QByteArray digest = QCryptographicHash::hash("LUMORAEDUX10086", QCryptographicHash::Md5).toHex();
        QCOMPARE(own().chatPassword, QString::fromLatin1(digest));
        // The request leaves asynchronously; its query can be read only once the server has it.
        QVERIFY(waitForRequest("/api/live/qcloud/get-login-sign"));
        QVERIFY(queryTo("/api/live/qcloud/get-login-sign").contains("token=tk-1"));
        QVERIFY(waitForRequest("/api/study/getRole"));
        QVERIFY(queryTo("/api/study/getRole").contains("token=tk-1"));
    }

    // The start-up fills the settings window's device lists; a saved device
    // that is not listed (unplugged since) is no choice of the student's,
    // and neither is the placeholder of an empty list: the saved names stay.
    void startUpKeepsTheSavedDevices()
    {
        SystemInformation *settings = SystemInformation::getInstance();
        settings->SpeakerDevice = QStringLiteral("USB 耳机 (已拔出)");
        settings->MicDevice = QStringLiteral("USB 耳机麦克风 (已拔出)");
        // Writes the names to the file as well, so that memory and file start out equal and a
        // change to either is noticed below.
        settings->WriteSysConfINI();
        signedInAs(10086, QStringLiteral("tk-1"));
        home()->showLessonForm(); // as the sign-in does before the start-up
        // Looked up after showLessonForm() and before the start-up, so that the same boxes are
        // seen being filled.
        QComboBox *speakers = comboBoxNamed("comboBox_Play");
        QComboBox *microphones = comboBoxNamed("comboBox_Mic");
        QVERIFY(speakers != nullptr && microphones != nullptr);

        adapter->slot_STimeOut_LoginSucces_Init();

        QVERIFY(!MainApapterTestAccess::tornDown(*adapter));
        StreamResident *video = MainApapterTestAccess::video(*adapter);
        QVERIFY(video != nullptr);
        // What the window now shows: the first device listed, or the
        // placeholder when there is none.
        const QStringList speakerNames = video->GetPlayerDevList();
        // The expected texts come from the device lists of the machine running the test, so it
        // holds with several devices as well as with none.
        const QStringList micNames = video->GetMicDevList();
        QCOMPARE(speakers->currentText(),
                 speakerNames.isEmpty() ? QStringLiteral("当前没有扬声器设备") : speakerNames.first());
        QCOMPARE(microphones->currentText(),
                 micNames.isEmpty() ? QStringLiteral("当前没有麦克风设备") : micNames.first());
        QCOMPARE(settings->SpeakerDevice, QStringLiteral("USB 耳机 (已拔出)"));
        QCOMPARE(settings->MicDevice, QStringLiteral("USB 耳机麦克风 (已拔出)"));
        // The file is checked besides the object in memory: filling the lists changes the boxes'
        // current text, and that must not be saved as if the student had chosen it.
        QSettings file(shell->folder.filePath(QStringLiteral("systemSetting.ini")), QSettings::IniFormat);
        QCOMPARE(file.value(QStringLiteral("systemSetting/SpeakerDevice")).toString(),
                 QStringLiteral("USB 耳机 (已拔出)"));
        QCOMPARE(file.value(QStringLiteral("systemSetting/MicDevice")).toString(),
                 QStringLiteral("USB 耳机麦克风 (已拔出)"));
    }

    void imLoginResults_data()
    {
        // `retries` counts the logins sent after the first, and an empty `box` means that no
        // message may appear. Only 302 ends the client; 408 and 10010 are left alone, without a
        // retry or a box.
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("retries");
        QTest::addColumn<bool>("friendsAsked");
        QTest::addColumn<QString>("box");
        QTest::addColumn<bool>("restart");
        QTest::newRow("200") << 200 << 0 << true << QString() << false;
        QTest::newRow("302") << 302 << 0 << false << "聊天服务初始化密码错误，请联系班级老师~" << true;
        QTest::newRow("408") << 408 << 0 << false << QString() << false;
        QTest::newRow("10010") << 10010 << 0 << false << QString() << false;
        // One retry and not four, because the test answers only the first login. The second stays
        // open, so the count ends at 1 + 1 = 2.
        QTest::newRow("other: again") << 500 << 1 << false << QString() << false;
    }

    // The IM test backend answers the adapter's login with the code.
    void imLoginResults()
    {
        QFETCH(int, code);
        QFETCH(int, retries);
        QFETCH(bool, friendsAsked);
        QFETCH(QString, box);
        QFETCH(bool, restart);
        signedInAs(10086, QStringLiteral("tk-1"));
        buildIm();
        MainApapterTestAccess::sendImLogin(*adapter);
        // Answers the one login that is waiting. No script is set, so a login sent in response
        // gets no answer.
        QVERIFY(backend().answerLogin(static_cast<nim::NIMResCode>(code)));
        settle();
        QCOMPARE(backend().callCount("nim_client_login"), 1 + retries);
        QCOMPARE(backend().callCount("nim_friend_get_list"), friendsAsked ? 1 : 0);
        QCOMPARE(backend().callCount("nim_sysmsg_query_msg_async"), friendsAsked ? 1 : 0);
        if (friendsAsked)
            QCOMPARE(backend().lastArgs<nim_api::SysMsgQueryArgs>("nim_sysmsg_query_msg_async").limit, 20);
        QCOMPARE(tips->shown.size(), box.isEmpty() ? 0 : 1);
        if (!box.isEmpty())
            QCOMPARE(tips->shown.first().message, box);
        QCOMPARE(starts->size(), restart ? 1 : 0);
        QCOMPARE(MainApapterTestAccess::tornDown(*adapter), restart);
    }

    // Failures: four logins again, then silence; a later failure starts a
    // new series.
    void imLoginRetrySeries()
    {
        signedInAs(10086, QStringLiteral("tk-1"));
        buildIm();
        // With a script every login fails by itself, so the series runs to its end: the first
        // login and four retries make 5.
        backend().scriptLogin(static_cast<nim::NIMResCode>(500));
        MainApapterTestAccess::sendImLogin(*adapter);
        // Changed once the first login is already on its way; only a retry that reads the record
        // again can carry the new password.
        own().imPassword = QStringLiteral("changed-later"); // read anew for every login
        LUMO_WAIT_COMPARE(backend().callCount("nim_client_login"), 5, kWaitMs);
        settle();
        // Leaves time for a sixth login, which would show that the series does not stop.
        QTest::qWait(200);
        QCOMPARE(backend().callCount("nim_client_login"), 5);
        QCOMPARE(backend().lastArgs<nim_api::ClientLoginArgs>("nim_client_login").password,
                 std::string("changed-later"));
        // Giving up sets the counter back to 0, which is what allows a later failure its own
        // retries.
        QCOMPARE(MainApapterTestAccess::imLoginRetries(*adapter), 0);
        // From here logins are answered by hand, so the new series can be stopped after its first
        // step: login 6 fails, login 7 is its retry and stays unanswered, and the counter remains
        // at 1.
        backend().clearLoginScript();
        MainApapterTestAccess::sendImLogin(*adapter);
        QVERIFY(backend().answerLogin(static_cast<nim::NIMResCode>(500)));
        LUMO_WAIT_COMPARE(backend().callCount("nim_client_login"), 7, kWaitMs);
        QCOMPARE(MainApapterTestAccess::imLoginRetries(*adapter), 1);
    }

    void signature_data()
    {
        // A signature is usable only with a uid above 0 and a text that is not empty. Each refused
        // row breaks just one of the two conditions.
        QTest::addColumn<qint64>("uid");
        QTest::addColumn<QByteArray>("sig");
        QTest::addColumn<bool>("restart");
        QTest::newRow("usable") << qint64(10086) << QByteArray("SIG") << false;
        QTest::newRow("uid 0") << qint64(0) << QByteArray("SIG") << true;
        QTest::newRow("negative uid") << qint64(-3) << QByteArray("SIG") << true;
        QTest::newRow("empty signature") << qint64(10086) << QByteArray() << true;
    }

    void signature()
    {
        QFETCH(qint64, uid);
        QFETCH(QByteArray, sig);
        QFETCH(bool, restart);
        signedInAs(uid, QStringLiteral("tk-1"));
        adapter->slot_http_GetSigSucc(sig.toStdString());
        QCOMPARE(tips->shown.size(), restart ? 1 : 0);
        if (restart) {
            QCOMPARE(tips->shown.first().message, QStringLiteral("登录失败，请退出重试！"));
            QCOMPARE(tips->shown.first().page, 1);
        }
        QCOMPARE(starts->size(), restart ? 1 : 0);
        QCOMPARE(MainApapterTestAccess::tornDown(*adapter), restart);
    }

    void signatureRequestFailed()
    {
        // The box shows the failure's own text alone; neither the code nor the last argument
        // appears in it.
        adapter->slot_http_GetSigFail(8403022, "签名没拿到", "m");
        QCOMPARE(tips->shown.size(), 1);
        QCOMPARE(tips->shown.first().message, QStringLiteral("签名没拿到"));
        QCOMPARE(starts->size(), 1);
    }

    void role_data()
    {
        // Just 0 and 5700 pass among these rows. 1 and 5701 lie directly above them, so a check
        // that accepted a range from either value upwards would be caught.
        QTest::addColumn<int>("role");
        QTest::addColumn<bool>("restart");
        QTest::newRow("0") << 0 << false;
        QTest::newRow("5700") << 5700 << false;
        QTest::newRow("1") << 1 << true;
        QTest::newRow("5701") << 5701 << true;
    }

    void role()
    {
        QFETCH(int, role);
        QFETCH(bool, restart);
        adapter->slot_http_GetUserRoleSucc(role);
        QCOMPARE(tips->shown.size(), restart ? 1 : 0);
        if (restart)
            QCOMPARE(tips->shown.first().message, QStringLiteral("请使用学生帐号登录!!！"));
        QCOMPARE(starts->size(), restart ? 1 : 0);
    }

    void roleRequestFailed()
    {
        // A failed request is treated more mildly than a refused role: the text appears on the
        // login page, with no box and no restart, and the request's own message "x" is not what is
        // looked for.
        adapter->slot_http_GetUserRoleFail(1, "x", "m");
        QVERIFY(home_pages::loginPageShows(QStringLiteral("请使用学生帐号登录!")));
        QVERIFY(tips->shown.isEmpty());
        QVERIFY(starts->isEmpty());
    }

    void imNoticesAreLogged()
    {
        // Has to exist before the slots are called, since it is to catch the lines they write.
        lumo_test::LogCapture log;
        nim::MultiSpotLoginRes notice;
        notice.notify_type_ = nim::kNIMMultiSpotNotifyTypeImOut;
        adapter->slot_IM_MultispotLogin(notice);
        adapter->slot_IM_LogoutCallback(static_cast<nim::NIMResCode>(200));
        QVERIFY(
            log.contains(QStringLiteral("login in other place code=%1").arg(int(nim::kNIMMultiSpotNotifyTypeImOut))));
        QVERIFY(log.contains(QStringLiteral("LogoutCallback res_code=200")));
        // Both notices go to the log only; the student sees no box.
        QVERIFY(tips->shown.isEmpty());
    }
};

// Creates the application object the widgets need and runs the private slots in the order they are
// declared, on which the password sign-in relies to be the first to load the skin.
QTEST_MAIN(ServicesTest)
#include "tst_services.moc"
