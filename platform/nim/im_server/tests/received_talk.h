#pragma once

// What the private-message tests read of a student's backend: whether the
// server took a peer's sends, and the client ids of the private messages the
// student is handed, one at a time or in a batch, in the order handed.

#include "xmpp_peer.h"

#include <test_support/wait_for.h>

#include <mutex>

namespace xmpp_test {

// Whether the server took every message `peer` sent so far (`count` of them).
inline bool taken(const Peer &peer, size_t count)
{
    return QTest::qWaitFor(
        [&] {
            size_t ok = 0;
            for (const auto &ack : peer.events<nim::SendMessageArc>("nim_talk_reg_ack_cb"))
                ok += ack.rescode_ == nim::kNIMResSuccess ? 1 : 0;
            return ok >= count;
        },
        lumo_test::kWaitMs);
}

class ReceivedTalk
{
public:
    explicit ReceivedTalk(Peer &student)
    {
        student.callThen<nim_api::NoArgs, nim::IMMessage>("nim_talk_reg_receive_cb", nim_api::NoArgs(),
                                                          [this](const nim::IMMessage &m) { add(m); });
        student.callThen<nim_api::NoArgs, nim_api::IMMessageListResult>(
            "nim_talk_reg_receive_msgs_cb", nim_api::NoArgs(), [this](const nim_api::IMMessageListResult &batch) {
                for (const nim::IMMessage &m : batch.messages)
                    add(m);
            });
    }
    QStringList ids() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_ids;
    }
    bool waitFor(const QString &id) const
    {
        return QTest::qWaitFor([&] { return ids().contains(id); }, lumo_test::kWaitMs);
    }

private:
    void add(const nim::IMMessage &m)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_ids << QString::fromStdString(m.client_msg_id_);
    }
    mutable std::mutex m_mutex;
    QStringList m_ids;
};

} // namespace xmpp_test
