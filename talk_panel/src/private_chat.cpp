#include "private_chat.h"

#include "chat_bubbles.h"
#include "chat_strip.h"
#include "talk_skin.h"

#include <emoji/emoji_adapter.h>
#include <photo_lens/photo_lens.h>
#include <snap_tool/snap_tool.h>
#include <widget_kit/auto_resize.h>
#include <widget_kit/base_hint.h>
#include <widget_kit/base_tip_window.h>
#include <widget_kit/desk_top_relevant.h>
#include <widget_kit/my_text_edit.h>
#include <widget_kit/screen_sized.h>

#include <QCheckBox>
#include <QCursor>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMovie>
#include <QPushButton>
#include <QScrollBar>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QTimer>
#include <QUuid>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>

#include <limits>

using ChatInterfaceHelp::ChatRoomMsgStruct;
using ChatInterfaceHelp::UserInfo;

namespace {

constexpr qint64 kTimeLineGapMs = 300000;
constexpr qint64 kLargestSeconds = 1000999999999LL;
constexpr int kNearBottom = 24;
constexpr qint64 kFileDialogLimit = 1048576;
constexpr qint64 kPictureLimit = 2097152;
constexpr int kHistoryPage = 20;
constexpr int kOpeningPage = 4;
// The page's smallest size in its design.
const QSize kFormMinimum(345, 439);
// The key of the top message row when the list shows no message.
constexpr qint64 kNoRow = std::numeric_limits<qint64>::min();

bool isTimeLine(const QListWidgetItem *item)
{
    return !item->data(PrivateChat::TypeRole).isValid();
}

QString loadingGif()
{
    return talkSkinPicture(QStringLiteral("ChatInterface/chatInterface/loading.gif"));
}

QSpacerItem *fixedSpacer(int width, int height)
{
    return new QSpacerItem(width, height, QSizePolicy::Fixed, QSizePolicy::Minimum);
}

template<typename Button>
Button *toolButton(QWidget *parent, const char *name, const QString &tip = QString())
{
    auto *button = new Button(parent);
    button->setObjectName(QLatin1String(name));
    button->setFixedSize(byScreenScale(20), byScreenScale(20));
    button->setCursor(Qt::PointingHandCursor);
    button->setToolTip(tip);
    return button;
}

} // namespace

PrivateChat::PrivateChat(QWidget *parent)
    : QWidget(parent)
{
    // The history request's time flag crosses queued connections too.
    qRegisterMetaType<int64_t>("int64_t");
    setupUi();
    applyTalkSheet(*this, QStringLiteral("private_chat"));

    textEdit->installEventFilter(this);
    textEdit->SetTextMaxLength(kMaxLength);
    checkBox_max->hide();
    widget_moreHistory->hide();
    listWidget->setItemDelegate(new chatListDelegate(listWidget, false));
    listWidget->setSortingEnabled(true);
    listWidget->sortItems(Qt::AscendingOrder);
    listWidget->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    listWidget->verticalScrollBar()->setSingleStep(20);

    emoji = new EmojiAdapter(nullptr);
    connect(emoji, &EmojiAdapter::signal_imagePath, this, &PrivateChat::slot_FaceForm_imagePath);
    emoji->close();
    historyTimer = new QTimer(this);
    historyTimer->setSingleShot(true);
    historyTimer->setInterval(3000);
    connect(historyTimer, &QTimer::timeout, this, &PrivateChat::slot_getHisTimeOut);

    connect(pushButton_close, &QPushButton::clicked, this, &PrivateChat::signal_CloseChainterface);
    connect(pushButton_min, &QPushButton::clicked, this, &PrivateChat::signal_ShowMinSize);
    connect(checkBox_max, &QCheckBox::clicked, this, &PrivateChat::slot_showMaxSize);
    connect(pushButton_cut, &QPushButton::clicked, this, &PrivateChat::slot_showScreenShutForm);
    connect(pushButton_img, &QPushButton::clicked, this, &PrivateChat::slot_showSelectImgWindow);
    connect(checkBox_face, &QCheckBox::clicked, this, &PrivateChat::slot_showFaceForm);
    connect(pushButton_send, &QPushButton::clicked, this, &PrivateChat::slot_sendMsg);
    connect(listWidget->verticalScrollBar(), &QScrollBar::valueChanged, this, &PrivateChat::slot_scrollBarValueChange);
    // Rows, a resize or another screen may leave the list without a scroll
    // bar: it is then at its top.
    connect(listWidget->verticalScrollBar(), &QScrollBar::rangeChanged, this, &PrivateChat::offerOlderAtTop);
    connect(pushButton_moreHistory, &QPushButton::clicked, this, &PrivateChat::slot_requestMoreHistory);
    connect(textEdit, &MyTextEdit::signal_MyTextMaxLength, this, &PrivateChat::slot_maxLength);
    connect(textEdit, &MyTextEdit::signal_PhotoLensPath, this, &PrivateChat::slot_PhotoLensPath);

    setWindowTitle(tr("Lumora课堂-会话"));
    float scale = 1.0f;
    AutoResize::GetInstance()->getScreenScale(scale);
    resize(int(qMax(345.0f, 416 * scale)), int(qMax(439.0f, 538 * scale)));
}

