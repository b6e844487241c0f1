/*
 * Republishes team events and team query answers as Qt signals on one TeamCallback object, each
 * handler making a single emit inside guardCallback. DataSyncCallback works differently: it emits
 * nothing and instead starts a new query for all team details when team data has been
 * synchronised.
 */
#include "callback/team_callback.h"

#include "callback/callback_guard.h"
#include "service/session_ops.h"

namespace nim_lumoraedu {

TeamCallback *TeamCallback::GetInstance()
{
    static TeamCallback instance;
    return &instance;
}

void TeamCallback::OnRegTeamEventCallBack(const nim::TeamEvent &event)
{
    guardCallback(__func__, [&] { emit GetInstance()->signal_RegTeamEventCallBack(event); });
}

void TeamCallback::OnTeamEventCallBack(const nim::TeamEvent &event)
{
    guardCallback(__func__, [&] { emit GetInstance()->signal_TeamEventCallBack(event); });
}

void TeamCallback::OnQueryAllMyTeamsCallBack(int team_count, const std::list<std::string> &team_ids)
{
    guardCallback(__func__, [&] { emit GetInstance()->signal_QueryAllMyTeamsAsyncCallBack(team_count, team_ids); });
}

void TeamCallback::OnQueryAllMyTeamsInfoCallBack(int team_count, const std::list<nim::TeamInfo> &teams)
{
    guardCallback(__func__, [&] { emit GetInstance()->signal_QueryAllTeamInfoAsyncCallBack(team_count, teams); });
}

// The SDK answers with a whole event, of which only team_info_ is passed on. Receivers can't see
// the event's other fields, such as any result it holds.
void TeamCallback::OnQueryTeamInfoCallBack(const nim::TeamEvent &event)
{
    guardCallback(__func__, [&] { emit GetInstance()->signal_QueryTeamInfoAsyncCallBack(event.team_info_); });
}

// Uses a different signal from OnQueryTeamInfoCallBack, so an online lookup doesn't reach
// receivers waiting for the plain query.
void TeamCallback::OnQueryTeamInfoOnlineCallBack(const nim::TeamEvent &event)
{
    guardCallback(__func__, [&] { emit GetInstance()->signal_FindQueryTeamInfoAsyncCallBack(event.team_info_); });
}

void TeamCallback::OnQueryTeamMemberCallBack(const nim::TeamMemberProperty &member)
{
    guardCallback(__func__, [&] { emit GetInstance()->signal_QueryTeamMemberAsyncCallBack(member); });
}

void TeamCallback::OnQueryTeamMembersCallBack(const std::string &tid, int count,
                                              const std::list<nim::TeamMemberProperty> &members)
{
    guardCallback(__func__, [&] { emit GetInstance()->signal_QueryTeamMebersAsyncCallBack(tid, count, members); });
}

// Reacts to the sync type alone; the status and data arguments are left unread. Other sync types
// pass without effect, so a new one needs its own branch here.
void DataSyncCallback::OnDataSyncCompleteCallBack(int sync_type, int, const std::string &)
{
    guardCallback(__func__, [&] {
        if (sync_type == nim::kNIMDataSyncTypeTeamInfo)
            TeamOps::QueryAllMyTeamsInfo();
    });
}

} // namespace nim_lumoraedu
