#pragma once

#include "lecture_hall/yb_class_room_help.h"

#include <QMap>
#include <QModelIndex>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class Annoucement;
class AtaPrompt;
class ClassInterface;
class EmojiAdapter;
class PersonnelOperatForm;
class QAbstractItemModel;
class QMovie;
class QTimer;
class SnapTool;
struct ClassRoomRightForm;

// The right-hand column of the classroom window: the on-microphone panel on
// top, and a tab widget with the chat (list, drop-out and loading pages,
// action buttons, input) and the members (search, refresh, list). It never
// talks to the network or the IM service: every user action leaves through
// its owner's protected do* operations or signals.
class ClassRoomRightUI : public QWidget
{
    Q_OBJECT
public:
    // The waits of the side. Tests shorten them; the client keeps these.
    struct Intervals
    {
        int reconnectWatchdogMs = 18000;
        int flowerCoolDownMs = 5000;
        int refreshCoolDownMs = 18000;
        int sendCoolDownUnitMs = 1000; // one second of SetSendMsgTime
    };

    // How many rows the chat list keeps, and how near the bottom the list must
    // be for a row of someone else to scroll it.
    static constexpr int kTrimAbove = 200;
    static constexpr int kTrimTo = 100;
    static constexpr int kNearBottomPx = 24;
    static constexpr int kMaxTextLength = 500;
    static constexpr qint64 kMaxPictureBytes = 2097152;

    ClassRoomRightUI(ClassInterface *owner, QWidget *parent);
    ~ClassRoomRightUI() override;

    // Chat list and input.
    void addChatMsg(const YBClassRoomHelp::ChatRoomMsgStruct &msg, bool isMine);
    void addAtaChatMsg(const YBClassRoomHelp::ChatRoomMsgStruct &msg, const QMap<QString, QString> &extend,
                       const QString &rowId, bool mentionsMe);
    void showAtaPrompt(const QString &nick, QString text, const QString &rowId, bool picture);
    void DelRecallMsgInfo(const QString &messageId);
    // The own message the room refused keeps its row, marked as not sent.
    void markChatMsgRefused(const QString &messageId, const QString &why);
    void SetSendMsgTime(int seconds);
    void setMuteStatus(bool myselfMuted, bool allMuted);
    void updateAnnoucement(const QString &text);
    void insertInputText(const QString &text);
    void clearTextEdit();

    // Members and on-microphone list.
    void setOnLineNumber(const QString &count);
    void setMemberModel(QAbstractItemModel *model);
    void showMemberMenu(const YBClassRoomHelp::ClassRoomMember &member);
    void showWheatMenu(const YBClassRoomHelp::ClassRoomMember &member);
    void setRaiseHandEnable(bool on);
    void updateWheatEntry(const YBClassRoomHelp::WheatListStruct &entry);
    void clearWheatList();

    // Chat-room drop-out and reconnect.
    void setChatRoomDisconnectHint(const QString &text);
    void startReconnectIMTimer();
    void setReloginChatRoomStatus(const YBClassRoomHelp::ChatRoomMsgStruct &notice, bool ok, bool entered,
                                  const QString &text);
    void setChatRoomPage(int page);

    // The whole side.
    void setClassSpectre(bool spectator);
    void setTabSize(int width, int height);
    void Reset();

    // False (with its hint) for a spectator: the gate of every user action.
    bool checkClassMember();

    void setIntervals(const Intervals &intervals) { m_intervals = intervals; }
    const Intervals &intervals() const { return m_intervals; }
    // Where the picture button gets its file; the open-file dialog unless a
    // test puts another chooser here.
    void setPictureChooser(std::function<QString(QWidget *)> chooser);
    bool isSpectator() const { return isSpectre; }
    bool canSendNow() const { return sendEnabled; }
    const QMap<QString, QString> &mentions() const { return ataMap; }
    PersonnelOperatForm *lastMemberMenu() const { return memberMenu; }
    PersonnelOperatForm *lastWheatMenu() const { return wheatMenu; }
    AtaPrompt *mentionPrompt() const { return ataPrompt; }
    Annoucement *announcementBar() const { return annoucementBar; }
    QTimer *reconnectWatchdog() const { return reconnectTimer; }

