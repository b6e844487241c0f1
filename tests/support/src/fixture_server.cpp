/*
 * Runs an HTTP or HTTPS server on a free loopback port inside the test process, giving prepared
 * answers and recording what was asked. A listener on the server's thread hands each accepted
 * descriptor to a new thread, where a parser gathers the request, take() records it and picks the
 * answer, and the connection sends, delays, withholds or drops it. The test's thread and the
 * connection threads meet in Private, whose mutex guards answers and records. Set an answer before
 * the client asks: the choice is made once the request is complete.
 */
#include "test_support/fixture_server.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QThread>
#include <QTimer>
#include <QWaitCondition>

#include <algorithm>
#include <memory>
#include <vector>

#include <unistd.h>

namespace lumo_test {

CannedAnswer CannedAnswer::json(const QByteArray &body, int status)
{
    CannedAnswer answer;
    answer.body = body;
    answer.status = status;
    return answer;
}

CannedAnswer CannedAnswer::text(const QByteArray &body, int status)
{
    CannedAnswer answer = json(body, status);
    answer.contentType = "text/plain";
    return answer;
}

CannedAnswer CannedAnswer::withStatus(int status)
{
    return text(QByteArray(), status);
}

CannedAnswer CannedAnswer::stall()
{
    CannedAnswer answer;
    answer.action = Action::Stall;
    return answer;
}

CannedAnswer CannedAnswer::closeNow()
{
    CannedAnswer answer;
    answer.action = Action::Close;
    return answer;
}

// Changes a copy, so the answer it is called on keeps its own timing. The delay counts from the
// complete request; a stalled answer ignores it.
CannedAnswer CannedAnswer::delayed(int ms) const
{
    CannedAnswer answer = *this;
    answer.delayMs = ms;
    return answer;
}

// Lets the headers promise more than is sent: with a ten-byte body, heldBack(10, 4) announces 10,
// sends the first 4 and leaves the connection open. A `sent` of 0 sends the headers alone.
CannedAnswer CannedAnswer::heldBack(qint64 declared, qint64 sent) const
{
    CannedAnswer answer = *this;
    answer.declaredLength = declared;
    answer.sentBytes = sent;
    return answer;
}

namespace {

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 100:
        return "Continue";
    case 200:
        return "OK";
    case 204:
        return "No Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

QByteArray serialise(const CannedAnswer &answer)
{
    QByteArray out = "HTTP/1.1 " + QByteArray::number(answer.status) + ' ' + reasonPhrase(answer.status) + "\r\n";
    out += "Content-Type: " + answer.contentType + "\r\n";
    // kNoLength leaves the header out, so the client finds the body's end by the close. Any other
    // negative length means the body's real size; zero or more is announced as given, whether or
    // not it matches.
    if (answer.declaredLength != CannedAnswer::kNoLength)
        out += "Content-Length: " +
               QByteArray::number(answer.declaredLength >= 0 ? answer.declaredLength : answer.body.size()) + "\r\n";
    out += "Connection: close\r\n";
    for (const auto &header : answer.headers)
        out += header.first + ": " + header.second + "\r\n";
    out += "\r\n";
    out += answer.sentBytes >= 0 ? answer.body.left(answer.sentBytes) : answer.body;
    return out;
}

// Reads one HTTP/1.1 request from a byte stream.
class RequestParser
{
public:
    enum class State { Incomplete, NeedsContinue, Complete, Malformed };

    // Takes the bytes of one read and is called again until the request is Complete or Malformed.
    // The head is parsed once, when its blank line has come, even if that was split between reads;
    // from then on m_buffer holds body bytes only.
    State feed(const QByteArray &bytes)
    {
        m_buffer += bytes;
        if (!m_headersDone) {
            const int end = m_buffer.indexOf("\r\n\r\n");
            if (end < 0)
                return State::Incomplete;
            if (!parseHead(m_buffer.left(end)))
                return State::Malformed;
            m_buffer.remove(0, end + 4);
            m_headersDone = true;
        }
        if (m_buffer.size() < m_contentLength) {
            // A client that sent this header waits for a go-ahead before its body. It is reported
            // once, and not at all when the whole body came along with the head.
            if (m_request.header("expect").toLower() == "100-continue" && !m_continueSent) {
                m_continueSent = true;
                return State::NeedsContinue;
            }
            return State::Incomplete;
        }
        // Bytes past the declared length are left out of the body.
        m_request.body = m_buffer.left(m_contentLength);
        return State::Complete;
    }

