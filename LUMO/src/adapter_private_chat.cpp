// Private conversations between the IM facade and the conversation window:
// the window's requests become IM calls, the IM service's messages,
// acknowledgements and history pages go to the window, and what the student
// sends keeps the home window's session list in step.

#include <lumo_shell/main_apapter.h>

#include <core_kit/system_information.h>
#include <home_frame/home_frame.h>
#include <journal_core/journal_core.h>
#include <msg_bridge/msg_bridge.h>
#include <talk_panel/chat_interface_adapter.h>

#include "private_chat/chat_records.h"

#include <QDateTime>
#include <QTimer>

using chat_records::kPictureMessage;
using chat_records::kTextMessage;

// Connects the chat window's facade to the IM adapter and the home window's session list, in both
// directions. Opening a chat first builds and connects the facade, then hands it the partner. A
// message to send goes to the IM adapter and leaves a session row in the sending state, which the
// send result later settles. Closing only sets m_chatDestructionPending; the facade is destroyed
// from the event loop or by the next opening, whichever comes first. Each slot starts with
// enterSlot and does nothing when that returns false.
void MainApapter::ChatAdaInstanceConstruction()
{
    JLOG_TRACE("MainApapter::ChatAdaInstanceConstruction");
    // A window closed a moment ago goes first, so that its facade is not
    // mistaken for a fresh one and connected a second time.
    if (m_chatDestructionPending)
        destroyClosedChatWindow();
    // Fetched only after the pending destruction above, because that destroys the facade and a
    // pointer taken earlier would dangle.
    ChatInterfaceAdapter *chat = ChatInterfaceAdapter::GetInstance();
    // Keeps the connections single. These connects do not ask for uniqueness, so a second pass
    // over a live facade would run each slot twice per signal, and one typed text would be sent
    // twice.
    if (chat->GetChatInfaceIsExit())
        return;
    using Six = void (ChatInterfaceAdapter::*)(QString, QString, QString, QString, QString, QString);
    using SendFile = void (ChatInterfaceAdapter::*)(QString, QString, QString, QString);
    // The cast pins the signal to the signature with six strings, so the compiler has one definite
    // member to take. The file signal below needs its own alias because it carries four.
    connect(chat, static_cast<Six>(&ChatInterfaceAdapter::signal_ChatInterfaceAdapter_SecretlySendText), this,
            &MainApapter::slot_ChatInterfaceAdapter_SecretlySendText);
    connect(chat, static_cast<Six>(&ChatInterfaceAdapter::signal_ChatInterfaceAdapter_SecretlySendImage), this,
            &MainApapter::slot_ChatInterfaceAdapter_SecretlySendImage);
    connect(chat, static_cast<SendFile>(&ChatInterfaceAdapter::signal_ChatInterfaceAdapter_SecretlySendFile), this,
            &MainApapter::slot_ChatInterfaceAdapter_SecretlySendFile);
    connect(chat, &ChatInterfaceAdapter::signal_ChatInterfaceAdapter_GetMoreHistoryMsg, this,
            &MainApapter::slot_ChatInterfaceAdapter_GetMoreHistoryMsg);
    connect(chat, &ChatInterfaceAdapter::signal_ChatInterfaceAdapter_SetMsgStatusRead, this,
            &MainApapter::slot_ChatInterfaceAdapter_SetMsgStatusRead);
    connect(chat, &ChatInterfaceAdapter::signal_ChatInterfaceAdapter_Delete, this,
            &MainApapter::slot_ChatInterfaceAdapter_Delete);
    connect(chat, &ChatInterfaceAdapter::signal_ChatinterfaceAdapter_RequestIsChatCloseHintStatus, this,
            &MainApapter::slot_ChatInterfaceAdapter_RequestIsChatCloseHintStatus);
    connect(chat, &ChatInterfaceAdapter::signal_ChatInterfaceAdapter_SetChatCloseHintStatus, this,
            &MainApapter::slot_ChatInterfaceAdapter_SetChatCloseHintStatus);
    connect(chat, &ChatInterfaceAdapter::signal_ChatinterfaceAdapter_MainHisChatFailed, this,
            &MainApapter::slot_ChatinterfaceAdapter_MainHisChatFailed);
    // Runs last, so the slots are already connected when the facade is initialised and may start
    // to emit.
    ChatAdaInitInfo();
}

