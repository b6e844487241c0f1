#pragma once

#include <QString>

// Turns a name that came from outside (an update document's file name, a
// package item) into a path inside a folder. The updater links no library of
// the client, so it carries these rules itself; they are the client's rules.
namespace safe_path {

// The path of `name` below `folder`, or an empty string when the name is
// empty, absolute, holds a backslash, a control character, an empty, "." or
// ".." segment, or leads out of the folder through a link. Subfolders
// ("res/a.png") are allowed.
QString childPath(const QString &folder, const QString &name);

} // namespace safe_path
