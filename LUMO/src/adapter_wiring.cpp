// Creation, wiring and release of the three facades that exist from start-up
// (web API, home window) or from sign-in (IM). Each facade's rows follow one
// naming rule, signal_<X> to slot_<X>; the rows that break it are marked.

#include <lumo_shell/main_apapter.h>

#include <lumo_shell/built_in_version.h>

#include "classroom/class_seat.h"

#include <home_frame/home_frame.h>
#include <journal_core/journal_core.h>
#include <msg_bridge/msg_bridge.h>
#include <net_gate/net_gate.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>

namespace {

// Every connection of the facade's signals, to any receiver.
void disconnectAll(QObject *facade)
{
    // Passing null for the signal, the receiver and the method makes each of them a wildcard, so
    // only the sender is named, and it must not be null; the callers here check that first.
    // Connections in which the facade is the receiver stay until it is destroyed. Callbacks handed
    // over as plain functions are not connections and are untouched too.
    QObject::disconnect(facade, nullptr, nullptr, nullptr);
}

// What came of a request sent at the end.
enum class EndAnswer { Done, Failed, None };

// Runs the event loop until the school's answer to `request` (its success or
// its failure) reaches the GUI thread, or `boundMs` have passed. The
// adapter's own slots take nothing then: the client is being torn down.
EndAnswer awaitAnswerOf(NetGate *net, class_seat::Request request, int boundMs)
{
    // With no time left there is nothing to wait for, so the caller gets None just as it does when
    // the bound runs out. It checks the time itself before each send, but a request already on its
    // way comes here without that check and may bring zero or a negative bound.
    if (boundMs <= 0)
        return EndAnswer::None;
    // The nested loop handles every kind of event, user input included, so other code can run
    // before this function returns. The loop object is also the context of every connection made
    // below. When it goes out of scope those connections go with it, so an answer that comes late
    // cannot reach the lambdas, which hold references to locals that no longer exist.
    QEventLoop wait;
    QTimer bound;
    bound.setSingleShot(true);
    QObject::connect(&bound, &QTimer::timeout, &wait, &QEventLoop::quit);
    // None is the value that remains if the timer ends the wait, because the timeout only quits
    // the loop and writes nothing. An answer handled in the same pass as the timeout is therefore
    // still returned.
    EndAnswer answer = EndAnswer::None;
    const auto done = [&wait, &answer] {
        answer = EndAnswer::Done;
        wait.quit();
    };
    const auto failed = [&wait, &answer] {
        answer = EndAnswer::Failed;
        wait.quit();
    };
    using class_seat::Request;
    // Each request is recognised only by its own pair of signals; no id is compared. The caller
    // therefore has to keep to one request at a time, or an answer to another request of the same
    // kind would end this wait. There is no default case: a kind without a case connects nothing,
    // runs out the whole bound and comes back as None.
    switch (request) {
    case Request::RaiseHand:
        QObject::connect(net, &NetGate::signal_http_RaiseHandSucc, &wait, done);
        QObject::connect(net, &NetGate::signal_http_RaiseHandFailed, &wait, failed);
        break;
    case Request::OutChannel:
        QObject::connect(net, &NetGate::signal_http_OutChannelSucc, &wait, done);
        // 4001: the school holds nothing of his to take off.
        QObject::connect(net, &NetGate::signal_http_OutChannelFailed, &wait,
                         [done, failed](int errCode, const std::string &, const std::string &) {
                             // Counting this code as Done stops the caller's repetition. An
                             // out-channel is the one request that is sent again after a failure,
                             // so as Failed it would go out every 200 ms or so, with the same
                             // reply, until the time is used up.
                             if (errCode == 4001)
                                 done();
                             else
                                 failed();
                         });
        break;
    case Request::InChannel:
        QObject::connect(net, &NetGate::signal_http_StudentSendPushSucResponseSuc, &wait, done);
        QObject::connect(net, &NetGate::signal_http_StudentSendPushSucResponseFailed, &wait, failed);
        break;
    case Request::PushFail:
        QObject::connect(net, &NetGate::signal_http_StudentSendPushFailSucc, &wait, done);
        QObject::connect(net, &NetGate::signal_http_StudentSendPushFailFailed, &wait, failed);
        break;
    case Request::AcceptInvite:
        QObject::connect(net, &NetGate::signal_http_StudentAgreeWheatInviteSucc, &wait, done);
        QObject::connect(net, &NetGate::signal_http_StudentAgreeWheatInviteFailed, &wait, failed);
        break;
    case Request::RejectInvite:
        QObject::connect(net, &NetGate::signal_http_StudentRefuseWheatInviteSucc, &wait, done);
        QObject::connect(net, &NetGate::signal_http_StudentRefuseWheatInviteFailed, &wait, failed);
        break;
    }
    // The timer starts only once the signals are connected, and nothing between the connects and
    // exec() runs the event loop. An answer delivered through this thread's loop thus finds its
    // lambda in place, and the bound is spent on waiting alone.
    bound.start(boundMs);
    wait.exec();
    return answer;
}

// Runs the event loop for `ms`: a request that failed at once (a refused
// connection) goes again after a breath, not in a loop that fills the bound.
void pauseFor(int ms)
{
    // The caller passes the smaller of the time left and the pause. The time left is read again
    // for that call, so it can have dropped to zero or below since the caller's own check; then
    // there is no pause at all.
    if (ms <= 0)
        return;
    QEventLoop wait;
    // The loop is given as the context object, so the timer's call is tied to it and cannot quit a
    // loop that is already gone.
    QTimer::singleShot(ms, &wait, &QEventLoop::quit);
    wait.exec();
}

// Between two tries of a request the school must still hear at the end.
constexpr int kEndRetryPauseMs = 200;

// What the school must still hear when the client ends: what takes him off.
// An ask or a report that failed then is not asked again (the out-channel
// takes back whatever it left), nor a refusal, whose answer may be lost
// after the school took it.
bool owedAtTheEnd(class_seat::Request request)
{
    // Asked only after an answer that says failed. An out-channel that gets no answer within its
    // wait is not repeated, even though it is owed.
    return request == class_seat::Request::OutChannel;
}

} // namespace

