/*
 * Finds and loads the SDK's two shared libraries and implements the client classes on top of them.
 * load() opens a library and resolves a fixed list of function names into a table; a class method
 * then packs its arguments into a nim_api struct and calls one function by name through the
 * helpers in nim::detail. A name that didn't resolve is answered by missingFunction, which leaves
 * result variables at their starting values. Client::Init loads the client library and has to come
 * before the calls that use it.
 */
#include "nim/nim_sdk.h"

#include "nim/nim_json.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <mutex>

namespace nim {
namespace {

// What a missing function does: nothing, and its callback never comes.
void missingFunction(const void *, void *, NimCallback, void *userData, NimRelease release)
{
    // userData comes with its release function, so the called side has to free it even when it
    // does nothing else; otherwise what the caller packed for its callback would leak. ret isn't
    // written, so the caller keeps the value it started with.
    if (release)
        release(userData);
}

// A function-local static is built on first use, so it is ready even for a call made while other
// files' globals are still being set up.
std::mutex &folderMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Hands out a reference, so the caller must hold folderMutex() for as long as it uses the string.
std::string &folderOverride()
{
    static std::string folder;
    return folder;
}

// The two function lists apply this macro to their entries, and # turns an entry's name into a
// string. The same lists make the exported functions through NIM_EXPORT_FUNCTION, so the names
// looked up and the names exported stay in step.
#define NIM_NAME_OF(name, Args, Result, Ret) #name,
const char *const kClientFunctions[] = {NIM_CLIENT_FUNCTIONS(NIM_NAME_OF)};
const char *const kChatRoomFunctions[] = {NIM_CHATROOM_FUNCTIONS(NIM_NAME_OF)};
#undef NIM_NAME_OF

} // namespace

SdkLibrary::SdkLibrary(Kind kind)
    : m_kind(kind)
{}

SdkLibrary::~SdkLibrary() = default; // never unloaded: callbacks may still run

// Allocated once and never deleted, so the object and its function table still work for code that
// runs during static destruction at exit.
SdkLibrary &SdkLibrary::client()
{
    static SdkLibrary *library = new SdkLibrary(Kind::Client);
    return *library;
}

SdkLibrary &SdkLibrary::chatRoom()
{
    static SdkLibrary *library = new SdkLibrary(Kind::ChatRoom);
    return *library;
}

std::string SdkLibrary::fileName(Kind kind)
{
    return kind == Kind::Client ? "libnim.so" : "libnim_chatroom.so";
}

std::string SdkLibrary::programFolder()
{
    {
        // The lock covers both the check and the copy into the return value, and is released
        // before the lookup below.
        std::lock_guard<std::mutex> lock(folderMutex());
        if (!folderOverride().empty())
            return folderOverride();
    }
    char path[PATH_MAX];
    // On Linux this link points to the running program. readlink adds no terminating zero, so the
    // returned length is what bounds the string; -1 means failure.
    const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (length <= 0)
        return std::string();
    const std::string exe(path, static_cast<size_t>(length));
    const size_t slash = exe.rfind('/');
    // Example: /opt/app/bin/client gives /opt/app/bin, without a final slash, which load() adds
    // itself.
    return slash == std::string::npos ? std::string() : exe.substr(0, slash);
}

// To affect a library this has to come before its first load(), which asks for the folder once. An
// empty folder brings back the real program folder.
void SdkLibrary::setProgramFolderForTesting(const std::string &folder)
{
    std::lock_guard<std::mutex> lock(folderMutex());
    folderOverride() = folder;
}

// Opens the library on the first call and returns that outcome from then on. Example: if
// load("/a") fails, a later load("/b") returns false without looking in /b. There is no lock here,
// so the first call must finish before other threads use the library.
bool SdkLibrary::load(const std::string &folder)
{
    if (m_attempted)
        return m_loaded;
    m_attempted = true;
    // An empty folder means the program's own. With /opt/app, the client library's path becomes
    // /opt/app/libnim.so.
    const std::string base = folder.empty() ? programFolder() : folder;
    if (base.empty())
        return false;
    const std::string path = base + "/" + fileName(m_kind);
    // RTLD_NOW makes an unresolved function symbol fail here rather than in the middle of a later
    // call. RTLD_LOCAL keeps the library's symbols from satisfying references in libraries loaded
    // later. The slash in path makes dlopen open that file instead of searching the library
    // folders.
    m_handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!m_handle)
        return false;
    m_loaded = true;
    const auto resolveAll = [this](const char *const *names, size_t count) {
        for (size_t i = 0; i < count; ++i) {
            // A symbol that isn't there is skipped, and load() still returns true. function() then
            // gives missingFunction for it; hasFunction() tells the two cases apart.
            if (void *symbol = dlsym(m_handle, names[i]))
                m_functions[names[i]] = reinterpret_cast<NimFunction>(symbol);
        }
    };
    if (m_kind == Kind::Client)
        resolveAll(kClientFunctions, std::size(kClientFunctions));
    else
        resolveAll(kChatRoomFunctions, std::size(kChatRoomFunctions));
    return true;
}

