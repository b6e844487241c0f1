/*
 * Passes requests from callers to the CThreadManageObj instance and carries that pool's result
 * signals back out as signals of NetGate. The constructor registers the argument types and then
 * connects the pool to NetGate row by row from the kSignalForwards table, so a NetGate has to
 * exist before results can be received through it. The request methods keep no state and add no
 * checks: arguments go on as they came, and the returned bool is the pool's own answer to the
 * call. The outcome of a request arrives separately, through the forwarded signals.
 */
#include "net_gate/net_gate.h"

#include "signal_forwards.h"
#include "thread/thread_manage_obj.h"

#include <journal_core/journal_core.h>

#include <QMetaMethod>
#include <QMetaType>

// The macro specialises a Qt template, so these lines have to stay at global scope and cannot move
// into the anonymous namespace below.
Q_DECLARE_METATYPE(std::string)
Q_DECLARE_METATYPE(NetGateHelper::User_Info)
Q_DECLARE_METATYPE(NetGateHelper::User_Base_Data)

namespace {

// Makes the connection for one table row, either through the row's own function or by looking both
// signals up by their text. Nothing is thrown or returned on failure, so the constructor's loop
// always goes on to the next row.
void connectForward(CThreadManageObj *pool, NetGate *facade, const SignalForward &forward)
{
    // A row with its own function decides the connection type itself: its blocking flag and its
    // two signature strings are not read here, and a failure in it is not logged from here.
    if (forward.connectByPointer != nullptr) {
        forward.connectByPointer(pool, facade);
        return;
    }
    const QMetaObject *poolMeta = pool->metaObject();
    const QMetaObject *facadeMeta = facade->metaObject();
    // indexOfSignal compares text, so both sides need Qt's normal form: "changed(const QString & ,
    // int)" becomes "changed(QString,int)". The temporary byte array lives until the end of the
    // statement, which keeps constData() valid during the lookup. An unknown signal gives -1.
    const int from = poolMeta->indexOfSignal(QMetaObject::normalizedSignature(forward.poolSignal).constData());
    const int to = facadeMeta->indexOfSignal(QMetaObject::normalizedSignature(forward.facadeSignal).constData());
    // The index tests come first so that method() is not asked for entry -1. A blocking forward
    // puts the emitting worker to sleep until NetGate's thread has run the slots, so it must be
    // emitted from another thread than NetGate's, and that thread must keep processing events; if
    // it waited for the worker instead, neither would go on. The auto type is resolved at each
    // emission.
    const bool connected = from >= 0 && to >= 0 &&
                           QObject::connect(pool, poolMeta->method(from), facade, facadeMeta->method(to),
                                            forward.blocking ? Qt::BlockingQueuedConnection : Qt::AutoConnection);
    // A misspelt signature in the table still compiles and shows up only as this log line at run
    // time. It costs that one signal; the other forwards keep working.
    if (!connected)
        JLOG_CRITICAL("NetGate: cannot forward {} to {}", forward.poolSignal, forward.facadeSignal);
}

} // namespace

// Registers first and connects second, so the types are known before a queued forward has to copy
// its arguments. The object has no parent, so no Qt object tree deletes it and its creator has to.
// Queued slots run in the thread this object lives in, which is the constructing thread unless it
// is moved. A second NetGate would make its own connections and receive the same pool signals as
// well.
NetGate::NetGate()
    : QObject(nullptr)
{
    // The auto forwards copy their arguments through these registrations; the
    // blocking ones pass the worker's own values while it waits.
    qRegisterMetaType<std::string>("std::string");
    // Registered under the short name, the text by which the type is found when a signal signature
    // spells it without its namespace.
    qRegisterMetaType<NetGateHelper::User_Info>("User_Info");
    qRegisterMetaType<NetGateHelper::User_Base_Data>("User_Base_Data");

    CThreadManageObj *pool = CThreadManageObj::GetInstance();
    // The array is declared without a size, so the loop relies on kSignalForwardCount matching the
    // number of rows.
    for (int i = 0; i < kSignalForwardCount; ++i)
        connectForward(pool, this, kSignalForwards[i]);
}

// The QObject base removes the connections made in the constructor, so there is nothing to
// disconnect by hand.
NetGate::~NetGate() = default;

// Log uploads ask the pool for GetCurVersion() when the worker runs, not when the request is made,
// so this call belongs before the first DoSendErrorLog. The same order holds for SetOwnUserid.
bool NetGate::SetCurVersion(std::string version)
{
    return CThreadManageObj::GetInstance()->SetCurVersion(std::move(version));
}

