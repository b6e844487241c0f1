// The facade wiring: every row of the three connection tables, emitted once,
// reaches exactly its slot; a second construction adds no connection; after
// the release nothing arrives.

#include "shell_fixture.h"

#include <home_frame/home_frame.h>
#include <msg_bridge/msg_bridge.h>
#include <net_gate/net_gate.h>

#include <QCoreApplication>
#include <QMetaMethod>
#include <QPointer>
#include <QSet>
#include <QtTest>

using namespace shell_test;

namespace {

// Plain pointers to the objects that the adapter builds and releases; nothing here deletes them.
// The copy made in initTestCase() is kept on purpose after a second build and after the release,
// to compare it with what the adapter holds then. Once releaseAll() has run, net and home point at
// deleted objects and must not be used.
struct Facades
{
    NetGate *net = nullptr;
    // Outlives the other two: the release leaves it to be deleted by the event loop, so for a
    // short while it can still emit after the adapter has let go of it.
    MsgBridge *im = nullptr;
    HomeFrame *home = nullptr;
};

// One connection of the adapter: which signal goes to which slot, and a way to fire it. The names
// are text because the checks compare them with the slot name the watcher reports and with the
// names in Qt's meta-objects.
struct Row
{
    // Serves both as the key in the completeness check and as the name of the data row, so no two
    // rows may have the same signal.
    const char *signal;
    // Not always the signal's name with another prefix: signal_ChatRoomNumber goes to
    // slot_IM_ChatRoomOnlineNumber, and signal_http_GetStudentClassDetailSucc to
    // slot_http_GetUserStuChapterInfoSucc. Slots may repeat as well: signal_ChatRoomRecivceText
    // and signal_ChatRoomReceiveReaponseText share slot_IM_ChatRoomRecivceText.
    const char *slot;
    // A plain function pointer, which works because the lambdas in the table capture nothing. They
    // reach the facades through the parameter, so the table can be built once and used with
    // whatever pointers the caller passes. No null check is made before the emit.
    void (*emitOnce)(Facades &);
};

// Holds the expected wiring in one place for all the tests. When a connection is added to or taken
// from the adapter, its row has to follow here, and so do the totals in tableIsComplete(). The
// tests then cover a new row without further code, as they all loop over this list or index into
// it.
const std::vector<Row> &table()
{
    // Built at the first call and kept until the program ends, so the row numbers used as test
    // data and the references taken in the loops stay valid. The arguments are value-initialised:
    // zeros, false, empty texts and lists. That is enough because the watcher keeps the slot
    // bodies from running, so nobody looks at the values.
    static const std::vector<Row> rows = {
        {"signal_http_CheckLoginFailed", "slot_http_CheckLoginFailed", [](Facades &f) { int a0{}; int a1{}; std::string a2{}; std::string a3{}; emit f.net->signal_http_CheckLoginFailed(a0, a1, a2, a3); }},
        {"signal_http_CheckLoginSucc", "slot_http_CheckLoginSucc", [](Facades &f) { NetGateHelper::User_Base_Data a0{}; emit f.net->signal_http_CheckLoginSucc(a0); }},
        {"signal_http_SendSMSIdentifyComdResultSucc", "slot_http_SendSMSIdentifyComdResultSucc", [](Facades &f) { emit f.net->signal_http_SendSMSIdentifyComdResultSucc(); }},
        {"signal_http_SendSMSIdentifyComdResultFail", "slot_http_SendSMSIdentifyComdResultFail", [](Facades &f) { int a0{}; std::string a1{}; std::string a2{}; emit f.net->signal_http_SendSMSIdentifyComdResultFail(a0, a1, a2); }},
        {"signal_http_GetSigSucc", "slot_http_GetSigSucc", [](Facades &f) { std::string a0{}; emit f.net->signal_http_GetSigSucc(a0); }},
        {"signal_http_GetSigFail", "slot_http_GetSigFail", [](Facades &f) { int a0{}; std::string a1{}; std::string a2{}; emit f.net->signal_http_GetSigFail(a0, a1, a2); }},
        {"signal_http_ThirdQQLoginSucc", "slot_http_ThirdQQLoginSucc", [](Facades &f) { std::string a0{}; emit f.net->signal_http_ThirdQQLoginSucc(a0); }},
        {"signal_http_ThirdQQLoginFail", "slot_http_ThirdQQLoginFail", [](Facades &f) { int a0{}; std::string a1{}; std::string a2{}; emit f.net->signal_http_ThirdQQLoginFail(a0, a1, a2); }},
        {"signal_http_ThirdWeiBoLoginSucc", "slot_http_ThirdWeiBoLoginSucc", [](Facades &f) { std::string a0{}; emit f.net->signal_http_ThirdWeiBoLoginSucc(a0); }},
        {"signal_http_ThirdWeiBoLoginFail", "slot_http_ThirdWeiBoLoginFail", [](Facades &f) { int a0{}; std::string a1{}; std::string a2{}; emit f.net->signal_http_ThirdWeiBoLoginFail(a0, a1, a2); }},
        {"signal_http_ThirdWeiXinLoginSucc", "slot_http_ThirdWeiXinLoginSucc", [](Facades &f) { std::string a0{}; emit f.net->signal_http_ThirdWeiXinLoginSucc(a0); }},
        {"signal_http_ThirdWeiXinLoginFail", "slot_http_ThirdWeiXinLoginFail", [](Facades &f) { int a0{}; std::string a1{}; std::string a2{}; emit f.net->signal_http_ThirdWeiXinLoginFail(a0, a1, a2); }},
        {"signal_http_GetUserRoleSucc", "slot_http_GetUserRoleSucc", [](Facades &f) { int a0{}; emit f.net->signal_http_GetUserRoleSucc(a0); }},
        {"signal_http_GetUserRoleFail", "slot_http_GetUserRoleFail", [](Facades &f) { int a0{}; std::string a1{}; std::string a2{}; emit f.net->signal_http_GetUserRoleFail(a0, a1, a2); }},
        {"signal_http_PhoneIsAvailableSucc", "slot_http_PhoneIsAvailableSucc", [](Facades &f) { bool a0{}; emit f.net->signal_http_PhoneIsAvailableSucc(a0); }},
        {"signal_http_PhoneIsAvailableFailed", "slot_http_PhoneIsAvailableFailed", [](Facades &f) { int a0{}; std::string a1{}; std::string a2{}; emit f.net->signal_http_PhoneIsAvailableFailed(a0, a1, a2); }},
        {"signal_http_QueryByPhoneSucc", "slot_http_QueryByPhoneSucc", [](Facades &f) { std::vector<NetGateHelper::Account_Info> a0{}; emit f.net->signal_http_QueryByPhoneSucc(a0); }},
        {"signal_http_QueryByPhoneFailed", "slot_http_QueryByPhoneFailed", [](Facades &f) { int a0{}; std::string a1{}; std::string a2{}; emit f.net->signal_http_QueryByPhoneFailed(a0, a1, a2); }},
        {"signal_http_QQBindPhoneSucc", "slot_http_QQBindPhoneSucc", [](Facades &f) { std::string a0{}; emit f.net->signal_http_QQBindPhoneSucc(a0); }},
        {"signal_http_QQBindPhoneFailed", "slot_http_QQBindPhoneFailed", [](Facades &f) { int a0{}; std::string a1{}; std::string a2{}; emit f.net->signal_http_QQBindPhoneFailed(a0, a1, a2); }},
        {"signal_http_WeiBoBindPhoneSucc", "slot_http_WeiBoBindPhoneSucc", [](Facades &f) { std::string a0{}; emit f.net->signal_http_WeiBoBindPhoneSucc(a0); }},
        {"signal_http_WeiBoBindPhoneFailed", "slot_http_WeiBoBindPhoneFailed", [](Facades &f) { int a0{}; std::string a1{}; std::string a2{}; emit f.net->signal_http_WeiBoBindPhoneFailed(a0, a1, a2); }},
        {"signal_http_WeiXinBindPhoneSucc", "slot_http_WeiXinBindPhoneSucc", [](Facades &f) { std::string a0{}; emit f.net->signal_http_WeiXinBindPhoneSucc(a0); }},
        {"signal_http_WeiXinBindPhoneFailed", "slot_http_WeiXinBindPhoneFailed", [](Facades &f) { int a0{}; std::string a1{}; std::string a2{}; emit f.net->signal_http_WeiXinBindPhoneFailed(a0, a1, a2); }},
        {"signal_http_SelectAccountFailed", "slot_http_SelectAccountFailed", [](Facades &f) { int a0{}; int a1{}; std::string a2{}; std::string a3{}; emit f.net->signal_http_SelectAccountFailed(a0, a1, a2, a3); }},
        {"signal_http_QueryCurrentAccountBindingStatusSucc", "slot_http_QueryCurrentAccountBindingStatusSucc", [](Facades &f) { int a0{}; std::string a1{}; emit f.net->signal_http_QueryCurrentAccountBindingStatusSucc(a0, a1); }},
        {"signal_http_QueryCurrentAccountBindingStatusFailed", "slot_http_QueryCurrentAccountBindingStatusFailed", [](Facades &f) { int a0{}; std::string a1{}; std::string a2{}; emit f.net->signal_http_QueryCurrentAccountBindingStatusFailed(a0, a1, a2); }},
        {"signal_http_ThirdFirstLoginFailed", "slot_http_ThirdFirstLoginFailed", [](Facades &f) { int a0{}; int a1{}; std::string a2{}; std::string a3{}; emit f.net->signal_http_ThirdFirstLoginFailed(a0, a1, a2, a3); }},
        {"signal_http_AccountLoginMultipleAccount", "slot_http_AccountLoginMultipleAccount", [](Facades &f) { int a0{}; std::vector<NetGateHelper::Account_Info> a1{}; emit f.net->signal_http_AccountLoginMultipleAccount(a0, a1); }},
        {"signal_http_PhoneBindSucc", "slot_http_PhoneBindSucc", [](Facades &f) { emit f.net->signal_http_PhoneBindSucc(); }},
        {"signal_http_PhoneBindFailed", "slot_http_PhoneBindFailed", [](Facades &f) { int a0{}; std::string a1{}; std::string a2{}; emit f.net->signal_http_PhoneBindFailed(a0, a1, a2); }},
        {"signal_http_PhoneLoginMotifyAccount", "slot_http_PhoneLoginMotifyAccount", [](Facades &f) { int a0{}; int a1{}; std::vector<NetGateHelper::Account_Info> a2{}; emit f.net->signal_http_PhoneLoginMotifyAccount(a0, a1, a2); }},
        {"signal_http_DisableAccount", "slot_http_DisableAccount", [](Facades &f) { std::string a0{}; emit f.net->signal_http_DisableAccount(a0); }},
        {"signal_http_GetChapterInfoSucc", "slot_http_GetChapterInfoSucc", [](Facades &f) { std::vector<NetGateHelper::User_Chapter_Info> a0{}; emit f.net->signal_http_GetChapterInfoSucc(a0); }},
        {"signal_http_GetChapterInfoFailed", "slot_http_GetChapterInfoFailed", [](Facades &f) { int a0{}; std::string a1{}; std::string a2{}; emit f.net->signal_http_GetChapterInfoFailed(a0, a1, a2); }},
        {"signal_http_GetStudentClassDetailSucc", "slot_http_GetUserStuChapterInfoSucc", [](Facades &f) { NetGateHelper::Course_Info a0{}; std::vector<NetGateHelper::User_Chapter_Info> a1{}; emit f.net->signal_http_GetStudentClassDetailSucc(a0, a1); }},
        {"signal_http_GetStudentClassDetailFailed", "slot_http_GetUserStuChapterInfoFail", [](Facades &f) { int a0{}; std::string a1{}; std::string a2{}; emit f.net->signal_http_GetStudentClassDetailFailed(a0, a1, a2); }},
        {"signal_http_RequestStudentClassSucc", "slot_http_RequestStudentClassSucc", [](Facades &f) { int a0{}; std::vector<NetGateHelper::Course_Info> a1{}; emit f.net->signal_http_RequestStudentClassSucc(a0, a1); }},
        {"signal_http_RequestStudentClassFail", "slot_http_RequestStudentClassFail", [](Facades &f) { int a0{}; std::string a1{}; std::string a2{}; emit f.net->signal_http_RequestStudentClassFail(a0, a1, a2); }},
        {"signal_http_QueryHotCourseSucc", "slot_http_QueryHotCourseSucc", [](Facades &f) { std::list<NetGateHelper::Course_Link> a0{}; emit f.net->signal_http_QueryHotCourseSucc(a0); }},
        {"signal_http_QueryHotCourseFail", "slot_http_QueryHotCourseFail", [](Facades &f) { int a0{}; std::string a1{}; std::string a2{}; emit f.net->signal_http_QueryHotCourseFail(a0, a1, a2); }},
        {"signal_http_RemoveClassFailed", "slot_http_RemoveClassFailed", [](Facades &f) { std::string a0{}; std::string a1{}; emit f.net->signal_http_RemoveClassFailed(a0, a1); }},
        {"signal_http_RemoveClassSucc", "slot_http_RemoveClassSucc", [](Facades &f) { emit f.net->signal_http_RemoveClassSucc(); }},
        {"signal_http_GetStudentPublicClassSucc", "slot_http_GetStudentPublicClassSucc", [](Facades &f) { NetGateHelper::Course_Result a0{}; emit f.net->signal_http_GetStudentPublicClassSucc(a0); }},
        {"signal_http_GetStudentPublicClassFailed", "slot_http_GetStudentPublicClassFailed", [](Facades &f) { int a0{}; std::string a1{}; std::string a2{}; emit f.net->signal_http_GetStudentPublicClassFailed(a0, a1, a2); }},
        {"signal_http_SignUpPublicClassSucc", "slot_http_SignUpPublicClassSucc", [](Facades &f) { emit f.net->signal_http_SignUpPublicClassSucc(); }},
        {"signal_http_SignUpPublicClassFailed", "slot_http_SignUpPublicClassFailed", [](Facades &f) { std::string a0{}; std::string a1{}; int a2{}; emit f.net->signal_http_SignUpPublicClassFailed(a0, a1, a2); }},
        {"signal_http_GetLiveClassroomChatroomIdSucc", "slot_http_GetLiveClassroomChatroomIdSucc", [](Facades &f) { NetGateHelper::User_Live_Classroom_Data a0{}; emit f.net->signal_http_GetLiveClassroomChatroomIdSucc(a0); }},
        {"signal_http_GetLiveClassroomChatroomIdFail", "slot_http_GetLiveClassroomChatroomIdFail", [](Facades &f) { int a0{}; std::string a1{}; std::string a2{}; emit f.net->signal_http_GetLiveClassroomChatroomIdFail(a0, a1, a2); }},
        {"signal_http_CancelMuteSucc", "slot_http_CancelMuteSucc", [](Facades &f) { emit f.net->signal_http_CancelMuteSucc(); }},
        {"signal_http_CancelMuteFail", "slot_http_CancelMuteFail", [](Facades &f) { int a0{}; std::string a1{}; std::string a2{}; emit f.net->signal_http_CancelMuteFail(a0, a1, a2); }},
        {"signal_http_ActivateMuteSucc", "slot_http_ActivateMuteSucc", [](Facades &f) { emit f.net->signal_http_ActivateMuteSucc(); }},
        {"signal_http_ActivateMuteFail", "slot_http_ActivateMuteFail", [](Facades &f) { int a0{}; std::string a1{}; std::string a2{}; emit f.net->signal_http_ActivateMuteFail(a0, a1, a2); }},
        {"signal_http_GetChatRoomInfoSucc", "slot_http_GetChatRoomInfoSucc", [](Facades &f) { NetGateHelper::ChatRoom_Info a0{}; emit f.net->signal_http_GetChatRoomInfoSucc(a0); }},
        {"signal_http_GetChatRoomInfoFailed", "slot_http_GetChatRoomInfoFailed", [](Facades &f) { int a0{}; std::string a1{}; std::string a2{}; emit f.net->signal_http_GetChatRoomInfoFailed(a0, a1, a2); }},
        {"signal_http_ModifyChatroomAnnouncementSucc", "slot_http_ModifyChatroomAnnouncementSucc", [](Facades &f) { emit f.net->signal_http_ModifyChatroomAnnouncementSucc(); }},
        {"signal_http_ModifyChatroomAnnouncementFailed", "slot_http_ModifyChatroomAnnouncementFailed", [](Facades &f) { int a0{}; std::string a1{}; std::string a2{}; emit f.net->signal_http_ModifyChatroomAnnouncementFailed(a0, a1, a2); }},
        {"signal_http_ReqMsgFilterConfig", "slot_http_ReqMsgFilterConfig", [](Facades &f) { NetGateHelper::RspMsgFilterConfig a0{}; emit f.net->signal_http_ReqMsgFilterConfig(a0); }},
        {"signal_http_GetPublishTypeFromServerSucc", "slot_http_GetPublishTypeFromServerSucc", [](Facades &f) { NetGateHelper::PublishType a0{}; emit f.net->signal_http_GetPublishTypeFromServerSucc(a0); }},
        {"signal_http_GetPublishTypeFromServerFail", "slot_http_GetPublishTypeFromServerFail", [](Facades &f) { int a0{}; std::string a1{}; std::string a2{}; emit f.net->signal_http_GetPublishTypeFromServerFail(a0, a1, a2); }},
        {"signal_http_QueryRaiseHandListSucc", "slot_http_QueryRaiseHandListSucc", [](Facades &f) { std::vector<NetGateHelper::Raise_Hand_Info> a0{}; emit f.net->signal_http_QueryRaiseHandListSucc(a0); }},
        {"signal_http_QueryRaiseHandListFailed", "slot_http_QueryRaiseHandListFailed", [](Facades &f) { int a0{}; std::string a1{}; std::string a2{}; emit f.net->signal_http_QueryRaiseHandListFailed(a0, a1, a2); }},
        {"signal_http_RaiseHandSucc", "slot_http_RaiseHandSucc", [](Facades &f) { std::vector<NetGateHelper::Raise_Hand_Info> a0{}; emit f.net->signal_http_RaiseHandSucc(a0); }},
        {"signal_http_RaiseHandFailed", "slot_http_RaiseHandFailed", [](Facades &f) { int a0{}; std::string a1{}; std::string a2{}; emit f.net->signal_http_RaiseHandFailed(a0, a1, a2); }},
        {"signal_http_AgreeInChannelSucc", "slot_http_AgreeInChannelSucc", [](Facades &f) { std::vector<NetGateHelper::Raise_Hand_Info> a0{}; emit f.net->signal_http_AgreeInChannelSucc(a0); }},
        {"signal_http_AgreeInChannelFailed", "slot_http_AgreeInChannelFailed", [](Facades &f) { int a0{}; std::string a1{}; std::string a2{}; emit f.net->signal_http_AgreeInChannelFailed(a0, a1, a2); }},
        {"signal_http_OutChannelSucc", "slot_http_OutChannelSucc", [](Facades &f) { std::vector<NetGateHelper::Raise_Hand_Info> a0{}; emit f.net->signal_http_OutChannelSucc(a0); }},
        {"signal_http_OutChannelFailed", "slot_http_OutChannelFailed", [](Facades &f) { int a0{}; std::string a1{}; std::string a2{}; emit f.net->signal_http_OutChannelFailed(a0, a1, a2); }},
        {"signal_http_KickStudentSucc", "slot_http_KickStudentSucc", [](Facades &f) { std::vector<NetGateHelper::Raise_Hand_Info> a0{}; emit f.net->signal_http_KickStudentSucc(a0); }},
        {"signal_http_KickStudentFailed", "slot_http_KickStudentFailed", [](Facades &f) { int a0{}; std::string a1{}; std::string a2{}; emit f.net->signal_http_KickStudentFailed(a0, a1, a2); }},
        {"signal_http_InviteStudentSucc", "slot_http_InviteStudentSucc", [](Facades &f) { std::vector<NetGateHelper::Raise_Hand_Info> a0{}; emit f.net->signal_http_InviteStudentSucc(a0); }},
        {"signal_http_InviteStudentFailed", "slot_http_InviteStudentFailed", [](Facades &f) { int a0{}; std::string a1{}; std::string a2{}; emit f.net->signal_http_InviteStudentFailed(a0, a1, a2); }},
        {"signal_http_StudentSendPushSucResponseSuc", "slot_http_StudentSendPushSucResponseSuc", [](Facades &f) { std::vector<NetGateHelper::Raise_Hand_Info> a0{}; emit f.net->signal_http_StudentSendPushSucResponseSuc(a0); }},
        {"signal_http_StudentSendPushSucResponseFailed", "slot_http_StudentSendPushSucResponseFailed", [](Facades &f) { int a0{}; std::string a1{}; std::string a2{}; emit f.net->signal_http_StudentSendPushSucResponseFailed(a0, a1, a2); }},
        {"signal_http_SendFlowerImSucc", "slot_http_SendFlowerImSucc", [](Facades &f) { emit f.net->signal_http_SendFlowerImSucc(); }},
        {"signal_http_SendFlowerImFailed", "slot_http_SendFlowerImFailed", [](Facades &f) { int a0{}; std::string a1{}; std::string a2{}; emit f.net->signal_http_SendFlowerImFailed(a0, a1, a2); }},
        {"signal_http_StudentSendPushFailSucc", "slot_http_StudentSendPushFailSucc", [](Facades &f) { NetGateHelper::StudentWheat_Result a0{}; emit f.net->signal_http_StudentSendPushFailSucc(a0); }},
        {"signal_http_StudentSendPushFailFailed", "slot_http_StudentSendPushFailFailed", [](Facades &f) { NetGateHelper::StudentWheat_Result a0{}; emit f.net->signal_http_StudentSendPushFailFailed(a0); }},
        {"signal_http_StudentAgreeWheatInviteSucc", "slot_http_StudentAgreeWheatInviteSucc", [](Facades &f) { NetGateHelper::StudentWheat_Result a0{}; emit f.net->signal_http_StudentAgreeWheatInviteSucc(a0); }},
        {"signal_http_StudentAgreeWheatInviteFailed", "slot_http_StudentAgreeWheatInviteFailed", [](Facades &f) { NetGateHelper::StudentWheat_Result a0{}; emit f.net->signal_http_StudentAgreeWheatInviteFailed(a0); }},
        {"signal_http_StudentRefuseWheatInviteSucc", "slot_http_StudentRefuseWheatInviteSucc", [](Facades &f) { NetGateHelper::StudentWheat_Result a0{}; emit f.net->signal_http_StudentRefuseWheatInviteSucc(a0); }},
        {"signal_http_StudentRefuseWheatInviteFailed", "slot_http_StudentRefuseWheatInviteFailed", [](Facades &f) { NetGateHelper::StudentWheat_Result a0{}; emit f.net->signal_http_StudentRefuseWheatInviteFailed(a0); }},
        {"signal_http_GetOthersInfoSucc", "slot_http_GetOthersInfoSucc", [](Facades &f) { NetGateHelper::User_Base_Data a0{}; emit f.net->signal_http_GetOthersInfoSucc(a0); }},
        {"signal_http_GetOthersInfoFailed", "slot_http_GetOthersInfoFailed", [](Facades &f) { int a0{}; std::string a1{}; std::string a2{}; emit f.net->signal_http_GetOthersInfoFailed(a0, a1, a2); }},
        {"signal_http_ModPersonalInfoSucc", "slot_http_ModPersonalInfoSucc", [](Facades &f) { std::string a0{}; emit f.net->signal_http_ModPersonalInfoSucc(a0); }},
        {"signal_http_ModPersonalInfoFailed", "slot_http_ModPersonalInfoFailed", [](Facades &f) { int a0{}; std::string a1{}; std::string a2{}; emit f.net->signal_http_ModPersonalInfoFailed(a0, a1, a2); }},
        {"signal_http_SuggestSucc", "slot_http_SuggestSucc", [](Facades &f) { emit f.net->signal_http_SuggestSucc(); }},
        {"signal_http_SuggestFail", "slot_http_SuggestFail", [](Facades &f) { int a0{}; std::string a1{}; std::string a2{}; emit f.net->signal_http_SuggestFail(a0, a1, a2); }},
        {"signal_http_BindInternationalCodeSucc", "slot_http_BindInternationalCodeSucc", [](Facades &f) { std::vector<NetGateHelper::Bind_InternationalCode_Info> a0{}; emit f.net->signal_http_BindInternationalCodeSucc(a0); }},
        {"signal_http_BindInternationalCodeFailed", "slot_http_BindInternationalCodeFailed", [](Facades &f) { int a0{}; std::string a1{}; std::string a2{}; emit f.net->signal_http_BindInternationalCodeFailed(a0, a1, a2); }},
        {"signal_http_GetUserInfoSucc", "slot_http_GetUserInfoSucc", [](Facades &f) { NetGateHelper::User_Base_Data a0{}; emit f.net->signal_http_GetUserInfoSucc(a0); }},
        {"signal_http_GetUserInfoFailed", "slot_http_GetUserInfoFailed", [](Facades &f) { int a0{}; std::string a1{}; std::string a2{}; emit f.net->signal_http_GetUserInfoFailed(a0, a1, a2); }},
        {"signal_MultispotLogin", "slot_IM_MultispotLogin", [](Facades &f) { nim::MultiSpotLoginRes a0{}; emit f.im->signal_MultispotLogin(a0); }},
        {"signal_LoginCallback", "slot_IM_LoginCallback", [](Facades &f) { nim::NIMResCode a0{}; emit f.im->signal_LoginCallback(a0); }},
        {"signal_LogoutCallback", "slot_IM_LogoutCallback", [](Facades &f) { nim::NIMResCode a0{}; emit f.im->signal_LogoutCallback(a0); }},
        {"signal_DisconnectCallback", "slot_IM_DisconnectCallback", [](Facades &f) { emit f.im->signal_DisconnectCallback(); }},
        {"signal_LinkCondition", "slot_IM_LinkCondition", [](Facades &f) { qint64 a0{}; IM_help::NIMChatRoomLinkCondition a1{}; emit f.im->signal_LinkCondition(a0, a1); }},
        {"signal_ChatRoomTextRefused", "slot_IM_ChatRoomTextRefused", [](Facades &f) { qint64 a0{}; std::string a1{}; int a2{}; emit f.im->signal_ChatRoomTextRefused(a0, a1, a2); }},
        {"signal_EnterChatRoomErrCode", "slot_IM_EnterChatRoomErrCode", [](Facades &f) { int a0{}; emit f.im->signal_EnterChatRoomErrCode(a0); }},
        {"signal_ChatRoomAllowSendPicture", "slot_IM_ChatRoomAllowSendPicture", [](Facades &f) { qint64 a0{}; bool a1{}; emit f.im->signal_ChatRoomAllowSendPicture(a0, a1); }},
        {"signal_ChatRoomAllowRaiseHand", "slot_IM_ChatRoomAllowRaiseHand", [](Facades &f) { qint64 a0{}; bool a1{}; emit f.im->signal_ChatRoomAllowRaiseHand(a0, a1); }},
        {"signal_ChatRoomAllowJoinQQGroup", "slot_IM_ChatRoomAllowJoinQQGroup", [](Facades &f) { qint64 a0{}; bool a1{}; emit f.im->signal_ChatRoomAllowJoinQQGroup(a0, a1); }},
        {"signal_ChatRoomAllowShowSysNotice", "slot_IM_ChatRoomAllowShowSysNotice", [](Facades &f) { qint64 a0{}; bool a1{}; emit f.im->signal_ChatRoomAllowShowSysNotice(a0, a1); }},
        {"signal_ChatRoomRecivceFlower", "slot_IM_ChatRoomRecivceFlower", [](Facades &f) { qint64 a0{}; std::string a1{}; std::string a2{}; emit f.im->signal_ChatRoomRecivceFlower(a0, a1, a2); }},
        {"signal_ChatRoomMoreThanTwoHours", "slot_IM_ChatRoomMoreThanTwoHours", [](Facades &f) { qint64 a0{}; qint64 a1{}; emit f.im->signal_ChatRoomMoreThanTwoHours(a0, a1); }},
        {"signal_RecivceRoomAllMemberMute", "slot_IM_RecivceRoomAllMemberMute", [](Facades &f) { qint64 a0{}; bool a1{}; emit f.im->signal_RecivceRoomAllMemberMute(a0, a1); }},
        {"signal_ChatRoomMembers", "slot_IM_ChatRoomMembers", [](Facades &f) { qint64 a0{}; std::list<IM_help::ClassRoomMemberInfo> a1{}; emit f.im->signal_ChatRoomMembers(a0, a1); }},
        {"signal_ChatRoomNumber", "slot_IM_ChatRoomOnlineNumber", [](Facades &f) { int a0{}; emit f.im->signal_ChatRoomNumber(a0); }},
        {"signal_ChatRoomRecivceImage", "slot_IM_ChatRoomRecivceImage", [](Facades &f) { qint64 a0{}; qint64 a1{}; MessageInfo a2{}; std::string a3{}; emit f.im->signal_ChatRoomRecivceImage(a0, a1, a2, a3); }},
        {"signal_ChatRoomRecivceText", "slot_IM_ChatRoomRecivceText", [](Facades &f) { qint64 a0{}; qint64 a1{}; MessageInfo a2{}; std::string a3{}; emit f.im->signal_ChatRoomRecivceText(a0, a1, a2, a3); }},
        {"signal_ChatRoomRecivceSpecialText", "slot_IM_ChatRoomRecivceSpecialText", [](Facades &f) { qint64 a0{}; qint64 a1{}; MessageInfo a2{}; std::string a3{}; QMap<QString, QString> a4{}; emit f.im->signal_ChatRoomRecivceSpecialText(a0, a1, a2, a3, a4); }},
        {"signal_ChatRoominfoChanged", "slot_IM_ChatRoominfoChanged", [](Facades &f) { emit f.im->signal_ChatRoominfoChanged(); }},
        {"signal_ChatRoomUpdateAnnoutcement", "slot_IM_ChatRoomUpdateAnnoutcement", [](Facades &f) { qint64 a0{}; std::string a1{}; std::string a2{}; std::string a3{}; emit f.im->signal_ChatRoomUpdateAnnoutcement(a0, a1, a2, a3); }},
        {"signal_ChatRoomExit", "slot_IM_ChatRoomExit", [](Facades &f) { qint64 a0{}; nim_chatroom::NIMChatRoomExitReason a1{}; emit f.im->signal_ChatRoomExit(a0, a1); }},
        {"signal_ChatRoomBackCodeInfo", "slot_IM_ChatRoomBackCodeInfo", [](Facades &f) { int a0{}; std::string a1{}; emit f.im->signal_ChatRoomBackCodeInfo(a0, a1); }},
        {"signal_ChatRoomMemberIn", "slot_IM_ChatRoomMemberIn", [](Facades &f) { IM_help::ClassRoomMemberInfo a0{}; emit f.im->signal_ChatRoomMemberIn(a0); }},
        {"signal_ChatRoomMemberOut", "slot_IM_ChatRoomMemberOut", [](Facades &f) { std::string a0{}; std::string a1{}; emit f.im->signal_ChatRoomMemberOut(a0, a1); }},
        {"signal_ChatRoomMemberMute", "slot_IM_ChatRoomMemberMute", [](Facades &f) { std::string a0{}; std::string a1{}; std::string a2{}; std::string a3{}; bool a4{}; emit f.im->signal_ChatRoomMemberMute(a0, a1, a2, a3, a4); }},
        {"signal_ChatRoomMemberAddBlack", "slot_IM_ChatRoomMemberAddBlack", [](Facades &f) { std::string a0{}; std::string a1{}; std::string a2{}; std::string a3{}; bool a4{}; emit f.im->signal_ChatRoomMemberAddBlack(a0, a1, a2, a3, a4); }},
        {"signal_ChatRoomMemberKicked", "slot_IM_ChatRoomMemberKicked", [](Facades &f) { std::string a0{}; std::string a1{}; std::string a2{}; std::string a3{}; emit f.im->signal_ChatRoomMemberKicked(a0, a1, a2, a3); }},
        {"signal_MessageFilterback", "slot_IM_MessageFilterBack", [](Facades &f) { int a0{}; std::string a1{}; bool a2{}; emit f.im->signal_MessageFilterback(a0, a1, a2); }},
        {"signal_ChatRoomReceiveDelRecallMsgInfo", "slot_IMChatRoomDelRecallMsgInfo", [](Facades &f) { qint64 a0{}; std::string a1{}; std::string a2{}; std::string a3{}; emit f.im->signal_ChatRoomReceiveDelRecallMsgInfo(a0, a1, a2, a3); }},
        {"signal_ChatRoomReceiveNomalText", "slot_IM_ChatRoomRecivceCustomText", [](Facades &f) { qint64 a0{}; qint64 a1{}; MessageInfo a2{}; std::string a3{}; std::string a4{}; emit f.im->signal_ChatRoomReceiveNomalText(a0, a1, a2, a3, a4); }},
        {"signal_ChatRoomReceiveReaponseText", "slot_IM_ChatRoomRecivceText", [](Facades &f) { qint64 a0{}; qint64 a1{}; MessageInfo a2{}; std::string a3{}; std::string a4{}; emit f.im->signal_ChatRoomReceiveReaponseText(a0, a1, a2, a3, a4); }},
        {"signal_ChatRoomClassStart", "slot_IM_ChatRoomClassStart", [](Facades &f) { qint64 a0{}; qint64 a1{}; int a2{}; qint64 a3{}; std::string a4{}; std::string a5{}; emit f.im->signal_ChatRoomClassStart(a0, a1, a2, a3, a4, a5); }},
        {"signal_ChatRoomClassOver", "slot_IM_ChatRoomClassOver", [](Facades &f) { qint64 a0{}; qint64 a1{}; bool a2{}; emit f.im->signal_ChatRoomClassOver(a0, a1, a2, IM_help::RoomEventStamp{}); }},
        {"signal_ChatRoomRaiseHand", "slot_IM_ChatRoomRaiseHand", [](Facades &f) { qint64 a0{}; std::string a1{}; std::string a2{}; std::string a3{}; emit f.im->signal_ChatRoomRaiseHand(a0, a1, a2, a3, IM_help::RoomEventStamp{}); }},
        {"signal_ChatRoomAgreeRaiseHand", "slot_IM_ChatRoomAgreeRaiseHand", [](Facades &f) { qint64 a0{}; std::string a1{}; std::string a2{}; std::string a3{}; emit f.im->signal_ChatRoomAgreeRaiseHand(a0, a1, a2, a3, IM_help::RoomEventStamp{}); }},
        {"signal_ChatRoomEndRaiseHand", "slot_IM_ChatRoomEndRaiseHand", [](Facades &f) { qint64 a0{}; std::string a1{}; std::string a2{}; std::string a3{}; emit f.im->signal_ChatRoomEndRaiseHand(a0, a1, a2, a3, IM_help::RoomEventStamp{}); }},
        {"signal_ChatRoomTeaKickRaiseHand", "slot_IM_ChatRoomTeaKickRaiseHand", [](Facades &f) { qint64 a0{}; std::string a1{}; std::string a2{}; std::string a3{}; emit f.im->signal_ChatRoomTeaKickRaiseHand(a0, a1, a2, a3, IM_help::RoomEventStamp{}); }},
        {"signal_ChatRoomTeachInitiativeWheat", "slot_IM_ChatRoomTeachInitiativeWheat", [](Facades &f) { qint64 a0{}; std::string a1{}; std::string a2{}; std::string a3{}; emit f.im->signal_ChatRoomTeachInitiativeWheat(a0, a1, a2, a3, IM_help::RoomEventStamp{}); }},
        {"signal_ChatRoomStuAcceptWheat", "slot_IM_ChatRoomStuAcceptWheat", [](Facades &f) { qint64 a0{}; std::string a1{}; std::string a2{}; std::string a3{}; emit f.im->signal_ChatRoomStuAcceptWheat(a0, a1, a2, a3, IM_help::RoomEventStamp{}); }},
        {"signal_ChatRoomStuRejectWheat", "slot_IM_ChatRoomStuRejectWheat", [](Facades &f) { qint64 a0{}; std::string a1{}; std::string a2{}; std::string a3{}; emit f.im->signal_ChatRoomStuRejectWheat(a0, a1, a2, a3, IM_help::RoomEventStamp{}); }},
        {"signal_ChatRoomStuConnectWheat", "slot_IM_ChatRoomStuConnectWheat", [](Facades &f) { qint64 a0{}; std::string a1{}; std::string a2{}; std::string a3{}; emit f.im->signal_ChatRoomStuConnectWheat(a0, a1, a2, a3, IM_help::RoomEventStamp{}); }},
        {"signal_ChatRoomMixStreamFail", "slot_IM_ChatRoomMixStreamFail", [](Facades &f) { qint64 a0{}; std::string a1{}; std::string a2{}; std::string a3{}; emit f.im->signal_ChatRoomMixStreamFail(a0, a1, a2, a3, IM_help::RoomEventStamp{}); }},
        {"signal_ChatRoompushStreamFail", "slot_IM_ChatRoompushStreamFail", [](Facades &f) { qint64 a0{}; std::string a1{}; std::string a2{}; std::string a3{}; emit f.im->signal_ChatRoompushStreamFail(a0, a1, a2, a3, IM_help::RoomEventStamp{}); }},
        {"signal_GetFriendNameCards", "slot_IM_GetFriendNameCards", [](Facades &f) { std::list<IM_help::UserInfo> a0{}; emit f.im->signal_GetFriendNameCards(a0); }},
        {"signal_FriendAdd", "slot_IM_FriendAdd", [](Facades &f) { IM_help::YBIMResCode a0{}; emit f.im->signal_FriendAdd(a0); }},
        {"signal_FriendDelete", "slot_IM_FriendDelete", [](Facades &f) { IM_help::YBIMResCode a0{}; emit f.im->signal_FriendDelete(a0); }},
        {"signal_FriendUpdate", "slot_IM_FriendUpdate", [](Facades &f) { IM_help::YBIMResCode a0{}; emit f.im->signal_FriendUpdate(a0); }},
        {"signal_FriendAddSucces", "slot_IM_FriendAddSucces", [](Facades &f) { std::string a0{}; emit f.im->signal_FriendAddSucces(a0); }},
        {"signal_FriendDeleteSucces", "slot_IM_FriendDeleteSucces", [](Facades &f) { std::string a0{}; emit f.im->signal_FriendDeleteSucces(a0); }},
        {"signal_FriendUpdateSucces", "slot_IM_FriendUpdateSucces", [](Facades &f) { std::string a0{}; std::string a1{}; emit f.im->signal_FriendUpdateSucces(a0, a1); }},
        {"signal_GetNewFriendCard", "slot_IM_GetNewFriendCard", [](Facades &f) { IM_help::UserInfo a0{}; emit f.im->signal_GetNewFriendCard(a0); }},
        {"signal_UserNameCard", "slot_IM_UserNameCard", [](Facades &f) { IM_help::UserInfo a0{}; emit f.im->signal_UserNameCard(a0); }},
        {"signal_ReceiveMsgAck", "slot_IM_ReceiveMsgAck", [](Facades &f) { IM_help::IMMsg a0{}; emit f.im->signal_ReceiveMsgAck(a0); }},
        {"signal_SendMsgBack", "slot_IM_SendMsgBack", [](Facades &f) { nim::SendMessageArc a0{}; emit f.im->signal_SendMsgBack(a0); }},
        {"signal_GetMsgLogByP2P", "slot_IM_GetMsgLogByP2P", [](Facades &f) { std::string a0{}; std::list<IM_help::IMMsg> a1{}; emit f.im->signal_GetMsgLogByP2P(a0, a1); }},
        {"signal_QueryAllRecentSession", "slot_IM_QueryAllRecentSession", [](Facades &f) { std::list<nim::SessionData> a0{}; emit f.im->signal_QueryAllRecentSession(a0); }},
        {"signal_SessionChange", "slot_IM_SessionChange", [](Facades &f) { nim::NIMResCode a0{}; nim::SessionData a1{}; emit f.im->signal_SessionChange(a0, a1); }},
        {"signal_ReceiveSysmsgAddFriend", "slot_IM_ReceiveSysmsgAddFriend", [](Facades &f) { nim::SysMessage a0{}; emit f.im->signal_ReceiveSysmsgAddFriend(a0); }},
        {"signal_ReceiveSysmsgDelFriend", "slot_IM_ReceiveSysmsgDelFriend", [](Facades &f) { nim::SysMessage a0{}; emit f.im->signal_ReceiveSysmsgDelFriend(a0); }},
        {"signal_QueryMsgCallBack", "slot_IM_QueryMsgCallBack", [](Facades &f) { int a0{}; std::list<nim::SysMessage> a1{}; emit f.im->signal_QueryMsgCallBack(a0, a1); }},
        {"signal_DeleteRecentSessionCallBack", "slot_IM_DeleteRecentSessionCallBack", [](Facades &f) { nim::NIMResCode a0{}; nim::SessionData a1{}; int a2{}; emit f.im->signal_DeleteRecentSessionCallBack(a0, a1, a2); }},
        {"signal_SetUnreadCountZeroAsyncCallBack", "slot_IM_SetUnreadCountZeroAsyncCallBack", [](Facades &f) { nim::NIMResCode a0{}; nim::SessionData a1{}; int a2{}; emit f.im->signal_SetUnreadCountZeroAsyncCallBack(a0, a1, a2); }},
        {"signal_HomeFrame_LoginOnMobile", "slot_HomeFrame_LoginOnMobile", [](Facades &f) { QString a0{}; QString a1{}; emit f.home->signal_HomeFrame_LoginOnMobile(a0, a1); }},
        {"signal_HomeFrame_UpdatePhoneCode", "slot_HomeFrame_UpdatePhoneCode", [](Facades &f) { QString a0{}; emit f.home->signal_HomeFrame_UpdatePhoneCode(a0); }},
        {"signal_HomeFrame_Login", "slot_HomeFrame_Login", [](Facades &f) { QString a0{}; QString a1{}; emit f.home->signal_HomeFrame_Login(a0, a1); }},
        {"signal_HomeFrame_RemberPassWord", "slot_HomeFrame_RemberPassWord", [](Facades &f) { bool a0{}; emit f.home->signal_HomeFrame_RemberPassWord(a0); }},
        {"signal_HomeFrame_ThirdLogin", "slot_HomeFrame_ThirdLogin", [](Facades &f) { login_def::ThirdLoginType a0{}; emit f.home->signal_HomeFrame_ThirdLogin(a0); }},
        {"signal_HomeFrame_thirdLoginFinished", "slot_HomeFrame_thirdLoginFinished", [](Facades &f) { UserInfoHelp::UserSelf a0{}; emit f.home->signal_HomeFrame_thirdLoginFinished(a0); }},
        {"signal_HomeFrame_thirdLoginToken", "slot_HomeFrame_thirdLoginToken", [](Facades &f) { UserInfoHelp::UserSelf a0{}; QString a1{}; emit f.home->signal_HomeFrame_thirdLoginToken(a0, a1); }},
        {"signal_HomeFrame_BindAccountPhoneNumber", "slot_HomeFrame_BindAccountPhoneNumber", [](Facades &f) { QString a0{}; emit f.home->signal_HomeFrame_BindAccountPhoneNumber(a0); }},
        {"signal_HomeFrame_BindAccountOnMobile", "slot_HomeFrame_BindAccountOnMobile", [](Facades &f) { QString a0{}; QString a1{}; QString a2{}; QString a3{}; emit f.home->signal_HomeFrame_BindAccountOnMobile(a0, a1, a2, a3); }},
        {"signal_HomeFrame_BindAccountLogin", "slot_HomeFrame_BindAccountLogin", [](Facades &f) { emit f.home->signal_HomeFrame_BindAccountLogin(); }},
        {"signal_HomeFrame_BindAccountOk", "slot_HomeFrame_BindAccountOk", [](Facades &f) { BindAccountHelp::Spinner a0{}; emit f.home->signal_HomeFrame_BindAccountOk(a0); }},
        {"signal_HomeFrame_GetStudentCourse", "slot_HomeFrame_GetStudentCourse", [](Facades &f) { emit f.home->signal_HomeFrame_GetStudentCourse(); }},
        {"signal_HomeFrame_GetClassChapterList", "slot_HomeFrame_GetClassChapterList", [](Facades &f) { int a0{}; int a1{}; emit f.home->signal_HomeFrame_GetClassChapterList(a0, a1); }},
        {"signal_HomeFrame_GetStudentCourseDetail", "slot_HomeFrame_GetStudentCourseDetail", [](Facades &f) { int a0{}; bool a1{}; emit f.home->signal_HomeFrame_GetStudentCourseDetail(a0, a1); }},
        {"signal_HomeFrame_Course", "slot_HomeFrame_Course", [](Facades &f) { QString a0{}; emit f.home->signal_HomeFrame_Course(a0); }},
        {"signal_HomeFrame_DeleteCourse", "slot_HomeFrame_DeleteCourse", [](Facades &f) { int a0{}; emit f.home->signal_HomeFrame_DeleteCourse(a0); }},
        {"signal_HomeFrame_EnterClass", "slot_HomeFrame_EnterClass", [](Facades &f) { LessonWigetHelper::DetailCourseStruct a0{}; int a1{}; emit f.home->signal_HomeFrame_EnterClass(a0, a1); }},
        {"signal_HomeFrame_AddFriend", "slot_HomeFrame_AddFriend", [](Facades &f) { QString a0{}; emit f.home->signal_HomeFrame_AddFriend(a0); }},
        {"signal_HomeFrame_CheckPersonInfo", "slot_HomeFrame_CheckPersonInfo", [](Facades &f) { QString a0{}; emit f.home->signal_HomeFrame_CheckPersonInfo(a0); }},
        {"signal_HomeFrame_DeleteFriend", "slot_HomeFrame_DeleteFriend", [](Facades &f) { QString a0{}; emit f.home->signal_HomeFrame_DeleteFriend(a0); }},
        {"signal_HomeFrame_DeleteSession", "slot_HomeFrame_DeleteSession", [](Facades &f) { QString a0{}; emit f.home->signal_HomeFrame_DeleteSession(a0); }},
        {"signal_HomeFrame_MotifyRemark", "slot_HomeFrame_MotifyRemark", [](Facades &f) { QString a0{}; QString a1{}; emit f.home->signal_HomeFrame_MotifyRemark(a0, a1); }},
        {"signal_HomeFrame_RefreshFriend", "slot_HomeFrame_RefreshFriend", [](Facades &f) { emit f.home->signal_HomeFrame_RefreshFriend(); }},
        {"signal_HomeFrame_RefreshSession", "slot_HomeFrame_RefreshSession", [](Facades &f) { emit f.home->signal_HomeFrame_RefreshSession(); }},
        {"signal_HomeFrame_SetSessionHasRead", "slot_HomeFrame_SetSessionHasRead", [](Facades &f) { QString a0{}; emit f.home->signal_HomeFrame_SetSessionHasRead(a0); }},
        {"signal_HomeFrame_StartChat", "slot_HomeFrame_StartChat", [](Facades &f) { QString a0{}; QString a1{}; QString a2{}; QString a3{}; emit f.home->signal_HomeFrame_StartChat(a0, a1, a2, a3); }},
        {"signal_HomeFrame_Quit", "slot_HomeFrame_Quit", [](Facades &f) { emit f.home->signal_HomeFrame_Quit(); }},
        {"signal_HomeFrame_LogoutCurrentAccount", "slot_HomeFrame_LogoutCurrentAccount", [](Facades &f) { emit f.home->signal_HomeFrame_LogoutCurrentAccount(); }},
        {"signal_HomeFrame_RefreshNick", "slot_HomeFrame_RefreshNick", [](Facades &f) { emit f.home->signal_HomeFrame_RefreshNick(); }},
        {"signal_HomeFrame_SendFeedback", "slot_HomeFrame_SendFeedback", [](Facades &f) { QString a0{}; QString a1{}; emit f.home->signal_HomeFrame_SendFeedback(a0, a1); }},
        {"signal_HomeFrame_requestLatestVer", "slot_HomeFrame_requestLatestVer", [](Facades &f) { emit f.home->signal_HomeFrame_requestLatestVer(); }},
        {"signal_HomeFrame_requestUpdate", "slot_HomeFrame_requestUpdate", [](Facades &f) { emit f.home->signal_HomeFrame_requestUpdate(); }},
        {"signal_HomeFrame_mic", "slot_HomeFrame_mic", [](Facades &f) { QString a0{}; emit f.home->signal_HomeFrame_mic(a0); }},
        {"signal_HomeFrame_play", "slot_HomeFrame_play", [](Facades &f) { QString a0{}; emit f.home->signal_HomeFrame_play(a0); }},
        {"signal_HomeFrame_GetCurDev", "slot_HomeFrame_GetCurDev", [](Facades &f) { emit f.home->signal_HomeFrame_GetCurDev(); }},
        {"signal_HomeFrame_CloseWithoutTray", "slot_HomeFrame_CloseWithoutTray", [](Facades &f) { emit f.home->signal_HomeFrame_CloseWithoutTray(); }},
    };
    // Returned by reference; the callers index and loop over the same single vector, and no copy
    // is made.
    return rows;
}

// The names of a facade's signals that have at least one receiver.
QSet<QString> connectedSignals(const QObject *facade)
{
    // A set, so a signal that the meta-object lists more than once under one name, as it does for
    // overloads and for default arguments, counts once.
    QSet<QString> names;
    const QMetaObject *meta = facade->metaObject();
    // Starting at methodOffset() leaves out what the facade inherits. Otherwise signals such as
    // destroyed() from QObject could appear as connected and upset the comparison with the table.
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        // The type check comes first, so hasReceiver() is asked only about signals; the
        // meta-object also lists slots and invokable methods. One receiver is enough here. How
        // many there are is settled by the tests that emit.
        if (method.methodType() == QMetaMethod::Signal && hasReceiver(facade, method))
            names.insert(QString::fromLatin1(method.name()));
    }
    return names;
}

} // namespace

