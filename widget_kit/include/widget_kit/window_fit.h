#pragma once

#include <widget_kit/widget_kit_export.h>

#include <QPoint>
#include <QRect>
#include <QSize>

#include <functional>

class QWidget;

// The one rule by which every top-level window takes its size from the screen
// it is on. A window has the size its design gives at the screen's interface
// scale wherever the screen's available area (without task bars) holds it with
// the window's shadow around it; on a screen too small for that (a 1366 x 768
// laptop whose desktop scales every program by 1.5 is 911 x 512 of the
// program's pixels) it takes the area less the shadow, side by side, so that
// its title bar, its inputs and its buttons stay on the screen.
namespace window_fit {

// How a window takes the fitted size.
enum class Take {
    SizeAndMinimum, // resized to it, and it is the smallest size the student can drag to
    MinimumOnly,    // it is the smallest size; the window keeps its own size, kept inside the area
    SizeOnly,       // resized to it; the window keeps its own smallest size, as far as the area holds it
    Fixed           // the window is exactly that size
};

// `wanted` on a screen whose available area is `available`, with `shadow`
// pixels of the window's shadow drawn outside the window on each side. An
// empty area (no screen known) leaves `wanted` as it is.
WIDGET_KIT_EXPORT QSize sizeOnScreen(const QSize &wanted, const QSize &available, int shadow = 0);

// The available area of the screen showing `window` (its parent's before it
// is shown; the primary screen's when none is known).
WIDGET_KIT_EXPORT QRect availableArea(const QWidget *window);

// The top-left corner of a window of `size` placed at `topLeft`, moved as
// little as possible so that it lies inside `available` with its shadow.
WIDGET_KIT_EXPORT QPoint keepInside(const QPoint &topLeft, const QSize &size, const QRect &available, int shadow = 0);

// The centred top-left corner of a window of `size` in `available`, kept
// inside it with its shadow.
WIDGET_KIT_EXPORT QPoint centred(const QSize &size, const QRect &available, int shadow = 0);

// Sizes `window` by the rule on the screen it is on and returns the size it
// took. From then on, each time the window goes to another screen (or its
// screen's available area changes), it takes that screen's bounds by the
// same rule and is moved inside them. Calling it again replaces the wanted
// size.
WIDGET_KIT_EXPORT QSize fit(QWidget *window, const QSize &wanted, int shadow = 0, Take take = Take::SizeAndMinimum);

// Runs `taken` with the size `window` takes each time it takes the bounds of
// another screen (after fit), so that the window can lay its parts out for
// that size (a title that shortens, pages that give up height).
WIDGET_KIT_EXPORT void whenRefitted(QWidget *window, std::function<void(const QSize &)> taken);

} // namespace window_fit
