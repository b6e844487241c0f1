/*
 * Forms the two-way boundary between a host program and a window of one-to-one chats, with an
 * account string picking out the conversation. The host pushes data in through startChat and the
 * receive calls, which hand back a FeedbackInfo, while the window speaks outward through signals
 * that return nothing. A question asked by signal, such as whether to show the close hint,
 * therefore needs its answer as a separate call, here receiveChatCloseHintStatus. The private
 * helpers work on shared state: the two conversation lists, the current partner and the user's own
 * details, which have to stay in step as chats open and close.
 */
#pragma once

#include <talk_panel/chat_interface_help.h>

#include <widget_kit/my_dialog.h>

#include <QList>
#include <QPointer>
#include <QRect>

#include <cstdint>
#include <functional>

class ChatCloseHint;
class ChatTableIcon;
class PrivateChat;
class QGridLayout;
class QHBoxLayout;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

// The one window of private conversations: a strip of conversation tiles
// across the top (hidden while only one conversation is open) and one page
// per partner below it. It dispatches received messages, send results,
// history and setting changes to the right page, relays the pages' requests
// and closes one conversation, all of them or itself.
class ChatInterface : public myDialog
{
    Q_OBJECT
public:
    // Item data roles below Qt::UserRole (256) belong to Qt, so these take 257 and 258. They must
    // stay distinct, or one value would overwrite the other on the same item.
    static constexpr int AccountRole = Qt::UserRole + 1;
    static constexpr int NameRole = Qt::UserRole + 2;

    // The parent has no default, so a caller has to state it, even when it is nullptr.
    explicit ChatInterface(QWidget *parent);
    ~ChatInterface() override;

    void setMyUserInfo(ChatInterfaceHelp::UserInfo own);
    ChatInterfaceHelp::FeedbackInfo startChat(ChatInterfaceHelp::UserInfo partner, bool select);
    QString getCurrentChatID();
    // The list comes back by value: it is a snapshot, and editing it does not open or close
    // conversations.
    QList<ChatInterfaceHelp::UserInfo> getCurrentChatList();

    // The window's size with one conversation open at a screen's interface
    // scale, on a screen whose available area is `available` (empty:
    // unknown). At exactly 1.0 it is the smallest size the window keeps.
    static QSize sizeForScreen(float scale, const QSize &available);

    ChatInterfaceHelp::FeedbackInfo receiveSecretlyText(qint64 time, QString senderID, QString senderNick,
                                                        QString senderIcon, QString text, QString ext);
    ChatInterfaceHelp::FeedbackInfo receiveSecretlyImage(qint64 time, QString senderID, QString senderNick,
                                                         QString senderIcon, QString url, QString ext);
    // The uuid matches the one carried by the send signals, so a result can be tied to one message
    // even when several to the same partner are outstanding.
    ChatInterfaceHelp::FeedbackInfo receiveMsgSendStatus(QString userID, QString uuid, int status, qint64 time);
    ChatInterfaceHelp::FeedbackInfo receiveInitHistoryMsg(QString userID,
                                                          QList<ChatInterfaceHelp::ChatRoomMsgStruct> msgs);
    ChatInterfaceHelp::FeedbackInfo receiveChatCloseHintStatus(bool show);
    ChatInterfaceHelp::FeedbackInfo receiveFriendInfoChange(ChatInterfaceHelp::UserInfo info);
    // This overload carries just an account and a remark, so the caller need not build a whole
    // UserInfo when nothing else about the friend changed.
    ChatInterfaceHelp::FeedbackInfo receiveFriendInfoChange(QString userIMAccount, QString remark);
    ChatInterfaceHelp::FeedbackInfo receiveMySelfInfoNick(QString nick);
    ChatInterfaceHelp::FeedbackInfo receiveSendHotKeyStatus(bool enterSends);
    ChatInterfaceHelp::FeedbackInfo receiveSnapToolHotKey(QString hotKey);
    // The flag is true when the network is down, so passing a "connected" value here would invert
    // the meaning.
    ChatInterfaceHelp::FeedbackInfo receiveBrokenNetStatus(bool broken);

    ChatInterfaceHelp::FeedbackInfo closeSingleChat(QString userID);

