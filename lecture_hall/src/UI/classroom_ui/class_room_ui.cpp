#include "UI/classroom_ui/class_room_ui.h"

#include "UI/classroom_ui/class_room_left_ui.h"
#include "UI/classroom_ui/class_room_shadow.h"
#include "UI/classroom_ui/window_stacking.h"
#include "UI/interaction/class_room_right_ui.h"
#include "UI/wheat_tip/active_onWheat.h"
#include "lecture_hall/class_interface.h"
#include "skin_pictures.h"

#include <core_kit/safe_path.h>
#include <widget_kit/auto_resize.h>
#include <widget_kit/base_hint.h>
#include <widget_kit/base_tip_window.h>
#include <widget_kit/desk_top_relevant.h>
#include <widget_kit/network_tls.h>
#include <widget_kit/plain_tool_tip.h>
#include <widget_kit/screen_sized.h>
#include <widget_kit/skin_handle.h>
#include <widget_kit/window_fit.h>

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyleOption>
#include <QTimer>
#include <QUrl>
#include <QWindow>

#include <algorithm>

namespace {

// Width of the band in which the window draws its own shadow where the
// desktop cannot show translucent strips around it.
constexpr int kInnerShadowBand = 4;
// The title bar's smallest width in its design.
constexpr int kTitleBarWidth = 847;
// A picture download that stalls this long is given up (shown as failed).

bool isWebUrl(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

QLabel *titleLabel(const QString &name, const QString &text, QWidget *parent, int pointSize)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText); // titles and names the school typed
    QFont font(QStringLiteral("微软雅黑"));
    if (pointSize > 0)
        font.setPointSize(pointSize);
    label->setFont(font);
    return label;
}

QFrame *titleLine(const QString &name, QWidget *parent)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(name);
    frame->setFixedSize(1, 16);
    frame->setFrameShape(QFrame::VLine);
    frame->setFrameShadow(QFrame::Sunken);
    frame->setStyleSheet(QStringLiteral("background-color: #1e6cf2;\nborder:none;"));
    return frame;
}

template<typename Button>
Button *titleButton(const QString &name, QWidget *parent, QSize minimum, QSize maximum)
{
    auto *button = new Button(parent);
    button->setObjectName(name);
    button->setMinimumSize(minimum);
    button->setMaximumSize(maximum);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(QFont(QStringLiteral("微软雅黑")));
    return button;
}

} // namespace

ClassRoomUI::ClassRoomUI(ClassInterface *owner, QWidget *parent)
    : BaseWidget(parent)
    , m_pInterface(owner)
{
    setupUi();
    setStyleSheet(SkinHandle::getInstance()->LoadingStyleSheet(QStringLiteral("ClassRoom_widget_title")) +
                  SkinHandle::getInstance()->LoadingStyleSheet(QStringLiteral("ClassRoom_widget_player")) +
                  SkinHandle::getInstance()->LoadingStyleSheet(QStringLiteral("ClassRoom_widget_interaction")));
    initUI();
    initConnect();
    initFocus();

    ClassRoomShadow &shadow = ClassRoomShadow::instance();
    shadow.setHost(this);
    m_bInnerShadow = !shadow.init(QColor(0, 0, 0, 255));
    if (m_bInnerShadow)
        gridLayout_3->setContentsMargins(kInnerShadowBand, kInnerShadowBand, kInnerShadowBand, kInnerShadowBand);
}

ClassRoomUI::~ClassRoomUI()
{
    ClassRoomShadow::instance().destroyWindows();
    ClassRoomShadow::instance().setHost(nullptr);
    delete m_pTipWindow.data();
    delete m_pActiveOnWheat;
}

