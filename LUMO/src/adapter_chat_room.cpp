// Events of the classroom's chat room: members, messages, the teacher's room
// switches, mute, announcements and the ways out of the room.

#include <lumo_shell/main_apapter.h>

#include <lecture_hall/class_room_manager.h>

#include <journal_core/journal_core.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QScopeGuard>
#include <QTimer>

using namespace YBClassRoomHelp;

namespace {

QString fromUtf8(const std::string &text)
{
    return QString::fromStdString(text);
}

// The role a manager entry of the chat-room info gives; false for a code that
// names no role the classroom knows.
bool managerRole(int code, MyRoleType &role)
{
    // role is written just for the known codes; on false the caller's value stays. For example
    // 5703 gives ROLE_TEACHER and 5702 ROLE_ASSISTANT.
    switch (code) {
    case 3000:
        role = ROLE_SUPERVISOR;
        return true;
    case 5701:
    case 5703:
    case 5704:
        role = ROLE_TEACHER;
        return true;
    case 5702:
        role = ROLE_ASSISTANT;
        return true;
    default:
        return false;
    }
}

} // namespace

// ---- conversions ------------------------------------------------------------

ClassRoomMember MainApapter::toClassRoomMember(const IM_help::ClassRoomMemberInfo &info)
{
    ClassRoomMember member;
    member.accid = fromUtf8(info.accid);
    member.nick = fromUtf8(info.nick);
    member.headIcon = fromUtf8(info.headIcon);
    // The bridge's role type separates supervisors (1) from everyone else. Teachers and assistants
    // therefore come out as ROLE_STUDENT here; their roles reach the classroom through
    // addChatRoomManager in slot_http_GetChatRoomInfoSucc.
    member.role = info.roleType == 1 ? ROLE_SUPERVISOR : ROLE_STUDENT;
    // The bridge marks a muted member with the member type -1.
    member.muted = info.memberType == -1;
    member.isFriend = info.isFriend;
    return member;
}

// Without withMessageId the sender's messageId stays at its default; the picture slot uses it that
// way, the text slots ask for the id.
ChatRoomMessageInfo MainApapter::toMessageSender(const MessageInfo &info, bool withMessageId)
{
    ChatRoomMessageInfo sender;
    sender.fromAccid = fromUtf8(info.fromAccid);
    sender.fromNick = fromUtf8(info.fromNick);
    sender.fromHeadIcon = fromUtf8(info.fromHeadIcon);
    if (withMessageId)
        sender.messageId = fromUtf8(info.messageId);
    return sender;
}

// Reads url and ext from the attachment's JSON. Text that is not a JSON object gives an empty
// object and so an empty url, without an error.
MainApapter::ChatPicture MainApapter::pictureOfAttachment(const std::string &attachment)
{
    const QJsonObject json = QJsonDocument::fromJson(QByteArray::fromStdString(attachment)).object();
    ChatPicture picture;
    picture.url = json.value(QStringLiteral("url")).toString();
    picture.ext = json.value(QStringLiteral("ext")).toString();
    // The extension always leaves with a leading dot: "png" becomes ".png", ".png" stays, and a
    // missing one becomes ".".
    if (!picture.ext.startsWith(QLatin1Char('.')))
        picture.ext.prepend(QLatin1Char('.'));
    return picture;
}

// Compares the account ids as UTF-8 bytes. Without a user object nobody is the own account, so the
// slots that ask treat the event as one about another member.
bool MainApapter::isOwnAccount(const std::string &accid) const
{
    return m_pUserSelf != nullptr && accid == m_pUserSelf->uidText.toUtf8().toStdString();
}

// Keeps late events of a room the user has left from changing the present classroom. Callers pass
// __func__ as eventName, so the log shows which event was dropped.
bool MainApapter::isCurrentRoom(qint64 roomId, const char *eventName) const
{
    const qint64 current = ClassRoomManager::GetInstance()->getClassRoomId();
    // Room 0 means that no class is open, so an event that names room 0 is refused even though the
    // two ids are equal.
    if (roomId == current && current != 0)
        return true;
    JLOG_TRACE("{} names room {} but the classroom is in room {}; ignored", eventName, roomId, current);
    return false;
}

