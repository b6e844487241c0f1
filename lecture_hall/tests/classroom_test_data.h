#pragma once

// The small records the classroom's tests and screenshot programs fill the
// window with: members, on-microphone entries and chat rows.
#include <lecture_hall/yb_class_room_help.h>

#include <QString>

namespace classroom_test {

inline YBClassRoomHelp::ClassRoomMember member(const QString &accid, const QString &nick, int role = 0,
                                               bool muted = false)
{
    YBClassRoomHelp::ClassRoomMember m;
    m.accid = accid;
    m.nick = nick;
    m.role = role;
    m.muted = muted;
    return m;
}

inline YBClassRoomHelp::WheatListStruct wheat(const QString &accid, const QString &nick, int status)
{
    YBClassRoomHelp::WheatListStruct w;
    w.accid = accid;
    w.nickname = nick;
    w.status = status;
    return w;
}

inline YBClassRoomHelp::ChatRoomMsgStruct chatRow(int type, const QString &content, const QString &nick = QString(),
                                                  const QString &accid = QString())
{
    YBClassRoomHelp::ChatRoomMsgStruct msg;
    msg.type = type;
    msg.content = content;
    msg.nick = nick;
    msg.accid = accid;
    return msg;
}

} // namespace classroom_test
