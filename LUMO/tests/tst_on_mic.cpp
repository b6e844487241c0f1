// Raising the hand, invitations and push reports through the adapter: the
// on-mic events into the classroom's list, the requests at the web API, the
// server's queue with its own status coding, the out-channel failure, and the
// rule that only what the student asked for opens the microphone, also with
// the chat room on the IM test backend.

#include "chat_room_events_view.h"
#include "on_mic_event.h"

#include <msg_bridge/msg_bridge.h>

#include <net_gate/net_gate.h>
#include <nim/nim_json.h>
#include <nim/nim_sdk.h>
#include <nim/test_backend.h>

#include <test_support/log_capture.h>
#include <test_support/wait_for.h>

#include <QDateTime>
#include <QSet>
#include <QTimer>
#include <QUrlQuery>
#include <QtTest>

#include <algorithm>

using namespace shell_test;
using namespace chat_room_test;

namespace {

const QString kPublish = QStringLiteral("StreamResStartPublish Being Called");
const QString kStopPublish = QStringLiteral("StreamResStopPublish Being Called");
const std::string kTeacher = "9001";
// The teacher who opened the chat room: its creator.
const std::string kCreator = "creator0";

nim_backend::TestBackend &im()
{
    return nim_backend::TestBackend::instance();
}

// The IM service's word that the student is in the class's room, which the
// teacher opened.
nim_api::EnterResult roomEntered()
{
    nim_api::EnterResult entered;
    entered.room_id = kRoom;
    entered.step = nim_chatroom::kNIMChatRoomEnterStepRoomAuthOver;
    entered.error_code = 200;
    entered.info.id_ = kRoom;
    entered.info.creator_id_ = kCreator;
    entered.info.ext_ = "{}";
    entered.my_info.room_id_ = kRoom;
    entered.my_info.account_id_ = kMe;
    return entered;
}

enum Event { RaiseHand, Agree, End, Kick, Invite, Accept, Reject, Connect, MixFail, PushFail };

void deliver(MainApapter &adapter, Event event, qint64 room, const std::string &accid)
{
    const std::string nick = "某人";
    const std::string head = "https://pic.lumo.test/a";
    switch (event) {
    case RaiseHand:
        return adapter.slot_IM_ChatRoomRaiseHand(room, accid, nick, head);
    case Agree:
        return adapter.slot_IM_ChatRoomAgreeRaiseHand(room, accid, nick, head);
    case End:
        return adapter.slot_IM_ChatRoomEndRaiseHand(room, accid, nick, head);
    case Kick:
        return adapter.slot_IM_ChatRoomTeaKickRaiseHand(room, accid, nick, head);
    case Invite:
        return adapter.slot_IM_ChatRoomTeachInitiativeWheat(room, accid, nick, head);
    case Accept:
        return adapter.slot_IM_ChatRoomStuAcceptWheat(room, accid, nick, head);
    case Reject:
        return adapter.slot_IM_ChatRoomStuRejectWheat(room, accid, nick, head);
    case Connect:
        return adapter.slot_IM_ChatRoomStuConnectWheat(room, accid, nick, head);
    case MixFail:
        return adapter.slot_IM_ChatRoomMixStreamFail(room, accid);
    case PushFail:
        return adapter.slot_IM_ChatRoompushStreamFail(room, accid);
    }
}

YBClassRoomHelp::WheatListStruct entryOf(const std::string &accid, int status)
{
    YBClassRoomHelp::WheatListStruct entry;
    entry.accid = QString::fromStdString(accid);
    entry.nickname = QStringLiteral("某人");
    entry.status = status;
    return entry;
}

int count(const lumo_test::LogCapture &log, const QString &fragment)
{
    int found = 0;
    for (const QString &line : log.texts())
        found += line.contains(fragment) ? 1 : 0;
    return found;
}

QStringList boxTexts(const QVector<TipRequest> &shown)
{
    QStringList texts;
    for (const TipRequest &request : shown)
        texts << request.message;
    return texts;
}

// An on-mic event as the chat room carries it, sent by `from`.
nim_chatroom::ChatRoomMessage onMicMessage(const std::string &from, const char *type, const std::string &accid,
                                           int sequence)
{
    nim_chatroom::ChatRoomMessage message;
    message.room_id_ = kRoom;
    message.from_id_ = from;
    message.timetag_ = QDateTime::currentMSecsSinceEpoch(); // as the server stamps it: when sent
    message.msg_type_ = nim_chatroom::kNIMChatRoomMsgTypeCustom;
    message.msg_attach_ = onMicAttachment(type, accid);
    message.client_msg_id_ = "on-mic-" + std::to_string(sequence);
    return message;
}

// The IM login and the chat-room entry reports belong to other parts of the
// adapter; these tests keep them from running.
// Web results that reached the adapter's slots in this test.
int webResults = 0;

bool runsHere(const char *slot)
{
    const QByteArray name(slot);
    webResults += name.startsWith("slot_http_");
    return name != "slot_IM_LoginCallback" && name != "slot_IM_ChatRoomBackCodeInfo" &&
           name != "slot_IM_EnterChatRoomErrCode";
}

// Seconds passing for the invitation dialog: its countdown ticks once a
// second while it runs, as its timer would, and no longer.
void letTheCountdownRun(int seconds)
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (!top->inherits("ActiveOnWheat"))
            continue;
        for (int second = 0; second < seconds; ++second) {
            const QList<QTimer *> timers = top->findChildren<QTimer *>();
            const bool counting =
                std::any_of(timers.begin(), timers.end(), [](const QTimer *timer) { return timer->isActive(); });
            if (!counting)
                break;
            QMetaObject::invokeMethod(top, "slot_timeOut");
            QCoreApplication::processEvents();
        }
    }
}

// The query of a request as a set of "key=value" parts.
QSet<QByteArray> queryParts(const lumo_test::RecordedRequest &request)
{
    const QList<QByteArray> parts = request.query.split('&');
    return QSet<QByteArray>(parts.begin(), parts.end());
}

} // namespace

class OnMicTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<AdapterInClass> t;
    MainApapter *adapter = nullptr;
    std::unique_ptr<lumo_test::LogCapture> log;

    int published() const { return count(*log, kPublish); }
    int stopped() const { return count(*log, kStopPublish); }

    // The web API client, answering every request with success.
    void buildNet()
    {
        t->shell->api.setDefaultAnswer(CannedAnswer::json(R"({"status":0,"data":{"raiseHandList":[]}})"));
        MainApapterTestAccess::buildNet(*adapter);
        QVERIFY(MainApapterTestAccess::net(*adapter));
    }

    // The paths the classroom host received, in order, once `expected` arrived
    // and their results reached the adapter.
    QList<QByteArray> classroomPaths(int expected)
    {
        const auto interaction = [this] {
            QList<QByteArray> paths;
            for (const lumo_test::RecordedRequest &request : t->shell->api.requests()) {
                if (request.path.startsWith("/api/interaction/"))
                    paths << request.path;
            }
            return paths;
        };
        [&] {
            LUMO_WAIT_COMPARE(interaction().size(), expected, lumo_test::kWaitMs);
            LUMO_WAIT_VERIFY(webResults >= expected, lumo_test::kWaitMs, QStringLiteral("%1 results").arg(webResults));
        }();
        return interaction();
    }

    // The student's requests that reached the classroom host (the queue's
    // reads left out), in order, once `expected` arrived.
    QList<QByteArray> asks(int expected)
    {
        const auto sent = [this] {
            QList<QByteArray> paths;
            for (const lumo_test::RecordedRequest &request : t->shell->api.requests()) {
                if (request.path.startsWith("/api/interaction/") &&
                    request.path != "/api/interaction/query-raiseHandList")
                    paths << request.path;
            }
            return paths;
        };
        [&] { LUMO_WAIT_COMPARE(sent().size(), expected, lumo_test::kWaitMs); }();
        return sent();
    }

    // The requests to `path` that reached the school, each as the class it
    // names ("courseId/classId"), once every request sent has been answered.
    QStringList classesNamed(const QByteArray &path)
    {
        [] { QVERIFY(NetGate::waitForRequestsForTesting(lumo_test::kWaitMs)); }();
        QStringList classes;
        for (const lumo_test::RecordedRequest &request : t->shell->api.requests()) {
            if (request.path != path)
                continue;
            const QUrlQuery query(QString::fromUtf8(request.query));
            classes << query.queryItemValue(QStringLiteral("courseId")) + QLatin1Char('/') +
                           query.queryItemValue(QStringLiteral("classId"));
        }
        return classes;
    }

    // Lets the IM backend and the GUI thread run until nothing moves.
    static void settle()
    {
        for (int round = 0; round < 4; ++round) {
            (void)QTest::qWaitFor([] { return im().waitUntilIdle(0); }, lumo_test::kWaitMs);
            QCoreApplication::processEvents();
        }
    }

    // The school's queue holding the student alone, with the school's status
    // (0 waiting, 1 agreed, 2 talking), or empty (-1).
    static CannedAnswer ownQueue(int ownStatus)
    {
        const QByteArray list =
            ownStatus < 0 ? QByteArray()
                          : R"({"accid":1001,"nickname":"某人","status":)" + QByteArray::number(ownStatus) + "}";
        return CannedAnswer::json(R"({"status":0,"data":{"raiseHandList":[)" + list + "]}}");
    }

    // Lets every request the seat sends be answered, and its answer taken,
    // round after round until nothing more goes out.
    void answerTheSchoolsReads()
    {
        for (int round = 0; round < 6; ++round) {
            QVERIFY(NetGate::waitForRequestsForTesting(lumo_test::kWaitMs));
            QCoreApplication::processEvents();
        }
    }

    // A room event about the student: a hint that makes the seat read the
    // queue, which the school answers as holding him with `schoolHolds` (the
    // school's status, -1 not in it). The read is answered before it returns.
    void deliverOwn(Event event, int schoolHolds, qint64 room = kRoom)
    {
        if (!MainApapterTestAccess::net(*adapter))
            buildNet();
        t->shell->api.setAnswer("GET", "/api/interaction/query-raiseHandList", ownQueue(schoolHolds));
        deliver(*adapter, event, room, kMe);
        answerTheSchoolsReads();
    }

    // The IM bridge on the test backend, logged in and in the class's chat
    // room, which the teacher ("9001") and the room's creator may speak for.
    void enterTheRoomOnTheTestBackend()
    {
        buildNet();
        enterTheRoom();
    }

    // The IM bridge on the test backend, logged in and in the class's chat
    // room, with the web API client built already.
    void enterTheRoom()
    {
        im().reset();
        MainApapterTestAccess::buildIm(*adapter);
        MsgBridge *bridge = MainApapterTestAccess::im(*adapter);
        QVERIFY(bridge);
        im().scriptLogin(nim::kNIMResSuccess);
        bool loggedIn = false;
        connect(bridge, &MsgBridge::signal_LoginCallback, this,
                [&loggedIn](nim::NIMResCode code) { loggedIn = code == nim::kNIMResSuccess; });
        QCOMPARE(bridge->Login_DoLogin(kMe, "pw"), 200);
        QVERIFY(QTest::qWaitFor([&loggedIn] { return loggedIn; }, lumo_test::kWaitMs));
        im().clearLoginScript();

        im().scriptRequestEnter(200, "enter-token");
        bridge->ChatRoom_SetPrivilegedAccounts({kTeacher});
        bridge->ChatRoom_Enter(kRoom);
        QVERIFY(QTest::qWaitFor([] { return im().callCount("nim_chatroom_enter") > 0; }, lumo_test::kWaitMs));
        QVERIFY(im().enterStep(roomEntered()));
        settle();
    }

    // The class's room link lost and back, as the IM service reports it:
    // the room entered anew (the server had him out of it), or the link
    // back without a new entry (the server kept him in).
    void roomLinkLostAndBack(bool enteredAnew)
    {
        letEntryReportsRun();
        QVERIFY(im().linkCondition(kRoom, nim_chatroom::kNIMChatRoomLinkConditionDeadAndRetry));
        settle();
        if (enteredAnew) {
            QVERIFY(im().enterStep(roomEntered()));
        } else {
            QVERIFY(im().linkCondition(kRoom, nim_chatroom::kNIMChatRoomLinkConditionAlive));
        }
        settle();
    }

