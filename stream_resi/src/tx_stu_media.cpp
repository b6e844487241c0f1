/*
 * Drives the video SDK as a state machine for one user who plays a room and may publish sound into
 * it. Entry operations run on the caller's thread, record the request and call the SDK; the
 * answers arrive on SDK threads, and queue() moves them to one callback thread, where handlers
 * take the next step and emit signals. A publish goes from role change to microphone to stream
 * push, and its stop walks back the same way. m_lock guards the play and publish state,
 * g_instanceMutex the pointer to the single driver. A publish needs an active play and must be
 * stopped before it.
 */
#include "tx_stu_media.h"

#include <core_kit/client_config.h>
#include <core_kit/program_folder.h>
#include <journal_core/journal_core.h>

#include <QCoreApplication>
#include <QMutexLocker>

#include <limits>
#include <mutex>

namespace {

// Numbers handed to listeners through sendError, so changing one changes what they receive.
// QuitRoomFailed and StopPushStreamFailed go out with level 2, the others with level 1.
enum ErrorNumber {
    PlayBreakOff = 8402155,
    RoomDisconnected = 8402157,
    JoinRoomFailed = 8402159,
    ChangeRoleToLiveGuestFailed = 8402161,
    ChangeRoleBackFailed = 8402162,
    QuitRoomFailed = 8402163,
    StartPushStreamFailed = 8402164,
    StopPushStreamFailed = 8402165,
    OpenMicFailed = 8402167,
};

// Consecutive play reports with a frame rate of 0 before the stream counts as broken off; one
// non-zero report starts the count again.
constexpr int kZeroFrameBreakOff = 20;
// Play quality is logged and signalled on each third report, and publish quality is logged at the
// same rate.
constexpr int kQualityEvery = 3;

// The driver as the SDK's threads see it: set and cleared only under this
// mutex, so a callback never queues onto a driver that is going away.
std::mutex g_instanceMutex;
txStudentMedia *g_instance = nullptr;

// Fills both outputs only when both settings are valid; on failure they keep their old values. A
// setting made up only of spaces counts as missing, because the text is trimmed first.
bool readVideoIds(int &appId, int &accountType)
{
    const ClientConfig &config = ClientConfig::instance();
    const QString appText = config.value(QStringLiteral("video/appId")).trimmed();
    const QString typeText = config.value(QStringLiteral("video/accountType")).trimmed();
    if (appText.isEmpty() || typeText.isEmpty()) {
        JLOG_ERROR("txStudentMedia: video/appId and video/accountType are not set in clientConfig.ini, live video "
                   "is off");
        return false;
    }
    bool appOk = false;
    bool typeOk = false;
    const qlonglong app = appText.toLongLong(&appOk);
    const qlonglong type = typeText.toLongLong(&typeOk);
    // The text is parsed as 64 bits and checked before narrowing, so a number too large for int is
    // refused instead of being cut. For example, 2147483648 parses but does not fit, and -1 is
    // refused as well.
    const auto fits = [](qlonglong value) { return value >= 0 && value <= std::numeric_limits<int>::max(); };
    if (!appOk || !typeOk || !fits(app) || !fits(type)) {
        JLOG_ERROR("txStudentMedia: video/appId or video/accountType in clientConfig.ini is not a number, live video "
                   "is off");
        return false;
    }
    appId = static_cast<int>(app);
    accountType = static_cast<int>(type);
    return true;
}

// Makes an owned copy, because the handler runs after the SDK callback has returned and its
// pointer may no longer be valid. Null becomes an empty string.
std::string textOf(const char *text)
{
    return text ? std::string(text) : std::string();
}

} // namespace

