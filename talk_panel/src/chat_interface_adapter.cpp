/*
 * Wraps one chat window for a host program: the host calls methods here, and the window's signals
 * are relayed as signals of the adapter. A status number decides which calls are accepted: 0
 * before initialisation, 1 once the window is created and connected, 2 after the own user has been
 * set, and 3 is what the deliveries need. Incoming messages and notices go through deliver, which
 * either hands them to the window or picks a refusal text by status. Results come back as
 * FeedbackInfo, with one text for the user and one for the log. A separate flag records whether
 * the host should regard the window as existing.
 */
#include "talk_panel/chat_interface_adapter.h"

#include "chat_interface.h"

using ChatInterfaceHelp::ChatRoomMsgStruct;
using ChatInterfaceHelp::FeedbackInfo;
using ChatInterfaceHelp::UserInfo;

// Null means no adapter exists: GetInstance fills it and ChatInterfaceDestory resets it, so a
// pointer kept by a caller must not outlive that call.
ChatInterfaceAdapter *ChatInterfaceAdapter::m_sChatInterfaceAdapter = nullptr;

// Texts of a delivery refused for the adapter's status: no window in status
// 3, status 0, 1 and 2 (log text, then the text for the user).
struct ChatAdapterRefusal
{
    // The tables below fill these fields by position, log text before user text, so a reordered
    // field would silently swap messages. The log texts are read as Latin-1, the user texts are
    // keys for tr.
    const char *noWindowLog;
    const char *noWindowText;
    const char *notInitLog;
    const char *notInitText;
    const char *noOwnUserLog;
    const char *noOwnUserText;
    const char *noChatLog;
    const char *noChatText;
};

namespace {

// Put into the user texts of initialisation and signal connection. It is read through
// QLatin1String, so it has to stay within Latin-1.
const char *const kVersion = "1.0.2.1701";

// Takes the user text before the log text; both are QString, so swapped arguments would still
// compile.
FeedbackInfo feedback(bool success, const QString &message, const QString &log)
{
    return FeedbackInfo{success, message, log};
}

// Both kinds of received message are refused with the same texts.
const ChatAdapterRefusal kMessageRefusal{
    "Receive text fail,view not exist!",
    QT_TRANSLATE_NOOP("ChatInterfaceAdapter", "接收消息失败，界面不存在"),
    "receive text failed,please init first!",
    QT_TRANSLATE_NOOP("ChatInterfaceAdapter", "接收消息失败，请先初始化私聊界面！"),
    "receive text failed,have not set myuserinfo",
    QT_TRANSLATE_NOOP("ChatInterfaceAdapter", "接收消息失败，没有设置个人信息！"),
    "receive text failed,have not chat object",
    QT_TRANSLATE_NOOP("ChatInterfaceAdapter", "接收消息失败，没有聊天对象！")};

} // namespace

// Registers both structs with the meta-type system, which a queued signal connection needs in
// order to copy arguments of these types.
ChatInterfaceAdapter::ChatInterfaceAdapter(QObject *parent)
    : QObject(parent)
{
    qRegisterMetaType<ChatInterfaceHelp::UserInfo>();
    qRegisterMetaType<ChatInterfaceHelp::ChatRoomMsgStruct>();
}

ChatInterfaceAdapter::~ChatInterfaceAdapter() = default;

// Creates the adapter on first use and without a parent, so no QObject tree deletes it;
// ChatInterfaceDestory has to.
ChatInterfaceAdapter *ChatInterfaceAdapter::GetInstance()
{
    if (!m_sChatInterfaceAdapter)
        m_sChatInterfaceAdapter = new ChatInterfaceAdapter(nullptr);
    return m_sChatInterfaceAdapter;
}

// Creates the window and connects it, moving the status from 0 to 1. A second call while the
// status is above 0 is refused before another window is made, yet the existence flag is set in
// that case too. After DestoryChatInterface has put the status back to 0, the call can succeed
// again.
FeedbackInfo ChatInterfaceAdapter::ChatInterfaceInit()
{
    m_windowExists = true;
    if (m_status != 0)
        return feedback(false, tr("私聊模块") + QLatin1String(kVersion) + tr("     私聊模块初始化失败，已经初始化！"),
                        QStringLiteral("init failed,already init"));
    m_view = new ChatInterface(nullptr);
    // The status is raised only after this call, because the connecting method refuses any status
    // other than 0. With status 0 and a window just created, both of its checks pass here.
    const FeedbackInfo result = InitChatInterfaceSignalCon();
    if (result.success)
        m_status = 1;
    return result;
}

