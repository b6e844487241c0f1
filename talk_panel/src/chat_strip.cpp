/*
 * Draws the tiles of a conversation strip and supplies the delegate and the sortable item for its
 * lists. A tile keeps a user record and shows it as a round avatar and a short name; a click on
 * the avatar or a press on the delete button leaves the tile as a signal carrying data from that
 * record. The tile changes no list itself, so whoever receives the signals has to act. The
 * delegate leaves the rows to their widgets, and the item sorts by a number stored in its data.
 */
#include "chat_strip.h"

#include "talk_skin.h"

#include <widget_kit/plain_tool_tip.h>
#include <widget_kit/screen_sized.h>
#include <widget_kit/window_translucency.h>

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSpacerItem>

namespace {

constexpr int kNameLength = 3;

QString defaultAvatar()
{
    return talkSkinPicture(QStringLiteral("ChatInterface/chatInterface/toux_.png"));
}

} // namespace

// ---------------------------------------------------------------- chatIcon

chatIcon::chatIcon(QWidget *parent)
    : BaseRoundLabel(parent)
{
    setPixmap(QPixmap(defaultAvatar()));
    WindowTranslucency::setTranslucentBackground(*this);
    setFocusPolicy(Qt::NoFocus);
}

void chatIcon::mouseReleaseEvent(QMouseEvent *event)
{
    // Other buttons are dropped without a signal, so a right click on the avatar does not select
    // the conversation.
    if (event->button() != Qt::LeftButton)
        return;
    update();
    emit signal_clickChatIcon();
}

void chatIcon::enterEvent(QEvent *)
{
    hover = true;
    update();
}

void chatIcon::leaveEvent(QEvent *)
{
    hover = false;
    update();
}

