/*
 * Declares the Qt side of team handling: static handlers that take SDK answers, and signals that
 * repeat their content. Team ids and full team details come through separate signals, as do plain
 * and online lookups of one team. The sync handler stands in its own class because it triggers a
 * query rather than a signal.
 */
#pragma once

#include <nim/nim_api.h>
#include <nim/nim_records.h>

#include <QObject>

#include <list>
#include <string>

namespace nim_lumoraedu {

// Team events are registered but lead nowhere in this client: nothing
// connects to these signals.
class TeamCallback : public QObject
{
    Q_OBJECT

public:
    static TeamCallback *GetInstance();

    static void OnRegTeamEventCallBack(const nim::TeamEvent &event);
    static void OnTeamEventCallBack(const nim::TeamEvent &event);
    static void OnQueryAllMyTeamsCallBack(int team_count, const std::list<std::string> &team_ids);
    static void OnQueryAllMyTeamsInfoCallBack(int team_count, const std::list<nim::TeamInfo> &teams);
    static void OnQueryTeamInfoCallBack(const nim::TeamEvent &event);
    static void OnQueryTeamInfoOnlineCallBack(const nim::TeamEvent &event);
    static void OnQueryTeamMemberCallBack(const nim::TeamMemberProperty &member);
    static void OnQueryTeamMembersCallBack(const std::string &tid, int count,
                                           const std::list<nim::TeamMemberProperty> &members);

signals:
    void signal_TeamEventCallBack(const nim::TeamEvent &team_event);
    void signal_RegTeamEventCallBack(const nim::TeamEvent &team_event);
    // Gives ids only; signal_QueryAllTeamInfoAsyncCallBack gives the full records for the same
    // kind of query.
    void signal_QueryAllMyTeamsAsyncCallBack(int team_count, const std::list<std::string> &team_id_list);
    void signal_QueryAllTeamInfoAsyncCallBack(int team_count, const std::list<nim::TeamInfo> &team_info_list);
    void signal_QueryTeamMebersAsyncCallBack(const std::string &tid, int member_count,
                                             const std::list<nim::TeamMemberProperty> &props);
    void signal_QueryTeamMemberAsyncCallBack(const nim::TeamMemberProperty &team_member_property);
    // Carries the team record without the event it arrived in, and so without a result code.
    void signal_QueryTeamInfoAsyncCallBack(const nim::TeamInfo &info);
    void signal_FindQueryTeamInfoAsyncCallBack(const nim::TeamInfo &info);

private:
    TeamCallback() = default;
};

// Data-sync completion; never instantiated.
class DataSyncCallback : public QObject
{
    Q_OBJECT

public:
    // Static, so it works without an object of the class. Completion of a team-info sync leads to
    // TeamOps::QueryAllMyTeamsInfo.
    static void OnDataSyncCompleteCallBack(int sync_type, int status, const std::string &data);

private:
    DataSyncCallback() = default;
};

} // namespace nim_lumoraedu
