#include "thread/request_catalogue.h"

#include "thread/function_thread.h"
#include "thread/thread_manage_obj.h"

namespace {

CThreadManageObj *pool()
{
    return CThreadManageObj::GetInstance();
}

const RequestKind kServed[] = {
    {1, &CFunctionThread::RequestAccountLoginVerify,
     [](int code, const std::string &message) { pool()->EmitCheckLoginFailed(0, code, message, std::string()); }},
    {9, &CFunctionThread::RequestPhoneLoginVerify,
     [](int code, const std::string &message) { pool()->EmitCheckLoginFailed(1, code, message, std::string()); }},
    {48, &CFunctionThread::RequestSelectAccountLogin,
     [](int code, const std::string &message) { pool()->EmitSelectAccountFailed(1, code, message, std::string()); }},
    {50, &CFunctionThread::RequestThirdFirstLogin,
     [](int code, const std::string &message) { pool()->EmitThirdFirstLoginFailed(1, code, message, std::string()); }},
    {61, &CFunctionThread::RequestSendErrorLog,
     [](int code, const std::string &message) { pool()->EmitSendErrorLogFailed(code, message, std::string()); }},
    {62, &CFunctionThread::RequestPersonalInfo,
     [](int code, const std::string &message) { pool()->EmitGetUserInfoFailed(code, message, std::string()); }},
    // Phone binding, social sign-in links, profile and dialling codes.
    {6, &CFunctionThread::RequestSendSMSIdentifyCode,
     [](int code, const std::string &message) {
         pool()->EmitSendSMSIdentifyComdResultFail(code, message, std::string());
     }},
    {43, &CFunctionThread::RequestPhoneIsAvailable,
     [](int code, const std::string &message) { pool()->EmitPhoneIsAvailableFailed(code, message, std::string()); }},
    {44, &CFunctionThread::RequestQueryByPhone,
     [](int code, const std::string &message) { pool()->EmitQueryByPhoneFailed(code, message, std::string()); }},
    {45, &CFunctionThread::RequestQQBindPhone,
     [](int code, const std::string &message) { pool()->EmitQQBindPhoneFailed(code, message, std::string()); }},
    {46, &CFunctionThread::RequestWeiBoBindPhone,
     [](int code, const std::string &message) { pool()->EmitWeiBoBindPhoneFailed(code, message, std::string()); }},
    {47, &CFunctionThread::RequestWeiXinBindPhone,
     [](int code, const std::string &message) { pool()->EmitWeiXinBindPhoneFailed(code, message, std::string()); }},
    {49, &CFunctionThread::RequestQueryCurrentAccountBindingStatus,
     [](int code, const std::string &message) {
         pool()->EmitQueryCurrentAccountBindingStatusFailed(code, message, std::string());
     }},
    {51, &CFunctionThread::RequestBindPhone,
     [](int code, const std::string &message) { pool()->EmitBindPhoneFailed(code, message, std::string()); }},
    {21, &CFunctionThread::RequestThirdQQLogin,
     [](int code, const std::string &message) { pool()->EmitThirdQQLoginFail(code, message, std::string()); }},
    {22, &CFunctionThread::RequestThirdWeiBoLogin,
     [](int code, const std::string &message) { pool()->EmitThirdWeiBoLoginFail(code, message, std::string()); }},
    {23, &CFunctionThread::RequestThirdWeiXinLogin,
     [](int code, const std::string &message) { pool()->EmitThirdWeiXinLoginFail(code, message, std::string()); }},
    {2, &CFunctionThread::RequestURLModPersonalInfo,
     [](int code, const std::string &message) { pool()->EmitModPersonalInfoFailed(code, message, std::string()); }},
    {3, &CFunctionThread::RequestURLModPersonalOtherInfo,
     [](int code, const std::string &message) { pool()->EmitModOtherInfoFailed(code, message, std::string()); }},
    {16, &CFunctionThread::RequestSuggest,
     [](int code, const std::string &message) { pool()->EmitSuggestFail(code, message, std::string()); }},
    {25, &CFunctionThread::RequestGetUserRole,
     [](int code, const std::string &message) { pool()->EmitGetUserRoleFail(code, message, std::string()); }},
    {60, &CFunctionThread::RequestGetTeacherPersonalInfo,
     [](int code, const std::string &message) {
         pool()->EmitGetTeacherPersonalInfoFailed(code, message, std::string());
     }},
    {56, &CFunctionThread::RequestBindInternationalCode,
     [](int code, const std::string &message) {
         pool()->EmitBindInternationalCodeFailed(code, message, std::string());
     }},
};

} // namespace

const RequestKind *findRequestKind(int type)
{
    for (const RequestKind &kind : kServed) {
        if (kind.type == type)
            return &kind;
    }
    return nullptr;
}
