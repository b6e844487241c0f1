#include "nim/xmpp_backend.h"

#include "xmpp_session.h"

#include <core_kit/client_config.h>
#include <core_kit/program_folder.h>
#include <journal_core/journal_core.h>

#include <QXmppLogger.h>

#include <QCryptographicHash>
#include <QFile>
#include <QThread>
#include <QUuid>

#include <algorithm>
#include <mutex>

namespace nim_backend {

namespace {

// A keep-alive key's whole number of seconds above 0; anything else leaves
// `fallback`, and the log says so.
int keepAliveSeconds(const ClientConfig &config, const char *key, int fallback)
{
    const QString text = config.value(QLatin1String(key)).trimmed();
    bool ok = false;
    const int seconds = text.toInt(&ok);
    if (ok && seconds > 0)
        return seconds;
    JLOG_WARN("xmpp: {} \"{}\" is no whole number of seconds above 0; {} s taken", key, text.toStdString(), fallback);
    return fallback;
}

// Each ping starts the wait for its answer anew, so a time-out that is not
// shorter than the interval is restarted by the next ping before it runs
// out, and a hung link is never found lost. Such a time-out becomes two
// thirds of the interval, the defaults' own share (20 s of 30): the answer
// still gets most of the interval, and a hung link is found lost within
// less than two intervals. Time-outs are whole seconds, so the interval is
// at least 2 s.
void keepTimeoutBelowInterval(XmppSettings &settings)
{
    if (settings.keepAliveIntervalS < 2) {
        JLOG_WARN("xmpp: a keep-alive ping every {} s leaves no time-out shorter than it; a ping every 2 s with a "
                  "time-out of 1 s taken",
                  settings.keepAliveIntervalS);
        settings.keepAliveIntervalS = 2;
        settings.keepAliveTimeoutS = 1;
        return;
    }
    if (settings.keepAliveTimeoutS < settings.keepAliveIntervalS)
        return;
    const int timeout = std::max(1, settings.keepAliveIntervalS * 2 / 3);
    JLOG_WARN("xmpp: the keep-alive time-out of {} s is not shorter than the ping interval of {} s, so a hung link "
              "would never be found lost; a time-out of {} s taken",
              settings.keepAliveTimeoutS, settings.keepAliveIntervalS, timeout);
    settings.keepAliveTimeoutS = timeout;
}

} // namespace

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
    settings.pictureHosts = config.pictureHosts();
    settings.keepAliveIntervalS = keepAliveSeconds(config, "im/xmppKeepAliveInterval", settings.keepAliveIntervalS);
    settings.keepAliveTimeoutS = keepAliveSeconds(config, "im/xmppKeepAliveTimeout", settings.keepAliveTimeoutS);
    keepTimeoutBelowInterval(settings);
    // Beside the client's other records: the program folder is the user's own.
    settings.recordsPath = ProgramFolder::filePath(QStringLiteral("imRecords.db"));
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
