// The marks the student sees on private messages say what the server holds,
// also after the chat was closed and after the client was started again (a
// new backend on the same records, as a sign-out starts a new process): an
// own message that failed keeps its failed mark in the pages and in its
// session row until a resend succeeds; the session row shows a send as
// sending until its answer comes; what he has not read stays counted unread.

#include "link_relay.h"
#include "xmpp_peer.h"

#include <test_support/wait_for.h>

#include <QTemporaryDir>
#include <QXmppLogger.h>

#include <any>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

using namespace xmpp_test;

namespace {

const std::string kPassword = "pw";
const char *kDisconnected = "nim_client_reg_disconnect_cb";
const char *kRelogin = "nim_client_reg_auto_relogin_cb";
const char *kAck = "nim_talk_reg_ack_cb";

// The student's settings: through `relayPort` when set, with his records in
// `records`.
nim_backend::XmppSettings studentSettings(const ProsodyServer &server, const QTemporaryDir &records, int relayPort = 0)
{
    nim_backend::XmppSettings s = server.settings();
    if (relayPort != 0) {
        s.port = relayPort;
        // He comes back when the test says so.
        s.reconnectDelayMs = 10 * 60 * 1000;
        s.keepAliveIntervalS = 4;
        s.keepAliveTimeoutS = 3;
    }
    s.recordsPath = records.filePath(QStringLiteral("records.db"));
    return s;
}

// The answer to the latest send of `clientId`, when one came.
std::optional<nim::NIMResCode> ackOf(const Peer &peer, const std::string &clientId)
{
    std::optional<nim::NIMResCode> code;
    for (const nim::SendMessageArc &ack : peer.events<nim::SendMessageArc>(kAck)) {
        if (ack.msg_id_ == clientId)
            code = ack.rescode_;
    }
    return code;
}

bool received(const Peer &peer, const std::string &clientId)
{
    return peer.waitEvent<nim::IMMessage>("nim_talk_reg_receive_cb", 0,
                                          [&](const nim::IMMessage &m) { return m.client_msg_id_ == clientId; });
}

int receivedCount(const Peer &peer, const std::string &clientId)
{
    int count = 0;
    for (const nim::IMMessage &m : peer.events<nim::IMMessage>("nim_talk_reg_receive_cb"))
        count += m.client_msg_id_ == clientId ? 1 : 0;
    return count;
}

// A text the client could not send, as it hands it over to be kept as failed.
void keepUnsentText(Peer &from, const std::string &to, const std::string &clientId)
{
    nim::IMMessage text;
    text.receiver_accid_ = to;
    text.session_type_ = nim::kNIMSessionTypeP2P;
    text.content_ = clientId;
    text.client_msg_id_ = clientId;
    from.call<nim_api::TalkSendArgs, nim_api::NoResult, nim_api::NoReturn>("nim_talk_keep_unsent_msg",
                                                                           nim_api::TalkSendArgs{text});
}

// The backend has handled what was asked before: a call it answers also
// while the link is down has been answered.
bool caughtUp(Peer &peer)
{
    auto answered = std::make_shared<std::atomic_bool>(false);
    peer.callThen<nim_api::NoArgs, nim_api::SysMsgUnreadResult>(
        "nim_sysmsg_query_unread_count", nim_api::NoArgs(),
        [answered](const nim_api::SysMsgUnreadResult &) { *answered = true; });
    return QTest::qWaitFor([&] { return answered->load(); }, lumo_test::kWaitMs);
}

bool answered(const Peer &peer, const std::string &clientId, nim::NIMResCode code)
{
    return QTest::qWaitFor([&] { return ackOf(peer, clientId) == code; }, lumo_test::kWaitMs);
}

// The newest page of the conversation with `partner`, as a view that opens
// asks for it: "<text>" for each message, newest first, with "!" after one
// marked failed.
QString openingPage(Peer &student, const std::string &partner, int limit = 20)
{
    nim_api::MsgLogQueryResult page;
    if (!student.callAndWait("nim_msglog_query_msg_async",
                             nim_api::MsgLogQueryArgs{partner, nim::kNIMSessionTypeP2P, limit, 0}, page))
        return QStringLiteral("(no answer)");
    QStringList texts;
    for (const nim::IMMessage &m : page.result.msglogs_)
        texts << QString::fromStdString(m.content_) +
                     (m.status_ == nim::kNIMMsgLogStatusSendFailed ? QStringLiteral("!") : QString());
    return texts.join(QLatin1Char(' '));
}

std::optional<nim::SessionData> sessionWith(Peer &student, const std::string &partner)
{
    nim_api::SessionListResult sessions;
    if (!student.callAndWait("nim_session_query_all_recent_session_async", nim_api::NoArgs(), sessions))
        return std::nullopt;
    for (const nim::SessionData &s : sessions.sessions.sessions_) {
        if (s.id_ == partner)
            return s;
    }
    return std::nullopt;
}

// The sessions' list of the sign-in has come.
bool signInListCame(Peer &student)
{
    nim_api::SessionListResult sessions;
    return student.callAndWait("nim_session_query_all_recent_session_async", nim_api::NoArgs(), sessions);
}

int unreadWith(Peer &student, const std::string &partner)
{
    const std::optional<nim::SessionData> session = sessionWith(student, partner);
    return session ? session->unread_count_ : -1;
}

// The student reads the conversation, as the client does when he opens it.
bool readConversation(Peer &student, const std::string &partner)
{
    nim_api::SessionChangeResult zeroed;
    nim_api::MsgLogBatchResult read;
    return student.callAndWait("nim_session_set_unread_count_zero_async",
                               nim_api::SessionArgs{nim::kNIMSessionTypeP2P, partner}, zeroed) &&
           student.callAndWait("nim_msglog_batch_status_read_async",
                               nim_api::MsgLogBatchArgs{partner, nim::kNIMSessionTypeP2P, ""}, read);
}

// The session changes the backend tells, in order.
class SessionChanges
{
public:
    explicit SessionChanges(Peer &student)
    {
        student.callThen<nim_api::NoArgs, nim_api::SessionChangeResult>(
            "nim_session_reg_change_cb", nim_api::NoArgs(), [this](const nim_api::SessionChangeResult &change) {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_changes.push_back(change.session);
            });
    }
    // The status the first change that shows `clientId` as the last message gave it.
    std::optional<nim::NIMMsgLogStatus> firstStatusOf(const std::string &clientId) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const nim::SessionData &s : m_changes) {
            if (s.msg_id_ == clientId)
                return s.msg_status_;
        }
        return std::nullopt;
    }

    std::optional<nim::NIMMsgLogStatus> lastStatusOf(const std::string &clientId) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto it = m_changes.rbegin(); it != m_changes.rend(); ++it) {
            if (it->msg_id_ == clientId)
                return it->msg_status_;
        }
        return std::nullopt;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<nim::SessionData> m_changes;
};

} // namespace

