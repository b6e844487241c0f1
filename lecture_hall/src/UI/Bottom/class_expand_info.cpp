#include "class_expand_info.h"

#include "skin_pictures.h"

#include <core_kit/client_config.h>
#include <widget_kit/base_slider.h>
#include <widget_kit/screen_sized.h>
#include <widget_kit/skin_handle.h>

#include <QCheckBox>
#include <QCursor>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const char kBottomBarFolder[] = "ClassRoom/ClassRoomNew/bottomBar/";

// The share button at 100 %: its picture's side and its widest size. Its text
// needs the picture's width plus the padding beside it; the widest button
// leaves a little more room than that.
constexpr int kSharePictureSide = 16;
constexpr int kShareButtonWidth = 60;
constexpr int kShareTextPadding = 15;
constexpr int kShareTextRoom = 20;

QPushButton *pointingButton(QWidget *parent, const char *name)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// A button that asks for the room of its whole text but, in a bar with less
// room than that, shows its text shortened with "…" instead of reaching over
// the controls beside it; its tool tip keeps the whole text.
class ShorteningButton : public QPushButton
{
public:
    using QPushButton::QPushButton;

    void setWholeText(const QString &text)
    {
        m_whole = text;
        setToolTip(text);
        updateGeometry();
        if (isVisible())
            shorten();
        else
            setText(text);
    }

    QSize sizeHint() const override
    {
        ensurePolished();
        QSize hint = QPushButton::sizeHint();
        hint.setWidth(std::max(hint.width(), fontMetrics().horizontalAdvance(m_whole)));
        return hint;
    }

protected:
    // Sized by its bar only once shown.
    void resizeEvent(QResizeEvent *event) override
    {
        QPushButton::resizeEvent(event);
        if (isVisible())
            shorten();
    }
    void showEvent(QShowEvent *event) override
    {
        QPushButton::showEvent(event);
        shorten();
    }

private:
    void shorten()
    {
        const int room = contentsRect().width();
        setText(fontMetrics().horizontalAdvance(m_whole) > room
                    ? fontMetrics().elidedText(m_whole, Qt::ElideRight, room)
                    : m_whole);
    }

    QString m_whole;
};

QCheckBox *switchBox(QWidget *parent, const char *name, const QSize &size)
{
    auto *box = new QCheckBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setFixedSize(size);
    box->setCursor(Qt::PointingHandCursor);
    box->setText(QStringLiteral("CheckBox"));
    return box;
}

BaseSlider *volumeSlider(QWidget *parent, const char *name)
{
    auto *slider = new BaseSlider(parent);
    slider->setObjectName(QLatin1String(name));
    slider->setOrientation(Qt::Horizontal);
    slider->setFixedWidth(78);
    slider->setMaximumHeight(40);
    slider->setCursor(Qt::PointingHandCursor);
    return slider;
}

} // namespace

StudentShare::StudentShare(QWidget *parent)
    : myDialog(parent)
{
    setupUi();
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    setWindowModality(Qt::WindowModal);
    setStyleSheet(SkinHandle::getInstance()->LoadingStyleSheet(QStringLiteral("student_share")));
    connect(pushButton_qq, &QPushButton::clicked, this, &StudentShare::signal_shareWithQQ);
    connect(pushButton_wechat, &QPushButton::clicked, this, &StudentShare::signal_shareWithWeChat);
    connect(pushButton_sina, &QPushButton::clicked, this, &StudentShare::signal_shareWithSina);
    connect(pushButton_zoom, &QPushButton::clicked, this, &StudentShare::signal_shareWithZoom);
}

StudentShare::~StudentShare() = default;

