/*
 * Connects a chat-room bridge, a live-video object and the shared classroom manager so that one
 * lesson runs end to end. The constructor makes the connections, enterClass then fills the
 * classroom and joins the room, and from there signals drive the work: bridge events are converted
 * from std::string records to Qt ones and handed to the classroom, whose own requests go back to
 * the bridge or the video. Play and publish derive their room number from the id stored in the
 * classroom. Stopping both is a two-step exchange held together by m_stopPlayAfterPublish.
 */
#include "lesson_wiring.h"

#include <lecture_hall/class_room_manager.h>
#include <msg_bridge/msg_bridge.h>
#include <stream_resi/stream_resident.h>

#include <QJsonDocument>
#include <QJsonObject>

using namespace YBClassRoomHelp;

namespace {

QString text(const std::string &utf8)
{
    return QString::fromStdString(utf8);
}

// Role type 1 becomes a supervisor and any other value a student, so this never yields a teacher;
// enterClass registers the teacher's account as a manager instead. A member type of -1 means
// muted.
ClassRoomMember memberOf(const IM_help::ClassRoomMemberInfo &info)
{
    ClassRoomMember member;
    member.accid = text(info.accid);
    member.nick = text(info.nick);
    member.headIcon = text(info.headIcon);
    member.role = info.roleType == 1 ? ROLE_SUPERVISOR : ROLE_STUDENT;
    member.muted = info.memberType == -1;
    member.isFriend = info.isFriend;
    return member;
}

// With withMessageId false the messageId keeps its default, which is how picture messages are
// passed on.
ChatRoomMessageInfo senderOf(const MessageInfo &info, bool withMessageId = true)
{
    ChatRoomMessageInfo sender;
    sender.fromAccid = text(info.fromAccid);
    sender.fromNick = text(info.fromNick);
    sender.fromHeadIcon = text(info.fromHeadIcon);
    if (withMessageId)
        sender.messageId = text(info.messageId);
    return sender;
}

// The callers pass status 0 for a raised hand, 1 for a granted one and 4 for an ended one.
WheatListStruct wheatEntry(const std::string &accid, const std::string &nick, const std::string &head, int status)
{
    WheatListStruct entry;
    entry.accid = text(accid);
    entry.nickname = text(nick);
    entry.headIcon = text(head);
    entry.status = status;
    return entry;
}

// The live-video service numbers its rooms with 32 bits: a class's live room
// is the low 32 bits of its chat-room id. The chat room itself keeps the
// whole 64-bit id; only the video parameters take this number.
int liveRoomOf(qint64 chatRoomId)
{
    // The step through quint32 drops the high half and the cast to int keeps the remaining bits,
    // so large values turn negative: 4294967303 gives 7 and 3000000000 gives -1294967296.
    return static_cast<int>(static_cast<quint32>(chatRoomId));
}

} // namespace

LessonWiring::LessonWiring(MsgBridge &bridge, StreamResident &video, const Student &student)
    : m_bridge(bridge)
    , m_video(video)
    , m_classroom(ClassRoomManager::GetInstance())
    , m_student(student)
{
    // Connected before enterClass can join the room, so the events that joining sets off find
    // their handlers in place.
    connectChatRoom();
    connectClassroom();
    connectVideo();
}

LessonWiring::~LessonWiring() = default;

void LessonWiring::enterClass(MyClassInfo classInfo, const QString &teacherAccid)
{
    MySelfInfo self;
    self.accid = m_student.accid;
    self.nickname = m_student.nickname;
    m_classroom->setClassRoomMySelfInfo(self);
    m_classroom->showClassRoomUI();
    QString noNextLesson;
    m_classroom->setClassRoomNextChapterTimer(noNextLesson);
    m_classroom->setClassRoomClassInfo(classInfo);
    // startPlay and startPublish read this id back to derive the live room number.
    m_classroom->setClassRoomId(classInfo.chatRoomId);
    // Registered before ChatRoom_Enter because members arrive after it and memberOf gives none of
    // them the teacher role; MemberListItemModel applies its manager map while it appends a
    // member.
    m_classroom->addChatRoomManager(teacherAccid, ROLE_TEACHER);
    // Also set before entering, so that control messages are judged against this account from the
    // first one on.
    m_bridge.ChatRoom_SetPrivilegedAccounts({teacherAccid.toStdString()});
    m_bridge.ChatRoom_Enter(classInfo.chatRoomId);
}

