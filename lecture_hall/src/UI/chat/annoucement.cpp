/*
 * Shows a classroom announcement laid over its parent, and a one-line prompt that can be clicked
 * or closed. The announcement is either a small icon near the parent's right edge or a panel
 * across its full width, and whether m_pPanel is hidden is the one record of which. The slots
 * switch between the two, while the parent's resizes arrive through the event filter and refit the
 * current form. The prompt keeps the id given with its text and sends it out when the label is
 * clicked; it leaves closing to whoever receives its signal.
 */
#include "annoucement.h"

#include "local_bytes.h"
#include "skin_pictures.h"

#include <widget_kit/screen_sized.h>
#include <widget_kit/skin_handle.h>

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextDocument>
#include <QTextEdit>

namespace {
constexpr int kIconWidth = 40;
constexpr int kIconHeight = 30;
constexpr int kPanelHeight = 108;
// At 100 % in a parent 300 px wide, the icon starts at 300 - 61 = 239 and ends at 279, leaving 21
// px free on its right.
constexpr int kIconRightGap = 61; // icon's left edge from the parent's right edge
// The sizes above are at 100 %; the text is sized in points, so they are
// taken at the screen's scale.
} // namespace

// Starts closed, with the icon showing. The parent has to be given here, since this is where its
// resizes start being watched.
Annoucement::Annoucement(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("widget_annouce"));
    m_pPanel = new QWidget(this);
    m_pPanel->setObjectName(QStringLiteral("m_pPanel"));
    m_pPanel->setAttribute(Qt::WA_StyledBackground);

    m_pButton = new QPushButton(m_pPanel);
    m_pButton->setObjectName(QStringLiteral("m_pButton"));
    m_pButton->resize(16, 16);
    m_pButton->setCursor(Qt::PointingHandCursor);
    connect(m_pButton, &QPushButton::clicked, this, &Annoucement::slot_closeAnnounce);

    m_pTextEdit = new QTextEdit(m_pPanel);
    m_pTextEdit->setObjectName(QStringLiteral("m_pTextEdit"));
    m_pTextEdit->move(0, 0);
    m_pTextEdit->setStyleSheet(QStringLiteral("border:none;background:transparent;"));
    // Disabled, the text can be neither edited nor selected. It would also turn grey, but
    // announcementHtml() gives each part its own colour.
    m_pTextEdit->setEnabled(false);
    m_pTextEdit->document()->setDocumentMargin(10);
    m_pTextEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    m_pIconButton = new QPushButton(this);
    m_pIconButton->setObjectName(QStringLiteral("m_pIconButton"));
    m_pIconButton->setGeometry(0, 0, byScreenScale(kIconWidth), byScreenScale(kIconHeight));
    m_pIconButton->setCursor(Qt::PointingHandCursor);
    connect(m_pIconButton, &QPushButton::clicked, this, &Annoucement::slot_showAnnounce);
    m_pIconButton->show();

    m_pPanel->hide();
    resize(byScreenScale(kIconWidth), byScreenScale(kIconHeight));
    // No layout places the announcement: it follows its page's width itself
    // (the page widens with the screen's scale and the window's size).
    if (parent != nullptr)
        parent->installEventFilter(this);

    // The selectors rely on the object names set above. The pictures named press serve as the
    // normal look, and the hover ones replace them under the mouse.
    m_pPanel->setStyleSheet(
        QStringLiteral("QWidget#m_pPanel{background:#e6f1ff;}"
                       "QPushButton#m_pButton{border:none;background:transparent;border-image:url(%1);}"
                       "QPushButton#m_pButton:hover{border-image:url(%2);}")
            .arg(skinSheetUrl(QStringLiteral("ClassRoom/ClassRoomNew/chat/close_press.png")),
                 skinSheetUrl(QStringLiteral("ClassRoom/ClassRoomNew/chat/close_hover.png"))));
    m_pIconButton->setStyleSheet(
        QStringLiteral("QPushButton{border:none;background:transparent;border-image:url(%1);}"
                       "QPushButton:hover{border-image:url(%2);}")
            .arg(skinSheetUrl(QStringLiteral("ClassRoom/ClassRoomNew/chat/gonggao_press.png")),
                 skinSheetUrl(QStringLiteral("ClassRoom/ClassRoomNew/chat/gonggao_hover.png"))));
}

Annoucement::~Annoucement() = default;

int Annoucement::parentWidth() const
{
    return parentWidget() != nullptr ? parentWidget()->width() : width();
}

// Asks isHidden() and not isVisible(), so an open panel still counts as open while the page around
// it is hidden.
bool Annoucement::isOpen() const
{
    return !m_pPanel->isHidden();
}

QString Annoucement::announcementHtml(QString text)
{
    if (text.isEmpty())
        text = tr("暂无公告");
    // HTML treats a newline as a plain space, so each one becomes a break element to keep the
    // announcement's lines apart.
    text.replace(QLatin1Char('\n'), QLatin1String("<br/>"));
    const QString span = QStringLiteral("<span style=\"dir:ltr;background-color:transparent;color:%1;"
                                        "font-family:'Microsoft YaHei';font-size:10.5pt;\">%2</span>");
    // Passing both values in one arg() call fills the places in a single pass, so a %1 within the
    // announcement stays as text.
    return span.arg(QStringLiteral("#3073f4"), tr(" 公告信息") + QStringLiteral("：")) +
           span.arg(QStringLiteral("#55595c"), text);
}

// Opens the panel on each call, even if the user had closed it, and also for an empty text, which
// shows the placeholder. clear() is needed because insertHtml() adds to what is there.
void Annoucement::setAnnounceText(QString text)
{
    m_pTextEdit->clear();
    m_pTextEdit->insertHtml(announcementHtml(text));
    slot_showAnnounce();
}

