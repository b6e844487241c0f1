/*
 * Runs the main page of a classroom client: two course lists, a chapter tree, friend and session
 * lists, the settings panel and short error messages. The lists sit in stacked widgets, and a
 * state number picks the page to show; a loading page comes with a movie and a timer, so an answer
 * that stays away ends on an error page. Button slots mostly change the look and emit a signal,
 * and results come back through the model and state setters. The constructor must run setupUi
 * before the init steps, since they all reach into ui. eventFilter ties resizing and hovering of
 * the views to the card grid and the scroll bars, using the shared m_scale.
 */
#include "lesson_widget_ui.h"

#include "frame/home_frame_ui.h"

#include "app_code.h"
#include "courselist_item_mode.h"
#include "friend_list_model.h"
#include "lesson_widget_form.h"
#include "modify_remark.h"
#include "personal_data.h"
#include "personnel_menu_form.h"
#include "session_list_mode.h"
#include "set_window.h"
#include "text_room.h"
#include "tree_model.h"

#include <widget_kit/auto_resize.h>
#include <widget_kit/base_line_edit.h>
#include <widget_kit/base_round_label.h>
#include <widget_kit/page_animations.h>
#include <widget_kit/screen_sized.h>
#include <widget_kit/skin_handle.h>
#include <widget_kit/window_fit.h>

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListView>
#include <QMovie>
#include <QNetworkAccessManager>
#include <QPixmap>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QTreeView>
#include <QWheelEvent>

#include <cmath>
#include <initializer_list>
#include <utility>

namespace {

// Longest time a loading page stays up before its timeout slot turns it into the error page. It
// applies to courses and chapters, and to friends and sessions on each load after the first.
constexpr int kLoadingTimeoutMs = 10000;
// The contact lists' first load may take longer: they wait for the IM login.
constexpr int kFirstContactTimeoutMs = 18000;
// Counted from the latest message: showErrorToast restarts the timer, so a second text gets the
// full three seconds as well.
constexpr int kToastMs = 3000;

// The paths are relative to the working directory of the process, so the movies load only if it
// was started where ./resources can be found. One name holds full-width brackets, which is why
// initMovies decodes the paths with fromUtf8.
const char kLoadingGif[] = "./resources/ui/skin/MainForm/MainFormLoading.gif";
const char kSpinnerGif[] = "./resources/ui/skin/MainForm/xuanzhuan（MianForm）.gif";
const char kLivingGif[] = "./resources/ui/skin/MainForm/LivingAnimation.gif";
const char kNoneCourseGif[] = "./resources/ui/skin/MainForm/NoneCourse.gif";
const char kErrorGif[] = "./resources/ui/skin/MainForm/MianFormError.gif";

// Cuts off the fraction and does not round: 26 * 1.25 = 32.5 becomes 32. Sizes that must add up
// exactly have to be derived from the cut values, as the margins in scaleTopBar are.
int scaledInt(double value)
{
    return static_cast<int>(value);
}

// Can be called without looking at the movie's state first: starting a running movie changes
// nothing, so the animation does not jump back to its first frame.
void setRunning(QMovie *movie, bool running)
{
    if (running)
        movie->start();
    else
        movie->stop();
}

} // namespace

// The order matters. setupUi creates the widgets, initMovies hands movies to their labels,
// initGeneral builds the panels and timers that the slots use, and initListViews adds the
// delegates. initScale comes last and sizes what the earlier steps have built.
LessonWidgetUi::LessonWidgetUi(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::LessonWidgetUi)
{
    // m_scale is needed early because the course views' resize events, filtered once initListViews
    // has run, compute the card grid from it. initScale later overwrites it with the value from
    // getScreenDpi.
    AutoResize::GetInstance()->getScreenScale(m_scale);
    ui->setupUi(this);
    setStyleSheet(SkinHandle::getInstance()->LoadingStyleSheet(QStringLiteral("lesson_window")));
    initMovies();
    initGeneral();
    initConnections();
    setFocusPolicy(Qt::NoFocus);
    ui->label_personalIcon->setFocusPolicy(Qt::NoFocus);
    initListViews();
    initScale();
}

// The flag goes up first, so that eventFilter leaves out its work on the personal panel, the
// course grids and the elided texts from here on. The icon manager is cut off from this object
// before deleteLater, because it lives on until the event loop deletes it and could still emit
// signals until then.
LessonWidgetUi::~LessonWidgetUi()
{
    m_bDestroying = true;
    if (m_pIconManager) {
        disconnect(m_pIconManager, nullptr, this, nullptr);
        m_pIconManager->deleteLater();
        m_pIconManager = nullptr;
    }
}

void LessonWidgetUi::initMovies()
{
    // The page is the parent of each movie and deletes it; the label only shows it. One label
    // holds one movie, so switching between loading, empty and error means changing the stack
    // page, not the movie.
    const auto movie = [this](const char *path, QLabel *label) {
        auto *result = new QMovie(QString::fromUtf8(path), QByteArray(), this);
        label->setMovie(result);
        label->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        return result;
    };
    m_pCourseLoadingMovie = movie(kLoadingGif, ui->lb_CourseMovie);
    m_pChapterLoadingMovie = movie(kLoadingGif, ui->lb_ChapterMovie);
    m_pFriendLoadingMovie = movie(kSpinnerGif, ui->lb_FriendMovie);
    m_pSessionLoadingMovie = movie(kSpinnerGif, ui->lb_SessionMovie);
    m_pLivingMovie = movie(kLivingGif, ui->label_movie);
    m_pNoneCourseMovie = movie(kNoneCourseGif, ui->label_noneCourse);
    m_pCourseErrorMovie = movie(kErrorGif, ui->label_classError);
    m_pChapterErrorMovie = movie(kErrorGif, ui->label_chapterError);
    // The friend and session stacks open on their loading page in initGeneral, so their movies
    // must run already. The course movies stay still until applyCourseState picks one of them.
    m_pChapterLoadingMovie->start();
    m_pFriendLoadingMovie->start();
    m_pSessionLoadingMovie->start();
}