// The facades are built once in initTestCase() and shared by all the tests, which Qt Test runs in
// the order they are declared. The order matters: the wiring is checked first, then a second
// build, and the release comes last because it destroys what the others use. A new test that emits
// has to go before afterReleaseNothingArrives().
class FacadeWiringTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<ShellFixture> shell;
    // Shared with the tip presenter that is handed to the adapter. The presenter is moved away, so
    // this second reference is how the test can still read which tips were shown.
    std::shared_ptr<ScriptedTips::State> tips = std::make_shared<ScriptedTips::State>();
    // The instance that GetInstance() gives; the test does not delete it.
    MainApapter *adapter = nullptr;
    // Taken after the first build and left unchanged, so the second build can be checked for
    // keeping the very same objects.
    Facades facades;
    // The slot names reported by the watcher, in the order of entry. It keeps growing until it is
    // cleared, so each check clears it right before it emits.
    QStringList entered;

    // Runs the adapter's three builders. Called once for the setup and once more by
    // secondConstructionAddsNoConnection(), so both builds take the same path and anything the
    // second one adds is due to the repetition.
    void build()
    {
        MainApapterTestAccess::buildNet(*adapter);
        MainApapterTestAccess::buildHome(*adapter);
        MainApapterTestAccess::buildIm(*adapter);
    }

