#pragma once

// What the private-message tests read of a student's backend: whether the
// server took a peer's sends, the client ids of the private messages the
// student is handed, one at a time or in a batch, in the order handed, how
// often a peer was handed one, and the newest page of a conversation.

#include "xmpp_peer.h"

#include <test_support/wait_for.h>

#include <mutex>
#include <string>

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

// How many times `peer` was handed the private message `clientId`.
inline int timesReceived(const Peer &peer, const std::string &clientId)
{
    int n = 0;
    for (const auto &m : peer.events<nim::IMMessage>("nim_talk_reg_receive_cb"))
        n += m.client_msg_id_ == clientId;
    return n;
}

// The newest page of the conversation with `partner`, as a view that opens
// asks for it: each message's text ("[picture]" for a picture), newest
// first, "!" after one marked failed.
inline QString openingPageText(Peer &student, const std::string &partner, int limit = 20)
{
    nim_api::MsgLogQueryResult page;
    if (!student.callAndWait("nim_msglog_query_msg_async",
                             nim_api::MsgLogQueryArgs{partner, nim::kNIMSessionTypeP2P, limit, 0}, page))
        return QStringLiteral("(no answer)");
    QStringList texts;
    for (const nim::IMMessage &m : page.result.msglogs_)
        texts << (m.type_ == nim::kNIMMessageTypeImage ? QStringLiteral("[picture]")
                                                       : QString::fromStdString(m.content_)) +
                     (m.status_ == nim::kNIMMsgLogStatusSendFailed ? QStringLiteral("!") : QString());
    return texts.join(QLatin1Char(' '));
}

} // namespace xmpp_test