// Builds the helper windows as hidden children, sets the first page of each stack and wires
// timers, tree and settings window. It needs the movies from initMovies, since the timeout slots
// connected here stop and query them.
void LessonWidgetUi::initGeneral()
{
    setAttribute(Qt::WA_MouseTracking, false);
    ui->tabWidget->tabBar()->setCursor(Qt::PointingHandCursor);

    m_pModifyRemark = new ModifyRemark(QString(), this);
    connect(m_pModifyRemark, &ModifyRemark::signal_sendRemark, this, &LessonWidgetUi::slot_GetRemark);
    m_pModifyRemark->hide();
    ui->comboBox->setFocusPolicy(Qt::NoFocus);

    ui->stackedWidget->setCurrentIndex(0);
    connect(ui->stackedWidget, &TranStackedWidget::signal_RotateStackedWidget_Finished, this,
            &LessonWidgetUi::slot_Animation_Finish);

    // Page 4 is the one applyCourseState uses for a filled public list. It needs no movie and no
    // timer, so nothing can time out before the first course state is set.
    ui->courseStackedWidget->setCurrentIndex(4);
    ui->chapterStackedWidget->setCurrentIndex(3); // out of range: the form's page stays
    ui->friendStackWidget->setCurrentIndex(0);
    // In both contact stacks index 3 is the loading page, while 0 to 2 are the results that
    // setFriendState and setSessionState accept. Index 2 is also where a timeout ends.
    ui->friendListStackedWidget->setCurrentIndex(3);
    ui->SessionStackedWidget->setCurrentIndex(3);

    ui->sessionListView->installEventFilter(this);
    // The page filters its own events too: eventFilter stops Escape, Return and Enter there before
    // they can travel on to a parent window.
    installEventFilter(this);
    ui->lb_nick->installEventFilter(this);
    ui->widget_3->installEventFilter(this);

    m_pAppCode = new AppCode(this);
    m_pAppCode->hide();

    // These timers repeat, as QTimer does by default. That is why each timeout slot stops its own
    // timer first; otherwise the slot would run again after every interval.
    m_pCourseTimer = new QTimer(this);
    m_pChapterTimer = new QTimer(this);
    m_pFriendTimer = new QTimer(this);
    m_pSessionTimer = new QTimer(this);
    connect(m_pCourseTimer, &QTimer::timeout, this, &LessonWidgetUi::slot_Stu_timeOut);
    connect(m_pChapterTimer, &QTimer::timeout, this, &LessonWidgetUi::slot_Cha_timeOut);
    connect(m_pFriendTimer, &QTimer::timeout, this, &LessonWidgetUi::slot_Fri_timeOut);
    connect(m_pSessionTimer, &QTimer::timeout, this, &LessonWidgetUi::slot_Ses_timeOut);
    // Started directly and not through showFriendLoading and showSessionLoading, because those
    // would set the shorter limit. A later call of either one restarts its timer with that shorter
    // limit.
    m_pFriendTimer->start(kFirstContactTimeoutMs);
    m_pSessionTimer->start(kFirstContactTimeoutMs);

    // The panel's signals are connected straight to signals of this page, so whoever owns the page
    // can listen here without knowing the panel.
    m_pPersonalData = new PersonalData(this);
    connect(m_pPersonalData, &PersonalData::signal_PersonalData_RefreshNick, this,
            &LessonWidgetUi::signal_LessonWidgetUi_PersonalData_RefreshNick);
    connect(m_pPersonalData, &PersonalData::signal_PersonalData_Cancellation, this,
            &LessonWidgetUi::signal_LessonWidgetUi_PersonalData_LogOff);
    connect(m_pPersonalData, &PersonalData::signal_PersonalData_ChangedPerson, this,
            &LessonWidgetUi::signal_LessonWidgetUi_PersonalData_ChanglePersonData);
    m_pPersonalData->hide();

    ui->pb_close->hide();
    ui->pb_search->show();

    setWindowIcon(QIcon(SkinHandle::getInstance()->GetIconPath()));
    setWindowTitle(QStringLiteral("Lumora课堂"));
    // Without a native title bar, the page's own buttons have to offer minimising, maximising and
    // closing; see slot_showMin, slot_showMax and slot_close.
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);

    // wheelEvent moves the scroll bars by a number of pixels. That holds only in per-pixel mode;
    // in per-item mode a bar value counts rows, and one wheel step would skip many of them.
    ui->sessionListView->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    ui->sessionListView->verticalScrollBar()->setSingleStep(16);

    // The delegate, not the view, reports expanding, entering a classroom and playing a video, so
    // it needs both the view from setView and the connections below. Mouse tracking gives the view
    // move events with no button held.
    auto *treeDelegate = new ItemDelegate(this);
    m_pTreeModel = new TreeModel(this);
    QTreeView *tree = ui->treeView;
    tree->setHeaderHidden(true);
    tree->setAnimated(true);
    tree->setMouseTracking(true);
    tree->setExpandsOnDoubleClick(true);
    tree->setContextMenuPolicy(Qt::CustomContextMenu);
    tree->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    tree->setModel(m_pTreeModel);
    tree->setItemDelegate(treeDelegate);
    treeDelegate->setView(tree);
    tree->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    tree->verticalScrollBar()->setSingleStep(16);
    connect(treeDelegate, &ItemDelegate::expanded, this, &LessonWidgetUi::slot_expandTreeView);
    connect(treeDelegate, &ItemDelegate::signal_ItemDelegate_enterClassRoom, this,
            &LessonWidgetUi::slot_EnterClassRoom);
    connect(treeDelegate, &ItemDelegate::signal_ItemDelegate_playVideo, this, &LessonWidgetUi::slot_PlayVideo);

    ui->le_content->setPlaceholderText(tr("搜索"));

    m_pErrorPrompt = new JoinClassRoomErrorPrompt(this);
    m_pErrorPrompt->hide();
    m_pErrorTimer = new QTimer(this);
    connect(m_pErrorTimer, &QTimer::timeout, this, &LessonWidgetUi::slot_JoinClass_timeOut);

    // Covers the page below the top bar while the settings are open. A press on it arrives in
    // slot_LessonWidgetUi_Press and closes them again.
    m_pModalityWindow = new setModalityWindow(this);
    connect(m_pModalityWindow, &setModalityWindow::signal_SetWindow_Press, this,
            &LessonWidgetUi::slot_LessonWidgetUi_Press);
    m_pModalityWindow->hide();

    m_pSetWindow = new SetWindow(this);
    // Bound once to the window's pos property and reused for both directions: slot_ShowMenu only
    // swaps the start and end values, which is why it must stop a running slide first.
    m_pSetWindowAnimation = new QPropertyAnimation(m_pSetWindow, "pos", this);
    m_pSetWindow->hide();
    connect(m_pSetWindow, &SetWindow::signal_SetWindow_requestLatestVer, this,
            &LessonWidgetUi::signal_LessonWidgetUi_requestLatestVer);
    connect(m_pSetWindow, &SetWindow::signal_SetWindow_requestUpdate, this,
            &LessonWidgetUi::signal_LessonWidgetUi_requestUpdate);
    connect(m_pSetWindow, &SetWindow::signal_SetWindow_Mic, this, &LessonWidgetUi::signal_LessonWidgetUi_mic);
    connect(m_pSetWindow, &SetWindow::signal_SetWindow_Play, this, &LessonWidgetUi::signal_LessonWidgetUi_play);
    connect(m_pSetWindow, &SetWindow::signal_feedback_ok, this, &LessonWidgetUi::signal_LessonWidgetUi_SendFeedback);
    connect(m_pSetWindow, &SetWindow::signal_setwindow_contactUs, this, &LessonWidgetUi::slot_contactUs);
    connect(m_pSetWindow, &SetWindow::signal_setwindow_helper, this, &LessonWidgetUi::slot_helper);

    // Starts in the mode of the user's own courses: no search row, and the two mode buttons set to
    // match. slot_StudentCurriculum and slot_SearchCurriculum later change the bar and the buttons
    // together.
    hidePublicSearchBar();
    ui->pb_student->setChecked(true);
    ui->btnPublicCourse->setChecked(false);
}

