// Raising the hand, invitations to the microphone and push reports.
//
// The on-mic list lives in the classroom window; every chat-room event becomes
// one entry there. The microphone is published only for what this student
// asked for in the room he is in: the teacher's agreement to his pending
// raised hand, or the echo of an invitation he accepted.

#include <lumo_shell/main_apapter.h>

#include <lecture_hall/class_room_manager.h>
#include <net_gate/net_gate.h>

#include <journal_core/journal_core.h>

#include <QList>

using namespace YBClassRoomHelp;

namespace {

// What the on-mic entry's status says.
enum OnMicStatus {
    kWaiting = 0,
    kAgreed = 1,
    kFailed = 2,
    kTalking = 3,
    kEnded = 4,
    kOther = 5,
};

// The web API's queue codes its statuses differently from the entry:
// 0 waiting, 1 agreed, 2 talking, 3 failed.
struct ServerStatusRow
{
    int server;
    OnMicStatus entry;
};
constexpr ServerStatusRow kServerStatuses[] = {
    {0, kWaiting},
    {1, kAgreed},
    {2, kTalking},
    {3, kFailed},
};

} // namespace

// ---- conversions and shared steps --------------------------------------------

void MainApapter::toWheatListStruct(const OnMicPerson &person, int status, WheatListStruct &entry)
{
    entry.headIcon = QString::fromStdString(person.headIcon);
    entry.accid = QString::fromStdString(person.accid);
    entry.nickname = QString::fromStdString(person.nickname);
    entry.status = status;
}

int MainApapter::onMicStatusFromServer(int serverStatus)
{
    for (const ServerStatusRow &row : kServerStatuses) {
        if (row.server == serverStatus)
            return row.entry;
    }
    return kOther;
}

MainApapter::ClassroomRequestIds MainApapter::classroomRequestIds() const
{
    ClassRoomManager *classroom = ClassRoomManager::GetInstance();
    ClassroomRequestIds ids;
    ids.token = m_pUserSelf->token.toUtf8().toStdString();
    ids.courseId = static_cast<int>(classroom->getClassRoomClassId());
    ids.classId = classroom->getClasssScheduleId();
    return ids;
}

void MainApapter::showOnMicEntry(const OnMicPerson &person, int status)
{
    WheatListStruct entry;
    toWheatListStruct(person, status, entry);
    ClassRoomManager::GetInstance()->updateChatRoomOneRaiseHand(entry);
}

// The entry ends; the student's own end also ends what he had asked for and
// his microphone: off the mic, nothing of his may reach the class.
void MainApapter::endOnMic(const OnMicPerson &person, const char *slotName)
{
    showOnMicEntry(person, kEnded);
    if (!isOwnAccount(person.accid))
        return;
    forgetOwnOnMicRequests();
    stopOwnPublish(slotName);
}

void MainApapter::stopOwnPublish(const char *slotName)
{
    JLOG_TRACE("MainApapter::{}--StreamResStopPublish Being Called...", slotName);
    StreamResStopPublish();
}

// An agreement for a classmate is only his entry. For the student it counts
// only as the answer to what he asked in this room (`askedRoom`), once.
void MainApapter::agreeOnMic(qint64 roomId, const OnMicPerson &person, qint64 &askedRoom, const char *slotName)
{
    const bool own = isOwnAccount(person.accid);
    if (own && askedRoom != roomId) {
        JLOG_TRACE("{}: the student asked for nothing this answers in this room; ignored", slotName);
        return;
    }
    showOnMicEntry(person, kAgreed);
    if (!own)
        return;
    askedRoom = 0;
    JLOG_TRACE("MainApapter::{}--StreamResStartPublish Being Called...", slotName);
    StreamResStartPublish();
}

void MainApapter::forgetOwnOnMicRequests()
{
    m_raisedHandRoom = 0;
    m_raisedHandAwaitsRoom = false;
    m_acceptedInviteRoom = 0;
}

bool MainApapter::hasOwnOnMicRequest() const
{
    return m_raisedHandRoom != 0 || m_raisedHandAwaitsRoom || m_acceptedInviteRoom != 0;
}

// ---- the classroom's requests --------------------------------------------------

void MainApapter::slot_classRoom_ReqWheatData()
{
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE("MainApapter::slot_classRoom_ReqWheatData Being Called...");
    if (m_pUserCenterAdapter == nullptr)
        return;
    const ClassroomRequestIds ids = classroomRequestIds();
    m_pUserCenterAdapter->DoQueryRaiseHandList(ids.token, ids.courseId, ids.classId);
}

