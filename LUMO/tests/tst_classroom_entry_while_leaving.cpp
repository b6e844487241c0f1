// The class entered again while its chat room's exit is still on its way.
// The network drops and the student leaves (the lost-room box's 确定, or the
// window's close) while the chat link is dead but not yet known to be, so the
// exit goes out and no answer comes; within a second he presses 进入教室
// again. Until the exit is answered the classroom says that its chat room is
// connecting; once it is (the server back, or the link's loss noticed and the
// link back), the room is entered for real: the teacher among the members,
// his text shown, a raised hand reaching the school and his agreement the
// student. A student who leaves again meanwhile is entered nowhere. And the
// client's end while his place at the school is still to be taken back: what
// the teardown owes the school reaches it, in order and answered, before the
// quit cuts the transfers. Through the real adapter and bridge on the IM test
// backend.

#include "chat_room_events_view.h"
#include "chat_room_join.h"
#include "on_mic_event.h"

#include <msg_bridge/msg_bridge.h>
#include <nim/nim_json.h>
#include <nim/test_backend.h>
#include <test_support/wait_for.h>
#include <widget_kit/my_text_edit.h>

#include <net_gate/net_gate.h>

#include <QElapsedTimer>
#include <QMutex>
#include <QProcess>
#include <QPushButton>
#include <QtTest>

using namespace shell_test;
using namespace chat_room_test;

namespace {

const std::string kTeacher = "9001";
constexpr const char *kRaiseHandPath = "/api/interaction/raise-hand";
constexpr const char *kOutChannelPath = "/api/interaction/out-channel";
constexpr const char *kQueuePath = "/api/interaction/query-raiseHandList";
constexpr const char *kRejectInvitePath = "/api/interaction/reject-invite";
constexpr int kAgreed = 1; // an on-mic entry's status
const QString kConnecting = QStringLiteral("聊天室正在连接中...");
const QString kLostRoomBox = QStringLiteral("您当前网络状态不佳，请重新进入教室");

nim_backend::TestBackend &im()
{
    return nim_backend::TestBackend::instance();
}

// Lets the IM backend and the GUI thread run until nothing moves.
void settle()
{
    for (int round = 0; round < 4; ++round) {
        (void)QTest::qWaitFor([] { return im().waitUntilIdle(0); }, lumo_test::kWaitMs);
        QCoreApplication::processEvents();
    }
}

// The link lost while he is in the class's room, then the IM login back by
// itself; the IM service enters the room again next. Empty when so, else
// what failed.
QString linkLostAndLoggedInAgain()
{
    im().setClientLoginState(2);
    if (!im().linkCondition(kRoom, nim_chatroom::kNIMChatRoomLinkConditionDeadAndRetry))
        return QStringLiteral("the room's lost link was not delivered");
    if (!im().disconnect())
        return QStringLiteral("the IM link's drop was not delivered");
    settle();
    if (!im().relogin(nim::kNIMResSuccess))
        return QStringLiteral("the IM login back was not delivered");
    settle();
    return QString();
}

nim_chatroom::ChatRoomMessage teacherMessage(qint64 room, nim_chatroom::NIMChatRoomMsgType type,
                                             const std::string &body)
{
    static int serial = 0;
    nim_chatroom::ChatRoomMessage message;
    message.room_id_ = room;
    message.from_id_ = kTeacher;
    message.from_nick_ = "王老师";
    message.timetag_ = 1700000000000 + ++serial;
    message.msg_type_ = type;
    message.msg_attach_ = body;
    message.msg_setting_.ext_ = R"({"roleType":1})";
    message.client_msg_id_ = "teacher-" + std::to_string(serial);
    return message;
}

// The classroom's chat input, as the student types into it.
MyTextEdit *chatInput()
{
    return part<MyTextEdit>("textEdit");
}

// The student types `text` and presses 发送.
void typeAndSend(const QString &text)
{
    chatInput()->setPlainText(text);
    part<QPushButton>("pushButton_send")->click();
}

// What the client handed to the chat room, one message a line (its
// attachment and body), in order; with the client message ids.
QStringList textsSent(QStringList *ids = nullptr)
{
    QStringList texts;
    for (const nim_backend::TestBackend::RecordedCall &call : im().calls()) {
        if (call.function != "nim_chatroom_send_msg")
            continue;
        nim_chatroom::ChatRoomMessage message;
        nim_json::chatRoomMessageFromJson(std::any_cast<nim_api::ChatRoomSendArgs>(call.args).msg_json, message);
        texts << QString::fromStdString(message.msg_attach_ + " " + message.msg_body_);
        if (ids != nullptr)
            *ids << QString::fromStdString(message.client_msg_id_);
    }
    return texts;
}

bool teacherListed()
{
    for (const QString &row : memberRows()) {
        if (row.startsWith(QString::fromStdString(kTeacher) + QLatin1Char(' ')))
            return true;
    }
    return false;
}

// The school's word on the one student, kept by the demo school's rules: a
// raised hand waits in the queue (in place of an invitation), the teacher's
// agreement or invitation changes it, the refusal drops an invitation, the
// out-channel takes him out whatever he was. Applied as each request arrives,
// answered with the queue.
struct SchoolSeat
{
    QMutex lock;
    QString held; // "", "waiting", "agreed", "invited"
    QList<QByteArray> received;
    bool refusalHeard = false;
    // How long it takes to answer, as a school across a real network does.
    int answerAfterMs = 0;

