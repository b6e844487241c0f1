#pragma once

// What the XMPP integration tests share: a private Prosody on 127.0.0.1
// (scripts/prosody-test.sh, free ports, temporary data folder, the test
// certificate) and a peer client that drives its own XmppBackend through the
// SDK calls and records every event it gets.

#include <nim/nim_api.h>
#include <nim/nim_json.h>
#include <nim/xmpp_backend.h>

#include <QXmppClient.h>
#include <QXmppConfiguration.h>
#include <QXmppMessage.h>
#include <QXmppPresence.h>
#include <QXmppUtils.h>

#include <test_support/wait_for.h>

#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QSslCertificate>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

#include <signal.h>
#include <sys/types.h>

#include <any>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace xmpp_test {

// The source tree: the server script, its configuration and the test CA.
inline QString sourceRoot()
{
    return QStringLiteral(LUMO_SOURCE_DIR);
}

// A port nothing listens on, below the range the system hands out for
// port 0 and for outgoing connections: a server restarted on it (the tests
// stop and start Prosody on the ports its clients know) does not find it
// taken meanwhile by a listener or a connection of a test beside it.
inline int freePort()
{
    int handedOutFrom = 32768;
    QFile range(QStringLiteral("/proc/sys/net/ipv4/ip_local_port_range"));
    if (range.open(QIODevice::ReadOnly))
        handedOutFrom = range.readAll().simplified().split(' ').value(0).toInt();
    constexpr int kLowest = 10000;
    for (int attempt = 0; handedOutFrom > kLowest + 1000 && attempt < 100; ++attempt) {
        QTcpServer server;
        const int port = kLowest + int(QRandomGenerator::global()->bounded(handedOutFrom - kLowest));
        if (server.listen(QHostAddress::LocalHost, quint16(port)))
            return port;
    }
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

class ProsodyServer
{
public:
    // The first start picks free ports. Another program may listen on one of
    // them before the server does (tests start servers side by side), so a
    // taken port means new ports and another try. A restart keeps the ports
    // the clients know.
    bool start()
    {
        if (m_clientPort != 0)
            return startOnPorts() == 0;
        for (int attempt = 0; attempt < kPortAttempts; ++attempt) {
            m_clientPort = freePort();
            do
                m_httpsPort = freePort();
            while (m_httpsPort == m_clientPort);
            const int code = startOnPorts();
            if (code != kPortTaken)
                return code == 0;
        }
        return false;
    }
    // A hung server is let go on first, so that it can end.
    bool stop()
    {
        thaw();
        return run({QStringLiteral("stop"), m_dir.path()});
    }
    // The server hangs where it stands (SIGSTOP): its connections stay open
    // and nothing is answered, as when a network drops without a word.
    bool freeze()
    {
        m_frozen = signalServer(SIGSTOP);
        return m_frozen;
    }
    // The hung server goes on (SIGCONT).
    bool thaw()
    {
        if (!m_frozen)
            return true;
        m_frozen = !signalServer(SIGCONT);
        return !m_frozen;
    }
    // Before start(): the server loads mod_misbehaving_archive.lua, whose
    // archive misbehaves for the accounts it names.
    bool addMisbehavingArchive()
    {
        const QString plugins = m_dir.filePath(QStringLiteral("plugins"));
        return QDir().mkpath(plugins) &&
               QFile::copy(sourceRoot() + QStringLiteral("/platform/nim/im_server/tests/mod_misbehaving_archive.lua"),
                           plugins + QStringLiteral("/mod_misbehaving_archive.lua"));
    }
    bool addUser(const QString &account, const QString &password)
    {
        return run({QStringLiteral("adduser"), m_dir.path(), account, password});
    }
    // Many accounts with one password, through one server console session.
    bool addUsers(const QStringList &accounts, const QString &password)
    {
        return run(QStringList{QStringLiteral("addusers"), m_dir.path(), password} + accounts);
    }
    bool makeRoom(qint64 room, const QString &owner)
    {
        return run({QStringLiteral("mkroom"), m_dir.path(), QString::number(room), owner});
    }
    // A room that shows members' real addresses to its moderators only.
    bool hideRealJids(qint64 room) { return run({QStringLiteral("hidejids"), m_dir.path(), QString::number(room)}); }
    ~ProsodyServer() { stop(); }

    // Tests reconnect quickly.
    nim_backend::XmppSettings settings() const
    {
        nim_backend::XmppSettings s = settingsFor(m_clientPort);
        s.reconnectDelayMs = 200;
        return s;
    }
    // What a client of a server of this kind on `port` connects with.
    static nim_backend::XmppSettings settingsFor(int port)
    {
        nim_backend::XmppSettings s;
        s.host = QStringLiteral("localhost");
        s.port = port;
        s.domain = QStringLiteral("im.lumo.test");
        s.mucService = QStringLiteral("conference.im.lumo.test");
        s.uploadService = QStringLiteral("upload.im.lumo.test");
        s.caBundle = sourceRoot() + QStringLiteral("/tests/data/test-ca.pem");
        return s;
    }
    int clientPort() const { return m_clientPort; }
    // The server's data folder (its process id is in "server.pid").
    QString folder() const { return m_dir.path(); }

private:
    static constexpr int kPortAttempts = 5;
    static constexpr int kPortTaken = 3; // the script's exit code

    // The server stops with this process, should it end without stopping it.
    int startOnPorts()
    {
        return exitCodeOf({QStringLiteral("start"), m_dir.path(), QString::number(m_clientPort),
                           QString::number(m_httpsPort), QString::number(QCoreApplication::applicationPid())});
    }
    bool run(const QStringList &arguments) { return exitCodeOf(arguments) == 0; }
    bool signalServer(int signal) const
    {
        QFile pidFile(m_dir.filePath(QStringLiteral("server.pid")));
        if (!pidFile.open(QIODevice::ReadOnly))
            return false;
        const pid_t pid = pid_t(pidFile.readAll().trimmed().toLongLong());
        return pid > 0 && ::kill(pid, signal) == 0;
    }
    // -1 when the script did not end by itself. It gives the server a minute
    // to start; this waits longer, so that its own message comes first.
    static int exitCodeOf(const QStringList &arguments)
    {
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start(sourceRoot() + QStringLiteral("/scripts/prosody-test.sh"), arguments);
        if (!process.waitForFinished(90000) || process.exitStatus() != QProcess::NormalExit)
            return -1;
        return process.exitCode();
    }

    QTemporaryDir m_dir;
    bool m_frozen = false;
    int m_clientPort = 0;
    int m_httpsPort = 0;
};

// The "clientConfig.ini" keys that point the client's IM layer at a server.
inline QMap<QString, QString> clientConfigFor(const nim_backend::XmppSettings &s)
{
    return {{QStringLiteral("im/backend"), QStringLiteral("xmpp")},
            {QStringLiteral("im/xmppHost"), s.host},
            {QStringLiteral("im/xmppPort"), QString::number(s.port)},
            {QStringLiteral("im/xmppDomain"), s.domain},
            {QStringLiteral("im/xmppMucService"), s.mucService},
            {QStringLiteral("im/xmppUploadService"), s.uploadService},
            {QStringLiteral("tls/caBundle"), s.caBundle}};
}

// One client over its own XmppBackend.
class Peer
{
public:
    explicit Peer(const nim_backend::XmppSettings &settings)
        : m_backend(settings)
    {
        listen<nim::LoginRes>("nim_client_reg_auto_relogin_cb");
        listen<nim_api::NoResult>("nim_client_reg_disconnect_cb");
        listen<nim_api::EnterResult>("nim_chatroom_reg_enter_cb");
        listen<nim_api::ExitResult>("nim_chatroom_reg_exit_cb");
        listen<nim_api::SendAckResult>("nim_chatroom_reg_send_msg_ack_cb");
        listen<nim_api::ReceiveMsgResult>("nim_chatroom_reg_receive_msg_cb");
        listen<nim_api::NotificationResult>("nim_chatroom_reg_receive_notification_cb");
        listen<nim::IMMessage>("nim_talk_reg_receive_cb");
        listen<nim::SendMessageArc>("nim_talk_reg_ack_cb");
        listen<nim::FriendChangeEvent>("nim_friend_reg_changed_cb");
        listen<nim::SysMessage>("nim_sysmsg_reg_sysmsg_cb");
    }

    ~Peer()
    {
        releaseDeliveries();
        endLingering();
    }
    // Holds the received private messages at the peer's callback, as a
    // client whose main thread is busy does (its callback returns once the
    // message is shown): the backend's thread waits there until released.
    void holdDeliveries()
    {
        std::lock_guard<std::mutex> lock(m_gateMutex);
        m_gateShut = true;
    }
    void releaseDeliveries()
    {
        {
            std::lock_guard<std::mutex> lock(m_gateMutex);
            m_gateShut = false;
        }
        m_gate.notify_all();
    }
    // Whether a received message waits at the held callback.
    bool deliveryWaits() const
    {
        return QTest::qWaitFor([this] { return m_gateWaiting.load() > 0; }, lumo_test::kWaitMs);
    }
    // Keeps the callback of a received private message from returning once
    // the message is recorded (and so seen by the test), as a busy machine
    // may leave the backend's thread unscheduled right after the client took
    // the message: the test acts on it while the backend still hands it over.
    void lingerAfterDeliveries()
    {
        std::lock_guard<std::mutex> lock(m_gateMutex);
        m_lingering = true;
    }
    void endLingering()
    {
        {
            std::lock_guard<std::mutex> lock(m_gateMutex);
            m_lingering = false;
        }
        m_gate.notify_all();
    }
    // Calls an SDK function; the answer (if any) lands in `answer`.
    template<class Args, class Result, class Ret = bool>
    std::any call(const std::string &function, const Args &args, std::shared_ptr<std::any> answer = nullptr)
    {
        nim_backend::Call c;
        c.function = function;
        c.args = args;
        if (answer)
            c.reply = makeReply<Result>([this, answer](const Result &r) {
                std::lock_guard<std::mutex> lock(m_mutex);
                *answer = r;
            });
        c.retType = &typeid(Ret);
        m_backend.invoke(c);
        return c.ret;
    }

    // Calls an SDK function as the client's own code does (`Ret` as the SDK
    // declares it); `handler` gets the answer on the backend's thread, where
    // it may call again, as the client's callbacks do.
    template<class Args, class Result, class Ret = nim_api::NoReturn>
    void callThen(const std::string &function, const Args &args, std::function<void(const Result &)> handler)
    {
        nim_backend::Call c;
        c.function = function;
        c.args = args;
        c.reply = makeReply<Result>(std::move(handler));
        c.retType = &typeid(Ret);
        m_backend.invoke(c);
    }

    // Calls and waits for the answer; false on time-out.
    template<class Args, class Result>
    bool callAndWait(const std::string &function, const Args &args, Result &result, int timeoutMs = lumo_test::kWaitMs)
    {
        auto answer = std::make_shared<std::any>();
        call<Args, Result>(function, args, answer);
        const bool answered = QTest::qWaitFor([&] { return has(*answer); }, timeoutMs);
        if (answered) {
            std::lock_guard<std::mutex> lock(m_mutex);
            result = std::any_cast<Result>(*answer);
        }
        return answered;
    }

    bool login(const std::string &account, const std::string &password)
    {
        nim::LoginRes res;
        return callAndWait("nim_client_login", nim_api::ClientLoginArgs{"", account, password}, res) &&
               res.res_code_ == nim::kNIMResSuccess;
    }

    bool enter(qint64 room, const std::string &enterInfo = std::string())
    {
        nim_api::RequestEnterResult token;
        if (!callAndWait("nim_plugin_chatroom_request_enter_async", nim_api::RoomArgs{room}, token) ||
            token.error_code != 200)
            return false;
        const size_t before = count("nim_chatroom_reg_enter_cb");
        call<nim_api::ChatRoomEnterArgs, nim_api::NoResult>("nim_chatroom_enter",
                                                            nim_api::ChatRoomEnterArgs{room, token.result, enterInfo});
        return waitEvent<nim_api::EnterResult>("nim_chatroom_reg_enter_cb", before,
                                               [](const auto &r) { return r.step == 5 && r.error_code == 200; });
    }

    template<class R>
    std::vector<R> events(const std::string &registration) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<R> out;
        auto it = m_events.find(registration);
        if (it != m_events.end()) {
            for (const std::any &e : it->second)
                out.push_back(std::any_cast<R>(e));
        }
        return out;
    }
    size_t count(const std::string &registration) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_events.find(registration);
        return it == m_events.end() ? 0 : it->second.size();
    }
    // Waits for an event at index >= `from` that matches.
    template<class R>
    bool waitEvent(const std::string &registration, size_t from, std::function<bool(const R &)> match,
                   int timeoutMs = lumo_test::kWaitMs) const
    {
        return QTest::qWaitFor(
            [&] {
                const std::vector<R> all = events<R>(registration);
                for (size_t i = from; i < all.size(); ++i) {
                    if (match(all[i]))
                        return true;
                }
                return false;
            },
            timeoutMs);
    }