// Connects the window's signals to the adapter, mostly signal to signal, so the host never has to
// know the window. The status check keeps a later direct call from connecting everything twice,
// which would make one click in the window reach the host as two signals. It leaves the status
// alone; ChatInterfaceInit raises it.
FeedbackInfo ChatInterfaceAdapter::InitChatInterfaceSignalCon()
{
    if (m_status != 0)
        return feedback(false,
                        tr("私聊模块") + QLatin1String(kVersion) + tr("    初始化私聊信号槽链接失败，已经初始化"),
                        QStringLiteral("Init ChatInterface Signal Connect fail! Already Init!"));
    if (!m_view)
        return feedback(false,
                        tr("私聊模块") + QLatin1String(kVersion) + tr("    初始化私聊信号槽链接失败，私聊界面不存在"),
                        QStringLiteral("Init ChatInterface Signal Connect fail! View not exist"));
    using WindowSix = void (ChatInterface::*)(QString, QString, QString, QString, QString, QString);
    using AdapterSix = void (ChatInterfaceAdapter::*)(QString, QString, QString, QString, QString, QString);
    // A lambda adapts the 64-bit time argument from int64_t to qint64. Passing this as context
    // ties the connection to the adapter, so it ends with the adapter and is also covered by the
    // disconnect in DestoryChatInterface.
    connect(m_view, &ChatInterface::Signal_ChatInterface_GetMoreHistoryMsg, this,
            [this](QString userID, int count, int64_t timeflag) {
                emit signal_ChatInterfaceAdapter_GetMoreHistoryMsg(userID, count, qint64(timeflag));
            });
    connect(m_view, &ChatInterface::Signal_ChatInterface_SetChatCloseHintStatus, this,
            &ChatInterfaceAdapter::signal_ChatInterfaceAdapter_SetChatCloseHintStatus);
    // Closing goes to a slot instead of straight to a signal, since the existence flag must change
    // before the host hears of it.
    connect(m_view, &ChatInterface::Signal_ChatInterface_closeChatinterfece, this, &ChatInterfaceAdapter::slot_isExit);
    // The casts select the signal form with six strings on both sides; without them the address of
    // an overloaded signal would be ambiguous.
    connect(m_view, static_cast<WindowSix>(&ChatInterface::Signal_ChatInterface_SecretlySendText), this,
            static_cast<AdapterSix>(&ChatInterfaceAdapter::signal_ChatInterfaceAdapter_SecretlySendText));
    connect(m_view, static_cast<WindowSix>(&ChatInterface::Signal_ChatInterface_SecretlySendImage), this,
            static_cast<AdapterSix>(&ChatInterfaceAdapter::signal_ChatInterfaceAdapter_SecretlySendImage));
    connect(m_view, &ChatInterface::Signal_ChatInterface_SetCurrObjMsgStatusRead, this,
            &ChatInterfaceAdapter::signal_ChatInterfaceAdapter_SetMsgStatusRead);
    connect(m_view, &ChatInterface::Signal_ChatInterface_RequestIsChatCloseHintStatus, this,
            &ChatInterfaceAdapter::signal_ChatinterfaceAdapter_RequestIsChatCloseHintStatus);
    connect(m_view, &ChatInterface::Signal_ChatInterface_reportMainHisChatFailed, this,
            &ChatInterfaceAdapter::signal_ChatinterfaceAdapter_MainHisChatFailed);
    return feedback(true, tr("私聊模块") + QLatin1String(kVersion) + tr("    初始化私聊信号槽链接成功"),
                    QStringLiteral("Init ChatInterface Signal Connect Success!"));
}

