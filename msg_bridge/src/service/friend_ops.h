#pragma once

// Friend services and the friend-profile cache.

#include <nim/nim_records.h>

#include <list>
#include <optional>
#include <string>

namespace nim_lumoraedu {

namespace FriendOps {
void Init();
void RegChangeCallback();
void UnregCallbacks();
bool RequestFriend(const std::string &accid, nim::NIMVerifyType verifyType, const std::string &msg);
bool DeleteFriend(const std::string &accid);
bool UpdateFriend(const nim::FriendProfile &profile);
void GetFriendList();
void GetFriendProfile(const std::string &accid);

bool ParseFriendAddEvent(const nim::FriendChangeEvent &event, nim::FriendAddEvent &out);
bool ParseFriendDelEvent(const nim::FriendChangeEvent &event, nim::FriendDelEvent &out);
bool ParseFriendProfileUpdateEvent(const nim::FriendChangeEvent &event, nim::FriendProfileUpdateEvent &out);
bool ParseFriendProfileSyncEvent(const nim::FriendChangeEvent &event, nim::FriendProfileSyncEvent &out);

// The process-wide friend-profile cache. One mutex guards it; readers get
// copies, never pointers into the list.
std::optional<nim::FriendProfile> FindCachedFriend(std::string accid);
bool IsCachedFriend(const std::string &accid);
void AddCachedFriend(const nim::FriendProfile &profile);
bool UpdateCachedFriend(const nim::FriendProfile &profile);
bool EraseCachedFriend(std::string accid);
// Sets the alias of a cached friend (marking it present) and returns the
// whole record as it was before; nothing when the account is not cached.
std::optional<nim::FriendProfile> SetCachedFriendAlias(const std::string &accid, const std::string &alias);
std::list<nim::FriendProfile> CachedFriends();
// Alias changes waiting for their answer, oldest first: a failed answer puts
// the previous alias (and its presence mark) back, unless the cached alias
// changed again meanwhile.
void RememberAliasChange(const nim::FriendProfile &before, const std::string &alias);
void SettleAliasChange(bool succeeded);
// Undoes a remembered change whose request the SDK refused at once.
void CancelAliasChange(const nim::FriendProfile &before, const std::string &alias);
// For tests: empties the cache.
void ClearCacheForTesting();
} // namespace FriendOps

} // namespace nim_lumoraedu
