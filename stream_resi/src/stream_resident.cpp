/*
 * Gives the application one Qt object for logging in to live video, playing, publishing and
 * handling audio devices, while txStudentMedia does the work. Calls go down to the process-wide
 * driver if it exists and otherwise return false or -1 or do nothing; results come back later as
 * signals queued to this object's thread. Some are passed straight on, while login, logout and
 * stop results go through slots that first update the login state or repeat a requested logout.
 * Playing and publishing are refused until a login has been reported successful. The lookups that
 * go to MediaDevice need no driver.
 */
#include "stream_resi/stream_resident.h"

#include "tx_stu_media.h"

#include <core_kit/media_device.h>
#include <journal_core/journal_core.h>

// The driver is made together with this object. If that fails, connectDriver gets null and leaves
// m_connected false, so a later initTx can try again.
StreamResident::StreamResident()
{
    connectDriver(txStudentMedia::instance());
}

// The driver belongs to the whole process, so destroying this object also takes it from anyone
// else using it. Its signals are cut first, then destroy() stops the callback thread and releases
// the SDK.
StreamResident::~StreamResident()
{
    if (txStudentMedia *driver = txStudentMedia::current())
        driver->disconnect();
    txStudentMedia::destroy();
}

// Connects at most once per object. The constructor and initTx both come here, and a second round
// of connects would deliver each driver signal twice.
void StreamResident::connectDriver(txStudentMedia *driver)
{
    if (!driver || m_connected)
        return;
    m_connected = true;
    // Driver handlers emit on the callback thread while holding the driver's lock. Queued delivery
    // runs the receivers later on this object's thread, so slot_StreamResident_StopPlayStatus can
    // call txLogout, which takes that same lock; a direct call would deadlock.
    const auto queued = Qt::QueuedConnection;
    connect(driver, &txStudentMedia::signal_TxSendErrorCode, this, &StreamResident::signal_StreamResident_SendErrorCode,
            queued);
    connect(driver, &txStudentMedia::signal_TxLoginStatus, this, &StreamResident::slot_StreamResident_LoginStatus,
            queued);
    connect(driver, &txStudentMedia::signal_TxLogoutStatus, this, &StreamResident::slot_StreamResident_LogoutStatus,
            queued);
    connect(driver, &txStudentMedia::signal_TxStartPublishStatus, this,
            &StreamResident::signal_StreamResident_StartPublishStatus, queued);
    connect(driver, &txStudentMedia::signal_TxStopPublishStatus, this,
            &StreamResident::slot_StreamResident_StopPublishStatus, queued);
    connect(driver, &txStudentMedia::signal_TxStartPlayStatus, this,
            &StreamResident::signal_StreamResident_StartPlayStatus, queued);
    connect(driver, &txStudentMedia::signal_TxStopPlayStatus, this, &StreamResident::slot_StreamResident_StopPlayStatus,
            queued);
    connect(driver, &txStudentMedia::signal_TxPlayFirstVideoFrameSuc, this,
            &StreamResident::signal_StreamResident_PlayFirstVideoFrameSuc, queued);
    connect(driver, &txStudentMedia::signal_TxForceOffline, this, &StreamResident::signal_StreamResident_ForceOffline,
            queued);
    connect(driver, &txStudentMedia::signal_TxRoomDisconnect, this,
            &StreamResident::signal_StreamResident_RoomDisconnect, queued);
    connect(driver, &txStudentMedia::signal_TxStudentPlayBreakoff, this,
            &StreamResident::signal_StreamResident_StudentPlayBreakoff, queued);
    connect(driver, &txStudentMedia::signal_TxStudentPlayQuality, this,
            &StreamResident::signal_StreamResident_StudentPlayQuality, queued);
}

// Can be called repeatedly: a working driver is reused, and after a failed setup a new one is
// tried. False means live video is unavailable, for example because video/appId is not set.
bool StreamResident::initTx()
{
    txStudentMedia *driver = txStudentMedia::instance();
    // A driver that could only be made now has not been connected yet.
    connectDriver(driver);
    return driver != nullptr;
}