void StudentShare::setupUi()
{
    setObjectName(QStringLiteral("StudentShare"));
    setWindowTitle(QStringLiteral("StudentShare"));
    setFixedSize(173, 49);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    widget = new QWidget(this);
    widget->setObjectName(QStringLiteral("widget"));
    widget->setAttribute(Qt::WA_StyledBackground);
    outer->addWidget(widget);
    auto *row = new QHBoxLayout(widget);
    row->setSpacing(6);
    row->setContentsMargins(16, 10, 16, 10);
    const auto shareButton = [this, row](const char *name, const QString &tip) {
        QPushButton *button = pointingButton(widget, name);
        button->setFixedSize(28, 29);
        button->setToolTip(tip);
        row->addWidget(button);
        return button;
    };
    pushButton_qq = shareButton("pushButton_qq", tr("QQ分享"));
    pushButton_wechat = shareButton("pushButton_wechat", tr("微信分享"));
    pushButton_sina = shareButton("pushButton_sina", tr("新浪微博分享"));
    pushButton_zoom = shareButton("pushButton_zoom", tr("QQ空间分享"));
}

void StudentShare::changeEvent(QEvent *event)
{
    // The pop-up loses the keyboard focus when its window is no longer the
    // active one.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow() && isVisible())
        hide();
    myDialog::changeEvent(event);
}

ClassExpandInfo::ClassExpandInfo(QWidget *parent)
    : QWidget(parent)
    , m_qualityText(tr("网络极好"))
{
    setupUi();
    setStyleSheet(SkinHandle::getInstance()->LoadingStyleSheet(QStringLiteral("ClassExpandInfo")));
    sizeShareButton();
    horizontalSlider_mic->setValue(100);
    horizontalSlider_spe->setValue(100);
    pushButton_share->installEventFilter(this);
    installEventFilter(this);
    label_network->installEventFilter(this);
    m_qualityIcon = QStringLiteral("network1.png");
    label_network->setPixmap(QPixmap(skinPicturePath(QLatin1String(kBottomBarFolder) + m_qualityIcon)));

    connect(pushButton_share, &QPushButton::clicked, this, &ClassExpandInfo::slot_showShare);
    connect(checkBox_fullScreen, &QCheckBox::clicked, this, &ClassExpandInfo::slot_fullScreenStatus);
    connect(checkBox_spe, &QCheckBox::clicked, this, &ClassExpandInfo::slot_PlayerVStatus);
    connect(checkBox_mic, &QCheckBox::clicked, this, &ClassExpandInfo::slot_MicVStatus);
    connect(horizontalSlider_spe, &QSlider::valueChanged, this, &ClassExpandInfo::slot_PlayerValueChange);
    connect(horizontalSlider_mic, &QSlider::valueChanged, this, &ClassExpandInfo::slot_MicValueChange);

    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    hide();
    checkBox_fullScreen->hide();
    pushButton_classPhone->hide();
    pushButton_classPhone->installEventFilter(this);
    setSupervisionPhone(QString());
}

ClassExpandInfo::~ClassExpandInfo()
{
    delete m_pShare;
}

