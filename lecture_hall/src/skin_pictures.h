#pragma once

#include <QString>

// The file of a skin picture, given its path below "resources/ui/skin/",
// inside the program folder (whatever the current directory is).
QString skinPicturePath(const QString &relative);

// The same as a style-sheet url, relative to the program folder, which is the
// current directory whenever a skin sheet has been loaded.
QString skinSheetUrl(const QString &relative);
