/*
 * Exercises the saved login end to end: the account id and icon address go into a loginData.db
 * table in the program folder, the password into the desktop secret store. Tests save, look up and
 * delete through the NamePasswordInformation singleton, then check both places directly, with
 * tableRows for the database and m_store for the secrets. Each test builds its TempProgramFolder
 * before the first getInstance call, because the database is expected in that folder. The secret
 * store outlives a test, so cleanup has to empty it by account name.
 */
#include "saved_login_inspection.h"
#include "secret_store.h"

#include <core_kit/name_password_information.h>
#include <test_support/temp_program_folder.h>

#include <QRegularExpression>
#include <QtTest>

using namespace saved_login_test;

// Runs against the desktop secret store that scripts/test.sh starts.
class TestSavedLogin : public QObject
{
    Q_OBJECT

    const SecretStore m_store{QStringLiteral("LUMO")};
    // cleanup removes the secrets of exactly these accounts, so an account newly used for saving
    // belongs in this list, or its secret stays for later tests. The third one is the account that
    // the trigger in failedSaveKeepsPreviousLogin rejects.
    const QStringList m_accounts{QStringLiteral("saved-login-a"), QStringLiteral("saved-login-b"),
                                 QStringLiteral("saved-login-refused")};

private slots:
    void initTestCase()
    {
        // The probe goes through write, read and remove in turn, and the first failure ends the
        // chain. When initTestCase fails, Qt Test skips the test functions, so a missing store
        // shows up as one clear message instead of many failed comparisons.
        QVERIFY2(m_store.write(QStringLiteral("saved-login-probe"), QStringLiteral("probe")) &&
                     m_store.read(QStringLiteral("saved-login-probe")).secret == QStringLiteral("probe") &&
                     m_store.remove(QStringLiteral("saved-login-probe")),
                 "needs an unlocked desktop secret store (scripts/test.sh starts one)");
    }

    void cleanup()
    {
        // Runs after every test, also a failed one, when the test's own folder is already gone.
        // Without the reset the next test would get the instance that was made for the old folder.
        NamePasswordInformation::resetForTesting();
        for (const QString &account : m_accounts)
            m_store.remove(account);
    }

    void firstStartCreatesTable()
    {
        lumo_test::TempProgramFolder folder;
        // The expected message has to be announced before the call that prints it. Qt Test fails
        // the test if it never comes, so this line also checks that the table was created.
        QTest::ignoreMessage(QtDebugMsg, "Create loginData.db Success");
        const structLogin latest = NamePasswordInformation::getInstance()->getLatestAccountSt();
        QVERIFY(latest.id.isEmpty());
        QVERIFY(latest.password.isEmpty());
        QVERIFY(QFile::exists(folder.filePath(QStringLiteral("loginData.db"))));
        QVERIFY(tableRows(folder.filePath(QStringLiteral("loginData.db"))).isEmpty());
    }

