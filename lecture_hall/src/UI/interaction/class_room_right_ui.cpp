/*
 * Runs the interaction side of the classroom: chat list and input, mention prompt, member list and
 * on-microphone panel. Clicks and keys arrive through the connections of initConnect and the event
 * filter and go on to classInterface; methods such as addChatMsg, updateWheatEntry and
 * setMuteStatus bring the room's state back into the widgets. Single-shot timers end the
 * cool-downs of buttons, and one watches over a reconnect. sendOnEntry, ataMap, raiseHandOn and
 * ataPromptPending carry state from one call to a later one, so a change to one handler often
 * concerns another.
 */
#include "class_room_right_ui.h"

#include "UI/base_chat_item/base_chat_widget.h"
#include "UI/chat/annoucement.h"
#include "UI/personnel_operat_form/personnel_operat_form.h"
#include "UI/wheat_tip/active_onWheat.h"
#include "class_room_right_form.h"
#include "lecture_hall/class_interface.h"
#include "member_delegate.h"
#include "picture_viewer.h"
#include "skin_pictures.h"

#include <emoji/emoji_adapter.h>
#include <snap_tool/snap_tool.h>
#include <widget_kit/auto_resize.h>
#include <widget_kit/base_line_edit.h>
#include <widget_kit/base_tip_window.h>
#include <widget_kit/desk_top_relevant.h>
#include <widget_kit/my_text_edit.h>
#include <widget_kit/plain_tool_tip.h>
#include <widget_kit/screen_sized.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QCursor>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QMovie>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QUrl>
#include <QWheelEvent>

#include <algorithm>
#include <utility>

namespace {

// Serves as a mark too: inputShowsPlaceholder compares the whole text of the input with it, so
// both uses have to share this one constant.
const QString kPlaceholder = QStringLiteral("输入框最多输入500字");
const QString kSearchPlaceholder = QStringLiteral("请输入搜索的成员昵称");
const QString kSpectatorHint = QStringLiteral("您不是该班期学生，不能进行相应操作");
const QString kNoPicturesHint = QStringLiteral("老师暂未开启发图片功能呦~");

// Item data of a chat row.
constexpr int kSenderRole = Qt::UserRole + 1;
// A row carries one of the two ids below: mentions get a row id, which the prompt looks for, other
// messages a message id, by which a recall or a refusal finds them.
constexpr int kRowIdRole = Qt::UserRole + 4;
constexpr int kMessageIdRole = Qt::UserRole + 5;

// On-microphone status of an entry that ended: it leaves the list.
constexpr int kWheatEnded = 4;

// The same text goes into the input and into ataMap, and slot_sendMsg looks for it letter by
// letter to see whether the mention still stands. Nick "Ann" gives "@Ann" and two spaces.
QString mentionText(const QString &nick)
{
    return QStringLiteral("@%1  ").arg(nick);
}

} // namespace

// The order counts: setupUi creates the widgets the others use, initObjects the timers the
// handlers start, and initFocusPolicy comes last because it overrides focus policies the form has
// set. `owner` is only pointed to; the destructor leaves it alone.
ClassRoomRightUI::ClassRoomRightUI(ClassInterface *owner, QWidget *parent)
    : QWidget(parent)
    , ui(new ClassRoomRightForm)
    , classInterface(owner)
{
    ui->setupUi(this);
    initObjects();
    initConnect();
    initUI();
    initFocusPolicy();
}

// Emoji picker and snap tool are made without a parent, so they have to be deleted by hand.
// Picker, tool and prompt are disconnected first: a signal sent while they go down would otherwise
// reach an object that is itself half destroyed. Deleting the child widgets early is fine with Qt,
// since a dying child leaves its parent's list.
ClassRoomRightUI::~ClassRoomRightUI()
{
    if (emojiAdapter != nullptr) {
        emojiAdapter->disconnect(this);
        delete emojiAdapter;
    }
    if (snapTool != nullptr) {
        snapTool->disconnect(this);
        delete snapTool;
    }
    delete memberMenu;
    delete wheatMenu;
    if (ataPrompt != nullptr) {
        ataPrompt->disconnect(this);
        delete ataPrompt;
    }
    flowerTimer->stop();
}

// The three timers are children of this widget and fire once per start. Each ends a cool-down that
// a click has begun: the flower's, the sending's and the member refresh's.
void ClassRoomRightUI::initObjects()
{
    if (emojiAdapter == nullptr) {
        emojiAdapter = new EmojiAdapter();
        connect(emojiAdapter, &EmojiAdapter::signal_imagePath, this, &ClassRoomRightUI::slot_FaceForm_imagePath);
        // Stays closed until slot_showFaceForm places and shows it.
        emojiAdapter->close();
    }
    flowerTimer = new QTimer(this);
    flowerTimer->setSingleShot(true);
    connect(flowerTimer, &QTimer::timeout, this, &ClassRoomRightUI::slot_flowerTimeOut);
    sendTimer = new QTimer(this);
    sendTimer->setSingleShot(true);
    connect(sendTimer, &QTimer::timeout, this, &ClassRoomRightUI::slot_SendMsgTimeOut);
    refreshTimer = new QTimer(this);
    refreshTimer->setSingleShot(true);
    connect(refreshTimer, &QTimer::timeout, this, &ClassRoomRightUI::slot_TimeOutBtnReflash);
}

void ClassRoomRightUI::initConnect()
{
    connect(ui->pushButton_send, &QPushButton::clicked, this, &ClassRoomRightUI::slot_sendMsg);
    connect(ui->checkBox_face, &QCheckBox::clicked, this, &ClassRoomRightUI::slot_showFaceForm);
    connect(ui->pushButton_cut, &QPushButton::clicked, this, &ClassRoomRightUI::slot_showScreenShutForm);
    connect(ui->pushButton_img, &QPushButton::clicked, this, &ClassRoomRightUI::slot_showSelectImgWindow);
    connect(ui->pushButton_raiseHand, &QPushButton::clicked, this, &ClassRoomRightUI::slot_raiseHand);
    connect(ui->pushButton_flower, &QPushButton::clicked, this, &ClassRoomRightUI::slot_sendFlowerForTeacher);
    connect(ui->pushButton_response, &QPushButton::clicked, this, &ClassRoomRightUI::slot_sendStudentResponse);
    connect(ui->checkBox_status, &QCheckBox::clicked, this, &ClassRoomRightUI::slot_swithOnWheatList);
    connect(ui->pushButton_clear, &QPushButton::clicked, this, &ClassRoomRightUI::slot_clearScreen);
    connect(ui->textEdit, &MyTextEdit::signal_MyTextMaxLength, this, &ClassRoomRightUI::slot_MyTextMaxLength);
    connect(ui->textEdit, &MyTextEdit::signal_PhotoLensPath, this, &ClassRoomRightUI::slot_PhotoLensPath);
    connect(ui->pushButton_searchClear, &QPushButton::clicked, this, &ClassRoomRightUI::slot_clearSearchContent);
    // textChanged also fires for changes made by code, which slot_clearSearchContent relies on to
    // end a search.
    connect(ui->lineEdit_search, &QLineEdit::textChanged, this, &ClassRoomRightUI::slot_searchOnLineUser);
    connect(ui->toolButton_chatRoomReLogin, &QToolButton::clicked, this, &ClassRoomRightUI::slot_ReLoginChatRoom);
    connect(ui->pushButton_reflash, &QPushButton::clicked, this, &ClassRoomRightUI::slot_BtnReflashMember);
    // The watchdog of a chat-room login: if no successful answer stops it in time,
    // slot_ReLoginChatRoomTimer shows the error page.
    reconnectTimer = new QTimer(this);
    reconnectTimer->setSingleShot(true);
    connect(reconnectTimer, &QTimer::timeout, this, &ClassRoomRightUI::slot_ReLoginChatRoomTimer);
    // pressed rather than clicked: the slot asks which mouse button is down at that moment, and at
    // a click it would be up again.
    connect(ui->listView_member, &QListView::pressed, this, &ClassRoomRightUI::slot_memberListDo);
    // A mention that arrives while the member tab shows waits for the chat page.
    connect(ui->tabWidget, &QTabWidget::currentChanged, this, &ClassRoomRightUI::showAtaPromptOnChatTab);
}

