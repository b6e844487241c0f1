// The classroom facade as the client drives it: lesson pages from video
// results, the title and next-lesson texts, the join/leave/mute notices, the
// raise-hand switch while on the microphone, class over, the student's own
// messages coming back, and the singleton's life cycle.
#include "class_room_data.h"
#include "classroom_probe.h"
#include "classroom_test_data.h"
#include "member_list_item_model.h"
#include "skin_folder.h"

#include <lecture_hall/class_room_manager.h>

#include <test_support/temp_program_folder.h>

#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

using namespace YBClassRoomHelp;

namespace {

// The student's own account in these tests. The data rows spell it out as "1001", so both have to
// change together.
const QString kMe = QStringLiteral("1001");

using classroom_test::member;

// Fills in the sender and the message id only. Other fields keep the defaults of the struct; a
// test that needs isMine sets it itself.
ChatRoomMessageInfo messageFrom(const QString &accid, const QString &nick, const QString &messageId = QString())
{
    ChatRoomMessageInfo info;
    info.fromAccid = accid;
    info.fromNick = nick;
    info.messageId = messageId;
    return info;
}

// The nick is the same for every account, so a test that tells the student's entry from a
// classmate's can do so by account alone.
WheatListStruct wheat(const QString &accid, int status)
{
    return classroom_test::wheat(accid, QStringLiteral("小林"), status);
}

} // namespace

// The tests drive the singleton through its public calls and look at the result in the window, the
// member model and the emitted signals. State would carry over between tests through the
// singleton, so cleanup() destroys it each time.
class TestClassRoomManager : public QObject
{
    Q_OBJECT

    lumo_test::TempProgramFolder folder;

    // Asks for the instance on every use instead of keeping a pointer. After Destory() the next
    // call creates a new classroom, and a kept pointer would dangle.
    static ClassRoomManager *classroom() { return ClassRoomManager::GetInstance(); }
    // The probe is built anew for each question and holds the window as a raw pointer, so it
    // should not be stored across Destory().
    static ClassroomProbe window() { return ClassroomProbe(classroom()->getClassRoomUIPtr().get()); }
    static QStringList chat() { return window().chatLines(); }

    // Rows of the member list: "accid role muted" (muted as 0 or 1).
    static QStringList memberRows()
    {
        // The roles are written as numbers: 256 is Qt::UserRole, the first number Qt leaves to
        // applications. Renumbering the model's roles therefore shows up here. Rows are those of
        // the member model itself, not of the sorted view.
        QStringList rows;
        MemberListItemModel *model = classroom()->getClassRoomDataPtr()->memberModel();
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex index = model->index(row);
            rows << QStringLiteral("%1 %2 %3")
                        .arg(index.data(256).toString())
                        .arg(index.data(259).toInt())
                        .arg(int(index.data(261).toBool()));
        }
        return rows;
    }

    // Puts the student into class 501 as most tests need it. The schedule id is left at its
    // default; a test that needs one stores a second class record afterwards, which replaces this
    // one.
    static void enterAs(const QString &accid, bool openClass = false)
    {
        MySelfInfo self;
        self.accid = accid;
        self.nickname = QStringLiteral("小林");
        classroom()->setClassRoomMySelfInfo(self);
        MyClassInfo lesson;
        lesson.classId = 501;
        lesson.title = QStringLiteral("高等数学");
        lesson.isOpenClass = openClass;
        classroom()->setClassRoomClassInfo(lesson);
    }

