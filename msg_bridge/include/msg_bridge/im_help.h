#pragma once

// The records the IM bridge hands to the main program: plain structures,
// copied by value, strings in UTF-8.

#include <QMetaType>
#include <QtGlobal>

#include <string>

namespace IM_help {

// A user's name card.
struct UserInfo
{
    std::string accid;
    std::string nickname;
    std::string iconUrl;
    std::string signature;
    int gender = 0;
    std::string reserved; // never filled by the bridge
    std::string email;
    std::string birth;
    std::string mobile;

    bool operator==(const UserInfo &o) const
    {
        return accid == o.accid && nickname == o.nickname && iconUrl == o.iconUrl && signature == o.signature &&
               gender == o.gender && reserved == o.reserved && email == o.email && birth == o.birth &&
               mobile == o.mobile;
    }
};

// A member of the current chat room.
struct ClassRoomMemberInfo
{
    std::string accid;
    std::string nick;
    std::string headIcon;
    int memberType = 0; // member lists: the service's type; member-entered notices: -1 muted, else 0
    int roleType = 0;   // "roleType" of the member's extension
    bool isFriend = false;

    bool operator==(const ClassRoomMemberInfo &o) const
    {
        return accid == o.accid && nick == o.nick && headIcon == o.headIcon && memberType == o.memberType &&
               roleType == o.roleType && isFriend == o.isFriend;
    }
};

// A private message (received, or a page of history).
struct IMMsg
{
    int sessionType = 0;
    std::string receiverId;
    std::string senderId;
    qint64 timetag = 0;
    std::string content;
    int messageType = 0;
    std::string attach;
    std::string clientMsgId;
    std::string talkId;
    std::string senderNick;
    bool isFailed = false; // history only: the message failed to send

    bool operator==(const IMMsg &o) const
    {
        return sessionType == o.sessionType && receiverId == o.receiverId && senderId == o.senderId &&
               timetag == o.timetag && content == o.content && messageType == o.messageType && attach == o.attach &&
               clientMsgId == o.clientMsgId && talkId == o.talkId && senderNick == o.senderNick &&
               isFailed == o.isFailed;
    }
};

// How a room event reached the client: the time the server gave its message
// (the archive's time, or a delay stamp; 0 when the server gave none, as for
// a live message) and whether it was read back from the room's archive after
// an entry: history, never news about the room as it is now.
struct RoomEventStamp
{
    qint64 serverTimeMs = 0;
    bool readBack = false;
};

// The service's result code of a friend request, deletion or alias change.
enum YBIMResCode : int { YBIMResSuccess = 200 };

// The chat-room link condition, the service's value unchanged.
enum NIMChatRoomLinkCondition : int {
    kNIMChatRoomLinkConditionAlive = 0,
    kNIMChatRoomLinkConditionDeadAndRetry = 1,
    kNIMChatRoomLinkConditionDead = 2,
};

} // namespace IM_help

// The sender header of a received chat-room message.
struct MessageInfo
{
    std::string fromAccid;
    std::string fromNick;
    std::string fromHeadIcon;
    std::string messageId;

    bool operator==(const MessageInfo &o) const
    {
        return fromAccid == o.fromAccid && fromNick == o.fromNick && fromHeadIcon == o.fromHeadIcon &&
               messageId == o.messageId;
    }
};

Q_DECLARE_METATYPE(IM_help::RoomEventStamp)
