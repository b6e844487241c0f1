// A course in depth: the course part, its chapters with their videos, the
// student's school and class periods, and the chapters of one class period.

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
using net_test::Fields;
using net_test::NetFixture;
using net_test::SignalLog;
using NetGateHelper::Course_Info;
using NetGateHelper::User_Chapter_Info;
using NetGateHelper::Video_Info;

namespace {

// One course as both details carry it; each detail reads its own keys.
const QByteArray kCourse = R"({"status":0,"data":{"course":{
  "id":61,"classId":62,"period":2,"buttonStatus":1,"placementStatus":1,"title":"化学","cover":"h.png",
  "typeDicFk":5310,"roleType":"2","liveStatusDicFk":"6101","price":"99.00","schoolName":"一中",
  "unshelveDicFk":1410,"shangkeStatusDicFk":1313,"startTimeMills":1600000000000,"endChapterNumber":1,
  "chapterNum":2,"mainTeacher":"钱老师","supervisoryTelephone":"110","classStatus":1,
  "schoolVOs":{"id":5,"sign":"s","logo":"l","name":"n","intro":"i","phone":"p"},
  "simpleCourseChapterList":[{"courseId":61,"classId":62,"period":2,"startDate":1600000000000,
                              "endDate":1602592000000},{"period":"3"}],
  "courseChapter":[
    {"createTime":1600000000000,"startDate":1600000000000,"courseIdFk":61,"classId":62,"endTime":1600003600000,
     "startTime":1600000000000,"id":71,"title":"第一章","liveStatusDicFk":3,"userIdFk":"u1","hideFlag":2,
     "vedios":[{"videoId":81,"courseId":61,"chapterId":71,"videoName":"回放","covers":"v.png","startTime":90000,
                "type":"mp4","playUrlLd":"ld","playUrlSd":"sd","playUrlHd":"hd","ossUrl":"oss","ctreateTime":"c",
                "modifyTime":"m"},
               {"covers":""}]},
    {"id":72,"vedios":{"videoId":1}}]}}})";

// The chapter comes without a course around it and with hideFlag 1, so a test can show that this
// request passes on neither a course title nor the flag.
const QByteArray kChapters = R"({"status":0,"data":{"chapters":[
  {"id":91,"title":"第二章","startTime":1600000000000,"hideFlag":1,"vedios":[]}]}})";

// Spells a chapter out as text under its member names, so that it can be compared with a default
// one field by field. Of the videos only the number is kept; their contents go through the other
// overload. A member added to the struct stays untested until it gets a line here.
Fields fieldsOf(const User_Chapter_Info &c)
{
    using net_test::text;
    return Fields{{"createTime", text(c.createTime)},
                  {"startDate", text(c.startDate)},
                  {"courseIdFk", QString::number(c.courseIdFk)},
                  {"classId", QString::number(c.classId)},
                  {"endTime", text(c.endTime)},
                  {"startTime", text(c.startTime)},
                  {"id", QString::number(c.id)},
                  {"title", text(c.title)},
                  {"liveStatusDicFk", QString::number(c.liveStatusDicFk)},
                  {"userIdFk", text(c.userIdFk)},
                  {"courseTitle", text(c.courseTitle)},
                  {"videos", QString::number(c.videos.size())},
                  {"spareText1", text(c.spareText1)},
                  {"spareText2", text(c.spareText2)},
                  {"hideFlag", c.hideFlag ? "true" : "false"}};
}

Fields fieldsOf(const Video_Info &v)
{
    using net_test::text;
    return Fields{{"videoId", QString::number(v.videoId)},
                  {"courseId", QString::number(v.courseId)},
                  {"chapterId", QString::number(v.chapterId)},
                  {"videoName", text(v.videoName)},
                  {"covers", text(v.covers)},
                  {"startTime", text(v.startTime)},
                  {"type", text(v.type)},
                  {"playUrlLd", text(v.playUrlLd)},
                  {"playUrlSd", text(v.playUrlSd)},
                  {"playUrlHd", text(v.playUrlHd)},
                  {"ossUrl", text(v.ossUrl)},
                  {"ctreateTime", text(v.ctreateTime)},
                  {"modifyTime", text(v.modifyTime)}};
}

