#pragma once

#include "core/database/column_type.h"
#include "core/database/database_connection.h"
#include "core/database/database_errors.h"
#include "core/database/generated_column.h"
#include "core/database/row_values.h"
#include "core/database/table_info.h"

#include <QList>
#include <QString>
#include <QVariantList>

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

namespace db {

// A WHERE clause with its bound values. Built from column descriptions, so names are always
// quoted right and every value is bound, never spliced into the text.
class Condition {
public:
    Condition() = default; // no condition: every row
    static Condition raw(const QString& sql, const QVariantList& values = {});

    bool isEmpty() const { return sql_.isEmpty(); }
    const QString& sql() const { return sql_; }
    const QVariantList& values() const { return values_; }

    Condition operator&&(const Condition& other) const;
    Condition operator||(const Condition& other) const;
    Condition operator!() const;

private:
    QString sql_;
    QVariantList values_;
};

// "table"."column", for conditions and orderings.
QString qualifiedName(const GeneratedColumn& column);

template <typename T>
Condition equals(const GeneratedColumn& column, const T& value)
{
    return Condition::raw(qualifiedName(column) + QStringLiteral(" = ?"), {codec::toSql(value)});
}
// SQL LIKE: % and _ are wildcards, ASCII letters match in any case.
Condition like(const GeneratedColumn& column, const QString& pattern);
Condition isNull(const GeneratedColumn& column);
template <typename T>
Condition isIn(const GeneratedColumn& column, const QList<T>& values)
{
    if (values.isEmpty())
        return Condition::raw(QStringLiteral("0"));
    QStringList marks;
    QVariantList bound;
    for (const T& value : values) {
        marks.append(QStringLiteral("?"));
        bound.append(codec::toSql(value));
    }
    return Condition::raw(qualifiedName(column) + QStringLiteral(" IN (") + marks.join(QStringLiteral(", ")) + u')', bound);
}

struct OrderingTerm {
    const GeneratedColumn* column;
    bool descending = false;
};
inline OrderingTerm ascending(const GeneratedColumn& column) { return {&column, false}; }
inline OrderingTerm descending(const GeneratedColumn& column) { return {&column, true}; }

class GeneratedDatabase;

// What the create and upgrade steps may do to the schema.
class Migrator {
public:
    explicit Migrator(GeneratedDatabase& database)
        : database_(database)
    {
    }
    // Creates every table of the database, in creation order.
    void createAll();
    void createTable(const TableInfo& table);
    // Adds a column; defaultSql (a literal such as 0 or '') fills the rows already there.
    void addColumn(const TableInfo& table, const GeneratedColumn& column, const std::optional<QString>& defaultSql = {});

private:
    GeneratedDatabase& database_;
};

struct MigrationStrategy {
    // A new file (user version 0). When not set, every table is created.
    std::function<void(Migrator&)> onCreate;
    // A file whose user version is below the current one (and not 0). A file of a higher version
    // is refused before anything is written to it.
    std::function<void(Migrator&, int from, int to)> onUpgrade;
    // After the create or upgrade step, before the first statement.
    std::function<void()> beforeOpen;
};

// A database object: its lazy connection, its tables, its schema version and migration, and the
// statements on table objects. One database object is used by one thread.
class GeneratedDatabase {
public:
    explicit GeneratedDatabase(std::unique_ptr<DatabaseConnection> connection);
    virtual ~GeneratedDatabase();
    GeneratedDatabase(const GeneratedDatabase&) = delete;
    GeneratedDatabase& operator=(const GeneratedDatabase&) = delete;

    virtual int schemaVersion() const = 0;
    virtual MigrationStrategy migration() = 0;
    // Every table, in creation order.
    virtual std::vector<const TableInfo*> allSchemaEntities() = 0;

    DatabaseConnection& connection() { return *connection_; }

    // Every row of the table that meets the condition, in the given order (stored order without one).
    template <typename Table>
    std::vector<typename Table::Data> select(const Table& table, const Condition& where = {},
        const std::vector<OrderingTerm>& orderBy = {})
    {
        std::vector<typename Table::Data> rows;
        for (const SqlRow& row : selectRows(table, where, orderBy))
            rows.push_back(table.map(row));
        return rows;
    }

    // Writes the present values of the companion; returns the new rowid. Refused with
    // InvalidDataException, before any statement, when the integrity report has findings.
    template <typename Table, typename Companion>
    qint64 insert(const Table& table, const Companion& companion)
    {
        static_assert(std::is_same_v<typename Companion::Schema, typename Table::Schema>, "companion of another table");
        return insertColumns(table, companion.toColumns(), companion.toString());
    }

    // Sets the present values of the companion on the rows that meet the condition; returns how
    // many rows changed. A companion with no present value runs no statement and changes 0 rows.
    template <typename Table, typename Companion>
    int update(const Table& table, const Companion& companion, const Condition& where = {})
    {
        static_assert(std::is_same_v<typename Companion::Schema, typename Table::Schema>, "companion of another table");
        return updateColumns(table, companion.toColumns(), companion.toString(), where);
    }

    // Deletes the rows that meet the condition (every row without one); returns how many.
    int deleteWhere(const TableInfo& table, const Condition& where = {});

    // Hand-written statements for what the table statements do not cover; values are bound.
    std::vector<SqlRow> customSelect(const QString& sql, const QVariantList& values = {});
    int customStatement(const QString& sql, const QVariantList& values = {});

    // Runs fn in one write transaction: committed when fn returns, rolled back when it throws.
    // A transaction inside another is part of the outer one.
    template <typename Fn>
    decltype(auto) transaction(Fn&& fn)
    {
        TransactionScope scope(*this);
        if constexpr (std::is_void_v<std::invoke_result_t<Fn>>) {
            fn();
            scope.commit();
        } else {
            decltype(auto) result = fn();
            scope.commit();
            return result;
        }
    }

    // PRAGMA user_version of the file.
    int userVersion();

protected:
    std::vector<SqlRow> selectRows(const TableInfo& table, const Condition& where, const std::vector<OrderingTerm>& orderBy);
    qint64 insertColumns(const TableInfo& table, const ColumnMap& values, const QString& insertableText);
    int updateColumns(const TableInfo& table, const ColumnMap& values, const QString& insertableText, const Condition& where);

private:
    class TransactionScope {
    public:
        explicit TransactionScope(GeneratedDatabase& database);
        ~TransactionScope();
        void commit();

    private:
        GeneratedDatabase& database_;
        bool outer_;
        bool done_ = false;
    };

    // Reads the user version and runs the create or upgrade step; run once, when the file opens.
    void runSchemaCheck();
    // Throws NewerSchemaException when the stored version is above ours.
    void refuseNewerSchema(int stored) const;

    std::unique_ptr<DatabaseConnection> connection_;
    int transactionDepth_ = 0;
};

} // namespace db
