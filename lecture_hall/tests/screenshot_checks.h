#pragma once

// What the classroom's screenshot programs check before saving a picture,
// and where they save it.

#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QtGlobal>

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

// The image on a grey sheet, so the edges of white pieces can be seen.
inline QImage onGreySheet(const QImage &image)
{
    const int gap = 24;
    QImage sheet(image.width() + 2 * gap, image.height() + 2 * gap, QImage::Format_ARGB32);
    sheet.fill(QColor("#E4E7EC"));
    QPainter painter(&sheet);
    painter.drawImage(gap, gap, image);
    return sheet;
}

// Saves a shot beside the file LUMO_SCREENSHOT names
// ("<folder>/lecture_hall_<screen>.png", the screen being "80", "150" or
// "80_96dpi"), as "<prefix><name>_<screen>.png".
inline bool saveScreenshot(const QImage &image, const QString &prefix, const QString &name)
{
    const QFileInfo target(qEnvironmentVariable("LUMO_SCREENSHOT"));
    const QString base = target.completeBaseName();
    const QString suffix = QRegularExpression(QStringLiteral("_\\d.*$")).match(base).captured();
    if (image.isNull() || !QDir().mkpath(target.path()))
        return false;
    const QString path = target.path() + QLatin1Char('/') + prefix + name + suffix + QStringLiteral(".png");
    qInfo("screenshot: %s", qPrintable(path));
    return image.save(path);
}
