// Enrolment, the watch history and the category tree, from the request to the
// result signal.

#include "course_fields.h"
#include "net_fixture.h"
#include "signal_log.h"
#include "thread/function_thread.h"
#include "thread/thread_manage_obj.h"
#include "user_center_interface.h"

#include <net_gate/net_gate.h>

#include <test_support/wait_for.h>

#include <QtTest>

#include <algorithm>
#include <memory>

using net_test::anyWorkerRunning;
using net_test::CannedAnswer;
using net_test::NetFixture;
using net_test::SignalLog;
using NetGateHelper::CATE_INFO;
using NetGateHelper::Course_Info;
using NetGateHelper::History_Info;

namespace {

// The same pool object serves one test after another, so whatever a test connects to it has to be
// disconnected in cleanup().
CThreadManageObj *pool()
{
    return CThreadManageObj::GetInstance();
}

// A page of `entries` history entries numbered on from `firstId`.
QByteArray historyPage(int entries, int firstId)
{
    QByteArray list;
    // The comma goes before each entry except the first. With 2 entries from id 21 the list
    // becomes `{"courseId":21},{"courseId":22}`; with 0 entries it stays empty.
    for (int i = 0; i < entries; ++i)
        list += (i > 0 ? "," : "") + QByteArray(R"({"courseId":)") + QByteArray::number(firstId + i) + '}';
    // Zero entries still give a valid successful answer, with `"courses":[]`.
    return R"({"status":0,"data":{"courses":[)" + list + "]}}";
}

// A category tree as text: "id:name(children)" nodes joined by ",".
QString treeText(const std::vector<CATE_INFO> &nodes)
{
    QStringList parts;
    for (const CATE_INFO &node : nodes) {
        QString part = QString::number(node.cateId) + ':' + QString::fromStdString(node.name);
        // Calls itself for the children. A node without children gets no brackets, which ends the
        // recursion and lets `4:x` prove that nothing was read below node 4.
        if (!node.subCates.empty())
            part += '(' + treeText(node.subCates) + ')';
        parts << part;
    }
    return parts.join(',');
}

} // namespace

// A test prepares the server's answer, starts a job through the gate or the pool, and waits for
// the resulting signal. The job runs on a worker thread, so results are checked only after a wait,
// and cleanup() must see the workers finished before it takes the objects apart.
class TestCourseEnrolment : public QObject
{
    Q_OBJECT

    std::unique_ptr<NetFixture> net;
    // Declared between the server and the log because the log watches the gate; members are
    // destroyed in reverse order, so the log goes first and the server last.
    std::unique_ptr<NetGate> gate;
    std::unique_ptr<SignalLog> log;
    // These three hold the last failure reported. They stay 0 and empty when none arrives, which
    // is what the rows for successful calls compare against.
    int failureCode = 0;
    QString failureMessage;
    QString failureId;

    // Brings five failure signals with three different parameter lists into the same three fields,
    // so the tests can check them in one way.
    void listenToFailures()
    {
        // Copied into every connection below, so it outlives this function; it captures only
        // `this`. With the test object as context it runs in the test's thread, even when the
        // signal comes from another.
        auto failed = [this](int code, const std::string &msg, const std::string &id) {
            failureCode = code;
            failureMessage = QString::fromStdString(msg);
            failureId = QString::fromStdString(id);
        };
        connect(gate.get(), &NetGate::signal_http_AddListenRecordFailed, this, failed);
        connect(gate.get(), &NetGate::signal_http_QueryListenRecordFailed, this, failed);
        connect(gate.get(), &NetGate::signal_http_GetCateInfoFailed, this, failed);
        // This signal carries no code, so 0 is stored. A test on leaving a course therefore has to
        // look at the signal's name to see a failure.
        connect(gate.get(), &NetGate::signal_http_RemoveClassFailed, this,
                [failed](const std::string &msg, const std::string &id) { failed(0, msg, id); });
        // Here the code comes last, so the arguments are put in the order the shared lambda
        // expects.
        connect(gate.get(), &NetGate::signal_http_SignUpPublicClassFailed, this,
                [failed](const std::string &msg, const std::string &id, int code) { failed(code, msg, id); });
    }

private slots:
    void initTestCase()
    {
        net_test::fixTimeZone();
        CHttpClient::setTimeoutsForTesting(3000, 3000);
    }

