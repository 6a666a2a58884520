/*
 * Holds the values that pass between typed rows, SQL statements and JSON, plus the findings of an
 * integrity check. ColumnMap, JsonRow and IntegrityReport keep their entries in a list in
 * insertion order and search it from the front, while SqlRow uses a hash and has no order.
 * ColumnMap alone replaces an entry on a repeated name; the other two lists append.
 */
#include "core/database/row_values.h"

#include <QSqlField>
#include <QSqlRecord>

namespace db {

// A repeated name takes the new value but keeps its first position, so names stay unique and the
// order stable.
void ColumnMap::insert(const QString& sqlName, const QVariant& value)
{
    for (auto& entry : entries_) {
        if (entry.first == sqlName) {
            entry.second = value;
            return;
        }
    }
    entries_.append({sqlName, value});
}

bool ColumnMap::contains(const QString& sqlName) const
{
    for (const auto& entry : entries_) {
        if (entry.first == sqlName)
            return true;
    }
    return false;
}

// A missing column and a stored NULL both give a null QVariant; contains tells them apart.
QVariant ColumnMap::value(const QString& sqlName) const
{
    for (const auto& entry : entries_) {
        if (entry.first == sqlName)
            return entry.second;
    }
    return {};
}

QStringList ColumnMap::names() const
{
    QStringList names;
    names.reserve(entries_.size());
    for (const auto& entry : entries_)
        names.append(entry.first);
    return names;
}

// Compares position by position, so the same pairs inserted in a different order are not equal.
bool ColumnMap::operator==(const ColumnMap& other) const
{
    if (entries_.size() != other.entries_.size())
        return false;
    for (qsizetype i = 0; i < entries_.size(); ++i) {
        const auto& [name, value] = entries_.at(i);
        const auto& [otherName, otherValue] = other.entries_.at(i);
        if (name != otherName || value.isNull() != otherValue.isNull())
            return false;
        // Two nulls skip this comparison, because null QVariants of different types need not
        // compare equal.
        if (!value.isNull() && value != otherValue)
            return false;
    }
    return true;
}

size_t qHash(const ColumnMap& columns, size_t seed)
{
    size_t hash = seed;
    for (const auto& [name, value] : columns.entries()) {
        hash = ::qHash(name, hash);
        // Nulls of any type hash as the same number, since operator== treats them as equal.
        hash = value.isNull() ? ::qHash(qint64(0), hash) : ::qHash(value.toString(), hash);
    }
    return hash;
}

// If two result columns share a name, the later one replaces the earlier under that label.
SqlRow SqlRow::fromRecord(const QSqlRecord& record)
{
    SqlRow row;
    for (int i = 0; i < record.count(); ++i)
        row.insert(record.fieldName(i), record.value(i));
    return row;
}

QStringList JsonRow::keys() const
{
    QStringList keys;
    keys.reserve(entries_.size());
    for (const auto& entry : entries_)
        keys.append(entry.first);
    return keys;
}

bool JsonRow::contains(const QString& key) const
{
    for (const auto& entry : entries_) {
        if (entry.first == key)
            return true;
    }
    return false;
}

QJsonValue JsonRow::value(const QString& key) const
{
    for (const auto& entry : entries_) {
        if (entry.first == key)
            return entry.second;
    }
    return QJsonValue(QJsonValue::Undefined);
}

// QJsonObject sorts its members by key, so the declaration order is not kept in the result.
QJsonObject JsonRow::toObject() const
{
    QJsonObject object;
    for (const auto& [key, value] : entries_)
        object.insert(key, value);
    return object;
}

QStringList IntegrityReport::fieldNames() const
{
    QStringList names;
    for (const auto& entry : entries_)
        names.append(entry.first);
    return names;
}

QString IntegrityReport::finding(const QString& fieldName) const
{
    for (const auto& entry : entries_) {
        if (entry.first == fieldName)
            return entry.second;
    }
    return {};
}

// A report without findings gives an empty string, and the last line has no line break after it.
QString IntegrityReport::toText() const
{
    QStringList lines;
    for (const auto& [field, finding] : entries_)
        lines.append(field + QStringLiteral(": ") + finding);
    return lines.join(u'\n');
}

} // namespace db