bool SdkLibrary::hasFunction(const std::string &name) const
{
    return m_functions.count(name) != 0;
}

// Never returns null, so the result can be called without a check, even before load() or after a
// failed one, when the table is empty.
NimFunction SdkLibrary::function(const std::string &name) const
{
    const auto it = m_functions.find(name);
    return it == m_functions.end() ? &missingFunction : it->second;
}

namespace {

SdkLibrary &lib()
{
    return SdkLibrary::client();
}

template<class Result, class Args>
void async(const char *name, const Args &args, const Callback<Result> &cb)
{
    detail::callAsync(lib(), name, args, cb);
}

// For functions that give an immediate yes or no besides the callback. ok stays false when nothing
// writes it, so with missingFunction the caller gets false and cb is never called.
template<class Result, class Args>
bool asyncBool(const char *name, const Args &args, const Callback<Result> &cb)
{
    bool ok = false;
    detail::call<Result, Args, bool>(lib(), name, args, &ok, cb);
    return ok;
}

} // namespace

// ---- Client ---------------------------------------------------------------

bool Client::Init(const std::string &, const std::string &app_data_dir, const std::string &app_install_dir,
                  const SDKConfig &config)
{
    // Loading comes first, because nim_client_init can't be found until the table is filled. The
    // folder is used for the load and also passed on in args; the first parameter has no name and
    // is ignored.
    if (!lib().load(app_install_dir))
        return false;
    nim_api::ClientInitArgs args{app_data_dir, app_install_dir, config};
    bool ok = false;
    detail::call<nim_api::NoResult>(lib(), "nim_client_init", args, &ok, Callback<nim_api::NoResult>());
    return ok;
}

void Client::Cleanup(const std::string &)
{
    detail::callPlain(lib(), "nim_client_cleanup", nim_api::NoArgs());
}

// The returned bool is the immediate answer to the request; the login's own result, a LoginRes,
// goes to cb.
bool Client::Login(const std::string &app_key, const std::string &account, const std::string &password,
                   const LoginCallback &cb, const std::string &)
{
    return asyncBool<LoginRes>("nim_client_login", nim_api::ClientLoginArgs{app_key, account, password}, cb);
}

void Client::Relogin(const std::string &)
{
    detail::callPlain(lib(), "nim_client_relogin", nim_api::NoArgs());
}

void Client::Logout(NIMLogoutType type, const Callback<nim_api::LogoutResult> &cb, const std::string &)
{
    async<nim_api::LogoutResult>("nim_client_logout", nim_api::ClientLogoutArgs{type}, cb);
}

int Client::GetLoginState(const std::string &)
{
    // The caller sees this value when nothing writes a state, for instance when the library isn't
    // loaded.
    int state = kNIMLoginStateUnLogin;
    detail::call<nim_api::NoResult>(lib(), "nim_client_get_login_state", nim_api::NoArgs(), &state,
                                    Callback<nim_api::NoResult>());
    return state;
}

void Client::RegReloginCb(const LoginCallback &cb, const std::string &)
{
    async<LoginRes>("nim_client_reg_auto_relogin_cb", nim_api::NoArgs(), cb);
}

