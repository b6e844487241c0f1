#include "saved_login_inspection.h"
#include "secret_store.h"

#include <core_kit/name_password_information.h>
#include <test_support/temp_program_folder.h>

#include <QtTest>

using namespace saved_login_test;

// The saved login on a desktop without a secret store: the account is
// remembered, the password is not.
class TestSavedLoginWithoutStore : public QObject
{
    Q_OBJECT

public:
    static void initMain()
    {
        // No session bus, hence no secret store.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/lumo-test-bus");
    }

private slots:
    void cleanup() { NamePasswordInformation::resetForTesting(); }

    void keychainFallbackIsOff()
    {
        // Without a store, a write must fail rather than land in a file.
        const SecretStore store(QStringLiteral("LUMO"));
        QVERIFY(!store.write(QStringLiteral("nostore-probe"), QStringLiteral("Pw-Probe-902")));
        QVERIFY(!store.read(QStringLiteral("nostore-probe")).found);
        QCOMPARE(userFilesContaining(QDir::tempPath() + QStringLiteral("/nonexistent"), QStringLiteral("Pw-Probe-902")),
                 QStringList());
    }

    void remembersAccountOnly()
    {
        lumo_test::TempProgramFolder folder;
        NamePasswordInformation *store = NamePasswordInformation::getInstance();
        store->writeSqliteData(QStringLiteral("nostore-a"), QStringLiteral("Pw-Nostore-381"),
                               QStringLiteral("http://img/a.png"));

        const QList<QStringList> rows = tableRows(folder.filePath(QStringLiteral("loginData.db")));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0][0], QStringLiteral("nostore-a"));
        QCOMPARE(rows[0][1], QString());
        const structLogin current = store->getCurrLoginSt(QStringLiteral("nostore-a"));
        QCOMPARE(current.password, QString());
        QCOMPARE(current.headiconurl, QStringLiteral("http://img/a.png"));
        QCOMPARE(store->getPassWd(QStringLiteral("nostore-a")), QString());

        NamePasswordInformation::resetForTesting();
        const structLogin latest = NamePasswordInformation::getInstance()->getLatestAccountSt();
        QCOMPARE(latest.id, QStringLiteral("nostore-a"));
        QCOMPARE(latest.password, QString());
        QCOMPARE(latest.headiconurl, QStringLiteral("http://img/a.png"));
        // QtKeychain's plain-text fallback is off: the password went nowhere,
        // neither beside the program nor in the user's own folders.
        QCOMPARE(userFilesContaining(folder.path(), QStringLiteral("Pw-Nostore-381")), QStringList());
        QVERIFY(NamePasswordInformation::getInstance()->deleteData(QStringLiteral("nostore-a")));
    }
};

QTEST_GUILESS_MAIN(TestSavedLoginWithoutStore)
#include "tst_saved_login_without_store.moc"
