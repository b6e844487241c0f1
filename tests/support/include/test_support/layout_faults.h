#pragma once

// What a window's layouts failed to fit, as a person would see it: a widget
// that reaches past the inside of its parent is cut off there (its last rows,
// its bottom edge, a scroll bar that is never seen), two parts that the
// layouts placed over each other hide one another, a label narrower than its
// line of text shows it cut off in the middle of a character, a label lower
// than its text loses the text's top or bottom, and a button or combo box
// whose text is wider than the room beside its frame, padding and indicator
// shows it cut off or over its frame, and a radio button or check box
// narrower than its indicator cuts the indicator, and a text view meant to
// show its whole text (a message, marked so) that holds a taller or wider
// text than it shows hides the rest or shows it beside a scroll bar. A layout
// does all of them when the
// window is given less room than the minimum sizes of its parts add up to,
// and fixed sizes do them when fonts grow with the screen. Header-only.

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QList>
#include <QPainter>
#include <QPair>
#include <QPushButton>
#include <QRadioButton>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QStyle>
#include <QStyleOption>
#include <QTextDocument>
#include <QTextEdit>
#include <QWidget>
#include <QtMath>

#include <algorithm>

#include <test_support/shown_text.h>

namespace lumo_test {

// The property (a bool) that marks a text view as meant to show its whole
// text without scrolling, as a message does; layoutFaults reports such a
// view whose text is taller or wider than its view.
inline constexpr char kShowsWholeText[] = "showsWholeText";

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

// The rows a line of plain text inks when drawn as a label draws it, with
// its vertical alignment, into `room` (left and right do not matter here):
// drawn unclipped into a picture with space above and below, so that ink a
// label would lose past its edges is seen. Faint edges of antialiased ink
// do not count. Empty when nothing is inked.
inline QPair<int, int> inkedRows(const QWidget *widget, const QRect &room, int flags, const QString &text)
{
    const QFontMetrics metrics = widget->fontMetrics();
    const QFont font = widget->font();
    const int spare = 2 * metrics.height() + 8;
    const int width = std::max(room.width(), metrics.horizontalAdvance(text)) + 2 * metrics.maxWidth() + 8;
    QImage picture(width, room.height() + 2 * spare, QImage::Format_ARGB32_Premultiplied);
    // Points become as many pixels as on the widget's screen.
    picture.setDotsPerMeterX(qRound(widget->logicalDpiX() / 0.0254));
    picture.setDotsPerMeterY(qRound(widget->logicalDpiY() / 0.0254));
    picture.fill(Qt::transparent);
    {
        QPainter painter(&picture);
        painter.setFont(font);
        painter.setPen(Qt::black);
        const QRect textRoom(metrics.maxWidth() + 4, spare, room.width(), room.height());
        painter.drawText(textRoom, flags | Qt::AlignLeft | Qt::TextDontClip, text);
    }
    int first = -1;
    int last = -1;
    for (int y = 0; y < picture.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(picture.constScanLine(y));
        const bool inked = std::any_of(line, line + picture.width(), [](QRgb pixel) { return qAlpha(pixel) > 96; });
        if (inked) {
            first = first < 0 ? y : first;
            last = y;
        }
    }
    if (first < 0)
        return {0, -1};
    return {first - spare + room.top(), last - spare + room.top()};
}

// How many rows of its text's ink a label of plain text loses above and
// below its edges (as QLabel draws it: in its contents less its margin,
// placed by its vertical alignment, wrapped if it wraps words). One row is
// rounding. Rich text is laid out by a text document and not measured here.
inline QPair<int, int> textRowsCut(const QLabel *label)
{
    const QString shown = shownText(label);
    const bool rich = label->textFormat() == Qt::RichText ||
                      (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
    if (shown.isEmpty() || rich)
        return {0, 0};
    const int margin = label->margin();
    const QRect room = label->contentsRect().adjusted(margin, margin, -margin, -margin);
    int flags = int(label->alignment() & Qt::AlignVertical_Mask);
    if (label->wordWrap())
        flags |= Qt::TextWordWrap;
    const QPair<int, int> rows = inkedRows(label, room, flags, shown);
    if (rows.second < rows.first)
        return {0, 0};
    const int above = std::max(0, -rows.first);
    const int below = std::max(0, rows.second - (label->height() - 1));
    return {above > 1 ? above : 0, below > 1 ? below : 0};
}

inline QString describeVerticalCut(const QLabel *label, const QPair<int, int> &cut)
{
    const QString where = cut.first > 0 && cut.second > 0 ? QStringLiteral("top and bottom")
                          : cut.first > 0                 ? QStringLiteral("top")
                                                          : QStringLiteral("bottom");
    return QStringLiteral("%1 cuts the %2 of its text \"%3\" (%4 px above, %5 px below)")
        .arg(describe(label), where, shownText(label))
        .arg(cut.first)
        .arg(cut.second);
}

// A button's or combo box's text as it is drawn: "&&" shows as "&", a lone
// "&" marks the shortcut and is not drawn.
inline QString withoutMnemonic(const QString &text)
{
    QString shown;
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('&') && i + 1 < text.size())
            ++i;
        shown.append(text.at(i));
    }
    return shown;
}