private:
    template<class R>
    static nim_backend::Reply makeReply(std::function<void(const R &)> handler)
    {
        auto *target = new std::function<void(const R &)>(std::move(handler));
        return nim_backend::Reply(
            [](const void *result, void *userData) {
                (*static_cast<std::function<void(const R &)> *>(userData))(*static_cast<const R *>(result));
            },
            target, [](void *userData) { delete static_cast<std::function<void(const R &)> *>(userData); });
    }
    template<class R>
    void listen(const std::string &registration)
    {
        nim_backend::Call c;
        c.function = registration;
        c.args = nim_api::NoArgs();
        c.reply = makeReply<R>([this, registration](const R &r) {
            if (registration == "nim_talk_reg_receive_cb")
                passGate();
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_events[registration].push_back(r);
            }
            if (registration == "nim_talk_reg_receive_cb")
                linger();
        });
        c.retType = &typeid(nim_api::NoReturn);
        m_backend.invoke(c);
    }
    bool has(const std::any &a) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return a.has_value();
    }

    void passGate()
    {
        std::unique_lock<std::mutex> lock(m_gateMutex);
        ++m_gateWaiting;
        m_gate.wait(lock, [this] { return !m_gateShut; });
        --m_gateWaiting;
    }
    void linger()
    {
        std::unique_lock<std::mutex> lock(m_gateMutex);
        m_gate.wait(lock, [this] { return !m_lingering; });
    }
    mutable std::mutex m_mutex;
    std::map<std::string, std::vector<std::any>> m_events;
    std::mutex m_gateMutex;
    std::condition_variable m_gate;
    bool m_gateShut = false;
    bool m_lingering = false;
    std::atomic<int> m_gateWaiting{0};
    nim_backend::XmppBackend m_backend;
};

