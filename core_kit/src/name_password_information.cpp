/*
 * Remembers the last login: id, time and head icon address in an SQLite table, the password in the
 * secret store under the same id. getInstance opens the database and reads the newest login and
 * the list of ids into members, which getLatestAccountSt then serves without a query.
 * getCurrLoginSt and getPassWd query the table each time and ask the secret store only if the id
 * has a row. Writing and deleting change the table first and the store second, and leave the
 * loaded members as they are until readSqliteDate runs again.
 */
#include "core_kit/name_password_information.h"

#include "core_kit/client_config.h"
#include "core_kit/program_folder.h"
#include "secret_store.h"

#include <QDateTime>
#include <QDebug>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

NamePasswordInformation *NamePasswordInformation::sm_pNamePasswordInformation = nullptr;

namespace {

// Secrets are filed under the client's name, one entry per account.
SecretStore passwordStore()
{
    return SecretStore(QStringLiteral("LUMO"));
}

// Runs one prepared statement with its values bound in order.
bool runStatement(QSqlQuery &query, const QString &statement, const QVariantList &values = {})
{
    // Values fill the question marks from left to right, so their order must match the statement.
    // Binding them keeps quotes in an id from becoming part of the SQL.
    if (!query.prepare(statement))
        return false;
    for (const QVariant &value : values)
        query.addBindValue(value);
    return query.exec();
}

// The password of a saved account: only an account that has a row has one.
QString savedPassword(const QString &id)
{
    // A failed read and a missing entry both give an empty text here; the found flag is dropped.
    return passwordStore().read(id).secret;
}

} // namespace

NamePasswordInformation::NamePasswordInformation(QObject *parent)
    : QObject(parent)
    , m_connectionName(QStringLiteral("core_kit.loginData"))
{
    connectAndOpenSql();
}

