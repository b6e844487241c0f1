#pragma once

// One private conversation as its view holds it, top to bottom: the line
// every history page of the conversation is cut from.
//
// The view takes messages in two ways. Live ones go below the rows it shows,
// in the order the view took them: an own message when its send is pressed,
// a received one while it is handed to the view. A page goes above the rows
// it shows, the view asking for it by the time of its top row. The archive
// keeps another order (an answer archived before a question the student had
// already pressed shows below it), so a page cannot be read from the archive
// alone: it is what stands directly above the anchor in this line, and the
// archive is read only beyond the line's oldest end. A message gets its
// place in the line once and keeps it, and keeps the time it was handed out
// with, which is how the view names it. The view shows at most 51 rows and
// lets rows go from the top as live ones come, so a page may hand out again
// what the view once showed; what it still shows, the view leaves out.
//
// Where the view stands a received message and an own message whose press
// came while the received one was being handed over cannot be told apart:
// the line keeps them in the archive's order and remembers the pair, and a
// page from either one also brings the other.
//
// A message is known by an identity that cannot repeat: the archive's own id
// for a received message, the client id and type for an own one.
//
// A view may open without the line hearing of it: while the link is down the
// client asks for no opening page, and the view shows only what comes live
// once the link is back. So the line holds whatever a view may show, however
// it opened: until a view has asked it for a page, its newest messages, more
// than a view's list can show; from then on everything placed in it or handed
// out. A page is therefore always cut from the line. The lines go only with
// a sign-out or another account's sign-in, which close the client's views; a
// page asked from a time the line never handed out names no row of a view
// the line knows, and gets nothing, since any message read for it might
// stand in that view already.

#include "nim/nim_backend_export.h"
#include "nim/nim_records.h"

#include <cstdint>
#include <deque>
#include <list>
#include <string>
#include <unordered_map>

namespace nim_backend {

class NIM_BACKEND_EXPORT ConversationLine
{
public:
    // Where the archive is read on from: before the archive item `beforeId`
    // (the newest item when empty).
    struct ArchiveCursor
    {
        std::string beforeId;
    };
    // A message read from the archive, newest first in a page.
    struct Archived
    {
        nim::IMMessage message;
        std::string identity;
        std::string archiveId;
    };

    // The conversation of the account `self` with `peer`.
    ConversationLine(std::string self, std::string peer);

    // The identity of an own message, the same live and in the archive.
    static std::string ownIdentity(const nim::IMMessage &message);

    struct Placed
    {
        int64_t time = 0; // the time the message is handed out with
        std::string identity;
    };
    // An own message the view showed at the press that made the call
    // `madeAt`. A message whose identity the line holds already as not sent
    // (a failed one sent again from its row) keeps its place and time.
    Placed placeOwn(const nim::IMMessage &message, uint64_t madeAt);
    // An own message went out as `sent` (a picture with its address).
    void ownSent(const std::string &identity, const nim::IMMessage &sent);
    // The send of an own message ended; a message that did not reach the
    // partner is handed out in pages marked failed, and anchors them as any.
    void ownSendEnded(const std::string &identity, bool sent);
    // A received message whose handing to the view begins at `begin`;
    // returns the time it is handed out with. `receivedEnded` follows with
    // the order's count once the view has taken it.
    int64_t placeReceived(const nim::IMMessage &message, const std::string &identity, uint64_t begin);
    void receivedEnded(const std::string &identity, uint64_t end);

    // A view of the conversation opens and asks for its newest page at
    // `askedAt`: the line holds what that view took live from then on; a
    // message whose handing over began before is left to the page.
    void open(uint64_t askedAt);

    // Whether the line handed a message out with the time `timeMs` (the time
    // by which a view's row names it).
    bool handedOutAt(int64_t timeMs) const;
    // The page a view asks from its row handed out at `anchorMs`, newest
    // first, at most `limit` messages: when the anchor is one of an
    // own/received pair and its partner stands below it in the line, that
    // partner first (the view may show it above the anchor, see above),
    // then what stands directly above the anchor. `reachedTop` tells
    // whether the line's top was reached, so that the page goes on in the
    // archive. At the conversation's start a pair's row may thus be answered
    // with its partner alone, which the view shows already: the view gains
    // nothing, and its pages end there. From now on the line forgets nothing.
    std::list<nim::IMMessage> pageFrom(int64_t anchorMs, int limit, bool &reachedTop);

    const ArchiveCursor &archiveCursor() const { return m_cursor; }
    bool archiveEnded() const { return m_archiveEnded; }
    // Takes one archive page read at the cursor (newest first), until
    // `limit` messages are handed out (a failed own send, without an
    // archive id and with the failed status, among them): what the line does not hold yet goes
    // on top of it with the time it is handed out with, and is returned
    // (the one message an opened view may show live or not keeps its time);
    // what the view took live is left out. `oldestId` is the page's oldest
    // item of any kind; the cursor moves past what was taken.
    std::list<nim::IMMessage> takeArchivePage(std::list<Archived> newestFirst, int limit, const std::string &oldestId,
                                              bool complete);

    // Whether the line holds the message `identity` (taken live or handed
    // out in a page).
    bool holds(const std::string &identity) const;

    // Forgets everything (a sign-out).
    void clear();
    size_t size() const { return m_entries.size(); }

private:
    // A message as the line keeps it: what the view's page needs of it.
    struct Entry
    {
        std::string identity;
        std::string clientId;
        std::string content;
        std::string attach;
        std::string serverExt;
        int64_t time = 0; // the time it is handed out with
        // The caller's order while the view took it: for an own message
        // both are the call; for a received one, when its handing over
        // began and ended (the maximum until it ended).
        uint64_t takenFrom = 0;
        uint64_t takenBy = 0;
        nim::NIMMessageType type = nim::kNIMMessageTypeText;
        bool mine = false;
        bool reached = true; // false: an own message whose send failed, handed out marked failed
    };

    void fill(Entry &entry, const nim::IMMessage &message) const;
    nim::IMMessage messageOf(const Entry &entry) const;
    bool taken(int64_t time) const;
    int64_t freeLiveTime(int64_t time) const;
    int64_t freeArchiveTime(int64_t time) const;
    int64_t placeOf(const std::string &identity) const;
    int64_t placeOfTime(int64_t time) const;
    Entry &at(int64_t place) { return m_entries[size_t(place - m_topPlace)]; }
    const Entry &at(int64_t place) const { return m_entries[size_t(place - m_topPlace)]; }
    void insertAt(int64_t place, Entry entry);
    void pushTop(Entry entry);
    void reindex();
    // Until a view has asked for a page, only the newest messages are kept.
    void keepNewestWhileUnasked();
    void forget(const Entry &entry);
    void forgetCrossing(const std::string &identity);
    // Drops the identity of an entry still in the line from the index.
    void unindex(const std::string &identity);
    void clearEntries();

    std::string m_self, m_peer; // the accounts
    std::deque<Entry> m_entries;
    int64_t m_topPlace = 0; // the place of m_entries.front()
    // Places by the hash of their identity (the entry tells which is which).
    std::unordered_multimap<size_t, int64_t> m_placeOf;
    // Own/received pairs of uncertain order, each way.
    std::unordered_map<std::string, std::string> m_crossed;
    // The message whose handing over was under way when the view opened: it
    // may stand in the view live or in the opening page, and keeps its time.
    std::string m_boundaryIdentity;
    int64_t m_boundaryTime = 0;
    ArchiveCursor m_cursor;
    bool m_archiveEnded = false;
    bool m_asked = false; // a view asked for a page (of any kind)
};

} // namespace nim_backend
