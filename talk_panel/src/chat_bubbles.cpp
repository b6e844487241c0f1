/*
 * Builds the rows of a private conversation: message bubbles for either side and a centred system
 * line. A base class lays out avatar, tail, text view and status icon, measures the text and
 * passes the resulting height to the list item; the two sides add what differs. A picture is shown
 * from a local or stored copy, as a link, or behind a placeholder while it downloads, and the
 * reply then replaces it or brings up the failed icon. The own side also runs a timer for the send
 * result. Timeouts are shared by all bubbles.
 */
#include "chat_bubbles.h"

#include "picture_store.h"
#include "talk_skin.h"

#include <photo_lens/photo_lens.h>
#include <widget_kit/base_round_label.h>
#include <widget_kit/my_text_browser.h>
#include <widget_kit/screen_sized.h>

#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidgetItem>
#include <QMovie>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>
#include <QVBoxLayout>
#include <QtMath>

namespace {

// How long an own message waits for its send result before it counts as failed, in milliseconds.
// Both timeouts are plain variables so that the ForTesting setters can shorten them for the whole
// process.
int g_sendTimeoutMs = 4600;
int g_downloadTimeoutMs = picture_store::kTransferTimeoutMs;

// Added to the text view's height to get the row's height: a view 32 high makes a row of 64.
constexpr int kRowExtra = 32;
constexpr int kTailWidth = 9;
constexpr int kAvatarSize = 30;
// fitText sets this width aside even while no status shows, so a bubble does not change its width
// when the icon appears or goes.
constexpr int kStatusWidth = 26;
// Room left free beside the bubble, so that it always reads as one side's.
constexpr int kFreeBeside = 36;
// Between the bubble's edge and its text, at 100 %.
constexpr int kTextInset = 6;

// The narrowest width, down to half of `width`, at which `document` is still
// as tall as at `width`: a wrapped text is spread evenly over its lines
// instead of leaving a lone character, such as a closing "？", on the last.
// Whether a line of `document` other than the first starts with a mark that
// closes what stands before it ("，", "？", ...), as no line may.
bool lineStartsWithClosingMark(QTextDocument *document)
{
    // Built once, on the first call, as the function runs many times for each long text.
    static const QString closing = QStringLiteral("，。、；：？！）》」』”’,.;:?!)");
    document->size(); // lays the document out
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        const QTextLayout *layout = block.layout();
        // Starts at 1 because the first line of a paragraph begins where its writer put it, and no
        // wrapping width could change that.
        for (int i = 1; i < layout->lineCount(); ++i) {
            // The offset counts within the block. An empty last line starts at the block's end,
            // where there is no character to read.
            const int start = layout->lineAt(i).textStart();
            if (start < block.text().size() && closing.contains(block.text().at(start)))
                return true;
        }
    }
    return false;
}

// Searches by halving. `fits` is a width known to keep the height, `tooNarrow` one that is
// rejected, and the loop closes the gap to 1. With width 200 and a text that needs 137, it rejects
// 100, accepts 150, rejects 125, accepts 137, then rejects 131, 134, 135 and 136. The document is
// left at the last width tried, so callers set their own width afterwards.
int balancedTextWidth(QTextDocument *document, int width)
{
    document->setTextWidth(width);
    const qreal height = document->size().height();
    int fits = width;
    int tooNarrow = width / 2;
    document->setTextWidth(tooNarrow);
    // Half the width is taken at once only if both conditions hold. If just a closing mark spoils
    // it, the search ends one above half, at 101 for width 200, and the widening below goes on
    // from there.
    if (document->size().height() <= height && !lineStartsWithClosingMark(document))
        return tooNarrow;
    while (fits - tooNarrow > 1) {
        const int middle = (fits + tooNarrow) / 2;
        document->setTextWidth(middle);
        if (document->size().height() <= height)
            fits = middle;
        else
            tooNarrow = middle;
    }
    // Widen again where the narrower width put a closing mark at a line's
    // start.
    for (document->setTextWidth(fits); fits < width && lineStartsWithClosingMark(document);
         document->setTextWidth(fits))
        fits = qMin(width, fits + 2);
    // The widening goes in steps of 2 and is capped at `width`, so it ends even when a mark still
    // leads a line at full width.
    return fits;
}