// Makes two signed-in peers friends both ways: `asker` asks, `answerer`
// agrees, and both hear that the friendship began. Empty on success, else
// the step that failed.
inline QString makeFriends(Peer &asker, const std::string &askerAccount, Peer &answerer,
                           const std::string &answererAccount)
{
    nim_api::ResCodeResult asked;
    if (!asker.callAndWait("nim_friend_request",
                           nim_api::FriendRequestArgs{answererAccount, nim::kNIMVerifyTypeAdd, ""}, asked) ||
        asked.res_code != 200)
        return QStringLiteral("the friend request was not answered with 200");
    if (!answerer.waitEvent<nim::SysMessage>("nim_sysmsg_reg_sysmsg_cb", 0, [&](const nim::SysMessage &m) {
            return m.type_ == nim::kNIMSysMsgTypeFriendAdd && m.sender_accid_ == askerAccount;
        }))
        return QStringLiteral("the friend request did not reach the answerer");
    nim_api::ResCodeResult agreed;
    if (!answerer.callAndWait("nim_friend_request",
                              nim_api::FriendRequestArgs{askerAccount, nim::kNIMVerifyTypeAgree, ""}, agreed) ||
        agreed.res_code != 200)
        return QStringLiteral("the agreement was not answered with 200");
    const auto becameFriend = [](const nim::FriendChangeEvent &e) {
        return e.type_ == nim::kNIMFriendChangeTypeRequest;
    };
    if (!asker.waitEvent<nim::FriendChangeEvent>("nim_friend_reg_changed_cb", 0, becameFriend) ||
        !answerer.waitEvent<nim::FriendChangeEvent>("nim_friend_reg_changed_cb", 0, becameFriend))
        return QStringLiteral("a peer did not hear that the friendship began");
    return QString();
}

