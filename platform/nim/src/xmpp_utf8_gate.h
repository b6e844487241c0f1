#pragma once

// QXmpp 1.4 turns every socket read into text on its own
// (QString::fromUtf8(socket->readAll()) in QXmppStream), so a character whose
// UTF-8 bytes are split between two TCP or TLS reads becomes two replacement
// characters; long texts in Chinese or with emoji lose characters wherever a
// read happens to end. This gate sits between the stream's socket and the
// stream: it hands a read on only when the bytes waiting end on a whole
// character, and otherwise leaves them in the socket until the rest arrives.

#include <QByteArray>
#include <QObject>
#include <QPointer>

class QSslSocket;
class QXmppClient;
class QXmppOutgoingClient;

namespace nim_backend {

// True when `bytes` does not end inside a UTF-8 sequence. Bytes that are no
// UTF-8 at all count as ended: waiting would not make them whole.
bool endsOnUtf8Boundary(const QByteArray &bytes);

class Utf8ReadGate : public QObject
{
    Q_OBJECT
public:
    // Puts itself between the client's stream and its socket; a child of the
    // client. Null when the client's stream cannot be found.
    static Utf8ReadGate *install(QXmppClient *client);

private:
    Utf8ReadGate(QXmppOutgoingClient *stream, QSslSocket *socket, QObject *parent);
    void onReadyRead();

    QPointer<QXmppOutgoingClient> m_stream;
    QPointer<QSslSocket> m_socket;
};

} // namespace nim_backend
