/*
 * Finds the processes whose executable link in /proc matches a given file and ends them with
 * signals. Both public functions go through find(), which records each process as an id with its
 * start time. stopProcesses() sends SIGTERM to them, polls with waitForEnd(), sends SIGKILL to
 * what is left and polls again. Each check compares the start time, so an id that the system has
 * since given to another process counts as ended.
 */
#include "process_killer.h"

#include <QDir>
#include <QFileInfo>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace process_killer {
namespace {

struct Process
{
    qint64 pid = 0;
    unsigned long long startTime = 0; // tells a process from a later one with the same id
};

// The state letter and the start time of /proc/<pid>/stat; false when the
// process is gone.
bool readStat(qint64 pid, char *state, unsigned long long *startTime)
{
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    if (!std::getline(file, text))
        return false;
    // The command name is in parentheses and may hold anything: the fields
    // start after the last ')'.
    const size_t close = text.rfind(')');
    if (close == std::string::npos)
        return false;
    // For "812 (a b) S 1 ..." the stream starts at " S 1 ...", so index 0 is the state, field 3 of
    // the file, and index n is field n + 3.
    std::istringstream fields(text.substr(close + 1));
    std::string field;
    for (int index = 0; fields >> field; ++index) {
        if (index == 0)
            *state = field.empty() ? '?' : field[0];
        if (index == 19) { // field 22 of the file: start time
            *startTime = std::strtoull(field.c_str(), nullptr, 10);
            return true;
        }
    }
    return false;
}

bool isRunning(const Process &process)
{
    char state = '?';
    unsigned long long startTime = 0;
    if (!readStat(process.pid, &state, &startTime))
        return false;
    // A zombie (Z) or dead (X) process can still have a stat file although it runs no more code,
    // so it counts as ended.
    return state != 'Z' && state != 'X' && startTime == process.startTime;
}

QString executableOf(qint64 pid)
{
    char target[4096];
    const std::string link = "/proc/" + std::to_string(pid) + "/exe";
    // readlink() adds no terminating null, so the length goes along to fromLocal8Bit(). A link
    // that cannot be read gives an empty string, which matches no wanted path.
    const ssize_t length = ::readlink(link.c_str(), target, sizeof(target) - 1);
    if (length <= 0)
        return QString();
    return QString::fromLocal8Bit(target, int(length));
}

QList<Process> find(const QString &executable)
{
    QList<Process> found;
    const QFileInfo info(executable);
    // The links in /proc hold resolved paths, so the wanted path is resolved as well. A missing
    // file has no canonical path; then its folder is resolved and the name added.
    const QString wanted = info.exists()
                               ? info.canonicalFilePath()
                               : QDir(info.absolutePath()).canonicalPath() + QLatin1Char('/') + info.fileName();
    // Linux adds this suffix to the link once the file has been unlinked.
    const QString replaced = wanted + QStringLiteral(" (deleted)");
    const uid_t user = ::getuid();
    const qint64 self = ::getpid();
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool numeric = false;
        const qint64 pid = entry.toLongLong(&numeric);
        if (!numeric || pid == self)
            continue;
        struct stat owner
        {
        };
        if (::stat(("/proc/" + entry).toLocal8Bit().constData(), &owner) != 0 || owner.st_uid != user)
            continue;
        const QString exe = executableOf(pid);
        if (exe != wanted && exe != replaced)
            continue;
        Process process;
        process.pid = pid;
        char state = '?';
        if (readStat(pid, &state, &process.startTime) && state != 'Z' && state != 'X')
            found.append(process);
    }
    return found;
}

// Waits up to `ms` for every process to end; those still running.
QList<Process> waitForEnd(QList<Process> processes, int ms)
{
    constexpr int kStepMs = 20;
    // The list is checked before the first sleep and again when the time is up, so 0 ms still
    // gives one check. With 50 ms the checks come at 0, 20, 40 and 60.
    for (int waited = 0;; waited += kStepMs) {
        QList<Process> running;
        for (const Process &process : processes) {
            if (isRunning(process))
                running.append(process);
        }
        if (running.isEmpty() || waited >= ms)
            return running;
        processes = running;
        QThread::msleep(kStepMs);
    }
}

} // namespace

QList<qint64> findProcesses(const QString &executable)
{
    QList<qint64> pids;
    for (const Process &process : find(executable))
        pids.append(process.pid);
    return pids;
}

Outcome stopProcesses(const QString &executable, int graceMs)
{
    Outcome outcome;
    const QList<Process> found = find(executable);
    for (const Process &process : found) {
        // ESRCH means the process ended after find() saw it, which is the wanted result. Another
        // error ends the call at once, though earlier processes have already had their SIGTERM.
        if (::kill(pid_t(process.pid), SIGTERM) != 0 && errno != ESRCH) {
            outcome.ok = false;
            outcome.errorCode = errno;
            outcome.reason = QStringLiteral("error:\tSIGTERM");
            return outcome;
        }
    }
    QList<Process> running = waitForEnd(found, graceMs);
    for (const Process &process : running) {
        // Checked again just before the signal, so that an id reused since the wait is not hit.
        if (isRunning(process) && ::kill(pid_t(process.pid), SIGKILL) != 0 && errno != ESRCH) {
            outcome.ok = false;
            outcome.errorCode = errno;
            outcome.reason = QStringLiteral("error:\tSIGKILL");
            return outcome;
        }
    }
    // SIGKILL does not take effect before kill() returns, so the end is awaited here too.
    running = waitForEnd(running, 2000);
    if (!running.isEmpty()) {
        outcome.ok = false;
        outcome.errorCode = ETIMEDOUT;
        outcome.reason = QStringLiteral("error:\tprocess %1 still running").arg(running.first().pid);
    }
    outcome.stopped = found.size() - running.size();
    return outcome;
}

} // namespace process_killer
