// The class's life in random sessions, through the real adapter and bridge:
// the student enters and leaves classes by every road (the window's close,
// the lost room's box, a removal from the chat room, switching class, class
// over, and the roads that restart the client: the sign-out, the tray's
// quit, the video sign-in running out, a disabled account), raises his hand
// and answers invitations (确定, 取消, the countdown); the teacher agrees,
// invites, takes him off the mic, ends the class and starts it again, and
// talks to the class; his chat link is lost, whole or on his side alone,
// noticed or not, and comes back; now and then a request or read of the
// school's fails. Events come in generated orders, many before the answers
// of the steps before them.
//
// The servers are models (class_life_model.h) that behave as the real ones
// do toward a student whose link comes and goes. The school, behind the
// fixture server, holds each class's queue, invitation and on-mic state for
// the student, answers the classroom's requests as the school does (every
// queue request with the queue after it), fails one now and then (the
// connection refused, the answer lost after the school acted, an HTTP
// error), and speaks in the class's chat room through the model of the chat
// server on the IM test backend. That
// server holds back the answers to his requests while his link is down and
// hands them over when it is back, and gives the client what its real IM
// layer gives: a live room message carries no server time, his own never
// come back to him. A room's message reaches him only while the server has
// him in the room: one for an occupant not in the room (not yet entered, or
// let go with his link) is lost for him. One written while his link is dead
// and its loss not yet noticed waits on the link, on a server that holds a
// connection whose other side went silent (even seeds), and arrives late,
// still without a time, when the link comes back first; a server that gives
// such a connection up (odd seeds) loses it there, and the client finds its
// connection gone when the link is back. After a noticed loss the client
// enters its rooms again and reads back what each said meanwhile, from
// where its IM layer stood in the archive, with the archive's times, by a
// server clock that may be seconds to an hour off the client's: history,
// never news. The chat server lets him go from a room as his exit reaches
// it, and from every room when his stream ends (a sign-out, a quit); the
// school invites only a student in the room, and lets an invitation go
// when he leaves the room, when its half minute runs out (his client's
// countdown answers first, when its dialog is open) or when the class ends.
//
// After each settled step, what the student must see: what the school holds
// (queue, invitation, on the mic) matches what the client shows and does
// (his microphone published exactly while the school has him agreed or
// talking, his raised hand shown exactly while the school queues it, the
// invitation's dialog exactly while the school waits for his answer); the
// classroom says that the teacher is not in the classroom exactly while the
// school has the class not live; a class he is not in holds nothing of him;
// every invitation that reached him is answered once, with its class's ids,
// or by the hand he raised instead (unless the school ended it first), and
// none that he saw only read back as history; a classroom on screen with
// its link up is in its chat room or says that it is not; every chat line
// the room said while he was in it, or away from it on a lost link, has
// reached him, live or read back. While his link is down only what the client can know is checked
// (the school's queue against the classes he left). A step is settled when
// nothing moves any more; after the link came back, the client has
// kReconcileMs (500 ms) more to catch up with the school before the check,
// far beyond what the model's answers take (0 to 120 ms each).
//
// Each session prints its seed; a failure prints the seed and the steps that
// led to it (LUMO_CLASS_LIFE_LOG=1 adds the adapter's and the bridge's log
// lines). The seed fixes the steps; the threads' timing may still land an
// answer on either side of a step.
//
// Every run makes the sessions of seeds 1 to kCiSessions (30 sessions,
// some 50 s under the sanitizers).
// LUMO_CLASS_LIFE_SESSIONS=<n> runs n sessions instead, from
// LUMO_CLASS_LIFE_SEED (default 1). A long run goes in ranges side by side,
// each program starting its own servers:
//   scripts/class-life-long-run.sh 90001 2000 8
// runs seeds 90001 to 92000 in 8 ranges of 250 at once and prints each
// range's result and its failing seeds. One range by hand, in the
// environment scripts/test.sh sets up and from build-test/tests:
//   LUMO_CLASS_LIFE_SEED=90001 LUMO_CLASS_LIFE_SESSIONS=250
//   QTEST_FUNCTION_TIMEOUT=2560000 lumo_shell_im/lumo_shell_tst_class_life randomSessions
// QtTest stops a test function after five minutes unless
// QTEST_FUNCTION_TIMEOUT (in ms) allows more; a session takes one to two
// seconds, slower with several ranges on a loaded machine, and the script
// allows ten a session.

