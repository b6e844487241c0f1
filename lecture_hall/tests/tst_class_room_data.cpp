// The classroom's member list: adding and merging, managers, the live teacher,
// the search, and the order of the sorted view.
#include "class_room_data.h"
#include "classroom_test_data.h"
#include "local_bytes.h"
#include "member_list_item_model.h"

#include <QSignalSpy>
#include <QTextCodec>
#include <QtTest>

using YBClassRoomHelp::ClassRoomMember;

namespace {

using classroom_test::member;

// Stands in for the owner that ClassRoomData asks for the room mute and tells the member count. A
// test sets allMuted before members enter and reads counts afterwards, where each call has left
// one entry in call order. Tests that need neither pass nullptr as the owner.
class FakeOwner : public ClassRoomDataOwner
{
public:
    bool allMuted = false;
    QList<int> counts;
    bool memberListAllMuted() const override { return allMuted; }
    void showMemberCount(int count) override { counts.append(count); }
};

// Reads through the abstract model interface, so the same helper serves the member model and the
// sorted proxy. Values come in row order, which lets one comparison check both which rows are
// shown and their order.
QStringList column(const QAbstractItemModel &model, int role)
{
    QStringList values;
    for (int row = 0; row < model.rowCount(); ++row)
        values << model.index(row, 0).data(role).toString();
    return values;
}

// The GBK code of one character, as the initials table counts it.
int gbkCode(const QString &character)
{
    const QByteArray bytes = QTextCodec::codecForName("GBK")->fromUnicode(character);
    // The casts to unsigned char matter where char is signed: a lead byte of 0xB0 would otherwise
    // count as -80 instead of 176. Bytes B0 A2 give 176 * 256 + 162 = 45218. A character that does
    // not encode to two bytes, such as an ASCII letter, gives -1.
    return bytes.size() == 2 ? static_cast<unsigned char>(bytes[0]) * 256 + static_cast<unsigned char>(bytes[1]) : -1;
}

// The reverse of gbkCode, from number to bytes: 45217 / 256 = 176 and 45217 % 256 = 161, so the
// result is B0 A1. The code has to fit in two bytes.
QByteArray gbkOf(int code)
{
    QByteArray bytes;
    bytes.append(static_cast<char>(code / 256));
    bytes.append(static_cast<char>(code % 256));
    return bytes;
}

} // namespace

// Each test builds its own model or ClassRoomData on the stack, so the tests share no state and
// can run in any order or alone.
class TestClassRoomData : public QObject
{
    Q_OBJECT

private slots:
    // The first record of an account wins. Adding or merging it again neither updates the stored
    // fields nor resets the model.
    void addingAListedAccountChangesNothing()
    {
        MemberListItemModel model;
        model.addMember(member("1", "张三"));
        // The spy starts after the first add, so a count of zero speaks for the repeated add
        // alone.
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);

        ClassRoomMember again = member("1", "改名", 0, true);
        again.isFriend = true;
        model.addMember(again);
        QCOMPARE(resets.count(), 0);