void Client::RegKickoutCb(const KickoutCallback &cb, const std::string &)
{
    async<KickoutRes>("nim_client_reg_kickout_cb", nim_api::NoArgs(), cb);
}

void Client::RegDisconnectCb(const DisconnectCallback &cb, const std::string &)
{
    Callback<nim_api::NoResult> wrapped;
    // DisconnectCallback takes no arguments, so it is wrapped to fit the common callback form. An
    // empty cb must leave wrapped empty too: a lambda around it would look like a set callback and
    // fail when called.
    if (cb)
        wrapped = [cb](const nim_api::NoResult &) { cb(); };
    async<nim_api::NoResult>("nim_client_reg_disconnect_cb", nim_api::NoArgs(), wrapped);
}

void Client::RegMultispotLoginCb(const MultiSpotLoginCallback &cb, const std::string &)
{
    async<MultiSpotLoginRes>("nim_client_reg_multispot_login_notify_cb", nim_api::NoArgs(), cb);
}

void Client::RegKickOtherClientCb(const KickOtherCallback &cb, const std::string &)
{
    async<KickOtherRes>("nim_client_reg_kickout_other_client_cb", nim_api::NoArgs(), cb);
}

void Global::SetProxy(NIMProxyType type, const std::string &host, int port, const std::string &user,
                      const std::string &password)
{
    detail::callPlain(lib(), "nim_global_set_proxy", nim_api::SetProxyArgs{type, host, port, user, password});
}

// ---- Friend ---------------------------------------------------------------

void Friend::RegChangeCb(const Callback<FriendChangeEvent> &cb, const std::string &)
{
    async<FriendChangeEvent>("nim_friend_reg_changed_cb", nim_api::NoArgs(), cb);
}

// There is no separate function for unregistering: the same one is called with an empty callback.
// The other Unreg methods do this through their Reg methods.
void Friend::UnregChangeCb()
{
    async<FriendChangeEvent>("nim_friend_reg_changed_cb", nim_api::NoArgs(), Callback<FriendChangeEvent>());
}

void Friend::GetList(const Callback<nim_api::FriendListResult> &cb, const std::string &)
{
    async<nim_api::FriendListResult>("nim_friend_get_list", nim_api::NoArgs(), cb);
}

bool Friend::Request(const std::string &accid, NIMVerifyType verify_type, const std::string &msg,
                     const Callback<nim_api::ResCodeResult> &cb, const std::string &)
{
    // An empty account is turned down before the library is asked, so cb is dropped and won't be
    // called. Delete and Update follow the same rule.
    if (accid.empty())
        return false;
    return asyncBool<nim_api::ResCodeResult>("nim_friend_request", nim_api::FriendRequestArgs{accid, verify_type, msg},
                                             cb);
}

bool Friend::Delete(const std::string &accid, const Callback<nim_api::ResCodeResult> &cb, const std::string &)
{
    if (accid.empty())
        return false;
    return asyncBool<nim_api::ResCodeResult>("nim_friend_delete", nim_api::AccountArgs{accid}, cb);
}

bool Friend::Update(const FriendProfile &profile, const Callback<nim_api::ResCodeResult> &cb, const std::string &)
{
    if (profile.accid_.empty())
        return false;
    return asyncBool<nim_api::ResCodeResult>("nim_friend_update", nim_api::FriendUpdateArgs{profile}, cb);
}

// An empty account isn't refused here, and there is no return value to report one: it is passed on
// like any other.
void Friend::GetFriendProfile(const std::string &accid, const Callback<nim_api::FriendProfileResult> &cb,
                              const std::string &)
{
    async<nim_api::FriendProfileResult>("nim_friend_get_profile", nim_api::AccountArgs{accid}, cb);
}

// type_ says which of the event's members counts. The four Parse methods test one type each and
// leave out untouched when they return false, so a caller can try them in turn. Example: for
// kNIMFriendChangeTypeDel just ParseFriendDelEvent returns true, and it copies del_.
bool Friend::ParseFriendAddEvent(const FriendChangeEvent &event, FriendAddEvent &out)
{
    if (event.type_ != kNIMFriendChangeTypeRequest)
        return false;
    out = event.add_;
    return true;
}

