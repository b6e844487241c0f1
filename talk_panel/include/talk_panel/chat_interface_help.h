#pragma once

#include <talk_panel/talk_panel_export.h>

#include <QMetaType>
#include <QString>
#include <QtGlobal>

// The records that cross the private-chat library's boundary by value.
namespace ChatInterfaceHelp {

// A user of a conversation: the signed-in user or a partner. The IM account
// is the key by which conversations, tiles and pages are found.
struct UserInfo
{
    QString userID;
    QString userIMAccount;
    QString nickName;
    QString description;
    QString headIcon;
    QString userExtra;
    int sex = 0; // 0 not given, 1 male, 2 female
    QString remark;
    QString email;
    QString phone;
    bool useRemark = true;
    int userExtraNum1 = 0;
    int userExtraNum2 = 0;
};

// The result of every operation of the chat adapter.
struct FeedbackInfo
{
    bool success = false;
    QString message; // for the user
    QString log;     // for a log
};

// One private message as a conversation page shows it.
struct ChatRoomMsgStruct
{
    QString senderID;
    QString senderNick;
    QString senderIcon;
    QString content; // the text, or the picture's URL or local path
    QString ext;     // picture extension with its leading "."
    QString chatID;  // the partner of the conversation
    int type = 0;    // 0 text, 1 picture
    bool flag = false;
    qint64 time = 0; // milliseconds; whole seconds on a message just sent
    QString uuid;
    bool sendFailed = false;
};

// The name under which a user is shown: the remark when it is to be used and
// set, else the nickname, else the IM account.
TALK_PANEL_EXPORT QString displayName(const UserInfo &user);
TALK_PANEL_EXPORT QString displayName(const QString &nickName, const QString &remark, bool useRemark,
                                      const QString &imAccount);

} // namespace ChatInterfaceHelp

Q_DECLARE_METATYPE(ChatInterfaceHelp::UserInfo)
Q_DECLARE_METATYPE(ChatInterfaceHelp::ChatRoomMsgStruct)
