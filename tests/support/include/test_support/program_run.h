#pragma once

// Running the real LUMO program on a (virtual) X screen: a program folder of
// its own (a copy of LUMO beside links to everything else the build put into
// its folder, and a configuration of the test's), and a look at the screen
// until what LUMO draws there has settled.

#include <test_support/wait_for.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMap>
#include <QProcess>
#include <QScreen>
#include <QSettings>
#include <QStringList>

namespace lumo_test {

// Makes `folder` a program folder from the build's `built` one, with
// "clientConfig.ini" holding `configuration`. What a run of the program
// writes into its folder is never linked, so the run starts as a first start
// does.
inline bool makeProgramFolder(const QString &built, const QString &folder, const QMap<QString, QString> &configuration)
{
    static const QStringList writtenByARun{QStringLiteral("LUMO"),
                                           QStringLiteral("pc.bin"),
                                           QStringLiteral("Log"),
                                           QStringLiteral("systemSetting.ini"),
                                           QStringLiteral("clientConfig.ini"),
                                           QStringLiteral("interCode.json"),
                                           QStringLiteral("loginData.db")};
    const QString program = QDir(folder).filePath(QStringLiteral("LUMO"));
    if (!QFile::copy(QDir(built).filePath(QStringLiteral("LUMO")), program))
        return false;
    QFile::setPermissions(program, QFile::permissions(program) | QFile::ExeOwner);
    const QStringList entries = QDir(built).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        if (!writtenByARun.contains(entry) && !QFile::link(QDir(built).filePath(entry), QDir(folder).filePath(entry)))
            return false;
    }
    QSettings config(QDir(folder).filePath(QStringLiteral("clientConfig.ini")), QSettings::IniFormat);
    for (auto it = configuration.cbegin(); it != configuration.cend(); ++it)
        config.setValue(it.key(), it.value());
    config.sync();
    return config.status() == QSettings::NoError;
}

// Starts the LUMO of a program folder made by makeProgramFolder, its output
// on the caller's; false (said on the error output) when it did not start.
inline bool startProgram(QProcess &lumo, const QString &folder)
{
    lumo.setProcessChannelMode(QProcess::ForwardedChannels);
    lumo.start(QDir(folder).filePath(QStringLiteral("LUMO")), QStringList());
    if (lumo.waitForStarted(lumo_test::kWaitMs))
        return true;
    qCritical("LUMO did not start: %s", qPrintable(lumo.errorString()));
    return false;
}

inline QImage grabScreen()
{
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
}

// The part of the screen that is not the bare (black) root window.
inline QRect drawnArea(const QImage &screen)
{
    QRect area;
    const QRgb bare = qRgb(0, 0, 0);
    for (int y = 0; y < screen.height(); y += 2) {
        const auto *line = reinterpret_cast<const QRgb *>(screen.constScanLine(y));
        for (int x = 0; x < screen.width(); x += 2) {
            if ((line[x] & 0xffffff) != (bare & 0xffffff))
                area |= QRect(x, y, 2, 2);
        }
    }
    return area;
}

// The screen once something other than `before` is drawn there and two looks
// half a second apart agree (pictures and fonts have settled); a null image
// when `program` ends or `timeoutMs` pass first.
inline QImage settledScreen(const QProcess &program, int timeoutMs, const QImage &before = QImage())
{
    QImage previous;
    QImage settled;
    waitFor(
        [&] {
            if (program.state() != QProcess::Running)
                return true;
            QTest::qWait(500);
            const QImage now = grabScreen();
            if (!drawnArea(now).isEmpty() && now != before && now == previous)
                settled = now;
            previous = now;
            return !settled.isNull();
        },
        timeoutMs);
    return program.state() == QProcess::Running ? settled : QImage();
}

} // namespace lumo_test
