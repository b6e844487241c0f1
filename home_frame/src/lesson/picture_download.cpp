/*
 * Prepares picture downloads: it checks an address's scheme, builds the request and derives the
 * cache path. The functions do not call one another, so a caller has to ask isWebAddress before
 * using requestFor, which accepts any scheme.
 */
#include "lesson/picture_download.h"

#include <core_kit/safe_path.h>
#include <widget_kit/desk_top_relevant.h>
#include <widget_kit/network_tls.h>

#include <QUrl>

namespace picture_download {

bool isWebAddress(const QString &url)
{
    const QString scheme = QUrl(url, QUrl::TolerantMode).scheme();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

QNetworkRequest requestFor(const QString &url)
{
    QNetworkRequest request(QUrl(url, QUrl::TolerantMode));
    if (url.startsWith(QLatin1String("https"))) {
        request.setSslConfiguration(downloadTlsConfiguration());
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/jason"));
    }
    return request;
}

QString cacheFilePath(const QString &folderName, const QString &url)
{
    const QString folder = DeskTopRelevant::GetInstance()->CreateDirPath(folderName);
    // Without a folder the result is empty, the same answer as for a refused name.
    if (folder.isEmpty())
        return QString();
    QString address = url;
    return SafePath::childPath(folder, DeskTopRelevant::GetInstance()->GetFilenameAndExt(address));
}

} // namespace picture_download