// Initialises the facade in any case, but fills in the student's own details only when m_pUserSelf
// is set. Without a user the window side is still initialised and simply gets no own profile.
void MainApapter::ChatAdaInitInfo()
{
    ChatInterfaceAdapter *chat = ChatInterfaceAdapter::GetInstance();
    chat->ChatInterfaceInit();
    if (m_pUserSelf == nullptr)
        return;
    ChatInterfaceHelp::UserInfo own;
    // The own record holds two different identifiers: the numeric uid written as decimal text
    // here, and uidText as the IM account. Partners, by contrast, get their accid in both fields.
    own.userID = QString::number(m_pUserSelf->uid);
    own.userIMAccount = m_pUserSelf->uidText;
    own.nickName = m_pUserSelf->nickname;
    own.description = m_pUserSelf->description;
    own.headIcon = m_pUserSelf->headImg;
    own.sex = chat_records::sexOf(m_pUserSelf->gender);
    own.email = m_pUserSelf->email;
    own.phone = m_pUserSelf->phone;
    chat->ChatInterfaceSetMyUserInfo(own);
}

void MainApapter::ChatAdaInstanceDestruction()
{
    JLOG_TRACE("MainApapter::ChatAdaInstanceDestruction");
    // Cleared before the destruction, so a queued timer or a nested call to
    // destroyClosedChatWindow finds nothing pending and cannot destroy a second time.
    m_chatDestructionPending = false;
    // Destroys the window and the facade itself.
    ChatInterfaceAdapter::GetInstance()->ChatInterfaceDestory();
}

// Reached from the timer set on closing and from ChatAdaInstanceConstruction. If a chat is opened
// before the timer fires, the opening destroys the old facade and clears the flag; the timer then
// returns here and leaves the new window alone.
void MainApapter::destroyClosedChatWindow()
{
    if (!m_chatDestructionPending)
        return;
    ChatAdaInstanceDestruction();
}

void MainApapter::slot_ChatInterfaceAdapter_Delete()
{
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE("MainApapter::slot_ChatInterfaceAdapter_Delete");
    // This runs inside the facade's own signal, with the facade and its window
    // on the stack: they are destroyed from the event loop instead.
    if (m_chatDestructionPending)
        return;
    m_chatDestructionPending = true;
    // With this as context object, Qt drops the call if the adapter is gone by then. The lambda
    // does not pass through enterSlot, so it checks m_tornDown itself.
    QTimer::singleShot(0, this, [this] {
        if (!m_tornDown)
            destroyClosedChatWindow();
    });
}

// Shared path for text and pictures; content is the text or the picture string, and picture
// selects the IM call and the row's message type. The session row is added only after the IM
// adapter has accepted the message.
void MainApapter::sendPrivateMessage(bool picture, const QString &receiverId, const QString &receiverNick,
                                     const QString &receiverIcon, const QString &content, const QString &uuid)
{
    JLOG_TRACE("receiverID={} receiverNick={} receiverICon={} uuid={}", receiverId.toStdString(),
               receiverNick.toStdString(), receiverIcon.toStdString(), uuid.toStdString());
    if (m_pHomeFrame != nullptr)
        m_pHomeFrame->setSessionMsgState(receiverId, LessonWigetHelper::MsgStateSending);
    if (m_pImAdapter == nullptr || m_pUserSelf == nullptr)
        return;
    std::string body = content.toStdString();
    const std::string receiver = receiverId.toStdString();
    // The IM call carries the student's own nickname and icon. The receiver's nickname and icon
    // serve only the session row on this side.
    const std::string nick = m_pUserSelf->nickname.toStdString();
    const std::string icon = m_pUserSelf->headImg.toStdString();
    const bool sent = picture ? m_pImAdapter->Talk_SendImageMsg(receiver, nick, icon, body, uuid.toStdString())
                              : m_pImAdapter->Talk_SendTextMsg(receiver, nick, icon, body, uuid.toStdString());
    if (!sent) {
        JLOG_ERROR("MainApapter:: IM send private message failed, receiverID={}", receiver);
        return;
    }
    JLOG_TRACE("MainApapter:: IM send private message, receiverID={}", receiver);
    // Sending until the send's answer tells sent or failed.
    addOwnMessageSessionRow(receiverId, receiverIcon, receiverNick, content, picture ? kPictureMessage : kTextMessage,
                            LessonWigetHelper::MsgStateSending);
}

