#include "xmpp_utf8_gate.h"

#include <QXmppClient.h>
#include <QXmppOutgoingClient.h>

#include <QSslSocket>

namespace nim_backend {

namespace {

bool isContinuation(char byte)
{
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// The length a sequence starting with `lead` has; 0 for a byte that starts none.
int sequenceLength(char lead)
{
    const auto b = static_cast<unsigned char>(lead);
    if (b < 0x80)
        return 1;
    if ((b & 0xE0) == 0xC0)
        return 2;
    if ((b & 0xF0) == 0xE0)
        return 3;
    if ((b & 0xF8) == 0xF0)
        return 4;
    return 0;
}

} // namespace

bool endsOnUtf8Boundary(const QByteArray &bytes)
{
    // Look back over at most three continuation bytes for the last lead byte.
    const int size = bytes.size();
    for (int back = 1; back <= 4 && back <= size; ++back) {
        const char byte = bytes.at(size - back);
        if (isContinuation(byte))
            continue;
        const int length = sequenceLength(byte);
        return length == 0 || back >= length;
    }
    return true;
}

Utf8ReadGate *Utf8ReadGate::install(QXmppClient *client)
{
    auto *stream = client->findChild<QXmppOutgoingClient *>();
    QSslSocket *socket = stream != nullptr ? stream->socket() : nullptr;
    if (socket == nullptr)
        return nullptr;
    return new Utf8ReadGate(stream, socket, client);
}

Utf8ReadGate::Utf8ReadGate(QXmppOutgoingClient *stream, QSslSocket *socket, QObject *parent)
    : QObject(parent)
    , m_stream(stream)
    , m_socket(socket)
{
    // The stream reads on every readyRead of its socket; from now on it reads
    // when this gate says so.
    QObject::disconnect(socket, &QIODevice::readyRead, stream, nullptr);
    connect(socket, &QIODevice::readyRead, this, &Utf8ReadGate::onReadyRead);
}

void Utf8ReadGate::onReadyRead()
{
    if (!m_stream || !m_socket)
        return;
    if (!endsOnUtf8Boundary(m_socket->peek(m_socket->bytesAvailable())))
        return; // the rest of the character is still on its way
    QMetaObject::invokeMethod(m_stream, "_q_socketReadyRead", Qt::DirectConnection);
}

} // namespace nim_backend
