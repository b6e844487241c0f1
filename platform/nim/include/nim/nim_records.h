#pragma once

// Records and enumerations of the IM SDK layer, in the namespaces the IM
// bridge expects (`nim` for the client, `nim_chatroom` for the chat room).
// Plain structures with value semantics; strings hold UTF-8.
//
// Only what the bridge uses is here. Where a record has a JSON form (chat-room
// messages, notifications, room information, image attachments) the keys are
// the ones named beside each field; the JSON helpers live in nim_json.h.

#include <cstdint>
#include <list>
#include <string>

namespace nim {

// Result codes: the service's numbers are passed through unchanged, so the
// enumeration only names the ones this client looks at.
enum NIMResCode {
    kNIMResSuccess = 200,
    kNIMResVersionError = 201,
    kNIMResUidPassError = 302,
    kNIMResForbidden = 403,
    kNIMResNotExist = 404,
    kNIMResTimeoutError = 408,
    kNIMResParameterError = 414,
    kNIMResConnectionError = 415,
    kNIMResExist = 417,
    kNIMLocalResNetworkError = 10010,
};

enum NIMSessionType { kNIMSessionTypeP2P = 0, kNIMSessionTypeTeam = 1 };

enum NIMLogoutType { kNIMLogoutChangeAccout = 1, kNIMLogoutKickout = 2, kNIMLogoutAppExit = 3, kNIMLogoutRelogin = 4 };

// Login states as "nim_client_get_login_state" reports them.
enum NIMLoginState { kNIMLoginStateLogin = 1, kNIMLoginStateUnLogin = 2 };

// Login steps of a login report; step 3 is the end of a login.
enum NIMLoginStep {
    kNIMLoginStepLinking = 0,
    kNIMLoginStepLink = 1,
    kNIMLoginStepLogining = 2,
    kNIMLoginStepLogin = 3
};

enum NIMMessageType {
    kNIMMessageTypeText = 0,
    kNIMMessageTypeImage = 1,
    kNIMMessageTypeAudio = 2,
    kNIMMessageTypeVideo = 3,
    kNIMMessageTypeLocation = 4,
    kNIMMessageTypeNotification = 5,
    kNIMMessageTypeFile = 6,
    kNIMMessageTypeTips = 10,
    kNIMMessageTypeCustom = 100,
};

// Log status of a stored message; 5 means the send failed.
enum NIMMsgLogStatus {
    kNIMMsgLogStatusNone = 0,
    kNIMMsgLogStatusSending = 4,
    kNIMMsgLogStatusSendFailed = 5,
    kNIMMsgLogStatusSent = 6
};

enum NIMProxyType {
    kNIMProxyNone = 0,
    kNIMProxyHttp11 = 1,
    kNIMProxySocks4 = 4,
    kNIMProxySocks4a = 5,
    kNIMProxySocks5 = 6
};

// The SDK configuration given to the client initialisation.
struct SDKConfig
{
    std::string database_encrypt_key_;
    bool preload_attach_ = true;
    // Which backend answers the SDK calls ("test", or the real service's).
    std::string backend_;
};

struct LoginRes
{
    NIMResCode res_code_ = kNIMResSuccess;
    bool relogin_ = false;
    NIMLoginStep login_step_ = kNIMLoginStepLinking;
};

struct KickoutRes
{
    int client_type_ = 0;
    int kick_reason_ = 0;
};

struct KickOtherRes
{
    NIMResCode res_code_ = kNIMResSuccess;
    std::list<std::string> device_ids_;
};

struct OtherClientPres
{
    std::string app_account_;
    int client_type_ = 0;
    std::string client_os_;
    std::string mac_address_;
    std::string device_id_;
    int64_t login_time_ = 0;
};

enum NIMMultiSpotNotifyType { kNIMMultiSpotNotifyTypeImIn = 2, kNIMMultiSpotNotifyTypeImOut = 3 };

struct MultiSpotLoginRes
{
    NIMMultiSpotNotifyType notify_type_ = kNIMMultiSpotNotifyTypeImIn;
    std::list<OtherClientPres> other_clients_;
};

struct UserNameCard
{
    std::string accid_;
    std::string nickname_;
    std::string icon_url_;
    std::string signature_;
    int gender_ = 0;
    std::string email_;
    std::string birth_;
    std::string mobile_;
    std::string expand_;
    int64_t create_timetag_ = 0;
    int64_t update_timetag_ = 0;

