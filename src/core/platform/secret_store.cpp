#include "core/platform/secret_store.h"

#include "core/platform/log.h"

#include <qt6keychain/keychain.h>

#include <QEventLoop>

KeychainSecretStore::KeychainSecretStore(QString service)
    : service_(std::move(service))
{
}

void KeychainSecretStore::preload(const QStringList& keys)
{
    for (const QString& key : keys) {
        if (!available_)
            return;
        QKeychain::ReadPasswordJob job(service_);
        job.setAutoDelete(false);
        job.setKey(key);
        QEventLoop loop;
        QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
        job.start();
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        if (job.error() == QKeychain::NoError)
            cache_.insert(key, job.textData());
        else if (job.error() != QKeychain::EntryNotFound)
            noteUnavailable(job.errorString());
    }
}

std::optional<QString> KeychainSecretStore::read(const QString& key) const
{
    const auto it = cache_.constFind(key);
    if (it == cache_.constEnd())
        return std::nullopt;
    return *it;
}

void KeychainSecretStore::write(const QString& key, const QString& value)
{
    cache_.insert(key, value);
    if (!available_)
        return;
    auto* job = new QKeychain::WritePasswordJob(service_); // deletes itself when finished
    job->setKey(key);
    job->setTextData(value);
    connect(job, &QKeychain::Job::finished, this, [this, job] {
        if (job->error() != QKeychain::NoError)
            noteUnavailable(job->errorString());
    });
    job->start();
}

void KeychainSecretStore::remove(const QString& key)
{
    cache_.remove(key);
    if (!available_)
        return;
    auto* job = new QKeychain::DeletePasswordJob(service_); // deletes itself when finished
    job->setKey(key);
    job->start();
}

void KeychainSecretStore::noteUnavailable(const QString& why)
{
    if (!available_)
        return;
    available_ = false;
    Log::write(QStringLiteral("No credential store (") + why
        + QStringLiteral("): secrets are kept in memory for this run and not persisted"));
}
