/*
 * Turns classroom events into changes of the records and member list in m_pClassRoomData, of the
 * window behind m_pClassRoomUI, and of a few flags such as m_bLinkWheat. A handler updates the
 * record or flag it concerns, forwards the visible part to the window and often adds a notice row
 * through addNotice. isOwnAccount tells whether an event concerns the local student, which decides
 * between showing it, skipping it and changing his own state. Taking him off the mic and asking
 * for the queue again leave as signals. The object is a singleton, made by the first GetInstance
 * and ended by Destory.
 */
#include "lecture_hall/class_room_manager.h"

#include "UI/classroom_ui/class_room_ui.h"
#include "class_room_data.h"

#include <QUuid>

using namespace YBClassRoomHelp;

ClassRoomManager *ClassRoomManager::m_pClassRoomManager = nullptr;

// The singleton never has a Qt parent: only Destory deletes it.
ClassRoomManager::ClassRoomManager(QObject *)
    : ClassInterface(nullptr)
{}

ClassRoomManager::~ClassRoomManager() = default;

ClassRoomManager *ClassRoomManager::GetInstance()
{
    // A call after Destory builds a fresh instance; hasInstance asks without creating one.
    if (!m_pClassRoomManager)
        m_pClassRoomManager = new ClassRoomManager(nullptr);
    return m_pClassRoomManager;
}

bool ClassRoomManager::hasInstance()
{
    return m_pClassRoomManager != nullptr;
}

void ClassRoomManager::Destory()
{
    // Cleared first, so nothing reached from the destructor sees a half-gone
    // singleton.
    ClassRoomManager *manager = m_pClassRoomManager;
    m_pClassRoomManager = nullptr;
    delete manager;
}

void ClassRoomManager::Reset()
{
    // The refusal names the class being left, so it goes before the records
    // are emptied.
    refuseOpenInvitation();
    // Otherwise only an own queue entry with status 4 clears this flag. While it is set,
    // setClassRoomInviteOnWheat ignores invitations, so leaving it would block them in the next
    // class.
    m_bLinkWheat = false;
    m_pClassRoomUI->Reset();
    m_pClassRoomData->reset();
    // The mute flags are set apart from the records and need their own reset; otherwise
    // setChatRoomOneMemberIn would hand the old room-wide mute to arrivals in the next class.
    setAllMute(false);
    setMyselfMute(false);
    setChatRoomEntered(true);
}

void ClassRoomManager::showClassRoomUI()
{
    m_pClassRoomUI->showNormal();
    m_pClassRoomUI->activateWindow();
    m_pClassRoomUI->raise();
}

// ---- records and ids --------------------------------------------------------

void ClassRoomManager::setClassRoomMySelfInfo(MySelfInfo &info)
{
    m_pClassRoomData->setMySelfInfo(info);
}

void ClassRoomManager::setClassRoomClassInfo(MyClassInfo &info)
{
    const MyClassInfo record = info;
    m_pClassRoomUI->setClassRoomMainTeacher(record.mainTeacher);
    m_pClassRoomUI->setClassHintImageUrl(record.coverUrl);
    m_pClassRoomUI->setClassRoomChapter(record.currentChapter);
    // The period is added to the title only for a class that is not open and has a schedule, where
    // a scheduleId of -1 counts as having none. In the other cases the bare title is shown.
    const bool showPeriod = !record.isOpenClass && record.scheduleId != -1;
    m_pClassRoomUI->setClassRoomTitle(showPeriod ? tr("%1[%2期]").arg(record.title, record.period) : record.title);
    setClassRoomLessonStatus(COURSE_TEACHER_ABSENT);
    // Stored last: everything above still sees the previous class.
    m_pClassRoomData->setClassInfo(record);
}

void ClassRoomManager::setClassRoomId(qint64 chatRoomId)
{
    // getClassInfo returns a copy, so the changed record has to be stored again; the other fields
    // pass through as they were.
    MyClassInfo info = m_pClassRoomData->getClassInfo();
    info.chatRoomId = chatRoomId;
    m_pClassRoomData->setClassInfo(info);
}

void ClassRoomManager::setClassRoomClassId(qint64 classId)
{
    MyClassInfo info = m_pClassRoomData->getClassInfo();
    info.classId = classId;
    m_pClassRoomData->setClassInfo(info);
}