void chatIcon::paintEvent(QPaintEvent *event)
{
    // Read afresh at each painting, so a picture set later shows up without extra work. With none
    // set, QLabel paints as usual.
    const QPixmap picture = pixmap(Qt::ReturnByValue);
    if (picture.isNull()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    // The shorter side counts, so the circle fits into a label that is not square. On a 52 by 52
    // label the circle is 52 wide and the picture is stretched to 68 by 68 from -8, which puts its
    // outer 8 px beyond the label.
    const int diameter = qMin(width(), height());
    QPainterPath circle;
    circle.addEllipse(0, 0, diameter, diameter);
    painter.setClipPath(circle);
    // The avatars carry a light rim; 8 px of it are cut away.
    painter.drawPixmap(QRect(-8, -8, width() + 16, height() + 16), picture);
    if (hover) {
        const QPixmap overlay(talkSkinPicture(QStringLiteral("ChatInterface/chatInterface/toux_press.png")));
        painter.drawPixmap(QRect(-1, -1, width() + 2, height() + 2), overlay);
    }
}

// ----------------------------------------------------------- ChatTableIcon

ChatTableIcon::ChatTableIcon(QListWidget *parent)
    : QWidget(parent)
{
    // Must come first: the lines below use the child widgets it creates.
    setupUi();
    applyTalkSheet(*this, QStringLiteral("chat_table_icon"));
    pushButton_delete->hide();
    label_newMsg->hide();
    // The press is caught by eventFilter, so the button's clicked signal is not needed.
    pushButton_delete->installEventFilter(this);
    // Overrides the width of 112 set in setupUi; the tile ends up as wide as its inner widget.
    setFixedWidth(byScreenScale(72));
    setFixedHeight(byScreenScale(95));
    connect(label_icon, &chatIcon::signal_clickChatIcon, this, &ChatTableIcon::slot_selectChatObject);
}

void ChatTableIcon::setupUi()
{
    setObjectName(QStringLiteral("ChatTableIcon"));
    resize(byScreenScale(112), byScreenScale(95));
    setMaximumHeight(byScreenScale(95));
    gridLayout = new QGridLayout(this);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setSpacing(0);
    gridLayout->setContentsMargins(0, 0, 0, 0);

    QFont font(QStringLiteral("微软雅黑"));
    widget = new QWidget(this);
    widget->setObjectName(QStringLiteral("widget"));
    // The form's maximum (68) is below its minimum (72); the minimum wins.
    widget->setFixedSize(byScreenScale(72), byScreenScale(95));
    widget->setFont(font);
    widget->setCursor(Qt::PointingHandCursor);
    gridLayout->addWidget(widget, 0, 0);
    gridLayout->addItem(new QSpacerItem(37, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 1);

    widget_icon = new QWidget(widget);
    widget_icon->setObjectName(QStringLiteral("widget_icon"));
    widget_icon->setGeometry(0, 0, byScreenScale(72), byScreenScale(72));
    label_icon = new chatIcon(widget_icon);
    label_icon->setObjectName(QStringLiteral("label_icon"));
    label_icon->setGeometry(byScreenScale(10), byScreenScale(10), byScreenScale(52), byScreenScale(52));
    label_icon->setFont(font);
    label_newMsg = new QLabel(widget);
    label_newMsg->setObjectName(QStringLiteral("label_newMsg"));
    // The unread mark and the delete button share this rectangle. The button is created later and
    // therefore lies on top, hiding the mark while the mouse is over the tile.
    label_newMsg->setGeometry(byScreenScale(50), byScreenScale(6), byScreenScale(14), byScreenScale(14));
    pushButton_delete = new QPushButton(widget);
    pushButton_delete->setObjectName(QStringLiteral("pushButton_delete"));
    pushButton_delete->setGeometry(byScreenScale(50), byScreenScale(6), byScreenScale(14), byScreenScale(14));
    pushButton_delete->setCursor(Qt::PointingHandCursor);
    label_nick = new QLabel(widget);
    label_nick->setObjectName(QStringLiteral("label_nick"));
    label_nick->setGeometry(0, byScreenScale(65), byScreenScale(72), byScreenScale(15));
    label_nick->setAlignment(Qt::AlignCenter);
    label_nick->setText(QStringLiteral("jjjj"));
}

void ChatTableIcon::setUserInfo(ChatInterfaceHelp::UserInfo info)
{
    // Stored before the name is set, since setNickName falls back to the account in this record.
    userInfo = info;
    label_icon->setToolTip(plainToolTip(ChatInterfaceHelp::displayName(info)));
    setHeadIcon(info.headIcon);
    setNickName(info.nickName, info.remark, info.useRemark);
}

// Refreshes picture and name but keeps the stored record, so an empty nickname falls back to the
// account given to setUserInfo, and the signals go on carrying that record.
void ChatTableIcon::updateUserInfo(ChatInterfaceHelp::UserInfo info)
{
    setHeadIcon(info.headIcon);
    setNickName(info.nickName, info.remark, info.useRemark);
}

void ChatTableIcon::showName(const QString &name)
{
    // Names are shown as text, whoever chose them.
    label_nick->setTextFormat(Qt::PlainText);
    // Counts UTF-16 units: "abcd" is shown as "abc" with the full name as tooltip, while "abc"
    // fits and gets none.
    if (name.size() > kNameLength) {
        label_nick->setText(name.left(kNameLength));
        label_nick->setToolTip(plainToolTip(name));
    } else {
        label_nick->setText(name);
        label_nick->setToolTip(QString());
    }
    label_icon->setToolTip(plainToolTip(name));
}

void ChatTableIcon::setRemark(QString remark)
{
    if (!remark.isEmpty()) {
        showName(remark);
        return;
    }
    // An empty remark means it was removed, so the name falls back to the stored nickname and then
    // to the account.
    const QString name = userInfo.nickName.isEmpty() ? userInfo.userIMAccount : userInfo.nickName;
    label_nick->setTextFormat(Qt::PlainText);
    label_nick->setText(name);
    label_nick->setToolTip(QString());
    label_icon->setToolTip(plainToolTip(name));
}

void ChatTableIcon::setNickName(QString nickName, QString remark, bool useRemark)
{
    const QString name = ChatInterfaceHelp::displayName(nickName, remark, useRemark, userInfo.userIMAccount);
    const bool isAccount = (useRemark && !remark.isEmpty()) ? false : nickName.isEmpty();
    showName(name);
    // An account always gets a tooltip, even a short one: for "42" showName sets none, and this
    // adds it.
    if (isAccount) {
        label_nick->setText(name.left(kNameLength));
        label_nick->setToolTip(plainToolTip(name));
    }
}

void ChatTableIcon::setNewMsgMark(bool on)
{
    label_newMsg->setVisible(on);
    // The button would cover the mark, which shares its place; it comes back when the mouse next
    // enters the tile.
    pushButton_delete->hide();
}

void ChatTableIcon::setSelected(bool on)
{
    // The rule names widget_icon, so the frame does not spread to the avatar inside it.
    widget_icon->setStyleSheet(
        on ? QStringLiteral("QWidget#widget_icon{border-image: url(%1);}")
                 .arg(talkSkinUrl(QStringLiteral("ChatInterface/chatInterface/toux_default.png")))
           : QStringLiteral("QWidget#widget_icon{border-image: none;}"));
}

void ChatTableIcon::setHeadIcon(QString url)
{
    // Anything without "http" in it, a local path included, gets the default avatar.
    if (!url.isEmpty() && url.contains(QLatin1String("http")))
        label_icon->setUrl(url);
    else
        label_icon->setPixmap(QPixmap(defaultAvatar()));
}

void ChatTableIcon::slot_selectChatObject()
{
    emit signal_selectChatObject(userInfo);
}

void ChatTableIcon::slot_DeleteChatObject()
{
    emit signal_DelectCahtObject(userInfo.userIMAccount);
}

bool ChatTableIcon::eventFilter(QObject *watched, QEvent *event)
{
    // Any mouse button on the delete button closes the conversation.
    if (watched == pushButton_delete && event->type() == QEvent::MouseButtonPress)
        emit signal_DelectCahtObject(userInfo.userIMAccount);
    // The press is passed on, so the button still reacts to it visibly.
    return QWidget::eventFilter(watched, event);
}

void ChatTableIcon::enterEvent(QEvent *)
{
    pushButton_delete->show();
}

void ChatTableIcon::leaveEvent(QEvent *)
{
    pushButton_delete->hide();
}

// -------------------------------------------------------- chatListDelegate

chatListDelegate::chatListDelegate(QObject *parent, bool hoverColour)
    : QItemDelegate(parent)
    , hoverColour(hoverColour)
{}

// The base class is never called, so neither text nor focus frame is drawn. With hoverColour set,
// a row under the mouse gets a grey ground; otherwise the fills are transparent and change
// nothing.
void chatListDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &) const
{
    QStyleOptionViewItem copy(option);
    if (hoverColour) {
        if (copy.state & QStyle::State_MouseOver)
            painter->fillRect(copy.rect, QColor(QStringLiteral("#f6f6f6")));
        return;
    }
    if (copy.state & QStyle::State_MouseOver)
        painter->fillRect(copy.rect, Qt::transparent);
    if (copy.state & QStyle::State_Selected) {
        painter->fillRect(copy.rect, Qt::transparent);
        copy.state &= ~QStyle::State_Selected;
    }
}

// ------------------------------------------------------------ chatListItem

chatListItem::chatListItem(QListWidget *list)
    : QObject(nullptr)
    , QListWidgetItem(list, QListWidgetItem::Type)
{}

bool chatListItem::operator<(const QListWidgetItem &other) const
{
    // Compared as numbers, so 9 sorts before 10, which a text comparison would reverse. An item
    // without the key counts as 0.
    return data(OrderRole).toLongLong() < other.data(OrderRole).toLongLong();
}
