#pragma once

// What a sign-in makes of the own archive for the session list: each
// conversation's row (its newest message), the partner's messages after the
// last one the student read on this machine (his unread ones), and, when the
// machine has no record of the account, the read marks that make what the
// archive holds read, so a new machine does not show the whole archive
// unread.
//
// The server caps a page (50 with Prosody), so the archive is read newest
// first, page by page, until it passes the newest item the account was
// handed before: whoever wrote after it has then been seen, also a partner
// never heard of before. A partner the pages did not settle (his read mark
// not reached: a conversation older than the pages, or one he never read)
// is then read alone, in his conversation, until his mark or its start.
// Every read keeps the archive read's bounds (ForwardArchiveRead); the
// rows hold what the pages brought when a bound ends one.
//
// A conversation the records keep as settled when the archive had been
// handed out up to the newest id handed before (its row, the mark it was
// counted from, what was unread after that) is not read alone: the pages
// bring whatever came since, and the kept count covers what is older, so
// only what the pages bring newer than that id is counted on top of it. A
// kept conversation whose mark moved since it was kept is read alone.
//
// Items are taken as they come; an item taken before (the same archive id)
// is left out. What came live meanwhile is not counted: it was counted as
// it came, so the count leaves out what has been handed out by then.

#include "nim/nim_backend_export.h"
#include "nim/nim_records.h"

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace nim_backend {

class NIM_BACKEND_EXPORT SessionsAtSignIn
{
public:
    // `known`: the machine's records knew the account before this sign-in.
    // `marks`: the records' read marks by partner; an empty id names a
    // partner known here who has read nothing of him. `handedBefore`: the
    // newest archive id the account was handed before (none when unknown:
    // the whole archive is read then, as far as the bounds go).
    // What the records keep of a conversation (see above).
    struct Kept
    {
        std::string handedAt; // the newest archive id handed out when it was kept
        std::string mark;     // the read mark it was counted from
        int unread = 0;
        std::string newestReceived;
        nim::SessionData row;
    };
    SessionsAtSignIn(std::string account, bool known, std::map<std::string, std::string> marks,
                     std::optional<std::string> handedBefore, std::map<std::string, Kept> kept = {});

    // One item of the archive, newest first (within a partner's own read
    // too); `archiveId` empty: not taken.
    void take(const nim::IMMessage &message, const std::string &archiveId);

    bool known() const { return m_known; }
    // Whether the records knew the partner before this sign-in.
    bool hasRecord(const std::string &peer) const { return m_marks.count(peer) != 0; }
    // Whether the whole archive's pages may end: they passed the newest item
    // the account was handed before.
    bool wholeReadMayEnd() const { return m_known && m_passedHandedBefore; }
    // The partners the whole archive's pages left unsettled, each to be
    // read alone.
    std::vector<std::string> partnersToReadAlone() const;
    // Whether the read has come to the partner's read mark.
    bool settled(const std::string &peer) const { return m_settled.count(peer) != 0; }

    // The row's last message of the conversation with `peer`, when the read
    // brought one.
    const nim::IMMessage *newest(const std::string &peer) const;
    // The kept row of a conversation the read took from the records, when
    // the read brought no newer message of it.
    const nim::SessionData *keptRow(const std::string &peer) const;
    // What was unread in a conversation taken from the records, older than
    // anything the read brought (0 for the others).
    int keptUnread(const std::string &peer) const;
    // The archive id of the newest message from `peer` the read brought
    // (empty: none).
    std::string newestReceivedId(const std::string &peer) const;
    // The peers the read brought a message of.
    std::vector<std::string> peers() const;

    using HandedOut = std::function<bool(const std::string &archiveId)>;
    // Counting unread: the partner's messages after his read mark (newest
    // first) that were not handed out live or by a catch-up.
    std::vector<std::string> unread(const std::string &peer, const HandedOut &handedOut) const;
    // The first sign-in's marks: on a machine without a record of the
    // account, each partner's newest message not handed out is read.
    std::map<std::string, std::string> firstSignInMarks(const HandedOut &handedOut) const;
    // Whether the archive holds the own message `identity` (its identity in
    // the conversation) to `peer`.
    bool ownArchived(const std::string &peer, const std::string &identity) const;

private:
    struct Conversation
    {
        std::optional<nim::IMMessage> newest;
        // The partner's messages, newest first: on a known account those
        // after his mark, on an unknown one all the read brought.
        std::vector<std::string> received;
    };

    // Whether the conversation with `peer` is taken from the records: kept
    // as of the newest id handed before, and counted from his mark as it is.
    bool fromRecords(const std::string &peer) const;

    std::string m_account;
    bool m_known;
    std::map<std::string, std::string> m_marks;
    std::map<std::string, Kept> m_kept; // only those that may be taken (see fromRecords)
    std::optional<std::string> m_handedBefore;
    bool m_passedHandedBefore = false;
    std::set<std::string> m_taken;
    std::set<std::string> m_settled;
    std::set<std::string> m_ownArchived; // "<peer>\n<identity>"
    std::map<std::string, Conversation> m_conversations;
};

} // namespace nim_backend
