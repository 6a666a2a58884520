#include "core/platform/secret_store.h"

#include "core/platform/log.h"

#include <qt6keychain/keychain.h>

#include <QEventLoop>

#ifndef Q_OS_WIN
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#endif

namespace {

// Whether the desktop's secret service has a default keyring to write into. A service without
// one (gnome-keyring where the login keyring was never made) asks for a new keyring password in a
// window of its own, which takes the keyboard from the learner in the middle of a screen.
bool secretServiceHasDefaultKeyring()
{
#ifdef Q_OS_WIN
    return true;
#else
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return true; // no bus: QtKeychain finds no store and says so itself
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.secrets"),
        QStringLiteral("/org/freedesktop/secrets"), QStringLiteral("org.freedesktop.Secret.Service"),
        QStringLiteral("ReadAlias"));
    call << QStringLiteral("default");
    const QDBusMessage reply = bus.call(call, QDBus::Block, 5000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return true; // not a secret service we can ask: QtKeychain decides
    return reply.arguments().constFirst().value<QDBusObjectPath>().path() != QStringLiteral("/");
#endif
}

} // namespace

KeychainSecretStore::KeychainSecretStore(QString service)
    : service_(std::move(service))
{
}

void KeychainSecretStore::preload(const QStringList& keys)
{
    if (!secretServiceHasDefaultKeyring()) {
        noteUnavailable(QStringLiteral("the secret service has no default keyring"));
        return;
    }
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
