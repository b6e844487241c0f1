// The microphone or speaker a user picks in the desktop's device list is the
// one the GStreamer backend opens: both see the same sound server, which this
// test starts on a private socket with two null outputs (each with its
// monitor, a microphone).

#include "gst_devices.h"

#include <core_kit/media_device.h>
#include <test_support/wait_for.h>

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

std::string internalNameOf(GstDevice *device)
{
    gchar *name = nullptr;
    g_object_get(device, "internal-name", &name, nullptr);
    std::string text = name ? name : "";
    g_free(name);
    return text;
}

} // namespace

class TestSoundServerDevices : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        const QString server = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
        QVERIFY2(!server.isEmpty(), "pulseaudio is installed by scripts/install-deps.sh");
        QVERIFY(m_folder.isValid());
        const QString socket = m_folder.filePath(QStringLiteral("native"));
        QDir(m_folder.path()).mkpath(QStringLiteral("runtime"));
        QFile::setPermissions(m_folder.filePath(QStringLiteral("runtime")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), m_folder.path());
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_folder.filePath(QStringLiteral("runtime")));
        m_server.setProcessEnvironment(environment);
        m_server.setProcessChannelMode(QProcess::ForwardedChannels);
        m_server.start(server,
                       {QStringLiteral("-n"), QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
                        QStringLiteral("--use-pid-file=no"), QStringLiteral("--log-level=error"),
                        QStringLiteral("--load=module-native-protocol-unix auth-anonymous=1 socket=") + socket,
                        QStringLiteral("--load=module-null-sink sink_name=lumo_desk_speaker"),
                        QStringLiteral("--load=module-null-sink sink_name=lumo_usb_speaker")});
        QVERIFY(m_server.waitForStarted());
        LUMO_WAIT_VERIFY(QFileInfo::exists(socket), 20000, QStringLiteral("the sound server made no socket"));
        // Both the desktop's list (Qt Multimedia) and GStreamer reach the
        // server through this; set before either connects.
        qputenv("PULSE_SERVER", ("unix:" + socket).toUtf8());
        gst_init(nullptr, nullptr);
    }

    void cleanupTestCase()
    {
        m_server.terminate();
        m_server.waitForFinished();
    }

    void pickedDeviceIsTheOneOpened_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("picked");

        QTest::newRow("first speaker") << 0 << QStringLiteral("lumo_desk_speaker");
        QTest::newRow("second speaker") << 0 << QStringLiteral("lumo_usb_speaker");
        QTest::newRow("first microphone") << 1 << QStringLiteral("lumo_desk_speaker.monitor");
        QTest::newRow("second microphone") << 1 << QStringLiteral("lumo_usb_speaker.monitor");
    }

    void pickedDeviceIsTheOneOpened()
    {
        QFETCH(int, type);
        QFETCH(QString, picked);

        MediaDevice *desktop = MediaDevice::Instance();
        const SafeDeviceParameter chosen =
            type == 1 ? desktop->getSafeMicDevice(picked) : desktop->getSafePlayerDevice(picked);
        QCOMPARE(chosen.name, picked);
        QCOMPARE(chosen.id, MediaDevice::soundServerDeviceId(type, picked));

        ilive::DeviceList devices;
        ilive::listDevices(type == 1 ? "Audio/Source" : "Audio/Sink", devices);
        GstDevice *device = devices.take(chosen.id.toStdString());
        QVERIFY2(device, qPrintable(chosen.id));
        const std::string opened = internalNameOf(device);
        gst_object_unref(device);
        QCOMPARE(QString::fromStdString(opened), picked);
    }

    void otherIdsPickNothing()
    {
        ilive::DeviceList devices;
        ilive::listDevices("Audio/Sink", devices);
        QVERIFY(!devices.entries.empty());
        // A microphone's id never opens a speaker of the same server name.
        QVERIFY(!devices.take(MediaDevice::soundServerDeviceId(1, QStringLiteral("lumo_desk_speaker")).toStdString()));
        QVERIFY(!devices.take("{0.0.0.00000000}.{00000000-0000-0000-0000-000000000000}"));
        QVERIFY(!devices.take(""));
    }

private:
    QTemporaryDir m_folder;
    QProcess m_server;
};

QTEST_GUILESS_MAIN(TestSoundServerDevices)
#include "tst_sound_server_devices.moc"
