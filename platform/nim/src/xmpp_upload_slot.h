#pragma once

// The PUT request for an upload slot the server handed out. A slot is used
// only when both its addresses are https; the server's certificate is checked
// against the given authorities; of the headers the slot names, only those a
// slot may set (Authorization, Cookie, Expires) are sent.

#include "nim/nim_backend_export.h"

#include <QXmppHttpUploadIq.h>

#include <QList>
#include <QNetworkRequest>
#include <QSslCertificate>

#include <optional>

namespace nim_backend {

NIM_BACKEND_EXPORT std::optional<QNetworkRequest> uploadRequestFor(const QXmppHttpUploadSlotIq &slot,
                                                                   const QString &contentType,
                                                                   const QList<QSslCertificate> &caCertificates);

} // namespace nim_backend