// In an open class with the global filter on, short texts only from students
// the filter does not exempt.
bool MainApapter::isFilteredCustomText(const QString &senderAccid, const QString &text)
{
    ClassRoomManager *classroom = ClassRoomManager::GetInstance();
    // Four conditions must hold together: the filter is on, the class is open to the public, the
    // sender is not on the exemption list and is not a manager. If one fails, a text of any length
    // passes.
    const bool filteredSender = m_msgFilterConfig.openGlobalFilter && classroom->GetIsPublicClass() &&
                                !m_msgFilterConfig.accids.contains(senderAccid) &&
                                !classroom->getIsManager(senderAccid);
    // Despite its name, minMsgLength is the longest text that still passes: with 10, a text of 10
    // is shown and one of 11 is dropped. length() counts UTF-16 units, so many emoji count as two.
    return filteredSender && text.length() > m_msgFilterConfig.minMsgLength;
}

// ---- members ----------------------------------------------------------------

void MainApapter::slot_IM_ChatRoomMembers(qint64 room_id, const std::list<IM_help::ClassRoomMemberInfo> &infos)
{
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE("IM_ChatRoomMembers room_id={} ListSize={}", room_id, infos.size());
    QList<ClassRoomMember> members;
    for (const IM_help::ClassRoomMemberInfo &info : infos)
        members << toClassRoomMember(info);
    ClassRoomManager::GetInstance()->setChatRoomMemberListIn(members);
}

void MainApapter::slot_IM_ChatRoomMemberIn(IM_help::ClassRoomMemberInfo info)
{
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE("MainApapter::slot_IM_ChatRoomMemberIn accid ={}", info.accid);
    ClassRoomMember member = toClassRoomMember(info);
    ClassRoomManager *classroom = ClassRoomManager::GetInstance();
    // A supervisor is registered as a manager before the member is handed over, so the classroom
    // already knows the role when the entry arrives.
    if (member.role == ROLE_SUPERVISOR)
        classroom->addChatRoomManager(member.accid, ROLE_SUPERVISOR);
    classroom->setChatRoomOneMemberIn(member);
}

// Takes a member out of the classroom's list by account id and name, the same step
// slot_IM_ChatRoomMemberKicked uses when someone else is removed.
void MainApapter::slot_IM_ChatRoomMemberOut(std::string uid, std::string nick)
{
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE("MainApapter::slot_IM_ChatRoomMemberOut uid={},nick={}", uid, nick);
    QString accid = fromUtf8(uid);
    QString name = fromUtf8(nick);
    ClassRoomManager::GetInstance()->setChatRoomMemberOut(accid, name);
}

// Concerns one member and passes on who muted whom; a mute of the whole room comes through
// slot_IM_RecivceRoomAllMemberMute.
void MainApapter::slot_IM_ChatRoomMemberMute(std::string operate_id, std::string operate_nick, std::string target_id,
                                             std::string target_nick, bool is_mute)
{
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE("mMemberMute operate_id={},operate_nick={},target_id={},target_nick={},is_mute={}", operate_id,
               operate_nick, target_id, target_nick, is_mute);
    ClassRoomManager::GetInstance()->setChatRoomOneMemberMute(fromUtf8(operate_id), fromUtf8(operate_nick),
                                                              fromUtf8(target_id), fromUtf8(target_nick), is_mute);
}

// Reacts just when the own account is the target; changes for other members are dropped without a
// log line. Adding and lifting share the code EXIT_BLACKLIST and differ in the text alone, and
// this slot does not close the classroom.
void MainApapter::slot_IM_ChatRoomMemberAddBlack(std::string /*operate_id*/, std::string /*operate_nick*/,
                                                 std::string target_id, std::string /*target_nick*/, bool isAdd)
{
    if (!enterSlot(__func__))
        return;
    if (!isOwnAccount(target_id))
        return;
    const QString text = isAdd ? tr("您已被管理员设置成黑名单,请联系管理员！") : tr("您已被解除黑名单！");
    ClassRoomManager::GetInstance()->setClassRoomRecError(text, EXIT_BLACKLIST);
}

