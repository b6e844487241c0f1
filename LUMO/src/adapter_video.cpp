// Live video: the teacher's stream and the student's microphone.

#include <lumo_shell/main_apapter.h>

#include <lumo_shell/start_up.h>

#include "classroom/class_seat.h"

#include <core_kit/system_information.h>
#include <journal_core/journal_core.h>
#include <lecture_hall/class_room_manager.h>
#include <net_gate/net_gate.h>
#include <stream_resi/stream_resident.h>

#include <QDateTime>

#include <cstdint>
#include <utility>

namespace {

const QString kLoginRetries = QStringLiteral("slot_StreamResident_LoginStatus");
const QString kForceOfflineShown = QStringLiteral("slot_StreamResident_ForceOffline");
const QString kRoomDisconnectShown = QStringLiteral("slot_StreamResident_RoomDisconnect");
// After the first failed video login the signature is fetched again this
// many times; the next failure returns to the login window.
constexpr int kLastLoginRetry = 2;
constexpr int kMicPublishType = 5;

const char *yesNo(bool value)
{
    return value ? "true" : "false";
}

// The room numbers and the course id travel as 32-bit ints: the low 32 bits.
int low32(qint64 value)
{
    return static_cast<int>(static_cast<std::uint32_t>(static_cast<quint64>(value)));
}

ClassRoomManager *classroom()
{
    return ClassRoomManager::GetInstance();
}

} // namespace

void MainApapter::StreamResAdaConstruction()
{
    JLOG_TRACE("***START***");
    if (m_pStreamResAdapter == nullptr) {
        m_pStreamResAdapter = new StreamResident;
        connectStreamResident();
        if (!m_pStreamResAdapter->initTx()) {
            JLOG_ERROR("MainApapter::StreamResAdaConstruction Init Faild!");
            showTipWindow(tr("直播服务初始化失败，请重新启动Lumora课堂!!！"), 1);
            ClientWantQuit(false);
        }
        for (const QString &counter : {kLoginRetries, kForceOfflineShown, kRoomDisconnectShown})
            m_retryCounters.insert(counter, 0);
    }
    JLOG_TRACE("***END***");
}

void MainApapter::connectStreamResident()
{
    // Its statuses come from the video SDK's threads: always queued.
    StreamResident *video = m_pStreamResAdapter;
    const Qt::ConnectionType queued = Qt::QueuedConnection;
    connect(video, &StreamResident::signal_StreamResident_LoginStatus, this,
            &MainApapter::slot_StreamResident_LoginStatus, queued);
    connect(video, &StreamResident::signal_StreamResident_LogoutStatus, this,
            &MainApapter::slot_StreamResident_LogoutStatus, queued);
    connect(video, &StreamResident::signal_StreamResident_StartPublishStatus, this,
            &MainApapter::slot_StreamResident_StartPublishStatus, queued);
    connect(video, &StreamResident::signal_StreamResident_StartPlayStatus, this,
            &MainApapter::slot_StreamResident_StartPlayStatus, queued);
    connect(video, &StreamResident::signal_StreamResident_StopPublishStatus, this,
            &MainApapter::slot_StreamResident_StopPublishStatus, queued);
    connect(video, &StreamResident::signal_StreamResident_StopPlayStatus, this,
            &MainApapter::slot_StreamResident_StopPlayStatus, queued);
    connect(video, &StreamResident::signal_StreamResident_PlayFirstVideoFrameSuc, this,
            &MainApapter::slot_StreamResident_PlayFirstVideoFrameSuc, queued);
    connect(video, &StreamResident::signal_StreamResident_ForceOffline, this,
            &MainApapter::slot_StreamResident_ForceOffline, queued);
    connect(video, &StreamResident::signal_StreamResident_RoomDisconnect, this,
            &MainApapter::slot_StreamResident_RoomDisconnect, queued);
    connect(video, &StreamResident::signal_StreamResident_StudentPlayBreakoff, this,
            &MainApapter::slot_StreamResident_StudentPlayBreakoff, queued);
    connect(video, &StreamResident::signal_StreamResident_StudentPlayQuality, this,
            &MainApapter::slot_StreamResident_StudentPlayQuality, queued);
    connect(video, &StreamResident::signal_StreamResident_SendErrorCode, this, &MainApapter::slot_send_errocode,
            queued);
}

