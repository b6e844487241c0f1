/*
 * Joins the classroom's window and its data object to the rest of the program. The do... methods
 * take a user's request, add the identity or room data kept in ClassRoomData and emit a
 * signal_ClassRoom_... signal, or call the data object or the window directly. The setters go the
 * other way and push mute flags and hints into the window. Sending itself is left to whoever is
 * connected to the signals.
 */
#include "lecture_hall/class_interface.h"

#include "UI/classroom_ui/class_room_ui.h"
#include "class_room_data.h"
#include "member_list_item_model.h"

#include <core_kit/course_link_share.h>

#include <QDesktopServices>
#include <QUrl>

// The data object asks its owner for the room-wide mute flag and where to
// show the member count; the interface answers from its flags and window.
class ClassInterface::DataOwner : public ClassRoomDataOwner
{
public:
    explicit DataOwner(ClassInterface *owner)
        : m_owner(owner)
    {}
    bool memberListAllMuted() const override { return m_owner->isAllMute(); }
    // The data object is created before the window, so a count that comes while there is no window
    // is dropped.
    void showMemberCount(int count) override
    {
        if (m_owner->m_pClassRoomUI)
            m_owner->m_pClassRoomUI->setOnLineNumber(count);
    }

private:
    // Not owned; the interface owns this object and so outlives it.
    ClassInterface *m_owner;
};

ClassInterface::ClassInterface(QObject *parent)
    : QObject(parent)
    , m_pDataOwner(std::make_unique<DataOwner>(this))
{
    // The data object comes first because the window is given its proxy model, the sorted view of
    // the members, two lines below.
    m_pClassRoomData = std::make_shared<ClassRoomData>(m_pDataOwner.get(), parent);
    m_pClassRoomUI = std::make_shared<ClassRoomUI>(this, nullptr);
    m_pClassRoomUI->setMemberModel(m_pClassRoomData->proxyModel());
    m_pClassRoomUI->setMuteStatus(false, false);
}

ClassInterface::~ClassInterface()
{
    // The data object is released while the window and m_pDataOwner still exist; m_pDataOwner,
    // whose raw pointer it holds, goes only after this body.
    m_pClassRoomData.reset();
    m_pClassRoomUI.reset();
}

// The window takes both flags together, so each setter sends the other one's stored value along.
// With the room muted, setMyselfMute(false) sends (false, true) and the room's mute stays shown.
void ClassInterface::setMyselfMute(bool mute)
{
    m_bMyselfMute = mute;
    m_pClassRoomUI->setMuteStatus(m_bMyselfMute, m_bAllMute);
}

void ClassInterface::setAllMute(bool mute)
{
    m_bAllMute = mute;
    m_pClassRoomUI->setMuteStatus(m_bMyselfMute, m_bAllMute);
}

void ClassInterface::setHintForm(const QString &text, int type)
{
    m_pClassRoomUI->setHintForm(text, type);
}

// Fills in the sender and the type only; the caller sets the content.
void ClassInterface::fillChatMsg(YBClassRoomHelp::ChatRoomMsgStruct &msg, YBClassRoomHelp::MsgType type)
{
    const YBClassRoomHelp::MySelfInfo self = m_pClassRoomData->getMySelfInfo();
    msg.accid = self.accid;
    msg.nick = self.nickname;
    msg.fallbackName = self.displayName;
    msg.type = type;
}

// Text goes out before the pictures, and one call can send both. Pictures are added to the chat
// window here; for text only the signal is emitted.
void ClassInterface::doSendMsgFormUI(QString &text, QStringList &pictures, const QMap<QString, QString> &mentions)
{
    YBClassRoomHelp::ChatRoomMsgStruct row;
    fillChatMsg(row, YBClassRoomHelp::MSG_TEXT);

    // Text of nothing but spaces is not sent. The spaces are removed from a copy for this test, so
    // the message itself keeps its own.
    if (!text.isEmpty() && !QString(text).remove(QLatin1Char(' ')).isEmpty()) {
        row.content = text;
        if (mentions.isEmpty()) {
            QString uuid;
            emit signal_ClassRoom_SendText(QString(), text, uuid);
        } else {
            QMap<QString, QString> extend = mentions;
            emit signal_ClassRoom_SendSpecialText(QString(), text, extend, row.messageId, true);
        }
    }

    if (!pictures.isEmpty()) {
        // The ban is tested before the number, so it is the reason shown even for too many
        // pictures. The limit refuses the whole set: five pictures are sent, six send none. Text
        // has already gone out by then.
        if (!m_bAllowSendImage) {
            setHintForm(tr("老师已禁止发送图片~"), 2);
        } else if (pictures.size() > 5) {
            setHintForm(tr("发送的图片过多，请逐条发送"), 2);
        } else {
            // One row serves all pictures: the sender stays, and content and type are set again
            // for each.
            for (const QString &path : qAsConst(pictures)) {
                row.content = path;
                row.type = YBClassRoomHelp::MSG_PICTURE;
                m_pClassRoomUI->addChatMsg(row, false);
                emit signal_ClassRoom_SendImage(QString(), path, QString());
            }
        }
    }

    // Looks at what was passed in, so refused pictures get only the hint from above.
    if (text.isEmpty() && pictures.isEmpty())
        setHintForm(tr("不能发送空消息哦~"), 2);
}

