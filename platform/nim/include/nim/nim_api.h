/*
 * Declares the argument and result records for an instant messaging layer and two macro tables
 * that tie a function name to its argument record, callback record and synchronous return type.
 * Because every call passes untyped pointers, the table row is what tells caller and backend which
 * struct lies behind them. Data goes in through an Args record, an immediate value may come back
 * through the return pointer, and later answers or events arrive as a Result record in the
 * callback. Several functions share one record, so changing a struct affects each row that names
 * it.
 */
#pragma once

// The C functions of the IM SDK layer, as exported by our two libraries
// "libnim.so" (client, friends, users, sessions, system messages, teams,
// private messages, message log, tools, uploads) and "libnim_chatroom.so"
// (chat room), and the records that travel through them.
//
// Calling convention (one shape for every function):
//
//   void <name>(const Args *args, Ret *ret, NimCallback cb, void *user_data,
//               NimRelease release);
//
// - `args` points to the function's argument record below (never null);
// - `ret` points to the caller's synchronous result (a bool, int or
//   std::string, see the table) or is null for functions without one; the
//   caller sets it to its "nothing happened" value before the call;
// - `cb` is called with a pointer to the function's result record, on a
//   thread of the backend, never inside the call. A one-shot call answers at
//   most once; a registration ("*_reg_*") answers for every event until it is
//   replaced. `cb` may be null when the caller wants no answer;
// - `release(user_data)` is called exactly once, when the layer will not call
//   `cb` again (after the answer, when a registration is replaced, or at once
//   when a call will never be answered). It may run on any thread.
//
// Both sides are built in this tree with the same compiler and C++ library,
// so the records are the C++ structures of nim_records.h, passed by pointer.
//
// The functions are looked up by name (nim_sdk.h). A function missing from a
// loaded library is replaced by one that releases the user data at once and
// leaves `ret` as the caller set it: its callback never comes.

#include <nim/nim_records.h>

#include <cstdint>
#include <list>
#include <string>

extern "C" {
// The result pointer carries no type, so the receiver must cast it to the Result type of the
// function's own row. A cast to another record, even one with the same members, compiles without a
// warning.
typedef void (*NimCallback)(const void *result, void *user_data);
typedef void (*NimRelease)(void *user_data);
// One signature fits each table row, which lets any looked-up symbol be stored and called through
// the same pointer type. The price is that the compiler cannot check args and ret against the row;
// typed wrappers built from the tables have to supply that check.
typedef void (*NimFunction)(const void *args, void *ret, NimCallback cb, void *user_data, NimRelease release);
}

