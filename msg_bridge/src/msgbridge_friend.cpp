// MsgBridge: friends and name cards.

#include "msg_bridge/msg_bridge.h"

#include "service/friend_ops.h"
#include "service/login_ops.h"
#include "service/user_ops.h"

#include <journal_core/journal_core.h>

using namespace nim_lumoraedu;

namespace {

// Friends' name cards are asked for in batches of this many accounts.
constexpr int kNameCardBatch = 150;

} // namespace

// False without a login means that nothing was asked for. After that check the result is whatever
// RequestFriend returns, and the answer code is passed on separately by
// slot_FriendRequestCallBack.
bool MsgBridge::Friend_FriendAdd(const std::string &accid)
{
    JLOG_DEBUG("Friend_FriendAdd: account_id_={}", accid);
    if (!LoginOps::IsLoggedIn())
        return false;
    return FriendOps::RequestFriend(accid, nim::kNIMVerifyTypeAdd, std::string());
}

bool MsgBridge::Friend_FriendDelete(const std::string &accid)
{
    JLOG_DEBUG("Friend_FriendDelete: account_id_={}", accid);
    if (!LoginOps::IsLoggedIn())
        return false;
    return FriendOps::DeleteFriend(accid);
}

// The new alias goes into the cache first and is then sent to the service. The profile as it was
// before the change is held throughout, so that a request that could not be sent can be taken
// back. False covers an unknown friend, a missing login and a failed send alike.
bool MsgBridge::Friend_ChangeFriendAlias(const std::string &accid, std::string &alias)
{
    JLOG_DEBUG("Friend_ChangeFriendAlias: accid={}", accid);
    if (!FriendOps::IsCachedFriend(accid))
        return false;
    if (!LoginOps::IsLoggedIn())
        return false;
    // This call both writes the new alias to the cache and returns the earlier profile. When it
    // returns nothing there is no earlier state to go back to, so the method stops before anything
    // is remembered or sent.
    const std::optional<nim::FriendProfile> before = FriendOps::SetCachedFriendAlias(accid, alias);
    if (!before)
        return false;
    // Working on a copy keeps the other profile fields as they were and leaves the earlier profile
    // intact for CancelAliasChange below.
    nim::FriendProfile updated = *before;
    updated.SetAlias(alias);
    // Remembered before the request so that even a quick answer finds it.
    FriendOps::RememberAliasChange(*before, alias);
    const bool sent = FriendOps::UpdateFriend(updated);
    // The same pair of values that was remembered is handed back here, so the cancel can be
    // matched to this change and not to another one for the same friend.
    if (!sent)
        FriendOps::CancelAliasChange(*before, alias);
    return sent;
}

// Answered from the cache, so no login is needed. On false the caller's alias string is left
// untouched.
bool MsgBridge::Friend_GetFriendAlias(const std::string &accid, std::string &alias)
{
    const std::optional<nim::FriendProfile> profile = FriendOps::FindCachedFriend(accid);
    if (!profile)
        return false;
    alias = profile->GetAlias();
    return true;
}

// GetFriendList returns nothing, so true says only that the request was handed on, not that a list
// will arrive.
bool MsgBridge::Friend_GetFriendList()
{
    JLOG_DEBUG("Friend_GetFriendList:");
    if (!LoginOps::IsLoggedIn())
        return false;
    FriendOps::GetFriendList();
    return true;
}

std::optional<nim::FriendProfile> MsgBridge::Friend_GetFriendProfileFromFriendList(std::string accid)
{
    return FriendOps::FindCachedFriend(accid);
}

void MsgBridge::slot_FriendRequestCallBack(nim::NIMResCode res_code)
{
    JLOG_DEBUG("slot_FriendRequestCallBack:");
    // The code is carried over by its number, so listeners read it correctly only while both enums
    // use the same values. The delete and update slots below depend on this too.
    emit signal_FriendAdd(static_cast<IM_help::YBIMResCode>(res_code));
}

void MsgBridge::slot_FriendDeleteCallBack(nim::NIMResCode res_code)
{
    JLOG_DEBUG("slot_FriendDeleteCallBack:");
    emit signal_FriendDelete(static_cast<IM_help::YBIMResCode>(res_code));
}

