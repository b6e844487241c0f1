/*
 * Declares a list model of friends and the delegate that draws its rows. The two are linked by the
 * FriendRole numbers and by displayName, which the delegate uses for both the painted name and the
 * tool tip. The model owns its rows and its avatar book; the delegate keeps no friend data, just
 * the screen scale.
 */
#pragma once

#include <home_frame/home_records.h>

#include <QAbstractListModel>
#include <QItemDelegate>

class AvatarBook;

namespace FriendRole {
// Numbering starts at 256, which is Qt::UserRole, so the values cannot collide with Qt's built-in
// roles.
enum {
    Accid = 256,
    AvatarUrl = 257,
    Nickname = 258,
    Remark = 259,
    ExtraText = 260,
    IsFriend = 261,
    Avatar = 262,
};
}

// The student's friends, one row per account, with their round avatars.
class FriendListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    explicit FriendListModel(QObject *parent = nullptr);

    void addFriend(LessonWigetHelper::FriendStruct record);
    // Adds to the rows already present. Call clearFriends first to replace them.
    void setFriendList(const QList<LessonWigetHelper::FriendStruct> &records);
    // Rows whose nickname or remark contains the keyword, ignoring case.
    QList<LessonWigetHelper::FriendStruct> searchFriend(const QString &keyword) const;
    void updateFriendRemark(const QString &accountId, const QString &remark);
    void deleteFriend(const QString &accountId);
    void clearFriends();
    int friendCount() const { return m_rows.size(); }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;

    // The book is a child of the model and dies with it, so callers must not delete it or keep it
    // longer.
    AvatarBook *avatars() const { return m_pAvatars; }

    // The name a row shows: remark, else nickname, else account id.
    static QString displayName(const QModelIndex &index);

private:
    int rowOf(const QString &accountId) const;
    void reset();

    // In order of arrival, with single additions at the front and lists at the end. Any sorting
    // for display is left to a proxy.
    QList<LessonWigetHelper::FriendStruct> m_rows;
    AvatarBook *m_pAvatars = nullptr;
};

// Paints a friend row and reports double clicks.
class FriendItemDelegate : public QItemDelegate
{
    Q_OBJECT
public:
    explicit FriendItemDelegate(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

signals:
    // The index belongs to the model the view shows. Behind a proxy it must be mapped before its
    // row number is used on the source model.
    void signal_FriendItemDelegate_DdClicked(QModelIndex index);

private:
    float m_scale = 1.0f;
};
