#pragma once

#include "core/database/column_type.h"

#include <QString>

#include <optional>

namespace db {

// One column as a table declares it: its field name, its SQL name, what it holds.
struct ColumnDecl {
    const char* fieldName;
    const char* sqlName;
    ColumnType type;
    ColumnKind kind;
};

// The description of one column of one table, made by its table object on first use.
class GeneratedColumn {
public:
    GeneratedColumn(const ColumnDecl& decl, const QString& tableName);

    // The SQL column name, used in every statement, by the row reader and by toColumns.
    const QString& name() const { return name_; }
    // The field name, which labels the column in toJson, toString and the integrity report.
    const QString& fieldName() const { return fieldName_; }
    const QString& tableName() const { return tableName_; }
    ColumnType type() const { return type_; }
    bool isNullable() const { return nullable_; }
    bool isAutoIncrementKey() const { return autoIncrementKey_; }
    const std::optional<QString>& constraint() const { return constraint_; }

    // "TEXT", "INTEGER" or "REAL"; booleans and date-times are stored as INTEGER.
    QString sqlType() const;
    // As written into table creation and column addition: "name" TYPE NOT NULL CHECK (...).
    QString definition() const;

    bool operator==(const GeneratedColumn& other) const
    {
        return tableName_ == other.tableName_ && name_ == other.name_;
    }

private:
    QString name_;
    QString fieldName_;
    QString tableName_;
    ColumnType type_;
    bool nullable_;
    bool autoIncrementKey_;
    std::optional<QString> constraint_;
};

size_t qHash(const GeneratedColumn& column, size_t seed = 0);

} // namespace db
