/*
 * Implements the chat room side of the SDK by turning method calls into calls to named C functions
 * of the chat room library. A method packs its arguments into a nim_api struct and passes it on
 * with the function's name; answers come back through a callback or through a local result
 * variable. Init loads the library and so comes before the calls that use it. CreateRoomMessage is
 * the exception: it just builds JSON and needs no library.
 */
#include "nim/nim_json.h"
#include "nim/nim_sdk.h"

namespace nim_chatroom {
namespace {

// A separate object from SdkLibrary::client(), so loading one library doesn't load the other.
nim::SdkLibrary &lib()
{
    return nim::SdkLibrary::chatRoom();
}

// For functions that answer through a callback. Result stands first so that callers can name it
// while Args is deduced. The name must match an entry of NIM_CHATROOM_FUNCTIONS exactly: functions
// are looked up by text, so the compiler can't catch a wrong one.
template<class Result, class Args>
void async(const char *name, const Args &args, const Callback<Result> &cb)
{
    nim::detail::callAsync(lib(), name, args, cb);
}

} // namespace

bool ChatRoom::Init(const std::string &app_install_dir, const std::string &json_extension)
{
    // The load has to succeed before nim_chatroom_init can be found. load() tries just once, so a
    // second Init with another folder gets the first attempt's outcome; if that was good,
    // nim_chatroom_init is still called with the new arguments.
    if (!lib().load(app_install_dir))
        return false;
    // Stays false unless the function writes to it, so a missing function counts as a failed Init.
    bool ok = false;
    nim::detail::call<nim_api::NoResult>(lib(), "nim_chatroom_init",
                                         nim_api::ChatRoomInitArgs{app_install_dir, json_extension}, &ok,
                                         Callback<nim_api::NoResult>());
    return ok;
}

void ChatRoom::Cleanup(const std::string &)
{
    nim::detail::callPlain(lib(), "nim_chatroom_cleanup", nim_api::NoArgs());
}

// The Reg methods send the library no arguments besides the callback; the trailing unnamed string
// is accepted and dropped.
void ChatRoom::RegEnterCb(const Callback<nim_api::EnterResult> &cb, const std::string &)
{
    async<nim_api::EnterResult>("nim_chatroom_reg_enter_cb", nim_api::NoArgs(), cb);
}

void ChatRoom::RegExitCb(const Callback<nim_api::ExitResult> &cb, const std::string &)
{
    async<nim_api::ExitResult>("nim_chatroom_reg_exit_cb", nim_api::NoArgs(), cb);
}

void ChatRoom::RegLinkConditionCb(const Callback<nim_api::LinkConditionResult> &cb, const std::string &)
{
    async<nim_api::LinkConditionResult>("nim_chatroom_reg_link_condition_cb", nim_api::NoArgs(), cb);
}

void ChatRoom::RegSendMsgAckCb(const Callback<nim_api::SendAckResult> &cb, const std::string &)
{
    async<nim_api::SendAckResult>("nim_chatroom_reg_send_msg_ack_cb", nim_api::NoArgs(), cb);
}

void ChatRoom::RegReceiveMsgCb(const Callback<nim_api::ReceiveMsgResult> &cb, const std::string &)
{
    async<nim_api::ReceiveMsgResult>("nim_chatroom_reg_receive_msg_cb", nim_api::NoArgs(), cb);
}

void ChatRoom::RegNotificationCb(const Callback<nim_api::NotificationResult> &cb, const std::string &)
{
    async<nim_api::NotificationResult>("nim_chatroom_reg_receive_notification_cb", nim_api::NoArgs(), cb);
}

bool ChatRoom::Enter(int64_t room_id, const std::string &request_enter_data, const std::string &enter_info,
                     const std::string &)
{
    // ok is the immediate answer to the request. No callback is passed here, so an EnterResult can
    // only reach the one given to RegEnterCb, which should be registered first.
    bool ok = false;
    nim::detail::call<nim_api::NoResult>(lib(), "nim_chatroom_enter",
                                         nim_api::ChatRoomEnterArgs{room_id, request_enter_data, enter_info}, &ok,
                                         Callback<nim_api::NoResult>());
    return ok;
}

void ChatRoom::Exit(int64_t room_id, const std::string &)
{
    nim::detail::callPlain(lib(), "nim_chatroom_exit", nim_api::RoomArgs{room_id});
}

int ChatRoom::GetLoginState(int64_t room_id, const std::string &)
{
    // Preset to not logged in, which is what the caller gets when nothing writes a state.
    int state = kNIMChatRoomLoginStateUnLogin;
    nim::detail::call<nim_api::NoResult>(lib(), "nim_chatroom_get_login_state", nim_api::RoomArgs{room_id}, &state,
                                         Callback<nim_api::NoResult>());
    return state;
}

void ChatRoom::SendMsg(int64_t room_id, const std::string &json_msg, const std::string &)
{
    // json_msg is passed on as it is; CreateRoomMessage builds text of this kind. Nothing is
    // returned, so a SendAckResult has to come through the RegSendMsgAckCb callback.
    nim::detail::callPlain(lib(), "nim_chatroom_send_msg", nim_api::ChatRoomSendArgs{room_id, json_msg});
}

void ChatRoom::GetMembersOnlineAsync(int64_t room_id, const ChatRoomGetMembersParameters &params,
                                     const Callback<nim_api::MembersResult> &cb, const std::string &)
{
    async<nim_api::MembersResult>("nim_chatroom_get_members_online_async", nim_api::MembersArgs{room_id, params}, cb);
}

void ChatRoom::GetMembersByIdsOnlineAsync(int64_t room_id, const std::list<std::string> &ids,
                                          const Callback<nim_api::MembersResult> &cb, const std::string &)
{
    async<nim_api::MembersResult>("nim_chatroom_get_members_by_ids_online_async",
                                  nim_api::MembersByIdsArgs{room_id, ids}, cb);
}

void ChatRoom::SetMemberAttributeOnlineAsync(int64_t room_id, const ChatRoomSetMemberAttributeParameters &params,
                                             const Callback<nim_api::MemberResult> &cb, const std::string &)
{
    // The function's name has no "online" in it, unlike the method's, so it can't be derived from
    // the method name.
    async<nim_api::MemberResult>("nim_chatroom_set_member_attribute_async",
                                 nim_api::MemberAttributeArgs{room_id, params}, cb);
}

void ChatRoom::TempMuteMemberAsync(int64_t room_id, const std::string &accid, int64_t duration, bool need_notify,
                                   const std::string &notify_ext, const Callback<nim_api::MemberResult> &cb,
                                   const std::string &)
{
    async<nim_api::MemberResult>("nim_chatroom_temp_mute_member_async",
                                 nim_api::TempMuteArgs{room_id, accid, duration, need_notify, notify_ext}, cb);
}

void ChatRoom::KickMemberAsync(int64_t room_id, const std::string &accid, const std::string &notify_ext,
                               const Callback<nim_api::RoomCodeResult> &cb, const std::string &)
{
    async<nim_api::RoomCodeResult>("nim_chatroom_kick_member_async",
                                   nim_api::KickMemberArgs{room_id, accid, notify_ext}, cb);
}

void ChatRoom::UpdateRoomInfoAsync(int64_t room_id, const ChatRoomInfo &info, bool need_notify,
                                   const std::string &notify_ext, const Callback<nim_api::RoomCodeResult> &cb,
                                   const std::string &)
{
    async<nim_api::RoomCodeResult>("nim_chatroom_update_room_info_async",
                                   nim_api::UpdateRoomInfoArgs{room_id, info, need_notify, notify_ext}, cb);
}

void ChatRoom::GetInfoAsync(int64_t room_id, const Callback<nim_api::RoomInfoResult> &cb, const std::string &)
{
    async<nim_api::RoomInfoResult>("nim_chatroom_get_info_async", nim_api::RoomArgs{room_id}, cb);
}

void ChatRoom::GetMessageHistoryOnlineAsync(int64_t room_id, const ChatRoomGetMsgHistoryParameters &params,
                                            const Callback<nim_api::MsgHistoryResult> &cb, const std::string &)
{
    async<nim_api::MsgHistoryResult>("nim_chatroom_get_msg_history_online_async",
                                     nim_api::MsgHistoryArgs{room_id, params}, cb);
}

std::string ChatRoom::CreateRoomMessage(NIMChatRoomMsgType type, const std::string &client_msg_id,
                                        const std::string &attach, const std::string &msg_body,
                                        const ChatRoomMessageSetting &msg_setting, int64_t timetag)
{
    // room_id_ and the sender fields aren't set here. chatRoomMessageToJson leaves them out while
    // they are zero or empty, so the room is given by the room_id argument of SendMsg.
    ChatRoomMessage message;
    message.msg_type_ = type;
    message.client_msg_id_ = client_msg_id;
    message.msg_attach_ = attach;
    message.msg_body_ = msg_body;
    message.msg_setting_ = msg_setting;
    message.timetag_ = timetag;
    return nim_json::chatRoomMessageToJson(message);
}

} // namespace nim_chatroom