    CannedAnswer take(const lumo_test::RecordedRequest &request)
    {
        QMutexLocker guard(&lock);
        if (request.path.startsWith("/api/interaction/"))
            received << request.path;
        if (request.path == kRaiseHandPath) {
            held = QStringLiteral("waiting");
        } else if (request.path == kOutChannelPath) {
            held.clear();
        } else if (request.path == kRejectInvitePath && held == QLatin1String("invited")) {
            held.clear();
            refusalHeard = true;
        }
        QByteArray list;
        if (held == QLatin1String("waiting") || held == QLatin1String("agreed"))
            list = R"({"accid":)" + QByteArray::fromStdString(kMe) + R"(,"nickname":"小林","status":)" +
                   (held == QLatin1String("waiting") ? "0" : "1") + "}";
        return CannedAnswer::json(R"({"status":0,"data":{"raiseHandList":[)" + list + "]}}").delayed(answerAfterMs);
    }
    QString heldNow()
    {
        QMutexLocker guard(&lock);
        return held;
    }
    void teacherSets(const QString &place)
    {
        QMutexLocker guard(&lock);
        held = place;
    }
};

} // namespace

class ClassroomEntryWhileLeavingTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<AdapterInClass> t;
    MainApapter *adapter = nullptr;

    MsgBridge *bridge() const { return MainApapterTestAccess::im(*adapter); }

    // The classroom's chat room asked for as the entry answer asks for it
    // (the class's teacher named), then entered on the backend.
    QString enterChatRoom(qint64 room)
    {
        bridge()->ChatRoom_SetPrivilegedAccounts({kTeacher});
        MainApapterTestAccess::enterChatRoom(*adapter, room, false);
        return enteredWithTeacher(room);
    }

    // Once the client asks the backend to enter `room`: the room entered, its
    // members (the teacher) listed. Empty when so, else what failed.
    QString enteredWithTeacher(qint64 room) { return enteredWithTeacher(room, chat_room_join::entered(room, kMe)); }
    // The same, with the room's answer `how` (what it says of his voice).
    QString enteredWithTeacher(qint64 room, const nim_api::EnterResult &how)
    {
        if (!QTest::qWaitFor([] { return im().callCount("nim_chatroom_enter") > 0; }, lumo_test::kWaitMs))
            return QStringLiteral("no entry into room %1 was made; the chat side's last line '%2'")
                .arg(room)
                .arg(chatLines().value(chatLines().size() - 1));
        const qint64 entered = im().lastArgs<nim_api::RoomArgs>("nim_plugin_chatroom_request_enter_async").room_id;
        if (entered != room || im().callCount("nim_plugin_chatroom_request_enter_async") != 1)
            return QStringLiteral("%1 entries, the last into room %2 instead of %3")
                .arg(im().callCount("nim_plugin_chatroom_request_enter_async"))
                .arg(entered)
                .arg(room);
        im().enterStep(how);
        settle();
        // The two member pages the classroom asks for once in the room.
        nim_chatroom::ChatRoomMemberInfo teacher;
        teacher.room_id_ = room;
        teacher.account_id_ = kTeacher;
        teacher.nick_ = "王老师";
        teacher.state_ = 1;
        teacher.type_ = nim_chatroom::kNIMChatRoomMemberTypeManager;
        im().answer("nim_chatroom_get_members_online_async", nim_api::MembersResult{room, 200, {teacher}});
        im().answer("nim_chatroom_get_members_online_async", nim_api::MembersResult{room, 200, {}});
        settle();
        if (!teacherListed())
            return QStringLiteral("no teacher among the members %1").arg(memberRows().join(QLatin1String(", ")));
        if (!chatLines().value(chatLines().size() - 1).contains(QStringLiteral("聊天室连接成功")))
            return QStringLiteral("the chat side does not say it is connected: %1")
                .arg(chatLines().join(QLatin1String(" | ")));
        if (!dropOutText().isEmpty())
            return QStringLiteral("the drop-out page shows '%1'").arg(dropOutText());
        return QString();
    }

