/*
 * Runs NetGate's profile, suggestion and role requests against a canned local server and checks
 * both ends: the request as it arrived and the signals that came back. A test sets the answer for
 * a path, makes one request, waits for the signal name in log, then compares the signal's
 * arguments, which the connections made in init() or in the test collect as strings. In the tables
 * an expected list that starts with a signal name is split by mid(0, 1) for the name and mid(1)
 * for the arguments. Workers run on their own threads, so a test waits before it compares, and
 * cleanup() lets them finish before the facade and the server go.
 */
#include "net_fixture.h"
#include "signal_log.h"
#include "thread/function_thread.h"
#include "thread/thread_manage_obj.h"
#include "user_center_interface.h"

#include <net_gate/net_gate.h>

#include <test_support/log_capture.h>
#include <test_support/wait_for.h>

#include <QMutex>
#include <QtTest>

#include <algorithm>

using net_test::anyWorkerRunning;
using net_test::CannedAnswer;
using net_test::NetFixture;
using net_test::SignalLog;
using NetGateHelper::User_Base_Data;
using NetGateHelper::User_RequestType;
using NetGateHelper::UserOther_Info;

namespace {

// Builds the expected text apart from the code under test: UTF-8 bytes first, then percent
// encoding, so a space gives %20 and an ampersand %26.
QByteArray enc(const QString &text)
{
    return text.toUtf8().toPercentEncoding();
}

// Head-image outcomes stay inside the pool; they are recorded on the worker
// thread that emits them.
class PoolRecorder : public QObject
{
public:
    PoolRecorder()
    {
        CThreadManageObj *pool = CThreadManageObj::GetInstance();
        // The recorder is the context object, so these connections to the pool singleton end with
        // it and do not pile up from row to row. The direct connection runs the lambda in the
        // emitting thread, hence the lock in add().
        connect(
            pool, &CThreadManageObj::signal_ChangeHeadImage, this,
            [this](std::string &image) {
                add({QStringLiteral("image"), QString::fromStdString(image)});
            },
            Qt::DirectConnection);
        connect(
            pool, &CThreadManageObj::signal_ChangeHeadImageFailed, this,
            [this](int code, std::string &msg, std::string id) {
                // A failure becomes three entries (code, text, message id), while a success
                // becomes two, tagged "image". One list can thus show which of the two signals
                // came, and how often.
                add({QString::number(code), QString::fromStdString(msg), QString::fromStdString(id)});
            },
            Qt::DirectConnection);
    }

    // The copy is made while the lock is held, so the caller's list is unaffected by a later
    // add().
    QStringList values() const
    {
        QMutexLocker lock(&m_mutex);
        return m_values;
    }

private:
    // Takes the whole group under one lock, so the entries of two outcomes cannot interleave.
    void add(const QStringList &more)
    {
        QMutexLocker lock(&m_mutex);
        m_values << more;
    }

    // Mutable because values() is const and still has to lock.
    mutable QMutex m_mutex;
    QStringList m_values;
};

} // namespace

class TestProfileRequests : public QObject
{
    Q_OBJECT

    std::unique_ptr<NetFixture> net;
    // Declared after net and before log, so even the implicit destruction runs in the order
    // cleanup() uses: log, facade, fixture.
    std::unique_ptr<NetGate> gate;
    std::unique_ptr<SignalLog> log;
    // Signal arguments as text, in order of arrival. A test that needs a further signal recorded
    // connects it itself and appends here.
    QStringList values;

    // Works for signals with exactly this signature. The arguments go in as code, text, message
    // id, the order in which the tables list them.
    void recordFailure(void (NetGate::*signal)(int, std::string, std::string))
    {
        // The connection dies with the facade that cleanup() deletes, so a row never sees a
        // failure recorded twice through an older connection.
        connect(gate.get(), signal, this, [this](int code, std::string msg, std::string id) {
            values << QString::number(code) << QString::fromStdString(msg) << QString::fromStdString(id);
        });
    }

private slots:
    // Runs once, ahead of the first init(). The setter is static, so the values hold for the rows
    // of every test here.
    void initTestCase() { CHttpClient::setTimeoutsForTesting(3000, 3000); }

