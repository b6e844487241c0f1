#pragma once

#include <lecture_hall/yb_class_room_help.h>

#include <widget_kit/base_hint.h>
#include <widget_kit/base_tip_window.h>
#include <widget_kit/base_widget.h>

#include <QHash>
#include <QList>
#include <QMap>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>

class ActiveOnWheat;
class ClassInterface;
class ClassRoomLeftUI;
class ClassRoomRightUI;
class QAbstractItemModel;
class QCheckBox;
class QFrame;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QNetworkAccessManager;
class QNetworkReply;
class QPushButton;
class QWindow;

// The live classroom's window: a title bar of its own (class title, chapter,
// main teacher, stay on top, minimise, maximise, close) above the video side
// and the interaction side. Most operations relay a request of the classroom
// interface to one side; the window's own work is its frame (drag, its own
// maximised state, stay on top, close confirmation), the title texts, the
// floating hint, the on-mic invitation, and the picture downloads.
class ClassRoomUI : public BaseWidget
{
    Q_OBJECT
public:
    ClassRoomUI(ClassInterface *owner, QWidget *parent);
    ~ClassRoomUI() override;

    // Back to the start state when a class is left; hides the window.
    void Reset();
    void setClassSpectre(bool spectre);
    void setHintForm(QString text, int kind);
    void setClassRoomRecError(QString text, int code);
    void setClassRoomNetReconnectionHint(bool ok);
    void setClassRoomTitle(QString title);
    void setClassRoomChapter(QString chapter);
    void setClassRoomMainTeacher(QString name);
    void setClassHintImageUrl(const QString &url);
    void setChatRoomImage(const YBClassRoomHelp::ChatRoomMsgStruct &row, const QString &url, int = 0);
    void setClassRoomInviteOnWheat(int seconds);
    // The class is being left: an invitation still open is refused, as its
    // countdown would refuse it, and closed; the classroom is not brought
    // back to the front.
    void refuseOpenInvitation();
    // The student is on the mic by another road: an invitation still open
    // has nothing left to ask and closes unanswered.
    void closeOpenInvitation();
    void setOnLineNumber(int count);
    void updateChatRoomRaiseHandList(const QList<YBClassRoomHelp::WheatListStruct> &list);
    // The native window id of the player area, the video's render target.
    void *getChatRoomPlayerWinID();

    // To the video side.
    void setClassRoomLessonStatus(YBClassRoomHelp::CLASSROOMHINTCOURSE status);
    void setClassRoomNextChapterTimer(const QString &text);
    void setClassRoomMicVolumeStatus(bool muted);
    void setClassRoomMicVolumeValue(const int &value);
    void setClassRoomPlayerVolumeStatus(bool muted);
    void setClassRoomPlayerVolumeValue(const int &value);
    void setClassRoomPlayQuality(const int &fps, const float &lossRate);
    void setSupervisionPhone(const QString &phone);

    // To the interaction side.
    void addChatMsg(const YBClassRoomHelp::ChatRoomMsgStruct &msg, bool isMine);
    void addAtaChatMsg(const YBClassRoomHelp::ChatRoomMsgStruct &msg, const QMap<QString, QString> &mentions,
                       const QString &rowId, bool mentionsMe);
    void showAtaPrompt(const QString &nick, const QString &text, const QString &rowId);
    void DelRecallMsgInfo(const QString &messageId);
    void markChatMsgRefused(const QString &messageId, const QString &why);
    void SetSendMsgTime(int seconds);
    void setMuteStatus(bool myselfMuted, bool allMuted);
    void updateAnnoucement(const QString &text);
    void setMemberModel(QAbstractItemModel *model);
    void showMemberMenu(const YBClassRoomHelp::ClassRoomMember &member);
    void showWheatMenu(const YBClassRoomHelp::ClassRoomMember &member);
    void setRaiseHandEnable(bool enable);
    void updateWheatEntry(const YBClassRoomHelp::WheatListStruct &entry);
    void clearWheatList();
    void setChatRoomDisconnectHint(const QString &text);
    void startReconnectIMTimer();
    void setReloginChatRoomStatus(const YBClassRoomHelp::ChatRoomMsgStruct &row, bool ok, bool entered,
                                  const QString &text);

