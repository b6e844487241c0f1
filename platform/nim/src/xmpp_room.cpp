// The XMPP worker's chat rooms: MUC rooms named by the room id.

#include "nim/nim_json.h"
#include "xmpp_session.h"
#include "xmpp_stanza.h"

#include <journal_core/journal_core.h>

#include <QXmppDiscoveryIq.h>
#include <QXmppUtils.h>

#include <QDateTime>
#include <QUuid>

#include <json/json.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace nim_backend {

namespace {

const QString kRoomNs = QStringLiteral("urn:lumo:im:room:0");

QXmppElement ownElement(const QXmppMessage &message)
{
    for (const QXmppElement &ext : message.extensions()) {
        if (xmpp_stanza::isElement(ext, QStringLiteral("m"), kRoomNs))
            return ext;
    }
    return QXmppElement();
}

int memberType(QXmppMucItem::Affiliation affiliation)
{
    switch (affiliation) {
    case QXmppMucItem::OwnerAffiliation:
        return nim_chatroom::kNIMChatRoomMemberTypeCreator;
    case QXmppMucItem::AdminAffiliation:
        return nim_chatroom::kNIMChatRoomMemberTypeManager;
    case QXmppMucItem::OutcastAffiliation:
        return nim_chatroom::kNIMChatRoomMemberTypeRestricted;
    default:
        return nim_chatroom::kNIMChatRoomMemberTypeCommon;
    }
}

bool isAffiliated(QXmppMucItem::Affiliation affiliation)
{
    return affiliation == QXmppMucItem::OwnerAffiliation || affiliation == QXmppMucItem::AdminAffiliation ||
           affiliation == QXmppMucItem::MemberAffiliation;
}

int enterErrorCode(const QXmppStanza::Error &error)
{
    switch (error.condition()) {
    case QXmppStanza::Error::Forbidden:
        return 13003; // banned
    case QXmppStanza::Error::ItemNotFound:
        return 404;
    case QXmppStanza::Error::RegistrationRequired:
    case QXmppStanza::Error::NotAuthorized:
    case QXmppStanza::Error::NotAllowed:
        return 403;
    default:
        return 13002;
    }
}

} // namespace

int64_t XmppSession::nowMs() const
{
    return QDateTime::currentMSecsSinceEpoch() + m_settings.clockSkewMs;
}

XmppSession::Room *XmppSession::roomByJid(const QString &bareJid)
{
    for (auto &entry : m_rooms) {
        if (entry.second.jid.compare(bareJid, Qt::CaseInsensitive) == 0)
            return &entry.second;
    }
    return nullptr;
}

void XmppSession::handleRoomCall(const Call &call)
{
    const std::string &f = call.function;
    if (f == "nim_plugin_chatroom_request_enter_async")
        return requestEnter(call.argsAs<nim_api::RoomArgs>().room_id, call.reply);
    if (f == "nim_chatroom_enter") {
        const auto &args = call.argsAs<nim_api::ChatRoomEnterArgs>();
        return enterRoom(args.room_id, args);
    }
    if (f == "nim_chatroom_exit")
        return exitRoom(call.argsAs<nim_api::RoomArgs>().room_id);
    if (f == "nim_chatroom_send_msg")
        return sendRoomMessage(call.argsAs<nim_api::ChatRoomSendArgs>());
    if (f == "nim_chatroom_get_members_online_async")
        return roomMembers(call.argsAs<nim_api::MembersArgs>(), call.reply);
    if (f == "nim_chatroom_get_members_by_ids_online_async") {
        const auto &args = call.argsAs<nim_api::MembersByIdsArgs>();
        nim_api::MembersResult result{args.room_id, 200, {}};
        auto it = m_rooms.find(args.room_id);
        if (it == m_rooms.end() || !it->second.reported) {
            result.error_code = 13008;
        } else {
            for (const auto &o : it->second.occupants) {
                if (std::find(args.ids.begin(), args.ids.end(), o.second.account.toStdString()) != args.ids.end())
                    result.members.push_back(memberInfo(it->second, o.first, o.second));
            }
        }
        return call.reply.send(result);
    }
    if (f == "nim_chatroom_set_member_attribute_async")
        return setMemberAttribute(call.argsAs<nim_api::MemberAttributeArgs>(), call.reply);
    if (f == "nim_chatroom_kick_member_async")
        return kickMember(call.argsAs<nim_api::KickMemberArgs>(), call.reply);
    if (f == "nim_chatroom_update_room_info_async")
        return updateRoomInfo(call.argsAs<nim_api::UpdateRoomInfoArgs>(), call.reply);
    if (f == "nim_chatroom_get_info_async") {
        const int64_t roomId = call.argsAs<nim_api::RoomArgs>().room_id;
        auto it = m_rooms.find(roomId);
        if (it == m_rooms.end() || !it->second.reported)
            return call.reply.send(nim_api::RoomInfoResult{roomId, 13008, {}});
        return call.reply.send(nim_api::RoomInfoResult{roomId, 200, roomInfo(it->second)});
    }
    if (f == "nim_chatroom_temp_mute_member_async") {
        // Rooms have no timed voice removal.
        const auto &args = call.argsAs<nim_api::TempMuteArgs>();
        return call.reply.send(nim_api::MemberResult{args.room_id, nim::kNIMResParameterError, {}});
    }
    if (f == "nim_chatroom_get_msg_history_online_async") {
        // The room archive is not read by this client.
        const auto &args = call.argsAs<nim_api::MsgHistoryArgs>();
        return call.reply.send(nim_api::MsgHistoryResult{args.room_id, nim::kNIMResParameterError, {}});
    }
    // nim_chatroom_cleanup and anything else: nothing to do.
}

