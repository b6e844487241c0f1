// The XMPP worker's private messages, history, sessions, friends, name
// cards, system messages and uploads.

#include "nim/nim_json.h"
#include "xmpp_session.h"
#include "xmpp_stanza.h"
#include "xmpp_upload_slot.h"

#include <journal_core/journal_core.h>

#include <QXmppHttpUploadIq.h>
#include <QXmppPingIq.h>
#include <QXmppRosterManager.h>
#include <QXmppUtils.h>
#include <QXmppVCardIq.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <algorithm>
#include <memory>
#include <vector>

namespace nim_backend {

namespace {

const QString kChatNs = QStringLiteral("urn:lumo:im:chat:0");
// The identity of a received message the server did not archive.
const std::string kUnarchivedPrefix = "unarchived:";
// How many times more a refused page of the own archive is asked while own
// sends are looked for (after 0.5, 1 and 2 s by default).
constexpr int kOwnSendReadRetries = 3;

bool isKnownMessageType(int type)
{
    switch (type) {
    case nim::kNIMMessageTypeText:
    case nim::kNIMMessageTypeImage:
    case nim::kNIMMessageTypeAudio:
    case nim::kNIMMessageTypeVideo:
    case nim::kNIMMessageTypeLocation:
    case nim::kNIMMessageTypeNotification:
    case nim::kNIMMessageTypeFile:
    case nim::kNIMMessageTypeTips:
    case nim::kNIMMessageTypeCustom:
        return true;
    default:
        return false;
    }
}

} // namespace

// A session row shows its newest message.
void XmppSession::showLastMessage(nim::SessionData &data, const nim::IMMessage &message)
{
    data.msg_id_ = message.client_msg_id_;
    data.msg_sender_accid_ = message.sender_accid_;
    data.msg_timetag_ = message.timetag_;
    data.msg_type_ = message.type_;
    data.msg_content_ = message.content_;
    data.msg_attach_ = message.attach_;
    data.msg_status_ = message.status_;
}

// The calls of private messages, history, sessions, friends, name cards,
// system messages and tools, by name. A name the table lacks
// (nim_global_set_proxy, nim_talk_stop_send_msg, custom notifications and
// anything else) has no counterpart on this server: the call is taken and
// never answered.
const std::unordered_map<std::string, XmppSession::TalkHandler> &XmppSession::talkHandlers()
{
    static const std::unordered_map<std::string, TalkHandler> handlers{
        {"nim_talk_send_msg", &XmppSession::sendPrivateMessage},
        {"nim_talk_keep_unsent_msg", &XmppSession::keepUnsentTalk},
        {"nim_msglog_query_msg_async", &XmppSession::queryHistory},
        {"nim_msglog_query_msg_online_async", &XmppSession::queryHistory},
        {"nim_msglog_batch_status_read_async", &XmppSession::markTalkRead},
        {"nim_msglog_batch_status_delete_async", &XmppSession::refuseTalkDelete},
        {"nim_msglog_delete_async", &XmppSession::refuseMessageDelete},
        {"nim_session_query_all_recent_session_async", &XmppSession::listSessions},
        {"nim_session_delete_recent_session_async", &XmppSession::resetSession},
        {"nim_session_set_unread_count_zero_async", &XmppSession::resetSession},
        {"nim_session_delete_all_recent_session_async", &XmppSession::deleteAllSessions},
        {"nim_friend_get_list", &XmppSession::listFriends},
        {"nim_friend_get_profile", &XmppSession::getFriendProfile},
        {"nim_friend_request", &XmppSession::requestFriend},
        {"nim_friend_delete", &XmppSession::deleteFriend},
        {"nim_friend_update", &XmppSession::updateFriend},
        {"nim_user_get_user_name_card_online", &XmppSession::getNameCards},
        {"nim_user_get_user_name_card", &XmppSession::getNameCards},
        {"nim_user_update_my_user_name_card", &XmppSession::updateOwnNameCard},
        {"nim_user_set_black", &XmppSession::refuseRelation},
        {"nim_user_set_mute", &XmppSession::refuseRelation},
        {"nim_sysmsg_query_msg_async", &XmppSession::querySystemMessages},
        {"nim_sysmsg_delete_async", &XmppSession::changeSystemMessage},
        {"nim_sysmsg_set_status_async", &XmppSession::changeSystemMessage},
        {"nim_sysmsg_delete_all_async", &XmppSession::deleteAllSystemMessages},
        {"nim_sysmsg_read_all_async", &XmppSession::readAllSystemMessages},
        {"nim_sysmsg_query_unread_count", &XmppSession::countUnreadSystemMessages},
        {"nim_nos_upload", &XmppSession::uploadFile},
        {"nim_tool_filter_client_antispam_async", &XmppSession::filterAntispam},
        {"nim_team_query_all_my_teams_info_async", &XmppSession::listTeams},
    };
    return handlers;
}

void XmppSession::handleTalkCall(const Call &call)
{
    const auto &handlers = talkHandlers();
    const auto it = handlers.find(call.function);
    if (it == handlers.end())
        return; // no counterpart: never answered
    (this->*(it->second))(call);
}

QXmppRosterManager *XmppSession::roster() const
{
    return m_client->findExtension<QXmppRosterManager>();
}

void XmppSession::pingThenAnswer(const Reply &reply)
{
    pingThen([reply](int code) { reply.send(nim_api::ResCodeResult{static_cast<nim::NIMResCode>(code)}); });
}

// ---- private messages and history -------------------------------------------

void XmppSession::sendPrivateMessage(const Call &call)
{
    sendTalk(call.argsAs<nim_api::TalkSendArgs>().message, m_callMadeAt);
}

void XmppSession::queryHistory(const Call &call)
{
    if (call.function == "nim_msglog_query_msg_async")
        return queryHistoryBefore(call.argsAs<nim_api::MsgLogQueryArgs>(), call.reply);
    const auto &args = call.argsAs<nim_api::MsgLogQueryOnlineArgs>();
    queryArchive(jidOf(args.id), args.limit, args.from_time, args.end_time, QString(),
                 [reply = call.reply, id = args.id](int code, std::list<ArchivedMessage> read) {
                     std::list<nim::IMMessage> page;
                     for (ArchivedMessage &archived : read)
                         page.push_back(std::move(archived.message));
                     answerHistory(reply, id, code, page);
                 });
}

// A conversation's page of messages older than the anchor time: the newest
// page of a view that opens when it is 0, else the page above the row the
// view shows on top, named by the time it was handed out with (see
// ConversationLine).
void XmppSession::queryHistoryBefore(const nim_api::MsgLogQueryArgs &args, const Reply &reply)
{
    std::deque<PageAsk> &asked = m_pagesAsked[args.id];
    // The newest page is asked by a view that opens, or by one that shows
    // no row to page from. A page still to be answered was then asked from
    // rows no view shows any more (those of the view the window closed
    // before opening this one): it gets nothing, so that it is not taken
    // for the newest view's own page.
    if (args.anchor_time == 0) {
        for (PageAsk &earlier : asked)
            earlier.askingViewClosed = true;
    }
    asked.push_back(PageAsk{args.limit > 0 ? args.limit : 100, args.anchor_time, m_callMadeAt, reply});
    if (asked.size() == 1)
        startPage(args.id);
}

ConversationLine &XmppSession::conversation(const std::string &peer)
{
    return m_conversations.try_emplace(peer, m_account, peer).first->second;
}

void XmppSession::startPage(const std::string &peer)
{
    const PageAsk &ask = m_pagesAsked[peer].front();
    if (ask.askingViewClosed)
        return finishPage(peer, nim::kNIMResNotExist, {});
    ConversationLine &line = conversation(peer);
    if (ask.anchorMs == 0) {
        line.open(ask.askedAt);
        return readPageOn(peer, {});
    }
    if (!line.handedOutAt(ask.anchorMs)) {
        // No view the line knows has that row (see ConversationLine): any
        // message read for it might stand in the view already.
        JLOG_WARN("xmpp: an older page asked from a time never handed out in this conversation; answered empty");
        return finishPage(peer, nim::kNIMResNotExist, {});
    }
    bool reachedTop = false;
    std::list<nim::IMMessage> page = line.pageFrom(ask.anchorMs, ask.limit, reachedTop);
    if (!reachedTop)
        return finishPage(peer, nim::kNIMResSuccess, page);
    readPageOn(peer, std::move(page));
}

void XmppSession::readPageOn(const std::string &peer, std::list<nim::IMMessage> page)
{
    const int limit = m_pagesAsked[peer].front().limit;
    const ConversationLine &line = conversation(peer);
    if (int(page.size()) >= limit || line.archiveEnded() || m_pagesAsked[peer].front().askingViewClosed)
        return finishPage(peer, nim::kNIMResSuccess, page);
    const ConversationLine::ArchiveCursor cursor = line.archiveCursor();
    queryArchivePage(
        jidOf(peer), limit - int(page.size()), 0, 0, QString::fromStdString(cursor.beforeId),
        [this, peer, page = std::move(page)](int code, std::list<ArchivedMessage> read, const QString &oldestId,
                                             bool complete) mutable {
            if (code != nim::kNIMResSuccess)
                return finishPage(peer, code, {});
            std::list<ConversationLine::Archived> archived;
            for (ArchivedMessage &item : read) {
                const bool own = item.message.sender_accid_ == m_account;
                std::string identity = own ? ConversationLine::ownIdentity(item.message) : item.archiveId.toStdString();
                archived.push_back({std::move(item.message), std::move(identity), item.archiveId.toStdString()});
            }
            archived = withFailedSends(peer, std::move(archived), complete);
            const int wanted = m_pagesAsked[peer].front().limit - int(page.size());
            page.splice(page.end(), conversation(peer).takeArchivePage(std::move(archived), wanted,
                                                                       oldestId.toStdString(), complete));
            readPageOn(peer, std::move(page));
        });
}

void XmppSession::finishPage(const std::string &peer, int code, const std::list<nim::IMMessage> &page)
{
    std::deque<PageAsk> &asked = m_pagesAsked[peer];
    const PageAsk ask = std::move(asked.front());
    asked.pop_front();
    if (ask.askingViewClosed)
        answerHistory(ask.reply, peer, nim::kNIMResNotExist, {});
    else
        answerHistory(ask.reply, peer, code, page);
    if (!asked.empty())
        startPage(peer);
    else
        m_pagesAsked.erase(peer);
}

void XmppSession::answerHistory(const Reply &reply, const std::string &id, int code,
                                const std::list<nim::IMMessage> &page)
{
    nim_api::MsgLogQueryResult result;
    result.res_code = static_cast<nim::NIMResCode>(code);
    result.id = id;
    result.result.msglogs_ = page;
    result.result.count_ = static_cast<int>(result.result.msglogs_.size());
    result.result.source_ = 1;
    reply.send(result);
}

void XmppSession::markTalkRead(const Call &call)
{
    const auto &args = call.argsAs<nim_api::MsgLogBatchArgs>();
    auto it = m_sessions.find(args.id);
    if (it != m_sessions.end())
        it->second.data.unread_count_ = 0;
    markConversationRead(args.id);
    call.reply.send(nim_api::MsgLogBatchResult{nim::kNIMResSuccess, args.id, args.type});
}

// The server archive cannot be deleted from the client.
void XmppSession::refuseTalkDelete(const Call &call)
{
    const auto &args = call.argsAs<nim_api::MsgLogBatchArgs>();
    call.reply.send(nim_api::MsgLogBatchResult{nim::kNIMResParameterError, args.id, args.type});
}

void XmppSession::refuseMessageDelete(const Call &call)
{
    const auto &args = call.argsAs<nim_api::MsgLogDeleteArgs>();
    call.reply.send(nim_api::MsgLogDeleteResult{nim::kNIMResParameterError, args.client_msg_id});
}

// ---- sessions ----------------------------------------------------------------

int XmppSession::totalUnread() const
{
    int total = 0;
    for (const auto &s : m_sessions)
        total += s.second.data.unread_count_;
    return total;
}

void XmppSession::listSessions(const Call &call)
{
    if (!waitForList(m_sessionList, call.reply))
        answerSessions(call.reply);
}

void XmppSession::answerSessions(const Reply &reply)
{
    nim_api::SessionListResult result;
    std::list<nim::SessionData> sessions;
    for (const auto &s : m_sessions)
        sessions.push_back(s.second.data);
    sessions.sort([](const auto &a, const auto &b) { return a.msg_timetag_ > b.msg_timetag_; });
    result.sessions.sessions_ = sessions;
    result.sessions.count_ = static_cast<int>(sessions.size());
    result.unread_count = result.sessions.unread_count_ = totalUnread();
    reply.send(result);
}

// Zeroes a session's unread count, and deletes it when that was asked.
void XmppSession::resetSession(const Call &call)
{
    const auto &args = call.argsAs<nim_api::SessionArgs>();
    nim_api::SessionChangeResult result;
    auto it = m_sessions.find(args.id);
    if (it == m_sessions.end()) {
        result.res_code = nim::kNIMResNotExist;
    } else {
        it->second.data.unread_count_ = 0;
        markConversationRead(args.id);
        result.session = it->second.data;
        if (call.function == "nim_session_delete_recent_session_async")
            m_sessions.erase(it);
    }
    result.total_unread_count = totalUnread();
    call.reply.send(result);
}

void XmppSession::deleteAllSessions(const Call &call)
{
    m_sessions.clear();
    call.reply.send(nim_api::SessionChangeResult{});
}

// ---- friends -------------------------------------------------------------------

void XmppSession::listFriends(const Call &call)
{
    if (!waitForList(m_rosterList, call.reply))
        answerFriends(call.reply);
}

void XmppSession::answerFriends(const Reply &reply)
{
    nim_api::FriendListResult result;
    for (const QString &jid : roster()->getRosterBareJids()) {
        if (isFriend(jid))
            result.profiles.push_back(friendProfile(jid));
    }
    reply.send(result);
}

void XmppSession::getFriendProfile(const Call &call)
{
    const std::string accid = call.argsAs<nim_api::AccountArgs>().accid;
    call.reply.send(nim_api::FriendProfileResult{accid, friendProfile(jidOf(accid))});
}

void XmppSession::requestFriend(const Call &call)
{
    const auto &args = call.argsAs<nim_api::FriendRequestArgs>();
    const QString jid = jidOf(args.accid);
    const QString text = QString::fromStdString(args.msg);
    QXmppRosterManager *friends = roster();
    switch (args.verify_type) {
    case nim::kNIMVerifyTypeAdd:
    case nim::kNIMVerifyTypeAgree:
        // Approve the peer's subscription (or approve it in advance) and
        // ask for theirs: both ways make a friend.
        friends->acceptSubscription(jid);
        friends->subscribe(jid, text);
        break;
    case nim::kNIMVerifyTypeAsk:
        friends->subscribe(jid, text);
        break;
    case nim::kNIMVerifyTypeReject:
        friends->refuseSubscription(jid, text);
        break;
    }
    pingThenAnswer(call.reply);
}

void XmppSession::deleteFriend(const Call &call)
{
    roster()->removeItem(jidOf(call.argsAs<nim_api::AccountArgs>().accid));
    pingThenAnswer(call.reply);
}

void XmppSession::updateFriend(const Call &call)
{
    const nim::FriendProfile &profile = call.argsAs<nim_api::FriendUpdateArgs>().profile;
    const QString jid = jidOf(profile.accid_);
    if (!isFriend(jid))
        return call.reply.send(nim_api::ResCodeResult{nim::kNIMResNotExist});
    roster()->renameItem(jid, QString::fromStdString(profile.alias_));
    pingThenAnswer(call.reply);
}

// ---- name cards ------------------------------------------------------------------

void XmppSession::getNameCards(const Call &call)
{
    nameCards(call.argsAs<nim_api::AccountListArgs>().accids, call.reply);
}

namespace {

// One field of the own card: the text of its element (or of the element's
// `inner` child, as vCard keeps addresses and numbers), and the type child a
// new element gets.
struct CardField
{
    QString tag;
    QString value;
    QString inner;
    QString kind;
};

// Sets a field on the card the server keeps, in place where the card has
// that element, so that what the field does not name (other numbers, the
// photo, the school's own elements) stays as it is.
void setCardField(QXmppElement &card, const CardField &field)
{
    QXmppElement element = card.firstChildElement(field.tag);
    const bool made = element.isNull();
    if (made) {
        element = QXmppElement();
        element.setTagName(field.tag);
        if (!field.kind.isEmpty()) {
            QXmppElement kind;
            kind.setTagName(field.kind);
            element.appendChild(kind);
        }
    }
    if (field.inner.isEmpty()) {
        element.setValue(field.value);
    } else {
        QXmppElement inner = element.firstChildElement(field.inner);
        if (inner.isNull()) {
            inner = QXmppElement();
            inner.setTagName(field.inner);
            inner.setValue(field.value);
            element.appendChild(inner);
        } else {
            inner.setValue(field.value);
        }
    }
    if (made)
        card.appendChild(element);
}

} // namespace

// The server keeps the card the school wrote (name, picture); an update
// changes the fields it gives and nothing else, so the card is read and
// written back merged. An update that gives nothing but the account, as each
// sign-in sends, writes nothing.
void XmppSession::updateOwnNameCard(const Call &call)
{
    const nim::UserNameCard &card = call.argsAs<nim_api::UpdateMyNameCardArgs>().card;
    const auto q = [](const std::string &s) { return QString::fromStdString(s); };
    std::vector<CardField> given;
    if (!card.nickname_.empty())
        given.push_back({QStringLiteral("NICKNAME"), q(card.nickname_), {}, {}});
    if (!card.icon_url_.empty())
        given.push_back({QStringLiteral("URL"), q(card.icon_url_), {}, {}});
    if (!card.signature_.empty())
        given.push_back({QStringLiteral("DESC"), q(card.signature_), {}, {}});
    if (!card.email_.empty())
        given.push_back(
            {QStringLiteral("EMAIL"), q(card.email_), QStringLiteral("USERID"), QStringLiteral("INTERNET")});
    if (!card.birth_.empty())
        given.push_back({QStringLiteral("BDAY"), q(card.birth_), {}, {}});
    if (!card.mobile_.empty())
        given.push_back({QStringLiteral("TEL"), q(card.mobile_), QStringLiteral("NUMBER"), QStringLiteral("CELL")});
    const Reply reply = call.reply;
    if (given.empty())
        return reply.send(nim_api::ResCodeResult{nim::kNIMResSuccess});

    QXmppVCardIq read;
    read.setType(QXmppIq::Get);
    m_iqs->send(read, [this, reply, given](const QDomElement &answer) {
        const QDomElement error = answer.firstChildElement(QStringLiteral("error"));
        const bool none = !error.firstChildElement(QStringLiteral("item-not-found")).isNull();
        if (xmpp_stanza::answerCode(answer) != nim::kNIMResSuccess && !none) {
            // Unread, the card is not written: a guess would replace it.
            return reply.send(nim_api::ResCodeResult{static_cast<nim::NIMResCode>(xmpp_stanza::answerCode(answer))});
        }
        QXmppElement vcard;
        const QDomElement kept = answer.firstChildElement(QStringLiteral("vCard"));
        if (!none && !kept.isNull()) {
            vcard = QXmppElement(kept);
        } else {
            vcard.setTagName(QStringLiteral("vCard"));
            vcard.setAttribute(QStringLiteral("xmlns"), QStringLiteral("vcard-temp"));
        }
        for (const CardField &field : given)
            setCardField(vcard, field);
        xmpp_stanza::PayloadIq write;
        write.setType(QXmppIq::Set);
        write.payload = vcard;
        m_iqs->send(write, [reply](const QDomElement &written) {
            reply.send(nim_api::ResCodeResult{static_cast<nim::NIMResCode>(xmpp_stanza::answerCode(written))});
        });
    });
}

// Black lists and mutes are not kept on this server.
void XmppSession::refuseRelation(const Call &call)
{
    const auto &args = call.argsAs<nim_api::SetRelationArgs>();
    call.reply.send(nim_api::SetRelationResult{nim::kNIMResParameterError, args.accid, args.set});
}

// ---- system messages ----------------------------------------------------------------

void XmppSession::querySystemMessages(const Call &call)
{
    const auto &args = call.argsAs<nim_api::SysMsgQueryArgs>();
    nim_api::SysMsgQueryResult result;
    for (auto it = m_systemMessages.rbegin(); it != m_systemMessages.rend(); ++it) {
        if (args.last_time > 0 && it->timetag_ >= args.last_time)
            continue;
        if (args.limit > 0 && int(result.messages.size()) >= args.limit)
            break;
        result.messages.push_back(*it);
    }
    result.count = static_cast<int>(result.messages.size());
    result.unread_count = unreadSystemMessages();
    call.reply.send(result);
}

// Deletes one system message, or sets its status.
void XmppSession::changeSystemMessage(const Call &call)
{
    const bool remove = call.function == "nim_sysmsg_delete_async";
    const int64_t id =
        remove ? call.argsAs<nim_api::SysMsgIdArgs>().msg_id : call.argsAs<nim_api::SysMsgSetStatusArgs>().msg_id;
    nim_api::SysMsgStatusResult result{nim::kNIMResNotExist, id, 0};
    for (auto it = m_systemMessages.begin(); it != m_systemMessages.end(); ++it) {
        if (it->id_ != id)
            continue;
        result.res_code = nim::kNIMResSuccess;
        if (remove)
            m_systemMessages.erase(it);
        else
            it->status_ = call.argsAs<nim_api::SysMsgSetStatusArgs>().status;
        break;
    }
    result.unread_count = unreadSystemMessages();
    call.reply.send(result);
}

void XmppSession::deleteAllSystemMessages(const Call &call)
{
    m_systemMessages.clear();
    call.reply.send(nim_api::SysMsgUnreadResult{nim::kNIMResSuccess, 0});
}

void XmppSession::readAllSystemMessages(const Call &call)
{
    for (nim::SysMessage &m : m_systemMessages)
        m.status_ = m.status_ == 0 ? 1 : m.status_;
    call.reply.send(nim_api::SysMsgUnreadResult{nim::kNIMResSuccess, 0});
}

void XmppSession::countUnreadSystemMessages(const Call &call)
{
    call.reply.send(nim_api::SysMsgUnreadResult{nim::kNIMResSuccess, unreadSystemMessages()});
}

// ---- tools and uploads ------------------------------------------------------------------

void XmppSession::uploadFile(const Call &call)
{
    const Reply reply = call.reply;
    upload(QString::fromStdString(call.argsAs<nim_api::FilePathArgs>().path), [reply](int code, const QString &url) {
        reply.send(nim_api::UploadResult{static_cast<nim::NIMResCode>(code), url.toStdString()});
    });
}

// The server keeps no client word list: nothing is filtered.
void XmppSession::filterAntispam(const Call &call)
{
    const auto &args = call.argsAs<nim_api::AntispamArgs>();
    call.reply.send(nim_api::AntispamResult{true, 0, args.text});
}

// There are no teams here.
void XmppSession::listTeams(const Call &call)
{
    call.reply.send(nim_api::TeamInfoListResult{});
}

// ---- private messages --------------------------------------------------------

void XmppSession::sendTalk(const nim::IMMessage &original, uint64_t madeAt)
{
    nim::IMMessage message = original;
    message.sender_accid_ = m_account;
    if (message.timetag_ == 0)
        message.timetag_ = QDateTime::currentMSecsSinceEpoch();
    const bool talk = !message.receiver_accid_.empty() && message.session_type_ == nim::kNIMSessionTypeP2P;
    std::string identity;
    if (talk) {
        // The view shows it from the press, which is where the call was
        // made, also when the send fails: its row still anchors a page.
        const ConversationLine::Placed placed = conversation(message.receiver_accid_).placeOwn(message, madeAt);
        message.timetag_ = placed.time;
        identity = placed.identity;
    }
    const std::string key = talk ? OwnSendProof::key(message) : std::string();
    auto ack = [this, message, identity, key](int code) {
        auto unanswered = m_unansweredSends.find(key);
        if (unanswered != m_unansweredSends.end() && --unanswered->second <= 0)
            m_unansweredSends.erase(unanswered);
        if (!identity.empty()) {
            conversation(message.receiver_accid_).ownSendEnded(identity, code == nim::kNIMResSuccess);
            ownSendEnded(message, identity, code);
        }
        nim::SendMessageArc arc;
        arc.talk_id_ = message.receiver_accid_;
        arc.msg_id_ = message.client_msg_id_;
        arc.rescode_ = static_cast<nim::NIMResCode>(code);
        arc.msg_timetag_ = message.timetag_;
        fire("nim_talk_reg_ack_cb", arc);
    };
    if (!talk)
        return ack(message.session_type_ != nim::kNIMSessionTypeP2P ? nim::kNIMResParameterError
                                                                    : nim::kNIMResConnectionError);
    if (!key.empty())
        ++m_unansweredSends[key];
    if (answerResend(message, ack))
        return;
    // Kept from the press on, whatever ends the process before its answer
    // (a sign-out or quit ends it without a logout, a crash or a kill
    // without anything): the next sign-in shows it failed, or looks for it
    // in the archive once it went out (see deliverTalk); its proof drops it.
    if (!key.empty())
        m_records.keepFailed(recordsKey(), LocalRecords::FailedSend{message.receiver_accid_, identity, message});
    deliverTalk(std::move(message), identity, std::move(ack));
}

bool XmppSession::sendUnanswered(const nim::IMMessage &message) const
{
    return m_unansweredSends.count(OwnSendProof::key(message)) != 0;
}

std::optional<ArchivePlace> XmppSession::sendPlace() const
{
    if (std::optional<ArchivePlace> place = m_talkCatchUp.placeNow())
        return place;
    return m_askedSendPlace;
}

void XmppSession::awaitSendPlace(std::function<void()> go)
{
    m_sendsAwaitingPlace.push_back(std::move(go));
    if (!m_askingSendPlace)
        askSendPlace(0);
}

// The newest item of the own archive (any kind): whatever the server takes
// from now on is archived after it. A refused read is asked again a few
// times; an archive that keeps refusing leaves its start as the place, which
// a read finds the message after too, only later.
void XmppSession::askSendPlace(int attempt)
{
    m_askingSendPlace = true;
    const int connection = m_connections;
    queryArchivePage(
        QString(), 1, 0, 0, QString(),
        [this, attempt, connection](int code, std::list<ArchivedMessage>, const QString &newestId, bool) {
            const bool linkUp = m_client->isAuthenticated() && connection == m_connections;
            if (code == nim::kNIMResSuccess && connection == m_connections) {
                m_askedSendPlace = ArchivePlace{newestId, 0};
            } else if (linkUp && attempt < 3) {
                // Asked again while still wanted; signed out meanwhile, the
                // last ask finds no link and the waiting sends end.
                QTimer::singleShot(m_settings.archiveRetryDelayMs << attempt, this,
                                   [this, attempt] { askSendPlace(m_wantOnline ? attempt + 1 : 3); });
                return;
            } else if (linkUp) {
                JLOG_WARN("xmpp: the own archive did not tell its newest item ({}); sends are looked for from its "
                          "start",
                          code);
                m_askedSendPlace = ArchivePlace{};
            }
            // Without a link the waiting sends fail as any send then does.
            m_askingSendPlace = false;
            std::vector<std::function<void()>> waiting;
            waiting.swap(m_sendsAwaitingPlace);
            for (auto &go : waiting)
                go();
        });
}

bool XmppSession::answerResend(const nim::IMMessage &message, const std::function<void(int code)> &ack)
{
    // Its picture is still on its way to the upload service: the message
    // goes once, when it has arrived, and that send answers this press.
    const auto uploading = m_uploadsUnderWay.find(OwnSendProof::key(message));
    if (uploading != m_uploadsUnderWay.end()) {
        uploading->second.push_back(ack);
        return true;
    }
    switch (m_ownSends.press(message, ack)) {
    case OwnSendProof::Press::Send:
        return false;
    case OwnSendProof::Press::AnsweredSent:
        ack(nim::kNIMResSuccess);
        return true;
    case OwnSendProof::Press::Waits:
        return true;
    }
    return false;
}

void XmppSession::awaitOwnSendProof(const nim::IMMessage &message, const std::string &identity,
                                    std::function<void(int code)> ack, const ArchivePlace &place)
{
    const std::string key = OwnSendProof::key(message);
    if (key.empty())
        return pingThen(std::move(ack));
    m_ownSends.opened(message, identity, std::move(ack), place);
    QXmppPingIq ping;
    ping.setTo(m_settings.domain);
    // No time-out of its own: a stalled link either recovers, and the answer
    // proves the message taken, or the keep-alive ends the stream.
    m_iqs->send(
        ping,
        [this, key](const QDomElement &answer) {
            if (answer.isNull())
                ownSendInDoubt(key);
            else
                ownSendSettled(key, true); // an error answer also proves what came before was read
        },
        0);
}

void XmppSession::ownSendInDoubt(const std::string &key)
{
    if (!m_wantOnline)
        return ownSendSettled(key, false);
    if (!m_ownSends.streamEnded(key))
        return;
    // Its answer waits for the next connection, which may never come in this
    // process: the message is kept as failed meanwhile, and the proof that
    // the server took it (here or in the archive at the next start) drops
    // the copy.
    keepUnproven(*m_ownSends.find(key));
}

void XmppSession::keepUnproven(const OwnSendProof::Open &open)
{
    m_records.keepOpen(recordsKey(), LocalRecords::OpenSend{LocalRecords::FailedSend{open.message.receiver_accid_,
                                                                                     open.identity, open.message},
                                                            open.place.afterId.toStdString(), open.place.sinceMs});
}

void XmppSession::lookForOwnSendsInDoubt()
{
    // One read for each place the archive stood at when sends now in doubt
    // went out: the server archived each after it, if it took it at all.
    std::vector<ArchivePlace> places;
    for (const std::string &key : m_ownSends.inDoubt()) {
        const ArchivePlace &place = m_ownSends.find(key)->place;
        if (std::none_of(places.begin(), places.end(), [&](const ArchivePlace &p) { return p == place; }))
            places.push_back(place);
    }
    // A page refused by a passing fault is asked again before the sends
    // count as not held: a resend of one the server holds would reach the
    // partner twice.
    for (const ArchivePlace &place : places)
        readForOwnSends(
            place,
            std::make_shared<ForwardArchiveRead>(place.afterId, ForwardArchiveRead::kPageBound, kOwnSendReadRetries),
            m_connections);
}

void XmppSession::readForOwnSends(const ArchivePlace &place, std::shared_ptr<ForwardArchiveRead> read, int connection)
{
    const QString queryId = QXmppUtils::generateStanzaUuid();
    auto itemIds = std::make_shared<std::vector<QString>>(); // every item of the page, of any kind
    auto ownKeys = std::make_shared<std::vector<std::string>>();
    m_iqs->watchArchive(queryId, [this, itemIds, ownKeys](const QDomElement &forwarded, const QString &archiveId) {
        itemIds->push_back(archiveId);
        QXmppMessage stanza;
        stanza.parse(forwarded.firstChildElement(QStringLiteral("message")));
        if (stanza.type() == QXmppMessage::GroupChat)
            return;
        const nim::IMMessage message = toIMMessage(stanza, QDateTime());
        if (message.sender_accid_ == m_account)
            ownKeys->push_back(OwnSendProof::key(message));
    });
    xmpp_stanza::PayloadIq iq;
    iq.setType(QXmppIq::Set);
    const QString start = read->after().isEmpty() && place.sinceMs > 0
                              ? QXmppUtils::datetimeToString(QDateTime::fromMSecsSinceEpoch(place.sinceMs, Qt::UTC))
                              : QString();
    iq.payload =
        xmpp_stanza::archiveQuery(queryId, {{QStringLiteral("start"), start}}, ForwardArchiveRead::kPageSize,
                                  read->after().isEmpty() ? QString() : QStringLiteral("after"), read->after());
    m_iqs->send(iq, [this, queryId, itemIds, ownKeys, place, read, connection](const QDomElement &answer) {
        m_iqs->forgetArchive(queryId);
        if (connection != m_connections)
            return; // the next connection looks again
        const int code = xmpp_stanza::answerCode(answer);
        if (code == nim::kNIMResSuccess) {
            for (const QString &id : *itemIds)
                read->itemRead(id);
            for (const std::string &key : *ownKeys) {
                const OwnSendProof::Open *open = m_ownSends.find(key);
                if (open && open->inDoubt)
                    ownSendSettled(key, true);
            }
        }
        auto waiting = [this, &place] {
            std::vector<std::string> keys;
            for (const std::string &key : m_ownSends.inDoubt()) {
                if (m_ownSends.find(key)->place == place)
                    keys.push_back(key);
            }
            return keys;
        };
        if (waiting().empty())
            return;
        const QDomElement fin = answer.firstChildElement(QStringLiteral("fin"));
        const QString last =
            fin.firstChildElement(QStringLiteral("set")).firstChildElement(QStringLiteral("last")).text();
        const bool complete = fin.attribute(QStringLiteral("complete")) == QLatin1String("true");
        switch (read->pageAnswered(code, m_client->isAuthenticated(), last, complete)) {
        case ForwardArchiveRead::Step::NextPage:
            return readForOwnSends(place, read, connection);
        case ForwardArchiveRead::Step::SamePageAgain:
            if (code == nim::kNIMResSuccess || read->refusals() == 0)
                return readForOwnSends(place, read, connection);
            JLOG_WARN("xmpp: a page of the archive failed ({}) while own messages were looked for; asked again", code);
            QTimer::singleShot(m_settings.archiveRetryDelayMs << (read->refusals() - 1), this,
                               [this, place, read, connection] {
                                   if (connection == m_connections)
                                       readForOwnSends(place, read, connection);
                               });
            return;
        case ForwardArchiveRead::Step::Stopped:
            JLOG_WARN("xmpp: the archive's pages went on without an end while own messages were looked for; "
                      "those not found after {} pages are taken as not sent",
                      read->pagesRead());
            break;
        case ForwardArchiveRead::Step::GaveUp:
            // A place the archive refuses (an item it no longer has) stays
            // refused: the message shows failed and may be sent again,
            // rather than a resend waiting for ever.
            JLOG_WARN("xmpp: own messages could not be looked for in the archive ({}); they are taken as not sent",
                      code);
            break;
        case ForwardArchiveRead::Step::Done:
            break;
        case ForwardArchiveRead::Step::LinkLost:
            return; // the next connection looks again
        }
        for (const std::string &key : waiting())
            ownSendSettled(key, false);
    });
}

void XmppSession::ownSendSettled(const std::string &key, bool held)
{
    std::optional<OwnSendProof::Open> settled = m_ownSends.settle(key, held);
    if (!settled)
        return;
    const nim::IMMessage &message = settled->message;
    if (held) {
        if (!settled->ownAck) {
            // Kept from an earlier session: its conversation and row show
            // it sent, and it is kept no more.
            conversation(message.receiver_accid_).ownSendEnded(settled->identity, true);
            ownSendEnded(message, settled->identity, nim::kNIMResSuccess);
        }
        for (const auto &ack : settled->acks)
            ack(nim::kNIMResSuccess);
        return;
    }
    // Not held: it stays failed, and is looked for no more.
    m_records.settleOpen(recordsKey(), message.receiver_accid_, settled->identity);
    std::vector<std::function<void(int code)>> resends = settled->acks;
    if (settled->ownAck) {
        resends.front()(nim::kNIMResConnectionError);
        resends.erase(resends.begin());
    }
    if (resends.empty())
        return;
    // Signed out meanwhile: the resends fail with it.
    if (!m_wantOnline) {
        for (const auto &ack : resends)
            ack(nim::kNIMResConnectionError);
        return;
    }
    // Resent while its fate was open, and it never reached the server: the
    // resend goes out now, once, and answers every press.
    deliverTalk(message, settled->identity, [resends](int code) {
        for (const auto &ack : resends)
            ack(code);
    });
}

void XmppSession::keepOwnSendsUnproven(bool answer)
{
    for (const OwnSendProof::Open &open : m_ownSends.endSession()) {
        keepUnproven(open);
        if (!answer)
            continue;
        for (const auto &ack : open.acks)
            ack(nim::kNIMResConnectionError);
    }
}

void XmppSession::takeUpKeptOwnSends()
{
    for (LocalRecords::OpenSend &kept : m_records.open(recordsKey())) {
        kept.send.message.sender_accid_ = m_account;
        m_ownSends.keptOpen(kept.send.message, kept.send.identity,
                            ArchivePlace{QString::fromStdString(kept.afterId), kept.sinceMs});
    }
}

void XmppSession::deliverTalk(nim::IMMessage message, const std::string &identity, std::function<void(int code)> ack)
{
    if (!m_client->isAuthenticated())
        return ack(nim::kNIMResConnectionError);
    // A picture without an address is uploaded first.
    if (message.type_ == nim::kNIMMessageTypeImage && !message.local_res_path_.empty()) {
        nim::IMImage image;
        nim_json::imageFromJson(message.attach_, image);
        if (image.url_.empty()) {
            const std::string key = OwnSendProof::key(message);
            if (!key.empty())
                m_uploadsUnderWay[key];
            return upload(QString::fromStdString(message.local_res_path_),
                          [this, message, identity, ack, image, key](int code, const QString &url) mutable {
                              std::vector<std::function<void(int)>> pressed;
                              const auto under = m_uploadsUnderWay.find(key);
                              if (under != m_uploadsUnderWay.end()) {
                                  pressed = std::move(under->second);
                                  m_uploadsUnderWay.erase(under);
                              }
                              const auto answerAll = [ack, pressed](int result) {
                                  ack(result);
                                  for (const auto &press : pressed)
                                      press(result);
                              };
                              if (code != nim::kNIMResSuccess)
                                  return answerAll(code);
                              image.url_ = url.toStdString();
                              message.attach_ = nim_json::imageToJson(image);
                              // The file stays named: should the send fail,
                              // it is kept with the failed message.
                              deliverTalk(std::move(message), identity, answerAll);
                          });
        }
    }
    // Its place in the archive before it goes out is where a read looks
    // for it should its proof not come; an archive id, waited for while
    // none is known. Sends still waiting for it go first: one pressed once
    // the sign-in's read made the place known must not overtake them.
    const bool proven = !OwnSendProof::key(message).empty();
    const std::optional<ArchivePlace> place = proven ? sendPlace() : ArchivePlace{};
    if (!place || (proven && !m_sendsAwaitingPlace.empty())) {
        return awaitSendPlace(
            [this, message, identity, ack]() mutable { deliverTalk(std::move(message), identity, std::move(ack)); });
    }
    QXmppMessage stanza;
    stanza.setType(QXmppMessage::Chat);
    stanza.setTo(jidOf(message.receiver_accid_));
    stanza.setId(QString::fromStdString(message.client_msg_id_));
    stanza.setBody(QString::fromStdString(message.content_));
    if (message.type_ == nim::kNIMMessageTypeImage) {
        // Shared as XMPP clients share a file, so that the archive keeps it
        // and any client shows at least its address.
        nim::IMImage image;
        nim_json::imageFromJson(message.attach_, image);
        stanza.setBody(QString::fromStdString(image.url_));
        stanza.setOutOfBandUrl(QString::fromStdString(image.url_));
    }
    QXmppElement ours = xmpp_stanza::element(QStringLiteral("m"), kChatNs);
    ours.setAttribute(QStringLiteral("type"), QString::number(message.type_));
    ours.setAttribute(QStringLiteral("cid"), QString::fromStdString(message.client_msg_id_));
    xmpp_stanza::addChild(ours, QStringLiteral("attach"), message.attach_);
    xmpp_stanza::addChild(ours, QStringLiteral("sext"), message.msg_setting_.server_ext_);
    stanza.setExtensions({ours});
    // From here its fate may be open: the records say where to look for it.
    if (proven)
        m_records.markOpen(recordsKey(), message.receiver_accid_, identity, place->afterId.toStdString(),
                           place->sinceMs);
    if (!m_client->sendPacket(stanza)) {
        if (proven)
            m_records.settleOpen(recordsKey(), message.receiver_accid_, identity);
        return ack(nim::kNIMResConnectionError);
    }
    conversation(message.receiver_accid_).ownSent(identity, message);
    // Sent once the server has taken it: the answer tells.
    message.status_ = nim::kNIMMsgLogStatusSending;
    noteSession(message, false);
    // The server handles one stream's stanzas in order: once it answers the
    // ping, it has taken the message.
    awaitOwnSendProof(message, identity, std::move(ack), *place);
}

nim::IMMessage XmppSession::toIMMessage(const QXmppMessage &stanza, const QDateTime &stamp) const
{
    nim::IMMessage message;
    message.session_type_ = nim::kNIMSessionTypeP2P;
    message.sender_accid_ = accountOf(stanza.from());
    message.receiver_accid_ = accountOf(stanza.to());
    message.timetag_ = stamp.isValid() ? stamp.toMSecsSinceEpoch() : QDateTime::currentMSecsSinceEpoch();
    message.content_ = stanza.body().toStdString();
    message.client_msg_id_ = stanza.id().toStdString();
    int type = nim::kNIMMessageTypeText;
    bool ourElement = false;
    for (const QXmppElement &ext : stanza.extensions()) {
        if (!xmpp_stanza::isElement(ext, QStringLiteral("m"), kChatNs))
            continue;
        ourElement = true;
        bool ok = false;
        type = ext.attribute(QStringLiteral("type")).toInt(&ok);
        if (!ok)
            type = -1;
        const QString cid = ext.attribute(QStringLiteral("cid"));
        if (!cid.isEmpty())
            message.client_msg_id_ = cid.toStdString();
        message.attach_ = xmpp_stanza::childText(ext, QStringLiteral("attach"));
        message.msg_setting_.server_ext_ = xmpp_stanza::childText(ext, QStringLiteral("sext"));
    }
    // A file another XMPP client shared: a picture when it is one by name
    // on a trusted host, else its address stays a text.
    if (!ourElement) {
        if (const std::optional<SharedPicture> picture =
                sharedPicture(stanza.body(), stanza.outOfBandUrl(), pictureHostsOf(m_settings))) {
            type = nim::kNIMMessageTypeImage;
            nim::IMImage image;
            image.url_ = picture->url.toStdString();
            image.display_name_ = picture->name.toStdString();
            image.file_extension_ = picture->ext.toStdString();
            message.attach_ = nim_json::imageToJson(image);
        }
    }
    // A picture's body is its address for other clients; here the
    // attachment carries it, and a picture has no text.
    if (type == nim::kNIMMessageTypeImage)
        message.content_.clear();
    // A type number this client does not know is not loaded into the enum.
    message.type_ = isKnownMessageType(type) ? static_cast<nim::NIMMessageType>(type) : nim::kNIMMessageTypeText;
    if (!isKnownMessageType(type))
        message.sender_accid_.clear(); // marks the message as unusable
    message.status_ = message.sender_accid_ == m_account ? nim::kNIMMsgLogStatusSent : nim::kNIMMsgLogStatusNone;
    return message;
}

void XmppSession::chatMessage(const QXmppMessage &stanza)
{
    if (stanza.type() != QXmppMessage::Chat && stanza.type() != QXmppMessage::Normal)
        return;
    if (stanza.body().isEmpty())
        return; // chat states, receipts and the like
    // What the link lost comes first: a live message waits for the catch-up.
    if (m_talkCatchUp.holdDuringRead(stanza))
        return;
    deliverReceived(stanza);
}

void XmppSession::deliverReceived(const QXmppMessage &stanza)
{
    nim::IMMessage message = toIMMessage(stanza, stanza.stamp());
    if (message.sender_accid_.empty() || message.sender_accid_ == m_account)
        return; // foreign domain, unknown type, or our own copy
    const std::string identity = receivedIdentity(stanza);
    if (identity.rfind(kUnarchivedPrefix, 0) != 0) {
        m_talkCatchUp.takenLive(QString::fromStdString(identity));
        if (!m_talkCatchUp.handOut(identity))
            return; // the catch-up handed it out already
    }
    ConversationLine &line = conversation(message.sender_accid_);
    if (line.holds(identity))
        return; // a page handed it out while it waited for the catch-up
    // The view takes it somewhere between the two counts: the handing over
    // begins before the session change is told, and ends when the caller's
    // callback has returned.
    message.timetag_ = line.placeReceived(message, identity, ++m_shared->viewOrder);
    noteSession(message, true, identity);
    fire("nim_talk_reg_receive_cb", message);
    line.receivedEnded(identity, ++m_shared->viewOrder);
}

// The server names what it archives for us with a stanza-id "by" our own
// address; one claiming that name from anyone else it strips on the way in.
std::string XmppSession::receivedIdentity(const QXmppMessage &stanza)
{
    if (!stanza.stanzaId().isEmpty() &&
        stanza.stanzaIdBy() == QXmppUtils::jidToBareJid(m_client->configuration().jid()))
        return stanza.stanzaId().toStdString();
    return kUnarchivedPrefix + std::to_string(++m_unarchivedReceived);
}

// ---- private messages missed while the link was down ---------------------------

void XmppSession::catchUpTalk()
{
    readMissedTalkPage(m_talkCatchUp.beginRead());
}

void XmppSession::readMissedTalkPage(uint64_t read)
{
    const QString queryId = QXmppUtils::generateStanzaUuid();
    auto collected = std::make_shared<std::vector<ArchivedMessage>>();
    auto itemIds = std::make_shared<std::vector<QString>>(); // every item of the page, of any kind
    m_iqs->watchArchive(queryId, [this, collected, itemIds](const QDomElement &forwarded, const QString &archiveId) {
        itemIds->push_back(archiveId);
        QXmppMessage stanza;
        stanza.parse(forwarded.firstChildElement(QStringLiteral("message")));
        if (stanza.body().isEmpty() || (stanza.type() != QXmppMessage::Chat && stanza.type() != QXmppMessage::Normal))
            return;
        const QDateTime stamp = QXmppUtils::datetimeFromString(
            forwarded.firstChildElement(QStringLiteral("delay")).attribute(QStringLiteral("stamp")));
        nim::IMMessage message = toIMMessage(stanza, stamp);
        if (!message.sender_accid_.empty())
            collected->push_back({message, archiveId}); // oldest first, as the archive pages forwards
    });
    const ForwardArchiveRead &pages = m_talkCatchUp.pages();
    const int64_t sinceMs = m_talkCatchUp.readSinceMs();
    xmpp_stanza::PayloadIq iq;
    iq.setType(QXmppIq::Set);
    const QString start = pages.after().isEmpty() && sinceMs > 0
                              ? QXmppUtils::datetimeToString(QDateTime::fromMSecsSinceEpoch(sinceMs, Qt::UTC))
                              : QString();
    iq.payload =
        xmpp_stanza::archiveQuery(queryId, {{QStringLiteral("start"), start}}, ForwardArchiveRead::kPageSize,
                                  pages.after().isEmpty() ? QString() : QStringLiteral("after"), pages.after());
    m_iqs->send(iq, [this, queryId, collected, itemIds, read](const QDomElement &answer) {
        m_iqs->forgetArchive(queryId);
        if (!m_talkCatchUp.runs(read))
            return; // a catch-up that a newer one or a sign-out replaced
        missedTalkPageAnswered(read, answer, *collected, *itemIds);
    });
}

void XmppSession::missedTalkPageAnswered(uint64_t read, const QDomElement &answer,
                                         const std::vector<ArchivedMessage> &collected,
                                         const std::vector<QString> &itemIds)
{
    ForwardArchiveRead &pages = m_talkCatchUp.pages();
    const int code = xmpp_stanza::answerCode(answer);
    if (code == nim::kNIMResSuccess) {
        for (const QString &id : itemIds)
            pages.itemRead(id);
        handMissedTalk(collected);
    }
    const QDomElement fin = answer.firstChildElement(QStringLiteral("fin"));
    const QString last = fin.firstChildElement(QStringLiteral("set")).firstChildElement(QStringLiteral("last")).text();
    const bool complete = fin.attribute(QStringLiteral("complete")) == QLatin1String("true");
    switch (pages.pageAnswered(code, m_client->isAuthenticated(), last, complete)) {
    case ForwardArchiveRead::Step::NextPage:
        m_talkCatchUp.readUpTo(pages.after());
        return readMissedTalkPage(read);
    case ForwardArchiveRead::Step::SamePageAgain:
        JLOG_WARN("xmpp: a page of the private messages missed while the link was down did not come; asked again");
        return readMissedTalkPage(read);
    case ForwardArchiveRead::Step::Done:
        m_talkCatchUp.readUpTo(pages.after());
        return endTalkCatchUp(true);
    case ForwardArchiveRead::Step::Stopped:
        m_talkCatchUp.readUpTo(pages.after());
        JLOG_WARN("xmpp: the archive's pages of missed private messages went on without bringing anything new "
                  "(or past {} pages); the read ends after {} pages",
                  ForwardArchiveRead::kPageBound, pages.pagesRead());
        return endTalkCatchUp(false);
    case ForwardArchiveRead::Step::GaveUp:
        JLOG_WARN("xmpp: the private messages missed while the link was down could not be read ({})", code);
        return endTalkCatchUp(false);
    case ForwardArchiveRead::Step::LinkLost:
        return; // the next connection reads on from here
    }
}

// One page of the archive, oldest first: the partners' messages not handed
// out yet go to the caller as one batch, each placed in its conversation
// as a received one. Own messages are left out, as live: this seat's are
// shown from the press, another seat's are not received here. Each row the
// page changed is told once, as the page left it, before the batch: a
// change told for every message of a long backlog kept the caller's
// thread redrawing its session list for each (a 2,000-message backlog took
// half a minute to reach the client that way).
void XmppSession::handMissedTalk(const std::vector<ArchivedMessage> &oldestFirst)
{
    std::list<nim::IMMessage> batch;
    std::vector<std::pair<std::string, std::string>> placed; // peer, identity
    std::vector<std::string> changedRows;                    // in the order of their newest message here
    for (const ArchivedMessage &item : oldestFirst) {
        if (item.message.sender_accid_ == m_account)
            continue;
        const std::string identity = item.archiveId.toStdString();
        if (identity.empty() || !m_talkCatchUp.handOut(identity))
            continue;
        ConversationLine &line = conversation(item.message.sender_accid_);
        if (line.holds(identity))
            continue; // a page handed it out
        nim::IMMessage message = item.message;
        message.timetag_ = line.placeReceived(message, identity, ++m_shared->viewOrder);
        const std::string peer = updateSession(message, true, identity);
        changedRows.erase(std::remove(changedRows.begin(), changedRows.end(), peer), changedRows.end());
        changedRows.push_back(peer);
        batch.push_back(message);
        placed.emplace_back(message.sender_accid_, identity);
    }
    if (batch.empty())
        return;
    for (const std::string &peer : changedRows)
        tellSessionChange(peer);
    fire("nim_talk_reg_receive_msgs_cb", nim_api::IMMessageListResult{batch});
    for (const auto &entry : placed)
        conversation(entry.first).receivedEnded(entry.second, ++m_shared->viewOrder);
}

// The live messages that waited follow.
void XmppSession::endTalkCatchUp(bool whole)
{
    m_talkCatchUp.endRead(whole, [this](const QXmppMessage &stanza) { deliverReceived(stanza); });
    saveHandedUpTo();
}

void XmppSession::noteSession(const nim::IMMessage &message, bool incoming, const std::string &identity)
{
    tellSessionChange(updateSession(message, incoming, identity));
}

std::string XmppSession::updateSession(const nim::IMMessage &message, bool incoming, const std::string &identity)
{
    const std::string peer = incoming ? message.sender_accid_ : message.receiver_accid_;
    Session &session = m_sessions[peer];
    nim::SessionData &data = session.data;
    data.id_ = peer;
    data.type_ = nim::kNIMSessionTypeP2P;
    showLastMessage(data, message);
    const bool archived = !identity.empty() && identity.rfind(kUnarchivedPrefix, 0) != 0;
    if (incoming && archived)
        session.newestReceivedId = identity;
    if (incoming && m_countedAtSignIn.erase(identity) == 0)
        ++data.unread_count_;
    if (incoming && !session.partnerNoted) {
        // He wrote: the next sign-in reads his conversation even when it is
        // older than anything the newest pages hold.
        m_records.notePartner(recordsKey(), peer);
        session.partnerNoted = true;
    }
    // How far the archive was handed out is kept a moment later, once for a
    // burst.
    if (incoming && archived && !m_handedSave->isActive())
        m_handedSave->start();
    return peer;
}

void XmppSession::tellSessionChange(const std::string &peer)
{
    int total = 0;
    for (const auto &s : m_sessions)
        total += s.second.data.unread_count_;
    fire("nim_session_reg_change_cb", nim_api::SessionChangeResult{nim::kNIMResSuccess, m_sessions[peer].data, total});
}

void XmppSession::queryArchive(const QString &with, int limit, int64_t startMs, int64_t endMs, const QString &beforeId,
                               std::function<void(int, std::list<ArchivedMessage>)> done)
{
    queryArchivePage(
        with, limit, startMs, endMs, beforeId,
        [done](int code, std::list<ArchivedMessage> page, const QString &, bool) { done(code, std::move(page)); });
}

void XmppSession::queryArchivePage(const QString &with, int limit, int64_t startMs, int64_t endMs,
                                   const QString &beforeId,
                                   std::function<void(int, std::list<ArchivedMessage>, const QString &, bool)> done)
{
    const QString queryId = QXmppUtils::generateStanzaUuid();
    auto collected = std::make_shared<std::list<ArchivedMessage>>();
    m_iqs->watchArchive(queryId, [this, collected](const QDomElement &forwarded, const QString &archiveId) {
        QXmppMessage stanza;
        stanza.parse(forwarded.firstChildElement(QStringLiteral("message")));
        const QDateTime stamp = QXmppUtils::datetimeFromString(
            forwarded.firstChildElement(QStringLiteral("delay")).attribute(QStringLiteral("stamp")));
        if (stanza.body().isEmpty() || stanza.type() == QXmppMessage::GroupChat)
            return;
        nim::IMMessage message = toIMMessage(stanza, stamp);
        if (!message.sender_accid_.empty())
            collected->push_front({message, archiveId}); // the archive pages oldest first
    });
    xmpp_stanza::PayloadIq iq;
    iq.setType(QXmppIq::Set);
    auto utc = [](int64_t ms) {
        return ms > 0 ? QXmppUtils::datetimeToString(QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC)) : QString();
    };
    // The newest page (an empty <before/>), or the page right before an
    // archive item.
    iq.payload = xmpp_stanza::archiveQuery(
        queryId,
        {{QStringLiteral("with"), with}, {QStringLiteral("start"), utc(startMs)}, {QStringLiteral("end"), utc(endMs)}},
        limit > 0 ? limit : 100, QStringLiteral("before"), beforeId);
    m_iqs->send(iq, [this, queryId, collected, done](const QDomElement &answer) {
        m_iqs->forgetArchive(queryId);
        const int code = xmpp_stanza::answerCode(answer);
        if (code != nim::kNIMResSuccess)
            return done(code, std::list<ArchivedMessage>(), QString(), true);
        // The result set's first item is the page's oldest.
        const QDomElement fin = answer.firstChildElement(QStringLiteral("fin"));
        const QString oldestId =
            fin.firstChildElement(QStringLiteral("set")).firstChildElement(QStringLiteral("first")).text();
        done(code, *collected, oldestId, fin.attribute(QStringLiteral("complete")) == QLatin1String("true"));
    });
}

