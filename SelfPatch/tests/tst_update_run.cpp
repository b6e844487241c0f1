/*
 * Runs the updater's window inside the test process, against a local server and a folder with a
 * client running in it, and checks what is left on disk, which pages were opened and what was
 * requested. init() builds a new server and folder for each test and lets install() fill the
 * folder. A test then serves its files and a document naming them, calls run() and compares. URLs
 * carry the address of the current server, so a test that replaces the server does so before it
 * builds any.
 */
#include "client_folder.h"
#include "update.h"

#include <test_support/fixture_server.h>
#include <test_support/modal_answerer.h>
#include <test_support/wait_for.h>

#include <zip_writer.h>

#include <QApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <sys/stat.h>

using lumo_test::CannedAnswer;
using lumo_test::FixtureServer;
using selfpatch_test::ClientFolder;
using selfpatch_test::md5Hex;

namespace {

// The installer address is written to clientConfig.ini, while the download page is passed as the
// last argument. A failed update is expected to open both, the page first.
const QString kInstaller = QStringLiteral("https://installer.lumo.test/LUMOSetup.exe");
const QString kDownloadPage = QStringLiteral("https://www.lumo.test/download");
// The version stands last and is longer than the new 4.2.0, ten characters against five, so a
// rewrite that did not shorten the file would leave a visible tail.
const QByteArray kOldVersionFile = "channel=3\nversion=4.1.7.4300\n";

// The same seed gives the same bytes in each run, so checksums can be computed from a second call.
// The highest byte of the state is used because the low bits of such a generator repeat after a
// few steps.
QByteArray someBytes(int size, quint32 seed)
{
    QByteArray data(size, '\0');
    for (int i = 0; i < size; ++i) {
        seed = seed * 1103515245u + 12345u;
        data[i] = char(seed >> 24);
    }
    return data;
}

struct DocumentFile
{
    QString name;
    QString url;
    QString md5;
};

// The values go into the JSON without escaping, so names and URLs must hold no quotes or
// backslashes. The default version is newer than the installed 4.1.7.4300, since 2 is greater than
// 1 in the second part.
QByteArray documentFor(const QList<DocumentFile> &files, const QString &version = QStringLiteral("4.2.0"))
{
    QByteArray entries;
    for (const DocumentFile &file : files) {
        if (!entries.isEmpty())
            entries += ',';
        entries += QStringLiteral(R"({"filename": "%1", "url": "%2", "md5": "%3"})")
                       .arg(file.name, file.url, file.md5)
                       .toUtf8();
    }
    return "{\"info\": [{\"version\": \"" + version.toUtf8() + "\", \"updatefile\": [" + entries + "]}]}";
}

// An empty array means that the package could not be written. The bytes are read before the
// temporary folder is deleted at the end of the function.
QByteArray zipOf(const QList<zipkit_test::ZipItem> &items)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("p.zip");
    if (!zipkit_test::writeZip(path, items))
        return QByteArray();
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// A package whose second item's data are damaged (its checksum will not match).
QByteArray damagedZip()
{
    // The first item stays intact so that unpacking can get past it before it meets the damage.
    // Random bytes hardly compress, which leaves the second item far more than 500 bytes of data
    // in front of the directory.
    QByteArray zip = zipOf({{"b.txt", "new b"}, {"big.bin", someBytes(20000, 7)}});
    // The central directory's offset is at byte 16 of the 22-byte end record.
    const int end = zip.size() - 22;
    // The offset is stored with its lowest byte first: 10 4F 00 00 means 0x4F10, or 20240. The
    // casts to quint8 keep bytes from 0x80 on from turning negative where char is signed.
    const quint32 directory = quint8(zip[end + 16]) | quint8(zip[end + 17]) << 8 | quint8(zip[end + 18]) << 16 |
                              quint32(quint8(zip[end + 19])) << 24;
    // The directory follows the data of the last item, so 500 bytes before it lies inside big.bin:
    // with an offset of 20240 that is byte 19740.
    const int at = int(directory) - 500;
    // XOR with a value other than 0 always changes the byte, while the size and the offsets of the
    // archive stay as they were.
    zip[at] = char(zip[at] ^ 0x55);
    return zip;
}

// Answers every request with the start of a long body, then says nothing
// more: a transfer that stalls after some data.
class TrickleServer : public QTcpServer
{
public:
    // No port is given, so the system picks a free one; the test reads it from serverPort().
    TrickleServer() { listen(QHostAddress::LocalHost); }

protected:
    void incomingConnection(qintptr descriptor) override
    {
        // The server is the parent and deletes its sockets with itself, so connections that are
        // still open need no clean-up of their own.
        auto *socket = new QTcpSocket(this);
        socket->setSocketDescriptor(descriptor);
        connect(socket, &QTcpSocket::readyRead, socket, [socket] {
            // A connection may carry the next request after the last answer.
            if (!socket->readAll().startsWith("GET "))
                return;
            // The header promises 100000 bytes and 30000 follow. The connection stays open, so the
            // client sees neither an end nor an error and has to give up by itself.
            socket->write(
                "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\nContent-Type: application/octet-stream\r\n\r\n");
            socket->write(QByteArray(30000, 'x'));
        });
    }
};

} // namespace

