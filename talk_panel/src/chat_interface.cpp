/*
 * Runs the window that holds several private conversations: each partner has an entry in chatList,
 * a tile in listWidget and a page in privateChatList, tied together by account. startChat creates
 * all three and closeSingleChat removes them, so the lists must change together. Incoming messages
 * and changes are routed by account to the matching pages, while requests from pages leave as the
 * window's own signals. currentInfo names the selected partner and steers title, tile selection
 * and new-message marks. setMyUserInfo has to come before startChat, since a page receives the
 * user's data when it is created.
 */
#include "chat_interface.h"

#include "chat_close_hint.h"
#include "chat_strip.h"
#include "private_chat.h"
#include "talk_skin.h"

#include <talk_panel/chat_interface_adapter.h>

#include <widget_kit/auto_resize.h>
#include <widget_kit/desk_top_relevant.h>
#include <widget_kit/screen_sized.h>
#include <widget_kit/skin_handle.h>
#include <widget_kit/window_fit.h>
#include <widget_kit/window_translucency.h>

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

using ChatInterfaceHelp::ChatRoomMsgStruct;
using ChatInterfaceHelp::FeedbackInfo;
using ChatInterfaceHelp::UserInfo;

namespace {

// Pixels of width counted per tile when the arrows and their steps are worked out: a 434 px window
// gives 434 / 74 = 5 tiles.
constexpr int kTileStep = 74;
constexpr int kTilesWithoutArrows = 5;
constexpr int kTextAlertMs = 8640000;
constexpr int kPictureAlertMs = 86400000;

// The function-local static exists from the first use on, and a replacement put into it applies to
// all windows of the process.
std::function<void(QWidget *, int)> &alertFunction()
{
    static std::function<void(QWidget *, int)> alert = [](QWidget *window, int ms) { QApplication::alert(window, ms); };
    return alert;
}

FeedbackInfo feedback(bool success, const QString &message, const QString &log)
{
    return FeedbackInfo{success, message, log};
}

float screenScale()
{
    // getScreenScale writes through its argument; starting at 1.0 means an unscaled layout if it
    // writes nothing.
    float scale = 1.0f;
    AutoResize::GetInstance()->getScreenScale(scale);
    return scale;
}

} // namespace

void ChatInterface::setAlertForTesting(std::function<void(QWidget *, int)> alert)
{
    alertFunction() = std::move(alert);
}

// The order counts: setupUi creates the widgets that initUI configures and initConnect wires up.
// The icon set here replaces the form's, and the title lasts until startChat puts in the partner's
// name.
ChatInterface::ChatInterface(QWidget *parent)
    : myDialog(parent)
{
    setupUi();
    setStyleSheet(SkinHandle::getInstance()->LoadingStyleSheet(QStringLiteral("talk_panel")));
    initUI();
    initConnect();
    setWindowTitle(tr("Lumora课堂-会话"));
    setWindowIcon(QIcon(SkinHandle::getInstance()->GetIconPath()));
    myDialog::setCursor(3);
}

ChatInterface::~ChatInterface()
{
    // The hint has no Qt parent, so the window's own destruction would not delete it.
    dropChatCloseHint();
}

