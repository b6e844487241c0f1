// Shows the lesson side's lists as the lesson page will: a course grid with
// covers from a local server, a chapter tree, the friends and the sessions,
// painted by their delegates with the build's skin on a (virtual) X screen.
#include "lesson/avatar_book.h"
#include "lesson/courselist_item_mode.h"
#include "lesson/friend_list_model.h"
#include "lesson/session_list_mode.h"
#include "lesson/sort_proxy_model.h"
#include "lesson/tree_model.h"

#include "lesson_test_support.h"

#include <test_support/client_dpi_main.h>
#include <test_support/layout_faults.h>
#include <test_support/temp_program_folder.h>
#include <test_support/wait_for.h>
#include <widget_kit/auto_resize.h>

#include <QCursor>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QTreeView>
#include <QVBoxLayout>
#include <QtTest>

using namespace LessonWigetHelper;

namespace {

// The parent owns the view, but a view takes ownership of neither its model nor its delegate. The
// callers pass locals of the test, which have to live as long as the view paints.
QListView *listOf(QAbstractItemModel *model, QAbstractItemDelegate *delegate, QWidget *parent)
{
    auto *view = new QListView(parent);
    view->setModel(model);
    view->setItemDelegate(delegate);
    // Without tracking, the view gets mouse moves only while a button is held, and hovering would
    // go unnoticed.
    view->setMouseTracking(true);
    view->setFrameShape(QFrame::NoFrame);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return view;
}

QLabel *heading(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("font-family:'微软雅黑';font-size:11pt;color:#1F2329;padding:4px 0;"));
    return label;
}

} // namespace

