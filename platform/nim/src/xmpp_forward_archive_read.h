#pragma once

// Where a read of an archive forwards, oldest first and page by page, goes
// next, and when it ends. It reads back what a lost link missed, and a
// server's page may say "more" forever: its <last> may stay where it was
// (a server that ignores <after> gives the same page again), or its pages
// may bring nothing this read has not had. So a read ends at the archive's
// end, when a page brings nothing new or its <last> does not move, and after
// a bound of pages; whatever the pages brought is handed over as they come.
// A page whose answer does not come while the link stays up is asked again
// once before the read gives up; a read that may not end on a passing fault
// (one that decides whether a message the server may hold is sent again)
// also asks a refused page again, a few times.

#include "nim/nim_backend_export.h"

#include <QSet>
#include <QString>

#include <cstdint>

namespace nim_backend {

// Where a forward read of an archive begins: after the archive item
// `afterId`; without one, at `sinceMs` (ms since the epoch; 0: the
// archive's start).
struct ArchivePlace
{
    QString afterId;
    int64_t sinceMs = 0;

    bool operator==(const ArchivePlace &other) const { return afterId == other.afterId && sinceMs == other.sinceMs; }
};

class NIM_BACKEND_EXPORT ForwardArchiveRead
{
public:
    // Up to 250 messages a page, 100 pages: 5,000 messages from a server
    // that caps its pages at 50 (Prosody's default), more from one that
    // gives what is asked. A view shows a few hundred messages and pages
    // back for the rest, but a read-back that stopped short gives no notice
    // of the rest (no unread count): a backlog of 2,000 (partners writing
    // through a long outage) is read whole, well inside the bound, in 4 to
    // 6 s in pages of 50 (bench_catch_up), in about a fifth of the pages
    // from the project's own server, whose pages are the larger ones (a
    // server that reads its whole archive for every page spends most of a
    // read-back on that: bench_private_backlog). The rules above end a
    // misbehaving server's read long before, so the bound only stops a
    // server that keeps making up new ids, after some 15 s at that pace.
    // What lies beyond it stays in the archive, where the pages read it.
    static constexpr int kPageSize = 250;
    static constexpr int kPageBound = 100;

    enum class Step {
        NextPage,      // ask the page after after()
        SamePageAgain, // the page's answer did not come: ask it again
        Done,          // the archive's end
        Stopped,       // a page that brought nothing new, a <last> that did not move, or the bound
        GaveUp,        // the server refused the page, or its answer never came twice
        LinkLost,      // the link went down: a read on the next connection goes on
    };

    // `afterId` empty: the read begins at the range's start. `refusedRetries`:
    // how many times more a page that failed (refused, or its answer missing
    // again) is asked before the read gives up.
    explicit ForwardArchiveRead(const QString &afterId = QString(), int pageBound = kPageBound, int refusedRetries = 0);

    // The archive id the next page begins after (empty: the range's start).
    const QString &after() const { return m_after; }
    int pagesRead() const { return m_pages; }
    // How many times the page being read failed and was asked again beyond
    // the one ask for a missing answer (0: none), for a growing delay.
    int refusals() const { return m_refusals; }

    // An item of the page being read; false when this read had it already.
    bool itemRead(const QString &archiveId);
    // The page's answer: its result code (408: none came), whether the link
    // is up, and the page's <last> and "complete".
    Step pageAnswered(int code, bool linkUp, const QString &last, bool complete);

private:
    QString m_after;
    int m_pageBound;
    int m_refusedRetries;
    int m_refusals = 0;
    int m_pages = 0;
    int m_newInPage = 0;
    bool m_askedAgain = false; // the current page was asked again after a missing answer
    QSet<QString> m_seen;
};

} // namespace nim_backend
