#pragma once

#include <widget_kit/widget_kit_export.h>

class QPainter;
class QPixmap;
class QWidget;

// Whether a translucent top-level window really shows as translucent, and the
// one rule every widget with a translucent background follows. On an X11
// desktop a translucent window needs a compositing manager; without one the
// window system fills every transparent pixel with black, so a soft shadow
// margin becomes a black frame and a rounded corner a black one. Such a window
// is drawn opaque instead: white with a thin border, its shadow left out.
class WIDGET_KIT_EXPORT WindowTranslucency
{
public:
    // Asked of the window system at each call (a compositing manager may start
    // or stop while the client runs). Platforms other than X11 always compose.
    static bool available();

    // Gives `widget` a translucent background where it can show one: always
    // for a child widget (Qt composes it into its window), and for a window
    // where available() holds. Elsewhere the window stays opaque, and each
    // time it paints, the opaque frame is painted first, under its own
    // painting and its children. Call it instead of setting
    // Qt::WA_TranslucentBackground, once the window flags are set and before
    // the window is first shown. Returns whether `widget` is translucent.
    static bool setTranslucentBackground(QWidget &widget);

    // For windows that may have been made translucent before the desktop
    // changed: while `window` has no native window yet, takes back a
    // translucent background that the desktop cannot show now. Called before
    // a window is shown.
    static void confirmBeforeFirstShow(QWidget &window);

    // Whether `widget` has a translucent background.
    static bool isTranslucent(const QWidget &widget);

    // The border colour of an opaque window (the skin's border colour).
    static const char *borderColour();
    // Fills `window` white and draws a one-pixel border around it.
    static void paintOpaqueFrame(QPainter &painter, const QWidget &window);

    // Draws the skin's shadow picture over the whole of a translucent
    // `window` as a nine-part frame: its corners of `border` pixels as they
    // are, its edges and centre stretched. An opaque window gets no shadow:
    // its opaque frame is painted already.
    static void paintShadow(QPainter &painter, const QWidget &window, const QPixmap &shadow, int border = 20);
};