bool Friend::ParseFriendDelEvent(const FriendChangeEvent &event, FriendDelEvent &out)
{
    if (event.type_ != kNIMFriendChangeTypeDel)
        return false;
    out = event.del_;
    return true;
}

bool Friend::ParseFriendProfileUpdateEvent(const FriendChangeEvent &event, FriendProfileUpdateEvent &out)
{
    if (event.type_ != kNIMFriendChangeTypeUpdate)
        return false;
    out = event.update_;
    return true;
}

bool Friend::ParseFriendProfileSyncEvent(const FriendChangeEvent &event, FriendProfileSyncEvent &out)
{
    if (event.type_ != kNIMFriendChangeTypeSyncList)
        return false;
    out = event.sync_;
    return true;
}

// ---- User -----------------------------------------------------------------

void User::RegSpecialRelationshipChangedCb(const Callback<SpecialRelationshipChangeEvent> &cb, const std::string &)
{
    async<SpecialRelationshipChangeEvent>("nim_user_reg_special_relationship_changed_cb", nim_api::NoArgs(), cb);
}

void User::RegUserNameCardChangedCb(const NameCardsCallback &cb, const std::string &)
{
    async<nim_api::UserNameCardListResult>("nim_user_reg_user_name_card_changed_cb", nim_api::NoArgs(), cb);
}

void User::UnregUserCb()
{
    RegSpecialRelationshipChangedCb(Callback<SpecialRelationshipChangeEvent>());
    RegUserNameCardChangedCb(NameCardsCallback());
}

// Takes the same arguments and gives the same result type as GetUserNameCard; the function called
// is what differs. For an empty list both return false and drop cb.
bool User::GetUserNameCardOnline(const std::list<std::string> &accids, const NameCardsCallback &cb, const std::string &)
{
    if (accids.empty())
        return false;
    return asyncBool<nim_api::UserNameCardListResult>("nim_user_get_user_name_card_online",
                                                      nim_api::AccountListArgs{accids}, cb);
}

bool User::GetUserNameCard(const std::list<std::string> &accids, const NameCardsCallback &cb, const std::string &)
{
    if (accids.empty())
        return false;
    return asyncBool<nim_api::UserNameCardListResult>("nim_user_get_user_name_card", nim_api::AccountListArgs{accids},
                                                      cb);
}

bool User::UpdateMyUserNameCard(const UserNameCard &card, const Callback<nim_api::ResCodeResult> &cb,
                                const std::string &)
{
    if (card.accid_.empty())
        return false;
    return asyncBool<nim_api::ResCodeResult>("nim_user_update_my_user_name_card", nim_api::UpdateMyNameCardArgs{card},
                                             cb);
}

bool User::SetBlack(const std::string &accid, bool set, const Callback<nim_api::SetRelationResult> &cb,
                    const std::string &)
{
    if (accid.empty())
        return false;
    return asyncBool<nim_api::SetRelationResult>("nim_user_set_black", nim_api::SetRelationArgs{accid, set}, cb);
}

bool User::SetMute(const std::string &accid, bool set, const Callback<nim_api::SetRelationResult> &cb,
                   const std::string &)
{
    if (accid.empty())
        return false;
    return asyncBool<nim_api::SetRelationResult>("nim_user_set_mute", nim_api::SetRelationArgs{accid, set}, cb);
}

// ---- Session --------------------------------------------------------------

void Session::RegChangeCb(const ChangeCallback &cb, const std::string &)
{
    async<nim_api::SessionChangeResult>("nim_session_reg_change_cb", nim_api::NoArgs(), cb);
}

void Session::UnregSessionCb()
{
    RegChangeCb(ChangeCallback());
}

void Session::QueryAllRecentSessionAsync(const Callback<nim_api::SessionListResult> &cb, const std::string &)
{
    async<nim_api::SessionListResult>("nim_session_query_all_recent_session_async", nim_api::NoArgs(), cb);
}

