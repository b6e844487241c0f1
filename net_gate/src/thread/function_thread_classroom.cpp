// Handlers of the live classroom's requests: each calls its endpoint and
// reports the outcome through the pool's signals (see handler_frame.h).

#include "classroom_results.h"
#include "thread/function_thread.h"
#include "thread/handler_frame.h"
#include "thread/page_loop.h"
#include "thread/thread_manage_obj.h"
#include "user_center_interface.h"

using namespace NetGateHelper;

namespace {

// The tags are read in pages of this size.
constexpr int kTagPageSize = 100;

using QueueEndpoint = void (UserCenterInterface::*)(const std::string &, int, int, Raise_Hand_Result &) const;
using StudentQueueEndpoint = void (UserCenterInterface::*)(const std::string &, int, int, const std::string &,
                                                           Raise_Hand_Result &) const;
using QueueSuccess = void (CThreadManageObj::*)(std::vector<Raise_Hand_Info>);
using QueueFailure = void (CThreadManageObj::*)(int, std::string, std::string);
using WheatEndpoint = void (UserCenterInterface::*)(const std::string &, int, int, StudentWheat_Result &) const;
using WheatSignal = void (CThreadManageObj::*)(StudentWheat_Result);

// Common end of the handlers whose endpoint returns the raise-hand list. Success hands over a copy
// of the whole list, not a change to it, so a receiver can replace what it holds. The two signal
// types differ, so success and failure cannot be swapped unnoticed.
void finishQueue(const HandlerSite &site, const Raise_Hand_Result &result, const HandlerTexts &texts,
                 QueueSuccess success, QueueFailure failure)
{
    finishRequest(
        site, result, texts, [&] { (pool()->*success)(result.raiseHandList); },
        [&] { (pool()->*failure)(result.code, result.msg, result.messageId); });
}

// Unlike finishQueue, both outcomes pass the entire result, so the failure receiver reads code and
// message from the struct. Success and failure share the type WheatSignal: exchanging them
// compiles and would report each outcome as the other.
void finishWheat(const HandlerSite &site, const StudentWheat_Result &result, const HandlerTexts &texts,
                 WheatSignal success, WheatSignal failure)
{
    finishRequest(
        site, result, texts, [&] { (pool()->*success)(result); }, [&] { (pool()->*failure)(result); });
}

} // namespace

// Enters the classroom and reports the room data. The two teach flags are both bool and adjacent
// in the call, so their order has to be kept by hand.
void CFunctionThread::RequestGetLiveClassroomChatroomId()
{
    User_Live_Classroom_Data room;
    api()->liveEnter(m_token, m_courseId, m_classId, m_teachFlag1, m_teachFlag2, m_chapterId, room);
    // Stamped after the endpoint has filled room and before finishRequest, so that both the
    // success and the failure signal carry the serial. With it a receiver can tell which entry
    // request an answer belongs to, for example when the user has meanwhile asked for another
    // room.
    room.requestSerial = requestSerial();
    finishRequest(
        HANDLER_SITE, room,
        {"CFunctionThread:: RequestGetLiveClassroomChatroomId..Func Success...",
         "CFunctionThread:: RequestGetLiveClassroomChatroomId..Func Failed... errcode={} errmsg={} msgid = {}"},
        [&] { pool()->EmitGetLiveClassroomChatroomIdSucc(room); },
        [&] { pool()->EmitGetLiveClassroomChatroomIdFail(room.code, room.msg, room.messageId, room.requestSerial); });
}

// Needs only the token and no classroom. The signature goes out through the signal and is neither
// kept in the worker nor put into the log texts here.
void CFunctionThread::RequestGetSig()
{
    LoginSign_Result result;
    api()->getLoginSign(m_token, result);
    finishRequest(
        HANDLER_SITE, result,
        {"CFunctionThread:: RequestGetSig..Func Success... ",
         "CFunctionThread:: RequestGetSig..Func Failed... errcode={} errmsg={} msgid={}"},
        [&] { pool()->EmitGetSigSucc(result.loginSign); },
        [&] { pool()->EmitGetSigFail(result.code, result.msg, result.messageId); });
}

