#pragma once

#include <core_kit/core_kit_export.h>

#include <QString>

// Turns a name that came from outside (a URL's last segment, a document's file
// name, a ZIP entry, an attachment's extension) into a path inside a folder.
class CORE_KIT_EXPORT SafePath
{
public:
    // The path of `name` below `folder`, or an empty string when the name is
    // empty, ".", "..", absolute, holds a backslash, a control character or a
    // ".." segment, or would otherwise leave the folder. Subfolders ("a/b.png")
    // are allowed.
    static QString childPath(const QString &folder, const QString &name);

    static bool isSafeName(const QString &name);
};
