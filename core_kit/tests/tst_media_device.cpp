/*
 * Tests how MediaDevice lists devices and picks a usable microphone, speaker or camera, without
 * depending on real hardware. Each scripted test calls install(), which hands a FakeBackend to
 * MediaDeviceTesting::replaceInstance and keeps the resulting MediaDevice in m_device; the queries
 * then go through that object. cleanup() takes the fake away again, so no scripted device reaches
 * the next test. A last test asks the computer's real backend and checks only that its answers
 * agree with one another.
 */
#include "media_device_backend.h"

#include <core_kit/media_device.h>

#include <QtTest>

namespace {

// A scripted computer: the lists and defaults a test sets are what the
// backend reports.
class FakeBackend final : public MediaDeviceBackend
{
public:
    QList<MediaDeviceEntry> mics;
    QList<MediaDeviceEntry> speakers;
    QList<MediaDeviceEntry> cams;
    QString defaultMic;     // empty: no default
    QString defaultSpeaker; // empty: no default

    QList<MediaDeviceEntry> audioDevices(Flow flow) override { return flow == Flow::Capture ? mics : speakers; }
    QList<MediaDeviceEntry> cameras() override { return cams; }
    // When no default is set, returns false and leaves the output untouched, so clearing a stale
    // name is up to MediaDevice.
    bool defaultAudioDevice(Flow flow, MediaDeviceEntry &device) override
    {
        const QString name = flow == Flow::Capture ? defaultMic : defaultSpeaker;
        if (name.isEmpty())
            return false;
        // This key deliberately differs from the listed one: "Built-in" has "key-of-Built-in" here
        // but "1/Built-in" in the list. The safe choice must take its key from the list, or the id
        // comparison fails.
        device = {name, "key-of-" + name.toUtf8()};
        return true;
    }
};

// Puts the index into each key, so devices of the same name stay distinguishable: two entries
// "Twin" at 1 and 2 get "1/Twin" and "2/Twin".
QList<MediaDeviceEntry> entries(const QStringList &names)
{
    QList<MediaDeviceEntry> list;
    for (int i = 0; i < names.size(); ++i)
        list.append({names.at(i), QByteArray::number(i) + '/' + names.at(i).toUtf8()});
    return list;
}

} // namespace

class TestMediaDevice : public QObject
{
    Q_OBJECT

private:
    // Ownership of the backend moves to the new instance. The returned pointer is only for
    // changing the script later in the same test and must not be used after the next
    // replaceInstance.
    FakeBackend *install(const QStringList &mics, const QStringList &speakers, const QStringList &cams,
                         const QString &defaultMic = QString(), const QString &defaultSpeaker = QString())
    {
        auto backend = std::make_unique<FakeBackend>();
        FakeBackend *raw = backend.get();
        raw->mics = entries(mics);
        raw->speakers = entries(speakers);
        raw->cams = entries(cams);
        raw->defaultMic = defaultMic;
        raw->defaultSpeaker = defaultSpeaker;
        m_device = MediaDeviceTesting::replaceInstance(std::move(backend));
        return raw;
    }

    // Not owned, and not reset by cleanup(), so a test must call install() before using it.
    MediaDevice *m_device = nullptr;

private slots:
    // Qt Test calls this after every test function and every data row, also when a check has
    // failed.
    void cleanup() { MediaDeviceTesting::replaceInstance(nullptr); }

    void safeAudioChoice_data()
    {
        QTest::addColumn<QStringList>("devices");
        QTest::addColumn<QString>("systemDefault");
        QTest::addColumn<QString>("preferred");
        QTest::addColumn<int>("expected"); // index into devices, -1: none

        const QStringList three{"Headset", "Built-in", "USB"};
        QTest::newRow("preferred present") << three << "Built-in"
                                           << "USB" << 2;
        // The order of choice is preferred name, system default, first device. "Gone" is not
        // listed, so the default "Built-in" at index 1 wins.
        QTest::newRow("preferred absent, default present") << three << "Built-in"
                                                           << "Gone" << 1;
        QTest::newRow("preferred absent, default absent") << three << QString() << "Gone" << 0;
        // A default that is missing from the list does not count, so the choice falls through to
        // index 0.
        QTest::newRow("preferred absent, default not listed") << three << "Other"
                                                              << "Gone" << 0;
        QTest::newRow("no preference, default present") << three << "USB" << QString() << 2;
        QTest::newRow("no preference, no default") << three << QString() << QString() << 0;
        // "usb" does not match "USB"; with no default either, the first device is chosen instead
        // of index 2.
        QTest::newRow("name is case-sensitive") << three << QString() << "usb" << 0;
        QTest::newRow("duplicates: first wins") << QStringList{"A", "Twin", "Twin"} << QString() << "Twin" << 1;
        QTest::newRow("duplicate default: first wins") << QStringList{"Twin", "A", "Twin"} << "Twin"
                                                       << "B" << 0;
        QTest::newRow("no devices") << QStringList() << "Built-in"
                                    << "USB" << -1;
    }