class TestUpdateRun : public QObject
{
    Q_OBJECT

public slots:
    // Public because QtTest runs private slots as tests. QDesktopServices calls it by its name as
    // a string, so a new name has to be entered in initTestCase() too.
    void openPage(const QUrl &url) { m_opened << url.toString(); }

private:
    std::unique_ptr<FixtureServer> m_server;
    std::unique_ptr<ClientFolder> m_folder;
    std::unique_ptr<lumo_test::ModalAnswerer> m_answerer;
    std::unique_ptr<QProcess> m_runningClient;
    // Kept apart from the process object because QProcess reports 0 as the id once its program has
    // ended, and restartedClients() needs it after that.
    qint64 m_runningPid = 0;
    QStringList m_opened;
    // -1 stands for "exit not requested" and keeps the loop in run() waiting.
    int m_exitCode = -1;

    QString url(const QString &path) const { return m_server->baseUrl() + path; }

    void serve(const QString &path, const QByteArray &body)
    {
        m_server->setAnswer("GET", path.toUtf8(), CannedAnswer::text(body));
    }

    // Without trustTestCa the certificate entry is left out, but one written earlier is not
    // removed. A test that wants it gone deletes the file first.
    void writeConfig(bool trustTestCa, bool allowPlainHttp = false)
    {
        QSettings file(m_folder->filePath("clientConfig.ini"), QSettings::IniFormat);
        file.setValue("update/allowPlainHttp", allowPlainHttp ? "true" : "false");
        if (trustTestCa)
            file.setValue("tls/caBundle", FixtureServer::caCertificatePath());
        file.setValue("selfPatch/installer", kInstaller);
    }

    // The installation every run starts from, with its client running.
    void install()
    {
        // A failing QVERIFY leaves just this helper and not its caller, so init() calls it as its
        // last step.
        QVERIFY(m_folder->write("pc.bin", kOldVersionFile));
        QVERIFY(m_folder->write("a.dat", "old a"));
        QVERIFY(m_folder->write("bin/changed.dat", "old changed"));
        QVERIFY(m_folder->write("current.txt", "current"));
        QVERIFY(m_folder->write("res/b.txt", "old b"));
        // Plain text instead of a program: the updater runs in this process, and the file just has
        // to show whether it was touched.
        QVERIFY(m_folder->write("SelfPatch", "the running updater"));
        QVERIFY(m_folder->installClient());
        writeConfig(true);
        m_runningClient = std::make_unique<QProcess>();
        m_runningClient->start(m_folder->filePath("LUMO"), QStringList());
        QVERIFY(m_runningClient->waitForStarted(lumo_test::kWaitMs));
        m_runningPid = m_runningClient->processId();
        LUMO_WAIT_VERIFY(m_folder->startedClients().contains(m_runningPid), lumo_test::kWaitMs, QString());
    }

