#pragma once

// The worker behind XmppBackend: one QXmppClient and everything that hangs
// on it, living on the backend's own thread. Every member runs on that
// thread; what callers read synchronously is in XmppSharedState.

#include "nim/nim_backend.h"
#include "nim/xmpp_backend.h"
#include "xmpp_conversation_line.h"
#include "xmpp_forward_archive_read.h"
#include "xmpp_local_records.h"
#include "xmpp_own_send_proof.h"
#include "xmpp_recent_message_ids.h"
#include "xmpp_sessions_at_sign_in.h"
#include "xmpp_talk_catch_up.h"

#include <QXmppClient.h>
#include <QXmppClientExtension.h>
#include <QXmppMessage.h>
#include <QXmppMucIq.h>
#include <QXmppPresence.h>

#include <QDomElement>
#include <QNetworkAccessManager>
#include <QObject>
#include <QSslCertificate>
#include <QTimer>

class QXmppRosterManager;

#include <atomic>
#include <deque>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace nim_backend {

// How long the worker waits for an IQ's answer. The roster and the archive
// page of recent sessions that each login brings are waited for as long
// (XmppSettings::listWaitMs).
constexpr int kAnswerWaitMs = 15000;

// State the calling threads read without waiting for the worker.
struct XmppSharedState
{
    std::atomic<int> loginState{nim::kNIMLoginStateUnLogin};
    mutable std::mutex mutex;
    // 1 for a room entered and not left. A lost link does not leave a room:
    // it is entered again once the link is back, and until then it can be
    // left, as any entered room.
    std::map<int64_t, int> roomStates;
    // The order in which the caller made its calls and took the received
    // messages: a call is counted when it is made, a received message when
    // its handing to the caller begins and again once the caller's callback
    // has returned (the caller shows it in between). It tells where the
    // view stands a message it showed at the press, before the backend sent
    // it, next to one received meanwhile (see ConversationLine).
    std::atomic<uint64_t> viewOrder{0};

    int roomState(int64_t roomId) const
    {
        std::lock_guard<std::mutex> lock(mutex);
        auto it = roomStates.find(roomId);
        return it == roomStates.end() ? nim_chatroom::kNIMChatRoomLoginStateUnLogin : it->second;
    }
    void setRoomState(int64_t roomId, int state)
    {
        std::lock_guard<std::mutex> lock(mutex);
        roomStates[roomId] = state;
    }
};

// Sends IQs and hands their answers (or a null element on time-out or
// disconnect) to a callback; also collects archive (MAM) results by query id.
class IqTracker : public QXmppClientExtension
{
    Q_OBJECT
public:
    using Answer = std::function<void(const QDomElement &)>;
    // `archiveId` is the archive's own id of the item.
    using ArchiveItem = std::function<void(const QDomElement &forwarded, const QString &archiveId)>;

    // Sets the IQ's id when it has none. With `timeoutMs` 0 the answer is
    // waited for as long as the stream lasts.
    bool send(QXmppIq &iq, Answer answer, int timeoutMs = kAnswerWaitMs);
    // Results of the query `queryId` from the archive of `archive` (a room's
    // address; empty: the own archive).
    void watchArchive(const QString &queryId, ArchiveItem item, const QString &archive = QString());
    void forgetArchive(const QString &queryId);
    void failAll();
    bool handleStanza(const QDomElement &element) override;

private:
    std::map<QString, Answer> m_pending;
    struct ArchiveWatch
    {
        QString archive;
        ArchiveItem item;
    };
    std::map<QString, ArchiveWatch> m_archive;
};

// Picks the room subject changes out of the incoming stanzas. A groupchat
// message is a subject change only when it carries a <subject/> element and
// no body; QXmppMessage cannot tell an empty subject from none, so the
// element is looked for here, before the stanza is parsed.
// Keeps the nick a room names as the actor of a presence's change: the
// presence that tells an occupant of a change to himself names the actor by
// nick alone, which the parsed item drops.
class RoomActorNickReader : public QXmppClientExtension
{
    Q_OBJECT
public:
    bool handleStanza(const QDomElement &element) override;
    // The actor's nick in the latest presence from `from` (room/nick), once.
    QString take(const QString &from);

private:
    std::map<QString, QString> m_nicks;
};

class RoomSubjectReader : public QXmppClientExtension
{
    Q_OBJECT
public:
    bool handleStanza(const QDomElement &element) override;

signals:
    // `from` is the full address (room/nick, or the room itself).
    void subjectChanged(const QString &from, const QString &subject);
};

