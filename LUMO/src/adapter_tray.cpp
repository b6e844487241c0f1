// The tray icon and its menu.

#include <lumo_shell/main_apapter.h>

#include "tray/tray_icon_adapter.h"

#include <journal_core/journal_core.h>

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
    // Empty until the tray issue fills it.
}

void MainApapter::slot_TrayIcon_showMainForm()
{
    if (!enterSlot(__func__))
        return;
    // Empty until the tray issue fills it.
}

void MainApapter::TrayIconAdaConstruction()
{
    // Empty until the tray issue fills it.
}