void XmppSession::requestEnter(int64_t roomId, const Reply &reply)
{
    if (m_shared->loginState != nim::kNIMLoginStateLogin || roomId <= 0) {
        reply.send(nim_api::RequestEnterResult{roomId <= 0 ? 414 : 415, std::string()});
        return;
    }
    const QString roomJid = QString::number(roomId) + QLatin1Char('@') + m_settings.mucService;
    QXmppDiscoveryIq info;
    info.setType(QXmppIq::Get);
    info.setQueryType(QXmppDiscoveryIq::InfoQuery);
    info.setTo(roomJid);
    m_iqs->send(info, [reply, roomJid](const QDomElement &answer) {
        if (answer.isNull())
            return reply.send(nim_api::RequestEnterResult{408, std::string()});
        if (answer.attribute(QStringLiteral("type")) == QLatin1String("error"))
            return reply.send(nim_api::RequestEnterResult{404, std::string()});
        reply.send(nim_api::RequestEnterResult{200, roomJid.toStdString()});
    });
}

void XmppSession::enterRoom(int64_t roomId, const nim_api::ChatRoomEnterArgs &args)
{
    Room &room = m_rooms[roomId];
    room = Room();
    room.id = roomId;
    room.stay = ++m_roomStays;
    // The token is the room address from the look-up; it must name this room.
    const QString expected = QString::number(roomId) + QLatin1Char('@') + m_settings.mucService;
    room.jid = expected;
    room.wanted = true;
    room.nick = m_account;
    Json::Value enter;
    if (nim_json::parseText(args.enter_info, enter) && enter.isObject()) {
        room.avatar = xmpp_stanza::stringAt(enter, "avatar");
        room.notifyExt = xmpp_stanza::stringAt(enter, "notify_ext");
        // Others see the display name; who sent what stays the real address
        // the room vouches for.
        const std::string name = xmpp_stanza::stringAt(enter, "nick");
        if (!QString::fromStdString(name).trimmed().isEmpty())
            room.nick = name;
    }
    room.preferredNick = room.nick;
    if (QString::fromStdString(args.request_enter_data).compare(expected, Qt::CaseInsensitive) != 0) {
        room.wanted = false;
        fire("nim_chatroom_reg_enter_cb",
             nim_api::EnterResult{roomId, nim_chatroom::kNIMChatRoomEnterStepRoomAuthOver, 414, {}, {}});
        return;
    }
    fire("nim_chatroom_reg_enter_cb",
         nim_api::EnterResult{roomId, nim_chatroom::kNIMChatRoomEnterStepInit, 200, {}, {}});
    // Asked before the join, so that the answer, on the same stream, comes
    // before the room takes him in: a link lost right after the entry is
    // then read back too.
    askArchivePlace(room);
    joinRoom(room);
}

void XmppSession::joinRoom(Room &room)
{
    room.selfSeen = false;
    room.reported = false;
    room.occupants.clear();
    QXmppPresence presence;
    presence.setTo(room.jid + QLatin1Char('/') + QString::fromStdString(room.nick));
    presence.setMucSupported(true);
    QXmppElement ours = xmpp_stanza::element(QStringLiteral("m"), kRoomNs);
    ours.setAttribute(QStringLiteral("avatar"), QString::fromStdString(room.avatar));
    xmpp_stanza::addChild(ours, QStringLiteral("ext"), room.notifyExt);
    presence.setExtensions({ours});
    if (!m_client->sendPacket(presence)) {
        // The entry ends here, reported; the caller enters again.
        room.wanted = false;
        m_shared->setRoomState(room.id, nim_chatroom::kNIMChatRoomLoginStateUnLogin);
        fire("nim_chatroom_reg_enter_cb",
             nim_api::EnterResult{room.id, nim_chatroom::kNIMChatRoomEnterStepRoomAuthOver, 415, {}, {}});
    }
}

bool XmppSession::retryWithUniqueNick(Room &room, const QXmppStanza::Error &error)
{
    // Two classmates may share a display name, and a name may be no valid
    // nick: then the name with the account, which no one else has.
    const QString unique =
        QStringLiteral("%1 (%2)").arg(QString::fromStdString(room.preferredNick), QString::fromStdString(m_account));
    const bool nickRefused =
        error.condition() == QXmppStanza::Error::Conflict || error.condition() == QXmppStanza::Error::JidMalformed;
    if (!nickRefused || room.preferredNick == m_account || room.nick == unique.toStdString())
        return false;
    room.nick = unique.toStdString();
    joinRoom(room);
    return true;
}

