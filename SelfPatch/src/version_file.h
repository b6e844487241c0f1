#pragma once

#include <QString>
#include <QStringList>

// "pc.bin": lines "key=value", one of them "version=<installed version>".
namespace version_file {

// Every line holding "version" becomes its text up to its first "=" followed
// by `version` (the version alone when it has no "="); other lines stay.
QStringList withVersion(const QStringList &lines, const QString &version);

// Rewrites the file whole (a temporary file, then a rename), so nothing of the
// old content is left behind it. A missing file is created (empty, as no line
// holds a version). False when it cannot be read or written.
bool rewrite(const QString &path, const QString &version);

} // namespace version_file
