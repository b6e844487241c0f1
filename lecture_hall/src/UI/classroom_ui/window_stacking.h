#pragma once

class QWidget;

namespace window_stacking {

// On an X11 desktop, asks the window manager to keep the shown top-level
// `window` above other windows, or no longer, as a pager would (the EWMH
// "_NET_WM_STATE_ABOVE" request), leaving the window's Qt flags alone: Qt's
// X11 layer re-creates a top-level's native window at its next show once its
// stays-on-top flag changed, and the native windows inside it die with the
// old one, the player's among them. False where no such request can be made
// (another platform, no native window yet, no X server); nothing is asked.
bool askKeptAbove(QWidget *window, bool above);

} // namespace window_stacking
