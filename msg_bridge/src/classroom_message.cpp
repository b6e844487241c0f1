/*
 * Turns the JSON of chat-room messages into typed events and builds the JSON texts this client
 * sends. Incoming text passes through parseOrNull; readClassroomMessage then picks the event kind
 * by its "msgType", and readMembers fills in the event with helpers that test a value's type
 * before they convert it. Outgoing texts are put together as Json::Value objects and turned into
 * text by styled or compact. No state is kept between calls, so they can be made in any order.
 */
#include "classroom_message.h"

#include <nim/nim_json.h>

#include <json/reader.h>
#include <json/value.h>
#include <json/writer.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

namespace classroom_msg {

namespace {

// ---- Reading ----------------------------------------------------------------

const Json::Value *member(const Json::Value &object, const char *key)
{
    // JsonCpp's find accepts only an object or null and fails on an array or a scalar, so such
    // values are answered here as having no members. The returned pointer points into the object
    // and is valid only while that object lives unchanged.
    if (!object.isObject())
        return nullptr;
    return object.find(key, key + std::strlen(key));
}

// The conversions below give what JsonCpp's asBool / asInt / asUInt64 /
// asString give, and return false exactly where those would throw: the caller
// then drops the whole event. A missing member reads as false, 0 or "".

bool readFlag(const Json::Value &root, const char *key, bool &out)
{
    const Json::Value *value = member(root, key);
    if (value == nullptr || value->isNull()) {
        out = false;
        return true;
    }
    // A number is true unless it is zero, so 1 and 0.5 both give true. A string such as "true" is
    // refused rather than interpreted.
    if (value->isBool() || value->isIntegral() || value->isDouble()) {
        out = value->asBool();
        return true;
    }
    return false;
}

bool readInt(const Json::Value &root, const char *key, int &out)
{
    const Json::Value *value = member(root, key);
    if (value == nullptr || value->isNull()) {
        out = 0;
        return true;
    }
    // isInt also accepts a real number without a fraction, such as 5.0, if it fits int.
    if (value->isBool() || value->isInt()) {
        out = value->asInt();
        return true;
    }
    // isDouble is true for integers too, so 3000000000, which isInt refuses, arrives here and
    // fails the range test. A fraction is cut toward zero: 2.7 gives 2 and -2.7 gives -2.
    if (value->isDouble()) {
        const double real = value->asDouble();
        // The range is tested before the cast because converting a double that does not fit int is
        // undefined behaviour.
        if (real >= double(std::numeric_limits<int>::min()) && real <= double(std::numeric_limits<int>::max())) {
            out = int(real);
            return true;
        }
    }
    return false;
}

bool readUInt64(const Json::Value &root, const char *key, uint64_t &out)
{
    const Json::Value *value = member(root, key);
    if (value == nullptr || value->isNull()) {
        out = 0;
        return true;
    }
    if (value->isBool() || value->isUInt64()) {
        out = value->asUInt64();
        return true;
    }
    if (value->isDouble()) {
        // The upper bound is written as 2^64 with a strict comparison because the largest uint64_t
        // has no exact double and would round up to 2^64. A value of -1 is not a UInt64, gets this
        // far and fails the lower bound.
        const double real = value->asDouble();
        // 2^64 itself does not fit.
        if (real >= 0.0 && real < 18446744073709551616.0) {
            out = uint64_t(real);
            return true;
        }
    }
    return false;
}

bool readText(const Json::Value &root, const char *key, std::string &out)
{
    const Json::Value *value = member(root, key);
    if (value == nullptr || value->isNull()) {
        out.clear();
        return true;
    }
    // Scalars are turned into text, so an account sent as the number 12345 reads as "12345".
    // Arrays and objects are refused.
    if (value->isString() || value->isBool() || value->isIntegral() || value->isDouble()) {
        out = value->asString();
        return true;
    }
    return false;
}

// Members that are taken only when they are strings; anything else leaves "".
void readTextIfString(const Json::Value &root, const char *key, std::string &out)
{
    // This reader cannot fail, so a nickname or icon of the wrong type is blanked without costing
    // the caller the whole event.
    const Json::Value *value = member(root, key);
    if (value != nullptr && value->isString())
        out = value->asString();
    else
        out.clear();
}

// The C library's atoi on the text: the leading decimal integer after white
// space, 0 when there is none. A value beyond int is refused rather than left
// to atoi, whose result is then undefined.
bool leadingInteger(const std::string &text, int &out)
{
    size_t at = 0;
    // The range from tab to carriage return covers the five ASCII control characters that count as
    // white space besides the blank.
    while (at < text.size() && (text[at] == ' ' || (text[at] >= '\t' && text[at] <= '\r')))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        negative = text[at] == '-';
        ++at;
    }
    int64_t magnitude = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        magnitude = magnitude * 10 + (text[at] - '0');
        // The limit is one above the largest int so that "-2147483648" gets through; "2147483648"
        // passes here too, but is refused after the sign is applied. Testing after each digit
        // keeps magnitude far below the int64_t limit, however long the text is.
        if (magnitude > int64_t(std::numeric_limits<int>::max()) + 1)
            return false;
    }
    const int64_t value = negative ? -magnitude : magnitude;
    if (value > std::numeric_limits<int>::max())
        return false;
    // Text after the digits is ignored, so "12abc" gives 12, and text without leading digits gives
    // 0; both count as success.
    out = int(value);
    return true;
}

