#include "signal_forwards.h"
#include "thread/thread_manage_obj.h"

#include <net_gate/net_gate.h>

#include <QMetaMethod>
#include <QtTest>

#include <cstring>

namespace {

enum class Delivery { Auto, Blocking, None };

struct ExpectedSignal
{
    int declaration;
    const char *facadeSignal;
    const char *poolSignal; // empty: nothing feeds it
    Delivery delivery;
};

// The facade's result signals as the main program relies on them: position,
// signature, the pool signal that feeds each and how it is delivered.
const ExpectedSignal kExpected[] = {
    {1, "signal_http_CheckLoginSucc(const NetGateHelper::User_Base_Data&)",
     "signal_CheckLoginSucc(const NetGateHelper::User_Base_Data&)", Delivery::Auto},
    {2, "signal_http_CheckLoginFailed(int,int,std::string,std::string)",
     "signal_CheckLoginFailed(int,int,std::string,std::string)", Delivery::Blocking},
    {3, "signal_http_CreateImageCodeSucc(std::string,std::string)", "", Delivery::None},
    {4, "signal_http_CreateImageCodeFail(int,std::string,std::string)", "", Delivery::None},
    {5, "signal_http_SendSMSIdentifyComdResultSucc()", "signal_SendSMSIdentifyComdResultSucc()", Delivery::Auto},
    {6, "signal_http_SendSMSIdentifyComdResultFail(int,std::string,std::string)",
     "signal_SendSMSIdentifyComdResultFail(int,std::string,std::string)", Delivery::Auto},
    {7, "signal_http_GetSigSucc(std::string)", "signal_GetSigSucc(std::string)", Delivery::Auto},
    {8, "signal_http_GetSigFail(int,std::string,std::string)", "signal_GetSigFail(int,std::string,std::string)",
     Delivery::Auto},
    {9, "signal_http_ThirdQQLoginSucc(std::string)", "signal_ThirdQQLoginSucc(std::string)", Delivery::Blocking},
    {10, "signal_http_ThirdQQLoginFail(int,std::string,std::string)",
     "signal_ThirdQQLoginFail(int,std::string,std::string)", Delivery::Blocking},
    {11, "signal_http_ThirdWeiBoLoginSucc(std::string)", "signal_ThirdWeiBoLoginSucc(std::string)", Delivery::Blocking},
    {12, "signal_http_ThirdWeiBoLoginFail(int,std::string,std::string)",
     "signal_ThirdWeiBoLoginFail(int,std::string,std::string)", Delivery::Blocking},
    {13, "signal_http_ThirdWeiXinLoginSucc(std::string)", "signal_ThirdWeiXinLoginSucc(std::string)",
     Delivery::Blocking},
    {14, "signal_http_ThirdWeiXinLoginFail(int,std::string,std::string)",
     "signal_ThirdWeiXinLoginFail(int,std::string,std::string)", Delivery::Blocking},
    {15, "signal_http_GetUserRoleSucc(int)", "signal_GetUserRoleSucc(int)", Delivery::Blocking},
    {16, "signal_http_GetUserRoleFail(int,std::string,std::string)",
     "signal_GetUserRoleFail(int,std::string,std::string)", Delivery::Blocking},
    {17, "signal_http_BindInternationalCodeSucc(std::vector<NetGateHelper::Bind_InternationalCode_Info>)",
     "signal_BindInternationalCodeSucc(std::vector<NetGateHelper::Bind_InternationalCode_Info>)", Delivery::Blocking},
    {18, "signal_http_BindInternationalCodeFailed(int,std::string,std::string)",
     "signal_BindInternationalCodeFailed(int,std::string,std::string)", Delivery::Blocking},
    {19, "signal_http_PhoneIsAvailableSucc(bool)", "signal_PhoneIsAvailableSucc(bool)", Delivery::Blocking},
    {20, "signal_http_PhoneIsAvailableFailed(int,std::string,std::string)",
     "signal_PhoneIsAvailableFailed(int,std::string,std::string)", Delivery::Blocking},
    {21, "signal_http_QueryByPhoneSucc(std::vector<NetGateHelper::Account_Info>)",
     "signal_QueryByPhoneSucc(std::vector<NetGateHelper::Account_Info>)", Delivery::Blocking},
    {22, "signal_http_QueryByPhoneFailed(int,std::string,std::string)",
     "signal_QueryByPhoneFailed(int,std::string,std::string)", Delivery::Blocking},
    {23, "signal_http_QQBindPhoneSucc(std::string)", "signal_QQBindPhoneSucc(std::string)", Delivery::Blocking},
    {24, "signal_http_QQBindPhoneFailed(int,std::string,std::string)",
     "signal_QQBindPhoneFailed(int,std::string,std::string)", Delivery::Blocking},
    {25, "signal_http_WeiBoBindPhoneSucc(std::string)", "signal_WeiBoBindPhoneSucc(std::string)", Delivery::Blocking},
    {26, "signal_http_WeiBoBindPhoneFailed(int,std::string,std::string)",
     "signal_WeiBoBindPhoneFailed(int,std::string,std::string)", Delivery::Blocking},
    {27, "signal_http_WeiXinBindPhoneSucc(std::string)", "signal_WeiXinBindPhoneSucc(std::string)", Delivery::Blocking},
    {28, "signal_http_WeiXinBindPhoneFailed(int,std::string,std::string)",
     "signal_WeiXinBindPhoneFailed(int,std::string,std::string)", Delivery::Blocking},
    {29, "signal_http_SelectAccountFailed(int,int,std::string,std::string)",
     "signal_SelectAccountFailed(int,int,std::string,std::string)", Delivery::Blocking},
    {30, "signal_http_QueryCurrentAccountBindingStatusSucc(int,std::string)",
     "signal_QueryCurrentAccountBindingStatusSucc(int,std::string)", Delivery::Blocking},
    {31, "signal_http_QueryCurrentAccountBindingStatusFailed(int,std::string,std::string)",
     "signal_QueryCurrentAccountBindingStatusFailed(int,std::string,std::string)", Delivery::Blocking},
    {32, "signal_http_ThirdFirstLoginFailed(int,int,std::string,std::string)",
     "signal_ThirdFirstLoginFailed(int,int,std::string,std::string)", Delivery::Blocking},
    {33, "signal_http_AccountLoginMultipleAccount(int,std::vector<NetGateHelper::Account_Info>)",
     "signal_AccountLoginMultipleAccount(int,std::vector<NetGateHelper::Account_Info>)", Delivery::Blocking},
    {34, "signal_http_PhoneLoginMotifyAccount(int,int,std::vector<NetGateHelper::Account_Info>)",
     "signal_PhoneLoginMultipleAccount(int,int,std::vector<NetGateHelper::Account_Info>)", Delivery::Blocking},
    {35, "signal_http_PhoneBindSucc()", "signal_BindPhoneSucc()", Delivery::Blocking},
    {36, "signal_http_PhoneBindFailed(int,std::string,std::string)",
     "signal_BindPhoneFailed(int,std::string,std::string)", Delivery::Blocking},
    {37, "signal_http_GetLiveClassroomChatroomIdSucc(NetGateHelper::User_Live_Classroom_Data)",
     "signal_GetLiveClassroomChatroomIdSucc(NetGateHelper::User_Live_Classroom_Data)", Delivery::Blocking},
    {38, "signal_http_GetLiveClassroomChatroomIdFail(int,std::string,std::string)",
     "signal_GetLiveClassroomChatroomIdFail(int,std::string,std::string)", Delivery::Blocking},
    {39, "signal_http_RequestTeacherClassSucc(int,std::vector<NetGateHelper::Course_Info>)",
     "signal_RequestTeacherClassSucc(int,std::vector<NetGateHelper::Course_Info>)", Delivery::Blocking},
    {40, "signal_http_RequestTeacherClassFail(int,std::string,std::string)",
     "signal_RequestTeacherClassFail(int,std::string,std::string)", Delivery::Blocking},
    {41, "signal_http_RequestStudentClassSucc(int,std::vector<NetGateHelper::Course_Info>)",
     "signal_RequestStudentClassSucc(int,std::vector<NetGateHelper::Course_Info>)", Delivery::Blocking},
    {42, "signal_http_RequestStudentClassFail(int,std::string,std::string)",
     "signal_RequestStudentClassFail(int,std::string,std::string)", Delivery::Blocking},
    {43,
     "signal_http_GetTeacherClassDetailSucc(NetGateHelper::Course_Info,std::vector<NetGateHelper::User_Chapter_Info>)",
     "signal_GetTeacherClassDetailSucc(NetGateHelper::Course_Info,std::vector<NetGateHelper::User_Chapter_Info>)",
     Delivery::Blocking},
    {44, "signal_http_GetTeacherClassDetailFailed(int,std::string,std::string)",
     "signal_GetTeacherClassDetailFailed(int,std::string,std::string)", Delivery::Blocking},
    {45,
     "signal_http_GetStudentClassDetailSucc(NetGateHelper::Course_Info,std::vector<NetGateHelper::User_Chapter_Info>)",
     "signal_GetStudentClassDetailSucc(NetGateHelper::Course_Info,std::vector<NetGateHelper::User_Chapter_Info>)",
     Delivery::Blocking},
    {46, "signal_http_GetStudentClassDetailFailed(int,std::string,std::string)",
     "signal_GetStudentClassDetailFailed(int,std::string,std::string)", Delivery::Blocking},
    {47, "signal_http_GetChapterInfoSucc(std::vector<NetGateHelper::User_Chapter_Info>)",
     "signal_GetChapterInfoSucc(std::vector<NetGateHelper::User_Chapter_Info>)", Delivery::Blocking},
    {48, "signal_http_GetChapterInfoFailed(int,std::string,std::string)",
     "signal_GetChapterInfoFailed(int,std::string,std::string)", Delivery::Blocking},
    {49, "signal_http_ModPersonalInfoSucc(std::string)", "signal_ModPersonalInfoSucc(std::string)", Delivery::Blocking},
    {50, "signal_http_ModPersonalInfoFailed(int,std::string,std::string)",
     "signal_ModPersonalInfoFailed(int,std::string,std::string)", Delivery::Auto},
    {51, "signal_http_TeacherClickStartClassSucc()", "signal_TeacherClickStartClassSucc()", Delivery::Blocking},
    {52, "signal_http_TeacherClickStartClassFail(int,std::string,std::string)",
     "signal_TeacherClickStartClassFail(int,std::string,std::string)", Delivery::Auto},
    {53, "signal_http_TeacherClickStopClassSucc()", "signal_TeacherClickStopClassSucc()", Delivery::Blocking},
    {54, "signal_http_TeacherClickStopClassFail(int,std::string,std::string)",
     "signal_TeacherClickStopClassFail(int,std::string,std::string)", Delivery::Auto},
    {55, "signal_http_CancelMuteSucc()", "signal_CancelMuteSucc()", Delivery::Blocking},
    {56, "signal_http_CancelMuteFail(int,std::string,std::string)",
     "signal_CancelMuteFail(int,std::string,std::string)", Delivery::Blocking},
    {57, "signal_http_ActivateMuteSucc()", "signal_ActivateMuteSucc()", Delivery::Blocking},
    {58, "signal_http_ActivateMuteFail(int,std::string,std::string)",
     "signal_ActivateMuteFail(int,std::string,std::string)", Delivery::Blocking},
    {59, "signal_http_ModifyChatroomAnnouncementSucc()", "signal_ModifyChatroomAnnouncementSucc()", Delivery::Blocking},
    {60, "signal_http_ModifyChatroomAnnouncementFailed(int,std::string,std::string)",
     "signal_ModifyChatroomAnnouncementFailed(int,std::string,std::string)", Delivery::Blocking},
    {61, "signal_http_AddOrModifyUserTagSucc()", "signal_AddOrModifyUserTagSucc()", Delivery::Blocking},
    {62, "signal_http_AddOrModifyUserTagFail(int,std::string,std::string)",
     "signal_AddOrModifyUserTagFail(int,std::string,std::string)", Delivery::Blocking},
    {63, "signal_http_BatchQueryUserTagSucc(std::map<std::string, NetGateHelper::User_Tag_Info>)",
     "signal_BatchQueryUserTagSucc(std::map<std::string, NetGateHelper::User_Tag_Info>)", Delivery::Blocking},
    {64, "signal_http_BatchQueryUserTagFail(int,std::string,std::string)",
     "signal_BatchQueryUserTagFail(int,std::string,std::string)", Delivery::Blocking},
    {65, "signal_http_SingleQueryUserTagSucc(NetGateHelper::User_Tag_Info)", "", Delivery::None},
    {66, "signal_http_SingleQueryUserTagFail(int,std::string,std::string)", "", Delivery::None},
    {67, "signal_http_UpdateFunctionConfigSucc(NetGateHelper::Function_Config_Info)",
     "signal_UpdateFunctionConfigSucc(NetGateHelper::Function_Config_Info)", Delivery::Blocking},
    {68, "signal_http_UpdateFunctionConfigFailed(int,std::string,std::string)",
     "signal_UpdateFunctionConfigFailed(int,std::string,std::string)", Delivery::Blocking},
    {69, "signal_http_GetOthersInfoSucc(NetGateHelper::User_Base_Data)",
     "signal_GetOthersInfoSucc(NetGateHelper::User_Base_Data)", Delivery::Blocking},
    {70, "signal_http_GetOthersInfoFailed(int,std::string,std::string)",
     "signal_GetOthersInfoFailed(int,std::string,std::string)", Delivery::Blocking},
    {71, "signal_http_SuggestSucc()", "signal_SuggestSucc()", Delivery::Auto},
    {72, "signal_http_SuggestFail(int,std::string,std::string)", "signal_SuggestFail(int,std::string,std::string)",
     Delivery::Auto},
    {73, "signal_http_SendFlowerImSucc()", "signal_SendFlowerImSucc()", Delivery::Blocking},
    {74, "signal_http_SendFlowerImFailed(int,std::string,std::string)",
     "signal_SendFlowerImFailed(int,std::string,std::string)", Delivery::Blocking},
    {75, "signal_http_GetPublishTypeFromServerSucc(NetGateHelper::PublishType)",
     "signal_GetPublishTypeFromServerSucc(NetGateHelper::PublishType)", Delivery::Blocking},
    {76, "signal_http_GetPublishTypeFromServerFail(int,std::string,std::string)",
     "signal_GetPublishTypeFromServerFail(int,std::string,std::string)", Delivery::Auto},
    {77, "signal_http_RaiseHandSucc(std::vector<NetGateHelper::Raise_Hand_Info>)",
     "signal_RaiseHandSucc(std::vector<NetGateHelper::Raise_Hand_Info>)", Delivery::Blocking},
    {78, "signal_http_RaiseHandFailed(int,std::string,std::string)",
     "signal_RaiseHandFailed(int,std::string,std::string)", Delivery::Blocking},
    {79, "signal_http_AgreeInChannelSucc(std::vector<NetGateHelper::Raise_Hand_Info>)",
     "signal_AgreeInChannelSucc(std::vector<NetGateHelper::Raise_Hand_Info>)", Delivery::Blocking},
    {80, "signal_http_AgreeInChannelFailed(int,std::string,std::string)",
     "signal_AgreeInChannelFailed(int,std::string,std::string)", Delivery::Blocking},
    {81, "signal_http_OutChannelSucc(std::vector<NetGateHelper::Raise_Hand_Info>)",
     "signal_OutChannelSucc(std::vector<NetGateHelper::Raise_Hand_Info>)", Delivery::Blocking},
    {82, "signal_http_OutChannelFailed(int,std::string,std::string)",
     "signal_OutChannelFailed(int,std::string,std::string)", Delivery::Blocking},
    {83, "signal_http_KickStudentSucc(std::vector<NetGateHelper::Raise_Hand_Info>)",
     "signal_KickStudentSucc(std::vector<NetGateHelper::Raise_Hand_Info>)", Delivery::Blocking},
    {84, "signal_http_KickStudentFailed(int,std::string,std::string)",
     "signal_KickStudentFailed(int,std::string,std::string)", Delivery::Blocking},
    {85, "signal_http_InviteStudentSucc(std::vector<NetGateHelper::Raise_Hand_Info>)",
     "signal_InviteStudentSucc(std::vector<NetGateHelper::Raise_Hand_Info>)", Delivery::Blocking},
    {86, "signal_http_InviteStudentFailed(int,std::string,std::string)",
     "signal_InviteStudentFailed(int,std::string,std::string)", Delivery::Blocking},
    {87, "signal_http_StudentSendPushSucResponseSuc(std::vector<NetGateHelper::Raise_Hand_Info>)",
     "signal_StudentSendPushSucResponseSuc(std::vector<NetGateHelper::Raise_Hand_Info>)", Delivery::Blocking},
    {88, "signal_http_StudentSendPushSucResponseFailed(int,std::string,std::string)",
     "signal_StudentSendPushSucResponseFail(int,std::string,std::string)", Delivery::Blocking},
    {89, "signal_http_StudentSendPushFailSucc(NetGateHelper::StudentWheat_Result)",
     "signal_StudentSendPushFailSucc(NetGateHelper::StudentWheat_Result)", Delivery::Blocking},
    {90, "signal_http_StudentSendPushFailFailed(NetGateHelper::StudentWheat_Result)",
     "signal_StudentSendPushFailFailed(NetGateHelper::StudentWheat_Result)", Delivery::Blocking},
    {91, "signal_http_StudentAgreeWheatInviteSucc(NetGateHelper::StudentWheat_Result)",
     "signal_StudentAgreeWheatInviteSucc(NetGateHelper::StudentWheat_Result)", Delivery::Blocking},
    {92, "signal_http_StudentAgreeWheatInviteFailed(NetGateHelper::StudentWheat_Result)",
     "signal_StudentAgreeWheatInviteFailed(NetGateHelper::StudentWheat_Result)", Delivery::Blocking},
    {93, "signal_http_StudentRefuseWheatInviteSucc(NetGateHelper::StudentWheat_Result)",
     "signal_StudentRefuseWheatInviteSucc(NetGateHelper::StudentWheat_Result)", Delivery::Blocking},
    {94, "signal_http_StudentRefuseWheatInviteFailed(NetGateHelper::StudentWheat_Result)",
     "signal_StudentRefuseWheatInviteFailed(NetGateHelper::StudentWheat_Result)", Delivery::Blocking},
    {95, "signal_http_QueryRaiseHandListSucc(std::vector<NetGateHelper::Raise_Hand_Info>)",
     "signal_QueryRaiseHandListSucc(std::vector<NetGateHelper::Raise_Hand_Info>)", Delivery::Blocking},
    {96, "signal_http_QueryRaiseHandListFailed(int,std::string,std::string)",
     "signal_QueryRaiseHandListFailed(int,std::string,std::string)", Delivery::Blocking},
    {97, "signal_http_GetCateInfoSucc(std::vector<NetGateHelper::CATE_INFO>)",
     "signal_GetCateInfoSucc(std::vector<NetGateHelper::CATE_INFO>)", Delivery::Blocking},
    {98, "signal_http_GetCateInfoFailed(int,std::string,std::string)",
     "signal_GetCateInfoFailed(int,std::string,std::string)", Delivery::Blocking},
    {99, "signal_http_GetTeachQualitySucc(int,const std::vector<NetGateHelper::Course_Info>&)",
     "signal_GetTeachQualitySucc(int,std::vector<NetGateHelper::Course_Info>)", Delivery::Blocking},
    {100, "signal_http_GetTeachQualityFailed(int,std::string,std::string)",
     "signal_GetTeachQualityFailed(int,std::string,std::string)", Delivery::Blocking},
    {101, "signal_http_SendErrorLogSucc()", "Signal_SendErrorLogSucc()", Delivery::Blocking},
    {102, "signal_http_SendErrorLogFailed(int,std::string,std::string)",
     "Signal_SendErrorLogFailed(int,std::string,std::string)", Delivery::Blocking},
    {103, "signal_http_AddListenRecordSucc()", "signal_AddListenRecordSucc()", Delivery::Blocking},
    {104, "signal_http_AddListenRecordFailed(int,std::string,std::string)",
     "signal_AddListenRecordFailed(int,std::string,std::string)", Delivery::Blocking},
    {105, "signal_http_QueryListenRecordSucc(int,std::vector<NetGateHelper::History_Info>)",
     "signal_QueryListenRecordSucc(int,std::vector<NetGateHelper::History_Info>)", Delivery::Blocking},
    {106, "signal_http_QueryListenRecordFailed(int,std::string,std::string)",
     "signal_QueryListenRecordFailed(int,std::string,std::string)", Delivery::Blocking},
    {107, "signal_http_GetChatRoomInfoSucc(NetGateHelper::ChatRoom_Info)", "", Delivery::None},
    {108, "signal_http_GetChatRoomInfoFailed(int,std::string,std::string)", "", Delivery::None},
    {109, "signal_http_GetTeacherPersonalInfoSucc(NetGateHelper::User_Base_Data)",
     "signal_GetTeacherPersonalInfoSucc(NetGateHelper::User_Base_Data)", Delivery::Blocking},
    {110, "signal_http_GetTeacherPersonalInfoFailed(int,std::string,std::string)",
     "signal_GetTeacherPersonalInfoFailed(int,std::string,std::string)", Delivery::Blocking},
    {111, "signal_http_ModOtherInfoSucc(NetGateHelper::UserOther_Info&)",
     "signal_ModOtherInfoSucc(NetGateHelper::UserOther_Info&)", Delivery::Blocking},
    {112, "signal_http_ModOtherInfoFailed(int,std::string,std::string)",
     "signal_ModOtherInfoFailed(int,std::string,std::string)", Delivery::Auto},
    {113, "signal_http_QueryHotCourseSucc(std::list<NetGateHelper::Course_Link>)",
     "signal_QueryHotCourseSucc(std::list<NetGateHelper::Course_Link>)", Delivery::Blocking},
    {114, "signal_http_QueryHotCourseFail(int,std::string,std::string)",
     "signal_QueryHotCourseFail(int,std::string,std::string)", Delivery::Blocking},
    {115, "signal_http_GetUserInfoSucc(const NetGateHelper::User_Base_Data&)",
     "signal_GetUserInfoSucc(const NetGateHelper::User_Base_Data&)", Delivery::Blocking},
    {116, "signal_http_GetUserInfoFailed(int,std::string,std::string)",
     "signal_GetUserInfoFailed(int,std::string,std::string)", Delivery::Blocking},
    {117, "signal_http_RemoveClassFailed(std::string,std::string)",
     "signal_RemoveStudentClassFailed(std::string,std::string)", Delivery::Auto},
    {118, "signal_http_RemoveClassSucc()", "signal_RemoveStudentClassSucc()", Delivery::Blocking},
    {119, "signal_http_GetStudentPublicClassSucc(NetGateHelper::Course_Result)",
     "signal_GetStudentPublicClassSucc(NetGateHelper::Course_Result)", Delivery::Blocking},
    {120, "signal_http_GetStudentPublicClassFailed(int,std::string,std::string)",
     "signal_GetStudentPublicClassFailed(int,std::string,std::string)", Delivery::Auto},
    {121, "signal_http_SignUpPublicClassSucc()", "signal_SignUpPublicClassSucc()", Delivery::Blocking},
    {122, "signal_http_SignUpPublicClassFailed(std::string,std::string,int)",
     "signal_SignUpPublicClassFailed(std::string,std::string,int)", Delivery::Blocking},
    {123, "signal_http_ReqMsgFilterConfig(const NetGateHelper::RspMsgFilterConfig&)",
     "signal_ReqMsgFilterConfig(NetGateHelper::RspMsgFilterConfig&)", Delivery::Blocking},
    {124, "signal_http_DisableAccount(std::string)", "signal_DisableAccount(std::string)", Delivery::Blocking},
};

QByteArray normalized(const char *signature)
{
    return QMetaObject::normalizedSignature(signature);
}

const SignalForward *forwardTo(const QByteArray &facadeSignal)
{
    for (int i = 0; i < kSignalForwardCount; ++i) {
        if (normalized(kSignalForwards[i].facadeSignal) == facadeSignal)
            return &kSignalForwards[i];
    }
    return nullptr;
}

} // namespace

