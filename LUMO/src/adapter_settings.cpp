// The update check, the settings window and the home window's other requests.

#include <lumo_shell/main_apapter.h>

#include <core_kit/client_config.h>
#include <core_kit/system_information.h>
#include <home_frame/home_frame.h>
#include <journal_core/journal_core.h>
#include <net_gate/net_gate.h>
#include <self_patch/self_patch.h>
#include <stream_resi/stream_resident.h>

void MainApapter::slot_SelfPatch_startUpdate(bool bForce, const QString &currentVersion, const QString &updateFileUrl,
                                             const QString &downloadUrl, const QString &updateinfo)
{
    if (!enterSlot(__func__))
        return;
    // The close button stays hidden: only the page's buttons end the box. A
    // forced update offers "确定" alone and starts the updater however the
    // box was closed.
    const QString message =
        bForce ? tr("发现新版本，请升级\n %1").arg(updateinfo) : tr("发现新版本，是否升级\n %1").arg(updateinfo);
    const bool accepted = showTipWindow(message, bForce ? 1 : 0, QString(), QString(), QString(), true);
    if (m_tornDown)
        return;
    // Once started, the update check lives on a thread of its own and uses
    // that thread's network manager: the hand-over runs there.
    if (bForce || accepted)
        SelfPatch::getInstance()->queueStartSelfPatch(currentVersion, updateFileUrl, downloadUrl);
}

void MainApapter::slot_SelfPatch_getLastVersion(QString vison)
{
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE("MainApapter:: slot_SelfPatch_getLastVersion version={}", vison.toStdString());
    if (m_pHomeFrame != nullptr)
        m_pHomeFrame->setNewVersion(vison);
}

void MainApapter::slot_SelfPatch_networkError(int error)
{
    if (!enterSlot(__func__))
        return;
    JLOG_ERROR("MainApapter::slot_SelfPatch_networkError QNetworkErro error={}", error);
}

void MainApapter::slot_SelfPatch_serverDataError(QString streoor)
{
    if (!enterSlot(__func__))
        return;
    JLOG_ERROR("MainApapter::slot_SelfPatch_serverDataError strError={}", streoor.toStdString());
}

void MainApapter::slot_HomeFrame_Quit()
{
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE("Click Quit...");
    const bool quit = showTipWindow(tr("您是否要退出程序?"), 0);
    if (m_tornDown || !quit)
        return;
    ClientWantQuit(true);
}

void MainApapter::slot_HomeFrame_LogoutCurrentAccount()
{
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE("MainApapter::slot_HomeFrame_LogoutCurrentAccount");
    const bool logout = showTipWindow(tr("您确定要退出登录吗？"), 0);
    if (m_tornDown || !logout)
        return;
    // Leaving the classroom is safe with none open.
    slot_classRoom_close();
    SwitchLogin();
}

void MainApapter::slot_HomeFrame_RefreshNick()
{
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE("MainApapter::slot_HomeFrame_RefreshNick");
    if (m_pUserCenterAdapter != nullptr && m_pUserSelf != nullptr)
        m_pUserCenterAdapter->DoGetUserInfro(m_pUserSelf->token.toStdString());
}

void MainApapter::slot_HomeFrame_SendFeedback(QString title, QString content)
{
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE("MainApapter::slot_HomeFrame_SendFeedback");
    if (m_pUserCenterAdapter != nullptr)
        m_pUserCenterAdapter->DoSuggest(title.toStdString(), content.toStdString());
}

void MainApapter::slot_HomeFrame_requestLatestVer()
{
    if (!enterSlot(__func__))
        return;
    // Only a report: the answer comes back in slot_SelfPatch_getLastVersion.
    emit signal_requestLatestVison(ClientConfig::instance().value(QStringLiteral("update/document")), false);
}

void MainApapter::slot_HomeFrame_requestUpdate()
{
    if (!enterSlot(__func__))
        return;
    // Once started, the update check lives on a thread of its own, where its
    // reply handler also runs startUpdate: run it there, not from here.
    SelfPatch *updateCheck = SelfPatch::getInstance();
    QMetaObject::invokeMethod(
        updateCheck, [updateCheck] { updateCheck->startUpdate(); }, Qt::QueuedConnection);
}

