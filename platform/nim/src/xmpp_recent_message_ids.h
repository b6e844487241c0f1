#pragma once

// The ids of the messages handed out lately, so that a message that comes
// again (read back from an archive after it came live, or the other way
// round) is handed out once. Keeps the newest `capacity` ids.

#include <deque>
#include <string>
#include <unordered_set>

namespace nim_backend {

class RecentMessageIds
{
public:
    explicit RecentMessageIds(size_t capacity = 4096)
        : m_capacity(capacity)
    {}
    // False when the id was noted already.
    bool note(const std::string &id);
    bool contains(const std::string &id) const { return m_ids.count(id) != 0; }

private:
    size_t m_capacity;
    std::deque<std::string> m_order;
    std::unordered_set<std::string> m_ids;
};

} // namespace nim_backend
