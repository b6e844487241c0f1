#pragma once

#include <core_kit/core_kit_export.h>

#include <QHash>
#include <QString>
#include <QStringList>

// A host with an optional port, as written in the configuration: "host" or
// "host:port".
struct CORE_KIT_EXPORT HostAddress
{
    QString host;
    int port = 0; // 0: the scheme's default port

    static HostAddress parse(const QString &text);
    QString authority() const; // "host" or "host:port"
    bool operator==(const HostAddress &other) const { return host == other.host && port == other.port; }
};

// The deployment configuration: where the client connects and the keys and
// passwords it presents, read once from "clientConfig.ini" beside the program.
// A missing key falls back to its built-in default. Secret values are never
// logged.
class CORE_KIT_EXPORT ClientConfig
{
public:
    enum class ApiHost { Main, Classroom, Login, Resource };

    static const ClientConfig &instance();
    // Reads the program folder's file again. For tests that write their own.
    static void reloadForTesting();

    explicit ClientConfig(const QString &iniPath);

    // Any known key ("group/name"); an unknown key is a programming error and
    // yields an empty string.
    QString value(const QString &key) const;
    bool isSecret(const QString &key) const;
    static QStringList knownKeys();

    HostAddress apiHost(ApiHost role) const;
    QString apiBaseUrl(ApiHost role) const; // "https://" + authority
    HostAddress resolver() const;           // the HTTP name resolver (plain HTTP)
    HostAddress logCollector() const;       // the error-log collector (plain HTTP)
    QString webHost() const;
    QString mobileWebHost() const;
    QString caBundlePath() const; // empty: the system store alone
    QStringList socialTokenHosts() const;

private:
    QHash<QString, QString> m_values;
};