// The reply has the same type as the one RegChangeCb registers for, so one ChangeCallback can
// serve both. An empty id is refused here; type is passed on unchecked.
bool Session::DeleteRecentSession(NIMSessionType type, const std::string &id, const ChangeCallback &cb,
                                  const std::string &)
{
    if (id.empty())
        return false;
    return asyncBool<nim_api::SessionChangeResult>("nim_session_delete_recent_session_async",
                                                   nim_api::SessionArgs{type, id}, cb);
}

void Session::DeleteAllRecentSession(const ChangeCallback &cb, const std::string &)
{
    async<nim_api::SessionChangeResult>("nim_session_delete_all_recent_session_async", nim_api::NoArgs(), cb);
}

bool Session::SetUnreadCountZeroAsync(NIMSessionType type, const std::string &id, const ChangeCallback &cb,
                                      const std::string &)
{
    if (id.empty())
        return false;
    return asyncBool<nim_api::SessionChangeResult>("nim_session_set_unread_count_zero_async",
                                                   nim_api::SessionArgs{type, id}, cb);
}

// ---- SystemMsg ------------------------------------------------------------

void SystemMsg::RegCustomNotificationAckCb(const Callback<SendMessageArc> &cb, const std::string &)
{
    async<SendMessageArc>("nim_sysmsg_reg_custom_notification_ack_cb", nim_api::NoArgs(), cb);
}

void SystemMsg::RegSysmsgCb(const Callback<SysMessage> &cb, const std::string &)
{
    async<SysMessage>("nim_sysmsg_reg_sysmsg_cb", nim_api::NoArgs(), cb);
}

void SystemMsg::UnregSysmsgCb()
{
    RegCustomNotificationAckCb(Callback<SendMessageArc>());
    RegSysmsgCb(Callback<SysMessage>());
}

// A limit of 0 or below is refused before the library is asked; last_time goes through unchecked.
bool SystemMsg::QueryMsgAsync(int limit, int64_t last_time, const Callback<nim_api::SysMsgQueryResult> &cb,
                              const std::string &)
{
    if (limit <= 0)
        return false;
    return asyncBool<nim_api::SysMsgQueryResult>("nim_sysmsg_query_msg_async",
                                                 nim_api::SysMsgQueryArgs{limit, last_time}, cb);
}

bool SystemMsg::DeleteAsync(int64_t msg_id, const Callback<nim_api::SysMsgStatusResult> &cb, const std::string &)
{
    return asyncBool<nim_api::SysMsgStatusResult>("nim_sysmsg_delete_async", nim_api::SysMsgIdArgs{msg_id}, cb);
}

void SystemMsg::DeleteAllAsync(const Callback<nim_api::SysMsgUnreadResult> &cb, const std::string &)
{
    async<nim_api::SysMsgUnreadResult>("nim_sysmsg_delete_all_async", nim_api::NoArgs(), cb);
}

void SystemMsg::QueryUnreadCount(const Callback<nim_api::SysMsgUnreadResult> &cb, const std::string &)
{
    async<nim_api::SysMsgUnreadResult>("nim_sysmsg_query_unread_count", nim_api::NoArgs(), cb);
}

void SystemMsg::ReadAllAsync(const Callback<nim_api::SysMsgUnreadResult> &cb, const std::string &)
{
    async<nim_api::SysMsgUnreadResult>("nim_sysmsg_read_all_async", nim_api::NoArgs(), cb);
}

bool SystemMsg::SetStatusAsync(int64_t msg_id, int status, const Callback<nim_api::SysMsgStatusResult> &cb,
                               const std::string &)
{
    return asyncBool<nim_api::SysMsgStatusResult>("nim_sysmsg_set_status_async",
                                                  nim_api::SysMsgSetStatusArgs{msg_id, status}, cb);
}

// There is no result and no callback to pass, so a SendMessageArc for this message has to arrive
// through RegCustomNotificationAckCb.
void SystemMsg::SendCustomNotificationMsg(const SysMessage &msg)
{
    detail::callPlain(lib(), "nim_sysmsg_send_custom_notification", nim_api::CustomNotificationArgs{msg});
}

// ---- Team, DataSync -------------------------------------------------------

void Team::RegTeamEventCb(const Callback<TeamEvent> &cb, const std::string &)
{
    async<TeamEvent>("nim_team_reg_team_event_cb", nim_api::NoArgs(), cb);
}

