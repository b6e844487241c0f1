#pragma once

#include <QString>

namespace ProfilePaneHelp {

// What one showing of the profile window needs.
struct PerWindowInfo
{
    QString account;
    QString UID; // decimal text; the key of modifyRemarkSuccess / modifyNickSuccess
    QString nickName;
    QString headIcon; // avatar URL
    QString mail;
    QString phone;
    QString remark;        // the signed-in user's remark for a friend
    QString personalExtra; // not read by the window
    QString QQ;
    int type = 0; // 0 the signed-in user, 1 a friend, 2 a stranger
};

} // namespace ProfilePaneHelp
