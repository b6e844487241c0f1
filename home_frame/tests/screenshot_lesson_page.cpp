// Shows the signed-in lesson page as a student sees it, driven through its
// controller with the build's skin on a (virtual) X screen: loading, my
// courses with friends, empty and failed lists, sessions with the unread
// badge, a course detail with its chapter tree, the settings slid in, and the
// profile panel. Each state is saved as its own PNG beside LUMO_SCREENSHOT.
#include "lesson/courselist_item_mode.h"
#include "lesson/lesson_widget_data.h"
#include "lesson/lesson_widget_form.h"
#include "lesson/lesson_widget_manager.h"
#include "lesson/lesson_widget_ui.h"
#include "lesson/personal_data.h"
#include "lesson/set_window.h"

#include "lesson_test_support.h"

#include <test_support/client_dpi_main.h>
#include <test_support/layout_faults.h>

#include <test_support/temp_program_folder.h>
#include <test_support/wait_for.h>
#include <widget_kit/page_animations.h>

#include <QCursor>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTreeView>
#include <QVBoxLayout>
#include <QtTest>

using namespace LessonWigetHelper;

namespace {

// Drives one lesson page through a row of states and saves a picture of each. The single test slot
// puts a page made by the manager into a bare host window, lets a local server answer for covers
// and avatars, and feeds sample data in through the manager. Most states go through grabSettled,
// which waits, adds layout faults to the shared g_cut and returns the picture that save then
// writes; the profile picture is put together by hand instead. After the slot, cleanup fails the
// test if g_cut holds anything. The states build on one another, so their order matters.
bool save(const QImage &shot, const QString &name)
{
    // The state's name goes in before the last dot: "out/lesson.png" with "loading" becomes
    // "out/lesson_loading.png". The variable therefore has to name a file with an extension.
    QString path = qEnvironmentVariable("LUMO_SCREENSHOT");
    path.insert(path.lastIndexOf(QLatin1Char('.')), QLatin1Char('_') + name);
    qInfo("screenshot: %s", qPrintable(path));
    // The checks stop at the first failure: a null picture creates no folder, and a folder that
    // cannot be made means no write is tried. mkpath also succeeds when the folder is already
    // there.
    return !shot.isNull() && QDir().mkpath(QFileInfo(path).path()) && shot.save(path);
}

// What the shots showed cut off or hidden under another part.
QStringList g_cut;

// Parts the page lays over others on purpose: the unread badge on the tab
// bar, and the search button, whose picture sits at its right end, placed
// 10 px left of its holder.
bool placedOverOnPurpose(const QString &fault)
{
    // Only the start of the fault text is compared, so a fault is let through when the named part
    // comes first in it, not when it is mentioned later. The space after each name keeps longer
    // names with the same beginning from matching.
    return fault.startsWith(QLatin1String("m_unReadMsgCount ")) || fault.startsWith(QLatin1String("pb_search "));
}

QImage grabSettled(QWidget &page)
{
    QTest::qWait(250); // movies run a few frames
    for (const QString &fault : lumo_test::layoutFaults(&page)) {
        // Faults are collected here rather than failing at once, so the picture is still saved and
        // the later states still run. A fault that stays through several states is listed once for
        // each shot.
        if (!placedOverOnPurpose(fault))
            g_cut << fault;
    }
    return page.grab().toImage();
}

} // namespace

