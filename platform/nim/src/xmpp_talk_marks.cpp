// The XMPP worker's private-message marks that must survive a restart: a
// failed own message stays in its conversation and its session row until a
// resend succeeds, and what the student read is remembered per
// conversation, so that the sessions count unread what came after it,
// whenever and wherever it came.

#include "xmpp_session.h"

#include <journal_core/journal_core.h>

#include <QDateTime>

#include <algorithm>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <string>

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
        // One still on its way is the line's own row, not a failure.
        if (line.holds(it->identity) || it->message.timetag_ < oldest || sendUnanswered(it->message))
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

void XmppSession::beginSignInRead()
{
    m_signInRead.emplace();
    ++m_signInReads;
    readSignInPage();
}

void XmppSession::readSignInPage()
{
    if (m_signInRead->whole)
        return readSignInPage(std::string());
    // Goes on with the conversations being read (after a lost link).
    std::vector<std::string> reading;
    for (const auto &entry : m_signInRead->reading)
        reading.push_back(entry.first);
    for (const std::string &peer : reading) {
        if (!m_signInRead)
            return;
        if (m_signInRead->reading.count(peer) != 0)
            readSignInPage(peer);
    }
}

void XmppSession::readSignInPage(const std::string &peer)
{
    const SignInRead &read = *m_signInRead;
    const bool whole = peer.empty();
    const ForwardArchiveRead &pages = whole ? read.pages : read.reading.at(peer);
    const QString with = whole ? QString() : jidOf(peer);
    const uint64_t number = m_signInReads;
    const int connection = m_connections;
    // A second on, as the archive's stamps may be cut to the second: what
    // that brings again is left out by its id.
    const int64_t endMs = whole || read.wholeOldestMs <= 0 ? 0 : read.wholeOldestMs + 1000;
    queryArchivePage(with, ForwardArchiveRead::kPageSize, 0, endMs, pages.after(),
                     [this, number, connection, peer](int code, std::list<ArchivedMessage> newestFirst,
                                                      const QString &oldestId, bool complete) {
                         if (!m_signInRead || number != m_signInReads || connection != m_connections ||
                             (!peer.empty() && m_signInRead->reading.count(peer) == 0))
                             return; // a read a sign-out ended, or a page of an earlier connection
                         signInPageAnswered(connection, peer, code, newestFirst, oldestId, complete);
                     });
}

void XmppSession::signInPageAnswered(int connection, const std::string &peer, int code,
                                     const std::list<ArchivedMessage> &newestFirst, const QString &oldestId,
                                     bool complete)
{
    SignInRead &read = *m_signInRead;
    const bool whole = peer.empty();
    ForwardArchiveRead &pages = whole ? read.pages : read.reading.at(peer);
    if (!read.sessions) {
        // The records are read once the first page is there, not while the
        // connection comes up: the stream's first steps wait for nothing.
        const std::string key = recordsKey();
        const bool known = m_records.knowsAccount(key);
        std::optional<std::string> handedBefore;
        if (known)
            handedBefore = m_records.handedUpTo(key);
        std::map<std::string, SessionsAtSignIn::Kept> kept;
        if (known) {
            for (auto &entry : m_records.settled(key))
                kept.emplace(entry.first,
                             SessionsAtSignIn::Kept{entry.second.archiveId, entry.second.mark, entry.second.unread,
                                                    entry.second.newestReceived, entry.second.row});
        }
        read.sessions.emplace(m_account, known, m_records.readMarks(key), handedBefore, std::move(kept));
        // The sends a session ended on with their fate open, and any still
        // in doubt, are looked for in the archive by their place.
        takeUpKeptOwnSends();
        lookForOwnSendsInDoubt();
    }
    if (code == nim::kNIMResSuccess) {
        // On the account's first connection, what the archive holds now
        // was there before it, and a catch-up begins after its newest item.
        if (whole && pages.pagesRead() == 0)
            m_talkCatchUp.archiveNewestAt(connection, newestFirst.empty() ? QString() : newestFirst.front().archiveId);
        for (const ArchivedMessage &item : newestFirst) {
            pages.itemRead(item.archiveId);
            read.sessions->take(item.message, item.archiveId.toStdString());
            if (whole && (read.wholeOldestMs == 0 || item.message.timetag_ < read.wholeOldestMs))
                read.wholeOldestMs = item.message.timetag_;
        }
    }
    switch (pages.pageAnswered(code, m_client->isAuthenticated(), oldestId, complete)) {
    case ForwardArchiveRead::Step::NextPage:
        if (whole ? read.sessions->wholeReadMayEnd() : read.sessions->settled(peer))
            return signInReadPartEnded(peer, false);
        return readSignInPage(peer);
    case ForwardArchiveRead::Step::SamePageAgain:
        JLOG_WARN("xmpp: a page of the archive for the recent sessions did not come; asked again");
        return readSignInPage(peer);
    case ForwardArchiveRead::Step::Done:
        return signInReadPartEnded(peer, true);
    case ForwardArchiveRead::Step::Stopped:
        JLOG_WARN("xmpp: the archive's pages for the recent sessions went on without bringing anything new "
                  "(or past {} pages); that read ends after {} pages",
                  ForwardArchiveRead::kPageBound, pages.pagesRead());
        return signInReadPartEnded(peer, false);
    case ForwardArchiveRead::Step::GaveUp:
        JLOG_WARN("xmpp: a page of the archive for the recent sessions failed ({}); the sessions show what "
                  "was read",
                  code);
        return signInReadPartEnded(peer, false);
    case ForwardArchiveRead::Step::LinkLost:
        return; // the next connection reads on from here
    }
}