// Builds the web facade once and connects its answers to the adapter's slots. The early return
// matters for more than the allocation: connect() does not look for duplicates, so running the
// list twice on one facade would call every slot twice per answer. The facade gets no parent, so
// it lives until UserCenterAdaDestruction deletes it; after that this method can build a new one.
void MainApapter::UserCenterAdaConstruction()
{
    JLOG_TRACE("MainApapter::UserCenterAdaConstruction begin...");
    if (m_pUserCenterAdapter != nullptr)
        return;
    m_pUserCenterAdapter = new NetGate;
    // Set ahead of the connections and of any request, so the facade has its version before it is
    // put to work.
    m_pUserCenterAdapter->SetCurVersion(lumo_shell::kBuiltInVersion);
    NetGate *net = m_pUserCenterAdapter;
    // No connection type is given, so Qt decides at each emission: the slot runs inside the
    // emitting call when that happens on the adapter's thread, and is queued otherwise. The video
    // facade differs, since connectStreamResident asks for queued delivery throughout. Signal and
    // slot are given as member pointers, so a pair whose arguments do not fit fails to compile
    // instead of failing at run time.
    connect(net, &NetGate::signal_http_CheckLoginFailed, this, &MainApapter::slot_http_CheckLoginFailed);
    connect(net, &NetGate::signal_http_CheckLoginSucc, this, &MainApapter::slot_http_CheckLoginSucc);
    connect(net, &NetGate::signal_http_SendSMSIdentifyComdResultSucc, this,
            &MainApapter::slot_http_SendSMSIdentifyComdResultSucc);
    connect(net, &NetGate::signal_http_SendSMSIdentifyComdResultFail, this,
            &MainApapter::slot_http_SendSMSIdentifyComdResultFail);
    connect(net, &NetGate::signal_http_GetSigSucc, this, &MainApapter::slot_http_GetSigSucc);
    connect(net, &NetGate::signal_http_GetSigFail, this, &MainApapter::slot_http_GetSigFail);
    connect(net, &NetGate::signal_http_ThirdQQLoginSucc, this, &MainApapter::slot_http_ThirdQQLoginSucc);
    connect(net, &NetGate::signal_http_ThirdQQLoginFail, this, &MainApapter::slot_http_ThirdQQLoginFail);
    connect(net, &NetGate::signal_http_ThirdWeiBoLoginSucc, this, &MainApapter::slot_http_ThirdWeiBoLoginSucc);
    connect(net, &NetGate::signal_http_ThirdWeiBoLoginFail, this, &MainApapter::slot_http_ThirdWeiBoLoginFail);
    connect(net, &NetGate::signal_http_ThirdWeiXinLoginSucc, this, &MainApapter::slot_http_ThirdWeiXinLoginSucc);
    connect(net, &NetGate::signal_http_ThirdWeiXinLoginFail, this, &MainApapter::slot_http_ThirdWeiXinLoginFail);
    connect(net, &NetGate::signal_http_GetUserRoleSucc, this, &MainApapter::slot_http_GetUserRoleSucc);
    connect(net, &NetGate::signal_http_GetUserRoleFail, this, &MainApapter::slot_http_GetUserRoleFail);
    connect(net, &NetGate::signal_http_PhoneIsAvailableSucc, this, &MainApapter::slot_http_PhoneIsAvailableSucc);
    connect(net, &NetGate::signal_http_PhoneIsAvailableFailed, this, &MainApapter::slot_http_PhoneIsAvailableFailed);
    connect(net, &NetGate::signal_http_QueryByPhoneSucc, this, &MainApapter::slot_http_QueryByPhoneSucc);
    connect(net, &NetGate::signal_http_QueryByPhoneFailed, this, &MainApapter::slot_http_QueryByPhoneFailed);
    connect(net, &NetGate::signal_http_QQBindPhoneSucc, this, &MainApapter::slot_http_QQBindPhoneSucc);
    connect(net, &NetGate::signal_http_QQBindPhoneFailed, this, &MainApapter::slot_http_QQBindPhoneFailed);
    connect(net, &NetGate::signal_http_WeiBoBindPhoneSucc, this, &MainApapter::slot_http_WeiBoBindPhoneSucc);
    connect(net, &NetGate::signal_http_WeiBoBindPhoneFailed, this, &MainApapter::slot_http_WeiBoBindPhoneFailed);
    connect(net, &NetGate::signal_http_WeiXinBindPhoneSucc, this, &MainApapter::slot_http_WeiXinBindPhoneSucc);
    connect(net, &NetGate::signal_http_WeiXinBindPhoneFailed, this, &MainApapter::slot_http_WeiXinBindPhoneFailed);
    connect(net, &NetGate::signal_http_SelectAccountFailed, this, &MainApapter::slot_http_SelectAccountFailed);
    connect(net, &NetGate::signal_http_QueryCurrentAccountBindingStatusSucc, this,
            &MainApapter::slot_http_QueryCurrentAccountBindingStatusSucc);
    connect(net, &NetGate::signal_http_QueryCurrentAccountBindingStatusFailed, this,
            &MainApapter::slot_http_QueryCurrentAccountBindingStatusFailed);
    connect(net, &NetGate::signal_http_ThirdFirstLoginFailed, this, &MainApapter::slot_http_ThirdFirstLoginFailed);
    connect(net, &NetGate::signal_http_AccountLoginMultipleAccount, this,
            &MainApapter::slot_http_AccountLoginMultipleAccount);
    connect(net, &NetGate::signal_http_PhoneBindSucc, this, &MainApapter::slot_http_PhoneBindSucc);
    connect(net, &NetGate::signal_http_PhoneBindFailed, this, &MainApapter::slot_http_PhoneBindFailed);
    connect(net, &NetGate::signal_http_PhoneLoginMotifyAccount, this, &MainApapter::slot_http_PhoneLoginMotifyAccount);
    connect(net, &NetGate::signal_http_DisableAccount, this, &MainApapter::slot_http_DisableAccount);
    connect(net, &NetGate::signal_http_GetChapterInfoSucc, this, &MainApapter::slot_http_GetChapterInfoSucc);
    connect(net, &NetGate::signal_http_GetChapterInfoFailed, this, &MainApapter::slot_http_GetChapterInfoFailed);
    // Irregular: the slot is named after the chapter list it shows.
    connect(net, &NetGate::signal_http_GetStudentClassDetailSucc, this,
            &MainApapter::slot_http_GetUserStuChapterInfoSucc);
    connect(net, &NetGate::signal_http_GetStudentClassDetailFailed, this,
            &MainApapter::slot_http_GetUserStuChapterInfoFail);
    connect(net, &NetGate::signal_http_RequestStudentClassSucc, this, &MainApapter::slot_http_RequestStudentClassSucc);
    connect(net, &NetGate::signal_http_RequestStudentClassFail, this, &MainApapter::slot_http_RequestStudentClassFail);
    connect(net, &NetGate::signal_http_QueryHotCourseSucc, this, &MainApapter::slot_http_QueryHotCourseSucc);
    connect(net, &NetGate::signal_http_QueryHotCourseFail, this, &MainApapter::slot_http_QueryHotCourseFail);
    connect(net, &NetGate::signal_http_RemoveClassFailed, this, &MainApapter::slot_http_RemoveClassFailed);
    connect(net, &NetGate::signal_http_RemoveClassSucc, this, &MainApapter::slot_http_RemoveClassSucc);
    connect(net, &NetGate::signal_http_GetStudentPublicClassSucc, this,
            &MainApapter::slot_http_GetStudentPublicClassSucc);
    connect(net, &NetGate::signal_http_GetStudentPublicClassFailed, this,
            &MainApapter::slot_http_GetStudentPublicClassFailed);
    connect(net, &NetGate::signal_http_SignUpPublicClassSucc, this, &MainApapter::slot_http_SignUpPublicClassSucc);
    connect(net, &NetGate::signal_http_SignUpPublicClassFailed, this, &MainApapter::slot_http_SignUpPublicClassFailed);
    connect(net, &NetGate::signal_http_GetLiveClassroomChatroomIdSucc, this,
            &MainApapter::slot_http_GetLiveClassroomChatroomIdSucc);
    connect(net, &NetGate::signal_http_GetLiveClassroomChatroomIdFail, this,
            &MainApapter::slot_http_GetLiveClassroomChatroomIdFail);
    connect(net, &NetGate::signal_http_CancelMuteSucc, this, &MainApapter::slot_http_CancelMuteSucc);
    connect(net, &NetGate::signal_http_CancelMuteFail, this, &MainApapter::slot_http_CancelMuteFail);
    connect(net, &NetGate::signal_http_ActivateMuteSucc, this, &MainApapter::slot_http_ActivateMuteSucc);
    connect(net, &NetGate::signal_http_ActivateMuteFail, this, &MainApapter::slot_http_ActivateMuteFail);
    connect(net, &NetGate::signal_http_GetChatRoomInfoSucc, this, &MainApapter::slot_http_GetChatRoomInfoSucc);
    connect(net, &NetGate::signal_http_GetChatRoomInfoFailed, this, &MainApapter::slot_http_GetChatRoomInfoFailed);
    connect(net, &NetGate::signal_http_ModifyChatroomAnnouncementSucc, this,
            &MainApapter::slot_http_ModifyChatroomAnnouncementSucc);
    connect(net, &NetGate::signal_http_ModifyChatroomAnnouncementFailed, this,
            &MainApapter::slot_http_ModifyChatroomAnnouncementFailed);
    connect(net, &NetGate::signal_http_ReqMsgFilterConfig, this, &MainApapter::slot_http_ReqMsgFilterConfig);
    // Both outcomes must stay connected, because each slot takes one off m_classStateReadsOut for
    // a read sent by readClassState. For example, one read raises the count from 0 to 1 and its
    // success or failure brings it back to 0. If one outcome were not delivered, the count would
    // stay at 1, readClassStateAgain would return early each time, and a later answer to the
    // refresh would be taken for that read.
    connect(net, &NetGate::signal_http_GetPublishTypeFromServerSucc, this,
            &MainApapter::slot_http_GetPublishTypeFromServerSucc);
    connect(net, &NetGate::signal_http_GetPublishTypeFromServerFail, this,
            &MainApapter::slot_http_GetPublishTypeFromServerFail);
    connect(net, &NetGate::signal_http_QueryRaiseHandListSucc, this, &MainApapter::slot_http_QueryRaiseHandListSucc);
    connect(net, &NetGate::signal_http_QueryRaiseHandListFailed, this,
            &MainApapter::slot_http_QueryRaiseHandListFailed);
    // This pair and the out-channel, push and invitation pairs below are also what awaitAnswerOf
    // listens to during teardown. Qt calls the slots of a signal in the order they were connected,
    // so on the same thread the adapter's slot runs first and the lambda that ends the wait runs
    // after it.
    connect(net, &NetGate::signal_http_RaiseHandSucc, this, &MainApapter::slot_http_RaiseHandSucc);
    connect(net, &NetGate::signal_http_RaiseHandFailed, this, &MainApapter::slot_http_RaiseHandFailed);
    connect(net, &NetGate::signal_http_AgreeInChannelSucc, this, &MainApapter::slot_http_AgreeInChannelSucc);
    connect(net, &NetGate::signal_http_AgreeInChannelFailed, this, &MainApapter::slot_http_AgreeInChannelFailed);
    connect(net, &NetGate::signal_http_OutChannelSucc, this, &MainApapter::slot_http_OutChannelSucc);
    connect(net, &NetGate::signal_http_OutChannelFailed, this, &MainApapter::slot_http_OutChannelFailed);
    connect(net, &NetGate::signal_http_KickStudentSucc, this, &MainApapter::slot_http_KickStudentSucc);
    connect(net, &NetGate::signal_http_KickStudentFailed, this, &MainApapter::slot_http_KickStudentFailed);
    connect(net, &NetGate::signal_http_InviteStudentSucc, this, &MainApapter::slot_http_InviteStudentSucc);
    connect(net, &NetGate::signal_http_InviteStudentFailed, this, &MainApapter::slot_http_InviteStudentFailed);
    // The signal names differ from the request names used by the seat. In awaitAnswerOf this pair
    // answers InChannel, the StudentSendPushFail pair answers PushFail, and the agree and refuse
    // pairs answer AcceptInvite and RejectInvite. A change to one of these signals has to be made
    // in both places, or the wait at the end no longer notices the answer.
    connect(net, &NetGate::signal_http_StudentSendPushSucResponseSuc, this,
            &MainApapter::slot_http_StudentSendPushSucResponseSuc);
    connect(net, &NetGate::signal_http_StudentSendPushSucResponseFailed, this,
            &MainApapter::slot_http_StudentSendPushSucResponseFailed);
    connect(net, &NetGate::signal_http_SendFlowerImSucc, this, &MainApapter::slot_http_SendFlowerImSucc);
    connect(net, &NetGate::signal_http_SendFlowerImFailed, this, &MainApapter::slot_http_SendFlowerImFailed);
    connect(net, &NetGate::signal_http_StudentSendPushFailSucc, this, &MainApapter::slot_http_StudentSendPushFailSucc);
    connect(net, &NetGate::signal_http_StudentSendPushFailFailed, this,
            &MainApapter::slot_http_StudentSendPushFailFailed);
    connect(net, &NetGate::signal_http_StudentAgreeWheatInviteSucc, this,
            &MainApapter::slot_http_StudentAgreeWheatInviteSucc);
    connect(net, &NetGate::signal_http_StudentAgreeWheatInviteFailed, this,
            &MainApapter::slot_http_StudentAgreeWheatInviteFailed);
    connect(net, &NetGate::signal_http_StudentRefuseWheatInviteSucc, this,
            &MainApapter::slot_http_StudentRefuseWheatInviteSucc);
    connect(net, &NetGate::signal_http_StudentRefuseWheatInviteFailed, this,
            &MainApapter::slot_http_StudentRefuseWheatInviteFailed);
    connect(net, &NetGate::signal_http_GetOthersInfoSucc, this, &MainApapter::slot_http_GetOthersInfoSucc);
    connect(net, &NetGate::signal_http_GetOthersInfoFailed, this, &MainApapter::slot_http_GetOthersInfoFailed);
    connect(net, &NetGate::signal_http_ModPersonalInfoSucc, this, &MainApapter::slot_http_ModPersonalInfoSucc);
    connect(net, &NetGate::signal_http_ModPersonalInfoFailed, this, &MainApapter::slot_http_ModPersonalInfoFailed);
    connect(net, &NetGate::signal_http_SuggestSucc, this, &MainApapter::slot_http_SuggestSucc);
    connect(net, &NetGate::signal_http_SuggestFail, this, &MainApapter::slot_http_SuggestFail);
    connect(net, &NetGate::signal_http_BindInternationalCodeSucc, this,
            &MainApapter::slot_http_BindInternationalCodeSucc);
    connect(net, &NetGate::signal_http_BindInternationalCodeFailed, this,
            &MainApapter::slot_http_BindInternationalCodeFailed);
    connect(net, &NetGate::signal_http_GetUserInfoSucc, this, &MainApapter::slot_http_GetUserInfoSucc);
    connect(net, &NetGate::signal_http_GetUserInfoFailed, this, &MainApapter::slot_http_GetUserInfoFailed);
}

