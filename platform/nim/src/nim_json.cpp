/*
 * Converts chat room messages, notifications, room info and image descriptions between the SDK's
 * structs and JSON. Writers build a Json::Value and end in writeCompact. Readers start from
 * parseText or from a parsed value, then pick fields with the typed helpers, which turn a missing
 * or wrongly typed field into an empty value instead of an error. Where a type has both a writer
 * and a reader, the key names in the two have to change together.
 */
#include "nim/nim_json.h"

#include <json/json.h>

#include <memory>
#include <sstream>

namespace nim_json {
namespace {

std::string writeCompact(const Json::Value &value)
{
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    return Json::writeString(builder, value);
}

// object must be a JSON object or null, because jsoncpp rejects a key lookup on other kinds of
// value. A missing key gives a null value, which isn't a string, so the result is empty.
std::string stringAt(const Json::Value &object, const char *key)
{
    const Json::Value &value = object[key];
    return value.isString() ? value.asString() : std::string();
}

// A number held as text, such as "12", gives 0 too, and the caller can't tell that from a real 0.
int64_t int64At(const Json::Value &object, const char *key)
{
    const Json::Value &value = object[key];
    return value.isInt64() ? value.asInt64() : 0;
}

// The range is checked before converting: 3000000000 doesn't fit an int, so it gives 0 here, while
// int64At returns it.
int intAt(const Json::Value &object, const char *key)
{
    const Json::Value &value = object[key];
    return value.isInt() ? value.asInt() : 0;
}

// Accepts JSON true and false; the number 1 gives the fallback. The message flags are numbers and
// are read with intAt instead.
bool boolAt(const Json::Value &object, const char *key, bool fallback = false)
{
    const Json::Value &value = object[key];
    return value.isBool() ? value.asBool() : fallback;
}

std::list<std::string> stringsAt(const Json::Value &object, const char *key)
{
    std::list<std::string> result;
    const Json::Value &value = object[key];
    if (!value.isArray())
        return result;
    // An item that isn't a string becomes an empty one rather than being skipped, so positions
    // hold: ["a", 5, "b"] gives "a", "", "b". The target ids and nicks are read as two lists, and
    // skipping would shift one against the other.
    for (const Json::Value &item : value)
        result.push_back(item.isString() ? item.asString() : std::string());
    return result;
}

} // namespace

// jsoncpp reports bad syntax by returning false but throws on some input, such as nesting beyond
// its limit; both end here as false.
bool parseText(const std::string &text, Json::Value &root)
{
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    try {
        if (reader->parse(text.data(), text.data() + text.size(), &root, &errors))
            return true;
    } catch (const Json::Exception &) {
    }
    // A failed parse may leave root partly filled, so it goes back to null before the caller sees
    // it.
    root = Json::Value();
    return false;
}

std::string chatRoomMessageToJson(const nim_chatroom::ChatRoomMessage &message)
{
    Json::Value root(Json::objectValue);
    // Zero or empty optional fields are left out. chatRoomMessageFromJson gives the same 0 or
    // empty string for a missing key, so nothing is lost on the way back.
    if (message.room_id_ != 0)
        root["room_id"] = Json::Int64(message.room_id_);
    if (!message.from_id_.empty())
        root["from_id"] = message.from_id_;
    if (message.timetag_ != 0)
        root["time"] = Json::Int64(message.timetag_);
    root["msg_type"] = static_cast<int>(message.msg_type_);
    root["msg_attach"] = message.msg_attach_;
    root["client_msg_id"] = message.client_msg_id_;
    if (!message.from_nick_.empty())
        root["from_nick"] = message.from_nick_;
    if (!message.from_avatar_.empty())
        root["from_avator"] = message.from_avatar_;
    if (!message.from_ext_.empty())
        root["from_ext"] = message.from_ext_;
    root["body"] = message.msg_body_;
    root["ext"] = message.msg_setting_.ext_;
    root["resend_flag"] = message.msg_setting_.resend_flag_ ? 1 : 0;
    root["history_save"] = message.msg_setting_.history_save_ ? 1 : 0;
    return writeCompact(root);
}

bool chatRoomMessageFromJson(const std::string &text, nim_chatroom::ChatRoomMessage &message)
{
    // Reset first, so a failed parse leaves a default message and nothing of an earlier one.
    message = nim_chatroom::ChatRoomMessage();
    Json::Value root;
    if (!parseText(text, root) || !root.isObject())
        return false;
    message.room_id_ = int64At(root, "room_id");
    message.from_id_ = stringAt(root, "from_id");
    message.timetag_ = int64At(root, "time");
    // The number is cast without a range check, so a value outside the named enumerators can come
    // out; a missing msg_type gives 0.
    message.msg_type_ = static_cast<nim_chatroom::NIMChatRoomMsgType>(intAt(root, "msg_type"));
    message.msg_attach_ = stringAt(root, "msg_attach");
    message.client_msg_id_ = stringAt(root, "client_msg_id");
    message.from_nick_ = stringAt(root, "from_nick");
    message.from_avatar_ = stringAt(root, "from_avator");
    message.from_ext_ = stringAt(root, "from_ext");
    message.msg_body_ = stringAt(root, "body");
    message.msg_setting_.ext_ = stringAt(root, "ext");
    message.msg_setting_.resend_flag_ = intAt(root, "resend_flag") != 0;
    // A missing key means true; a present 0 gives false and 1 gives true. resend_flag has the
    // opposite default and is false when missing.
    message.msg_setting_.history_save_ = !root.isMember("history_save") || intAt(root, "history_save") != 0;
    return true;
}

nim_chatroom::ChatRoomNotification chatRoomNotificationFromJson(const Json::Value &root)
{
    nim_chatroom::ChatRoomNotification notification;
    if (!root.isObject())
        return notification;
    notification.id_ = intAt(root, "id");
    // The fields may sit under "data" or directly in root. Both choices are const references, so
    // data points into root and nothing is copied.
    const Json::Value &data = root["data"].isObject() ? root["data"] : root;
    notification.ext_ = stringAt(data, "ext");
    notification.operator_id_ = stringAt(data, "operator");
    notification.operator_nick_ = stringAt(data, "opeNick");
    notification.target_ids_ = stringsAt(data, "target");
    notification.target_nick_ = stringsAt(data, "tarNick");
    notification.muted_ = boolAt(data, "muted");
    notification.temp_muted_ = boolAt(data, "tempMuted");
    notification.temp_mute_duration_ = int64At(data, "muteDuration");
    return notification;
}

std::string chatRoomNotificationToJson(const nim_chatroom::ChatRoomNotification &notification)
{
    Json::Value data(Json::objectValue);
    data["ext"] = notification.ext_;
    data["operator"] = notification.operator_id_;
    data["opeNick"] = notification.operator_nick_;
    Json::Value targets(Json::arrayValue);
    for (const std::string &id : notification.target_ids_)
        targets.append(id);
    Json::Value nicks(Json::arrayValue);
    for (const std::string &nick : notification.target_nick_)
        nicks.append(nick);
    data["target"] = targets;
    data["tarNick"] = nicks;
    data["muted"] = notification.muted_;
    Json::Value root(Json::objectValue);
    root["id"] = notification.id_;
    root["data"] = data;
    return writeCompact(root);
}

std::string chatRoomInfoToJson(const nim_chatroom::ChatRoomInfo &info)
{
    Json::Value root(Json::objectValue);
    root["id"] = Json::Int64(info.id_);
    root["name"] = info.name_;
    root["announcement"] = info.announcement_;
    root["broadcast_url"] = info.broadcast_url_;
    root["creator_id"] = info.creator_id_;
    root["valid_flag"] = info.valid_flag_;
    root["ext"] = info.ext_;
    root["online_count"] = info.online_count_;
    root["mute_all"] = info.mute_all_;
    root["queuelevel"] = info.queuelevel_;
    return writeCompact(root);
}

std::string imageToJson(const nim::IMImage &image)
{
    Json::Value root(Json::objectValue);
    // Example: with just file_extension_ "png", width_ 640 and height_ 480 set, the text is
    // {"ext":"png","h":480,"w":640}, since jsoncpp orders keys by name. Width and height are
    // written even when 0.
    if (!image.md5_.empty())
        root["md5"] = image.md5_;
    if (image.size_ > 0)
        root["size"] = Json::Int64(image.size_);
    if (!image.url_.empty())
        root["url"] = image.url_;
    if (!image.display_name_.empty())
        root["name"] = image.display_name_;
    if (!image.file_extension_.empty())
        root["ext"] = image.file_extension_;
    root["w"] = image.width_;
    root["h"] = image.height_;
    return writeCompact(root);
}

bool imageFromJson(const std::string &text, nim::IMImage &image)
{
    image = nim::IMImage();
    Json::Value root;
    if (!parseText(text, root) || !root.isObject())
        return false;
    image.md5_ = stringAt(root, "md5");
    image.size_ = int64At(root, "size");
    image.url_ = stringAt(root, "url");
    image.display_name_ = stringAt(root, "name");
    image.file_extension_ = stringAt(root, "ext");
    image.width_ = intAt(root, "w");
    image.height_ = intAt(root, "h");
    return true;
}

} // namespace nim_json
