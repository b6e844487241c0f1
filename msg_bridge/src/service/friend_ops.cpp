/*
 * Forwards friend requests to the SDK and unpacks each result struct into the plain arguments of a
 * FriendCallback handler. Apart from that it keeps a process-wide list of friend profiles and a
 * queue of alias changes that still await an answer. An alias change runs through
 * SetCachedFriendAlias, whose returned record goes to RememberAliasChange; then SettleAliasChange
 * takes the answer, or CancelAliasChange undoes a refused request. The SDK wrappers do not touch
 * the cache themselves, so keeping both in step is up to the callers.
 */
#include "service/friend_ops.h"

#include "callback/friend_callback.h"

#include <nim/nim_sdk.h>

#include <mutex>

namespace nim_lumoraedu {

namespace FriendOps {

namespace {

// One optimistic alias edit: the record as it was before, and the alias written over it. Both are
// needed, since a rollback must check that the new alias is still in place before restoring the
// old one.
struct AliasChange
{
    nim::FriendProfile before;
    std::string alias;
};

// The mutex covers both lists, because settling or cancelling a change reads the queue and edits a
// profile in one step.
struct Cache
{
    std::mutex mutex;
    std::list<nim::FriendProfile> profiles;
    std::list<AliasChange> aliasChanges;
};

// A function-local static is built on first use, and C++ guarantees that concurrent first calls
// construct it once.
Cache &cache()
{
    static Cache instance;
    return instance;
}

// The caller must already hold the mutex and may use the iterator only while holding it. The
// search is linear and yields end() for an unknown account, which must be checked before
// dereferencing.
std::list<nim::FriendProfile>::iterator findLocked(Cache &c, const std::string &accid)
{
    for (auto it = c.profiles.begin(); it != c.profiles.end(); ++it) {
        if (it->GetAccId() == accid)
            return it;
    }
    return c.profiles.end();
}

void resCode(void (*callback)(nim::NIMResCode), const nim_api::ResCodeResult &r)
{
    callback(r.res_code);
}

} // namespace

void Init()
{
    RegChangeCallback();
}

void RegChangeCallback()
{
    nim::Friend::RegChangeCb(&FriendCallback::OnFriendChangeCallBack);
}

void UnregCallbacks()
{
    nim::Friend::UnregChangeCb();
}

bool RequestFriend(const std::string &accid, nim::NIMVerifyType verifyType, const std::string &msg)
{
    // The returned bool is the SDK's answer to the call itself; the result code reaches
    // OnFriendRequestCallBack separately. Delete and Update work the same way.
    return nim::Friend::Request(accid, verifyType, msg, [](const nim_api::ResCodeResult &r) {
        resCode(&FriendCallback::OnFriendRequestCallBack, r);
    });
}

bool DeleteFriend(const std::string &accid)
{
    return nim::Friend::Delete(
        accid, [](const nim_api::ResCodeResult &r) { resCode(&FriendCallback::OnFriendDeleteCallBack, r); });
}

bool UpdateFriend(const nim::FriendProfile &profile)
{
    return nim::Friend::Update(
        profile, [](const nim_api::ResCodeResult &r) { resCode(&FriendCallback::OnFriendUpdateCallBack, r); });
}

void GetFriendList()
{
    nim::Friend::GetList(
        [](const nim_api::FriendListResult &r) { FriendCallback::OnGetAllFriendListCallBack(r.res_code, r.profiles); });
}

void GetFriendProfile(const std::string &accid)
{
    nim::Friend::GetFriendProfile(accid, [](const nim_api::FriendProfileResult &r) {
        FriendCallback::OnGetFriendProfileCallBack(r.accid, r.profile);
    });
}

bool ParseFriendAddEvent(const nim::FriendChangeEvent &event, nim::FriendAddEvent &out)
{
    return nim::Friend::ParseFriendAddEvent(event, out);
}

bool ParseFriendDelEvent(const nim::FriendChangeEvent &event, nim::FriendDelEvent &out)
{
    return nim::Friend::ParseFriendDelEvent(event, out);
}

bool ParseFriendProfileUpdateEvent(const nim::FriendChangeEvent &event, nim::FriendProfileUpdateEvent &out)
{
    return nim::Friend::ParseFriendProfileUpdateEvent(event, out);
}

bool ParseFriendProfileSyncEvent(const nim::FriendChangeEvent &event, nim::FriendProfileSyncEvent &out)
{
    return nim::Friend::ParseFriendProfileSyncEvent(event, out);
}

std::optional<nim::FriendProfile> FindCachedFriend(std::string accid)
{
    Cache &c = cache();
    std::lock_guard<std::mutex> lock(c.mutex);
    auto it = findLocked(c, accid);
    if (it == c.profiles.end())
        return std::nullopt;
    // The copy is made while the lock is still held, so later edits of the cache cannot reach the
    // caller's record.
    return *it;
}

bool IsCachedFriend(const std::string &accid)
{
    return FindCachedFriend(accid).has_value();
}

// An account already in the list keeps its stored profile and the new one is dropped, which
// preserves one entry per account. Use UpdateCachedFriend to overwrite.
void AddCachedFriend(const nim::FriendProfile &profile)
{
    Cache &c = cache();
    std::lock_guard<std::mutex> lock(c.mutex);
    if (findLocked(c, profile.GetAccId()) == c.profiles.end())
        c.profiles.push_back(profile);
}

// Replaces or inserts. False does not mean failure: it tells the caller that the account was not
// cached before and has now been added.
bool UpdateCachedFriend(const nim::FriendProfile &profile)
{
    Cache &c = cache();
    std::lock_guard<std::mutex> lock(c.mutex);
    auto it = findLocked(c, profile.GetAccId());
    if (it == c.profiles.end()) {
        c.profiles.push_back(profile);
        return false;
    }
    *it = profile;
    return true;
}

// Alias changes queued for the account stay queued, so their answers still pair up;
// SettleAliasChange then finds no profile and restores nothing.
bool EraseCachedFriend(std::string accid)
{
    Cache &c = cache();
    std::lock_guard<std::mutex> lock(c.mutex);
    auto it = findLocked(c, accid);
    if (it == c.profiles.end())
        return false;
    c.profiles.erase(it);
    return true;
}

std::optional<nim::FriendProfile> SetCachedFriendAlias(const std::string &accid, const std::string &alias)
{
    Cache &c = cache();
    std::lock_guard<std::mutex> lock(c.mutex);
    auto it = findLocked(c, accid);
    if (it == c.profiles.end())
        return std::nullopt;
    // The copy must precede SetAlias, as it is the state a rollback returns to.
    nim::FriendProfile before = *it;
    it->SetAlias(alias);
    return before;
}

std::list<nim::FriendProfile> CachedFriends()
{
    Cache &c = cache();
    std::lock_guard<std::mutex> lock(c.mutex);
    return c.profiles;
}

void RememberAliasChange(const nim::FriendProfile &before, const std::string &alias)
{
    Cache &c = cache();
    std::lock_guard<std::mutex> lock(c.mutex);
    c.aliasChanges.push_back(AliasChange{before, alias});
}

// Answers carry no account here, so they are matched by position: the oldest queued change takes
// the next answer. Calls must therefore come in the order in which the changes were remembered.
// For example, if "A" became "B" and the request fails, "A" returns; if the cache meanwhile holds
// "C", it differs from "B" and stays.
void SettleAliasChange(bool succeeded)
{
    Cache &c = cache();
    std::lock_guard<std::mutex> lock(c.mutex);
    if (c.aliasChanges.empty())
        return;
    // Copied rather than referenced, because pop_front destroys the element.
    const AliasChange change = c.aliasChanges.front();
    c.aliasChanges.pop_front();
    // The entry is removed on success too; otherwise the next answer would be paired with this
    // finished change.
    if (succeeded)
        return;
    auto it = findLocked(c, change.before.GetAccId());
    if (it == c.profiles.end() || it->alias_ != change.alias)
        return;
    it->alias_ = change.before.alias_;
    it->value_available_flag_ = change.before.value_available_flag_;
}

void CancelAliasChange(const nim::FriendProfile &before, const std::string &alias)
{
    Cache &c = cache();
    std::lock_guard<std::mutex> lock(c.mutex);
    // Searches from the newest end, because an equal change queued earlier may still await its own
    // answer. With x to "B", y to "C", x to "B" in the queue, cancelling x to "B" removes the
    // third entry and leaves the first.
    for (auto it = c.aliasChanges.rbegin(); it != c.aliasChanges.rend(); ++it) {
        if (it->before.GetAccId() == before.GetAccId() && it->alias == alias) {
            // A reverse iterator's base() points one element past it in forward order, so the step
            // by std::next is what makes erase hit the matched element. The loop must end here,
            // since erasing invalidates the iterator.
            c.aliasChanges.erase(std::next(it).base());
            break;
        }
    }
    auto it = findLocked(c, before.GetAccId());
    // Runs whether or not a queued entry was found, but leaves an alias that has been changed
    // again untouched.
    if (it != c.profiles.end() && it->alias_ == alias) {
        it->alias_ = before.alias_;
        it->value_available_flag_ = before.value_available_flag_;
    }
}

void ClearCacheForTesting()
{
    Cache &c = cache();
    std::lock_guard<std::mutex> lock(c.mutex);
    c.profiles.clear();
    c.aliasChanges.clear();
}

} // namespace FriendOps

} // namespace nim_lumoraedu
