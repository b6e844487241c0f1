/*
 * Exercises the course list from four sides: the list model with its cover downloads, the rules
 * that turn course facts into card texts and bar lengths, the shortening of long titles, and the
 * delegate that paints a card and reacts to presses. Model tests append records and read them back
 * through roles; cover tests also run a local HTTP server and wait for the picture to land in the
 * program folder. Rule tests are tables of facts and expected results that need neither model nor
 * folder. Paint tests draw into an image and inspect single pixels or the extent of coloured
 * areas.
 */
#include "lesson/course_card_rules.h"
#include "lesson/courselist_item_mode.h"
#include "lesson/text_shortening.h"

#include "lesson_test_support.h"

#include <test_support/screen_scale_override.h>
#include <test_support/temp_program_folder.h>
#include <test_support/wait_for.h>

#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QtTest>

#include <algorithm>
#include <memory>

using course_card_rules::CourseFacts;
using LessonWigetHelper::CourseStruct;

namespace {

// Builds a record from the bare minimum, leaving the other fields at their defaults for a test to
// set. The id goes into the title, so course(1) is titled 课程1 and a row can be recognised by its
// text.
CourseStruct course(int id, const QString &cover = QString())
{
    CourseStruct record;
    record.courseId = id;
    record.title = QStringLiteral("课程%1").arg(id);
    record.coverUrl = cover;
    return record;
}

} // namespace

// Qt Test runs each private slot as a test, apart from the four set-up and clean-up names and the
// slots ending in _data. Those fill the table for the slot of the same name, which then runs once
// per row.
class TestCourseList : public QObject
{
    Q_OBJECT

private slots:
    // A failure here stops the whole run, since Qt Test skips the remaining slots when
    // initTestCase fails.
    void initTestCase() { QVERIFY(lesson_test::useBuildSkin()); }

    // Runs before every test and every table row, so pictures stored in pic by one test cannot
    // satisfy the next one from disk.
    void init()
    {
        m_folder = std::make_unique<lumo_test::TempProgramFolder>();
        // The cover tests talk to a local server, so the configuration has to name its CA
        // certificate before a model starts a download.
        m_folder->writeConfig({{"tls/caBundle", lumo_test::FixtureServer::caCertificatePath()}});
    }
    // Qt Test calls this after a failed test too. The test's local models are already destroyed by
    // then, so the folder outlives them.
    void cleanup() { m_folder.reset(); }

    void appendSkipsKnownCoursesAndAlwaysResets()
    {
        CourselistItemMode model;
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        model.AppendCourseList({course(1), course(2)});
        CourseStruct again = course(1);
        // A changed title shows which record wins: the later check still finds 课程1, so a repeated
        // id is dropped and does not update the row.
        again.title = "changed";
        model.AppendCourseList({again});
        model.AppendCourseList({});
        model.AppendCourseList({course(0), course(0)}); // id 0 is never a duplicate
        QCOMPARE(model.rowCount(), 4);
        QCOMPARE(model.index(0).data(CourseRole::Title).toString(), QStringLiteral("课程1"));
        // Each of the four appends counts one reset, including the one that brought only a
        // duplicate and the one with an empty list. The rows add up as 2 + 0 + 0 + 2 = 4.
        QCOMPARE(resets.count(), 4);

        model.DeleteCourse(2);
        // No course has id 99, yet this call resets the model as well: the count goes from 4 to 6
        // over the two deletes while only one row disappears.
        model.DeleteCourse(99);
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(resets.count(), 6);
        QVERIFY(model.FindCourse(1) != nullptr);
        QVERIFY(model.FindCourse(2) == nullptr);
        model.ClearCourseList();
        QCOMPARE(model.rowCount(), 0);
    }