namespace nim_api {

// For functions without arguments, answer or synchronous result.
struct NoArgs
{
};
// An empty result does not mean the callback is unused. nim_client_reg_disconnect_cb has this type
// because the event itself is the news, so its handler must not read anything through the pointer.
struct NoResult
{
};
// Stands in the Ret column where void would be awkward: code generated from a row can name this
// type, declare a variable of it or specialise on it, none of which needs a separate macro for
// functions that return nothing.
struct NoReturn
{
};

// ---- client -----------------------------------------------------------
struct ClientInitArgs
{
    std::string app_data_dir;
    std::string app_install_dir;
    nim::SDKConfig config;
};
struct ClientLoginArgs
{
    std::string app_key;
    std::string account;
    std::string password;
};
struct ClientLogoutArgs
{
    // A default-constructed record asks for the application exit kind of logout. A caller that
    // wants another kind must set this before the call.
    nim::NIMLogoutType logout_type = nim::kNIMLogoutAppExit;
};
struct LogoutResult
{
    // Starts as success, like the other res_code members in this header. Code that fills the
    // record must therefore write a failure explicitly, because an untouched field reads as a good
    // answer.
    nim::NIMResCode res_code = nim::kNIMResSuccess;
};
// The row for nim_global_set_proxy has neither a result nor a return value, so the caller gets no
// report about a wrong host or port and should check the values first. Left at its defaults, the
// record means no proxy.
struct SetProxyArgs
{
    nim::NIMProxyType type = nim::kNIMProxyNone;
    std::string host;
    int port = 0;
    std::string user;
    std::string password;
};

// ---- common answers ---------------------------------------------------
struct ResCodeResult
{
    // Shared by the friend request, delete and update calls and by the name card update. It does
    // not say which account or operation it answers, so a caller with several calls in flight must
    // keep that in user_data.
    nim::NIMResCode res_code = nim::kNIMResSuccess;
};
struct AccountArgs
{
    std::string accid;
};
// Used by both name card queries, the online one and the plain one. The record is the same, so the
// choice between them lies in the function name alone.
struct AccountListArgs
{
    std::list<std::string> accids;
};
// Serves as the answer to both name card queries and as the change event. It has no result code,
// so an empty list alone cannot tell a failed query from one that found nothing.
struct UserNameCardListResult
{
    std::list<nim::UserNameCard> cards;
};

// ---- friends ----------------------------------------------------------
struct FriendRequestArgs
{
    std::string accid;
    nim::NIMVerifyType verify_type = nim::kNIMVerifyTypeAdd;
    std::string msg;
};
struct FriendUpdateArgs
{
    nim::FriendProfile profile;
};
// Here the code travels with the list, so an empty list with success can be told from a failed
// query. Check res_code before using profiles.
struct FriendListResult
{
    nim::NIMResCode res_code = nim::kNIMResSuccess;
    std::list<nim::FriendProfile> profiles;
};
// Has no result code, unlike the friend list answer, so the record itself cannot report a failed
// lookup.
struct FriendProfileResult
{
    std::string accid;
    nim::FriendProfile profile;
};

// ---- users ------------------------------------------------------------
struct UpdateMyNameCardArgs
{
    nim::UserNameCard card;
};
struct SetRelationArgs
{
    std::string accid;
    // Chooses the direction of the change. The default is false, so a record where just accid was
    // filled in asks for the relation to be switched off, not on.
    bool set = false;
};
// Answers both nim_user_set_black and nim_user_set_mute and does not name the relation. A handler
// used for both must learn from user_data which one was changed.
struct SetRelationResult
{
    nim::NIMResCode res_code = nim::kNIMResSuccess;
    std::string accid;
    bool set = false;
};

// ---- sessions ---------------------------------------------------------
struct SessionArgs
{
    // An id does not identify a session without its type. The default is the P2P type, so a caller
    // with a team session must set it along with the id.
    nim::NIMSessionType type = nim::kNIMSessionTypeP2P;
    std::string id;
};
// Used for the change registration and for the answers to deleting one session, deleting all
// sessions and clearing an unread count. The delete-all call takes no session argument, so its
// handler should not count on session naming a particular one.
struct SessionChangeResult
{
    nim::NIMResCode res_code = nim::kNIMResSuccess;
    nim::SessionData session;
    int total_unread_count = 0;
};
struct SessionListResult
{
    int unread_count = 0;
    nim::SessionDataList sessions;
};

// ---- system messages --------------------------------------------------
struct SysMsgQueryArgs
{
    // Starts at 0 and is signed, and nothing in the record keeps it in range, so the caller has to
    // set a sensible page size itself.
    int limit = 0;
    int64_t last_time = 0;
};
struct SysMsgQueryResult
{
    // A stored number, not one computed from the list. Adding three messages leaves count at 0
    // until it is written too, so code that fills the record must set both.
    int count = 0;
    int unread_count = 0;
    std::list<nim::SysMessage> messages;
};
struct SysMsgIdArgs
{
    int64_t msg_id = 0;
};
struct SysMsgSetStatusArgs
{
    int64_t msg_id = 0;
    // A plain int, so the compiler accepts any value here. Check or convert it from the proper
    // status type before the call.
    int status = 0;
};
// Answers both the delete and the set-status call. The msg_id ties the answer to its message,
// while unread_count lets the caller refresh its total without a second query.
struct SysMsgStatusResult
{
    nim::NIMResCode res_code = nim::kNIMResSuccess;
    int64_t msg_id = 0;
    int unread_count = 0;
};
// Shared by delete-all, read-all and the unread count query. These act on the whole set of system
// messages, so there is no message id to match on.
struct SysMsgUnreadResult
{
    nim::NIMResCode res_code = nim::kNIMResSuccess;
    int unread_count = 0;
};
// The send row has no result and no return value. Delivery reports come as nim::SendMessageArc
// through nim_sysmsg_reg_custom_notification_ack_cb, so register that before sending if the
// outcome matters.
struct CustomNotificationArgs
{
    nim::SysMessage message;
};

// ---- teams and data sync ----------------------------------------------
struct TeamInfoListResult
{
    // Kept beside the list and not derived from it, so whoever fills teams must write count as
    // well.
    int count = 0;
    std::list<nim::TeamInfo> teams;
};
struct DataSyncResult
{
    int sync_type = 0;
    int status = 0;
    std::string data;
};

// ---- private messages and message log ---------------------------------
struct TalkSendArgs
{
    nim::IMMessage message;
};
struct TalkStopArgs
{
    std::string client_msg_id;
    // Starts as text. To stop a message of another kind, set its type together with the client id.
    nim::NIMMessageType type = nim::kNIMMessageTypeText;
};
// Belongs to nim_talk_reg_receive_msgs_cb, which hands over a batch. nim_talk_reg_receive_cb
// passes a bare nim::IMMessage instead, so the two handlers cannot share a cast.
struct IMMessageListResult
{
    std::list<nim::IMMessage> messages;
};
struct MsgLogQueryArgs
{
    std::string id;
    nim::NIMSessionType type = nim::kNIMSessionTypeP2P;
    int limit = 0;
    int64_t anchor_time = 0;
};
// Unlike the plain query, which has one anchor time, this takes a range with two times and an end
// message id. Both flags start false, so reversed order and saving must be asked for.
struct MsgLogQueryOnlineArgs
{
    std::string id;
    nim::NIMSessionType type = nim::kNIMSessionTypeP2P;
    int limit = 0;
    int64_t from_time = 0;
    int64_t end_time = 0;
    int64_t end_msg_id = 0;
    bool reverse = false;
    bool need_save = false;
};
// Answers the plain and the online query alike. The id and type let a handler match the answer to
// a session when several queries are running.
struct MsgLogQueryResult
{
    nim::NIMResCode res_code = nim::kNIMResSuccess;
    std::string id;
    nim::NIMSessionType type = nim::kNIMSessionTypeP2P;
    nim::QueryMsglogResult result;
};
// The same record goes to the batch read and the batch delete function, so nothing in it shows
// which was meant. Picking the wrong function name would delete where marking as read was
// intended.
struct MsgLogBatchArgs
{
    std::string id;
    nim::NIMSessionType type = nim::kNIMSessionTypeP2P;
    std::string json_extension;
};
struct MsgLogBatchResult
{
    nim::NIMResCode res_code = nim::kNIMResSuccess;
    std::string id;
    nim::NIMSessionType type = nim::kNIMSessionTypeP2P;
};
struct MsgLogDeleteArgs
{
    std::string id;
    nim::NIMSessionType type = nim::kNIMSessionTypeP2P;
    std::string client_msg_id;
};
// Names the message but not its session, although the arguments had both. A caller that needs the
// session afterwards must carry it in user_data.
struct MsgLogDeleteResult
{
    nim::NIMResCode res_code = nim::kNIMResSuccess;
    std::string msg_id;
};

// ---- tools and uploads ------------------------------------------------
struct FilePathArgs
{
    // nim_tool_get_file_md5 returns its text synchronously through ret, while nim_nos_upload
    // reports later through the callback, though both take this record.
    std::string path;
};
struct AntispamArgs
{
    std::string text;
    std::string replace_str;
    std::string lib_name;
};
struct AntispamResult
{
    // Starts false, the opposite of the res_code records, so an unfilled answer reads as a
    // failure. The ret member below is part of this answer and has nothing to do with the ret
    // parameter of the calling convention.
    bool succeeded = false;
    int ret = 0;
    std::string text;
};
struct UploadResult
{
    nim::NIMResCode res_code = nim::kNIMResSuccess;
    // Starts empty, so look at res_code before using it. The uploaded path is not repeated here;
    // with two uploads running, user_data has to tell them apart.
    std::string url;
};

// ---- chat room --------------------------------------------------------
struct ChatRoomInitArgs
{
    std::string app_install_dir;
    std::string json_extension;
};
struct RoomArgs
{
    int64_t room_id = 0;
};
struct RequestEnterResult
{
    // Chat room results use a plain int code instead of nim::NIMResCode. This answer also lacks
    // the room id: requests for rooms 7 and 9 give records that look alike, so keep the id in
    // user_data.
    int error_code = 0;
    std::string result; // the enter token
};
struct ChatRoomEnterArgs
{
    int64_t room_id = 0;
    // Comes from RequestEnterResult::result, so nim_plugin_chatroom_request_enter_async must have
    // answered for this room before nim_chatroom_enter is called.
    std::string request_enter_data; // the token
    std::string enter_info;         // JSON text of the enter data, may be empty
};
// nim_chatroom_enter returns just a bool; the outcome arrives here through
// nim_chatroom_reg_enter_cb, which should be registered first. Read step and error_code together,
// since the code alone does not tell how far entering has got.
struct EnterResult
{
    int64_t room_id = 0;
    int step = 0;
    int error_code = 0;
    nim_chatroom::ChatRoomInfo info;
    nim_chatroom::ChatRoomMemberInfo my_info;
};
// Delivered through nim_chatroom_reg_exit_cb, as nim_chatroom_exit itself has no answer. The
// reason starts as an ordinary exit, so any other cause must be written by whoever fills the
// record.
struct ExitResult
{
    int64_t room_id = 0;
    int error_code = 0;
    nim_chatroom::NIMChatRoomExitReason exit_reason = nim_chatroom::kNIMChatRoomExitReasonExit;
};
struct LinkConditionResult
{
    int64_t room_id = 0;
    int condition = 0;
};
struct ChatRoomSendArgs
{
    int64_t room_id = 0;
    // Outgoing messages travel as JSON text, while acknowledgements and received messages carry a
    // ChatRoomMessage structure. The text must be composed before the call.
    std::string msg_json; // a composed room message (nim_json.h)
};
struct SendAckResult
{
    int64_t room_id = 0;
    int error_code = 0;
    nim_chatroom::ChatRoomMessage message;
};
// The registration takes no arguments and so is not tied to one room. room_id is what lets a
// single handler pass each message to the right room.
struct ReceiveMsgResult
{
    int64_t room_id = 0;
    nim_chatroom::ChatRoomMessage message;
};
struct NotificationResult
{
    int64_t room_id = 0;
    nim_chatroom::ChatRoomNotification notification;
};
struct MembersArgs
{
    int64_t room_id = 0;
    nim_chatroom::ChatRoomGetMembersParameters params;
};
struct MembersByIdsArgs
{
    int64_t room_id = 0;
    std::list<std::string> ids;
};
// Shared by the parameter query and the query by ids. Match entries by the account they hold, not
// by position in the requested list.
struct MembersResult
{
    int64_t room_id = 0;
    int error_code = 0;
    std::list<nim_chatroom::ChatRoomMemberInfo> members;
};
struct MemberAttributeArgs
{
    int64_t room_id = 0;
    nim_chatroom::ChatRoomSetMemberAttributeParameters params;
};
struct MemberResult
{
    int64_t room_id = 0;
    int error_code = 0;
    nim_chatroom::ChatRoomMemberInfo info;
};
struct TempMuteArgs
{
    int64_t room_id = 0;
    std::string accid;
    // Starts at 0, so set it explicitly; a mute record with just the room and account filled in
    // carries no length. The notification is off as well until need_notify is set.
    int64_t duration = 0;
    bool need_notify = false;
    std::string notify_ext;
};
struct KickMemberArgs
{
    int64_t room_id = 0;
    std::string accid;
    std::string notify_ext;
};
// Answers both the kick and the room info update. It names the room but not the kicked account,
// nor does it bring back the new info; use nim_chatroom_get_info_async to read that.
struct RoomCodeResult
{
    int64_t room_id = 0;
    int error_code = 0;
};
struct UpdateRoomInfoArgs
{
    int64_t room_id = 0;
    nim_chatroom::ChatRoomInfo info;
    bool need_notify = false;
    std::string notify_ext;
};
struct RoomInfoResult
{
    int64_t room_id = 0;
    int error_code = 0;
    nim_chatroom::ChatRoomInfo info;
};
struct MsgHistoryArgs
{
    int64_t room_id = 0;
    nim_chatroom::ChatRoomGetMsgHistoryParameters params;
};
struct MsgHistoryResult
{
    int64_t room_id = 0;
    int error_code = 0;
    // Read error_code first: an empty list with code 0 and an empty list from a failed request
    // differ in that field alone.
    std::list<nim_chatroom::ChatRoomMessage> messages;
};

} // namespace nim_api

