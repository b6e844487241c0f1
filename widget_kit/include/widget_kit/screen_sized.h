#pragma once

#include <widget_kit/auto_resize.h>

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QtGlobal>

#include <algorithm>

// A size the design gives in pixels at 100 %, at the screen's interface
// scale (1.5 at 150 %). Parts that grow with the screen's scale go through
// it; they never shrink below the design. Boxes that hold texts sized in
// points go through byTextScale instead. Not for a window's own size: a
// window that never shrinks is taller than a small screen whose desktop
// scales every program (a 1366 x 768 laptop at 1.25 is 614 px high).
inline int byScreenScale(int design)
{
    float scale = 1.0f;
    AutoResize::GetInstance()->getScreenScale(scale);
    return static_cast<int>(design * qMax(1.0f, scale));
}

// How much larger than at 96 DPI a screen of this logical DPI draws texts
// sized in points (1.25 where the desktop sets 120 DPI). Taken to whole DPI:
// an X server that works the DPI out from the screen's millimetres reports
// 96.1 for 96.
inline float pointTextGrowth(qreal logicalDpi)
{
    return static_cast<float>(qRound(logicalDpi)) / 96.0f;
}

// The factor a box that holds text sized in points grows by, where its window
// would size it by `factor` (its interface scale, or that scale kept at least
// 1.0): `factor`, unless the screen draws point-sized texts larger still. A
// laptop whose desktop sets 120 or 144 DPI is such a screen: its interface
// scale follows its resolution and stays below 1.0, while its point-sized
// texts grow with the DPI, so a box sized by the scale alone cuts them. At
// 96 DPI (or less) the factor is `factor` as it is.
inline float factorForPointText(float factor, qreal logicalDpi)
{
    const float growth = pointTextGrowth(logicalDpi);
    return growth > 1.0f ? std::max(factor, growth) : factor;
}

// The same on the primary screen, whose DPI the fonts are drawn at.
inline float factorForPointText(float factor)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? factorForPointText(factor, screen->logicalDotsPerInch()) : factor;
}

// A box the design gives in pixels at 100 % that holds text sized in points:
// it grows with the screen's interface scale or with its text, whichever
// grows more, and never shrinks below the design.
inline int byTextScale(int design)
{
    float scale = 1.0f;
    AutoResize::GetInstance()->getScreenScale(scale);
    return static_cast<int>(design * factorForPointText(qMax(1.0f, scale)));
}

// A picture drawn for 100 %, enlarged to the screen's interface scale the
// same way as the boxes around it; never made smaller than drawn.
inline QPixmap pictureByScreenScale(const QPixmap &picture)
{
    if (picture.isNull())
        return picture;
    const QSize scaled(byScreenScale(picture.width()), byScreenScale(picture.height()));
    if (scaled == picture.size())
        return picture;
    return picture.scaled(scaled, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}
