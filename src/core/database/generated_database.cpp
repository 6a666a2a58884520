/*
 * Builds the SQL for table objects, runs it over one owned connection, and brings the file's
 * schema to the program's version. The constructor hands the connection two hooks: one refuses a
 * newer file, the other creates or upgrades the tables. Row statements carry their values apart
 * from their text, so the values must stay in the order of the ? marks. Transactions nest by a
 * shared depth count, where the outermost scope alone begins, commits or rolls back.
 */
#include "core/database/generated_database.h"

#include <QStringList>

namespace db {

namespace {

QString quoted(const QString& name)
{
    return u'"' + name + u'"';
}

QString whereClause(const Condition& where)
{
    return where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where.sql();
}

} // namespace

Condition Condition::raw(const QString& sql, const QVariantList& values)
{
    Condition condition;
    condition.sql_ = sql;
    condition.values_ = values;
    return condition;
}

Condition Condition::operator&&(const Condition& other) const
{
    // An empty condition means every row, so AND with it leaves the other side as it is. The
    // parentheses below keep an OR inside one side together: (a OR b) AND (c), not a OR (b AND c).
    if (isEmpty())
        return other;
    if (other.isEmpty())
        return *this;
    return raw(u'(' + sql_ + QStringLiteral(") AND (") + other.sql_ + u')', values_ + other.values_);
}

Condition Condition::operator||(const Condition& other) const
{
    // Every row OR anything is still every row, so one empty side makes the result empty and drops
    // the other side's values along with its text.
    if (isEmpty() || other.isEmpty())
        return {};
    return raw(u'(' + sql_ + QStringLiteral(") OR (") + other.sql_ + u')', values_ + other.values_);
}

Condition Condition::operator!() const
{
    // Negating "every row" must match none: the empty condition becomes NOT (1), while empty text
    // would leave out the WHERE and match all rows.
    return raw(QStringLiteral("NOT (") + (isEmpty() ? QStringLiteral("1") : sql_) + u')', values_);
}

QString qualifiedName(const GeneratedColumn& column)
{
    return quoted(column.tableName()) + u'.' + quoted(column.name());
}

Condition like(const GeneratedColumn& column, const QString& pattern)
{
    return Condition::raw(qualifiedName(column) + QStringLiteral(" LIKE ?"), {codec::toSql(pattern)});
}

Condition isNull(const GeneratedColumn& column)
{
    return Condition::raw(qualifiedName(column) + QStringLiteral(" IS NULL"));
}

void Migrator::createAll()
{
    for (const TableInfo* table : database_.allSchemaEntities())
        createTable(*table);
}

void Migrator::createTable(const TableInfo& table)
{
    database_.customStatement(table.createTableStatement());
}

void Migrator::addColumn(const TableInfo& table, const GeneratedColumn& column, const std::optional<QString>& defaultSql)
{
    database_.customStatement(table.addColumnStatement(column, defaultSql));
}

GeneratedDatabase::GeneratedDatabase(std::unique_ptr<DatabaseConnection> connection)
    : connection_(std::move(connection))
{
    // Both hooks reach the pure virtual schemaVersion(), so neither may run before the derived
    // object is constructed. Capturing this holds because the database can be neither copied nor
    // moved.
    connection_->setAdmissionCheck([this] { refuseNewerSchema(userVersion()); });
    connection_->setSetupStep([this] { runSchemaCheck(); });
}

GeneratedDatabase::~GeneratedDatabase() = default;

int GeneratedDatabase::userVersion()
{
    const std::vector<SqlRow> rows = connection_->select(QStringLiteral("PRAGMA user_version;"));
    return rows.empty() ? 0 : rows.front().value(QStringLiteral("user_version")).toInt();
}

void GeneratedDatabase::runSchemaCheck()
{
    const int target = schemaVersion();
    // A file at the current version is only read: it is left exactly as it is.
    if (userVersion() != target) {
        // The tables and the version number change in one transaction: a step that throws leaves
        // the old version in the file, so the step is due again at the next opening.
        transaction([&] {
            // Read again under the write lock: another connection may have just done the work.
            const int stored = userVersion();
            // This leaves the lambda, not the method, so beforeOpen below still runs.
            if (stored == target)
                return;
            refuseNewerSchema(stored);
            MigrationStrategy strategy = migration();
            Migrator migrator(*this);
            if (stored == 0) {
                if (strategy.onCreate)
                    strategy.onCreate(migrator);
                else
                    migrator.createAll();
            } else if (strategy.onUpgrade) {
                strategy.onUpgrade(migrator, stored, target);
            }
            // Our own constant; PRAGMA takes no bound values.
            customStatement(QStringLiteral("PRAGMA user_version = %1;").arg(target));
        });
    }
    if (MigrationStrategy strategy = migration(); strategy.beforeOpen)
        strategy.beforeOpen();
}

void GeneratedDatabase::refuseNewerSchema(int stored) const
{
    // Its tables may mean something this program does not know, and writing our version over its
    // own would hide that from the newer program.
    if (stored > schemaVersion()) {
        // The path is filled in last, since a % marker inside it would otherwise be replaced by a
        // later arg().
        throw NewerSchemaException(QStringLiteral("The database file has schema version %1, newer than this program's %2; "
                                                  "it is left as it is: %3")
                                       .arg(stored)
                                       .arg(schemaVersion())
                                       .arg(connection_->filePath()));
    }
}

std::vector<SqlRow> GeneratedDatabase::selectRows(const TableInfo& table, const Condition& where,
    const std::vector<OrderingTerm>& orderBy)
{
    QString sql = QStringLiteral("SELECT * FROM ") + quoted(table.actualTableName()) + whereClause(where);
    if (!orderBy.empty()) {
        QStringList terms;
        for (const OrderingTerm& term : orderBy)
            terms.append(qualifiedName(*term.column) + (term.descending ? QStringLiteral(" DESC") : QStringLiteral(" ASC")));
        sql += QStringLiteral(" ORDER BY ") + terms.join(QStringLiteral(", "));
    }
    return connection_->select(sql + u';', where.values());
}

qint64 GeneratedDatabase::insertColumns(const TableInfo& table, const ColumnMap& values, const QString& insertableText)
{
    const IntegrityReport report = table.validateColumns(values, true);
    if (!report.isValid()) {
        throw InvalidDataException(QStringLiteral("Invalid data: ") + insertableText + QStringLiteral(" cannot be written into ")
            + table.actualTableName() + QStringLiteral(":\n") + report.toText());
    }
    // SQL allows no empty column list in an INSERT, so a row with no present value needs this
    // form.
    if (values.isEmpty())
        return connection_->insert(QStringLiteral("INSERT INTO ") + quoted(table.actualTableName()) + QStringLiteral(" DEFAULT VALUES;"));
    QStringList names;
    QStringList marks;
    QVariantList bound;
    for (const auto& [name, value] : values.entries()) {
        names.append(quoted(name));
        marks.append(QStringLiteral("?"));
        bound.append(value);
    }
    return connection_->insert(QStringLiteral("INSERT INTO ") + quoted(table.actualTableName()) + QStringLiteral(" (")
            + names.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") + marks.join(QStringLiteral(", ")) + QStringLiteral(");"),
        bound);
}

