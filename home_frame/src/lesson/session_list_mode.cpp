/*
 * Holds the chat sessions of a list view and paints their rows. SessionListMode keeps the records
 * in m_rows, found by account id, and hands them out through roles; its changing methods mostly
 * end in a model reset, and those that can alter unread counts also emit the new total.
 * SessionItemDelegate reads the same roles to draw avatar, name, message, time and badge, and
 * turns mouse events into signals without changing the model itself. Drawing and hit testing share
 * one scale and one set of base measures, so positions must be changed in step.
 */
#include "lesson/session_list_mode.h"

#include "lesson/avatar_book.h"
#include "lesson/text_shortening.h"

#include <widget_kit/auto_resize.h>
#include <widget_kit/plain_tool_tip.h>

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

using LessonWigetHelper::SessionStruct;

namespace {

// Cuts toward zero, so a scaled measure loses its fraction: 14 at scale 1.25 is 17.5 and becomes
// 17.
int trunc(double value)
{
    return static_cast<int>(value);
}

// Times at or above this value are taken as milliseconds. Read as seconds it would lie more than
// thirty thousand years ahead, so real second values stay below it.
constexpr qint64 kFirstMillisecondTime = 1001000000000LL;

} // namespace

SessionListMode::SessionListMode(QObject *parent)
    : QAbstractListModel(parent)
    , m_pAvatars(new AvatarBook(false, this))
{
    // An arriving picture is not tied to a row here; the reset makes views ask for the Avatar role
    // again.
    connect(m_pAvatars, &AvatarBook::pictureArrived, this, &SessionListMode::reset);
}

// Type 1 is replaced by a fixed label whatever its text, type 0 loses its line feeds ("a\nb"
// becomes "a b"), and other types pass unchanged. addSession and setSessionList apply it before
// storing.
QString SessionListMode::listedText(const QString &text, int messageType)
{
    if (messageType == 1)
        return tr("[图片]");
    if (messageType == 0) {
        // Kept as received: the row paints plain text and the tool tip escapes
        // it, so only the line breaks a one-line row cannot show go.
        QString listed = text;
        listed.replace(QLatin1Char('\n'), QLatin1Char(' '));
        return listed;
    }
    return text;
}

// For a message from today at five past nine the short form is "9:05" and the long one "今天 9:05".
// For yesterday the short form is "昨天"; for day 5 of month 3 in 2024 it is "24/3/5". Zero or a
// negative time gives an empty string.
QString SessionListMode::formatMsgTime(qint64 time, bool shortForm, const QDateTime &now)
{
    if (time <= 0)
        return QString();
    if (time >= kFirstMillisecondTime)
        time /= 1000;
    const QDateTime when = QDateTime::fromSecsSinceEpoch(time, Qt::LocalTime);
    const QDate day = when.date();
    // Both days are compared in local time, so a `now` given in another time zone is converted
    // first.
    const QDate today = now.toLocalTime().date();
    QString dayText;
    if (day == today)
        dayText = tr("今天");
    else if (day == today.addDays(-1))
        dayText = tr("昨天");
    else
        dayText = QStringLiteral("%1/%2/%3").arg(day.year() % 100).arg(day.month()).arg(day.day());
    const QTime clock = when.time();
    // Minutes are padded by hand while hours are not.
    const QString clockText = clock.minute() >= 10 ? QStringLiteral("%1:%2").arg(clock.hour()).arg(clock.minute())
                                                   : QStringLiteral("%1:0%2").arg(clock.hour()).arg(clock.minute());
    if (shortForm)
        return day == today ? clockText : dayText;
    return dayText + QLatin1Char(' ') + clockText;
}

// A remark counts only while the person is a friend; otherwise, or when it is empty, the nickname
// is used, and then the account id. Reading through roles lets the delegate call it with nothing
// but an index.
QString SessionListMode::displayName(const QModelIndex &index)
{
    const QString remark = index.data(SessionRole::Remark).toString();
    if (index.data(SessionRole::IsFriend).toBool() && !remark.isEmpty())
        return remark;
    const QString nickname = index.data(SessionRole::Nickname).toString();
    return nickname.isEmpty() ? index.data(SessionRole::Accid).toString() : nickname;
}

