#pragma once

// What the benches share: a partner that writes a backlog to the student.

#include "xmpp_peer.h"

#include <QXmppPingIq.h>

namespace xmpp_test {

// The partner `account`, on this thread: sends the backlog in one go, then a
// ping, whose answer says the server has handled (and archived) all of it.
inline bool writeBacklog(const nim_backend::XmppSettings &settings, const QString &account, const QString &password,
                         int count)
{
    QXmppClient mate;
    const QXmppConfiguration config = plainClientConfig(settings, account, password);
    bool online = false;
    QObject::connect(&mate, &QXmppClient::connected, [&] { online = true; });
    mate.connectToServer(config);
    if (!QTest::qWaitFor([&] { return online; }, 30000))
        return false;
    const QString to = QStringLiteral("student@") + settings.domain;
    for (int i = 0; i < count; ++i) {
        QXmppMessage message(QString(), to, QStringLiteral("backlog %1").arg(i));
        message.setType(QXmppMessage::Chat);
        if (!mate.sendPacket(message))
            return false;
    }
    QXmppPingIq ping;
    ping.setTo(settings.domain);
    bool answered = false;
    QObject::connect(&mate, &QXmppClient::iqReceived, [&](const QXmppIq &iq) { answered |= iq.id() == ping.id(); });
    mate.sendPacket(ping);
    return QTest::qWaitFor([&] { return answered; }, 120000);
}

} // namespace xmpp_test
