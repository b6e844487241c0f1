// An own private message sent while the student's link has stalled (nothing
// passes either way for a while, then the link recovers or is given up): its
// send result must end as sent once the server has it, and pressing resend
// while the result is in doubt must not bring the partner the message twice.
// Against a private Prosody.

#include "link_relay.h"
#include "received_talk.h"
#include "xmpp_peer.h"

#include <test_support/wait_for.h>

#include <QXmppLogger.h>

#include <QDateTime>

#include <any>
#include <string>

using namespace xmpp_test;

namespace {

const std::string kPassword = "pw";
const char *kAck = "nim_talk_reg_ack_cb";

// The send results the student was given for `clientId`, in order ("0 0").
QString resultsFor(const Peer &student, const std::string &clientId)
{
    QStringList codes;
    for (const auto &ack : student.events<nim::SendMessageArc>(kAck)) {
        if (ack.msg_id_ == clientId)
            codes << QString::number(ack.rescode_ == nim::kNIMResSuccess ? 0 : 1);
    }
    return codes.join(QLatin1Char(' '));
}

bool signedIn(Peer &peer)
{
    const std::any state =
        peer.call<nim_api::NoArgs, nim_api::NoResult, int>("nim_client_get_login_state", nim_api::NoArgs());
    return std::any_cast<int>(state) == nim::kNIMLoginStateLogin;
}

// A press of send (or resend) of the text `clientId`; false when the SDK
// refused it (signed out).
bool press(Peer &student, const std::string &to, const std::string &clientId, int64_t clockAheadMs = 0)
{
    nim::IMMessage text;
    // As the client stamps it, by its own clock.
    if (clockAheadMs != 0)
        text.timetag_ = QDateTime::currentMSecsSinceEpoch() + clockAheadMs;
    text.receiver_accid_ = to;
    text.content_ = clientId;
    text.client_msg_id_ = clientId;
    const std::any taken =
        student.call<nim_api::TalkSendArgs, nim_api::NoResult>("nim_talk_send_msg", nim_api::TalkSendArgs{text});
    return std::any_cast<bool>(taken);
}

} // namespace

class TstXmppSendMarksAfterAStall : public QObject
{
    Q_OBJECT

    ProsodyServer server;

private slots:
    void initTestCase()
    {
        if (qEnvironmentVariableIsSet("LUMO_XMPP_TRACE"))
            QXmppLogger::getLogger()->setLoggingType(QXmppLogger::StdoutLogging);
        // An archive that refuses a student's first reads after an item, as
        // a server in trouble for a moment does.
        QVERIFY(server.addMisbehavingArchive());
        QVERIFY(server.start());
        QStringList accounts{QStringLiteral("refusing9"), QStringLiteral("mate9")};
        for (int i = 0; i < 11; ++i)
            accounts << QStringLiteral("student%1").arg(i) << QStringLiteral("mate%1").arg(i);
        QVERIFY(server.addUsers(accounts, QString::fromStdString(kPassword)));
    }

    void theMarkEndsSentAndTheResendSendsNothingTwice_data()
    {
        QTest::addColumn<int>("number");         // the accounts of the row
        QTest::addColumn<int>("stallMs");        // how long nothing passes
        QTest::addColumn<int>("keepAliveS");     // the keep-alive's interval; its time-out is one less
        QTest::addColumn<bool>("reachesServer"); // only what the server sends is held
        QTest::addColumn<int>("mateWrites");     // messages the mate writes him during the stall
        QTest::addColumn<int>("clockAheadMs");   // how far the student's clock runs ahead of the server's
        QTest::addColumn<int>("ownBefore");      // messages he sent the mate before S
        QTest::addColumn<QString>("account");    // his account, when not "student<number>"
        QTest::newRow("a short stall") << 0 << 2000 << 60 << false << 0 << 0 << 0 << QString();
        // Longer than the worker waits for any answer, shorter than the
        // keep-alive: the same connection carries the message on.
        QTest::newRow("a stall past the answer wait") << 1 << 17000 << 60 << false << 0 << 0 << 0 << QString();
        // The keep-alive gives the link up before the message passed; the
        // student comes back on a new connection.
        QTest::newRow("the link given up before the message passed")
            << 2 << 8000 << 3 << false << 0 << 0 << 0 << QString();
        // The message reached the server, its answer did not come back.
        QTest::newRow("the link given up after the message passed")
            << 3 << 8000 << 3 << true << 0 << 0 << 0 << QString();
        // More than a page of the conversation comes after S in the archive.
        QTest::newRow("60 messages written during the stall") << 4 << 8000 << 3 << true << 60 << 0 << 0 << QString();
        QTest::newRow("the press two minutes ahead of the server's clock")
            << 5 << 8000 << 3 << true << 0 << 120000 << 0 << QString();
        // The archive holds more than a page (50 on this server) between the
        // place S went out after and S itself: his own messages do not move
        // that place.
        QTest::newRow("60 own messages before S") << 8 << 8000 << 3 << true << 0 << 0 << 60 << QString();
        // The archive refuses the first reads after the link's return.
        QTest::newRow("the archive refusing for a moment") << 9 << 8000 << 3 << true << 0 << 0 << 0 << "refusing9";
    }

