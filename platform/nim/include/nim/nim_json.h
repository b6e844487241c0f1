#pragma once

// JSON forms of the records that travel as JSON text: composed chat-room
// messages ("nim_chatroom_send_msg"), notification attachments, room
// information and image attachments. Keys are the ones nim_records.h names.
// Readers check each member's type and leave a field at its default when the
// member is missing or of another type; they never throw.

#include <nim/nim_records.h>
#include <nim/nim_sdk_export.h>

#include <string>

namespace Json {
class Value;
}

namespace nim_json {

// Parses a JSON text that came from outside (another client, the server, a
// caller). JsonCpp throws on some inputs (nesting deeper than its stack limit);
// such a text counts as one that does not parse. False leaves `root` null.
NIM_SDK_EXPORT bool parseText(const std::string &text, Json::Value &root);

NIM_SDK_EXPORT std::string chatRoomMessageToJson(const nim_chatroom::ChatRoomMessage &message);
// False (and a default message) when the text is not a JSON object.
NIM_SDK_EXPORT bool chatRoomMessageFromJson(const std::string &text, nim_chatroom::ChatRoomMessage &message);

// Reads a notification from a notification message's attachment: the
// notification's members stand under "data" beside "id", or at the root.
NIM_SDK_EXPORT nim_chatroom::ChatRoomNotification chatRoomNotificationFromJson(const Json::Value &root);
NIM_SDK_EXPORT std::string chatRoomNotificationToJson(const nim_chatroom::ChatRoomNotification &notification);

NIM_SDK_EXPORT std::string chatRoomInfoToJson(const nim_chatroom::ChatRoomInfo &info);

// The image attachment: "md5", "size" (when above 0), "url", "name", "ext"
// (strings only when not empty), "w", "h".
NIM_SDK_EXPORT std::string imageToJson(const nim::IMImage &image);
NIM_SDK_EXPORT bool imageFromJson(const std::string &text, nim::IMImage &image);

} // namespace nim_json
