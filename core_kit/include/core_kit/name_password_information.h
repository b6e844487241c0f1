#pragma once

#include <core_kit/core_kit_export.h>

#include <QObject>
#include <QString>
#include <QStringList>

// One saved login as the lookups return it.
struct structLogin
{
    QString id;
    QString password;
    QString headiconurl;
};

// The last account that signed in, kept so that the login window can offer it
// again: at most one row of table "loginData" in "loginData.db" in the program
// folder (SQLite, on a connection of this library's own). The password itself
// lives in the desktop secret store under the account's name; the table's
// password column holds no clear password. Without a secret store only the
// account and its avatar address are remembered.
//
// A process-wide singleton for the GUI thread. Failures are written to Qt's
// debug output and otherwise leave empty results.
class CORE_KIT_EXPORT NamePasswordInformation : public QObject
{
    Q_OBJECT

public:
    ~NamePasswordInformation() override;

    // Creates the object (which opens the database) and loads the latest
    // saved account on the first call.
    static NamePasswordInformation *getInstance();

    // Opens the database and creates the table when it is not there yet.
    // False only when the database cannot be opened.
    bool connectAndOpenSql();
    // Loads the latest saved account into the cache that getLatestAccountSt
    // returns, and the list of saved ids.
    void readSqliteDate();
    // Replaces the saved login with this one account. A failure leaves the
    // previous login in place. The cache is not touched.
    void writeSqliteData(QString id, QString password, QString headiconurl);

    // The account loaded by readSqliteDate.
    structLogin getLatestAccountSt();
    // The saved password and avatar address of one account, looked up now;
    // `id` is always the argument, the rest empty when nothing is saved.
    structLogin getCurrLoginSt(QString id);
    // The saved password of one account, or empty text.
    QString getPassWd(QString id);
    // Forgets one account. True when the statement ran.
    bool deleteData(QString id);

    // Destroys the singleton and closes its connection, so that the next
    // getInstance starts afresh. For tests.
    static void resetForTesting();

private:
    explicit NamePasswordInformation(QObject *parent = nullptr);

    QString m_connectionName; // the library's own connection (QSQLITE)
    QString m_latestId;
    QString m_latestPassword;
    QString m_latestHeadIconUrl;
    QStringList m_savedIds; // newest first

    static NamePasswordInformation *sm_pNamePasswordInformation;
};
