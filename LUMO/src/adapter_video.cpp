// Live video: the teacher's stream and the student's microphone.

#include <lumo_shell/main_apapter.h>

#include <stream_resi/stream_resident.h>

#include <journal_core/journal_core.h>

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
    JLOG_TRACE("***END***");
}

void MainApapter::slot_classRoom_ClickRefish()
{
    if (!enterSlot(__func__))
        return;
    // Empty until the video issue fills it.
}

void MainApapter::slot_classroom_setMicVolume(int /*nVolume*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the video issue fills it.
}

void MainApapter::slot_classroom_setMicVStatus(bool /*bMute*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the video issue fills it.
}

void MainApapter::slot_classroom_setPlayerVolume(int /*nVolume*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the video issue fills it.
}

void MainApapter::slot_classroom_setPlayerVStatus(bool /*isMute*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the video issue fills it.
}

void MainApapter::slot_http_GetPublishTypeFromServerFail(int /*errCode*/, std::string /*errMsg*/,
                                                         std::string /*errMsgId*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the video issue fills it.
}

void MainApapter::slot_http_GetPublishTypeFromServerSucc(NetGateHelper::PublishType /*publishType*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the video issue fills it.
}

void MainApapter::slot_IM_ChatRoomClassOver(qint64 /*room_id*/, qint64 /*courseId*/, bool /*outRoom*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the video issue fills it.
}

void MainApapter::slot_IM_ChatRoomClassStart(qint64 /*room_id*/, qint64 /*id*/, int /*publishType*/,
                                             qint64 /*courseId*/, std::string /*nickname*/, std::string /*headIcon*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the video issue fills it.
}

void MainApapter::slot_StreamResident_ForceOffline(qulonglong /*nUserId*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the video issue fills it.
}

void MainApapter::slot_StreamResident_LoginStatus(qulonglong /*nUserId*/, bool /*bSuccess*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the video issue fills it.
}

void MainApapter::slot_StreamResident_LogoutStatus(qulonglong /*nUserId*/, bool /*bSuccess*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the video issue fills it.
}

void MainApapter::slot_StreamResident_PlayFirstVideoFrameSuc()
{
    if (!enterSlot(__func__))
        return;
    // Empty until the video issue fills it.
}

void MainApapter::slot_StreamResident_RoomDisconnect()
{
    if (!enterSlot(__func__))
        return;
    // Empty until the video issue fills it.
}

void MainApapter::slot_StreamResident_StartPlayStatus(qulonglong /*nUserId*/, int /*nClassId*/, bool /*bSuccess*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the video issue fills it.
}

void MainApapter::slot_StreamResident_StartPublishStatus(int /*publishType*/, qulonglong /*nUserId*/, int /*nClassId*/,
                                                         bool /*bSuccess*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the video issue fills it.
}

void MainApapter::slot_StreamResident_StopPlayStatus(qulonglong /*nUserId*/, int /*nClassId*/, bool /*bSuccess*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the video issue fills it.
}

void MainApapter::slot_StreamResident_StopPublishStatus(int /*publishType*/, qulonglong /*nUserId*/, int /*nClassId*/,
                                                        bool /*bSuccess*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the video issue fills it.
}

void MainApapter::slot_StreamResident_StudentPlayBreakoff()
{
    if (!enterSlot(__func__))
        return;
    // Empty until the video issue fills it.
}

void MainApapter::slot_StreamResident_StudentPlayQuality(int /*fps*/, float /*lossRate*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the video issue fills it.
}

void MainApapter::StreamResAdaConstruction()
{
    // Empty until the live-video issue fills it.
}

bool MainApapter::StreamResStartPlay(int)
{
    // Empty until the live-video issue fills it.
    return false;
}

bool MainApapter::StreamResStartPublish()
{
    // Empty until the live-video issue fills it.
    return false;
}

bool MainApapter::StreamResStopPublish()
{
    // Empty until the live-video issue fills it.
    return false;
}