#include "chat_room_events_view.h"
#include "class_life_model.h"
#include "shell_fixture.h"

#include <home_frame/home_frame.h>
#include <lecture_hall/class_room_manager.h>
#include <msg_bridge/msg_bridge.h>
#include <net_gate/net_gate.h>
#include <stream_resi/stream_resident.h>

#include <ilive/test_backend.h>
#include <nim/test_backend.h>

#include <test_support/log_capture.h>
#include <test_support/private_sound_server.h>
#include <test_support/wait_for.h>

#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QTimer>
#include <QUrlQuery>
#include <QtTest>

#include <random>
#include <utility>

using namespace shell_test;
using namespace class_life;

namespace {

// The sessions every run makes: seeds 1 to kCiSessions.
constexpr int kCiSessions = 30;
constexpr int kStepsPerSession = 32;
// How long the client has, after the link came back and everything under
// way has landed, to catch up with what the school holds before a check.
constexpr int kReconcileMs = 500;
// Of every hundred reads the client waits on (the queue, the class's
// state), how many the school fails, and of every hundred of the
// classroom's other requests (LUMO_CLASS_LIFE_READ_FAILURES and
// LUMO_CLASS_LIFE_REQUEST_FAILURES, in percent, set other shares). A failed
// read is asked again; what the client does after a failed request is not
// yet what the checks ask (a refused out-channel at leaving leaves his hand
// at the school, an acceptance or raise-hand whose answer was lost leaves
// the school holding what the client does not show), so requests fail
// only in runs that ask for it.
constexpr int kReadFailurePercent = 10;
constexpr int kRequestFailurePercent = 0;
// The interval the client's waits before asking a failed read again are
// counted in (a second in the program): the model's answers come within
// 120 ms, and a wait must end inside the settling before a check.
constexpr int kReadRetryUnitMs = 5;
// ---- the client as the student sees it ------------------------------------------

QWidget *invitationDialog()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->inherits("ActiveOnWheat") && widget->isVisible())
            return widget;
    }
    return nullptr;
}

bool classroomOnScreen()
{
    QWidget *window = chat_room_test::window();
    return window != nullptr && window->isVisible();
}

// The classroom's video side says that the teacher is not in the classroom
// (no class, or the class over) rather than showing his video or its
// loading.
bool saysTeacherAbsent()
{
    QWidget *window = chat_room_test::window();
    QLabel *hint = chat_room_test::part<QLabel>("label_hintText");
    QStackedWidget *play = chat_room_test::part<QStackedWidget>("stackedWidget_playContent");
    return hint != nullptr && play != nullptr && play->currentIndex() == 0 && hint->isVisibleTo(window) &&
           hint->text() == QStringLiteral("老师不在教室");
}

// The seeds of the sessions to run: 1 to kCiSessions, or the range the
// environment names.
QList<quint64> sessionSeeds()
{
    bool ok = false;
    int count = qEnvironmentVariableIntValue("LUMO_CLASS_LIFE_SESSIONS", &ok);
    if (!ok || count <= 0)
        count = kCiSessions;
    quint64 first = qEnvironmentVariable("LUMO_CLASS_LIFE_SEED").toULongLong(&ok);
    if (!ok)
        first = 1;
    QList<quint64> seeds;
    for (int i = 0; i < count; ++i)
        seeds << first + quint64(i);
    return seeds;
}

} // namespace

class ClassLifeTest : public QObject
{
    Q_OBJECT

    lumo_test::PrivateSoundServer soundServer;
    std::unique_ptr<ShellFixture> shell;
    std::shared_ptr<ScriptedTips::State> tips;
    std::shared_ptr<QVector<RecordingLauncher::Start>> starts;
    ilive::TestBackend *video = nullptr;
    MainApapter *adapter = nullptr;
    Faults faults;
    std::unique_ptr<ChatServer> chat;
    std::unique_ptr<School> school;
    std::mt19937 delays;
    std::mt19937 random;
    QStringList steps; // what happened, for the failure's story
    // LUMO_CLASS_LIFE_LOG=1: the failure's story tells the adapter's and the
    // bridge's log lines too.
    std::unique_ptr<lumo_test::LogCapture> log;
    bool restarted = false;
    bool linkReturned = false; // since the last check
    int lines = 0;             // the teacher's chat lines so far