void ClassRoomUI::setupUi()
{
    setObjectName(QStringLiteral("ClassRoom"));
    setWindowTitle(QStringLiteral("ClassRoom"));
    gridLayout_3 = new QGridLayout(this);
    gridLayout_3->setObjectName(QStringLiteral("gridLayout_3"));
    gridLayout_3->setSpacing(0);
    gridLayout_3->setContentsMargins(0, 0, 0, 0);

    widget_title = new QWidget(this);
    widget_title->setObjectName(QStringLiteral("widget_title"));
    widget_title->setMinimumSize(kTitleBarWidth, 44);
    widget_title->setMaximumSize(16777215, 100);
    gridLayout_3->addWidget(widget_title, 0, 0, 1, 2);

    horizontalLayout_33 = new QHBoxLayout(widget_title);
    horizontalLayout_33->setObjectName(QStringLiteral("horizontalLayout_33"));
    horizontalLayout_33->setSpacing(0);
    horizontalLayout_33->setContentsMargins(15, 0, 0, 0);
    horizontalLayout_3 = new QHBoxLayout;
    horizontalLayout_3->setObjectName(QStringLiteral("horizontalLayout_3"));
    horizontalLayout_3->setSpacing(10);
    label_classname = titleLabel(QStringLiteral("label_classname"), QStringLiteral("23"), widget_title, 10);
    line = titleLine(QStringLiteral("line"), widget_title);
    label_course = titleLabel(QStringLiteral("label_course"), QStringLiteral("23"), widget_title, 10);
    line_2 = titleLine(QStringLiteral("line_2"), widget_title);
    label_mainTeacher = titleLabel(QStringLiteral("label_mainTeacher"), QStringLiteral("12"), widget_title, 10);
    label_className = titleLabel(QStringLiteral("label_className"), QString(), widget_title, 0);
    horizontalLayout_3->addWidget(label_classname);
    horizontalLayout_3->addWidget(line);
    horizontalLayout_3->addWidget(label_course);
    horizontalLayout_3->addWidget(line_2);
    horizontalLayout_3->addWidget(label_mainTeacher);
    horizontalLayout_3->addWidget(label_className);
    horizontalLayout_3->addSpacerItem(new QSpacerItem(338, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    horizontalLayout_33->addLayout(horizontalLayout_3);
    horizontalLayout_33->addSpacerItem(new QSpacerItem(180, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));

    checkBox_up = titleButton<QCheckBox>(QStringLiteral("checkBox_up"), widget_title, {38, 35}, {120, 100});
    checkBox_up->setToolTip(QStringLiteral("置顶"));
    pushButton_min = titleButton<QPushButton>(QStringLiteral("pushButton_min"), widget_title, {38, 35}, {120, 100});
    checkBox_max = titleButton<QCheckBox>(QStringLiteral("checkBox_max"), widget_title, {38, 35}, {16777215, 100});
    pushButton_close = titleButton<QPushButton>(QStringLiteral("pushButton_close"), widget_title, {37, 35}, {120, 100});
    horizontalLayout_33->addWidget(checkBox_up);
    horizontalLayout_33->addWidget(pushButton_min);
    horizontalLayout_33->addWidget(checkBox_max);
    horizontalLayout_33->addWidget(pushButton_close);

    horizontalLayout = new QHBoxLayout;
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(0);
    horizontalLayout->setContentsMargins(0, 0, 1, 0);
    gridLayout_3->addLayout(horizontalLayout, 1, 0, 1, 2);
}

void ClassRoomUI::initUI()
{
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);
    m_bMaxStatus = false;
    setWindowIcon(QIcon(SkinHandle::getInstance()->GetIconPath()));
    setWindowTitle(QStringLiteral("Lumora课堂-直播间"));
    m_pLeftUI = new ClassRoomLeftUI(m_pInterface, this);
    connect(m_pLeftUI, &ClassRoomLeftUI::singal_showRightChat, this, &ClassRoomUI::shot_showRightChatUI);
    connect(m_pLeftUI, &ClassRoomLeftUI::signal_fullScreenChanged, this, &ClassRoomUI::showVideoFullScreen);
    m_pRightUI = new ClassRoomRightUI(m_pInterface, this);
    horizontalLayout->addWidget(m_pLeftUI);
    horizontalLayout->addWidget(m_pRightUI);
    m_normalRect = frameGeometry();
    adjustSizeToScreen();
}

void ClassRoomUI::initConnect()
{
    connect(pushButton_min, &QPushButton::clicked, this, &ClassRoomUI::slot_showMin);
    connect(checkBox_max, &QCheckBox::clicked, this, &ClassRoomUI::slot_showMax);
    connect(pushButton_close, &QPushButton::clicked, this, &ClassRoomUI::slot_close);
    connect(checkBox_up, &QCheckBox::clicked, this, &ClassRoomUI::slot_windowStayTop);
    // A title bar that changes width shows its texts whole again and elides
    // them anew once the layout has settled.
    widget_title->installEventFilter(this);
}

void ClassRoomUI::initFocus()
{
    pushButton_min->setFocusPolicy(Qt::NoFocus);
    pushButton_close->setFocusPolicy(Qt::NoFocus);
    checkBox_up->setFocusPolicy(Qt::NoFocus);
    setMouseTracking(false);
}

namespace {

QSize designSize(float scale)
{
    return QSize(int(std::max(964.0f, scale * 1130.0f)), int(scale * 658.0f));
}

} // namespace

// The window follows the screen's scale, which is measured in the program's
// own pixels: a desktop that scales every program by 1.25 makes a 1366 x 768
// laptop 1093 x 614 of them, and the scale goes no lower than 0.8 however
// small the screen. The height is the scale's share of 658 (526 at 0.8), so
// the window fits that laptop, and a 1280 x 800 one, under such a desktop as
// well as unscaled; the width keeps at least 964. The interaction side keeps
// its 100 % width on a small screen (scale below 1.0), as its parts keep their
// full size there (pictures in the chat, texts with a 12 px floor).
// A screen that cannot hold those sizes (a 1366 x 768 laptop scaled by 1.5 is
// 911 x 512 of the program's pixels; 1920 x 1080 at 168 DPI asks for 1151 px
// of height) gets the window as large as its available area holds with the
// shadow around it, so that its input, 发送 and close button stay on the
// screen.
QSize ClassRoomUI::sizeForScreen(float scale, const QSize &available)
{
    return window_fit::sizeOnScreen(designSize(scale), available, ClassRoomShadow::PictureSide);
}

void ClassRoomUI::adjustSizeToScreen()
{
    float scale = 1.0f;
    DPIRatio bucket = DPI_100;
    AutoResize::GetInstance()->getScreenDpi(scale, bucket);
    // On every screen the window goes to it takes that screen's bounds.
    const QSize size = window_fit::fit(this, designSize(scale), ClassRoomShadow::PictureSide);
    window_fit::whenRefitted(this, [this](const QSize &taken) { layOutForWidth(taken.width()); });
    if (bucket != DPI_100)
        AutoResize::GetInstance()->setAutoResizeFlag(this, 15);
    layOutForWidth(size.width());
}

void ClassRoomUI::layOutForWidth(int w)
{
    // A window its screen keeps narrower than the title bar's design: the
    // title's texts shorten to the room left, the buttons stay.
    widget_title->setMinimumWidth(std::min(kTitleBarWidth, w - 2 * kInnerShadowBand));
    // The side gives up its share of what the window lost below its narrowest
    // design, so that the video's bar keeps room for its controls.
    const int side = std::min(500, byScreenScale(334));
    m_pRightUI->setTabSize(w < 964 ? side * w / 964 : side, byScreenScale(40));
}

void ClassRoomUI::Reset()
{
    leaveFullScreen();
    setClassSpectre(false);
    if (m_pLeftUI != nullptr)
        m_pLeftUI->setClassRoomLessonStatus(YBClassRoomHelp::COURSE_NOT_IN_CLASS_TIME);
    if (m_pRightUI != nullptr)
        m_pRightUI->Reset();
    hide();
}

void ClassRoomUI::setClassSpectre(bool spectre)
{
    m_pLeftUI->setExpandInfoHidden(spectre);
    m_pRightUI->setClassSpectre(spectre);
}

void ClassRoomUI::setHintForm(QString text, int kind)
{
    leaveFullScreen();
    delete m_pHint.data();
    m_hintText = text;
    m_hintDuration = kind == 3 ? 5000 : kind == 4 ? 3000 : 1500;
    m_pHint = new BaseHint(m_pRightUI);
    m_pHint->setHint(text);
    m_pHint->show();
    m_pHint->startTimer(m_hintDuration);
}

void ClassRoomUI::setClassRoomRecError(QString text, int code)
{
    leaveFullScreen();
    bool hint = false;
    bool row = false;
    switch (code) {
    case YBClassRoomHelp::EXIT_HINT_ONLY:
        hint = true;
        break;
    case YBClassRoomHelp::EXIT_ROOM_DISSOLVED:
    case YBClassRoomHelp::EXIT_KICKED:
    case YBClassRoomHelp::EXIT_DROPPED:
    case YBClassRoomHelp::EXIT_BLACKLIST:
    case YBClassRoomHelp::EXIT_ANNOUNCEMENT_CHANGED:
    case YBClassRoomHelp::EXIT_NOTICE_13:
        row = true;
        break;
    case YBClassRoomHelp::EXIT_REQUEST_RESULT:
    case YBClassRoomHelp::EXIT_MIC_FAILED:
        hint = row = true;
        break;
    default:
        break;
    }
    if (hint)
        setHintForm(text, 1);
    if (row) {
        YBClassRoomHelp::ChatRoomMsgStruct notice;
        notice.type = YBClassRoomHelp::MSG_NOTICE;
        notice.content = text;
        m_pRightUI->addChatMsg(notice, false);
    }
}

void ClassRoomUI::setClassRoomNetReconnectionHint(bool ok)
{
    setHintForm(ok ? tr("连接成功") : tr("连接失败"), 1);
}

QString ClassRoomUI::titleText(const QFontMetrics &metrics, const QString &title, int windowWidth)
{
    if (metrics.horizontalAdvance(title) >= windowWidth - 148)
        return metrics.elidedText(title, Qt::ElideRight, windowWidth - 368);
    return title;
}

void ClassRoomUI::setClassRoomTitle(QString title)
{
    m_classTitle = title;
    m_titleText = titleText(fontMetrics(), title, width());
    label_classname->setText(m_titleText);
    label_classname->setToolTip(plainToolTip(title));
    QTimer::singleShot(m_labelAdjustDelay, this, &ClassRoomUI::slot_AdjustLabel);
}

// The title is shortened for the window's width alone; where the title bar
// gives its label less room than that (the fonts keep their full size on a
// small screen at 96 DPI), it is shortened to the room the label has, so it
// ends in "…" rather than being cut through a character.
void ClassRoomUI::fitTitleToLabel()
{
    const QFontMetrics metrics = label_classname->fontMetrics();
    const int room = label_classname->contentsRect().width();
    if (metrics.horizontalAdvance(label_classname->text()) > room)
        label_classname->setText(metrics.elidedText(m_classTitle, Qt::ElideRight, room));
}

void ClassRoomUI::setLabelText(QLabel *label, const QString &text)
{
    m_fullLabelTexts.insert(label, text);
    label->setText(text);
    label->setToolTip(plainToolTip(text));
    QTimer::singleShot(m_labelAdjustDelay, this, &ClassRoomUI::slot_AdjustLabel);
}

void ClassRoomUI::setClassRoomChapter(QString chapter)
{
    setLabelText(label_course, tr("当前章节：") + (chapter.isEmpty() ? tr("该课程最近暂无直播安排") : chapter));
}

void ClassRoomUI::setClassRoomMainTeacher(QString name)
{
    setLabelText(label_mainTeacher, tr("主讲老师：") + name);
}

void ClassRoomUI::slot_AdjustLabel()
{
    for (QLabel *label : {label_className, label_course, label_mainTeacher}) {
        const QString full = m_fullLabelTexts.value(label);
        const QFontMetrics metrics = label->fontMetrics();
        if (metrics.horizontalAdvance(full) > label->width())
            label->setText(metrics.elidedText(full, Qt::ElideRight, label->width() + 3));
    }
    fitTitleToLabel();
}

QPixmap ClassRoomUI::coverForCard(const QPixmap &picture)
{
    QPixmap step = picture;
    if (picture.width() > 1040 || picture.height() > 664)
        step = picture.scaled(1040, 664, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return step.scaled(260, 166, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

void ClassRoomUI::setClassHintImageUrl(const QString &url)
{
    if (url.isEmpty())
        return;
    const QUrl address(url);
    const QString folder = DeskTopRelevant::GetInstance()->CreateDirPath(QStringLiteral("pic"));
    const QString cached = folder.isEmpty() ? QString() : SafePath::childPath(folder, address.fileName());
    if (!cached.isEmpty() && QFileInfo::exists(cached)) {
        QPixmap picture(cached);
        if (!picture.isNull())
            m_pLeftUI->setClassHintImage(picture);
        return;
    }
    if (QNetworkAccessManager *manager = downloadImage(url))
        m_hintImageManagers.append(manager);
}

QString ClassRoomUI::chatImagePath(const YBClassRoomHelp::ChatRoomMsgStruct &row) const
{
    // "<cache>/ChatRoomTeaImage/<sender>/": the helper takes the inner
    // folder first and the outer one second.
    const QString folder = DeskTopRelevant::GetInstance()->CreateDirPath(row.accid, QStringLiteral("ChatRoomTeaImage"));
    if (folder.isEmpty() || row.accid.isEmpty())
        return QString();
    const QString name = row.content.mid(row.content.lastIndexOf(QLatin1Char('/')) + 1);
    return SafePath::childPath(folder, name);
}

void ClassRoomUI::setChatRoomImage(const YBClassRoomHelp::ChatRoomMsgStruct &message, const QString &url, int)
{
    YBClassRoomHelp::ChatRoomMsgStruct row = message;
    DeskTopRelevant *desk = DeskTopRelevant::GetInstance();
    const QString ext = desk->GetFileExt(row.content);
    if (desk->GetFileExtType(ext).isEmpty())
        desk->ReplaceFileExt(row.content);
    if (ext == QLatin1String("gif") || ext == QLatin1String("GIF"))
        row.isGif = true;

    const QString local = chatImagePath(row);
    if (!local.isEmpty() && QFileInfo::exists(local)) {
        row.content = local;
        m_pRightUI->addChatMsg(row, false);
        return;
    }
    // A sender or file name that cannot become a path inside the cache, or
    // an address that is not a web address, still shows the message: as a
    // picture that could not be loaded.
    QNetworkAccessManager *manager = local.isEmpty() ? nullptr : downloadImage(url);
    if (manager == nullptr) {
        row.content = skinPicturePath(QStringLiteral("ClassRoom/ClassRoomNew/loaderror.png"));
        m_pRightUI->addChatMsg(row, false);
        return;
    }
    row.content = local;
    m_chatImageReplies.insert(manager, row);
}

QNetworkAccessManager *ClassRoomUI::downloadImage(const QString &url)
{
    const QUrl address(url);
    if (!isWebUrl(address))
        return nullptr;
    auto *manager = new QNetworkAccessManager(this);
    connect(manager, &QNetworkAccessManager::finished, this, &ClassRoomUI::slot_replyFinished);
    QNetworkRequest request(address);
    if (address.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0)
        request.setSslConfiguration(downloadTlsConfiguration());
    request.setTransferTimeout(m_downloadTimeoutMs);
    manager->get(request);
    m_networkManagers.append(manager);
    return manager;
}

void ClassRoomUI::slot_replyFinished(QNetworkReply *replay)
{
    QNetworkAccessManager *manager = replay->manager();
    if (!m_networkManagers.contains(manager))
        return;
    const auto chat = m_chatImageReplies.find(manager);
    if (chat != m_chatImageReplies.end()) {
        const YBClassRoomHelp::ChatRoomMsgStruct row = chat.value();
        m_chatImageReplies.erase(chat);
        finishChatImage(replay, row);
    }
    if (m_hintImageManagers.removeAll(manager) > 0)
        finishHintImage(replay);
    replay->deleteLater();
    manager->deleteLater();
    m_networkManagers.removeAll(manager);
}

void ClassRoomUI::finishChatImage(QNetworkReply *reply, YBClassRoomHelp::ChatRoomMsgStruct row)
{
    bool written = false;
    if (reply->error() == QNetworkReply::NoError) {
        const QByteArray bytes = reply->readAll();
        // A link left in the cache must not take the write elsewhere.
        if (QFileInfo(row.content).isSymLink())
            QFile::remove(row.content);
        if (row.isGif) {
            // An animated picture is kept as it came; decoding would keep
            // only its first frame.
            QFile file(row.content);
            written = file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size() &&
                      file.flush();
        } else {
            const QImage image = QImage::fromData(bytes);
            written = !image.isNull() && image.save(row.content);
        }
        if (!written)
            QFile::remove(row.content);
    }
    // A picture that could not be fetched or stored still gets its row, so
    // no received message silently disappears.
    if (!written)
        row.content = skinPicturePath(QStringLiteral("ClassRoom/ClassRoomNew/loaderror.png"));
    m_pRightUI->addChatMsg(row, false);
}

void ClassRoomUI::finishHintImage(QNetworkReply *reply)
{
    if (reply->error() != QNetworkReply::NoError)
        return;
    QPixmap picture;
    if (!picture.loadFromData(reply->readAll()))
        return;
    picture = coverForCard(picture);
    m_pLeftUI->setClassHintImage(picture);
}

void ClassRoomUI::setClassRoomInviteOnWheat(int seconds)
{
    // Seen before its count starts.
    leaveFullScreen();
    if (m_pActiveOnWheat == nullptr) {
        m_pActiveOnWheat = new ActiveOnWheat(nullptr);
        connect(m_pActiveOnWheat, &ActiveOnWheat::signal_agreeOnWheatInvite, this,
                &ClassRoomUI::slot_agreeOnWheatInvite);
        connect(m_pActiveOnWheat, &ActiveOnWheat::signal_refuseOnWheatInvite, this,
                &ClassRoomUI::slot_refuseOnWheatInvite);
    }
    m_pActiveOnWheat->show();
    m_pActiveOnWheat->startCountDown(seconds);
}

void ClassRoomUI::refuseOpenInvitation()
{
    if (m_pActiveOnWheat == nullptr || !(m_pActiveOnWheat->isVisible() || m_pActiveOnWheat->isCounting()))
        return;
    // Stopped first: no count may answer for a class already left.
    m_pActiveOnWheat->stopCountDown();
    m_pActiveOnWheat->hide();
    m_pInterface->doReplyWheatInvite(false);
}

void ClassRoomUI::closeOpenInvitation()
{
    if (m_pActiveOnWheat == nullptr)
        return;
    m_pActiveOnWheat->stopCountDown();
    m_pActiveOnWheat->hide();
}

void ClassRoomUI::slot_agreeOnWheatInvite()
{
    m_pInterface->doReplyWheatInvite(true);
    m_pActiveOnWheat->hide();
    showAndRaise();
}

void ClassRoomUI::slot_refuseOnWheatInvite()
{
    m_pInterface->doReplyWheatInvite(false);
    m_pActiveOnWheat->hide();
    showAndRaise();
}

void ClassRoomUI::setOnLineNumber(int count)
{
    m_pRightUI->setOnLineNumber(QStringLiteral("%1").arg(count));
}

void ClassRoomUI::updateChatRoomRaiseHandList(const QList<YBClassRoomHelp::WheatListStruct> &list)
{
    m_pRightUI->clearWheatList();
    for (const auto &entry : list)
        m_pRightUI->updateWheatEntry(entry);
}

void *ClassRoomUI::getChatRoomPlayerWinID()
{
    return m_pLeftUI->getChatRoomPlayerWinID();
}

void ClassRoomUI::setClassRoomLessonStatus(YBClassRoomHelp::CLASSROOMHINTCOURSE status)
{
    m_pLeftUI->setClassRoomLessonStatus(status);
}

void ClassRoomUI::setClassRoomNextChapterTimer(const QString &text)
{
    m_pLeftUI->setClassRoomNextChapterTimer(text);
}

void ClassRoomUI::setClassRoomMicVolumeStatus(bool muted)
{
    m_pLeftUI->setClassRoomMicVolumeStatus(muted);
}

void ClassRoomUI::setClassRoomMicVolumeValue(const int &value)
{
    m_pLeftUI->setClassRoomMicVolumeValue(value);
}

void ClassRoomUI::setClassRoomPlayerVolumeStatus(bool muted)
{
    m_pLeftUI->setClassRoomPlayerVolumeStatus(muted);
}

void ClassRoomUI::setClassRoomPlayerVolumeValue(const int &value)
{
    m_pLeftUI->setClassRoomPlayerVolumeValue(value);
}

void ClassRoomUI::setClassRoomPlayQuality(const int &fps, const float &lossRate)
{
    m_pLeftUI->setClassRoomPlayQuality(fps, lossRate);
}

void ClassRoomUI::setSupervisionPhone(const QString &phone)
{
    m_pLeftUI->setSupervisionPhone(phone);
}

void ClassRoomUI::addChatMsg(const YBClassRoomHelp::ChatRoomMsgStruct &msg, bool isMine)
{
    m_pRightUI->addChatMsg(msg, isMine);
}

void ClassRoomUI::addAtaChatMsg(const YBClassRoomHelp::ChatRoomMsgStruct &msg, const QMap<QString, QString> &mentions,
                                const QString &rowId, bool mentionsMe)
{
    m_pRightUI->addAtaChatMsg(msg, mentions, rowId, mentionsMe);
}

void ClassRoomUI::showAtaPrompt(const QString &nick, const QString &text, const QString &rowId)
{
    m_pRightUI->showAtaPrompt(nick, text, rowId, false);
}

void ClassRoomUI::DelRecallMsgInfo(const QString &messageId)
{
    m_pRightUI->DelRecallMsgInfo(messageId);
}

void ClassRoomUI::markChatMsgRefused(const QString &messageId, const QString &why)
{
    m_pRightUI->markChatMsgRefused(messageId, why);
}

void ClassRoomUI::SetSendMsgTime(int seconds)
{
    m_pRightUI->SetSendMsgTime(seconds);
}

void ClassRoomUI::setMuteStatus(bool myselfMuted, bool allMuted)
{
    m_pRightUI->setMuteStatus(myselfMuted, allMuted);
}

void ClassRoomUI::updateAnnoucement(const QString &text)
{
    m_pRightUI->updateAnnoucement(text);
}

void ClassRoomUI::setMemberModel(QAbstractItemModel *model)
{
    m_pRightUI->setMemberModel(model);
}

void ClassRoomUI::showMemberMenu(const YBClassRoomHelp::ClassRoomMember &member)
{
    m_pRightUI->showMemberMenu(member);
}

void ClassRoomUI::showWheatMenu(const YBClassRoomHelp::ClassRoomMember &member)
{
    m_pRightUI->showWheatMenu(member);
}

void ClassRoomUI::setRaiseHandEnable(bool enable)
{
    m_pRightUI->setRaiseHandEnable(enable);
}

void ClassRoomUI::updateWheatEntry(const YBClassRoomHelp::WheatListStruct &entry)
{
    m_pRightUI->updateWheatEntry(entry);
}

void ClassRoomUI::clearWheatList()
{
    m_pRightUI->clearWheatList();
}

void ClassRoomUI::setChatRoomDisconnectHint(const QString &text)
{
    leaveFullScreen();
    m_pRightUI->setChatRoomDisconnectHint(text);
}

void ClassRoomUI::startReconnectIMTimer()
{
    m_pRightUI->startReconnectIMTimer();
}

void ClassRoomUI::setReloginChatRoomStatus(const YBClassRoomHelp::ChatRoomMsgStruct &row, bool ok, bool entered,
                                           const QString &text)
{
    m_pRightUI->setReloginChatRoomStatus(row, ok, entered, text);
}

void ClassRoomUI::slot_close()
{
    delete m_pTipWindow.data();
    m_pTipWindow = new BaseTipWindow(nullptr);
    connect(m_pTipWindow.data(), &BaseTipWindow::signal_okClicked, this, &ClassRoomUI::slot_classRoom_Exit);
    m_pTipWindow->setPage(0);
    m_pTipWindow->setMsg(tr("您确定要关闭本窗口吗？关闭将退出本课堂哦~"));
    m_pTipWindow->exec();
}

void ClassRoomUI::slot_classRoom_Exit()
{
    emit m_pInterface->signal_ClassRoom_Exit();
}

void ClassRoomUI::slot_showMax(bool checked)
{
    const QRect desk = DeskTopRelevant::GetInstance()->GetDeskTopSize(this);
    if (checked) {
        m_normalRect = frameGeometry();
        m_bMaxStatus = true;
        checkBox_max->setToolTip(tr("还原"));
        setGeometry(desk);
    } else {
        m_bMaxStatus = false;
        checkBox_max->setToolTip(tr("最大化"));
        setGeometry(m_normalRect);
    }
}

void ClassRoomUI::slot_showMin()
{
    showMinimized();
}

void ClassRoomUI::shot_showRightChatUI(bool show)
{
    m_pRightUI->setVisible(show);
}

// Only the stacking changes. QWidget::setWindowFlag would re-create the
// native windows of a shown window, the player's among them, and the video
// renderer keeps drawing into the player window it was given when play
// started. On X11 even the native window's own flag would: Qt re-creates a
// top-level whose stays-on-top flag changed at its next show (the next
// class), and the native windows inside it go with the old one. There the
// window manager is asked directly; elsewhere the flag goes to the native
// window (on Windows the topmost order). The widget only records it, for a
// native window made later.
void ClassRoomUI::slot_windowStayTop(bool status)
{
    Qt::WindowFlags flags = windowFlags();
    flags.setFlag(Qt::WindowStaysOnTopHint, status);
    overrideWindowFlags(flags);
    if (!window_stacking::askKeptAbove(this, status)) {
        if (QWindow *native = windowHandle())
            native->setFlags(flags);
    }
    checkBox_up->setToolTip(status ? tr("取消置顶") : tr("置顶"));
    showAndRaise();
}

void ClassRoomUI::showAndRaise()
{
    show();
    activateWindow();
    raise();
}

void ClassRoomUI::leaveFullScreen()
{
    if (m_bFullScreen)
        m_pLeftUI->slot_sendFullScreenStatus(false);
}

// Full screen is this window over the whole screen with the video side
// alone: the player keeps its native window inside the classroom, so the
// picture is drawn where it was and comes back with the classroom.
void ClassRoomUI::showVideoFullScreen(bool fullScreen)
{
    if (fullScreen == m_bFullScreen)
        return;
    if (fullScreen) {
        // The video would cover a box he must answer (the invitation counts
        // down under it): full screen waits until it is closed, and the box
        // comes forward.
        if (QWidget *box = openBoxToAnswer()) {
            m_pLeftUI->slot_sendFullScreenStatus(false);
            box->raise();
            box->activateWindow();
            return;
        }
    }
    m_bFullScreen = fullScreen;
    if (fullScreen) {
        m_fullScreenReturn = geometry();
        // The window's least size is for its whole frame; the picture alone
        // takes any screen.
        m_fullScreenMinimum = minimumSize();
        setMinimumSize(0, 0);
        widget_title->hide();
        m_pRightUI->hide();
        gridLayout_3->setContentsMargins(0, 0, 0, 0);
        horizontalLayout->setContentsMargins(0, 0, 0, 0);
        ClassRoomShadow::instance().syncWithHost(ClassRoomShadow::ShowChanged);
        const QRect screenArea = screen()->geometry();
        showFullScreen();
        // A desktop without a window manager ignores the full-screen state.
        setGeometry(screenArea);
        // Any box shown from now on (the program's too) ends full screen
        // before it appears.
        qApp->installEventFilter(this);
    } else {
        qApp->removeEventFilter(this);
        // A hidden window stays hidden: it comes back in its normal state.
        if (isVisible())
            showNormal();
        else
            setWindowState(windowState() & ~Qt::WindowFullScreen);
        setMinimumSize(m_fullScreenMinimum);
        setGeometry(m_fullScreenReturn);
        if (m_bInnerShadow)
            gridLayout_3->setContentsMargins(kInnerShadowBand, kInnerShadowBand, kInnerShadowBand, kInnerShadowBand);
        horizontalLayout->setContentsMargins(0, 0, 1, 0);
        widget_title->show();
        m_pRightUI->setVisible(m_pLeftUI->isChatShown());
        update(); // the shadow strips come back with the next paint
    }
}

// A window the student must see, shown while in full screen: any of the
// program's own windows and boxes but tool tips, menus and the classroom's
// shadow strips.
bool ClassRoomUI::isBoxOverFullScreen(QObject *shown) const
{
    if (!shown->isWidgetType())
        return false;
    auto *widget = static_cast<QWidget *>(shown);
    if (widget == this || !widget->isWindow() || dynamic_cast<ShadowStrip *>(widget) != nullptr)
        return false;
    const Qt::WindowType type = widget->windowType();
    return type != Qt::ToolTip && type != Qt::Popup && type != Qt::Desktop;
}

// The program's boxes the student must answer that are open now: the
// invitation and any question or notice box (the close question too).
QWidget *ClassRoomUI::openBoxToAnswer() const
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (window->isVisible() && (window == m_pActiveOnWheat || qobject_cast<BaseTipWindow *>(window) != nullptr))
            return window;
    }
    return nullptr;
}

bool ClassRoomUI::eventFilter(QObject *watched, QEvent *event)
{
    if (m_bFullScreen && event->type() == QEvent::Show && isBoxOverFullScreen(watched))
        leaveFullScreen();
    // Escape ends full screen wherever in the classroom the keys go: a
    // hidden part (the chat input, given the focus when a mute is lifted)
    // may hold them.
    if (m_bFullScreen && event->type() == QEvent::KeyRelease &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape && watched->isWidgetType() &&
        static_cast<QWidget *>(watched)->window() == this)
        leaveFullScreen();
    if (watched == m_pWatchedNative && event->type() == QEvent::Expose && m_bKeepAboveOnExpose &&
        m_pWatchedNative->isExposed()) {
        m_bKeepAboveOnExpose = false;
        window_stacking::askKeptAbove(this, true);
    }
    if (watched == widget_title && event->type() == QEvent::Resize) {
        label_course->setText(m_fullLabelTexts.value(label_course));
        label_mainTeacher->setText(m_fullLabelTexts.value(label_mainTeacher));
        if (!m_classTitle.isEmpty())
            label_classname->setText(m_titleText);
        QTimer::singleShot(m_labelAdjustDelay, this, &ClassRoomUI::slot_AdjustLabel);
    }
    return BaseWidget::eventFilter(watched, event);
}

void ClassRoomUI::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_bDragging = true;
        m_dragOffset = event->globalPos() - frameGeometry().topLeft();
    }
    event->accept();
}