// Lays out a strip of conversation tiles above a stack of conversation pages. The stretch factors
// repeat the design heights: 25 for the title buttons and 90 for the tiles make the strip's 115,
// which stands against 538 for the pages.
void ChatInterface::setupUi()
{
    setObjectName(QStringLiteral("ChatInterface"));
    resize(434, 675);
    setMinimumSize(360, 576);
    setWindowIcon(QIcon(talkSkinPicture(QStringLiteral("ChatInterface/chatInterface/logo.ico"))));

    gridLayout_2 = new QGridLayout(this);
    gridLayout_2->setObjectName(QStringLiteral("gridLayout_2"));
    gridLayout_2->setSpacing(0);
    gridLayout_2->setContentsMargins(10, 10, 10, 10);
    verticalLayout = new QVBoxLayout;
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(0);
    gridLayout_2->addLayout(verticalLayout, 0, 0);

    widget_top = new QWidget(this);
    widget_top->setObjectName(QStringLiteral("widget_top"));
    widget_top->setMinimumHeight(byScreenScale(115));
    widget_top->setMaximumHeight(300);
    verticalLayout_2 = new QVBoxLayout(widget_top);
    verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
    verticalLayout_2->setSpacing(0);
    verticalLayout_2->setContentsMargins(0, 0, 0, 0);

    horizontalLayout_6 = new QHBoxLayout;
    horizontalLayout_6->setObjectName(QStringLiteral("horizontalLayout_6"));
    horizontalLayout_6->setSpacing(6);
    horizontalLayout_6->setContentsMargins(0, 3, 0, 0);
    horizontalLayout_6->addItem(new QSpacerItem(347, 17, QSizePolicy::Expanding, QSizePolicy::Minimum));
    pushButton_min = new QPushButton(widget_top);
    pushButton_min->setObjectName(QStringLiteral("pushButton_min"));
    pushButton_min->setMinimumSize(18, 18);
    pushButton_min->setMaximumSize(40, 40);
    pushButton_min->setCursor(Qt::PointingHandCursor);
    pushButton_close = new QPushButton(widget_top);
    pushButton_close->setObjectName(QStringLiteral("pushButton_close"));
    pushButton_close->setMinimumSize(18, 18);
    pushButton_close->setMaximumSize(40, 40);
    pushButton_close->setCursor(Qt::PointingHandCursor);
    horizontalLayout_6->addWidget(pushButton_min);
    horizontalLayout_6->addWidget(pushButton_close);
    horizontalLayout_6->addItem(new QSpacerItem(13, 17, QSizePolicy::Fixed, QSizePolicy::Minimum));
    horizontalLayout_6->setStretch(0, 347);
    horizontalLayout_6->setStretch(1, 18);
    horizontalLayout_6->setStretch(2, 18);
    horizontalLayout_6->setStretch(3, 17);
    verticalLayout_2->addLayout(horizontalLayout_6, 25);

    horizontalLayout_3 = new QHBoxLayout;
    horizontalLayout_3->setObjectName(QStringLiteral("horizontalLayout_3"));
    horizontalLayout_3->setSpacing(0);
    horizontalLayout_3->setContentsMargins(0, 0, 0, 6);
    stackedWidget_left = new QStackedWidget(widget_top);
    stackedWidget_left->setObjectName(QStringLiteral("stackedWidget_left"));
    // The column keeps its 24 px whether page 0 (blank) or page 1 (arrow) is shown, so the tile
    // list's width does not jump when an arrow comes or goes.
    stackedWidget_left->setFixedWidth(24);
    auto *leftBlank = new QWidget;
    leftBlank->setObjectName(QStringLiteral("page_leftBlank"));
    auto *leftPage = new QWidget;
    leftPage->setObjectName(QStringLiteral("page_left"));
    auto *leftLayout = new QVBoxLayout(leftPage);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addItem(new QSpacerItem(9, 81, QSizePolicy::Minimum, QSizePolicy::Expanding));
    pushButton_left = new QPushButton(leftPage);
    pushButton_left->setObjectName(QStringLiteral("pushButton_left"));
    pushButton_left->setFixedSize(12, 18);
    pushButton_left->setCursor(Qt::PointingHandCursor);
    leftLayout->addWidget(pushButton_left, 0, Qt::AlignHCenter);
    leftLayout->addItem(new QSpacerItem(9, 20, QSizePolicy::Minimum, QSizePolicy::Expanding));
    stackedWidget_left->addWidget(leftBlank);
    stackedWidget_left->addWidget(leftPage);
    listWidget = new QListWidget(widget_top);
    listWidget->setObjectName(QStringLiteral("listWidget"));
    listWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    listWidget->setMaximumHeight(byScreenScale(88));
    listWidget->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    listWidget->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    listWidget->setFlow(QListView::LeftToRight);
    stackedWidget_right = new QStackedWidget(widget_top);
    stackedWidget_right->setObjectName(QStringLiteral("stackedWidget_right"));
    stackedWidget_right->setFixedWidth(24);
    auto *rightBlank = new QWidget;
    rightBlank->setObjectName(QStringLiteral("page_rightBlank"));
    auto *rightPage = new QWidget;
    rightPage->setObjectName(QStringLiteral("page_right"));
    auto *rightLayout = new QVBoxLayout(rightPage);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addItem(new QSpacerItem(9, 81, QSizePolicy::Minimum, QSizePolicy::Expanding));
    pushButton_right = new QPushButton(rightPage);
    pushButton_right->setObjectName(QStringLiteral("pushButton_right"));
    pushButton_right->setFixedWidth(12);
    pushButton_right->setMinimumHeight(18);
    pushButton_right->setCursor(Qt::PointingHandCursor);
    rightLayout->addWidget(pushButton_right, 0, Qt::AlignHCenter);
    rightLayout->addItem(new QSpacerItem(9, 20, QSizePolicy::Minimum, QSizePolicy::Expanding));
    stackedWidget_right->addWidget(rightBlank);
    stackedWidget_right->addWidget(rightPage);
    horizontalLayout_3->addWidget(stackedWidget_left);
    horizontalLayout_3->addWidget(listWidget);
    horizontalLayout_3->addWidget(stackedWidget_right);
    verticalLayout_2->addLayout(horizontalLayout_3, 90);
    verticalLayout->addWidget(widget_top, 115);

    stackedWidget_chatContent = new QStackedWidget(this);
    stackedWidget_chatContent->setObjectName(QStringLiteral("stackedWidget_chatContent"));
    stackedWidget_chatContent->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Two empty pages take indexes 0 and 1, so a conversation's index in the stack differs from
    // its index in privateChatList; later code selects pages by widget.
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("page"));
    auto *page2 = new QWidget;
    page2->setObjectName(QStringLiteral("page_2"));
    stackedWidget_chatContent->addWidget(page);
    stackedWidget_chatContent->addWidget(page2);
    verticalLayout->addWidget(stackedWidget_chatContent, 538);

    stackedWidget_left->setCurrentIndex(1);
    stackedWidget_right->setCurrentIndex(1);
    stackedWidget_chatContent->setCurrentIndex(0);
}