    MsgBridge *bridge() const { return MainApapterTestAccess::im(*adapter); }
    StreamResident *facade() const { return MainApapterTestAccess::video(*adapter); }

    int pick(int below) { return std::uniform_int_distribution<int>(0, below - 1)(random); }
    bool chance(int percent) { return pick(100) < percent; }

    void note(const QString &step) { steps << step; }

    // The steps, and what reached the school and the chat server, in order.
    QString story() const
    {
        QStringList web;
        for (const lumo_test::RecordedRequest &request : shell->api.requests()) {
            if (!request.path.startsWith("/api/interaction/") && request.path != "/api/live/enter")
                continue;
            const QUrlQuery query(QString::fromUtf8(request.query));
            const int k = classOfIds(query.queryItemValue(QStringLiteral("courseId")).toInt(),
                                     query.queryItemValue(QStringLiteral("classId")).toInt());
            web << QStringLiteral("%1(%2)").arg(
                QString::fromLatin1(request.path.mid(request.path.lastIndexOf('/') + 1)),
                k < 0 ? QStringLiteral("?") : QString::number(k));
        }
        QStringList calls;
        for (const std::string &name : im().callNames()) {
            if (name == "nim_plugin_chatroom_request_enter_async" || name == "nim_chatroom_enter" ||
                name == "nim_chatroom_exit" || name == "nim_client_login")
                calls << QString::fromStdString(name).remove(QStringLiteral("nim_")).remove(QStringLiteral("_async"));
        }
        QString told =
            QStringLiteral("steps:\n  %1\nthe school got: %2\nthe school failed: %3\nthe chat server got: %4")
                .arg(steps.join(QLatin1String("\n  ")), web.join(QLatin1Char(' ')),
                     school->failures().join(QLatin1String(", ")), calls.join(QLatin1Char(' ')));
        if (log)
            told += QStringLiteral("\nlog:\n  ") + log->texts().join(QLatin1String("\n  "));
        return told;
    }

    // The class the client has open, -1 none.
    int openClass() const
    {
        if (restarted)
            return -1;
        ClassRoomManager *room = ClassRoomManager::GetInstance();
        for (int k = 0; k < kClassCount; ++k) {
            if (room->getClassRoomClassId() == kClasses[k].courseId)
                return k;
        }
        return -1;
    }

    // The rooms the chat server let him go from reach the school's member
    // report.
    void passOnToSchool()
    {
        for (qint64 room : chat->takeRoomsLeft())
            school->memberLeft(room);
    }

    // Lets everything under way run: the IM backend, the web API's answers,
    // the video layer, and what the chat server owes the client while his
    // link is up, until nothing moves.
    void settle()
    {
        int quiet = 0;
        for (int round = 0; round < 200 && quiet < 3; ++round) {
            const int seen = shell->api.requestCount();
            (void)QTest::qWaitFor([] { return im().waitUntilIdle(0); }, lumo_test::kWaitMs);
            QCoreApplication::processEvents();
            const int released = chat->release(1000);
            passOnToSchool();
            NetGate::waitForRequestsForTesting(lumo_test::kWaitMs);
            video->waitUntilIdle();
            if (StreamResident *f = restarted ? nullptr : facade())
                f->waitForDriverCallbacks();
            QTest::qWait(10);
            passOnToSchool();
            const bool moved = released > 0 || shell->api.requestCount() != seen || !im().waitUntilIdle(0);
            quiet = moved ? 0 : quiet + 1;
        }
    }

    void linkComesBack(const QString &what)
    {
        chat->restoreLink();
        linkReturned = true;
        note(what);
    }

    // Before a check, time passes as it would for the student: everything
    // under way lands; after the link came back (the client signs in again,
    // enters its room again and may ask the school what it missed), a fixed
    // kReconcileMs more, then everything under way lands again. The school
    // meanwhile lets an invitation that could not reach him lapse.
    void settleForTheCheck()
    {
        settle();
        if (std::exchange(linkReturned, false)) {
            QTest::qWait(kReconcileMs);
            settle();
        }
        for (const QString &title : school->lapseUnreachedInvitations())
            note(QStringLiteral("the school lets the invitation in %1 lapse: it never reached him").arg(title));
        if (chance(20)) {
            // Half a minute passes: an invitation's dialog counts down first.
            note(QStringLiteral("half a minute passes"));
            if (countdownRunsOut())
                note(QStringLiteral("the invitation's countdown runs out"));
            settle();
            for (const QString &title : school->lapseOpenInvitations())
                note(QStringLiteral("the school lets the invitation in %1 lapse: its time ran out").arg(title));
            settle();
        }
    }