    // The student sends S while the link stalls, presses resend once the
    // chat shows it failed (4.6 s), and the link comes back.
    void theMarkEndsSentAndTheResendSendsNothingTwice()
    {
        QFETCH(int, number);
        QFETCH(int, stallMs);
        QFETCH(int, keepAliveS);
        QFETCH(bool, reachesServer);
        QFETCH(int, mateWrites);
        QFETCH(int, clockAheadMs);
        QFETCH(int, ownBefore);
        QFETCH(QString, account);
        const std::string studentAccount =
            account.isEmpty() ? "student" + std::to_string(number) : account.toStdString();
        const std::string mateAccount = "mate" + std::to_string(number);

        LinkRelay relay(server.clientPort());
        QVERIFY(relay.port() != 0);
        nim_backend::XmppSettings through = server.settings();
        through.port = relay.port();
        through.keepAliveIntervalS = keepAliveS;
        through.keepAliveTimeoutS = keepAliveS - 1;
        Peer student(through);
        QVERIFY(student.login(studentAccount, kPassword));
        Peer mate(server.settings());
        QVERIFY(mate.login(mateAccount, kPassword));
        // The mate's word comes after its presence: once the student has it,
        // the server delivers to the mate.
        sendText(mate, studentAccount, "hello");
        LUMO_WAIT_COMPARE(timesReceived(student, "hello"), 1, lumo_test::kWaitMs);

        sendText(student, mateAccount, "before");
        LUMO_WAIT_COMPARE(timesReceived(mate, "before"), 1, lumo_test::kWaitMs);
        for (int i = 0; i < ownBefore; ++i)
            sendText(student, mateAccount, "o" + std::to_string(i));
        if (ownBefore > 0) {
            const std::string last = "o" + std::to_string(ownBefore - 1);
            QVERIFY(
                QTest::qWaitFor([&] { return resultsFor(student, last) == QLatin1String("0"); }, lumo_test::kWaitMs));
        }

        relay.stall(!reachesServer);
        QVERIFY(press(student, mateAccount, "S", clockAheadMs));
        for (int i = 0; i < mateWrites; ++i)
            sendText(mate, studentAccount, "w" + std::to_string(i));
        if (mateWrites > 0) {
            const std::string last = "w" + std::to_string(mateWrites - 1);
            QVERIFY(QTest::qWaitFor([&] { return resultsFor(mate, last) == QLatin1String("0"); }, lumo_test::kWaitMs));
        }
        QTest::qWait(4600);
        // The resend, with the same client id; refused while the student is
        // signed out by the lost link.
        int presses = 1 + press(student, mateAccount, "S", clockAheadMs);
        QTest::qWait(stallMs - 4600 > 0 ? stallMs - 4600 : 0);
        relay.endStall();

        // Every press taken is answered once the link is back; a message
        // that did not reach the server is marked failed, and he presses
        // resend again.
        auto answered = [&] { return resultsFor(student, "S").split(QLatin1Char(' ')).size() == presses; };
        QVERIFY2(QTest::qWaitFor(answered, lumo_test::kWaitMs),
                 qPrintable(QStringLiteral("send results for S: ") + resultsFor(student, "S")));
        if (resultsFor(student, "S").endsWith(QLatin1Char('1'))) {
            QVERIFY(QTest::qWaitFor([&] { return signedIn(student); }, lumo_test::kWaitMs));
            QVERIFY(press(student, mateAccount, "S", clockAheadMs));
            ++presses;
            QVERIFY(QTest::qWaitFor(answered, lumo_test::kWaitMs));
        }
        // The mark after the link's return: sent.
        QVERIFY2(resultsFor(student, "S").endsWith(QLatin1Char('0')),
                 qPrintable(QStringLiteral("send results for S: ") + resultsFor(student, "S")));
        LUMO_WAIT_COMPARE(timesReceived(mate, "S"), 1, lumo_test::kWaitMs);
        // Nothing comes twice, however late: a last message passes after it.
        sendText(student, mateAccount, "after");
        LUMO_WAIT_COMPARE(timesReceived(mate, "after"), 1, lumo_test::kWaitMs);
        QTest::qWait(300);
        QCOMPARE(timesReceived(mate, "S"), 1);
        QCOMPARE(resultsFor(student, "after"), QStringLiteral("0"));
        // And the student's own chat holds it once, as one row.
        nim_api::MsgLogQueryResult page;
        QVERIFY(student.callAndWait("nim_msglog_query_msg_async",
                                    nim_api::MsgLogQueryArgs{mateAccount, nim::kNIMSessionTypeP2P, 100, 0}, page));
        QStringList shown;
        for (const nim::IMMessage &m : page.result.msglogs_) {
            const QString id = QString::fromStdString(m.client_msg_id_);
            if (!id.startsWith(QLatin1Char('w')) && !id.startsWith(QLatin1Char('o')))
                shown.prepend(id);
        }
        QCOMPARE(shown.join(QLatin1Char(' ')), QStringLiteral("hello before S after"));
    }

