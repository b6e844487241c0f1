#pragma once

// The first filter every received chat-room message meets: re-delivered
// messages (by client message id, among the last 20 accepted) are dropped, and
// so is one message in every 301 accepted ones, whatever time lies between
// them. One process-wide instance serves all rooms, logins and bridges.

#include <deque>
#include <mutex>
#include <string>

namespace chatroom_reception {

class ReceptionFilter
{
public:
    enum class Verdict { Pass, Duplicate, Flood };

    static constexpr size_t kRememberedIds = 20;
    static constexpr int kFloodLimit = 300;

    Verdict admit(const std::string &clientMsgId);

private:
    // The SDK reports messages on one thread; the lock only keeps a second
    // reporting thread (a test backend, a history answer) from tearing the list.
    std::mutex m_lock;
    std::deque<std::string> m_recentIds;
    int m_count = 0;
};

// The instance the chat-room callback uses.
ReceptionFilter &processFilter();
// Tests only: a fresh process-wide filter.
void resetProcessFilterForTest();

} // namespace chatroom_reception