class XmppSession : public QObject
{
    Q_OBJECT
public:
    XmppSession(const XmppSettings &settings, XmppSharedState *shared);
    ~XmppSession() override;

    // Runs on the worker thread.
    void start();
    // `madeAt`: the call's place in the caller's order (viewOrder).
    void handle(const Call &call, uint64_t madeAt);

private:
    struct Occupant
    {
        QString account; // node of the real JID; empty when unknown or foreign
        QXmppMucItem::Affiliation affiliation = QXmppMucItem::NoAffiliation;
        QXmppMucItem::Role role = QXmppMucItem::ParticipantRole;
        int64_t enterTime = 0;
        std::string ext;
        std::string avatar;
    };
    struct Room
    {
        int64_t id = 0;
        QString jid;
        bool wanted = false; // entered or entering, also across reconnects
        // The caller asked to leave a room that had taken the join, over a
        // live link, and waits for the exit answer. Whichever comes first
        // gives it, once: the room's own unavailable presence, the link's
        // loss, or the sign-out. An exit that finds the link down, cannot
        // send its presence, or finds the room's own presence not yet come
        // (no joined room on the live link) is answered at once and never
        // waits here.
        bool leaving = false;
        bool selfSeen = false; // own presence arrived
        bool reported = false; // step 5 reported for this join
        std::string nick, avatar, notifyExt;
        std::string preferredNick; // the display name asked for at the enter
        QString subject, name;
        std::map<QString, Occupant> occupants; // by nick
        std::map<std::string, nim_chatroom::ChatRoomMessage> unacked;
        uint64_t stay = 0; // numbers the entries the caller made, to tell a stale answer
        // The link to the entered room was lost: what the room said
        // meanwhile is read back once it is entered again.
        bool readBackOwed = false;
        // Where this client stands in the room's archive, which is where a
        // read-back begins: after this item (the last one a live message or
        // a read-back brought, or the newest at the entry), or, when empty,
        // at the archive's start (it was empty at the entry). Unknown until
        // the room's archive has told. Only the archive places its items:
        // this machine's clock may be minutes off the server's.
        std::optional<QString> archivePlace;
        std::shared_ptr<ForwardArchiveRead> readBack; // the read-back on its way
        RecentMessageIds delivered;
    };
    struct Session
    {
        nim::SessionData data;
        // The archive id of the newest received message: what reading the
        // conversation marks read.
        std::string newestReceivedId;
        bool partnerNoted = false; // the records know he wrote
    };
    // A message read from the own archive, with the archive's id of it.
    struct ArchivedMessage
    {
        nim::IMMessage message;
        QString archiveId;
    };
    // A list the server sends after each login: the roster, or the archive
    // page the recent sessions are made of. The SDK answers a list query
    // with the list it keeps, so a query that comes before this login's list
    // has arrived waits for it; it is answered with what there is when the
    // list arrives, at the wait bound, or when the connection ends. Each
    // waiting reply is answered once.
    using ListAnswer = void (XmppSession::*)(const Reply &reply);
    struct LoginList
    {
        LoginList(const char *name, ListAnswer answer)
            : name(name)
            , answer(answer)
        {}
        const char *name;   // for the log
        ListAnswer answer;  // answers one query from what the worker holds
        bool ready = false; // arrived (or waited for in vain) on this connection, while it is up
        std::vector<Reply> waiting;
        QTimer *bound = nullptr; // runs while queries wait
    };

    // login (xmpp_session.cpp)
    void login(const nim_api::ClientLoginArgs &args, const Reply &reply);
    void logout(const Reply &reply);
    void connectNow();
    void scheduleReconnect();
    void onConnected();
    void readArchiveForConnection(bool catchUp);
    void onDisconnected();
    void onError(QXmppClient::Error error);
    void onPresence(const QXmppPresence &presence);
    void onMessage(const QXmppMessage &message);
    void pingThen(std::function<void(int code)> done);
    // Whether `reply` waits for the list; false: answer now.
    bool waitForList(LoginList &list, const Reply &reply);
    void listReady(LoginList &list);
    void answerWaiting(LoginList &list);
    // The connection is over (or never came): what waits is answered, and
    // the next connection's lists count anew.
    void loginListsLost();
    QString jidOf(const std::string &account) const;
    // The account of a bare JID of our domain; empty otherwise.
    std::string accountOf(const QString &jid) const;
    template<class Result>
    void fire(const char *registration, const Result &result)
    {
        auto it = m_registrations.find(registration);
        if (it != m_registrations.end())
            it->second.send(result);
    }

