/*
 * Drives one QSystemTrayIcon and turns its activations into signals. A context click builds the
 * menu on first use and shows it; the chosen action comes back through slot_TrayMenuAction and
 * leaves as the quit signal or as the same show signal a left click sends. Flashing runs apart
 * from this, on a timer whose step counter is shared by startFlashIcon and slot_FlashIcon.
 */
#include "tray_icon_adapter.h"

#include <core_kit/program_folder.h>
#include <journal_core/journal_core.h>
#include <widget_kit/desk_top_relevant.h>

#include <QCursor>
#include <QTimer>

namespace {

constexpr int kFlashIntervalMs = 300;
// Ticks 0..4 show normal, empty, normal, empty, normal; the next one stops.
constexpr int kLastFlashStep = 4;
constexpr int kBalloonMs = 5000;

} // namespace

QPoint trayMenuPosition(const QRect &iconGeometry, const QSize &menuSize, const QPoint &cursor, const QRect &available)
{
    const QPoint anchor = iconGeometry.isValid() ? iconGeometry.topLeft() : cursor;
    // An anchor at (1000, 1040) and a menu of 128 by 78 give (936, 962).
    QPoint position(anchor.x() - menuSize.width() / 2, anchor.y() - menuSize.height());
    if (available.isValid()) {
        // For an icon 24 high at y 0 the menu would start at -78; it moves to 24, as bottom() is
        // 23, the icon's last row.
        if (position.y() < available.top()) // a tray at the top: open below the icon
            position.setY(iconGeometry.isValid() ? iconGeometry.bottom() + 1 : anchor.y());
        position = DeskTopRelevant::KeepInside(position, menuSize, available);
    }
    return position;
}

TrayIconAdapter::TrayIconAdapter()
    : QObject(nullptr)
    , m_normalIcon(ProgramFolder::filePath(QStringLiteral("resources/ui/skin/TaryIconOnline.png")))
{
    m_pTrayIcon = new QSystemTrayIcon(this);
    m_pTrayIcon->setIcon(m_normalIcon);
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        JLOG_TRACE("TrayIconAdapter: the desktop has no tray; the icon shows once one appears");
    m_pTrayIcon->setVisible(true);
    connect(m_pTrayIcon, &QSystemTrayIcon::activated, this, &TrayIconAdapter::slot_TrayIconClicked);

    m_pFlashTimer = new QTimer(this);
    connect(m_pFlashTimer, &QTimer::timeout, this, &TrayIconAdapter::slot_FlashIcon);
}

TrayIconAdapter::~TrayIconAdapter()
{
    // The quit signal is emitted from inside the menu's own click handler, so a receiver may
    // destroy the adapter while the menu is still running; deleteLater leaves the menu alive until
    // control is back in the event loop.
    if (m_pMenu != nullptr)
        m_pMenu->deleteLater();
}

void TrayIconAdapter::setUserTip(const TrayUserTip &tip)
{
    m_version = tip.version;
    m_nickname = tip.nickname;
    m_account = tip.account;
    // Both values go into one arg() call, so a nickname that itself contains %2 is not taken for
    // the account's place.
    m_pTrayIcon->setToolTip(tr("Lumora课堂：%1(%2)").arg(m_nickname, m_account));
    // Without a tray there is no icon to point a balloon at.
    if (QSystemTrayIcon::isSystemTrayAvailable() && QSystemTrayIcon::supportsMessages())
        m_pTrayIcon->showMessage(tr("Lumora课堂") + m_version, tr("Lumora课堂"), QSystemTrayIcon::Information,
                                 kBalloonMs);
}

void TrayIconAdapter::startFlashIcon()
{
    m_flashStep = 0;
    m_pFlashTimer->start(kFlashIntervalMs);
}

void TrayIconAdapter::slot_FlashIcon()
{
    if (m_flashStep > kLastFlashStep) {
        m_pFlashTimer->stop();
        m_flashStep = 0;
        return;
    }
    // The last step, 4, is even, so the flashing ends on the normal icon; an odd last step would
    // leave the tray icon empty.
    m_pTrayIcon->setIcon(m_flashStep % 2 == 0 ? m_normalIcon : QIcon());
    ++m_flashStep;
}

void TrayIconAdapter::slot_TrayIconClicked(QSystemTrayIcon::ActivationReason reason)
{
    switch (reason) {
    case QSystemTrayIcon::Context:
        showMenu();
        break;
    case QSystemTrayIcon::DoubleClick:
    case QSystemTrayIcon::Trigger:
        emit signal_TrayIcon_ShowMainForm();
        break;
    default:
        break;
    }
}

void TrayIconAdapter::showMenu()
{
    if (m_pMenu == nullptr) {
        // Placed once; later clicks reuse the place.
        m_pMenu = new TrayMenuWidget(nullptr);
        connect(m_pMenu, &TrayMenuWidget::signal_TrayMenuWidget_TrayAction, this,
                &TrayIconAdapter::slot_TrayMenuAction);
        const QRect icon = m_pTrayIcon->geometry();
        const QPoint cursor = QCursor::pos();
        // The menu fixes its size in its constructor, so size() is already right before the first
        // show.
        m_pMenu->move(trayMenuPosition(icon, m_pMenu->size(), cursor,
                                       DeskTopRelevant::GetDeskTopSizeAt(icon.isValid() ? icon.center() : cursor)));
    }
    m_pMenu->show();
    // Hiding the menu drops the filter, so it is installed again on every show.
    m_pMenu->installMouseHook();
}

void TrayIconAdapter::slot_TrayMenuAction(en_trayAction action)
{
    if (action == TRAY_ACTION_OPEN_MAIN_FORM)
        emit signal_TrayIcon_ShowMainForm();
    else if (action == TRAY_ACTION_EXIT)
        emit signal_TrayIcon_Quit();
}