// Signs "teacher" and "student" in, makes them friends both ways and signs
// them out again. Empty on success, else the step that failed.
inline QString befriendTeacherAndStudent(const nim_backend::XmppSettings &settings, const std::string &password)
{
    Peer teacher(settings);
    Peer student(settings);
    if (!teacher.login("teacher", password) || !student.login("student", password))
        return QStringLiteral("the teacher or the student could not sign in");
    return makeFriends(student, "student", teacher, "teacher");
}

// The friend list, as the client asks for it after signing in: answered once
// this connection's roster has arrived.
inline bool friendListArrived(Peer &peer)
{
    auto answered = std::make_shared<std::atomic<bool>>(false);
    peer.callThen<nim_api::NoArgs, nim_api::FriendListResult>(
        "nim_friend_get_list", nim_api::NoArgs(), [answered](const nim_api::FriendListResult &) { *answered = true; });
    return QTest::qWaitFor([&] { return answered->load(); }, lumo_test::kWaitMs);
}

// How a plain XMPP client (QXmpp used directly) signs in as `account` on the
// server of `settings`: TLS checked against the test CA, no reconnection.
inline QXmppConfiguration plainClientConfig(const nim_backend::XmppSettings &settings, const QString &account,
                                            const QString &password)
{
    QXmppConfiguration config;
    config.setUser(account);
    config.setDomain(settings.domain);
    config.setHost(settings.host);
    config.setPort(settings.port);
    config.setPassword(password);
    config.setStreamSecurityMode(QXmppConfiguration::TLSRequired);
    config.setCaCertificates(QSslCertificate::fromPath(settings.caBundle, QSsl::Pem));
    config.setAutoReconnectionEnabled(false);
    return config;
}

