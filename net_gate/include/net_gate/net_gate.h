/*
 * Declares the object through which the program sends web API requests and hears their outcome. A
 * caller connects to the signals first, then calls a Do* method and checks its result, because a
 * refused request has to be issued again by the caller. Results are delivered on the creating
 * thread, so that thread must keep running its event loop; the benchmark does so with
 * processEvents between batches of calls. The version and user id set on the object are shared by
 * later requests and should be in place before them. Signals carry the result data itself, so
 * slots need no access to a worker.
 */
#pragma once

#include <net_gate/net_gate_export.h>
#include <net_gate/net_gate_helper.h>

#include <QObject>
#include <QtGlobal>

#include <list>
#include <map>
#include <string>
#include <vector>

// The main program's road to the school's web API. Each Do* method hands its
// arguments to a pooled worker thread and returns at once: true when a worker
// took the request, false when all 21 were busy (the request is then dropped
// and no signal follows). The outcome comes back as one of the signal_http_*
// signals, emitted on the thread that created this object. Use from the GUI
// thread only.
class NET_GATE_EXPORT NetGate : public QObject
{
    Q_OBJECT

public:
    // Create it on the GUI thread, since the creating thread is where the signals are emitted. It
    // takes no parent, so the caller owns it unless setParent is called later.
    NetGate();
    // QObject's destructor is virtual, so deleting through a QObject pointer, as a parent does
    // with its children, also runs this one. Qt drops the object's signal connections at that
    // point.
    ~NetGate() override;

    // The client version sent with device parameters and error reports.
    bool SetCurVersion(std::string version);
    // The signed-in user's id, sent with error reports.
    bool SetOwnUserid(std::string userId);

    // Waits until every request a worker took has ended, handing their
    // results over meanwhile (call it on the GUI thread). False when one
    // still runs after `timeoutMs`. A test ends no earlier than the requests
    // it started, which go on reading the configuration and the program
    // folder it set up.
    static bool waitForRequestsForTesting(int timeoutMs);