// Builds the home window's row for a message the student wrote. Used both for an accepted send,
// with the sending state, and for a message the window reports as failed.
void MainApapter::addOwnMessageSessionRow(const QString &receiverId, const QString &receiverIcon,
                                          const QString &receiverNick, const QString &content, int type,
                                          LessonWigetHelper::enMsgState state)
{
    LessonWigetHelper::SessionStruct row;
    row.accid = receiverId;
    row.avatarUrl = receiverIcon;
    row.nickname = receiverNick;
    row.lastMsgText = content;
    // Whole seconds since the epoch from the local clock, not milliseconds: rows two minutes apart
    // differ by 120.
    row.lastMsgTime = qint64(QDateTime::currentDateTime().toTime_t());
    row.lastMsgType = type;
    row.lastMsgState = state;
    // Must come before addSession, since it writes the remark and friend flag into this row.
    applyPartnerData(row);
    if (m_pHomeFrame != nullptr)
        m_pHomeFrame->addSession(row);
}

// Completes a row from the partner's relationship to the student. A friend gets the alias as
// remark; for anyone else the name card is requested and the row goes on with its remark
// untouched.
void MainApapter::applyPartnerData(LessonWigetHelper::SessionStruct &row)
{
    if (m_pImAdapter == nullptr)
        return;
    bool isFriend = false;
    const QString alias = friendAlias(row.accid.toStdString(), &isFriend);
    // The flag decides, not the alias text, so a friend with an empty alias still counts as a
    // friend.
    if (isFriend) {
        row.remark = alias;
        row.isFriend = true;
        return;
    }
    m_pImAdapter->User_GetUserNameCard(row.accid.toStdString());
}

void MainApapter::slot_ChatInterfaceAdapter_SecretlySendText(QString receiverID, QString receiverNick,
                                                             QString receiverICon, QString text, QString uuid,
                                                             QString /*ext*/)
{
    if (!enterSlot(__func__))
        return;
    sendPrivateMessage(false, receiverID, receiverNick, receiverICon, text, uuid);
}

void MainApapter::slot_ChatInterfaceAdapter_SecretlySendImage(QString receiverID, QString receiverNick,
                                                              QString receiverICon, QString img, QString uuid,
                                                              QString /*ext*/)
{
    if (!enterSlot(__func__))
        return;
    sendPrivateMessage(true, receiverID, receiverNick, receiverICon, img, uuid);
}

void MainApapter::slot_ChatInterfaceAdapter_SecretlySendFile(QString /*senderID*/, QString /*filePath*/,
                                                             QString /*uuid*/, QString /*ext*/)
{
    if (!enterSlot(__func__))
        return;
    // Files are not sent in private conversations.
}

// Only records the failure in the session list; nothing is sent to the IM service. The type comes
// from the window and is stored as given.
void MainApapter::slot_ChatinterfaceAdapter_MainHisChatFailed(QString receiverID, QString receiverNick,
                                                              QString receiverIcon, QString content, int type)
{
    if (!enterSlot(__func__))
        return;
    addOwnMessageSessionRow(receiverID, receiverIcon, receiverNick, content, type, LessonWigetHelper::MsgStateFailed);
}

// Passes count and timeflag on unchanged. The query is asynchronous, so no messages are available
// when this returns; a refused query is only logged.
void MainApapter::slot_ChatInterfaceAdapter_GetMoreHistoryMsg(QString userID, int count, qint64 timeflag)
{
    if (!enterSlot(__func__))
        return;
    if (m_pImAdapter == nullptr)
        return;
    if (!m_pImAdapter->MsgLog_QueryMsgAsync(userID.toStdString(), nim::kNIMSessionTypeP2P, count, timeflag))
        JLOG_ERROR("MainApapter:: IM query history failed, userID={}", userID.toStdString());
}

// Marks the session read on the IM side only; the home window's row is not touched here.
void MainApapter::slot_ChatInterfaceAdapter_SetMsgStatusRead(QString userID)
{
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE("userID={}", userID.toStdString());
    if (m_pImAdapter != nullptr)
        m_pImAdapter->Session_SetSessionHasRead(userID.toStdString(), nim::kNIMSessionTypeP2P);
}

// Answers through the facade within the same call, from the setting held in memory.
void MainApapter::slot_ChatInterfaceAdapter_RequestIsChatCloseHintStatus()
{
    if (!enterSlot(__func__))
        return;
    const bool choice = SystemInformation::getInstance()->ChatCloseHintStatus;
    JLOG_TRACE("ChatCloseHintStatus={}", choice);
    ChatInterfaceAdapter::GetInstance()->ChatInterfaceReceiveChatCloseHintStatus(choice);
}

void MainApapter::slot_ChatInterfaceAdapter_SetChatCloseHintStatus(bool status)
{
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE("ChatCloseHintStatus={}", status);
    SystemInformation *settings = SystemInformation::getInstance();
    // Set in memory before the write, so the settings are saved with the new choice and later
    // requests read it at once.
    settings->ChatCloseHintStatus = status;
    settings->WriteSysConfINI();
}

