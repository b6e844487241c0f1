// The watch on an RTSP server against scripted servers on 127.0.0.1: one
// that answers, one that closes the connection after each answer, one that
// takes the connection and never answers, and none at all. Only the last two
// are taken as gone.

#include "rtsp_server_watch.h"

#include <test_support/wait_for.h>

#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <mutex>

namespace {

// Answers every RTSP request it reads with 200 OK, or never; may close the
// connection after each answer.
class ScriptedServer : public QObject
{
public:
    enum Manner { Answers, AnswersAndCloses, NeverAnswers };

    explicit ScriptedServer(Manner manner)
        : m_manner(manner)
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
            }
        });
    }

    bool listen() { return m_server.listen(QHostAddress::LocalHost); }
    void close() { m_server.close(); }
    std::string url() const { return "rtsp://127.0.0.1:" + std::to_string(m_server.serverPort()) + "/room/42/student"; }
    int requests() const { return m_requests; }

private:
    void read(QTcpSocket *socket)
    {
        m_pending[socket] += socket->readAll();
        QByteArray &pending = m_pending[socket];
        for (int end = pending.indexOf("\r\n\r\n"); end >= 0; end = pending.indexOf("\r\n\r\n")) {
            const QByteArray request = pending.left(end);
            pending.remove(0, end + 4);
            ++m_requests;
            if (m_manner == NeverAnswers)
                continue;
            const int at = request.indexOf("CSeq: ");
            const QByteArray sequence = at < 0 ? QByteArray("0") : request.mid(at + 6).split('\r').front();
            socket->write("RTSP/1.0 200 OK\r\nCSeq: " + sequence + "\r\nPublic: OPTIONS\r\n\r\n");
            if (m_manner == AnswersAndCloses)
                socket->disconnectFromHost();
        }
    }

    const Manner m_manner;
    QTcpServer m_server;
    QHash<QTcpSocket *, QByteArray> m_pending;
    int m_requests = 0;
};

// What the watch said, from its own thread.
struct Silence
{
    std::mutex mutex;
    QStringList reasons;

    ilive::RtspServerWatch::Silent callback()
    {
        return [this](const std::string &why) {
            std::lock_guard<std::mutex> lock(mutex);
            reasons << QString::fromStdString(why);
        };
    }
    QStringList all()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return reasons;
    }
};

constexpr int kIntervalMs = 20;
// Long enough for a scripted server on a busy machine to answer in time.
constexpr int kAnswerTimeoutMs = 2000;

} // namespace

class TestRtspServerWatch : public QObject
{
    Q_OBJECT

private slots:
    void aServerThatAnswersIsNotGone_data()
    {
        QTest::addColumn<int>("manner");
        QTest::newRow("keeps the connection") << int(ScriptedServer::Answers);
        QTest::newRow("closes it after each answer") << int(ScriptedServer::AnswersAndCloses);
    }

    void aServerThatAnswersIsNotGone()
    {
        QFETCH(int, manner);
        ScriptedServer server{ScriptedServer::Manner(manner)};
        QVERIFY(server.listen());
        Silence silence;
        {
            ilive::RtspServerWatch watch(server.url(), kIntervalMs, kAnswerTimeoutMs, silence.callback());
            LUMO_WAIT_VERIFY(server.requests() >= 5 || !silence.all().isEmpty(), lumo_test::kWaitMs,
                             QStringLiteral("the server was asked %1 times").arg(server.requests()));
        }
        QCOMPARE(silence.all(), QStringList{});
    }

    void aServerThatDoesNotAnswerIsGone_data()
    {
        QTest::addColumn<bool>("listening");
        QTest::addColumn<QString>("reason");
        QTest::newRow("takes the connection, never answers")
            << true << QStringLiteral("did not answer within %1 ms").arg(kAnswerTimeoutMs);
        QTest::newRow("nobody listens") << false << QStringLiteral("no connection to the server");
    }

    void aServerThatDoesNotAnswerIsGone()
    {
        QFETCH(bool, listening);
        QFETCH(QString, reason);
        ScriptedServer server{ScriptedServer::NeverAnswers};
        QVERIFY(server.listen());
        const std::string url = server.url();
        if (!listening)
            server.close(); // its port stays free for the test's while
        Silence silence;
        ilive::RtspServerWatch watch(url, kIntervalMs, kAnswerTimeoutMs, silence.callback());
        LUMO_WAIT_VERIFY(!silence.all().isEmpty(), lumo_test::kWaitMs, QStringLiteral("no silence reported"));
        const QStringList reasons = silence.all();
        QCOMPARE(reasons.size(), 1);
        QVERIFY2(reasons.front().contains(reason), qPrintable(reasons.front()));
    }
};

QTEST_GUILESS_MAIN(TestRtspServerWatch)
#include "tst_rtsp_server_watch.moc"