void ClassRoomRightUI::initUI()
{
    ui->pushButton_reflash->setIcon(QIcon(skinPicturePath(QStringLiteral("ClassRoom/ClassRoomNew/chongzhi_2.png"))));
    ui->tabWidget->tabBar()->setCursor(Qt::PointingHandCursor);
    ui->pushButton_send->setToolTip(QStringLiteral("按Enter发送消息,按Ctrl+Enter键换行"));

    ui->WheatListWidget->setItemDelegate(new ListDelegate(this, true));
    // The list decides the place of an entry itself, by comparing items, and may move it when its
    // data changes. Row numbers are therefore not worth keeping; the code looks entries up by
    // accid.
    ui->WheatListWidget->setSortingEnabled(true);
    ui->WheatListWidget->setSpacing(8);

    // The form ends with the member tab in front; the classroom opens on the chat.
    ui->tabWidget->setCurrentWidget(ui->tab_chat);
    ui->textEdit->installEventFilter(this);
    ui->textEdit->setPlaceholderText(kPlaceholder);
    ui->textEdit->SetTextMaxLength(0);

    ui->listWidget_chat->setItemDelegate(new ListDelegate(this, true));
    ui->listWidget_chat->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    ui->listWidget_chat->verticalScrollBar()->setSingleStep(20);

    // The label only points to the movie, so this widget owns it. It does not run yet:
    // setChatRoomPage starts it with the loading page.
    loadingMovie =
        new QMovie(skinPicturePath(QStringLiteral("ClassRoom/ClassRoomNew/Dual Ring.gif")), QByteArray(), this);
    ui->label_chatLoading->setMovie(loadingMovie);

    ui->pushButton_raiseHand->setEnabled(false);
    ui->widget_chat->installEventFilter(this);
    // Both design heights are read before the filter on tab_member is installed. Its first resize
    // lets fitMemberListToTab lower the minimums, and reading them after that would make the
    // lowered values the new upper bound.
    m_memberAreaDesignHeight = ui->widget->minimumHeight();
    m_memberListDesignHeight = ui->listView_member->minimumHeight();
    ui->tab_member->installEventFilter(this);
    // Hides the on-microphone panel and notes that the hand is off, so that setMuteStatus below
    // leaves the hand button disabled although nobody is muted.
    setRaiseHandEnable(false);
    ui->stackedWidget_chatRoom->setCurrentIndex(0);
    setSearchStatus(false);

    ui->listView_member->setItemDelegate(new MemberDelegate(true, this));

    ui->lineEdit_search->setPlaceholderText(kSearchPlaceholder);
    // Laid over the chat area as a child of widget_2. Reset and updateAnnoucement use it without a
    // check, so it has to exist once the constructor is done.
    annoucementBar = new Annoucement(ui->widget_2);
    setMuteStatus(false, false);
}

// A click on one of these leaves the cursor in the text input, so typing can go on after a tool
// button or a tab was used. The form gave some of them a focus policy of their own, which is
// replaced here.
void ClassRoomRightUI::initFocusPolicy()
{
    const QList<QWidget *> unfocused{ui->checkBox_face,     ui->pushButton_cut,      ui->pushButton_img,
                                     ui->pushButton_flower, ui->pushButton_response, ui->pushButton_raiseHand,
                                     ui->pushButton_clear,  ui->WheatListWidget,     ui->checkBox_status,
                                     ui->widget_onWheat,    ui->tabWidget,           ui->listWidget_chat,
                                     ui->listView_member};
    for (QWidget *widget : unfocused)
        widget->setFocusPolicy(Qt::NoFocus);
    for (QWidget *widget :
         {ui->widget_chat, ui->widget_chatButtonGroup, ui->widget_textContent, static_cast<QWidget *>(ui->tabWidget)})
        widget->setMouseTracking(false);
}

// Asked for the path of a picture in place of the file dialog; an empty function brings the dialog
// back, an empty path it returns counts as a cancelled choice.
void ClassRoomRightUI::setPictureChooser(std::function<QString(QWidget *)> chooser)
{
    m_pictureChooser = std::move(chooser);
}

// ---- the whole side -------------------------------------------------------

bool ClassRoomRightUI::checkClassMember()
{
    if (!isSpectre)
        return true;
    // The hint is given here, so a caller has nothing left to do but return.
    hint(kSpectatorHint, 4);
    return false;
}

void ClassRoomRightUI::hint(const QString &text, int kind)
{
    if (classInterface != nullptr)
        classInterface->setHintForm(text, kind);
}

// Takes effect at the next action that asks checkClassMember; no button changes its look.
void ClassRoomRightUI::setClassSpectre(bool spectator)
{
    isSpectre = spectator;
}

// Each tab gets half the width less 1 px, which leaves room for the dividing border of the first:
// a width of 300 gives 149 + 1 + 149 = 299. Rounded up, the tabs could outgrow the side and the
// bar would need its scroll arrows. setStyleSheet replaces the sheet of the last call, so repeated
// calls do not add up.
void ClassRoomRightUI::setTabSize(int width, int height)
{
    setFixedWidth(width);
    ui->tabWidget->setFixedWidth(width);
    ui->tabWidget->setStyleSheet(
        QStringLiteral("QTabBar::tab{border: none;width:%1px;height:%2px;}"
                       "QTabBar::tab:selected {color: #3073F4;border-bottom:2px solid #3073F4;}"
                       "QTabBar::tab:!selected {color: #55595C;border-bottom:2px solid white;}"
                       "QTabBar::tab:first{border-right:1px solid #E4E5E8;}")
            .arg(width / 2 - 1)
            .arg(height));
    AutoResize::GetInstance()->setAutoResizeFlag(this, 79);
}

