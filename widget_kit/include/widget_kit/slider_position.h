#pragma once

// Where a slider shows its value label. Shared by the shared widgets and the
// classroom, whose other records live in the same namespace.
namespace YBClassRoomHelp {

enum SHOWSLIDERPOS {
    SLIDER_ABOVE = 0,        // above a horizontal slider's handle, top edge at y = -4
    SLIDER_ABOVE_HIGHER = 1, // the same at y = -6
    SLIDER_LEFT = 2,         // 20 x 20, left of a vertical slider's handle at x = -10
    SLIDER_RIGHT = 3,        // 20 x 20, right of it at x = 20
};

} // namespace YBClassRoomHelp
