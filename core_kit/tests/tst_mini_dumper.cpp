/*
 * Verifies that MiniDumper writes one dump when the process dies from a fatal signal, and that the
 * process still ends by that signal. Since a crash would take the test down, the program starts
 * itself again with two environment variables set; main() then runs a crash scenario instead of
 * the tests. The parent waits for the child, reads its exit status and error output, and inspects
 * the files left in a temporary folder.
 */
#include <core_kit/mini_dumper.h>
#include <core_kit/program_folder.h>

#include <QtTest>

#include <sys/mman.h>
#include <sys/resource.h>

#include <cstdlib>

// The test program doubles as the crashing child: started with
// LUMO_CRASH_SCENARIO set, it registers dumpers in LUMO_CRASH_FOLDER and
// crashes as the scenario says.

namespace {

// Uses up the stack in steps of at least 4096 bytes. The volatile buffer and the pointer handed to
// the next call keep each frame real.
__attribute__((noinline)) int overflowStack(volatile char *previous, int depth)
{
    if (depth > 0 && previous == nullptr)
        return 0; // never: keeps the compiler from proving the recursion endless
    volatile char frame[4096];
    frame[0] = static_cast<char>(depth);
    frame[1] = previous != nullptr ? previous[0] : 0;
    // The addition after the call keeps it from being a tail call, which could reuse one frame and
    // never overflow.
    return overflowStack(frame, depth + 1) + frame[1];
}

void writeToReadOnlyPage()
{
    // The page may only be read, so the store that follows raises a genuine SIGSEGV instead of one
    // sent by raise().
    void *page = mmap(nullptr, 4096, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    *static_cast<volatile int *>(page) = 1;
}

int runCrashScenario(const QByteArray &scenario, const QString &folder)
{
    // Prevents the deliberate crashes from leaving core files behind.
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    // Must precede the creation of any dumper, so that the dumps land in the parent's temporary
    // folder.
    ProgramFolder::overrideForTesting(folder);

    if (scenario == "segv") {
        MiniDumper dumper(true, "4.0.2.11");
        writeToReadOnlyPage();
    } else if (scenario == "abort") {
        MiniDumper dumper(false, "4.0.2.11");
        std::abort();
    } else if (scenario == "fpe") {
        MiniDumper dumper(true, "4.0.2.11");
        raise(SIGFPE);
    } else if (scenario == "ill") {
        MiniDumper dumper(true, "4.0.2.11");
        raise(SIGILL);
    } else if (scenario == "overflow") {
        MiniDumper dumper(true, "4.0.2.11");
        overflowStack(nullptr, 0);
    } else if (scenario == "second") {
        // Both dumpers are alive at the crash, but the first keeps the job: the dump is named
        // "first", and nothing goes to stderr although the second is not silent.
        MiniDumper first(true, "first");
        MiniDumper second(false, "second");
        raise(SIGSEGV);
    } else if (scenario == "setVersion") {
        MiniDumper dumper(true, "old");
        dumper.setVersion("4.0/3");
        raise(SIGBUS);
    } else if (scenario == "destroyed") {
        {
            // The inner block destroys the dumper before the signal is raised. The process must
            // then die of plain SIGSEGV without leaving a file.
            MiniDumper dumper(true, "gone");
        }
        raise(SIGSEGV);
    }
    return 0; // a scenario that does not crash fails the test
}

} // namespace

class TestMiniDumper : public QObject
{
    Q_OBJECT

private slots:
    void crashLeavesOneDumpAndEndsTheProcess_data()
    {
        QTest::addColumn<QByteArray>("scenario");
        QTest::addColumn<QString>("prefix"); // empty: no dump expected
        QTest::addColumn<int>("signalNumber");
        QTest::addColumn<QString>("signalName");
        QTest::addColumn<bool>("reportsOnStderr");
        QTest::newRow("fault") << QByteArray("segv") << "4.0.2.11" << SIGSEGV << "SIGSEGV" << false;
        QTest::newRow("abort, not silent") << QByteArray("abort") << "4.0.2.11" << SIGABRT << "SIGABRT" << true;
        QTest::newRow("floating point") << QByteArray("fpe") << "4.0.2.11" << SIGFPE << "SIGFPE" << false;
        QTest::newRow("illegal instruction") << QByteArray("ill") << "4.0.2.11" << SIGILL << "SIGILL" << false;
        QTest::newRow("stack overflow") << QByteArray("overflow") << "4.0.2.11" << SIGSEGV << "SIGSEGV" << false;
        QTest::newRow("second dumper does not take over")
            << QByteArray("second") << "first" << SIGSEGV << "SIGSEGV" << false;
        QTest::newRow("setVersion renames, slash made safe")
            << QByteArray("setVersion") << "4.0_3" << SIGBUS << "SIGBUS" << false;
        QTest::newRow("destroyed dumper leaves no handler")
            << QByteArray("destroyed") << QString() << SIGSEGV << QString() << false;
    }