void MainApapter::StreamResAdaDestruction()
{
    JLOG_TRACE("***START***");
    if (m_pStreamResAdapter != nullptr) {
        m_pStreamResAdapter->logoutTx();
        QObject::disconnect(m_pStreamResAdapter, nullptr, nullptr, nullptr);
        // Its statuses arrive queued and may still be on their way.
        m_pStreamResAdapter->deleteLater();
        m_pStreamResAdapter = nullptr;
    }
    m_publishWanted = false;
    JLOG_TRACE("***END***");
}

int MainApapter::classroomCourseId()
{
    return low32(classroom()->getClassRoomClassId());
}

int MainApapter::classroomClassId()
{
    return classroom()->getClasssScheduleId();
}

bool MainApapter::chooseSavedDevices() const
{
    return m_deviceChoiceForTesting >= 0 ? m_deviceChoiceForTesting != 0 : start_up::deviceChoiceFlag() != 0;
}

bool MainApapter::StreamResStartPlay(int publishType)
{
    JLOG_TRACE("MainApapter::StreamResStartPlay pulishType={}", publishType);
    if (m_pStreamResAdapter == nullptr)
        return false;
    SystemInformation *settings = SystemInformation::getInstance();
    PlayParam param;
    param.classId = low32(classroom()->getClassRoomId());
    param.speakerVolume = settings->SpeackMute ? 0 : settings->SpeakerVolume;
    // The player area's native window id, as the renderer takes it.
    const auto playerWindow = reinterpret_cast<std::uintptr_t>(classroom()->getChatRoomPlayerWinID());
    if (publishType == 1) {
        param.cameraWindow = playerWindow;
    } else if (publishType == 2 || publishType == 3) {
        param.screenWindow = playerWindow;
    } else {
        JLOG_ERROR(" Play failed pulishType error");
        classroom()->setClassRoomRecError(tr("播放失败,请退出重试!"), YBClassRoomHelp::EXIT_HINT_ONLY);
        return false;
    }
    if (!m_pStreamResAdapter->CheckWhetherHasPlayer()) {
        JLOG_ERROR("MainApapter::StreamResStartPlay Play CheckWhetherHasPlayer failed");
        classroom()->setClassRoomRecError(tr("当前不存在扬声器设备"), YBClassRoomHelp::EXIT_HINT_ONLY);
    }
    if (chooseSavedDevices())
        param.speakerId = m_pStreamResAdapter->GetSafePlayerDevId(settings->SpeakerDevice);
    const bool started = m_pStreamResAdapter->startPlay(param);
    JLOG_TRACE("MainApapter::StreamResStartPlay Student StreamResStartPlay result={}", started);
    return started;
}

bool MainApapter::StreamResStartPublish()
{
    if (m_pStreamResAdapter == nullptr)
        return false;
    if (!m_pStreamResAdapter->CheckWhetherHasMic()) {
        classroom()->setClassRoomRecError(tr("当前不存在麦克风设备"), YBClassRoomHelp::EXIT_HINT_ONLY);
        JLOG_ERROR("StreamResAdapter::StreamResStartPublish CheckWhetherHasMic failed");
        leaveMicChannel();
        return false;
    }
    SystemInformation *settings = SystemInformation::getInstance();
    PublishParam param;
    param.classId = low32(classroom()->getClassRoomId());
    if (chooseSavedDevices())
        param.micId = m_pStreamResAdapter->GetSafeMicDevId(settings->MicDevice);
    param.micVolume = settings->MicMute ? 0 : settings->MicVolume;
    const bool started = m_pStreamResAdapter->startPublish(kMicPublishType, param);
    m_publishWanted = started;
    m_wantedPublishRoom = param.classId;
    if (started) {
        m_publishStartReported = false; // a new publish, to be reported once
    } else {
        JLOG_ERROR("StreamResAdapter::StreamResStartPublish failed");
        leaveMicChannel();
    }
    return started;
}

