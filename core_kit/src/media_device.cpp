/*
 * Lists microphones, speakers and cameras through a MediaDeviceBackend and picks one of them by
 * name. A scan fills parallel lists of names and ids (for cameras, names and device keys), and the
 * public getters scan again before they read those lists. Audio ids are computed from the
 * backend's key, not stored anywhere, so list scans, the default device lookup and
 * soundServerDeviceId arrive at the same id for the same key and direction.
 */
#include "core_kit/media_device.h"

#include "media_device_backend.h"

#include <QUuid>

namespace {

// The id lists hold the bare id text; the prefix is put in front only when a device is handed out,
// so it must not be added during a scan as well.
const QString kMicIdPrefix = QStringLiteral("{0.0.1.00000000}.");
const QString kPlayerIdPrefix = QStringLiteral("{0.0.0.00000000}.");

// Fixed namespace of the device ids: the same device gives the same id on
// every run and every computer.
const QUuid kDeviceIdNamespace(QStringLiteral("{6d3f0a52-8e41-4c7b-9a15-2f0b7c9d4e86}"));

// Qt lists the sound server's devices, under the server's own names, as its
// "default" audio realm (the PulseAudio plugin's key; PipeWire serves the
// same protocol).
const QByteArray kSoundServerRealm = QByteArrayLiteral("default/");

// names[i] and ids[i] describe the same device; chooseAudio relies on this when it uses one index
// for both.
struct AudioScan
{
    QStringList names;
    QStringList ids;
};

AudioScan scanAudio(MediaDeviceBackend &backend, MediaDeviceBackend::Flow flow)
{
    AudioScan scan;
    for (const MediaDeviceEntry &entry : backend.audioDevices(flow)) {
        scan.names << entry.name;
        scan.ids << audioDeviceIdText(flow, entry.key);
    }
    return scan;
}

} // namespace

// A version 5 UUID is a hash of namespace and name, so equal input gives equal ids. The direction
// is part of the hashed name: key "default/x" is hashed as "capture:default/x" or
// "render:default/x", which keeps the two ids apart. Changing the namespace or either tag changes
// the ids of all audio devices.
QString audioDeviceIdText(MediaDeviceBackend::Flow flow, const QByteArray &key)
{
    const QByteArray name =
        (flow == MediaDeviceBackend::Flow::Capture ? QByteArrayLiteral("capture:") : QByteArrayLiteral("render:")) +
        key;
    return QUuid::createUuidV5(kDeviceIdNamespace, name).toString(QUuid::WithBraces).toLower();
}

bool GetDefaultAudioDevice(MediaDeviceBackend &backend, int type, Audio_Default_Dev *device)
{
    // Other types must be turned away here, because the conditionals below treat whatever is not 1
    // as a speaker. On failure the caller's device is left untouched.
    if ((type != 0 && type != 1) || device == nullptr)
        return false;
    const auto flow = type == 1 ? MediaDeviceBackend::Flow::Capture : MediaDeviceBackend::Flow::Render;
    MediaDeviceEntry entry;
    if (!backend.defaultAudioDevice(flow, entry))
        return false;
    device->id = (type == 1 ? kMicIdPrefix : kPlayerIdPrefix) + audioDeviceIdText(flow, entry.key);
    device->name = entry.name;
    return true;
}

// Rebuilds the key in the form the backend reports it, realm first, so that the hash matches that
// of a scanned device. Type 1 with the name "mic0" hashes "capture:default/mic0". Any type but 1
// counts as a speaker.
QString MediaDevice::soundServerDeviceId(int type, const QString &serverDeviceName)
{
    const auto flow = type == 1 ? MediaDeviceBackend::Flow::Capture : MediaDeviceBackend::Flow::Render;
    return (type == 1 ? kMicIdPrefix : kPlayerIdPrefix) +
           audioDeviceIdText(flow, kSoundServerRealm + serverDeviceName.toUtf8());
}

MediaDevice *MediaDevice::ms_MediaDevice = nullptr;

MediaDevice *MediaDevice::Instance()
{
    if (ms_MediaDevice == nullptr)
        ms_MediaDevice = new MediaDevice(createQtMediaDeviceBackend(), nullptr);
    return ms_MediaDevice;
}

// The old instance is deleted first, so pointers obtained earlier from Instance become invalid.
// With a null backend no instance remains, and the next Instance call creates one on the Qt
// backend.
MediaDevice *MediaDeviceTesting::replaceInstance(std::unique_ptr<MediaDeviceBackend> backend)
{
    delete MediaDevice::ms_MediaDevice;
    MediaDevice::ms_MediaDevice = backend ? new MediaDevice(std::move(backend), nullptr) : nullptr;
    return MediaDevice::ms_MediaDevice;
}

