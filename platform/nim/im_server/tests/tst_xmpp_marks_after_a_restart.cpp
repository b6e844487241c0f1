// The marks the student sees on private messages say what the server holds,
// also after the chat was closed and after the client was started again (a
// new backend on the same records, as a sign-out starts a new process): an
// own message that failed keeps its failed mark in the pages and in its
// session row until a resend succeeds; the session row shows a send as
// sending until its answer comes; what he has not read stays counted unread.

#include "link_relay.h"
#include "received_talk.h"
#include "xmpp_peer.h"

#include <test_support/file_modes_hold.h>
#include <test_support/log_capture.h>
#include <test_support/wait_for.h>

#include <nim/nim_json.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmppLogger.h>

#include <unistd.h>

#include <cstdio>
#include <iostream>

#include <any>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

using namespace xmpp_test;
using lumo_test::FileModesHold;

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

// A small disk of its own (a 256 KiB memory file system: room for what a
// first process keeps, nothing more once filled), which a test can
// fill; only where this process may mount one.
class SmallDisk
{
public:
    SmallDisk()
    {
        m_mounted = m_dir.isValid() &&
                    QProcess::execute(QStringLiteral("mount"),
                                      {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                       QStringLiteral("size=256k"), QStringLiteral("tmpfs"), m_dir.path()}) == 0;
    }
    ~SmallDisk()
    {
        if (m_mounted && QProcess::execute(QStringLiteral("umount"), {m_dir.path()}) != 0)
            QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), m_dir.path()});
    }
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

    bool mounted() const { return m_mounted; }
    QString path() const { return m_dir.path(); }
    // Fills what is left; true once a page more no longer fits.
    bool fill() const
    {
        QFile filler(m_dir.filePath(QStringLiteral("filler")));
        if (!filler.open(QIODevice::WriteOnly))
            return false;
        const QByteArray page(4096, 'x');
        while (filler.write(page) == page.size() && filler.flush()) {
        }
        filler.close();
        QFile probe(m_dir.filePath(QStringLiteral("probe")));
        return !probe.open(QIODevice::WriteOnly) || probe.write(page) != page.size() || !probe.flush();
    }

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
};

// A picture as the IM bridge hands it over: the file as the local resource,
// no address yet.
nim::IMMessage pictureMessage(const std::string &to, const std::string &clientId, const QString &path)
{
    nim::IMImage image;
    image.display_name_ = QFileInfo(path).fileName().toStdString();
    image.file_extension_ = "png";
    return imageMessage(to, clientId, path, image);
}

// What a child process of this program does when the environment names it
// (account, partner, relay port, records path, picture path or empty, one a
// line): the student's client, signed in through the relay, which says
// "ready", sends S (text) or P (the picture) when told "send", says "sent"
// once its backend has taken the send, and waits to be killed.
const char *const kSendingChild = "LUMO_TEST_SENDING_CHILD";

int sendingChild(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList spec = QString::fromUtf8(qgetenv(kSendingChild)).split(QLatin1Char('\n'));
    if (spec.size() != 5)
        return 2;
    nim_backend::XmppSettings s = ProsodyServer::settingsFor(spec.at(2).toInt());
    s.recordsPath = spec.at(3);
    s.reconnectDelayMs = 10 * 60 * 1000;
    s.keepAliveIntervalS = 30;
    s.keepAliveTimeoutS = 29;
    Peer student(s);
    if (!student.login(spec.at(0).toStdString(), kPassword) || !signInListCame(student))
        return 3;
    std::cout << "ready" << std::endl;
    std::string line;
    if (!std::getline(std::cin, line) || line != "send")
        return 4;
    const std::string mate = spec.at(1).toStdString();
    if (spec.at(4).isEmpty())
        sendText(student, mate, "S");
    else
        student.call<nim_api::TalkSendArgs, nim_api::NoResult>(
            "nim_talk_send_msg", nim_api::TalkSendArgs{pictureMessage(mate, "P", spec.at(4))});
    if (!caughtUp(student))
        return 5;
    std::cout << "sent" << std::endl;
    for (;;)
        pause();
}

// Waits for `line` among what the child printed.
bool childSaid(QProcess &child, QByteArray &said, const QByteArray &line)
{
    return QTest::qWaitFor(
        [&] {
            said += child.readAllStandardOutput();
            return said.split('\n').contains(line);
        },
        lumo_test::kWaitMs);
}

