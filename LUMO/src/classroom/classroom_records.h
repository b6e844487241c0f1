#pragma once

// What the classroom entry reads from the web API's and the home window's
// records, and the chat-message filter's two rules (how a text travels and
// how long the send button rests).

#include <home_frame/home_records.h>
#include <lecture_hall/yb_class_room_help.h>
#include <net_gate/net_gate_helper.h>

#include <QString>

#include <list>
#include <string>

namespace classroom_records {

// The chat-room id of the entry answer: its leading decimal digits (after
// blanks and a sign), 0 when there are none or when they do not fit 64 bits.
// Real ids pass 2^31 - 1, so the whole width is kept.
qint64 chatRoomIdFromText(const std::string &text);

bool accessExpired(int permission);
bool isSpectator(int permission);

// The classroom role of a manager's role code; false for a code the school
// does not define, whose manager is left out.
bool managerRole(int roleCode, YBClassRoomHelp::MyRoleType *role);

// The IM accounts whose classroom control events count: the teacher's and the
// managers' with a defined role.
std::list<std::string> privilegedAccounts(const NetGateHelper::User_Live_Classroom_Data &data);

YBClassRoomHelp::MySelfInfo mySelfInfo(const UserInfoHelp::UserSelf &own);
YBClassRoomHelp::MyClassInfo myClassInfo(const LessonWigetHelper::DetailCourseStruct &course);
YBClassRoomHelp::MyClassTeacherData teacherData(const NetGateHelper::Live_Teacher_Info &teacher);
YBClassRoomHelp::ChatRoomMessageInfo ownMessageInfo(const UserInfoHelp::UserSelf &own, const QString &messageId);

// Seconds the send button rests after each text; 0 for no rest.
int sendInterval(const NetGateHelper::RspMsgFilterConfig &filter, bool publicClass);

// A plain IM text, or the custom text that the school's filter reads.
enum class WireForm { Plain, Custom };
WireForm wireForm(const NetGateHelper::RspMsgFilterConfig &filter, bool publicClass, const QString &text);

} // namespace classroom_records
