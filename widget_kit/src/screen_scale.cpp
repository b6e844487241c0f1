/*
 * Derives an interface scale from a screen's DPI and resolution, and font pixel sizes from that
 * scale.
 */
#include "screen_scale.h"

#include <algorithm>

namespace screen_scale {

namespace {

DPIRatio bandOf(float dpiFactor)
{
    static const struct
    {
        float upTo;
        DPIRatio band;
    } bands[] = {{1.0f, DPI_100},  {1.25f, DPI_125}, {1.5f, DPI_150},
                 {1.75f, DPI_175}, {2.0f, DPI_200},  {2.25f, DPI_225}};
    for (const auto &entry : bands) {
        if (dpiFactor <= entry.upTo)
            return entry.band;
    }
    return DPI_ABOVE_225;
}

} // namespace

Scale compute(qreal logicalDpi, const QSize &resolution)
{
    const float dpiFactor = static_cast<float>(logicalDpi / 96.0);
    float resolutionFactor = static_cast<float>(resolution.height()) / 1080.0f * 0.5f +
                             static_cast<float>(resolution.width()) / 1920.0f * 0.5f;
    // Both directions weigh half. A 1366 by 768 screen comes to about 0.71 and is raised to 0.8.
    resolutionFactor = std::max(resolutionFactor, 0.8f);

    Scale scale;
    scale.band = bandOf(dpiFactor);
    if (scale.band == DPI_100)
        scale.factor = resolutionFactor;
    else
        scale.factor = resolutionFactor < 1.0f ? resolutionFactor : dpiFactor;
    return scale;
}

int fontPixelSize(int pointSize, float factor)
{
    if (pointSize <= 0)
        return 0;
    if (pointSize < 10 && factor <= 1.0f)
        return 0;
    // Both steps drop fractions: 9 points at 1.25 become 11, then 14 pixels.
    const int scaledPoints = static_cast<int>(static_cast<float>(pointSize) * factor);
    return std::max(12, static_cast<int>(static_cast<double>(scaledPoints) * 1.34));
}

} // namespace screen_scale
