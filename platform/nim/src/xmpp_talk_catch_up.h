#pragma once

// Where the read-back of the private messages a lost link missed stands, for
// the account signed in. Each connection of the account after its first one
// reads the own archive after the newest item the account was handed (live,
// read back, or the newest one at its first connection); the messages read
// and the live ones are handed out once each, by their archive ids; while a
// read runs, live messages wait and follow it in the order they came, so the
// missed ones come first. The worker does the reading; this holds its state.

#include "nim/nim_backend_export.h"
#include "xmpp_forward_archive_read.h"
#include "xmpp_recent_message_ids.h"

#include <QXmppMessage.h>

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace nim_backend {

class NIM_BACKEND_EXPORT TalkCatchUp
{
public:
    // A connection of the account is up (`connection` numbers the
    // worker's connections); true when one was up before, so a read is due.
    bool connectionUp(int connection, int64_t nowMs);
    // The archive's newest item as the connection `connection` found it
    // (empty: the archive was empty): where the account's reads begin, when
    // that was its first connection and nothing newer came meanwhile.
    void archiveNewestAt(int connection, const QString &newestId);

    // Begins a read where the last one ended; it replaces any read that did
    // not end (its link was lost). Returns the read's number.
    uint64_t beginRead();
    bool reading() const { return m_read.has_value(); }
    // Whether `read` is the read that runs; an answer to another is let go.
    bool runs(uint64_t read) const { return reading() && read == m_readNumber; }
    // The running read's pages.
    ForwardArchiveRead &pages() { return *m_read; }
    // Where the running read's range begins when it has no item to read
    // after (ms since the epoch; 0: the archive's start).
    int64_t readSinceMs() const { return m_readSinceMs; }
    // Where the own archive stands for what the account was handed: what
    // the server takes from now on is archived after it. None until an
    // archive id is known (the archive's newest item at the first
    // connection, or one handed out since): this machine's clock may run
    // apart from the server's, so a time is no place.
    std::optional<ArchivePlace> placeNow() const;
    // The read has handed out the archive up to `archiveId`.
    void readUpTo(const QString &archiveId);
    // Ends the running read: the held live messages go to `deliver`, in the
    // order they came. A read that did not reach the archive's end leaves the
    // next one to begin where it ended, whatever the held messages were.
    void endRead(bool whole, const std::function<void(const QXmppMessage &)> &deliver);

    // A live message while a read runs waits for it; false: deliver it now.
    bool holdDuringRead(const QXmppMessage &stanza);
    // A received message the archive names `archiveId` is handed out now;
    // false when it was already (live, or read back).
    bool handOut(const std::string &archiveId);
    // A live message the archive named: the next read begins after it.
    void takenLive(const QString &archiveId);
    // Whether the message the archive names `archiveId` was handed out
    // already (live, or read back).
    bool handedOut(const std::string &archiveId) const { return m_handedOut.contains(archiveId); }
    // The newest archive id the account was handed (empty: the archive was
    // empty at its first connection); none while that is not known.
    std::optional<QString> handedUpTo() const
    {
        return m_startKnown ? std::optional<QString>(m_afterId) : std::nullopt;
    }
    // Whether `connection` was the account's first connection in this process.
    bool isFirstConnection(int connection) const { return m_connectedBefore && connection == m_firstConnection; }

    // Another account, or none: nothing of what this one was handed counts,
    // and no read that ran answers any more.
    void forget();

private:
    RecentMessageIds m_handedOut;
    bool m_connectedBefore = false;
    int m_firstConnection = 0;
    int64_t m_firstConnectedMs = 0; // where to begin when the start never became known
    // The archive id the next read begins after; with m_startKnown and an
    // empty id, the archive was empty at the first connection.
    QString m_afterId;
    bool m_startKnown = false;
    uint64_t m_readNumber = 0;
    std::optional<ForwardArchiveRead> m_read;
    int64_t m_readSinceMs = 0;
    std::vector<QXmppMessage> m_held;
};

} // namespace nim_backend
