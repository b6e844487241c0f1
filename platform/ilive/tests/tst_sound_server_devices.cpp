// The microphone or speaker a user picks in the desktop's device list is the
// one the GStreamer backend opens: both see the same sound server, which this
// test starts on a private socket with two null outputs (each with its
// monitor, a microphone).

#include "gst_devices.h"

#include <core_kit/media_device.h>
#include <test_support/private_sound_server.h>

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
        QVERIFY(m_server.start());
        gst_init(nullptr, nullptr);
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
    lumo_test::PrivateSoundServer m_server;
};

QTEST_GUILESS_MAIN(TestSoundServerDevices)
#include "tst_sound_server_devices.moc"
