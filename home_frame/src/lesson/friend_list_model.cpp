/*
 * Holds friend records keyed by account id and paints each as a row with an avatar and one name.
 * Records enter through addFriend or setFriendList, which have the avatar book resolve a picture
 * path before the record is stored. The delegate reads the rows back through the role numbers in
 * data, so it works on whatever index the view hands it. Changes made by account id end in a full
 * model reset, as does the arrival of a picture, while setData announces just the one row it
 * changed.
 */
#include "lesson/friend_list_model.h"

#include "lesson/avatar_book.h"
#include "lesson/text_shortening.h"

#include <widget_kit/auto_resize.h>
#include <widget_kit/plain_tool_tip.h>

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

using LessonWigetHelper::FriendStruct;

namespace {

int trunc(double value)
{
    return static_cast<int>(value);
}

} // namespace

FriendListModel::FriendListModel(QObject *parent)
    : QAbstractListModel(parent)
    , m_pAvatars(new AvatarBook(true, this))
{
    // Pictures can arrive after their rows are shown. The reset makes views ask data again, which
    // then finds the new picture in the book.
    connect(m_pAvatars, &AvatarBook::pictureArrived, this, &FriendListModel::reset);
}

// Linear scan with an exact, case-sensitive match. Callers must check for -1 before using the
// result as a row number.
int FriendListModel::rowOf(const QString &accountId) const
{
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i).accid == accountId)
            return i;
    }
    return -1;
}

// Makes attached views and proxies read everything again. Persistent indexes and selections do not
// survive it, so code outside should remember account ids, not indexes.
void FriendListModel::reset()
{
    beginResetModel();
    endResetModel();
}

// A known account is updated in place and keeps its position; a new one goes to the front. Looking
// the account up first is what keeps a repeated add from creating a second row.
void FriendListModel::addFriend(FriendStruct record)
{
    const int row = rowOf(record.accid);
    if (row >= 0) {
        FriendStruct &known = m_rows[row];
        known.nickname = record.nickname;
        known.remark = record.remark;
        known.extraText = record.extraText;
        known.isFriend = record.isFriend;
        known.localAvatarPath = m_pAvatars->resolve(record.accid, record.avatarUrl);
    } else {
        record.localAvatarPath = m_pAvatars->resolve(record.accid, record.avatarUrl);
        m_rows.prepend(record);
    }
    reset();
}

void FriendListModel::setFriendList(const QList<FriendStruct> &records)
{
    // Each record is copied because its avatar path is filled in here while the caller's list is
    // const.
    for (FriendStruct record : records) {
        // Because rows are appended as the loop runs, this also drops repeats within the same
        // batch: for ids A, B, A the second A is skipped. An account already listed keeps its old
        // values.
        if (rowOf(record.accid) >= 0)
            continue;
        record.localAvatarPath = m_pAvatars->resolve(record.accid, record.avatarUrl);
        m_rows.append(record);
    }
    reset();
}

// Returns copies, so the result stays usable after the rows change. An empty keyword is contained
// in every string and therefore returns all rows.
QList<FriendStruct> FriendListModel::searchFriend(const QString &keyword) const
{
    QList<FriendStruct> found;
    for (const FriendStruct &row : m_rows) {
        if (row.nickname.contains(keyword, Qt::CaseInsensitive) || row.remark.contains(keyword, Qt::CaseInsensitive))
            found.append(row);
    }
    return found;
}

void FriendListModel::updateFriendRemark(const QString &accountId, const QString &remark)
{
    const int row = rowOf(accountId);
    if (row >= 0)
        m_rows[row].remark = remark;
    reset();
}

void FriendListModel::deleteFriend(const QString &accountId)
{
    const int row = rowOf(accountId);
    if (row >= 0)
        m_rows.removeAt(row);
    reset();
}

void FriendListModel::clearFriends()
{
    m_rows.clear();
    reset();
}

int FriendListModel::rowCount(const QModelIndex &) const
{
    return m_rows.size();
}

// Names and ids are available under the FriendRole numbers alone. Standard roles such as
// Qt::DisplayRole get an invalid value, so a stock delegate would show no text.
QVariant FriendListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size())
        return QVariant();
    const FriendStruct &row = m_rows.at(index.row());
    switch (role) {
    case FriendRole::Accid:
        return row.accid;
    case FriendRole::AvatarUrl:
        return row.avatarUrl;
    case FriendRole::Nickname:
        return row.nickname;
    case FriendRole::Remark:
        return row.remark;
    case FriendRole::ExtraText:
        return row.extraText;
    case FriendRole::IsFriend:
        return row.isFriend;
    // Looked up in the book at each read, not stored in the row, so a late picture needs no change
    // to the record.
    case FriendRole::Avatar:
        return m_pAvatars->picture(row.accid);
    default:
        return QVariant();
    }
}

