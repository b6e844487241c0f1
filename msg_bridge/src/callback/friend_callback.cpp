/*
 * Takes the SDK's friend events and the answers to friend requests, brings the friend cache in
 * FriendOps up to date and raises the matching signal on the shared instance. Each callback body
 * runs as a lambda handed to guardCallback. Where a callback changes the cache itself, it does so
 * before the emit, so a directly connected slot that reads the cache sees the new state. Answers
 * to add and delete requests only pass on their code; the cache follows the change events instead.
 */
#include "callback/friend_callback.h"

#include "callback/callback_guard.h"
#include "service/friend_ops.h"
#include "service/user_ops.h"

#include <journal_core/journal_core.h>

namespace nim_lumoraedu {

FriendCallback *FriendCallback::GetInstance()
{
    // A function-local static is built on the first call, and the language makes that happen once
    // even if two threads arrive together.
    static FriendCallback instance;
    return &instance;
}

void FriendCallback::OnFriendChangeCallBack(const nim::FriendChangeEvent &event)
{
    // `__func__` is evaluated outside the lambda, so it names this callback; inside, it would name
    // the lambda's call operator. A `return` in the body likewise leaves only the lambda.
    guardCallback(__func__, [&] {
        switch (event.type_) {
        case nim::kNIMFriendChangeTypeRequest: {
            nim::FriendAddEvent add;
            FriendOps::ParseFriendAddEvent(event, add);
            JLOG_DEBUG("IMFriends: callback module, friends change callback function plus / deal with friends  "
                       "add_type={}  accid={}",
                       static_cast<int>(add.add_type_), add.accid_);
            // Only a direct add or an agreed request makes a friendship. A request still waiting
            // for an answer, or a rejected one, ends here without a signal.
            if (add.add_type_ != nim::kNIMVerifyTypeAdd && add.add_type_ != nim::kNIMVerifyTypeAgree)
                return;
            // A repeated event for a friend already in the cache stops here, so it causes no
            // further queries and no second signal.
            if (FriendOps::IsCachedFriend(add.accid_))
                return;
            UserOps::GetNewFriendNameCard(add.accid_);
            FriendOps::GetFriendProfile(add.accid_);
            emit GetInstance()->signal_FriendAddeSuccesCallBack(add.accid_);
            break;
        }
        case nim::kNIMFriendChangeTypeDel: {
            nim::FriendDelEvent del;
            FriendOps::ParseFriendDelEvent(event, del);
            JLOG_DEBUG("IMFriends: callback module, friends change callback function to delete friends accid_={}",
                       del.accid_);
            // The signal depends on the erase having found an entry, so a delete event for an
            // accid that is no longer cached stays silent.
            if (FriendOps::EraseCachedFriend(del.accid_))
                emit GetInstance()->signal_FriendDeleteSuccesCallBack(del.accid_);
            break;
        }
        case nim::kNIMFriendChangeTypeUpdate: {
            nim::FriendProfileUpdateEvent update;
            FriendOps::ParseFriendProfileUpdateEvent(event, update);
            JLOG_DEBUG("IMFriends: callback module, friends change callback function to modify friends accid={}",
                       update.profile_.GetAccId());
            FriendOps::UpdateCachedFriend(update.profile_);
            emit GetInstance()->signal_FriendUpdateSuccesCallBack(update.profile_);
            break;
        }
        case nim::kNIMFriendChangeTypeSyncList: {
            nim::FriendProfileSyncEvent sync;
            FriendOps::ParseFriendProfileSyncEvent(event, sync);
            JLOG_DEBUG("IMFriends: callback module, friends change the callback function to synchronize friends "
                       "information accid_size={}",
                       sync.profiles_.size());
            // One event can hold both kinds of change. With A flagged normal and B flagged not a
            // friend but still cached, A's entry is updated without a signal and B is erased with
            // one delete signal. Profiles with another flag are passed over.
            for (const nim::FriendProfile &profile : sync.profiles_) {
                if (profile.GetRelationship() == nim::kNIMFriendFlagNormal) {
                    if (FriendOps::IsCachedFriend(profile.GetAccId()))
                        UserOps::GetNewFriendNameCard(profile.GetAccId());
                    FriendOps::UpdateCachedFriend(profile);
                } else if (profile.GetRelationship() == nim::kNIMFriendFlagNotFriend) {
                    if (FriendOps::EraseCachedFriend(profile.GetAccId()))
                        emit GetInstance()->signal_FriendDeleteSuccesCallBack(profile.GetAccId());
                }
            }
            break;
        }
        default:
            break;
        }
    });
}

void FriendCallback::OnFriendRequestCallBack(nim::NIMResCode res_code)
{
    guardCallback(__func__, [&] {
        JLOG_DEBUG("IMFriends: callback module, add friends callback function   res_code={}",
                   static_cast<int>(res_code));
        emit GetInstance()->signal_FriendRequestCallBack(res_code);
    });
}

void FriendCallback::OnFriendDeleteCallBack(nim::NIMResCode res_code)
{
    guardCallback(__func__, [&] {
        JLOG_DEBUG("IMFriends: callback module, remove the friend callback function  res_code={}",
                   static_cast<int>(res_code));
        emit GetInstance()->signal_FriendDeleteCallBack(res_code);
    });
}

void FriendCallback::OnFriendUpdateCallBack(nim::NIMResCode res_code)
{
    guardCallback(__func__, [&] {
        JLOG_DEBUG("IMFriends: callback module, modify the friend callback function  res_code={}",
                   static_cast<int>(res_code));
        // Called for failures too, with false for any code but success, and ahead of the signal,
        // so the alias change is settled before receivers hear of the result.
        FriendOps::SettleAliasChange(res_code == nim::kNIMResSuccess);
        emit GetInstance()->signal_FriendUpdateCallBack(res_code);
    });
}

void FriendCallback::OnGetAllFriendListCallBack(nim::NIMResCode res_code, const std::list<nim::FriendProfile> &profiles)
{
    guardCallback(__func__, [&] {
        std::list<std::string> ids;
        for (const nim::FriendProfile &profile : profiles) {
            // Only normal friends reach the cache and `ids`, while the log counts the whole list:
            // of 5 profiles with 2 not normal, the log says 5 and the signal carries 3 ids. An
            // empty `ids` can therefore go with any result code, which receivers should read as
            // well.
            if (profile.GetRelationship() != nim::kNIMFriendFlagNormal)
                continue;
            ids.push_back(profile.GetAccId());
            FriendOps::AddCachedFriend(profile);
        }
        JLOG_DEBUG("IM Friends callback module to get friends list callback  res_code ={} FriendSize={}",
                   static_cast<int>(res_code), profiles.size());
        emit GetInstance()->signal_GetAllFriendList(res_code, ids);
    });
}

void FriendCallback::OnGetFriendProfileCallBack(const std::string &accid, const nim::FriendProfile &profile)
{
    guardCallback(__func__, [&] {
        // Cached before the emit, so a slot can look the friend up at once instead of keeping the
        // profile it is passed.
        FriendOps::AddCachedFriend(profile);
        emit GetInstance()->signal_GetFriendProfileCallBack(accid, profile);
    });
}

} // namespace nim_lumoraedu
