#include "version_file.h"

#include <QFile>

namespace {

// The value a line gives, or an empty text when it carries no version.
QString versionOf(const QString &line)
{
    if (!line.contains(QLatin1String("version")))
        return QString();
    const int equals = line.indexOf(QLatin1Char('='));
    return equals < 0 ? line : line.mid(equals + 1);
}

} // namespace

namespace version_file {

QString readOrAppend(const QString &path, const QString &fallback)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite | QIODevice::Text))
        return fallback;

    bool endsWithLineBreak = true; // an empty file needs no break before the new line
    while (!file.atEnd()) {
        QByteArray raw = file.readLine();
        endsWithLineBreak = raw.endsWith('\n');
        if (endsWithLineBreak)
            raw.chop(1);
        const QString value = versionOf(QString::fromUtf8(raw));
        if (!value.isEmpty())
            return value;
    }

    // Without the break, a last line such as "channel=3" would swallow the
    // version line and the updater would lose its channel.
    QByteArray line;
    if (!endsWithLineBreak)
        line += '\n';
    line += "version=" + fallback.toUtf8();
    file.write(line);
    return fallback;
}

} // namespace version_file