qint64 ClassRoomManager::getClassRoomId()
{
    return m_pClassRoomData->getClassInfo().chatRoomId;
}

qint64 ClassRoomManager::getClassRoomClassId()
{
    return m_pClassRoomData->getClassInfo().classId;
}

qint64 ClassRoomManager::GetCourseID()
{
    // The course id is the same classId that getClassRoomClassId returns.
    return m_pClassRoomData->getClassInfo().classId;
}

int ClassRoomManager::getClasssScheduleId()
{
    return m_pClassRoomData->getClassInfo().scheduleId;
}

bool ClassRoomManager::GetIsPublicClass()
{
    return m_pClassRoomData->getClassInfo().isOpenClass;
}

void ClassRoomManager::setClassRoomSystemMsgEnable(bool enable)
{
    setAllowSystemMsg(enable);
}

void ClassRoomManager::setSupervisionPhone(const QString &phone)
{
    m_pClassRoomUI->setSupervisionPhone(phone);
}

// ---- managers and members ---------------------------------------------------

void ClassRoomManager::addChatRoomManager(QString accid, MyRoleType role)
{
    m_pClassRoomData->addChatRoomManager(accid, role);
}

void ClassRoomManager::delChatRoomManager(QString accid)
{
    m_pClassRoomData->delChatRoomManager(accid);
}

bool ClassRoomManager::getIsManager(const QString &accid)
{
    return m_pClassRoomData->isManager(accid);
}

void ClassRoomManager::setChatRoomMemberListIn(QList<ClassRoomMember> &members)
{
    // Only a muted own entry matters here: a list that shows the student unmuted, or lacks him,
    // leaves his mute flag as it is.
    for (const ClassRoomMember &member : members) {
        if (member.muted && isOwnAccount(member.accid))
            setMyselfMute(true);
    }
    m_pClassRoomData->setMemberList(members);
}

void ClassRoomManager::setChatRoomOneMemberIn(ClassRoomMember &member)
{
    // The newcomer takes the room-wide mute from the flag, whatever the incoming record says. The
    // parameter is a reference, so the caller's record changes too.
    member.allMuted = isAllMute();
    m_pClassRoomData->addMember(member);
    if (isAllowSystemMsg())
        addNotice(tr("%1 进入教室").arg(member.nick));
    // A supervisor's arrival is always announced.
    if (member.role == ROLE_SUPERVISOR)
        addNotice(tr("课程监督人员 %1 进入教室").arg(member.nick));
}

void ClassRoomManager::setChatRoomMemberOut(QString &accid, QString &nick)
{
    m_pClassRoomData->removeMember(accid);
    // Departures stay silent in an open class even when system messages are allowed, unlike
    // arrivals.
    if (isAllowSystemMsg() && !GetIsPublicClass())
        addNotice(tr("%1 退出教室").arg(nick));
}

void ClassRoomManager::setChatRoomOneMemberMute(QString operatorAccid, QString operatorNick, QString targetAccid,
                                                QString targetNick, bool mute)
{
    m_pClassRoomData->setMemberMute(operatorAccid, operatorNick, targetAccid, targetNick, mute);
    const QString line = mute ? tr("%1 已被 %2 禁言").arg(targetNick, operatorNick)
                              : tr("%1 已被 %2 解除禁言").arg(targetNick, operatorNick);
    // The student's own mute also switches his flag and is announced in every kind of class;
    // someone else's is announced only outside open classes. Muting a classmate in an open class
    // therefore reaches the member data but adds no notice.
    if (isOwnAccount(targetAccid)) {
        setMyselfMute(mute);
        addNotice(line);
    } else if (!GetIsPublicClass()) {
        addNotice(line);
    }
}

void ClassRoomManager::setChatRoomAllMemberMute(bool mute)
{
    // This call covers the members already listed, while the flag set next is what
    // setChatRoomOneMemberIn hands to later arrivals. With only one of the two, early and late
    // members would differ.
    m_pClassRoomData->setAllMute(mute);
    setAllMute(mute);
    addNotice(mute ? tr("教室设置全体禁言") : tr("教室已被解除禁言"));
}

void ClassRoomManager::setChatRoomMemberAsFriend(QString accid, bool isFriend)
{
    m_pClassRoomData->setMemberFriend(accid, isFriend);
}

// ---- chat rows ----------------------------------------------------------------

