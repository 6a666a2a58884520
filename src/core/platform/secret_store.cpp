/*
 * Keeps secrets in a memory cache backed by the system's credential store through QtKeychain.
 * preload() fills the cache and read() looks only there, while write() and remove() change the
 * cache at once and the keyring by a job that finishes later. Before using the keyring each of
 * them goes through keychainUsable(), which outside Windows first asks over D-Bus whether the
 * default keyring is open. Once the keyring is given up, it stays so for the run. Keys whose
 * keyring copy is out of date are listed in the preferences, so that a later run does not load an
 * old value.
 */
#include "core/platform/secret_store.h"

#include "core/platform/log.h"
#include "core/platform/preferences.h"

#include <qt6keychain/keychain.h>

#include <QEventLoop>

#include <algorithm>

#ifndef Q_OS_WIN
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDeadlineTimer>
#endif

#ifndef Q_OS_WIN
// Finds the collection behind the "default" alias, then reads its Locked property. Both calls
// block the calling thread, together for about timeoutMs at most.
DefaultKeyring askDefaultKeyring(const QDBusConnection& bus, int timeoutMs)
{
    if (!bus.isConnected())
        return DefaultKeyring::NoService;
    const QString service = QStringLiteral("org.freedesktop.secrets");
    // One deadline covers both calls: with 500 ms, a first answer after 300 ms leaves 200 ms for
    // the second.
    const QDeadlineTimer deadline(timeoutMs);
    const auto ask = [&](QDBusMessage call) {
        // A spent deadline has 0 ms left, which is raised to 1 so that the call still gets a valid
        // short timeout.
        return bus.call(call, QDBus::Block, std::max(1, static_cast<int>(deadline.remainingTime())));
    };
    // Only timeouts count as silence. Other errors, such as no such service, are sorted by the
    // checks that follow each call.
    const auto silent = [](const QDBusMessage& reply) {
        return reply.type() == QDBusMessage::ErrorMessage
            && (reply.errorName() == QDBusError::errorString(QDBusError::NoReply)
                || reply.errorName() == QDBusError::errorString(QDBusError::Timeout)
                || reply.errorName() == QDBusError::errorString(QDBusError::TimedOut));
    };

    QDBusMessage readAlias = QDBusMessage::createMethodCall(service, QStringLiteral("/org/freedesktop/secrets"),
        QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("ReadAlias"));
    readAlias << QStringLiteral("default");
    const QDBusMessage alias = ask(readAlias);
    if (silent(alias))
        return DefaultKeyring::Silent;
    // No service, or one that has no aliases: not a secret service we can ask.
    if (alias.type() != QDBusMessage::ReplyMessage || alias.arguments().isEmpty())
        return DefaultKeyring::NoService;
    const QString collection = alias.arguments().constFirst().value<QDBusObjectPath>().path();
    // The secret service answers "/" when the alias points to no collection; a value that is not
    // an object path comes out empty.
    if (collection.isEmpty() || collection == QStringLiteral("/"))
        return DefaultKeyring::Missing;

    // A property read never unlocks; Unlock, or reading a locked item, would open the prompt.
    QDBusMessage get = QDBusMessage::createMethodCall(service, collection,
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << QStringLiteral("org.freedesktop.Secret.Collection") << QStringLiteral("Locked");
    const QDBusMessage locked = ask(get);
    if (silent(locked))
        return DefaultKeyring::Silent;
    // A collection exists but its state cannot be read, so this is Unclear and not NoService,
    // which would let the keyring be used.
    if (locked.type() != QDBusMessage::ReplyMessage || locked.arguments().isEmpty())
        return DefaultKeyring::Unclear;
    const QVariant value = locked.arguments().constFirst().value<QDBusVariant>().variant();
    // Without this check, toBool() would turn a missing or odd value into false, and that would
    // pass for an open keyring.
    if (value.typeId() != QMetaType::Bool)
        return DefaultKeyring::Unclear;
    return value.toBool() ? DefaultKeyring::Locked : DefaultKeyring::Open;
}
#endif

namespace {

// The keys whose latest value never reached the keyring.
const QString staleKeyringCopiesKey = QStringLiteral("secrets_stale_in_keyring");

} // namespace

KeychainSecretStore::KeychainSecretStore(QString service, Preferences& preferences)
    : service_(std::move(service))
    , preferences_(preferences)
{
}

// Has to run before read() can return anything from an earlier run. It waits for each key in turn,
// so it takes as long as the keyring needs.
void KeychainSecretStore::preload(const QStringList& keys)
{
    if (!keychainUsable())
        return;
    for (const QString& key : keys) {
        // A failed read in an earlier round has given up the keyring, so the remaining keys are
        // not tried.
        if (!available_)
            return;
        // Another learner's token, or one logged out of, while the program held a newer one.
        if (keyringCopyIsStale(key)) {
            Log::write(QStringLiteral("The keyring's copy of ") + key + QStringLiteral(" is older than the last one: not read"));
            continue;
        }
        QKeychain::ReadPasswordJob job(service_);
        // The job lives on the stack, so it must not delete itself as well.
        job.setAutoDelete(false);
        job.setKey(key);
        QEventLoop loop;
        QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
        job.start();
        // Turns the asynchronous job into a wait. Key presses and clicks are held back meanwhile,
        // so the user cannot act on a half-loaded state.
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        // A missing entry is normal and just leaves the key out of the cache; other errors give up
        // the keyring.
        if (job.error() == QKeychain::NoError)
            cache_.insert(key, job.textData());
        else if (job.error() != QKeychain::EntryNotFound)
            noteUnavailable(job.errorString());
    }
}

// Never touches the keyring, so it cannot block or open a prompt. A key neither preloaded nor
// written gives nullopt.
std::optional<QString> KeychainSecretStore::read(const QString& key) const
{
    const auto it = cache_.constFind(key);
    if (it == cache_.constEnd())
        return std::nullopt;
    return *it;
}

void KeychainSecretStore::write(const QString& key, const QString& value)
{
    // Cached first, so read() returns the new value at once, whatever becomes of the keyring.
    cache_.insert(key, value);
    if (!keychainUsable()) {
        // The keyring may still hold an earlier value; the mark stops a later preload() from
        // bringing it back.
        setKeyringCopyStale(key, true);
        return;
    }
    auto* job = new QKeychain::WritePasswordJob(service_); // deletes itself when finished
    job->setKey(key);
    job->setTextData(value);
    connect(job, &QKeychain::Job::finished, this, [this, job, key] {
        const bool written = job->error() == QKeychain::NoError;
        // Success clears an earlier mark, since the keyring now holds the value; failure sets it.
        setKeyringCopyStale(key, !written);
        if (!written)
            noteUnavailable(job->errorString());
    });
    job->start();
}

void KeychainSecretStore::remove(const QString& key)
{
    cache_.remove(key);
    if (!keychainUsable()) {
        // Without the mark, a secret removed now could return from the keyring in the next run.
        setKeyringCopyStale(key, true);
        return;
    }
    auto* job = new QKeychain::DeletePasswordJob(service_); // deletes itself when finished
    job->setKey(key);
    connect(job, &QKeychain::Job::finished, this, [this, job, key] {
        // An entry that was not there is as good as deleted. Other errors mark the copy stale but
        // do not give up the keyring.
        setKeyringCopyStale(key, job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound);
    });
    job->start();
}

// A false result also means that available_ is now false, so callers need only handle their own
// key.
bool KeychainSecretStore::keychainUsable()
{
    if (!available_)
        return false;
#ifndef Q_OS_WIN
    // Asked before every use, not once: a keyring can be locked while the program runs. Once
    // the keyring is out of use it stays so for the run, so that a token kept in memory is never
    // mixed with an older one the keyring holds.
    switch (askDefaultKeyring(QDBusConnection::sessionBus(), keyringQuestionTimeoutMs)) {
    case DefaultKeyring::Open:
    // No service answered the question, so the QtKeychain job is left to try, and its own error
    // shows whether it can store anything.
    case DefaultKeyring::NoService:
        return true;
    case DefaultKeyring::Missing:
        noteUnavailable(QStringLiteral("the secret service has no default keyring"));
        return false;
    case DefaultKeyring::Locked:
        noteUnavailable(QStringLiteral("the default keyring is locked"));
        return false;
    case DefaultKeyring::Unclear:
        noteUnavailable(QStringLiteral("the secret service does not say whether its default keyring is locked"));
        return false;
    case DefaultKeyring::Silent:
        noteUnavailable(QStringLiteral("the secret service did not answer"));
        return false;
    }
#endif
    return true;
}

// No list in the preferences means no stale copies.
bool KeychainSecretStore::keyringCopyIsStale(const QString& key) const
{
    return preferences_.getStringList(staleKeyringCopiesKey).value_or(QStringList()).contains(key);
}

void KeychainSecretStore::setKeyringCopyStale(const QString& key, bool stale)
{
    QStringList keys = preferences_.getStringList(staleKeyringCopiesKey).value_or(QStringList());
    // Nothing is written when the mark is already right, which also keeps a key from being listed
    // twice.
    if (keys.contains(key) == stale)
        return;
    if (stale)
        keys.append(key);
    else
        keys.removeAll(key);
    // The last key to be cleared takes the whole entry with it, so no empty list stays behind.
    if (keys.isEmpty())
        preferences_.remove(staleKeyringCopiesKey);
    else
        preferences_.setStringList(staleKeyringCopiesKey, keys);
}

void KeychainSecretStore::noteUnavailable(const QString& why)
{
    // Only the first reason is logged; later failures in the same run change nothing.
    if (!available_)
        return;
    available_ = false;
    Log::write(QStringLiteral("No credential store (") + why
        + QStringLiteral("): secrets are kept in memory for this run and not persisted"));
}
