#pragma once

// The plain records and enums that travel between the main program and the
// classroom, and between the classroom's own classes. They are value types:
// copied on every hand-over, never shared by pointer across the library
// boundary, so both sides compile this one header and keep one shape.

#include <widget_kit/slider_position.h>

#include <QMap>
#include <QString>

namespace YBClassRoomHelp {

// The own user in the classroom.
struct MySelfInfo
{
    QString accid;       // own IM account id (the user id as decimal text)
    QString nickname;    // shown on own chat rows and the flower line
    QString headImage;   // not read by the classroom
    QString displayName; // fallback name of own chat rows
    QString gender;      // not read
    int reserved = 0;    // not read
};

// The class that was entered.
struct MyClassInfo
{
    qint64 classId = 0; // the entered course's id
    QString title;
    QString coverUrl;
    QString reserved1;
    QString reserved2;
    QString mainTeacher;
    qint64 chapterId = 0; // second number of share links
    QString currentChapter;
    qint64 chatRoomId = 0;
    int liveState = 0;
    bool isOpenClass = false;
    bool isFinished = false;
    int scheduleId = -1; // -1: no period in the title
    QString period;
};

// The teacher of the running class.
struct MyClassTeacherData
{
    bool teacherPresent = false;
    QString teacherAccid;
    QString teacherNick;
    QString teacherHeadIcon;
    QString reserved;
};

// One chat-room member.
struct ClassRoomMember
{
    QString accid; // key of the member list
    QString nick;  // sort and search key
    QString reserved1;
    QString headIcon;
    QString reserved2;
    int role = 0; // a MyRoleType value; negative: the member enters muted
    bool allMuted = false;
    bool muted = false;
    bool isFriend = false;
    bool isMySelf = false;
    bool reserved3 = false;
    int reserved4 = 0;
    int nickColour = 0; // colour index 0..7 of the nickname
};

// One entry of the raise-hand / on-microphone list.
struct WheatListStruct
{
    QString headIcon;
    QString reserved1;
    QString accid;
    QString nickname;
    int status = 0; // 0 waiting, 1 connecting, 2 failed, 3 talking, 4 ended, 5 other
    bool reserved2 = false;
};

// The sender header of a received chat-room message.
struct ChatRoomMessageInfo
{
    QString fromAccid;
    QString fromNick;
    QString fromHeadIcon;
    QString messageId;
    bool isMine = false;
};

// One row of the classroom chat list.
struct ChatRoomMsgStruct
{
    QString accid;
    QString nick;
    QString headIcon;
    QString fallbackName; // shown for text and mention rows when nick is empty
    QString content;
    QString messageId;             // the recall key
    int type = 0;                  // a MsgType value
    QMap<QString, QString> extend; // mention rows: account id -> nickname
    int reserved1 = 0;
    bool reserved2 = false;
    bool isGif = false;
};

// Member role; members are listed in descending role value.
enum MyRoleType {
    ROLE_STUDENT = 0,
    ROLE_SUPERVISOR = 1,
    ROLE_ASSISTANT = 2,
    ROLE_TEACHER = 3,
    ROLE_LIVE_TEACHER = 4,
};

// Lesson status, which selects the page of the video side.
enum CLASSROOMHINTCOURSE {
    COURSE_TEACHER_ABSENT = 0,
    COURSE_NOT_IN_CLASS_TIME = 1,
    COURSE_PLAYING = 2,
    COURSE_STATUS_3 = 3,
    COURSE_PLAY_FAILED = 4,
    COURSE_STATUS_5 = 5,
    COURSE_POOR_NETWORK = 6,
    COURSE_LOADING = 7,
    COURSE_REFRESHING = 8,
};

// How a text given with setClassRoomRecError is shown (hint, chat notice row,
// both or not at all); 0 to 5 follow the chat room's exit reasons.
enum CHATROOMEXITCODE {
    EXIT_HINT_ONLY = 0,
    EXIT_ROOM_DISSOLVED = 1,
    EXIT_KICKED = 2,
    EXIT_LOGGED_IN_ELSEWHERE = 3,
    EXIT_DROPPED = 4,
    EXIT_BLACKLIST = 5,
    EXIT_UNUSED_6 = 6,
    EXIT_REQUEST_RESULT = 7,
    EXIT_ANNOUNCEMENT_CHANGED = 8,
    EXIT_UNUSED_9 = 9,
    EXIT_INVITE_FAILED = 10,
    EXIT_MIC_FAILED = 11,
    EXIT_UNUSED_12 = 12,
    EXIT_NOTICE_13 = 13,
};

// Kind of a video-client result.
enum PalyErrorCode {
    PLAY_START = 0,
    PLAY_STOP = 1,
    PUBLISH_START = 2,
    PUBLISH_STOP = 3,
};

// Type of a chat row; 4 is not used.
enum MsgType {
    MSG_TEXT = 0,
    MSG_PICTURE = 1,
    MSG_FLOWER = 2,
    MSG_NOTICE = 3,
    MSG_MENTION = 5,
};

} // namespace YBClassRoomHelp