// Expected values write this prefix as {res}, because it comes from the running interface and not
// from the answer: h.png in the answer has to come out as the prefix followed by h.png.
QString resourceBase()
{
    return QString::fromStdString(UserCenterInterface::GetInstance()->resourceBase());
}

// Calls the interface directly and gets the result on return, so no signal is awaited. The
// teacher's request takes course 61 and class 62, the student's the course alone; any kind besides
// teacher means student. The result is new on each call, so members the answer does not fill still
// show their initial values.
Course_Detail_Result readDetail(const QString &kind)
{
    Course_Detail_Result result;
    if (kind == QLatin1String("teacher"))
        UserCenterInterface::GetInstance()->getByTeacher("T", 61, 62, result);
    else
        UserCenterInterface::GetInstance()->getByStudent("T", 61, result);
    return result;
}

} // namespace

// Two layers are tested here. Through readDetail the tests look at how the teacher's and the
// student's detail read an answer, often the shared kCourse; detailsThroughNetGate then checks
// that the outcomes reach the right signals. The Fields tables list only what should differ from a
// default object, so a field filled by mistake fails just as one left out does.
class TestCourseDetails : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The answers carry milliseconds since 1970, but the expected texts are local times eight
        // hours east of UTC. Without a fixed zone 1600000000000 would give another hour, and in
        // some places another day, on a machine elsewhere.
        net_test::fixTimeZone();
        CHttpClient::setTimeoutsForTesting(3000, 3000);
    }

    // Runs after each test and each table row. A worker still busy from one row could otherwise
    // run on into the next row and its fixture.
    void cleanup() { LUMO_WAIT_VERIFY(!anyWorkerRunning(), lumo_test::kWaitMs, QString()); }

    void coursePart_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<Fields>("changed");
        // What both details read from kCourse. startTimeMills 1600000000000 is 2020-09-13 12:26:40
        // UTC and so 20:26:40 in the fixed zone; classStatus 1 becomes true; the live state
        // arrives as the text "6101" and is read as a number.
        const Fields common{{"id", "61"},
                            {"period", "2"},
                            {"title", "化学"},
                            {"cover", "{res}h.png"},
                            {"typeDicFk", "5310"},
                            {"liveStatusDicFk", "6101"},
                            {"price", "99.00"},
                            {"schoolName", "一中"},
                            {"unshelveDicFk", "1410"},
                            {"shangkeStatusDicFk", "1313"},
                            {"startTime", "2020-09-13 20:26:40"},
                            {"endChapterNumber", "1"},
                            {"chapterNum", "2"},
                            {"mainTeacher", "钱老师"},
                            {"classStatus", "true"}};
        Fields teacher = common;
        // The teacher's detail adds only roleType. kCourse also holds classId, the button state
        // and the school, and since they are not listed here they must stay at their initial
        // values.
        teacher.insert("roleType", "2");
        QTest::newRow("teacher") << "teacher" << teacher;
        Fields student = common;
        // The reverse holds for the student: roleType is not listed although the answer has it.
        // The entry periods is the length of simpleCourseChapterList, which has two elements.
        student.insert(Fields{{"classId", "62"},
                              {"buttonStatus", "1"},
                              {"placementStatus", "1"},
                              {"supervisoryTelephone", "110"},
                              {"school.id", "5"},
                              {"school.sign", "s"},
                              {"school.logo", "l"},
                              {"school.name", "n"},
                              {"school.intro", "i"},
                              {"school.phone", "p"},
                              {"periods", "2"}});
        QTest::newRow("student") << "student" << student;
    }
    void coursePart()
    {
        QFETCH(QString, kind);
        QFETCH(Fields, changed);
        NetFixture net;
        net.api.setDefaultAnswer(CannedAnswer::json(kCourse));
        const Course_Detail_Result result = readDetail(kind);
        QCOMPARE(result.code, 0);
        net_test::compareFields(net_test::fieldsOf(result.course), net_test::fieldsOf(Course_Info()), changed,
                                resourceBase());
    }

    void classPeriods()
    {
        NetFixture net;
        net.api.setDefaultAnswer(CannedAnswer::json(kCourse));
        const Course_Detail_Result result = readDetail(QStringLiteral("student"));
        const auto &periods = result.course.simpleCourseChapterList;
        QCOMPARE(periods.size(), size_t(2));
        QCOMPARE(periods[0].courseId, 61);
        QCOMPARE(periods[0].classId, 62);
        QCOMPARE(periods[0].period, 2);
        // The dates of a period are written with dots. endDate is 2592000 seconds, exactly 30
        // days, after startDate, which leads from 13 September to 13 October.
        QCOMPARE(periods[0].startDate, std::string("2020.09.13"));
        QCOMPARE(periods[0].endDate, std::string("2020.10.13"));
        QCOMPARE(periods[1].period, -1); // given as text
        QCOMPARE(periods[1].startDate, std::string());
    }

    void aBareCourseKeepsItsInitialParts()
    {
        NetFixture net;
        net.api.setDefaultAnswer(CannedAnswer::json(R"({"status":0,"data":{"course":{"id":1}}})"));
        const Course_Detail_Result result = readDetail(QStringLiteral("student"));
        // With only an id in the answer everything else, the school and the periods included, must
        // equal a default Course_Info.
        net_test::compareFields(net_test::fieldsOf(result.course), net_test::fieldsOf(Course_Info()),
                                Fields{{"id", "1"}}, resourceBase());
        QVERIFY(result.chapters.empty());
    }

    // Numbers the server sends as text, and texts it sends as numbers.
    void textualNumbers_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<int>("roleType");
        QTest::addColumn<int>("liveStatus");
        // For the teacher roleType must be text. As the number 2 it is passed over and the initial
        // 5706 stays. Text is read by its leading digits: "12x" gives 12, "x" gives 0, and
        // "99999999999" is held at INT_MAX. So 5706 here means not read, and 0 means read without
        // finding a number.
        QTest::newRow("teacher roleType text") << "teacher" << QByteArray("roleType") << QByteArray("\"2\"") << 2 << 0;
        QTest::newRow("teacher roleType number") << "teacher" << QByteArray("roleType") << QByteArray("2") << 5706 << 0;
        QTest::newRow("teacher roleType digits first")
            << "teacher" << QByteArray("roleType") << QByteArray("\"12x\"") << 12 << 0;
        QTest::newRow("teacher roleType no number")
            << "teacher" << QByteArray("roleType") << QByteArray("\"x\"") << 0 << 0;
        QTest::newRow("teacher roleType huge")
            << "teacher" << QByteArray("roleType") << QByteArray("\"99999999999\"") << INT_MAX << 0;
        // The student's detail does not read roleType, so the same text leaves 5706.
        QTest::newRow("student roleType text")
            << "student" << QByteArray("roleType") << QByteArray("\"2\"") << 5706 << 0;
        // The live state follows a stricter rule: it must be text, and a number as a whole. "6101"
        // is taken, while the number 6101 and the text "6x" both leave 0, although roleType
        // accepts digits followed by a letter.
        QTest::newRow("live state text") << "student" << QByteArray("liveStatusDicFk") << QByteArray("\"6101\"") << 5706
                                         << 6101;
        QTest::newRow("live state number")
            << "teacher" << QByteArray("liveStatusDicFk") << QByteArray("6101") << 5706 << 0;
        QTest::newRow("live state no number")
            << "student" << QByteArray("liveStatusDicFk") << QByteArray("\"6x\"") << 5706 << 0;
    }
    void textualNumbers()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, value);
        QFETCH(int, roleType);
        QFETCH(int, liveStatus);
        NetFixture net;
        // The value goes in as it stands, so a row decides by its own quotes whether the server
        // sends text or a number: the first row makes the course {"roleType":"2"}, the second
        // {"roleType":2}.
        net.api.setDefaultAnswer(
            CannedAnswer::json(R"({"status":0,"data":{"course":{")" + key + R"(":)" + value + "}}}"));
        const Course_Detail_Result result = readDetail(kind);
        QCOMPARE(result.course.roleType, roleType);
        QCOMPARE(result.course.liveStatusDicFk, liveStatus);
    }

    void chapters_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("index");
        QTest::addColumn<Fields>("changed");
        // The same 1600000000000 takes two forms: createTime and startDate keep the day, startTime
        // only hour and minute. endTime is 3600 seconds later, hence 21:26. courseTitle is not in
        // the chapter's own data; it is taken from the title of the course around it.
        const Fields first{{"createTime", "2020-09-13"},
                           {"startDate", "2020-09-13"},
                           {"courseIdFk", "61"},
                           {"classId", "62"},
                           {"endTime", "21:26"},
                           {"startTime", "20:26"},
                           {"id", "71"},
                           {"title", "第一章"},
                           {"liveStatusDicFk", "3"},
                           {"userIdFk", "u1"},
                           {"courseTitle", "化学"},
                           {"videos", "2"}};
        Fields teacherFirst = first;
        teacherFirst.insert("hideFlag", "true");
        QTest::newRow("teacher, first") << "teacher" << 0 << teacherFirst;
        // The vedios value is an object here and counts as no videos, but the chapter itself is
        // kept and still gets the course title.
        QTest::newRow("teacher, videos not a list") << "teacher" << 1 << Fields{{"id", "72"}, {"courseTitle", "化学"}};
        // Read from the same chapter, whose hideFlag of 2 became true for the teacher; here the
        // flag must stay at its initial value.
        QTest::newRow("student, first has no hide flag") << "student" << 0 << first;
    }
    void chapters()
    {
        QFETCH(QString, kind);
        QFETCH(int, index);
        QFETCH(Fields, changed);
        NetFixture net;
        net.api.setDefaultAnswer(CannedAnswer::json(kCourse));
        const Course_Detail_Result result = readDetail(kind);
        QCOMPARE(result.chapters.size(), size_t(2));
        net_test::compareFields(fieldsOf(result.chapters[size_t(index)]), fieldsOf(User_Chapter_Info()), changed,
                                resourceBase());
    }

    void videos_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<Fields>("changed");
        // 90000 hundredths are 900 seconds after 1970, 08:15:00 eight hours east.
        QTest::newRow("full") << 0 << Fields{{"videoId", "81"},     {"courseId", "61"},       {"chapterId", "71"},
                                             {"videoName", "回放"}, {"covers", "{res}v.png"}, {"startTime", "08:15:00"},
                                             {"type", "mp4"},       {"playUrlLd", "ld"},      {"playUrlSd", "sd"},
                                             {"playUrlHd", "hd"},   {"ossUrl", "oss"},        {"ctreateTime", "c"},
                                             {"modifyTime", "m"}};
        // An empty cover must not become the bare resource prefix, which would look like an
        // address. The missing startTime likewise stays as it was and is not turned into a time.
        QTest::newRow("empty cover stays empty") << 1 << Fields();
    }
    void videos()
    {
        QFETCH(int, index);
        QFETCH(Fields, changed);
        NetFixture net;
        net.api.setDefaultAnswer(CannedAnswer::json(kCourse));
        const Course_Detail_Result result = readDetail(QStringLiteral("teacher"));
        QCOMPARE(result.chapters.size(), size_t(2));
        const auto &videos = result.chapters[0].videos;
        QCOMPARE(videos.size(), size_t(2));
        net_test::compareFields(fieldsOf(videos[size_t(index)]), fieldsOf(Video_Info()), changed, resourceBase());
    }

    void aRefusalReadsNothing()
    {
        NetFixture net;
        QByteArray refused = kCourse;
        // Only the outer status matches the quoted pattern; classStatus and buttonStatus differ.
        // The full course stays in the answer, so the id of 0 and the empty chapters below show
        // that the refusal stops the reading, not that there was nothing to read.
        refused.replace(R"("status":0)", R"("status":4,"msg":"无权","messageId":"D4")");
        net.api.setDefaultAnswer(CannedAnswer::json(refused));
        const Course_Detail_Result result = readDetail(QStringLiteral("teacher"));
        QCOMPARE(result.code, 4);
        QCOMPARE(QString::fromStdString(result.msg), QStringLiteral("无权"));
        QCOMPARE(result.messageId, std::string("D4"));
        QCOMPARE(result.course.id, 0);
        QVERIFY(result.chapters.empty());
    }

    // Each detail request reaches its own NetGate signals.
    void detailsThroughNetGate_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("signal");
        QTest::addColumn<int>("courseId");
        QTest::addColumn<int>("chapters");
        const QByteArray refusal = R"({"status":4,"msg":"no"})";
        QTest::newRow("teacher") << "teacher" << kCourse << "signal_http_GetTeacherClassDetailSucc" << 61 << 2;
        QTest::newRow("teacher refused") << "teacher" << refusal << "signal_http_GetTeacherClassDetailFailed" << 0 << 0;
        QTest::newRow("student") << "student" << kCourse << "signal_http_GetStudentClassDetailSucc" << 61 << 2;
        QTest::newRow("student refused") << "student" << refusal << "signal_http_GetStudentClassDetailFailed" << 0 << 0;
        // The chapters signal brings no course, so the one declared in the test keeps its initial
        // id 0.
        QTest::newRow("chapters") << "chapters" << kChapters << "signal_http_GetChapterInfoSucc" << 0 << 1;
        QTest::newRow("no chapters") << "chapters" << QByteArray(R"({"status":0,"data":{"chapters":[]}})")
                                     << "signal_http_GetChapterInfoSucc" << 0 << 0;
        QTest::newRow("chapters refused") << "chapters" << refusal << "signal_http_GetChapterInfoFailed" << 0 << 0;
        // Status 6101 goes to the account signal in place of GetChapterInfoFailed, and the log
        // must hold that signal alone.
        QTest::newRow("disabled") << "chapters" << QByteArray(R"({"status":6101,"msg":"off"})")
                                  << "signal_http_DisableAccount" << 0 << 0;
    }
    void detailsThroughNetGate()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, answer);
        QFETCH(QString, signal);
        QFETCH(int, courseId);
        QFETCH(int, chapters);
        NetFixture net;
        net.api.setDefaultAnswer(CannedAnswer::json(answer));
        NetGate gate;
        SignalLog log(&gate);
        Course_Info course;
        std::vector<User_Chapter_Info> received;
        auto detail = [&](const Course_Info &c, const std::vector<User_Chapter_Info> &list) {
            course = c;
            received = list;
        };
        connect(&gate, &NetGate::signal_http_GetTeacherClassDetailSucc, this, detail);
        connect(&gate, &NetGate::signal_http_GetStudentClassDetailSucc, this, detail);
        connect(&gate, &NetGate::signal_http_GetChapterInfoSucc, this,
                [&](const std::vector<User_Chapter_Info> &list) { received = list; });

        if (kind == QLatin1String("teacher"))
            QVERIFY(gate.DoGetTeacherClassDetail("T", 61, 62));
        else if (kind == QLatin1String("student"))
            QVERIFY(gate.DoGetStudentClassDetail("T", 61));
        else
            QVERIFY(gate.DoGetChapterInfo(61, 62));
        LUMO_WAIT_COMPARE(log.names, QStringList{signal}, lumo_test::kWaitMs);

        QCOMPARE(course.id, courseId);
        QCOMPARE(int(received.size()), chapters);
        if (kind == QLatin1String("chapters") && chapters == 1) {
            QCOMPARE(received[0].id, 91);
            QCOMPARE(received[0].startTime, std::string("20:26"));
            QVERIFY(!received[0].hideFlag); // only the teacher's detail carries it
            // This answer has no course around its chapters, so there is no title to copy.
            QCOMPARE(received[0].courseTitle, std::string());
        }
    }
};

QTEST_GUILESS_MAIN(TestCourseDetails)
#include "tst_course_details.moc"
