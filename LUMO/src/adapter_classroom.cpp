// Entering and leaving a live classroom, and the classroom's requests.

#include <lumo_shell/main_apapter.h>

#include "classroom/class_seat.h"
#include "classroom/classroom_records.h"

#include <core_kit/system_information.h>
#include <home_frame/home_frame.h>
#include <lecture_hall/class_room_manager.h>
#include <msg_bridge/msg_bridge.h>
#include <net_gate/net_gate.h>
#include <stream_resi/stream_resident.h>

#include <QScopedValueRollback>
#include <QTextCodec>

#include <journal_core/journal_core.h>

#include <QTimer>

#include <utility>

namespace {

constexpr int kEnterStarted = 200;
constexpr int kAlreadyInRoom = 13009;
constexpr int kImNotLoggedIn = 20001;
constexpr int kRoomLeft = 13008;
constexpr int kRoomConnected = 10;
constexpr int kBannedFromRoom = 13003;
constexpr int kEnterRetried = 10001; // the bridge asks again after its pause
constexpr int kRegularMembers = 1;
constexpr int kTemporaryMembers = 2;

ClassRoomManager *classroom()
{
    return ClassRoomManager::GetInstance();
}

// The drop-out page's text for a lost or refused chat room; empty for codes
// that change nothing.
QString dropOutHint(int code)
{
    switch (code) {
    case 404:
        return MainApapter::tr("聊天室不存在,请退出教室重新进入!!！");
    case 408:
        return MainApapter::tr("进入聊天室超时，请立即重连!!！");
    case 415:
    case 13001:
        return MainApapter::tr("网络连接出错，请立即重连!!！");
    case 13002:
        return MainApapter::tr("聊天室出现异常，请立即重连!!！");
    default:
        return QString();
    }
}

std::string textFromGbk(const std::string &gbk)
{
    static QTextCodec *const codec = QTextCodec::codecForName("GBK");
    return codec->toUnicode(gbk.data(), int(gbk.size())).toStdString();
}

} // namespace

// ---- wiring -------------------------------------------------------------

void MainApapter::ClassRoomAdaConstruction()
{
    JLOG_TRACE("MainApapter::ClassRoomAdaConstruction begin...");
    ClassRoomManager *room = classroom();
    // Unique: the wiring runs at every entry and must add nothing the second
    // time.
    const auto unique = Qt::UniqueConnection;
    connect(room, &ClassInterface::signal_ClassRoom_RefreshMember, this, &MainApapter::slot_classRoom_ReflashMember,
            unique);
    connect(room, &ClassInterface::signal_ClassRoom_ReqWheatData, this, &MainApapter::slot_classRoom_ReqWheatData,
            unique);
    connect(room, &ClassInterface::signal_ClassRoom_Exit, this, &MainApapter::slot_classRoom_close, unique);
    connect(room, &ClassInterface::signal_ClassRoom_SendText, this, &MainApapter::slot_classRoom_SendTextMsg, unique);
    connect(room, &ClassInterface::signal_ClassRoom_SendImage, this, &MainApapter::slot_classRoom_SendImage, unique);
    connect(room, &ClassInterface::signal_ClassRoom_SendSpecialText, this,
            &MainApapter::slot_classRoom_SendSpecialTextMsg, unique);
    connect(room, &ClassInterface::signal_ClassRoom_StartChat, this, &MainApapter::slot_classRoom_StartChat, unique);
    connect(room, &ClassInterface::signal_ClassRoom_ViewPersonData, this, &MainApapter::slot_classRoom_ShowPersonalData,
            unique);
    connect(room, &ClassInterface::signal_ClassRoom_ReloginChatRoom, this, &MainApapter::slot_classRoom_ReloginChatRoom,
            unique);
    connect(room, &ClassInterface::signal_ClassRoom_SetPlayerVolume, this, &MainApapter::slot_classroom_setPlayerVolume,
            unique);
    connect(room, &ClassInterface::signal_ClassRoom_SetPlayerVStatus, this,
            &MainApapter::slot_classroom_setPlayerVStatus, unique);
    connect(room, &ClassInterface::signal_ClassRoom_SetMicVolume, this, &MainApapter::slot_classroom_setMicVolume,
            unique);
    connect(room, &ClassInterface::signal_ClassRoom_SetMicVStatus, this, &MainApapter::slot_classroom_setMicVStatus,
            unique);
    connect(room, &ClassInterface::signal_ClassRoom_RefreshTXPlayer, this, &MainApapter::slot_classRoom_ClickRefish,
            unique);
    connect(room, &ClassInterface::signal_ClassRoom_SendFlower, this, &MainApapter::slot_classRoom_Flower, unique);
    connect(room, &ClassInterface::signal_ClassRoom_RaiseHand, this, &MainApapter::slot_classRoom_RaiseHand, unique);
    connect(room, &ClassInterface::signal_ClassRoom_StuDelOnWheat, this, &MainApapter::slot_classRoom_StudentDelOnWheat,
            unique);
    connect(room, &ClassInterface::signal_ClassRoom_OnWheatInvite, this, &MainApapter::slot_classRoom_StuOnWheatInvite,
            unique);
    connect(room, &ClassInterface::signal_ClassRoom_AddFriend, this, &MainApapter::slot_classRoom_TeacherAddFriend,
            unique);
}