    // Runs before every test and every data row, so no row sees requests or signals from an
    // earlier one.
    void init()
    {
        // The server comes first, then the gate, then the log, which needs the finished gate to
        // watch.
        net = std::make_unique<NetFixture>();
        gate = std::make_unique<NetGate>();
        log = std::make_unique<SignalLog>(gate.get());
        // The test object itself lives through all rows, so a failure from the previous row would
        // remain here if it were not cleared.
        failureCode = 0;
        failureMessage.clear();
        failureId.clear();
        // Must follow the creation of the gate: the connections belong to that one object and
        // vanish with it.
        listenToFailures();
    }

    void cleanup()
    {
        // A worker that is still running could use the server or send a signal, so nothing is
        // destroyed before the last one has ended. QtTest runs this also after a failed test.
        LUMO_WAIT_VERIFY(!anyWorkerRunning(), lumo_test::kWaitMs, QString());
        // Drops every connection from the pool to this object. The lambdas connected there hold
        // references to local variables of a test function that has already returned.
        disconnect(pool(), nullptr, this, nullptr);
        // Taken apart in reverse order of creation: the log before the gate it watches, and the
        // server last.
        log.reset();
        gate.reset();
        net.reset();
    }

    // The pool offers the signed-up list itself; NetGate forwards nothing of it.
    void signedUpCourses_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("succeeds");
        QTest::addColumn<QList<int>>("ids");
        // The second course alone has a title, to show that the title in the answer is not carried
        // into the result.
        QTest::newRow("three courses") << QByteArray(R"({"status":0,"data":{"courseList":[{"courseId":51},
                                                       {"courseId":52,"title":"t"},{"courseId":53}]}})")
                                       << true << QList<int>{51, 52, 53};
        QTest::newRow("refused") << QByteArray(R"({"status":5,"msg":"no"})") << false << QList<int>();
    }
    void signedUpCourses()
    {
        QFETCH(QByteArray, answer);
        QFETCH(bool, succeeds);
        QFETCH(QList<int>, ids);
        net->api.setAnswer("GET", "/api/interaction/querySignupCourse", CannedAnswer::json(answer));
        QList<int> received;
        // Becomes true only for code 5, so a refusal reported with another code fails the final
        // comparison too.
        bool failed = false;
        // The blocking connection holds the worker until the lambda has run in the test's thread,
        // so the references are not used by two threads at once. The signal has to come from
        // another thread, since a blocking call to its own thread would hang.
        connect(
            pool(), &CThreadManageObj::signal_GetSignupCourseSucc, this,
            [&](const std::vector<Course_Info> &courses) {
                for (const Course_Info &course : courses) {
                    received << course.id;
                    // Holds for course 52 as well, although its answer says "t". Inside a lambda a
                    // failed QCOMPARE leaves only the lambda, so the ids after it would be missing
                    // from the list.
                    QCOMPARE(course.title, std::string());
                }
            },
            Qt::BlockingQueuedConnection);
        connect(
            pool(), &CThreadManageObj::signal_GetSignupCourseFail, this,
            [&](int code, std::string, std::string) { failed = code == 5; }, Qt::BlockingQueuedConnection);

        QVERIFY(pool()->DoGetSignupCourse("T", 1, 20));
        // Waits for the worker and not for a signal, because either of the two may come. The
        // worker can't finish before its blocking signal is handled, so the results are complete
        // by then.
        LUMO_WAIT_VERIFY(!anyWorkerRunning(), lumo_test::kWaitMs, QString());
        // Delivers whatever is still queued for this thread, so that a signal forwarded by the
        // gate would reach the log before the log is checked for being empty.
        QCoreApplication::processEvents();
        QCOMPARE(received, ids);
        QCOMPARE(failed, !succeeds);
        QVERIFY(log->names.isEmpty());
    }

    void signupCheck_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<int>("courseId");
        QTest::addColumn<bool>("isCheck");
        QTest::newRow("signed up") << QByteArray(R"({"result":true})") << 5 << true;
        QTest::newRow("not signed up") << QByteArray(R"({"result":false})") << 5 << false;
        // Still counts as a success, but the id is 0 and not the 5 that was asked for: the course
        // id is filled in only when the answer has a usable result.
        QTest::newRow("no result") << QByteArray("{}") << 0 << false;
        // Text is not taken for a boolean, so "true" ends up like a missing result.
        QTest::newRow("result as text") << QByteArray(R"({"result":"true"})") << 0 << false;
    }
    void signupCheck()
    {
        QFETCH(QByteArray, data);
        QFETCH(int, courseId);
        QFETCH(bool, isCheck);
        net->api.setAnswer("GET", "/api/interaction/checkSignupCourse",
                           CannedAnswer::json(R"({"status":0,"data":)" + data + "}"));
        // Both start with values that no row expects: -1 is none of the ids, and the flag is the
        // opposite of the right one. A signal that never comes can't pass.
        int receivedId = -1;
        bool receivedCheck = !isCheck;
        connect(
            pool(), &CThreadManageObj::signal_CheckSignupCourseSucc, this,
            [&](int id, bool check) {
                receivedId = id;
                receivedCheck = check;
            },
            Qt::BlockingQueuedConnection);
        QVERIFY(pool()->DoCheckSignupCourse("T", 5));
        // The lambda sets the id and the flag in one go in this thread, so once the id is right
        // the flag is valid too.
        LUMO_WAIT_COMPARE(receivedId, courseId, lumo_test::kWaitMs);
        QCOMPARE(receivedCheck, isCheck);
        QVERIFY(log->names.isEmpty());
    }

    void watchRecord_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("signal");
        QTest::addColumn<int>("code");
        // The 0 is not sent by the success signal; it is the cleared value of `failureCode`, which
        // shows that no failure arrived.
        QTest::newRow("recorded") << QByteArray(R"({"status":0})") << "signal_http_AddListenRecordSucc" << 0;
        QTest::newRow("refused") << QByteArray(R"({"status":8,"msg":"重复","messageId":"W8"})")
                                 << "signal_http_AddListenRecordFailed" << 8;
    }
    void watchRecord()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, signal);
        QFETCH(int, code);
        net->api.setAnswer("GET", "/api/course/addListenRecord", CannedAnswer::json(answer));
        QVERIFY(gate->DoAddListenRecord("T", 5, 6, false));
        // Compares the whole list of names, so an additional signal before the expected one makes
        // the test fail.
        LUMO_WAIT_COMPARE(log->names, QStringList{signal}, lumo_test::kWaitMs);
        QCOMPARE(failureCode, code);
        if (code != 0) {
            QCOMPARE(failureMessage, QStringLiteral("重复"));
            QCOMPARE(failureId, QStringLiteral("W8"));
        }
        // The `false` passed above asks for a replay, which has to reach the server as
        // liveType=8011.
        QVERIFY(net->api.requests().first().query.contains("liveType=8011&platformType=8112"));
    }

    void historyEntries()
    {
        // Seven entries: a complete one, one with an empty cover, four without any fields, and one
        // whose courseType is text.
        net->api.setAnswer("GET", "/api/course/queryListenRecord", CannedAnswer::json(R"({"status":0,"data":{"courses":[
            {"courseId":1,"classId":2,"period":3,"title":"语文","cover":"y.png","courseType":5310,"mainTeacher":"孙"},
            {"cover":""},{},{},{},{},{"courseType":"5310"}]}})"));
        int count = 0;
        std::vector<History_Info> entries;
        connect(gate.get(), &NetGate::signal_http_QueryListenRecordSucc, this,
                [&](int total, const std::vector<History_Info> &received) {
                    count = total;
                    entries = received;
                });
        QVERIFY(gate->DoQueryListenRecord("T", 1, 20));
        LUMO_WAIT_COMPARE(log->names, QStringList{"signal_http_QueryListenRecordSucc"}, lumo_test::kWaitMs);

        QCOMPARE(count, 7); // the entries in the answer, whatever the page size
        // QCOMPARE wants the same type on both sides, hence the size_t.
        QCOMPARE(entries.size(), size_t(7));
        const std::string resourceBase = UserCenterInterface::GetInstance()->resourceBase();
        QCOMPARE(entries[0].courseId, 1);
        QCOMPARE(entries[0].classId, 2);
        QCOMPARE(entries[0].period, 3);
        QCOMPARE(QString::fromStdString(entries[0].title), QStringLiteral("语文"));
        // The server sends a relative path, and the result holds the resource base joined with it.
        QCOMPARE(entries[0].cover, resourceBase + "y.png");
        QCOMPARE(entries[0].courseType, 5310);
        QCOMPARE(QString::fromStdString(entries[0].mainTeacher), QStringLiteral("孙"));
        QCOMPARE(entries[1].cover, resourceBase); // an empty path still gets the base
        // A missing cover stays empty, unlike the empty path of the entry before it, which becomes
        // the bare base.
        QCOMPARE(entries[2].cover, std::string());
        // 5311 is the default when the type is missing.
        QCOMPARE(entries[2].courseType, 5311);
        // The text "5310" is not converted to a number, so this entry falls back to the same
        // default.
        QCOMPARE(entries[6].courseType, 5311);
    }

    // Each list gives the number of entries per page, at a page size of 20. A page with fewer
    // entries ends the fetch, while a full one calls for another request: 20 entries take two
    // requests, the second answered with an empty page, and an empty history takes one.
    void historyAllPages_data()
    {
        QTest::addColumn<QList<int>>("pageEntries");
        QTest::newRow("one full page") << QList<int>{20, 0};
        QTest::newRow("one more") << QList<int>{20, 1};
        QTest::newRow("three pages") << QList<int>{20, 20, 5};
        QTest::newRow("empty") << QList<int>{0};
    }
    void historyAllPages()
    {
        QFETCH(QList<int>, pageEntries);
        // Ids run on across the pages, so after the loop `nextId - 1` is the total. For 20, 20 and
        // 5 entries it ends at 46, which makes 45.
        int nextId = 1;
        for (int entries : pageEntries) {
            net->api.queueAnswer("GET", "/api/course/queryListenRecord",
                                 CannedAnswer::json(historyPage(entries, nextId)));
            nextId += entries;
        }
        // Given once the queued pages are used up. A request beyond the last page would be refused
        // and turn the expected success into a failure.
        net->api.setAnswer("GET", "/api/course/queryListenRecord", CannedAnswer::json(R"({"status":500})"));
        int count = -1;
        QList<int> ids;
        connect(gate.get(), &NetGate::signal_http_QueryListenRecordSucc, this,
                [&](int total, const std::vector<History_Info> &received) {
                    count = total;
                    for (const History_Info &entry : received)
                        ids << entry.courseId;
                });

        // A page index of -1 asks for all pages; the signal then comes once, with the entries of
        // all pages together.
        QVERIFY(gate->DoQueryListenRecord("T", -1, 20));
        LUMO_WAIT_COMPARE(log->names, QStringList{"signal_http_QueryListenRecordSucc"}, lumo_test::kWaitMs);

        QCOMPARE(count, nextId - 1);
        QCOMPARE(ids.size(), nextId - 1);
        // The ids must be 1, 2, 3 and so on, which rules out lost, repeated or reordered pages.
        for (int i = 0; i < ids.size(); ++i)
            QCOMPARE(ids[i], i + 1);
        const auto requests = net->api.requests();
        // One request per prepared page: the fetch neither stops early nor asks again after the
        // short page.
        QCOMPARE(requests.size(), pageEntries.size());
        // The -1 itself is never sent; the pages are requested one by one, counted from 1.
        for (int i = 0; i < requests.size(); ++i)
            QVERIFY(requests[i].query.endsWith("&pageIndex=" + QByteArray::number(i + 1) + "&pageSize=20"));
    }

    void historyAllPagesRefusesANonPositivePageSize()
    {
        // With a size of 0 no page could ever be shorter than the page size, so the end of the
        // list could not be recognised. The call is refused locally with -3 before anything is
        // sent.
        QVERIFY(gate->DoQueryListenRecord("T", -1, 0));
        LUMO_WAIT_COMPARE(log->names, QStringList{"signal_http_QueryListenRecordFailed"}, lumo_test::kWaitMs);
        QCOMPARE(failureCode, -3);
        QCOMPARE(net->api.requestCount(), 0);
    }

    void historyFailureOnALaterPage()
    {
        // A full first page is needed here, as a shorter one would end the fetch before the second
        // answer is used.
        net->api.queueAnswer("GET", "/api/course/queryListenRecord", CannedAnswer::json(historyPage(20, 1)));
        net->api.queueAnswer("GET", "/api/course/queryListenRecord",
                             CannedAnswer::json(R"({"status":9,"msg":"m","messageId":"H"})"));
        QVERIFY(gate->DoQueryListenRecord("T", -1, 20));
        // The 20 entries already received are not delivered: the failure is the only signal, with
        // the code and id of the second answer.
        LUMO_WAIT_COMPARE(log->names, QStringList{"signal_http_QueryListenRecordFailed"}, lumo_test::kWaitMs);
        QCOMPARE(failureCode, 9);
        QCOMPARE(failureId, QStringLiteral("H"));
    }

    void categoryTree_data()
    {
        QTest::addColumn<QByteArray>("list");
        QTest::addColumn<QString>("tree");
        QTest::newRow("three levels") << QByteArray(R"([
            {"cateId":1,"name":"语言","subCates":[
              {"cateId":11,"name":"英语","subCates":[{"cateId":111,"name":"口语"},{"cateId":112,"name":"写作"}]},
              {"cateId":12,"name":"日语"}]},
            {"cateId":2,"name":"数学","subCates":[]}])")
                                      << "1:语言(11:英语(111:口语,112:写作),12:日语),2:数学";
        // Nodes without a usable id are kept with id -1; an id given as text counts as unusable.
        QTest::newRow("node without id") << QByteArray(R"([{"name":"无号"},{"cateId":"3","name":"文字号"}])")
                                         << "-1:无号,-1:文字号";
        // Children given as a single object are ignored, while the node itself stays.
        QTest::newRow("children not a list")
            << QByteArray(R"([{"cateId":4,"name":"x","subCates":{"cateId":5}}])") << "4:x";
        // A list of the wrong type gives a success with no nodes, not a failure.
        QTest::newRow("list not a list") << QByteArray(R"({"cateId":6})") << "";
    }
    void categoryTree()
    {
        QFETCH(QByteArray, list);
        QFETCH(QString, tree);
        net->api.setAnswer("GET", "/api/cate/query",
                           CannedAnswer::json(R"({"status":0,"data":{"list":)" + list + "}}"));
        // Differs from every expected tree. An empty start value would let the last row pass
        // without the signal's tree ever being looked at.
        QString received = QStringLiteral("<none>");
        connect(gate.get(), &NetGate::signal_http_GetCateInfoSucc, this,
                [&](const std::vector<CATE_INFO> &cates) { received = treeText(cates); });
        QVERIFY(gate->DoGetCateInfo());
        LUMO_WAIT_COMPARE(log->names, QStringList{"signal_http_GetCateInfoSucc"}, lumo_test::kWaitMs);
        QCOMPARE(received, tree);
    }

    // The code and message id of the server's refusal reach the failure signal unchanged.
    void categoryRefusal()
    {
        net->api.setAnswer("GET", "/api/cate/query", CannedAnswer::json(R"({"status":3,"msg":"c","messageId":"C"})"));
        QVERIFY(gate->DoGetCateInfo());
        LUMO_WAIT_COMPARE(log->names, QStringList{"signal_http_GetCateInfoFailed"}, lumo_test::kWaitMs);
        QCOMPARE(failureCode, 3);
        QCOMPARE(failureId, QStringLiteral("C"));
    }

    void leaveCourse_data()
    {
        QTest::addColumn<QByteArray>("answer"); // "close": no answer at all
        QTest::addColumn<QString>("signal");
        QTest::addColumn<QString>("msg");
        // The message is empty here and in the refused row, so only the signal's name tells the
        // two apart.
        QTest::newRow("left") << QByteArray(R"({"status":0})") << "signal_http_RemoveClassSucc"
                              << "";
        // The server's own texts are not passed on.
        QTest::newRow("refused") << QByteArray(R"({"status":2,"msg":"不行","messageId":"R2"})")
                                 << "signal_http_RemoveClassFailed"
                                 << "";
        // Without an answer the message is a local text, so this is the one row that expects any
        // message.
        QTest::newRow("unreachable") << QByteArray("close") << "signal_http_RemoveClassFailed"
                                     << QStringLiteral("网络出了小状况，获取课程表失败，请刷新列表！");
    }
    void leaveCourse()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, signal);
        QFETCH(QString, msg);
        net->api.setAnswer("GET", "/api/course/cancelEntered",
                           answer == "close" ? CannedAnswer::closeNow() : CannedAnswer::json(answer));
        QVERIFY(gate->DoRemoveStudentPublicClass("T", 5));
        LUMO_WAIT_COMPARE(log->names, QStringList{signal}, lumo_test::kWaitMs);
        QCOMPARE(failureMessage, msg);
        // Holds for the refused row too, even though its answer carries the id "R2".
        QCOMPARE(failureId, QString());
    }

    // Signing up counts as done when the answer's result says 1, whatever the
    // status, and otherwise when the status is 0.
    void signUp_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("signal");
        QTest::addColumn<int>("code");
        // The result outweighs a status that would otherwise mean a refusal.
        QTest::newRow("status 1, result 1")
            << QByteArray(R"({"status":1,"msg":"m","data":{"result":1}})") << "signal_http_SignUpPublicClassSucc" << 0;
        // A result of 0 does no harm as long as the status is 0.
        QTest::newRow("status 0, result 0")
            << QByteArray(R"({"status":0,"data":{"result":0}})") << "signal_http_SignUpPublicClassSucc" << 0;
        QTest::newRow("status 0, no data") << QByteArray(R"({"status":0})") << "signal_http_SignUpPublicClassSucc" << 0;
        // A result of 1 also outranks 6101, the status that otherwise reports a disabled account,
        // as the next row shows.
        QTest::newRow("disabled, result 1")
            << QByteArray(R"({"status":6101,"data":{"result":1}})") << "signal_http_SignUpPublicClassSucc" << 0;
        // The code is 0 because this signal is not among those that listenToFailures() connects,
        // so `failureCode` keeps its cleared value.
        QTest::newRow("disabled, no result")
            << QByteArray(R"({"status":6101,"msg":"off"})") << "signal_http_DisableAccount" << 0;
        QTest::newRow("status 2, result 0")
            << QByteArray(R"({"status":2,"msg":"满了","messageId":"S2","data":{"result":0}})")
            << "signal_http_SignUpPublicClassFailed" << 2;
        // The text "1" does not count as the number 1, so the status decides and the sign-up fails
        // with 2.
        QTest::newRow("status 2, result as text")
            << QByteArray(R"({"status":2,"msg":"满了","messageId":"S2","data":{"result":"1"}})")
            << "signal_http_SignUpPublicClassFailed" << 2;
    }
    void signUp()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, signal);
        QFETCH(int, code);
        net->api.setAnswer("POST", "/api/interaction/signupCourse", CannedAnswer::json(answer));
        QVERIFY(gate->DoStudentSignUpPublicCourse("T", 5));
        LUMO_WAIT_COMPARE(log->names, QStringList{signal}, lumo_test::kWaitMs);
        QCOMPARE(failureCode, code);
        // Only the refused rows carry texts to compare; both use the same message and id.
        if (code != 0) {
            QCOMPARE(failureMessage, QStringLiteral("满了"));
            QCOMPARE(failureId, QStringLiteral("S2"));
        }
    }
};

QTEST_GUILESS_MAIN(TestCourseEnrolment)
#include "tst_course_enrolment.moc"
