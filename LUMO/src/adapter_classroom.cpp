// Entering and leaving a live classroom, and the classroom's requests.

#include <lumo_shell/main_apapter.h>

#include <lecture_hall/class_room_manager.h>

#include <journal_core/journal_core.h>

void MainApapter::ClassRoomAdaDestruction()
{
    JLOG_TRACE("MainApapter::ClassRoomAdaDestruction End...");
    // Destory, never GetInstance: that would build a new classroom.
    ClassRoomManager::Destory();
}

void MainApapter::slot_classRoom_close()
{
    if (!enterSlot(__func__))
        return;
    // Empty until the classroom issue fills it.
}

void MainApapter::slot_classRoom_FeedBack(QString /*title*/, QString /*coment*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the classroom issue fills it.
}

void MainApapter::slot_classRoom_Loved(bool /*loved*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the classroom issue fills it.
}

void MainApapter::slot_classRoom_ReflashMember()
{
    if (!enterSlot(__func__))
        return;
    // Empty until the classroom issue fills it.
}

void MainApapter::slot_classRoom_ReloginChatRoom(qint64 /*chatroomID*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the classroom issue fills it.
}

void MainApapter::slot_classRoom_SendFile(QString /*myuid*/, QString /*filePath*/, QString /*ext*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the classroom issue fills it.
}

void MainApapter::slot_classRoom_SendImage(QString /*myuid*/, QString /*path*/, QString /*ext*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the classroom issue fills it.
}

void MainApapter::slot_classRoom_SendSpecialTextMsg(QString /*myuid*/, QString /*msg*/,
                                                    QMap<QString, QString> & /*extend*/, QString & /*uuid*/,
                                                    bool /*isAta*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the classroom issue fills it.
}

void MainApapter::slot_classRoom_SendTextMsg(QString /*myuid*/, QString /*msg*/, QString & /*ex*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the classroom issue fills it.
}

void MainApapter::slot_classRoom_TeacherAddFriend(QString /*uid*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the classroom issue fills it.
}

void MainApapter::slot_classRoom_wantClose()
{
    if (!enterSlot(__func__))
        return;
    // Empty until the classroom issue fills it.
}

void MainApapter::slot_HomeFrame_EnterClass(LessonWigetHelper::DetailCourseStruct & /*course*/, int /*chapterid*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the classroom issue fills it.
}

void MainApapter::slot_http_GetLiveClassroomChatroomIdFail(int /*errCode*/, std::string /*errMsg*/,
                                                           std::string /*errMsgId*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the classroom issue fills it.
}

void MainApapter::slot_http_GetLiveClassroomChatroomIdSucc(
    NetGateHelper::User_Live_Classroom_Data /*stUserLiveClassroomData*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the classroom issue fills it.
}

void MainApapter::slot_http_ReqMsgFilterConfig(const NetGateHelper::RspMsgFilterConfig & /*rspInfo*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the classroom issue fills it.
}

void MainApapter::slot_IM_ChatRoomBackCodeInfo(int /*code*/, std::string /*text*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the classroom issue fills it.
}

void MainApapter::slot_IM_EnterChatRoomErrCode(int /*error_code*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the classroom issue fills it.
}

void MainApapter::slot_STimeOut_EnterChatRoomErrCode()
{
    if (!enterSlot(__func__))
        return;
    // Empty until the classroom issue fills it.
}

void MainApapter::ClassRoomAdaConstruction()
{
    // Empty until the classroom issue fills it.
}

void MainApapter::classMediaSet(bool, bool)
{
    // Empty until the classroom issue fills it.
}

bool MainApapter::IMEnterClassRoom(qint64, int, bool)
{
    // Empty until the classroom issue fills it.
    return false;
}

void MainApapter::StudentOutClassRoom()
{
    // Empty until the classroom issue fills it.
}

void MainApapter::StudentDisconnectFromAVRoom()
{
    // Empty until the classroom issue fills it.
}
