#pragma once

// What the driver and facade tests share: a program folder whose
// configuration names the test backend and the video ids, the test backend
// itself, and a recorder of signals that waits for them.

#include <ilive/test_backend.h>
#include <test_support/temp_program_folder.h>

#include <QtTest>

#include <memory>

namespace driver_test {

inline QMap<QString, QString> videoConfig()
{
    return {{QStringLiteral("video/backend"), QStringLiteral("test")},
            {QStringLiteral("video/appId"), QStringLiteral("1400000001")},
            {QStringLiteral("video/accountType"), QStringLiteral("12345")}};
}

// A fresh test backend in place of the configured one, without automatic
// quality reports (tests deliver them) and with small pictures.
inline ilive::TestBackend *installTestBackend()
{
    auto owned = std::make_unique<ilive::TestBackend>();
    ilive::TestBackend *backend = owned.get();
    backend->setQualityInterval(0);
    backend->setRemoteVideo({64, 36, 10, 1, 0});
    ilive::replaceBackend(std::move(owned));
    return backend;
}

inline QString argumentText(int value)
{
    return QString::number(value);
}
inline QString argumentText(qulonglong value)
{
    return QString::number(value);
}
inline QString argumentText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}
inline QString argumentText(float value)
{
    return QString::number(value);
}

// Signals as "name(arg, arg)" lines in the order they reached this object's
// thread (queued, so signals from other threads are written down safely).
class SignalLog : public QObject
{
public:
    template<typename Source, typename... Args>
    void watch(Source *source, void (Source::*signal)(Args...), const QString &name)
    {
        connect(
            source, signal, this,
            [this, name](Args... args) {
                const QStringList parts{argumentText(args)...};
                m_lines << QStringLiteral("%1(%2)").arg(name, parts.join(QStringLiteral(", ")));
            },
            Qt::QueuedConnection);
    }

    QStringList lines() const { return m_lines; }
    QStringList of(const QString &name) const
    {
        QStringList result;
        for (const QString &line : m_lines) {
            if (line.startsWith(name + QLatin1Char('(')))
                result << line;
        }
        return result;
    }
    int count(const QString &name) const { return of(name).size(); }
    void clear() { m_lines.clear(); }

private:
    QStringList m_lines;
};

} // namespace driver_test