// NetGate holds no threads itself, so the wait and its result are entirely the pool's.
bool NetGate::waitForRequestsForTesting(int timeoutMs)
{
    return CThreadManageObj::GetInstance()->waitForWorkers(timeoutMs);
}

bool NetGate::SetOwnUserid(std::string userId)
{
    return CThreadManageObj::GetInstance()->SetOwnUserid(std::move(userId));
}

bool NetGate::DoAccountLoginVerify(std::string account, std::string password)
{
    return CThreadManageObj::GetInstance()->DoAccountLoginVerify(account, password);
}

bool NetGate::DoActivateMute(std::string token, int courseId, int classId)
{
    return CThreadManageObj::GetInstance()->DoActivateMute(token, courseId, classId);
}

bool NetGate::DoAddListenRecord(std::string token, int courseId, int classId, bool listenFlag)
{
    return CThreadManageObj::GetInstance()->DoAddListenRecord(token, courseId, classId, listenFlag);
}

bool NetGate::DoAddOrModifyUserTag(std::string token, int courseId, int classId, std::string studentId, int tagValue)
{
    return CThreadManageObj::GetInstance()->DoAddOrModifyUserTag(token, courseId, classId, studentId, tagValue);
}

bool NetGate::DoAgreeInChannel(std::string token, int courseId, int classId, std::string studentId)
{
    return CThreadManageObj::GetInstance()->DoAgreeInChannel(token, courseId, classId, studentId);
}

bool NetGate::DoBatchQueryUserTag(std::string token, int courseId, int classId)
{
    return CThreadManageObj::GetInstance()->DoBatchQueryUserTag(token, courseId, classId);
}

bool NetGate::DoBindInternationalCode()
{
    return CThreadManageObj::GetInstance()->DoBindInternationalCode();
}

// The token comes last here, while most methods take it first. All three are strings, so a swapped
// call would still compile.
bool NetGate::DoBindPhone(std::string code, std::string phone, std::string token)
{
    return CThreadManageObj::GetInstance()->DoBindPhone(code, phone, token);
}

bool NetGate::DoCancelMute(std::string token, int courseId, int classId)
{
    return CThreadManageObj::GetInstance()->DoCancelMute(token, courseId, classId);
}

bool NetGate::DoGetCateInfo()
{
    return CThreadManageObj::GetInstance()->DoGetCateInfo();
}

bool NetGate::DoGetChapterInfo(int courseId, int classId)
{
    return CThreadManageObj::GetInstance()->DoGetChapterInfo(courseId, classId);
}

// requestSerial is handed on without being read or written here, so what a null pointer means is
// up to the pool. The two flags stand side by side and have the same type, so their order matters
// at the call.
bool NetGate::DoGetLiveClassroomChatroomId(std::string token, int courseId, int classId, bool teachFlag1,
                                           bool teachFlag2, int chapterId, quint64 *requestSerial)
{
    return CThreadManageObj::GetInstance()->DoGetLiveClassroomChatroomId(token, courseId, classId, teachFlag1,
                                                                         teachFlag2, chapterId, requestSerial);
}

// courseId is 64 bits wide here, unlike in the other methods, and goes to the pool at full width.
// CFunctionThread::StartGetMsgFilterConfig later keeps only its low 32 bits.
bool NetGate::DoGetMsgFilterConfig(std::string token, qint64 courseId, int classId)
{
    return CThreadManageObj::GetInstance()->DoGetMsgFilterConfig(token, courseId, classId);
}

bool NetGate::DoGetOthersInfo(std::string token, int courseId, int classId, std::string userId)
{
    return CThreadManageObj::GetInstance()->DoGetOthersInfo(token, courseId, classId, userId);
}

bool NetGate::DoGetPublishTypeFromServer(int courseId, int classId)
{
    return CThreadManageObj::GetInstance()->DoGetPublishTypeFromServer(courseId, classId);
}

bool NetGate::DoGetSig(std::string token)
{
    return CThreadManageObj::GetInstance()->DoGetSig(token);
}

// Takes the course alone, whereas the teacher's counterpart DoGetTeacherClassDetail also needs a
// class id.
bool NetGate::DoGetStudentClassDetail(std::string token, int courseId)
{
    return CThreadManageObj::GetInstance()->DoGetStudentClassDetail(token, courseId);
}

// No range is imposed on pageIndex and pageSize here, so the caller has to use the page numbering
// the server expects.
bool NetGate::DoGetStudentPublicClass(std::string searchKey, int pageIndex, int pageSize)
{
    return CThreadManageObj::GetInstance()->DoGetStudentPublicClass(searchKey, pageIndex, pageSize);
}

