// Updates 200 files (200 MB in all) of a program folder from a local HTTPS
// server and prints how long that takes beside copying the same files with
// cp, fetching them alone, and hashing them. Not a test: it prints figures.
//   bench_self_patch [files] [KiB per file]
#include "client_folder.h"
#include "update.h"
#include "update_log.h"

#include <test_support/fixture_server.h>

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSettings>
#include <QTest>

#include <cstdio>

using lumo_test::CannedAnswer;
using lumo_test::FixtureServer;
using selfpatch_test::ClientFolder;

namespace {

// The bytes depend on the three arguments alone, so two calls with the same values give the same
// file. The salt sets apart the two versions of a file: main() installs salt 3 and serves salt 7,
// which leaves each installed file with something to update.
QByteArray fileContent(int index, int size, quint32 salt)
{
    QByteArray data(size, '\0');
    quint32 state = quint32(index) * 2654435761u + salt;
    for (int i = 0; i < size; i += 4) {
        state = state * 1664525u + 1013904223u;
        // The last step may have fewer than four bytes left: for size 10 it writes 4 bytes at 0, 4
        // at 4 and 2 at 8, so nothing lands past the end of the buffer.
        memcpy(data.data() + i, &state, qMin(4, size - i));
    }
    return data;
}

// Fetches every address one after the other into `folder`, written to disk as
// it arrives, the way the updater does.
qint64 downloadAll(const QStringList &urls, const QString &folder, const QSslConfiguration &tls)
{
    QNetworkAccessManager manager;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < urls.size(); ++i) {
        QFile file(QDir(folder).filePath(QString::number(i)));
        file.open(QIODevice::WriteOnly);
        QNetworkRequest request{QUrl(urls.at(i))};
        request.setSslConfiguration(tls);
        QNetworkReply *reply = manager.get(request);
        // The lambda holds `file` and `reply` by reference. It is called while loop.exec() below
        // runs, when both are still in scope.
        QObject::connect(reply, &QNetworkReply::readyRead, [&] { file.write(reply->readAll()); });
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        // One request at a time: the nested loop delivers the reply's signals and returns when the
        // reply has finished, so the total is the sum of the single fetches.
        loop.exec();
        // Takes what is still buffered when the loop ends. readAll() empties the buffer, so
        // nothing the lambda wrote is written twice.
        file.write(reply->readAll());
        reply->deleteLater();
    }
    return timer.elapsed();
}

// Milliseconds between the first log lines holding `from` and `to`, among
// those written after `offset`.
qint64 logSpan(const QString &logPath, qint64 offset, const QString &from, const QString &to)
{
    QFile log(logPath);
    // Starting at `offset` skips what earlier runs left in the same day's file, whose lines hold
    // the same fragments.
    if (!log.open(QIODevice::ReadOnly) || !log.seek(offset))
        return -1;
    const QStringList lines = QString::fromUtf8(log.readAll()).split('\n');
    // The third group is the time of day: a line starting "[01/02-12:30:05.250]" gives
    // "12:30:05.250".
    const QRegularExpression stamp(R"(^\[(\d\d)/(\d\d)-(\d\d:\d\d:\d\d\.\d{3})\])");
    auto timeOf = [&](const QString &fragment) -> QTime {
        for (const QString &line : lines) {
            // The first line holding the fragment decides. If it has no stamp, the capture is
            // empty and the QTime invalid, just as when no line matches.
            if (line.contains(fragment))
                return QTime::fromString(stamp.match(line).captured(3), "hh:mm:ss.zzz");
        }
        return QTime();
    };
    const QTime start = timeOf(from);
    const QTime end = timeOf(to);
    // From 12:30:05.250 to 12:30:06.100 is 850. With either end not found the answer is -1, which
    // main() prints as it is.
    return start.isValid() && end.isValid() ? start.msecsTo(end) : -1;
}

} // namespace