void XmppSession::loadRecentSessions()
{
    const int connection = m_connections;
    if (m_signInRead)
        return readSignInPage(); // the sign-in's read, whose link was lost, goes on
    if (m_talkCatchUp.isFirstConnection(connection))
        return beginSignInRead();
    // A later connection: the sessions are the account's already, and the
    // catch-up brings what the link missed; the newest page refreshes the
    // rows.
    queryArchive(QString(), ForwardArchiveRead::kPageSize, 0, 0, QString(),
                 [this, connection](int code, std::list<ArchivedMessage> newestFirst) {
                     if (connection != m_connections)
                         return; // a page asked on an earlier connection
                     if (code != nim::kNIMResSuccess) {
                         JLOG_WARN("xmpp: the archive page of recent sessions failed ({}); {} waiting queries "
                                   "answered with what there is",
                                   code, m_sessionList.waiting.size());
                         return listReady(m_sessionList);
                     }
                     // Oldest first, so the newest message of each peer is kept last.
                     for (auto it = newestFirst.rbegin(); it != newestFirst.rend(); ++it) {
                         const nim::IMMessage &message = it->message;
                         const bool incoming = message.sender_accid_ != m_account;
                         const std::string peer = incoming ? message.sender_accid_ : message.receiver_accid_;
                         if (peer.empty())
                             continue;
                         nim::SessionData &data = m_sessions[peer].data;
                         if (data.msg_timetag_ > message.timetag_)
                             continue;
                         data.id_ = peer;
                         showLastMessage(data, message);
                     }
                     listReady(m_sessionList);
                 });
}