// For another member this is a plain departure from the list. For the own account the order
// counts: the classroom gets its error, the class is marked as being left, the microphone is given
// up, the box is shown, and the classroom closes last.
void MainApapter::slot_IM_ChatRoomMemberKicked(std::string /*operate_id*/, std::string /*operate_nick*/,
                                               std::string target_id, std::string target_nick)
{
    if (!enterSlot(__func__))
        return;
    if (!isOwnAccount(target_id)) {
        QString accid = fromUtf8(target_id);
        QString nick = fromUtf8(target_nick);
        ClassRoomManager::GetInstance()->setChatRoomMemberOut(accid, nick);
        return;
    }
    ClassRoomManager::GetInstance()->setClassRoomRecError(tr("您已被踢出聊天室！"), EXIT_KICKED);
    // The publish stops before the box, whose event loop runs the statuses
    // and the room's events that come in while it is open; the classroom
    // closes after it.
    markClassBeingLeft();
    // The result is held in a named variable so that it lives until the slot returns, through the
    // box and the closing below. Without the name it would be destroyed at the end of this
    // statement.
    const auto leaving = markOpenClassLeftUntilBoxCloses();
    leaveMicrophoneAndRefuseInvitation();
    showTipWindow(tr("您已被踢出聊天室，请退出重进!！！"), 1);
    // The box runs an event loop in which the adapter can be torn down; the classroom must not be
    // closed a second time from here after that.
    if (m_tornDown)
        return;
    slot_classRoom_close();
}

// ---- messages ---------------------------------------------------------------

void MainApapter::slot_IM_ChatRoomRecivceText(qint64 /*room_id*/, qint64 timetag, const MessageInfo &messageInfo,
                                              const std::string &text)
{
    if (!enterSlot(__func__))
        return;
    // The message id goes along because a later recall names its message by that id.
    ChatRoomMessageInfo sender = toMessageSender(messageInfo, true);
    ClassRoomManager::GetInstance()->setChatRoomText(timetag, sender, fromUtf8(text), QString());
}

// Custom texts are the ones that pass the open-class filter; the plain and the special texts go to
// the classroom without it. The event's time is not used, and the classroom gets 0 in its place.
void MainApapter::slot_IM_ChatRoomRecivceCustomText(qint64 /*room_id*/, qint64 /*timetag*/,
                                                    const MessageInfo &messageInfo, const std::string &text)
{
    if (!enterSlot(__func__))
        return;
    ChatRoomMessageInfo sender = toMessageSender(messageInfo, true);
    const QString body = fromUtf8(text);
    // A filtered text is dropped without a trace in the log or the classroom. The test needs the
    // converted sender and body, so it follows both conversions.
    if (isFilteredCustomText(sender.fromAccid, body))
        return;
    ClassRoomManager::GetInstance()->setChatRoomText(0, sender, body, QString());
}

// The extend map is handed on as it came, beside the text; its keys are not looked at here.
void MainApapter::slot_IM_ChatRoomRecivceSpecialText(qint64 /*room_id*/, qint64 timetag, const MessageInfo &messageInfo,
                                                     const std::string &text, const QMap<QString, QString> &extend)
{
    if (!enterSlot(__func__))
        return;
    ChatRoomMessageInfo sender = toMessageSender(messageInfo, true);
    ClassRoomManager::GetInstance()->setChatRoomSpecialText(timetag, sender, fromUtf8(text), extend);
}

void MainApapter::slot_IM_ChatRoomRecivceImage(qint64 /*room_id*/, qint64 timetag, const MessageInfo &messageInfo,
                                               const std::string &attachment)
{
    if (!enterSlot(__func__))
        return;
    const ChatPicture picture = pictureOfAttachment(attachment);
    // A picture's sender goes without a message id, unlike the senders of texts.
    ChatRoomMessageInfo sender = toMessageSender(messageInfo, false);
    ClassRoomManager::GetInstance()->setChatRoomImage(timetag, sender, picture.url, picture.ext);
}

void MainApapter::slot_IM_ChatRoomRecivceFlower(qint64 room_id, std::string accid, std::string nickname)
{
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE("MainApapter::slot_IM_ChatRoomRecivceFlower {} accid={}", room_id, accid);
    ClassRoomManager::GetInstance()->setChatRoomFlower(fromUtf8(accid), fromUtf8(nickname), QString());
}

// Removes a recalled message from the classroom. The room, the student and the message id must be
// present; the id of the teacher who recalled it may be empty and is passed on as it is.
void MainApapter::slot_IMChatRoomDelRecallMsgInfo(qint64 room_id, std::string student_id, std::string msg_id,
                                                  std::string operate_teacher_id)
{
    if (!enterSlot(__func__))
        return;
    // Room 0 would fail isCurrentRoom too; caught here, an incomplete event ends without the log
    // line about a foreign room.
    if (room_id == 0 || student_id.empty() || msg_id.empty())
        return;
    if (!isCurrentRoom(room_id, __func__))
        return;
    ClassRoomManager::GetInstance()->DelRecallMsgInfo(room_id, fromUtf8(student_id), fromUtf8(msg_id),
                                                      fromUtf8(operate_teacher_id));
}

