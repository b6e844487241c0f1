#include "secret_store.h"

#include <qt5keychain/keychain.h>

#include <QDebug>
#include <QEventLoop>

namespace {

// Starts the job and waits until it has finished.
void runToEnd(QKeychain::Job &job)
{
    job.setAutoDelete(false);
    QEventLoop loop;
    bool finished = false;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    job.start();
    if (!finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
}

} // namespace

SecretStore::SecretStore(const QString &service)
    : m_service(service)
{}

bool SecretStore::write(const QString &key, const QString &secret) const
{
    QKeychain::WritePasswordJob job(m_service);
    job.setInsecureFallback(false);
    job.setKey(key);
    job.setTextData(secret);
    runToEnd(job);
    if (job.error() != QKeychain::NoError) {
        qDebug() << "secret store: cannot save:" << job.errorString();
        return false;
    }
    return true;
}

SecretStore::ReadResult SecretStore::read(const QString &key) const
{
    QKeychain::ReadPasswordJob job(m_service);
    job.setInsecureFallback(false);
    job.setKey(key);
    runToEnd(job);
    if (job.error() != QKeychain::NoError) {
        if (job.error() != QKeychain::EntryNotFound)
            qDebug() << "secret store: cannot read:" << job.errorString();
        return {};
    }
    return {true, job.textData()};
}

bool SecretStore::remove(const QString &key) const
{
    QKeychain::DeletePasswordJob job(m_service);
    job.setInsecureFallback(false);
    job.setKey(key);
    runToEnd(job);
    if (job.error() != QKeychain::NoError && job.error() != QKeychain::EntryNotFound) {
        qDebug() << "secret store: cannot delete:" << job.errorString();
        return false;
    }
    return true;
}