void StreamResident::loginTx(quint64 userId, const char *signature)
{
    m_logoutRequested = false;
    // m_loginState is 2 while a login is awaited, 0 after success, 1 after failure and 3 after a
    // successful logout. Setting 2 first keeps startPlay and startPublish closed until the new
    // answer arrives, even if an earlier login had succeeded.
    m_loginState = 2;
    if (txStudentMedia *driver = txStudentMedia::current())
        driver->txLogin(userId, signature);
}

void StreamResident::logoutTx()
{
    // Remembered until the next loginTx, so that the stop slots can issue the logout again once a
    // publish or play has ended.
    m_logoutRequested = true;
    if (txStudentMedia *driver = txStudentMedia::current())
        driver->txLogout();
}

bool StreamResident::checkLoginStatus() const
{
    return m_loginState == 0;
}

// True means the driver accepted the request, not that video is running; the outcome follows as
// signal_StreamResident_StartPlayStatus. A play already under way also gives false.
bool StreamResident::startPlay(PlayParam &param)
{
    if (!checkLoginStatus())
        return false;
    txStudentMedia *driver = txStudentMedia::current();
    return driver && driver->stuStartPlay(param);
}

// There is no login check, so a play can still be ended after the login state has changed. The
// driver refuses while a publish is active, so stopPublish has to come first.
bool StreamResident::stopPlay()
{
    txStudentMedia *driver = txStudentMedia::current();
    return driver && driver->stuStopPlay();
}

// Unlike stopPlay, this does not make the driver close the player, and it is the answer to that
// close which leads to leaving the room.
bool StreamResident::disconnectFromAVRoomStopPlay()
{
    txStudentMedia *driver = txStudentMedia::current();
    return driver && driver->stuDisconnectStopPlay();
}

// The driver accepts only publishType 5, and only while a play is active, so startPlay must come
// first.
bool StreamResident::startPublish(int publishType, PublishParam &param)
{
    if (!checkLoginStatus())
        return false;
    txStudentMedia *driver = txStudentMedia::current();
    return driver && driver->stuStartPublish(publishType, param);
}

bool StreamResident::stopPublish()
{
    txStudentMedia *driver = txStudentMedia::current();
    return driver && driver->stuStopPublish();
}

void StreamResident::resetParam()
{
    if (txStudentMedia *driver = txStudentMedia::current())
        driver->resetParam();
}

bool StreamResident::GetPlayStatus()
{
    txStudentMedia *driver = txStudentMedia::current();
    return driver && driver->isPlaying();
}

void StreamResident::activeCloseMic()
{
    if (txStudentMedia *driver = txStudentMedia::current())
        driver->activeCloseMic();
}

void StreamResident::activeOpenMic()
{
    if (txStudentMedia *driver = txStudentMedia::current())
        driver->activeOpenMic();
}

void StreamResident::activeClosePlayer()
{
    if (txStudentMedia *driver = txStudentMedia::current())
        driver->activeClosePlayer();
}

void StreamResident::activeOpenPlayer()
{
    if (txStudentMedia *driver = txStudentMedia::current())
        driver->activeOpenPlayer();
}

int StreamResident::setMicVolume(int volume)
{
    txStudentMedia *driver = txStudentMedia::current();
    return driver ? driver->setMicVolume(volume) : -1;
}

int StreamResident::setPlayerVolume(int volume)
{
    txStudentMedia *driver = txStudentMedia::current();
    return driver ? driver->setPlayerVolume(volume) : -1;
}

int StreamResident::getMicVolume()
{
    // The :: is needed: without it the method would call itself without end.
    return ::getMicVolume();
}

int StreamResident::getPlayerVolume()
{
    return ::getPlayerVolume();
}

