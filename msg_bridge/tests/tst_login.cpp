// IM login and connection: the login state machine against the SDK's state,
// login and relogin reports, multi-spot notices, disconnects and the login
// time-out with its proxy fallback.

#include "bridge_fixture.h"

#include "callback/login_callback.h"

#include <test_support/log_capture.h>
#include <test_support/wait_for.h>

#include <QtTest>

using namespace bridge_test;
using lumo_test::LogCapture;

// The bridge's state, as these tests pin it down: -1 before a login, 0 while one is under way, 1
// logged in, 2 logging out, 3 after a logout or a failed login. The SDK has a state of its own, 1
// when logged in and 2 when not, and the bridge consults both.
class LoginTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { useBuildProgramFolder(); }

    // Crosses both SDK states with all five bridge states, for login and logout alike, which makes
    // 20 rows. A refused call is expected to leave the bridge state as it was.
    void loginAndLogoutTable_data()
    {
        QTest::addColumn<int>("sdkState");
        QTest::addColumn<int>("bridgeState");
        QTest::addColumn<bool>("logout");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("newState");
        const int states[] = {-1, 0, 1, 2, 3};
        for (int sdk : {1, 2}) {
            for (int state : states) {
                // A login needs the SDK logged out and the bridge idle. With the SDK at 2 and the
                // bridge at 0, a login is already under way, so the answer is 20002 and the state
                // stays 0.
                const bool loginAccepted = sdk == 2 && (state == -1 || state == 3);
                QTest::addRow("login sdk=%d state=%d", sdk, state)
                    << sdk << state << false << (loginAccepted ? 200 : 20002) << (loginAccepted ? 0 : state);
                // A logout needs both sides to agree on being logged in; every other pair gives
                // 20001.
                const bool logoutAccepted = sdk == 1 && state == 1;
                QTest::addRow("logout sdk=%d state=%d", sdk, state)
                    << sdk << state << true << (logoutAccepted ? 200 : 20001) << (logoutAccepted ? 2 : state);
            }
        }
    }

    void loginAndLogoutTable()
    {
        QFETCH(int, sdkState);
        QFETCH(int, bridgeState);
        QFETCH(bool, logout);
        QFETCH(int, code);
        QFETCH(int, newState);
        auto bridge = makeBridge();
        // The two states are forced separately, so pairs that disagree, such as SDK 1 with bridge
        // 3, are covered too.
        backend().setClientLoginState(sdkState);
        MsgBridgeTestAccess::setLoginState(*bridge, bridgeState);
        // Forgets the calls made while the bridge was set up, so the counts below belong to the
        // one request under test.
        backend().clearCalls();
        const int result =
            logout ? bridge->Login_DoLogout(nim::kNIMLogoutChangeAccout) : bridge->Login_DoLogin("stu1001", "secret-1");
        QCOMPARE(result, code);
        QCOMPARE(MsgBridgeTestAccess::loginState(*bridge), newState);
        const char *request = logout ? "nim_client_logout" : "nim_client_login";
        // A refused call must be stopped in the bridge, before any request reaches the SDK.
        QCOMPARE(backend().callCount(request), code == 200 ? 1 : 0);
        if (code == 200 && !logout) {
            const auto args = backend().lastArgs<nim_api::ClientLoginArgs>("nim_client_login");
            QCOMPARE(args.account, std::string("stu1001"));
            QCOMPARE(args.password, std::string("secret-1"));
            QCOMPARE(args.app_key, std::string("3de13ba4d67692ed66cc4b79a817706a"));
        }
    }

    // The first login leaves the state at 0, so the second is refused. It must not overwrite the
    // stored account and password, because the login time-out uses them to try again.
    void refusedLoginKeepsTheStoredAccount()
    {
        auto bridge = makeBridge();
        QCOMPARE(bridge->Login_DoLogin("first", "one"), 200);
        QCOMPARE(bridge->Login_DoLogin("second", "two"), 20002);
        QCOMPARE(MsgBridgeTestAccess::account(*bridge), std::string("first"));
        QCOMPARE(MsgBridgeTestAccess::password(*bridge), std::string("one"));
    }

    void scriptedLoginReachesTheGuiThread()
    {
        auto bridge = makeBridge();
        QList<int> codes;
        // A QCOMPARE that fails in here returns from the lambda only. The code is then not
        // recorded, and the comparison after logIn fails as well.
        connect(bridge.get(), &MsgBridge::signal_LoginCallback, this, [&codes](nim::NIMResCode code) {
            QCOMPARE(QThread::currentThread(), QCoreApplication::instance()->thread());
            codes << code;
        });
        QVERIFY(logIn(*bridge));
        QCOMPARE(codes, QList<int>{200});
        QCOMPARE(MsgBridgeTestAccess::sdkLoginState(*bridge), 1);
        // The signed-in account becomes the own name card, sent to the SDK.
        QCOMPARE(nim_lumoraedu::LoginCallback::MyUserNameCard().GetAccId(), std::string("stu1001"));
        // Waited for rather than compared at once, since the update may be sent after logIn has
        // returned.
        LUMO_WAIT_COMPARE(backend().callCount("nim_user_update_my_user_name_card"), 1, lumo_test::kWaitMs);
        QCOMPARE(backend().lastArgs<nim_api::UpdateMyNameCardArgs>("nim_user_update_my_user_name_card").card.accid_,
                 std::string("stu1001"));
    }

    // Success counts only at the last step, 3. A failure counts at whatever step it comes, and
    // moves the state to 3.
    void answersByResultAndStep_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("step");
        QTest::addColumn<bool>("signalled");
        QTest::addColumn<int>("newState");
        QTest::newRow("success") << 200 << 3 << true << 1;
        // An intermediate report: the login is still running, so there is no signal and the state
        // stays 0.
        QTest::newRow("success before the last step") << 200 << 2 << false << 0;
        QTest::newRow("refused password") << 302 << 1 << true << 3;
        QTest::newRow("network") << 408 << 0 << true << 3;
    }

    void answersByResultAndStep()
    {
        QFETCH(int, code);
        QFETCH(int, step);
        QFETCH(bool, signalled);
        QFETCH(int, newState);
        auto bridge = makeBridge();
        QList<int> codes;
        connect(bridge.get(), &MsgBridge::signal_LoginCallback, this, [&codes](nim::NIMResCode c) { codes << c; });
        QCOMPARE(bridge->Login_DoLogin("stu1001", "pw"), 200);
        QVERIFY(backend().answerLogin(static_cast<nim::NIMResCode>(code), static_cast<nim::NIMLoginStep>(step)));
        // A test for a missing signal proves something only once the backend has finished. The
        // wait keeps events running until then, and the extra processEvents delivers what was
        // queued last.
        QVERIFY(QTest::qWaitFor([] { return backend().waitUntilIdle(0); }, lumo_test::kWaitMs));
        QCoreApplication::processEvents();
        QCOMPARE(codes, signalled ? QList<int>{code} : QList<int>{});
        QCOMPARE(MsgBridgeTestAccess::loginState(*bridge), newState);
        if (newState == 3) // a failed login may be tried again
            QCOMPARE(bridge->Login_DoLogin("stu1001", "pw"), 200);
    }

    // Of the three relogin reports only the last is signalled: the time-out and the success at an
    // earlier step stay silent. This differs from a first login, where a failure is signalled and
    // sets state 3.
    void reloginReportsOnlySuccess()
    {
        auto bridge = makeBridge();
        QVERIFY(logIn(*bridge));
        QList<int> codes;
        connect(bridge.get(), &MsgBridge::signal_LoginCallback, this, [&codes](nim::NIMResCode c) { codes << c; });
        QVERIFY(backend().disconnect());
        QVERIFY(backend().relogin(nim::kNIMResTimeoutError));
        QVERIFY(backend().relogin(nim::kNIMResSuccess, nim::kNIMLoginStepLogining));
        QVERIFY(backend().relogin(nim::kNIMResSuccess));
        // Waits for the expected code first, then drains the backend and compares again, so that a
        // late extra signal would be caught.
        LUMO_WAIT_COMPARE(codes, QList<int>{200}, lumo_test::kWaitMs);
        QVERIFY(QTest::qWaitFor([] { return backend().waitUntilIdle(0); }, lumo_test::kWaitMs));
        QCoreApplication::processEvents();
        QCOMPARE(codes, QList<int>{200});
        QCOMPARE(MsgBridgeTestAccess::loginState(*bridge), 1);
    }

    // The first report names no other client and must give neither a signal nor a log line. The
    // second names two and gives one of each.
    void multiSpotNoticeNeedsOtherClients()
    {
        LogCapture log;
        auto bridge = makeBridge();
        QList<int> notices;
        connect(bridge.get(), &MsgBridge::signal_MultispotLogin, this,
                [&notices](const nim::MultiSpotLoginRes &res) { notices << int(res.other_clients_.size()); });
        nim::MultiSpotLoginRes empty;
        QVERIFY(backend().multiSpot(empty));
        nim::MultiSpotLoginRes two;
        two.other_clients_.resize(2);
        two.other_clients_.front().app_account_ = "stu1001";
        QVERIFY(backend().multiSpot(two));
        LUMO_WAIT_COMPARE(notices, QList<int>{2}, lumo_test::kWaitMs);
        QVERIFY(QTest::qWaitFor([] { return backend().waitUntilIdle(0); }, lumo_test::kWaitMs));
        QCoreApplication::processEvents();
        QCOMPARE(notices, QList<int>{2});
        QCOMPARE(log.texts().filter(QStringLiteral("IM Multiple login callback function")).size(), 1);
        // The notice does not touch the login state, which is still that of a bridge that never
        // logged in.
        QCOMPARE(MsgBridgeTestAccess::loginState(*bridge), -1);
    }

    // After a disconnect the two states disagree on purpose: the bridge stays at 1 and the SDK
    // goes to 2. By the table above, both Login_DoLogin and Login_DoLogout are refused in that
    // gap; a successful relogin report ends it.
    void disconnectIsRelayed()
    {
        auto bridge = makeBridge();
        QVERIFY(logIn(*bridge));
        int disconnects = 0;
        connect(bridge.get(), &MsgBridge::signal_DisconnectCallback, this, [&disconnects] { ++disconnects; });
        QVERIFY(backend().disconnect());
        LUMO_WAIT_COMPARE(disconnects, 1, lumo_test::kWaitMs);
        QCOMPARE(MsgBridgeTestAccess::loginState(*bridge), 1); // left as it was
        QCOMPARE(MsgBridgeTestAccess::sdkLoginState(*bridge), 2);
    }

    // The state is 2 from the accepted request until the SDK's answer, then 3, from which a new
    // login is accepted.
    void logoutRoundTrip()
    {
        auto bridge = makeBridge();
        QVERIFY(logIn(*bridge));
        QList<int> codes;
        connect(bridge.get(), &MsgBridge::signal_LogoutCallback, this, [&codes](nim::NIMResCode c) { codes << c; });
        QCOMPARE(bridge->Login_DoLogout(nim::kNIMLogoutAppExit), 200);
        QCOMPARE(MsgBridgeTestAccess::loginState(*bridge), 2);
        LUMO_WAIT_COMPARE(codes, QList<int>{200}, lumo_test::kWaitMs);
        QCOMPARE(MsgBridgeTestAccess::loginState(*bridge), 3);
        QCOMPARE(backend().lastArgs<nim_api::ClientLogoutArgs>("nim_client_logout").logout_type,
                 nim::kNIMLogoutAppExit);
    }

    void loginTimeoutLogsNoPassword_data()
    {
        QTest::addColumn<bool>("proxyOff");
        QTest::newRow("fallback off") << true;
        QTest::newRow("fallback on") << false;
    }

    // Runs the time-out with the proxy fallback off and on. In both cases the proxy line is
    // logged, and neither the proxy's password nor the user's may appear in the log.
    void loginTimeoutLogsNoPassword()
    {
        QFETCH(bool, proxyOff);
        LogCapture log;
        auto bridge = makeBridge();
        QCOMPARE(bridge->Login_DoLogin("stu1001", "pw-secret"), 200);
        MsgBridgeTestAccess::setProxyOff(*bridge, proxyOff);
        // Drops the calls of the first login, so that the list checked below holds just what the
        // time-out causes.
        backend().clearCalls();
        // Called directly, which spares the test the real waiting time.
        bridge->slot_LoginTimeout();

        const QString line = log.find(QStringLiteral("LoginTimeout::SetProxy "));
        QVERIFY(!line.isEmpty());
        QVERIFY(line.contains(QStringLiteral("proxy.lumora-edu.example")));
        QVERIFY(line.contains(QStringLiteral("1080")));
        QVERIFY(line.contains(QStringLiteral("pobrelk")));
        // The capture began before the bridge was made, so this covers the texts of the first
        // login as well as those of the time-out.
        for (const QString &text : log.texts()) {
            QVERIFY(!text.contains(QStringLiteral("qwvnrtplmxk.zzq")));
            QVERIFY(!text.contains(QStringLiteral("pw-secret")));
        }
        if (proxyOff) {
            // Without the fallback the attempt is given up. State -1 lets the user log in again,
            // which state 0 would refuse.
            QCOMPARE(MsgBridgeTestAccess::loginState(*bridge), -1);
            QCOMPARE(backend().callCount("nim_global_set_proxy"), 0);
            QCOMPARE(backend().callCount("nim_client_login"), 0);
        } else {
            const auto proxy = backend().lastArgs<nim_api::SetProxyArgs>("nim_global_set_proxy");
            QCOMPARE(proxy.type, nim::kNIMProxySocks5);
            QCOMPARE(proxy.port, 1080);
            QCOMPARE(proxy.user, std::string("pobrelk"));
            QCOMPARE(proxy.password, std::string("qwvnrtplmxk.zzq"));
            // The order matters: the proxy has to be set before the login that is to go through
            // it, and the SDK's state is read just before that login.
            QCOMPARE(
                backend().callNames(),
                (std::vector<std::string>{"nim_global_set_proxy", "nim_client_get_login_state", "nim_client_login"}));
            QCOMPARE(backend().lastArgs<nim_api::ClientLoginArgs>("nim_client_login").password,
                     std::string("pw-secret"));
            // The retry is again a login under way, waiting for its own answer.
            QCOMPARE(MsgBridgeTestAccess::loginState(*bridge), 0);
        }
    }
};

QTEST_GUILESS_MAIN(LoginTest)
#include "tst_login.moc"
