/*
 * Maps the number of a request type to the handler that serves it and to a function that reports
 * its failure. findRequestKind looks the number up in the constant table kServed and returns the
 * row, or null for a number that has none. A row's failure function takes a code and a message
 * from its caller and turns them into the signal of that request, so a request can be reported as
 * failed without an answer from the server. All state here is constant; the signals go out through
 * the shared pool object.
 */
#include "thread/request_catalogue.h"

#include "thread/function_thread.h"
#include "thread/handler_frame.h"
#include "thread/thread_manage_obj.h"

namespace {

// Classroom: the microphone invitation results carry their outcome in a record.
NetGateHelper::StudentWheat_Result wheatFailure(int code, const std::string &message)
{
    // Only code and message are set; the other fields keep what the record's own construction
    // gives them. Receivers of such a failure should rely on those two.
    NetGateHelper::StudentWheat_Result result;
    result.code = code;
    result.msg = message;
    return result;
}

// Each row holds the type number, the handler as a member pointer and the failure function. The
// numbers must be unique, because the search stops at the first match and a second row with the
// same number would never be reached. The order of rows is free: they are grouped by subject, not
// sorted. A new request needs a row here, or findRequestKind will not find it. The failure
// functions capture nothing and get what they need through their parameters.
const RequestKind kServed[] = {
    {1, &CFunctionThread::RequestAccountLoginVerify,
     [](const CFunctionThread &, int code, const std::string &message) {
         // The leading 0 has to match the one RequestAccountLoginVerify sends, since the same
         // signal serves both sign-ins. The message id is empty here and in the rows below that
         // take one, as no server answer stands behind the failure.
         pool()->EmitCheckLoginFailed(0, code, message, std::string());
     }},
    {9, &CFunctionThread::RequestPhoneLoginVerify,
     [](const CFunctionThread &, int code, const std::string &message) {
         // The same signal as for type 1, with 1 in front to mark the phone sign-in, as in
         // RequestPhoneLoginVerify.
         pool()->EmitCheckLoginFailed(1, code, message, std::string());
     }},
    {48, &CFunctionThread::RequestSelectAccountLogin,
     [](const CFunctionThread &, int code, const std::string &message) {
         // Sends the leading 1 that RequestSelectAccountLogin uses for its own failures, so both
         // look alike to the receiver.
         pool()->EmitSelectAccountFailed(1, code, message, std::string());
     }},
    {50, &CFunctionThread::RequestThirdFirstLogin,
     [](const CFunctionThread &, int code, const std::string &message) {
         // Failure goes to the signal of the first social sign-in and not to EmitCheckLoginFailed,
         // although the handler's success uses the common login signal.
         pool()->EmitThirdFirstLoginFailed(1, code, message, std::string());
     }},
    {61, &CFunctionThread::RequestSendErrorLog,
     [](const CFunctionThread &, int code, const std::string &message) {
         pool()->EmitSendErrorLogFailed(code, message, std::string());
     }},
    {62, &CFunctionThread::RequestPersonalInfo,
     [](const CFunctionThread &, int code, const std::string &message) {
         // The user-info signal has no leading sign-in number, because this request reads a
         // profile and signs nobody in.
         pool()->EmitGetUserInfoFailed(code, message, std::string());
     }},
    // Classroom: entry, control, tags and message filter, raise hand and
    // channel, microphone invitations, flowers and classmate profiles.
    {12, &CFunctionThread::RequestGetLiveClassroomChatroomId,
     [](const CFunctionThread &request, int code, const std::string &message) {
         // The one row that uses the request object: its signal also carries the serial number of
         // the request, so a receiver can match the failure to the request that caused it.
         pool()->EmitGetLiveClassroomChatroomIdFail(code, message, std::string(), request.requestSerial());
     }},
    {13, &CFunctionThread::RequestGetSig,
     [](const CFunctionThread &, int code, const std::string &message) {
         pool()->EmitGetSigFail(code, message, std::string());
     }},
    {20, &CFunctionThread::RequestGetPublishTypeFromServer,
     [](const CFunctionThread &, int code, const std::string &message) {
         pool()->EmitGetPublishTypeFromServerFail(code, message, std::string());
     }},
    {10, &CFunctionThread::RequestTeacherClickStartClass,
     [](const CFunctionThread &, int code, const std::string &message) {
         // Start and stop of a class have separate failure signals, so the rows for 10 and 11 must
         // not be swapped; the compiler would accept it, as both signals take the same arguments.
         pool()->EmitTeacherClickStartClassFail(code, message, std::string());
     }},
    {11, &CFunctionThread::RequestTeacherClickStopClass,
     [](const CFunctionThread &, int code, const std::string &message) {
         pool()->EmitTeacherClickStopClassFail(code, message, std::string());
     }},
    {14, &CFunctionThread::RequestCancelMute,
     [](const CFunctionThread &, int code, const std::string &message) {
         // Type 14 lifts the mute and 15 sets it. Handler and signal of each row have to stay on
         // the same side, or a failure would be shown for the opposite action.
         pool()->EmitCancelMuteFail(code, message, std::string());
     }},
    {15, &CFunctionThread::RequestActivateMute,
     [](const CFunctionThread &, int code, const std::string &message) {
         pool()->EmitActivateMuteFail(code, message, std::string());
     }},
    {37, &CFunctionThread::RequestUpdateFunctionConfig,
     [](const CFunctionThread &, int code, const std::string &message) {
         pool()->EmitUpdateFunctionConfigFailed(code, message, std::string());
     }},
    {55, &CFunctionThread::RequestModifyChatroomAnnouncement,
     [](const CFunctionThread &, int code, const std::string &message) {
         pool()->EmitModifyChatroomAnnouncementFailed(code, message, std::string());
     }},
    {26, &CFunctionThread::RequestAddOrModifyUserTag,
     [](const CFunctionThread &, int code, const std::string &message) {
         pool()->EmitAddOrModifyUserTagFail(code, message, std::string());
     }},
    {27, &CFunctionThread::RequestBatchQueryUserTag,
     [](const CFunctionThread &, int code, const std::string &message) {
         pool()->EmitBatchQueryUserTagFail(code, message, std::string());
     }},
    {65, &CFunctionThread::RequestGetMsgFilterConfig,
     [](const CFunctionThread &, int code, const std::string &message) {
         // This signal takes a whole settings record instead of separate values. Its name has no
         // failure suffix, so the receiver has to look at the code to see that the settings are
         // not valid.
         NetGateHelper::RspMsgFilterConfig settings;
         settings.code = code;
         settings.msg = message;
         // The record is a local one, filled just for this call; fields other than code and
         // message are left as constructed.
         pool()->EmitReqMsgFilterConfig(settings);
     }},
    {28, &CFunctionThread::RequestRaiseHand,
     [](const CFunctionThread &, int code, const std::string &message) {
         pool()->EmitRaiseHandFailed(code, message, std::string());
     }},
    {29, &CFunctionThread::RequestAgreeInChannel,
     [](const CFunctionThread &, int code, const std::string &message) {
         pool()->EmitAgreeInChannelFailed(code, message, std::string());
     }},
    {30, &CFunctionThread::RequestOutChannel,
     [](const CFunctionThread &, int code, const std::string &message) {
         pool()->EmitOutChannelFailed(code, message, std::string());
     }},
    {31, &CFunctionThread::RequestKickStudent,
     [](const CFunctionThread &, int code, const std::string &message) {
         pool()->EmitKickStudentFailed(code, message, std::string());
     }},
    {32, &CFunctionThread::RequestInviteStudent,
     [](const CFunctionThread &, int code, const std::string &message) {
         pool()->EmitInviteStudentFailed(code, message, std::string());
     }},
    {33, &CFunctionThread::RequestStudentSendPushSuc,
     [](const CFunctionThread &, int code, const std::string &message) {
         // Reports that the request about a successful push failed, not that the push did. The
         // push failure is a request of its own, type 38.
         pool()->EmitStudentSendPushSucResponseFail(code, message, std::string());
     }},
    {57, &CFunctionThread::RequestQueryRaiseHandList,
     [](const CFunctionThread &, int code, const std::string &message) {
         pool()->EmitQueryRaiseHandListFailed(code, message, std::string());
     }},
    {38, &CFunctionThread::RequestStudentSendPushFail,
     [](const CFunctionThread &, int code, const std::string &message) {
         // The doubled ending is intended reading: the request that tells of a failed push has
         // itself failed. The outcome goes as a record, so wheatFailure packs code and message
         // first.
         pool()->EmitStudentSendPushFailFailed(wheatFailure(code, message));
     }},
    {39, &CFunctionThread::RequestStudentAgreeWheatInvite,
     [](const CFunctionThread &, int code, const std::string &message) {
         // Agreeing and refusing take the same record but have separate signals, so the receiver
         // knows which reply did not get through.
         pool()->EmitStudentAgreeWheatInviteFailed(wheatFailure(code, message));
     }},
    {40, &CFunctionThread::RequestStudentRefuseWheatInvite,
     [](const CFunctionThread &, int code, const std::string &message) {
         pool()->EmitStudentRefuseWheatInviteFailed(wheatFailure(code, message));
     }},
    {34, &CFunctionThread::RequestSendFlowerIm,
     [](const CFunctionThread &, int code, const std::string &message) {
         pool()->EmitSendFlowerImFailed(code, message, std::string());
     }},
    {35, &CFunctionThread::RequestGetOthersInfo,
     [](const CFunctionThread &, int code, const std::string &message) {
         pool()->EmitGetOthersInfoFailed(code, message, std::string());
     }},
    // Course family.
    {4, &CFunctionThread::RequestGetSignupCourse,
     [](const CFunctionThread &, int code, const std::string &message) {
         // The same signal as in the handler's failure branch, but without its log line: this
         // function only emits, so whoever calls it has to log if a trace is wanted.
         pool()->EmitGetSignupCourseFail(code, message, std::string());
     }},
    {17, &CFunctionThread::RequestCheckSignupCourse,
     [](const CFunctionThread &, int code, const std::string &message) {
         pool()->EmitCheckSignupCourseFail(code, message, std::string());
     }},
    {18, &CFunctionThread::RequestTeacherClass,
     [](const CFunctionThread &, int code, const std::string &message) {
         // The signal is also used by the handler for a refused page size, with code -3, and for a
         // failed page. Receivers tell these cases apart by code and message only.
         pool()->EmitRequestTeacherClassFail(code, message, std::string());
     }},
    {19, &CFunctionThread::RequestStudentClass,
     [](const CFunctionThread &, int code, const std::string &message) {
         // Must stay the counterpart of kStudentCourses, whose emitFail is this signal; otherwise
         // the same request would fail through two different signals.
         pool()->EmitRequestStudentClassFail(code, message, std::string());
     }},
    {24, &CFunctionThread::RequestQueryHotCourse,
     [](const CFunctionThread &, int code,
        const std::string &message) { pool()->EmitQueryHotCourseFail(code, message, std::string()); }},
    {41, &CFunctionThread::RequestAddListenRecord,
     [](const CFunctionThread &, int code,
        const std::string &message) { pool()->EmitAddListenRecordFailed(code, message, std::string()); }},
    {42, &CFunctionThread::RequestQueryListenRecord,
     [](const CFunctionThread &, int code,
        const std::string &message) { pool()->EmitQueryListenRecordFailed(code, message, std::string()); }},
    {52, &CFunctionThread::RequestGetTeacherClassDetail,
     [](const CFunctionThread &, int code, const std::string &message) {
         // Teacher and student details have their own signals, as their handlers do, although both
         // read the same kind of record.
         pool()->EmitGetTeacherClassDetailFailed(code, message, std::string());
     }},
    {53, &CFunctionThread::RequestGetStudentClassDetail,
     [](const CFunctionThread &, int code, const std::string &message) {
         pool()->EmitGetStudentClassDetailFailed(code, message, std::string());
     }},
    {54, &CFunctionThread::RequestGetChapterInfo,
     [](const CFunctionThread &, int code,
        const std::string &message) { pool()->EmitGetChapterInfoFailed(code, message, std::string()); }},
    {58, &CFunctionThread::RequesGetCateInfo,
     [](const CFunctionThread &, int code,
        const std::string &message) { pool()->EmitGetCateInfoFailed(code, message, std::string()); }},
    {59, &CFunctionThread::RequesGetTeachQuality,
     [](const CFunctionThread &, int code,
        const std::string &message) { pool()->EmitGetTeachQualityFailed(code, message, std::string()); }},
    {63, &CFunctionThread::RequestGetStudentPublicClass,
     [](const CFunctionThread &, int code, const std::string &message) {
         pool()->EmitGetStudentPublicClassFailed(code, message, std::string());
     }},
    {64, &CFunctionThread::RequestRemoveStudentPublicClass,
     [](const CFunctionThread &, int, const std::string &message) {
         // The code parameter is left unnamed because this signal has no place for it; only the
         // message tells the receiver what went wrong.
         pool()->EmitRemoveStudentClassFailed(message, std::string());
     }},
    {66, &CFunctionThread::RequestStudentSignUpPublicCourse,
     [](const CFunctionThread &, int code, const std::string &message) {
         // Here the message comes first and the code last. The usual order of code, message and id
         // does not fit this signal's parameters.
         pool()->EmitSignUpPublicClassFailed(message, std::string(), code);
     }},
    // Phone binding, social sign-in links, profile and dialling codes.
    {6, &CFunctionThread::RequestSendSMSIdentifyCode,
     [](const CFunctionThread &, int code, const std::string &message) {
         pool()->EmitSendSMSIdentifyComdResultFail(code, message, std::string());
     }},
    {43, &CFunctionThread::RequestPhoneIsAvailable,
     [](const CFunctionThread &, int code,
        const std::string &message) { pool()->EmitPhoneIsAvailableFailed(code, message, std::string()); }},
    {44, &CFunctionThread::RequestQueryByPhone,
     [](const CFunctionThread &, int code,
        const std::string &message) { pool()->EmitQueryByPhoneFailed(code, message, std::string()); }},
    {45, &CFunctionThread::RequestQQBindPhone,
     [](const CFunctionThread &, int code,
        const std::string &message) { pool()->EmitQQBindPhoneFailed(code, message, std::string()); }},
    {46, &CFunctionThread::RequestWeiBoBindPhone,
     [](const CFunctionThread &, int code,
        const std::string &message) { pool()->EmitWeiBoBindPhoneFailed(code, message, std::string()); }},
    {47, &CFunctionThread::RequestWeiXinBindPhone,
     [](const CFunctionThread &, int code,
        const std::string &message) { pool()->EmitWeiXinBindPhoneFailed(code, message, std::string()); }},
    {49, &CFunctionThread::RequestQueryCurrentAccountBindingStatus,
     [](const CFunctionThread &, int code, const std::string &message) {
         pool()->EmitQueryCurrentAccountBindingStatusFailed(code, message, std::string());
     }},
    {51, &CFunctionThread::RequestBindPhone,
     [](const CFunctionThread &, int code,
        const std::string &message) { pool()->EmitBindPhoneFailed(code, message, std::string()); }},
    {21, &CFunctionThread::RequestThirdQQLogin,
     [](const CFunctionThread &, int code,
        const std::string &message) { pool()->EmitThirdQQLoginFail(code, message, std::string()); }},
    {22, &CFunctionThread::RequestThirdWeiBoLogin,
     [](const CFunctionThread &, int code,
        const std::string &message) { pool()->EmitThirdWeiBoLoginFail(code, message, std::string()); }},
    {23, &CFunctionThread::RequestThirdWeiXinLogin,
     [](const CFunctionThread &, int code,
        const std::string &message) { pool()->EmitThirdWeiXinLoginFail(code, message, std::string()); }},
    {2, &CFunctionThread::RequestURLModPersonalInfo,
     [](const CFunctionThread &, int code,
        const std::string &message) { pool()->EmitModPersonalInfoFailed(code, message, std::string()); }},
    {3, &CFunctionThread::RequestURLModPersonalOtherInfo,
     [](const CFunctionThread &, int code, const std::string &message) {
         // Carries the caller's message as it is, and the handler likewise passes on the server's
         // text for this request, unlike the head image and nickname changes with their fixed
         // texts.
         pool()->EmitModOtherInfoFailed(code, message, std::string());
     }},
    {16, &CFunctionThread::RequestSuggest,
     [](const CFunctionThread &, int code,
        const std::string &message) { pool()->EmitSuggestFail(code, message, std::string()); }},
    {25, &CFunctionThread::RequestGetUserRole,
     [](const CFunctionThread &, int code,
        const std::string &message) { pool()->EmitGetUserRoleFail(code, message, std::string()); }},
    {60, &CFunctionThread::RequestGetTeacherPersonalInfo,
     [](const CFunctionThread &, int code, const std::string &message) {
         pool()->EmitGetTeacherPersonalInfoFailed(code, message, std::string());
     }},
    {56, &CFunctionThread::RequestBindInternationalCode,
     [](const CFunctionThread &, int code, const std::string &message) {
         // Matches the handler's failure signal for the dialling codes. The region list goes only
         // with success, so a receiver keeps whatever list it had.
         pool()->EmitBindInternationalCodeFailed(code, message, std::string());
     }},
};

} // namespace

// Finds the row for a type number by walking the table from the start; with a table this small and
// unsorted no index is needed. The row belongs to the table, so the caller must not delete it, and
// the pointer stays valid until the program ends.
const RequestKind *findRequestKind(int type)
{
    // The loop variable has to be a reference. With a copy, the address returned below would point
    // to a local that is gone after the return.
    for (const RequestKind &kind : kServed) {
        if (kind.type == type)
            return &kind;
    }
    // Numbers without a row, such as 5 or 36, end here, as do 0 and negative ones. The caller must
    // test for null before using the row.
    return nullptr;
}