void LessonWiring::leaveClass()
{
    // Asked while the classroom still holds the lesson's state, so before Reset. The signal only
    // passes the request on; the publish itself is ended by stopVideo.
    if (m_classroom->isLinkWheat())
        emit leaveMicRequested();
    m_classroom->Reset();
    stopVideo();
    m_bridge.ChatRoom_Exit();
}

void LessonWiring::connectChatRoom()
{
    MsgBridge *b = &m_bridge;
    // Handlers that need only the classroom capture this pointer by value and use it as their
    // context, so they last as long as the classroom and the sender. Handlers that touch members
    // of this object have it as their context and end with it.
    ClassRoomManager *c = m_classroom;

    // Entered (code 10): the online members, a page at a time.
    connect(b, &MsgBridge::signal_ChatRoomBackCodeInfo, this, [this](int code, std::string) {
        // Other codes are ignored here. The reply to this request arrives through
        // signal_ChatRoomMembers.
        if (code == 10)
            m_bridge.ChatRoom_GetMembersOnlineAsync(0, 1);
    });
    connect(b, &MsgBridge::signal_ChatRoomMembers, c, [c](qint64, const std::list<IM_help::ClassRoomMemberInfo> &page) {
        QList<ClassRoomMember> members;
        for (const IM_help::ClassRoomMemberInfo &info : page)
            members << memberOf(info);
        c->setChatRoomMemberListIn(members);
    });
    connect(b, &MsgBridge::signal_ChatRoomMemberIn, c, [c](IM_help::ClassRoomMemberInfo info) {
        ClassRoomMember member = memberOf(info);
        // The supervisor goes into the manager map first, so the map is complete when the member
        // is added.
        if (member.role == ROLE_SUPERVISOR)
            c->addChatRoomManager(member.accid, ROLE_SUPERVISOR);
        c->setChatRoomOneMemberIn(member);
    });
    connect(b, &MsgBridge::signal_ChatRoomMemberOut, c, [c](std::string uid, std::string nick) {
        QString accid = text(uid), name = text(nick);
        c->setChatRoomMemberOut(accid, name);
    });
    connect(b, &MsgBridge::signal_ChatRoomMemberMute, c,
            [c](std::string opId, std::string opNick, std::string targetId, std::string targetNick, bool mute) {
                c->setChatRoomOneMemberMute(text(opId), text(opNick), text(targetId), text(targetNick), mute);
            });

    // Shared by the three plain-text signals. The two that carry an extra trailing string go
    // through small adapters that drop it, and the room id is not used.
    const auto showText = [c](qint64, qint64 timeTag, const MessageInfo &info, const std::string &body) {
        ChatRoomMessageInfo sender = senderOf(info);
        c->setChatRoomText(timeTag, sender, text(body), QString());
    };
    connect(b, &MsgBridge::signal_ChatRoomRecivceText, c, showText);
    connect(b, &MsgBridge::signal_ChatRoomReceiveReaponseText, c,
            [showText](qint64 room, qint64 timeTag, const MessageInfo &info, const std::string &body,
                       const std::string &) { showText(room, timeTag, info, body); });
    connect(b, &MsgBridge::signal_ChatRoomReceiveNomalText, c,
            [showText](qint64 room, qint64 timeTag, const MessageInfo &info, const std::string &body,
                       const std::string &) { showText(room, timeTag, info, body); });
    connect(b, &MsgBridge::signal_ChatRoomRecivceSpecialText, c,
            [c](qint64, qint64 timeTag, const MessageInfo &info, const std::string &body,
                const QMap<QString, QString> &mentions) {
                ChatRoomMessageInfo sender = senderOf(info);
                c->setChatRoomSpecialText(timeTag, sender, text(body), mentions);
            });
    connect(b, &MsgBridge::signal_ChatRoomRecivceImage, c,
            [c](qint64, qint64 timeTag, const MessageInfo &info, const std::string &attachment) {
                // Text that is not valid JSON gives an empty object, hence an empty url. The
                // extension gets its dot only when it lacks one: "png" becomes ".png", ".png"
                // stays, and a missing one becomes ".".
                const QJsonObject picture = QJsonDocument::fromJson(QByteArray::fromStdString(attachment)).object();
                QString ext = picture.value(QStringLiteral("ext")).toString();
                if (!ext.startsWith(QLatin1Char('.')))
                    ext.prepend(QLatin1Char('.'));
                ChatRoomMessageInfo sender = senderOf(info, false);
                c->setChatRoomImage(timeTag, sender, picture.value(QStringLiteral("url")).toString(), ext);
            });
    connect(b, &MsgBridge::signal_ChatRoomRecivceFlower, c, [c](qint64, std::string accid, std::string nick) {
        c->setChatRoomFlower(text(accid), text(nick), QString());
    });
    connect(b, &MsgBridge::signal_ChatRoomReceiveDelRecallMsgInfo, c,
            [c](qint64 room, std::string student, std::string messageId, std::string teacher) {
                // A recall needs a room, a student and a message id; the teacher may be empty and
                // the call still goes through.
                if (room != 0 && !student.empty() && !messageId.empty())
                    c->DelRecallMsgInfo(room, text(student), text(messageId), text(teacher));
            });
    connect(b, &MsgBridge::signal_ChatRoomUpdateAnnoutcement, c,
            [c](qint64, std::string content, std::string, std::string) {
                QString none, announcement = text(content);
                c->updateChatRoomAnnoucement(none, none, announcement);
            });

    connect(b, &MsgBridge::signal_ChatRoomAllowSendPicture, c,
            [c](qint64, bool flag) { c->setClassRoomSendImageEnable(flag); });
    connect(b, &MsgBridge::signal_ChatRoomAllowRaiseHand, c,
            [c](qint64, bool flag) { c->setClassRoomRaiseHandEnable(flag); });
    connect(b, &MsgBridge::signal_ChatRoomAllowShowSysNotice, c,
            [c](qint64, bool flag) { c->setClassRoomSystemMsgEnable(flag); });
    connect(b, &MsgBridge::signal_RecivceRoomAllMemberMute, c,
            [c](qint64, bool mute) { c->setChatRoomAllMemberMute(mute); });

    connect(b, &MsgBridge::signal_ChatRoomClassStart, this,
            [this](qint64, qint64 teacherId, int publishType, qint64, std::string nick, std::string head) {
                MyClassTeacherData teacher;
                teacher.teacherPresent = true;
                // The event carries a number while accounts are strings, so 1001 becomes "1001".
                teacher.teacherAccid = QString::number(teacherId);
                teacher.teacherNick = text(nick);
                teacher.teacherHeadIcon = text(head);
                m_classroom->setClassRoomStartClass(teacher.teacherAccid, teacher);
                // A type of 0 or less starts the class without any play.
                if (publishType > 0)
                    startPlay(publishType);
            });
    connect(b, &MsgBridge::signal_ChatRoomClassOver, this, [this](qint64, qint64, bool) {
        // Ends the video but stays in the chat room, unlike leaveClass.
        stopVideo();
        m_classroom->setClassRoomOverCLass();
    });

    // The on-mic list: every event is one entry; the teacher's consent to the
    // own raised hand starts the microphone.
    connect(b, &MsgBridge::signal_ChatRoomRaiseHand, this,
            [this](qint64, std::string accid, std::string nick, std::string head) {
                m_classroom->updateChatRoomOneRaiseHand(wheatEntry(accid, nick, head, 0));
            });
    connect(b, &MsgBridge::signal_ChatRoomAgreeRaiseHand, this,
            [this](qint64, std::string accid, std::string nick, std::string head) {
                m_classroom->updateChatRoomOneRaiseHand(wheatEntry(accid, nick, head, 1));
                // Consent given to another student only updates the list; the microphone starts
                // for this student's own account alone.
                if (text(accid) == m_student.accid)
                    startPublish();
            });
    connect(b, &MsgBridge::signal_ChatRoomEndRaiseHand, this,
            [this](qint64, std::string accid, std::string nick, std::string head) {
                m_classroom->updateChatRoomOneRaiseHand(wheatEntry(accid, nick, head, 4));
            });
}

