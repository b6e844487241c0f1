#pragma once

#include <widget_kit/widget_kit_export.h>

class QPainter;
class QWidget;

// Whether a translucent top-level window really shows as translucent. On an
// X11 desktop that needs a compositing manager; without one the window system
// fills every transparent pixel with black, so a soft shadow margin becomes a
// black frame. Windows that draw a shadow ask this when they are built and,
// without translucency, draw themselves opaque with a thin border instead.
class WIDGET_KIT_EXPORT WindowTranslucency
{
public:
    // Asked of the window system at each call (a compositing manager may start
    // or stop while the client runs). Platforms other than X11 always compose.
    static bool available();

    // The border colour of an opaque window (the skin's border colour).
    static const char *borderColour();
    // Fills `window` white and draws a one-pixel border around it.
    static void paintOpaqueFrame(QPainter &painter, const QWidget &window);
};