void MainApapter::ClassRoomAdaDestruction()
{
    JLOG_TRACE("MainApapter::ClassRoomAdaDestruction End...");
    // Destory, never GetInstance: that would build a new classroom.
    ClassRoomManager::Destory();
}

// ---- entering -------------------------------------------------------------

void MainApapter::slot_HomeFrame_EnterClass(LessonWigetHelper::DetailCourseStruct &course, int chapterid)
{
    if (!enterSlot(__func__))
        return;
    ClassRoomAdaConstruction();
    JLOG_TRACE("EnterClassRoom courseId={}, classID={},chapterId ={}, ", course.course.courseId, course.course.classId,
               chapterid);
    const qint64 openClassId = classroom()->getClassRoomClassId();
    if (openClassId == qint64(course.course.courseId)) {
        // The same course, whatever the chapter: only to the front.
        classroom()->showClassRoomUI();
        return;
    }
    if (openClassId != 0) {
        const bool closeOpen = showTipWindow(tr("您已经在教室内，是否关闭之前的教室!"), 0);
        if (m_tornDown || !closeOpen)
            return;
        slot_classRoom_close();
    }
    classroom()->showClassRoomUI();
    // Only this request's result counts from now on; a refused request (no
    // worker free) leaves none to wait for.
    m_pUserCenterAdapter->DoGetLiveClassroomChatroomId(ownToken(), course.course.courseId, course.course.classId, false,
                                                       false, chapterid, &m_awaitedEntryRequest);

    YBClassRoomHelp::MySelfInfo self = classroom_records::mySelfInfo(*m_pUserSelf);
    classroom()->setClassRoomMySelfInfo(self);

    YBClassRoomHelp::MyClassInfo classInfo = classroom_records::myClassInfo(course);
    const int ended = course.course.endChapterNumber;
    if (ended >= 0 && ended + 1 < course.chapters.size()) {
        QString nextStart = course.chapters.at(ended + 1).startText;
        classroom()->setClassRoomNextChapterTimer(nextStart);
    }
    classroom()->setClassRoomClassInfo(classInfo);
}

// Whether the result of entry request `requestSerial` is to be applied: only
// the student's last request counts, and only while its classroom is open.
// Once taken, the request is awaited no more.
bool MainApapter::takeAwaitedEntryResult(quint64 requestSerial)
{
    if (requestSerial == 0 || requestSerial != m_awaitedEntryRequest) {
        JLOG_TRACE("the result of entry request {} while request {} is awaited; ignored", requestSerial,
                   m_awaitedEntryRequest);
        return false;
    }
    m_awaitedEntryRequest = 0;
    if (classroom()->getClassRoomClassId() == 0) {
        JLOG_TRACE("the result of entry request {} after its classroom was left; ignored", requestSerial);
        return false;
    }
    return true;
}