void LessonWiring::connectClassroom()
{
    ClassRoomManager *c = m_classroom;

    connect(c, &ClassInterface::signal_ClassRoom_SendText, this, [this](QString, QString body, QString &) {
        // The id is drawn before sending so that the local row and the outgoing message share it;
        // a recall names a message by its id.
        std::string messageId = m_bridge.ChatRoom_GetUUid();
        ChatRoomMessageInfo own;
        own.fromAccid = m_student.accid;
        own.fromNick = m_student.nickname;
        own.messageId = QString::fromStdString(messageId);
        own.isMine = true;
        // The own row is added without waiting for the send, with time tag 0.
        m_classroom->setChatRoomText(0, own, body, QString());
        m_bridge.ChatRoom_SendTextMsg(body.toStdString(), 0, messageId);
    });
    connect(c, &ClassInterface::signal_ClassRoom_SendImage, this,
            [this](QString, QString path, QString) { m_bridge.ChatRoom_SendImageMsg(path); });
    connect(c, &ClassInterface::signal_ClassRoom_RaiseHand, this, &LessonWiring::raiseHandRequested);
    connect(c, &ClassInterface::signal_ClassRoom_StuDelOnWheat, this, [this](QString) {
        emit leaveMicRequested();
        // Stops only the publish. m_stopPlayAfterPublish is not set here, so the stopped status
        // that follows does not end the play.
        m_video.stopPublish();
    });
    connect(c, &ClassInterface::signal_ClassRoom_Exit, this, &LessonWiring::leaveClass);
}

