// Raising the hand, invitations to the microphone and push reports.
//
// The on-mic list lives in the classroom window; every chat-room event becomes
// one entry there (a classmate's), and every queue the school hands back and
// the seat takes redraws it. The student's own place is the seat's: his
// actions and the school's queue go to it, a room event about him is only a
// hint that makes it read the queue, and what it says is carried out here.
// The class's requests of the student go out one at a time, in his order.

#include <lumo_shell/main_apapter.h>

#include <lecture_hall/class_room_manager.h>
#include <msg_bridge/msg_bridge.h>
#include <net_gate/net_gate.h>

#include <journal_core/journal_core.h>

#include "classroom/class_seat.h"

#include <QDateTime>
#include <QList>
#include <QTimer>

using namespace YBClassRoomHelp;
using namespace class_seat;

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

// The school's answer to an acceptance when it holds no invitation of his.
constexpr int kNoInvitationHeld = 1005;

ClassRoomManager *classroom()
{
    return ClassRoomManager::GetInstance();
}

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

void MainApapter::stopOwnPublish(const char *slotName)
{
    JLOG_TRACE("MainApapter::{}--StreamResStopPublish Being Called...", slotName);
    StreamResStopPublish();
}

// ---- the seat ------------------------------------------------------------------

ClassSeat &MainApapter::seat()
{
    if (!m_seat)
        m_seat = std::make_unique<ClassSeat>();
    // The classroom opened on a road that named no class to the seat (a class
    // entered again after one was left, a classroom set up directly): the seat
    // follows the classroom's open class. A class behind a leaving road's box
    // stays left.
    const qint64 room = classroom()->getClassRoomId();
    const ClassroomRequestIds ids = classroomRequestIds();
    const bool anotherClass = m_seat->room() != room || m_seat->classId() != ids.classId;
    const bool enteredAgain = m_seat->place() == Place::Leaving && !m_openClassBeingLeft && !m_leavingClass;
    if (room != 0 && (anotherClass || enteredAgain))
        m_seat->openClass(room, seatClass(ids));
    return *m_seat;
}

ClassIds MainApapter::seatClass(const ClassroomRequestIds &ids)
{
    return ClassIds{ids.token, ids.courseId, ids.classId};
}

bool MainApapter::sendSeatRequest(const Outgoing &out)
{
    if (m_pUserCenterAdapter == nullptr)
        return false;
    const ClassIds &ids = out.ids;
    switch (out.request) {
    case Request::RaiseHand:
        return m_pUserCenterAdapter->DoRaiseHand(ids.token, ids.courseId, ids.classId);
    case Request::OutChannel:
        return m_pUserCenterAdapter->DoOutChannel(ids.token, ids.courseId, ids.classId);
    case Request::InChannel:
        return m_pUserCenterAdapter->DoStudentSendPushSuc(ids.token, ids.courseId, ids.classId);
    case Request::PushFail:
        return m_pUserCenterAdapter->DoStudentSendPushFail(ids.token, ids.courseId, ids.classId);
    case Request::AcceptInvite:
        return m_pUserCenterAdapter->DoStudentAgreeWheatInvite(ids.token, ids.courseId, ids.classId);
    case Request::RejectInvite:
        return m_pUserCenterAdapter->DoStudentRefuseWheatInvite(ids.token, ids.courseId, ids.classId);
    }
    return false;
}