// Another XMPP program in the class: QXmpp used directly, not through our
// backend. It joins under a nick of its own choosing, sends plain bodies and
// whatever stanza a test builds, and records what reaches it. Lives on the
// test's thread.
class RawPeer
{
public:
    explicit RawPeer(const nim_backend::XmppSettings &settings)
        : m_settings(settings)
    {
        QObject::connect(&m_client, &QXmppClient::messageReceived,
                         [this](const QXmppMessage &m) { m_messages.push_back(m); });
        QObject::connect(&m_client, &QXmppClient::presenceReceived,
                         [this](const QXmppPresence &p) { m_presences.push_back(p); });
        QObject::connect(&m_client, &QXmppClient::connected, [this] { m_online = true; });
    }

    bool login(const QString &account, const QString &password)
    {
        QXmppConfiguration config = plainClientConfig(m_settings, account, password);
        config.setResource(QStringLiteral("other-client"));
        m_client.connectToServer(config);
        // Online once the stream is bound, not merely authenticated.
        return QTest::qWaitFor([this] { return m_online; }, lumo_test::kWaitMs);
    }

    QString roomJid(qint64 room) const { return QString::number(room) + QLatin1Char('@') + m_settings.mucService; }

    // Joins with `nick`; true once the room reports this client in.
    bool join(qint64 room, const QString &nick)
    {
        const size_t from = m_presences.size();
        QXmppPresence presence;
        presence.setTo(roomJid(room) + QLatin1Char('/') + nick);
        presence.setMucSupported(true);
        m_client.sendPacket(presence);
        const QString self = roomJid(room) + QLatin1Char('/') + nick;
        const bool joined = QTest::qWaitFor(
            [&] {
                for (size_t i = from; i < m_presences.size(); ++i) {
                    if (m_presences[i].from() == self && m_presences[i].type() == QXmppPresence::Available)
                        return true;
                }
                return false;
            },
            lumo_test::kWaitMs);
        if (!joined) {
            for (size_t i = from; i < m_presences.size(); ++i)
                qWarning() << "presence from" << m_presences[i].from() << m_presences[i].type();
        }
        return joined;
    }

