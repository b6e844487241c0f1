#pragma once

// The PUT request for an upload slot the server handed out. A slot is used
// only when both its addresses are https; the server's certificate is checked
// against the given authorities; of the headers the slot names, only those a
// slot may set (Authorization, Cookie, Expires) are sent.
//
// A file goes to a partner the way XMPP clients share one: the slot's GET
// address as the message body and as out-of-band data (XEP-0066), so the
// server archives it and any client shows at least a link. What such a
// client shares is taken here as a picture when it is one by its name and
// lies on a host the client trusts: a picture is fetched as soon as its chat
// shows it, so an address anybody may write (plain http, a stranger's own
// server) stays a link the student opens if he wants to.

#include "nim/nim_backend_export.h"

#include <QXmppHttpUploadIq.h>

#include <QList>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QString>
#include <QStringList>

#include <optional>

namespace nim_backend {

NIM_BACKEND_EXPORT std::optional<QNetworkRequest> uploadRequestFor(const QXmppHttpUploadSlotIq &slot,
                                                                   const QString &contentType,
                                                                   const QList<QSslCertificate> &caCertificates);

// A picture shared by address: its address, the file name and the extension
// (without its dot, in lower case) taken from the address's last segment.
struct SharedPicture
{
    QString url;
    QString name;
    QString ext;
};

// The picture a message shares when its body is nothing but the address it
// also carries as out-of-band data, that address is https on one of
// `trustedHosts` (lower case), and its last segment is a safe file name with
// a picture's extension; none for a caption beside the link, another kind of
// file, a name no file may have or an address elsewhere.
NIM_BACKEND_EXPORT std::optional<SharedPicture> sharedPicture(const QString &body, const QString &outOfBandUrl,
                                                              const QStringList &trustedHosts);

struct XmppSettings;
// The hosts pictures are trusted from: the configured ones and the chat
// server's own (where the client connects, its domain, its upload service).
NIM_BACKEND_EXPORT QStringList pictureHostsOf(const XmppSettings &settings);

} // namespace nim_backend
