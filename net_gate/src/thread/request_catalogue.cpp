#include "thread/request_catalogue.h"

#include "thread/function_thread.h"
#include "thread/handler_frame.h"
#include "thread/thread_manage_obj.h"

namespace {

// Classroom: the microphone invitation results carry their outcome in a record.
NetGateHelper::StudentWheat_Result wheatFailure(int code, const std::string &message)
{
    NetGateHelper::StudentWheat_Result result;
    result.code = code;
    result.msg = message;
    return result;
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
    // Classroom: entry, control, tags and message filter, raise hand and
    // channel, microphone invitations, flowers and classmate profiles.
    {12, &CFunctionThread::RequestGetLiveClassroomChatroomId,
     [](int code, const std::string &message) {
         pool()->EmitGetLiveClassroomChatroomIdFail(code, message, std::string());
     }},
    {13, &CFunctionThread::RequestGetSig,
     [](int code, const std::string &message) { pool()->EmitGetSigFail(code, message, std::string()); }},
    {20, &CFunctionThread::RequestGetPublishTypeFromServer,
     [](int code, const std::string &message) {
         pool()->EmitGetPublishTypeFromServerFail(code, message, std::string());
     }},
    {10, &CFunctionThread::RequestTeacherClickStartClass,
     [](int code, const std::string &message) {
         pool()->EmitTeacherClickStartClassFail(code, message, std::string());
     }},
    {11, &CFunctionThread::RequestTeacherClickStopClass,
     [](int code, const std::string &message) { pool()->EmitTeacherClickStopClassFail(code, message, std::string()); }},
    {14, &CFunctionThread::RequestCancelMute,
     [](int code, const std::string &message) { pool()->EmitCancelMuteFail(code, message, std::string()); }},
    {15, &CFunctionThread::RequestActivateMute,
     [](int code, const std::string &message) { pool()->EmitActivateMuteFail(code, message, std::string()); }},
    {37, &CFunctionThread::RequestUpdateFunctionConfig,
     [](int code, const std::string &message) {
         pool()->EmitUpdateFunctionConfigFailed(code, message, std::string());
     }},
    {55, &CFunctionThread::RequestModifyChatroomAnnouncement,
     [](int code, const std::string &message) {
         pool()->EmitModifyChatroomAnnouncementFailed(code, message, std::string());
     }},
    {26, &CFunctionThread::RequestAddOrModifyUserTag,
     [](int code, const std::string &message) { pool()->EmitAddOrModifyUserTagFail(code, message, std::string()); }},
    {27, &CFunctionThread::RequestBatchQueryUserTag,
     [](int code, const std::string &message) { pool()->EmitBatchQueryUserTagFail(code, message, std::string()); }},
    {65, &CFunctionThread::RequestGetMsgFilterConfig,
     [](int code, const std::string &message) {
         NetGateHelper::RspMsgFilterConfig settings;
         settings.code = code;
         settings.msg = message;
         pool()->EmitReqMsgFilterConfig(settings);
     }},
    {28, &CFunctionThread::RequestRaiseHand,
     [](int code, const std::string &message) { pool()->EmitRaiseHandFailed(code, message, std::string()); }},
    {29, &CFunctionThread::RequestAgreeInChannel,
     [](int code, const std::string &message) { pool()->EmitAgreeInChannelFailed(code, message, std::string()); }},
    {30, &CFunctionThread::RequestOutChannel,
     [](int code, const std::string &message) { pool()->EmitOutChannelFailed(code, message, std::string()); }},
    {31, &CFunctionThread::RequestKickStudent,
     [](int code, const std::string &message) { pool()->EmitKickStudentFailed(code, message, std::string()); }},
    {32, &CFunctionThread::RequestInviteStudent,
     [](int code, const std::string &message) { pool()->EmitInviteStudentFailed(code, message, std::string()); }},
    {33, &CFunctionThread::RequestStudentSendPushSuc,
     [](int code, const std::string &message) {
         pool()->EmitStudentSendPushSucResponseFail(code, message, std::string());
     }},
    {57, &CFunctionThread::RequestQueryRaiseHandList,
     [](int code, const std::string &message) { pool()->EmitQueryRaiseHandListFailed(code, message, std::string()); }},
    {38, &CFunctionThread::RequestStudentSendPushFail,
     [](int code, const std::string &message) { pool()->EmitStudentSendPushFailFailed(wheatFailure(code, message)); }},
    {39, &CFunctionThread::RequestStudentAgreeWheatInvite,
     [](int code, const std::string &message) {
         pool()->EmitStudentAgreeWheatInviteFailed(wheatFailure(code, message));
     }},
    {40, &CFunctionThread::RequestStudentRefuseWheatInvite,
     [](int code, const std::string &message) {
         pool()->EmitStudentRefuseWheatInviteFailed(wheatFailure(code, message));
     }},
    {34, &CFunctionThread::RequestSendFlowerIm,
     [](int code, const std::string &message) { pool()->EmitSendFlowerImFailed(code, message, std::string()); }},
    {35, &CFunctionThread::RequestGetOthersInfo,
     [](int code, const std::string &message) { pool()->EmitGetOthersInfoFailed(code, message, std::string()); }},
    // Course family.
    {4, &CFunctionThread::RequestGetSignupCourse,
     [](int code, const std::string &message) { pool()->EmitGetSignupCourseFail(code, message, std::string()); }},
    {17, &CFunctionThread::RequestCheckSignupCourse,
     [](int code, const std::string &message) { pool()->EmitCheckSignupCourseFail(code, message, std::string()); }},
    {18, &CFunctionThread::RequestTeacherClass,
     [](int code, const std::string &message) { pool()->EmitRequestTeacherClassFail(code, message, std::string()); }},
    {19, &CFunctionThread::RequestStudentClass,
     [](int code, const std::string &message) { pool()->EmitRequestStudentClassFail(code, message, std::string()); }},
    {24, &CFunctionThread::RequestQueryHotCourse,
     [](int code, const std::string &message) { pool()->EmitQueryHotCourseFail(code, message, std::string()); }},
    {41, &CFunctionThread::RequestAddListenRecord,
     [](int code, const std::string &message) { pool()->EmitAddListenRecordFailed(code, message, std::string()); }},
    {42, &CFunctionThread::RequestQueryListenRecord,
     [](int code, const std::string &message) { pool()->EmitQueryListenRecordFailed(code, message, std::string()); }},
    {52, &CFunctionThread::RequestGetTeacherClassDetail,
     [](int code,
        const std::string &message) { pool()->EmitGetTeacherClassDetailFailed(code, message, std::string()); }},
    {53, &CFunctionThread::RequestGetStudentClassDetail,
     [](int code,
        const std::string &message) { pool()->EmitGetStudentClassDetailFailed(code, message, std::string()); }},
    {54, &CFunctionThread::RequestGetChapterInfo,
     [](int code, const std::string &message) { pool()->EmitGetChapterInfoFailed(code, message, std::string()); }},
    {58, &CFunctionThread::RequesGetCateInfo,
     [](int code, const std::string &message) { pool()->EmitGetCateInfoFailed(code, message, std::string()); }},
    {59, &CFunctionThread::RequesGetTeachQuality,
     [](int code, const std::string &message) { pool()->EmitGetTeachQualityFailed(code, message, std::string()); }},
    {63, &CFunctionThread::RequestGetStudentPublicClass,
     [](int code,
        const std::string &message) { pool()->EmitGetStudentPublicClassFailed(code, message, std::string()); }},
    {64, &CFunctionThread::RequestRemoveStudentPublicClass,
     [](int, const std::string &message) { pool()->EmitRemoveStudentClassFailed(message, std::string()); }},
    {66, &CFunctionThread::RequestStudentSignUpPublicCourse,
     [](int code, const std::string &message) { pool()->EmitSignUpPublicClassFailed(message, std::string(), code); }},
    // Phone binding, social sign-in links, profile and dialling codes.
    {6, &CFunctionThread::RequestSendSMSIdentifyCode,
     [](int code,
        const std::string &message) { pool()->EmitSendSMSIdentifyComdResultFail(code, message, std::string()); }},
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
     [](int code, const std::string
                      &message) { pool()->EmitQueryCurrentAccountBindingStatusFailed(code, message, std::string()); }},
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
     [](int code,
        const std::string &message) { pool()->EmitGetTeacherPersonalInfoFailed(code, message, std::string()); }},
    {56, &CFunctionThread::RequestBindInternationalCode,
     [](int code,
        const std::string &message) { pool()->EmitBindInternationalCodeFailed(code, message, std::string()); }},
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