// Builds the home window once and connects its requests to the adapter; as with the web facade,
// the early return keeps a second call from doubling the connections. The window has no parent
// here and is held by m_pHomeFrame until HomeFrameDestruction deletes it.
void MainApapter::HomeFrameConstruction()
{
    JLOG_TRACE("MainApapter::LoginAdaConstruction Being Called...");
    if (m_pHomeFrame != nullptr)
        return;
    m_pHomeFrame = new HomeFrame;
    HomeFrame *home = m_pHomeFrame;
    connect(home, &HomeFrame::signal_HomeFrame_LoginOnMobile, this, &MainApapter::slot_HomeFrame_LoginOnMobile);
    connect(home, &HomeFrame::signal_HomeFrame_UpdatePhoneCode, this, &MainApapter::slot_HomeFrame_UpdatePhoneCode);
    connect(home, &HomeFrame::signal_HomeFrame_Login, this, &MainApapter::slot_HomeFrame_Login);
    connect(home, &HomeFrame::signal_HomeFrame_RemberPassWord, this, &MainApapter::slot_HomeFrame_RemberPassWord);
    connect(home, &HomeFrame::signal_HomeFrame_ThirdLogin, this, &MainApapter::slot_HomeFrame_ThirdLogin);
    connect(home, &HomeFrame::signal_HomeFrame_thirdLoginFinished, this,
            &MainApapter::slot_HomeFrame_thirdLoginFinished);
    connect(home, &HomeFrame::signal_HomeFrame_thirdLoginToken, this, &MainApapter::slot_HomeFrame_thirdLoginToken);
    connect(home, &HomeFrame::signal_HomeFrame_BindAccountPhoneNumber, this,
            &MainApapter::slot_HomeFrame_BindAccountPhoneNumber);
    connect(home, &HomeFrame::signal_HomeFrame_BindAccountOnMobile, this,
            &MainApapter::slot_HomeFrame_BindAccountOnMobile);
    connect(home, &HomeFrame::signal_HomeFrame_BindAccountLogin, this, &MainApapter::slot_HomeFrame_BindAccountLogin);
    connect(home, &HomeFrame::signal_HomeFrame_BindAccountOk, this, &MainApapter::slot_HomeFrame_BindAccountOk);
    connect(home, &HomeFrame::signal_HomeFrame_GetStudentCourse, this, &MainApapter::slot_HomeFrame_GetStudentCourse);
    connect(home, &HomeFrame::signal_HomeFrame_GetClassChapterList, this,
            &MainApapter::slot_HomeFrame_GetClassChapterList);
    connect(home, &HomeFrame::signal_HomeFrame_GetStudentCourseDetail, this,
            &MainApapter::slot_HomeFrame_GetStudentCourseDetail);
    connect(home, &HomeFrame::signal_HomeFrame_Course, this, &MainApapter::slot_HomeFrame_Course);
    connect(home, &HomeFrame::signal_HomeFrame_DeleteCourse, this, &MainApapter::slot_HomeFrame_DeleteCourse);
    connect(home, &HomeFrame::signal_HomeFrame_EnterClass, this, &MainApapter::slot_HomeFrame_EnterClass);
    connect(home, &HomeFrame::signal_HomeFrame_AddFriend, this, &MainApapter::slot_HomeFrame_AddFriend);
    connect(home, &HomeFrame::signal_HomeFrame_CheckPersonInfo, this, &MainApapter::slot_HomeFrame_CheckPersonInfo);
    connect(home, &HomeFrame::signal_HomeFrame_DeleteFriend, this, &MainApapter::slot_HomeFrame_DeleteFriend);
    connect(home, &HomeFrame::signal_HomeFrame_DeleteSession, this, &MainApapter::slot_HomeFrame_DeleteSession);
    connect(home, &HomeFrame::signal_HomeFrame_MotifyRemark, this, &MainApapter::slot_HomeFrame_MotifyRemark);
    connect(home, &HomeFrame::signal_HomeFrame_RefreshFriend, this, &MainApapter::slot_HomeFrame_RefreshFriend);
    connect(home, &HomeFrame::signal_HomeFrame_RefreshSession, this, &MainApapter::slot_HomeFrame_RefreshSession);
    connect(home, &HomeFrame::signal_HomeFrame_SetSessionHasRead, this, &MainApapter::slot_HomeFrame_SetSessionHasRead);
    connect(home, &HomeFrame::signal_HomeFrame_StartChat, this, &MainApapter::slot_HomeFrame_StartChat);
    connect(home, &HomeFrame::signal_HomeFrame_Quit, this, &MainApapter::slot_HomeFrame_Quit);
    connect(home, &HomeFrame::signal_HomeFrame_LogoutCurrentAccount, this,
            &MainApapter::slot_HomeFrame_LogoutCurrentAccount);
    connect(home, &HomeFrame::signal_HomeFrame_RefreshNick, this, &MainApapter::slot_HomeFrame_RefreshNick);
    connect(home, &HomeFrame::signal_HomeFrame_SendFeedback, this, &MainApapter::slot_HomeFrame_SendFeedback);
    connect(home, &HomeFrame::signal_HomeFrame_requestLatestVer, this, &MainApapter::slot_HomeFrame_requestLatestVer);
    connect(home, &HomeFrame::signal_HomeFrame_requestUpdate, this, &MainApapter::slot_HomeFrame_requestUpdate);
    connect(home, &HomeFrame::signal_HomeFrame_mic, this, &MainApapter::slot_HomeFrame_mic);
    connect(home, &HomeFrame::signal_HomeFrame_play, this, &MainApapter::slot_HomeFrame_play);
    connect(home, &HomeFrame::signal_HomeFrame_GetCurDev, this, &MainApapter::slot_HomeFrame_GetCurDev);
    connect(home, &HomeFrame::signal_HomeFrame_CloseWithoutTray, this, &MainApapter::slot_HomeFrame_CloseWithoutTray);
    // The window gets a function instead of a value, so it can ask for the tray's state at the
    // moment it needs it. The lambda keeps the adapter's raw pointer and is not a connection:
    // disconnectAll does not remove it, and the adapter has to exist for as long as the window may
    // call it. It goes away when the window is deleted.
    home->setTrayAvailableCheck([this] { return trayAvailable(); });
}

