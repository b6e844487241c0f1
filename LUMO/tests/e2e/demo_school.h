#pragma once

// The local demo school as a test fixture: `demo/school.py` started in the
// foreground on free ports with a data folder of the test's own, its
// `school.json` read once it says "school ready", the scripted teacher driven
// through its control socket, and the school stopped with SIGTERM when the
// fixture goes (and, through the kernel's parent-death signal, when the test
// process dies without running its destructors). Header-only.

#include <test_support/wait_for.h>

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

namespace e2e {

struct SchoolAccount
{
    QString login;
    QString password;
    qint64 uid = 0;
    QString imAccount;
    QString nick;
};

class DemoSchool
{
public:
    // How long the school may take to generate its CA, start Prosody, the
    // media server, the web API and the bots on a busy machine.
    static constexpr int kStartMs = 90000;
    static constexpr int kControlMs = lumo_test::kWaitMs;

    DemoSchool(QString script, QString mediaServer)
        : m_script(std::move(script))
        , m_mediaServer(std::move(mediaServer))
    {
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
    }

    ~DemoSchool() { stop(); }

    DemoSchool(const DemoSchool &) = delete;
    DemoSchool &operator=(const DemoSchool &) = delete;

    bool scriptExists() const { return QFile::exists(m_script); }

    // Starts the school and waits for its ready line; false with the reason
    // in `why` (the school's own output included).
    bool start(QString *why)
    {
        if (!m_data.isValid()) {
            *why = QStringLiteral("no temporary folder");
            return false;
        }
        // The parent-death signal reaches the school when this process ends
        // however it ends; the school then stops what it started.
        const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
        QStringList arguments{QStringLiteral("/usr/bin/python3"), m_script, QStringLiteral("--data"), m_data.path(),
                              QStringLiteral("--free-ports"),
                              // The test ends the class itself.
                              QStringLiteral("--class-minutes"), QStringLiteral("0"), QStringLiteral("--media-server"),
                              m_mediaServer};
        QString program = arguments.takeFirst();
        if (!setpriv.isEmpty()) {
            arguments.prepend(program);
            arguments.prepend(QStringLiteral("--pdeathsig=TERM"));
            program = setpriv;
        }
        m_process.start(program, arguments);
        if (!m_process.waitForStarted(lumo_test::kWaitMs)) {
            *why = QStringLiteral("the school did not start: ") + m_process.errorString();
            return false;
        }
        const bool ready = lumo_test::waitFor(
            [this] {
                readOutput();
                return !m_readyFile.isEmpty() || m_process.state() == QProcess::NotRunning;
            },
            kStartMs);
        if (!ready || m_readyFile.isEmpty()) {
            *why = QStringLiteral("no \"school ready\" line (%1): %2")
                       .arg(m_process.state() == QProcess::NotRunning ? QStringLiteral("the school ended")
                                                                      : QStringLiteral("time-out"),
                            output());
            return false;
        }
        QFile file(m_readyFile);
        if (!file.open(QIODevice::ReadOnly)) {
            *why = QStringLiteral("cannot read ") + m_readyFile;
            return false;
        }
        QJsonParseError error;
        m_json = QJsonDocument::fromJson(file.readAll(), &error).object();
        if (error.error != QJsonParseError::NoError) {
            *why = QStringLiteral("school.json: ") + error.errorString();
            return false;
        }
        return true;
    }

    // SIGTERM, then a bounded wait; SIGKILL only if the school hangs.
    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(lumo_test::kWaitMs)) {
            qWarning("the demo school ignored SIGTERM for %d ms; killed", lumo_test::kWaitMs);
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    bool running() const { return m_process.state() == QProcess::Running; }

    // Everything the school printed so far (stdout and stderr).
    QString output()
    {
        readOutput();
        return QString::fromUtf8(m_stdout + m_stderr);
    }

    QString dataFolder() const { return m_data.path(); }
    const QJsonObject &json() const { return m_json; }

    // The client's configuration for this school, "group/key" -> value.
    QMap<QString, QString> clientConfig() const
    {
        QMap<QString, QString> config;
        const QJsonObject values = m_json.value(QStringLiteral("clientConfig")).toObject();
        for (auto it = values.begin(); it != values.end(); ++it)
            config.insert(it.key(), it.value().toVariant().toString());
        return config;
    }

    SchoolAccount account(const QString &role) const
    {
        const QJsonObject entry = m_json.value(QStringLiteral("accounts")).toObject().value(role).toObject();
        SchoolAccount account;
        account.login = entry.value(QStringLiteral("login")).toString();
        account.password = entry.value(QStringLiteral("password")).toString();
        account.uid = entry.value(QStringLiteral("uid")).toVariant().toLongLong();
        account.imAccount = entry.value(QStringLiteral("imAccount")).toString();
        account.nick = entry.value(QStringLiteral("nick")).toString();
        return account;
    }

    qint64 classroomId(const char *name) const
    {
        return m_json.value(QStringLiteral("classroom")).toObject().value(QLatin1String(name)).toVariant().toLongLong();
    }

    // What the media server printed (its "ready" and "student audio peak"
    // lines).
    QString mediaLog() const
    {
        QFile file(m_json.value(QStringLiteral("media")).toObject().value(QStringLiteral("log")).toString());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    QString teacherLog() const
    {
        QFile file(QDir(m_json.value(QStringLiteral("logs")).toString()).filePath(QStringLiteral("teacher.log")));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // One command to the scripted teacher; its one answer line ("ok ..." or
    // "error ..."), or a line saying why there was none.
    QString control(const QString &command) const
    {
        QLocalSocket socket;
        socket.connectToServer(m_json.value(QStringLiteral("teacherControl")).toString());
        if (!socket.waitForConnected(kControlMs))
            return QStringLiteral("no control socket: ") + socket.errorString();
        socket.write(command.toUtf8() + '\n');
        socket.flush();
        QByteArray answer;
        QElapsedTimer clock;
        clock.start();
        while (!answer.contains('\n') && clock.elapsed() < kControlMs) {
            if (socket.bytesAvailable() > 0 || socket.waitForReadyRead(100))
                answer += socket.readAll();
            else if (socket.state() != QLocalSocket::ConnectedState)
                break;
        }
        if (!answer.contains('\n'))
            return QStringLiteral("no answer to \"%1\" within %2 ms").arg(command).arg(kControlMs);
        return QString::fromUtf8(answer.left(answer.indexOf('\n'))).trimmed();
    }

    // The teacher's "status" answer as JSON (empty when it gave none).
    QJsonObject status() const
    {
        const QString line = control(QStringLiteral("status"));
        const int brace = line.indexOf(QLatin1Char('{'));
        return brace < 0 ? QJsonObject() : QJsonDocument::fromJson(line.mid(brace).toUtf8()).object();
    }

private:
    void readOutput()
    {
        m_stdout += m_process.readAllStandardOutput();
        m_stderr += m_process.readAllStandardError();
        if (!m_readyFile.isEmpty())
            return;
        static const QByteArray kReady("school ready ");
        for (const QByteArray &line : m_stdout.split('\n')) {
            if (line.startsWith(kReady) && m_stdout.contains(line + '\n'))
                m_readyFile = QString::fromUtf8(line.mid(kReady.size()).trimmed());
        }
    }

    QString m_script;
    QString m_mediaServer;
    QTemporaryDir m_data;
    QProcess m_process;
    QByteArray m_stdout;
    QByteArray m_stderr;
    QString m_readyFile;
    QJsonObject m_json;
};

} // namespace e2e