private slots:
    void init()
    {
        t = std::make_unique<AdapterInClass>();
        adapter = t->adapter;
        t->shell->api.setDefaultAnswer(CannedAnswer::json(R"({"status":0,"data":{"raiseHandList":[]}})"));
        MainApapterTestAccess::buildNet(*adapter);
        // The classroom's requests (发送 among them) reach the adapter.
        MainApapterTestAccess::wireClassroom(*adapter);
        im().reset();
        MainApapterTestAccess::buildIm(*adapter);
        QVERIFY(bridge());
        im().scriptLogin(nim::kNIMResSuccess);
        QCOMPARE(bridge()->Login_DoLogin(kMe, "pw"), 200);
        QVERIFY(QTest::qWaitFor([] { return im().clientLoginState() == 1; }, lumo_test::kWaitMs));
        settle();
        im().clearLoginScript();
        im().scriptRequestEnter(200, "enter-token");
    }

    void cleanup()
    {
        t.reset();
        adapter = nullptr;
        im().reset();
    }

    // The classroom says that its chat room is connecting once per entry,
    // from the moment it asks for the room until the room is entered, also
    // when the entry waits for the exit of the room left.
    void connectingSaidOnce_data()
    {
        QTest::addColumn<bool>("enteredAgain");
        QTest::newRow("first entry") << false;
        QTest::newRow("entered again before the exit's answer") << true;
    }
    void connectingSaidOnce()
    {
        QFETCH(bool, enteredAgain);
        if (enteredAgain) {
            const QString first = enterChatRoom(kRoom);
            QVERIFY2(first.isEmpty(), qPrintable(first));
            adapter->slot_classRoom_close();
            settle();
            im().clearCalls();
            openClass();
            classroom()->setClassRoomId(kRoom);
        }
        const int before = chatLines().size();
        bridge()->ChatRoom_SetPrivilegedAccounts({kTeacher});
        MainApapterTestAccess::enterChatRoom(*adapter, kRoom, false);
        settle();
        if (enteredAgain) {
            nim_api::ExitResult left;
            left.room_id = kRoom;
            left.error_code = 200;
            left.exit_reason = nim_chatroom::kNIMChatRoomExitReasonExit;
            QVERIFY(im().exitRoom(left));
            settle();
        }
        const QString entered = enteredWithTeacher(kRoom);
        QVERIFY2(entered.isEmpty(), qPrintable(entered));
        const QStringList lines = chatLines().mid(before);
        QCOMPARE(lines.filter(kConnecting).size(), 1);
    }

    // A text typed while the classroom says its chat room is connecting (the
    // room left still reading as entered, as with a backend that takes the
    // exit on its own thread) is neither sent nor shown as sent: it stays in
    // the input box, and the classroom goes on saying, once, that its chat
    // room is connecting; no room is lost.
    void textWhileConnecting()
    {
        const QString first = enterChatRoom(kRoom);
        QVERIFY2(first.isEmpty(), qPrintable(first));
        im().setHandler("nim_chatroom_exit", [](nim_backend::Call &) {});
        adapter->slot_classRoom_close();
        settle();
        im().clearCalls();
        openClass();
        classroom()->setClassRoomId(kRoom);
        MainApapterTestAccess::enterChatRoom(*adapter, kRoom, false);
        settle();
        QVERIFY(chatLines().value(chatLines().size() - 1).contains(kConnecting));
        const QString text = QStringLiteral("老师我听不到");
        typeAndSend(text);
        QCOMPARE(chatInput()->toPlainText(), text);
        QString extension;
        adapter->slot_classRoom_SendTextMsg(QString(), text, extension);
        QMap<QString, QString> mentions{{QString::fromStdString(kTeacher), QStringLiteral("王老师")}};
        QString uuid;
        adapter->slot_classRoom_SendSpecialTextMsg(QString(), QStringLiteral("@王老师 ") + text, mentions, uuid, true);
        settle();
        QCOMPARE(im().callCount("nim_chatroom_send_msg"), 0);
        QVERIFY2(!chatLines().join(QLatin1Char('\n')).contains(text),
                 qPrintable(chatLines().join(QLatin1String(" | "))));
        QCOMPARE(dropOutText(), QString());
        QCOMPARE(chatLines().filter(kConnecting).size(), 1);
        QCOMPARE(chatInput()->toPlainText(), text);
    }

    // While the room he wants is not entered, the classroom says once that
    // its chat room is connecting: on the first entry while the chat server
    // does not answer, and while the IM service enters the room again after
    // a lost link. A text sent meanwhile stays in the input box, unsent, and
    // goes once the room is entered; the drop-out page never shows.
    void connectingUntilTheRoomIsEntered_data()
    {
        QTest::addColumn<bool>("linkLost");
        QTest::newRow("first entry, the chat server silent") << false;
        QTest::newRow("link lost, the room entered again by the IM service") << true;
    }
    void connectingUntilTheRoomIsEntered()
    {
        QFETCH(bool, linkLost);
        int before = chatLines().size();
        if (linkLost) {
            const QString first = enterChatRoom(kRoom);
            QVERIFY2(first.isEmpty(), qPrintable(first));
            before = chatLines().size();
            im().clearCalls();
            im().setClientLoginState(2);
            QVERIFY(im().linkCondition(kRoom, nim_chatroom::kNIMChatRoomLinkConditionDeadAndRetry));
            QVERIFY(im().disconnect());
        } else {
            im().setHandler("nim_plugin_chatroom_request_enter_async", nullptr); // no answer comes
            bridge()->ChatRoom_SetPrivilegedAccounts({kTeacher});
            MainApapterTestAccess::enterChatRoom(*adapter, kRoom, false);
        }
        settle();
        QCOMPARE(chatLines().mid(before).filter(kConnecting).size(), 1);
        QCOMPARE(dropOutText(), QString());

        const QString text = QStringLiteral("老师我听不到");
        typeAndSend(text);
        QString extension;
        adapter->slot_classRoom_SendTextMsg(QString(), QStringLiteral("1"), extension); // the "+1" button
        settle();
        QCOMPARE(textsSent(), QStringList());
        QCOMPARE(chatInput()->toPlainText(), text);
        QVERIFY2(!chatLines().join(QLatin1Char('\n')).contains(text),
                 qPrintable(chatLines().join(QLatin1String(" | "))));
        QCOMPARE(chatLines().mid(before).filter(kConnecting).size(), 1);
        QCOMPARE(dropOutText(), QString());

        // The room answers: entered, and the text goes by itself, once.
        if (linkLost) {
            QVERIFY(im().relogin(nim::kNIMResSuccess));
            settle();
            im().enterStep(chat_room_join::entered(kRoom, kMe));
        } else {
            QVERIFY(im().answer("nim_plugin_chatroom_request_enter_async",
                                nim_api::RequestEnterResult{200, "enter-token"}));
            QVERIFY(QTest::qWaitFor([] { return im().callCount("nim_chatroom_enter") > 0; }, lumo_test::kWaitMs));
            im().enterStep(chat_room_join::entered(kRoom, kMe));
        }
        settle();
        // "Connected", then his text under it.
        const QStringList lines = chatLines();
        QVERIFY2(lines.value(lines.size() - 2).contains(QStringLiteral("聊天室连接成功")) &&
                     lines.value(lines.size() - 1).contains(text),
                 qPrintable(lines.join(QLatin1String(" | "))));
        QCOMPARE(chatLines().mid(before).filter(kConnecting).size(), 1);
        QCOMPARE(textsSent().size(), 1);
        QVERIFY2(textsSent().first().contains(text), qPrintable(textsSent().first()));
        QCOMPARE(chatInput()->toPlainText(), QString());
        QCOMPARE(chatLines().filter(text).size(), 1);
        // Entered again later (the link lost and back), nothing goes twice.
        const QString back = linkLostAndLoggedInAgain();
        QVERIFY2(back.isEmpty(), qPrintable(back));
        im().enterStep(chat_room_join::entered(kRoom, kMe));
        settle();
        QCOMPARE(textsSent().size(), 1);
    }

    // Every entry of the room reads the queue once, the classroom's own
    // request for its on-mic list included.
    void oneQueueReadPerEntry()
    {
        t->shell->api.clearRequests();
        const QString entered = enterChatRoom(kRoom);
        QVERIFY2(entered.isEmpty(), qPrintable(entered));
        QVERIFY(NetGate::waitForRequestsForTesting(lumo_test::kWaitMs));
        QCOMPARE(t->shell->requestsTo(kQueuePath), 1);
        // The link drops and the IM service enters the room again.
        const QString back = linkLostAndLoggedInAgain();
        QVERIFY2(back.isEmpty(), qPrintable(back));
        t->shell->api.clearRequests();
        im().enterStep(chat_room_join::entered(kRoom, kMe));
        settle();
        QVERIFY(chatLines().value(chatLines().size() - 1).contains(QStringLiteral("聊天室连接成功")));
        QVERIFY(NetGate::waitForRequestsForTesting(lumo_test::kWaitMs));
        QCOMPARE(t->shell->requestsTo(kQueuePath), 1);
    }

    // What the room says of his voice as he enters it is shown, whatever the
    // classroom showed before: a mute set or lifted while he was out of the
    // room. Muted, 发送 and 举手 are disabled and the input says why.
    void voiceAsTheRoomSaysAtTheEntry_data()
    {
        QTest::addColumn<QString>("before");   // "", "me muted", "room muted"
        QTest::addColumn<bool>("roomMutesMe"); // the room's word at the entry
        QTest::addColumn<bool>("roomMutesAll");
        QTest::addColumn<QString>("input"); // what the input box says; empty: free
        const QString me = QStringLiteral("您已被管理员禁言");
        const QString all = QStringLiteral("教室已被禁言");
        QTest::newRow("muted while out") << "" << true << false << me;
        QTest::newRow("whole room muted while out") << "" << false << true << all;
        QTest::newRow("his mute lifted while out") << "me muted" << false << false << QString();
        QTest::newRow("whole-room mute lifted while out") << "room muted" << false << false << QString();
        QTest::newRow("whole room still muted") << "room muted" << true << false << all;
        QTest::newRow("free, and free") << "" << false << false << QString();
    }
    void voiceAsTheRoomSaysAtTheEntry()
    {
        QFETCH(QString, before);
        QFETCH(bool, roomMutesMe);
        QFETCH(bool, roomMutesAll);
        QFETCH(QString, input);
        classroom()->setClassRoomRaiseHandEnable(true);
        if (before == QLatin1String("me muted"))
            classroom()->setChatRoomOneMemberMute(QString::fromStdString(kTeacher), QStringLiteral("王老师"),
                                                  QString::fromStdString(kMe), QStringLiteral("小林"), true);
        else if (before == QLatin1String("room muted"))
            classroom()->setChatRoomAllMemberMute(true);
        nim_api::EnterResult how = chat_room_join::entered(kRoom, kMe);
        how.my_info.is_muted_ = roomMutesMe;
        how.info.mute_all_ = roomMutesAll ? 1 : 0;
        bridge()->ChatRoom_SetPrivilegedAccounts({kTeacher});
        MainApapterTestAccess::enterChatRoom(*adapter, kRoom, false);
        const QString entered = enteredWithTeacher(kRoom, how);
        QVERIFY2(entered.isEmpty(), qPrintable(entered));
        const bool free = input.isEmpty();
        QCOMPARE(part<QPushButton>("pushButton_send")->isEnabled(), free);
        QCOMPARE(part<QPushButton>("pushButton_raiseHand")->isEnabled(), free);
        QCOMPARE(chatInput()->isEnabled(), free);
        if (!free)
            QCOMPARE(chatInput()->toPlainText(), input);
    }

    // A text the room does not take is shown refused in the chat, not like a
    // sent one; a taken one stays as it is.
    void refusedTextShownRefused_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("mark");
        QTest::newRow("taken") << 200 << QString();
        QTest::newRow("muted in the room (403)") << 403 << QStringLiteral("发送失败：您已被禁言");
        QTest::newRow("the link went (415)") << 415 << QStringLiteral("发送失败");
    }
    void refusedTextShownRefused()
    {
        QFETCH(int, answer);
        QFETCH(QString, mark);
        const QString entered = enterChatRoom(kRoom);
        QVERIFY2(entered.isEmpty(), qPrintable(entered));
        const QString text = QStringLiteral("老师好");
        typeAndSend(text);
        settle();
        QStringList ids;
        QCOMPARE(textsSent(&ids).size(), 1);
        nim_chatroom::ChatRoomMessage sent;
        sent.room_id_ = kRoom;
        sent.msg_type_ = nim_chatroom::kNIMChatRoomMsgTypeText;
        sent.client_msg_id_ = ids.first().toStdString();
        QVERIFY(im().roomSendAck(kRoom, answer, sent));
        settle();
        const QStringList rows = chatLines().filter(text);
        QCOMPARE(rows.size(), 1);
        if (mark.isEmpty())
            QVERIFY2(!rows.first().contains(QStringLiteral("发送失败")), qPrintable(rows.first()));
        else
            QVERIFY2(rows.first().endsWith(mark), qPrintable(rows.first()));
    }

    // The client ends by the tray menu's 退出 or by 退出当前账号 while the
    // student has a hand up, an invitation open or the mic: after the
    // application's own quit (its aboutToQuit, which cuts every transfer
    // still running), the school holds nothing of him, and an invitation was
    // refused before his out-channel, as the teacher must hear it. A quit
    // happens once in a process, so each row runs in a process of its own.
    void leaveAtQuitReachesTheSchool_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<QString>("place");
        for (const char *road : {"tray quit", "sign out"}) {
            for (const char *place : {"hand up", "invited", "agreed", "invited as he leaves the mic"})
                QTest::addRow("%s, %s", road, place) << road << place;
        }
    }
    void leaveAtQuitReachesTheSchool()
    {
        QFETCH(QString, road);
        QFETCH(QString, place);
        if (!qEnvironmentVariableIsSet("LUMO_QUIT_IN_THIS_PROCESS")) {
            QProcess row;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("LUMO_QUIT_IN_THIS_PROCESS"), QStringLiteral("1"));
            row.setProcessEnvironment(environment);
            row.setProcessChannelMode(QProcess::MergedChannels);
            row.start(QCoreApplication::applicationFilePath(),
                      {QStringLiteral("leaveAtQuitReachesTheSchool:") + QString::fromLatin1(QTest::currentDataTag())});
            QVERIFY(row.waitForStarted());
            const bool ended = row.waitForFinished(120000);
            const QByteArray output = row.readAll();
            QVERIFY2(ended, output.constData());
            // The row's own failure lines, short enough for the report.
            QByteArray failures;
            for (const QByteArray &line : output.split('\n')) {
                if (line.startsWith("FAIL!") || line.contains("Actual") || line.contains("Expected") ||
                    line.contains("Loc:") || line.contains("Sanitizer"))
                    failures += line.trimmed() + '\n';
            }
            QVERIFY2(row.exitStatus() == QProcess::NormalExit && row.exitCode() == 0, failures.constData());
            QVERIFY2(output.contains("PASS   : ClassroomEntryWhileLeavingTest::leaveAtQuitReachesTheSchool("),
                     output.constData());
            return;
        }

        const QString entered = enterChatRoom(kRoom);
        QVERIFY2(entered.isEmpty(), qPrintable(entered));
        auto school = std::make_shared<SchoolSeat>();
        t->shell->api.setResponder([school](const lumo_test::RecordedRequest &request) -> std::optional<CannedAnswer> {
            return school->take(request);
        });
        QSignalSpy outAnswered(MainApapterTestAccess::net(*adapter), &NetGate::signal_http_OutChannelSucc);
        QSignalSpy refusalAnswered(MainApapterTestAccess::net(*adapter),
                                   &NetGate::signal_http_StudentRefuseWheatInviteSucc);
        const QString me = QString::fromStdString(kMe);
        const auto teacherSays = [](const char *type) {
            return im().receiveRoomMessage(
                kRoom, teacherMessage(kRoom, nim_chatroom::kNIMChatRoomMsgTypeCustom, onMicAttachment(type, kMe)));
        };
        if (place == QLatin1String("invited")) {
            school->teacherSets(QStringLiteral("invited"));
            QVERIFY(teacherSays("inviteJoinInChannel"));
            settle();
            LUMO_WAIT_VERIFY(invitationShown(), lumo_test::kWaitMs, QStringLiteral("no invitation's dialog"));
        } else {
            adapter->slot_classRoom_RaiseHand(me);
            LUMO_WAIT_COMPARE(school->heldNow(), QStringLiteral("waiting"), lumo_test::kWaitMs);
            if (place != QLatin1String("hand up")) {
                school->teacherSets(QStringLiteral("agreed"));
                QVERIFY(teacherSays("agreeRaiseHand"));
                settle();
                LUMO_WAIT_COMPARE(onMicEntries().value(me, -1), kAgreed, lumo_test::kWaitMs);
            }
        }
        // Every answer the student's place waited for is in.
        QVERIFY(NetGate::waitForRequestsForTesting(lumo_test::kWaitMs));
        QCoreApplication::processEvents();
        if (place == QLatin1String("invited as he leaves the mic")) {
            // 下麦 reaches a slow school, whose teacher invites him right after:
            // the invitation is heard while his out-channel is on its way,
            // so the leave's refusal and out-channel both wait behind it.
            {
                QMutexLocker guard(&school->lock);
                school->answerAfterMs = 250;
            }
            adapter->slot_classRoom_StudentDelOnWheat(me);
            LUMO_WAIT_COMPARE(school->heldNow(), QString(), lumo_test::kWaitMs);
            // The room hears him off, as the school has the teacher say it.
            QVERIFY(teacherSays("newOutChannel"));
            school->teacherSets(QStringLiteral("invited"));
            QVERIFY(teacherSays("inviteJoinInChannel"));
            settle();
        }

        // From now on the school takes its time: the client must wait for its
        // answers, not only hand the requests over.
        {
            QMutexLocker guard(&school->lock);
            school->answerAfterMs = 250;
        }
        bool quitting = false;
        connect(qApp, &QCoreApplication::aboutToQuit, this, [&quitting] { quitting = true; });
        t->tips->answer = true; // 确定 in the road's question
        QTimer::singleShot(0, adapter, [this, road] {
            if (road == QLatin1String("tray quit"))
                adapter->slot_TrayIcon_appQuit();
            else
                adapter->slot_HomeFrame_LogoutCurrentAccount();
        });
        QCOMPARE(QCoreApplication::exec(), 0);
        QVERIFY(quitting);
        QVERIFY(MainApapterTestAccess::tornDown(*adapter));

        QMutexLocker guard(&school->lock);
        const QByteArray received = school->received.join(' ');
        QVERIFY2(school->held.isEmpty(), qPrintable(school->held + QStringLiteral(" after ") + received));
        // His out-channel is the school's last word of him; an invitation was
        // refused before it.
        QVERIFY2(!school->received.isEmpty() && school->received.last() == kOutChannelPath, received.constData());
        const bool invited = place.startsWith(QLatin1String("invited"));
        QVERIFY2(school->refusalHeard == invited, received.constData());
        // Each was answered before the end.
        QCOMPARE(outAnswered.size(), school->received.count(kOutChannelPath));
        QCOMPARE(refusalAnswered.size(), school->received.count(kRejectInvitePath));
        if (invited)
            QVERIFY2(school->received.indexOf(kRejectInvitePath) < school->received.lastIndexOf(kOutChannelPath),
                     received.constData());
    }

    // The client ends while his raise-hand is on its way and the leave's
    // out-channel waits behind it: the out-channel goes after the raise-hand
    // is answered, or after a bounded wait (a second) for an answer that does
    // not come in time, never before it.
    void teardownSendsTheLineAfterTheAnswer_data()
    {
        QTest::addColumn<int>("answerAfterMs");
        // The out-channel's arrival after the raise-hand's, in bounds.
        QTest::addColumn<int>("outAfterAtLeastMs");
        QTest::addColumn<int>("outBeforeMs");
        QTest::newRow("raise-hand answered") << 400 << 400 << 2400;
        QTest::newRow("raise-hand answered too late") << 4000 << 900 << 3900;
    }
    void teardownSendsTheLineAfterTheAnswer()
    {
        QFETCH(int, answerAfterMs);
        QFETCH(int, outAfterAtLeastMs);
        QFETCH(int, outBeforeMs);
        const QString entered = enterChatRoom(kRoom);
        QVERIFY2(entered.isEmpty(), qPrintable(entered));
        struct Arrivals
        {
            QMutex lock;
            QElapsedTimer clock;
            QMap<QByteArray, qint64> atMs;
        };
        auto arrivals = std::make_shared<Arrivals>();
        arrivals->clock.start();
        const CannedAnswer raised =
            CannedAnswer::json(R"({"status":0,"data":{"raiseHandList":[{"accid":1001,"status":0}]}})")
                .delayed(answerAfterMs);
        t->shell->api.setResponder([arrivals, raised](const lumo_test::RecordedRequest &request) {
            QMutexLocker guard(&arrivals->lock);
            if (!arrivals->atMs.contains(request.path))
                arrivals->atMs.insert(request.path, arrivals->clock.elapsed());
            return request.path == kRaiseHandPath ? std::optional<CannedAnswer>(raised) : std::nullopt;
        });
        const auto arrivedAt = [arrivals](const char *path) {
            QMutexLocker guard(&arrivals->lock);
            return arrivals->atMs.value(path, -1);
        };
        adapter->slot_classRoom_RaiseHand(QString::fromStdString(kMe));
        LUMO_WAIT_VERIFY(arrivedAt(kRaiseHandPath) >= 0, lumo_test::kWaitMs, QStringLiteral("no raise-hand"));
        adapter->slot_classRoom_close();
        MainApapterTestAccess::releaseAll(*adapter);
        LUMO_WAIT_VERIFY(arrivedAt(kOutChannelPath) >= 0, lumo_test::kWaitMs, QStringLiteral("no out-channel"));
        const qint64 gap = arrivedAt(kOutChannelPath) - arrivedAt(kRaiseHandPath);
        QVERIFY2(gap >= outAfterAtLeastMs, qPrintable(QStringLiteral("the out-channel went %1 ms after").arg(gap)));
        QVERIFY2(gap < outBeforeMs, qPrintable(QStringLiteral("the out-channel went %1 ms after").arg(gap)));
    }

    // A school that answers none of the class's requests holds the client's
    // end no longer than the teardown's bound: his raise-hand on its way is
    // given the shorter wait, the out-channel goes after it and is waited for
    // until the bound, and the teardown goes on.
    void teardownEndsWithinItsBound()
    {
        constexpr int kBoundMs = 1200;
        constexpr int kAnswerWaitMs = 400;
        const QString entered = enterChatRoom(kRoom);
        QVERIFY2(entered.isEmpty(), qPrintable(entered));
        MainApapterTestAccess::setClassRequestsBound(*adapter, kBoundMs, kAnswerWaitMs);
        t->shell->api.setResponder([](const lumo_test::RecordedRequest &request) -> std::optional<CannedAnswer> {
            if (request.path == kRaiseHandPath || request.path == kOutChannelPath)
                return CannedAnswer::json(R"({"status":0,"data":{"raiseHandList":[]}})").delayed(kBoundMs + 1500);
            return std::nullopt;
        });
        adapter->slot_classRoom_RaiseHand(QString::fromStdString(kMe));
        LUMO_WAIT_COMPARE(t->shell->requestsTo(kRaiseHandPath), 1, lumo_test::kWaitMs);
        adapter->slot_classRoom_close();
        QElapsedTimer teardown;
        teardown.start();
        MainApapterTestAccess::releaseAll(*adapter);
        const qint64 tookMs = teardown.elapsed();
        QCOMPARE(t->shell->requestsTo(kOutChannelPath), 1);
        QVERIFY2(tookMs >= kBoundMs - 50 && tookMs < kBoundMs + 800,
                 qPrintable(QStringLiteral("the teardown took %1 ms").arg(tookMs)));
    }

    void enteredAgainBeforeTheExitAnswer_data()
    {
        QTest::addColumn<QString>("road");       // how the class is left: "box" or "close"
        QTest::addColumn<QString>("exitAnswer"); // "server back", or "link lost" (noticed, then back)
        QTest::addColumn<QString>("meanwhile");  // "", "left again", or "another class"
        for (const char *road : {"box", "close"}) {
            for (const char *exitAnswer : {"server back", "link lost"}) {
                QTest::addRow("%s, %s", road, exitAnswer) << road << exitAnswer << QString();
                QTest::addRow("%s, %s, left again", road, exitAnswer) << road << exitAnswer << "left again";
            }
        }
        QTest::newRow("close, server back, another class") << "close"
                                                           << "server back"
                                                           << "another class";
        QTest::newRow("box, link lost, another class") << "box"
                                                       << "link lost"
                                                       << "another class";
    }
    void enteredAgainBeforeTheExitAnswer()
    {
        QFETCH(QString, road);
        QFETCH(QString, exitAnswer);
        QFETCH(QString, meanwhile);
        const QString first = enterChatRoom(kRoom);
        QVERIFY2(first.isEmpty(), qPrintable(first));

        // The network drops; the student leaves before the chat link is known
        // lost. The exit goes out and its answer does not come.
        im().clearCalls();
        t->tips->answer = true;
        if (road == QLatin1String("box")) {
            adapter->slot_StreamResident_RoomDisconnect();
            QCOMPARE(t->tips->shown.size(), 1);
            QCOMPARE(t->tips->shown.first().message, kLostRoomBox);
        } else {
            adapter->slot_classRoom_close();
        }
        settle();
        QCOMPARE(classroom()->getClassRoomClassId(), qint64(0));
        QCOMPARE(im().callCount("nim_chatroom_exit"), 1);
        QVERIFY(!teacherListed());

        // 进入教室 again at once: the classroom is open and says that its chat
        // room is connecting.
        const qint64 room = meanwhile == QLatin1String("another class") ? kOtherRoom : kRoom;
        openClass();
        classroom()->setClassRoomId(room);
        bridge()->ChatRoom_SetPrivilegedAccounts({kTeacher});
        MainApapterTestAccess::enterChatRoom(*adapter, room, false);
        settle();
        const QStringList lines = chatLines();
        QVERIFY2(!lines.isEmpty() && lines.last().contains(kConnecting), qPrintable(lines.join(QLatin1String(" | "))));
        if (meanwhile == QLatin1String("left again")) {
            adapter->slot_classRoom_close();
            settle();
        }

        // The exit is answered: the server answers it, or the link's loss
        // answers it and the link comes back.
        nim_api::ExitResult left;
        left.room_id = kRoom;
        left.error_code = 200;
        left.exit_reason = nim_chatroom::kNIMChatRoomExitReasonExit;
        if (exitAnswer == QLatin1String("link lost")) {
            im().setClientLoginState(2);
            QVERIFY(im().exitRoom(left));
            QVERIFY(im().disconnect());
            settle();
            QCOMPARE(im().callCount("nim_plugin_chatroom_request_enter_async"), 0);
            QVERIFY(im().relogin(nim::kNIMResSuccess));
        } else {
            QVERIFY(im().exitRoom(left));
        }
        settle();

        if (meanwhile == QLatin1String("left again")) {
            QCOMPARE(im().callCount("nim_plugin_chatroom_request_enter_async"), 0);
            QCOMPARE(classroom()->getClassRoomClassId(), qint64(0));
            return;
        }
        // The entry that waited is carried out, once.
        const QString entered = enteredWithTeacher(room);
        QVERIFY2(entered.isEmpty(), qPrintable(entered));

        // His text shows; 举手 reaches the school and his agreement the student.
        QVERIFY(
            im().receiveRoomMessage(room, teacherMessage(room, nim_chatroom::kNIMChatRoomMsgTypeText, "大家回来了吗")));
        settle();
        QVERIFY2(chatLines().join(QLatin1Char('\n')).contains(QStringLiteral("大家回来了吗")),
                 qPrintable(chatLines().join(QLatin1String(" | "))));
        adapter->slot_classRoom_RaiseHand(QString::fromStdString(kMe));
        LUMO_WAIT_COMPARE(t->shell->requestsTo(kRaiseHandPath), 1, lumo_test::kWaitMs);
        // The school's queue, read on the agreement, holds him agreed.
        t->shell->api.setAnswer("GET", "/api/interaction/query-raiseHandList",
                                CannedAnswer::json(R"({"status":0,"data":{"raiseHandList":[{"accid":)" +
                                                   QByteArray::fromStdString(kMe) +
                                                   R"(,"nickname":"小林","status":1}]}})"));
        QVERIFY(im().receiveRoomMessage(room, teacherMessage(room, nim_chatroom::kNIMChatRoomMsgTypeCustom,
                                                             onMicAttachment("agreeRaiseHand", kMe))));
        settle();
        LUMO_WAIT_COMPARE(onMicEntries().value(QString::fromStdString(kMe), -1), kAgreed, lumo_test::kWaitMs);
    }
};

QTEST_MAIN(ClassroomEntryWhileLeavingTest)
#include "tst_classroom_entry_while_leaving.moc"
