#include "nim/xmpp_backend.h"

#include "xmpp_session.h"

#include <core_kit/client_config.h>

#include <QXmppLogger.h>

#include <QCryptographicHash>
#include <QFile>
#include <QThread>
#include <QUuid>

#include <mutex>

namespace nim_backend {

XmppSettings XmppSettings::fromClientConfig()
{
    const ClientConfig &config = ClientConfig::instance();
    XmppSettings settings;
    settings.domain = config.value(QStringLiteral("im/xmppDomain"));
    settings.host = config.value(QStringLiteral("im/xmppHost"));
    settings.port = config.value(QStringLiteral("im/xmppPort")).toInt();
    settings.mucService = config.value(QStringLiteral("im/xmppMucService"));
    settings.uploadService = config.value(QStringLiteral("im/xmppUploadService"));
    settings.caBundle = config.value(QStringLiteral("tls/caBundle"));
    const int interval = config.value(QStringLiteral("im/xmppKeepAliveInterval")).toInt();
    const int timeout = config.value(QStringLiteral("im/xmppKeepAliveTimeout")).toInt();
    if (interval > 0)
        settings.keepAliveIntervalS = interval;
    if (timeout > 0)
        settings.keepAliveTimeoutS = timeout;
    return settings;
}

struct XmppBackend::Private
{
    XmppSharedState shared;
    QThread thread;
    XmppSession *session = nullptr;
};

XmppBackend::XmppBackend(const XmppSettings &settings)
    : d(std::make_unique<Private>())
{
    // Every QXmppClient takes QXmpp's process-wide logger, which QXmpp makes
    // on first use without a lock and parents to the application: make it
    // here, once, rather than in a race between the clients' threads.
    static std::once_flag loggerMade;
    std::call_once(loggerMade, [] { QXmppLogger::getLogger(); });
    d->thread.setObjectName(QStringLiteral("xmpp"));
    d->session = new XmppSession(settings, &d->shared);
    d->session->moveToThread(&d->thread);
    QObject::connect(&d->thread, &QThread::finished, d->session, &QObject::deleteLater);
    d->thread.start();
    XmppSession *session = d->session;
    QMetaObject::invokeMethod(
        session, [session] { session->start(); }, Qt::QueuedConnection);
}

XmppBackend::~XmppBackend()
{
    d->thread.quit();
    d->thread.wait();
}

void XmppBackend::invoke(Call &call)
{
    const std::string &f = call.function;
    // What callers read at once.
    if (f == "nim_client_init" || f == "nim_chatroom_init") {
        call.ret = true;
        return;
    }
    if (f == "nim_client_get_login_state") {
        call.ret = d->shared.loginState.load();
        return;
    }
    if (f == "nim_chatroom_get_login_state") {
        call.ret = d->shared.roomState(call.argsAs<nim_api::RoomArgs>().room_id);
        return;
    }
    if (f == "nim_tool_get_uuid") {
        call.ret = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
        return;
    }
    if (f == "nim_tool_get_file_md5") {
        QFile file(QString::fromStdString(call.argsAs<nim_api::FilePathArgs>().path));
        QCryptographicHash hash(QCryptographicHash::Md5);
        call.ret =
            file.open(QIODevice::ReadOnly) && hash.addData(&file) ? hash.result().toHex().toStdString() : std::string();
        return;
    }
    const bool loggedIn = d->shared.loginState.load() == nim::kNIMLoginStateLogin;
    if (call.retType && *call.retType == typeid(bool)) {
        // A login is always taken; the rest needs a signed-in client (and a
        // room enter also a valid token).
        bool taken = f == "nim_client_login" || loggedIn;
        if (f == "nim_chatroom_enter")
            taken = loggedIn && !call.argsAs<nim_api::ChatRoomEnterArgs>().request_enter_data.empty();
        call.ret = taken;
        if (!taken)
            return; // refused: never answered (the caller's release runs with the call)
    }
    XmppSession *session = d->session;
    Call copy = call;
    const uint64_t madeAt = ++d->shared.viewOrder;
    QMetaObject::invokeMethod(
        session, [session, copy, madeAt] { session->handle(copy, madeAt); }, Qt::QueuedConnection);
}

} // namespace nim_backend
