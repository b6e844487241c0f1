#include "picture_store.h"

#include <core_kit/client_config.h>
#include <core_kit/safe_path.h>
#include <widget_kit/desk_top_relevant.h>
#include <widget_kit/network_tls.h>

#include <QBuffer>
#include <QCryptographicHash>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QUrl>

namespace picture_store {

namespace {

// Set on a reply aborted because it grew past the bound: its end is no
// network failure to retry but an answer that is no picture.
constexpr char kTooLarge[] = "pictureTooLarge";

void refuseWhenTooLarge(QNetworkReply *reply, qint64 bytes)
{
    if (bytes <= kMaxBytes || reply->property(kTooLarge).toBool())
        return;
    reply->setProperty(kTooLarge, true);
    reply->abort();
}

bool isTrustedHost(const QUrl &address)
{
    return ClientConfig::instance().pictureHosts().contains(address.host().toLower());
}

} // namespace

QString folderOf(const QString &account)
{
    // Inner name first: the account's folder inside the one picture folder.
    return DeskTopRelevant::GetInstance()->CreateDirPath(account, QStringLiteral("pic"));
}

QString storedPicture(const QString &account, const QString &url, const QString &ext)
{
    const QString path = targetPath(folderOf(account), url, ext);
    return !path.isEmpty() && QFileInfo(path).isFile() ? path : QString();
}

QString acceptedExtension(const QString &ext)
{
    static const QRegularExpression shape(QStringLiteral("^\\.[A-Za-z0-9]{1,5}$"));
    static const QStringList pictures = {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"),
                                         QStringLiteral("bmp"), QStringLiteral("gif"),  QStringLiteral("ppm"),
                                         QStringLiteral("xbm"), QStringLiteral("xpm"),  QStringLiteral("webp")};
    if (!shape.match(ext).hasMatch() || !pictures.contains(ext.mid(1).toLower()))
        return QStringLiteral(".png");
    if (ext.mid(1).toLower() == QLatin1String("gif"))
        return QStringLiteral(".png");
    return ext;
}

QString targetPath(const QString &folder, const QString &url, const QString &ext)
{
    if (folder.isEmpty() || url.isEmpty())
        return QString();
    const QByteArray digest = QCryptographicHash::hash(url.toUtf8(), QCryptographicHash::Sha256).toHex();
    return SafePath::childPath(folder, QString::fromLatin1(digest) + acceptedExtension(ext));
}

bool isFetchable(const QString &url)
{
    const QUrl address(url, QUrl::StrictMode);
    return address.isValid() && address.scheme().toLower() == QLatin1String("https") && !address.fileName().isEmpty() &&
           isTrustedHost(address);
}

bool isLinkOnly(const QString &url)
{
    const QUrl address(url, QUrl::StrictMode);
    const QString scheme = address.scheme().toLower();
    if (!address.isValid() || address.host().isEmpty())
        return false;
    return scheme == QLatin1String("http") || (scheme == QLatin1String("https") && !isTrustedHost(address));
}

QNetworkReply *fetch(QNetworkAccessManager &manager, const QString &url, int transferTimeoutMs)
{
    if (!isFetchable(url))
        return nullptr;
    QNetworkRequest request{QUrl(url)};
    request.setTransferTimeout(transferTimeoutMs);
    // A redirect could lead anywhere: the trusted address answers itself.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setSslConfiguration(downloadTlsConfiguration());
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/jason"));
    QNetworkReply *reply = manager.get(request);
    // Refused as soon as its size is known, not once it was read whole.
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid())
            refuseWhenTooLarge(reply, length.toLongLong());
    });
    // What came is read only at the end, so all of it is still available;
    // readyRead tells every arrival (the progress signal leaves some out,
    // and one left out before a stall would wait for the time-out).
    QObject::connect(reply, &QNetworkReply::readyRead, reply,
                     [reply] { refuseWhenTooLarge(reply, reply->bytesAvailable()); });
    return reply;
}

std::optional<QByteArray> downloaded(QNetworkReply *reply)
{
    if (reply->property(kTooLarge).toBool())
        return QByteArray();
    if (reply->error() != QNetworkReply::NoError)
        return std::nullopt;
    return reply->readAll();
}

bool store(const QByteArray &bytes, const QString &path)
{
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return false;
    // Taken by what the bytes are, not by the name: a page or a drawing
    // (svg, xpm) named ".png" is no picture of a chat.
    static const QList<QByteArray> kinds{"png", "jpeg", "gif", "bmp"};
    const QByteArray kind = QImageReader::imageFormat(&buffer);
    if (!kinds.contains(kind))
        return false;
    QImageReader reader(&buffer, kind);
    reader.setDecideFormatFromContent(false);
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > kMaxSide || size.height() > kMaxSide)
        return false;
    const QImage picture = reader.read();
    return !picture.isNull() && picture.save(path);
}

} // namespace picture_store