namespace {

// A chat row of a received message: the sender header and the content.
ChatRoomMsgStruct rowFrom(const ChatRoomMessageInfo &info, MsgType type, const QString &content)
{
    ChatRoomMsgStruct row;
    row.accid = info.fromAccid;
    row.nick = info.fromNick;
    row.headIcon = info.fromHeadIcon;
    row.messageId = info.messageId;
    row.content = content;
    row.type = type;
    return row;
}

} // namespace

void ClassRoomManager::setChatRoomText(qint64, ChatRoomMessageInfo &info, const QString &text, const QString &)
{
    // Unlike pictures, mentions and flowers, the student's own texts are not skipped; isMine goes
    // along so that the window can tell them apart.
    m_pClassRoomUI->addChatMsg(rowFrom(info, MSG_TEXT, text), info.isMine);
}

void ClassRoomManager::setChatRoomImage(qint64, ChatRoomMessageInfo &info, const QString &url, const QString &ext)
{
    // Own pictures were shown when they were sent.
    if (isOwnAccount(info.fromAccid))
        return;
    // Picture rows carry no message id.
    ChatRoomMsgStruct row = rowFrom(info, MSG_PICTURE, url + ext);
    row.messageId.clear();
    m_pClassRoomUI->setChatRoomImage(row, url, 0);
}

void ClassRoomManager::setChatRoomSpecialText(qint64, ChatRoomMessageInfo &info, const QString &text,
                                              const QMap<QString, QString> &extend)
{
    // Own mention messages were shown when they were sent.
    if (isOwnAccount(info.fromAccid))
        return;
    // The keys of extend are account ids, the values are texts looked for in the message. If the
    // student is s1 and extend maps s1 to @Li, the message "@Li hello" shows the prompt and sets
    // mentionsMe, while "hello" still shows the prompt but leaves mentionsMe false.
    ChatRoomMsgStruct row = rowFrom(info, MSG_MENTION, text);
    row.extend = extend;
    // The prompt and the chat row get the same id, which ties the prompt to the message it speaks
    // of.
    const QString rowId = QUuid::createUuid().toString();

    bool mentionsMe = false;
    for (auto it = extend.cbegin(); it != extend.cend(); ++it) {
        if (isOwnAccount(it.key())) {
            m_pClassRoomUI->showAtaPrompt(info.fromNick, text, rowId);
            mentionsMe = text.contains(it.value());
            break;
        }
    }
    m_pClassRoomUI->addAtaChatMsg(row, extend, rowId, mentionsMe);
}

void ClassRoomManager::setChatRoomFlower(const QString &accid, const QString &nick, const QString &)
{
    // Own flowers were shown when they were sent.
    if (isOwnAccount(accid))
        return;
    ChatRoomMsgStruct row;
    row.accid = accid;
    row.nick = nick;
    row.content = tr("%1 送给老师").arg(nick);
    row.type = MSG_FLOWER;
    m_pClassRoomUI->addChatMsg(row, false);
}

void ClassRoomManager::DelRecallMsgInfo(qint64, QString studentId, QString messageId, QString)
{
    // A recall of an own message hides nothing.
    if (isOwnAccount(studentId))
        return;
    m_pClassRoomUI->DelRecallMsgInfo(messageId);
}

void ClassRoomManager::setChatRoomTextRefused(const QString &messageId, int code)
{
    constexpr int kForbidden = 403; // the room holds him muted
    m_pClassRoomUI->markChatMsgRefused(messageId, code == kForbidden ? tr("发送失败：您已被禁言") : tr("发送失败"));
}

void ClassRoomManager::SetSendMsgTime(int seconds)
{
    m_pClassRoomUI->SetSendMsgTime(seconds);
}

void ClassRoomManager::SetSendMsgSuccessFilter(QString)
{}

void ClassRoomManager::updateChatRoomAnnoucement(QString &, QString &, QString &text)
{
    m_pClassRoomUI->updateAnnoucement(text);
}

// ---- lesson state and video -------------------------------------------------

void ClassRoomManager::setClassRoomLessonStatus(CLASSROOMHINTCOURSE status)
{
    m_pClassRoomUI->setClassRoomLessonStatus(status);
}

void ClassRoomManager::setClassRoomTxStatus(PalyErrorCode kind, bool ok)
{
    // Publishing results (2, 3) do not change the lesson page.
    if (kind == PLAY_START)
        setClassRoomLessonStatus(ok ? COURSE_LOADING : COURSE_PLAY_FAILED);
    else if (kind == PLAY_STOP)
        setClassRoomLessonStatus(COURSE_TEACHER_ABSENT);
}