// Removes the window but keeps the adapter, which can then be initialised again. The existence
// flag is not touched here; slot_isExit and ChatInterfaceDestory clear it. Without a window
// nothing changes and a failure is returned, so a repeated call does no harm.
FeedbackInfo ChatInterfaceAdapter::DestoryChatInterface()
{
    if (!m_view)
        return feedback(false, tr("销毁私聊界面失败，私聊界面不存在"),
                        QStringLiteral("Destory chatinterface failed,chatinterface not exist!"));
    // Cut first, so that signals the window sends while it is being hidden or deleted no longer
    // reach the adapter or, through it, the host.
    disconnect(m_view, nullptr, this, nullptr);
    // The window may be inside its own handler (its close button): it goes
    // once control is back in the event loop.
    m_view->hide();
    m_view->deleteLater();
    // Cleared at once although the window lives on until the event loop deletes it: later calls
    // must find no window, and a new initialisation may create the next one meanwhile.
    m_view = nullptr;
    m_status = 0;
    return feedback(true, tr("销毁私聊界面成功"), QStringLiteral("Destory chatinterface succeed!"));
}

// Removes the window and the adapter itself. The result tells how the window's removal went; the
// adapter is given up even if that reports a failure because there was no window. With no adapter
// at all, a default FeedbackInfo is returned and none is created just to be destroyed.
FeedbackInfo ChatInterfaceAdapter::ChatInterfaceDestory()
{
    m_windowExists = false;
    ChatInterfaceAdapter *instance = m_sChatInterfaceAdapter;
    if (!instance)
        return FeedbackInfo{};
    const FeedbackInfo result = instance->DestoryChatInterface();
    // The caller may be a handler of this object's own signal.
    disconnect(instance, nullptr, nullptr, nullptr);
    // Deletion is delayed for the same reason as the window's. The pointer is reset right after
    // it, so a GetInstance call before the event loop runs builds a new adapter instead of
    // returning the dying one.
    instance->deleteLater();
    m_sChatInterfaceAdapter = nullptr;
    return result;
}

// True means the window exists, despite the name: set by ChatInterfaceInit, cleared when the
// window reports its closing or the adapter is destroyed.
bool ChatInterfaceAdapter::GetChatInfaceIsExit()
{
    return m_windowExists;
}

// Runs when the window reports that it was closed. Window and status stay as they are; the host is
// only notified and has to call one of the destroy methods to release them.
void ChatInterfaceAdapter::slot_isExit()
{
    // Cleared first: a handler of the signal may destroy this object.
    m_windowExists = false;
    emit signal_ChatInterfaceAdapter_Delete();
}

// Needs status 1 or higher. The first success moves 1 to 2, which lets ChatInterfaceStartChat
// through; a later call in status 2 or 3 replaces the user's data in the window and keeps the
// status, so a running chat does not fall back.
FeedbackInfo ChatInterfaceAdapter::ChatInterfaceSetMyUserInfo(UserInfo own)
{
    if (m_status <= 0)
        return feedback(false, tr("设置个人信息失败，请先初始化私聊模块！"),
                        QStringLiteral("set myuserinfo failed,please init"));
    if (!m_view) {
        if (m_status == 1)
            return feedback(false, tr("设置个人信息失败，界面不存在！"),
                            QStringLiteral("set myuserinfo failed,Chatinterface not exists!"));
        // Above status 1 a missing window yields a default FeedbackInfo without any text, so
        // callers must not count on a message being there.
        return FeedbackInfo{};
    }
    m_view->setMyUserInfo(own);
    if (m_status == 1)
        m_status = 2;
    return feedback(true, tr("设置个人信息成功！"), QStringLiteral("set myuserinfo success"));
}

// Accepted in status 2 and 3, so a further partner can be opened while a chat is running. The
// window's own FeedbackInfo is returned unchanged, and a refusal by the window leaves it where it
// is on the screen.
FeedbackInfo ChatInterfaceAdapter::ChatInterfaceStartChat(UserInfo partner)
{
    if (m_status == 2 || m_status == 3) {
        if (!m_view)
            return feedback(false, tr("开始聊天失败，私聊界面不存在！"),
                            QStringLiteral("Start chat fail!Chatinterface not exists!"));
        // A guarded pointer, because startChat may run handlers that destroy the window. It then
        // turns null, and the block below is skipped instead of using a deleted object.
        QPointer<ChatInterface> view = m_view;
        const FeedbackInfo result = view->startChat(partner, true);
        if (result.success && view) {
            // showNormal also brings back a minimised window, which raise alone would not do;
            // activateWindow then asks for the keyboard focus.
            view->raise();
            view->showNormal();
            view->activateWindow();
        }
        return result;
    }
    if (m_status == 1)
        return feedback(false, tr("开始聊天失败，请先设置个人信息"),
                        QStringLiteral("Start chat fail!Please  set ownuserinfo!"));
    return feedback(false, tr("开始聊天失败，请先初始化适配器"), QStringLiteral("Start chat fail!Please  init first!"));
}