void MainApapter::leaveMicChannel()
{
    if (m_pUserCenterAdapter != nullptr)
        applySeat(seat().leaveMic(seatClass(classroomRequestIds()), QDateTime::currentMSecsSinceEpoch()));
}

bool MainApapter::requestStopPublish()
{
    // Whether or not the layer takes the stop, the student no longer wants
    // this publish.
    m_publishWanted = false;
    if (m_seat != nullptr)
        m_seat->publishStopped();
    return m_pStreamResAdapter != nullptr && m_pStreamResAdapter->stopPublish();
}

bool MainApapter::isWantedPublish(int room) const
{
    return m_publishWanted && room == m_wantedPublishRoom;
}

bool MainApapter::StreamResStopPublish()
{
    const bool stopped = requestStopPublish();
    if (stopped)
        JLOG_TRACE("StreamResAdapter::StreamResStopPublish operation student has stopped wheat stream publish sucess");
    else
        JLOG_TRACE("StreamResAdapter::StreamResStopPublish operation student has stopped wheat stream publish failed");
    return stopped;
}

bool MainApapter::requestStopPlay()
{
    return m_pStreamResAdapter != nullptr && m_pStreamResAdapter->stopPlay();
}

void MainApapter::slot_StreamResident_LoginStatus(qulonglong nUserId, bool bSuccess)
{
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE("StreamResApapter::slot_StreamResident_LoginStatus Login Status {} {}", nUserId,
               bSuccess ? "success" : "failed");
    if (bSuccess) {
        m_retryCounters.insert(kLoginRetries, 0);
        return;
    }
    const int retries = getRetryCount(kLoginRetries);
    if (retries > kLastLoginRetry) {
        showTipWindow(tr("登录失败，请重新登录"), 1);
        if (m_tornDown)
            return;
        SwitchLogin();
        m_retryCounters.insert(kLoginRetries, 0);
        return;
    }
    if (m_pUserCenterAdapter != nullptr)
        m_pUserCenterAdapter->DoGetSig(ownToken());
    m_retryCounters.insert(kLoginRetries, retries + 1);
}

void MainApapter::slot_StreamResident_LogoutStatus(qulonglong nUserId, bool bSuccess)
{
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE("StreamResApapter::slot_StreamResident_LogoutStatus LogOut Status {} {}", nUserId,
               bSuccess ? "success" : "failed");
}

void MainApapter::slot_StreamResident_StartPlayStatus(qulonglong nUserId, int nClassId, bool bSuccess)
{
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE("StreamResApapter::slot_StreamResident_StartPlayStatus StartPlay Status userId={} Success={} id={}",
               nUserId, yesNo(bSuccess), nClassId);
    if (classroom()->getClassRoomClassId() != 0)
        classroom()->setClassRoomTxStatus(YBClassRoomHelp::PLAY_START, bSuccess);
}

void MainApapter::slot_StreamResident_PlayFirstVideoFrameSuc()
{
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE("StreamResApapter::slot_StreamResident_PlayFirstVideoFrameSuc play first video frame success");
    classroom()->ClassRoomClassingStatusAFFPSuc();
}

void MainApapter::slot_StreamResident_StudentPlayBreakoff()
{
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE("StreamResApapter::slot_StreamResident_StudentPlayBreakoff Play Breakoff");
    classroom()->setClassRoomBreakNetHint();
}

