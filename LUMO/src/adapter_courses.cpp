// Course lists, chapters and public courses of the home window.

#include <lumo_shell/main_apapter.h>

void MainApapter::slot_HomeFrame_Course(QString /*text*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the courses issue fills it.
}

void MainApapter::slot_HomeFrame_DeleteCourse(int /*courseId*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the courses issue fills it.
}

void MainApapter::slot_HomeFrame_GetClassChapterList(int /*courseId*/, int /*classId*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the courses issue fills it.
}

void MainApapter::slot_HomeFrame_GetStudentCourse()
{
    if (!enterSlot(__func__))
        return;
    // Empty until the courses issue fills it.
}

void MainApapter::slot_HomeFrame_GetStudentCourseDetail(int /*courseId*/, bool /*isPublic*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the courses issue fills it.
}

void MainApapter::slot_http_GetChapterInfoFailed(int /*errCode*/, std::string /*errMsg*/, std::string /*errMsgId*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the courses issue fills it.
}

void MainApapter::slot_http_GetChapterInfoSucc(std::vector<NetGateHelper::User_Chapter_Info> /*vecUserChapterInfo*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the courses issue fills it.
}

void MainApapter::slot_http_GetStudentPublicClassFailed(int /*errCode*/, std::string /*errMsg*/,
                                                        std::string /*errMsgId*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the courses issue fills it.
}

void MainApapter::slot_http_GetStudentPublicClassSucc(NetGateHelper::Course_Result /*courseResult*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the courses issue fills it.
}

void MainApapter::slot_http_GetUserStuChapterInfoFail(int /*errCode*/, std::string /*errMsg*/, std::string /*errMsgId*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the courses issue fills it.
}

void MainApapter::slot_http_GetUserStuChapterInfoSucc(
    NetGateHelper::Course_Info /*stCourseInfo*/, std::vector<NetGateHelper::User_Chapter_Info> /*vecUserChapterInfo*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the courses issue fills it.
}

void MainApapter::slot_http_QueryHotCourseFail(int /*errCode*/, std::string /*errMsg*/, std::string /*errMsgId*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the courses issue fills it.
}

void MainApapter::slot_http_QueryHotCourseSucc(std::list<NetGateHelper::Course_Link> /*CourseLink*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the courses issue fills it.
}

void MainApapter::slot_http_RemoveClassFailed(std::string /*errMsg*/, std::string /*errMsgId*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the courses issue fills it.
}

void MainApapter::slot_http_RemoveClassSucc()
{
    if (!enterSlot(__func__))
        return;
    // Empty until the courses issue fills it.
}

void MainApapter::slot_http_RequestStudentClassFail(int /*errCode*/, std::string /*errMsg*/, std::string /*errMsgId*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the courses issue fills it.
}

void MainApapter::slot_http_RequestStudentClassSucc(int /*totalCount*/,
                                                    std::vector<NetGateHelper::Course_Info> /*CourseInfo*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the courses issue fills it.
}

void MainApapter::slot_http_SignUpPublicClassFailed(std::string /*errMsg*/, std::string /*errMsgId*/, int /*errCode*/)
{
    if (!enterSlot(__func__))
        return;
    // Empty until the courses issue fills it.
}

void MainApapter::slot_http_SignUpPublicClassSucc()
{
    if (!enterSlot(__func__))
        return;
    // Empty until the courses issue fills it.
}