private slots:
    void initTestCase()
    {
        // Set before the adapter is fetched. A tick in the middle of the tests could bring in work
        // that has nothing to do with the rows.
        MainApapter::setLaunchDelayForTesting(24 * 3600 * 1000); // no launch tick in this test
        // The fixture comes before the adapter and lasts until cleanupTestCase(), so the adapter
        // is fetched and its facades are built while the fixture is in place.
        shell = std::make_unique<ShellFixture>();
        adapter = MainApapter::GetInstance();
        // Put in place before build(), so that a tip shown while the facades are being built lands
        // in the recorded state, where the check at the end of this function finds it.
        adapter->setTipPresenter(std::make_unique<ScriptedTips>(tips));
        // Record each slot entry and keep the slot's body from running: this
        // test is about which slot a signal reaches, not what the slot does.
        adapter->setSlotWatcherForTesting([this](const char *slot) {
            // Makes a QString of its own from the name, so the record does not depend on how long
            // the pointer handed to the watcher stays valid.
            entered << QString::fromLatin1(slot);
            // False holds the slot's body back. The table also fires signal_HomeFrame_Quit,
            // signal_HomeFrame_LogoutCurrentAccount and signal_HomeFrame_CloseWithoutTray; if
            // their slots did their work with made-up arguments, the remaining rows would run on
            // an adapter in an unknown state.
            return false;
        });
        // Comes after the presenter and the watcher, so both already apply if building a facade
        // shows a tip or enters a slot.
        build();
        // The values go in by position and have to follow the order of the struct's fields: net,
        // im, home. That is not the order in which build() creates them.
        facades = {MainApapterTestAccess::net(*adapter), MainApapterTestAccess::im(*adapter),
                   MainApapterTestAccess::home(*adapter)};
        // The row lambdas use these pointers without a check. When initTestCase() fails, Qt Test
        // runs none of the test functions, so a facade that was not built gives one clear failure
        // here and not a crash in the first row.
        QVERIFY(facades.net && facades.im && facades.home);
        QVERIFY(tips->shown.isEmpty()); // the IM facade initialised
    }

    // Runs after the last test, when the adapter has already released its facades. Resetting here
    // ends the fixture at a known point, without leaving it to the destruction of the test object.
    void cleanupTestCase() { shell.reset(); }

    // Makes one data row per table row, so a broken connection fails under its own name and the
    // rows after it still run.
    void eachRowReachesExactlyItsSlot_data()
    {
        // Only the index is passed. A Row as test data would have to be declared to Qt's meta-type
        // system; a number does not, and the table stays the same while the tests run.
        QTest::addColumn<int>("row");
        // The signal's name becomes the row's tag, so a single connection can be run from the
        // command line by function and tag. The cast to int keeps the comparison between two
        // signed numbers.
        for (int i = 0; i < int(table().size()); ++i)
            QTest::newRow(table()[i].signal) << i;
    }

    // Covers one connection from end to end: the signal is emitted on the real facade, the
    // adapter's slot is entered, and the watcher notes its name. Nothing is called on the adapter
    // directly, so a missing connect has no way to go unnoticed.
    void eachRowReachesExactlyItsSlot()
    {
        QFETCH(int, row);
        // Drops the names left by the row before and by anything that entered a slot during the
        // build; otherwise they would be counted for this row.
        entered.clear();
        // No wait follows, so the slot has to be entered before this call returns, as it is with a
        // direct connection. A connection changed to a queued one would leave the list empty at
        // the comparison below.
        table()[row].emitOnce(facades);
        // Comparing whole lists catches three mistakes at once: no connection gives an empty list,
        // a wrong one gives another name, and a doubled one gives the right name twice.
        QCOMPARE(entered, QStringList{QString::fromLatin1(table()[row].slot)});
    }

    // The table holds 92 + 63 + 36 rows, covers every adapter slot that
    // serves these facades, and no other signal of theirs is connected.
    void tableIsComplete()
    {
        // The sum of the three facades' rows: 92 + 63 = 155, and 155 + 36 = 191. Adding a row
        // means changing this number, the one for the set of signals and the facade's own count
        // further down.
        QCOMPARE(int(table().size()), 191);
        // Sets, because the comparisons below are about which names occur and not about their
        // order. A slot that serves two signals goes into slotNames once.
        QSet<QString> slotNames, signalsInTable;
        for (const Row &row : table()) {
            slotNames.insert(QString::fromLatin1(row.slot));
            signalsInTable.insert(QString::fromLatin1(row.signal));
        }
        // As many different names as there are rows means that no signal is listed twice. The
        // slots get no such check, since two signals rightly share slot_IM_ChatRoomRecivceText.
        QCOMPARE(signalsInTable.size(), 191);
        // The slots are read from the class and not from the table, so a slot that was declared
        // and then forgotten in the table is found here.
        const QMetaObject &meta = MainApapter::staticMetaObject;
        QSet<QString> served;
        // Starts behind the inherited methods, so only the slots declared in the adapter's own
        // class are looked at.
        for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
            const QString name = QString::fromLatin1(meta.method(i).name());
            // The prefix tells which slots serve the three facades; slots with other names are
            // left out. "slot_IM" is tested without a second underscore on purpose, because
            // slot_IMChatRoomDelRecallMsgInfo has none and would otherwise be missed.
            if (meta.method(i).methodType() == QMetaMethod::Slot &&
                (name.startsWith(QLatin1String("slot_http_")) || name.startsWith(QLatin1String("slot_IM")) ||
                 name.startsWith(QLatin1String("slot_HomeFrame_"))))
                served.insert(name);
        }
        // Fails in both directions: for an adapter slot that no row reaches, and for a row whose
        // slot the adapter does not declare. A new slot with one of these prefixes therefore needs
        // a row here.
        QCOMPARE(served, slotNames);
        // Adding sets in Qt gives their union, so a name used by two facades would be merged into
        // one. The counts per facade below would then add up to more than the size of this set.
        const QSet<QString> connected =
            connectedSignals(facades.net) + connectedSignals(facades.im) + connectedSignals(facades.home);
        // The earlier tests show that the rows are connected; this one shows that there is nothing
        // beyond them. A facade signal wired to some receiver without a row in the table makes the
        // left set larger.
        QCOMPARE(connected, signalsInTable);
        // The separate counts show how the total is made up: a signal that moved from one facade
        // to another would leave the union unchanged, but not these three numbers.
        QCOMPARE(connectedSignals(facades.net).size(), 92);
        QCOMPARE(connectedSignals(facades.im).size(), 63);
        QCOMPARE(connectedSignals(facades.home).size(), 36);
    }

    // Constructing again keeps the facades and adds no second connection: each
    // row still reaches its slot exactly once.
    void secondConstructionAddsNoConnection()
    {
        // The same builders as in the setup, now with all three facades already present.
        build();
        // These three checks have to come before the loop. If a builder had replaced a facade, the
        // saved pointer would no longer be the adapter's object, and emitting through it would say
        // nothing about the current wiring, or would use a deleted object.
        QCOMPARE(MainApapterTestAccess::net(*adapter), facades.net);
        QCOMPARE(MainApapterTestAccess::im(*adapter), facades.im);
        QCOMPARE(MainApapterTestAccess::home(*adapter), facades.home);
        // Goes through the table in one function without data rows, because the second build must
        // happen once and not once per row. The first mismatch ends the test, and the rows after
        // it are not tried.
        for (const Row &row : table()) {
            // Needed for every row: without it the list would still hold the names of the rows
            // before, and the second comparison would fail.
            entered.clear();
            row.emitOnce(facades);
            // A second connection would show as the same name twice, for example slot_IM_FriendAdd
            // two times after one emit of signal_FriendAdd.
            QCOMPARE(entered, QStringList{QString::fromLatin1(row.slot)});
        }
    }

    // After the release the IM facade (deleted by the event loop) is still
    // there for a moment, disconnected; the other two are gone at once.
    void afterReleaseNothingArrives()
    {
        // A QPointer becomes null when its object is destroyed, which a plain pointer does not
        // show. The three have to be made while the objects are still alive, that is, before the
        // release.
        QPointer<NetGate> net = facades.net;
        QPointer<MsgBridge> im = facades.im;
        QPointer<HomeFrame> home = facades.home;
        // Must stay in the last test: from here on facades.net and facades.home point at deleted
        // objects, and the tests above would emit through them.
        MainApapterTestAccess::releaseAll(*adapter);
        QVERIFY(!net);
        QVERIFY(!home);
        // Still there because its deletion waits for the event loop, and nothing up to the end of
        // the loop below lets that happen. This is what makes it possible to emit through
        // facades.im after the release.
        QVERIFY(im);
        // The adapter has dropped all three pointers, the IM facade's included, although that
        // object still exists. Nobody can get at it through the adapter any more.
        QVERIFY(!MainApapterTestAccess::net(*adapter) && !MainApapterTestAccess::im(*adapter) &&
                !MainApapterTestAccess::home(*adapter));
        // Slots entered while the release was running do not count; the question is what arrives
        // after it.
        entered.clear();
        for (const Row &row : table()) {
            // Picks the rows that emit on the IM facade. In the table every slot with this prefix
            // belongs to a signal of f.im, and the others emit on f.net or f.home, whose objects
            // are gone by now.
            if (QByteArray(row.slot).startsWith("slot_IM"))
                row.emitOnce(facades);
        }
        // One single empty list for the whole loop is enough: any IM signal still connected would
        // have left its slot's name here.
        QCOMPARE(entered, QStringList());
        // Carries out the waiting deletion at once. The test does not return to the event loop by
        // itself, so without this call the facade would still be alive at the check below. After
        // it facades.im must not be used either.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Shows that the deletion really was pending and that the object is not leaked: the one
        // request for deferred deletes was enough to destroy it.
        QVERIFY(!im);
    }
};

// The home window is a widget, so the application object that QTEST_MAIN creates has to exist
// before the test object's functions run. The moc file below belongs to the Q_OBJECT class defined
// in this .cpp.
QTEST_MAIN(FacadeWiringTest)
#include "tst_facade_wiring.moc"
