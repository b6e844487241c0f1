#pragma once

#include <core_kit/core_kit_export.h>

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>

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
//
// Safe to read from any thread. The values are held as one immutable set: a
// reload puts a new set in place and never frees one that a running read
// still holds, so request workers may go on reading while a test writes its
// own file. Each call reads one whole set; two calls around a reload may see
// different ones.
class CORE_KIT_EXPORT ClientConfig
{
public:
    enum class ApiHost { Main, Classroom, Login, Resource };

    // The program's configuration. The object stays for the whole process
    // (only its values are replaced), so a reference to it stays valid.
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
    // The hosts a chat picture is fetched from by itself (lower case, without
    // port): the chat server's (its upload service, where it connects, its
    // domain) and the school's own (the web API and web page hosts). A
    // picture elsewhere stays a link the student may open.
    QStringList pictureHosts() const;

private:
    using Values = QHash<QString, QString>;

    static std::shared_ptr<const Values> readFile(const QString &iniPath);
    // The current set, kept alive for the caller even if a reload replaces it.
    std::shared_ptr<const Values> values() const;

    // Read and replaced only through std::atomic_load / std::atomic_store.
    std::shared_ptr<const Values> m_values;
};
