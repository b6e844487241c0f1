#pragma once

#include <QString>

// The desktop secret store (the Secret Service, through QtKeychain), used
// synchronously: each call waits for the store's answer. The store answers
// asynchronously, so the wait runs a local event loop that leaves user input
// queued. Secrets are filed under the client's service name, keyed by account.
class SecretStore
{
public:
    struct ReadResult
    {
        bool found = false;
        QString secret;
    };

    explicit SecretStore(const QString &service);

    // False when the store refused it or is not there.
    bool write(const QString &key, const QString &secret) const;
    ReadResult read(const QString &key) const;
    // True when the entry is gone (or never was there).
    bool remove(const QString &key) const;

private:
    QString m_service;
};
