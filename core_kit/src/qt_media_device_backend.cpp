/*
 * Lists audio devices and cameras through Qt Multimedia and turns each into a name for the user
 * and a key for the program. Each call asks Qt afresh and nothing is cached, so a device plugged
 * in later shows up in the next list.
 */
#include "media_device_backend.h"

#include <QAudioDeviceInfo>
#include <QCameraInfo>

namespace {

class QtMediaDeviceBackend final : public MediaDeviceBackend
{
public:
    QList<MediaDeviceEntry> audioDevices(Flow flow) override
    {
        QList<MediaDeviceEntry> entries;
        for (const QAudioDeviceInfo &info : QAudioDeviceInfo::availableDevices(mode(flow))) {
            // A sound system that cannot reach its server lists one null
            // placeholder; it is no device.
            if (!info.isNull() && !info.deviceName().isEmpty())
                entries.append(entry(info));
        }
        return entries;
    }

    QList<MediaDeviceEntry> cameras() override
    {
        QList<MediaDeviceEntry> entries;
        // Cameras show their description, while the key is the device name, which tells apart two
        // cameras of the same model.
        for (const QCameraInfo &info : QCameraInfo::availableCameras())
            entries.append({info.description(), info.deviceName().toUtf8()});
        return entries;
    }

    // The caller's device is written only on success and keeps its old content when false is
    // returned.
    bool defaultAudioDevice(Flow flow, MediaDeviceEntry &device) override
    {
        const QAudioDeviceInfo info =
            flow == Flow::Capture ? QAudioDeviceInfo::defaultInputDevice() : QAudioDeviceInfo::defaultOutputDevice();
        if (info.isNull() || info.deviceName().isEmpty())
            return false;
        device = entry(info);
        return true;
    }

private:
    static QAudio::Mode mode(Flow flow) { return flow == Flow::Capture ? QAudio::AudioInput : QAudio::AudioOutput; }

    // A device "hw:0" in the realm "alsa" gets the key "alsa/hw:0". The ids made from the keys
    // stay the same only while this format does.
    static MediaDeviceEntry entry(const QAudioDeviceInfo &info)
    {
        // The realm (the sound system's plugin) keeps equal device names of
        // two sound systems apart.
        return {info.deviceName(), (info.realm() + QLatin1Char('/') + info.deviceName()).toUtf8()};
    }
};

} // namespace

std::unique_ptr<MediaDeviceBackend> createQtMediaDeviceBackend()
{
    return std::make_unique<QtMediaDeviceBackend>();
}
