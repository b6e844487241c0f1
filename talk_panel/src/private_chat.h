#pragma once

#include <talk_panel/chat_interface_help.h>

#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <cstdint>

class BaseHint;
class EmojiAdapter;
class MyTextEdit;
class QCheckBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QMovie;
class QNetworkReply;
class QPushButton;
class QStackedWidget;
class QTimer;
class QVBoxLayout;
class SnapTool;

// One conversation of the conversation window: the partner's name, the
// message list (received bubbles left, own bubbles right, time lines between
// them), the more-history area, the tool row (emoji, capture, picture file),
// the input and the send button. It never talks to the IM service: what it
// sends and the history it wants leave as signals; received messages, send
// results and history come in as calls.
class PrivateChat : public QWidget
{
    Q_OBJECT
public:
    // Role of the message list's items (order keys are in chatListItem's).
    enum Role {
        SenderRole = Qt::UserRole + 1,
        NickRole = Qt::UserRole + 2,
        TimeRole = Qt::UserRole + 3,
        TypeRole = Qt::UserRole + 4,
        UuidRole = Qt::UserRole + 5,
        OrderRole = Qt::UserRole + 6,
    };
    static constexpr int kMaxLength = 800;
    // The list holds at most this many rows, time lines counted.
    static constexpr int kMaxRows = 51;

    explicit PrivateChat(QWidget *parent);
    ~PrivateChat() override;

    void setChatObjectInfo(ChatInterfaceHelp::UserInfo partner);
    void setMyUserInfo(ChatInterfaceHelp::UserInfo own);
    void setSingleMode(bool single);
    void setChatMinimumHeight(int height);
    // A window its screen keeps lower than its design gives up `pixels` of
    // its pages' smallest height, so that the input and 发送 stay inside it.
    void setHeightShortfall(int pixels);
    bool setBrokenNetStatus(bool broken);
    bool receiveFriendInfoChange(ChatInterfaceHelp::UserInfo info);
    bool receiveFriendRemarkChange(QString imAccount, QString remark);
    bool receiveMySelfInfoNick(QString nick);
    bool setSendHotKeyStatus(bool enterSends);
    bool setSnapToolHotKey(QString key);
    bool receiveSecretlyText(qint64 time, QString senderAccount, QString nick, QString avatarUrl, QString text,
                             QString ext);
    bool receiveSecretlyImage(qint64 time, QString senderAccount, QString nick, QString avatarUrl, QString url,
                              QString ext);
    bool receiveHistoryMsg(QString userID, QList<ChatInterfaceHelp::ChatRoomMsgStruct> msgs);
    bool receiveMsgSendStatus(QString uuid, int status, qint64 time);
    void hideFaceForm();

    // Puts a picture file into the input (refused above 2 MiB).
    void insertPictureFile(const QString &path);

    ChatInterfaceHelp::UserInfo partnerInfo() const { return partner; }
    QListWidget *messageList() const { return listWidget; }

    // The text of a time line: "9:05" today (when timeOnlyToday), else
    // "今天 9:05", "昨天 9:05" or "2017-3-5 9:05". t in seconds or, above
    // 1,000,999,999,999, milliseconds; 0 or less gives empty text.
    static QString timeLineText(qint64 t, bool timeOnlyToday);
    static QString timeLineText(qint64 t, bool timeOnlyToday, const QDateTime &now);

