#pragma once

// A temporary program folder for the updater's tests, with the stand-in
// client copied in as "LUMO". The program folder sits alone inside a
// temporary sandbox, so a file that escapes it lands in the sandbox, where
// the test sees it and from where it is removed with the rest.

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <memory>
#include <sys/stat.h>

namespace selfpatch_test {

class ClientFolder
{
public:
    ClientFolder() { QDir(m_sandbox.path()).mkdir(QStringLiteral("program")); }
    // Stops the clients still running from this folder (and only those: the
    // id must still belong to a program of this folder).
    ~ClientFolder()
    {
        for (qint64 pid : startedClients()) {
            const QString exe = QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid));
            if (exe.startsWith(path() + QLatin1Char('/')))
                ::kill(pid_t(pid), SIGKILL);
        }
    }
    ClientFolder(const ClientFolder &) = delete;
    ClientFolder &operator=(const ClientFolder &) = delete;

    QString path() const { return m_sandbox.filePath(QStringLiteral("program")); }
    QString filePath(const QString &name) const { return QDir(path()).filePath(name); }

    // Where a file that escaped the program folder would land.
    QString sandboxPath() const { return m_sandbox.path(); }
    // What lies in the sandbox beside the program folder.
    QStringList strayFiles() const
    {
        QStringList names = QDir(m_sandbox.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        names.removeOne(QStringLiteral("program"));
        return names;
    }

    // The permission bits of a file, as the system keeps them; -1 when absent.
    int mode(const QString &name) const
    {
        struct stat status;
        if (::stat(QFile::encodeName(filePath(name)).constData(), &status) != 0)
            return -1;
        return int(status.st_mode & 07777);
    }
    bool setMode(const QString &name, int mode) const
    {
        return ::chmod(QFile::encodeName(filePath(name)).constData(), mode_t(mode)) == 0;
    }

    bool write(const QString &name, const QByteArray &content) const
    {
        const QString target = filePath(name);
        QDir().mkpath(QFileInfo(target).path());
        QFile file(target);
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
    }

    QByteArray read(const QString &name) const
    {
        QFile file(filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    bool exists(const QString &name) const { return QFileInfo::exists(filePath(name)); }

    // Copies the stand-in client in as `name`.
    bool installClient(const QString &name = QStringLiteral("LUMO")) const
    {
        const QString target = filePath(name);
        QFile::remove(target);
        return QFile::copy(qEnvironmentVariable("SELFPATCH_DUMMY_CLIENT"), target) &&
               QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // Ids of the clients that started from this folder (their markers).
    QList<qint64> startedClients() const
    {
        QList<qint64> pids;
        for (const QString &name : QDir(path()).entryList({"started-*"}, QDir::Files))
            pids.append(name.mid(8).toLongLong());
        return pids;
    }

    // Every file below the folder with its content, leaving out the log and
    // the clients' start markers.
    QMap<QString, QByteArray> snapshot() const
    {
        QMap<QString, QByteArray> files;
        QDirIterator it(path(), QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            const QString name = QDir(path()).relativeFilePath(file);
            if (name == QLatin1String("Log") || name.startsWith(QLatin1String("Log/")) ||
                name.startsWith(QLatin1String("started-")))
                continue;
            if (it.fileInfo().isDir()) {
                files.insert(name + QLatin1Char('/'), QByteArray());
                continue;
            }
            QFile content(file);
            content.open(QIODevice::ReadOnly);
            files.insert(name, content.readAll());
        }
        return files;
    }

private:
    QTemporaryDir m_sandbox;
};

inline QString md5Hex(const QByteArray &data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex());
}

} // namespace selfpatch_test