void MainApapter::slot_StreamResident_StudentPlayQuality(int fps, float lossRate)
{
    if (!enterSlot(__func__))
        return;
    classroom()->setClassRoomPlayQuality(fps, lossRate);
}

void MainApapter::slot_StreamResident_StartPublishStatus(int publishType, qulonglong nUserId, int nClassId,
                                                         bool bSuccess)
{
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE("StreamResApapter::slot_StreamResident_StartPublishStatus StartPublish Status userId={} "
               "publishType={} Success={} nClassId={}",
               nUserId, publishType, yesNo(bSuccess), nClassId);
    if (publishType != kMicPublishType)
        return;
    JLOG_TRACE("StreamResApapter::slot_StreamResident_StartPublishStatus Student Wheat Publish Result={}!", bSuccess);
    // Reported after its stop (left the mic, ended by the teacher, class left
    // or over): the school must not hear of a publish that is gone.
    if (!isWantedPublish(nClassId)) {
        JLOG_TRACE("StreamResApapter::slot_StreamResident_StartPublishStatus publish in room {} is no longer wanted; "
                   "not reported",
                   nClassId);
        return;
    }
    if (m_pUserCenterAdapter == nullptr)
        return;
    if (bSuccess && m_publishStartReported) {
        JLOG_TRACE("StreamResApapter::slot_StreamResident_StartPublishStatus publish of user {} already reported",
                   m_pUserSelf->uid);
        return;
    }
    if (bSuccess)
        m_publishStartReported = true;
    // In the student's order with the class's other requests.
    ClassroomRequestIds ids;
    ids.token = ownToken();
    ids.courseId = classroomCourseId();
    ids.classId = classroomClassId();
    applySeat(seat().reportPublish(bSuccess, seatClass(ids)));
}

void MainApapter::slot_StreamResident_StopPublishStatus(int publishType, qulonglong nUserId, int nClassId,
                                                        bool bSuccess)
{
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE("StopPublish publishType={} Status userId={} Success={} id={}", publishType, nUserId, yesNo(bSuccess),
               nClassId);
    classroom()->setClassRoomTxStatus(YBClassRoomHelp::PUBLISH_STOP, bSuccess);
    if (!m_stopPlayAfterPublish)
        return;
    const bool stopping = requestStopPlay();
    JLOG_TRACE("StreamResApapter::slot_StreamResident_StopPublishStatus stopPlay bis_success = {}", stopping);
    m_stopPlayAfterPublish = false;
    // A refused stop brings no play-stopped status: a quit waiting for one
    // ends now.
    if (!stopping && m_quitAfterStopPlay)
        finishPendingQuit();
}

void MainApapter::slot_StreamResident_StopPlayStatus(qulonglong nUserId, int nClassId, bool bSuccess)
{
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE("StreamResApapter::slot_StreamResident_StopPlayStatus StopPlay Status userId={} Success={} id={}",
               nUserId, yesNo(bSuccess), nClassId);
    classroom()->setClassRoomTxStatus(YBClassRoomHelp::PLAY_STOP, bSuccess);
    if (m_quitAfterStopPlay)
        finishPendingQuit();
}

void MainApapter::finishPendingQuit()
{
    m_quitAfterStopPlay = false;
    JLOG_TRACE("MainAdapter::slot_TrayIcon_appQuit--ClientWantQuit Being Called...");
    ClientWantQuit(true);
}

void MainApapter::slot_StreamResident_ForceOffline(qulonglong nUserId)
{
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE("StreamResApapter::slot_StreamResident_ForceOffline Force Offline userId={} ", nUserId);
    if (m_retryCounters.value(kForceOfflineShown, 0) != 0)
        return; // its box is open
    slot_classRoom_wantClose();
    if (m_tornDown)
        return;
    m_retryCounters.insert(kForceOfflineShown, 1);
    showTipWindow(tr("您的账号已被强踢下线，请点击确定退出客户端后重新登录!"), 1);
    m_retryCounters.insert(kForceOfflineShown, 0);
    if (m_tornDown)
        return;
    SwitchLogin();
}