int GeneratedDatabase::updateColumns(const TableInfo& table, const ColumnMap& values, const QString& insertableText,
    const Condition& where)
{
    const IntegrityReport report = table.validateColumns(values, false);
    if (!report.isValid()) {
        throw InvalidDataException(QStringLiteral("Invalid data: ") + insertableText + QStringLiteral(" cannot be written into ")
            + table.actualTableName() + QStringLiteral(":\n") + report.toText());
    }
    if (values.isEmpty())
        return 0;
    QStringList assignments;
    QVariantList bound;
    for (const auto& [name, value] : values.entries()) {
        assignments.append(quoted(name) + QStringLiteral(" = ?"));
        bound.append(value);
    }
    // Plain ? marks are bound from left to right, so the SET values come before those of the
    // WHERE: setting title to 'a' where id is 5 binds 'a', then 5.
    return connection_->execute(QStringLiteral("UPDATE ") + quoted(table.actualTableName()) + QStringLiteral(" SET ")
            + assignments.join(QStringLiteral(", ")) + whereClause(where) + u';',
        bound + where.values());
}

int GeneratedDatabase::deleteWhere(const TableInfo& table, const Condition& where)
{
    return connection_->execute(QStringLiteral("DELETE FROM ") + quoted(table.actualTableName()) + whereClause(where) + u';',
        where.values());
}

std::vector<SqlRow> GeneratedDatabase::customSelect(const QString& sql, const QVariantList& values)
{
    return connection_->select(sql, values);
}

int GeneratedDatabase::customStatement(const QString& sql, const QVariantList& values)
{
    return connection_->execute(sql, values);
}

GeneratedDatabase::TransactionScope::TransactionScope(GeneratedDatabase& database)
    : database_(database)
    , outer_(database.transactionDepth_ == 0)
{
    if (outer_)
        database_.connection_->execute(QStringLiteral("BEGIN IMMEDIATE;"));
    // Counted only once BEGIN has succeeded: if it throws, the destructor never runs to lower the
    // count. A BEGIN that first opens the file also runs the schema check, whose own transaction
    // must still see depth 0 to begin and commit by itself.
    ++database_.transactionDepth_;
}

GeneratedDatabase::TransactionScope::~TransactionScope()
{
    // An inner scope lowers the count but undoes nothing. If its exception is caught inside the
    // outer function, its writes stay and are committed with the outer transaction; if the
    // exception goes on, the outer scope rolls everything back.
    --database_.transactionDepth_;
    if (outer_ && !done_) {
        try {
            database_.connection_->rollBack();
        } catch (const DatabaseException&) {
            // SQLite rolls back by itself after some failures; nothing is left to undo then.
        }
    }
}

void GeneratedDatabase::TransactionScope::commit()
{
    if (outer_) {
        // Found damaged meanwhile, maybe by another connection: what was written is rolled back.
        database_.connection_->database();
        if (database_.connection_->onlyReads())
            throw SqliteException(QStringLiteral("The database file is damaged: nothing more is saved to it: ")
                + database_.connection_->filePath());
        database_.connection_->commit();
    }
    // Set last: when the damage check or the COMMIT throws, it stays false and the destructor
    // rolls back.
    done_ = true;
}

} // namespace db