void MainApapter::applySeat(SeatActions actions)
{
    const OnMicPerson self{m_pUserSelf->uidText.toUtf8().toStdString(), std::string(), std::string()};
    for (;;) {
        if (actions.closeInvitation)
            classroom()->closeOpenInvitation();
        if (actions.stopPublish)
            stopOwnPublish(__func__);
        if (actions.handDown)
            showOnMicEntry(self, kEnded);
        if (actions.startPublish) {
            // Agreed at the school (its queue said so, not the room): the
            // classroom shows him on the mic as the agreement does.
            if (!classroom()->isLinkWheat())
                showOnMicEntry({self.accid, m_pUserSelf->nickname.toUtf8().toStdString(), std::string()}, kAgreed);
            JLOG_TRACE("MainApapter::applySeat--StreamResStartPublish Being Called...");
            StreamResStartPublish();
        }
        if (actions.openInvitation)
            classroom()->setClassRoomInviteOnWheat(QString::fromStdString(self.accid), actions.invitationSecondsLeft);
        if (actions.readQueue)
            readOwnQueue();
        if (actions.resendLater && m_seat != nullptr)
            startReadRetry(m_requestRetry, m_seat->requestFailures(), &MainApapter::resendSeatRequests);
        if (!actions.send || m_seat == nullptr)
            return;
        const Outgoing out = *actions.send;
        if (sendSeatRequest(out))
            return;
        // Refused before it left: failed at once, and the next one goes.
        JLOG_ERROR("MainApapter::applySeat the class's request {} was refused", int(out.request));
        actions = m_seat->answered(out.request, false, std::nullopt);
    }
}

bool MainApapter::hintSeat(qint64 roomId, Hint hint, const IM_help::RoomEventStamp &stamp)
{
    const SeatActions actions =
        seat().hint(roomId, hint, EventStamp{stamp.readBack}, QDateTime::currentMSecsSinceEpoch());
    if (!actions.hintTaken)
        JLOG_TRACE("MainApapter::hintSeat the room's event {} is {}; ignored", int(hint),
                   stamp.readBack ? "history read back after an entry" : "not of the open class");
    const bool taken = actions.hintTaken;
    applySeat(actions);
    return taken;
}

void MainApapter::readOwnQueue()
{
    if (m_pUserCenterAdapter == nullptr)
        return;
    // With a read out, this one follows its answer.
    if (!seat().mayReadNow()) {
        JLOG_TRACE("MainApapter::readOwnQueue a read of the queue is out; read again after its answer");
        return;
    }
    const ClassroomRequestIds ids = classroomRequestIds();
    const bool sent = m_pUserCenterAdapter->DoQueryRaiseHandList(ids.token, ids.courseId, ids.classId);
    seat().queueRead();
    if (sent)
        return;
    // Refused before it left: failed as one that went.
    JLOG_ERROR("MainApapter::readOwnQueue the read of the queue was refused");
    seat().queueReadFailed();
    retryQueueReadLater();
}

void MainApapter::startReadRetry(QTimer *&timer, int failures, void (MainApapter::*again)())
{
    if (timer == nullptr) {
        timer = new QTimer(this);
        timer->setSingleShot(true);
        connect(timer, &QTimer::timeout, this, again);
    }
    timer->start(class_seat::readRetryUnits(failures) * m_readRetryUnitMs);
}

void MainApapter::retryQueueReadLater()
{
    if (m_seat == nullptr || !m_seat->readWanted())
        return;
    startReadRetry(m_queueReadRetry, m_seat->queueReadFailures(), &MainApapter::readQueueAgain);
}

void MainApapter::readQueueAgain()
{
    if (m_tornDown || m_seat == nullptr)
        return;
    // The seat reads only while the read is wanted in the open class.
    applySeat(m_seat->readAgain());
}

void MainApapter::resendSeatRequests()
{
    if (m_tornDown || m_seat == nullptr)
        return;
    applySeat(m_seat->resendAfterWait());
}

void MainApapter::redrawQueue(const std::vector<NetGateHelper::Raise_Hand_Info> &queue, bool stopWhenOff)
{
    QList<WheatListStruct> entries;
    for (const NetGateHelper::Raise_Hand_Info &info : queue) {
        WheatListStruct entry;
        toWheatListStruct({info.accid, info.nickname, info.headIcon}, onMicStatusFromServer(info.status), entry);
        entries << entry;
    }
    ClassRoomManager::GetInstance()->updateChatRoomRaiseHandList(entries);
    // Not in the school's queue: the classroom no longer shows him on the
    // mic, and no microphone of his stays open (unless the seat stops it).
    if (ownEntryIn(queue) == Held::None && classroom()->isLinkWheat()) {
        showOnMicEntry({m_pUserSelf->uidText.toUtf8().toStdString(), std::string(), std::string()}, kEnded);
        if (stopWhenOff)
            stopOwnPublish(__func__);
    }
}