void XmppSession::exitRoom(int64_t roomId)
{
    // Every exit taken here is answered exactly once, whatever becomes of the
    // link, and a room left is never entered again by a reconnect.
    auto it = m_rooms.find(roomId);
    if (it == m_rooms.end() || it->second.leaving)
        return; // no room, or its answer is on its way already
    Room &room = it->second;
    room.wanted = false;
    room.leaving = true;
    m_shared->setRoomState(roomId, nim_chatroom::kNIMChatRoomLoginStateUnLogin);
    const bool linkUp = m_client->isAuthenticated();
    if (linkUp) {
        // Also for a join still under way, so that the room does not keep an
        // occupant that nobody wants.
        QXmppPresence presence(QXmppPresence::Unavailable);
        presence.setTo(room.jid + QLatin1Char('/') + QString::fromStdString(room.nick));
        if (m_client->sendPacket(presence) && room.selfSeen)
            return; // answered with the room's presence, or when the link goes
    }
    roomLeft(roomId, nim_chatroom::kNIMChatRoomExitReasonExit);
}

void XmppSession::roomLeft(int64_t roomId, nim_chatroom::NIMChatRoomExitReason reason)
{
    m_shared->setRoomState(roomId, nim_chatroom::kNIMChatRoomLoginStateUnLogin);
    m_rooms.erase(roomId);
    fire("nim_chatroom_reg_exit_cb", nim_api::ExitResult{roomId, 200, reason});
}

void XmppSession::roomsLinkLost()
{
    std::vector<int64_t> left;
    for (auto &entry : m_rooms) {
        Room &room = entry.second;
        for (auto &pending : room.unacked)
            fire("nim_chatroom_reg_send_msg_ack_cb", nim_api::SendAckResult{room.id, 415, pending.second});
        room.unacked.clear();
        if (room.leaving) {
            // The room's answer can no longer come; with the link the room
            // is gone, which is what the exit asked.
            left.push_back(room.id);
            continue;
        }
        if (room.reported) {
            // Still entered: the room is entered again when the link is back.
            room.readBackOwed = true;
            fire("nim_chatroom_reg_link_condition_cb",
                 nim_api::LinkConditionResult{room.id, nim_chatroom::kNIMChatRoomLinkConditionDeadAndRetry});
        }
        room.selfSeen = false;
        room.reported = false;
        room.occupants.clear();
    }
    for (int64_t id : left)
        roomLeft(id, nim_chatroom::kNIMChatRoomExitReasonExit);
}

nim_chatroom::ChatRoomInfo XmppSession::roomInfo(const Room &room) const
{
    nim_chatroom::ChatRoomInfo info;
    info.id_ = room.id;
    info.name_ = room.name.toStdString();
    info.announcement_ = room.subject.toStdString();
    info.valid_flag_ = 1;
    info.online_count_ = static_cast<int>(room.occupants.size());
    for (const auto &o : room.occupants) {
        if (o.second.affiliation == QXmppMucItem::OwnerAffiliation && !o.second.account.isEmpty()) {
            info.creator_id_ = o.second.account.toStdString();
            break;
        }
    }
    return info;
}

nim_chatroom::ChatRoomMemberInfo XmppSession::memberInfo(const Room &room, const QString &nick, const Occupant &o) const
{
    nim_chatroom::ChatRoomMemberInfo info;
    info.room_id_ = room.id;
    info.account_id_ = o.account.toStdString();
    info.type_ = memberType(o.affiliation);
    info.nick_ = nick.toStdString();
    info.avatar_ = o.avatar;
    info.ext_ = o.ext;
    info.state_ = 1;
    info.guest_flag_ = isAffiliated(o.affiliation) ? 0 : 1;
    info.enter_timetag_ = o.enterTime;
    info.is_blacklist_ = o.affiliation == QXmppMucItem::OutcastAffiliation;
    info.is_muted_ = o.role == QXmppMucItem::VisitorRole;
    return info;
}

void XmppSession::notify(const Room &room, int id, const Occupant &subject, const QString &nick, const QString &actor,
                         const QString &actorNick)
{
    nim_chatroom::ChatRoomNotification n;
    n.id_ = id;
    if (id == 301 || id == 302) {
        n.operator_id_ = subject.account.toStdString();
        n.operator_nick_ = nick.toStdString();
        n.ext_ = subject.ext;
        n.muted_ = subject.role == QXmppMucItem::VisitorRole;
    } else if (id != 312) {
        // Who acted, as far as the room tells.
        n.operator_id_ = accountOf(actor);
        for (const auto &o : room.occupants) {
            if (!n.operator_id_.empty() && o.second.account.toStdString() == n.operator_id_)
                n.operator_nick_ = o.first.toStdString();
        }
        // Named by his nick alone: the room's own record of that occupant.
        const auto byNick = room.occupants.find(actorNick);
        if (n.operator_id_.empty() && !actorNick.isEmpty() && byNick != room.occupants.end()) {
            n.operator_id_ = byNick->second.account.toStdString();
            n.operator_nick_ = actorNick.toStdString();
        }
        n.target_ids_.push_back(subject.account.toStdString());
        n.target_nick_.push_back(nick.toStdString());
        n.muted_ = id == 305;
    }
    // Notices reach the room's members as notification messages, the way the
    // bridge reads them.
    nim_chatroom::ChatRoomMessage message;
    message.room_id_ = room.id;
    message.msg_type_ = nim_chatroom::kNIMChatRoomMsgTypeNotification;
    message.msg_attach_ = nim_json::chatRoomNotificationToJson(n);
    message.client_msg_id_ = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
    message.timetag_ = nowMs();
    fire("nim_chatroom_reg_receive_msg_cb", nim_api::ReceiveMsgResult{room.id, message});
    fire("nim_chatroom_reg_receive_notification_cb", nim_api::NotificationResult{room.id, n});
}

