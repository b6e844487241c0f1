/*
 * Joins a name to a folder in three steps: the name is checked as text, the cleaned path is
 * compared with the folder, and the part that exists is resolved through its links. A step that
 * fails gives an empty string.
 */
#include "safe_path.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace safe_path {
namespace {

bool isSafeName(const QString &name)
{
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
        return false;
    for (const QChar c : name) {
        if (c.category() == QChar::Other_Control)
            return false;
    }
    for (const QString &segment : name.split(QLatin1Char('/'))) {
        if (segment.isEmpty() || segment == QLatin1String(".") || segment == QLatin1String(".."))
            return false;
    }
    return true;
}

} // namespace

QString childPath(const QString &folder, const QString &name)
{
    if (folder.isEmpty() || !isSafeName(name))
        return QString();
    const QString base = QDir::cleanPath(QDir(folder).absolutePath());
    const QString candidate = QDir::cleanPath(base + QLatin1Char('/') + name);
    // The added slash keeps "/app2" from passing as a path inside "/app".
    if (!candidate.startsWith(base + QLatin1Char('/')))
        return QString();
    const QString realBase = QFileInfo(base).canonicalFilePath();
    if (realBase.isEmpty())
        return candidate; // nothing inside a folder yet to be made can be a link
    // The deepest part of the path that exists must resolve inside the folder.
    QString existing = candidate;
    // exists() is false for a dangling link, so isSymLink() has to stop the walk there; its
    // canonical path is then empty and the name is refused.
    while (existing.size() > base.size() && !QFileInfo::exists(existing) && !QFileInfo(existing).isSymLink())
        existing = QFileInfo(existing).path();
    if (existing.size() > base.size()) {
        const QString real = QFileInfo(existing).canonicalFilePath();
        if (real.isEmpty() || !real.startsWith(realBase + QLatin1Char('/')))
            return QString();
    }
    return candidate;
}

} // namespace safe_path
