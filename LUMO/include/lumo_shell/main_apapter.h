#pragma once

// The main program's one adapter: it owns one facade of each library, wires
// their signals to its slots and turns each library's results and each user
// request into calls on the others. One class, split over one source file per
// area (adapter_<area>.cpp), so each area can be read and changed alone.
//
// Every slot begins with `if (!enterSlot(__func__)) return;`: after the
// teardown (releaseAllAdapters) no slot does anything, and a slot that shows a
// box re-checks `m_tornDown` when showTipWindow returns, because the box's
// nested event loop may have run the teardown.

#include <lumo_shell/lumo_shell_export.h>
#include <lumo_shell/process_launcher.h>
#include <lumo_shell/tip_presenter.h>

#include <home_frame/home_records.h>
#include <lecture_hall/yb_class_room_help.h>
#include <msg_bridge/im_help.h>
#include <net_gate/net_gate_helper.h>
#include <nim/nim_records.h>

#include <QMap>
#include <QObject>
#include <QScopedValueRollback>
#include <QString>

#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QTimer;

namespace class_seat {
class ClassSeat;
struct ClassIds;
struct Outgoing;
struct SeatActions;
enum class Held;
enum class Hint;
enum class Request;
} // namespace class_seat

class Cupdateskin;
class HomeFrame;
class MsgBridge;
class NetGate;
class ProfilePane;
class StreamResident;
class TrayIconAdapter;

class LUMO_SHELL_EXPORT MainApapter : public QObject
{
    Q_OBJECT

public:
    static MainApapter *GetInstance();
    ~MainApapter() override;

    QString getCurVersion() const;
    void LoginFormShow();

    bool showTipWindow(QString message, int page, QString title = QString(), QString cancelText = QString(),
                       QString okText = QString(), bool closeHide = false);
    int getRetryCount(const QString &name) const;
    void setRetryCount(const QString &name, int value);
    void ClientWantQuit(bool quit);
    void SwitchLogin();

    // The two seams: how boxes are shown and how programs are started. The
    // adapter owns what it is given; null restores the real one.
    void setTipPresenter(std::unique_ptr<TipPresenter> presenter);
    void setProcessLauncher(std::unique_ptr<ProcessLauncher> launcher);

    // Test-only: drop the singleton (with its teardown), choose the launch
    // timer's delay for the next construction, and watch slot entries. The
    // watcher sees each slot's name as it is entered; returning false keeps
    // the slot's body from running. Dropping the singleton also waits for
    // the web API requests it started (their results go nowhere now): false
    // when one still runs after a minute.
    static bool resetForTesting();
    static void setLaunchDelayForTesting(int milliseconds);
    using SlotWatcher = std::function<bool(const char *slotName)>;
    void setSlotWatcherForTesting(SlotWatcher watcher);

signals:
    void signal_requestLatestVison(QString url, bool updateFlag);

public slots:
    // Adapter core and lifecycle (adapter_core.cpp)
    void slot_http_BindInternationalCodeFailed(int errCode, std::string errMsg, std::string errMsgId);
    void
    slot_http_BindInternationalCodeSucc(std::vector<NetGateHelper::Bind_InternationalCode_Info> InternationalCodeInfo);
    void slot_send_errocode(int code, int level);
    void slot_STimeOut_Lunch_Init();

    // Sign-in (adapter_sign_in.cpp)
    void slot_HomeFrame_Login(const QString &account, const QString &password);
    void slot_HomeFrame_LoginOnMobile(QString phone, QString MobileCode);
    void slot_HomeFrame_RemberPassWord(bool remember);
    void slot_HomeFrame_ThirdLogin(login_def::ThirdLoginType type);
    void slot_HomeFrame_thirdLoginFinished(const UserInfoHelp::UserSelf &str);
    void slot_HomeFrame_thirdLoginToken(const UserInfoHelp::UserSelf &str, QString state);
    void slot_HomeFrame_UpdatePhoneCode(const QString &phoneNumb);
    void slot_http_CheckLoginFailed(int type, int errCode, std::string errMsg, std::string err_msgId);
    void slot_http_CheckLoginSucc(const NetGateHelper::User_Base_Data &stUserBaseData);
    void slot_http_DisableAccount(std::string errmsg);
    void slot_http_PhoneIsAvailableFailed(int errCode, std::string errMsg, std::string errMsgId);
    void slot_http_PhoneIsAvailableSucc(bool isAvailabe);
    void slot_http_SendSMSIdentifyComdResultFail(int errCode, std::string errMsg, std::string errMsgId);
    void slot_http_SendSMSIdentifyComdResultSucc();
    void slot_http_ThirdQQLoginFail(int errCode, std::string errMsg, std::string errMsgId);
    void slot_http_ThirdQQLoginSucc(std::string url);
    void slot_http_ThirdWeiBoLoginFail(int errCode, std::string errMsg, std::string errMsgId);
    void slot_http_ThirdWeiBoLoginSucc(std::string url);
    void slot_http_ThirdWeiXinLoginFail(int errCode, std::string errMsg, std::string errMsgId);
    void slot_http_ThirdWeiXinLoginSucc(std::string url);

    // Services started after sign-in (adapter_services.cpp)
    void slot_http_GetSigFail(int errCode, std::string errMsg, std::string errMsgId);
    void slot_http_GetSigSucc(std::string strSig);
    void slot_http_GetUserRoleFail(int errCode, std::string errMsg, std::string errMsgId);
    void slot_http_GetUserRoleSucc(int isTeacher);
    void slot_IM_LoginCallback(nim::NIMResCode login_res);
    void slot_IM_LogoutCallback(nim::NIMResCode res_code);
    void slot_IM_MultispotLogin(const nim::MultiSpotLoginRes &res);
    void slot_STimeOut_LoginSucces_Init();

