// The skin downloader against a fixture HTTPS server: the index, the digest
// comparison, the downloads one by one in name order, the temporary file that
// replaces a skin file only once its digest matches, and the names, answers
// and certificates it refuses.

#include "skin/cupdateskin.h"

#include <test_support/fixture_server.h>
#include <test_support/temp_program_folder.h>
#include <test_support/wait_for.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

using lumo_test::CannedAnswer;
using lumo_test::FixtureServer;

namespace {

constexpr const char *kIndexPath = "/LUMOSkin/updateskin.json";
constexpr int kWaitMs = lumo_test::kWaitMs;

QByteArray md5Of(const QByteArray &content)
{
    return QCryptographicHash::hash(content, QCryptographicHash::Md5).toHex();
}

struct SkinEntry
{
    QByteArray fileName;
    QByteArray urlPath; // on the fixture server
    QByteArray md5;
};

} // namespace

class SkinUpdaterTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<lumo_test::TempProgramFolder> folder;
    std::unique_ptr<FixtureServer> server;

    void configure(bool trustTestCa = true)
    {
        QMap<QString, QString> config{
            {QStringLiteral("update/skinIndex"), server->baseUrl() + QLatin1String(kIndexPath)}};
        if (trustTestCa)
            config.insert(QStringLiteral("tls/caBundle"), FixtureServer::caCertificatePath());
        folder->writeConfig(config);
    }

    QByteArray indexOf(const QList<SkinEntry> &entries) const
    {
        QByteArray files;
        for (const SkinEntry &entry : entries) {
            if (!files.isEmpty())
                files += ',';
            files += "{\"filename\":\"" + entry.fileName + "\",\"url\":\"" + server->baseUrl().toUtf8() +
                     entry.urlPath + "\",\"md5\":\"" + entry.md5 + "\"}";
        }
        return "{\"other\":1,\"updatefile\":[" + files + "]}";
    }

    void serveIndex(const QList<SkinEntry> &entries)
    {
        server->setAnswer("GET", kIndexPath, CannedAnswer::json(indexOf(entries)));
    }

    void serveFile(const QByteArray &path, const QByteArray &content)
    {
        CannedAnswer answer = CannedAnswer::text(content);
        answer.contentType = "application/octet-stream";
        server->setAnswer("GET", path, answer);
    }

    QString localPath(const QString &fileName) const { return folder->path() + fileName; }

    void writeLocal(const QString &fileName, const QByteArray &content) const
    {
        const QString path = localPath(fileName);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    QByteArray readLocal(const QString &fileName) const
    {
        QFile file(localPath(fileName));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    QByteArrayList requestedPaths() const
    {
        QByteArrayList paths;
        for (const auto &request : server->requests())
            paths << request.path;
        return paths;
    }

    // Runs one downloader until its walk is over.
    bool runUpdater()
    {
        QObject owner;
        auto *updater = new Cupdateskin(&owner);
        return lumo_test::waitFor([updater] { return updater->isWalkOver(); }, kWaitMs);
    }

private slots:
    void init()
    {
        folder = std::make_unique<lumo_test::TempProgramFolder>();
        server = std::make_unique<FixtureServer>(FixtureServer::Scheme::Https);
        configure();
    }

    void cleanup()
    {
        server.reset();
        folder.reset();
    }

    // Every file matches (one digest given in upper case): only the index is
    // fetched.
    void allMatchingFetchesOnlyTheIndex()
    {
        writeLocal("/resources/ui/skin/a.css", "a {}");
        writeLocal("/resources/ui/skin/b.png", "PNG");
        serveIndex({{"/resources/ui/skin/a.css", "/f/a.css", md5Of("a {}")},
                    {"/resources/ui/skin/b.png", "/f/b.png", md5Of("PNG").toUpper()}});
        QVERIFY(runUpdater());
        QCOMPARE(requestedPaths(), QByteArrayList{kIndexPath});
        QCOMPARE(readLocal("/resources/ui/skin/a.css"), QByteArray("a {}"));
    }

    // Two files differ: they come one after the other in name order (the
    // index lists them the other way round), over verified TLS.
    void differingFilesComeOneByOneInNameOrder()
    {
        writeLocal("/skin/a.css", "old a");
        writeLocal("/skin/b.css", "old b");
        writeLocal("/skin/c.css", "same c");
        serveIndex({{"/skin/b.css", "/f/b.css", md5Of("new b")},
                    {"/skin/c.css", "/f/c.css", md5Of("same c")},
                    {"/skin/a.css", "/f/a.css", md5Of("new a")}});
        serveFile("/f/a.css", "new a");
        serveFile("/f/b.css", "new b");
        QVERIFY(runUpdater());
        QCOMPARE(requestedPaths(), (QByteArrayList{kIndexPath, "/f/a.css", "/f/b.css"}));
        QCOMPARE(readLocal("/skin/a.css"), QByteArray("new a"));
        QCOMPARE(readLocal("/skin/b.css"), QByteArray("new b"));
        QCOMPARE(server->requests().at(1).header("content-type"), QByteArray("application/jason"));
    }

    // A listed file that is not there yet is downloaded, its folders made.
    void missingFileAndFoldersAreCreated()
    {
        const QByteArray picture(300 * 1024, 'p'); // arrives in several pieces
        serveIndex({{"/resources/ui/skin/new/deep/x.png", "/f/x.png", md5Of(picture)}});
        serveFile("/f/x.png", picture);
        QVERIFY(runUpdater());
        QCOMPARE(readLocal("/resources/ui/skin/new/deep/x.png"), picture);
    }

    void failedDownloadKeepsTheOldFile_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("served");
        QTest::newRow("digest differs") << 200 << QByteArray("damaged");
        QTest::newRow("not found") << 404 << QByteArray("gone");
    }

    // A download that fails or does not match its digest leaves the old file
    // byte for byte, no temporary file behind, and stops the walk.
    void failedDownloadKeepsTheOldFile()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, served);
        writeLocal("/skin/a.css", "old a");
        serveIndex({{"/skin/a.css", "/f/a.css", md5Of("new a")}, {"/skin/b.css", "/f/b.css", md5Of("new b")}});
        CannedAnswer answer = CannedAnswer::text(served, status);
        server->setAnswer("GET", "/f/a.css", answer);
        serveFile("/f/b.css", "new b");
        QVERIFY(runUpdater());
        QCOMPARE(readLocal("/skin/a.css"), QByteArray("old a"));
        QCOMPARE(QDir(localPath("/skin")).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("a.css")});
        QCOMPARE(requestedPaths(), (QByteArrayList{kIndexPath, "/f/a.css"}));
    }

    void namesLeavingTheProgramFolderAreRefused_data()
    {
        QTest::addColumn<QString>("outside"); // where the name would write
        QTest::addColumn<QByteArray>("fileName");
        QTest::newRow("parent") << QStringLiteral("../%1") << QByteArray("../%1");
        QTest::newRow("parent after the separator") << QStringLiteral("../%1") << QByteArray("/../%1");
        QTest::newRow("parent inside") << QStringLiteral("../%1") << QByteArray("/skin/../../%1");
        // Written the index's way, behind its one leading separator.
        QTest::newRow("absolute") << QStringLiteral("%2/%1") << QByteArray("//%2/%1");
    }

    // A name that would leave the program folder is refused: nothing is
    // read, requested or written for it, and the walk stops there.
    void namesLeavingTheProgramFolderAreRefused()
    {
        QFETCH(QString, outside);
        QFETCH(QByteArray, fileName);
        QTemporaryDir elsewhere;
        const QString leaf = QStringLiteral("escaped-%1.css").arg(QCoreApplication::applicationPid());
        const auto fill = [&leaf](QString text, const QString &elsewherePath) {
            return text.replace(QLatin1String("%1"), leaf).replace(QLatin1String("%2"), elsewherePath);
        };
        const QString target = QDir::cleanPath(QDir(folder->path()).filePath(fill(outside, elsewhere.path())));
        const QByteArray name = fill(QString::fromUtf8(fileName), elsewhere.path().mid(1)).toUtf8();
        serveIndex({{name, "/f/evil.css", md5Of("evil")}});
        serveFile("/f/evil.css", "evil");
        QVERIFY(runUpdater());
        QCOMPARE(requestedPaths(), QByteArrayList{kIndexPath});
        QVERIFY2(!QFile::exists(target), qPrintable(target));
    }

    // Without the test CA the fixture server's certificate is not trusted:
    // the index never gets through, nothing is written.
    void untrustedCertificateIsRefused()
    {
        configure(false);
        serveIndex({{"/skin/a.css", "/f/a.css", md5Of("new a")}});
        serveFile("/f/a.css", "new a");
        QVERIFY(runUpdater());
        QCOMPARE(server->requestCount(), 0);
        QVERIFY(!QFile::exists(localPath("/skin/a.css")));
    }

    void unusableIndexDownloadsNothing_data()
    {
        QTest::addColumn<QByteArray>("index");
        QTest::newRow("not JSON") << QByteArray("<html>busy</html>");
        QTest::newRow("no updatefile") << QByteArray("{\"files\":[]}");
        QTest::newRow("array at the top") << QByteArray("[{\"filename\":\"/skin/a.css\"}]");
        QTest::newRow("entry without md5")
            << QByteArray("{\"updatefile\":[{\"filename\":\"/skin/a.css\",\"url\":\"x\"}]}");
    }

    void unusableIndexDownloadsNothing()
    {
        QFETCH(QByteArray, index);
        server->setAnswer("GET", kIndexPath, CannedAnswer::text(index));
        QVERIFY(runUpdater());
        QCOMPARE(requestedPaths(), QByteArrayList{kIndexPath});
        QVERIFY(!QFile::exists(localPath("/skin/a.css")));
    }
};

QTEST_MAIN(SkinUpdaterTest)
#include "tst_skin_updater.moc"
