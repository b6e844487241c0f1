// The live-video facade: setting the SDK up, the login states that allow
// play and publish, and the logout that is repeated after stop reports.

#include "facade_fixture.h"

#include <test_support/log_capture.h>

#include <QtTest>

using driver_test::Facade;
using Request = ilive::TestBackend::Request;

// Each test writes its own configuration folder and drives a fresh resident. The backend is shared
// by the whole process, so a test that installs one by hand takes it out again at its end;
// otherwise the next test would start with it.
class TestStreamResident : public QObject
{
    Q_OBJECT

private slots:
    void initTxNeedsTheVideoIds()
    {
        lumo_test::TempProgramFolder folder;
        // The configuration names a backend but leaves out both video ids, so the refusal can only
        // come from their absence.
        folder.writeConfig({{QStringLiteral("video/backend"), QStringLiteral("test")}});
        driver_test::installTestBackend();
        lumo_test::LogCapture log;
        {
            // The inner braces end the resident's life before the log is read and before the
            // backend is taken away from under it.
            StreamResident resident;
            QVERIFY(!resident.initTx());
            PlayParam param;
            QVERIFY(!resident.startPlay(param));
        }
        QVERIFY(log.texts().join(QLatin1Char('\n')).contains(QStringLiteral("video/appId and video/accountType")));
        ilive::replaceBackend(nullptr);
    }

    void initTxFailsWhenTheSdkDoesNotStart()
    {
        lumo_test::TempProgramFolder folder;
        folder.writeConfig(driver_test::videoConfig());
        ilive::TestBackend *backend = driver_test::installTestBackend();
        // The constructor tries, and initTx tries again.
        backend->scriptAnswer(Request::Init, 1);
        // Two attempts need two scripted failures: with a single one, the attempt made by initTx
        // would no longer be told to fail.
        backend->scriptAnswer(Request::Init, 1);
        {
            StreamResident resident;
            QVERIFY(!resident.initTx());
        }
        // A newly installed backend starts a new request list, so at(0) and at(1) below belong to
        // the second resident.
        backend = driver_test::installTestBackend();
        {
            StreamResident resident;
            QVERIFY(resident.initTx());
            const std::vector<std::string> requests = backend->requests();
            // rfind with position 0 can match only at the very start, so a result of 0 means
            // "begins with". The log path has to be set before init is asked for.
            QCOMPARE(requests.at(0).rfind("setLogPath ", 0), size_t(0));
            QVERIFY(QString::fromStdString(requests.at(0)).endsWith(QStringLiteral("/Log/")));
            QCOMPARE(requests.at(1), std::string("init 1400000001 12345 0"));
        }
        ilive::replaceBackend(nullptr);
    }

    void unknownBackendIsRefused()
    {
        lumo_test::TempProgramFolder folder;
        QMap<QString, QString> config = driver_test::videoConfig();
        // The rest of the configuration stays valid, so that the backend's name is the one reason
        // left for a refusal.
        config[QStringLiteral("video/backend")] = QStringLiteral("carrier-pigeon");
        folder.writeConfig(config);
        ilive::replaceBackend(nullptr);
        StreamResident resident;
        QVERIFY(!resident.initTx());
    }

    void loginStates_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<bool>("playAllowed");
        QTest::newRow("never logged in") << QString() << false;
        QTest::newRow("logged in") << QStringLiteral("login") << true;
        QTest::newRow("login failed") << QStringLiteral("login-fail") << false;
        QTest::newRow("logged in after a failure") << QStringLiteral("login-fail login") << true;
        QTest::newRow("logged out") << QStringLiteral("login logout") << false;
        // A refused logout leaves the login in force, so play stays allowed.
        QTest::newRow("logout failed") << QStringLiteral("login logout-fail") << true;
    }

    void loginStates()
    {
        QFETCH(QString, steps);
        QFETCH(bool, playAllowed);
        Facade f;
        QVERIFY(f.resident->initTx());
        // The steps of a row run in order: "login-fail login" fails once and then succeeds.
        for (const QString &step : steps.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            if (step.startsWith(QStringLiteral("login"))) {
                QVERIFY(f.login(step == QStringLiteral("login")));
            } else {
                // The failure has to be scripted before logoutTx, which sends the request that
                // uses it up.
                if (step == QStringLiteral("logout-fail"))
                    f.backend->scriptAnswer(Request::Logout, 6014, "busy");
                f.resident->logoutTx();
                f.settle();
                QCOMPARE(f.log.of(QStringLiteral("Logout")).size(), 1);
                // Clearing the log lets the next logout step count exactly one report again.
                f.log.clear();
            }
        }
        f.backend->clearRequests();
        PlayParam play;
        play.classId = 42;
        QCOMPARE(f.resident->startPlay(play), playAllowed);
        PublishParam publish;
        // This ties publishing to one side only: it must not succeed where play is refused, but
        // where play is allowed either answer passes.
        QVERIFY(!f.resident->startPublish(5, publish) || playAllowed);
        f.settle();
        QCOMPARE(f.requestCount("joinRoom 2 42 170 Guest"), playAllowed ? 1 : 0);
    }

    void requestedLogoutIsRepeatedAfterStopReports()
    {
        Facade f;
        QVERIFY(f.resident->initTx());
        QVERIFY(f.login());
        QVERIFY(f.play());
        QVERIFY(f.publish());
        // Only the first logout is scripted to fail; the two repeats meet no scripted failure and
        // report true.
        f.backend->scriptAnswer(Request::Logout, 6014, "in a room");
        f.resident->logoutTx();
        QVERIFY(f.resident->stopPublish());
        // Settling here lets the publish stop report arrive, and the logout repeat with it, before
        // the play stop is asked for.
        f.settle();
        QVERIFY(f.resident->stopPlay());
        f.settle();
        // Once asked for, then after the publish stop and after the play stop.
        QCOMPARE(f.requestCount("logout"), 3);
        QCOMPARE(f.log.of(QStringLiteral("StopPublish")).size(), 1);
        QCOMPARE(f.log.of(QStringLiteral("StopPlay")).size(), 1);
        QCOMPARE(f.log.of(QStringLiteral("Logout")),
                 (QStringList{QStringLiteral("Logout(10086, false)"), QStringLiteral("Logout(10086, true)"),
                              QStringLiteral("Logout(0, true)")}));
    }
};

QTEST_MAIN(TestStreamResident)
#include "tst_stream_resident.moc"
