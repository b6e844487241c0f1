#pragma once

// What a window's layouts failed to fit, as a person would see it: a widget
// that reaches past the inside of its parent is cut off there (its last rows,
// its bottom edge, a scroll bar that is never seen), two parts that the
// layouts placed over each other hide one another, and a label narrower than
// its line of text shows it cut off in the middle of a character. A layout
// does all of them when the window is given less room than the minimum sizes
// of its parts add up to. Header-only.

#include <QAbstractScrollArea>
#include <QFontMetrics>
#include <QLabel>
#include <QLayout>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QStyle>
#include <QWidget>

#include <algorithm>

#include <test_support/shown_text.h>

namespace lumo_test {

namespace layout_faults_detail {

inline QString describe(const QWidget *widget)
{
    const QRect g = widget->geometry();
    const QString name =
        widget->objectName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className()) : widget->objectName();
    return QStringLiteral("%1 (%2,%3 %4x%5)").arg(name).arg(g.x()).arg(g.y()).arg(g.width()).arg(g.height());
}

// Whether the widget is the scrolled content of a scroll area, which may be
// larger than the part of it that is shown.
inline bool isScrolledContent(const QWidget *widget)
{
    const QWidget *parent = widget->parentWidget();
    const auto *area = parent != nullptr ? qobject_cast<const QAbstractScrollArea *>(parent->parentWidget()) : nullptr;
    return area != nullptr && area->viewport() == parent;
}

// Whether the widget lies in the scrolled content of a scroll area, where
// only what the area shows is seen.
inline bool isInScrolledContent(const QWidget *widget, const QWidget *window)
{
    for (; widget != window; widget = widget->parentWidget()) {
        if (isScrolledContent(widget))
            return true;
    }
    return false;
}

inline bool layoutPlaces(QLayout *layout, const QWidget *widget)
{
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        if (item->widget() == widget || (item->layout() != nullptr && layoutPlaces(item->layout(), widget)))
            return true;
    }
    return false;
}

// A part placed by hand over a laid-out parent (a floating hint, a bar laid
// over a list) is meant to lie over what is under it.
inline bool floats(const QWidget *widget, const QWidget *window)
{
    for (; widget != window; widget = widget->parentWidget()) {
        QLayout *layout = widget->parentWidget()->layout();
        if (layout != nullptr && !layoutPlaces(layout, widget))
            return true;
    }
    return false;
}

// A shown part that draws on its own: a visible widget with no visible
// child widgets, other than an empty label (a stretch in a row of labels).
inline bool isLeaf(const QWidget *widget)
{
    if (const auto *label = qobject_cast<const QLabel *>(widget)) {
        if (label->text().isEmpty() && label->pixmap(Qt::ReturnByValue).isNull() && label->movie() == nullptr)
            return false;
    }
    for (const QObject *child : widget->children()) {
        const auto *childWidget = qobject_cast<const QWidget *>(child);
        if (childWidget != nullptr && !childWidget->isWindow() && childWidget->isVisible())
            return false;
    }
    return true;
}

// The blank a line of plain text carries beside the ink of its first and
// last characters (most of a full-width colon, say), at the end where a
// label too narrow for it cuts it: left-aligned text is cut on the right,
// right-aligned on the left, centred on both sides alike.
inline int blankAtCutEnds(const QLabel *label, const QString &shown)
{
    const bool rich = label->textFormat() == Qt::RichText ||
                      (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
    const QChar first = shown.front();
    const QChar last = shown.back();
    if (rich || shown.contains(QLatin1Char('\n')) || first.isSurrogate() || last.isSurrogate())
        return 0;
    const QFontMetrics metrics = label->fontMetrics();
    const int leftBlank = std::max(0, metrics.leftBearing(first));
    const int rightBlank = std::max(0, metrics.rightBearing(last));
    const Qt::Alignment alignment = QStyle::visualAlignment(label->layoutDirection(), label->alignment());
    if (alignment & Qt::AlignHCenter)
        return 2 * std::min(leftBlank, rightBlank);
    return (alignment & Qt::AlignRight) ? leftBlank : rightBlank;
}

// Whether a label shows its line of text cut off: the width it needs for
// that text (QLabel's own measure, with its margins and indent), less the
// blank at the ends it is cut at, is more than it has. Widths are rounded to
// whole pixels, so one pixel over is not a cut. A text shortened with "…"
// for more room than the label was given is cut all the same, before its
// "…" shows (the ellipsis has no blank end to spare). A label that wraps its
// words breaks the text instead of cutting it; an empty text is a label
// showing a picture, an animation or nothing.
inline bool cutsItsText(const QLabel *label)
{
    const QString shown = shownText(label);
    if (shown.isEmpty() || label->wordWrap())
        return false;
    const int blank = shown.endsWith(QChar(0x2026)) ? 0 : blankAtCutEnds(label, shown);
    return label->sizeHint().width() - blank > label->width() + 1;
}

inline QString describeCut(const QLabel *label)
{
    return QStringLiteral("%1 cuts its text \"%2\" (needs %3 px)")
        .arg(describe(label), shownText(label))
        .arg(label->sizeHint().width());
}

} // namespace layout_faults_detail

// One line for every such fault in the shown parts of `window`; empty when
// everything it shows lies whole inside its parent, apart from the others,
// and every label shows its whole text or one shortened with "…".
inline QStringList layoutFaults(const QWidget *window)
{
    using namespace layout_faults_detail;
    QStringList faults;
    QList<const QWidget *> leaves;
    QList<QRect> leafRects;
    const QList<QWidget *> children = window->findChildren<QWidget *>();
    for (const QWidget *child : children) {
        if (child->isWindow() || !child->isVisible() || isScrolledContent(child))
            continue;
        const QWidget *parent = child->parentWidget();
        if (!parent->rect().contains(child->geometry()))
            faults << QStringLiteral("%1 reaches past %2").arg(describe(child), describe(parent));
        if (const auto *label = qobject_cast<const QLabel *>(child); label != nullptr && cutsItsText(label))
            faults << describeCut(label);
        if (isLeaf(child) && !floats(child, window) && !isInScrolledContent(child, window)) {
            leaves << child;
            leafRects << QRect(child->mapTo(window, QPoint()), child->size());
        }
    }
    for (int i = 0; i < leaves.size(); ++i) {
        for (int j = i + 1; j < leaves.size(); ++j) {
            if (leafRects.at(i).intersects(leafRects.at(j)))
                faults << QStringLiteral("%1 lies over %2").arg(describe(leaves.at(j)), describe(leaves.at(i)));
        }
    }
    return faults;
}

} // namespace lumo_test