void ClassExpandInfo::setupUi()
{
    setObjectName(QStringLiteral("ClassExpandInfo"));
    setWindowTitle(QStringLiteral("ClassExpandInfo"));
    resize(1004, byScreenScale(49));
    setFixedHeight(byScreenScale(49));
    auto *row = new QHBoxLayout(this);
    row->setObjectName(QStringLiteral("horizontalLayout"));
    row->setSpacing(6);
    row->setContentsMargins(17, 0, 19, 0);

    auto *networkColumn = new QVBoxLayout();
    networkColumn->setContentsMargins(0, 0, 15, 3);
    label_network = new QLabel(this);
    label_network->setObjectName(QStringLiteral("label_network"));
    label_network->setFixedSize(29, 19);
    networkColumn->addWidget(label_network);
    row->addLayout(networkColumn);

    pushButton_share = pointingButton(this, "pushButton_share");
    pushButton_share->setMinimumSize(30, 30);
    pushButton_share->setMaximumHeight(30); // its widest size follows the sheet's font
    pushButton_share->setText(tr("分享"));
    row->addWidget(pushButton_share);

    widget_feed = new QWidget(this);
    widget_feed->setObjectName(QStringLiteral("widget_feed"));
    // As wide as the hotline's text at the screen's font size; the stretch
    // after it takes the rest of the bar. Its height follows the bar's
    // (fitFeedToBar).
    auto *feedGrid = new QGridLayout(widget_feed);
    feedGrid->setContentsMargins(5, 0, 10, 0);
    pushButton_classPhone = new ShorteningButton(widget_feed);
    pushButton_classPhone->setObjectName(QStringLiteral("pushButton_classPhone"));
    pushButton_classPhone->setMinimumWidth(30);
    fitFeedToBar();
    pushButton_classPhone->setCursor(Qt::ArrowCursor);
    feedGrid->addWidget(pushButton_classPhone, 0, 0);
    row->addWidget(widget_feed);
    row->addStretch(1);

    const auto group = [this, row](QCheckBox *box, BaseSlider *slider) {
        auto *pair = new QHBoxLayout();
        pair->setSpacing(2);
        pair->addWidget(box);
        if (slider != nullptr)
            pair->addWidget(slider);
        row->addLayout(pair);
    };
    checkBox_mic = switchBox(this, "checkBox_mic", QSize(18, 19));
    horizontalSlider_mic = volumeSlider(this, "horizontalSlider_mic");
    checkBox_spe = switchBox(this, "checkBox_spe", QSize(18, 19));
    horizontalSlider_spe = volumeSlider(this, "horizontalSlider_spe");
    checkBox_fullScreen = switchBox(this, "checkBox_fullScreen", QSize(17, 17));
    m_mic = {checkBox_mic, horizontalSlider_mic, 0};
    m_player = {checkBox_spe, horizontalSlider_spe, 0};
    group(checkBox_mic, horizontalSlider_mic);
    row->addSpacing(23 - 2 * row->spacing());
    group(checkBox_spe, horizontalSlider_spe);
    row->addSpacing(23 - 2 * row->spacing());
    group(checkBox_fullScreen, nullptr);
}

// The hotline area is as high as the screen's scale makes it, but never
// higher than the bar: the classroom keeps its bar at 49 px, which on a 200 %
// screen is lower than the scaled area.
void ClassExpandInfo::fitFeedToBar()
{
    const int height = qMin(byScreenScale(28), this->height());
    widget_feed->setFixedHeight(height);
    pushButton_classPhone->setMinimumHeight(height);
}

QPair<QString, QString> ClassExpandInfo::qualityOf(int fps, float lossRate)
{
    if (lossRate > 70 || fps < 1)
        return {QStringLiteral("network5.png"), tr("网络极差")};
    if (lossRate > 50 || fps < 3)
        return {QStringLiteral("network4.png"), tr("网络较差")};
    if (lossRate > 30)
        return {QStringLiteral("network3.png"), tr("网络一般")};
    if (lossRate > 10)
        return {QStringLiteral("network2.png"), tr("网络较好")};
    return {QStringLiteral("network1.png"), tr("网络极好")};
}

void ClassExpandInfo::setClassRoomPlayQuality(const int &fps, const float &lossRate)
{
    label_network->clear();
    const QPair<QString, QString> quality = qualityOf(fps, lossRate);
    m_qualityIcon = quality.first;
    m_qualityText = quality.second;
    label_network->setPixmap(QPixmap(skinPicturePath(QLatin1String(kBottomBarFolder) + m_qualityIcon)));
}

// The microphone and the speaker work alike: a switch (checked: muted), a
// volume slider and the last volume above 0, restored when the switch is
// unchecked by a click.

void ClassExpandInfo::VolumeControl::clickSwitch(bool checked)
{
    slider->setValue(checked ? 0 : lastVolume);
}

void ClassExpandInfo::VolumeControl::followSlider(int value)
{
    slider->setTxtValue(value);
    if (value >= 1)
        lastVolume = value;
    box->setChecked(value < 1);
}

void ClassExpandInfo::VolumeControl::setMuted(bool muted)
{
    if (muted)
        slider->setValue(0);
    box->setChecked(muted);
}

void ClassExpandInfo::VolumeControl::setVolume(int value)
{
    lastVolume = value;
    slider->setValue(box->isChecked() ? 0 : value);
}

void ClassExpandInfo::slot_PlayerVStatus(bool checked)
{
    m_player.clickSwitch(checked);
    emit signal_sendPlayerStatus(checked);
}