    const RecordedRequest &request() const { return m_request; }

private:
    // Splitting at the line feed leaves a carriage return, which trimmed() takes off. For "GET
    // /a?x=1 HTTP/1.1" the path is "/a" and the query "x=1"; both stay percent-encoded. A first
    // line without exactly three parts is malformed.
    bool parseHead(const QByteArray &head)
    {
        const QList<QByteArray> lines = head.split('\n');
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        if (requestLine.size() != 3)
            return false;
        m_request.method = requestLine[0];
        const QByteArray target = requestLine[1];
        const int question = target.indexOf('?');
        m_request.path = question < 0 ? target : target.left(question);
        m_request.query = question < 0 ? QByteArray() : target.mid(question + 1);
        for (int i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const int colon = line.indexOf(':');
            if (colon <= 0)
                continue;
            m_request.headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
        }
        bool ok = true;
        const QByteArray length = m_request.header("content-length");
        // Without the header the request has no body and is complete at the end of its head. Text
        // that is no number, a value too big for int or a negative one fails the parse.
        m_contentLength = length.isEmpty() ? 0 : length.toInt(&ok);
        return ok && m_contentLength >= 0;
    }

    QByteArray m_buffer;
    RecordedRequest m_request;
    bool m_headersDone = false;
    bool m_continueSent = false;
    int m_contentLength = 0;
};

} // namespace

// State shared between the test's thread and the server's thread.
class FixtureServer::Private
{
public:
    // Guards the answers, the responder and the records. `https` and `port` are read without it:
    // they are set before the constructor returns and do not change afterwards.
    mutable QMutex mutex;
    mutable QWaitCondition requestArrived;
    QMap<QByteArray, CannedAnswer> standing;
    QMap<QByteArray, QList<CannedAnswer>> oneShot;
    CannedAnswer fallback = CannedAnswer::withStatus(404);
    Responder responder;
    QList<RecordedRequest> recorded;
    bool https = true;
    quint16 port = 0;
    QThread thread;
    QObject context;              // moved to `thread`: runs the set-up and tear-down
    QTcpServer *server = nullptr; // lives on `thread`

    static QByteArray key(const QByteArray &method, const QByteArray &path) { return method + ' ' + path; }

    // Decides in this order: responder, queued answers, standing answers, default. Among queued
    // and among standing ones the exact method comes before "*", so a queued "*" answer still
    // beats a standing GET one.
    CannedAnswer take(const RecordedRequest &request)
    {
        QMutexLocker lock(&mutex);
        recorded << request;
        requestArrived.wakeAll();
        // Called on the connection's thread with the mutex held, so a responder must not call this
        // server's locking methods: a plain QMutex is not recursive and would deadlock. An empty
        // optional passes the request on to the tables.
        if (responder) {
            if (std::optional<CannedAnswer> decided = responder(request))
                return *decided;
        }
        for (const QByteArray &k : {key(request.method, request.path), key("*", request.path)}) {
            auto queued = oneShot.find(k);
            // A used-up queue stays in the map as an empty list, so finding the key does not mean
            // an answer is left.
            if (queued != oneShot.end() && !queued->isEmpty())
                return queued->takeFirst();
        }
        for (const QByteArray &k : {key(request.method, request.path), key("*", request.path)}) {
            auto found = standing.constFind(k);
            if (found != standing.constEnd())
                return *found;
        }
        return fallback;
    }
};

namespace {

// One accepted connection: reads a request, answers it, closes. It lives on
// its connection's own thread and ends that thread's event loop when the
// connection is gone.
class Connection : public QObject
{
public:
    Connection(QTcpSocket *socket, FixtureServer::Private *d)
        : QObject(socket)
        , m_socket(socket)
        , m_d(d)
    {
        connect(socket, &QTcpSocket::readyRead, this, &Connection::onReadyRead);
        connect(socket, &QTcpSocket::disconnected, this, [] { QThread::currentThread()->quit(); });
    }

private:
    void onReadyRead()
    {
        if (m_answered)
            return;
        switch (m_parser.feed(m_socket->readAll())) {
        case RequestParser::State::Incomplete:
            return;
        case RequestParser::State::NeedsContinue:
            m_socket->write("HTTP/1.1 100 Continue\r\n\r\n");
            return;
        case RequestParser::State::Malformed:
            m_answered = true;
            m_socket->abort();
            return;
        case RequestParser::State::Complete:
            break;
        }
        m_answered = true;
        const CannedAnswer answer = m_d->take(m_parser.request());
        if (answer.action == CannedAnswer::Action::Stall)
            return;
        QPointer<QTcpSocket> socket = m_socket;
        // Captures a copy of the answer, because a delayed one runs after this function has
        // returned. The timer has the socket as its context, so the answer is dropped if the
        // socket is destroyed first.
        auto act = [socket, answer] {
            if (!socket)
                return;
            if (answer.action == CannedAnswer::Action::Close) {
                socket->abort();
                return;
            }
            socket->write(serialise(answer));
            // disconnectFromHost() first sends what is still waiting to be written, where abort()
            // would discard it. A held-back answer skips this, so the client keeps waiting for the
            // rest.
            if (answer.sentBytes < 0)
                socket->disconnectFromHost();
        };
        if (answer.delayMs > 0)
            QTimer::singleShot(answer.delayMs, m_socket, act);
        else
            act();
    }

