/*
 * Checks the session list in two halves: a model that holds the rows, formats their texts and
 * reports the unread total, and a delegate that works out the row geometry and turns mouse events
 * into signals. Text and geometry are mostly tested through static functions that take the scale
 * or the current time as an argument, so those results do not hang on the screen or the clock.
 * Each test gets a new program folder with its configuration already written, and the avatar test
 * also needs a local server.
 */
#include "lesson/avatar_book.h"
#include "lesson/session_list_mode.h"

#include "lesson_test_support.h"

#include <test_support/shown_text.h>
#include <test_support/temp_program_folder.h>
#include <test_support/wait_for.h>

#include <QListView>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QToolTip>
#include <QtTest>

#include <memory>

using namespace LessonWigetHelper;

namespace {

// Builds a record whose nickname differs from its id ("a" gives "a-nick"), so a test can tell
// which of the two is displayed. The last message type is left at its default.
SessionStruct session(const QString &id, int unread = 0, const QString &avatar = QString())
{
    SessionStruct record;
    record.accid = id;
    record.nickname = id + "-nick";
    record.unreadCount = unread;
    record.avatarUrl = avatar;
    record.lastMsgText = "hi";
    return record;
}

// Local time is used because "today" and "yesterday" are calendar days on the user's clock; the
// expected texts then hold in whatever time zone the test runs.
QDateTime local(int year, int month, int day, int hour, int minute)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), Qt::LocalTime);
}

} // namespace

