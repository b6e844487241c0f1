/*
 * Runs requests on worker threads, one request per start. A Start method copies its arguments into
 * member fields, and begin() then records a numeric type code and starts the thread; run() looks
 * that code up in the request catalogue and calls the handler found there. Handlers read the
 * fields and report through the pool, CThreadManageObj, and an exception that escapes one is
 * turned into a failure report. The fields have no lock, so they must be filled before begin() and
 * left alone until run() has ended.
 */
#include "thread/function_thread.h"

#include "thread/request_catalogue.h"
#include "thread/thread_manage_obj.h"
#include "user_center_interface.h"

#include <core_kit/url_coding.h>
#include <journal_core/journal_core.h>

#include <openssl/crypto.h>

#include <mutex>
#include <utility>

namespace {

// Guards g_handlerHook, which a test may replace while workers are reading it.
std::mutex g_hookMutex;
std::function<void(int)> g_handlerHook;

// Returns a copy, so the lock is held only while copying. The hook itself runs unlocked: one that
// blocks does not hold up other workers, and it may even install a new hook without locking itself
// out.
std::function<void(int)> handlerHook()
{
    std::lock_guard<std::mutex> lock(g_hookMutex);
    return g_handlerHook;
}

// The failure reported when a handler ends by an exception.
constexpr int kAbortedCode = -2;
// Receivers get this text for whatever exception ended the handler, even one unrelated to JSON.
// The actual cause goes to the log only.
constexpr const char *kAbortedMessage = "json解析失败，返回信息出错";

} // namespace

CFunctionThread::CFunctionThread(QObject *parent)
    : CBaseThread(parent)
{
    // QThread applies the stack size when the thread starts, so it has to be set before any Start
    // method calls begin().
    setStackSize(kWorkerStackBytes);
}

// Does not wait for the thread. Qt ends the program when a running QThread is destroyed, so the
// owner must make sure that run() has finished first.
CFunctionThread::~CFunctionThread() = default;

// The hook is shared by all workers and is called on the worker thread with the type code, just
// before the handler. An empty function switches it off. A worker that has already fetched its
// copy still runs the old one.
void CFunctionThread::setHandlerHookForTesting(std::function<void(int)> hook)
{
    std::lock_guard<std::mutex> lock(g_hookMutex);
    g_handlerHook = std::move(hook);
}

// Must be the last step of a Start method, because the worker may read the fields as soon as
// start() is called. On a thread that is still running start() does nothing, yet the type code and
// fields would already be overwritten, so an object may take a new request only after the previous
// one has ended.
void CFunctionThread::begin(int type)
{
    m_requestType = type;
    start(QThread::InheritPriority);
}

// Fills the three fields that the classroom requests share and starts nothing; the caller still
// has to call begin(). Callers move their token in, so they must not read it afterwards.
void CFunctionThread::setClassroomTarget(std::string token, int courseId, int classId)
{
    m_token = std::move(token);
    m_courseId = courseId;
    m_classId = classId;
}

// Runs at the end of every run(), so an object that is started again depends on its Start method
// to fill these fields anew.
void CFunctionThread::clearSecrets()
{
    m_password.clear();
    m_code.clear();
    m_token.clear();
}

// The body of the worker thread: handler, field cleanup, then the release of the TLS library's
// thread state. The last two stand outside the try block, so they also follow a failed handler and
// an unknown type code.
void CFunctionThread::run()
{
    const RequestKind *kind = findRequestKind(m_requestType);
    // With a code the catalogue does not know, no handler runs and no failure is reported, so the
    // requester would hear nothing.
    if (kind != nullptr) {
        // A handler must not end the worker: whatever escapes it is logged and
        // the request still ends with its failure signal.
        try {
            // The hook is called inside the try block, so a test can throw from it to exercise the
            // failure path of any request type.
            if (auto hook = handlerHook())
                hook(m_requestType);
            (this->*kind->handler)();
        } catch (const std::exception &error) {
            // This catch has to come before the catch-all, since only a std::exception offers
            // what() for the log.
            JLOG_CRITICAL("*****异常崩溃,需解决:{}*****", error.what());
            kind->reportFailure(*this, kAbortedCode, kAbortedMessage);
        } catch (...) {
            // Reached by thrown values not derived from std::exception, such as an int. They carry
            // no common text, hence the fixed wording.
            JLOG_CRITICAL("*****异常崩溃,需解决:{}*****", "unknown exception");
            kind->reportFailure(*this, kAbortedCode, kAbortedMessage);
        }
    }
    // Comes after the handler because the handler still needs the token, code and password.
    clearSecrets();
    // The TLS library keeps per-thread state that it would otherwise free in
    // a thread-exit handler, after QThread::wait() has already returned: a
    // program that quits right after waiting for its workers would run its
    // exit-time cleanup of that library at the same moment, and the late
    // handler would touch freed state. Freed here, the worker ends owning
    // nothing of it. Each transfer sets the state up again on its own.
    OPENSSL_thread_stop();
}