// A linear search by exact account id that returns the first match, or -1. The adding methods use
// it to keep one row per account.
int SessionListMode::rowOf(const QString &accountId) const
{
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i).accid == accountId)
            return i;
    }
    return -1;
}

// A reset invalidates the indexes held by views and clears their selection, so an index kept from
// before a change must not be used afterwards.
void SessionListMode::reset()
{
    beginResetModel();
    endResetModel();
}

// Sums the rows afresh instead of keeping a running count, and emits even when the total has not
// changed.
void SessionListMode::emitUnreadTotal()
{
    int total = 0;
    for (const SessionStruct &row : qAsConst(m_rows))
        total += row.unreadCount;
    emit signal_UpdateUnReadNum(total);
}

// Updates a known account where it stands, without moving it up, or puts a new one at the front.
// The argument is a copy, so its text can be rewritten before it is stored.
void SessionListMode::addSession(SessionStruct session)
{
    session.lastMsgText = listedText(session.lastMsgText, session.lastMsgType);
    const int row = rowOf(session.accid);
    if (row >= 0) {
        SessionStruct &known = m_rows[row];
        known.nickname = session.nickname;
        known.remark = session.remark;
        known.avatarUrl = session.avatarUrl;
        known.isFriend = session.isFriend;
        known.lastMsgText = session.lastMsgText;
        known.lastMsgType = session.lastMsgType;
        known.lastMsgState = session.lastMsgState;
        known.lastMsgTime = session.lastMsgTime;
        known.extraText = session.extraText;
        known.sessionType = session.sessionType;
        known.unreadCount = session.unreadCount;
        reset();
        emitUnreadTotal();
        // No role exposes localAvatarPath; data() takes the picture from m_pAvatars by account id.
        m_rows[row].localAvatarPath = m_pAvatars->resolve(session.accid, session.avatarUrl);
        return;
    }
    session.localAvatarPath = m_pAvatars->resolve(session.accid, session.avatarUrl);
    m_rows.prepend(session);
    reset();
    emitUnreadTotal();
}

// Adds to the rows instead of replacing them. An account already present keeps its stored data,
// and of duplicates within the list the first wins; to load a fresh list, call clearSessions
// first.
void SessionListMode::setSessionList(const QList<SessionStruct> &sessions)
{
    for (SessionStruct session : sessions) {
        if (rowOf(session.accid) >= 0)
            continue;
        session.localAvatarPath = m_pAvatars->resolve(session.accid, session.avatarUrl);
        session.lastMsgText = listedText(session.lastMsgText, session.lastMsgType);
        m_rows.append(session);
    }
    reset();
    emitUnreadTotal();
}

// An unknown account removes nothing, but the reset and the total still go out.
void SessionListMode::deleteSession(const QString &accountId)
{
    const int row = rowOf(accountId);
    if (row >= 0)
        m_rows.removeAt(row);
    reset();
    emitUnreadTotal();
}

void SessionListMode::clearSessions()
{
    m_rows.clear();
    reset();
    emitUnreadTotal();
}

void SessionListMode::setSessionMsgState(const QString &accountId, LessonWigetHelper::enMsgState state)
{
    const int row = rowOf(accountId);
    if (row >= 0)
        m_rows[row].lastMsgState = state;
    reset();
}

// The count is stored unchecked: a negative one lowers the emitted total, while badgeFor shows no
// badge for it.
void SessionListMode::setSessionUnReadNum(const QString &accountId, int count)
{
    const int row = rowOf(accountId);
    if (row >= 0)
        m_rows[row].unreadCount = count;
    reset();
    emitUnreadTotal();
}

// The new remark appears in the row only if isFriend is set; an empty one brings the nickname
// back.
void SessionListMode::updateFriendRemark(const QString &accountId, const QString &remark)
{
    const int row = rowOf(accountId);
    if (row >= 0)
        m_rows[row].remark = remark;
    reset();
}

// Takes over the person's details and leaves message, time and unread count alone, which is why no
// total is emitted. An unknown account is ignored without a reset.
void SessionListMode::updateSingleSessionUserInfo(const LessonWigetHelper::SessionPersonStruct &person)
{
    const int row = rowOf(person.accid);
    if (row < 0)
        return;
    SessionStruct &known = m_rows[row];
    known.nickname = person.nickname;
    known.avatarUrl = person.avatarUrl;
    known.isFriend = person.isFriend;
    known.remark = person.remark;
    known.localAvatarPath = m_pAvatars->resolve(known.accid, known.avatarUrl);
    reset();
}