    // How long a history request waits (3000 ms); tests shorten it.
    void setHistoryTimeoutForTesting(int milliseconds);

signals:
    void signal_ShowMinSize();
    void signal_CloseChainterface();
    void signal_SendText(QString reveiverID, QString reveiverNick, QString reveiverIcon, QString text, QString uuid);
    void signal_SendText(QString reveiverID, QString reveiverNick, QString reveiverIcon, QString text, QString uuid,
                         QString ext);
    void signal_SendIMG(QString reveiverID, QString reveiverNick, QString reveiverIcon, QString IMG, QString uuid);
    void signal_SendIMG(QString reveiverID, QString reveiverNick, QString reveiverIcon, QString IMG, QString uuid,
                        QString ext);
    void signal_GetMoreHistoryMsg(QString userID, int count, int64_t timeflag);
    void signal_ReportMainHisChatFailed(QString receiverID, QString receiverNick, QString receiverIcon, QString content,
                                        int type);

public slots:
    void slot_sendMsg();
    void slot_showMaxSize(bool);
    void slot_showFaceForm(bool);
    void slot_FaceForm_imagePath(QString facePath);
    void slot_showScreenShutForm();
    void slot_SnapToolImagePath(QString path);
    void slot_SnapTool_Cancle();
    void slot_showSelectImgWindow();
    void replyOtherFinished(QNetworkReply *);
    void slot_scrollBarValueChange(int value);
    void slot_requestMoreHistory();
    void slot_getHisTimeOut();
    void slot_reportMainHisChatFailed(QString senderID, QString content, int type, QString uuid);
    void slot_sendIMG(QString receiveID, QString senderNick, QString senderIcon, QString img, QString uuid);
    void slot_sendIMG(QString receiveID, QString senderNick, QString senderIcon, QString img, QString uuid,
                      QString ext);
    void slot_sendText(QString receiveID, QString senderNick, QString senderIcon, QString text, QString uuid);
    void slot_sendText(QString receiveID, QString senderNick, QString senderIcon, QString text, QString uuid,
                       QString ext);
    void slot_maxLength();
    void slot_PhotoLensPath(QString filePath);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    int m_chatMinimumHeight = -1;
    int m_heightShortfall = 0;
    void setupUi();
    void addChatMsg(ChatInterfaceHelp::ChatRoomMsgStruct m, bool history);
    void addMessageRow(ChatInterfaceHelp::ChatRoomMsgStruct m, bool history);
    void insertTimeLine(qint64 last, qint64 time, qint64 key, bool onlyNearBottom);
    void removeRow(int row);
    void letRowsGo(bool fromBottom);
    void returnToNewest();
    qint64 topMessageKey() const;
    bool listCountsAsAtTop() const;
    void offerOlderAtTop();
    void scrollToBottomIfNear();
    void showHint(const QString &text);
    void showSizeWarning(const QString &text);
    void clearInput();
    void clearPlaceholderInput();
    bool showsMessage(const ChatInterfaceHelp::ChatRoomMsgStruct &m) const;
    QString lastRowUuid() const;
    static QString newUuid();

    ChatInterfaceHelp::UserInfo partner;
    ChatInterfaceHelp::UserInfo own;
    QPointer<BaseHint> hint;
    EmojiAdapter *emoji = nullptr;
    SnapTool *snapTool = nullptr;
    QMovie *historyMovie = nullptr;
    QTimer *historyTimer = nullptr;
    qint64 lastTimeLineTime = 0;
    qint64 historyKey = 0;
    qint64 liveKey = 0;
    bool enterSends = true;
    bool netBroken = false;
    bool historyOffered = true;
    // Whether a page added to a full list let the newest rows go, so that
    // the list no longer ends with the newest messages.
    bool newestLetGo = false;
    // The latest page asked for: the key of the top message row it was
    // asked from (kNoRow when the list showed none), and whether its answer
    // is still to come. Before the first request the only answer awaited is
    // the opening page the window asks for, once.
    bool openingAwaited = true;
    bool pageAwaited = false;
    qint64 askingRowKey = 0;
    // Whether a page that went in came short of what was asked: the list
    // shows the conversation's first message, and nothing older exists.
    bool startShown = false;
    int faceX = 0;
    int faceY = 0;

    QGridLayout *gridLayout = nullptr;
    QVBoxLayout *verticalLayout_3 = nullptr;
    QWidget *widget_title = nullptr;
    QHBoxLayout *horizontalLayout_7 = nullptr;
    QLabel *label_nick = nullptr;
    QWidget *widget_tool = nullptr;
    QHBoxLayout *horizontalLayout_4 = nullptr;
    QPushButton *pushButton_min_2 = nullptr;
    QPushButton *pushButton_min = nullptr;
    QCheckBox *checkBox_max = nullptr;
    QPushButton *pushButton_close = nullptr;
    QWidget *widget_chat = nullptr;
    QVBoxLayout *verticalLayout_6 = nullptr;
    QWidget *widget_chatContent = nullptr;
    QGridLayout *gridLayout_5 = nullptr;
    QWidget *widget_moreHistory = nullptr;
    QGridLayout *gridLayout_2 = nullptr;
    QStackedWidget *moreHistory = nullptr;
    QPushButton *pushButton_moreHistory = nullptr;
    QLabel *label_loading = nullptr;
    QListWidget *listWidget = nullptr;
    QVBoxLayout *verticalLayout_4 = nullptr;
    QWidget *widget_chatButtonGroup = nullptr;
    QHBoxLayout *horizontalLayout_6 = nullptr;
    QCheckBox *checkBox_face = nullptr;
    QPushButton *pushButton_cut = nullptr;
    QPushButton *pushButton_img = nullptr;
    QPushButton *pushButton_notify = nullptr;
    QCheckBox *checkBox_mute = nullptr;
    QPushButton *pushButton_clear = nullptr;
    QVBoxLayout *verticalLayout_5 = nullptr;
    QGridLayout *gridLayout_7 = nullptr;
    MyTextEdit *textEdit = nullptr;
    QWidget *widget_3 = nullptr;
    QHBoxLayout *horizontalLayout_3 = nullptr;
    QPushButton *pushButton_send = nullptr;
};