void ClassRoomManager::ClassRoomClassingStatusAFFPSuc()
{
    setClassRoomLessonStatus(COURSE_PLAYING);
}

void ClassRoomManager::setClassRoomStartClass(QString accid, MyClassTeacherData &teacher)
{
    // Works on a copy, so the caller's record keeps its own teacherAccid; the accid parameter is
    // the one that counts. The record is stored before the same account is made the live teacher.
    MyClassTeacherData record = teacher;
    record.teacherAccid = accid;
    m_pClassRoomData->setTeacherData(record);
    m_pClassRoomData->setTeacherLive(accid);
    setClassRoomLessonStatus(COURSE_LOADING);
    addNotice(tr("老师开始上课"));
}

void ClassRoomManager::setClassRoomOverCLass()
{
    // The lesson ends through the ordinary switches, so their effects come along: a student on the
    // mic is asked off it by signal, the room-wide mute is lifted, and three notices appear in
    // order, for the mic, the mute and the end of the lesson.
    setClassRoomRaiseHandEnable(false);
    setChatRoomAllMemberMute(false);
    setClassRoomLessonStatus(COURSE_TEACHER_ABSENT);
    m_pClassRoomData->resetTeacher();
    addNotice(tr("老师下课了"));
    m_pClassRoomUI->setClassRoomPlayQuality(10, 0.0f);
}

void ClassRoomManager::setClassRoomNextChapterTimer(QString &time)
{
    QString text;
    // A finished course wins over any given time. With the time "Monday" it still shows the
    // finished text; an unfinished course shows that time, or the text for nothing scheduled when
    // the time is empty.
    if (m_pClassRoomData->getClassInfo().isFinished)
        text = tr("已完结");
    else if (time.isEmpty())
        text = tr("该课程最近暂无直播安排");
    else
        text = tr("下一节直播课时为%1").arg(time);
    m_pClassRoomUI->setClassRoomNextChapterTimer(text);
}

void *ClassRoomManager::getChatRoomPlayerWinID()
{
    return m_pClassRoomUI->getChatRoomPlayerWinID();
}

void ClassRoomManager::setClassSpectre()
{
    m_pClassRoomUI->setClassSpectre(true);
}

void ClassRoomManager::setClassRoomPlayQuality(const int &fps, const float &lossRate)
{
    m_pClassRoomUI->setClassRoomPlayQuality(fps, lossRate);
}

void ClassRoomManager::setClassRoomPlayerVolumeStatus(bool on)
{
    m_pClassRoomUI->setClassRoomPlayerVolumeStatus(on);
}

void ClassRoomManager::setClassRoomPlayerVolumeValue(const int &volume)
{
    m_pClassRoomUI->setClassRoomPlayerVolumeValue(volume);
}

// The result is true whatever the window does with the value; the same holds for
// setClassRoomMicVolumeValue.
bool ClassRoomManager::setClassRoomMicVolumeStatus(bool on)
{
    m_pClassRoomUI->setClassRoomMicVolumeStatus(on);
    return true;
}

bool ClassRoomManager::setClassRoomMicVolumeValue(const int &volume)
{
    m_pClassRoomUI->setClassRoomMicVolumeValue(volume);
    return true;
}

// ---- raise hand and microphone ------------------------------------------------

void ClassRoomManager::setClassRoomRaiseHandEnable(bool allow)
{
    // Stored and shown before the signal below goes out, so a slot that handles it already finds
    // raising hands forbidden.
    m_bAllowRaiseHand = allow;
    m_pClassRoomUI->setRaiseHandEnable(allow);
    // The on-mic flag itself stays until the own on-mic entry ends.
    if (!allow && isLinkWheat())
        emit signal_ClassRoom_StuDelOnWheat(m_pClassRoomData->getMySelfInfo().accid);
    addNotice(allow ? tr("老师已允许连麦") : tr("老师已禁止连麦"));
}

void ClassRoomManager::setClassRoomSendImageEnable(bool allow)
{
    m_bAllowSendImage = allow;
    addNotice(allow ? tr("老师已允许发送图片") : tr("老师已禁止发送图片"));
}

