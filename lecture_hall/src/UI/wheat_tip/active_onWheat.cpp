/*
 * Holds two independent pieces of the microphone queue's interface. The invitation window runs a
 * countdown in which the buttons and the expired timer all end in one of two slots, which stop the
 * timer and emit the answer. The queue entry stores its data in setWheatData, draws a circle from
 * it, and fills and places its hover card from the same data when the mouse enters. A status from
 * 0 to 3 is the index into the picture tables of both circle and card, so the two tables have to
 * keep the same order.
 */
#include "active_onWheat.h"

#include "local_bytes.h"
#include "skin_pictures.h"

#include <widget_kit/base_round_label.h>
#include <widget_kit/screen_sized.h>
#include <widget_kit/skin_handle.h>
#include <widget_kit/window_fit.h>
#include <widget_kit/window_translucency.h>

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpacerItem>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const char kRaiseHandFolder[] = "ClassRoom/ClassRoomNew/raiseHand/";

// Gives the path below the skin's root, for example ClassRoom/ClassRoomNew/raiseHand/call_y.png;
// callers pass it to skinPicturePath for a pixmap or to skinSheetUrl for a style sheet.
QString raiseHandPicture(const char *name)
{
    return QLatin1String(kRaiseHandFolder) + QLatin1String(name);
}

QFont formFont()
{
    QFont font;
    font.setFamily(QStringLiteral("微软雅黑"));
    return font;
}

// Stretches in width only. One on each side of a row centres what lies between; the single one in
// the title row pushes the close button to the right. The layout that receives the item owns it.
QSpacerItem *expanding(int width, int height)
{
    return new QSpacerItem(width, height, QSizePolicy::Expanding, QSizePolicy::Minimum);
}

} // namespace

// Connects the buttons made by setupUi, so that call has to come first. The timer is only created
// here; nothing counts until startCountDown.
ActiveOnWheat::ActiveOnWheat(QWidget *parent)
    : myDialog(parent)
{
    setupUi();
    setStyleSheet(SkinHandle::getInstance()->LoadingStyleSheet(QStringLiteral("ActiveOnWheat")));
    m_secondsLeft = 0;
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    connect(pushButton_ok, &QPushButton::clicked, this, &ActiveOnWheat::slot_agreeOnWheatInvite);
    connect(pushButton_cancel, &QPushButton::clicked, this, &ActiveOnWheat::slot_refuseOnWheatInvite);
    // Closing the window by its title button is an answer too: it refuses, exactly like the cancel
    // button.
    connect(pushButton_close, &QPushButton::clicked, this, &ActiveOnWheat::slot_refuseOnWheatInvite);
    m_pTimer = new QTimer(this);
    connect(m_pTimer, &QTimer::timeout, this, &ActiveOnWheat::slot_timeOut);
}

ActiveOnWheat::~ActiveOnWheat()
{
    if (m_pTimer->isActive())
        m_pTimer->stop();
}