    // chat room (xmpp_room.cpp)
    void handleRoomCall(const Call &call);
    void requestEnter(int64_t roomId, const Reply &reply);
    void enterRoom(int64_t roomId, const nim_api::ChatRoomEnterArgs &args);
    void joinRoom(Room &room);
    // Joins again under "name (account)" when the room refused the nick;
    // false when that was tried already or the error is another.
    bool retryWithUniqueNick(Room &room, const QXmppStanza::Error &error);
    void exitRoom(int64_t roomId);
    // The room is left: no longer entered, forgotten, and its exit answered.
    void roomLeft(int64_t roomId, nim_chatroom::NIMChatRoomExitReason reason);
    void roomPresence(Room &room, const QXmppPresence &presence);
    void roomMessage(Room &room, const QXmppMessage &message);
    // The SDK's record of a room message from `account`; false when it is
    // not one the SDK delivers (a type it does not know).
    bool toRoomMessage(const Room &room, const QXmppMessage &message, const QString &account,
                       nim_chatroom::ChatRoomMessage &received) const;
    // After a lost link: the messages the room archived after the read's
    // start, page by page within the read's bound, each delivered unless it
    // was already.
    void readMissedRoomMessages(int64_t roomId, std::shared_ptr<ForwardArchiveRead> read);
    // Asks the room's archive for its newest item, where this client stands
    // in it until a message says otherwise.
    void askArchivePlace(Room &room);
    void archivedRoomMessage(int64_t roomId, const QDomElement &forwarded);
    void roomSubject(const QString &from, const QString &subject);
    // Answers our message with this client id, when it waits for an answer.
    void acknowledge(Room &room, const std::string &clientId, int code);
    void reportEntered(Room &room);
    void sendRoomMessage(const nim_api::ChatRoomSendArgs &args);
    void roomMembers(const nim_api::MembersArgs &args, const Reply &reply);
    void setMemberAttribute(const nim_api::MemberAttributeArgs &args, const Reply &reply);
    void kickMember(const nim_api::KickMemberArgs &args, const Reply &reply);
    void updateRoomInfo(const nim_api::UpdateRoomInfoArgs &args, const Reply &reply);
    void roomsLinkLost();
    Room *roomByJid(const QString &bareJid);
    // This machine's clock (ms since the epoch), for what only the client
    // itself stamps.
    int64_t nowMs() const;
    nim_chatroom::ChatRoomInfo roomInfo(const Room &room) const;
    nim_chatroom::ChatRoomMemberInfo memberInfo(const Room &room, const QString &nick, const Occupant &o) const;
    // A member notice, delivered as a notification message; `actor` is the
    // address of whoever changed a role or removed the member, when known.
    // `actorNick` names him where the room gives no address.
    void notify(const Room &room, int id, const Occupant &subject, const QString &nick,
                const QString &actor = QString(), const QString &actorNick = QString());
    void notifyVoiceChange(const Room &room, QXmppMucItem::Role before, const Occupant &now, const QString &nick,
                           const QString &actor, const QString &actorNick);