    // Runs the updater on the folder until its window closes.
    std::unique_ptr<Update> run(const QString &documentUrl, UpdateSettings settings = UpdateSettings(),
                                QStringList arguments = QStringList())
    {
        // The settings are a copy, and the folder, the arguments, both delays and the exit
        // function are set here in any case. Of these fields, a test can influence the arguments
        // through the parameter; the watchdog interval it sets itself is kept, unless it is 15000.
        settings.programFolder = m_folder->path();
        // A list passed by a test replaces the usual one as a whole, so it has to begin with the
        // program name.
        settings.arguments =
            arguments.isEmpty() ? QStringList{"SelfPatch", "4.1.7.4300", documentUrl, kDownloadPage} : arguments;
        settings.closeDelayMs = 0;
        settings.killGraceMs = 2000;
        // A busy machine may take seconds over a handshake: only the stall
        // cases shorten the watchdog.
        if (settings.watchdogIntervalMs == 15000)
            settings.watchdogIntervalMs = 30000;
        // Takes the place of ending the process, which would end the tests as well. Recording the
        // code also ends the loop below.
        settings.exitProgram = [this](int code) { m_exitCode = code; };
        auto update = std::make_unique<Update>(settings);
        update->show();
        update->start();
        // The updater lives in this thread, so the wait has to run the event loop; plain sleeping
        // would hold up its timers and replies. The loop ends on an exit code, on a closed window
        // or at the deadline, and the caller's checks tell which result it was.
        QDeadlineTimer deadline(lumo_test::kWaitMs);
        while (m_exitCode < 0 && update->isVisible() && !deadline.hasExpired())
            QTest::qWait(20);
        // Handed to the caller so that the label and the watchdog count can still be read after
        // the window has closed.
        return update;
    }

    // The label is looked up by its object name, so that name is part of what the tests rely on.
    QString tip(Update &update) const { return update.findChild<QLabel *>("m_plabel_file_name")->text(); }

    QStringList requestedPaths() const
    {
        QStringList paths;
        for (const lumo_test::RecordedRequest &request : m_server->requests())
            paths << QString::fromUtf8(request.path);
        return paths;
    }

    // Clients started by the run (not the one running before it).
    QList<qint64> restartedClients() const
    {
        QList<qint64> pids = m_folder->startedClients();
        pids.removeAll(m_runningPid);
        return pids;
    }

private slots:
    void initTestCase()
    {
        // The modes files and folders are created with, whatever the shell had.
        ::umask(022);
        // The window of a run is the last one open, and closing it would otherwise quit the
        // application in the middle of the tests.
        QApplication::setQuitOnLastWindowClosed(false);
        // Pages the updater opens land in m_opened instead of a browser.
        QDesktopServices::setUrlHandler("https", this, "openPage");
        QDesktopServices::setUrlHandler("http", this, "openPage");
    }

    void cleanupTestCase()
    {
        // The handlers point to this object and must be taken back before it is destroyed.
        QDesktopServices::unsetUrlHandler("https");
        QDesktopServices::unsetUrlHandler("http");
    }

    void init()
    {
        m_server = std::make_unique<FixtureServer>();
        QVERIFY(m_server->isListening());
        m_folder = std::make_unique<ClientFolder>();
        m_answerer = std::make_unique<lumo_test::ModalAnswerer>();
        // One object serves all tests, so its fields carry over. A 0 left in m_exitCode by the
        // test before would make run() return at once.
        m_opened.clear();
        m_exitCode = -1;
        install();
    }

    void cleanup()
    {
        m_answerer.reset();
        m_folder.reset(); // stops the clients it started
        // Destroying a QProcess kills a program that is still running, so a client left alone by
        // its test, as with too few arguments, ends here at the latest.
        m_runningClient.reset();
        m_server.reset();
    }