    void leave(qint64 room, const QString &nick)
    {
        QXmppPresence presence(QXmppPresence::Unavailable);
        presence.setTo(roomJid(room) + QLatin1Char('/') + nick);
        m_client.sendPacket(presence);
    }

    // A groupchat message to the room; a body alone unless the caller adds more.
    QXmppMessage roomMessage(qint64 room, const QString &body = QString()) const
    {
        QXmppMessage message;
        message.setType(QXmppMessage::GroupChat);
        message.setTo(roomJid(room));
        message.setId(QXmppUtils::generateStanzaUuid());
        message.setBody(body);
        return message;
    }
    bool send(const QXmppMessage &message) { return m_client.sendPacket(message); }

    // A one-to-one chat message to a bare address.
    QXmppMessage chatMessage(const QString &to, const QString &body) const
    {
        QXmppMessage message;
        message.setType(QXmppMessage::Chat);
        message.setTo(to);
        message.setId(QXmppUtils::generateStanzaUuid());
        message.setBody(body);
        return message;
    }
    // Waits for a chat message with a body from `fromBare`; returns it, or a
    // message without a body.
    QXmppMessage waitChat(const QString &fromBare, int timeoutMs = lumo_test::kWaitMs)
    {
        QXmppMessage found;
        (void)QTest::qWaitFor(
            [&] {
                for (const QXmppMessage &m : m_messages) {
                    if (m.type() == QXmppMessage::Chat && QXmppUtils::jidToBareJid(m.from()) == fromBare &&
                        !m.body().isEmpty()) {
                        found = m;
                        return true;
                    }
                }
                return false;
            },
            timeoutMs);
        return found;
    }

    // Waits for a groupchat message from room/nick (any nick when empty) whose
    // body matches; returns it, or a message without a body.
    QXmppMessage waitMessage(qint64 room, const QString &nick, std::function<bool(const QString &)> body,
                             int timeoutMs = lumo_test::kWaitMs)
    {
        QXmppMessage found;
        (void)QTest::qWaitFor(
            [&] {
                for (const QXmppMessage &m : m_messages) {
                    if (QXmppUtils::jidToBareJid(m.from()) == roomJid(room) &&
                        (nick.isEmpty() || QXmppUtils::jidToResource(m.from()) == nick) && body(m.body())) {
                        found = m;
                        return true;
                    }
                }
                return false;
            },
            timeoutMs);
        return found;
    }

