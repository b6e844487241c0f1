// The client asks for its friends and recent conversations in the login
// answer itself, before the server has sent the roster or the archive: the
// answers must still hold what the server keeps. Against a private Prosody
// where the student and the teacher are friends both ways and have chatted.

#include "link_relay.h"
#include "xmpp_peer.h"

#include <test_support/wait_for.h>

#include <QDomDocument>
#include <QXmppLogger.h>

#include <memory>
#include <mutex>
#include <vector>

using namespace xmpp_test;

namespace {

const std::string kPassword = "pw";

// What one sign-in answered: the login and the lists asked in its answer.
struct SignIn
{
    std::mutex mutex;
    int loginCode = 0;
    std::vector<nim_api::FriendListResult> friendLists;
    std::vector<nim_api::SessionListResult> sessionLists;
    bool loggedOut = false;

    template<class T>
    T read(T SignIn::*field)
    {
        std::lock_guard<std::mutex> lock(mutex);
        return this->*field;
    }
};

// Signs in; the login answer asks for the friends and the recent sessions
// (and signs out again right after, when `thenLogout`), as the client does.
std::shared_ptr<SignIn> signInAndAsk(Peer &peer, bool thenLogout = false)
{
    auto state = std::make_shared<SignIn>();
    peer.callThen<nim_api::ClientLoginArgs, nim::LoginRes, bool>(
        "nim_client_login", nim_api::ClientLoginArgs{"", "student", kPassword},
        [&peer, state, thenLogout](const nim::LoginRes &res) {
            {
                std::lock_guard<std::mutex> lock(state->mutex);
                state->loginCode = res.res_code_;
            }
            if (res.res_code_ != nim::kNIMResSuccess)
                return;
            peer.callThen<nim_api::NoArgs, nim_api::FriendListResult>(
                "nim_friend_get_list", nim_api::NoArgs(), [state](const nim_api::FriendListResult &r) {
                    std::lock_guard<std::mutex> lock(state->mutex);
                    state->friendLists.push_back(r);
                });
            if (thenLogout) {
                peer.callThen<nim_api::ClientLogoutArgs, nim_api::LogoutResult>(
                    "nim_client_logout", nim_api::ClientLogoutArgs{}, [state](const nim_api::LogoutResult &) {
                        std::lock_guard<std::mutex> lock(state->mutex);
                        state->loggedOut = true;
                    });
                return;
            }
            peer.callThen<nim_api::NoArgs, nim_api::SessionListResult>(
                "nim_session_query_all_recent_session_async", nim_api::NoArgs(),
                [state](const nim_api::SessionListResult &r) {
                    std::lock_guard<std::mutex> lock(state->mutex);
                    state->sessionLists.push_back(r);
                });
        });
    return state;
}

bool logout(Peer &peer)
{
    nim_api::LogoutResult res;
    return peer.callAndWait("nim_client_logout", nim_api::ClientLogoutArgs{}, res) &&
           res.res_code == nim::kNIMResSuccess;
}

// What the clients of the process send, stanza by stanza, in order.
class SentStanzas
{
public:
    SentStanzas()
    {
        QXmppLogger *logger = QXmppLogger::getLogger();
        m_typeBefore = logger->loggingType();
        logger->setLoggingType(QXmppLogger::SignalLogging);
        // Direct: the clients log on their own threads.
        m_connection =
            QObject::connect(logger, &QXmppLogger::message, [this](QXmppLogger::MessageType type, const QString &text) {
                if (type != QXmppLogger::SentMessage)
                    return;
                QDomDocument stanza;
                if (!stanza.setContent(text, true))
                    return; // the stream's opening, not a stanza
                std::lock_guard<std::mutex> lock(m_mutex);
                m_sent.push_back(stanza.documentElement());
            });
    }
    ~SentStanzas()
    {
        QObject::disconnect(m_connection);
        QXmppLogger::getLogger()->setLoggingType(m_typeBefore);
    }
    SentStanzas(const SentStanzas &) = delete;
    SentStanzas &operator=(const SentStanzas &) = delete;

    // For each stream (from its resource binding on): "presence" where its
    // initial presence went first, "archive" where an archive query went
    // before it, "none" where it sent neither.
    QStringList firstOfEachStream() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        QStringList streams;
        for (const QDomElement &stanza : m_sent) {
            if (!stanza.firstChildElement(QStringLiteral("bind")).isNull()) {
                streams << QStringLiteral("none");
                continue;
            }
            if (streams.isEmpty() || streams.last() != QLatin1String("none"))
                continue;
            const bool initialPresence = stanza.tagName() == QLatin1String("presence") &&
                                         !stanza.hasAttribute(QStringLiteral("type")) &&
                                         !stanza.hasAttribute(QStringLiteral("to"));
            const QDomElement query = stanza.firstChildElement(QStringLiteral("query"));
            const bool archiveQuery =
                stanza.tagName() == QLatin1String("iq") && query.namespaceURI() == QLatin1String("urn:xmpp:mam:2");
            if (initialPresence)
                streams.last() = QStringLiteral("presence");
            else if (archiveQuery)
                streams.last() = QStringLiteral("archive");
        }
        return streams;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<QDomElement> m_sent;
    QMetaObject::Connection m_connection;
    QXmppLogger::LoggingType m_typeBefore = QXmppLogger::NoLogging;
};

} // namespace