// Returns true when the caller should go on handling the result and false when it is already dealt
// with. 6101 emits the disabled-account signal and gives false; 0 gives true, and so does another
// error such as 500, which the caller must still report itself.
bool CFunctionThread::CheckAccountDisabled(int status, std::string message)
{
    if (status != 6101)
        return true;
    CThreadManageObj::GetInstance()->EmitDisableAccount(message);
    return false;
}

// Does the upload on the calling thread with the codes passed in, so a handler can use it without
// touching m_errCode and m_errLevel. Unlike RequestSendErrorLog it skips CheckAccountDisabled, so
// 6101 is reported here as an ordinary failed upload.
void CFunctionThread::uploadErrorLog(std::string errCode, std::string errLevel)
{
    NetGateHelper::Request_Result result;
    CThreadManageObj *pool = CThreadManageObj::GetInstance();
    UserCenterInterface::GetInstance()->putLog(pool->GetOwnUserid(), pool->GetCurVersion(), errCode, errLevel, result);
    if (result.code == 0)
        pool->EmitSendErrorLogSucc();
    else
        pool->EmitSendErrorLogFailed(result.code, result.msg, result.messageId);
}

// Sends the codes stored by StartSendErrorLog. The user id and version are fetched from the pool
// at this point, so they are the values current when the worker runs.
void CFunctionThread::RequestSendErrorLog()
{
    NetGateHelper::Request_Result result;
    CThreadManageObj *pool = CThreadManageObj::GetInstance();
    UserCenterInterface::GetInstance()->putLog(pool->GetOwnUserid(), pool->GetCurVersion(), m_errCode, m_errLevel,
                                               result);
    // Returning here keeps it to one signal per result: 6101 has already produced the
    // disabled-account signal and must not produce a failed one too.
    if (!CheckAccountDisabled(result.code, result.msg))
        return;
    if (result.code == 0)
        pool->EmitSendErrorLogSucc();
    else
        pool->EmitSendErrorLogFailed(result.code, result.msg, result.messageId);
}

// Appends to out and never replaces it: with out "token=x", type Nickname and value "Ann" the
// result is "token=x&nickname=Ann". Other types leave out as it was. The leading "&" assumes that
// a parameter already stands before it.
void CFunctionThread::BuildModPersonalInfoParam(NetGateHelper::User_RequestType type, std::string value,
                                                std::string &out)
{
    // Base64 holds "+", "/" and "=", which a form body must carry escaped.
    if (type == NetGateHelper::Nickname) {
        // urlencode changes its argument in place. value is this method's own copy, so the
        // caller's string stays unescaped.
        urlencode(value);
        out += "&nickname=" + value;
    } else if (type == NetGateHelper::HeadImage) {
        urlencode(value);
        out += "&headImgBase64=" + value;
    }
}

void CFunctionThread::BuildModOtherInfoParam(const std::string &name, std::string &out)
{
    // name is const and urlencode writes into its argument, so the escaping needs a separate copy.
    std::string encoded = name;
    urlencode(encoded);
    out += "&name=" + encoded;
}

void CFunctionThread::StartAccountLoginVerify(std::string account, std::string password)
{
    m_account = account;
    m_password = password;
    // The number is the key by which run() finds the handler, so it must agree with the request
    // catalogue. Another number here would run another request on these fields.
    begin(1);
}

void CFunctionThread::StartModifyPersonalInfo(std::string token, NetGateHelper::User_RequestType modifyType,
                                              std::string modifyText)
{
    m_token = token;
    m_modifyType = modifyType;
    m_modifyText = modifyText;
    begin(2);
}

// Copies the whole structure, so the caller's object may change or go away once this returns.
void CFunctionThread::StartModifyOtherInfo(std::string token, const NetGateHelper::UserOther_Info &otherInfo)
{
    m_token = token;
    m_otherInfo = otherInfo;
    begin(3);
}

