// The home window's course pages: how the web API's records become the home
// window's, and how both course lists page through the server.

#include "courses/course_records.h"
#include "shell_fixture.h"

#include <home_frame/home_frame.h>
#include <net_gate/net_gate.h>

#include <test_support/wait_for.h>

#include <QApplication>
#include <QLabel>
#include <QUrlQuery>
#include <QtTest>

using namespace shell_test;
using namespace course_records;

namespace {

// Builds a record with just the four fields the conversions branch on. The defaults (type 5310,
// shelving code 0) give a course that is neither live nor public and stays in both lists, so a
// test names only what it changes.
NetGateHelper::Course_Info course(int id, int liveStatus = 0, int type = 5310, int unshelve = 0)
{
    NetGateHelper::Course_Info info;
    info.id = id;
    info.liveStatusDicFk = liveStatus;
    info.typeDicFk = type;
    info.unshelveDicFk = unshelve;
    return info;
}

// The date and the time are separate fields here; toChapters joins them and cuts the seconds,
// giving "2018-06-11 19:30". The default class 3 differs from the classes 30 and 99 that
// chapters() checks for.
NetGateHelper::User_Chapter_Info chapter(int id, int courseId, int liveStatus = 0, int classId = 3)
{
    NetGateHelper::User_Chapter_Info info;
    info.id = id;
    info.courseIdFk = courseId;
    info.classId = classId;
    info.liveStatusDicFk = liveStatus;
    info.title = "第" + std::to_string(id) + "讲";
    info.startDate = "2018-06-11";
    info.startTime = "19:30:00";
    return info;
}

// Keeps the list's order, so a comparison checks the order of the converted courses as well as
// which ones were kept.
QList<int> ids(const QList<LessonWigetHelper::CourseStruct> &courses)
{
    QList<int> out;
    for (const auto &c : courses)
        out << c.courseId;
    return out;
}

// The total is independent of how many courses the page holds. coursePage(21, 1, 1) gives a count
// of 21 and the single course {"id":1}, so a test can drive the paging by the total with tiny
// pages.
QByteArray coursePage(int total, int firstId, int count)
{
    QByteArray list;
    for (int i = 0; i < count; ++i)
        list += (i ? "," : "") + QByteArray(R"({"id":)") + QByteArray::number(firstId + i) + "}";
    return R"({"status":0,"data":{"count":)" + QByteArray::number(total) + R"(,"courses":[)" + list + "]}}";
}

// A missing key gives an empty string, so an absent parameter and an empty one look the same to
// the caller.
QString queryValue(const lumo_test::RecordedRequest &request, const char *key)
{
    return QUrlQuery(QString::fromLatin1(request.query)).queryItemValue(QLatin1String(key));
}

// Searches every widget of the process, hidden ones included, for a label whose text contains the
// given text. A window left over from an earlier data row would be found too, so callers depend on
// the teardown between rows.
bool labelShows(const QString &text)
{
    for (QWidget *widget : QApplication::allWidgets()) {
        if (auto *label = qobject_cast<QLabel *>(widget); label && label->text().contains(text))
            return true;
    }
    return false;
}

constexpr const char *kOwnCourses = "/api/course/queryByStudent";
constexpr const char *kPublicCourses = "/api/course/qryPublicCourse";

} // namespace

class CoursesTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<ShellFixture> shell;
    // Set afresh by init() for every test function and data row; this class does not delete it.
    MainApapter *adapter = nullptr;

    // The page numbers asked of `path`, in order.
    QStringList pagesAsked(const char *path, const char *key = nullptr) const
    {
        // Requests to other paths are skipped and the order of sending is kept. With a key, its
        // value is joined on, so page 2 of a search for math reads "2/math".
        QStringList pages;
        for (const auto &request : shell->api.requests()) {
            if (request.path == path)
                pages << queryValue(request, "pageIndex") + (key ? "/" + queryValue(request, key) : QString());
        }
        return pages;
    }