Held MainApapter::ownEntryIn(const std::vector<NetGateHelper::Raise_Hand_Info> &queue) const
{
    for (const NetGateHelper::Raise_Hand_Info &info : queue) {
        if (!isOwnAccount(info.accid))
            continue;
        switch (onMicStatusFromServer(info.status)) {
        case kWaiting:
            return Held::Waiting;
        case kAgreed:
            return Held::Agreed;
        case kTalking:
            return Held::Talking;
        default:
            return Held::Failed;
        }
    }
    return Held::None;
}

void MainApapter::takeAnswerInSeat(Request request, bool ok, const std::vector<NetGateHelper::Raise_Hand_Info> *queue)
{
    // The answer's reader gives an empty list for an answer that carries
    // none: only a list with entries says where the student is.
    std::optional<Held> own;
    if (queue != nullptr && !queue->empty())
        own = ownEntryIn(*queue);
    const SeatActions actions = seat().answered(request, ok, own);
    if (actions.queueTaken && queue != nullptr)
        redrawQueue(*queue, !actions.stopPublish);
    applySeat(actions);
}

// ---- the classroom's requests --------------------------------------------------

void MainApapter::slot_classRoom_ReqWheatData()
{
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE("MainApapter::slot_classRoom_ReqWheatData Being Called...");
    if (m_entryReadsQueue)
        return; // the room's entry reads the queue itself, once
    readOwnQueue();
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
    // The school takes his raised hand in place of an invitation: the
    // invitation is answered, and its countdown's refusal would take the
    // hand down.
    classroom()->closeOpenInvitation();
    // Pressed before the class's answer named its room (the button keeps its
    // state from the class before), the hand is this class's all the same.
    applySeat(seat().raiseHand(seatClass(classroomRequestIds()), QDateTime::currentMSecsSinceEpoch()));
}

void MainApapter::slot_classRoom_StudentDelOnWheat(QString accid)
{
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE("Student Active DownWheat accid={}", accid.toUtf8().toStdString());
    applySeat(seat().leaveMic(seatClass(classroomRequestIds()), QDateTime::currentMSecsSinceEpoch()));
}

void MainApapter::slot_classRoom_StuOnWheatInvite(QString accid, bool bAgree)
{
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE("Student Response Wheat Invite accid={} bAgree={}", accid.toUtf8().toStdString(), bAgree);
    if (m_pUserCenterAdapter == nullptr)
        return;
    applySeat(seat().answerInvitation(bAgree, seatClass(classroomRequestIds()), QDateTime::currentMSecsSinceEpoch()));
}

// ---- the chat room's on-mic events -------------------------------------------------

void MainApapter::slot_IM_ChatRoomRaiseHand(qint64 room_id, std::string accid, std::string nickname,
                                            std::string headIcon, IM_help::RoomEventStamp /*stamp*/)
{
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE("MainApapter::slot_IM_ChatRoomRaiseHand {} accid={}", room_id, accid);
    if (isCurrentRoom(room_id, __func__))
        showOnMicEntry({accid, nickname, headIcon}, kWaiting);
}

// An agreement for a classmate is only his entry. For the student it is a
// hint: the school's queue says whether he is agreed, and whether he asked.
void MainApapter::slot_IM_ChatRoomAgreeRaiseHand(qint64 room_id, std::string accid, std::string nickname,
                                                 std::string headIcon, IM_help::RoomEventStamp stamp)
{
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE("MainApapter::slot_IM_ChatRoomAgreeRaiseHand {} accid={}", room_id, accid);
    showOwnOrOtherEntry(room_id, {accid, nickname, headIcon}, kAgreed, Hint::Agreed, stamp, __func__);
}

