#include "net_fixture.h"

#include <QDir>
#include <QProcess>
#include <QtTest>

using namespace net_test;

namespace {

// The stacks of every thread of a process that hangs, so a rare hang says
// where it waits (gdb is part of every development machine here).
QString threadsOf(qint64 pid)
{
    QProcess gdb;
    gdb.start(QStringLiteral("gdb"), {QStringLiteral("-p"), QString::number(pid), QStringLiteral("-batch"),
                                      QStringLiteral("-ex"), QStringLiteral("thread apply all bt 30")});
    if (!gdb.waitForFinished(60000))
        return QStringLiteral("(gdb did not answer)");
    return QString::fromLocal8Bit(gdb.readAllStandardOutput());
}

} // namespace

// A program that quits with requests in flight must end cleanly: transfers are
// aborted, the workers are waited for, and nothing they use (the logger, the
// configuration) is gone while they finish. Runs under the sanitizer build,
// several times, because the fault showed in most exits but not all.
class TestQuitInFlight : public QObject
{
    Q_OBJECT

private slots:
    void quitsCleanlyWithEveryWorkerWaiting()
    {
        const QString helper = qEnvironmentVariable("NET_GATE_QUIT_HELPER");
        QVERIFY2(QFileInfo(helper).isExecutable(), qPrintable(helper));
        for (int run = 0; run < 5; ++run) {
            NetFixture fixture;
            fixture.api.setDefaultAnswer(CannedAnswer::stall());

            QProcess program;
            program.start(helper, {fixture.folder.path()});
            QVERIFY(program.waitForStarted());
            QVERIFY2(fixture.api.waitForRequests(21, 60000), qPrintable(QString::number(fixture.api.requestCount())));
            program.write("quit\n");
            program.closeWriteChannel();
            if (!program.waitForFinished(60000))
                QFAIL(qPrintable("the program did not end; its threads:\n" + threadsOf(program.processId())));
            const QByteArray errors = program.readAllStandardError();
            QVERIFY2(program.exitStatus() == QProcess::NormalExit, errors.constData());
            QVERIFY2(program.exitCode() == 0, errors.constData());
            QVERIFY2(!errors.contains("Sanitizer"), errors.constData());

            // Every transfer was ended by the abort, not by its time-out.
            const QStringList logs = QDir(fixture.folder.filePath("Log")).entryList({"LUMO_*.log"}, QDir::Files);
            QCOMPARE(logs.size(), 1);
            QFile log(fixture.folder.filePath("Log/" + logs.first()));
            QVERIFY(log.open(QIODevice::ReadOnly));
            QCOMPARE(log.readAll().count("CURLcode = 42 Faild!"), 21);
        }
    }
};

QTEST_GUILESS_MAIN(TestQuitInFlight)
#include "tst_quit_in_flight.moc"