void CFunctionThread::StartGetSignupCourse(std::string token, int pageIndex, int pageSize)
{
    m_token = token;
    m_pageIndex = pageIndex;
    m_pageSize = pageSize;
    begin(4);
}

// The reference is only read and its text is copied, so the caller may reuse the string while the
// worker runs.
void CFunctionThread::StartSendSMSIdentifyCode(std::string &phone)
{
    m_phone = phone;
    begin(6);
}

void CFunctionThread::StartPhoneLoginVerify(std::string &phone, std::string &code)
{
    m_phone = phone;
    m_code = code;
    begin(9);
}

// Typical of the classroom requests: shared fields first, then those particular to the request,
// and begin() last. The token parameter is used up by the move.
void CFunctionThread::StartTeacherClickStartClass(std::string token, int courseId, int classId, int chapterId,
                                                  NetGateHelper::PublishType publishType)
{
    setClassroomTarget(std::move(token), courseId, classId);
    m_chapterId = chapterId;
    m_publishType = publishType;
    begin(10);
}

void CFunctionThread::StartTeacherClickStopClass(std::string token, int courseId, int classId, int chapterId)
{
    setClassroomTarget(std::move(token), courseId, classId);
    m_chapterId = chapterId;
    begin(11);
}

void CFunctionThread::StartGetLiveClassroomChatroomId(std::string token, int courseId, int classId, bool teachFlag1,
                                                      bool teachFlag2, int chapterId)
{
    setClassroomTarget(std::move(token), courseId, classId);
    m_teachFlag1 = teachFlag1;
    m_teachFlag2 = teachFlag2;
    m_chapterId = chapterId;
    begin(12);
}

void CFunctionThread::StartGetSig(std::string token)
{
    m_token = token;
    begin(13);
}

// Stores the same fields as StartActivateMute; only the code, 14 against 15, tells the worker
// which way to switch.
void CFunctionThread::StartCancelMute(std::string token, int courseId, int classId)
{
    setClassroomTarget(std::move(token), courseId, classId);
    begin(14);
}

void CFunctionThread::StartActivateMute(std::string token, int courseId, int classId)
{
    setClassroomTarget(std::move(token), courseId, classId);
    begin(15);
}

void CFunctionThread::StartSuggest(std::string title, std::string content)
{
    m_suggestTitle = title;
    m_suggestContent = content;
    begin(16);
}

// Leaves m_classId untouched, so a handler for this type must not rely on it.
void CFunctionThread::StartCheckSignupCourse(std::string token, int courseId)
{
    m_token = token;
    m_courseId = courseId;
    begin(17);
}

void CFunctionThread::StartRequestTeacherClass(std::string token, int pageIndex, int pageSize)
{
    m_token = token;
    m_pageIndex = pageIndex;
    m_pageSize = pageSize;
    begin(18);
}

void CFunctionThread::StartRequestStudentClass(std::string token, int pageIndex, int pageSize)
{
    m_token = token;
    m_pageIndex = pageIndex;
    m_pageSize = pageSize;
    begin(19);
}

// Sets no token. The field is empty at this point, as every earlier run() clears it, so the
// handler has none to send.
void CFunctionThread::StartGetPublishTypeFromServer(int courseId, int classId)
{
    m_courseId = courseId;
    m_classId = classId;
    begin(20);
}

// The three third-party logins have no arguments to store, so the type code alone describes the
// request.
void CFunctionThread::StartThirdQQLogin()
{
    begin(21);
}

void CFunctionThread::StartThirdWeiBoLogin()
{
    begin(22);
}

void CFunctionThread::StartThirdWeiXinLogin()
{
    begin(23);
}

void CFunctionThread::StartQueryHotCourse()
{
    begin(24);
}

void CFunctionThread::StartGetUserRole(std::string token)
{
    m_token = token;
    begin(25);
}

void CFunctionThread::StartAddOrModifyUserTag(std::string token, int courseId, int classId, std::string studentId,
                                              int tagValue)
{
    setClassroomTarget(std::move(token), courseId, classId);
    m_studentId = studentId;
    m_tagValue = tagValue;
    begin(26);
}

void CFunctionThread::StartBatchQueryUserTag(std::string token, int courseId, int classId)
{
    setClassroomTarget(std::move(token), courseId, classId);
    begin(27);
}

