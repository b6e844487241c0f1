// The tray icon and its menu.

#include <lumo_shell/main_apapter.h>

#include "tray/tray_icon_adapter.h"

#include <home_frame/home_frame.h>
#include <journal_core/journal_core.h>
#include <lecture_hall/class_room_manager.h>
#include <stream_resi/stream_resident.h>

#include <QSystemTrayIcon>
#include <QTimer>

void MainApapter::TrayIconAdaConstruction()
{
    JLOG_TRACE("MainApapter::TrayIconAdaConstruction begin...");
    if (m_pTrayIconAdapter != nullptr)
        return;
    m_pTrayIconAdapter = new TrayIconAdapter;
    connect(m_pTrayIconAdapter, &TrayIconAdapter::signal_TrayIcon_Quit, this, &MainApapter::slot_TrayIcon_appQuit);
    connect(m_pTrayIconAdapter, &TrayIconAdapter::signal_TrayIcon_ShowMainForm, this,
            &MainApapter::slot_TrayIcon_showMainForm);
    TrayUserTip tip;
    tip.version = m_curVersion;
    if (m_pUserSelf != nullptr) {
        tip.nickname = m_pUserSelf->nickname;
        tip.account = m_pUserSelf->account;
    }
    m_pTrayIconAdapter->setUserTip(tip);
}

void MainApapter::TrayIconAdaDestruction()
{
    JLOG_TRACE("MainApapter::TrayIconAdaDestruction End...");
    if (m_pTrayIconAdapter == nullptr)
        return;
    QObject::disconnect(m_pTrayIconAdapter, nullptr, nullptr, nullptr);
    delete m_pTrayIconAdapter;
    m_pTrayIconAdapter = nullptr;
}

void MainApapter::slot_TrayIcon_appQuit()
{
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE("MainAdapter::slot_TrayIcon_appQuit Being Called...");
    askToQuit(true);
}

void MainApapter::slot_HomeFrame_CloseWithoutTray()
{
    if (!enterSlot(__func__))
        return;
    // Where no tray could bring a hidden window back, hiding it would leave
    // no way to quit: the close button asks the tray menu's quit question.
    JLOG_TRACE("MainAdapter::slot_HomeFrame_CloseWithoutTray Being Called...");
    askToQuit(false);
}

bool MainApapter::trayAvailable() const
{
    if (m_trayAvailableForTesting >= 0)
        return m_trayAvailableForTesting != 0;
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void MainApapter::askToQuit(bool fromTrayMenu)
{
    if (ClassRoomManager::GetInstance()->getClassRoomClassId() != 0)
        quitFromOpenClassroom();
    else
        quitWithoutClassroom(fromTrayMenu);
}

void MainApapter::quitFromOpenClassroom()
{
    const bool confirmed = showTipWindow(tr("您已经在教室内，关闭教室后再退出程序?"), 0);
    if (m_tornDown)
        return;
    if (!confirmed) {
        ClassRoomManager::GetInstance()->showClassRoomUI();
        return;
    }
    JLOG_TRACE("MainAdapter::slot_TrayIcon_appQuit--slot_classRoom_close Being Called...");
    m_quitAfterStopPlay = m_pStreamResAdapter != nullptr && m_pStreamResAdapter->GetPlayStatus();
    if (m_pHomeFrame != nullptr)
        m_pHomeFrame->hideAllChildForm();
    slot_classRoom_close();
    if (m_tornDown)
        return;
    if (!m_quitAfterStopPlay || playStopWasRefused()) {
        m_quitAfterStopPlay = false;
        JLOG_TRACE("MainAdapter::slot_TrayIcon_appQuit--ClientWantQuit Being Called...");
        ClientWantQuit(true);
        return;
    }
    // The play-stopped status finishes the quit; should it never come, the
    // quit finishes anyway.
    QTimer::singleShot(m_quitFallbackMs, this, [this] {
        if (m_tornDown || !m_quitAfterStopPlay)
            return;
        JLOG_ERROR("MainAdapter::slot_TrayIcon_appQuit no stop-play status arrived, quitting now");
        m_quitAfterStopPlay = false;
        ClientWantQuit(true);
    });
}

bool MainApapter::playStopWasRefused() const
{
    // Leaving the classroom stops the publish first (the play follows its
    // status, m_stopPlayAfterPublish), or else the play at once. A play still
    // running with no publish stop under way means that stop was refused, and
    // no status will come.
    return m_pStreamResAdapter != nullptr && m_pStreamResAdapter->GetPlayStatus() && !m_stopPlayAfterPublish;
}

void MainApapter::quitWithoutClassroom(bool fromTrayMenu)
{
    const bool confirmed = showTipWindow(tr("您是否要退出程序?"), 0);
    if (m_tornDown)
        return;
    if (!confirmed) {
        // Asked from the tray menu, the lesson page comes up; asked from the
        // close button, the window is on screen already and stays as it was.
        if (fromTrayMenu && m_pHomeFrame != nullptr)
            m_pHomeFrame->showLessonForm();
        return;
    }
    JLOG_TRACE("MainAdapter::slot_TrayIcon_appQuit--ClientQuit Being Called...");
    ClientWantQuit(true);
}

void MainApapter::slot_TrayIcon_showMainForm()
{
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE("MainAdapter::slot_TrayIcon_showMainForm Being Called...");
    if (m_pHomeFrame != nullptr)
        m_pHomeFrame->showHomeFrameUi();
}
