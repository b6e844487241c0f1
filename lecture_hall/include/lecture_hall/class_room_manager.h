#pragma once

// The one object through which the main program drives the live classroom.
//
// A process-wide singleton: the first GetInstance() creates it together with
// the classroom's data and its hidden window; Reset() empties and hides the
// window between classes; Destory() deletes everything, and the next
// GetInstance() builds a new, empty classroom whose signals must be connected
// again. Every operation runs on the GUI thread, stores what it is given,
// composes the texts the student sees and hands the result to the window. The
// student's requests leave through the signals of ClassInterface.

#include <lecture_hall/class_interface.h>
#include <lecture_hall/lecture_hall_export.h>
#include <lecture_hall/yb_class_room_help.h>

#include <QList>
#include <QMap>
#include <QString>

class LECTURE_HALL_EXPORT ClassRoomManager : public ClassInterface
{
    Q_OBJECT

public:
    // ---- life cycle ---------------------------------------------------------
    static ClassRoomManager *GetInstance();
    // Whether GetInstance has built the classroom (and Destory not deleted
    // it), for a caller that must not build one.
    static bool hasInstance();
    static void Destory();
    // Leaving a class: an open invitation refused (with the class's ids,
    // before anything is reset), on-mic flag off, window reset and hidden,
    // fresh records and an empty member list, both mute flags off. The allow
    // flags stay.
    void Reset();
    void showClassRoomUI();

    // ---- records and ids ----------------------------------------------------
    void setClassRoomMySelfInfo(YBClassRoomHelp::MySelfInfo &info);
    void setClassRoomClassInfo(YBClassRoomHelp::MyClassInfo &info);
    void setClassRoomId(qint64 chatRoomId);
    void setClassRoomClassId(qint64 classId);
    qint64 getClassRoomId();
    qint64 getClassRoomClassId();
    qint64 GetCourseID();
    int getClasssScheduleId();
    bool GetIsPublicClass();
    // Join and leave lines in the chat on or off.
    void setClassRoomSystemMsgEnable(bool enable);
    void setSupervisionPhone(const QString &phone);

    // ---- managers and members -----------------------------------------------
    void addChatRoomManager(QString accid, YBClassRoomHelp::MyRoleType role);
    void delChatRoomManager(QString accid);
    bool getIsManager(const QString &accid);
    void setChatRoomMemberListIn(QList<YBClassRoomHelp::ClassRoomMember> &members);
    void setChatRoomOneMemberIn(YBClassRoomHelp::ClassRoomMember &member);
    void setChatRoomMemberOut(QString &accid, QString &nick);
    void setChatRoomOneMemberMute(QString operatorAccid, QString operatorNick, QString targetAccid, QString targetNick,
                                  bool mute);
    void setChatRoomAllMemberMute(bool mute);
    void setChatRoomMemberAsFriend(QString accid, bool isFriend);

    // ---- chat rows ------------------------------------------------------------
    void setChatRoomText(qint64 timeTag, YBClassRoomHelp::ChatRoomMessageInfo &info, const QString &text,
                         const QString &ext);
    void setChatRoomImage(qint64 timeTag, YBClassRoomHelp::ChatRoomMessageInfo &info, const QString &url,
                          const QString &ext);
    void setChatRoomSpecialText(qint64 timeTag, YBClassRoomHelp::ChatRoomMessageInfo &info, const QString &text,
                                const QMap<QString, QString> &extend);
    void setChatRoomFlower(const QString &accid, const QString &nick, const QString &unused);
    void DelRecallMsgInfo(qint64 roomId, QString studentId, QString messageId, QString operatorId);
    // An own text the chat room refused (its send answered with `code`):
    // its row stays, marked as not sent.
    void setChatRoomTextRefused(const QString &messageId, int code);
    void SetSendMsgTime(int seconds);
    void SetSendMsgSuccessFilter(QString filter);
    void updateChatRoomAnnoucement(QString &unused1, QString &unused2, QString &text);

    // ---- lesson state and video -----------------------------------------------
    void setClassRoomLessonStatus(YBClassRoomHelp::CLASSROOMHINTCOURSE status);
    void setClassRoomTxStatus(YBClassRoomHelp::PalyErrorCode kind, bool ok);
    // The first video frame was shown.
    void ClassRoomClassingStatusAFFPSuc();
    void setClassRoomStartClass(QString accid, YBClassRoomHelp::MyClassTeacherData &teacher);
    void setClassRoomOverCLass();
    void setClassRoomNextChapterTimer(QString &time);
    // The native window id of the player area, into which the video is drawn.
    void *getChatRoomPlayerWinID();
    void setClassSpectre();
    void setClassRoomPlayQuality(const int &fps, const float &lossRate);
    void setClassRoomPlayerVolumeStatus(bool on);
    void setClassRoomPlayerVolumeValue(const int &volume);
    bool setClassRoomMicVolumeStatus(bool on);
    bool setClassRoomMicVolumeValue(const int &volume);

    // ---- raise hand and microphone --------------------------------------------
    void setClassRoomRaiseHandEnable(bool allow);
    void setClassRoomSendImageEnable(bool allow);
    // Shows the invitation dialog for the student, unless he is on the mic
    // already: the refusal it may send would take him off.
    void setClassRoomInviteOnWheat(const QString &accid);
    // The same for an invitation heard a while ago: its countdown shows what
    // is left of its time (at most the whole countdown).
    void setClassRoomInviteOnWheat(const QString &accid, int secondsLeft);
    static constexpr int kInvitationCountdownSeconds = 15;
    // A road that leaves the class (or ends it) answers an invitation still
    // open: refused through signal_ClassRoom_OnWheatInvite, as its countdown
    // would, and closed, without bringing the classroom back.
    void refuseOpenInvitation();
    // Closes an open invitation without an answer: the student's raised hand
    // or his place on the mic answers it.
    void closeOpenInvitation();
    void updateChatRoomOneRaiseHand(YBClassRoomHelp::WheatListStruct entry);
    void updateChatRoomRaiseHandList(QList<YBClassRoomHelp::WheatListStruct> &entries);

    // ---- chat-room connection and hints ---------------------------------------
    void setChatRoomDisconnectHint(const QString &text);
    void startClassReconnectIMTimer();
    void setClassRoomReloginChatRoomStatus(bool ok, bool entered, const QString &text);
    void setClassRoomNetReconnectionHint(bool ok);
    void setClassRoomBreakNetHint();
    void setClassRoomRecError(QString text, YBClassRoomHelp::CHATROOMEXITCODE code);

private:
    explicit ClassRoomManager(QObject *parent = nullptr);
    ~ClassRoomManager() override;

    // A system line in the chat.
    static YBClassRoomHelp::ChatRoomMsgStruct noticeRow(const QString &text);
    void addNotice(const QString &text);
    bool isOwnAccount(const QString &accid) const;

    static ClassRoomManager *m_pClassRoomManager;
};
