// The course lists: what each list reads from its answer, and how one page or
// all pages reach NetGate's signals.

#include "course_fields.h"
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
#include <list>
#include <memory>
#include <numeric>

using net_test::anyWorkerRunning;
using net_test::CannedAnswer;
using net_test::Fields;
using net_test::NetFixture;
using net_test::SignalLog;
using NetGateHelper::Course_Info;
using NetGateHelper::Course_Link;
using NetGateHelper::Course_Result;

namespace {

// The first course sends its type as courseType, and its id is 2^32 + 1, too wide for an int. It
// also sends placementStatus, shangkeStatusDicFk and price, which the "teacher, full" row leaves
// out. The second course has an empty cover and otherwise only an id, so a value left over from
// the first would show.
const QByteArray kTeacherPage = R"({"status":0,"data":{"count":2,"courses":[
  {"id":4294967297,"classId":11,"period":3,"courseType":5312,"title":"代数","cover":"c/1.png","roleType":5705,
   "liveStatusDicFk":2,"unshelveDicFk":1411,"kaikeStatus":1,"startTime":1600000000000,"endChapterNumber":4,
   "chapterNum":10,"mainTeacher":"王老师","classStatus":1,"placementStatus":7,"shangkeStatusDicFk":1312,"price":"9"},
  {"id":2,"cover":""}]}})";

// The type comes as typeDicFk here and the start as startTimeMills. roleType and kaikeStatus are
// sent but left out of the expected row, unlike in the teacher list. The second course sends its
// id as text and its title as a number to show what a wrong JSON type leaves behind.
const QByteArray kStudentPage = R"({"status":0,"data":{"count":2,"courses":[
  {"id":21,"classId":22,"period":2,"placementStatus":1,"typeDicFk":5311,"title":"英语","cover":"e.png","roleType":1,
   "liveStatusDicFk":3,"unshelveDicFk":1410,"shangkeStatusDicFk":1313,"startTimeMills":1600000000000,
   "endChapterNumber":5,"chapterNum":9,"mainTeacher":"李老师","classStatus":3,"kaikeStatus":1},
  {"id":"23","title":5,"classStatus":4}]}})";

// Several keys compete here. livestatusDicFk (4) must win over liveStatusDicFk (9), and
// chapterOverNums (2) over endChapterNumber (7). startDate and startTime lie 3,600,000 ms apart,
// so the expected text tells whether the hour was taken from startTime. The second course has a
// startTime but no startDate.
const QByteArray kSearchPage = R"({"status":0,"data":{"totalItem":2,"course":[
  {"id":31,"classId":32,"period":1,"placementStatus":0,"typeDicFk":5310,"title":"物理","cover":"p.png",
   "livestatusDicFk":4,"liveStatusDicFk":9,"startDate":1600000000000,"startTime":1600003600000,"chapterOverNums":2,
   "endChapterNumber":7,"chapterNum":8,"classStatus":1,"mainTeacher":"x"},
  {"id":33,"startTime":1600000000000}]}})";

// This list has its own key names: liveStatus, nextStartTime, endChapterNum and teacherName. The
// mainTeacher value "no" is a decoy, as the expected teacher is the one in teacherName. period and
// classStatus are sent too but do not appear in the expected row.
const QByteArray kPublicPage = R"({"status":0,"data":{"count":2,"courses":[
  {"id":41,"classId":42,"period":9,"title":"公开课","cover":"o.png","liveStatus":1,"nextStartTime":1600000000000,
   "endChapterNum":1,"chapterNum":3,"teacherName":"赵老师","mainTeacher":"no","chapterId":77,"classStatus":1},
  {"id":43}]}})";

// The array is called courseList, the id is courseId, and there is no count. The last id is 2^32 +
// 3.
const QByteArray kSignedUpPage = R"({"status":0,"data":{"courseList":[
  {"courseId":51,"title":"not read","classId":9},{"courseId":52},{"courseId":4294967299}]}})";