void XmppSession::signInReadPartEnded(const std::string &peer, bool reachedStart)
{
    SignInRead &read = *m_signInRead;
    if (peer.empty()) {
        read.whole = false;
        // Pages that came to the archive's start brought every partner's
        // messages; else each unsettled partner is read alone.
        if (!reachedStart) {
            for (const std::string &partner : read.sessions->partnersToReadAlone())
                read.alone.push_back(partner);
        }
    } else {
        read.reading.erase(peer);
    }
    readConversationsAlone();
}

// A few conversations at a time: each waits for the server, which answers
// them side by side, so a long list of them does not add up their waits.
void XmppSession::readConversationsAlone()
{
    while (m_signInRead && m_signInRead->reading.size() < kConversationsReadAtOnce && !m_signInRead->alone.empty()) {
        const std::string peer = m_signInRead->alone.front();
        m_signInRead->alone.pop_front();
        m_signInRead->reading.emplace(peer, ForwardArchiveRead());
        readSignInPage(peer);
    }
    if (m_signInRead && !m_signInRead->whole && m_signInRead->reading.empty() && m_signInRead->alone.empty())
        endSignInRead();
}

void XmppSession::endSignInRead()
{
    const SessionsAtSignIn read = std::move(*m_signInRead->sessions);
    m_signInRead.reset();
    countUnreadAtSignIn(read);
    keepFirstSignInMarks(read);
    showFailedSendsInRows(read);
    saveHandedUpTo();
    if (m_sessionList.ready) {
        // The list's bound passed while the archive was read: the rows it
        // answered without are told one by one.
        const int total = totalUnread();
        for (const auto &s : m_sessions)
            fire("nim_session_reg_change_cb", nim_api::SessionChangeResult{nim::kNIMResSuccess, s.second.data, total});
    }
    listReady(m_sessionList);
}

void XmppSession::countUnreadAtSignIn(const SessionsAtSignIn &read)
{
    const std::string key = recordsKey();
    const auto handedOut = [this](const std::string &id) { return m_talkCatchUp.handedOut(id); };
    for (const std::string &peer : read.peers()) {
        Session &session = m_sessions[peer];
        nim::SessionData &data = session.data;
        const nim::IMMessage *newest = read.newest(peer);
        // A row a live message made meanwhile shows that newer one.
        if (newest && (data.id_.empty() || data.msg_timetag_ < newest->timetag_)) {
            data.id_ = peer;
            data.type_ = nim::kNIMSessionTypeP2P;
            showLastMessage(data, *newest);
        }
        const nim::SessionData *kept = read.keptRow(peer);
        if (kept && (data.id_.empty() || data.msg_timetag_ < kept->msg_timetag_)) {
            const int unread = data.unread_count_;
            data = *kept;
            data.unread_count_ = unread;
        }
        data.unread_count_ += read.keptUnread(peer);
        const std::string newestReceived = read.newestReceivedId(peer);
        if (newestReceived.empty())
            continue;
        if (session.newestReceivedId.empty())
            session.newestReceivedId = newestReceived;
        // He wrote: the next sign-in reads his conversation even when it
        // is older than anything the newest pages hold.
        if (!session.partnerNoted && !read.hasRecord(peer))
            m_records.notePartner(key, peer);
        session.partnerNoted = true;
        for (const std::string &id : read.unread(peer, handedOut)) {
            ++data.unread_count_;
            m_countedAtSignIn.insert(id);
        }
    }
}