class TstXmppListsAtLogin : public QObject
{
    Q_OBJECT

    ProsodyServer server;

    // The friends and sessions asked in the login answer hold the teacher.
    static void checkAnswers(SignIn &signIn)
    {
        LUMO_WAIT_VERIFY(signIn.read(&SignIn::friendLists).size() == 1 &&
                             signIn.read(&SignIn::sessionLists).size() == 1,
                         lumo_test::kWaitMs, QStringLiteral("the lists asked at login are answered"));
        QCOMPARE(signIn.read(&SignIn::loginCode), int(nim::kNIMResSuccess));
        const nim_api::FriendListResult friends = signIn.read(&SignIn::friendLists).front();
        QCOMPARE(int(friends.res_code), int(nim::kNIMResSuccess));
        QCOMPARE(friends.profiles.size(), size_t(1));
        QCOMPARE(friends.profiles.front().accid_, std::string("teacher"));
        QCOMPARE(int(friends.profiles.front().relationship_), int(nim::kNIMFriendFlagNormal));

        const nim_api::SessionListResult sessions = signIn.read(&SignIn::sessionLists).front();
        QCOMPARE(sessions.sessions.count_, 1);
        QCOMPARE(sessions.sessions.sessions_.size(), size_t(1));
        const nim::SessionData &chat = sessions.sessions.sessions_.front();
        QCOMPARE(chat.id_, std::string("teacher"));
        QCOMPARE(chat.msg_sender_accid_, std::string("teacher"));
        QCOMPARE(chat.msg_content_, std::string("明天交作业"));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(server.start());
        QVERIFY(
            server.addUsers({QStringLiteral("teacher"), QStringLiteral("student")}, QString::fromStdString(kPassword)));

        // Friends both ways, and a private word from the teacher that the
        // server archives; then both quit.
        Peer teacher(server.settings());
        Peer student(server.settings());
        QVERIFY(teacher.login("teacher", kPassword));
        QVERIFY(student.login("student", kPassword));
        QCOMPARE(makeFriends(student, "student", teacher, "teacher"), QString());

        nim::IMMessage word;
        word.receiver_accid_ = "student";
        word.content_ = "明天交作业";
        word.client_msg_id_ = "t-1";
        teacher.call<nim_api::TalkSendArgs, nim_api::NoResult>("nim_talk_send_msg", nim_api::TalkSendArgs{word});
        QVERIFY(teacher.waitEvent<nim::SendMessageArc>("nim_talk_reg_ack_cb", 0, [](const auto &a) {
            return a.msg_id_ == "t-1" && a.rescode_ == nim::kNIMResSuccess;
        }));
        QVERIFY(student.waitEvent<nim::IMMessage>("nim_talk_reg_receive_cb", 0,
                                                  [](const auto &m) { return m.content_ == "明天交作业"; }));
    }

    void listsAskedInTheLoginAnswerHoldWhatTheServerKeeps_data()
    {
        QTest::addColumn<int>("signIns");
        QTest::newRow("client started again") << 1;
        // Each login waits for its own roster and archive, not the last one's.
        QTest::newRow("signed out and in again") << 2;
    }

    void listsAskedInTheLoginAnswerHoldWhatTheServerKeeps()
    {
        QFETCH(int, signIns);
        Peer student(server.settings());
        for (int i = 0; i < signIns; ++i) {
            if (i > 0)
                QVERIFY(logout(student));
            const std::shared_ptr<SignIn> signIn = signInAndAsk(student);
            checkAnswers(*signIn);
            if (QTest::currentTestFailed())
                return;
        }
    }

    // A sign-out while the friend list waits answers it, once: the next
    // login's roster does not answer it again.
    void logoutAnswersWhatWaits()
    {
        Peer student(server.settings());
        const std::shared_ptr<SignIn> leaving = signInAndAsk(student, true);
        LUMO_WAIT_VERIFY(leaving->read(&SignIn::loggedOut), lumo_test::kWaitMs, QStringLiteral("signed out"));
        QCOMPARE(leaving->read(&SignIn::friendLists).size(), size_t(1));

        const std::shared_ptr<SignIn> back = signInAndAsk(student);
        checkAnswers(*back);
        QCOMPARE(leaving->read(&SignIn::friendLists).size(), size_t(1));
    }