    void crashLeavesOneDumpAndEndsTheProcess()
    {
        QFETCH(QByteArray, scenario);
        QFETCH(QString, prefix);
        QFETCH(int, signalNumber);
        QFETCH(QString, signalName);
        QFETCH(bool, reportsOnStderr);

        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("LUMO_CRASH_SCENARIO", scenario);
        environment.insert("LUMO_CRASH_FOLDER", folder.path());
        // The sanitizers must leave the fatal signals to the dumper.
        environment.insert("ASAN_OPTIONS", "handle_segv=0:handle_sigbus=0:handle_abort=0:handle_sigfpe=0:"
                                           "handle_sigill=0:use_sigaltstack=0:detect_leaks=0");
        QProcess child;
        child.setProcessEnvironment(environment);
        // Whole seconds taken before the start and after the end enclose the crash time, which the
        // file name and the text must both carry.
        const qint64 before = QDateTime::currentSecsSinceEpoch();
        child.start(QCoreApplication::applicationFilePath(), QStringList());
        QVERIFY(child.waitForFinished(60000));
        const qint64 after = QDateTime::currentSecsSinceEpoch();

        // A scenario that returned normally would fail here; after a crash, the exit code compared
        // next holds the signal number.
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        QCOMPARE(child.exitCode(), signalNumber);
        const QString stderrText = QString::fromLocal8Bit(child.readAllStandardError());

        // Hidden files count too, so a leftover temporary file would also be noticed.
        const QStringList files = QDir(folder.path()).entryList(QDir::Files | QDir::Hidden);
        if (prefix.isEmpty()) {
            QVERIFY2(files.isEmpty(), qPrintable(files.join(',')));
            return;
        }
        QCOMPARE(files.size(), 1);
        const QString program = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
        const QRegularExpressionMatch name =
            QRegularExpression("^" + QRegularExpression::escape(prefix + "-" + program) + "\\.(\\d+)\\.dmp$")
                .match(files.first());
        QVERIFY2(name.hasMatch(), qPrintable(files.first()));
        const qint64 crashTime = name.captured(1).toLongLong();
        QVERIFY(crashTime >= before && crashTime <= after);

        QFile dump(folder.filePath(files.first()));
        QVERIFY(dump.open(QIODevice::ReadOnly));
        // Neither the group nor others may read the dump.
        QCOMPARE(dump.permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
        const QString text = QString::fromUtf8(dump.readAll());
        // The version line holds the same cleaned text as the file name: "4.0/3" appears as
        // "4.0_3".
        QVERIFY2(text.contains("\nversion: " + prefix + "\n"), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("\nsignal: %1 (%2)\n").arg(signalNumber).arg(signalName)),
                 qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("\ntime: %1\n").arg(crashTime)), qPrintable(text));
        const int backtrace = text.indexOf("\nbacktrace:\n");
        // At least one frame address must follow the heading; an empty backtrace fails.
        QVERIFY2(backtrace > 0 && text.indexOf("[0x", backtrace) > backtrace, qPrintable(text));

        // Only the dumper created with false names its file on stderr; the silent ones must not.
        QCOMPARE(stderrText.contains(files.first()), reportsOnStderr);
    }
};

// Written out instead of using a QTEST macro, because the scenario has to be checked before an
// application object exists or any test runs.
int main(int argc, char **argv)
{
    const QByteArray scenario = qgetenv("LUMO_CRASH_SCENARIO");
    if (!scenario.isEmpty())
        return runCrashScenario(scenario, QString::fromLocal8Bit(qgetenv("LUMO_CRASH_FOLDER")));
    QCoreApplication app(argc, argv);
    TestMiniDumper test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_mini_dumper.moc"