    void installsChangedFilesAndRestartsTheClient()
    {
        const QByteArray changed = someBytes(300000, 1);
        const QByteArray package = zipOf({{"ui/", {}}, {"ui/a.png", "new picture"}, {"b.txt", "new b"}});
        serve("/files/changed.dat", changed);
        serve("/files/skin.zip", package);
        serve("/files/SelfPatch", "the new updater");
        // The checksum of current.txt is given in upper case and still has to match, so the file
        // is skipped; no answer is set up for its path. The other files are fetched in sorted
        // order of their names, where the capital S puts SelfPatch before bin and res.
        serve("/pc/update.json", documentFor({
                                     {"bin/changed.dat", url("/files/changed.dat"), md5Hex(changed)},
                                     {"current.txt", url("/files/current.txt"), md5Hex("current").toUpper()},
                                     {"res/skin.zip", url("/files/skin.zip"), md5Hex(package)},
                                     {"SelfPatch", url("/files/SelfPatch"), md5Hex("the new updater")},
                                 }));

        auto update = run(url("/pc/update.json"));

        QCOMPARE(tip(*update), QStringLiteral("更新完成！-_-"));
        QCOMPARE(m_folder->read("bin/changed.dat"), changed);
        QCOMPARE(m_folder->read("current.txt"), QByteArray("current"));
        QCOMPARE(m_folder->read("res/skin.zip"), package);
        // A package is unpacked into the folder it lies in: ui/a.png from res/skin.zip becomes
        // res/ui/a.png.
        QCOMPARE(m_folder->read("res/ui/a.png"), QByteArray("new picture"));
        QCOMPARE(m_folder->read("res/b.txt"), QByteArray("new b"));
        // The running updater is not replaced; its copy waits for the client.
        QCOMPARE(m_folder->read("SelfPatch"), QByteArray("the running updater"));
        QCOMPARE(m_folder->read("SelfPatch.tmp"), QByteArray("the new updater"));
        // The whole file: the shorter version leaves no tail behind it.
        QCOMPARE(m_folder->read("pc.bin"), QByteArray("channel=3\nversion=4.2.0\n"));
        QVERIFY(m_folder->exists("updateInfo.json"));
        QVERIFY(!m_folder->exists("bin/changed.dat.tmp"));
        // The backup folder's name begins with a dot, so it is listed only with the Hidden flag.
        QVERIFY(QDir(m_folder->path()).entryList({".SelfPatch-backup-*"}, QDir::Dirs | QDir::Hidden).isEmpty());

        // A current file is never fetched.
        QCOMPARE(requestedPaths(),
                 (QStringList{"/pc/update.json", "/files/SelfPatch", "/files/changed.dat", "/files/skin.zip"}));
        // QProcess learns of the end through the event loop, so the state is awaited rather than
        // compared once.
        LUMO_WAIT_COMPARE(m_runningClient->state(), QProcess::NotRunning, lumo_test::kWaitMs); // stopped
        LUMO_WAIT_COMPARE(restartedClients().size(), 1, lumo_test::kWaitMs);
        QVERIFY(m_opened.isEmpty());
        QCOMPARE(m_answerer->answeredCount(), 0);
    }

    void updatingTheClientRestartsItExecutable()
    {
        // The new client has to be a program that really starts, and yet differ from the installed
        // one so that its checksum calls for a download.
        QFile dummy(qEnvironmentVariable("SELFPATCH_DUMMY_CLIENT"));
        QVERIFY(dummy.open(QIODevice::ReadOnly));
        const QByteArray newClient = dummy.readAll() + "4.2.0"; // bytes after the program: it still runs
        serve("/files/LUMO", newClient);
        serve("/pc/update.json", documentFor({{"LUMO", url("/files/LUMO"), md5Hex(newClient)}}));
        // Read before the run because the file is replaced. A fresh file without the execute
        // permission could not be started again.
        const int mode = m_folder->mode("LUMO");

        auto update = run(url("/pc/update.json"));

        QCOMPARE(tip(*update), QStringLiteral("更新完成！-_-"));
        QCOMPARE(m_folder->read("LUMO"), newClient);
        QCOMPARE(m_folder->mode("LUMO"), mode);
        LUMO_WAIT_COMPARE(restartedClients().size(), 1, lumo_test::kWaitMs);
    }