class ScreenshotLessonLists : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the test. The skin must be set up here, ahead of the temporary program
    // folder that the test creates.
    void initTestCase()
    {
        QVERIFY(lesson_test::useBuildSkin());
        // Parks the pointer in the corner; the window later opens at 20, 20, so no row is painted
        // as hovered.
        QCursor::setPos(0, 0);
    }

    void paintsTheListsWithTheSkin()
    {
        lumo_test::TempProgramFolder folder;
        // Names the fixture server's own certificate authority, so that picture downloads from it
        // can pass the TLS check.
        folder.writeConfig({{"tls/caBundle", lumo_test::FixtureServer::caCertificatePath()}});
        lumo_test::FixtureServer server;
        const QList<QColor> coverColours{QColor("#5B8FF9"), QColor("#5AD8A6"), QColor("#F6BD16"),
                                         QColor("#E8684A"), QColor("#6DC8EC"), QColor("#9270CA")};
        // The number in each path is the course's index, matching the coverUrl built below. There
        // are six colours for six titles; a course without an answer here would never get its
        // cover, and the wait further down would fail.
        for (int i = 0; i < coverColours.size(); ++i)
            server.setAnswer("GET", QByteArray("/covers/c") + QByteArray::number(i) + ".png",
                             lesson_test::picture(coverColours.at(i), QSize(340, 192)));
        server.setAnswer("GET", "/head/a.png", lesson_test::picture(QColor("#F6BD16"), QSize(80, 80)));
        server.setAnswer("GET", "/head/b.png", lesson_test::picture(QColor("#5AD8A6"), QSize(80, 80)));

        float scale = 1.0f;
        AutoResize::GetInstance()->getScreenScale(scale);

        QWidget window;
        window.setStyleSheet(QStringLiteral("background:#FFFFFF;"));
        auto *columns = new QHBoxLayout(&window);

        // The course grid.
        CourselistItemMode courses;
        SortProxyModel courseOrder;
        courseOrder.setSourceModel(&courses);
        courseOrder.sort(0, Qt::DescendingOrder);
        // The fifth title is much longer than the rest and mixes scripts, which shows how the card
        // deals with text that may not fit.
        const QStringList titles{"高中数学函数专题精讲班",
                                 "英语口语提升",
                                 "物理实验探究公开课",
                                 "初三化学冲刺",
                                 "编程入门：从零开始学习Python程序设计",
                                 "语文阅读理解"};
        QList<CourseStruct> records;
        // The flags depend on the index so that the cards differ: 0 is live, 2 is public and live,
        // 3 is finished, 4 is public, and 5 has a placement status. Finished chapters run from 0
        // to 10 of 12.
        for (int i = 0; i < titles.size(); ++i) {
            CourseStruct course;
            course.courseId = 100 + i;
            course.title = titles.at(i);
            course.coverUrl = server.baseUrl("localhost") + QStringLiteral("/covers/c%1.png").arg(i);
            // Index 0 gives "2025-01-10 19:00" and index 5 "2025-06-15 19:00", so the start times
            // rise with the index.
            course.startTime = QStringLiteral("2025-0%1-1%2 19:00").arg(i % 9 + 1).arg(i);
            course.chapterNum = 12;
            course.endChapterNumber = i * 2;
            course.isPublic = i == 2 || i == 4;
            course.living = i == 0 || i == 2;
            course.period = QString::number(i + 1);
            course.placementStatus = i == 5 ? 1 : 0;
            course.classFinished = i == 3;
            records.append(course);
        }
        courses.AppendCourseList(records);
        auto *left = new QVBoxLayout;
        left->addWidget(heading(QStringLiteral("我的课程"), &window));
        CourseDelegate courseDelegate;
        QListView *grid = listOf(&courseOrder, &courseDelegate, &window);
        // The view needs the delegate when it is made and the delegate needs the view, so this
        // half of the link follows afterwards.
        courseDelegate.setView(grid);
        grid->setViewMode(QListView::IconMode);
        grid->setResizeMode(QListView::Adjust);
        // Icon mode lets items be dragged about by default; Static keeps the cards in the grid.
        grid->setMovement(QListView::Static);
        grid->setSpacing(int(10 * scale));
        // Room for three cells of 192 across and two of 187 down, 576 by 374 at scale 1, which
        // fits the six courses.
        grid->setFixedSize(int(3 * (170 + 22) * scale), int(2 * (165 + 22) * scale));
        left->addWidget(grid);

        // The chapter tree.
        left->addWidget(heading(QStringLiteral("课程章节"), &window));
        TreeModel chapters;
        // Builds one flat row; the tree comes from parentId pointing at another row's rowId. The
        // date follows from the id: 10 gives 10 % 9 + 1 = 2, hence "2025-03-02 19:00".
        const auto row = [](int parent, int id, const QString &title, int live, bool video = false) {
            ChapterTreeRow entry;
            entry.parentId = parent;
            entry.rowId = id;
            entry.isVideo = video;
            entry.chapter.title = title;
            entry.chapter.liveState = live;
            entry.chapter.startText = QStringLiteral("2025-03-0%1 19:00").arg(id % 9 + 1);
            return entry;
        };
        ChapterTreeRow ended = row(0, 10, QStringLiteral("第1讲 函数的概念与表示"), 2);
        // Gives the chapter a video entry to go with the playback row 1000, which names it as
        // parent.
        ended.chapter.videos.append(ChapterVideoStruct());
        // Parent -1 marks the two top headings, 0 and 1. Chapters 10 and 11 hang under 0, 12 and
        // 13 under 1, and the video row 1000 under 10, so the tree is three levels deep.
        chapters.setChapterRows(
            {row(-1, 0, QStringLiteral("已结束章节"), 0), ended,
             row(10, 1000, QStringLiteral("回放：函数的概念"), 0, true),
             row(0, 11, QStringLiteral("第2讲 函数的单调性"), 2), row(-1, 1, QStringLiteral("待开课章节"), 0),
             row(1, 12, QStringLiteral("第3讲 指数函数"), 1), row(1, 13, QStringLiteral("第4讲 对数函数"), 0)},
            false);
        auto *tree = new QTreeView(&window);
        tree->setModel(&chapters);
        ItemDelegate treeDelegate;
        treeDelegate.setView(tree);
        tree->setItemDelegate(&treeDelegate);
        tree->setHeaderHidden(true);
        // The rows indent by level; the delegate draws its own arrows.
        tree->setIndentation(int(20 * scale));
        tree->setStyleSheet(QStringLiteral("QTreeView::branch{image:none;background:transparent;}"));
        tree->setFrameShape(QFrame::NoFrame);
        tree->setFixedSize(int(3 * (170 + 22) * scale), int(300 * scale));
        // Comes after the rows are set, because it expands only what the model holds by then;
        // collapsed levels would be missing from the picture.
        tree->expandAll();
        left->addWidget(tree);
        columns->addLayout(left);

        // Friends and sessions.
        auto *right = new QVBoxLayout;
        FriendListModel friends;
        // An empty head stays an empty avatarUrl instead of becoming the bare server address,
        // which would be a request for no picture.
        const auto person = [&](const QString &id, const QString &nick, const QString &remark, const QString &head) {
            FriendStruct record;
            record.accid = id;
            record.nickname = nick;
            record.remark = remark;
            record.avatarUrl = head.isEmpty() ? QString() : server.baseUrl("localhost") + head;
            return record;
        };
        // Covers a friend with a remark beside the nickname, two without a picture, and a Latin
        // name among Chinese ones for the name order.
        friends.setFriendList(
            {person("f1", QStringLiteral("张三"), QString(), "/head/a.png"),
             person("f2", QStringLiteral("李老师"), QStringLiteral("李老师（班主任）"), "/head/b.png"),
             person("f3", QStringLiteral("王小明"), QString(), QString()),
             person("f4", QStringLiteral("Alice"), QString(), QString())});
        SortProxyModel friendOrder;
        // Set before the model is attached and sorted, so the first sort already goes by name.
        friendOrder.m_bNameOrder = true;
        friendOrder.setSourceModel(&friends);
        friendOrder.sort(0);
        FriendItemDelegate friendDelegate;
        right->addWidget(heading(QStringLiteral("我的好友"), &window));
        QListView *friendView = listOf(&friendOrder, &friendDelegate, &window);
        // Four rows of 48 and 2 pixels to spare, 194 at scale 1, so that the four friends show
        // without scrolling.
        friendView->setFixedSize(int(288 * scale), int(4 * 48 * scale + 2));
        right->addWidget(friendView);

        SessionListMode sessions;
        // Times are taken relative to now, so the sessions have the same ages in every run: a
        // minute, a day, about four and a half days and about ten days.
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        const auto chat = [&](const QString &id, const QString &nick, const QString &text, qint64 time, int unread,
                              int state, const QString &head) {
            SessionStruct record;
            record.accid = id;
            record.nickname = nick;
            record.lastMsgText = text;
            record.lastMsgTime = time;
            record.unreadCount = unread;
            record.lastMsgState = static_cast<enMsgState>(state);
            record.isFriend = true;
            record.avatarUrl = head.isEmpty() ? QString() : server.baseUrl("localhost") + head;
            return record;
        };
        // Unread counts of 3, 42, 120 and 0 try one, two and three digits and none; the message
        // states 0, 1 and 2 each occur.
        sessions.setSessionList(
            {chat("s1", QStringLiteral("张三"), QStringLiteral("明天的课几点开始？"), now - 60, 3, 0, "/head/a.png"),
             chat("s2", QStringLiteral("李老师"), QStringLiteral("作业已经批改完了，请查看"), now - 86400, 42, 0,
                  "/head/b.png"),
             chat("s3", QStringLiteral("王小明"), QStringLiteral("好的"), now - 400000, 120, 1, QString()),
             chat("s4", QStringLiteral("Alice"), QStringLiteral("see you"), now - 900000, 0, 2, QString())});
        SortProxySessionModel sessionOrder;
        sessionOrder.setSourceModel(&sessions);
        sessionOrder.sort(0);
        SessionItemDelegate sessionDelegate;
        right->addWidget(heading(QStringLiteral("会话列表"), &window));
        QListView *sessionView = listOf(&sessionOrder, &sessionDelegate, &window);
        sessionView->setFixedSize(int(288 * scale), int(4 * 58 * scale + 2));
        right->addWidget(sessionView);
        right->addStretch();
        columns->addLayout(right);

        // Wait for the covers and avatars.
        LUMO_WAIT_VERIFY(courses.index(5).data(CourseRole::Cover).isValid(), lumo_test::kWaitMs, QString());
        // Asks the course model itself, not the sorted proxy, so i is the same index as in the
        // records. The pictures must be in before the window is grabbed, or the shot would show
        // cards without covers.
        for (int i = 0; i < 6; ++i)
            LUMO_WAIT_VERIFY(courses.index(i).data(CourseRole::Cover).isValid(), lumo_test::kWaitMs, QString());
        // A count of 0 pending avatars also suits the people without a picture, for whom a check
        // on the picture itself might never succeed.
        LUMO_WAIT_COMPARE(sessions.avatars()->pendingCount(), 0, lumo_test::kWaitMs);
        LUMO_WAIT_COMPARE(friends.avatars()->pendingCount(), 0, lumo_test::kWaitMs);

        window.move(20, 20);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTest::qWait(300); // a few frames of the live animation
        const QStringList cut = lumo_test::layoutFaults(&window);
        // The faults found are joined into the failure message, one per line.
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
        const QImage shot = window.grab().toImage();
        QVERIFY(!shot.isNull());
        // The first card's cover shows its colour, not the empty background.
        const QPoint inCover = grid->viewport()->mapTo(&window, grid->visualRect(courseOrder.index(0, 0)).topLeft() +
                                                                    QPoint(int(120 * scale), int(40 * scale)));
        QVERIFY(QColor(shot.pixel(inCover)) != QColor(Qt::white));
        // The variable has to be set: with an empty path the steps below fail the test. The file's
        // suffix decides the image format.
        const QString path = qEnvironmentVariable("LUMO_SCREENSHOT");
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QVERIFY(shot.save(path));
        qInfo("screenshot: %s", qPrintable(path));
    }
};

// The class is defined in a .cpp file, so its moc output has to be included below for the test
// slots to be found.
LUMO_TEST_MAIN_AT_CLIENT_DPI(ScreenshotLessonLists)
#include "screenshot_lesson_lists.moc"