void ClassRoomUI::mouseReleaseEvent(QMouseEvent *event)
{
    m_bDragging = false;
    event->accept();
}

namespace {

// The available area of screen `index`, or an empty rectangle.
QRect screenArea(int index)
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    return index >= 0 && index < screens.size() ? screens.at(index)->availableGeometry() : QRect();
}

bool onSecondScreen(const QWidget *window)
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    return screens.size() > 1 && window->screen() == screens.at(1) && window->x() > 0;
}

} // namespace

void ClassRoomUI::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
    if (!m_bDragging)
        return;
    if (!m_bMaxStatus) {
        m_normalRect = frameGeometry();
        move(event->globalPos() - m_dragOffset);
        return;
    }
    // Dragging the maximised window restores it under the cursor, at the
    // same relative place across its width and height.
    m_bMaxStatus = false;
    const QRect desk = DeskTopRelevant::GetInstance()->GetDeskTopSize(this);
    const QRect normal = m_normalRect;
    const QPoint g = event->globalPos();
    const int y = int((1.0 - double(normal.height()) / desk.height()) * g.y());
    int x;
    if (onSecondScreen(this))
        x = int((1.0 - double(normal.width()) / desk.width()) * (g.x() - screenArea(0).right())) + screenArea(1).left();
    else
        x = int((1.0 - double(normal.width()) / desk.width()) * g.x());
    setGeometry(x, y, normal.width(), normal.height());
    checkBox_max->setChecked(false);
    checkBox_max->setToolTip(tr("最大化"));
}

