// After a sign-in every conversation is back in the session list with its
// true unread count, however many messages came while the student was
// signed out and whatever the server's page cap (50 with the project's
// Prosody): the one he read before the sign-out, whose messages are older
// than anything the newest pages hold, and each partner who wrote meanwhile,
// with every message he wrote counted.

#include "xmpp_peer.h"

#include <test_support/wait_for.h>

#include <QRegularExpression>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QXmppLogger.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

using namespace xmpp_test;

namespace {

const std::string kPassword = "pw";
const char *kAck = "nim_talk_reg_ack_cb";

nim_backend::XmppSettings studentSettings(const ProsodyServer &server, const QTemporaryDir &records)
{
    nim_backend::XmppSettings s = server.settings();
    s.recordsPath = records.filePath(QStringLiteral("records.db"));
    return s;
}

// The server took `count` of the peer's sends.
bool sendsTaken(const Peer &peer, int count)
{
    return QTest::qWaitFor(
        [&] {
            int taken = 0;
            for (const nim::SendMessageArc &ack : peer.events<nim::SendMessageArc>(kAck))
                taken += ack.rescode_ == nim::kNIMResSuccess ? 1 : 0;
            return taken >= count;
        },
        lumo_test::kWaitMs);
}

bool received(const Peer &peer, const std::string &clientId)
{
    return peer.waitEvent<nim::IMMessage>("nim_talk_reg_receive_cb", 0,
                                          [&](const nim::IMMessage &m) { return m.client_msg_id_ == clientId; });
}

// While it lives, hands `seen` each stanza a client of this process sends or
// reads, on that client's own thread.
class StanzaWatch
{
public:
    explicit StanzaWatch(std::function<void(QXmppLogger::MessageType, const QString &)> seen)
    {
        QXmppLogger *logger = QXmppLogger::getLogger();
        m_type = logger->loggingType();
        logger->setLoggingType(QXmppLogger::SignalLogging);
        m_connection = QObject::connect(logger, &QXmppLogger::message, logger, std::move(seen), Qt::DirectConnection);
    }
    ~StanzaWatch()
    {
        QObject::disconnect(m_connection);
        QXmppLogger::getLogger()->setLoggingType(m_type);
    }
    StanzaWatch(const StanzaWatch &) = delete;
    StanzaWatch &operator=(const StanzaWatch &) = delete;

private:
    QMetaObject::Connection m_connection;
    QXmppLogger::LoggingType m_type;
};

// Counts the archive queries for one conversation that go out from any
// client of this process while it lives.
class ConversationReads
{
public:
    int count() const { return m_count; }

private:
    std::atomic<int> m_count{0};
    // Last: it stops watching before what it counts into goes.
    StanzaWatch m_watch{[this](QXmppLogger::MessageType type, const QString &text) {
        if (type == QXmppLogger::SentMessage && text.contains(QLatin1String("urn:xmpp:mam:2")) &&
            text.contains(QLatin1String("var=\"with\"")))
            ++m_count;
    }};
};

// The most archive queries for one conversation that were on their way at
// once (sent, not yet answered) while it lives.
class ConversationReadsAtOnce
{
public:
    int most() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_most;
    }

private:
    mutable std::mutex m_mutex;
    QSet<QString> m_open;
    int m_most = 0;
    StanzaWatch m_watch{[this](QXmppLogger::MessageType type, const QString &text) {
        // What is read from the stream may hold several stanzas.
        static const QRegularExpression iqIds(QStringLiteral("<iq[^>]*\\bid=[\"']([^\"']+)[\"']"));
        std::lock_guard<std::mutex> lock(m_mutex);
        if (type == QXmppLogger::SentMessage && text.contains(QLatin1String("urn:xmpp:mam:2")) &&
            text.contains(QLatin1String("var=\"with\""))) {
            const QRegularExpressionMatch id = iqIds.match(text);
            if (id.hasMatch())
                m_open.insert(id.captured(1));
            m_most = std::max(m_most, int(m_open.size()));
        } else if (type == QXmppLogger::ReceivedMessage) {
            for (auto ids = iqIds.globalMatch(text); ids.hasNext();)
                m_open.remove(ids.next().captured(1));
        }
    }};
};