class TstXmppMarksAfterARestart : public QObject
{
    Q_OBJECT

    ProsodyServer server;

private slots:
    void initTestCase()
    {
        if (qEnvironmentVariableIsSet("LUMO_XMPP_TRACE"))
            QXmppLogger::getLogger()->setLoggingType(QXmppLogger::StdoutLogging);
        QVERIFY(server.start());
        QStringList accounts;
        for (int i = 0; i < 14; ++i)
            accounts << QStringLiteral("student%1").arg(i) << QStringLiteral("mate%1").arg(i);
        QVERIFY(server.addUsers(accounts, QString::fromStdString(kPassword)));
    }

    void aFailedSendKeepsItsMark_data()
    {
        QTest::addColumn<int>("number");     // the accounts of the row
        QTest::addColumn<bool>("restart");   // else the chat is opened again in the same client
        QTest::addColumn<bool>("whileDown"); // F1 pressed once the link was found lost
        QTest::newRow("the chat opened again") << 0 << false << false;
        QTest::newRow("the client started again") << 1 << true << false;
        QTest::newRow("pressed while the link is down, the chat opened again") << 6 << false << true;
        QTest::newRow("pressed while the link is down, the client started again") << 7 << true << true;
    }

    // The student writes s0 and F1, into a link gone silent or once it was
    // found lost; F1 fails. The next opening of the chat and the session row
    // show F1 failed, until it is sent again with success: then it is there
    // once, as sent.
    void aFailedSendKeepsItsMark()
    {
        QFETCH(int, number);
        QFETCH(bool, restart);
        QFETCH(bool, whileDown);
        const std::string studentAccount = "student" + std::to_string(number);
        const std::string mateAccount = "mate" + std::to_string(number);
        QTemporaryDir records;
        QVERIFY(records.isValid());
        LinkRelay relay(server.clientPort());
        QVERIFY(relay.port() != 0);

        Peer mate(server.settings());
        QVERIFY(mate.login(mateAccount, kPassword));
        auto student = std::make_unique<Peer>(studentSettings(server, records, relay.port()));
        QVERIFY(student->login(studentAccount, kPassword));
        // The server has his presence, which went out with the sign-in's
        // list: the mate's word reaches him live.
        QVERIFY(signInListCame(*student));
        sendText(mate, studentAccount, "m0");
        QVERIFY(received(*student, "m0"));
        QCOMPARE(openingPage(*student, mateAccount), QStringLiteral("m0"));
        sendText(*student, mateAccount, "s0");
        QVERIFY(answered(*student, "s0", nim::kNIMResSuccess));

        // F1 goes into a link gone silent; the backend finds it lost.
        const size_t losses = student->count(kDisconnected);
        relay.silence();
        if (!whileDown)
            sendText(*student, mateAccount, "F1");
        QVERIFY(student->waitEvent<nim_api::NoResult>(
            kDisconnected, losses, [](const nim_api::NoResult &) { return true; }, 30000));
        if (whileDown) {
            // The client reads not logged in and refuses the send, handing
            // the message over to be kept instead, with no answer to come.
            QCOMPARE(std::any_cast<int>(student->call<nim_api::NoArgs, nim_api::NoResult, int>(
                         "nim_client_get_login_state", nim_api::NoArgs())),
                     int(nim::kNIMLoginStateUnLogin));
            keepUnsentText(*student, mateAccount, "F1");
            QVERIFY(caughtUp(*student));
            QVERIFY(!ackOf(*student, "F1"));
        }
        // Whether a sent F1 reached the server is known only once a
        // connection can look: the client started again never hears its
        // answer.
        if (restart) {
            student = std::make_unique<Peer>(studentSettings(server, records));
            QVERIFY(student->login(studentAccount, kPassword));
        } else {
            const size_t relogins = student->count(kRelogin);
            student->call<nim_api::NoArgs, nim_api::NoResult, nim_api::NoReturn>("nim_client_relogin",
                                                                                 nim_api::NoArgs());
            QVERIFY(student->waitEvent<nim::LoginRes>(
                kRelogin, relogins, [](const nim::LoginRes &r) { return r.res_code_ == nim::kNIMResSuccess; }));
            if (!whileDown) {
                QVERIFY(QTest::qWaitFor([&] { return ackOf(*student, "F1").has_value(); }, lumo_test::kWaitMs));
                QVERIFY(*ackOf(*student, "F1") != nim::kNIMResSuccess);
            }
        }
        QCOMPARE(openingPage(*student, mateAccount), QStringLiteral("F1! s0 m0"));
        // A page below the cap takes the failed message as one of its rows.
        QCOMPARE(openingPage(*student, mateAccount, 2), QStringLiteral("F1! s0"));
        std::optional<nim::SessionData> row = sessionWith(*student, mateAccount);
        QVERIFY(row);
        QCOMPARE(QString::fromStdString(row->msg_content_), QStringLiteral("F1"));
        QCOMPARE(int(row->msg_status_), int(nim::kNIMMsgLogStatusSendFailed));

        // Sent again from its row, with success: kept no more as failed.
        sendText(*student, mateAccount, "F1");
        QVERIFY(answered(*student, "F1", nim::kNIMResSuccess));
        student = std::make_unique<Peer>(studentSettings(server, records));
        QVERIFY(student->login(studentAccount, kPassword));
        QCOMPARE(openingPage(*student, mateAccount), QStringLiteral("F1 s0 m0"));
        row = sessionWith(*student, mateAccount);
        QVERIFY(row);
        QCOMPARE(QString::fromStdString(row->msg_content_), QStringLiteral("F1"));
        QCOMPARE(int(row->msg_status_), int(nim::kNIMMsgLogStatusSent));
        if (whileDown) {
            // Never sent before the resend: the partner has it once.
            QVERIFY(received(mate, "F1"));
            QCOMPARE(receivedCount(mate, "F1"), 1);
        }
    }

