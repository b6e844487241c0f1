/*
 * Runs NetGate's sign-in calls against canned HTTP answers and checks which signals come out, what
 * they carry and which requests went out. A test sets answers on net->api by method and path,
 * starts a request through gate, then waits for the signals, which the log records by name. The
 * requests run on worker threads, so a call returning true says nothing yet about the result. init
 * builds a new fixture, gate and log for each test or data row, and cleanup lets the workers
 * finish before it takes them down.
 */
#include "net_fixture.h"
#include "signal_log.h"
#include "thread/function_thread.h"
#include "thread/thread_manage_obj.h"
#include "user_center_interface.h"

#include <net_gate/net_gate.h>

#include <test_support/log_capture.h>
#include <test_support/wait_for.h>

#include <QtTest>

#include <algorithm>

using net_test::anyWorkerRunning;
using net_test::CannedAnswer;
using net_test::NetFixture;
using net_test::SignalLog;
using NetGateHelper::Account_Info;
using NetGateHelper::User_Base_Data;

namespace {

// The uid is larger than 32 bits can hold, so a narrowing read anywhere on its way to
// User_Base_Data fails the comparison.
const QByteArray kProfile =
    R"({"status":0,"msg":"ok","data":{"userDetail":{"account":"stu1","uid":1234567890123,"nickname":"小明",)"
    R"("headImg":"https://res/h.png","qq":"10001","email":"e@x","phone":"13800000000"}}})";
// The entries are uneven on purpose: a1 has numbers, a2 has its loginType as text and no vipcount,
// and a3 has nothing but the account.
const QByteArray kThreeAccounts =
    R"({"status":1010,"msg":"many","data":{"users":[{"account":"a1","nickname":"n1","loginType":1,"vipcount":2},)"
    R"({"account":"a2","nickname":"n2","loginType":"2"},{"account":"a3"}]}})";

} // namespace

class TestSignIn : public QObject
{
    Q_OBJECT

    std::unique_ptr<NetFixture> net;
    std::unique_ptr<NetGate> gate;
    std::unique_ptr<SignalLog> log;

private slots:
    // Runs once before the first test. The setter is static, so the limits hold for every gate
    // made later.
    void initTestCase() { CHttpClient::setTimeoutsForTesting(3000, 3000); }

    void init()
    {
        // The fixture is built first and released last, so the gate lives wholly within its
        // lifetime.
        net = std::make_unique<NetFixture>();
        gate = std::make_unique<NetGate>();
        // The version travels with the sign-in request; the tests look for it as
        // clientVersion=2.1.0.
        gate->SetCurVersion("2.1.0");
        log = std::make_unique<SignalLog>(gate.get());
    }

    void cleanup()
    {
        // A signal can be logged while the worker that emitted it is still running, so wait for
        // the workers before destroying what they may use.
        LUMO_WAIT_VERIFY(!anyWorkerRunning(), lumo_test::kWaitMs, QString());
        // The log was built on the gate's pointer and therefore goes before the gate.
        log.reset();
        gate.reset();
        net.reset();
    }

    void accountSignInReadsTheProfile()
    {
        // A sign-in takes two requests: this one yields the token TK1, which the second must send
        // to fetch the profile.
        net->api.setAnswer("GET", "/api/login/standard", CannedAnswer::json(R"({"status":0,"data":{"token":"TK1"}})"));
        net->api.setAnswer("GET", "/api/userInfo/mine", CannedAnswer::json(kProfile));
        User_Base_Data received;
        QThread *deliveredOn = nullptr;
        // Passing this as the context makes Qt run the lambda on the test's thread, which
        // deliveredOn confirms. It writes to locals by reference, so the test has to wait for the
        // signal before it returns.
        connect(gate.get(), &NetGate::signal_http_CheckLoginSucc, this, [&](const User_Base_Data &record) {
            received = record;
            deliveredOn = QThread::currentThread();
        });

        QVERIFY(gate->DoAccountLoginVerify("stu1", "secret"));
        // Comparing the whole list, not just looking for the name, also fails the test if another
        // signal came first.
        LUMO_WAIT_COMPARE(log->names, QStringList{QStringLiteral("signal_http_CheckLoginSucc")}, lumo_test::kWaitMs);

        QCOMPARE(deliveredOn, QThread::currentThread());
        QCOMPARE(received.code, 0);
        QCOMPARE(received.token, std::string("TK1"));
        QCOMPARE(received.uid, int64_t(1234567890123));
        QCOMPARE(QString::fromStdString(received.nickname), QStringLiteral("小明"));
        QCOMPARE(received.phone, std::string("13800000000"));
        QCOMPARE(received.password, std::string("secret")); // as typed, for the main program's own record
        QVERIFY(!received.isPhoneLogin);

        const auto requests = net->api.requests();
        QCOMPARE(requests.size(), 2);
        // The password must travel as its digest, percent-encoded as a query value, while the
        // record above keeps the typed text.
        const QByteArray digest = QByteArray::fromStdString(passwordDigest("secret")).toPercentEncoding();
        // Only the two ends of the query are fixed here; the value of list and what follows it up
        // to clientVersion are left open.
        QVERIFY(requests.at(0).query.startsWith("account=stu1&password=" + digest + "&terminalType=1&list="));
        QVERIFY(requests.at(0).query.endsWith("&clientVersion=2.1.0"));
        QCOMPARE(requests.at(1).query, QByteArray("token=TK1&terminalType=1"));
    }