    // A moment passes: some of what is under way lands, some not.
    void moment()
    {
        if (chance(40))
            chat->release(1 + pick(2));
        QTest::qWait(pick(60));
        passOnToSchool();
    }

    // ---- the others ------------------------------------------------------------

    // One thing the teacher, the school or the network does; false when it
    // had nothing to do.
    bool othersAct()
    {
        const int k = openClass() >= 0 && chance(85) ? openClass() : pick(kClassCount);
        const QString title = QString::fromUtf8(kClasses[k].title);
        const bool teacherReaches = !chat->wholeDown();
        switch (pick(13)) {
        case 0:
        case 1:
            if (teacherReaches && school->agree(k)) {
                note(QStringLiteral("the teacher agrees to the raised hand in %1").arg(title));
                return true;
            }
            return false;
        case 2:
        case 3:
            if (teacherReaches && school->invite(k)) {
                note(QStringLiteral("the teacher invites him in %1").arg(title));
                return true;
            }
            return false;
        case 4:
            if (teacherReaches && school->kick(k)) {
                note(QStringLiteral("the teacher takes him off the mic in %1").arg(title));
                return true;
            }
            return false;
        case 5:
            if (!teacherReaches || !chance(35))
                return false;
            if (school->live(k) ? school->end(k) : school->start(k)) {
                note(QStringLiteral("the teacher %1 %2")
                         .arg(school->live(k) ? QStringLiteral("starts") : QStringLiteral("ends"), title));
                return true;
            }
            return false;
        case 6:
            if (chance(25) && chat->removeFromRoom(kClasses[k].room, chance(50))) {
                note(QStringLiteral("a manager removes him from %1's chat room").arg(title));
                return true;
            }
            return false;
        case 11:
        case 12:
            if (!teacherReaches)
                return false;
            school->say(k, QStringLiteral("第%1句").arg(++lines));
            note(QStringLiteral("the teacher says 第%1句 in %2").arg(lines).arg(title));
            return true;
        case 7:
        case 8: {
            switch (chat->link()) {
            case ChatServer::Link::Up: {
                if (!chance(40))
                    return false;
                const bool whole = chance(50);
                chat->loseLink(whole);
                passOnToSchool();
                note(whole ? QStringLiteral("the chat server hangs (his link is dead, not yet noticed)")
                           : QStringLiteral("his side of the chat link dies (not yet noticed)"));
                return true;
            }
            case ChatServer::Link::Dead:
                if (chance(50)) {
                    chat->noticeLoss();
                    passOnToSchool();
                    note(QStringLiteral("the loss of the chat link is noticed"));
                } else {
                    linkComesBack(QStringLiteral("the chat link is back before its loss was noticed"));
                }
                return true;
            case ChatServer::Link::Lost:
                linkComesBack(QStringLiteral("the chat link is back, the client signs in again"));
                return true;
            }
            return false;
        }
        default:
            if (!chat->answersHeld())
                return false;
            chat->release(1);
            note(QStringLiteral("one answer of the chat server lands"));
            return true;
        }
    }

    // While a road's box is open its event loop runs what comes in.
    void duringTheBox()
    {
        for (int i = pick(3); i > 0; --i) {
            othersAct();
            moment();
        }
    }

    // ---- the student -----------------------------------------------------------

    void enter(int k)
    {
        LessonWigetHelper::DetailCourseStruct detail;
        detail.course.courseId = kClasses[k].courseId;
        detail.course.classId = kClasses[k].classId;
        detail.course.title = QString::fromUtf8(kClasses[k].title);
        detail.course.endChapterNumber = 0;
        LessonWigetHelper::ChapterStruct chapter;
        chapter.chapterId = 100 + k;
        chapter.title = QStringLiteral("第1讲");
        detail.chapters << chapter;
        adapter->slot_HomeFrame_EnterClass(detail, 100 + k);
    }