class TestNetGateFacade : public QObject
{
    Q_OBJECT

private slots:
    void signalsAreDeclaredInOrder()
    {
        QList<QByteArray> declared;
        const QMetaObject &meta = NetGate::staticMetaObject;
        for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
            if (meta.method(i).methodType() == QMetaMethod::Signal)
                declared << meta.method(i).methodSignature();
        }
        QCOMPARE(declared.size(), int(std::size(kExpected)));
        for (const ExpectedSignal &expected : kExpected) {
            QCOMPARE(expected.declaration, int(&expected - kExpected) + 1);
            QCOMPARE(declared.at(expected.declaration - 1), normalized(expected.facadeSignal));
        }
    }

    void everyResultIsForwardedWithItsDelivery()
    {
        NetGate gate;
        CThreadManageObj *pool = CThreadManageObj::GetInstance();
        int forwarded = 0;
        for (const ExpectedSignal &expected : kExpected) {
            const QByteArray facadeSignal = normalized(expected.facadeSignal);
            const SignalForward *forward = forwardTo(facadeSignal);
            if (expected.delivery == Delivery::None) {
                QVERIFY2(forward == nullptr, facadeSignal.constData());
                continue;
            }
            QVERIFY2(forward != nullptr, facadeSignal.constData());
            QCOMPARE(normalized(forward->poolSignal), normalized(expected.poolSignal));
            QCOMPARE(forward->blocking, expected.delivery == Delivery::Blocking);
            const int index = pool->metaObject()->indexOfSignal(normalized(expected.poolSignal).constData());
            QVERIFY2(index >= 0, expected.poolSignal);
            // Disconnecting tells whether the pool signal reached this facade.
            QVERIFY2(QObject::disconnect(pool, pool->metaObject()->method(index), &gate, QMetaMethod()),
                     expected.poolSignal);
            ++forwarded;
        }
        QCOMPARE(forwarded, 118);
        QCOMPARE(kSignalForwardCount, 118);
    }

    void poolDeclaresEveryResultSignal()
    {
        const QMetaObject &meta = CThreadManageObj::staticMetaObject;
        int signalCount = 0;
        for (int i = meta.methodOffset(); i < meta.methodCount(); ++i)
            signalCount += meta.method(i).methodType() == QMetaMethod::Signal ? 1 : 0;
        QCOMPARE(signalCount, 134);
    }

    void queuedArgumentTypesAreRegistered()
    {
        NetGate gate;
        for (const char *name : {"std::string", "User_Info", "User_Base_Data", "NetGateHelper::User_Base_Data"})
            QVERIFY2(QMetaType::type(name) != QMetaType::UnknownType, name);
    }
};

QTEST_GUILESS_MAIN(TestNetGateFacade)
#include "tst_net_gate_facade.moc"
