#include "core_kit/safe_path.h"

#include <QDir>
#include <QFileInfo>

bool SafePath::isSafeName(const QString &name)
{
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
        return false;
    for (const QChar c : name) {
        if (c.category() == QChar::Other_Control)
            return false;
    }
    const QStringList segments = name.split(QLatin1Char('/'));
    for (const QString &segment : segments) {
        if (segment.isEmpty() || segment == QLatin1String(".") || segment == QLatin1String(".."))
            return false;
    }
    return true;
}

QString SafePath::childPath(const QString &folder, const QString &name)
{
    if (folder.isEmpty() || !isSafeName(name))
        return QString();
    const QString base = QDir::cleanPath(QDir(folder).absolutePath());
    const QString candidate = QDir::cleanPath(base + QLatin1Char('/') + name);
    if (!candidate.startsWith(base + QLatin1Char('/')))
        return QString();
    // A link inside the folder must not lead out of it either: the deepest part
    // of the path that exists already has to resolve inside the folder.
    const QString realBase = QFileInfo(base).canonicalFilePath();
    if (realBase.isEmpty())
        return candidate; // the folder is yet to be made: nothing inside can be a link
    QString existing = candidate;
    while (existing.size() > base.size() && !QFileInfo(existing).exists() && !QFileInfo(existing).isSymLink())
        existing = QFileInfo(existing).path();
    if (existing.size() > base.size()) {
        const QString real = QFileInfo(existing).canonicalFilePath();
        if (real.isEmpty() || !real.startsWith(realBase + QLatin1Char('/')))
            return QString();
    }
    return candidate;
}