QString chatPicture(const char *name)
{
    return talkSkinPicture(QStringLiteral("ChatInterface/chatInterface/") + QLatin1String(name));
}

} // namespace

// ---------------------------------------------------------- ChatBubbleBase

ChatBubbleBase::ChatBubbleBase(QListWidgetItem *item, QString folderAccount, bool ownSide, QWidget *parent)
    : QWidget(parent)
    , item(item)
    , folderAccount(std::move(folderAccount))
    , ownSide(ownSide)
{
    // Has to come first: everything below uses the widgets it creates.
    setupUi();
    label->setStyleSheet(QStringLiteral("image:url(%1)")
                             .arg(talkSkinUrl(ownSide ? QStringLiteral("ChatInterface/tail_right.png")
                                                      : QStringLiteral("ChatInterface/tail_left.png"))));
    // The sender's nickname is still written into this field by the sides, but it is not shown.
    lineEdit->hide();
    // Nothing shows in the status area until a state needs it.
    msgStatus->hide();

    // The bubble measures the view itself (as wide as the longest line, up to
    // the room the row leaves, then as tall as the text): the view's own
    // following narrows it to a square-ish box and measures the height at
    // another width than it keeps.
    textEdit->setReadOnly(true);
    // setTextMsg of both sides relies on this connection: it sets the text and does not call
    // fitText itself.
    connect(textEdit->document(), &QTextDocument::contentsChanged, this, &ChatBubbleBase::fitText);
    connect(textEdit, &MyTextBrowser::signal_PhotoLensPath, this, &ChatBubbleBase::slot_PhotoLensPath);
}