// Gets the wheel events the child widgets did not use and passes them to the one with the focus.
// The angle comes in eighths of a degree: one usual notch of 120 gives 15, which the chat list,
// scrolling by pixels, takes as 15 px. Turning the wheel away from the user is positive and moves
// towards the top, hence the minus. The event is accepted even without a target, so it does not
// travel on to the parent.
void ClassRoomRightUI::wheelEvent(QWheelEvent *event)
{
    const QPoint step = QPoint(qRound(event->angleDelta().x() / 8.0), qRound(event->angleDelta().y() / 8.0));
    QAbstractScrollArea *target = nullptr;
    if (ui->listWidget_chat->hasFocus())
        target = ui->listWidget_chat;
    else if (ui->listView_member->hasFocus())
        target = ui->listView_member;
    else if (ui->textEdit->hasFocus())
        target = ui->textEdit;
    if (target != nullptr && event->angleDelta().y() != 0) {
        QScrollBar *bar = target->verticalScrollBar();
        bar->setValue(bar->value() - step.y());
    }
    event->accept();
}

// Brings the side back to an empty room: rows, input, mentions, microphone list, count and
// announcement go. Prompt and menu are hidden rather than deleted and serve again. isSpectre,
// raiseHandOn and sendIntervalSec keep their values; their own setters change them.
void ClassRoomRightUI::Reset()
{
    slot_clearScreen();
    ui->lineEdit_search->setPlaceholderText(kSearchPlaceholder);
    ui->textEdit->clear();
    // Drops a text held back for the old room, or it would be sent into the next one.
    sendOnEntry = false;
    setMuteStatus(false, false);
    if (reconnectTimer->isActive())
        reconnectTimer->stop();
    // Cleared along with hiding the prompt; left set, the next turn to the chat tab would show the
    // old mention again.
    ataPromptPending = false;
    if (ataPrompt != nullptr)
        ataPrompt->hide();
    ataMap.clear();
    clearWheatList();
    if (wheatMenu != nullptr)
        wheatMenu->hide();
    setOnLineNumber(QStringLiteral("0"));
    annoucementBar->slot_closeAnnounce();
    annoucementBar->setAnnounceText(QString());
}

// ---- chat list -------------------------------------------------------------

void ClassRoomRightUI::trimChatList()
{
    // Trims in blocks: nothing happens up to kTrimAbove rows, then the oldest go until kTrimTo are
    // left, so not every new message pays for a deletion. As the check runs before a row is added,
    // the list may reach kTrimAbove + 1.
    QListWidget *list = ui->listWidget_chat;
    if (list->count() <= kTrimAbove)
        return;
    while (list->count() > kTrimTo) {
        QListWidgetItem *item = list->item(0);
        QWidget *row = list->itemWidget(item);
        list->removeItemWidget(item);
        delete row;
        // Deleting an item also takes it out of its list; that is what makes count() fall and the
        // loop end. The row widget goes before it because it keeps a pointer to the item.
        delete item;
    }
}

// The common path of both kinds of message. `idRole` says under which role `id` is stored and so
// who can find the row later. Afterwards the view is either forced to the end, or follows to the
// new row if it stood within kNearBottomPx of the end, or stays put, so that somebody reading
// older lines is not pulled away.
void ClassRoomRightUI::appendChatRow(const YBClassRoomHelp::ChatRoomMsgStruct &msg, int idRole, const QString &id,
                                     bool isMine, bool mentionsMe, bool scrollToBottom)
{
    QListWidget *list = ui->listWidget_chat;
    QScrollBar *bar = list->verticalScrollBar();
    // Measured before the row changes the range.
    const bool nearBottom = bar->value() + kNearBottomPx >= bar->maximum();

    // Has to come before the item is made: an item constructed with the list as its parent is
    // appended at once and would be counted.
    trimChatList();
    auto *item = new QListWidgetItem(QString(), list);
    item->setData(kSenderRole, msg.accid);
    item->setData(idRole, id);
    auto *row = new BaseChatWidget(item, list);
    switch (msg.type) {
    case YBClassRoomHelp::MSG_TEXT:
        row->showTextMsg(msg.fallbackName, msg.nick, msg.content, isMine);
        break;
    case YBClassRoomHelp::MSG_PICTURE:
        row->showPictureMsg(msg.fallbackName, msg.nick, msg.content, isMine);
        break;
    case YBClassRoomHelp::MSG_FLOWER:
        row->showSysMsg(msg.content, skinPicturePath(QStringLiteral("ClassRoom/ClassRoomNew/chat/xianhua.png")),
                        QColor(244, 127, 86));
        break;
    case YBClassRoomHelp::MSG_NOTICE:
        row->showSysMsg(msg.content, QString(), QColor(161, 161, 163));
        break;
    case YBClassRoomHelp::MSG_MENTION:
        row->showSpecialMsg(msg.fallbackName, msg.nick, msg.content, msg.accid, mentionsMe);
        break;
    default:
        break;
    }
    list->setItemWidget(item, row);

    if (scrollToBottom)
        list->scrollToBottom();
    else if (nearBottom)
        list->setCurrentItem(item);
}

// `isMine` is used for the scrolling as well: one's own message brings the list to its end, a
// message of others only when the view was near it. A message without content adds no row.
void ClassRoomRightUI::addChatMsg(const YBClassRoomHelp::ChatRoomMsgStruct &msg, bool isMine)
{
    if (msg.content.isEmpty())
        return;
    appendChatRow(msg, kMessageIdRole, msg.messageId, isMine, false, isMine);
}

// The last argument is the reverse of `mentionsMe`: a mention of somebody else scrolls to the end,
// one of this user leaves a reader further up where he is. The row id lets slot_AtaPrompt_click
// find the row then.
void ClassRoomRightUI::addAtaChatMsg(const YBClassRoomHelp::ChatRoomMsgStruct &msg, const QMap<QString, QString> &,
                                     const QString &rowId, bool mentionsMe)
{
    if (msg.content.isEmpty())
        return;
    appendChatRow(msg, kRowIdRole, rowId, false, mentionsMe, !mentionsMe);
}

// The row is hidden, not removed, so it still counts in trimChatList until it is trimmed or the
// screen is cleared. Rows of mentions carry no message id and are not found by one.
void ClassRoomRightUI::DelRecallMsgInfo(const QString &messageId)
{
    QListWidget *list = ui->listWidget_chat;
    for (int row = 0; row < list->count(); ++row) {
        QListWidgetItem *item = list->item(row);
        if (item->data(kMessageIdRole).toString() == messageId)
            item->setHidden(true);
    }
}