    // private messages, friends, cards, sessions (xmpp_talk.cpp)
    using TalkHandler = void (XmppSession::*)(const Call &call);
    static const std::unordered_map<std::string, TalkHandler> &talkHandlers();
    void handleTalkCall(const Call &call);
    void sendPrivateMessage(const Call &call);
    void queryHistory(const Call &call);
    void queryHistoryBefore(const nim_api::MsgLogQueryArgs &args, const Reply &reply);
    void markTalkRead(const Call &call);
    void refuseTalkDelete(const Call &call);
    void refuseMessageDelete(const Call &call);
    void listSessions(const Call &call);
    void answerSessions(const Reply &reply);
    void resetSession(const Call &call);
    void deleteAllSessions(const Call &call);
    void listFriends(const Call &call);
    void answerFriends(const Reply &reply);
    void getFriendProfile(const Call &call);
    void requestFriend(const Call &call);
    void deleteFriend(const Call &call);
    void updateFriend(const Call &call);
    void getNameCards(const Call &call);
    void updateOwnNameCard(const Call &call);
    void refuseRelation(const Call &call);
    void querySystemMessages(const Call &call);
    void changeSystemMessage(const Call &call);
    void deleteAllSystemMessages(const Call &call);
    void readAllSystemMessages(const Call &call);
    void countUnreadSystemMessages(const Call &call);
    void uploadFile(const Call &call);
    void filterAntispam(const Call &call);
    void listTeams(const Call &call);
    QXmppRosterManager *roster() const;
    // Answers the result code of a ping: the server has handled what was sent before.
    void pingThenAnswer(const Reply &reply);
    int totalUnread() const;
    void sendTalk(const nim::IMMessage &message, uint64_t madeAt);
    // A press of send for an own message whose fate is known or still open
    // (its picture still uploading included) sends nothing (see
    // OwnSendProof); true when `ack` was taken care of so.
    bool answerResend(const nim::IMMessage &message, const std::function<void(int code)> &ack);
    // The message went into the stream, the archive standing at `place`
    // before it: it is taken for sent once the server answers a ping sent
    // after it on the same stream, however late.
    void awaitOwnSendProof(const nim::IMMessage &message, const std::string &identity,
                           std::function<void(int code)> ack, const ArchivePlace &place);
    // Where the own archive stands before a send; none while no archive id
    // is known yet.
    std::optional<ArchivePlace> sendPlace() const;
    // `go` runs once the archive's place is known, asked of the archive when
    // nothing this connection read tells it (or at once, failing, when the
    // link is down).
    void awaitSendPlace(std::function<void()> go);
    void askSendPlace(int attempt);
    // Whether an own message was pressed and its send has no answer yet: its
    // record in the local records is the send's, not a failure.
    bool sendUnanswered(const nim::IMMessage &message) const;
    // The stream ended before that answer: the message may or may not have
    // reached the server. The next connection looks for it in the archive;
    // until then its send has no result.
    void ownSendInDoubt(const std::string &key);
    void lookForOwnSendsInDoubt();
    // Kept as failed, with its place in the archive, until its fate is known.
    void keepUnproven(const OwnSendProof::Open &open);
    // A page of the own archive forward from `place`: the sends in doubt
    // from there that it shows are held; those the archive's end did not
    // show are not.
    void readForOwnSends(const ArchivePlace &place, std::shared_ptr<ForwardArchiveRead> read, int connection);
    void ownSendSettled(const std::string &key, bool held);
    // The session ends (sign-out, quit, another account): every own message
    // whose fate is still open is kept as failed with its place, for the
    // next sign-in to look for; `answer`: its send is answered failed now.
    void keepOwnSendsUnproven(bool answer);
    // At the account's first connection in this process: the messages an
    // earlier session kept so are in doubt, and looked for.
    void takeUpKeptOwnSends();
    // Uploads a picture without an address, then sends the message placed
    // in its conversation as `identity`; `ack` answers the send.
    void deliverTalk(nim::IMMessage message, const std::string &identity, std::function<void(int code)> ack);
    void chatMessage(const QXmppMessage &message);
    // Hands a received private message to the caller, unless it was handed
    // out already (live, by the catch-up, or in a page).
    void deliverReceived(const QXmppMessage &message);
    // Once signed in again after a lost link: the private messages archived
    // after the newest one this account was handed (what the link lost), page
    // by page and oldest first, handed to the caller as one batch per page;
    // live messages wait meanwhile and follow (see TalkCatchUp).
    void catchUpTalk();
    void readMissedTalkPage(uint64_t read);
    // A page of the read `read` answered: hands out what it brought and
    // asks the next page, the same one again, or ends the catch-up.
    void missedTalkPageAnswered(uint64_t read, const QDomElement &answer, const std::vector<ArchivedMessage> &collected,
                                const std::vector<QString> &itemIds);
    void handMissedTalk(const std::vector<ArchivedMessage> &oldestFirst);
    void endTalkCatchUp(bool whole);
    // The newest `limit` messages of the own archive (with one address when
    // `with` is set) in the time range, and before the archive item
    // `beforeId` when that is set.
    void queryArchive(const QString &with, int limit, int64_t startMs, int64_t endMs, const QString &beforeId,
                      std::function<void(int code, std::list<ArchivedMessage> newestFirst)> done);
    // The same, also telling the archive id of the page's oldest item (of
    // any kind; empty when the page has none) and whether the archive has
    // nothing older.
    void queryArchivePage(
        const QString &with, int limit, int64_t startMs, int64_t endMs, const QString &beforeId,
        std::function<void(int code, std::list<ArchivedMessage> newestFirst, const QString &oldestId, bool complete)>
            done);
    // A history page asked for. The pages of one conversation are read one
    // at a time, in the order they were asked for.
    struct PageAsk
    {
        int limit = 0;
        int64_t anchorMs = 0; // 0: the newest page of a view that opens
        uint64_t askedAt = 0; // the call's place in the caller's order
        Reply reply;
        bool askingViewClosed = false; // a newest page was asked after it: its view opened anew
    };
    ConversationLine &conversation(const std::string &peer);
    void startPage(const std::string &peer);
    // Reads the archive on beyond the line's oldest end until the page
    // holds its count or the archive has nothing older.
    void readPageOn(const std::string &peer, std::list<nim::IMMessage> page);
    void finishPage(const std::string &peer, int code, const std::list<nim::IMMessage> &page);
    // The identity of a received message: the id the server's archive gave
    // it, or one of this session's own when it was not archived.
    std::string receivedIdentity(const QXmppMessage &stanza);
    static void answerHistory(const Reply &reply, const std::string &id, int code,
                              const std::list<nim::IMMessage> &newestFirst);
    nim::IMMessage toIMMessage(const QXmppMessage &message, const QDateTime &stamp) const;
    // `identity`: a received message's, so that one the sign-in counted
    // unread already is not counted again.
    void noteSession(const nim::IMMessage &message, bool incoming, const std::string &identity = std::string());
    // noteSession in two steps, for a page of many: the row takes the
    // message (returns its peer), and the change of a row is told.
    std::string updateSession(const nim::IMMessage &message, bool incoming, const std::string &identity);
    void tellSessionChange(const std::string &peer);
    void loadRecentSessions();
    static void showLastMessage(nim::SessionData &data, const nim::IMMessage &message);