// ---- uploads ---------------------------------------------------------------------

void XmppSession::upload(const QString &path, std::function<void(int, const QString &)> done)
{
    const QFileInfo info(path);
    if (!info.isFile() || m_settings.uploadService.isEmpty())
        return done(nim::kNIMResParameterError, QString());
    QXmppHttpUploadRequestIq request;
    request.setType(QXmppIq::Get);
    request.setTo(m_settings.uploadService);
    request.setFileName(info.fileName());
    request.setSize(info.size());
    request.setContentType(QMimeDatabase().mimeTypeForFile(info));
    const QString contentType = request.contentType().name();
    m_iqs->send(request, [this, path, contentType, done](const QDomElement &answer) {
        const int code = xmpp_stanza::answerCode(answer);
        if (code != nim::kNIMResSuccess)
            return done(code, QString());
        QXmppHttpUploadSlotIq slot;
        slot.parse(answer);
        const std::optional<QNetworkRequest> put = uploadRequestFor(slot, contentType, m_caCertificates);
        if (!put)
            return done(nim::kNIMResForbidden, QString());
        auto file = std::make_unique<QFile>(path);
        if (!file->open(QIODevice::ReadOnly))
            return done(nim::kNIMResParameterError, QString());
        QNetworkReply *reply = m_network->put(*put, file.get());
        file.release()->setParent(reply);
        const QString getUrl = slot.getUrl().toString();
        connect(reply, &QNetworkReply::finished, this, [reply, getUrl, done] {
            reply->deleteLater();
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            if (reply->error() == QNetworkReply::NoError && (status == 200 || status == 201))
                done(nim::kNIMResSuccess, getUrl);
            else
                done(nim::kNIMResConnectionError, QString());
        });
    });
}