void MsgBridge::slot_FriendUpdateCallBack(nim::NIMResCode res_code)
{
    JLOG_DEBUG("slot_FriendUpdateCallBack:");
    emit signal_FriendUpdate(static_cast<IM_help::YBIMResCode>(res_code));
}

void MsgBridge::slot_FriendAddSuccesCallBack(const std::string &accid)
{
    JLOG_DEBUG("slot_FriendAddSuccesCallBack: accid={}", accid);
    emit signal_FriendAddSucces(accid);
}

void MsgBridge::slot_FriendDeleteSuccesCallBack(const std::string &accid)
{
    JLOG_DEBUG("slot_FriendDeleteSuccesCallBack: accid={}", accid);
    emit signal_FriendDeleteSucces(accid);
}

// Listeners get the account and alias only; a change to another profile field reaches them as a
// signal with the current alias.
void MsgBridge::slot_FriendUpdateSuccesCallBack(const nim::FriendProfile &profile)
{
    JLOG_DEBUG("slot_FriendUpdateSuccesCallBack: accid={}", profile.GetAccId());
    emit signal_FriendUpdateSucces(profile.GetAccId(), profile.GetAlias());
}

// Turns the friend list into name card requests. A failed result ends here without a signal, so
// listeners keep what they already have.
void MsgBridge::slot_GetAllFriendList(nim::NIMResCode res_code, std::list<std::string> &friendList)
{
    JLOG_DEBUG("slot_GetAllFriendList: res_code={}  size={}", static_cast<int>(res_code), friendList.size());
    if (res_code != nim::kNIMResSuccess)
        return;
    std::list<std::string> batch;
    int counter = 0;
    for (const std::string &accid : friendList) {
        ++counter;
        batch.push_back(accid);
        // The counter is raised before the test, so a batch is full at 150, 300 and so on. With
        // 320 friends two batches of 150 leave inside the loop and the last 20 leave after it.
        if (counter % kNameCardBatch == 0) {
            UserOps::GetFriendNameCards(batch);
            batch.clear();
        }
    }
    // An empty friend list leads to no request and so to no answer. The empty signal tells
    // listeners that there are no cards to wait for.
    if (!batch.empty())
        UserOps::GetFriendNameCards(batch);
    else
        emit signal_GetFriendNameCards(std::list<IM_help::UserInfo>());
}

// One signal is emitted per call, so a list fetched in several batches can reach listeners in
// parts.
void MsgBridge::slot_GetFriendNameCardCallBack(const std::list<nim::UserNameCard> &cards)
{
    JLOG_DEBUG("slot_GetFriendNameCardCallBack: size={}", cards.size());
    std::list<IM_help::UserInfo> infos;
    for (const nim::UserNameCard &card : cards)
        infos.push_back(UserOps::ToUserInfo(card));
    emit signal_GetFriendNameCards(infos);
}

void MsgBridge::slot_GetNewFriendCardCallBack(const nim::UserNameCard &card)
{
    emit signal_GetNewFriendCard(UserOps::ToUserInfo(card));
}

bool MsgBridge::User_GetUserNameCard(std::string accid)
{
    JLOG_DEBUG("User_GetUserNameCard: accid={}", accid);
    if (!LoginOps::IsLoggedIn())
        return false;
    return UserOps::GetUserNameCards(std::list<std::string>{accid});
}

// Looks only in the cache and asks the service for nothing. The returned object is newly allocated
// and not kept here, so the caller must delete it; null means that no card is cached.
IM_help::UserInfo *MsgBridge::User_GetFriendUserCardInfoFromUserList(std::string accid)
{
    JLOG_DEBUG("User_GetFriendUserCardInfoFromUserList: accid={}", accid);
    const std::optional<nim::UserNameCard> card = UserOps::FindCachedNameCard(accid);
    if (!card)
        return nullptr;
    return new IM_help::UserInfo(UserOps::ToUserInfo(*card));
}

void MsgBridge::slot_GetUserNameCardCallBack(const std::list<nim::UserNameCard> &cards)
{
    IM_help::UserInfo info;
    // Only a single card can stand for the one user asked about. With none or several, listeners
    // still get the signal, but with a default UserInfo, so they must check its content.
    if (cards.size() == 1)
        info = UserOps::ToUserInfo(cards.front());
    emit signal_UserNameCard(info);
}