void MainApapter::slot_StreamResident_RoomDisconnect()
{
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE("MainApapter::slot_StreamResident_RoomDisconnect RoomDisconnect");
    if (m_retryCounters.value(kRoomDisconnectShown, 0) != 0)
        return; // its box is open
    m_retryCounters.insert(kRoomDisconnectShown, 1);
    // The publish stops before the box: the box's event loop runs the
    // statuses that come in while it is open, and a start report among them
    // must find the publish no longer wanted; nor may the teacher's answer
    // to a raised hand open the microphone again behind the box.
    markClassBeingLeft();
    const auto leaving = markOpenClassLeftUntilBoxCloses();
    leaveMicrophoneAndRefuseInvitation();
    showTipWindow(tr("您当前网络状态不佳，请重新进入教室"), 1);
    m_retryCounters.insert(kRoomDisconnectShown, 0);
    if (m_tornDown)
        return;
    StudentDisconnectFromAVRoom();
    if (m_tornDown)
        return;
    classroom()->Reset();
}

bool MainApapter::enterSoundChoiceSlot(const char *slotName)
{
    // The saved settings shown to the classroom on entry are not a choice of
    // the student.
    return enterSlot(slotName) && !m_applyingMediaSettings;
}

void MainApapter::slot_classroom_setPlayerVolume(int nVolume)
{
    if (!enterSoundChoiceSlot(__func__))
        return;
    JLOG_TRACE("setPlayerVolume nVolume={}", nVolume);
    SystemInformation *settings = SystemInformation::getInstance();
    settings->SpeakerVolume = nVolume;
    settings->WriteSysConfINI();
    if (m_pStreamResAdapter != nullptr)
        m_pStreamResAdapter->setPlayerVolume(nVolume);
}

void MainApapter::slot_classroom_setPlayerVStatus(bool isMute)
{
    if (!enterSoundChoiceSlot(__func__))
        return;
    JLOG_TRACE("MainApapter::slot_classroom_setPlayerVStatus setPlayerVStatus isMute={}", isMute);
    SystemInformation *settings = SystemInformation::getInstance();
    settings->SpeackMute = isMute;
    settings->WriteSysConfINI();
    if (m_pStreamResAdapter == nullptr)
        return;
    if (isMute)
        m_pStreamResAdapter->activeClosePlayer();
    else
        m_pStreamResAdapter->activeOpenPlayer();
}

void MainApapter::slot_classroom_setMicVolume(int nVolume)
{
    if (!enterSoundChoiceSlot(__func__))
        return;
    JLOG_TRACE("setMicVolume nVolume={}", nVolume);
    SystemInformation *settings = SystemInformation::getInstance();
    settings->MicVolume = nVolume;
    settings->WriteSysConfINI();
    if (m_pStreamResAdapter != nullptr)
        m_pStreamResAdapter->setMicVolume(nVolume);
}

void MainApapter::slot_classroom_setMicVStatus(bool bMute)
{
    if (!enterSoundChoiceSlot(__func__))
        return;
    JLOG_TRACE("setMicVStatus bMute={}", bMute);
    SystemInformation *settings = SystemInformation::getInstance();
    settings->MicMute = bMute;
    settings->WriteSysConfINI();
    if (m_pStreamResAdapter == nullptr)
        return;
    if (bMute)
        m_pStreamResAdapter->activeCloseMic();
    else
        m_pStreamResAdapter->activeOpenMic();
}

void MainApapter::slot_classRoom_ClickRefish()
{
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE("MainApapter::slot_classRoom_ClickRefish ClickRefish ");
    if (m_pUserCenterAdapter != nullptr)
        m_pUserCenterAdapter->DoGetPublishTypeFromServer(classroomCourseId(), classroomClassId());
}