// Common gate of the incoming messages and notices. forward is called at most once and before
// deliver returns, which is why the callers' lambdas may capture their parameters by reference;
// storing it for later would leave those references dangling. Nothing is queued: a refused
// delivery is gone unless the caller repeats it.
template<typename Forward>
FeedbackInfo ChatInterfaceAdapter::deliver(const ChatAdapterRefusal &refusal, Forward forward)
{
    switch (m_status) {
    case 3:
        if (m_view)
            return forward(*m_view);
        // tr gets a variable here, so the translation tools cannot see the text. It is marked
        // where the table is defined: QT_TR_NOOP inside the class's methods, QT_TRANSLATE_NOOP
        // with the class name as context outside them. That context must match the class, or the
        // lookup finds nothing and the source text is shown.
        return feedback(false, tr(refusal.noWindowText), QLatin1String(refusal.noWindowLog));
    case 0:
        return feedback(false, tr(refusal.notInitText), QLatin1String(refusal.notInitLog));
    case 1:
        return feedback(false, tr(refusal.noOwnUserText), QLatin1String(refusal.noOwnUserLog));
    case 2:
        return feedback(false, tr(refusal.noChatText), QLatin1String(refusal.noChatLog));
    // A status outside 0 to 3 has no text of its own and gives a default FeedbackInfo.
    default:
        return FeedbackInfo{};
    }
}

// The window's answer is passed back as it is, so a failure may come from the status gate or from
// the window itself.
FeedbackInfo ChatInterfaceAdapter::ChatInterfaceRecivceSecretlyText(qint64 time, const QString &senderID,
                                                                    const QString &senderNick,
                                                                    const QString &senderIcon, const QString &text,
                                                                    const QString &ext)
{
    return deliver(kMessageRefusal, [&](ChatInterface &view) {
        return view.receiveSecretlyText(time, senderID, senderNick, senderIcon, text, ext);
    });
}

FeedbackInfo ChatInterfaceAdapter::ChatInterfaceRecivceSecretlyImage(qint64 time, const QString &senderID,
                                                                     const QString &senderNick,
                                                                     const QString &senderIcon, const QString &url,
                                                                     const QString &ext)
{
    return deliver(kMessageRefusal, [&](ChatInterface &view) {
        return view.receiveSecretlyImage(time, senderID, senderNick, senderIcon, url, ext);
    });
}

FeedbackInfo ChatInterfaceAdapter::ChatInterfaceReceiveMsgSendStatus(QString userID, QString uuid, int status,
                                                                     qint64 time)
{
    // Checked before the adapter's status: a value of 4 gets the type error even when nothing has
    // been initialised, while 3 goes on to deliver.
    if (status > 3)
        return feedback(false, tr("接收发送消息状态失败，消息状态种类错误"),
                        QStringLiteral("receive send msg status failed,msgtype error!"));
    // Static, so the table is built once, on the first call that gets this far; it holds
    // untranslated keys, and a language change therefore still takes effect at the next refusal.
    static const ChatAdapterRefusal refusal{"receive send msg status failed,view not exist!",
                                            QT_TR_NOOP("接收发送消息状态失败，界面不存在"),
                                            "receive send msg status failed,please init first!",
                                            QT_TR_NOOP("接收发送消息状态失败，请先初始化私聊界面！"),
                                            "receive send msg status failed,have not set myuserinfo",
                                            QT_TR_NOOP("接收发送消息状态失败，没有设置个人信息！"),
                                            "receive send msg status failed,have not chat object",
                                            QT_TR_NOOP("接收发送消息状态失败，没有聊天对象！")};
    return deliver(refusal, [&](ChatInterface &view) { return view.receiveMsgSendStatus(userID, uuid, status, time); });
}

