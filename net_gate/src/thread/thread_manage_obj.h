/*
 * Declares the pool that runs the client's server requests in the background and reports their
 * outcomes as Qt signals. A request method passes its arguments to the private startRequest, which
 * finds an idle worker and starts it. When the exchange is over, the code on the worker's thread
 * calls the matching emit operation, and that raises the signal. Two threads therefore meet in
 * this one object: requests come in on the GUI thread while results leave on worker threads, which
 * is why the shared members are atomic or guarded by a mutex. After stopWorkers the pool cannot be
 * restarted.
 */
#pragma once

#include <net_gate/net_gate_helper.h>

#include <QList>
#include <QMutex>
#include <QObject>

#include <atomic>
#include <functional>
#include <list>
#include <map>
#include <string>
#include <vector>

// A forward declaration is enough because this header only handles pointers to the worker. Code
// that calls a method on a pointer from GetFreeThread or workers() must include the worker's own
// header as well.
class CFunctionThread;

namespace NetGateHelper {
// A QQ group; only a pool signal that nothing emits carries it.
struct QQ_INFO
{
    std::string name;
    std::string number;
};
} // namespace NetGateHelper

// A course item; only a pool signal that nothing emits carries it.
struct ClassItemInfo
{
    // The zero initialisers give a default-constructed item defined ids. Without them the ints
    // would hold indeterminate values, whereas the QString starts out null by itself.
    int courseId = 0;
    int classId = 0;
    QString title;
};

// The request pool: 21 worker threads, the first idle one of which takes each
// request (nothing is queued: with all 21 busy a request is refused). It keeps
// the client version and the signed-in user's id for error reports and is the
// sender of every result signal; NetGate forwards them to the main program.
// Driven from the GUI thread; the workers emit on their own threads.
class CThreadManageObj : public QObject
{
    Q_OBJECT

public:
    // This is a hard limit on requests running at once, as there is no waiting list. With 20
    // running, one more is accepted as the 21st, and the next one gets false until some worker
    // finishes. A long transfer holds its worker for its whole duration.
    static constexpr int kWorkerCount = 21;

    // The constructor is private, so outside code reaches the pool through this call. As a QObject
    // the pool belongs to the thread that creates it, and the class expects that to be the GUI
    // thread.
    static CThreadManageObj *GetInstance();

    // Finding a worker and starting it are two steps. They fit together because requests come from
    // the GUI thread alone; a second requesting thread could pick the same worker between the
    // look-up and the start.
    CFunctionThread *GetFreeThread() const;
    // Ends the pool for good (the application quits): results are no longer
    // delivered, running transfers are aborted and every worker is waited
    // for, so none outlives the objects it uses. Later requests are refused.
    // Runs on the GUI thread at QCoreApplication::aboutToQuit and, failing
    // that, when the application object goes.
    void stopWorkers();
    // Waits until no worker runs, handing over meanwhile the results that
    // workers deliver to the calling (GUI) thread, so that none waits for
    // ever. False when one still runs after `timeoutMs` (-1: no limit).
    bool waitForWorkers(int timeoutMs);
    // The list itself is read-only for callers, but its elements are plain non-const pointers, so
    // the workers can still be operated through it. The reference refers to the pool's own member
    // and makes no copy, and the workers stay the pool's to manage.
    const QList<CFunctionThread *> &workers() const { return m_workers; }

    // The version and the user id are set on the GUI thread while a worker may be reading them for
    // an error report, so each access goes under m_textsMutex. Set them before the first report
    // that should carry them; until then both are empty strings.
    bool SetCurVersion(std::string version);
    bool SetOwnUserid(std::string userId);
    // Returns a copy on purpose. A reference would let the caller read the string after the mutex
    // is released, while a setter on another thread may be replacing its buffer.
    std::string GetCurVersion() const;
    std::string GetOwnUserid() const;