txStudentMedia *txStudentMedia::instance()
{
    {
        std::lock_guard<std::mutex> lock(g_instanceMutex);
        if (g_instance)
            return g_instance;
    }
    // Built without holding g_instanceMutex: an SDK callback that fires during construction can
    // then enter queue(), find no driver and return instead of blocking.
    auto *driver = new txStudentMedia();
    {
        std::lock_guard<std::mutex> lock(g_instanceMutex);
        g_instance = driver;
    }
    // The room callbacks are registered only after g_instance is set, so their first answers
    // already find a driver. tx_joinRoomCB fills the first two slots, so either answer ends in
    // onJoinRoom. Any failure removes the half-built driver, and the next instance() call starts
    // afresh.
    if (!driver->m_ready ||
        !RegistAVRoomRelatedCallBack(tx_joinRoomCB, tx_joinRoomCB, tx_quitRoomCB, tx_changeRoleCB, tx_startPushStreamCB,
                                     tx_stopPushStreamCB, tx_roomDisconnectListenerCB, tx_devOperateCB,
                                     tx_publishQualityCB, tx_playQualityCB)) {
        JLOG_ERROR("txStudentMedia: the video SDK could not be set up");
        destroy();
        return nullptr;
    }
    return driver;
}

txStudentMedia *txStudentMedia::current()
{
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    return g_instance;
}

void txStudentMedia::destroy()
{
    txStudentMedia *driver;
    {
        std::lock_guard<std::mutex> lock(g_instanceMutex);
        driver = g_instance;
        g_instance = nullptr;
    }
    // Deletion happens outside the mutex because the destructor waits for the callback thread;
    // meanwhile an SDK thread can still enter queue(), see null and leave. The SDK is released
    // last, even if there was no driver.
    delete driver;
    releaseSDK();
}

txStudentMedia::txStudentMedia()
    : m_lock(std::make_unique<QMutex>())
{
    m_callbackThread.setObjectName(QStringLiteral("txStudentMedia callbacks"));
    // Calls posted to this object run on the thread it was moved to. It has no parent, since an
    // object with a parent cannot be moved, and so the destructor deletes it by hand.
    m_callbackContext = new QObject;
    m_callbackContext->moveToThread(&m_callbackThread);
    m_callbackThread.start();

    std::string logFolder = (ProgramFolder::filePath(QStringLiteral("Log")) + QLatin1Char('/')).toStdString();
    setLogPath(logFolder);
    int appId = 0;
    int accountType = 0;
    // Each early return leaves m_ready false, which makes instance() discard the object and return
    // null.
    if (!readVideoIds(appId, accountType))
        return;
    if (!initSDK(appId, accountType, 0)) {
        JLOG_ERROR("txStudentMedia: the video SDK did not initialise");
        return;
    }
    if (!RegistCallBack(tx_loginCB, tx_logoutCB, tx_forceOfflineCB, tx_auxiliaryCB)) {
        JLOG_ERROR("txStudentMedia: the video SDK did not take the account callbacks");
        releaseSDK();
        return;
    }
    m_ready = true;
}

txStudentMedia::~txStudentMedia()
{
    // Nothing new is queued once the instance is cleared; what is queued is
    // dropped with the context.
    m_callbackThread.quit();
    // Waiting lets a handler that is already running finish before the members it uses disappear.
    // With the thread stopped, the context can be deleted from here. A handler must therefore not
    // call destroy(), as the thread would be waiting for itself.
    m_callbackThread.wait();
    delete m_callbackContext;
}

// Moves an SDK callback to the callback thread. One event loop takes all answers, so they are
// handled one at a time in the order they were queued, whichever SDK thread they came from.
// Handlers must own their data.
template<typename Handler>
void txStudentMedia::queue(Handler handler)
{
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    if (!g_instance)
        return;
    txStudentMedia *driver = g_instance;
    QMetaObject::invokeMethod(
        driver->m_callbackContext,
        [driver, handler] {
            // Handlers run with m_lock held, so they may call helpers such as resetParamLocked but
            // not the public operations that lock. This QMutex is not recursive, and taking it
            // twice would hang the callback thread.
            QMutexLocker locker(driver->m_lock.get());
            handler(driver);
        },
        Qt::QueuedConnection);
}

void txStudentMedia::waitForCallbacks()
{
    // The empty call lines up behind the handlers already queued, and the blocking connection
    // returns only after it has run. Calling this on the callback thread, or with m_lock held
    // while handlers are waiting, would deadlock.
    QMetaObject::invokeMethod(
        m_callbackContext, [] {}, Qt::BlockingQueuedConnection);
}

// --- the SDK's callbacks, on the SDK's threads ---

void txStudentMedia::tx_loginCB(int code, const char *text)
{
    queue([code, message = textOf(text)](txStudentMedia *self) { self->onLogin(code, message); });
}

