/*
 * Checks the order in which lists of friends, courses and sessions come out of their sort proxies.
 * Text is converted to GBK, keyOf() turns it into a string of initials, and keyLessThan() orders
 * two such strings; the first tests pin these steps one by one. The later tests fill a source
 * model, put a proxy over it, call sort() and read the rows back through column(). init() makes a
 * program folder before each test function or data row, and cleanup() drops it.
 */
#include "lesson/courselist_item_mode.h"
#include "lesson/friend_list_model.h"
#include "lesson/pinyin_initials.h"
#include "lesson/session_list_mode.h"
#include "lesson/sort_proxy_model.h"
#include "lesson/text_shortening.h"

#include "lesson_test_support.h"

#include <test_support/temp_program_folder.h>

#include <QtTest>

#include <cstring>
#include <memory>

using namespace LessonWigetHelper;

namespace {

// Reads through the model's own index(), so a proxy yields its sorted order. Values become
// strings, which is why integer course ids are compared as "3" or "1".
QStringList column(const QAbstractItemModel &model, int role)
{
    QStringList values;
    for (int row = 0; row < model.rowCount(); ++row)
        values << model.index(row, 0).data(role).toString();
    return values;
}

} // namespace

class TestSortProxies : public QObject
{
    Q_OBJECT

private slots:
    void init() { m_folder = std::make_unique<lumo_test::TempProgramFolder>(); }
    void cleanup() { m_folder.reset(); }

    void level2TableMatchesItsKnownEntries()
    {
        // QByteArray measures up to the first zero byte, so the size check also catches a zero
        // inside the table. Level 2 of GB2312 has 32 rows of 94 characters: 3008 entries.
        const QByteArray table(pinyin_initials::kLevel2Initials);
        QCOMPARE(table.size(), 3008);
        QCOMPARE(table.left(20), QByteArray("CJWGNSPGCGNE[Y[BTYYZ"));
        QCOMPARE(table.right(8), QByteArray("FYWYXQHZ"));
        for (char entry : table)
            QVERIFY((entry >= 'A' && entry <= 'Z') || entry == '[');
    }

