/*
 * Builds, caches and runs the statements behind insert(), which fetches the table's statement,
 * binds the row to it and then runs it.
 */
#include "home/data/datasource/content_row_inserter.h"

#include "core/database/database_errors.h"

#include <QSqlError>
#include <QStringList>

ContentRowInserter::~ContentRowInserter() = default;

// For columns a and b of table t this prepares INSERT INTO "t" ("a", "b") VALUES (?, ?); and the
// marks follow columns(), whose order has to match the field indexes insert() binds by.
QSqlQuery& ContentRowInserter::statementFor(const db::TableInfo& table)
{
    auto& slot = statements_[&table];
    if (slot)
        return *slot;
    QStringList names;
    QStringList marks;
    for (const db::GeneratedColumn* column : table.columns()) {
        names.append(u'"' + column->name() + u'"');
        marks.append(QStringLiteral("?"));
    }
    const QString sql = QStringLiteral("INSERT INTO \"") + table.actualTableName() + QStringLiteral("\" (")
        + names.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") + marks.join(QStringLiteral(", "))
        + QStringLiteral(");");
    auto statement = std::make_unique<QSqlQuery>(database_.connection().database());
    if (!statement->prepare(sql))
        database_.connection().throwError(statement->lastError(), sql);
    slot = std::move(statement);
    return *slot;
}

qint64 ContentRowInserter::run(QSqlQuery& statement, const db::TableInfo& table)
{
    if (!statement.exec()) {
        // Copied first, because finish() can clear the query's last error.
        const QSqlError error = statement.lastError();
        statement.finish();
        database_.connection().throwError(error, QStringLiteral("INSERT INTO \"") + table.actualTableName() + u'"');
    }
    // Read before finish(), which makes the query inactive and the id unavailable.
    const qint64 rowid = statement.lastInsertId().toLongLong();
    statement.finish();
    return rowid;
}