void Team::UnregTeamCb()
{
    RegTeamEventCb(Callback<TeamEvent>());
}

void Team::QueryAllMyTeamsInfoAsync(const Callback<nim_api::TeamInfoListResult> &cb, const std::string &)
{
    async<nim_api::TeamInfoListResult>("nim_team_query_all_my_teams_info_async", nim_api::NoArgs(), cb);
}

void DataSync::RegCompleteCb(const Callback<nim_api::DataSyncResult> &cb)
{
    async<nim_api::DataSyncResult>("nim_data_sync_reg_complete_cb", nim_api::NoArgs(), cb);
}

// ---- Talk, MsgLog ---------------------------------------------------------

void Talk::RegSendMsgCb(const Callback<SendMessageArc> &cb, const std::string &)
{
    async<SendMessageArc>("nim_talk_reg_ack_cb", nim_api::NoArgs(), cb);
}

void Talk::RegReceiveCb(const Callback<IMMessage> &cb, const std::string &)
{
    async<IMMessage>("nim_talk_reg_receive_cb", nim_api::NoArgs(), cb);
}

void Talk::RegReceiveMessagesCb(const Callback<nim_api::IMMessageListResult> &cb, const std::string &)
{
    async<nim_api::IMMessageListResult>("nim_talk_reg_receive_msgs_cb", nim_api::NoArgs(), cb);
}

// Single messages and message lists have separate registrations, so both are cleared besides the
// ack. A new Reg method in this class needs its line here.
void Talk::UnregTalkCb()
{
    RegSendMsgCb(Callback<SendMessageArc>());
    RegReceiveCb(Callback<IMMessage>());
    RegReceiveMessagesCb(Callback<nim_api::IMMessageListResult>());
}

// Hands the message over with neither result nor callback. The ack, a SendMessageArc, comes
// through RegSendMsgCb, so that callback should be registered first.
void Talk::SendMsg(const IMMessage &msg)
{
    detail::callPlain(lib(), "nim_talk_send_msg", nim_api::TalkSendArgs{msg});
}

// Packs the same TalkSendArgs as SendMsg, so the function name alone makes the difference.
void Talk::KeepUnsentMsg(const IMMessage &msg)
{
    detail::callPlain(lib(), "nim_talk_keep_unsent_msg", nim_api::TalkSendArgs{msg});
}

void Talk::StopSendMsg(const std::string &client_msg_id, NIMMessageType type)
{
    detail::callPlain(lib(), "nim_talk_stop_send_msg", nim_api::TalkStopArgs{client_msg_id, type});
}

// Fills a message without sending it; the caller passes it to SendMsg. Fields not set here keep
// their defaults. client_msg_id is taken as given, and it is also what StopSendMsg asks for, so
// the caller should keep it.
IMMessage Talk::CreateTextMessage(const std::string &receiver_id, NIMSessionType session_type,
                                  const std::string &client_msg_id, const std::string &content,
                                  const MessageSetting &setting, int64_t timetag)
{
    IMMessage msg;
    msg.receiver_accid_ = receiver_id;
    msg.session_type_ = session_type;
    msg.client_msg_id_ = client_msg_id;
    msg.content_ = content;
    msg.type_ = kNIMMessageTypeText;
    msg.msg_setting_ = setting;
    msg.timetag_ = timetag;
    return msg;
}

IMMessage Talk::CreateImageMessage(const std::string &receiver_id, NIMSessionType session_type,
                                   const std::string &client_msg_id, const IMImage &image, const std::string &file_path,
                                   const MessageSetting &setting, int64_t timetag)
{
    IMMessage msg;
    msg.receiver_accid_ = receiver_id;
    msg.session_type_ = session_type;
    msg.client_msg_id_ = client_msg_id;
    msg.type_ = kNIMMessageTypeImage;
    // The image's description travels as JSON in attach_, while the path of the file goes into
    // local_res_path_. imageToJson leaves out an empty md5 or url and a size of 0.
    msg.attach_ = nim_json::imageToJson(image);
    msg.local_res_path_ = file_path;
    msg.msg_setting_ = setting;
    msg.timetag_ = timetag;
    return msg;
}

