// The read-back of private messages after a lost link, against a private
// Prosody whose archive misbehaves for some accounts
// (mod_misbehaving_archive.lua): it ignores <after>, answers with a <last>
// that does not move, or holds its answers until the test lets them go. The
// read must end whatever the archive answers, hand over what came, and let
// the live messages that came meanwhile follow, in order.

#include "link_relay.h"
#include "received_talk.h"
#include "xmpp_peer.h"

#include <nim/nim_json.h>
#include <test_support/wait_for.h>

#include <QFile>
#include <QSet>

#include <string>

using namespace xmpp_test;

namespace {

const std::string kPassword = "pw";
const char *kDisconnected = "nim_client_reg_disconnect_cb";
const char *kRelogin = "nim_client_reg_auto_relogin_cb";
const char *kEntered = "nim_chatroom_reg_enter_cb";
const char *kRoomReceived = "nim_chatroom_reg_receive_msg_cb";
constexpr qint64 kRoom = 4101;

bool heard(const Peer &peer, const std::string &text)
{
    return QTest::qWaitFor(
        [&] {
            for (const auto &r : peer.events<nim_api::ReceiveMsgResult>(kRoomReceived)) {
                if (r.message.msg_attach_ == text)
                    return true;
            }
            return false;
        },
        lumo_test::kWaitMs);
}

// How many times the room archive was read for `account` (the module counts).
int roomReads(const ProsodyServer &server, const QString &account)
{
    QFile file(server.folder() + QStringLiteral("/data/room-archive-reads.") + account);
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toInt() : 0;
}

QStringList numbered(const QString &prefix, int from, int to)
{
    QStringList ids;
    for (int i = from; i <= to; ++i)
        ids << prefix + QString::number(i);
    return ids;
}

// The ids that occur more than once, in the order they recur.
QString recurring(const QStringList &ids)
{
    QSet<QString> seen;
    QStringList again;
    for (const QString &id : ids) {
        if (seen.contains(id))
            again << id;
        seen.insert(id);
    }
    return again.join(QLatin1Char(' '));
}

} // namespace

class TstXmppCatchUpWithAMisbehavingArchive : public QObject
{
    Q_OBJECT

    ProsodyServer server;

private slots:
    void initTestCase()
    {
        QVERIFY(server.addMisbehavingArchive());
        QVERIFY(server.start());
        QVERIFY(server.addUsers({"afterless0", "afterless1", "stucklast0", "stucklast1", "heldread0", "heldread1",
                                 "heldread2", "mate0", "mate1", "mate2", "mate3", "mate4", "mate5", "teacher"},
                                QString::fromStdString(kPassword)));
        QVERIFY(server.makeRoom(kRoom, QStringLiteral("teacher")));
    }

    void readEndsAndLiveMessagesFollow_data()
    {
        QTest::addColumn<QString>("student");
        QTest::addColumn<QString>("mate");
        QTest::addColumn<int>("received");       // before the loss: k0, k1, ...
        QTest::addColumn<int>("missed");         // written while his link is down: Z0, Z1, ...
        QTest::addColumn<int>("live");           // written once he is back: N0, N1, ...
        QTest::addColumn<int>("answerAfterMs");  // -1: the archive answers at once
        QTest::addColumn<QStringList>("handed"); // what he must be handed, in order

        const QStringList k = numbered("k", 0, 2);
        const QStringList n = numbered("N", 0, 2);
        // The first page is the archive's first 50 items, k0 k1 k2 Z0..Z46,
        // each time it is asked.
        QTest::newRow("<after> ignored") << "afterless0"
                                         << "mate0" << 3 << 60 << 3 << -1 << k + numbered("Z", 0, 46) + n;
        QTest::newRow("a <last> that does not move") << "stucklast0"
                                                     << "mate1" << 3 << 2 << 3 << -1 << k + n;
        // N0..N2 reach him live before the archive answers (with them too).
        QTest::newRow("the archive answers after the live messages")
            << "heldread0"
            << "mate2" << 3 << 2 << 3 << 0 << k + numbered("Z", 0, 1) + n;
        // The first answer comes after the backend stopped waiting for it.
        QTest::newRow("a page whose answer is lost is asked again")
            << "heldread1"
            << "mate3" << 3 << 2 << 3 << 17000 << k + numbered("Z", 0, 1) + n;
        // More than a conversation nobody opened keeps of its messages: the
        // read brings again k0..k49, which he was handed live, long ago.
        QTest::newRow("<after> ignored, after a long chat")
            << "afterless1"
            << "mate4" << 131 << 2 << 3 << -1 << numbered("k", 0, 130) + n;
        // The read brings N0..N129 before they are let go live: the
        // conversation keeps only its newest ones.
        QTest::newRow("the archive answers after many live messages")
            << "heldread2"
            << "mate5" << 3 << 2 << 130 << 0 << k + numbered("Z", 0, 1) + numbered("N", 0, 129);
    }

