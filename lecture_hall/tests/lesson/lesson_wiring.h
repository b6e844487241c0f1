#pragma once

// What the client wires for one class, and nothing more: the chat room
// (MsgBridge), the live video (StreamResident) and the classroom window
// (ClassRoomManager). Chat-room events become classroom calls, the classroom's
// requests become chat-room sends and video requests, and video statuses move
// the lesson page. Requests that go to the school's web API in the client
// (raising the hand, leaving the microphone) leave as this object's signals.

#include <lecture_hall/yb_class_room_help.h>

#include <QObject>
#include <QString>

class ClassRoomManager;
class MsgBridge;
class StreamResident;

class LessonWiring : public QObject
{
    Q_OBJECT

public:
    struct Student
    {
        QString accid;
        QString nickname;
    };

    // Uses the classroom manager of the moment; delete the wiring before
    // ClassRoomManager::Destory().
    LessonWiring(MsgBridge &bridge, StreamResident &video, const Student &student);
    ~LessonWiring() override;

    // Shows the classroom for the class and enters its chat room; the teacher's
    // IM account is the one whose control messages count.
    void enterClass(YBClassRoomHelp::MyClassInfo classInfo, const QString &teacherAccid);
    // What the confirmed close does: off the microphone, out of the video and
    // the chat room, the classroom reset.
    void leaveClass();

signals:
    void raiseHandRequested();
    void leaveMicRequested();

private:
    void connectChatRoom();
    void connectClassroom();
    void connectVideo();

    void startPlay(int publishType);
    void startPublish();
    void stopVideo();
    void onOwnWheatEvent(const std::string &accid, const std::string &nick, const std::string &head, int status);

    MsgBridge &m_bridge;
    StreamResident &m_video;
    ClassRoomManager *m_classroom;
    Student m_student;
    bool m_stopPlayAfterPublish = false;
};