// The only classroom handler that sends no token: course and class alone select the publish type.
void CFunctionThread::RequestGetPublishTypeFromServer()
{
    PublishType_Result result;
    api()->getPublishType(m_courseId, m_classId, result);
    // The text includes a value from the result, so it is built before the outcome is known and
    // also when the call failed. It must be a named local: the c_str() pointer below has to stay
    // valid until finishRequest returns. The cast prints the enum as its number.
    const std::string success =
        fmt::format("CFunctionThread:: RequestGetPublishTypeFromServer..Func Success... type={} ",
                    static_cast<int>(result.publishType));
    finishRequest(
        HANDLER_SITE, result,
        {success.c_str(),
         "CFunctionThread:: RequestGetPublishTypeFromServer..Func Failed... errcode={} errmsg={} msgid = {}"},
        [&] { pool()->EmitGetPublishTypeFromServerSucc(result.publishType); },
        [&] {
            // The failure is signalled before the error report is sent, so receivers need not wait
            // for the report. The report has an outcome signal of its own, which therefore comes
            // after this one.
            pool()->EmitGetPublishTypeFromServerFail(result.code, result.msg, result.messageId);
            uploadErrorLog(std::to_string(result.code), "1");
        });
}

// Starts the lesson for one chapter. m_publishType is sent along as the setter stored it, and the
// success signal does not repeat it, so a receiver has to know what was asked for.
void CFunctionThread::RequestTeacherClickStartClass()
{
    Request_Result result;
    api()->liveStart(m_token, m_courseId, m_classId, m_chapterId, m_publishType, result);
    finishRequest(
        HANDLER_SITE, result,
        {"CFunctionThread:: RequestTeacherClickStartClass..Func Success... ",
         "CFunctionThread:: RequestTeacherClickStartClass..Func Failed... errcode={} errmsg={} msgid = {} "},
        [&] { pool()->EmitTeacherClickStartClassSucc(); },
        [&] {
            pool()->EmitTeacherClickStartClassFail(result.code, result.msg, result.messageId);
            // Only the numeric code, as text, and the level go into the report; the message and
            // message id reach the failure signal alone.
            uploadErrorLog(std::to_string(result.code), "1");
        });
}

// Counterpart of the start handler, with the same course, class and chapter but no publish type. A
// failure is signalled and then reported with the same level as a failed start.
void CFunctionThread::RequestTeacherClickStopClass()
{
    Request_Result result;
    api()->liveStop(m_token, m_courseId, m_classId, m_chapterId, result);
    finishRequest(
        HANDLER_SITE, result,
        {"CFunctionThread:: RequestTeacherClickStopClass..Func Success... ",
         "CFunctionThread:: RequestTeacherClickStopClass..Func Failed... errcode={} errmsg={} msgid = {}"},
        [&] { pool()->EmitTeacherClickStopClassSucc(); },
        [&] {
            pool()->EmitTeacherClickStopClassFail(result.code, result.msg, result.messageId);
            uploadErrorLog(std::to_string(result.code), "1");
        });
}

// Muting and unmuting are two endpoints rather than one with a flag, and the worker keeps no mute
// state. The success signal names no classroom, so receivers have to know which one the request
// was for.
void CFunctionThread::RequestCancelMute()
{
    Request_Result result;
    api()->muteCancel(m_token, m_courseId, m_classId, result);
    finishRequest(
        HANDLER_SITE, result,
        {"CFunctionThread:: RequestCancelMute..Func Success... ",
         "CFunctionThread:: RequestCancelMute..Func Failed... errcode={} errmsg={} msgid = {}"},
        [&] { pool()->EmitCancelMuteSucc(); },
        [&] { pool()->EmitCancelMuteFail(result.code, result.msg, result.messageId); });
}

// Mirrors RequestCancelMute. The two handlers differ only in endpoint, texts and signals, so a
// mix-up would compile and tell the GUI the opposite state.
void CFunctionThread::RequestActivateMute()
{
    Request_Result result;
    api()->muteActivate(m_token, m_courseId, m_classId, result);
    finishRequest(
        HANDLER_SITE, result,
        {"CFunctionThread:: RequestActivateMute..Func Success... ",
         "CFunctionThread:: RequestActivateMute..Func Failed... errcode={}  errmsg={} msgid = {}"},
        [&] { pool()->EmitActivateMuteSucc(); },
        [&] { pool()->EmitActivateMuteFail(result.code, result.msg, result.messageId); });
}