    void safeAudioChoice()
    {
        QFETCH(QStringList, devices);
        QFETCH(QString, systemDefault);
        QFETCH(QString, preferred);
        QFETCH(int, expected);

        // The same scenario for microphones and for speakers, each with its own
        // default and prefix.
        install(devices, devices, {}, systemDefault, systemDefault);
        const SafeDeviceParameter mic = m_device->getSafeMicDevice(preferred);
        const SafeDeviceParameter speaker = m_device->getSafePlayerDevice(preferred);

        // An audio choice fills only id and name; the remaining members must keep their neutral
        // values.
        for (const SafeDeviceParameter &choice : {mic, speaker}) {
            QCOMPARE(choice.reserved, -1);
            QVERIFY(choice.camera.isEmpty());
            QVERIFY(choice.reservedWord == nullptr);
        }
        // Must return here: with expected at -1, devices.at() below would be out of range.
        if (expected < 0) {
            QVERIFY(mic.id.isEmpty() && mic.name.isEmpty());
            QVERIFY(speaker.id.isEmpty() && speaker.name.isEmpty());
            return;
        }
        const QByteArray key = QByteArray::number(expected) + '/' + devices.at(expected).toUtf8();
        QCOMPARE(mic.name, devices.at(expected));
        // Capture ids start with {0.0.1.00000000} and render ids with {0.0.0.00000000}. The flow
        // also goes into the text after the dot, so equal keys still give different ids.
        QCOMPARE(mic.id, "{0.0.1.00000000}." + audioDeviceIdText(MediaDeviceBackend::Flow::Capture, key));
        QCOMPARE(speaker.name, devices.at(expected));
        QCOMPARE(speaker.id, "{0.0.0.00000000}." + audioDeviceIdText(MediaDeviceBackend::Flow::Render, key));
    }

    void idTextsAreStableBracedLowerCaseUuids()
    {
        const QString id = audioDeviceIdText(MediaDeviceBackend::Flow::Capture, "alsa/hw:1");
        QCOMPARE(id, audioDeviceIdText(MediaDeviceBackend::Flow::Capture, "alsa/hw:1"));
        // The fixed 5 marks a name-based SHA-1 UUID, and [89ab] is the standard variant digit.
        // Being derived from the name, it comes out the same on every run.
        QVERIFY2(QRegularExpression("^\\{[0-9a-f]{8}-[0-9a-f]{4}-5[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}\\}$")
                     .match(id)
                     .hasMatch(),
                 qPrintable(id));
        QVERIFY(id != audioDeviceIdText(MediaDeviceBackend::Flow::Render, "alsa/hw:1"));
        QVERIFY(id != audioDeviceIdText(MediaDeviceBackend::Flow::Capture, "alsa/hw:2"));
    }

    void safeCameraChoice_data()
    {
        QTest::addColumn<int>("cameraCount");
        QTest::addColumn<QString>("preferred");
        QTest::addColumn<int>("expected");
        QTest::newRow("no camera") << 0 << "Camera 0" << -1;
        QTest::newRow("preferred present") << 3 << "Camera 2" << 2;
        QTest::newRow("preferred absent") << 3 << "Gone" << 0;
        QTest::newRow("no preference") << 3 << QString() << 0;
        // Names end in the index, so of 25 cameras the last is "Camera 24"; the search must reach
        // the end of a long list.
        QTest::newRow("many cameras, the last") << 25 << "Camera 24" << 24;
    }

