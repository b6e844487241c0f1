/*
 * Measures, cuts and abbreviates text by its GBK bytes. One path walks a string character by
 * character and adds up encoded sizes until the limit is passed; the other encodes a nickname and
 * reduces its bytes to initials, looking two-byte codes up in a fixed range table. Both share one
 * codec object, looked up on first use and then kept.
 */
#include "local_bytes.h"

#include <QTextCodec>

namespace {

QTextCodec *gbk()
{
    static QTextCodec *const codec = QTextCodec::codecForName("GBK");
    return codec;
}

// First code of each initial's range of GB2312 level-1 characters (ordered by
// pinyin), and the initial; the last range ends at 55289. Codes 52209-52217 and
// 53641-53688 lie between ranges and have no initial.
struct InitialRange
{
    int first;
    int last;
    char initial;
};

// A character's two bytes are read as first * 256 + second: 0xD6 0xD0 gives 214 * 256 + 208 =
// 54992, which lies in the last range, so the initial is Z.
constexpr InitialRange kRanges[] = {
    {45217, 45252, 'A'}, {45253, 45760, 'B'}, {45761, 46317, 'C'}, {46318, 46825, 'D'}, {46826, 47009, 'E'},
    {47010, 47296, 'F'}, {47297, 47613, 'G'}, {47614, 48118, 'H'}, {48119, 49061, 'J'}, {49062, 49323, 'K'},
    {49324, 49895, 'L'}, {49896, 50370, 'M'}, {50371, 50613, 'N'}, {50614, 50621, 'O'}, {50622, 50905, 'P'},
    {50906, 51386, 'Q'}, {51387, 51445, 'R'}, {51446, 52208, 'S'}, {52218, 52697, 'T'}, {52698, 52979, 'W'},
    {52980, 53640, 'X'}, {53689, 54480, 'Y'}, {54481, 55289, 'Z'},
};

char initialOfCode(int code)
{
    for (const InitialRange &range : kRanges) {
        if (code >= range.first && code <= range.last)
            return range.initial;
    }
    return '\0';
}

constexpr int kMaxInitials = 1024;

} // namespace

QString elideByLocalBytes(QString text, int maxBytes)
{
    QString result;
    int count = 0;
    int position = 0;
    while (position < text.size()) {
        // A character outside the basic plane is one character of two halves.
        const int length = text.at(position).isHighSurrogate() && position + 1 < text.size() ? 2 : 1;
        const QString character = text.mid(position, length);
        position += length;
        count += gbk()->fromUnicode(character).size();
        // The character that does not fit is counted but not added, so the test after the loop can
        // tell that something was cut. With maxBytes 5, three Chinese characters count 2, 4, 6:
        // two are kept and the dots come on top.
        if (count > maxBytes)
            break;
        result += character;
    }
    if (count > maxBytes)
        result += QStringLiteral("...");
    return result;
}

QByteArray initialsOfGbk(const QByteArray &gbk)
{
    QByteArray initials;
    for (int i = 0; i < gbk.size() && initials.size() < kMaxInitials; ++i) {
        const auto byte = static_cast<unsigned char>(gbk.at(i));
        char initial = '\0';
        if (byte < 128) {
            initial = static_cast<char>(byte >= 'a' && byte <= 'z' ? byte - 'a' + 'A' : byte);
        } else if (i + 1 < gbk.size()) {
            // Steps over the second byte so that the loop does not read it as a character. A first
            // byte with nothing after it keeps the NUL and ends the result.
            const auto second = static_cast<unsigned char>(gbk.at(++i));
            initial = initialOfCode(byte * 256 + second);
        }
        if (initial == '\0')
            break;
        initials.append(initial);
    }
    return initials;
}

QByteArray nicknameInitials(const QString &nick)
{
    return initialsOfGbk(gbk()->fromUnicode(nick));
}
