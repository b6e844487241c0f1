/*
 * Checks FriendListModel and FriendItemDelegate with QtTest, without a running program. Records go
 * into the model through addFriend() or setFriendList() and are read back through the FriendRole
 * data roles, while the delegate receives hand-built events and no real user input. The avatar
 * test adds a local HTTPS fixture server and follows a picture from its address to the row and to
 * a file on disk. The tests share a temporary program folder, which init() makes and cleanup()
 * drops, so files and settings do not pass from one test to the next.
 */
#include "lesson/avatar_book.h"
#include "lesson/friend_list_model.h"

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

using LessonWigetHelper::FriendStruct;

namespace {

// Fields without a parameter here keep the FriendStruct defaults, so a test that depends on
// extraText or isFriend sets it on the returned record.
FriendStruct person(const QString &id, const QString &nick, const QString &remark = QString(),
                    const QString &avatar = QString())
{
    FriendStruct record;
    record.accid = id;
    record.nickname = nick;
    record.remark = remark;
    record.avatarUrl = avatar;
    return record;
}

} // namespace

class TestFriendList : public QObject
{
    Q_OBJECT

private slots:
    // A failure here makes QtTest skip the test functions.
    void initTestCase() { QVERIFY(lesson_test::useBuildSkin()); }

    // QtTest calls this before each test function and again before each data row.
    void init()
    {
        m_folder = std::make_unique<lumo_test::TempProgramFolder>();
        // The avatar download goes to the fixture server, whose certificate is accepted through
        // this CA file, so the setting must be written before a test starts a download.
        m_folder->writeConfig({{"tls/caBundle", lumo_test::FixtureServer::caCertificatePath()}});
    }
    void cleanup() { m_folder.reset(); }

    // Adding "a" and then "b" leaves b in row 0 and a in row 1. Adding "a" again is matched by
    // accid: the count stays 2 and the record stays in row 1 instead of moving to the top.
    void addInsertsAtTheTopAndUpdatesInPlace()
    {
        FriendListModel model;
        model.addFriend(person("a", "甲"));
        model.addFriend(person("b", "乙"));
        QCOMPARE(model.index(0).data(FriendRole::Accid).toString(), QStringLiteral("b"));
        // The record differs from the stored one in all but its accid, so a field that the update
        // leaves out shows up below.
        FriendStruct changed = person("a", "甲2", "备注", "http://elsewhere/x.png");
        changed.extraText = "签名";
        changed.isFriend = false;
        model.addFriend(changed);
        QCOMPARE(model.rowCount(), 2);
        const QModelIndex row = model.index(1);
        QCOMPARE(row.data(FriendRole::Nickname).toString(), QStringLiteral("甲2"));
        QCOMPARE(row.data(FriendRole::Remark).toString(), QStringLiteral("备注"));
        QCOMPARE(row.data(FriendRole::ExtraText).toString(), QStringLiteral("签名"));
        QCOMPARE(row.data(FriendRole::IsFriend).toBool(), false);
        QVERIFY(row.data(FriendRole::AvatarUrl).toString().isEmpty()); // the address stays
    }

    // Three records with two distinct accids leave two rows. Row 0 is "first", so the given order
    // is kept here, unlike addFriend(), which puts new accounts on top.
    void aListKeepsTheFirstOfEachAccount()
    {
        FriendListModel model;
        model.setFriendList({person("a", "first"), person("b", "b"), person("a", "second")});
        QCOMPARE(model.friendCount(), 2);
        QCOMPARE(model.index(0).data(FriendRole::Nickname).toString(), QStringLiteral("first"));
        model.deleteFriend("a");
        // An unknown account is ignored: the count goes from 2 to 1 through "a" and stays there.
        model.deleteFriend("nobody");
        QCOMPARE(model.friendCount(), 1);
        model.clearFriends();
        QCOMPARE(model.friendCount(), 0);
    }

    void searchLooksAtNicknameAndRemark_data()
    {
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QStringList>("found");
        // "AB" is found inside "xaby", so the match ignores case and may start anywhere in the
        // nickname.
        QTest::newRow("case-blind nickname") << "AB" << QStringList{"1"};
        QTest::newRow("remark") << "同学" << QStringList{"2"};
        // "acc3" is the accid of the third record, whose nickname is "q", so a search that also
        // looked at accounts would fail this row.
        QTest::newRow("only the account") << "acc3" << QStringList{};
        QTest::newRow("empty matches all") << "" << QStringList{"1", "2", "acc3"};
    }

    void searchLooksAtNicknameAndRemark()
    {
        QFETCH(QString, keyword);
        FriendListModel model;
        model.setFriendList({person("1", "xaby"), person("2", "z", "老同学"), person("acc3", "q")});
        QStringList found;
        for (const FriendStruct &match : model.searchFriend(keyword))
            found << match.accid;
        // The lists are compared element by element, so the matches must also come in model order.
        QTEST(found, "found");
    }