    void keepsOnlyLatestLoginWithPasswordInSecretStore()
    {
        lumo_test::TempProgramFolder folder;
        const QString database = folder.filePath(QStringLiteral("loginData.db"));
        NamePasswordInformation *store = NamePasswordInformation::getInstance();
        QTest::ignoreMessage(QtDebugMsg, "replace Ok");
        store->writeSqliteData(m_accounts[0], QStringLiteral("Pw-Alpha-491"), QStringLiteral("http://img/a.png"));
        QTest::ignoreMessage(QtDebugMsg, "replace Ok");
        store->writeSqliteData(m_accounts[1], QStringLiteral("Pw-Bravo-572"), QStringLiteral("http://img/b.png"));

        const QList<QStringList> rows = tableRows(database);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0][0], m_accounts[1]);
        // QString comparison treats null and empty as equal, so either form of an empty column
        // passes.
        QCOMPARE(rows[0][1], QString()); // no clear password in the table
        QVERIFY2(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$"))
                     .match(rows[0][2])
                     .hasMatch(),
                 qPrintable(rows[0][2]));
        QCOMPARE(rows[0][3], QStringLiteral("http://img/b.png"));

        // The cache still holds what was loaded at start.
        QCOMPARE(store->getLatestAccountSt().id, QString());
        // One record is put together from two places: the icon address stands in the table, while
        // the password column there is empty and the secret store supplies it.
        const structLogin current = store->getCurrLoginSt(m_accounts[1]);
        QCOMPARE(current.id, m_accounts[1]);
        QCOMPARE(current.password, QStringLiteral("Pw-Bravo-572"));
        QCOMPARE(current.headiconurl, QStringLiteral("http://img/b.png"));
        QCOMPARE(store->getPassWd(m_accounts[1]), QStringLiteral("Pw-Bravo-572"));

        // The replaced account is forgotten, its secret too.
        const structLogin replaced = store->getCurrLoginSt(m_accounts[0]);
        // The id in the result is the one asked for, even though the account's row is gone. An
        // unknown account therefore shows by its empty password and icon, not by an empty id.
        QCOMPARE(replaced.id, m_accounts[0]);
        QVERIFY(replaced.password.isEmpty() && replaced.headiconurl.isEmpty());
        QVERIFY(store->getPassWd(m_accounts[0]).isEmpty());
        QVERIFY(!m_store.read(m_accounts[0]).found);

        // Next start: the table exists already, and the saved login comes back.
        NamePasswordInformation::resetForTesting();
        // On a second start the creation message reports failure because the table is already
        // there. That is the expected course, and the saved login is still loaded.
        QTest::ignoreMessage(QtDebugMsg, "Create loginData.db Faild");
        const structLogin latest = NamePasswordInformation::getInstance()->getLatestAccountSt();
        QCOMPARE(latest.id, m_accounts[1]);
        QCOMPARE(latest.password, QStringLiteral("Pw-Bravo-572"));
        QCOMPARE(latest.headiconurl, QStringLiteral("http://img/b.png"));

        QCOMPARE(userFilesContaining(folder.path(), QStringLiteral("Pw-Bravo-572")), QStringList());
        QCOMPARE(userFilesContaining(folder.path(), QStringLiteral("Pw-Alpha-491")), QStringList());
    }

    void savingAgainReplacesPassword()
    {
        lumo_test::TempProgramFolder folder;
        NamePasswordInformation *store = NamePasswordInformation::getInstance();
        store->writeSqliteData(m_accounts[0], QStringLiteral("old-pass"), QString());
        store->writeSqliteData(m_accounts[0], QStringLiteral("new-pass"), QString());
        QCOMPARE(store->getPassWd(m_accounts[0]), QStringLiteral("new-pass"));
        // Saving without a password drops the one kept before.
        store->writeSqliteData(m_accounts[0], QString(), QString());
        QCOMPARE(store->getCurrLoginSt(m_accounts[0]).id, m_accounts[0]);
        QVERIFY(store->getPassWd(m_accounts[0]).isEmpty());
        QVERIFY(!m_store.read(m_accounts[0]).found);
    }

    void failedSaveKeepsPreviousLogin()
    {
        lumo_test::TempProgramFolder folder;
        const QString database = folder.filePath(QStringLiteral("loginData.db"));
        NamePasswordInformation *store = NamePasswordInformation::getInstance();
        store->writeSqliteData(m_accounts[0], QStringLiteral("kept-pass"), QStringLiteral("http://img/a.png"));
        // The trigger needs an existing table, so the good login is saved first. It aborts an
        // insert only when the new id is saved-login-refused, which makes the database fail for
        // that one account while everything else keeps working.
        QVERIFY(execute(database, QStringLiteral("create trigger refuse before insert on loginData when new.id = '%1' "
                                                 "begin select raise(abort, 'refused'); end")
                                      .arg(m_accounts[2])));

        store->writeSqliteData(m_accounts[2], QStringLiteral("lost-pass"), QString());

        const QList<QStringList> rows = tableRows(database);
        // A save replaces the previous row, so a failed one must neither lose the old row nor its
        // secret, and must not leave a secret for the refused account.
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0][0], m_accounts[0]);
        QCOMPARE(store->getPassWd(m_accounts[0]), QStringLiteral("kept-pass"));
        QVERIFY(!m_store.read(m_accounts[2]).found);
    }

    void deleteForgetsAccountAndSecret()
    {
        lumo_test::TempProgramFolder folder;
        NamePasswordInformation *store = NamePasswordInformation::getInstance();
        store->writeSqliteData(m_accounts[0], QStringLiteral("gone-pass"), QString());
        QVERIFY(store->deleteData(m_accounts[0]));
        QVERIFY(tableRows(folder.filePath(QStringLiteral("loginData.db"))).isEmpty());
        QVERIFY(!m_store.read(m_accounts[0]).found);
        // Deleting an account that was never saved counts as success; false is expected only when
        // the database cannot be opened, as in the next test.
        QVERIFY(store->deleteData(QStringLiteral("never-saved")));
    }

    void unopenableDatabaseGivesEmptyResults()
    {
        lumo_test::TempProgramFolder folder;
        QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("loginData.db"))); // a folder cannot be opened
        QTest::ignoreMessage(QtDebugMsg, "Open DataBase Faild");
        NamePasswordInformation *store = NamePasswordInformation::getInstance();
        QVERIFY(store->getLatestAccountSt().id.isEmpty());
        store->writeSqliteData(m_accounts[0], QStringLiteral("nowhere-pass"), QString());
        QCOMPARE(store->getCurrLoginSt(m_accounts[0]).id, m_accounts[0]);
        QVERIFY(store->getPassWd(m_accounts[0]).isEmpty());
        QVERIFY(!store->deleteData(m_accounts[0]));
        // With no database to hold the account, its password must not end up in the secret store
        // either.
        QVERIFY(!m_store.read(m_accounts[0]).found);
    }
};

QTEST_GUILESS_MAIN(TestSavedLogin)
#include "tst_saved_login.moc"