    void theArchiveIsReadOnceHisPresenceIsOut_data()
    {
        QTest::addColumn<QString>("again"); // how a second stream comes
        QTest::newRow("signed out and in again") << QStringLiteral("sign-in");
        QTest::newRow("the link lost and back") << QStringLiteral("relogin");
    }

    // The server keeps no offline messages: one it takes before his
    // presence is delivered to no device, so what the archive read at a
    // sign-in or after a lost link brings must be read after that presence
    // (else a word written at that moment is never shown). Each stream's
    // presence goes before its first archive query.
    void theArchiveIsReadOnceHisPresenceIsOut()
    {
        QFETCH(QString, again);
        LinkRelay relay(server.clientPort());
        QVERIFY(relay.port() != 0);
        nim_backend::XmppSettings settings = server.settings();
        settings.port = relay.port();
        settings.reconnectDelayMs = 10 * 60 * 1000; // back when the test asks
        SentStanzas sent;
        Peer student(settings);
        checkAnswers(*signInAndAsk(student));
        if (QTest::currentTestFailed())
            return;
        if (again == QLatin1String("sign-in")) {
            QVERIFY(logout(student));
            checkAnswers(*signInAndAsk(student));
            if (QTest::currentTestFailed())
                return;
        } else {
            const size_t losses = student.count("nim_client_reg_disconnect_cb");
            const size_t relogins = student.count("nim_client_reg_auto_relogin_cb");
            relay.cut();
            QVERIFY(student.waitEvent<nim_api::NoResult>("nim_client_reg_disconnect_cb", losses,
                                                         [](const auto &) { return true; }));
            student.call<nim_api::NoArgs, nim_api::NoResult, nim_api::NoReturn>("nim_client_relogin",
                                                                                nim_api::NoArgs());
            QVERIFY(student.waitEvent<nim::LoginRes>("nim_client_reg_auto_relogin_cb", relogins,
                                                     [](const auto &r) { return r.res_code_ == nim::kNIMResSuccess; }));
        }
        const QStringList both{QStringLiteral("presence"), QStringLiteral("presence")};
        LUMO_WAIT_COMPARE(sent.firstOfEachStream(), both, lumo_test::kWaitMs);
    }

    // The list bound passing while the link is down answers what waits, but
    // the next connection still waits for its own roster: the friend list
    // asked as the link comes back holds the friend. Last, as it restarts the
    // server.
    void boundPassedWhileOfflineLeavesTheNextConnectionWaiting()
    {
        nim_backend::XmppSettings settings = server.settings();
        settings.reconnectDelayMs = 10 * 60 * 1000; // back when the test asks
        settings.listWaitMs = 5000;
        Peer student(settings);
        QVERIFY(student.login("student", kPassword));
        const size_t losses = student.count("nim_client_reg_disconnect_cb");
        QVERIFY(server.stop());
        QVERIFY(student.waitEvent<nim_api::NoResult>("nim_client_reg_disconnect_cb", losses,
                                                     [](const auto &) { return true; }));

        auto offline = std::make_shared<SignIn>();
        student.callThen<nim_api::NoArgs, nim_api::FriendListResult>(
            "nim_friend_get_list", nim_api::NoArgs(), [offline](const nim_api::FriendListResult &r) {
                std::lock_guard<std::mutex> lock(offline->mutex);
                offline->friendLists.push_back(r);
            });
        LUMO_WAIT_VERIFY(offline->read(&SignIn::friendLists).size() == 1, lumo_test::kWaitMs,
                         QStringLiteral("the bound answers the list asked while offline"));

        QVERIFY(server.start());
        // As the client does on a relogin: the friend list asked in its report.
        auto back = std::make_shared<SignIn>();
        student.callThen<nim_api::NoArgs, nim::LoginRes>(
            "nim_client_reg_auto_relogin_cb", nim_api::NoArgs(), [&student, back](const nim::LoginRes &res) {
                if (res.res_code_ != nim::kNIMResSuccess)
                    return;
                student.callThen<nim_api::NoArgs, nim_api::FriendListResult>(
                    "nim_friend_get_list", nim_api::NoArgs(), [back](const nim_api::FriendListResult &r) {
                        std::lock_guard<std::mutex> lock(back->mutex);
                        back->friendLists.push_back(r);
                    });
            });
        student.call<nim_api::NoArgs, nim_api::NoResult, nim_api::NoReturn>("nim_client_relogin", nim_api::NoArgs());
        LUMO_WAIT_VERIFY(back->read(&SignIn::friendLists).size() == 1, lumo_test::kWaitMs,
                         QStringLiteral("the list asked after the relogin is answered"));
        const nim_api::FriendListResult friends = back->read(&SignIn::friendLists).front();
        QCOMPARE(friends.profiles.size(), size_t(1));
        QCOMPARE(friends.profiles.front().accid_, std::string("teacher"));
    }

    void cleanupTestCase() { server.stop(); }
};

QTEST_MAIN(TstXmppListsAtLogin)
#include "tst_xmpp_lists_at_login.moc"
