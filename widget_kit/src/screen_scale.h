#pragma once

#include "widget_kit/auto_resize.h"

#include <QSize>

namespace screen_scale {

struct Scale
{
    float factor = 1.0f;
    DPIRatio band = DPI_100;
};

// The interface scale of a screen with this logical DPI and resolution.
Scale compute(qreal logicalDpi, const QSize &resolution);

// The pixel size a font of `pointSize` points gets at `factor`, or 0 when the
// font is to be left alone (pixel fonts; small fonts when not enlarging).
int fontPixelSize(int pointSize, float factor);

} // namespace screen_scale
