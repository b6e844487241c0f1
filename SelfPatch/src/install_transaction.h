#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>

class QTemporaryDir;

// Keeps what a run changes in the program folder undoable: every file is put
// aside before it is replaced or rewritten, every file and folder the run
// creates is noted, and rollback() puts the folder back as it was. Backups
// live in a hidden folder inside the program folder (so keeping a file is a
// rename) and are removed by commit(), or by a rollback that restored all.
class InstallTransaction
{
public:
    explicit InstallTransaction(const QString &programFolder);
    ~InstallTransaction();
    InstallTransaction(const InstallTransaction &) = delete;
    InstallTransaction &operator=(const InstallTransaction &) = delete;

    // Before `target` is replaced: moves the file aside, or notes that it did
    // not exist. A target the run already wrote is simply removed. False when
    // the file cannot be moved, and for a folder, which is never replaced.
    bool keep(const QString &target);
    // Before `target` is rewritten in place: copies it aside, or notes that it
    // did not exist.
    bool keepCopy(const QString &target);
    // Makes the folder and its missing parents, noting each one made.
    bool makeFolder(const QString &folder);

    // Removes what the run created and moves every kept file back; false when
    // something could not be restored (the backups then stay, and are logged).
    bool rollback();
    void commit();

private:
    struct Kept
    {
        QString target;
        QString backup; // empty: the target did not exist before the run
    };

    bool keepAside(const QString &target, bool move);
    bool ensureBackupFolder();
    QString nextBackupPath();

    QString m_programFolder;
    std::unique_ptr<QTemporaryDir> m_backups;
    QVector<Kept> m_kept;
    QSet<QString> m_touched;
    QStringList m_createdFolders;
    int m_counter = 0;
};