int StreamResident::getSystemVoiceInputVolume()
{
    return 0;
}

bool StreamResident::CheckWhetherHasCamera()
{
    return MediaDevice::Instance()->CheckWhetherHasCamera();
}

bool StreamResident::CheckWhetherHasMic()
{
    return MediaDevice::Instance()->CheckWhetherHasMic();
}

bool StreamResident::CheckWhetherHasPlayer()
{
    return MediaDevice::Instance()->CheckWhetherHasPlayer();
}

QStringList StreamResident::GetCameraDevList()
{
    return MediaDevice::Instance()->getVideoDeviceList();
}

QStringList StreamResident::GetMicDevList()
{
    return MediaDevice::Instance()->getMicDeviceList();
}

QStringList StreamResident::GetPlayerDevList()
{
    return MediaDevice::Instance()->getPlayerDeviceList();
}

bool StreamResident::GetDefaultMicDevice(QString &name)
{
    // The first argument picks the kind of device: 1 for the microphone here, 0 for the player
    // below. The driver's own device list numbers them differently, with 2 for the player.
    return MediaDevice::Instance()->getDefaultAudioDevice(1, name);
}

bool StreamResident::GetDefaultPlayerDevice(QString &name)
{
    return MediaDevice::Instance()->getDefaultAudioDevice(0, name);
}

std::string StreamResident::GetSafeMicDevId(QString preferredName)
{
    return MediaDevice::Instance()->getSafeMicDevice(preferredName).id.toStdString();
}

std::string StreamResident::GetSafePlayerDevId(QString preferredName)
{
    return MediaDevice::Instance()->getSafePlayerDevice(preferredName).id.toStdString();
}

// Returns once the handlers queued so far have run. The signals they emitted are queued in turn to
// this object and may still be waiting for its event loop.
void StreamResident::waitForDriverCallbacks()
{
    if (txStudentMedia *driver = txStudentMedia::current())
        driver->waitForCallbacks();
}

int StreamResident::getDeviceList(int type, QStringList &names)
{
    txStudentMedia *driver = txStudentMedia::current();
    if (!driver)
        return -1;
    std::vector<AVDeviceItem> list;
    const int answer = driver->getDeviceList(type, list);
    // Names are appended, so entries the caller already had stay in the list. They are added even
    // when the answer is not 0.
    for (const AVDeviceItem &item : list)
        names.append(QString::fromStdString(item.deviceName));
    return answer;
}

void StreamResident::slot_StreamResident_StopPublishStatus(int publishType, qulonglong nUserId, int nClassId,
                                                           bool bSuccess)
{
    // Repeats a requested logout now that the publish has ended. For example, logoutTx during a
    // play with a publish calls txLogout at once, again here, and again when the play's stop is
    // reported.
    if (m_logoutRequested) {
        if (txStudentMedia *driver = txStudentMedia::current())
            driver->txLogout();
    }
    emit signal_StreamResident_StopPublishStatus(publishType, nUserId, nClassId, bSuccess);
}

void StreamResident::slot_StreamResident_StopPlayStatus(qulonglong nUserId, int nClassId, bool bSuccess)
{
    if (m_logoutRequested) {
        if (txStudentMedia *driver = txStudentMedia::current())
            driver->txLogout();
    }
    emit signal_StreamResident_StopPlayStatus(nUserId, nClassId, bSuccess);
}

void StreamResident::slot_StreamResident_LoginStatus(qulonglong nUserId, bool bSuccess)
{
    m_loginState = bSuccess ? 0 : 1;
    emit signal_StreamResident_LoginStatus(nUserId, bSuccess);
}

void StreamResident::slot_StreamResident_LogoutStatus(qulonglong nUserId, bool bSuccess)
{
    // A failed logout leaves the state alone, so a login that was valid still counts.
    if (bSuccess)
        m_loginState = 3;
    emit signal_StreamResident_LogoutStatus(nUserId, bSuccess);
}