void MainApapter::slot_classRoom_Flower(QString /*accid*/)
{
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE("MainApapter::slot_classRoom_Flower Student Sends the Teacher a Flower");
    if (m_pUserCenterAdapter == nullptr)
        return;
    const ClassroomRequestIds ids = classroomRequestIds();
    m_pUserCenterAdapter->DoSendFlower(ids.token, ids.courseId, ids.classId,
                                       m_pUserSelf->nickname.toUtf8().toStdString());
}

void MainApapter::slot_classRoom_RaiseHand(QString /*accid*/)
{
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE(" Student Active RaiseHand");
    if (m_pUserCenterAdapter == nullptr)
        return;
    ClassRoomManager *classroom = ClassRoomManager::GetInstance();
    m_raisedHandRoom = classroom->getClassRoomId();
    // Pressed before the class's answer named its room (the button keeps
    // its state from the class before): the hand is this class's all the
    // same, and the room comes with that answer.
    m_raisedHandAwaitsRoom = m_raisedHandRoom == 0;
    // The school takes his raised hand in place of an invitation: the
    // invitation is answered, and its countdown's refusal would take the
    // hand down.
    classroom->closeOpenInvitation();
    const ClassroomRequestIds ids = classroomRequestIds();
    m_pUserCenterAdapter->DoRaiseHand(ids.token, ids.courseId, ids.classId);
}

void MainApapter::slot_classRoom_StudentDelOnWheat(QString accid)
{
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE("Student Active DownWheat accid={}", accid.toUtf8().toStdString());
    forgetOwnOnMicRequests();
    if (m_pUserCenterAdapter != nullptr) {
        const ClassroomRequestIds ids = classroomRequestIds();
        m_pUserCenterAdapter->DoOutChannel(ids.token, ids.courseId, ids.classId);
    }
    JLOG_TRACE("MainApapter::slot_classRoom_StudentDelOnWheat--StreamResStopPublish Being Called...");
    StreamResStopPublish();
}

void MainApapter::slot_classRoom_StuOnWheatInvite(QString accid, bool bAgree)
{
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE("Student Response Wheat Invite accid={} bAgree={}", accid.toUtf8().toStdString(), bAgree);
    m_acceptedInviteRoom = bAgree ? ClassRoomManager::GetInstance()->getClassRoomId() : 0;
    if (m_pUserCenterAdapter == nullptr)
        return;
    // One reading of the ids serves both requests of a refusal.
    const ClassroomRequestIds ids = classroomRequestIds();
    if (bAgree) {
        m_pUserCenterAdapter->DoStudentAgreeWheatInvite(ids.token, ids.courseId, ids.classId);
        return;
    }
    sendInvitationRefusal(ids);
    // Refused: off the mic, so no microphone of his stays open.
    stopOwnPublish(__func__);
}

void MainApapter::sendInvitationRefusal(const ClassroomRequestIds &ids)
{
    if (m_pUserCenterAdapter == nullptr)
        return;
    m_pUserCenterAdapter->DoStudentRefuseWheatInvite(ids.token, ids.courseId, ids.classId);
    m_pUserCenterAdapter->DoOutChannel(ids.token, ids.courseId, ids.classId);
}

// ---- the chat room's on-mic events -------------------------------------------------

void MainApapter::slot_IM_ChatRoomRaiseHand(qint64 room_id, std::string accid, std::string nickname,
                                            std::string headIcon)
{
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE("MainApapter::slot_IM_ChatRoomRaiseHand {} accid={}", room_id, accid);
    if (isCurrentRoom(room_id, __func__))
        showOnMicEntry({accid, nickname, headIcon}, kWaiting);
}

void MainApapter::slot_IM_ChatRoomAgreeRaiseHand(qint64 room_id, std::string accid, std::string nickname,
                                                 std::string headIcon)
{
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE("MainApapter::slot_IM_ChatRoomAgreeRaiseHand {} accid={}", room_id, accid);
    if (isCurrentRoom(room_id, __func__))
        agreeOnMic(room_id, {accid, nickname, headIcon}, m_raisedHandRoom, __func__);
}

void MainApapter::slot_IM_ChatRoomEndRaiseHand(qint64 room_id, std::string accid, std::string nickname,
                                               std::string headIcon)
{
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE("MainApapter::slot_IM_ChatRoomEndRaiseHand {} accid={}", room_id, accid);
    if (isCurrentRoom(room_id, __func__))
        endOnMic({accid, nickname, headIcon}, __func__);
}