NamePasswordInformation::~NamePasswordInformation()
{
    {
        // The handle lives in its own block because removeDatabase needs every QSqlDatabase copy
        // of the connection to be gone. Passing false fetches the connection without opening it.
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
}

NamePasswordInformation *NamePasswordInformation::getInstance()
{
    if (sm_pNamePasswordInformation == nullptr) {
        sm_pNamePasswordInformation = new NamePasswordInformation(nullptr);
        sm_pNamePasswordInformation->readSqliteDate();
    }
    return sm_pNamePasswordInformation;
}

// The next getInstance opens the database anew, so a changed program folder takes effect only
// after this call.
void NamePasswordInformation::resetForTesting()
{
    delete sm_pNamePasswordInformation;
    sm_pNamePasswordInformation = nullptr;
}

// Returns whether the database could be opened; the outcome of creating the table does not count.
// An existing connection of this name is reused, since adding it again would replace the one in
// use.
bool NamePasswordInformation::connectAndOpenSql()
{
    QSqlDatabase db = QSqlDatabase::contains(m_connectionName)
                          ? QSqlDatabase::database(m_connectionName, false)
                          : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
    const ClientConfig &config = ClientConfig::instance();
    db.setDatabaseName(ProgramFolder::filePath(QStringLiteral("loginData.db")));
    db.setUserName(config.value(QStringLiteral("loginData/user")));
    db.setPassword(config.value(QStringLiteral("loginData/password")));
    if (!db.open()) {
        qDebug("Open DataBase Faild");
        return false;
    }
    // Fails on every start after the first, when the table is already there.
    QSqlQuery query(db);
    if (runStatement(query, QStringLiteral("create table loginData (id varchar(100) primary key, password "
                                           "varchar(100), loginData vachar(100), headiconurl vachar(100))")))
        qDebug("Create loginData.db Success");
    else
        qDebug("Create loginData.db Faild");
    return true;
}

void NamePasswordInformation::readSqliteDate()
{
    m_latestId = QLatin1String("");
    m_latestPassword = QLatin1String("");
    m_savedIds.clear();

    QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
    // The times are saved as "yyyy-MM-dd hh:mm:ss", so comparing them as text also compares them
    // by date: "2024-01-09 10:00:00" is less than "2024-01-10 09:00:00". If several rows share the
    // newest time, the last one returned wins.
    if (runStatement(query, QStringLiteral("select id,password,headiconurl from loginData where loginData = "
                                           "(select max(loginData) from loginData)"))) {
        bool found = false;
        while (query.next()) {
            found = true;
            m_latestId = query.value(0).toString();
            m_latestHeadIconUrl = query.value(2).toString();
        }
        // Asked once after the loop, because each read waits for the secret store's answer.
        if (found)
            m_latestPassword = savedPassword(m_latestId);
    } else {
        qDebug() << query.lastError();
    }

    if (runStatement(query, QStringLiteral("select id from loginData order by loginData desc"))) {
        while (query.next())
            m_savedIds << query.value(0).toString();
    } else {
        qDebug() << query.lastError();
    }
}

// Makes this account the only saved one. The password is never bound into the SQL; it goes to the
// secret store alone, and only after the table has been committed, so a failed save leaves the old
// row and its password together.
void NamePasswordInformation::writeSqliteData(QString id, QString password, QString headiconurl)
{
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    QSqlQuery query(db);
    // The ids are collected before the table is emptied, as afterwards nothing would tell which
    // secrets to remove.
    QStringList previousIds;
    if (runStatement(query, QStringLiteral("select id from loginData"))) {
        while (query.next())
            previousIds << query.value(0).toString();
    }

    // Emptying the table and saving the new row is one step: if the save
    // fails, the previous login stays.
    if (!db.transaction()) {
        qDebug() << db.lastError();
        return;
    }
    const QString savedAt = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    // The chain stops at the first step that fails, and commit is part of it, so a failed commit
    // also ends in the rollback.
    const bool saved = runStatement(query, QStringLiteral("delete  from loginData")) &&
                       runStatement(query, QStringLiteral("replace into loginData values(?,?,?,?)"),
                                    {id, QLatin1String(""), savedAt, headiconurl}) &&
                       db.commit();
    if (!saved) {
        // When the commit is what failed, the query has no error of its own and the connection's
        // error is logged.
        qDebug() << (query.lastError().isValid() ? query.lastError() : db.lastError());
        db.rollback();
        return;
    }
    qDebug("replace Ok");

    const SecretStore store = passwordStore();
    // A password that cannot go to the store is not kept anywhere, and no
    // older password of the account may stand in for it.
    if (password.isEmpty() || !store.write(id, password))
        store.remove(id);
    // With "ann" saved before and "bob" saved now, ann's secret is removed and bob's, just
    // written, is kept.
    for (const QString &previous : qAsConst(previousIds)) {
        if (previous != id)
            store.remove(previous);
    }
}

structLogin NamePasswordInformation::getLatestAccountSt()
{
    return {m_latestId, m_latestPassword, m_latestHeadIconUrl};
}

// The id is handed back in every case; password and icon stay null when the query fails or the id
// has no row.
structLogin NamePasswordInformation::getCurrLoginSt(QString id)
{
    structLogin login{id, QString(), QString()};
    QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
    if (!runStatement(query, QStringLiteral("select password, headiconurl from loginData where id = ?"), {id})) {
        qDebug() << query.lastError();
        return login;
    }
    if (query.next()) {
        login.headiconurl = query.value(1).toString();
        login.password = savedPassword(id);
    }
    return login;
}

QString NamePasswordInformation::getPassWd(QString id)
{
    QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
    if (!runStatement(query, QStringLiteral("select password from loginData where id = ?"), {id})) {
        qDebug() << query.lastError();
        return QString();
    }
    return query.next() ? savedPassword(id) : QString();
}

// An id without a row also counts as success, since the SQL delete then simply matches nothing. If
// the statement fails, the password is left in place with its row; the store's own result is not
// passed on.
bool NamePasswordInformation::deleteData(QString id)
{
    QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
    if (!runStatement(query, QStringLiteral("delete from loginData where id = ?"), {id})) {
        qDebug() << query.lastError();
        return false;
    }
    passwordStore().remove(id);
    return true;
}
