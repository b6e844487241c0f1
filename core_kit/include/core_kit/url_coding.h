#pragma once

#include <core_kit/core_kit_export.h>

#include <string>

// URL escaping through libcurl. The calls hold no shared state, so they may
// run on any thread.

// Replaces the text by its escaped form (every byte but A-Z a-z 0-9 - . _ ~
// becomes %XX).
CORE_KIT_EXPORT void urlencode(std::string &text);
// Replaces the text by its unescaped bytes (which may hold zero bytes).
CORE_KIT_EXPORT void urldecode(std::string &text);

// 0..9 give '0'..'9', 10..15 give 'A'..'F', anything else gives the byte 0xFF.
CORE_KIT_EXPORT char dec2hex(short value);
// '0'..'9' give 0..9, 'a'..'f' and 'A'..'F' give 10..15, anything else gives -1.
CORE_KIT_EXPORT int hex2dec(char digit);