    // Where a menu of size `menu` opens for the cursor at `cursor` on the
    // screen area `available`: below right of the cursor, left of it near the
    // right edge, else above it near the bottom edge; always inside the area.
    static QPoint memberMenuPosition(const QPoint &cursor, const QSize &menu, const QRect &available);

public slots:
    // Chat list and input.
    void slot_sendMsg();
    void slot_MyTextMaxLength();
    void slot_SendMsgTimeOut();
    void slot_showFaceForm(bool checked = false);
    void slot_FaceForm_imagePath(QString facePath);
    void slot_showScreenShutForm();
    void slot_SnapToolImagePath(QString imagePath);
    void slot_SnapTool_Cancle();
    void slot_showSelectImgWindow();
    void slot_PhotoLensPath(QString filePath);
    void slot_sendFlowerForTeacher();
    void slot_flowerTimeOut();
    void slot_sendStudentResponse();
    void slot_clearScreen();
    void slot_AtaPrompt_click(QString strUid);
    void slot_AtaPrompt_close();
    // Members and on-microphone list.
    void slot_searchOnLineUser(QString text);
    void slot_clearSearchContent();
    void slot_BtnReflashMember(bool checked = false);
    void slot_TimeOutBtnReflash();
    void slot_memberListDo(QModelIndex index);
    void slot_PersonnelOperatForm(int index);
    void slot_swithOnWheatList(bool status);
    void slot_InterfaceWheatOperatForm(YBClassRoomHelp::WheatListStruct &entry);
    void slot_RightWheatOperatForm(int index);
    void slot_raiseHand();
    // Chat-room reconnect.
    void slot_ReLoginChatRoom();
    void slot_ReLoginChatRoomTimer();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void initObjects();
    void initConnect();
    void initUI();
    void initFocusPolicy();
    void setSearchStatus(bool searching);
    void insertImageFile(const QString &path);
    void trimChatList();
    void appendChatRow(const YBClassRoomHelp::ChatRoomMsgStruct &msg, int idRole, const QString &id, bool isMine,
                       bool mentionsMe, bool scrollToBottom);
    void addWheatEntry(const YBClassRoomHelp::WheatListStruct &entry);
    void removeWheatEntry(const QString &accid);
    void popupMemberMenu();
    bool inputShowsPlaceholder() const;
    void sendHeldText();
    void hint(const QString &text, int kind);
    void showAtaPromptOnChatTab();
    void fitMemberListToTab();

    PersonnelOperatForm *wheatMenu = nullptr;
    PersonnelOperatForm *memberMenu = nullptr;
    Annoucement *annoucementBar = nullptr;
    AtaPrompt *ataPrompt = nullptr;
    // A mention the user has neither clicked nor closed yet: the prompt shows
    // whenever the chat tab is current.
    bool ataPromptPending = false;
    EmojiAdapter *emojiAdapter = nullptr;
    SnapTool *snapTool = nullptr;
    QTimer *reconnectTimer = nullptr;
    QTimer *flowerTimer = nullptr;
    QMovie *loadingMovie = nullptr;
    YBClassRoomHelp::ClassRoomMember selectedMember;
    YBClassRoomHelp::ClassRoomMember wheatMember;
    QTimer *sendTimer = nullptr;
    bool isSpectre = false;
    bool sendEnabled = true;
    bool sendOnEntry = false; // 发送 pressed while the room connected
    int sendIntervalSec = 0;
    std::unique_ptr<ClassRoomRightForm> ui;
    ClassInterface *classInterface;
    QMap<QString, QString> ataMap;

    QTimer *refreshTimer = nullptr;
    bool raiseHandOn = false; // the teacher allows raising the hand
    // The member list's heights as the form makes them, kept where its tab
    // has room for them.
    int m_memberAreaDesignHeight = 0;
    int m_memberListDesignHeight = 0;
    Intervals m_intervals;
    std::function<QString(QWidget *)> m_pictureChooser;
};
