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
