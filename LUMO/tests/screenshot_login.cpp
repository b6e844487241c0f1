// The client's first window as a student sees it on a (virtual) X screen:
// the adapter is created and the login window shown exactly as the program's
// entry does, then the window is saved as a PNG (LUMO_SCREENSHOT).

#include <lumo_shell/main_apapter.h>
#include <lumo_shell/start_up.h>

#include <test_support/layout_faults.h>
#include <test_support/temp_program_folder.h>
#include <test_support/widget_shots.h>

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // A program folder of its own (whatever the shell writes stays there)
    // that shows the built skin, as the program's folder does.
    lumo_test::TempProgramFolder folder;
    const QString skinFolder = qEnvironmentVariable("LUMO_SKIN_FOLDER");
    if (!QFileInfo(skinFolder + QStringLiteral("/resources/ui/skin/LoginForm")).isDir() ||
        !QFile::link(skinFolder + QStringLiteral("/resources"), folder.filePath(QStringLiteral("resources")))) {
        qCritical("no built skin under LUMO_SKIN_FOLDER (%s)", qPrintable(skinFolder));
        return 1;
    }
    MainApapter::setLaunchDelayForTesting(24 * 3600 * 1000); // no network in a screenshot
    MainApapter *adapter = MainApapter::GetInstance();
    start_up::setAppState(app);
    adapter->LoginFormShow();

    // The one window on screen is the home frame's host with its login page.
    QWidget *window = nullptr;
    for (QWidget *candidate : QApplication::topLevelWidgets()) {
        if (candidate->isVisible())
            window = candidate;
    }
    if (window == nullptr || !QTest::qWaitForWindowExposed(window, 10000)) {
        qCritical("the login window was not shown");
        return 1;
    }
    QTest::qWait(500); // fonts and pictures settle
    const bool saved = lumo_test::saveScreenshot(window->grab().toImage());
    qInfo("login window %dx%d at %s", window->width(), window->height(), qPrintable(qgetenv("LUMO_SCREENSHOT")));
    // Nothing the window shows is cut off or hidden under another part.
    const QStringList cut = lumo_test::layoutFaults(window);
    for (const QString &fault : cut)
        qCritical("%s", qPrintable(fault));
    MainApapter::resetForTesting();
    return saved && cut.isEmpty() ? 0 : 1;
}