// Creates the same parts for both sides and mirrors only margins, colours and order. Sizes here
// have to agree with the constants that fitText subtracts.
void ChatBubbleBase::setupUi()
{
    resize(ownSide ? 173 : 169, 65);
    gridLayout = new QGridLayout(this);
    gridLayout->setSpacing(0);
    if (ownSide)
        gridLayout->setContentsMargins(2, 2, 20, 2);
    else
        gridLayout->setContentsMargins(20, 2, 2, 2);
    horizontalLayout = new QHBoxLayout;
    horizontalLayout->setSpacing(0);
    gridLayout->addLayout(horizontalLayout, 0, 0);

    verticalLayout_headIcon = new QVBoxLayout;
    verticalLayout_headIcon->setObjectName(QStringLiteral("verticalLayout_headIcon"));
    verticalLayout_headIcon->setSpacing(0);
    verticalLayout_headIcon->addItem(new QSpacerItem(20, 15, QSizePolicy::Minimum, QSizePolicy::Fixed));
    label_icon = new BaseRoundLabel(this);
    label_icon->setObjectName(QStringLiteral("label_icon"));
    label_icon->setFixedSize(kAvatarSize, kAvatarSize);
    label_icon->setScaledContents(true);
    label_icon->setPixmap(QPixmap(chatPicture("toux_.png")));
    verticalLayout_headIcon->addWidget(label_icon);
    verticalLayout_headIcon->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));

    widget = new QWidget(this);
    widget->setObjectName(QStringLiteral("widget"));
    auto *row = new QHBoxLayout(widget);
    row->setSpacing(0);
    row->setContentsMargins(0, 0, 0, 0);

    textwidget = new QWidget(widget);
    textwidget->setObjectName(QStringLiteral("textwidget"));
    auto *textRow = new QHBoxLayout(textwidget);
    textRow->setSpacing(0);
    textRow->setContentsMargins(0, 0, 0, 0);
    label = new QLabel(textwidget);
    label->setObjectName(QStringLiteral("label"));
    label->setFixedWidth(kTailWidth);
    label->setFixedHeight(32);
    textEdit = new MyTextBrowser(textwidget);
    textEdit->setObjectName(QStringLiteral("textEdit"));
    // The same 32 as the tail's height and the lower limit in fitText, so a one-line bubble is
    // never shorter than its tail.
    textEdit->setMinimumHeight(32);
    // The bubble gives the view its width (fitText). A view that still asked
    // its row for more would make the row share the room beside a short
    // message between the bubble and the free space, and spread the view,
    // its tail and the status apart inside that share.
    textEdit->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    textEdit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    textEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    textEdit->setLineWrapMode(QTextEdit::WidgetWidth);
    // The text keeps clear of the bubble's edges at every scale.
    textEdit->document()->setDocumentMargin(byScreenScale(kTextInset));
    textEdit->setStyleSheet(ownSide ? QStringLiteral("QTextEdit\n{\n\tborder-radius:4px;\nbackground:#e4e7e9;\n}")
                                    : QStringLiteral("QTextEdit\n{\n\tborder-radius:4px;\nbackground:#c9e2f7;\n}"));

    msgStatus = new QStackedWidget(widget);
    msgStatus->setObjectName(QStringLiteral("msgStatus"));
    msgStatus->setFixedSize(kStatusWidth, kStatusWidth);
    // A stacked widget asks for all the room it can get (its layout grows in
    // both directions), and fixing its size does not change what it asks.
    // Shown, it made the bubble's row ask for room too: beside a message
    // narrower than half the row, the bubble took half of it and spread the
    // tail, the view and the status apart inside that half.
    msgStatus->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The pages are made without a parent; msgStatus takes them over in addWidget below.
    auto *failedPage = new QWidget;
    failedPage->setObjectName(QStringLiteral("failed"));
    auto *failedLayout = new QGridLayout(failedPage);
    failedLayout->setContentsMargins(0, 0, 0, 0);
    pushButton_msgStatus = new QPushButton(failedPage);
    pushButton_msgStatus->setObjectName(QStringLiteral("pushButton_msgStatus"));
    pushButton_msgStatus->setFixedSize(12, 12);
    pushButton_msgStatus->setCursor(Qt::PointingHandCursor);
    failedLayout->addWidget(pushButton_msgStatus, 0, 0, Qt::AlignCenter);
    auto *loadingPage = new QWidget;
    loadingPage->setObjectName(QStringLiteral("loading"));
    auto *loadingLayout = new QGridLayout(loadingPage);
    loadingLayout->setContentsMargins(0, 0, 0, 8);
    label_load = new QLabel(loadingPage);
    label_load->setObjectName(QStringLiteral("label_load"));
    label_load->setMaximumSize(16, 16);
    label_load->setScaledContents(true);
    loadingLayout->addWidget(label_load, 0, 0, Qt::AlignCenter);
    // The order matters: the failed page becomes index 0 and the loading page index 1, and the
    // showStatus methods select them by these numbers.
    msgStatus->addWidget(failedPage);
    msgStatus->addWidget(loadingPage);

    lineEdit = new QLineEdit(this);
    lineEdit->setObjectName(QStringLiteral("lineEdit"));
    lineEdit->setFixedHeight(12);
    lineEdit->setReadOnly(true);
    lineEdit->setStyleSheet(QStringLiteral("border:none;\nbackground:transparent;"));

    // From left to right an own message is free space, status, text, tail, avatar; a partner's is
    // the mirror image. The expanding spacer takes up the spare width and so pushes the bubble to
    // its side.
    if (ownSide) {
        textRow->addWidget(textEdit, 0, Qt::AlignTop);
        textRow->addWidget(label, 0, Qt::AlignTop);
        row->addWidget(msgStatus, 0, Qt::AlignBottom);
        row->addWidget(textwidget);
        horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        horizontalLayout->addWidget(widget);
        horizontalLayout->addLayout(verticalLayout_headIcon);
    } else {
        textRow->addWidget(label, 0, Qt::AlignTop);
        textRow->addWidget(textEdit, 0, Qt::AlignTop);
        row->addWidget(textwidget);
        row->addWidget(msgStatus, 0, Qt::AlignBottom);
        horizontalLayout->addLayout(verticalLayout_headIcon);
        horizontalLayout->addWidget(widget);
        horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    }
    // The text view starts a little below the avatar's top, beside the tail.
    gridLayout->setContentsMargins(gridLayout->contentsMargins() + QMargins(0, 8, 0, 0));
}