// ---- the teacher's switches, mute and announcements ----------------------------

void MainApapter::slot_IM_ChatRoomAllowSendPicture(qint64 room_id, bool flag)
{
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE("IM ChatRoomAllowSendPicture room_id={} flag={}", room_id, flag);
    // The switch belongs to one room: an event from a room left a moment ago must not change what
    // the present class allows. The raise-hand, system-notice and mute-all slots keep the same
    // rule.
    if (isCurrentRoom(room_id, __func__))
        ClassRoomManager::GetInstance()->setClassRoomSendImageEnable(flag);
}

void MainApapter::slot_IM_ChatRoomAllowRaiseHand(qint64 room_id, bool flag)
{
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE("IM ChatRoomAllowRaiseHand room_id={} flag={}", room_id, flag);
    if (isCurrentRoom(room_id, __func__))
        ClassRoomManager::GetInstance()->setClassRoomRaiseHandEnable(flag);
}

void MainApapter::slot_IM_ChatRoomAllowShowSysNotice(qint64 room_id, bool flag)
{
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE("room_id={} flag={}", room_id, flag);
    if (isCurrentRoom(room_id, __func__))
        ClassRoomManager::GetInstance()->setClassRoomSystemMsgEnable(flag);
}

// The switch is logged and has no further effect, which is why the room is not compared here.
void MainApapter::slot_IM_ChatRoomAllowJoinQQGroup(qint64 room_id, bool flag)
{
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE("AllowJoinQQGroup room_id={} flag={}", room_id, flag);
}

// The room's own word on the mute of all members. The answers to the mute requests below set the
// same classroom state, so whichever arrives last decides.
void MainApapter::slot_IM_RecivceRoomAllMemberMute(qint64 room_id, bool isMute)
{
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE("IM_RecivceRoomAllMemberMute room_id={} isMute={}", room_id, isMute);
    if (isCurrentRoom(room_id, __func__))
        ClassRoomManager::GetInstance()->setChatRoomAllMemberMute(isMute);
}

// The answer carries no room id, so the state goes to whichever classroom is open when it arrives.
void MainApapter::slot_http_ActivateMuteSucc()
{
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE("All Mute successful Classroom");
    ClassRoomManager::GetInstance()->setChatRoomAllMemberMute(true);
}

void MainApapter::slot_http_ActivateMuteFail(int errCode, std::string errMsg, std::string errMsgId)
{
    if (!enterSlot(__func__))
        return;
    JLOG_ERROR(" errCode={},errMsg={} msg_id={}", errCode, errMsg, errMsgId);
    ClassRoomManager *classroom = ClassRoomManager::GetInstance();
    classroom->setClassRoomRecError(tr("教室全体禁言操作失败"), EXIT_REQUEST_RESULT);
    // The mute did not take effect, so the classroom is put back to unmuted after the error has
    // been reported.
    classroom->setChatRoomAllMemberMute(false);
}

void MainApapter::slot_http_CancelMuteSucc()
{
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE(" Cancel All Mute successful Classroom");
    ClassRoomManager::GetInstance()->setChatRoomAllMemberMute(false);
}

void MainApapter::slot_http_CancelMuteFail(int errCode, std::string errMsg, std::string errMsgId)
{
    if (!enterSlot(__func__))
        return;
    JLOG_ERROR(" Cancel All Mute Faild errCode={},errMsg={} msg_id={}", errCode, errMsg, errMsgId);
    ClassRoomManager *classroom = ClassRoomManager::GetInstance();
    classroom->setClassRoomRecError(tr("取消教室全体禁言失败"), EXIT_REQUEST_RESULT);
    // The mirror of the failed mute: when lifting fails the room is still muted, so the state goes
    // back to true and not to false.
    classroom->setChatRoomAllMemberMute(true);
}

void MainApapter::slot_IM_ChatRoomUpdateAnnoutcement(qint64 room_id, std::string content, std::string accid,
                                                     std::string /*nickname*/)
{
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE("MainApapter::slot_IM_ChatRoomUpdateAnnoutcement room_id={} notiy={} accid={}", room_id, content, accid);
    if (!isCurrentRoom(room_id, __func__))
        return;
    // The first two arguments of updateChatRoomAnnoucement stay empty, since the event is used for
    // its text alone; the author's account id goes no further than the log.
    QString none;
    QString announcement = fromUtf8(content);
    ClassRoomManager::GetInstance()->updateChatRoomAnnoucement(none, none, announcement);
}

