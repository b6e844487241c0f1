/*
 * Passes the window to the toolkit's shadow painter with a picture found relative to the working
 * directory.
 */
#include "lesson/paint_shadow_frame.h"

#include <widget_kit/window_translucency.h>

#include <QPainter>
#include <QPixmap>

void paintShadowFrame(QPainter &painter, const QWidget &window)
{
    WindowTranslucency::paintShadow(painter, window, QPixmap(QStringLiteral("./resources/ui/skin/shadow.png")));
}
