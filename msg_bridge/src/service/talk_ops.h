/*
 * Declares two groups of functions: TalkOps for building, sending and receiving private messages,
 * and MsgLogOps for querying and changing the message log. Sending is a two-step path, first a
 * Create function and then SendMsg, with the callbacks registered beforehand through Init.
 */
#pragma once

// Private-message and message-log services.

#include <nim/nim_records.h>

#include <QtGlobal>

#include <string>

namespace nim_lumoraedu {

namespace TalkOps {
// Performs the three registrations declared below, so calling them separately is needed only to
// set one anew.
void Init();
void RegAckCallback();
void RegReceiveCallback();
void RegReceiveMsgsCallback();
void UnregCallbacks();
void SendMsg(const nim::IMMessage &msg);
void StopSendMsg(const std::string &clientMsgId, nim::NIMMessageType type);
void KeepUnsentMsg(const nim::IMMessage &msg);
// Omitting `timetag` passes 0 on to the SDK; the default belongs to this declaration, not to the
// definition.
nim::IMMessage CreateTextMessage(const std::string &receiver, nim::NIMSessionType type, const std::string &clientMsgId,
                                 const std::string &content, const nim::MessageSetting &setting, qint64 timetag = 0);
nim::IMMessage CreateImageMessage(const std::string &receiver, nim::NIMSessionType type, const std::string &clientMsgId,
                                  const nim::IMImage &image, const std::string &filePath,
                                  const nim::MessageSetting &setting, qint64 timetag = 0);
bool ParseImageAttach(const nim::IMMessage &msg, nim::IMImage &image);
} // namespace TalkOps

namespace MsgLogOps {
// Takes one anchor time, while the online query takes a time range, an end message id, a direction
// and a save flag.
bool QueryMsg(const std::string &id, nim::NIMSessionType type, int limit, qint64 anchorTime);
bool QueryMsgOnline(const std::string &id, nim::NIMSessionType type, int limit, qint64 fromTime, qint64 endTime,
                    qint64 endMsgId, bool reverse, bool needSave);
void BatchStatusRead(const std::string &id, nim::NIMSessionType type);
void BatchStatusDelete(const std::string &id, nim::NIMSessionType type, const std::string &jsonExtension);
bool DeleteMsg(const std::string &id, nim::NIMSessionType type, const std::string &msgId);
} // namespace MsgLogOps

} // namespace nim_lumoraedu
