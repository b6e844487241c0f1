#pragma once

// User (name-card) services and the name-card cache.

#include <msg_bridge/im_help.h>

#include <nim/nim_records.h>

#include <list>
#include <optional>
#include <string>

namespace nim_lumoraedu {

namespace UserOps {
void Init();
void RegNameCardChangedCallback();
void UnregCallbacks();
bool GetFriendNameCards(const std::list<std::string> &accids);
bool GetNewFriendNameCard(const std::string &accid);
bool GetUserNameCards(const std::list<std::string> &accids);
bool GetLocalUserNameCards(const std::list<std::string> &accids);
bool GetUserNameCardOnce(const std::string &accid);
bool GetChatRoomTeacherNameCard(const std::string &accid);
bool GetChatRoomMemberNameCard(const std::string &accid);
bool GetChatRoomMemberNameCards(const std::list<std::string> &accids);
bool GetStrangerNameCard(const std::string &accid);
bool GetSysMsgSenderNameCard(const std::string &accid);
bool GetSysMsgSenderNameCards(const std::list<std::string> &accids);
bool GetSessionSenderNameCard(const std::string &accid);
bool GetTeamMemberNameCards(const std::list<std::string> &accids);
bool SetBlack(const std::string &accid, bool set);
bool SetMute(const std::string &accid, bool set);
bool UpdateMyNameCard(const nim::UserNameCard &card);

// The process-wide name-card cache. One mutex guards it; readers get copies.
void AddCachedNameCard(const nim::UserNameCard &card);
std::optional<nim::UserNameCard> FindCachedNameCard(std::string accid);
bool EraseCachedNameCard(std::string accid);
// For tests: empties the cache.
void ClearCacheForTesting();

// The name-card conversion into the main program's record.
IM_help::UserInfo ToUserInfo(const nim::UserNameCard &card);
} // namespace UserOps

} // namespace nim_lumoraedu