    QTcpSocket *m_socket;
    FixtureServer::Private *m_d;
    RequestParser m_parser;
    bool m_answered = false;
};

// Serves one accepted connection on a thread of its own, until the client
// has gone or the server stops. Each TLS handshake costs the server tens of
// milliseconds under the sanitizer; handshakes interleaved on one thread all
// end at about the time the last one does, so on a loaded machine twenty
// clients that connect together would all wait for that one thread's share of
// a core, and all time out together.
class ConnectionThread : public QThread
{
public:
    ConnectionThread(qintptr descriptor, FixtureServer::Private *d, const QSslConfiguration &tls)
        : m_descriptor(descriptor)
        , m_d(d)
        , m_tls(tls)
    {
        setObjectName(QStringLiteral("FixtureConnection"));
    }

protected:
    void run() override
    {
        // Made here and not in the constructor, which runs on the listener's thread: a socket
        // belongs to the thread that creates it, and this thread's loop must deliver its events.
        std::unique_ptr<QTcpSocket> socket;
        if (m_d->https) {
            auto *secure = new QSslSocket;
            socket.reset(secure);
            secure->setSslConfiguration(m_tls);
            // A client that refuses the certificate just drops the connection.
            connect(secure, QOverload<const QList<QSslError> &>::of(&QSslSocket::sslErrors), secure,
                    [secure](const QList<QSslError> &) { secure->abort(); });
        } else {
            socket = std::make_unique<QTcpSocket>();
        }
        // On failure the socket has not taken the descriptor over, so it is closed by hand.
        if (!socket->setSocketDescriptor(m_descriptor)) {
            ::close(int(m_descriptor));
            return;
        }
        new Connection(socket.get(), m_d);
        if (auto *secure = qobject_cast<QSslSocket *>(socket.get()))
            secure->startServerEncryption();
        exec();
    } // the socket closes here, on its own thread

private:
    const qintptr m_descriptor;
    FixtureServer::Private *m_d;
    const QSslConfiguration m_tls;
};

class Listener : public QTcpServer
{
public:
    Listener(FixtureServer::Private *d, const QSslConfiguration &tls)
        : m_d(d)
        , m_tls(tls)
    {}