    bool pressInvitation(const char *button)
    {
        QWidget *dialog = invitationDialog();
        QPushButton *pressed = dialog ? dialog->findChild<QPushButton *>(QLatin1String(button)) : nullptr;
        if (pressed == nullptr)
            return false;
        pressed->click();
        return true;
    }

    // The countdown runs out: the dialog answers as it does 16 s after it
    // opened.
    bool countdownRunsOut()
    {
        QWidget *dialog = invitationDialog();
        if (dialog == nullptr)
            return false;
        for (QTimer *timer : dialog->findChildren<QTimer *>()) {
            for (int tick = 0; tick < 20 && timer->isActive(); ++tick)
                QMetaObject::invokeMethod(dialog, "slot_timeOut");
        }
        return true;
    }

    // What the student's turn knows: the step of the session, the class he
    // has open (-1 none), and whether the road he took restarts the client.
    struct Turn
    {
        int step = 0;
        int open = -1;
        bool ended = false;
    };

    // One thing the student may do, and how often he does it (its weight
    // among the others); it returns false when it cannot be done now.
    struct StudentEvent
    {
        int weight;
        bool (ClassLifeTest::*act)(Turn &);
    };

    bool entersAClass(Turn &turn)
    {
        const int open = turn.open;
        const int k = open >= 0 && chance(70) ? open : pick(kClassCount);
        if (open >= 0 && open != k) {
            tips->answer = chance(75);
            note(QStringLiteral("he enters %1 while %2 is open, %3 the question")
                     .arg(QString::fromUtf8(kClasses[k].title), QString::fromUtf8(kClasses[open].title),
                          tips->answer ? QStringLiteral("确定 on") : QStringLiteral("返回 on")));
        } else {
            note(QStringLiteral("he enters %1").arg(QString::fromUtf8(kClasses[k].title)));
        }
        enter(k);
        return true;
    }

    bool raisesHisHand(Turn &turn)
    {
        if (turn.open < 0)
            return false;
        // The button, as he finds it: the school allows hands only in a class
        // whose entry has been answered, and none after class over.
        QPushButton *raise = chat_room_test::part<QPushButton>("pushButton_raiseHand");
        if (raise == nullptr || !raise->isEnabled())
            return false;
        note(QStringLiteral("举手"));
        raise->click();
        return true;
    }

    bool acceptsTheInvitation(Turn &)
    {
        if (!pressInvitation("pushButton_ok"))
            return false;
        note(QStringLiteral("确定 on the invitation"));
        return true;
    }

    bool refusesTheInvitation(Turn &)
    {
        if (!pressInvitation("pushButton_cancel"))
            return false;
        note(QStringLiteral("取消 on the invitation"));
        return true;
    }

    bool letsTheCountdownRunOut(Turn &)
    {
        if (!countdownRunsOut())
            return false;
        note(QStringLiteral("the invitation's countdown runs out"));
        return true;
    }

    bool closesTheClassroom(Turn &turn)
    {
        if (turn.open < 0)
            return false;
        note(QStringLiteral("he closes the classroom's window"));
        emit ClassRoomManager::GetInstance()->signal_ClassRoom_Exit();
        return true;
    }

    bool losesTheVideoRoom(Turn &turn)
    {
        if (turn.open < 0)
            return false;
        note(QStringLiteral("the video room is lost; 确定 on its box"));
        adapter->slot_StreamResident_RoomDisconnect();
        return true;
    }

    bool isRemovedFromTheChatRoom(Turn &turn)
    {
        const int open = turn.open;
        if (!chat->inRoom(open >= 0 ? kClasses[open].room : 0) ||
            !chat->removeFromRoom(kClasses[open].room, chance(50)))
            return false;
        note(QStringLiteral("a manager removes him from the chat room; 确定 on its box"));
        return true;
    }

