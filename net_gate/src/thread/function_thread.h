#pragma once

#include "thread/base_thread.h"

#include <net_gate/net_gate_helper.h>

#include <QtGlobal>

#include <functional>
#include <string>

// One pooled worker. A setter (GUI thread, worker idle) stores the request's
// arguments, sets the type and starts the thread; run() calls the type's
// handler, which performs the call and reports through the pool's signals.
// Arguments survive the request, except the secrets (password, code, token),
// which are cleared when the handler ends.
class CFunctionThread : public CBaseThread
{
    Q_OBJECT

public:
    // Every request starts the worker's thread anew. With the platform's 8 MiB
    // default stack, 21 stacks overflow the C library's cache of stacks of
    // ended threads, so each start maps a fresh stack and each end unmaps one
    // (page faults and TLB flushes on every core). 1 MiB is far more than a
    // handler, libcurl and OpenSSL need, and all 21 stay cached.
    static constexpr unsigned kWorkerStackBytes = 1024 * 1024;

    explicit CFunctionThread(QObject *parent = nullptr);
    ~CFunctionThread() override;

    // Setters, one per request type.
    void StartAccountLoginVerify(std::string account, std::string password);
    void StartModifyPersonalInfo(std::string token, NetGateHelper::User_RequestType modifyType, std::string modifyText);
    void StartModifyOtherInfo(std::string token, const NetGateHelper::UserOther_Info &otherInfo);
    void StartGetSignupCourse(std::string token, int pageIndex, int pageSize);
    void StartSendSMSIdentifyCode(std::string &phone);
    void StartPhoneLoginVerify(std::string &phone, std::string &code);
    void StartTeacherClickStartClass(std::string token, int courseId, int classId, int chapterId,
                                     NetGateHelper::PublishType publishType);
    void StartTeacherClickStopClass(std::string token, int courseId, int classId, int chapterId);
    void StartGetLiveClassroomChatroomId(std::string token, int courseId, int classId, bool teachFlag1, bool teachFlag2,
                                         int chapterId);
    void StartGetSig(std::string token);
    void StartCancelMute(std::string token, int courseId, int classId);
    void StartActivateMute(std::string token, int courseId, int classId);
    void StartSuggest(std::string title, std::string content);
    void StartCheckSignupCourse(std::string token, int courseId);
    void StartRequestTeacherClass(std::string token, int pageIndex, int pageSize);
    void StartRequestStudentClass(std::string token, int pageIndex, int pageSize);
    void StartGetPublishTypeFromServer(int courseId, int classId);
    void StartThirdQQLogin();
    void StartThirdWeiBoLogin();
    void StartThirdWeiXinLogin();
    void StartQueryHotCourse();
    void StartGetUserRole(std::string token);
    void StartAddOrModifyUserTag(std::string token, int courseId, int classId, std::string studentId, int tagValue);
    void StartBatchQueryUserTag(std::string token, int courseId, int classId);
    void StartRaiseHand(std::string token, int courseId, int classId);
    void StartAgreeInChannel(std::string token, int courseId, int classId, std::string studentId);
    void StartOutChannel(std::string token, int courseId, int classId);
    void StartKickStudent(std::string token, int courseId, int classId, std::string studentId);
    void StartInviteStudent(std::string token, int courseId, int classId, std::string studentId);
    void StartStudentSendPushSuc(std::string token, int courseId, int classId);
    void StartSendFlower(std::string token, int courseId, int classId, std::string nickname);
    void StartGetOthersInfo(std::string token, int courseId, int classId, std::string userId);
    void StartUpdateFunctionConfig(std::string token, int courseId, int classId,
                                   NetGateHelper::ClassFunctionCode functionCode);
    void StartStudentSendPushFail(std::string token, int courseId, int classId);
    void StartStudentAgreeWheatInvite(std::string token, int courseId, int classId);
    void StartStudentRefuseWheatInvite(std::string token, int courseId, int classId);
    void StartAddListenRecord(std::string token, int courseId, int classId, bool listenFlag);
    void StartQueryListenRecord(std::string token, int pageIndex, int pageSize);
    void StartPhoneIsAvailable(std::string phone);
    void StartQueryByPhone(std::string phone);
    void StartQQBindPhone(std::string phone, std::string code, std::string state, std::string password,
                          std::string nickname);
    void StartWeiBoBindPhone(std::string phone, std::string code, std::string state, std::string password,
                             std::string nickname);
    void StartWeiXinBindPhone(std::string phone, std::string code, std::string state, std::string password,
                              std::string nickname);
    void StartSelectAccountLogin(std::string phone, std::string code, std::string platformType, std::string account,
                                 std::string nickname, std::string password);
    void StartQueryCurrentAccountBindingStatus(std::string token);
    void StartThirdFirstLogin(std::string token);
    void StartBindPhone(std::string code, std::string phone, std::string token);
    void StartGetTeacherClassDetail(std::string token, int courseId, int classId);
    void StartGetStudentClassDetail(std::string token, int courseId);
    void StartGetChapterInfo(int courseId, int classId);
    void StartModifyChatroomAnnouncement(std::string token, int courseId, int classId, std::string announcement);
    void StartBindInternationalCode();
    void StartQueryRaiseHandList(std::string token, int courseId, int classId);
    void StartGetCateInfo();
    void StartGetTeachQuality(std::string token, int courseId, std::string title, int onelevel, int twolevel,
                              int threelevel);
    void StartGetTeacherPersonalInfo(std::string token);
    void StartSendErrorLog(std::string errcode, std::string errlevel);
    void StartGetUserInfro(std::string token);
    void StartGetStudentPublicClass(std::string searchKey, int pageIndex, int pageSize);
    void StartRemoveStudentPublicClass(std::string token, int courseId);
    void StartGetMsgFilterConfig(std::string token, qint64 courseId, int classId);
    void StartStudentSignUpPublicCourse(std::string token, int courseId);

