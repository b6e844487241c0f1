#include "core_kit/client_config.h"

#include "core_kit/program_folder.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTextStream>

#include <memory>

namespace {

struct ConfigKey
{
    const char *key;
    const char *defaultValue;
    bool secret;
};

// Every key the client reads, with its built-in default. Hosts may carry a
// port ("host:port"). Keys and passwords that peers expect keep the fixed value
// the service issued as their default.
constexpr ConfigKey kKeys[] = {
    // Web API hosts (HTTPS).
    {"api/main", "api.lumora-edu.example", false},
    {"api/classroom", "live.lumora-edu.example", false},
    {"api/login", "passport.lumora-edu.example", false},
    {"api/resource", "res.lumora-edu.example", false},
    // The HTTP name resolver (an IPv4 address, plain HTTP) and the error-log
    // collector (plain HTTP).
    {"net/resolver", "203.0.113.53", false},
    {"net/logCollector", "log.lumora-edu.example", false},
    // The school's web pages.
    {"web/main", "www.lumora-edu.example", false},
    {"web/mobile", "m.lumora-edu.example", false},
    // Share services.
    {"share/qq", "connect.qq.example", false},
    {"share/qrcode", "qr.lumora-edu.example", false},
    {"share/weibo", "service.weibo.example", false},
    {"share/qzone", "sns.qzone.example", false},
    {"share/douban", "www.douban.example", false},
    // Published documents.
    {"update/document", "https://res.lumora-edu.example/update/pc/update.json", false},
    {"update/skinIndex", "https://res.lumora-edu.example/update/pc/skin.json", false},
    {"update/installer", "https://www.lumora-edu.example/download", false},
    {"update/allowPlainHttp", "false", false}, // "true" lets the update check use plain http
    // Extra CA bundle added to the system store (empty: none).
    {"tls/caBundle", "", false},
    // IM service.
    {"im/appKey", "3d1e6a20c58f7b9e2a4d0c6e8f13b572", true},
    {"im/dbKey", "QuillaBorn", true},
    {"im/appDataFolder", "LumoraEdu", false},
    {"im/defaultPassword", "790482", true},
    {"im/chatPasswordPrefix", "LUMORAEDUX", true},
    {"im/proxyHost", "proxy.lumora-edu.example", false},
    {"im/proxyPort", "1080", false},
    {"im/proxyUser", "pobrelk", true},
    {"im/proxyPassword", "qwvnrtplmxk.zzq", true},
    // Video service: the application id and account type the service issued
    // to the school have no built-in value; without them video stays off.
    {"video/appId", "", true},
    {"video/accountType", "", true},
    // The saved login database's user name and password (SQLite ignores
    // both).
    {"loginData/user", "root", false},
    {"loginData/password", "790482", true},
    // Hosts from which a social sign-in page may hand back a token.
    {"social/tokenHosts", "passport.lumora-edu.example", false},
    // Live video: which backend of the video SDK layer runs ("test" or
    // "gstreamer"); for "gstreamer" the stream addresses ("{room}" stands for
    // the room id) and where sound comes from and goes to ("device", or
    // "test" / "none" on machines without sound devices).
    {"video/backend", "test", false},
    {"video/playUrl", "rtsp://127.0.0.1:8554/room/{room}/teacher", false},
    {"video/publishUrl", "rtsp://127.0.0.1:8554/room/{room}/student", false},
    {"video/micSource", "device", false},
    {"video/speakerSink", "device", false},
    // Home window: the mobile app's QR picture under the lesson page's app
    // icon (https).
    {"home/appQrCode", "https://res.lumora-edu.example/lmlive4.0/22222.png", false},
    // IM bridge: which backend answers the IM SDK ("test": the in-process
    // test backend), the dormant fallback proxy's type (6: SOCKS5) and its
    // switch ("false" turns the fallback on).
    {"im/backend", "test", false},
    {"im/proxyType", "6", false},
    {"im/proxyOff", "true", false},
    // Classroom: the teaching-supervision hotline shown under the video when
    // the main program gives none.
    {"classroom/supervisionPhone", "400-000-0000", false},
    // The updater program (it reads the file itself): the full installer it
    // opens after a failed update.
    {"selfPatch/installer", "https://res.lumora-edu.example/lmlive4.0Student/release/downloadpacket/LUMOSetup.exe",
     false},
    // IM over XMPP ("im/backend" = "xmpp"): the accounts' domain, where to
    // connect (empty host: the domain; STARTTLS on the client port, checked
    // with the system CAs plus "tls/caBundle"), the chat-room and upload
    // services.
    {"im/xmppDomain", "im.lumora-edu.example", false},
    {"im/xmppHost", "", false},
    {"im/xmppPort", "5222", false},
    {"im/xmppMucService", "conference.im.lumora-edu.example", false},
    {"im/xmppUploadService", "upload.im.lumora-edu.example", false},
    // How often the XMPP link is tested with a ping, and how long an answer
    // may take before the link counts as lost (seconds; the shorter).
    {"im/xmppKeepAliveInterval", "30", false},
    {"im/xmppKeepAliveTimeout", "20", false},
    // Home window: the customer-service chat opened from the settings window
    // (its web host, and the school's service account number).
    {"home/serviceChatHost", "service.lumora-edu.example", false},
    {"home/serviceAccount", "800000000", false},
    // Sign-in: which backend answers the embedded web engine of the social
    // sign-in page ("webengine": Qt WebEngine, "test": the scriptable test
    // backend), and the customer hotline shown on the account binding page.
    {"wke/backend", "webengine", false},
    {"login/hotline", "400-000-0000", false},
};

const ConfigKey *findKey(const QString &key)
{
    for (const ConfigKey &entry : kKeys) {
        if (key == QLatin1String(entry.key))
            return &entry;
    }
    return nullptr;
}

QString configFilePath()
{
    return ProgramFolder::filePath(QStringLiteral("clientConfig.ini"));
}

// Never destroyed: a thread still running while the process exits may read it.
ClientConfig &programConfig()
{
    static ClientConfig *const config = new ClientConfig(configFilePath());
    return *config;
}

// The text after '=' of every "group/name" line of an INI file, as written
// (trimmed). QSettings reads an unquoted value holding a comma as a list and
// drops the user's text; this is what such values are read from instead.
QHash<QString, QString> rawIniLines(const QString &iniPath)
{
    QHash<QString, QString> lines;
    QFile file(iniPath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return lines;
    QTextStream stream(&file);
    stream.setCodec("UTF-8");
    QString section;
    while (!stream.atEnd()) {
        const QString line = stream.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            section = line.mid(1, line.size() - 2).trimmed();
            continue;
        }
        const int equals = line.indexOf(QLatin1Char('='));
        if (equals <= 0)
            continue;
        const QString key = section + QLatin1Char('/') + line.left(equals).trimmed();
        lines.insert(key, line.mid(equals + 1).trimmed());
    }
    return lines;
}

} // namespace

