/*
 * Sorts archive items into one conversation per peer and answers from that state which rows,
 * unread messages and read marks a sign-in gets. The constructor narrows the kept records to the
 * usable ones; the caller then feeds items to take(), newest first, and asks the const methods.
 * Answers that rest on kept records change once take() meets the newest item handed before, so
 * asking for the partners to read alone before that would name the kept ones too.
 */
#include "xmpp_sessions_at_sign_in.h"

#include "xmpp_conversation_line.h"

namespace nim_backend {

SessionsAtSignIn::SessionsAtSignIn(std::string account, bool known, std::map<std::string, std::string> marks,
                                   std::optional<std::string> handedBefore, std::map<std::string, Kept> kept)
    : m_account(std::move(account))
    , m_known(known)
    , m_marks(std::move(marks))
    , m_handedBefore(std::move(handedBefore))
{
    if (!m_known || !m_handedBefore)
        return;
    for (auto &entry : kept) {
        auto mark = m_marks.find(entry.first);
        // A partner without a mark compares as one with an empty mark.
        const std::string current = mark == m_marks.end() ? std::string() : mark->second;
        // Kept at "a7" while the account was handed up to "a9", an entry is dropped: its count
        // lacks what came between, and take() would skip those items as covered.
        if (entry.second.handedAt == *m_handedBefore && entry.second.mark == current)
            m_kept.emplace(entry.first, std::move(entry.second));
    }
}

bool SessionsAtSignIn::fromRecords(const std::string &peer) const
{
    return m_passedHandedBefore && m_kept.count(peer) != 0;
}

void SessionsAtSignIn::take(const nim::IMMessage &message, const std::string &archiveId)
{
    // A partner's own read can bring items the pages brought already; without this check their ids
    // would be counted twice.
    if (archiveId.empty() || !m_taken.insert(archiveId).second)
        return;
    // Set before the peer is looked at, so an item without a usable peer still ends the read. With
    // 10 handed before, items 12 and 11 are new and 10 itself already counts as covered.
    if (m_handedBefore && *m_handedBefore == archiveId)
        m_passedHandedBefore = true;
    // From the newest item handed before on, the pages hold what a kept
    // conversation counted already.
    const bool keptCovers = m_passedHandedBefore;
    const bool incoming = message.sender_accid_ != m_account;
    const std::string &peer = incoming ? message.sender_accid_ : message.receiver_accid_;
    if (peer.empty())
        return;
    Conversation &conversation = m_conversations[peer];
    if (!conversation.newest)
        conversation.newest = message; // newest first: the first one is the row's
    if (!incoming) {
        m_ownArchived.insert(peer + '\n' + ConversationLine::ownIdentity(message));
        return;
    }
    if (m_settled.count(peer) != 0)
        return;
    if (m_known) {
        auto mark = m_marks.find(peer);
        // The mark's own message is read, so it is not added: items 12, 11, 10 with mark 10 leave
        // 12 and 11. An empty mark matches no item, so that partner never settles.
        if (mark != m_marks.end() && mark->second == archiveId) {
            m_settled.insert(peer);
            return;
        }
    }
    // Tested after the mark, so a kept conversation can still settle here.
    if (keptCovers && m_kept.count(peer) != 0)
        return;
    conversation.received.push_back(archiveId);
}

std::vector<std::string> SessionsAtSignIn::partnersToReadAlone() const
{
    std::vector<std::string> partners;
    if (!m_known)
        return partners;
    std::set<std::string> candidates;
    for (const auto &mark : m_marks)
        candidates.insert(mark.first);
    for (const auto &entry : m_conversations) {
        if (!entry.second.received.empty())
            candidates.insert(entry.first);
    }
    for (const std::string &peer : candidates) {
        if (!settled(peer) && !fromRecords(peer))
            partners.push_back(peer);
    }
    return partners;
}

const nim::SessionData *SessionsAtSignIn::keptRow(const std::string &peer) const
{
    if (!fromRecords(peer))
        return nullptr;
    auto conversation = m_conversations.find(peer);
    if (conversation != m_conversations.end() && conversation->second.newest)
        return nullptr;
    return &m_kept.at(peer).row;
}

int SessionsAtSignIn::keptUnread(const std::string &peer) const
{
    return fromRecords(peer) ? m_kept.at(peer).unread : 0;
}

// The pointer stays good through later take() calls: map entries do not move, and a row's message
// is set once.
const nim::IMMessage *SessionsAtSignIn::newest(const std::string &peer) const
{
    auto it = m_conversations.find(peer);
    return it == m_conversations.end() || !it->second.newest ? nullptr : &*it->second.newest;
}

std::string SessionsAtSignIn::newestReceivedId(const std::string &peer) const
{
    auto it = m_conversations.find(peer);
    if (it != m_conversations.end() && !it->second.received.empty())
        return it->second.received.front();
    if (fromRecords(peer) && !m_kept.at(peer).newestReceived.empty())
        return m_kept.at(peer).newestReceived;
    if (it == m_conversations.end())
        return std::string();
    // On a known account the mark itself, when the read came to it first,
    // is the newest received one.
    auto mark = m_marks.find(peer);
    return settled(peer) && mark != m_marks.end() ? mark->second : std::string();
}

std::vector<std::string> SessionsAtSignIn::peers() const
{
    std::set<std::string> out;
    for (const auto &entry : m_conversations)
        out.insert(entry.first);
    for (const auto &entry : m_kept) {
        if (fromRecords(entry.first))
            out.insert(entry.first);
    }
    return std::vector<std::string>(out.begin(), out.end());
}

// Leaves out what keptUnread() tells.
std::vector<std::string> SessionsAtSignIn::unread(const std::string &peer, const HandedOut &handedOut) const
{
    std::vector<std::string> out;
    auto it = m_conversations.find(peer);
    if (!m_known || it == m_conversations.end())
        return out;
    for (const std::string &id : it->second.received) {
        if (!handedOut(id))
            out.push_back(id);
    }
    return out;
}

std::map<std::string, std::string> SessionsAtSignIn::firstSignInMarks(const HandedOut &handedOut) const
{
    std::map<std::string, std::string> marks;
    if (m_known)
        return marks;
    for (const auto &entry : m_conversations) {
        for (const std::string &id : entry.second.received) {
            // Received 12, 11, 10 with 12 handed out live gives mark 11, so 12 stays unread.
            if (!handedOut(id)) {
                marks.emplace(entry.first, id);
                break;
            }
        }
    }
    return marks;
}

bool SessionsAtSignIn::ownArchived(const std::string &peer, const std::string &identity) const
{
    return m_ownArchived.count(peer + '\n' + identity) != 0;
}

} // namespace nim_backend