void XmppSession::keepFirstSignInMarks(const SessionsAtSignIn &read)
{
    if (read.known())
        return;
    const std::string key = recordsKey();
    const auto handedOut = [this](const std::string &id) { return m_talkCatchUp.handedOut(id); };
    for (const auto &mark : read.firstSignInMarks(handedOut))
        m_records.setReadMark(key, mark.first, mark.second);
    m_records.noteAccount(key);
}

void XmppSession::showFailedSendsInRows(const SessionsAtSignIn &read)
{
    const std::string key = recordsKey();
    for (LocalRecords::FailedSend &failed : m_records.failed(key)) {
        if (read.ownArchived(failed.peer, failed.identity)) {
            m_records.dropFailed(key, failed.peer, failed.identity);
            continue;
        }
        nim::SessionData &data = m_sessions[failed.peer].data;
        if (data.msg_timetag_ > failed.message.timetag_ || sendUnanswered(failed.message))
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

void XmppSession::saveHandedUpTo()
{
    if (m_account.empty())
        return;
    const std::optional<QString> handed = m_talkCatchUp.handedUpTo();
    if (!handed)
        return;
    const std::string key = recordsKey();
    if (m_signInRead) {
        // The rows are not all there yet: those kept stay as of an earlier
        // id, and the next sign-in reads their conversations again.
        m_records.setHandedUpTo(key, handed->toStdString());
        return;
    }
    // The rows go with the id they are true at, so the next sign-in reads
    // only what came after it.
    const std::map<std::string, std::string> marks = m_records.readMarks(key);
    std::vector<LocalRecords::Settled> changed;
    std::vector<std::string> dropped;
    for (const auto &entry : m_sessions) {
        const Session &session = entry.second;
        if (session.data.id_.empty())
            continue;
        auto mark = marks.find(entry.first);
        LocalRecords::Settled row{entry.first,
                                  std::string(),
                                  mark == marks.end() ? std::string() : mark->second,
                                  session.data.unread_count_,
                                  session.newestReceivedId,
                                  session.data};
        const std::string written = row.mark + '\n' + std::to_string(row.unread) + '\n' + row.newestReceived + '\n' +
                                    row.row.msg_id_ + '\n' + std::to_string(row.row.msg_timetag_) + '\n' +
                                    std::to_string(int(row.row.msg_status_));
        std::string &before = m_settledWritten[entry.first];
        if (before == written)
            continue;
        before = written;
        // A send still on its way is not a settled row: its conversation is
        // read again, as its fate is looked up.
        if (session.data.msg_status_ == nim::kNIMMsgLogStatusSending)
            dropped.push_back(entry.first);
        else
            changed.push_back(std::move(row));
    }
    m_records.keepSettled(key, changed, dropped, handed->toStdString());
}

void XmppSession::markConversationRead(const std::string &peer)
{
    auto it = m_sessions.find(peer);
    if (it != m_sessions.end() && !it->second.newestReceivedId.empty()) {
        m_records.setReadMark(recordsKey(), peer, it->second.newestReceivedId);
        // Its kept row follows the new mark soon, or the next sign-in reads
        // the conversation again.
        if (!m_handedSave->isActive())
            m_handedSave->start();
    }
}

void XmppSession::forgetSessions()
{
    m_signInRead.reset();
    ++m_signInReads;
    if (m_handedSave)
        m_handedSave->stop();
    m_sessions.clear();
    m_settledWritten.clear();
    m_countedAtSignIn.clear();
}

} // namespace nim_backend