struct NameRow
{
    const char *name;
    EventKind kind;
};

// The table serves both directions: kindNamed goes from name to kind and msgTypeName from kind to
// name. Each kind except None has exactly one row. A new kind needs a row here, a case in
// readMembers and a decision in sideOf.
const NameRow kNames[] = {
    {"allowSendPicture", EventKind::AllowSendPicture},
    {"allowRaiseHand", EventKind::AllowRaiseHand},
    {"allowJoinQQGroup", EventKind::AllowJoinQQGroup},
    {"allowShowSysNotice", EventKind::AllowShowSysNotice},
    {"startRaiseHand", EventKind::StartRaiseHand},
    {"agreeRaiseHand", EventKind::AgreeRaiseHand},
    {"acceptInvite", EventKind::AcceptInvite},
    {"rejectInvite", EventKind::RejectInvite},
    {"newOutChannel", EventKind::NewOutChannel},
    {"kickOutOfChannel", EventKind::KickOutOfChannel},
    {"inviteJoinInChannel", EventKind::InviteJoinInChannel},
    {"newInChannel", EventKind::NewInChannel},
    {"mixStreamFail", EventKind::MixStreamFail},
    {"pushStreamFail", EventKind::PushStreamFail},
    {"sendFlower", EventKind::SendFlower},
    {"classStart", EventKind::ClassStart},
    {"classOver", EventKind::ClassOver},
    {"moreThanTwoHours", EventKind::MoreThanTwoHours},
    {"classMute", EventKind::ClassMute},
    {"updateAnnouncement", EventKind::UpdateAnnouncement},
    {"userTag", EventKind::UserTag},
    {"BROADCAST_AVATAR", EventKind::BroadcastAvatar},
    {"recallMessage", EventKind::RecallMessage},
    {"normalText", EventKind::NormalText},
    {"followOne", EventKind::FollowOne},
};

// The comparison is exact and case-sensitive, so "ClassStart" is not "classStart" and gives None.
EventKind kindNamed(const std::string &name)
{
    for (const NameRow &row : kNames) {
        if (name == row.name)
            return row.kind;
    }
    return EventKind::None;
}

