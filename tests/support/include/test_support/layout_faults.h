#pragma once

// What a window's layouts failed to fit, as a person would see it: a widget
// that reaches past the inside of its parent is cut off there (its last rows,
// its bottom edge, a scroll bar that is never seen), and two parts that the
// layouts placed over each other hide one another. A layout does both when
// the window is given less room than the minimum sizes of its parts add up
// to. Header-only.

#include <QAbstractScrollArea>
#include <QLabel>
#include <QLayout>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>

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

} // namespace layout_faults_detail

// One line for every such fault in the shown parts of `window`; empty when
// everything it shows lies whole inside its parent, apart from the others.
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
