#pragma once

#include <QHash>
#include <QObject>
#include <QString>

#include <optional>

// Protected storage of the operating system for secrets (the session's access token).
class SecretStore {
public:
    virtual ~SecretStore() = default;
    virtual std::optional<QString> read(const QString& key) const = 0;
    virtual void write(const QString& key, const QString& value) = 0;
    virtual void remove(const QString& key) = 0;
};

// The OS credential store through QtKeychain. Reads are served from memory: the keys the program
// uses are loaded once at start-up, before any window exists. Where no credential store
// exists, secrets live in memory for this run only; they never go to a plain file.
class KeychainSecretStore final : public QObject, public SecretStore {
    Q_OBJECT
public:
    explicit KeychainSecretStore(QString service);

    // Blocks until the keys are read (start-up only).
    void preload(const QStringList& keys);

    std::optional<QString> read(const QString& key) const override;
    void write(const QString& key, const QString& value) override;
    void remove(const QString& key) override;

private:
    void noteUnavailable(const QString& why);

    QString service_;
    QHash<QString, QString> cache_;
    bool available_ = true;
};