void ClassRoomManager::setClassRoomInviteOnWheat(const QString &accid)
{
    // Without a given time the invitation starts with the full countdown.
    setClassRoomInviteOnWheat(accid, kInvitationCountdownSeconds);
}

void ClassRoomManager::setClassRoomInviteOnWheat(const QString &accid, int secondsLeft)
{
    // Ignored for other accounts and for a student already on the mic. The seconds are clamped: 0
    // or a negative number becomes 1, and anything above the full countdown becomes the full
    // countdown.
    if (isOwnAccount(accid) && !isLinkWheat())
        m_pClassRoomUI->setClassRoomInviteOnWheat(qBound(1, secondsLeft, kInvitationCountdownSeconds));
}

void ClassRoomManager::refuseOpenInvitation()
{
    m_pClassRoomUI->refuseOpenInvitation();
}

void ClassRoomManager::closeOpenInvitation()
{
    m_pClassRoomUI->closeOpenInvitation();
}

void ClassRoomManager::updateChatRoomOneRaiseHand(WheatListStruct entry)
{
    // Everyone's entry goes to the window; only the student's own goes on to change the state
    // below.
    m_pClassRoomUI->updateWheatEntry(entry);
    if (!isOwnAccount(entry.accid))
        return;
    // Starting off the mic, own entries with status 0, then 1, then 4 leave m_bLinkWheat false,
    // true and false. A status without a branch here, such as 2, changes neither the flag nor the
    // invitation.
    if (entry.status == 4) {
        m_bLinkWheat = false;
    } else if (entry.status == 0) {
        // His raised hand waits in the queue: it answers the invitation,
        // whose refusal would take his hand down.
        m_pClassRoomUI->closeOpenInvitation();
    } else if (entry.status == 1 || entry.status == 3) {
        m_bLinkWheat = true;
        // On the mic by whatever road (his raised hand agreed while the
        // invitation counted): the invitation has nothing left to ask, and
        // its countdown's refusal would take him off.
        m_pClassRoomUI->closeOpenInvitation();
    }
}

void ClassRoomManager::updateChatRoomRaiseHandList(QList<WheatListStruct> &entries)
{
    m_pClassRoomUI->updateChatRoomRaiseHandList(entries);
}

// ---- chat-room connection and hints -----------------------------------------

void ClassRoomManager::setChatRoomDisconnectHint(const QString &text)
{
    m_pClassRoomUI->setChatRoomDisconnectHint(text);
}

void ClassRoomManager::startClassReconnectIMTimer()
{
    m_pClassRoomUI->startReconnectIMTimer();
}

void ClassRoomManager::setClassRoomReloginChatRoomStatus(bool ok, bool entered, const QString &text)
{
    m_pClassRoomUI->setReloginChatRoomStatus(noticeRow(text), ok, entered, text);
    if (ok && entered) {
        // The queue shown may be outdated after a new entry into the room, so it is emptied and
        // asked for again. Emptying comes first: a directly connected slot may fill the list
        // during the emit, and clearing afterwards would wipe it.
        m_pClassRoomUI->clearWheatList();
        emit signal_ClassRoom_ReqWheatData();
    }
}

void ClassRoomManager::setClassRoomNetReconnectionHint(bool ok)
{
    m_pClassRoomUI->setClassRoomNetReconnectionHint(ok);
}

void ClassRoomManager::setClassRoomBreakNetHint()
{
    setHintForm(tr("当前网络状况不佳，您可以尝试退出教室重连"), 3);
}

void ClassRoomManager::setClassRoomRecError(QString text, CHATROOMEXITCODE code)
{
    m_pClassRoomUI->setClassRoomRecError(text, code);
}

// ---- helpers ------------------------------------------------------------------

ChatRoomMsgStruct ClassRoomManager::noticeRow(const QString &text)
{
    // Only content and type are filled in: a notice has no sender, and no message id by which it
    // could be recalled.
    ChatRoomMsgStruct row;
    row.content = text;
    row.type = MSG_NOTICE;
    return row;
}

void ClassRoomManager::addNotice(const QString &text)
{
    m_pClassRoomUI->addChatMsg(noticeRow(text), false);
}

bool ClassRoomManager::isOwnAccount(const QString &accid) const
{
    // Before the own record is known nobody is the own user; an empty sender
    // must not pass for the student.
    const QString own = m_pClassRoomData->getMySelfInfo().accid;
    return !own.isEmpty() && accid == own;
}
