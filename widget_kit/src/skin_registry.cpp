/*
 * Walks a skin folder tree to collect style sheet paths in the caller's map, and registers font
 * substitutes once per process.
 */
#include "skin_registry.h"

#include <QDir>
#include <QFont>

namespace skin_registry {

QList<QFileInfo> scan(const QString &folder, QMap<QString, QString> &registry)
{
    const QDir dir(folder);
    const QList<QFileInfo> files = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDir::Unsorted);
    // Linked folders are skipped, so a link cycle cannot make the walk endless.
    const QList<QFileInfo> subfolders =
        dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Unsorted);
    for (const QFileInfo &subfolder : subfolders) {
        const QList<QFileInfo> own = scan(subfolder.absoluteFilePath(), registry);
        for (const QFileInfo &file : own) {
            // suffix() is what follows the last dot and baseName() what precedes the first, so
            // "dark.panel.qss" is registered as "dark". The comparison is case-sensitive:
            // "dark.QSS" is left out.
            if (file.suffix() == QLatin1String("qss"))
                registry.insert(file.baseName(), file.absoluteFilePath());
        }
    }
    return files;
}

void installFontSubstitutes()
{
    // The initialiser runs on the first call; later calls find the static set and leave Qt's
    // substitution table alone.
    static const bool installed = [] {
        const QStringList installedFamilies{QStringLiteral("WenQuanYi Micro Hei")};
        QFont::insertSubstitutions(QStringLiteral("微软雅黑"), installedFamilies);
        QFont::insertSubstitutions(QStringLiteral("Microsoft YaHei"), installedFamilies);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace skin_registry
