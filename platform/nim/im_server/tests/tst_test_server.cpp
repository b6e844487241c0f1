// The private server's start script against a port another program already
// listens on. The tests pick free ports before the server binds them, so on a
// busy machine another program can take one in between; the start must then
// fail and say so (the tests pick new ports), not report a server whose
// clients would reach that other program.

#include "xmpp_peer.h"

#include <QFile>
#include <QProcess>
#include <QTcpServer>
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
        QTest::newRow("client port") << true << QStringLiteral("127.0.0.1");
        QTest::newRow("https port") << false << QStringLiteral("127.0.0.1");
        // Clients reach "localhost", which may be the IPv6 address.
        QTest::newRow("https port, IPv6 only") << false << QStringLiteral("::1");
    }

    void takenPortStopsTheStart()
    {
        QFETCH(bool, clientPortTaken);
        QFETCH(QString, otherAddress);
        QTcpServer other;
        if (!other.listen(QHostAddress(otherAddress), 0))
            QSKIP("this machine cannot listen on that address");
        int freeOne = freePort();
        while (freeOne == other.serverPort())
            freeOne = freePort();
        const int clientPort = clientPortTaken ? other.serverPort() : freeOne;
        const int httpsPort = clientPortTaken ? freeOne : other.serverPort();

        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        QProcess script;
        script.start(sourceRoot() + QStringLiteral("/scripts/prosody-test.sh"),
                     {QStringLiteral("start"), folder.path(), QString::number(clientPort), QString::number(httpsPort)});
        QVERIFY(script.waitForFinished(90000));
        QCOMPARE(script.exitCode(), 3);
        QVERIFY2(script.readAllStandardError().contains(QByteArray::number(other.serverPort())),
                 "the message names the taken port");
        // The server it started is stopped again.
        QVERIFY(!QFile::exists(folder.filePath(QStringLiteral("server.pid"))));
    }
};

QTEST_GUILESS_MAIN(TstTestServer)
#include "tst_test_server.moc"