    // Account binding (adapter_binding.cpp)
    void slot_HomeFrame_BindAccountLogin();
    void slot_HomeFrame_BindAccountOk(BindAccountHelp::Spinner &account);
    void slot_HomeFrame_BindAccountOnMobile(QString phoneNumber, QString Code, QString password, QString nick);
    void slot_HomeFrame_BindAccountPhoneNumber(QString phoneNumber);
    void slot_http_AccountLoginMultipleAccount(int errcode, std::vector<NetGateHelper::Account_Info> bindlist);
    void slot_http_PhoneBindFailed(int errCode, std::string errMsg, std::string errMsgId);
    void slot_http_PhoneBindSucc();
    void slot_http_PhoneLoginMotifyAccount(int errcode, int status, std::vector<NetGateHelper::Account_Info> bindlist);
    void slot_http_QQBindPhoneFailed(int errCode, std::string errMsg, std::string errMsgId);
    void slot_http_QQBindPhoneSucc(std::string token);
    void slot_http_QueryByPhoneFailed(int errCode, std::string errMsg, std::string errMsgId);
    void slot_http_QueryByPhoneSucc(std::vector<NetGateHelper::Account_Info> vecAccountInfo);
    void slot_http_QueryCurrentAccountBindingStatusFailed(int errCode, std::string errMsg, std::string errMsgId);
    void slot_http_QueryCurrentAccountBindingStatusSucc(int count, std::string phone);
    void slot_http_SelectAccountFailed(int type, int errCode, std::string errMsg, std::string err_msgId);
    void slot_http_ThirdFirstLoginFailed(int type, int rescode, std::string errMsg, std::string err_msgId);
    void slot_http_WeiBoBindPhoneFailed(int errCode, std::string errMsg, std::string errMsgId);
    void slot_http_WeiBoBindPhoneSucc(std::string token);
    void slot_http_WeiXinBindPhoneFailed(int errCode, std::string errMsg, std::string errMsgId);
    void slot_http_WeiXinBindPhoneSucc(std::string token);

    // Course lists, chapters and public courses (adapter_courses.cpp)
    void slot_HomeFrame_Course(QString text);
    void slot_HomeFrame_DeleteCourse(int courseId);
    void slot_HomeFrame_GetClassChapterList(int courseId, int classId);
    void slot_HomeFrame_GetStudentCourse();
    void slot_HomeFrame_GetStudentCourseDetail(int courseId, bool isPublic);
    void slot_http_GetChapterInfoFailed(int errCode, std::string errMsg, std::string errMsgId);
    void slot_http_GetChapterInfoSucc(std::vector<NetGateHelper::User_Chapter_Info> vecUserChapterInfo);
    void slot_http_GetStudentPublicClassFailed(int errCode, std::string errMsg, std::string errMsgId);
    void slot_http_GetStudentPublicClassSucc(NetGateHelper::Course_Result courseResult);
    void slot_http_GetUserStuChapterInfoFail(int errCode, std::string errMsg, std::string errMsgId);
    void slot_http_GetUserStuChapterInfoSucc(NetGateHelper::Course_Info stCourseInfo,
                                             std::vector<NetGateHelper::User_Chapter_Info> vecUserChapterInfo);
    void slot_http_QueryHotCourseFail(int errCode, std::string errMsg, std::string errMsgId);
    void slot_http_QueryHotCourseSucc(std::list<NetGateHelper::Course_Link> CourseLink);
    void slot_http_RemoveClassFailed(std::string errMsg, std::string errMsgId);
    void slot_http_RemoveClassSucc();
    void slot_http_RequestStudentClassFail(int errCode, std::string errMsg, std::string errMsgId);
    void slot_http_RequestStudentClassSucc(int totalCount, std::vector<NetGateHelper::Course_Info> CourseInfo);
    void slot_http_SignUpPublicClassFailed(std::string errMsg, std::string errMsgId, int errCode);
    void slot_http_SignUpPublicClassSucc();

    // Classroom entry, leaving and classroom requests (adapter_classroom.cpp)
    void slot_classRoom_close();
    void slot_classRoom_FeedBack(QString title, QString coment);
    void slot_classRoom_Loved(bool loved);
    void slot_classRoom_ReflashMember();
    void slot_classRoom_ReloginChatRoom(qint64 chatroomID);
    void slot_classRoom_SendFile(QString myuid, QString filePath, QString ext);
    void slot_classRoom_SendImage(QString myuid, QString path, QString ext);
    void slot_classRoom_SendSpecialTextMsg(QString myuid, QString msg, QMap<QString, QString> &extend, QString &uuid,
                                           bool isAta);
    void slot_classRoom_SendTextMsg(QString myuid, QString msg, QString &ex);
    void slot_classRoom_TeacherAddFriend(QString uid);
    void slot_classRoom_wantClose();
    void slot_HomeFrame_EnterClass(LessonWigetHelper::DetailCourseStruct &course, int chapterid);
    void slot_http_GetLiveClassroomChatroomIdFail(int errCode, std::string errMsg, std::string errMsgId,
                                                  quint64 requestSerial);
    void slot_http_GetLiveClassroomChatroomIdSucc(NetGateHelper::User_Live_Classroom_Data stUserLiveClassroomData);
    void slot_http_ReqMsgFilterConfig(const NetGateHelper::RspMsgFilterConfig &rspInfo);
    void slot_IM_ChatRoomBackCodeInfo(int code, std::string text);
    void slot_IM_EnterChatRoomErrCode(int error_code);
    void slot_STimeOut_EnterChatRoomErrCode();

