/*
 * Finds the folder the program runs from and builds file paths in it, unless a test has set
 * another folder. The mutex guards that override, which path() copies while holding the lock.
 */
#include "core_kit/program_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>

namespace {

QMutex &overrideMutex()
{
    static QMutex mutex;
    return mutex;
}

QString &overriddenFolder()
{
    // Created on first use, so it also works when called while other globals are being
    // initialised.
    static QString folder;
    return folder;
}

QString realProgramFolder()
{
    if (QCoreApplication::instance() != nullptr)
        return QCoreApplication::applicationDirPath();
    // Before the application object exists (start-up, crash handler set-up).
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
}

} // namespace

QString ProgramFolder::path()
{
    {
        QMutexLocker lock(&overrideMutex());
        if (!overriddenFolder().isEmpty())
            return overriddenFolder();
    }
    return realProgramFolder();
}

QString ProgramFolder::filePath(const QString &relativeName)
{
    return QDir(path()).filePath(relativeName);
}

// An empty folder ends the override, because path() then falls through to the real one.
void ProgramFolder::overrideForTesting(const QString &folder)
{
    QMutexLocker lock(&overrideMutex());
    overriddenFolder() = folder;
}