void MainApapter::slot_http_GetLiveClassroomChatroomIdFail(int errCode, std::string errMsg, std::string errMsgId,
                                                           quint64 requestSerial)
{
    if (!enterSlot(__func__))
        return;
    JLOG_ERROR(" Faild errCode={},errMsg={} msg_id={}", errCode, errMsg, errMsgId);
    if (!takeAwaitedEntryResult(requestSerial))
        return;
    m_pHomeFrame->setLessonWidgetErrorMsg(QString::fromStdString(errMsg));
    // A hand raised before this answer belongs to the class that failed: the
    // school hears it taken down, and no later class inherits it.
    applySeat(seat().classFailed());
    classroom()->Reset();
}

void MainApapter::slot_http_GetLiveClassroomChatroomIdSucc(NetGateHelper::User_Live_Classroom_Data data)
{
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE(" publishUser={} publishType={}", data.publishUser, int(data.publishType));
    JLOG_TRACE(" Succ chatroomId={} role={} permission={}", data.roomInfo.chatroomId, data.roomInfo.role,
               data.permission);
    if (!takeAwaitedEntryResult(data.requestSerial))
        return;
    const qint64 roomId = classroom_records::chatRoomIdFromText(data.roomInfo.chatroomId);
    if (classroom_records::accessExpired(data.permission)) {
        m_pHomeFrame->setLessonWidgetErrorMsg(tr("您的上课权限已到期，请联系班级老师"));
        applySeat(seat().classFailed());
        classroom()->Reset();
        return;
    }
    JLOG_TRACE("stUserLiveClassroomData.permission  = 0");
    classMediaSet(classroom_records::isSpectator(data.permission), data.mute);
    ClassRoomManager *room = classroom();
    room->setClassRoomId(roomId);
    // A hand raised before this answer is this class's.
    seat().openClass(roomId, seatClass(classroomRequestIds()));
    for (const NetGateHelper::TeachQuality_Info &supervisor : data.teachQualityInfo)
        room->addChatRoomManager(QString::fromStdString(supervisor.userId), YBClassRoomHelp::ROLE_SUPERVISOR);
    m_liveRoom = 0;
    showLessonState(data);
    if (m_tornDown) // the play's error box may have run the teardown
        return;
    applyRoomSettings(data);
    // The teacher's control events count from the accounts the school names
    // for this class, and from nobody else.
    if (m_pImAdapter != nullptr)
        m_pImAdapter->ChatRoom_SetPrivilegedAccounts(classroom_records::privilegedAccounts(data));
    IMEnterClassRoom(roomId, data.permission, false);

    const int scheduleId = room->GetIsPublicClass() ? -1 : room->getClasssScheduleId();
    m_pUserCenterAdapter->DoGetMsgFilterConfig(ownToken(), room->GetCourseID(), scheduleId);
}

void MainApapter::showLessonState(const NetGateHelper::User_Live_Classroom_Data &data)
{
    m_classTeacher = classroom_records::teacherData(data.teacherInfo);
    if (data.publishUser > 0 || int(data.publishType) > 0) {
        {
            // The entry's own answer, not one of the reads sent on a room's
            // entry.
            const QScopedValueRollback<bool> entryAnswer(m_entryAnswersPublishType, true);
            slot_http_GetPublishTypeFromServerSucc(data.publishType);
        }
        if (m_tornDown)
            return;
        YBClassRoomHelp::MyClassTeacherData teacher = m_classTeacher;
        classroom()->setClassRoomStartClass(QString::number(data.publishUser), teacher);
        m_liveRoom = classroom()->getClassRoomId();
        return;
    }
    if (data.chapterTime == 1)
        classroom()->setClassRoomLessonStatus(YBClassRoomHelp::COURSE_NOT_IN_CLASS_TIME);
    else if (data.chapterTime == 0)
        classroom()->setClassRoomLessonStatus(YBClassRoomHelp::COURSE_TEACHER_ABSENT);
}