void CFunctionThread::StartRaiseHand(std::string token, int courseId, int classId)
{
    setClassroomTarget(std::move(token), courseId, classId);
    begin(28);
}

void CFunctionThread::StartAgreeInChannel(std::string token, int courseId, int classId, std::string studentId)
{
    setClassroomTarget(std::move(token), courseId, classId);
    m_studentId = studentId;
    begin(29);
}

void CFunctionThread::StartOutChannel(std::string token, int courseId, int classId)
{
    setClassroomTarget(std::move(token), courseId, classId);
    begin(30);
}

void CFunctionThread::StartKickStudent(std::string token, int courseId, int classId, std::string studentId)
{
    setClassroomTarget(std::move(token), courseId, classId);
    m_studentId = studentId;
    begin(31);
}

void CFunctionThread::StartInviteStudent(std::string token, int courseId, int classId, std::string studentId)
{
    setClassroomTarget(std::move(token), courseId, classId);
    m_studentId = studentId;
    begin(32);
}

void CFunctionThread::StartStudentSendPushSuc(std::string token, int courseId, int classId)
{
    setClassroomTarget(std::move(token), courseId, classId);
    begin(33);
}

void CFunctionThread::StartSendFlower(std::string token, int courseId, int classId, std::string nickname)
{
    setClassroomTarget(std::move(token), courseId, classId);
    m_nickname = nickname;
    begin(34);
}

// The id goes into m_userId, not into the m_studentId that the invite, kick and agree requests
// fill, so the handler has to read the matching field.
void CFunctionThread::StartGetOthersInfo(std::string token, int courseId, int classId, std::string userId)
{
    setClassroomTarget(std::move(token), courseId, classId);
    m_userId = userId;
    begin(35);
}

void CFunctionThread::StartUpdateFunctionConfig(std::string token, int courseId, int classId,
                                                NetGateHelper::ClassFunctionCode functionCode)
{
    setClassroomTarget(std::move(token), courseId, classId);
    m_functionCode = functionCode;
    begin(37);
}

// Differs from StartStudentSendPushSuc in its code alone: 38 reports the failure, 33 the success.
void CFunctionThread::StartStudentSendPushFail(std::string token, int courseId, int classId)
{
    setClassroomTarget(std::move(token), courseId, classId);
    begin(38);
}

void CFunctionThread::StartStudentAgreeWheatInvite(std::string token, int courseId, int classId)
{
    setClassroomTarget(std::move(token), courseId, classId);
    begin(39);
}

void CFunctionThread::StartStudentRefuseWheatInvite(std::string token, int courseId, int classId)
{
    setClassroomTarget(std::move(token), courseId, classId);
    begin(40);
}

void CFunctionThread::StartAddListenRecord(std::string token, int courseId, int classId, bool listenFlag)
{
    setClassroomTarget(std::move(token), courseId, classId);
    m_listenFlag = listenFlag;
    begin(41);
}

void CFunctionThread::StartQueryListenRecord(std::string token, int pageIndex, int pageSize)
{
    m_token = token;
    m_pageIndex = pageIndex;
    m_pageSize = pageSize;
    begin(42);
}

// Shares m_phone with StartQueryByPhone; codes 43 and 44 separate the two queries.
void CFunctionThread::StartPhoneIsAvailable(std::string phone)
{
    m_phone = phone;
    begin(43);
}

void CFunctionThread::StartQueryByPhone(std::string phone)
{
    m_phone = phone;
    begin(44);
}

// The same five fields serve the QQ, WeiBo and WeiXin variants under codes 45, 46 and 47. Of
// these, run() empties m_code and m_password at the end.
void CFunctionThread::StartQQBindPhone(std::string phone, std::string code, std::string state, std::string password,
                                       std::string nickname)
{
    m_phone = phone;
    m_code = code;
    m_state = state;
    m_password = password;
    m_nickname = nickname;
    begin(45);
}

void CFunctionThread::StartWeiBoBindPhone(std::string phone, std::string code, std::string state, std::string password,
                                          std::string nickname)
{
    m_phone = phone;
    m_code = code;
    m_state = state;
    m_password = password;
    m_nickname = nickname;
    begin(46);
}

void CFunctionThread::StartWeiXinBindPhone(std::string phone, std::string code, std::string state, std::string password,
                                           std::string nickname)
{
    m_phone = phone;
    m_code = code;
    m_state = state;
    m_password = password;
    m_nickname = nickname;
    begin(47);
}

