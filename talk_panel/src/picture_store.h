#pragma once

#include <QString>

#include <optional>

class QByteArray;
class QNetworkAccessManager;
class QNetworkReply;

// Where the pictures of private messages are kept: one folder per account
// inside one picture folder ("<program folder>/pic/<account>/"), each picture
// in a file named by a digest of its whole address and the message's
// extension. Two pictures of one file name (two phones' "IMG_0001.JPG") are
// two files, and a name from outside never becomes a path.
//
// A picture is fetched by itself only over https from a host the client
// trusts (the chat server's, the school's, as the configuration names them),
// at most kMaxBytes of it, and decoded only when it is a png, jpeg, gif or bmp
// of at most kMaxSide pixels a side, a size read before it is decoded.
namespace picture_store {

// A download that stalls this long fails (as the classroom's do).
constexpr int kTransferTimeoutMs = 30000;
constexpr qint64 kMaxBytes = 10 * 1024 * 1024;
constexpr int kMaxSide = 8000;

// The account's picture folder, created when missing; empty when the account
// is no safe folder name.
QString folderOf(const QString &account);

// The file kept from an earlier download of `url` (with the message's
// extension `ext`) for `account`, or empty.
QString storedPicture(const QString &account, const QString &url, const QString &ext);

// The extension a stored picture gets: the message's own when it is a picture
// extension of 1 to 5 letters and digits (".gif" becomes ".png", the picture
// is kept still), else ".png".
QString acceptedExtension(const QString &ext);

// The file `url`'s picture is kept in: a digest of the address with the
// accepted extension. Empty without a folder or an address.
QString targetPath(const QString &folder, const QString &url, const QString &ext);

// Whether `url` is fetched by itself: https, on a trusted host, naming a file.
bool isFetchable(const QString &url);
// A web address not fetched for where it lies (plain http, a host not
// trusted): it stays a link the student may open himself.
bool isLinkOnly(const QString &url);

// A GET with the default TLS checks plus the configured CA bundle, aborted
// when no byte moves for `transferTimeoutMs` or when the answer is (or says
// it will be) larger than kMaxBytes; redirects are not followed. Null for an
// address that is not fetched.
QNetworkReply *fetch(QNetworkAccessManager &manager, const QString &url, int transferTimeoutMs = kTransferTimeoutMs);

// What a finished fetch brought: none after a network failure (worth a
// retry); the bytes of the answer otherwise, empty when it was too large
// (never a picture).
std::optional<QByteArray> downloaded(QNetworkReply *reply);

// Decodes the downloaded bytes and writes the picture to `path` (format from
// its suffix). False when they are no picture of an accepted kind and size,
// or the file cannot be written.
bool store(const QByteArray &bytes, const QString &path);

} // namespace picture_store