    const std::string &GetAccId() const { return accid_; }
    void SetAccId(const std::string &accid) { accid_ = accid; }
};

enum NIMFriendFlag { kNIMFriendFlagNotFriend = 0, kNIMFriendFlagNormal = 1 };

// Field-presence bits of a friend profile; the alias bit is 8.
enum FriendProfileKey { kFriendProfileKeyNone = 0, kFriendProfileKeyAlias = 8, kFriendProfileKeyExt = 16 };

struct FriendProfile
{
    std::string accid_;
    NIMFriendFlag relationship_ = kNIMFriendFlagNotFriend;
    NIMFriendFlag passive_relationship_ = kNIMFriendFlagNotFriend;
    int source_ = 0;
    std::string alias_;
    std::string bits_;
    std::string expand_;
    int64_t create_timetag_ = 0;
    int64_t update_timetag_ = 0;
    unsigned int value_available_flag_ = 0;

    const std::string &GetAccId() const { return accid_; }
    NIMFriendFlag GetRelationship() const { return relationship_; }
    const std::string &GetAlias() const { return alias_; }
    void SetAlias(const std::string &alias)
    {
        alias_ = alias;
        value_available_flag_ |= kFriendProfileKeyAlias;
    }
};

enum NIMFriendChangeType {
    kNIMFriendChangeTypeRequest = 1,
    kNIMFriendChangeTypeDel = 2,
    kNIMFriendChangeTypeUpdate = 3,
    kNIMFriendChangeTypeDetele = 4,
    kNIMFriendChangeTypeSyncList = 5,
};

// Verify types of a friend request; 1 adds directly, 3 accepts a request.
enum NIMVerifyType { kNIMVerifyTypeAdd = 1, kNIMVerifyTypeAsk = 2, kNIMVerifyTypeAgree = 3, kNIMVerifyTypeReject = 4 };

struct FriendAddEvent
{
    std::string accid_;
    NIMVerifyType add_type_ = kNIMVerifyTypeAdd;
    std::string msg_;
};

struct FriendDelEvent
{
    std::string accid_;
};

struct FriendProfileUpdateEvent
{
    FriendProfile profile_;
};

struct FriendProfileSyncEvent
{
    std::list<FriendProfile> profiles_;
};

// A friend change: the type says which of the four parts holds it.
struct FriendChangeEvent
{
    NIMFriendChangeType type_ = kNIMFriendChangeTypeRequest;
    FriendAddEvent add_;
    FriendDelEvent del_;
    FriendProfileUpdateEvent update_;
    FriendProfileSyncEvent sync_;
};

enum NIMUserSpecialRelationshipChangeType {
    kNIMUserSpecialRelationshipChangeTypeMarkBlack = 1,
    kNIMUserSpecialRelationshipChangeTypeMarkMute = 2,
    kNIMUserSpecialRelationshipChangeTypeSyncMuteAndBlackList = 3,
};

struct SpecialRelationshipChangeEvent
{
    NIMUserSpecialRelationshipChangeType type_ = kNIMUserSpecialRelationshipChangeTypeMarkBlack;
    std::string accid_;
    bool set_ = false;
};

// A recent session.
struct SessionData
{
    std::string id_;
    NIMSessionType type_ = kNIMSessionTypeP2P;
    int unread_count_ = 0;
    int command_ = 0;
    std::string msg_id_;
    std::string msg_sender_accid_;
    int64_t msg_timetag_ = 0;
    NIMMessageType msg_type_ = kNIMMessageTypeText;
    std::string msg_content_;
    std::string msg_attach_;
    NIMMsgLogStatus msg_status_ = kNIMMsgLogStatusNone;
    bool placed_on_top_ = false;
};

struct SessionDataList
{
    int count_ = 0;
    int unread_count_ = 0;
    std::list<SessionData> sessions_;
};

enum NIMSysMsgType {
    kNIMSysMsgTypeTeamApply = 0,
    kNIMSysMsgTypeTeamReject = 1,
    kNIMSysMsgTypeTeamInvite = 2,
    kNIMSysMsgTypeTeamInviteReject = 3,
    kNIMSysMsgTypeFriendAdd = 5,
    kNIMSysMsgTypeFriendDel = 6,
    kNIMSysMsgTypeCustomP2PMsg = 100,
    kNIMSysMsgTypeUnknown = 1000,
};

struct SysMessage
{
    int64_t timetag_ = 0;
    NIMSysMsgType type_ = kNIMSysMsgTypeUnknown;
    std::string receiver_accid_;
    std::string sender_accid_;
    std::string content_;
    std::string attach_;
    int64_t id_ = 0;
    int status_ = 0;
    NIMResCode rescode_ = kNIMResSuccess;
};

struct TeamInfo
{
    std::string id_;
    std::string name_;
    int type_ = 0;
    std::string owner_id_;
    int member_count_ = 0;
};

struct TeamMemberProperty
{
    std::string tid_;
    std::string account_id_;
    int type_ = 0;
    std::string nick_;
};

struct TeamEvent
{
    NIMResCode res_code_ = kNIMResSuccess;
    int notification_id_ = 0;
    std::string team_id_;
    std::list<std::string> ids_;
    TeamInfo team_info_;
};

// Message setting of a private message; only what this client sets.
struct MessageSetting
{
    std::string server_ext_;
    std::string local_ext_;
};

// The image attachment; the JSON form holds "md5", "size" (when above 0),
// "url", "name", "ext", "w", "h", the strings only when not empty.
struct IMImage
{
    std::string md5_;
    int64_t size_ = 0;
    std::string url_;
    std::string display_name_;
    std::string file_extension_;
    int width_ = 0;
    int height_ = 0;
};

// A private message.
struct IMMessage
{
    NIMSessionType session_type_ = kNIMSessionTypeP2P;
    std::string receiver_accid_;
    std::string sender_accid_;
    int64_t timetag_ = 0;
    std::string content_;
    NIMMessageType type_ = kNIMMessageTypeText;
    std::string attach_;
    std::string client_msg_id_;
    MessageSetting msg_setting_;
    std::string local_res_path_;
    std::string local_talk_id_;
    std::string readonly_sender_nickname_;
    int64_t readonly_server_id_ = 0;
    NIMMsgLogStatus status_ = kNIMMsgLogStatusNone;
};

// Acknowledgement of a sent private message.
struct SendMessageArc
{
    std::string talk_id_;
    std::string msg_id_;
    NIMResCode rescode_ = kNIMResSuccess;
    int64_t msg_timetag_ = 0;
};

struct QueryMsglogResult
{
    int count_ = 0;
    int source_ = 0;
    std::list<IMMessage> msglogs_;
};

// Data-sync kinds; 3 is the team information.
enum NIMDataSyncType { kNIMDataSyncTypeUnreadMsg = 2, kNIMDataSyncTypeTeamInfo = 3, kNIMDataSyncTypeRoamMsg = 9 };

} // namespace nim