void MainApapter::showOwnOrOtherEntry(qint64 roomId, const OnMicPerson &person, int status, Hint hint,
                                      const IM_help::RoomEventStamp &stamp, const char *slotName)
{
    // His leave of the mic or a kick, in a class being left: the school's
    // queue holds nothing of his there from now on, in the room's order.
    if (hint == Hint::Ended && !stamp.readBack && isOwnAccount(person.accid)) {
        if (const std::optional<ClassroomRequestIds> left = classBeingLeft(roomId)) {
            seat().leftQueueOf(seatClass(*left));
            return;
        }
    }
    if (!isCurrentRoom(roomId, slotName))
        return;
    if (!isOwnAccount(person.accid)) {
        showOnMicEntry(person, status);
        return;
    }
    hintSeat(roomId, hint, stamp);
}

void MainApapter::slot_IM_ChatRoomEndRaiseHand(qint64 room_id, std::string accid, std::string nickname,
                                               std::string headIcon, IM_help::RoomEventStamp stamp)
{
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE("MainApapter::slot_IM_ChatRoomEndRaiseHand {} accid={}", room_id, accid);
    showOwnOrOtherEntry(room_id, {accid, nickname, headIcon}, kEnded, Hint::Ended, stamp, __func__);
}

void MainApapter::slot_IM_ChatRoomTeaKickRaiseHand(qint64 room_id, std::string accid, std::string nickname,
                                                   std::string headIcon, IM_help::RoomEventStamp stamp)
{
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE("MainApapter::slot_IM_ChatRoomTeaKickRaiseHand {} accid={}", room_id, accid);
    showOwnOrOtherEntry(room_id, {accid, nickname, headIcon}, kEnded, Hint::Ended, stamp, __func__);
}

void MainApapter::slot_IM_ChatRoomTeachInitiativeWheat(qint64 room_id, std::string accid, std::string /*nickname*/,
                                                       std::string /*headIcon*/, IM_help::RoomEventStamp stamp)
{
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE("MainApapter::slot_IM_ChatRoomTeachInitiativeWheat {} accid={}", room_id, accid);
    if (!isOwnAccount(accid))
        return;
    // From a class being left (behind a road's box, or after the road until
    // its room's exit answer), no dialog: the school hears the refusal its
    // countdown would have sent, for the class left, unless what he asked
    // there stands in the invitation's place.
    if (const std::optional<ClassroomRequestIds> left = classBeingLeft(room_id)) {
        JLOG_TRACE("MainApapter::slot_IM_ChatRoomTeachInitiativeWheat the class is being left; refused where held");
        applySeat(seat().refuseInvitationOf(seatClass(*left), EventStamp{stamp.readBack}));
        return;
    }
    if (!isCurrentRoom(room_id, __func__))
        return;
    // The dialog opens once the school's queue leaves room for the
    // invitation: his raised hand or his place on the mic stands for the
    // answer (a refusal would take him off), and one the school let lapse
    // is not shown. What the classroom shows of him now is not asked: a
    // kick just before it is only a hint until the queue's answer.
    hintSeat(room_id, Hint::Invited, stamp);
}

void MainApapter::slot_IM_ChatRoomStuAcceptWheat(qint64 room_id, std::string accid, std::string nickname,
                                                 std::string headIcon, IM_help::RoomEventStamp stamp)
{
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE("MainApapter::slot_IM_ChatRoomStuAcceptWheat {} accid={}", room_id, accid);
    showOwnOrOtherEntry(room_id, {accid, nickname, headIcon}, kAgreed, Hint::AcceptEcho, stamp, __func__);
}

void MainApapter::slot_IM_ChatRoomStuRejectWheat(qint64 room_id, std::string accid, std::string /*nickname*/,
                                                 std::string /*headIcon*/, IM_help::RoomEventStamp /*stamp*/)
{
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE("MainApapter::slot_IM_ChatRoomStuRejectWheat {} accid={}", room_id, accid);
}