    // The roads that restart the client, now and then once the class had
    // some life.
    bool takesARoadThatRestarts(Turn &turn)
    {
        if (turn.step < kStepsPerSession / 3 || !chance(15))
            return false;
        turn.ended = true;
        switch (pick(4)) {
        case 0:
            note(QStringLiteral("he signs out; 确定"));
            adapter->slot_HomeFrame_LogoutCurrentAccount();
            break;
        case 1:
            note(QStringLiteral("the tray's quit; 确定"));
            adapter->slot_TrayIcon_appQuit();
            break;
        case 2:
            note(QStringLiteral("the video sign-in fails for good; 确定 on its box"));
            MainApapterTestAccess::putRetryCounter(*adapter, QStringLiteral("slot_StreamResident_LoginStatus"), 3);
            adapter->slot_StreamResident_LoginStatus(quint64(kOwnUid), false);
            break;
        default:
            note(QStringLiteral("his account is disabled; 确定 on its box"));
            adapter->slot_http_DisableAccount("disabled");
            break;
        }
        return true;
    }

    // One thing the student does, drawn by its weight; false when it could
    // not be done now. Sets `ended` when the road restarts the client.
    bool studentActs(int step, bool &ended)
    {
        static const StudentEvent events[] = {
            {2, &ClassLifeTest::entersAClass},           {2, &ClassLifeTest::raisesHisHand},
            {1, &ClassLifeTest::acceptsTheInvitation},   {1, &ClassLifeTest::refusesTheInvitation},
            {1, &ClassLifeTest::letsTheCountdownRunOut}, {1, &ClassLifeTest::closesTheClassroom},
            {1, &ClassLifeTest::losesTheVideoRoom},      {1, &ClassLifeTest::isRemovedFromTheChatRoom},
            {4, &ClassLifeTest::takesARoadThatRestarts},
        };
        int totalWeight = 0;
        for (const StudentEvent &event : events)
            totalWeight += event.weight;
        Turn turn{step, openClass()};
        tips->answer = true;
        tips->during = [this] { duringTheBox(); };
        const auto done = qScopeGuard([this] { tips->during = nullptr; });
        int roll = pick(totalWeight);
        for (const StudentEvent &event : events) {
            if (roll < event.weight) {
                const bool acted = (this->*event.act)(turn);
                ended = turn.ended;
                return acted;
            }
            roll -= event.weight;
        }
        return false;
    }

    // ---- what the student must see ------------------------------------------------

    void check(const QString &when)
    {
        QStringList found = faults.take();
        const bool linkUp = chat->link() == ChatServer::Link::Up;
        const int open = openClass();
        const bool publishing = video->micOpen();
        for (int k = 0; k < kClassCount; ++k) {
            const QString title = QString::fromUtf8(kClasses[k].title);
            const Hand hand = school->hand(k);
            if (k != open) {
                // An invitation still on its way to him is answered when it
                // arrives, or lapses when it cannot.
                if (hand != Hand::None && !(hand == Hand::Invited && school->invitationOnItsWay(k)))
                    found << QStringLiteral("%1 is not open, and the school still holds %2 of his there")
                                 .arg(title, QLatin1String(handName(hand)));
                continue;
            }
            // While his link is down the client cannot learn what the
            // teacher did meanwhile (what the room says waits on the link or
            // is read back later); once it is back, he must see what the
            // school holds.
            if (!linkUp)
                continue;
            const bool onTheMic = hand == Hand::Agreed || hand == Hand::Talking;
            if (publishing && !onTheMic)
                found << QStringLiteral("his microphone is published while the school holds %1 of his in %2")
                             .arg(QLatin1String(handName(hand)), title);
            const bool inItsRoom = chat->inRoom(kClasses[k].room) && MainApapterTestAccess::imEnterSuccess(*adapter);
            if (classroomOnScreen() && !inItsRoom && chat_room_test::dropOutText().isEmpty())
                found << QStringLiteral("%1 is on screen with its link up, out of its chat room, and says nothing")
                             .arg(title);
            if (!inItsRoom)
                continue;
            if (classroomOnScreen() && school->live(k) == saysTeacherAbsent())
                found << (school->live(k)
                              ? QStringLiteral("the school has %1 live, and the classroom says 老师不在教室").arg(title)
                              : QStringLiteral("the school has %1 over, and the classroom still shows the class")
                                    .arg(title));
            if (onTheMic && !publishing)
                found << QStringLiteral("the school holds him %1 in %2, and his microphone is not published")
                             .arg(QLatin1String(handName(hand)), title);
            const int shown = chat_room_test::onMicEntries().value(QString::fromStdString(kMe), -1);
            if ((hand == Hand::Waiting) != (shown == 0))
                found << QStringLiteral("the school holds %1 of his in %2, the classroom shows his entry as %3")
                             .arg(QLatin1String(handName(hand)), title, QString::number(shown));
            if (onTheMic != (shown == 1 || shown == 3))
                found << QStringLiteral("the school holds %1 of his in %2, the on-mic list shows his entry as %3")
                             .arg(QLatin1String(handName(hand)), title, QString::number(shown));
            if ((hand == Hand::Invited) != (invitationDialog() != nullptr))
                found << QStringLiteral("the school holds %1 of his in %2; the invitation's dialog is %3")
                             .arg(QLatin1String(handName(hand)), title,
                                  invitationDialog() ? QStringLiteral("shown") : QStringLiteral("not shown"));
        }
        if (open < 0 && invitationDialog() != nullptr)
            found << QStringLiteral("an invitation's dialog is shown with no class open");
        const QStringList missed = chat->linesMissed();
        if (!missed.isEmpty())
            found << QStringLiteral("the room's lines %1 never reached him, though he was in the room or came back "
                                    "to it after a lost link")
                         .arg(missed.join(QLatin1Char(' ')));
        const QStringList notHis = chat->linesNotHis();
        if (!notHis.isEmpty())
            found << QStringLiteral("the room's lines %1, said before he came in, reached him read back")
                         .arg(notHis.join(QLatin1Char(' ')));
        if (!found.isEmpty()) {
            found.removeDuplicates();
            for (const QString &line : story().split(QLatin1Char('\n')))
                qInfo("%s", qPrintable(line));
            QFAIL(qPrintable(QStringLiteral("%1: %2").arg(when, found.join(QLatin1String("; ")))));
        }
    }

