#pragma once

// The first filter every received chat-room message meets: re-delivered
// messages (by client message id, among the last 20 accepted) are dropped, and
// so is one message in a real flood: when more than 300 messages arrive within
// ten seconds, the 301st is dropped and the count starts again. A normal
// lesson never comes near that pace (it needs 30 messages a second for ten
// seconds), so only a script flooding the room loses anything. A message the
// caller marks as not droppable (a teacher-side event of a privileged sender)
// is counted but always passes. One process-wide instance serves all rooms,
// logins and bridges.

#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>

namespace chatroom_reception {

class ReceptionFilter
{
public:
    enum class Verdict { Pass, Duplicate, Flood };
    // Milliseconds of a monotonic clock.
    using Clock = std::function<int64_t()>;

    static constexpr size_t kRememberedIds = 20;
    static constexpr size_t kFloodLimit = 300;
    static constexpr int64_t kFloodWindowMs = 10000;

    explicit ReceptionFilter(Clock clock = Clock());

    Verdict admit(const std::string &clientMsgId, bool droppable = true);

private:
    Clock m_clock;
    // The SDK reports messages on one thread; the lock only keeps a second
    // reporting thread (a test backend, a history answer) from tearing the list.
    std::mutex m_lock;
    std::deque<std::string> m_recentIds;
    // Arrival times of the counted messages within the window, oldest first.
    std::deque<int64_t> m_arrivals;
};

// The instance the chat-room callback uses.
ReceptionFilter &processFilter();
// Tests only: a fresh process-wide filter, on the given clock when one is given.
void resetProcessFilterForTest(ReceptionFilter::Clock clock = ReceptionFilter::Clock());

} // namespace chatroom_reception