// The session rows as "<partner>: <unread> <last message>", by partner.
QString rowsOf(const nim_api::SessionListResult &list)
{
    std::map<std::string, QString> shown;
    for (const nim::SessionData &s : list.sessions.sessions_)
        shown[s.id_] = QString::number(s.unread_count_) + ' ' + QString::fromStdString(s.msg_content_);
    QStringList rows;
    for (const auto &entry : shown)
        rows << QString::fromStdString(entry.first) + ": " + entry.second;
    return rows.join(QStringLiteral(", "));
}

} // namespace

class TstXmppSessionsAtSignIn : public QObject
{
    Q_OBJECT

    ProsodyServer server;

    static std::vector<std::string> eightPartners(const std::string &prefix)
    {
        std::vector<std::string> partners;
        for (int i = 0; i < 8; ++i)
            partners.push_back(prefix + std::to_string(i));
        return partners;
    }

    bool addAccounts(const std::string &student, const std::string &chatty, const std::vector<std::string> &partners)
    {
        QStringList accounts{QString::fromStdString(student), QString::fromStdString(chatty)};
        for (const std::string &partner : partners)
            accounts << QString::fromStdString(partner);
        return server.addUsers(accounts, QString::fromStdString(kPassword));
    }

    // The student signs in on `records`, reads what each of `partners` wrote
    // him ("<partner>-0"), then a long talk with `chatty` ("c0" to "c59"),
    // and signs out. The partners stay signed in where `staying` keeps them;
    // else each signs out once he read it. Empty when so, else what failed.
    QString readEveryoneThenSignOut(const std::string &studentAccount, const std::string &chatty,
                                    const std::vector<std::string> &partners, const QTemporaryDir &records,
                                    std::vector<std::unique_ptr<Peer>> *staying = nullptr)
    {
        Peer student(studentSettings(server, records));
        if (!student.login(studentAccount, kPassword))
            return QStringLiteral("the student did not sign in");
        for (const std::string &partner : partners) {
            auto mate = std::make_unique<Peer>(server.settings());
            if (!mate->login(partner, kPassword))
                return QStringLiteral("%1 did not sign in").arg(QString::fromStdString(partner));
            sendText(*mate, studentAccount, partner + "-0");
            if (!received(student, partner + "-0"))
                return QStringLiteral("%1's text did not come").arg(QString::fromStdString(partner));
            if (!readConversation(student, partner))
                return QStringLiteral("the talk with %1 was not read").arg(QString::fromStdString(partner));
            if (staying)
                staying->push_back(std::move(mate));
        }
        {
            Peer chattyPeer(server.settings());
            if (!chattyPeer.login(chatty, kPassword))
                return QStringLiteral("the chatty partner did not sign in");
            for (int i = 0; i < 60; ++i)
                sendText(chattyPeer, studentAccount, "c" + std::to_string(i));
            if (!sendsTaken(chattyPeer, 60))
                return QStringLiteral("the server did not take the long talk");
            if (!received(student, "c59"))
                return QStringLiteral("the long talk did not come");
        }
        if (!readConversation(student, chatty))
            return QStringLiteral("the long talk was not read");
        nim_api::LogoutResult out;
        if (!student.callAndWait("nim_client_logout", nim_api::ClientLogoutArgs{}, out))
            return QStringLiteral("the student did not sign out");
        return QString();
    }

private slots:
    void initTestCase() { QVERIFY(server.start()); }

    void everyConversationIsBackWithItsCount_data()
    {
        QTest::addColumn<QString>("name");        // names the accounts of the row
        QTest::addColumn<QList<int>>("written");  // by each partner while he was signed out
        QTest::addColumn<bool>("anotherMachine"); // signed in again where nothing of the account is kept

        QTest::newRow("120 from one partner, 40 from another") << "a" << QList<int>{120, 40} << false;
        QTest::newRow("30 from each of four partners") << "b" << QList<int>{30, 30, 30, 30} << false;
        // A machine that never had the account counts the archive as read,
        // and still lists every conversation.
        QTest::newRow("another machine: all read, every row") << "c" << QList<int>{120, 40} << true;
    }