class TestSessionList : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(lesson_test::useBuildSkin()); }

    // Runs before each test function and again for each data row, so files cached by one run are
    // not found by the next.
    void init()
    {
        m_folder = std::make_unique<lumo_test::TempProgramFolder>();
        // The fixture server's CA certificate has to be in the configuration before a test builds
        // its model and loads an avatar from that server.
        m_folder->writeConfig({{"tls/caBundle", lumo_test::FixtureServer::caCertificatePath()}});
    }
    void cleanup() { m_folder.reset(); }

    void lastMessageText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("listed");
        QTest::newRow("picture") << "whatever" << 1 << "[图片]";
        QTest::newRow("text") << "1<2\nc" << 0 << "1<2 c";
        QTest::newRow("markup-like text") << "<b>x</b> &amp;" << 0 << "<b>x</b> &amp;";
        // Only type 0 has its line breaks turned into spaces; type 5 keeps the break, and type 1
        // drops the text altogether for a fixed label.
        QTest::newRow("other kind") << "a<b\nc" << 5 << "a<b\nc";
    }

    void lastMessageText()
    {
        QFETCH(QString, text);
        QFETCH(int, type);
        QTEST(SessionListMode::listedText(text, type), "listed");
        SessionListMode model;
        SessionStruct record = session("x");
        record.lastMsgText = text;
        record.lastMsgType = type;
        model.addSession(record);
        // The same expected text is read through the model, so the role must apply the same
        // formatting as the static function.
        QTEST(model.index(0).data(SessionRole::LastMsgText).toString(), "listed");
    }

    void formatMsgTime_data()
    {
        QTest::addColumn<QDateTime>("when");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<bool>("shortForm");
        QTest::addColumn<QString>("text");
        // The day is chosen by calendar date, not by elapsed hours. With now at 8:00 on 1 January,
        // 9:05 that day is still "today" although it lies ahead, 23:59 the evening before is
        // "yesterday" after only eight hours, and noon on 30 December is a plain date although it
        // is just 44 hours back.
        const QDateTime now = local(2025, 1, 1, 8, 0);
        QTest::newRow("today") << local(2025, 1, 1, 9, 5) << now << true << "9:05";
        QTest::newRow("today, long") << local(2025, 1, 1, 21, 30) << now << false << "今天 21:30";
        QTest::newRow("yesterday across the new year") << local(2024, 12, 31, 23, 59) << now << true << "昨天";
        QTest::newRow("yesterday, long") << local(2024, 12, 31, 23, 59) << now << false << "昨天 23:59";
        QTest::newRow("earlier") << local(2024, 3, 5, 10, 0) << now << true << "24/3/5";
        QTest::newRow("earlier, long") << local(2024, 3, 5, 10, 7) << now << false << "24/3/5 10:07";
        QTest::newRow("two days ago") << local(2024, 12, 30, 12, 0) << now << true << "24/12/30";
    }

    void formatMsgTime()
    {
        QFETCH(QDateTime, when);
        QFETCH(QDateTime, now);
        QFETCH(bool, shortForm);
        QTEST(SessionListMode::formatMsgTime(when.toSecsSinceEpoch(), shortForm, now), "text");
        // The same moment is passed in milliseconds and must give the same text as in seconds, so
        // the function has to accept both units.
        QTEST(SessionListMode::formatMsgTime(when.toMSecsSinceEpoch(), shortForm, now), "text");
    }

    void noTimeShowsNothing()
    {
        // Zero and negative times mean no time. Without this rule, zero would be formatted as a
        // date in 1970.
        QVERIFY(SessionListMode::formatMsgTime(0, true).isEmpty());
        QVERIFY(SessionListMode::formatMsgTime(-5, false).isEmpty());
    }

    void unreadBadge_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("roundness");
        QTest::newRow("none") << 0 << 0 << "" << 0;
        // At scale 1.0 the width grows by 7 for each further character: 15 for "7", 22 for "42",
        // 29 for "99+". Counts of 100 and up share the "99+" text, and zero gives no width at all.
        QTest::newRow("7") << 7 << 15 << "7" << 99;
        QTest::newRow("42") << 42 << 22 << "42" << 50;
        QTest::newRow("100") << 100 << 29 << "99+" << 50;
    }

    void unreadBadge()
    {
        QFETCH(int, count);
        const SessionItemDelegate::Badge badge = SessionItemDelegate::badgeFor(count, 1.0);
        QTEST(badge.width, "width");
        QTEST(badge.text, "text");
        QTEST(badge.roundness, "roundness");
    }

    // At 150 % the byte budget alone let a long message run past its box: it
    // was cut mid-character at the edge, next to the unread badge.
    void lastMessageFitsBesideTheBadge_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<bool>("marked");
        QTest::addColumn<QString>("text");
        const QString chinese = QStringLiteral("作业已经批改完了，请查看");
        for (const double scale : {1.0, 1.25, 1.5, 2.0}) {
            for (const bool marked : {false, true}) {
                const QByteArray tag = QByteArray::number(scale) + (marked ? " marked" : "");
                QTest::newRow(tag + " chinese") << scale << marked << chinese;
                // W is a single byte but a wide glyph, so a limit counted in bytes lets through
                // far more width than for the Chinese text. Both texts must be too long for the
                // box at each scale, as the test expects an ellipsis in every row.
                QTest::newRow(tag + " latin") << scale << marked << QStringLiteral("WWWWWWWWWWWWWWWWWWWWWWWWWWWW");
            }
        }
    }

    void lastMessageFitsBesideTheBadge()
    {
        QFETCH(double, scale);
        QFETCH(bool, marked);
        QFETCH(QString, text);
        QFont font(QStringLiteral("微软雅黑"));
        // The measuring font must have the pixel size the delegate uses at this scale, or the
        // widths compared below would mean nothing.
        font.setPixelSize(SessionItemDelegate::messagePixelSize(scale));
        const QFontMetrics metrics(font);
        const QRect row(0, 0, int(288 * scale), int(58 * scale));
        const QRect box = SessionItemDelegate::messageRect(row, scale, marked);
        const QString shown = SessionItemDelegate::shownMessage(text, scale, metrics, box.width());
        QVERIFY2(metrics.horizontalAdvance(shown) <= box.width(), qPrintable(shown));
        QVERIFY(shown.endsWith(QStringLiteral("...")));
        // With the three dots removed, the rest must be an unchanged beginning of the message, so
        // shortening may cut only at the end.
        QVERIFY(text.startsWith(shown.chopped(3)));
        // The badge starts after the box, inside the row.
        const SessionItemDelegate::Badge badge = SessionItemDelegate::badgeFor(120, scale);
        // 120 gives "99+", the widest badge text. The gap of 5 grows with the scale, so at 1.5 the
        // badge starts 7.5 pixels past the box.
        QVERIFY(box.right() + 5 * scale + badge.width <= row.right());
    }

    // On a laptop screen (scale 0.8) the time's box shrank with the row while
    // its font kept its 12 px floor: "26/12/12" showed as "26/12/1".
    void timeFitsItsBox_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<QDateTime>("sent");
        const QDateTime now(QDate(2026, 12, 16), QTime(20, 30));
        for (const double scale : {0.8, 0.83, 0.9, 1.0, 1.5, 2.0}) {
            const QByteArray tag = QByteArray::number(scale);
            // Two-digit month and day make this the longest short form, "26/12/12", which is eight
            // characters against five for a time such as "20:29".
            QTest::newRow(tag + " earlier day") << scale << QDateTime(QDate(2026, 12, 12), QTime(9, 5));
            QTest::newRow(tag + " today") << scale << now.addSecs(-60);
            QTest::newRow(tag + " yesterday") << scale << now.addDays(-1);
        }
    }

    void timeFitsItsBox()
    {
        QFETCH(double, scale);
        QFETCH(QDateTime, sent);
        // Must equal the moment used in the data function, or the rows named today and yesterday
        // would be formatted as something else.
        const QDateTime now(QDate(2026, 12, 16), QTime(20, 30));
        const QString text = SessionListMode::formatMsgTime(sent.toMSecsSinceEpoch(), true, now);
        QVERIFY(!text.isEmpty());
        QFont font(QStringLiteral("微软雅黑"));
        font.setPixelSize(SessionItemDelegate::messagePixelSize(scale));
        // The fractions are cut off: at 0.8 the row is 230 by 46 pixels, from 230.4 and 46.4.
        const QRect row(0, 0, int(288 * scale), int(58 * scale));
        const QRect box = SessionItemDelegate::timeRect(row, scale);
        QVERIFY2(QFontMetrics(font).horizontalAdvance(text) <= box.width(),
                 qPrintable(QStringLiteral("%1 in %2 px").arg(text).arg(box.width())));
        QVERIFY(row.contains(box));
    }

    void shortMessageStaysWhole()
    {
        QFont font(QStringLiteral("微软雅黑"));
        font.setPixelSize(SessionItemDelegate::messagePixelSize(1.5));
        // 432 by 87 is the 288 by 58 row at scale 1.5. A text that fits must come back without
        // dots.
        const QRect box = SessionItemDelegate::messageRect(QRect(0, 0, 432, 87), 1.5, false);
        QCOMPARE(SessionItemDelegate::shownMessage(QStringLiteral("好的"), 1.5, QFontMetrics(font), box.width()),
                 QStringLiteral("好的"));
    }

    void rowsAndTheUnreadTotal()
    {
        SessionListMode model;
        QSignalSpy totals(&model, &SessionListMode::signal_UpdateUnReadNum);
        // The second "a" is a duplicate id. The first one wins, so two rows remain and the total
        // is 100 + 50 = 150, not 57 or 157.
        model.setSessionList({session("a", 100), session("b", 50), session("a", 7)});
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(totals.last().first().toInt(), 150);
        model.addSession(session("c", 1));
        // A new id goes to the top, so the order is now c, a, b. The update of "b" below keeps it
        // at row 2 and replaces its count: 1 + 100 + 2 = 103.
        QCOMPARE(model.index(0).data(SessionRole::Accid).toString(), QStringLiteral("c"));
        SessionStruct update = session("b", 2);
        update.nickname = "新名字";
        model.addSession(update); // in place
        QCOMPARE(model.index(2).data(SessionRole::Nickname).toString(), QStringLiteral("新名字"));
        QCOMPARE(totals.last().first().toInt(), 103);
        model.setSessionUnReadNum("a", 0);
        QCOMPARE(totals.last().first().toInt(), 3);
        const int before = totals.count();
        model.setSessionMsgState("a", MsgStateFailed);
        QCOMPARE(totals.count(), before); // no total for a state change
        QCOMPARE(model.index(1).data(SessionRole::LastMsgState).toInt(), 2);
        model.deleteSession("nobody");
        // Deleting an unknown id changes no row but still reports the total once, so receivers
        // must cope with a repeated value.
        QCOMPARE(totals.count(), before + 1);
        model.clearSessions();
        QCOMPARE(totals.last().first().toInt(), 0);
    }

    void peerUpdatesAndRemarks()
    {
        SessionListMode model;
        model.addSession(session("a"));
        SessionPersonStruct person;
        person.accid = "a";
        person.nickname = "甲";
        person.remark = "老友";
        person.isFriend = false;
        model.updateSingleSessionUserInfo(person);
        const QModelIndex row = model.index(0);
        QCOMPARE(SessionListMode::displayName(row), QStringLiteral("甲")); // a stranger's remark is not shown
        model.updateFriendRemark("a", "好友");
        // Changing the remark does not make the peer a friend; the flag is set separately, and
        // only then does the remark take the nickname's place.
        QVERIFY(model.setData(row, true, SessionRole::IsFriend));
        QCOMPARE(SessionListMode::displayName(model.index(0)), QStringLiteral("好友"));
        SessionStruct nameless = session("acc9");
        // With neither a nickname nor a remark, the account id is the last resort for the name.
        nameless.nickname.clear();
        model.addSession(nameless);
        QCOMPARE(SessionListMode::displayName(model.index(0)), QStringLiteral("acc9"));
        person.accid = "nobody";
        model.updateSingleSessionUserInfo(person);
        // An update for an unknown id is dropped: the two rows stay and none is added for it.
        QCOMPARE(model.rowCount(), 2);
    }

    void avatarResolution()
    {
        lumo_test::FixtureServer server;
        server.setAnswer("GET", "/head/s1.png", lesson_test::picture(Qt::red, QSize(40, 40)));
        server.setAnswer("GET", "/head/bad.png", lumo_test::CannedAnswer::text("not a picture"));
        SessionListMode model;
        model.addSession(session("plain", 0, "http://localhost:1/head/p.png"));
        // The row must have a picture on the first read, without waiting for any download.
        QVERIFY(model.index(0).data(SessionRole::Avatar).isValid()); // default picture
        QCOMPARE(server.requestCount(), 0);

        model.addSession(session("secure", 0, server.baseUrl("localhost") + "/head/s1.png"));
        // The first read may still give the default picture while the download runs, so the check
        // is repeated until the centre turns red or the time is up.
        LUMO_WAIT_COMPARE(lesson_test::centreOf(model.index(0).data(SessionRole::Avatar).value<QPixmap>()),
                          QColor(Qt::red), lumo_test::kWaitMs);
        QVERIFY(QFileInfo::exists(m_folder->filePath("icon/s1.png")));

        // Unreadable bodies give the default picture; later a cached copy is used.
        model.addSession(session("broken", 0, server.baseUrl("localhost") + "/head/bad.png"));
        LUMO_WAIT_VERIFY(model.index(0).data(SessionRole::Avatar).isValid(), lumo_test::kWaitMs, QString());
        model.addSession(session("again", 0, server.baseUrl("localhost") + "/head/s1.png"));
        // No wait here: the copy fetched for "secure" must be used at once. The server has then
        // seen two requests in all, one for s1.png and one for bad.png.
        QCOMPARE(lesson_test::centreOf(model.index(0).data(SessionRole::Avatar).value<QPixmap>()), QColor(Qt::red));
        QCOMPARE(server.requestCount(), 2);
        // Lets outstanding loads end before the server goes out of scope.
        LUMO_WAIT_COMPARE(model.avatars()->pendingCount(), 0, lumo_test::kWaitMs);
    }

    void deleteSquareAndDoubleClick()
    {
        SessionListMode model;
        model.addSession(session("a"));
        SessionItemDelegate delegate;
        QSignalSpy deleted(&delegate, &SessionItemDelegate::signal_SessionItemDelegate_DeleteSessionItem);
        QSignalSpy doubled(&delegate, &SessionItemDelegate::signal_SessionItemDelegate_DoubelClick);
        QStyleOptionViewItem option;
        option.rect = QRect(0, 0, 288, 58);
        // Calls the delegate directly with a view's arguments. The return value tells whether the
        // delegate consumed the event; false leaves it to the view.
        const auto send = [&](QEvent::Type type, const QPoint &at) {
            QMouseEvent event(type, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
            return delegate.editorEvent(&event, &model, option, model.index(0));
        };
        // The offsets 7 and 22 follow the screen scale and 14 is added unscaled, giving the point
        // (21, 36) at scale 1. The press at (150, 20) misses the square, so the deletion count
        // stays at 1.
        QVERIFY(send(QEvent::MouseButtonPress, QPoint(lesson_test::scaled(7) + 14, lesson_test::scaled(22) + 14)));
        QVERIFY(!send(QEvent::MouseButtonPress, QPoint(150, 20)));
        QCOMPARE(deleted.count(), 1);
        QVERIFY(send(QEvent::MouseButtonDblClick, QPoint(150, 20)));
        QCOMPARE(doubled.count(), 1);
    }

    void toolTipsShowNameAndMessageAsTyped()
    {
        SessionListMode model;
        SessionStruct record = session("a");
        record.nickname = lumo_test::markupLikeName();
        record.lastMsgText = QStringLiteral("<i>1<2</i>");
        model.addSession(record);
        QListView view;
        view.setModel(&model);
        SessionItemDelegate delegate;
        QStyleOptionViewItem option;
        // Takes the row size from the delegate itself, so the hit areas match the screen scale in
        // use.
        option.rect = QRect(QPoint(0, 0), delegate.sizeHint(option, model.index(0)));
        const auto tipAt = [&](const QPoint &at) {
            QToolTip::hideText();
            QHelpEvent event(QEvent::ToolTip, at, view.viewport()->mapToGlobal(at));
            delegate.helpEvent(&event, &view, option, model.index(0));
            return lumo_test::shownToolTip(QToolTip::text());
        };
        // Both points share the same x, so the height alone decides between the name above and the
        // message below. Tags must show as typed characters, not as formatting.
        QCOMPARE(tipAt(QPoint(lesson_test::scaled(80), lesson_test::scaled(12) + 5)), lumo_test::markupLikeName());
        QCOMPARE(tipAt(QPoint(lesson_test::scaled(80), 35)), QStringLiteral("<i>1<2</i>"));
    }

private:
    // Held by pointer so that init() can build a new folder for each run and cleanup() can destroy
    // it before the next.
    std::unique_ptr<lumo_test::TempProgramFolder> m_folder;
};

QTEST_MAIN(TestSessionList)
#include "tst_session_list.moc"
