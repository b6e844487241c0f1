/*
 * Replaces the version in a file of text lines: rewrite reads the old lines, passes them through
 * withVersion and saves the result whole.
 */
#include "version_file.h"

#include <QFile>
#include <QSaveFile>
#include <QTextStream>

namespace version_file {

QStringList withVersion(const QStringList &lines, const QString &version)
{
    QStringList result;
    for (const QString &line : lines) {
        if (!line.contains(QLatin1String("version"))) {
            result.append(line);
            continue;
        }
        // Cuts at the first "=", so "version=4.1=x" with 4.2 becomes "version=4.2".
        const int equals = line.indexOf(QLatin1Char('='));
        result.append(equals < 0 ? version : line.left(equals + 1) + version);
    }
    return result;
}

bool rewrite(const QString &path, const QString &version)
{
    QStringList lines;
    QFile old(path);
    if (old.exists()) {
        if (!old.open(QIODevice::ReadOnly | QIODevice::Text))
            return false;
        QTextStream in(&old);
        while (!in.atEnd())
            lines.append(in.readLine());
        old.close();
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    for (const QString &line : withVersion(lines, version)) {
        file.write(line.toLatin1());
        file.write("\n");
    }
    // The writes above need no checks of their own: after a failed write commit returns false and
    // leaves the old file in place.
    return file.commit();
}

} // namespace version_file