PrivateChat::~PrivateChat()
{
    if (emoji) {
        disconnect(emoji, nullptr, this, nullptr);
        delete emoji;
    }
    if (snapTool) {
        disconnect(snapTool, nullptr, this, nullptr);
        delete snapTool;
    }
}

void PrivateChat::setupUi()
{
    setObjectName(QStringLiteral("PrivateChat"));
    resize(416, 538);
    setMinimumSize(kFormMinimum);
    setWindowTitle(QStringLiteral("PrivateChat"));

    gridLayout = new QGridLayout(this);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setSpacing(0);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    verticalLayout_3 = new QVBoxLayout;
    verticalLayout_3->setObjectName(QStringLiteral("verticalLayout_3"));
    verticalLayout_3->setSpacing(0);
    gridLayout->addLayout(verticalLayout_3, 0, 0);

    // Title: the partner's name and the window buttons of single mode.
    widget_title = new QWidget(this);
    widget_title->setObjectName(QStringLiteral("widget_title"));
    widget_title->setMinimumHeight(40);
    widget_title->setMaximumHeight(80);
    horizontalLayout_7 = new QHBoxLayout(widget_title);
    horizontalLayout_7->setObjectName(QStringLiteral("horizontalLayout_7"));
    horizontalLayout_7->setSpacing(0);
    horizontalLayout_7->setContentsMargins(0, 0, 0, 0);
    horizontalLayout_7->addItem(fixedSpacer(79, 17));
    label_nick = new QLabel(widget_title);
    label_nick->setObjectName(QStringLiteral("label_nick"));
    label_nick->setFont(QFont(QStringLiteral("微软雅黑")));
    label_nick->setAlignment(Qt::AlignCenter);
    label_nick->setTextFormat(Qt::PlainText);
    horizontalLayout_7->addWidget(label_nick);
    widget_tool = new QWidget(widget_title);
    widget_tool->setObjectName(QStringLiteral("widget_tool"));
    widget_tool->setFixedWidth(82);
    horizontalLayout_4 = new QHBoxLayout(widget_tool);
    horizontalLayout_4->setObjectName(QStringLiteral("horizontalLayout_4"));
    horizontalLayout_4->setSpacing(0);
    horizontalLayout_4->setContentsMargins(0, 0, 0, 0);
    pushButton_min_2 = new QPushButton(widget_tool);
    pushButton_min_2->setObjectName(QStringLiteral("pushButton_min_2"));
    pushButton_min_2->setFixedSize(18, 18);
    pushButton_min = new QPushButton(widget_tool);
    pushButton_min->setObjectName(QStringLiteral("pushButton_min"));
    pushButton_min->setFixedSize(18, 18);
    pushButton_min->setCursor(Qt::PointingHandCursor);
    checkBox_max = new QCheckBox(widget_tool);
    checkBox_max->setObjectName(QStringLiteral("checkBox_max"));
    checkBox_max->setFixedSize(18, 18);
    pushButton_close = new QPushButton(widget_tool);
    pushButton_close->setObjectName(QStringLiteral("pushButton_close"));
    pushButton_close->setFixedSize(18, 18);
    pushButton_close->setCursor(Qt::PointingHandCursor);
    horizontalLayout_4->addWidget(pushButton_min_2);
    horizontalLayout_4->addWidget(pushButton_min);
    horizontalLayout_4->addWidget(checkBox_max);
    horizontalLayout_4->addItem(fixedSpacer(11, 17));
    horizontalLayout_4->addWidget(pushButton_close);
    horizontalLayout_4->addItem(fixedSpacer(10, 17));
    horizontalLayout_7->addWidget(widget_tool);
    verticalLayout_3->addWidget(widget_title, 40);

    widget_chat = new QWidget(this);
    widget_chat->setObjectName(QStringLiteral("widget_chat"));
    verticalLayout_6 = new QVBoxLayout(widget_chat);
    verticalLayout_6->setObjectName(QStringLiteral("verticalLayout_6"));
    verticalLayout_6->setSpacing(0);
    verticalLayout_6->setContentsMargins(0, 0, 0, 0);
    verticalLayout_3->addWidget(widget_chat, 469);

    // Messages, with the more-history area above them.
    widget_chatContent = new QWidget(widget_chat);
    widget_chatContent->setObjectName(QStringLiteral("widget_chatContent"));
    widget_chatContent->setMinimumHeight(330);
    gridLayout_5 = new QGridLayout(widget_chatContent);
    gridLayout_5->setObjectName(QStringLiteral("gridLayout_5"));
    gridLayout_5->setSpacing(0);
    gridLayout_5->setContentsMargins(2, 0, 2, 0);
    widget_moreHistory = new QWidget(widget_chatContent);
    widget_moreHistory->setObjectName(QStringLiteral("widget_moreHistory"));
    widget_moreHistory->setFixedHeight(34);
    gridLayout_2 = new QGridLayout(widget_moreHistory);
    gridLayout_2->setObjectName(QStringLiteral("gridLayout_2"));
    gridLayout_2->setContentsMargins(0, 10, 0, 0);
    moreHistory = new QStackedWidget(widget_moreHistory);
    moreHistory->setObjectName(QStringLiteral("moreHistory"));
    auto *requestPage = new QWidget;
    requestPage->setObjectName(QStringLiteral("request"));
    auto *requestLayout = new QHBoxLayout(requestPage);
    requestLayout->setContentsMargins(0, 0, 0, 0);
    pushButton_moreHistory = new QPushButton(requestPage);
    pushButton_moreHistory->setObjectName(QStringLiteral("pushButton_moreHistory"));
    pushButton_moreHistory->setFixedWidth(101);
    pushButton_moreHistory->setMinimumHeight(24);
    pushButton_moreHistory->setCursor(Qt::PointingHandCursor);
    pushButton_moreHistory->setStyleSheet(
        QStringLiteral("QPushButton#pushButton_moreHistory\n{\n\tbackground:rgb(246,246,246);\n\tborder-image: "
                       "url(%1);\n\t\n}")
            .arg(talkSkinUrl(QStringLiteral("ChatInterface/chatInterface/gdxx_default.png"))));
    requestLayout->addWidget(pushButton_moreHistory, 0, Qt::AlignCenter);
    auto *loadingPage = new QWidget;
    loadingPage->setObjectName(QStringLiteral("hisLoad"));
    auto *loadingLayout = new QHBoxLayout(loadingPage);
    loadingLayout->setContentsMargins(0, 0, 0, 0);
    label_loading = new QLabel(loadingPage);
    label_loading->setObjectName(QStringLiteral("label_loading"));
    label_loading->setFixedWidth(26);
    label_loading->setMinimumHeight(24);
    label_loading->setScaledContents(true);
    loadingLayout->addWidget(label_loading, 0, Qt::AlignCenter);
    moreHistory->addWidget(requestPage);
    moreHistory->addWidget(loadingPage);
    moreHistory->setCurrentIndex(0);
    gridLayout_2->addWidget(moreHistory, 0, 0);
    gridLayout_5->addWidget(widget_moreHistory, 0, 0);
    listWidget = new QListWidget(widget_chatContent);
    listWidget->setObjectName(QStringLiteral("listWidget"));
    listWidget->setMinimumWidth(360);
    listWidget->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    listWidget->setFocusPolicy(Qt::ClickFocus);
    gridLayout_5->addWidget(listWidget, 1, 0);
    verticalLayout_6->addWidget(widget_chatContent, 340);

    // Tools, input and send button.
    verticalLayout_4 = new QVBoxLayout;
    verticalLayout_4->setObjectName(QStringLiteral("verticalLayout_4"));
    verticalLayout_4->setSpacing(0);
    widget_chatButtonGroup = new QWidget(widget_chat);
    widget_chatButtonGroup->setObjectName(QStringLiteral("widget_chatButtonGroup"));
    widget_chatButtonGroup->setMinimumHeight(35);
    widget_chatButtonGroup->setMaximumHeight(70);
    horizontalLayout_6 = new QHBoxLayout(widget_chatButtonGroup);
    horizontalLayout_6->setObjectName(QStringLiteral("horizontalLayout_6"));
    horizontalLayout_6->setSpacing(0);
    horizontalLayout_6->setContentsMargins(0, 0, 1, 0);
    checkBox_face = toolButton<QCheckBox>(widget_chatButtonGroup, "checkBox_face", QStringLiteral("表情"));
    pushButton_cut = toolButton<QPushButton>(widget_chatButtonGroup, "pushButton_cut", QStringLiteral("截图"));
    pushButton_img = toolButton<QPushButton>(widget_chatButtonGroup, "pushButton_img", QStringLiteral("图片"));
    pushButton_notify = toolButton<QPushButton>(widget_chatButtonGroup, "pushButton_notify", QStringLiteral("发公告"));
    checkBox_mute = toolButton<QCheckBox>(widget_chatButtonGroup, "checkBox_mute");
    pushButton_clear = toolButton<QPushButton>(widget_chatButtonGroup, "pushButton_clear", QStringLiteral("清屏"));
    horizontalLayout_6->addItem(fixedSpacer(15, 7));
    horizontalLayout_6->addWidget(checkBox_face);
    horizontalLayout_6->addItem(fixedSpacer(15, 7));
    horizontalLayout_6->addWidget(pushButton_cut);
    horizontalLayout_6->addItem(fixedSpacer(15, 7));
    horizontalLayout_6->addWidget(pushButton_img);
    horizontalLayout_6->addItem(fixedSpacer(18, 7));
    horizontalLayout_6->addWidget(pushButton_notify);
    horizontalLayout_6->addItem(fixedSpacer(15, 7));
    horizontalLayout_6->addWidget(checkBox_mute);
    horizontalLayout_6->addItem(fixedSpacer(15, 7));
    horizontalLayout_6->addWidget(pushButton_clear);
    horizontalLayout_6->addItem(new QSpacerItem(100, 7, QSizePolicy::Expanding, QSizePolicy::Minimum));
    // The classroom's announcement, mute and clear tools have no use in a
    // private conversation.
    pushButton_notify->hide();
    checkBox_mute->hide();
    pushButton_clear->hide();
    verticalLayout_4->addWidget(widget_chatButtonGroup);

    verticalLayout_5 = new QVBoxLayout;
    verticalLayout_5->setObjectName(QStringLiteral("verticalLayout_5"));
    verticalLayout_5->setSpacing(0);
    gridLayout_7 = new QGridLayout;
    gridLayout_7->setObjectName(QStringLiteral("gridLayout_7"));
    gridLayout_7->setContentsMargins(5, 2, 5, 2);
    textEdit = new MyTextEdit(widget_chat);
    textEdit->setObjectName(QStringLiteral("textEdit"));
    textEdit->setMinimumHeight(51);
    textEdit->setFont(QFont(QStringLiteral("微软雅黑"), 10));
    textEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    textEdit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    gridLayout_7->addWidget(textEdit, 0, 0);
    verticalLayout_5->addLayout(gridLayout_7, 84);
    widget_3 = new QWidget(widget_chat);
    widget_3->setObjectName(QStringLiteral("widget_3"));
    widget_3->setMinimumHeight(25);
    widget_3->setMaximumHeight(50);
    horizontalLayout_3 = new QHBoxLayout(widget_3);
    horizontalLayout_3->setObjectName(QStringLiteral("horizontalLayout_3"));
    horizontalLayout_3->setContentsMargins(0, 0, 0, 0);
    horizontalLayout_3->addItem(new QSpacerItem(321, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    pushButton_send = new QPushButton(QStringLiteral("发送"), widget_3);
    pushButton_send->setObjectName(QStringLiteral("pushButton_send"));
    pushButton_send->setMinimumSize(65, 25);
    pushButton_send->setMaximumSize(130, 50);
    pushButton_send->setCursor(Qt::PointingHandCursor);
    horizontalLayout_3->addWidget(pushButton_send);
    horizontalLayout_3->addItem(fixedSpacer(22, 20));
    verticalLayout_5->addWidget(widget_3, 25);
    verticalLayout_5->addItem(new QSpacerItem(20, 5, QSizePolicy::Minimum, QSizePolicy::Fixed));
    verticalLayout_4->addLayout(verticalLayout_5);
    verticalLayout_6->addLayout(verticalLayout_4, 158);
}

// ------------------------------------------------------------ set-up calls

void PrivateChat::setChatObjectInfo(UserInfo info)
{
    partner = info;
    label_nick->setText(ChatInterfaceHelp::displayName(partner));
}

void PrivateChat::setMyUserInfo(UserInfo info)
{
    own = info;
}

void PrivateChat::setSingleMode(bool single)
{
    pushButton_close->setVisible(single);
    pushButton_min->setVisible(single);
}

void PrivateChat::setChatMinimumHeight(int height)
{
    m_chatMinimumHeight = height;
    widget_chatContent->setMinimumHeight(std::max(0, height - m_heightShortfall));
}

void PrivateChat::setHeightShortfall(int pixels)
{
    m_heightShortfall = std::max(0, pixels);
    setMinimumHeight(std::max(0, kFormMinimum.height() - m_heightShortfall));
    if (m_chatMinimumHeight >= 0)
        setChatMinimumHeight(m_chatMinimumHeight);
}

bool PrivateChat::setBrokenNetStatus(bool broken)
{
    netBroken = broken;
    return true;
}

bool PrivateChat::receiveFriendInfoChange(UserInfo info)
{
    if (info.userIMAccount.isEmpty())
        return false;
    setChatObjectInfo(info);
    return true;
}

bool PrivateChat::receiveFriendRemarkChange(QString imAccount, QString remark)
{
    if (imAccount.isEmpty() || imAccount != partner.userIMAccount)
        return false;
    partner.remark = remark;
    label_nick->setText(ChatInterfaceHelp::displayName(partner));
    return true;
}

bool PrivateChat::receiveMySelfInfoNick(QString nick)
{
    own.nickName = nick;
    return true;
}

bool PrivateChat::setSendHotKeyStatus(bool sends)
{
    enterSends = sends;
    pushButton_send->setToolTip(sends ? tr("按Enter键发送消息，按Shift+Enter键换行")
                                      : tr("按Shift+Enter键发送消息，按Enter键换行"));
    return true;
}

bool PrivateChat::setSnapToolHotKey(QString key)
{
    if (key.isEmpty())
        return false;
    pushButton_cut->setToolTip(tr("屏幕截图") + key);
    return true;
}

void PrivateChat::setHistoryTimeoutForTesting(int milliseconds)
{
    historyTimer->setInterval(milliseconds);
}

// ------------------------------------------------------------ deliveries

bool PrivateChat::receiveSecretlyText(qint64 time, QString senderAccount, QString nick, QString avatarUrl, QString text,
                                      QString)
{
    ChatRoomMsgStruct m;
    m.time = time;
    m.senderID = senderAccount;
    m.senderNick = nick;
    m.senderIcon = avatarUrl;
    m.content = text;
    m.type = 0;
    addChatMsg(m, false);
    return true;
}

bool PrivateChat::receiveSecretlyImage(qint64 time, QString senderAccount, QString nick, QString avatarUrl, QString url,
                                       QString ext)
{
    ChatRoomMsgStruct m;
    m.time = time;
    m.senderID = senderAccount;
    m.senderNick = nick;
    m.senderIcon = avatarUrl;
    m.content = url;
    m.ext = ext;
    m.type = 1;
    addChatMsg(m, false);
    return true;
}

bool PrivateChat::receiveHistoryMsg(QString, QList<ChatRoomMsgStruct> msgs)
{
    if (msgs.isEmpty())
        return true;
    // A page holds what stands directly above the row it was asked from, so
    // it goes in only while that row is still the top message row. Where the
    // cap or a return to the newest messages let that row go, the page would
    // stand above another row with messages missing between them: it is left
    // out, and the area offers the request again from what is on top now.
    // Before the first request the answer awaited is the window's opening
    // page, taken once; an answer that no request awaits is not added.
    const bool fits = pageAwaited ? topMessageKey() == askingRowKey : openingAwaited;
    const int asked = pageAwaited ? kHistoryPage : kOpeningPage;
    pageAwaited = false;
    openingAwaited = false;
    historyOffered = true;
    historyTimer->stop();
    if (fits) {
        for (const ChatRoomMsgStruct &m : msgs) {
            if (!showsMessage(m))
                addChatMsg(m, true);
        }
        // Fewer than asked: the conversation has nothing older.
        if (msgs.size() < asked)
            startShown = true;
    }
    if (historyMovie)
        historyMovie->stop();
    // The loading ends either way: where the area stays, it offers the
    // request again.
    moreHistory->setCurrentIndex(0);
    widget_moreHistory->setVisible(!fits || msgs.size() == kOpeningPage);
    offerOlderAtTop();
    return true;
}

bool PrivateChat::receiveMsgSendStatus(QString uuid, int status, qint64 time)
{
    for (int row = 0; row < listWidget->count(); ++row) {
        QListWidgetItem *item = listWidget->item(row);
        if (item->data(UuidRole).toString() != uuid)
            continue;
        item->setData(TimeRole, time);
        if (auto *bubble = qobject_cast<BaseChatWidgetRight *>(listWidget->itemWidget(item)))
            bubble->setSendStatus(status);
        const qint64 key = item->data(OrderRole).toLongLong();
        insertTimeLine(lastTimeLineTime, time, key - 1, false);
    }
    // A time line counts against the cap as a message does.
    letRowsGo(newestLetGo);
    return listWidget->count() > 0;
}

// ------------------------------------------------------------ message list

void PrivateChat::addChatMsg(ChatRoomMsgStruct m, bool history)
{
    historyOffered = true;
    if (m.content.isEmpty())
        return;
    // A live message belongs below the newest one. Where a page let the
    // newest rows go, the rows that stay are not the newest, and a live row
    // below them would hide everything between: the list returns to the
    // newest messages first.
    if (!history && newestLetGo)
        returnToNewest();
    addMessageRow(m, history);
    letRowsGo(history);
    if (!history)
        offerOlderAtTop();
}

void PrivateChat::addMessageRow(ChatRoomMsgStruct m, bool history)
{
    auto *item = new chatListItem(nullptr);
    item->setData(SenderRole, m.senderID);
    item->setData(NickRole, m.senderNick);
    item->setData(UuidRole, m.uuid);
    item->setData(TypeRole, m.type);
    const bool mine = m.senderID == own.userIMAccount;
    // A received row keeps the time it came with, as a history row does, so
    // that the older page can be asked for from whatever row is on top. An
    // own row gets its time with its send result.
    if (history || !mine)
        item->setData(TimeRole, m.time);
    if (history) {
        historyKey -= 2;
        item->setData(OrderRole, historyKey);
    } else {
        liveKey += 2;
        item->setData(OrderRole, liveKey);
    }
    listWidget->addItem(item);
    QScrollBar *bar = listWidget->verticalScrollBar();

    if (m.type != 0 && m.type != 1) {
        listWidget->scrollToBottom();
        return;
    }
    if (mine) {
        if (m.senderIcon.isEmpty())
            m.senderIcon = own.headIcon;
        m.chatID = partner.userIMAccount;
        auto *bubble = new BaseChatWidgetRight(item, own.userID, listWidget);
        bubble->resize(listWidget->viewport()->width(), bubble->height());
        listWidget->setItemWidget(item, bubble);
        if (m.type == 0)
            bubble->setTextMsg(m, history);
        else
            bubble->setImageMsg(m, history);
        connect(bubble,
                QOverload<QString, QString, QString, QString, QString, QString>::of(
                    &BaseChatWidgetRight::signal_sendFailedTextMsgAgain),
                this, QOverload<QString, QString, QString, QString, QString, QString>::of(&PrivateChat::slot_sendText));
        connect(bubble,
                QOverload<QString, QString, QString, QString, QString, QString>::of(
                    &BaseChatWidgetRight::signal_sendFailedIMGMsgAgain),
                this, QOverload<QString, QString, QString, QString, QString, QString>::of(&PrivateChat::slot_sendIMG));
        connect(bubble, &BaseChatWidgetRight::signal_reportMainHisChatFailed, this,
                &PrivateChat::slot_reportMainHisChatFailed);
        if (!history)
            listWidget->scrollToBottom();
        else if (bar->value() >= bar->maximum() - kNearBottom)
            listWidget->scrollToBottom();
        return;
    }

    if (m.senderIcon.isEmpty())
        m.senderIcon = partner.headIcon;
    // Every received row gets an identity of its own.
    m.uuid = QUuid::createUuid().toString();
    item->setData(UuidRole, m.uuid);
    auto *bubble = new BaseChatWidgetLeft(item, m.senderID, listWidget);
    bubble->resize(listWidget->viewport()->width(), bubble->height());
    connect(bubble, &BaseChatWidgetLeft::signal_reportMainHisChatFailed, this,
            &PrivateChat::slot_reportMainHisChatFailed);
    listWidget->setItemWidget(item, bubble);
    if (m.type == 0)
        bubble->setTextMsg(m);
    else
        bubble->setImageMsg(m);
    insertTimeLine(lastTimeLineTime, m.time, item->data(OrderRole).toLongLong() - 1, true);
}

void PrivateChat::insertTimeLine(qint64 last, qint64 time, qint64 key, bool onlyNearBottom)
{
    const qint64 gap = time - last;
    if (gap > kTimeLineGapMs) {
        lastTimeLineTime = time;
        auto *item = new chatListItem(nullptr);
        item->setData(OrderRole, key);
        listWidget->addItem(item);
        auto *line = new ChatSyeMsgWidget(item, listWidget);
        line->setSysText(timeLineText(time, true), QString());
        listWidget->setItemWidget(item, line);
    }
    QScrollBar *bar = listWidget->verticalScrollBar();
    if (!onlyNearBottom || bar->value() >= bar->maximum() - kNearBottom)
        listWidget->scrollToBottom();
}

// The cap, once a message and its time line are in: the oldest rows go for a
// live message, the newest for a page (the list then no longer ends with the
// newest messages). A time line left at the bottom dated a message that
// went, and goes with it.
void PrivateChat::letRowsGo(bool fromBottom)
{
    while (listWidget->count() > kMaxRows) {
        removeRow(fromBottom ? listWidget->count() - 1 : 0);
        newestLetGo = newestLetGo || fromBottom;
        startShown = startShown && fromBottom;
    }
    while (newestLetGo && listWidget->count() > 0 && isTimeLine(listWidget->item(listWidget->count() - 1)))
        removeRow(listWidget->count() - 1);
}

// As a new opening: every row goes, and the next message gets its time line.
// Older messages are one press away; a page still on its way was asked from
// a row that went, so it will not be added, and the area waits for it.
void PrivateChat::returnToNewest()
{
    while (listWidget->count() > 0)
        removeRow(0);
    newestLetGo = false;
    startShown = false;
    lastTimeLineTime = 0;
    moreHistory->setCurrentIndex(historyTimer->isActive() ? 1 : 0);
    widget_moreHistory->show();
}

qint64 PrivateChat::topMessageKey() const
{
    for (int row = 0; row < listWidget->count(); ++row) {
        const QListWidgetItem *item = listWidget->item(row);
        if (!isTimeLine(item))
            return item->data(OrderRole).toLongLong();
    }
    return kNoRow;
}

void PrivateChat::removeRow(int row)
{
    QListWidgetItem *item = listWidget->item(row);
    if (!item)
        return;
    QWidget *rowWidget = listWidget->itemWidget(item);
    if (auto *bubble = qobject_cast<ChatBubbleBase *>(rowWidget))
        bubble->forgetItem();
    else if (auto *line = qobject_cast<ChatSyeMsgWidget *>(rowWidget))
        line->forgetItem();
    delete rowWidget;
    delete listWidget->takeItem(listWidget->row(item));
}

// A page may hold a message this page took live while the page was on its
// way, or one whose order against a row it shows could not be told: an own
// row is known by its uuid (the message's client id; the text and each
// picture of one send have their own) and its type, a received row by the
// time it came with, which names one message of the conversation.
bool PrivateChat::showsMessage(const ChatRoomMsgStruct &m) const
{
    const bool mine = m.senderID == own.userIMAccount;
    for (int row = 0; row < listWidget->count(); ++row) {
        const QListWidgetItem *item = listWidget->item(row);
        if (item->data(SenderRole).toString() != m.senderID)
            continue;
        if (mine ? !m.uuid.isEmpty() && item->data(UuidRole).toString() == m.uuid &&
                       item->data(TypeRole).toInt() == m.type
                 : m.time != 0 && item->data(TimeRole).toLongLong() == m.time)
            return true;
    }
    return false;
}

QString PrivateChat::lastRowUuid() const
{
    const int count = listWidget->count();
    return count > 0 ? listWidget->item(count - 1)->data(UuidRole).toString() : QString();
}

QString PrivateChat::newUuid()
{
    return QUuid::createUuid().toString().remove(QLatin1Char('{')).remove(QLatin1Char('}')).remove(QLatin1Char('-'));
}

QString PrivateChat::timeLineText(qint64 t, bool timeOnlyToday)
{
    return timeLineText(t, timeOnlyToday, QDateTime::currentDateTime());
}

QString PrivateChat::timeLineText(qint64 t, bool timeOnlyToday, const QDateTime &now)
{
    if (t <= 0)
        return QString();
    if (t > kLargestSeconds)
        t /= 1000;
    const QDateTime when = QDateTime::fromSecsSinceEpoch(t).toLocalTime();
    const QDate day = when.date();
    const QDate today = now.toLocalTime().date();
    const QTime clock = when.time();
    const QString timePart = clock.minute() >= 10 ? QStringLiteral("%1:%2").arg(clock.hour()).arg(clock.minute())
                                                  : QStringLiteral("%1:0%2").arg(clock.hour()).arg(clock.minute());
    QString dayPart;
    if (day == today) {
        if (timeOnlyToday)
            return timePart;
        dayPart = tr("今天");
    } else if (day == today.addDays(-1)) {
        dayPart = tr("昨天");
    } else {
        dayPart = QStringLiteral("%1-%2-%3").arg(day.year()).arg(day.month()).arg(day.day());
    }
    return dayPart + QLatin1Char(' ') + timePart;
}

// ------------------------------------------------------------ sending

void PrivateChat::slot_sendMsg()
{
    if (netBroken) {
        showHint(tr("网络中断，不能发送消息。"));
        return;
    }
    if (textEdit->CalculateTextNumber() > kMaxLength) {
        showHint(tr("发送信息超过限定字数"));
        return;
    }
    QString text;
    QStringList pictures;
    textEdit->GetTextImageMsg(text, pictures);

    ChatRoomMsgStruct m;
    m.senderID = own.userIMAccount;
    m.senderNick = own.nickName;
    m.senderIcon = own.headIcon;
    m.time = QDateTime::currentDateTime().toSecsSinceEpoch();
    // Each message of the send has its own id, so that each send result
    // finds its own row.
    if (!text.isEmpty()) {
        m.type = 0;
        m.content = text;
        m.uuid = newUuid();
        addChatMsg(m, false);
        emit signal_SendText(partner.userIMAccount, partner.nickName, partner.headIcon, text, m.uuid, QString());
    }
    for (const QString &path : qAsConst(pictures)) {
        m.type = 1;
        m.content = path;
        m.uuid = newUuid();
        addChatMsg(m, false);
        emit signal_SendIMG(partner.userIMAccount, partner.nickName, partner.headIcon, path, m.uuid, QString());
    }
    if (!text.isEmpty() || !pictures.isEmpty())
        clearInput();
    else
        showHint(tr("发送内容不能为空，请重新输入。"));
}

void PrivateChat::slot_maxLength()
{
    showHint(tr("发送信息超过限定字数"));
}

void PrivateChat::showHint(const QString &text)
{
    if (hint) {
        disconnect(hint, nullptr, this, nullptr);
        delete hint;
    }
    hint = new BaseHint(this);
    hint->setHint(text);
    hint->startTimer(1500);
}

void PrivateChat::clearInput()
{
    textEdit->clear();
    textEdit->document()->clear();
    textEdit->setFocus(Qt::OtherFocusReason);
}

void PrivateChat::clearPlaceholderInput()
{
    if (textEdit->toPlainText() == tr("输入框最多输入800字"))
        clearInput();
}

void PrivateChat::slot_sendText(QString receiveID, QString senderNick, QString senderIcon, QString text, QString uuid)
{
    slot_sendText(receiveID, senderNick, senderIcon, text, uuid, QString());
}

void PrivateChat::slot_sendText(QString receiveID, QString senderNick, QString senderIcon, QString text, QString uuid,
                                QString)
{
    const QString ext = uuid == lastRowUuid() ? QString() : QStringLiteral("1");
    emit signal_SendText(receiveID, senderNick, senderIcon, text, uuid, ext);
}

void PrivateChat::slot_sendIMG(QString receiveID, QString senderNick, QString senderIcon, QString img, QString uuid)
{
    slot_sendIMG(receiveID, senderNick, senderIcon, img, uuid, QString());
}

void PrivateChat::slot_sendIMG(QString receiveID, QString senderNick, QString senderIcon, QString img, QString uuid,
                               QString)
{
    const QString ext = uuid == lastRowUuid() ? QString() : QStringLiteral("1");
    emit signal_SendIMG(receiveID, senderNick, senderIcon, img, uuid, ext);
}

void PrivateChat::slot_reportMainHisChatFailed(QString, QString content, int type, QString uuid)
{
    if (uuid == lastRowUuid())
        emit signal_ReportMainHisChatFailed(partner.userID, partner.nickName, partner.headIcon, content, type);
}

// ------------------------------------------------------------ keys and wheel

bool PrivateChat::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == textEdit && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (key->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier))
                textEdit->insertPlainText(QStringLiteral("\n"));
            else
                slot_sendMsg();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void PrivateChat::wheelEvent(QWheelEvent *event)
{
    if (listWidget->hasFocus() && event->angleDelta().y() != 0) {
        QScrollBar *bar = listWidget->verticalScrollBar();
        bar->setValue(bar->value() - qRound(event->angleDelta().y() * 0.125));
    }
}

void PrivateChat::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
}

