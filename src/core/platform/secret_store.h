#pragma once

#include <QHash>
#include <QObject>
#include <QString>

#include <optional>

class Preferences;
class QDBusConnection;

// Protected storage of the operating system for secrets (the session's access token).
class SecretStore {
public:
    virtual ~SecretStore() = default;
    virtual std::optional<QString> read(const QString& key) const = 0;
    virtual void write(const QString& key, const QString& value) = 0;
    virtual void remove(const QString& key) = 0;
};

// What the desktop's secret service (org.freedesktop.secrets) says of its default keyring. Asked
// without any call that can open a window: a keyring that is missing or locked answers a read or
// a write with a password prompt of its own, which takes the keyboard from the learner.
enum class DefaultKeyring {
    Open, // reads and writes go through without a window
    Missing, // a write would ask for a new keyring's password
    Locked, // a read or a write would ask for its password
    Unclear, // the service names a default keyring but not whether it is locked
    Silent, // the service did not answer in time
    NoService, // no bus, or no secret service on it: QtKeychain looks for another store
};

#ifndef Q_OS_WIN
// Asks the service over the bus; every call together waits at most timeoutMs.
DefaultKeyring askDefaultKeyring(const QDBusConnection& bus, int timeoutMs);
#endif

// The OS credential store through QtKeychain. Reads are served from memory: the keys the program
// uses are loaded once at start-up, before any window exists. Where no credential store
// exists, or using it would open the keyring's own window, secrets live in memory for this run
// only; they never go to a plain file. A secret changed while the keyring was out of use is noted
// (its key, never its value) in the preferences: the keyring's older copy is not read again, only
// overwritten or removed by a later change.
class KeychainSecretStore final : public QObject, public SecretStore {
    Q_OBJECT
public:
    KeychainSecretStore(QString service, Preferences& preferences);

    // Blocks until the keys are read (start-up only).
    void preload(const QStringList& keys);

    std::optional<QString> read(const QString& key) const override;
    void write(const QString& key, const QString& value) override;
    void remove(const QString& key) override;

    // How long the question to the secret service may hold up the start-up or a login.
    static constexpr int keyringQuestionTimeoutMs = 1000;

private:
    // Whether QtKeychain may be used now; says why not once, the first time it may not.
    bool keychainUsable();
    void noteUnavailable(const QString& why);
    bool keyringCopyIsStale(const QString& key) const;
    void setKeyringCopyStale(const QString& key, bool stale);

    QString service_;
    Preferences& preferences_;
    QHash<QString, QString> cache_;
    bool available_ = true;
};
