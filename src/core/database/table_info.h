#pragma once

#include "core/database/column_type.h"
#include "core/database/generated_column.h"
#include "core/database/row_values.h"

#include <QString>

#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace db {

class GeneratedDatabase;

// What every table object offers without knowing its row type: names, columns, key, statements
// and the integrity check. A table object belongs to one database object and one thread.
class TableInfo {
public:
    TableInfo(GeneratedDatabase& database, const char* tableName, const char* dataClassName,
        std::span<const ColumnDecl> columns, KeyKind keyKind);
    virtual ~TableInfo();
    TableInfo(const TableInfo&) = delete;
    TableInfo& operator=(const TableInfo&) = delete;

    GeneratedDatabase& attachedDatabase() const { return database_; }
    // No alias is ever given, so both are the SQL table name.
    const QString& aliasedName() const { return name_; }
    const QString& actualTableName() const { return name_; }
    KeyKind keyKind() const { return keyKind_; }
    // The row class, such as "LessonTableData".
    const char* dataClassName() const { return dataClassName_; }

    std::size_t columnCount() const { return decls_.size(); }
    // The description of a column, made on first use and the same object afterwards.
    const GeneratedColumn& column(std::size_t index) const;
    // A new list of every column in declaration order.
    std::vector<const GeneratedColumn*> columns() const;
    const GeneratedColumn* columnBySqlName(const QString& sqlName) const;
    // Empty for rowid tables; the `id` column for id tables.
    std::vector<const GeneratedColumn*> primaryKey() const;

    // The integrity report of the values an insert (isInserting) or an update would write.
    IntegrityReport validateColumns(const ColumnMap& values, bool isInserting = false) const;

    // "CREATE TABLE IF NOT EXISTS "name" (definitions);"
    QString createTableStatement() const;
    // "ALTER TABLE "name" ADD COLUMN definition;" with an optional DEFAULT clause for old rows.
    QString addColumnStatement(const GeneratedColumn& column, const std::optional<QString>& defaultSql = {}) const;

    // Same table class and name: the table objects of two database objects compare equal.
    bool operator==(const TableInfo& other) const;

private:
    GeneratedDatabase& database_;
    QString name_;
    const char* dataClassName_;
    std::span<const ColumnDecl> decls_;
    KeyKind keyKind_;
    mutable std::vector<std::unique_ptr<GeneratedColumn>> columns_;
};

size_t qHash(const TableInfo& table, size_t seed = 0);

} // namespace db
