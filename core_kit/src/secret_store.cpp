/*
 * Runs QtKeychain jobs to their end, so that callers get a plain result from an asynchronous
 * store. Each method sets up one job on its own stack, and runToEnd starts it and waits in a local
 * event loop.
 */
#include "secret_store.h"

#include <qt5keychain/keychain.h>

#include <QCoreApplication>
#include <QDebug>
#include <QEventLoop>

namespace {

// Starts the job and waits until it has finished. False when it could not
// run: the store answers through the event loop, which needs an application.
bool runToEnd(QKeychain::Job &job)
{
    if (QCoreApplication::instance() == nullptr)
        return false;
    // The callers own the job as a local variable, so it must not delete itself. Without the
    // fallback, a missing store gives an error instead of a secret saved in plain text.
    job.setAutoDelete(false);
    job.setInsecureFallback(false);
    QEventLoop loop;
    bool finished = false;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    job.start();
    // The job may finish inside start(); quit() would then come before exec(), and the loop would
    // wait for a signal that has already passed.
    if (!finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    return finished;
}

} // namespace

SecretStore::SecretStore(const QString &service)
    : m_service(service)
{}

bool SecretStore::write(const QString &key, const QString &secret) const
{
    QKeychain::WritePasswordJob job(m_service);
    job.setKey(key);
    job.setTextData(secret);
    if (!runToEnd(job) || job.error() != QKeychain::NoError) {
        qDebug() << "secret store: cannot save:" << job.errorString();
        return false;
    }
    return true;
}

SecretStore::ReadResult SecretStore::read(const QString &key) const
{
    QKeychain::ReadPasswordJob job(m_service);
    job.setKey(key);
    if (!runToEnd(job))
        return {};
    if (job.error() != QKeychain::NoError) {
        // A missing entry is an ordinary answer and is not logged; both cases return found as
        // false.
        if (job.error() != QKeychain::EntryNotFound)
            qDebug() << "secret store: cannot read:" << job.errorString();
        return {};
    }
    return {true, job.textData()};
}

bool SecretStore::remove(const QString &key) const
{
    QKeychain::DeletePasswordJob job(m_service);
    job.setKey(key);
    if (!runToEnd(job) || (job.error() != QKeychain::NoError && job.error() != QKeychain::EntryNotFound)) {
        qDebug() << "secret store: cannot delete:" << job.errorString();
        return false;
    }
    return true;
}