    // Replaced files, direct or unpacked, keep their modes; new ones get their
    // folder's; the updater's waiting copy gets the updater's.
    void installedFilesKeepTheModeOfWhatTheyReplace()
    {
        // Names ending in a slash are folders. pc.bin is not in the document below but is
        // rewritten with the new version, so its mode has to survive too.
        const QList<QPair<QString, int>> modes{{"a.dat", 0600},     {"lib/libx.so", 0755}, {"shared/", 0750},
                                               {"pc.bin", 0600},    {"SelfPatch", 0755},   {"res/", 0750},
                                               {"res/b.txt", 0600}, {"res/tool", 0755}};
        QVERIFY(m_folder->write("lib/libx.so", "old library"));
        QVERIFY(m_folder->write("res/tool", "old tool"));
        QVERIFY(QDir(m_folder->path()).mkdir("shared"));
        for (const auto &mode : modes)
            QVERIFY(m_folder->setMode(mode.first, mode.second));
        // b.txt and tool exist already in res and bring their old modes with them; fresh.txt is
        // new and depends on the folder.
        const QByteArray package = zipOf({{"b.txt", "new b"}, {"tool", "new tool"}, {"fresh.txt", "new file"}});
        serve("/files/a.dat", "new a");
        serve("/files/libx.so", "new library");
        serve("/files/new.dat", "new file");
        serve("/files/SelfPatch", "the new updater");
        serve("/files/skin.zip", package);
        serve("/pc/update.json", documentFor({
                                     {"a.dat", url("/files/a.dat"), md5Hex("new a")},
                                     {"lib/libx.so", url("/files/libx.so"), md5Hex("new library")},
                                     {"shared/new.dat", url("/files/new.dat"), md5Hex("new file")},
                                     {"SelfPatch", url("/files/SelfPatch"), md5Hex("the new updater")},
                                     {"res/skin.zip", url("/files/skin.zip"), md5Hex(package)},
                                 }));

        auto update = run(url("/pc/update.json"));

        QCOMPARE(tip(*update), QStringLiteral("更新完成！-_-"));
        QCOMPARE(m_folder->read("res/fresh.txt"), QByteArray("new file"));
        // A new file takes its folder's mode without the execute bits: 0750 masked with 0666 gives
        // 0640. SelfPatch.tmp is new as well but takes 0755 from SelfPatch.
        const QList<QPair<QString, int>> expected{
            {"a.dat", 0600},          {"lib/libx.so", 0755}, {"pc.bin", 0600},   {"SelfPatch.tmp", 0755},
            {"shared/new.dat", 0640}, {"res/b.txt", 0600},   {"res/tool", 0755}, {"res/fresh.txt", 0640}};
        for (const auto &file : expected) {
            const int mode = m_folder->mode(file.first);
            // Base 8 in the message shows the modes as they are written above; in decimal 0640
            // would read 416.
            QVERIFY2(
                mode == file.second,
                qPrintable(QString("%1 has mode %2, not %3").arg(file.first).arg(mode, 0, 8).arg(file.second, 0, 8)));
        }
    }

    void aPackedUpdaterWaitsBesideTheRunningOne()
    {
        QVERIFY(m_folder->setMode("SelfPatch", 0755));
        // The package lies in the program folder, so its SelfPatch item would land on the running
        // updater. It has to be put aside as SelfPatch.tmp, just like one named in the document
        // itself.
        const QByteArray package = zipOf({{"SelfPatch", "the packed updater"}, {"c.txt", "new c"}});
        serve("/files/tools.zip", package);
        serve("/pc/update.json", documentFor({{"tools.zip", url("/files/tools.zip"), md5Hex(package)}}));

        auto update = run(url("/pc/update.json"));

        QCOMPARE(tip(*update), QStringLiteral("更新完成！-_-"));
        QCOMPARE(m_folder->read("c.txt"), QByteArray("new c"));
        QCOMPARE(m_folder->read("SelfPatch"), QByteArray("the running updater"));
        QCOMPARE(m_folder->read("SelfPatch.tmp"), QByteArray("the packed updater"));
        QCOMPARE(m_folder->mode("SelfPatch.tmp"), 0755);
    }

