/*
 * Sorts incoming system messages by type and republishes them as Qt signals, so that a receiver
 * can connect to just the kind it handles. Query results are forwarded whole, without sorting.
 * Emission goes through the single object returned by GetInstance.
 */
#include "callback/sysmsg_callback.h"

#include "callback/callback_guard.h"

namespace nim_lumoraedu {

SysMsgCallback *SysMsgCallback::GetInstance()
{
    static SysMsgCallback instance;
    return &instance;
}

// One message leads to exactly one signal. A type with its own case does not also reach
// signal_ReceiveSysmsgCallBack, so adding a case takes that type away from the receivers of the
// general signal.
void SysMsgCallback::OnReceiveSysmsgCallBack(const nim::SysMessage &msg)
{
    guardCallback(__func__, [&] {
        SysMsgCallback *self = GetInstance();
        switch (msg.type_) {
        case nim::kNIMSysMsgTypeTeamApply:
            emit self->signal_ReceiveSysmsgApply(msg);
            break;
        case nim::kNIMSysMsgTypeTeamReject:
            emit self->signal_ReceiveSysmsgReject(msg);
            break;
        case nim::kNIMSysMsgTypeTeamInvite:
            emit self->signal_ReceiveSysmsgInviteTeam(msg);
            break;
        case nim::kNIMSysMsgTypeTeamInviteReject:
            emit self->signal_ReceiveSysmsgRejectTeam(msg);
            break;
        case nim::kNIMSysMsgTypeFriendAdd:
            emit self->signal_ReceiveSysmsgAddFriend(msg);
            break;
        case nim::kNIMSysMsgTypeFriendDel:
            emit self->signal_ReceiveSysmsgDelFriend(msg);
            break;
        default:
            emit self->signal_ReceiveSysmsgCallBack(msg);
            break;
        }
    });
}

// The first count is not forwarded; receivers can take the number of entries from result.size().
void SysMsgCallback::OnQueryMsgCallBack(int, int unread_count, const std::list<nim::SysMessage> &result)
{
    guardCallback(__func__, [&] { emit GetInstance()->signal_QueryMsgCallBack(unread_count, result); });
}

void SysMsgCallback::OnSetStatusCallBack(nim::NIMResCode, qint64, int)
{}

void SysMsgCallback::OnCustomNotificationAckCallBack(const nim::SendMessageArc &)
{}

void SysMsgCallback::OnIgnoredUnreadCallBack(nim::NIMResCode, int)
{}

} // namespace nim_lumoraedu
