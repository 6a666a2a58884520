#pragma once

#include <QMap>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <optional>
#include <utility>

// The key-value preferences store: strings, integers, doubles and string lists.
class Preferences {
public:
    virtual ~Preferences() = default;

    virtual std::optional<QVariant> value(const QString& key) const = 0;
    virtual void setValue(const QString& key, const QVariant& value) = 0;
    virtual void remove(const QString& key) = 0;
    virtual QStringList keys() const = 0;
    // Values that belong together, written as one: a store on disk saves them in one write. A value
    // that is not valid (QVariant()) removes its key.
    virtual void setValues(const QList<std::pair<QString, QVariant>>& values);

    // Whether every value set so far is in the store for the next run (a store on disk may have
    // been refused; it keeps the values for this run and saves them with its next write).
    virtual bool isSaved() const { return true; }
    // The value the next run reads, whatever this run set since.
    virtual std::optional<QVariant> savedValue(const QString& key) const { return value(key); }

    bool contains(const QString& key) const { return value(key).has_value(); }
    std::optional<QString> getString(const QString& key) const;
    std::optional<int> getInt(const QString& key) const;
    std::optional<double> getDouble(const QString& key) const;
    std::optional<QStringList> getStringList(const QString& key) const;

    void setString(const QString& key, const QString& v) { setValue(key, v); }
    void setInt(const QString& key, int v) { setValue(key, v); }
    void setDouble(const QString& key, double v) { setValue(key, v); }
    void setStringList(const QString& key, const QStringList& v) { setValue(key, v); }
};

// One INI file, in QSettings' format (QSettings reads it). Every change writes the whole file anew
// through CheckedFileWrite: QSettings' own write leaves an empty file on a full disk and says it
// succeeded. A refused write keeps the old file and, for this run, the new values; the learner is
// told, and the next write that gets through saves them too. Safe to use from several threads:
// writes are one at a time, so none undoes another.
class QtPreferences final : public Preferences {
public:
    // To be run before the file is opened as preferences: QSettings would wait for ever on a FIFO
    // in its place and write over a file it cannot read. A file that is not a regular one, cannot
    // be read, is empty (a run always leaves some), is not in QSettings' format or ends inside a
    // quoted value (cut off while it was written) is moved aside
    // (never written over, nothing deleted) and the reason logged; where it went, when it was.
    static std::optional<QString> setAsideIfDamaged(const QString& filePath);

    explicit QtPreferences(const QString& filePath);
    ~QtPreferences() override;

    std::optional<QVariant> value(const QString& key) const override;
    void setValue(const QString& key, const QVariant& value) override;
    void setValues(const QList<std::pair<QString, QVariant>>& values) override;
    void remove(const QString& key) override;
    QStringList keys() const override;
    bool isSaved() const override;
    std::optional<QVariant> savedValue(const QString& key) const override;

    // The file's text for these values, as QSettings writes a new INI file ("a/b" is the key b of
    // the section a).
    static QByteArray iniText(const QMap<QString, QVariant>& values);

private:
    // Takes the values and writes them; the lock is held.
    void save(QMap<QString, QVariant> values);
    static void removeKey(QMap<QString, QVariant>& values, const QString& key);

    QString filePath_;
    mutable QMutex mutex_;
    QMap<QString, QVariant> values_;
    // As the file holds them.
    QMap<QString, QVariant> saved_;
};
