/*
 * Feeds arbitrary bytes to the chat-room readers and reports the first broken rule as text, with
 * an empty string meaning that all held. Most feeds read the input, write the result back and read
 * it again, then compare the two readings. The message feed parses a whole room message and hands
 * one of its parts to another feed, chosen by message type. Callers reach the feeds through a
 * table of names.
 */
#include "room_reader_feed.h"

#include "classroom_message.h"

#include <nim/nim_json.h>

#include <json/reader.h>
#include <json/value.h>

#include <QString>

#include <memory>

using namespace classroom_msg;

namespace {

// QString puts replacement characters in place of invalid bytes, so only valid UTF-8 survives the
// trip unchanged. A lone byte 0xFF comes back as three bytes.
bool isUtf8(const std::string &text)
{
    return QString::fromStdString(text).toStdString() == text;
}

// A member missing from this list could differ without any feed noticing, so new members of the
// event belong here too.
bool sameEvent(const ClassroomEvent &a, const ClassroomEvent &b)
{
    return a.kind == b.kind && a.flag == b.flag && a.accid == b.accid && a.nickname == b.nickname &&
           a.headIcon == b.headIcon && a.text == b.text && a.studentId == b.studentId &&
           a.publishType == b.publishType && a.publishUser == b.publishUser && a.courseId == b.courseId &&
           a.tagValue == b.tagValue;
}

std::string feedCustom(const std::string &input)
{
    const ClassroomEvent event = readClassroomMessage(input);
    // An event of kind None must equal a default-built one, so no half-read values reach the
    // caller.
    if (event.kind == EventKind::None && !sameEvent(event, ClassroomEvent()))
        return "an unread message left members filled";
    if (event.kind == EventKind::FollowOne && event.text != "1")
        return "followOne delivered another text than 1";
    if (event.kind != EventKind::None && *msgTypeName(event.kind) == '\0')
        return "an event without a name";
    // Catches results that depend on anything besides the input, such as state kept from an
    // earlier reading.
    if (!sameEvent(event, readClassroomMessage(input)))
        return "two readings differ";
    // A normal text read from a peer, written again by this client, reads the
    // same (the writer spells bytes that are no UTF-8 as replacement characters).
    if (event.kind == EventKind::NormalText && isUtf8(event.text) &&
        readClassroomMessage(writeNormalText(event.text)).text != event.text)
        return "normalText does not read back";
    return std::string();
}

std::string feedMentions(const std::string &input)
{
    const QMap<QString, QString> mentions = readMentions(input);
    if (readMentions(writeMentionExtension(mentions, 0)) != mentions)
        return "mentions do not read back";
    return std::string();
}

std::string feedMember(const std::string &input)
{
    const MemberExtension read = readMemberExtension(input);
    // Only the role type is passed on from the first reading, so it alone is compared.
    const MemberExtension again = readMemberExtension(writeNotifyExtension("h", read.roleType));
    if (again.roleType != read.roleType)
        return "roleType does not read back";
    return std::string();
}

bool sameNotification(const nim_chatroom::ChatRoomNotification &a, const nim_chatroom::ChatRoomNotification &b)
{
    return a.id_ == b.id_ && a.ext_ == b.ext_ && a.operator_id_ == b.operator_id_ &&
           a.operator_nick_ == b.operator_nick_ && a.target_ids_ == b.target_ids_ && a.target_nick_ == b.target_nick_ &&
           a.muted_ == b.muted_;
}

// Written text can only be expected to read back if it was UTF-8, so this decides whether the
// round trip is checked.
bool allUtf8(const nim_chatroom::ChatRoomNotification &n)
{
    bool ok = isUtf8(n.ext_) && isUtf8(n.operator_id_) && isUtf8(n.operator_nick_);
    for (const std::string &text : n.target_ids_)
        ok = ok && isUtf8(text);
    for (const std::string &text : n.target_nick_)
        ok = ok && isUtf8(text);
    return ok;
}

// A notification message's attachment, read as the reception reads it, then
// its member extension; what the layer writes back reads the same.
std::string feedNotification(const std::string &input)
{
    const nim_chatroom::ChatRoomNotification read = nim_json::chatRoomNotificationFromJson(parseOrNull(input));
    // The result is dropped: the call is here to run the reader on whatever extension came in.
    readMemberExtension(read.ext_);
    if (allUtf8(read)) {
        const nim_chatroom::ChatRoomNotification again =
            nim_json::chatRoomNotificationFromJson(parseOrNull(nim_json::chatRoomNotificationToJson(read)));
        if (!sameNotification(read, again))
            return "notification does not read back";
    }
    return std::string();
}

// A whole room message, then what the reception reads of it by its type.
std::string feedMessage(const std::string &input)
{
    nim_chatroom::ChatRoomMessage message;
    // Input that is no room message is a normal outcome, not a fault.
    if (!nim_json::chatRoomMessageFromJson(input, message))
        return std::string();
    switch (message.msg_type_) {
    case nim_chatroom::kNIMChatRoomMsgTypeText:
        // For a text message the mentions come from the extension in its settings; the other two
        // types use the attachment.
        return feedMentions(message.msg_setting_.ext_);
    case nim_chatroom::kNIMChatRoomMsgTypeNotification:
        return feedNotification(message.msg_attach_);
    case nim_chatroom::kNIMChatRoomMsgTypeCustom:
        return feedCustom(message.msg_attach_);
    default:
        return std::string();
    }
}

} // namespace

const std::vector<RoomReader> &roomReaders()
{
    // Built on the first call and kept until the program ends, so pointers into it stay valid.
    static const std::vector<RoomReader> readers = {
        {"custom", feedCustom},   {"mentions", feedMentions},
        {"member", feedMember},   {"notification", feedNotification},
        {"message", feedMessage},
    };
    return readers;
}

// Returns null for a name not in the table, so callers must check before using the result.
const RoomReader *roomReader(const std::string &name)
{
    for (const RoomReader &reader : roomReaders()) {
        if (name == reader.name)
            return &reader;
    }
    return nullptr;
}