    // He receives k0.. live; his link alone is cut; the partner writes what
    // he misses; he comes back and the partner writes N0...
    void readEndsAndLiveMessagesFollow()
    {
        QFETCH(QString, student);
        QFETCH(QString, mate);
        QFETCH(int, received);
        QFETCH(int, missed);
        QFETCH(int, live);
        QFETCH(int, answerAfterMs);
        QFETCH(QStringList, handed);
        const std::string studentAccount = student.toStdString();

        LinkRelay relay(server.clientPort());
        QVERIFY(relay.port() != 0);
        nim_backend::XmppSettings through = server.settings();
        through.port = relay.port();
        through.reconnectDelayMs = 10 * 60 * 1000; // he comes back when the test says so
        Peer studentPeer(through);
        ReceivedTalk handedOut(studentPeer);
        QVERIFY(studentPeer.login(studentAccount, kPassword));
        // His presence is at the server once the sign-in's list came: a word
        // written before it is the archive's, which a first sign-in on a
        // machine counts read, and would never be handed out live.
        nim_api::SessionListResult signInList;
        QVERIFY(studentPeer.callAndWait("nim_session_query_all_recent_session_async", nim_api::NoArgs(), signInList));
        Peer matePeer(server.settings());
        QVERIFY(matePeer.login(mate.toStdString(), kPassword));

        size_t sent = 0;
        auto write = [&](const QStringList &ids) {
            for (const QString &id : ids) {
                sendText(matePeer, studentAccount, id.toStdString());
                ++sent;
            }
        };
        write(numbered("k", 0, received - 1));
        QVERIFY(handedOut.waitFor(QStringLiteral("k%1").arg(received - 1)));

        const size_t losses = studentPeer.count(kDisconnected);
        relay.cut();
        QVERIFY2(studentPeer.waitEvent<nim_api::NoResult>(kDisconnected, losses,
                                                          [](const nim_api::NoResult &) { return true; }),
                 "the student's backend did not find its link lost");
        write(numbered("Z", 0, missed - 1));
        QVERIFY2(taken(matePeer, sent), "the server did not take what he missed");

        const size_t relogins = studentPeer.count(kRelogin);
        studentPeer.call<nim_api::NoArgs, nim_api::NoResult, nim_api::NoReturn>("nim_client_relogin",
                                                                                nim_api::NoArgs());
        QVERIFY2(studentPeer.waitEvent<nim::LoginRes>(
                     kRelogin, relogins, [](const nim::LoginRes &r) { return r.res_code_ == nim::kNIMResSuccess; }),
                 "the student did not come back");
        // His new presence is at the server once a round trip on his stream
        // came back: a word the server takes before it is the archive's
        // alone, which this archive's read never reaches.
        nim_api::UserNameCardListResult cards;
        QVERIFY(studentPeer.callAndWait("nim_user_get_user_name_card_online",
                                        nim_api::AccountListArgs{{mate.toStdString()}}, cards));
        if (answerAfterMs > 0)
            QTest::qWait(answerAfterMs);
        write(numbered("N", 0, live - 1));
        QVERIFY2(taken(matePeer, sent), "the server did not take N0...");
        if (answerAfterMs >= 0) {
            // The server lets the held archive answers go.
            sendText(matePeer, "archive-release", "release");
        }
        QVERIFY2(handedOut.waitFor(handed.last()), qPrintable(handedOut.ids().join(QLatin1Char(' '))));
        // Nothing more comes late.
        QTest::qWait(500);
        QCOMPARE(recurring(handedOut.ids()), QString());
        QCOMPARE(handedOut.ids().join(QLatin1Char(' ')), handed.join(QLatin1Char(' ')));
    }

    // Back in the class after a lost link, the room's archive answers his
    // read-back with a <last> that does not move: the read-back ends, and
    // the room goes on reaching him.
    void roomReadBackEnds()
    {
        LinkRelay relay(server.clientPort());
        QVERIFY(relay.port() != 0);
        nim_backend::XmppSettings through = server.settings();
        through.port = relay.port();
        through.reconnectDelayMs = 10 * 60 * 1000;
        Peer teacher(server.settings());
        Peer student(through);
        QVERIFY(teacher.login("teacher", kPassword) && teacher.enter(kRoom));
        QVERIFY(student.login("stucklast1", kPassword) && student.enter(kRoom));
        sayInRoom(teacher, kRoom, "before");
        QVERIFY(heard(student, "before"));

        const size_t losses = student.count(kDisconnected);
        const size_t entries = student.count(kEntered);
        // The room's archive was asked at the entry where he stands in it.
        const int readsBefore = roomReads(server, QStringLiteral("stucklast1"));
        relay.cut();
        QVERIFY(student.waitEvent<nim_api::NoResult>(kDisconnected, losses,
                                                     [](const nim_api::NoResult &) { return true; }));
        sayInRoom(teacher, kRoom, "during");
        student.call<nim_api::NoArgs, nim_api::NoResult, nim_api::NoReturn>("nim_client_relogin", nim_api::NoArgs());
        QVERIFY(student.waitEvent<nim_api::EnterResult>(kEntered, entries, [](const nim_api::EnterResult &r) {
            return r.step == nim_chatroom::kNIMChatRoomEnterStepRoomAuthOver && r.error_code == 200;
        }));
        QVERIFY2(QTest::qWaitFor([&] { return roomReads(server, QStringLiteral("stucklast1")) > readsBefore; },
                                 lumo_test::kWaitMs),
                 "the room's archive was not read back");
        // A read that goes on asks page after page meanwhile.
        QTest::qWait(2000);
        QCOMPARE(roomReads(server, QStringLiteral("stucklast1")), readsBefore + 1);
        sayInRoom(teacher, kRoom, "after");
        QVERIFY(heard(student, "after"));
    }

    void cleanupTestCase() { server.stop(); }
};

QTEST_MAIN(TstXmppCatchUpWithAMisbehavingArchive)
#include "tst_xmpp_catch_up_with_a_misbehaving_archive.moc"