    // Chat-room events (adapter_chat_room.cpp)
    void slot_http_ActivateMuteFail(int errCode, std::string errMsg, std::string errMsgId);
    void slot_http_ActivateMuteSucc();
    void slot_http_CancelMuteFail(int errCode, std::string errMsg, std::string errMsgId);
    void slot_http_CancelMuteSucc();
    void slot_http_GetChatRoomInfoFailed(int errCode, std::string errMsg, std::string errMsgId);
    void slot_http_GetChatRoomInfoSucc(NetGateHelper::ChatRoom_Info stUserBaseData);
    void slot_http_ModifyChatroomAnnouncementFailed(int errCode, std::string errMsg, std::string errMsgId);
    void slot_http_ModifyChatroomAnnouncementSucc();
    void slot_IM_ChatRoomAllowJoinQQGroup(qint64 room_id, bool flag);
    void slot_IM_ChatRoomAllowRaiseHand(qint64 room_id, bool flag);
    void slot_IM_ChatRoomAllowSendPicture(qint64 room_id, bool flag);
    void slot_IM_ChatRoomAllowShowSysNotice(qint64 room_id, bool flag);
    void slot_IM_ChatRoomExit(qint64 room_id, nim_chatroom::NIMChatRoomExitReason reason);
    void slot_IM_ChatRoominfoChanged();
    void slot_IM_ChatRoomMemberAddBlack(std::string operate_id, std::string operate_nick, std::string target_id,
                                        std::string target_nick, bool isAdd);
    void slot_IM_ChatRoomMemberIn(IM_help::ClassRoomMemberInfo info);
    void slot_IM_ChatRoomMemberKicked(std::string operate_id, std::string operate_nick, std::string target_id,
                                      std::string target_nick);
    void slot_IM_ChatRoomMemberMute(std::string operate_id, std::string operate_nick, std::string target_id,
                                    std::string target_nick, bool is_mute);
    void slot_IM_ChatRoomMemberOut(std::string uid, std::string nick);
    void slot_IM_ChatRoomMembers(qint64 room_id, const std::list<IM_help::ClassRoomMemberInfo> &infos);
    void slot_IM_ChatRoomMoreThanTwoHours(qint64 room_id, qint64 courseId);
    void slot_IM_ChatRoomOnlineNumber(int count);
    void slot_IM_ChatRoomRecivceCustomText(qint64 room_id, qint64 timetag, const MessageInfo &messageInfo,
                                           const std::string &text);
    void slot_IM_ChatRoomRecivceFlower(qint64 room_id, std::string accid, std::string nickname);
    void slot_IM_ChatRoomRecivceImage(qint64 room_id, qint64 timetag, const MessageInfo &messageInfo,
                                      const std::string &attachment);
    void slot_IM_ChatRoomRecivceSpecialText(qint64 room_id, qint64 timetag, const MessageInfo &messageInfo,
                                            const std::string &text, const QMap<QString, QString> &extend);
    void slot_IM_ChatRoomRecivceText(qint64 room_id, qint64 timetag, const MessageInfo &messageInfo,
                                     const std::string &text);
    void slot_IM_ChatRoomUpdateAnnoutcement(qint64 room_id, std::string content, std::string accid,
                                            std::string nickname);
    void slot_IM_DisconnectCallback();
    void slot_IM_LinkCondition(qint64 room_id, IM_help::NIMChatRoomLinkCondition condition);
    void slot_IM_ChatRoomTextRefused(qint64 room_id, const std::string &client_msg_id, int error_code);
    void slot_IM_MessageFilterBack(int ret, std::string &text, bool status);
    void slot_IM_RecivceRoomAllMemberMute(qint64 room_id, bool isMute);
    void slot_IMChatRoomDelRecallMsgInfo(qint64 room_id, std::string student_id, std::string msg_id,
                                         std::string operate_teacher_id);

    // Live video control (adapter_video.cpp)
    void slot_classRoom_ClickRefish();
    void slot_classroom_setMicVolume(int nVolume);
    void slot_classroom_setMicVStatus(bool bMute);
    void slot_classroom_setPlayerVolume(int nVolume);
    void slot_classroom_setPlayerVStatus(bool isMute);
    void slot_http_GetPublishTypeFromServerFail(int errCode, std::string errMsg, std::string errMsgId);
    void slot_http_GetPublishTypeFromServerSucc(NetGateHelper::PublishType publishType);
    void slot_IM_ChatRoomClassOver(qint64 room_id, qint64 courseId, bool outRoom, IM_help::RoomEventStamp stamp = {});
    void slot_IM_ChatRoomClassStart(qint64 room_id, qint64 id, int publishType, qint64 courseId, std::string nickname,
                                    std::string headIcon);
    void slot_StreamResident_ForceOffline(qulonglong nUserId);
    void slot_StreamResident_LoginStatus(qulonglong nUserId, bool bSuccess);
    void slot_StreamResident_LogoutStatus(qulonglong nUserId, bool bSuccess);
    void slot_StreamResident_PlayFirstVideoFrameSuc();
    void slot_StreamResident_RoomDisconnect();
    void slot_StreamResident_StartPlayStatus(qulonglong nUserId, int nClassId, bool bSuccess);
    void slot_StreamResident_StartPublishStatus(int publishType, qulonglong nUserId, int nClassId, bool bSuccess);
    void slot_StreamResident_StopPlayStatus(qulonglong nUserId, int nClassId, bool bSuccess);
    void slot_StreamResident_StopPublishStatus(int publishType, qulonglong nUserId, int nClassId, bool bSuccess);
    void slot_StreamResident_StudentPlayBreakoff();
    void slot_StreamResident_StudentPlayQuality(int fps, float lossRate);

