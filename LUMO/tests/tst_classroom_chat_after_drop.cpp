// The class entered again after a network drop. The lost-room box comes
// while the chat link is already dead but not yet known to be (the server
// hangs; the keep-alive has not noticed), and its 确定 closes the class; the
// link comes back and the student enters the class again, or he enters again
// at once, while the room's exit is still unanswered. The chat room must be
// entered for real: the member list holds the teacher, the teacher's text
// shows, and the teacher's agreement to the raised hand puts the student on
// the mic. Through the real adapter on the XMPP IM backend and a private
// Prosody that hangs (SIGSTOP) and goes on again; the teacher is a peer on a
// backend of its own.

#include "chat_room_events_view.h"
#include "on_mic_event.h"
#include "xmpp_peer.h"

#include <msg_bridge/msg_bridge.h>
#include <nim/nim_json.h>
#include <nim/nim_sdk.h>
#include <test_support/wait_for.h>

#include <QSignalSpy>
#include <QtTest>

using namespace shell_test;
using namespace chat_room_test;
using namespace xmpp_test;

namespace {

const std::string kTeacher = "9001";
const QString kPassword = QStringLiteral("im-pw"); // the chat password of both
constexpr const char *kRaiseHandPath = "/api/interaction/raise-hand";
constexpr int kSignedIn = 1; // the IM client's login state
constexpr int kAgreed = 1;   // an on-mic entry's status

// The IM login's result belongs to the sign-in (it goes on to the home
// window, which this test does not build): not run here.
bool runsHere(const char *slot)
{
    return qstrcmp(slot, "slot_IM_LoginCallback") != 0;
}

} // namespace

class ClassroomChatAfterDropTest : public QObject
{
    Q_OBJECT

    ProsodyServer server;
    std::unique_ptr<Peer> teacher;
    std::unique_ptr<AdapterInClass> t;
    MainApapter *adapter = nullptr;
    int serial = 0;

    MsgBridge *bridge() const { return MainApapterTestAccess::im(*adapter); }

    void teacherSends(nim_chatroom::NIMChatRoomMsgType type, const std::string &attach)
    {
        nim_chatroom::ChatRoomMessage m;
        m.msg_type_ = type;
        m.client_msg_id_ = "teacher-" + std::to_string(++serial);
        m.msg_attach_ = attach;
        m.msg_setting_.ext_ = R"({"roleType":1})";
        teacher->call<nim_api::ChatRoomSendArgs, nim_api::NoResult>(
            "nim_chatroom_send_msg", nim_api::ChatRoomSendArgs{kRoom, nim_json::chatRoomMessageToJson(m)});
    }

    static bool teacherListed()
    {
        for (const QString &row : memberRows()) {
            if (row.startsWith(QString::fromStdString(kTeacher) + QLatin1Char(' ')))
                return true;
        }
        return false;
    }

    // Enters the class's chat room as the classroom entry does, once the IM
    // client is signed in; empty when the room was entered, else what failed.
    QString enterClass()
    {
        openClass();
        if (!lumo_test::waitFor([] { return nim::Client::GetLoginState() == kSignedIn; }, lumo_test::kWaitMs))
            return QStringLiteral("the IM client did not sign in");
        MainApapterTestAccess::enterChatRoom(*adapter, kRoom, true);
        // The member list is asked for once the room says the client is in.
        if (!lumo_test::waitFor([] { return teacherListed(); }, lumo_test::kWaitMs))
            return QStringLiteral("the chat room was not entered: no teacher among the members %1, drop-out page '%2'")
                .arg(memberRows().join(QLatin1String(", ")), dropOutText());
        return QString();
    }

    // The class as the student must find it: the teacher's text shows, 举手
    // reaches the school and the teacher's agreement the student.
    void classIsLive()
    {
        QCOMPARE(dropOutText(), QString());
        teacherSends(nim_chatroom::kNIMChatRoomMsgTypeText, "大家回来了吗");
        LUMO_WAIT_VERIFY(chatLines().join(QLatin1Char('\n')).contains(QStringLiteral("大家回来了吗")),
                         lumo_test::kWaitMs, chatLines().join(QLatin1String(" | ")));
        adapter->slot_classRoom_RaiseHand(QString::fromStdString(kMe));
        LUMO_WAIT_COMPARE(t->shell->requestsTo(kRaiseHandPath), 1, lumo_test::kWaitMs);
        // The school's queue, read on the agreement, holds him agreed.
        t->shell->api.setAnswer("GET", "/api/interaction/query-raiseHandList",
                                CannedAnswer::json(R"({"status":0,"data":{"raiseHandList":[{"accid":)" +
                                                   QByteArray::fromStdString(kMe) +
                                                   R"(,"nickname":"小林","status":1}]}})"));
        teacherSends(nim_chatroom::kNIMChatRoomMsgTypeCustom, onMicAttachment("agreeRaiseHand", kMe));
        LUMO_WAIT_COMPARE(onMicEntries().value(QString::fromStdString(kMe), -1), kAgreed, lumo_test::kWaitMs);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(server.start());
        QVERIFY(server.addUsers({QString::fromStdString(kMe), QString::fromStdString(kTeacher)}, kPassword));
        QVERIFY(server.makeRoom(kRoom, QString::fromStdString(kTeacher)));
        teacher = std::make_unique<Peer>(server.settings());
        QVERIFY(teacher->login(kTeacher, kPassword.toStdString()));
        QVERIFY(teacher->enter(kRoom));
    }

