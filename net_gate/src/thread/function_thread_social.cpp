// Handlers that fetch a social sign-in page's address for the sign-in window.

#include "thread/function_thread.h"
#include "thread/handler_frame.h"
#include "thread/thread_manage_obj.h"
#include "user_center_interface.h"

using NetGateHelper::Third_Login_Link_Result;

namespace {

using FetchLink = void (UserCenterInterface::*)(Third_Login_Link_Result &) const;
using LinkSucc = void (CThreadManageObj::*)(std::string);
using LinkFail = void (CThreadManageObj::*)(int, std::string, std::string);

// Shared run of the three link handlers, which differ only in endpoint, log texts and signals. The
// link is not opened here; success only passes the address on. The member pointers must match the
// aliases above exactly, so a signal with other parameters needs its own handler. The site comes
// in from the caller, so log lines name the handler and not this helper.
void requestLink(const HandlerSite &site, FetchLink fetch, const HandlerTexts &texts, LinkSucc succ, LinkFail fail)
{
    Third_Login_Link_Result result;
    (api()->*fetch)(result);
    // Both lambdas hold references to locals, which works because finishRequest runs one of them
    // before it returns.
    finishRequest(
        site, result, texts, [&] { (pool()->*succ)(result.url); },
        [&] { (pool()->*fail)(result.code, result.msg, result.messageId); });
}

} // namespace

// No token is sent, as the user has none before signing in.
void CFunctionThread::RequestThirdQQLogin()
{
    requestLink(HANDLER_SITE, &UserCenterInterface::qqAuthorizeLink,
                {"CFunctionThread:: RequestThirdQQLogin..Func Success...",
                 "CFunctionThread:: RequestThirdQQLogin..Func Failed errcode={} errmsg={} msgid = {}"},
                &CThreadManageObj::EmitThirdQQLoginSucc, &CThreadManageObj::EmitThirdQQLoginFail);
}

void CFunctionThread::RequestThirdWeiBoLogin()
{
    requestLink(HANDLER_SITE, &UserCenterInterface::weiBoAuthorizeLink,
                {"CFunctionThread:: RequestThirdWeiBoLogin..Func Success...",
                 "CFunctionThread:: RequestThirdWeiBoLogin..Func Failed... errcode={} errmsg={} msgid = {}"},
                &CThreadManageObj::EmitThirdWeiBoLoginSucc, &CThreadManageObj::EmitThirdWeiBoLoginFail);
}

// The endpoint is named after a QR code, but it fills the same link record, so the receiver again
// gets an address.
void CFunctionThread::RequestThirdWeiXinLogin()
{
    requestLink(HANDLER_SITE, &UserCenterInterface::weiXinQrcode,
                {"CFunctionThread:: RequestThirdWeiXinLogin..Func Success...",
                 "CFunctionThread:: RequestThirdWeiXinLogin..Func Failed... errcode={} errmsg={} msgid = {}"},
                &CThreadManageObj::EmitThirdWeiXinLoginSucc, &CThreadManageObj::EmitThirdWeiXinLoginFail);
}