void ActiveOnWheat::setupUi()
{
    setObjectName(QStringLiteral("ActiveOnWheat"));
    setWindowTitle(QStringLiteral("ActiveOnWheat"));
    setMaximumSize(byScreenScale(357), byScreenScale(204));
    window_fit::fit(this, QSize(byScreenScale(357), byScreenScale(200)));
    // The skin paints the window's background through the style sheet.
    setAttribute(Qt::WA_StyledBackground);

    auto *verticalLayout_2 = new QVBoxLayout(this);
    verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
    verticalLayout_2->setSpacing(0);
    verticalLayout_2->setContentsMargins(0, 0, 0, 15);

    widget_title = new QWidget(this);
    widget_title->setObjectName(QStringLiteral("widget_title"));
    widget_title->setMinimumWidth(byScreenScale(302));
    widget_title->setFixedHeight(byScreenScale(34));
    widget_title->setAttribute(Qt::WA_StyledBackground);
    auto *horizontalLayout_3 = new QHBoxLayout(widget_title);
    horizontalLayout_3->setObjectName(QStringLiteral("horizontalLayout_3"));
    horizontalLayout_3->setSpacing(0);
    horizontalLayout_3->setContentsMargins(1, 1, 1, 0);
    horizontalLayout_3->addItem(expanding(10, 20));
    pushButton_close = new QPushButton(widget_title);
    pushButton_close->setObjectName(QStringLiteral("pushButton_close"));
    pushButton_close->setFixedSize(byScreenScale(37), byScreenScale(34));
    pushButton_close->setCursor(Qt::PointingHandCursor);
    horizontalLayout_3->addWidget(pushButton_close);
    verticalLayout_2->addWidget(widget_title);

    auto *verticalLayout = new QVBoxLayout();
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(0);
    verticalLayout->setContentsMargins(-1, 20, -1, 10);
    const auto textLabel = [this](const char *name, const QString &text) {
        auto *l = new QLabel(this);
        l->setObjectName(QLatin1String(name));
        l->setMinimumHeight(byScreenScale(20));
        l->setFont(formFont());
        l->setAlignment(Qt::AlignCenter);
        l->setText(text);
        return l;
    };
    label = textLabel("label", tr("老师主动邀请您上麦，您有15秒时间"));
    label_3 = textLabel("label_3", tr("考虑是否接受上麦邀请?"));
    verticalLayout->addWidget(label);
    verticalLayout->addWidget(label_3);
    verticalLayout_2->addLayout(verticalLayout);

    auto *horizontalLayout_2 = new QHBoxLayout();
    horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    horizontalLayout_2->setSpacing(0);
    horizontalLayout_2->setContentsMargins(-1, -1, -1, 3);
    horizontalLayout_2->addItem(expanding(40, 20));
    label_timer = new QLabel(this);
    label_timer->setObjectName(QStringLiteral("label_timer"));
    label_timer->setFixedSize(byScreenScale(30), byScreenScale(40));
    label_timer->setFont(formFont());
    label_timer->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Shown only until startCountDown writes the real number.
    label_timer->setText(QStringLiteral("15"));
    horizontalLayout_2->addWidget(label_timer);
    label_timer_2 = new QLabel(this);
    label_timer_2->setObjectName(QStringLiteral("label_timer_2"));
    label_timer_2->setMinimumSize(byScreenScale(30), byScreenScale(40));
    label_timer_2->setMaximumWidth(byScreenScale(30));
    label_timer_2->setFont(formFont());
    label_timer_2->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label_timer_2->setText(tr(" 秒"));
    horizontalLayout_2->addWidget(label_timer_2);
    horizontalLayout_2->addItem(expanding(40, 20));
    verticalLayout_2->addLayout(horizontalLayout_2);

    auto *horizontalLayout = new QHBoxLayout();
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(20);
    horizontalLayout->addItem(expanding(40, 20));
    const auto button = [this](const char *name, const QString &text) {
        auto *b = new QPushButton(this);
        b->setObjectName(QLatin1String(name));
        b->setFixedSize(byScreenScale(66), byScreenScale(27));
        b->setCursor(Qt::PointingHandCursor);
        b->setText(text);
        return b;
    };
    pushButton_ok = button("pushButton_ok", tr("确定"));
    pushButton_cancel = button("pushButton_cancel", tr("取消"));
    horizontalLayout->addWidget(pushButton_ok);
    horizontalLayout->addWidget(pushButton_cancel);
    horizontalLayout->addItem(expanding(40, 20));
    verticalLayout_2->addLayout(horizontalLayout);
}

// Writes the first number at once, since the first tick comes a whole interval later. Calling it
// during a count restarts the timer with the new number. The interval is read here, so
// setTickInterval takes effect at the next start. The argument must not be negative, or the count
// never meets the -1 that slot_timeOut waits for.
void ActiveOnWheat::startCountDown(int seconds)
{
    m_secondsLeft = seconds;
    label_timer->setText(QString::number(seconds));
    m_pTimer->start(m_tickInterval);
}

// Leaves m_secondsLeft and the shown number as they are and emits nothing.
void ActiveOnWheat::stopCountDown()
{
    m_pTimer->stop();
}

bool ActiveOnWheat::isCounting() const
{
    return m_pTimer->isActive();
}

// The timer stops before the signal goes out, so a receiver already finds isCounting false and no
// later tick can add a refusal to the acceptance. The window does not hide itself here.
void ActiveOnWheat::slot_agreeOnWheatInvite()
{
    m_pTimer->stop();
    emit signal_agreeOnWheatInvite();
}