void XmppSession::reportEntered(Room &room)
{
    room.reported = true;
    m_shared->setRoomState(room.id, nim_chatroom::kNIMChatRoomLoginStateLogin);
    nim_chatroom::ChatRoomMemberInfo me;
    auto own = room.occupants.find(QString::fromStdString(room.nick));
    if (own != room.occupants.end())
        me = memberInfo(room, own->first, own->second);
    fire("nim_chatroom_reg_enter_cb",
         nim_api::EnterResult{room.id, nim_chatroom::kNIMChatRoomEnterStepRoomAuthOver, 200, roomInfo(room), me});
    fire("nim_chatroom_reg_link_condition_cb",
         nim_api::LinkConditionResult{room.id, nim_chatroom::kNIMChatRoomLinkConditionAlive});
    if (room.readBackOwed) {
        // What the room said while this client was away: the archive after
        // where it stood. What arrives live meanwhile is not delivered twice.
        room.readBackOwed = false;
        if (room.archivePlace) {
            room.readBack = std::make_shared<ForwardArchiveRead>(*room.archivePlace);
            readMissedRoomMessages(room.id, room.readBack);
        } else {
            JLOG_WARN("xmpp: the room {}'s archive had not told where this client stood in it when the link was lost; "
                      "what it said meanwhile is not read back",
                      room.id);
        }
    }
    // Not told at the entry (its answer lost with the link, or refused): the
    // place from now on.
    if (!room.archivePlace && !room.readBack)
        askArchivePlace(room);
}

void XmppSession::askArchivePlace(Room &room)
{
    const QString queryId = QXmppUtils::generateStanzaUuid();
    auto newest = std::make_shared<QString>();
    m_iqs->watchArchive(
        queryId, [newest](const QDomElement &, const QString &archiveId) { *newest = archiveId; }, room.jid);
    xmpp_stanza::PayloadIq iq;
    iq.setType(QXmppIq::Set);
    iq.setTo(room.jid);
    // The last page of one item: the archive's newest.
    iq.payload = xmpp_stanza::archiveQuery(queryId, {}, 1, QStringLiteral("before"), QString());
    const int64_t roomId = room.id;
    const uint64_t stay = room.stay;
    m_iqs->send(iq, [this, queryId, roomId, stay, newest](const QDomElement &answer) {
        m_iqs->forgetArchive(queryId);
        auto it = m_rooms.find(roomId);
        if (it == m_rooms.end() || it->second.stay != stay)
            return;
        const int code = xmpp_stanza::answerCode(answer);
        if (code != nim::kNIMResSuccess) {
            // Asked again when the room is entered next.
            JLOG_WARN("xmpp: the room {}'s archive did not tell its newest item ({})", roomId, code);
            return;
        }
        // A live message that came meanwhile placed this client already, as
        // far on or further; no item: the archive is empty so far.
        if (!it->second.archivePlace)
            it->second.archivePlace = *newest;
    });
}

void XmppSession::roomPresence(Room &room, const QXmppPresence &presence)
{
    const QString nick = QXmppUtils::jidToResource(presence.from());
    const bool self = nick == QString::fromStdString(room.nick);
    if (presence.type() == QXmppPresence::Error) {
        if (self && !room.reported && retryWithUniqueNick(room, presence.error()))
            return;
        if (self && !room.reported) {
            // Also a room entered before that refuses the entry again after a
            // lost link: it is no longer entered.
            room.wanted = false;
            m_shared->setRoomState(room.id, nim_chatroom::kNIMChatRoomLoginStateUnLogin);
            fire("nim_chatroom_reg_enter_cb", nim_api::EnterResult{room.id,
                                                                   nim_chatroom::kNIMChatRoomEnterStepRoomAuthOver,
                                                                   enterErrorCode(presence.error()),
                                                                   {},
                                                                   {}});
        }
        return;
    }
    const QXmppMucItem item = presence.mucItem();
    const QString actorNick = m_actorNicks->take(presence.from());
    const QList<int> codes = presence.mucStatusCodes();
    if (presence.type() == QXmppPresence::Unavailable) {
        auto it = room.occupants.find(nick);
        Occupant gone = it != room.occupants.end() ? it->second : Occupant();
        if (it != room.occupants.end())
            room.occupants.erase(it);
        if (self) {
            nim_chatroom::NIMChatRoomExitReason reason = nim_chatroom::kNIMChatRoomExitReasonExit;
            if (codes.contains(307))
                reason = nim_chatroom::kNIMChatRoomExitReasonKickOutByManager;
            else if (codes.contains(301))
                reason = nim_chatroom::kNIMChatRoomExitReasonBeBlacklisted;
            else if (room.wanted)
                reason = nim_chatroom::kNIMChatRoomExitReasonRoomInvalid; // removed without a reason: room gone
            roomLeft(room.id, reason);
            return;
        }
        if (!room.reported || gone.account.isEmpty())
            return;
        if (codes.contains(307))
            notify(room, 313, gone, nick, item.actor());
        else if (codes.contains(301))
            notify(room, 303, gone, nick, item.actor());
        else
            notify(room, 302, gone, nick);
        return;
    }
    // Available: a new occupant or a changed one.
    Occupant next;
    auto it = room.occupants.find(nick);
    const bool known = it != room.occupants.end();
    if (known)
        next = it->second;
    else
        next.enterTime = nowMs();
    // Only the real JID the room reports names the account; nicks are chosen
    // by the occupants themselves.
    if (!item.jid().isEmpty())
        next.account = QString::fromStdString(accountOf(item.jid()));
    else if (self)
        next.account = QString::fromStdString(m_account); // a room that hides real addresses
    const QXmppMucItem::Affiliation before = next.affiliation;
    const QXmppMucItem::Role roleBefore = next.role;
    next.affiliation = item.affiliation();
    next.role = item.role();
    for (const QXmppElement &ext : presence.extensions()) {
        if (xmpp_stanza::isElement(ext, QStringLiteral("m"), kRoomNs)) {
            next.avatar = ext.attribute(QStringLiteral("avatar")).toStdString();
            next.ext = xmpp_stanza::childText(ext, QStringLiteral("ext"));
        }
    }
    room.occupants[nick] = next;
    if (self) {
        room.selfSeen = true;
        // His entry is reported with the subject, which ends the join, and
        // holds his voice as the room had it then; his voice taken or given
        // back after that is news, as anyone's is.
        if (room.reported && known)
            notifyVoiceChange(room, roleBefore, next, nick, item.actor(), actorNick);
        return;
    }
    if (!room.reported || next.account.isEmpty())
        return;
    if (!known) {
        notify(room, 301, next, nick);
        return;
    }
    notifyVoiceChange(room, roleBefore, next, nick, item.actor(), actorNick);
    if (before != QXmppMucItem::AdminAffiliation && next.affiliation == QXmppMucItem::AdminAffiliation)
        notify(room, 307, next, nick, item.actor());
    else if (before == QXmppMucItem::AdminAffiliation && next.affiliation != QXmppMucItem::AdminAffiliation)
        notify(room, 308, next, nick, item.actor());
}

