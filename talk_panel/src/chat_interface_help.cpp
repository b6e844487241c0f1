/*
 * Chooses the name shown for a user: the remark if enabled and not empty, else the nickname, else
 * the account, even when empty.
 */
#include "talk_panel/chat_interface_help.h"

namespace ChatInterfaceHelp {

QString displayName(const QString &nickName, const QString &remark, bool useRemark, const QString &imAccount)
{
    if (useRemark && !remark.isEmpty())
        return remark;
    if (!nickName.isEmpty())
        return nickName;
    return imAccount;
}

QString displayName(const UserInfo &user)
{
    return displayName(user.nickName, user.remark, user.useRemark, user.userIMAccount);
}

} // namespace ChatInterfaceHelp
