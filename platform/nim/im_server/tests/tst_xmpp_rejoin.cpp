// A student whose link drops while the class goes on: once back in the room
// it gets what the room said meanwhile, and every message exactly once.
// Against a private Prosody that is restarted under the clients.

#include "xmpp_peer.h"

#include <nim/nim_json.h>
#include <test_support/wait_for.h>

using namespace xmpp_test;

namespace {

constexpr qint64 kRoom = 4001;
const std::string kPassword = "pw";
const char *kReceived = "nim_chatroom_reg_receive_msg_cb";
const char *kEntered = "nim_chatroom_reg_enter_cb";
const char *kDisconnected = "nim_client_reg_disconnect_cb";

bool isEntered(const nim_api::EnterResult &r)
{
    return r.step == nim_chatroom::kNIMChatRoomEnterStepRoomAuthOver && r.error_code == 200;
}

} // namespace

class TstXmppRejoin : public QObject
{
    Q_OBJECT

    ProsodyServer server;

    static void say(Peer &peer, const std::string &text)
    {
        nim_chatroom::ChatRoomMessage m;
        m.msg_type_ = nim_chatroom::kNIMChatRoomMsgTypeText;
        m.client_msg_id_ = "cid-" + text;
        m.msg_attach_ = text;
        peer.call<nim_api::ChatRoomSendArgs, nim_api::NoResult>(
            "nim_chatroom_send_msg", nim_api::ChatRoomSendArgs{kRoom, nim_json::chatRoomMessageToJson(m)});
    }
    static bool acknowledged(const Peer &peer, const std::string &text)
    {
        return peer.waitEvent<nim_api::SendAckResult>("nim_chatroom_reg_send_msg_ack_cb", 0, [&](const auto &r) {
            return r.message.client_msg_id_ == "cid-" + text && r.error_code == 200;
        });
    }
    static int timesReceived(const Peer &peer, const std::string &text)
    {
        int n = 0;
        for (const auto &r : peer.events<nim_api::ReceiveMsgResult>(kReceived))
            n += r.message.msg_attach_ == text;
        return n;
    }
    static bool reentered(const Peer &peer, size_t from, int timeoutMs = lumo_test::kWaitMs)
    {
        return peer.waitEvent<nim_api::EnterResult>(kEntered, from, isEntered, timeoutMs);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(server.start());
        QVERIFY(
            server.addUsers({QStringLiteral("teacher"), QStringLiteral("student")}, QString::fromStdString(kPassword)));
        QVERIFY(server.makeRoom(kRoom, QStringLiteral("teacher")));
    }

    void missedMessagesArriveOnceAfterTheReconnect()
    {
        auto teacher = std::make_unique<Peer>(server.settings());
        // The student would try again on its own only after this test's time
        // limit: it comes back when the test asks it to (the SDK's relogin),
        // so that the room surely speaks while it is away, however slow the
        // machine.
        nim_backend::XmppSettings slow = server.settings();
        slow.reconnectDelayMs = 10 * 60 * 1000;
        Peer student(slow);
        QVERIFY(teacher->login("teacher", kPassword) && teacher->enter(kRoom));
        QVERIFY(student.login("student", kPassword) && student.enter(kRoom));

        say(*teacher, "before");
        QVERIFY(QTest::qWaitFor([&] { return timesReceived(student, "before") == 1; }, lumo_test::kWaitMs));

        const size_t studentEntries = student.count(kEntered);
        const size_t studentLosses = student.count(kDisconnected);
        QVERIFY(server.stop());
        // The student has seen its link drop: a call back now finds it
        // offline (before that, the call would find it still connected).
        QVERIFY(student.waitEvent<nim_api::NoResult>(kDisconnected, studentLosses, [](const auto &) { return true; }));
        QVERIFY(server.start());
        // The teacher comes back at once (on a new connection).
        teacher = std::make_unique<Peer>(server.settings());
        QVERIFY(teacher->login("teacher", kPassword) && teacher->enter(kRoom));
        const std::vector<std::string> missed{"during-1", "during-2", "during-3"};
        for (const std::string &text : missed) {
            say(*teacher, text);
            QVERIFY(acknowledged(*teacher, text));
        }
        // Said while the student was away.
        QVERIFY(!student.waitEvent<nim_api::EnterResult>(kEntered, studentEntries, isEntered, 0));

        student.call<nim_api::NoArgs, nim_api::NoResult, nim_api::NoReturn>("nim_client_relogin", nim_api::NoArgs());
        QVERIFY(reentered(student, studentEntries));
        say(*teacher, "after");
        QVERIFY(QTest::qWaitFor([&] { return timesReceived(student, "after") == 1; }, lumo_test::kWaitMs));
        for (const std::string &text : missed)
            LUMO_WAIT_COMPARE(timesReceived(student, text), 1, lumo_test::kWaitMs);
        // Nothing twice, even what arrived live while the archive was read: a
        // last message through the same room comes after anything the room
        // sent before it.
        say(*teacher, "last");
        QVERIFY(QTest::qWaitFor([&] { return timesReceived(student, "last") == 1; }, lumo_test::kWaitMs));
        for (const char *text : {"before", "during-1", "during-2", "during-3", "after", "last"})
            QCOMPARE(timesReceived(student, text), 1);
        // And the sender is the one the room vouches for.
        for (const auto &r : student.events<nim_api::ReceiveMsgResult>(kReceived)) {
            if (r.message.msg_type_ == nim_chatroom::kNIMChatRoomMsgTypeText)
                QCOMPARE(QString::fromStdString(r.message.from_id_), QStringLiteral("teacher"));
        }
    }

    void cleanupTestCase() { server.stop(); }
};

QTEST_MAIN(TstXmppRejoin)
#include "tst_xmpp_rejoin.moc"