void txStudentMedia::tx_logoutCB(int code, const char *text)
{
    queue([code, message = textOf(text)](txStudentMedia *self) { self->onLogout(code, message); });
}

void txStudentMedia::tx_forceOfflineCB()
{
    queue([](txStudentMedia *self) { self->onForceOffline(); });
}

void txStudentMedia::tx_auxiliaryCB(int, int, int, int, int)
{}

void txStudentMedia::tx_joinRoomCB(int code, const char *text)
{
    queue([code, message = textOf(text)](txStudentMedia *self) { self->onJoinRoom(code, message); });
}

void txStudentMedia::tx_quitRoomCB(int code, const char *text)
{
    queue([code, message = textOf(text)](txStudentMedia *self) { self->onQuitRoom(code, message); });
}

void txStudentMedia::tx_changeRoleCB(int code, const char *text)
{
    queue([code, message = textOf(text)](txStudentMedia *self) { self->onChangeRole(code, message); });
}

// The map is ignored and its pointer is not kept; onStartPushStream works from the code and text
// alone.
void txStudentMedia::tx_startPushStreamCB(int code, const char *text, std::map<int, std::string> *)
{
    queue([code, message = textOf(text)](txStudentMedia *self) { self->onStartPushStream(code, message); });
}

void txStudentMedia::tx_stopPushStreamCB(int code, const char *text)
{
    queue([code, message = textOf(text)](txStudentMedia *self) { self->onStopPushStream(code, message); });
}

void txStudentMedia::tx_roomDisconnectListenerCB(int code, const char *text)
{
    queue([code, message = textOf(text)](txStudentMedia *self) { self->onRoomDisconnect(code, message); });
}

void txStudentMedia::tx_devOperateCB(int operation, int code)
{
    queue([operation, code](txStudentMedia *self) { self->onDeviceOperation(operation, code); });
}

void txStudentMedia::tx_publishQualityCB(int frameRate, int bitRate)
{
    queue([frameRate, bitRate](txStudentMedia *self) { self->onPublishQuality(frameRate, bitRate); });
}

void txStudentMedia::tx_playQualityCB(int frameRate, int bitRate, int roundTrip, float lossRate)
{
    queue([=](txStudentMedia *self) { self->onPlayQuality(frameRate, bitRate, roundTrip, lossRate); });
}

// --- entry operations, on the caller's thread ---

void txStudentMedia::txLogin(qulonglong userId, const char *signature)
{
    QMutexLocker locker(m_lock.get());
    m_userId = userId;
    // Kept as a copy because txLogout passes the same signature again, possibly long after the
    // caller's buffer is gone.
    m_signature = textOf(signature);
    JLOG_TRACE("txStudentMedia: txLogin UserId={}", m_userId);
    // logio serves both directions and takes the mode by address: 1 here for login, 0 in txLogout.
    const int mode = 1;
    logio(&mode, m_userId, m_signature.c_str());
}

void txStudentMedia::txLogout()
{
    QMutexLocker locker(m_lock.get());
    const int mode = 0;
    logio(&mode, m_userId, m_signature.c_str());
}

bool txStudentMedia::stuStartPlay(PlayParam &param)
{
    QMutexLocker locker(m_lock.get());
    if (m_playing)
        return false;
    m_zeroFrameCount = 0;
    // Set before the SDK answers, so a second start is refused while the room is still being
    // joined. A failed join clears it again through setTxStartPlayStatus.
    m_playing = true;
    m_firstFrameSeen = false;
    m_publishType = 0;
    m_role = "Guest";
    m_play = param;
    // A separate copy that resetParamLocked does not clear, so onForceOffline can still log the
    // room after the play parameters are gone.
    m_roomId = static_cast<quint32>(m_play.classId);
    const int room = m_play.classId;
    loginChannel(&room);
    return true;
}

