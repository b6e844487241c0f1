// A smoke run of the real LUMO program against the demo school, on a
// (virtual) X screen: the school starts on free ports (without its bots), LUMO
// starts from a program folder of its own whose configuration is the school's
// client configuration, and its login window is saved as a PNG. The student's
// login is saved beforehand as a remembered login (account in loginData.db,
// password in the session's secret store), so the window's account tab offers
// it; a click on that tab and a Return key (xdotool) sign in, and the lesson
// page that follows is saved too, once the school has been asked for the
// student's courses and LUMO has stored their covers.
//   LUMO_PROGRAM_FOLDER: the build's program folder; LUMO_DEMO_SCHOOL,
//   LUMO_MEDIA_SERVER: the school and its media server; LUMO_ARTIFACTS: where
//   the PNGs go.

#include <core_kit/name_password_information.h>
#include <core_kit/program_folder.h>

#include <test_support/program_run.h>
#include <test_support/wait_for.h>
#include <test_support/widget_shots.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// Stops the school (SIGTERM: it stops what it started) however main ends.
struct SchoolProcess
{
    QProcess process;
    ~SchoolProcess()
    {
        if (process.state() == QProcess::Running) {
            process.terminate();
            process.waitForFinished(lumo_test::kWaitMs);
        }
    }
};

bool startSchool(QProcess &school, const QString &data)
{
    school.setProcessChannelMode(QProcess::MergedChannels);
    school.start(QStringLiteral("/usr/bin/python3"),
                 {qEnvironmentVariable("LUMO_DEMO_SCHOOL"), QStringLiteral("--data"), data,
                  QStringLiteral("--free-ports"), QStringLiteral("--no-bots"), QStringLiteral("--media-server"),
                  qEnvironmentVariable("LUMO_MEDIA_SERVER")});
    if (!school.waitForStarted(lumo_test::kWaitMs)) {
        qCritical("the demo school did not start: %s", qPrintable(school.errorString()));
        return false;
    }
    QByteArray output;
    const bool ready = lumo_test::waitFor(
        [&] {
            output += school.readAll();
            return output.contains("school ready") || school.state() != QProcess::Running;
        },
        60000);
    if (!ready || !output.contains("school ready")) {
        qCritical("the demo school did not start:\n%s", output.constData());
        return false;
    }
    return true;
}

QJsonObject readJson(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
}

// The school's client configuration; on a virtual screen there are no sound
// devices, so the classroom's sound goes to and comes from the test sources.
QMap<QString, QString> clientConfiguration(const QJsonObject &school)
{
    QMap<QString, QString> configuration;
    const QJsonObject config = school.value(QStringLiteral("clientConfig")).toObject();
    for (auto it = config.begin(); it != config.end(); ++it)
        configuration.insert(it.key(), it.value().toString());
    configuration.insert(QStringLiteral("video/micSource"), QStringLiteral("test"));
    configuration.insert(QStringLiteral("video/speakerSink"), QStringLiteral("none"));
    return configuration;
}

// Saves the student's login as the login window's remembered one.
bool rememberLogin(const QString &folder, const QJsonObject &student)
{
    ProgramFolder::overrideForTesting(folder);
    NamePasswordInformation::getInstance()->writeSqliteData(student.value(QStringLiteral("login")).toString(),
                                                            student.value(QStringLiteral("password")).toString(),
                                                            QString());
    const bool saved =
        !NamePasswordInformation::getInstance()->getPassWd(student.value(QStringLiteral("login")).toString()).isEmpty();
    NamePasswordInformation::resetForTesting();
    ProgramFolder::overrideForTesting(QString());
    return saved;
}

bool save(const QImage &screen, const QString &name)
{
    const QRect window = lumo_test::drawnArea(screen);
    qInfo("%s: window %dx%d at %d,%d", qPrintable(name), window.width(), window.height(), window.x(), window.y());
    qputenv("LUMO_SCREENSHOT", QDir(qEnvironmentVariable("LUMO_ARTIFACTS")).filePath(name).toLocal8Bit());
    return lumo_test::saveScreenshot(screen.copy(window.adjusted(-8, -8, 8, 8)));
}