void MainApapter::slot_http_GetPublishTypeFromServerSucc(NetGateHelper::PublishType publishType)
{
    if (!enterSlot(__func__))
        return;
    const int type = static_cast<int>(publishType);
    JLOG_TRACE("Success publishType={}", type);
    if (m_classStateReadsOut > 0 && !m_entryAnswersPublishType) {
        --m_classStateReadsOut;
        m_classStateFailures = 0;
        // The read after an entry of the class's room: the school's word
        // holds, whatever the room's events showed before (they may have
        // been lost with the link).
        const qint64 room = classroom()->getClassRoomId();
        const bool shownLive = m_liveRoom != 0 && m_liveRoom == room;
        if (type <= 0 && shownLive) {
            showClassOver(m_liveRoom); // ended while the link was lost
        } else if (type > 0 && room != 0) {
            if (!shownLive) {
                // Begun while the link was lost: shown and played as the
                // room's class-start event does.
                YBClassRoomHelp::MyClassTeacherData teacher = m_classTeacher;
                teacher.teacherPresent = true;
                classroom()->setClassRoomStartClass(teacher.teacherAccid, teacher);
                m_liveRoom = room;
            }
            // A play already running is the class's: it goes on.
            if (!teacherVideoPlays() && !StreamResStartPlay(type))
                JLOG_ERROR("MainApapter::slot_http_GetPublishTypeFromServerSucc the live class does not play");
        }
        return;
    }
    playPublishType(type);
}

void MainApapter::playPublishType(int type)
{
    // The school says the class is live while its video already plays (a
    // second answer, the refresh, the same class entered again): the play
    // goes on; starting it again would be refused and stop it.
    if (type > 0 && teacherVideoPlays()) {
        JLOG_TRACE("MainApapter::playPublishType the teacher's video already plays; it goes on");
        return;
    }
    if (type > 0 && StreamResStartPlay(type))
        return;
    JLOG_ERROR(" Get PublishType less than 0");
    if (requestStopPlay())
        JLOG_TRACE("MainApapter::slot_http_GetPublishTypeFromServerSucc--stopPlay Sucess");
    showTipWindow(tr("获取播放方式-失败，请重新尝试进入课堂!!"), 1);
}

bool MainApapter::teacherVideoPlays() const
{
    return m_pStreamResAdapter != nullptr && m_pStreamResAdapter->GetPlayStatus();
}

void MainApapter::slot_http_GetPublishTypeFromServerFail(int errCode, std::string errMsg, std::string errMsgId)
{
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE(" errCode={},errMsg={} msg_id={}", errCode, errMsg, errMsgId);
    // The read after an entry of the class's room is what tells a class
    // begun or ended while the link was lost: it is asked again after a
    // short wait, once no other read of it is out.
    if (m_classStateReadsOut > 0) {
        --m_classStateReadsOut;
        const qint64 room = classroom()->getClassRoomId();
        if (m_classStateReadsOut == 0 && room != 0)
            retryClassStateLater(room);
        return;
    }
    if (requestStopPlay())
        JLOG_TRACE("--stopPlay Sucess");
    showTipWindow(QString::fromStdString(errMsg), 1);
}

void MainApapter::slot_IM_ChatRoomClassStart(qint64 room_id, qint64 id, int publishType, qint64 courseId,
                                             std::string nickname, std::string headIcon)
{
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE("MainApapter::slot_IM_ChatRoomClassStart ChatRoom ClassStart room_id={} courseId={} Teacherid={} "
               "publishtype={}",
               room_id, courseId, id, publishType);
    YBClassRoomHelp::MyClassTeacherData teacher;
    teacher.teacherPresent = true;
    teacher.teacherAccid = QString::number(id);
    teacher.teacherNick = QString::fromStdString(nickname);
    teacher.teacherHeadIcon = QString::fromStdString(headIcon);
    classroom()->setClassRoomStartClass(QString::number(id), teacher);
    m_classTeacher = teacher;
    m_liveRoom = room_id;
    if (publishType > 0 && StreamResStartPlay(publishType))
        return;
    JLOG_ERROR("MainApapter::slot_IM_ChatRoomClassStartGet--showBaseTipWindow PublishType less than 0");
    showTipWindow(tr("获取播放方式-失败，请重新尝试进入课堂!!"), 1);
}