void MainApapter::applyRoomSettings(const NetGateHelper::User_Live_Classroom_Data &data)
{
    ClassRoomManager *room = classroom();
    room->setClassRoomSendImageEnable(data.roomInfo.allowSendPicture);
    room->setClassRoomRaiseHandEnable(data.roomInfo.allowRaiseHand);
    room->setClassRoomSystemMsgEnable(data.roomInfo.allowShowSysNotice);
    QString unused1;
    QString unused2;
    QString announcement = QString::fromStdString(data.roomInfo.announcement);
    room->updateChatRoomAnnoucement(unused1, unused2, announcement);
    for (const NetGateHelper::Manager_Info &manager : data.managers) {
        YBClassRoomHelp::MyRoleType role;
        if (classroom_records::managerRole(manager.role, &role))
            room->addChatRoomManager(QString::number(manager.accid), role);
    }
    QString nextChapterTime = QString::fromStdString(data.nextChapter.timeText);
    room->setClassRoomNextChapterTimer(nextChapterTime);
    room->setSupervisionPhone(QString::fromStdString(data.supervisoryTelephone));
}

void MainApapter::classMediaSet(bool spectator, bool mute)
{
    SystemInformation *settings = SystemInformation::getInstance();
    if (spectator) {
        JLOG_TRACE("ClassRoomManager::GetInstance()->SetClassSpectre()");
        classroom()->setClassSpectre();
        settings->SpeackMute = false;
        settings->MicMute = false;
        settings->SpeakerVolume = 100;
        settings->MicVolume = 100;
        settings->WriteSysConfINI();
    }
    ClassRoomManager *room = classroom();
    room->showClassRoomUI();
    room->setChatRoomAllMemberMute(mute);
    const QScopedValueRollback<bool> applying(m_applyingMediaSettings, true);
    room->setClassRoomPlayerVolumeStatus(settings->SpeackMute);
    room->setClassRoomMicVolumeStatus(settings->MicMute);
    room->setClassRoomPlayerVolumeValue(settings->SpeakerVolume);
    room->setClassRoomMicVolumeValue(settings->MicVolume);
}

// ---- the chat room ----------------------------------------------------------

bool MainApapter::IMEnterClassRoom(qint64 roomId, int, bool showStatus)
{
    JLOG_TRACE("***START***");
    if (m_pImAdapter == nullptr)
        return false;
    m_pImAdapter->ChatRoom_setChatRoomEnterInfo(m_pUserSelf->nickname, m_pUserSelf->headImg, 0);
    const int code = m_pImAdapter->ChatRoom_Enter(roomId);
    switch (code) {
    case kEnterStarted:
        // Asked for, not entered: the classroom says that its chat room is
        // connecting until the room answers (also when the chat server does
        // not answer at all), and "connected" only once it has.
        if (m_pImAdapter->roomToEnterAfterExit() == roomId)
            JLOG_INFO("MainApapter::IMEnterClassRoom chatroomID={} waits for the exit of the room left", roomId);
        else
            JLOG_INFO("MainApapter::IMEnterClassRoom Execute ChatRoom_Enter Success showStatus={}", showStatus);
        showChatRoomConnecting();
        return true;
    case kAlreadyInRoom:
        m_chatRoomConnectingShown = false;
        classroom()->setChatRoomEntered(true);
        classroom()->setClassRoomReloginChatRoomStatus(true, true, tr("聊天室连接成功"));
        return true;
    case kImNotLoggedIn:
        // One login now; the room is entered when it has finished, and until
        // then the classroom says that its chat room is connecting.
        JLOG_ERROR("MainApapter::IMEnterClassRoom UnLogin");
        m_roomAwaitingImLogin = roomId;
        showChatRoomConnecting();
        m_pImAdapter->Login_DoLogin(std::to_string(m_pUserSelf->uid), m_pUserSelf->imPassword.toStdString());
        return false;
    default:
        return false;
    }
}