    void keysOfNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("key");
        // A two-byte character gives one key byte, so the four GBK bytes of 张三 become ZS. ASCII
        // letters turn upper case, digits and spaces stay, and "?" covers symbols and characters
        // outside GB2312.
        QTest::newRow("张三") << "张三" << QByteArray("ZS");
        QTest::newRow("李四") << "李四" << QByteArray("LS");
        QTest::newRow("a张") << "a张" << QByteArray("AZ");
        QTest::newRow("first level-1") << "啊" << QByteArray("A");
        QTest::newRow("last level-1") << "座" << QByteArray("Z");
        QTest::newRow("first level-2") << "亍" << QByteArray("C");
        QTest::newRow("bare stroke") << "丨" << QByteArray("[");
        QTest::newRow("last level-2") << "齄" << QByteArray("Z");
        QTest::newRow("full-width symbol") << "，" << QByteArray("?");
        QTest::newRow("digits and case") << "1a Bc" << QByteArray("1A BC");
        QTest::newRow("GBK beyond GB2312") << "丂" << QByteArray("?");
    }

    void keysOfNames()
    {
        QFETCH(QString, name);
        QTEST(pinyin_initials::keyOf(text_shortening::toGbk(name)), "key");
    }

    void keysAreCappedAndCopiedIntoBuffers()
    {
        const QByteArray longName(3000, 'x');
        QCOMPARE(pinyin_initials::keyOf(longName).size(), 1023);
        char buffer[4];
        // The size argument includes the terminating zero: with 4 bytes ZSLS is cut to ZSL and 3
        // is returned.
        QCOMPARE(pinyin_initials::getInitials(text_shortening::toGbk("张三李四").constData(), buffer, 4), 3);
        QCOMPARE(QByteArray(buffer), QByteArray("ZSL"));
    }

    void keyOrder_data()
    {
        QTest::addColumn<QByteArray>("left");
        QTest::addColumn<QByteArray>("right");
        QTest::addColumn<bool>("before");
        QTest::newRow("B before C") << QByteArray("B") << QByteArray("C") << true;
        QTest::newRow("C not before B") << QByteArray("C") << QByteArray("B") << false;
        // Plain byte order would give the opposite answer here (Z is 90, 1 is 49) and for space
        // against backtick (32 and 96). Both rows agree with comparing bytes modulo 64: 26 before
        // 49, and 32 equal to 32.
        QTest::newRow("digit after letter") << QByteArray("Z") << QByteArray("1A") << true;
        QTest::newRow("prefix first") << QByteArray("LI") << QByteArray("LIN") << true;
        QTest::newRow("equal") << QByteArray("AB") << QByteArray("AB") << false;
        QTest::newRow("same remainder stops") << QByteArray(" B") << QByteArray("`A") << false;
        QTest::newRow("[ after letters") << QByteArray("Z") << QByteArray("[") << true;
    }

    void keyOrder()
    {
        QFETCH(QByteArray, left);
        QFETCH(QByteArray, right);
        QTEST(SortProxyModel::keyLessThan(left, right), "before");
    }

    void friendsSortByShownName()
    {
        FriendListModel model;
        const auto person = [](const QString &id, const QString &nick, const QString &remark) {
            FriendStruct record;
            record.accid = id;
            record.nickname = nick;
            record.remark = remark;
            return record;
        };
        // A remark replaces the nickname, so friend 3 sorts as AM and not as ZED. The keys in
        // order are AM, B, C, LI, LIN, ZS, 1A.
        model.setFriendList({person("1", "C", ""), person("2", "b", ""), person("3", "Zed", "阿明"),
                             person("4", "Lin", ""), person("5", "Li", ""), person("6", "1a", ""),
                             person("7", "张三", "")});
        SortProxyModel proxy;
        proxy.m_bNameOrder = true;
        proxy.setSourceModel(&model);
        proxy.sort(0, Qt::AscendingOrder);
        QCOMPARE(column(proxy, FriendRole::Accid), (QStringList{"3", "2", "1", "5", "4", "7", "6"}));
        // The order follows changes of the source.
        model.updateFriendRemark("6", "A");
        // The key A is a prefix of AM, so friend 6 moves from last to first without another sort()
        // call.
        QCOMPARE(column(proxy, FriendRole::Accid).first(), QStringLiteral("6"));
        QCOMPARE(column(proxy, FriendRole::Accid).at(1), QStringLiteral("3"));
    }

    void coursesSortLiveThenPaidThenLaterFirst()
    {
        CourselistItemMode model;
        const auto course = [](int id, bool live, bool open, const QString &start) {
            CourseStruct record;
            record.courseId = id;
            record.living = live;
            record.isPublic = open;
            record.startTime = start;
            return record;
        };
        // Start times are chosen against the other rules: live course 3 has the oldest start yet
        // leads, and public course 1 starts after course 2 yet comes last. The full order is 3, 4,
        // 2, 5, 6, 1.
        model.AppendCourseList(
            {course(1, false, true, "2024-01-05 10:00:00"), course(2, false, false, "2024-01-01 10:00:00"),
             course(3, true, true, "2023-01-01 10:00:00"), course(4, false, false, "2024-02-01 10:00:00"),
             course(5, false, false, "2024-01-01 10:00:00"), course(6, false, false, "2024-01-01 10:00:00")});
        SortProxyModel proxy;
        proxy.setSourceModel(&model);
        proxy.sort(0, Qt::DescendingOrder);
        const QStringList order = column(proxy, CourseRole::CourseId);
        QCOMPARE(order.first(), QStringLiteral("3"));            // live first
        QCOMPARE(order.last(), QStringLiteral("1"));             // the public course after the paid ones
        QVERIFY(order.indexOf("4") < order.indexOf("2"));        // later start first
        QCOMPARE(order.mid(2, 3), (QStringList{"2", "5", "6"})); // equal ones keep their order
    }

    void sessionsSortNewestFirst()
    {
        SessionListMode model;
        const auto session = [](const QString &id, qint64 time) {
            SessionStruct record;
            record.accid = id;
            record.lastMsgTime = time;
            return record;
        };
        model.setSessionList({session("a", 100), session("b", 300), session("c", 200), session("d", 200)});
        SortProxySessionModel proxy;
        proxy.setSourceModel(&model);
        // Ascending order already means newest first in this proxy, unlike the course test, which
        // sorts descending. Sessions c and d tie at 200 and keep their source order.
        proxy.sort(0, Qt::AscendingOrder);
        QCOMPARE(column(proxy, SessionRole::Accid), (QStringList{"b", "c", "d", "a"}));
    }

private:
    std::unique_ptr<lumo_test::TempProgramFolder> m_folder;
};

QTEST_MAIN(TestSortProxies)
#include "tst_sort_proxies.moc"
