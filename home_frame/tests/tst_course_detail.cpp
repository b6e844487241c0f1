#include "lesson/app_code.h"
#include "lesson/courselist_item_mode.h"
#include "lesson/lesson_widget_form.h"
#include "lesson/lesson_widget_ui.h"
#include "lesson/tree_model.h"

#include "lesson_test_support.h"

#include <test_support/shown_text.h>
#include <test_support/temp_program_folder.h>
#include <test_support/wait_for.h>
#include <widget_kit/page_animations.h>

#include <QComboBox>
#include <QLabel>
#include <QListView>
#include <QMovie>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTreeView>
#include <QtTest>

#include <memory>

using namespace LessonWigetHelper;

namespace {

CourseStruct course(int id)
{
    CourseStruct c;
    c.courseId = id;
    c.title = QStringLiteral("高一数学");
    c.mainTeacher = QStringLiteral("王老师");
    c.startTime = QStringLiteral("2026-12-14 19:30:00");
    c.chapterNum = 10;
    c.endChapterNumber = 4;
    c.period = QStringLiteral("3");
    return c;
}

CoursePeriodStruct period(const QString &number, int classId)
{
    CoursePeriodStruct p;
    p.period = number;
    p.classId = classId;
    p.startDate = QStringLiteral("2026.12.01");
    p.endDate = QStringLiteral("2027.01.31");
    return p;
}

// Why a label's text is not a whole character shortening of `whole` with
// "…" inside the label's room, its tool tip the whole text; empty when it is.
QString fitFault(const QLabel *label, const QString &whole)
{
    const QString shown = label->text();
    const int width = label->fontMetrics().horizontalAdvance(shown);
    const int room = label->contentsRect().width();
    if (width <= room && shown.endsWith(QChar(0x2026)) && whole.startsWith(shown.chopped(1)) &&
        label->toolTip() == whole)
        return QString();
    return QStringLiteral("\"%1\" is %2 px in a %3 px label, tool tip \"%4\"")
        .arg(shown)
        .arg(width)
        .arg(room)
        .arg(label->toolTip());
}

// Lets posted layout requests and resizes run.
void settle()
{
    for (int round = 0; round < 4; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

} // namespace

class TestCourseDetail : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(lesson_test::useBuildSkin()); }
    void init()
    {
        m_folder = std::make_unique<lumo_test::TempProgramFolder>();
        QVERIFY(lesson_test::linkBuildSkin(m_folder->path()));
        m_folder->writeConfig({{"tls/caBundle", lumo_test::FixtureServer::caCertificatePath()}});
        m_page = std::make_unique<LessonWidgetUi>();
        m_ui = m_page->form();
    }
    void cleanup()
    {
        m_page.reset();
        m_folder.reset();
    }

    void theHeaderFollowsItsRules_data()
    {
        QTest::addColumn<bool>("isPublic");
        QTest::addColumn<int>("buttonStatus");
        QTest::addColumn<int>("placement");
        QTest::addColumn<bool>("finished");
        QTest::addColumn<bool>("living");
        QTest::addColumn<int>("held");
        QTest::addColumn<QString>("stage"); // empty: hidden
        QTest::addColumn<QString>("teacher");
        QTest::addColumn<QString>("time");
        QTest::addColumn<bool>("live");

        const QString teacher = QStringLiteral("主讲老师：王老师");
        const QString undecided = QStringLiteral("主讲老师：待定");
        QTest::newRow("public, chapters held")
            << true << 0 << 1 << false << false << 4 << "" << teacher << "上课时间：2026-12-14 19:30 上课" << false;
        QTest::newRow("public, live, none held")
            << true << 0 << 1 << false << true << 0 << "" << teacher << "上课时间：2026-12-14 19:30 上课" << true;
        QTest::newRow("public, none held")
            << true << 0 << 0 << false << false << 0 << "" << teacher << "上课时间：2026-12-14 19:30 开课" << false;
        QTest::newRow("all chapters held")
            << false << 0 << 0 << false << false << 10 << "3期 " << teacher << "上课时间：暂无新章节" << false;
        QTest::newRow("held count unknown")
            << false << 0 << 0 << false << false << -1 << "3期 " << teacher << "上课时间：暂无新章节" << false;
        QTest::newRow("permission expired")
            << false << 2 << 0 << false << true << 4 << "课程权限已到期" << undecided << "上课时间：待定" << true;
        QTest::newRow("not placed, live")
            << false << 0 << 1 << false << true << 4 << "待分班" << undecided << "上课时间：待定" << false;
        QTest::newRow("period over") << false << 0 << 0 << true << false << 4 << "3期 " << teacher << "该班期已结束"
                                     << false;
        QTest::newRow("placed, live") << false << 0 << 0 << false << true << 4 << "3期 " << teacher
                                      << "上课时间：2026-12-14 19:30 上课" << true;
    }