// ------------------------------------------------------------ emoji, capture, pictures

void PrivateChat::slot_showFaceForm(bool)
{
    // Centred above the cursor, moved onto the screen where that would cut it.
    const QPoint cursor = QCursor::pos();
    const QSize picker = emoji->GetFaceFormRect().size();
    const QPoint at = DeskTopRelevant::KeepOnScreen(
        QPoint(cursor.x() - picker.width() / 2, cursor.y() - picker.height()), picker, cursor);
    faceX = at.x();
    faceY = at.y();
    emoji->show(faceX, faceY);
}

void PrivateChat::hideFaceForm()
{
    if (!emoji->getHiddenStatus()) {
        emoji->close();
        checkBox_face->setChecked(false);
    }
}

void PrivateChat::slot_FaceForm_imagePath(QString facePath)
{
    clearPlaceholderInput();
    textEdit->insertHtml(QStringLiteral("<img src=\"%1\"/>").arg(facePath.toHtmlEscaped()));
    textEdit->setFocus();
    checkBox_face->setChecked(false);
}

void PrivateChat::slot_showScreenShutForm()
{
    if (!snapTool) {
        snapTool = new SnapTool(nullptr);
        connect(snapTool, &SnapTool::signal_SnapTool_Finish, this, &PrivateChat::slot_SnapToolImagePath);
        connect(snapTool, &SnapTool::signal_SnapTool_Cancle, this, &PrivateChat::slot_SnapTool_Cancle);
    }
    snapTool->startSnapTool();
}