int SessionListMode::rowCount(const QModelIndex &) const
{
    return m_rows.size();
}

QVariant SessionListMode::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size())
        return QVariant();
    const SessionStruct &row = m_rows.at(index.row());
    switch (role) {
    case SessionRole::Accid:
        return row.accid;
    case SessionRole::AvatarUrl:
        return row.avatarUrl;
    case SessionRole::Nickname:
        return row.nickname;
    case SessionRole::Remark:
        return row.remark;
    case SessionRole::SessionType:
        return row.sessionType;
    case SessionRole::LastMsgText:
        return row.lastMsgText;
    case SessionRole::UnreadCount:
        return row.unreadCount;
    case SessionRole::LastMsgTime:
        return row.lastMsgTime;
    case SessionRole::LastMsgType:
        return row.lastMsgType;
    case SessionRole::LastMsgState:
        // Passed as a plain int because the delegate reads it with toInt() and compares it with
        // numbers.
        return int(row.lastMsgState);
    case SessionRole::IsFriend:
        return row.isFriend;
    case SessionRole::ExtraText:
        return row.extraText;
    case SessionRole::Avatar:
        return m_pAvatars->picture(row.accid);
    default:
        return QVariant();
    }
}

// Writes one field as given: message text does not pass through listedText, a new avatar address
// is not resolved, and no unread total is emitted. Use setSessionUnReadNum when the total has to
// follow. Avatar is refused with false, as the picture belongs to the avatar book.
bool SessionListMode::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size())
        return false;
    SessionStruct &row = m_rows[index.row()];
    switch (role) {
    case SessionRole::Accid:
        row.accid = value.toString();
        break;
    case SessionRole::AvatarUrl:
        row.avatarUrl = value.toString();
        break;
    case SessionRole::Nickname:
        row.nickname = value.toString();
        break;
    case SessionRole::Remark:
        row.remark = value.toString();
        break;
    case SessionRole::SessionType:
        row.sessionType = value.toInt();
        break;
    case SessionRole::LastMsgText:
        row.lastMsgText = value.toString();
        break;
    case SessionRole::UnreadCount:
        row.unreadCount = value.toInt();
        break;
    case SessionRole::LastMsgTime:
        row.lastMsgTime = value.toLongLong();
        break;
    case SessionRole::LastMsgType:
        row.lastMsgType = value.toInt();
        break;
    case SessionRole::LastMsgState:
        row.lastMsgState = static_cast<LessonWigetHelper::enMsgState>(value.toInt());
        break;
    case SessionRole::IsFriend:
        row.isFriend = value.toBool();
        break;
    case SessionRole::ExtraText:
        row.extraText = value.toString();
        break;
    default:
        return false;
    }
    // Announces just this row, so unlike a reset it leaves the view's selection in place.
    emit dataChanged(index, index);
    return true;
}

// The icon paths are relative to the process's working directory. The scale is read once here, so
// a delegate keeps the value it was created with.
SessionItemDelegate::SessionItemDelegate(QObject *parent)
    : QItemDelegate(parent)
    , m_sending(QStringLiteral("./resources/ui/skin/MainForm/fs.png"))
    , m_failed(QStringLiteral("./resources/ui/skin/MainForm/siliao_sbai.png"))
    , m_delete(QStringLiteral("./resources/ui/skin/MainForm/remove_default.png"))
{
    AutoResize::GetInstance()->getScreenScale(m_scale);
}

// At scale 1, a count of 3 gives a width of 15, 42 gives 22 and 100 gives 29 with "99+". The last
// value is the corner rounding in percent: 99 makes the square one-digit badge nearly a circle.
SessionItemDelegate::Badge SessionItemDelegate::badgeFor(int count, double scale)
{
    if (count <= 0)
        return Badge();
    if (count <= 9)
        return Badge{trunc(15 * scale), QString::number(count), 99};
    if (count <= 99)
        return Badge{trunc(22 * scale), QString::number(count), 50};
    return Badge{trunc(29 * scale), QStringLiteral("99+"), 50};
}

