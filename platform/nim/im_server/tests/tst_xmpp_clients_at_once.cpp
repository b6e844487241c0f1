// Many clients of the XMPP backend started at once in one process (a
// classroom benchmark does this, and so may a program with several
// accounts): QXmpp's one process-wide logger must be made once, on the
// thread that makes the backends, not raced for by the clients' threads.

#include <nim/xmpp_backend.h>

#include <QXmppLogger.h>

#include <QtTest>

#include <memory>
#include <vector>

class TstXmppClientsAtOnce : public QObject
{
    Q_OBJECT

private slots:
    void theSharedLoggerBelongsToTheCallersThread()
    {
        nim_backend::XmppSettings settings;
        settings.host = QStringLiteral("127.0.0.1");
        settings.domain = QStringLiteral("im.lumo.test");
        std::vector<std::unique_ptr<nim_backend::XmppBackend>> clients;
        for (int i = 0; i < 8; ++i)
            clients.push_back(std::make_unique<nim_backend::XmppBackend>(settings));
        QTest::qWait(300); // every client thread has started its session
        QXmppLogger *logger = QXmppLogger::getLogger();
        QCOMPARE(logger->thread(), QThread::currentThread());
    }
};

QTEST_GUILESS_MAIN(TstXmppClientsAtOnce)
#include "tst_xmpp_clients_at_once.moc"
