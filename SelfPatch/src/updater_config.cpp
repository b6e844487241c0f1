/*
 * Reads the updater's settings once and answers two questions from them: which addresses may be
 * used, and how TLS connections are set up. load fills the struct; isAcceptedUrl then depends on
 * allowPlainHttp and sslConfiguration on caBundlePath.
 */
#include "updater_config.h"

#include "update_log.h"

#include <QDir>
#include <QSettings>
#include <QSslCertificate>
#include <QUrl>

UpdaterConfig UpdaterConfig::load(const QString &programFolder)
{
    QSettings file(QDir(programFolder).filePath(QStringLiteral("clientConfig.ini")), QSettings::IniFormat);
    file.setIniCodec("UTF-8");
    UpdaterConfig config;
    // " True " turns this on, but "1" or "yes" does not: only the word itself counts, after
    // trimming and lowercasing.
    config.allowPlainHttp =
        file.value(QStringLiteral("update/allowPlainHttp"), QStringLiteral("false")).toString().trimmed().toLower() ==
        QLatin1String("true");
    config.caBundlePath = file.value(QStringLiteral("tls/caBundle")).toString();
    // An empty path must stay empty. Joined to the folder it would become the folder's own path,
    // and sslConfiguration would look for a bundle there.
    if (!config.caBundlePath.isEmpty() && QDir::isRelativePath(config.caBundlePath))
        config.caBundlePath = QDir(programFolder).filePath(config.caBundlePath);
    config.installerUrl =
        file.value(
                QStringLiteral("selfPatch/installer"),
                QStringLiteral("https://res.lumora-edu.example/lmlive4.0Student/release/downloadpacket/LUMOSetup.exe"))
            .toString();
    return config;
}

bool UpdaterConfig::isAcceptedUrl(const QString &url) const
{
    // A relative address such as "update.json" has no host and is refused before its scheme is
    // looked at.
    const QUrl address(url);
    if (!address.isValid() || address.host().isEmpty())
        return false;
    const QString scheme = address.scheme().toLower();
    return scheme == QLatin1String("https") || (allowPlainHttp && scheme == QLatin1String("http"));
}

QSslConfiguration UpdaterConfig::sslConfiguration() const
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setPeerVerifyMode(QSslSocket::VerifyPeer);
    configuration.setProtocol(QSsl::SecureProtocols);
    if (!caBundlePath.isEmpty()) {
        // setCaCertificates replaces the whole list, so the system's CAs are added back beside the
        // bundle's. A bundle that yields no certificate is logged and the default CAs stay in use.
        const QList<QSslCertificate> extra = QSslCertificate::fromPath(caBundlePath, QSsl::Pem);
        if (extra.isEmpty())
            ULOG_ERROR("UpdaterConfig no certificate in the CA bundle {}", caBundlePath);
        else
            configuration.setCaCertificates(QSslConfiguration::systemCaCertificates() + extra);
    }
    return configuration;
}