void MainApapter::slot_IM_ChatRoomTeaKickRaiseHand(qint64 room_id, std::string accid, std::string nickname,
                                                   std::string headIcon)
{
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE("MainApapter::slot_IM_ChatRoomTeaKickRaiseHand {} accid={}", room_id, accid);
    if (isCurrentRoom(room_id, __func__))
        endOnMic({accid, nickname, headIcon}, __func__);
}

void MainApapter::slot_IM_ChatRoomTeachInitiativeWheat(qint64 room_id, std::string accid, std::string /*nickname*/,
                                                       std::string /*headIcon*/)
{
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE("MainApapter::slot_IM_ChatRoomTeachInitiativeWheat {} accid={}", room_id, accid);
    if (!isOwnAccount(accid))
        return;
    // From a class being left (behind a road's box, or after the road until
    // its room's exit answer), no dialog: the school hears the refusal its
    // countdown would have sent, for the class left, and does not keep the
    // student invited.
    if (const std::optional<ClassroomRequestIds> left = classBeingLeft(room_id)) {
        JLOG_TRACE("MainApapter::slot_IM_ChatRoomTeachInitiativeWheat the class is being left; refused");
        sendInvitationRefusal(*left);
        return;
    }
    if (!isCurrentRoom(room_id, __func__))
        return;
    // On the mic already: nothing to ask him, and nothing for the school to
    // hear (a refusal would take him off).
    if (ClassRoomManager::GetInstance()->isLinkWheat()) {
        JLOG_TRACE("MainApapter::slot_IM_ChatRoomTeachInitiativeWheat the student is on the mic already; no dialog");
        return;
    }
    // His hand is raised: the school holds that in place of the invitation,
    // and a refusal would take the hand down.
    if (m_raisedHandRoom == room_id || m_raisedHandAwaitsRoom) {
        JLOG_TRACE("MainApapter::slot_IM_ChatRoomTeachInitiativeWheat the student's hand is raised; no dialog");
        return;
    }
    ClassRoomManager::GetInstance()->setClassRoomInviteOnWheat(QString::fromStdString(accid));
}

void MainApapter::slot_IM_ChatRoomStuAcceptWheat(qint64 room_id, std::string accid, std::string nickname,
                                                 std::string headIcon)
{
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE("MainApapter::slot_IM_ChatRoomStuAcceptWheat {} accid={}", room_id, accid);
    if (isCurrentRoom(room_id, __func__))
        agreeOnMic(room_id, {accid, nickname, headIcon}, m_acceptedInviteRoom, __func__);
}

void MainApapter::slot_IM_ChatRoomStuRejectWheat(qint64 room_id, std::string accid, std::string /*nickname*/,
                                                 std::string /*headIcon*/)
{
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE("MainApapter::slot_IM_ChatRoomStuRejectWheat {} accid={}", room_id, accid);
}

void MainApapter::slot_IM_ChatRoomStuConnectWheat(qint64 room_id, std::string accid, std::string nickname,
                                                  std::string headIcon)
{
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE("MainApapter::slot_IM_ChatRoomStuConnectWheat {} accid={}", room_id, accid);
    if (isCurrentRoom(room_id, __func__))
        showOnMicEntry({accid, nickname, headIcon}, kTalking);
}

void MainApapter::slot_IM_ChatRoomMixStreamFail(qint64 room_id, std::string accid)
{
    if (!enterSlot(__func__))
        return;
    JLOG_ERROR("IM_ChatRoomMixStreamFail ChatRoom Teacher MixStream Fail {} accid={}", room_id, accid);
    if (accid.empty() || !isCurrentRoom(room_id, __func__))
        return;
    showOnMicEntry({accid, std::string(), std::string()}, kFailed);
}

void MainApapter::slot_IM_ChatRoompushStreamFail(qint64 room_id, std::string accid)
{
    if (!enterSlot(__func__))
        return;
    JLOG_ERROR("IMChatRoom Student PushStream Fail {} accid={}", room_id, accid);
    if (accid.empty() || !isCurrentRoom(room_id, __func__))
        return;
    showOnMicEntry({accid, std::string(), std::string()}, kFailed);
    // This event alone also names the student by his numeric id.
    const bool own = isOwnAccount(accid) || accid == std::to_string(m_pUserSelf->uid);
    if (own)
        ClassRoomManager::GetInstance()->setClassRoomRecError(tr("请检查麦克风设备是否良好！"), EXIT_MIC_FAILED);
}

// ---- the web API's results ---------------------------------------------------------

