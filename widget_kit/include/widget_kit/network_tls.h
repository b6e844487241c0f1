#pragma once

#include <widget_kit/widget_kit_export.h>

#include <QSslConfiguration>

// The TLS settings of the windows' own downloads (avatars, covers, pictures):
// Qt's defaults (peer and host name verified, secure protocols) plus the extra
// CA bundle the deployment configuration names, if any.
WIDGET_KIT_EXPORT QSslConfiguration downloadTlsConfiguration();