// Marks the message in place, so its text stays readable beside the reason. The cast yields null
// for an item without a chat row, which is then passed over.
void ClassRoomRightUI::markChatMsgRefused(const QString &messageId, const QString &why)
{
    QListWidget *list = ui->listWidget_chat;
    for (int row = 0; row < list->count(); ++row) {
        QListWidgetItem *item = list->item(row);
        if (item->data(kMessageIdRole).toString() != messageId)
            continue;
        if (auto *chatRow = qobject_cast<BaseChatWidget *>(list->itemWidget(item)))
            chatRow->markRefused(why);
    }
}

void ClassRoomRightUI::slot_clearScreen()
{
    if (!checkClassMember())
        return;
    QListWidget *list = ui->listWidget_chat;
    for (int n = list->count(); n > 0; --n) {
        // The row keeps a pointer to its item: it goes first.
        delete list->itemWidget(list->item(0));
        // takeItem hands the item to the caller, who has to delete it. With row 0 taken each time
        // the next one moves up, so `n` only counts the passes.
        delete list->takeItem(0);
    }
}

void ClassRoomRightUI::updateAnnoucement(const QString &text)
{
    annoucementBar->setAnnounceText(text);
}

// ---- mention prompt -------------------------------------------------------

void ClassRoomRightUI::showAtaPrompt(const QString &nick, QString text, const QString &rowId, bool picture)
{
    // Without a nick there is nobody to name and no prompt. For a picture a fixed word stands in
    // for the text. Nick "Ann" and text "hello" give "Ann：hello".
    if (nick.isEmpty())
        return;
    if (picture)
        text = QStringLiteral("[图片]");
    const QString prompt = nick + QStringLiteral("：") + text;
    // Built at the first mention and again after a close; in between one prompt is reused, so a
    // newer mention replaces the text and row id of the one before.
    if (ataPrompt == nullptr) {
        // A row of its own at the top of the chat page: the chat and the
        // announcement move down below it instead of lying under it.
        ataPrompt = new AtaPrompt(ui->tab_chat);
        // Relies on setupUi giving tab_chat a QVBoxLayout: with a grid the cast would yield null,
        // and there is no check.
        qobject_cast<QBoxLayout *>(ui->tab_chat->layout())->insertWidget(0, ataPrompt);
        connect(ataPrompt, &AtaPrompt::signal_AtaPrompt_close, this, &ClassRoomRightUI::slot_AtaPrompt_close);
        connect(ataPrompt, &AtaPrompt::signal_AtaPrompt_click, this, &ClassRoomRightUI::slot_AtaPrompt_click);
    }
    ataPrompt->setPrompt(prompt, rowId);
    ataPromptPending = true;
    showAtaPromptOnChatTab();
}

// The prompt shows while a mention is pending and the chat tab is in front. Running at each change
// of tab as well as at a new mention, it hides the prompt when the user leaves the chat and brings
// it back on his return.
void ClassRoomRightUI::showAtaPromptOnChatTab()
{
    if (ataPrompt == nullptr)
        return;
    const bool shown = ataPromptPending && ui->tabWidget->currentWidget() == ui->tab_chat;
    ataPrompt->setVisible(shown);
    if (shown)
        ataPrompt->raise();
}

// Turns to the chat tab first, so the row scrolled to is in view. If the row has been trimmed or
// cleared in the meantime nothing is selected, but the mention counts as seen all the same and the
// prompt goes.
void ClassRoomRightUI::slot_AtaPrompt_click(QString strUid)
{
    ui->tabWidget->setCurrentWidget(ui->tab_chat);
    QListWidget *list = ui->listWidget_chat;
    for (int row = 0; row < list->count(); ++row) {
        QListWidgetItem *item = list->item(row);
        if (item->data(kRowIdRole).toString() == strUid) {
            list->setCurrentItem(item);
            list->scrollToItem(item);
            break;
        }
    }
    ataPromptPending = false;
    if (ataPrompt != nullptr)
        ataPrompt->hide();
}

// Unlike a click, closing gives the prompt up altogether; with the pointer null, the next mention
// builds a new one. It is disconnected because it lives on until the event loop deletes it and
// could send another signal before that.
void ClassRoomRightUI::slot_AtaPrompt_close()
{
    if (ataPrompt == nullptr)
        return;
    ataPromptPending = false;
    ataPrompt->disconnect(this);
    // The prompt's own button is on the stack.
    ataPrompt->deleteLater();
    ataPrompt = nullptr;
}

// ---- input -----------------------------------------------------------------

bool ClassRoomRightUI::inputShowsPlaceholder() const
{
    // True only when the words stand in the input as real text. The grey hint Qt draws in an empty
    // editor is not part of toPlainText, which is then empty.
    return ui->textEdit->toPlainText() == kPlaceholder;
}

// Ends with the focus in the input, so the user can type on after sending.
void ClassRoomRightUI::clearTextEdit()
{
    ui->textEdit->clear();
    ui->textEdit->document()->clear();
    ui->textEdit->setFocus();
}

// Puts the text at the cursor, as the mention entries of both menus need it. The tab is changed
// before the focus is set, because a widget on a hidden page cannot take the keyboard yet.
void ClassRoomRightUI::insertInputText(const QString &text)
{
    if (inputShowsPlaceholder())
        clearTextEdit();
    ui->textEdit->insertPlainText(text);
    ui->tabWidget->setCurrentWidget(ui->tab_chat);
    ui->textEdit->setFocus();
}

// Reached from the send button, the Enter key and sendHeldText. The checks run from spectator to
// room to length, and a text that fails the last two stays in the input. What passes goes to the
// owner with its pictures and the mentions still standing in it, after which input and mentions
// are emptied.
void ClassRoomRightUI::slot_sendMsg()
{
    if (!checkClassMember())
        return;
    if (inputShowsPlaceholder())
        clearTextEdit();
    // Outside the chat room the message would go nowhere: it stays in the
    // input box and goes by itself once the room is entered.
    if (classInterface != nullptr && !classInterface->isChatRoomEntered()) {
        sendOnEntry = true;
        return;
    }
    // The text goes out now, so a hold from an earlier try must not send the input a second time
    // when the room is entered.
    sendOnEntry = false;
    if (ui->textEdit->CalculateTextNumber() > kMaxTextLength) {
        slot_MyTextMaxLength();
        return;
    }
    QString text;
    QStringList pictures;
    ui->textEdit->GetTextImageMsg(text, pictures);
    // An empty input starts no cool-down, nor does an interval of 0. With an interval of 3 and a
    // unit of 1000 ms the button is off for 3000 ms. sendEnabled repeats the state of the button
    // for the Enter key, which does not pass through it.
    if ((!text.isEmpty() || !pictures.isEmpty()) && sendIntervalSec != 0) {
        ui->pushButton_send->setEnabled(false);
        sendEnabled = false;
        sendTimer->start(sendIntervalSec * m_intervals.sendCoolDownUnitMs);
    }
    // Drops the people whose mention was edited out: if "@Ann" was changed to "@An", her entry
    // goes and the text is sent as ordinary words. erase returns the next entry, so the iterator
    // moves on by itself only when one is kept.
    for (auto it = ataMap.begin(); it != ataMap.end();) {
        if (!text.contains(it.value(), Qt::CaseSensitive))
            it = ataMap.erase(it);
        else
            ++it;
    }
    if (classInterface != nullptr)
        classInterface->doSendMsgFormUI(text, pictures, ataMap);
    ataMap.clear();
    clearTextEdit();
}

