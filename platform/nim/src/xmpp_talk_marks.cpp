// The XMPP worker's private-message marks that must survive a restart: a
// failed own message stays in its conversation and its session row until a
// resend succeeds, and what the student read is remembered per
// conversation, so that the sessions count unread what came after it,
// whenever and wherever it came.

#include "xmpp_session.h"

#include <QDateTime>

#include <algorithm>
#include <limits>
#include <map>
#include <optional>
#include <set>

namespace nim_backend {

std::string XmppSession::recordsKey() const
{
    return m_account + '@' + m_settings.domain.toStdString();
}

void XmppSession::ownSendEnded(const nim::IMMessage &message, const std::string &identity, int code)
{
    const std::string &peer = message.receiver_accid_;
    const bool sent = code == nim::kNIMResSuccess;
    if (sent) {
        m_records.dropFailed(recordsKey(), peer, identity);
    } else {
        // Its row in the open line shows it as kept: a picture from its kept file.
        const nim::IMMessage kept =
            m_records.keepFailed(recordsKey(), LocalRecords::FailedSend{peer, identity, message});
        conversation(peer).ownSent(identity, kept);
    }

    nim::IMMessage shown = message;
    shown.sender_accid_ = m_account;
    shown.status_ = sent ? nim::kNIMMsgLogStatusSent : nim::kNIMMsgLogStatusSendFailed;
    auto it = m_sessions.find(peer);
    // The row shows the send's mark while the message is its last one.
    if (it != m_sessions.end() && it->second.data.msg_id_ != message.client_msg_id_ &&
        it->second.data.msg_timetag_ > message.timetag_)
        return;
    noteSession(shown, false);
}

void XmppSession::keepUnsentTalk(const Call &call)
{
    nim::IMMessage message = call.argsAs<nim_api::TalkSendArgs>().message;
    // After a sign-out there is no account to keep it for.
    if (m_account.empty() || !m_wantOnline || message.receiver_accid_.empty() ||
        message.session_type_ != nim::kNIMSessionTypeP2P)
        return;
    message.sender_accid_ = m_account;
    if (message.timetag_ == 0)
        message.timetag_ = QDateTime::currentMSecsSinceEpoch();
    ConversationLine &line = conversation(message.receiver_accid_);
    const ConversationLine::Placed placed = line.placeOwn(message, m_callMadeAt);
    message.timetag_ = placed.time;
    line.ownSendEnded(placed.identity, false);
    ownSendEnded(message, placed.identity, nim::kNIMResConnectionError);
}

std::list<ConversationLine::Archived>
XmppSession::withFailedSends(const std::string &peer, std::list<ConversationLine::Archived> newestFirst, bool complete)
{
    std::vector<LocalRecords::FailedSend> failed = m_records.failed(recordsKey(), peer);
    if (failed.empty())
        return newestFirst;
    std::set<std::string> archived;
    for (const ConversationLine::Archived &item : newestFirst)
        archived.insert(item.identity);
    // Beyond a page that is not the archive's last, the next page reads on.
    const int64_t oldest =
        complete || newestFirst.empty() ? std::numeric_limits<int64_t>::min() : newestFirst.back().message.timetag_;
    const ConversationLine &line = conversation(peer);
    for (auto it = failed.rbegin(); it != failed.rend(); ++it) {
        if (archived.count(it->identity) != 0) {
            // The server holds it: its send went through after all.
            m_records.dropFailed(recordsKey(), peer, it->identity);
            continue;
        }
        if (line.holds(it->identity) || it->message.timetag_ < oldest)
            continue;
        nim::IMMessage message = it->message;
        message.sender_accid_ = m_account;
        auto place = std::find_if(newestFirst.begin(), newestFirst.end(), [&](const ConversationLine::Archived &a) {
            return a.message.timetag_ <= message.timetag_;
        });
        newestFirst.insert(place, ConversationLine::Archived{std::move(message), it->identity, std::string()});
    }
    return newestFirst;
}

void XmppSession::restoreSessionMarks(const std::list<ArchivedMessage> &newestFirst)
{
    const std::string key = recordsKey();
    const bool known = m_records.knowsAccount(key);
    std::set<std::string> reachedMark;             // peers whose read mark the walk has passed
    std::map<std::string, std::string> firstMarks; // on the account's first sign-in here
    std::set<std::string> ownArchived;
    std::map<std::string, std::optional<std::string>> marks; // read once per peer
    for (const ArchivedMessage &item : newestFirst) {
        const nim::IMMessage &message = item.message;
        if (message.sender_accid_ == m_account) {
            ownArchived.insert(message.receiver_accid_ + '\n' + ConversationLine::ownIdentity(message));
            continue;
        }
        const std::string &peer = message.sender_accid_;
        const std::string id = item.archiveId.toStdString();
        if (peer.empty() || id.empty() || reachedMark.count(peer) != 0)
            continue;
        Session &session = m_sessions[peer];
        if (session.newestReceivedId.empty())
            session.newestReceivedId = id;
        if (known) {
            auto mark = marks.find(peer);
            if (mark == marks.end())
                mark = marks.emplace(peer, m_records.readMark(key, peer)).first;
            if (mark->second == id) {
                reachedMark.insert(peer);
                continue;
            }
        }
        if (m_talkCatchUp.handedOut(id))
            continue; // counted when it came live
        if (!known) {
            // What came before the account was first signed in here counts
            // as read: a new machine does not show the whole archive unread.
            firstMarks.emplace(peer, id);
            reachedMark.insert(peer);
            continue;
        }
        ++session.data.unread_count_;
        m_countedAtSignIn.insert(id);
    }
    if (!known) {
        for (const auto &mark : firstMarks)
            m_records.setReadMark(key, mark.first, mark.second);
        m_records.noteAccount(key);
    }
    for (LocalRecords::FailedSend &failed : m_records.failed(key)) {
        if (ownArchived.count(failed.peer + '\n' + failed.identity) != 0) {
            m_records.dropFailed(key, failed.peer, failed.identity);
            continue;
        }
        nim::SessionData &data = m_sessions[failed.peer].data;
        if (data.msg_timetag_ > failed.message.timetag_)
            continue;
        failed.message.sender_accid_ = m_account;
        data.id_ = failed.peer;
        data.type_ = nim::kNIMSessionTypeP2P;
        data.msg_id_ = failed.message.client_msg_id_;
        data.msg_sender_accid_ = m_account;
        data.msg_timetag_ = failed.message.timetag_;
        data.msg_type_ = failed.message.type_;
        data.msg_content_ = failed.message.content_;
        data.msg_attach_ = failed.message.attach_;
        data.msg_status_ = nim::kNIMMsgLogStatusSendFailed;
    }
}

void XmppSession::markConversationRead(const std::string &peer)
{
    auto it = m_sessions.find(peer);
    if (it != m_sessions.end() && !it->second.newestReceivedId.empty())
        m_records.setReadMark(recordsKey(), peer, it->second.newestReceivedId);
}

void XmppSession::forgetSessions()
{
    m_sessions.clear();
    m_countedAtSignIn.clear();
}

} // namespace nim_backend