// Changes one field and signals that row alone, which spares views a full reset.
// FriendRole::Avatar is refused with false because no field of the record holds the picture.
bool FriendListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size())
        return false;
    FriendStruct &row = m_rows[index.row()];
    switch (role) {
    case FriendRole::Accid:
        row.accid = value.toString();
        break;
    case FriendRole::AvatarUrl:
        row.avatarUrl = value.toString();
        break;
    case FriendRole::Nickname:
        row.nickname = value.toString();
        break;
    case FriendRole::Remark:
        row.remark = value.toString();
        break;
    case FriendRole::ExtraText:
        row.extraText = value.toString();
        break;
    case FriendRole::IsFriend:
        row.isFriend = value.toBool();
        break;
    default:
        return false;
    }
    emit dataChanged(index, index);
    return true;
}

// Reads through the index's roles instead of m_rows, so an index of a proxy model works as well as
// one of this model.
QString FriendListModel::displayName(const QModelIndex &index)
{
    const QString remark = index.data(FriendRole::Remark).toString();
    if (!remark.isEmpty())
        return remark;
    const QString nickname = index.data(FriendRole::Nickname).toString();
    return nickname.isEmpty() ? index.data(FriendRole::Accid).toString() : nickname;
}

FriendItemDelegate::FriendItemDelegate(QObject *parent)
    : QItemDelegate(parent)
{
    AutoResize::GetInstance()->getScreenScale(m_scale);
}

// Positions are layout units multiplied by the screen scale and offset from the item's corner.
// White covers the whole item, which may be wider than the row, while the state colours stop at
// the row's 288 units.
void FriendItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const double s = m_scale;
    const QRect &item = option.rect;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->setPen(QColor(31, 35, 40));
    const QRect row(item.left(), item.top(), trunc(288 * s), item.height());
    painter->fillRect(item, QColor("#ffffff"));
    if (option.state & QStyle::State_HasFocus)
        painter->fillRect(row, QColor("#e1e1e1"));
    // Painted after the focus colour, so a focused row under the pointer shows the hover colour.
    if (option.state & QStyle::State_MouseOver)
        painter->fillRect(row, QColor("#edf1f7"));

    QFont font(tr("微软雅黑"));
    // Keeps small screens readable: at scale 0.75 the size would be 10, so 12 is used, while scale
    // 1.5 gives 21.
    font.setPixelSize(qMax(12, trunc(14 * s)));
    painter->setFont(font);
    const QVariant avatar = index.data(FriendRole::Avatar);
    // Without a picture the space stays blank. The name has a fixed offset of 74 units, so it does
    // not move when the picture appears.
    if (avatar.isValid()) {
        const int side = trunc(38 * s);
        painter->drawPixmap(trunc(item.left() + 26 * s), trunc(item.top() + 5 * s),
                            avatar.value<QPixmap>().scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
    painter->drawText(QRect(trunc(item.left() + 74 * s), trunc(item.top() + 14 * s), trunc(200 * s), trunc(18 * s)),
                      Qt::AlignLeft | Qt::AlignVCenter,
                      text_shortening::truncateText(FriendListModel::displayName(index), trunc(22 * s)));
    painter->restore();
}

// The width must match the row width in paint, or the state colours would no longer fit the item.
// At scale 1.25 a row is 360 by 60 pixels.
QSize FriendItemDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    return QSize(trunc(288 * m_scale), trunc(48 * m_scale));
}

bool FriendItemDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                     const QModelIndex &index)
{
    // Returning true consumes the double click, so the base class does not handle it too. Other
    // events go to the base class.
    if (event->type() == QEvent::MouseButtonDblClick) {
        emit signal_FriendItemDelegate_DdClicked(index);
        return true;
    }
    return QItemDelegate::editorEvent(event, model, option, index);
}

bool FriendItemDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                   const QModelIndex &index)
{
    if (event->type() == QEvent::ToolTip) {
        const double m = qMin(double(m_scale), 1.0);
        const QRect &item = option.rect;
        const QRect area(trunc(item.left() + 74 * m), trunc(item.top() + 12 * m), trunc(153 * m), 15);
        // The tip is built from the same name that paint passes through truncateText, so a
        // shortened name can be read here. Qt hides it after 1000 ms or once the pointer leaves
        // the area.
        if (area.contains(event->pos()))
            QToolTip::showText(event->globalPos(), plainToolTip(FriendListModel::displayName(index)), view, area, 1000);
    }
    return true;
}
