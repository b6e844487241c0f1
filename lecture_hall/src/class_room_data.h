#pragma once

#include "lecture_hall/yb_class_room_help.h"

#include <QList>
#include <QObject>
#include <QString>

#include <memory>

class MemberListItemModel;
class SortFilterProxyModel;

// What the classroom's data needs of its owner: the room-wide mute flag that
// newly listed members take, and where the number of members is shown.
class ClassRoomDataOwner
{
public:
    virtual ~ClassRoomDataOwner() = default;
    virtual bool memberListAllMuted() const = 0;
    virtual void showMemberCount(int count) = 0;
};

// The classroom's state between calls of the facade: the own-user, class and
// teacher records, and the member list with its sorted view.
class ClassRoomData : public QObject
{
    Q_OBJECT
public:
    // owner may be null: no room-wide mute, the count is shown nowhere.
    ClassRoomData(ClassRoomDataOwner *owner, QObject *parent);
    ~ClassRoomData() override;

    void setMySelfInfo(const YBClassRoomHelp::MySelfInfo &info);
    void setClassInfo(const YBClassRoomHelp::MyClassInfo &info);
    void setTeacherData(const YBClassRoomHelp::MyClassTeacherData &data);
    YBClassRoomHelp::MySelfInfo getMySelfInfo() const;
    YBClassRoomHelp::MyClassInfo getClassInfo() const;
    YBClassRoomHelp::MyClassTeacherData getTeacherData() const;

    // Makes accid the teacher teaching now (role 4); the previous one drops to 3.
    void setTeacherLive(QString accid);
    void resetTeacher();

    void addChatRoomManager(QString accid, int role);
    void delChatRoomManager(QString accid);
    bool isManager(const QString &accid) const;

    void setMemberList(QList<YBClassRoomHelp::ClassRoomMember> members);
    void addMember(YBClassRoomHelp::ClassRoomMember member);
    void removeMember(QString accid);
    bool findMember(QString accid, YBClassRoomHelp::ClassRoomMember *out) const;
    void setAllMute(bool muted);
    void setMemberMute(QString operatorAccid, QString operatorNick, QString targetAccid, QString targetNick, bool mute);
    void setMemberFriend(QString accid, bool isFriend);
    void searchMember(QString text);
    void clearMembers();
    void reset();

    // The sorted view of the members, for the member list.
    SortFilterProxyModel *proxyModel() const { return m_pProxyModel; }
    MemberListItemModel *memberModel() const { return m_pMemberModel; }

private:
    void showMemberCount();

    ClassRoomDataOwner *m_pInterface;
    std::shared_ptr<YBClassRoomHelp::MySelfInfo> m_mySelfInfo;
    std::shared_ptr<YBClassRoomHelp::MyClassInfo> m_classInfo;
    std::shared_ptr<YBClassRoomHelp::MyClassTeacherData> m_teacherData;
    SortFilterProxyModel *m_pProxyModel;
    MemberListItemModel *m_pMemberModel;
};
