/*
 * Tests the lesson page together with the manager that stands between it and the rest of the
 * program. Signals of the page go to the manager, which opens a web page or emits a request of its
 * own; answers come back through setters that fill the store and turn the page's stacks. init
 * builds folder, manager and page in that order and shows the page, because the manager listens to
 * it only while it is shown; cleanup works in reverse. In the stacks index 0 is content, 1 empty
 * and 2 failure, but in the chapter stack 1 is failure.
 */
#include "lesson/app_code.h"
#include "lesson/courselist_item_mode.h"
#include "lesson/lesson_widget_data.h"
#include "lesson/lesson_widget_form.h"
#include "lesson/lesson_widget_manager.h"
#include "lesson/lesson_widget_ui.h"
#include "lesson/sort_proxy_model.h"

#include "lesson_test_support.h"

#include <test_support/browser_catcher.h>
#include <test_support/shown_text.h>
#include <test_support/temp_program_folder.h>
#include <widget_kit/page_animations.h>

#include <QLabel>
#include <QListView>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QUrlQuery>
#include <QtTest>

#include <memory>

using namespace LessonWigetHelper;

namespace {

// By default the course may be entered; the button states 3 and 4 are the ones that block entry
// from the detail page.
CourseStruct courseWith(int id, int buttonStatus = 0)
{
    CourseStruct course;
    course.courseId = id;
    course.title = QStringLiteral("课程 %1").arg(id);
    course.buttonStatus = buttonStatus;
    course.startTime = QStringLiteral("2026-12-14 19:30:00");
    return course;
}

ChapterStruct chapterWith(int id, int liveState)
{
    ChapterStruct chapter;
    chapter.chapterId = id;
    chapter.liveState = liveState;
    chapter.title = QStringLiteral("第%1章").arg(id);
    return chapter;
}

// courseId defaults to 12, the id used for the detail course in the tests below; a test that needs
// a period of another course passes its own.
CoursePeriodStruct periodWith(const QString &number, int classId, int courseId = 12)
{
    CoursePeriodStruct period;
    period.period = number;
    period.classId = classId;
    period.courseId = courseId;
    period.startDate = QStringLiteral("2026.12.01");
    period.endDate = QStringLiteral("2027.01.31");
    return period;
}

// Holds the last enter-class signal and the number of them, so a test can tell "not emitted" from
// "emitted with zeros".
struct Entered
{
    int count = 0;
    DetailCourseStruct course;
    int chapterId = 0;
};

} // namespace

