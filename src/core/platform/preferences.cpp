#include "core/platform/preferences.h"

#include "core/platform/log.h"
#include "core/platform/regular_file.h"

#include <QFileInfo>
#include <QSettings>
#include <QStringDecoder>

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

void Preferences::setValues(const QList<std::pair<QString, QVariant>>& values)
{
    for (const auto& [key, value] : values)
        setValue(key, value);
}

namespace {

// Whether a value as QSettings writes it ends where it should: a quote it opened is closed on the
// same line (it writes a line break in a value as "\n"). A file cut inside a quoted value reads
// without a complaint, as the part before the cut.
bool quotesClose(QStringView value)
{
    bool quoted = false;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] == u'\\')
            ++i; // the escaped character, a quote among them
        else if (value[i] == u'"')
            quoted = !quoted;
    }
    return !quoted;
}

// What QSettings writes: UTF-8 text of sections, keys with values and comments. QSettings itself
// reads much garbage as nothing without a complaint, and would then write over it. Why the bytes
// are no such text; empty when they are.
QString iniTextProblem(const QByteArray& bytes)
{
    const QString notPreferences = QStringLiteral("it is not a preferences file");
    if (bytes.contains('\0'))
        return notPreferences;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    if (utf8.hasError())
        return notPreferences;
    for (QStringView line : QStringView(text).split(u'\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        if (const qsizetype equals = line.indexOf(u'='); equals >= 0) {
            if (!quotesClose(line.sliced(equals + 1)))
                return QStringLiteral("a quoted value has no end: the file was cut");
            continue;
        }
        if (!(line.startsWith(u'[') && line.endsWith(u']')))
            return notPreferences;
    }
    for (const QChar c : text)
        if (c.category() == QChar::Other_Control && c != u'\n' && c != u'\r' && c != u'\t')
            return notPreferences;
    return {};
}

} // namespace

std::optional<QString> QtPreferences::setAsideIfDamaged(const QString& filePath)
{
    const regular_file::Contents file = regular_file::readWhole(filePath);
    QString damage;
    switch (file.outcome) {
    case regular_file::Contents::Outcome::Absent: return std::nullopt;
    case regular_file::Contents::Outcome::Read:
        if (file.bytes.isEmpty()) {
            damage = QStringLiteral("it is empty");
        } else if (damage = iniTextProblem(file.bytes); damage.isEmpty()) {
            // Read as a regular file just now: QSettings' own reading does not block.
            const QSettings settings(filePath, QSettings::IniFormat);
            if (settings.status() == QSettings::FormatError)
                damage = QStringLiteral("it is not a preferences file");
            else if (settings.status() == QSettings::AccessError)
                damage = QStringLiteral("it cannot be read");
        }
        break;
    default: damage = file.error; break;
    }
    if (damage.isEmpty())
        return std::nullopt;
    const std::optional<QString> aside = regular_file::setAside(filePath);
    if (aside)
        Log::write(QStringLiteral("The preferences file could not be read (") + damage + QStringLiteral("); it was moved aside to ")
            + QFileInfo(*aside).fileName());
    else
        Log::write(QStringLiteral("The preferences file could not be read (") + damage
            + QStringLiteral(") and cannot be moved aside: ") + filePath);
    return aside;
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

// Each sync rewrites the whole file and waits for the disk; a batch pays for that once.
void QtPreferences::setValues(const QList<std::pair<QString, QVariant>>& values)
{
    for (const auto& [key, value] : values)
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
