#pragma once

#include <QNetworkRequest>
#include <QString>

// What the home window's own picture downloads (covers, avatars) share: only
// http and https are fetched, TLS is verified with Qt's defaults plus the
// deployment's extra CA bundle, and a file name taken from an address becomes
// a path only when it stays inside its cache folder.
namespace picture_download {

bool isWebAddress(const QString &url);

// A GET request for the address. Secure addresses carry the verified TLS
// settings and the Content-Type header the picture servers have always been
// sent.
QNetworkRequest requestFor(const QString &url);

// "<program folder>/<folderName>/<last segment of url>", the folder created
// when missing; empty when that name is unsafe (empty, ".", "..", a
// backslash, ...).
QString cacheFilePath(const QString &folderName, const QString &url);

} // namespace picture_download