void MainApapter::slot_classRoom_StartChat(YBClassRoomHelp::ClassRoomMember member)
{
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE("accid={} nick={}", member.accid.toStdString(), member.nick.toStdString());
    // Comes before ChatInterfaceStartChat so the facade is connected when the partner arrives.
    // With a window already open it changes nothing, and that window receives the partner.
    ChatAdaInstanceConstruction();
    ChatInterfaceHelp::UserInfo partner;
    partner.userID = member.accid;
    partner.userIMAccount = member.accid;
    partner.nickName = member.nick;
    partner.headIcon = member.headIcon;
    partner.userExtra = member.reserved2;
    partner.useRemark = member.isFriend;
    ChatInterfaceAdapter::GetInstance()->ChatInterfaceStartChat(partner);
    if (m_pImAdapter != nullptr)
        m_pImAdapter->Session_SetSessionHasRead(member.accid.toStdString(), nim::kNIMSessionTypeP2P);
}

void MainApapter::slot_HomeFrame_StartChat(QString accid, QString nick, QString url, QString remark)
{
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE("accid={} nick={}", accid.toStdString(), nick.toStdString());
    ChatAdaInstanceConstruction();
    ChatInterfaceHelp::UserInfo partner;
    partner.userID = accid;
    partner.userIMAccount = accid;
    partner.nickName = nick;
    partner.headIcon = url;
    partner.remark = remark;
    ChatInterfaceAdapter::GetInstance()->ChatInterfaceStartChat(partner);
    // Opening from the session list clears the unread state in two places: the home window's row
    // here and the IM session below.
    if (m_pHomeFrame != nullptr)
        m_pHomeFrame->setSessionHasRead(accid);
    if (m_pImAdapter != nullptr)
        m_pImAdapter->Session_SetSessionHasRead(accid.toStdString(), nim::kNIMSessionTypeP2P);
}

// Forwards a received private message to the window. Other session types are dropped, and so are
// message types other than text and picture.
void MainApapter::slot_IM_ReceiveMsgAck(const IM_help::IMMsg &msg)
{
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE("sender={}", msg.senderId);
    if (msg.sessionType != nim::kNIMSessionTypeP2P)
        return;
    const QString sender = QString::fromStdString(msg.senderId);
    ChatInterfaceAdapter *chat = ChatInterfaceAdapter::GetInstance();
    if (msg.messageType == kTextMessage) {
        chat->ChatInterfaceRecivceSecretlyText(msg.timetag, sender, QString(), QString(),
                                               QString::fromStdString(msg.content), QString());
    } else if (msg.messageType == kPictureMessage) {
        // A picture's address and extra data are taken from the attachment, not from the message
        // content.
        const chat_records::PictureAttachment picture = chat_records::pictureAttachment(msg.attach);
        chat->ChatInterfaceRecivceSecretlyImage(msg.timetag, sender, QString(), QString(), picture.url, picture.ext);
    }
}

// Settles the sending state that sendPrivateMessage set, in the window and in the session list
// alike.
void MainApapter::slot_IM_SendMsgBack(const nim::SendMessageArc &arc)
{
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE("talk_id={} msg_id={}", arc.talk_id_, arc.msg_id_);
    // Only kNIMResSuccess counts as sent, giving the window 0 and the row MsgStateNone. Any other
    // code gives 1 and MsgStateFailed.
    const bool sent = arc.rescode_ == nim::kNIMResSuccess;
    const QString partner = QString::fromStdString(arc.talk_id_);
    ChatInterfaceAdapter::GetInstance()->ChatInterfaceReceiveMsgSendStatus(partner, QString::fromStdString(arc.msg_id_),
                                                                           sent ? 0 : 1, arc.msg_timetag_);
    if (m_pHomeFrame != nullptr)
        m_pHomeFrame->setSessionMsgState(partner,
                                         sent ? LessonWigetHelper::MsgStateNone : LessonWigetHelper::MsgStateFailed);
}

void MainApapter::slot_IM_GetMsgLogByP2P(const std::string &id, std::list<IM_help::IMMsg> msgs)
{
    if (!enterSlot(__func__))
        return;
    JLOG_TRACE("id={} size={}", id, msgs.size());
    const QList<ChatInterfaceHelp::ChatRoomMsgStruct> page = chat_records::historyPage(msgs);
    // An empty page is not passed on, whether the log held nothing or historyPage kept none of it.
    if (!page.isEmpty())
        ChatInterfaceAdapter::GetInstance()->ChatInterfaceReceiveInitHistoryMsg(QString::fromStdString(id), page);
}