// The function tables: X(name, Args, Result, Ret). Ret is bool, int,
// std::string or nim_api::NoReturn; Result is the record given to the callback.
#define NIM_CLIENT_FUNCTIONS(X)                                                                                        \
    X(nim_client_init, ClientInitArgs, NoResult, bool)                                                                 \
    X(nim_client_cleanup, NoArgs, NoResult, NoReturn)                                                                  \
    X(nim_client_login, ClientLoginArgs, nim::LoginRes, bool)                                                          \
    X(nim_client_relogin, NoArgs, NoResult, NoReturn)                                                                  \
    X(nim_client_logout, ClientLogoutArgs, LogoutResult, NoReturn)                                                     \
    X(nim_client_get_login_state, NoArgs, NoResult, int)                                                               \
    X(nim_client_reg_auto_relogin_cb, NoArgs, nim::LoginRes, NoReturn)                                                 \
    X(nim_client_reg_kickout_cb, NoArgs, nim::KickoutRes, NoReturn)                                                    \
    X(nim_client_reg_disconnect_cb, NoArgs, NoResult, NoReturn)                                                        \
    X(nim_client_reg_multispot_login_notify_cb, NoArgs, nim::MultiSpotLoginRes, NoReturn)                              \
    X(nim_client_reg_kickout_other_client_cb, NoArgs, nim::KickOtherRes, NoReturn)                                     \
    X(nim_global_set_proxy, SetProxyArgs, NoResult, NoReturn)                                                          \
    X(nim_friend_reg_changed_cb, NoArgs, nim::FriendChangeEvent, NoReturn)                                             \
    X(nim_friend_get_list, NoArgs, FriendListResult, NoReturn)                                                         \
    X(nim_friend_request, FriendRequestArgs, ResCodeResult, bool)                                                      \
    X(nim_friend_delete, AccountArgs, ResCodeResult, bool)                                                             \
    X(nim_friend_update, FriendUpdateArgs, ResCodeResult, bool)                                                        \
    X(nim_friend_get_profile, AccountArgs, FriendProfileResult, NoReturn)                                              \
    X(nim_user_reg_special_relationship_changed_cb, NoArgs, nim::SpecialRelationshipChangeEvent, NoReturn)             \
    X(nim_user_reg_user_name_card_changed_cb, NoArgs, UserNameCardListResult, NoReturn)                                \
    X(nim_user_get_user_name_card_online, AccountListArgs, UserNameCardListResult, bool)                               \
    X(nim_user_get_user_name_card, AccountListArgs, UserNameCardListResult, bool)                                      \
    X(nim_user_update_my_user_name_card, UpdateMyNameCardArgs, ResCodeResult, bool)                                    \
    X(nim_user_set_black, SetRelationArgs, SetRelationResult, bool)                                                    \
    X(nim_user_set_mute, SetRelationArgs, SetRelationResult, bool)                                                     \
    X(nim_session_reg_change_cb, NoArgs, SessionChangeResult, NoReturn)                                                \
    X(nim_session_query_all_recent_session_async, NoArgs, SessionListResult, NoReturn)                                 \
    X(nim_session_delete_recent_session_async, SessionArgs, SessionChangeResult, bool)                                 \
    X(nim_session_delete_all_recent_session_async, NoArgs, SessionChangeResult, NoReturn)                              \
    X(nim_session_set_unread_count_zero_async, SessionArgs, SessionChangeResult, bool)                                 \
    X(nim_sysmsg_reg_custom_notification_ack_cb, NoArgs, nim::SendMessageArc, NoReturn)                                \
    X(nim_sysmsg_reg_sysmsg_cb, NoArgs, nim::SysMessage, NoReturn)                                                     \
    X(nim_sysmsg_query_msg_async, SysMsgQueryArgs, SysMsgQueryResult, bool)                                            \
    X(nim_sysmsg_delete_async, SysMsgIdArgs, SysMsgStatusResult, bool)                                                 \
    X(nim_sysmsg_delete_all_async, NoArgs, SysMsgUnreadResult, NoReturn)                                               \
    X(nim_sysmsg_query_unread_count, NoArgs, SysMsgUnreadResult, NoReturn)                                             \
    X(nim_sysmsg_read_all_async, NoArgs, SysMsgUnreadResult, NoReturn)                                                 \
    X(nim_sysmsg_set_status_async, SysMsgSetStatusArgs, SysMsgStatusResult, bool)                                      \
    X(nim_sysmsg_send_custom_notification, CustomNotificationArgs, NoResult, NoReturn)                                 \
    X(nim_team_reg_team_event_cb, NoArgs, nim::TeamEvent, NoReturn)                                                    \
    X(nim_team_query_all_my_teams_info_async, NoArgs, TeamInfoListResult, NoReturn)                                    \
    X(nim_data_sync_reg_complete_cb, NoArgs, DataSyncResult, NoReturn)                                                 \
    X(nim_talk_reg_ack_cb, NoArgs, nim::SendMessageArc, NoReturn)                                                      \
    X(nim_talk_reg_receive_cb, NoArgs, nim::IMMessage, NoReturn)                                                       \
    X(nim_talk_reg_receive_msgs_cb, NoArgs, IMMessageListResult, NoReturn)                                             \
    X(nim_talk_send_msg, TalkSendArgs, NoResult, NoReturn)                                                             \
    X(nim_talk_stop_send_msg, TalkStopArgs, NoResult, NoReturn)                                                        \
    X(nim_talk_keep_unsent_msg, TalkSendArgs, NoResult, NoReturn)                                                      \
    X(nim_msglog_query_msg_async, MsgLogQueryArgs, MsgLogQueryResult, bool)                                            \
    X(nim_msglog_query_msg_online_async, MsgLogQueryOnlineArgs, MsgLogQueryResult, bool)                               \
    X(nim_msglog_batch_status_read_async, MsgLogBatchArgs, MsgLogBatchResult, NoReturn)                                \
    X(nim_msglog_batch_status_delete_async, MsgLogBatchArgs, MsgLogBatchResult, NoReturn)                              \
    X(nim_msglog_delete_async, MsgLogDeleteArgs, MsgLogDeleteResult, bool)                                             \
    X(nim_tool_get_uuid, NoArgs, NoResult, std::string)                                                                \
    X(nim_tool_get_file_md5, FilePathArgs, NoResult, std::string)                                                      \
    X(nim_tool_filter_client_antispam_async, AntispamArgs, AntispamResult, NoReturn)                                   \
    X(nim_nos_upload, FilePathArgs, UploadResult, NoReturn)

