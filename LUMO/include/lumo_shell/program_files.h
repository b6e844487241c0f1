#pragma once

// Names of the files the shell keeps in or starts from the program folder.
// They are always resolved against the program folder, never the working
// directory or a search path.

#include <QString>

namespace program_files {

inline QString client()
{
    return QStringLiteral("LUMO");
}
inline QString updater()
{
    return QStringLiteral("SelfPatch");
}
inline QString downloadedUpdater()
{
    return QStringLiteral("SelfPatch.tmp");
}
inline QString sideProgram()
{
    return QStringLiteral("occ-ConsoleApp");
}
inline QString versionFile()
{
    return QStringLiteral("pc.bin");
}
inline QString diallingCodeCache()
{
    return QStringLiteral("interCode.json");
}
inline QString fontFile()
{
    return QStringLiteral("resources/msyh.ttf");
}

} // namespace program_files
