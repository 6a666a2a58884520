#pragma once

#include "core/database/column_type.h"
#include "core/database/generated_database.h"

#include <QSqlQuery>
#include <QString>

#include <memory>
#include <unordered_map>

// Inserts companions with one prepared statement per table, kept for the life of the inserter,
// so that a large import binds and runs statements instead of building and preparing one per row.
// A companion with an absent value goes the database's own way (its integrity check refuses it).
// The inserter uses the database's connection and must be destroyed before that connection closes.
class ContentRowInserter {
public:
    explicit ContentRowInserter(db::GeneratedDatabase& database)
        : database_(database)
    {
    }
    ~ContentRowInserter();
    ContentRowInserter(const ContentRowInserter&) = delete;
    ContentRowInserter& operator=(const ContentRowInserter&) = delete;

    // Writes one row and returns its rowid. An SQLite failure throws db::SqliteException.
    template <typename Table>
    qint64 insert(const Table& table, const typename Table::Companion& row)
    {
        bool complete = true;
        row.forEachField([&](std::size_t, const auto& value) { complete = complete && value.has_value(); });
        if (!complete)
            return database_.insert(table, row);
        QSqlQuery& statement = statementFor(table);
        row.forEachField([&](std::size_t index, const auto& value) { statement.bindValue(int(index), db::codec::toSql(*value)); });
        return run(statement, table);
    }

private:
    QSqlQuery& statementFor(const db::TableInfo& table);
    qint64 run(QSqlQuery& statement, const db::TableInfo& table);

    db::GeneratedDatabase& database_;
    std::unordered_map<const db::TableInfo*, std::unique_ptr<QSqlQuery>> statements_;
};
