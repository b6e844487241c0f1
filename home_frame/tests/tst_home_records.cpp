/*
 * Pins down how the plain user, course and chapter records behave: what a new one holds, what a
 * copy shares, which fields a merge takes over and how a chat password is built. Data-driven tests
 * pair a _data function with the test of the same name, which runs once per row. Tests that write
 * a configuration open a temporary program folder first and build their records afterwards,
 * because the defaults are read then. The carrier class exists so that records can also be sent
 * through a queued connection.
 */
#include <home_frame/home_records.h>

#include <test_support/temp_program_folder.h>

#include <QCryptographicHash>
#include <QtTest>

using namespace LessonWigetHelper;
using UserInfoHelp::UserSelf;

// Emits records the way the home window's signals carry them.
class RecordCarrier : public QObject
{
    Q_OBJECT
signals:
    // The argument types are written with their namespaces because Qt matches queued argument
    // types by the text of their names.
    void carry(const UserInfoHelp::UserSelf &user, const BindAccountHelp::Spinner &spinner);
};

class TestHomeRecords : public QObject
{
    Q_OBJECT

private slots:
    void defaultsAreThoseTheMainProgramExpects()
    {
        const CourseStruct course;
        QCOMPARE(course.chapterNum, -1);
        QCOMPARE(course.endChapterNumber, -1);
        QCOMPARE(course.stateCode, 2);
        QCOMPARE(course.classId, -1);
        QVERIFY(course.periods.isEmpty());
        const ChapterStruct chapter;
        QCOMPARE(chapter.videoId, -1);
        QCOMPARE(chapter.classId, -1);
        QVERIFY(FriendStruct().isFriend);
        QVERIFY(!SessionStruct().isFriend);
        QCOMPARE(CoursePeriodStruct().courseId, -1);
        QCOMPARE(int(login_def::Weibo), 3);
    }

    void imPasswordDefaultComesFromTheConfiguration()
    {
        lumo_test::TempProgramFolder folder;
        QCOMPARE(UserSelf().imPassword, QStringLiteral("790482"));
        folder.writeConfig({{"im/defaultPassword", "123456"}});
        // A record built after the write sees the new value, so the default is looked up for a new
        // record and not kept from the first one.
        QCOMPARE(UserSelf().imPassword, QStringLiteral("123456"));
    }

    void copyingADetailCopiesItsCourse()
    {
        DetailCourseStruct first;
        first.course.period = "3";
        first.course.classId = 7;
        first.chapters.append(ChapterStruct());
        DetailCourseStruct second = first;
        second.course.period = "4";
        second.course.classId = 8;
        // Writing to the copy must detach its chapter list; with a shared list the title would
        // change in both records.
        second.chapters[0].title = "changed";
        QCOMPARE(first.course.period, QStringLiteral("3"));
        QCOMPARE(first.course.classId, 7);
        QVERIFY(first.chapters.at(0).title.isEmpty());
    }