void LessonWidgetUi::initConnections()
{
    using L = LessonWidgetUi;
    connect(ui->lb_app, &AppLabel::signal_showApp, this, &L::slot_ShowApp);
    connect(ui->lb_app, &AppLabel::signal_hideApp, this, &L::slot_hideApp);
    connect(ui->pb_setting, &QPushButton::clicked, this, &L::slot_ShowMenu);
    connect(ui->pb_min, &QPushButton::clicked, this, &L::slot_showMin);
    // clicked hands the new check state to slot_showMax. It comes from clicks and not from
    // setChecked, so setMaxState can adjust the box without asking for another change of the
    // window.
    connect(ui->pb_max, &QCheckBox::clicked, this, &L::slot_showMax);
    connect(ui->pb_mainClose, &QPushButton::clicked, this, &L::slot_close);
    connect(ui->pb_gotoCousrse, &QPushButton::clicked, this, &L::slot_gotoCourse);
    connect(ui->pb_refresh, &QPushButton::clicked, this, &L::slot_Refresh);
    connect(ui->pb_startRefresh, &QPushButton::clicked, this, &L::slot_Refresh);
    connect(ui->pb_return, &QPushButton::clicked, this, &L::slot_Return);
    connect(ui->pb_refreshChapter, &QPushButton::clicked, this, &L::slot_RefreshChapter);
    connect(ui->pb_refreshChapter_2, &QPushButton::clicked, this, &L::slot_RefreshChapter);
    connect(ui->DetailEnterClass, &QPushButton::clicked, this, &L::slot_DetailEnterClass);
    connect(ui->le_content, &QLineEdit::textChanged, this, &L::slot_SearchFriend);
    connect(ui->pb_close, &QPushButton::clicked, this, &L::slot_CloseSearch);
    connect(ui->label_personalIcon, &BaseRoundLabel::clicked, this, &L::slot_ShowSelfData);
    connect(ui->pb_mainPage, &QPushButton::clicked, this, &L::slot_ShowMainPage);
    connect(ui->pb_refreshFriend, &QPushButton::clicked, this, &L::slot_refreshFriend);
    connect(ui->pb_refreshSession, &QPushButton::clicked, this, &L::slot_refreshSession);
    connect(ui->btnPublicCourse, &QPushButton::clicked, this, &L::slot_SearchCurriculum);
    connect(ui->pb_student, &QPushButton::clicked, this, &L::slot_StudentCurriculum);
    connect(ui->btnSearchPub, &QPushButton::clicked, this, &L::slot_SearchPublicCourse);
    connect(ui->btnReset, &QPushButton::clicked, this, &L::slot_ResetPublicCourse);
}

// Gives each list its delegate, its clicks and its scrolling. The course views also get the event
// filter that sets their grid on a resize, so the models can be attached later without touching
// the layout.
void LessonWidgetUi::initListViews()
{
    const auto perPixel = [](QAbstractItemView *view) {
        view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        view->verticalScrollBar()->setSingleStep(16);
    };
    m_pCourseDelegate = new CourseDelegate(this);
    ui->listView_sCourse->setItemDelegate(m_pCourseDelegate);
    m_pCourseDelegate->setView(ui->listView_sCourse);
    connect(ui->listView_sCourse, &QListView::pressed, this, &LessonWidgetUi::slot_sCourseListDo);
    connect(m_pCourseDelegate, &CourseDelegate::deleteItem, this, &LessonWidgetUi::slot_sCourseDelete);
    m_pPublicCourseDelegate = new CourseDelegate(this);
    // Only the user's own courses can be removed: the public delegate hides its delete control,
    // and its deleteItem signal is not connected. Pressing a card leads to the same slot from both
    // lists.
    m_pPublicCourseDelegate->hideDelete = true;
    ui->listView_pCourse->setItemDelegate(m_pPublicCourseDelegate);
    m_pPublicCourseDelegate->setView(ui->listView_pCourse);
    connect(ui->listView_pCourse, &QListView::pressed, this, &LessonWidgetUi::slot_sCourseListDo);
    for (QListView *view : {ui->listView_sCourse, ui->listView_pCourse}) {
        perPixel(view);
        view->installEventFilter(this);
        view->setMouseTracking(true);
    }

    m_pFriendDelegate = new FriendItemDelegate(this);
    m_pSearchDelegate = new FriendItemDelegate(this);
    ui->listView_friend->setItemDelegate(m_pFriendDelegate);
    ui->listView_search->setItemDelegate(m_pSearchDelegate);
    connect(ui->listView_friend, &QListView::pressed, this, &LessonWidgetUi::slot_friendListDo);
    connect(ui->listView_search, &QListView::pressed, this, &LessonWidgetUi::slot_SeaFriCourseListDo);
    // The friend list and the search results react alike to a double click, while single presses
    // go to separate slots.
    for (FriendItemDelegate *delegate : {m_pFriendDelegate, m_pSearchDelegate})
        connect(delegate, &FriendItemDelegate::signal_FriendItemDelegate_DdClicked, this,
                &LessonWidgetUi::slot_friendDbClicked);
    for (QListView *view : {ui->listView_friend, ui->listView_search}) {
        perPixel(view);
        view->installEventFilter(this);
    }

    // The slim bar from the start: the grids leave room for exactly that
    // much beside their cards.
    for (QListView *view :
         {ui->listView_sCourse, ui->listView_pCourse, ui->listView_friend, ui->listView_search, ui->sessionListView})
        setScrollBarVisible(view, false);

    m_pSessionDelegate = new SessionItemDelegate(this);
    ui->sessionListView->setItemDelegate(m_pSessionDelegate);
    connect(ui->sessionListView, &QListView::pressed, this, &LessonWidgetUi::slot_SessionListDo);
    connect(m_pSessionDelegate, &SessionItemDelegate::signal_SessionItemDelegate_DoubelClick, this,
            &LessonWidgetUi::slot_SessionDbClicked);
    connect(m_pSessionDelegate, &SessionItemDelegate::signal_SessionItemDelegate_DeleteSessionItem, this,
            &LessonWidgetUi::slot_DeleteSessionItem);
    m_pMenuForm = nullptr;
}

// The course detail's rows hold texts in points: the page is as much wider as
// the screen's DPI enlarges them more than its scale (it keeps its scaled
// height, which a laptop's screen has room for). A screen that cannot hold
// those sizes in the home window with its shadow (1920 x 1080 at 168 DPI asks
// for 1120 px of height) gets the page as large as it holds, so that the
// window's title bar and the bottom of both lists stay on it.
QSize LessonWidgetUi::sizeForScreen(float scale, qreal logicalDpi, const QSize &available, const QSize &frame,
                                    int shadow)
{
    // The two sides grow by different factors: the height by the scale alone (640 * 1.25 = 800),
    // the width by the factor for texts in points.
    const QSize design(scaledInt(880 * factorForPointText(scale, logicalDpi)), scaledInt(640 * scale));
    // With no usable screen area there is nothing to fit into, so the design size is returned
    // unchanged.
    if (available.isEmpty())
        return design;
    // The screen has to hold the whole window, so the frame is added before fitting. It is taken
    // off again because the caller resizes only the page inside that frame.
    return window_fit::sizeOnScreen(design + frame, available, shadow) - frame;
}