    // The strings are taken by value, so the caller may change or destroy its own as soon as the
    // call returns, while the request may still be running.
    bool DoAccountLoginVerify(std::string account, std::string password);
    bool DoActivateMute(std::string token, int courseId, int classId);
    bool DoAddListenRecord(std::string token, int courseId, int classId, bool listenFlag);
    bool DoAddOrModifyUserTag(std::string token, int courseId, int classId, std::string studentId, int tagValue);
    bool DoAgreeInChannel(std::string token, int courseId, int classId, std::string studentId);
    bool DoBatchQueryUserTag(std::string token, int courseId, int classId);
    bool DoBindInternationalCode();
    // The code comes before the phone here, while the QQ, WeiBo and WeiXin variants take the phone
    // first. All three parameters are strings, so a swapped call still compiles.
    bool DoBindPhone(std::string code, std::string phone, std::string token);
    bool DoCancelMute(std::string token, int courseId, int classId);
    bool DoGetCateInfo();
    bool DoGetChapterInfo(int courseId, int classId);
    // Every classroom entry that a worker takes gets a number of its own,
    // larger than any before it; `requestSerial`, when given, receives it (0
    // when the request is refused). Both the answer (its requestSerial) and
    // the failure (its last argument) carry it back.
    bool DoGetLiveClassroomChatroomId(std::string token, int courseId, int classId, bool teachFlag1, bool teachFlag2,
                                      int chapterId, quint64 *requestSerial = nullptr);
    // courseId is 64 bits wide here and a plain int in the other methods. An id above 2147483647
    // fits this parameter but would be narrowed when passed to one of the others.
    bool DoGetMsgFilterConfig(std::string token, qint64 courseId, int classId);
    bool DoGetOthersInfo(std::string token, int courseId, int classId, std::string userId);
    bool DoGetPublishTypeFromServer(int courseId, int classId);
    bool DoGetSig(std::string token);
    // Needs no class id, unlike the teacher's variant; the matching endpoints differ in the same
    // way, getByStudent taking one id and getByTeacher two.
    bool DoGetStudentClassDetail(std::string token, int courseId);
    // Takes a search key where the other paged course requests take a token, so passing a token
    // here compiles and searches for it.
    bool DoGetStudentPublicClass(std::string searchKey, int pageIndex, int pageSize);
    // There are no page parameters, although the result signal reports a total beside the list.
    // The three levels are plain ints in a row, so their order is up to the caller to keep.
    bool DoGetTeachQuality(std::string token, int courseId, std::string title, int onelevel, int twolevel,
                           int threelevel);
    bool DoGetTeacherClassDetail(std::string token, int courseId, int classId);
    bool DoGetTeacherPersonalInfo(std::string token);
    bool DoGetUserInfro(std::string token);
    bool DoGetUserRole(std::string token);
    bool DoInviteStudent(std::string token, int courseId, int classId, std::string studentId);
    bool DoKickStudent(std::string token, int courseId, int classId, std::string studentId);
    bool DoModifyChatroomAnnouncement(std::string token, int courseId, int classId, std::string announcement);
    // otherInfo is a reference to the caller's object, but the call returns before the worker has
    // finished. Whatever the worker reads must therefore be a copy made before the return.
    bool DoModifyOtherInfo(std::string token, const NetGateHelper::UserOther_Info &otherInfo);
    // The kind of change and its text are passed apart. The endpoint itself takes a ready piece of
    // request text, such as "&nickname=n" in the fuzz list.
    bool DoModifyPersonalInfo(std::string token, NetGateHelper::User_RequestType modifyType, std::string modifyText);
    bool DoOutChannel(std::string token, int courseId, int classId);
    bool DoPhoneIsAvailable(std::string phone);
    // Both parameters are non-const references, so literals and temporaries do not compile here:
    // the caller needs two named std::string variables. The account variant takes its strings by
    // value and has no such limit.
    bool DoPhoneLoginVerify(std::string &phone, std::string &code);
    // Five strings in a row: phone, code, state, password, nickname. The WeiBo and WeiXin variants
    // keep the same order, and the compiler cannot notice a swap.
    bool DoQQBindPhone(std::string phone, std::string code, std::string state, std::string password,
                       std::string nickname);
    bool DoQueryByPhone(std::string phone);
    bool DoQueryCurrentAccountBindingStatus(std::string token);
    bool DoQueryHotCourse();
    bool DoQueryListenRecord(std::string token, int pageIndex, int pageSize);
    // The benchmark calls this until it returns false and then waits for events before trying
    // again. On an idle pool of 21 workers, if none finishes meanwhile, 21 calls in a row return
    // true and the 22nd returns false; it is issued again once a worker is free.
    bool DoQueryRaiseHandList(std::string token, int courseId, int classId);
    bool DoRaiseHand(std::string token, int courseId, int classId);
    bool DoRemoveStudentPublicClass(std::string token, int courseId);
    bool DoRequestStudentClass(std::string token, int pageIndex, int pageSize);
    bool DoRequestTeacherClass(std::string token, int pageIndex, int pageSize);
    // The nickname comes before the password here, the reverse of the QQ, WeiBo and WeiXin binding
    // methods. Check the order when copying a call from one to the other.
    bool DoSelectAccountLogin(std::string phone, std::string code, std::string platformType, std::string account,
                              std::string nickname, std::string password);
    // The report also carries the values given to SetCurVersion and SetOwnUserid, so call those
    // first. The error code is a string here, while the failure signals deliver it as an int that
    // has to be converted.
    bool DoSendErrorLog(std::string errcode, std::string errlevel);
    bool DoSendFlower(std::string token, int courseId, int classId, std::string nickname);
    // Takes a non-const reference like DoPhoneLoginVerify, so the phone number must be in a named
    // variable.
    bool DoSendSMSIdentifyCode(std::string &phone);
    bool DoStudentAgreeWheatInvite(std::string token, int courseId, int classId);
    bool DoStudentRefuseWheatInvite(std::string token, int courseId, int classId);
    bool DoStudentSendPushFail(std::string token, int courseId, int classId);
    bool DoStudentSendPushSuc(std::string token, int courseId, int classId);
    bool DoStudentSignUpPublicCourse(std::string token, int courseId);
    bool DoSuggest(std::string title, std::string content);
    bool DoTeacherClickStartClass(std::string token, int courseId, int classId, int chapterId,
                                  NetGateHelper::PublishType publishType);
    bool DoTeacherClickStopClass(std::string token, int courseId, int classId, int chapterId);
    bool DoThirdFirstLogin(std::string token);
    bool DoThirdQQLogin();
    bool DoThirdWeiBoLogin();
    bool DoThirdWeiXinLogin();
    bool DoUpdateFunctionConfig(std::string token, int courseId, int classId,
                                NetGateHelper::ClassFunctionCode functionCode);
    bool DoWeiBoBindPhone(std::string phone, std::string code, std::string state, std::string password,
                          std::string nickname);
    bool DoWeiXinBindPhone(std::string phone, std::string code, std::string state, std::string password,
                           std::string nickname);

signals:
    // The reference is good only while a directly connected slot runs; a slot that needs the data
    // later must copy it. A queued connection makes its own copy, for which Qt has to know the
    // type.
    void signal_http_CheckLoginSucc(const NetGateHelper::User_Base_Data &stUserBaseData);
    // `type` comes before the error code, unlike in most failure signals. Qt passes leading
    // arguments to a slot that takes fewer, so a slot with a single int receives `type` and not
    // errCode.
    void signal_http_CheckLoginFailed(int type, int errCode, std::string errMsg, std::string err_msgId);
    void signal_http_CreateImageCodeSucc(std::string uniqueId, std::string imageIsnfo);
    void signal_http_CreateImageCodeFail(int errCode, std::string errMsg, std::string errMsgId);
    void signal_http_SendSMSIdentifyComdResultSucc();
    void signal_http_SendSMSIdentifyComdResultFail(int errCode, std::string errMsg, std::string errMsgId);
    void signal_http_GetSigSucc(std::string strSig);
    void signal_http_GetSigFail(int errCode, std::string errMsg, std::string errMsgId);
    void signal_http_ThirdQQLoginSucc(std::string url);
    void signal_http_ThirdQQLoginFail(int errCode, std::string errMsg, std::string errMsgId);
    void signal_http_ThirdWeiBoLoginSucc(std::string url);
    void signal_http_ThirdWeiBoLoginFail(int errCode, std::string errMsg, std::string errMsgId);
    void signal_http_ThirdWeiXinLoginSucc(std::string url);
    void signal_http_ThirdWeiXinLoginFail(int errCode, std::string errMsg, std::string errMsgId);
    void signal_http_GetUserRoleSucc(int isTeacher);
    void signal_http_GetUserRoleFail(int errCode, std::string errMsg, std::string errMsgId);
    void signal_http_BindInternationalCodeSucc(
        std::vector<NetGateHelper::Bind_InternationalCode_Info> InternationalCodeInfo);
    void signal_http_BindInternationalCodeFailed(int errCode, std::string errMsg, std::string errMsgId);
    // A phone that is not available is an answer too and arrives here as false; a request that
    // went wrong has the failure signal below.
    void signal_http_PhoneIsAvailableSucc(bool isAvailabe);
    void signal_http_PhoneIsAvailableFailed(int errCode, std::string errMsg, std::string errMsgId);
    void signal_http_QueryByPhoneSucc(std::vector<NetGateHelper::Account_Info> vecAccountInfo);
    void signal_http_QueryByPhoneFailed(int errCode, std::string errMsg, std::string errMsgId);
    void signal_http_QQBindPhoneSucc(std::string token);
    void signal_http_QQBindPhoneFailed(int errCode, std::string errMsg, std::string errMsgId);
    void signal_http_WeiBoBindPhoneSucc(std::string token);
    void signal_http_WeiBoBindPhoneFailed(int errCode, std::string errMsg, std::string errMsgId);
    void signal_http_WeiXinBindPhoneSucc(std::string token);
    void signal_http_WeiXinBindPhoneFailed(int errCode, std::string errMsg, std::string errMsgId);
    // Has the four-argument shape of signal_http_CheckLoginFailed, with `type` first, so one slot
    // can serve both.
    void signal_http_SelectAccountFailed(int type, int errCode, std::string errMsg, std::string err_msgId);
    void signal_http_QueryCurrentAccountBindingStatusSucc(int count, std::string phone);
    void signal_http_QueryCurrentAccountBindingStatusFailed(int errCode, std::string errMsg, std::string errMsgId);
    void signal_http_ThirdFirstLoginFailed(int type, int rescode, std::string errMsg, std::string err_msgId);
    // Delivers an error code together with a list of accounts, so a slot should not treat the code
    // as the whole result.
    void signal_http_AccountLoginMultipleAccount(int errcode, std::vector<NetGateHelper::Account_Info> bindlist);
    // Two ints precede the list here, against one in signal_http_AccountLoginMultipleAccount. A
    // slot written for that signal does not fit this one.
    void signal_http_PhoneLoginMotifyAccount(int errcode, int status,
                                             std::vector<NetGateHelper::Account_Info> bindlist);
    void signal_http_PhoneBindSucc();
    void signal_http_PhoneBindFailed(int errCode, std::string errMsg, std::string errMsgId);
    void signal_http_GetLiveClassroomChatroomIdSucc(NetGateHelper::User_Live_Classroom_Data stUserLiveClassroomData);
    // Compare requestSerial with the number kept from the latest DoGetLiveClassroomChatroomId
    // call: if entries 5 and 6 were started, a failure carrying 5 belongs to the older one and
    // says nothing about 6. The default 0 is the value a refused request reports, so it matches no
    // entry that a worker took.
    void signal_http_GetLiveClassroomChatroomIdFail(int errCode, std::string errMsg, std::string errMsgId,
                                                    quint64 requestSerial = 0);
    // `total` is a number of its own beside the list, as the request asks for one page. Loop over
    // CourseInfo by its size: with a page size of 20 and a total of 45, the list is shorter than
    // the total.
    void signal_http_RequestTeacherClassSucc(int total, std::vector<NetGateHelper::Course_Info> CourseInfo);
    void signal_http_RequestTeacherClassFail(int errCode, std::string errMsg, std::string errMsgId);
    void signal_http_RequestStudentClassSucc(int totalCount, std::vector<NetGateHelper::Course_Info> CourseInfo);
    void signal_http_RequestStudentClassFail(int errCode, std::string errMsg, std::string errMsgId);
    void signal_http_GetTeacherClassDetailSucc(NetGateHelper::Course_Info stCourseInfo,
                                               std::vector<NetGateHelper::User_Chapter_Info> vecUserChapterInfo);
    void signal_http_GetTeacherClassDetailFailed(int errCode, std::string errMsg, std::string errMsgId);
    void signal_http_GetStudentClassDetailSucc(NetGateHelper::Course_Info stCourseInfo,
                                               std::vector<NetGateHelper::User_Chapter_Info> vecUserChapterInfo);
    void signal_http_GetStudentClassDetailFailed(int errCode, std::string errMsg, std::string errMsgId);
    void signal_http_GetChapterInfoSucc(std::vector<NetGateHelper::User_Chapter_Info> vecUserChapterInfo);
    void signal_http_GetChapterInfoFailed(int errCode, std::string errMsg, std::string errMsgId);
    void signal_http_ModPersonalInfoSucc(std::string change);
    void signal_http_ModPersonalInfoFailed(int errCode, std::string errMsg, std::string errMsgId);
    void signal_http_TeacherClickStartClassSucc();
    void signal_http_TeacherClickStartClassFail(int errCode, std::string errMsg, std::string errMsgId);
    void signal_http_TeacherClickStopClassSucc();
    void signal_http_TeacherClickStopClassFail(int errCode, std::string errMsg, std::string errMsgId);
    void signal_http_CancelMuteSucc();
    void signal_http_CancelMuteFail(int errCode, std::string errMsg, std::string errMsgId);
    void signal_http_ActivateMuteSucc();
    void signal_http_ActivateMuteFail(int errCode, std::string errMsg, std::string errMsgId);
    void signal_http_ModifyChatroomAnnouncementSucc();
    void signal_http_ModifyChatroomAnnouncementFailed(int errCode, std::string errMsg, std::string errMsgId);
    void signal_http_AddOrModifyUserTagSucc();
    void signal_http_AddOrModifyUserTagFail(int errCode, std::string errMsg, std::string errMsgId);
    // A map holds one entry per key, and its iteration follows key order, not the order of the
    // answer.
    void signal_http_BatchQueryUserTagSucc(std::map<std::string, NetGateHelper::User_Tag_Info> mapUserTagInfo);
    void signal_http_BatchQueryUserTagFail(int errCode, std::string errMsg, std::string errMsgId);
    void signal_http_SingleQueryUserTagSucc(NetGateHelper::User_Tag_Info stUserTagInfo);
    void signal_http_SingleQueryUserTagFail(int errCode, std::string errMsg, std::string errMsgId);
    void signal_http_UpdateFunctionConfigSucc(NetGateHelper::Function_Config_Info stFunctionConfigInfo);
    void signal_http_UpdateFunctionConfigFailed(int errCode, std::string errMsg, std::string errMsgId);
    void signal_http_GetOthersInfoSucc(NetGateHelper::User_Base_Data stUserBaseData);
    void signal_http_GetOthersInfoFailed(int errCode, std::string errMsg, std::string errMsgId);
    void signal_http_SuggestSucc();
    void signal_http_SuggestFail(int errCode, std::string errMsg, std::string errMsgId);
    void signal_http_SendFlowerImSucc();
    void signal_http_SendFlowerImFailed(int errCode, std::string errMsg, std::string errMsgId);
    void signal_http_GetPublishTypeFromServerSucc(NetGateHelper::PublishType publishType);
    void signal_http_GetPublishTypeFromServerFail(int errCode, std::string errMsg, std::string errMsgId);
    void signal_http_RaiseHandSucc(std::vector<NetGateHelper::Raise_Hand_Info> stRaiseHandInfo);
    void signal_http_RaiseHandFailed(int errCode, std::string errMsg, std::string errMsgId);
    void signal_http_AgreeInChannelSucc(std::vector<NetGateHelper::Raise_Hand_Info> stRaiseHandInfo);
    void signal_http_AgreeInChannelFailed(int errCode, std::string errMsg, std::string errMsgId);
    void signal_http_OutChannelSucc(std::vector<NetGateHelper::Raise_Hand_Info> stRaiseHandInfo);
    void signal_http_OutChannelFailed(int errCode, std::string errMsg, std::string errMsgId);
    void signal_http_KickStudentSucc(std::vector<NetGateHelper::Raise_Hand_Info> stRaiseHandInfo);
    void signal_http_KickStudentFailed(int errCode, std::string errMsg, std::string errMsgId);
    void signal_http_InviteStudentSucc(std::vector<NetGateHelper::Raise_Hand_Info> stRaiseHandInfo);
    void signal_http_InviteStudentFailed(int errCode, std::string errMsg, std::string errMsgId);
    void signal_http_StudentSendPushSucResponseSuc(std::vector<NetGateHelper::Raise_Hand_Info> stRaiseHandInfo);
    void signal_http_StudentSendPushSucResponseFailed(int errCode, std::string errMsg, std::string errMsgId);
    // Success and failure of this request both carry the whole StudentWheat_Result, so the slot
    // takes the error details from the record and not from separate arguments. The same holds for
    // the agree and refuse signals below.
    void signal_http_StudentSendPushFailSucc(NetGateHelper::StudentWheat_Result result);
    void signal_http_StudentSendPushFailFailed(NetGateHelper::StudentWheat_Result result);
    void signal_http_StudentAgreeWheatInviteSucc(NetGateHelper::StudentWheat_Result result);
    void signal_http_StudentAgreeWheatInviteFailed(NetGateHelper::StudentWheat_Result result);
    void signal_http_StudentRefuseWheatInviteSucc(NetGateHelper::StudentWheat_Result result);
    void signal_http_StudentRefuseWheatInviteFailed(NetGateHelper::StudentWheat_Result result);
    // The benchmark counts one finished request for this signal or its failure partner, which is
    // how it knows when all accepted requests are through. Its canned answer lists two entries
    // under raiseHandList.
    void signal_http_QueryRaiseHandListSucc(std::vector<NetGateHelper::Raise_Hand_Info> stRaiseHandInfo);
    void signal_http_QueryRaiseHandListFailed(int errCode, std::string errMsg, std::string errMsgId);
    void signal_http_GetCateInfoSucc(std::vector<NetGateHelper::CATE_INFO> vecCateInfo);
    void signal_http_GetCateInfoFailed(int errCode, std::string errMsg, std::string errMsgId);
    // The list is passed by reference here, while the teacher and student class signals pass it by
    // value. A slot that keeps the courses has to copy them.
    void signal_http_GetTeachQualitySucc(int totalSize, const std::vector<NetGateHelper::Course_Info> &CourseInfo);
    void signal_http_GetTeachQualityFailed(int errCode, std::string errMsg, std::string errMsgId);
    void signal_http_SendErrorLogSucc();
    void signal_http_SendErrorLogFailed(int errCode, std::string errMsg, std::string errMsgId);
    void signal_http_AddListenRecordSucc();
    void signal_http_AddListenRecordFailed(int errCode, std::string errMsg, std::string errMsgId);
    void signal_http_QueryListenRecordSucc(int count, std::vector<NetGateHelper::History_Info> vecHistory_Info);
    void signal_http_QueryListenRecordFailed(int errCode, std::string errMsg, std::string errMsgId);
    void signal_http_GetChatRoomInfoSucc(NetGateHelper::ChatRoom_Info stUserBaseData);
    void signal_http_GetChatRoomInfoFailed(int errCode, std::string errMsg, std::string errMsgId);
    void signal_http_GetTeacherPersonalInfoSucc(NetGateHelper::User_Base_Data stUserBaseData);
    void signal_http_GetTeacherPersonalInfoFailed(int errCode, std::string errMsg, std::string errMsgId);
    // The reference is not const, so directly connected slots all work on one object, and a change
    // made by one is seen by those called after it. Treat it as read-only and copy what must
    // outlast the slot.
    void signal_http_ModOtherInfoSucc(NetGateHelper::UserOther_Info &otherInfo);
    void signal_http_ModOtherInfoFailed(int errCode, std::string errMsg, std::string errMsgId);
    // This is a std::list, not a vector as in the other course signals, so it has no access by
    // index.
    void signal_http_QueryHotCourseSucc(std::list<NetGateHelper::Course_Link> CourseLink);
    void signal_http_QueryHotCourseFail(int errCode, std::string errMsg, std::string errMsgId);
    void signal_http_GetUserInfoSucc(const NetGateHelper::User_Base_Data &stUserBaseData);
    void signal_http_GetUserInfoFailed(int errCode, std::string errMsg, std::string errMsgId);
    // Carries no error code, only the two strings; a slot written for the usual code, message and
    // id does not connect to it.
    void signal_http_RemoveClassFailed(std::string errMsg, std::string errMsgId);
    void signal_http_RemoveClassSucc();
    // Hands over the whole Course_Result instead of a total and a list. It is the record type
    // whose `code` the course fuzz list reads.
    void signal_http_GetStudentPublicClassSucc(NetGateHelper::Course_Result courseResult);
    void signal_http_GetStudentPublicClassFailed(int errCode, std::string errMsg, std::string errMsgId);
    void signal_http_SignUpPublicClassSucc();
    // The error code comes last here, after both strings, where the other failure signals put it
    // before them.
    void signal_http_SignUpPublicClassFailed(std::string errMsg, std::string errMsgId, int errCode);
    // No separate failure signal is declared for this request. The record has a `code` field, as
    // the classroom fuzz list shows, which a slot can check before using the rest.
    void signal_http_ReqMsgFilterConfig(const NetGateHelper::RspMsgFilterConfig &rspInfo);
    // Carries only a message and nothing that tells which request led to it, so a slot has to
    // handle it apart from any single request.
    void signal_http_DisableAccount(std::string errmsg);
};
