/*
 * Builds the video half of the classroom window: a stack of pages that shows either a hint card or
 * the live picture, with a control bar below. The base class owns the bar, passes state down to it
 * and receives its signals in virtual slots, which the subclass overrides to reach the
 * ClassInterface or to switch full screen. setClassRoomLessonStatus picks what is on view for a
 * lesson state. Two flags, one for full screen and one for the chat, steer the bar, the edge
 * button and the key and mouse handling. The pages must be laid out before the bar is added.
 */
#include "UI/classroom_ui/class_room_left_ui.h"

#include "UI/Bottom/class_expand_info.h"
#include "lecture_hall/class_interface.h"
#include "skin_pictures.h"

#include <core_kit/client_config.h>

#include <QDesktopServices>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMovie>
#include <QPaintEngine>
#include <QPushButton>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace {

const char kNewFolder[] = "ClassRoom/ClassRoomNew/";

// Resolves the name below kNewFolder through skinPicturePath. The name is read as Latin-1, so it
// must not hold other characters.
QString newPicture(const char *name)
{
    return skinPicturePath(QLatin1String(kNewFolder) + QLatin1String(name));
}

// The player: a native window that only the video renderer draws into. Qt
// neither paints it nor clears it, so the last frame stays until the next.
class PlayerSurface : public QWidget
{
public:
    explicit PlayerSurface(QWidget *parent)
        : QWidget(parent)
    {
        // Gives the player a window handle of its own instead of sharing that of an ancestor;
        // getChatRoomPlayerWinID hands this handle out.
        setAttribute(Qt::WA_NativeWindow);
        // Works together with the null paintEngine below: Qt needs both to leave the drawing of a
        // widget to someone else.
        setAttribute(Qt::WA_PaintOnScreen);
        setAttribute(Qt::WA_NoSystemBackground);
        setAttribute(Qt::WA_OpaquePaintEvent);
    }
    // With no engine a QPainter cannot be opened on this widget, so drawing code for it must not
    // be added to paintEvent.
    QPaintEngine *paintEngine() const override { return nullptr; }

protected:
    void paintEvent(QPaintEvent *) override {}
};