// The room that waited for the IM login, which waits no more: 0 when none
// did or its classroom is no longer the open one.
qint64 MainApapter::takeRoomAwaitingImLogin()
{
    const qint64 roomId = m_roomAwaitingImLogin;
    m_roomAwaitingImLogin = 0;
    if (roomId == 0)
        return 0;
    ClassRoomManager *room = classroom();
    if (room->getClassRoomClassId() == 0 || room->getClassRoomId() != roomId) {
        JLOG_TRACE("the chat room {} waited for the IM login, but its classroom was left", roomId);
        return 0;
    }
    return roomId;
}

// After the IM login: the room that waited for it.
void MainApapter::enterRoomAwaitingImLogin()
{
    const qint64 roomId = takeRoomAwaitingImLogin();
    if (roomId == 0)
        return;
    JLOG_TRACE("MainApapter::enterRoomAwaitingImLogin chatroomID={}", roomId);
    IMEnterClassRoom(roomId, 0, false);
}

// The IM login failed for good: the waiting classroom shows its drop-out
// page, whose reconnect button tries again.
void MainApapter::showRoomAwaitingImLoginLost()
{
    if (takeRoomAwaitingImLogin() != 0)
        showChatRoomDropOut(tr("很抱歉您已掉出聊天室，请尝试重连呦~"));
}

void MainApapter::slot_IM_ChatRoomBackCodeInfo(int code, std::string text)
{
    if (!enterSlot(__func__))
        return;
    // The bridge hands the code's text over in GBK; the log is UTF-8.
    JLOG_TRACE("MainApapter::slot_IM_ChatRoomBackCodeInfo error_code={} error={}", code, textFromGbk(text));
    m_IMResEnterSuccess = false;
    if (code == kEnterStarted) {
        m_roomLinkBackWithoutEntry = false;
        showChatRoomConnecting();
    } else if (code == kRoomConnected) {
        m_chatRoomConnectingShown = false;
        // Out of the room and in again, he could answer no invitation: the
        // school dropped it. Back on a link the server kept, it holds it.
        if (std::exchange(m_roomLinkBackWithoutEntry, false))
            seat().roomLinkBack();
        else
            applySeat(seat().roomEntered());
        classroom()->setChatRoomEntered(true);
        showOwnVoice();
        {
            const QScopedValueRollback<bool> entryReadsQueue(m_entryReadsQueue, true);
            classroom()->setClassRoomReloginChatRoomStatus(true, true, tr("聊天室连接成功"));
        }
        requestMemberPages();
        m_IMResEnterSuccess = true;
        // The room's events of the time before (not yet in, or the link
        // lost) are gone, whatever the client saw of them: the school's
        // queue says where the student is, and the school whether the class
        // goes on, has begun or is over. One read of each per entry.
        readOwnQueue();
        readClassState();
    } else if (code == kBannedFromRoom) {
        closeClassroomBanned();
    } else {
        showChatRoomEntryFailed(code);
    }
}

void MainApapter::slot_IM_EnterChatRoomErrCode(int error_code)
{
    if (!enterSlot(__func__))
        return;
    if (error_code == kBannedFromRoom)
        QTimer::singleShot(m_bannedNoticeDelayMs, this, &MainApapter::slot_STimeOut_EnterChatRoomErrCode);
    else if (error_code != kEnterRetried)
        showChatRoomEntryFailed(error_code);
}

void MainApapter::showChatRoomConnecting()
{
    classroom()->setChatRoomEntered(false);
    if (std::exchange(m_chatRoomConnectingShown, true))
        return;
    classroom()->setClassRoomReloginChatRoomStatus(true, false, tr("聊天室正在连接中..."));
}

void MainApapter::showChatRoomDropOut(const QString &hint)
{
    m_chatRoomConnectingShown = false;
    classroom()->setChatRoomEntered(false);
    classroom()->setChatRoomDisconnectHint(hint);
}

bool MainApapter::chatRoomOnItsWay() const
{
    if (m_pImAdapter == nullptr || classroom()->getClassRoomClassId() == 0)
        return false;
    return m_pImAdapter->wantedRoom() == classroom()->getClassRoomId();
}