    // Roles are written as plain numbers on purpose of the check: reordering the role enumeration
    // would shift the values and fail here, while tests using the CourseRole names would still
    // pass.
    void rolesReadAndWriteTheRecord_data()
    {
        QTest::addColumn<int>("role");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("id") << 256 << QVariant(42);
        QTest::newRow("chapters") << 257 << QVariant(12);
        QTest::newRow("title") << 259 << QVariant(QStringLiteral("题目"));
        QTest::newRow("start") << 260 << QVariant(QStringLiteral("2024-01-01 08:00:00"));
        QTest::newRow("teacher") << 261 << QVariant(QStringLiteral("王老师"));
        QTest::newRow("state code") << 263 << QVariant(5);
        QTest::newRow("held") << 264 << QVariant(3);
        QTest::newRow("public") << 265 << QVariant(true);
        QTest::newRow("living") << 267 << QVariant(true);
        QTest::newRow("placement") << 269 << QVariant(1);
        QTest::newRow("period") << 270 << QVariant(QStringLiteral("7"));
        QTest::newRow("class") << 271 << QVariant(99);
        QTest::newRow("finished") << 272 << QVariant(true);
        QTest::newRow("button") << 273 << QVariant(4);
    }

    void rolesReadAndWriteTheRecord()
    {
        QFETCH(int, role);
        QFETCH(QVariant, value);
        CourselistItemMode model;
        model.AppendCourseList({course(1)});
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QVERIFY(model.setData(model.index(0), value, role));
        QCOMPARE(model.index(0).data(role), value);
        // One write must announce itself exactly once, so neither a silent change nor a doubled
        // signal passes.
        QCOMPARE(changed.count(), 1);
    }

    void unknownRolesAndRowsGiveNothing()
    {
        CourselistItemMode model;
        model.AppendCourseList({course(1)});
        // These numbers include gaps between the writable roles and the first number after them,
        // 274. An invalid QVariant is the expected answer, not an empty string or zero.
        for (int role : {int(Qt::DisplayRole), 262, 266, 268, 274})
            QVERIFY2(!model.index(0).data(role).isValid(), qPrintable(QString::number(role)));
        QVERIFY(!model.data(model.index(5), 256).isValid());
        QVERIFY(!model.setData(model.index(0), 1, 262));
        // An invalid index must be refused even with a role that is writable on a real row.
        QVERIFY(!model.setData(QModelIndex(), 1, 256));
    }

    void aCoverOnDiskIsUsedWithoutADownload()
    {
        QDir().mkpath(m_folder->filePath("pic"));
        QImage blue(300, 200, QImage::Format_RGB32);
        blue.fill(Qt::blue);
        QVERIFY(blue.save(m_folder->filePath("pic/known.png")));
        CourselistItemMode model;
        // The address ends in the name of the file just saved, which is how the model finds it.
        // The checks below run without waiting, so the cover has to be there as soon as the append
        // returns.
        model.AppendCourseList({course(5, "https://localhost:1/covers/known.png")});
        const QModelIndex row = model.index(0);
        QCOMPARE(QFileInfo(row.data(CourseRole::CoverUrl).toString()).fileName(), QStringLiteral("known.png"));
        const QPixmap cover = row.data(CourseRole::Cover).value<QPixmap>();
        // The stored picture is 300 by 200, a different shape from the card's cover area, yet the
        // result must be exactly 170 by 96.
        QCOMPARE(cover.size(), QSize(170, 96));
        QCOMPARE(lesson_test::centreOf(cover), QColor(Qt::blue));
    }

    void aCoverIsDownloadedIntoPicAndShown()
    {
        lumo_test::FixtureServer server;
        server.setAnswer("GET", "/covers/c9.png", lesson_test::picture(Qt::green));
        CourselistItemMode model;
        const QString url = server.baseUrl("localhost") + "/covers/c9.png";
        // Both rows share one address, so the missing cover on the second row can only come from
        // its id 0.
        model.AppendCourseList({course(9, url), course(0, url)});
        LUMO_WAIT_VERIFY(model.index(0).data(CourseRole::Cover).isValid(), lumo_test::kWaitMs, QString());
        QCOMPARE(lesson_test::centreOf(model.index(0).data(CourseRole::Cover).value<QPixmap>()), QColor(Qt::green));
        QVERIFY(!model.index(1).data(CourseRole::Cover).isValid()); // id 0 never gets a cover
        QVERIFY(QFileInfo::exists(m_folder->filePath("pic/c9.png")));
        // Covers outlive a clear, so the course shows its cover again at once.
        model.ClearCourseList();
        model.AppendCourseList({course(9, url)});
        QVERIFY(model.index(0).data(CourseRole::Cover).isValid());
    }