// The object name is there for style sheets and lookups; the label belongs to the parent passed
// in.
QLabel *centredLabel(const QString &name, const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

// The slots are virtual, so a signal of the bar runs the override in the subclass although the
// connection names the base class. The bar has no place in a layout yet; the subclass gives it one
// through addExpandInfo.
ClassRoomVideo::ClassRoomVideo(QWidget *parent)
    : QWidget(parent)
{
    m_pExpandInfo = new ClassExpandInfo(this);
    connect(m_pExpandInfo, &ClassExpandInfo::signal_sendFullScreenStatus, this,
            &ClassRoomVideo::slot_sendFullScreenStatus);
    connect(m_pExpandInfo, &ClassExpandInfo::signal_sendPlayerStatus, this, &ClassRoomVideo::slot_sendPlayerStatus);
    connect(m_pExpandInfo, &ClassExpandInfo::signal_sendPlayerValue, this, &ClassRoomVideo::slot_sendPlayerValue);
    connect(m_pExpandInfo, &ClassExpandInfo::signal_sendMicStatus, this, &ClassRoomVideo::slot_sendMicStatus);
    connect(m_pExpandInfo, &ClassExpandInfo::signal_sendMicValue, this, &ClassRoomVideo::slot_sendMicValue);
    connect(m_pExpandInfo, &ClassExpandInfo::signal_shareWithQQ, this, &ClassRoomVideo::slot_shareWithQQ);
    connect(m_pExpandInfo, &ClassExpandInfo::signal_shareWithWeChat, this, &ClassRoomVideo::slot_shareWithWeChat);
    connect(m_pExpandInfo, &ClassExpandInfo::signal_shareWithSina, this, &ClassRoomVideo::slot_shareWithSina);
    connect(m_pExpandInfo, &ClassExpandInfo::signal_shareWithZoom, this, &ClassRoomVideo::slot_shareWithZoom);
    m_pExpandInfo->setWindowFlags(Qt::SubWindow);
}

ClassRoomVideo::~ClassRoomVideo() = default;

// Needs a box layout that already holds the pages at index 0, so that index 1 is the place right
// below them. With another kind of layout, or none, the cast gives null and the bar gets its
// height and visibility but no place.
void ClassRoomVideo::addExpandInfo()
{
    if (auto *box = qobject_cast<QBoxLayout *>(layout()))
        box->insertWidget(1, m_pExpandInfo);
    m_pExpandInfo->setFixedHeight(49);
    // Honours a setExpandInfoHidden call that came before the bar was laid out.
    m_pExpandInfo->setVisible(!m_bExpandInfoHidden);
}

// The wish is stored as well as applied, because full screen hides the bar too and must know on
// leaving whether to bring it back.
void ClassRoomVideo::setExpandInfoHidden(bool hide)
{
    m_bExpandInfoHidden = hide;
    m_pExpandInfo->setVisible(!hide);
}

// This and the setters after it carry state down to the bar, the opposite way to the slots further
// below, which carry the user's actions up.
void ClassRoomVideo::setFullScreenChecked(bool checked)
{
    if (m_pExpandInfo)
        m_pExpandInfo->setFullScreenChecked(checked);
}

void ClassRoomVideo::setFullScreenVisible(bool visible)
{
    if (m_pExpandInfo)
        m_pExpandInfo->setFullScreenVisible(visible);
}

void ClassRoomVideo::setClassRoomPlayQuality(const int &fps, const float &lossRate)
{
    if (m_pExpandInfo)
        m_pExpandInfo->setClassRoomPlayQuality(fps, lossRate);
}

void ClassRoomVideo::setClassRoomPlayerVolumeStatus(bool muted)
{
    if (m_pExpandInfo)
        m_pExpandInfo->setClassRoomPlayerVolumeStatus(muted);
}

void ClassRoomVideo::setClassRoomPlayerVolumeValue(const int &value)
{
    if (m_pExpandInfo)
        m_pExpandInfo->setClassRoomPlayerVolumeValue(value);
}

void ClassRoomVideo::setClassRoomMicVolumeStatus(bool muted)
{
    if (m_pExpandInfo)
        m_pExpandInfo->setClassRoomMicVolumeStatus(muted);
}

void ClassRoomVideo::setClassRoomMicVolumeValue(const int &value)
{
    if (m_pExpandInfo)
        m_pExpandInfo->setClassRoomMicVolumeValue(value);
}

void ClassRoomVideo::setSupervisionPhone(const QString &phone)
{
    if (m_pExpandInfo)
        m_pExpandInfo->setSupervisionPhone(phone);
}

// The base versions do nothing, so a subclass overrides just the actions it handles.
// ClassRoomLeftUI overrides all nine.
void ClassRoomVideo::slot_sendFullScreenStatus(bool)
{}
void ClassRoomVideo::slot_sendPlayerStatus(bool)
{}
void ClassRoomVideo::slot_sendPlayerValue(int)
{}
void ClassRoomVideo::slot_sendMicStatus(bool)
{}
void ClassRoomVideo::slot_sendMicValue(int)
{}
void ClassRoomVideo::slot_shareWithQQ()
{}
void ClassRoomVideo::slot_shareWithWeChat()
{}
void ClassRoomVideo::slot_shareWithSina()
{}
void ClassRoomVideo::slot_shareWithZoom()
{}

void ClassRoomVideo::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
}

