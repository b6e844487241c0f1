#pragma once

#include <QString>

class QByteArray;
class QNetworkAccessManager;
class QNetworkReply;

// Where the pictures of private messages are kept: one folder per account
// inside one picture folder ("<program folder>/pic/<account>/"), file names
// made from the picture's URL and the message's extension. Names from outside
// pass the shared safe-name rules, so whatever a peer sends, files stay inside
// that folder.
namespace picture_store {

// A download that stalls this long fails (as the classroom's do).
constexpr int kTransferTimeoutMs = 30000;

// The account's picture folder, created when missing; empty when the account
// is no safe folder name.
QString folderOf(const QString &account);

// The file kept from an earlier download of `url` for `account`, or empty.
// Pictures stored the earlier way, in "<program folder>/<account>/pic/", are
// found too; that folder is never created.
QString storedPicture(const QString &account, const QString &url);

// The extension a stored picture gets: the message's own when it is a picture
// extension of 1 to 5 letters and digits (".gif" becomes ".png", the picture
// is kept still), else ".png".
QString acceptedExtension(const QString &ext);

// The file looked for before a download: the URL's last segment. Empty when
// that is no safe name.
QString lookupPath(const QString &folder, const QString &url);
// The file a download is stored in: the last segment with the accepted
// extension. Empty when that is no safe name.
QString targetPath(const QString &folder, const QString &url, const QString &ext);

// Only http and https are fetched (in any case).
bool isFetchable(const QString &url);

// A GET with the default TLS checks plus the configured CA bundle, aborted
// when no byte moves for `transferTimeoutMs`; null for an address that is not
// fetched.
QNetworkReply *fetch(QNetworkAccessManager &manager, const QString &url, int transferTimeoutMs = kTransferTimeoutMs);

// Decodes the downloaded bytes and writes the picture to `path` (format from
// its suffix). False when they are no picture or the file cannot be written.
bool store(const QByteArray &bytes, const QString &path);

} // namespace picture_store