        // One known and one new account in the same list: only the new one is taken, so the count
        // becomes 2 and not 3.
        model.mergeMembers({again, member("2", "李四")});
        QCOMPARE(model.memberCount(), 2);
        ClassRoomMember found;
        QVERIFY(model.findMember("1", &found));
        QCOMPARE(found.nick, QStringLiteral("张三"));
        QCOMPARE(found.muted, false);
        QCOMPARE(found.isFriend, false);
    }

    // The nick "keep" is a marker: if a failed lookup wrote anything into the output record, it
    // would be lost. Callers can rely on the return value and keep their own defaults.
    void findingAnUnlistedAccountLeavesTheRecord()
    {
        MemberListItemModel model;
        ClassRoomMember out = member("x", "keep");
        QVERIFY(!model.findMember("nobody", &out));
        QCOMPARE(out.nick, QStringLiteral("keep"));
        QVERIFY(!model.setDataByAccid("nobody", true, MEMBER_MUTED));
    }

    // The manager is registered before the member joins, so the role has to come from the manager
    // map when the record enters.
    void managersTakeTheirRoleAndHideTheRoomMute()
    {
        MemberListItemModel model;
        model.addManager("t", YBClassRoomHelp::ROLE_TEACHER);
        model.addMember(member("t", "Teacher"));
        model.addMember(member("s", "Student"));
        model.addMember(member("m", "Muted", -1));
        model.setAllMuted(true, MEMBER_ALL_MUTED);

        const QModelIndex teacher = model.index(0, 0);
        // The member was added without a role, so the 3 can only come from the map.
        QCOMPARE(teacher.data(MEMBER_ROLE).toInt(), 3);
        QCOMPARE(teacher.data(MEMBER_ALL_MUTED).toBool(), false); // managers never show the room mute
        // The room mute reaches an ordinary student, in contrast to the manager in row 0.
        QCOMPARE(model.index(1, 0).data(MEMBER_ALL_MUTED).toBool(), true);
        // A negative role enters muted and keeps its value.
        QCOMPARE(model.index(2, 0).data(MEMBER_ROLE).toInt(), -1);
        QCOMPARE(model.index(2, 0).data(MEMBER_MUTED).toBool(), true);

        // Listed members follow the map at once; removal makes them students.
        model.addManager("s", YBClassRoomHelp::ROLE_ASSISTANT);
        // The new role shows without the member being added again.
        QCOMPARE(model.index(1, 0).data(MEMBER_ROLE).toInt(), 2);
        QVERIFY(model.isManager("s"));
        model.delManager("s");
        QVERIFY(!model.isManager("s"));
        QCOMPARE(model.index(1, 0).data(MEMBER_ROLE).toInt(), 0);
        // A role outside the table gives nothing.
        QVERIFY(!model.index(0, 0).data(Qt::DisplayRole).isValid());
        // Only rows 0 to 2 exist, so index() has no item to give for row 5 and the value is
        // invalid.
        QVERIFY(!model.index(5, 0).data(MEMBER_ACCID).isValid());
    }

    // Role 3 is a teacher and 4 the teacher who is live. Making one live must put the previous one
    // back to 3, however the change arrives: through ClassRoomData or by writing the role into a
    // row.
    void oneLiveTeacherAtATime()
    {
        ClassRoomData data(nullptr, nullptr);
        MemberListItemModel &model = *data.memberModel();
        data.addMember(member("a", "A", 3));
        data.addMember(member("b", "B", 3));

        data.setTeacherLive("a");
        QCOMPARE(data.getTeacherData().teacherAccid, QStringLiteral("a"));
        data.setTeacherLive("b");
        ClassRoomMember a, b;
        // Both records are read only after the second call, so they show the handover: a fell from
        // 4 to 3 when b rose to 4.
        QVERIFY(data.findMember("a", &a) && data.findMember("b", &b));
        QCOMPARE(a.role, 3);
        QCOMPARE(b.role, 4);
        QCOMPARE(model.liveTeacherAccid(), QStringLiteral("b"));

        // Going back to 3 forgets the live teacher; so does resetTeacher.
        data.resetTeacher();
        QVERIFY(data.findMember("b", &b));
        QCOMPARE(b.role, 3);
        QVERIFY(model.liveTeacherAccid().isEmpty());
        QVERIFY(data.getTeacherData().teacherAccid.isEmpty());

        // Setting by row demotes the other live teacher as well.
        model.setData(model.index(0, 0), 4, MEMBER_ROLE);
        // Row 0 is at 4 when this runs; the write to row 1 has to change both rows.
        model.setData(model.index(1, 0), 4, MEMBER_ROLE);
        QCOMPARE(model.index(0, 0).data(MEMBER_ROLE).toInt(), 3);
        QCOMPARE(model.index(1, 0).data(MEMBER_ROLE).toInt(), 4);
        // The account identifies a member and cannot be edited through setData, which reports this
        // by returning false.
        QVERIFY(!model.setData(model.index(0, 0), "x", MEMBER_ACCID));
    }

    void aTeacherMadeLiveBeforeJoiningIsLiveOnArrival()
    {
        MemberListItemModel model;
        // False says that no listed row was changed, yet the model remembers the account. The
        // member then arrives with role 3 and is raised to 4.
        QVERIFY(!model.setDataByAccid("t", 4, MEMBER_ROLE));
        model.addMember(member("t", "Teacher", 3));
        QCOMPARE(model.index(0, 0).data(MEMBER_ROLE).toInt(), 4);
        model.clearMembers(); // the live teacher survives a refresh
        model.addMember(member("t", "Teacher", 3));
        QCOMPARE(model.index(0, 0).data(MEMBER_ROLE).toInt(), 4);
    }

    // The search matches anywhere in the nick: "ab" finds "AB", "xAbx" and "ab" but not "cd".
    // While it is on, rowCount() counts the matches and not the members.
    void searchIgnoresCaseAndStaysOn()
    {
        MemberListItemModel model;
        model.mergeMembers({member("1", "AB"), member("2", "xAbx"), member("3", "ab"), member("4", "cd")});
        model.setSearchText("ab");
        QCOMPARE(column(model, MEMBER_ACCID), QStringList({"1", "2", "3"}));
        QVERIFY(model.isSearching());

        // New members do not join the matches until the next search.
        model.addMember(member("5", "aB"));
        // "aB" would match, but the matches were collected by the earlier call; searching again
        // for the same text brings the fourth row.
        QCOMPARE(model.rowCount(), 3);
        model.setSearchText("ab");
        QCOMPARE(model.rowCount(), 4);

        // An empty text ends the search rather than matching nothing, so all five members are
        // back.
        model.setSearchText("");
        QVERIFY(!model.isSearching());
        QCOMPARE(model.rowCount(), 5);
    }

    // Removal takes the member out of the list at once, but its row stays among the matches until
    // the next search. The record must therefore outlive its place in the list, and clearing has
    // to release it too.
    void aMemberRemovedDuringASearchStaysVisible()
    {
        ClassRoomData data(nullptr, nullptr);
        MemberListItemModel &model = *data.memberModel();
        data.setMemberList({member("1", "Anna"), member("2", "Annie"), member("3", "Bob")});
        data.searchMember("ann");
        data.removeMember("2");
        // Two members are left while two matches are still shown: Annie is in the rows but can no
        // longer be found by account.
        QCOMPARE(model.memberCount(), 2);
        QCOMPARE(column(model, MEMBER_NICK), QStringList({"Anna", "Annie"}));
        ClassRoomMember gone;
        QVERIFY(!data.findMember("2", &gone));

        data.searchMember("ann");
        QCOMPARE(column(model, MEMBER_NICK), QStringList({"Anna"}));

        // Removed during a search, then everything cleared: nothing dangles
        // (the sanitizer would see a use after free or a leak).
        data.searchMember("b");
        data.removeMember("3");
        data.clearMembers();
        QCOMPARE(model.rowCount(), 0);
        // Clearing empties the matches but does not end the search.
        QVERIFY(model.isSearching());
        QVERIFY(!model.index(0, 0).data(MEMBER_NICK).isValid());
    }

    // The own account is set before the list arrives, so the matching entry can be marked as it
    // enters. The room mute is asked from the owner and put on each entry.
    void memberListMarksOwnEntryAndRoomMuteAndShowsTheCount()
    {
        FakeOwner owner;
        owner.allMuted = true;
        ClassRoomData data(&owner, nullptr);
        YBClassRoomHelp::MySelfInfo me;
        me.accid = "me";
        data.setMySelfInfo(me);
        data.setMemberList({member("me", "Me"), member("o", "Other")});
        ClassRoomMember mine, other;
        QVERIFY(data.findMember("me", &mine) && data.findMember("o", &other));
        QVERIFY(mine.isMySelf && mine.allMuted);
        QVERIFY(!other.isMySelf && other.allMuted);
        data.addMember(member("n", "New"));
        data.removeMember("o");
        // One report per change: 2 after the list, 3 after the add, 2 after the removal.
        QCOMPARE(owner.counts, QList<int>({2, 3, 2}));

        // The first account and name are those of whoever mutes; the member changed is "n".
        data.setMemberMute("op", "Op", "n", "New", true);
        data.setMemberFriend("n", true);
        ClassRoomMember n;
        QVERIFY(data.findMember("n", &n));
        QVERIFY(n.muted && n.isFriend);
    }

    void resetGivesFreshRecords()
    {
        ClassRoomData data(nullptr, nullptr);
        YBClassRoomHelp::MyClassInfo info;
        info.classId = 7;
        info.scheduleId = 3;
        data.setClassInfo(info);
        info.classId = 8; // the stored record is a copy
        QCOMPARE(data.getClassInfo().classId, qint64(7));
        data.addChatRoomManager("m", 2);
        data.addMember(member("m", "M"));
        data.reset();
        QCOMPARE(data.getClassInfo().classId, qint64(0));
        // No schedule is -1 and not 0, because 0 counts as a schedule when the classroom builds
        // its title.
        QCOMPARE(data.getClassInfo().scheduleId, -1);
        QVERIFY(!data.getClassInfo().isOpenClass);
        QVERIFY(!data.isManager("m"));
        QCOMPARE(data.memberModel()->memberCount(), 0);
    }

    // The live teacher comes first, then the assistant, then the students by initials, with muted
    // students at the end. The initials here run "?X", "LI", "LIN", "ZS"; the muted 阿 would lead
    // the letters with its "A" but goes last.
    void sortOrder()
    {
        ClassRoomData data(nullptr, nullptr);
        data.addChatRoomManager("as", YBClassRoomHelp::ROLE_ASSISTANT);
        data.setMemberList({member("z", "张三"), member("mu", "阿", 0, true), member("li", "Li"),
                            member("as", "Assistant"), member("t", "Teacher", 3), member("q", "?x"),
                            member("lin", "lin")});
        data.setTeacherLive("t");
        QCOMPARE(column(*data.proxyModel(), MEMBER_NICK),
                 QStringList({"Teacher", "Assistant", "?x", "Li", "lin", "张三", "阿"}));

        // Muting re-sorts: the muted student goes last among students.
        data.setMemberMute(QString(), QString(), "li", "Li", true);
        // Now two students are muted, and among them the initials decide again: "A" comes before
        // "LI".
        QCOMPARE(column(*data.proxyModel(), MEMBER_NICK).last(), QStringLiteral("Li"));
    }

    // The rows sit on both sides of the table's edges. A code in a gap or outside the table gives
    // no letter, so a shifted border fails at least one row.
    void initialsFollowTheTable_data()
    {
        QTest::addColumn<QByteArray>("gbk");
        QTest::addColumn<QByteArray>("initials");
        QTest::newRow("ascii upper-cased") << QByteArray("li-3x") << QByteArray("LI-3X");
        QTest::newRow("first A") << gbkOf(45217) << QByteArray("A");
        QTest::newRow("last A") << gbkOf(45252) << QByteArray("A");
        QTest::newRow("first B") << gbkOf(45253) << QByteArray("B");
        QTest::newRow("last S") << gbkOf(52208) << QByteArray("S");
        // 52209 to 52217 belong to no letter: S ends at 52208 and T begins at 52218.
        QTest::newRow("gap after S") << gbkOf(52209) << QByteArray();
        QTest::newRow("end of gap") << gbkOf(52217) << QByteArray();
        QTest::newRow("first T") << gbkOf(52218) << QByteArray("T");
        QTest::newRow("last X") << gbkOf(53640) << QByteArray("X");
        QTest::newRow("gap before Y") << gbkOf(53641) << QByteArray();
        QTest::newRow("first Y") << gbkOf(53689) << QByteArray("Y");
        QTest::newRow("last Z") << gbkOf(55289) << QByteArray("Z");
        QTest::newRow("after Z") << gbkOf(55290) << QByteArray();
        QTest::newRow("before A") << gbkOf(45216) << QByteArray();
        // An unknown code ends the conversion instead of being skipped: the "cd" behind it is lost
        // too.
        QTest::newRow("stops at unknown") << QByteArray("ab") + gbkOf(45216) + "cd" << QByteArray("AB");
        // A lead byte without its second byte must end the text, not cause a read past the end.
        QTest::newRow("lone lead byte") << QByteArray("a\xB0") << QByteArray("A");
    }

    void initialsFollowTheTable()
    {
        QFETCH(QByteArray, gbk);
        QFETCH(QByteArray, initials);
        QCOMPARE(initialsOfGbk(gbk), initials);
    }

    void initialsOfNicknames()
    {
        // Ties a real character to the table: 45218 lies between 45217 and 45252, the range of A.
        QCOMPARE(gbkCode(QStringLiteral("阿")), 45218);
        QCOMPARE(nicknameInitials(QStringLiteral("张三")), QByteArray("ZS"));
        // Letters already in the nick are upper-cased and mixed with those looked up for the
        // characters.
        QCOMPARE(nicknameInitials(QStringLiteral("Li小明")), QByteArray("LIXM"));
        // The result is cut at 1024 bytes: 2000 letters in, 1024 out.
        QCOMPARE(nicknameInitials(QString(2000, QLatin1Char('a'))).size(), 1024);
    }

    // The comparison runs backwards, "B" being less than "A", because the sorted view is
    // descending and should still read from A to Z.
    void initialsCompare()
    {
        QVERIFY(initialsLessThan("B", "A"));
        QVERIFY(!initialsLessThan("A", "B"));
        QVERIFY(initialsLessThan("AB", "A")); // longer counts as less: shorter first when descending
        QVERIFY(!initialsLessThan("A", "AB"));
        // Equal initials must not be less than each other, or the comparison would be no valid
        // order for sorting.
        QVERIFY(!initialsLessThan("A", "A"));
    }
};

// Only models are tested, so an application without a GUI is enough.
QTEST_GUILESS_MAIN(TestClassRoomData)
#include "tst_class_room_data.moc"