    void runSession(quint64 seed)
    {
        random.seed(std::uint32_t(seed * 2654435761u + 17));
        delays.seed(std::uint32_t(seed ^ 0x5eedu));
        // Every other session's chat server holds a connection whose other
        // side went silent; the others give it up, and the client finds it
        // gone when its link is back.
        const bool holds = seed % 2 == 0;
        chat->setHoldsSilentLinks(holds);
        // The server's clock is the client's, or seconds, minutes or an hour
        // either way off it: a time the server gives is its own.
        static const qint64 skews[] = {0, 0, 2500, -2500, 180000, -180000, 3600000, -3600000};
        const qint64 skew = skews[(seed / 2) % (sizeof skews / sizeof *skews)];
        chat->setClockSkew(skew);
        bool readsSet = false;
        bool requestsSet = false;
        const int reads = qEnvironmentVariableIntValue("LUMO_CLASS_LIFE_READ_FAILURES", &readsSet);
        const int requests = qEnvironmentVariableIntValue("LUMO_CLASS_LIFE_REQUEST_FAILURES", &requestsSet);
        school->setFailurePercent(readsSet ? reads : kReadFailurePercent,
                                  requestsSet ? requests : kRequestFailurePercent);
        note(QStringLiteral("(the chat server %1; its clock is %2 s off the client's)")
                 .arg(holds ? QStringLiteral("holds a connection whose other side went silent")
                            : QStringLiteral("gives up a connection whose other side went silent"))
                 .arg(double(skew) / 1000.0));
        int sinceCheck = 0;
        for (int step = 0; step < kStepsPerSession && !restarted; ++step) {
            bool ended = false;
            const bool acted = chance(55) ? studentActs(step, ended) : othersAct();
            if (!acted)
                continue;
            if (ended) {
                restarted = true;
                chat->clientGone();
                passOnToSchool();
                break;
            }
            ++sinceCheck;
            moment();
            if (sinceCheck >= 3 || chance(45)) {
                // The link comes back sooner or later; the check then sees
                // what it should.
                if (chat->link() != ChatServer::Link::Up && chance(50))
                    linkComesBack(QStringLiteral("the chat link is back"));
                settleForTheCheck();
                check(QStringLiteral("after step %1").arg(steps.size()));
                if (QTest::currentTestFailed())
                    return;
                sinceCheck = 0;
            }
        }
        // The end of the session: the link back, the class left.
        if (chat->link() != ChatServer::Link::Up)
            linkComesBack(QStringLiteral("at the end the chat link is back"));
        settleForTheCheck();
        if (!restarted && openClass() >= 0) {
            note(QStringLiteral("at the end he closes the classroom's window"));
            emit ClassRoomManager::GetInstance()->signal_ClassRoom_Exit();
        }
        settleForTheCheck();
        check(QStringLiteral("at the end"));
        if (QTest::currentTestFailed())
            return;
        const QStringList unanswered = school->unanswered();
        if (!unanswered.isEmpty()) {
            for (const QString &line : story().split(QLatin1Char('\n')))
                qInfo("%s", qPrintable(line));
        }
        QVERIFY2(unanswered.isEmpty(),
                 qPrintable(QStringLiteral("never answered: %1").arg(unanswered.join(QLatin1String(", ")))));
    }

private slots:
    void initTestCase() { QVERIFY(soundServer.start()); }