// With the item at 0,0 and scale 1 the text box is 133 wide from x 74. A state mark moves it to 86
// and narrows it to 121, so both end at the same right edge.
QRect SessionItemDelegate::messageRect(const QRect &item, double scale, bool marked)
{
    const int markWidth = marked ? 12 : 0;
    return QRect(trunc(item.left() + 74 * scale + markWidth), trunc(item.top() + 30 * scale),
                 trunc(133 * scale - markWidth * scale), trunc(21 * scale));
}

int SessionItemDelegate::messagePixelSize(double scale)
{
    // Small scales keep 12 pixels so the text stays readable: 0.8 would give 9, while 1.5 gives
    // 18.
    return qMax(12, trunc(12 * scale));
}

// The box never shrinks below its size at 100 %: its font does not either.
QRect SessionItemDelegate::timeRect(const QRect &row, double scale)
{
    // At scale 1 a row from 0 to 287 gives x 202, y 11 and 55 x 14. At 1.5 the row ends at 431 and
    // the box is 82 x 21 at x 303; y remains 11, since the top offset scales only below 100 %.
    const double grown = qMax(scale, 1.0);
    return QRect(trunc(row.right() - 85 * scale), trunc(row.top() + 12 * qMin(scale, 1.0) - 1), trunc(55 * grown),
                 trunc(14 * grown));
}

// The metrics must come from the font used for drawing, or the pixel cut will not match the
// painted width.
QString SessionItemDelegate::shownMessage(const QString &text, double scale, const QFontMetrics &metrics, int width)
{
    // Cut by bytes as every list row is, and then to the pixels the row has:
    // at a larger scale the byte budget alone lets the text run past its box.
    return text_shortening::truncateToFit(text, trunc(18 * scale), metrics, width);
}

// The position scales but the size does not. Both corner points are inside a QRect, so the area is
// 15 x 15 pixels, from 7,22 to 21,36 for a row at 0,0 and scale 1. paint draws the 14 x 14 delete
// icon from the same corner.
QRect SessionItemDelegate::deleteSquare(const QRect &row) const
{
    const int left = trunc(row.left() + 7 * m_scale);
    const int top = trunc(row.top() + 22 * m_scale);
    return QRect(QPoint(left, top), QPoint(left + 14, top + 14));
}

void SessionItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const double s = m_scale;
    const QRect &item = option.rect;
    const int left = item.left();
    const int top = item.top();
    // The design size of a row, which may be narrower than the item the view gives; white fills
    // the whole item, the highlights just this part.
    const QRect row(left, top, trunc(288 * s), trunc(58 * s));
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->setPen(QColor(31, 35, 40));
    painter->fillRect(item, QColor("#ffffff"));
    const bool hovered = option.state & QStyle::State_MouseOver;
    if (option.state & QStyle::State_HasFocus)
        painter->fillRect(row, QColor("#e1e1e1"));
    // Painted after the focus colour, so hovering covers it.
    if (hovered)
        painter->fillRect(row, QColor("#edf1f7"));

    const QVariant avatar = index.data(SessionRole::Avatar);
    // Without a picture the avatar's place stays blank and the text keeps its position.
    if (avatar.isValid()) {
        const int side = trunc(38 * s);
        painter->drawPixmap(trunc(left + 26 * s), trunc(top + 10 * s),
                            avatar.value<QPixmap>().scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }

    QFont font(tr("微软雅黑"));
    font.setPixelSize(qMax(12, trunc(14 * s)));
    painter->setFont(font);
    painter->drawText(QRect(trunc(left + 74 * s), trunc(top + 12 * s), trunc(133 * s), trunc(18 * s)),
                      Qt::AlignLeft | Qt::AlignVCenter,
                      text_shortening::truncateText(SessionListMode::displayName(index), trunc(12 * s)));

    const int state = index.data(SessionRole::LastMsgState).toInt();
    // State 1 shows the sending icon and 2 the failed one; other values show none and leave the
    // text box at full width.
    const QPixmap *mark = state == 1 ? &m_sending : state == 2 ? &m_failed : nullptr;
    const QRect message = messageRect(item, s, mark != nullptr);
    // The size has to be set before QFontMetrics(font) is built below, because the message is cut
    // to those metrics. The time is drawn with the same font and pen.
    font.setPixelSize(messagePixelSize(s));
    painter->setFont(font);
    painter->setPen(QColor(183, 184, 187));
    if (mark != nullptr)
        painter->drawPixmap(trunc(left + 74 * s), trunc(top + 35 * s),
                            mark->scaled(12, 12, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    painter->drawText(
        message, Qt::AlignLeft | Qt::AlignVCenter,
        shownMessage(index.data(SessionRole::LastMsgText).toString(), s, QFontMetrics(font), message.width()));
    painter->drawText(timeRect(row, s), Qt::AlignLeft | Qt::AlignVCenter,
                      SessionListMode::formatMsgTime(index.data(SessionRole::LastMsgTime).toLongLong(), true));

    const Badge badge = badgeFor(index.data(SessionRole::UnreadCount).toInt(), s);
    if (badge.width > 0) {
        // Placed from the right edge of the message box, so changing messageRect moves the badge
        // too.
        const QRectF pill(message.right() + 5 * s, message.top() + 6 * s, badge.width, trunc(15 * s));
        painter->setPen(QColor(255, 67, 62));
        painter->setBrush(QColor(255, 67, 62));
        painter->drawRoundedRect(pill, badge.roundness, badge.roundness, Qt::RelativeSize);
        painter->setPen(Qt::white);
        painter->drawText(pill, Qt::AlignCenter, badge.text);
    }
    if (hovered)
        painter->drawPixmap(trunc(left + 7 * s), trunc(top + 22 * s),
                            m_delete.scaled(14, 14, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    // Matches the save() above; a return added in between would leave the view's painter altered
    // for the next row.
    painter->restore();
}

// Uses the same 288 x 58 as the row in paint; change both together, or highlights and row spacing
// no longer agree.
QSize SessionItemDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    return QSize(trunc(288 * m_scale), trunc(58 * m_scale));
}

// A press in the delete square is reported with the row's index and consumed, whichever mouse
// button it was and whether or not the icon is visible. The receiver does the deleting. Other
// events go to the base class.
bool SessionItemDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                      const QModelIndex &index)
{
    if (event->type() == QEvent::MouseButtonPress &&
        deleteSquare(option.rect).contains(static_cast<QMouseEvent *>(event)->pos())) {
        emit signal_SessionItemDelegate_DeleteSessionItem(index);
        return true;
    }
    if (event->type() == QEvent::MouseButtonDblClick) {
        emit signal_SessionItemDelegate_DoubelClick(index);
        return true;
    }
    return QItemDelegate::editorEvent(event, model, option, index);
}

// Shows the full message or name, which paint may have shortened. Returning true for other help
// events too keeps the base class's handling out.
bool SessionItemDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                    const QModelIndex &index)
{
    if (event->type() == QEvent::ToolTip) {
        const double s = m_scale;
        const QRect &item = option.rect;
        const int shift = index.data(SessionRole::LastMsgState).toInt() > 0 ? 12 : 0;
        // The hover areas are computed here, not taken from messageRect, and are wider than the
        // drawn text: at scale 1 the message area is 153 wide from x 74, or 141 from 86 with the
        // shift. A change to the row layout has to be repeated here.
        const QRect message(trunc(item.left() + 74 * s + shift), item.top() + 30, trunc(153 - shift * s),
                            trunc(21 * s));
        const QRect name(trunc(item.left() + 74 * s), trunc(item.top() + 12 * s), trunc(153 * s), 15);
        const QString text = index.data(SessionRole::LastMsgText).toString();
        const QString shown = SessionListMode::displayName(index);
        // The message is tested first, so it wins where the two areas overlap. The rectangle
        // passed on makes Qt hide the tip once the pointer leaves it; otherwise it goes after 1000
        // ms.
        if (message.contains(event->pos()) && !text.isEmpty())
            QToolTip::showText(event->globalPos(), plainToolTip(text), view, message, 1000);
        else if (name.contains(event->pos()) && !shown.isEmpty())
            QToolTip::showText(event->globalPos(), plainToolTip(shown), view, name, 1000);
    }
    return true;
}