// Starts a chain that ends in signal_TxStopPlayStatus: the ClosePlayer answer calls logoutChannel,
// and onQuitRoom then reports the stop and resets the state. True only means that the chain was
// started.
bool txStudentMedia::stuStopPlay()
{
    QMutexLocker locker(m_lock.get());
    if (m_publishing || !m_playing)
        return false;
    m_zeroFrameCount = 0;
    m_playing = false;
    m_role = "Guest";
    // Tells onQuitRoom that this exit was asked for. With any other reason it reports a failed
    // play start instead.
    m_quitReason = StopPlayQuit;
    stopPlay();
    // A flag left from activeClosePlayer would make the ClosePlayer answer skip logoutChannel, and
    // the stop would never be reported. It has to be cleared before the close is requested.
    m_playerClosedByUser = false;
    closePlayer();
    return true;
}

// Ends the play without closing the player or setting a quit reason, so no room exit and no stop
// status follow from this call.
bool txStudentMedia::stuDisconnectStopPlay()
{
    QMutexLocker locker(m_lock.get());
    if (m_publishing || !m_playing)
        return false;
    m_zeroFrameCount = 0;
    m_playing = false;
    m_role = "Guest";
    stopPlay();
    return true;
}

bool txStudentMedia::stuStartPublish(int type, PublishParam &param)
{
    JLOG_TRACE("txStudentMedia:stuStartPublish");
    QMutexLocker locker(m_lock.get());
    if (m_publishing || !m_playing || type != 5)
        return false;
    m_publishType = 5;
    m_publishing = true;
    m_publish = param;
    // onChangeRole is not told which role was asked for and reads it from m_role, so the role must
    // be stored before the request is made.
    m_role = "LiveGuest";
    changeRole(m_role);
    return true;
}

bool txStudentMedia::stuStopPublish()
{
    QMutexLocker locker(m_lock.get());
    if (!m_publishing)
        return false;
    // Cleared at once, so a microphone or push answer still on its way is recognised as late and
    // starts nothing new.
    m_publishing = false;
    m_role = "Guest";
    m_quitReason = StopPublishQuit;
    // onStopPushStream empties m_publish before the stop is reported, so the class id is saved
    // here for setTxStopPublishStatus.
    m_stoppedPublishClassId = m_publish.classId;
    stopPushStream(static_cast<std::int64_t>(m_publish.classId), 1);
    return true;
}

void txStudentMedia::activeOpenMic()
{
    QMutexLocker locker(m_lock.get());
    if (!m_publishing)
        return;
    // Makes the next OpenMic answer restore the volume only, instead of starting a second push as
    // it does for a new publish. The answer clears the flag.
    m_micReopenedByUser = true;
    txOpenMic(m_publish.micId);
}

void txStudentMedia::activeCloseMic()
{
    QMutexLocker locker(m_lock.get());
    if (!m_publishing)
        return;
    // Makes the next CloseMic answer leave the role alone, so muting does not end the publish. The
    // answer clears the flag.
    m_micClosedByUser = true;
    closeMic();
}

void txStudentMedia::activeOpenPlayer()
{
    QMutexLocker locker(m_lock.get());
    if (!m_playing)
        return;
    // No flag is needed here: the OpenPlayer answer only sets the volume, whoever asked for it.
    txOpenPlayer(m_play.speakerId);
}

void txStudentMedia::activeClosePlayer()
{
    QMutexLocker locker(m_lock.get());
    if (!m_playing)
        return;
    m_playerClosedByUser = true;
    closePlayer();
}

int txStudentMedia::setMicVolume(int volume)
{
    QMutexLocker locker(m_lock.get());
    // Remembered because each OpenMic success applies it again. A later stuStartPublish replaces
    // it with the volume in its own parameters.
    m_publish.micVolume = volume;
    return ::setMicVolume(volume);
}

int txStudentMedia::setPlayerVolume(int volume)
{
    QMutexLocker locker(m_lock.get());
    m_play.speakerVolume = volume;
    return ::setPlayerVolume(volume);
}

// Takes no lock, because txOpenMic and txOpenPlayer call it while m_lock is already held.
int txStudentMedia::getDeviceList(int type, std::vector<AVDeviceItem> &list)
{
    return ::getDeviceList(&type, &list);
}

void txStudentMedia::resetParam()
{
    QMutexLocker locker(m_lock.get());
    resetParamLocked();
}