// The room a button draws its text in, as its style (and style sheet) gives
// it: inside its frame and padding, beside its indicator; an icon takes its
// width and a small gap from it. An empty rectangle for buttons whose text
// this check does not place (tool buttons, custom buttons).
inline QRect buttonTextRoom(const QAbstractButton *button)
{
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    QStyle::SubElement contents;
    if (const auto *push = qobject_cast<const QPushButton *>(button)) {
        if (push->isFlat())
            option.features |= QStyleOptionButton::Flat;
        if (push->menu() != nullptr)
            option.features |= QStyleOptionButton::HasMenu;
        if (push->isDefault())
            option.features |= QStyleOptionButton::DefaultButton;
        if (push->autoDefault())
            option.features |= QStyleOptionButton::AutoDefaultButton;
        contents = QStyle::SE_PushButtonContents;
    } else if (qobject_cast<const QRadioButton *>(button) != nullptr) {
        contents = QStyle::SE_RadioButtonContents;
    } else if (qobject_cast<const QCheckBox *>(button) != nullptr) {
        contents = QStyle::SE_CheckBoxContents;
    } else {
        return QRect();
    }
    option.state |= button->isDown() ? QStyle::State_Sunken : QStyle::State_Raised;
    if (button->isChecked())
        option.state |= QStyle::State_On;
    QRect room = button->style()->subElementRect(contents, &option, button);
    if (!option.icon.isNull())
        room.setLeft(room.left() + option.iconSize.width() + 4);
    return room;
}

// The room a combo box that cannot be edited draws its current text in: its
// edit field, inside frame, padding and drop-down button, less the pixel the
// text keeps from each side, and the current icon's width and gap.
inline QRect comboTextRoom(const QComboBox *box)
{
    if (box->isEditable())
        return QRect();
    QStyleOptionComboBox option;
    option.initFrom(box);
    option.editable = false;
    option.frame = box->hasFrame();
    option.currentText = box->currentText();
    option.currentIcon = box->itemIcon(box->currentIndex());
    option.iconSize = box->iconSize();
    option.subControls = QStyle::SC_All;
    QRect room = box->style()
                     ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box)
                     .adjusted(1, 0, -1, 0);
    if (!option.currentIcon.isNull())
        room.setLeft(room.left() + option.iconSize.width() + 4);
    return room;
}