// History for a user passes the same gate as live messages, so it is refused until the status is 3
// and has to be delivered after that.
FeedbackInfo ChatInterfaceAdapter::ChatInterfaceReceiveInitHistoryMsg(QString userID, QList<ChatRoomMsgStruct> msgs)
{
    static const ChatAdapterRefusal refusal{
        "receive history msg failed,view not exist!",         QT_TR_NOOP("接收更多历史消息失败，私聊界面不存在！"),
        "receive history msg failed,please init first!",      QT_TR_NOOP("接收更多历史消息，请先初始化私聊界面！"),
        "receive history msg failed,have not set myuserinfo", QT_TR_NOOP("接收更多历史消息，没有设置个人信息！"),
        "receive history msg failed,have not chat object",    QT_TR_NOOP("接收更多历史消息，没有聊天对象！")};
    return deliver(refusal, [&](ChatInterface &view) { return view.receiveInitHistoryMsg(userID, msgs); });
}

FeedbackInfo ChatInterfaceAdapter::ChatInterfaceReceiveChatCloseHintStatus(bool show)
{
    static const ChatAdapterRefusal refusal{"receive chat close hint status failed,view not exist!",
                                            QT_TR_NOOP("接收聊天关闭提示界面显示状态失败，界面不存在"),
                                            "receive chat close hint status failed,please init first!",
                                            QT_TR_NOOP("接收聊天关闭提示界面显示状态失败，请先初始化私聊界面！"),
                                            "receive chat close hint status failed,have not set myuserinfo",
                                            QT_TR_NOOP("接收聊天关闭提示界面显示状态失败，没有设置个人信息！"),
                                            "receive chat close hint status failed,have not chat object",
                                            QT_TR_NOOP("接收聊天关闭提示界面显示状态失败，没有聊天对象！")};
    return deliver(refusal, [&](ChatInterface &view) { return view.receiveChatCloseHintStatus(show); });
}

FeedbackInfo ChatInterfaceAdapter::ChatInterfaceReceiveFriendInfoChange(UserInfo friendInfo)
{
    // The account identifies whose data changed, so an empty one is refused before the status is
    // looked at; the error is then the same in any status.
    if (friendInfo.userIMAccount.isEmpty())
        return feedback(false, tr("接收好友信息修改失败，id 为空"),
                        QStringLiteral("receive friendinfo failed,id is empty!"));
    static const ChatAdapterRefusal refusal{
        "receive friendinfo failed,view not exist!",         QT_TR_NOOP("接收好友信息修改失败，界面不存在"),
        "receive friendinfo failed,please init first!",      QT_TR_NOOP("接收好友信息修改失败，请先初始化私聊界面！"),
        "receive friendinfo failed,have not set myuserinfo", QT_TR_NOOP("接收好友信息修改失败，没有设置个人信息！"),
        "receive friendinfo failed,have not chat object",    QT_TR_NOOP("接收好友信息修改失败，没有聊天对象！")};
    return deliver(refusal, [&](ChatInterface &view) { return view.receiveFriendInfoChange(friendInfo); });
}

// Variant for a changed remark alone, given by account. Its texts equal those of the variant
// taking a UserInfo, so a change to one table belongs in the other as well.
FeedbackInfo ChatInterfaceAdapter::ChatInterfaceReceiveFriendInfoChange(QString userIMAccount, QString remark)
{
    if (userIMAccount.isEmpty())
        return feedback(false, tr("接收好友信息修改失败，id 为空"),
                        QStringLiteral("receive friendinfo failed,id is empty!"));
    static const ChatAdapterRefusal refusal{
        "receive friendinfo failed,view not exist!",         QT_TR_NOOP("接收好友信息修改失败，界面不存在"),
        "receive friendinfo failed,please init first!",      QT_TR_NOOP("接收好友信息修改失败，请先初始化私聊界面！"),
        "receive friendinfo failed,have not set myuserinfo", QT_TR_NOOP("接收好友信息修改失败，没有设置个人信息！"),
        "receive friendinfo failed,have not chat object",    QT_TR_NOOP("接收好友信息修改失败，没有聊天对象！")};
    return deliver(refusal, [&](ChatInterface &view) { return view.receiveFriendInfoChange(userIMAccount, remark); });
}