// 1600000000000 ms is 12:26:40 UTC on that day, so this text holds only in a zone eight hours
// ahead. That is why initTestCase() fixes the time zone.
const QString kStart = QStringLiteral("2020-09-13 20:26:40");

// The list names in the data rows select both the canned page here and the call in readList(), so
// a new list needs a branch in both. A name that matches no branch falls through to the signed-up
// page.
QByteArray fixtureOf(const QString &list)
{
    if (list == QLatin1String("teacher"))
        return kTeacherPage;
    if (list == QLatin1String("student"))
        return kStudentPage;
    if (list == QLatin1String("search"))
        return kSearchPage;
    if (list == QLatin1String("public"))
        return kPublicPage;
    return kSignedUpPage;
}

// Calls the interface directly and blocks until the result is filled, without NetGate, its worker
// threads or its signals. Tests of field reading use this path; tests of paging go through the
// gate. An unmatched name asks for the signed-up list, as in fixtureOf().
Course_Result readList(const QString &list)
{
    const UserCenterInterface *api = UserCenterInterface::GetInstance();
    Course_Result result;
    if (list == QLatin1String("teacher"))
        api->queryByTeacher("T", 1, 20, result);
    else if (list == QLatin1String("student"))
        api->queryByStudent("T", 1, 20, result);
    else if (list == QLatin1String("search"))
        api->queryByTeachQuality("T", 1, 20, -1, "", -1, -1, -1, result);
    else if (list == QLatin1String("public"))
        api->qryPublicCourse("", 1, 20, result);
    else
        api->querySignupCourse("T", 1, 20, result);
    return result;
}

// One page of a list whose server counts `count` courses; the page holds
// `items` courses numbered on from `firstId`.
QByteArray coursePage(const QString &list, qint64 count, int items, int firstId)
{
    // The search list names its total and its array differently from the teacher and student
    // lists, so both keys depend on this flag.
    const bool search = list == QLatin1String("search");
    QByteArray courses;
    // The comma goes before each course except the first, so zero items still give a valid empty
    // array.
    for (int i = 0; i < items; ++i)
        courses += (i > 0 ? "," : "") + QByteArray(R"({"id":)") + QByteArray::number(firstId + i) + '}';
    // For example, coursePage("search", 45, 1, 41) gives
    // {"status":0,"data":{"totalItem":45,"course":[{"id":41}]}}. The count is independent of the
    // items, which lets a test claim more courses than the page holds.
    return R"({"status":0,"data":{")" + QByteArray(search ? "totalItem" : "count") + R"(":)" +
           QByteArray::number(count) + R"(,")" + QByteArray(search ? "course" : "courses") + R"(":[)" + courses + "]}}";
}

// Covers only the three lists that can be asked for as a whole. Any other name, "public" and
// "signed-up" included, would yield the search path.
QByteArray pathOf(const QString &list)
{
    if (list == QLatin1String("teacher"))
        return "/api/course/queryByTeacher";
    if (list == QLatin1String("student"))
        return "/api/course/queryByStudent";
    return "/api/course/queryByTeachQuality";
}

// Reduces courses to their ids in the order received, so that one comparison checks content, order
// and duplicates.
std::vector<int> idsOf(const std::vector<Course_Info> &courses)
{
    std::vector<int> ids;
    for (const Course_Info &course : courses)
        ids.push_back(course.id);
    return ids;
}

} // namespace

// Some tests read one answer through readList() and compare fields. The others start a request on
// the gate, wait until the log shows the expected signal name, and only then look at what the
// signal carried and what the server was asked. Each test function and each data row gets its own
// server fixture, gate and log.
class TestCourseLists : public QObject
{
    Q_OBJECT