// ---- friends ------------------------------------------------------------------------

bool XmppSession::isFriend(const QString &bareJid) const
{
    auto *roster = m_client->findExtension<QXmppRosterManager>();
    return roster->getRosterEntry(bareJid).subscriptionType() == QXmppRosterIq::Item::Both;
}

nim::FriendProfile XmppSession::friendProfile(const QString &bareJid) const
{
    auto *roster = m_client->findExtension<QXmppRosterManager>();
    const QXmppRosterIq::Item item = roster->getRosterEntry(bareJid);
    nim::FriendProfile profile;
    profile.accid_ = accountOf(bareJid);
    if (item.subscriptionType() == QXmppRosterIq::Item::Both) {
        profile.relationship_ = nim::kNIMFriendFlagNormal;
        profile.passive_relationship_ = nim::kNIMFriendFlagNormal;
    }
    if (!item.name().isEmpty())
        profile.SetAlias(item.name().toStdString());
    return profile;
}

void XmppSession::subscriptionPresence(const QXmppPresence &presence)
{
    const QString bare = QXmppUtils::jidToBareJid(presence.from());
    const std::string account = accountOf(bare);
    if (account.empty() || account == m_account)
        return;
    if (presence.type() != QXmppPresence::Subscribe)
        return; // the roster pushes that follow carry the change
    auto *roster = m_client->findExtension<QXmppRosterManager>();
    const QXmppRosterIq::Item item = roster->getRosterEntry(bare);
    const bool weAsked = item.subscriptionType() == QXmppRosterIq::Item::To ||
                         item.subscriptionType() == QXmppRosterIq::Item::Both ||
                         item.subscriptionStatus() == QLatin1String("subscribe");
    if (weAsked) {
        // Our own request answered by theirs: friends both ways.
        roster->acceptSubscription(bare);
        return;
    }
    addSystemMessage(nim::kNIMSysMsgTypeFriendAdd, account, presence.statusText().toStdString());
}