// A success travels through the same call as the errors and is told apart by its code. The new
// text is not set here; slot_IM_ChatRoomUpdateAnnoutcement does that when the room's event brings
// it.
void MainApapter::slot_http_ModifyChatroomAnnouncementSucc()
{
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE(" Succ from Usercenter");
    ClassRoomManager::GetInstance()->setClassRoomRecError(tr("公告修改成功"), EXIT_ANNOUNCEMENT_CHANGED);
}

void MainApapter::slot_http_ModifyChatroomAnnouncementFailed(int errCode, std::string errMsg, std::string errMsgId)
{
    if (!enterSlot(__func__))
        return;
    JLOG_ERROR(" errCode={},errMsg={} msg_id={}", errCode, errMsg, errMsgId);
    // EXIT_REQUEST_RESULT is also the code of the failed mute requests: a request went wrong, but
    // the user stays in the room.
    ClassRoomManager::GetInstance()->setClassRoomRecError(tr("公告修改失败"), EXIT_REQUEST_RESULT);
}

// Fills the classroom with the room's announcement and then its managers. This is where teachers
// and assistants get their roles, which the member events do not carry.
void MainApapter::slot_http_GetChatRoomInfoSucc(NetGateHelper::ChatRoom_Info stUserBaseData)
{
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE(" Sucess courseId={}", stUserBaseData.courseId);
    ClassRoomManager *classroom = ClassRoomManager::GetInstance();
    QString none;
    QString announcement = fromUtf8(stUserBaseData.announcement);
    classroom->updateChatRoomAnnoucement(none, none, announcement);
    for (const NetGateHelper::Manager_Info &manager : stUserBaseData.managers) {
        MyRoleType role = ROLE_STUDENT;
        // An unknown code skips that one manager and goes on with the next, so the ROLE_STUDENT
        // set above does not reach addChatRoomManager.
        if (!managerRole(manager.role, role)) {
            JLOG_TRACE("manager {} has the unknown role {}; not added", manager.accid, manager.role);
            continue;
        }
        // The id is a number here but text in the chat events, so 1001 is registered as "1001" to
        // match a sender's account id.
        classroom->addChatRoomManager(QString::number(manager.accid), role);
    }
}

// Just logged: the announcement and the managers the classroom already holds stay as they are.
void MainApapter::slot_http_GetChatRoomInfoFailed(int errCode, std::string errMsg, std::string errMsgId)
{
    if (!enterSlot(__func__))
        return;
    JLOG_ERROR("MainAdapter::slot_http_GetChatRoomInfoFailed GetChatRoomInfoFailed Faild from Usercenter "
               "errCode={},errMsg={} msg_id={}",
               errCode, errMsg, errMsgId);
}

// ---- leaving the room and the connection ----------------------------------------

void MainApapter::slot_IM_ChatRoomExit(qint64 room_id, nim_chatroom::NIMChatRoomExitReason reason)
{
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE("MainApapter::slot_IM_ChatRoomExit ChatRoomExitReason room_id={}  Reason={}", room_id, int(reason));
    // Whatever the reason, the room has no more to say: a class left in it
    // (by the road below too) is no longer being left once this answer has
    // been handled.
    const auto exitCompleted = qScopeGuard([this, room_id] { m_classesBeingLeft.remove(room_id); });
    // Returning here still runs the guard above, so the exit of an earlier room clears its entry
    // even when the classroom has moved on to another one.
    if (!isCurrentRoom(room_id, __func__))
        return;
    switch (reason) {
    case nim_chatroom::kNIMChatRoomExitReasonRoomInvalid:
        // The classroom is told the reason and is not closed by this slot, unlike in the two kick
        // cases below.
        ClassRoomManager::GetInstance()->setClassRoomRecError(tr("聊天室已经被解散,请重新进入!!！"),
                                                              EXIT_ROOM_DISSOLVED);
        break;
    case nim_chatroom::kNIMChatRoomExitReasonKickOutByManager:
        // Here the classroom closes before the box opens, the reverse of
        // slot_IM_ChatRoomMemberKicked. Closing can tear the adapter down, hence the test before
        // the box.
        slot_classRoom_close();
        if (!m_tornDown)
            showTipWindow(tr("您已被管理员踢出,请重新进入!!！"), 1);
        break;
    case nim_chatroom::kNIMChatRoomExitReasonKickOutMultiSpot:
        slot_classRoom_close();
        if (!m_tornDown)
            showTipWindow(tr("您的账号已经从其他端登录,请重新进入教室!!！"), 1);
        break;
    case nim_chatroom::kNIMChatRoomExitReasonIllegalState:
        ClassRoomManager::GetInstance()->setClassRoomRecError(tr("您已掉出聊天室,请重新进入!!！"), EXIT_DROPPED);
        // Called directly as a plain method, so the lost room gets the same treatment as a lost
        // connection: shown as connecting when the room is on its way back, as dropped out
        // otherwise.
        slot_IM_DisconnectCallback();
        break;
    // The remaining exit reasons need no message; the guard's clean-up still runs for them.
    default:
        break;
    }
}