// Derives the fixed sizes and size-dependent style sheets from one scale. The base sheet loaded in
// the constructor stays; the sheets here are set on single widgets and win over it there.
void LessonWidgetUi::initScale()
{
    float scale = 1.0f;
    DPIRatio ratio = DPI_100;
    AutoResize::GetInstance()->getScreenDpi(scale, ratio);
    m_scale = scale;

    QString comboSheet = QStringLiteral(
        "QComboBox#comboBox{border: 1px solid #e1e3e4;border-radius: 3px;padding: 1px 2px 1px 2px;min-width: "
        "224px;font-size:12px;font-family: '微软雅黑';color: #55595c;}QComboBox QAbstractItemView::item{font-size:"
        "10px;font-family: '微软雅黑';min-height:24px;}");
    // Both values are capped so that the box still fits its row. At 1.25 it becomes 287 x 32 with
    // a 15 px font; at 1.5 the height would be 39 but stays at 35, and the font reaches its limit
    // of 18.
    if (scale > 1.0f) {
        ui->comboBox->setFixedSize(scaledInt(230 * scale), scaledInt(std::min(35.0, 26.0 * scale)));
        // Replaces each "12" in the sheet, not just the font size. At present the font size is the
        // only place where these digits stand together, so a new value such as 120px would be
        // changed with it.
        comboSheet.replace(QStringLiteral("12"), QString::number(std::min(18.0, 12.0 * scale), 'g', 6));
    }
    ui->comboBox->setStyleSheet(comboSheet);

    // Without a primary screen the page is sized for 96 DPI, which is 100 %.
    const QScreen *primary = QGuiApplication::primaryScreen();
    const QSize size = sizeForScreen(scale, primary != nullptr ? primary->logicalDotsPerInch() : 96.0,
                                     window_fit::availableArea(this).size(), HomeFrameUI::frameAroundPage(),
                                     HomeFrameUI::shadowOutside());
    resize(size);
    // The computed size is also the lower limit, so the window can grow but cannot squeeze the
    // lists below the size the layout was worked out for.
    setMinimumSize(size);

    // The detail page's top row holds its buttons at their full 38 px height.
    ui->widget->setFixedHeight(byScreenScale(40));
    // The course header's title, time and teacher lines grow with the
    // screen's fonts; a header of 134 px cut them top and bottom above 100 %.
    ui->widget_3->setFixedHeight(byTextScale(134));
    // The session list's error text and its button are sized in points.
    ui->label_47->setMinimumWidth(byTextScale(130));
    ui->pb_refreshSession->setFixedWidth(byTextScale(88));
    ui->tabWidget->setFixedWidth(scaledInt(290 * scale));
    const QString pictures = QStringLiteral("./resources/ui/skin/MainForm/");
    // Builds the rules for one tab: the picture at rest, under the mouse or selected, and pressed.
    // All three values go into a single arg call, so a percent sign in one of them would not be
    // taken for another placeholder.
    const auto tabPictures = [&pictures](const QString &tab, const QString &prefix) {
        return QStringLiteral("QTabBar::tab:%1{background-image:url(%2%3_default.png);background-repeat:no-repeat;"
                              "background-position:center;}"
                              "QTabBar::tab:%1:selected,QTabBar::tab:%1:hover:!selected{background-image:url(%2%3_"
                              "hover.png);}"
                              "QTabBar::tab:%1:pressed{background-image:url(%2%3_press.png);}")
            .arg(tab, pictures, prefix);
    };
    // Each tab takes half of the tab widget's width: at 1.25 the widget is 362 px and a tab 181.
    // The picture rules are added after arg has filled in the numbers, so the placeholders of the
    // two parts cannot mix.
    const QString tabSheet =
        QStringLiteral("QTabBar::tab{border:none;background:#f6f6f6;width:%1px;height:%2px;border-bottom:1px solid "
                       "#e1e3e4;}")
            .arg(scaledInt(290 * scale * 0.5))
            .arg(QString::number(40 * scale, 'g')) +
        tabPictures(QStringLiteral("first"), QStringLiteral("hy")) +
        tabPictures(QStringLiteral("last"), QStringLiteral("hh"));
    ui->tabWidget->setStyleSheet(tabSheet);

    scaleTopBar(scale);
    AutoResize::GetInstance()->setAutoResizeFlag(this, 11);
    holdTextsWhole();
}

// Texts whose font grows with the screen in boxes of the design's width: on a
// 200 % screen "进入教室", "暂无任何会话" and "章节信息" are wider than those
// boxes. They widen where their text needs it and keep the design elsewhere.
void LessonWidgetUi::holdTextsWhole()
{
    ui->DetailEnterClass->setFixedWidth(buttonWidthHoldingText(ui->DetailEnterClass, 86));
    ui->label_45->setFixedWidth(labelWidthHoldingText(ui->label_45, 114));
    ui->label_48->setFixedWidth(labelWidthHoldingText(ui->label_48, 114));
    // A maximum and not a fixed width, unlike the three above: the layout may still make this
    // label narrower than its text needs.
    ui->label->setMaximumWidth(labelWidthHoldingText(ui->label, 100));
}