void ChatInterface::initUI()
{
    installEventFilter(this);
    listWidget->installEventFilter(this);
    normalRect = frameGeometry();
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);
    WindowTranslucency::setTranslucentBackground(*this);
    setAttribute(Qt::WA_MouseTracking, false);
    setFocusPolicy(Qt::NoFocus);
    listWidget->setItemDelegate(new chatListDelegate(this, false));
    // With sorting on, rows need not follow the order of chatList, so tiles are looked up by
    // account and not by row.
    listWidget->setSortingEnabled(true);
    stackedWidget_left->setCurrentIndex(0);
    stackedWidget_right->setCurrentIndex(0);
}

void ChatInterface::initConnect()
{
    // The close button ends up in closeEvent, which chooses between asking, closing one
    // conversation and closing all.
    connect(pushButton_close, &QPushButton::clicked, this, &QWidget::close);
    connect(pushButton_min, &QPushButton::clicked, this, &QWidget::showMinimized);
    connect(pushButton_left, &QPushButton::clicked, this, &ChatInterface::slot_LeftTurn);
    connect(pushButton_right, &QPushButton::clicked, this, &ChatInterface::slot_RightTurn);
    connect(listWidget->horizontalScrollBar(), &QScrollBar::valueChanged, this,
            &ChatInterface::slot_ScrollBarValueChange);
}

// ------------------------------------------------------------ conversations

void ChatInterface::setMyUserInfo(UserInfo own)
{
    // Only stored: addPrivateChat hands it to pages created later, and pages already open are not
    // told.
    myInfo = own;
}

// Opens a conversation or returns to one already open. An empty account is refused, because tiles
// and pages are found by it. For a known partner nothing is created, and select decides whether
// that conversation comes to the front.
FeedbackInfo ChatInterface::startChat(UserInfo partner, bool select)
{
    if (partner.userIMAccount.isEmpty())
        return feedback(false, tr("开始和%1聊天失败，用户id不能为空").arg(partner.nickName),
                        tr("chat failed with %1,userImaccount can not be empty").arg(partner.nickName));

    bool known = false;
    for (const UserInfo &open : qAsConst(chatList)) {
        if (open.userIMAccount != partner.userIMAccount)
            continue;
        known = true;
        if (select)
            slot_SwitchChatInterface(partner);
        break;
    }
    // The old tile is unselected first because addChatTableIcon marks the new one as selected. The
    // history request comes last, when pageOf can already find the page for an answer that arrives
    // at once.
    if (!known) {
        if (!currentInfo.userIMAccount.isEmpty())
            unselectChatTableIcon(currentInfo.userIMAccount);
        chatList.append(partner);
        addChatTableIcon(partner);
        addPrivateChat(partner);
        setWindowTitle(ChatInterfaceHelp::displayName(partner));
        // Must run before updatePageLayout below, which compares the design height with the
        // minimum height set here.
        initWindowSize();
        emit Signal_ChatInterface_GetMoreHistoryMsg(partner.userIMAccount, 4, 0);
    }
    updatePageLayout();
    if (select)
        currentInfo = partner;
    const FeedbackInfo result =
        feedback(true, tr("开始和%1聊天成功").arg(partner.nickName), tr("chat success with %1").arg(partner.nickName));
    updateTurnButtons();
    if (chatList.size() == 1) {
        ChatInterfaceAdapter::GetInstance()->setStatus(3);
        emit Signal_ChatInterface_RequestIsChatCloseHintStatus();
    }
    return result;
}

QString ChatInterface::getCurrentChatID()
{
    return currentInfo.userIMAccount;
}

QList<UserInfo> ChatInterface::getCurrentChatList()
{
    return chatList;
}