    // Raise hand, invitations and push reports (adapter_on_mic.cpp)
    void slot_classRoom_Flower(QString accid);
    void slot_classRoom_RaiseHand(QString accid);
    void slot_classRoom_ReqWheatData();
    void slot_classRoom_StudentDelOnWheat(QString accid);
    void slot_classRoom_StuOnWheatInvite(QString accid, bool bAgree);
    void slot_http_AgreeInChannelFailed(int errCode, std::string errMsg, std::string errMsgId);
    void slot_http_AgreeInChannelSucc(std::vector<NetGateHelper::Raise_Hand_Info> stRaiseHandInfo);
    void slot_http_InviteStudentFailed(int errCode, std::string errMsg, std::string errMsgId);
    void slot_http_InviteStudentSucc(std::vector<NetGateHelper::Raise_Hand_Info> stRaiseHandInfo);
    void slot_http_KickStudentFailed(int errCode, std::string errMsg, std::string errMsgId);
    void slot_http_KickStudentSucc(std::vector<NetGateHelper::Raise_Hand_Info> stRaiseHandInfo);
    void slot_http_OutChannelFailed(int errCode, std::string errMsg, std::string errMsgId);
    void slot_http_OutChannelSucc(std::vector<NetGateHelper::Raise_Hand_Info> stRaiseHandInfo);
    void slot_http_QueryRaiseHandListFailed(int errCode, std::string errMsg, std::string errMsgId);
    void slot_http_QueryRaiseHandListSucc(std::vector<NetGateHelper::Raise_Hand_Info> stRaiseHandInfo);
    void slot_http_RaiseHandFailed(int errCode, std::string errMsg, std::string errMsgId);
    void slot_http_RaiseHandSucc(std::vector<NetGateHelper::Raise_Hand_Info> stRaiseHandInfo);
    void slot_http_SendFlowerImFailed(int errCode, std::string errMsg, std::string errMsgId);
    void slot_http_SendFlowerImSucc();
    void slot_http_StudentAgreeWheatInviteFailed(NetGateHelper::StudentWheat_Result result);
    void slot_http_StudentAgreeWheatInviteSucc(NetGateHelper::StudentWheat_Result result);
    void slot_http_StudentRefuseWheatInviteFailed(NetGateHelper::StudentWheat_Result result);
    void slot_http_StudentRefuseWheatInviteSucc(NetGateHelper::StudentWheat_Result result);
    void slot_http_StudentSendPushFailFailed(NetGateHelper::StudentWheat_Result result);
    void slot_http_StudentSendPushFailSucc(NetGateHelper::StudentWheat_Result result);
    void slot_http_StudentSendPushSucResponseFailed(int errCode, std::string errMsg, std::string errMsgId);
    void slot_http_StudentSendPushSucResponseSuc(std::vector<NetGateHelper::Raise_Hand_Info> stRaiseHandInfo);
    void slot_IM_ChatRoomAgreeRaiseHand(qint64 room_id, std::string accid, std::string nickname, std::string headIcon,
                                        IM_help::RoomEventStamp stamp = {});
    void slot_IM_ChatRoomEndRaiseHand(qint64 room_id, std::string accid, std::string nickname, std::string headIcon,
                                      IM_help::RoomEventStamp stamp = {});
    void slot_IM_ChatRoomMixStreamFail(qint64 room_id, std::string accid);
    void slot_IM_ChatRoompushStreamFail(qint64 room_id, std::string accid);
    void slot_IM_ChatRoomRaiseHand(qint64 room_id, std::string accid, std::string nickname, std::string headIcon,
                                   IM_help::RoomEventStamp stamp = {});
    void slot_IM_ChatRoomStuAcceptWheat(qint64 room_id, std::string accid, std::string nickname, std::string headIcon,
                                        IM_help::RoomEventStamp stamp = {});
    void slot_IM_ChatRoomStuConnectWheat(qint64 room_id, std::string accid, std::string nickname, std::string headIcon,
                                         IM_help::RoomEventStamp stamp = {});
    void slot_IM_ChatRoomStuRejectWheat(qint64 room_id, std::string accid, std::string nickname, std::string headIcon,
                                        IM_help::RoomEventStamp stamp = {});
    void slot_IM_ChatRoomTeachInitiativeWheat(qint64 room_id, std::string accid, std::string nickname,
                                              std::string headIcon, IM_help::RoomEventStamp stamp = {});
    void slot_IM_ChatRoomTeaKickRaiseHand(qint64 room_id, std::string accid, std::string nickname, std::string headIcon,
                                          IM_help::RoomEventStamp stamp = {});

    // Private chat routing (adapter_private_chat.cpp)
    void slot_ChatInterfaceAdapter_Delete();
    void slot_ChatInterfaceAdapter_GetMoreHistoryMsg(QString userID, int count, qint64 timeflag);
    void slot_ChatinterfaceAdapter_MainHisChatFailed(QString receiverID, QString receiverNick, QString receiverIcon,
                                                     QString content, int type);
    void slot_ChatInterfaceAdapter_RequestIsChatCloseHintStatus();
    void slot_ChatInterfaceAdapter_SecretlySendFile(QString senderID, QString filePath, QString uuid, QString ext);
    void slot_ChatInterfaceAdapter_SecretlySendImage(QString receiverID, QString receiverNick, QString receiverICon,
                                                     QString img, QString uuid, QString ext);
    void slot_ChatInterfaceAdapter_SecretlySendText(QString receiverID, QString receiverNick, QString receiverICon,
                                                    QString text, QString uuid, QString ext);
    void slot_ChatInterfaceAdapter_SetChatCloseHintStatus(bool status);
    void slot_ChatInterfaceAdapter_SetMsgStatusRead(QString userID);
    void slot_classRoom_StartChat(YBClassRoomHelp::ClassRoomMember member);
    void slot_HomeFrame_StartChat(QString accid, QString nick, QString url, QString remark);
    void slot_IM_GetMsgLogByP2P(const std::string &id, std::list<IM_help::IMMsg> msgs);
    void slot_IM_ReceiveMsgAck(const IM_help::IMMsg &msg);
    void slot_IM_SendMsgBack(const nim::SendMessageArc &arc);