// A button's or combo box's text that is wider than its room: more than a
// pixel of it would be drawn over the frame or padding, or cut off. Empty
// when it fits or the part is not one of them.
inline QString describeWideText(const QWidget *widget)
{
    QString text;
    QRect room;
    if (const auto *button = qobject_cast<const QAbstractButton *>(widget)) {
        text = withoutMnemonic(button->text());
        room = buttonTextRoom(button);
    } else if (const auto *box = qobject_cast<const QComboBox *>(widget)) {
        text = box->currentText();
        room = comboTextRoom(box);
    }
    if (text.isEmpty() || !room.isValid())
        return QString();
    const int needed = widget->fontMetrics().horizontalAdvance(text);
    if (needed <= room.width() + 1)
        return QString();
    return QStringLiteral("%1 cuts its text \"%2\" (needs %3 px, has %4)")
        .arg(describe(widget), text)
        .arg(needed)
        .arg(room.width());
}

// A radio button's or check box's indicator (its circle or box, as its style
// and style sheet draw it) that reaches past the button's sides or bottom:
// a button narrower than its indicator shows a circle cut into a "C". Empty
// when it lies whole inside the button or the part is not one of them.
inline QString describeCutIndicator(const QWidget *widget)
{
    const auto *button = qobject_cast<const QAbstractButton *>(widget);
    QStyle::SubElement element;
    if (qobject_cast<const QRadioButton *>(widget) != nullptr)
        element = QStyle::SE_RadioButtonIndicator;
    else if (qobject_cast<const QCheckBox *>(widget) != nullptr)
        element = QStyle::SE_CheckBoxIndicator;
    else
        return QString();
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    if (button->isChecked())
        option.state |= QStyle::State_On;
    const QRect indicator = button->style()->subElementRect(element, &option, button);
    if (!indicator.isValid() || button->rect().contains(indicator))
        return QString();
    return QStringLiteral("%1 cuts its indicator (%2,%3 %4x%5)")
        .arg(describe(widget))
        .arg(indicator.x())
        .arg(indicator.y())
        .arg(indicator.width())
        .arg(indicator.height());
}

// A text view whose text is more than the room it shows: a message that the
// reader would have to scroll, or that is cut where its scroll bars are off.
// Only views marked as showing their whole text are measured (property
// kShowsWholeText true): a chat history is meant to scroll. Empty when the
// whole text fits, or the part is not such a view.
inline QString describeHiddenText(const QWidget *widget)
{
    const auto *view = qobject_cast<const QTextEdit *>(widget);
    if (view == nullptr || !view->property(kShowsWholeText).toBool())
        return QString();
    // The document is laid out at the viewport's width (less a scroll bar
    // that shows); its size is what it needs to show whole.
    const QSizeF needed = view->document()->size();
    const QSize shown = view->viewport()->size();
    const int neededWidth = qCeil(needed.width());
    const int neededHeight = qCeil(needed.height());
    if (neededWidth <= shown.width() && neededHeight <= shown.height())
        return QString();
    return QStringLiteral("%1 hides part of its text \"%2\" (needs %3x%4 px, shows %5x%6)")
        .arg(describe(widget), view->toPlainText())
        .arg(neededWidth)
        .arg(neededHeight)
        .arg(shown.width())
        .arg(shown.height());
}

} // namespace layout_faults_detail

// One line for every such fault in the shown parts of `window`; empty when
// everything it shows lies whole inside its parent, apart from the others,
// every label shows its whole text or one shortened with "…", top to bottom,
// every button and combo box has room for its text, every radio button
// and check box for its indicator, and every text view marked with
// kShowsWholeText for its whole text.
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
        if (const auto *label = qobject_cast<const QLabel *>(child)) {
            if (cutsItsText(label))
                faults << describeCut(label);
            const QPair<int, int> rowsCut = textRowsCut(label);
            if (rowsCut.first > 0 || rowsCut.second > 0)
                faults << describeVerticalCut(label, rowsCut);
        }
        if (const QString wide = describeWideText(child); !wide.isEmpty())
            faults << wide;
        if (const QString indicator = describeCutIndicator(child); !indicator.isEmpty())
            faults << indicator;
        if (const QString hidden = describeHiddenText(child); !hidden.isEmpty())
            faults << hidden;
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
