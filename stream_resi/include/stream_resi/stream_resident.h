#pragma once

// The live-video facade the main program drives: video login, playing the
// teacher's stream into the classroom's player window, publishing the
// student's microphone, the speaker and microphone switches and volumes, and
// the audio device lists. Every outcome arrives as a signal on the thread
// that created the object.

#include <stream_resi/stream_resi_export.h>

#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <string>

// What startPlay copies: the room, the windows the teacher's video is drawn
// into (native window ids, 0 for none) and the speaker to open.
struct STREAM_RESI_EXPORT PlayParam
{
    int classId = 0;
    std::uintptr_t cameraWindow = 0; // the teacher's camera video
    std::uintptr_t screenWindow = 0; // the teacher's screen-share video
    std::string speakerId;           // empty: the first speaker listed
    int speakerVolume = 0;           // set once the speaker has opened; 0 for a muted speaker
};

// What startPublish copies. Only the room, the microphone and its volume are
// read; the other fields travel unread.
struct STREAM_RESI_EXPORT PublishParam
{
    int classId = 0; // the room whose stream is pushed
    int reserved1 = 0;
    int reserved2 = 0;
    int reserved3 = 0;
    int reserved4 = 0;
    int reserved5 = 0;
    std::string reservedText1;
    std::string micId; // empty: the first microphone listed
    std::string reservedText2;
    int micVolume = 0; // set once the microphone has opened; 0 for a muted microphone
    int reserved6 = 0;
    int reserved7 = 0;
    int reserved8 = 0;
    int reserved9 = 0;
};

class txStudentMedia;

class STREAM_RESI_EXPORT StreamResident : public QObject
{
    Q_OBJECT

public:
    StreamResident();
    ~StreamResident() override;

    // False when the video SDK could not be set up; the client cannot go on.
    bool initTx();

    void loginTx(quint64 userId, const char *signature);
    void logoutTx();

    bool startPlay(PlayParam &param);
    bool stopPlay();
    bool disconnectFromAVRoomStopPlay();
    bool startPublish(int publishType, PublishParam &param);
    bool stopPublish();
    void resetParam();
    bool GetPlayStatus();

    void activeCloseMic();
    void activeOpenMic();
    void activeClosePlayer();
    void activeOpenPlayer();
    int setMicVolume(int volume);
    int setPlayerVolume(int volume);

    bool CheckWhetherHasCamera();
    bool CheckWhetherHasMic();
    bool CheckWhetherHasPlayer();
    QStringList GetCameraDevList();
    QStringList GetMicDevList();
    QStringList GetPlayerDevList();
    bool GetDefaultMicDevice(QString &name);
    bool GetDefaultPlayerDevice(QString &name);
    std::string GetSafeMicDevId(QString preferredName);
    std::string GetSafePlayerDevId(QString preferredName);

    // Returns once the driver has handled every SDK answer that reached it
    // so far, so that their statuses are queued to this object's thread. For
    // tests that must know that nothing more is under way.
    void waitForDriverCallbacks();

signals:
    void signal_StreamResident_LoginStatus(qulonglong nUserId, bool bSuccess);
    void signal_StreamResident_LogoutStatus(qulonglong nUserId, bool bSuccess);
    void signal_StreamResident_StartPublishStatus(int publishType, qulonglong nUserId, int nClassId, bool bSuccess);
    void signal_StreamResident_StartPlayStatus(qulonglong nUserId, int nClassId, bool bSuccess);
    void signal_StreamResident_StopPublishStatus(int publishType, qulonglong nUserId, int nClassId, bool bSuccess);
    void signal_StreamResident_StopPlayStatus(qulonglong nUserId, int nClassId, bool bSuccess);
    void signal_StreamResident_PlayFirstVideoFrameSuc();
    void signal_StreamResident_ForceOffline(qulonglong nUserId);
    void signal_StreamResident_RoomDisconnect();
    void signal_StreamResident_StudentPlayBreakoff();
    void signal_StreamResident_StudentPlayQuality(int fps, float lossRate);
    void signal_StreamResident_SendErrorCode(int, int);

private slots:
    void slot_StreamResident_StopPublishStatus(int publishType, qulonglong nUserId, int nClassId, bool bSuccess);
    void slot_StreamResident_StopPlayStatus(qulonglong nUserId, int nClassId, bool bSuccess);
    void slot_StreamResident_LoginStatus(qulonglong nUserId, bool bSuccess);
    void slot_StreamResident_LogoutStatus(qulonglong nUserId, bool bSuccess);

private:
    bool checkLoginStatus() const;
    int getMicVolume();
    int getPlayerVolume();
    int getSystemVoiceInputVolume();
    int getDeviceList(int type, QStringList &names);
    void connectDriver(txStudentMedia *driver);

    bool m_logoutRequested = false;
    int m_loginState = 3; // 3 logged out, 2 logging in, 1 login failed, 0 logged in
    bool m_connected = false;
};