int linesContaining(const lumo_test::LogCapture &log, const QString &fragment)
{
    int count = 0;
    for (const QString &line : log.texts())
        count += line.contains(fragment) ? 1 : 0;
    return count;
}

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
        for (int i = 0; i < 20; ++i)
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
        QCOMPARE(openingPageText(*student, mateAccount), QStringLiteral("m0"));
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
        QCOMPARE(openingPageText(*student, mateAccount), QStringLiteral("F1! s0 m0"));
        // A page below the cap takes the failed message as one of its rows.
        QCOMPARE(openingPageText(*student, mateAccount, 2), QStringLiteral("F1! s0"));
        std::optional<nim::SessionData> row = sessionWith(*student, mateAccount);
        QVERIFY(row);
        QCOMPARE(QString::fromStdString(row->msg_content_), QStringLiteral("F1"));
        QCOMPARE(int(row->msg_status_), int(nim::kNIMMsgLogStatusSendFailed));

        // Sent again from its row, with success: kept no more as failed.
        sendText(*student, mateAccount, "F1");
        QVERIFY(answered(*student, "F1", nim::kNIMResSuccess));
        student = std::make_unique<Peer>(studentSettings(server, records));
        QVERIFY(student->login(studentAccount, kPassword));
        QCOMPARE(openingPageText(*student, mateAccount), QStringLiteral("F1 s0 m0"));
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
        // His presence is at the server once the sign-in's list came: what the
        // mate writes from there reaches him live (before it, it is the
        // archive's, which a first sign-in on a machine counts read).
        QVERIFY(signInListCame(*student));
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
        QVERIFY(signInListCame(*student)); // his presence is at the server (see above)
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

    void anUnusableRecordsFileLosesNothing_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("kind");
        // Whether the failed send is still there after a restart (not
        // where the disk stays full: nothing can be kept then).
        QTest::addColumn<bool>("keptAcrossARestart");
        QTest::newRow("a damaged file") << 8 << QStringLiteral("damaged") << true;
        QTest::newRow("a read-only file") << 9 << QStringLiteral("read-only") << true;
        QTest::newRow("a full disk") << 10 << QStringLiteral("full disk") << false;
    }

    // Records that open but cannot be written: the failed F1 stays in its
    // chat in the same process, what he had not read stays unread after a
    // restart, and the log tells it once.
    void anUnusableRecordsFileLosesNothing()
    {
        QFETCH(int, number);
        QFETCH(QString, kind);
        QFETCH(bool, keptAcrossARestart);
        const std::string studentAccount = "student" + std::to_string(number);
        const std::string mateAccount = "mate" + std::to_string(number);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        SmallDisk disk;
        if (kind == QLatin1String("full disk") && !disk.mounted())
            QSKIP("no small disk can be mounted here (it takes root)");
        const QString recordsFolder = kind == QLatin1String("full disk") ? disk.path() : folder.path();
        const QString recordsPath = QDir(recordsFolder).filePath(QStringLiteral("records.db"));
        auto settings = [&](int relayPort = 0) {
            nim_backend::XmppSettings s = studentSettings(server, folder, relayPort);
            s.recordsPath = recordsPath;
            return s;
        };
        Peer mate(server.settings());
        QVERIFY(mate.login(mateAccount, kPassword));
        QString page = QStringLiteral("m0");
        int unread = 1; // m0
        QByteArray garbage;
        if (kind == QLatin1String("damaged")) {
            for (int i = 0; i < 4096; ++i)
                garbage.append(char((i * 131 + 7) % 251));
            QFile file(recordsPath);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(garbage) == garbage.size());
        } else {
            // A first process knew the account and left u0 unread.
            Peer before(settings());
            QVERIFY(before.login(studentAccount, kPassword));
            QVERIFY(signInListCame(before));
            sendText(mate, studentAccount, "u0");
            QVERIFY(QTest::qWaitFor([&] { return unreadWith(before, mateAccount) == 1; }, lumo_test::kWaitMs));
            page += QStringLiteral(" u0");
            ++unread;
        }
        std::optional<FileModesHold> modesHold;
        if (kind == QLatin1String("read-only")) {
            QVERIFY(QFile::setPermissions(recordsPath, QFile::ReadOwner | QFile::ReadUser));
            modesHold.emplace();
            QFile writer(recordsPath);
            QVERIFY2(!writer.open(QIODevice::ReadWrite), "the records file can still be written");
        } else if (kind == QLatin1String("full disk")) {
            QVERIFY(disk.fill());
        }

        lumo_test::LogCapture log;
        {
            LinkRelay relay(server.clientPort());
            QVERIFY(relay.port() != 0);
            Peer student(settings(relay.port()));
            QVERIFY(student.login(studentAccount, kPassword));
            QVERIFY(signInListCame(student));
            if (unread > 1) // what the first process left unread
                QCOMPARE(unreadWith(student, mateAccount), unread - 1);
            sendText(mate, studentAccount, "m0");
            QVERIFY(received(student, "m0"));
            sendText(student, mateAccount, "s0");
            QVERIFY(answered(student, "s0", nim::kNIMResSuccess));
            const size_t losses = student.count(kDisconnected);
            relay.cut();
            QVERIFY(student.waitEvent<nim_api::NoResult>(kDisconnected, losses,
                                                         [](const nim_api::NoResult &) { return true; }));
            keepUnsentText(student, mateAccount, "F1");
            QVERIFY(caughtUp(student));
            const size_t relogins = student.count(kRelogin);
            student.call<nim_api::NoArgs, nim_api::NoResult, nim_api::NoReturn>("nim_client_relogin",
                                                                                nim_api::NoArgs());
            QVERIFY(student.waitEvent<nim::LoginRes>(
                kRelogin, relogins, [](const nim::LoginRes &r) { return r.res_code_ == nim::kNIMResSuccess; }));
            QCOMPARE(openingPageText(student, mateAccount), QStringLiteral("F1! s0 ") + page);
            std::optional<nim::SessionData> row = sessionWith(student, mateAccount);
            QVERIFY(row);
            QCOMPARE(QString::fromStdString(row->msg_content_), QStringLiteral("F1"));
            QCOMPARE(int(row->msg_status_), int(nim::kNIMMsgLogStatusSendFailed));
            QCOMPARE(row->unread_count_, unread);
        }
        QCOMPARE(linesContaining(log, QStringLiteral("the local records")), 1);
        QVERIFY2(log.contains(QStringLiteral("cannot be used")), qPrintable(log.texts().join(QLatin1Char('\n'))));
        if (kind == QLatin1String("damaged")) {
            // Set aside with its time, as it was.
            const QStringList aside =
                QDir(recordsFolder).entryList({QStringLiteral("records.db.unusable-*")}, QDir::Files);
            QCOMPARE(aside.size(), 1);
            QFile file(QDir(recordsFolder).filePath(aside.first()));
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), garbage);
        }

        Peer again(settings());
        QVERIFY(again.login(studentAccount, kPassword));
        QCOMPARE(unreadWith(again, mateAccount), unread);
        QCOMPARE(openingPageText(again, mateAccount),
                 (keptAcrossARestart ? QStringLiteral("F1! s0 ") : QStringLiteral("s0 ")) + page);
    }

    void anOpenSendIsKeptWhenTheSessionEnds_data()
    {
        QTest::addColumn<int>("number");         // the accounts of the row
        QTest::addColumn<QString>("end");        // "sign-out", "sign-out and exit" (without its answer), "quit"
        QTest::addColumn<bool>("newProcess");    // else signed in again in the same one
        QTest::addColumn<bool>("reachesServer"); // S passes to the server, nothing comes back
        QTest::newRow("signed out, S lost on the way") << 11 << "sign-out" << true << false;
        QTest::newRow("signed out, S taken by the server") << 12 << "sign-out" << true << true;
        QTest::newRow("signed out and gone at once, S lost on the way") << 16 << "sign-out and exit" << true << false;
        QTest::newRow("quit, S lost on the way") << 13 << "quit" << true << false;
        QTest::newRow("quit, S taken by the server") << 14 << "quit" << true << true;
        QTest::newRow("signed out and in again in the same process, S lost") << 15 << "sign-out" << false << false;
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
        QCOMPARE(openingPageText(*student, mateAccount), shown);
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
        QCOMPARE(openingPageText(*student, mateAccount), QStringLiteral("after S s0 m0"));
    }

    void aSendIsKeptWhenTheProcessIsKilled_data()
    {
        QTest::addColumn<int>("number");         // the accounts of the row
        QTest::addColumn<bool>("picture");       // else a text
        QTest::addColumn<bool>("reachesServer"); // what the student sends passes to the server, nothing comes back
        QTest::newRow("a text lost on the way") << 17 << false << false;
        QTest::newRow("a text taken by the server") << 18 << false << true;
        QTest::newRow("a picture whose upload never began") << 19 << true << false;
    }

    // The client's process is killed (kill -9) while its send waits for the
    // server's answer in a link gone silent: nothing of the backend's own
    // ending runs. After the next sign-in its chat and row show it sent when
    // the server has it, else failed (a picture from its kept copy); a
    // resend from there reaches the partner once.
    void aSendIsKeptWhenTheProcessIsKilled()
    {
        QFETCH(int, number);
        QFETCH(bool, picture);
        QFETCH(bool, reachesServer);
        const std::string studentAccount = "student" + std::to_string(number);
        const std::string mateAccount = "mate" + std::to_string(number);
        const std::string clientId = picture ? "P" : "S";
        QTemporaryDir records;
        QVERIFY(records.isValid());
        QString picturePath;
        if (picture) {
            QImage image(12, 8, QImage::Format_RGB32);
            image.fill(QColor(200, 40, 90));
            picturePath = records.filePath(QStringLiteral("photo.png"));
            QVERIFY(image.save(picturePath));
        }
        LinkRelay relay(server.clientPort());
        QVERIFY(relay.port() != 0);
        Peer mate(server.settings());
        QVERIFY(mate.login(mateAccount, kPassword));

        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QLatin1String(kSendingChild),
                           QStringList{QString::fromStdString(studentAccount), QString::fromStdString(mateAccount),
                                       QString::number(relay.port()), records.filePath(QStringLiteral("records.db")),
                                       picturePath}
                               .join(QLatin1Char('\n')));
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), QStringList());
        QVERIFY(child.waitForStarted());
        QByteArray said;
        QVERIFY2(childSaid(child, said, "ready"), said.constData());
        if (reachesServer)
            relay.stall(false);
        else
            relay.silence();
        child.write("send\n");
        QVERIFY2(childSaid(child, said, "sent"), said.constData());
        if (reachesServer)
            QVERIFY(received(mate, clientId));
        child.kill(); // SIGKILL
        QVERIFY(child.waitForFinished());
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);

        Peer student(studentSettings(server, records));
        QVERIFY(student.login(studentAccount, kPassword));
        const QString shown = QString::fromStdString(picture ? "[picture]" : clientId);
        QCOMPARE(openingPageText(student, mateAccount), reachesServer ? shown : shown + QLatin1Char('!'));
        const nim::NIMMsgLogStatus mark = reachesServer ? nim::kNIMMsgLogStatusSent : nim::kNIMMsgLogStatusSendFailed;
        auto rowMark = [&] {
            const std::optional<nim::SessionData> row = sessionWith(student, mateAccount);
            return row && row->msg_id_ == clientId ? int(row->msg_status_) : -1;
        };
        LUMO_WAIT_COMPARE(rowMark(), int(mark), lumo_test::kWaitMs);

        // Sent again from its chat (a picture from the copy its row names):
        // the partner has it once.
        if (picture) {
            nim_api::MsgLogQueryResult page;
            QVERIFY(student.callAndWait("nim_msglog_query_msg_async",
                                        nim_api::MsgLogQueryArgs{mateAccount, nim::kNIMSessionTypeP2P, 20, 0}, page));
            QCOMPARE(int(page.result.msglogs_.size()), 1);
            nim::IMImage kept;
            QVERIFY(nim_json::imageFromJson(page.result.msglogs_.front().attach_, kept));
            const QString keptPath = QString::fromStdString(kept.url_);
            QVERIFY2(QFileInfo(keptPath).isFile() && keptPath != picturePath, qPrintable(keptPath));
            QVERIFY(QFile::remove(picturePath)); // the original may be gone by then
            student.call<nim_api::TalkSendArgs, nim_api::NoResult>(
                "nim_talk_send_msg", nim_api::TalkSendArgs{pictureMessage(mateAccount, clientId, keptPath)});
        } else {
            sendText(student, mateAccount, clientId);
        }
        QVERIFY(answered(student, clientId, nim::kNIMResSuccess));
        sendText(student, mateAccount, "after");
        QVERIFY(received(mate, "after"));
        QCOMPARE(receivedCount(mate, clientId), 1);
        QCOMPARE(openingPageText(student, mateAccount), QStringLiteral("after ") + shown);
    }

    void cleanupTestCase() { server.stop(); }
};

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsSet(kSendingChild))
        return sendingChild(argc, argv);
    QGuiApplication app(argc, argv);
    TstXmppMarksAfterARestart test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_xmpp_marks_after_a_restart.moc"
