#pragma once

#include <lecture_hall/lecture_hall_export.h>
#include <lecture_hall/yb_class_room_help.h>

#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class ClassRoomData;
class ClassRoomUI;
class ClassRoomLeftUI;
class ClassRoomRightUI;

// The base of the classroom facade. It owns the classroom's data and window,
// keeps the classroom's flags, and turns what the student does in the window
// into requests to the main program: every request leaves as one of the
// signal_ClassRoom_* signals below. The window's panels call the protected
// do* operations through their owner pointer.
class LECTURE_HALL_EXPORT ClassInterface : public QObject
{
    Q_OBJECT
public:
    explicit ClassInterface(QObject *parent);
    ~ClassInterface() override;

    std::shared_ptr<ClassRoomData> getClassRoomDataPtr() { return m_pClassRoomData; }
    std::shared_ptr<ClassRoomUI> getClassRoomUIPtr() { return m_pClassRoomUI; }

    bool isMyselfMute() const { return m_bMyselfMute; }
    void setMyselfMute(bool mute);
    bool isAllMute() const { return m_bAllMute; }
    void setAllMute(bool mute);
    bool isLinkWheat() const { return m_bLinkWheat; }
    void setLinkWheat(bool on) { m_bLinkWheat = on; }
    bool isAllowSendImage() const { return m_bAllowSendImage; }
    void setAllowSendImage(bool allow) { m_bAllowSendImage = allow; }
    bool isAllowRaiseHand() const { return m_bAllowRaiseHand; }
    void setAllowRaiseHand(bool allow) { m_bAllowRaiseHand = allow; }
    bool isAllowSystemMsg() const { return m_bAllowSystemMsg; }
    void setAllowSystemMsg(bool allow) { m_bAllowSystemMsg = allow; }
    // Whether the class's chat room is entered, as the main program knows
    // it. While it is not (connecting, or lost), a typed message is not sent
    // and stays in the input box.
    bool isChatRoomEntered() const { return m_bChatRoomEntered; }
    void setChatRoomEntered(bool entered) { m_bChatRoomEntered = entered; }

signals:
    void signal_ClassRoom_RefreshMember();
    void signal_ClassRoom_ReqWheatData();
    void signal_ClassRoom_Exit();
    // myuid is empty; the receiver may write the new message id into uuid.
    void signal_ClassRoom_SendText(QString myuid, QString text, QString &uuid);
    void signal_ClassRoom_SendImage(QString myuid, QString img, QString ext = QString());
    void signal_ClassRoom_SendSpecialText(QString myuid, QString text, QMap<QString, QString> &extend, QString &uuid,
                                          bool isAta = true);
    void signal_ClassRoom_SetPlayerVolume(int pvol);
    void signal_ClassRoom_SetPlayerVStatus(bool muted);
    void signal_ClassRoom_SetMicVolume(int mvol);
    void signal_ClassRoom_SetMicVStatus(bool muted);
    void signal_ClassRoom_ViewPersonData(QString accid);
    void signal_ClassRoom_StartChat(const YBClassRoomHelp::ClassRoomMember &member);
    void signal_ClassRoom_ReloginChatRoom(qint64 chatroomid);
    void signal_ClassRoom_RaiseHand(QString accid);
    void signal_ClassRoom_StuDelOnWheat(QString accid);
    void signal_ClassRoom_AddFriend(QString uid);
    void signal_ClassRoom_SendFlower(QString accid);
    void signal_ClassRoom_OnWheatInvite(QString accid, bool isAgree);
    void signal_ClassRoom_RefreshTXPlayer();
    void signal_ClassRoom_SendMsgFiter(QString);

protected:
    friend class ClassRoomUI;
    friend class ClassRoomLeftUI;
    friend class ClassRoomRightUI;

    // The window's floating hint: kind 3 stays 5000 ms, kind 4 3000 ms, any
    // other 1500 ms.
    void setHintForm(const QString &text, int type);
    void doSendMsgFormUI(QString &text, QStringList &pictures, const QMap<QString, QString> &mentions);
    void doSendFlowerToTeacher();
    void doSendResponseOne();
    void doRaiseHand();
    void doReplyWheatInvite(bool agree);
    void doReLoginChatRoom();
    void doReflashMemberList();
    void doSearchMemberAsString(const QString &text);
    void doMemberListRightMouseClick(const QString &accid);
    void doWheatRightMouseClick(const QString &accid);
    void doShareWithQQ();
    void doShareWithWeChat();
    void doShareWithSina();
    void doShareWithZoom();

    std::shared_ptr<ClassRoomData> m_pClassRoomData;
    std::shared_ptr<ClassRoomUI> m_pClassRoomUI;
    bool m_bMyselfMute = false;
    bool m_bAllMute = false;
    bool m_bLinkWheat = false;
    bool m_bAllowSendImage = true;
    bool m_bAllowRaiseHand = false;
    bool m_bAllowSystemMsg = false;
    bool m_bChatRoomEntered = true;

private:
    class DataOwner;

    void fillChatMsg(YBClassRoomHelp::ChatRoomMsgStruct &msg, YBClassRoomHelp::MsgType type);
    void share(int shareType);

    // What the data object asks of its owner (room-wide mute, member count).
    std::unique_ptr<DataOwner> m_pDataOwner;
};