void XmppSession::notifyVoiceChange(const Room &room, QXmppMucItem::Role before, const Occupant &now,
                                    const QString &nick, const QString &actor, const QString &actorNick)
{
    if (before != QXmppMucItem::VisitorRole && now.role == QXmppMucItem::VisitorRole)
        notify(room, 305, now, nick, actor, actorNick);
    else if (before == QXmppMucItem::VisitorRole && now.role != QXmppMucItem::VisitorRole)
        notify(room, 306, now, nick, actor, actorNick);
}

void XmppSession::acknowledge(Room &room, const std::string &clientId, int code)
{
    auto pending = room.unacked.find(clientId);
    if (pending == room.unacked.end())
        return;
    const nim_chatroom::ChatRoomMessage sent = pending->second;
    room.unacked.erase(pending);
    fire("nim_chatroom_reg_send_msg_ack_cb", nim_api::SendAckResult{room.id, code, sent});
}

void XmppSession::roomMessage(Room &room, const QXmppMessage &message)
{
    const QString nick = QXmppUtils::jidToResource(message.from());
    const QXmppElement ours = ownElement(message);
    const std::string clientId =
        ours.isNull() ? message.id().toStdString() : ours.attribute(QStringLiteral("cid")).toStdString();
    if (message.type() == QXmppMessage::Error) {
        acknowledge(room, clientId, 403);
        return;
    }
    if (message.type() != QXmppMessage::GroupChat)
        return;
    if (message.stamp().isValid())
        return; // history replayed at the join, not a live message
    // Where this client is in the room's archive (the room stamps what it
    // archives), for reading back what it misses during a lost link. A
    // read-back owed or on its way moves the place itself: a live message
    // then may come before what the read-back still brings.
    if (!message.stanzaId().isEmpty() && message.stanzaIdBy().compare(room.jid, Qt::CaseInsensitive) == 0 &&
        !room.readBackOwed && !room.readBack)
        room.archivePlace = message.stanzaId();
    // Subjects come through roomSubject; any other message without a body
    // (a chat-state notice, a receipt) says nothing to the room.
    if (ours.isNull() && message.body().isEmpty())
        return;
    if (nick.isEmpty())
        return; // from the room itself
    if (nick == QString::fromStdString(room.nick)) {
        acknowledge(room, clientId, 200);
        return;
    }
    auto sender = room.occupants.find(nick);
    if (sender == room.occupants.end() || sender->second.account.isEmpty())
        return; // nobody the room vouches for
    nim_chatroom::ChatRoomMessage received;
    if (!toRoomMessage(room, message, sender->second.account, received))
        return;
    // A live message carries no time of the server's (the room stamps only
    // what it replays or archives). Its arrival is not when it was sent: a
    // link that died silently delivers what it held long after.
    received.timetag_ = 0;
    room.delivered.note(received.client_msg_id_);
    fire("nim_chatroom_reg_receive_msg_cb", nim_api::ReceiveMsgResult{room.id, received});
}

