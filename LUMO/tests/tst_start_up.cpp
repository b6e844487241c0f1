// What the program does before its event loop: the updater swap, the side
// program, the quit policy and the font package.

#include "shell_fixture.h"

#include <lumo_shell/start_up.h>

#include <zip_writer.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QtTest>

using namespace shell_test;

namespace {

// Makes the parent folders first, so a test can name a nested path in a fresh folder. The file is
// flushed and closed when `file` goes out of scope. A failed open marks the test as failed but
// returns from this helper only; the caller goes on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Gives "<missing>" for a file that cannot be opened, which keeps an absent file apart from an
// empty one and lets one QCOMPARE check both presence and content.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace

// The start_up functions called here take no folder, so each test that touches files creates its
// TempProgramFolder before the call and looks for the results inside it.
class StartUpTest : public QObject
{
    Q_OBJECT

private slots:
    void swapUpdater_data()
    {
        QTest::addColumn<bool>("updater");
        QTest::addColumn<bool>("downloaded");
        QTest::addColumn<QByteArray>("updaterAfter");
        QTest::addColumn<QByteArray>("downloadedAfter");
        // SelfPatch holds "old" and SelfPatch.tmp holds "new" before the call; afterwards
        // SelfPatch holds "new" and the temporary name is gone.
        QTest::newRow("both") << true << true << QByteArray("new") << QByteArray("<missing>");
        // With no updater to replace, the download keeps its temporary name.
        QTest::newRow("only the download") << false << true << QByteArray("<missing>") << QByteArray("new");
        QTest::newRow("only the updater") << true << false << QByteArray("old") << QByteArray("<missing>");
        QTest::newRow("neither") << false << false << QByteArray("<missing>") << QByteArray("<missing>");
    }

    void swapUpdater()
    {
        QFETCH(bool, updater);
        QFETCH(bool, downloaded);
        QFETCH(QByteArray, updaterAfter);
        QFETCH(QByteArray, downloadedAfter);
        lumo_test::TempProgramFolder folder;
        if (updater)
            writeFile(folder.filePath(QStringLiteral("SelfPatch")), "old");
        if (downloaded)
            writeFile(folder.filePath(QStringLiteral("SelfPatch.tmp")), "new");
        start_up::swapUpdaterExecutable();
        QCOMPARE(readAll(folder.filePath(QStringLiteral("SelfPatch"))), updaterAfter);
        QCOMPARE(readAll(folder.filePath(QStringLiteral("SelfPatch.tmp"))), downloadedAfter);
    }

    // Only the program folder's side program runs, by absolute path; one
    // planted in the working directory is never started.
    void sideProgramFromTheProgramFolderOnly()
    {
        lumo_test::TempProgramFolder folder;
        QTemporaryDir workingDir;
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(workingDir.path()));
        // The program folder has no file of this name yet, so the first call below could only find
        // the planted one.
        writeFile(workingDir.filePath(QStringLiteral("occ-ConsoleApp")), "planted");

        auto starts = std::make_shared<QVector<RecordingLauncher::Start>>();
        RecordingLauncher launcher(starts);
        start_up::startSideProgram(launcher);
        QCOMPARE(starts->size(), 0);

        writeFile(folder.filePath(QStringLiteral("occ-ConsoleApp")), "side");
        start_up::startSideProgram(launcher);
        QCOMPARE(starts->size(), 1);
        QCOMPARE(starts->at(0).program, folder.filePath(QStringLiteral("occ-ConsoleApp")));
        QVERIFY(starts->at(0).arguments.isEmpty());
        // The working directory belongs to the whole process; without this, later tests would run
        // in a folder that is deleted.
        QDir::setCurrent(previous);
    }

    void lastWindowClosedDoesNotQuit()
    {
        start_up::setAppState(*qApp);
        // Qt's default is true, so false here comes from setAppState.
        QVERIFY(!qApp->quitOnLastWindowClosed());
        QCOMPARE(start_up::deviceChoiceFlag(), 1);
    }

    void fontAlreadyThere()
    {
        lumo_test::TempProgramFolder folder;
        const QString font = folder.filePath(QStringLiteral("resources/msyh.ttf"));
        writeFile(font, "font");
        QCOMPARE(start_up::isXPExistYahei(), font);
    }

    // Every entry is unpacked beside the package, folders included.
    void packageWithNestedFolderIsUnpacked()
    {
        lumo_test::TempProgramFolder folder;
        QDir().mkpath(folder.filePath(QStringLiteral("resources")));
        const QByteArray big(40000, 'f'); // more than two chunks
        // "extra/" is an entry for a folder alone, while "extra/deep/" has none of its own and
        // must be made from the path of readme.txt.
        QVERIFY(zipkit_test::writeZip(folder.filePath(QStringLiteral("resources/msyh.zip")),
                                      {{"msyh.ttf", big}, {"extra/", {}}, {"extra/deep/readme.txt", "hello"}}));
        const QString font = folder.filePath(QStringLiteral("resources/msyh.ttf"));
        QCOMPARE(start_up::isXPExistYahei(), font);
        QCOMPARE(readAll(font), big);
        QCOMPARE(readAll(folder.filePath(QStringLiteral("resources/extra/deep/readme.txt"))), QByteArray("hello"));
    }

    // A name that climbs out of the folder is refused; the rest is unpacked.
    void entryLeavingTheFolderIsRefused()
    {
        lumo_test::TempProgramFolder folder;
        QDir().mkpath(folder.filePath(QStringLiteral("resources")));
        // The bad entry comes first, so the font behind it shows that a refusal does not end the
        // unpacking. Seen from resources, "../x" would land at x in the program folder, where the
        // test looks.
        QVERIFY(zipkit_test::writeZip(folder.filePath(QStringLiteral("resources/msyh.zip")),
                                      {{"../x", "escaped"}, {"msyh.ttf", "font"}}));
        start_up::isXPExistYahei();
        QVERIFY(!QFile::exists(folder.filePath(QStringLiteral("x"))));
        QCOMPARE(readAll(folder.filePath(QStringLiteral("resources/msyh.ttf"))), QByteArray("font"));
    }

    void missingPackageLeavesNothing()
    {
        lumo_test::TempProgramFolder folder;
        const QString font = folder.filePath(QStringLiteral("resources/msyh.ttf"));
        // The font's path comes back even though nothing was unpacked, so a caller cannot take the
        // result as proof that the file exists.
        QCOMPARE(start_up::isXPExistYahei(), font);
        QVERIFY(!QFile::exists(font));
    }
};

QTEST_MAIN(StartUpTest)
#include "tst_start_up.moc"