void MainApapter::showOwnVoice()
{
    // The room's word at the entry is the truth: a mute set or lifted while
    // he was out of the room shows now. A room that mutes everyone mutes
    // him too; one that lets him speak holds no mute of any kind for him.
    if (m_pImAdapter == nullptr)
        return;
    ClassRoomManager *room = classroom();
    const bool muted = m_pImAdapter->ChatRoom_OwnMemberMuted();
    const bool allMuted = m_pImAdapter->ChatRoom_AllMembersMuted() || (muted && room->isAllMute());
    if (allMuted != room->isAllMute())
        room->setChatRoomAllMemberMute(allMuted);
    if (room->isMyselfMute() != (muted && !allMuted))
        room->setMyselfMute(muted && !allMuted);
}

void MainApapter::showChatRoomEntryFailed(int code)
{
    const QString hint = dropOutHint(code);
    if (!hint.isEmpty()) {
        showChatRoomDropOut(hint);
        return;
    }
    // A code without a text of its own ends the open class's entry, unless
    // it was the entry of a room being left while the bridge goes on to the
    // room this class wants. Not logged in (20001) does end it for now: the
    // room cannot be entered until the IM login is back, which the bridge
    // then does; meanwhile the reconnect may ask.
    if (classroom()->getClassRoomClassId() == 0)
        return;
    if (code != kImNotLoggedIn && m_pImAdapter->wantedRoom().has_value())
        return;
    showChatRoomDropOut(tr("很抱歉您已掉出聊天室，请尝试重连呦~"));
}

void MainApapter::slot_STimeOut_EnterChatRoomErrCode()
{
    if (!enterSlot(__func__))
        return;
    closeClassroomBanned();
}

void MainApapter::closeClassroomBanned()
{
    slot_classRoom_close();
    showTipWindow(tr("您被禁止进入聊天室，请联系管理员!!！"), 1);
}

void MainApapter::requestMemberPages()
{
    if (m_pImAdapter == nullptr)
        return;
    m_pImAdapter->ChatRoom_GetMembersOnlineAsync(0, kRegularMembers);
    m_pImAdapter->ChatRoom_GetMembersOnlineAsync(0, kTemporaryMembers);
}

void MainApapter::slot_http_ReqMsgFilterConfig(const NetGateHelper::RspMsgFilterConfig &rspInfo)
{
    if (!enterSlot(__func__))
        return;
    if (rspInfo.code != 0) {
        JLOG_TRACE("{}", rspInfo.msg);
        return;
    }
    m_msgFilterConfig = rspInfo;
    classroom()->SetSendMsgTime(classroom_records::sendInterval(m_msgFilterConfig, classroom()->GetIsPublicClass()));
}

void MainApapter::slot_classRoom_SendTextMsg(QString /*myuid*/, QString msg, QString &ex)
{
    if (!enterSlot(__func__) || !inChatRoomToSend())
        return;
    m_lastOutgoingMessageId = m_pImAdapter->ChatRoom_GetUUid();
    showOwnText(msg);
    const bool publicClass = classroom()->GetIsPublicClass();
    if (classroom_records::wireForm(m_msgFilterConfig, publicClass, msg) == classroom_records::WireForm::Plain) {
        m_pImAdapter->ChatRoom_SendTextMsg(msg.toStdString(), 0, m_lastOutgoingMessageId);
    } else if (ex == QLatin1String("1")) {
        m_pImAdapter->ChatRoom_SendFllowOneText(ex.toStdString(), m_lastOutgoingMessageId);
    } else {
        m_pImAdapter->ChatRoom_SendCustomText(msg.toStdString(), m_lastOutgoingMessageId);
    }
}

void MainApapter::slot_classRoom_SendSpecialTextMsg(QString /*myuid*/, QString msg, QMap<QString, QString> &extend,
                                                    QString &uuid, bool isAta)
{
    if (!enterSlot(__func__) || !inChatRoomToSend())
        return;
    m_lastOutgoingMessageId = m_pImAdapter->ChatRoom_GetUUid();
    uuid = QString::fromStdString(m_lastOutgoingMessageId);
    showOwnText(msg);
    m_pImAdapter->ChatRoom_SendSpecialTextMsg(msg.toStdString(), extend, isAta, 0, m_lastOutgoingMessageId);
}