void ClassRoomUI::mouseDoubleClickEvent(QMouseEvent *event)
{
    event->accept();
    const QRect title(widget_title->mapToGlobal(QPoint(0, 0)), widget_title->size());
    if (!title.contains(event->globalPos()))
        return;
    if (m_bMaxStatus) {
        m_bMaxStatus = false;
        setGeometry(m_normalRect);
        checkBox_max->setChecked(false);
        checkBox_max->setToolTip(tr("最大化"));
    } else {
        m_normalRect = frameGeometry();
        m_bMaxStatus = true;
        setGeometry(DeskTopRelevant::GetInstance()->GetDeskTopSize(this));
        checkBox_max->setChecked(true);
        checkBox_max->setToolTip(tr("还原"));
    }
}

void ClassRoomUI::resizeEvent(QResizeEvent *event)
{
    if (!m_bMaxStatus && !m_bFullScreen)
        m_normalRect = frameGeometry();
    const QPoint topLeft = frameGeometry().topLeft();
    if (onSecondScreen(this))
        m_dragOffset = m_dragOffset + screenArea(1).topLeft() - topLeft;
    else
        m_dragOffset = m_dragOffset - topLeft;
    ClassRoomShadow::instance().syncWithHost(ClassRoomShadow::Resized);
    event->accept();
}

