#pragma once

// A PulseAudio server of the test's own on a private socket, with two null
// outputs ("lumo_desk_speaker", "lumo_usb_speaker"), each with its monitor as
// a microphone. start() points PULSE_SERVER at it, so every sound client the
// test makes afterwards (the desktop's device lists, GStreamer) sees it; the
// server ends with the object, or with the test process. Header-only.

#include <test_support/wait_for.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace lumo_test {

class PrivateSoundServer
{
public:
    ~PrivateSoundServer()
    {
        if (m_server.state() != QProcess::NotRunning) {
            m_server.terminate();
            m_server.waitForFinished();
        }
    }

    // Call through QVERIFY: false (with a warning) when the server did not
    // come up.
    bool start()
    {
        const QString server = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
        if (server.isEmpty() || !m_folder.isValid()) {
            qWarning("pulseaudio is installed by scripts/install-deps.sh");
            return false;
        }
        const QString socket = m_folder.filePath(QStringLiteral("native"));
        const QString runtime = m_folder.filePath(QStringLiteral("runtime"));
        QDir(m_folder.path()).mkpath(QStringLiteral("runtime"));
        QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), m_folder.path());
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        // Off the session bus: two servers of parallel tests would both ask
        // for the bus name "org.PulseAudio1", and the second would not start.
        environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        m_server.setProcessEnvironment(environment);
        m_server.setProcessChannelMode(QProcess::ForwardedChannels);
        QStringList arguments{QStringLiteral("-n"),
                              QStringLiteral("--daemonize=no"),
                              QStringLiteral("--exit-idle-time=-1"),
                              QStringLiteral("--use-pid-file=no"),
                              QStringLiteral("--log-level=error"),
                              QStringLiteral("--load=module-native-protocol-unix auth-anonymous=1 socket=") + socket,
                              QStringLiteral("--load=module-null-sink sink_name=lumo_desk_speaker"),
                              QStringLiteral("--load=module-null-sink sink_name=lumo_usb_speaker")};
        // The kernel's parent-death signal ends the server with the test
        // also when the test dies without running this destructor; a server
        // left running would hold the test's output open.
        const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
        if (!setpriv.isEmpty())
            arguments = QStringList{QStringLiteral("--pdeathsig=TERM"), server} + arguments;
        m_server.start(setpriv.isEmpty() ? server : setpriv, arguments);
        if (!m_server.waitForStarted() ||
            !waitFor([&socket] { return QFileInfo::exists(socket); }, lumo_test::kWaitMs)) {
            qWarning("the sound server made no socket");
            return false;
        }
        // Set before any sound client connects.
        qputenv("PULSE_SERVER", ("unix:" + socket).toUtf8());
        return true;
    }

    qint64 processId() const { return m_server.processId(); }

private:
    QTemporaryDir m_folder;
    QProcess m_server;
};

} // namespace lumo_test
