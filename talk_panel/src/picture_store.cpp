#include "picture_store.h"

#include <core_kit/safe_path.h>
#include <widget_kit/desk_top_relevant.h>
#include <widget_kit/network_tls.h>

#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPixmap>
#include <QRegularExpression>
#include <QUrl>

namespace picture_store {

namespace {

QString lastSegment(const QString &url)
{
    QString copy = url;
    return DeskTopRelevant::GetInstance()->GetFilenameAndExt(copy);
}

} // namespace

QString folderOf(const QString &account)
{
    // Inner name first: the account's folder inside the one picture folder.
    return DeskTopRelevant::GetInstance()->CreateDirPath(account, QStringLiteral("pic"));
}

QString storedPicture(const QString &account, const QString &url)
{
    const QString earlierFolder = SafePath::childPath(
        SafePath::childPath(DeskTopRelevant::GetInstance()->GetAppCurrentPath(), account), QStringLiteral("pic"));
    for (const QString &folder : {folderOf(account), earlierFolder}) {
        const QString path = lookupPath(folder, url);
        if (!path.isEmpty() && QFileInfo(path).isFile())
            return path;
    }
    return QString();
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

QString lookupPath(const QString &folder, const QString &url)
{
    if (folder.isEmpty())
        return QString();
    return SafePath::childPath(folder, lastSegment(url));
}

QString targetPath(const QString &folder, const QString &url, const QString &ext)
{
    if (folder.isEmpty())
        return QString();
    const QString segment = lastSegment(url);
    if (segment.isEmpty())
        return QString();
    return SafePath::childPath(folder, segment + acceptedExtension(ext));
}

bool isFetchable(const QString &url)
{
    const QString scheme = QUrl(url).scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

QNetworkReply *fetch(QNetworkAccessManager &manager, const QString &url, int transferTimeoutMs)
{
    if (!isFetchable(url))
        return nullptr;
    QNetworkRequest request{QUrl(url)};
    request.setTransferTimeout(transferTimeoutMs);
    if (QUrl(url).scheme().toLower() == QLatin1String("https")) {
        request.setSslConfiguration(downloadTlsConfiguration());
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/jason"));
    }
    return manager.get(request);
}

bool store(const QByteArray &bytes, const QString &path)
{
    QPixmap picture;
    if (!picture.loadFromData(bytes))
        return false;
    return picture.save(path);
}

} // namespace picture_store
