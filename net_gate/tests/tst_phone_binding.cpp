/*
 * Sends eight phone and account-binding requests through NetGate to a local server and checks both
 * ends: the HTTP request that arrives and the signal that reports the result. A request is known
 * by its type number, from which startRequest picks the call and routeOf the place where the
 * canned answer must be set beforehand. Results come back from worker threads as gate signals;
 * SignalLog notes their names while the recording slots turn their arguments into text in
 * "values". Tests therefore wait for the log before they read "values". Server, gate and log are
 * built anew for each row and taken down only when no worker runs.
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

namespace {

// The values hold "&", "=", blanks and non-ASCII characters on purpose: sent without encoding,
// they would split a parameter or change its value.
const std::string kPhone = "138 0&1";
const std::string kCode = "12&34";
const std::string kState = "st=1";
const std::string kPassword = "p&w";
const std::string kNickname = "小 明";
const std::string kToken = "T K";

// Expected form of a value in a query or body. Everything except letters, digits and "-._~" is
// escaped, with a blank as %20 and not "+": "138 0&1" becomes "138%200%261".
QByteArray enc(const std::string &text)
{
    return QByteArray::fromStdString(text).toPercentEncoding();
}

// Returns what the gate call returns. An unknown type gives false, so the QVERIFY around it fails
// at once and no test waits for a signal that cannot come.
bool startRequest(NetGate &gate, int type)
{
    switch (type) {
    case 6: {
        // kPhone is const and shared by the tests, so this call gets a modifiable copy.
        std::string phone = kPhone;
        return gate.DoSendSMSIdentifyCode(phone);
    }
    case 43:
        return gate.DoPhoneIsAvailable(kPhone);
    case 44:
        return gate.DoQueryByPhone(kPhone);
    case 45:
        return gate.DoQQBindPhone(kPhone, kCode, kState, kPassword, kNickname);
    case 46:
        return gate.DoWeiBoBindPhone(kPhone, kCode, kState, kPassword, kNickname);
    case 47:
        return gate.DoWeiXinBindPhone(kPhone, kCode, kState, kPassword, kNickname);
    case 49:
        return gate.DoQueryCurrentAccountBindingStatus(kToken);
    case 51:
        // The code comes before the phone here, the other way round from the social bindings. All
        // of them are strings, so the compiler would not notice a swap.
        return gate.DoBindPhone(kCode, kPhone, kToken);
    }
    return false;
}

struct Route
{
    QByteArray method;
    QByteArray path;
};

// Must stay in step with startRequest: the server answers only where the answer was set. Type 51
// is covered by the default, so a new type without a case of its own would get its answer placed
// at the bind path.
Route routeOf(int type)
{
    switch (type) {
    case 6:
        return {"POST", "/verify/sms/send"};
    case 43:
        return {"POST", "/api/verify/available/phone"};
    case 44:
        return {"GET", "/api/userInfo/query-by-phone"};
    case 45:
        return {"GET", "/api/login/qq/bindphone"};
    case 46:
        return {"GET", "/api/login/weibo/bindphone"};
    case 47:
        return {"GET", "/api/login/wechat/bindphone"};
    case 49:
        return {"GET", "/api/userInfo/query-phone-status"};
    default:
        return {"GET", "/api/bind/phone"};
    }
}

// Puts an account into one comparable string, account/nickname/loginType/vipcount. Fields that
// were not filled stay visible as blanks and zeros, as in "//0/0".
QString accountText(const Account_Info &info)
{
    return QStringLiteral("%1/%2/%3/%4").arg(info.account, info.nickname).arg(info.loginType).arg(info.vipcount);
}

} // namespace

class TestPhoneBinding : public QObject
{
    Q_OBJECT

    std::unique_ptr<NetFixture> net;
    // Built after the server and destroyed before it; the log, which watches this object, goes
    // first.
    std::unique_ptr<NetGate> gate;
    std::unique_ptr<SignalLog> log;
    QStringList values; // what the result signals carried, as text

    // Works for any failure signal because they share one signature. Each adds three entries,
    // code, message and id, and the id is listed even when it is empty.
    void recordFailure(void (NetGate::*signal)(int, std::string, std::string))
    {
        connect(gate.get(), signal, this, [this](int code, std::string msg, std::string id) {
            values << QString::number(code) << QString::fromStdString(msg) << QString::fromStdString(id);
        });
    }

    // Connects the signals that carry a value. The successes of types 6 and 51 carry none and are
    // left out, so their rows expect an empty list.
    void recordResults()
    {
        connect(gate.get(), &NetGate::signal_http_PhoneIsAvailableSucc, this,
                [this](bool free) { values << (free ? "true" : "false"); });
        // Adds one entry per account, so an empty account list leaves "values" empty; only the
        // signal name then shows that the request succeeded.
        connect(gate.get(), &NetGate::signal_http_QueryByPhoneSucc, this, [this](std::vector<Account_Info> users) {
            for (const Account_Info &info : users)
                values << accountText(info);
        });
        // The three signals have the same signature and thus the same pointer type, which the
        // braced list needs. A signal with other parameters has to be connected separately.
        for (auto signal : {&NetGate::signal_http_QQBindPhoneSucc, &NetGate::signal_http_WeiBoBindPhoneSucc,
                            &NetGate::signal_http_WeiXinBindPhoneSucc}) {
            connect(gate.get(), signal, this, [this](std::string token) { values << QString::fromStdString(token); });
        }
        // Adds two entries each time, so a missing phone shows as an empty second string.
        connect(gate.get(), &NetGate::signal_http_QueryCurrentAccountBindingStatusSucc, this,
                [this](int count, std::string phone) { values << QString::number(count) << phone.c_str(); });
        for (auto signal :
             {&NetGate::signal_http_SendSMSIdentifyComdResultFail, &NetGate::signal_http_PhoneIsAvailableFailed,
              &NetGate::signal_http_QueryByPhoneFailed, &NetGate::signal_http_QQBindPhoneFailed,
              &NetGate::signal_http_WeiBoBindPhoneFailed, &NetGate::signal_http_WeiXinBindPhoneFailed,
              &NetGate::signal_http_QueryCurrentAccountBindingStatusFailed, &NetGate::signal_http_PhoneBindFailed})
            recordFailure(signal);
    }

private slots:
    void initTestCase() { CHttpClient::setTimeoutsForTesting(3000, 3000); }

    // QtTest calls this before every data row, not just every function, so request counts and
    // recorded signals start from zero each time.
    void init()
    {
        net = std::make_unique<NetFixture>();
        gate = std::make_unique<NetGate>();
        // Comes back as the clientVersion parameter that addressAndBody expects from the social
        // bindings.
        gate->SetCurVersion("2.1.0");
        log = std::make_unique<SignalLog>(gate.get());
        // The list belongs to the test object and outlives a row, unlike the three objects above.
        values.clear();
        recordResults();
    }

    // Waits first, since a worker still running could signal to a gate, or talk to a server, that
    // is already gone. Then the objects go in the reverse order of their creation.
    void cleanup()
    {
        LUMO_WAIT_VERIFY(!anyWorkerRunning(), lumo_test::kWaitMs, QString());
        log.reset();
        gate.reset();
        net.reset();
    }

    // Every value is percent-encoded, so an "&" or "=" in it stays inside its
    // own parameter.
    void addressAndBody_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QByteArray>("query");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("signal");
        // The part the three social bindings share. The device parameters are missing here because
        // their values depend on the machine; the test adds them itself.
        const QByteArray social = "phone=" + enc(kPhone) + "&code=" + enc(kCode) + "&state=" + enc(kState) +
                                  "&password=" + enc(kPassword) + "&nickname=" + enc(kNickname) + "&terminalType=1";
        // The two POST requests, this one and the next, carry the phone in the body and only
        // terminalType in the query. The GET requests put everything in the query and have an
        // empty body.
        QTest::newRow("send code") << 6 << QByteArray("terminalType=1") << "phone=" + enc(kPhone)
                                   << "signal_http_SendSMSIdentifyComdResultSucc";
        QTest::newRow("phone free") << 43 << QByteArray("terminalType=1") << "phone=" + enc(kPhone)
                                    << "signal_http_PhoneIsAvailableSucc";
        QTest::newRow("accounts of phone")
            << 44 << "phone=" + enc(kPhone) + "&terminalType=1" << QByteArray() << "signal_http_QueryByPhoneSucc";
        QTest::newRow("qq binding") << 45 << social << QByteArray() << "signal_http_QQBindPhoneSucc";
        QTest::newRow("weibo binding") << 46 << social << QByteArray() << "signal_http_WeiBoBindPhoneSucc";
        QTest::newRow("wechat binding") << 47 << social << QByteArray() << "signal_http_WeiXinBindPhoneSucc";
        QTest::newRow("binding status") << 49 << "token=" + enc(kToken) + "&terminalType=1" << QByteArray()
                                        << "signal_http_QueryCurrentAccountBindingStatusSucc";
        QTest::newRow("bind phone") << 51
                                    << "code=" + enc(kCode) + "&phone=" + enc(kPhone) + "&token=" + enc(kToken) +
                                           "&terminalType=1"
                                    << QByteArray() << "signal_http_PhoneBindSucc";
    }
    void addressAndBody()
    {
        QFETCH(int, type);
        QFETCH(QByteArray, query);
        QFETCH(QByteArray, body);
        QFETCH(QString, signal);
        const Route route = routeOf(type);
        // Empty data is enough here: the success signal depends on the status, and the values are
        // checked in successValues.
        net->api.setAnswer(route.method, route.path, CannedAnswer::json(R"({"status":0,"data":{}})"));

        QVERIFY(startRequest(*gate, type));
        // Compares the whole list, so an additional signal recorded by then fails the test as
        // well.
        LUMO_WAIT_COMPARE(log->names, QStringList{signal}, lumo_test::kWaitMs);

        const auto requests = net->api.requests();
        QCOMPARE(requests.size(), 1);
        const auto &request = requests.first();
        QCOMPARE(request.method, route.method);
        QCOMPARE(request.header("host"), QByteArray("passport.lumo.test:") + QByteArray::number(net->api.port()));
        // Body and query are compared as raw bytes, so the order of the parameters matters as much
        // as their encoding.
        QCOMPARE(request.body, body);
        if (type < 45 || type > 47) {
            QCOMPARE(request.query, query);
            return;
        }
        // The social bindings describe the device last.
        const UserCenterInterface *context = UserCenterInterface::GetInstance();
        // Address and MAC text come from the running UserCenterInterface and not from constants,
        // so the test passes on any machine.
        QCOMPARE(request.query, query + "&list=" + QByteArray::number(qint64(context->localIpNumber())) +
                                    "&pcMac=" + enc(context->macText()) + "&clientVersion=2.1.0");
    }

    void successValues_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QStringList>("expected");
        // The answer has data, but the signal for a sent code has no argument to pass it on.
        QTest::newRow("no value for a sent code") << 6 << QByteArray(R"({"status":0,"data":{"x":1}})") << QStringList();
        QTest::newRow("phone free") << 43 << QByteArray(R"({"status":0,"data":{"result":true}})")
                                    << QStringList{"true"};
        // Only a JSON true counts as true. The number 1 here and the text "true" in the next row
        // give false, yet the request still counts as a success.
        QTest::newRow("result 1 is no flag")
            << 43 << QByteArray(R"({"status":0,"data":{"result":1}})") << QStringList{"false"};
        QTest::newRow("result text is no flag")
            << 43 << QByteArray(R"({"status":0,"data":{"result":"true"}})") << QStringList{"false"};
        // A null element keeps its place as a blank account. The missing loginType of the first
        // account becomes 0. The last vipcount is 4294967301, or 2^32 + 5, of which the low 32
        // bits remain: 5.
        QTest::newRow("accounts in answer order")
            << 44
            << QByteArray(R"({"status":0,"data":{"users":[{"account":"a1","nickname":"张三","vipcount":3},)"
                          R"(null,{"account":"a2","loginType":2,"vipcount":4294967301}]}})")
            << QStringList{"a1/张三/0/3", "//0/0", "a2//2/5"};
        // A number sent as text is not converted, so "2" ends up as 0.
        QTest::newRow("loginType as text")
            << 44 << QByteArray(R"({"status":0,"data":{"users":[{"loginType":"2"}]}})") << QStringList{"//0/0"};
        QTest::newRow("no data, no accounts") << 44 << QByteArray(R"({"status":0})") << QStringList();
        QTest::newRow("users not a list")
            << 44 << QByteArray(R"({"status":0,"data":{"users":{"a":1}}})") << QStringList();
        QTest::newRow("new account token")
            << 45 << QByteArray(R"({"status":0,"data":{"token":"NEW"}})") << QStringList{"NEW"};
        // A missing token is still reported, as one empty string; the expected list therefore has
        // one entry and is not empty.
        QTest::newRow("no token") << 47 << QByteArray(R"({"status":0})") << QStringList{""};
        // Each user's phone replaces the one before, so A gives way to B.
        QTest::newRow("last phone wins")
            << 49 << QByteArray(R"({"status":0,"data":{"count":2,"users":[{"phone":"A"},{"phone":"B"}]}})")
            << QStringList{"2", "B"};
        // Neither an object without a phone nor a null overwrites the phone already found, so A
        // survives both.
        QTest::newRow("user without phone")
            << 49 << QByteArray(R"({"status":0,"data":{"count":2,"users":[{"phone":"A"},{},null]}})")
            << QStringList{"2", "A"};
        // The count is passed on as the server sent it: 7 stays 7 although the list is empty.
        QTest::newRow("count not compared")
            << 49 << QByteArray(R"({"status":0,"data":{"count":7,"users":[]}})") << QStringList{"7", ""};
        QTest::newRow("bound phone, no value") << 51 << QByteArray(R"({"status":0})") << QStringList();
    }
    void successValues()
    {
        QFETCH(int, type);
        QFETCH(QByteArray, answer);
        QFETCH(QStringList, expected);
        const Route route = routeOf(type);
        net->api.setAnswer(route.method, route.path, CannedAnswer::json(answer));

        QVERIFY(startRequest(*gate, type));
        LUMO_WAIT_COMPARE(log->names.size(), 1, lumo_test::kWaitMs);
        // Checked before the values, so that a failure signal shows up as such and not as a
        // puzzling difference in the list.
        QVERIFY(log->names.first().contains(QLatin1String("Succ")));
        QCOMPARE(values, expected);
    }

    // Covers three kinds of failure. A dropped connection and an unusable answer give a code and
    // text made on the client's side, with an empty id; a refusal by the server passes on the
    // server's own status, msg and messageId.
    void failures_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QByteArray>("answer"); // "<close>" drops the connection
        QTest::addColumn<QString>("signal");
        QTest::addColumn<QStringList>("expected");
        const QByteArray close = "<close>";
        QTest::newRow("send code, network") << 6 << close << "signal_http_SendSMSIdentifyComdResultFail"
                                            << QStringList{"8403007", "网络出了小状况，请重新发送短信识别码！", ""};
        QTest::newRow("phone free, empty") << 43 << QByteArray() << "signal_http_PhoneIsAvailableFailed"
                                           << QStringList{"8403029", "刚刚服务器开了小差，请重新发送手机验证码！", ""};
        QTest::newRow("accounts, not JSON")
            << 44 << QByteArray("<html>") << "signal_http_QueryByPhoneFailed"
            << QStringList{"8403033", "刚刚服务器开了小差，查询手机绑定的账号失败，请重新登录！", ""};
        // One element that is neither an object nor null spoils the whole answer: the valid
        // account before it is not delivered, and the messageId "M" is not passed on either.
        QTest::newRow("accounts, odd element")
            << 44 << QByteArray(R"({"status":0,"messageId":"M","data":{"users":[{"account":"a"},7]}})")
            << "signal_http_QueryByPhoneFailed"
            << QStringList{"8403033", "刚刚服务器开了小差，查询手机绑定的账号失败，请重新登录！", ""};
        QTest::newRow("qq, network") << 45 << close << "signal_http_QQBindPhoneFailed"
                                     << QStringList{"8403046", "网络出了小状况，你的QQ账号需要重新绑定手机号！", ""};
        // The status decides alone. The token in the data does not turn the refusal into a
        // success, and it is not reported.
        QTest::newRow("weibo, refused")
            << 46 << QByteArray(R"({"status":3001,"msg":"验证码错误","messageId":"E1","data":{"token":"X"}})")
            << "signal_http_WeiBoBindPhoneFailed" << QStringList{"3001", "验证码错误", "E1"};
        QTest::newRow("wechat, network") << 47 << close << "signal_http_WeiXinBindPhoneFailed"
                                         << QStringList{"8403052", "网络出了小状况，你的微信账号需要重新绑定手机号！",
                                                        ""};
        // A bare string in place of a user object is refused, whereas successValues shows that a
        // null is skipped.
        QTest::newRow("status, odd element")
            << 49 << QByteArray(R"({"status":0,"data":{"count":1,"users":["13800000000"]}})")
            << "signal_http_QueryCurrentAccountBindingStatusFailed"
            << QStringList{"8403039", "刚刚服务器开了小差，查询绑定的账号失败，请重新登录！", ""};
        QTest::newRow("bind, network") << 51 << close << "signal_http_PhoneBindFailed"
                                       << QStringList{"8403043", "网络出了小状况，请重新绑定手机号！", ""};
    }
    void failures()
    {
        QFETCH(int, type);
        QFETCH(QByteArray, answer);
        QFETCH(QString, signal);
        QFETCH(QStringList, expected);
        const Route route = routeOf(type);
        // A row can hold only bytes, so the marker is turned into a dropped connection here.
        net->api.setAnswer(route.method, route.path,
                           answer == "<close>" ? CannedAnswer::closeNow() : CannedAnswer::json(answer));

        QVERIFY(startRequest(*gate, type));
        LUMO_WAIT_COMPARE(log->names, QStringList{signal}, lumo_test::kWaitMs);
        QCOMPARE(values, expected);
    }

    // The log line names the source file and the handler, so moving or renaming RequestQQBindPhone
    // changes the expected text. The comparison stops at "#", leaving out whatever follows it.
    void failureIsLoggedWithTheHandlersName()
    {
        net->api.setAnswer("GET", "/api/login/qq/bindphone",
                           CannedAnswer::json(R"({"status":3001,"msg":"bad","messageId":"E1"})"));
        // Must exist before the request starts, or lines logged by the worker could be missed.
        lumo_test::LogCapture lines;
        QVERIFY(startRequest(*gate, 45));
        LUMO_WAIT_COMPARE(log->names.size(), 1, lumo_test::kWaitMs);
        const QString line =
            lines.find(QStringLiteral("CFunctionThread:: RequestQQBindPhone..Func Failed... errcode=3001"));
        QVERIFY2(line.contains(QStringLiteral("errmsg=bad msgid = E1  //function_thread_binding.cpp:"
                                              "RequestQQBindPhone()#")),
                 qPrintable(line));
    }

    void disabledAccountIsReportedAlone_data()
    {
        QTest::addColumn<int>("type");
        // All the types that startRequest knows; a new one belongs in this list too.
        for (int type : {6, 43, 44, 45, 46, 47, 49, 51})
            QTest::newRow(qPrintable(QString::number(type))) << type;
    }
    // Status 6101 takes a path of its own: the gate emits signal_http_DisableAccount with the
    // server's text, and the request's usual failure signal must not follow.
    void disabledAccountIsReportedAlone()
    {
        QFETCH(int, type);
        const Route route = routeOf(type);
        net->api.setAnswer(route.method, route.path, CannedAnswer::json(R"({"status":6101,"msg":"账号已禁用"})"));
        QString message;
        connect(gate.get(), &NetGate::signal_http_DisableAccount, this,
                [&](std::string text) { message = QString::fromStdString(text); });

        QVERIFY(startRequest(*gate, type));
        LUMO_WAIT_COMPARE(log->names, QStringList{QStringLiteral("signal_http_DisableAccount")}, lumo_test::kWaitMs);
        QCOMPARE(message, QStringLiteral("账号已禁用"));
        // A second signal could still come after the first was seen. Once no worker runs, the
        // count below is final.
        LUMO_WAIT_VERIFY(!anyWorkerRunning(), lumo_test::kWaitMs, QString());
        QCOMPARE(log->names.size(), 1);
    }
};

// The QCoreApplication made here provides the event loop through which results from the worker
// threads reach the gate.
QTEST_GUILESS_MAIN(TestPhoneBinding)
#include "tst_phone_binding.moc"
