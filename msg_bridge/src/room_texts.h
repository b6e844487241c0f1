#pragma once

// The user texts of chat-room entry. The room's progress texts travel to the
// main program in the local 8-bit code page of the classroom window (GBK),
// converted at run time; the request-enter failure texts travel as QString.

#include <QString>

#include <string>

namespace room_texts {

// Text of a failed request-enter answer (404, 403, 408, 20000, 20001; else empty).
QString requestEnterFailureText(int code);

// Progress or failure text of the room connection (10, 200, 404, 408, 415,
// 13001, 13002, 13003; else empty), as UTF-16.
QString backCodeText(int code);

// The same, as GBK bytes.
std::string backCodeTextGbk(int code);

// UTF-16 to GBK bytes.
std::string toGbk(const QString &text);

} // namespace room_texts
