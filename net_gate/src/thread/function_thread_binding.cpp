// Handlers of the requests that involve a phone: one endpoint call each, then
// the common frame (account-disabled check, log line, result signal).

#include "thread/function_thread.h"
#include "thread/handler_frame.h"
#include "thread/thread_manage_obj.h"
#include "user_center_interface.h"

using namespace NetGateHelper;

namespace {

// The outcome of a social sign-in's phone binding: the new account's token, or
// the failure.
using BindSucc = void (CThreadManageObj::*)(std::string);
using BindFail = void (CThreadManageObj::*)(int, std::string, std::string);

// Common end of the three social binding handlers. HANDLER_SITE is written in the handler and
// passed in, because a macro written here would expand inside this function instead. BindSucc and
// BindFail have different signatures, so swapping the two member pointers does not compile.
void finishSocialBinding(const HandlerSite &site, const Bind_Phone_Token_Result &result, const HandlerTexts &texts,
                         BindSucc succ, BindFail fail)
{
    // The lambdas capture by reference, so finishRequest has to run them before it returns. The
    // Emit methods take their strings by value, which lets result end with the handler.
    finishRequest(
        site, result, texts, [&] { (pool()->*succ)(result.token); },
        [&] { (pool()->*fail)(result.code, result.msg, result.messageId); });
}

} // namespace

// The endpoint yields only a status, so the success signal has no arguments and its lambda
// captures nothing.
void CFunctionThread::RequestSendSMSIdentifyCode()
{
    Request_Result result;
    api()->sendSMSIdentifyCode(m_phone, result);
    finishRequest(
        HANDLER_SITE, result,
        {"CFunctionThread:: RequestSendSMSIdentifyCode response succeed",
         "CFunctionThread:: RequestSendSMSIdentifyCode response failed err_code:{},err_msg:{},msgid:{} "},
        [] { pool()->EmitSendSMSIdentifyComdResultSucc(); },
        [&] { pool()->EmitSendSMSIdentifyComdResultFail(result.code, result.msg, result.messageId); });
}

// The answer is result.result, separate from the status in result.code: the success signal means
// that the question was answered, its argument says how.
void CFunctionThread::RequestPhoneIsAvailable()
{
    Phone_Available_Result result;
    api()->phoneIsAvailable(m_phone, result);
    finishRequest(
        HANDLER_SITE, result,
        {"CFunctionThread:: RequestPhoneIsAvailable..Func Success...",
         "CFunctionThread:: RequestPhoneIsAvailable..Func Failed... errcode={} errmsg={} msgid:{}"},
        [&] { pool()->EmitPhoneIsAvailableSucc(result.result); },
        [&] { pool()->EmitPhoneIsAvailableFailed(result.code, result.msg, result.messageId); });
}

// An empty user list gets no special case here; it would travel through the success signal like
// any other.
void CFunctionThread::RequestQueryByPhone()
{
    Query_By_Phone_Result result;
    api()->queryByPhone(m_phone, result);
    finishRequest(
        HANDLER_SITE, result,
        {"CFunctionThread:: RequestQueryByPhone..Func Success...",
         "CFunctionThread:: RequestQueryByPhone..Func Failed... errcode={} errmsg={} msgid = {}"},
        [&] { pool()->EmitQueryByPhoneSucc(result.users); },
        [&] { pool()->EmitQueryByPhoneFailed(result.code, result.msg, result.messageId); });
}

void CFunctionThread::RequestQQBindPhone()
{
    Bind_Phone_Token_Result result;
    // All five arguments are strings, so two in the wrong order would still compile. The order
    // matches that of StartQQBindPhone.
    api()->qqBindPhone(m_phone, m_code, m_state, m_password, m_nickname, result);
    finishSocialBinding(HANDLER_SITE, result,
                        {"CFunctionThread:: RequestQQBindPhone..Func Success...",
                         "CFunctionThread:: RequestQQBindPhone..Func Failed... errcode={} errmsg={} msgid = {}"},
                        &CThreadManageObj::EmitQQBindPhoneSucc, &CThreadManageObj::EmitQQBindPhoneFailed);
}

// Endpoint, log texts and both signals belong together; a mix with another platform's signals
// would compile, since all three pairs share the same types.
void CFunctionThread::RequestWeiBoBindPhone()
{
    Bind_Phone_Token_Result result;
    api()->weiBoBindPhone(m_phone, m_code, m_state, m_password, m_nickname, result);
    finishSocialBinding(HANDLER_SITE, result,
                        {"CFunctionThread:: RequestWeiBoBindPhone..Func Success...",
                         "CFunctionThread:: RequestWeiBoBindPhone..Func Failed... errcode={} errmsg={} msgid = {}"},
                        &CThreadManageObj::EmitWeiBoBindPhoneSucc, &CThreadManageObj::EmitWeiBoBindPhoneFailed);
}

// The token reported on success comes from result, not from m_token. m_code and m_password are
// cleared when the handler ends, so another attempt has to go through the setter again.
void CFunctionThread::RequestWeiXinBindPhone()
{
    Bind_Phone_Token_Result result;
    api()->weiXinBindPhone(m_phone, m_code, m_state, m_password, m_nickname, result);
    finishSocialBinding(HANDLER_SITE, result,
                        {"CFunctionThread::RequestWeiXinBindPhone..Func Success...",
                         "CFunctionThread:: RequestWeiXinBindPhone..Func Failed... errcode={} errmsg={} msgid = {}"},
                        &CThreadManageObj::EmitWeiXinBindPhoneSucc, &CThreadManageObj::EmitWeiXinBindPhoneFailed);
}

// Reports the phone from the result, not m_phone, which can still hold the number of an earlier
// request on this worker.
void CFunctionThread::RequestQueryCurrentAccountBindingStatus()
{
    Phone_Status_Result result;
    api()->queryPhoneStatus(m_token, result);
    finishRequest(
        HANDLER_SITE, result,
        {"CFunctionThread::RequestQueryCurrentAccountBindingStatus..Func Success...",
         "CFunctionThread::RequestQueryCurrentAccountBindingStatus..Func Failed... errcode={} errmsg={} msgid={}"},
        [&] { pool()->EmitQueryCurrentAccountBindingStatusSucc(result.count, result.phone); },
        [&] { pool()->EmitQueryCurrentAccountBindingStatusFailed(result.code, result.msg, result.messageId); });
}

void CFunctionThread::RequestBindPhone()
{
    Request_Result result;
    // Here the code comes before the phone, the reverse of the social endpoints above, and the
    // compiler would not notice a swap.
    api()->bindPhone(m_code, m_phone, m_token, result);
    finishRequest(
        HANDLER_SITE, result,
        {"CFunctionThread:: RequestBindPhone..Func Success...",
         "CFunctionThread:: RequestBindPhone..Func Failed... errcode={} errmsg={}  msgid = {}"},
        [] { pool()->EmitBindPhoneSucc(); },
        [&] { pool()->EmitBindPhoneFailed(result.code, result.msg, result.messageId); });
}
