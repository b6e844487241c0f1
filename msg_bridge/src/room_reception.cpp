/*
 * Decides for each incoming message whether it passes, by comparing its id with a short memory and
 * its arrival time with a sliding window. Both lists change under one lock, and the id test runs
 * first, so a duplicate never counts towards a flood. The process-wide instance is built on first
 * use.
 */
#include "room_reception.h"

#include <algorithm>
#include <chrono>
#include <memory>

namespace chatroom_reception {

namespace {

int64_t steadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

ReceptionFilter::ReceptionFilter(Clock clock)
    : m_clock(clock ? std::move(clock) : Clock(steadyMs))
{}

ReceptionFilter::Verdict ReceptionFilter::admit(const std::string &clientMsgId, bool droppable)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (std::find(m_recentIds.begin(), m_recentIds.end(), clientMsgId) != m_recentIds.end())
        return Verdict::Duplicate;
    if (m_recentIds.size() >= kRememberedIds)
        m_recentIds.pop_front();
    // Stored before the flood test, so a message dropped as a flood is reported as a duplicate if
    // it comes again.
    m_recentIds.push_back(clientMsgId);

    const int64_t now = m_clock();
    // An arrival at 0 ms still counts at 9999 ms and is removed at 10000 ms.
    while (!m_arrivals.empty() && now - m_arrivals.front() >= kFloodWindowMs)
        m_arrivals.pop_front();
    if (droppable && m_arrivals.size() >= kFloodLimit) {
        m_arrivals.clear();
        return Verdict::Flood;
    }
    m_arrivals.push_back(now);
    // Reached when a message that may not be dropped arrives on a full window; the list stays at
    // 300.
    if (m_arrivals.size() > kFloodLimit)
        m_arrivals.pop_front();
    return Verdict::Pass;
}

namespace {

std::unique_ptr<ReceptionFilter> &instance()
{
    static std::unique_ptr<ReceptionFilter> filter(new ReceptionFilter);
    return filter;
}

} // namespace

ReceptionFilter &processFilter()
{
    return *instance();
}

void resetProcessFilterForTest(ReceptionFilter::Clock clock)
{
    instance().reset(new ReceptionFilter(std::move(clock)));
}

} // namespace chatroom_reception
