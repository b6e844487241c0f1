/*
 * Declares the chat-room calls of the bridge as free functions with no handle object, so the room
 * is named anew in each call that concerns one. Entry, exit, queries and kicking sit in the nested
 * ChatRoomOps namespace, while sending, member marks and room updates sit directly in
 * nim_lumoraedu. Most of the functions return void, so their callers learn nothing about success
 * from the call itself.
 */
#pragma once

// Chat-room services: the initialisation with its six standing callbacks,
// entry and exit, members and settings, and the sending functions.

#include <nim/nim_records.h>

#include <QString>
#include <QtGlobal>

#include <string>

namespace nim_lumoraedu {

namespace ChatRoomOps {
// Initialises the chat-room SDK (empty installation folder and extension) and
// registers exit, enter, send acknowledgement, received messages,
// notifications and link condition, in that order, whatever the result.
bool Init();
void Cleanup();
// Needs just the room id, whereas Enter also wants a token and the enter information. It returns
// nothing, so the two are not interchangeable.
void RequestEnter(qint64 roomId);
bool Enter(qint64 roomId, const std::string &token, const std::string &enterInfo);
void Exit(qint64 roomId);
int GetLoginState(qint64 roomId);
void GetMembersOnline(qint64 roomId, int type, qint64 timeOffset, int limit);
void GetMembersByIds(qint64 roomId, const std::list<std::string> &ids);
void GetRoomInfo(qint64 roomId);
void GetMsgHistoryOnline(qint64 roomId, qint64 startTimetag, int limit);
void KickMember(qint64 roomId, const std::string &accid, const std::string &notifyExt);
// The text comes in as const and the return type is void, so a caller cannot expect the replaced
// text back from this call.
void MessageFilter(const std::string &text, const std::string &replaceStr, const std::string &libName);
std::string GetUuid();
} // namespace ChatRoomOps

// Sending functions; the room id comes first.
void SendRoomMsg(qint64 roomId, const std::string &msgJson);
void SendRoomTextMsg(qint64 roomId, const std::string &text, const std::string &ext, const std::string &clientMsgId);
void SendRoomPlainTextMsg(qint64 roomId, const std::string &text, const std::string &clientMsgId);
void SendRoomCustomMsg(qint64 roomId, const std::string &attachment);
void SendNormalTextMsg(qint64 roomId, const std::string &text, const std::string &clientMsgId);
void SendFollowOneMsg(qint64 roomId, const std::string &text, const std::string &clientMsgId);
void SendUpdateAnnouncementMsg(qint64 roomId, std::string content);
void SendTeacherInitiativeWheatStuRespMsg(qint64 roomId, std::string teacherid, bool agree);
void SendAllowRaiseHandMsg(qint64 roomId, std::string uid);
void SendRaiseHandMsg(qint64 roomId, int raise, std::string uid);
void SendStudentWheatStatusRespMsg(qint64 roomId, std::string teacherid, bool isSucc);
void SendTeacherInitiativeWheatStuMsg(qint64 roomId, std::string uid);
void SendFlowerMsg(qint64 roomId);
void SendStatusMsg(qint64 roomId, int status, std::string userId, std::string nickName);
void SendFlagDigitMsg(qint64 roomId, int kind, bool flag);
// Hands the record back as a string, unlike the void Send functions above it, so the caller
// decides what happens to it.
std::string BuildHeartBeatRecord(qint64 roomId, std::string clientVer, int classId, std::string className,
                                 std::string userId);
void UploadRoomImage(qint64 roomId, QString filePath);
void SetMemberAttribute(qint64 roomId, const nim_chatroom::ChatRoomSetMemberAttributeParameters &params);
// This function and the next two share one shape, an account and a bool: the direction of the
// change rests on `set`, and no separate function for undoing it is declared.
void SetMemberBlack(qint64 roomId, std::string account, bool set);
void SetMemberMute(qint64 roomId, std::string account, bool set);
void SetMemberNormal(qint64 roomId, std::string account, bool set);
void TempMuteMember(qint64 roomId, const std::string &account, qint64 duration, bool notify,
                    const std::string &notifyExt);
void UpdateRoomInfo(qint64 roomId, const nim_chatroom::ChatRoomInfo &info, bool notify, const std::string &notifyExt);

} // namespace nim_lumoraedu