void MainApapter::slot_IM_ChatRoomClassOver(qint64 room_id, qint64 courseId, bool outRoom,
                                            IM_help::RoomEventStamp stamp)
{
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE("MainApapter::slot_IM_ChatRoomClassOver room_id={} courseId={} outRoom={}", room_id, courseId, outRoom);
    // Read back after an entry: the class state read after that entry says
    // whether the class goes on.
    if (stamp.readBack) {
        JLOG_TRACE("MainApapter::slot_IM_ChatRoomClassOver read back after an entry: history; ignored");
        return;
    }
    // The class ends now; the school's queue, read on the event, says where
    // he is.
    hintSeat(room_id, class_seat::Hint::ClassOver, stamp);
    showClassOver(room_id);
}

void MainApapter::showClassOver(qint64 roomId)
{
    m_liveRoom = 0;
    // No invitation outlives the class: one still open is refused while the
    // class's ids are there.
    classroom()->refuseOpenInvitation();
    stopMediaAtClassOver();
    // Class over ends every mic session: nothing of one is left to act on.
    applySeat(seat().classOver(roomId));
    classroom()->setClassRoomOverCLass();
    classroom()->setLinkWheat(false);
}

// Whether the class goes on, has begun or is over: the room's class-start
// and class-over events do not reach a student whose side of the link was
// dead when they were sent.
void MainApapter::readClassState()
{
    if (m_pUserCenterAdapter == nullptr || classroom()->getClassRoomClassId() == 0)
        return;
    if (m_pUserCenterAdapter->DoGetPublishTypeFromServer(classroomCourseId(), classroomClassId())) {
        ++m_classStateReadsOut;
        return;
    }
    // Refused before it left: asked again as one that failed.
    JLOG_ERROR("MainApapter::readClassState the read of the class's state was refused");
    if (m_classStateReadsOut == 0)
        retryClassStateLater(classroom()->getClassRoomId());
}

void MainApapter::retryClassStateLater(qint64 room)
{
    // Failures in a row count for one class's room.
    if (room != m_classStateRetryRoom)
        m_classStateFailures = 0;
    m_classStateRetryRoom = room;
    startReadRetry(m_classStateRetry, ++m_classStateFailures, &MainApapter::readClassStateAgain);
}

void MainApapter::readClassStateAgain()
{
    // Wanted while the class whose room was entered is still open, and no
    // later entry's read is on its way.
    if (m_tornDown || m_classStateReadsOut > 0 || classroom()->getClassRoomId() != m_classStateRetryRoom ||
        m_classStateRetryRoom == 0)
        return;
    readClassState();
}

// Whatever the classroom's on-mic flag says (an ended entry clears it while
// the publish may still run), a running publish is stopped, and the play
// after its status; without one the play stops now.
void MainApapter::stopMediaAtClassOver()
{
    JLOG_TRACE("MainApapter::slot_IM_ChatRoomClassOver--StreamResStopPublish Stop LinkWheat Publish from IM");
    m_stopPlayAfterPublish = true;
    // A refused stop-publish (none running) brings no status to wait for:
    // stop the play now, and let no later status stop an unrelated play.
    if (!StreamResStopPublish())
        stopPlayNow();
}

void MainApapter::stopPlayNow()
{
    const bool stopping = requestStopPlay();
    JLOG_TRACE("MainApapter::slot_IM_ChatRoomClassOver--stopPlay Stopplay bis_success={}  from IM", stopping);
    m_stopPlayAfterPublish = false;
}