// An empty address brings back the default portrait, so a reused label does not keep the previous
// one.
void ChatBubbleBase::showAvatar(QString url)
{
    if (!url.isEmpty())
        label_icon->setUrl(url);
    else
        label_icon->setPixmap(QPixmap(chatPicture("toux_.png")));
}

bool ChatBubbleBase::statusShown() const
{
    // isHidden tells the status area's own state. isVisible would also be false while the bubble
    // or its window is not on screen yet.
    return !msgStatus->isHidden();
}

int ChatBubbleBase::statusPage() const
{
    // The index survives hideStatus, so it says something about the display only while statusShown
    // is true.
    return msgStatus->currentIndex();
}

// Widget and list item have to get the same height, or the list would cut the bubble off or leave
// a gap: a text height of 50 gives 82 for both. The item is optional; it is not owned here and
// must outlive the bubble's use of it.
void ChatBubbleBase::slot_HeightChanged(int height)
{
    setFixedHeight(height + kRowExtra);
    if (item)
        item->setSizeHint(QSize(10, height + kRowExtra));
}

void ChatBubbleBase::slot_PhotoLensPath(QString filePath)
{
    // The viewer is one shared object, and it is opened only when it accepts the path.
    if (PhotoLens::GetInstance()->setPhotoLensUrl(filePath))
        PhotoLens::GetInstance()->photoLens();
}

bool ChatBubbleBase::eventFilter(QObject *, QEvent *)
{
    // False lets each event go on to its target; nothing is held back here.
    return false;
}

void ChatBubbleBase::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A new row width changes the room for the text. fitText sets the height and can so cause
    // another resize, but that pass finds the same sizes and the chain ends.
    fitText();
}

void ChatBubbleBase::fitText()
{
    // As wide as the longest line, up to what the row leaves beside the
    // avatar, tail, status and a free margin; then as tall as the text.
    const QMargins margins = gridLayout->contentsMargins();
    // For an own bubble 400 wide with side margins 2 and 20 this gives 400 - 22 - 30 - 9 - 26 - 36
    // = 277.
    const int room = width() - margins.left() - margins.right() - kAvatarSize - kTailWidth - kStatusWidth - kFreeBeside;
    QTextDocument *document = textEdit->document();
    const int frame = 2 * textEdit->frameWidth();
    // A negative text width switches wrapping off, so that idealWidth gives the length of the
    // longest line.
    document->setTextWidth(-1);
    // Rounded up and with 2 to spare, as a view even a fraction too narrow would wrap the last
    // word of a line that should fit.
    const int natural = qCeil(document->idealWidth()) + frame + 2;
    // A text that must wrap is spread evenly over its lines.
    const int wrapped = natural > room ? balancedTextWidth(document, room - frame - 2) + frame + 2 : natural;
    // With a room of 277, a text of 120 keeps 120, while one of 500 is wrapped and balanced to at
    // most 277. The lower limit of 32 also holds when the row leaves less room than that.
    const int textWidth = qMax(32, wrapped);
    // Size is set only when it differs, which spares a layout pass each time nothing has changed.
    if (textEdit->width() != textWidth)
        textEdit->setFixedWidth(textWidth);
    // The measuring above left the document at some other width. The height is right only if it is
    // taken at the width the view keeps.
    document->setTextWidth(textWidth - frame);
    const int height = qMax(32, qCeil(document->size().height()) + frame);
    if (textEdit->height() != height)
        textEdit->setFixedHeight(height);
    // Called even when the view's height is unchanged, so that a new bubble's list item gets its
    // size hint as well.
    slot_HeightChanged(height);
}

