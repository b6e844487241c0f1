// Private messages written while the student's link alone was lost (his
// connection cut, or gone silent, while the server and the partner stay up),
// against a private Prosody that keeps no offline messages. Back online, the
// student must receive what the partner wrote meanwhile, once each, before
// anything the partner writes after; counted unread as any received message.

#include "link_relay.h"
#include "received_talk.h"
#include "xmpp_peer.h"

#include <test_support/wait_for.h>

#include <mutex>
#include <string>

using namespace xmpp_test;

namespace {

const std::string kPassword = "pw";
const char *kDisconnected = "nim_client_reg_disconnect_cb";
const char *kRelogin = "nim_client_reg_auto_relogin_cb";

// The last message of each change of a session row the backend tells, in
// order: what the client's session list redraws.
class RowChanges
{
public:
    explicit RowChanges(Peer &student)
    {
        student.callThen<nim_api::NoArgs, nim_api::SessionChangeResult>(
            "nim_session_reg_change_cb", nim_api::NoArgs(), [this](const nim_api::SessionChangeResult &change) {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_told << QString::fromStdString(change.session.msg_content_);
            });
    }
    // What was told after the change showing `from` and before the first
    // showing `to`.
    QString toldBetween(const QString &from, const QString &to) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const int begin = m_told.lastIndexOf(from);
        const int end = m_told.indexOf(to);
        if (begin < 0 || end < begin)
            return QStringLiteral("(not told: %1)").arg(m_told.join(QLatin1Char(' ')));
        return m_told.mid(begin + 1, end - begin - 1).join(QLatin1Char(' '));
    }

private:
    mutable std::mutex m_mutex;
    QStringList m_told;
};

} // namespace

class TstXmppPrivateMessagesAfterALostLink : public QObject
{
    Q_OBJECT

    ProsodyServer server;

private slots:
    void initTestCase()
    {
        QVERIFY(server.start());
        QStringList accounts;
        for (int i = 0; i < 3; ++i)
            accounts << QStringLiteral("student%1").arg(i) << QStringLiteral("mate%1").arg(i);
        for (int i = 0; i < 2; ++i)
            accounts << QStringLiteral("first%1").arg(i) << QStringLiteral("second%1").arg(i)
                     << QStringLiteral("writer%1").arg(i);
        QVERIFY(server.addUsers(accounts, QString::fromStdString(kPassword)));
    }

    void missedMessagesComeFirstAndOnce_data()
    {
        QTest::addColumn<int>("number"); // the accounts of the row
        QTest::addColumn<bool>("silent");
        QTest::addColumn<bool>("signInAgain"); // else the SDK's relogin
        QTest::newRow("his connection cut; the relogin") << 0 << false << false;
        QTest::newRow("a silently dead link; the relogin") << 1 << true << false;
        QTest::newRow("his connection cut; signed in again") << 2 << false << true;
    }

    // The chat is open; the student's link alone is lost; the partner writes
    // Z0 Z1; the student comes back and the partner writes N0 N1 N2.
    void missedMessagesComeFirstAndOnce()
    {
        QFETCH(int, number);
        QFETCH(bool, silent);
        QFETCH(bool, signInAgain);
        const std::string studentAccount = "student" + std::to_string(number);
        const std::string mateAccount = "mate" + std::to_string(number);

        LinkRelay relay(server.clientPort());
        QVERIFY(relay.port() != 0);
        nim_backend::XmppSettings through = server.settings();
        through.port = relay.port();
        // The student comes back when the test says so; a silent link is
        // found lost within 20 s, and a busy machine's slow answer to the
        // keep-alive is not taken for a lost link.
        through.reconnectDelayMs = 10 * 60 * 1000;
        through.keepAliveIntervalS = 10;
        through.keepAliveTimeoutS = 8;
        Peer student(through);
        ReceivedTalk received(student);
        RowChanges rows(student);
        QVERIFY(student.login(studentAccount, kPassword));
        Peer mate(server.settings());
        QVERIFY(mate.login(mateAccount, kPassword));

        size_t sent = 0;
        for (const char *id : {"k0", "k1", "k2"}) {
            sendText(mate, studentAccount, id);
            ++sent;
        }
        QVERIFY(received.waitFor(QStringLiteral("k2")));
        nim_api::MsgLogQueryResult opening;
        QVERIFY(student.callAndWait("nim_msglog_query_msg_async",
                                    nim_api::MsgLogQueryArgs{mateAccount, nim::kNIMSessionTypeP2P, 4, 0}, opening));

        // On a silent link Z0 goes into the dead connection, before the
        // student's backend finds it lost; Z1 after.
        const size_t losses = student.count(kDisconnected);
        if (silent) {
            relay.silence();
            sendText(mate, studentAccount, "Z0");
            ++sent;
        } else {
            relay.cut();
        }
        QVERIFY2(
            student.waitEvent<nim_api::NoResult>(kDisconnected, losses, [](const nim_api::NoResult &) { return true; }),
            "the student's backend did not find its link lost");
        if (!silent) {
            sendText(mate, studentAccount, "Z0");
            ++sent;
        }
        sendText(mate, studentAccount, "Z1");
        ++sent;
        QVERIFY2(taken(mate, sent), "the server did not take Z0 Z1");

        if (signInAgain) {
            QVERIFY(student.login(studentAccount, kPassword));
        } else {
            const size_t relogins = student.count(kRelogin);
            student.call<nim_api::NoArgs, nim_api::NoResult, nim_api::NoReturn>("nim_client_relogin",
                                                                                nim_api::NoArgs());
            QVERIFY2(student.waitEvent<nim::LoginRes>(
                         kRelogin, relogins, [](const nim::LoginRes &r) { return r.res_code_ == nim::kNIMResSuccess; }),
                     "the student did not come back");
        }
        for (const char *id : {"N0", "N1", "N2"}) {
            sendText(mate, studentAccount, id);
            ++sent;
        }
        QVERIFY(received.waitFor(QStringLiteral("N2")));
        QVERIFY(taken(mate, sent));
        // Nothing more comes late.
        QTest::qWait(500);
        QCOMPARE(received.ids().join(QLatin1Char(' ')), QStringLiteral("k0 k1 k2 Z0 Z1 N0 N1 N2"));
        // The page that brought Z0 Z1 back changed his row once: it is told
        // once, as the page left it, not once for each message.
        QCOMPARE(rows.toldBetween(QStringLiteral("k2"), QStringLiteral("N0")), QStringLiteral("Z1"));

        // The recent sessions count every received message unread.
        nim_api::SessionListResult sessions;
        QVERIFY(student.callAndWait("nim_session_query_all_recent_session_async", nim_api::NoArgs(), sessions));
        int unread = -1;
        std::string last;
        for (const nim::SessionData &s : sessions.sessions.sessions_) {
            if (s.id_ == mateAccount) {
                unread = s.unread_count_;
                last = s.msg_content_;
            }
        }
        QCOMPARE(unread, 8);
        QCOMPARE(QString::fromStdString(last), QStringLiteral("N2"));
    }

