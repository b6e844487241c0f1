#pragma once

// The student's media driver: drives av_engine to log in, play the teacher's
// stream, publish the microphone and stop again, and turns every answer of
// the SDK into one of its signals. One per process.
//
// Threads: the entry operations run on the caller's (GUI) thread. Every SDK
// callback is moved, with a queued call, onto the driver's own callback
// thread and handled there under the driver's lock; the SDK never answers
// inside a request, so a request made under the lock never re-enters it.

#include <stream_resi/stream_resident.h>

#include <av_engine/av_engine.h>

#include <QMutex>
#include <QObject>
#include <QThread>

#include <memory>
#include <string>
#include <vector>

class txStudentMedia : public QObject
{
    Q_OBJECT

public:
    // Why the room or the publish is being left.
    enum QuitReason { NoQuit = 0, StopPlayQuit = 1, StopPublishQuit = 2, PushStreamFailedQuit = 4 };

    // The driver, created on first use; null when the video SDK could not be
    // set up or the callbacks registered (the next call tries again).
    static txStudentMedia *instance();
    // The driver if there is one; never creates it.
    static txStudentMedia *current();
    // Deletes the driver (if any) and releases the SDK.
    static void destroy();

    void txLogin(qulonglong userId, const char *signature);
    void txLogout();

    bool stuStartPlay(PlayParam &param);
    bool stuStopPlay();
    bool stuDisconnectStopPlay();
    bool stuStartPublish(int type, PublishParam &param);
    bool stuStopPublish();

    void activeOpenMic();
    void activeCloseMic();
    void activeOpenPlayer();
    void activeClosePlayer();

    int setMicVolume(int volume);
    int setPlayerVolume(int volume);
    int getDeviceList(int type, std::vector<AVDeviceItem> &list);
    void resetParam();

    bool isPlaying() const;
    bool isPublishing() const;

    // Runs on the callback thread after everything queued there so far; for
    // tests that need the driver settled.
    void waitForCallbacks();

signals:
    void signal_TxSendErrorCode(int level, int errorNumber);
    void signal_TxLoginStatus(qulonglong userId, bool success);
    void signal_TxLogoutStatus(qulonglong userId, bool success);
    void signal_TxForceOffline(qulonglong userId);
    void signal_TxRoomDisconnect();
    void signal_TxStartPublishStatus(int publishType, qulonglong userId, int classId, bool success);
    void signal_TxStartPlayStatus(qulonglong userId, int classId, bool success);
    void signal_TxStopPublishStatus(int publishType, qulonglong userId, int classId, bool success);
    void signal_TxStopPlayStatus(qulonglong userId, int classId, bool success);
    void signal_TxPlayFirstVideoFrameSuc();
    void signal_TxStudentPlayBreakoff();
    void signal_TxStudentPlayQuality(int fps, float lossRate);

private:
    txStudentMedia();
    ~txStudentMedia() override;

    // The SDK's callbacks, registered with av_engine. Each copies its
    // arguments and queues the handling onto the callback thread.
    static void tx_loginCB(int code, const char *text);
    static void tx_logoutCB(int code, const char *text);
    static void tx_forceOfflineCB();
    static void tx_auxiliaryCB(int, int, int, int, int);
    static void tx_joinRoomCB(int code, const char *text);
    static void tx_quitRoomCB(int code, const char *text);
    static void tx_changeRoleCB(int code, const char *text);
    static void tx_startPushStreamCB(int code, const char *text, std::map<int, std::string> *urls);
    static void tx_stopPushStreamCB(int code, const char *text);
    static void tx_roomDisconnectListenerCB(int code, const char *text);
    static void tx_devOperateCB(int operation, int code);
    static void tx_publishQualityCB(int frameRate, int bitRate);
    static void tx_playQualityCB(int frameRate, int bitRate, int roundTrip, float lossRate);
    template<typename Handler>
    static void queue(Handler handler);

    // The handlers, on the callback thread, each under the lock.
    void onLogin(int code, const std::string &text);
    void onLogout(int code, const std::string &text);
    void onForceOffline();
    void onJoinRoom(int code, const std::string &text);
    void onQuitRoom(int code, const std::string &text);
    void onChangeRole(int code, const std::string &text);
    void onStartPushStream(int code, const std::string &text);
    void onStopPushStream(int code, const std::string &text);
    void onRoomDisconnect(int code, const std::string &text);
    void onDeviceOperation(int operation, int code);
    void micOpenedAfterStop(int code);
    void onPublishQuality(int frameRate, int bitRate);
    void onPlayQuality(int frameRate, int bitRate, int roundTrip, float lossRate);

    void txOpenMic(std::string id);
    void txOpenPlayer(std::string id);
    void resetParamLocked();
    void setTxStartPlayStatus(bool ok);
    void setTxStopPlayStatus(bool ok);
    void setTxStartPublishStatus(bool ok);
    void setTxStopPublishStatus(bool ok);
    void sendError(int level, int number);

    bool m_ready = false; // the SDK initialised and the account callbacks registered

    qulonglong m_userId = 0;
    std::string m_signature;
    int m_publishType = 0;
    std::string m_role = "Guest";
    PublishParam m_publish;
    PlayParam m_play;
    int m_quitReason = NoQuit;
    std::unique_ptr<QMutex> m_lock;
    bool m_publishing = false;
    bool m_playing = false;
    int m_qualityLogCount = 0;
    bool m_firstFrameSeen = false;
    int m_qualityReportCount = 0;
    int m_publishQualityCount = 0;
    int m_zeroFrameCount = 0;
    quint32 m_roomId = 0;
    bool m_playerClosedByUser = false;
    bool m_micClosedByUser = false;
    bool m_micReopenedByUser = false;
    // The room of the publish being stopped: its stop report names it even
    // though the publish copy has been reset by then.
    int m_stoppedPublishClassId = 0;

    QThread m_callbackThread;
    QObject *m_callbackContext = nullptr; // lives on m_callbackThread
};