    void birthdayKeepsItsValueForEmptyTexts_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("kept");
        QTest::newRow("a date") << "2001-02-03"
                                << "2001-02-03";
        // "--" is not empty, yet it counts as no date and leaves the earlier birthday alone.
        QTest::newRow("dashes") << "--"
                                << "1999-09-09";
        QTest::newRow("empty") << ""
                               << "1999-09-09";
        QTest::newRow("null") << QString() << "1999-09-09";
    }

    void birthdayKeepsItsValueForEmptyTexts()
    {
        QFETCH(QString, given);
        QFETCH(QString, kept);
        UserSelf user;
        user.birthday = "1999-09-09";
        user.setBirthday(given);
        QCOMPARE(user.birthday, kept);
    }

    void mergeCopiesWhatTheOtherRecordKnows_data()
    {
        QTest::addColumn<qint64>("otherUid");
        QTest::addColumn<QString>("otherNick");
        QTest::addColumn<QString>("otherToken");
        QTest::addColumn<int>("otherNumber");
        QTest::addColumn<qint64>("uid");
        QTest::addColumn<QString>("nick");
        QTest::addColumn<QString>("token");
        QTest::addColumn<int>("number");
        // The first four values go into the other record, the last four are what the merging
        // record should hold afterwards.
        QTest::newRow("all set") << qint64(9) << "新"
                                 << "t2" << 5 << qint64(9) << "新"
                                 << "t2" << 5;
        // Zero and the empty text mean "not known", so 1, 旧, t1 and 3 survive the merge.
        QTest::newRow("nothing set") << qint64(0) << ""
                                     << "" << 0 << qint64(1) << "旧"
                                     << "t1" << 3;
        QTest::newRow("token only") << qint64(0) << ""
                                    << "t3" << 0 << qint64(1) << "旧"
                                    << "t3" << 3;
    }

    void mergeCopiesWhatTheOtherRecordKnows()
    {
        QFETCH(qint64, otherUid);
        QFETCH(QString, otherNick);
        QFETCH(QString, otherToken);
        QFETCH(int, otherNumber);
        UserSelf mine;
        mine.uid = 1;
        mine.nickname = "旧";
        mine.token = "t1";
        mine.extraNumber4 = 3;
        mine.chatPassword = "keep";
        UserSelf other;
        other.uid = otherUid;
        other.nickname = otherNick;
        other.token = otherToken;
        other.extraNumber4 = otherNumber;
        // A new record already has a non-empty imPassword, so it is cleared here to show that an
        // empty one does not overwrite the 790482 checked below.
        other.imPassword.clear();
        const UserSelf result = mine.merge(other);
        QTEST(mine.uid, "uid");
        QTEST(mine.nickname, "nick");
        QTEST(mine.token, "token");
        QTEST(mine.extraNumber4, "number");
        QCOMPARE(mine.chatPassword, QStringLiteral("keep"));
        QCOMPARE(mine.imPassword, QStringLiteral("790482"));
        // merge changes the record it is called on and also returns the merged values.
        QCOMPARE(result.token, mine.token);
    }

    void chatPasswordIsTheDigestOfPrefixAndId()
    {
        lumo_test::TempProgramFolder folder;
        folder.writeConfig({{"im/chatPasswordPrefix", "ABCDEFGHIJ"}});
        UserSelf user;
        user.uid = 1234567;
        const QString password = user.makeChatPassword();
        // With the prefix ABCDEFGHIJ and uid 1234567 the hashed text is ABCDEFGHIJ1234567; MD5
        // gives 16 bytes, hence 32 hex digits.
        QCOMPARE(password,
                 QString::fromLatin1(QCryptographicHash::hash("ABCDEFGHIJ1234567", QCryptographicHash::Md5).toHex()));
        QCOMPARE(password.size(), 32);
        // The call also stores its result in the record.
        QCOMPARE(user.chatPassword, password);
        QCOMPARE(password, password.toLower());
    }

    void recordsTravelThroughQueuedSignals()
    {
        RecordCarrier carrier;
        QObject receiver;
        UserSelf receivedUser;
        BindAccountHelp::Spinner receivedSpinner;
        int deliveries = 0;
        connect(
            &carrier, &RecordCarrier::carry, &receiver,
            [&](const UserSelf &user, const BindAccountHelp::Spinner &spinner) {
                receivedUser = user;
                receivedSpinner = spinner;
                ++deliveries;
            },
            Qt::QueuedConnection);
        UserSelf user;
        user.account = "a";
        user.uid = 77;
        BindAccountHelp::Spinner spinner;
        spinner.vipCount = 4;
        emit carrier.carry(user, spinner);
        // The queued connection copied both records at the emit, so this later change must not
        // reach the receiver.
        user.account = "changed after the emit";
        QCOMPARE(deliveries, 0); // queued, not called directly
        // Delivery needs the event loop, which this macro keeps running until the count matches or
        // the time runs out.
        QTRY_COMPARE(deliveries, 1);
        QCOMPARE(receivedUser.account, QStringLiteral("a"));
        QCOMPARE(receivedUser.uid, user.uid);
        QCOMPARE(receivedSpinner.vipCount, 4);
        // A connection made by signature finds the records by their names.
        QVERIFY(QMetaType::type("UserInfoHelp::UserSelf") != QMetaType::UnknownType);
        QVERIFY(QMetaType::type("BindAccountHelp::Spinner") != QMetaType::UnknownType);
    }
};

QTEST_GUILESS_MAIN(TestHomeRecords)
#include "tst_home_records.moc"