// A roster push (announce) or the roster of a new connection. A push that
// changes the friendship is a friend added or removed; one that renames a
// friend (this device's alias change, or another device's) is an update.
void XmppSession::rosterChanged(const QString &bareJid, bool announce)
{
    RosterSeen &seen = m_rosterSeen[bareJid];
    const RosterSeen before = seen;
    seen.isFriend = isFriend(bareJid);
    seen.name = roster()->getRosterEntry(bareJid).name();
    if (!announce)
        return;
    if (seen.isFriend != before.isFriend)
        announceFriendship(bareJid, seen.isFriend);
    else if (seen.isFriend && seen.name != before.name)
        announceAlias(bareJid);
}

void XmppSession::announceFriendship(const QString &bareJid, bool isFriend)
{
    const std::string account = accountOf(bareJid);
    nim::FriendChangeEvent event;
    if (isFriend) {
        event.type_ = nim::kNIMFriendChangeTypeRequest;
        event.add_.accid_ = account;
        event.add_.add_type_ = nim::kNIMVerifyTypeAgree;
    } else {
        event.type_ = nim::kNIMFriendChangeTypeDel;
        event.del_.accid_ = account;
        addSystemMessage(nim::kNIMSysMsgTypeFriendDel, account, std::string());
    }
    fire("nim_friend_reg_changed_cb", event);
}

