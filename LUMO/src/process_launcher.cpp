/*
 * Starts programs through QProcess detached from this one, so they keep running after it ends.
 */
#include <lumo_shell/process_launcher.h>

#include <QProcess>

ProcessLauncher::~ProcessLauncher() = default;

bool DetachedProcessLauncher::startDetached(const QString &program, const QStringList &arguments,
                                            const QString &workingDirectory)
{
    return QProcess::startDetached(program, arguments, workingDirectory);
}
