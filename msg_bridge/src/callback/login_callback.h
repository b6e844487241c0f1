#pragma once

#include <nim/nim_records.h>

#include <QObject>

#include <list>
#include <mutex>
#include <string>

namespace nim_lumoraedu {

// The account of the last login request: written on the GUI thread before
// the request, read by the login answer on an SDK thread.
class LoginData
{
public:
    static void setAccount(const std::string &account);
    static std::string account();
};

class LoginCallback : public QObject
{
    Q_OBJECT

public:
    static LoginCallback *GetInstance();

    // The signed-in student's own name card; after a successful login it
    // holds the student's account.
    static nim::UserNameCard MyUserNameCard();
    static void SetMyUserNameCard(const nim::UserNameCard &card);

    static void OnLoginCallback(const nim::LoginRes &res);
    static void OnReLoginCallback(const nim::LoginRes &res);
    static void OnLogoutCallback(nim::NIMResCode res_code);
    static void OnKickoutCallback(const nim::KickoutRes &res);
    static void OnKickoutOtherClientCallback(const nim::KickOtherRes &res);
    static void OnMultispotLoginCallback(const nim::MultiSpotLoginRes &res);
    static void OnDisconnectCallback();
    static void OnRegisterAccountCallback(bool ok, int code, const std::string &body);

signals:
    void signal_erro_code(int, int);
    void signal_KickoutOtherClientCallback(const nim::KickOtherRes &res);
    void signal_MultispotChange(bool online, const std::list<nim::OtherClientPres> &clients);
    void signal_MultispotLoginCallback(const nim::MultiSpotLoginRes &res);
    void signal_ReLoginCallback(nim::NIMResCode login_res);
    void signal_LoginCallback(nim::NIMResCode login_res);
    void signal_LogoutCallback(nim::NIMResCode res_code);
    void signal_KickoutCallback(const nim::KickoutRes &res);
    void signal_DisconnectCallback();
    void signal_RegisterAccountCallback(int ret, std::string &err_string);

private:
    LoginCallback() = default;
};

} // namespace nim_lumoraedu