void MainApapter::slot_IM_ChatRoomStuConnectWheat(qint64 room_id, std::string accid, std::string nickname,
                                                  std::string headIcon, IM_help::RoomEventStamp stamp)
{
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE("MainApapter::slot_IM_ChatRoomStuConnectWheat {} accid={}", room_id, accid);
    showOwnOrOtherEntry(room_id, {accid, nickname, headIcon}, kTalking, Hint::Talking, stamp, __func__);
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
    // The school's truth for his own entry and the list, unless a request of
    // his or a room event came after the read (the seat then reads again):
    // a read sent before his 举手 must not show his raised hand gone.
    const SeatActions actions = seat().queueAnswer(ownEntryIn(stRaiseHandInfo), QDateTime::currentMSecsSinceEpoch());
    if (actions.queueTaken)
        redrawQueue(stRaiseHandInfo, !actions.stopPublish);
    else
        JLOG_TRACE("MainApapter::slot_http_QueryRaiseHandListSucc an answer older than the student's latest step; "
                   "the queue is read again");
    applySeat(actions);
}

void MainApapter::slot_http_QueryRaiseHandListFailed(int errCode, std::string errMsg, std::string errMsgId)
{
    if (!enterSlot(__func__))
        return;
    JLOG_ERROR("MainApapter::slot_http_QueryRaiseHandListFailed err_code={}, err_msg={},err_msgId={}", errCode, errMsg,
               errMsgId);
    if (m_seat == nullptr)
        return;
    // The seat still waits on the read: it goes again after a short wait.
    m_seat->queueReadFailed();
    retryQueueReadLater();
}

void MainApapter::slot_http_RaiseHandSucc(std::vector<NetGateHelper::Raise_Hand_Info> stRaiseHandInfo)
{
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE("MainAdapter::slot_http_RaiseHandSucc Student RaiseHand successful Classroom Raise_Hand_Info.size={}",
               stRaiseHandInfo.size());
    takeAnswerInSeat(Request::RaiseHand, true, &stRaiseHandInfo);
}

void MainApapter::slot_http_RaiseHandFailed(int errCode, std::string errMsg, std::string errMsgId)
{
    if (!enterSlot(__func__))
        return;
    JLOG_ERROR("errCode={},errMsg={} msg_id={}", errCode, errMsg, errMsgId);
    ClassRoomManager::GetInstance()->setClassRoomRecError(QString::fromStdString(errMsg), EXIT_REQUEST_RESULT);
    // The hand did not go up, so no agreement can answer it.
    takeAnswerInSeat(Request::RaiseHand, false, nullptr);
}

void MainApapter::slot_http_OutChannelSucc(std::vector<NetGateHelper::Raise_Hand_Info> stRaiseHandInfo)
{
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE("MainAdapter::slot_http_OutChannelSucc Student DownRaiseHand successful Classroom "
               "Raise_Hand_Info.size={}",
               stRaiseHandInfo.size());
    takeAnswerInSeat(Request::OutChannel, true, &stRaiseHandInfo);
}

void MainApapter::slot_http_OutChannelFailed(int errCode, std::string errMsg, std::string errMsgId)
{
    if (!enterSlot(__func__))
        return;
    JLOG_ERROR(" errCode={},errMsg={} msg_id={}", errCode, errMsg, errMsgId);
    // 4001: the server no longer has the student in its queue; his own entry
    // ends as if the room had said so.
    if (errCode == 4001) {
        showOnMicEntry({m_pUserSelf->uidText.toUtf8().toStdString(), std::string(), std::string()}, kEnded);
        stopOwnPublish(__func__);
        applySeat(seat().answered(Request::OutChannel, true, Held::None));
        return;
    }
    ClassRoomManager::GetInstance()->setClassRoomRecError(tr("主动下麦失败"), EXIT_REQUEST_RESULT);
    takeAnswerInSeat(Request::OutChannel, false, nullptr);
}

