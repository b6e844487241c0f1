// The version file: which line gives the version, and what is appended when
// none does.

#include "version_file.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// Each test works in a temporary folder of its own, so no row sees another's file. The rows
// compare both what is returned and the exact bytes left on disk.
class VersionFileTest : public QObject
{
    Q_OBJECT

private slots:
    void readOrAppend_data()
    {
        // Keeps a missing file apart from an empty one, as `before` is empty for both.
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QByteArray>("after");

        // The file is created, and its line is written without a break at the end.
        QTest::newRow("missing") << false << QByteArray() << "4.1.7.4300" << QByteArray("version=4.1.7.4300");
        QTest::newRow("version on line 2") << true << QByteArray("channel=3\nversion=4.2.0.100\n") << "4.2.0.100"
                                           << QByteArray("channel=3\nversion=4.2.0.100\n");
        // An empty value does not count as a version: the fallback is returned and appended, and
        // the old line stays.
        QTest::newRow("only version= with break")
            << true << QByteArray("version=\n") << "4.1.7.4300" << QByteArray("version=\nversion=4.1.7.4300");
        // The last line has no break: one is written before the new line.
        QTest::newRow("only version= without break")
            << true << QByteArray("version=") << "4.1.7.4300" << QByteArray("version=\nversion=4.1.7.4300");
        // Without a "=" the whole line is the version, and the file is not touched.
        QTest::newRow("no =") << true << QByteArray("myversion 9\n") << "myversion 9" << QByteArray("myversion 9\n");
        QTest::newRow("last line without break")
            << true << QByteArray("channel=3") << "4.1.7.4300" << QByteArray("channel=3\nversion=4.1.7.4300");
        // Only the line break is dropped; the spaces around the value stay.
        QTest::newRow("value not trimmed")
            << true << QByteArray("version= 4.3 \n") << " 4.3 " << QByteArray("version= 4.3 \n");
    }

    void readOrAppend()
    {
        QFETCH(bool, exists);
        QFETCH(QByteArray, before);
        QFETCH(QString, version);
        QFETCH(QByteArray, after);

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("pc.bin"));
        // The block closes the file, so the bytes are written out before readOrAppend() opens it.
        if (exists) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(before);
        }
        QCOMPARE(version_file::readOrAppend(path, QStringLiteral("4.1.7.4300")), version);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), after);
    }

    // With nothing to read or append to, the fallback still comes back as the version.
    void unopenableFileGivesTheFallback()
    {
        QTemporaryDir dir;
        // A folder in the file's place cannot be opened as a file.
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("pc.bin")));
        QCOMPARE(version_file::readOrAppend(dir.filePath(QStringLiteral("pc.bin")), QStringLiteral("1.2")),
                 QStringLiteral("1.2"));
    }
};

// Runs without a GUI application, so no display is needed.
QTEST_GUILESS_MAIN(VersionFileTest)
#include "tst_version_file.moc"