bool XmppSession::toRoomMessage(const Room &room, const QXmppMessage &message, const QString &account,
                                nim_chatroom::ChatRoomMessage &received) const
{
    const QString nick = QXmppUtils::jidToResource(message.from());
    const QXmppElement ours = ownElement(message);
    received.room_id_ = room.id;
    received.from_id_ = account.toStdString();
    received.msg_body_ = message.body().toStdString();
    received.client_msg_id_ =
        ours.isNull() ? message.id().toStdString() : ours.attribute(QStringLiteral("cid")).toStdString();
    received.from_nick_ = nick.toStdString();
    auto sender = room.occupants.find(nick);
    if (sender != room.occupants.end())
        received.from_avatar_ = sender->second.avatar;
    int type = nim_chatroom::kNIMChatRoomMsgTypeText;
    if (!ours.isNull()) {
        bool ok = false;
        type = ours.attribute(QStringLiteral("type")).toInt(&ok);
        if (!ok)
            return false;
        received.msg_attach_ = xmpp_stanza::childText(ours, QStringLiteral("attach"));
        received.msg_setting_.ext_ = xmpp_stanza::childText(ours, QStringLiteral("ext"));
        received.from_ext_ = xmpp_stanza::childText(ours, QStringLiteral("fromext"));
    }
    if (type != nim_chatroom::kNIMChatRoomMsgTypeText && type != nim_chatroom::kNIMChatRoomMsgTypeImage &&
        type != nim_chatroom::kNIMChatRoomMsgTypeCustom)
        return false;
    // A text's attachment is its text, which travels once, as the body.
    if (type == nim_chatroom::kNIMChatRoomMsgTypeText)
        received.msg_attach_ = received.msg_body_;
    received.msg_type_ = static_cast<nim_chatroom::NIMChatRoomMsgType>(type);
    return true;
}

void XmppSession::readMissedRoomMessages(int64_t roomId, std::shared_ptr<ForwardArchiveRead> read)
{
    auto it = m_rooms.find(roomId);
    if (it == m_rooms.end() || !it->second.reported || it->second.readBack != read)
        return;
    const QString queryId = QXmppUtils::generateStanzaUuid();
    auto itemIds = std::make_shared<std::vector<QString>>();
    m_iqs->watchArchive(
        queryId,
        [this, roomId, itemIds](const QDomElement &forwarded, const QString &archiveId) {
            itemIds->push_back(archiveId);
            archivedRoomMessage(roomId, forwarded);
        },
        it->second.jid);
    xmpp_stanza::PayloadIq iq;
    iq.setType(QXmppIq::Set);
    iq.setTo(it->second.jid);
    // Without a place: from the archive's start, which was empty when the
    // room was entered.
    const QString &afterId = read->after();
    iq.payload = xmpp_stanza::archiveQuery(queryId, {}, ForwardArchiveRead::kPageSize,
                                           afterId.isEmpty() ? QString() : QStringLiteral("after"), afterId);
    m_iqs->send(iq, [this, queryId, roomId, read, itemIds](const QDomElement &answer) {
        m_iqs->forgetArchive(queryId);
        auto it = m_rooms.find(roomId);
        if (it == m_rooms.end() || it->second.readBack != read)
            return; // left, or entered anew
        Room &room = it->second;
        const int code = xmpp_stanza::answerCode(answer);
        if (code == nim::kNIMResSuccess) {
            for (const QString &id : *itemIds)
                read->itemRead(id);
        }
        const QDomElement fin = answer.firstChildElement(QStringLiteral("fin"));
        const QString last =
            fin.firstChildElement(QStringLiteral("set")).firstChildElement(QStringLiteral("last")).text();
        const bool complete = fin.isNull() || fin.attribute(QStringLiteral("complete")) == QLatin1String("true");
        const ForwardArchiveRead::Step step = read->pageAnswered(code, m_client->isAuthenticated(), last, complete);
        // The page read is where this client stands now, also for a read
        // that a lost link cuts short.
        if (!read->after().isEmpty())
            room.archivePlace = read->after();
        if (step != ForwardArchiveRead::Step::NextPage && step != ForwardArchiveRead::Step::SamePageAgain)
            room.readBack.reset();
        switch (step) {
        case ForwardArchiveRead::Step::NextPage:
        case ForwardArchiveRead::Step::SamePageAgain:
            return readMissedRoomMessages(roomId, read);
        case ForwardArchiveRead::Step::Stopped:
            JLOG_WARN("xmpp: the room {}'s archive pages went on without bringing anything new (or past {} pages); "
                      "its read-back ends after {} pages",
                      roomId, ForwardArchiveRead::kPageBound, read->pagesRead());
            return;
        case ForwardArchiveRead::Step::GaveUp:
            JLOG_WARN("xmpp: the messages the room {} had while the link was down could not be read ({})", roomId,
                      code);
            return;
        case ForwardArchiveRead::Step::Done:
        case ForwardArchiveRead::Step::LinkLost:
            return;
        }
    });
}

