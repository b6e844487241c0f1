#pragma once

// Session, system-message, team and data-sync services.

#include <nim/nim_records.h>

#include <QtGlobal>

#include <string>

namespace nim_lumoraedu {

namespace SessionOps {
void Init();
void RegChangeCallback();
void UnregCallbacks();
void QueryAllRecentSessions();
bool DeleteRecentSession(nim::NIMSessionType type, const std::string &id);
void DeleteAllRecentSessions();
bool SetUnreadCountZero(nim::NIMSessionType type, const std::string &id);
} // namespace SessionOps

namespace SysMsgOps {
void Init();
void RegCustomNotificationAckCallback();
void RegSysmsgCallback();
void UnregCallbacks();
bool QueryMsg(int limit, qint64 time);
bool Delete(qint64 msgId);
void DeleteAll();
void QueryUnreadCount();
void ReadAll();
bool SetStatus(qint64 msgId, int status);
void SendCustomNotification(const nim::SysMessage &msg);
// A custom notification to `receiver` with `content`.
nim::SysMessage CreateCustomNotification(const std::string &receiver, const std::string &content);
} // namespace SysMsgOps

namespace TeamOps {
void Init();
void RegTeamEventCallback();
void UnregCallbacks();
void QueryAllMyTeamsInfo();
} // namespace TeamOps

namespace DataSyncOps {
void RegCompleteCallback();
} // namespace DataSyncOps

} // namespace nim_lumoraedu
