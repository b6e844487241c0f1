/*
 * Tests the lesson page by itself, without the manager behind it: sizes, widget names, start
 * state, list states, settings window, toast, keys and wheel. The lists share one pattern: a state
 * setter picks a stack page, starts or stops movies and the loading timer and, for courses and
 * chapters, may switch the refresh button; a time-out while loading turns the stack to failure.
 * Time-outs are fired by hand instead of waited for. init links the skin into a new folder and
 * then builds a new page, and the page's signals are checked with spies, as nobody answers them
 * here.
 */
#include "lesson/app_code.h"
#include "lesson/lesson_widget_form.h"
#include "lesson/lesson_widget_ui.h"
#include "lesson/set_window.h"

#include "lesson_test_support.h"

#include <test_support/temp_program_folder.h>
#include <widget_kit/base_combo_box.h>
#include <widget_kit/base_line_edit.h>
#include <widget_kit/base_round_label.h>
#include <widget_kit/page_animations.h>

#include <QCheckBox>
#include <QLabel>
#include <QListView>
#include <QMovie>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QStringListModel>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

// QTimer's timeout signal cannot be emitted from outside the class, so it is invoked by name. The
// timer itself is not stopped by this; when a test then finds it inactive, the page's handler has
// stopped it.
void fireTimeout(QTimer *timer)
{
    QVERIFY(QMetaObject::invokeMethod(timer, "timeout"));
}

// Returns the names of the labels whose movie is running, in the order of the list and joined by
// commas. An empty result means that none runs; labels without a movie are passed over.
QString runningMovie(const QList<QPair<QString, QLabel *>> &labels)
{
    QStringList running;
    for (const auto &entry : labels) {
        if (entry.second->movie() && entry.second->movie()->state() == QMovie::Running)
            running << entry.first;
    }
    return running.join(QLatin1Char(','));
}

} // namespace

