/*
 * Holds the room's members, serves them to the view and defines the order for the sorting proxy.
 * Members are shared pointers, so a search result lists the same objects as the full list, and an
 * edit through one shows in the other; activeList picks which of the two is read. Manager roles
 * and the live teacher's account are remembered apart from the rows and applied in appendMember,
 * so they also hold for someone who joins later. Adding, removing and searching are wrapped in a
 * model reset, which makes attached views read the rows anew.
 */
#include "member_list_item_model.h"

#include "local_bytes.h"

using YBClassRoomHelp::ClassRoomMember;

MemberListItemModel::MemberListItemModel(QObject *parent)
    : QAbstractListModel(parent)
{}

MemberListItemModel::~MemberListItemModel() = default;

const QList<MemberListItemModel::Member> &MemberListItemModel::activeList() const
{
    return m_searchMode ? m_searchResult : m_members;
}

int MemberListItemModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    return activeList().size();
}

QVariant MemberListItemModel::data(const QModelIndex &index, int role) const
{
    const QList<Member> &list = activeList();
    if (!index.isValid() || index.row() < 0 || index.row() >= list.size())
        return QVariant();
    const ClassRoomMember &m = *list.at(index.row());
    switch (role) {
    case MEMBER_ACCID:
        return m.accid;
    case MEMBER_RESERVED2:
        return m.reserved2;
    case MEMBER_NICK:
        return m.nick;
    case MEMBER_ROLE:
        return m.role;
    case MEMBER_ALL_MUTED:
        // A manager is reported as free of the room-wide mute although his record keeps the flag,
        // so the mute shows again once he stops being one. His personal mute is not affected.
        return m_managers.contains(m.accid) ? false : m.allMuted;
    case MEMBER_MUTED:
        return m.muted;
    case MEMBER_HEAD_ICON:
        return m.headIcon;
    case MEMBER_MYSELF:
        return m.isMySelf;
    case MEMBER_FRIEND:
        return m.isFriend;
    case MEMBER_NICK_COLOUR:
        return m.nickColour;
    default:
        return QVariant();
    }
}

namespace {

// Writes the plain field behind `role`; false for the roles with rules of
// their own (account, head picture, role) and for unknown roles.
bool assignField(ClassRoomMember &m, const QVariant &value, int role)
{
    switch (role) {
    case MEMBER_RESERVED2:
        m.reserved2 = value.toString();
        return true;
    case MEMBER_NICK:
        m.nick = value.toString();
        return true;
    case MEMBER_ALL_MUTED:
        m.allMuted = value.toBool();
        return true;
    case MEMBER_MUTED:
        m.muted = value.toBool();
        return true;
    case MEMBER_MYSELF:
        m.isMySelf = value.toBool();
        return true;
    case MEMBER_FRIEND:
        m.isFriend = value.toBool();
        return true;
    case MEMBER_NICK_COLOUR:
        m.nickColour = value.toInt();
        return true;
    default:
        return false;
    }
}

} // namespace

// Runs before role 4 is given through setData or setDataByAccid, so that the former live teacher
// falls back to 3 and does not stay live beside the new one.
void MemberListItemModel::demoteLiveTeachers()
{
    for (const Member &m : qAsConst(m_members)) {
        if (m->role == YBClassRoomHelp::ROLE_LIVE_TEACHER)
            m->role = YBClassRoomHelp::ROLE_TEACHER;
    }
}

bool MemberListItemModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    const QList<Member> &list = activeList();
    if (!index.isValid() || index.row() < 0 || index.row() >= list.size())
        return false;
    const Member m = list.at(index.row());
    if (role == MEMBER_ROLE) {
        if (value.toInt() == YBClassRoomHelp::ROLE_LIVE_TEACHER)
            demoteLiveTeachers();
        m->role = value.toInt();
    } else if (!assignField(*m, value, role)) {
        return false;
    }
    emit dataChanged(index, index);
    return true;
}

MemberListItemModel::Member MemberListItemModel::memberByAccid(const QString &accid) const
{
    for (const Member &m : m_members) {
        if (m->accid == accid)
            return m;
    }
    return nullptr;
}

bool MemberListItemModel::setDataByAccid(QString accid, QVariant value, int role)
{
    if (role == MEMBER_ROLE && value.toInt() == YBClassRoomHelp::ROLE_LIVE_TEACHER) {
        demoteLiveTeachers();
        // Remembered even for an account not listed yet, so that the teacher's
        // row is live as soon as it is added.
        m_liveTeacherAccid = accid;
    }
    const Member m = memberByAccid(accid);
    if (!m)
        return false;
    if (role == MEMBER_HEAD_ICON) {
        m->headIcon = value.toString();
    } else if (role == MEMBER_ROLE) {
        // Forgets the live teacher when he is set back to 3; otherwise appendMember would make him
        // live again on his next arrival.
        if (m->role == YBClassRoomHelp::ROLE_LIVE_TEACHER && value.toInt() == YBClassRoomHelp::ROLE_TEACHER)
            m_liveTeacherAccid.clear();
        m->role = value.toInt();
    } else {
        assignField(*m, value, role); // any other role changes nothing
    }
    // The whole model is reset, not one row reported, because demoteLiveTeachers may have altered
    // other rows as well.
    beginResetModel();
    endResetModel();
    return true;
}

