/*
 * Checks the logger end to end: the JLOG_* macros write lines whose level, position suffix and
 * arrival in the day's file are compared, and a blocked log folder must leave a working logger.
 * The tests that log first call initLog() on a temporary folder, because the logger is shared by
 * the whole process.
 */
#include <journal_core/journal_core.h>
#include <test_support/log_capture.h>

#include <QDate>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestJournalCore : public QObject
{
    Q_OBJECT

private slots:
    void sourceFileNameKeepsTheLastSegment_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");
        QTest::newRow("unix") << "/src/net_gate/src/thread/worker.cpp"
                              << "worker.cpp";
        QTest::newRow("windows") << "C:\\src\\login_window\\third_login_ui.cpp"
                                 << "third_login_ui.cpp";
        // Either separator moves the start of the name: to "b/c.cpp" after the backslash, then to
        // "c.cpp" after the slash.
        QTest::newRow("mixed") << "a\\b/c.cpp"
                               << "c.cpp";
        QTest::newRow("bare") << "main.cpp"
                              << "main.cpp";
    }

    void sourceFileNameKeepsTheLastSegment()
    {
        QFETCH(QString, path);
        QFETCH(QString, name);
        // Held in a variable because sourceFileName() returns a pointer into these bytes, not a
        // copy.
        const QByteArray bytes = path.toUtf8();
        QCOMPARE(QString::fromUtf8(journal_core::sourceFileName(bytes.constData())), name);
    }

    void linesCarryThePositionSuffixAtTheirLevel()
    {
        QTemporaryDir folder;
        QVERIFY(journal_core::initLog(folder.path().toStdString(), "LUMO"));
        lumo_test::LogCapture capture;

        // The macro records the line it is expanded on, so JLOG_ERROR must stay directly below
        // this one.
        const int line = __LINE__ + 1;
        JLOG_ERROR("request {} failed: {}", 7, "timeout");
        JLOG_TRACE("***START***");

        const auto lines = capture.lines();
        QCOMPARE(lines.size(), size_t(2));
        QCOMPARE(lines[0].level, spdlog::level::err);
        const QString expected = QStringLiteral("request 7 failed: timeout  //tst_journal_core.cpp:"
                                                "linesCarryThePositionSuffixAtTheirLevel()#%1.")
                                     .arg(line);
        QCOMPARE(QString::fromStdString(lines[0].text), expected);
        QCOMPARE(lines[1].level, spdlog::level::trace);
        QVERIFY(
            QString::fromStdString(lines[1].text).startsWith(QStringLiteral("***START***  //tst_journal_core.cpp:")));

        // The same line reached the day's file under Log/.
        const QString file = QString::fromStdString(journal_core::currentLogFile());
        QCOMPARE(
            file,
            folder.filePath(
                QStringLiteral("Log/LUMO_%1.log").arg(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")))));
        // Readable while the logger still has it open, since each line is flushed as it is
        // written.
        QFile log(file);
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QString content = QString::fromUtf8(log.readAll());
        QVERIFY2(content.contains(QStringLiteral("[error]  ") + expected), qPrintable(content));
    }

    void unwritableFolderFallsBackWithoutThrowing()
    {
        QTemporaryDir folder;
        QFile blocker(folder.filePath(QStringLiteral("Log")));
        // The folder cannot be created over this file, so opening the log in it throws inside
        // makeLogger(), which catches that and leaves the file name empty; initLog() then returns
        // false.
        QVERIFY(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
        blocker.close();
        QVERIFY(!journal_core::initLog(folder.path().toStdString(), "LUMO"));
        QVERIFY(journal_core::currentLogFile().empty());
        JLOG_INFO("still logging");
        QVERIFY(getLog() != nullptr);
    }
};

QTEST_GUILESS_MAIN(TestJournalCore)
#include "tst_journal_core.moc"
