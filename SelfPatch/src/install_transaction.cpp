/*
 * Records each change to the program folder as it is made and undoes the records in reverse.
 * keep() and keepCopy() both go through keepAside(), which stores a backup and appends a target
 * and backup pair; makeFolder() records folders. Callers have to call these before they write.
 * rollback() handles files first and folders after, since a folder can only be removed once it is
 * empty, while commit() forgets the records and deletes the backups.
 */
#include "install_transaction.h"

#include "update_log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

InstallTransaction::InstallTransaction(const QString &programFolder)
    : m_programFolder(programFolder)
{}

// Defined here because the unique_ptr needs the complete QTemporaryDir type. Destruction restores
// nothing, so a run has to be ended with commit() or rollback() first.
InstallTransaction::~InstallTransaction() = default;

bool InstallTransaction::ensureBackupFolder()
{
    if (m_backups)
        return true;
    m_backups =
        std::make_unique<QTemporaryDir>(QDir(m_programFolder).filePath(QStringLiteral(".SelfPatch-backup-XXXXXX")));
    if (!m_backups->isValid()) {
        ULOG_ERROR("InstallTransaction cannot make a backup folder in {}", m_programFolder);
        m_backups.reset();
        return false;
    }
    return true;
}

QString InstallTransaction::nextBackupPath()
{
    // Numbers instead of file names keep two targets with the same name in different folders
    // apart.
    return m_backups->filePath(QString::number(++m_counter));
}

bool InstallTransaction::keep(const QString &target)
{
    return keepAside(target, true);
}

bool InstallTransaction::keepCopy(const QString &target)
{
    return keepAside(target, false);
}

bool InstallTransaction::keepAside(const QString &target, bool move)
{
    const QFileInfo info(target);
    // Only files are replaced: a folder put aside would take everything in it
    // along, and the commit would delete it.
    if (info.isDir() && !info.isSymLink())
        return false;
    const bool exists = info.exists() || info.isSymLink();
    // Only the state before the first touch is worth a backup. On a later call, keep() clears the
    // path and keepCopy() leaves the file as it is.
    if (m_touched.contains(target)) // what is there now, the run wrote
        return !move || !exists || QFile::remove(target);
    QString backup;
    if (exists) {
        if (!ensureBackupFolder())
            return false;
        backup = nextBackupPath();
        // A rename keeps the file whole; across file systems, copy then remove.
        const bool kept = (move && QFile::rename(target, backup)) || QFile::copy(target, backup);
        if (!kept)
            return false;
        // The target is still there only when the copy was used. If it cannot be removed, the
        // backup is dropped and nothing is recorded, so the original stays in place.
        if (move && QFileInfo::exists(target) && !QFile::remove(target)) {
            QFile::remove(backup);
            return false;
        }
    }
    m_touched.insert(target);
    m_kept.append({target, backup});
    return true;
}

bool InstallTransaction::makeFolder(const QString &folder)
{
    QStringList missing;
    // Climbs until something exists: for a/b/c with only a present, `missing` becomes a/b, a/b/c,
    // the order mkdir() needs.
    for (QString path = QDir::cleanPath(folder); !path.isEmpty() && !QFileInfo::exists(path);
         path = QFileInfo(path).path()) {
        missing.prepend(path);
        if (path == QFileInfo(path).path())
            break;
    }
    for (const QString &path : missing) {
        if (!QDir().mkdir(path))
            return false;
        m_createdFolders.append(path);
    }
    return QFileInfo(folder).isDir();
}

bool InstallTransaction::rollback()
{
    bool restored = true;
    for (int i = m_kept.size() - 1; i >= 0; --i) {
        const Kept &kept = m_kept.at(i);
        const QFileInfo current(kept.target);
        // exists() follows links and is false for a dangling one, hence the second test. The path
        // must be free because QFile::rename() does not overwrite.
        if ((current.exists() || current.isSymLink()) && !QFile::remove(kept.target)) {
            ULOG_ERROR("InstallTransaction cannot remove {}", kept.target);
            restored = false;
            continue;
        }
        if (!kept.backup.isEmpty() && !QFile::rename(kept.backup, kept.target)) {
            ULOG_ERROR("InstallTransaction cannot restore {} from {}", kept.target, kept.backup);
            restored = false;
        }
    }
    // Parents were noted before their children, so going backwards removes the deepest folder
    // first.
    for (int i = m_createdFolders.size() - 1; i >= 0; --i)
        QDir().rmdir(m_createdFolders.at(i)); // only when empty: something else may live there now
    if (!restored && m_backups) {
        m_backups->setAutoRemove(false);
        ULOG_ERROR("InstallTransaction left the backups in {}", m_backups->path());
    }
    m_kept.clear();
    m_touched.clear();
    m_createdFolders.clear();
    if (restored)
        m_backups.reset();
    return restored;
}

void InstallTransaction::commit()
{
    m_kept.clear();
    m_touched.clear();
    m_createdFolders.clear();
    m_backups.reset();
}