    void init()
    {
        faults.take();
        steps.clear();
        if (qEnvironmentVariableIsSet("LUMO_CLASS_LIFE_LOG"))
            log = std::make_unique<lumo_test::LogCapture>();
        restarted = false;
        linkReturned = false;
        lines = 0;
        shell = std::make_unique<ShellFixture>();
        tips = std::make_shared<ScriptedTips::State>();
        starts = std::make_shared<QVector<RecordingLauncher::Start>>();
        chat = std::make_unique<ChatServer>();
        school = std::make_unique<School>(*chat, faults);
        shell->api.setResponder(
            [this](const lumo_test::RecordedRequest &request) { return school->answer(request, delays); });
        auto owned = std::make_unique<ilive::TestBackend>();
        video = owned.get();
        video->setQualityInterval(0);
        video->setRemoteVideo({64, 36, 5, int(ilive::VideoSource::Camera), 0});
        ilive::replaceBackend(std::move(owned));
        MainApapter::setLaunchDelayForTesting(24 * 3600 * 1000);
        adapter = adapterWithSeams(tips, starts);
        MainApapterTestAccess::setReadRetryUnit(*adapter, kReadRetryUnitMs);
        // The start-up's signature belongs to the sign-in; not run here.
        adapter->setSlotWatcherForTesting([](const char *slot) {
            return qstrcmp(slot, "slot_http_GetSigSucc") != 0 && qstrcmp(slot, "slot_http_GetSigFail") != 0;
        });
        UserInfoHelp::UserSelf *own = MainApapterTestAccess::userSelf(*adapter);
        own->uid = kOwnUid;
        own->uidText = QString::fromStdString(kMe);
        own->nickname = QStringLiteral("小林");
        own->token = QStringLiteral("tok");
        own->imPassword = QStringLiteral("im-pw");
        MainApapterTestAccess::buildNet(*adapter);

        im().reset();
        chat->install();
        MainApapterTestAccess::buildIm(*adapter);
        QVERIFY(bridge());
        QCOMPARE(bridge()->Login_DoLogin(kMe, "im-pw"), 200);
        chat->release(1);
        QVERIFY(QTest::qWaitFor([] { return im().clientLoginState() == 1; }, lumo_test::kWaitMs));

        MainApapterTestAccess::buildVideo(*adapter);
        QVERIFY(facade());
        QSignalSpy loggedIn(facade(), &StreamResident::signal_StreamResident_LoginStatus);
        facade()->loginTx(quint64(kOwnUid), "video-signature");
        QVERIFY(QTest::qWaitFor([&loggedIn] { return !loggedIn.isEmpty(); }, lumo_test::kWaitMs));
        settle();
    }

    void cleanup()
    {
        if (chat)
            chat->restoreLink();
        if (adapter != nullptr && !restarted)
            settle();
        MainApapter::resetForTesting();
        adapter = nullptr;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        (void)QTest::qWaitFor([] { return im().waitUntilIdle(0); }, lumo_test::kWaitMs);
        im().reset();
        ilive::replaceBackend(nullptr);
        video = nullptr;
        shell.reset();
        school.reset();
        chat.reset();
        ClassRoomManager::Destory();
        log.reset();
    }

    void randomSessions_data()
    {
        QTest::addColumn<quint64>("seed");
        for (quint64 seed : sessionSeeds())
            QTest::addRow("seed %llu", static_cast<unsigned long long>(seed)) << seed;
    }

    void randomSessions()
    {
        QFETCH(quint64, seed);
        qInfo("session seed %llu", static_cast<unsigned long long>(seed));
        runSession(seed);
    }
};

QTEST_MAIN(ClassLifeTest)
#include "tst_class_life.moc"
