#pragma once

// The version file "pc.bin": text lines, one of which carries "version=" and
// the installed version. The updater rewrites it; the shell reads it and adds
// the version line when there is none.

#include <QString>

namespace version_file {

// Reads the version from the file at `path`, creating the file when it is
// missing. The first line that contains "version" and has a non-empty value
// (everything after its first "=", or the whole line without one) gives the
// version. Without such a line, "version=<fallback>" is appended (on a line of
// its own) and the fallback is the version. A file that cannot be opened gives
// the fallback and is left alone.
QString readOrAppend(const QString &path, const QString &fallback);

} // namespace version_file
