// The addresses, bodies and local failures of the course endpoints.

#include "net_fixture.h"
#include "user_center_interface.h"

#include <QtTest>

using net_test::CannedAnswer;
using net_test::NetFixture;

namespace {

// Holds the two values that the result types used below have in common, so one function can report
// on endpoints whose results are otherwise different types.
struct Outcome
{
    int code = 0;
    std::string msg;
};

// Needs no common base class: a type fits if it has `code` and `msg` members that can initialise
// an Outcome. The strings are copied, so the local result may go out of scope after the return.
template<class Record>
Outcome outcome(const Record &record)
{
    return Outcome{record.code, record.msg};
}

// Calls the endpoint named `kind` with fixed arguments.
Outcome callEndpoint(const QString &kind)
{
    // The calls below are synchronous: each fills its result before it returns, so the code and
    // message can be read on the next line.
    const UserCenterInterface *api = UserCenterInterface::GetInstance();
    if (kind == QLatin1String("teacher list")) {
        NetGateHelper::Course_Result result;
        // The token holds a space and an ampersand on purpose. The address test expects it as
        // `t%20k%26`; unescaped, the ampersand would split the query into an extra parameter.
        api->queryByTeacher("t k&", 2, 20, result);
        return outcome(result);
    }
    if (kind == QLatin1String("student list")) {
        NetGateHelper::Course_Result result;
        api->queryByStudent("T", 1, 10, result);
        return outcome(result);
    }
    if (kind == QLatin1String("course search")) {
        NetGateHelper::Course_Result result;
        // Each number differs from its neighbours where a swap would matter: 7 must arrive as
        // courseId and 1, 2, 3 as onelevel, twolevel and threelevel. The title has to be escaped
        // to `a%20b%26c`.
        api->queryByTeachQuality("T", 1, 20, 7, "a b&c", 1, 2, 3, result);
        return outcome(result);
    }
    if (kind == QLatin1String("course search, nothing chosen")) {
        NetGateHelper::Course_Result result;
        // -1 and the empty title stand for filters that are not set. The expected query leaves
        // those parameters out altogether instead of sending -1 or an empty value.
        api->queryByTeachQuality("T", 2, 20, -1, "", -1, -1, -1, result);
        return outcome(result);
    }
    if (kind == QLatin1String("public list")) {
        NetGateHelper::Course_Result result;
        // The key goes out as percent-encoded UTF-8, three bytes per character here, so the
        // expected query depends on this source being compiled as UTF-8.
        api->qryPublicCourse("数学", 1, 10, result);
        return outcome(result);
    }
    if (kind == QLatin1String("public list, no key")) {
        NetGateHelper::Course_Result result;
        // With an empty key the `key` parameter is missing from the expected query.
        api->qryPublicCourse("", 3, 10, result);
        return outcome(result);
    }
    if (kind == QLatin1String("hot courses")) {
        Hot_Course_Result result;
        api->queryHostCourse(result);
        return outcome(result);
    }
    if (kind == QLatin1String("teacher detail")) {
        Course_Detail_Result result;
        api->getByTeacher("T", 5, 6, result);
        return outcome(result);
    }
    if (kind == QLatin1String("student detail")) {
        Course_Detail_Result result;
        api->getByStudent("T", 5, result);
        return outcome(result);
    }
    if (kind == QLatin1String("chapters")) {
        Chapter_List_Result result;
        api->queryChatperForFront(5, 6, result);
        return outcome(result);
    }
    if (kind == QLatin1String("signed-up list")) {
        NetGateHelper::Course_Result result;
        api->querySignupCourse("T", 1, 50, result);
        return outcome(result);
    }
    if (kind == QLatin1String("signed-up check")) {
        Check_Signup_Result result;
        api->checkSignupCourse("T", 5, result);
        return outcome(result);
    }
    // Two kinds share this branch because they differ in one flag: true must give liveType=8010 in
    // the query and false liveType=8011.
    if (kind == QLatin1String("live watched") || kind == QLatin1String("replay watched")) {
        NetGateHelper::Request_Result result;
        api->addListenRecord("T", 5, 6, kind == QLatin1String("live watched"), result);
        return outcome(result);
    }
    if (kind == QLatin1String("history")) {
        History_List_Result result;
        api->queryListenRecord("T", 1, 20, result);
        return outcome(result);
    }
    if (kind == QLatin1String("categories")) {
        Cate_List_Result result;
        api->queryCate(result);
        return outcome(result);
    }
    if (kind == QLatin1String("leave course")) {
        NetGateHelper::Request_Result result;
        api->cancelEntered("T", 5, result);
        return outcome(result);
    }
    if (kind == QLatin1String("sign up")) {
        NetGateHelper::Request_Result result;
        api->signupCourse("T", 5, result);
        return outcome(result);
    }
    // Ends the whole program, so a misspelt kind in a data row can't be mistaken for an endpoint's
    // failure. qFatal does not return, which is why no return statement follows.
    qFatal("unknown endpoint %s", qPrintable(kind));
}

} // namespace

