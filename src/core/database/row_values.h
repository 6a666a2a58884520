#pragma once

#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <utility>

class QSqlRecord;

namespace db {

// The values an insert or update binds, keyed by SQL column name, in declaration order.
class ColumnMap {
public:
    void insert(const QString& sqlName, const QVariant& value);
    bool contains(const QString& sqlName) const;
    // The bound value of a column; an invalid QVariant when the column is not in the map.
    QVariant value(const QString& sqlName) const;
    QStringList names() const;
    bool isEmpty() const { return entries_.isEmpty(); }
    qsizetype size() const { return entries_.size(); }
    const QList<std::pair<QString, QVariant>>& entries() const { return entries_; }

    // Same names with equal values; two NULLs are equal, a NULL equals no value.
    bool operator==(const ColumnMap& other) const;

private:
    QList<std::pair<QString, QVariant>> entries_;
};

size_t qHash(const ColumnMap& columns, size_t seed = 0);

// One result row: the values under their result labels, exactly as the statement named them
// (so "t.server_id" is one label, and "A" and "a" are two).
class SqlRow {
public:
    SqlRow() = default;
    static SqlRow fromRecord(const QSqlRecord& record);

    void insert(const QString& label, const QVariant& value) { values_.insert(label, value); }
    bool contains(const QString& label) const { return values_.contains(label); }
    QVariant value(const QString& label) const { return values_.value(label); }
    QStringList labels() const { return values_.keys(); }

private:
    QHash<QString, QVariant> values_;
};

// A row as JSON, keyed by field name, keeping the declaration order of the fields.
class JsonRow {
public:
    void insert(const QString& key, const QJsonValue& value) { entries_.append({key, value}); }
    QStringList keys() const;
    bool contains(const QString& key) const;
    // The value under a key; Undefined when there is none.
    QJsonValue value(const QString& key) const;
    qsizetype size() const { return entries_.size(); }
    QJsonObject toObject() const;

    bool operator==(const JsonRow& other) const = default;

private:
    QList<std::pair<QString, QJsonValue>> entries_;
};

// The findings of an integrity check, keyed by field name, in declaration order.
class IntegrityReport {
public:
    void add(const QString& fieldName, const QString& finding) { entries_.append({fieldName, finding}); }
    bool isValid() const { return entries_.isEmpty(); }
    QStringList fieldNames() const;
    // The finding of a field; empty when the field passed.
    QString finding(const QString& fieldName) const;
    const QList<std::pair<QString, QString>>& entries() const { return entries_; }
    // Each finding on a line of its own: field name, ": ", finding.
    QString toText() const;

private:
    QList<std::pair<QString, QString>> entries_;
};

} // namespace db
