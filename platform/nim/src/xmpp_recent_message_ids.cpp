/*
 * Pairs a set for lookup with a queue for age; past m_capacity, the oldest id leaves both.
 */
#include "xmpp_recent_message_ids.h"

namespace nim_backend {

bool RecentMessageIds::note(const std::string &id)
{
    if (!m_ids.insert(id).second)
        return false;
    m_order.push_back(id);
    if (m_order.size() > m_capacity) {
        m_ids.erase(m_order.front());
        m_order.pop_front();
    }
    return true;
}

} // namespace nim_backend