private slots:
    void initTestCase() { useBuildSkin(); }
    // Qt Test calls this after every test function and after every data row, so each row starts
    // with a new classroom.
    void cleanup() { ClassRoomManager::Destory(); }

    // The kinds are numeric values of PalyErrorCode: 0 and 1 for starting and stopping play, 2 and
    // 3 for publishing. Only the play results may touch the page.
    void playResultsMoveTheLessonPage_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("card");
        QTest::addColumn<bool>("loading");

        // Every row starts from "not in class time".
        QTest::newRow("play started") << 0 << true << "不在开课时间" << true;
        // A failed start replaces the card text and leaves no loading sign that would wait for
        // ever.
        QTest::newRow("play failed") << 0 << false << "播放失败，请退出教室重试！" << false;
        QTest::newRow("play stopped") << 1 << true << "老师不在教室" << false;
        // For a stop the ok flag makes no difference: either way the card says that the teacher is
        // away.
        QTest::newRow("play stop failed") << 1 << false << "老师不在教室" << false;
        // Publishing, whether it starts, stops or fails, leaves both the card and the loading sign
        // as they were.
        QTest::newRow("publish started") << 2 << true << "不在开课时间" << false;
        QTest::newRow("publish failed") << 2 << false << "不在开课时间" << false;
        QTest::newRow("publish stopped") << 3 << true << "不在开课时间" << false;
        QTest::newRow("publish stop failed") << 3 << false << "不在开课时间" << false;
    }

    void playResultsMoveTheLessonPage()
    {
        QFETCH(int, kind);
        QFETCH(bool, ok);
        QFETCH(QString, card);
        QFETCH(bool, loading);

        // The starting text has to differ from the one a stop leads to, or the rows for kind 1
        // could pass without any change.
        classroom()->setClassRoomLessonStatus(COURSE_NOT_IN_CLASS_TIME);
        classroom()->setClassRoomTxStatus(PalyErrorCode(kind), ok);
        QCOMPARE(window().cardText(), card);
        QCOMPARE(window().loading(), loading);
        // No result turns the page by itself, not even a successful start, which only shows
        // loading. The next call is what moves it to page 1.
        QCOMPARE(window().lessonPage(), 0);

        classroom()->ClassRoomClassingStatusAFFPSuc();
        QCOMPARE(window().lessonPage(), 1);
    }

    // The period is added only if the class is not open and its schedule id is not -1. With period
    // "3" the title 高等数学 becomes 高等数学[3期].
    void titleShowsThePeriodOnlyForARegularScheduledClass_data()
    {
        QTest::addColumn<bool>("openClass");
        QTest::addColumn<int>("scheduleId");
        QTest::addColumn<QString>("title");

        QTest::newRow("scheduled") << false << 7 << "高等数学[3期]";
        // Zero is a valid schedule id, so a check for "greater than 0" would wrongly drop the
        // period here.
        QTest::newRow("schedule 0") << false << 0 << "高等数学[3期]";
        QTest::newRow("no schedule") << false << -1 << "高等数学";
        QTest::newRow("open class") << true << 7 << "高等数学";
    }

    void titleShowsThePeriodOnlyForARegularScheduledClass()
    {
        QFETCH(bool, openClass);
        QFETCH(int, scheduleId);
        QFETCH(QString, title);

        MyClassInfo lesson;
        lesson.classId = 501;
        lesson.chatRoomId = 4242;
        lesson.title = QStringLiteral("高等数学");
        lesson.period = QStringLiteral("3");
        lesson.isOpenClass = openClass;
        lesson.scheduleId = scheduleId;
        // Sets a different card text first, so that the text checked below can only come from
        // storing the class record.
        classroom()->setClassRoomLessonStatus(COURSE_NOT_IN_CLASS_TIME);
        classroom()->setClassRoomClassInfo(lesson);

        QCOMPARE(window().title(), title);
        // Storing a class also moves the card on: from here the room waits for the teacher.
        QCOMPARE(window().cardText(), QStringLiteral("老师不在教室"));
        QCOMPARE(classroom()->getClassRoomClassId(), qint64(501));
        // The two getters have to agree on the class id; the chat room id 4242 is a separate
        // number, chosen different so that a mix-up fails.
        QCOMPARE(classroom()->GetCourseID(), qint64(501));
        QCOMPARE(classroom()->getClassRoomId(), qint64(4242));
        QCOMPARE(classroom()->getClasssScheduleId(), scheduleId);
        QCOMPARE(classroom()->GetIsPublicClass(), openClass);
    }

    // The text depends on the time and on the finished flag of the stored class. The first two
    // rows store no class, and the initial record has to count as not finished.
    void nextLessonText_data()
    {
        QTest::addColumn<bool>("classStored");
        QTest::addColumn<bool>("finished");
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("text");

        QTest::newRow("before any class, empty") << false << false << ""
                                                 << "该课程最近暂无直播安排";
        QTest::newRow("before any class, a time") << false << false << "12月20日 19:00"
                                                  << "下一节直播课时为12月20日 19:00";
        QTest::newRow("running course, empty") << true << false << ""
                                               << "该课程最近暂无直播安排";
        // Finished wins: the time is passed in but does not appear.
        QTest::newRow("finished course") << true << true << "12月20日 19:00"
                                         << "已完结";
    }

    void nextLessonText()
    {
        QFETCH(bool, classStored);
        QFETCH(bool, finished);
        QFETCH(QString, time);
        QFETCH(QString, text);

        // The record goes in before the time, since the text for the time depends on its finished
        // flag.
        if (classStored) {
            MyClassInfo lesson;
            lesson.isFinished = finished;
            classroom()->setClassRoomClassInfo(lesson);
        }
        classroom()->setClassRoomNextChapterTimer(time);
        QCOMPARE(window().nextLessonText(), text);
    }

    // The switch governs the ordinary join and leave lines. The supervisor's special line appears
    // in every row, whatever the switch says.
    void joinAndLeaveNotices_data()
    {
        QTest::addColumn<bool>("joinLines");
        QTest::addColumn<bool>("openClass");
        QTest::addColumn<QStringList>("lines");

        // A student and a supervisor come in, then the student leaves.
        QTest::newRow("lines off") << false << false << QStringList{"课程监督人员 督导 进入教室"};
        // With the switch on, the supervisor gets two lines: the ordinary one and the special one
        // after it.
        QTest::newRow("lines on") << true << false
                                  << QStringList{"小明 进入教室", "督导 进入教室", "课程监督人员 督导 进入教室",
                                                 "小明 退出教室"};
        // An open class still announces who comes in but not who leaves, so the last line is
        // missing.
        QTest::newRow("lines on, open class")
            << true << true << QStringList{"小明 进入教室", "督导 进入教室", "课程监督人员 督导 进入教室"};
    }

    void joinAndLeaveNotices()
    {
        QFETCH(bool, joinLines);
        QFETCH(bool, openClass);
        QFETCH(QStringList, lines);

        enterAs(kMe, openClass);
        // The switch is set before anyone comes in, because it decides line by line as the events
        // arrive.
        classroom()->setClassRoomSystemMsgEnable(joinLines);
        ClassRoomMember student = member(QStringLiteral("1002"), QStringLiteral("小明"));
        ClassRoomMember supervisor = member(QStringLiteral("3001"), QStringLiteral("督导"), ROLE_SUPERVISOR);
        classroom()->setChatRoomOneMemberIn(student);
        classroom()->setChatRoomOneMemberIn(supervisor);
        QString accid = student.accid, nick = student.nick;
        classroom()->setChatRoomMemberOut(accid, nick);

        QCOMPARE(chat(), lines);
        // The student is gone from the list in every row, also where no leave line was written.
        // Only the supervisor is left, with role 1 and not muted.
        QCOMPARE(memberRows(), QStringList{QStringLiteral("3001 1 0")});
    }

    // The room mute holds for members who come later, not just for those present when it was set.
    void membersTakeTheRoomMute()
    {
        enterAs(kMe);
        classroom()->setChatRoomAllMemberMute(true);
        ClassRoomMember late = member(QStringLiteral("1003"), QStringLiteral("小红"));
        classroom()->setChatRoomOneMemberIn(late);
        // The call fills in the caller's own record, so the flag can be read from the variable
        // passed in.
        QVERIFY(late.allMuted);
        // Exactly one line: the join of 小红 writes none, as the switch for join lines has not been
        // turned on here.
        QCOMPARE(chat(), QStringList{QStringLiteral("教室设置全体禁言")});
        QVERIFY(classroom()->isAllMute());
        // The room mute also closes the student's own input field, though no mute names him.
        QVERIFY(!window().input()->isEnabled());

        classroom()->setChatRoomAllMemberMute(false);
        QCOMPARE(chat().last(), QStringLiteral("教室已被解除禁言"));
        QVERIFY(window().input()->isEnabled());
    }

    // An open class hides the notice about a classmate, but the student still sees the one that
    // concerns himself.
    void ownAndOtherMute_data()
    {
        QTest::addColumn<bool>("openClass");
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("notice");
        QTest::addColumn<bool>("myselfMuted");

        QTest::newRow("classmate") << false << "1002" << true << false;
        QTest::newRow("classmate, open class") << true << "1002" << false << false;
        QTest::newRow("me") << false << "1001" << true << true;
        QTest::newRow("me, open class") << true << "1001" << true << true;
    }

    void ownAndOtherMute()
    {
        QFETCH(bool, openClass);
        QFETCH(QString, target);
        QFETCH(bool, notice);
        QFETCH(bool, myselfMuted);

        enterAs(kMe, openClass);
        // Both accounts are listed, so the mute has a row to change whichever one the data row
        // names.
        QList<ClassRoomMember> members{member(kMe, QStringLiteral("小林")), member(QStringLiteral("1002"), "小明")};
        classroom()->setChatRoomMemberListIn(members);
        classroom()->setChatRoomOneMemberMute(QStringLiteral("9001"), QStringLiteral("王老师"), target,
                                              QStringLiteral("某人"), true);

        // The nick in the notice is the one passed with the event, 某人, and not the one stored in
        // the list.
        QCOMPARE(chat(), notice ? QStringList{QStringLiteral("某人 已被 王老师 禁言")} : QStringList());
        // The expected row reads account, role 0, muted 1. It must be there even when the notice
        // is hidden: the open class silences the line, not the change.
        QVERIFY(memberRows().contains(target + QStringLiteral(" 0 1")));
        QCOMPARE(classroom()->isMyselfMute(), myselfMuted);
        // Muting a classmate must leave the own input field usable.
        QCOMPARE(window().input()->isEnabled(), !myselfMuted);

        classroom()->setChatRoomOneMemberMute(QStringLiteral("9001"), QStringLiteral("王老师"), target,
                                              QStringLiteral("某人"), false);
        QVERIFY(!classroom()->isMyselfMute());
        // Without a notice the chat is empty, and last() may not be called on an empty list.
        if (notice)
            QCOMPARE(chat().last(), QStringLiteral("某人 已被 王老师 解除禁言"));
    }

    // Before the own record is set nobody is the student: an event naming an
    // empty account mutes nobody.
    void noAccountIsOwnBeforeTheOwnRecordIsSet()
    {
        // The own account is still empty at this point. A plain comparison would take this muted
        // member with an empty account for the student.
        QList<ClassRoomMember> members{member(QString(), QStringLiteral("无名"), ROLE_STUDENT, true)};
        classroom()->setChatRoomMemberListIn(members);
        QVERIFY(!classroom()->isMyselfMute());
        // The same trap through the other path, a single mute event instead of a list.
        classroom()->setChatRoomOneMemberMute(QStringLiteral("9001"), QStringLiteral("王老师"), QString(),
                                              QStringLiteral("某人"), true);
        QVERIFY(!classroom()->isMyselfMute());
    }

    // The student can learn of his mute from the member list alone, without a mute event, for
    // example when he enters already muted.
    void aListShowingMeMutedMutesMe()
    {
        enterAs(kMe);
        QList<ClassRoomMember> members{member(QStringLiteral("1002"), "小明", ROLE_STUDENT, true)};
        // A muted classmate in the list must not count; only the own entry in the next list does.
        classroom()->setChatRoomMemberListIn(members);
        QVERIFY(!classroom()->isMyselfMute());
        members = {member(kMe, QStringLiteral("小林"), ROLE_STUDENT, true)};
        classroom()->setChatRoomMemberListIn(members);
        QVERIFY(classroom()->isMyselfMute());
    }

    // Turning hand raising off while the student is on the microphone emits one request to leave
    // it. The on-microphone flag is not cleared by that request; it follows the status of the own
    // entry.
    void raiseHandOffWhileOnTheMicAsksToLeaveOnce()
    {
        enterAs(kMe);
        // Counts the requests to leave; the first argument carries the account.
        QSignalSpy leave(classroom(), &ClassInterface::signal_ClassRoom_StuDelOnWheat);
        classroom()->setClassRoomRaiseHandEnable(true);
        QVERIFY(classroom()->isAllowRaiseHand());

        classroom()->updateChatRoomOneRaiseHand(wheat(QStringLiteral("1002"), 3)); // a classmate's entry
        QVERIFY(!classroom()->isLinkWheat());
        // Status 1, still connecting, already counts as being on the microphone.
        classroom()->updateChatRoomOneRaiseHand(wheat(kMe, 1));
        QVERIFY(classroom()->isLinkWheat());

        classroom()->setClassRoomRaiseHandEnable(false);
        QCOMPARE(leave.count(), 1);
        QCOMPARE(leave.first().at(0).toString(), kMe);
        QVERIFY(!classroom()->isAllowRaiseHand());
        QVERIFY(classroom()->isLinkWheat()); // until the own entry ends
        QCOMPARE(chat(), QStringList({QStringLiteral("老师已允许连麦"), QStringLiteral("老师已禁止连麦")}));

        // Status 4 ends the own entry and clears the flag.
        classroom()->updateChatRoomOneRaiseHand(wheat(kMe, 4));
        QVERIFY(!classroom()->isLinkWheat());
        // With the student off the microphone there is nothing to leave, so the count stays at 1.
        classroom()->setClassRoomRaiseHandEnable(false);
        QCOMPARE(leave.count(), 1);
    }

    // Only 1 and 3 put the student on the microphone. Each row runs in a new classroom, so a false
    // result means that the status did not set the flag, not that it cleared one.
    void onMicFlagByOwnEntryStatus_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("onMic");
        QTest::newRow("waiting") << 0 << false;
        QTest::newRow("connecting") << 1 << true;
        QTest::newRow("failed") << 2 << false;
        QTest::newRow("talking") << 3 << true;
        // A status outside the named ones has to fall on the side of "not on the microphone".
        QTest::newRow("other") << 5 << false;
    }

    void onMicFlagByOwnEntryStatus()
    {
        QFETCH(int, status);
        QFETCH(bool, onMic);
        enterAs(kMe);
        classroom()->updateChatRoomOneRaiseHand(wheat(kMe, status));
        QCOMPARE(classroom()->isLinkWheat(), onMic);
    }

    void picturesSwitchAndInvitations()
    {
        enterAs(kMe);
        classroom()->setClassRoomSendImageEnable(false);
        QVERIFY(!classroom()->isAllowSendImage());
        classroom()->setClassRoomSendImageEnable(true);
        // Both directions write a notice, in the order of the calls.
        QCOMPARE(chat(), QStringList({QStringLiteral("老师已禁止发送图片"), QStringLiteral("老师已允许发送图片")}));

        // Finds the dialogs by class name among the top-level widgets, so the test needs no access
        // to the class itself. Hidden ones are not counted.
        const auto invitations = [] {
            int shown = 0;
            for (QWidget *top : QApplication::topLevelWidgets())
                shown += top->inherits("ActiveOnWheat") && top->isVisible() ? 1 : 0;
            return shown;
        };
        // An invitation meant for someone else must not open a dialog here; the same call with the
        // own account opens exactly one.
        classroom()->setClassRoomInviteOnWheat(QStringLiteral("1002"));
        QCOMPARE(invitations(), 0);
        classroom()->setClassRoomInviteOnWheat(kMe);
        QCOMPARE(invitations(), 1);
    }

    // The end of class has to leave the same state whether or not a class was running, so the same
    // checks follow both rows.
    void classOverInThisOrder_data()
    {
        QTest::addColumn<bool>("started");
        QTest::newRow("after the class started") << true;
        QTest::newRow("never started") << false;
    }

    void classOverInThisOrder()
    {
        QFETCH(bool, started);
        enterAs(kMe);
        QList<ClassRoomMember> members{member(QStringLiteral("9001"), "王老师", ROLE_TEACHER), member(kMe, "小林")};
        // The teacher is registered as manager before the list arrives, as the client may learn of
        // him first.
        classroom()->addChatRoomManager(QStringLiteral("9001"), ROLE_TEACHER);
        classroom()->setChatRoomMemberListIn(members);
        if (started) {
            MyClassTeacherData teacher;
            teacher.teacherPresent = true;
            // A wrong account on purpose: the one passed to setClassRoomStartClass as its first
            // argument has to replace it in the stored record.
            teacher.teacherAccid = QStringLiteral("stale");
            classroom()->setClassRoomStartClass(QStringLiteral("9001"), teacher);
            QCOMPARE(classroom()->getClassRoomDataPtr()->getTeacherData().teacherAccid, QStringLiteral("9001"));
            // Starting the class raises the teacher from role 3 to 4, the live one.
            QVERIFY(memberRows().contains(QStringLiteral("9001 4 0")));
            // The picture is still awaited at this point; the next call reports it and turns the
            // page.
            QVERIFY(window().loading());
            classroom()->ClassRoomClassingStatusAFFPSuc();
        }
        // The start of the class may already have written lines, so only those added from here on
        // are compared.
        const int before = chat().size();
        classroom()->setClassRoomOverCLass();

        // The notices and their order are fixed. They come even though neither hand raising nor
        // the room mute was turned on before.
        QCOMPARE(chat().mid(before), QStringList({QStringLiteral("老师已禁止连麦"), QStringLiteral("教室已被解除禁言"),
                                                  QStringLiteral("老师下课了")}));
        QCOMPARE(window().lessonPage(), 0);
        QCOMPARE(window().cardText(), QStringLiteral("老师不在教室"));
        QVERIFY(!classroom()->getClassRoomDataPtr()->getTeacherData().teacherPresent);
        // The teacher stays in the list but is no longer live: 4 goes back to 3. In the row that
        // never started he was at 3 all along.
        QVERIFY(memberRows().contains(QStringLiteral("9001 3 0")));
        QVERIFY(!classroom()->isAllowRaiseHand());
    }

    // What the client echoes back of the student's own sending is not shown a
    // second time; a recall of an own message hides nothing.
    void ownMessagesComingBack()
    {
        enterAs(kMe);
        ChatRoomMessageInfo me = messageFrom(kMe, QStringLiteral("小林"), QStringLiteral("m-own"));
        // Has a message id, because the recall further down finds the line by it.
        ChatRoomMessageInfo classmate =
            messageFrom(QStringLiteral("1002"), QStringLiteral("小明"), QStringLiteral("m-1"));
        const QMap<QString, QString> mentionsMe{{kMe, QStringLiteral("小林")}};

        // The address is the local machine, so the test does not depend on a network.
        classroom()->setChatRoomImage(0, me, QStringLiteral("https://127.0.0.1:1/own"), QStringLiteral(".png"));
        classroom()->setChatRoomFlower(kMe, QStringLiteral("小林"), QString());
        classroom()->setChatRoomSpecialText(0, me, QStringLiteral("@小林 自己"), mentionsMe);
        // Picture, flower and mention are all dropped because the sender's account is the own one;
        // isMine has not been set yet.
        QVERIFY(chat().isEmpty());

        // With the flag set, a plain text of the student's own does get its line in the chat,
        // unlike the three above.
        me.isMine = true;
        classroom()->setChatRoomText(0, me, QStringLiteral("我的话"), QString()); // the echo of an own text
        classroom()->setChatRoomText(0, classmate, QStringLiteral("第一句"), QString());
        classroom()->setChatRoomFlower(QStringLiteral("1002"), QStringLiteral("小明"), QString());
        QCOMPARE(chat(), QStringList({QStringLiteral("小林：我的话"), QStringLiteral("小明：第一句"),
                                      QStringLiteral("小明 送给老师 \uFFFC")}));

        // The message id exists in the chat, so it is the own account that makes this recall do
        // nothing. The same id with the classmate's account removes the line.
        classroom()->DelRecallMsgInfo(4242, kMe, QStringLiteral("m-1"), QStringLiteral("9001"));
        QCOMPARE(chat().size(), 3);
        classroom()->DelRecallMsgInfo(4242, QStringLiteral("1002"), QStringLiteral("m-1"), QStringLiteral("9001"));
        QCOMPARE(chat(), QStringList({QStringLiteral("小林：我的话"), QStringLiteral("小明 送给老师 \uFFFC")}));
    }

    // Two separate rules: the prompt depends on the account in the mentions, the highlight also
    // needs "@" and the name to stand in the text.
    void mentionsOfTheStudent_data()
    {
        QTest::addColumn<QString>("mentioned");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("prompt");
        QTest::addColumn<bool>("highlighted");

        QTest::newRow("me, by my name") << "1001"
                                        << "@小林 一起做题" << true << true;
        // The text says @林 while the mentioned name is 小林, so the prompt appears but there is
        // nothing to highlight.
        QTest::newRow("me, name not in the text") << "1001"
                                                  << "@林 一起做题" << true << false;
        // The student's name is in the text, but the account mentioned is another one. The name
        // alone must trigger nothing.
        QTest::newRow("a classmate") << "1003"
                                     << "@小林 一起做题" << false << false;
    }

    void mentionsOfTheStudent()
    {
        QFETCH(QString, mentioned);
        QFETCH(QString, text);
        QFETCH(bool, prompt);
        QFETCH(bool, highlighted);

        enterAs(kMe);
        ChatRoomMessageInfo classmate = messageFrom(QStringLiteral("1002"), QStringLiteral("小明"), "m-2");
        classroom()->setChatRoomSpecialText(0, classmate, text, {{mentioned, QStringLiteral("小林")}});
        QCOMPARE(chat(), QStringList{QStringLiteral("小明：") + text});
        QCOMPARE(window().mentionPromptShown(), prompt);
        // The highlight is recognised by its colour in the HTML of the last row. Case is ignored,
        // as the hex digits may be written either way.
        QCOMPARE(window().lastRowHtml().contains(QLatin1String("#a220c3"), Qt::CaseInsensitive), highlighted);
    }

    // The microphone list is asked for again only when the call succeeded and the room was really
    // entered; either one alone is not enough.
    void reenteringTheChatRoomAsksForTheMicList_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::addColumn<bool>("entered");
        QTest::addColumn<int>("requests");
        QTest::newRow("entered") << true << true << 1;
        QTest::newRow("ok, not entered") << true << false << 0;
        QTest::newRow("failed") << false << false << 0;
    }

    void reenteringTheChatRoomAsksForTheMicList()
    {
        QFETCH(bool, ok);
        QFETCH(bool, entered);
        QFETCH(int, requests);
        enterAs(kMe);
        // The spy starts after the class is entered, so only requests caused by the reconnection
        // are counted.
        QSignalSpy wheatData(classroom(), &ClassInterface::signal_ClassRoom_ReqWheatData);
        classroom()->setClassRoomReloginChatRoomStatus(ok, entered, QStringLiteral("重新连接"));
        QCOMPARE(wheatData.count(), requests);
    }

    // Sets up as much state as possible first: a visible window, both mutes, the microphone and a
    // list. Each check after Reset() would fail if its part were left behind.
    void resetLeavesAnEmptyHiddenClassroom()
    {
        enterAs(kMe);
        classroom()->showClassRoomUI();
        classroom()->setClassRoomSendImageEnable(false);
        classroom()->setChatRoomAllMemberMute(true);
        classroom()->updateChatRoomOneRaiseHand(wheat(kMe, 3));
        // The own entry is muted in the list, which is what sets the own mute that has to be gone
        // below.
        QList<ClassRoomMember> members{member(kMe, QStringLiteral("小林"), ROLE_STUDENT, true)};
        classroom()->setChatRoomMemberListIn(members);
        // Makes sure there is something to hide; otherwise the check after Reset() would prove
        // nothing.
        QVERIFY(classroom()->getClassRoomUIPtr()->isVisible());

        classroom()->Reset();
        QVERIFY(!classroom()->getClassRoomUIPtr()->isVisible());
        QCOMPARE(classroom()->getClassRoomClassId(), qint64(0));
        QCOMPARE(classroom()->getClasssScheduleId(), -1);
        QVERIFY(memberRows().isEmpty());
        QVERIFY(!classroom()->isLinkWheat());
        QVERIFY(!classroom()->isAllMute());
        QVERIFY(!classroom()->isMyselfMute());
        QVERIFY(!classroom()->isAllowSendImage()); // the teacher's switches stay
        QCOMPARE(window().cardText(), QStringLiteral("不在开课时间"));
    }

    // Leaving the class answers an invitation still open, as its countdown
    // would, while the class's ids are still there; the dialog closes, its
    // count stops, and the classroom left is not brought back. An invitation
    // the student answered himself is not answered again.
    void resetRefusesAnOpenInvitation_data()
    {
        // The object name of the button to click. Empty leaves the invitation open, and "none"
        // means that no invitation is sent at all.
        QTest::addColumn<QString>("button");
        QTest::addColumn<QStringList>("answers");
        // Built from the account, the answer and the ids 501/301 read at that moment. An answer
        // given after the ids were cleared would read 0/-1 instead.
        const QString refused = QStringLiteral("1001 refuses 501/301");
        QTest::newRow("open") << QString() << QStringList{refused};
        QTest::newRow("refused by the student") << QStringLiteral("pushButton_cancel") << QStringList{refused};
        QTest::newRow("accepted by the student")
            << QStringLiteral("pushButton_ok") << QStringList{QStringLiteral("1001 accepts 501/301")};
        QTest::newRow("none") << QStringLiteral("none") << QStringList();
    }

    void resetRefusesAnOpenInvitation()
    {
        QFETCH(QString, button);
        QFETCH(QStringList, answers);
        enterAs(kMe);
        MyClassInfo lesson;
        lesson.classId = 501;
        lesson.scheduleId = 301;
        // Replaces the record stored by enterAs(), as this test needs a schedule id too.
        classroom()->setClassRoomClassInfo(lesson);
        classroom()->showClassRoomUI();
        QStringList answered;
        // The context of the connection below. It is declared after the list, so it is destroyed
        // first and takes the connection with it before the captured reference becomes invalid.
        QObject receiver;
        connect(classroom(), &ClassInterface::signal_ClassRoom_OnWheatInvite, &receiver,
                [&answered](QString accid, bool agree) {
                    // Runs while the signal is being emitted, so the ids are those the classroom
                    // holds at the moment of the answer.
                    answered << QStringLiteral("%1 %2 %3/%4")
                                    .arg(accid, agree ? QStringLiteral("accepts") : QStringLiteral("refuses"))
                                    .arg(classroom()->getClassRoomClassId())
                                    .arg(classroom()->getClasssScheduleId());
                });
        if (button != QLatin1String("none"))
            classroom()->setClassRoomInviteOnWheat(kMe);
        QWidget *dialog = nullptr;
        // Looks the dialog up by class name; the pointer stays null if no invitation was sent, and
        // the later steps then skip it.
        for (QWidget *top : QApplication::topLevelWidgets())
            dialog = top->inherits("ActiveOnWheat") ? top : dialog;
        // click() delivers its signal at once, so the student's answer is recorded before Reset()
        // is called.
        if (!button.isEmpty() && dialog != nullptr)
            dialog->findChild<QPushButton *>(button)->click();

        classroom()->Reset();
        QCOMPARE(answered, answers);
        QVERIFY(!classroom()->getClassRoomUIPtr()->isVisible());
        // The pointer is still used after Reset(), which works as long as the dialog is hidden
        // there and not destroyed on the spot.
        if (dialog != nullptr) {
            QVERIFY(!dialog->isVisible());
            // A timer still running could answer a second time for a class the student has already
            // left.
            for (QTimer *timer : dialog->findChildren<QTimer *>())
                QVERIFY(!timer->isActive());
        }
        classroom()->Reset(); // nothing left to answer
        QCOMPARE(answered, answers);
    }

    // Destroys the classroom with as much under way as possible: a running class, a download, an
    // open invitation, the hint about the lost connection and the microphone.
    void destroyingARunningClassReleasesEverything()
    {
        enterAs(kMe);
        classroom()->showClassRoomUI();
        MyClassTeacherData teacher;
        teacher.teacherPresent = true;
        classroom()->setClassRoomStartClass(QStringLiteral("9001"), teacher);
        QList<ClassRoomMember> members{member(kMe, QStringLiteral("小林")), member(QStringLiteral("9001"), "王老师")};
        classroom()->setChatRoomMemberListIn(members);
        ChatRoomMessageInfo classmate = messageFrom(QStringLiteral("1002"), QStringLiteral("小明"));
        // A picture download still under way when the classroom goes.
        classroom()->setChatRoomImage(0, classmate, QStringLiteral("https://127.0.0.1:9/late"), QStringLiteral(".png"));
        classroom()->setClassRoomInviteOnWheat(kMe);
        classroom()->setClassRoomBreakNetHint();
        classroom()->updateChatRoomOneRaiseHand(wheat(kMe, 3));
        // A QPointer turns null when the widget is deleted, which a raw pointer could not show. It
        // also does not keep the window alive as a shared owner would.
        QPointer<QWidget> oldWindow = classroom()->getClassRoomUIPtr().get();
        QSignalSpy gone(classroom(), &QObject::destroyed);

        ClassRoomManager::Destory();
        // The manager itself must be deleted, and exactly once, before Destory() returns.
        QCOMPARE(gone.count(), 1);
        QVERIFY(oldWindow.isNull());
        // Runs before classroom() is called again, so that events still queued are handled while
        // no classroom exists.
        QCoreApplication::processEvents(); // late replies and deferred deletions find nothing to touch

        // The next one is a new, empty classroom.
        QCOMPARE(classroom()->getClassRoomClassId(), qint64(0));
        QVERIFY(!classroom()->isLinkWheat());
        // Sending pictures is allowed in a new classroom. Reset(), by contrast, keeps whatever the
        // teacher last set.
        QVERIFY(classroom()->isAllowSendImage());
        QVERIFY(chat().isEmpty());
        QVERIFY(!classroom()->getClassRoomUIPtr()->isVisible());
    }
};

// These tests open real widgets, so they need a full QApplication.
QTEST_MAIN(TestClassRoomManager)
#include "tst_class_room_manager.moc"