    // Qt Test calls this before each data row, not just before each test function, so a row starts
    // with a new server, facade and log.
    void init()
    {
        net = std::make_unique<NetFixture>();
        gate = std::make_unique<NetGate>();
        log = std::make_unique<SignalLog>(gate.get());
        // The test object lives through all rows; without this the previous row's values would
        // stand in front of the new ones.
        values.clear();
        connect(gate.get(), &NetGate::signal_http_ModPersonalInfoSucc, this,
                [this](std::string nickname) { values << QString::fromStdString(nickname); });
        connect(gate.get(), &NetGate::signal_http_GetUserRoleSucc, this,
                [this](int role) { values << QString::number(role); });
        // The braced list compiles only because the five signals share one signature. A signal
        // with other parameters needs its own connect, as the two above have.
        for (auto signal : {&NetGate::signal_http_ModPersonalInfoFailed, &NetGate::signal_http_ModOtherInfoFailed,
                            &NetGate::signal_http_SuggestFail, &NetGate::signal_http_GetUserRoleFail,
                            &NetGate::signal_http_GetTeacherPersonalInfoFailed})
            recordFailure(signal);
    }

    // Also runs after a failed row. A worker still busy could report to the facade or talk to the
    // server, so the wait comes before anything is deleted, and the deletion then reverses init().
    void cleanup()
    {
        LUMO_WAIT_VERIFY(!anyWorkerRunning(), lumo_test::kWaitMs, QString());
        log.reset();
        gate.reset();
        net.reset();
    }

