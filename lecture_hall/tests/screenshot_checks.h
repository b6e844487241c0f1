#pragma once

// What the classroom's screenshot programs check before saving a picture.

#include <QImage>
#include <QSet>

// True when the image holds more than a handful of colours (not a blank or
// black frame).
inline bool hasContent(const QImage &image)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 3) {
        for (int x = 0; x < image.width(); x += 3)
            colours.insert(image.pixel(x, y));
    }
    return colours.size() > 8;
}
