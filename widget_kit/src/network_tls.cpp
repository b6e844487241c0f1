/*
 * Builds the TLS settings for downloads from Qt's defaults and, if a path is configured, the
 * certificates of a PEM bundle.
 */
#include "widget_kit/network_tls.h"

#include <core_kit/client_config.h>

#include <QSslCertificate>

QSslConfiguration downloadTlsConfiguration()
{
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    const QString bundle = ClientConfig::instance().caBundlePath();
    if (!bundle.isEmpty()) {
        QList<QSslCertificate> authorities = tls.caCertificates();
        // Extends the default authorities; an unreadable bundle adds none.
        authorities += QSslCertificate::fromPath(bundle, QSsl::Pem);
        tls.setCaCertificates(authorities);
    }
    return tls;
}