    void severalAccountsAreOffered()
    {
        net->api.setAnswer("GET", "/api/login/standard", CannedAnswer::json(kThreeAccounts));
        std::vector<Account_Info> accounts;
        int status = 0;
        connect(gate.get(), &NetGate::signal_http_AccountLoginMultipleAccount, this,
                [&](int code, std::vector<Account_Info> list) {
                    status = code;
                    accounts = list;
                });

        QVERIFY(gate->DoAccountLoginVerify("13800000000", "pw"));
        LUMO_WAIT_COMPARE(log->names, QStringList{QStringLiteral("signal_http_AccountLoginMultipleAccount")},
                          lumo_test::kWaitMs);
        // The server's status is handed on unchanged next to the list.
        QCOMPARE(status, 1010);
        QCOMPARE(accounts.size(), size_t(3));
        QCOMPARE(accounts[0].account, QStringLiteral("a1"));
        QCOMPARE(accounts[0].vipcount, 2);
        QCOMPARE(accounts[1].loginType, 0); // "2" as text is not a number
        // QString() equals an empty string as well as a null one, so a missing nickname may arrive
        // as either.
        QCOMPARE(accounts[2].nickname, QString());
        QCOMPARE(net->api.requestCount(), 1); // no profile request
    }

    void phoneSignIn_data()
    {
        // Each row pairs the server's answer with the one signal it must cause.
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("signal");
        QTest::newRow("success") << QByteArray(R"({"status":0,"data":{"token":"TP"}})") << "signal_http_CheckLoginSucc";
        QTest::newRow("several accounts") << kThreeAccounts << "signal_http_PhoneLoginMotifyAccount";
        QTest::newRow("refused") << QByteArray(R"({"status":4003,"msg":"bad code","messageId":"X"})")
                                 << "signal_http_CheckLoginFailed";
    }
    void phoneSignIn()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, signal);
        net->api.setAnswer("POST", "/login/phone", CannedAnswer::json(answer));
        // The success row needs this, since its signal carries the profile and not just the token.
        net->api.setAnswer("GET", "/api/userInfo/mine", CannedAnswer::json(kProfile));
        User_Base_Data profile;
        // Filled by two different signals: the account list adds two codes and the list's length,
        // a failure adds its kind, its code and the length of the message id.
        QList<int> numbers;
        connect(gate.get(), &NetGate::signal_http_CheckLoginSucc, this,
                [&](const User_Base_Data &record) { profile = record; });
        connect(gate.get(), &NetGate::signal_http_PhoneLoginMotifyAccount, this,
                [&](int a, int b, std::vector<Account_Info> list) { numbers << a << b << int(list.size()); });
        connect(gate.get(), &NetGate::signal_http_CheckLoginFailed, this,
                [&](int kind, int code, std::string, std::string id) { numbers << kind << code << int(id.size()); });

        std::string phone = "13800000000";
        std::string code = "1234";
        QVERIFY(gate->DoPhoneLoginVerify(phone, code));
        // The caller's string changes right after the call, yet the body checked below must hold
        // the old number. The request may not depend on the caller's variable staying as it was.
        phone = "changed after the call";
        LUMO_WAIT_COMPARE(log->names, QStringList{signal}, lumo_test::kWaitMs);

        QCOMPARE(net->api.requests().first().body, QByteArray("phone=13800000000&code=1234"));
        if (signal == QLatin1String("signal_http_CheckLoginSucc")) {
            QVERIFY(profile.isPhoneLogin);
            // No password was typed, so the record must not contain one.
            QVERIFY(profile.password.empty());
            QCOMPARE(profile.token, std::string("TP"));
        } else if (signal == QLatin1String("signal_http_PhoneLoginMotifyAccount")) {
            QCOMPARE(numbers, (QList<int>{1010, 1010, 3}));
        } else {
            // Kind 1, the server's own 4003, and 1 for the single character of messageId "X".
            QCOMPARE(numbers, (QList<int>{1, 4003, 1}));
        }
    }

    void failedProfileFetchFailsTheSignIn()
    {
        net->api.setAnswer("GET", "/api/login/standard", CannedAnswer::json(R"({"status":0,"data":{"token":"T"}})"));
        // The token arrives but the profile connection is dropped, so the sign-in as a whole must
        // count as failed.
        net->api.setAnswer("GET", "/api/userInfo/mine", CannedAnswer::closeNow());
        // Created before the request starts so that the worker's log line is caught.
        lumo_test::LogCapture lines;
        QList<QVariant> values;
        bool workerWaited = false;
        connect(gate.get(), &NetGate::signal_http_CheckLoginFailed, this,
                [&](int kind, int code, std::string msg, std::string id) {
                    values << kind << code << QString::fromStdString(msg) << QString::fromStdString(id);
                    // Delivered blocking queued: the worker that emitted it is
                    // still running, waiting for this slot.
                    workerWaited = anyWorkerRunning();
                });

        QVERIFY(gate->DoAccountLoginVerify("stu1", "pw"));
        LUMO_WAIT_COMPARE(log->names, QStringList{QStringLiteral("signal_http_CheckLoginFailed")}, lumo_test::kWaitMs);
        // The code is the client's own, as no answer came to take one from, and the message id is
        // empty for the same reason. The kind is 0 here, where a refused phone sign-in gives 1.
        QCOMPARE(values, (QList<QVariant>{0, 8403148, QStringLiteral("网络出了小状况，资料获取失败，请刷新界面！"),
                                          QString()}));
        QVERIFY(workerWaited);
        const QString line = lines.find(QStringLiteral("get personal info failed, errcode:8403148"));
        QVERIFY(line.contains(QStringLiteral(":RequestAccountLoginVerify()#")));
    }

    void disabledAccountIsReportedAlone_data()
    {
        // type selects the call in the switch below. atSignIn says whether the sign-in request
        // itself reports the disabled account or first hands out a token, leaving it to the
        // profile request. Types 50 and 62 start with a token already, so their rows use false.
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("atSignIn");
        QTest::newRow("account sign-in") << 1 << true;
        QTest::newRow("account profile") << 1 << false;
        QTest::newRow("phone profile") << 9 << false;
        QTest::newRow("chosen account") << 48 << true;
        QTest::newRow("social sign-in") << 50 << false;
        QTest::newRow("own profile") << 62 << false;
    }
    void disabledAccountIsReportedAlone()
    {
        QFETCH(int, type);
        QFETCH(bool, atSignIn);
        const QByteArray disabled = R"({"status":6101,"msg":"账号已禁用"})";
        const QByteArray token = R"({"status":0,"data":{"token":"T"}})";
        // Both sign-in paths get the same answer, so a row need not say whether its call uses the
        // GET or the POST one.
        net->api.setAnswer("GET", "/api/login/standard", CannedAnswer::json(atSignIn ? disabled : token));
        net->api.setAnswer("POST", "/login/phone", CannedAnswer::json(atSignIn ? disabled : token));
        net->api.setAnswer("GET", "/api/userInfo/mine", CannedAnswer::json(disabled));
        QString message;
        connect(gate.get(), &NetGate::signal_http_DisableAccount, this,
                [&](std::string text) { message = QString::fromStdString(text); });

        // Stays false for a type without a case, so a mistyped row fails at QVERIFY instead of
        // waiting for a signal.
        bool taken = false;
        switch (type) {
        case 1:
            taken = gate->DoAccountLoginVerify("a", "p");
            break;
        // The braces are needed: C++ does not allow the jump to a later case label to cross the
        // initialisation of these strings.
        case 9: {
            std::string phone = "1", code = "2";
            taken = gate->DoPhoneLoginVerify(phone, code);
            break;
        }
        case 48:
            taken = gate->DoSelectAccountLogin("1", "2", "", "acc", "nick", "p");
            break;
        case 50:
            taken = gate->DoThirdFirstLogin("T");
            break;
        case 62:
            taken = gate->DoGetUserInfro("T");
            break;
        }
        QVERIFY(taken);
        LUMO_WAIT_COMPARE(log->names, QStringList{QStringLiteral("signal_http_DisableAccount")}, lumo_test::kWaitMs);
        QCOMPARE(message, QStringLiteral("账号已禁用"));
        // The first wait ends as soon as one signal is there. Waiting for the workers and counting
        // again catches a failure signal sent after it.
        LUMO_WAIT_VERIFY(!anyWorkerRunning(), lumo_test::kWaitMs, QString());
        QCOMPARE(log->names.size(), 1);
    }

    void chosenAccount_data()
    {
        // The choice is posted to the same path as a phone sign-in, but a 1010 answer must not
        // offer the list a second time.
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("signal");
        QTest::newRow("success") << QByteArray(R"({"status":0,"data":{"token":"T"}})") << "signal_http_CheckLoginSucc";
        QTest::newRow("1010 is a failure here") << kThreeAccounts << "signal_http_SelectAccountFailed";
    }
    void chosenAccount()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, signal);
        net->api.setAnswer("POST", "/login/phone", CannedAnswer::json(answer));
        net->api.setAnswer("GET", "/api/userInfo/mine", CannedAnswer::json(kProfile));
        User_Base_Data profile;
        QList<int> failure;
        connect(gate.get(), &NetGate::signal_http_CheckLoginSucc, this,
                [&](const User_Base_Data &record) { profile = record; });
        connect(gate.get(), &NetGate::signal_http_SelectAccountFailed, this,
                [&](int kind, int code, std::string, std::string) { failure << kind << code; });

        QVERIFY(gate->DoSelectAccountLogin("138", "99", "", "", "nick", "pw"));
        LUMO_WAIT_COMPARE(log->names, QStringList{signal}, lumo_test::kWaitMs);
        // The signal's name has been checked already, so an empty failure list means this is the
        // success row.
        if (failure.isEmpty()) {
            // Here the record holds the digest, unlike an account sign-in, where it holds the
            // password as typed.
            QCOMPARE(profile.password, passwordDigest("pw"));
            QVERIFY(profile.isPhoneLogin);
        } else {
            QCOMPARE(failure, (QList<int>{1, 1010}));
        }
    }

    // Two sign-ins run one after the other on the same gate; the password typed for the first must
    // not turn up in the second one's record.
    void socialSignInCarriesNoStalePassword()
    {
        net->api.setAnswer("GET", "/api/login/standard", CannedAnswer::json(R"({"status":0,"data":{"token":"T"}})"));
        net->api.setAnswer("GET", "/api/userInfo/mine", CannedAnswer::json(kProfile));
        QList<User_Base_Data> records;
        connect(gate.get(), &NetGate::signal_http_CheckLoginSucc, this,
                [&](const User_Base_Data &record) { records << record; });

        QVERIFY(gate->DoAccountLoginVerify("stu1", "typed"));
        LUMO_WAIT_COMPARE(records.size(), 1, lumo_test::kWaitMs);
        CFunctionThread *first = CThreadManageObj::GetInstance()->workers().first();
        // The worker's members are read from this thread, so it has to have stopped first.
        LUMO_WAIT_VERIFY(!first->isRunning(), lumo_test::kWaitMs, QString());
        // The password is gone from the finished worker while the account name stays.
        QVERIFY(first->m_password.empty());
        QCOMPARE(first->m_account, std::string("stu1"));

        QVERIFY(gate->DoThirdFirstLogin("SOCIAL"));
        LUMO_WAIT_COMPARE(records.size(), 2, lumo_test::kWaitMs);
        QCOMPARE(records[0].password, std::string("typed"));
        QVERIFY(records[1].password.empty());
        // A social sign-in is flagged like a phone one, although no phone number was given.
        QVERIFY(records[1].isPhoneLogin);
        QCOMPARE(net->api.requests().last().query, QByteArray("token=SOCIAL&terminalType=1"));
    }
};

// A QCoreApplication is enough here: the queued signals need an event loop but no display. The
// .moc include below is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestSignIn)
#include "tst_sign_in.moc"
