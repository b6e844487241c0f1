#pragma once

// Records and enumerations of the web API that cross from net_gate to the main
// program inside result signals. Their field order is a layout shared with the
// main program; every field starts at its initial value.

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <vector>

namespace NetGateHelper {

// The outcome that every result record opens with: the answer's status (or a
// local failure code; 0 is success), its message and its message id.
struct Request_Result
{
    int code = 0;
    std::string msg;
    std::string messageId;
};

// One account bound to a phone, offered for a choice.
struct Account_Info
{
    QString account;
    QString nickname;
    QString spareText;
    int loginType = 0;
    int vipcount = 0;
};

// One user's profile together with the sign-in outcome.
struct User_Base_Data
{
    int code = 0;
    std::string msg;
    std::string messageId;
    int64_t uid = 0;
    std::string account;
    std::string nickname;
    std::string spareText1;
    std::string email;
    std::string phone;
    std::string qq;
    std::string headImg;
    std::string spareText2;
    std::string token;
    std::string password;
    std::vector<Account_Info> users;
    bool isPhoneLogin = false;
};

// Registered for queued delivery; carried by no request.
struct User_Info
{
    int id = 0;
    std::string text1;
    std::string text2;
    std::string text3;
    std::string text4;
    std::string text5;
    std::string text6;
    std::string text7;
    int state = 2;
    int flag = 0;
};

// What a profile change alters.
enum User_RequestType : int32_t { Nickname = 1, HeadImage = 2 };

// A teacher profile; only the name is sent.
struct UserOther_Info
{
    std::string name;
    std::string extra1;
    std::string extra2;
    std::string extra3;
    std::string extra4;
    std::string extra5;
};

// One dialling region.
struct Bind_InternationalCode_Info
{
    std::string name;
    std::string code;
};

struct School_Info
{
    int id = 0;
    std::string sign;
    std::string logo;
    std::string name;
    std::string intro;
    std::string phone;
};

struct Simple_Chapter_Info
{
    int courseId = -1;
    int period = -1;
    int classId = -1;
    std::string startDate;
    std::string endDate;
};

// One course, or one class period of a course.
struct Course_Info
{
    int id = 0;
    int classId = 0;
    int period = 0;
    int buttonStatus = 0;
    int placementStatus = -1;
    int typeDicFk = 5310;
    std::string title;
    std::string cover;
    int roleType = 5706;
    std::string startTime;
    int liveStatusDicFk = 0;
    int spareNumber1 = 0;
    std::string schoolName;
    std::string price;
    int spareNumber2 = 0;
    int kaikeStatus = 0;
    int64_t spareWide = 0;
    int spareNumber3 = 0;
    int endChapterNumber = 0;
    int chapterNum = 0;
    int unshelveDicFk = 0;
    std::string mainTeacher;
    int shangkeStatusDicFk = 1314;
    std::string supervisoryTelephone;
    School_Info schoolVOs;
    std::vector<Simple_Chapter_Info> simpleCourseChapterList;
    bool classStatus = false;
    int chapterId = 0;
};

// A page of courses.
struct Course_Result
{
    int code = 0;
    std::string msg;
    std::string messageId;
    std::string spareText;
    int spareNumber = 0;
    int count = 0;
    std::vector<Course_Info> courses;
};

// One recommended course.
struct Course_Link
{
    std::string title;
    std::string link;
};

// One recorded video of a chapter.
struct Video_Info
{
    int videoId = 0;
    int courseId = -1;
    int chapterId = -1;
    std::string videoName;
    std::string covers;
    std::string startTime;
    std::string type;
    std::string playUrlLd;
    std::string playUrlSd;
    std::string playUrlHd;
    std::string ossUrl;
    std::string ctreateTime;
    std::string modifyTime;
};

// One chapter (one lesson of a class period).
struct User_Chapter_Info
{
    std::string createTime;
    std::string startDate;
    int courseIdFk = -1;
    int classId = -1;
    std::string endTime;
    std::string startTime;
    int id = -1;
    std::string title;
    int liveStatusDicFk = 0;
    std::string userIdFk;
    std::string courseTitle;
    std::vector<Video_Info> videos;
    std::string spareText1;
    std::string spareText2;
    bool hideFlag = false;
};

// One watch-history entry.
struct History_Info
{
    int courseId = 0;
    int classId = 0;
    int period = 0;
    std::string title;
    std::string cover;
    int courseType = 5311;
    std::string mainTeacher;
};

// One node of the course category tree.
struct CATE_INFO
{
    int cateId = -1;
    std::string name;
    std::vector<CATE_INFO> subCates;
};

// The publish-type number exactly as the server sends it.
enum PublishType : int32_t {};

// The classroom function to switch, sent as its number.
enum ClassFunctionCode : int32_t {};

// One entry of the raise-hand list.
struct Raise_Hand_Info
{
    std::string accid;
    std::string nickname;
    int status = 0;
    std::string headIcon;
};

struct Live_Room_Info
{
    std::string role;
    std::string chatroomId;
    std::vector<Raise_Hand_Info> raiseHandList;
    bool allowRaiseHand = false;
    bool allowShowSysNotice = false;
    bool allowJoinQQGroup = false;
    bool allowSendPicture = false;
    std::string announcement;
};

struct Manager_Info
{
    int64_t accid = 0;
    int role = 0;
};

struct Live_Chapter_Info
{
    int id = -1;
    std::string timeText;
    std::string title;
    int liveStatusDicFk = 0;
};

struct Live_Teacher_Info
{
    std::string teacherIMAccount;
    std::string teacherNickName;
    std::string teacherHeadIcon;
};

struct TeachQuality_Info
{
    std::string nickName;
    std::string userId;
};

// The answer of entering a classroom.
struct User_Live_Classroom_Data
{
    int code = 0;
    int64_t publishUser = 0;
    PublishType publishType = PublishType(0);
    std::string msg;
    std::string messageId;
    bool mute = false;
    Live_Room_Info roomInfo;
    std::list<Manager_Info> managers;
    Live_Chapter_Info nextChapter;
    Live_Chapter_Info publishChapter;
    Live_Teacher_Info teacherInfo;
    int permission = 0;
    int chapterTime = -1;
    std::list<TeachQuality_Info> teachQualityInfo;
    std::string mainTeacherName;
    std::string supervisoryTelephone;
    // The number of the entry request this answers (not read from the
    // answer), so that an answer can be told from the answer to an earlier
    // request; the request's failure carries the same number.
    quint64 requestSerial = 0;
};

// The classroom's function switches after a change.
struct Function_Config_Info
{
    bool allowRaiseHand = false;
    bool allowShowSysNotice = false;
    bool allowJoinQQGroup = false;
    bool allowSendPicture = false;
};

// A teacher's colour tag on one student.
struct User_Tag_Info
{
    std::string teacherId;
    std::string studentId;
    int tagValue = 1;
};

// The chat message-filter settings of a course or class; carries its own
// outcome.
struct RspMsgFilterConfig
{
    int code = 0;
    std::string msg;
    std::string messageId;
    bool openGlobalFilter = false;
    bool openVipFilter = false;
    bool openLocalFilter = false;
    int msgFrequency = 10;
    int minMsgLength = 5;
    bool isWhitelist = true;
    QStringList accids;
};

// The outcome of a microphone invitation or push report.
struct StudentWheat_Result
{
    int result = 0;
    int code = 0;
    std::string msg;
    std::string messageId;
};

// A chat room's settings (carried by a signal that nothing emits).
struct ChatRoom_Info
{
    int id = 0;
    int courseId = 0;
    int classId = 0;
    std::string text1;
    std::string text2;
    std::string text3;
    std::string text4;
    std::string text5;
    std::string announcement;
    std::list<Manager_Info> managers;
};

} // namespace NetGateHelper