// Rows name this header's records without a namespace but others as nim::, so expand the tables
// inside nim_api or with its names visible; pasting nim_api:: before each type would break
// nim::LoginRes. Arguments split at commas, so a type such as std::map<int, int> would count as
// two and needs an alias. Every row but the last must end in a backslash, and a // comment between
// rows would swallow those after it. Changing a type in a row changes the contract for both sides.
#define NIM_CHATROOM_FUNCTIONS(X)                                                                                      \
    X(nim_chatroom_init, ChatRoomInitArgs, NoResult, bool)                                                             \
    X(nim_chatroom_cleanup, NoArgs, NoResult, NoReturn)                                                                \
    X(nim_chatroom_reg_enter_cb, NoArgs, EnterResult, NoReturn)                                                        \
    X(nim_chatroom_reg_exit_cb, NoArgs, ExitResult, NoReturn)                                                          \
    X(nim_chatroom_reg_link_condition_cb, NoArgs, LinkConditionResult, NoReturn)                                       \
    X(nim_chatroom_reg_send_msg_ack_cb, NoArgs, SendAckResult, NoReturn)                                               \
    X(nim_chatroom_reg_receive_msg_cb, NoArgs, ReceiveMsgResult, NoReturn)                                             \
    X(nim_chatroom_reg_receive_notification_cb, NoArgs, NotificationResult, NoReturn)                                  \
    X(nim_plugin_chatroom_request_enter_async, RoomArgs, RequestEnterResult, NoReturn)                                 \
    X(nim_chatroom_enter, ChatRoomEnterArgs, NoResult, bool)                                                           \
    X(nim_chatroom_exit, RoomArgs, NoResult, NoReturn)                                                                 \
    X(nim_chatroom_get_login_state, RoomArgs, NoResult, int)                                                           \
    X(nim_chatroom_send_msg, ChatRoomSendArgs, NoResult, NoReturn)                                                     \
    X(nim_chatroom_get_members_online_async, MembersArgs, MembersResult, NoReturn)                                     \
    X(nim_chatroom_get_members_by_ids_online_async, MembersByIdsArgs, MembersResult, NoReturn)                         \
    X(nim_chatroom_set_member_attribute_async, MemberAttributeArgs, MemberResult, NoReturn)                            \
    X(nim_chatroom_temp_mute_member_async, TempMuteArgs, MemberResult, NoReturn)                                       \
    X(nim_chatroom_kick_member_async, KickMemberArgs, RoomCodeResult, NoReturn)                                        \
    X(nim_chatroom_update_room_info_async, UpdateRoomInfoArgs, RoomCodeResult, NoReturn)                               \
    X(nim_chatroom_get_info_async, RoomArgs, RoomInfoResult, NoReturn)                                                 \
    X(nim_chatroom_get_msg_history_online_async, MsgHistoryArgs, MsgHistoryResult, NoReturn)
