#pragma once

#include <core_kit/core_kit_export.h>

#include <QString>

// The folder that holds the programs, their libraries, resources/ and every
// file the client writes. Files are always resolved against it, never against
// the current directory or a search path.
class CORE_KIT_EXPORT ProgramFolder
{
public:
    static QString path();
    static QString filePath(const QString &relativeName);

    // Points the program folder elsewhere; an empty path restores the real one.
    // For tests, which run in a temporary program folder.
    static void overrideForTesting(const QString &folder);
};
