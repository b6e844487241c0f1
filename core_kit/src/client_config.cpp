#include "core_kit/client_config.h"

#include "core_kit/program_folder.h"

#include <QDir>
#include <QSettings>

#include <memory>
#include <mutex>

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
    // Video service.
    {"video/appId", "1400000000", true},
    {"video/accountType", "10000", true},
    // The saved login database's user name and password (SQLite ignores
    // both).
    {"loginData/user", "root", false},
    {"loginData/password", "790482", true},
    // Hosts from which a social sign-in page may hand back a token.
    {"social/tokenHosts", "passport.lumora-edu.example", false},
    // IM bridge: which backend answers the IM SDK ("test": the in-process
    // test backend), the dormant fallback proxy's type (6: SOCKS5) and its
    // switch ("false" turns the fallback on).
    {"im/backend", "test", false},
    {"im/proxyType", "6", false},
    {"im/proxyOff", "true", false},
};

const ConfigKey *findKey(const QString &key)
{
    for (const ConfigKey &entry : kKeys) {
        if (key == QLatin1String(entry.key))
            return &entry;
    }
    return nullptr;
}

std::mutex &instanceMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::unique_ptr<ClientConfig> &instanceSlot()
{
    static std::unique_ptr<ClientConfig> slot;
    return slot;
}

QString configFilePath()
{
    return ProgramFolder::filePath(QStringLiteral("clientConfig.ini"));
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
    std::lock_guard<std::mutex> lock(instanceMutex());
    auto &slot = instanceSlot();
    if (!slot)
        slot = std::make_unique<ClientConfig>(configFilePath());
    return *slot;
}

void ClientConfig::reloadForTesting()
{
    std::lock_guard<std::mutex> lock(instanceMutex());
    instanceSlot() = std::make_unique<ClientConfig>(configFilePath());
}

ClientConfig::ClientConfig(const QString &iniPath)
{
    QSettings file(iniPath, QSettings::IniFormat);
    file.setIniCodec("UTF-8");
    for (const ConfigKey &entry : kKeys) {
        const QString key = QLatin1String(entry.key);
        m_values.insert(key, file.value(key, QString::fromUtf8(entry.defaultValue)).toString());
    }
}

QString ClientConfig::value(const QString &key) const
{
    Q_ASSERT_X(findKey(key) != nullptr, "ClientConfig::value", "unknown configuration key");
    return m_values.value(key);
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
    return value(QStringLiteral("social/tokenHosts")).split(QLatin1Char(','), Qt::SkipEmptyParts);
}
