// The private sound server ends with the test process that started it, also
// when that process dies without running its destructors (an abort, a
// sanitizer's report). A server left behind would keep the test's output
// open, and the test runner would wait for it until its time-out instead of
// reporting the failure.

#include <test_support/private_sound_server.h>
#include <test_support/wait_for.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr char kChildSwitch[] = "LUMO_SOUND_SERVER_CHILD";

// Whether process `pid` is still running (a zombie waiting for a parent that
// never reaps it has ended).
bool running(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("State:"))
            return !line.contains("Z (zombie)");
    }
    return false;
}

// The child: starts a server, tells its process id, and dies at once.
int dieWithAServer()
{
    lumo_test::PrivateSoundServer server;
    if (!server.start())
        return 2;
    std::printf("server %lld\n", static_cast<long long>(server.processId()));
    std::fflush(stdout);
    std::abort();
}

} // namespace

class PrivateSoundServerTest : public QObject
{
    Q_OBJECT

private slots:
    void endsWithATestThatDies()
    {
        // The child dies without removing its server's folder: it makes it
        // in a folder of this test's, removed when the test ends. Its name is
        // short, as the server's socket path inside it must stay within the
        // 108 bytes a socket address holds.
        QTemporaryDir childTemp(QDir::tempPath() + QStringLiteral("/lumo-XXXXXX"));
        QVERIFY(childTemp.isValid());
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(kChildSwitch), QStringLiteral("1"));
        environment.insert(QStringLiteral("TMPDIR"), childTemp.path());
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::SeparateChannels);
        child.start(QCoreApplication::applicationFilePath(), QStringList());
        QVERIFY(child.waitForStarted());
        QByteArray output;
        LUMO_WAIT_VERIFY((output += child.readAllStandardOutput()).contains('\n'), lumo_test::kWaitMs,
                         QStringLiteral("the child told no server: ") +
                             QString::fromUtf8(child.readAllStandardError()));
        const qint64 server = output.mid(output.indexOf("server ") + 7).trimmed().toLongLong();
        QVERIFY(server > 0);
        LUMO_WAIT_VERIFY(child.state() == QProcess::NotRunning, lumo_test::kWaitMs,
                         QStringLiteral("the child did not die"));
        LUMO_WAIT_VERIFY(!running(server), lumo_test::kWaitMs, QStringLiteral("the sound server outlived its test"));
    }
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsSet(kChildSwitch))
        return dieWithAServer();
    PrivateSoundServerTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_private_sound_server.moc"
