#pragma once

#include <core_kit/media_device.h>

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

// One device as a backend lists it.
struct MediaDeviceEntry
{
    QString name;   // what the user sees and the settings file saves
    QByteArray key; // what tells the device apart on this computer, stable across runs
};

// Where the device lists come from: the multimedia layer in the program, a
// scripted list in tests.
class MediaDeviceBackend
{
public:
    enum class Flow { Render = 0, Capture = 1 };

    virtual ~MediaDeviceBackend() = default;

    virtual QList<MediaDeviceEntry> audioDevices(Flow flow) = 0;
    virtual QList<MediaDeviceEntry> cameras() = 0;
    // False when the flow has no default device.
    virtual bool defaultAudioDevice(Flow flow, MediaDeviceEntry &device) = 0;
};

std::unique_ptr<MediaDeviceBackend> createQtMediaDeviceBackend();

// The lower-case, braced id text of an audio device: a name-based UUID of the
// flow and the device's key, so it stays the same from run to run.
QString audioDeviceIdText(MediaDeviceBackend::Flow flow, const QByteArray &key);

// The system's default endpoint of type 0 (render) or 1 (capture); false for
// other types or when there is none.
bool GetDefaultAudioDevice(MediaDeviceBackend &backend, int type, Audio_Default_Dev *device);

class MediaDeviceTesting
{
public:
    // Deletes the singleton and, given a backend, creates a new one over it.
    static MediaDevice *replaceInstance(std::unique_ptr<MediaDeviceBackend> backend);
};