    // The latest presence from room/nick, or an empty one.
    QXmppPresence presenceOf(qint64 room, const QString &nick) const
    {
        for (auto it = m_presences.rbegin(); it != m_presences.rend(); ++it) {
            if (it->from() == roomJid(room) + QLatin1Char('/') + nick)
                return *it;
        }
        return QXmppPresence();
    }

private:
    nim_backend::XmppSettings m_settings;
    QXmppClient m_client;
    std::vector<QXmppMessage> m_messages;
    std::vector<QXmppPresence> m_presences;
    bool m_online = false;
};

// Holds a peer's backend thread inside one of its callbacks until released:
// what the server sends meanwhile waits in the connection, and the calls
// made meanwhile wait for the thread.
class BackendHold
{
public:
    explicit BackendHold(Peer &peer)
    {
        auto held = m_held;
        std::shared_future<void> released = m_released.get_future().share();
        peer.callThen<nim_api::MsgLogBatchArgs, nim_api::MsgLogBatchResult>(
            "nim_msglog_batch_status_read_async", nim_api::MsgLogBatchArgs{"nobody", nim::kNIMSessionTypeP2P, ""},
            [held, released](const nim_api::MsgLogBatchResult &) {
                *held = true;
                released.wait();
            });
    }
    ~BackendHold() { release(); }
    bool held() const
    {
        return lumo_test::waitFor([this] { return m_held->load(); }, lumo_test::kWaitMs);
    }
    void release()
    {
        if (!m_releasedOnce) {
            m_releasedOnce = true;
            m_released.set_value();
        }
    }

private:
    std::shared_ptr<std::atomic<bool>> m_held = std::make_shared<std::atomic<bool>>(false);
    std::promise<void> m_released;
    bool m_releasedOnce = false;
};

// Says `text` in the chat room `room` from `peer`, with the client id
// "cid-<text>".
inline void sayInRoom(Peer &peer, qint64 room, const std::string &text)
{
    nim_chatroom::ChatRoomMessage m;
    m.msg_type_ = nim_chatroom::kNIMChatRoomMsgTypeText;
    m.client_msg_id_ = "cid-" + text;
    m.msg_attach_ = text;
    peer.call<nim_api::ChatRoomSendArgs, nim_api::NoResult>(
        "nim_chatroom_send_msg", nim_api::ChatRoomSendArgs{room, nim_json::chatRoomMessageToJson(m)});
}

// Sends a private text from `from` to `to` whose text and client id are both
// `clientId`, so what the receiver shows names the message.
inline void sendText(Peer &from, const std::string &to, const std::string &clientId)
{
    nim::IMMessage text;
    text.receiver_accid_ = to;
    text.content_ = clientId;
    text.client_msg_id_ = clientId;
    from.call<nim_api::TalkSendArgs, nim_api::NoResult>("nim_talk_send_msg", nim_api::TalkSendArgs{text});
}

// A private picture to `to` as the IM bridge hands it over: `image` as the
// attachment, the file at `path` as the local resource.
inline nim::IMMessage imageMessage(const std::string &to, const std::string &clientId, const QString &path,
                                   const nim::IMImage &image)
{
    nim::IMMessage message;
    message.receiver_accid_ = to;
    message.session_type_ = nim::kNIMSessionTypeP2P;
    message.type_ = nim::kNIMMessageTypeImage;
    message.client_msg_id_ = clientId;
    message.attach_ = nim_json::imageToJson(image);
    message.local_res_path_ = path.toStdString();
    return message;
}

// The student reads the conversation with `partner`, as the client does
// when he opens it: its unread count zeroed, its messages marked read.
inline bool readConversation(Peer &student, const std::string &partner)
{
    nim_api::SessionChangeResult zeroed;
    nim_api::MsgLogBatchResult read;
    return student.callAndWait("nim_session_set_unread_count_zero_async",
                               nim_api::SessionArgs{nim::kNIMSessionTypeP2P, partner}, zeroed) &&
           student.callAndWait("nim_msglog_batch_status_read_async",
                               nim_api::MsgLogBatchArgs{partner, nim::kNIMSessionTypeP2P, ""}, read);
}

} // namespace xmpp_test