void ClassRoomUI::moveEvent(QMoveEvent *event)
{
    ClassRoomShadow::instance().syncWithHost(ClassRoomShadow::Moved);
    BaseWidget::moveEvent(event);
}

void ClassRoomUI::showEvent(QShowEvent *event)
{
    // The window manager drops the above state of a window that is hidden (a
    // class left); a pinned window shown again (the next class) carries it
    // into its map, which follows this event, and asks once more when it is
    // seen, in case the window manager was still letting the hidden window go.
    if (windowFlags().testFlag(Qt::WindowStaysOnTopHint) && QGuiApplication::platformName() == QLatin1String("xcb")) {
        if (m_pWatchedNative != windowHandle()) {
            m_pWatchedNative = windowHandle();
            if (m_pWatchedNative != nullptr)
                m_pWatchedNative->installEventFilter(this);
        }
        window_stacking::askKeptAbove(this, true);
        m_bKeepAboveOnExpose = true;
    }
    ClassRoomShadow::instance().syncWithHost(ClassRoomShadow::ShowChanged);
    BaseWidget::showEvent(event);
}

void ClassRoomUI::hideEvent(QHideEvent *event)
{
    ClassRoomShadow::instance().syncWithHost(ClassRoomShadow::ShowChanged);
    BaseWidget::hideEvent(event);
}

void ClassRoomUI::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event);
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    // Full screen has no frame to shade.
    if (m_bFullScreen)
        return;
    if (m_bInnerShadow)
        ClassRoomShadow::instance().paintInnerShadow(painter, rect(), kInnerShadowBand);
    painter.end();
    ClassRoomShadow::instance().syncWithHost(ClassRoomShadow::Painted);
}

void ClassRoomUI::closeEvent(QCloseEvent *event)
{
    event->ignore();
    slot_close();
}
