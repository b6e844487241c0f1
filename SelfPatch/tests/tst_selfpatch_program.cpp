/*
 * Runs the built updater as a process of its own and judges it from outside, by its exit code, its
 * log, the files it leaves and the clients that start. The program and its library are copied from
 * the paths in SELFPATCH_PROGRAM and ZIPKIT_LIBRARY, so both variables must be set. One test gives
 * too few arguments, the other performs a whole update from a local server while a client is
 * running.
 */
#include "client_folder.h"

#include <test_support/fixture_server.h>
#include <test_support/wait_for.h>

#include <QDate>
#include <QSettings>
#include <QtTest>

using lumo_test::CannedAnswer;
using lumo_test::FixtureServer;
using selfpatch_test::ClientFolder;
using selfpatch_test::md5Hex;

// The updater program itself, copied with its library into a folder of its
// own as the client's installation holds it.
class TestSelfPatchProgram : public QObject
{
    Q_OBJECT

private:
    // QFile::copy() does not overwrite, so this works once per folder. The steps are chained: a
    // failed copy, for instance from an unset variable, skips the rest and returns false.
    static bool installUpdater(const ClientFolder &folder)
    {
        const QString program = qEnvironmentVariable("SELFPATCH_PROGRAM");
        const QString library = qEnvironmentVariable("ZIPKIT_LIBRARY");
        return QFile::copy(program, folder.filePath("SelfPatch")) &&
               QFile::setPermissions(folder.filePath("SelfPatch"),
                                     QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner) &&
               QFile::copy(library, folder.filePath(QFileInfo(library).fileName()));
    }

    // The file name is built from the date at the time of the call, so the log is read right after
    // the updater has ended.
    static QString logText(const ClientFolder &folder)
    {
        return QString::fromUtf8(folder.read("Log/Update_" + QDate::currentDate().toString("yyyy-MM-dd") + ".log"));
    }

private slots:
    void fewerThanThreeArgumentsEndAtOnce()
    {
        ClientFolder folder;
        QVERIFY(installUpdater(folder));
        QProcess updater;
        // Two arguments make three with the program name, which the "less than four" in the
        // expected log line counts as well.
        updater.start(folder.filePath("SelfPatch"), {"4.1.7.4300", "https://127.0.0.1:1/update.json"});
        QVERIFY(updater.waitForFinished(60000));
        QCOMPARE(updater.exitStatus(), QProcess::NormalExit);
        // The refusal shows in the log alone; the exit code is the same 0 as after a complete
        // update.
        QCOMPARE(updater.exitCode(), 0);
        const QString log = logText(folder);
        QVERIFY2(log.contains("[info]  ******************update.exe*start****"), qPrintable(log));
        QVERIFY(log.contains("[error]  Update::Update  error arguments less than four  //update.cpp:start()#"));
        QVERIFY(log.contains("[info]  ******************update.exe*end****"));
    }

    void updatesAndRestartsTheRunningClient()
    {
        ClientFolder folder;
        QVERIFY(installUpdater(folder));
        QVERIFY(folder.installClient());
        QVERIFY(folder.write("pc.bin", "version=4.1.7.4300\nchannel=3\n"));
        QVERIFY(folder.write("res/data.txt", "old data"));
        FixtureServer server;
        {
            // QSettings writes its file at the latest when it is destroyed. The inner block ends
            // its life before the updater starts and needs the certificate path.
            QSettings config(folder.filePath("clientConfig.ini"), QSettings::IniFormat);
            config.setValue("tls/caBundle", FixtureServer::caCertificatePath());
        }
        server.setAnswer("GET", "/files/data.txt", CannedAnswer::text("new data"));
        // 4.1.8 is newer than the 4.1.7.4300 passed below because 8 is greater than 7 in the third
        // part. The md5 is that of the new content, so res/data.txt on disk does not match and is
        // fetched.
        server.setAnswer(
            "GET", "/update.json",
            CannedAnswer::json(QStringLiteral(R"({"info": [{"version": "4.1.8", "updatefile": [)"
                                              R"({"filename": "res/data.txt", "url": "%1", "md5": "%2"}]}]})")
                                   .arg(server.baseUrl() + "/files/data.txt", md5Hex("new data"))
                                   .toUtf8()));

        QProcess client;
        client.start(folder.filePath("LUMO"), QStringList());
        QVERIFY(client.waitForStarted(lumo_test::kWaitMs));
        // The updater must meet a client that is fully up, so its marker is awaited and not just
        // the start of the process.
        LUMO_WAIT_VERIFY(folder.startedClients().contains(client.processId()), lumo_test::kWaitMs, QString());

        QProcess updater;
        updater.setWorkingDirectory(folder.path());
        updater.start(folder.filePath("SelfPatch"),
                      {"4.1.7.4300", server.baseUrl() + "/update.json", "https://www.lumo.test/download"});
        QVERIFY(updater.waitForFinished(120000));
        QCOMPARE(updater.exitCode(), 0);

        QVERIFY(client.waitForFinished(lumo_test::kWaitMs)); // stopped by the updater
        QCOMPARE(folder.read("res/data.txt"), QByteArray("new data"));
        // Just the version line changes; the channel line after it is kept.
        QCOMPARE(folder.read("pc.bin"), QByteArray("version=4.1.8\nchannel=3\n"));
        // The marker of the first client still counts after its end, so 2 means exactly one
        // restart.
        LUMO_WAIT_COMPARE(folder.startedClients().size(), 2, lumo_test::kWaitMs); // started again
        const QString log = logText(folder);
        QVERIFY2(log.contains("Update::Kill_LUMO Terminate the running program success!"), qPrintable(log));
        QVERIFY(log.contains("[trace]  Update::updateFinish startDetached LUMO.exe sucess!"));
    }
};

QTEST_GUILESS_MAIN(TestSelfPatchProgram)
#include "tst_selfpatch_program.moc"