HostAddress HostAddress::parse(const QString &text)
{
    HostAddress address;
    const QString trimmed = text.trimmed();
    const int colon = trimmed.lastIndexOf(QLatin1Char(':'));
    if (colon > 0) {
        bool ok = false;
        const int port = trimmed.mid(colon + 1).toInt(&ok);
        if (ok && port > 0 && port < 65536) {
            address.host = trimmed.left(colon);
            address.port = port;
            return address;
        }
    }
    address.host = trimmed;
    return address;
}

QString HostAddress::authority() const
{
    return port > 0 ? QStringLiteral("%1:%2").arg(host).arg(port) : host;
}

const ClientConfig &ClientConfig::instance()
{
    return programConfig();
}

void ClientConfig::reloadForTesting()
{
    // Only the values change hands; a reader that took the old set keeps it
    // until its read ends.
    std::atomic_store(&programConfig().m_values, readFile(configFilePath()));
}

ClientConfig::ClientConfig(const QString &iniPath)
    : m_values(readFile(iniPath))
{}

std::shared_ptr<const ClientConfig::Values> ClientConfig::readFile(const QString &iniPath)
{
    auto values = std::make_shared<Values>();
    QSettings file(iniPath, QSettings::IniFormat);
    file.setIniCodec("UTF-8");
    QHash<QString, QString> rawLines;
    bool rawLinesRead = false;
    for (const ConfigKey &entry : kKeys) {
        const QString key = QLatin1String(entry.key);
        const QVariant read = file.value(key, QString::fromUtf8(entry.defaultValue));
        if (read.type() != QVariant::StringList) {
            values->insert(key, read.toString());
            continue;
        }
        // "a.example, b.example" came back as a list: keep the text as written.
        if (!rawLinesRead) {
            rawLines = rawIniLines(iniPath);
            rawLinesRead = true;
        }
        values->insert(key, rawLines.value(key, read.toStringList().join(QLatin1Char(','))));
    }
    return values;
}