void MainApapter::slot_http_QueryRaiseHandListSucc(std::vector<NetGateHelper::Raise_Hand_Info> stRaiseHandInfo)
{
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE(" Sucess...");
    QList<WheatListStruct> entries;
    for (const NetGateHelper::Raise_Hand_Info &info : stRaiseHandInfo) {
        WheatListStruct entry;
        toWheatListStruct({info.accid, info.nickname, info.headIcon}, onMicStatusFromServer(info.status), entry);
        entries << entry;
    }
    ClassRoomManager::GetInstance()->updateChatRoomRaiseHandList(entries);
}

void MainApapter::slot_http_QueryRaiseHandListFailed(int errCode, std::string errMsg, std::string errMsgId)
{
    if (!enterSlot(__func__))
        return;
    JLOG_ERROR("MainApapter::slot_http_QueryRaiseHandListFailed err_code={}, err_msg={},err_msgId={}", errCode, errMsg,
               errMsgId);
}

void MainApapter::slot_http_RaiseHandSucc(std::vector<NetGateHelper::Raise_Hand_Info> stRaiseHandInfo)
{
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE("MainAdapter::slot_http_RaiseHandSucc Student RaiseHand successful Classroom Raise_Hand_Info.size={}",
               stRaiseHandInfo.size());
}

void MainApapter::slot_http_RaiseHandFailed(int errCode, std::string errMsg, std::string errMsgId)
{
    if (!enterSlot(__func__))
        return;
    JLOG_ERROR("errCode={},errMsg={} msg_id={}", errCode, errMsg, errMsgId);
    // The hand did not go up, so no agreement can answer it.
    m_raisedHandRoom = 0;
    m_raisedHandAwaitsRoom = false;
    ClassRoomManager::GetInstance()->setClassRoomRecError(QString::fromStdString(errMsg), EXIT_REQUEST_RESULT);
}

void MainApapter::slot_http_OutChannelSucc(std::vector<NetGateHelper::Raise_Hand_Info> stRaiseHandInfo)
{
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE("MainAdapter::slot_http_OutChannelSucc Student DownRaiseHand successful Classroom "
               "Raise_Hand_Info.size={}",
               stRaiseHandInfo.size());
}

void MainApapter::slot_http_OutChannelFailed(int errCode, std::string errMsg, std::string errMsgId)
{
    if (!enterSlot(__func__))
        return;
    JLOG_ERROR(" errCode={},errMsg={} msg_id={}", errCode, errMsg, errMsgId);
    // 4001: the server no longer has the student in its queue; his own entry
    // ends as if the room had said so.
    if (errCode == 4001) {
        endOnMic({m_pUserSelf->uidText.toUtf8().toStdString(), std::string(), std::string()}, __func__);
        return;
    }
    ClassRoomManager::GetInstance()->setClassRoomRecError(tr("主动下麦失败"), EXIT_REQUEST_RESULT);
}

void MainApapter::slot_http_StudentSendPushSucResponseSuc(std::vector<NetGateHelper::Raise_Hand_Info> stRaiseHandInfo)
{
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE("MainAdapter::slot_http_InChannelSucc Student InChannel successful Classroom Raise_Hand_Info.size={}",
               stRaiseHandInfo.size());
}

void MainApapter::slot_http_StudentSendPushSucResponseFailed(int errCode, std::string errMsg, std::string errMsgId)
{
    if (!enterSlot(__func__))
        return;
    JLOG_ERROR("MainAdapter::slot_http_InChannelFailed Student InChannel Faild errCode={},errMsg={} msg_id={}", errCode,
               errMsg, errMsgId);
    // The report went out while the publish was wanted; its answer can come
    // back after the stop (the teacher ends the class right after agreeing,
    // and the school refuses a publish in a class it has closed). The
    // student, off the mic by then, is told nothing.
    if (!m_publishWanted) {
        JLOG_TRACE("MainAdapter::slot_http_InChannelFailed the publish is no longer wanted; nothing shown");
        return;
    }
    ClassRoomManager::GetInstance()->setClassRoomRecError(tr("连麦失败"), EXIT_REQUEST_RESULT);
}

void MainApapter::slot_http_StudentSendPushFailSucc(NetGateHelper::StudentWheat_Result /*result*/)
{
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE("MainAdapter::slot_http_StudentSendPushFailSucc StudentSendPushFail  from Usercenter Sucess...");
}

void MainApapter::slot_http_StudentSendPushFailFailed(NetGateHelper::StudentWheat_Result result)
{
    if (!enterSlot(__func__))
        return;
    JLOG_ERROR("MainAdapter::slot_http_StudentSendPushFailFailed StudentSendPushFail Faild from Usercenter "
               "errCode={},errMsg={} msg_id={}",
               result.code, result.msg, result.messageId);
}

