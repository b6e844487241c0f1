#pragma once

// The XMPP backend ("xmpp"): the IM SDK calls answered by an XMPP server
// (tested against Prosody) through QXmpp. One instance is one signed-in
// client with its own thread; the backend registry makes the process's
// instance from "clientConfig.ini" when "im/backend" is "xmpp"; tests
// may make more.
//
// How the SDK's notions map onto XMPP:
//   - Account and password: the login JID is "<account>@<domain>" with the
//     password the caller passes. The stream must be encrypted (STARTTLS,
//     server certificate checked against the system CAs plus "tls/caBundle",
//     never switched off), so the password never crosses a plain stream.
//     Login answers: 200 at step 3; 302 wrong account or password; 415 no
//     connection, TLS failure or stream error; 408 no answer. A dropped link
//     gives the disconnect report, then the backend reconnects by itself
//     (1 s, doubling to 30 s) and reports each attempt as a relogin; after a
//     successful one it re-enters the rooms it was in (a new enter step 5).
//     A stream "conflict" (the same resource signed in elsewhere) is a
//     kick-out; another resource of the own account coming online is a
//     multi-spot notice.
//   - Chat room: room id N is the MUC room "N@<muc service>". Request-enter
//     is a disco#info look-up of that room: 200 with the room address as the
//     token, 404 when the room does not exist (rooms are made by the school,
//     not by whoever joins first). Enter joins with the member's display name
//     as nick (the enter data's "nick"; the account when that is blank); when
//     the room refuses the nick (a conflict: a classmate of the same name is
//     in; or a malformed nick) it joins once more as "<name> (<account>)".
//     The join presence carries our element <m xmlns="urn:lumo:im:room:0"
//     avatar="<the enter data's "avatar">"> with the enter data's
//     "notify_ext" as <ext>. The answer is enter step 5 with 200, or 404 (no
//     room), 13003 (banned), 403 (members only / not allowed), 13002 (any
//     other refusal), 415 (not connected). Who is who: a member's account is
//     taken only from the real JID the room reports for the occupant (of our
//     domain), never from the nick, which is just the name shown; in a room
//     that hides real JIDs no one but ourselves is vouched for. Members
//     online are the occupants with an account: member type from
//     affiliation (owner 1 creator, admin 2 manager, outcast -1, else 0),
//     muted = no voice, nick = the occupant's nick, avatar and ext from its
//     join presence; regular members (type 0 page) are the affiliated ones,
//     temporary members (type 1 page) the rest, pages ordered by enter time,
//     newest first. Notifications: 301 entered, 302 left, 303 / 304 banned /
//     unbanned, 305 / 306 voice revoked / granted, 307 / 308 made / no longer
//     admin, 312 subject changed, 313 kicked. The own removal is the exit
//     report (kicked 2, banned 5, room destroyed 1).
//   - Room messages are groupchat messages. <body> holds a text's words (for
//     a picture or custom message, the SDK body, which our bridge leaves
//     empty); our element <m xmlns="urn:lumo:im:room:0" type="<type>"
//     cid="<client message id>"> holds <attach> (not for a text, whose
//     attachment is its body), <ext> (the setting's ext) and <fromext>, each
//     left out when empty. It carries neither the sender's nick nor avatar:
//     the sender is the occupant whose nick is the message's resource,
//     identified by its real JID as above and shown under that nick with the
//     avatar of its join presence. A message without our element is a text.
//     Types text, picture and custom (100) travel; other types are refused
//     with 414. The send acknowledgement comes from the room's reflection of
//     our own message (200), or 415 when not connected or 403 when the room
//     refuses it. Delayed (history) messages are not delivered live. A sender
//     that the room does not know as an occupant with a real JID of our
//     domain is dropped. After a lost link, once the room is entered again,
//     what the room archived after the last message this client saw (MAM on
//     the room, paged; without one, after the archive's newest item when
//     the room was entered) is delivered, each message once, marked read
//     back; the sender is the real JID the room archived with it.
//   - Room info: name from the room's disco identity, announcement from the
//     subject, creator from the owner affiliation; update-room-info sets the
//     subject (only owners and admins may). Member attributes: administer =
//     admin affiliation, mute list = voice revoked, black list = outcast.
//     Kick = role none. Temporary mute and the room's message history have
//     no counterpart here (414).
//   - Pictures: "nim_nos_upload" asks the upload service for a slot
//     (HTTP File Upload) and PUTs the file over verified HTTPS; the answer is
//     the download address.
//   - Private messages are chat messages with our element
//     <m xmlns="urn:lumo:im:chat:0"> for type, client message id, attachment
//     and server ext. The acknowledgement is sent after the server answered a
//     ping sent behind the message (stanzas of one stream are handled in
//     order), however late, as long as the stream lasts. A stream that ends
//     first leaves the message in doubt, without a result: the next
//     connection looks for its client id among the conversation's newest
//     archived messages and answers 200 when it is there, else failure. A
//     resend (the same client id, type and content) of a message the server holds is answered
//     200 and not sent; one pressed while the first is awaited or in doubt
//     goes out only when the first did not reach the server. History, local or online, is read from the server archive
//     (MAM; archive results that do not come from the own archive are
//     dropped); recent sessions are built from the newest archived messages at
//     login and kept up to date locally, with unread counts: at the account's
//     first connection in the process, what a partner wrote after the last
//     message read in the conversation (kept in `recordsPath`) counts unread.
//     An own message shows in its session row as sending until the answer,
//     then sent or failed; one whose send failed is kept in `recordsPath`
//     and handed out in its conversation's pages marked failed (status 5),
//     in time order, and in its session row, until a resend succeeds or the
//     archive shows it after all. A conversation's
//     pages (anchor 0: the newest page of a view that opens, else the page
//     above the message handed out with the anchor time) are cut from one
//     line per conversation that mirrors what the view was given (see
//     src/xmpp_conversation_line.h): own messages where the send was
//     pressed, received ones where the view took them, pages above; the
//     archive is read only beyond the line's oldest end. A message keeps its
//     place and its time, distinct within the conversation, and is known by
//     the archive's stanza-id or its own client id and type. Where the view
//     stands a live message comes from the caller's order: a call counts
//     when made, a received message when its handing over begins and once
//     the caller's callback has returned. A line holds what any view may
//     show, also one whose opening page was never asked (the link down):
//     its newest messages until a view asks it for a page, all from then
//     on; a page from a time it never handed out is answered empty. The
//     lines are cleared at sign-out and at another account's sign-in; the
//     same account signed in again keeps them.
//   - The friend list and the recent sessions answer with what this login
//     has received: a query that comes before the login's roster (resp. the
//     archive page of recent sessions) has arrived is answered once it has,
//     at most after the list bound (15 s, `listWaitMs`; then with what there
//     is, and logged), and at once when the connection ends or the client
//     signs out. Every login (also a reconnect) waits for its own: a bound
//     that passes while the link is down answers what waits and leaves the
//     next connection waiting for its own list.
//   - Friends are roster entries with a subscription both ways. A direct add
//     or an agreement approves the peer's subscription and asks for one; a
//     request that arrives becomes system message 5 (friend add, with the
//     request's text); a removal becomes system message 6 and a delete event.
//     Alias = roster name. A friend renamed in the roster (by this client's
//     friend update, or by another device of the account) is one update
//     event with the friend's profile and the new alias, on every device.
//   - Name cards are vCards (nickname, URL as the avatar address, description
//     as signature, email, birthday, phone). An update of the own card
//     changes only the fields it gives, merged into the card the server
//     keeps; one that gives nothing but the account writes nothing.
//   - No counterpart, answered as an unavailable service (414 or "not
//     handled"): proxies, black and mute lists of users, custom
//     notifications; teams are an empty list; the anti-spam filter answers
//     "not filtered" (the server keeps no client word list).