// The order matters: setupUi creates the labels, the player and the layout that the following
// steps use. The owner is kept as a plain pointer and used later without a check, so it must not
// be null and must outlive the use of this widget.
ClassRoomLeftUI::ClassRoomLeftUI(ClassInterface *owner, QWidget *parent)
    : ClassRoomVideo(parent)
    , m_pInterface(owner)
{
    setupUi();
    // A plain QWidget subclass draws the background of its style sheet only with this attribute.
    setAttribute(Qt::WA_StyledBackground); // the dark stage of the skin

    // The video is drawn into the player's native window from other threads;
    // Qt must never paint over it.
    widget_studentPlay->installEventFilter(this);
    widget_studentPlay->setAttribute(Qt::WA_OpaquePaintEvent);
    widget_studentPlay->setUpdatesEnabled(false);

    // Both animations are only prepared here; setClassRoomLessonStatus starts and stops them.
    // Being children of this widget, they are deleted with it.
    m_pRefreshMovie = new QMovie(newPicture("kejiaz.gif"), QByteArray(), this);
    m_pLoadingMovie = new QMovie(newPicture("video_loading.gif"), QByteArray(), this);
    label_moiveF->setMovie(m_pRefreshMovie);
    label_2gif->setMovie(m_pLoadingMovie);

    // Must follow setupUi, since it looks for the vertical layout made there.
    addExpandInfo();

    // The button is in no layout: it floats over the pages, and resizeEvent keeps it at the right
    // edge.
    m_pHangButton = new QPushButton(this);
    m_pHangButton->setObjectName(QStringLiteral("pushButton_hang"));
    m_pHangButton->setFixedSize(17, 76);
    m_pHangButton->setIcon(QIcon(newPicture("left_collo.png")));
    m_pHangButton->setIconSize(m_pHangButton->size());
    m_pHangButton->setStyleSheet(
        QStringLiteral("border:none;color:rgba(255,255,255,255);background-color:rgba(100,100,100,100)"));
    m_pHangButton->setCursor(Qt::PointingHandCursor);
    connect(m_pHangButton, &QPushButton::clicked, this, &ClassRoomLeftUI::slot_HangButtonClicked);
    // Stays hidden until the pointer enters the video side; see enterEvent and leaveEvent.
    m_pHangButton->hide();

    connect(pushButton_moreClass, &QPushButton::clicked, this, &ClassRoomLeftUI::slot_MoreClass);
}

ClassRoomLeftUI::~ClassRoomLeftUI() = default;