namespace nim_chatroom {

enum NIMChatRoomExitReason {
    kNIMChatRoomExitReasonExit = 0,
    kNIMChatRoomExitReasonRoomInvalid = 1,
    kNIMChatRoomExitReasonKickOutByManager = 2,
    kNIMChatRoomExitReasonKickOutMultiSpot = 3,
    kNIMChatRoomExitReasonIllegalState = 4,
    kNIMChatRoomExitReasonBeBlacklisted = 5,
};

enum NIMChatRoomLinkCondition {
    kNIMChatRoomLinkConditionAlive = 0,
    kNIMChatRoomLinkConditionDeadAndRetry = 1,
    kNIMChatRoomLinkConditionDead = 2,
};

enum NIMChatRoomEnterStep {
    kNIMChatRoomEnterStepInit = 1,
    kNIMChatRoomEnterStepServerConnecting = 2,
    kNIMChatRoomEnterStepServerConnectOver = 3,
    kNIMChatRoomEnterStepRoomAuthing = 4,
    kNIMChatRoomEnterStepRoomAuthOver = 5,
};

// Fixed to int: a type number from another client that names no type here is
// still a valid value (read, then ignored), not undefined behaviour.
enum NIMChatRoomMsgType : int {
    kNIMChatRoomMsgTypeText = 0,
    kNIMChatRoomMsgTypeImage = 1,
    kNIMChatRoomMsgTypeAudio = 2,
    kNIMChatRoomMsgTypeVideo = 3,
    kNIMChatRoomMsgTypeLocation = 4,
    kNIMChatRoomMsgTypeNotification = 5,
    kNIMChatRoomMsgTypeFile = 6,
    kNIMChatRoomMsgTypeTips = 10,
    kNIMChatRoomMsgTypeCustom = 100,
};

// Chat-room login states as "nim_chatroom_get_login_state" reports them.
enum NIMChatRoomLoginState { kNIMChatRoomLoginStateLogin = 1, kNIMChatRoomLoginStateUnLogin = 2 };

// Member attributes of the set-member-attribute request.
enum NIMChatRoomMemberAttribute {
    kNIMChatRoomMemberAttributeAdminister = 1,
    kNIMChatRoomMemberAttributeNomalMember = 2,
    kNIMChatRoomMemberAttributeBlackList = -1,
    kNIMChatRoomMemberAttributeMuteList = -2,
};

// Member types: 0 ordinary, 1 creator, 2 manager, -1 restricted, -2 unset.
enum NIMChatRoomMemberType {
    kNIMChatRoomMemberTypeUnset = -2,
    kNIMChatRoomMemberTypeRestricted = -1,
    kNIMChatRoomMemberTypeCommon = 0,
    kNIMChatRoomMemberTypeCreator = 1,
    kNIMChatRoomMemberTypeManager = 2,
};

// JSON keys: "id", "name", "announcement", "broadcast_url", "creator_id",
// "valid_flag", "ext", "online_count", "mute_all", "queuelevel".
struct ChatRoomInfo
{
    int64_t id_ = 0;
    std::string name_;
    std::string announcement_;
    std::string broadcast_url_;
    std::string creator_id_;
    int valid_flag_ = 0;
    std::string ext_;
    int online_count_ = 0;
    int mute_all_ = 0;
    int queuelevel_ = 0;
};

// JSON keys: "room_id", "account_id", "type", "level", "nick", "avatar",
// "ext", "online_state", "guest_flag", "enter_timetag", "is_blacklist",
// "is_muted", "valid", "update_timetag", "temp_mute", "temp_mute_rest_duration".
struct ChatRoomMemberInfo
{
    int64_t room_id_ = 0;
    std::string account_id_;
    int type_ = kNIMChatRoomMemberTypeUnset;
    int level_ = 0;
    std::string nick_;
    std::string avatar_;
    std::string ext_;
    int state_ = 0; // "online_state": 0 not online
    int guest_flag_ = 0;
    int64_t enter_timetag_ = 0;
    bool is_blacklist_ = false;
    bool is_muted_ = false;
    bool is_valid_ = true;
    int64_t update_timetag_ = 0;
    bool temp_muted_ = false;
    int64_t temp_muted_duration_ = 0;
};

// JSON keys: "id", "ext", "operator", "opeNick", "target", "tarNick",
// "muted" (the form the service puts into a notification message's
// attachment, under "data" beside "id").
struct ChatRoomNotification
{
    int id_ = 0;
    std::string ext_;
    std::string operator_id_;
    std::string operator_nick_;
    std::list<std::string> target_nick_;
    std::list<std::string> target_ids_;
    bool muted_ = false;
    bool temp_muted_ = false;
    int64_t temp_mute_duration_ = 0;
};

// Setting of an outgoing room message; "ext" is its extension text.
struct ChatRoomMessageSetting
{
    bool resend_flag_ = false;
    std::string ext_;
    bool anti_spam_enable_ = false;
    std::string anti_spam_content_;
    bool history_save_ = true;
};

// A chat-room message. JSON keys: "room_id", "from_id", "time", "msg_type",
// "msg_attach", "client_msg_id", "from_nick", "from_avator", "from_ext",
// "body", "ext" (the setting's extension), "resend_flag", "history_save".
struct ChatRoomMessage
{
    int64_t room_id_ = 0;
    std::string from_id_;
    int64_t timetag_ = 0;
    NIMChatRoomMsgType msg_type_ = kNIMChatRoomMsgTypeText;
    std::string msg_attach_;
    std::string client_msg_id_;
    std::string from_nick_;
    std::string from_avatar_;
    std::string from_ext_;
    std::string msg_body_;
    ChatRoomMessageSetting msg_setting_;
    // Read back from the room's archive after an entry (what the room said
    // while the client was out of it): history, not news.
    bool read_back_ = false;
};

// Parameters of an online-member page: type 0 regular, 1 temporary members;
// offset is the enter time tag to continue from (0 = newest).
struct ChatRoomGetMembersParameters
{
    int type_ = 0;
    int64_t timestamp_offset_ = 0;
    int limit_ = 0;
};

struct ChatRoomSetMemberAttributeParameters
{
    std::string account_id_;
    int attribute_ = kNIMChatRoomMemberAttributeNomalMember;
    bool opt_ = false;
    std::string notify_ext_;
    int level_ = 0;
};

struct ChatRoomGetMsgHistoryParameters
{
    int64_t start_timetag_ = 0;
    int limit_ = 0;
};

} // namespace nim_chatroom