// Whether the school's web API log shows a request for `path`.
bool schoolWasAsked(const QString &logs, const QByteArray &path)
{
    QFile log(QDir(logs).filePath(QStringLiteral("web_api.log")));
    return log.open(QIODevice::ReadOnly) && log.readAll().contains(path);
}

// Where the account tab's title is in the login window (at 100 %).
const QPoint kAccountTab(247, 139);

// Runs xdotool's `commands` on LUMO's visible login window (titled 登录).
bool xdotool(const QStringList &commands)
{
    QProcess tool;
    tool.start(QStringLiteral("xdotool"),
               QStringList{QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
                           QStringLiteral("--name"), QStringLiteral("^登录$")} +
                   commands);
    return tool.waitForFinished(lumo_test::kWaitMs) && tool.exitStatus() == QProcess::NormalExit &&
           tool.exitCode() == 0;
}

int fail(const char *message, QProcess &lumo)
{
    qCritical("%s", message);
    if (lumo.state() == QProcess::Running) {
        lumo.kill();
        lumo.waitForFinished(10000);
    }
    return 1;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QTemporaryDir data;
    QTemporaryDir folder;
    SchoolProcess school;
    if (!data.isValid() || !folder.isValid() || !startSchool(school.process, data.path()))
        return 1;
    const QJsonObject description = readJson(data.filePath(QStringLiteral("school.json")));
    const QString logs = description.value(QStringLiteral("logs")).toString();
    const QJsonObject student =
        description.value(QStringLiteral("accounts")).toObject().value(QStringLiteral("student")).toObject();
    if (!lumo_test::makeProgramFolder(qEnvironmentVariable("LUMO_PROGRAM_FOLDER"), folder.path(),
                                      clientConfiguration(description))) {
        qCritical("cannot make a program folder");
        return 1;
    }
    if (!rememberLogin(folder.path(), student)) {
        qCritical("the student's login could not be remembered (is a secret store running?)");
        return 1;
    }

    QProcess lumo;
    if (!lumo_test::startProgram(lumo, folder.path()))
        return 1;
    const QImage login = lumo_test::settledScreen(lumo, 90000);
    if (login.isNull())
        return fail("no settled login window within 90 s", lumo);
    const QRect loginWindow = lumo_test::drawnArea(login);
    if (loginWindow.width() < 300 || loginWindow.height() < 300)
        return fail("what is on the screen is too small for the login window", lumo);
    if (!save(login, QStringLiteral("demo_program_login_100.png")))
        return fail("cannot save the login window", lumo);

    // The remembered login is on the account tab; Return there signs in.
    if (!xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), QStringLiteral("%1"),
                  QString::number(kAccountTab.x()), QString::number(kAccountTab.y()), QStringLiteral("click"),
                  QStringLiteral("1")}))
        return fail("xdotool could not click the account tab of LUMO's login window", lumo);
    const QImage accountTab = lumo_test::settledScreen(lumo, 30000, login);
    if (accountTab.isNull() || !save(accountTab, QStringLiteral("demo_program_login_account_100.png")))
        return fail("the account tab did not show", lumo);
    if (!xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), QStringLiteral("%1"), QStringLiteral("key"),
                  QStringLiteral("Return")}))
        return fail("xdotool could not press Return in LUMO's login window", lumo);

    // The lesson page has asked for the student's courses and stored their
    // covers in the program folder.
    const QDir pictures(QDir(folder.path()).filePath(QStringLiteral("pic")));
    const bool listed = lumo_test::waitFor(
        [&] {
            return schoolWasAsked(logs, "/api/course/queryByStudent") &&
                   pictures.entryList({QStringLiteral("*.png")}, QDir::Files).size() >= 2;
        },
        60000);
    if (!listed || lumo.state() != QProcess::Running)
        return fail("after the sign-in the student's courses and covers did not arrive", lumo);
    const QImage lessons = lumo_test::settledScreen(lumo, 60000, login);
    if (lessons.isNull())
        return fail("no settled lesson page within 60 s", lumo);
    const QRect page = lumo_test::drawnArea(lessons);
    if (page.width() <= loginWindow.width() || page.height() <= loginWindow.height())
        return fail("what is on the screen is not larger than the login window: no lesson page", lumo);
    const bool saved = save(lessons, QStringLiteral("demo_program_lessons_100.png"));
    lumo.kill();
    lumo.waitForFinished(10000);
    return saved ? 0 : 1;
}