// Fills the members of the event's kind; false when one cannot be read.
bool readMembers(const Json::Value &root, ClassroomEvent &event)
{
    // There is no default, so a compiler that warns about unhandled enumerators will point out a
    // new EventKind. Without a case of its own, such a kind reaches the final false and its events
    // are dropped.
    switch (event.kind) {
    case EventKind::AllowSendPicture:
    case EventKind::AllowRaiseHand:
    case EventKind::AllowJoinQQGroup:
    case EventKind::AllowShowSysNotice:
        return readFlag(root, "allow", event.flag);
    case EventKind::StartRaiseHand:
    case EventKind::AgreeRaiseHand:
    case EventKind::AcceptInvite:
    case EventKind::RejectInvite:
    case EventKind::NewOutChannel:
    case EventKind::KickOutOfChannel:
    case EventKind::InviteJoinInChannel:
    case EventKind::NewInChannel:
    case EventKind::MixStreamFail:
    case EventKind::PushStreamFail:
        readTextIfString(root, "nickname", event.nickname);
        readTextIfString(root, "headIcon", event.headIcon);
        // A missing "accid" still succeeds and leaves an empty account. SenderCheck::check never
        // matches that to a student, because it refuses an empty sender.
        return readText(root, "accid", event.accid);
    case EventKind::SendFlower:
        readTextIfString(root, "nickname", event.nickname);
        return readText(root, "accid", event.accid);
    case EventKind::ClassStart: {
        // The helpers write int and uint64_t while the event's fields are int64_t, so the values
        // are read into locals first and then widened or converted.
        uint64_t publisher = 0;
        int course = 0;
        if (!readInt(root, "publishType", event.publishType) || !readUInt64(root, "publishUser", publisher) ||
            !readInt(root, "courseId", course))
            return false;
        // An id beyond 63 bits is carried in the signed field as its bit pattern.
        event.publishUser = int64_t(publisher);
        event.courseId = course;
        readTextIfString(root, "nickName", event.nickname);
        readTextIfString(root, "headIcon", event.headIcon);
        return true;
    }
    case EventKind::ClassOver: {
        const Json::Value *outRoom = member(root, "outRoom");
        // Unlike readFlag, this defaults to true: a missing "outRoom", or one that is not a bool,
        // even the number 0, sets the flag. Only an explicit false clears it.
        event.flag = outRoom != nullptr && outRoom->isBool() ? outRoom->asBool() : true;
        int course = 0;
        if (!readInt(root, "courseId", course))
            return false;
        event.courseId = course;
        return true;
    }
    case EventKind::MoreThanTwoHours: {
        int course = 0;
        if (!readInt(root, "courseId", course))
            return false;
        event.courseId = course;
        return true;
    }
    case EventKind::ClassMute:
        return readFlag(root, "mute", event.flag);
    case EventKind::UpdateAnnouncement:
        readTextIfString(root, "announcement", event.text);
        readTextIfString(root, "nickname", event.nickname);
        return readText(root, "accid", event.accid);
    case EventKind::UserTag: {
        // The tag is read as text first, so both "3" and 3 give 3. A missing "tagValue" becomes ""
        // and then 0, while one beyond int drops the event.
        std::string tag;
        return readText(root, "accId", event.accid) && readText(root, "tagValue", tag) &&
               leadingInteger(tag, event.tagValue);
    }
    case EventKind::BroadcastAvatar: {
        // The image sits one level deeper than other members. A missing "data" object drops the
        // event, but a missing "image" inside it only leaves the text empty.
        const Json::Value *data = member(root, "data");
        return data != nullptr && data->isObject() && readText(*data, "image", event.text);
    }
    case EventKind::RecallMessage:
        return readText(root, "messageId", event.text) && readText(root, "accid", event.accid) &&
               readText(root, "studentId", event.studentId);
    case EventKind::NormalText:
        return readText(root, "content", event.text);
    case EventKind::FollowOne:
        // The message's own content is not looked at; the event carries this fixed text whatever
        // the peer sent.
        event.text = "1";
        return true;
    case EventKind::None:
        break;
    }
    return false;
}

// ---- Writing ----------------------------------------------------------------

// The peers compare these texts as JsonCpp's old writers make them; those
// writers are deprecated in favour of the stream builders, whose output differs.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
std::string styled(const Json::Value &value)
{
    Json::StyledWriter writer;
    return writer.write(value);
}

std::string compact(const Json::Value &value)
{
    Json::FastWriter writer;
    return writer.write(value);
}
#pragma GCC diagnostic pop

// {"data": {...}, "msgType": name}, styled.
std::string upperCaseEvent(const char *name, const Json::Value &data)
{
    // The upper-case names passed in here are not in kNames, so readClassroomMessage gives None
    // for the texts built by this function.
    Json::Value root(Json::objectValue);
    root["data"] = data;
    root["msgType"] = name;
    return styled(root);
}

std::string lowerCaseText(const char *name, const std::string &content)
{
    Json::Value root(Json::objectValue);
    root["content"] = content;
    root["msgType"] = name;
    return styled(root);
}