// Builds the IM facade, connects it and initialises it, in that order. A facade that is already
// held is left alone, so a second call neither doubles the connections nor runs Init again. On a
// failed Init the pointer stays set: the object is still owned here, and ImAdaDestruction is what
// releases it.
void MainApapter::ImAdaConstruction()
{
    JLOG_TRACE("MainApapter::ImAdaConstruction begin...");
    if (m_pImAdapter != nullptr)
        return;
    // Held before any connection, and wired before Init, so that nothing the
    // initialisation reports is lost.
    m_pImAdapter = new MsgBridge;
    MsgBridge *im = m_pImAdapter;
    // These connections use the default type, so a signal emitted on the adapter's thread runs its
    // slot inside the facade's own call. A slot that leads to ImAdaDestruction then returns into
    // the facade, which is why that method does not delete it on the spot.
    connect(im, &MsgBridge::signal_MultispotLogin, this, &MainApapter::slot_IM_MultispotLogin);
    connect(im, &MsgBridge::signal_LoginCallback, this, &MainApapter::slot_IM_LoginCallback);
    connect(im, &MsgBridge::signal_LogoutCallback, this, &MainApapter::slot_IM_LogoutCallback);
    connect(im, &MsgBridge::signal_DisconnectCallback, this, &MainApapter::slot_IM_DisconnectCallback);
    connect(im, &MsgBridge::signal_LinkCondition, this, &MainApapter::slot_IM_LinkCondition);
    connect(im, &MsgBridge::signal_ChatRoomTextRefused, this, &MainApapter::slot_IM_ChatRoomTextRefused);
    connect(im, &MsgBridge::signal_EnterChatRoomErrCode, this, &MainApapter::slot_IM_EnterChatRoomErrCode);
    connect(im, &MsgBridge::signal_ChatRoomAllowSendPicture, this, &MainApapter::slot_IM_ChatRoomAllowSendPicture);
    connect(im, &MsgBridge::signal_ChatRoomAllowRaiseHand, this, &MainApapter::slot_IM_ChatRoomAllowRaiseHand);
    connect(im, &MsgBridge::signal_ChatRoomAllowJoinQQGroup, this, &MainApapter::slot_IM_ChatRoomAllowJoinQQGroup);
    connect(im, &MsgBridge::signal_ChatRoomAllowShowSysNotice, this, &MainApapter::slot_IM_ChatRoomAllowShowSysNotice);
    connect(im, &MsgBridge::signal_ChatRoomRecivceFlower, this, &MainApapter::slot_IM_ChatRoomRecivceFlower);
    connect(im, &MsgBridge::signal_ChatRoomMoreThanTwoHours, this, &MainApapter::slot_IM_ChatRoomMoreThanTwoHours);
    connect(im, &MsgBridge::signal_RecivceRoomAllMemberMute, this, &MainApapter::slot_IM_RecivceRoomAllMemberMute);
    connect(im, &MsgBridge::signal_ChatRoomMembers, this, &MainApapter::slot_IM_ChatRoomMembers);
    // Irregular: the slot names the number of members online.
    connect(im, &MsgBridge::signal_ChatRoomNumber, this, &MainApapter::slot_IM_ChatRoomOnlineNumber);
    connect(im, &MsgBridge::signal_ChatRoomRecivceImage, this, &MainApapter::slot_IM_ChatRoomRecivceImage);
    connect(im, &MsgBridge::signal_ChatRoomRecivceText, this, &MainApapter::slot_IM_ChatRoomRecivceText);
    connect(im, &MsgBridge::signal_ChatRoomRecivceSpecialText, this, &MainApapter::slot_IM_ChatRoomRecivceSpecialText);
    connect(im, &MsgBridge::signal_ChatRoominfoChanged, this, &MainApapter::slot_IM_ChatRoominfoChanged);
    connect(im, &MsgBridge::signal_ChatRoomUpdateAnnoutcement, this, &MainApapter::slot_IM_ChatRoomUpdateAnnoutcement);
    connect(im, &MsgBridge::signal_ChatRoomExit, this, &MainApapter::slot_IM_ChatRoomExit);
    connect(im, &MsgBridge::signal_ChatRoomBackCodeInfo, this, &MainApapter::slot_IM_ChatRoomBackCodeInfo);
    connect(im, &MsgBridge::signal_ChatRoomMemberIn, this, &MainApapter::slot_IM_ChatRoomMemberIn);
    connect(im, &MsgBridge::signal_ChatRoomMemberOut, this, &MainApapter::slot_IM_ChatRoomMemberOut);
    connect(im, &MsgBridge::signal_ChatRoomMemberMute, this, &MainApapter::slot_IM_ChatRoomMemberMute);
    connect(im, &MsgBridge::signal_ChatRoomMemberAddBlack, this, &MainApapter::slot_IM_ChatRoomMemberAddBlack);
    connect(im, &MsgBridge::signal_ChatRoomMemberKicked, this, &MainApapter::slot_IM_ChatRoomMemberKicked);
    // Irregular: capital B in the slot.
    connect(im, &MsgBridge::signal_MessageFilterback, this, &MainApapter::slot_IM_MessageFilterBack);
    // Irregular: no underscore after IM in the slot.
    connect(im, &MsgBridge::signal_ChatRoomReceiveDelRecallMsgInfo, this,
            &MainApapter::slot_IMChatRoomDelRecallMsgInfo);
    // Irregular: the custom-text slot takes the first four arguments; ext is dropped.
    connect(im, &MsgBridge::signal_ChatRoomReceiveNomalText, this, &MainApapter::slot_IM_ChatRoomRecivceCustomText);
    // Irregular: a second signal into the text slot; ext is dropped.
    connect(im, &MsgBridge::signal_ChatRoomReceiveReaponseText, this, &MainApapter::slot_IM_ChatRoomRecivceText);
    // These two events start and end the live state in adapter_video.cpp. The start sets
    // m_liveRoom and begins the play; the end sets it back to 0 and stops the media, unless its
    // stamp says that it was read back after an entry. Events lost with the link are made up for
    // by readClassState, which asks the web facade and compares the answer with m_liveRoom.
    connect(im, &MsgBridge::signal_ChatRoomClassStart, this, &MainApapter::slot_IM_ChatRoomClassStart);
    connect(im, &MsgBridge::signal_ChatRoomClassOver, this, &MainApapter::slot_IM_ChatRoomClassOver);
    connect(im, &MsgBridge::signal_ChatRoomRaiseHand, this, &MainApapter::slot_IM_ChatRoomRaiseHand);
    connect(im, &MsgBridge::signal_ChatRoomAgreeRaiseHand, this, &MainApapter::slot_IM_ChatRoomAgreeRaiseHand);
    connect(im, &MsgBridge::signal_ChatRoomEndRaiseHand, this, &MainApapter::slot_IM_ChatRoomEndRaiseHand);
    connect(im, &MsgBridge::signal_ChatRoomTeaKickRaiseHand, this, &MainApapter::slot_IM_ChatRoomTeaKickRaiseHand);
    connect(im, &MsgBridge::signal_ChatRoomTeachInitiativeWheat, this,
            &MainApapter::slot_IM_ChatRoomTeachInitiativeWheat);
    connect(im, &MsgBridge::signal_ChatRoomStuAcceptWheat, this, &MainApapter::slot_IM_ChatRoomStuAcceptWheat);
    connect(im, &MsgBridge::signal_ChatRoomStuRejectWheat, this, &MainApapter::slot_IM_ChatRoomStuRejectWheat);
    connect(im, &MsgBridge::signal_ChatRoomStuConnectWheat, this, &MainApapter::slot_IM_ChatRoomStuConnectWheat);
    // The two stream-failure slots take the room id and accid only.
    connect(im, &MsgBridge::signal_ChatRoomMixStreamFail, this, &MainApapter::slot_IM_ChatRoomMixStreamFail);
    connect(im, &MsgBridge::signal_ChatRoompushStreamFail, this, &MainApapter::slot_IM_ChatRoompushStreamFail);
    connect(im, &MsgBridge::signal_GetFriendNameCards, this, &MainApapter::slot_IM_GetFriendNameCards);
    connect(im, &MsgBridge::signal_FriendAdd, this, &MainApapter::slot_IM_FriendAdd);
    connect(im, &MsgBridge::signal_FriendDelete, this, &MainApapter::slot_IM_FriendDelete);
    connect(im, &MsgBridge::signal_FriendUpdate, this, &MainApapter::slot_IM_FriendUpdate);
    connect(im, &MsgBridge::signal_FriendAddSucces, this, &MainApapter::slot_IM_FriendAddSucces);
    connect(im, &MsgBridge::signal_FriendDeleteSucces, this, &MainApapter::slot_IM_FriendDeleteSucces);
    connect(im, &MsgBridge::signal_FriendUpdateSucces, this, &MainApapter::slot_IM_FriendUpdateSucces);
    connect(im, &MsgBridge::signal_GetNewFriendCard, this, &MainApapter::slot_IM_GetNewFriendCard);
    connect(im, &MsgBridge::signal_UserNameCard, this, &MainApapter::slot_IM_UserNameCard);
    connect(im, &MsgBridge::signal_ReceiveMsgAck, this, &MainApapter::slot_IM_ReceiveMsgAck);
    connect(im, &MsgBridge::signal_SendMsgBack, this, &MainApapter::slot_IM_SendMsgBack);
    connect(im, &MsgBridge::signal_GetMsgLogByP2P, this, &MainApapter::slot_IM_GetMsgLogByP2P);
    connect(im, &MsgBridge::signal_QueryAllRecentSession, this, &MainApapter::slot_IM_QueryAllRecentSession);
    connect(im, &MsgBridge::signal_SessionChange, this, &MainApapter::slot_IM_SessionChange);
    connect(im, &MsgBridge::signal_ReceiveSysmsgAddFriend, this, &MainApapter::slot_IM_ReceiveSysmsgAddFriend);
    connect(im, &MsgBridge::signal_ReceiveSysmsgDelFriend, this, &MainApapter::slot_IM_ReceiveSysmsgDelFriend);
    connect(im, &MsgBridge::signal_QueryMsgCallBack, this, &MainApapter::slot_IM_QueryMsgCallBack);
    connect(im, &MsgBridge::signal_DeleteRecentSessionCallBack, this,
            &MainApapter::slot_IM_DeleteRecentSessionCallBack);
    connect(im, &MsgBridge::signal_SetUnreadCountZeroAsyncCallBack, this,
            &MainApapter::slot_IM_SetUnreadCountZeroAsyncCallBack);
    // Without a working Init the client cannot go on. The box comes before the quit because
    // showTipWindow runs its own event loop until it is closed: the student reads the reason
    // first, and the client ends afterwards. In the meantime events are handled while m_pImAdapter
    // is already set.
    if (im->Init())
        return;
    JLOG_TRACE("MainApapter::ImAdaConstruction Init Faild!");
    showTipWindow(tr("聊天服务初始化失败，请重新启动Lumora课堂!!！"), 1);
    ClientWantQuit(false);
}

