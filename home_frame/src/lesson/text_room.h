#pragma once

// Widths for boxes the design gives in pixels that hold a line of text whose
// font grows with the screen (sized in points, or rescaled by AutoResize). On
// a 200 % screen such a text is twice as wide as the design measured it, and
// a box of the design's width cuts it. Where the text fits, the design's
// width stays as it is.

#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>

#include <algorithm>

// The design's width, or the width the label needs for its text (its margins
// and indent included) where that is more.
inline int labelWidthHoldingText(QLabel *label, int design)
{
    label->ensurePolished();
    return std::max(design, label->sizeHint().width());
}

// The design's width, or where the button's text is wider than the room its
// style leaves at that width (frame and padding), as much wider as the text
// needs.
inline int buttonWidthHoldingText(QPushButton *button, int design)
{
    button->ensurePolished();
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    option.rect = QRect(0, 0, design, button->height());
    const QRect room = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
    const int text = button->fontMetrics().horizontalAdvance(button->text());
    return std::max(design, text + (design - room.width()));
}