class TestLessonPage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(lesson_test::useBuildSkin()); }
    void init()
    {
        m_folder = std::make_unique<lumo_test::TempProgramFolder>();
        // Linked before the page is built, so that the page finds its pictures while it is set up.
        QVERIFY(lesson_test::linkBuildSkin(m_folder->path()));
        m_page = std::make_unique<LessonWidgetUi>();
        // Points into the page and is not owned here; it is valid until cleanup deletes the page.
        m_ui = m_page->form();
    }
    void cleanup()
    {
        m_page.reset();
        m_folder.reset();
    }

    // The page's sizes on the screens students have, in a home window that
    // draws its shadow inside itself (19 px, and the line below) or outside
    // (a composited desktop): the design's where the screen holds it, as
    // large as the screen holds where it does not.
    void sizeOnNamedScreens_data()
    {
        QTest::addColumn<float>("scale");
        QTest::addColumn<qreal>("dpi");
        QTest::addColumn<QSize>("available");
        QTest::addColumn<bool>("composited");
        QTest::addColumn<QSize>("expected");
        // 880 x 640 is the size at scale 1; times 0.8 it is 704 x 512.
        QTest::newRow("1366x768 at 96 DPI") << 0.8f << 96.0 << QSize(1366, 768) << false << QSize(704, 512);
        // Width and height part here: the width follows the DPI, 880 x 120 / 96 = 1100, while the
        // height follows the scale, 640 x 0.8 = 512.
        QTest::newRow("1366x768 at 120 DPI") << 0.8f << 120.0 << QSize(1366, 768) << false << QSize(1100, 512);
        QTest::newRow("1920x1080 at 96 DPI") << 1.0f << 96.0 << QSize(1920, 1080) << false << QSize(880, 640);
        QTest::newRow("1920x1080 at 120 DPI") << 1.25f << 120.0 << QSize(1920, 1080) << true << QSize(1100, 800);
        QTest::newRow("2560x1440 at 144 DPI") << 1.5f << 144.0 << QSize(2560, 1440) << false << QSize(1320, 960);
        QTest::newRow("3840x2160 at 192 DPI") << 2.0f << 192.0 << QSize(3840, 2160) << false << QSize(1760, 1280);
        // The design height of 512 does not fit beside the 39 pixels of frame, so it becomes 512 -
        // 39 = 473. The width of 704 fits and stays.
        QTest::newRow("1366x768 scaled 1.5") << 0.8f << 96.0 << QSize(911, 512) << false << QSize(704, 473);
        // Here the frame takes 1 pixel and the shadow 19 on either side, 1 + 38 = 39, so the
        // result equals the row above.
        QTest::newRow("1366x768 scaled 1.5, composited") << 0.8f << 96.0 << QSize(911, 512) << true << QSize(704, 473);
        QTest::newRow("1280x800 scaled 1.5") << 0.8f << 96.0 << QSize(853, 533) << false << QSize(704, 494);
        // 640 x 1.75 would be 1120, but the screen leaves 1080 - 39 = 1041. The width, 880 x 1.75
        // = 1540, fits.
        QTest::newRow("1920x1080 at 168 DPI") << 1.75f << 168.0 << QSize(1920, 1080) << false << QSize(1540, 1041);
        QTest::newRow("1920x1080 at 168 DPI, composited")
            << 1.75f << 168.0 << QSize(1920, 1080) << true << QSize(1540, 1041);
    }
    void sizeOnNamedScreens()
    {
        QFETCH(float, scale);
        QFETCH(qreal, dpi);
        QFETCH(QSize, available);
        QFETCH(bool, composited);
        QFETCH(QSize, expected);
        // A shadow drawn inside the window is part of its frame: 2 x 19 = 38 across and 38 + 1 =
        // 39 down. On a composited desktop it lies outside and is passed as a separate margin of
        // 19.
        const QSize frame = composited ? QSize(0, 1) : QSize(38, 39);
        QCOMPARE(LessonWidgetUi::sizeForScreen(scale, dpi, available, frame, composited ? 19 : 0), expected);
    }

    void theWidgetTreeHasItsNamesAndClasses()
    {
        // Each row gives an object name and the exact class. Both can matter outside the C++ code,
        // since Qt style sheets select widgets by them.
        const QList<QPair<const char *, const char *>> rows{
            {"MainFormWidget", "QWidget"},
            {"widget_top", "QWidget"},
            {"label_logo", "QLabel"},
            {"label_personalIcon", "BaseRoundLabel"},
            {"lb_nick", "QLabel"},
            {"pb_mainPage", "QPushButton"},
            {"lb_app", "AppLabel"},
            {"label_code", "QLabel"},
            {"line", "QFrame"},
            {"pb_setting", "QPushButton"},
            {"pb_min", "QPushButton"},
            {"pb_max", "QCheckBox"},
            {"pb_mainClose", "QPushButton"},
            {"stackedWidget", "TranStackedWidget"},
            {"page_class", "QWidget"},
            {"pb_student", "QPushButton"},
            {"btnPublicCourse", "QPushButton"},
            {"pb_refresh", "QPushButton"},
            {"widgetSearch", "QWidget"},
            {"leSearch", "QLineEdit"},
            {"btnSearchPub", "QPushButton"},
            {"btnReset", "QPushButton"},
            {"courseStackedWidget", "QStackedWidget"},
            {"listView_sCourse", "QListView"},
            {"label_noneCourse", "QLabel"},
            {"pb_gotoCousrse", "QPushButton"},
            {"pb_startRefresh", "QPushButton"},
            {"lb_CourseMovie", "QLabel"},
            {"listView_pCourse", "QListView"},
            {"page_chapterDetail", "QWidget"},
            {"pb_return", "QPushButton"},
            {"pb_refreshChapter", "QPushButton"},
            {"courseIcon", "QWidget"},
            {"publicIcon", "QWidget"},
            {"labVip", "QLabel"},
            {"labPub", "QLabel"},
            {"labLive", "QLabel"},
            {"label_movie", "QLabel"},
            {"DetailCourseName", "QLabel"},
            {"DetailEnterClass", "QPushButton"},
            {"detailCourseState", "QLabel"},
            {"comboBox", "QComboBox"},
            {"chapterStackedWidget", "QStackedWidget"},
            {"scrollArea_4", "QScrollArea"},
            {"treeView", "QTreeView"},
            {"pb_refreshChapter_2", "QPushButton"},
            {"lb_ChapterMovie", "QLabel"},
            {"tabWidget", "QTabWidget"},
            {"tab_friend", "QWidget"},
            {"searchWidget", "QWidget"},
            {"le_content", "BaseLineEdit"},
            {"widget_23", "QWidget"},
            {"pb_close", "QPushButton"},
            {"pb_search", "QPushButton"},
            {"friendStackWidget", "QStackedWidget"},
            {"lb_friendNum", "QLabel"},
            {"friendListStackedWidget", "QStackedWidget"},
            {"listView_friend", "QListView"},
            {"pb_refreshFriend", "QPushButton"},
            {"lb_FriendMovie", "QLabel"},
            {"lb_search", "QLabel"},
            {"listView_search", "QListView"},
            {"tab_hisChat", "QWidget"},
            {"SessionStackedWidget", "QStackedWidget"},
            {"sessionListView", "QListView"},
            {"pb_refreshSession", "QPushButton"},
            {"lb_SessionMovie", "QLabel"},
            {"label_48", "QLabel"},
        };
        for (const auto &row : rows) {
            const QString name = QString::fromLatin1(row.first);
            // The form's widgets; the page's own child windows have names too.
            QList<QWidget *> found = m_ui->MainFormWidget->findChildren<QWidget *>(name);
            // findChildren does not return the widget it is called on, so the root of the form is
            // added by hand; it is the first row of the table.
            if (m_ui->MainFormWidget->objectName() == name)
                found << m_ui->MainFormWidget;
            // Exactly one match: a second widget with the same name would make a look-up by name
            // ambiguous.
            QVERIFY2(found.size() == 1, row.first);
            QVERIFY2(QString::fromLatin1(found.first()->metaObject()->className()) == QLatin1String(row.second),
                     row.first);
        }
    }

    void theFormTextsAreSet()
    {
        QCOMPARE(m_page->objectName(), QStringLiteral("LessonWidgetUi"));
        QCOMPARE(m_page->windowTitle(), QStringLiteral("Lumora课堂"));
        QCOMPARE(m_ui->pb_student->text(), QStringLiteral("我的课程表"));
        QCOMPARE(m_ui->btnPublicCourse->text(), QStringLiteral("免费公开课"));
        QCOMPARE(m_ui->leSearch->placeholderText(), QStringLiteral("输入课程名"));
        QCOMPARE(m_ui->btnReset->toolTip(), QStringLiteral("重置搜索条件和内容"));
        // The text the form starts with; it stands until a course is put into the detail page.
        QCOMPARE(m_ui->DetailCourseName->text(), QStringLiteral("TextLabelj"));
        QCOMPARE(m_ui->le_content->placeholderText(), QStringLiteral("搜索"));
        QCOMPARE(m_ui->tabWidget->tabText(0), QString());
        QCOMPARE(m_ui->tabWidget->tabToolTip(0), QStringLiteral("好友"));
        QCOMPARE(m_ui->tabWidget->tabToolTip(1), QStringLiteral("会话列表"));
        QCOMPARE(m_ui->chapterStackedWidget->count(), 3);
    }

    void theFormStartsOnItsOwnPagesAndTheBehaviourMovesSome()
    {
        Ui::LessonWidgetUi bare;
        QWidget host;
        // The form alone on an empty host shows the indexes set by the form, before the page class
        // has changed anything.
        bare.setupUi(&host);
        QCOMPARE(bare.stackedWidget->currentIndex(), 1);
        QCOMPARE(bare.courseStackedWidget->currentIndex(), 4);
        QCOMPARE(bare.chapterStackedWidget->currentIndex(), 1);
        QCOMPARE(bare.friendListStackedWidget->currentIndex(), 0);
        QCOMPARE(bare.SessionStackedWidget->currentIndex(), 1);

        // Compared with the bare form, the page class moves the main stack from 1 to 0, the friend
        // list from 0 to 3 and the session list from 1 to 3, so both contact lists start out
        // loading.
        QCOMPARE(m_ui->stackedWidget->currentIndex(), 0);
        QCOMPARE(m_ui->courseStackedWidget->currentIndex(), 4);
        QCOMPARE(m_ui->chapterStackedWidget->currentIndex(), 1);
        QCOMPARE(m_ui->tabWidget->currentIndex(), 0);
        QCOMPARE(m_ui->friendStackWidget->currentIndex(), 0);
        QCOMPARE(m_ui->friendListStackedWidget->currentIndex(), 3);
        QCOMPARE(m_ui->SessionStackedWidget->currentIndex(), 3);
        QVERIFY(m_ui->pb_student->isChecked());
        QVERIFY(!m_ui->btnPublicCourse->isChecked());
        QVERIFY(m_ui->pb_close->isHidden());
        QVERIFY(!m_ui->pb_search->isHidden());
        QVERIFY(m_ui->widgetSearch->isHidden());
        // The contact lists wait longer for their first answer.
        QVERIFY(m_page->friendTimer()->isActive());
        // 18 seconds for the first answer; a loading state set later uses 10 seconds.
        QCOMPARE(m_page->friendTimer()->interval(), 18000);
        QCOMPARE(m_page->sessionTimer()->interval(), 18000);
        const QSize design(lesson_test::scaled(880), lesson_test::scaled(640));
        QCOMPARE(m_page->size(), design);
        // The minimum equals the start size, so the page cannot be made smaller than this.
        QCOMPARE(m_page->minimumSize(), design);
        QVERIFY(m_page->setWindow()->isHidden());
        QVERIFY(m_page->errorPrompt()->isHidden());
    }

    void aMinimumAboveTheMaximumWins()
    {
        QCOMPARE(m_ui->label_noneCourse->minimumWidth(), 130);
        QCOMPARE(m_ui->label_40->minimumWidth(), 200);
        m_page->show();
        m_page->setCourseState(1);
        m_page->setFriendState(1);
        // Widths are settled only when the layouts have run, so the page is shown and exposed
        // before measuring.
        QVERIFY(QTest::qWaitForWindowExposed(m_page.get()));
        QVERIFY(m_ui->label_noneCourse->width() >= 130);
        QVERIFY(m_ui->label_40->width() >= 200);
    }

    void everyStackFollowsItsStateTable_data()
    {
        QTest::addColumn<QString>("stack");
        // before is set first and state second, so a row describes a change; movies, timing and
        // refreshEnabled are the result after the second call.
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("movies");
        QTest::addColumn<bool>("timing");
        QTest::addColumn<bool>("refreshEnabled");

        // Course stack: the loading (3) and content (0) states set the refresh
        // button; the public states (4-7) leave it as it was.
        QTest::newRow("course 0") << "course" << 3 << 0 << 0 << "" << false << true;
        QTest::newRow("course 1") << "course" << 3 << 1 << 1 << "empty" << false << true;
        QTest::newRow("course 2") << "course" << 3 << 2 << 2 << "error" << false << true;
        QTest::newRow("course 3") << "course" << 0 << 3 << 3 << "loading" << true << false;
        // The button is disabled because the loading state 3 before it did that, not because of
        // state 4.
        QTest::newRow("course 4") << "course" << 3 << 4 << 4 << "" << false << false;
        QTest::newRow("course 5") << "course" << 3 << 5 << 1 << "empty" << false << false;
        QTest::newRow("course 6") << "course" << 3 << 6 << 2 << "error" << false << false;
        // The mirror case: state 0 had enabled the button and public loading does not disable it.
        QTest::newRow("course 7") << "course" << 0 << 7 << 3 << "loading" << true << true;
        // An unknown state keeps what state 2 had set, including the running error movie.
        QTest::newRow("course 8 changes nothing") << "course" << 2 << 8 << 2 << "error" << false << true;
        QTest::newRow("course -1 changes nothing") << "course" << 3 << -1 << 3 << "loading" << true << false;
        // Chapter stack: no empty page; every other value is loading.
        QTest::newRow("chapter 0") << "chapter" << 3 << 0 << 0 << "" << false << true;
        // State and page numbers differ here: the stack has three pages, so failure, state 2, is
        // page 1 and loading is page 2.
        QTest::newRow("chapter 1 is loading") << "chapter" << 0 << 1 << 2 << "loading" << true << false;
        QTest::newRow("chapter 2") << "chapter" << 3 << 2 << 1 << "error" << false << true;
        QTest::newRow("chapter 3") << "chapter" << 0 << 3 << 2 << "loading" << true << false;
        QTest::newRow("chapter -1") << "chapter" << 2 << -1 << 2 << "loading" << true << false;
        // Friends and sessions follow the same table, so their rows are made in one loop with the
        // list name in the row name.
        for (const char *list : {"friend", "session"}) {
            const QString name = QString::fromLatin1(list);
            QTest::addRow("%s 0", list) << name << 3 << 0 << 0 << "" << false << true;
            QTest::addRow("%s 1", list) << name << 3 << 1 << 1 << "" << false << true;
            QTest::addRow("%s 2", list) << name << 3 << 2 << 2 << "" << false << true;
            // The test looks at no refresh button for the contact lists, so the last column is not
            // checked for them.
            QTest::addRow("%s 3", list) << name << 0 << 3 << 3 << "loading" << true << true;
            // Unlike in the course stack, an unknown state counts as loading.
            QTest::addRow("%s 9", list) << name << 1 << 9 << 3 << "loading" << true << true;
        }
    }

    void everyStackFollowsItsStateTable()
    {
        QFETCH(QString, stack);
        QFETCH(int, before);
        QFETCH(int, state);
        QFETCH(int, page);
        QFETCH(QString, movies);
        QFETCH(bool, timing);
        QFETCH(bool, refreshEnabled);

        QStackedWidget *pages = nullptr;
        QTimer *timer = nullptr;
        QList<QPair<QString, QLabel *>> labels;
        // Hides which of the four setters is called, so that the checks below are written once.
        std::function<void(int)> set;
        // Stays null for friends and sessions, which skips the button check.
        QWidget *refresh = nullptr;
        if (stack == QLatin1String("course")) {
            pages = m_ui->courseStackedWidget;
            timer = m_page->courseTimer();
            labels = {{"loading", m_ui->lb_CourseMovie},
                      {"empty", m_ui->label_noneCourse},
                      {"error", m_ui->label_classError}};
            set = [this](int s) { m_page->setCourseState(s); };
            refresh = m_ui->pb_refresh;
        } else if (stack == QLatin1String("chapter")) {
            pages = m_ui->chapterStackedWidget;
            timer = m_page->chapterTimer();
            labels = {{"loading", m_ui->lb_ChapterMovie}, {"error", m_ui->label_chapterError}};
            set = [this](int s) { m_page->setChapterState(s); };
            refresh = m_ui->pb_refreshChapter;
        } else if (stack == QLatin1String("friend")) {
            pages = m_ui->friendListStackedWidget;
            timer = m_page->friendTimer();
            labels = {{"loading", m_ui->lb_FriendMovie}};
            set = [this](int s) { m_page->setFriendState(s); };
        } else {
            pages = m_ui->SessionStackedWidget;
            timer = m_page->sessionTimer();
            labels = {{"loading", m_ui->lb_SessionMovie}};
            set = [this](int s) { m_page->setSessionState(s); };
        }
        set(before);
        set(state);
        QCOMPARE(pages->currentIndex(), page);
        // The exact text also proves that the movie of the page left behind has stopped.
        QCOMPARE(runningMovie(labels), movies);
        QCOMPARE(timer->isActive(), timing);
        // The interval is checked only for a running timer; for the contact lists it replaces the
        // 18 seconds given at the start.
        if (timing)
            QCOMPARE(timer->interval(), 10000);
        if (refresh)
            QCOMPARE(refresh->isEnabled(), refreshEnabled);
        // States 1 and 5 share page 1 and differ in the text; pb_gotoCousrse is hidden for state 5
        // only.
        if (stack == QLatin1String("course") && page == 1) {
            QCOMPARE(m_ui->label_10->text(),
                     state == 1 ? QStringLiteral("您还未添加课程！") : QStringLiteral("搜索课程为空！"));
            QCOMPARE(m_ui->pb_gotoCousrse->isHidden(), state == 5);
        }
    }

    void aLoadingTimeOutShowsTheErrorOnlyWhileLoading()
    {
        m_page->setCourseState(3);
        // The time-out does what a failed answer does: error page, refresh enabled again, timer
        // stopped.
        fireTimeout(m_page->courseTimer());
        QCOMPARE(m_ui->courseStackedWidget->currentIndex(), 2);
        QVERIFY(m_ui->pb_refresh->isEnabled());
        QVERIFY(!m_page->courseTimer()->isActive());

        // Public courses loading: the error page, and my courses' refresh
        // button stays as it was.
        m_page->setCourseState(3);
        // State 3 disabled the refresh button and state 7 leaves it alone. The public button is
        // checked before the time-out, so the failure counts for the public list and the refresh
        // button stays disabled.
        m_ui->btnPublicCourse->setChecked(true);
        m_page->setCourseState(7);
        fireTimeout(m_page->courseTimer());
        QCOMPARE(m_ui->courseStackedWidget->currentIndex(), 2);
        QVERIFY(!m_ui->pb_refresh->isEnabled());

        // Content already shown: a late time-out changes nothing.
        m_page->setCourseState(0);
        fireTimeout(m_page->courseTimer());
        QCOMPARE(m_ui->courseStackedWidget->currentIndex(), 0);

        m_page->setChapterState(1);
        fireTimeout(m_page->chapterTimer());
        QCOMPARE(m_ui->chapterStackedWidget->currentIndex(), 1);
        QVERIFY(m_ui->pb_refreshChapter->isEnabled());
        m_page->setChapterState(0);
        fireTimeout(m_page->chapterTimer());
        QCOMPARE(m_ui->chapterStackedWidget->currentIndex(), 0);

        // The contact lists' time-outs only run while loading.
        fireTimeout(m_page->friendTimer());
        // Both lists have been loading since the page was built, so no state has to be set first.
        QCOMPARE(m_ui->friendListStackedWidget->currentIndex(), 2);
        fireTimeout(m_page->sessionTimer());
        QCOMPARE(m_ui->SessionStackedWidget->currentIndex(), 2);
    }

    void theFirstLoadPutsEveryListIntoLoading()
    {
        // The lists are moved off their loading pages first, otherwise the checks could pass
        // without the call.
        m_page->setFriendState(0);
        m_page->setSessionState(1);
        m_page->setChapterState(0);
        m_ui->pb_student->setChecked(false);
        m_page->showStudentInitUi();
        QCOMPARE(m_ui->courseStackedWidget->currentIndex(), 3);
        QCOMPARE(m_ui->chapterStackedWidget->currentIndex(), 2);
        QCOMPARE(m_ui->friendListStackedWidget->currentIndex(), 3);
        QCOMPARE(m_ui->SessionStackedWidget->currentIndex(), 3);
        QCOMPARE(m_page->friendTimer()->interval(), 10000);
        QVERIFY(m_ui->pb_student->isChecked());
    }

    void onlyTheFirstSwitchToPublicCoursesRequestsThem()
    {
        QStringListModel publicCourses;
        m_page->setPublicCourseModel(&publicCourses);
        QSignalSpy requests(m_page.get(), &LessonWidgetUi::signal_LessonWidgetUi_Course);
        // The model is empty and nothing has been asked for yet, so this click sends a request
        // with an empty search text and shows the loading page.
        m_ui->btnPublicCourse->click();
        QCOMPARE(requests.count(), 1);
        QCOMPARE(requests.first().first().toString(), QString());
        QCOMPARE(m_ui->courseStackedWidget->currentIndex(), 3);
        QVERIFY(!m_ui->widgetSearch->isHidden());
        QVERIFY(m_ui->pb_refresh->isHidden());
        // The bar holds buttons of fixed height: it never shrinks below 100 %.
        const auto barHeight = [](double design) { return int(design * qMax(1.0f, lesson_test::screenScale())); };
        // 80 with the search row, 40 without it. At a screen scale of 1.5 the first is 120, at 0.8
        // it stays 80.
        QCOMPARE(m_ui->widget_6->height(), barHeight(80));

        m_ui->pb_student->click();
        QVERIFY(m_ui->pb_student->isChecked());
        QVERIFY(!m_ui->btnPublicCourse->isChecked());
        QCOMPARE(m_ui->courseStackedWidget->currentIndex(), 1); // no courses of mine
        QVERIFY(m_ui->widgetSearch->isHidden());
        QCOMPARE(m_ui->widget_6->height(), barHeight(40));

        m_ui->btnPublicCourse->click();
        // No second request: the page is now chosen from the model, with no rows giving the empty
        // page and one row, below, page 4.
        QCOMPARE(requests.count(), 1);
        QCOMPARE(m_ui->courseStackedWidget->currentIndex(), 1);
        QCOMPARE(m_ui->label_10->text(), QStringLiteral("搜索课程为空！"));
        publicCourses.setStringList({QStringLiteral("a")});
        m_ui->pb_student->click();
        m_ui->btnPublicCourse->click();
        QCOMPARE(m_ui->courseStackedWidget->currentIndex(), 4);

        m_ui->leSearch->setText(QStringLiteral("数学"));
        m_ui->btnSearchPub->click();
        m_ui->btnReset->click();
        // One from the first switch, one from the search and one from the reset.
        QCOMPARE(requests.count(), 3);
        QCOMPARE(requests.at(1).first().toString(), QStringLiteral("数学"));
        QCOMPARE(requests.at(2).first().toString(), QString());
        QVERIFY(m_ui->leSearch->text().isEmpty());
        QCOMPARE(m_ui->courseStackedWidget->currentIndex(), 3);
    }

    void aRefreshAsksForMyCoursesAndWaits()
    {
        QSignalSpy asked(m_page.get(), &LessonWidgetUi::signal_LessonWidgetUi_GetCourseList);
        // Starts from the failure page, so that both the change to loading and the disabled button
        // come from the click.
        m_page->setCourseState(2);
        m_ui->pb_startRefresh->click();
        QCOMPARE(asked.count(), 1);
        QCOMPARE(m_ui->courseStackedWidget->currentIndex(), 3);
        QVERIFY(!m_ui->pb_refresh->isEnabled());
    }

    void theCourseGridSpreadsCardsAndKeepsOneColumn_data()
    {
        // The width of the whole view. 10 pixels are taken off before the cards are counted, so
        // 720 leaves 710.
        QTest::addColumn<int>("width");
        QTest::addColumn<float>("scale");
        QTest::addColumn<QSize>("cell");
        // 710 = 4 × 170 + 30: 7 px a card is too few, so 3 cards share 200.
        QTest::newRow("wide, one card fewer") << 720 << 1.0f << QSize(236, 185);
        // 990 = 5 × 170 + 140: 28 px a card.
        QTest::newRow("wide") << 1000 << 1.0f << QSize(198, 185);
        // Cards are 170 x 1.5 = 255 wide, and 1190 = 4 x 255 + 170; 170 / 4 gives 42 more a card,
        // so 297.
        QTest::newRow("scaled") << 1200 << 1.5f << QSize(297, 267);
        // 175 = 170 + 5: fewer than 10 extra pixels and no column left.
        QTest::newRow("one card, too little room") << 185 << 1.0f << QSize(175, 185);
        // No whole card fits, but one column is kept at the plain card width of 170.
        QTest::newRow("narrower than a card") << 100 << 1.0f << QSize(170, 185);
        QTest::newRow("no width") << 0 << 1.0f << QSize(170, 185);
    }

    void theCourseGridSpreadsCardsAndKeepsOneColumn()
    {
        QFETCH(int, width);
        QFETCH(float, scale);
        QFETCH(QSize, cell);
        QCOMPARE(LessonWidgetUi::courseGridSize(width, scale), cell);
    }

    void aResizedCourseViewGetsItsGrid()
    {
        m_page->show();
        m_page->resize(m_page->width() + 200, m_page->height());
        QVERIFY(QTest::qWaitForWindowExposed(m_page.get()));
        QListView *view = m_ui->listView_pCourse;
        // Both sides are evaluated again on each try, so the check can wait while the layout is
        // still changing the view's width.
        QTRY_COMPARE(view->gridSize(), LessonWidgetUi::courseGridSize(view->width(), lesson_test::screenScale()));
    }

    void theSettingsWindowSlidesInAndOut()
    {
        // Shortens the slide; the checks look only at where it ends.
        m_page->setSlideDuration(1);
        m_page->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_page.get()));
        QSignalSpy devices(m_page.get(), &LessonWidgetUi::signal_LessonWidgetUi_GetCurDev);
        SetWindow *settings = m_page->setWindow();
        m_ui->pb_setting->click();
        // Opening asks for the devices anew, so the count is 2 after the second opening.
        QCOMPARE(devices.count(), 1);
        QVERIFY(settings->isVisible());
        QVERIFY(m_page->modalityWindow()->isVisible());
        const int top = m_ui->widget_top->height();
        // The mask covers the page below the top bar, which stays free for its buttons.
        QCOMPARE(m_page->modalityWindow()->geometry(),
                 QRect(0, top, m_page->width(), m_ui->MainFormWidget->height() - top));
        QCOMPARE(settings->height(), m_ui->tabWidget->height());
        QTRY_COMPARE(settings->pos(), QPoint(m_page->width() - settings->width(), top));

        // A press on the mask closes it again, without asking for devices.
        QTest::mousePress(m_page->modalityWindow(), Qt::LeftButton, {}, QPoint(10, 10));
        // The window is hidden only when the slide out has ended, hence the wait; by then the mask
        // is gone too.
        QTRY_VERIFY(settings->isHidden());
        QVERIFY(m_page->modalityWindow()->isHidden());
        QCOMPARE(devices.count(), 1);
        // Parked just beyond the right edge of the page.
        QCOMPARE(settings->pos(), QPoint(m_page->width(), top));

        m_ui->pb_setting->click();
        QCOMPARE(devices.count(), 2);
        QTRY_COMPARE(settings->pos(), QPoint(m_page->width() - settings->width(), top));
        // The hiding that ended the slide out must not strike again after the next slide in.
        QVERIFY(!settings->isHidden());
    }

    void theSettingsWindowGetsItsLists()
    {
        QVERIFY(m_page->setCurrentVersion(QStringLiteral("4.2.0")));
        QVERIFY(m_page->setMicroList({QStringLiteral("麦克风 A")}, QStringLiteral("麦克风 A")));
        QVERIFY(m_page->setPlayList({QStringLiteral("扬声器 B")}, QString()));
        QVERIFY(m_page->setNewVersion(QStringLiteral("4.3.0")));
        QCOMPARE(m_page->setWindow()->comboBox_Mic->currentText(), QStringLiteral("麦克风 A"));
    }

    void theErrorToastShowsForThreeSeconds()
    {
        // Without a shown page the toast would not count as visible.
        m_page->show();
        const QString text = QStringLiteral("查询课程详情失败,请重试或联系管理员!");
        m_page->showErrorToast(text);
        JoinClassRoomErrorPrompt *toast = m_page->errorPrompt();
        QVERIFY(toast->isVisible());
        QCOMPARE(toast->errorText(), text);
        // The width follows the text, with 50 pixels added, so a longer message makes a wider
        // toast.
        QCOMPARE(toast->width(), toast->label->fontMetrics().horizontalAdvance(text) + 50);
        // Centred on the width of the chapter stack, not of the page. With a page 640 high and a
        // stack 500 high the top would be at 640 - 500 + 35 = 175.
        QCOMPARE(toast->pos(), QPoint(m_ui->chapterStackedWidget->width() / 2 - toast->width() / 2,
                                      m_page->height() - m_ui->chapterStackedWidget->height() + 35));
        QVERIFY(m_page->errorTimer()->isActive());
        QCOMPARE(m_page->errorTimer()->interval(), 3000);
        QCOMPARE(m_page->periodIndex(), -1);
        fireTimeout(m_page->errorTimer());
        QVERIFY(toast->isHidden());
        QVERIFY(!m_page->errorTimer()->isActive());

        m_page->setPublicClassFailed();
        QVERIFY(toast->isVisible());
        QCOMPARE(toast->errorText(), QStringLiteral("获取公开课失败"));
    }

    void theWindowButtonsReportAndTheMaxBoxFollowsTheHost()
    {
        QSignalSpy max(m_page.get(), &LessonWidgetUi::signal_LessonWidgetUi_showMax);
        QSignalSpy normal(m_page.get(), &LessonWidgetUi::signal_LessonWidgetUi_showNormal);
        QSignalSpy min(m_page.get(), &LessonWidgetUi::signal_LessonWidgetUi_showMin);
        QSignalSpy closed(m_page.get(), &LessonWidgetUi::signal_LessonWidgetUi_close);
        // The tool tip names what the next click will do: after maximising it offers restoring.
        m_ui->pb_max->click();
        QCOMPARE(max.count(), 1);
        QCOMPARE(m_ui->pb_max->toolTip(), QStringLiteral("还原"));
        m_ui->pb_max->click();
        QCOMPARE(normal.count(), 1);
        QCOMPARE(m_ui->pb_max->toolTip(), QStringLiteral("最大化"));
        // The host reports a state it already has, so the box follows without sending showMax
        // again.
        m_page->setMaxState(true);
        QVERIFY(m_ui->pb_max->isChecked());
        QCOMPARE(max.count(), 1);
        m_ui->pb_min->click();
        QCOMPARE(min.count(), 1);
        // A widget that was not shown yet counts as hidden, so the page is shown first to give the
        // last check a meaning.
        m_page->show();
        m_ui->pb_mainClose->click();
        QCOMPARE(closed.count(), 1);
        QVERIFY(m_page->isHidden());
    }

    void escapeReturnAndEnterAreSwallowed_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("swallowed");
        QTest::newRow("Escape") << int(Qt::Key_Escape) << true;
        QTest::newRow("Return") << int(Qt::Key_Return) << true;
        QTest::newRow("Enter") << int(Qt::Key_Enter) << true;
        QTest::newRow("A") << int(Qt::Key_A) << false;
    }

    void escapeReturnAndEnterAreSwallowed()
    {
        QFETCH(int, key);
        QFETCH(bool, swallowed);
        // The page itself ignores keys; only the filter accepts these three.
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        // A new key event starts out accepted and QWidget's own handler ignores it; still accepted
        // afterwards means that the filter took it.
        QCoreApplication::sendEvent(m_page.get(), &press);
        QCOMPARE(press.isAccepted(), swallowed);
    }

    void theWheelScrollsTheFocusedList()
    {
        QStringList rows;
        for (int i = 0; i < 200; ++i)
            rows << QString::number(i);
        QStringListModel friends(rows);
        m_page->setFriendModel(&friends);
        m_page->setFriendState(0);
        m_page->show();
        QVERIFY(QTest::qWaitForWindowActive(m_page.get()));
        QScrollBar *bar = m_ui->listView_friend->verticalScrollBar();
        // The wait lets the view lay out its rows; the bar needs room to move before the wheel is
        // tried.
        QTRY_VERIFY(bar->maximum() > 100);

        // The events go to the page and not to the list, so any movement comes from the page
        // passing them on.
        const auto wheel = [this](int delta) {
            QWheelEvent event(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(m_page.get(), &event);
            return event.isAccepted();
        };
        // The event is accepted even though no list has the focus.
        QVERIFY(wheel(-120));
        QCOMPARE(bar->value(), 0); // nothing has the focus

        m_ui->listView_friend->setFocus();
        // Focus arrives only in an active window, which the wait above has made sure of.
        QTRY_VERIFY(m_ui->listView_friend->hasFocus());
        QVERIFY(wheel(-120));
        // Wheel deltas are eighths of a degree: -120 is 15 degrees, and the bar moves one step per
        // degree.
        QCOMPARE(bar->value(), 15);
        QVERIFY(wheel(60)); // 7.5 degrees: halves go up
        // 60 is 7.5 degrees, rounded to 8, and 15 - 8 = 7.
        QCOMPARE(bar->value(), 7);
    }

private:
    std::unique_ptr<lumo_test::TempProgramFolder> m_folder;
    std::unique_ptr<LessonWidgetUi> m_page;
    Ui::LessonWidgetUi *m_ui = nullptr;

    // Last of all: it sets the process-wide scale, and a screen scale below 1
    // cannot be set back exactly (the setter makes it 0.9).
    void theTopBarAndItsPicturesFollowTheScreenScale()
    {
        const char *const pictures[] = {"label_logo", "pb_mainPage", "label_code",  "pb_setting",
                                        "pb_min",     "pb_max",      "pb_mainClose"};
        QMap<QString, QSize> inkAt100;
        float screen = 1.0f;
        AutoResize::GetInstance()->getScreenScale(screen);
        for (const float scale : {1.0f, 1.5f}) {
            AutoResize::GetInstance()->setScale(nullptr, scale);
            LessonWidgetUi page;
            AutoResize::GetInstance()->setScale(nullptr, screen);
            Ui::LessonWidgetUi *ui = page.form();
            const auto times = [scale](int design) { return static_cast<int>(design * scale); };
            QCOMPARE(ui->widget_top->height(), times(50));
            QCOMPARE(ui->label_logo->size(), QSize(times(115), times(19)));
            QCOMPARE(ui->label_personalIcon->size(), QSize(times(24), times(24)));
            for (QPushButton *button : {ui->pb_mainPage, ui->pb_setting, ui->pb_min, ui->pb_mainClose}) {
                QVERIFY2(!button->icon().isNull(), button->objectName().toLatin1());
                QCOMPARE(button->iconSize(), QSize(times(16), times(16)));
            }
            QCOMPARE(ui->label_code->pixmap(Qt::ReturnByValue).size(), QSize(times(16), times(16)));

            // What a student sees: each picture's white ink grows with the scale.
            page.show();
            QVERIFY(QTest::qWaitForWindowExposed(&page));
            const QImage shot = page.grab().toImage();
            for (const char *name : pictures) {
                auto *widget = page.findChild<QWidget *>(QString::fromLatin1(name));
                const QRect area(widget->mapTo(&page, QPoint(0, 0)), widget->size());
                const QSize ink = lesson_test::lightInk(shot, area).size();
                QVERIFY2(!ink.isEmpty(), name);
                if (scale == 1.0f) {
                    inkAt100.insert(QString::fromLatin1(name), ink);
                    continue;
                }
                const QSize small = inkAt100.value(QString::fromLatin1(name));
                const QByteArray what = QByteArray(name) + " " + QByteArray::number(small.width()) + "x" +
                                        QByteArray::number(small.height()) + " -> " + QByteArray::number(ink.width()) +
                                        "x" + QByteArray::number(ink.height());
                QVERIFY2(ink.width() >= small.width() * 1.3 && ink.width() <= small.width() * 1.7 + 1, what);
                QVERIFY2(ink.height() >= small.height() * 1.3 && ink.height() <= small.height() * 1.7 + 1, what);
            }
        }
    }
};

// Widgets need a QApplication, which this macro creates before it runs the tests.
QTEST_MAIN(TestLessonPage)
#include "tst_lesson_page.moc"