void ChatBubbleBase::showStatusFailed()
{
    // There is no movie until something has been loading, so a message that fails straight away
    // gets here with a null pointer.
    if (movie)
        movie->stop();
    msgStatus->show();
    msgStatus->setCurrentIndex(0);
    pushButton_msgStatus->setStyleSheet(
        QStringLiteral("QPushButton{border-image: url(%1);}")
            .arg(talkSkinUrl(QStringLiteral("ChatInterface/chatInterface/siliao_sbai.png"))));
}

void ChatBubbleBase::showStatusLoading()
{
    msgStatus->show();
    msgStatus->setCurrentIndex(1);
    // Deleting null on the first call does nothing. Later calls replace the old movie, so the
    // spinner starts from its first frame and movies do not pile up.
    delete movie;
    movie = new QMovie(chatPicture("loading.gif"), QByteArray(), this);
    label_load->setMovie(movie);
    movie->start();
}

void ChatBubbleBase::hideStatus()
{
    // A hidden animation would otherwise go on decoding frames.
    if (movie)
        movie->stop();
    msgStatus->hide();
}

// Applies to downloads started from now on, in every bubble of the process.
void ChatBubbleBase::setDownloadTimeoutForTesting(int milliseconds)
{
    g_downloadTimeoutMs = milliseconds;
}

// Begins fetching msg.content, so msg has to be set before. False means nothing was started and no
// reply will come, so the caller must show the failure itself; true means the result arrives later
// through the manager's finished signal.
bool ChatBubbleBase::startDownload()
{
    // Gives up a download still under way first, so that a late reply cannot be taken for the new
    // one's and stored under the new path.
    releaseManager();
    const QString folder = picture_store::folderOf(folderAccount);
    // Kept in a member because the reply handler needs it to store the bytes.
    downloadPath = picture_store::targetPath(folder, msg.content, msg.ext);
    if (downloadPath.isEmpty() || !picture_store::isFetchable(msg.content))
        return false;
    manager = new QNetworkAccessManager(this);
    connect(manager, &QNetworkAccessManager::finished, this, &ChatBubbleBase::downloadFinished);
    picture_store::fetch(*manager, msg.content, g_downloadTimeoutMs);
    return true;
}

// Answers true when the address is one to show as text instead of fetching. The bubble is then
// complete, and the caller must not put a placeholder over it.
bool ChatBubbleBase::showAsLink()
{
    if (!picture_store::isLinkOnly(msg.content))
        return false;
    textEdit->clear();
    textEdit->ShowConntentString(msg.content);
    fitText();
    return true;
}

void ChatBubbleBase::releaseManager()
{
    if (!manager)
        return;
    // Disconnected first, because the manager lives on until the event loop deletes it and could
    // still report a reply. It is not deleted at once, as replyFinished calls this from within the
    // manager's own signal.
    disconnect(manager, nullptr, this, nullptr);
    manager->deleteLater();
    manager = nullptr;
}

void ChatBubbleBase::showPicture(const QString &path)
{
    // Clearing removes the placeholder or the failure picture; without it the new picture would be
    // added to what is there.
    textEdit->clear();
    textEdit->ShowConntentImage(path, !ownSide);
    fitText();
}

void ChatBubbleBase::showPlaceholder()
{
    textEdit->clear();
    textEdit->ShowConntentImage(chatPicture("default.png"), ownSide);
    fitText();
}

// ------------------------------------------------------ BaseChatWidgetLeft

