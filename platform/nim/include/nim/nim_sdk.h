#pragma once

// The IM SDK's wrapper classes, compiled into the library that uses them
// (the IM bridge). They load "libnim.so" and "libnim_chatroom.so" at run time,
// by name, from the installation folder given to the initialisation or, when
// that is empty, from the program folder (the running program's folder);
// never from a search path. Neither library is ever unloaded.
//
// A library that cannot be loaded makes its initialisation return false; its
// functions then behave like missing ones. A missing function is replaced by
// one that does nothing: its callback never comes and a synchronous call
// returns its "nothing happened" value (false, empty text, or state 2 "not
// logged in" for the login-state queries).
//
// Callbacks run on a thread of the backend (nim_backend.h), never inside the
// call that asked. The callable is destroyed once the layer will not call it
// again.

#include <nim/nim_api.h>
#include <nim/nim_records.h>
#include <nim/nim_sdk_export.h>

#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>

namespace nim {

template<class Result>
using Callback = std::function<void(const Result &)>;

// One loaded library and its function table.
class NIM_SDK_EXPORT SdkLibrary
{
public:
    enum class Kind { Client, ChatRoom };

    explicit SdkLibrary(Kind kind);
    ~SdkLibrary();
    SdkLibrary(const SdkLibrary &) = delete;
    SdkLibrary &operator=(const SdkLibrary &) = delete;

    // The process-wide instances the wrapper classes use.
    static SdkLibrary &client();
    static SdkLibrary &chatRoom();

    // "libnim.so" or "libnim_chatroom.so".
    static std::string fileName(Kind kind);
    // The folder used for an empty installation folder.
    static std::string programFolder();
    static void setProgramFolderForTesting(const std::string &folder);