    // A send into a link that has gone silent: the session row shows it
    // sending until the answer comes, then failed.
    void theSessionRowShowsASendAsSendingUntilItsAnswer()
    {
        const std::string studentAccount = "student2";
        const std::string mateAccount = "mate2";
        QTemporaryDir records;
        QVERIFY(records.isValid());
        LinkRelay relay(server.clientPort());
        QVERIFY(relay.port() != 0);
        Peer student(studentSettings(server, records, relay.port()));
        SessionChanges changes(student);
        QVERIFY(student.login(studentAccount, kPassword));
        nim_api::SessionListResult before; // the login's list has come
        QVERIFY(student.callAndWait("nim_session_query_all_recent_session_async", nim_api::NoArgs(), before));

        const size_t losses = student.count(kDisconnected);
        relay.silence();
        sendText(student, mateAccount, "S1");
        QVERIFY(QTest::qWaitFor([&] { return changes.firstStatusOf("S1").has_value(); }, lumo_test::kWaitMs));
        QVERIFY2(!ackOf(student, "S1"), "the send was answered before the silent link was found lost");
        QCOMPARE(int(*changes.firstStatusOf("S1")), int(nim::kNIMMsgLogStatusSending));
        std::optional<nim::SessionData> row = sessionWith(student, mateAccount);
        QVERIFY(row);
        QCOMPARE(int(row->msg_status_), int(nim::kNIMMsgLogStatusSending));

        // The silent link is found lost, the next connection finds S1 not in
        // the archive, and the send is answered failed.
        QVERIFY(student.waitEvent<nim_api::NoResult>(
            kDisconnected, losses, [](const nim_api::NoResult &) { return true; }, 30000));
        const size_t relogins = student.count(kRelogin);
        student.call<nim_api::NoArgs, nim_api::NoResult, nim_api::NoReturn>("nim_client_relogin", nim_api::NoArgs());
        QVERIFY(student.waitEvent<nim::LoginRes>(
            kRelogin, relogins, [](const nim::LoginRes &r) { return r.res_code_ == nim::kNIMResSuccess; }));
        QVERIFY(QTest::qWaitFor([&] { return ackOf(student, "S1").has_value(); }, lumo_test::kWaitMs));
        QVERIFY(*ackOf(student, "S1") != nim::kNIMResSuccess);
        // The row's change tells it.
        QCOMPARE(int(changes.lastStatusOf("S1").value_or(nim::kNIMMsgLogStatusNone)),
                 int(nim::kNIMMsgLogStatusSendFailed));
    }