// Success reports the configuration returned by the endpoint, not the m_functionCode that was
// sent, so receivers should take their state from the signal's argument.
void CFunctionThread::RequestUpdateFunctionConfig()
{
    FunctionConfig_Result result;
    api()->updateFunctionConfig(m_token, m_courseId, m_classId, m_functionCode, result);
    finishRequest(
        HANDLER_SITE, result,
        {"CFunctionThread:: RequestUpdateFunctionConfig..Func Success...",
         "CFunctionThread::RequestUpdateFunctionConfig..Func Failed... errcode={} errmsg={} msgid = {}"},
        [&] { pool()->EmitUpdateFunctionConfigSucc(result.config); },
        [&] {
            pool()->EmitUpdateFunctionConfigFailed(result.code, result.msg, result.messageId);
            // Reported with level "2", whereas the publish type, start and stop handlers use "1".
            uploadErrorLog(std::to_string(result.code), "2");
        });
}

// The success signal does not carry the announcement back. The text stays in m_announcement after
// the request, since only the secrets are cleared.
void CFunctionThread::RequestModifyChatroomAnnouncement()
{
    Request_Result result;
    api()->modifyChatroomAnnouncement(m_token, m_courseId, m_classId, m_announcement, result);
    finishRequest(
        HANDLER_SITE, result,
        {"CFunctionThread:: RequestModifyChatroomAnnouncement..Func Success...",
         "CFunctionThread:: RequestModifyChatroomAnnouncement..Func Failed... errcode={} errmsg={} msgid = {}"},
        [&] { pool()->EmitModifyChatroomAnnouncementSucc(); },
        [&] { pool()->EmitModifyChatroomAnnouncementFailed(result.code, result.msg, result.messageId); });
}

// One endpoint serves both a new tag and a changed one, so the handler does not look up whether
// the student already has a tag. The success signal names neither student nor value.
void CFunctionThread::RequestAddOrModifyUserTag()
{
    Request_Result result;
    api()->userTagAddOrModify(m_token, m_courseId, m_classId, m_studentId, m_tagValue, result);
    finishRequest(
        HANDLER_SITE, result,
        {"CFunctionThread:: RequestAddOrModifyUserTag..Func Success...",
         "CFunctionThread:: RequestAddOrModifyUserTag..Func Failed... errcode={} errmsg={} msgid = {}"},
        [&] { pool()->EmitAddOrModifyUserTagSucc(); },
        [&] { pool()->EmitAddOrModifyUserTagFail(result.code, result.msg, result.messageId); });
}

// The handler does not use finishRequest, because one request makes several calls: checks, log
// lines and signals are written out here. A failure is signalled inside the loop and success after
// it, so the two cannot both be emitted for one request.
void CFunctionThread::RequestBatchQueryUserTag()
{
    // Pages are read while the last known page count reaches the next index,
    // at most kMaxPages of them; the first entry read for a student stays. A
    // failed page drops them all.
    std::map<std::string, User_Tag_Info> tags;
    // Declared outside the loop so that its fields, the page count among them, keep their values
    // from one page to the next until the endpoint writes them.
    UserTag_Result page;
    int lastPage = 0;
    // The callback's return value steers the loop: More asks for the next page, Last ends with
    // success, Stopped ends without a result.
    const int pagesRead = fetchAllPages([&](int pageIndex) {
        lastPage = pageIndex;
        // As page is reused, the previous page's entries have to go before the call; otherwise
        // they could be taken for entries of this page.
        page.userTags.clear();
        api()->userTagBatchQuery(m_token, m_courseId, m_classId, pageIndex, kTagPageSize, page);
        // CheckAccountDisabled has already emitted its own signal when it returns false, so the
        // loop stops without a failure signal on top.
        if (!CheckAccountDisabled(page.code, page.msg))
            return PageOutcome::Stopped;
        if (page.code != 0) {
            handlerError(HANDLER_SITE, fmt::format("CFunctionThread:: BatchQueryUserTag..Func Failed... errcode={} "
                                                   "errmsg={} msgid = {} pageindex = {}",
                                                   page.code, page.msg, page.messageId, pageIndex));
            // Emitted here because code, message and message id belong to the page that failed;
            // after the loop only the page count is looked at.
            pool()->EmitBatchQueryUserTagFail(page.code, page.msg, page.messageId);
            return PageOutcome::Stopped;
        }
        // insert leaves existing keys alone. If a student comes with value 1 on one page and again
        // with value 3 on a later one, for instance because the list shifted between the calls,
        // value 1 stays.
        tags.insert(page.userTags.begin(), page.userTags.end());
        // With totalPage 3, index 2 gives 3 < 3, which is false, so another page follows; index 3
        // gives 3 < 4 and ends the loop. A totalPage of 0 at index 1 gives 0 < 1 and ends it too,
        // so an empty list is a success.
        return page.totalPage < pageIndex + 1 ? PageOutcome::Last : PageOutcome::More;
    });
    // The stopped cases have sent their signal by now. Going on would add a success signal,
    // possibly with only part of the tags.
    if (pagesRead == 0)
        return;
    handlerDebug(HANDLER_SITE,
                 fmt::format("CFunctionThread::RequestBatchQueryUserTag..Func succeed  pageindex = {}", lastPage));
    pool()->EmitBatchQueryUserTagSucc(tags);
}

