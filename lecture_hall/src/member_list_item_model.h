#pragma once

#include "lecture_hall/yb_class_room_help.h"

#include <QAbstractListModel>
#include <QList>
#include <QMap>
#include <QSortFilterProxyModel>
#include <QString>
#include <QVariant>

#include <memory>

// Roles under which the member list hands out a member's fields.
enum MemberRole {
    MEMBER_ACCID = Qt::UserRole,           // 256, QString
    MEMBER_RESERVED2 = Qt::UserRole + 1,   // 257, QString
    MEMBER_NICK = Qt::UserRole + 2,        // 258, QString
    MEMBER_ROLE = Qt::UserRole + 3,        // 259, int (MyRoleType)
    MEMBER_ALL_MUTED = Qt::UserRole + 4,   // 260, bool; false for managers
    MEMBER_MUTED = Qt::UserRole + 5,       // 261, bool
    MEMBER_HEAD_ICON = Qt::UserRole + 6,   // 262, QString
    MEMBER_MYSELF = Qt::UserRole + 7,      // 263, bool
    MEMBER_FRIEND = Qt::UserRole + 8,      // 264, bool
    MEMBER_NICK_COLOUR = Qt::UserRole + 9, // 265, int
};

// The chat room's members, at most one per account id, with the map of room
// managers and the account of the teacher who is teaching now. A search keeps
// its own list of matches: its rows are shown instead of the members until the
// search text is emptied, and a member removed meanwhile stays in it (the
// record lives on as long as either list holds it).
class MemberListItemModel : public QAbstractListModel
{
    Q_OBJECT
public:
    explicit MemberListItemModel(QObject *parent = nullptr);
    ~MemberListItemModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;

    bool setDataByAccid(QString accid, QVariant value, int role);

    void addManager(QString accid, int role);
    void delManager(QString accid);
    bool isManager(QString accid) const;
    void clearManagers();

    void clearMembers();
    // Adds the members not listed yet; listed ones are left as they are.
    void mergeMembers(QList<YBClassRoomHelp::ClassRoomMember> members);
    void addMember(YBClassRoomHelp::ClassRoomMember member);
    void removeMember(QString accid);
    bool findMember(QString accid, YBClassRoomHelp::ClassRoomMember *out) const;
    // A non-empty text lists the members whose nickname holds it (any case).
    void setSearchText(QString text);
    void setAllMuted(QVariant value, int role);
    QString liveTeacherAccid() const;

    // Number of listed members (not of search matches).
    int memberCount() const;
    bool isSearching() const { return m_searchMode; }

private:
    using Member = std::shared_ptr<YBClassRoomHelp::ClassRoomMember>;

    const QList<Member> &activeList() const;
    // Applies the manager map, the live teacher and the muted-role rule to m;
    // appends it unless its account is listed. True when appended.
    bool appendMember(YBClassRoomHelp::ClassRoomMember m);
    Member memberByAccid(const QString &accid) const;
    void demoteLiveTeachers();

    QList<Member> m_members;
    QList<Member> m_searchResult;
    QMap<QString, int> m_managers;
    QString m_liveTeacherAccid;
    bool m_searchMode = false;
};

// Orders members by role (highest first), unmuted before muted, then by the
// initials of their nicknames; filters nothing. Meant for a descending sort.
class SortFilterProxyModel : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

protected:
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;
};

// The comparison behind SortFilterProxyModel::lessThan on two initials strings:
// at the first difference, true when left's character is greater; when one is
// a prefix of the other, true when left is longer.
bool initialsLessThan(const QByteArray &left, const QByteArray &right);