    std::unique_ptr<NetFixture> net;
    // Lives between the other two: created after the fixture it talks to and before the log that
    // is attached to it.
    std::unique_ptr<NetGate> gate;
    std::unique_ptr<SignalLog> log;
    // What the list signals delivered.
    int count = -1;
    // Ids of the delivered courses in signal order.
    std::vector<int> ids;
    // These three hold the arguments of the last teacher or student failure signal. The search
    // list has no failure listener here, so a failed search shows only in the log.
    int failureCode = 0;
    QString failureMessage;
    QString failureId;

    // Must run again for each new gate, because the connections disappear with the gate they were
    // made on.
    void listenToLists()
    {
        // Takes the total from the signal rather than from the size of the list, since the two may
        // differ.
        auto received = [this](int total, const std::vector<Course_Info> &courses) {
            count = total;
            ids = idsOf(courses);
        };
        auto failed = [this](int code, const std::string &msg, const std::string &id) {
            failureCode = code;
            failureMessage = QString::fromStdString(msg);
            failureId = QString::fromStdString(id);
        };
        // With `this` as context object, Qt runs the lambdas in the test object's thread, even
        // when the signal is emitted from a worker. The members they write therefore need no lock.
        connect(gate.get(), &NetGate::signal_http_RequestTeacherClassSucc, this, received);
        connect(gate.get(), &NetGate::signal_http_RequestStudentClassSucc, this, received);
        connect(gate.get(), &NetGate::signal_http_GetTeachQualitySucc, this, received);
        connect(gate.get(), &NetGate::signal_http_RequestTeacherClassFail, this, failed);
        connect(gate.get(), &NetGate::signal_http_RequestStudentClassFail, this, failed);
    }

    // Page index -1 asks for all pages in one request to the gate. The search call takes no page
    // size, yet allPages() expects pageSize=20 from it as well. QVERIFY returns only from this
    // helper, so the caller still goes on to its wait.
    void askForAllPages(const QString &list)
    {
        if (list == QLatin1String("teacher"))
            QVERIFY(gate->DoRequestTeacherClass("T", -1, 20));
        else if (list == QLatin1String("student"))
            QVERIFY(gate->DoRequestStudentClass("T", -1, 20));
        else
            QVERIFY(gate->DoGetTeachQuality("T", -1, "", -1, -1, -1));
    }

private slots:
    // The zone has to be fixed before any start time is turned into text, otherwise the expected
    // times would depend on the machine.
    void initTestCase()
    {
        net_test::fixTimeZone();
        CHttpClient::setTimeoutsForTesting(3000, 3000);
    }

    // Qt Test uses one object for all functions and rows and calls this before each of them, so
    // everything a signal may have written is reset here. The log and the listeners come last
    // because they need the new gate.
    void init()
    {
        net = std::make_unique<NetFixture>();
        gate = std::make_unique<NetGate>();
        log = std::make_unique<SignalLog>(gate.get());
        // -1 cannot be confused with the 0 that an empty list delivers.
        count = -1;
        ids.clear();
        failureCode = 0;
        failureMessage.clear();
        failureId.clear();
        listenToLists();
    }

    // Workers have to finish first, since one still running could reach for the gate or the
    // server. Teardown then reverses init(): the log before the gate it was given, the gate before
    // the fixture.
    void cleanup()
    {
        LUMO_WAIT_VERIFY(!anyWorkerRunning(), lumo_test::kWaitMs, QString());
        log.reset();
        gate.reset();
        net.reset();
    }

    // Each row names a list, the position of a course in its page, and just the fields that should
    // differ from a default Course_Info. "{res}" stands for the resource base address put before a
    // cover. The teacher's empty cover thus becomes the bare base, while rows without a cover key
    // list no cover.
    void listFields_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<int>("index");
        QTest::addColumn<Fields>("changed");

