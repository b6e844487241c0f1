#pragma once

#include <core_kit/core_kit_export.h>

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class MediaDeviceBackend;
class MediaDeviceTesting;

// The device chosen by one of the safe-device operations, passed by value.
// Audio choices fill `id` and `name`; the camera choice fills `camera`.
struct CORE_KIT_EXPORT SafeDeviceParameter
{
    int reserved = -1;
    // The chosen camera's device (as the multimedia layer names it, e.g.
    // "/dev/video0"); empty when there is no camera or for audio choices.
    QByteArray camera;
    void *reservedWord = nullptr;
    // "{0.0.1.00000000}." (microphone) or "{0.0.0.00000000}." (speaker)
    // followed by the device's id text.
    QString id;
    QString name;
};

// The system's default audio endpoint: its id text and its name.
struct CORE_KIT_EXPORT Audio_Default_Dev
{
    QString id;
    QString name;
};

// The computer's microphones, speakers and cameras, and the choice of a
// "safe" device: the saved one if still present, else the system default,
// else the first. Every list operation enumerates again, so the lists follow
// devices that come and go. GUI thread only.
class CORE_KIT_EXPORT MediaDevice : public QObject
{
    Q_OBJECT

public:
    static MediaDevice *Instance();

    void getMicphoneDevList();
    void getPlayerDevList();
    void getCameraDevList();

    QStringList getMicDeviceList();
    QStringList getPlayerDeviceList();
    QStringList getVideoDeviceList();

    bool CheckWhetherHasMic();
    bool CheckWhetherHasPlayer();
    bool CheckWhetherHasCamera();

    // type 0: the default speaker, type 1: the default microphone; any other
    // type gives false. `name` is emptied first.
    bool getDefaultAudioDevice(int type, QString &name);

    SafeDeviceParameter getSafeMicDevice(QString preferredName);
    SafeDeviceParameter getSafePlayerDevice(QString preferredName);
    SafeDeviceParameter getSafeVideoDevice(QString preferredName);

    // The id this class gives the sound server's (PulseAudio's) speaker
    // (type 0) or microphone (type 1) of that server name, so that a media
    // layer listing the server's devices itself can open the device picked
    // here. Pure: no device is looked up.
    static QString soundServerDeviceId(int type, const QString &serverDeviceName);

private:
    MediaDevice(std::unique_ptr<MediaDeviceBackend> backend, QObject *parent);
    ~MediaDevice() override;

    bool enumerateCamDevList();
    SafeDeviceParameter chooseAudio(const QStringList &names, const QStringList &ids, int defaultType,
                                    const QString &idPrefix, const QString &preferredName);

    friend class MediaDeviceTesting;
    static MediaDevice *ms_MediaDevice;

    std::unique_ptr<MediaDeviceBackend> m_backend;
    QStringList m_cameraNames;
    QStringList m_micNames;
    QStringList m_playerNames;
    QStringList m_micIds;
    QStringList m_playerIds;
    QList<QByteArray> m_cameraDevices; // parallel to m_cameraNames
};