MediaDevice::MediaDevice(std::unique_ptr<MediaDeviceBackend> backend, QObject *parent)
    : QObject(parent)
    , m_backend(std::move(backend))
{
    // The scans dereference m_backend, so it has to be set, and not null, before they run.
    getMicphoneDevList();
    getPlayerDevList();
    getCameraDevList();
}

MediaDevice::~MediaDevice() = default;

// Names and ids are always taken together: a device replaced by another of
// the same name must not keep the old one's id.
void MediaDevice::getMicphoneDevList()
{
    AudioScan scan = scanAudio(*m_backend, MediaDeviceBackend::Flow::Capture);
    m_micNames = std::move(scan.names);
    m_micIds = std::move(scan.ids);
}

void MediaDevice::getPlayerDevList()
{
    AudioScan scan = scanAudio(*m_backend, MediaDeviceBackend::Flow::Render);
    m_playerNames = std::move(scan.names);
    m_playerIds = std::move(scan.ids);
}

void MediaDevice::getCameraDevList()
{
    enumerateCamDevList();
}

// Both lists are built aside and then replaced together, which keeps their indexes in step. The
// result is true even when no camera was found.
bool MediaDevice::enumerateCamDevList()
{
    QStringList names;
    QList<QByteArray> devices;
    for (const MediaDeviceEntry &entry : m_backend->cameras()) {
        names << entry.name;
        devices << entry.key;
    }
    m_cameraNames = std::move(names);
    m_cameraDevices = std::move(devices);
    return true;
}

QStringList MediaDevice::getMicDeviceList()
{
    getMicphoneDevList();
    return m_micNames;
}

QStringList MediaDevice::getPlayerDeviceList()
{
    getPlayerDevList();
    return m_playerNames;
}

QStringList MediaDevice::getVideoDeviceList()
{
    getCameraDevList();
    return m_cameraNames;
}

bool MediaDevice::CheckWhetherHasMic()
{
    return !getMicDeviceList().isEmpty();
}

bool MediaDevice::CheckWhetherHasPlayer()
{
    return !getPlayerDeviceList().isEmpty();
}

bool MediaDevice::CheckWhetherHasCamera()
{
    return !getVideoDeviceList().isEmpty();
}

bool MediaDevice::getDefaultAudioDevice(int type, QString &name)
{
    name.clear();
    Audio_Default_Dev device;
    if (!GetDefaultAudioDevice(*m_backend, type, &device))
        return false;
    name = device.name;
    return true;
}

SafeDeviceParameter MediaDevice::getSafeMicDevice(QString preferredName)
{
    getMicphoneDevList();
    return chooseAudio(m_micNames, m_micIds, 1, kMicIdPrefix, preferredName);
}

SafeDeviceParameter MediaDevice::getSafePlayerDevice(QString preferredName)
{
    getPlayerDevList();
    return chooseAudio(m_playerNames, m_playerIds, 0, kPlayerIdPrefix, preferredName);
}

// Expects lists that the caller has just refreshed. An index of -1 means "not found yet" and
// passes the choice on to the next step: with names "A" and "B", preferred "C" and default "B",
// the first search gives -1 and the second gives 1. Among devices of equal name the first one
// wins.
SafeDeviceParameter MediaDevice::chooseAudio(const QStringList &names, const QStringList &ids, int defaultType,
                                             const QString &idPrefix, const QString &preferredName)
{
    SafeDeviceParameter result;
    if (names.isEmpty())
        return result;
    int chosen = preferredName.isEmpty() ? -1 : names.indexOf(preferredName);
    if (chosen < 0) {
        QString defaultName;
        if (getDefaultAudioDevice(defaultType, defaultName))
            chosen = names.indexOf(defaultName);
    }
    // Reached with -1 when there is no default device or its name is not in the scanned list.
    // Index 0 is valid because an empty list has already returned.
    if (chosen < 0)
        chosen = 0;
    result.name = names.at(chosen);
    result.id = idPrefix + ids.at(chosen);
    return result;
}

SafeDeviceParameter MediaDevice::getSafeVideoDevice(QString preferredName)
{
    SafeDeviceParameter result;
    getCameraDevList();
    if (m_cameraDevices.isEmpty())
        return result;
    // Cameras have no system default step: an empty or unknown name leads straight to the first
    // camera.
    const int matched = preferredName.isEmpty() ? -1 : m_cameraNames.indexOf(preferredName);
    result.camera = m_cameraDevices.at(matched < 0 ? 0 : matched);
    return result;
}