void ClassRoomRightUI::slot_MyTextMaxLength()
{
    hint(QStringLiteral("发送的内容过多，请逐条发送"), 2);
}

// The gap between two messages in seconds, 0 for none. A cool-down under way ends here, and the
// new gap counts from the next message.
void ClassRoomRightUI::SetSendMsgTime(int seconds)
{
    ui->pushButton_send->setEnabled(true);
    sendEnabled = true;
    sendIntervalSec = seconds;
}

// Opens both ways of sending again, the button and the Enter key, which eventFilter lets through
// while sendEnabled is set.
void ClassRoomRightUI::slot_SendMsgTimeOut()
{
    ui->pushButton_send->setEnabled(true);
    sendEnabled = true;
}

// The member list keeps its design height where its tab has room for it. A
// classroom shorter than the design (526 px at the smallest screen scale, so
// that it fits a small screen under a program scale too) leaves the tab less:
// the list then takes what lies below the search, so that its last rows and
// the foot of its scroll bar stay inside.
void ClassRoomRightUI::fitMemberListToTab()
{
    const QMargins margins = ui->tab_member->layout()->contentsMargins();
    // The layout gives the search row at least its minimum, but its size hint may ask for more;
    // the larger one keeps the list from being promised room it will not get.
    const int search = std::max(ui->widget_search->minimumHeight(), ui->widget_search->sizeHint().height());
    // With a search row of 52 px and the form's margins of 0 and 1, a tab 300 px high leaves 247,
    // and both minimums drop to 247. At 600 px there are 547, so the design heights of 387 and 330
    // hold again. Never below 0, which a tab not yet laid out could give.
    const int room = std::max(0, ui->tab_member->height() - margins.top() - margins.bottom() - search);
    ui->widget->setMinimumHeight(std::min(m_memberAreaDesignHeight, room));
    ui->listView_member->setMinimumHeight(std::min(m_memberListDesignHeight, room));
}

// Looks on without swallowing anything: the base class answers false, so the watched widget still
// gets the event afterwards. Returning true here would keep the Enter key from the editor.
bool ClassRoomRightUI::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->tab_member && event->type() == QEvent::Resize)
        fitMemberListToTab();
    if (watched == ui->textEdit && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Ctrl or Shift makes a line break, Enter alone sends, and during the cool-down it
            // sends nothing. Enter on the number pad carries a modifier of its own that is not
            // tested here, so it sends as well.
            if (key->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier))
                ui->textEdit->insertPlainText(QStringLiteral("\n"));
            else if (sendEnabled)
                slot_sendMsg();
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Either mute closes the input. Going free empties it, which removes the mute notice; the clear
// button is not among those switched, since it only concerns the user's own view.
void ClassRoomRightUI::setMuteStatus(bool myselfMuted, bool allMuted)
{
    const bool free = !myselfMuted && !allMuted;
    if (free) {
        ui->textEdit->setEnabled(true);
        clearTextEdit();
    } else {
        // The notice takes the place of what was typed and is real text of the input. Code that
        // reads the input has to look at isEnabled first, as sendHeldText does. If both mutes
        // hold, the one for the whole room is named.
        ui->textEdit->setEnabled(false);
        ui->textEdit->setPlainText(allMuted ? QStringLiteral("教室已被禁言") : QStringLiteral("您已被管理员禁言"));
    }
    for (QWidget *button : {static_cast<QWidget *>(ui->pushButton_cut), static_cast<QWidget *>(ui->checkBox_face),
                            static_cast<QWidget *>(ui->pushButton_img), static_cast<QWidget *>(ui->pushButton_response),
                            static_cast<QWidget *>(ui->pushButton_flower), static_cast<QWidget *>(ui->pushButton_send)})
        button->setEnabled(free);
    // Raising the hand needs the teacher's switch as well; while it is off the
    // button stays disabled whatever the mute state.
    ui->pushButton_raiseHand->setEnabled(free && raiseHandOn);
}

// ---- emoji, pictures, capture ---------------------------------------------

void ClassRoomRightUI::slot_showFaceForm(bool)
{
    if (!checkClassMember())
        return;
    // The picker stands above the face button, centred on it and 6 px over its upper edge. A
    // button at (500, 600) and a picker of 400 x 300 give (310, 306), so its lower edge lies at
    // 606; the 10 added is half the button's unscaled side. KeepOnScreen then corrects the place
    // near an edge.
    const QPoint corner = ui->checkBox_face->mapToGlobal(QPoint(0, 0));
    const QSize picker = emojiAdapter->GetFaceFormRect().size();
    const QPoint at = DeskTopRelevant::KeepOnScreen(
        QPoint(corner.x() - picker.width() / 2 + 10, corner.y() - picker.height() + 6), picker, corner);
    emojiAdapter->show(at.x(), at.y());
}

// The face goes in as HTML, so the path is escaped: a quote or an & in a folder name would
// otherwise end or garble the src attribute.
void ClassRoomRightUI::slot_FaceForm_imagePath(QString facePath)
{
    if (!checkClassMember())
        return;
    if (inputShowsPlaceholder())
        clearTextEdit();
    ui->textEdit->insertHtml(QStringLiteral("<img src=\"%1\"/>").arg(facePath.toHtmlEscaped()));
    ui->textEdit->setFocus();
}

void ClassRoomRightUI::slot_showScreenShutForm()
{
    if (!checkClassMember())
        return;
    if (classInterface != nullptr && !classInterface->isAllowSendImage()) {
        hint(kNoPicturesHint, 1);
        return;
    }
    // One tool per capture: it is made here and put away by whichever ending comes, finish or
    // cancel. A click while a capture is open finds it again instead of making a second.
    if (snapTool == nullptr) {
        snapTool = new SnapTool();
        connect(snapTool, &SnapTool::signal_SnapTool_Finish, this, &ClassRoomRightUI::slot_SnapToolImagePath);
        connect(snapTool, &SnapTool::signal_SnapTool_Cancle, this, &ClassRoomRightUI::slot_SnapTool_Cancle);
    }
    snapTool->startSnapTool();
}

void ClassRoomRightUI::slot_SnapToolImagePath(QString imagePath)
{
    // The tool is let go before the picture is handled: insertImageFile may run a message box with
    // its own event loop, and a capture started from there must not meet the finished one in
    // snapTool.
    if (snapTool != nullptr) {
        snapTool->disconnect(this);
        // The capture's own signal is still on the stack.
        snapTool->deleteLater();
        snapTool = nullptr;
    }
    insertImageFile(imagePath);
}

