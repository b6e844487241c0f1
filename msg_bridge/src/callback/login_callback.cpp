/*
 * Turns SDK answers about login, logout, kick-out, disconnection and registration into Qt signals
 * on one LoginCallback object. The account stored by LoginData::setAccount is put into the user's
 * own name card when a login succeeds, and the signal follows after that. Account and card share
 * one mutex and are reached through accessors that lock and copy, so callers hold no reference
 * into the shared state. Handler bodies are lambdas passed to guardCallback, so a return inside
 * one leaves only the lambda.
 */
#include "callback/login_callback.h"

#include "callback/callback_guard.h"
#include "callback/user_callback.h"
#include "classroom_message.h"
#include "service/user_ops.h"

#include <journal_core/journal_core.h>

#include <json/json.h>

#include <memory>
#include <mutex>

namespace nim_lumoraedu {

namespace {

// Guards both loginAccount() and myCard(). As a function-local static it is built on first use,
// and C++ makes that construction thread-safe.
std::mutex &loginMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Hands out a reference to the shared string, so a caller must hold loginMutex() for as long as it
// uses the result. The same goes for myCard().
std::string &loginAccount()
{
    static std::string account;
    return account;
}

nim::UserNameCard &myCard()
{
    static nim::UserNameCard card;
    return card;
}

} // namespace

void LoginData::setAccount(const std::string &account)
{
    std::lock_guard<std::mutex> lock(loginMutex());
    loginAccount() = account;
}

std::string LoginData::account()
{
    std::lock_guard<std::mutex> lock(loginMutex());
    return loginAccount();
}

// The result is a copy; changes to it take effect only when it is passed back through
// SetMyUserNameCard.
nim::UserNameCard LoginCallback::MyUserNameCard()
{
    std::lock_guard<std::mutex> lock(loginMutex());
    return myCard();
}

void LoginCallback::SetMyUserNameCard(const nim::UserNameCard &card)
{
    std::lock_guard<std::mutex> lock(loginMutex());
    myCard() = card;
}

LoginCallback *LoginCallback::GetInstance()
{
    static LoginCallback instance;
    return &instance;
}

void LoginCallback::OnLoginCallback(const nim::LoginRes &res)
{
    guardCallback(__func__, [&] {
        JLOG_DEBUG("IM Login CallBack，ResCode = {} login_step = {}", static_cast<int>(res.res_code_),
                   static_cast<int>(res.login_step_));
        if (res.res_code_ == nim::kNIMResSuccess) {
            // Success at any other step is dropped, so receivers hear of success only for the
            // login step itself. Failures are not filtered by step and reach the emit below.
            if (res.login_step_ != nim::kNIMLoginStepLogin)
                return;
            // These accessors lock for themselves and std::mutex is not recursive, so holding
            // loginMutex() across the calls would deadlock. Storing the card before the emit lets
            // a directly connected slot read the new account from MyUserNameCard().
            nim::UserNameCard card = MyUserNameCard();
            card.SetAccId(LoginData::account());
            SetMyUserNameCard(card);
            UserOps::UpdateMyNameCard(card);
            JLOG_DEBUG("IM Login CallBack, Login Succ   ResCode = {} ", static_cast<int>(res.res_code_));
        } else {
            JLOG_DEBUG("IM Login CallBack, Login Failed    ResCode = {} ", static_cast<int>(res.res_code_));
        }
        emit GetInstance()->signal_LoginCallback(res.res_code_);
    });
}

void LoginCallback::OnReLoginCallback(const nim::LoginRes &res)
{
    guardCallback(__func__, [&] {
        JLOG_DEBUG("IM Relogin callback function，ResCode = {} login_step = {}", static_cast<int>(res.res_code_),
                   static_cast<int>(res.login_step_));
        if (res.res_code_ == nim::kNIMResSuccess) {
            if (res.login_step_ == nim::kNIMLoginStepLogin) {
                JLOG_DEBUG("IIM Relogin callback function，Login Success   ResCode = {} ",
                           static_cast<int>(res.res_code_));
                // Uses the same signal as a first login, so receivers can't tell the two apart. A
                // failed relogin is logged without a signal.
                emit GetInstance()->signal_LoginCallback(res.res_code_);
            }
        } else {
            JLOG_DEBUG("IIM Relogin callback function，Login Falied   ResCode = {} ", static_cast<int>(res.res_code_));
        }
    });
}

void LoginCallback::OnLogoutCallback(nim::NIMResCode res_code)
{
    guardCallback(__func__, [&] {
        JLOG_DEBUG("IM LogOut CallBack。Res_code = {}", static_cast<int>(res_code));
        emit GetInstance()->signal_LogoutCallback(res_code);
    });
}

void LoginCallback::OnKickoutCallback(const nim::KickoutRes &res)
{
    guardCallback(__func__, [&] {
        JLOG_DEBUG("IM Was kicked out of the callback function and kicked out  。client_type ={} ，kicOutReason ={}",
                   res.client_type_, res.kick_reason_);
        emit GetInstance()->signal_KickoutCallback(res);
    });
}

void LoginCallback::OnKickoutOtherClientCallback(const nim::KickOtherRes &res)
{
    guardCallback(__func__, [&] {
        if (res.res_code_ != nim::kNIMResSuccess || res.device_ids_.empty())
            return;
        JLOG_DEBUG("IM Multiterminal kicked off the assembly line the callback function, the other end is to kick "
                   "off the assembly line  ");
        emit GetInstance()->signal_KickoutOtherClientCallback(res);
    });
}

void LoginCallback::OnMultispotLoginCallback(const nim::MultiSpotLoginRes &res)
{
    guardCallback(__func__, [&] {
        if (res.other_clients_.empty())
            return;
        JLOG_DEBUG("IM Multiple login callback function, multiple login  ");
        emit GetInstance()->signal_MultispotLoginCallback(res);
    });
}

void LoginCallback::OnDisconnectCallback()
{
    guardCallback(__func__, [] {
        JLOG_DEBUG("IM Dropping the callback function, dropped.");
        emit GetInstance()->signal_DisconnectCallback();
    });
}

// ret stays 0 unless the body holds an integer res, so both error branches also report 0 and
// differ only in the message. For example, code 200 with res 3 and errmsg "used" gives 3 and
// "used"; with res as the string "3" and no errmsg it gives 0 and an empty message.
void LoginCallback::OnRegisterAccountCallback(bool ok, int code, const std::string &body)
{
    guardCallback(__func__, [&] {
        int ret = 0;
        std::string message;
        if (ok && code == 200) {
            const Json::Value root = classroom_msg::parseOrNull(body);
            // Keys may be looked up only on an object; an array or plain number in the body takes
            // the error message instead.
            if (root.isObject()) {
                ret = root["res"].isInt() ? root["res"].asInt() : 0;
                message = root["errmsg"].isString() ? root["errmsg"].asString() : std::string();
            } else {
                message = "未知错误";
            }
        } else {
            message = "网络出现问题，请确认网络连接";
        }
        emit GetInstance()->signal_RegisterAccountCallback(ret, message);
    });
}

} // namespace nim_lumoraedu
