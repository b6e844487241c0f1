#pragma once

// The client's tray icon: its tooltip, a welcome balloon, a short flashing
// when a chat session changes, and the clicks on it (the right button opens
// the small menu, the left button and a double click show the home window).
// Where the desktop has no tray, nothing is shown and nothing fails; the home
// window stays the way into the client.

#include "tray_menu_widget.h"

#include <QIcon>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QSystemTrayIcon>

class QTimer;

// What the tooltip and the balloon name, in this order.
struct TrayUserTip
{
    QString version;
    QString nickname;
    QString account;
};

// Where the menu opens: its horizontal centre on the icon's left edge and its
// bottom on the icon's top edge. Without an icon geometry (a desktop that
// does not tell) the cursor stands for the icon. The menu is kept inside
// `available` (a tray at the top of the screen opens it below).
QPoint trayMenuPosition(const QRect &iconGeometry, const QSize &menuSize, const QPoint &cursor, const QRect &available);

class TrayIconAdapter : public QObject
{
    Q_OBJECT

public:
    TrayIconAdapter();
    ~TrayIconAdapter() override;

    void setUserTip(const TrayUserTip &tip);
    // Starts the flashing again from its first step.
    void startFlashIcon();

    QSystemTrayIcon *trayIcon() const { return m_pTrayIcon; }
    TrayMenuWidget *menu() const { return m_pMenu; }

signals:
    void signal_TrayIcon_Quit();
    void signal_TrayIcon_ShowMainForm();

public slots:
    void slot_TrayIconClicked(QSystemTrayIcon::ActivationReason reason);
    void slot_TrayMenuAction(en_trayAction action);
    void slot_FlashIcon();

private:
    void showMenu();

    TrayMenuWidget *m_pMenu = nullptr; // no parent; released by the destructor
    QSystemTrayIcon *m_pTrayIcon = nullptr;
    QString m_version;
    QString m_nickname;
    QString m_account;
    QIcon m_normalIcon;
    QTimer *m_pFlashTimer = nullptr;
    int m_flashStep = 0;
};