// Nickname comes before password in this parameter list, unlike in the bind-phone methods. The
// assignments follow the names, so the order matters only at the call.
void CFunctionThread::StartSelectAccountLogin(std::string phone, std::string code, std::string platformType,
                                              std::string account, std::string nickname, std::string password)
{
    m_phone = phone;
    m_code = code;
    m_platformType = platformType;
    m_account = account;
    m_nickname = nickname;
    m_password = password;
    begin(48);
}

void CFunctionThread::StartQueryCurrentAccountBindingStatus(std::string token)
{
    m_token = token;
    begin(49);
}

void CFunctionThread::StartThirdFirstLogin(std::string token)
{
    m_token = token;
    begin(50);
}

// The parameters come as code, phone, token, with the token last, the same order as
// NetGate::DoBindPhone.
void CFunctionThread::StartBindPhone(std::string code, std::string phone, std::string token)
{
    m_code = code;
    m_phone = phone;
    m_token = token;
    begin(51);
}

void CFunctionThread::StartGetTeacherClassDetail(std::string token, int courseId, int classId)
{
    setClassroomTarget(std::move(token), courseId, classId);
    begin(52);
}

void CFunctionThread::StartGetStudentClassDetail(std::string token, int courseId)
{
    m_token = token;
    m_courseId = courseId;
    begin(53);
}

void CFunctionThread::StartGetChapterInfo(int courseId, int classId)
{
    m_courseId = courseId;
    m_classId = classId;
    begin(54);
}

void CFunctionThread::StartModifyChatroomAnnouncement(std::string token, int courseId, int classId,
                                                      std::string announcement)
{
    setClassroomTarget(std::move(token), courseId, classId);
    m_announcement = announcement;
    begin(55);
}

void CFunctionThread::StartBindInternationalCode()
{
    begin(56);
}

void CFunctionThread::StartQueryRaiseHandList(std::string token, int courseId, int classId)
{
    setClassroomTarget(std::move(token), courseId, classId);
    begin(57);
}

void CFunctionThread::StartGetCateInfo()
{
    begin(58);
}

// Uses m_title, which is separate from the m_suggestTitle of StartSuggest. The three levels are
// plain ints stored in the order given.
void CFunctionThread::StartGetTeachQuality(std::string token, int courseId, std::string title, int onelevel,
                                           int twolevel, int threelevel)
{
    m_token = token;
    m_courseId = courseId;
    m_title = title;
    m_oneLevel = onelevel;
    m_twoLevel = twolevel;
    m_threeLevel = threelevel;
    begin(59);
}

void CFunctionThread::StartGetTeacherPersonalInfo(std::string token)
{
    m_token = token;
    begin(60);
}

// Stores only the two codes; RequestSendErrorLog adds the user id and version from the pool.
void CFunctionThread::StartSendErrorLog(std::string errcode, std::string errlevel)
{
    m_errCode = errcode;
    m_errLevel = errlevel;
    begin(61);
}

void CFunctionThread::StartGetUserInfro(std::string token)
{
    m_token = token;
    begin(62);
}

void CFunctionThread::StartGetStudentPublicClass(std::string searchKey, int pageIndex, int pageSize)
{
    m_searchKey = searchKey;
    m_pageIndex = pageIndex;
    m_pageSize = pageSize;
    begin(63);
}

void CFunctionThread::StartRemoveStudentPublicClass(std::string token, int courseId)
{
    m_token = token;
    m_courseId = courseId;
    begin(64);
}

void CFunctionThread::StartGetMsgFilterConfig(std::string token, qint64 courseId, int classId)
{
    m_token = token;
    m_classId = classId;
    // Keeps the low 32 bits of the 64-bit id. Values up to 2147483647 pass unchanged, while
    // 4294967301, which is 2^32 + 5, becomes 5.
    m_courseId = static_cast<int>(static_cast<uint32_t>(courseId));
    begin(65);
}

// 66 is the highest code in use here, and 5, 7, 8 and 36 are not passed by any Start method. A new
// request needs a code of its own and a catalogue entry for it, or run() finds no handler.
void CFunctionThread::StartStudentSignUpPublicCourse(std::string token, int courseId)
{
    m_token = token;
    m_courseId = courseId;
    begin(66);
}