void ClassExpandInfo::slot_MicVStatus(bool checked)
{
    m_mic.clickSwitch(checked);
    emit signal_sendMicStatus(checked);
}

void ClassExpandInfo::slot_PlayerValueChange(int value)
{
    m_player.followSlider(value);
    emit signal_sendPlayerValue(value);
}

void ClassExpandInfo::slot_MicValueChange(int value)
{
    m_mic.followSlider(value);
    emit signal_sendMicValue(value);
}

void ClassExpandInfo::setClassRoomPlayerVolumeStatus(bool muted)
{
    m_player.setMuted(muted);
}

void ClassExpandInfo::setClassRoomMicVolumeStatus(bool muted)
{
    m_mic.setMuted(muted);
}

void ClassExpandInfo::setClassRoomPlayerVolumeValue(const int &value)
{
    m_player.setVolume(value);
}

void ClassExpandInfo::setClassRoomMicVolumeValue(const int &value)
{
    m_mic.setVolume(value);
}

void ClassExpandInfo::slot_fullScreenStatus(bool checked)
{
    emit signal_sendFullScreenStatus(checked);
}

void ClassExpandInfo::setFullScreenChecked(bool checked)
{
    checkBox_fullScreen->setChecked(checked);
}

void ClassExpandInfo::setFullScreenVisible(bool visible)
{
    checkBox_fullScreen->setVisible(visible);
}

void ClassExpandInfo::setSupervisionPhone(const QString &phone)
{
    const QString number =
        phone.isEmpty() ? ClientConfig::instance().value(QStringLiteral("classroom/supervisionPhone")) : phone;
    m_phoneText = tr("教学监督热线：%1").arg(number);
    static_cast<ShorteningButton *>(pushButton_classPhone)->setWholeText(m_phoneText);
    // It asks for its whole text's width and takes it wherever the bar has
    // that room; the smallest classroom's bar has less, and the hotline then
    // gives way to the microphone and speaker controls (its tool tip keeps
    // the whole text).
    pushButton_classPhone->show();
}

// The share picture and the button's widest size follow the screen's scale;
// the button may always grow wide enough for its text in the sheet's font.
void ClassExpandInfo::sizeShareButton()
{
    const QPixmap picture =
        pictureByScreenScale(QPixmap(skinPicturePath(QLatin1String(kBottomBarFolder) + QLatin1String("share.png"))));
    pushButton_share->setIcon(QIcon(picture));
    pushButton_share->setIconSize(QSize(byScreenScale(kSharePictureSide), byScreenScale(kSharePictureSide)));
    pushButton_share->ensurePolished();
    pushButton_share->setMaximumWidth(qMax(byScreenScale(kShareButtonWidth), shareContentWidth() + kShareTextRoom));
}

// The share text and the picture beside it, in the button's font.
int ClassExpandInfo::shareContentWidth() const
{
    return pushButton_share->fontMetrics().horizontalAdvance(tr("分享")) + pushButton_share->iconSize().width();
}

// The text shows only where it fits beside the picture with its padding.
bool ClassExpandInfo::shareTextFits() const
{
    return shareContentWidth() + kShareTextPadding < pushButton_share->width();
}

void ClassExpandInfo::placeSharePopup()
{
    const QPoint corner = pushButton_share->mapToGlobal(QPoint(0, 0));
    m_pShare->setGeometry(corner.x(), corner.y() - m_pShare->height() - 10, m_pShare->width(), m_pShare->height());
}

void ClassExpandInfo::slot_showShare()
{
    if (m_pShare == nullptr) {
        m_pShare = new StudentShare(nullptr);
        m_pShare->installEventFilter(this);
        connect(m_pShare, &StudentShare::signal_shareWithQQ, this, &ClassExpandInfo::signal_shareWithQQ);
        connect(m_pShare, &StudentShare::signal_shareWithWeChat, this, &ClassExpandInfo::signal_shareWithWeChat);
        connect(m_pShare, &StudentShare::signal_shareWithSina, this, &ClassExpandInfo::signal_shareWithSina);
        connect(m_pShare, &StudentShare::signal_shareWithZoom, this, &ClassExpandInfo::signal_shareWithZoom);
    }
    placeSharePopup();
    m_pShare->show();
}