void Annoucement::slot_showAnnounce()
{
    m_pIconButton->hide();
    resize(parentWidth(), byScreenScale(kPanelHeight));
    // Must follow resize(): resizeEvent() moves the widget to the icon's place, and this brings it
    // back to the left edge.
    move(0, 0);
    // Otherwise the panel would only get its size the next time the
    // announcement itself is shown, and open at its old size until then.
    m_pPanel->resize(parentWidth(), byScreenScale(kPanelHeight));
    m_pPanel->show();
}

void Annoucement::slot_closeAnnounce()
{
    m_pPanel->hide();
    // Shrinks the whole widget to the icon, so that it no longer covers the page below or catches
    // its clicks.
    resize(m_pIconButton->size());
    // Repeats the move of resizeEvent(), which does not run at once if the widget is hidden or
    // already has this size.
    move(parentWidth() - byScreenScale(kIconRightGap), 0);
    m_pIconButton->show();
}

// A closed announcement only moves: if the parent grows from 300 to 400 px at 100 %, the icon goes
// from 239 to 339. An open one takes the new width, again with move() after resize().
void Annoucement::fitToParent()
{
    if (m_pPanel->isHidden()) {
        move(parentWidth() - byScreenScale(kIconRightGap), 0);
        return;
    }
    resize(parentWidth(), byScreenScale(kPanelHeight));
    move(0, 0);
    m_pPanel->resize(parentWidth(), byScreenScale(kPanelHeight));
}

// The parent already has its new width when the filter sees the event. The base call returns
// false, so the parent still handles its own resize.
bool Annoucement::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        fitToParent();
    return QWidget::eventFilter(watched, event);
}

void Annoucement::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    move(parentWidth() - byScreenScale(kIconRightGap), 0);
    m_pButton->resize(16, 16);
    m_pButton->move(width() - 16, height() - 16);
    // The text edit was created after the button and so lies above it. Leaving the bottom 16 px
    // free keeps the button clickable: at a height of 108 the text ends at 92, where the button
    // begins.
    m_pTextEdit->resize(width(), height() - 16);
}

// A resize made while hidden is delivered just before the show event and moves the widget to the
// icon's place, so an open panel is put back at the left edge here.
void Annoucement::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_pPanel->isHidden()) {
        move(parentWidth() - byScreenScale(kIconRightGap), 0);
    } else {
        m_pPanel->resize(parentWidth(), byScreenScale(kPanelHeight));
        move(0, 0);
    }
}

AtaPrompt::AtaPrompt(QWidget *parent)
    : QWidget(parent)
{
    setupUi();
    setStyleSheet(SkinHandle::getInstance()->LoadingStyleSheet(QStringLiteral("AtaPrompt")));
    setAttribute(Qt::WA_MouseTracking, false);
    setWindowOpacity(0.7);
    connect(pushButton_close, &QPushButton::clicked, this, &AtaPrompt::signal_AtaPrompt_close);
    // A QLabel has no clicked signal, so its mouse events are watched through eventFilter().
    label_prompt->installEventFilter(this);
    setWindowFlags(Qt::FramelessWindowHint | Qt::SubWindow);
}

AtaPrompt::~AtaPrompt() = default;

void AtaPrompt::setupUi()
{
    setObjectName(QStringLiteral("AtaPrompt"));
    setWindowTitle(QStringLiteral("AtaPrompt"));
    resize(235, 25);
    setMinimumHeight(25);
    setMaximumHeight(25);
    auto *gridLayout = new QGridLayout(this);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setSpacing(0);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    BaseBoard = new QWidget(this);
    BaseBoard->setObjectName(QStringLiteral("BaseBoard"));
    // With the 25 px button beside it, the label has at least 235 - 25 = 210 px.
    BaseBoard->setMinimumSize(235, 25);
    BaseBoard->setMaximumHeight(25);
    auto *horizontalLayout = new QHBoxLayout(BaseBoard);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(0);
    horizontalLayout->setContentsMargins(0, 0, 0, 0);
    label_prompt = new QLabel(BaseBoard);
    label_prompt->setObjectName(QStringLiteral("label_prompt"));
    label_prompt->setMinimumHeight(25);
    label_prompt->setMaximumHeight(25);
    label_prompt->setStyleSheet(QStringLiteral("color: #f6a240;"));
    label_prompt->setAlignment(Qt::AlignCenter);
    // Someone else's name and words: never markup.
    label_prompt->setTextFormat(Qt::PlainText);
    horizontalLayout->addWidget(label_prompt);
    pushButton_close = new QPushButton(BaseBoard);
    pushButton_close->setObjectName(QStringLiteral("pushButton_close"));
    pushButton_close->setFixedSize(25, 25);
    pushButton_close->setCursor(Qt::PointingHandCursor);
    horizontalLayout->addWidget(pushButton_close);
    gridLayout->addWidget(BaseBoard, 0, 0);
}

// Stores the id together with the text, so a click reports the id of the prompt on show. The tool
// tip holds the full text, as the label may show a shortened one.
void AtaPrompt::setPrompt(QString text, QString uid)
{
    m_id = uid;
    // Tool tips render anything that looks like markup; this one always
    // shows the text as it is.
    label_prompt->setToolTip(Qt::convertFromPlainText(text, Qt::WhiteSpaceNoWrap));
    label_prompt->setText(elideByLocalBytes(text, 28));
}

// The release of any mouse button counts as a click. A directly connected slot runs before the
// last line, which still uses this object, so it must not delete the prompt on the spot.
bool AtaPrompt::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == label_prompt && event->type() == QEvent::MouseButtonRelease)
        emit signal_AtaPrompt_click(m_id);
    return QWidget::eventFilter(watched, event);
}