void CFunctionThread::RequestGetMsgFilterConfig()
{
    // The settings are reported whatever happened; their code tells.
    RspMsgFilterConfig settings;
    // No common frame here: the handler itself neither checks for a disabled account nor logs, and
    // there is no separate failure signal. Receivers have to look at the code before they use the
    // settings.
    api()->getMsgFilterConfig(m_token, m_courseId, m_classId, settings);
    pool()->EmitReqMsgFilterConfig(settings);
}

// No student id is passed, so the token alone identifies who raises the hand. The same holds for
// leaving the channel and for the push reports below.
void CFunctionThread::RequestRaiseHand()
{
    Raise_Hand_Result result;
    api()->raiseHand(m_token, m_courseId, m_classId, result);
    finishQueue(HANDLER_SITE, result,
                {"CFunctionThread:: RequestRaiseHand..Func Success...",
                 "CFunctionThread::RequestRaiseHand..Func Failed... code={} err={}"},
                &CThreadManageObj::EmitRaiseHandSucc, &CThreadManageObj::EmitRaiseHandFailed);
}

// m_studentId names the student being let in, while the token belongs to the caller. Both are
// strings, so their places in the call matter.
void CFunctionThread::RequestAgreeInChannel()
{
    Raise_Hand_Result result;
    api()->agreeInChannel(m_token, m_courseId, m_classId, m_studentId, result);
    finishQueue(HANDLER_SITE, result,
                {"CFunctionThread::RequestAgreeInChannel..Func Success...",
                 "CFunctionThread::RequestAgreeInChannel..Func Failed... errcode={} errmsg={} msgid = {}"},
                &CThreadManageObj::EmitAgreeInChannelSucc, &CThreadManageObj::EmitAgreeInChannelFailed);
}

// Leaves the channel for the token's own user; removing somebody else is RequestKickStudent, which
// also passes a student id.
void CFunctionThread::RequestOutChannel()
{
    Raise_Hand_Result result;
    api()->outChannel(m_token, m_courseId, m_classId, result);
    finishQueue(HANDLER_SITE, result,
                {"CFunctionThread:: RequestOutChannel..Func Success...",
                 "CFunctionThread:: RequestOutChannel..Func Failed... errcode={} errmsg={} msgid={}"},
                &CThreadManageObj::EmitOutChannelSucc, &CThreadManageObj::EmitOutChannelFailed);
}

// Takes the same arguments as the agree and invite handlers, so a wrong endpoint here would
// compile and act on the right student in the wrong way.
void CFunctionThread::RequestKickStudent()
{
    Raise_Hand_Result result;
    api()->kickStudent(m_token, m_courseId, m_classId, m_studentId, result);
    finishQueue(HANDLER_SITE, result,
                {"CFunctionThread::RequestKickStudent..Func Success...",
                 "CFunctionThread::RequestKickStudent..Func Failed... errcode={} errmsg={} msgid ={}"},
                &CThreadManageObj::EmitKickStudentSucc, &CThreadManageObj::EmitKickStudentFailed);
}

// Success means that the endpoint accepted the invitation. The student's answer is a request of
// its own, sent by the agree or refuse handler below.
void CFunctionThread::RequestInviteStudent()
{
    Raise_Hand_Result result;
    api()->inviteStudent(m_token, m_courseId, m_classId, m_studentId, result);
    finishQueue(HANDLER_SITE, result,
                {"CFunctionThread:: RequestInviteStudent..Func Success...",
                 "CFunctionThread:: RequestInviteStudent..Func Failed... code={} err={}"},
                &CThreadManageObj::EmitInviteStudentSucc, &CThreadManageObj::EmitInviteStudentFailed);
}

// Tells the server that the student's push succeeded, through the inChannel endpoint. "Succ" and
// "Fail" in the signal names refer to this call's response, not to the push.
void CFunctionThread::RequestStudentSendPushSuc()
{
    Raise_Hand_Result result;
    api()->inChannel(m_token, m_courseId, m_classId, result);
    finishQueue(HANDLER_SITE, result,
                {"CFunctionThread::RequestStudentSendPushSuc..Func Success...",
                 "CFunctionThread:: RequestStudentSendPushSuc..Func Failed... errcode={} errmsg={} msgid = {}"},
                &CThreadManageObj::EmitStudentSendPushSucResponseSuc,
                &CThreadManageObj::EmitStudentSendPushSucResponseFail);
}

