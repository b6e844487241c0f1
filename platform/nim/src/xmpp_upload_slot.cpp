/*
 * Prepares the two ends of sharing a picture over HTTP: the upload into a slot, and the
 * recognition of a received message as a picture. Both refuse by returning nothing, so a caller
 * has to test the result before using it. The recognition compares hosts in lower case, the form
 * in which the host list is built here.
 */
#include "xmpp_upload_slot.h"

#include <core_kit/safe_path.h>
#include <nim/xmpp_backend.h>

#include <QFileInfo>
#include <QSslConfiguration>
#include <QStringList>
#include <QUrl>

namespace nim_backend {

std::optional<QNetworkRequest> uploadRequestFor(const QXmppHttpUploadSlotIq &slot, const QString &contentType,
                                                const QList<QSslCertificate> &caCertificates)
{
    if (slot.putUrl().scheme() != QLatin1String("https") || slot.getUrl().scheme() != QLatin1String("https"))
        return std::nullopt;
    QNetworkRequest put(slot.putUrl());
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    // Replaces the default configuration's authorities instead of adding to them, so only the
    // given ones can vouch for the server.
    tls.setCaCertificates(caCertificates);
    put.setSslConfiguration(tls);
    put.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    static const QStringList allowed{QStringLiteral("authorization"), QStringLiteral("cookie"),
                                     QStringLiteral("expires")};
    const QMap<QString, QString> headers = slot.putHeaders();
    for (auto it = headers.cbegin(); it != headers.cend(); ++it) {
        // Header names are case-insensitive, so "Authorization" is matched as "authorization"; the
        // slot's own spelling is what gets sent.
        if (allowed.contains(it.key().toLower()))
            put.setRawHeader(it.key().toUtf8(), it.value().toUtf8());
    }
    return put;
}

std::optional<SharedPicture> sharedPicture(const QString &body, const QString &outOfBandUrl,
                                           const QStringList &trustedHosts)
{
    const QString address = outOfBandUrl.trimmed();
    if (address.isEmpty() || body.trimmed() != address)
        return std::nullopt;
    // Strict mode rejects a malformed address, where the default mode would try to repair it.
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || url.scheme() != QLatin1String("https") ||
        !trustedHosts.contains(url.host().toLower()))
        return std::nullopt;
    // The name becomes a file of the picture folder later: only one the
    // shared path rules accept.
    const QString name = url.fileName(QUrl::FullyDecoded);
    if (!SafePath::isSafeName(name) || name.contains(QLatin1Char('/')))
        return std::nullopt;
    static const QStringList pictures{QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                      QStringLiteral("gif"), QStringLiteral("bmp"), QStringLiteral("webp")};
    const QString ext = QFileInfo(name).suffix().toLower();
    // The base name is what precedes the last dot: "a.b.PNG" gives "a.b" and "png" and passes,
    // while ".png" has an empty one and is refused.
    if (!pictures.contains(ext) || QFileInfo(name).completeBaseName().isEmpty())
        return std::nullopt;
    return SharedPicture{url.toString(QUrl::FullyEncoded), name, ext};
}

QStringList pictureHostsOf(const XmppSettings &settings)
{
    QStringList hosts;
    for (const QString &host :
         settings.pictureHosts + QStringList{settings.host, settings.domain, settings.uploadService}) {
        const QString lower = host.trimmed().toLower();
        // Unset settings add no entry, and a host named twice keeps its first place.
        if (!lower.isEmpty() && !hosts.contains(lower))
            hosts << lower;
    }
    return hosts;
}

} // namespace nim_backend
