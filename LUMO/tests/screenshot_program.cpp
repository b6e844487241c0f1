// The real LUMO program started on a (virtual) X screen the way a student
// starts it, until its login window is on screen; the screen is then saved as
// a PNG (LUMO_SCREENSHOT). Unlike the in-process login screenshot, this proves
// the program itself: its entry, its libraries found from its own folder, its
// skin and its window.
//
// The program runs from a program folder of its own (a copy of LUMO beside
// links to everything else the build put into its folder), with a
// configuration that sends the web API, the name resolver and the update
// check to fixture servers on 127.0.0.1: the update document names the
// built-in version (no update offer) and the dialling codes are served, so
// what shows is the window a student meets on a good day.
//   LUMO_PROGRAM_FOLDER: the build's program folder.

#include <lumo_shell/built_in_version.h>

#include <test_support/fixture_server.h>
#include <test_support/program_run.h>
#include <test_support/widget_shots.h>

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QString built = qEnvironmentVariable("LUMO_PROGRAM_FOLDER");
    using lumo_test::CannedAnswer;
    using lumo_test::FixtureServer;
    FixtureServer api(FixtureServer::Scheme::Https);
    FixtureServer plain(FixtureServer::Scheme::Http);
    plain.setAnswer("GET", "/d", CannedAnswer::text("127.0.0.1"));
    api.setAnswer("GET", "/update/pc/update.json",
                  CannedAnswer::json(QByteArray(R"({"version":")") + lumo_shell::kBuiltInVersion + "\"}"));
    api.setAnswer("GET", "/res/code/state-region-code.json",
                  CannedAnswer::json(R"({"zoneList":[{"name":"中国","code":"86"},{"name":"英国","code":"44"}]})"));
    QMap<QString, QString> configuration = lumo_test::webApiConfig(api, plain, FixtureServer::caCertificatePath());
    configuration.insert(QStringLiteral("update/document"), api.baseUrl() + QStringLiteral("/update/pc/update.json"));

    QTemporaryDir folder;
    if (!folder.isValid() || !lumo_test::makeProgramFolder(built, folder.path(), configuration)) {
        qCritical("cannot make a program folder from %s", qPrintable(built));
        return 1;
    }

    QProcess lumo;
    if (!lumo_test::startProgram(lumo, folder.path()))
        return 1;

    // The login window is on screen once something is drawn there and two
    // looks half a second apart agree (pictures and fonts have settled).
    const QImage settled = lumo_test::settledScreen(lumo, 90000);
    if (lumo.state() != QProcess::Running) {
        qCritical("LUMO ended before its login window was shown (exit code %d)", lumo.exitCode());
        return 1;
    }
    lumo.kill();
    lumo.waitForFinished(10000);
    if (settled.isNull()) {
        qCritical("no settled window on the screen within 90 s");
        return 1;
    }
    const QRect window = lumo_test::drawnArea(settled);
    qInfo("LUMO's window: %dx%d at %d,%d", window.width(), window.height(), window.x(), window.y());
    // A login window, not a stray pixel or a box.
    if (window.width() < 300 || window.height() < 300) {
        qCritical("what is on the screen is too small for the login window");
        return 1;
    }
    return lumo_test::saveScreenshot(settled.copy(window.adjusted(-8, -8, 8, 8))) ? 0 : 1;
}
