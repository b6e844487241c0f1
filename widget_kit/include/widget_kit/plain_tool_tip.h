#pragma once

// Qt takes a tool tip that looks like markup for markup. Names, titles and
// messages other people typed go through this so they show as typed.

#include <QString>
#include <QTextDocument>

inline QString plainToolTip(const QString &text)
{
    return text.isEmpty() ? QString() : Qt::convertFromPlainText(text, Qt::WhiteSpaceNoWrap);
}
