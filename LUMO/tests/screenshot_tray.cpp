// The tray menu as a student sees it on a (virtual) X screen: opened by a
// right click on the tray icon, the mouse over "退出", saved as a PNG
// (LUMO_SCREENSHOT). Also says whether the screen had a tray for the icon.

#include "tray/tray_icon_adapter.h"

#include <test_support/compositor_selection.h>
#include <test_support/layout_faults.h>
#include <test_support/temp_program_folder.h>
#include <test_support/widget_shots.h>

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QtTest>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    lumo_test::TempProgramFolder folder;
    const QString skinFolder = qEnvironmentVariable("LUMO_SKIN_FOLDER");
    if (!QFileInfo::exists(skinFolder + QStringLiteral("/resources/ui/skin/TaryIconOnline.png")) ||
        !QFile::link(skinFolder + QStringLiteral("/resources"), folder.filePath(QStringLiteral("resources")))) {
        qCritical("no built skin under LUMO_SKIN_FOLDER (%s)", qPrintable(skinFolder));
        return 1;
    }
    // The menu's background is translucent: as on a desktop with a
    // compositing manager.
    lumo_test::CompositorSelection compositor;

    TrayIconAdapter tray;
    tray.setUserTip({QStringLiteral("4.1.7.4300"), QStringLiteral("小明"), QStringLiteral("xm2024")});
    qInfo("tray available: %s", QSystemTrayIcon::isSystemTrayAvailable() ? "yes" : "no (no icon is shown)");
    tray.slot_TrayIconClicked(QSystemTrayIcon::Context);
    TrayMenuWidget *menu = tray.menu();
    if (menu == nullptr || !QTest::qWaitForWindowExposed(menu, 10000)) {
        qCritical("the tray menu was not shown");
        return 1;
    }
    auto *exitButton = menu->findChild<QPushButton *>(QStringLiteral("pushButton_exit"));
    QTest::mouseMove(exitButton, exitButton->rect().center());
    QCursor::setPos(exitButton->mapToGlobal(exitButton->rect().center()));
    QTest::qWait(500); // hover, fonts and pictures settle
    const bool saved = lumo_test::saveScreenshot(menu->grab().toImage());
    // Nothing the menu shows is cut off or hidden under another part.
    const QStringList cut = lumo_test::layoutFaults(menu);
    for (const QString &fault : cut)
        qCritical("%s", qPrintable(fault));
    qInfo("tray menu %dx%d at %d,%d into %s", menu->width(), menu->height(), menu->x(), menu->y(),
          qPrintable(qgetenv("LUMO_SCREENSHOT")));
    return saved && cut.isEmpty() ? 0 : 1;
}
