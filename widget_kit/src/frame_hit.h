#pragma once

// The hit test is public; the library's own sources keep including it here.
#include <widget_kit/frame_hit.h>