bool MainApapter::inChatRoomToSend()
{
    // Outside the room the class wants (connecting, or dropped out) a text
    // would go nowhere, or into the room being left: it is neither sent nor
    // shown as sent. A room on its way is connecting, not lost.
    if (m_pImAdapter->wantedRoomEntered())
        return true;
    JLOG_ERROR("ClassRoomApapter: ChatRoom Not Enter...");
    if (chatRoomOnItsWay())
        showChatRoomConnecting();
    else
        showChatRoomDropOut(tr("很抱歉您已掉出聊天室，请尝试重连呦~"));
    return false;
}

void MainApapter::slot_IM_ChatRoomTextRefused(qint64 room_id, const std::string &client_msg_id, int error_code)
{
    if (!enterSlot(__func__))
        return;
    JLOG_ERROR("MainApapter::slot_IM_ChatRoomTextRefused room_id={} msg_id={} code={}", room_id, client_msg_id,
               error_code);
    if (room_id != classroom()->getClassRoomId())
        return;
    classroom()->setChatRoomTextRefused(QString::fromStdString(client_msg_id), error_code);
}

void MainApapter::showOwnText(const QString &text)
{
    YBClassRoomHelp::ChatRoomMessageInfo own =
        classroom_records::ownMessageInfo(*m_pUserSelf, QString::fromStdString(m_lastOutgoingMessageId));
    classroom()->setChatRoomText(0, own, text, QString());
}

void MainApapter::slot_classRoom_SendImage(QString /*myuid*/, QString path, QString /*ext*/)
{
    if (!enterSlot(__func__))
        return;
    if (m_pImAdapter->ChatRoom_SendImageMsg(path) == kRoomLeft)
        JLOG_ERROR("ClassRoomApapter: ChatRoom Not Enter...");
}

void MainApapter::slot_classRoom_SendFile(QString /*myuid*/, QString /*filePath*/, QString /*ext*/)
{
    if (!enterSlot(__func__))
        return;
    // Files are not sent to the classroom's chat room.
}

void MainApapter::slot_classRoom_ReloginChatRoom(qint64 chatroomID)
{
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE("MainApapter::slot_classRoom_ReloginChatRoom ReloginChatRoom chatroomID={}", chatroomID);
    IMEnterClassRoom(chatroomID, 0, true);
}

void MainApapter::slot_classRoom_ReflashMember()
{
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE("MainApapter::slot_classRoom_ReflashMember Being Called...m_IMResEnterSuccess={}", m_IMResEnterSuccess);
    if (m_IMResEnterSuccess)
        requestMemberPages();
    else
        showChatRoomDropOut(tr("很抱歉您已掉出聊天室，请尝试重连呦~"));
}

void MainApapter::slot_classRoom_TeacherAddFriend(QString uid)
{
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE("MainApapter::slot_classRoom_TeacherAddFriend TeacherAddFriend accid={}", uid.toStdString());
    m_pImAdapter->Friend_FriendAdd(uid.toStdString());
}

void MainApapter::slot_classRoom_FeedBack(QString title, QString coment)
{
    if (!enterSlot(__func__))
        return;
    m_pUserCenterAdapter->DoSuggest(title.toStdString(), coment.toStdString());
}

void MainApapter::slot_classRoom_Loved(bool /*loved*/)
{
    if (!enterSlot(__func__))
        return;
    // Nothing is connected to it and nothing follows from it.
}

// ---- leaving ------------------------------------------------------------------

void MainApapter::slot_classRoom_close()
{
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE("MainApapter::slot_classRoom_close Being Called...");
    leaveClass();
}

void MainApapter::leaveClass()
{
    const QScopedValueRollback<bool> leaving(m_leavingClass, true);
    markClassBeingLeft();
    // An invitation still open is answered while its class is open.
    classroom()->refuseOpenInvitation();
    // A raised hand or an accepted invitation belongs to the class left: the
    // school hears him off, and an agreement that arrives after a later entry
    // must not open the microphone.
    applySeat(seat().leaveClass(classroom()->isLinkWheat()));
    // The classroom left takes no entry result, not even when the same course
    // is entered again: that entry waits for its own request's.
    m_awaitedEntryRequest = 0;
    classroom()->Reset();
    StudentOutClassRoom();
}

