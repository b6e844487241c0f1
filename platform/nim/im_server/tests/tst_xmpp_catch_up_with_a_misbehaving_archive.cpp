// The read-back of private messages after a lost link, against a private
// Prosody whose archive misbehaves for some accounts
// (mod_misbehaving_archive.lua): it ignores <after>, answers with a <last>
// that does not move, or holds its answers until the test lets them go. The
// read must end whatever the archive answers, hand over what came, and let
// the live messages that came meanwhile follow, in order.

#include "link_relay.h"
#include "received_talk.h"
#include "xmpp_peer.h"

#include <test_support/wait_for.h>

#include <QDir>
#include <QFile>

#include <string>

using namespace xmpp_test;

namespace {

const std::string kPassword = "pw";
const char *kDisconnected = "nim_client_reg_disconnect_cb";
const char *kRelogin = "nim_client_reg_auto_relogin_cb";

QStringList numbered(const QString &prefix, int from, int to)
{
    QStringList ids;
    for (int i = from; i <= to; ++i)
        ids << prefix + QString::number(i);
    return ids;
}

} // namespace

class TstXmppCatchUpWithAMisbehavingArchive : public QObject
{
    Q_OBJECT

    ProsodyServer server;

private slots:
    void initTestCase()
    {
        const QString plugins = server.folder() + QStringLiteral("/plugins");
        QVERIFY(QDir().mkpath(plugins));
        QVERIFY(QFile::copy(sourceRoot() + QStringLiteral("/platform/nim/im_server/tests/mod_misbehaving_archive.lua"),
                            plugins + QStringLiteral("/mod_misbehaving_archive.lua")));
        QVERIFY(server.start());
        QVERIFY(
            server.addUsers({"afterless0", "stucklast0", "heldread0", "heldread1", "mate0", "mate1", "mate2", "mate3"},
                            QString::fromStdString(kPassword)));
    }

    void readEndsAndLiveMessagesFollow_data()
    {
        QTest::addColumn<QString>("student");
        QTest::addColumn<QString>("mate");
        QTest::addColumn<int>("missed");         // written while his link is down: Z0, Z1, ...
        QTest::addColumn<int>("answerAfterMs");  // -1: the archive answers at once
        QTest::addColumn<QStringList>("handed"); // what he must be handed, in order

        const QStringList before = {"k0", "k1", "k2"};
        const QStringList after = {"N0", "N1", "N2"};
        // The first page is the archive's first 50 items, k0 k1 k2 Z0..Z46,
        // each time it is asked.
        QTest::newRow("<after> ignored") << "afterless0"
                                         << "mate0" << 60 << -1 << before + numbered("Z", 0, 46) + after;
        QTest::newRow("a <last> that does not move") << "stucklast0"
                                                     << "mate1" << 2 << -1 << before + after;
        // N0..N2 reach him live before the archive answers (with them too).
        QTest::newRow("the archive answers after the live messages")
            << "heldread0"
            << "mate2" << 2 << 0 << before + numbered("Z", 0, 1) + after;
        // The first answer comes after the backend stopped waiting for it.
        QTest::newRow("a page whose answer is lost is asked again")
            << "heldread1"
            << "mate3" << 2 << 17000 << before + numbered("Z", 0, 1) + after;
    }

    // He receives k0 k1 k2 live; his link alone is cut; the partner writes
    // what he misses; he comes back and the partner writes N0 N1 N2.
    void readEndsAndLiveMessagesFollow()
    {
        QFETCH(QString, student);
        QFETCH(QString, mate);
        QFETCH(int, missed);
        QFETCH(int, answerAfterMs);
        QFETCH(QStringList, handed);
        const std::string studentAccount = student.toStdString();

        LinkRelay relay(server.clientPort());
        QVERIFY(relay.port() != 0);
        nim_backend::XmppSettings through = server.settings();
        through.port = relay.port();
        through.reconnectDelayMs = 10 * 60 * 1000; // he comes back when the test says so
        Peer studentPeer(through);
        ReceivedTalk received(studentPeer);
        QVERIFY(studentPeer.login(studentAccount, kPassword));
        Peer matePeer(server.settings());
        QVERIFY(matePeer.login(mate.toStdString(), kPassword));

        size_t sent = 0;
        auto write = [&](const QStringList &ids) {
            for (const QString &id : ids) {
                sendText(matePeer, studentAccount, id.toStdString());
                ++sent;
            }
        };
        write({"k0", "k1", "k2"});
        QVERIFY(received.waitFor(QStringLiteral("k2")));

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
        if (answerAfterMs > 0)
            QTest::qWait(answerAfterMs);
        write({"N0", "N1", "N2"});
        QVERIFY2(taken(matePeer, sent), "the server did not take N0 N1 N2");
        if (answerAfterMs >= 0) {
            // The server lets the held archive answers go.
            sendText(matePeer, "archive-release", "release");
        }
        QVERIFY2(received.waitFor(QStringLiteral("N2")), qPrintable(received.ids().join(QLatin1Char(' '))));
        // Nothing more comes late.
        QTest::qWait(500);
        QCOMPARE(received.ids().join(QLatin1Char(' ')), handed.join(QLatin1Char(' ')));
    }

    void cleanupTestCase() { server.stop(); }
};

QTEST_MAIN(TstXmppCatchUpWithAMisbehavingArchive)
#include "tst_xmpp_catch_up_with_a_misbehaving_archive.moc"