    // marks that survive a restart (xmpp_talk_marks.cpp)
    // The account's key in the local records: its bare address.
    std::string recordsKey() const;
    // The send of an own message in its conversation ended with `code`: a
    // failure is kept until a resend succeeds, and the session row shows
    // the message with its mark.
    void ownSendEnded(const nim::IMMessage &message, const std::string &identity, int code);
    // A message the caller could not send (the client reads not logged in
    // while the link is lost) is kept as a failed send, as one whose send
    // failed on the wire: nothing goes out and no acknowledgement comes.
    void keepUnsentTalk(const Call &call);
    // One archive page of the conversation with `peer` (newest first) with
    // the failed sends the line does not hold yet that fall within it, in
    // time order; a failed send the page shows as archived reached the
    // server after all and is kept no more.
    std::list<ConversationLine::Archived>
    withFailedSends(const std::string &peer, std::list<ConversationLine::Archived> newestFirst, bool complete);
    // At the account's first connection in this process the archive is
    // read for the sessions (see SessionsAtSignIn): the whole archive's
    // pages, newest first, then each partner left unsettled alone. A read
    // whose link was lost goes on on the next connection.
    void beginSignInRead();
    // The next page of each part being read; of one part (`peer`; empty:
    // the whole archive).
    void readSignInPage();
    void readSignInPage(const std::string &peer);
    void signInPageAnswered(int connection, const std::string &peer, int code,
                            const std::list<ArchivedMessage> &newestFirst, const QString &oldestId, bool complete);
    // The whole archive's pages (`peer` empty), or a partner's, have ended.
    void signInReadPartEnded(const std::string &peer, bool reachedStart);
    // Starts the partners' reads that wait, a few at a time; the sign-in's
    // read ends with the last of them.
    void readConversationsAlone();
    static constexpr size_t kConversationsReadAtOnce = 4;
    void endSignInRead();
    // What the read makes of the sessions, in three jobs: the rows and the
    // partners' unread counts; the first sign-in's marks, on a machine with
    // no record of the account; the failed sends newer than a row's last
    // message put into it (and those the archive holds dropped).
    void countUnreadAtSignIn(const SessionsAtSignIn &read);
    void keepFirstSignInMarks(const SessionsAtSignIn &read);
    void showFailedSendsInRows(const SessionsAtSignIn &read);
    // How far the archive was handed out, for the next sign-in.
    void saveHandedUpTo();
    void markConversationRead(const std::string &peer);
    // The sign-out (or another account's sign-in) ends this account's sessions.
    void forgetSessions();
    void upload(const QString &path, std::function<void(int code, const QString &url)> done);
    void subscriptionPresence(const QXmppPresence &presence);
    void rosterChanged(const QString &bareJid, bool announce);
    void announceFriendship(const QString &bareJid, bool isFriend);
    void announceAlias(const QString &bareJid);
    void rosterRemoved(const QString &bareJid);
    nim::FriendProfile friendProfile(const QString &bareJid) const;
    bool isFriend(const QString &bareJid) const;
    void nameCards(const std::list<std::string> &accounts, const Reply &reply);
    void addSystemMessage(nim::NIMSysMsgType type, const std::string &sender, const std::string &content);
    int unreadSystemMessages() const;