// The caller must hold m_lock. The user id becomes 0 as well, so anything that reports the user
// has to be emitted first. The saved room id, the stopped class id and the flags for user actions
// keep their values.
void txStudentMedia::resetParamLocked()
{
    m_userId = 0;
    m_publishType = 0;
    m_role = "Guest";
    m_quitReason = NoQuit;
    m_publishing = false;
    m_playing = false;
    m_qualityLogCount = 0;
    m_qualityReportCount = 0;
    m_zeroFrameCount = 0;
    m_firstFrameSeen = false;
    m_play = PlayParam();
    m_publish = PublishParam();
}

bool txStudentMedia::isPlaying() const
{
    QMutexLocker locker(m_lock.get());
    return m_playing;
}

bool txStudentMedia::isPublishing() const
{
    QMutexLocker locker(m_lock.get());
    return m_publishing;
}

void txStudentMedia::txOpenMic(std::string id)
{
    // With no id given, the first listed device is used: type 1 lists microphones, and type 2
    // below lists players. If the list fails or is empty, the empty id is passed on unchanged.
    if (id.empty()) {
        std::vector<AVDeviceItem> list;
        if (getDeviceList(1, list) == 0 && !list.empty())
            id = list.front().deviceId;
    }
    openMic(id);
}

void txStudentMedia::txOpenPlayer(std::string id)
{
    if (id.empty()) {
        std::vector<AVDeviceItem> list;
        if (getDeviceList(2, list) == 0 && !list.empty())
            id = list.front().deviceId;
    }
    openPlayer(id);
}

// --- status steps ---

void txStudentMedia::setTxStartPlayStatus(bool ok)
{
    m_playing = ok;
    emit signal_TxStartPlayStatus(m_userId, m_play.classId, ok);
}

void txStudentMedia::setTxStopPlayStatus(bool ok)
{
    m_playing = false;
    emit signal_TxStopPlayStatus(m_userId, m_play.classId, ok);
}

void txStudentMedia::setTxStartPublishStatus(bool ok)
{
    emit signal_TxStartPublishStatus(m_publishType, m_userId, m_publish.classId, ok);
}

void txStudentMedia::setTxStopPublishStatus(bool ok)
{
    emit signal_TxStopPublishStatus(m_publishType, m_userId, m_stoppedPublishClassId, ok);
}

void txStudentMedia::sendError(int level, int number)
{
    emit signal_TxSendErrorCode(level, number);
}

// --- handlers, on the callback thread under the lock ---

void txStudentMedia::onLogin(int code, const std::string &text)
{
    if (code != 0) {
        JLOG_ERROR("txStudentMedia: user {} tx login failed szDesc = {}", m_userId, text);
        emit signal_TxLoginStatus(m_userId, false);
    } else {
        JLOG_TRACE("txStudentMedia: user {} tx login success", m_userId);
        emit signal_TxLoginStatus(m_userId, true);
    }
}

void txStudentMedia::onLogout(int code, const std::string &text)
{
    if (code != 0) {
        JLOG_ERROR("txStudentMedia: user {} tx logout failed szDesc = {}", m_userId, text);
        emit signal_TxLogoutStatus(m_userId, false);
    } else {
        JLOG_TRACE("txStudentMedia: user {} tx logout success", m_userId);
        emit signal_TxLogoutStatus(m_userId, true);
    }
}

// Only reports; the play and publish flags stay as they are, so ending the play is left to the
// listener.
void txStudentMedia::onForceOffline()
{
    JLOG_ERROR("txStudentMedia: user {} roomid = {} tx force offline", m_userId, m_roomId);
    emit signal_TxForceOffline(m_userId);
}

void txStudentMedia::onJoinRoom(int code, const std::string &text)
{
    JLOG_TRACE("txStudentMedia:tx_joinRoomCB userId = {}", m_userId);
    if (code != 0) {
        JLOG_ERROR("txStudentMedia: txStartPlay failed----user = {} tx join channel = {} failed szDesc = {}", m_userId,
                   m_play.classId, text);
        // Reported before the reset, because the signal carries the user and class ids that the
        // reset clears.
        setTxStartPlayStatus(false);
        resetParamLocked();
        sendError(1, JoinRoomFailed);
        return;
    }
    JLOG_TRACE("txStudentMedia: user = {} tx join channel = {} success", m_userId, m_play.classId);
    // The video windows are attached once the room is joined. Sound waits for the first frame,
    // when onPlayQuality opens the player.
    startPlay(m_play.screenWindow, m_play.cameraWindow);
    JLOG_TRACE("txStudentMedia: txStartPlay success----user = {} channel = {}", m_userId, m_play.classId);
    setTxStartPlayStatus(true);
}

