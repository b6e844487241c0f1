#pragma once

#include <QByteArray>
#include <QFontMetrics>
#include <QString>

// Texts drawn in list rows are cut by their length in the Chinese code page
// (GBK: a Chinese character counts 2 bytes, an ASCII character 1), whatever
// the system's own locale.
namespace text_shortening {

QByteArray toGbk(const QString &text);

// Keeps the characters from the front while their byte total stays within
// `budget` and appends "..." when anything was dropped.
QString truncateText(const QString &text, int budget);

// As truncateText, then shortened further until it fits `width` pixels in
// `metrics`, so that a row never shows half a character at its edge.
QString truncateToFit(const QString &text, int budget, const QFontMetrics &metrics, int width);

} // namespace text_shortening