bool ClassExpandInfo::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (watched == this && type == QEvent::Resize) {
        fitFeedToBar();
    } else if (watched == pushButton_share && type == QEvent::Resize) {
        pushButton_share->setText(shareTextFits() ? tr("分享") : QString());
    } else if ((watched == this || watched == pushButton_share) && type == QEvent::Leave) {
        if (m_pShare != nullptr) {
            // The gap of 10 px down to the button belongs to the pop-up.
            const QRect kept(m_pShare->pos(), QSize(m_pShare->width(), m_pShare->height() + 10));
            if (!kept.contains(QCursor::pos()))
                m_pShare->hide();
        }
    } else if (m_pShare != nullptr && watched == m_pShare && type == QEvent::Leave) {
        m_pShare->hide();
    } else if (watched == pushButton_share && type == QEvent::Enter) {
        slot_showShare();
    } else if (watched == label_network && type == QEvent::Enter) {
        QToolTip::showText(QCursor::pos(), m_qualityText);
    }
    return QWidget::eventFilter(watched, event);
}

void ClassExpandInfo::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor("#282930"));
    if (m_pShare != nullptr)
        placeSharePopup();
}

VideoTips::VideoTips(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("VideoTips"));
    setWindowTitle(QStringLiteral("VideoTips"));
    resize(287, 171);
    setMaximumSize(287, 171);
    auto *column = new QVBoxLayout(this);
    column->setSpacing(36);
    column->setContentsMargins(-1, -1, -1, 30);
    // The tip's height is fixed and its rows are sized in pixels, while the
    // style's margin grows with the DPI (18 px at 200 %) and would squeeze
    // the title below its text: the top margin grows no further than at 150 %.
    constexpr int kMostTopMargin = 13;
    QMargins margins = column->contentsMargins();
    margins.setTop(qMin(margins.top(), kMostTopMargin));
    column->setContentsMargins(margins);
    auto *label = new QLabel(tr("提示"), this);
    label->setObjectName(QStringLiteral("label"));
    label->setMaximumSize(66, 24);
    column->addWidget(label);
    auto *label_2 = new QLabel(tr("您的网络状况不佳，请尝试刷新页面"), this);
    label_2->setObjectName(QStringLiteral("label_2"));
    label_2->setAlignment(Qt::AlignCenter);
    label_2->setMaximumHeight(15);
    column->addWidget(label_2);
    auto *row = new QHBoxLayout();
    row->addStretch(1);
    pushButtonflash = pointingButton(this, "pushButtonflash");
    pushButtonflash->setFixedSize(86, 32);
    row->addWidget(pushButtonflash);
    row->addStretch(1);
    column->addLayout(row);
    // The refresh button's pictures are skin files of this program.
    setStyleSheet(QStringLiteral("#VideoTips QLabel{font-family:\"Microsoft YaHei UI\";font-size:14px;color:#ffffff;}"
                                 "#label{margin:10px 0 0 13px;}"
                                 "#VideoTips{background-color:#000000;border:1px solid #505155;}"
                                 "QPushButton#pushButtonflash{border-image:url(%1);}"
                                 "QPushButton#pushButtonflash:hover{border-image:url(%2);}"
                                 "QPushButton#pushButtonflash:pressed{border-image:url(%3);}")
                      .arg(skinSheetUrl(QStringLiteral("ClassRoom/ClassRoomNew/shuax_xuant.png")),
                           skinSheetUrl(QStringLiteral("ClassRoom/ClassRoomNew/shuax_moren.png")),
                           skinSheetUrl(QStringLiteral("ClassRoom/ClassRoomNew/shuax_anxia.png"))));
    connect(pushButtonflash, &QPushButton::clicked, this, &VideoTips::signal_flashClicked);
}

VideoTips::~VideoTips() = default;

void VideoTips::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor("#000000"));
    painter.setPen(QColor("#505155"));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}
