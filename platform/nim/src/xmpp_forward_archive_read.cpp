/*
 * Steers a forward archive read one page at a time: the caller reports a page's items through
 * itemRead, then its result through pageAnswered, which weighs the new items counted since the
 * previous answer and names the next step.
 */
#include "xmpp_forward_archive_read.h"

namespace nim_backend {

namespace {

constexpr int kNoAnswer = 408;
constexpr int kSuccess = 200;

} // namespace

ForwardArchiveRead::ForwardArchiveRead(const QString &afterId, int pageBound, int refusedRetries)
    : m_after(afterId)
    , m_pageBound(pageBound)
    , m_refusedRetries(refusedRetries)
{}

bool ForwardArchiveRead::itemRead(const QString &archiveId)
{
    if (archiveId.isEmpty() || m_seen.contains(archiveId))
        return false;
    m_seen.insert(archiveId);
    ++m_newInPage;
    return true;
}

ForwardArchiveRead::Step ForwardArchiveRead::pageAnswered(int code, bool linkUp, const QString &last, bool complete)
{
    const int newInPage = m_newInPage;
    m_newInPage = 0;
    if (code != kSuccess) {
        if (!linkUp)
            return Step::LinkLost;
        // This repeat is not counted as a refusal: with two refused retries, four 408 answers in a
        // row give three repeats, then GaveUp.
        if (code == kNoAnswer && !m_askedAgain) {
            m_askedAgain = true;
            return Step::SamePageAgain;
        }
        if (m_refusals < m_refusedRetries) {
            ++m_refusals;
            return Step::SamePageAgain;
        }
        return Step::GaveUp;
    }
    m_askedAgain = false;
    m_refusals = 0;
    ++m_pages;
    const QString before = m_after;
    if (!last.isEmpty())
        m_after = last;
    // Tested before the stops below, so a complete page that brings nothing new, or reaches the
    // bound, still ends as Done.
    if (complete || last.isEmpty())
        return Step::Done;
    if (last == before || newInPage == 0 || m_pages >= m_pageBound)
        return Step::Stopped;
    return Step::NextPage;
}

} // namespace nim_backend