// Concerns the own user, so unlike the friend variants it takes no account and has no check for an
// empty one.
FeedbackInfo ChatInterfaceAdapter::ChatInterfaceReceiveMySelfInfoNick(QString nick)
{
    static const ChatAdapterRefusal refusal{"receive own nick change failed,view not exist!",
                                            QT_TR_NOOP("接收自己昵称修改失败，界面不存在"),
                                            "receive own nick change failed,please init first!",
                                            QT_TR_NOOP("接收自己昵称修改失败，请先初始化私聊界面！"),
                                            "receive own nick change failed,have not set myuserinfo",
                                            QT_TR_NOOP("接收自己昵称修改失败，没有设置个人信息！"),
                                            "receive own nick change failed,have not chat object",
                                            QT_TR_NOOP("接收自己昵称修改失败，没有聊天对象！")};
    return deliver(refusal, [&](ChatInterface &view) { return view.receiveMySelfInfoNick(nick); });
}

FeedbackInfo ChatInterfaceAdapter::ChatInterfaceReceiveSendHotKeyStatus(bool enterSends)
{
    static const ChatAdapterRefusal refusal{"receive send hotkeys failed,view not exist!",
                                            QT_TR_NOOP("接收发送快捷键状态失败，界面不存在"),
                                            "receive send hotkey failed,please init first!",
                                            QT_TR_NOOP("接收发送快捷键状态失败，请先初始化私聊界面！"),
                                            "receive send hotkey failed,have not set myuserinfo",
                                            QT_TR_NOOP("接收发送快捷键状态失败，没有设置个人信息！"),
                                            "receive send hotkey failed,have not chat object",
                                            QT_TR_NOOP("接收发送快捷键状态失败，没有聊天对象！")};
    return deliver(refusal, [&](ChatInterface &view) { return view.receiveSendHotKeyStatus(enterSends); });
}

FeedbackInfo ChatInterfaceAdapter::ChatInterfaceReceiveSnapToolHotKey(QString hotKey)
{
    static const ChatAdapterRefusal refusal{"receive snaptool hotkeys failed,view not exist!",
                                            QT_TR_NOOP("接收截图快捷键失败，界面不存在"),
                                            "receive snaptool hotkey failed,please init first!",
                                            QT_TR_NOOP("接收截图快捷键失败，请先初始化私聊界面！"),
                                            "receive snaptool hotkey failed,have not set myuserinfo",
                                            QT_TR_NOOP("接收截图快捷键失败，没有设置个人信息！"),
                                            "receive snaptool hotkey failed,have not chat object",
                                            QT_TR_NOOP("接收截图快捷键失败，没有聊天对象！")};
    return deliver(refusal, [&](ChatInterface &view) { return view.receiveSnapToolHotKey(hotKey); });
}

// Passed on for both values, so the window hears of the loss of the network as well as of its
// return. A change that happens before status 3 is not remembered and must be sent again.
FeedbackInfo ChatInterfaceAdapter::ChatInterfaceBrokenNetWorkPrompt(bool broken)
{
    static const ChatAdapterRefusal refusal{"receive broken net statusfailed,view not exist!",
                                            QT_TR_NOOP("接收断网状态失败，界面不存在"),
                                            "receive broken net status failed,please init first!",
                                            QT_TR_NOOP("接收断网状态失败，请先初始化私聊界面！"),
                                            "receive broken net status failed,have not set myuserinfo",
                                            QT_TR_NOOP("接收断网状态失败，没有设置个人信息！"),
                                            "receive broken net status failed,have not chat object",
                                            QT_TR_NOOP("接收断网状态失败，没有聊天对象！")};
    return deliver(refusal, [&](ChatInterface &view) { return view.receiveBrokenNetStatus(broken); });
}

// Asks the window regardless of the status; without a window the result is a null string, which
// isEmpty also reports as empty.
QString ChatInterfaceAdapter::ChatInterfaceGetCurrentChatID()
{
    return m_view ? m_view->getCurrentChatID() : QString();
}

// Without a window the list is empty, so callers can loop over it without a check of their own.
QList<UserInfo> ChatInterfaceAdapter::ChatInterfaceGetCurrentChatList()
{
    return m_view ? m_view->getCurrentChatList() : QList<UserInfo>();
}