// Fetches the list without changing it, yet reports it in the same form as the handlers that do,
// so receivers can treat all of them alike.
void CFunctionThread::RequestQueryRaiseHandList()
{
    Raise_Hand_Result result;
    api()->queryRaiseHandList(m_token, m_courseId, m_classId, result);
    finishQueue(HANDLER_SITE, result,
                {"CFunctionThread:: RequestQueryRaiseHandList .. Func Suc",
                 "CFunctionThread:: RequestQueryRaiseHandList..Func Failed... errcode={} errmsg={} msgid = {}"},
                &CThreadManageObj::EmitQueryRaiseHandListSucc, &CThreadManageObj::EmitQueryRaiseHandListFailed);
}

// Here a success signal means that the failed push was reported, not that the push worked. The
// result is a StudentWheat_Result, hence finishWheat rather than finishQueue.
void CFunctionThread::RequestStudentSendPushFail()
{
    StudentWheat_Result result;
    api()->pushStreamFail(m_token, m_courseId, m_classId, result);
    finishWheat(HANDLER_SITE, result,
                {"CFunctionThread::RequestStudentSendPushFail..Func Success...",
                 "CFunctionThread::RequestStudentSendPushFail..Func Failed... errcode={} errmsg={} msgid = {}"},
                &CThreadManageObj::EmitStudentSendPushFailSucc, &CThreadManageObj::EmitStudentSendPushFailFailed);
}

// Accepts the invitation for the token's user. Both signals get the full result, so the pair given
// to finishWheat must stay in the order success, failure.
void CFunctionThread::RequestStudentAgreeWheatInvite()
{
    StudentWheat_Result result;
    api()->acceptInvite(m_token, m_courseId, m_classId, result);
    finishWheat(HANDLER_SITE, result,
                {"CFunctionThread:: RequestStudentAgreeWheatInvite..Func Success...",
                 "CFunctionThread:: RequestStudentAgreeWheatInvite..Func Failed... errcode={} errmsg={} msgid = {}"},
                &CThreadManageObj::EmitStudentAgreeWheatInviteSucc,
                &CThreadManageObj::EmitStudentAgreeWheatInviteFailed);
}

// Same arguments and signal types as accepting, so only the endpoint and the signal names keep the
// two answers apart.
void CFunctionThread::RequestStudentRefuseWheatInvite()
{
    StudentWheat_Result result;
    api()->rejectInvite(m_token, m_courseId, m_classId, result);
    finishWheat(HANDLER_SITE, result,
                {"CFunctionThread:: RequestStudentRefuseWheatInvite..Func Success..",
                 "CFunctionThread:: RequestStudentRefuseWheatInvite..Func Failed... errcode={} errmsg={} msgid = {}"},
                &CThreadManageObj::EmitStudentRefuseWheatInviteSucc,
                &CThreadManageObj::EmitStudentRefuseWheatInviteFailed);
}

// m_nickname is also an argument of the phone binding requests and survives them, so the value is
// right only because the setter stores it anew before each start.
void CFunctionThread::RequestSendFlowerIm()
{
    Request_Result result;
    api()->sendFlower(m_token, m_courseId, m_classId, m_nickname, result);
    finishRequest(
        HANDLER_SITE, result,
        {"CFunctionThread:: RequestSendFlowerIm..Func Success...",
         "CFunctionThread::RequestSendFlowerIm..Func Failed... errcode={} errmsg={} msgid = {}"},
        [&] { pool()->EmitSendFlowerImSucc(); },
        [&] { pool()->EmitSendFlowerImFailed(result.code, result.msg, result.messageId); });
}

void CFunctionThread::RequestGetOthersInfo()
{
    // A classmate's profile is reported without log lines.
    User_Base_Data profile;
    api()->getOthersInfo(m_token, m_courseId, m_classId, m_userId, profile);
    // finishQuietly takes no site and no texts. The profile is looked up by m_userId, not by
    // m_studentId, which other classroom requests use and which may be left over from one of them.
    finishQuietly(
        profile, [&] { pool()->EmitGetOthersInfoSucc(profile); },
        [&] { pool()->EmitGetOthersInfoFailed(profile.code, profile.msg, profile.messageId); });
}