void PrivateChat::slot_SnapToolImagePath(QString path)
{
    slot_SnapTool_Cancle();
    clearPlaceholderInput();
    insertPictureFile(path);
}

void PrivateChat::slot_SnapTool_Cancle()
{
    if (!snapTool)
        return;
    disconnect(snapTool, nullptr, this, nullptr);
    // The capture emitted the signal we are in.
    snapTool->deleteLater();
    snapTool = nullptr;
}

void PrivateChat::slot_showSelectImgWindow()
{
    const QString path =
        QFileDialog::getOpenFileName(this, QString(), QString(), QStringLiteral("*.png *.jpg *.jpeg *.bmp *.gif"));
    if (path.isEmpty())
        return;
    if (QFileInfo(path).size() <= kFileDialogLimit) {
        clearPlaceholderInput();
        insertPictureFile(path);
    } else {
        showSizeWarning(tr("您发送的图片超过1M，请重新选择图片发送"));
    }
}

void PrivateChat::insertPictureFile(const QString &path)
{
    if (QFileInfo(path).size() <= kPictureLimit)
        textEdit->dropImage(QUrl(QStringLiteral("file:///") + path), QImage(path), true);
    else
        showSizeWarning(tr("您发送的图片超过2M，请重新选择图片发送"));
}