    // Friends, sessions and profiles (adapter_friends.cpp)
    void slot_classRoom_ShowPersonalData(QString accid);
    void slot_HomeFrame_AddFriend(QString accid);
    void slot_HomeFrame_CheckPersonInfo(QString accid);
    void slot_HomeFrame_DeleteFriend(QString accid);
    void slot_HomeFrame_DeleteSession(QString accid);
    void slot_HomeFrame_MotifyRemark(QString accid, QString remark);
    void slot_HomeFrame_RefreshFriend();
    void slot_HomeFrame_RefreshSession();
    void slot_HomeFrame_SetSessionHasRead(QString accid);
    void slot_http_GetOthersInfoFailed(int errCode, std::string errMsg, std::string errMsgId);
    void slot_http_GetOthersInfoSucc(NetGateHelper::User_Base_Data stUserBaseData);
    void slot_IM_DeleteRecentSessionCallBack(nim::NIMResCode res_code, const nim::SessionData &session, int count);
    void slot_IM_FriendAdd(IM_help::YBIMResCode res_code);
    void slot_IM_FriendAddSucces(std::string accid);
    void slot_IM_FriendDelete(IM_help::YBIMResCode res_code);
    void slot_IM_FriendDeleteSucces(std::string accid);
    void slot_IM_FriendUpdate(IM_help::YBIMResCode res_code);
    void slot_IM_FriendUpdateSucces(std::string accid, std::string alias);
    void slot_IM_GetFriendNameCards(const std::list<IM_help::UserInfo> &cards);
    void slot_IM_GetNewFriendCard(IM_help::UserInfo card);
    void slot_IM_QueryAllRecentSession(std::list<nim::SessionData> sessions);
    void slot_IM_QueryMsgCallBack(int unread_count, const std::list<nim::SysMessage> &result);
    void slot_IM_ReceiveSysmsgAddFriend(const nim::SysMessage &msg);
    void slot_IM_ReceiveSysmsgDelFriend(const nim::SysMessage &msg);
    void slot_IM_SessionChange(nim::NIMResCode res_code, nim::SessionData session);
    void slot_IM_SetUnreadCountZeroAsyncCallBack(nim::NIMResCode res_code, const nim::SessionData &session, int count);
    void slot_IM_UserNameCard(IM_help::UserInfo card);
    void slot_PersonalData_ChangeRemark(std::string accid, std::string &remark);
    void slot_PersonalData_ModifyMySelfInfo();

    // Update check, settings and home-window requests (adapter_settings.cpp)
    void slot_HomeFrame_GetCurDev();
    void slot_HomeFrame_LogoutCurrentAccount();
    void slot_HomeFrame_mic(QString name);
    void slot_HomeFrame_play(QString name);
    void slot_HomeFrame_Quit();
    void slot_HomeFrame_RefreshNick();
    void slot_HomeFrame_requestLatestVer();
    void slot_HomeFrame_requestUpdate();
    void slot_HomeFrame_SendFeedback(QString title, QString content);
    void slot_http_GetUserInfoFailed(int errCode, std::string errMsg, std::string errMsgId);
    void slot_http_GetUserInfoSucc(const NetGateHelper::User_Base_Data &stUserBaseData);
    void slot_http_ModPersonalInfoFailed(int errCode, std::string errMsg, std::string errMsgId);
    void slot_http_ModPersonalInfoSucc(std::string change);
    void slot_http_SuggestFail(int errCode, std::string errMsg, std::string errMsgId);
    void slot_http_SuggestSucc();
    void slot_SelfPatch_getLastVersion(QString vison);
    void slot_SelfPatch_networkError(int error);
    void slot_SelfPatch_serverDataError(QString streoor);
    void slot_SelfPatch_startUpdate(bool bForce, const QString &currentVersion, const QString &updateFileUrl,
                                    const QString &downloadUrl, const QString &updateinfo);

    // Tray icon and tray menu (adapter_tray.cpp)
    void slot_TrayIcon_appQuit();
    void slot_TrayIcon_showMainForm();
    // The home window's close button where the desktop has no tray.
    void slot_HomeFrame_CloseWithoutTray();

private:
    friend class MainApapterTestAccess;

    MainApapter();

    // The entry of every slot: tells a watching test, then answers whether
    // the slot may run (not after the teardown).
    bool enterSlot(const char *slotName);

    // Core (adapter_core.cpp)
    bool CheckVerInfo();
    void UpdateAdaConstruction();
    void UpdateAdaDestruction();
    void readInterCodeToFile(QMap<QString, QString> &codes);
    void saveInterCodeToFile(QMap<QString, QString> codes);
    void releaseAllAdapters();

    // Wiring (adapter_wiring.cpp)
    void UserCenterAdaConstruction();
    void UserCenterAdaDestruction();
    void ImAdaConstruction();
    void ImAdaDestruction();
    void HomeFrameConstruction();
    void HomeFrameDestruction();

    // Teardown steps of the later areas (each in its area's file).
    void StreamResAdaDestruction();
    void TrayIconAdaDestruction();
    void PersonalDataDestruction();
    void ChatAdaInstanceDestruction();
    void ClassRoomAdaDestruction();