// The item's data is set before addItem, so the item is complete when the sorted list places it.
// setItemWidget comes after, because it needs an item that is already in the list. tilesOf finds
// the tile again through AccountRole.
void ChatInterface::addChatTableIcon(const UserInfo &info)
{
    auto *tile = new ChatTableIcon(listWidget);
    connect(tile, &ChatTableIcon::signal_selectChatObject, this, &ChatInterface::slot_SwitchChatInterface);
    // The slot deletes the tile: it runs once the tile's own handler is done.
    connect(tile, &ChatTableIcon::signal_DelectCahtObject, this, &ChatInterface::slot_CloseSingleChat,
            Qt::QueuedConnection);
    tile->setUserInfo(info);
    tile->setSelected(true);
    auto *item = new QListWidgetItem;
    item->setData(AccountRole, info.userIMAccount);
    item->setData(NameRole, ChatInterfaceHelp::displayName(info));
    listWidget->addItem(item);
    listWidget->setItemWidget(item, tile);
    item->setSizeHint(QSize(byScreenScale(72), byScreenScale(95)));
    // From the fifth tile on the scroll bar is hidden; with more than five, eventFilter shows it
    // while the pointer is over the list.
    if (listWidget->count() > 4)
        listWidget->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

// Wires a page to the window, gives it its data, then puts it in the stack and in privateChatList.
// The page's requests pass straight through as the window's signals, while its minimise and close
// signals act on the whole window.
void ChatInterface::addPrivateChat(const UserInfo &info)
{
    auto *page = new PrivateChat(stackedWidget_chatContent);
    connect(page, &PrivateChat::signal_ShowMinSize, this, &QWidget::showMinimized);
    connect(page, &PrivateChat::signal_CloseChainterface, this, &QWidget::close);
    using Six = void (PrivateChat::*)(QString, QString, QString, QString, QString, QString);
    using WindowSix = void (ChatInterface::*)(QString, QString, QString, QString, QString, QString);
    connect(page, static_cast<Six>(&PrivateChat::signal_SendText), this,
            static_cast<WindowSix>(&ChatInterface::Signal_ChatInterface_SecretlySendText));
    connect(page, static_cast<Six>(&PrivateChat::signal_SendIMG), this,
            static_cast<WindowSix>(&ChatInterface::Signal_ChatInterface_SecretlySendImage));
    connect(page, &PrivateChat::signal_GetMoreHistoryMsg, this, &ChatInterface::Signal_ChatInterface_GetMoreHistoryMsg);
    connect(page, &PrivateChat::signal_ReportMainHisChatFailed, this,
            &ChatInterface::Signal_ChatInterface_reportMainHisChatFailed);
    // pagesOf recognises a page by its partner's account, so without this step no delivery would
    // find the page.
    page->setChatObjectInfo(info);
    page->setMyUserInfo(myInfo);
    page->setSingleMode(false);
    stackedWidget_chatContent->addWidget(page);
    stackedWidget_chatContent->setCurrentWidget(page);
    page->show();
    privateChatList.append(page);
    // Single mode belongs to a page that is alone. The first page gets it and the arrival of a
    // second takes it away; from the third on nothing changes.
    if (privateChatList.size() == 1)
        privateChatList.first()->setSingleMode(true);
    else if (privateChatList.size() == 2)
        privateChatList.first()->setSingleMode(false);
}

// The result is in row order and empty for an unknown account. Rows whose widget is no
// ChatTableIcon are left out, so callers need no null check.
QList<ChatTableIcon *> ChatInterface::tilesOf(const QString &account) const
{
    QList<ChatTableIcon *> tiles;
    for (int row = 0; row < listWidget->count(); ++row) {
        QListWidgetItem *item = listWidget->item(row);
        if (item->data(AccountRole).toString() == account)
            if (auto *tile = qobject_cast<ChatTableIcon *>(listWidget->itemWidget(item)))
                tiles.append(tile);
    }
    return tiles;
}

QList<PrivateChat *> ChatInterface::pagesOf(const QString &account) const
{
    QList<PrivateChat *> pages;
    for (PrivateChat *page : privateChatList)
        if (page->partnerInfo().userIMAccount == account)
            pages.append(page);
    return pages;
}

// Gives nullptr when the conversation is not open, which callers must test for.
PrivateChat *ChatInterface::pageOf(const QString &account) const
{
    const QList<PrivateChat *> pages = pagesOf(account);
    return pages.isEmpty() ? nullptr : pages.first();
}

ChatTableIcon *ChatInterface::tileOf(const QString &account) const
{
    const QList<ChatTableIcon *> tiles = tilesOf(account);
    return tiles.isEmpty() ? nullptr : tiles.first();
}

void ChatInterface::setNewMsgMark(const QString &account, bool on)
{
    for (ChatTableIcon *tile : tilesOf(account))
        tile->setNewMsgMark(on);
}

void ChatInterface::selectChatTableIcon(const QString &account)
{
    for (ChatTableIcon *tile : tilesOf(account))
        tile->setSelected(true);
}

void ChatInterface::unselectChatTableIcon(const QString &account)
{
    for (ChatTableIcon *tile : tilesOf(account)) {
        tile->setSelected(false);
        tile->setNewMsgMark(false);
    }
}

// Removes the first row with this account and returns, so the loop never goes on with shifted row
// numbers.
void ChatInterface::removeChatTableIcon(const QString &account)
{
    for (int row = 0; row < listWidget->count(); ++row) {
        QListWidgetItem *item = listWidget->item(row);
        if (item->data(AccountRole).toString() != account)
            continue;
        // The pointer is fetched first, since removeItemWidget ends the link between item and
        // tile. takeItem hands the item to the caller, hence the delete.
        QWidget *tile = listWidget->itemWidget(item);
        listWidget->removeItemWidget(item);
        delete tile;
        delete listWidget->takeItem(row);
        return;
    }
}

void ChatInterface::removePrivateChat(const QString &account)
{
    // pagesOf returns a list of its own, so taking pages out of privateChatList does not disturb
    // the loop. removeWidget only takes the page off the stack; it still has to be deleted.
    for (PrivateChat *page : pagesOf(account)) {
        stackedWidget_chatContent->removeWidget(page);
        privateChatList.removeAll(page);
        // A page's own close button may have led here.
        page->deleteLater();
    }
}

// Unselecting comes before selecting, so that switching to the conversation already current leaves
// its tile selected. currentInfo moves only when a page exists, and the title follows currentInfo,
// so an unknown account keeps the old title. The read signal is emitted for the requested account
// in either case.
void ChatInterface::slot_SwitchChatInterface(UserInfo info)
{
    if (!currentInfo.userIMAccount.isEmpty())
        unselectChatTableIcon(currentInfo.userIMAccount);
    selectChatTableIcon(info.userIMAccount);
    setNewMsgMark(info.userIMAccount, false);
    if (PrivateChat *page = pageOf(info.userIMAccount)) {
        currentInfo = info;
        stackedWidget_chatContent->setCurrentWidget(page);
    }
    setWindowTitle(ChatInterfaceHelp::displayName(currentInfo));
    emit Signal_ChatInterface_SetCurrObjMsgStatusRead(info.userIMAccount);
}

void ChatInterface::slot_CloseSingleChat(QString userID)
{
    closeSingleChat(userID);
}

// userID is a copy, which matters: callers pass the account of currentInfo or of a chatList entry,
// and both can be replaced or removed below.
FeedbackInfo ChatInterface::closeSingleChat(QString userID)
{
    removeChatTableIcon(userID);
    removePrivateChat(userID);
    FeedbackInfo result;
    // An entry that does not match sets the failure answer; a match overwrites it and ends the
    // loop. With an empty chatList the loop does not run and a default FeedbackInfo is returned.
    for (int i = 0; i < chatList.size(); ++i) {
        if (chatList.at(i).userIMAccount == userID) {
            chatList.removeAt(i);
            result = feedback(true, tr("关闭界面成功"), tr("closesingle succeed"));
            break;
        }
        result = feedback(false, tr("关闭界面失败，找不到id"), tr("closesingle failed,not find id"));
    }
    if (!chatList.isEmpty()) {
        // True means exactly one conversation is left, which is then shown in single mode. With
        // more, the last entry of chatList becomes current: of A, B and C, closing A brings C to
        // the front, clears its mark and emits its read signal.
        if (updatePageLayout()) {
            currentInfo = chatList.first();
            if (PrivateChat *page = pageOf(currentInfo.userIMAccount)) {
                page->setSingleMode(true);
                stackedWidget_chatContent->setCurrentWidget(page);
            }
        } else {
            slot_SwitchChatInterface(chatList.last());
        }
    }
    setWindowTitle(ChatInterfaceHelp::displayName(currentInfo));
    updateTurnButtons();
    return result;
}

void ChatInterface::slot_Text(QString userID, int count)
{
    emit Signal_ChatInterface_GetMoreHistoryMsg(userID, count, 0);
}

// ------------------------------------------------------------ deliveries

FeedbackInfo ChatInterface::deliver(qint64 time, const QString &senderID, const QString &senderNick,
                                    const QString &senderIcon, const QString &content, const QString &ext, bool picture)
{
    // A message for a conversation in the background marks its tile. Selecting the current one
    // again refreshes its tile and title and emits its read signal without touching the sender's
    // mark: if A is shown and B writes, B is marked and A stays in front.
    if (!currentInfo.userIMAccount.isEmpty() && currentInfo.userIMAccount != senderID) {
        setNewMsgMark(senderID, true);
        slot_SwitchChatInterface(UserInfo(currentInfo));
    }
    // Without a page for the sender nothing is shown or alerted and the answer is a failure; no
    // conversation is opened here.
    bool delivered = false;
    for (PrivateChat *page : pagesOf(senderID)) {
        if (picture)
            page->receiveSecretlyImage(time, senderID, senderNick, senderIcon, content, ext);
        else
            page->receiveSecretlyText(time, senderID, senderNick, senderIcon, content, ext);
        alertFunction()(this, picture ? kPictureAlertMs : kTextAlertMs);
        delivered = true;
    }
    if (picture)
        return delivered ? feedback(true, tr("接收%1 图片消息成功").arg(senderNick),
                                    tr("receive%1 image msg success").arg(senderNick))
                         : feedback(false, tr("接收%1 图片消息失败，找不到该对象").arg(senderNick),
                                    tr("receive%1 image msg failed,not find id").arg(senderNick));
    return delivered ? feedback(true, tr("接收%1 文本消息成功").arg(senderNick),
                                tr("receive%1 text msg success").arg(senderNick))
                     : feedback(false, tr("接收%1 文本消息失败,找不到该对象").arg(senderNick),
                                tr("receive%1 text msg failed，not find id ").arg(senderNick));
}

FeedbackInfo ChatInterface::receiveSecretlyText(qint64 time, QString senderID, QString senderNick, QString senderIcon,
                                                QString text, QString ext)
{
    return deliver(time, senderID, senderNick, senderIcon, text, ext, false);
}

FeedbackInfo ChatInterface::receiveSecretlyImage(qint64 time, QString senderID, QString senderNick, QString senderIcon,
                                                 QString url, QString ext)
{
    return deliver(time, senderID, senderNick, senderIcon, url, ext, true);
}

// Two failures are told apart: no open conversation with userID, and a page that reports no
// message for uuid.
FeedbackInfo ChatInterface::receiveMsgSendStatus(QString userID, QString uuid, int status, qint64 time)
{
    PrivateChat *page = pageOf(userID);
    if (!page)
        return feedback(false, tr("接收发送消息发送状态失败，聊天对象未找到！"),
                        tr("receive sendmsg  send status failed,not find chat obj！"));
    if (page->receiveMsgSendStatus(uuid, status, time))
        return feedback(true, tr("接收发送消息发送状态成功！"), tr("receive sendmsg  send status succeed！"));
    return feedback(false, tr("接收发送消息发送状态失败，未找到该消息！"),
                    tr("receive sendmsg  send status failed,not find msg！"));
}

FeedbackInfo ChatInterface::receiveInitHistoryMsg(QString userID, QList<ChatRoomMsgStruct> msgs)
{
    // History belongs to the partner it was asked for, whichever page is
    // shown when it arrives; a closed conversation's history is dropped.
    PrivateChat *page = pageOf(userID);
    if (!page)
        return feedback(false, tr("接收历史消息失败,聊天对象不存在"), tr("receive history failed,chat obj not find!"));
    if (page->receiveHistoryMsg(userID, msgs))
        return feedback(true, tr("接收历史消息成功"), tr("receive history succeed!"));
    return feedback(false, tr("接收历史消息失败"), tr("receive history failed!"));
}

FeedbackInfo ChatInterface::receiveChatCloseHintStatus(bool show)
{
    isShowCloseHint = show;
    return feedback(true, tr("接收关闭聊天界面提示界面显示状态成功"),
                    tr("receive chat close hint status succeed,not find obj"));
}

// Only the selected partner's change reaches the title. An empty remark falls back to the nickname
// held in currentInfo.
void ChatInterface::applyTitleAfterChange(const QString &account, const QString &remark)
{
    if (account != currentInfo.userIMAccount)
        return;
    currentInfo.remark = remark;
    setWindowTitle(remark.isEmpty() ? currentInfo.nickName : remark);
}

bool ChatInterface::updateChatTableIcon(const UserInfo &info)
{
    const QList<ChatTableIcon *> tiles = tilesOf(info.userIMAccount);
    for (ChatTableIcon *tile : tiles)
        tile->updateUserInfo(info);
    if (tiles.isEmpty())
        return false;
    applyTitleAfterChange(info.userIMAccount, info.remark);
    return true;
}

bool ChatInterface::updateChatTableIconRemark(const QString &account, const QString &remark)
{
    const QList<ChatTableIcon *> tiles = tilesOf(account);
    for (ChatTableIcon *tile : tiles)
        tile->setRemark(remark);
    if (tiles.isEmpty())
        return false;
    applyTitleAfterChange(account, remark);
    return true;
}

// Tile and pages are both updated before the answer is chosen, so a failure does not mean that
// nothing changed. answered keeps the reply of the last page and stays false without one.
FeedbackInfo ChatInterface::receiveFriendInfoChange(UserInfo info)
{
    const bool tile = updateChatTableIcon(info);
    bool answered = false;
    for (PrivateChat *page : pagesOf(info.userIMAccount))
        answered = page->receiveFriendInfoChange(info);
    if (!tile)
        return feedback(false, tr("更改信息失败，找不到该用户"), tr("change friendinfo failed,not find obj"));
    if (answered)
        return feedback(true, tr("更改信息成功"), tr("change friendinfo succeed"));
    return feedback(false, tr("更改信息失败，id 为空"), tr("change friendinfo failed,id is empty"));
}

// Success needs both a tile and a page that accepted the remark; if either is missing, the same
// failure text comes back.
FeedbackInfo ChatInterface::receiveFriendInfoChange(QString userIMAccount, QString remark)
{
    const bool tile = updateChatTableIconRemark(userIMAccount, remark);
    bool answered = false;
    for (PrivateChat *page : pagesOf(userIMAccount))
        answered = page->receiveFriendRemarkChange(userIMAccount, remark);
    if (tile && answered)
        return feedback(true, tr("更改信息成功"), tr("change friendinfo succeed"));
    return feedback(false, tr("更改信息失败，找不到该用户"), tr("change friendinfo failed,not find obj"));
}

// Stored in myInfo before the pages are told, so a conversation opened later starts with the new
// nickname, even though the answer is a failure while none is open.
FeedbackInfo ChatInterface::receiveMySelfInfoNick(QString nick)
{
    myInfo.nickName = nick;
    for (PrivateChat *page : qAsConst(privateChatList))
        page->receiveMySelfInfoNick(nick);
    if (privateChatList.isEmpty())
        return feedback(false, tr("更改个人昵称失败，找不到该用户"), tr("change own nick failed,not find obj"));
    return feedback(true, tr("更改个人昵称成功"), tr("change own nick succeed"));
}

// The setting goes to the pages open now and is not stored here, so a page opened later needs
// another call.
FeedbackInfo ChatInterface::receiveSendHotKeyStatus(bool enterSends)
{
    if (privateChatList.isEmpty())
        return feedback(false, tr("接收发送快捷键失败，聊天对象未找到！"),
                        tr("receive send hotkey failed,not find chat obj！"));
    for (PrivateChat *page : qAsConst(privateChatList))
        page->setSendHotKeyStatus(enterSends);
    return feedback(true, tr("接收发送快捷键成功！"), tr("receive send hotkey succeed！"));
}

FeedbackInfo ChatInterface::receiveSnapToolHotKey(QString hotKey)
{
    if (privateChatList.isEmpty())
        return feedback(false, tr("接收截图快捷键失败，聊天对象未找到！"),
                        tr("receive snaptool hotkeys failed,not find chat obj！"));
    bool accepted = false;
    for (PrivateChat *page : qAsConst(privateChatList))
        accepted = page->setSnapToolHotKey(hotKey);
    if (accepted)
        return feedback(true, tr("接收截图快捷键成功！"), tr("receive snaptool hotkey succeed！"));
    return feedback(false, tr("接收截图快捷键失败，截图快捷键为空！"),
                    tr("receive snaptool hotkey failed,hotkey is empty！"));
}

FeedbackInfo ChatInterface::receiveBrokenNetStatus(bool broken)
{
    for (PrivateChat *page : qAsConst(privateChatList))
        page->setBrokenNetStatus(broken);
    if (privateChatList.isEmpty())
        return feedback(false, tr("接收断网状态失败，找不到该用户"),
                        tr("receive broken net status failed,not find obj"));
    return feedback(true, tr("接收断网状态成功"), tr("receive broken net status succeed"));
}

// ------------------------------------------------------------ layout

namespace {

// The width has two steps, 434 up to a scale of 1.0 and 582 above it, while the height follows the
// scale with a floor of 576. A scale of 0.8 gives 540, raised to 576; 1.5 gives 1012.5, cut to
// 1012.
QSize designSize(float scale)
{
    const int height = int(qMax(576.0f, scale * 675));
    if (scale < 1.0f)
        return QSize(434, height);
    if (scale > 1.0f)
        return QSize(582, height);
    return QSize(434, 675);
}

} // namespace

// Returns true only when exactly one conversation is open, which closeSingleChat uses to choose
// single mode. An empty chatList returns early and leaves the strip as it was.
bool ChatInterface::updatePageLayout()
{
    const float scale = screenScale();
    if (chatList.isEmpty())
        return false;
    // What the screen kept the window below its design comes off the pages.
    const int shortfall = std::max(0, designSize(scale).height() - minimumHeight());
    // With a design height of 1012 and a minimum height of 900 after fitting, each page is told of
    // a shortfall of 112.
    for (PrivateChat *page : qAsConst(privateChatList))
        page->setHeightShortfall(shortfall);
    if (chatList.size() == 1) {
        // One conversation needs no strip to choose from, so the page gets 115 px more: at a scale
        // of 1.5 that is 510 + 115 = 625, against 510 with the strip shown.
        widget_top->hide();
        if (!privateChatList.isEmpty())
            privateChatList.first()->setChatMinimumHeight(int(scale * 340 + 115));
        return true;
    }
    widget_top->show();
    for (PrivateChat *page : qAsConst(privateChatList))
        page->setChatMinimumHeight(int(scale * 340));
    return false;
}

// The sizes at the screen's scale, as far as the screen holds them: on a
// smaller one (a laptop whose desktop scales every program by 1.5, or 1080
// lines at 168 DPI) the input, 发送 and the close button would lie past its
// bottom edge. The shadow is drawn inside the window.
QSize ChatInterface::sizeForScreen(float scale, const QSize &available)
{
    return window_fit::sizeOnScreen(designSize(scale), available);
}

void ChatInterface::initWindowSize()
{
    const float scale = screenScale();
    // Only the first conversation fits and centres the window; opening further ones skips this
    // step.
    if (chatList.size() <= 1) {
        // At exactly 1.0 the window keeps the size its form was built with.
        window_fit::fit(this, designSize(scale), 0,
                        scale == 1.0f ? window_fit::Take::MinimumOnly : window_fit::Take::SizeAndMinimum);
        // On another screen the pages give up what that one keeps off.
        window_fit::whenRefitted(this, [this](const QSize &) { updatePageLayout(); });
        // It opens in the middle of its screen, whole.
        if (!isVisible())
            move(window_fit::centred(size(), window_fit::availableArea(this)));
    }
    if (scale != 1.0f) {
        for (PrivateChat *page : qAsConst(privateChatList))
            AutoResize::GetInstance()->addOtherItem(page);
        AutoResize::GetInstance()->setAutoResizeFlag(this, 7);
    }
}

// Arrows appear only with more than five tiles and a window too narrow for them: 6 tiles get
// arrows in 434 px (room for 5) but not in 582 px (room for 7). At either end of the scroll range
// the arrow on that side stays blank.
void ChatInterface::updateTurnButtons()
{
    const int count = listWidget->count();
    const int value = listWidget->horizontalScrollBar()->value();
    if (count > kTilesWithoutArrows && width() / kTileStep < count) {
        if (value != 0) {
            stackedWidget_left->setCurrentIndex(1);
            stackedWidget_right->setCurrentIndex(value == listWidget->horizontalScrollBar()->maximum() ? 0 : 1);
        } else {
            stackedWidget_left->setCurrentIndex(0);
            stackedWidget_right->setCurrentIndex(1);
        }
    } else {
        stackedWidget_left->setCurrentIndex(0);
        stackedWidget_right->setCurrentIndex(0);
    }
}

// Sets the arrows from the new position alone. The window's width is weighed in updateTurnButtons,
// which runs after a resize and when conversations are opened or closed.
void ChatInterface::slot_ScrollBarValueChange(int value)
{
    if (listWidget->count() <= kTilesWithoutArrows)
        return;
    const int maximum = listWidget->horizontalScrollBar()->maximum();
    stackedWidget_left->setCurrentIndex(value == 0 ? 0 : 1);
    stackedWidget_right->setCurrentIndex(value == maximum ? 0 : 1);
}

// Scrolls back by the number of tiles the window's width holds; the guard reads the bar's value as
// a tile index. setValue clamps to the bar's range, so in a 434 px window a step from 3 asks for 3
// - 5 = -2 and ends at 0.
void ChatInterface::slot_LeftTurn()
{
    QScrollBar *bar = listWidget->horizontalScrollBar();
    const int value = bar->value();
    if (value < 0 || value > listWidget->count() - 1)
        return;
    bar->setValue(value - width() / kTileStep);
}

void ChatInterface::slot_RightTurn()
{
    QScrollBar *bar = listWidget->horizontalScrollBar();
    const int value = bar->value();
    if (value < 0 || value > listWidget->count() - 1)
        return;
    bar->setValue(value + width() / kTileStep);
}

// isMaxSize is set first because setGeometry leads to resizeEvent, which would otherwise save the
// maximised frame as normalRect and lose the size to return to.
void ChatInterface::slot_ShowMaxSize(bool maximise)
{
    isMaxSize = maximise;
    setGeometry(maximise ? DeskTopRelevant::GetInstance()->GetDeskTopSize(this) : normalRect);
}

// ------------------------------------------------------------ closing

void ChatInterface::showChatCloseHint()
{
    // Created on demand and reused until dropChatCloseHint deletes it, so its signals are
    // connected once and a second close request only brings it to the front.
    if (!chatCloseHint) {
        chatCloseHint = new ChatCloseHint(nullptr);
        connect(chatCloseHint, &ChatCloseHint::signal_closeChatCloseHint, this,
                &ChatInterface::slot_DeleteChatCloseHint);
        connect(chatCloseHint, &ChatCloseHint::signal_closeAll, this, &ChatInterface::slot_CloseTotal);
        connect(chatCloseHint, &ChatCloseHint::signal_closeCurrent, this, &ChatInterface::slot_CloseCurrent);
        connect(chatCloseHint, &ChatCloseHint::signal_isCloseChatinterfaceShow, this,
                &ChatInterface::slot_SaveISCloseChatinterfaceShow);
    }
    chatCloseHint->show();
    chatCloseHint->raise();
    chatCloseHint->activateWindow();
}

// May be called repeatedly: without a hint it returns. Disconnecting keeps late signals from
// reaching the window before the deletion, and the null pointer makes the next request build a new
// hint.
void ChatInterface::dropChatCloseHint()
{
    if (!chatCloseHint)
        return;
    chatCloseHint->close();
    disconnect(chatCloseHint, nullptr, this, nullptr);
    // Its own button may be what led here.
    chatCloseHint->deleteLater();
    chatCloseHint = nullptr;
}

void ChatInterface::slot_CloseCurrent()
{
    closeSingleChat(currentInfo.userIMAccount);
    dropChatCloseHint();
}

// Inverted, because a ticked box means closing all without asking, whereas the setting says
// whether to ask. isShowCloseHint is left as it is until receiveChatCloseHintStatus delivers a
// value.
void ChatInterface::slot_SaveISCloseChatinterfaceShow(bool status)
{
    emit Signal_ChatInterface_SetChatCloseHintStatus(!status);
}

void ChatInterface::slot_DeleteChatCloseHint()
{
    dropChatCloseHint();
}

// The count is taken before the loop because each round shortens chatList; three conversations
// take three rounds, each closing the first. The window then only announces the end, and the
// receiver of the signal decides what becomes of it.
void ChatInterface::slot_CloseTotal()
{
    const int count = chatList.size();
    for (int i = 0; i < count && !chatList.isEmpty(); ++i)
        closeSingleChat(chatList.first().userIMAccount);
    emit Signal_ChatInterface_closeChatinterfece();
}

// Returning true for Escape ends the event here, before the dialog's own key handling sees it.
bool ChatInterface::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == this && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape)
        return true;
    if (watched == listWidget && listWidget->count() > kTilesWithoutArrows) {
        if (event->type() == QEvent::Enter)
            listWidget->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        else if (event->type() == QEvent::Leave)
            listWidget->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    return QObject::eventFilter(watched, event);
}

