#pragma once

#include <QList>
#include <QString>

// Stops the running client before its files are replaced. Only processes of
// the same user whose executable is exactly the given file are touched (read
// from /proc); the caller's own process never is.
namespace process_killer {

struct Outcome
{
    bool ok = true;
    int stopped = 0;   // processes that ended
    QString reason;    // why it failed
    int errorCode = 0; // errno of the failure
};

// Processes of this user running `executable` (also when that file was
// replaced or deleted while they run).
QList<qint64> findProcesses(const QString &executable);

// SIGTERM to each, then SIGKILL to those still running after `graceMs`;
// fails when one cannot be signalled or outlives the SIGKILL.
Outcome stopProcesses(const QString &executable, int graceMs);

} // namespace process_killer
