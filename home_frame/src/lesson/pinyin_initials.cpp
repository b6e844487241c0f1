/*
 * Turns GBK bytes into a sort key with one byte per character. keyOf walks the text and asks
 * initialOf about double-byte characters, which searches the level-1 runs or indexes the level-2
 * table; getInitials copies that key into a plain buffer.
 */
#include "lesson/pinyin_initials.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace pinyin_initials {

namespace {

struct Threshold
{
    char initial;
    int firstCode; // area-position code of the initial's first character
};

// GB2312 level 1 is ordered by pinyin, so each initial starts a run.
constexpr Threshold kLevel1[] = {
    {'A', 1601}, {'B', 1637}, {'C', 1833}, {'D', 2078}, {'E', 2274}, {'F', 2302}, {'G', 2433}, {'H', 2594},
    {'J', 2787}, {'K', 3106}, {'L', 3212}, {'M', 3472}, {'N', 3635}, {'O', 3722}, {'P', 3730}, {'Q', 3858},
    {'R', 4027}, {'S', 4086}, {'T', 4390}, {'W', 4558}, {'X', 4684}, {'Y', 4925}, {'Z', 5249},
};
constexpr int kLevel1First = 1601;
constexpr int kLevel1Last = 5589;

// Bytes B0 A1 give (176 - 160) * 100 + 1 = 1601, hence 'A'; code 2000 lies between 1833 and 2078,
// hence 'C'. D8 A1 gives 5601, past level 1, and so position 0 of the level-2 table.
char initialOf(unsigned char lead, unsigned char trail)
{
    if (lead < 0xA1 || trail < 0xA1)
        return '?';
    const int code = (lead - 160) * 100 + (trail - 160);
    if (code >= kLevel1First && code <= kLevel1Last) {
        char initial = kLevel1[0].initial;
        for (const Threshold &row : kLevel1) {
            // Relies on kLevel1 being sorted by ascending code.
            if (row.firstCode > code)
                break;
            initial = row.initial;
        }
        return initial;
    }
    const int position = (lead - 0xD8) * 94 + (trail - 0xA1);
    if (position >= 0 && position < kLevel2Count)
        return kLevel2Initials[position];
    return '?';
}

} // namespace

QByteArray keyOf(const QByteArray &gbkText)
{
    QByteArray key;
    const int length = gbkText.size();
    for (int i = 0; i < length && key.size() < kMaxKeyLength; ++i) {
        const auto byte = static_cast<unsigned char>(gbkText.at(i));
        if (byte < 0x80) {
            key.append(byte >= 'a' && byte <= 'z' ? char(byte - 'a' + 'A') : char(byte));
            continue;
        }
        // A lead byte at the very end has no trail: it reads as a zero trail.
        const auto trail = i + 1 < length ? static_cast<unsigned char>(gbkText.at(i + 1)) : 0;
        key.append(initialOf(byte, trail));
        // Skips the trail byte, even when the pair gave '?'.
        ++i;
    }
    return key;
}

int getInitials(const char *gbkText, char *out, int size)
{
    if (out == nullptr || size <= 0)
        return 0;
    // A null text counts as empty, so the buffer still receives its terminating zero. With size 4,
    // the key "ABCDE" is cut to "ABC" and 3 is returned.
    const QByteArray key = keyOf(gbkText == nullptr ? QByteArray() : QByteArray(gbkText));
    const int count = std::min(key.size(), size - 1);
    std::memcpy(out, key.constData(), static_cast<size_t>(count));
    out[count] = '\0';
    return count;
}

} // namespace pinyin_initials