    // Once the server is known to hold S, a resend of it (a second press
    // before the chat showed the first answer) is answered sent and sends
    // nothing.
    void aResendOfAMessageTheServerHoldsSendsNothing()
    {
        const std::string studentAccount = "student7";
        const std::string mateAccount = "mate7";
        Peer student(server.settings());
        QVERIFY(student.login(studentAccount, kPassword));
        Peer mate(server.settings());
        QVERIFY(mate.login(mateAccount, kPassword));
        sendText(mate, studentAccount, "hello");
        LUMO_WAIT_COMPARE(timesReceived(student, "hello"), 1, lumo_test::kWaitMs);

        QVERIFY(press(student, mateAccount, "S"));
        LUMO_WAIT_COMPARE(resultsFor(student, "S"), QStringLiteral("0"), lumo_test::kWaitMs);
        QVERIFY(press(student, mateAccount, "S"));
        LUMO_WAIT_COMPARE(resultsFor(student, "S"), QStringLiteral("0 0"), lumo_test::kWaitMs);
        sendText(student, mateAccount, "after");
        LUMO_WAIT_COMPARE(timesReceived(mate, "after"), 1, lumo_test::kWaitMs);
        QCOMPARE(timesReceived(mate, "S"), 1);
    }

    // A press at once after the sign-in, before the connection's reads have
    // told where the own archive stands: the send waits for that place (an
    // archive id, asked of the archive), goes out once and ends sent.
    void aPressAtOnceAfterTheSignInGoesOutOnce()
    {
        const std::string studentAccount = "student10";
        const std::string mateAccount = "mate10";
        Peer mate(server.settings());
        QVERIFY(mate.login(mateAccount, kPassword));
        Peer student(server.settings());
        // Pressed from the login's own answer, as a client's callback may,
        // before the connection has read anything.
        student.callThen<nim_api::ClientLoginArgs, nim::LoginRes>(
            "nim_client_login", nim_api::ClientLoginArgs{"", studentAccount, kPassword},
            [&student, mateAccount](const nim::LoginRes &res) {
                if (res.res_code_ == nim::kNIMResSuccess)
                    press(student, mateAccount, "S");
            });
        LUMO_WAIT_COMPARE(resultsFor(student, "S"), QStringLiteral("0"), lumo_test::kWaitMs);
        sendText(student, mateAccount, "after");
        LUMO_WAIT_COMPARE(timesReceived(mate, "after"), 1, lumo_test::kWaitMs);
        QCOMPARE(timesReceived(mate, "S"), 1);
    }

    void cleanupTestCase() { server.stop(); }
};

QTEST_MAIN(TstXmppSendMarksAfterAStall)
#include "tst_xmpp_send_marks_after_a_stall.moc"