    void displayName_data()
    {
        QTest::addColumn<QString>("nick");
        QTest::addColumn<QString>("remark");
        QTest::addColumn<QString>("shown");
        // The rows walk down the fallback order: remark, then nickname, then the accid "acc" when
        // both are empty.
        QTest::newRow("remark") << "nick"
                                << "remark"
                                << "remark";
        QTest::newRow("nickname") << "nick"
                                  << ""
                                  << "nick";
        QTest::newRow("account") << ""
                                 << ""
                                 << "acc";
    }

    void displayName()
    {
        QFETCH(QString, nick);
        QFETCH(QString, remark);
        FriendListModel model;
        FriendStruct record = person("acc", nick, remark);
        record.isFriend = false; // the friend list shows a remark regardless
        model.addFriend(record);
        QTEST(FriendListModel::displayName(model.index(0)), "shown");
    }

    // "plain" is added first and pushed to row 1 by "secure", which explains the row numbers
    // below.
    void avatarsComeFromSecureAddressesOnly()
    {
        lumo_test::FixtureServer server;
        server.setAnswer("GET", "/head/f1.png", lesson_test::picture(Qt::blue, QSize(40, 40)));
        FriendListModel model;
        model.addFriend(person("plain", "p", "", "http://localhost:1/head/p.png"));
        model.addFriend(person("secure", "s", "", server.baseUrl("localhost") + "/head/f1.png"));
        const QModelIndex plain = model.index(1);
        QVERIFY(plain.data(FriendRole::Avatar).isValid()); // the default picture, at once
        // The download completes through the event loop, so the result is polled for up to
        // kWaitMs.
        LUMO_WAIT_VERIFY(model.index(0).data(FriendRole::Avatar).isValid(), lumo_test::kWaitMs, QString());
        const QPixmap downloaded = model.index(0).data(FriendRole::Avatar).value<QPixmap>();
        // The 40x40 answer comes back as 38x38, so the model resizes what it receives.
        QCOMPARE(downloaded.size(), QSize(38, 38));
        QCOMPARE(lesson_test::centreOf(downloaded), QColor(Qt::blue));
        QCOMPARE(qAlpha(downloaded.toImage().pixel(0, 0)), 0); // cut to the round default shape
        // The file takes its name from the last part of the address.
        QVERIFY(QFileInfo::exists(m_folder->filePath("icon/f1.png")));
        QCOMPARE(server.requestCount(), 1);

        // An account that has a picture keeps it.
        model.addFriend(person("plain", "p", "", server.baseUrl("localhost") + "/head/f1.png"));
        // A download that must not happen gives nothing to wait for, so a fixed pause leaves time
        // for a wrong one to arrive before the centre colour is checked.
        QTest::qWait(100);
        QVERIFY(lesson_test::centreOf(model.index(1).data(FriendRole::Avatar).value<QPixmap>()) != QColor(Qt::blue));
    }

    // A single press is left unhandled and emits nothing, while a double click is consumed and
    // emits the signal once.
    void rowsPaintAndReportDoubleClicks()
    {
        FriendListModel model;
        model.addFriend(person("a", "一二三四五六七八九十甲乙"));
        FriendItemDelegate delegate;
        QSignalSpy doubled(&delegate, &FriendItemDelegate::signal_FriendItemDelegate_DdClicked);
        QStyleOptionViewItem option;
        // The mouse events at (10, 10) must fall inside this rectangle.
        option.rect = QRect(0, 0, 288, 48);
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 10), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QVERIFY(!delegate.editorEvent(&press, &model, option, model.index(0)));
        QMouseEvent twice(QEvent::MouseButtonDblClick, QPointF(10, 10), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QVERIFY(delegate.editorEvent(&twice, &model, option, model.index(0)));
        QCOMPARE(doubled.count(), 1);
        QCOMPARE(delegate.sizeHint(option, model.index(0)), QSize(lesson_test::scaled(288), lesson_test::scaled(48)));
    }

    // QToolTip renders text that looks like rich text as markup, so a name with tag-like
    // characters would not appear as typed if it were handed over unchanged.
    void theToolTipShowsTheNameAsTyped()
    {
        FriendListModel model;
        model.addFriend(person("a", lumo_test::markupLikeName()));
        QListView view;
        view.setModel(&model);
        FriendItemDelegate delegate;
        QStyleOptionViewItem option;
        option.rect = QRect(0, 0, 288, 48);
        const QPoint name(80, 14);
        // A help event carries the position twice, in viewport and in screen coordinates, so both
        // are derived from the same point.
        QHelpEvent event(QEvent::ToolTip, name, view.viewport()->mapToGlobal(name));
        delegate.helpEvent(&event, &view, option, model.index(0));
        QCOMPARE(lumo_test::shownToolTip(QToolTip::text()), lumo_test::markupLikeName());
    }

private:
    // Null outside a running test, so paths may be asked of it only between init() and cleanup().
    std::unique_ptr<lumo_test::TempProgramFolder> m_folder;
};

// The class has Q_OBJECT in a .cpp file, so its moc output has to be included after it.
QTEST_MAIN(TestFriendList)
#include "tst_friend_list.moc"
