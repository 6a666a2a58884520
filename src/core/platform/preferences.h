#pragma once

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
    // Values that belong together, written as one: a store on disk saves them in one write.
    virtual void setValues(const QList<std::pair<QString, QVariant>>& values);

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

class QSettings;

// QSettings in one INI file.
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

private:
    std::unique_ptr<QSettings> settings_;
};
