#pragma once

// The IM test backend's word that a student is in a class's chat room, as the
// IM SDK gives it once the client has entered with its enter request's token.

#include <nim/test_backend.h>

#include <QtGlobal>

#include <string>

namespace chat_room_join {

// The IM SDK's answer that `account` is in `room`.
inline nim_api::EnterResult entered(qint64 room, const std::string &account)
{
    nim_api::EnterResult result;
    result.room_id = room;
    result.step = nim_chatroom::kNIMChatRoomEnterStepRoomAuthOver;
    result.error_code = 200;
    result.info.id_ = room;
    result.info.creator_id_ = "creator0";
    result.info.ext_ = "{}";
    result.my_info.room_id_ = room;
    result.my_info.account_id_ = account;
    result.my_info.type_ = nim_chatroom::kNIMChatRoomMemberTypeCommon;
    return result;
}

} // namespace chat_room_join
