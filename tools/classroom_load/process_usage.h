#pragma once

// CPU time and resident memory of a process, read from /proc.

#include <QFile>
#include <QString>

#include <sys/resource.h>
#include <unistd.h>

namespace classroom_load {

struct ProcessUsage
{
    double cpuMs = 0; // user + system
    long rssKb = 0;

    static ProcessUsage now()
    {
        ProcessUsage u;
        rusage r{};
        getrusage(RUSAGE_SELF, &r);
        u.cpuMs = (r.ru_utime.tv_sec + r.ru_stime.tv_sec) * 1000.0 + (r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1000.0;
        u.rssKb = rssOf(QStringLiteral("self"));
        return u;
    }

    // Another process, by id; zeros when it is gone.
    static ProcessUsage of(qint64 pid)
    {
        ProcessUsage u;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            return u;
        // The fields after the command name, which may hold spaces.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 13) {
            const double tick = double(sysconf(_SC_CLK_TCK));
            u.cpuMs = (fields[11].toDouble() + fields[12].toDouble()) * 1000.0 / tick;
        }
        u.rssKb = rssOf(QString::number(pid));
        return u;
    }

private:
    static long rssOf(const QString &pid)
    {
        QFile status(QStringLiteral("/proc/%1/status").arg(pid));
        if (!status.open(QIODevice::ReadOnly))
            return 0;
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("VmRSS:"))
                return line.mid(6).trimmed().split(' ').first().toLong();
        }
        return 0;
    }
};

} // namespace classroom_load
