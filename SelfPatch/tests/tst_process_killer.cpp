/*
 * Starts real client processes from client folders and checks which of them process_killer finds
 * and ends. A test installs the LUMO file into a folder, starts it through startClient() and hands
 * the path of that file, not a process id, to findProcesses() or stopProcesses(). The ids and exit
 * states held by the QProcess objects then tell whether the right processes were hit.
 */
#include "client_folder.h"
#include "process_killer.h"

#include <test_support/wait_for.h>

#include <QtTest>

using selfpatch_test::ClientFolder;

class TestProcessKiller : public QObject
{
    Q_OBJECT

private:
    // Null means that the program did not start or that its marker did not appear in time, so a
    // caller checks the pointer before using it. In the second case the QProcess is destroyed on
    // the way out, which also kills the program.
    static std::unique_ptr<QProcess> startClient(const ClientFolder &folder, const QStringList &arguments = {})
    {
        auto process = std::make_unique<QProcess>();
        process->start(folder.filePath("LUMO"), arguments);
        if (!process->waitForStarted(lumo_test::kWaitMs))
            return nullptr;
        // The client has set up its signals once it wrote its marker.
        for (int waited = 0; !folder.startedClients().contains(process->processId()); waited += 20) {
            // The limit counts the 20 ms sleeps, not the clock, so the real wait can be somewhat
            // longer than kWaitMs.
            if (waited > lumo_test::kWaitMs)
                return nullptr;
            QThread::msleep(20);
        }
        return process;
    }

private slots:
    void stopsOnlyTheClientOfThisFolder()
    {
        ClientFolder mine;
        ClientFolder other;
        QVERIFY(mine.installClient());
        QVERIFY(other.installClient());
        // Same file name, same user, another folder: must survive.
        auto first = startClient(mine);
        auto second = startClient(mine);
        auto foreign = startClient(other);
        QVERIFY(first && second && foreign);

        const QList<qint64> found = process_killer::findProcesses(mine.filePath("LUMO"));
        // Three clients run at this point; a search by file name alone would give 3.
        QCOMPARE(found.size(), 2);
        QVERIFY(found.contains(first->processId()));
        QVERIFY(found.contains(second->processId()));

        const process_killer::Outcome outcome = process_killer::stopProcesses(mine.filePath("LUMO"), 5000);
        QVERIFY2(outcome.ok, qPrintable(outcome.reason));
        QCOMPARE(outcome.stopped, 2);
        QVERIFY(first->waitForFinished(lumo_test::kWaitMs));
        QVERIFY(second->waitForFinished(lumo_test::kWaitMs));
        QCOMPARE(first->exitStatus(), QProcess::CrashExit); // ended by the signal
        QCOMPARE(foreign->state(), QProcess::Running);
        QVERIFY(process_killer::findProcesses(mine.filePath("LUMO")).isEmpty());
        // Comparing the whole list shows that the foreign client is still found by its own path
        // and that nothing else is.
        QCOMPARE(process_killer::findProcesses(other.filePath("LUMO")), QList<qint64>{foreign->processId()});
    }

    void killsAClientThatIgnoresTheRequest()
    {
        ClientFolder folder;
        QVERIFY(folder.installClient());
        auto stubborn = startClient(folder, {"--ignore-term"});
        QVERIFY(stubborn);
        // The client was started to ignore the request, so it stays for the whole short wait given
        // here and has to be killed; it still counts as stopped.
        const process_killer::Outcome outcome = process_killer::stopProcesses(folder.filePath("LUMO"), 200);
        QVERIFY2(outcome.ok, qPrintable(outcome.reason));
        QCOMPARE(outcome.stopped, 1);
        QVERIFY(stubborn->waitForFinished(lumo_test::kWaitMs));
        QCOMPARE(stubborn->exitStatus(), QProcess::CrashExit);
    }

    void aClientReplacedWhileRunningIsStillFound()
    {
        ClientFolder folder;
        QVERIFY(folder.installClient());
        auto client = startClient(folder);
        QVERIFY(client);
        // An earlier update moved a new file into place under the running one.
        QVERIFY(QFile::remove(folder.filePath("LUMO")));
        // The path now names a new file, while the process still runs from the removed one. A
        // search that compared file identity instead of the path would miss it.
        QVERIFY(folder.installClient());
        QCOMPARE(process_killer::findProcesses(folder.filePath("LUMO")), QList<qint64>{client->processId()});
    }

    void nothingRunningIsNoFailure()
    {
        ClientFolder folder;
        // No client was installed or started for this folder: an empty search gives ok with a
        // count of 0.
        const process_killer::Outcome outcome = process_killer::stopProcesses(folder.filePath("LUMO"), 100);
        QVERIFY(outcome.ok);
        QCOMPARE(outcome.stopped, 0);
    }
};

QTEST_GUILESS_MAIN(TestProcessKiller)
#include "tst_process_killer.moc"