BaseChatWidgetLeft::BaseChatWidgetLeft(QListWidgetItem *item, QString folderAccount, QWidget *parent)
    : ChatBubbleBase(item, std::move(folderAccount), false, parent)
{
    setObjectName(QStringLiteral("BaseChatWidgetLeft"));
    // The icon of the failed page doubles as the reload button.
    connect(pushButton_msgStatus, &QPushButton::clicked, this, &BaseChatWidgetLeft::slot_reLoadingMsg);
}

void BaseChatWidgetLeft::setTextMsg(ChatInterfaceHelp::ChatRoomMsgStruct m)
{
    // Kept for the whole life of the bubble: reloading and failure reports read the message from
    // here.
    msg = m;
    showAvatar(m.senderIcon);
    lineEdit->setText(m.senderNick);
    textEdit->ShowConntentString(m.content);
}

// Tries the cheapest way first: a link needs no picture, a stored copy needs no network, and only
// then is a download started.
void BaseChatWidgetLeft::setImageMsg(ChatInterfaceHelp::ChatRoomMsgStruct m)
{
    msg = m;
    showAvatar(m.senderIcon);
    lineEdit->setText(m.senderNick);
    if (showAsLink()) {
        setLoadStatus(0);
        return;
    }
    showPlaceholder();
    const QString lookup = picture_store::storedPicture(folderAccount, m.content, m.ext);
    // The spinner goes on before the outcome is known. A stored picture takes it off again just
    // below, and a started download leaves it on until replyFinished.
    setLoadStatus(2);
    if (!lookup.isEmpty()) {
        // Kept from an earlier download.
        showPicture(lookup);
        setLoadStatus(0);
        return;
    }
    if (!startDownload())
        setLoadStatus(1);
}

// 0 takes the status away, 1 shows the reload button, 2 the spinner; other numbers change nothing.
void BaseChatWidgetLeft::setLoadStatus(int status)
{
    switch (status) {
    case 0:
        hideStatus();
        break;
    case 1:
        showStatusFailed();
        break;
    case 2:
        showStatusLoading();
        break;
    default:
        break;
    }
}

// Ends a download in one of three ways: stored and shown, received but not storable, or not
// received. Only the second is reported by signal; the third just offers the reload button and
// leaves the placeholder in place.
void BaseChatWidgetLeft::replyFinished(QNetworkReply *reply)
{
    if (const std::optional<QByteArray> bytes = picture_store::downloaded(reply)) {
        if (picture_store::store(*bytes, downloadPath)) {
            showPicture(downloadPath);
            setLoadStatus(0);
        } else {
            textEdit->clear();
            textEdit->ShowConntentImage(chatPicture("loadFailed.png"), true);
            fitText();
            setLoadStatus(1);
            emit signal_reportMainHisChatFailed(msg.senderID, msg.content, msg.type, msg.uuid);
        }
    } else {
        // The reload button, rather than a spinner that never ends.
        setLoadStatus(1);
    }
    // Both are deleted later rather than here, since this runs while the manager is still emitting
    // finished for this reply.
    reply->deleteLater();
    releaseManager();
}

void BaseChatWidgetLeft::slot_reLoadingMsg()
{
    // Only pictures are loaded, so a click on a text message's button has nothing to do.
    if (msg.type != 1)
        return;
    // The download is started first and its answer picks the status: spinner if it is under way,
    // reload button if not.
    setLoadStatus(startDownload() ? 2 : 1);
}

// ----------------------------------------------------- BaseChatWidgetRight

BaseChatWidgetRight::BaseChatWidgetRight(QListWidgetItem *item, QString folderAccount, QWidget *parent)
    : ChatBubbleBase(item, std::move(folderAccount), true, parent)
{
    setObjectName(QStringLiteral("BaseChatWidgetRight"));
    sendTimer = new QTimer(this);
    sendTimer->setSingleShot(true);
    connect(sendTimer, &QTimer::timeout, this, &BaseChatWidgetRight::slot_timeout);
    connect(pushButton_msgStatus, &QPushButton::clicked, this, &BaseChatWidgetRight::slot_reSendMsg);
}