    void anotherAccountStartsAnew_data()
    {
        QTest::addColumn<int>("number");     // the accounts of the row
        QTest::addColumn<bool>("signedOut"); // else the first account's link was lost
        QTest::newRow("after the first account's lost link") << 0 << false;
        QTest::newRow("after the first account's sign-out") << 1 << true;
    }

    // One backend signs in as "first", an account with an empty archive,
    // then as "second", whose archive holds what "writer" wrote to it long
    // ago. Nothing of the first account's connections counts for the second:
    // it is handed what is written to it from then on, not its old archive.
    void anotherAccountStartsAnew()
    {
        QFETCH(int, number);
        QFETCH(bool, signedOut);
        const std::string first = "first" + std::to_string(number);
        const std::string second = "second" + std::to_string(number);

        Peer writer(server.settings());
        QVERIFY(writer.login("writer" + std::to_string(number), kPassword));
        sendText(writer, second, "old0");
        sendText(writer, second, "old1");
        QVERIFY(taken(writer, 2));

        LinkRelay relay(server.clientPort());
        QVERIFY(relay.port() != 0);
        nim_backend::XmppSettings through = server.settings();
        through.port = relay.port();
        through.reconnectDelayMs = 10 * 60 * 1000; // no relogin of the first account
        Peer student(through);
        ReceivedTalk received(student);
        QVERIFY(student.login(first, kPassword));
        // The first account's archive is known empty once its sessions came.
        nim_api::SessionListResult sessions;
        QVERIFY(student.callAndWait("nim_session_query_all_recent_session_async", nim_api::NoArgs(), sessions));

        if (signedOut) {
            nim_api::LogoutResult res;
            QVERIFY(student.callAndWait("nim_client_logout", nim_api::ClientLogoutArgs{}, res));
            QCOMPARE(res.res_code, int(nim::kNIMResSuccess));
        } else {
            const size_t losses = student.count(kDisconnected);
            relay.cut();
            QVERIFY2(student.waitEvent<nim_api::NoResult>(kDisconnected, losses,
                                                          [](const nim_api::NoResult &) { return true; }),
                     "the first account's link was not found lost");
        }
        QVERIFY(student.login(second, kPassword));
        // His presence is at the server once the sign-in's list came: new0,
        // written from there, reaches him live.
        QVERIFY(student.callAndWait("nim_session_query_all_recent_session_async", nim_api::NoArgs(), sessions));
        sendText(writer, second, "new0");
        QVERIFY(taken(writer, 3));
        QVERIFY(received.waitFor(QStringLiteral("new0")));
        // Nothing more comes late.
        QTest::qWait(500);
        QCOMPARE(received.ids().join(QLatin1Char(' ')), QStringLiteral("new0"));
    }

    void cleanupTestCase() { server.stop(); }
};

QTEST_MAIN(TstXmppPrivateMessagesAfterALostLink)
#include "tst_xmpp_private_messages_after_a_lost_link.moc"