// A cancelled capture leaves the input as it was; the next click on the button makes a new tool.
void ClassRoomRightUI::slot_SnapTool_Cancle()
{
    if (snapTool == nullptr)
        return;
    snapTool->disconnect(this);
    snapTool->deleteLater();
    snapTool = nullptr;
}

void ClassRoomRightUI::slot_showSelectImgWindow()
{
    if (!checkClassMember())
        return;
    if (classInterface != nullptr && !classInterface->isAllowSendImage()) {
        hint(kNoPicturesHint, 1);
        return;
    }
    // Dialog or chooser, the path takes the same way from here on; an empty one means nothing was
    // chosen.
    const QString path = m_pictureChooser ? m_pictureChooser(this)
                                          : QFileDialog::getOpenFileName(this, QString(), QString(),
                                                                         QStringLiteral("*.png *.jpg *.gif"));
    if (path.isEmpty())
        return;
    insertImageFile(path);
}

// Common to captures and chosen files. The size of the file decides, not that of the decoded
// picture, and a file of exactly kMaxPictureBytes still passes. A larger one is refused before it
// is loaded, and the input stays untouched.
void ClassRoomRightUI::insertImageFile(const QString &path)
{
    if (QFileInfo(path).size() > kMaxPictureBytes) {
        BaseTipWindow box(nullptr);
        box.setPage(1);
        box.setMsg(QStringLiteral("您发送的图片超过2M，请重新选择图片发送"));
        // Over the classroom window rather than at the screen's edge.
        const QPoint centre = mapToGlobal(rect().center());
        // Half the box's size is taken off the centre of this side: centre (800, 500) and a box of
        // 300 x 200 give (650, 400).
        box.move(centre.x() - box.width() / 2, centre.y() - box.height() / 2);
        box.exec();
        return;
    }
    if (inputShowsPlaceholder())
        clearTextEdit();
    ui->textEdit->dropImage(QUrl(QStringLiteral("file:///") + path), QImage(path), true);
}

void ClassRoomRightUI::slot_PhotoLensPath(QString filePath)
{
    openPictureViewer(filePath);
}

// ---- flower and "+1" ------------------------------------------------------

void ClassRoomRightUI::slot_sendFlowerForTeacher()
{
    if (!checkClassMember())
        return;
    // The cool-down runs from the click, whether or not an owner is there to pass the flower on;
    // slot_flowerTimeOut ends it.
    flowerTimer->start(m_intervals.flowerCoolDownMs);
    ui->pushButton_flower->setEnabled(false);
    if (classInterface != nullptr)
        classInterface->doSendFlowerToTeacher();
}

void ClassRoomRightUI::slot_flowerTimeOut()
{
    ui->pushButton_flower->setEnabled(true);
}

void ClassRoomRightUI::slot_sendStudentResponse()
{
    if (!checkClassMember())
        return;
    if (classInterface != nullptr)
        classInterface->doSendResponseOne();
}

// ---- members --------------------------------------------------------------

void ClassRoomRightUI::setOnLineNumber(const QString &count)
{
    // Finds the tab by its page, so the text stays right if the tabs change places. A count of
    // "12" gives "在线(12)".
    ui->tabWidget->setTabText(ui->tabWidget->indexOf(ui->tab_member), QStringLiteral("在线(%1)").arg(count));
}

// The view does not own the model; whoever sets it has to keep it alive. slot_memberListDo expects
// the member's id under Qt::UserRole and the tip text under Qt::UserRole + 2.
void ClassRoomRightUI::setMemberModel(QAbstractItemModel *model)
{
    ui->listView_member->setModel(model);
}

// Changes the looks alone: the search label and the clear button take turns, and the frame shows
// whether a search is on. The search itself starts in slot_searchOnLineUser.
void ClassRoomRightUI::setSearchStatus(bool searching)
{
    if (searching) {
        ui->widget_searchContent->setStyleSheet(
            QStringLiteral("QWidget#widget_searchContent{border:1px solid #3073f4;background-color:#ffffff;}"));
        ui->label_search->hide();
        ui->pushButton_searchClear->show();
    } else {
        ui->widget_searchContent->setStyleSheet(
            QStringLiteral("QWidget#widget_searchContent{border:none;background-color:#efefef;}"));
        ui->label_search->show();
        ui->lineEdit_search->setPlaceholderText(kSearchPlaceholder);
        ui->pushButton_searchClear->hide();
    }
}

// Runs at each change of the text, so the list follows the typing. An empty text is passed on too;
// that is how the owner learns that the search is over.
void ClassRoomRightUI::slot_searchOnLineUser(QString text)
{
    setSearchStatus(!text.isEmpty());
    if (classInterface != nullptr)
        classInterface->doSearchMemberAsString(text);
}

// Clearing a filled field fires textChanged, and slot_searchOnLineUser tells the owner. An already
// empty field fires nothing, so the looks are set here as well.
void ClassRoomRightUI::slot_clearSearchContent()
{
    ui->lineEdit_search->clear();
    setSearchStatus(false);
}

void ClassRoomRightUI::slot_BtnReflashMember(bool)
{
    if (!checkClassMember())
        return;
    ui->pushButton_reflash->setEnabled(false);
    refreshTimer->start(m_intervals.refreshCoolDownMs);
    // Ends a search before the list is asked for anew, so field and list do not disagree
    // afterwards.
    slot_clearSearchContent();
    if (classInterface != nullptr)
        classInterface->doReflashMemberList();
}

void ClassRoomRightUI::slot_TimeOutBtnReflash()
{
    ui->pushButton_reflash->setEnabled(true);
}

void ClassRoomRightUI::slot_memberListDo(QModelIndex index)
{
    // Compared as a whole set: with left and right held together neither branch runs. The right
    // button leaves the menu to the owner, the left one shows the member's tip at the cursor.
    const Qt::MouseButtons buttons = QApplication::mouseButtons();
    if (buttons == Qt::RightButton) {
        if (classInterface != nullptr)
            classInterface->doMemberListRightMouseClick(index.data(Qt::UserRole).toString());
    } else if (buttons == Qt::LeftButton) {
        QToolTip::showText(QCursor::pos(), plainToolTip(index.data(Qt::UserRole + 2).toString()), ui->listView_member);
    }
}

// Below and right of the cursor if there is room, else to its left, else above it. On a 1920 x
// 1080 area with a menu of 120 x 200, a cursor at (1900, 500) gives (1780, 508) and one at (100,
// 1000) gives (108, 800). In the corner only the first test acts, and the height is left to
// KeepInside. The edges are summed by hand since QRect::right() and bottom() lie one pixel further
// in.
QPoint ClassRoomRightUI::memberMenuPosition(const QPoint &cursor, const QSize &menu, const QRect &available)
{
    const int right = available.left() + available.width();
    const int bottom = available.top() + available.height();
    QPoint wanted = cursor + QPoint(8, 8);
    if (cursor.x() + menu.width() > right)
        wanted = QPoint(cursor.x() - menu.width(), cursor.y() + 8);
    else if (cursor.y() + menu.height() > bottom)
        wanted = QPoint(cursor.x() + 8, cursor.y() - menu.height());
    return DeskTopRelevant::KeepInside(wanted, menu, available);
}