// Unlike SystemMsg::QueryMsgAsync, this checks neither limit nor id; the values go to the library
// as they are.
bool MsgLog::QueryMsgAsync(const std::string &id, NIMSessionType type, int limit, int64_t anchor_time,
                           const QueryCallback &cb, const std::string &)
{
    return asyncBool<nim_api::MsgLogQueryResult>("nim_msglog_query_msg_async",
                                                 nim_api::MsgLogQueryArgs{id, type, limit, anchor_time}, cb);
}

// The caller fills the argument struct itself, so a new field in it needs no change to this
// method.
bool MsgLog::QueryMsgOnlineAsync(const nim_api::MsgLogQueryOnlineArgs &params, const QueryCallback &cb)
{
    return asyncBool<nim_api::MsgLogQueryResult>("nim_msglog_query_msg_online_async", params, cb);
}

// json_extension is passed on here and in BatchStatusDeleteAsync, unlike the unnamed trailing
// string that many other methods accept and drop.
void MsgLog::BatchStatusReadAsync(const std::string &id, NIMSessionType type, const BatchCallback &cb,
                                  const std::string &json_extension)
{
    async<nim_api::MsgLogBatchResult>("nim_msglog_batch_status_read_async",
                                      nim_api::MsgLogBatchArgs{id, type, json_extension}, cb);
}

void MsgLog::BatchStatusDeleteAsync(const std::string &id, NIMSessionType type, const BatchCallback &cb,
                                    const std::string &json_extension)
{
    async<nim_api::MsgLogBatchResult>("nim_msglog_batch_status_delete_async",
                                      nim_api::MsgLogBatchArgs{id, type, json_extension}, cb);
}

bool MsgLog::DeleteAsync(const std::string &id, NIMSessionType type, const std::string &client_msg_id,
                         const Callback<nim_api::MsgLogDeleteResult> &cb, const std::string &)
{
    return asyncBool<nim_api::MsgLogDeleteResult>("nim_msglog_delete_async",
                                                  nim_api::MsgLogDeleteArgs{id, type, client_msg_id}, cb);
}

// ---- Tool, NOS, PluginIn --------------------------------------------------

std::string Tool::GetUuid()
{
    // The function writes its text into this local through the result pointer, so it has to do so
    // before the call returns. When the function is missing, the caller gets an empty string;
    // GetMd5ForFile works the same way.
    std::string uuid;
    detail::call<nim_api::NoResult>(lib(), "nim_tool_get_uuid", nim_api::NoArgs(), &uuid,
                                    Callback<nim_api::NoResult>());
    return uuid;
}

std::string Tool::GetMd5ForFile(const std::string &file_path)
{
    std::string md5;
    detail::call<nim_api::NoResult>(lib(), "nim_tool_get_file_md5", nim_api::FilePathArgs{file_path}, &md5,
                                    Callback<nim_api::NoResult>());
    return md5;
}

void Tool::FilterClientAntispam(const std::string &text, const std::string &replace_str, const std::string &lib_name,
                                const Callback<nim_api::AntispamResult> &cb)
{
    async<nim_api::AntispamResult>("nim_tool_filter_client_antispam_async",
                                   nim_api::AntispamArgs{text, replace_str, lib_name}, cb);
}

void NOS::UploadResource(const std::string &local_file, const Callback<nim_api::UploadResult> &cb)
{
    async<nim_api::UploadResult>("nim_nos_upload", nim_api::FilePathArgs{local_file}, cb);
}

// The function is looked up in the chat room library although the class sits with the client ones.
// Client::Init doesn't load that library, ChatRoom::Init does; until it is loaded, the request
// finds missingFunction and cb never comes.
void PluginIn::ChatRoomRequestEnterAsync(int64_t room_id, const Callback<nim_api::RequestEnterResult> &cb,
                                         const std::string &)
{
    detail::callAsync(SdkLibrary::chatRoom(), "nim_plugin_chatroom_request_enter_async", nim_api::RoomArgs{room_id},
                      cb);
}

} // namespace nim
