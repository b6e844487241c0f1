// Figures of a sign-in after a long absence, against a private Prosody on
// this machine (not a test): the student read what each of many partners
// wrote and signed out; one partner then wrote a backlog. How long from the
// IM sign-in until the session list is there, how many conversations were
// read alone, and the same for a second sign-in after which nothing new came
// and for one on records that kept no conversations (an older client's).
//   bench_sign_in_backlog [partners, default 64] [backlog, default 2000]

#include "backlog_writer.h"
#include "xmpp_peer.h"

#include <QXmppLogger.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <vector>

using namespace xmpp_test;

namespace {

const QString kPassword = QStringLiteral("pw");

// Counts the archive queries for one conversation while it lives.
class ConversationReads
{
public:
    ConversationReads()
    {
        QXmppLogger *logger = QXmppLogger::getLogger();
        logger->setLoggingType(QXmppLogger::SignalLogging);
        m_connection = QObject::connect(
            logger, &QXmppLogger::message, logger,
            [this](QXmppLogger::MessageType type, const QString &text) {
                if (type == QXmppLogger::SentMessage && text.contains(QLatin1String("urn:xmpp:mam:2")))
                    ++(text.contains(QLatin1String("var=\"with\"")) ? m_alone : m_whole);
            },
            Qt::DirectConnection);
    }
    ~ConversationReads() { QObject::disconnect(m_connection); }
    int alone() const { return m_alone; }
    int whole() const { return m_whole; }

private:
    QMetaObject::Connection m_connection;
    std::atomic<int> m_alone{0};
    std::atomic<int> m_whole{0};
};

// One sign-in on `records`, timed until its session list came.
bool signIn(const ProsodyServer &server, const QTemporaryDir &records, const char *what)
{
    nim_backend::XmppSettings s = server.settings();
    s.recordsPath = records.filePath(QStringLiteral("records.db"));
    ConversationReads reads;
    QElapsedTimer clock;
    clock.start();
    Peer student(s);
    if (!student.login("student", kPassword.toStdString()))
        return false;
    const qint64 loggedIn = clock.elapsed();
    nim_api::SessionListResult list;
    if (!student.callAndWait("nim_session_query_all_recent_session_async", nim_api::NoArgs(), list))
        return false;
    const qint64 listed = clock.elapsed();
    QCoreApplication::processEvents();
    std::printf("%s: signed in after %lld ms, the session list (%d rows, %d unread) after %lld ms; archive pages "
                "read: %d of the whole archive, %d of one conversation\n",
                what, loggedIn, int(list.sessions.sessions_.size()), list.unread_count, listed, reads.whole(),
                reads.alone());
    std::fflush(stdout);
    nim_api::LogoutResult out;
    return student.callAndWait("nim_client_logout", nim_api::ClientLogoutArgs{}, out);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int partners = argc > 1 ? std::max(1, atoi(argv[1])) : 64;
    const int backlog = argc > 2 ? std::max(1, atoi(argv[2])) : 2000;

    ProsodyServer server;
    QStringList accounts{QStringLiteral("student")};
    for (int i = 0; i < partners; ++i)
        accounts << QStringLiteral("mate%1").arg(i);
    if (!server.start() || !server.addUsers(accounts, kPassword)) {
        std::fprintf(stderr, "the server did not start\n");
        return 1;
    }
    QTemporaryDir records;
    {
        nim_backend::XmppSettings s = server.settings();
        s.recordsPath = records.filePath(QStringLiteral("records.db"));
        Peer student(s);
        if (!student.login("student", kPassword.toStdString())) {
            std::fprintf(stderr, "the student did not sign in\n");
            return 1;
        }
        for (int i = 0; i < partners; ++i) {
            const std::string mateAccount = "mate" + std::to_string(i);
            Peer mate(server.settings());
            if (!mate.login(mateAccount, kPassword.toStdString()))
                return 1;
            sendText(mate, "student", mateAccount + "-0");
            if (!student.waitEvent<nim::IMMessage>(
                    "nim_talk_reg_receive_cb", 0,
                    [&](const nim::IMMessage &m) { return m.client_msg_id_ == mateAccount + "-0"; }) ||
                !readConversation(student, mateAccount)) {
                std::fprintf(stderr, "%s's message was not read\n", mateAccount.c_str());
                return 1;
            }
        }
        nim_api::LogoutResult out;
        student.callAndWait("nim_client_logout", nim_api::ClientLogoutArgs{}, out);
    }
    QElapsedTimer writing;
    writing.start();
    if (!writeBacklog(server.settings(), QStringLiteral("mate0"), kPassword, backlog)) {
        std::fprintf(stderr, "the backlog was not written\n");
        return 1;
    }
    std::printf("%d partners read; a backlog of %d from one of them written and archived in %lld ms\n", partners,
                backlog, writing.elapsed());
    bool ok = signIn(server, records, "after the backlog") && signIn(server, records, "nothing new since");
    {
        // Records of an older client, which kept no conversations: each is
        // read alone.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("older-client"));
        db.setDatabaseName(records.filePath(QStringLiteral("records.db")));
        ok = ok && db.open() && QSqlQuery(db).exec(QStringLiteral("DELETE FROM settled"));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("older-client"));
    ok = ok && signIn(server, records, "records that kept no conversations");
    server.stop();
    return ok ? 0 : 1;
}
