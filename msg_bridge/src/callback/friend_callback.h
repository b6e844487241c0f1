/*
 * Declares the meeting point between friend-related SDK answers and Qt. Static functions with
 * plain signatures take the answers, and one QObject offers the signals that carry news to the
 * rest of the program. The static functions need no object, but a signal can only be emitted on
 * one, which is what GetInstance provides.
 */
#pragma once

#include <nim/nim_records.h>

#include <QObject>

#include <list>
#include <string>

namespace nim_lumoraedu {

class FriendCallback : public QObject
{
    Q_OBJECT

public:
    static FriendCallback *GetInstance();

    static void OnFriendChangeCallBack(const nim::FriendChangeEvent &event);
    static void OnFriendRequestCallBack(nim::NIMResCode res_code);
    static void OnFriendDeleteCallBack(nim::NIMResCode res_code);
    static void OnFriendUpdateCallBack(nim::NIMResCode res_code);
    static void OnGetAllFriendListCallBack(nim::NIMResCode res_code, const std::list<nim::FriendProfile> &profiles);
    static void OnGetFriendProfileCallBack(const std::string &accid, const nim::FriendProfile &profile);

signals:
    // Takes a mutable reference, so the emitter has to pass a named, non-const list. It carries
    // strings rather than the profiles that OnGetAllFriendListCallBack receives.
    void signal_GetAllFriendList(nim::NIMResCode res_code, std::list<std::string> &friendList);
    void signal_FriendChangeCallBack(const nim::FriendChangeEvent &friendEvent);
    void signal_FriendRequestCallBack(nim::NIMResCode res_code);
    void signal_FriendDeleteCallBack(nim::NIMResCode res_code);
    void signal_FriendUpdateCallBack(nim::NIMResCode res_code);
    void signal_GetFriendProfileCallBack(const std::string &accid, const nim::FriendProfile &user_profile);
    void signal_FriendAddeSuccesCallBack(const std::string &accid);
    void signal_FriendDeleteSuccesCallBack(const std::string &accid);
    void signal_FriendUpdateSuccesCallBack(const nim::FriendProfile &profile);

private:
    FriendCallback() = default;
};

} // namespace nim_lumoraedu