    // Leaves full screen if the video side shows it: whatever the classroom
    // shows the student from now on is seen.
    void leaveFullScreen();
    bool isVideoFullScreen() const { return m_bFullScreen; }
    ClassRoomLeftUI *leftUI() const { return m_pLeftUI; }
    ClassRoomRightUI *rightUI() const { return m_pRightUI; }
    // The hint shown last (null once the next one replaced it), with its
    // text and display time, for tests and the screenshots.
    BaseHint *hint() const { return m_pHint; }
    QString hintText() const { return m_hintText; }
    int hintDuration() const { return m_hintDuration; }
    bool isMaxStatus() const { return m_bMaxStatus; }
    QRect normalRect() const { return m_normalRect; }
    ActiveOnWheat *onWheatInvite() const { return m_pActiveOnWheat; }
    // The delay of the title labels' elision after a text change (500 ms).
    void setLabelAdjustDelay(int milliseconds) { m_labelAdjustDelay = milliseconds; }
    // How long a picture download may stall before it fails (30000 ms).
    void setDownloadTimeout(int milliseconds) { m_downloadTimeoutMs = milliseconds; }
    // How long a GIF chat picture's write may take (5000 ms).
    void setGifWriteTimeout(int milliseconds) { m_gifWriteTimeout = milliseconds; }
    // Downloads still in flight.
    int pendingDownloads() const { return m_networkManagers.size(); }

    // Where the title is elided: the whole title when its width is below
    // windowWidth - 148, else elided to windowWidth - 368.
    static QString titleText(const QFontMetrics &metrics, const QString &title, int windowWidth);
    // The course picture scaled for the hint card (260 x 166; at most 1040 x
    // 664 first).
    static QPixmap coverForCard(const QPixmap &picture);
    // The window's size (and smallest size) at a screen's interface scale on a
    // screen whose available area is `available` (empty: unknown).
    static QSize sizeForScreen(float scale, const QSize &available);

public slots:
    void slot_close();
    void slot_showMax(bool checked);
    void slot_showMin();
    void shot_showRightChatUI(bool show);
    void slot_windowStayTop(bool status);
    void slot_AdjustLabel();
    void slot_classRoom_Exit();
    void slot_agreeOnWheatInvite();
    void slot_refuseOnWheatInvite();
    void slot_replyFinished(QNetworkReply *replay);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void setupUi();
    void initUI();
    void initConnect();
    void initFocus();
    void adjustSizeToScreen();
    // The title bar and the side for a window `w` pixels wide.
    void layOutForWidth(int w);
    void showAndRaise();
    void showVideoFullScreen(bool fullScreen);
    bool isBoxOverFullScreen(QObject *shown) const;
    QWidget *openBoxToAnswer() const;
    void setLabelText(QLabel *label, const QString &text);
    void fitTitleToLabel();
    QNetworkAccessManager *downloadImage(const QString &url);
    void finishChatImage(QNetworkReply *reply, YBClassRoomHelp::ChatRoomMsgStruct row);
    void finishHintImage(QNetworkReply *reply);
    QString chatImagePath(const YBClassRoomHelp::ChatRoomMsgStruct &row) const;

    ClassRoomLeftUI *m_pLeftUI = nullptr;
    ClassRoomRightUI *m_pRightUI = nullptr;
    ClassInterface *m_pInterface = nullptr;
    QPointer<BaseHint> m_pHint;
    ActiveOnWheat *m_pActiveOnWheat = nullptr;
    bool m_bDragging = false;
    QPoint m_dragOffset;
    bool m_bMaxStatus = false;
    QRect m_normalRect;
    QPointer<BaseTipWindow> m_pTipWindow;
    QMap<QNetworkAccessManager *, YBClassRoomHelp::ChatRoomMsgStruct> m_chatImageReplies;
    QList<QNetworkAccessManager *> m_hintImageManagers;
    QList<QNetworkAccessManager *> m_networkManagers;

    QString m_hintText;
    int m_hintDuration = 0;
    int m_labelAdjustDelay = 500;
    // The whole texts of the title labels, which show them elided.
    QHash<const QLabel *, QString> m_fullLabelTexts;
    // The class title, and what its label shows where it has the room.
    QString m_classTitle;
    QString m_titleText;
    int m_gifWriteTimeout = 5000;
    int m_downloadTimeoutMs = 30000;
    bool m_bInnerShadow = false; // no compositor: the shadow is drawn inside
    bool m_bFullScreen = false;  // the video side alone fills the screen
    QRect m_fullScreenReturn;    // the window's geometry before full screen
    QSize m_fullScreenMinimum;   // and its least size
    // Pinned on X11: the stacking request is made again once the shown
    // window is mapped (Qt's map writes its window state without it).
    bool m_bKeepAboveOnExpose = false;
    QPointer<QWindow> m_pWatchedNative;

    QGridLayout *gridLayout_3 = nullptr;
    QWidget *widget_title = nullptr;
    QHBoxLayout *horizontalLayout_33 = nullptr;
    QHBoxLayout *horizontalLayout_3 = nullptr;
    QLabel *label_classname = nullptr;
    QFrame *line = nullptr;
    QLabel *label_course = nullptr;
    QFrame *line_2 = nullptr;
    QLabel *label_mainTeacher = nullptr;
    QLabel *label_className = nullptr;
    QCheckBox *checkBox_up = nullptr;
    QPushButton *pushButton_min = nullptr;
    QCheckBox *checkBox_max = nullptr;
    QPushButton *pushButton_close = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
};