// The top bar grows with the screen like the rest of the page: its height
// (within the form's 50-90), the logo, the avatar and the button pictures.
// The skin's pictures are drawn for 100 %, so the buttons show them as icons
// of the scaled size.
void LessonWidgetUi::scaleTopBar(float scale)
{
    // At 1.5 the bar is 75 px high; at 2.0 the product is 100 and the limit of 90 applies. Below
    // 100 % it stays at 50.
    ui->widget_top->setFixedHeight(qBound(50, scaledInt(50 * scale), 90));
    ui->label_logo->setFixedSize(scaledInt(115 * scale), scaledInt(19 * scale));
    const int avatar = scaledInt(24 * scale);
    ui->label_personalIcon->setFixedSize(avatar, avatar);

    const QString folder = QStringLiteral("./resources/ui/skin/MainForm/");
    const auto scaledPicture = [&folder, scale](const char *name) {
        const QPixmap picture(folder + QString::fromLatin1(name));
        // A picture that could not be loaded is returned as it is, since a null pixmap cannot be
        // scaled. The button then has an empty icon of size 0 x 0 but keeps its minimum width.
        if (picture.isNull())
            return picture;
        return picture.scaled(picture.size() * scale, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    };
    const int buttonWidth = scaledInt(34 * scale);
    const std::initializer_list<std::pair<QPushButton *, const char *>> buttons{{ui->pb_mainPage, "top_home.png"},
                                                                                {ui->pb_setting, "top_setting.png"},
                                                                                {ui->pb_min, "top_min.png"},
                                                                                {ui->pb_mainClose, "top_close.png"}};
    for (const auto &entry : buttons) {
        const QPixmap picture = scaledPicture(entry.second);
        entry.first->setIcon(QIcon(picture));
        entry.first->setIconSize(picture.size());
        entry.first->setMinimumWidth(buttonWidth);
    }
    const QPixmap app = scaledPicture("top_app.png");
    ui->label_code->setPixmap(app);
    ui->label_code->setAlignment(Qt::AlignCenter);
    ui->lb_app->setFixedWidth(buttonWidth);

    // The check box's indicator is the whole button face: the picture is
    // stretched over an indicator of its scaled size, centred by margins.
    const int picture = scaledInt(16 * scale);
    const int faceHeight = scaledInt(30 * scale);
    ui->pb_max->setMinimumWidth(buttonWidth);
    // The margins follow the style sheet order top, right, bottom, left. At 1.25 the picture is 20
    // px in a face of 42 x 37, giving 8, 11, 9 and 11. Right and bottom are what remains after the
    // halved left and top, so an odd pixel is not lost and the sums stay exact.
    ui->pb_max->setStyleSheet(
        QStringLiteral("QCheckBox#pb_max::indicator{width:%1px;height:%1px;margin:%2px %3px %4px %5px;"
                       "border-image:url(%6top_max.png);}"
                       "QCheckBox#pb_max::indicator:checked{border-image:url(%6top_restore.png);}")
            .arg(picture)
            .arg((faceHeight - picture) / 2)
            .arg(buttonWidth - picture - (buttonWidth - picture) / 2)
            .arg(faceHeight - picture - (faceHeight - picture) / 2)
            .arg((buttonWidth - picture) / 2)
            .arg(folder));
}

// Models ---------------------------------------------------------------------

void LessonWidgetUi::setCourseModel(QAbstractItemModel *model)
{
    // A null model is ignored and the list keeps the one it has; the same holds for the four
    // setters below. A view does not take ownership of its model, so the caller must keep it alive
    // while it is shown.
    if (model)
        ui->listView_sCourse->setModel(model);
}

void LessonWidgetUi::setPublicCourseModel(QAbstractItemModel *model)
{
    // Kept apart from the user's own courses, so that switching lists needs no reload:
    // slot_SearchCurriculum looks at this model's rows to choose between the filled and the empty
    // page.
    if (model)
        ui->listView_pCourse->setModel(model);
}

void LessonWidgetUi::setFriendModel(QAbstractItemModel *model)
{
    if (model)
        ui->listView_friend->setModel(model);
}

void LessonWidgetUi::setFriendSearchModel(QAbstractItemModel *model)
{
    if (model)
        ui->listView_search->setModel(model);
}

void LessonWidgetUi::setSessionModel(QAbstractItemModel *model)
{
    if (model)
        ui->sessionListView->setModel(model);
}

// List states ------------------------------------------------------------------

void LessonWidgetUi::applyCourseState(int state)
{
    // What a state means on screen. States 0 to 3 are the user's own courses and 4 to 7 the public
    // ones, both in the order filled, empty, failed, loading. Only the filled lists have separate
    // pages, 0 and 4; the others are shared, so state 6 leads to page 2 with the error movie, just
    // as state 2 does.
    struct Look
    {
        int page;
        QMovie *running; // the one course movie that runs, or none
        bool loading;
    };
    Look look{};
    switch (state) {
    case 0:
    case 4:
        look = {state == 0 ? 0 : 4, nullptr, false};
        break;
    case 1:
    case 5:
        look = {1, m_pNoneCourseMovie, false};
        break;
    case 2:
    case 6:
        look = {2, m_pCourseErrorMovie, false};
        break;
    case 3:
    case 7:
        look = {3, m_pCourseLoadingMovie, true};
        break;
    // An unknown state leaves page, movies and timer as they were.
    default:
        return;
    }
    ui->courseStackedWidget->setCurrentIndex(look.page);
    // Starts the chosen movie and stops the other two in one pass. The loading movie doubles as a
    // flag: slot_Stu_timeOut takes it to mean that an answer is still awaited.
    for (QMovie *movie : {m_pCourseLoadingMovie, m_pNoneCourseMovie, m_pCourseErrorMovie})
        setRunning(movie, movie == look.running);
    // Starting again restarts the count, so a new search during a running one gets the full time.
    if (look.loading)
        m_pCourseTimer->start(kLoadingTimeoutMs);
    else
        m_pCourseTimer->stop();
    // My courses decide the refresh button; the public states leave it.
    if (state <= 3)
        ui->pb_refresh->setEnabled(!look.loading);
    // Both empty states share page 1, so the text and the button must be set each time; otherwise
    // the page would keep those of the other list. The button leads to the public courses and is
    // hidden where the user is already searching them.
    if (state == 1) {
        ui->label_10->setText(tr("您还未添加课程！"));
        ui->pb_gotoCousrse->show();
    } else if (state == 5) {
        ui->label_10->setText(tr("搜索课程为空！"));
        ui->pb_gotoCousrse->hide();
    }
}

void LessonWidgetUi::setCourseState(int state)
{
    applyCourseState(state);
    update();
}

// The chapter stack numbers its pages differently from the other lists: 0 is the content, 1 the
// error and 2 loading. The refresh button stays disabled until setChapterState brings a result or
// the timer runs out.
void LessonWidgetUi::showChapterLoading()
{
    m_pChapterTimer->stop();
    m_pChapterLoadingMovie->start();
    m_pChapterErrorMovie->stop();
    m_pChapterTimer->start(kLoadingTimeoutMs);
    ui->pb_refreshChapter->setEnabled(false);
    ui->chapterStackedWidget->setCurrentIndex(2);
}

// State and page differ here: 0 shows page 0, but 2, the failure, shows page 1. Every other value
// counts as loading and starts the timer again.
void LessonWidgetUi::setChapterState(int state)
{
    if (state == 0 || state == 2) {
        m_pChapterLoadingMovie->stop();
        setRunning(m_pChapterErrorMovie, state == 2);
        m_pChapterTimer->stop();
        ui->pb_refreshChapter->setEnabled(true);
        ui->chapterStackedWidget->setCurrentIndex(state == 0 ? 0 : 1);
        return;
    }
    showChapterLoading();
}

// Only changes the display. The request itself is the signal that slot_refreshFriend emits
// afterwards.
void LessonWidgetUi::showFriendLoading()
{
    ui->friendListStackedWidget->setCurrentIndex(3);
    m_pFriendLoadingMovie->start();
    m_pFriendTimer->start(kLoadingTimeoutMs);
}

void LessonWidgetUi::showSessionLoading()
{
    ui->SessionStackedWidget->setCurrentIndex(3);
    m_pSessionLoadingMovie->start();
    m_pSessionTimer->start(kLoadingTimeoutMs);
}

// States 0 to 2 are also the page numbers; any other value means loading. Stopping the timer
// matters, because slot_Fri_timeOut does not check whether a result has come and would cover it
// with the error page.
void LessonWidgetUi::setFriendState(int state)
{
    if (state < 0 || state > 2) {
        showFriendLoading();
        return;
    }
    ui->friendListStackedWidget->setCurrentIndex(state);
    m_pFriendLoadingMovie->stop();
    m_pFriendTimer->stop();
}

// Follows the same rule as setFriendState, with the session list's own movie and timer: a result
// must stop the timer, or the timeout would replace it.
void LessonWidgetUi::setSessionState(int state)
{
    if (state < 0 || state > 2) {
        showSessionLoading();
        return;
    }
    ui->SessionStackedWidget->setCurrentIndex(state);
    m_pSessionLoadingMovie->stop();
    m_pSessionTimer->stop();
}

// Puts all four areas on their loading pages and starts their timers, but emits no request. Unless
// the caller sees to the data, each area ends on its error page after the timeout.
void LessonWidgetUi::showStudentInitUi()
{
    showChapterLoading();
    showFriendLoading();
    showSessionLoading();
    applyCourseState(3);
    ui->pb_student->setChecked(true);
}

void LessonWidgetUi::slot_Stu_timeOut()
{
    m_pCourseTimer->stop();
    // When the loading movie no longer runs, a result has already been shown and must not be
    // replaced by the error page.
    if (m_pCourseLoadingMovie->state() != QMovie::Running)
        return;
    m_pCourseLoadingMovie->stop();
    m_pNoneCourseMovie->stop();
    m_pCourseErrorMovie->start();
    ui->courseStackedWidget->setCurrentIndex(2);
    // With the public list open the button is hidden and stays as it is; slot_StudentCurriculum
    // enables it on the way back.
    if (!ui->btnPublicCourse->isChecked())
        ui->pb_refresh->setEnabled(true);
}

void LessonWidgetUi::slot_Cha_timeOut()
{
    m_pChapterTimer->stop();
    // The same check as for the courses: a stopped loading movie means that setChapterState has
    // already delivered a result.
    if (m_pChapterLoadingMovie->state() != QMovie::Running)
        return;
    m_pChapterLoadingMovie->stop();
    m_pChapterErrorMovie->start();
    ui->pb_refreshChapter->setEnabled(true);
    ui->chapterStackedWidget->setCurrentIndex(1);
}

// Needs no check of the movie, since setFriendState stops the timer as soon as a result is set.
// slot_Ses_timeOut relies on setSessionState in the same way.
void LessonWidgetUi::slot_Fri_timeOut()
{
    m_pFriendTimer->stop();
    m_pFriendLoadingMovie->stop();
    ui->friendListStackedWidget->setCurrentIndex(2);
}

void LessonWidgetUi::slot_Ses_timeOut()
{
    m_pSessionTimer->stop();
    m_pSessionLoadingMovie->stop();
    ui->SessionStackedWidget->setCurrentIndex(2);
}

void LessonWidgetUi::slot_refreshFriend()
{
    // The loading page goes up before the signal. A directly connected receiver may set the result
    // while the signal is being emitted, and with the order reversed the loading page would then
    // cover it.
    showFriendLoading();
    emit signal_LessonWidgetUi_RefreshFriend();
}

void LessonWidgetUi::slot_refreshSession()
{
    showSessionLoading();
    emit signal_LessonWidgetUi_RefreshSession();
}

// Opening tab 1 or 2 loads that list afresh each time, even if it is already filled. Other tabs
// cause no request.
void LessonWidgetUi::slot_tabChanged(int index)
{
    if (index == 1)
        slot_refreshFriend();
    else if (index == 2)
        slot_refreshSession();
}

// Course lists -----------------------------------------------------------------

// The bar holds the list buttons at their full 38 px height (the checked
// one's underline at their bottom), so on a small screen it keeps the
// height it has at 100 %.
void LessonWidgetUi::hidePublicSearchBar()
{
    ui->widgetSearch->hide();
    ui->btnSearchPub->hide();
    ui->btnReset->hide();
    ui->pb_refresh->show();
    ui->widget_6->setFixedHeight(byScreenScale(40));
}

void LessonWidgetUi::showPublicSearchBar()
{
    ui->widgetSearch->show();
    ui->btnSearchPub->show();
    ui->btnReset->show();
    ui->pb_refresh->hide();
    // Twice the height of the plain bar, to make room for the search widgets. The refresh button
    // is not needed here, because searching and resetting both load the public list again.
    ui->widget_6->setFixedHeight(byScreenScale(80));
}

// Sends no request: the page follows from the rows the model already holds, and a missing model
// counts as empty. Both course lists share one timer and one set of movies, so the switch also
// ends a loading display of the public list.
void LessonWidgetUi::slot_StudentCurriculum()
{
    ui->btnPublicCourse->setChecked(false);
    ui->pb_student->setChecked(true);
    const QAbstractItemModel *model = ui->listView_sCourse->model();
    applyCourseState(model && model->rowCount() > 0 ? 0 : 1);
    ui->pb_refresh->setEnabled(true);
    hidePublicSearchBar();
}

void LessonWidgetUi::slot_SearchCurriculum()
{
    ui->btnPublicCourse->setChecked(true);
    ui->pb_student->setChecked(false);
    // The public list is fetched when it is first opened, with an empty text, which is also what a
    // reset sends. Later visits show the rows at hand: state 4 if there are some, state 5 if not.
    if (m_bPublicFirstLoad) {
        applyCourseState(7);
        emit signal_LessonWidgetUi_Course(QString());
        m_bPublicFirstLoad = false;
    } else {
        const QAbstractItemModel *model = ui->listView_pCourse->model();
        applyCourseState(model && model->rowCount() > 0 ? 4 : 5);
    }
    showPublicSearchBar();
}

void LessonWidgetUi::slot_gotoCourse()
{
    slot_SearchCurriculum();
}

// The text goes out as typed, without trimming. An empty field therefore makes the same request as
// slot_ResetPublicCourse.
void LessonWidgetUi::slot_SearchPublicCourse()
{
    const QString text = ui->leSearch->text();
    applyCourseState(7);
    emit signal_LessonWidgetUi_Course(text);
}

void LessonWidgetUi::slot_ResetPublicCourse()
{
    ui->leSearch->clear();
    applyCourseState(7);
    emit signal_LessonWidgetUi_Course(QString());
}

// State 3 disables pb_refresh until a result or the timeout arrives, so that button cannot send a
// second request while the first is pending.
void LessonWidgetUi::slot_Refresh()
{
    m_pCourseTimer->stop();
    emit signal_LessonWidgetUi_GetCourseList();
    applyCourseState(3);
}

// Only asks for the deletion, naming the course by its id; no row is removed here, so the card
// stays until the model changes. An invalid index is dropped.
void LessonWidgetUi::slot_sCourseDelete(QModelIndex index)
{
    if (index.isValid())
        emit signal_LessonWidgetUi_DeleteCourse(index.data(CourseRole::CourseId).toInt());
}

// Cards keep a width of 170 and a height of 165 (times the scale) plus the
// free width shared out, at least 10 pixels a card; with too little room for
// that, one card fewer. The view always gets at least one column, however
// narrow it is.
QSize LessonWidgetUi::courseGridSize(int viewWidth, float scale)
{
    const int height = scaledInt(165 * scale);
    // At least 1, because the free width is divided by it below.
    const int width = std::max(1, scaledInt(170 * scale));
    const int available = std::max(0, viewWidth - 10);
    int columns = available / width;
    int rest = available % width;
    // A width of 580 at scale 1 leaves 570: three columns and 60 over, 20 for each, so cells are
    // 190 wide. A width of 530 leaves 520: three columns would get only 3 each, so it becomes two
    // columns with 180 over and cells of 260. Testing columns first avoids a division by zero.
    if (columns > 0 && rest / columns < 10) {
        columns -= 1;
        rest += width;
    }
    // One cell for a narrow view: a width of 185 leaves 175, where the only column is dropped for
    // having just 5 to spare, and the cell takes all 175. Below that the cell stays 170 wide.
    if (columns < 1)
        return QSize(std::max(available, width), height + 20);
    return QSize(rest / columns + width, height + 20);
}

void LessonWidgetUi::setCourseGridSize(QListView *view)
{
    // The width of the whole view is used and not that of its viewport, so the result does not
    // depend on whether the scroll bar takes up room.
    view->setGridSize(courseGridSize(view->width(), m_scale));
}

// Visible or not is a matter of colour only. The bar keeps its 8 px and its place in either case,
// so the cards do not shift when the mouse enters or leaves the list.
void LessonWidgetUi::setScrollBarVisible(QListView *view, bool visible)
{
    const QString handle = visible ? QStringLiteral("#e1e1e1") : QStringLiteral("transparent");
    const QString pressed = visible ? QStringLiteral("#a4a6a8") : QStringLiteral("transparent");
    view->verticalScrollBar()->setStyleSheet(
        QStringLiteral("QScrollBar:vertical{background:transparent;width:8px;margin:0px;}"
                       "QScrollBar::handle:vertical{background:%1;border-radius:4px;min-height:20px;}"
                       "QScrollBar::handle:vertical:pressed{background:%2;width:10px;border-radius:4px;}"
                       "QScrollBar::add-line:vertical,QScrollBar::sub-line:vertical{height:0px;border:none;}"
                       "QScrollBar::up-arrow:vertical,QScrollBar::down-arrow:vertical{border:none;}"
                       "QScrollBar::add-page:vertical,QScrollBar::sub-page:vertical{background:none;}")
            .arg(handle, pressed));
}

// Toast ------------------------------------------------------------------------

void LessonWidgetUi::showErrorToast(QString text)
{
    m_nPeriodIndex = -1;
    m_pErrorTimer->start(kToastMs);
    m_pErrorPrompt->setErrorText(text);
    // The style sheet's font is applied only when the label is polished. Measuring a label that
    // was never shown would otherwise use the default font, and the text might not fit the fixed
    // width.
    m_pErrorPrompt->label->ensurePolished();
    m_pErrorPrompt->setFixedWidth(m_pErrorPrompt->label->fontMetrics().horizontalAdvance(text) + 50);
    m_pErrorPrompt->show();
    // Centres the message over a width equal to the chapter stack's. The height is worked out from
    // the bottom: with a page 640 high and a stack of 500, the message sits at 640 - 500 + 35 =
    // 175.
    const int x = ui->chapterStackedWidget->width() / 2 - m_pErrorPrompt->width() / 2;
    const int y = height() - ui->chapterStackedWidget->height() + 35;
    m_pErrorPrompt->move(x, y);
    m_pErrorPrompt->raise();
}

void LessonWidgetUi::slot_JoinClass_timeOut()
{
    m_pErrorTimer->stop();
    m_pErrorPrompt->hide();
}

// A failed public list also says so in a toast, not only on its error page:
// the student may be looking at the other list when the answer comes.
void LessonWidgetUi::setPublicClassFailed()
{
    showErrorToast(tr("获取公开课失败"));
}

// Settings window and top bar --------------------------------------------------

void LessonWidgetUi::placeSettingsWindow()
{
    // The cover starts under the top bar, so the buttons up there can still be used while the
    // settings are open.
    const int top = ui->widget_top->height();
    m_pModalityWindow->move(0, top);
    m_pModalityWindow->resize(width(), ui->MainFormWidget->height() - top);
}

// Opens or closes the settings, depending on whether the window is hidden. It is not hidden until
// the closing slide has ended, so a call during that slide starts the closing again.
void LessonWidgetUi::slot_ShowMenu()
{
    const bool opening = m_pSetWindow->isHidden();
    // Asked for on opening only, so that the device lists can be filled in anew through
    // setMicroList and setPlayList.
    if (opening)
        emit signal_LessonWidgetUi_GetCurDev();
    placeSettingsWindow();
    m_pModalityWindow->show();
    m_pModalityWindow->raise();
    const int top = ui->widget_top->height();
    // The closed position lies just outside the right edge and the open one flush with it: on a
    // page 880 wide, a window of 300 slides between x = 880 and x = 580.
    const QPoint closed(m_pModalityWindow->width(), top);
    const QPoint open(m_pModalityWindow->width() - m_pSetWindow->width(), top);
    m_pSetWindowAnimation->setDuration(m_slideDurationMs);
    m_pSetWindow->setFixedHeight(ui->tabWidget->height());
    m_pSetWindowAnimation->stop();
    if (opening) {
        // slot_setAnimationFinish hides the window. Left connected from an earlier closing, it
        // would make the settings vanish as soon as they had slid in.
        disconnect(m_pSetWindowAnimation, &QPropertyAnimation::finished, this,
                   &LessonWidgetUi::slot_setAnimationFinish);
        m_pSetWindowAnimation->setStartValue(closed);
        m_pSetWindowAnimation->setEndValue(open);
        m_pSetWindowAnimation->setEasingCurve(QEasingCurve::Linear);
        m_pSetWindowAnimation->start();
        m_pSetWindow->show();
        m_pSetWindow->raise();
    } else {
        m_pSetWindowAnimation->setStartValue(open);
        m_pSetWindowAnimation->setEndValue(closed);
        m_pSetWindowAnimation->setEasingCurve(QEasingCurve::Linear);
        m_pSetWindowAnimation->start();
        // The windows may be hidden only once the slide is over, so this waits for finished. The
        // unique connection keeps repeated closing calls from adding the slot twice.
        connect(m_pSetWindowAnimation, &QPropertyAnimation::finished, this, &LessonWidgetUi::slot_setAnimationFinish,
                Qt::UniqueConnection);
    }
}

void LessonWidgetUi::slot_LessonWidgetUi_Press()
{
    slot_ShowMenu();
}

void LessonWidgetUi::slot_setAnimationFinish()
{
    m_pModalityWindow->hide();
    m_pSetWindow->hide();
}

// The result tells the caller whether there was a settings window to take the value; the three
// setters below answer in the same way.
bool LessonWidgetUi::setCurrentVersion(QString version)
{
    if (!m_pSetWindow)
        return false;
    m_pSetWindow->setCurrentVersion(version);
    return true;
}

bool LessonWidgetUi::setNewVersion(QString version)
{
    if (!m_pSetWindow)
        return false;
    m_pSetWindow->setLatestVersion(version);
    return true;
}

bool LessonWidgetUi::setMicroList(QStringList devices, QString current)
{
    if (!m_pSetWindow)
        return false;
    m_pSetWindow->setMicDevices(devices, current);
    return true;
}

bool LessonWidgetUi::setPlayList(QStringList devices, QString current)
{
    if (!m_pSetWindow)
        return false;
    m_pSetWindow->setSpeakerDevices(devices, current);
    return true;
}

void LessonWidgetUi::receivedFeedBackResult(bool ok)
{
    if (m_pSetWindow)
        m_pSetWindow->setFeedbackResult(ok);
}

void LessonWidgetUi::receivedUpdateSelfNick(bool, QString)
{}

void LessonWidgetUi::setRemoveClassSucc()
{}

// An empty address keeps the current picture instead of clearing it. The full data also goes to
// the personal panel, so the top bar and the panel show the same person.
void LessonWidgetUi::setSelfPersonalData(LessonWigetHelper::PersonalDataStruct data)
{
    if (!data.avatarUrl.isEmpty())
        ui->label_personalIcon->setUrl(data.avatarUrl);
    // Plain text keeps a nickname that contains markup from being rendered as rich text; a label
    // left to detect the format itself would interpret it.
    ui->lb_nick->setTextFormat(Qt::PlainText);
    ui->lb_nick->setText(data.nickname);
    m_pPersonalData->setPersonalData(data);
}

void LessonWidgetUi::setMaxState(bool isMax)
{
    // The window's state is only being mirrored here, so the check box must not report the change
    // as if the user had made it.
    const QSignalBlocker blocker(ui->pb_max);
    ui->pb_max->setChecked(isMax);
}

// Only moves the panel and never shows it, which lets eventFilter call it freely. With the avatar
// at x = 800 and a panel 200 wide, the panel starts at 800 - 100 + 13 = 713, and it sits 5 px
// below the avatar.
void LessonWidgetUi::showPersonalData()
{
    const QPoint avatar = ui->label_personalIcon->mapToGlobal(QPoint(0, 0));
    QPoint at(avatar.x() - m_pPersonalData->width() / 2 + 13, avatar.y() + ui->label_personalIcon->height() + 5);
    // The panel is a child widget where the window system gives it no window
    // of its own; it is then placed in the page's coordinates.
    if (!m_pPersonalData->isWindow())
        at = mapFromGlobal(at);
    m_pPersonalData->move(at);
}

void LessonWidgetUi::slot_ShowSelfData()
{
    // Placed before it is shown, so that the panel does not flash up at its previous position.
    showPersonalData();
    m_pPersonalData->show();
    m_pPersonalData->raise();
    m_pPersonalData->activateWindow();
}

void LessonWidgetUi::slot_HidePersonalData()
{
    m_pPersonalData->hide();
}

void LessonWidgetUi::slot_ShowApp(int, int)
{
    const QWidget *app = ui->lb_app;
    // The code window is a child of the page, while the label's position counts from its own
    // parent, so it is converted first. A label at x = 700 and 34 wide with a code window of 120
    // gives 700 + 5 + 17 - 60 = 662.
    const QPoint inPage = app->parentWidget()->mapTo(this, app->pos());
    m_pAppCode->setGeometry(inPage.x() + 5 + app->width() / 2 - m_pAppCode->width() / 2, inPage.y() + app->height(),
                            m_pAppCode->width(), m_pAppCode->height());
    m_pAppCode->show();
    m_pAppCode->raise();
}

void LessonWidgetUi::slot_hideApp()
{
    m_pAppCode->hide();
}

void LessonWidgetUi::slot_showMin()
{
    emit signal_LessonWidgetUi_showMin();
}

// The tool tip names what the next click will do. The window is not resized here; that is left to
// the receiver of the signal, and setMaxState brings the box in line with the result.
void LessonWidgetUi::slot_showMax(bool checked)
{
    if (checked) {
        ui->pb_max->setToolTip(tr("还原"));
        emit signal_LessonWidgetUi_showMax();
    } else {
        ui->pb_max->setToolTip(tr("最大化"));
        emit signal_LessonWidgetUi_showNormal();
    }
}

void LessonWidgetUi::slot_close()
{
    // The signal follows whether or not the close was accepted, as the return value is not looked
    // at.
    close();
    emit signal_LessonWidgetUi_close();
}

void LessonWidgetUi::slot_ShowMainPage()
{
    emit signal_LessonWidgetUi_ShowMainPage();
}

void LessonWidgetUi::slot_contactUs()
{
    emit signal_LessonWidgetUi_ContactUs();
}

void LessonWidgetUi::slot_helper()
{
    emit signal_LessonWidgetUi_ShowHelper();
}

void LessonWidgetUi::slot_modRemark(QString accid, QString remark)
{
    emit signal_LessonWidgetUi_ModRemark(accid, remark);
}

void LessonWidgetUi::slot_HideMaskGuid()
{}

void LessonWidgetUi::slot_changedPerson()
{}

// Events -----------------------------------------------------------------------

bool LessonWidgetUi::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    // Returning true ends the event here, so these three keys neither reach the page's own handler
    // nor move up to the parent.
    if (watched == this && type == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter)
            return true;
    }
    if (!ui)
        return QWidget::eventFilter(watched, event);
    if (watched == ui->lb_app && type == QEvent::MouseButtonPress)
        return true;
    // While the panel is open, each repaint of the nickname puts it back under the avatar, so it
    // follows when the top bar's layout changes.
    if (watched == ui->lb_nick && type == QEvent::Paint && !m_bDestroying && m_pPersonalData &&
        !m_pPersonalData->isHidden())
        showPersonalData();
    if (!m_bDestroying && (watched == ui->listView_sCourse || watched == ui->listView_pCourse)) {
        // The cast holds because watched was just compared with the two views. The filter runs
        // before the view handles its resize and lets the event pass, so the view lays out its
        // cards with the new grid already set.
        auto *view = static_cast<QListView *>(watched);
        if (type == QEvent::Resize)
            setCourseGridSize(view);
        else if (type == QEvent::Enter)
            setScrollBarVisible(view, true);
        else if (type == QEvent::Leave)
            setScrollBarVisible(view, false);
    }
    // The room for the shortened header texts is known only once the header has its size, so they
    // are fitted again whenever it is resized or shown.
    if (!m_bDestroying && watched == ui->widget_3 && (type == QEvent::Resize || type == QEvent::Show))
        fitElidedTexts();
    if (watched == ui->listView_friend || watched == ui->listView_search || watched == ui->sessionListView) {
        auto *view = static_cast<QListView *>(watched);
        if (type == QEvent::Enter)
            setScrollBarVisible(view, true);
        else if (type == QEvent::Leave)
            setScrollBarVisible(view, false);
    }
    return QWidget::eventFilter(watched, event);
}

