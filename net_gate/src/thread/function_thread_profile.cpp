// Handlers of the profile, role and feedback requests.

#include "thread/function_thread.h"
#include "thread/handler_frame.h"
#include "thread/thread_manage_obj.h"
#include "user_center_interface.h"

using namespace NetGateHelper;

namespace {

// A failed profile change is reported with a text of our own; the server's
// message goes only to the log.
const char *const kHeadImageFailed = "用户数据中心修改头像失败,请稍后再试!";
// Also sent with the server's own code and message id, so a report from the user can still be
// matched with the log line.
const char *const kNicknameFailed = "用户数据中心修改个人资料失败,请稍后再试!";

} // namespace

// Sends one changed field and reports through the signals that belong to its kind. The endpoint is
// called once for all kinds; only the outcome handling branches on m_modifyType.
void CFunctionThread::RequestURLModPersonalInfo()
{
    Modify_Info_Result result;
    std::string params;
    // Fills params from the kind and the new text, so it has to run before the call that sends
    // them.
    BuildModPersonalInfoParam(m_modifyType, m_modifyText, params);
    api()->updateUserInfo(m_token, params, result);

    // Success passes on the picture address from the server's answer, not the text that was sent,
    // so the receiver shows what the server stored.
    if (m_modifyType == HeadImage) {
        finishRequest(
            HANDLER_SITE, result,
            {"CFunctionThread:: RequestURLModPersonalInfo::ChangeHeadImage succeed",
             "CFunctionThread:: RequestURLModPersonalInfo change icon  response failed "
             "err_code:{},err_msg:{},msgid:{} "},
            [&] { pool()->EmitChangeHeadImage(result.headImg); },
            [&] {
                std::string message = kHeadImageFailed;
                pool()->EmitChangeHeadImageFailed(result.code, message, result.messageId);
            });
    } else if (m_modifyType == Nickname) {
        // The answer's record is not used for the new value here: success hands back m_modifyText,
        // the text this request sent.
        finishRequest(
            HANDLER_SITE, result,
            {"CFunctionThread:: RequestURLModPersonalInfo::Change owninfo succeed",
             "CFunctionThread:: RequestURLModPersonalInfo change owninfo  response failed "
             "err_code:{},err_msg:{},msgid:{} "},
            [&] { pool()->EmitModPersonalInfoSucc(m_modifyText); },
            [&] { pool()->EmitModPersonalInfoFailed(result.code, kNicknameFailed, result.messageId); });
    }
    // Any other kind of change has been sent with the bare token; it has no
    // outcome of its own to report.
}

// Of m_otherInfo only the name goes into the parameters, yet the success signal returns the whole
// record as the caller set it. The frame of finishRequest is written out by hand because success
// logs nothing while failure does.
void CFunctionThread::RequestURLModPersonalOtherInfo()
{
    Modify_Info_Result result;
    std::string params;
    BuildModOtherInfoParam(m_otherInfo.name, params);
    api()->editInfoForTeacher(m_token, params, result);
    // Must come before the code is looked at: a disabled account ends the request here with its
    // own signal and without the failure line below.
    if (!CheckAccountDisabled(result.code, result.msg))
        return;
    if (result.code == 0) {
        pool()->EmitModOtherInfoSucc(m_otherInfo);
        return;
    }
    handlerError(HANDLER_SITE, fmt::format("CFunctionThread:: RequestURLModPersonalOtherInfo response failed "
                                           "err_code:{},err_msg:{},msgid:{} ",
                                           result.code, result.msg, result.messageId));
    pool()->EmitModOtherInfoFailed(result.code, result.msg, result.messageId);
}

// Sends title and content without a token, so the feedback is not tied to the session by this
// call. The success lambda captures nothing, since its signal has no arguments.
void CFunctionThread::RequestSuggest()
{
    Request_Result result;
    api()->suggest(m_suggestTitle, m_suggestContent, result);
    finishRequest(
        HANDLER_SITE, result,
        {"CFunctionThread:: RequestSuggest..Func Success... ",
         "CFunctionThread:: RequestSuggest..Func Failed... errcode={} errmsg={} msgid = {}"},
        [] { pool()->EmitSuggestSucc(); }, [&] { pool()->EmitSuggestFail(result.code, result.msg, result.messageId); });
}

// The role belongs to the owner of the token; no user id is sent. A failure leaves the role
// unreported instead of passing on a default.
void CFunctionThread::RequestGetUserRole()
{
    User_Role_Result result;
    api()->getRole(m_token, result);
    finishRequest(
        HANDLER_SITE, result,
        {"CFunctionThread:: RequestGetUserRole..Func Success...",
         "CFunctionThread:: RequestGetUserRole..Func Failed... errcode={} errmsg={} msgid ={}"},
        [&] { pool()->EmitGetUserRoleSucc(result.role); },
        [&] { pool()->EmitGetUserRoleFail(result.code, result.msg, result.messageId); });
}

// The record of personal data carries the call's code, message and message id itself, so the same
// object serves as result for finishQuietly and as payload of the success signal.
void CFunctionThread::RequestGetTeacherPersonalInfo()
{
    User_Base_Data teacher;
    api()->teacherInfo(m_token, teacher);
    // This request writes no log line.
    finishQuietly(
        teacher, [&] { pool()->EmitGetTeacherPersonalInfoSucc(teacher); },
        [&] { pool()->EmitGetTeacherPersonalInfoFailed(teacher.code, teacher.msg, teacher.messageId); });
}
