#pragma once

#include <QFileDevice>
#include <QString>

#include <optional>

// The permissions a file put in place by the updater ends with: the mode of
// the file it replaces (an executable stays executable, a private file stays
// private), or, for a file that is new, the mode files are created with,
// narrowed to the read and write rights its folder gives.
namespace file_mode {

// The owner, group and other rights of an existing file (followed through a
// link), or nothing when `path` is not a file.
std::optional<QFileDevice::Permissions> ofFile(const QString &path);

// Gives `file` the mode of the file it replaces, or, when `replaced` is empty,
// its own creation mode narrowed by its folder. False when it cannot be set.
bool give(const QString &file, const std::optional<QFileDevice::Permissions> &replaced);

} // namespace file_mode