bool NetGate::DoGetTeachQuality(std::string token, int courseId, std::string title, int onelevel, int twolevel,
                                int threelevel)
{
    return CThreadManageObj::GetInstance()->DoGetTeachQuality(token, courseId, title, onelevel, twolevel, threelevel);
}

bool NetGate::DoGetTeacherClassDetail(std::string token, int courseId, int classId)
{
    return CThreadManageObj::GetInstance()->DoGetTeacherClassDetail(token, courseId, classId);
}

bool NetGate::DoGetTeacherPersonalInfo(std::string token)
{
    return CThreadManageObj::GetInstance()->DoGetTeacherPersonalInfo(token);
}

bool NetGate::DoGetUserInfro(std::string token)
{
    return CThreadManageObj::GetInstance()->DoGetUserInfro(token);
}

bool NetGate::DoGetUserRole(std::string token)
{
    return CThreadManageObj::GetInstance()->DoGetUserRole(token);
}

bool NetGate::DoInviteStudent(std::string token, int courseId, int classId, std::string studentId)
{
    return CThreadManageObj::GetInstance()->DoInviteStudent(token, courseId, classId, studentId);
}

bool NetGate::DoKickStudent(std::string token, int courseId, int classId, std::string studentId)
{
    return CThreadManageObj::GetInstance()->DoKickStudent(token, courseId, classId, studentId);
}

bool NetGate::DoModifyChatroomAnnouncement(std::string token, int courseId, int classId, std::string announcement)
{
    return CThreadManageObj::GetInstance()->DoModifyChatroomAnnouncement(token, courseId, classId, announcement);
}

// otherInfo goes on by reference without a copy. The worker's StartModifyOtherInfo stores its own
// copy before the thread starts.
bool NetGate::DoModifyOtherInfo(std::string token, const NetGateHelper::UserOther_Info &otherInfo)
{
    return CThreadManageObj::GetInstance()->DoModifyOtherInfo(token, otherInfo);
}

// modifyType decides which form field modifyText ends up in: BuildModPersonalInfoParam knows
// Nickname and HeadImage and adds nothing for other values.
bool NetGate::DoModifyPersonalInfo(std::string token, NetGateHelper::User_RequestType modifyType,
                                   std::string modifyText)
{
    return CThreadManageObj::GetInstance()->DoModifyPersonalInfo(token, modifyType, modifyText);
}

bool NetGate::DoOutChannel(std::string token, int courseId, int classId)
{
    return CThreadManageObj::GetInstance()->DoOutChannel(token, courseId, classId);
}

bool NetGate::DoPhoneIsAvailable(std::string phone)
{
    return CThreadManageObj::GetInstance()->DoPhoneIsAvailable(phone);
}

// The non-const references mean that callers need named std::string variables; a literal or a
// temporary does not compile. DoSendSMSIdentifyCode has the same limit.
bool NetGate::DoPhoneLoginVerify(std::string &phone, std::string &code)
{
    return CThreadManageObj::GetInstance()->DoPhoneLoginVerify(phone, code);
}

// Five strings in a row: phone, code, state, password, nickname. The compiler cannot notice a
// swap, and the WeiBo and WeiXin variants share this order.
bool NetGate::DoQQBindPhone(std::string phone, std::string code, std::string state, std::string password,
                            std::string nickname)
{
    return CThreadManageObj::GetInstance()->DoQQBindPhone(phone, code, state, password, nickname);
}

bool NetGate::DoQueryByPhone(std::string phone)
{
    return CThreadManageObj::GetInstance()->DoQueryByPhone(phone);
}

bool NetGate::DoQueryCurrentAccountBindingStatus(std::string token)
{
    return CThreadManageObj::GetInstance()->DoQueryCurrentAccountBindingStatus(token);
}

bool NetGate::DoQueryHotCourse()
{
    return CThreadManageObj::GetInstance()->DoQueryHotCourse();
}

bool NetGate::DoQueryListenRecord(std::string token, int pageIndex, int pageSize)
{
    return CThreadManageObj::GetInstance()->DoQueryListenRecord(token, pageIndex, pageSize);
}

bool NetGate::DoQueryRaiseHandList(std::string token, int courseId, int classId)
{
    return CThreadManageObj::GetInstance()->DoQueryRaiseHandList(token, courseId, classId);
}

bool NetGate::DoRaiseHand(std::string token, int courseId, int classId)
{
    return CThreadManageObj::GetInstance()->DoRaiseHand(token, courseId, classId);
}

bool NetGate::DoRemoveStudentPublicClass(std::string token, int courseId)
{
    return CThreadManageObj::GetInstance()->DoRemoveStudentPublicClass(token, courseId);
}

bool NetGate::DoRequestStudentClass(std::string token, int pageIndex, int pageSize)
{
    return CThreadManageObj::GetInstance()->DoRequestStudentClass(token, pageIndex, pageSize);
}