void PrivateChat::showSizeWarning(const QString &text)
{
    BaseTipWindow box;
    box.setPage(1);
    box.setMsg(text);
    const QPoint centre = mapToGlobal(QPoint((width() - box.width()) / 2, (height() - box.height()) / 2));
    box.move(centre);
    box.exec();
}

void PrivateChat::slot_PhotoLensPath(QString filePath)
{
    if (PhotoLens::GetInstance()->setPhotoLensUrl(filePath))
        PhotoLens::GetInstance()->photoLens();
}

void PrivateChat::slot_showMaxSize(bool)
{}

void PrivateChat::replyOtherFinished(QNetworkReply *)
{}

// ------------------------------------------------------------ history

void PrivateChat::slot_scrollBarValueChange(int value)
{
    if (value != listWidget->verticalScrollBar()->minimum()) {
        // Where the list scrolls only because the area is shown, it is at
        // its top all the same.
        if (listCountsAsAtTop())
            offerOlderAtTop();
        else
            widget_moreHistory->hide();
    } else if (historyOffered) {
        // While a page is on its way the area keeps showing the loading: a
        // second request would be answered after the first, whose answer
        // would then be taken for its own.
        moreHistory->setCurrentIndex(historyTimer->isActive() ? 1 : 0);
        widget_moreHistory->show();
    }
}