void BaseChatWidgetRight::setSendTimeoutForTesting(int milliseconds)
{
    g_sendTimeoutMs = milliseconds;
}

bool BaseChatWidgetRight::isWaitingForResult() const
{
    // The running timer is itself the waiting state. Each way out stops it or lets it run out, so
    // there is no separate flag to keep in step.
    return sendTimer->isActive();
}

void BaseChatWidgetRight::setAvatar(QString url)
{
    showAvatar(url);
}

// `history` marks a message that is not being sent now: it gets no spinner and no timer, though an
// earlier failure still shows with its retry button.
void BaseChatWidgetRight::setTextMsg(ChatInterfaceHelp::ChatRoomMsgStruct m, bool history)
{
    msg = m;
    // Set here whatever the record says, because slot_reSendMsg decides by the type what to send
    // again.
    msg.type = 0;
    setAvatar(m.senderIcon);
    lineEdit->setText(m.senderNick);
    textEdit->ShowConntentString(m.content);
    if (m.sendFailed)
        showFailed(SendFailed);
    if (!history)
        showSending();
}

// Shows the sender's own file if the content is a path that exists, else a stored copy, else a
// link, else a placeholder with a download. The result is true when the bubble is marked failed,
// either from before or because the download could not be started.
bool BaseChatWidgetRight::setImageMsg(ChatInterfaceHelp::ChatRoomMsgStruct m, bool history)
{
    msg = m;
    msg.type = 1;
    setAvatar(m.senderIcon);
    lineEdit->setText(m.senderNick);

    QString local;
    // A web address is not a file on disk and so falls through to the lookup among stored
    // pictures.
    if (!m.content.isEmpty() && QFileInfo(m.content).isFile()) {
        local = m.content;
    } else {
        local = picture_store::storedPicture(folderAccount, m.content, m.ext);
    }
    if (m.sendFailed)
        showFailed(SendFailed);
    if (!local.isEmpty()) {
        showPicture(local);
    } else if (!showAsLink()) {
        showPlaceholder();
        if (!startDownload())
            showFailed(LoadFailed);
    }
    if (!history)
        showSending();
    return failed;
}

void BaseChatWidgetRight::showSending()
{
    showStatusLoading();
    // Starting a timer that already runs begins its time anew, so a resend gets the full wait.
    sendTimer->start(g_sendTimeoutMs);
}

// `kind` is remembered because both failures show the same icon but need different retries:
// SendFailed sends again, LoadFailed downloads again.
void BaseChatWidgetRight::showFailed(int kind)
{
    // Without this the timer could still run out and report a failure that is already shown.
    sendTimer->stop();
    failed = true;
    failKind = kind;
    showStatusFailed();
}

// The answer to a send: 0 clears the failure, 1 shows it. A success that comes after the timeout
// still takes the failed icon away.
void BaseChatWidgetRight::setSendStatus(int status)
{
    sendTimer->stop();
    if (status == 0) {
        failed = false;
        hideStatus();
    } else if (status == 1) {
        showFailed(SendFailed);
    }
}

void BaseChatWidgetRight::slot_timeout()
{
    showFailed(SendFailed);
    // A missing answer is reported outward, while a failure told through setSendStatus is only
    // shown, as it came from outside in the first place.
    emit signal_reportMainHisChatFailed(msg.chatID, msg.content, msg.type, msg.uuid);
}

