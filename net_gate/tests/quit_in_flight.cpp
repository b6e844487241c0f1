// A client program that quits while all 21 request workers wait on a server
// that never answers. tst_quit_in_flight starts it against its own fixture
// server and tells it to quit (a line or end of input on stdin) once every
// request has arrived. Usage: net_gate_quit_in_flight <program folder>
#include <net_gate/net_gate.h>

#include <core_kit/client_config.h>
#include <core_kit/program_folder.h>
#include <journal_core/journal_core.h>

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cstdio>
#include <unistd.h>

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const QString folder = application.arguments().value(1);
    if (folder.isEmpty()) {
        std::fprintf(stderr, "usage: net_gate_quit_in_flight <program folder>\n");
        return 2;
    }
    ProgramFolder::overrideForTesting(folder);
    ClientConfig::reloadForTesting();
    journal_core::initLog(folder.toStdString(), "LUMO");

    NetGate gate;
    int started = 0;
    for (int i = 0; i < 21; ++i)
        started += gate.DoQueryRaiseHandList("token", 7, 8) ? 1 : 0;
    if (started != 21) {
        std::fprintf(stderr, "only %d requests started\n", started);
        return 3;
    }

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &application, &QCoreApplication::quit);
    return application.exec();
}