    // Request methods, one per request type: true when a worker took it.
    bool DoAccountLoginVerify(std::string account, std::string password);
    // A false result from any request method means that no worker took the request, so there is no
    // handler to report an outcome. Callers must check it, or a window waiting for a result signal
    // would stay waiting. Here modifyType also decides what modifyText stands for, so the two have
    // to be chosen together.
    bool DoModifyPersonalInfo(std::string token, NetGateHelper::User_RequestType modifyType, std::string modifyText);
    // The structure is taken by const reference, but the request keeps its own copy, so the
    // caller's object need not outlive the call.
    bool DoModifyOtherInfo(std::string token, const NetGateHelper::UserOther_Info &otherInfo);
    bool DoGetSignupCourse(std::string token, int pageIndex, int pageSize);
    // The phone number is a non-const reference, so the caller needs a named std::string; a
    // literal or a temporary does not compile. The same holds for both arguments of
    // DoPhoneLoginVerify below.
    bool DoSendSMSIdentifyCode(std::string &phone);
    bool DoPhoneLoginVerify(std::string &phone, std::string &code);
    // Course, class and chapter are three adjacent ints, here and in DoTeacherClickStopClass, so
    // the compiler does not notice swapped ids. Only the start request also takes a publish type.
    bool DoTeacherClickStartClass(std::string token, int courseId, int classId, int chapterId,
                                  NetGateHelper::PublishType publishType);
    bool DoTeacherClickStopClass(std::string token, int courseId, int classId, int chapterId);
    // Several of these requests can be under way together, for instance when the user changes
    // rooms quickly. A caller that passes requestSerial receives the number of this request and
    // can compare it with the one in the failure signal: if it holds 8 and a failure arrives for
    // 7, that failure belongs to an earlier request. On refusal the number is 0.
    bool DoGetLiveClassroomChatroomId(std::string token, int courseId, int classId, bool teachFlag1, bool teachFlag2,
                                      int chapterId, quint64 *requestSerial = nullptr);
    bool DoGetSig(std::string token);
    bool DoCancelMute(std::string token, int courseId, int classId);
    bool DoActivateMute(std::string token, int courseId, int classId);
    bool DoSuggest(std::string title, std::string content);
    bool DoCheckSignupCourse(std::string token, int courseId);
    bool DoRequestTeacherClass(std::string token, int pageIndex, int pageSize);
    bool DoRequestStudentClass(std::string token, int pageIndex, int pageSize);
    bool DoGetPublishTypeFromServer(int courseId, int classId);
    bool DoThirdQQLogin();
    bool DoThirdWeiBoLogin();
    bool DoThirdWeiXinLogin();
    bool DoQueryHotCourse();
    bool DoGetUserRole(std::string token);
    bool DoAddOrModifyUserTag(std::string token, int courseId, int classId, std::string studentId, int tagValue);
    // Asks for the tags of a whole class in one request, where DoAddOrModifyUserTag above writes
    // the tag of one student. The answer comes as a map with string keys through
    // signal_BatchQueryUserTagSucc.
    bool DoBatchQueryUserTag(std::string token, int courseId, int classId);
    // The requests from here to DoInviteStudent, together with DoStudentSendPushSuc and
    // DoQueryRaiseHandList, all answer with a vector of Raise_Hand_Info, so a receiver can refresh
    // its view with the same code whichever of them succeeded. Those that act on another person
    // take a studentId, the others work on the holder of the token.
    bool DoRaiseHand(std::string token, int courseId, int classId);
    bool DoAgreeInChannel(std::string token, int courseId, int classId, std::string studentId);
    bool DoOutChannel(std::string token, int courseId, int classId);
    bool DoKickStudent(std::string token, int courseId, int classId, std::string studentId);
    bool DoInviteStudent(std::string token, int courseId, int classId, std::string studentId);
    bool DoStudentSendPushSuc(std::string token, int courseId, int classId);
    bool DoSendFlower(std::string token, int courseId, int classId, std::string nickname);
    bool DoGetOthersInfo(std::string token, int courseId, int classId, std::string userId);
    bool DoUpdateFunctionConfig(std::string token, int courseId, int classId,
                                NetGateHelper::ClassFunctionCode functionCode);
    // Unlike DoStudentSendPushSuc, this request and the two invitation answers below report a
    // StudentWheat_Result on success and on failure alike, so a receiver reads the details from
    // that structure instead of an error code and message.
    bool DoStudentSendPushFail(std::string token, int courseId, int classId);
    bool DoStudentAgreeWheatInvite(std::string token, int courseId, int classId);
    bool DoStudentRefuseWheatInvite(std::string token, int courseId, int classId);
    bool DoAddListenRecord(std::string token, int courseId, int classId, bool listenFlag);
    bool DoQueryListenRecord(std::string token, int pageIndex, int pageSize);
    bool DoPhoneIsAvailable(std::string phone);
    bool DoQueryByPhone(std::string phone);
    // Five strings in a row give no protection against a wrong order. The three bind requests for
    // QQ, WeiBo and WeiXin share one order, with the password before the nickname.
    bool DoQQBindPhone(std::string phone, std::string code, std::string state, std::string password,
                       std::string nickname);
    bool DoWeiBoBindPhone(std::string phone, std::string code, std::string state, std::string password,
                          std::string nickname);
    bool DoWeiXinBindPhone(std::string phone, std::string code, std::string state, std::string password,
                           std::string nickname);
    // The order differs from the bind requests above: here the nickname comes before the password,
    // and the platform and account stand between them and the code. Copying an argument list from
    // one to the other compiles but sends values in the wrong fields.
    bool DoSelectAccountLogin(std::string phone, std::string code, std::string platformType, std::string account,
                              std::string nickname, std::string password);
    bool DoQueryCurrentAccountBindingStatus(std::string token);
    bool DoThirdFirstLogin(std::string token);
    // Here the code comes before the phone number and the token comes last, the reverse of the
    // usual order in this class. All three are strings, so a mix-up compiles.
    bool DoBindPhone(std::string code, std::string phone, std::string token);
    bool DoGetTeacherClassDetail(std::string token, int courseId, int classId);
    // A student's detail request names just the course, while the teacher's request above also
    // needs the class id. Both deliver a course together with its chapters.
    bool DoGetStudentClassDetail(std::string token, int courseId);
    bool DoGetChapterInfo(int courseId, int classId);
    bool DoModifyChatroomAnnouncement(std::string token, int courseId, int classId, std::string announcement);
    bool DoBindInternationalCode();
    bool DoQueryRaiseHandList(std::string token, int courseId, int classId);
    bool DoGetCateInfo();
    bool DoGetTeachQuality(std::string token, int courseId, std::string title, int onelevel, int twolevel,
                           int threelevel);
    bool DoGetTeacherPersonalInfo(std::string token);
    // Takes neither a token nor a user id; the version and the id of the signed-in user come from
    // SetCurVersion and SetOwnUserid. A report sent before those calls therefore has empty strings
    // to work with.
    bool DoSendErrorLog(std::string errcode, std::string errlevel);
    bool DoGetUserInfro(std::string token);
    bool DoGetStudentPublicClass(std::string searchKey, int pageIndex, int pageSize);
    bool DoRemoveStudentPublicClass(std::string token, int courseId);
    // The course id is 64 bits wide here but an int in the other requests. An int widens without
    // loss; a value taken from here to one of the others must fit into 32 bits.
    bool DoGetMsgFilterConfig(std::string token, qint64 courseId, int classId);
    bool DoStudentSignUpPublicCourse(std::string token, int courseId);

