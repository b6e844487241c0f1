/*
 * Moves each message, under its key, through its states. opened and keptOpen put an entry into
 * m_open, streamEnded marks it in doubt, and settle takes it out, noting the key in m_held when
 * the server has it. press asks m_held first, then m_open.
 */
#include "xmpp_own_send_proof.h"

namespace nim_backend {

std::string OwnSendProof::key(const nim::IMMessage &message)
{
    if (message.client_msg_id_.empty())
        return std::string();
    // Id "a", type 0 and content "hi" give "a\n0\nhi"; the same id with other content is another
    // key.
    return message.client_msg_id_ + '\n' + std::to_string(message.type_) + '\n' + message.content_;
}

OwnSendProof::Press OwnSendProof::press(const nim::IMMessage &message, const Ack &ack)
{
    const std::string k = key(message);
    if (k.empty())
        return Press::Send;
    if (m_held.contains(k))
        return Press::AnsweredSent;
    auto open = m_open.find(k);
    if (open == m_open.end())
        return Press::Send;
    // The first send may still reach the server: this one waits for its
    // fate, and goes out only when it did not.
    open->second.acks.push_back(ack);
    return Press::Waits;
}

void OwnSendProof::opened(const nim::IMMessage &message, const std::string &identity, Ack ack,
                          const ArchivePlace &place)
{
    const std::string k = key(message);
    if (k.empty())
        return;
    // This may reuse an entry already under the key, so every field is set anew.
    Open &open = m_open[k];
    open.message = message;
    open.identity = identity;
    open.place = place;
    open.inDoubt = false;
    open.ownAck = true;
    open.acks.clear();
    // The send's own ack must stand first, as ownAck says; press appends behind it.
    open.acks.push_back(std::move(ack));
}

void OwnSendProof::keptOpen(const nim::IMMessage &message, const std::string &identity, const ArchivePlace &place)
{
    const std::string k = key(message);
    // What this session already knows of the message wins over the kept record.
    if (k.empty() || m_open.count(k) != 0 || m_held.contains(k))
        return;
    Open &open = m_open[k];
    open.message = message;
    open.identity = identity;
    open.place = place;
    open.inDoubt = true;
    open.ownAck = false;
}

bool OwnSendProof::streamEnded(const std::string &key)
{
    auto open = m_open.find(key);
    if (open == m_open.end())
        return false;
    open->second.inDoubt = true;
    return true;
}

const OwnSendProof::Open *OwnSendProof::find(const std::string &key) const
{
    // The pointer holds until settle or endSession removes this entry.
    auto open = m_open.find(key);
    return open == m_open.end() ? nullptr : &open->second;
}

std::vector<std::string> OwnSendProof::inDoubt() const
{
    std::vector<std::string> keys;
    for (const auto &entry : m_open) {
        if (entry.second.inDoubt)
            keys.push_back(entry.first);
    }
    return keys;
}

std::optional<OwnSendProof::Open> OwnSendProof::settle(const std::string &key, bool held)
{
    auto open = m_open.find(key);
    if (open == m_open.end())
        return std::nullopt;
    // Moved out first, since erasing destroys the entry with its acks.
    Open settled = std::move(open->second);
    m_open.erase(open);
    // One not held leaves no trace, so the next press gets Send.
    if (held)
        m_held.note(key);
    return settled;
}

std::vector<OwnSendProof::Open> OwnSendProof::endSession()
{
    std::vector<Open> open;
    for (auto &entry : m_open)
        open.push_back(std::move(entry.second));
    m_open.clear();
    m_held = RecentMessageIds();
    return open;
}

} // namespace nim_backend