bool NetGate::DoRequestTeacherClass(std::string token, int pageIndex, int pageSize)
{
    return CThreadManageObj::GetInstance()->DoRequestTeacherClass(token, pageIndex, pageSize);
}

// Here nickname comes before password, the reverse of the three bind-phone methods, so an argument
// list copied from one of those would swap the two without a compile error.
bool NetGate::DoSelectAccountLogin(std::string phone, std::string code, std::string platformType, std::string account,
                                   std::string nickname, std::string password)
{
    return CThreadManageObj::GetInstance()->DoSelectAccountLogin(phone, code, platformType, account, nickname,
                                                                 password);
}

// Takes no token or user id: the worker adds the user id and version it reads from the pool.
bool NetGate::DoSendErrorLog(std::string errcode, std::string errlevel)
{
    return CThreadManageObj::GetInstance()->DoSendErrorLog(errcode, errlevel);
}

bool NetGate::DoSendFlower(std::string token, int courseId, int classId, std::string nickname)
{
    return CThreadManageObj::GetInstance()->DoSendFlower(token, courseId, classId, nickname);
}

bool NetGate::DoSendSMSIdentifyCode(std::string &phone)
{
    return CThreadManageObj::GetInstance()->DoSendSMSIdentifyCode(phone);
}

bool NetGate::DoStudentAgreeWheatInvite(std::string token, int courseId, int classId)
{
    return CThreadManageObj::GetInstance()->DoStudentAgreeWheatInvite(token, courseId, classId);
}

bool NetGate::DoStudentRefuseWheatInvite(std::string token, int courseId, int classId)
{
    return CThreadManageObj::GetInstance()->DoStudentRefuseWheatInvite(token, courseId, classId);
}

bool NetGate::DoStudentSendPushFail(std::string token, int courseId, int classId)
{
    return CThreadManageObj::GetInstance()->DoStudentSendPushFail(token, courseId, classId);
}

bool NetGate::DoStudentSendPushSuc(std::string token, int courseId, int classId)
{
    return CThreadManageObj::GetInstance()->DoStudentSendPushSuc(token, courseId, classId);
}

bool NetGate::DoStudentSignUpPublicCourse(std::string token, int courseId)
{
    return CThreadManageObj::GetInstance()->DoStudentSignUpPublicCourse(token, courseId);
}

bool NetGate::DoSuggest(std::string title, std::string content)
{
    return CThreadManageObj::GetInstance()->DoSuggest(title, content);
}

// chapterId comes before publishType, and DoTeacherClickStopClass takes the same arguments without
// the last one.
bool NetGate::DoTeacherClickStartClass(std::string token, int courseId, int classId, int chapterId,
                                       NetGateHelper::PublishType publishType)
{
    return CThreadManageObj::GetInstance()->DoTeacherClickStartClass(token, courseId, classId, chapterId, publishType);
}

bool NetGate::DoTeacherClickStopClass(std::string token, int courseId, int classId, int chapterId)
{
    return CThreadManageObj::GetInstance()->DoTeacherClickStopClass(token, courseId, classId, chapterId);
}

bool NetGate::DoThirdFirstLogin(std::string token)
{
    return CThreadManageObj::GetInstance()->DoThirdFirstLogin(token);
}

bool NetGate::DoThirdQQLogin()
{
    return CThreadManageObj::GetInstance()->DoThirdQQLogin();
}

bool NetGate::DoThirdWeiBoLogin()
{
    return CThreadManageObj::GetInstance()->DoThirdWeiBoLogin();
}

bool NetGate::DoThirdWeiXinLogin()
{
    return CThreadManageObj::GetInstance()->DoThirdWeiXinLogin();
}

bool NetGate::DoUpdateFunctionConfig(std::string token, int courseId, int classId,
                                     NetGateHelper::ClassFunctionCode functionCode)
{
    return CThreadManageObj::GetInstance()->DoUpdateFunctionConfig(token, courseId, classId, functionCode);
}

bool NetGate::DoWeiBoBindPhone(std::string phone, std::string code, std::string state, std::string password,
                               std::string nickname)
{
    return CThreadManageObj::GetInstance()->DoWeiBoBindPhone(phone, code, state, password, nickname);
}

// This and its QQ and WeiBo siblings carry the same fields, so the method called is what tells the
// platforms apart.
bool NetGate::DoWeiXinBindPhone(std::string phone, std::string code, std::string state, std::string password,
                                std::string nickname)
{
    return CThreadManageObj::GetInstance()->DoWeiXinBindPhone(phone, code, state, password, nickname);
}
