/*
 * Percent-encodes and decodes text in place through libcurl, and converts single hex digits. When
 * libcurl returns null, the text keeps its old content.
 */
#include "core_kit/url_coding.h"

#include <curl/curl.h>

#include <memory>

// Since libcurl 7.82 the escaping calls ignore their handle, so none is
// opened: the web API workers escape every parameter of every request.
static_assert(LIBCURL_VERSION_NUM >= 0x075200, "libcurl 7.82 or newer is needed");

namespace {

using CurlText = std::unique_ptr<char, decltype(&curl_free)>;

} // namespace

void urlencode(std::string &text)
{
    if (text.empty())
        return;
    // "a b" becomes "a%20b"; curl_free must release the result because libcurl allocated it.
    CurlText escaped(curl_easy_escape(nullptr, text.data(), static_cast<int>(text.size())), curl_free);
    if (escaped)
        text.assign(escaped.get());
}

void urldecode(std::string &text)
{
    if (text.empty())
        return;
    // The length is needed because a decoded "%00" puts a zero byte inside the text, where a plain
    // C string would end.
    int length = 0;
    CurlText plain(curl_easy_unescape(nullptr, text.data(), static_cast<int>(text.size()), &length), curl_free);
    if (plain)
        text.assign(plain.get(), static_cast<size_t>(length));
}

char dec2hex(short value)
{
    if (value >= 0 && value <= 9)
        return static_cast<char>('0' + value);
    if (value >= 10 && value <= 15)
        return static_cast<char>('A' + value - 10);
    return static_cast<char>(0xFF);
}

// Accepts both cases, so 'b' and 'B' give 11; -1 marks a character that is no hex digit.
int hex2dec(char digit)
{
    if (digit >= '0' && digit <= '9')
        return digit - '0';
    if (digit >= 'a' && digit <= 'f')
        return digit - 'a' + 10;
    if (digit >= 'A' && digit <= 'F')
        return digit - 'A' + 10;
    return -1;
}
