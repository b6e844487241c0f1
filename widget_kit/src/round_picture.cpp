/*
 * Fits pictures to labels and paints them as circles. Scaling ignores the aspect ratio, so the
 * picture fills the label exactly.
 */
#include "round_picture.h"

#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace round_picture {

QPixmap scaledForLabel(const QPixmap &picture, const QSize &label)
{
    if (picture.isNull())
        return QPixmap();
    const int w = label.width();
    const int h = label.height();
    QPixmap source = picture;
    // For a 50 by 50 label, a 1000 by 800 picture first drops to 200 by 200 quickly, and only that
    // small one is scaled smoothly.
    if (picture.width() >= 4 * w && picture.height() >= 4 * h)
        source = picture.scaled(4 * w, 4 * h, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    return source.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QPixmap onCanvas(const QPixmap &picture, const QSize &label)
{
    const QPixmap scaled = picture.scaled(label, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QImage canvas(label, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&canvas);
    // A new QImage holds undefined pixels. Source mode overwrites them, whereas blending a
    // transparent colour over them would change nothing.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(canvas.rect(), Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.drawPixmap(0, 0, scaled);
    painter.end();
    return QPixmap::fromImage(canvas);
}

bool paintInCircle(QLabel &label)
{
    const QPixmap picture = label.pixmap(Qt::ReturnByValue);
    if (picture.isNull())
        return false;
    // Qt allows painting on a widget only during its paint event, so call this from the label's
    // paintEvent().
    QPainter painter(&label);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    const int diameter = qMin(label.width(), label.height());
    QPainterPath circle;
    circle.addEllipse(0, 0, diameter, diameter);
    painter.setClipPath(circle);
    // One pixel of overlap on each side keeps the picture's own border out of the circle's edge.
    painter.drawPixmap(-1, -1, label.width() + 2, label.height() + 2, picture);
    return true;
}

} // namespace round_picture