    // He read a message of `early`, then 60 of `chatty`, and signed out; the
    // partners wrote, interleaved. Signed in again, the list shows `early`,
    // `chatty` and each partner, with what each wrote unread.
    void everyConversationIsBackWithItsCount()
    {
        QFETCH(QString, name);
        QFETCH(QList<int>, written);
        QFETCH(bool, anotherMachine);
        const std::string row = name.toStdString();
        const std::string studentAccount = "student" + row;
        const std::string early = "early" + row;
        const std::string chatty = "chatty" + row;
        std::vector<std::string> partners;
        QStringList accounts{QString::fromStdString(studentAccount), QString::fromStdString(early),
                             QString::fromStdString(chatty)};
        for (int i = 0; i < written.size(); ++i) {
            partners.push_back("mate" + row + std::to_string(i));
            accounts << QString::fromStdString(partners.back());
        }
        QVERIFY(server.addUsers(accounts, QString::fromStdString(kPassword)));
        QTemporaryDir records;
        QVERIFY(records.isValid());

        auto student = std::make_unique<Peer>(studentSettings(server, records));
        QVERIFY(student->login(studentAccount, kPassword));
        {
            Peer earlyPeer(server.settings());
            QVERIFY(earlyPeer.login(early, kPassword));
            sendText(earlyPeer, studentAccount, "e0");
            QVERIFY(received(*student, "e0"));
        }
        QVERIFY(readConversation(*student, early));
        {
            Peer chattyPeer(server.settings());
            QVERIFY(chattyPeer.login(chatty, kPassword));
            for (int i = 0; i < 60; ++i)
                sendText(chattyPeer, studentAccount, "c" + std::to_string(i));
            QVERIFY(sendsTaken(chattyPeer, 60));
            QVERIFY(received(*student, "c59"));
        }
        QVERIFY(readConversation(*student, chatty));
        nim_api::LogoutResult out;
        QVERIFY(student->callAndWait("nim_client_logout", nim_api::ClientLogoutArgs{}, out));
        student.reset();

        std::vector<std::unique_ptr<Peer>> mates;
        for (const std::string &partner : partners) {
            mates.push_back(std::make_unique<Peer>(server.settings()));
            QVERIFY(mates.back()->login(partner, kPassword));
        }
        int most = 0;
        for (int n : written)
            most = std::max(most, n);
        for (int k = 0; k < most; ++k) {
            for (int i = 0; i < written.size(); ++i) {
                if (k < written.at(i))
                    sendText(*mates.at(i), studentAccount, partners.at(i) + "-" + std::to_string(k));
            }
        }
        for (int i = 0; i < written.size(); ++i)
            QVERIFY(sendsTaken(*mates.at(i), written.at(i)));

        QTemporaryDir otherRecords;
        QVERIFY(otherRecords.isValid());
        student = std::make_unique<Peer>(studentSettings(server, anotherMachine ? otherRecords : records));
        QVERIFY(student->login(studentAccount, kPassword));
        nim_api::SessionListResult list;
        QVERIFY(student->callAndWait("nim_session_query_all_recent_session_async", nim_api::NoArgs(), list));

        std::map<std::string, QString> shown; // "<unread> <last message>"
        for (const nim::SessionData &s : list.sessions.sessions_)
            shown[s.id_] = QString::number(s.unread_count_) + ' ' + QString::fromStdString(s.msg_content_);
        std::map<std::string, QString> expected{{early, "0 e0"}, {chatty, "0 c59"}};
        int total = 0;
        for (int i = 0; i < written.size(); ++i) {
            const int unread = anotherMachine ? 0 : written.at(i);
            expected[partners.at(i)] = QString::number(unread) + ' ' +
                                       QString::fromStdString(partners.at(i) + "-" + std::to_string(written.at(i) - 1));
            total += unread;
        }
        QStringList shownRows, expectedRows;
        for (const auto &entry : shown)
            shownRows << QString::fromStdString(entry.first) + ": " + entry.second;
        for (const auto &entry : expected)
            expectedRows << QString::fromStdString(entry.first) + ": " + entry.second;
        QCOMPARE(shownRows.join(QStringLiteral(", ")), expectedRows.join(QStringLiteral(", ")));
        QCOMPARE(list.unread_count, total);
    }

