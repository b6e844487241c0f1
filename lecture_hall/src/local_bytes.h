#pragma once

#include <QByteArray>
#include <QString>

// Texts counted, cut and sorted by the bytes of the Chinese 8-bit code page
// (GBK): a Chinese character takes two bytes, an ASCII character one. The
// codec is named explicitly because this system's own 8-bit encoding is UTF-8.

// `text` cut after at most `maxBytes` GBK bytes, followed by "..." when
// anything was cut.
QString elideByLocalBytes(QString text, int maxBytes);

// The upper-case initials of a GBK byte string: ASCII bytes upper-cased,
// two-byte Chinese characters replaced by the initial of their pinyin. A
// character without an initial (or a NUL) ends the string; at most 1024
// characters.
QByteArray initialsOfGbk(const QByteArray &gbk);

// The initials of a nickname, through its GBK bytes.
QByteArray nicknameInitials(const QString &nick);
