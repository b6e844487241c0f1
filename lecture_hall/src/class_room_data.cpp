/*
 * Keeps the state of one classroom: the user, the class, the teacher and the member list. The
 * three records are replaced as a whole and handed out as copies, while member changes are passed
 * to the list model by accid and role. The proxy model on top supplies the sorted view, and the
 * owner is told the new count after members are set, added or removed. The user's record has to be
 * set before the member list, because setMemberList compares against it.
 */
#include "class_room_data.h"

#include "member_list_item_model.h"

using namespace YBClassRoomHelp;

// The records start as empty objects, and each later assignment here puts in a new object, so the
// getters dereference them without a null test. The owner is a plain pointer and may be null.
ClassRoomData::ClassRoomData(ClassRoomDataOwner *owner, QObject *parent)
    : QObject(parent)
    , m_pInterface(owner)
    , m_mySelfInfo(std::make_shared<MySelfInfo>())
    , m_classInfo(std::make_shared<MyClassInfo>())
    , m_teacherData(std::make_shared<MyClassTeacherData>())
    , m_pProxyModel(new SortFilterProxyModel(this))
    , m_pMemberModel(new MemberListItemModel(this))
{
    m_pProxyModel->setSourceModel(m_pMemberModel);
    m_pProxyModel->sort(0, Qt::DescendingOrder);
}

ClassRoomData::~ClassRoomData() = default;

// Does not mark members again; isMySelf in rows already listed stays as setMemberList computed it.
void ClassRoomData::setMySelfInfo(const MySelfInfo &info)
{
    m_mySelfInfo = std::make_shared<MySelfInfo>(info);
}

void ClassRoomData::setClassInfo(const MyClassInfo &info)
{
    m_classInfo = std::make_shared<MyClassInfo>(info);
}

void ClassRoomData::setTeacherData(const MyClassTeacherData &data)
{
    m_teacherData = std::make_shared<MyClassTeacherData>(data);
}

MySelfInfo ClassRoomData::getMySelfInfo() const
{
    return *m_mySelfInfo;
}

MyClassInfo ClassRoomData::getClassInfo() const
{
    return *m_classInfo;
}

MyClassTeacherData ClassRoomData::getTeacherData() const
{
    return *m_teacherData;
}

void ClassRoomData::setTeacherLive(QString accid)
{
    // Changes only this field; the rest of the teacher's record stays.
    m_teacherData->teacherAccid = accid;
    m_pMemberModel->setDataByAccid(accid, ROLE_LIVE_TEACHER, MEMBER_ROLE);
}

void ClassRoomData::resetTeacher()
{
    m_teacherData = std::make_shared<MyClassTeacherData>();
    // The accid comes from the model, since the record was emptied on the line above. The
    // teacher's row stays in the list with the ordinary teacher role.
    m_pMemberModel->setDataByAccid(m_pMemberModel->liveTeacherAccid(), ROLE_TEACHER, MEMBER_ROLE);
}

void ClassRoomData::addChatRoomManager(QString accid, int role)
{
    m_pMemberModel->addManager(accid, role);
}

void ClassRoomData::delChatRoomManager(QString accid)
{
    m_pMemberModel->delManager(accid);
}

bool ClassRoomData::isManager(const QString &accid) const
{
    return m_pMemberModel->isManager(accid);
}

// Without an owner there is nobody to tell, and the call does nothing.
void ClassRoomData::showMemberCount()
{
    if (m_pInterface != nullptr)
        m_pInterface->showMemberCount(m_pMemberModel->memberCount());
}

// Asks for the room's mute flag once and stamps it on every entry, and marks the entry whose accid
// equals the user's own. This happens before the merge, so the model receives finished rows.
void ClassRoomData::setMemberList(QList<ClassRoomMember> members)
{
    const bool allMuted = m_pInterface != nullptr && m_pInterface->memberListAllMuted();
    for (ClassRoomMember &m : members) {
        m.allMuted = allMuted;
        m.isMySelf = m.accid == m_mySelfInfo->accid;
    }
    m_pMemberModel->mergeMembers(members);
    showMemberCount();
}

void ClassRoomData::addMember(ClassRoomMember member)
{
    m_pMemberModel->addMember(member);
    showMemberCount();
}

void ClassRoomData::removeMember(QString accid)
{
    m_pMemberModel->removeMember(accid);
    showMemberCount();
}

bool ClassRoomData::findMember(QString accid, ClassRoomMember *out) const
{
    return m_pMemberModel->findMember(accid, out);
}

// The room-wide mute has a role of its own, apart from MEMBER_MUTED, which setMemberMute uses for
// a single member.
void ClassRoomData::setAllMute(bool muted)
{
    m_pMemberModel->setAllMuted(muted, MEMBER_ALL_MUTED);
}

// Only the target's accid and the flag are used.
void ClassRoomData::setMemberMute(QString, QString, QString targetAccid, QString, bool mute)
{
    m_pMemberModel->setDataByAccid(targetAccid, mute, MEMBER_MUTED);
}

void ClassRoomData::setMemberFriend(QString accid, bool isFriend)
{
    m_pMemberModel->setDataByAccid(accid, isFriend, MEMBER_FRIEND);
}

void ClassRoomData::searchMember(QString text)
{
    m_pMemberModel->setSearchText(text);
}

// Managers are kept and no count is reported, so a refresh of the list can start from here.
void ClassRoomData::clearMembers()
{
    m_pMemberModel->clearMembers();
}

// Unlike clearMembers this drops the managers too. The model objects themselves stay, so a view
// attached to the proxy remains connected.
void ClassRoomData::reset()
{
    m_mySelfInfo = std::make_shared<MySelfInfo>();
    m_classInfo = std::make_shared<MyClassInfo>();
    m_teacherData = std::make_shared<MyClassTeacherData>();
    clearMembers();
    m_pMemberModel->clearManagers();
}
