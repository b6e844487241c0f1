#pragma once

#include <QString>

class QWidget;

// Text operations on "/"-separated paths. A dot counts as the start of an
// extension only inside the last path segment.
namespace path_names {

// Folds the first "/../" step: "C:/app/bin/../main" gives "C:/app/main".
QString foldParentStep(const QString &path);
// The text after the file name's last dot; the whole text when it has none.
QString extension(const QString &path);
// The text after the last slash; the whole text when there is none.
QString fileNameAndExt(const QString &path);
// The file name without its last extension.
QString fileName(const QString &path);
// The path with the file name's extension replaced (or completed) by ".png".
QString withPngExtension(const QString &path);
bool isPictureExtension(const QString &extension);

// Shrinks `window` and its direct children by availableWidth / 1920 when
// that is below 1920.
void resetUiForWidth(QWidget *window, int availableWidth);

} // namespace path_names
