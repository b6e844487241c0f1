#pragma once

// A relay on 127.0.0.1 between one client and the server, on a thread of its
// own, so that one client's link can be lost alone while the server and the
// other clients go on: cut (both ends closed, as when the connection is
// killed) or silenced (nothing passes either way and nothing is closed, as
// when a network drops without a word), or stalled (nothing passes for a
// while, then what was held passes in order, as a network that recovers).
// Connections made afterwards pass.

#include <QHostAddress>
#include <QMetaObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <atomic>
#include <list>
#include <memory>

namespace xmpp_test {

class LinkRelay
{
public:
    explicit LinkRelay(int serverPort)
    {
        m_thread.start();
        m_worker = new Worker(serverPort, m_refusing, m_passed);
        m_worker->moveToThread(&m_thread);
        QMetaObject::invokeMethod(
            m_worker, [this] { m_port = m_worker->listen(); }, Qt::BlockingQueuedConnection);
    }
    ~LinkRelay()
    {
        QMetaObject::invokeMethod(
            m_worker, [this] { delete m_worker; }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    LinkRelay(const LinkRelay &) = delete;
    LinkRelay &operator=(const LinkRelay &) = delete;

    // The port a client connects to instead of the server's.
    int port() const { return m_port; }
    // Every connection through the relay ends now, on both sides.
    void cut()
    {
        QMetaObject::invokeMethod(
            m_worker, [this] { m_worker->cut(); }, Qt::BlockingQueuedConnection);
    }
    // While refusing, a new connection is closed as soon as it comes, as
    // when the network stays down; connections made after pass again.
    void refuse(bool on) { m_refusing = on; }
    // How many connections the relay has passed on to the server.
    int passed() const { return m_passed; }
    // Every connection through the relay stays open and passes nothing more.
    void silence()
    {
        QMetaObject::invokeMethod(
            m_worker, [this] { m_worker->silence(); }, Qt::BlockingQueuedConnection);
    }

    // Every connection through the relay holds what it gets, both ways or
    // only what goes to the client...
    void stall(bool towardServerToo = true)
    {
        QMetaObject::invokeMethod(
            m_worker, [this, towardServerToo] { m_worker->stall(true, towardServerToo); },
            Qt::BlockingQueuedConnection);
    }
    // ...and passes it on once the stall ends.
    void endStall()
    {
        QMetaObject::invokeMethod(
            m_worker, [this] { m_worker->stall(false, false); }, Qt::BlockingQueuedConnection);
    }

private:
    class Worker : public QObject
    {
    public:
        Worker(int serverPort, const std::atomic<bool> &refusing, std::atomic<int> &passed)
            : m_serverPort(serverPort)
            , m_refusing(refusing)
            , m_passed(passed)
        {}
        ~Worker() override
        {
            for (Link &link : m_links) {
                if (link.client)
                    link.client->abort();
                if (link.server)
                    link.server->abort();
            }
        }
        int listen()
        {
            m_listener = new QTcpServer(this);
            QObject::connect(m_listener, &QTcpServer::newConnection, this, [this] { accept(); });
            return m_listener->listen(QHostAddress::LocalHost, 0) ? m_listener->serverPort() : 0;
        }
        void cut()
        {
            for (Link &link : m_links) {
                if (link.client)
                    link.client->abort();
                if (link.server)
                    link.server->abort();
            }
        }
        void silence()
        {
            for (Link &link : m_links)
                link.silent = true;
        }
        void stall(bool on, bool towardServer)
        {
            for (Link &link : m_links) {
                link.stalledToClient = on;
                link.stalledToServer = on && towardServer;
                if (on)
                    continue;
                if (link.server && link.server->state() == QAbstractSocket::ConnectedState)
                    link.server->write(link.heldToServer);
                if (link.client)
                    link.client->write(link.heldToClient);
                link.heldToServer.clear();
                link.heldToClient.clear();
            }
        }

    private:
        struct Link
        {
            QPointer<QTcpSocket> client;
            QPointer<QTcpSocket> server;
            QByteArray toServer; // what the client sent before the server's side was up
            bool silent = false;
            bool stalledToServer = false, stalledToClient = false;
            QByteArray heldToServer, heldToClient; // what came during a stall
        };

        void accept()
        {
            while (QTcpSocket *client = m_listener->nextPendingConnection()) {
                client->setParent(this);
                if (m_refusing) {
                    client->abort();
                    client->deleteLater();
                    continue;
                }
                ++m_passed;
                auto *server = new QTcpSocket(this);
                m_links.emplace_back();
                Link *link = &m_links.back();
                link->client = client;
                link->server = server;
                QObject::connect(client, &QTcpSocket::readyRead, this, [link] {
                    const QByteArray data = link->client->readAll();
                    if (link->silent || !link->server)
                        return;
                    if (link->stalledToServer) {
                        link->heldToServer += data;
                        return;
                    }
                    if (link->server->state() == QAbstractSocket::ConnectedState)
                        link->server->write(data);
                    else
                        link->toServer += data;
                });
                QObject::connect(server, &QTcpSocket::connected, this, [link] {
                    if (!link->silent && !link->toServer.isEmpty())
                        link->server->write(link->toServer);
                    link->toServer.clear();
                });
                QObject::connect(server, &QTcpSocket::readyRead, this, [link] {
                    const QByteArray data = link->server->readAll();
                    if (link->stalledToClient) {
                        link->heldToClient += data;
                        return;
                    }
                    if (!link->silent && link->client)
                        link->client->write(data);
                });
                // One side's end ends the other, unless the link is silent:
                // then neither side hears of it.
                QObject::connect(client, &QTcpSocket::disconnected, this, [link] {
                    if (!link->silent && link->server)
                        link->server->disconnectFromHost();
                });
                QObject::connect(server, &QTcpSocket::disconnected, this, [link] {
                    if (!link->silent && link->client)
                        link->client->disconnectFromHost();
                });
                server->connectToHost(QHostAddress::LocalHost, quint16(m_serverPort));
            }
        }

        int m_serverPort;
        const std::atomic<bool> &m_refusing;
        std::atomic<int> &m_passed;
        QTcpServer *m_listener = nullptr;
        std::list<Link> m_links; // a list: the handlers hold pointers to its items
    };

    QThread m_thread;
    Worker *m_worker = nullptr;
    std::atomic<int> m_port{0};
    std::atomic<bool> m_refusing{false};
    std::atomic<int> m_passed{0};
};

} // namespace xmpp_test