void MainApapter::slot_HomeFrame_GetCurDev()
{
    if (!enterSlot(__func__))
        return;
    fillDeviceLists();
}

void MainApapter::fillDeviceLists()
{
    if (m_pHomeFrame == nullptr)
        return;
    // Before the live-video facade exists (it comes after sign-in), the
    // lists are empty; the saved choices are shown either way.
    const SystemInformation *settings = SystemInformation::getInstance();
    const QStringList speakers =
        m_pStreamResAdapter != nullptr ? m_pStreamResAdapter->GetPlayerDevList() : QStringList();
    const QStringList microphones =
        m_pStreamResAdapter != nullptr ? m_pStreamResAdapter->GetMicDevList() : QStringList();
    // Filling a list selects an entry (its first one when the saved device
    // is not there, the placeholder of an empty one), which the window
    // reports like a choice; the saved choice stays until the student makes
    // one.
    m_fillingDeviceLists = true;
    m_pHomeFrame->setPlayList(speakers, settings->SpeakerDevice);
    m_pHomeFrame->setMicroList(microphones, settings->MicDevice);
    m_fillingDeviceLists = false;
}

void MainApapter::slot_HomeFrame_mic(QString name)
{
    if (!enterSlot(__func__))
        return;
    if (m_fillingDeviceLists)
        return;
    SystemInformation *settings = SystemInformation::getInstance();
    settings->MicDevice = name;
    settings->WriteSysConfINI();
}

void MainApapter::slot_HomeFrame_play(QString name)
{
    if (!enterSlot(__func__))
        return;
    if (m_fillingDeviceLists)
        return;
    SystemInformation *settings = SystemInformation::getInstance();
    settings->SpeakerDevice = name;
    settings->WriteSysConfINI();
}

void MainApapter::slot_http_GetUserInfoSucc(const NetGateHelper::User_Base_Data &stUserBaseData)
{
    if (!enterSlot(__func__))
        return;
    // The own-user record keeps what the sign-in gave it; only the profile
    // panel shows the fresh data. User id and token stay empty here.
    LessonWigetHelper::PersonalDataStruct profile;
    profile.account = QString::fromStdString(stUserBaseData.account);
    profile.nickname = QString::fromStdString(stUserBaseData.nickname);
    profile.avatarUrl = QString::fromStdString(stUserBaseData.headImg);
    profile.email = QString::fromStdString(stUserBaseData.email);
    profile.phone = QString::fromStdString(stUserBaseData.phone);
    profile.qq = QString::fromStdString(stUserBaseData.qq);
    if (m_pHomeFrame != nullptr)
        m_pHomeFrame->setSelfPersonalData(profile);
}

void MainApapter::slot_http_GetUserInfoFailed(int /*errCode*/, std::string /*errMsg*/, std::string /*errMsgId*/)
{
    if (!enterSlot(__func__))
        return;
    // A failed refresh leaves the panel as it was.
}

void MainApapter::slot_http_SuggestSucc()
{
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE(" success");
    if (m_pHomeFrame != nullptr)
        m_pHomeFrame->receivedFeedBackResult(true);
}

void MainApapter::slot_http_SuggestFail(int errCode, std::string errMsg, std::string errMsgId)
{
    if (!enterSlot(__func__))
        return;
    JLOG_ERROR("errCode={},errMsg={} msg_id={}", errCode, errMsg, errMsgId);
    if (m_pHomeFrame != nullptr)
        m_pHomeFrame->receivedFeedBackResult(false);
}

void MainApapter::slot_http_ModPersonalInfoSucc(std::string /*change*/)
{
    if (!enterSlot(__func__))
        return;
    // The student's profile is changed on the web site; nothing to show.
}

void MainApapter::slot_http_ModPersonalInfoFailed(int /*errCode*/, std::string /*errMsg*/, std::string /*errMsgId*/)
{
    if (!enterSlot(__func__))
        return;
    // As for success: the web site reports the outcome itself.
}
