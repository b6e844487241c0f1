#include "room_reader_feed.h"

#include "classroom_message.h"

#include <QString>

using namespace classroom_msg;

namespace {

bool isUtf8(const std::string &text)
{
    return QString::fromStdString(text).toStdString() == text;
}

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
    if (event.kind == EventKind::None && !sameEvent(event, ClassroomEvent()))
        return "an unread message left members filled";
    if (event.kind == EventKind::FollowOne && event.text != "1")
        return "followOne delivered another text than 1";
    if (event.kind != EventKind::None && *msgTypeName(event.kind) == '\0')
        return "an event without a name";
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
    const MemberExtension again = readMemberExtension(writeNotifyExtension("h", read.roleType));
    if (again.roleType != read.roleType)
        return "roleType does not read back";
    return std::string();
}

} // namespace

const std::vector<RoomReader> &roomReaders()
{
    static const std::vector<RoomReader> readers = {
        {"custom", feedCustom},
        {"mentions", feedMentions},
        {"member", feedMember},
    };
    return readers;
}

const RoomReader *roomReader(const std::string &name)
{
    for (const RoomReader &reader : roomReaders()) {
        if (name == reader.name)
            return &reader;
    }
    return nullptr;
}
