/*
 * Locates skin pictures, by program folder for code that opens them and by current directory for
 * style sheets, and dresses widgets with the skin's sheet and shadow.
 */
#include "talk_skin.h"

#include <core_kit/program_folder.h>
#include <widget_kit/skin_handle.h>
#include <widget_kit/window_translucency.h>

#include <QPainter>
#include <QPixmap>
#include <QWidget>

QString talkSkinPicture(const QString &relative)
{
    return ProgramFolder::filePath(QStringLiteral("resources/ui/skin/") + relative);
}

QString talkSkinUrl(const QString &relative)
{
    return QStringLiteral("./resources/ui/skin/") + relative;
}

void applyTalkSheet(QWidget &widget, const QString &sheetName)
{
    widget.ensurePolished();
    // Replaces any sheet set on this widget before; nothing is merged.
    widget.setStyleSheet(SkinHandle::getInstance()->LoadingStyleSheet(sheetName));
}

void paintTalkWindowShadow(QPainter &painter, const QWidget &window)
{
    // A missing picture file yields a null pixmap here, not an error.
    WindowTranslucency::paintShadow(painter, window, QPixmap(talkSkinPicture(QStringLiteral("shadow.png"))));
}
