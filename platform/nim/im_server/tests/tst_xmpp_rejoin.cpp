// A student whose link drops while the class goes on: once back in the room
// it gets what the room said meanwhile, and every message exactly once.
// Against a private Prosody that is restarted under the clients, or whose
// link to the student alone is cut.

#include "link_relay.h"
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
// How a message reached the student.
const QString kLive = QStringLiteral("live");
const QString kReadBack = QStringLiteral("read back");

bool isEntered(const nim_api::EnterResult &r)
{
    return r.step == nim_chatroom::kNIMChatRoomEnterStepRoomAuthOver && r.error_code == 200;
}

} // namespace

class TstXmppRejoin : public QObject
{
    Q_OBJECT

    ProsodyServer server;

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
    // How the student got `text`: kLive, kReadBack, or empty (not yet).
    static QString howReceived(const Peer &peer, const std::string &text)
    {
        for (const auto &r : peer.events<nim_api::ReceiveMsgResult>(kReceived)) {
            if (r.message.msg_attach_ == text)
                return r.message.read_back_ ? kReadBack : kLive;
        }
        return QString();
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

        sayInRoom(*teacher, kRoom, "before");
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
            sayInRoom(*teacher, kRoom, text);
            QVERIFY(acknowledged(*teacher, text));
        }
        // Said while the student was away.
        QVERIFY(!student.waitEvent<nim_api::EnterResult>(kEntered, studentEntries, isEntered, 0));

        student.call<nim_api::NoArgs, nim_api::NoResult, nim_api::NoReturn>("nim_client_relogin", nim_api::NoArgs());
        QVERIFY(reentered(student, studentEntries));
        sayInRoom(*teacher, kRoom, "after");
        QVERIFY(QTest::qWaitFor([&] { return timesReceived(student, "after") == 1; }, lumo_test::kWaitMs));
        for (const std::string &text : missed)
            LUMO_WAIT_COMPARE(timesReceived(student, text), 1, lumo_test::kWaitMs);
        // Nothing twice, even what arrived live while the archive was read: a
        // last message through the same room comes after anything the room
        // sent before it.
        sayInRoom(*teacher, kRoom, "last");
        QVERIFY(QTest::qWaitFor([&] { return timesReceived(student, "last") == 1; }, lumo_test::kWaitMs));
        for (const char *text : {"before", "during-1", "during-2", "during-3", "after", "last"})
            QCOMPARE(timesReceived(student, text), 1);
        // And the sender is the one the room vouches for.
        for (const auto &r : student.events<nim_api::ReceiveMsgResult>(kReceived)) {
            if (r.message.msg_type_ == nim_chatroom::kNIMChatRoomMsgTypeText)
                QCOMPARE(QString::fromStdString(r.message.from_id_), QStringLiteral("teacher"));
        }
    }

    void linesOfTheLossReadBackWhateverHisClock_data()
    {
        QTest::addColumn<qint64>("room");
        QTest::addColumn<int>("skewMinutes");  // his clock against the server's
        QTest::addColumn<bool>("spokeBefore"); // the room had lines before his entry
        QTest::newRow("his clock 3 minutes ahead, a quiet room") << qint64(4011) << 3 << false;
        QTest::newRow("his clock 3 minutes ahead, the room spoke before") << qint64(4012) << 3 << true;
        QTest::newRow("his clock 3 minutes behind, the room spoke before") << qint64(4013) << -3 << true;
    }

    // No live line reaches him in his stay before his link alone is lost:
    // what the room said while he was away is read back from the room's own
    // place in its archive, and nothing said before he came in is shown.
    void linesOfTheLossReadBackWhateverHisClock()
    {
        QFETCH(qint64, room);
        QFETCH(int, skewMinutes);
        QFETCH(bool, spokeBefore);
        QVERIFY(server.makeRoom(room, QStringLiteral("teacher")));

        Peer teacher(server.settings());
        QVERIFY(teacher.login("teacher", kPassword) && teacher.enter(room));
        if (spokeBefore) {
            sayInRoom(teacher, room, "before-his-entry");
            QVERIFY(acknowledged(teacher, "before-his-entry"));
        }
        LinkRelay relay(server.clientPort());
        QVERIFY(relay.port() != 0);
        nim_backend::XmppSettings his = server.settings();
        his.port = relay.port();
        his.clockSkewMs = qint64(skewMinutes) * 60 * 1000;
        Peer student(his);
        QVERIFY(student.login("student", kPassword) && student.enter(room));

        const size_t entries = student.count(kEntered);
        const size_t losses = student.count(kDisconnected);
        relay.refuse(true);
        relay.cut();
        QVERIFY(student.waitEvent<nim_api::NoResult>(kDisconnected, losses, [](const auto &) { return true; }));
        for (const char *text : {"during-1", "during-2"}) {
            sayInRoom(teacher, room, text);
            QVERIFY(acknowledged(teacher, text));
        }
        relay.refuse(false);
        QVERIFY(reentered(student, entries, 4 * lumo_test::kWaitMs));
        sayInRoom(teacher, room, "after");
        QVERIFY(acknowledged(teacher, "after"));
        LUMO_WAIT_COMPARE(howReceived(student, "after"), kLive, lumo_test::kWaitMs);
        // What the room said during the loss is history, not news.
        for (const char *text : {"during-1", "during-2"})
            LUMO_WAIT_COMPARE(howReceived(student, text), kReadBack, lumo_test::kWaitMs);
        // A last live line: anything read back comes before it.
        sayInRoom(teacher, room, "last");
        QVERIFY(acknowledged(teacher, "last"));
        LUMO_WAIT_COMPARE(howReceived(student, "last"), kLive, lumo_test::kWaitMs);
        for (const char *text : {"during-1", "during-2", "after", "last"})
            QCOMPARE(timesReceived(student, text), 1);
        QCOMPARE(howReceived(student, "before-his-entry"), QString());
    }

    void cleanupTestCase() { server.stop(); }
};

QTEST_MAIN(TstXmppRejoin)
#include "tst_xmpp_rejoin.moc"