    void nothingNewerRestartsTheClientWithTheSameVersion()
    {
        // a.dat differs from the given checksum, but the version is the installed one, so the
        // entry does not count and the file is not requested.
        serve("/pc/update.json",
              documentFor({{"a.dat", url("/files/a.dat"), md5Hex("new a")}}, QStringLiteral("4.1.7.4300")));
        auto update = run(url("/pc/update.json"));
        QCOMPARE(tip(*update), QStringLiteral("更新完成！-_-"));
        QCOMPARE(m_folder->read("a.dat"), QByteArray("old a"));
        QCOMPARE(m_folder->read("pc.bin"), kOldVersionFile);
        QCOMPARE(requestedPaths(), QStringList{"/pc/update.json"});
        LUMO_WAIT_COMPARE(restartedClients().size(), 1, lumo_test::kWaitMs);
    }

    void aClientThatCannotStartPutsTheOldFilesBack()
    {
        serve("/files/a.dat", "new a");
        serve("/pc/update.json", documentFor({{"a.dat", url("/files/a.dat"), md5Hex("new a")}}));
        // The running client stays as it is; the file on disk cannot be run.
        QVERIFY(QFile::setPermissions(m_folder->filePath("LUMO"), QFile::ReadOwner | QFile::WriteOwner));
        // Taken after the permissions were changed, so that they belong to the state that has to
        // come back.
        const auto before = m_folder->snapshot();

        auto update = run(url("/pc/update.json"));

        // The download and the replacement succeed here and just the start fails. That has a
        // message of its own, and no page is opened.
        QCOMPARE(tip(*update), QStringLiteral("启动Lumora课堂失败！-_-！请手动启动"));
        QVERIFY(m_folder->snapshot() == before);
        QVERIFY(restartedClients().isEmpty());
        QVERIFY(m_opened.isEmpty());
    }

    void fewerThanThreeArgumentsEndsAtOnce()
    {
        const auto before = m_folder->snapshot();
        // Three entries with the program name: the page is missing. The run has to end before it
        // asks the server for anything or stops the client.
        auto update = run(url("/pc/update.json"), UpdateSettings(),
                          QStringList{"SelfPatch", "4.1.7.4300", url("/pc/update.json")});
        QCOMPARE(m_exitCode, 0);
        QCOMPARE(m_server->requestCount(), 0);
        QCOMPARE(m_folder->snapshot(), before);
        QCOMPARE(m_runningClient->state(), QProcess::Running); // not stopped
    }

    void faultsLeaveTheInstallationAsItWas_data()
    {
        // A row holds nothing but its text, and the test picks the set-up by comparing that text,
        // so a new wording has to be entered in both places. Rows that begin with "stalled" or
        // contain "name" also get extra checks at the end.
        QTest::addColumn<QString>("fault");
        for (const char *fault :
             {"wrong md5 of the second file", "parent folder in a name", "absolute name", "zip item escapes",
              "zip item absolute", "a folder as target", "zip item over a folder", "damaged zip after a replacement",
              "truncated download", "stalled server", "stalled after some data", "untrusted certificate",
              "plain http file", "plain http document", "unparsable document", "document of another shape",
              "target cannot be created", "client missing", "packed updater, then the client missing"})
            QTest::newRow(fault) << QString::fromLatin1(fault);
    }

