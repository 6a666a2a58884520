#include "core/platform/preferences.h"

#include <QSettings>

std::optional<QString> Preferences::getString(const QString& key) const
{
    const auto v = value(key);
    if (!v)
        return std::nullopt;
    return v->toString();
}

std::optional<int> Preferences::getInt(const QString& key) const
{
    const auto v = value(key);
    if (!v)
        return std::nullopt;
    bool ok = false;
    const int i = v->toInt(&ok);
    return ok ? std::optional<int>(i) : std::nullopt;
}

std::optional<double> Preferences::getDouble(const QString& key) const
{
    const auto v = value(key);
    if (!v)
        return std::nullopt;
    bool ok = false;
    const double d = v->toDouble(&ok);
    return ok ? std::optional<double>(d) : std::nullopt;
}

std::optional<QStringList> Preferences::getStringList(const QString& key) const
{
    const auto v = value(key);
    if (!v)
        return std::nullopt;
    return v->toStringList();
}

QtPreferences::QtPreferences(const QString& filePath)
    : settings_(std::make_unique<QSettings>(filePath, QSettings::IniFormat))
{
}

QtPreferences::~QtPreferences() = default;

std::optional<QVariant> QtPreferences::value(const QString& key) const
{
    if (!settings_->contains(key))
        return std::nullopt;
    return settings_->value(key);
}

void QtPreferences::setValue(const QString& key, const QVariant& value)
{
    settings_->setValue(key, value);
    settings_->sync();
}

void QtPreferences::remove(const QString& key)
{
    settings_->remove(key);
    settings_->sync();
}

QStringList QtPreferences::keys() const
{
    return settings_->allKeys();
}
