#pragma once

#include <QSslConfiguration>

// The TLS settings of the widgets' own downloads: Qt's defaults (peer and host
// name verified, secure protocols) plus the extra CA bundle the deployment
// configuration names, if any.
QSslConfiguration downloadTlsConfiguration();