void MainApapter::slot_http_StudentSendPushSucResponseSuc(std::vector<NetGateHelper::Raise_Hand_Info> stRaiseHandInfo)
{
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE("MainAdapter::slot_http_InChannelSucc Student InChannel successful Classroom Raise_Hand_Info.size={}",
               stRaiseHandInfo.size());
    takeAnswerInSeat(Request::InChannel, true, &stRaiseHandInfo);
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
    // A room event about him (a kick) waits for the school's queue: the
    // refusal is its doing, and the queue's answer takes him off.
    if (!m_publishWanted)
        JLOG_TRACE("MainAdapter::slot_http_InChannelFailed the publish is no longer wanted; nothing shown");
    else if (m_seat != nullptr && m_seat->awaitingTheSchool())
        JLOG_TRACE("MainAdapter::slot_http_InChannelFailed a room event about the student awaits the school's queue; "
                   "nothing shown");
    else
        ClassRoomManager::GetInstance()->setClassRoomRecError(tr("连麦失败"), EXIT_REQUEST_RESULT);
    takeAnswerInSeat(Request::InChannel, false, nullptr);
}

void MainApapter::slot_http_StudentSendPushFailSucc(NetGateHelper::StudentWheat_Result /*result*/)
{
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE("MainAdapter::slot_http_StudentSendPushFailSucc StudentSendPushFail  from Usercenter Sucess...");
    takeAnswerInSeat(Request::PushFail, true, nullptr);
}

void MainApapter::slot_http_StudentSendPushFailFailed(NetGateHelper::StudentWheat_Result result)
{
    if (!enterSlot(__func__))
        return;
    JLOG_ERROR("MainAdapter::slot_http_StudentSendPushFailFailed StudentSendPushFail Faild from Usercenter "
               "errCode={},errMsg={} msg_id={}",
               result.code, result.msg, result.messageId);
    takeAnswerInSeat(Request::PushFail, false, nullptr);
}

void MainApapter::slot_http_StudentAgreeWheatInviteSucc(NetGateHelper::StudentWheat_Result /*result*/)
{
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE("MainAdapter::slot_http_StudentAgreeWheatInviteSucc StudentAgreeWheatInvite  from Usercenter Sucess...");
    takeAnswerInSeat(Request::AcceptInvite, true, nullptr);
}

void MainApapter::slot_http_StudentAgreeWheatInviteFailed(NetGateHelper::StudentWheat_Result result)
{
    if (!enterSlot(__func__))
        return;
    JLOG_ERROR("MainAdapter::slot_http_StudentAgreeWheatInviteFailed StudentAgreeWheatInvite Faild from Usercenter "
               "errCode={},errMsg={} msg_id={}",
               result.code, result.msg, result.messageId);
    // The school holds no invitation of his (it lapsed, or went while the
    // link was lost): the dialog goes, and he is told why no mic follows.
    if (result.code == kNoInvitationHeld) {
        classroom()->closeOpenInvitation();
        classroom()->setClassRoomRecError(tr("上麦邀请已失效"), EXIT_REQUEST_RESULT);
    }
    takeAnswerInSeat(Request::AcceptInvite, false, nullptr);
}

void MainApapter::slot_http_StudentRefuseWheatInviteSucc(NetGateHelper::StudentWheat_Result /*result*/)
{
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE("MainAdapter::slot_http_StudentRefuseWheatInviteSucc StudentRefuseWheatInvite  from Usercenter Succ");
    takeAnswerInSeat(Request::RejectInvite, true, nullptr);
}

void MainApapter::slot_http_StudentRefuseWheatInviteFailed(NetGateHelper::StudentWheat_Result result)
{
    if (!enterSlot(__func__))
        return;
    JLOG_ERROR("MainAdapter::slot_http_StudentRefuseWheatInviteFailed StudentRefuseWheatInvite Faild from Usercenter "
               "errCode={},errMsg={} msg_id={}",
               result.code, result.msg, result.messageId);
    takeAnswerInSeat(Request::RejectInvite, false, nullptr);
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