// Handles wheel turns that no child has consumed and passes them to the list with the keyboard
// focus. The angle comes in eighths of a degree, so a usual notch of 120 gives 15 degrees and
// scrolls 15 pixels.
void LessonWidgetUi::wheelEvent(QWheelEvent *event)
{
    // Halves round up: 7.5 degrees scroll 8 pixels.
    const int degrees = static_cast<int>(std::floor(event->angleDelta().y() / 8.0 + 0.5));
    const QList<QAbstractItemView *> views{ui->listView_sCourse, ui->treeView, ui->listView_friend, ui->listView_search,
                                           ui->sessionListView};
    for (QAbstractItemView *view : views) {
        if (!view->hasFocus())
            continue;
        if (event->angleDelta().y() != 0) {
            QScrollBar *bar = view->verticalScrollBar();
            // Turning the wheel away from the user gives a positive angle and must lower the value
            // to scroll up. The bar limits the value to its range, so no check is needed at either
            // end.
            bar->setValue(bar->value() - degrees);
        }
        break;
    }
    // Accepted even if no list has the focus, so the parent window never sees the turn.
    event->accept();
}

void LessonWidgetUi::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A resize can arrive before initGeneral has created these two windows; there is nothing to
    // place then.
    if (!m_pModalityWindow || !m_pSetWindow)
        return;
    // The cover comes first, because the settings window takes its position from the cover's new
    // width. It goes to the open position even while hidden, which does no harm: opening sets its
    // own start value.
    placeSettingsWindow();
    m_pSetWindow->move(m_pModalityWindow->width() - m_pSetWindow->width(), ui->widget_top->height());
    m_pSetWindow->setFixedHeight(ui->tabWidget->height());
    // A protected slot of the view: the grids re-lay their cards at once.
    QMetaObject::invokeMethod(ui->listView_sCourse, "updateGeometries");
    QMetaObject::invokeMethod(ui->listView_pCourse, "updateGeometries");
}