    XmppSettings m_settings;
    LocalRecords m_records{m_settings.recordsPath};
    XmppSharedState *m_shared;
    QXmppClient *m_client = nullptr;
    RoomActorNickReader *m_actorNicks = nullptr;
    IqTracker *m_iqs = nullptr;
    QNetworkAccessManager *m_network = nullptr;
    QList<QSslCertificate> m_caCertificates;
    QTimer *m_reconnect = nullptr;
    int m_reconnectDelay = 0;
    std::map<std::string, Reply> m_registrations;
    uint64_t m_callMadeAt = 0; // of the call being handled

    std::string m_account, m_password;
    QString m_resource;
    bool m_wantOnline = false;   // logged in by the caller, not logged out
    bool m_everLoggedIn = false; // the current login has succeeded once
    bool m_kicked = false;
    Reply m_loginReply;
    Reply m_logoutReply;
    int m_connections = 0; // connections made, to tell a stale answer
    LoginList m_rosterList{"roster", &XmppSession::answerFriends};
    LoginList m_sessionList{"recent sessions", &XmppSession::answerSessions};

    std::map<int64_t, Room> m_rooms;
    uint64_t m_roomStays = 0;
    std::map<std::string, Session> m_sessions;
    // The received messages the sign-in counted unread from the archive,
    // which may still come live.
    std::unordered_set<std::string> m_countedAtSignIn;
    struct SignInRead
    {
        std::optional<SessionsAtSignIn> sessions; // made at the first page's answer
        // The bounds of the whole archive's read; after(): the oldest item of
        // its last page, which the next page goes before.
        ForwardArchiveRead pages;
        bool whole = true; // else the partners' conversations
        std::deque<std::string> alone; // waiting to be read
        std::map<std::string, ForwardArchiveRead> reading; // being read, with their bounds
        // The time of the oldest item the whole archive's pages brought: a
        // partner's own read begins there, since they brought all that is
        // newer (0: none).
        int64_t wholeOldestMs = 0;
    };
    std::optional<SignInRead> m_signInRead;
    uint64_t m_signInReads = 0; // numbers the reads, to tell a stale answer
    QTimer *m_handedSave = nullptr;
    // What was last kept of each session's row in the records, to write
    // only the rows that changed.
    std::map<std::string, std::string> m_settledWritten;
    // What each conversation's view holds, by the peer's account, and the
    // pages asked for and not yet answered.
    std::map<std::string, ConversationLine> m_conversations;
    std::map<std::string, std::deque<PageAsk>> m_pagesAsked;
    uint64_t m_unarchivedReceived = 0; // numbers the received messages the archive did not name
    TalkCatchUp m_talkCatchUp;
    OwnSendProof m_ownSends;
    // Own pictures whose upload is on its way, by their send's key: the
    // presses of send meanwhile, answered with the send the upload ends in.
    std::map<std::string, std::vector<std::function<void(int code)>>> m_uploadsUnderWay;
    // The presses of send not answered yet, by OwnSendProof::key.
    std::map<std::string, int> m_unansweredSends;
    // The own archive's newest item as asked for sends made before the
    // connection's reads told it; the sends that wait for it.
    std::optional<ArchivePlace> m_askedSendPlace;
    std::vector<std::function<void()>> m_sendsAwaitingPlace;
    bool m_askingSendPlace = false;
    // What the roster said last of an address: a friend both ways, and
    // under which name (the alias).
    struct RosterSeen
    {
        bool isFriend = false;
        QString name;
    };
    std::map<QString, RosterSeen> m_rosterSeen; // by bare JID
    std::list<nim::SysMessage> m_systemMessages;
    int64_t m_nextSystemId = 1;
};

} // namespace nim_backend
