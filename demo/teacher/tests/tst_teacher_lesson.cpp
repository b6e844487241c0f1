// The scripted teacher's automatic lesson (demo/teacher/teacher.py without
// --manual), heard by a student through the client's own IM layer: the class
// starts, the teacher greets, announces and shows a picture, agrees to the
// raised hand by itself, answers a private message and ends the class when
// its time is up, then stays in the room. A classmate who took the
// teacher's display name first changes none of that: the teacher joins as
// "name (account)", and the student knows the teacher by the real address.

#include "teacher_bot_fixture.h"

using namespace teacher_bot_test;

class TstTeacherLesson : public QObject
{
    Q_OBJECT

    School school;
    BotProcess teacherBot;
    std::unique_ptr<Student> student;
    std::unique_ptr<xmpp_test::Peer> impostor;

private slots:
    void initTestCase()
    {
        QVERIFY(school.start());
        // The student is in before the teacher, and trusts the teacher's
        // account as the main program does from the school's enter answer.
        student = std::make_unique<Student>();
        QVERIFY(student->enter(school.server().settings()));
        student->bridge().ChatRoom_SetPrivilegedAccounts({kTeacher.toStdString()});
        impostor = std::make_unique<xmpp_test::Peer>(school.server().settings());
        QVERIFY(impostor->login(kObserver.toStdString(), password(kObserver).toStdString()));
        QVERIFY(impostor->enter(kRoom, R"({"nick":"王老师"})"));
        // 0.3 minutes: long enough for a hand and a question, short for a test.
        QVERIFY(teacherBot.start({QStringLiteral("--school"), school.schoolFile(), QStringLiteral("--class-minutes"),
                                  QStringLiteral("0.3")}));
    }

    void theLessonOpens()
    {
        QVERIFY(impostor->waitEvent<nim_api::NotificationResult>(
            "nim_chatroom_reg_receive_notification_cb", 0,
            [](const auto &r) {
                return r.notification.id_ == 301 && r.notification.operator_id_ == "9001" &&
                       r.notification.operator_nick_ == "王老师 (9001)";
            },
            kWaitMs));
        LUMO_WAIT_COMPARE(student->starts, QStringList{QStringLiteral("9001 1 7 王老师")}, kWaitMs);
        LUMO_WAIT_COMPARE(student->texts.size(), 1, kWaitMs);
        QVERIFY2(student->texts.first().startsWith(kTeacher + QLatin1Char(' ')), qPrintable(student->texts.first()));
        LUMO_WAIT_COMPARE(student->announcements.size(), 1, kWaitMs);
        QVERIFY(student->announcements.first().startsWith(kTeacher + QLatin1Char(' ')));
        LUMO_WAIT_COMPARE(student->pictures.size(), 1, kWaitMs);
        QVERIFY(student->pictures.first().startsWith(kTeacher + QLatin1Char(' ')));
    }

    void aRaisedHandIsAgreedWithoutBeingAsked()
    {
        QCOMPARE(student->raiseHand(), 200);
        LUMO_WAIT_COMPARE(student->agreed, QStringList{kStudent}, 5000);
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
        LUMO_WAIT_COMPARE(student->overs, QList<qint64>{kCourse}, 40000);
        QCOMPARE(statusOf(ask(school.teacherSocket(), QStringLiteral("status")))[QStringLiteral("class")].toString(),
                 QStringLiteral("over"));
        QVERIFY(teacherBot.stop());
    }

    void cleanupTestCase()
    {
        student.reset();
        impostor.reset();
        teacherBot.stop();
        school.server().stop();
    }
};

QTEST_MAIN(TstTeacherLesson)
#include "tst_teacher_lesson.moc"