    void theHeaderFollowsItsRules()
    {
        QFETCH(bool, isPublic);
        QFETCH(int, buttonStatus);
        QFETCH(int, placement);
        QFETCH(bool, finished);
        QFETCH(bool, living);
        QFETCH(int, held);
        QFETCH(QString, stage);
        QFETCH(QString, teacher);
        QFETCH(QString, time);
        QFETCH(bool, live);
        CourseStruct c = course(12);
        c.isPublic = isPublic;
        c.buttonStatus = buttonStatus;
        c.placementStatus = placement;
        c.classFinished = finished;
        c.living = living;
        c.endChapterNumber = held;
        m_page->showCourseInfo(c);
        QCOMPARE(m_ui->DetailCourseStage->isHidden(), stage.isEmpty());
        if (!stage.isEmpty())
            QCOMPARE(m_ui->DetailCourseStage->text(), stage);
        QCOMPARE(m_ui->DetailMainTeacher->text(), teacher);
        QCOMPARE(m_ui->DetailCourseTime->text(), time);
        QCOMPARE(m_ui->DetailCourseName->text(), QStringLiteral("高一数学"));
        QCOMPARE(m_ui->labPub->isHidden(), !isPublic);
        QCOMPARE(m_ui->labVip->isHidden(), isPublic);
        QCOMPARE(m_ui->labLive->isHidden(), !live);
        QCOMPARE(m_page->livingMovie()->state() == QMovie::Running, live);
        QVERIFY(m_ui->DetailEnterClass->isHidden());
        QCOMPARE(m_ui->detailCourseState->text(), QStringLiteral("（共10节,已更新%1节）").arg(held));
    }

    void aShortStartTimeIsShownWhole()
    {
        CourseStruct c = course(12);
        c.isPublic = true;
        c.endChapterNumber = 0;
        c.startTime = QStringLiteral("ab");
        m_page->showCourseInfo(c);
        QCOMPARE(m_ui->DetailCourseTime->text(), QStringLiteral("上课时间：ab 开课"));
    }

    void namesAndTitlesAreShownAsTyped()
    {
        CourseStruct c = course(12);
        c.title = lumo_test::markupLikeName();
        c.mainTeacher = QStringLiteral("<b>王</b>");
        m_page->showCourseInfo(c);
        QCOMPARE(lumo_test::shownText(m_ui->DetailCourseName), lumo_test::markupLikeName());
        QCOMPARE(lumo_test::shownText(m_ui->DetailMainTeacher), QStringLiteral("主讲老师：<b>王</b>"));
    }

    void aLongTitleIsElidedWithAPlainToolTip()
    {
        CourseStruct c = course(12);
        c.title = QStringLiteral("<b>") + QString(80, QChar(0x6570)) + QStringLiteral("</b>");
        m_page->showCourseInfo(c);
        const QString shown = m_ui->DetailCourseName->text();
        QVERIFY(shown.endsWith(QChar(0x2026)));
        QVERIFY(QFontMetrics(m_ui->DetailCourseName->font()).horizontalAdvance(shown) <= lesson_test::scaled(289));
        QCOMPARE(m_ui->DetailCourseName->toolTip(),
                 QStringLiteral(" b ") + QString(80, QChar(0x6570)) + QStringLiteral(" /b "));
    }