#include <nim/nim_backend.h>

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

namespace nim_backend {

struct NIM_BACKEND_EXPORT XmppSettings
{
    QString host;          // where to connect; empty: the domain
    int port = 5222;       // client port (STARTTLS)
    QString domain;        // the accounts' domain
    QString mucService;    // e.g. "conference.<domain>"
    QString uploadService; // e.g. "upload.<domain>"
    QString caBundle;      // extra CA certificates (PEM), added to the system's
    // Hosts besides the chat server's own whose shared pictures show as
    // pictures (the school's); lower case, without port.
    QStringList pictureHosts;
    int reconnectDelayMs = 1000;
    // The link is tested with a ping every interval, and taken for lost when
    // an answer does not come within the time-out (seconds). Each ping starts
    // the wait anew, so the time-out must be shorter than the interval.
    int keepAliveIntervalS = 30;
    int keepAliveTimeoutS = 20;
    // How long a friend-list or recent-session query waits for the login's
    // roster or archive page.
    int listWaitMs = 15000;
    // A read of the own archive that decides whether an own message is sent
    // again asks a refused page again after this delay, doubled each time.
    int archiveRetryDelayMs = 500;
    // How far this machine's clock runs off the servers' (ms). Zero in use;
    // tests set it, since a student's clock may be minutes off and nothing
    // the servers hold may be placed by it.
    int64_t clockSkewMs = 0;
    // The SQLite file where the backend keeps, per account, what the student
    // must find again after a restart: the own messages whose send failed and
    // the last message read in each conversation. Empty: kept in memory only.
    QString recordsPath;

    // From "clientConfig.ini" (keys "im/xmpp*" and "tls/caBundle").
    static XmppSettings fromClientConfig();
};

class NIM_BACKEND_EXPORT XmppBackend : public Backend
{
public:
    explicit XmppBackend(const XmppSettings &settings);
    ~XmppBackend() override;
    XmppBackend(const XmppBackend &) = delete;
    XmppBackend &operator=(const XmppBackend &) = delete;

    void invoke(Call &call) override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace nim_backend
