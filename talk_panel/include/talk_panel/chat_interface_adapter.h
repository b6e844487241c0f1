/*
 * Declares the gate between the main program and the private-chat window: methods carry calls in,
 * signals carry the window's requests out. The expected order is GetInstance, ChatInterfaceInit,
 * ChatInterfaceSetMyUserInfo, then ChatInterfaceStartChat, each building on the stage before it.
 * That stage is kept in m_status, which the window itself can also raise because it is a friend.
 * Results come back as values rather than exceptions, so a caller has to look at the success flag
 * to learn that a call was refused.
 */
#pragma once

#include <talk_panel/chat_interface_help.h>
#include <talk_panel/talk_panel_export.h>

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>

// Naming these two types is enough for the declarations below, so users of this header do not
// depend on their definitions.
class ChatInterface;
struct ChatAdapterRefusal;

// The main program's only way to the window of private conversations: a
// process-wide object that creates the window, remembers how far it has been
// set up (0 nothing, 1 window created, 2 own user set, 3 chatting), refuses
// calls that come too early and forwards the rest. Every call answers with a
// FeedbackInfo; the window's requests leave as this object's signals.
class TALK_PANEL_EXPORT ChatInterfaceAdapter : public QObject
{
    Q_OBJECT
public:
    // Ask for the instance anew rather than keeping the pointer: after ChatInterfaceDestory a kept
    // one dangles as soon as the event loop has deleted the object.
    static ChatInterfaceAdapter *GetInstance();

    // Takes the status from 0 to 1, which setting the own user builds on.
    ChatInterfaceHelp::FeedbackInfo ChatInterfaceInit();
    // Destroys the window and this object; the next GetInstance makes a new
    // one. Both go with deleteLater, so a handler of this object's own signal
    // may call it.
    ChatInterfaceHelp::FeedbackInfo ChatInterfaceDestory();
    bool GetChatInfaceIsExit();

    // The own user is stage 2 and has to be known before a conversation can be started.
    ChatInterfaceHelp::FeedbackInfo ChatInterfaceSetMyUserInfo(ChatInterfaceHelp::UserInfo own);
    ChatInterfaceHelp::FeedbackInfo ChatInterfaceStartChat(ChatInterfaceHelp::UserInfo partner);

    // Text and picture arrive through twin calls with the same sender fields; the picture's takes
    // a URL where this one takes the text.
    ChatInterfaceHelp::FeedbackInfo ChatInterfaceRecivceSecretlyText(qint64 time, const QString &senderID,
                                                                     const QString &senderNick,
                                                                     const QString &senderIcon, const QString &text,
                                                                     const QString &ext);
    ChatInterfaceHelp::FeedbackInfo ChatInterfaceRecivceSecretlyImage(qint64 time, const QString &senderID,
                                                                      const QString &senderNick,
                                                                      const QString &senderIcon, const QString &url,
                                                                      const QString &ext);
    // The uuid identifies the message whose result this is, as the send signals carry one too.
    // Bubbles read status 0 as sent and 1 as failed.
    ChatInterfaceHelp::FeedbackInfo ChatInterfaceReceiveMsgSendStatus(QString userID, QString uuid, int status,
                                                                      qint64 time);
    ChatInterfaceHelp::FeedbackInfo
    ChatInterfaceReceiveInitHistoryMsg(QString userID, QList<ChatInterfaceHelp::ChatRoomMsgStruct> msgs);
    ChatInterfaceHelp::FeedbackInfo ChatInterfaceReceiveChatCloseHintStatus(bool show);
    ChatInterfaceHelp::FeedbackInfo ChatInterfaceReceiveFriendInfoChange(ChatInterfaceHelp::UserInfo friendInfo);
    // Changes just the remark of the partner with this IM account, where the overload above takes
    // a whole user record.
    ChatInterfaceHelp::FeedbackInfo ChatInterfaceReceiveFriendInfoChange(QString userIMAccount, QString remark);
    ChatInterfaceHelp::FeedbackInfo ChatInterfaceReceiveMySelfInfoNick(QString nick);
    ChatInterfaceHelp::FeedbackInfo ChatInterfaceReceiveSendHotKeyStatus(bool enterSends);
    ChatInterfaceHelp::FeedbackInfo ChatInterfaceReceiveSnapToolHotKey(QString hotKey);
    ChatInterfaceHelp::FeedbackInfo ChatInterfaceBrokenNetWorkPrompt(bool broken);