Json::Value uidData(const std::string &uid)
{
    Json::Value data(Json::objectValue);
    data["uid"] = uid;
    return data;
}

} // namespace

Json::Value parseOrNull(const std::string &text)
{
    // The value starts as null and is returned as parseText leaves it. Callers need no error
    // check, because member finds nothing in a null value.
    Json::Value root;
    nim_json::parseText(text, root);
    return root;
}

ClassroomEvent readClassroomMessage(const std::string &attachment)
{
    ClassroomEvent event;
    const Json::Value root = parseOrNull(attachment);
    const Json::Value *name = member(root, "msgType");
    // The name must be a string. A numeric "msgType", such as the 6 that writeStatusRecord writes,
    // leaves the kind None.
    if (name == nullptr || !name->isString())
        return event;
    event.kind = kindNamed(name->asString());
    if (event.kind == EventKind::None)
        return event;
    // A fresh event is returned because readMembers may have filled some fields before it failed,
    // and the kind is already set; returning the event as it stands would pass on a half-read
    // message as a real one.
    if (!readMembers(root, event))
        return ClassroomEvent();
    return event;
}

EventSide sideOf(EventKind kind)
{
    switch (kind) {
    case EventKind::StartRaiseHand:
    case EventKind::AcceptInvite:
    case EventKind::RejectInvite:
    case EventKind::NewInChannel:
    case EventKind::SendFlower:
        return EventSide::NamedStudent;
    case EventKind::None:
    case EventKind::NormalText:
    case EventKind::FollowOne:
    case EventKind::BroadcastAvatar:
        return EventSide::Anyone;
    // A kind not listed above falls to the teacher's side, the stricter choice: a new kind needs a
    // privileged sender until it is given another side here.
    default:
        return EventSide::Teacher;
    }
}

const char *msgTypeName(EventKind kind)
{
    // The returned pointer refers to a string literal in kNames, so it stays valid for the whole
    // run and the caller must not free it.
    for (const NameRow &row : kNames) {
        if (row.kind == kind)
            return row.name;
    }
    return "";
}

QMap<QString, QString> readMentions(const std::string &extension)
{
    QMap<QString, QString> mentions;
    const Json::Value root = parseOrNull(extension);
    const Json::Value *list = member(root, "AtaMsg");
    if (list == nullptr || !list->isArray())
        return mentions;
    for (const Json::Value &element : *list) {
        const Json::Value *id = member(element, "id");
        const Json::Value *nick = member(element, "nick");
        // An unusable element is skipped and the rest are still read. If an account occurs twice,
        // insert replaces the earlier nickname, so the last one wins.
        if (id != nullptr && id->isString() && nick != nullptr && nick->isString())
            mentions.insert(QString::fromStdString(id->asString()), QString::fromStdString(nick->asString()));
    }
    return mentions;
}

MemberExtension readMemberExtension(const std::string &extension)
{
    MemberExtension result;
    const Json::Value root = parseOrNull(extension);
    readTextIfString(root, "headIcon", result.headIcon);
    const Json::Value *role = member(root, "roleType");
    // The stored type is tested as well because isInt alone would accept the real number 2.0.
    // isInt then refuses integers beyond int, such as 3000000000; in both cases roleType stays 0.
    if (role != nullptr && (role->type() == Json::intValue || role->type() == Json::uintValue) && role->isInt())
        result.roleType = role->asInt();
    return result;
}

std::string writeNormalText(const std::string &content)
{
    return lowerCaseText("normalText", content);
}

// Peers receive the content, but readClassroomMessage does not hand it on: it gives the fixed text
// "1" for this kind.
std::string writeFollowOne(const std::string &content)
{
    return lowerCaseText("followOne", content);
}

std::string writeUpdateAnnouncement(const std::string &content)
{
    Json::Value data(Json::objectValue);
    data["content"] = content;
    return upperCaseEvent("UPDATE_ANNOUNCEMENT", data);
}

std::string writeTeacherInitiativeWheatStuResp(const std::string &teacherId, bool agree)
{
    Json::Value data(Json::objectValue);
    data["agree"] = agree;
    data["teacherid"] = teacherId;
    return upperCaseEvent("TEACHER_INITIATIVE_WHEAT_STU_RESP", data);
}