void LessonWiring::connectVideo()
{
    StreamResident *v = &m_video;
    ClassRoomManager *c = m_classroom;
    // The video driver reports from its own thread: queued onto this one.
    const auto queued = Qt::QueuedConnection;

    connect(
        v, &StreamResident::signal_StreamResident_StartPlayStatus, c,
        [c](qulonglong, int, bool ok) {
            // A start status can still be queued when the lesson is left; without a class id it is
            // dropped.
            if (c->getClassRoomClassId() != 0)
                c->setClassRoomTxStatus(PLAY_START, ok);
        },
        queued);
    connect(
        v, &StreamResident::signal_StreamResident_StopPlayStatus, c,
        [c](qulonglong, int, bool ok) { c->setClassRoomTxStatus(PLAY_STOP, ok); }, queued);
    connect(
        v, &StreamResident::signal_StreamResident_PlayFirstVideoFrameSuc, c,
        [c] { c->ClassRoomClassingStatusAFFPSuc(); }, queued);
    connect(
        v, &StreamResident::signal_StreamResident_StudentPlayQuality, c,
        [c](int fps, float loss) { c->setClassRoomPlayQuality(fps, loss); }, queued);
    connect(
        v, &StreamResident::signal_StreamResident_StudentPlayBreakoff, c, [c] { c->setClassRoomBreakNetHint(); },
        queued);
    connect(
        v, &StreamResident::signal_StreamResident_StopPublishStatus, this,
        [this](int, qulonglong, int, bool ok) {
            m_classroom->setClassRoomTxStatus(PUBLISH_STOP, ok);
            // Second half of stopVideo. The flag is cleared first so that one request stops the
            // play once, and the play is stopped whether or not ok is true.
            if (m_stopPlayAfterPublish) {
                m_stopPlayAfterPublish = false;
                m_video.stopPlay();
            }
        },
        queued);

    connect(c, &ClassInterface::signal_ClassRoom_SetPlayerVolume, this,
            [this](int volume) { m_video.setPlayerVolume(volume); });
    connect(c, &ClassInterface::signal_ClassRoom_SetMicVolume, this,
            [this](int volume) { m_video.setMicVolume(volume); });
}

// Fills exactly one of the two window fields with the classroom's player window: the camera's for
// type 1, the screen's for any other, which the caller limits to values above 0.
void LessonWiring::startPlay(int publishType)
{
    PlayParam play;
    play.classId = liveRoomOf(m_classroom->getClassRoomId());
    const auto window = reinterpret_cast<std::uintptr_t>(m_classroom->getChatRoomPlayerWinID());
    (publishType == 1 ? play.cameraWindow : play.screenWindow) = window;
    play.speakerVolume = 60;
    m_video.startPlay(play);
}

void LessonWiring::startPublish()
{
    // Uses the same derived room number as startPlay, so the student's sound goes to the room
    // being watched.
    PublishParam publish;
    publish.classId = liveRoomOf(m_classroom->getClassRoomId());
    publish.micVolume = 70;
    m_video.startPublish(5, publish);
}

// A running publish must end before the play may stop: the play then stops
// when the publish-stopped status arrives.
void LessonWiring::stopVideo()
{
    // True is taken to mean that a publish was running and a stopped status will follow, so the
    // play is left to that handler.
    if (m_video.stopPublish()) {
        // Setting this after the call is early enough: the status is delivered through a queued
        // connection and cannot run before this method returns to the event loop.
        m_stopPlayAfterPublish = true;
    } else {
        // Clearing the flag matters when an earlier stop is still waiting for its status: the play
        // ends now, and the late status does not stop it again.
        m_stopPlayAfterPublish = false;
        m_video.stopPlay();
    }
}