void MainApapter::slot_http_StudentAgreeWheatInviteSucc(NetGateHelper::StudentWheat_Result /*result*/)
{
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE("MainAdapter::slot_http_StudentAgreeWheatInviteSucc StudentAgreeWheatInvite  from Usercenter Sucess...");
}

void MainApapter::slot_http_StudentAgreeWheatInviteFailed(NetGateHelper::StudentWheat_Result result)
{
    if (!enterSlot(__func__))
        return;
    JLOG_ERROR("MainAdapter::slot_http_StudentAgreeWheatInviteFailed StudentAgreeWheatInvite Faild from Usercenter "
               "errCode={},errMsg={} msg_id={}",
               result.code, result.msg, result.messageId);
}

void MainApapter::slot_http_StudentRefuseWheatInviteSucc(NetGateHelper::StudentWheat_Result /*result*/)
{
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE("MainAdapter::slot_http_StudentRefuseWheatInviteSucc StudentRefuseWheatInvite  from Usercenter Succ");
}

void MainApapter::slot_http_StudentRefuseWheatInviteFailed(NetGateHelper::StudentWheat_Result result)
{
    if (!enterSlot(__func__))
        return;
    JLOG_ERROR("MainAdapter::slot_http_StudentRefuseWheatInviteFailed StudentRefuseWheatInvite Faild from Usercenter "
               "errCode={},errMsg={} msg_id={}",
               result.code, result.msg, result.messageId);
}

void MainApapter::slot_http_SendFlowerImSucc()
{
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE("MainAdapter::slot_http_SendFlowerImSucc MySelf SendFlower Sucess...");
}

void MainApapter::slot_http_SendFlowerImFailed(int /*errCode*/, std::string /*errMsg*/, std::string /*errMsgId*/)
{
    if (!enterSlot(__func__))
        return;
    JLOG_ERROR("MainAdapter::slot_http_SendFlowerImFailed MySelf SendFlower Faild...");
}

// ---- results of the teacher's queue operations ------------------------------------

void MainApapter::slot_http_AgreeInChannelSucc(std::vector<NetGateHelper::Raise_Hand_Info> stRaiseHandInfo)
{
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE(" size={}", stRaiseHandInfo.size());
    ClassRoomManager::GetInstance()->setClassRoomRecError(tr("连麦操作成功"), EXIT_REQUEST_RESULT);
}

void MainApapter::slot_http_AgreeInChannelFailed(int errCode, std::string errMsg, std::string errMsgId)
{
    if (!enterSlot(__func__))
        return;
    JLOG_ERROR("errCode={},errMsg={} msg_id={}", errCode, errMsg, errMsgId);
    ClassRoomManager::GetInstance()->setClassRoomRecError(tr("连麦操作失败"), EXIT_REQUEST_RESULT);
}

void MainApapter::slot_http_KickStudentSucc(std::vector<NetGateHelper::Raise_Hand_Info> stRaiseHandInfo)
{
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE(" size={}", stRaiseHandInfo.size());
    ClassRoomManager::GetInstance()->setClassRoomRecError(tr("操作学员下麦成功"), EXIT_REQUEST_RESULT);
}

void MainApapter::slot_http_KickStudentFailed(int errCode, std::string errMsg, std::string errMsgId)
{
    if (!enterSlot(__func__))
        return;
    JLOG_ERROR(" errCode={},errMsg={} msg_id={}", errCode, errMsg, errMsgId);
    ClassRoomManager::GetInstance()->setClassRoomRecError(tr("操作学员下麦失败"), EXIT_REQUEST_RESULT);
}

void MainApapter::slot_http_InviteStudentSucc(std::vector<NetGateHelper::Raise_Hand_Info> stRaiseHandInfo)
{
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE("MainAdapter::slot_http_InviteStudentSucc Teacher Invite Student RaiseHand successful Classroom "
               "Raise_Hand_Info.size={}",
               stRaiseHandInfo.size());
}

void MainApapter::slot_http_InviteStudentFailed(int errCode, std::string errMsg, std::string errMsgId)
{
    if (!enterSlot(__func__))
        return;
    JLOG_ERROR(" errCode={},errMsg={} msg_id={}", errCode, errMsg, errMsgId);
    ClassRoomManager::GetInstance()->setClassRoomRecError(tr("%1").arg(QString::fromStdString(errMsg)),
                                                          EXIT_INVITE_FAILED);
}