class ScreenshotLessonPage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(lesson_test::useBuildSkin());
        // Puts the pointer at a fixed spot, so that hover effects do not depend on where it
        // happened to be.
        QCursor::setPos(0, 0);
        float scale = 1.0f;
        DPIRatio band = DPI_100;
        AutoResize::GetInstance()->getScreenDpi(scale, band);
        qInfo("screen: logical DPI %.2f, scale %.2f, DPI band %d",
              QGuiApplication::primaryScreen()->logicalDotsPerInch(), scale, int(band));
    }

    void cleanup()
    {
        // QVERIFY2 returns from the function when it fails, so the list is copied and cleared
        // first. Otherwise the faults of one test function would be reported again after the next.
        const QStringList cut = g_cut;
        g_cut.clear();
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
    }

    // All states share one page and one manager. A failed QVERIFY leaves the function, so the
    // states after it are not shot.
    void showsThePageInItsStates()
    {
        // Locals are destroyed in reverse order: the manager goes before the host window, and both
        // go before the server and this folder that they draw on.
        lumo_test::TempProgramFolder folder;
        QVERIFY(QFile::link(qEnvironmentVariable("LUMO_SKIN_FOLDER") + "/resources", folder.filePath("resources")));
        // Written before the manager exists and before any picture address is handed out, so the
        // server's CA certificate is already configured when the covers are requested.
        folder.writeConfig({{"tls/caBundle", lumo_test::FixtureServer::caCertificatePath()}});
        lumo_test::FixtureServer server;
        const QString base = server.baseUrl(QStringLiteral("localhost"));
        const QList<QColor> colours{QColor("#5B8FF9"), QColor("#5AD8A6"), QColor("#F6BD16"),
                                    QColor("#E8684A"), QColor("#6DC8EC"), QColor("#9270CA")};
        // Serves /covers/c0.png to /covers/c5.png, one for each course made below. A seventh title
        // would need a seventh colour, or the wait for its cover would run out.
        for (int i = 0; i < colours.size(); ++i)
            server.setAnswer("GET", QByteArray("/covers/c") + QByteArray::number(i) + ".png",
                             lesson_test::picture(colours.at(i), QSize(340, 192)));
        server.setAnswer("GET", "/head/a.png", lesson_test::picture(QColor("#F6BD16"), QSize(80, 80)));
        server.setAnswer("GET", "/head/b.png", lesson_test::picture(QColor("#5AD8A6"), QSize(80, 80)));
        server.setAnswer("GET", "/head/me.png", lesson_test::picture(QColor("#E8684A"), QSize(80, 80)));

        QWidget host;
        host.setWindowFlags(Qt::FramelessWindowHint);
        auto *layout = new QVBoxLayout(&host);
        // Without margins, and with the host resized to the page's own size below, the page fills
        // the picture from edge to edge.
        layout->setContentsMargins(0, 0, 0, 0);
        LessonWidgetManager manager;
        LessonWidgetUi *page = manager.createLessonWidgetUi(&host);
        layout->addWidget(page);
        manager.showLessonWidget();
        Ui::LessonWidgetUi *ui = page->form();
        host.resize(page->size());
        host.move(0, 0);
        host.show();
        // Nothing is shot until the window is really on the screen.
        QVERIFY(QTest::qWaitForWindowExposed(&host));

        PersonalDataStruct self;
        self.account = QStringLiteral("student2025");
        self.nickname = QStringLiteral("王小明");
        self.avatarUrl = base + QStringLiteral("/head/me.png");
        self.phone = QStringLiteral("138****1234");
        self.email = QStringLiteral("xiaoming@example.com");
        manager.setSelfPersonalData(self);
        manager.showStudentInitUi();
        // No list has been handed to the manager yet, which is what keeps the page in its loading
        // state.
        QVERIFY(save(grabSettled(host), QStringLiteral("loading")));
        // The session list while it loads.
        ui->tabWidget->setCurrentIndex(1);
        QVERIFY(save(grabSettled(host), QStringLiteral("loading_sessions")));
        ui->tabWidget->setCurrentIndex(0);

        // Lists that came back empty, then lists that failed.
        manager.setStudentCourseList({});
        manager.setFriendInfoList({});
        QList<SessionStruct> noSessions;
        manager.setSessionList(noSessions);
        QVERIFY(save(grabSettled(host), QStringLiteral("empty")));
        manager.setStudentCourseFaided(500, QString());
        manager.setFriendInfoFailed(500, QString());
        manager.setSessionFailed(500, QString());
        QVERIFY(save(grabSettled(host), QStringLiteral("error")));

        // My courses with friends.
        const QStringList titles{QStringLiteral("高中数学函数专题精讲班"),
                                 QStringLiteral("英语口语提升"),
                                 QStringLiteral("物理实验探究"),
                                 QStringLiteral("初三化学冲刺"),
                                 QStringLiteral("编程入门：从零开始学习Python程序设计"),
                                 QStringLiteral("语文阅读理解")};
        QList<CourseStruct> courses;
        for (int i = 0; i < titles.size(); ++i) {
            CourseStruct course;
            course.courseId = 100 + i;
            course.title = titles.at(i);
            course.coverUrl = base + QStringLiteral("/covers/c%1.png").arg(i);
            // The day runs from 15 to 20 for the six courses. arg() does not pad, so a start below
            // 10 would give a one-digit day.
            course.startTime = QStringLiteral("2026-12-%1 19:00:00").arg(15 + i);
            course.mainTeacher = QStringLiteral("李老师");
            course.chapterNum = 12;
            // Gives 0, 2, 4, 6, 8 and 10 finished chapters, so the progress differs per course and
            // stays below the 12 in chapterNum.
            course.endChapterNumber = i * 2;
            course.living = i == 0;
            course.period = QString::number(i + 1);
            course.classId = 300 + i;
            // Only the last of the six courses gets the other placement status, so this index is
            // tied to the length of titles.
            course.placementStatus = i == 5 ? 1 : 0;
            courses.append(course);
        }
        manager.setStudentCourseList(courses);
        const auto person = [&base](const QString &id, const QString &nick, const QString &remark,
                                    const QString &head) {
            FriendStruct record;
            record.accid = id;
            record.nickname = nick;
            record.remark = remark;
            // An empty head leaves the address empty instead of turning it into the bare server
            // address, so that record has no picture to fetch.
            record.avatarUrl = head.isEmpty() ? QString() : base + head;
            return record;
        };
        manager.setFriendInfoList(
            {person("f1", QStringLiteral("张三"), QString(), "/head/a.png"),
             person("f2", QStringLiteral("李老师"), QStringLiteral("李老师（班主任）"), "/head/b.png"),
             person("f3", QStringLiteral("王小红"), QString(), QString()),
             person("f4", QStringLiteral("Alice"), QString(), QString())});
        CourselistItemMode *model = manager.lessonWidgetData()->courseModel;
        // Covers arrive from the server after the list is set. Each row is waited for, as a grab
        // made too early would show courses without their covers.
        for (int i = 0; i < titles.size(); ++i)
            LUMO_WAIT_VERIFY(model->index(i).data(CourseRole::Cover).isValid(), lumo_test::kWaitMs, QString());
        // The empty session list's first unread count opened the sessions.
        ui->tabWidget->setCurrentIndex(0);
        QVERIFY(save(grabSettled(host), QStringLiteral("courses")));

        // Sessions with the unread badge.
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        // ago is in seconds before now: 60 is a minute, 86400 a day and 400000 a little over four
        // and a half days, so the rows show times of different ages.
        const auto chat = [&base, now](const QString &id, const QString &nick, const QString &text, qint64 ago,
                                       int unread, const QString &head) {
            SessionStruct record;
            record.accid = id;
            record.nickname = nick;
            record.lastMsgText = text;
            record.lastMsgTime = now - ago;
            record.unreadCount = unread;
            record.isFriend = true;
            record.avatarUrl = head.isEmpty() ? QString() : base + head;
            return record;
        };
        // The ids are those of the first three friends above. The unread counts are 3, 9 and 0, so
        // there are rows with and without unread messages.
        QList<SessionStruct> sessions{
            chat("f1", QStringLiteral("张三"), QStringLiteral("明天的课几点开始？"), 60, 3, "/head/a.png"),
            chat("f2", QStringLiteral("李老师"), QStringLiteral("作业已经批改完了，请查看"), 86400, 9, "/head/b.png"),
            chat("f3", QStringLiteral("王小红"), QStringLiteral("好的"), 400000, 0, QString())};
        manager.setSessionList(sessions);
        ui->tabWidget->setCurrentIndex(1);
        QVERIFY(save(grabSettled(host), QStringLiteral("sessions")));

        // The profile panel under the avatar: a pop-up of its own, drawn into
        // the picture where it stands.
        page->slot_ShowSelfData();
        PersonalData *panel = page->personalDataPanel();
        QVERIFY(QTest::qWaitForWindowExposed(panel));
        QTest::qWait(300);
        // Grabbing the host leaves out the panel, which is a window of its own. As grabSettled is
        // not used here, the layout check does not run for this shot.
        QImage withPanel = host.grab().toImage();
        {
            // The panel's corner is turned into screen coordinates and then into the host's, which
            // is where it is drawn; what falls outside the host is clipped. The block ends the
            // painter before the picture is saved.
            QPainter painter(&withPanel);
            painter.drawImage(host.mapFromGlobal(panel->mapToGlobal(QPoint(0, 0))), panel->grab().toImage());
        }
        QVERIFY(save(withPanel, QStringLiteral("profile")));
        panel->hide();

        // A course detail with its class periods and chapter tree.
        ui->tabWidget->setCurrentIndex(0);
        // A copy, so the changes below do not touch the course in the list.
        CourseStruct detail = courses.first();
        for (int p = 1; p <= 3; ++p) {
            CoursePeriodStruct period;
            period.period = QString::number(p);
            // Gives class ids 300, 301 and 302. The first belongs to period "1", the pair set on
            // the detail below as the current one, and the chapters use 300 too.
            period.classId = 299 + p;
            period.courseId = detail.courseId;
            period.startDate = QStringLiteral("2026.%1.01").arg(9 + p);
            period.endDate = QStringLiteral("2027.%1.30").arg(p);
            detail.periods << period;
        }
        // A title and teachers longer than the header has room for on a
        // small screen.
        detail.title = QStringLiteral("初三数学（人教版）函数与方程专题精讲与综合训练");
        detail.mainTeacher = QStringLiteral("李老师、王老师、张老师、赵老师");
        detail.classId = 300;
        detail.period = QStringLiteral("1");
        detail.endChapterNumber = 2;
        QList<ChapterStruct> chapters;
        const QStringList chapterTitles{QStringLiteral("第1讲 函数的概念与表示"), QStringLiteral("第2讲 函数的单调性"),
                                        QStringLiteral("第3讲 指数函数"), QStringLiteral("第4讲 对数函数")};
        for (int c = 0; c < chapterTitles.size(); ++c) {
            ChapterStruct chapter;
            chapter.courseId = detail.courseId;
            chapter.chapterId = 500 + c;
            chapter.classId = 300;
            chapter.title = chapterTitles.at(c);
            // The days are 10, 17, 24 and 31. A fifth chapter would run past the end of December.
            chapter.startText = QStringLiteral("2026-12-%1 19:00").arg(10 + c * 7);
            // The four chapters get the states 2, 2, 1 and 0, so the tree shows each of them; the
            // two with state 2 agree with endChapterNumber.
            chapter.liveState = c < 2 ? 2 : (c == 2 ? 1 : 0);
            if (c == 0)
                chapter.videos << ChapterVideoStruct{900, QStringLiteral("回放：函数的概念"), QString()};
            chapters << chapter;
        }
        manager.slot_showCourseInfo(detail.courseId, false);
        ui->stackedWidget->setCurrentIndex(1);
        manager.setStudentCourseDetialInfo(detail, chapters);
        // Has to follow the data, since expandAll only opens rows that the model already holds.
        ui->treeView->expandAll();
        QVERIFY(save(grabSettled(host), QStringLiteral("detail")));

        // The settings slid in over the right panel.
        page->setSlideDuration(1);
        manager.setMicroList({QStringLiteral("内置麦克风"), QStringLiteral("USB 麦克风")},
                             QStringLiteral("内置麦克风"));
        manager.setPlayList({QStringLiteral("扬声器")}, QStringLiteral("扬声器"));
        manager.setCurrentVersion(QStringLiteral("4.1.7"));
        manager.setNewVersion(QStringLiteral("4.2.0"));
        ui->pb_setting->click();
        // The click only starts the slide. It is over when the panel's right edge meets the
        // page's: on a page 1000 px wide, a 300 px panel stops at x 700.
        LUMO_WAIT_COMPARE(page->setWindow()->x(), page->width() - page->setWindow()->width(), lumo_test::kWaitMs);
        QVERIFY(save(grabSettled(host), QStringLiteral("settings")));
    }
};

// The class with Q_OBJECT is defined in this .cpp, so its moc output is included after it; without
// that the link would lack the meta-object code.
LUMO_TEST_MAIN_AT_CLIENT_DPI(ScreenshotLessonPage)
#include "screenshot_lesson_page.moc"
