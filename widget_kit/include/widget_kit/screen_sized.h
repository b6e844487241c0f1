#pragma once

#include <widget_kit/auto_resize.h>

#include <QPixmap>
#include <QtGlobal>

// A size the design gives in pixels at 100 %, at the screen's interface
// scale (1.5 at 150 %). Boxes that hold texts sized in points go through it,
// so that they grow with their texts; they never shrink below the design.
inline int byScreenScale(int design)
{
    float scale = 1.0f;
    AutoResize::GetInstance()->getScreenScale(scale);
    return static_cast<int>(design * qMax(1.0f, scale));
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