    void safeCameraChoice()
    {
        QFETCH(int, cameraCount);
        QFETCH(QString, preferred);
        QFETCH(int, expected);
        QStringList cams;
        for (int i = 0; i < cameraCount; ++i)
            cams << QStringLiteral("Camera %1").arg(i);
        install({"Mic"}, {"Speaker"}, cams, "Mic", "Speaker");

        const SafeDeviceParameter choice = m_device->getSafeVideoDevice(preferred);
        QCOMPARE(choice.reserved, -1);
        // A camera choice is the reverse of an audio one: only the camera member is filled, with
        // the backend's key and no prefix.
        QVERIFY(choice.id.isEmpty() && choice.name.isEmpty());
        QCOMPARE(m_device->CheckWhetherHasCamera(), cameraCount > 0);
        QCOMPARE(m_device->getVideoDeviceList(), cams);
        if (expected < 0)
            QVERIFY(choice.camera.isEmpty());
        else
            QCOMPARE(choice.camera, QByteArray::number(expected) + '/' + cams.at(expected).toUtf8());
    }

    void listsFollowDevicesThatComeAndGo()
    {
        FakeBackend *backend = install({"Mic A"}, {}, {}, "Mic A");
        QCOMPARE(m_device->getMicDeviceList(), QStringList{"Mic A"});
        QVERIFY(m_device->CheckWhetherHasMic());
        QVERIFY(!m_device->CheckWhetherHasPlayer());
        QCOMPARE(m_device->getMicDeviceList(), QStringList{"Mic A"}); // unchanged on a second run

        // Same name, another device: the id follows the new device.
        const QString oldId = m_device->getSafeMicDevice("Mic A").id;
        // Changed behind the MediaDevice's back: the key goes from "0/Mic A" to "replacement", so
        // the id can only change if the backend is asked again.
        backend->mics = {{"Mic A", "replacement"}};
        QVERIFY(m_device->getSafeMicDevice("Mic A").id != oldId);

        // The scripted default is still "Mic A", yet no microphone may be reported: the list
        // decides, not the default.
        backend->mics.clear();
        backend->speakers = entries({"Speaker"});
        QVERIFY(!m_device->CheckWhetherHasMic());
        QCOMPARE(m_device->getPlayerDeviceList(), QStringList{"Speaker"});
    }

    void defaultAudioDeviceByType_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("name");
        QTest::newRow("render") << 0 << true << "Speaker";
        QTest::newRow("capture") << 1 << true << "Mic";
        QTest::newRow("unknown type") << 2 << false << QString();
        QTest::newRow("negative type") << -1 << false << QString();
    }

    void defaultAudioDeviceByType()
    {
        QFETCH(int, type);
        QFETCH(bool, found);
        QFETCH(QString, name);
        install({"Mic"}, {"Speaker"}, {}, "Mic", "Speaker");
        // The preset text proves that the name is also emptied when the type is unknown.
        QString result = QStringLiteral("stale");
        QCOMPARE(m_device->getDefaultAudioDevice(type, result), found);
        QCOMPARE(result, name);
    }

    void noDefaultDeviceGivesFalseAndEmptyName()
    {
        // Devices are listed but no default is set, and the first one must not be offered in its
        // place.
        install({"Mic"}, {"Speaker"}, {});
        QString result = QStringLiteral("stale");
        QVERIFY(!m_device->getDefaultAudioDevice(1, result));
        QVERIFY(result.isEmpty());
    }

    // Whatever sound cards and cameras this computer has (often none), the
    // real backend lists them without failing and the choices stay consistent.
    void realBackendSmoke()
    {
        MediaDeviceTesting::replaceInstance(nullptr);
        MediaDevice *device = MediaDevice::Instance();
        QVERIFY(device != nullptr);
        QCOMPARE(MediaDevice::Instance(), device);
        const QStringList mics = device->getMicDeviceList();
        QVERIFY(!mics.contains(QString()));
        QCOMPARE(device->CheckWhetherHasMic(), !mics.isEmpty());
        const SafeDeviceParameter mic = device->getSafeMicDevice(QString());
        // With no preference, a name must come back exactly when at least one microphone is
        // listed.
        QCOMPARE(mic.name.isEmpty(), mics.isEmpty());
        if (!mics.isEmpty())
            QVERIFY(mics.contains(mic.name) && mic.id.startsWith("{0.0.1.00000000}.{"));
        const QStringList cams = device->getVideoDeviceList();
        QCOMPARE(device->getSafeVideoDevice(QString()).camera.isEmpty(), cams.isEmpty());
        QVERIFY(!device->getPlayerDeviceList().contains(QString()));
    }
};

QTEST_GUILESS_MAIN(TestMediaDevice)
#include "tst_media_device.moc"