// The order here is fixed. The last class requests need a live facade with its signals still
// working; then the connections are dropped, so nothing emitted during destruction reaches the
// adapter; then the object goes and the pointer is cleared. Other methods test that pointer before
// sending, so from then on they skip their requests. The delete is immediate, so this must not run
// from inside one of the facade's own signals.
void MainApapter::UserCenterAdaDestruction()
{
    JLOG_TRACE("***START***");
    if (m_pUserCenterAdapter == nullptr)
        return;
    // Can take up to about the whole bound, because it waits in nested event loops. It relies on
    // the null check above, since awaitAnswerOf connects to the facade without testing it.
    sendClassRequestsBeforeTheEnd();
    disconnectAll(m_pUserCenterAdapter);
    delete m_pUserCenterAdapter;
    m_pUserCenterAdapter = nullptr;
}

// Settles the seat's requests one after another: first the one already sent, which only needs its
// answer, then the unsent ones in order. All of them draw on one clock, so time used by an early
// request is gone for the later ones. Without a seat there is nothing to send. The facade must
// exist, and the method returns nothing: a request that could not be settled is only logged.
void MainApapter::sendClassRequestsBeforeTheEnd()
{
    if (m_seat == nullptr)
        return;
    // Nothing the student asked for or the school must hear is dropped with
    // the client, and the quit that follows cuts every transfer still
    // running: each request goes after the previous one's answer, in his
    // order (an out-channel that overtook his raise-hand would leave the
    // school holding the hand, one that overtook his refusal would let the
    // invitation go without a word to the teacher), and is answered before
    // the facade goes, all within a bound.
    QElapsedTimer clock;
    clock.start();
    // Computed afresh at each call and shared by all requests. With a bound of 3000 ms, say, and
    // 1200 ms gone, it gives 1800; after 3100 ms it gives -100. It is not clamped, so callers have
    // to test for zero or less and not just for zero.
    const auto left = [this, &clock] { return int(m_classRequestsBoundMs - clock.elapsed()); };
    // The two groups are kept apart because they enter the loop differently: the request on its
    // way must not be sent a second time before its answer is known, while the others have yet to
    // go out.
    const std::optional<class_seat::Outgoing> onItsWay = m_seat->inFlight();
    const std::vector<class_seat::Outgoing> unsent = m_seat->takeUnsent();
    // A failed one that the school must still hear goes again after a short
    // pause, while time is left: the seat's growing wait would outlast the
    // bound.
    const auto sendUntilHeard = [this, &left](const class_seat::Outgoing &out, bool sentAlready, int firstWait) {
        // True only for the request already on its way, whose first round skips the send and just
        // waits. After a failure the flag is cleared, so from the second round on both groups are
        // handled alike. The loop ends on success, on silence, on a refused send, on a failure
        // that is not owed, or when no time is left.
        bool sent = sentAlready;
        int wait = firstWait;
        for (;;) {
            // Time is checked here only ahead of a send. A request that is already out skips this
            // test and goes on to awaitAnswerOf, which returns None at once if its wait is zero or
            // less.
            if (!sent && left() <= 0) {
                JLOG_ERROR("MainApapter::sendClassRequestsBeforeTheEnd the class's request {} given up: no time left",
                           int(out.request));
                return;
            }
            if (!sent && !sendSeatRequest(out)) {
                // The facade takes nothing more: sending again would spin.
                JLOG_ERROR("MainApapter::sendClassRequestsBeforeTheEnd the class's request {} was refused",
                           int(out.request));
                return;
            }
            const EndAnswer answer = awaitAnswerOf(m_pUserCenterAdapter, out.request, wait);
            if (answer == EndAnswer::Done)
                return;
            // Silence is treated differently from failure: the request went out and may have been
            // taken, so it is not sent again. If the wait was the shorter one for a request on its
            // way, the time that remains goes to the unsent requests.
            if (answer == EndAnswer::None) {
                JLOG_ERROR("MainApapter::sendClassRequestsBeforeTheEnd no answer to the class's request {} in {} ms",
                           int(out.request), wait);
                return;
            }
            JLOG_ERROR("MainApapter::sendClassRequestsBeforeTheEnd the class's request {} failed", int(out.request));
            // For example, a raise-hand that fails ends here and the next request follows. An
            // out-channel that fails with 700 ms left pauses 200 ms, is sent again and may then
            // wait for the remaining 500 ms or so.
            if (!owedAtTheEnd(out.request) || left() <= 0)
                return;
            // The smaller value keeps the pause inside the bound. With 150 ms left it lasts 150
            // ms, and the check at the top of the loop then gives the request up instead of
            // sending it with no time for an answer.
            pauseFor(std::min(left(), kEndRetryPauseMs));
            sent = false;
            // Taken again after the pause, as the earlier wait and the pause have used up part of
            // the bound. A request that began with the shorter answer wait gets all the remaining
            // time from its second try on.
            wait = left();
        }
    };
    // The wait is capped only when others are queued behind this request. With a bound of 5000 ms
    // and an answer wait of 2000 ms, for instance, a silent request gives way after 2000 ms and
    // leaves about 3000 ms for the unsent ones; with none unsent it may use all 5000 ms.
    if (onItsWay)
        sendUntilHeard(*onItsWay, true, unsent.empty() ? left() : std::min(left(), m_classRequestAnswerWaitMs));
    // The time left is read anew for each request. Once it is used up the loop still visits the
    // rest, but each one returns at once without being sent and leaves its own line in the log.
    for (const class_seat::Outgoing &out : unsent)
        sendUntilHeard(out, false, left());
}