    // Closes every connection still open (a stalled one waits for this).
    ~Listener() override
    {
        // Stops new connections first, so the list cannot grow during the loop. quit() ends each
        // event loop and wait() lets run() finish, because a QThread must not be destroyed while
        // it runs.
        close();
        for (const auto &thread : m_connections) {
            thread->quit();
            thread->wait();
        }
    }

protected:
    // Takes the raw descriptor, so that the socket can be made on the connection's own thread.
    // Only the listener's thread touches m_connections, which therefore needs no lock.
    void incomingConnection(qintptr descriptor) override
    {
        // Threads of connections that have ended go now, so a long test keeps
        // no more of them than it has open connections.
        m_connections.erase(
            std::remove_if(m_connections.begin(), m_connections.end(),
                           [](const std::unique_ptr<ConnectionThread> &thread) { return thread->wait(0); }),
            m_connections.end());
        m_connections.push_back(std::make_unique<ConnectionThread>(descriptor, m_d, m_tls));
        m_connections.back()->start();
    }

private:
    FixtureServer::Private *m_d;
    QSslConfiguration m_tls;
    std::vector<std::unique_ptr<ConnectionThread>> m_connections;
};

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// `name` is the common stem of the certificate and its key: "server" reads server.pem and
// server.key, the latter as an RSA key.
QSslConfiguration serverTlsConfiguration(const QString &name)
{
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(QSslCertificate(readFile(FixtureServer::testDataPath(name + QStringLiteral(".pem")))));
    tls.setPrivateKey(QSslKey(readFile(FixtureServer::testDataPath(name + QStringLiteral(".key"))), QSsl::Rsa));
    tls.setPeerVerifyMode(QSslSocket::QueryPeer);
    return tls;
}

} // namespace

// Returns once the listener has tried to bind, so the port is known at once. The blocking call on
// `context` builds the listener on the thread whose loop delivers its connections. A failed
// listen() leaves the port at 0, which isListening() reports.
FixtureServer::FixtureServer(Scheme scheme)
    : d(std::make_unique<Private>())
{
    d->https = scheme != Scheme::Http;
    const QSslConfiguration tls =
        !d->https ? QSslConfiguration()
                  : serverTlsConfiguration(scheme == Scheme::Https ? QStringLiteral("server")
                                                                   : QStringLiteral("server-names"));
    d->thread.setObjectName(QStringLiteral("FixtureServer"));
    d->context.moveToThread(&d->thread);
    d->thread.start();
    Private *state = d.get();
    QMetaObject::invokeMethod(
        &d->context,
        [state, tls] {
            state->server = new Listener(state, tls);
            if (state->server->listen(QHostAddress::LocalHost, 0))
                state->port = state->server->serverPort();
        },
        Qt::BlockingQueuedConnection);
}

// The order matters: the listener is deleted on its own thread while that loop still runs, since a
// blocking call made after quit() would wait for a loop that has ended.
FixtureServer::~FixtureServer()
{
    Private *state = d.get();
    QMetaObject::invokeMethod(
        &d->context,
        [state] {
            delete state->server; // closes every connection and waits for its thread
            state->server = nullptr;
        },
        Qt::BlockingQueuedConnection);
    d->thread.quit();
    d->thread.wait();
}

bool FixtureServer::isListening() const
{
    return d->port != 0;
}

quint16 FixtureServer::port() const
{
    return d->port;
}

QString FixtureServer::baseUrl(const QString &host) const
{
    return QStringLiteral("%1://%2:%3")
        .arg(d->https ? QStringLiteral("https") : QStringLiteral("http"), host)
        .arg(d->port);
}

void FixtureServer::setAnswer(const QByteArray &method, const QByteArray &path, const CannedAnswer &answer)
{
    QMutexLocker lock(&d->mutex);
    d->standing.insert(Private::key(method, path), answer);
}

void FixtureServer::setResponder(Responder responder)
{
    QMutexLocker lock(&d->mutex);
    d->responder = std::move(responder);
}

// Each entry serves one request, in the order queued, before a standing answer gets its turn.
void FixtureServer::queueAnswer(const QByteArray &method, const QByteArray &path, const CannedAnswer &answer)
{
    QMutexLocker lock(&d->mutex);
    d->oneShot[Private::key(method, path)].append(answer);
}

void FixtureServer::setDefaultAnswer(const CannedAnswer &answer)
{
    QMutexLocker lock(&d->mutex);
    d->fallback = answer;
}

QList<RecordedRequest> FixtureServer::requests() const
{
    QMutexLocker lock(&d->mutex);
    return d->recorded;
}

int FixtureServer::requestCount() const
{
    QMutexLocker lock(&d->mutex);
    return d->recorded.size();
}

// One deadline covers all the waits, so being woken by several requests does not prolong the
// total. Requests recorded before the call count too, back to the last clearRequests().
bool FixtureServer::waitForRequests(int count, int timeoutMs) const
{
    QDeadlineTimer deadline(timeoutMs);
    QMutexLocker lock(&d->mutex);
    while (d->recorded.size() < count) {
        // wait() releases the mutex while it sleeps, which lets take() record. After a time-out
        // the count is looked at once more, as a request may have come in just then.
        if (!d->requestArrived.wait(&d->mutex, deadline))
            return d->recorded.size() >= count;
    }
    return true;
}

void FixtureServer::clearRequests()
{
    QMutexLocker lock(&d->mutex);
    d->recorded.clear();
}

// The environment variable wins over the folder fixed at compile time; set but empty, it counts as
// not set. Whether the file exists is not checked.
QString FixtureServer::testDataPath(const QString &name)
{
    const QByteArray root = qgetenv("LUMO_TEST_DATA");
    const QString folder = root.isEmpty() ? QStringLiteral(LUMO_TEST_DATA_DIR) : QString::fromLocal8Bit(root);
    return folder + QLatin1Char('/') + name;
}

QString FixtureServer::caCertificatePath()
{
    return testDataPath(QStringLiteral("test-ca.pem"));
}

} // namespace lumo_test
