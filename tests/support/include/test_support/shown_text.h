#pragma once

// What a person reads of a text Qt shows in a label or a tool tip: text taken
// as rich text is rendered (tags vanish, entities turn into characters), plain
// text stays as it is. Tests of names and titles other people choose compare
// this with what those people typed. Header-only.

#include <QLabel>
#include <QString>
#include <QTextDocument>
#include <QTextDocumentFragment>

namespace lumo_test {

inline QString shownText(const QString &text, Qt::TextFormat format = Qt::AutoText)
{
    const bool rich = format == Qt::RichText || (format == Qt::AutoText && Qt::mightBeRichText(text));
    return rich ? QTextDocumentFragment::fromHtml(text).toPlainText() : text;
}

inline QString shownText(const QLabel *label)
{
    return shownText(label->text(), label->textFormat());
}

// Tool tips always follow the automatic format.
inline QString shownToolTip(const QString &tip)
{
    return shownText(tip, Qt::AutoText);
}

// A name that renders differently as soon as anything takes it for markup.
inline QString markupLikeName()
{
    return QStringLiteral("<b>Tom</b> &amp; <i>Jerry</i>");
}

} // namespace lumo_test