// Builds two nested stacks whose page numbers setClassRoomLessonStatus uses directly. In the outer
// one, page 0 is the hint and page 1 the player; in the card's one, page 0 is the text with the
// button and page 1 the refresh animation. Changing the order of the addWidget calls changes what
// the states show.
void ClassRoomLeftUI::setupUi()
{
    setObjectName(QStringLiteral("class_room_left"));
    // The widget is not visible yet, so Qt holds the resize event back until it is shown. That
    // matters because resizeEvent uses the edge button, which does not exist at this point.
    resize(950, 659);
    auto *verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setContentsMargins(0, 0, 0, 0);
    verticalLayout->setSpacing(0);

    stackedWidget_playContent = new QStackedWidget(this);
    stackedWidget_playContent->setObjectName(QStringLiteral("stackedWidget_playContent"));
    verticalLayout->addWidget(stackedWidget_playContent);

    // Pages are created without a parent; the stack takes ownership when addWidget is called.
    page_classHint = new QWidget;
    page_classHint->setObjectName(QStringLiteral("page_classHint"));
    auto *hintPageLayout = new QGridLayout(page_classHint);
    hintPageLayout->setContentsMargins(0, 0, 0, 0);
    widget_classHint_content = new QWidget(page_classHint);
    widget_classHint_content->setObjectName(QStringLiteral("widget_classHint_content"));
    hintPageLayout->addWidget(widget_classHint_content, 0, 0);

    auto *contentLayout = new QGridLayout(widget_classHint_content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    // Rows 0 and 3 and columns 0 and 2 stay empty and share the spare room, which keeps the
    // animation in row 1 and the card in row 2 in the middle.
    contentLayout->setRowStretch(0, 1);
    contentLayout->setRowStretch(3, 1);
    contentLayout->setColumnStretch(0, 1);
    contentLayout->setColumnStretch(2, 1);
    // The text is a placeholder that the constructor replaces by setting a movie on the label.
    label_2gif = centredLabel(QStringLiteral("label_2gif"), QStringLiteral("gif"), widget_classHint_content);
    contentLayout->addWidget(label_2gif, 1, 1, Qt::AlignCenter);

    widget_3 = new QWidget(widget_classHint_content);
    widget_3->setObjectName(QStringLiteral("widget_3"));
    widget_3->setFixedSize(292, 350);
    contentLayout->addWidget(widget_3, 2, 1, Qt::AlignCenter);
    auto *cardLayout = new QVBoxLayout(widget_3);
    cardLayout->setContentsMargins(17, 17, 17, 0);
    cardLayout->setSpacing(0);
    label_hintImg = centredLabel(QStringLiteral("label_hintImg"), QString(), widget_3);
    // setClassHintImage reads this size back, so a course picture is scaled to 260 x 146; changing
    // it here is enough.
    label_hintImg->setFixedSize(260, 146);
    cardLayout->addWidget(label_hintImg);

    stackedWidget_hintContent = new QStackedWidget(widget_3);
    stackedWidget_hintContent->setObjectName(QStringLiteral("stackedWidget_hintContent"));
    stackedWidget_hintContent->setFixedWidth(260);
    // Of the card's 350 pixels, 17 go to the top margin and 146 to the picture, which leaves 187
    // for this stack, within its limits of 139 and 400.
    stackedWidget_hintContent->setMinimumHeight(139);
    stackedWidget_hintContent->setMaximumHeight(400);
    cardLayout->addWidget(stackedWidget_hintContent);

    page_classHintContent = new QWidget;
    page_classHintContent->setObjectName(QStringLiteral("page_classHintContent"));
    auto *textGrid = new QGridLayout(page_classHintContent);
    textGrid->setVerticalSpacing(20);
    // The card's column is 260 wide: the 242-pixel button and the 240-pixel
    // texts fit only without side margins.
    textGrid->setContentsMargins(0, 14, 0, 0);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(7);
    label_hintText =
        centredLabel(QStringLiteral("label_hintText"), QStringLiteral("课程直播未开始"), page_classHintContent);
    QFont hintFont(QStringLiteral("Microsoft YaHei UI"));
    label_hintText->setFont(hintFont);
    label_hintText->setMinimumWidth(240);
    label_hintText->setMaximumWidth(260);
    label = centredLabel(QStringLiteral("label"), QStringLiteral("去看看其它课程吧~"), page_classHintContent);
    label_nextClassTime = centredLabel(QStringLiteral("label_nextClassTime"), QStringLiteral("下一节直播课程时间为："),
                                       page_classHintContent);
    label_nextClassTime->setFont(hintFont);
    label_nextClassTime->setMinimumWidth(240);
    label_nextClassTime->setMaximumWidth(260);
    // The text comes from the caller and may be longer than the 260 pixels allowed, so it wraps
    // instead of being cut.
    label_nextClassTime->setWordWrap(true);
    texts->addWidget(label_hintText);
    texts->addWidget(label);
    texts->addWidget(label_nextClassTime);
    textGrid->addLayout(texts, 0, 0, Qt::AlignHCenter);
    pushButton_moreClass = new QPushButton(QStringLiteral("发现更多课程"), page_classHintContent);
    pushButton_moreClass->setObjectName(QStringLiteral("pushButton_moreClass"));
    pushButton_moreClass->setFixedSize(242, 44);
    pushButton_moreClass->setFont(QFont(QStringLiteral("微软雅黑"), 10));
    pushButton_moreClass->setCursor(Qt::PointingHandCursor);
    textGrid->addWidget(pushButton_moreClass, 1, 0, Qt::AlignHCenter);
    // The empty row 2 takes the spare height and holds the texts and the button at the top.
    textGrid->setRowStretch(2, 1);
    stackedWidget_hintContent->addWidget(page_classHintContent);

    page_errorUpdate = new QWidget;
    page_errorUpdate->setObjectName(QStringLiteral("page_errorUpdate"));
    auto *refreshColumn = new QVBoxLayout(page_errorUpdate);
    refreshColumn->setSpacing(10);
    // This stretch and the one at the end centre the animation and its text vertically.
    refreshColumn->addStretch();
    label_moiveF = centredLabel(QStringLiteral("label_moiveF"), QString(), page_errorUpdate);
    label_moiveF->setFixedSize(42, 42);
    refreshColumn->addWidget(label_moiveF, 0, Qt::AlignHCenter);
    label_6 = centredLabel(QStringLiteral("label_6"), QStringLiteral("刷新中，请稍后"), page_errorUpdate);
    refreshColumn->addWidget(label_6, 0, Qt::AlignHCenter);
    refreshColumn->addStretch();
    stackedWidget_hintContent->addWidget(page_errorUpdate);
    stackedWidget_playContent->addWidget(page_classHint);

    page_studentPlay = new QWidget;
    page_studentPlay->setObjectName(QStringLiteral("page_studentPlay"));
    auto *playLayout = new QGridLayout(page_studentPlay);
    playLayout->setContentsMargins(0, 0, 0, 0);
    widget_studentPlay = new PlayerSurface(page_studentPlay);
    widget_studentPlay->setObjectName(QStringLiteral("widget_studentPlay"));
    // No minimum height of its own: the player takes the room the window
    // gives it, so the picture, letterboxed into the player, is seen whole.
    // A taller player reached under the control bar and past the window.
    playLayout->addWidget(widget_studentPlay, 0, 0);
    stackedWidget_playContent->addWidget(page_studentPlay);

    stackedWidget_playContent->setCurrentIndex(0);
    // The card starts on the refresh page, but its animation stands still until the state
    // COURSE_REFRESHING is set.
    stackedWidget_hintContent->setCurrentIndex(1);
}

namespace {

// The lesson states in which the video side still shows the class's picture
// or its way back to it; any other takes the picture away, and full screen
// with it.
bool keepsFullScreen(YBClassRoomHelp::CLASSROOMHINTCOURSE status)
{
    return status == YBClassRoomHelp::COURSE_PLAYING || status == YBClassRoomHelp::COURSE_POOR_NETWORK ||
           status == YBClassRoomHelp::COURSE_LOADING || status == YBClassRoomHelp::COURSE_REFRESHING;
}

} // namespace

// First resets everything the states share, then lets the case switch on what it needs, so no
// state depends on how the one before it left the widgets. The exception is the outer page: only
// the absent, out-of-hours and playing cases choose it, and the others keep the current one. A
// loading state after playing therefore stays on the player page.
void ClassRoomLeftUI::setClassRoomLessonStatus(YBClassRoomHelp::CLASSROOMHINTCOURSE status)
{
    // Must run before the pages change. In full screen COURSE_LOADING passes and full screen
    // stays, while COURSE_PLAY_FAILED leaves it.
    if (m_bFullScreen && !keepsFullScreen(status))
        slot_sendFullScreenStatus(false);
    m_pRefreshMovie->stop();
    m_pLoadingMovie->stop();
    label_2gif->hide();
    label->hide();
    widget_3->show();
    // The tip is created at the first poor-network state, so until then there is nothing to hide.
    if (m_pVideoTips != nullptr)
        m_pVideoTips->hide();
    // The bar's full-screen button is offered in the playing state alone; that case turns it on
    // again.
    setFullScreenVisible(false);

    switch (status) {
    // Both states show the same card and differ in the headline only.
    case YBClassRoomHelp::COURSE_TEACHER_ABSENT:
    case YBClassRoomHelp::COURSE_NOT_IN_CLASS_TIME:
        stackedWidget_playContent->setCurrentIndex(0);
        stackedWidget_hintContent->setCurrentIndex(0);
        label_hintText->setText(status == YBClassRoomHelp::COURSE_TEACHER_ABSENT ? tr("老师不在教室")
                                                                                 : tr("不在开课时间"));
        label->show();
        pushButton_moreClass->setText(tr("发现更多课程"));
        break;
    case YBClassRoomHelp::COURSE_PLAYING:
        stackedWidget_playContent->setCurrentIndex(1);
        setFullScreenVisible(true);
        break;
    case YBClassRoomHelp::COURSE_PLAY_FAILED:
        stackedWidget_hintContent->setCurrentIndex(0);
        label_hintText->setText(tr("播放失败，请退出教室重试！"));
        pushButton_moreClass->setText(tr("发现更多课程"));
        break;
    case YBClassRoomHelp::COURSE_POOR_NETWORK:
        if (m_pVideoTips == nullptr) {
            m_pVideoTips = new VideoTips(this);
            connect(m_pVideoTips, &VideoTips::signal_flashClicked, this, &ClassRoomLeftUI::slot_FromNetHint_Refresh);
        }
        // The tip is in no layout, so it is centred by hand. In an area of 950 x 659, a tip of 300
        // x 100 would go to (325, 279).
        m_pVideoTips->move((width() - m_pVideoTips->width()) / 2, (height() - m_pVideoTips->height()) / 2);
        // Brings the tip above the pages, which are its siblings.
        m_pVideoTips->raise();
        m_pVideoTips->show();
        widget_3->hide();
        break;
    case YBClassRoomHelp::COURSE_LOADING:
        label_2gif->show();
        widget_3->hide();
        m_pLoadingMovie->start();
        break;
    case YBClassRoomHelp::COURSE_REFRESHING:
        stackedWidget_hintContent->setCurrentIndex(1);
        m_pRefreshMovie->start();
        break;
    // Any other state gets just the reset above: no animation, no tip, no full-screen button.
    default:
        break;
    }
}

// winId() creates the native window if there is none yet, so this works before the first show.
// Call it on the GUI thread, as with any widget.
void *ClassRoomLeftUI::getChatRoomPlayerWinID()
{
    return reinterpret_cast<void *>(widget_studentPlay->winId());
}

// Replaces the whole label, including the default lead-in, so the caller must pass the complete
// sentence.
void ClassRoomLeftUI::setClassRoomNextChapterTimer(const QString &text)
{
    label_nextClassTime->setText(text);
}

// For a 260 x 146 label the limit is 1040 x 584. A 1920 x 1080 picture goes to 1040 x 584 and then
// to 260 x 146; an 800 x 450 one goes there directly. One side over the limit is enough for the
// extra step. The aspect ratio is not kept, so the result fills the label exactly.
QPixmap ClassRoomLeftUI::scaledHintImage(const QPixmap &picture, int w, int h)
{
    if (picture.isNull())
        return picture;
    QPixmap step = picture;
    if (picture.width() > 4 * w || picture.height() > 4 * h)
        step = picture.scaled(4 * w, 4 * h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return step.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

void ClassRoomLeftUI::setClassHintImage(QPixmap &picture)
{
    // A null picture leaves both the label and the caller's pixmap as they were.
    if (picture.isNull())
        return;
    picture = scaledHintImage(picture, label_hintImg->width(), label_hintImg->height());
    label_hintImg->setPixmap(picture);
}

// The player never leaves the classroom window: turned into a window of its
// own, its native window would be re-parented to the desktop and back, which
// a window manager keeps as its own window, leaving the picture outside the
// classroom. Full screen is the classroom window itself, showing the video
// side alone, so the renderer's window stays where it is.
void ClassRoomLeftUI::slot_sendFullScreenStatus(bool status)
{
    const bool changed = m_bFullScreen != status;
    // Set before the signal goes out, so a receiver asking isFullScreen() gets the new value, and
    // a nested call with the same value finds no change and does not emit again.
    m_bFullScreen = status;
    if (changed) {
        // Leaving full screen brings the bar back only if the owner has not hidden it with
        // setExpandInfoHidden.
        expandInfo()->setVisible(!status && !isExpandInfoHidden());
        // The pointer may be inside already, and enterEvent only keeps the button from appearing
        // later.
        if (status)
            m_pHangButton->hide();
        emit signal_fullScreenChanged(status);
        // The window may have refused full screen (a box is open), so its
        // answer counts from here on. In full screen the player has the keys.
        if (m_bFullScreen)
            widget_studentPlay->setFocus(Qt::OtherFocusReason);
    }
    // Runs even without a change, and reads the member, not the argument. If a receiver of
    // signal_fullScreenChanged(true) calls this slot with false, the member is false again here
    // and the bar's button ends up unchecked.
    setFullScreenChecked(m_bFullScreen);
}

// This slot and the following ones hand the bar's actions to the ClassInterface and keep no state
// here.
void ClassRoomLeftUI::slot_sendPlayerStatus(bool status)
{
    emit m_pInterface->signal_ClassRoom_SetPlayerVStatus(status);
}

void ClassRoomLeftUI::slot_sendPlayerValue(int value)
{
    emit m_pInterface->signal_ClassRoom_SetPlayerVolume(value);
}

void ClassRoomLeftUI::slot_sendMicStatus(bool status)
{
    emit m_pInterface->signal_ClassRoom_SetMicVStatus(status);
}

void ClassRoomLeftUI::slot_sendMicValue(int value)
{
    emit m_pInterface->signal_ClassRoom_SetMicVolume(value);
}

void ClassRoomLeftUI::slot_shareWithQQ()
{
    m_pInterface->doShareWithQQ();
}

void ClassRoomLeftUI::slot_shareWithWeChat()
{
    m_pInterface->doShareWithWeChat();
}

void ClassRoomLeftUI::slot_shareWithSina()
{
    m_pInterface->doShareWithSina();
}

void ClassRoomLeftUI::slot_shareWithZoom()
{
    m_pInterface->doShareWithZoom();
}

void ClassRoomLeftUI::slot_FromNetHint_Refresh()
{
    // The state is set before the request, so a new state reported during the emit is not
    // overwritten by the refresh page.
    setClassRoomLessonStatus(YBClassRoomHelp::COURSE_REFRESHING);
    emit m_pInterface->signal_ClassRoom_RefreshTXPlayer();
}

void ClassRoomLeftUI::slot_MoreClass()
{
    // The host is read at each click, so the current configuration is used.
    const QString host = ClientConfig::instance().webHost();
    QDesktopServices::openUrl(QUrl(QStringLiteral("https://%1/course/list").arg(host)));
}

void ClassRoomLeftUI::slot_HangButtonClicked()
{
    // The flag changes before the signal, so isChatShown() already agrees with the argument. It
    // starts true, matching the icon set in the constructor; the first click sends false and shows
    // left_expand.png.
    m_bShowChat = !m_bShowChat;
    emit singal_showRightChat(m_bShowChat);
    m_pHangButton->setIcon(QIcon(newPicture(m_bShowChat ? "left_collo.png" : "left_expand.png")));
}

// Watches the player widget only, where the constructor installed it. Nothing is consumed: each
// event goes on to the player after the reaction here.
bool ClassRoomLeftUI::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == widget_studentPlay) {
        // The key arrives only while the player has the focus, which is why entering full screen
        // gives it the focus. Outside full screen Escape does nothing here.
        if (event->type() == QEvent::KeyRelease && m_bFullScreen &&
            static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
            slot_sendFullScreenStatus(false);
        } else if (event->type() == QEvent::MouseButtonDblClick) {
            slot_sendFullScreenStatus(!m_bFullScreen);
        } else if (event->type() == QEvent::MouseButtonPress && m_bFullScreen) {
            // A click on the picture takes the keys back from a hidden part.
            widget_studentPlay->setFocus(Qt::MouseFocusReason);
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ClassRoomLeftUI::enterEvent(QEvent *event)
{
    // Full screen shows the picture alone.
    if (!m_bFullScreen) {
        m_pHangButton->show();
        // The button overlaps the pages and must lie above them to be seen and clicked.
        m_pHangButton->raise();
    }
    ClassRoomVideo::enterEvent(event);
}

void ClassRoomLeftUI::leaveEvent(QEvent *event)
{
    // Moving onto a child widget is not leaving its parent in Qt, so the button stays while the
    // pointer is on it.
    m_pHangButton->hide();
    ClassRoomVideo::leaveEvent(event);
}

void ClassRoomLeftUI::resizeEvent(QResizeEvent *event)
{
    // At 950 x 659 the 17 x 76 button goes to (933, 291), flush with the right edge and vertically
    // centred.
    m_pHangButton->move(width() - m_pHangButton->width(), (height() - m_pHangButton->height()) / 2);
    event->accept();
}
