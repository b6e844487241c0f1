// A test program split into CTest entries (lumo_test_parts): run with the
// environment each entry gets, the entries together run every row of the
// program once, and an entry whose part names something the program does
// not hold fails, saying what, instead of running nothing and passing.

#include <test_support/wait_for.h>

#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

namespace {

struct EntryRun
{
    int exitCode = -1;
    QStringList passed; // "function(row)", in the order they ran
    QString errors;
};

// Runs the split program as an entry with `part` (LUMO_TEST_FUNCTIONS) or,
// for the program's own entry, with what the parts take
// (LUMO_TEST_FUNCTIONS_EXCEPT); empty texts leave the variable out.
EntryRun runEntry(const QString &part, const QString &taken)
{
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("LUMO_TEST_FUNCTIONS"));
    environment.remove(QStringLiteral("LUMO_TEST_FUNCTIONS_EXCEPT"));
    if (!part.isEmpty())
        environment.insert(QStringLiteral("LUMO_TEST_FUNCTIONS"), part);
    if (!taken.isEmpty())
        environment.insert(QStringLiteral("LUMO_TEST_FUNCTIONS_EXCEPT"), taken);
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(LUMO_PROGRAM_IN_PARTS), QStringList());
    EntryRun run;
    if (!program.waitForFinished(lumo_test::kWaitMs) || program.exitStatus() != QProcess::NormalExit) {
        program.kill();
        program.waitForFinished();
        run.errors = QStringLiteral("the program crashed or did not end");
        return run;
    }
    run.exitCode = program.exitCode();
    run.errors = QString::fromLocal8Bit(program.readAllStandardError());
    const QRegularExpression pass(QStringLiteral("^PASS   : ProgramInParts::(\\w+)\\(([^)]*)\\)$"),
                                  QRegularExpression::MultilineOption);
    auto match = pass.globalMatch(QString::fromLocal8Bit(program.readAllStandardOutput()));
    while (match.hasNext()) {
        const QRegularExpressionMatch row = match.next();
        if (row.captured(1) != QLatin1String("initTestCase") && row.captured(1) != QLatin1String("cleanupTestCase"))
            run.passed << QStringLiteral("%1(%2)").arg(row.captured(1), row.captured(2));
    }
    return run;
}

const QStringList kEveryRow{QStringLiteral("single()"), QStringLiteral("rows(a)"), QStringLiteral("rows(b)"),
                            QStringLiteral("rows(c)"), QStringLiteral("other()")};

} // namespace

class TestTestParts : public QObject
{
    Q_OBJECT

private slots:
    void entriesRunEveryRowOnce_data()
    {
        // The parts of the entries, each entry's LUMO_TEST_FUNCTIONS; the
        // program's own entry runs what they leave.
        QTest::addColumn<QStringList>("parts");
        QTest::newRow("no parts") << QStringList();
        QTest::newRow("one part of a function with rows") << QStringList{QStringLiteral("rows")};
        QTest::newRow("two parts") << QStringList{QStringLiteral("rows"), QStringLiteral("other")};
        QTest::newRow("a part of two functions") << QStringList{QStringLiteral("rows,other")};
    }
    void entriesRunEveryRowOnce()
    {
        QFETCH(QStringList, parts);
        QStringList ran;
        for (const QString &part : parts) {
            const EntryRun run = runEntry(part, QString());
            QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
            QVERIFY2(!run.passed.isEmpty(), qPrintable(QStringLiteral("part %1 ran nothing").arg(part)));
            ran << run.passed;
        }
        const EntryRun own = runEntry(QString(), parts.join(QLatin1Char(',')));
        QVERIFY2(own.exitCode == 0, qPrintable(own.errors));
        ran << own.passed;
        std::sort(ran.begin(), ran.end());
        QStringList every = kEveryRow;
        std::sort(every.begin(), every.end());
        QCOMPARE(ran, every);
    }

    void partNamingWhatTheProgramLacksFails_data()
    {
        QTest::addColumn<QString>("part");  // LUMO_TEST_FUNCTIONS
        QTest::addColumn<QString>("taken"); // LUMO_TEST_FUNCTIONS_EXCEPT
        QTest::addColumn<QString>("named"); // what the failure must name
        QTest::newRow("a part of one row") << "rows:b"
                                           << ""
                                           << "rows:b";
        QTest::newRow("the program's entry beside a part of one row") << ""
                                                                      << "rows:b"
                                                                      << "rows:b";
        QTest::newRow("a part of a row that is gone") << "rows:d"
                                                      << ""
                                                      << "rows:d";
        QTest::newRow("a part of a function that is gone") << "gone"
                                                           << ""
                                                           << "gone";
        QTest::newRow("a part of a function that is gone, beside one that is there") << "other,gone"
                                                                                     << ""
                                                                                     << "gone";
        QTest::newRow("the program's entry beside a part of a function that is gone") << ""
                                                                                      << "rows,gone"
                                                                                      << "gone";
        QTest::newRow("a part of a data function") << "rows_data"
                                                   << ""
                                                   << "rows_data";
    }
    // A part that names a row, or a function or row renamed or removed since,
    // would run other rows than its entry says, or nothing at all: the entry
    // fails before it runs anything, naming the part's unknown name.
    void partNamingWhatTheProgramLacksFails()
    {
        QFETCH(QString, part);
        QFETCH(QString, taken);
        QFETCH(QString, named);
        const EntryRun run = runEntry(part, taken);
        QVERIFY2(run.exitCode != 0,
                 qPrintable(QStringLiteral("the entry passed, running: %1").arg(run.passed.join(QLatin1Char(' ')))));
        QVERIFY2(run.passed.isEmpty(), qPrintable(run.passed.join(QLatin1Char(' '))));
        QVERIFY2(run.errors.contains(named), qPrintable(run.errors));
    }
};

QTEST_GUILESS_MAIN(TestTestParts)
#include "tst_test_parts.moc"
