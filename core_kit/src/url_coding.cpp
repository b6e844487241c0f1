#include "core_kit/url_coding.h"

#include <curl/curl.h>

#include <memory>

namespace {

using CurlHandle = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;
using CurlText = std::unique_ptr<char, decltype(&curl_free)>;

CurlHandle newHandle()
{
    return CurlHandle(curl_easy_init(), curl_easy_cleanup);
}

} // namespace

void urlencode(std::string &text)
{
    if (text.empty())
        return;
    CurlHandle handle = newHandle();
    if (!handle)
        return;
    CurlText escaped(curl_easy_escape(handle.get(), text.data(), static_cast<int>(text.size())), curl_free);
    if (escaped)
        text.assign(escaped.get());
}

void urldecode(std::string &text)
{
    if (text.empty())
        return;
    CurlHandle handle = newHandle();
    if (!handle)
        return;
    int length = 0;
    CurlText plain(curl_easy_unescape(handle.get(), text.data(), static_cast<int>(text.size()), &length), curl_free);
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