    // Loads the library from `folder` (empty: the program folder) once; later
    // calls return the first outcome. Resolves every function of the table.
    bool load(const std::string &folder);
    bool isLoaded() const { return m_loaded; }
    // True when the loaded library exports the function.
    bool hasFunction(const std::string &name) const;
    // The function, or the do-nothing replacement.
    NimFunction function(const std::string &name) const;

private:
    Kind m_kind;
    bool m_attempted = false;
    bool m_loaded = false;
    void *m_handle = nullptr;
    std::map<std::string, NimFunction> m_functions;
};

namespace detail {

template<class Result>
void trampoline(const void *result, void *userData)
{
    (*static_cast<Callback<Result> *>(userData))(*static_cast<const Result *>(result));
}

template<class Result>
void release(void *userData)
{
    delete static_cast<Callback<Result> *>(userData);
}

// Calls `name` of `library` with `args`; `ret` is the "nothing happened"
// value on entry and the function's result on return.
template<class Result, class Args, class Ret>
void call(SdkLibrary &library, const char *name, const Args &args, Ret *ret, Callback<Result> cb)
{
    NimFunction fn = library.function(name);
    if (cb) {
        auto *holder = new Callback<Result>(std::move(cb));
        fn(&args, ret, &trampoline<Result>, holder, &release<Result>);
    } else {
        fn(&args, ret, nullptr, nullptr, nullptr);
    }
}

template<class Result, class Args>
void callAsync(SdkLibrary &library, const char *name, const Args &args, const Callback<Result> &cb)
{
    call<Result, Args, nim_api::NoReturn>(library, name, args, nullptr, cb);
}

template<class Args>
void callPlain(SdkLibrary &library, const char *name, const Args &args)
{
    library.function(name)(&args, nullptr, nullptr, nullptr, nullptr);
}

} // namespace detail

using LoginCallback = Callback<LoginRes>;
using KickoutCallback = Callback<KickoutRes>;
using MultiSpotLoginCallback = Callback<MultiSpotLoginRes>;
using KickOtherCallback = Callback<KickOtherRes>;
using DisconnectCallback = std::function<void()>;

class NIM_SDK_EXPORT Client
{
public:
    // Loads "libnim.so" and initialises it; false when the library cannot be
    // loaded or the initialisation fails.
    static bool Init(const std::string &app_key, const std::string &app_data_dir, const std::string &app_install_dir,
                     const SDKConfig &config);
    static void Cleanup(const std::string &json_extension = "");
    static bool Login(const std::string &app_key, const std::string &account, const std::string &password,
                      const LoginCallback &cb, const std::string &json_extension = "");
    static void Relogin(const std::string &json_extension = "");
    static void Logout(NIMLogoutType type, const Callback<nim_api::LogoutResult> &cb,
                       const std::string &json_extension = "");
    static int GetLoginState(const std::string &json_extension = "");
    static void RegReloginCb(const LoginCallback &cb, const std::string &json_extension = "");
    static void RegKickoutCb(const KickoutCallback &cb, const std::string &json_extension = "");
    static void RegDisconnectCb(const DisconnectCallback &cb, const std::string &json_extension = "");
    static void RegMultispotLoginCb(const MultiSpotLoginCallback &cb, const std::string &json_extension = "");
    static void RegKickOtherClientCb(const KickOtherCallback &cb, const std::string &json_extension = "");
};

class NIM_SDK_EXPORT Global
{
public:
    static void SetProxy(NIMProxyType type, const std::string &host, int port, const std::string &user,
                         const std::string &password);
};

class NIM_SDK_EXPORT Friend
{
public:
    static void RegChangeCb(const Callback<FriendChangeEvent> &cb, const std::string &json_extension = "");
    static void UnregChangeCb();
    static void GetList(const Callback<nim_api::FriendListResult> &cb, const std::string &json_extension = "");
    static bool Request(const std::string &accid, NIMVerifyType verify_type, const std::string &msg,
                        const Callback<nim_api::ResCodeResult> &cb, const std::string &json_extension = "");
    static bool Delete(const std::string &accid, const Callback<nim_api::ResCodeResult> &cb,
                       const std::string &json_extension = "");
    static bool Update(const FriendProfile &profile, const Callback<nim_api::ResCodeResult> &cb,
                       const std::string &json_extension = "");
    static void GetFriendProfile(const std::string &accid, const Callback<nim_api::FriendProfileResult> &cb,
                                 const std::string &json_extension = "");
    // The event's parts by type; false when the event is of another type.
    static bool ParseFriendAddEvent(const FriendChangeEvent &event, FriendAddEvent &out);
    static bool ParseFriendDelEvent(const FriendChangeEvent &event, FriendDelEvent &out);
    static bool ParseFriendProfileUpdateEvent(const FriendChangeEvent &event, FriendProfileUpdateEvent &out);
    static bool ParseFriendProfileSyncEvent(const FriendChangeEvent &event, FriendProfileSyncEvent &out);
};

class NIM_SDK_EXPORT User
{
public:
    using NameCardsCallback = Callback<nim_api::UserNameCardListResult>;
    static void RegSpecialRelationshipChangedCb(const Callback<SpecialRelationshipChangeEvent> &cb,
                                                const std::string &json_extension = "");
    static void RegUserNameCardChangedCb(const NameCardsCallback &cb, const std::string &json_extension = "");
    static void UnregUserCb();
    static bool GetUserNameCardOnline(const std::list<std::string> &accids, const NameCardsCallback &cb,
                                      const std::string &json_extension = "");
    static bool GetUserNameCard(const std::list<std::string> &accids, const NameCardsCallback &cb,
                                const std::string &json_extension = "");
    static bool UpdateMyUserNameCard(const UserNameCard &card, const Callback<nim_api::ResCodeResult> &cb,
                                     const std::string &json_extension = "");
    static bool SetBlack(const std::string &accid, bool set, const Callback<nim_api::SetRelationResult> &cb,
                         const std::string &json_extension = "");
    static bool SetMute(const std::string &accid, bool set, const Callback<nim_api::SetRelationResult> &cb,
                        const std::string &json_extension = "");
};

class NIM_SDK_EXPORT Session
{
public:
    using ChangeCallback = Callback<nim_api::SessionChangeResult>;
    static void RegChangeCb(const ChangeCallback &cb, const std::string &json_extension = "");
    static void UnregSessionCb();
    static void QueryAllRecentSessionAsync(const Callback<nim_api::SessionListResult> &cb,
                                           const std::string &json_extension = "");
    static bool DeleteRecentSession(NIMSessionType type, const std::string &id, const ChangeCallback &cb,
                                    const std::string &json_extension = "");
    static void DeleteAllRecentSession(const ChangeCallback &cb, const std::string &json_extension = "");
    static bool SetUnreadCountZeroAsync(NIMSessionType type, const std::string &id, const ChangeCallback &cb,
                                        const std::string &json_extension = "");
};

class NIM_SDK_EXPORT SystemMsg
{
public:
    static void RegCustomNotificationAckCb(const Callback<SendMessageArc> &cb, const std::string &json_extension = "");
    static void RegSysmsgCb(const Callback<SysMessage> &cb, const std::string &json_extension = "");
    static void UnregSysmsgCb();
    static bool QueryMsgAsync(int limit, int64_t last_time, const Callback<nim_api::SysMsgQueryResult> &cb,
                              const std::string &json_extension = "");
    static bool DeleteAsync(int64_t msg_id, const Callback<nim_api::SysMsgStatusResult> &cb,
                            const std::string &json_extension = "");
    static void DeleteAllAsync(const Callback<nim_api::SysMsgUnreadResult> &cb, const std::string &json_extension = "");
    static void QueryUnreadCount(const Callback<nim_api::SysMsgUnreadResult> &cb,
                                 const std::string &json_extension = "");
    static void ReadAllAsync(const Callback<nim_api::SysMsgUnreadResult> &cb, const std::string &json_extension = "");
    static bool SetStatusAsync(int64_t msg_id, int status, const Callback<nim_api::SysMsgStatusResult> &cb,
                               const std::string &json_extension = "");
    static void SendCustomNotificationMsg(const SysMessage &msg);
};

class NIM_SDK_EXPORT Team
{
public:
    static void RegTeamEventCb(const Callback<TeamEvent> &cb, const std::string &json_extension = "");
    static void UnregTeamCb();
    static void QueryAllMyTeamsInfoAsync(const Callback<nim_api::TeamInfoListResult> &cb,
                                         const std::string &json_extension = "");
};

class NIM_SDK_EXPORT DataSync
{
public:
    static void RegCompleteCb(const Callback<nim_api::DataSyncResult> &cb);
};

class NIM_SDK_EXPORT Talk
{
public:
    static void RegSendMsgCb(const Callback<SendMessageArc> &cb, const std::string &json_extension = "");
    static void RegReceiveCb(const Callback<IMMessage> &cb, const std::string &json_extension = "");
    static void RegReceiveMessagesCb(const Callback<nim_api::IMMessageListResult> &cb,
                                     const std::string &json_extension = "");
    static void UnregTalkCb();
    static void SendMsg(const IMMessage &msg);
    static void StopSendMsg(const std::string &client_msg_id, NIMMessageType type);
    // Keeps a message that could not be sent (the client is not logged in)
    // among the conversation's failed sends, without sending it and without
    // an acknowledgement: its history and session show it failed until it
    // is sent again with success.
    static void KeepUnsentMsg(const IMMessage &msg);
    static IMMessage CreateTextMessage(const std::string &receiver_id, NIMSessionType session_type,
                                       const std::string &client_msg_id, const std::string &content,
                                       const MessageSetting &setting, int64_t timetag = 0);
    static IMMessage CreateImageMessage(const std::string &receiver_id, NIMSessionType session_type,
                                        const std::string &client_msg_id, const IMImage &image,
                                        const std::string &file_path, const MessageSetting &setting,
                                        int64_t timetag = 0);
};

class NIM_SDK_EXPORT MsgLog
{
public:
    using QueryCallback = Callback<nim_api::MsgLogQueryResult>;
    using BatchCallback = Callback<nim_api::MsgLogBatchResult>;
    static bool QueryMsgAsync(const std::string &id, NIMSessionType type, int limit, int64_t anchor_time,
                              const QueryCallback &cb, const std::string &json_extension = "");
    static bool QueryMsgOnlineAsync(const nim_api::MsgLogQueryOnlineArgs &params, const QueryCallback &cb);
    static void BatchStatusReadAsync(const std::string &id, NIMSessionType type, const BatchCallback &cb,
                                     const std::string &json_extension = "");
    static void BatchStatusDeleteAsync(const std::string &id, NIMSessionType type, const BatchCallback &cb,
                                       const std::string &json_extension = "");
    static bool DeleteAsync(const std::string &id, NIMSessionType type, const std::string &client_msg_id,
                            const Callback<nim_api::MsgLogDeleteResult> &cb, const std::string &json_extension = "");
};

class NIM_SDK_EXPORT Tool
{
public:
    static std::string GetUuid();
    static std::string GetMd5ForFile(const std::string &file_path);
    static void FilterClientAntispam(const std::string &text, const std::string &replace_str,
                                     const std::string &lib_name, const Callback<nim_api::AntispamResult> &cb);
};

class NIM_SDK_EXPORT NOS
{
public:
    static void UploadResource(const std::string &local_file, const Callback<nim_api::UploadResult> &cb);
};

class NIM_SDK_EXPORT PluginIn
{
public:
    static void ChatRoomRequestEnterAsync(int64_t room_id, const Callback<nim_api::RequestEnterResult> &cb,
                                          const std::string &json_extension = "");
};

} // namespace nim