private slots:
    void init()
    {
        // One day, 86,400,000 ms, which still fits an int. The launch tick sends requests of its
        // own; pushing it out of the test's life lets the tests take requests().at(0) as the
        // course request.
        MainApapter::setLaunchDelayForTesting(24 * 3600 * 1000);
        shell = std::make_unique<ShellFixture>();
        adapter = adapterWithSeams(std::make_shared<ScriptedTips::State>(),
                                   std::make_shared<QVector<RecordingLauncher::Start>>());
        // The token must be there before a test emits anything: ownCoursePaging looks for
        // token=tok in the query of the first request.
        MainApapterTestAccess::userSelf(*adapter)->token = QStringLiteral("tok");
    }
    // Qt Test calls this after a failed test too, so a row that stops early does not leave its
    // fixture to the next one.
    void cleanup() { shell.reset(); }

    void courseFields()
    {
        // Status 6101 and type 5311 are the live and public codes, as statusCodes() checks.
        NetGateHelper::Course_Info in = course(7, 6101, 5311);
        in.cover = "http://127.0.0.1/c.png";
        in.title = "代数";
        in.startTime = "2018-06-11 19:30:00";
        in.mainTeacher = "王老师";
        in.chapterNum = 12;
        in.endChapterNumber = 4;
        in.classStatus = true;
        in.placementStatus = 3;
        in.period = 9;
        in.classId = 77;
        in.buttonStatus = 2;
        // The values of an entry are course, period, class, start and end. The two entries differ
        // in all but the course, so a swapped field or a wrong entry shows in the checks of
        // periods[1].
        in.simpleCourseChapterList = {{7, 2, 70, "2018.06.01", "2018.07.01"}, {7, 3, 71, "2018.08.01", "2018.09.01"}};
        // The second argument asks for the periods; without it the same record converts to an
        // empty period list, as the last check of this test shows.
        const LessonWigetHelper::CourseStruct out = toCourse(in, true);
        QCOMPARE(out.courseId, 7);
        QCOMPARE(out.coverUrl, QStringLiteral("http://127.0.0.1/c.png"));
        QCOMPARE(out.title, QStringLiteral("代数"));
        QCOMPARE(out.startTime, QStringLiteral("2018-06-11 19:30:00"));
        QCOMPARE(out.mainTeacher, QStringLiteral("王老师"));
        // liveState stays 0 although the record's status is 6101; for a course, living carries
        // that status. The extra parentheses keep the commas inside the braces from splitting the
        // macro's arguments.
        QCOMPARE((QList<int>{out.chapterNum, out.endChapterNumber, out.liveState, out.stateCode}),
                 (QList<int>{12, 4, 0, 2}));
        QVERIFY(out.classFinished);
        QCOMPARE(out.placementStatus, 3);
        QCOMPARE(out.period, QStringLiteral("9"));
        QCOMPARE(out.classId, 77);
        QCOMPARE(out.buttonStatus, 2);
        // Has to come before periods[1] is read: a failed QCOMPARE leaves the function, so the
        // index is in range below.
        QCOMPARE(out.periods.size(), 2);
        QCOMPARE(out.periods[1].startDate, QStringLiteral("2018.08.01"));
        QCOMPARE(out.periods[1].endDate, QStringLiteral("2018.09.01"));
        QCOMPARE(out.periods[1].classId, 71);
        QCOMPARE(out.periods[1].period, QStringLiteral("3"));
        QCOMPARE(out.periods[1].courseId, 7);
        QVERIFY(toCourse(in).periods.isEmpty()); // course lists carry no periods
    }

    void statusCodes_data()
    {
        QTest::addColumn<int>("liveStatus");
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("living");
        QTest::addColumn<bool>("isPublic");
        QTest::newRow("live public") << 6101 << 5311 << true << true;
        QTest::newRow("ended paid") << 6102 << 5310 << false << false;
        // A type that is neither 5310 nor 5311 must not count as public, and status 0 must not
        // count as live.
        QTest::newRow("other type") << 0 << 5312 << false << false;
    }
    void statusCodes()
    {
        QFETCH(int, liveStatus);
        QFETCH(int, type);
        QFETCH(bool, living);
        QFETCH(bool, isPublic);
        const LessonWigetHelper::CourseStruct out = toCourse(course(1, liveStatus, type));
        QCOMPARE(out.living, living);
        QCOMPARE(out.isPublic, isPublic);
    }

    // Courses off sale or without an id leave the student's own list only.
    void listFilters()
    {
        // Course 2 carries shelving code 1411; the ids 0 and -4 stand for records without a usable
        // id.
        const std::vector<NetGateHelper::Course_Info> page{course(1), course(2, 0, 5310, 1411), course(0), course(-4),
                                                           course(5)};
        // Course 2 goes for its shelving code, 0 and -4 for their ids, and the rest keep their
        // order. An id has to be above zero, not merely different from zero.
        QCOMPARE(ids(toOwnCourseList(page)), (QList<int>{1, 5}));
        QCOMPARE(ids(toPublicCourseList(page)), (QList<int>{1, 2, 0, -4, 5}));
    }

    void chapters_data()
    {
        QTest::addColumn<int>("liveStatus");
        QTest::addColumn<int>("liveState");
        QTest::newRow("live") << 6101 << 1;
        QTest::newRow("ended") << 6102 << 2;
        // Any code besides 6101 and 6102 should fall back to state 0; 6103 is the sample next to
        // them.
        QTest::newRow("other") << 6103 << 0;
    }
    void chapters()
    {
        QFETCH(int, liveStatus);
        QFETCH(int, liveState);
        NetGateHelper::User_Chapter_Info kept = chapter(5, 7, liveStatus, 30);
        kept.hideFlag = true;
        kept.videos = {NetGateHelper::Video_Info{}};
        kept.videos[0].videoId = 8;
        kept.videos[0].videoName = "回放";
        kept.videos[0].ossUrl = "http://127.0.0.1/v.mp4";
        // The first chapter has id 0 and the last has course -1, and either is enough to drop a
        // chapter. Only the middle one comes through.
        const std::vector<NetGateHelper::User_Chapter_Info> in{chapter(0, 7), kept, chapter(6, -1)};

        const QList<LessonWigetHelper::ChapterStruct> list = toChapters(in);
        QCOMPARE(list.size(), 1);
        const LessonWigetHelper::ChapterStruct &c = list[0];
        // The chapter's own videoId is -1 even though it holds a video with id 8; that id shows up
        // only in the videos list below. With no course class passed, the class is the record's
        // own 30.
        QCOMPARE((QList<int>{c.videoId, c.courseId, c.chapterId, c.classId, c.liveState}),
                 (QList<int>{-1, 7, 5, 30, liveState}));
        QCOMPARE(c.title, QStringLiteral("第5讲"));
        QCOMPARE(c.startText, QStringLiteral("2018-06-11 19:30"));
        QVERIFY(c.hideFlag);
        QCOMPARE(c.videos.size(), 1);
        QCOMPARE(c.videos[0].videoId, 8);
        QCOMPARE(c.videos[0].videoName, QStringLiteral("回放"));
        QCOMPARE(c.videos[0].ossUrl, QStringLiteral("http://127.0.0.1/v.mp4"));

        // A course detail gives every chapter the course's class.
        const int courseClass = 99;
        // The pointer replaces the record's class, 30, with 99. Being a pointer, it can be left
        // out, which the call further up does to keep the record's class.
        QCOMPARE(toChapters(in, &courseClass).at(0).classId, 99);
        // Giving a class does not rescue a chapter that the id check drops.
        QVERIFY(toChapters({chapter(0, 7)}, &courseClass).isEmpty());
    }

    // Totals of 20, 21 and 45 courses: one, two and three pages, each page
    // asking for the next, and the counter back at 1 after the last.
    void ownCoursePaging_data()
    {
        QTest::addColumn<int>("total");
        QTest::addColumn<QStringList>("pages");
        // With 20 courses a page, 20 fits exactly and must not ask for an empty second page; 21
        // needs one page more, and 45 needs three (20 + 20 + 5).
        QTest::newRow("20") << 20 << QStringList{"1"};
        QTest::newRow("21") << 21 << QStringList{"1", "2"};
        QTest::newRow("45") << 45 << QStringList{"1", "2", "3"};
    }
    void ownCoursePaging()
    {
        QFETCH(int, total);
        QFETCH(QStringList, pages);
        // Every page gets this same answer with one course in it. The run therefore has to stop by
        // the reported total and not by counting the courses it received.
        shell->api.setAnswer("GET", kOwnCourses, CannedAnswer::json(coursePage(total, 1, 1)));
        emit MainApapterTestAccess::home(*adapter)->signal_HomeFrame_GetStudentCourse();
        LUMO_WAIT_COMPARE(pagesAsked(kOwnCourses), pages, lumo_test::kWaitMs);
        LUMO_WAIT_COMPARE(MainApapterTestAccess::coursePage(*adapter), 1, lumo_test::kWaitMs);
        // The wait above ends the moment the list matches, when a surplus request could still be
        // on its way. These 200 ms give it time to show up before the list is compared again.
        QTest::qWait(200);
        QCOMPARE(pagesAsked(kOwnCourses), pages); // and no further page
        QCOMPARE(shell->api.requests().at(0).query.contains("token=tok"), true);
        QCOMPARE(queryValue(shell->api.requests().at(0), "pageSize"), QStringLiteral("20"));
    }

    void publicCoursePaging()
    {
        // Public pages hold 35 courses: 71 is two full pages (70) and one course over, so a third
        // page is needed.
        shell->api.setAnswer("GET", kPublicCourses, CannedAnswer::json(coursePage(71, 1, 1)));
        emit MainApapterTestAccess::home(*adapter)->signal_HomeFrame_Course(QStringLiteral("math"));
        // The search word has to travel with every page; if a later page lost it, its entry would
        // read "2/" and not "2/math".
        LUMO_WAIT_COMPARE(pagesAsked(kPublicCourses, "key"), (QStringList{"1/math", "2/math", "3/math"}),
                          lumo_test::kWaitMs);
        LUMO_WAIT_COMPARE(MainApapterTestAccess::publicCoursePage(*adapter), 1, lumo_test::kWaitMs);
        QCOMPARE(queryValue(shell->api.requests().at(0), "pageSize"), QStringLiteral("35"));
    }

    // A run that stopped half way (its next page never came back) does not
    // make the next request from the home window start on a later page.
    void newRequestStartsAtPageOne_data()
    {
        QTest::addColumn<bool>("own");
        QTest::newRow("own courses") << true;
        QTest::newRow("public courses") << false;
    }
    void newRequestStartsAtPageOne()
    {
        QFETCH(bool, own);
        const char *path = own ? kOwnCourses : kPublicCourses;
        HomeFrame *home = MainApapterTestAccess::home(*adapter);
        // Captures by reference, which is fine because it is called only inside this function.
        // Both calls of it go through the same signal the window sends.
        const auto ask = [&] {
            if (own)
                emit home->signal_HomeFrame_GetStudentCourse();
            else
                emit home->signal_HomeFrame_Course(QStringLiteral("b"));
        };
        // 100 courses: page 1 answers, page 2 hangs, then nothing more.
        shell->api.queueAnswer("GET", path, CannedAnswer::json(coursePage(100, 1, 1)));
        // Queued answers are used up in order before the standing one set below, so this one goes
        // to the second request. During its 1500 ms the first run is stuck with its counter on
        // page 2.
        shell->api.queueAnswer("GET", path, CannedAnswer::json(coursePage(0, 1, 0)).delayed(1500));
        shell->api.setAnswer("GET", path, CannedAnswer::json(coursePage(100, 1, 1)));
        ask();
        LUMO_WAIT_COMPARE(pagesAsked(path).size(), 2, lumo_test::kWaitMs);
        QCOMPARE(own ? MainApapterTestAccess::coursePage(*adapter) : MainApapterTestAccess::publicCoursePage(*adapter),
                 2);

        // The new request and the page it asks for next count from 1.
        ask();
        // At least 4, not exactly 4: 100 courses make five own pages or three public ones, so the
        // new run may have gone past its second page by the time this is checked.
        LUMO_WAIT_VERIFY(pagesAsked(path).size() >= 4, lumo_test::kWaitMs, QString());
        // The first pair belongs to the stuck run, the second to the new one. A counter that was
        // not set back would give a later page in third place.
        QCOMPARE(pagesAsked(path).mid(0, 4), (QStringList{"1", "2", "1", "2"}));
        QTest::qWait(1600); // let the hanging page come back before the teardown
    }

    // Only a detail with the student's role reaches the lesson page.
    void courseDetailNeedsTheStudentRole_data()
    {
        QTest::addColumn<int>("role");
        QTest::addColumn<bool>("shown");
        QTest::newRow("student") << 5706 << true;
        QTest::newRow("other") << 5705 << false;
    }
    void courseDetailNeedsTheStudentRole()
    {
        QFETCH(int, role);
        QFETCH(bool, shown);
        HomeFrame *home = MainApapterTestAccess::home(*adapter);
        home->showStudentInitUi();
        NetGateHelper::Course_Info detail = course(7);
        detail.title = "线性代数精讲";
        detail.roleType = role;
        // The signal is emitted on the facade itself, so no request is made. The label is looked
        // up right after it, which means the slot has to run within the emit.
        emit MainApapterTestAccess::net(*adapter)->signal_http_GetStudentClassDetailSucc(detail, {chapter(5, 7)});
        QCOMPARE(labelShows(QStringLiteral("线性代数精讲")), shown);
    }

    void chapterAndDetailRequests()
    {
        HomeFrame *home = MainApapterTestAccess::home(*adapter);
        emit home->signal_HomeFrame_GetClassChapterList(7, 8);
        emit home->signal_HomeFrame_GetStudentCourseDetail(9, true);
        emit home->signal_HomeFrame_GetStudentCourseDetail(10, false);
        emit home->signal_HomeFrame_DeleteCourse(11);
        // Four signals make five requests, since the detail of course 9, asked with true, also
        // signs up for it. Course 10, asked with false, gets the detail request alone.
        QVERIFY(shell->api.waitForRequests(5, lumo_test::kWaitMs));
        QStringList seen;
        for (const auto &request : shell->api.requests())
            seen << QString::fromLatin1(request.path) + " " + queryValue(request, "courseId") +
                        QString::fromLatin1(request.method == "POST" ? " " + request.body : QByteArray());
        // Requests may arrive in any order, so they are sorted as text; that is why course 10
        // comes before course 9.
        seen.sort();
        QCOMPARE(seen.size(), 5);
        // An exact match also shows that this was not a POST, as a POST would have a space and its
        // body after the id.
        QCOMPARE(seen[0], QStringLiteral("/api/course/cancelEntered 11"));
        QCOMPARE(seen[1], QStringLiteral("/api/course/getByStudent 10"));
        QCOMPARE(seen[2], QStringLiteral("/api/course/getByStudent 9"));
        QVERIFY(seen[3].startsWith(QStringLiteral("/api/course/queryChatperForFront 7")));
        QVERIFY(seen[4].startsWith(QStringLiteral("/api/interaction/signupCourse")));
        // The line holds the bare value of the query parameter, so the text "courseId=" can only
        // come from the POST body.
        QVERIFY(seen[4].contains(QStringLiteral("courseId=9")));
    }
};

// QTEST_MAIN creates the application object the windows need before it runs the tests. Q_OBJECT is
// used in a .cpp here, so the moc output has to be included below it.
QTEST_MAIN(CoursesTest)
#include "tst_courses.moc"
