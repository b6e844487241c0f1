#pragma once

class QWidget;

namespace window_stacking {

// On an X11 desktop, has the window manager keep the top-level `window` above
// other windows, or no longer, leaving the window's Qt flags alone: Qt's X11
// layer re-creates a top-level's native window at its next show once its
// stays-on-top flag changed, and the native windows inside it die with the
// old one, the player's among them.
//
// As the EWMH has it: while the window manager manages the window (shown or
// minimised) it is asked with a "_NET_WM_STATE_ABOVE" request; a window not
// (or no longer) managed, one hidden or about to be shown, carries the state
// in its own _NET_WM_STATE, which the window manager takes when the window is
// mapped (and drops when it is withdrawn, so each show needs it anew). Returns
// once the X server has handled it. False where nothing could be asked
// (another platform, no native window yet, no X server).
bool askKeptAbove(QWidget *window, bool above);

} // namespace window_stacking