namespace nim_chatroom {

template<class Result>
using Callback = nim::Callback<Result>;

class NIM_SDK_EXPORT ChatRoom
{
public:
    // Loads "libnim_chatroom.so" and initialises it; false when the library
    // cannot be loaded or the initialisation fails.
    static bool Init(const std::string &app_install_dir, const std::string &json_extension = "");
    static void Cleanup(const std::string &json_extension = "");
    static void RegEnterCb(const Callback<nim_api::EnterResult> &cb, const std::string &json_extension = "");
    static void RegExitCb(const Callback<nim_api::ExitResult> &cb, const std::string &json_extension = "");
    static void RegLinkConditionCb(const Callback<nim_api::LinkConditionResult> &cb,
                                   const std::string &json_extension = "");
    static void RegSendMsgAckCb(const Callback<nim_api::SendAckResult> &cb, const std::string &json_extension = "");
    static void RegReceiveMsgCb(const Callback<nim_api::ReceiveMsgResult> &cb, const std::string &json_extension = "");
    static void RegNotificationCb(const Callback<nim_api::NotificationResult> &cb,
                                  const std::string &json_extension = "");
    static bool Enter(int64_t room_id, const std::string &request_enter_data, const std::string &enter_info = "",
                      const std::string &json_extension = "");
    static void Exit(int64_t room_id, const std::string &json_extension = "");
    static int GetLoginState(int64_t room_id, const std::string &json_extension = "");
    static void SendMsg(int64_t room_id, const std::string &json_msg, const std::string &json_extension = "");
    static void GetMembersOnlineAsync(int64_t room_id, const ChatRoomGetMembersParameters &params,
                                      const Callback<nim_api::MembersResult> &cb,
                                      const std::string &json_extension = "");
    static void GetMembersByIdsOnlineAsync(int64_t room_id, const std::list<std::string> &ids,
                                           const Callback<nim_api::MembersResult> &cb,
                                           const std::string &json_extension = "");
    static void SetMemberAttributeOnlineAsync(int64_t room_id, const ChatRoomSetMemberAttributeParameters &params,
                                              const Callback<nim_api::MemberResult> &cb,
                                              const std::string &json_extension = "");
    static void TempMuteMemberAsync(int64_t room_id, const std::string &accid, int64_t duration, bool need_notify,
                                    const std::string &notify_ext, const Callback<nim_api::MemberResult> &cb,
                                    const std::string &json_extension = "");
    static void KickMemberAsync(int64_t room_id, const std::string &accid, const std::string &notify_ext,
                                const Callback<nim_api::RoomCodeResult> &cb, const std::string &json_extension = "");
    static void UpdateRoomInfoAsync(int64_t room_id, const ChatRoomInfo &info, bool need_notify,
                                    const std::string &notify_ext, const Callback<nim_api::RoomCodeResult> &cb,
                                    const std::string &json_extension = "");
    static void GetInfoAsync(int64_t room_id, const Callback<nim_api::RoomInfoResult> &cb,
                             const std::string &json_extension = "");
    static void GetMessageHistoryOnlineAsync(int64_t room_id, const ChatRoomGetMsgHistoryParameters &params,
                                             const Callback<nim_api::MsgHistoryResult> &cb,
                                             const std::string &json_extension = "");
    // The room-message composer: the JSON text of a message of `type` with
    // the client id, the content ("msg_attach"), the setting (whose "ext"
    // goes in), the body and the time tag (0: none). See nim_json.h.
    static std::string CreateRoomMessage(NIMChatRoomMsgType type, const std::string &client_msg_id,
                                         const std::string &attach, const std::string &msg_body,
                                         const ChatRoomMessageSetting &msg_setting, int64_t timetag = 0);
};

} // namespace nim_chatroom
