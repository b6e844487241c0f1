/*
 * Supplies the comparisons by which the proxy models sort courses, friends and recent sessions.
 * SortProxyModel picks the course or the name comparison by a flag, and the session model has its
 * own. Rows are read through their roles, and where the course or session keys do not decide, the
 * base class compares the rows by the sort role.
 */
#include "lesson/sort_proxy_model.h"

#include "lesson/courselist_item_mode.h"
#include "lesson/friend_list_model.h"
#include "lesson/pinyin_initials.h"
#include "lesson/session_list_mode.h"
#include "lesson/text_shortening.h"

#include <QDateTime>

SortProxyModel::SortProxyModel(QObject *parent)
    : QSortFilterProxyModel(parent)
{}

bool SortProxyModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    if (!left.isValid() || !right.isValid())
        return false;
    // The flag is a plain member, so changing it does not re-sort rows already sorted; set it
    // before sorting or call invalidate() afterwards.
    return m_bNameOrder ? nameLessThan(left, right) : courseLessThan(left, right);
}

bool SortProxyModel::courseLessThan(const QModelIndex &left, const QModelIndex &right) const
{
    const bool leftLive = left.data(CourseRole::Living).toBool();
    const bool rightLive = right.data(CourseRole::Living).toBool();
    // A row that is not live counts as less, and below a public one does too, so live and paid
    // courses come first when the sort is descending.
    if (leftLive != rightLive)
        return rightLive;
    const bool leftPublic = left.data(CourseRole::IsPublic).toBool();
    const bool rightPublic = right.data(CourseRole::IsPublic).toBool();
    if (leftPublic != rightPublic)
        return leftPublic;
    const QString leftStart = left.data(CourseRole::StartTime).toString();
    const QString rightStart = right.data(CourseRole::StartTime).toString();
    // Without both start times there is nothing to compare, so the base class decides; so it does
    // below for equal times or text that does not match the format.
    if (leftStart.isEmpty() || rightStart.isEmpty())
        return QSortFilterProxyModel::lessThan(left, right);
    const QString format = QStringLiteral("yyyy-MM-dd hh:mm:ss");
    const QDateTime leftTime = QDateTime::fromString(leftStart, format);
    const QDateTime rightTime = QDateTime::fromString(rightStart, format);
    if (leftTime.isValid() && rightTime.isValid() && leftTime < rightTime)
        return true;
    if (!leftTime.isValid() || !rightTime.isValid() || leftTime == rightTime)
        return QSortFilterProxyModel::lessThan(left, right);
    return false;
}

bool SortProxyModel::keyLessThan(const QByteArray &left, const QByteArray &right)
{
    const int common = qMin(left.size(), right.size());
    for (int i = 0; i < common; ++i) {
        const auto l = static_cast<unsigned char>(left.at(i));
        const auto r = static_cast<unsigned char>(right.at(i));
        if (l != r)
            return l % 64 < r % 64;
    }
    return left.size() < right.size();
}

bool SortProxyModel::nameLessThan(const QModelIndex &left, const QModelIndex &right) const
{
    const auto shownName = [](const QModelIndex &index) {
        const QString remark = index.data(FriendRole::Remark).toString();
        return remark.isEmpty() ? index.data(FriendRole::Nickname).toString() : remark;
    };
    const QByteArray leftKey = pinyin_initials::keyOf(text_shortening::toGbk(shownName(left)));
    const QByteArray rightKey = pinyin_initials::keyOf(text_shortening::toGbk(shownName(right)));
    return keyLessThan(leftKey, rightKey);
}

SortProxySessionModel::SortProxySessionModel(QObject *parent)
    : QSortFilterProxyModel(parent)
{}

bool SortProxySessionModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    if (!left.isValid() || !right.isValid())
        return false;
    const int leftTime = left.data(SessionRole::LastMsgTime).toInt();
    const int rightTime = right.data(SessionRole::LastMsgTime).toInt();
    if (leftTime != rightTime)
        return leftTime > rightTime;
    return QSortFilterProxyModel::lessThan(left, right);
}