    // The answer "<close>" is a marker that the test turns into a dropped connection; it is not
    // sent. An empty forwarded or inPool list is an expectation too: nothing may be reported
    // there.
    void ownProfileChange_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("forwarded"); // NetGate signal, then its values
        QTest::addColumn<QStringList>("inPool");    // head-image outcome inside the pool
        // Holds a non-ASCII character, a space and an ampersand. Sent raw, the ampersand would end
        // the nickname field and begin a new one.
        const QString nick = QStringLiteral("小 明&Co");
        // The token "T+1" has to arrive as T%2B1, since a bare plus in a form body reads as a
        // space. The success signal carries the nickname unencoded, although the answer does not
        // contain it.
        QTest::newRow("nickname") << 1 << nick << QByteArray(R"({"status":0})") << "token=T%2B1&nickname=" + enc(nick)
                                  << QStringList{"signal_http_ModPersonalInfoSucc", nick} << QStringList();
        // Status 100 and id M1 pass through, but "server text" is replaced by a fixed message.
        // nicknameRefusalLogsTheServersText() shows where the server's wording goes instead.
        QTest::newRow("nickname refused")
            << 1 << nick << QByteArray(R"({"status":100,"msg":"server text","messageId":"M1"})")
            << "token=T%2B1&nickname=" + enc(nick)
            << QStringList{"signal_http_ModPersonalInfoFailed", "100", "用户数据中心修改个人资料失败,请稍后再试!", "M1"}
            << QStringList();
        // With no answer there is neither status nor id: the code is the fixed 8403085, not the
        // transfer's own error number, and the id is empty.
        QTest::newRow("nickname, network") << 1 << nick << QByteArray("<close>") << "token=T%2B1&nickname=" + enc(nick)
                                           << QStringList{"signal_http_ModPersonalInfoFailed", "8403085",
                                                          "用户数据中心修改个人资料失败,请稍后再试!", ""}
                                           << QStringList();
        // Base64 uses three characters that need escaping: the plus becomes %2B, the slash %2F and
        // each equals sign %3D. The empty forwarded list says that NetGate stays silent.
        QTest::newRow("head image") << 2
                                    << "iV+/Zg==" << QByteArray(R"({"status":0,"data":{"headImg":"r.test/h.png"}})")
                                    << QByteArray("token=T%2B1&headImgBase64=iV%2B%2FZg%3D%3D") << QStringList()
                                    << QStringList{"image", "r.test/h.png"};
        // Same rule as for a refused nickname: code 9 and id M2 are kept and "too big" gives way
        // to a fixed text, but the outcome shows only inside the pool.
        QTest::newRow("head image refused")
            << 2 << "AA" << QByteArray(R"({"status":9,"msg":"too big","messageId":"M2"})")
            << QByteArray("token=T%2B1&headImgBase64=AA") << QStringList()
            << QStringList{"9", "用户数据中心修改头像失败,请稍后再试!", "M2"};
        // A kind other than 1 or 2 adds no field to the body, and its success is reported neither
        // by NetGate nor by the pool's head-image signals.
        QTest::newRow("other kind sends the bare token")
            << 3 << "x" << QByteArray(R"({"status":0})") << QByteArray("token=T%2B1") << QStringList() << QStringList();
    }
    void ownProfileChange()
    {
        QFETCH(int, kind);
        QFETCH(QString, text);
        QFETCH(QByteArray, answer);
        QFETCH(QByteArray, body);
        QFETCH(QStringList, forwarded);
        QFETCH(QStringList, inPool);
        net->api.setAnswer("POST", "/api/update/userInfo",
                           answer == "<close>" ? CannedAnswer::closeNow() : CannedAnswer::json(answer));
        // Has to exist before the request starts, or a quick outcome could be missed.
        PoolRecorder pool;

        QVERIFY(gate->DoModifyPersonalInfo("T+1", User_RequestType(kind), text.toStdString()));
        // Some rows give no NetGate signal to wait for, so the end of the work is the condition.
        // The request count alone would already be true while the worker is still handling the
        // answer.
        LUMO_WAIT_VERIFY(net->api.requestCount() == 1 && !anyWorkerRunning(), lumo_test::kWaitMs, QString());
        // Delivers what is still queued to this thread; otherwise an unwanted signal could go
        // unseen in the rows that expect none.
        QCoreApplication::processEvents();

        const auto request = net->api.requests().first();
        // Own-profile changes go to the passport host and the teacher change and suggestion to the
        // api host. One fixture server answers for both, so the Host header is what tells them
        // apart.
        QCOMPARE(request.header("host"), QByteArray("passport.lumo.test:") + QByteArray::number(net->api.port()));
        QCOMPARE(request.query, QByteArray("terminalType=1"));
        QCOMPARE(request.body, body);
        // For an empty list mid(0, 1) is empty as well, so this line also asserts that no signal
        // came.
        QCOMPARE(log->names, forwarded.mid(0, 1));
        QCOMPARE(values, forwarded.mid(1));
        QCOMPARE(pool.values(), inPool);
    }

    // Counterpart of the "nickname refused" row: the signal has the fixed text, the log keeps the
    // server's. The capture begins before the request so that it covers the whole run.
    void nicknameRefusalLogsTheServersText()
    {
        net->api.setAnswer("POST", "/api/update/userInfo",
                           CannedAnswer::json(R"({"status":100,"msg":"server text","messageId":"M1"})"));
        lumo_test::LogCapture lines;
        QVERIFY(gate->DoModifyPersonalInfo("T", NetGateHelper::Nickname, "n"));
        LUMO_WAIT_COMPARE(log->names.size(), 1, lumo_test::kWaitMs);
        QVERIFY(lines.contains(QStringLiteral("RequestURLModPersonalInfo change owninfo  response failed "
                                              "err_code:100,err_msg:server text,msgid:M1 ")));
    }

    // Here a refusal hands on the server's own text, unlike the nickname change. An empty answer
    // and one that does not parse have separate codes, -1 and -2.
    void teacherProfileChange_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QStringList>("expected"); // NetGate signal, then its values
        // The answer holds only a status, so the name and extra3 expected here can come only from
        // the record given to DoModifyOtherInfo().
        QTest::newRow("success") << QByteArray(R"({"status":0})")
                                 << QStringList{"signal_http_ModOtherInfoSucc", "王 老师&", "keep"};
        QTest::newRow("refused") << QByteArray(R"({"status":4,"msg":"m","messageId":"I"})")
                                 << QStringList{"signal_http_ModOtherInfoFailed", "4", "m", "I"};
        QTest::newRow("empty answer") << QByteArray()
                                      << QStringList{"signal_http_ModOtherInfoFailed", "-1", "返回信息为空", ""};
        QTest::newRow("not JSON") << QByteArray("<p>")
                                  << QStringList{"signal_http_ModOtherInfoFailed", "-2", "返回信息出错", ""};
    }
    void teacherProfileChange()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QStringList, expected);
        net->api.setAnswer("POST", "/api/user/editInfoForTeacher", CannedAnswer::json(answer));
        // Connected here because this signal passes a UserOther_Info, which the generic recording
        // in init() does not cover.
        connect(gate.get(), &NetGate::signal_http_ModOtherInfoSucc, this, [this](UserOther_Info &info) {
            values << QString::fromStdString(info.name) << QString::fromStdString(info.extra3);
        });
        UserOther_Info info;
        info.name = "王 老师&";
        info.extra3 = "keep";

        QVERIFY(gate->DoModifyOtherInfo("T", info));
        LUMO_WAIT_COMPARE(log->names, expected.mid(0, 1), lumo_test::kWaitMs);
        QCOMPARE(values, expected.mid(1));
        const auto request = net->api.requests().first();
        QCOMPARE(request.header("host"), QByteArray("api.lumo.test:") + QByteArray::number(net->api.port()));
        // An exact match, so it also shows that extra3 is not sent: the body is the token and the
        // encoded name, nothing more.
        QCOMPARE(request.body, "token=T&name=" + enc(QStringLiteral("王 老师&")));
    }

    // Kept out of the table because the code is not fixed: it need only be positive. value(0)
    // gives an empty string for an empty list, which converts to 0 and fails the check instead of
    // stopping the program.
    void teacherProfileChangeNetworkFailure()
    {
        net->api.setAnswer("POST", "/api/user/editInfoForTeacher", CannedAnswer::closeNow());
        QVERIFY(gate->DoModifyOtherInfo("T", UserOther_Info()));
        LUMO_WAIT_COMPARE(log->names, QStringList{QStringLiteral("signal_http_ModOtherInfoFailed")},
                          lumo_test::kWaitMs);
        // The transfer's own libcurl code, whatever it is, with the generic text.
        QVERIFY(values.value(0).toInt() > 0);
        QCOMPARE(values.mid(1), (QStringList{QStringLiteral("网络连接失败"), QString()}));
    }

    // A refusal passes on status, text and id as received, while a lost connection gets a fixed
    // code and a fixed message.
    void suggestion_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("sent") << QByteArray(R"({"status":0})") << QStringList{"signal_http_SuggestSucc"};
        QTest::newRow("refused") << QByteArray(R"({"status":3,"msg":"m","messageId":"X"})")
                                 << QStringList{"signal_http_SuggestFail", "3", "m", "X"};
        QTest::newRow("network") << QByteArray("<close>")
                                 << QStringList{"signal_http_SuggestFail", "8403145",
                                                "网络出了小状况，请重新提交意见！", ""};
    }
    void suggestion()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QStringList, expected);
        net->api.setAnswer("GET", "/api/system/suggest",
                           answer == "<close>" ? CannedAnswer::closeNow() : CannedAnswer::json(answer));
        const QString title = QStringLiteral("意见 & 建议");

        QVERIFY(gate->DoSuggest(title.toStdString(), "a=b"));
        LUMO_WAIT_COMPARE(log->names, expected.mid(0, 1), lumo_test::kWaitMs);
        QCOMPARE(values, expected.mid(1));
        const auto request = net->api.requests().first();
        QCOMPARE(request.header("host"), QByteArray("api.lumo.test:") + QByteArray::number(net->api.port()));
        // Compares order as well as content. In "a=b" the equals sign must arrive as %3D, or the
        // content would look like a further key and value.
        QCOMPARE(request.query, "title=" + enc(title) + "&terminalType=1&content=a%3Db");
    }

    void role_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("teacher") << QByteArray(R"({"status":0,"data":{"role":5700}})")
                                 << QStringList{"signal_http_GetUserRoleSucc", "5700"};
        // A role sent as a JSON string is not converted: "5700" yields 0, and still through the
        // success signal, so a receiver has to expect 0 as a role.
        QTest::newRow("role as text") << QByteArray(R"({"status":0,"data":{"role":"5700"}})")
                                      << QStringList{"signal_http_GetUserRoleSucc", "0"};
        QTest::newRow("network") << QByteArray("<close>")
                                 << QStringList{"signal_http_GetUserRoleFail", "8403025",
                                                "网络出了小状况，未获取你的角色信息，请重新登录！", ""};
        // The text null is valid JSON but not an object, and it is reported like an unreadable
        // answer: 8403027, distinct from 8403025 for a lost connection.
        QTest::newRow("not JSON") << QByteArray("null")
                                  << QStringList{"signal_http_GetUserRoleFail", "8403027",
                                                 "刚刚服务器开了小差，未获取你的角色信息，请重新登录！", ""};
    }
    void role()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QStringList, expected);
        net->api.setAnswer("GET", "/api/study/getRole",
                           answer == "<close>" ? CannedAnswer::closeNow() : CannedAnswer::json(answer));

        QVERIFY(gate->DoGetUserRole("T&1"));
        LUMO_WAIT_COMPARE(log->names, expected.mid(0, 1), lumo_test::kWaitMs);
        QCOMPARE(values, expected.mid(1));
        // The token T&1 becomes T%261, which reads as %26 followed by the digit 1.
        QCOMPARE(net->api.requests().first().query, QByteArray("token=T%261&terminalType=1"));
    }

    void teacherProfile_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QStringList>("expected"); // code, msg, uid, nickname, headImg, account, phone
        // The adjacent raw strings join into one JSON text. The id is a string with a leading
        // blank, " -42", and must still give -42. The qq and email fields are not compared.
        QTest::newRow("full") << QByteArray(
                                     R"({"status":0,"msg":"ok","data":{"teacher":{"account":"t1","name":"王老师",)"
                                     R"("teiId":" -42","headIcon":"r.test/i.png","qq":"7","email":"e",)"
                                     R"("phone":"139"}}})")
                              << QStringList{"0", "ok", "-42", "王老师", "r.test/i.png", "t1", "139"};
        // Conversion stops at the first character that is not a digit, so "12ab" gives 12 instead
        // of an error.
        QTest::newRow("id with letters") << QByteArray(R"({"status":0,"data":{"teacher":{"teiId":"12ab"}}})")
                                         << QStringList{"0", "", "12", "", "", "", ""};
        // Fields of the wrong JSON type fall back to their defaults: the number 12 gives uid 0,
        // and the name 5 gives an empty nickname.
        QTest::newRow("id as number") << QByteArray(R"({"status":0,"data":{"teacher":{"teiId":12,"name":5}}})")
                                      << QStringList{"0", "", "0", "", "", "", ""};
        // Status 0 alone makes a success; without a teacher object the record arrives with its
        // defaults and the server's msg.
        QTest::newRow("no teacher") << QByteArray(R"({"status":0,"msg":"m","messageId":"I"})")
                                    << QStringList{"0", "m", "0", "", "", "", ""};
    }
    void teacherProfile()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QStringList, expected);
        net->api.setAnswer("GET", "/api/user/teacherInfo", CannedAnswer::json(answer));
        User_Base_Data teacher;
        // No row expects -99, so if the signal's record never got here, the comparison of the code
        // would fail.
        teacher.code = -99;
        // The lambda writes to a local of this function, while the connection lasts until
        // cleanup() deletes the facade. A request added to this test must therefore finish before
        // the function returns.
        connect(gate.get(), &NetGate::signal_http_GetTeacherPersonalInfoSucc, this,
                [&](User_Base_Data record) { teacher = record; });
        lumo_test::LogCapture lines;

        QVERIFY(gate->DoGetTeacherPersonalInfo("T"));
        LUMO_WAIT_COMPARE(log->names, QStringList{QStringLiteral("signal_http_GetTeacherPersonalInfoSucc")},
                          lumo_test::kWaitMs);
        const QStringList actual{QString::number(teacher.code),
                                 QString::fromStdString(teacher.msg),
                                 QString::number(teacher.uid),
                                 QString::fromStdString(teacher.nickname),
                                 QString::fromStdString(teacher.headImg),
                                 QString::fromStdString(teacher.account),
                                 QString::fromStdString(teacher.phone)};
        QCOMPARE(actual, expected);
        QCOMPARE(net->api.requests().first().query, QByteArray("token=T&terminalType=1"));
        // A successful fetch must leave no captured log line with this request's name, even in the
        // "full" row with its phone number and email.
        QVERIFY(lines.find(QStringLiteral("RequestGetTeacherPersonalInfo")).isEmpty());
    }

    void teacherProfileFailures_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("empty") << QByteArray() << QStringList{"-1", "返回信息为空", ""};
        QTest::newRow("not JSON") << QByteArray("x") << QStringList{"-2", "返回信息出错", ""};
        // The status is decisive, not the presence of data: with a teacher object but status 8
        // this fails, whereas status 0 without one succeeds above.
        QTest::newRow("refused") << QByteArray(R"({"status":8,"msg":"m","messageId":"I","data":{"teacher":{}}})")
                                 << QStringList{"8", "m", "I"};
    }
    void teacherProfileFailures()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QStringList, expected);
        net->api.setAnswer("GET", "/api/user/teacherInfo", CannedAnswer::json(answer));
        QVERIFY(gate->DoGetTeacherPersonalInfo("T"));
        LUMO_WAIT_COMPARE(log->names, QStringList{QStringLiteral("signal_http_GetTeacherPersonalInfoFailed")},
                          lumo_test::kWaitMs);
        QCOMPARE(values, expected);
    }

    // These are request types, not the kinds of ownProfileChange(): type 2 is the nickname change
    // here, while kind 2 there is the head image. A type added to the list needs a case in the
    // switch, or taken stays false and the row fails.
    void disabledAccountIsReportedAlone_data()
    {
        QTest::addColumn<int>("type");
        for (int type : {2, 3, 16, 25, 60})
            QTest::newRow(qPrintable(QString::number(type))) << type;
    }
    void disabledAccountIsReportedAlone()
    {
        QFETCH(int, type);
        // The default answer does not depend on the path, so one line covers the five endpoints.
        net->api.setDefaultAnswer(CannedAnswer::json(R"({"status":6101,"msg":"off"})"));
        bool taken = false;
        switch (type) {
        case 2:
            taken = gate->DoModifyPersonalInfo("T", NetGateHelper::Nickname, "n");
            break;
        case 3:
            taken = gate->DoModifyOtherInfo("T", UserOther_Info());
            break;
        case 16:
            taken = gate->DoSuggest("t", "c");
            break;
        case 25:
            taken = gate->DoGetUserRole("T");
            break;
        case 60:
            taken = gate->DoGetTeacherPersonalInfo("T");
            break;
        }
        QVERIFY(taken);
        LUMO_WAIT_COMPARE(log->names, QStringList{QStringLiteral("signal_http_DisableAccount")}, lumo_test::kWaitMs);
        // The expected signal may arrive while its worker is still running. The size is checked
        // again once the workers are idle, so that an ordinary failure signal sent after it would
        // be caught.
        LUMO_WAIT_VERIFY(!anyWorkerRunning(), lumo_test::kWaitMs, QString());
        QCOMPARE(log->names.size(), 1);
    }
};

// Runs the tests under a QCoreApplication, so no display is needed. The moc file is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestProfileRequests)
#include "tst_profile_requests.moc"
