// Handler that fetches the regions with their international dialling codes.

#include "thread/function_thread.h"
#include "thread/handler_frame.h"
#include "thread/thread_manage_obj.h"
#include "user_center_interface.h"

// Needs neither a token nor any request parameter, so it can run before sign-in. The local pool
// pointer hides the pool() helper inside this function, which is why the lambdas write pool->
// without the call brackets.
void CFunctionThread::RequestBindInternationalCode()
{
    NetGateHelper::International_Code_Result result;
    UserCenterInterface::GetInstance()->stateRegionCode(result);
    CThreadManageObj *pool = CThreadManageObj::GetInstance();
    finishRequest(
        HANDLER_SITE, result,
        {"CFunctionThread:: RequestBindInternationalCode .. Func Suc",
         "CFunctionThread:: Request RequestBindInternationalCode..Func Failed... errcode={} errmsg={} msgid = {}"},
        [&] { pool->EmitBindInternationalCodeSucc(result.zoneList); },
        [&] { pool->EmitBindInternationalCodeFailed(result.code, result.msg, result.messageId); });
}
