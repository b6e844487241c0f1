/*
 * Declares the handlers for user name cards, blacklist, mute and relationship answers, together
 * with the signals that republish them. Many signals have the same card-list argument and differ
 * only in the purpose of the request, so connecting to the right one matters more than the type,
 * which the compiler can't tell apart. All are emitted on the object behind GetInstance.
 */
#pragma once

#include <nim/nim_records.h>

#include <QObject>

#include <list>
#include <string>

namespace nim_lumoraedu {

class UserCallback : public QObject
{
    Q_OBJECT

public:
    using CardList = std::list<nim::UserNameCard>;

    // The signals belong to this object, so connections must name it as the sender.
    static UserCallback *GetInstance();

    static void OnGetUserNameCardCallBack(const CardList &cards);
    static void OnGetFriendNameCardCallBack(const CardList &cards);
    static void OnGetNewFriendNameCardCallBack(const CardList &cards);
    static void OnGetUserNameCardOnceCallBack(const CardList &cards);
    static void OnGetChatRoomUserNameCardCallBack(const CardList &cards);
    static void OnGetChatRoomTeachaerUserNameCardCallBack(const CardList &cards);
    static void OnGetStrangerUserCardCallBack(const CardList &cards);
    static void OnGetSysMsgUserNameCardCallBack(const CardList &cards);
    static void OnGetSessionSenderUserCardCallBack(const CardList &cards);
    static void OnGetTeamUserCardCallBack(const CardList &cards);
    static void OnSetBalckCallBack(nim::NIMResCode res_code, const std::string &accid, bool set_opt);
    static void OnSetMuteCallBack(nim::NIMResCode res_code, const std::string &accid, bool set_opt);
    static void OnSpecialRelationshipChangedCallback(const nim::SpecialRelationshipChangeEvent &event);
    static void OnUserNameCardChangedCallBack(const CardList &cards);
    static void OnUpdateMyUserNameCardCallBack(nim::NIMResCode res_code);

signals:
    void signal_SpecialRelationshipChangedCallBack(const nim::SpecialRelationshipChangeEvent &Event);
    // Here set_opt is the option the request asked for or the SDK reported, and res_code says
    // whether it succeeded; read both together.
    void signal_SetBalckCallBack(nim::NIMResCode res_code, const std::string &accid, bool set_opt);
    void signal_SetMuteCallBack(nim::NIMResCode res_code, const std::string &accid, bool set_opt);
    void signal_UserNameCardChangedCallBack(const std::list<nim::UserNameCard> &cards);
    // The list may be empty, as it may for the friend and once signals.
    void signal_GetUserNameCardCallBack(const std::list<nim::UserNameCard> &cards);
    void signal_GetFriendNameCardCallBack(const std::list<nim::UserNameCard> &cards);
    // Carries one card rather than a list, and is emitted only when the answer held at least one.
    void signal_GetNewFriendNameCardCallBack(const nim::UserNameCard &card);
    void signal_GetUserNameCardOnceCallBack(const std::list<nim::UserNameCard> &cards);
    // Emitted only with a non-empty list, as are the teacher, stranger, system-message,
    // session-sender and team card signals below.
    void signal_GetChatRoomUserNameCardCallBack(const std::list<nim::UserNameCard> &cards);
    void signal_GetChatRoomTeacherUserNameCardCallBack(const std::list<nim::UserNameCard> &cards);
    void signal_GetStrangerUserCardCallBack(const std::list<nim::UserNameCard> &cards);
    void signal_GetSysMsgSenderUserCardCallBack(const std::list<nim::UserNameCard> &cards);
    void signal_GeSessionSenderUserCardCallBack(const std::list<nim::UserNameCard> &cards);
    void signal_GetTeamUserCardCallBack(const std::list<nim::UserNameCard> &cards);
    void signal_UpdateMyUserNameCardCallBack(nim::NIMResCode res_code);

private:
    UserCallback() = default;
};

} // namespace nim_lumoraedu