    // He read what eight partners wrote, then a long talk with another, and
    // signed out; one of the eight wrote again. The next sign-in shows every
    // row with its count without reading any conversation alone: each is
    // settled in the records up to where the archive had been handed out,
    // and the newest pages bring what came since.
    void settledConversationsAreNotReadAgain()
    {
        const std::string studentAccount = "studentd";
        const std::string chatty = "chattyd";
        const std::vector<std::string> partners = eightPartners("mated");
        QVERIFY(addAccounts(studentAccount, chatty, partners));
        QTemporaryDir records;
        QVERIFY(records.isValid());

        std::vector<std::unique_ptr<Peer>> mates;
        const QString read = readEveryoneThenSignOut(studentAccount, chatty, partners, records, &mates);
        QVERIFY2(read.isEmpty(), qPrintable(read));
        sendText(*mates.front(), studentAccount, partners.front() + "-1");
        QVERIFY(sendsTaken(*mates.front(), 2));

        QString expected = QString::fromStdString(chatty) + QStringLiteral(": 0 c59");
        for (const std::string &partner : partners) {
            const bool wrote = partner == partners.front();
            expected += QStringLiteral(", ") + QString::fromStdString(partner) + (wrote ? ": 1 " : ": 0 ") +
                        QString::fromStdString(partner + (wrote ? "-1" : "-0"));
        }
        nim_api::LogoutResult out;
        for (int signIn = 0; signIn < 2; ++signIn) {
            ConversationReads reads;
            auto student = std::make_unique<Peer>(studentSettings(server, records));
            QVERIFY(student->login(studentAccount, kPassword));
            nim_api::SessionListResult list;
            QVERIFY(student->callAndWait("nim_session_query_all_recent_session_async", nim_api::NoArgs(), list));
            QCOMPARE(rowsOf(list), expected);
            QCOMPARE(list.unread_count, 1);
            QCoreApplication::processEvents(); // the log of what went out comes to this thread
            QCOMPARE(reads.count(), 0);
            QVERIFY(student->callAndWait("nim_client_logout", nim_api::ClientLogoutArgs{}, out));
            student.reset();
        }
    }

    // Records of a client that kept no conversations (or kept them before
    // the archive was handed out further): each of the eight partners is
    // read alone, a few at a time, and every row comes back with its count.
    void conversationsReadAloneGoAFewAtATime()
    {
        const std::string studentAccount = "studente";
        const std::string chatty = "chattye";
        const std::vector<std::string> partners = eightPartners("matee");
        QVERIFY(addAccounts(studentAccount, chatty, partners));
        QTemporaryDir records;
        QVERIFY(records.isValid());
        const QString read = readEveryoneThenSignOut(studentAccount, chatty, partners, records);
        QVERIFY2(read.isEmpty(), qPrintable(read));
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("older-client"));
            db.setDatabaseName(records.filePath(QStringLiteral("records.db")));
            QVERIFY(db.open());
            QVERIFY(QSqlQuery(db).exec(QStringLiteral("DELETE FROM settled")));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("older-client"));

        QString expected = QString::fromStdString(chatty) + QStringLiteral(": 0 c59");
        for (const std::string &partner : partners)
            expected += QStringLiteral(", ") + QString::fromStdString(partner) + ": 0 " +
                        QString::fromStdString(partner + "-0");
        ConversationReadsAtOnce reads;
        auto student = std::make_unique<Peer>(studentSettings(server, records));
        QVERIFY(student->login(studentAccount, kPassword));
        nim_api::SessionListResult list;
        QVERIFY(student->callAndWait("nim_session_query_all_recent_session_async", nim_api::NoArgs(), list));
        QCoreApplication::processEvents(); // the log of what went out comes to this thread
        QCOMPARE(rowsOf(list), expected);
        QVERIFY2(reads.most() > 1 && reads.most() <= 4, qPrintable(QString::number(reads.most())));
    }

    void cleanupTestCase() { server.stop(); }
};

QTEST_MAIN(TstXmppSessionsAtSignIn)
#include "tst_xmpp_sessions_at_sign_in.moc"