    // A message received and left unopened is still unread when the client
    // starts again; once read, it stays read across the next start.
    void unreadSurvivesARestart()
    {
        const std::string studentAccount = "student3";
        const std::string mateAccount = "mate3";
        QTemporaryDir records;
        QVERIFY(records.isValid());
        Peer mate(server.settings());
        QVERIFY(mate.login(mateAccount, kPassword));
        auto student = std::make_unique<Peer>(studentSettings(server, records));
        QVERIFY(student->login(studentAccount, kPassword));
        sendText(mate, studentAccount, "u0");
        QVERIFY(answered(mate, "u0", nim::kNIMResSuccess));
        QVERIFY(QTest::qWaitFor([&] { return unreadWith(*student, mateAccount) == 1; }, lumo_test::kWaitMs));

        student = std::make_unique<Peer>(studentSettings(server, records));
        QVERIFY(student->login(studentAccount, kPassword));
        QCOMPARE(unreadWith(*student, mateAccount), 1);
        QVERIFY(readConversation(*student, mateAccount));
        QCOMPARE(unreadWith(*student, mateAccount), 0);

        student = std::make_unique<Peer>(studentSettings(server, records));
        QVERIFY(student->login(studentAccount, kPassword));
        QCOMPARE(unreadWith(*student, mateAccount), 0);
        // What comes after is counted from there.
        sendText(mate, studentAccount, "u1");
        QVERIFY(QTest::qWaitFor([&] { return unreadWith(*student, mateAccount) == 1; }, lumo_test::kWaitMs));
    }