    // The view repaints a row only when told: a cover that arrives after the
    // list was shown must announce its row, or the card stays blank.
    void aDownloadedCoverAnnouncesItsRow()
    {
        lumo_test::FixtureServer server;
        server.setAnswer("GET", "/covers/c8.png", lesson_test::picture(Qt::green).delayed(100));
        CourselistItemMode model;
        // The course with the cover stands second, so a signal that names just row 0 does not
        // pass.
        model.AppendCourseList({course(4), course(8, server.baseUrl("localhost") + "/covers/c8.png")});
        // The spy starts after the append and the answer is delayed by 100 ms, so what it records
        // belongs to the arriving cover and not to the filling of the list.
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        LUMO_WAIT_VERIFY(model.index(1).data(CourseRole::Cover).isValid(), lumo_test::kWaitMs, QString());
        // Waited for separately, because the cover may be readable before the signal has been
        // sent.
        LUMO_WAIT_VERIFY(!changed.isEmpty(), lumo_test::kWaitMs, QString());
        // Accepts a signal whose row range contains row 1, so a wider announcement such as rows 0
        // to 1 is fine too.
        const auto announced = std::find_if(changed.cbegin(), changed.cend(), [&](const QList<QVariant> &arguments) {
            return arguments.at(0).toModelIndex().row() <= 1 && arguments.at(1).toModelIndex().row() >= 1;
        });
        QVERIFY(announced != changed.cend());
    }

    void aCoverAddressWithNonLatinCharactersIsFetched()
    {
        lumo_test::FixtureServer server;
        // The server sees the name percent-encoded as UTF-8.
        server.setAnswer("GET", "/covers/%E5%B0%81%E9%9D%A2.png", lesson_test::picture(Qt::green));
        CourselistItemMode model;
        model.AppendCourseList({course(9, server.baseUrl("localhost") + QStringLiteral("/covers/封面.png"))});
        LUMO_WAIT_VERIFY(model.index(0).data(CourseRole::Cover).isValid(), lumo_test::kWaitMs, QString());
        QCOMPARE(lesson_test::centreOf(model.index(0).data(CourseRole::Cover).value<QPixmap>()), QColor(Qt::green));
        // The percent-encoding applies to the request only; the file on disk keeps the readable
        // name.
        QVERIFY(QFileInfo::exists(m_folder->filePath(QStringLiteral("pic/封面.png"))));
    }

    void aDestroyedListCancelsItsDownloads()
    {
        lumo_test::FixtureServer server;
        server.setAnswer("GET", "/covers/late.png", lesson_test::picture(Qt::green).delayed(300));
        {
            CourselistItemMode model;
            model.AppendCourseList({course(7, server.baseUrl("localhost") + "/covers/late.png")});
            // The list may be destroyed only once the request has reached the server. Leaving the
            // block earlier would test a download that never started.
            LUMO_WAIT_COMPARE(server.requestCount(), 1, lumo_test::kWaitMs);
        }
        // The answer comes after the list is gone: nobody stores it.
        QTest::qWait(900);
        QVERIFY(!QFileInfo::exists(m_folder->filePath("pic/late.png")));
    }

    // The last part of the address becomes the file name in pic. Here it is ".." or empty, neither
    // of which names a file there, so no request may go out.
    void unsafeCoverNamesAreNotFetched()
    {
        lumo_test::FixtureServer server;
        CourselistItemMode model;
        model.AppendCourseList({course(3, server.baseUrl("localhost") + "/covers/..")});
        model.AppendCourseList({course(4, server.baseUrl("localhost") + "/covers/")});
        // Gives a wrongly started request time to arrive; checking at once would find zero in
        // either case.
        QTest::qWait(200);
        QCOMPARE(server.requestCount(), 0);
    }