        QTest::newRow("teacher, full") << "teacher" << 0
                                       << Fields{{"id", "1"}, // the low 32 bits of 2^32 + 1
                                                 {"classId", "11"},
                                                 {"period", "3"},
                                                 {"typeDicFk", "5312"},
                                                 {"title", "代数"},
                                                 {"cover", "{res}c/1.png"},
                                                 {"roleType", "5705"},
                                                 {"liveStatusDicFk", "2"},
                                                 {"unshelveDicFk", "1411"},
                                                 {"kaikeStatus", "1"},
                                                 {"startTime", kStart},
                                                 {"endChapterNumber", "4"},
                                                 {"chapterNum", "10"},
                                                 {"mainTeacher", "王老师"},
                                                 {"classStatus", "true"}};
        // Nothing of the course before carries over into the next one.
        QTest::newRow("teacher, sparse") << "teacher" << 1 << Fields{{"id", "2"}, {"cover", "{res}"}};
        // classStatus is sent as 3 and expected as true, where the teacher list needs a 1. See
        // classStatus_data() for the other values.
        QTest::newRow("student, full") << "student" << 0
                                       << Fields{{"id", "21"},
                                                 {"classId", "22"},
                                                 {"period", "2"},
                                                 {"placementStatus", "1"},
                                                 {"typeDicFk", "5311"},
                                                 {"title", "英语"},
                                                 {"cover", "{res}e.png"},
                                                 {"liveStatusDicFk", "3"},
                                                 {"unshelveDicFk", "1410"},
                                                 {"shangkeStatusDicFk", "1313"},
                                                 {"startTime", kStart},
                                                 {"endChapterNumber", "5"},
                                                 {"chapterNum", "9"},
                                                 {"mainTeacher", "李老师"},
                                                 {"classStatus", "true"}};
        // The id "23" and the title 5 have the wrong JSON type and leave their defaults in place,
        // without failing the course or the list. Only classStatus 4 leaves a trace, as
        // buttonStatus 2.
        QTest::newRow("student, mistyped keys") << "student" << 1 << Fields{{"buttonStatus", "2"}};
        // The start is 21:26:40, one hour after kStart, which shows that the time of day is not
        // the one in startDate. The teacher "x" and the type 5310 are in the answer but not among
        // the expected fields.
        QTest::newRow("search, full") << "search" << 0
                                      << Fields{{"id", "31"},
                                                {"classId", "32"},
                                                {"period", "1"},
                                                {"placementStatus", "0"},
                                                {"title", "物理"},
                                                {"cover", "{res}p.png"},
                                                {"liveStatusDicFk", "4"},
                                                {"startTime", "2020-09-13 21:26:40"},
                                                {"endChapterNumber", "2"},
                                                {"chapterNum", "8"},
                                                {"classStatus", "true"}};
        // With startDate absent, startTime alone must not produce a start text.
        QTest::newRow("search, start without day") << "search" << 1 << Fields{{"id", "33"}};
        // Neither course in kPublicPage sends any of these four keys, so the values are set by the
        // reading code itself. They are expected on every public course, even one that carries
        // only an id.
        const Fields publicSet{
            {"placementStatus", "0"}, {"typeDicFk", "5311"}, {"unshelveDicFk", "1410"}, {"shangkeStatusDicFk", "1312"}};
        Fields publicFull = publicSet;
        publicFull.insert(Fields{{"id", "41"},
                                 {"classId", "42"},
                                 {"title", "公开课"},
                                 {"cover", "{res}o.png"},
                                 {"liveStatusDicFk", "1"},
                                 {"startTime", kStart},
                                 {"endChapterNumber", "1"},
                                 {"chapterNum", "3"},
                                 {"mainTeacher", "赵老师"},
                                 {"chapterId", "77"}});
        QTest::newRow("public, full") << "public" << 0 << publicFull;
        Fields publicSparse = publicSet;
        publicSparse.insert("id", "43");
        QTest::newRow("public, sparse") << "public" << 1 << publicSparse;
        // The title and classId sent with course 51 are not expected, only its id.
        QTest::newRow("signed-up, first") << "signed-up" << 0 << Fields{{"id", "51"}};
        // 4294967299 - 4294967296 = 3: the signed-up list also keeps the low 32 bits.
        QTest::newRow("signed-up, wide id") << "signed-up" << 2 << Fields{{"id", "3"}};
    }
    void listFields()
    {
        QFETCH(QString, list);
        QFETCH(int, index);
        QFETCH(Fields, changed);
        // A default answer serves whatever path is called, so this test checks the reading of the
        // answer and not the address.
        net->api.setDefaultAnswer(CannedAnswer::json(fixtureOf(list)));

        const Course_Result result = readList(list);

        QCOMPARE(result.code, 0);
        // Guards the indexing below: a page read too short fails here instead of reading past the
        // end.
        QVERIFY(index < int(result.courses.size()));
        net_test::compareFields(net_test::fieldsOf(result.courses[size_t(index)]), net_test::fieldsOf(Course_Info()),
                                changed, QString::fromStdString(UserCenterInterface::GetInstance()->resourceBase()));
    }

    // The signed-up answer carries no total, so count stays 0 although three courses are read. A
    // caller cannot take 0 to mean an empty list there.
    void listCounts_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("courses");
        QTest::newRow("teacher") << "teacher" << 2 << 2;
        QTest::newRow("search counts totalItem") << "search" << 2 << 2;
        QTest::newRow("signed-up has no count") << "signed-up" << 0 << 3;
    }
    void listCounts()
    {
        QFETCH(QString, list);
        QFETCH(int, count);
        QFETCH(int, courses);
        net->api.setDefaultAnswer(CannedAnswer::json(fixtureOf(list)));
        const Course_Result result = readList(list);
        QCOMPARE(result.count, count);
        QCOMPARE(int(result.courses.size()), courses);
    }

    // The same number means different things per list. For teacher and search, 1 gives true. For
    // the student list 3 gives true and 1 gives false, while 4 gives false and sets buttonStatus
    // to 2. A "1" sent as text counts as false.
    void classStatus_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("classStatus");
        QTest::addColumn<int>("buttonStatus");
        QTest::newRow("teacher 1") << "teacher" << QByteArray("1") << true << 0;
        QTest::newRow("teacher 0") << "teacher" << QByteArray("0") << false << 0;
        QTest::newRow("teacher 3") << "teacher" << QByteArray("3") << false << 0;
        QTest::newRow("teacher as text") << "teacher" << QByteArray("\"1\"") << false << 0;
        QTest::newRow("search 1") << "search" << QByteArray("1") << true << 0;
        QTest::newRow("student 3") << "student" << QByteArray("3") << true << 0;
        QTest::newRow("student 1") << "student" << QByteArray("1") << false << 0;
        QTest::newRow("student 0") << "student" << QByteArray("0") << false << 0;
        QTest::newRow("student 4") << "student" << QByteArray("4") << false << 2;
    }
    void classStatus()
    {
        QFETCH(QString, list);
        QFETCH(QByteArray, value);
        QFETCH(bool, classStatus);
        QFETCH(int, buttonStatus);
        const bool search = list == QLatin1String("search");
        const QByteArray keys = search ? "\"totalItem\":1,\"course\"" : "\"count\":1,\"courses\"";
        // The value is spliced in as raw JSON, which is how a row can send either a number or a
        // quoted text.
        net->api.setDefaultAnswer(
            CannedAnswer::json("{\"status\":0,\"data\":{" + keys + ":[{\"classStatus\":" + value + "}]}}"));
        const Course_Result result = readList(list);
        QCOMPARE(result.courses.size(), size_t(1));
        QCOMPARE(result.courses[0].classStatus, classStatus);
        QCOMPARE(result.courses[0].buttonStatus, buttonStatus);
    }

    // pageItems holds the number of courses on each successive page, and its length is also the
    // number of requests expected. With a count of 45 and 20 per page that is 20 + 20 + 5 in three
    // requests; a count of exactly 20 must not cause a second one.
    void allPages_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<int>("serverCount");
        QTest::addColumn<QList<int>>("pageItems");

        QTest::newRow("teacher, one full page") << "teacher" << 20 << QList<int>{20};
        QTest::newRow("teacher, one more") << "teacher" << 21 << QList<int>{20, 1};
        QTest::newRow("teacher, three pages") << "teacher" << 45 << QList<int>{20, 20, 5};
        QTest::newRow("student, three pages") << "student" << 45 << QList<int>{20, 20, 5};
        // Even an empty list takes one request, since the count is known only from the first
        // answer.
        QTest::newRow("student, empty list") << "student" << 0 << QList<int>{0};
        QTest::newRow("search, one full page") << "search" << 20 << QList<int>{20};
        QTest::newRow("search, three pages") << "search" << 45 << QList<int>{20, 20, 5};
        // The server claims 45 but the second page is empty. The request must end there,
        // successfully, with the 20 courses it has.
        QTest::newRow("an empty page ends the list") << "teacher" << 45 << QList<int>{20, 0};
    }
    void allPages()
    {
        QFETCH(QString, list);
        QFETCH(int, serverCount);
        QFETCH(QList<int>, pageItems);
        // Ids run on across pages, so the joined list must read 1, 2, 3 and so on without gaps or
        // repeats.
        int nextId = 1;
        for (int items : pageItems) {
            net->api.queueAnswer("GET", pathOf(list), CannedAnswer::json(coursePage(list, serverCount, items, nextId)));
            nextId += items;
        }
        // A page asked for beyond those fails the request.
        net->api.setAnswer("GET", pathOf(list), CannedAnswer::json(R"({"status":500,"msg":"too far"})"));

        // The call only starts the work. Waiting for the first logged signal is what makes the
        // checks below meaningful.
        askForAllPages(list);
        LUMO_WAIT_COMPARE(log->names.size(), 1, lumo_test::kWaitMs);

        QVERIFY2(log->names.first().endsWith(QLatin1String("Succ")), qPrintable(log->names.first()));
        // The total delivered is the server's, not the number gathered: in the empty-page row it
        // is 45 with only 20 ids.
        QCOMPARE(count, serverCount);
        // nextId is one past the last id handed out, so three pages of 20, 20 and 5 leave it at 46
        // and 45 ids are expected.
        std::vector<int> expected(size_t(nextId - 1));
        std::iota(expected.begin(), expected.end(), 1);
        QCOMPARE(ids, expected); // in page order
        const auto requests = net->api.requests();
        QCOMPARE(requests.size(), pageItems.size());
        // Page indexes start at 1, and the pages must be asked for in order.
        for (int i = 0; i < requests.size(); ++i)
            QVERIFY2(requests[i].query.endsWith("&pageIndex=" + QByteArray::number(i + 1) + "&pageSize=20"),
                     requests[i].query.constData());
    }

    // A count of 2,000,000,000 at 20 per page would mean 100,000,000 requests. The run has to stop
    // after 100 pages and still report success, with the server's count unchanged and 100 * 20 =
    // 2000 courses.
    void aBogusCountStopsAtThePageCap()
    {
        // This one answer is served for every page, so the ids repeat and only their number is
        // checked. The count still fits a 32-bit int.
        net->api.setAnswer("GET", pathOf("teacher"), CannedAnswer::json(coursePage("teacher", 2000000000, 20, 1)));
        QVERIFY(gate->DoRequestTeacherClass("T", -1, 20));
        // A hundred requests in a row need more time than the usual wait allows.
        QTRY_COMPARE_WITH_TIMEOUT(log->names, QStringList{"signal_http_RequestTeacherClassSucc"}, 60000);
        QCOMPARE(net->api.requestCount(), 100);
        QCOMPARE(count, 2000000000);
        QCOMPARE(int(ids.size()), 100 * 20);
    }

    // Only teacher and student appear because the search call has no page size to pass.
    void allPagesRefusesANonPositivePageSize_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<int>("pageSize");
        QTest::newRow("teacher, 0") << "teacher" << 0;
        QTest::newRow("student, negative") << "student" << -5;
    }
    // The gate accepts the call and returns true; the refusal arrives later as the failure signal
    // with code -3. Nothing may have been sent to the server by then.
    void allPagesRefusesANonPositivePageSize()
    {
        QFETCH(QString, list);
        QFETCH(int, pageSize);
        if (list == QLatin1String("teacher"))
            QVERIFY(gate->DoRequestTeacherClass("T", -1, pageSize));
        else
            QVERIFY(gate->DoRequestStudentClass("T", -1, pageSize));
        LUMO_WAIT_COMPARE(log->names.size(), 1, lumo_test::kWaitMs);
        QVERIFY(log->names.first().endsWith(QLatin1String("Fail")));
        QCOMPARE(failureCode, -3);
        QVERIFY(!failureMessage.isEmpty());
        QCOMPARE(net->api.requestCount(), 0);
    }

    // The first page arrives in full, yet only the failure is signalled, with the code, text and
    // message id of the second answer. The two requests show that the third page, due for a count
    // of 45, is no longer asked for.
    void aFailedLaterPageDiscardsTheEarlierOnes()
    {
        net->api.queueAnswer("GET", pathOf("student"), CannedAnswer::json(coursePage("student", 45, 20, 1)));
        net->api.queueAnswer("GET", pathOf("student"),
                             CannedAnswer::json(R"({"status":500,"msg":"忙","messageId":"M2"})"));
        QVERIFY(gate->DoRequestStudentClass("T", -1, 20));
        LUMO_WAIT_COMPARE(log->names, QStringList{"signal_http_RequestStudentClassFail"}, lumo_test::kWaitMs);
        QCOMPARE(failureCode, 500);
        QCOMPARE(failureMessage, QStringLiteral("忙"));
        QCOMPARE(failureId, QStringLiteral("M2"));
        QCOMPARE(net->api.requestCount(), 2);
    }

    // Status 6101 is reported through its own signal. Comparing the whole list of names shows that
    // neither a success nor a failure signal of the search came before it.
    void aDisabledAccountOnALaterPageEndsWithThatAlone()
    {
        net->api.queueAnswer("GET", pathOf("search"), CannedAnswer::json(coursePage("search", 45, 20, 1)));
        net->api.queueAnswer("GET", pathOf("search"), CannedAnswer::json(R"({"status":6101,"msg":"封号"})"));
        QVERIFY(gate->DoGetTeachQuality("T", -1, "", -1, -1, -1));
        LUMO_WAIT_COMPARE(log->names, QStringList{"signal_http_DisableAccount"}, lumo_test::kWaitMs);
        QCOMPARE(net->api.requestCount(), 2);
    }

    // An explicit page index fetches that page alone, even though the count of 45 points to more.
    // The ids 41 to 45 are what a third page holds after two pages of 20.
    void onePageIsAskedAsGiven()
    {
        net->api.setAnswer("GET", pathOf("student"), CannedAnswer::json(coursePage("student", 45, 5, 41)));
        // The capture has to exist before the request starts, or the line logged by the worker
        // could be missed.
        lumo_test::LogCapture lines;
        QVERIFY(gate->DoRequestStudentClass("T", 3, 20));
        LUMO_WAIT_COMPARE(log->names, QStringList{"signal_http_RequestStudentClassSucc"}, lumo_test::kWaitMs);
        // The pagesize in this line is the number of courses received, 5, not the 20 that were
        // asked for.
        QVERIFY(lines.contains(QStringLiteral("CFunctionThread:: RequestStudentClass..Func Success...  totalcount = 45 "
                                              "pagesize=5  pageindex = 3  //function_thread_courses.cpp:"
                                              "RequestStudentClass()#")));
        QCOMPARE(count, 45);
        QCOMPARE(ids, (std::vector<int>{41, 42, 43, 44, 45}));
        QCOMPARE(net->api.requests().first().query, QByteArray("token=T&terminalType=1&pageIndex=3&pageSize=20"));
    }

    // Here the signal hands over a complete Course_Result instead of a total and a list, so the
    // test needs its own listener.
    void publicListCarriesTheWholePage()
    {
        net->api.setAnswer("GET", "/api/course/qryPublicCourse", CannedAnswer::json(kPublicPage));
        Course_Result page;
        connect(gate.get(), &NetGate::signal_http_GetStudentPublicClassSucc, this,
                [&](const Course_Result &result) { page = result; });
        QVERIFY(gate->DoGetStudentPublicClass("", 1, 20));
        LUMO_WAIT_COMPARE(log->names, QStringList{"signal_http_GetStudentPublicClassSucc"}, lumo_test::kWaitMs);
        QCOMPARE(page.count, 2);
        QCOMPARE(idsOf(page.courses), (std::vector<int>{41, 43}));
    }

    // A non-zero status leads to the failure signal even when the answer also has a data object
    // with a count. The signal name ends in "Failed", not "Fail" as for the teacher and student
    // lists.
    void publicListRefusal()
    {
        net->api.setAnswer("GET", "/api/course/qryPublicCourse",
                           CannedAnswer::json(R"({"status":3,"msg":"no","messageId":"P","data":{"count":5}})"));
        QVERIFY(gate->DoGetStudentPublicClass("k", 1, 20));
        LUMO_WAIT_COMPARE(log->names, QStringList{"signal_http_GetStudentPublicClassFailed"}, lumo_test::kWaitMs);
    }

    // Each entry becomes a link built from its id. A numeric 123 gives the main address plus
    // /course/123, while the id "124" sent as text gives an empty link but keeps its title. A
    // numeric title reads as empty. No entry is dropped, so all three arrive in order.
    void hotCourses()
    {
        net->api.setAnswer("GET", "/api/recommend/queryHostCourse",
                           CannedAnswer::json(R"({"status":0,"data":{"list":[{"id":123,"title":"热门"},
                                                 {"id":"124","title":"no id"},{"title":7}]}})"));
        std::list<Course_Link> links;
        connect(gate.get(), &NetGate::signal_http_QueryHotCourseSucc, this,
                [&](const std::list<Course_Link> &received) { links = received; });
        QVERIFY(gate->DoQueryHotCourse());
        LUMO_WAIT_COMPARE(log->names, QStringList{"signal_http_QueryHotCourseSucc"}, lumo_test::kWaitMs);
        QCOMPARE(links.size(), size_t(3));
        auto it = links.begin();
        QCOMPARE(it->link, net->mainUrl("/course/123"));
        QCOMPARE(QString::fromStdString(it->title), QStringLiteral("热门"));
        ++it;
        QCOMPARE(it->link, std::string());
        QCOMPARE(it->title, std::string("no id"));
        ++it;
        QCOMPARE(it->title, std::string());
    }

    // Any non-zero status will do here; 9 has to end in the failure signal alone.
    void hotCoursesRefusal()
    {
        net->api.setAnswer("GET", "/api/recommend/queryHostCourse", CannedAnswer::json(R"({"status":9,"msg":"x"})"));
        QVERIFY(gate->DoQueryHotCourse());
        LUMO_WAIT_COMPARE(log->names, QStringList{"signal_http_QueryHotCourseFail"}, lumo_test::kWaitMs);
    }
};

// Provides main() with an event loop but no GUI. The .moc include after it is needed because the
// Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestCourseLists)
#include "tst_course_lists.moc"