    QString ChatInterfaceGetCurrentChatID();
    QList<ChatInterfaceHelp::UserInfo> ChatInterfaceGetCurrentChatList();

signals:
    // This signal and the ones for pictures and files exist with and without a trailing ext. A
    // connect by member pointer therefore has to pick one, for example with qOverload, or it does
    // not compile.
    void signal_ChatInterfaceAdapter_SecretlySendText(QString receiverID, QString receiverNick, QString receiverIcon,
                                                      QString text, QString uuid);
    void signal_ChatInterfaceAdapter_SecretlySendText(QString receiverID, QString receiverNick, QString receiverIcon,
                                                      QString text, QString uuid, QString ext);
    void signal_ChatInterfaceAdapter_SecretlySendImage(QString receiverID, QString receiverNick, QString receiverIcon,
                                                       QString imagePath, QString uuid);
    void signal_ChatInterfaceAdapter_SecretlySendImage(QString receiverID, QString receiverNick, QString receiverIcon,
                                                       QString imagePath, QString uuid, QString ext);
    void signal_ChatInterfaceAdapter_SecretlySendFile(QString receiverID, QString filePath, QString uuid);
    void signal_ChatInterfaceAdapter_SecretlySendFile(QString receiverID, QString filePath, QString uuid, QString ext);
    void signal_ChatInterfaceAdapter_GetMoreHistoryMsg(QString userID, int count, qint64 timeflag);
    void signal_ChatInterfaceAdapter_SetMsgStatusRead(QString userID);
    void signal_ChatInterfaceAdapter_Delete();
    void signal_ChatinterfaceAdapter_RequestIsChatCloseHintStatus();
    void signal_ChatInterfaceAdapter_SetChatCloseHintStatus(bool show);
    void signal_ChatinterfaceAdapter_MainHisChatFailed(QString receiverID, QString receiverNick, QString receiverIcon,
                                                       QString content, int type);
    void signal_ChatInterfaceAdapter_ReportMainHisChatFailed(QString senderID, QString content, int type);

private slots:
    void slot_isExit();

private:
    // Gives the window access to setStatus, which is private so that other code cannot skip a
    // stage.
    friend class ChatInterface;

    // With constructor and destructor private, outside code can neither make a second adapter nor
    // delete this one directly; it has to go through GetInstance and ChatInterfaceDestory.
    explicit ChatInterfaceAdapter(QObject *parent = nullptr);
    ~ChatInterfaceAdapter() override;

    ChatInterfaceHelp::FeedbackInfo InitChatInterfaceSignalCon();
    ChatInterfaceHelp::FeedbackInfo DestoryChatInterface();

    // Takes the refusal to answer with and the action that forwards the call. The body is not in
    // this header, so the template can be used only where its definition is visible.
    template<typename Forward>
    ChatInterfaceHelp::FeedbackInfo deliver(const ChatAdapterRefusal &refusal, Forward forward);

    // The window moves the status on when its first conversation opens.
    void setStatus(int status) { m_status = status; }

    // A QPointer becomes null by itself once the window is destroyed, but it still points to the
    // window between deleteLater and the actual deletion.
    QPointer<ChatInterface> m_view;
    int m_status = 0;
    bool m_windowExists = false;

    // The one instance of the process, shared by all callers of GetInstance.
    static ChatInterfaceAdapter *m_sChatInterfaceAdapter;
};