    // The public rows depend on the chapter counts: none held gives the start time with 开课, some
    // held gives it with 上课, and no chapters or all held gives 暂无新章节, even while live. For paid
    // courses, button 2 or placement 1 leaves the text empty although 4 of 10 chapters are held.
    void statusText_data()
    {
        QTest::addColumn<bool>("isPublic");
        QTest::addColumn<bool>("living");
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("held");
        QTest::addColumn<int>("placement");
        QTest::addColumn<int>("button");
        QTest::addColumn<bool>("finished");
        QTest::addColumn<QString>("text");
        const QString start = "2024-03-05 19:00:00";
        QTest::newRow("public, not started") << true << false << 10 << 0 << 0 << 0 << false << start + "开课";
        QTest::newRow("public live, nothing") << true << true << 0 << 0 << 0 << 0 << false << "暂无新章节";
        QTest::newRow("public running") << true << false << 10 << 4 << 0 << 0 << false << start + "上课";
        QTest::newRow("public, all held") << true << false << 10 << 10 << 0 << 0 << false << "暂无新章节";
        QTest::newRow("paid, button 2") << false << false << 10 << 4 << 0 << 2 << false << "";
        QTest::newRow("paid, not placed") << false << false << 10 << 4 << 1 << 0 << false << "";
        QTest::newRow("paid, finished") << false << false << 10 << 10 << 0 << 0 << true << "已完结";
        QTest::newRow("paid, running") << false << true << 10 << 4 << 0 << 0 << false << start + "上课";
    }

    void statusText()
    {
        QFETCH(bool, isPublic);
        QFETCH(bool, living);
        QFETCH(int, total);
        QFETCH(int, held);
        QFETCH(int, placement);
        QFETCH(int, button);
        QFETCH(bool, finished);
        CourseFacts facts;
        facts.isPublic = isPublic;
        facts.living = living;
        facts.chapterNum = total;
        facts.endChapterNumber = held;
        facts.placementStatus = placement;
        facts.buttonStatus = button;
        facts.classFinished = finished;
        facts.startTime = "2024-03-05 19:00:00";
        // QTEST compares with the table column of that name in the current row, so the string must
        // match the addColumn call.
        QTEST(course_card_rules::statusText(facts), "text");
    }

    // The fill is held / total of the bar, rounded down and capped: 143 * 3 / 10 = 42.9 gives 42,
    // and 5 of 2 chapters gives 143. Without chapters a public bar is empty but a paid one is
    // full. A finished paid course is full whatever its counts, and placement 1 empties the bar.
    void progressAndLowerTexts_data()
    {
        QTest::addColumn<bool>("isPublic");
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("held");
        QTest::addColumn<int>("placement");
        QTest::addColumn<int>("button");
        QTest::addColumn<bool>("finished");
        QTest::addColumn<QString>("period");
        QTest::addColumn<int>("fill"); // of a 143-pixel bar
        QTest::addColumn<QString>("classText");
        QTest::addColumn<QString>("progress");
        QTest::newRow("public 3 of 10") << true << 10 << 3 << 0 << 0 << false << "" << 42 << ""
                                        << "已上完3课时";
        QTest::newRow("public no chapters") << true << 0 << 0 << 0 << 0 << false << "" << 0 << ""
                                            << "已上完0课时";
        QTest::newRow("public beyond") << true << 2 << 5 << 0 << 0 << false << "" << 143 << ""
                                       << "已上完5课时";
        QTest::newRow("paid finished") << false << 10 << 3 << 0 << 0 << true << "3" << 143 << "待定"
                                       << "";
        QTest::newRow("paid unplaced") << false << 10 << 3 << 1 << 0 << false << "3" << 0 << "待分班"
                                       << "";
        // The same button status gives two outcomes depending on the period: "0" reads as not yet
        // placed and hides the progress text, while "3" shows both texts. The bar stays at 42 in
        // both.
        QTest::newRow("paid button 2, period 0") << false << 10 << 3 << 0 << 2 << false << "0" << 42 << "待分班"
                                                 << "";
        QTest::newRow("paid button 2, period 3") << false << 10 << 3 << 0 << 2 << false << "3" << 42 << "3期"
                                                 << "已上完3课时";
        QTest::newRow("paid placed") << false << 10 << 3 << 0 << 0 << false << "5" << 42 << "5期"
                                     << "已上完3课时";
        QTest::newRow("paid no chapters") << false << 0 << 0 << 0 << 0 << false << "5" << 143 << "5期"
                                          << "已上完0课时";
    }