// Releases the IM facade without ending its life on the spot, so it can be called from a slot that
// the facade itself is running. A call without a facade only writes the two log lines.
void MainApapter::ImAdaDestruction()
{
    JLOG_TRACE("***START***");
    if (m_pImAdapter != nullptr) {
        // Done at once, because the object lives on until the event loop deletes it. Whatever it
        // emits in that time finds no receiver.
        disconnectAll(m_pImAdapter);
        // Its SDK relays may be on the stack: deleted by the event loop.
        m_pImAdapter->deleteLater();
        // Cleared right away and not when the deletion happens. The adapter counts the facade as
        // gone from here on, and ImAdaConstruction can build a new one even while the old object
        // still waits to be deleted.
        m_pImAdapter = nullptr;
    }
    JLOG_TRACE("***END***");
}

// Deletes the home window immediately, unlike the IM facade, so it must not be reached from one of
// the window's own signals. Disconnecting first keeps signals emitted while the window is being
// destroyed from calling slots that would find m_pHomeFrame still set. After the pointer is
// cleared a second call does nothing, and HomeFrameConstruction can build a new window.
void MainApapter::HomeFrameDestruction()
{
    if (m_pHomeFrame == nullptr)
        return;
    disconnectAll(m_pHomeFrame);
    delete m_pHomeFrame;
    m_pHomeFrame = nullptr;
}
