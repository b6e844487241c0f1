#pragma once

// Looks into a saved-login database and program folder from outside, on a
// connection of the test's own.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QStringList>
#include <QVariant>

namespace saved_login_test {

// Every row of table loginData as {id, password, loginData, headiconurl}.
inline QList<QStringList> tableRows(const QString &databasePath)
{
    const QString name = QStringLiteral("test.inspect");
    QList<QStringList> rows;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(databasePath);
        if (db.open()) {
            QSqlQuery query(QStringLiteral("select id, password, loginData, headiconurl from loginData"), db);
            while (query.next()) {
                rows << QStringList{query.value(0).toString(), query.value(1).toString(), query.value(2).toString(),
                                    query.value(3).toString()};
            }
        }
    }
    QSqlDatabase::removeDatabase(name);
    return rows;
}

// Runs one statement on the database, for setting up a test's situation.
inline bool execute(const QString &databasePath, const QString &statement)
{
    const QString name = QStringLiteral("test.setup");
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(databasePath);
        ok = db.open() && QSqlQuery(db).exec(statement);
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

// The files below `folder` whose bytes contain `text` (as UTF-8 or UTF-16).
inline QStringList filesContaining(const QString &folder, const QString &text)
{
    QStringList found;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = file.readAll();
        const QByteArray utf16(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
        if (bytes.contains(text.toUtf8()) || bytes.contains(utf16) || bytes.contains(text.toUtf8().toBase64()))
            found << file.fileName();
    }
    return found;
}

// The files of the program folder and of the user's home, configuration and
// data folders (a plain-text keychain fallback would write there) that hold
// `text`. Meant for scripts/test.sh, whose home is a fresh sandbox.
inline QStringList userFilesContaining(const QString &programFolder, const QString &text)
{
    QStringList folders{programFolder, QDir::homePath()};
    folders << QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
            << QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    QStringList found;
    for (const QString &folder : folders)
        found << filesContaining(folder, text);
    found.removeDuplicates();
    return found;
}

} // namespace saved_login_test
