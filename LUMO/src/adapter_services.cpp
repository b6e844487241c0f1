// The services that start after a sign-in: live video, IM, tray, profile pane, conversations.

#include <lumo_shell/main_apapter.h>

#include "sign_in/sign_in_texts.h"

#include <home_frame/home_frame.h>
#include <journal_core/journal_core.h>
#include <lecture_hall/class_room_manager.h>
#include <msg_bridge/msg_bridge.h>
#include <net_gate/net_gate.h>
#include <stream_resi/stream_resident.h>

#include <QTime>

namespace {

// IM logins sent again after failures, per series.
constexpr int kImLoginRetryLimit = 4;
constexpr int kLatestSystemMessages = 20;
// The roles of a student account.
constexpr int kStudentRole = 0;
constexpr int kStudentRoleAlt = 5700;

} // namespace

void MainApapter::slot_STimeOut_LoginSucces_Init()
{
    if (!enterSlot(__func__))
        return;
    const QTime started = QTime::currentTime();
    // A construction that fails has torn the adapter down and asked for the
    // restart; nothing after it may run then.
    StreamResAdaConstruction();
    if (m_tornDown)
        return;
    ImAdaConstruction();
    if (m_tornDown || m_pImAdapter == nullptr)
        return;
    m_pUserSelf->makeChatPassword();
    const std::string token = m_pUserSelf->token.toStdString();
    m_pUserCenterAdapter->SetOwnUserid(m_pUserSelf->uidText.toStdString());
    m_pUserCenterAdapter->DoGetSig(token);
    sendImLogin();
    TrayIconAdaConstruction();
    if (m_tornDown)
        return;
    JLOG_INFO("TrayIconAdaConstruction");
    PersonalDataConstruction();
    if (m_tornDown)
        return;
    JLOG_INFO("PersonalDataConstruction");
    initSetWindow();
    JLOG_INFO("initSetWindow");
    ChatAdaInstanceConstruction();
    if (m_tornDown)
        return;
    JLOG_INFO("ChatAdaInstanceConstruction");
    m_pUserCenterAdapter->DoGetUserRole(token);
    JLOG_INFO("init loginSucces cost =  {} ms", started.msecsTo(QTime::currentTime()));
}

void MainApapter::sendImLogin()
{
    // The IM login password, never the derived chat password.
    m_pImAdapter->Login_DoLogin(m_pUserSelf->uidText.toStdString(), m_pUserSelf->imPassword.toStdString());
}

void MainApapter::initSetWindow()
{
    m_pHomeFrame->setCurrentVersion(m_curVersion);
    if (m_pStreamResAdapter == nullptr)
        return; // no video facade: no device lists to offer
    fillDeviceLists();
}

void MainApapter::showStartUpFailure(const QString &text)
{
    showTipWindow(text, 1);
    if (m_tornDown)
        return;
    ClientWantQuit(false);
}

void MainApapter::slot_http_GetSigSucc(std::string strSig)
{
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE(" Succ strSig= {}", sign_in::maskedSecret(strSig));
    const qint64 uid = m_pUserSelf->uid;
    if (uid > 0 && !strSig.empty()) {
        if (m_pStreamResAdapter != nullptr)
            m_pStreamResAdapter->loginTx(static_cast<quint64>(uid), strSig.c_str());
        return;
    }
    showStartUpFailure(tr("登录失败，请退出重试！"));
}

void MainApapter::slot_http_GetSigFail(int errCode, std::string errMsg, std::string errMsgId)
{
    if (!enterSlot(__func__))
        return;
    JLOG_ERROR(" failed errCode={},errMsg={} msg_id={}", errCode, errMsg, errMsgId);
    showStartUpFailure(QString::fromStdString(errMsg));
}

void MainApapter::slot_http_GetUserRoleSucc(int isTeacher)
{
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE(" role={} ", isTeacher);
    if (isTeacher == kStudentRole || isTeacher == kStudentRoleAlt)
        return;
    showStartUpFailure(tr("请使用学生帐号登录!!！"));
}

void MainApapter::slot_http_GetUserRoleFail(int errCode, std::string errMsg, std::string errMsgId)
{
    if (!enterSlot(__func__))
        return;
    JLOG_ERROR("  Faild  errCode={} ,errMsg={} msg_id={}", errCode, errMsg, errMsgId);
    // The login page is hidden by now; the student stays signed in.
    m_pHomeFrame->setLoginErrMsg(tr("请使用学生帐号登录!"));
}

void MainApapter::slot_IM_LoginCallback(nim::NIMResCode login_res)
{
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE("MainApapter::slot_IM_LoginCallback login_res={} ", static_cast<int>(login_res));
    switch (static_cast<int>(login_res)) {
    case 200:
        IMLoginSuccess();
        enterRoomAwaitingImLogin();
        return;
    case 302:
        JLOG_TRACE("MainApapter::slot_IM_LoginCallback Login Faild!");
        showTipWindow(tr("聊天服务初始化密码错误，请联系班级老师~"), 1);
        if (m_tornDown)
            return;
        SwitchLogin();
        return;
    case 408:
    case 10010: {
        const QString hint = tr("网络情况不佳，请检查您的网络情况~");
        m_pHomeFrame->setLessonWidgetErrorMsg(hint);
        showChatRoomDropOut(hint);
        m_roomAwaitingImLogin = 0; // its classroom shows the drop-out page now
        return;
    }
    default:
        break;
    }
    // Other failures: up to four logins again; the failure after them ends
    // the series quietly, and a later failure starts a new one.
    if (m_imLoginRetries >= kImLoginRetryLimit) {
        m_imLoginRetries = 0;
        showRoomAwaitingImLoginLost();
        return;
    }
    ++m_imLoginRetries;
    sendImLogin();
}

void MainApapter::IMLoginSuccess()
{
    JLOG_TRACE("--Friend_GetFriendList Being called");
    m_pImAdapter->Friend_GetFriendList();
    JLOG_TRACE("--SysMsg_QueryMsgAsync(20) Being called");
    m_pImAdapter->SysMsg_QueryMsgAsync(kLatestSystemMessages);
}

void MainApapter::slot_IM_LogoutCallback(nim::NIMResCode res_code)
{
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE("MainApapter::slot_IM_LogoutCallback LogoutCallback res_code={} ", static_cast<int>(res_code));
}

void MainApapter::slot_IM_MultispotLogin(const nim::MultiSpotLoginRes &res)
{
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE("MainApapter::slot_IM_MultispotLogin login in other place code={}", static_cast<int>(res.notify_type_));
}