class TestCourseEndpoints : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs this once before the first test, so the limits are in place before any request
    // is made.
    void initTestCase() { CHttpClient::setTimeoutsForTesting(3000, 3000); }

    // QtTest runs addresses() once per row added here. Column names and types must match the
    // QFETCH lines there, which is checked only at run time.
    void addresses_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("query");
        QTest::addColumn<QByteArray>("body");

        // The kind serves both as the row's name and as the value handed to callEndpoint(), so it
        // must match one of the strings there exactly. QtTest stores a `const char *` as a
        // QString, which fits the column type.
        auto get = [](const char *kind, const char *path, const char *query) {
            QTest::newRow(kind) << kind << QByteArray("GET") << QByteArray(path) << QByteArray(query) << QByteArray();
        };
        get("teacher list", "/api/course/queryByTeacher", "token=t%20k%26&terminalType=1&pageIndex=2&pageSize=20");
        get("student list", "/api/course/queryByStudent", "token=T&terminalType=1&pageIndex=1&pageSize=10");
        get("course search", "/api/course/queryByTeachQuality",
            "token=T&terminalType=1&courseId=7&title=a%20b%26c&onelevel=1&twolevel=2&threelevel=3&pageIndex=1&"
            "pageSize=20");
        get("course search, nothing chosen", "/api/course/queryByTeachQuality",
            "token=T&terminalType=1&pageIndex=2&pageSize=20");
        get("public list", "/api/course/qryPublicCourse",
            "terminalType=1&courseType=5311&pageIndex=1&pageSize=10&key=%E6%95%B0%E5%AD%A6");
        get("public list, no key", "/api/course/qryPublicCourse",
            "terminalType=1&courseType=5311&pageIndex=3&pageSize=10");
        get("hot courses", "/api/recommend/queryHostCourse", "limit=5&terminalType=1");
        get("teacher detail", "/api/course/getByTeacher", "courseId=5&classId=6&token=T&terminalType=1");
        get("student detail", "/api/course/getByStudent", "token=T&terminalType=1&courseId=5");
        get("chapters", "/api/course/queryChatperForFront", "terminalType=1&courseId=5&classId=6");
        get("signed-up list", "/api/interaction/querySignupCourse", "token=T&terminalType=1&pageIndex=1&pageSize=50");
        get("signed-up check", "/api/interaction/checkSignupCourse", "token=T&terminalType=1&courseId=5");
        get("live watched", "/api/course/addListenRecord",
            "token=T&terminalType=1&courseId=5&classIdFk=6&liveType=8010&platformType=8112");
        get("replay watched", "/api/course/addListenRecord",
            "token=T&terminalType=1&courseId=5&classIdFk=6&liveType=8011&platformType=8112");
        get("history", "/api/course/queryListenRecord", "token=T&terminalType=1&pageIndex=1&pageSize=20");
        get("categories", "/api/cate/query", "terminalType=1");
        get("leave course", "/api/course/cancelEntered", "token=T&courseId=5&courseType=5311");
        // The one POST of the table: its parameters travel in the body, and the query has to stay
        // empty.
        QTest::newRow("sign up") << "sign up" << QByteArray("POST") << QByteArray("/api/interaction/signupCourse")
                                 << QByteArray() << QByteArray("token=T&courseId=5&status=0&terminalType=1");
    }
    void addresses()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, query);
        QFETCH(QByteArray, body);
        // Each row gets its own fixture, built before the call so that the answer is ready when
        // the request arrives.
        NetFixture net;
        // A bare status 0 without any data is enough for each of these endpoints to report code 0.
        net.api.setDefaultAnswer(CannedAnswer::json(R"({"status":0})"));

        QCOMPARE(callEndpoint(kind).code, 0);

        const auto requests = net.api.requests();
        // Exactly one request, so a repeated call would show up. A failed QCOMPARE also leaves the
        // function, which keeps first() below from running on an empty list.
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.first().header("host"), "api.lumo.test:" + QByteArray::number(net.api.port()));
        QCOMPARE(requests.first().method, method);
        QCOMPARE(requests.first().path, path);
        // Compared as raw bytes, so the order of the parameters and their escaping count as well
        // as their values.
        QCOMPARE(requests.first().query, query);
        QCOMPARE(requests.first().body, body);
    }

    // Each endpoint's own codes and texts for the three local failures.
    void localFailures_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("answer"); // "close", "empty" or a body
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("msg");

        // Opening words shared by several of the expected texts; the endpoint's own half is
        // appended in the rows.
        const QString busy = QStringLiteral("刚刚服务器开了小差，");
        const QString courseTable = busy + QStringLiteral("获取课程表失败，请刷新列表！");
        // A dropped connection and an empty answer are told apart: 8403088 with a text about the
        // network, 8403089 with one about the server.
        QTest::newRow("teacher list, closed")
            << "teacher list"
            << "close" << 8403088 << QStringLiteral("网络出了小状况，获取授课表失败，请刷新列表！");
        QTest::newRow("teacher list, empty")
            << "teacher list"
            << "empty" << 8403089 << busy + QStringLiteral("获取授课表失败，请刷新列表！");
        QTest::newRow("student list") << "student list"
                                      << "empty" << 8403092 << courseTable;
        QTest::newRow("public list") << "public list"
                                     << "<html>" << 8403093 << courseTable;
        // `null` is well-formed JSON but holds no object, and it is expected to fail like text
        // that does not parse. The `[1]` of the chapters row tests the same with an array.
        QTest::newRow("leave course") << "leave course"
                                      << "null" << 8403093 << courseTable;
        QTest::newRow("course search") << "course search"
                                       << "empty" << 8403110 << busy + QStringLiteral("查询课程失败，请刷新界面！");
        // Some endpoints report small negative codes instead of their own numbers: -1 for an empty
        // answer and -2 for one that can't be used, as in the rows for the signed-up list and the
        // history.
        QTest::newRow("hot courses") << "hot courses"
                                     << "empty" << -1 << QStringLiteral("返回信息为空");
        QTest::newRow("teacher detail") << "teacher detail"
                                        << "close" << 8403094
                                        << QStringLiteral("网络出了小状况，获取老师课程详情失败，请刷新界面！");
        QTest::newRow("student detail") << "student detail"
                                        << "empty" << 8403098
                                        << busy + QStringLiteral("获取学员课程详情失败，请刷新界面！");
        QTest::newRow("chapters") << "chapters"
                                  << "[1]" << 8403102
                                  << busy + QStringLiteral("获取此班期的章节信息失败，请重新切换班期！");
        QTest::newRow("signed-up list") << "signed-up list"
                                        << "<html>" << -2 << QStringLiteral("返回信息出错");
        QTest::newRow("signed-up check") << "signed-up check"
                                         << "empty" << -1 << QStringLiteral("返回信息为空");
        // The code matches the signed-up check for an empty answer but the wording differs, so the
        // texts can't be merged without changing what callers see.
        QTest::newRow("watched, empty") << "live watched"
                                        << "empty" << -1 << QStringLiteral("http(s)返回信息为空");
        QTest::newRow("watched, not JSON") << "live watched"
                                           << "<html>" << -2 << QStringLiteral("json解析失败，返回数据出错");
        QTest::newRow("history") << "history"
                                 << "<html>" << -2 << QStringLiteral("json解析失败，返回信息出错");
        QTest::newRow("categories") << "categories"
                                    << "empty" << 8403107
                                    << busy + QStringLiteral("查询该类目课程信息失败，请重新登录！");
        // Signing up has separate codes for the two cases: 8403115 for the closed connection and
        // 8403117 for an answer that is not JSON.
        QTest::newRow("sign up, closed") << "sign up"
                                         << "close" << 8403115 << QStringLiteral("网络连接失败");
        QTest::newRow("sign up, not JSON") << "sign up"
                                           << "<html>" << 8403117 << QStringLiteral("返回信息出错");
    }
    void localFailures()
    {
        QFETCH(QString, kind);
        QFETCH(QString, answer);
        QFETCH(int, code);
        QFETCH(QString, msg);
        NetFixture net;
        // "close" and "empty" are markers; any other string is sent as the body unchanged, so
        // `<html>` goes out through json() although it is none.
        if (answer == QLatin1String("close"))
            net.api.setDefaultAnswer(CannedAnswer::closeNow());
        else
            net.api.setDefaultAnswer(
                CannedAnswer::json(answer == QLatin1String("empty") ? QByteArray() : answer.toUtf8()));

        const Outcome got = callEndpoint(kind);
        QCOMPARE(got.code, code);
        QCOMPARE(QString::fromStdString(got.msg), msg);
    }

    // The history call passes on the transport's own code when the connection drops, while its
    // message is a fixed text.
    void transportFailureOfTheGenericSchemeCarriesTheTransportCode()
    {
        NetFixture net;
        net.api.setDefaultAnswer(CannedAnswer::closeNow());
        const Outcome got = callEndpoint(QStringLiteral("history"));
        // Only the sign is checked, since the exact number depends on how the transport sees the
        // closed connection. A positive code can't be confused with the local -1 and -2.
        QVERIFY2(got.code > 0, "a libcurl result code");
        QCOMPARE(QString::fromStdString(got.msg), QStringLiteral("网络连接失败"));
    }
};

// Runs with a QCoreApplication and so needs no display. The moc file is included after it because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestCourseEndpoints)
#include "tst_course_endpoints.moc"