    // A course whose texts fit shows no tool tip of the course shown before.
    void aFittingTextKeepsNoEarlierToolTip()
    {
        CourseStruct longer = course(12);
        longer.title = QString(80, QChar(0x6570));
        longer.mainTeacher = QString(80, QChar(0x738B));
        m_page->showCourseInfo(longer);
        QCOMPARE(m_ui->DetailCourseName->toolTip(), longer.title);
        QCOMPARE(m_ui->DetailMainTeacher->toolTip(), QStringLiteral("主讲老师：") + longer.mainTeacher);
        m_page->showCourseInfo(course(13));
        QCOMPARE(m_ui->DetailCourseName->text(), QStringLiteral("高一数学"));
        QCOMPARE(m_ui->DetailCourseName->toolTip(), QString());
        QCOMPARE(m_ui->DetailMainTeacher->toolTip(), QString());
    }

    // On the offscreen screen (scale 0.8, fonts at full size) the page at its
    // smallest gives the header's labels less room than their texts are
    // shortened to: each then ends in "…" inside its label, whether it was set
    // before the detail showed or while it shows, and again after the page
    // grew and shrank. With room enough it is shortened as it always was.
    void aLongTextFitsTheRoomItsLabelHas_data()
    {
        QTest::addColumn<QString>("labelName");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("teacher");
        QTest::addColumn<QString>("startTime");
        QTest::addColumn<QString>("whole");
        const QString title = QStringLiteral("初三数学（人教版）函数与方程专题精讲与综合训练");
        const QString teachers = QStringLiteral("李老师、王老师、张老师、赵老师");
        const QString start = QStringLiteral("2026-12-14 19:30:00");
        const QString weekends = QStringLiteral("2026-12-14 19:30（每周六、周日晚上）");
        QTest::newRow("title") << "DetailCourseName" << title << "王老师" << start << title;
        QTest::newRow("teacher") << "DetailMainTeacher"
                                 << "高一数学" << teachers << start << QStringLiteral("主讲老师：") + teachers;
        QTest::newRow("time") << "DetailCourseTime"
                              << "高一数学"
                              << "王老师" << weekends + QStringLiteral(":00")
                              << QStringLiteral("上课时间：%1 上课").arg(weekends);
    }