void txStudentMedia::onPlayQuality(int frameRate, int bitRate, int roundTrip, float lossRate)
{
    if (++m_qualityLogCount >= kQualityEvery) {
        m_qualityLogCount = 0;
        JLOG_TRACE("txStudentMedia:tx_playQualityCB play stream state: fps={}    bps={}", frameRate / 10.0, bitRate);
    }
    if (++m_qualityReportCount >= kQualityEvery) {
        m_qualityReportCount = 0;
        // The rate arrives in tenths of a frame: 155 is logged as 15.5 but signalled as 15, since
        // the integer division drops the rest. A rate of 5 is signalled as 0 yet still counts as a
        // frame below.
        emit signal_TxStudentPlayQuality(frameRate / 10, lossRate);
        JLOG_TRACE("txStudentMedia:tx_playQualityCB play stream state: rtt={} ,lossRate={}", roundTrip, lossRate);
    }
    // The first non-zero rate is taken as the first picture. The flag limits the signal and the
    // opening of the player to once per play.
    if (!m_firstFrameSeen && frameRate > 0) {
        m_firstFrameSeen = true;
        emit signal_TxPlayFirstVideoFrameSuc();
        JLOG_TRACE("txStudentMedia:tx_playQualityCB (uid:{}  channel:{}) start open player", m_userId, m_play.classId);
        txOpenPlayer(m_play.speakerId);
    }
    if (frameRate != 0) {
        m_zeroFrameCount = 0;
        return;
    }
    if (++m_zeroFrameCount >= kZeroFrameBreakOff) {
        JLOG_ERROR("txStudentMedia:tx_playQualityCB student play fps 0 continous times over {}, stream break off",
                   kZeroFrameBreakOff);
        // Starting again from 0 means that a stream which stays dead is reported anew after each
        // further 20 reports.
        m_zeroFrameCount = 0;
        emit signal_TxStudentPlayBreakoff();
        sendError(1, PlayBreakOff);
    }
}

void txStudentMedia::onQuitRoom(int code, const std::string &text)
{
    JLOG_TRACE("txStudentMedia:tx_quitRoomCB Being Called... userid = {}", m_userId);
    if (code != 0) {
        JLOG_ERROR("txStudentMedia user {} tx quit from channel {} failed {}", m_userId, m_play.classId, text);
        sendError(2, QuitRoomFailed);
    } else {
        JLOG_TRACE("txStudentMedia user {} tx quit from channel {} success", m_userId, m_play.classId);
    }
    // The quit reason decides how the exit is reported: after stuStopPlay as the result of the
    // stop, otherwise as a play that did not hold. The reset follows last, since both reports use
    // the ids.
    if (m_quitReason == StopPlayQuit) {
        JLOG_TRACE("txStudentMedia:tx_quitRoomCB--setTxStopPlayStatus Being Called...NORMAL_STOP_PLAY_QUIT");
        setTxStopPlayStatus(code == 0);
    } else {
        JLOG_TRACE("txStudentMedia:tx_quitRoomCB--setTxStartPlayStatus Being Called...UNNORMAL_STOP_PLAY_QUIT");
        setTxStartPlayStatus(false);
    }
    resetParamLocked();
}

void txStudentMedia::onRoomDisconnect(int code, const std::string &text)
{
    JLOG_ERROR("txStudentMedia:tx_roomDisconnectListenerCB tx AV room disconnected (errCode: {}  errInfo: {})", code,
               text);
    // m_playing is left set, so a following stuDisconnectStopPlay is still accepted if no publish
    // is active.
    emit signal_TxRoomDisconnect();
    sendError(1, RoomDisconnected);
}