void XmppSession::announceAlias(const QString &bareJid)
{
    nim::FriendChangeEvent event;
    event.type_ = nim::kNIMFriendChangeTypeUpdate;
    event.update_.profile_ = friendProfile(bareJid);
    // The alias is part of the change, also when it was cleared.
    event.update_.profile_.SetAlias(roster()->getRosterEntry(bareJid).name().toStdString());
    fire("nim_friend_reg_changed_cb", event);
}

void XmppSession::rosterRemoved(const QString &bareJid)
{
    const bool wasFriend = m_rosterSeen[bareJid].isFriend;
    m_rosterSeen.erase(bareJid);
    if (!wasFriend)
        return;
    nim::FriendChangeEvent event;
    event.type_ = nim::kNIMFriendChangeTypeDel;
    event.del_.accid_ = accountOf(bareJid);
    fire("nim_friend_reg_changed_cb", event);
}

void XmppSession::addSystemMessage(nim::NIMSysMsgType type, const std::string &sender, const std::string &content)
{
    nim::SysMessage message;
    message.id_ = m_nextSystemId++;
    message.timetag_ = QDateTime::currentMSecsSinceEpoch();
    message.type_ = type;
    message.sender_accid_ = sender;
    message.receiver_accid_ = m_account;
    message.content_ = content;
    if (type == nim::kNIMSysMsgTypeFriendAdd)
        message.attach_ = "{\"vt\":2}"; // asks for agreement
    m_systemMessages.push_back(message);
    fire("nim_sysmsg_reg_sysmsg_cb", message);
}