    // Operations that several areas call, each defined in its area's file.
    // Sign-in (adapter_sign_in.cpp)
    bool LoginSuccess();
    void RequestClassFromServer();
    void SetMainAdaSelfPersonalData();
    bool CheckLoginVaild(qint64 uid, int kind);
    void IsFristThirdLogin(QString state);
    void IsPhonePswLogin(bool isPhone);
    static void fillOwnUserRecord(UserInfoHelp::UserSelf *own, const NetGateHelper::User_Base_Data &data);
    // Classroom (adapter_classroom.cpp)
    void ClassRoomAdaConstruction();
    void classMediaSet(bool spectator, bool mute);
    bool IMEnterClassRoom(qint64 roomId, int permission, bool showStatus);
    void StudentOutClassRoom();
    void StudentDisconnectFromAVRoom();
    // Live video (adapter_video.cpp)
    void StreamResAdaConstruction();
    bool StreamResStartPlay(int publishType);
    // A publish type the school gave (the entry's answer, the refresh): a
    // live class plays, one that already plays goes on; otherwise the play
    // stops and the box says so.
    void playPublishType(int publishType);
    bool teacherVideoPlays() const;
    bool StreamResStartPublish();
    bool StreamResStopPublish();
    // Tray (adapter_tray.cpp)
    void TrayIconAdaConstruction();
    // Private chat (adapter_private_chat.cpp)
    void ChatAdaInstanceConstruction();
    void ChatAdaInitInfo();
    // Friends and profiles (adapter_friends.cpp)
    void PersonalDataConstruction();
    void showFriendInfo(const IM_help::UserInfo &card);

    NetGate *m_pUserCenterAdapter = nullptr;
    TrayIconAdapter *m_pTrayIconAdapter = nullptr;
    ProfilePane *m_pProfilePane = nullptr;
    StreamResident *m_pStreamResAdapter = nullptr;
    MsgBridge *m_pImAdapter = nullptr;
    UserInfoHelp::UserSelf *m_pUserSelf = nullptr;
    Cupdateskin *m_pUpdateSkin = nullptr; // a Qt child of the adapter
    HomeFrame *m_pHomeFrame = nullptr;
    QString m_publicCourseKey;
    QString m_curVersion;
    QString m_typedAccount;
    QString m_typedPassword;
    std::string m_phone;
    std::string m_smsCode;
    QString m_socialLoginState;
    bool m_phoneChoice = false;
    bool m_accountChoice = false;
    bool m_codeRequested = false;
    bool m_stopPlayAfterPublish = false;
    bool m_quitAfterStopPlay = false;
    bool m_IMResEnterSuccess = false;
    bool m_pendingProfile = false;
    NetGateHelper::RspMsgFilterConfig m_msgFilterConfig;
    int m_coursePage = 1;
    int m_publicCoursePage = 1;
    int m_loginKind = 0;
    QMap<QString, int> m_retryCounters;
    std::string m_lastOutgoingMessageId;

    // Set by the teardown; from then on no slot runs.
    bool m_tornDown = false;
    std::unique_ptr<TipPresenter> m_tipPresenter;
    std::unique_ptr<ProcessLauncher> m_processLauncher;
    SlotWatcher m_slotWatcher;

    static MainApapter *s_instance;
    static int s_launchDelayMs;

