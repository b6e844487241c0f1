#pragma once

#include <QSslConfiguration>
#include <QString>

// What the updater reads from the client's "clientConfig.ini" in the program
// folder (it links no library of the client, so it reads the file itself).
struct UpdaterConfig
{
    bool allowPlainHttp = false; // "update/allowPlainHttp": "true" lets it download over plain http
    QString caBundlePath;        // "tls/caBundle": extra CAs, relative paths inside the program folder
    QString installerUrl;        // "selfPatch/installer": the full installer, opened after a failure

    static UpdaterConfig load(const QString &programFolder);

    // https always; http only when allowed.
    bool isAcceptedUrl(const QString &url) const;
    // The system CAs plus the bundle's; the peer and its name are always checked.
    QSslConfiguration sslConfiguration() const;
};