int main(int argc, char *argv[])
{
    // The name given here is also part of the log path that main() puts together further down; the
    // two have to change together.
    initLog("BenchSelfPatch");
    // Has to be set before the QApplication is made, since its constructor picks the platform
    // plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Qt by default quits the application when its last window closes, but main() still has work
    // to do once the update window has gone.
    QApplication::setQuitOnLastWindowClosed(false);
    const int count = argc > 1 ? atoi(argv[1]) : 200;
    const int size = (argc > 2 ? atoi(argv[2]) : 1024) * 1024;

    ClientFolder installed;
    ClientFolder source;
    ClientFolder fetched;
    FixtureServer server;
    {
        // The inner scope makes QSettings write the file out in its destructor, before anything
        // below loads the configuration from this folder.
        QSettings config(installed.filePath("clientConfig.ini"), QSettings::IniFormat);
        config.setValue("tls/caBundle", FixtureServer::caCertificatePath());
    }
    installed.installClient();
    // Version 1.0 here and in the arguments below, against 2.0 in /update.json.
    installed.write("pc.bin", "version=1.0\n");
    QByteArray entries;
    QStringList urls;
    for (int i = 0; i < count; ++i) {
        // Spreads the files over ten folders: file 37 becomes res/part7/file37.dat. The MD5 and
        // comparison loops below build the same names and must stay in step with this one.
        const QString name = QStringLiteral("res/part%1/file%2.dat").arg(i % 10).arg(i);
        // The same bytes go to three places: the source folder, the server's answer and the MD5 in
        // the manifest. That lets `source` serve for the cp and MD5 timings and as the expected
        // result at the end.
        const QByteArray content = fileContent(i, size, 7);
        installed.write(name, fileContent(i, size, 3)); // the old version
        source.write(name, content);
        const QString path = QStringLiteral("/files/%1").arg(i);
        server.setAnswer("GET", path.toUtf8(), CannedAnswer::text(content));
        urls << server.baseUrl() + path;
        entries += (entries.isEmpty() ? "" : ",") + QStringLiteral(R"({"filename":"%1","url":"%2","md5":"%3"})")
                                                        .arg(name, urls.last(), selfpatch_test::md5Hex(content))
                                                        .toUtf8();
    }
    server.setAnswer("GET", "/update.json",
                     CannedAnswer::json("{\"info\":[{\"version\":\"2.0\",\"updatefile\":[" + entries + "]}]}"));
    // Sizes are given in KiB but the total in millions of bytes: 200 files of 1024 KiB are
    // 209,715,200 bytes, printed as 210 MB.
    std::printf("%d files of %d KiB (%.0f MB)\n", count, size / 1024, double(count) * size / 1e6);

    // cp of the same files between two folders on this disk.
    ClientFolder copyTarget;
    QElapsedTimer timer;
    timer.start();
    QProcess::execute("cp", {"-r", source.filePath("res"), copyTarget.path()});
    const qint64 cpMs = timer.elapsed();

    // MD5 of every file, as the updater checks them.
    timer.restart();
    // The hashes are thrown away; only the time counts, spent in the updater's own hash function.
    for (int i = 0; i < count; ++i)
        Update::fileMd5(source.filePath(QStringLiteral("res/part%1/file%2.dat").arg(i % 10).arg(i)));
    const qint64 md5Ms = timer.elapsed();

    const UpdaterConfig config = UpdaterConfig::load(installed.path());
    const qint64 downloadMs = downloadAll(urls, fetched.path(), config.sslConfiguration());

    const QString logPath = QCoreApplication::applicationDirPath() + "/Log/BenchSelfPatch_" +
                            QDate::currentDate().toString("yyyy-MM-dd") + ".log";
    // Taken before the run, so that logSpan() reads only lines written from here on. A log that
    // does not exist yet has size 0.
    const qint64 logOffset = QFileInfo(logPath).size();
    UpdateSettings settings;
    settings.programFolder = installed.path();
    settings.arguments = QStringList{"SelfPatch", "1.0", server.baseUrl() + "/update.json", "https://d.lumo.test/"};
    settings.closeDelayMs = 0;
    // An empty callback, so that this process stays alive to compare the files and print.
    settings.exitProgram = [](int) {};
    // Made before the clock starts: loading the system's CAs is set-up.
    Update update(settings);
    update.show();
    timer.restart();
    update.start();
    // The window going away is taken as the end of the run. qWait() keeps events flowing, which
    // the updater's network replies need, and its 5 ms step limits how finely the run is timed.
    while (update.isVisible())
        QTest::qWait(5);
    const qint64 runMs = timer.elapsed();
    // Both fragments have to match the text the updater logs, letter for letter; rewording either
    // message turns this figure into -1.
    const qint64 installMs =
        logSpan(logPath, logOffset, "Update::updateFinish replace file size", "Update::updateFinish try start");

    // Done after the clock was read, so the comparison is not part of any figure. It stops at the
    // first file that differs.
    bool same = true;
    for (int i = 0; i < count && same; ++i) {
        const QString name = QStringLiteral("res/part%1/file%2.dat").arg(i % 10).arg(i);
        same = installed.read(name) == source.read(name);
    }
    std::printf("update run, all:          %6lld ms (%s)\n", runMs, same ? "files verified" : "FILES DIFFER");
    std::printf("  of it, installing:      %6lld ms (backups, swaps, pc.bin)\n", installMs);
    std::printf("download alone:           %6lld ms\n", downloadMs);
    std::printf("cp -r of the same files:  %6lld ms\n", cpMs);
    std::printf("MD5 of the same files:    %6lld ms\n", md5Ms);
    // With cp at 100 ms and MD5 at 400 ms the divisor is 520, so installing in 260 ms prints 0.50.
    std::printf("installing / (1.2 x cp + MD5) = %.2f (goal: at most 1)\n",
                double(installMs) / (1.2 * double(cpMs) + double(md5Ms)));
    std::printf("run - download alone = %lld ms (local MD5 checks, MD5 of downloads, installing)\n",
                runMs - downloadMs);
    // The exit code tells only whether the files match; missing the goal above does not change it.
    return same ? 0 : 1;
}