    // Handlers of the request types this build serves.
    void RequestAccountLoginVerify();
    void RequestPhoneLoginVerify();
    void RequestSelectAccountLogin();
    void RequestThirdFirstLogin();
    void RequestPersonalInfo();
    void RequestSendErrorLog();
    // Classroom: entry, control, tags and message filter, raise hand and
    // channel, microphone invitations, flowers and classmate profiles.
    void RequestGetLiveClassroomChatroomId();
    void RequestGetSig();
    void RequestGetPublishTypeFromServer();
    void RequestTeacherClickStartClass();
    void RequestTeacherClickStopClass();
    void RequestCancelMute();
    void RequestActivateMute();
    void RequestUpdateFunctionConfig();
    void RequestModifyChatroomAnnouncement();
    void RequestAddOrModifyUserTag();
    void RequestBatchQueryUserTag();
    void RequestGetMsgFilterConfig();
    void RequestRaiseHand();
    void RequestAgreeInChannel();
    void RequestOutChannel();
    void RequestKickStudent();
    void RequestInviteStudent();
    void RequestStudentSendPushSuc();
    void RequestQueryRaiseHandList();
    void RequestStudentSendPushFail();
    void RequestStudentAgreeWheatInvite();
    void RequestStudentRefuseWheatInvite();
    void RequestSendFlowerIm();
    void RequestGetOthersInfo();
    // Course family.
    void RequestTeacherClass();
    void RequestStudentClass();
    void RequesGetTeachQuality();
    void RequestGetStudentPublicClass();
    void RequestQueryHotCourse();
    void RequestGetTeacherClassDetail();
    void RequestGetStudentClassDetail();
    void RequestGetChapterInfo();
    void RequestGetSignupCourse();
    void RequestCheckSignupCourse();
    void RequestAddListenRecord();
    void RequestQueryListenRecord();
    void RequesGetCateInfo();
    void RequestRemoveStudentPublicClass();
    void RequestStudentSignUpPublicCourse();
    // Phone binding, social sign-in links, profile and dialling codes.
    void RequestSendSMSIdentifyCode();
    void RequestPhoneIsAvailable();
    void RequestQueryByPhone();
    void RequestQQBindPhone();
    void RequestWeiBoBindPhone();
    void RequestWeiXinBindPhone();
    void RequestQueryCurrentAccountBindingStatus();
    void RequestBindPhone();
    void RequestThirdQQLogin();
    void RequestThirdWeiBoLogin();
    void RequestThirdWeiXinLogin();
    void RequestURLModPersonalInfo();
    void RequestURLModPersonalOtherInfo();
    void RequestSuggest();
    void RequestGetUserRole();
    void RequestGetTeacherPersonalInfo();
    void RequestBindInternationalCode();

    // False, after emitting signal_DisableAccount, when the status says the
    // account is disabled (6101).
    static bool CheckAccountDisabled(int status, std::string message);
    // Sends an error report and emits its outcome.
    static void uploadErrorLog(std::string errCode, std::string errLevel);
    // Form parameters of a profile change.
    static void BuildModPersonalInfoParam(NetGateHelper::User_RequestType type, std::string value, std::string &out);
    static void BuildModOtherInfoParam(const std::string &name, std::string &out);

    int requestType() const { return m_requestType; }
    // The pool's number for the request this worker runs (set while idle).
    void setRequestSerial(quint64 serial) { m_requestSerial = serial; }
    quint64 requestSerial() const { return m_requestSerial; }

    // Runs before every handler; tests use it to make a handler throw.
    static void setHandlerHookForTesting(std::function<void(int type)> hook);
    // Whether a password, code or token of the last request is still held.
    bool holdsSecretsForTesting() const { return !m_password.empty() || !m_code.empty() || !m_token.empty(); }

protected:
    void run() override;

private:
    void begin(int type);
    void clearSecrets();
    // The classroom a request is about, as most classroom requests name it.
    void setClassroomTarget(std::string token, int courseId, int classId);

    quint64 m_requestSerial = 0;

public:
    // Request arguments (written on the GUI thread while the worker is idle).
    std::string m_token;
    std::string m_account;
    std::string m_password;
    std::string m_phone;
    std::string m_code;
    std::string m_state;
    std::string m_nickname;
    std::string m_platformType;
    std::string m_studentId;
    std::string m_userId;
    std::string m_title;
    std::string m_announcement;
    std::string m_suggestTitle;
    std::string m_suggestContent;
    std::string m_modifyText;
    std::string m_searchKey;
    std::string m_errCode;
    std::string m_errLevel;
    int m_courseId = 0;
    int m_classId = 0;
    int m_chapterId = 0;
    int m_pageIndex = 0;
    int m_pageSize = 0;
    int m_tagValue = 0;
    int m_oneLevel = 0;
    int m_twoLevel = 0;
    int m_threeLevel = 0;
    NetGateHelper::User_RequestType m_modifyType = NetGateHelper::Nickname;
    NetGateHelper::ClassFunctionCode m_functionCode = NetGateHelper::ClassFunctionCode(0);
    NetGateHelper::PublishType m_publishType = NetGateHelper::PublishType(0);
    bool m_teachFlag1 = false;
    bool m_teachFlag2 = false;
    bool m_listenFlag = false;
    NetGateHelper::UserOther_Info m_otherInfo;
};
