// Students' colour tags (set one, read all page by page) and the chat
// message-filter settings, which are reported whatever happened.

#include "classroom_test.h"

#include <test_support/log_capture.h>
#include <test_support/wait_for.h>

using net_test::answerFile;
using net_test::CannedAnswer;
using net_test::GateUnderTest;
using namespace NetGateHelper;

namespace {

using TagMap = std::map<std::string, User_Tag_Info>;

// "studentId:teacherId:tagValue" for each tag, in key order; a key that is
// not the tag's own student id is marked.
QStringList describe(const TagMap &tags)
{
    QStringList out;
    for (const auto &entry : tags) {
        // With key s1 and student id s2 the text starts with s1(key!), so a tag filed under the
        // wrong key cannot compare equal to the expected list. std::map sorts the keys as text,
        // which puts 123 before s1.
        const std::string key = entry.first == entry.second.studentId ? entry.first : entry.first + "(key!)";
        out << QString::fromStdString(key + ':' + entry.second.teacherId + ':' + std::to_string(entry.second.tagValue));
    }
    return out;
}

} // namespace

// The gate answers through signals while a worker runs, so the tests set the answers up first,
// start the request and wait for its signal. Where a late second signal matters they also wait
// until no worker runs and count the signals again. The slots only flatten what they get into
// texts or variants that QCOMPARE can compare.
class TestClassroomTags : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { CHttpClient::setTimeoutsForTesting(2000, 2000); }

    void longStudentIdTravelsWhole()
    {
        GateUnderTest t;
        t.net.api.setDefaultAnswer(CannedAnswer::json(R"({"status":0})"));
        const std::string studentId = "a&b " + std::string(300, 'x');
        QVERIFY(t.gate.DoAddOrModifyUserTag("T", 7, 8, studentId, 3));
        LUMO_WAIT_COMPARE(t.log.names, QStringList{"signal_http_AddOrModifyUserTagSucc"}, lumo_test::kWaitMs);
        const auto request = t.onlyRequest();
        QCOMPARE(request.path, QByteArray("/api/user-tag/add-or-modify"));
        QCOMPARE(request.query, "token=T&terminalType=1&studentId=a%26b%20" + QByteArray(300, 'x') +
                                    "&courseId=7&classId=8&tagValue=3");
    }

    // One entry in pages is the answer to one request, in page order, and <close> stands for a
    // dropped connection. The test expects as many requests as there are entries, so a row also
    // fixes where the paging stops.
    void tagPaging_data()
    {
        QTest::addColumn<QList<QByteArray>>("pages");
        QTest::addColumn<QString>("signal");
        QTest::addColumn<QStringList>("tags");
        QTest::addColumn<QString>("logged");

        const QByteArray page1 = answerFile("classroom", "tags_page1.json");
        const QByteArray page2 = answerFile("classroom", "tags_page2.json");
        const QByteArray page3 = answerFile("classroom", "tags_page3.json");
        // Page 1 says three pages; page 2 says nothing, so three stays.
        QTest::newRow("three pages") << QList<QByteArray>{page1, page2, page3} << "signal_http_BatchQueryUserTagSucc"
                                     << QStringList{"123:9:1", "s1:t9:2", "s2::0", "s3:9:3", "s4:12345678901234:1"}
                                     << "pageindex = 3";
        // Page 1 was read before page 2 failed, yet no tags are reported: the failure drops what
        // was collected, and the fail signal carries only a code and two texts.
        QTest::newRow("page 2 refused") << QList<QByteArray>{page1, R"({"status":5,"msg":"忙","messageId":"E5"})"}
                                        << "signal_http_BatchQueryUserTagFail" << QStringList{}
                                        << "errcode=5 errmsg=忙 msgid = E5 pageindex = 2";
        QTest::newRow("page 2 unreachable")
            << QList<QByteArray>{page1, "<close>"} << "signal_http_BatchQueryUserTagFail" << QStringList{}
            << "errcode=8403130";
        // Without a page count the first page is taken to be the last. The tag has a number as
        // student id, which becomes the text 1, no teacher, and a tagValue of 1 although the
        // answer names none.
        QTest::newRow("no page count") << QList<QByteArray>{R"({"status":0,"data":{"userTags":[{"studentId":1}]}})"}
                                       << "signal_http_BatchQueryUserTagSucc" << QStringList{"1::1"} << "pageindex = 1";
        // Four pages are claimed but the first brings no tags, and that ends the paging after one
        // request, as a success.
        QTest::newRow("page count without tags")
            << QList<QByteArray>{R"({"status":0,"data":{"totalPage":4}})"} << "signal_http_BatchQueryUserTagSucc"
            << QStringList{} << "pageindex = 1";
    }
    void tagPaging()
    {
        QFETCH(QList<QByteArray>, pages);
        QFETCH(QString, signal);
        QFETCH(QStringList, tags);
        QFETCH(QString, logged);
        GateUnderTest t;
        lumo_test::LogCapture lines;
        for (const QByteArray &page : pages)
            t.net.api.queueAnswer("GET", "/api/user-tag/batch-query",
                                  page == "<close>" ? CannedAnswer::closeNow() : CannedAnswer::json(page));
        QStringList received;
        int failureCode = 0;
        connect(&t.gate, &NetGate::signal_http_BatchQueryUserTagSucc, this,
                [&](TagMap map) { received = describe(map); });
        connect(&t.gate, &NetGate::signal_http_BatchQueryUserTagFail, this,
                [&](int code, std::string, std::string) { failureCode = code; });

        QVERIFY(t.gate.DoBatchQueryUserTag("T", 7, 8));
        LUMO_WAIT_COMPARE(t.log.names, QStringList{signal}, lumo_test::kWaitMs);
        // The signal can come before the worker has ended. Waiting for the end and counting once
        // more catches a second signal, and the list of requests below is then complete.
        LUMO_WAIT_VERIFY(!net_test::anyWorkerRunning(), lumo_test::kWaitMs, QString());
        QCOMPARE(t.log.names.size(), 1);
        QCOMPARE(received, tags);
        QCOMPARE(failureCode != 0, signal.endsWith(QLatin1String("Fail")));
        QVERIFY2(lines.contains(logged), qPrintable(logged));

        const auto requests = t.net.api.requests();
        QCOMPARE(requests.size(), pages.size());
        // Pages count from 1 in the query, so request i asks for pageIndex i + 1.
        for (int i = 0; i < requests.size(); ++i)
            QCOMPARE(requests.at(i).query, "token=T&terminalType=1&courseId=7&classId=8&pageIndex=" +
                                               QByteArray::number(i + 1) + "&pageSize=100");
    }

    // A server claiming a huge page count gets 100 requests, an error line,
    // and what was collected is reported.
    void tagPagingStopsAtOneHundredPages()
    {
        GateUnderTest t;
        lumo_test::LogCapture lines;
        // One answer for every request to this path, unlike the queued pages above. The claimed
        // count still fits a 32-bit int, so it is the limit of 100 that ends the loop and not an
        // overflow.
        t.net.api.setAnswer(
            "GET", "/api/user-tag/batch-query",
            CannedAnswer::json(R"({"status":0,"data":{"totalPage":2000000000,"userTags":[{"studentId":1}]}})"));
        QStringList received;
        connect(&t.gate, &NetGate::signal_http_BatchQueryUserTagSucc, this,
                [&](TagMap map) { received = describe(map); });
        QVERIFY(t.gate.DoBatchQueryUserTag("T", 7, 8));
        // A hundred requests take far longer than one, so this wait has its own limit of 120
        // seconds.
        QTRY_COMPARE_WITH_TIMEOUT(t.log.names, QStringList{"signal_http_BatchQueryUserTagSucc"}, 120000);
        LUMO_WAIT_VERIFY(!net_test::anyWorkerRunning(), lumo_test::kWaitMs, QString());
        QCOMPARE(t.net.api.requestCount(), 100);
        QCOMPARE(t.net.api.requests().last().query,
                 QByteArray("token=T&terminalType=1&courseId=7&classId=8&pageIndex=100&pageSize=100"));
        // The same student comes on all 100 pages and the map keeps one tag per id, so a single
        // entry is left.
        QCOMPARE(received, QStringList{"1::1"});
        QVERIFY(lines.contains("list still not complete after 100 pages"));
        QVERIFY(lines.contains("pageindex = 100"));
    }

    void filterSettings_data()
    {
        QTest::addColumn<int>("classId");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QByteArray>("query");
        QTest::addColumn<QVariantList>("settings");

        // In the order the test reads them: global, vip and local filter, msgFrequency 10,
        // minMsgLength 5, isWhitelist, accids. A row puts code, msg and messageId in front; +
        // binds tighter than <<, so the lists are joined before they become one column.
        const QVariantList defaults{false, false, false, 10, 5, true, QStringList{}};
        // Class -1 means the whole course and leaves classId out of the query, while class 0, two
        // rows down, is sent as it is.
        QTest::newRow("whole course") << -1 << answerFile("classroom", "filter_full.json")
                                      << QByteArray("token=T&terminalType=1&courseId=7")
                                      << QVariantList{0,    "ok", "F1", true,  false,
                                                      true, 3,    5,    false, QStringList{"7", "8", "12345678901"}};
        // The refusal comes with msgFrequency 1, but the settings keep the default of 10: the data
        // part of a refusal is not read.
        QTest::newRow("one class, refused")
            << 8 << QByteArray(R"({"status":1,"msg":"no","data":{"msgFrequency":1}})")
            << QByteArray("token=T&terminalType=1&courseId=7&classId=8") << QVariantList{1, "no", ""} + defaults;
        QTest::newRow("no data") << 0 << QByteArray(R"({"status":0,"data":[]})")
                                 << QByteArray("token=T&terminalType=1&courseId=7&classId=0")
                                 << QVariantList{0, "", ""} + defaults;
        // A disabled account is one more refusal here.
        QTest::newRow("disabled") << 8 << QByteArray(R"({"status":6101,"msg":"禁用"})")
                                  << QByteArray("token=T&terminalType=1&courseId=7&classId=8")
                                  << QVariantList{6101, "禁用", ""} + defaults;
        // An answer that is not JSON and a closed connection give the same code and text, so the
        // receiver cannot tell the two apart.
        const QVariantList unreadable{-2, "json解析失败，返回信息出错", ""};
        QTest::newRow("not JSON") << 8 << QByteArray("<html>")
                                  << QByteArray("token=T&terminalType=1&courseId=7&classId=8") << unreadable + defaults;
        QTest::newRow("server down") << 8 << QByteArray("<close>")
                                     << QByteArray("token=T&terminalType=1&courseId=7&classId=8")
                                     << unreadable + defaults;
    }
    // One signal serves success and refusal alike, so only the code tells them apart. The course
    // id passed in is 4294967303, that is 2 to the power 32 plus 7; its low 32 bits are 7, as the
    // queries expect.
    void filterSettings()
    {
        QFETCH(int, classId);
        QFETCH(QByteArray, answer);
        QFETCH(QByteArray, query);
        QFETCH(QVariantList, settings);
        GateUnderTest t;
        t.net.api.setDefaultAnswer(answer == "<close>" ? CannedAnswer::closeNow() : CannedAnswer::json(answer));
        QVariantList received;
        connect(&t.gate, &NetGate::signal_http_ReqMsgFilterConfig, this, [&](const RspMsgFilterConfig &r) {
            received = {r.code,
                        QString::fromStdString(r.msg),
                        QString::fromStdString(r.messageId),
                        r.openGlobalFilter,
                        r.openVipFilter,
                        r.openLocalFilter,
                        r.msgFrequency,
                        r.minMsgLength,
                        r.isWhitelist,
                        r.accids};
        });
        // Only the low 32 bits of the course id travel on.
        QVERIFY(t.gate.DoGetMsgFilterConfig("T", (qint64(1) << 32) + 7, classId));
        LUMO_WAIT_COMPARE(t.log.names, QStringList{"signal_http_ReqMsgFilterConfig"}, lumo_test::kWaitMs);
        LUMO_WAIT_VERIFY(!net_test::anyWorkerRunning(), lumo_test::kWaitMs, QString());
        QCOMPARE(t.log.names.size(), 1);
        QCOMPARE(received, settings);
        QCOMPARE(t.onlyRequest().query, query);
    }
};

QTEST_GUILESS_MAIN(TestClassroomTags)
#include "tst_classroom_tags.moc"
