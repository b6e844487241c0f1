#include "net_fixture.h"

#include <test_support/wait_for.h>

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

// How the 21 transfers ended, read from the client's log. Every transfer
// still running at the quit must end by the abort (CURLcode 42); one that
// timed out (28) before the quit is the machine's load, not a fault.
struct TransferEnds
{
    int aborted = 0;
    int timedOutBeforeQuit = 0;
    QByteArray unexpected;
};

TransferEnds transferEndsIn(const QString &path, const QTime &quitAt)
{
    TransferEnds ends;
    QFile log(path);
    if (!log.open(QIODevice::ReadOnly)) {
        ends.unexpected = "no log";
        return ends;
    }
    // A time-out logged shortly after the quit raced with it: the abort is
    // seen at the next progress call, about once a second, and a loaded
    // machine adds its own delay.
    const QTime lastTimeOut = quitAt.addMSecs(2000);
    for (const QByteArray &line : log.readAll().split('\n')) {
        if (!line.contains("Faild!"))
            continue;
        // Lines begin "[MM/dd-hh:mm:ss.zzz]".
        const QTime loggedAt = QTime::fromString(QString::fromLatin1(line.mid(7, 12)), QStringLiteral("hh:mm:ss.zzz"));
        if (line.contains("CURLcode = 42 Faild!"))
            ++ends.aborted;
        else if (line.contains("CURLcode = 28 Faild!") && loggedAt.isValid() && loggedAt <= lastTimeOut)
            ++ends.timedOutBeforeQuit;
        else
            ends.unexpected += line + '\n';
    }
    return ends;
}

// What the program did while the fixture server waited for its requests in
// vain: whether it still runs, what it wrote, what its log says, and what the
// name resolver was asked.
QString whatTheProgramDid(QProcess &program, const NetFixture &fixture)
{
    QString text = program.state() == QProcess::NotRunning
                       ? QStringLiteral("the program ended (exit status %1, code %2)")
                             .arg(int(program.exitStatus()))
                             .arg(program.exitCode())
                       : QStringLiteral("the program still runs");
    text += QStringLiteral("; %1 requests at the API server, %2 resolver queries\nits errors:\n")
                .arg(fixture.api.requestCount())
                .arg(fixture.resolverQueries());
    text += QString::fromLocal8Bit(program.readAllStandardError());
    for (const QString &name : QDir(fixture.folder.filePath("Log")).entryList({"LUMO_*.log"}, QDir::Files)) {
        QFile log(fixture.folder.filePath("Log/" + name));
        if (log.open(QIODevice::ReadOnly))
            text += QStringLiteral("its log %1:\n").arg(name) + QString::fromUtf8(log.readAll());
    }
    return text;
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
        int abortedInAll = 0;
        for (int run = 0; run < 5; ++run) {
            NetFixture fixture;
            fixture.api.setDefaultAnswer(CannedAnswer::stall());

            QProcess program;
            program.start(helper, {fixture.folder.path()});
            QVERIFY(program.waitForStarted());
            if (!fixture.api.waitForRequests(21, lumo_test::kWaitMs))
                QFAIL(qPrintable(whatTheProgramDid(program, fixture)));
            const QTime quitAt = QTime::currentTime();
            program.write("quit\n");
            program.closeWriteChannel();
            if (!program.waitForFinished(60000))
                QFAIL(qPrintable("the program did not end; its threads:\n" + threadsOf(program.processId())));
            const QByteArray errors = program.readAllStandardError();
            QVERIFY2(program.exitStatus() == QProcess::NormalExit, errors.constData());
            QVERIFY2(program.exitCode() == 0, errors.constData());
            QVERIFY2(!errors.contains("Sanitizer"), errors.constData());

            const QStringList logs = QDir(fixture.folder.filePath("Log")).entryList({"LUMO_*.log"}, QDir::Files);
            QCOMPARE(logs.size(), 1);
            const TransferEnds ends = transferEndsIn(fixture.folder.filePath("Log/" + logs.first()), quitAt);
            QVERIFY2(ends.unexpected.isEmpty(), ends.unexpected.constData());
            QCOMPARE(ends.aborted + ends.timedOutBeforeQuit, 21);
            abortedInAll += ends.aborted;
        }
        // A loaded machine may let some transfers time out before the quit;
        // the runs together still have to show the abort at work.
        QVERIFY(abortedInAll > 0);
    }
};

QTEST_GUILESS_MAIN(TestQuitInFlight)
#include "tst_quit_in_flight.moc"