int XmppSession::unreadSystemMessages() const
{
    int unread = 0;
    for (const nim::SysMessage &m : m_systemMessages)
        unread += m.status_ == 0 ? 1 : 0;
    return unread;
}

// ---- name cards ----------------------------------------------------------------------

void XmppSession::nameCards(const std::list<std::string> &accounts, const Reply &reply)
{
    auto cards = std::make_shared<std::map<std::string, nim::UserNameCard>>();
    auto left = std::make_shared<int>(static_cast<int>(accounts.size()));
    auto order = std::make_shared<std::list<std::string>>(accounts);
    auto finish = [reply, cards, order] {
        nim_api::UserNameCardListResult result;
        for (const std::string &account : *order) {
            auto it = cards->find(account);
            if (it != cards->end())
                result.cards.push_back(it->second);
        }
        reply.send(result);
    };
    if (accounts.empty())
        return finish();
    for (const std::string &account : accounts) {
        QXmppVCardIq iq;
        iq.setType(QXmppIq::Get);
        iq.setTo(jidOf(account));
        m_iqs->send(iq, [account, cards, left, finish](const QDomElement &answer) {
            if (xmpp_stanza::answerCode(answer) == nim::kNIMResSuccess) {
                QXmppVCardIq vcard;
                vcard.parse(answer);
                nim::UserNameCard card;
                card.accid_ = account;
                card.nickname_ = (vcard.nickName().isEmpty() ? vcard.fullName() : vcard.nickName()).toStdString();
                card.icon_url_ = vcard.url().toStdString();
                card.signature_ = vcard.description().toStdString();
                card.email_ = vcard.email().toStdString();
                if (vcard.birthday().isValid())
                    card.birth_ = vcard.birthday().toString(Qt::ISODate).toStdString();
                if (!vcard.phones().isEmpty())
                    card.mobile_ = vcard.phones().first().number().toStdString();
                (*cards)[account] = card;
            }
            if (--*left == 0)
                finish();
        });
    }
}

} // namespace nim_backend
