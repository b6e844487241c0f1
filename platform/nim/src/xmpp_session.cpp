// The XMPP worker: connection, login, relogin and the IQ tracker.

#include "xmpp_session.h"
#include "xmpp_utf8_gate.h"

#include <journal_core/journal_core.h>

#include <QXmppConfiguration.h>
#include <QXmppPingIq.h>
#include <QXmppRosterManager.h>
#include <QXmppUtils.h>

#include <QDateTime>
#include <QSslConfiguration>
#include <QUuid>

namespace nim_backend {

// ---- IQ tracker -------------------------------------------------------------

bool IqTracker::send(QXmppIq &iq, Answer answer, int timeoutMs)
{
    if (iq.id().isEmpty())
        iq.setId(QXmppUtils::generateStanzaUuid());
    const QString id = iq.id();
    if (!client() || !client()->isAuthenticated() || !client()->sendPacket(iq)) {
        QMetaObject::invokeMethod(
            this, [answer] { answer(QDomElement()); }, Qt::QueuedConnection);
        return false;
    }
    m_pending[id] = std::move(answer);
    if (timeoutMs <= 0)
        return true;
    QTimer::singleShot(timeoutMs, this, [this, id] {
        auto it = m_pending.find(id);
        if (it == m_pending.end())
            return;
        Answer late = std::move(it->second);
        m_pending.erase(it);
        late(QDomElement());
    });
    return true;
}

void IqTracker::watchArchive(const QString &queryId, ArchiveItem item, const QString &archive)
{
    m_archive[queryId] = ArchiveWatch{archive, std::move(item)};
}

void IqTracker::forgetArchive(const QString &queryId)
{
    m_archive.erase(queryId);
}

void IqTracker::failAll()
{
    std::map<QString, Answer> pending;
    pending.swap(m_pending);
    m_archive.clear();
    for (auto &entry : pending)
        entry.second(QDomElement());
}

bool IqTracker::handleStanza(const QDomElement &element)
{
    if (element.tagName() == QLatin1String("iq")) {
        const QString type = element.attribute(QStringLiteral("type"));
        if (type != QLatin1String("result") && type != QLatin1String("error"))
            return false;
        auto it = m_pending.find(element.attribute(QStringLiteral("id")));
        if (it == m_pending.end())
            return false;
        Answer answer = std::move(it->second);
        m_pending.erase(it);
        answer(element);
        return true;
    }
    if (element.tagName() == QLatin1String("message")) {
        const QDomElement result = element.firstChildElement(QStringLiteral("result"));
        if (result.isNull() || result.namespaceURI() != QLatin1String("urn:xmpp:mam:2"))
            return false;
        // Archive results come from the archive we asked (our own: no
        // sender, or our bare address; a room's: that room) and answer a
        // query of ours; anything else is a forgery by another client and is
        // dropped.
        auto it = m_archive.find(result.attribute(QStringLiteral("queryid")));
        if (it == m_archive.end())
            return true;
        const QString from = element.attribute(QStringLiteral("from"));
        const QString &archive = it->second.archive;
        const bool asked = archive.isEmpty() ? from.isEmpty() || from.compare(client()->configuration().jidBare(),
                                                                              Qt::CaseInsensitive) == 0
                                             : from.compare(archive, Qt::CaseInsensitive) == 0;
        if (asked)
            it->second.item(result.firstChildElement(QStringLiteral("forwarded")),
                            result.attribute(QStringLiteral("id")));
        return true; // never a live message
    }
    return false;
}

// ---- room subjects ----------------------------------------------------------

bool RoomSubjectReader::handleStanza(const QDomElement &element)
{
    if (element.tagName() != QLatin1String("message") ||
        element.attribute(QStringLiteral("type")) != QLatin1String("groupchat"))
        return false;
    const QDomElement subject = element.firstChildElement(QStringLiteral("subject"));
    if (subject.isNull() || !element.firstChildElement(QStringLiteral("body")).isNull())
        return false;
    emit subjectChanged(element.attribute(QStringLiteral("from")), subject.text());
    return true;
}

bool RoomActorNickReader::handleStanza(const QDomElement &element)
{
    if (element.tagName() != QLatin1String("presence"))
        return false;
    const QString from = element.attribute(QStringLiteral("from"));
    QString nick;
    for (QDomElement x = element.firstChildElement(QStringLiteral("x")); !x.isNull();
         x = x.nextSiblingElement(QStringLiteral("x"))) {
        if (x.namespaceURI() == QLatin1String("http://jabber.org/protocol/muc#user"))
            nick = x.firstChildElement(QStringLiteral("item"))
                       .firstChildElement(QStringLiteral("actor"))
                       .attribute(QStringLiteral("nick"));
    }
    if (nick.isEmpty())
        m_nicks.erase(from);
    else
        m_nicks[from] = nick;
    return false; // the presence goes on to be handled
}

QString RoomActorNickReader::take(const QString &from)
{
    auto it = m_nicks.find(from);
    if (it == m_nicks.end())
        return QString();
    QString nick = std::move(it->second);
    m_nicks.erase(it);
    return nick;
}

// ---- session ----------------------------------------------------------------

XmppSession::XmppSession(const XmppSettings &settings, XmppSharedState *shared)
    : m_settings(settings)
    , m_shared(shared)
{}

XmppSession::~XmppSession()
{
    // A quit: what the server may not hold is kept for the next start.
    keepOwnSendsUnproven(false);
    if (m_client)
        m_client->disconnectFromServer();
}

void XmppSession::start()
{
    m_client = new QXmppClient(this);
    m_iqs = new IqTracker;
    m_client->insertExtension(0, m_iqs);
    auto *subjects = new RoomSubjectReader;
    m_client->insertExtension(1, subjects);
    m_actorNicks = new RoomActorNickReader;
    m_client->insertExtension(2, m_actorNicks);
    connect(subjects, &RoomSubjectReader::subjectChanged, this, &XmppSession::roomSubject);
    Utf8ReadGate::install(m_client);
    m_network = new QNetworkAccessManager(this);
    m_caCertificates = QSslConfiguration::systemCaCertificates();
    if (!m_settings.caBundle.isEmpty())
        m_caCertificates += QSslCertificate::fromPath(m_settings.caBundle, QSsl::Pem);
    m_handedSave = new QTimer(this);
    m_handedSave->setSingleShot(true);
    m_handedSave->setInterval(1000);
    connect(m_handedSave, &QTimer::timeout, this, &XmppSession::saveHandedUpTo);
    m_reconnect = new QTimer(this);
    m_reconnect->setSingleShot(true);
    connect(m_reconnect, &QTimer::timeout, this, &XmppSession::connectNow);
    connect(m_client, &QXmppClient::connected, this, &XmppSession::onConnected);
    connect(m_client, &QXmppClient::disconnected, this, &XmppSession::onDisconnected);
    connect(m_client, &QXmppClient::error, this, &XmppSession::onError);
    connect(m_client, &QXmppClient::presenceReceived, this, &XmppSession::onPresence);
    connect(m_client, &QXmppClient::messageReceived, this, &XmppSession::onMessage);
    auto *roster = m_client->findExtension<QXmppRosterManager>();
    connect(roster, &QXmppRosterManager::rosterReceived, this, [this, roster] {
        // The new connection's roster is all there is: a contact it lacks was
        // removed meanwhile, and comes back as a new one.
        m_rosterSeen.clear();
        for (const QString &jid : roster->getRosterBareJids())
            rosterChanged(jid, false);
        listReady(m_rosterList);
    });
    connect(roster, &QXmppRosterManager::itemAdded, this, [this](const QString &jid) { rosterChanged(jid, true); });
    connect(roster, &QXmppRosterManager::itemChanged, this, [this](const QString &jid) { rosterChanged(jid, true); });
    connect(roster, &QXmppRosterManager::itemRemoved, this, &XmppSession::rosterRemoved);
    for (LoginList *list : {&m_rosterList, &m_sessionList}) {
        list->bound = new QTimer(this);
        list->bound->setSingleShot(true);
        list->bound->setInterval(m_settings.listWaitMs);
        connect(list->bound, &QTimer::timeout, this, [this, list] {
            JLOG_WARN("xmpp: the {} did not arrive within {} ms; {} waiting queries answered with what there is",
                      list->name, m_settings.listWaitMs, list->waiting.size());
            // Only a bound that passes on a live connection stands for that
            // connection's list; while the link is down it answers what
            // waits, and the next connection still waits for its own list.
            if (m_shared->loginState == nim::kNIMLoginStateLogin)
                listReady(*list);
            else
                answerWaiting(*list);
        });
    }
}

bool XmppSession::waitForList(LoginList &list, const Reply &reply)
{
    if (list.ready || !m_wantOnline)
        return false;
    list.waiting.push_back(reply);
    if (!list.bound->isActive())
        list.bound->start();
    return true;
}

void XmppSession::listReady(LoginList &list)
{
    list.ready = true;
    answerWaiting(list);
}

void XmppSession::answerWaiting(LoginList &list)
{
    list.bound->stop();
    std::vector<Reply> waiting;
    waiting.swap(list.waiting);
    for (const Reply &reply : waiting)
        (this->*list.answer)(reply);
}

void XmppSession::loginListsLost()
{
    for (LoginList *list : {&m_rosterList, &m_sessionList}) {
        list->ready = false;
        answerWaiting(*list);
    }
}

QString XmppSession::jidOf(const std::string &account) const
{
    return QString::fromStdString(account) + QLatin1Char('@') + m_settings.domain;
}

std::string XmppSession::accountOf(const QString &jid) const
{
    const QString bare = QXmppUtils::jidToBareJid(jid);
    if (QXmppUtils::jidToDomain(bare).compare(m_settings.domain, Qt::CaseInsensitive) != 0)
        return std::string();
    return QXmppUtils::jidToUser(bare).toStdString();
}

void XmppSession::handle(const Call &call, uint64_t madeAt)
{
    m_callMadeAt = madeAt;
    const std::string &f = call.function;
    if (f.find("_reg_") != std::string::npos) {
        if (call.reply.isValid())
            m_registrations[f] = call.reply;
        else
            m_registrations.erase(f);
        return;
    }
    if (f == "nim_client_login")
        return login(call.argsAs<nim_api::ClientLoginArgs>(), call.reply);
    if (f == "nim_client_logout")
        return logout(call.reply);
    if (f == "nim_client_relogin") {
        if (m_wantOnline && !m_client->isConnected())
            connectNow();
        return;
    }
    if (f.rfind("nim_chatroom_", 0) == 0 || f == "nim_plugin_chatroom_request_enter_async")
        return handleRoomCall(call);
    handleTalkCall(call);
}

void XmppSession::login(const nim_api::ClientLoginArgs &args, const Reply &reply)
{
    if (m_client->state() != QXmppClient::DisconnectedState) {
        // One login at a time: a second one while connected is refused.
        reply.send(nim::LoginRes{nim::kNIMResExist, false, nim::kNIMLoginStepLogin});
        return;
    }
    // The conversations' lines belong to the account: the same one signed in
    // again (its link lost meanwhile) keeps them, since its views stay open;
    // what another account's views held is nothing to this one.
    if (args.account != m_account) {
        keepOwnSendsUnproven(true);
        saveHandedUpTo();
        m_conversations.clear();
        m_talkCatchUp.forget();
        m_askedSendPlace.reset();
        forgetSessions();
    }
    m_account = args.account;
    m_password = args.password;
    m_resource = QStringLiteral("lumo-") + QUuid::createUuid().toString(QUuid::Id128).left(8);
    m_loginReply = reply;
    m_wantOnline = true;
    m_everLoggedIn = false;
    m_kicked = false;
    m_reconnectDelay = m_settings.reconnectDelayMs;
    connectNow();
}

void XmppSession::connectNow()
{
    if (!m_wantOnline || m_client->state() != QXmppClient::DisconnectedState)
        return;
    QXmppConfiguration config;
    config.setUser(QString::fromStdString(m_account));
    config.setDomain(m_settings.domain);
    config.setHost(m_settings.host.isEmpty() ? m_settings.domain : m_settings.host);
    config.setPort(m_settings.port);
    config.setPassword(QString::fromStdString(m_password));
    config.setResource(m_resource);
    // Encryption is required and the certificate is checked: the password
    // never goes over a plain stream or to an unverified server.
    config.setStreamSecurityMode(QXmppConfiguration::TLSRequired);
    config.setIgnoreSslErrors(false);
    config.setCaCertificates(m_caCertificates);
    config.setAutoReconnectionEnabled(false);
    config.setAutoAcceptSubscriptions(false);
    config.setKeepAliveInterval(m_settings.keepAliveIntervalS);
    config.setKeepAliveTimeout(m_settings.keepAliveTimeoutS);
    m_client->connectToServer(config);
}

void XmppSession::logout(const Reply &reply)
{
    m_wantOnline = false;
    m_reconnect->stop();
    keepOwnSendsUnproven(true);
    loginListsLost();
    saveHandedUpTo();
    // The conversations' views close with the sign-out.
    m_conversations.clear();
    m_talkCatchUp.forget();
    m_askedSendPlace.reset();
    forgetSessions();
    // The rooms go with the sign-out; an exit still waiting for its answer
    // is answered now.
    std::vector<int64_t> leaving;
    for (auto &entry : m_rooms) {
        m_shared->setRoomState(entry.first, nim_chatroom::kNIMChatRoomLoginStateUnLogin);
        if (entry.second.leaving)
            leaving.push_back(entry.first);
    }
    m_rooms.clear();
    for (int64_t id : leaving)
        fire("nim_chatroom_reg_exit_cb", nim_api::ExitResult{id, 200, nim_chatroom::kNIMChatRoomExitReasonExit});
    if (m_client->state() == QXmppClient::DisconnectedState) {
        m_shared->loginState = nim::kNIMLoginStateUnLogin;
        reply.send(nim_api::LogoutResult{nim::kNIMResSuccess});
        return;
    }
    m_logoutReply = reply;
    m_client->disconnectFromServer();
}

void XmppSession::onConnected()
{
    m_shared->loginState = nim::kNIMLoginStateLogin;
    m_reconnectDelay = m_settings.reconnectDelayMs;
    const bool relogin = m_everLoggedIn;
    m_everLoggedIn = true;
    ++m_connections;
    // This connection's roster and archive page are still to come.
    for (LoginList *list : {&m_rosterList, &m_sessionList})
        list->ready = false;
    const nim::LoginRes res{nim::kNIMResSuccess, relogin, nim::kNIMLoginStepLogin};
    if (relogin) {
        fire("nim_client_reg_auto_relogin_cb", res);
    } else if (m_loginReply.isValid()) {
        Reply reply = m_loginReply;
        m_loginReply = Reply();
        reply.send(res);
    }
    const bool catchUp = m_talkCatchUp.connectionUp(m_connections, QDateTime::currentMSecsSinceEpoch());
    // The archive is read once the stream's initial presence has gone, which
    // the client sends right after this slot: the server keeps no offline
    // messages, so one it takes between a read and that presence would be
    // neither in the pages nor delivered live. After the presence, each
    // message is in one or the other (or both, which the ids settle).
    const int connection = m_connections;
    QMetaObject::invokeMethod(
        this,
        [this, connection, catchUp] {
            // Not after a sign-out, nor for a connection a newer one
            // replaced; a link lost meanwhile fails the reads as it would
            // have failed them in flight.
            if (m_wantOnline && connection == m_connections)
                readArchiveForConnection(catchUp);
        },
        Qt::QueuedConnection);
    // Rooms the client was in are entered again; a room left is gone.
    for (auto &entry : m_rooms) {
        if (entry.second.wanted)
            joinRoom(entry.second);
    }
}

void XmppSession::readArchiveForConnection(bool catchUp)
{
    // Another connection of the same account, after a lost link (relogin or
    // a sign-in again): the own messages whose fate the lost link left open
    // are looked for in the archive, and what was written to it meanwhile is
    // read back. (The first connection looks for those an earlier session
    // kept once the sessions' page has come: the stream's first steps must
    // not wait for the disk.)
    if (catchUp) {
        lookForOwnSendsInDoubt();
        catchUpTalk();
    }
    loadRecentSessions();
}

void XmppSession::onError(QXmppClient::Error error)
{
    if (m_client->state() == QXmppClient::DisconnectedState)
        loginListsLost(); // an attempt that ended before a stream: no disconnect follows
    if (error == QXmppClient::XmppStreamError && m_client->xmppStreamError() == QXmppStanza::Error::Conflict) {
        // The same resource signed in elsewhere replaced this stream.
        m_kicked = true;
    }
    if (!m_everLoggedIn && m_loginReply.isValid()) {
        nim::NIMResCode code = nim::kNIMResConnectionError;
        if (error == QXmppClient::XmppStreamError && m_client->xmppStreamError() == QXmppStanza::Error::NotAuthorized)
            code = nim::kNIMResUidPassError;
        else if (error == QXmppClient::KeepAliveError)
            code = nim::kNIMResTimeoutError;
        Reply reply = m_loginReply;
        m_loginReply = Reply();
        m_wantOnline = false;
        reply.send(nim::LoginRes{code, false, nim::kNIMLoginStepLogin});
        return;
    }
    // A reconnect attempt that fails before a stream exists ends here
    // without a disconnect.
    if (m_wantOnline && m_everLoggedIn && !m_kicked && m_client->state() == QXmppClient::DisconnectedState) {
        fire("nim_client_reg_auto_relogin_cb",
             nim::LoginRes{nim::kNIMResConnectionError, true, nim::kNIMLoginStepLink});
        scheduleReconnect();
    }
}

void XmppSession::scheduleReconnect()
{
    if (m_reconnect->isActive())
        return;
    m_reconnect->start(m_reconnectDelay);
    m_reconnectDelay = std::min(m_reconnectDelay * 2, 30000);
}

void XmppSession::onDisconnected()
{
    const bool wasOnline = m_shared->loginState.exchange(nim::kNIMLoginStateUnLogin) == nim::kNIMLoginStateLogin;
    m_iqs->failAll();
    loginListsLost();
    roomsLinkLost();
    if (m_logoutReply.isValid()) {
        Reply reply = m_logoutReply;
        m_logoutReply = Reply();
        reply.send(nim_api::LogoutResult{nim::kNIMResSuccess});
        return;
    }
    if (m_loginReply.isValid()) {
        // The connection ended before any answer: no server or no TLS.
        Reply reply = m_loginReply;
        m_loginReply = Reply();
        m_wantOnline = false;
        reply.send(nim::LoginRes{nim::kNIMResConnectionError, false, nim::kNIMLoginStepLogin});
        return;
    }
    if (m_kicked) {
        m_wantOnline = false;
        fire("nim_client_reg_kickout_cb", nim::KickoutRes{0, 1});
        return;
    }
    if (wasOnline)
        fire("nim_client_reg_disconnect_cb", nim_api::NoResult());
    if (m_wantOnline && m_everLoggedIn)
        scheduleReconnect();
}

void XmppSession::pingThen(std::function<void(int code)> done)
{
    QXmppPingIq ping;
    ping.setTo(m_settings.domain);
    m_iqs->send(ping, [done](const QDomElement &answer) {
        if (answer.isNull())
            done(nim::kNIMResConnectionError);
        else
            done(nim::kNIMResSuccess); // an error answer also proves the server has read what came before
    });
}

void XmppSession::onPresence(const QXmppPresence &presence)
{
    const QString bare = QXmppUtils::jidToBareJid(presence.from());
    if (Room *room = roomByJid(bare))
        return roomPresence(*room, presence);
    switch (presence.type()) {
    case QXmppPresence::Subscribe:
    case QXmppPresence::Subscribed:
    case QXmppPresence::Unsubscribe:
    case QXmppPresence::Unsubscribed:
        return subscriptionPresence(presence);
    default:
        break;
    }
    // Another device of the same account.
    if (bare.compare(jidOf(m_account), Qt::CaseInsensitive) == 0 &&
        QXmppUtils::jidToResource(presence.from()) != m_resource) {
        nim::MultiSpotLoginRes res;
        res.notify_type_ = presence.type() == QXmppPresence::Available ? nim::kNIMMultiSpotNotifyTypeImIn
                                                                       : nim::kNIMMultiSpotNotifyTypeImOut;
        nim::OtherClientPres other;
        other.app_account_ = m_account;
        other.device_id_ = QXmppUtils::jidToResource(presence.from()).toStdString();
        other.login_time_ = QDateTime::currentMSecsSinceEpoch();
        res.other_clients_.push_back(other);
        fire("nim_client_reg_multispot_login_notify_cb", res);
    }
}

void XmppSession::onMessage(const QXmppMessage &message)
{
    const QString bare = QXmppUtils::jidToBareJid(message.from());
    if (Room *room = roomByJid(bare))
        return roomMessage(*room, message);
    chatMessage(message);
}

} // namespace nim_backend
