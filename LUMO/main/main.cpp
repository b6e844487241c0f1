// The client's entry: swap in a downloaded updater, start the side program,
// create the adapter (which reads the version and builds the login window),
// show the login window and run until the adapter quits.

#include <lumo_shell/built_in_version.h>
#include <lumo_shell/main_apapter.h>
#include <lumo_shell/process_launcher.h>
#include <lumo_shell/start_up.h>

#include <core_kit/mini_dumper.h>
#include <journal_core/journal_core.h>

#include <QApplication>

#include <memory>

int main(int argc, char *argv[])
{
    start_up::limitMallocArenas();
    start_up::swapUpdaterExecutable();
    DetachedProcessLauncher launcher;
    start_up::startSideProgram(launcher);
    JLOG_TRACE("------------------------------MAIN BEGIN VERSION={}---------------------------------",
               lumo_shell::kBuiltInVersion);

    auto app = std::make_unique<QApplication>(argc, argv);
    JLOG_TRACE("Main::QApplication Init Success");

    MainApapter *adapter = MainApapter::GetInstance();
    auto dumper = std::make_unique<MiniDumper>(true, adapter->getCurVersion().toStdString());
    JLOG_TRACE("Main::MiniDumper Init Success");

    start_up::setAppState(*app);
    JLOG_TRACE("Main::setAppState Being Called");

    MainApapter::GetInstance()->LoginFormShow();
    JLOG_TRACE("Main::LoginFormShow Being Called");

    app->exec();
    dumper.reset();
    app.reset();
    // Every way out (quit, restart for another account) ends the same way.
    return 1;
}