void MemberListItemModel::addManager(QString accid, int role)
{
    // Kept even for an account that is not listed, for appendMember to apply on arrival; a second
    // call replaces the earlier role.
    m_managers.insert(accid, role);
    for (const Member &m : qAsConst(m_members)) {
        if (m->accid == accid)
            m->role = role;
    }
}

void MemberListItemModel::delManager(QString accid)
{
    m_managers.remove(accid);
    for (const Member &m : qAsConst(m_members)) {
        if (m->accid == accid)
            m->role = YBClassRoomHelp::ROLE_STUDENT;
    }
}

bool MemberListItemModel::isManager(QString accid) const
{
    return m_managers.contains(accid);
}

void MemberListItemModel::clearManagers()
{
    m_managers.clear();
}

void MemberListItemModel::clearMembers()
{
    beginResetModel();
    m_members.clear();
    // The result shares the member objects, so it has to be emptied too, or an open search would
    // go on showing them. Managers and the live teacher's account stay remembered.
    m_searchResult.clear();
    endResetModel();
}

// The order of the steps decides: a manager's role replaces the one in the record, being the live
// teacher replaces both, and only the final role is tested for below zero. A record with role -1
// for a manager of role 2 ends as 2 and is not muted here. The caller must already have begun the
// model reset.
bool MemberListItemModel::appendMember(ClassRoomMember m)
{
    const auto manager = m_managers.constFind(m.accid);
    if (manager != m_managers.constEnd())
        m.role = manager.value();
    if (!m_liveTeacherAccid.isEmpty() && m.accid == m_liveTeacherAccid)
        m.role = YBClassRoomHelp::ROLE_LIVE_TEACHER;
    if (m.role < 0)
        m.muted = true;
    // Accounts are unique in the list: the entry already there wins, also over a duplicate within
    // one merged batch.
    if (memberByAccid(m.accid))
        return false;
    m_members.append(std::make_shared<ClassRoomMember>(m));
    return true;
}

void MemberListItemModel::mergeMembers(QList<ClassRoomMember> members)
{
    beginResetModel();
    for (const ClassRoomMember &m : qAsConst(members))
        appendMember(m);
    endResetModel();
}

void MemberListItemModel::addMember(ClassRoomMember member)
{
    // A listed account is left alone, and then the view has nothing to re-read.
    if (memberByAccid(member.accid))
        return;
    beginResetModel();
    appendMember(member);
    endResetModel();
}

void MemberListItemModel::removeMember(QString accid)
{
    beginResetModel();
    for (int i = 0; i < m_members.size(); ++i) {
        if (m_members.at(i)->accid == accid) {
            // One removal is enough, since appendMember keeps accounts unique.
            m_members.removeAt(i);
            break;
        }
    }
    endResetModel();
}

bool MemberListItemModel::findMember(QString accid, ClassRoomMember *out) const
{
    const Member m = memberByAccid(accid);
    if (!m || out == nullptr)
        return false;
    *out = *m;
    return true;
}

void MemberListItemModel::setSearchText(QString text)
{
    beginResetModel();
    m_searchResult.clear();
    if (!text.isEmpty()) {
        for (const Member &m : qAsConst(m_members)) {
            if (m->nick.contains(text, Qt::CaseInsensitive))
                m_searchResult.append(m);
        }
        // A text that matches nobody still switches to search mode and shows an empty list; only
        // an empty text brings the full list back.
        m_searchMode = true;
    } else {
        m_searchMode = false;
    }
    endResetModel();
}

void MemberListItemModel::setAllMuted(QVariant value, int role)
{
    if (role != MEMBER_ALL_MUTED)
        return;
    beginResetModel();
    for (const Member &m : qAsConst(m_members))
        m->allMuted = value.toBool();
    endResetModel();
}

QString MemberListItemModel::liveTeacherAccid() const
{
    return m_liveTeacherAccid;
}

int MemberListItemModel::memberCount() const
{
    // Counts the full list even during a search, when rowCount gives only the matches.
    return m_members.size();
}

// The order is reversed: the larger byte, or the longer string after an equal start, counts as
// less. B is less than A, and AB is less than A, so a descending sort gives A, AB, B. Bytes are
// compared as unsigned.
bool initialsLessThan(const QByteArray &left, const QByteArray &right)
{
    const int common = qMin(left.size(), right.size());
    for (int i = 0; i < common; ++i) {
        if (left.at(i) != right.at(i))
            return static_cast<unsigned char>(left.at(i)) > static_cast<unsigned char>(right.at(i));
    }
    return left.size() > right.size();
}

// Compares the role, then the personal mute, then the initials, each only when the one before is
// equal. Sorted descending, this puts higher roles first, unmuted before muted members, and
// nicknames from A onwards. Rows equal in all three give false both ways, as a sort requires.
bool SortFilterProxyModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    if (!left.isValid() || !right.isValid())
        return false;
    const int leftRole = left.data(MEMBER_ROLE).toInt();
    const int rightRole = right.data(MEMBER_ROLE).toInt();
    if (leftRole != rightRole)
        return leftRole < rightRole;
    const bool leftMuted = left.data(MEMBER_MUTED).toBool();
    const bool rightMuted = right.data(MEMBER_MUTED).toBool();
    if (leftMuted != rightMuted)
        return leftMuted;
    return initialsLessThan(nicknameInitials(left.data(MEMBER_NICK).toString()),
                            nicknameInitials(right.data(MEMBER_NICK).toString()));
}
