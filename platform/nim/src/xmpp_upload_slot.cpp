#include "xmpp_upload_slot.h"

#include <QSslConfiguration>
#include <QStringList>

namespace nim_backend {

std::optional<QNetworkRequest> uploadRequestFor(const QXmppHttpUploadSlotIq &slot, const QString &contentType,
                                                const QList<QSslCertificate> &caCertificates)
{
    if (slot.putUrl().scheme() != QLatin1String("https") || slot.getUrl().scheme() != QLatin1String("https"))
        return std::nullopt;
    QNetworkRequest put(slot.putUrl());
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setCaCertificates(caCertificates);
    put.setSslConfiguration(tls);
    put.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    static const QStringList allowed{QStringLiteral("authorization"), QStringLiteral("cookie"),
                                     QStringLiteral("expires")};
    const QMap<QString, QString> headers = slot.putHeaders();
    for (auto it = headers.cbegin(); it != headers.cend(); ++it) {
        if (allowed.contains(it.key().toLower()))
            put.setRawHeader(it.key().toUtf8(), it.value().toUtf8());
    }
    return put;
}

} // namespace nim_backend