std::string writeAllowRaiseHand(const std::string &uid)
{
    return upperCaseEvent("ALLOW_RAISE_HAND", uidData(uid));
}

std::string writeRaiseHand(int raise, const std::string &uid)
{
    // Any nonzero value, negative ones included, counts as raising the hand; only 0 ends it.
    return upperCaseEvent(raise != 0 ? "RAISE_HAND" : "END_RAISE_HAND", uidData(uid));
}

std::string writeStudentWheatStatusResp(const std::string &teacherId, bool isSucc)
{
    Json::Value data(Json::objectValue);
    data["isSucc"] = isSucc;
    data["teacherid"] = teacherId;
    return upperCaseEvent("STUDENT_WHEAT_STATUS_RESP", data);
}

std::string writeTeacherInitiativeWheatStu(const std::string &uid)
{
    return upperCaseEvent("TEACHER_INITIATIVE_WHEAT_STU", uidData(uid));
}

std::string writeSendFlower()
{
    // This text names itself in "type" instead of "msgType" and carries an explicit null as
    // "data", so upperCaseEvent cannot build it.
    Json::Value root(Json::objectValue);
    root["data"] = Json::Value();
    root["type"] = "SEND_FLOWER";
    return styled(root);
}

std::string writeStatusRecord(int status, const std::string &userId, const std::string &nickName)
{
    Json::Value root(Json::objectValue);
    root["NickName"] = nickName;
    root["Status"] = status;
    root["UserId"] = userId;
    // Here "msgType" is a number, while the event texts carry a name in it.
    root["msgType"] = 6;
    return compact(root);
}

std::string writeFlagDigit(int kind)
{
    switch (kind) {
    case 2:
        return "4";
    case 3:
        return "5";
    case 4:
        return "6";
    default:
        return std::string();
    }
}

std::string writeFlagExtension(bool flag)
{
    return flag ? "true" : "false";
}

std::string writeHeartBeatRecord(const std::string &clientVer, int classId, const std::string &className,
                                 const std::string &userId)
{
    Json::Value data(Json::objectValue);
    data["classId"] = classId;
    data["className"] = className;
    data["clientType"] = 1;
    data["clientVer"] = clientVer;
    data["lineType"] = "lm";
    data["userId"] = userId;
    // The outer object uses "type" and "version" and has no "msgType", so it is built here rather
    // than by upperCaseEvent.
    Json::Value root(Json::objectValue);
    root["data"] = data;
    root["type"] = "SYS_LOG";
    root["version"] = "1.0.0";
    return styled(root);
}

std::string writeTextExtension(int roleType)
{
    Json::Value root(Json::objectValue);
    root["roleType"] = roleType;
    return compact(root);
}

std::string writeMentionExtension(const QMap<QString, QString> &mentions, int roleType)
{
    Json::Value root(Json::objectValue);
    // The first append turns the null into an array. Without mentions peers therefore get null,
    // not []; readMentions takes both as no mentions.
    Json::Value list; // stays null without mentions
    for (auto it = mentions.cbegin(); it != mentions.cend(); ++it) {
        Json::Value element(Json::objectValue);
        element["id"] = it.key().toStdString();
        element["nick"] = it.value().toStdString();
        list.append(element);
    }
    root["AtaMsg"] = list;
    root["roleType"] = roleType;
    return compact(root);
}

std::string writeNotifyExtension(const std::string &headIcon, int roleType)
{
    Json::Value root(Json::objectValue);
    root["headIcon"] = headIcon;
    root["roleType"] = roleType;
    return compact(root);
}

std::string writeEnterData(const std::string &nick, const std::string &avatar, int roleType)
{
    Json::Value root(Json::objectValue);
    // The extension is stored as a string holding JSON, not as a nested object, so its quotes are
    // escaped and a reader has to parse it a second time, as readMemberExtension does with its
    // argument. The icon thus travels twice, here and in "avatar".
    root["notify_ext"] = writeNotifyExtension(avatar, roleType);
    root["nick"] = nick;
    root["avatar"] = avatar;
    return compact(root);
}

} // namespace classroom_msg
