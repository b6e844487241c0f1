#pragma once

// Fetching a list page by page when the caller asks for all of it.

#include <journal_core/journal_core.h>

// No list a user can own comes near this many pages; a server whose counts say
// otherwise is not followed further.
constexpr int kMaxPages = 100;

// What one page told the loop.
enum class PageOutcome {
    More,   // the page was read and another one follows
    Last,   // the page was read and was the last one
    Stopped // the request ended on this page (its failure has been reported)
};

// Calls fetchPage(1), fetchPage(2), ... until a page is the last one or the
// request stopped, and at most kMaxPages times. Returns the number of pages
// read, or 0 when the request stopped.
template<class FetchPage>
int fetchAllPages(FetchPage fetchPage)
{
    for (int page = 1; page <= kMaxPages; ++page) {
        switch (fetchPage(page)) {
        case PageOutcome::Stopped:
            return 0;
        case PageOutcome::Last:
            return page;
        case PageOutcome::More:
            break;
        }
    }
    JLOG_ERROR("CFunctionThread:: list still not complete after {} pages, stopped there", kMaxPages);
    return kMaxPages;
}
