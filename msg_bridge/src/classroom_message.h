#pragma once

// The classroom's custom chat-room messages (message type 100) and the small
// JSON texts that travel beside chat-room messages: what a received attachment
// means, and the exact texts this client writes.
//
// Everything here is pure: no SDK, no signals, no state. Peer JSON is read with
// a type test before every access, so a message that cannot be read whole
// yields no event at all and nothing throws.

#include <QMap>
#include <QString>

#include <cstdint>
#include <string>

namespace Json {
class Value;
}

namespace classroom_msg {

// Parses a text from another client; a text that does not parse (also one
// JsonCpp refuses by throwing, such as one nested too deep) gives null.
Json::Value parseOrNull(const std::string &text);

enum class EventKind {
    None,
    AllowSendPicture,
    AllowRaiseHand,
    AllowJoinQQGroup,
    AllowShowSysNotice,
    StartRaiseHand,
    AgreeRaiseHand,
    AcceptInvite,
    RejectInvite,
    NewOutChannel,
    KickOutOfChannel,
    InviteJoinInChannel,
    NewInChannel,
    MixStreamFail,
    PushStreamFail,
    SendFlower,
    ClassStart,
    ClassOver,
    MoreThanTwoHours,
    ClassMute,
    UpdateAnnouncement,
    UserTag,
    BroadcastAvatar,
    RecallMessage,
    NormalText,
    FollowOne,
};

// One read attachment. Only the members of its kind are filled.
struct ClassroomEvent
{
    EventKind kind = EventKind::None;
    bool flag = false;     // "allow", "mute", "outRoom"
    std::string accid;     // "accid" ("accId" for a user tag)
    std::string nickname;  // "nickname" ("nickName" for a class start)
    std::string headIcon;  // "headIcon"
    std::string text;      // announcement, normal text, avatar image, recalled message id
    std::string studentId; // recall: the student whose message is recalled
    int publishType = 0;
    int64_t publishUser = 0;
    int64_t courseId = 0;
    int tagValue = 0;
};

// Reads one attachment; kind None when it names no known event or cannot be
// read whole.
ClassroomEvent readClassroomMessage(const std::string &attachment);

// Who may raise an event: the teacher's side (creator, managers, named
// teachers), the student the event names, or anyone (plain texts and events
// whose subject is the sender itself).
enum class EventSide { Anyone, Teacher, NamedStudent };
EventSide sideOf(EventKind kind);

// The name of an event kind as it travels in "msgType" (empty for None).
const char *msgTypeName(EventKind kind);

// Mentions of a chat-room text's extension: account to nickname, from the
// "AtaMsg" elements whose "id" and "nick" are both strings. Empty when the
// extension is no such object.
QMap<QString, QString> readMentions(const std::string &extension);

// "headIcon" (only a string) and "roleType" (only an integer) of a member's or
// a member-entered notification's extension.
struct MemberExtension
{
    std::string headIcon;
    int roleType = 0;
};
MemberExtension readMemberExtension(const std::string &extension);

// Writers. Styled texts are JsonCpp's styled writer's output, compact ones its
// fast writer's (both end in a newline); members come out in key order.
std::string writeNormalText(const std::string &content);
std::string writeFollowOne(const std::string &content);
std::string writeUpdateAnnouncement(const std::string &content);
std::string writeTeacherInitiativeWheatStuResp(const std::string &teacherId, bool agree);
std::string writeAllowRaiseHand(const std::string &uid);
std::string writeRaiseHand(int raise, const std::string &uid);
std::string writeStudentWheatStatusResp(const std::string &teacherId, bool isSucc);
std::string writeTeacherInitiativeWheatStu(const std::string &uid);
std::string writeSendFlower();
std::string writeStatusRecord(int status, const std::string &userId, const std::string &nickName);
// The bare digit text of a flag kind ("4", "5", "6" for 2, 3, 4; else empty)
// and its extension ("true" / "false").
std::string writeFlagDigit(int kind);
std::string writeFlagExtension(bool flag);
std::string writeHeartBeatRecord(const std::string &clientVer, int classId, const std::string &className,
                                 const std::string &userId);

// Text-message extensions: {"roleType": n}, and with mentions
// {"AtaMsg": [{"id", "nick"}...] or null, "roleType": n}.
std::string writeTextExtension(int roleType);
std::string writeMentionExtension(const QMap<QString, QString> &mentions, int roleType);

// The enter data's "notify_ext" text {"headIcon", "roleType"} and the whole
// enter data {"avatar", "nick", "notify_ext"}, both compact.
std::string writeNotifyExtension(const std::string &headIcon, int roleType);
std::string writeEnterData(const std::string &nick, const std::string &avatar, int roleType);

} // namespace classroom_msg