    void messagesWrittenWhileSignedOutCount_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<bool>("newProcess"); // else signed in again in the same one
        QTest::newRow("signed in again in a new process") << 4 << true;
        QTest::newRow("signed in again in the same process") << 5 << false;
    }

    // He read u0 and signed out; the partner wrote w0 w1 meanwhile.
    void messagesWrittenWhileSignedOutCount()
    {
        QFETCH(int, number);
        QFETCH(bool, newProcess);
        const std::string studentAccount = "student" + std::to_string(number);
        const std::string mateAccount = "mate" + std::to_string(number);
        QTemporaryDir records;
        QVERIFY(records.isValid());
        Peer mate(server.settings());
        QVERIFY(mate.login(mateAccount, kPassword));
        auto student = std::make_unique<Peer>(studentSettings(server, records));
        QVERIFY(student->login(studentAccount, kPassword));
        sendText(mate, studentAccount, "u0");
        QVERIFY(QTest::qWaitFor([&] { return unreadWith(*student, mateAccount) == 1; }, lumo_test::kWaitMs));
        QVERIFY(readConversation(*student, mateAccount));
        nim_api::LogoutResult out;
        QVERIFY(student->callAndWait("nim_client_logout", nim_api::ClientLogoutArgs{}, out));

        sendText(mate, studentAccount, "w0");
        sendText(mate, studentAccount, "w1");
        QVERIFY(answered(mate, "w1", nim::kNIMResSuccess));
        QVERIFY(answered(mate, "w0", nim::kNIMResSuccess));

        if (newProcess)
            student = std::make_unique<Peer>(studentSettings(server, records));
        QVERIFY(student->login(studentAccount, kPassword));
        QCOMPARE(unreadWith(*student, mateAccount), 2);
    }

    void anOpenSendIsKeptWhenTheSessionEnds_data()
    {
        QTest::addColumn<int>("number");         // the accounts of the row
        QTest::addColumn<QString>("end");        // "sign-out", "sign-out and exit" (without its answer), "quit"
        QTest::addColumn<bool>("newProcess");    // else signed in again in the same one
        QTest::addColumn<bool>("reachesServer"); // S passes to the server, nothing comes back
        QTest::newRow("signed out, S lost on the way") << 8 << "sign-out" << true << false;
        QTest::newRow("signed out, S taken by the server") << 9 << "sign-out" << true << true;
        QTest::newRow("signed out and gone at once, S lost on the way") << 13 << "sign-out and exit" << true << false;
        QTest::newRow("quit, S lost on the way") << 10 << "quit" << true << false;
        QTest::newRow("quit, S taken by the server") << 11 << "quit" << true << true;
        QTest::newRow("signed out and in again in the same process, S lost") << 12 << "sign-out" << false << false;
    }

    // S goes into a link gone silent, and the session ends before the
    // keep-alive gives the link up, so S has no answer. After the next
    // sign-in its chat and its row show it sent when the server has it, else
    // failed; a resend from there reaches the partner once.
    void anOpenSendIsKeptWhenTheSessionEnds()
    {
        QFETCH(int, number);
        QFETCH(QString, end);
        QFETCH(bool, newProcess);
        QFETCH(bool, reachesServer);
        const std::string studentAccount = "student" + std::to_string(number);
        const std::string mateAccount = "mate" + std::to_string(number);
        QTemporaryDir records;
        QVERIFY(records.isValid());
        LinkRelay relay(server.clientPort());
        QVERIFY(relay.port() != 0);
        Peer mate(server.settings());
        QVERIFY(mate.login(mateAccount, kPassword));
        nim_backend::XmppSettings through = studentSettings(server, records, relay.port());
        through.keepAliveIntervalS = 30;
        through.keepAliveTimeoutS = 29;
        auto student = std::make_unique<Peer>(through);
        QVERIFY(student->login(studentAccount, kPassword));
        // The server has his presence, which went out with the sign-in's
        // list: the mate's word reaches him live.
        QVERIFY(signInListCame(*student));
        sendText(mate, studentAccount, "m0");
        QVERIFY(received(*student, "m0"));
        sendText(*student, mateAccount, "s0");
        QVERIFY(answered(*student, "s0", nim::kNIMResSuccess));

        if (reachesServer)
            relay.stall(false);
        else
            relay.silence();
        sendText(*student, mateAccount, "S");
        if (reachesServer)
            QVERIFY(received(mate, "S"));
        QVERIFY(caughtUp(*student));
        QVERIFY2(!ackOf(*student, "S"), "S was answered before the session ended");

        if (end == QLatin1String("sign-out")) {
            nim_api::LogoutResult out;
            QVERIFY(student->callAndWait("nim_client_logout", nim_api::ClientLogoutArgs{}, out));
        } else {
            // The client signs out and ends, or just ends.
            if (end == QLatin1String("sign-out and exit"))
                student->callThen<nim_api::ClientLogoutArgs, nim_api::LogoutResult>(
                    "nim_client_logout", nim_api::ClientLogoutArgs{}, [](const nim_api::LogoutResult &) {});
            student.reset();
        }
        if (newProcess)
            student = std::make_unique<Peer>(studentSettings(server, records));
        QVERIFY(student->login(studentAccount, kPassword));

        const QString shown = reachesServer ? QStringLiteral("S s0 m0") : QStringLiteral("S! s0 m0");
        QCOMPARE(openingPage(*student, mateAccount), shown);
        const nim::NIMMsgLogStatus mark = reachesServer ? nim::kNIMMsgLogStatusSent : nim::kNIMMsgLogStatusSendFailed;
        auto rowMark = [&] {
            const std::optional<nim::SessionData> row = sessionWith(*student, mateAccount);
            return row && row->msg_content_ == "S" ? int(row->msg_status_) : -1;
        };
        LUMO_WAIT_COMPARE(rowMark(), int(mark), lumo_test::kWaitMs);

        // Sent again from its row: the partner has it once.
        sendText(*student, mateAccount, "S");
        QVERIFY(answered(*student, "S", nim::kNIMResSuccess));
        sendText(*student, mateAccount, "after");
        QVERIFY(received(mate, "after"));
        QCOMPARE(receivedCount(mate, "S"), 1);
        QCOMPARE(openingPage(*student, mateAccount), QStringLiteral("after S s0 m0"));
    }

    void cleanupTestCase() { server.stop(); }
};

QTEST_MAIN(TstXmppMarksAfterARestart)
#include "tst_xmpp_marks_after_a_restart.moc"