void txStudentMedia::onChangeRole(int code, const std::string &text)
{
    if (code == 0) {
        JLOG_TRACE("txStudentMedia: user = {} tx change role to {} in channel {} success", m_userId, m_role,
                   m_publish.classId);
        // Becoming LiveGuest is only the first step of a publish. Nothing is reported yet; the
        // OpenMic answer carries on from here.
        if (m_role == "LiveGuest") {
            JLOG_TRACE("txStudentMedia:tx_changeRoleCB--txOpenMic Being Called... strMicId = {}", m_publish.micId);
            txOpenMic(m_publish.micId);
            return;
        }
        // Back at Guest, StopPublishQuit means the stop is complete. Any other reason, such as
        // PushStreamFailedQuit, means the publish never got going and is reported as a failed
        // start.
        if (m_quitReason == StopPublishQuit) {
            JLOG_TRACE("txStudentMedia:tx_changeRoleCB--setTxStopPublishStatus Being Called...");
            setTxStopPublishStatus(true);
        } else {
            JLOG_TRACE("txStudentMedia:tx_changeRoleCB--setTxStartPublishStatus Being Called...");
            setTxStartPublishStatus(false);
        }
        m_role = "Guest";
        m_publish = PublishParam();
        m_publishing = false;
        return;
    }
    JLOG_ERROR("txStudentMedia:tx_changeRoleCB user {} tx change role to {} in channel {} failed  {}", m_userId, m_role,
               m_publish.classId, text);
    if (m_role == "LiveGuest") {
        JLOG_TRACE("txStudentMedia:tx_changeRoleCB--setTxStartPublishStatus Being Called...");
        // The SDK refused the new role, so the stored role returns to Guest without another
        // changeRole call.
        m_role = "Guest";
        setTxStartPublishStatus(false);
        sendError(1, ChangeRoleToLiveGuestFailed);
    } else if (m_quitReason == StopPublishQuit) {
        JLOG_TRACE("txStudentMedia:tx_changeRoleCB--setTxStopPublishStatus Being Called...NORMAL_STOP_PUBLISH_QUIT");
        setTxStopPublishStatus(false);
    } else {
        JLOG_TRACE("txStudentMedia:tx_changeRoleCB--setTxStartPublishStatus Being Called...UNNORMAL_STOP_PUBLISH_QUIT");
        setTxStartPublishStatus(false);
        sendError(1, ChangeRoleBackFailed);
    }
    // Cleared after the reports above, which read the class id and publish type. A new publish is
    // accepted from here on while the play continues.
    m_publish = PublishParam();
    m_publishType = 0;
    m_publishing = false;
}

void txStudentMedia::onStartPushStream(int code, const std::string &text)
{
    if (!m_publishing) {
        // The publish was stopped (or the room left) before its push was
        // answered: the stop's own road ends it and reports that; the push,
        // started or not, is not this publish's any more.
        JLOG_TRACE("txStudentMedia:tx_startPushStreamCB tx student {} push answered after the stop (errCode: {})",
                   m_userId, code);
        return;
    }
    if (code == 0) {
        JLOG_TRACE("txStudentMedia:tx_startPushStreamCB tx student {} channel {} startpushstream success", m_userId,
                   m_publish.classId);
        setTxStartPublishStatus(true);
        return;
    }
    JLOG_ERROR("txStudentMedia:tx_startPushStreamCB tx student {} channel {} startpushstream failed (errCode: {} "
               "errDesc: {})",
               m_userId, m_publish.classId, code, text);
    // The failed start is not reported here but at the end of the way back: the CloseMic answer
    // asks for the Guest role, and onChangeRole sees this reason and reports the failure.
    m_quitReason = PushStreamFailedQuit;
    closeMic();
    sendError(1, StartPushStreamFailed);
}

void txStudentMedia::onStopPushStream(int code, const std::string &text)
{
    if (code == 0) {
        JLOG_TRACE("txStudentMedia:tx_stopPushStreamCB tx student {} channel {} stoppushstream success", m_userId,
                   m_stoppedPublishClassId);
    } else {
        JLOG_ERROR("txStudentMedia:tx_stopPushStreamCB tx student {} channel {} stoppushstream failed (errCode: {} "
                   "errDesc: {})",
                   m_userId, m_stoppedPublishClassId, code, text);
        sendError(2, StopPushStreamFailed);
    }
    // The way back continues even when stopping the push failed: the microphone is closed and its
    // answer gives up the role. Later steps use m_stoppedPublishClassId, so the parameters can go
    // now.
    m_publish = PublishParam();
    m_quitReason = StopPublishQuit;
    closeMic();
}