    // Courses and classroom (adapter_courses.cpp, adapter_classroom.cpp)
    std::string ownToken() const;
    void showLessonState(const NetGateHelper::User_Live_Classroom_Data &data);
    void applyRoomSettings(const NetGateHelper::User_Live_Classroom_Data &data);
    void closeClassroomBanned();
    void requestMemberPages();
    // The classroom's chat-room status: "connecting" said once until the room
    // is entered, the entry fails or the class is left.
    void showChatRoomConnecting();
    void showChatRoomDropOut(const QString &hint);
    // The entry of the class's own chat room ended without a room: the
    // classroom says so (the code's own text, else the drop-out text) and
    // offers its reconnect, unless the bridge is still on its way to a room.
    void showChatRoomEntryFailed(int code);
    bool m_chatRoomConnectingShown = false;
    // The IM service has just said the class's room link is back: the "in
    // the room" that follows in the same turn is no new entry (the server
    // kept him in the room, and the school his invitation).
    bool m_roomLinkBackWithoutEntry = false;
    // The room whose class the classroom shows as begun (0: none). A class
    // over sent while the link was lost is known only by asking the school.
    qint64 m_liveRoom = 0;
    // Reads of the class's state sent on an entry of its room whose answers
    // are still to come: each answer is one of them, however many entries
    // came before it.
    int m_classStateReadsOut = 0;
    // The class's entry answer hands its publish type to the read's slot.
    bool m_entryAnswersPublishType = false;
    // The class's teacher as its entry answer names him, for a class that
    // begins while the student's link is lost.
    YBClassRoomHelp::MyClassTeacherData m_classTeacher;
    // Asks the school whether the class goes on, has begun or is over,
    // whatever the classroom shows: after every entry of its chat room.
    void readClassState();
    // A read the seat or the classroom waits on (the queue, the class's
    // state after an entry) that failed is asked again after a short,
    // growing wait (class_seat::readRetryUnits of this interval) while the
    // class is open and the read still wanted. Tests shorten the interval.
    int m_readRetryUnitMs = 1000;
    QTimer *m_queueReadRetry = nullptr;
    QTimer *m_classStateRetry = nullptr;
    // Failed class-state reads in a row, and the room they were for.
    int m_classStateFailures = 0;
    qint64 m_classStateRetryRoom = 0;
    // (Re)starts `timer`, made on first use, to call `again` after the wait
    // that follows `failures` failed reads in a row.
    void startReadRetry(QTimer *&timer, int failures, void (MainApapter::*again)());
    void retryQueueReadLater();
    void readQueueAgain();
    // A request the school must still hear failed: it goes again after the
    // same growing wait (the seat counts the failures in a row).
    QTimer *m_requestRetry = nullptr;
    void resendSeatRequests();
    void retryClassStateLater(qint64 room);
    void readClassStateAgain();
    // The room's word on his voice, taken as he enters it: what was muted or
    // unmuted while he was out shows.
    void showOwnVoice();
    // The entry's own read of the queue answers the classroom's request for
    // the on-mic list that the entry's status makes.
    bool m_entryReadsQueue = false;
    // The class's requests still to reach the school when the client ends go
    // one after the other's answer, all within this bound; the answer of one
    // sent before the end is waited for at most the shorter wait when others
    // wait behind it, so that the leave itself still gets its turn.
    int m_classRequestsBoundMs = 2000;
    int m_classRequestAnswerWaitMs = 1000;
    // Sends what the seat still has for the school, in its order, before the
    // web API facade and its transfers go.
    void sendClassRequestsBeforeTheEnd();
    // The chat room the student wants is on its way (being entered, or
    // entered again by the IM service after a lost link): connecting, not
    // lost.
    bool chatRoomOnItsWay() const;
    void showClassOver(qint64 roomId);
    void showOwnText(const QString &text);
    // True when a chat text can go out; otherwise says the room is not entered.
    bool inChatRoomToSend();
    // Leaves the open class as the student's own close does: an open
    // invitation refused, the school's channel left when he is on the mic or
    // asked for it, the classroom reset, the media stopped and the chat
    // room's exit sent. Every road out of a class ends in it, the restart
    // and the quit included.
    void leaveClass();
    void leaveChatRoom();
    bool stopPublishOnLeave();
    // The wait between a refused chat-room entry (banned) and its notice.
    int m_bannedNoticeDelayMs = 1000;
    // The web API's number for the student's last classroom-entry request
    // while its result is awaited (0: none). Only that result is applied.
    quint64 m_awaitedEntryRequest = 0;
    bool takeAwaitedEntryResult(quint64 requestSerial);
    // The chat room to enter once the IM login has finished (0: none).
    qint64 m_roomAwaitingImLogin = 0;
    qint64 takeRoomAwaitingImLogin();
    void enterRoomAwaitingImLogin();
    void showRoomAwaitingImLoginLost();
    // Settings and home-window requests (adapter_settings.cpp)
    // Fills the settings window's device lists from the live-video facade
    // (empty lists before it exists), showing the saved choices. Every fill
    // goes through here: see m_fillingDeviceLists.
    void fillDeviceLists();
    // Set while the settings window's device lists are filled: the selection
    // changes the filling makes there are not the student's choice.
    bool m_fillingDeviceLists = false;
    // Private chat, friends, sessions and profiles (adapter_private_chat.cpp, adapter_friends.cpp)
    // The conversation window asked to be destroyed; it goes once control is
    // back in the event loop (or before the next construction, if sooner).
    void destroyClosedChatWindow();
    void sendPrivateMessage(bool picture, const QString &receiverId, const QString &receiverNick,
                            const QString &receiverIcon, const QString &content, const QString &uuid);
    void addOwnMessageSessionRow(const QString &receiverId, const QString &receiverIcon, const QString &receiverNick,
                                 const QString &content, int type, LessonWigetHelper::enMsgState state);
    void applyPartnerData(LessonWigetHelper::SessionStruct &row);
    void applyCardRule(LessonWigetHelper::SessionStruct &row);
    LessonWigetHelper::SessionStruct sessionRowOf(const nim::SessionData &session);
    LessonWigetHelper::SessionStruct sessionRowOf(const nim::SysMessage &message);
    void rememberFriend(const LessonWigetHelper::FriendStruct &record);
    std::unique_ptr<IM_help::UserInfo> cachedNameCard(const std::string &accid);
    // Keeps the name and picture a card names; an empty field keeps the
    // one known before.
    void rememberPartner(const IM_help::UserInfo &card);
    // Fills an empty name or picture with the partner's known one.
    void fillKnownPartner(const QString &accid, QString &nickname, QString &avatarUrl) const;
    QString friendAlias(const std::string &accid, bool *isFriend = nullptr);
    void openOwnProfilePage();
    bool m_chatDestructionPending = false;
    // The friends of the current friend-list request, batch after batch.
    QList<LessonWigetHelper::FriendStruct> m_friendList;
    // The last name and picture each partner's cards gave, so that a card
    // that fails or comes back empty (the link dead) never shows a known
    // partner as his account number.
    struct KnownPartner
    {
        QString nickname;
        QString avatarUrl;
    };
    QMap<QString, KnownPartner> m_knownPartners;
    // The account whose profile waits for its name card.
    QString m_pendingProfileAccount;
    // Chat-room events, raising the hand, invitations and push reports
    // (adapter_chat_room.cpp, adapter_on_mic.cpp).
    struct OnMicPerson
    {
        std::string accid;
        std::string nickname;
        std::string headIcon;
    };
    struct ChatPicture
    {
        QString url;
        QString ext;
    };
    struct ClassroomRequestIds
    {
        std::string token;
        int courseId = 0;
        int classId = 0;
    };
    static void toWheatListStruct(const OnMicPerson &person, int status, YBClassRoomHelp::WheatListStruct &entry);
    static int onMicStatusFromServer(int serverStatus);
    static YBClassRoomHelp::ClassRoomMember toClassRoomMember(const IM_help::ClassRoomMemberInfo &info);
    static YBClassRoomHelp::ChatRoomMessageInfo toMessageSender(const MessageInfo &info, bool withMessageId);
    static ChatPicture pictureOfAttachment(const std::string &attachment);
    bool isOwnAccount(const std::string &accid) const;
    bool isCurrentRoom(qint64 roomId, const char *eventName) const;
    bool isFilteredCustomText(const QString &senderAccid, const QString &text);
    ClassroomRequestIds classroomRequestIds() const;
    // The classes being left, by chat room. A road that leaves a class marks
    // it from its start until the room's exit answer, the last the IM service
    // hands over of that room: the room's events may still come in that time
    // (the IM thread holds them while a slot of its own shows a box, and the
    // server goes on sending while the exit travels). An invitation among
    // them is refused with the left class's ids, never shown nor left
    // unanswered. Consulted for a room no longer the classroom's, and for the
    // classroom's own while a road's box is open before the road resets it.
    QMap<qint64, ClassroomRequestIds> m_classesBeingLeft;
    bool m_openClassBeingLeft = false;
    // Marks the open class (if any) as being left, with its ids.
    void markClassBeingLeft();
    // A road leaves the open class behind its box: while the box is open,
    // the class counts as being left although it is still the classroom's
    // (the road then resets the classroom). Ends with the returned guard.
    [[nodiscard]] QScopedValueRollback<bool> markOpenClassLeftUntilBoxCloses();
    // The ids of the class being left in `roomId`, if one is.
    std::optional<ClassroomRequestIds> classBeingLeft(qint64 roomId) const;
    // A road that shows its box before it leaves the classroom: nothing of
    // the box's events may open the microphone, nor leave an invitation open,
    // in a class being left. Refuses an open invitation (while its ids are
    // the class's), stops the publish and leaves the seat.
    void leaveMicrophoneAndRefuseInvitation();
    void showOnMicEntry(const OnMicPerson &person, int status);
    // The student's own place in the open class, and the class's requests
    // in his order.
    std::unique_ptr<class_seat::ClassSeat> m_seat;
    class_seat::ClassSeat &seat();
    // Carries out what a step of the seat says, and the steps that follow
    // (a request refused at once counts as failed).
    void applySeat(class_seat::SeatActions actions);
    // A room event about the student: a hint that makes the seat read the
    // queue (history read back after an entry moves nothing); true when
    // taken as one.
    bool hintSeat(qint64 roomId, class_seat::Hint hint, const IM_help::RoomEventStamp &stamp);
    // A classmate's event shown; an own one only handed to the seat as a
    // hint (his entry is drawn from the queue's answer).
    void showOwnOrOtherEntry(qint64 roomId, const OnMicPerson &person, int status, class_seat::Hint hint,
                             const IM_help::RoomEventStamp &stamp, const char *slotName);
    bool sendSeatRequest(const class_seat::Outgoing &out);
    // Reads the school's queue again; the seat takes its answer when no
    // request of his went out after it.
    void readOwnQueue();
    // `stopWhenOff`: a publish is stopped when the queue no longer holds him
    // and the seat does not stop it itself.
    void redrawQueue(const std::vector<NetGateHelper::Raise_Hand_Info> &queue, bool stopWhenOff);
    class_seat::Held ownEntryIn(const std::vector<NetGateHelper::Raise_Hand_Info> &queue) const;
    void takeAnswerInSeat(class_seat::Request request, bool ok,
                          const std::vector<NetGateHelper::Raise_Hand_Info> *queue);
    static class_seat::ClassIds seatClass(const ClassroomRequestIds &ids);
    // Set while a road leaves the open class and before it resets the
    // classroom: the seat does not take the class as entered again.
    bool m_leavingClass = false;
    // Stops the student's own publish when his entry leaves the mic.
    void stopOwnPublish(const char *slotName);
    // Live video and tray (adapter_video.cpp, adapter_tray.cpp)
    void connectStreamResident();
    int classroomCourseId();
    int classroomClassId();
    bool chooseSavedDevices() const;
    void leaveMicChannel();
    bool requestStopPlay();
    void stopPlayNow();
    void finishPendingQuit();
    // The tray menu's quit question, with or without an open classroom; a
    // question cancelled in the tray menu shows the lesson page.
    void askToQuit(bool fromTrayMenu);
    void quitFromOpenClassroom();
    void quitWithoutClassroom(bool fromTrayMenu);
    bool playStopWasRefused() const;
    // Whether the desktop shows a tray; a hidden home window can be brought
    // back only through one.
    bool trayAvailable() const;
    int m_deviceChoiceForTesting = -1;  // -1: the process-wide device-choice flag
    int m_trayAvailableForTesting = -1; // -1: what the desktop says
    int m_quitFallbackMs = 5000;        // a quit waiting for the play to stop ends after this
    // Set while the classroom is given the saved sound settings on entry: the
    // volume and mute changes its controls report then are not the student's.
    bool m_applyingMediaSettings = false;
    // The video layer reports a publish as started twice (microphone open,
    // push running); the school hears of it once per publish.
    bool m_publishStartReported = false;
    // The microphone publish the student wants now: set when the video layer
    // takes the request, with its room as the layer names it (the low 32
    // bits), and cleared by every stop. The layer reports the start when the
    // microphone opens, before the push is answered, so a start report can
    // come in after the student left the mic, the teacher ended it or the
    // class was left; such a report belongs to no one any more.
    bool m_publishWanted = false;
    int m_wantedPublishRoom = 0;
    bool isWantedPublish(int room) const;
    // Every stop of the microphone publish goes through here.
    bool requestStopPublish();
    // Ends any running publish at class over, then the play.
    void stopMediaAtClassOver();
    // enterSlot for the classroom's volume and mute reports, which are also
    // refused while m_applyingMediaSettings is set.
    bool enterSoundChoiceSlot(const char *slotName);
    // Sign-in, services after sign-in and account binding (adapter_sign_in.cpp, adapter_services.cpp,
    // adapter_binding.cpp)
    void initSetWindow();
    void IMLoginSuccess();
    void sendImLogin();
    void showUnbindPhoneTip();
    void openUnbindPhonePage();
    void showStartUpFailure(const QString &text);
    QString passwordToRemember() const;
    // The per-account guard the sign-in takes (an flock; the shared-memory
    // guard above stays unused); a Qt child of the adapter once created.
    class AccountLock *m_accountLock = nullptr;
    // IM logins sent again after a failure in the current series (at most 4).
    int m_imLoginRetries = 0;
};
