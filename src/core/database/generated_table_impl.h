/*
 * Supplies the bodies of the row, companion and table members for one table descriptor. The
 * templates walk a row or companion with forEachField, whose index picks the matching ColumnDecl
 * from Schema::kColumns, so the field order and the kColumns order have to agree. Reading takes an
 * SqlRow through readRow and readField into typed fields; writing takes a companion's present
 * fields through companionToColumns into a ColumnMap. The macros at the end forward the class
 * members to these templates, and a companion's equality and hash go through its toColumns.
 */
#pragma once

// The definitions of the members that KORUMBELA_TABLE declares; included by
// tables/all_tables.cpp only.

#include "core/database/generated_table.h"

#include <QStringList>

#include <type_traits>

namespace db {

namespace detail {

// The label, with any table prefix, finds the value; decl and tableName serve only the text of the
// null error. The C++ type of the field, not decl.kind, decides whether a null is accepted.
template <typename Field>
Field readField(const SqlRow& row, const QString& label, const ColumnDecl& decl, const char* tableName)
{
    // SqlRow::value returns an invalid QVariant for an unknown label, and that also counts as
    // null. Without this check a column the statement did not select would read as NULL in an
    // optional field.
    if (!row.contains(label))
        throw DatabaseException(QStringLiteral("The result row has no column labelled ") + label);
    const QVariant stored = row.value(label);
    if constexpr (IsOptional<Field>::value) {
        if (stored.isNull())
            return std::nullopt;
        return codec::fromSql<typename Field::value_type>(stored);
    } else {
        if (stored.isNull()) {
            throw UnexpectedNullException(QStringLiteral("Null value read from the NOT NULL column \"%1\".\"%2\" (%3)")
                                              .arg(QLatin1String(tableName), QLatin1String(decl.sqlName),
                                                  QLatin1String(decl.fieldName)));
        }
        return codec::fromSql<Field>(stored);
    }
}

// Only presence decides the form, so a present zero or empty text is still wrapped in Value(...)
// and never shown as absent.
template <typename T>
QString optionalText(const std::optional<T>& value)
{
    return value ? QStringLiteral("Value(") + codec::toText(*value) + u')' : QStringLiteral("Value.absent()");
}

} // namespace detail

// Reads one row; see the table classes' map.
template <typename Data>
Data readRow(const SqlRow& row, const std::optional<QString>& tablePrefix)
{
    using Schema = typename Data::Schema;
    // With the prefix "t" the column server_id is looked up as "t.server_id", without a prefix as
    // "server_id". A prefix that is present but empty still adds the dot.
    const QString prefix = tablePrefix ? *tablePrefix + u'.' : QString();
    Data data {};
    data.forEachField([&](std::size_t index, auto& field) {
        const ColumnDecl& decl = Schema::kColumns[index];
        // decltype(field) is a reference type here; the reference has to be stripped so that
        // readField sees the plain field type and returns it by value. An exception from it leaves
        // readRow at once, so no half-filled row reaches the caller.
        field = detail::readField<std::remove_cvref_t<decltype(field)>>(
            row, prefix + QLatin1String(decl.sqlName), decl, Schema::kTableName);
    });
    return data;
}

// "XData(field: value, ...)", a null printed as null.
template <typename Data>
QString rowToString(const Data& row)
{
    using Schema = typename Data::Schema;
    QStringList pairs;
    row.forEachField([&](std::size_t index, const auto& value) {
        pairs.append(QLatin1String(Schema::kColumns[index].fieldName) + QStringLiteral(": ") + codec::toText(value));
    });
    return QLatin1String(Schema::kDataClassName) + u'(' + pairs.join(QStringLiteral(", ")) + u')';
}

// Field name to value in declaration order, each value through the serializer.
template <typename Data>
JsonRow rowToJson(const Data& row, const ValueSerializer& serializer)
{
    using Schema = typename Data::Schema;
    JsonRow json;
    row.forEachField([&](std::size_t index, const auto& value) {
        json.insert(QLatin1String(Schema::kColumns[index].fieldName), serializer(codec::toVariant(value)));
    });
    return json;
}

// Each field's hash is the seed for the next, so the result depends on field order as well as on
// the values. Rows that compare equal must hash equal, so codec::hashValue has to agree with the
// == of each field type.
template <typename Data>
size_t rowHash(const Data& row, size_t seed)
{
    size_t hash = seed;
    row.forEachField([&](std::size_t, const auto& value) { hash = codec::hashValue(value, hash); });
    return hash;
}

// SQL column name to bound value, for the present values only, in declaration order.
template <typename Companion>
ColumnMap companionToColumns(const Companion& companion)
{
    using Schema = typename Companion::Schema;
    ColumnMap columns;
    companion.forEachField([&](std::size_t index, const auto& value) {
        // Tests presence, not content: a present field gets an entry whatever its value, while an
        // absent one leaves no entry.
        if (value)
            columns.insert(QLatin1String(Schema::kColumns[index].sqlName), codec::toSql(*value));
    });
    // Checked at compile time, so companions without a rowid member skip this block. The rowid has
    // no entry in kColumns, hence the literal name, and it comes after the declared columns.
    if constexpr (requires { companion.rowid; }) {
        if (companion.rowid)
            columns.insert(QStringLiteral("rowid"), codec::toSql(*companion.rowid));
    }
    return columns;
}

// "XCompanion(field: Value(v), other: Value.absent(), ..., rowid: Value.absent())".
template <typename Companion>
QString companionToString(const Companion& companion)
{
    using Schema = typename Companion::Schema;
    QStringList pairs;
    companion.forEachField([&](std::size_t index, const auto& value) {
        pairs.append(QLatin1String(Schema::kColumns[index].fieldName) + QStringLiteral(": ") + detail::optionalText(value));
    });
    if constexpr (requires { companion.rowid; })
        pairs.append(QStringLiteral("rowid: ") + detail::optionalText(companion.rowid));
    return QLatin1String(Schema::kCompanionClassName) + u'(' + pairs.join(QStringLiteral(", ")) + u')';
}

} // namespace db