void PrivateChat::slot_requestMoreHistory()
{
    // The top message row: the older page is what comes before it. A time
    // line above it carries no time, nor does an own message still waiting
    // for its send result; asking from 0 would fetch the newest page again.
    quint64 anchor = 0;
    for (int row = 0; row < listWidget->count() && anchor == 0; ++row)
        anchor = listWidget->item(row)->data(TimeRole).toULongLong();
    openingAwaited = false;
    pageAwaited = true;
    askingRowKey = topMessageKey();
    delete historyMovie;
    historyMovie = new QMovie(loadingGif(), QByteArray(), this);
    label_loading->setMovie(historyMovie);
    historyMovie->start();
    moreHistory->setCurrentIndex(1);
    historyTimer->start();
    emit signal_GetMoreHistoryMsg(partner.userIMAccount, kHistoryPage, int64_t(anchor));
}

// Whether every row of the list shows without scrolling. The height of the
// area above the list does not count: the list may scroll only because the
// area is shown, and hiding it for that would let the list fit again.
bool PrivateChat::listCountsAsAtTop() const
{
    const QScrollBar *bar = listWidget->verticalScrollBar();
    const int areaHeight = widget_moreHistory->isHidden() ? 0 : widget_moreHistory->height();
    return bar->maximum() - bar->minimum() <= areaHeight;
}

// A list that cannot scroll cannot be taken to its top: it stands there, and
// offers the older messages while there may be any (not once it shows the
// conversation's first message, nor after a time-out until a message is
// added). Otherwise the area stays as the last answer or scroll left it.
void PrivateChat::offerOlderAtTop()
{
    if (!listCountsAsAtTop() || !historyOffered || startShown)
        return;
    moreHistory->setCurrentIndex(historyTimer->isActive() ? 1 : 0);
    widget_moreHistory->show();
}

void PrivateChat::slot_getHisTimeOut()
{
    widget_moreHistory->hide();
    if (historyMovie)
        historyMovie->stop();
    historyOffered = false;
}