// Needs the menu at its final size, so adjustHeight has to come first. The area is that of the
// screen under the cursor, which matters with several screens.
void ClassRoomRightUI::popupMemberMenu()
{
    const QPoint cursor = QCursor::pos();
    memberMenu->move(memberMenuPosition(cursor, memberMenu->size(), DeskTopRelevant::GetDeskTopSizeAt(cursor)));
    memberMenu->show();
}

// The menu reports just the number of an entry, so the member it was opened for is kept in
// selectedMember. It is built anew each time because entries are hidden to suit the member and a
// used menu would still lack those of the last one.
void ClassRoomRightUI::showMemberMenu(const YBClassRoomHelp::ClassRoomMember &member)
{
    selectedMember = member;
    delete memberMenu;
    memberMenu = new PersonnelOperatForm(this);
    memberMenu->hideLink();
    memberMenu->hideMute();
    memberMenu->hideSpecify();
    memberMenu->setSpecifyText(QStringLiteral("指定上麦"));
    if (member.isMySelf) {
        memberMenu->hideAt();
        memberMenu->hideAddFriend();
        memberMenu->hidePrivateChat();
    } else {
        if (member.isFriend)
            memberMenu->hideAddFriend();
        // Rests on the order of the roles: student and whatever ranks below it. For them the
        // mention is what remains of the entries handled here.
        if (member.role <= YBClassRoomHelp::ROLE_STUDENT) {
            memberMenu->hideDetail();
            memberMenu->hideAddFriend();
            memberMenu->hidePrivateChat();
        }
    }
    memberMenu->adjustHeight();
    connect(memberMenu, &PersonnelOperatForm::signal_buttonClicked, this, &ClassRoomRightUI::slot_PersonnelOperatForm);
    popupMemberMenu();
}

void ClassRoomRightUI::slot_PersonnelOperatForm(int index)
{
    // Hidden and not deleted, since the menu's own signal is still on the stack; showMemberMenu
    // deletes it before it builds the next.
    if (memberMenu != nullptr)
        memberMenu->hide();
    const QString text = mentionText(selectedMember.nick);
    switch (index) {
    case PersonnelOperatForm::ADD_FRIEND:
        emit classInterface->signal_ClassRoom_AddFriend(selectedMember.accid);
        break;
    case PersonnelOperatForm::AT:
        // While muted the input holds the notice and is disabled, and a mention would be written
        // into the notice. The chat tab then comes to the front without any text.
        if (!classInterface->isAllMute() && !classInterface->isMyselfMute()) {
            // Keyed by accid: mentioning the same person twice leaves one entry, although the text
            // stands in the input twice.
            ataMap.insert(selectedMember.accid, text);
            insertInputText(text);
        } else {
            ui->tabWidget->setCurrentWidget(ui->tab_chat);
        }
        break;
    case PersonnelOperatForm::DETAIL:
        emit classInterface->signal_ClassRoom_ViewPersonData(selectedMember.accid);
        break;
    case PersonnelOperatForm::PRIVATE_CHAT:
        emit classInterface->signal_ClassRoom_StartChat(selectedMember);
        break;
    default:
        break;
    }
    if (wheatMenu != nullptr)
        wheatMenu->hide();
}

void ClassRoomRightUI::slot_raiseHand()
{
    if (!checkClassMember())
        return;
    // The owner is asked at the moment of the click, so a switch turned off in the meantime is
    // answered with a hint instead of a request.
    if (classInterface->isAllowRaiseHand())
        classInterface->doRaiseHand();
    else
        hint(QStringLiteral("老师暂未开启举手功能呦~"), 1);
}

// ---- on-microphone panel --------------------------------------------------

void ClassRoomRightUI::setRaiseHandEnable(bool on)
{
    // Kept for setMuteStatus, which needs it to decide whether the button may come back when a
    // mute ends.
    raiseHandOn = on;
    if (on) {
        ui->widget_onWheat->show();
        // The hand may be allowed while the user is muted; the panel then appears, but his button
        // waits for the end of the mute.
        const bool muted = classInterface != nullptr && (classInterface->isAllMute() || classInterface->isMyselfMute());
        ui->pushButton_raiseHand->setEnabled(!muted);
    } else {
        ui->pushButton_raiseHand->setEnabled(false);
        ui->widget_onWheat->hide();
        clearWheatList();
    }
}

// Checked means folded. The folded panel keeps 16 px for the check box, which is 15 high and moved
// 1 px down, so it stays reachable to unfold the list.
void ClassRoomRightUI::slot_swithOnWheatList(bool status)
{
    if (!status) {
        ui->WheatListWidget->show();
        ui->label_wheat->show();
        ui->label_text->show();
        ui->widget_onWheat->setFixedHeight(byScreenScale(100)); // as the form made it: its rows grow with the scale
    } else {
        ui->WheatListWidget->hide();
        ui->label_wheat->hide();
        ui->label_text->hide();
        ui->widget_onWheat->setFixedHeight(16);
        ui->checkBox_status->move(0, 1);
    }
}

// One entry per accid: a known one is updated or, once ended, removed; an unknown one is added
// unless it has ended already, so a late end message brings nothing back.
void ClassRoomRightUI::updateWheatEntry(const YBClassRoomHelp::WheatListStruct &entry)
{
    QListWidget *list = ui->WheatListWidget;
    for (int row = 0; row < list->count(); ++row) {
        QListWidgetItem *item = list->item(row);
        if (item->data(Qt::UserRole).toString() != entry.accid)
            continue;
        // The new status may make the sorted list move the item, so `row` can be out of date from
        // here on. What follows uses the item itself, and removeWheatEntry searches again by
        // accid.
        item->setData(BaseListWidgetItem::StatusRole, entry.status);
        if (auto *label = qobject_cast<WheatLabel *>(list->itemWidget(item))) {
            label->setWheatData(entry);
            label->show();
        }
        if (entry.status == kWheatEnded)
            removeWheatEntry(entry.accid);
        return;
    }
    if (entry.status != kWheatEnded)
        addWheatEntry(entry);
}

void ClassRoomRightUI::addWheatEntry(const YBClassRoomHelp::WheatListStruct &entry)
{
    auto *label = new WheatLabel(ui->WheatListWidget);
    connect(label, &WheatLabel::signal_OnRightbutton, this, &ClassRoomRightUI::slot_InterfaceWheatOperatForm);
    label->setWheatData(entry);
    label->setFixedSize(35, 35);
    // Made outside the list and filled before it is inserted: the list sorts on insertion and has
    // to find status and accid already there.
    auto *item = new BaseListWidgetItem(nullptr);
    item->setData(BaseListWidgetItem::StatusRole, entry.status);
    item->setData(Qt::UserRole, entry.accid);
    // 45 x 35, which leaves 10 px beside the label. With the list's spacing of 8 above and below,
    // a row needs 51 px of the 52 the list has at 100 %.
    item->setSizeHint(QSize(label->width() + 10, label->height()));
    ui->WheatListWidget->insertItem(ui->WheatListWidget->count(), item);
    // Possible only now, since a list sets widgets on items of its own.
    ui->WheatListWidget->setItemWidget(item, label);
}

