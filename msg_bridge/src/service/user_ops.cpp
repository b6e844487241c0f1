/*
 * Fetches and changes user data through the SDK and keeps a separate process-wide cache of name
 * cards. Most fetches run through one online helper and differ only in the UserCallback handler
 * that receives the cards, so choosing a function means choosing who gets the answer. The fetches
 * neither read nor fill the cache; callers add, find and erase cards explicitly. ToUserInfo
 * converts a card to the record used elsewhere.
 */
#include "service/user_ops.h"

#include "callback/user_callback.h"

#include <nim/nim_sdk.h>

#include <mutex>

namespace nim_lumoraedu {

namespace UserOps {

namespace {

// Every access to `cards` in this unit holds the mutex, and AddCachedNameCard keeps at most one
// card per account.
struct Cache
{
    std::mutex mutex;
    std::list<nim::UserNameCard> cards;
};

// Built on first use; C++ makes that initialisation safe when several threads arrive together.
Cache &cache()
{
    static Cache instance;
    return instance;
}

using CardsHandler = void (*)(const UserCallback::CardList &);

// Adapts a plain handler to the SDK's callback type by passing on the card list alone. The pointer
// is captured by value, so the lambda may outlive this call.
nim::User::NameCardsCallback bind(CardsHandler handler)
{
    return [handler](const nim_api::UserNameCardListResult &r) { handler(r.cards); };
}

bool online(const std::list<std::string> &accids, CardsHandler handler)
{
    return nim::User::GetUserNameCardOnline(accids, bind(handler));
}

// Wraps the account in a one-element list, so even a single lookup gives the handler a list.
bool onlineOne(const std::string &accid, CardsHandler handler)
{
    return online(std::list<std::string>{accid}, handler);
}

} // namespace

// Registers both standing callbacks. The relationship handler has no function of its own, so
// calling RegNameCardChangedCallback alone leaves it unset.
void Init()
{
    RegNameCardChangedCallback();
    nim::User::RegSpecialRelationshipChangedCb(&UserCallback::OnSpecialRelationshipChangedCallback);
}

void RegNameCardChangedCallback()
{
    nim::User::RegUserNameCardChangedCb(bind(&UserCallback::OnUserNameCardChangedCallBack));
}

void UnregCallbacks()
{
    nim::User::UnregUserCb();
}

bool GetFriendNameCards(const std::list<std::string> &accids)
{
    return online(accids, &UserCallback::OnGetFriendNameCardCallBack);
}

bool GetNewFriendNameCard(const std::string &accid)
{
    return onlineOne(accid, &UserCallback::OnGetNewFriendNameCardCallBack);
}

bool GetUserNameCards(const std::list<std::string> &accids)
{
    return online(accids, &UserCallback::OnGetUserNameCardCallBack);
}

// Uses the SDK's GetUserNameCard instead of the online variant, but shares its handler with
// GetUserNameCards, which therefore cannot tell the two sources apart.
bool GetLocalUserNameCards(const std::list<std::string> &accids)
{
    return nim::User::GetUserNameCard(accids, bind(&UserCallback::OnGetUserNameCardCallBack));
}

bool GetUserNameCardOnce(const std::string &accid)
{
    return onlineOne(accid, &UserCallback::OnGetUserNameCardOnceCallBack);
}

bool GetChatRoomTeacherNameCard(const std::string &accid)
{
    return onlineOne(accid, &UserCallback::OnGetChatRoomTeachaerUserNameCardCallBack);
}

bool GetChatRoomMemberNameCard(const std::string &accid)
{
    return onlineOne(accid, &UserCallback::OnGetChatRoomUserNameCardCallBack);
}

// Ends in the same handler as the single-member version, which can thus receive one card or
// several.
bool GetChatRoomMemberNameCards(const std::list<std::string> &accids)
{
    return online(accids, &UserCallback::OnGetChatRoomUserNameCardCallBack);
}

bool GetStrangerNameCard(const std::string &accid)
{
    return onlineOne(accid, &UserCallback::OnGetStrangerUserCardCallBack);
}

bool GetSysMsgSenderNameCard(const std::string &accid)
{
    return onlineOne(accid, &UserCallback::OnGetSysMsgUserNameCardCallBack);
}

// Shares its handler with GetSysMsgSenderNameCard, so a change to that handler affects both.
bool GetSysMsgSenderNameCards(const std::list<std::string> &accids)
{
    return online(accids, &UserCallback::OnGetSysMsgUserNameCardCallBack);
}

bool GetSessionSenderNameCard(const std::string &accid)
{
    return onlineOne(accid, &UserCallback::OnGetSessionSenderUserCardCallBack);
}

bool GetTeamMemberNameCards(const std::list<std::string> &accids)
{
    return online(accids, &UserCallback::OnGetTeamUserCardCallBack);
}

bool SetBlack(const std::string &accid, bool set)
{
    // The handler is given the account and the flag along with the code, so it can tell which
    // request was answered. SetMute follows the same pattern.
    return nim::User::SetBlack(accid, set, [](const nim_api::SetRelationResult &r) {
        UserCallback::OnSetBalckCallBack(r.res_code, r.accid, r.set);
    });
}

bool SetMute(const std::string &accid, bool set)
{
    return nim::User::SetMute(accid, set, [](const nim_api::SetRelationResult &r) {
        UserCallback::OnSetMuteCallBack(r.res_code, r.accid, r.set);
    });
}

bool UpdateMyNameCard(const nim::UserNameCard &card)
{
    return nim::User::UpdateMyUserNameCard(
        card, [](const nim_api::ResCodeResult &r) { UserCallback::OnUpdateMyUserNameCardCallBack(r.res_code); });
}

// The first card for an account wins and later ones are ignored. To refresh a card, erase the
// cached one first, since adding alone changes nothing.
void AddCachedNameCard(const nim::UserNameCard &card)
{
    Cache &c = cache();
    std::lock_guard<std::mutex> lock(c.mutex);
    for (const nim::UserNameCard &cached : c.cards) {
        if (cached.GetAccId() == card.GetAccId())
            return;
    }
    c.cards.push_back(card);
}

// Returns a copy made under the lock, or nothing for an unknown account, so the caller never holds
// a reference into the list.
std::optional<nim::UserNameCard> FindCachedNameCard(std::string accid)
{
    Cache &c = cache();
    std::lock_guard<std::mutex> lock(c.mutex);
    for (const nim::UserNameCard &cached : c.cards) {
        if (cached.GetAccId() == accid)
            return cached;
    }
    return std::nullopt;
}

bool EraseCachedNameCard(std::string accid)
{
    Cache &c = cache();
    std::lock_guard<std::mutex> lock(c.mutex);
    for (auto it = c.cards.begin(); it != c.cards.end(); ++it) {
        if (it->GetAccId() == accid) {
            // Erasing invalidates the iterator, so the loop must not advance it; returning at once
            // is enough because an account has one card at most.
            c.cards.erase(it);
            return true;
        }
    }
    return false;
}

void ClearCacheForTesting()
{
    Cache &c = cache();
    std::lock_guard<std::mutex> lock(c.mutex);
    c.cards.clear();
}

// Copies eight fields one by one and leaves the cache alone. A field added to UserInfo keeps its
// initial value until it is assigned here as well.
IM_help::UserInfo ToUserInfo(const nim::UserNameCard &card)
{
    IM_help::UserInfo info;
    info.accid = card.accid_;
    info.nickname = card.nickname_;
    info.iconUrl = card.icon_url_;
    info.signature = card.signature_;
    info.gender = card.gender_;
    info.email = card.email_;
    info.birth = card.birth_;
    info.mobile = card.mobile_;
    return info;
}

} // namespace UserOps

} // namespace nim_lumoraedu
