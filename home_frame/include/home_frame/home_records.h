#pragma once

// The plain records that travel between the main program and the home window:
// courses, class periods, chapters, replays, sessions, friends, the student's
// own profile, the signed-in user and an account offered for binding. Every
// record copies by value; everything is inline so that both sides share one
// definition.

#include <core_kit/client_config.h>

#include <QCryptographicHash>
#include <QList>
#include <QMetaType>
#include <QString>

namespace LessonWigetHelper {

// Send state of a session's last message.
enum enMsgState {
    MsgStateNone = 0, // sent, or nothing to show
    MsgStateSending = 1,
    MsgStateFailed = 2,
};

// One class period of a course.
struct CoursePeriodStruct
{
    QString startDate; // "yyyy.MM.dd"
    QString endDate;
    int classId = -1;
    QString period; // the period number as decimal text
    int courseId = -1;
};

// One course of the student's list, of the public list, or of a detail.
struct CourseStruct
{
    int courseId = 0;
    QString coverUrl;
    QString title;
    bool living = false; // a lesson is live now
    QString startTime;   // "yyyy-MM-dd hh:mm:ss"
    bool isPublic = false;
    QString mainTeacher;
    int chapterNum = -1;
    int endChapterNumber = -1; // chapters already held
    int liveState = 0;
    int stateCode = 2;
    bool classFinished = false; // the student's class period is over
    int placementStatus = 0;
    QString period; // class period number as decimal text
    int classId = -1;
    int buttonStatus = 0;              // 3: not yet placed in a class, 4: period over
    QList<CoursePeriodStruct> periods; // only for a course detail
};

// One replay video of a chapter.
struct ChapterVideoStruct
{
    int videoId = -1;
    QString videoName;
    QString ossUrl;
};

// One chapter of a class (the chapter tree also uses it for video rows).
struct ChapterStruct
{
    int videoId = -1;
    int courseId = 0;
    int chapterId = 0;
    int classId = -1;
    QString title;
    QString startText; // date, one blank, "hh:mm"
    int liveState = 0; // 1 live, 2 ended, 0 otherwise
    bool hideFlag = false;
    QList<ChapterVideoStruct> videos;
};

// A course with its chapters.
struct DetailCourseStruct
{
    CourseStruct course;
    QList<ChapterStruct> chapters;
};

// One recent chat session.
struct SessionStruct
{
    QString accid; // the partner's IM account, the session id
    QString avatarUrl;
    QString nickname;
    QString remark;
    QString lastMsgText;
    qint64 lastMsgTime = 0; // seconds since 1970
    int unreadCount = 0;
    int sessionType = 0;
    int lastMsgType = 0; // 0 text, 1 picture
    enMsgState lastMsgState = MsgStateNone;
    bool isFriend = false;
    QString extraText;
    QString localAvatarPath; // set by the session list
};

// New user data of one session partner.
struct SessionPersonStruct
{
    QString accid;
    QString avatarUrl;
    QString nickname;
    QString remark;
    bool isFriend = false;
};

// One friend.
struct FriendStruct
{
    QString accid;
    QString avatarUrl;
    QString localAvatarPath; // set by the friend list
    QString nickname;
    QString remark;
    QString extraText;
    bool isFriend = true;
};

// The student's own profile as the home window shows it.
struct PersonalDataStruct
{
    QString account;
    QString userId; // decimal text
    QString token;  // goes into every web page the lesson window opens
    QString nickname;
    QString avatarUrl;
    QString email;
    QString phone;
    QString qq;
};

} // namespace LessonWigetHelper

namespace UserInfoHelp {

// The signed-in user. The main program keeps one as its own-user record; the
// social-account login page produces one.
struct UserSelf
{
    qint64 uid = 0;
    QString account;
    QString password;
    QString uidText; // the user id as decimal text: the IM account
    QString nickname;
    QString headImg;
    QString email;
    QString phone;
    QString description;
    QString birthday;
    int extraNumber1 = 0;
    int extraNumber2 = 0;
    QString address;
    int extraNumber3 = 0;
    int extraNumber4 = 0; // handed on to the classroom with the gender
    QString gender;
    QString gmtModified;
    QString token;
    QString qq;
    // Given to every IM login. Its default is the deployment's default IM
    // password, so that the IM service keeps accepting it.
    QString imPassword = ClientConfig::instance().value(QStringLiteral("im/defaultPassword"));
    QString chatPassword; // derived from the user id after sign-in

    // An empty text, a null text and "--" keep the birthday known so far.
    void setBirthday(const QString &text)
    {
        if (text.isEmpty() || text == QLatin1String("--"))
            return;
        birthday = text;
    }

    // Copies every text of `other` that is not empty and every number that is
    // not 0; the rest stays. Returns the result.
    UserSelf merge(const UserSelf &other)
    {
        if (other.uid != 0)
            uid = other.uid;
        const auto text = [](QString &mine, const QString &theirs) {
            if (!theirs.isEmpty())
                mine = theirs;
        };
        const auto number = [](int &mine, int theirs) {
            if (theirs != 0)
                mine = theirs;
        };
        text(account, other.account);
        text(password, other.password);
        text(uidText, other.uidText);
        text(nickname, other.nickname);
        text(headImg, other.headImg);
        text(email, other.email);
        text(phone, other.phone);
        text(description, other.description);
        text(birthday, other.birthday);
        number(extraNumber1, other.extraNumber1);
        number(extraNumber2, other.extraNumber2);
        text(address, other.address);
        number(extraNumber3, other.extraNumber3);
        number(extraNumber4, other.extraNumber4);
        text(gender, other.gender);
        text(gmtModified, other.gmtModified);
        text(token, other.token);
        text(qq, other.qq);
        text(imPassword, other.imPassword);
        text(chatPassword, other.chatPassword);
        return *this;
    }

    // The chat password of a user id: MD5, as 32 lower-case hex digits, of the
    // configured ten-letter prefix followed by the id in decimal.
    static QString chatPasswordFor(qint64 userId)
    {
        const QString prefix = ClientConfig::instance().value(QStringLiteral("im/chatPasswordPrefix"));
        const QByteArray digest =
            QCryptographicHash::hash((prefix + QString::number(userId)).toLatin1(), QCryptographicHash::Md5);
        return QString::fromLatin1(digest.toHex());
    }

    // Derives the chat password from this record's user id and keeps it.
    QString makeChatPassword()
    {
        chatPassword = chatPasswordFor(uid);
        return chatPassword;
    }
};

} // namespace UserInfoHelp

namespace BindAccountHelp {

// One account that may be bound or chosen.
struct Spinner
{
    QString account;
    QString nickname;
    int loginType = 0; // 1 QQ, 2 WeChat, 3 Weibo, any other value none
    int vipCount = 0;  // number of VIP courses of the account
    QString extraText; // left empty by the main program
};

} // namespace BindAccountHelp

namespace login_def {

enum ThirdLoginType {
    QQ = 1,
    WeChat = 2,
    Weibo = 3,
};

} // namespace login_def

Q_DECLARE_METATYPE(LessonWigetHelper::CourseStruct)
Q_DECLARE_METATYPE(LessonWigetHelper::ChapterStruct)
Q_DECLARE_METATYPE(LessonWigetHelper::DetailCourseStruct)
Q_DECLARE_METATYPE(UserInfoHelp::UserSelf)
Q_DECLARE_METATYPE(BindAccountHelp::Spinner)
