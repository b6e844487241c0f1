// Login scripting of the test backend: the client's login state, login and
// logout answers, relogin, kick-out, multi-spot and disconnect reports.

#include "nim/test_backend.h"

namespace nim_backend {

namespace {

// Both parts are needed: a success code at an earlier step is only progress and must not mark the
// client as logged in.
bool isLoginSuccess(const nim::LoginRes &res)
{
    return res.res_code_ == nim::kNIMResSuccess && res.login_step_ == nim::kNIMLoginStepLogin;
}

nim::LoginRes loginResult(nim::NIMResCode code, nim::NIMLoginStep step, bool relogin)
{
    nim::LoginRes res;
    res.res_code_ = code;
    res.login_step_ = step;
    res.relogin_ = relogin;
    return res;
}

} // namespace

// Shared by scripted, manual and automatic logins. The state becomes 1 on the backend thread just
// before the callback runs, so the callback sees it. A failed result leaves the state unchanged.
void TestBackend::sendLoginResult(const Reply &reply, const nim::LoginRes &res)
{
    post([this, reply, res] {
        if (isLoginSuccess(res))
            setClientLoginState(1);
        reply.send(res);
    });
}

void TestBackend::installLoginHandlers()
{
    m_builtInHandlers["nim_client_init"] = [](Call &call) { call.ret = true; };
    m_builtInHandlers["nim_client_get_login_state"] = [this](Call &call) {
        // Safe to lock here because invoke() lets go of m_mutex before it runs a handler.
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!call.ret.has_value())
            call.ret = m_clientLoginState;
    };
    // Logouts are answered at once: logged out, then 200.
    m_builtInHandlers["nim_client_logout"] = [this](Call &call) {
        // Copied because the task can run after the Call is gone. The state also changes inside
        // the task, so a query straight after the logout call may still see the old value.
        Reply reply = call.reply;
        post([this, reply] {
            setClientLoginState(2);
            reply.send(nim_api::LogoutResult{nim::kNIMResSuccess});
        });
    };
}

// Answers every login the same way until clearLoginScript(), reset() or another script replaces
// it. The call returns true even if setReturn() set something else.
void TestBackend::scriptLogin(nim::NIMResCode code, nim::NIMLoginStep step)
{
    const nim::LoginRes res = loginResult(code, step, false);
    setHandler("nim_client_login", [this, res](Call &call) {
        call.ret = true;
        sendLoginResult(call.reply, res);
    });
}

void TestBackend::clearLoginScript()
{
    // An empty handler erases the script. Later logins then wait as pending calls for
    // answerLogin().
    setHandler("nim_client_login", Handler());
}

// Answers the oldest waiting login and uses up its reply, so one login call gets one answer here.
// Returns false if none waits, which is also the case while scriptLogin() is in force.
bool TestBackend::answerLogin(nim::NIMResCode code, nim::NIMLoginStep step)
{
    Reply reply = takePending("nim_client_login");
    if (!reply.isValid())
        return false;
    sendLoginResult(reply, loginResult(code, step, false));
    return true;
}

// Uses the registered callback instead of a pending login, so it needs no login call and can be
// repeated.
bool TestBackend::relogin(nim::NIMResCode code, nim::NIMLoginStep step)
{
    Reply reply = registered("nim_client_reg_auto_relogin_cb");
    if (!reply.isValid())
        return false;
    sendLoginResult(reply, loginResult(code, step, true));
    return true;
}

bool TestBackend::kickOut(int clientType, int reason)
{
    Reply reply = registered("nim_client_reg_kickout_cb");
    if (!reply.isValid())
        return false;
    nim::KickoutRes res;
    res.client_type_ = clientType;
    res.kick_reason_ = reason;
    post([this, reply, res] {
        setClientLoginState(2);
        reply.send(res);
    });
    return true;
}

// Concerns the result of kicking other clients, so this client's login state is not set here,
// unlike in kickOut().
bool TestBackend::kickOtherClient(const nim::KickOtherRes &result)
{
    return fire("nim_client_reg_kickout_other_client_cb", result);
}

bool TestBackend::multiSpot(const nim::MultiSpotLoginRes &notice)
{
    return fire("nim_client_reg_multispot_login_notify_cb", notice);
}

bool TestBackend::disconnect()
{
    Reply reply = registered("nim_client_reg_disconnect_cb");
    if (!reply.isValid())
        return false;
    post([this, reply] {
        // Logged out before the callback runs, so a callback that queries the state sees 2.
        setClientLoginState(2);
        reply.send(nim_api::NoResult());
    });
    return true;
}

} // namespace nim_backend