void XmppSession::archivedRoomMessage(int64_t roomId, const QDomElement &forwarded)
{
    auto it = m_rooms.find(roomId);
    if (it == m_rooms.end())
        return;
    Room &room = it->second;
    const QDomElement element = forwarded.firstChildElement(QStringLiteral("message"));
    QXmppMessage message;
    message.parse(element);
    if (message.type() != QXmppMessage::GroupChat || QXmppUtils::jidToResource(message.from()).isEmpty())
        return;
    if (ownElement(message).isNull() && message.body().isEmpty())
        return;
    // The sender is the real address the room archived with the message;
    // without one (a room hiding addresses), the occupant of that nick.
    QString account;
    const QDomElement item = element.firstChildElement(QStringLiteral("x")).firstChildElement(QStringLiteral("item"));
    if (element.firstChildElement(QStringLiteral("x")).namespaceURI() ==
            QLatin1String("http://jabber.org/protocol/muc#user") &&
        item.hasAttribute(QStringLiteral("jid"))) {
        account = QString::fromStdString(accountOf(QXmppUtils::jidToBareJid(item.attribute(QStringLiteral("jid")))));
    } else {
        auto sender = room.occupants.find(QXmppUtils::jidToResource(message.from()));
        if (sender != room.occupants.end())
            account = sender->second.account;
    }
    if (account.isEmpty() || account.toStdString() == m_account)
        return; // nobody the room vouches for, or our own
    nim_chatroom::ChatRoomMessage received;
    if (!toRoomMessage(room, message, account, received) || !room.delivered.note(received.client_msg_id_))
        return;
    const QDateTime stamp = QXmppUtils::datetimeFromString(
        forwarded.firstChildElement(QStringLiteral("delay")).attribute(QStringLiteral("stamp")));
    // The archive's time, where it gives one; never the time of reading.
    received.timetag_ = stamp.isValid() ? stamp.toMSecsSinceEpoch() : 0;
    received.read_back_ = true;
    fire("nim_chatroom_reg_receive_msg_cb", nim_api::ReceiveMsgResult{room.id, received});
}

void XmppSession::roomSubject(const QString &from, const QString &subject)
{
    Room *room = roomByJid(QXmppUtils::jidToBareJid(from));
    if (room == nullptr)
        return;
    // The subject (an empty one reads as no subject) ends the join; later it
    // is the announcement changing.
    room->subject = subject;
    if (!room->reported && room->selfSeen)
        reportEntered(*room);
    else if (room->reported)
        notify(*room, 312, Occupant(), QString());
}

void XmppSession::sendRoomMessage(const nim_api::ChatRoomSendArgs &args)
{
    nim_chatroom::ChatRoomMessage message;
    nim_json::chatRoomMessageFromJson(args.msg_json, message);
    message.room_id_ = args.room_id;
    message.from_id_ = m_account;
    message.timetag_ = nowMs();
    auto it = m_rooms.find(args.room_id);
    if (it == m_rooms.end() || !it->second.reported || !m_client->isAuthenticated()) {
        fire("nim_chatroom_reg_send_msg_ack_cb", nim_api::SendAckResult{args.room_id, 415, message});
        return;
    }
    const int type = message.msg_type_;
    if ((type != nim_chatroom::kNIMChatRoomMsgTypeText && type != nim_chatroom::kNIMChatRoomMsgTypeImage &&
         type != nim_chatroom::kNIMChatRoomMsgTypeCustom) ||
        message.client_msg_id_.empty()) {
        fire("nim_chatroom_reg_send_msg_ack_cb", nim_api::SendAckResult{args.room_id, 414, message});
        return;
    }
    Room &room = it->second;
    QXmppMessage stanza;
    stanza.setType(QXmppMessage::GroupChat);
    stanza.setTo(room.jid);
    stanza.setId(QString::fromStdString(message.client_msg_id_));
    // A text's words are the <body> every client and the archive show. The
    // SDK body the bridge gives a text (a copy of the extension) does not
    // travel: the extension goes once, as <ext>, and no reader wants more.
    const bool text = type == nim_chatroom::kNIMChatRoomMsgTypeText;
    stanza.setBody(QString::fromStdString(text ? message.msg_attach_ : message.msg_body_));
    QXmppElement ours = xmpp_stanza::element(QStringLiteral("m"), kRoomNs);
    ours.setAttribute(QStringLiteral("type"), QString::number(type));
    ours.setAttribute(QStringLiteral("cid"), QString::fromStdString(message.client_msg_id_));
    if (!text)
        xmpp_stanza::addChild(ours, QStringLiteral("attach"), message.msg_attach_);
    xmpp_stanza::addChild(ours, QStringLiteral("ext"), message.msg_setting_.ext_);
    xmpp_stanza::addChild(ours, QStringLiteral("fromext"), message.from_ext_);
    stanza.setExtensions({ours});
    room.unacked[message.client_msg_id_] = message;
    if (!m_client->sendPacket(stanza)) {
        room.unacked.erase(message.client_msg_id_);
        fire("nim_chatroom_reg_send_msg_ack_cb", nim_api::SendAckResult{args.room_id, 415, message});
    }
}

void XmppSession::roomMembers(const nim_api::MembersArgs &args, const Reply &reply)
{
    nim_api::MembersResult result{args.room_id, 200, {}};
    auto it = m_rooms.find(args.room_id);
    if (it == m_rooms.end() || !it->second.reported) {
        result.error_code = 13008;
        return reply.send(result);
    }
    const Room &room = it->second;
    std::vector<nim_chatroom::ChatRoomMemberInfo> page;
    for (const auto &o : room.occupants) {
        if (o.second.account.isEmpty())
            continue;
        const bool regular = isAffiliated(o.second.affiliation);
        if (regular != (args.params.type_ == 0))
            continue;
        if (args.params.timestamp_offset_ > 0 && o.second.enterTime >= args.params.timestamp_offset_)
            continue;
        page.push_back(memberInfo(room, o.first, o.second));
    }
    std::stable_sort(page.begin(), page.end(),
                     [](const auto &a, const auto &b) { return a.enter_timetag_ > b.enter_timetag_; });
    const size_t limit = args.params.limit_ > 0 ? size_t(args.params.limit_) : page.size();
    for (size_t i = 0; i < page.size() && i < limit; ++i)
        result.members.push_back(page[i]);
    reply.send(result);
}