// Reached from the IM service and from slot_IM_ChatRoomExit. It changes what the classroom shows
// and neither closes it nor opens a connection.
void MainApapter::slot_IM_DisconnectCallback()
{
    if (!enterSlot(__func__))
        return;
    JLOG_ERROR("IM DisconnectCallback");
    // The IM service enters the class's room again by itself once the link
    // is back: until then the room is connecting, not lost.
    if (chatRoomOnItsWay())
        showChatRoomConnecting();
    else
        showChatRoomDropOut(tr("很抱歉您已掉出聊天室，请尝试重连呦~"));
}

// Ends the class in the classroom when the service reports that it ran past two hours. Both the
// room and the course must match, since a notice meant for another class would otherwise end this
// one.
void MainApapter::slot_IM_ChatRoomMoreThanTwoHours(qint64 room_id, qint64 courseId)
{
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE("IM_ChatRoomMoreThanTwoHours room_id={} courseId={}", room_id, courseId);
    if (!isCurrentRoom(room_id, __func__))
        return;
    // The notice names its class by the id the classroom requests carry.
    ClassRoomManager *classroom = ClassRoomManager::GetInstance();
    // The cast cuts the classroom's 64-bit id to the int range, while courseId is compared in
    // full. An id within the int range is unchanged; 4294967301 (2^32 + 5) would become 5.
    const qint64 openCourse = static_cast<int>(classroom->getClassRoomClassId());
    if (courseId != openCourse) {
        JLOG_TRACE("the two-hour notice names course {} but the classroom holds course {}; ignored", courseId,
                   openCourse);
        return;
    }
    classroom->setClassRoomOverCLass();
}

// ---- slots that only log ------------------------------------------------------

void MainApapter::slot_IM_LinkCondition(qint64 room_id, IM_help::NIMChatRoomLinkCondition condition)
{
    if (!enterSlot(__func__))
        return;
    JLOG_ERROR("MainApapter::slot_IM_LinkCondition IM ChatRoom LinkCondition={}", int(condition));
    // The link under the class's room is gone and the IM service enters it
    // again: the classroom says the room is connecting meanwhile.
    if (condition == IM_help::kNIMChatRoomLinkConditionDeadAndRetry &&
        room_id == ClassRoomManager::GetInstance()->getClassRoomId() && chatRoomOnItsWay())
        showChatRoomConnecting();
    // A link back without a new entry is followed at once, in this turn of
    // the event loop, by the bridge's "in the room"; a link back that the
    // entry's own answer follows later is not.
    if (condition == IM_help::kNIMChatRoomLinkConditionAlive &&
        room_id == ClassRoomManager::GetInstance()->getClassRoomId()) {
        // Valid for the present turn of the event loop. An "in the room" report handled before
        // control returns to the loop finds it true; a later one finds it false.
        m_roomLinkBackWithoutEntry = true;
        // A zero timer fires once control is back in the event loop, after the calls now in
        // progress. With this as its context, the timer is dropped if the adapter is destroyed
        // first.
        QTimer::singleShot(0, this, [this] { m_roomLinkBackWithoutEntry = false; });
    }
}

// The number is logged and not shown; the classroom's member list is fed by the member events
// instead.
void MainApapter::slot_IM_ChatRoomOnlineNumber(int count)
{
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE("MainApapter::slot_IM_ChatRoomOnlineNumber count={}", count);
}

void MainApapter::slot_IM_ChatRoominfoChanged()
{
    if (!enterSlot(__func__))
        return;
}

// The result of the IM service's text filter, which the client never starts.
void MainApapter::slot_IM_MessageFilterBack(int /*ret*/, std::string & /*text*/, bool /*status*/)
{
    // text is a reference to the caller's string, and it is left unchanged.
    if (!enterSlot(__func__))
        return;
}
