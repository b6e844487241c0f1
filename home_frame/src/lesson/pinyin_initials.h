#pragma once

#include <QByteArray>

// Sort keys of names: every ASCII byte in upper case, every GB2312 character
// replaced by the initial of its pinyin. Level-1 characters are found by the
// code at which each initial's run starts, level-2 characters by a table.
namespace pinyin_initials {

constexpr int kLevel2Count = 3008;
constexpr int kMaxKeyLength = 1023;

// One byte per GB2312 level-2 character (lead 0xD8..0xF7, trail 0xA1..0xFE),
// in code order: an upper-case initial, or "[".
extern const char kLevel2Initials[kLevel2Count + 1];

// The key of a text in GBK/GB2312 bytes, at most kMaxKeyLength bytes. A
// double-byte character outside both levels gives "?".
QByteArray keyOf(const QByteArray &gbkText);

// The same into a caller's buffer of `size` bytes (at most size - 1 key bytes
// and a terminating zero); returns the number of key bytes.
int getInitials(const char *gbkText, char *out, int size);

} // namespace pinyin_initials
