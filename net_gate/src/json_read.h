#pragma once

// Reading a JsonCpp tree key by key after a type test, so that a missing key or
// one of another type leaves the field at its initial value and nothing throws.

#include <QByteArray>
#include <QString>

#include <json/reader.h>
#include <json/value.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

namespace json_read {

// Parses an answer. JsonCpp throws on some inputs (nesting deeper than its
// stack limit); such an answer counts as one that does not parse, and `root`
// is then null.
inline bool parse(const std::string &text, Json::Value &root)
{
    Json::CharReaderBuilder builder;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    try {
        if (reader->parse(text.data(), text.data() + text.size(), &root, &errors))
            return true;
    } catch (const Json::Exception &) {
    }
    root = Json::Value();
    return false;
}

// The member `key` of `object`, or null when `object` is no object or lacks it.
inline const Json::Value *member(const Json::Value &object, const char *key)
{
    if (!object.isObject())
        return nullptr;
    return object.find(key, key + std::char_traits<char>::length(key));
}

inline const Json::Value *object(const Json::Value &parent, const char *key)
{
    const Json::Value *value = member(parent, key);
    return value != nullptr && value->isObject() ? value : nullptr;
}

inline const Json::Value *array(const Json::Value &parent, const char *key)
{
    const Json::Value *value = member(parent, key);
    return value != nullptr && value->isArray() ? value : nullptr;
}

inline bool text(const Json::Value &parent, const char *key, std::string &out)
{
    const Json::Value *value = member(parent, key);
    if (value == nullptr || !value->isString())
        return false;
    out = value->asString();
    return true;
}

inline bool text(const Json::Value &parent, const char *key, QString &out)
{
    std::string utf8;
    if (!text(parent, key, utf8))
        return false;
    out = QString::fromStdString(utf8);
    return true;
}

inline bool int32(const Json::Value &parent, const char *key, int &out)
{
    const Json::Value *value = member(parent, key);
    if (value == nullptr || !value->isInt())
        return false;
    out = value->asInt();
    return true;
}

inline bool int64(const Json::Value &parent, const char *key, int64_t &out)
{
    const Json::Value *value = member(parent, key);
    if (value == nullptr || !value->isInt64())
        return false;
    out = value->asInt64();
    return true;
}

inline bool boolean(const Json::Value &parent, const char *key, bool &out)
{
    const Json::Value *value = member(parent, key);
    if (value == nullptr || !value->isBool())
        return false;
    out = value->asBool();
    return true;
}

// Account requests: lists whose elements are objects, null standing for an
// empty one. Any other element means the answer is not what the API sends.
inline bool objectList(const Json::Value &list)
{
    for (const Json::Value &element : list) {
        if (!element.isObject() && !element.isNull())
            return false;
    }
    return true;
}

// A whole number within 64 bits, of which the low 32 bits are kept.
inline bool low32(const Json::Value &parent, const char *key, int &out)
{
    int64_t wide = 0;
    if (!int64(parent, key, wide))
        return false;
    out = static_cast<int>(static_cast<uint32_t>(wide));
    return true;
}

// A number sent as strict decimal text ("12" gives 12; "12ab", "" or a value
// past the int range give 0). False when the key holds no text.
inline int decimalOrZero(const std::string &text)
{
    bool ok = false;
    const int value = QByteArray::fromStdString(text).toInt(&ok, 10);
    return ok ? value : 0;
}

inline bool decimalText(const Json::Value &parent, const char *key, int &out)
{
    std::string text;
    if (!json_read::text(parent, key, text))
        return false;
    out = decimalOrZero(text);
    return true;
}

// A decimal id as the C library reads one: leading blanks, an optional sign,
// the leading digits; no digits give 0. Values past the 64-bit range stop at
// its ends instead of being undefined.
inline int64_t leadingDecimal(const std::string &text)
{
    return static_cast<int64_t>(std::strtoll(text.c_str(), nullptr, 10));
}

} // namespace json_read