    void init()
    {
        t = std::make_unique<AdapterInClass>();
        adapter = t->adapter;
        // The fixture's web API, and the IM layer on the private server with
        // a keep-alive that notices a hung server within seconds.
        QMap<QString, QString> config =
            lumo_test::webApiConfig(t->shell->api, t->shell->plain, FixtureServer::caCertificatePath());
        const QMap<QString, QString> im = clientConfigFor(server.settings());
        for (auto it = im.cbegin(); it != im.cend(); ++it)
            config.insert(it.key(), it.value());
        config.insert(QStringLiteral("im/xmppKeepAliveInterval"), QStringLiteral("5"));
        config.insert(QStringLiteral("im/xmppKeepAliveTimeout"), QStringLiteral("4"));
        t->shell->folder.writeConfig(config);
        t->shell->api.setDefaultAnswer(CannedAnswer::json(R"({"status":0,"data":{"raiseHandList":[]}})"));
        MainApapterTestAccess::userSelf(*adapter)->imPassword = kPassword;
        adapter->setSlotWatcherForTesting(&runsHere);
        MainApapterTestAccess::buildNet(*adapter);
        MainApapterTestAccess::buildIm(*adapter);
        QVERIFY(bridge());
        if (nim::Client::GetLoginState() != kSignedIn)
            QCOMPARE(bridge()->Login_DoLogin(kMe, kPassword.toStdString()), 200);
    }

    void cleanup()
    {
        server.thaw();
        // The next test enters the room anew: this one's stay ends with the
        // room's exit answered.
        if (bridge() != nullptr) {
            QSignalSpy left(bridge(), &MsgBridge::signal_ChatRoomExit);
            if (bridge()->ChatRoom_Exit() == 200)
                LUMO_WAIT_VERIFY(!left.isEmpty(), lumo_test::kWaitMs, QStringLiteral("the room's exit went unanswered"));
        }
        t.reset();
        adapter = nullptr;
    }

    void classEnteredAgainAfterTheLostRoomBoxDuringADeadLink()
    {
        const QString entered = enterClass();
        QVERIFY2(entered.isEmpty(), qPrintable(entered));

        // The network drops: the video notices first, and the lost-room box's
        // 确定 is pressed before the chat link is known lost.
        QSignalSpy linkLost(bridge(), &MsgBridge::signal_DisconnectCallback);
        t->tips->answer = true;
        QVERIFY(server.freeze());
        adapter->slot_StreamResident_RoomDisconnect();
        QCOMPARE(t->tips->shown.size(), 1);
        QCOMPARE(t->tips->shown.first().message, QStringLiteral("您当前网络状态不佳，请重新进入教室"));
        LUMO_WAIT_VERIFY(!linkLost.isEmpty(), lumo_test::kWaitMs,
                         QStringLiteral("the chat link's loss went unnoticed"));
        QVERIFY(server.thaw());

        // The link is back and the student enters the class again.
        const QString again = enterClass();
        QVERIFY2(again.isEmpty(), qPrintable(again));
        classIsLive();
    }

    // 进入教室 at once after leaving into the hung server (the lost-room box's
    // 确定, or the window's close): the room's exit is unanswered until the
    // server goes on, before the keep-alive notices, or until the link's loss
    // is noticed and the link is back. Either way the class's chat room is
    // entered then.
    void classEnteredAgainBeforeTheExitAnswer_data()
    {
        QTest::addColumn<bool>("lostRoomBox");
        QTest::addColumn<bool>("lossNoticed");
        QTest::newRow("lost-room box, server back at once") << true << false;
        QTest::newRow("lost-room box, server back after the loss is noticed") << true << true;
        QTest::newRow("window closed, server back at once") << false << false;
        QTest::newRow("window closed, server back after the loss is noticed") << false << true;
    }
    void classEnteredAgainBeforeTheExitAnswer()
    {
        QFETCH(bool, lostRoomBox);
        QFETCH(bool, lossNoticed);
        const QString entered = enterClass();
        QVERIFY2(entered.isEmpty(), qPrintable(entered));

        QSignalSpy linkLost(bridge(), &MsgBridge::signal_DisconnectCallback);
        t->tips->answer = true;
        QVERIFY(server.freeze());
        if (lostRoomBox)
            adapter->slot_StreamResident_RoomDisconnect();
        else
            adapter->slot_classRoom_close();
        QCOMPARE(classroom()->getClassRoomClassId(), qint64(0));
        QVERIFY(!teacherListed());
        openClass();
        MainApapterTestAccess::enterChatRoom(*adapter, kRoom, false);
        if (lossNoticed)
            LUMO_WAIT_VERIFY(!linkLost.isEmpty(), lumo_test::kWaitMs,
                             QStringLiteral("the chat link's loss went unnoticed"));
        QVERIFY(server.thaw());

        LUMO_WAIT_VERIFY(teacherListed(), lumo_test::kWaitMs,
                         QStringLiteral("the chat room was not entered: no teacher among the members %1, chat '%2'")
                             .arg(memberRows().join(QLatin1String(", ")), chatLines().join(QLatin1String(" | "))));
        classIsLive();
    }

    void cleanupTestCase()
    {
        server.thaw();
        teacher.reset();
        server.stop();
    }
};

QTEST_MAIN(ClassroomChatAfterDropTest)
#include "tst_classroom_chat_after_drop.moc"
