#include "room_reception.h"

#include <algorithm>
#include <memory>

namespace chatroom_reception {

ReceptionFilter::Verdict ReceptionFilter::admit(const std::string &clientMsgId)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (std::find(m_recentIds.begin(), m_recentIds.end(), clientMsgId) != m_recentIds.end())
        return Verdict::Duplicate;
    if (m_recentIds.size() >= kRememberedIds)
        m_recentIds.pop_front();
    m_recentIds.push_back(clientMsgId);
    if (++m_count > kFloodLimit) {
        m_count = 0;
        return Verdict::Flood;
    }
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

void resetProcessFilterForTest()
{
    instance().reset(new ReceptionFilter);
}

} // namespace chatroom_reception