    void aLongTextFitsTheRoomItsLabelHas()
    {
        QFETCH(QString, labelName);
        QFETCH(QString, title);
        QFETCH(QString, teacher);
        QFETCH(QString, startTime);
        QFETCH(QString, whole);
        CourseStruct c = course(12);
        c.title = title;
        c.mainTeacher = teacher;
        c.startTime = startTime;
        const auto *label = m_page->findChild<QLabel *>(labelName);
        QVERIFY(label != nullptr);
        m_page->resize(m_page->minimumSize());
        m_page->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_page.get()));
        const QFontMetrics metrics(label->font()); // of the shown label, under the page's sheet
        const int limit = lesson_test::scaled(289);
        const QString asBefore =
            metrics.horizontalAdvance(whole) <= limit ? whole : metrics.elidedText(whole, Qt::ElideRight, limit);

        m_page->setCourseDetail({c, {}});
        m_ui->stackedWidget->setCurrentIndex(1);
        settle();
        QVERIFY2(label->contentsRect().width() < metrics.horizontalAdvance(asBefore),
                 qPrintable(QStringLiteral("%1 px of room").arg(label->contentsRect().width())));
        QVERIFY2(fitFault(label, whole).isEmpty(), qPrintable(QStringLiteral("shown: ") + fitFault(label, whole)));

        m_page->setCourseDetail({course(13), {}});
        m_page->setCourseDetail({c, {}});
        QVERIFY2(fitFault(label, whole).isEmpty(), qPrintable(QStringLiteral("set: ") + fitFault(label, whole)));

        m_page->resize(1400, m_page->height());
        settle();
        QCOMPARE(label->text(), asBefore);

        m_page->resize(m_page->minimumSize());
        settle();
        QVERIFY2(fitFault(label, whole).isEmpty(), qPrintable(QStringLiteral("resized: ") + fitFault(label, whole)));
    }

    void thePeriodBoxSelectsTheStudentsPeriod_data()
    {
        QTest::addColumn<bool>("isPublic");
        QTest::addColumn<int>("periods");
        QTest::addColumn<int>("classId");
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("shown");
        QTest::newRow("second of three") << false << 3 << 102 << 1 << true;
        QTest::newRow("no match: the last") << false << 3 << 999 << 2 << true;
        // The box is hidden, yet the period is still looked up.
        QTest::newRow("public course") << true << 3 << 101 << 0 << false;
        QTest::newRow("no periods") << false << 0 << 101 << -1 << false;
    }

    void thePeriodBoxSelectsTheStudentsPeriod()
    {
        QFETCH(bool, isPublic);
        QFETCH(int, periods);
        QFETCH(int, classId);
        QFETCH(int, index);
        QFETCH(bool, shown);
        CourseStruct c = course(12);
        c.isPublic = isPublic;
        c.classId = classId;
        for (int i = 0; i < periods; ++i)
            c.periods << period(QString::number(i + 1), 101 + i);
        QSignalSpy asked(m_page.get(), &LessonWidgetUi::signal_LessonWidgetUi_GetClassChapter);
        m_page->showCourseInfo(c);
        QCOMPARE(m_ui->comboBox->isHidden(), !shown);
        QCOMPARE(m_page->periodIndex(), index);
        if (!shown) {
            QCOMPARE(asked.count(), 0);
            return;
        }
        QCOMPARE(m_ui->comboBox->count(), periods);
        QCOMPARE(m_ui->comboBox->currentIndex(), index);
        QCOMPARE(m_ui->comboBox->itemText(0), QStringLiteral("1期 :2026.12.01-2027.01.31"));
        QCOMPARE(asked.count(), 1);
        QCOMPARE(asked.last().first().toString(), QString::number(index + 1));
    }

    void theEnterButtonIsGreenOnlyWhenEnteringMayWork_data()
    {
        QTest::addColumn<int>("buttonStatus");
        QTest::addColumn<int>("liveState");
        QTest::addColumn<bool>("isPublic");
        QTest::addColumn<bool>("green");
        for (int status : {-2, 0, 5, 7})
            QTest::addRow("status %d", status) << status << 0 << false << true;
        for (int status : {-1, 1, 2, 3, 4, 6})
            QTest::addRow("status %d", status) << status << 0 << false << false;
        QTest::newRow("live chapter") << 3 << 1 << false << true;
        QTest::newRow("public") << 3 << 0 << true << true;
    }

    void theEnterButtonIsGreenOnlyWhenEnteringMayWork()
    {
        QFETCH(int, buttonStatus);
        QFETCH(int, liveState);
        QFETCH(bool, isPublic);
        QFETCH(bool, green);
        CourseStruct c = course(12);
        c.buttonStatus = buttonStatus;
        c.liveState = liveState;
        c.isPublic = isPublic;
        m_page->showCourseInfo(c);
        QCOMPARE(m_ui->DetailEnterClass->styleSheet().contains(QLatin1String("#43c052")), green);
        QCOMPARE(m_ui->DetailEnterClass->styleSheet().contains(QLatin1String("#a1a1a3")), !green);
    }

    void aChapterRefreshAfterAToastAsksForTheWholeDetail()
    {
        CourseStruct c = course(12);
        c.classId = 102;
        c.periods = {period(QStringLiteral("1"), 101), period(QStringLiteral("2"), 102)};
        m_page->showCourseInfo(c);
        QSignalSpy whole(m_page.get(), &LessonWidgetUi::signal_LessonWidgetUi_ReftrshCourseDetailInfo);
        QSignalSpy onePeriod(m_page.get(), &LessonWidgetUi::signal_LessonWidgetUi_GetClassChapter);
        m_ui->pb_refreshChapter->click();
        QCOMPARE(onePeriod.count(), 1);
        QCOMPARE(onePeriod.first().first().toString(), QStringLiteral("2"));
        QCOMPARE(m_ui->chapterStackedWidget->currentIndex(), 2);

        m_ui->comboBox->setCurrentIndex(0); // the student looks at period 1
        m_page->setChapterState(2);
        m_ui->pb_refreshChapter_2->click(); // back to the student's own period
        QCOMPARE(onePeriod.count(), 3);
        QCOMPARE(onePeriod.last().first().toString(), QStringLiteral("2"));

        m_page->showErrorToast(QStringLiteral("x"));
        m_page->setChapterState(2);
        m_ui->pb_refreshChapter->click();
        QCOMPARE(whole.count(), 1);
        QCOMPARE(onePeriod.count(), 3);
    }

    void aCardPressOpensTheDetail_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<bool>("finished");
        QTest::addColumn<bool>("publicList");
        QTest::addColumn<int>("shown");
        QTest::addColumn<int>("requested");
        QTest::newRow("my course") << 12 << false << false << 1 << 1;
        QTest::newRow("public course") << 8 << false << true << 1 << 1;
        QTest::newRow("period over: toast only") << 12 << true << false << 0 << 0;
        QTest::newRow("no id: no detail request") << 0 << false << false << 1 << 0;
    }

    void aCardPressOpensTheDetail()
    {
        QFETCH(int, id);
        QFETCH(bool, finished);
        QFETCH(bool, publicList);
        QFETCH(int, shown);
        QFETCH(int, requested);
        QStandardItemModel cards;
        auto *card = new QStandardItem;
        card->setData(id, CourseRole::CourseId);
        card->setData(publicList, CourseRole::IsPublic);
        card->setData(finished, CourseRole::ClassFinished);
        cards.appendRow(card);
        QListView *view = publicList ? m_ui->listView_pCourse : m_ui->listView_sCourse;
        view->setModel(&cards);
        m_page->setChapterState(0);
        QSignalSpy showSpy(m_page.get(), &LessonWidgetUi::signal_showCourseInfo);
        QSignalSpy detailSpy(m_page.get(), &LessonWidgetUi::signal_LessonWidgetUi_GetStuCourseDetailInfo);
        emit view->pressed(cards.index(0, 0));
        emit view->pressed(QModelIndex());
        QCOMPARE(showSpy.count(), shown);
        QCOMPARE(detailSpy.count(), requested);
        if (shown)
            QCOMPARE(showSpy.first(), (QList<QVariant>{id, publicList}));
        if (requested) {
            QCOMPARE(detailSpy.first(), (QList<QVariant>{id, publicList}));
            QCOMPARE(m_ui->chapterStackedWidget->currentIndex(), 2);
        } else {
            QCOMPARE(m_ui->chapterStackedWidget->currentIndex(), 0);
        }
        QCOMPARE(m_page->isRotating(), shown == 1);
        if (finished)
            QCOMPARE(m_page->errorPrompt()->errorText(), QStringLiteral("您所在班期已结束，请联系班级老师或刷新"));
    }

    void aDetailDuringTheFlipWaitsForIt()
    {
        QStandardItemModel cards;
        auto *card = new QStandardItem;
        card->setData(12, CourseRole::CourseId);
        cards.appendRow(card);
        m_ui->listView_sCourse->setModel(&cards);
        m_page->show();
        emit m_ui->listView_sCourse->pressed(cards.index(0, 0));
        m_page->showCourseInfo(course(12));
        QSignalSpy flipped(m_page.get(), &LessonWidgetUi::signal_ShowChapterList);
        DetailCourseStruct detail{course(12), {}};
        ChapterStruct chapter;
        chapter.title = QStringLiteral("第一章");
        detail.chapters << chapter;
        m_page->setCourseDetail(detail);
        QCOMPARE(m_page->treeModel()->rowCount(), 0); // the tree waits
        QCOMPARE(m_ui->chapterStackedWidget->currentIndex(), 2);
        QVERIFY(!m_ui->DetailEnterClass->isHidden());
        LUMO_WAIT_COMPARE(flipped.count(), 1, lumo_test::kWaitMs);
        QCOMPARE(m_ui->stackedWidget->currentIndex(), 1);
        QVERIFY(!m_page->isRotating());

        m_ui->pb_return->click();
        LUMO_WAIT_COMPARE(m_ui->stackedWidget->currentIndex(), 0, lumo_test::kWaitMs);
        QCOMPARE(flipped.count(), 1);
    }

    void chaptersAreGroupedIntoUpcomingAndEnded()
    {
        QList<ChapterStruct> chapters;
        ChapterStruct upcoming;
        upcoming.chapterId = 1;
        upcoming.classId = 101;
        upcoming.title = QStringLiteral("第一章");
        upcoming.liveState = 0;
        ChapterStruct ended = upcoming;
        ended.chapterId = 2;
        ended.title = QStringLiteral("第二章");
        ended.liveState = 2;
        ended.videos = {{71, QStringLiteral("回放一"), QString()}, {72, QStringLiteral("回放二"), QString()}};
        chapters << upcoming << ended;
        m_page->setChapterList(chapters);

        TreeModel *model = m_page->treeModel();
        QCOMPARE(model->rowCount(), 2);
        const QModelIndex upcomingGroup = model->index(0, 0);
        const QModelIndex endedGroup = model->index(1, 0);
        QCOMPARE(upcomingGroup.data(ChapterRole::Title).toString(), QStringLiteral("待开课章节"));
        QCOMPARE(endedGroup.data(ChapterRole::Title).toString(), QStringLiteral("已结束章节"));
        QCOMPARE(model->rowCount(upcomingGroup), 1);
        QCOMPARE(model->rowCount(endedGroup), 1);
        const QModelIndex endedChapter = model->index(0, 0, endedGroup);
        QCOMPARE(endedChapter.data(ChapterRole::Title).toString(), QStringLiteral("第二章"));
        QCOMPARE(model->rowCount(endedChapter), 2);
        const QModelIndex replay = model->index(1, 0, endedChapter);
        QCOMPARE(replay.data(ChapterRole::Title).toString(), QStringLiteral("回放二"));
        QCOMPARE(replay.data(ChapterRole::VideoId).toInt(), 72);
        QCOMPARE(replay.data(ChapterRole::ClassId).toInt(), 101);
        QVERIFY(replay.data(ChapterRole::IsVideo).toBool());
        // With an ended group present, the upcoming one is the second row.
        QVERIFY(m_ui->treeView->isExpanded(endedGroup));
        QVERIFY(!m_ui->treeView->isExpanded(upcomingGroup));

        QSignalSpy guide(m_page.get(), &LessonWidgetUi::signal_LessonWidgetUi_GetGuidStep);
        m_page->slot_expandTreeView(endedChapter);
        QVERIFY(m_ui->treeView->isExpanded(endedChapter));
        QCOMPARE(guide.count(), 1);
        QCOMPARE(guide.first().first().toInt(), 2);
        m_page->slot_expandTreeView(endedChapter);
        QVERIFY(!m_ui->treeView->isExpanded(endedChapter));
    }

    void anExpiredPermissionStopsEveryAction_data()
    {
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("toast");
        QTest::newRow("header") << 0 << "你的权限已到期，请联系课程老师";
        QTest::newRow("chapter row") << 1 << "您的学习权限已到期，请联系班级老师";
        QTest::newRow("replay") << 2 << "你的学习权限已到期，请联系班级老师";
    }

    void anExpiredPermissionStopsEveryAction()
    {
        QFETCH(int, action);
        QFETCH(QString, toast);
        QSignalSpy header(m_page.get(), &LessonWidgetUi::signal_LessonWidgetUi_CourseDetailEnterClass);
        QSignalSpy row(m_page.get(), &LessonWidgetUi::signal_LessonWidgetUi_ChapterEnterClass);
        QSignalSpy replay(m_page.get(), &LessonWidgetUi::signal_LessonWidgetUi_PlayVideo);
        const auto act = [&] {
            if (action == 0)
                m_page->slot_DetailEnterClass();
            else if (action == 1)
                m_page->slot_EnterClassRoom(101, 5);
            else
                m_page->slot_PlayVideo(101, 71);
        };
        CourseStruct c = course(12);
        c.buttonStatus = 2;
        m_page->setCourseDetail({c, {}});
        act();
        QCOMPARE(header.count() + row.count() + replay.count(), 0);
        QCOMPARE(m_page->errorPrompt()->errorText(), toast);

        c.buttonStatus = 0;
        m_page->setCourseDetail({c, {}});
        act();
        QCOMPARE(header.count() + row.count() + replay.count(), 1);
        if (action == 1)
            QCOMPARE(row.first(), (QList<QVariant>{101, 5}));
        if (action == 2)
            QCOMPARE(replay.first(), (QList<QVariant>{101, 71}));
    }

    void overlappingCoverDownloadsEachKeepTheirOwnName()
    {
        lumo_test::FixtureServer server;
        const QString base = server.baseUrl(QStringLiteral("localhost"));
        lumo_test::CannedAnswer slow = lesson_test::picture(Qt::red);
        slow.delayMs = 400;
        server.setAnswer("GET", "/covers/slow.png", slow);
        server.setAnswer("GET", "/covers/fast.png", lesson_test::picture(Qt::blue));
        CourseStruct first = course(1);
        first.coverUrl = base + QStringLiteral("/covers/slow.png");
        CourseStruct second = course(2);
        second.coverUrl = base + QStringLiteral("/covers/fast.png");
        m_page->showCourseInfo(first);
        m_page->showCourseInfo(second);
        const QString slowFile = m_folder->filePath(QStringLiteral("pic/slow.png"));
        const QString fastFile = m_folder->filePath(QStringLiteral("pic/fast.png"));
        LUMO_WAIT_VERIFY(QFileInfo::exists(slowFile) && QFileInfo::exists(fastFile), lumo_test::kWaitMs, QString());
        QCOMPARE(lesson_test::centreOf(QPixmap(slowFile)), QColor(Qt::red));
        QCOMPARE(lesson_test::centreOf(QPixmap(fastFile)), QColor(Qt::blue));
        QVERIFY(m_ui->courseIcon->styleSheet().contains(QLatin1String("fast.png")));
        QVERIFY(!m_ui->courseIcon->styleSheet().contains(QLatin1String("slow.png")));

        // Shown again, the saved cover is used without a request.
        server.clearRequests();
        m_page->showCourseInfo(first);
        QVERIFY(m_ui->courseIcon->styleSheet().contains(QLatin1String("slow.png")));
        QCOMPARE(server.requestCount(), 0);
    }

    void aCoverNameThatLeavesTheFolderIsNotUsed()
    {
        QDir().mkpath(m_folder->filePath(QStringLiteral("pic")));
        QVERIFY(
            QImage::fromData(lesson_test::pngOf(Qt::green)).save(m_folder->filePath(QStringLiteral("pic/kept.png"))));
        CourseStruct c = course(1);
        c.coverUrl = QStringLiteral("https://localhost/covers/kept.png");
        m_page->showCourseInfo(c);
        QVERIFY(m_ui->courseIcon->styleSheet().contains(QLatin1String("kept.png")));
        // Neither ".." nor an empty name may become a path in "pic"; the old
        // cover does not stay either.
        for (const QString &address : {QStringLiteral("https://localhost/covers/.."), QString()}) {
            m_page->showCourseInfo(c);
            c.coverUrl = address;
            m_page->showCourseInfo(c);
            QVERIFY2(m_ui->courseIcon->styleSheet().isEmpty(), qPrintable(address));
            c.coverUrl = QStringLiteral("https://localhost/covers/kept.png");
        }
    }

private:
    std::unique_ptr<lumo_test::TempProgramFolder> m_folder;
    std::unique_ptr<LessonWidgetUi> m_page;
    Ui::LessonWidgetUi *m_ui = nullptr;
};

QTEST_MAIN(TestCourseDetail)
#include "tst_course_detail.moc"