void txStudentMedia::onDeviceOperation(int operation, int code)
{
    JLOG_TRACE("txStudentMedia:tx_devOperateCB tx AV room dev-operation-type: {}  result-code: {}", operation, code);
    switch (operation) {
    case ilive::OpenMic:
        // Three cases share this answer. A reopening by the user restores the volume, an answer
        // after the stop is handed to micOpenedAfterStop, and the rest belongs to a publish being
        // started.
        if (m_micReopenedByUser) {
            if (code == 0)
                ::setMicVolume(m_publish.micVolume);
        } else if (!m_publishing) {
            micOpenedAfterStop(code);
        } else if (code == 0) {
            JLOG_DEBUG("txStudentMedia::tx_devOperateCB Being Called...Open Mic Sucess...");
            ::setMicVolume(m_publish.micVolume);
            // Success is signalled as soon as the push has been requested, before
            // onStartPushStream has its answer.
            startPushStream(1, 0, true);
            setTxStartPublishStatus(true);
        } else {
            JLOG_ERROR("txStudentMedia::tx_devOperateCB Being Called...Open Mic Faild...");
            // Without a microphone the role is given up again. m_publishing stays true until
            // onChangeRole has handled the answer.
            m_role = "Guest";
            changeRole(m_role);
            sendError(1, OpenMicFailed);
        }
        m_micReopenedByUser = false;
        break;
    case ilive::CloseMic:
        if (code != 0)
            JLOG_ERROR("txStudentMedia::tx_devOperateCB Being Called...Close Mic Failed...");
        else
            JLOG_DEBUG("txStudentMedia::tx_devOperateCB Being Called...Close Mic Sucess...");
        // A failed close is only logged and the role is still given up, so a device fault does not
        // hold up the end of a publish.
        if (!m_micClosedByUser) {
            m_role = "Guest";
            changeRole(m_role);
        }
        m_micClosedByUser = false;
        break;
    case ilive::OpenPlayer:
        if (code != 0)
            JLOG_ERROR("txStudentMedia::tx_devOperateCB Being Called...Open Player Failed...");
        else
            JLOG_DEBUG("txStudentMedia::tx_devOperateCB  Being Called...Open Player Sucess...");
        JLOG_TRACE("txStudentMedia::(uid:{}  channel:{}) open player {} errCode={}", m_userId, m_play.classId,
                   code != 0 ? "failed" : "success", code);
        ::setPlayerVolume(m_play.speakerVolume);
        break;
    case ilive::ClosePlayer:
        if (code != 0)
            JLOG_ERROR("txStudentMedia::tx_devOperateCB Being Called...Close Player Failed...");
        else
            JLOG_DEBUG("txStudentMedia::tx_devOperateCB Being Called...Close Player Sucess...");
        // This is the step of stuStopPlay that leaves the room. It is taken even when the close
        // failed, but not after activeClosePlayer, where the play goes on without sound.
        if (!m_playerClosedByUser)
            logoutChannel();
        m_playerClosedByUser = false;
        break;
    default:
        break;
    }
}

// The microphone a publish asked for opened (or failed to) after that publish
// was stopped: no push is started and nothing is reported, the stop's road
// reports the end. An open microphone is closed again as the user's own
// close, which leaves the role alone.
void txStudentMedia::micOpenedAfterStop(int code)
{
    JLOG_TRACE("txStudentMedia::tx_devOperateCB microphone answered after the stop (result-code: {})", code);
    // A microphone that failed to open needs no closing, so nothing is left to undo.
    if (code != 0)
        return;
    m_micClosedByUser = true;
    closeMic();
}

void txStudentMedia::onPublishQuality(int frameRate, int bitRate)
{
    // Only logs, on each third report. The rate comes in tenths here too, so 240 is written as 24.
    if (++m_publishQualityCount >= kQualityEvery) {
        m_publishQualityCount = 0;
        JLOG_TRACE("txStudentMedia:tx_publishQualityCB ===== student publish stream state: fps={}    bps={}",
                   frameRate / 10.0, bitRate);
    }
}