// Common end of the cancel button, the close button and the expired count; a receiver cannot tell
// these apart.
void ActiveOnWheat::slot_refuseOnWheatInvite()
{
    m_pTimer->stop();
    emit signal_refuseOnWheatInvite();
}

// Zero is shown for a full interval before the refusal. After startCountDown(15) the 15th tick
// shows 0 and the 16th brings the count to -1, which refuses and stops the timer.
void ActiveOnWheat::slot_timeOut()
{
    --m_secondsLeft;
    if (m_secondsLeft >= 0)
        label_timer->setText(QString::number(m_secondsLeft));
    // Testing for exactly -1 lets one count refuse only once, even if the slot were called again
    // afterwards.
    if (m_secondsLeft == -1)
        slot_refuseOnWheatInvite();
}

WheatWidget::WheatWidget(QWidget *parent)
    : QWidget(parent)
{
    setupUi();
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    // The window itself is translucent; the bubble picture is painted by the inner widget.
    WindowTranslucency::setTranslucentBackground(*this);
    setFocusPolicy(Qt::NoFocus);
}

WheatWidget::~WheatWidget() = default;

void WheatWidget::setupUi()
{
    setObjectName(QStringLiteral("WheatWidget"));
    setWindowTitle(QStringLiteral("WheatWidget"));
    resize(byScreenScale(231), byScreenScale(50));
    setMinimumSize(byScreenScale(231), byScreenScale(50));
    setMaximumSize(byScreenScale(231), byScreenScale(53));
    auto *horizontalLayout = new QHBoxLayout(this);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(0);
    horizontalLayout->setContentsMargins(0, 0, 0, 0);
    widget = new QWidget(this);
    // The style sheet in setWheatInfo selects the bubble by this name, so the two have to change
    // together.
    widget->setObjectName(QStringLiteral("widget"));
    widget->setAttribute(Qt::WA_StyledBackground);
    horizontalLayout->addWidget(widget);
    auto *horizontalLayout_2 = new QHBoxLayout(widget);
    horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    horizontalLayout_2->setSpacing(6);
    horizontalLayout_2->setContentsMargins(6, 2, 9, 7);

    // Until a head picture is known the avatar shows the skin's placeholder;
    // the status icon is set before the card is first shown.
    label_icon = new BaseRoundLabel(widget);
    label_icon->setObjectName(QStringLiteral("label_icon"));
    label_icon->setFixedSize(byScreenScale(35), byScreenScale(35));
    showPlaceholderAvatar();
    horizontalLayout_2->addWidget(label_icon);
    label_nick = new QLabel(widget);
    label_nick->setObjectName(QStringLiteral("label_nick"));
    label_nick->setTextFormat(Qt::PlainText); // someone else's name
    label_nick->setText(QStringLiteral("盘丝阵"));
    horizontalLayout_2->addWidget(label_nick);
    horizontalLayout_2->addItem(new QSpacerItem(66, 14, QSizePolicy::Expanding, QSizePolicy::Minimum));
    label_status = new QLabel(widget);
    label_status->setObjectName(QStringLiteral("label_status"));
    label_status->setFixedSize(byScreenScale(16), byScreenScale(16));
    // The status pictures are scaled to the fixed square, whatever their own size.
    label_status->setScaledContents(true);
    horizontalLayout_2->addWidget(label_status);
    label_text = new QLabel(widget);
    label_text->setObjectName(QStringLiteral("label_text"));
    label_text->setText(tr("通话中"));
    horizontalLayout_2->addWidget(label_text);
}

// Needs label_icon, so setupUi calls it only after creating the label.
void WheatWidget::showPlaceholderAvatar()
{
    QString placeholder = skinPicturePath(raiseHandPicture("head_default.png"));
    label_icon->setLocalUrl(placeholder);
}