void ChatInterface::paintEvent(QPaintEvent *event)
{
    myDialog::paintEvent(event);
    QPainter painter(this);
    paintTalkWindowShadow(painter, *this);
}

void ChatInterface::resizeEvent(QResizeEvent *event)
{
    // Brings the list's width to a multiple of 74 plus 54. With the form's 10 px margins and 24 px
    // arrow columns, a 600 px window has a 532 px list; 532 % 74 = 14, so the window becomes 600 -
    // 14 + 54 = 640 and the list 572, whose rest is 54. The nested resize event then asks for the
    // width it already has, which ends the recursion. A rest of 0 is left alone.
    if (listWidget->count() > kTilesWithoutArrows) {
        const int rest = listWidget->width() % kTileStep;
        if (rest > 0) {
            resize(width() - rest + 54, height());
            update();
        }
    }
    updateTurnButtons();
    // Saved only outside the maximised state, as the frame slot_ShowMaxSize returns to.
    if (!isMaxSize)
        normalRect = frameGeometry();
    event->accept();
}

void ChatInterface::closeEvent(QCloseEvent *event)
{
    // The close request is refused in each case, so Qt does not hide the window; the end is
    // announced through Signal_ChatInterface_closeChatinterfece instead. With several tiles the
    // user is asked first, or everything is closed when the question is turned off. While the
    // question is open, no such signal is sent from here.
    event->ignore();
    if (listWidget->count() > 1) {
        if (isShowCloseHint)
            showChatCloseHint();
        else
            slot_CloseTotal();
        return;
    }
    // With no conversation left there is nothing to close but the window.
    if (!chatList.isEmpty())
        closeSingleChat(chatList.first().userIMAccount);
    emit Signal_ChatInterface_closeChatinterfece();
}