void MainApapter::slot_classRoom_wantClose()
{
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE("MainApapter::slot_classRoom_wantClose Being Called...");
    const QScopedValueRollback<bool> leaving(m_leavingClass, true);
    markClassBeingLeft();
    classroom()->refuseOpenInvitation();
    applySeat(seat().leaveClass(classroom()->isLinkWheat()));
    JLOG_TRACE("MainApapter::slot_classRoom_wantClose stopPublish and resetParam Being Called...");
    requestStopPublish();
    if (m_pStreamResAdapter != nullptr)
        m_pStreamResAdapter->resetParam();
    leaveChatRoom();
    m_awaitedEntryRequest = 0;
    classroom()->Reset();
}

void MainApapter::leaveChatRoom()
{
    if (m_pImAdapter == nullptr)
        return;
    m_pImAdapter->ChatRoom_Exit();
    m_chatRoomConnectingShown = false; // the next class says it anew
    // The teacher and managers named for the class left stay until the next
    // class's answer names its own: until the exit is answered their events
    // (an invitation to refuse) still come from this room.
}

void MainApapter::StudentOutClassRoom()
{
    JLOG_TRACE("MainApapter:: StudentOutClassRoom");
    if (stopPublishOnLeave()) {
        // The play stops when the publish-stopped status arrives.
        JLOG_TRACE("MainApapter:: StudentOutClassRoom stopPublish Sucess");
    } else {
        JLOG_TRACE("MainApapter:: StudentOutClassRoom stopPlay");
        if (m_pStreamResAdapter != nullptr)
            m_pStreamResAdapter->stopPlay();
    }
    leaveChatRoom();
}

void MainApapter::StudentDisconnectFromAVRoom()
{
    JLOG_ERROR("START");
    if (stopPublishOnLeave()) {
        JLOG_ERROR("MainApapter::StudentDisconnectFromAVRoom stopPublish Sucess...");
    } else {
        JLOG_ERROR("MainApapter::StudentDisconnectFromAVRoom StudentOutClassRoom Being Called...");
        if (m_pStreamResAdapter != nullptr)
            m_pStreamResAdapter->disconnectFromAVRoomStopPlay();
    }
    leaveChatRoom();
}

void MainApapter::markClassBeingLeft()
{
    const qint64 room = classroom()->getClassRoomId();
    if (room != 0)
        m_classesBeingLeft.insert(room, classroomRequestIds());
}

QScopedValueRollback<bool> MainApapter::markOpenClassLeftUntilBoxCloses()
{
    return QScopedValueRollback<bool>(m_openClassBeingLeft, true);
}

std::optional<MainApapter::ClassroomRequestIds> MainApapter::classBeingLeft(qint64 roomId) const
{
    if (roomId == 0)
        return std::nullopt;
    // The classroom's own room, entered again after a class in it was left,
    // is being left only behind a road's box.
    if (roomId == classroom()->getClassRoomId() && !m_openClassBeingLeft)
        return std::nullopt;
    const auto left = m_classesBeingLeft.constFind(roomId);
    if (left == m_classesBeingLeft.constEnd())
        return std::nullopt;
    return *left;
}

void MainApapter::leaveMicrophoneAndRefuseInvitation()
{
    stopPublishOnLeave();
    // An open invitation is answered now, while its ids are the class's, and
    // no dialog stays over the box.
    classroom()->refuseOpenInvitation();
    // The school hears him off now, with the class's ids, before the box.
    applySeat(seat().leaveClass(classroom()->isLinkWheat()));
}

bool MainApapter::stopPublishOnLeave()
{
    if (requestStopPublish())
        m_stopPlayAfterPublish = true;
    // A publish stopped earlier (before a box) whose status has not come
    // yet: the play still waits for that status.
    return m_stopPlayAfterPublish;
}