class TestLessonManager : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(lesson_test::useBuildSkin()); }
    void init()
    {
        m_folder = std::make_unique<lumo_test::TempProgramFolder>();
        // The skin is linked before the page is built, so that its pictures can be found while it
        // is set up.
        QVERIFY(lesson_test::linkBuildSkin(m_folder->path()));
        // These three values reappear in the addresses that the web page test expects.
        m_folder->writeConfig({{"web/main", "www.school.test"},
                               {"home/serviceChatHost", "chat.messenger.test"},
                               {"home/serviceAccount", "4008001234"}});
        m_manager = std::make_unique<LessonWidgetManager>();
        // Created without a parent, so the test owns the page and deletes it itself.
        m_page.reset(m_manager->createLessonWidgetUi(nullptr));
        m_manager->showLessonWidget();
        // The signal passes the course by reference; it is copied here because the test looks at
        // it after the emission is over.
        connect(m_manager.get(), &LessonWidgetManager::signal_LessonWidgetManager_EnterClass, this,
                [this](DetailCourseStruct &course, int chapterId) {
                    ++m_entered.count;
                    m_entered.course = course;
                    m_entered.chapterId = chapterId;
                });
        m_entered = {};
    }
    void cleanup()
    {
        // The page goes first, while the models its views show still exist in the manager; the
        // folder goes last.
        m_page.reset();
        m_manager.reset();
        m_folder.reset();
    }

    void thePageIsCreatedOnceWithTheSortedLists()
    {
        // A second call returns the existing page, so the pointer in m_page stays its single
        // owner.
        QCOMPARE(m_manager->createLessonWidgetUi(nullptr), m_page.get());
        LessonWidgetData *data = m_manager->lessonWidgetData();
        QCOMPARE(m_page->form()->listView_sCourse->model(), data->courseProxy);
        QCOMPARE(m_page->form()->listView_pCourse->model(), data->publicCourseProxy);
        QCOMPARE(m_page->form()->listView_friend->model(), data->friendProxy);
        QCOMPARE(m_page->form()->listView_search->model(), data->friendSearchProxy);
        QCOMPARE(m_page->form()->sessionListView->model(), data->sessionProxy);
    }

    void aHiddenPageReachesNothingAndShowingConnectsOnce()
    {
        QSignalSpy refresh(m_manager.get(), &LessonWidgetManager::signal_LessonWidgetManager_RefreshFriend);
        emit m_page->signal_LessonWidgetUi_RefreshFriend();
        QCOMPARE(refresh.count(), 1);
        m_manager->hideLessonWidget();
        QVERIFY(m_page->isHidden());
        emit m_page->signal_LessonWidgetUi_RefreshFriend();
        QCOMPARE(refresh.count(), 1);
        // Showing twice with a hide between must leave one connection. A leftover one would raise
        // the count to 3 instead of 2.
        m_manager->showLessonWidget();
        m_manager->hideLessonWidget();
        m_manager->showLessonWidget();
        emit m_page->signal_LessonWidgetUi_RefreshFriend();
        QCOMPARE(refresh.count(), 2);

        // Hiding cuts the page's own signals wherever they lead, but not
        // Qt's: whoever watches the page's end still learns of it.
        QSignalSpy closed(m_page.get(), &LessonWidgetUi::signal_LessonWidgetUi_close);
        QSignalSpy destroyed(m_page.get(), &QObject::destroyed);
        m_manager->hideLessonWidget();
        emit m_page->signal_LessonWidgetUi_close();
        // Even the spy, connected straight to the page after showing, hears nothing once the page
        // is hidden.
        QCOMPARE(closed.count(), 0);
        m_page.reset();
        QCOMPARE(destroyed.count(), 1);
    }

    void enteringFromTheDetailFollowsTheRules_data()
    {
        QTest::addColumn<int>("buttonStatus");
        QTest::addColumn<QList<int>>("liveStates");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<int>("chapterId");
        // In rows with a toast the class is not entered, so their chapterId is not compared.
        QTest::newRow("not placed") << 3 << QList<int>{1} << "您还未分班，可尝试刷新或查看其他班期回放视频" << 0;
        QTest::newRow("period over") << 4 << QList<int>{1} << "进入教室失败,您的班期已结束" << 0;
        // Chapter ids are position plus one and 1 is the live state: states 1, 2, 1, 0 make
        // chapters 1 and 3 live, and 3 is taken.
        QTest::newRow("the last live chapter wins") << 0 << QList<int>{1, 2, 1, 0} << "" << 3;
        // Without a live chapter the class is still entered, with -1 as the chapter.
        QTest::newRow("nothing live") << 1 << QList<int>{0, 2} << "" << -1;
        QTest::newRow("no chapters") << 0 << QList<int>{} << "" << -1;
    }

    void enteringFromTheDetailFollowsTheRules()
    {
        QFETCH(int, buttonStatus);
        QFETCH(QList<int>, liveStates);
        QFETCH(QString, toast);
        QFETCH(int, chapterId);
        QList<ChapterStruct> chapters;
        for (int i = 0; i < liveStates.size(); ++i)
            chapters << chapterWith(i + 1, liveStates.at(i));
        QVERIFY(m_manager->setStudentCourseDetialInfo(courseWith(12, buttonStatus), chapters));
        m_page->slot_JoinClass_timeOut();
        m_manager->slot_LessonWidgetManager_CourseDetailEnterClass();
        if (toast.isEmpty()) {
            QCOMPARE(m_entered.count, 1);
            QCOMPARE(m_entered.chapterId, chapterId);
            QCOMPARE(m_entered.course.course.courseId, 12);
            QCOMPARE(m_entered.course.chapters.size(), chapters.size());
            QVERIFY(m_page->errorPrompt()->isHidden());
        } else {
            QCOMPARE(m_entered.count, 0);
            // Visible is true only if the page is shown too, which init has seen to.
            QVERIFY(m_page->errorPrompt()->isVisible());
            QCOMPARE(m_page->errorPrompt()->errorText(), toast);
        }
    }

    void enteringFromAChapterRowNamesThePeriod_data()
    {
        QTest::addColumn<bool>("finished");
        QTest::addColumn<int>("classId");
        QTest::addColumn<int>("entered");
        QTest::addColumn<QString>("period");
        // Class 31 belongs to periods 3 and 4; the first match in the list gives the name.
        QTest::newRow("matching period") << false << 31 << 1 << "3";
        // Class 99 is in no period, so the period text of the course itself, 1, stays.
        QTest::newRow("no period matches") << false << 99 << 1 << "1";
        QTest::newRow("period over") << true << 31 << 0 << "";
    }

    void enteringFromAChapterRowNamesThePeriod()
    {
        QFETCH(bool, finished);
        QFETCH(int, classId);
        QFETCH(int, entered);
        QFETCH(QString, period);
        CourseStruct course = courseWith(12);
        course.classFinished = finished;
        course.period = QStringLiteral("1");
        course.classId = 11;
        course.periods = {periodWith(QStringLiteral("1"), 11), periodWith(QStringLiteral("3"), 31),
                          periodWith(QStringLiteral("4"), 31)};
        m_manager->setStudentCourseDetialInfo(course, {chapterWith(5, 1)});
        m_page->slot_JoinClass_timeOut();
        m_manager->slot_LessonWidgetUi_ChapterEnterClass(classId, 77);
        QCOMPARE(m_entered.count, entered);
        if (entered) {
            // The stored detail has chapter 5 only; the id from the row is passed on as it came.
            QCOMPARE(m_entered.chapterId, 77);
            // The class id of the course becomes the row's class even when no period matches.
            QCOMPARE(m_entered.course.course.classId, classId);
            QCOMPARE(m_entered.course.course.period, period);
        } else {
            QCOMPARE(m_page->errorPrompt()->errorText(), QStringLiteral("班期已结束，不能上课"));
        }
    }

    void aSharedPeriodNumberAsksForEachPeriodsChapters()
    {
        CourseStruct course = courseWith(12);
        // Period 2 exists twice, for course 12 with class 21 and for course 13 with class 22, so
        // one number has to lead to two requests.
        course.periods = {periodWith(QStringLiteral("2"), 21, 12), periodWith(QStringLiteral("5"), 51, 12),
                          periodWith(QStringLiteral("2"), 22, 13)};
        m_manager->setStudentCourseDetialInfo(course, {});
        QSignalSpy asked(m_manager.get(), &LessonWidgetManager::signal_LessonWidgetManager_GetClassChapterList);
        m_manager->slot_LessonWidgetUi_GetClassChapter(QStringLiteral("2"));
        QCOMPARE(asked.count(), 2);
        QCOMPARE(asked.at(0), (QList<QVariant>{12, 21}));
        QCOMPARE(asked.at(1), (QList<QVariant>{13, 22}));
        // A number that no period has asks for nothing.
        m_manager->slot_LessonWidgetUi_GetClassChapter(QStringLiteral("7"));
        QCOMPARE(asked.count(), 2);
    }

    void webPagesCarryTheEncodedTokenInOrder_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("expected");
        // In the token a+b/c= the plus, slash and equals sign become %2B, %2F and %3D; a bare plus
        // in a query is often read as a space.
        QTest::newRow("profile") << "profile"
                                 << "https://www.school.test/i/profile?token=a%2Bb%2Fc%3D";
        QTest::newRow("help") << "help"
                              << "https://www.school.test/help/student?token=a%2Bb%2Fc%3D";
        QTest::newRow("home") << "home"
                              << "https://www.school.test/?token=a%2Bb%2Fc%3D";
        // The signal carries the class id 3 first and the video id 7 second, while the address
        // lists videoId first; 12 is the stored course.
        QTest::newRow("replay: video before class")
            << "replay"
            << "https://www.school.test/video/12?token=a%2Bb%2Fc%3D&videoId=7&classId=3";
        QTest::newRow("customer service, no token")
            << "service"
            << "https://chat.messenger.test/msgrd?v=3&uin=4008001234&site=qq&menu=yes";
    }

    void webPagesCarryTheEncodedTokenInOrder()
    {
        QFETCH(QString, page);
        QFETCH(QString, expected);
        // Must live through the emit: it catches the addresses that would otherwise open in the
        // browser.
        lumo_test::BrowserCatcher catcher;
        PersonalDataStruct self;
        self.token = QStringLiteral("a+b/c=");
        m_manager->setSelfPersonalData(self);
        m_manager->setStudentCourseDetialInfo(courseWith(12), {});
        if (page == QLatin1String("profile"))
            emit m_page->signal_LessonWidgetUi_PersonalData_ChanglePersonData();
        else if (page == QLatin1String("help"))
            emit m_page->signal_LessonWidgetUi_ShowHelper();
        else if (page == QLatin1String("home"))
            emit m_page->signal_LessonWidgetUi_ShowMainPage();
        else if (page == QLatin1String("replay"))
            emit m_page->signal_LessonWidgetUi_PlayVideo(3, 7);
        else
            emit m_page->signal_LessonWidgetUi_ContactUs();
        QCOMPARE(catcher.opened.size(), 1);
        QCOMPARE(catcher.opened.first().toString(QUrl::FullyEncoded), expected);
    }

    void courseListsEmptyAroundTheirRequests()
    {
        // Both lists start filled, so that emptying them can be seen.
        m_manager->setStudentCourseList({courseWith(1), courseWith(2)});
        m_manager->setStudentPublicClassSucc({courseWith(8)});
        LessonWidgetData *data = m_manager->lessonWidgetData();
        // No model has -1 rows, so these values also reveal a request that was not made.
        int mineAtRequest = -1;
        int publicAtRequest = -1;
        connect(m_manager.get(), &LessonWidgetManager::signal_LessonWidgetManager_GetStudentCourse, this,
                [&] { mineAtRequest = data->courseModel->rowCount(); });
        connect(m_manager.get(), &LessonWidgetManager::signal_LessonWidgetManager_Course, this,
                [&] { publicAtRequest = data->publicCourseModel->rowCount(); });
        emit m_page->signal_LessonWidgetUi_GetCourseList();
        emit m_page->signal_LessonWidgetUi_Course(QStringLiteral("英语"));
        // My courses are cleared before the request goes out, public courses only after it: at
        // that moment one public row is left, and none once the call returns.
        QCOMPARE(mineAtRequest, 0);
        QCOMPARE(publicAtRequest, 1);
        QCOMPARE(data->publicCourseModel->rowCount(), 0);
    }

    void answersSetTheStoreThenThePage()
    {
        Ui::LessonWidgetUi *form = m_page->form();
        QVERIFY(m_manager->setStudentCourseList({courseWith(1)}));
        QCOMPARE(form->courseStackedWidget->currentIndex(), 0);
        m_manager->setStudentCourseFaided(500, QStringLiteral("x"));
        QCOMPARE(form->courseStackedWidget->currentIndex(), 2);
        m_manager->setStudentPublicClassSucc({});
        QCOMPARE(form->courseStackedWidget->currentIndex(), 1);
        QCOMPARE(form->label_10->text(), QStringLiteral("搜索课程为空！"));
        m_manager->setStudentPublicClassFaile();
        QCOMPARE(form->courseStackedWidget->currentIndex(), 2);
        QCOMPARE(m_page->errorPrompt()->errorText(), QStringLiteral("获取公开课失败"));

        m_manager->setStudentCourseDetialInfo(courseWith(12), {chapterWith(1, 1)});
        // The stored detail holds chapter 1, the answer chapters 7 and 8. The setter returns false
        // and the store keeps its one chapter, yet the page turns to index 0.
        QCOMPARE(m_manager->setStudentChapterList({chapterWith(7, 0), chapterWith(8, 0)}), false);
        QCOMPARE(m_manager->lessonWidgetData()->getDetailChapters().size(), 1);
        QCOMPARE(form->chapterStackedWidget->currentIndex(), 0);
        m_manager->setStudentChapterListFailed(1, QStringLiteral("章节加载失败"));
        QCOMPARE(m_page->errorPrompt()->errorText(), QStringLiteral("章节加载失败"));
        QCOMPARE(form->chapterStackedWidget->currentIndex(), 1);
        // An empty error text is replaced by a fixed message, while the chapter failure above
        // shows the text it was given.
        m_manager->setStudentCourseDetailInfoFailed(1, QString());
        QCOMPARE(m_page->errorPrompt()->errorText(), QStringLiteral("查询课程详情失败,请重试或联系管理员!"));

        FriendStruct friendRow;
        friendRow.accid = QStringLiteral("u1");
        friendRow.nickname = QStringLiteral("小明");
        QVERIFY(m_manager->setFriendInfoList({friendRow}));
        QCOMPARE(form->lb_friendNum->text(), QStringLiteral("(1)"));
        QCOMPARE(form->friendListStackedWidget->currentIndex(), 0);
        QVERIFY(m_manager->deleteFriend(QStringLiteral("u1")));
        QCOMPARE(form->lb_friendNum->text(), QStringLiteral("(0)"));
        QCOMPARE(form->friendListStackedWidget->currentIndex(), 1);
        m_manager->setSessionFailed(1, QString());
        QCOMPARE(form->SessionStackedWidget->currentIndex(), 2);
        QList<SessionStruct> none;
        QVERIFY(m_manager->setSessionList(none));
        QCOMPARE(form->SessionStackedWidget->currentIndex(), 1);
        // The list was just emptied, so there is no session u1 to mark.
        QCOMPARE(m_manager->setSessionHasRead(QStringLiteral("u1")), false);

        PersonalDataStruct self;
        self.nickname = QStringLiteral("小红");
        m_manager->setSelfPersonalData(self);
        QCOMPARE(form->lb_nick->text(), QStringLiteral("小红"));
        // A nickname may look like markup; the label has to show its characters literally instead
        // of formatting them.
        self.nickname = lumo_test::markupLikeName();
        m_manager->setSelfPersonalData(self);
        QCOMPARE(lumo_test::shownText(form->lb_nick), lumo_test::markupLikeName());
        m_manager->receivedUpdateSelfNick(true, QStringLiteral("小蓝"));
        QCOMPARE(m_manager->lessonWidgetData()->personalData.nickname, QStringLiteral("小蓝"));
        QVERIFY(m_manager->setCurrentVersion(QStringLiteral("4.2.0")));
    }

    void aCardOpensTheStoredCourse()
    {
        m_manager->setStudentPublicClassSucc({courseWith(8)});
        // The flag picks the list to search: true for public courses, false for mine.
        m_manager->slot_showCourseInfo(8, true);
        QCOMPARE(m_manager->lessonWidgetData()->getCourseDetail().course.courseId, 8);
        QCOMPARE(m_page->form()->DetailCourseName->text(), QStringLiteral("课程 8"));
        m_manager->slot_showCourseInfo(8, false); // not among my courses
        m_manager->slot_showCourseInfo(99, true);
        QCOMPARE(m_manager->lessonWidgetData()->getCourseDetail().course.courseId, 8);

        QSignalSpy detail(m_manager.get(), &LessonWidgetManager::signal_LessonWidgetManager_GetStudentCourseDetail);
        emit m_page->signal_LessonWidgetUi_ReftrshCourseDetailInfo();
        QCOMPARE(detail.count(), 1);
        // The page's signal carries no id; 8 is taken from the stored detail.
        QCOMPARE(detail.first(), (QList<QVariant>{8, false}));
    }

    void theUnreadTotalReachesTheBadge()
    {
        SessionStruct session;
        session.accid = QStringLiteral("u2");
        session.unreadCount = 4;
        QVERIFY(m_manager->addSession(session));
        // Stops the test here if there is no badge, before the next line uses the pointer.
        QVERIFY(m_page->unreadBadge());
        QCOMPARE(m_page->unreadBadge()->text(), QStringLiteral("4"));
    }

private:
    // Declared in the order they are built, so that destruction runs in reverse even without
    // cleanup.
    std::unique_ptr<lumo_test::TempProgramFolder> m_folder;
    std::unique_ptr<LessonWidgetManager> m_manager;
    std::unique_ptr<LessonWidgetUi> m_page;
    Entered m_entered;
};

QTEST_MAIN(TestLessonManager)
#include "tst_lesson_manager.moc"
