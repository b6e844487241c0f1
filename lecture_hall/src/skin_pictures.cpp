/*
 * Prefixes skin picture names, one resolved through ProgramFolder, one left relative for style
 * sheets.
 */
#include "skin_pictures.h"

#include <core_kit/program_folder.h>

QString skinPicturePath(const QString &relative)
{
    return ProgramFolder::filePath(QStringLiteral("resources/ui/skin/") + relative);
}

QString skinSheetUrl(const QString &relative)
{
    return QStringLiteral("./resources/ui/skin/") + relative;
}