// Shows the spinner and then repeats what failed. The message goes out with its old uuid, so the
// new result can be matched to this same bubble.
void BaseChatWidgetRight::slot_reSendMsg()
{
    showSending();
    if (msg.type == 0) {
        emit signal_sendFailedTextMsgAgain(msg.chatID, msg.senderNick, msg.senderIcon, msg.content, msg.uuid,
                                           QString());
    } else if (msg.type == 1 && failKind == LoadFailed) {
        // A picture that failed to load was not necessarily unsent, so it is fetched again and not
        // sent a second time. If the fetch cannot start, the spinner has to give way to the
        // button.
        if (!startDownload())
            showFailed(LoadFailed);
    } else if (msg.type == 1) {
        emit signal_sendFailedIMGMsgAgain(msg.chatID, msg.senderNick, msg.senderIcon, msg.content, msg.uuid, QString());
    }
}

void BaseChatWidgetRight::replyFinished(QNetworkReply *reply)
{
    if (const std::optional<QByteArray> bytes = picture_store::downloaded(reply)) {
        if (picture_store::store(*bytes, downloadPath)) {
            showPicture(downloadPath);
            // A retried download runs with the send timer started by slot_reSendMsg. Left running,
            // it would mark the bubble as failed after the picture has arrived.
            sendTimer->stop();
            failed = false;
            failKind = NotFailed;
            hideStatus();
        } else {
            textEdit->clear();
            textEdit->ShowConntentImage(chatPicture("loadFailed.png"), false);
            fitText();
            showFailed(LoadFailed);
            // Names the partner by chatID, as the sender of an own message is the user; the other
            // side reports senderID.
            emit signal_reportMainHisChatFailed(msg.chatID, msg.content, msg.type, msg.uuid);
        }
    } else {
        // The retry button downloads again, rather than a spinner that never
        // ends.
        showFailed(LoadFailed);
    }
    reply->deleteLater();
    releaseManager();
}

// -------------------------------------------------------- ChatSyeMsgWidget

ChatSyeMsgWidget::ChatSyeMsgWidget(QListWidgetItem *item, QWidget *parent)
    : QWidget(parent)
    , item(item)
{
    setObjectName(QStringLiteral("ChatSyeMsgWidget"));
    resize(198, 38);
    setStyleSheet(QStringLiteral("QLabel#label_msg{color:#a1a1a3;font-size:12px;font-family:\"微软雅黑\";}"));
    horizontalLayout = new QHBoxLayout(this);
    horizontalLayout->setSpacing(0);
    horizontalLayout->setContentsMargins(0, 0, 0, 0);
    label_msg = new QLabel(this);
    label_msg->setObjectName(QStringLiteral("label_msg"));
    label_msg->setAlignment(Qt::AlignCenter);
    // Names and texts with markup characters such as "<b>" are shown as typed instead of being
    // rendered.
    label_msg->setTextFormat(Qt::PlainText);
    label_icon = new QLabel(this);
    label_icon->setObjectName(QStringLiteral("label_icon"));
    label_icon->setAlignment(Qt::AlignCenter);
    label_icon->setPixmap(QPixmap(chatPicture("hua_click.png")));
    // Equal stretches here and after the icon keep text and icon together in the middle of the
    // row.
    horizontalLayout->addStretch();
    horizontalLayout->addWidget(label_msg);
    horizontalLayout->addWidget(label_icon);
    horizontalLayout->addStretch();
    // The row has a fixed height and is not measured like a bubble; the list item below has to be
    // given the same 32.
    setFixedHeight(32);
    if (item)
        item->setSizeHint(QSize(10, 32));
}

// For plain notices: the icon goes away, and the second argument is not used.
void ChatSyeMsgWidget::setSysText(QString text, QString)
{
    label_msg->setText(text);
    label_icon->hide();
}

void ChatSyeMsgWidget::setHighlightText(QString text)
{
    label_msg->setText(text);
    // A style sheet on the label itself takes precedence over the grey one the constructor sets on
    // the row.
    label_msg->setStyleSheet(QStringLiteral("color:rgb(244,127,86);font-size:14px;font-family:STFangsong"));
    label_icon->show();
}

QString ChatSyeMsgWidget::text() const
{
    return label_msg->text();
}