    void faultsLeaveTheInstallationAsItWas()
    {
        QFETCH(QString, fault);
        const bool stalls = fault.startsWith(QLatin1String("stalled"));
        if (stalls) {
            // These rows shorten the watchdog, which bounds every transfer of
            // the run, the document's too: plain HTTP, so that nothing but
            // the stall can outlast it (a TLS handshake on a busy machine
            // can take seconds).
            m_server = std::make_unique<FixtureServer>(FixtureServer::Scheme::Http);
            // The new server has another address and speaks plain HTTP. It therefore has to stand
            // before the first call of url() below, and the settings are rewritten to allow the
            // scheme.
            QVERIFY(m_server->isListening());
            writeConfig(true, true);
        }
        const QByteArray newA = "new a";
        const QByteArray newB = someBytes(5000, 2);
        serve("/files/a.dat", newA);
        serve("/files/b.dat", newB);
        // Each document built from this list starts with one good replacement, so a fault in a
        // later entry also shows whether a.dat is left or put back as it was.
        QList<DocumentFile> files{{"a.dat", url("/files/a.dat"), md5Hex(newA)}};
        QString documentUrl = url("/pc/update.json");
        UpdateSettings settings;
        // Declared before the window so that it outlives it; just one row sends a request to it.
        TrickleServer trickle;

        if (fault == "wrong md5 of the second file") {
            files << DocumentFile{"b.dat", url("/files/b.dat"), md5Hex("something else")};
        } else if (fault == "parent folder in a name") {
            files << DocumentFile{"../escape.dat", url("/files/b.dat"), md5Hex(newB)};
        } else if (fault == "absolute name") {
            files << DocumentFile{m_folder->sandboxPath() + "/escape.dat", url("/files/b.dat"), md5Hex(newB)};
        } else if (fault == "zip item escapes" || fault == "zip item absolute") {
            // The package is unpacked in res, so the first ".." leads to the program folder and
            // the second one out of it.
            const QByteArray bad = fault == "zip item escapes"
                                       ? QByteArray("../../escape.txt")
                                       : QFile::encodeName(m_folder->sandboxPath()) + "/escape.txt";
            const QByteArray package = zipOf({{"b.txt", "new b"}, {bad, "outside"}});
            serve("/files/skin.zip", package);
            files << DocumentFile{"res/skin.zip", url("/files/skin.zip"), md5Hex(package)};
        } else if (fault == "a folder as target") {
            // The target is a folder holding a file of the user's, which a download named "res"
            // must not replace.
            QVERIFY(m_folder->write("res/user/notes.txt", "the user's notes"));
            files << DocumentFile{"res", url("/files/b.dat"), md5Hex(newB)};
        } else if (fault == "zip item over a folder") {
            QVERIFY(m_folder->write("res/user/notes.txt", "the user's notes"));
            // Unpacked in res, the item "user" would land on the folder res/user.
            const QByteArray package = zipOf({{"b.txt", "new b"}, {"user", "not a folder"}});
            serve("/files/skin.zip", package);
            files << DocumentFile{"res/skin.zip", url("/files/skin.zip"), md5Hex(package)};
        } else if (fault == "packed updater, then the client missing") {
            // The SelfPatch.tmp that comes out of this package has to disappear again when the
            // client cannot be started.
            const QByteArray package = zipOf({{"SelfPatch", "the packed updater"}});
            serve("/files/tools.zip", package);
            files << DocumentFile{"tools.zip", url("/files/tools.zip"), md5Hex(package)};
            QVERIFY(QFile::remove(m_folder->filePath("LUMO")));
        } else if (fault == "damaged zip after a replacement") {
            // The checksum is taken from the damaged bytes, so the download is accepted and the
            // fault first shows while unpacking.
            const QByteArray package = damagedZip();
            serve("/files/skin.zip", package);
            files << DocumentFile{"res/skin.zip", url("/files/skin.zip"), md5Hex(package)};
        } else if (fault == "truncated download") {
            // The server sends 2500 of the 5000 bytes while the checksum belongs to all of them.
            serve("/files/b.dat", newB.left(newB.size() / 2));
            files << DocumentFile{"b.dat", url("/files/b.dat"), md5Hex(newB)};
        } else if (fault == "stalled server") {
            // Replaces the good answer set for this path above.
            m_server->setAnswer("GET", "/files/b.dat", CannedAnswer::stall());
            files << DocumentFile{"b.dat", url("/files/b.dat"), md5Hex(newB)};
            settings.watchdogIntervalMs = 2000;
        } else if (fault == "stalled after some data") {
            // The scheme is plain HTTP, which the settings written for the stalled rows allow.
            files << DocumentFile{"b.dat", QString("http://127.0.0.1:%1/b.dat").arg(trickle.serverPort()),
                                  md5Hex(newB)};
            settings.watchdogIntervalMs = 3000;
        } else if (fault == "untrusted certificate") {
            // Deleted first because writeConfig(false) would leave the certificate entry from
            // install() in place.
            QFile::remove(m_folder->filePath("clientConfig.ini"));
            writeConfig(false);
        } else if (fault == "plain http file") {
            // Just the scheme changes, and the settings of this row do not allow it.
            files << DocumentFile{"b.dat", QString(url("/files/b.dat")).replace("https:", "http:"), md5Hex(newB)};
        } else if (fault == "plain http document") {
            documentUrl.replace("https:", "http:");
        } else if (fault == "unparsable document") {
            m_server->setAnswer("GET", "/pc/update.json", CannedAnswer::text("<html>502 Bad Gateway</html>"));
        } else if (fault == "document of another shape") {
            m_server->setAnswer("GET", "/pc/update.json", CannedAnswer::json(R"({"info": {"version": "4.2.0"}})"));
        } else if (fault == "target cannot be created") {
            // current.txt is a file, so no folder of that name can be made to hold b.dat.
            files << DocumentFile{"current.txt/b.dat", url("/files/b.dat"), md5Hex(newB)};
        } else if (fault == "client missing") {
            QVERIFY(QFile::remove(m_folder->filePath("LUMO")));
        }
        if (fault != "unparsable document" && fault != "document of another shape")
            serve("/pc/update.json", documentFor(files));
        m_server->clearRequests();
        // Several rows write or remove files while setting up, so the snapshot has to follow them
        // and come right before the run.
        const auto before = m_folder->snapshot();
        // The dialog opens inside run() and waits there for an answer, so the answer has to be
        // prepared beforehand.
        m_answerer->answerNext(lumo_test::ModalAnswerer::reject());

        auto update = run(documentUrl, settings);

        QCOMPARE(tip(*update), QStringLiteral("Lumora课堂更新失败！-_-！即将跳转官方下载地址"));
        QCOMPARE(m_answerer->answeredCount(), 1);
        QCOMPARE(m_opened, (QStringList{kDownloadPage, kInstaller}));
        const auto after = m_folder->snapshot();
        // The names are compared first, so that an added or missing file is told apart from
        // changed content.
        QCOMPARE(after.keys(), before.keys());
        QVERIFY(after == before);                        // byte for byte
        QCOMPARE(m_folder->strayFiles(), QStringList()); // nothing escaped the program folder
        QVERIFY(restartedClients().isEmpty());

        if (fault == "stalled server") { // the document and the first file came; the second stalled
            // The run may have ended before the server thread read the last
            // request.
            QVERIFY(m_server->waitForRequests(3, lumo_test::kWaitMs));
            QCOMPARE(requestedPaths(), (QStringList{"/pc/update.json", "/files/a.dat", "/files/b.dat"}));
        }
        if (stalls) {
            // At least one tick shows that the watchdog was at work; more than two would mean that
            // it let the stall go on.
            QVERIFY2(update->watchdogTicks() >= 1 && update->watchdogTicks() <= 2,
                     qPrintable(QString::number(update->watchdogTicks())));
        }
        // The text match covers "parent folder in a name" and "absolute name". The good a.dat is
        // not requested either, so the whole list is checked before the first download.
        if (fault.contains("name") || fault == "plain http file") // refused before any file was fetched
            QCOMPARE(requestedPaths(), QStringList{"/pc/update.json"});
        if (fault == "plain http document")
            QCOMPARE(m_server->requestCount(), 0);
    }
};

// The updater is a widget and needs a full QApplication, unlike the other tests, which run without
// a GUI.
QTEST_MAIN(TestUpdateRun)
#include "tst_update_run.moc"
