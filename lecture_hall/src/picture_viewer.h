#pragma once

#include <QString>

// Opens the picture at `path` in the process's image viewer; a path the viewer
// cannot load opens nothing.
void openPictureViewer(const QString &path);