    // Emit operations, one per result signal that a handler reports.
    void EmitCheckLoginSucc(const NetGateHelper::User_Base_Data &stUserBaseData);
    // The emit operations are public because code outside this class, running on the workers,
    // calls them. In this one type and errCode are neighbouring ints, so keep their order: the
    // kind of login first, then the error.
    void EmitCheckLoginFailed(int type, int errCode, std::string errMsg, std::string err_msgId);
    void EmitSendSMSIdentifyComdResultSucc();
    void EmitSendSMSIdentifyComdResultFail(int errCode, std::string errMsg, std::string errMsgId);
    void EmitGetSigSucc(std::string strSig);
    void EmitGetSigFail(int errCode, std::string errMsg, std::string errMsgId);
    void EmitThirdQQLoginSucc(std::string url);
    void EmitThirdQQLoginFail(int errCode, std::string errMsg, std::string errMsgId);
    void EmitThirdWeiBoLoginSucc(std::string url);
    void EmitThirdWeiBoLoginFail(int errCode, std::string errMsg, std::string errMsgId);
    void EmitThirdWeiXinLoginSucc(std::string url);
    void EmitThirdWeiXinLoginFail(int errCode, std::string errMsg, std::string errMsgId);
    void EmitGetUserRoleSucc(int isTeacher);
    void EmitGetUserRoleFail(int errCode, std::string errMsg, std::string errMsgId);
    void EmitBindInternationalCodeSucc(std::vector<NetGateHelper::Bind_InternationalCode_Info> InternationalCodeInfo);
    void EmitBindInternationalCodeFailed(int errCode, std::string errMsg, std::string errMsgId);
    void EmitPhoneIsAvailableSucc(bool isAvailabe);
    void EmitPhoneIsAvailableFailed(int errCode, std::string errMsg, std::string errMsgId);
    void EmitQueryByPhoneSucc(std::vector<NetGateHelper::Account_Info> vecAccountInfo);
    void EmitQueryByPhoneFailed(int errCode, std::string errMsg, std::string errMsgId);
    void EmitQQBindPhoneSucc(std::string token);
    void EmitQQBindPhoneFailed(int errCode, std::string errMsg, std::string errMsgId);
    void EmitWeiBoBindPhoneSucc(std::string token);
    void EmitWeiBoBindPhoneFailed(int errCode, std::string errMsg, std::string errMsgId);
    void EmitWeiXinBindPhoneSucc(std::string token);
    void EmitWeiXinBindPhoneFailed(int errCode, std::string errMsg, std::string errMsgId);
    // Choosing an account, like the first third-party login below, has a failure signal of its own
    // but no success signal of its own. A receiver that waits for success has to listen to another
    // signal of the pool.
    void EmitSelectAccountFailed(int type, int errCode, std::string errMsg, std::string err_msgId);
    void EmitQueryCurrentAccountBindingStatusSucc(int count, std::string phone);
    void EmitQueryCurrentAccountBindingStatusFailed(int errCode, std::string errMsg, std::string errMsgId);
    void EmitThirdFirstLoginFailed(int type, int rescode, std::string errMsg, std::string err_msgId);
    // Reports that one login matches several accounts. The receiver can offer the list and
    // continue with DoSelectAccountLogin. The phone variant below also carries a status, placed
    // between the error code and the list.
    void EmitAccountLoginMultipleAccount(int errcode, std::vector<NetGateHelper::Account_Info> bindlist);
    void EmitPhoneLoginMultipleAccount(int errcode, int status, std::vector<NetGateHelper::Account_Info> bindlist);
    void EmitBindPhoneSucc();
    void EmitBindPhoneFailed(int errCode, std::string errMsg, std::string errMsgId);
    void EmitGetLiveClassroomChatroomIdSucc(NetGateHelper::User_Live_Classroom_Data stUserLiveClassroomData);
    // Hands back the number that DoGetLiveClassroomChatroomId gave its caller. The success
    // counterpart has no separate argument for it.
    void EmitGetLiveClassroomChatroomIdFail(int errCode, std::string errMsg, std::string errMsgId,
                                            quint64 requestSerial);
    void EmitRequestTeacherClassSucc(int total, std::vector<NetGateHelper::Course_Info> CourseInfo);
    void EmitRequestTeacherClassFail(int errCode, std::string errMsg, std::string errMsgId);
    void EmitRequestStudentClassSucc(int totalCount, std::vector<NetGateHelper::Course_Info> CourseInfo);
    void EmitRequestStudentClassFail(int errCode, std::string errMsg, std::string errMsgId);
    void EmitGetTeacherClassDetailSucc(NetGateHelper::Course_Info stCourseInfo,
                                       std::vector<NetGateHelper::User_Chapter_Info> vecUserChapterInfo);
    void EmitGetTeacherClassDetailFailed(int errCode, std::string errMsg, std::string errMsgId);
    void EmitGetStudentClassDetailSucc(NetGateHelper::Course_Info stCourseInfo,
                                       std::vector<NetGateHelper::User_Chapter_Info> vecUserChapterInfo);
    void EmitGetStudentClassDetailFailed(int errCode, std::string errMsg, std::string errMsgId);
    void EmitGetChapterInfoSucc(std::vector<NetGateHelper::User_Chapter_Info> vecUserChapterInfo);
    void EmitGetChapterInfoFailed(int errCode, std::string errMsg, std::string errMsgId);
    void EmitModPersonalInfoSucc(std::string change);
    void EmitModPersonalInfoFailed(int errCode, std::string errMsg, std::string errMsgId);
    void EmitTeacherClickStartClassSucc();
    void EmitTeacherClickStartClassFail(int errCode, std::string errMsg, std::string errMsgId);
    void EmitTeacherClickStopClassSucc();
    void EmitTeacherClickStopClassFail(int errCode, std::string errMsg, std::string errMsgId);
    void EmitCancelMuteSucc();
    void EmitCancelMuteFail(int errCode, std::string errMsg, std::string errMsgId);
    void EmitActivateMuteSucc();
    void EmitActivateMuteFail(int errCode, std::string errMsg, std::string errMsgId);
    void EmitModifyChatroomAnnouncementSucc();
    void EmitModifyChatroomAnnouncementFailed(int errCode, std::string errMsg, std::string errMsgId);
    void EmitAddOrModifyUserTagSucc();
    void EmitAddOrModifyUserTagFail(int errCode, std::string errMsg, std::string errMsgId);
    void EmitBatchQueryUserTagSucc(std::map<std::string, NetGateHelper::User_Tag_Info> mapUserTagInfo);
    void EmitBatchQueryUserTagFail(int errCode, std::string errMsg, std::string errMsgId);
    void EmitUpdateFunctionConfigSucc(NetGateHelper::Function_Config_Info stFunctionConfigInfo);
    void EmitUpdateFunctionConfigFailed(int errCode, std::string errMsg, std::string errMsgId);
    void EmitGetOthersInfoSucc(NetGateHelper::User_Base_Data stUserBaseData);
    void EmitGetOthersInfoFailed(int errCode, std::string errMsg, std::string errMsgId);
    void EmitSuggestSucc();
    void EmitSuggestFail(int errCode, std::string errMsg, std::string errMsgId);
    void EmitSendFlowerImSucc();
    void EmitSendFlowerImFailed(int errCode, std::string errMsg, std::string errMsgId);
    void EmitGetPublishTypeFromServerSucc(NetGateHelper::PublishType publishType);
    void EmitGetPublishTypeFromServerFail(int errCode, std::string errMsg, std::string errMsgId);
    void EmitRaiseHandSucc(std::vector<NetGateHelper::Raise_Hand_Info> stRaiseHandInfo);
    void EmitRaiseHandFailed(int errCode, std::string errMsg, std::string errMsgId);
    void EmitAgreeInChannelSucc(std::vector<NetGateHelper::Raise_Hand_Info> stRaiseHandInfo);
    void EmitAgreeInChannelFailed(int errCode, std::string errMsg, std::string errMsgId);
    void EmitOutChannelSucc(std::vector<NetGateHelper::Raise_Hand_Info> stRaiseHandInfo);
    void EmitOutChannelFailed(int errCode, std::string errMsg, std::string errMsgId);
    void EmitKickStudentSucc(std::vector<NetGateHelper::Raise_Hand_Info> stRaiseHandInfo);
    void EmitKickStudentFailed(int errCode, std::string errMsg, std::string errMsgId);
    void EmitInviteStudentSucc(std::vector<NetGateHelper::Raise_Hand_Info> stRaiseHandInfo);
    void EmitInviteStudentFailed(int errCode, std::string errMsg, std::string errMsgId);
    void EmitStudentSendPushSucResponseSuc(std::vector<NetGateHelper::Raise_Hand_Info> stRaiseHandInfo);
    void EmitStudentSendPushSucResponseFail(int errCode, std::string errMsg, std::string errMsgId);
    void EmitStudentSendPushFailSucc(NetGateHelper::StudentWheat_Result result);
    void EmitStudentSendPushFailFailed(NetGateHelper::StudentWheat_Result result);
    void EmitStudentAgreeWheatInviteSucc(NetGateHelper::StudentWheat_Result result);
    void EmitStudentAgreeWheatInviteFailed(NetGateHelper::StudentWheat_Result result);
    void EmitStudentRefuseWheatInviteSucc(NetGateHelper::StudentWheat_Result result);
    void EmitStudentRefuseWheatInviteFailed(NetGateHelper::StudentWheat_Result result);
    void EmitQueryRaiseHandListSucc(std::vector<NetGateHelper::Raise_Hand_Info> stRaiseHandInfo);
    void EmitQueryRaiseHandListFailed(int errCode, std::string errMsg, std::string errMsgId);
    void EmitGetCateInfoSucc(std::vector<NetGateHelper::CATE_INFO> vecCateInfo);
    void EmitGetCateInfoFailed(int errCode, std::string errMsg, std::string errMsgId);
    void EmitGetTeachQualitySucc(int totalSize, std::vector<NetGateHelper::Course_Info> CourseInfo);
    void EmitGetTeachQualityFailed(int errCode, std::string errMsg, std::string errMsgId);
    void EmitSendErrorLogSucc();
    void EmitSendErrorLogFailed(int errCode, std::string errMsg, std::string errMsgId);
    void EmitAddListenRecordSucc();
    void EmitAddListenRecordFailed(int errCode, std::string errMsg, std::string errMsgId);
    void EmitQueryListenRecordSucc(int count, std::vector<NetGateHelper::History_Info> vecHistory_Info);
    void EmitQueryListenRecordFailed(int errCode, std::string errMsg, std::string errMsgId);
    void EmitGetTeacherPersonalInfoSucc(NetGateHelper::User_Base_Data stUserBaseData);
    void EmitGetTeacherPersonalInfoFailed(int errCode, std::string errMsg, std::string errMsgId);
    // Takes a non-const reference and so needs a named object in the handler. The signal passes
    // the same reference on, so the object must stay alive until the emission has returned.
    void EmitModOtherInfoSucc(NetGateHelper::UserOther_Info &otherInfo);
    void EmitModOtherInfoFailed(int errCode, std::string errMsg, std::string errMsgId);
    void EmitQueryHotCourseSucc(std::list<NetGateHelper::Course_Link> CourseLink);
    void EmitQueryHotCourseFail(int errCode, std::string errMsg, std::string errMsgId);
    void EmitGetUserInfoSucc(const NetGateHelper::User_Base_Data &stUserBaseData);
    void EmitGetUserInfoFailed(int errCode, std::string errMsg, std::string errMsgId);
    // Carries texts without an error code, so receivers can only tell failures apart by message or
    // message id.
    void EmitRemoveStudentClassFailed(std::string errMsg, std::string errMsgId);
    void EmitRemoveStudentClassSucc();
    void EmitGetStudentPublicClassSucc(NetGateHelper::Course_Result courseResult);
    void EmitGetStudentPublicClassFailed(int errCode, std::string errMsg, std::string errMsgId);
    void EmitSignUpPublicClassSucc();
    // The error code comes last here, after both texts, while most failure operations put it
    // first. A slot written after the usual pattern does not match this signature.
    void EmitSignUpPublicClassFailed(std::string errMsg, std::string errMsgId, int errCode);
    void EmitReqMsgFilterConfig(NetGateHelper::RspMsgFilterConfig &rspInfo);
    void EmitDisableAccount(std::string errmsg);
    void EmitGetAppImageSucc(std::string mark, std::string imageData);
    void EmitGetAppImageFail(int errCode, std::string errMsg, std::string errMsgId);
    void EmitGetTokenByAppAuthMaskSucc(const NetGateHelper::User_Base_Data &stUserData);
    void EmitGetTokenByAppAuthMaskFail(int errCode, std::string errMsg, std::string errMsgId);
    // The list arrives by value, but the signal carries a reference to it. That reference is to
    // this call's own copy, which ends with the call, so a receiver must copy whatever it wants to
    // keep.
    void EmitAllCourseData(QList<ClassItemInfo> courseList);
    void EmitChangeHeadImage(std::string &headImage);
    void EmitChangeHeadImageFailed(int errcode, std::string &errMsg, std::string errMsgId);
    void EmitCheckSignupCourseSucc(int count, bool isCheck);
    void EmitCheckSignupCourseFail(int errCode, std::string errMsg, std::string errMsgId);
    void EmitGetSignupCourseSucc(std::vector<NetGateHelper::Course_Info> CourseInfo);
    void EmitGetSignupCourseFail(int errCode, std::string errMsg, std::string errMsgId);

signals:
    // Qt treats a const reference in a signal like a value and copies the object when the delivery
    // is queued, so a receiver in another thread never reads the worker's original. For queued
    // delivery the argument types must be known to Qt's meta-type system; where registration is
    // not automatic, it has to happen before connecting.
    void signal_CheckLoginSucc(const NetGateHelper::User_Base_Data &stUserBaseData);
    void signal_CheckLoginFailed(int type, int errCode, std::string errMsg, std::string err_msgId);
    void signal_SendSMSIdentifyComdResultSucc();
    void signal_SendSMSIdentifyComdResultFail(int errCode, std::string errMsg, std::string errMsgId);
    void signal_GetSigSucc(std::string strSig);
    void signal_GetSigFail(int errCode, std::string errMsg, std::string errMsgId);
    void signal_ThirdQQLoginSucc(std::string url);
    void signal_ThirdQQLoginFail(int errCode, std::string errMsg, std::string errMsgId);
    void signal_ThirdWeiBoLoginSucc(std::string url);
    void signal_ThirdWeiBoLoginFail(int errCode, std::string errMsg, std::string errMsgId);
    void signal_ThirdWeiXinLoginSucc(std::string url);
    void signal_ThirdWeiXinLoginFail(int errCode, std::string errMsg, std::string errMsgId);
    void signal_GetUserRoleSucc(int isTeacher);
    void signal_GetUserRoleFail(int errCode, std::string errMsg, std::string errMsgId);
    void
    signal_BindInternationalCodeSucc(std::vector<NetGateHelper::Bind_InternationalCode_Info> InternationalCodeInfo);
    void signal_BindInternationalCodeFailed(int errCode, std::string errMsg, std::string errMsgId);
    void signal_PhoneIsAvailableSucc(bool isAvailabe);
    void signal_PhoneIsAvailableFailed(int errCode, std::string errMsg, std::string errMsgId);
    void signal_QueryByPhoneSucc(std::vector<NetGateHelper::Account_Info> vecAccountInfo);
    void signal_QueryByPhoneFailed(int errCode, std::string errMsg, std::string errMsgId);
    void signal_QQBindPhoneSucc(std::string token);
    void signal_QQBindPhoneFailed(int errCode, std::string errMsg, std::string errMsgId);
    void signal_WeiBoBindPhoneSucc(std::string token);
    void signal_WeiBoBindPhoneFailed(int errCode, std::string errMsg, std::string errMsgId);
    void signal_WeiXinBindPhoneSucc(std::string token);
    void signal_WeiXinBindPhoneFailed(int errCode, std::string errMsg, std::string errMsgId);
    void signal_SelectAccountFailed(int type, int errCode, std::string errMsg, std::string err_msgId);
    void signal_QueryCurrentAccountBindingStatusSucc(int count, std::string phone);
    void signal_QueryCurrentAccountBindingStatusFailed(int errCode, std::string errMsg, std::string errMsgId);
    void signal_ThirdFirstLoginFailed(int type, int rescode, std::string errMsg, std::string err_msgId);
    void signal_AccountLoginMultipleAccount(int errcode, std::vector<NetGateHelper::Account_Info> bindlist);
    void signal_PhoneLoginMultipleAccount(int errcode, int status, std::vector<NetGateHelper::Account_Info> bindlist);
    void signal_BindPhoneSucc();
    void signal_BindPhoneFailed(int errCode, std::string errMsg, std::string errMsgId);
    void signal_GetLiveClassroomChatroomIdSucc(NetGateHelper::User_Live_Classroom_Data stUserLiveClassroomData);
    // The serial lets a receiver drop a failure of a request it has already replaced. A slot on
    // the GUI thread runs after the requesting call has returned, because that thread must first
    // get back to its event loop, so the caller already holds the number to compare with.
    void signal_GetLiveClassroomChatroomIdFail(int errCode, std::string errMsg, std::string errMsgId,
                                               quint64 requestSerial);
    void signal_RequestTeacherClassSucc(int total, std::vector<NetGateHelper::Course_Info> CourseInfo);
    void signal_RequestTeacherClassFail(int errCode, std::string errMsg, std::string errMsgId);
    void signal_RequestStudentClassSucc(int totalCount, std::vector<NetGateHelper::Course_Info> CourseInfo);
    void signal_RequestStudentClassFail(int errCode, std::string errMsg, std::string errMsgId);
    void signal_GetTeacherClassDetailSucc(NetGateHelper::Course_Info stCourseInfo,
                                          std::vector<NetGateHelper::User_Chapter_Info> vecUserChapterInfo);
    void signal_GetTeacherClassDetailFailed(int errCode, std::string errMsg, std::string errMsgId);
    void signal_GetStudentClassDetailSucc(NetGateHelper::Course_Info stCourseInfo,
                                          std::vector<NetGateHelper::User_Chapter_Info> vecUserChapterInfo);
    void signal_GetStudentClassDetailFailed(int errCode, std::string errMsg, std::string errMsgId);
    void signal_GetChapterInfoSucc(std::vector<NetGateHelper::User_Chapter_Info> vecUserChapterInfo);
    void signal_GetChapterInfoFailed(int errCode, std::string errMsg, std::string errMsgId);
    void signal_ModPersonalInfoSucc(std::string change);
    void signal_ModPersonalInfoFailed(int errCode, std::string errMsg, std::string errMsgId);
    void signal_TeacherClickStartClassSucc();
    void signal_TeacherClickStartClassFail(int errCode, std::string errMsg, std::string errMsgId);
    void signal_TeacherClickStopClassSucc();
    void signal_TeacherClickStopClassFail(int errCode, std::string errMsg, std::string errMsgId);
    void signal_CancelMuteSucc();
    void signal_CancelMuteFail(int errCode, std::string errMsg, std::string errMsgId);
    void signal_ActivateMuteSucc();
    void signal_ActivateMuteFail(int errCode, std::string errMsg, std::string errMsgId);
    void signal_ModifyChatroomAnnouncementSucc();
    void signal_ModifyChatroomAnnouncementFailed(int errCode, std::string errMsg, std::string errMsgId);
    void signal_AddOrModifyUserTagSucc();
    void signal_AddOrModifyUserTagFail(int errCode, std::string errMsg, std::string errMsgId);
    void signal_BatchQueryUserTagSucc(std::map<std::string, NetGateHelper::User_Tag_Info> mapUserTagInfo);
    void signal_BatchQueryUserTagFail(int errCode, std::string errMsg, std::string errMsgId);
    void signal_UpdateFunctionConfigSucc(NetGateHelper::Function_Config_Info stFunctionConfigInfo);
    void signal_UpdateFunctionConfigFailed(int errCode, std::string errMsg, std::string errMsgId);
    void signal_GetOthersInfoSucc(NetGateHelper::User_Base_Data stUserBaseData);
    void signal_GetOthersInfoFailed(int errCode, std::string errMsg, std::string errMsgId);
    void signal_SuggestSucc();
    void signal_SuggestFail(int errCode, std::string errMsg, std::string errMsgId);
    void signal_SendFlowerImSucc();
    void signal_SendFlowerImFailed(int errCode, std::string errMsg, std::string errMsgId);
    void signal_GetPublishTypeFromServerSucc(NetGateHelper::PublishType publishType);
    void signal_GetPublishTypeFromServerFail(int errCode, std::string errMsg, std::string errMsgId);
    void signal_RaiseHandSucc(std::vector<NetGateHelper::Raise_Hand_Info> stRaiseHandInfo);
    void signal_RaiseHandFailed(int errCode, std::string errMsg, std::string errMsgId);
    void signal_AgreeInChannelSucc(std::vector<NetGateHelper::Raise_Hand_Info> stRaiseHandInfo);
    void signal_AgreeInChannelFailed(int errCode, std::string errMsg, std::string errMsgId);
    void signal_OutChannelSucc(std::vector<NetGateHelper::Raise_Hand_Info> stRaiseHandInfo);
    void signal_OutChannelFailed(int errCode, std::string errMsg, std::string errMsgId);
    void signal_KickStudentSucc(std::vector<NetGateHelper::Raise_Hand_Info> stRaiseHandInfo);
    void signal_KickStudentFailed(int errCode, std::string errMsg, std::string errMsgId);
    void signal_InviteStudentSucc(std::vector<NetGateHelper::Raise_Hand_Info> stRaiseHandInfo);
    void signal_InviteStudentFailed(int errCode, std::string errMsg, std::string errMsgId);
    void signal_StudentSendPushSucResponseSuc(std::vector<NetGateHelper::Raise_Hand_Info> stRaiseHandInfo);
    void signal_StudentSendPushSucResponseFail(int errCode, std::string errMsg, std::string errMsgId);
    void signal_StudentSendPushFailSucc(NetGateHelper::StudentWheat_Result result);
    void signal_StudentSendPushFailFailed(NetGateHelper::StudentWheat_Result result);
    void signal_StudentAgreeWheatInviteSucc(NetGateHelper::StudentWheat_Result result);
    void signal_StudentAgreeWheatInviteFailed(NetGateHelper::StudentWheat_Result result);
    void signal_StudentRefuseWheatInviteSucc(NetGateHelper::StudentWheat_Result result);
    void signal_StudentRefuseWheatInviteFailed(NetGateHelper::StudentWheat_Result result);
    void signal_QueryRaiseHandListSucc(std::vector<NetGateHelper::Raise_Hand_Info> stRaiseHandInfo);
    void signal_QueryRaiseHandListFailed(int errCode, std::string errMsg, std::string errMsgId);
    void signal_GetCateInfoSucc(std::vector<NetGateHelper::CATE_INFO> vecCateInfo);
    void signal_GetCateInfoFailed(int errCode, std::string errMsg, std::string errMsgId);
    void signal_GetTeachQualitySucc(int totalSize, std::vector<NetGateHelper::Course_Info> CourseInfo);
    void signal_GetTeachQualityFailed(int errCode, std::string errMsg, std::string errMsgId);
    // This signal and the next begin with a capital S, unlike their neighbours. String-based
    // connections are matched by exact spelling at run time, so the compiler does not catch a
    // lower-case name there.
    void Signal_SendErrorLogSucc();
    void Signal_SendErrorLogFailed(int errCode, std::string errMsg, std::string errMsgId);
    void signal_AddListenRecordSucc();
    void signal_AddListenRecordFailed(int errCode, std::string errMsg, std::string errMsgId);
    void signal_QueryListenRecordSucc(int count, std::vector<NetGateHelper::History_Info> vecHistory_Info);
    void signal_QueryListenRecordFailed(int errCode, std::string errMsg, std::string errMsgId);
    void signal_GetTeacherPersonalInfoSucc(NetGateHelper::User_Base_Data stUserBaseData);
    void signal_GetTeacherPersonalInfoFailed(int errCode, std::string errMsg, std::string errMsgId);
    // Qt does not queue non-const reference arguments. A receiver in another thread therefore
    // needs a blocking queued connection, during which the worker stands still and the referenced
    // object stays alive. Such a worker cannot finish while the GUI thread is simply waiting for
    // it, which is why waitForWorkers keeps delivering.
    void signal_ModOtherInfoSucc(NetGateHelper::UserOther_Info &otherInfo);
    void signal_ModOtherInfoFailed(int errCode, std::string errMsg, std::string errMsgId);
    void signal_QueryHotCourseSucc(std::list<NetGateHelper::Course_Link> CourseLink);
    void signal_QueryHotCourseFail(int errCode, std::string errMsg, std::string errMsgId);
    void signal_GetUserInfoSucc(const NetGateHelper::User_Base_Data &stUserBaseData);
    void signal_GetUserInfoFailed(int errCode, std::string errMsg, std::string errMsgId);
    void signal_RemoveStudentClassFailed(std::string errMsg, std::string errMsgId);
    void signal_RemoveStudentClassSucc();
    void signal_GetStudentPublicClassSucc(NetGateHelper::Course_Result courseResult);
    void signal_GetStudentPublicClassFailed(int errCode, std::string errMsg, std::string errMsgId);
    void signal_SignUpPublicClassSucc();
    void signal_SignUpPublicClassFailed(std::string errMsg, std::string errMsgId, int errCode);
    void signal_ReqMsgFilterConfig(NetGateHelper::RspMsgFilterConfig &rspInfo);
    void signal_DisableAccount(std::string errmsg);
    void signal_ClientWantsQuit();
    void signal_GetAppImageSucc(std::string mark, std::string imageData);
    void signal_GetAppImageFail(int errCode, std::string errMsg, std::string errMsgId);
    void signal_GetTokenByAppAuthMaskSucc(const NetGateHelper::User_Base_Data &stUserData);
    void signal_GetTokenByAppAuthMaskFail(int errCode, std::string errMsg, std::string errMsgId);
    void signal_CreateImageCodeSucc(std::string uniqueId, std::string imageIsnfo);
    void signal_CreateImageCodeFail(int errCode, std::string errMsg, std::string errMsgId);
    // The same reference rule applies here and to the head image signals below: the argument is
    // valid only during the emission, and a slot that changes it changes the emitter's object,
    // which later slots then see.
    void signal_AllCourseData(QList<ClassItemInfo> &courseList);
    void signal_ChangeHeadImage(std::string &headImage);
    void signal_ChangeHeadImageFailed(int errcode, std::string &errMsg, std::string errMsgId);
    void signal_QueryQqGroupsSucc(std::list<NetGateHelper::QQ_INFO> listQQInfo);
    void signal_QueryQqGroupsFail(int errCode, std::string errMsg, std::string errMsgId);
    void signal_CheckSignupCourseSucc(int count, bool isCheck);
    void signal_CheckSignupCourseFail(int errCode, std::string errMsg, std::string errMsgId);
    void signal_GetSignupCourseSucc(std::vector<NetGateHelper::Course_Info> CourseInfo);
    void signal_GetSignupCourseFail(int errCode, std::string errMsg, std::string errMsgId);

private:
    // Private, so that no second pool with its own workers, texts and request numbers can come
    // into being beside the one from GetInstance.
    CThreadManageObj();

    // Debug builds stop when an emit operation runs on the GUI thread.
    static void assertOnWorkerThread();
    // Hands the request to the first idle worker through `store`, which copies
    // the arguments and starts it. The request gets the next number, which
    // `serial` receives when given (0 when the request is refused).
    bool startRequest(int type, const std::function<void(CFunctionThread *)> &store, quint64 *serial = nullptr);

    // Holds pointers to the workers. They have to stay valid until waitForWorkers has seen the
    // workers end, since a running thread still uses its object.
    QList<CFunctionThread *> m_workers;
    // Atomic so that a stop made on the GUI thread is visible to worker threads without a lock. It
    // starts as false, and the class offers no way to clear it again.
    std::atomic<bool> m_stopped{false};
    // Numbers grow by one per request, and 0 is kept to mean refused, so a caller can use 0 for no
    // request. At 64 bits the counter does not wrap in practice.
    std::atomic<quint64> m_lastRequestSerial{0};
    // Mutable because the const getters have to lock it too. It covers the two strings below and
    // should be held only for the copy, never while emitting, since a slot may call a getter and
    // this mutex is not recursive.
    mutable QMutex m_textsMutex; // version and user id are read by workers
    std::string m_curVersion;
    std::string m_ownUserid;
};
