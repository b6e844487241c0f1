/*
 * Shortens text to a budget of GBK bytes and, if asked, to a pixel width, ending it in dots where
 * something was cut. Without a GBK codec, lengths are counted in UTF-8 instead.
 */
#include "lesson/text_shortening.h"

#include <QTextCodec>

namespace text_shortening {

namespace {

QTextCodec *gbk()
{
    static QTextCodec *const codec = QTextCodec::codecForName("GBK");
    return codec;
}

int byteLength(const QString &piece)
{
    QTextCodec *codec = gbk();
    return codec != nullptr ? codec->fromUnicode(piece).size() : piece.toUtf8().size();
}

} // namespace

QByteArray toGbk(const QString &text)
{
    QTextCodec *codec = gbk();
    return codec != nullptr ? codec->fromUnicode(text) : text.toLatin1();
}

QString truncateText(const QString &text, int budget)
{
    int total = 0;
    int kept = 0;
    while (kept < text.size()) {
        // A surrogate pair is one character.
        const int width = text.at(kept).isHighSurrogate() && kept + 1 < text.size() ? 2 : 1;
        total += byteLength(text.mid(kept, width));
        // The dots are not counted: with a budget of 5, three Chinese characters add up to 2, 4,
        // then 6, so two are kept.
        if (total > budget)
            return text.left(kept) + QStringLiteral("...");
        kept += width;
    }
    return text;
}

QString truncateToFit(const QString &text, int budget, const QFontMetrics &metrics, int width)
{
    const QString shortened = truncateText(text, budget);
    if (metrics.horizontalAdvance(shortened) <= width)
        return shortened;
    const QString dots = QStringLiteral("...");
    // Removes dots already added, so they are not doubled. If nothing fits, the dots alone are
    // returned, even when wider than `width`.
    QString kept = shortened.endsWith(dots) ? shortened.left(shortened.size() - dots.size()) : shortened;
    while (!kept.isEmpty() && metrics.horizontalAdvance(kept + dots) > width) {
        kept.chop(1);
        if (!kept.isEmpty() && kept.at(kept.size() - 1).isHighSurrogate())
            kept.chop(1);
    }
    return kept + dots;
}

} // namespace text_shortening