    // For tests and screenshots.
    PrivateChat *pageOf(const QString &account) const;
    ChatTableIcon *tileOf(const QString &account) const;
    // Null until a hint has been created, so callers must check it before use.
    ChatCloseHint *closeHint() const { return chatCloseHint; }
    bool showsCloseHintFirst() const { return isShowCloseHint; }
    // What asks the desktop to draw attention to the window (and for how
    // long); tests record it.
    static void setAlertForTesting(std::function<void(QWidget *, int)> alert);

signals:
    void Signal_ChatInterface_GetMoreHistoryMsg(QString userID, int count, int64_t timeflag);
    void Signal_ChatInterface_DeleteSignelChat(QString senderID);
    // The two overloads are separate signals to Qt: emitting one does not fire the other, so a
    // receiver that wants messages both with and without ext must connect to both.
    // Pointer-to-member connections need QOverload or a cast to choose between them.
    void Signal_ChatInterface_SecretlySendText(QString senderID, QString senderNick, QString senderIcon, QString text,
                                               QString uuid);
    void Signal_ChatInterface_SecretlySendText(QString senderID, QString senderNick, QString senderIcon, QString text,
                                               QString uuid, QString ext);
    void Signal_ChatInterface_SecretlySendImage(QString senderID, QString senderNick, QString senderIcon, QString img,
                                                QString uuid);
    void Signal_ChatInterface_SecretlySendImage(QString senderID, QString senderNick, QString senderIcon, QString img,
                                                QString uuid, QString ext);
    void Signal_ChatInterface_SetCurrObjMsgStatusRead(QString senderID);
    // Connections made with SIGNAL() match this spelling at run time, so a rename still compiles
    // but leaves them unconnected with just a warning.
    void Signal_ChatInterface_closeChatinterfece();
    void Signal_ChatInterface_SetChatCloseHintStatus(bool status);
    void Signal_ChatInterface_reportMainHisChatFailed(QString receiverID, QString receiverNick, QString receiverIcon,
                                                      QString content, int type);
    void Signal_ChatInterface_RequestIsChatCloseHintStatus();

public slots:
    void slot_ShowMaxSize(bool maximise);
    void slot_LeftTurn();
    void slot_RightTurn();
    // Passing UserInfo through a queued connection requires the type to be registered with Qt's
    // meta-type system.
    void slot_SwitchChatInterface(ChatInterfaceHelp::UserInfo info);
    void slot_CloseSingleChat(QString userID);
    void slot_Text(QString userID, int count);
    void slot_CloseCurrent();
    void slot_SaveISCloseChatinterfaceShow(bool status);
    void slot_DeleteChatCloseHint();
    void slot_CloseTotal();
    void slot_ScrollBarValueChange(int value);

protected:
    // Runs just for objects on which this window was installed as a filter. Returning true stops
    // the event before the watched object sees it.
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void setupUi();
    void initUI();
    void initConnect();
    // A conversation is a tile plus a page, added and removed by separate helpers. Calling one
    // without its partner leaves a tile with no page, or a page that no tile leads to.
    void addChatTableIcon(const ChatInterfaceHelp::UserInfo &info);
    void addPrivateChat(const ChatInterfaceHelp::UserInfo &info);
    void removeChatTableIcon(const QString &account);
    void removePrivateChat(const QString &account);
    // These return lists rather than one pointer, so callers must cope with no match as well as
    // with several for the same account.
    QList<ChatTableIcon *> tilesOf(const QString &account) const;
    QList<PrivateChat *> pagesOf(const QString &account) const;
    void setNewMsgMark(const QString &account, bool on);
    void selectChatTableIcon(const QString &account);
    void unselectChatTableIcon(const QString &account);
    bool updateChatTableIcon(const ChatInterfaceHelp::UserInfo &info);
    bool updateChatTableIconRemark(const QString &account, const QString &remark);
    void applyTitleAfterChange(const QString &account, const QString &remark);
    bool updatePageLayout();
    void initWindowSize();
    void updateTurnButtons();
    void showChatCloseHint();
    void dropChatCloseHint();
    // Takes the same six values as receiveSecretlyText and receiveSecretlyImage, with content
    // standing for the text or the url and picture telling which. Getting the flag wrong would
    // treat a url as plain text.
    ChatInterfaceHelp::FeedbackInfo deliver(qint64 time, const QString &senderID, const QString &senderNick,
                                            const QString &senderIcon, const QString &content, const QString &ext,
                                            bool picture);

    bool isMaxSize = false;
    // A default QRect is null, with zero width and height, so it is no usable geometry until one
    // has been stored.
    QRect normalRect;
    // Starts true, so the hint counts as wanted until a different setting is stored.
    bool isShowCloseHint = true;
    QList<ChatInterfaceHelp::UserInfo> chatList;
    // Holds plain pointers: taking one out of the list does not delete the page, and deleting a
    // page does not take it out, so both steps are needed to avoid a dangling entry.
    QList<PrivateChat *> privateChatList;
    ChatInterfaceHelp::UserInfo myInfo;
    // Default-constructed at first, so code reading it must allow for there being no current
    // partner.
    ChatInterfaceHelp::UserInfo currentInfo;
    ChatCloseHint *chatCloseHint = nullptr;

    // The widget and layout pointers from here down are null until the interface is built, so a
    // handler that could run earlier has to check them.
    QGridLayout *gridLayout_2 = nullptr;
    QVBoxLayout *verticalLayout = nullptr;
    QWidget *widget_top = nullptr;
    QVBoxLayout *verticalLayout_2 = nullptr;
    QHBoxLayout *horizontalLayout_6 = nullptr;
    QPushButton *pushButton_min = nullptr;
    QPushButton *pushButton_close = nullptr;
    QHBoxLayout *horizontalLayout_3 = nullptr;
    QStackedWidget *stackedWidget_left = nullptr;
    QPushButton *pushButton_left = nullptr;
    QListWidget *listWidget = nullptr;
    QStackedWidget *stackedWidget_right = nullptr;
    QPushButton *pushButton_right = nullptr;
    // A stacked widget shows one page at a time while the others stay alive, so switching
    // conversations need not rebuild a page.
    QStackedWidget *stackedWidget_chatContent = nullptr;
};