std::shared_ptr<const ClientConfig::Values> ClientConfig::values() const
{
    return std::atomic_load(&m_values);
}

QString ClientConfig::value(const QString &key) const
{
    Q_ASSERT_X(findKey(key) != nullptr, "ClientConfig::value", "unknown configuration key");
    return values()->value(key);
}

bool ClientConfig::isSecret(const QString &key) const
{
    const ConfigKey *entry = findKey(key);
    return entry != nullptr && entry->secret;
}

QStringList ClientConfig::knownKeys()
{
    QStringList keys;
    for (const ConfigKey &entry : kKeys)
        keys << QLatin1String(entry.key);
    return keys;
}

HostAddress ClientConfig::apiHost(ApiHost role) const
{
    switch (role) {
    case ApiHost::Main:
        return HostAddress::parse(value(QStringLiteral("api/main")));
    case ApiHost::Classroom:
        return HostAddress::parse(value(QStringLiteral("api/classroom")));
    case ApiHost::Login:
        return HostAddress::parse(value(QStringLiteral("api/login")));
    case ApiHost::Resource:
        return HostAddress::parse(value(QStringLiteral("api/resource")));
    }
    return {};
}

QString ClientConfig::apiBaseUrl(ApiHost role) const
{
    return QStringLiteral("https://") + apiHost(role).authority();
}

HostAddress ClientConfig::resolver() const
{
    return HostAddress::parse(value(QStringLiteral("net/resolver")));
}

HostAddress ClientConfig::logCollector() const
{
    return HostAddress::parse(value(QStringLiteral("net/logCollector")));
}

QString ClientConfig::webHost() const
{
    return value(QStringLiteral("web/main"));
}

QString ClientConfig::mobileWebHost() const
{
    return value(QStringLiteral("web/mobile"));
}

QString ClientConfig::caBundlePath() const
{
    const QString path = value(QStringLiteral("tls/caBundle"));
    if (path.isEmpty() || QDir::isAbsolutePath(path))
        return path;
    return ProgramFolder::filePath(path);
}

QStringList ClientConfig::socialTokenHosts() const
{
    QStringList hosts;
    for (const QString &host : value(QStringLiteral("social/tokenHosts")).split(QLatin1Char(','))) {
        if (!host.trimmed().isEmpty())
            hosts << host.trimmed();
    }
    return hosts;
}

QStringList ClientConfig::pictureHosts() const
{
    QStringList hosts;
    for (const char *key : {"im/xmppUploadService", "im/xmppHost", "im/xmppDomain", "api/main", "api/classroom",
                            "api/login", "api/resource", "web/main", "web/mobile"}) {
        const QString host = HostAddress::parse(value(QLatin1String(key))).host.trimmed().toLower();
        if (!host.isEmpty() && !hosts.contains(host))
            hosts << host;
    }
    return hosts;
}