    void progressAndLowerTexts()
    {
        QFETCH(bool, isPublic);
        QFETCH(int, total);
        QFETCH(int, held);
        QFETCH(int, placement);
        QFETCH(int, button);
        QFETCH(bool, finished);
        QFETCH(QString, period);
        CourseFacts facts;
        facts.isPublic = isPublic;
        facts.chapterNum = total;
        facts.endChapterNumber = held;
        facts.placementStatus = placement;
        facts.buttonStatus = button;
        facts.classFinished = finished;
        facts.period = period;
        QTEST(course_card_rules::progressFill(facts, 143), "fill");
        const course_card_rules::LowerTexts texts = course_card_rules::lowerTexts(facts);
        QTEST(texts.classText, "classText");
        QTEST(texts.progress, "progress");
    }

    // A Chinese character costs two bytes in GBK and an ASCII letter one; the added dots are not
    // charged to the budget. With budget 6, "abc中文def" spends 3 + 2 = 5 bytes, and 文 would make 7,
    // so the cut falls before it.
    void shorteningCountsGbkBytes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("budget");
        QTest::addColumn<QString>("shown");
        QTest::newRow("twelve Chinese") << "一二三四五六七八九十甲乙" << 22 << "一二三四五六七八九十甲...";
        QTest::newRow("eleven Chinese fit") << "一二三四五六七八九十甲" << 22 << "一二三四五六七八九十甲";
        QTest::newRow("mixed") << "abc中文def" << 6 << "abc中...";
        QTest::newRow("ascii fits") << "abcdef" << 6 << "abcdef";
        QTest::newRow("seven Chinese, 12") << "一二三四五六七" << 12 << "一二三四五六...";
        QTest::newRow("empty") << "" << 0 << "";
    }

    void shorteningCountsGbkBytes()
    {
        QFETCH(QString, text);
        QFETCH(int, budget);
        QTEST(text_shortening::truncateText(text, budget), "shown");
    }

    void deletePressOnlyOnPublicCoursesOfTheOwnGrid()
    {
        CourselistItemMode model;
        CourseStruct paid = course(1);
        CourseStruct open = course(2);
        open.isPublic = true;
        model.AppendCourseList({paid, open});
        CourseDelegate delegate;
        QSignalSpy deleted(&delegate, &CourseDelegate::deleteItem);
        QStyleOptionViewItem option;
        option.rect = QRect(0, 0, 170, 165);
        // The point lies near the bottom right corner of the 170 by 165 card. Events go straight
        // to editorEvent, so no view or window is needed.
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(160, 155), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QVERIFY(!delegate.editorEvent(&press, &model, option, model.index(0)));
        QVERIFY(delegate.editorEvent(&press, &model, option, model.index(1)));
        QCOMPARE(deleted.count(), 1);
        QMouseEvent elsewhere(QEvent::MouseButtonPress, QPointF(40, 40), Qt::LeftButton, Qt::LeftButton,
                              Qt::NoModifier);
        delegate.editorEvent(&elsewhere, &model, option, model.index(1));
        delegate.hideDelete = true;
        delegate.editorEvent(&press, &model, option, model.index(1));
        // Still the single signal from the public course: neither the press at another spot nor
        // the one with hideDelete set may add to it.
        QCOMPARE(deleted.count(), 1);
    }

    void aCardIsPaintedWithItsParts()
    {
        CourselistItemMode model;
        CourseStruct live = course(1);
        live.living = true;
        live.isPublic = true;
        live.chapterNum = 10;
        live.endChapterNumber = 5;
        model.AppendCourseList({live});
        CourseDelegate delegate;
        const QSize size(lesson_test::scaled(170), lesson_test::scaled(165));
        QCOMPARE(delegate.sizeHint(QStyleOptionViewItem(), model.index(0)), size);
        QImage card(size, QImage::Format_ARGB32);
        // Black beforehand, so the white pixel checked below must have been painted by the
        // delegate.
        card.fill(Qt::black);
        QPainter painter(&card);
        QStyleOptionViewItem option;
        option.rect = card.rect();
        delegate.paint(&painter, option, model.index(0));
        // Ends painting before the pixels are read.
        painter.end();
        // The progress bar: 5 of 10 chapters held fill half of it green.
        const int barTop = int(card.height() - 1 - 34 * lesson_test::screenScale());
        const int barLeft = lesson_test::scaled(9);
        // At scale 1 the bar covers x from 9 to 151, which is 143 pixels. Half of it is 71, so the
        // pixel near the left end must be green and the one near the right end grey.
        const int barRight = lesson_test::scaled(152) - 1;
        QCOMPARE(QColor(card.pixel(barLeft + 2, barTop)), QColor(67, 192, 82));
        QCOMPARE(QColor(card.pixel(barRight - 2, barTop)), QColor(225, 227, 228));
        QCOMPARE(QColor(card.pixel(card.width() / 2, barTop + 8)), QColor("#ffffff")); // background
        QVERIFY(QColor(card.pixel(4, 4)) != QColor("#ffffff"));                        // the public badge
    }

    // The badges on a card grow with the screen: the paid badge in the top
    // left corner and the red live badge in the top right corner are half as
    // large again at 150 % as at 100 %.
    void cardBadgesFollowTheScreenScale()
    {
        CourselistItemMode model;
        CourseStruct live = course(1);
        live.living = true;
        model.AppendCourseList({live});
        QMap<float, QPair<QSize, QSize>> badges;
        for (const float scale : {1.0f, 1.5f}) {
            // Set before the delegate exists, so that its creation, size hint and painting all
            // happen at this scale. It ends with the loop pass.
            lumo_test::ScreenScaleOverride screen(scale);
            CourseDelegate delegate;
            QImage card(delegate.sizeHint(QStyleOptionViewItem(), model.index(0)), QImage::Format_ARGB32);
            QPainter painter(&card);
            QStyleOptionViewItem option;
            option.rect = card.rect();
            delegate.paint(&painter, option, model.index(0));
            painter.end();
            // The left half of the card's top third; shifted by half a width it covers the other
            // corner, so the two badges are measured apart.
            const QRect corner(0, 0, card.width() / 2, card.height() / 3);
            const QSize paid =
                lesson_test::inkWhere(card, corner, [](const QColor &c) { return c != QColor(Qt::white); }).size();
            // Thresholds instead of one exact red, so slightly blended pixels at the badge's edge
            // still count.
            const QSize red = lesson_test::inkWhere(card, corner.translated(card.width() / 2, 0), [](const QColor &c) {
                                  return c.red() > 200 && c.green() < 120 && c.blue() < 120;
                              }).size();
            // An empty area means a badge was not found, and must fail here, before the sizes are
            // compared.
            QVERIFY2(!paid.isEmpty() && !red.isEmpty(), qPrintable(QString::number(scale)));
            badges.insert(scale, qMakePair(paid, red));
        }
        // Asks for 1.4 rather than the full 1.5 to leave room for rounding to whole pixels: a
        // badge 20 wide has to reach 28, where exact scaling gives 30.
        const auto grew = [](const QSize &small, const QSize &large) {
            return large.width() >= small.width() * 1.4 && large.height() >= small.height() * 1.4;
        };
        QVERIFY(grew(badges.value(1.0f).first, badges.value(1.5f).first));
        QVERIFY(grew(badges.value(1.0f).second, badges.value(1.5f).second));
    }

private:
    // Owned per test: created in init and removed in cleanup, so it is valid only while a test
    // runs.
    std::unique_ptr<lumo_test::TempProgramFolder> m_folder;
};

// The class is declared in a .cpp file, so its moc output has to be included after it for the
// Q_OBJECT parts to be defined.
QTEST_MAIN(TestCourseList)
#include "tst_course_list.moc"
