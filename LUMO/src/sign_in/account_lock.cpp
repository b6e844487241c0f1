/*
 * Holds one account's lock as an open, flocked file descriptor. m_fd and m_uid are set together
 * only once the lock is obtained and cleared together on release, so a non-negative m_fd means the
 * lock is held.
 */
#include "account_lock.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

AccountLock::AccountLock(QObject *parent)
    : QObject(parent)
{}

AccountLock::~AccountLock()
{
    release();
}

QString AccountLock::lockFilePath(qint64 uid)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        return QString();
    return QDir(folder).filePath(QStringLiteral("lumo-account-%1.lock").arg(uid));
}

bool AccountLock::acquire(qint64 uid)
{
    if (isHeld() && m_uid == uid)
        return false; // a second attempt for the held account fails like any other holder's
    // Given up before the new attempt, so a failure below leaves no account locked.
    release();
    const QString path = lockFilePath(uid);
    if (path.isEmpty())
        return false;
    // O_CLOEXEC matters: a started program that inherited the descriptor would keep the lock alive
    // after this process ended.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    // LOCK_NB makes a taken lock fail at once instead of blocking the caller.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    m_uid = uid;
    return true;
}

// The lock file stays on disk; deleting it could let two processes lock different files under the
// same name.
void AccountLock::release()
{
    if (m_fd < 0)
        return;
    ::close(m_fd); // closing the only descriptor drops the flock
    m_fd = -1;
    m_uid = 0;
}
