// The private server's start script against a port another program already
// holds. The tests pick free ports before the server binds them, so on a busy
// machine another program can take one in between, by listening on it or as
// the local address of an outgoing connection; the start must then fail at
// once and say so (the tests pick new ports), not report a server whose
// clients would reach that other program, nor wait for a port the server
// will never open.

#include "xmpp_peer.h"

#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

using namespace xmpp_test;

class TstTestServer : public QObject
{
    Q_OBJECT

private slots:
    void takenPortStopsTheStart_data()
    {
        QTest::addColumn<bool>("clientPortTaken");
        QTest::addColumn<QString>("otherAddress");
        QTest::addColumn<bool>("byConnection");
        QTest::newRow("client port") << true << QStringLiteral("127.0.0.1") << false;
        QTest::newRow("https port") << false << QStringLiteral("127.0.0.1") << false;
        // Clients reach "localhost", which may be the IPv6 address.
        QTest::newRow("https port, IPv6 only") << false << QStringLiteral("::1") << false;
        // An outgoing connection's own port: nobody listens there, and the
        // server cannot listen there either.
        QTest::newRow("client port, a connection's own") << true << QStringLiteral("127.0.0.1") << true;
        QTest::newRow("https port, a connection's own") << false << QStringLiteral("127.0.0.1") << true;
    }

    void takenPortStopsTheStart()
    {
        QFETCH(bool, clientPortTaken);
        QFETCH(QString, otherAddress);
        QFETCH(bool, byConnection);
        QTcpServer other;
        if (!other.listen(QHostAddress(otherAddress), 0))
            QSKIP("this machine cannot listen on that address");
        QTcpSocket connection;
        int takenPort = other.serverPort();
        if (byConnection) {
            connection.connectToHost(other.serverAddress(), other.serverPort());
            QVERIFY(connection.waitForConnected(10000));
            takenPort = connection.localPort();
        }
        int freeOne = freePort();
        while (freeOne == takenPort)
            freeOne = freePort();
        const int clientPort = clientPortTaken ? takenPort : freeOne;
        const int httpsPort = clientPortTaken ? freeOne : takenPort;

        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        QProcess script;
        script.start(sourceRoot() + QStringLiteral("/scripts/prosody-test.sh"),
                     {QStringLiteral("start"), folder.path(), QString::number(clientPort), QString::number(httpsPort)});
        QVERIFY(script.waitForFinished(90000));
        const QByteArray message = script.readAllStandardError();
        QVERIFY2(script.exitCode() == 3, message.constData());
        QVERIFY2(message.contains(QByteArray::number(takenPort)), "the message names the taken port");
        // The server it started is stopped again.
        QVERIFY(!QFile::exists(folder.filePath(QStringLiteral("server.pid"))));
    }

    // After a taken port the caller starts again in the same folder on new
    // ports. The server appends to its logs there, so what it logged about
    // the earlier start must not stop this one.
    void retryInTheSameFolderStarts()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const StopAtEnd stopAtEnd{folder.path()};

        int takenPort = 0;
        {
            QTcpServer other;
            QVERIFY(other.listen(QHostAddress::LocalHost, 0));
            QTcpSocket connection;
            connection.connectToHost(other.serverAddress(), other.serverPort());
            QVERIFY(connection.waitForConnected(10000));
            takenPort = connection.localPort();
            const Run taken = runScript({QStringLiteral("start"), folder.path(), QString::number(takenPort),
                                         QString::number(freePortBut({takenPort}))});
            QVERIFY2(taken.exitCode == 3, taken.errors.constData());
        }

        // Free ports can be taken again by someone else before the server
        // binds them; that says which, and a few tries get past it.
        const QByteArray oldPortTaken = "port " + QByteArray::number(takenPort) + " is taken";
        Run retry;
        for (int attempt = 0; attempt < 3; ++attempt) {
            const int clientPort = freePortBut({takenPort});
            retry = runScript({QStringLiteral("start"), folder.path(), QString::number(clientPort),
                               QString::number(freePortBut({takenPort, clientPort}))});
            QVERIFY2(!retry.errors.contains(oldPortTaken), retry.errors.constData());
            if (retry.exitCode != 3)
                break;
        }
        QVERIFY2(retry.exitCode == 0, retry.errors.constData());
        QVERIFY(QFile::exists(folder.filePath(QStringLiteral("server.pid"))));
    }

    // A test killed before it could stop its server (a time limit, a
    // crash) leaves no server running: the server watches its owner.
    void serverStopsWhenItsOwnerEnds()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const StopAtEnd stopAtEnd{folder.path()};
        QProcess owner;
        owner.start(QStringLiteral("sleep"), {QStringLiteral("600")});
        QVERIFY(owner.waitForStarted());

        // Free ports can be taken by someone else before the server binds
        // them (exit 3): a few tries get past it.
        Run started;
        for (int attempt = 0; attempt < 3 && started.exitCode != 0; ++attempt) {
            const int clientPort = freePort();
            started = runScript({QStringLiteral("start"), folder.path(), QString::number(clientPort),
                                 QString::number(freePortBut({clientPort})), QString::number(owner.processId())});
            if (started.exitCode != 3)
                break;
        }
        QVERIFY2(started.exitCode == 0, started.errors.constData());
        QFile pidFile(folder.filePath(QStringLiteral("server.pid")));
        QVERIFY(pidFile.open(QIODevice::ReadOnly));
        const QByteArray server = pidFile.readAll().trimmed();
        QVERIFY(runs(server));

        QTest::qWait(1500); // the owner lives on: so does the server
        QVERIFY2(runs(server), "the server stopped while its owner ran");
        owner.kill();
        QVERIFY(owner.waitForFinished());
        QTRY_VERIFY_WITH_TIMEOUT(!runs(server), 30000);
    }

private:
    // Stops the server of `folder` however the test ends.
    struct StopAtEnd
    {
        QString folder;
        ~StopAtEnd() { runScript({QStringLiteral("stop"), folder}); }
    };

    struct Run
    {
        int exitCode = -1;
        QByteArray errors;
    };

    // -1 when the script did not end by itself within 90 s (it gives the
    // server a minute).
    static Run runScript(const QStringList &arguments)
    {
        QProcess script;
        script.start(sourceRoot() + QStringLiteral("/scripts/prosody-test.sh"), arguments);
        Run run;
        if (script.waitForFinished(90000) && script.exitStatus() == QProcess::NormalExit) {
            run.exitCode = script.exitCode();
        } else {
            script.kill();
            script.waitForFinished();
        }
        run.errors = script.readAllStandardError();
        return run;
    }

    // Whether process `pid` runs (one that ended unreaped does not).
    static bool runs(const QByteArray &pid)
    {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(QString::fromLatin1(pid)));
        if (!stat.open(QIODevice::ReadOnly))
            return false;
        const QByteArray line = stat.readAll();
        const int nameEnd = line.lastIndexOf(')');
        return nameEnd > 0 && line.mid(nameEnd + 2, 1) != "Z";
    }

    static int freePortBut(const QList<int> &taken)
    {
        int port = freePort();
        while (taken.contains(port))
            port = freePort();
        return port;
    }
};

QTEST_GUILESS_MAIN(TstTestServer)
#include "tst_test_server.moc"