private slots:
    void init()
    {
        t = std::make_unique<AdapterInClass>();
        adapter = t->adapter;
        webResults = 0;
        adapter->setSlotWatcherForTesting(&runsHere);
        // A failed read is asked again on the event loop's next turn.
        MainApapterTestAccess::setReadRetryUnit(*adapter, 0);
        log = std::make_unique<lumo_test::LogCapture>();
        QVERIFY(window());
    }

    void cleanup()
    {
        log.reset();
        t.reset();
    }

    void toWheatListStructFillsTheFourFields()
    {
        YBClassRoomHelp::WheatListStruct entry;
        entry.reserved1 = QStringLiteral("kept");
        entry.reserved2 = true;
        MainApapterTestAccess::toWheatListStruct("1002", "小明", "https://pic.lumo.test/m", 3, entry);
        QCOMPARE(entry.accid, QStringLiteral("1002"));
        QCOMPARE(entry.nickname, QStringLiteral("小明"));
        QCOMPARE(entry.headIcon, QStringLiteral("https://pic.lumo.test/m"));
        QCOMPARE(entry.status, 3);
        QCOMPARE(entry.reserved1, QStringLiteral("kept"));
        QVERIFY(entry.reserved2);
    }

    // Each event for the student and for a classmate, with the student's own
    // requests pending: the entry it leaves, and what it does for the student.
    // An event about the student is a hint: the school's queue, read on it,
    // holds him with the school's status `school` (-1: not at all), and his
    // place follows that.
    void onMicEvents_data()
    {
        QTest::addColumn<int>("event");
        QTest::addColumn<bool>("own");
        QTest::addColumn<int>("school");
        QTest::addColumn<int>("before"); // status of the entry before, -1 none
        QTest::addColumn<int>("after");  // status after, -1 none
        QTest::addColumn<int>("publishes");
        QTest::addColumn<int>("stops");
        QTest::addColumn<bool>("invitation");
        QTest::addColumn<QString>("text");
        const QString micText = QStringLiteral("请检查麦克风设备是否良好！");
        QTest::newRow("raise hand, own") << int(RaiseHand) << true << -2 << -1 << 0 << 0 << 0 << false << QString();
        QTest::newRow("raise hand, other") << int(RaiseHand) << false << -2 << -1 << 0 << 0 << 0 << false << QString();
        QTest::newRow("agree, own") << int(Agree) << true << 1 << 0 << 1 << 1 << 0 << false << QString();
        QTest::newRow("agree, other") << int(Agree) << false << -2 << 0 << 1 << 0 << 0 << false << QString();
        // Off the mic, by any road, the student's microphone stops.
        QTest::newRow("out channel, own") << int(End) << true << -1 << 3 << -1 << 0 << 1 << false << QString();
        QTest::newRow("out channel, other") << int(End) << false << -2 << 3 << -1 << 0 << 0 << false << QString();
        QTest::newRow("kicked, own") << int(Kick) << true << -1 << 3 << -1 << 0 << 1 << false << QString();
        QTest::newRow("kicked, other") << int(Kick) << false << -2 << 3 << -1 << 0 << 0 << false << QString();
        QTest::newRow("invited, own") << int(Invite) << true << -1 << -1 << -1 << 0 << 0 << true << QString();
        QTest::newRow("invited, other") << int(Invite) << false << -2 << -1 << -1 << 0 << 0 << false << QString();
        QTest::newRow("accepted, own") << int(Accept) << true << 1 << -1 << 1 << 1 << 0 << false << QString();
        QTest::newRow("accepted, other") << int(Accept) << false << -2 << -1 << 1 << 0 << 0 << false << QString();
        QTest::newRow("rejected, own") << int(Reject) << true << -2 << 0 << 0 << 0 << 0 << false << QString();
        QTest::newRow("rejected, other") << int(Reject) << false << -2 << 0 << 0 << 0 << 0 << false << QString();
        QTest::newRow("in channel, own") << int(Connect) << true << 2 << 1 << 3 << 1 << 0 << false << QString();
        QTest::newRow("in channel, other") << int(Connect) << false << -2 << 1 << 3 << 0 << 0 << false << QString();
        QTest::newRow("mix failed, own") << int(MixFail) << true << -2 << 3 << 2 << 0 << 0 << false << QString();
        QTest::newRow("mix failed, other") << int(MixFail) << false << -2 << 3 << 2 << 0 << 0 << false << QString();
        QTest::newRow("push failed, own") << int(PushFail) << true << -2 << 3 << 2 << 0 << 0 << false << micText;
        QTest::newRow("push failed, other") << int(PushFail) << false << -2 << 3 << 2 << 0 << 0 << false << QString();
    }
    void onMicEvents()
    {
        QFETCH(int, event);
        QFETCH(bool, own);
        QFETCH(int, school);
        QFETCH(int, before);
        QFETCH(int, after);
        QFETCH(int, publishes);
        QFETCH(int, stops);
        QFETCH(bool, invitation);
        QFETCH(QString, text);
        const std::string accid = own ? kMe : kClassmate;
        if (before >= 0)
            classroom()->updateChatRoomOneRaiseHand(entryOf(accid, before));
        // Asked for the mic in this room; an invitation comes to a student
        // whose hand is down (a raised hand answers it).
        MainApapterTestAccess::askInRoom(*adapter, event == Invite ? 0 : kRoom);
        log->clear();

        // -2: no queue read follows the event.
        if (school > -2)
            deliverOwn(Event(event), school);
        else
            deliver(*adapter, Event(event), kRoom, accid);

        QMap<QString, int> expected;
        if (after >= 0)
            expected.insert(QString::fromStdString(accid), after);
        QCOMPARE(onMicEntries(), expected);
        QCOMPARE(published(), publishes);
        QCOMPARE(stopped(), stops);
        QCOMPARE(invitationShown(), invitation);
        QCOMPARE(chatLines(), text.isEmpty() ? QStringList() : QStringList{text});
    }

    // The same events naming another room change nothing.
    void eventsOfAnotherRoomChangeNothing_data()
    {
        QTest::addColumn<int>("event");
        for (int event = RaiseHand; event <= PushFail; ++event)
            QTest::newRow(QByteArray::number(event).constData()) << event;
    }
    void eventsOfAnotherRoomChangeNothing()
    {
        QFETCH(int, event);
        // "Other": a status no event of the table sets.
        classroom()->updateChatRoomOneRaiseHand(entryOf(kMe, 5));
        MainApapterTestAccess::askInRoom(*adapter, kRoom);
        log->clear();
        deliver(*adapter, Event(event), kOtherRoom, kMe);
        QCOMPARE(onMicEntries(), (QMap<QString, int>{{QStringLiteral("1001"), 5}}));
        QCOMPARE(published(), 0);
        QCOMPARE(stopped(), 0);
        QVERIFY(!invitationShown());
        QVERIFY(chatLines().isEmpty());
    }

    // An agreement or an acceptance the student did not ask for, or one
    // that comes again, opens nothing, even with the school holding him
    // agreed: the school hears him taken off.
    void onlyWhatTheStudentAskedForPublishes()
    {
        // The school takes him off when his out-channel reaches it.
        t->shell->api.setAnswer("GET", "/api/interaction/out-channel", queueWith(-1));
        deliverOwn(Agree, 1);
        deliverOwn(Accept, 1);
        QVERIFY(!classroom()->isLinkWheat());
        QCOMPARE(published(), 0);
        QCOMPARE(classesNamed("/api/interaction/out-channel").size(), 1);

        // Raised in an earlier class: stale here.
        MainApapterTestAccess::askInRoom(*adapter, kOtherRoom);
        deliverOwn(Agree, 1);
        QCOMPARE(published(), 0);

        MainApapterTestAccess::askInRoom(*adapter, kRoom);
        deliverOwn(Agree, 1);
        QCOMPARE(published(), 1);
        QVERIFY(classroom()->isLinkWheat());
        deliverOwn(Agree, 1); // replayed
        QCOMPARE(published(), 1);
    }

    // Leaving the mic, a failed raise, the own end and class over forget what
    // was asked. The class-over rows leave one request pending each, so each
    // shows that this one is forgotten.
    void askedForIsForgotten_data()
    {
        QTest::addColumn<int>("way");
        QTest::newRow("leaves the mic") << 0;
        QTest::newRow("raise hand failed") << 1;
        QTest::newRow("own out channel") << 2;
        QTest::newRow("kicked") << 3;
        QTest::newRow("refuses the invitation") << 4;
        QTest::newRow("closes the classroom, enters again") << 5;
        QTest::newRow("class over, hand raised") << 6;
        QTest::newRow("class over, invitation accepted") << 7;
    }
    void askedForIsForgotten()
    {
        QFETCH(int, way);
        // Rows 4 and 7 accepted an invitation; the others raised the hand.
        MainApapterTestAccess::askInRoom(*adapter, kRoom, way == 4 || way == 7);
        switch (way) {
        case 0:
            adapter->slot_classRoom_StudentDelOnWheat(QString::fromStdString(kMe));
            break;
        case 1:
            adapter->slot_http_RaiseHandFailed(8403055, "网络出了小状况，请重新申请上麦！", "id-1");
            break;
        case 2:
            deliverOwn(End, -1);
            break;
        case 3:
            deliverOwn(Kick, -1);
            break;
        case 4:
            adapter->slot_classRoom_StuOnWheatInvite(QString::fromStdString(kMe), false);
            break;
        case 5:
            adapter->slot_classRoom_close();
            openClass();
            break;
        case 6:
            adapter->slot_IM_ChatRoomClassOver(kRoom, kCourse, false);
            break;
        case 7:
            adapter->slot_IM_ChatRoomClassOver(kRoom, kCourse, false);
            break;
        }
        log->clear();
        // The school holds him agreed all the same: he asked nothing now.
        deliverOwn(Agree, 1);
        deliverOwn(Accept, 1);
        QCOMPARE(published(), 0);
    }

    // The push failure alone also knows the student by the numeric id.
    void pushFailureKnowsTheNumericId()
    {
        MainApapterTestAccess::userSelf(*adapter)->uidText = QStringLiteral("u1001");
        MainApapterTestAccess::askInRoom(*adapter, kRoom);
        deliver(*adapter, Agree, kRoom, kMe);
        QCOMPARE(published(), 0); // "1001" is not the account text here
        deliver(*adapter, PushFail, kRoom, kMe);
        QCOMPARE(chatLines(), QStringList{QStringLiteral("请检查麦克风设备是否良好！")});
        deliver(*adapter, PushFail, kRoom, "");
        deliver(*adapter, MixFail, kRoom, "");
        QCOMPARE(chatLines().size(), 1);
    }

    // ---- the web API --------------------------------------------------------

    void requests_data()
    {
        QTest::addColumn<int>("action");
        QTest::addColumn<QList<QByteArray>>("paths");
        QTest::addColumn<int>("stops");
        QTest::newRow("raise hand") << 0 << QList<QByteArray>{"/api/interaction/raise-hand"} << 0;
        QTest::newRow("flower") << 1 << QList<QByteArray>{"/api/interaction/send-flower"} << 0;
        QTest::newRow("leave the mic") << 2 << QList<QByteArray>{"/api/interaction/out-channel"} << 1;
        QTest::newRow("accept the invitation") << 3 << QList<QByteArray>{"/api/interaction/accept-invite"} << 0;
        QTest::newRow("refuse the invitation")
            << 4 << QList<QByteArray>{"/api/interaction/reject-invite", "/api/interaction/out-channel"} << 1;
        QTest::newRow("read the queue") << 5 << QList<QByteArray>{"/api/interaction/query-raiseHandList"} << 0;
    }
    void requests()
    {
        QFETCH(int, action);
        QFETCH(QList<QByteArray>, paths);
        QFETCH(int, stops);
        buildNet();
        const QString me = QString::fromStdString(kMe);
        switch (action) {
        case 0:
            adapter->slot_classRoom_RaiseHand(me);
            break;
        case 1:
            adapter->slot_classRoom_Flower(me);
            break;
        case 2:
            adapter->slot_classRoom_StudentDelOnWheat(me);
            break;
        case 3:
            adapter->slot_classRoom_StuOnWheatInvite(me, true);
            break;
        case 4:
            adapter->slot_classRoom_StuOnWheatInvite(me, false);
            break;
        case 5:
            adapter->slot_classRoom_ReqWheatData();
            break;
        }
        // Leaving or refusing stops the microphone at once, whatever the
        // request does.
        QCOMPARE(stopped(), stops);
        QList<QByteArray> sent = classroomPaths(paths.size());
        // The pool sends the two requests of a refusal side by side.
        std::sort(sent.begin(), sent.end());
        std::sort(paths.begin(), paths.end());
        QCOMPARE(sent, paths);
        for (const lumo_test::RecordedRequest &request : t->shell->api.requests()) {
            if (!request.path.startsWith("/api/interaction/"))
                continue;
            const QSet<QByteArray> query = queryParts(request);
            QVERIFY2(query.contains("token=tok%26en"), request.query.constData());
            QVERIFY2(query.contains("courseId=501"), request.query.constData());
            QVERIFY2(query.contains("classId=7"), request.query.constData());
            if (action == 1)
                QVERIFY2(query.contains("nickname=%E5%B0%8F%E6%9E%97"), request.query.constData());
        }
    }

    // The server's queue codes talking as 2 and failed as 3; the entry the
    // other way round. Anything else is "other".
    void serverQueueReplacesTheList()
    {
        t->shell->api.setAnswer("GET", "/api/interaction/query-raiseHandList",
                                CannedAnswer::json(R"({"status":0,"data":{"raiseHandList":[)"
                                                   R"({"accid":1001,"nickname":"小林","status":0},)"
                                                   R"({"accid":1002,"nickname":"小明","status":1},)"
                                                   R"({"accid":1003,"nickname":"小红","status":2},)"
                                                   R"({"accid":1004,"nickname":"小刚","status":3},)"
                                                   R"({"accid":1005,"nickname":"小丽","status":7}]}})"));
        buildNet();
        classroom()->updateChatRoomOneRaiseHand(entryOf("1009", 3));
        adapter->slot_classRoom_ReqWheatData();
        LUMO_WAIT_COMPARE(onMicEntries().size(), 5, lumo_test::kWaitMs);
        QCOMPARE(onMicEntries(), (QMap<QString, int>{{QStringLiteral("1001"), 0},
                                                     {QStringLiteral("1002"), 1},
                                                     {QStringLiteral("1003"), 3},
                                                     {QStringLiteral("1004"), 2},
                                                     {QStringLiteral("1005"), 5}}));

        // An empty queue empties the list.
        t->shell->api.setAnswer("GET", "/api/interaction/query-raiseHandList",
                                CannedAnswer::json(R"({"status":0,"data":{"raiseHandList":[]}})"));
        adapter->slot_classRoom_ReqWheatData();
        LUMO_WAIT_VERIFY(onMicEntries().isEmpty(), lumo_test::kWaitMs, QString());
    }

    // 4001: the server no longer holds the student; his entry ends without
    // a word. Any other failure says so.
    void outChannelFailure_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<bool>("entryLeft");
        QTest::newRow("4001") << 4001 << QStringList() << false;
        QTest::newRow("other") << 4002 << QStringList{QStringLiteral("主动下麦失败")} << true;
    }
    void outChannelFailure()
    {
        QFETCH(int, status);
        QFETCH(QStringList, lines);
        QFETCH(bool, entryLeft);
        // What the failure shows at once: the read of the queue after it
        // comes later than this test looks.
        MainApapterTestAccess::setReadRetryUnit(*adapter, 60000);
        t->shell->api.setAnswer(
            "GET", "/api/interaction/out-channel",
            CannedAnswer::json(QByteArray(R"({"status":)") + QByteArray::number(status) + R"(,"msg":"不在队列"})"));
        buildNet();
        classroom()->updateChatRoomOneRaiseHand(entryOf(kMe, 3));
        classroom()->updateChatRoomOneRaiseHand(entryOf(kClassmate, 3));
        adapter->slot_classRoom_StudentDelOnWheat(QString::fromStdString(kMe));
        QCOMPARE(stopped(), 1);
        LUMO_WAIT_VERIFY(chatLines() == lines && onMicEntries().contains(QStringLiteral("1001")) == entryLeft,
                         lumo_test::kWaitMs, QString());
        QCOMPARE(chatLines(), lines);
        QCOMPARE(onMicEntries().contains(QStringLiteral("1001")), entryLeft);
        QVERIFY(onMicEntries().contains(QStringLiteral("1002")));
    }

    // The school fails his 下麦 once (its answer lost), still holding him
    // on the mic: the queue read after the wait shows it, the out-channel
    // goes again, and the school ends without him.
    void aFailedOutChannelGoesAgain()
    {
        buildNet();
        t->shell->api.setAnswer("GET", "/api/interaction/raise-hand", queueWith(0));
        enterTheRoom();
        if (QTest::currentTestFailed())
            return;
        adapter->slot_classRoom_RaiseHand(QString::fromStdString(kMe));
        answerTheSchoolsReads();
        roomEvent("agreeRaiseHand", 1);
        QCOMPARE(published(), 1);

        const QByteArray out = "/api/interaction/out-channel";
        const QByteArray read = "/api/interaction/query-raiseHandList";
        t->shell->api.queueAnswer("GET", out, CannedAnswer::withStatus(500));
        t->shell->api.setAnswer("GET", out, queueWith(-1));
        // The school still holds him when asked after the failure; once his
        // out-channel reached it, no more.
        t->shell->api.queueAnswer("GET", read, queueWith(1));
        t->shell->api.setAnswer("GET", read, queueWith(-1));
        const int readsBefore = t->shell->requestsTo(read);
        adapter->slot_classRoom_StudentDelOnWheat(QString::fromStdString(kMe));
        answerTheSchoolsReads();
        settle();
        answerTheSchoolsReads();

        QCOMPARE(t->shell->requestsTo(out), 2);
        QCOMPARE(t->shell->requestsTo(read), readsBefore + 1);
        QCOMPARE(chatLines(), QStringList{QStringLiteral("主动下麦失败")});
        QCOMPARE(published(), 1); // nothing opened his microphone again
        QVERIFY(!classroom()->isLinkWheat());
        QVERIFY(!onMicEntries().contains(QString::fromStdString(kMe)));
    }

    void raiseHandFailureShowsTheServersMessage()
    {
        t->shell->api.setAnswer("GET", "/api/interaction/raise-hand",
                                CannedAnswer::json(R"({"status":5001,"msg":"老师暂未开启举手"})"));
        buildNet();
        adapter->slot_classRoom_RaiseHand(QString::fromStdString(kMe));
        LUMO_WAIT_COMPARE(chatLines(), QStringList{QStringLiteral("老师暂未开启举手")}, lumo_test::kWaitMs);
        QVERIFY(!MainApapterTestAccess::asksForTheMic(*adapter));
    }

    void resultTexts_data()
    {
        QTest::addColumn<int>("result");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("in-channel report failed") << 0 << QStringList{QStringLiteral("连麦失败")};
        QTest::newRow("in-channel report failed after the publish's stop") << 7 << QStringList();
        QTest::newRow("agree in channel") << 1 << QStringList{QStringLiteral("连麦操作成功")};
        QTest::newRow("agree in channel failed") << 2 << QStringList{QStringLiteral("连麦操作失败")};
        QTest::newRow("kick") << 3 << QStringList{QStringLiteral("操作学员下麦成功")};
        QTest::newRow("kick failed") << 4 << QStringList{QStringLiteral("操作学员下麦失败")};
        QTest::newRow("invite failed, shows nothing") << 5 << QStringList();
        QTest::newRow("push-fail report failed, logs only") << 6 << QStringList();
    }
    void resultTexts()
    {
        QFETCH(int, result);
        QFETCH(QStringList, lines);
        switch (result) {
        case 0:
            MainApapterTestAccess::wantPublishIn(*adapter, int(kRoom & 0xffffffff));
            adapter->slot_http_StudentSendPushSucResponseFailed(1, "x", "id");
            break;
        case 7:
            adapter->slot_http_StudentSendPushSucResponseFailed(1, "x", "id");
            break;
        case 1:
            adapter->slot_http_AgreeInChannelSucc({});
            break;
        case 2:
            adapter->slot_http_AgreeInChannelFailed(1, "x", "id");
            break;
        case 3:
            adapter->slot_http_KickStudentSucc({});
            break;
        case 4:
            adapter->slot_http_KickStudentFailed(1, "x", "id");
            break;
        case 5:
            adapter->slot_http_InviteStudentFailed(1, "x", "id");
            break;
        case 6:
            adapter->slot_http_StudentSendPushFailFailed({});
            break;
        }
        QCOMPARE(chatLines(), lines);
    }

    // ---- on the IM test backend ---------------------------------------------

    // The chat room on the IM test backend: only the teacher's agreement to
    // the raised hand, and the echo of an accepted invitation, put the student
    // on the mic with the microphone published.
    void theChatRoomOnTheTestBackend()
    {
        enterTheRoomOnTheTestBackend();
        if (QTest::currentTestFailed())
            return;

        int sequence = 0;
        // The room's event, live (the room gives it no time of its own), and
        // the school's queue the seat reads on it: holding him with the
        // school's status, or not (-1).
        const auto event = [&sequence, this](const std::string &from, const char *type, const std::string &accid,
                                             int schoolHolds = -1) {
            t->shell->api.setAnswer("GET", "/api/interaction/query-raiseHandList", ownQueue(schoolHolds));
            nim_chatroom::ChatRoomMessage message;
            message.room_id_ = kRoom;
            message.from_id_ = from;
            message.msg_type_ = nim_chatroom::kNIMChatRoomMsgTypeCustom;
            message.msg_attach_ = onMicAttachment(type, accid);
            message.client_msg_id_ = "msg-" + std::to_string(++sequence);
            QVERIFY(im().receiveRoomMessage(kRoom, message));
            settle();
            answerTheSchoolsReads();
        };

        // Raised: the room tells everybody.
        adapter->slot_classRoom_RaiseHand(QString::fromStdString(kMe));
        QCOMPARE(asks(1), QList<QByteArray>{"/api/interaction/raise-hand"});
        event(kMe, "startRaiseHand", kMe);
        QCOMPARE(onMicEntries(), (QMap<QString, int>{{QStringLiteral("1001"), 0}}));

        // A classmate forging the teacher's agreement changes nothing.
        event(kClassmate, "agreeRaiseHand", kMe, 0);
        QCOMPARE(onMicEntries(), (QMap<QString, int>{{QStringLiteral("1001"), 0}}));
        QCOMPARE(published(), 0);

        // The teacher agrees, and the school holds him agreed: on the mic,
        // the microphone published.
        event(kTeacher, "agreeRaiseHand", kMe, 1);
        QCOMPARE(onMicEntries(), (QMap<QString, int>{{QStringLiteral("1001"), 1}}));
        QVERIFY(classroom()->isLinkWheat());
        QCOMPARE(published(), 1);
        // The same agreement again: nothing more.
        event(kTeacher, "agreeRaiseHand", kMe, 1);
        QCOMPARE(published(), 1);

        // The teacher takes the student off.
        event(kTeacher, "kickOutOfChannel", kMe);
        QVERIFY(onMicEntries().isEmpty());
        QVERIFY(!classroom()->isLinkWheat());
        QCOMPARE(stopped(), 1);

        // Invited and accepted: the echo of the acceptance opens the mic.
        event(kTeacher, "inviteJoinInChannel", kMe);
        QVERIFY(invitationShown());
        event(kMe, "acceptInvite", kMe); // before the student answered
        QCOMPARE(published(), 1);
        adapter->slot_classRoom_StuOnWheatInvite(QString::fromStdString(kMe), true);
        QCOMPARE(asks(2).last(), QByteArray("/api/interaction/accept-invite"));
        answerTheSchoolsReads();
        event(kMe, "acceptInvite", kMe, 1);
        QCOMPARE(onMicEntries(), (QMap<QString, int>{{QStringLiteral("1001"), 1}}));
        QCOMPARE(published(), 2);
        event(kMe, "newInChannel", kMe, 2);
        QCOMPARE(onMicEntries(), (QMap<QString, int>{{QStringLiteral("1001"), 3}}));

        // Invited again and refused: the refusal and the out-channel request,
        // and no acceptance opens the mic any more.
        adapter->slot_classRoom_StudentDelOnWheat(QString::fromStdString(kMe));
        QCOMPARE(asks(3).last(), QByteArray("/api/interaction/out-channel"));
        answerTheSchoolsReads();
        event(kTeacher, "newOutChannel", kMe);
        event(kTeacher, "inviteJoinInChannel", kMe);
        QVERIFY(invitationShown());
        adapter->slot_classRoom_StuOnWheatInvite(QString::fromStdString(kMe), false);
        const QList<QByteArray> paths = asks(5);
        QCOMPARE(QSet<QByteArray>(paths.begin() + 3, paths.end()),
                 (QSet<QByteArray>{"/api/interaction/reject-invite", "/api/interaction/out-channel"}));
        answerTheSchoolsReads();
        event(kMe, "rejectInvite", kMe);
        event(kMe, "acceptInvite", kMe);
        QVERIFY(onMicEntries().isEmpty());
        QCOMPARE(published(), 2);
    }

    // Every road that restarts the client from a class, taken while the
    // student talks: the class is left as any road leaves it, so the school
    // hears once, with the class's ids, that he is off the mic, and the chat
    // room's exit goes out; nothing keeps him talking at the school after the
    // restart.
    void restartFromTheClassWhileTalking_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<QString>("box");
        QTest::newRow("video sign-in fails")
            << QStringLiteral("video sign-in fails") << QStringLiteral("登录失败，请重新登录");
        QTest::newRow("account disabled")
            << QStringLiteral("account disabled") << QStringLiteral("帐号被禁用请联系客服!!！");
        QTest::newRow("signs out") << QStringLiteral("signs out") << QStringLiteral("您确定要退出登录吗？");
        QTest::newRow("forced close") << QStringLiteral("forced close")
                                      << QStringLiteral("您的账号已被强踢下线，请点击确定退出客户端后重新登录!");
    }
    void restartFromTheClassWhileTalking()
    {
        QFETCH(QString, road);
        QFETCH(QString, box);
        enterTheRoomOnTheTestBackend();
        if (QTest::currentTestFailed())
            return;
        // Raised, agreed, talking.
        MainApapterTestAccess::askInRoom(*adapter, kRoom);
        deliverOwn(Agree, 1);
        deliverOwn(Connect, 2);
        QVERIFY(classroom()->isLinkWheat());
        QCOMPARE(onMicEntries(), (QMap<QString, int>{{QStringLiteral("1001"), 3}}));

        t->tips->answer = true; // a road's question is answered OK
        if (road == QLatin1String("video sign-in fails")) {
            // Its last retry spent, it fails once more.
            MainApapterTestAccess::putRetryCounter(*adapter, QStringLiteral("slot_StreamResident_LoginStatus"), 3);
            adapter->slot_StreamResident_LoginStatus(1001, false);
        } else if (road == QLatin1String("account disabled")) {
            adapter->slot_http_DisableAccount("disabled");
        } else if (road == QLatin1String("signs out")) {
            adapter->slot_HomeFrame_LogoutCurrentAccount();
        } else {
            adapter->slot_StreamResident_ForceOffline(1001);
        }

        QCOMPARE(boxTexts(t->tips->shown), QStringList{box});
        QCOMPARE(t->starts->size(), 1); // the client starts anew
        QVERIFY(MainApapterTestAccess::tornDown(*adapter));
        QCOMPARE(classesNamed("/api/interaction/out-channel"), QStringList{QStringLiteral("501/7")});
        settle();
        QCOMPARE(im().callCount("nim_chatroom_exit"), 1);
    }

    // The teacher's invitation stands for a student off the mic. Put on it by
    // another road while the dialog counts (he raised his hand instead, and
    // the teacher agreed), or invited while he is on it already, he stays on
    // it: no dialog is left to count, and no refusal, which would take him
    // off, reaches the school, however long he waits.
    void anInvitationDoesNotTakeTheStudentOffTheMic_data()
    {
        QTest::addColumn<bool>("invitedFirst");
        QTest::addColumn<bool>("talking");
        QTest::newRow("invited, then his raised hand agreed") << true << false;
        QTest::newRow("invited, then his raised hand agreed, talking") << true << true;
        QTest::newRow("invited while agreed") << false << false;
        QTest::newRow("invited while talking") << false << true;
    }
    void anInvitationDoesNotTakeTheStudentOffTheMic()
    {
        QFETCH(bool, invitedFirst);
        QFETCH(bool, talking);
        buildNet();
        // The dialog's answer reaches the adapter, as after an entry.
        MainApapterTestAccess::wireClassroom(*adapter);
        const QString me = QString::fromStdString(kMe);
        if (invitedFirst) {
            deliverOwn(Invite, -1);
            QVERIFY(invitationShown());
        }
        adapter->slot_classRoom_RaiseHand(me);
        answerTheSchoolsReads();
        deliverOwn(Agree, 1);
        if (talking)
            deliverOwn(Connect, 2);
        if (!invitedFirst)
            deliverOwn(Invite, talking ? 2 : 1);

        QVERIFY(!invitationShown());
        letTheCountdownRun(16);

        QVERIFY(classroom()->isLinkWheat());
        QCOMPARE(onMicEntries(), (QMap<QString, int>{{QStringLiteral("1001"), talking ? 3 : 1}}));
        QCOMPARE(stopped(), 0);
        QVERIFY(!invitationShown());
        QCOMPARE(classesNamed("/api/interaction/raise-hand"), QStringList{QStringLiteral("501/7")});
        QCOMPARE(classesNamed("/api/interaction/reject-invite"), QStringList());
        QCOMPARE(classesNamed("/api/interaction/out-channel"), QStringList());
    }

    // The teacher takes him off the mic and invites him at once: the kick
    // is only a hint until the queue's answer, so the classroom still shows
    // him on the mic when the invitation comes. The queue says he is off,
    // and the school holds the invitation: its dialog opens.
    void anInvitationRightAfterAKick()
    {
        buildNet();
        MainApapterTestAccess::wireClassroom(*adapter);
        adapter->slot_classRoom_RaiseHand(QString::fromStdString(kMe));
        answerTheSchoolsReads();
        deliverOwn(Agree, 1);
        QVERIFY(classroom()->isLinkWheat());
        t->shell->api.setAnswer("GET", "/api/interaction/query-raiseHandList", ownQueue(-1).delayed(300));
        deliver(*adapter, Kick, kRoom, kMe);
        deliver(*adapter, Invite, kRoom, kMe);
        answerTheSchoolsReads();
        settle();
        QVERIFY(!classroom()->isLinkWheat());
        QCOMPARE(stopped(), 1);
        QVERIFY(invitationShown());
    }

    // The school takes a raised hand in place of an open invitation: the hand
    // answers it. The dialog closes unanswered, or does not open, and its
    // countdown sends nothing that would take the hand down; the teacher's
    // agreement then puts him on the mic.
    void aRaisedHandAnswersTheInvitation_data()
    {
        QTest::addColumn<bool>("invitedFirst");
        QTest::addColumn<bool>("entryShown");
        QTest::newRow("invited, then 举手") << true << false;
        QTest::newRow("invited, then 举手 and his waiting entry") << true << true;
        QTest::newRow("举手, then invited") << false << false;
        QTest::newRow("举手 and his waiting entry, then invited") << false << true;
    }
    void aRaisedHandAnswersTheInvitation()
    {
        QFETCH(bool, invitedFirst);
        QFETCH(bool, entryShown);
        buildNet();
        MainApapterTestAccess::wireClassroom(*adapter);
        if (invitedFirst) {
            deliverOwn(Invite, -1);
            QVERIFY(invitationShown());
        }
        adapter->slot_classRoom_RaiseHand(QString::fromStdString(kMe));
        answerTheSchoolsReads();
        if (entryShown)
            deliver(*adapter, RaiseHand, kRoom, kMe);
        if (!invitedFirst)
            deliverOwn(Invite, 0);

        QVERIFY(!invitationShown());
        letTheCountdownRun(16);
        QVERIFY(!invitationShown());
        QCOMPARE(classesNamed("/api/interaction/reject-invite"), QStringList());
        QCOMPARE(classesNamed("/api/interaction/out-channel"), QStringList());
        QCOMPARE(classesNamed("/api/interaction/raise-hand"), QStringList{QStringLiteral("501/7")});
        // His hand is still up: the agreement answers it.
        deliverOwn(Agree, 1);
        QVERIFY(classroom()->isLinkWheat());
        QCOMPARE(published(), 1);
    }

    // 举手 keeps its state from the class before, so it may be pressed before
    // the class's answer names its chat room. The raised hand is this class's
    // all the same: the agreement in its room puts him on the mic, and leaving
    // takes the hand down at the school.
    void aHandRaisedBeforeTheClassAnswer_data()
    {
        QTest::addColumn<bool>("agreed");
        QTest::newRow("agreed") << true;
        QTest::newRow("leaves before the agreement") << false;
    }
    void aHandRaisedBeforeTheClassAnswer()
    {
        QFETCH(bool, agreed);
        buildNet();
        MainApapterTestAccess::wireClassroom(*adapter);
        classroom()->setClassRoomId(0);
        adapter->slot_classRoom_RaiseHand(QString::fromStdString(kMe));
        MainApapterTestAccess::awaitEntryRequest(*adapter, 41);
        NetGateHelper::User_Live_Classroom_Data answer;
        answer.roomInfo.chatroomId = std::to_string(kRoom);
        answer.requestSerial = 41;
        adapter->slot_http_GetLiveClassroomChatroomIdSucc(answer);
        QCOMPARE(classroom()->getClassRoomId(), kRoom);
        if (agreed) {
            answerTheSchoolsReads();
            deliverOwn(Agree, 1);
            QVERIFY(classroom()->isLinkWheat());
            QCOMPARE(onMicEntries(), (QMap<QString, int>{{QStringLiteral("1001"), 1}}));
            QCOMPARE(published(), 1);
            return;
        }
        adapter->slot_classRoom_close();
        QCOMPARE(classesNamed("/api/interaction/out-channel"), QStringList{QStringLiteral("501/7")});
    }

    // A class is being left from the start of the road that leaves it until
    // its chat room's exit answer. The room's events may come in that time:
    // the IM thread hands over nothing while a slot of its own shows a box
    // (the removal's), so an invitation the server sent then arrives after
    // the box's road has reset the classroom; and the server keeps talking
    // while the exit travels. An invitation among them is refused, once, with
    // the left class's own ids, so the school does not keep the student
    // invited; no dialog shows. After the exit answer nothing is left to
    // answer.
    void invitationFromTheRoomBeingLeft_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<bool>("whileTheBoxIsShown");
        // The teacher the school names for the class invites, not the room's
        // creator.
        QTest::addColumn<bool>("byTheTeacher");
        const QStringList removal{QStringLiteral("您已被踢出聊天室，请退出重进!！！")};
        QTest::newRow("removed from the chat room, invited while its box is shown")
            << QStringLiteral("removed from the chat room") << removal << true << false;
        QTest::newRow("removed from the chat room, invited after 确定, before the exit answer")
            << QStringLiteral("removed from the chat room") << removal << false << false;
        QTest::newRow("lost room, invited after 确定, before the exit answer")
            << QStringLiteral("lost room") << QStringList{QStringLiteral("您当前网络状态不佳，请重新进入教室")} << false
            << false;
        QTest::newRow("closes the window, invited before the exit answer")
            << QStringLiteral("closes the window") << QStringList() << false << false;
        QTest::newRow("closes the window, the class's teacher invites before the exit answer")
            << QStringLiteral("closes the window") << QStringList() << false << true;
    }

    void invitationFromTheRoomBeingLeft()
    {
        QFETCH(QString, road);
        QFETCH(QStringList, boxes);
        QFETCH(bool, whileTheBoxIsShown);
        QFETCH(bool, byTheTeacher);
        enterTheRoomOnTheTestBackend();
        if (QTest::currentTestFailed())
            return;
        // The chat room drops a message id it has seen, in any test.
        static int sequence = 0;
        // The room's creator invites the student, through the IM backend's
        // thread as the server's messages come.
        const std::string inviter = byTheTeacher ? kTeacher : kCreator;
        const auto invite = [&inviter] {
            return im().receiveRoomMessage(kRoom, onMicMessage(inviter, "inviteJoinInChannel", kMe, ++sequence));
        };
        bool sent = true;
        bool shownOverTheBox = false;
        t->tips->during = [&] {
            if (whileTheBoxIsShown)
                sent = invite();
            shownOverTheBox = invitationShown();
        };
        if (road == QLatin1String("removed from the chat room")) {
            nim_chatroom::ChatRoomNotification removal;
            removal.id_ = 313;
            removal.operator_id_ = kCreator;
            removal.operator_nick_ = "王老师";
            removal.target_ids_ = {kMe};
            removal.target_nick_ = {"小林"};
            // Notifications reach the bridge as notification messages.
            nim_chatroom::ChatRoomMessage message;
            message.room_id_ = kRoom;
            message.timetag_ = 1700000000000;
            message.msg_type_ = nim_chatroom::kNIMChatRoomMsgTypeNotification;
            message.msg_attach_ = nim_json::chatRoomNotificationToJson(removal);
            message.client_msg_id_ = "removal-" + std::to_string(++sequence);
            QVERIFY(im().receiveRoomMessage(kRoom, message));
            QVERIFY(QTest::qWaitFor([this] { return !t->tips->shown.isEmpty(); }, lumo_test::kWaitMs));
        } else if (road == QLatin1String("lost room")) {
            adapter->slot_StreamResident_RoomDisconnect();
        } else {
            adapter->slot_classRoom_close();
        }
        t->tips->during = nullptr;
        if (!whileTheBoxIsShown)
            sent = invite();
        QVERIFY(sent);
        // The room's exit is under way, unanswered.
        QVERIFY(QTest::qWaitFor([] { return im().callCount("nim_chatroom_exit") > 0; }, lumo_test::kWaitMs));

        const QList<QByteArray> paths = classroomPaths(2);
        QCOMPARE(QSet<QByteArray>(paths.begin(), paths.end()),
                 (QSet<QByteArray>{"/api/interaction/reject-invite", "/api/interaction/out-channel"}));
        for (const lumo_test::RecordedRequest &request : t->shell->api.requests()) {
            if (!request.path.startsWith("/api/interaction/"))
                continue;
            const QSet<QByteArray> query = queryParts(request);
            QVERIFY2(query.contains("courseId=501") && query.contains("classId=7"), request.query.constData());
        }
        QVERIFY(!shownOverTheBox);
        QVERIFY(!invitationShown());
        QCOMPARE(boxTexts(t->tips->shown), boxes);

        // The exit answer: the room says nothing more, and a late event in
        // its name is not the student's to answer.
        nim_api::ExitResult exit;
        exit.room_id = kRoom;
        exit.error_code = 200;
        QVERIFY(im().exitRoom(exit));
        settle();
        QVERIFY(invite());
        settle();
        QVERIFY(MainApapterTestAccess::net(*adapter)->waitForRequestsForTesting(lumo_test::kWaitMs));
        int interactions = 0;
        for (const lumo_test::RecordedRequest &request : t->shell->api.requests())
            interactions += request.path.startsWith("/api/interaction/") ? 1 : 0;
        QCOMPARE(interactions, 2);
        QVERIFY(!invitationShown());
    }

    // ---- the school's queue is the truth --------------------------------------

    // Lets the chat room's entry reports reach the adapter from now on (the
    // other tests keep them away), still counting the web results.
    void letEntryReportsRun()
    {
        adapter->setSlotWatcherForTesting([](const char *slot) {
            const QByteArray name(slot);
            webResults += name.startsWith("slot_http_");
            return name != "slot_IM_LoginCallback" && name != "slot_IM_EnterChatRoomErrCode";
        });
    }

    // The queue as the school hands it back: a classmate waiting, and the
    // student's own entry with the school's status (0 waiting, 1 agreed, 2
    // talking), or none (-1).
    static CannedAnswer queueWith(int ownStatus)
    {
        QByteArray list = R"([{"accid":1002,"nickname":"小王","status":0})";
        if (ownStatus >= 0)
            list += R"(,{"accid":1001,"nickname":"小林","status":)" + QByteArray::number(ownStatus) + "}";
        return CannedAnswer::json(R"({"status":0,"data":{"raiseHandList":)" + list + "]}}");
    }

    // A room event about the student, from the teacher (or from the student
    // himself, for his own events), as the room delivers it live: with no
    // time of the server's. The school's queue read on it holds him with the
    // school's status `schoolHolds` (-1: not at all); the read is answered.
    void roomEvent(const char *type, int schoolHolds, qint64 serverTimeMs = 0, bool readBack = false)
    {
        static int sequence = 0;
        t->shell->api.setAnswer("GET", "/api/interaction/query-raiseHandList", queueWith(schoolHolds));
        const bool own = qstrcmp(type, "startRaiseHand") == 0 || qstrcmp(type, "acceptInvite") == 0;
        nim_chatroom::ChatRoomMessage message = onMicMessage(own ? kMe : kTeacher, type, kMe, ++sequence);
        message.client_msg_id_ = "truth-" + std::to_string(sequence);
        message.timetag_ = serverTimeMs;
        message.read_back_ = readBack;
        QVERIFY(im().receiveRoomMessage(kRoom, message));
        settle();
        answerTheSchoolsReads();
    }

    // What the teacher did while the student's side of the link was down
    // (or before he was in the room) never reaches him as a room event; the
    // queue read once the room is entered again says where he is, and the
    // client follows it.
    void theQueueReadAfterEntryTellsTheTruth_data()
    {
        QTest::addColumn<QString>("lost");
        QTest::addColumn<bool>("onMicAfter");
        QTest::newRow("the agreement before the room's entry") << QStringLiteral("agreement before entry") << true;
        QTest::newRow("the agreement during his one-sided loss") << QStringLiteral("agreement") << true;
        QTest::newRow("the kick during his one-sided loss") << QStringLiteral("kick") << false;
    }
    void theQueueReadAfterEntryTellsTheTruth()
    {
        QFETCH(QString, lost);
        QFETCH(bool, onMicAfter);
        const bool beforeEntry = lost == QLatin1String("agreement before entry");
        buildNet();
        t->shell->api.setAnswer("GET", "/api/interaction/raise-hand", queueWith(0));
        if (beforeEntry) {
            adapter->slot_classRoom_RaiseHand(QString::fromStdString(kMe));
            QCOMPARE(classroomPaths(1), QList<QByteArray>{"/api/interaction/raise-hand"});
        }
        enterTheRoom();
        if (QTest::currentTestFailed())
            return;
        if (!beforeEntry) {
            adapter->slot_classRoom_RaiseHand(QString::fromStdString(kMe));
            QCOMPARE(classroomPaths(1), QList<QByteArray>{"/api/interaction/raise-hand"});
        }
        if (lost == QLatin1String("kick")) {
            roomEvent("agreeRaiseHand", 1);
            QCOMPARE(published(), 1);
        }
        // The school holds him agreed, or off the mic; the room's event is
        // lost. The room is entered (again).
        t->shell->api.setAnswer("GET", "/api/interaction/query-raiseHandList", queueWith(onMicAfter ? 1 : -1));
        letEntryReportsRun();
        adapter->slot_IM_ChatRoomBackCodeInfo(10, "");
        QCOMPARE(classroomPaths(lost == QLatin1String("kick") ? 3 : 2).last(),
                 QByteArray("/api/interaction/query-raiseHandList"));
        // The entry's other reads (the class's state) count as results too:
        // every answer is in before the checks.
        QVERIFY(NetGate::waitForRequestsForTesting(lumo_test::kWaitMs));
        settle();

        QCOMPARE(classroom()->isLinkWheat(), onMicAfter);
        QCOMPARE(published(), 1);
        QCOMPARE(stopped(), onMicAfter ? 0 : 1);
        QCOMPARE(onMicEntries().contains(QString::fromStdString(kMe)), onMicAfter);
    }

    // A class over sent while his side of the link was dead never reaches him
    // as the room's event: once the room is entered again the school says
    // whether the begun class still goes on, and a class it no longer
    // publishes ends as the room's event ends it.
    void theClassStateReadAfterEntryTellsTheTruth_data()
    {
        QTest::addColumn<int>("publishType");
        QTest::addColumn<bool>("over");
        QTest::newRow("class over during his one-sided loss") << 0 << true;
        QTest::newRow("the class goes on after his one-sided loss") << 1 << false;
    }
    void theClassStateReadAfterEntryTellsTheTruth()
    {
        QFETCH(int, publishType);
        QFETCH(bool, over);
        buildNet();
        t->shell->api.setAnswer("GET", "/api/interaction/raise-hand", queueWith(0));
        enterTheRoom();
        if (QTest::currentTestFailed())
            return;
        adapter->slot_IM_ChatRoomClassStart(kRoom, 2001, 1, kCourse, "老师", "");
        adapter->slot_classRoom_RaiseHand(QString::fromStdString(kMe));
        QCOMPARE(classroomPaths(1), QList<QByteArray>{"/api/interaction/raise-hand"});
        roomEvent("agreeRaiseHand", 1);
        QCOMPARE(published(), 1);

        t->shell->api.setAnswer("GET", "/api/interaction/query-raiseHandList", queueWith(over ? -1 : 1));
        t->shell->api.setAnswer(
            "POST", "/api/live/qcloud/get-publish-type",
            CannedAnswer::json(R"({"status":0,"data":{"publishType":)" + QByteArray::number(publishType) + "}}"));
        letEntryReportsRun();
        const int resultsBefore = webResults;
        adapter->slot_IM_ChatRoomBackCodeInfo(10, "");
        // The queue's answer, and the class's state where the client asks it.
        (void)QTest::qWaitFor([resultsBefore] { return webResults >= resultsBefore + 2; }, lumo_test::kWaitMs);
        settle();

        QCOMPARE(chatLines().contains(QStringLiteral("老师下课了")), over);
        QCOMPARE(classroom()->isLinkWheat(), !over);
        // Class over stops the publish on its own road, past the seat's.
        const QString publishStopAsked = QStringLiteral("StreamResStopPublish operation student has stopped");
        QCOMPARE(count(*log, publishStopAsked) > 0, over);
        QCOMPARE(onMicEntries().contains(QString::fromStdString(kMe)), !over);
    }

    // A read of the queue the seat waits on fails (the school's HTTP error,
    // a connection broken, an answer that is no JSON), as after a lost link:
    // it is asked again after a short wait, and the student ends where the
    // school has him: a kick stops his microphone, an agreement (heard, or
    // made while he was out of the room) starts it.
    void aFailedQueueReadIsAskedAgain_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<int>("failures");
        QTest::addColumn<bool>("onMicAfter");
        QTest::newRow("a kick, the school's HTTP error") << "kick"
                                                         << "http" << 1 << false;
        QTest::newRow("a kick, the connection broken, twice") << "kick"
                                                              << "closed" << 2 << false;
        QTest::newRow("an agreement, an answer that is no JSON") << "agreement"
                                                                 << "json" << 1 << true;
        QTest::newRow("an agreement made while he was out of the room, the entry's read failing")
            << "entry"
            << "http" << 1 << true;
    }
    void aFailedQueueReadIsAskedAgain()
    {
        QFETCH(QString, what);
        QFETCH(QString, failure);
        QFETCH(int, failures);
        QFETCH(bool, onMicAfter);
        buildNet();
        t->shell->api.setAnswer("GET", "/api/interaction/raise-hand", queueWith(0));
        enterTheRoom();
        if (QTest::currentTestFailed())
            return;
        adapter->slot_classRoom_RaiseHand(QString::fromStdString(kMe));
        answerTheSchoolsReads();
        if (what == QLatin1String("kick")) {
            roomEvent("agreeRaiseHand", 1);
            QCOMPARE(published(), 1);
        }
        const CannedAnswer failed = failure == QLatin1String("http")     ? CannedAnswer::withStatus(500)
                                    : failure == QLatin1String("closed") ? CannedAnswer::closeNow()
                                                                         : CannedAnswer::text("<html>busy</html>");
        const QByteArray read = "/api/interaction/query-raiseHandList";
        for (int k = 0; k < failures; ++k)
            t->shell->api.queueAnswer("GET", read, failed);
        const int readsBefore = t->shell->requestsTo(read);
        if (what == QLatin1String("kick")) {
            roomEvent("kickOutOfChannel", -1);
        } else if (what == QLatin1String("agreement")) {
            roomEvent("agreeRaiseHand", 1);
        } else {
            t->shell->api.setAnswer("GET", read, queueWith(1));
            letEntryReportsRun();
            adapter->slot_IM_ChatRoomBackCodeInfo(10, "");
            answerTheSchoolsReads();
        }
        settle();

        QCOMPARE(published(), 1);
        QCOMPARE(stopped(), onMicAfter ? 0 : 1);
        QCOMPARE(classroom()->isLinkWheat(), onMicAfter);
        QCOMPARE(onMicEntries().contains(QString::fromStdString(kMe)), onMicAfter);
        // Each failed read asked again once, and no more.
        QCOMPARE(t->shell->requestsTo(read), readsBefore + failures + 1);
    }

    // A kick held by a dead link arrives after his next 举手 and the
    // teacher's agreement to it: the room gives it no time, and the school's
    // queue, read on it, still holds him agreed. He stays on the mic.
    void aKickHeldOnADeadLinkAfterHisNewHand()
    {
        buildNet();
        t->shell->api.setAnswer("GET", "/api/interaction/raise-hand", queueWith(0));
        enterTheRoom();
        if (QTest::currentTestFailed())
            return;
        adapter->slot_classRoom_RaiseHand(QString::fromStdString(kMe));
        answerTheSchoolsReads();
        roomEvent("agreeRaiseHand", 1);
        QCOMPARE(published(), 1);
        // Off the mic and 举手 again; the teacher's kick of the first hand is
        // held on the way, and the teacher agrees to the new one.
        adapter->slot_classRoom_StudentDelOnWheat(QString::fromStdString(kMe));
        answerTheSchoolsReads();
        adapter->slot_classRoom_RaiseHand(QString::fromStdString(kMe));
        answerTheSchoolsReads();
        roomEvent("agreeRaiseHand", 1);
        QCOMPARE(published(), 2);
        roomEvent("kickOutOfChannel", 1);

        QVERIFY(classroom()->isLinkWheat());
        QCOMPARE(published(), 2);
        QCOMPARE(stopped(), 1); // his own 下麦 only
        QCOMPARE(onMicEntries().value(QString::fromStdString(kMe), -1), 1);
    }

    // Events read back from the room's archive after an entry are history:
    // an old kick does not take his hand down, an old invitation opens no
    // dialog, an old class over ends nothing.
    void eventsReadBackAfterAnEntryAreHistory()
    {
        buildNet();
        t->shell->api.setAnswer("GET", "/api/interaction/raise-hand", queueWith(0));
        enterTheRoom();
        if (QTest::currentTestFailed())
            return;
        adapter->slot_IM_ChatRoomClassStart(kRoom, 2001, 1, kCourse, "老师", "");
        adapter->slot_classRoom_RaiseHand(QString::fromStdString(kMe));
        answerTheSchoolsReads();
        roomEvent("agreeRaiseHand", 1);
        QCOMPARE(published(), 1);
        const int readsBefore = t->shell->requestsTo("/api/interaction/query-raiseHandList");
        const qint64 anHourAgo = QDateTime::currentMSecsSinceEpoch() - 3600000;
        roomEvent("kickOutOfChannel", -1, anHourAgo, true);
        roomEvent("inviteJoinInChannel", -1, anHourAgo, true);
        roomEvent("classOver", -1, anHourAgo, true);

        QVERIFY(classroom()->isLinkWheat());
        QCOMPARE(stopped(), 0);
        QVERIFY(!invitationShown());
        QVERIFY(!chatLines().contains(QStringLiteral("老师下课了")));
        // Nothing asked of the school for them either.
        QCOMPARE(t->shell->requestsTo("/api/interaction/query-raiseHandList"), readsBefore);
    }

    // An invitation held on a dead link for longer than it lives (the room
    // gives a live message no time): the dialog opens once the queue leaves
    // room for it, and its 确定 refused with 1005 (the school holds no
    // invitation of his) closes the dialog with a word.
    void anInvitationTheSchoolNoLongerHolds()
    {
        enterTheRoomOnTheTestBackend();
        if (QTest::currentTestFailed())
            return;
        MainApapterTestAccess::wireClassroom(*adapter);
        t->shell->api.setAnswer("GET", "/api/interaction/accept-invite",
                                CannedAnswer::json(R"({"status":1005,"msg":"没有上麦邀请"})"));
        roomEvent("inviteJoinInChannel", -1);
        QVERIFY(invitationShown());
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (top->inherits("ActiveOnWheat") && top->isVisible())
                QMetaObject::invokeMethod(top, "slot_agreeOnWheatInvite"); // 确定
        }
        answerTheSchoolsReads();
        QCOMPARE(classesNamed("/api/interaction/accept-invite"), QStringList{QStringLiteral("501/7")});
        LUMO_WAIT_VERIFY(chatLines().contains(QStringLiteral("上麦邀请已失效")), lumo_test::kWaitMs,
                         chatLines().join(QLatin1Char('|')));
        QVERIFY(!invitationShown());
        QCOMPARE(published(), 0);
    }

    // A read of the queue sent before his 举手 and answered after it: the
    // school's answer to the hand stands, and the list keeps his raised hand
    // (the queue is read again, and shows it).
    void aQueueReadOlderThanHisHandKeepsTheHand()
    {
        buildNet();
        t->shell->api.setAnswer("GET", "/api/interaction/query-raiseHandList", queueWith(-1).delayed(600));
        t->shell->api.setAnswer("GET", "/api/interaction/raise-hand", queueWith(0));
        adapter->slot_classRoom_ReqWheatData();
        LUMO_WAIT_COMPARE(t->shell->requestsTo("/api/interaction/query-raiseHandList"), 1, lumo_test::kWaitMs);
        t->shell->api.setAnswer("GET", "/api/interaction/query-raiseHandList", queueWith(0));
        adapter->slot_classRoom_RaiseHand(QString::fromStdString(kMe));
        LUMO_WAIT_COMPARE(t->shell->requestsTo("/api/interaction/query-raiseHandList"), 2, lumo_test::kWaitMs);
        answerTheSchoolsReads();
        QCOMPARE(onMicEntries().value(QString::fromStdString(kMe), -1), 0);
        QVERIFY(MainApapterTestAccess::asksForTheMic(*adapter));
    }

    // The school drops every invitation of a student who leaves its room:
    // entered again after a lost link, the dialog (shown, or still waiting
    // for the queue's answer) is gone, and nothing answers the invitation,
    // neither 确定 nor the countdown's refusal. A link that comes back
    // without a new entry never took him out of the room: the invitation
    // stands, and his 确定 reaches the school.
    void anInvitationEndsWithTheRoomsEntry_data()
    {
        QTest::addColumn<bool>("dialogOpen"); // else heard, its queue read still out
        QTest::addColumn<bool>("enteredAnew");
        QTest::newRow("its dialog open, the room entered anew") << true << true;
        QTest::newRow("heard, waiting for the queue's answer, the room entered anew") << false << true;
        QTest::newRow("its dialog open, the link back without a new entry") << true << false;
    }
    void anInvitationEndsWithTheRoomsEntry()
    {
        QFETCH(bool, dialogOpen);
        QFETCH(bool, enteredAnew);
        enterTheRoomOnTheTestBackend();
        if (QTest::currentTestFailed())
            return;
        MainApapterTestAccess::wireClassroom(*adapter);
        if (dialogOpen) {
            roomEvent("inviteJoinInChannel", -1);
            QVERIFY(invitationShown());
        } else {
            t->shell->api.setAnswer("GET", "/api/interaction/query-raiseHandList", queueWith(-1).delayed(600));
            nim_chatroom::ChatRoomMessage invitation = onMicMessage(kTeacher, "inviteJoinInChannel", kMe, 9100);
            invitation.timetag_ = 0; // live: no time of the server's
            QVERIFY(im().receiveRoomMessage(kRoom, invitation));
            LUMO_WAIT_COMPARE(t->shell->requestsTo("/api/interaction/query-raiseHandList"), 1, lumo_test::kWaitMs);
            QVERIFY(!invitationShown());
        }
        t->shell->api.setAnswer("GET", "/api/interaction/query-raiseHandList", queueWith(-1));
        const int readsBefore = t->shell->requestsTo("/api/interaction/query-raiseHandList");
        roomLinkLostAndBack(enteredAnew);
        answerTheSchoolsReads();
        settle();
        // Either way the queue is read again once he is in the room.
        QVERIFY(t->shell->requestsTo("/api/interaction/query-raiseHandList") > readsBefore);
        QCOMPARE(invitationShown(), !enteredAnew);
        if (!enteredAnew) {
            t->shell->api.setAnswer("GET", "/api/interaction/accept-invite", queueWith(1));
            for (QWidget *top : QApplication::topLevelWidgets()) {
                if (top->inherits("ActiveOnWheat") && top->isVisible())
                    QMetaObject::invokeMethod(top, "slot_agreeOnWheatInvite"); // 确定
            }
        }
        letTheCountdownRun(16);
        answerTheSchoolsReads();
        QCOMPARE(classesNamed("/api/interaction/accept-invite"),
                 enteredAnew ? QStringList() : QStringList{QStringLiteral("501/7")});
        QCOMPARE(classesNamed("/api/interaction/reject-invite"), QStringList());
        QVERIFY(!invitationShown());
    }

    // A read of the queue sent before his 举手 is still out when the room is
    // entered again: its answer (without his hand) is not the truth after
    // the entry, and the entry's own read, answered once it is in, shows
    // his raised hand in the list.
    void aQueueReadOutAtTheRoomsEntry()
    {
        buildNet();
        t->shell->api.setAnswer("GET", "/api/interaction/query-raiseHandList", queueWith(-1).delayed(600));
        t->shell->api.setAnswer("GET", "/api/interaction/raise-hand", queueWith(0));
        adapter->slot_classRoom_ReqWheatData();
        LUMO_WAIT_COMPARE(t->shell->requestsTo("/api/interaction/query-raiseHandList"), 1, lumo_test::kWaitMs);
        adapter->slot_classRoom_RaiseHand(QString::fromStdString(kMe));
        LUMO_WAIT_COMPARE(onMicEntries().value(QString::fromStdString(kMe), -1), 0, lumo_test::kWaitMs);
        // Read again after the entry, the school answers later than the
        // first read.
        t->shell->api.setAnswer("GET", "/api/interaction/query-raiseHandList", queueWith(0).delayed(1200));
        letEntryReportsRun();
        adapter->slot_IM_ChatRoomBackCodeInfo(10, "");
        answerTheSchoolsReads();
        settle();
        QCOMPARE(onMicEntries().value(QString::fromStdString(kMe), -1), 0);
        QVERIFY(MainApapterTestAccess::asksForTheMic(*adapter));
        QCOMPARE(stopped(), 0);
        // The read after the entry went out, and its answer was the one taken.
        QCOMPARE(t->shell->requestsTo("/api/interaction/query-raiseHandList"), 2);
    }

    // An invitation held by a dead link arrives while the class is being
    // left, after his 举手 reached the school and was answered: the school
    // holds the hand in its place, and the leave's out-channel takes that
    // back. No refusal goes for an invitation it no longer holds.
    void anInvitationOfTheClassLeftAfterHisAnsweredHand()
    {
        enterTheRoomOnTheTestBackend();
        if (QTest::currentTestFailed())
            return;
        t->shell->api.setAnswer("GET", "/api/interaction/raise-hand", queueWith(0));
        adapter->slot_classRoom_RaiseHand(QString::fromStdString(kMe));
        answerTheSchoolsReads();
        adapter->slot_classRoom_close();
        QVERIFY(QTest::qWaitFor([] { return im().callCount("nim_chatroom_exit") > 0; }, lumo_test::kWaitMs));
        QVERIFY(im().receiveRoomMessage(kRoom, onMicMessage(kCreator, "inviteJoinInChannel", kMe, 9100)));
        settle();
        answerTheSchoolsReads();
        QCOMPARE(classesNamed("/api/interaction/out-channel"), QStringList{QStringLiteral("501/7")});
        QCOMPARE(classesNamed("/api/interaction/reject-invite"), QStringList());
        QVERIFY(!invitationShown());
    }

    // 举手 before the class's answer, and the answer fails: the hand was the
    // failed class's. The school hears it taken down, and the next class
    // does not inherit it.
    void aFailedClassAnswerAfterTheHand()
    {
        buildNet();
        MainApapterTestAccess::buildHome(*adapter);
        MainApapterTestAccess::wireClassroom(*adapter);
        classroom()->setClassRoomId(0);
        adapter->slot_classRoom_RaiseHand(QString::fromStdString(kMe));
        MainApapterTestAccess::awaitEntryRequest(*adapter, 41);
        adapter->slot_http_GetLiveClassroomChatroomIdFail(8403001, "课程信息获取失败", "m-1", 41);
        QCOMPARE(classesNamed("/api/interaction/out-channel"), QStringList{QStringLiteral("501/7")});

        // The next class, in its room: the agreement is not his.
        YBClassRoomHelp::MyClassInfo lesson;
        lesson.classId = 502;
        lesson.scheduleId = 8;
        lesson.chatRoomId = kRoom;
        classroom()->setClassRoomClassInfo(lesson);
        MainApapterTestAccess::awaitEntryRequest(*adapter, 42);
        NetGateHelper::User_Live_Classroom_Data answer;
        answer.roomInfo.chatroomId = std::to_string(kRoom);
        answer.requestSerial = 42;
        adapter->slot_http_GetLiveClassroomChatroomIdSucc(answer);
        deliver(*adapter, Agree, kRoom, kMe);
        QCOMPARE(published(), 0);
        QVERIFY(!classroom()->isLinkWheat());
    }

    // The class's requests reach the school in the student's order: 举手,
    // then at once 下麦, with the school slow to answer the hand. Each goes
    // after the previous one's answer, so the out-channel cannot overtake it
    // and leave his hand up at the school.
    void theClassRequestsGoInTheStudentsOrder()
    {
        buildNet();
        t->shell->api.setAnswer("GET", "/api/interaction/raise-hand", queueWith(0).delayed(400));
        QStringList answered;
        adapter->setSlotWatcherForTesting([&answered](const char *slot) {
            const QByteArray name(slot);
            webResults += name.startsWith("slot_http_");
            if (name.startsWith("slot_http_"))
                answered << QString::fromLatin1(slot);
            return true;
        });
        adapter->slot_classRoom_RaiseHand(QString::fromStdString(kMe));
        adapter->slot_classRoom_StudentDelOnWheat(QString::fromStdString(kMe));
        QCOMPARE(classroomPaths(2), (QList<QByteArray>{"/api/interaction/raise-hand", "/api/interaction/out-channel"}));
        // The school dealt with them in that order: each answer before the
        // next request.
        QCOMPARE(answered,
                 (QStringList{QStringLiteral("slot_http_RaiseHandSucc"), QStringLiteral("slot_http_OutChannelSucc")}));
    }

    // 举手 pressed before the class's answer, then the class left before that
    // answer came: the school heard the hand for that class, and hears it
    // taken down.
    void aLeaveBetweenTheHandAndTheClassAnswer()
    {
        buildNet();
        MainApapterTestAccess::wireClassroom(*adapter);
        classroom()->setClassRoomId(0);
        adapter->slot_classRoom_RaiseHand(QString::fromStdString(kMe));
        adapter->slot_classRoom_close();
        QCOMPARE(classesNamed("/api/interaction/out-channel"), QStringList{QStringLiteral("501/7")});
    }
};

QTEST_MAIN(OnMicTest)
#include "tst_on_mic.moc"
