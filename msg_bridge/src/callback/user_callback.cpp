/*
 * Receives name cards and relationship results from the SDK and republishes them as Qt signals on
 * one UserCallback object. There is a handler for each purpose a card was requested for, so the
 * purpose is known from the signal, not from the cards. Cards of friends and new friends are also
 * handed to UserOps::AddCachedNameCard before the signal goes out. Handlers differ on empty
 * answers: some forward them, others stay silent.
 */
#include "callback/user_callback.h"

#include "callback/callback_guard.h"
#include "service/user_ops.h"

#include <journal_core/journal_core.h>

namespace nim_lumoraedu {

UserCallback *UserCallback::GetInstance()
{
    static UserCallback instance;
    return &instance;
}

// An empty list is forwarded too, so receivers must not take the first card without checking.
void UserCallback::OnGetUserNameCardCallBack(const CardList &cards)
{
    guardCallback(__func__, [&] {
        JLOG_DEBUG("IM User callback, get user information callback  listsize={}", cards.size());
        emit GetInstance()->signal_GetUserNameCardCallBack(cards);
    });
}

// Caching comes before the emit, so a directly connected slot runs after all cards have been
// handed to the cache. An empty answer caches nothing but still emits.
void UserCallback::OnGetFriendNameCardCallBack(const CardList &cards)
{
    guardCallback(__func__, [&] {
        JLOG_DEBUG("IM User callback, get Friend Msg Sender UserCard information callback ");
        for (const nim::UserNameCard &card : cards)
            UserOps::AddCachedNameCard(card);
        emit GetInstance()->signal_GetFriendNameCardCallBack(cards);
    });
}

// All cards are cached but only the first is announced: with two cards, both go to
// AddCachedNameCard and the signal carries the first. The empty check is needed because front() on
// an empty list is undefined behaviour.
void UserCallback::OnGetNewFriendNameCardCallBack(const CardList &cards)
{
    guardCallback(__func__, [&] {
        JLOG_DEBUG("IM User callback, get NewFriend UserCard information callback ");
        for (const nim::UserNameCard &card : cards)
            UserOps::AddCachedNameCard(card);
        // An answer without a card announces nothing.
        if (!cards.empty())
            emit GetInstance()->signal_GetNewFriendNameCardCallBack(cards.front());
    });
}

// Like OnGetUserNameCardCallBack, this forwards an empty list as well, which tells a waiting
// receiver that the answer came without cards.
void UserCallback::OnGetUserNameCardOnceCallBack(const CardList &cards)
{
    guardCallback(__func__, [&] { emit GetInstance()->signal_GetUserNameCardOnceCallBack(cards); });
}

// An empty answer is logged but not signalled, so receivers can rely on at least one card. The
// price is that they get no notice when a lookup finds nothing, so they should not wait for this
// signal without another way out.
void UserCallback::OnGetChatRoomUserNameCardCallBack(const CardList &cards)
{
    guardCallback(__func__, [&] {
        JLOG_DEBUG("IM User callback, get chat room user information callback  listsize={}", cards.size());
        if (!cards.empty())
            emit GetInstance()->signal_GetChatRoomUserNameCardCallBack(cards);
    });
}

void UserCallback::OnGetChatRoomTeachaerUserNameCardCallBack(const CardList &cards)
{
    guardCallback(__func__, [&] {
        JLOG_DEBUG("IM User callback, get chat room teacher information callback listsize={}", cards.size());
        if (!cards.empty())
            emit GetInstance()->signal_GetChatRoomTeacherUserNameCardCallBack(cards);
    });
}

// Follows the same rule as the chat room handlers: no cards, no signal.
void UserCallback::OnGetStrangerUserCardCallBack(const CardList &cards)
{
    guardCallback(__func__, [&] {
        if (!cards.empty())
            emit GetInstance()->signal_GetStrangerUserCardCallBack(cards);
    });
}

void UserCallback::OnGetSysMsgUserNameCardCallBack(const CardList &cards)
{
    guardCallback(__func__, [&] {
        JLOG_DEBUG("IM User callback, get Sys Msg Sender UserCard information callback ");
        if (!cards.empty())
            emit GetInstance()->signal_GetSysMsgSenderUserCardCallBack(cards);
    });
}

void UserCallback::OnGetSessionSenderUserCardCallBack(const CardList &cards)
{
    guardCallback(__func__, [&] {
        if (!cards.empty())
            emit GetInstance()->signal_GeSessionSenderUserCardCallBack(cards);
    });
}

void UserCallback::OnGetTeamUserCardCallBack(const CardList &cards)
{
    guardCallback(__func__, [&] {
        if (!cards.empty())
            emit GetInstance()->signal_GetTeamUserCardCallBack(cards);
    });
}

// Emits on failure as well as success. Receivers must check res_code before treating set_opt as
// the state now in force for accid.
void UserCallback::OnSetBalckCallBack(nim::NIMResCode res_code, const std::string &accid, bool set_opt)
{
    guardCallback(__func__, [&] {
        JLOG_DEBUG("IM User callback, set blacklist callback   res_code={}  accid ={}  setopt={}",
                   static_cast<int>(res_code), accid, set_opt);
        emit GetInstance()->signal_SetBalckCallBack(res_code, accid, set_opt);
    });
}

void UserCallback::OnSetMuteCallBack(nim::NIMResCode res_code, const std::string &accid, bool set_opt)
{
    guardCallback(__func__, [&] {
        JLOG_DEBUG("IM User callback, set mute callback   res_code={}  accid ={}  setopt={}",
                   static_cast<int>(res_code), accid, set_opt);
        emit GetInstance()->signal_SetMuteCallBack(res_code, accid, set_opt);
    });
}

// The event is passed on whole, without looking at what kind of change it holds; receivers have to
// tell the kinds apart.
void UserCallback::OnSpecialRelationshipChangedCallback(const nim::SpecialRelationshipChangeEvent &event)
{
    guardCallback(__func__, [&] {
        JLOG_DEBUG("IM User CallBack ,Friend relationship change");
        emit GetInstance()->signal_SpecialRelationshipChangedCallBack(event);
    });
}

void UserCallback::OnUserNameCardChangedCallBack(const CardList &cards)
{
    guardCallback(__func__,
                  [&] { JLOG_DEBUG("IM User callback, modify user information callback listsize={}", cards.size()); });
}

// Reports only the result code, so a receiver that needs the card itself must get it elsewhere,
// for example from LoginCallback::MyUserNameCard().
void UserCallback::OnUpdateMyUserNameCardCallBack(nim::NIMResCode res_code)
{
    guardCallback(__func__, [&] {
        JLOG_DEBUG("IM User callback, modify their information callback  code = {}", static_cast<int>(res_code));
        emit GetInstance()->signal_UpdateMyUserNameCardCallBack(res_code);
    });
}

} // namespace nim_lumoraedu