// Removes the first entry of that accid and does nothing if there is none. The label is fetched
// before removeItemWidget, after which the list no longer knows it.
void ClassRoomRightUI::removeWheatEntry(const QString &accid)
{
    QListWidget *list = ui->WheatListWidget;
    for (int row = 0; row < list->count(); ++row) {
        QListWidgetItem *item = list->item(row);
        if (item->data(Qt::UserRole).toString() != accid)
            continue;
        QWidget *label = list->itemWidget(item);
        list->removeItemWidget(item);
        delete list->takeItem(row);
        delete label;
        return;
    }
}

// Takes the accid from the first row each time, so every pass is bound to find an entry and the
// loop ends.
void ClassRoomRightUI::clearWheatList()
{
    QListWidget *list = ui->WheatListWidget;
    while (list->count() > 0)
        removeWheatEntry(list->item(0)->data(Qt::UserRole).toString());
}

void ClassRoomRightUI::slot_InterfaceWheatOperatForm(YBClassRoomHelp::WheatListStruct &entry)
{
    if (classInterface != nullptr)
        classInterface->doWheatRightMouseClick(entry.accid);
}

// A new menu per call, for the reason given at showMemberMenu, with the member kept in
// wheatMember. One's own entry offers leaving the queue, with the "specify" entry renamed for it;
// others' entries offer a mention and, from ROLE_SUPERVISOR upwards, adding a friend.
void ClassRoomRightUI::showWheatMenu(const YBClassRoomHelp::ClassRoomMember &member)
{
    wheatMember = member;
    const QPoint cursor = QCursor::pos();
    delete wheatMenu;
    wheatMenu = new PersonnelOperatForm(this);
    wheatMenu->hideLink();
    wheatMenu->hideMute();
    wheatMenu->hideDetail();
    wheatMenu->hidePrivateChat();
    if (member.isMySelf) {
        wheatMenu->hideAt();
        wheatMenu->hideAddFriend();
        wheatMenu->setSpecifyText(QStringLiteral("移除麦序"));
    } else {
        wheatMenu->hideSpecify();
        if (member.role < YBClassRoomHelp::ROLE_SUPERVISOR)
            wheatMenu->hideAddFriend();
    }
    wheatMenu->adjustHeight();
    connect(wheatMenu, &PersonnelOperatForm::signal_buttonClicked, this, &ClassRoomRightUI::slot_RightWheatOperatForm);
    wheatMenu->move(DeskTopRelevant::KeepOnScreen(cursor + QPoint(8, 8), wheatMenu->size(), cursor));
    wheatMenu->show();
}

void ClassRoomRightUI::slot_RightWheatOperatForm(int index)
{
    const QString text = mentionText(wheatMember.nick);
    switch (index) {
    case PersonnelOperatForm::ADD_FRIEND:
        // The menu offers it for teachers and assistants; it asks for the same
        // as in the member menu.
        emit classInterface->signal_ClassRoom_AddFriend(wheatMember.accid);
        break;
    case PersonnelOperatForm::AT:
        ataMap.insert(wheatMember.accid, text);
        insertInputText(text);
        break;
    case PersonnelOperatForm::SPECIFY:
        // showWheatMenu leaves this entry visible only on one's own label, so the accid sent is
        // the user's own.
        emit classInterface->signal_ClassRoom_StuDelOnWheat(wheatMember.accid);
        break;
    default:
        break;
    }
    if (wheatMenu != nullptr)
        wheatMenu->hide();
}

// ---- chat-room reconnect --------------------------------------------------

void ClassRoomRightUI::setChatRoomPage(int page)
{
    // 0 is the chat, 1 the error page, 2 the loading page, in the order the form added them. Just
    // the last one needs its animation started.
    ui->stackedWidget_chatRoom->setCurrentIndex(page);
    if (page == 2)
        loadingMovie->start();
}

// Stops the watchdog because the outcome is known; if it fired later, it would overwrite this text
// with the one for a timeout.
void ClassRoomRightUI::setChatRoomDisconnectHint(const QString &text)
{
    ui->label_chatRoomError->setText(text);
    setChatRoomPage(1);
    reconnectTimer->stop();
}

// For a login begun elsewhere than with the button of the error page. Starting a running timer
// begins its time anew.
void ClassRoomRightUI::startReconnectIMTimer()
{
    reconnectTimer->start(m_intervals.reconnectWatchdogMs);
}

// Watchdog and loading page are set before the owner is asked: an answer that came within that
// call would turn to the chat page, and setting the loading page afterwards would cover it. The
// rows go because the new login starts an empty list.
void ClassRoomRightUI::slot_ReLoginChatRoom()
{
    reconnectTimer->stop();
    reconnectTimer->start(m_intervals.reconnectWatchdogMs);
    slot_clearScreen();
    setChatRoomPage(2);
    if (classInterface != nullptr)
        classInterface->doReLoginChatRoom();
}

// The error page carries the reconnect button, so a timeout leads back to where the user can try
// again.
void ClassRoomRightUI::slot_ReLoginChatRoomTimer()
{
    ui->label_chatRoomError->setText(QStringLiteral("连接超时~，请重试"));
    setChatRoomPage(1);
    reconnectTimer->stop();
}

// Turns to the chat page whatever the outcome and empties the microphone list, which belonged to
// the old connection. Only a login that succeeded and entered the room stops the watchdog;
// otherwise it runs on and may still bring up the error page.
void ClassRoomRightUI::setReloginChatRoomStatus(const YBClassRoomHelp::ChatRoomMsgStruct &notice, bool ok, bool entered,
                                                const QString &text)
{
    setChatRoomPage(0);
    clearWheatList();
    hint(text, 1);
    addChatMsg(notice, false);
    if (ok && entered) {
        reconnectTimer->stop();
        sendHeldText();
    }
}

// The text he sent while the room connected goes once, after the room's
// "connected" line; not when he emptied the input meanwhile, nor when the
// room has muted him (the input then shows the mute instead of his text).
void ClassRoomRightUI::sendHeldText()
{
    // Reads the flag and clears it in one step, so a held text gets one chance: if a check below
    // fails, it stays in the input until the user sends it himself.
    if (!std::exchange(sendOnEntry, false))
        return;
    if (classInterface == nullptr || !classInterface->isChatRoomEntered() || !ui->textEdit->isEnabled() ||
        inputShowsPlaceholder() || ui->textEdit->document()->isEmpty())
        return;
    // Takes the ordinary way, so length check, mentions and cool-down apply. The room is known to
    // be entered here, so the text cannot be put on hold again.
    slot_sendMsg();
}
