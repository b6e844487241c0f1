#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace lumo_test {

// One request as the fixture server received it.
struct RecordedRequest
{
    QByteArray method;
    QByteArray path;                      // without the query
    QByteArray query;                     // after '?', undecoded
    QMap<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;

    QByteArray header(const QByteArray &name) const { return headers.value(name.toLower()); }
};

// What the server does with a request it matched.
struct CannedAnswer
{
    enum class Action { Respond, Stall, Close };

    Action action = Action::Respond;
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json";
    QList<QPair<QByteArray, QByteArray>> headers;
    int delayMs = 0;
    // Sends only this many bytes of the body, then keeps the connection open
    // without a word more (-1: the whole body); `declaredLength` (-1: the
    // body's size) is what Content-Length says (kNoLength: no such header,
    // the body ends with the connection).
    qint64 sentBytes = -1;
    qint64 declaredLength = -1;
    static constexpr qint64 kNoLength = -2;

    static CannedAnswer json(const QByteArray &body, int status = 200);
    static CannedAnswer text(const QByteArray &body, int status = 200);
    static CannedAnswer withStatus(int status);
    static CannedAnswer stall();    // never answers; the connection stays open
    static CannedAnswer closeNow(); // closes the connection without answering
    CannedAnswer delayed(int ms) const;
    // Says it is `declaredLength` bytes long, sends the first `sentBytes` of
    // its body and holds the rest back.
    CannedAnswer heldBack(qint64 declaredLength, qint64 sentBytes) const;
};

// An HTTP or HTTPS server on 127.0.0.1 for tests, running on its own thread.
// It answers each request with the canned answer registered for its method and
// path (one-shot answers first, then standing ones; "*" as method matches any),
// else with the default answer (404), and records every request.
// Its HTTPS certificate is issued by the test CA for localhost, 127.0.0.1 and
// the *.lumo.test names.
class FixtureServer
{
public:
    // HttpsHostNamesOnly: a certificate from the test CA that names the four
    // API hosts (api., live., passport., res.lumo.test) and neither
    // "localhost" nor 127.0.0.1, so only a client that keeps the host name in
    // SNI and in the certificate check gets through.
    enum class Scheme { Http, Https, HttpsHostNamesOnly };

    explicit FixtureServer(Scheme scheme = Scheme::Https);
    ~FixtureServer();
    FixtureServer(const FixtureServer &) = delete;
    FixtureServer &operator=(const FixtureServer &) = delete;

    bool isListening() const;
    quint16 port() const;
    // "https://127.0.0.1:<port>" (or with the given host name).
    QString baseUrl(const QString &host = QStringLiteral("127.0.0.1")) const;

    void setAnswer(const QByteArray &method, const QByteArray &path, const CannedAnswer &answer);
    void queueAnswer(const QByteArray &method, const QByteArray &path, const CannedAnswer &answer);
    void setDefaultAnswer(const CannedAnswer &answer);
    // Decides the answer of every later request before the canned ones
    // (nullopt: the canned answer). It runs on the server's threads, one
    // request at a time in the order they arrive, and must not call back
    // into this server.
    using Responder = std::function<std::optional<CannedAnswer>(const RecordedRequest &)>;
    void setResponder(Responder responder);

    QList<RecordedRequest> requests() const;
    int requestCount() const;
    // Blocks the calling thread until `count` requests arrived or time ran out.
    bool waitForRequests(int count, int timeoutMs) const;
    void clearRequests();

    static QString testDataPath(const QString &name);
    static QString caCertificatePath();

    class Private;

private:
    std::unique_ptr<Private> d;
};

// The client configuration that sends the four web API hosts to `api` and the
// name resolver and log collector to `plain`, trusting `caBundle`. The
// resolver still has to be told to answer 127.0.0.1 ("/d" on `plain`).
inline QMap<QString, QString> webApiConfig(const FixtureServer &api, const FixtureServer &plain,
                                           const QString &caBundle)
{
    const QString apiPort = QString::number(api.port());
    const QString plainAddress = QStringLiteral("127.0.0.1:") + QString::number(plain.port());
    return {
        {QStringLiteral("api/main"), QStringLiteral("api.lumo.test:") + apiPort},
        {QStringLiteral("api/classroom"), QStringLiteral("live.lumo.test:") + apiPort},
        {QStringLiteral("api/login"), QStringLiteral("passport.lumo.test:") + apiPort},
        // The resource host is reached by its own name, never through the
        // name resolver, so it has to be a name this machine knows.
        {QStringLiteral("api/resource"), QStringLiteral("localhost:") + apiPort},
        {QStringLiteral("net/resolver"), plainAddress},
        {QStringLiteral("net/logCollector"), plainAddress},
        {QStringLiteral("tls/caBundle"), caBundle},
    };
}

} // namespace lumo_test
