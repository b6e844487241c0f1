#pragma once

// Points the program folder at the build's, where the skin's pictures and
// style sheets are rendered, so widgets load them as the client does.
#include <core_kit/program_folder.h>

#include <QFileInfo>
#include <QString>

inline bool useBuildSkin()
{
    const QString folder = qEnvironmentVariable("LUMO_SKIN_FOLDER");
    ProgramFolder::overrideForTesting(folder);
    return QFileInfo::exists(folder + QStringLiteral("/resources/ui/skin/ClassRoom/ClassRoomNew/indify/teacher.png"));
}