// For fields a and b the chain becomes "true && a == other.a && b == other.b". The leading true in
// operator== gives the first && its left operand.
#define KORUMBELA_DB_EQUAL(field, ...) &&field == other.field

// companionKind is pasted onto the macro name and so selects one of these two definitions; this
// one expands to nothing.
#define KORUMBELA_DB_COMPANION_DEFINITIONS_NoCompanion(Name, COLUMNS)
// Companions compare by their column maps, so an absent field differs from a field that is present
// and null.
#define KORUMBELA_DB_COMPANION_DEFINITIONS_WithCompanion(Name, COLUMNS)                                           \
    ::db::ColumnMap Name##Companion::toColumns() const { return ::db::companionToColumns(*this); }                \
    QString Name##Companion::toString() const { return ::db::companionToString(*this); }                         \
    bool Name##Companion::operator==(const Name##Companion& other) const { return toColumns() == other.toColumns(); } \
    size_t qHash(const Name##Companion& companion, size_t seed) { return ::db::qHash(companion.toColumns(), seed); }

// Defines the members of the classes that KORUMBELA_TABLE declared, for the same descriptor.
#define KORUMBELA_TABLE_DEFINITIONS(Name, sqlTableName, keyKind, companionKind, COLUMNS)                          \
    ::db::JsonRow Name##Data::toJson(const ::db::ValueSerializer& serializer) const                               \
    {                                                                                                             \
        return ::db::rowToJson(*this, serializer);                                                                \
    }                                                                                                             \
    QString Name##Data::toString() const { return ::db::rowToString(*this); }                                     \
    bool Name##Data::operator==(const Name##Data& other) const                                                    \
    {                                                                                                             \
        return this == &other || (true COLUMNS(KORUMBELA_DB_EQUAL));                                              \
    }                                                                                                             \
    size_t qHash(const Name##Data& row, size_t seed) { return ::db::rowHash(row, seed); }                         \
    Name##Data Name##Table::map(const ::db::SqlRow& row, const std::optional<QString>& tablePrefix) const         \
    {                                                                                                             \
        return ::db::readRow<Name##Data>(row, tablePrefix);                                                       \
    }                                                                                                             \
    KORUMBELA_DB_COMPANION_DEFINITIONS_##companionKind(Name, COLUMNS)