void XmppSession::setMemberAttribute(const nim_api::MemberAttributeArgs &args, const Reply &reply)
{
    auto it = m_rooms.find(args.room_id);
    if (it == m_rooms.end() || !it->second.reported)
        return reply.send(nim_api::MemberResult{args.room_id, 13008, {}});
    Room &room = it->second;
    QString nick;
    Occupant target;
    for (const auto &o : room.occupants) {
        if (o.second.account.toStdString() == args.params.account_id_) {
            nick = o.first;
            target = o.second;
        }
    }
    QXmppMucItem item;
    item.setJid(jidOf(args.params.account_id_));
    switch (args.params.attribute_) {
    case nim_chatroom::kNIMChatRoomMemberAttributeAdminister:
        item.setAffiliation(args.params.opt_ ? QXmppMucItem::AdminAffiliation : QXmppMucItem::MemberAffiliation);
        break;
    case nim_chatroom::kNIMChatRoomMemberAttributeNomalMember:
        item.setAffiliation(args.params.opt_ ? QXmppMucItem::MemberAffiliation : QXmppMucItem::NoAffiliation);
        break;
    case nim_chatroom::kNIMChatRoomMemberAttributeBlackList:
        item.setAffiliation(args.params.opt_ ? QXmppMucItem::OutcastAffiliation : QXmppMucItem::NoAffiliation);
        break;
    case nim_chatroom::kNIMChatRoomMemberAttributeMuteList:
        // Voice belongs to an occupant (by nick), not to an account.
        if (nick.isEmpty())
            return reply.send(nim_api::MemberResult{args.room_id, 404, {}});
        item = QXmppMucItem();
        item.setNick(nick);
        item.setRole(args.params.opt_ ? QXmppMucItem::VisitorRole : QXmppMucItem::ParticipantRole);
        break;
    default:
        return reply.send(nim_api::MemberResult{args.room_id, nim::kNIMResParameterError, {}});
    }
    QXmppMucAdminIq iq;
    iq.setType(QXmppIq::Set);
    iq.setTo(room.jid);
    iq.setItems({item});
    const int64_t roomId = room.id;
    const nim_chatroom::ChatRoomMemberInfo before = memberInfo(room, nick, target);
    m_iqs->send(iq, [reply, roomId, before](const QDomElement &answer) {
        reply.send(nim_api::MemberResult{roomId, xmpp_stanza::answerCode(answer), before});
    });
}

void XmppSession::kickMember(const nim_api::KickMemberArgs &args, const Reply &reply)
{
    auto it = m_rooms.find(args.room_id);
    if (it == m_rooms.end() || !it->second.reported)
        return reply.send(nim_api::RoomCodeResult{args.room_id, 13008});
    QString nick;
    for (const auto &o : it->second.occupants) {
        if (o.second.account.toStdString() == args.accid)
            nick = o.first;
    }
    if (nick.isEmpty())
        return reply.send(nim_api::RoomCodeResult{args.room_id, 404});
    QXmppMucItem item;
    item.setNick(nick);
    item.setRole(QXmppMucItem::NoRole);
    QXmppMucAdminIq iq;
    iq.setType(QXmppIq::Set);
    iq.setTo(it->second.jid);
    iq.setItems({item});
    const int64_t roomId = args.room_id;
    m_iqs->send(iq, [reply, roomId](const QDomElement &answer) {
        reply.send(nim_api::RoomCodeResult{roomId, xmpp_stanza::answerCode(answer)});
    });
}

void XmppSession::updateRoomInfo(const nim_api::UpdateRoomInfoArgs &args, const Reply &reply)
{
    auto it = m_rooms.find(args.room_id);
    if (it == m_rooms.end() || !it->second.reported)
        return reply.send(nim_api::RoomCodeResult{args.room_id, 13008});
    Room &room = it->second;
    auto own = room.occupants.find(QString::fromStdString(room.nick));
    const bool allowed = own != room.occupants.end() && (own->second.affiliation == QXmppMucItem::OwnerAffiliation ||
                                                         own->second.affiliation == QXmppMucItem::AdminAffiliation);
    if (!allowed)
        return reply.send(nim_api::RoomCodeResult{args.room_id, 403});
    QXmppMessage subject;
    subject.setType(QXmppMessage::GroupChat);
    subject.setTo(room.jid);
    subject.setSubject(QString::fromStdString(args.info.announcement_));
    if (!m_client->sendPacket(subject))
        return reply.send(nim_api::RoomCodeResult{args.room_id, 415});
    const int64_t roomId = args.room_id;
    pingThen([reply, roomId](int code) { reply.send(nim_api::RoomCodeResult{roomId, code}); });
}

} // namespace nim_backend
