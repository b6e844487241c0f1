// The scripted teacher's automatic lesson (demo/teacher/teacher.py without
// --manual), heard by a student through the client's own IM layer: the class
// starts at once, the greeting and the picture wait for the first student,
// the teacher agrees to the raised hand by itself, answers a private message
// and ends the class when its time is up, then stays in the room. The manager,
// who took the teacher's display name first, changes none of that: the
// teacher joins as "name (account)" and the student knows the teacher by the
// real address.

#include "teacher_bot_fixture.h"

using namespace teacher_bot_test;

class TstTeacherLesson : public QObject
{
    Q_OBJECT

    School school;
    BotProcess teacherBot;
    std::unique_ptr<xmpp_test::Peer> manager;
    std::unique_ptr<Student> student;

    QJsonObject teacherStatus() { return statusOf(ask(school.teacherSocket(), QStringLiteral("status"))); }

    size_t teacherTextsTo(const xmpp_test::Peer &peer)
    {
        size_t count = 0;
        for (const auto &r : peer.events<nim_api::ReceiveMsgResult>("nim_chatroom_reg_receive_msg_cb"))
            count += r.message.from_id_ == "9001" && r.message.msg_type_ == nim_chatroom::kNIMChatRoomMsgTypeText;
        return count;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(school.start());
        manager = std::make_unique<xmpp_test::Peer>(school.server().settings());
        QVERIFY(manager->login(kManager.toStdString(), password(kManager).toStdString()));
        QVERIFY(manager->enter(kRoom, R"({"nick":"王老师"})"));
        // Half a minute: long enough for a hand and a question, short for a test.
        QVERIFY(teacherBot.start({QStringLiteral("--school"), school.schoolFile(), QStringLiteral("--class-minutes"),
                                  QStringLiteral("0.5")}));
    }

    void theClassStartsBeforeAnyStudent()
    {
        QVERIFY(lumo_test::waitFor(
            [&] { return teacherStatus()[QStringLiteral("class")].toString() == QStringLiteral("live"); }, kWaitMs));
        QVERIFY(manager->waitEvent<nim_api::NotificationResult>(
            "nim_chatroom_reg_receive_notification_cb", 0,
            [](const auto &r) {
                return r.notification.id_ == 301 && r.notification.operator_id_ == "9001" &&
                       r.notification.operator_nick_ == "王老师 (9001)";
            },
            kWaitMs));
        // No greeting to a room with staff only.
        QTest::qWait(1500);
        QCOMPARE(teacherTextsTo(*manager), size_t(0));
    }

    void theFirstStudentIsGreetedWithAPicture()
    {
        student = std::make_unique<Student>();
        QVERIFY(student->enter(school.server().settings()));
        // Whom the main program trusts, from the school's enter answer.
        student->bridge().ChatRoom_SetPrivilegedAccounts({kTeacher.toStdString()});
        LUMO_WAIT_COMPARE(student->texts.size(), 1, kWaitMs);
        QVERIFY2(student->texts.first().startsWith(kTeacher + QLatin1Char(' ')), qPrintable(student->texts.first()));
        LUMO_WAIT_COMPARE(student->pictures.size(), 1, kWaitMs);
        QVERIFY(student->pictures.first().startsWith(kTeacher + QLatin1Char(' ')));
    }

    void aRaisedHandIsAgreedWithoutBeingAsked()
    {
        QCOMPARE(student->raiseHand(), 200);
        LUMO_WAIT_COMPARE(student->agreed, QStringList{kStudent}, kWaitMs);
    }

    void aQuestionIsAnswered()
    {
        std::string text = "可以再讲一遍吗？";
        QVERIFY(student->bridge().Talk_SendTextMsg(kTeacher.toStdString(), "小明", "", text, "s-p2p-lesson"));
        LUMO_WAIT_COMPARE(student->privateMessages.size(), 1, kWaitMs);
        QCOMPARE(student->privateMessages.first().senderId, kTeacher.toStdString());
        QVERIFY(QString::fromStdString(student->privateMessages.first().content)
                    .contains(QStringLiteral("「可以再讲一遍吗？」")));
    }

    void theClassEndsOnTimeAndTheTeacherStays()
    {
        LUMO_WAIT_COMPARE(student->overs, QList<qint64>{kCourse}, kWaitMs);
        QCOMPARE(teacherStatus()[QStringLiteral("class")].toString(), QStringLiteral("over"));
        QVERIFY(teacherStatus()[QStringLiteral("joined")].toBool());
        QVERIFY(teacherBot.stop());
    }

    void cleanupTestCase()
    {
        student.reset();
        manager.reset();
        teacherBot.stop();
        school.server().stop();
    }
};

QTEST_MAIN(TstTeacherLesson)
#include "tst_teacher_lesson.moc"