// Avatar and nickname are set for any status. An unknown status returns before the rest, so text,
// icon and bubble keep their previous look.
void WheatWidget::setWheatInfo(QString nick, QString headIcon, int status)
{
    if (headIcon.isEmpty())
        showPlaceholderAvatar();
    label_icon->setUrl(headIcon);
    label_nick->setText(elideByLocalBytes(nick, 8));
    struct Look
    {
        const char *text;
        const char *icon;
        const char *bubble;
        const char *colour;
    };
    // The row number is the status: 2 gives the failure text, icon and bubble. QT_TR_NOOP only
    // marks the texts for translation; tr translates them at each call, so the static table does
    // not freeze a language.
    static const Look looks[] = {
        {QT_TR_NOOP("等待中..."), "Etc_ic.png", "Etc_bubbles.png", "#55595C"},
        {QT_TR_NOOP("连接中..."), "agreed_ic.png", "agreed_bubbles.png", "#20C52C"},
        {QT_TR_NOOP("连接失败..."), "failure_ic.png", "failure_bubbles.png", "#55595C"},
        {QT_TR_NOOP("通话中..."), "call_ic.png", "call_bubbles.png", "#6F35F4"},
    };
    // The 3 is the last row of the table; a new status needs a new row and a new limit here, and
    // the same in WheatLabel::circleStyle.
    if (status < 0 || status > 3)
        return;
    const Look &look = looks[status];
    label_text->setText(tr(look.text));
    label_status->setPixmap(QPixmap(skinPicturePath(raiseHandPicture(look.icon))));
    // The first rule reaches only the widget named widget, so the picture is not repeated behind
    // every label; the second colours the text of the whole card.
    setStyleSheet(QStringLiteral("QWidget#widget{border-image:url(%1);}QWidget{color:%2}")
                      .arg(skinSheetUrl(raiseHandPicture(look.bubble)), QLatin1String(look.colour)));
}

// The card has no parent so that it is a window of its own and can lie outside the label. This is
// why the destructor deletes it.
WheatLabel::WheatLabel(QWidget *parent)
    : QLabel(parent)
    , m_pWheatWidget(new WheatWidget(nullptr))
{
    m_pWheatWidget->hide();
    setAlignment(Qt::AlignCenter);
    setTextFormat(Qt::PlainText); // the first character of someone's name
}

WheatLabel::~WheatLabel()
{
    delete m_pWheatWidget;
}

// The rules carry no selector and so apply to the widget they are set on. Status 1 picks
// agreed_y.png.
QString WheatLabel::circleStyle(int status)
{
    static const char *const pictures[] = {"Etc_y.png", "agreed_y.png", "failure__y.png", "call_y.png"};
    if (status < 0 || status > 3)
        return QString();
    return QStringLiteral("border-image:url(%1);font:18px \"MicrosoftYaHei\";color: rgb(255, 255, 255);")
        .arg(skinSheetUrl(raiseHandPicture(pictures[status])));
}

void WheatLabel::setWheatData(YBClassRoomHelp::WheatListStruct data)
{
    const QString &nick = data.nickname;
    // A nickname that starts with a character outside the 16-bit range, such as many emoji, needs
    // two QChar units; taking one would leave half a character.
    setText(nick.left(!nick.isEmpty() && nick.at(0).isHighSurrogate() ? 2 : 1));
    const QString style = circleStyle(data.status);
    // A status without a picture keeps the circle set before, while the text and the stored entry
    // still change.
    if (!style.isEmpty())
        setStyleSheet(style);
    // The card is not touched here; it reads this copy the next time the mouse enters.
    m_data = data;
}

// Fills and places the card before showing it, so it never appears with old data or in an old
// place. It is centred above the label: a label 40 wide at (500, 300) and a card of 231 x 50 give
// x = 500 + 20 - 115 = 405 and y = 250. A card that is already open is left alone.
void WheatLabel::enterEvent(QEvent *)
{
    if (m_pWheatWidget->isHidden()) {
        m_pWheatWidget->setWheatInfo(m_data.nickname, m_data.headIcon, m_data.status);
        const QPoint p = mapToGlobal(QPoint(0, 0));
        m_pWheatWidget->move(p.x() + width() / 2 - m_pWheatWidget->width() / 2, p.y() - m_pWheatWidget->height());
        m_pWheatWidget->show();
    }
}

void WheatLabel::leaveEvent(QEvent *)
{
    if (m_pWheatWidget->isVisible())
        m_pWheatWidget->hide();
}

// The signal takes a non-const reference, so a directly connected slot works on this label's own
// entry and not on a copy. Other buttons do nothing.
void WheatLabel::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton)
        emit signal_OnRightbutton(m_data);
}