// Without a teacher in the room nothing is sent or shown but the hint. Otherwise the flower row
// appears locally before the signal is emitted.
void ClassInterface::doSendFlowerToTeacher()
{
    if (!m_pClassRoomData->getTeacherData().teacherPresent) {
        setHintForm(tr("老师不在，晚点再来送花吧~"), 1);
        return;
    }
    const YBClassRoomHelp::MySelfInfo self = m_pClassRoomData->getMySelfInfo();
    YBClassRoomHelp::ChatRoomMsgStruct row;
    row.type = YBClassRoomHelp::MSG_FLOWER;
    row.content = tr("%1 送给老师").arg(self.nickname);
    m_pClassRoomUI->addChatMsg(row, true);
    emit signal_ClassRoom_SendFlower(self.accid);
}

// Sends the quick reply as ordinary chat text, over the same signal as a message without mentions.
void ClassInterface::doSendResponseOne()
{
    QString uuid = QStringLiteral("1");
    emit signal_ClassRoom_SendText(QString(), QStringLiteral("1"), uuid);
}

void ClassInterface::doRaiseHand()
{
    emit signal_ClassRoom_RaiseHand(m_pClassRoomData->getMySelfInfo().accid);
}

void ClassInterface::doReplyWheatInvite(bool agree)
{
    emit signal_ClassRoom_OnWheatInvite(m_pClassRoomData->getMySelfInfo().accid, agree);
}

void ClassInterface::doReLoginChatRoom()
{
    emit signal_ClassRoom_ReloginChatRoom(m_pClassRoomData->getClassInfo().chatRoomId);
}

// Clears before asking: a receiver that delivers the new list during the emit would otherwise have
// it wiped. The shown count stays until members are set, added or removed.
void ClassInterface::doReflashMemberList()
{
    m_pClassRoomData->clearMembers();
    emit signal_ClassRoom_RefreshMember();
}

void ClassInterface::doSearchMemberAsString(const QString &text)
{
    m_pClassRoomData->searchMember(text);
}

void ClassInterface::doMemberListRightMouseClick(const QString &accid)
{
    YBClassRoomHelp::ClassRoomMember member;
    // When the accid is not in the list the menu still opens, with a default-constructed member in
    // place of anything the search may have left.
    if (!m_pClassRoomData->findMember(accid, &member))
        member = YBClassRoomHelp::ClassRoomMember();
    m_pClassRoomUI->showMemberMenu(member);
}

void ClassInterface::doWheatRightMouseClick(const QString &accid)
{
    YBClassRoomHelp::ClassRoomMember member;
    // Same fallback as for the member list, but the queue's own menu opens.
    if (!m_pClassRoomData->findMember(accid, &member))
        member = YBClassRoomHelp::ClassRoomMember();
    m_pClassRoomUI->showWheatMenu(member);
}

void ClassInterface::doShareWithQQ()
{
    share(CCourseLinkShare::QQFriends);
}

void ClassInterface::doShareWithWeChat()
{
    share(CCourseLinkShare::QRCode);
}

void ClassInterface::doShareWithSina()
{
    share(CCourseLinkShare::Weibo);
}

// The link type used is QZone, despite the method's name.
void ClassInterface::doShareWithZoom()
{
    share(CCourseLinkShare::QZone);
}

// All share targets end here and differ only in the type given to the link builder; the finished
// link opens through the desktop's URL handler.
void ClassInterface::share(int shareType)
{
    const YBClassRoomHelp::MyClassInfo info = m_pClassRoomData->getClassInfo();
    std::string link;
    CCourseLinkShare::GetInstance()->GetCourseShareLink(shareType, int(info.classId), int(info.chapterId),
                                                        info.isOpenClass, info.coverUrl.toStdString(),
                                                        info.title.toStdString(), link);
    // The builder writes the scheme itself (http or https) and takes only the
    // host from the configuration, so the link is always a web page.
    QDesktopServices::openUrl(QUrl(QString::fromStdString(link), QUrl::TolerantMode));
}
