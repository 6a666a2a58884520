/*
 * Answers questions about a table from its static column declarations and builds its SQL text.
 * GeneratedColumn objects are made from the declarations on demand by column(), and the other
 * lookups go through it, so they share the same objects. validateColumns works on the declarations
 * directly and makes no column objects.
 */
#include "core/database/table_info.h"

#include <QHashFunctions>
#include <QStringList>

#include <typeinfo>

namespace db {

// The table name is copied, but dataClassName_ and decls_ only point at the caller's data, which
// has to outlive this object. columns_ starts with one empty slot per declaration.
TableInfo::TableInfo(GeneratedDatabase& database, const char* tableName, const char* dataClassName,
    std::span<const ColumnDecl> columns, KeyKind keyKind)
    : database_(database)
    , name_(QString::fromUtf8(tableName))
    , dataClassName_(dataClassName)
    , decls_(columns)
    , keyKind_(keyKind)
    , columns_(columns.size())
{
}

TableInfo::~TableInfo() = default;

const GeneratedColumn& TableInfo::column(std::size_t index) const
{
    // at() throws std::out_of_range for a bad index before the unchecked decls_[index] is reached.
    // The slot is filled from a const method without a lock.
    auto& slot = columns_.at(index);
    if (!slot)
        slot = std::make_unique<GeneratedColumn>(decls_[index], name_);
    return *slot;
}

std::vector<const GeneratedColumn*> TableInfo::columns() const
{
    std::vector<const GeneratedColumn*> list;
    list.reserve(decls_.size());
    for (std::size_t i = 0; i < decls_.size(); ++i)
        list.push_back(&column(i));
    return list;
}

// The match is case-sensitive, and an unknown name gives nullptr.
const GeneratedColumn* TableInfo::columnBySqlName(const QString& sqlName) const
{
    for (std::size_t i = 0; i < decls_.size(); ++i) {
        if (QLatin1String(decls_[i].sqlName) == sqlName)
            return &column(i);
    }
    return nullptr;
}

std::vector<const GeneratedColumn*> TableInfo::primaryKey() const
{
    std::vector<const GeneratedColumn*> key;
    for (std::size_t i = 0; i < decls_.size(); ++i) {
        if (decls_[i].kind == ColumnKind::AutoIncrementKey)
            key.push_back(&column(i));
    }
    return key;
}

IntegrityReport TableInfo::validateColumns(const ColumnMap& values, bool isInserting) const
{
    IntegrityReport report;
    for (std::size_t i = 0; i < decls_.size(); ++i) {
        const ColumnDecl& decl = decls_[i];
        const QString sqlName = QString::fromUtf8(decl.sqlName);
        const QString fieldName = QString::fromUtf8(decl.fieldName);
        if (values.contains(sqlName)) {
            // A key may be left out of an insert but may not be given as null. For an update,
            // absent columns pass. Names in the map that match no declaration, such as rowid, are
            // not looked at.
            if (values.value(sqlName).isNull() && decl.kind != ColumnKind::Nullable)
                report.add(fieldName, QStringLiteral("null cannot be stored in a NOT NULL column"));
        } else if (isInserting && decl.kind == ColumnKind::NotNull) {
            report.add(fieldName, QStringLiteral("a value is required but not present"));
        }
    }
    return report;
}

QString TableInfo::createTableStatement() const
{
    QStringList definitions;
    for (const GeneratedColumn* column : columns())
        definitions.append(column->definition());
    return QStringLiteral("CREATE TABLE IF NOT EXISTS \"") + name_ + QStringLiteral("\" (")
        + definitions.join(QStringLiteral(", ")) + QStringLiteral(");");
}

// defaultSql is appended as raw SQL, so a text default must arrive already quoted; "0" ends the
// statement with "DEFAULT 0;".
QString TableInfo::addColumnStatement(const GeneratedColumn& column, const std::optional<QString>& defaultSql) const
{
    QString text = QStringLiteral("ALTER TABLE \"") + name_ + QStringLiteral("\" ADD COLUMN ") + column.definition();
    if (defaultSql)
        text += QStringLiteral(" DEFAULT ") + *defaultSql;
    return text + u';';
}

bool TableInfo::operator==(const TableInfo& other) const
{
    // The virtual destructor makes typeid yield the derived table class, not TableInfo. The
    // attached database takes no part.
    return typeid(*this) == typeid(other) && aliasedName() == other.aliasedName();
}

size_t qHash(const TableInfo& table, size_t seed)
{
    return qHashMulti(seed, table.aliasedName(), table.actualTableName());
}

} // namespace db
