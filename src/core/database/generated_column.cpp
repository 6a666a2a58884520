/*
 * Turns a column declaration into the SQL text that table creation and column addition need. The
 * constructor settles the constraint once; definition() then joins the quoted name, the SQL type,
 * the nullability and that constraint.
 */
#include "core/database/generated_column.h"

#include <QHashFunctions>

namespace db {

namespace {

QString quoted(const QString& name)
{
    return u'"' + name + u'"';
}

} // namespace

GeneratedColumn::GeneratedColumn(const ColumnDecl& decl, const QString& tableName)
    : name_(QString::fromUtf8(decl.sqlName))
    , fieldName_(QString::fromUtf8(decl.fieldName))
    , tableName_(tableName)
    , type_(decl.type)
    , nullable_(decl.kind == ColumnKind::Nullable)
    , autoIncrementKey_(decl.kind == ColumnKind::AutoIncrementKey)
{
    // The key comes first, so a column carries at most one constraint. A nullable Boolean still
    // takes NULL, because SQLite lets a CHECK pass when its result is NULL.
    if (autoIncrementKey_)
        constraint_ = QStringLiteral("PRIMARY KEY AUTOINCREMENT");
    else if (type_ == ColumnType::Boolean)
        constraint_ = QStringLiteral("CHECK (") + quoted(name_) + QStringLiteral(" IN (0, 1))");
}

QString GeneratedColumn::sqlType() const
{
    switch (type_) {
    case ColumnType::Text:
        return QStringLiteral("TEXT");
    case ColumnType::Real:
        return QStringLiteral("REAL");
    case ColumnType::Integer:
    case ColumnType::Boolean:
    case ColumnType::DateTime:
        break;
    }
    return QStringLiteral("INTEGER");
}

QString GeneratedColumn::definition() const
{
    QString text = quoted(name_) + u' ' + sqlType()
        + (nullable_ ? QStringLiteral(" NULL") : QStringLiteral(" NOT NULL"));
    if (constraint_)
        text += u' ' + *constraint_;
    return text;
}

size_t qHash(const GeneratedColumn& column, size_t seed)
{
    // Hashes the same two names that operator== compares, so equal columns hash alike.
    return qHashMulti(seed, column.tableName(), column.name());
}

} // namespace db
