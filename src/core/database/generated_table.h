#pragma once

// The code every table shares, written once. A table is declared by one list of columns
// (field, SQL name, type, kind) handed to KORUMBELA_TABLE, which derives from it:
//   XSchema     the column declarations and table name, as data;
//   XData       the row that was read: one field per column, toJson, toString, ==, qHash;
//   XCompanion  the row to insert or update: one std::optional per column (absent or present,
//               a present value of a nullable column may itself be null), toColumns, toString, ==;
//   XTable      the table object: a column getter per field, map (the row reader), the
//               integrity report, the statements that create it.
// The behaviour of all of them lives in the templates below.

#include "core/database/column_type.h"
#include "core/database/database_errors.h"
#include "core/database/generated_column.h"
#include "core/database/row_values.h"
#include "core/database/table_info.h"

#include <QString>

#include <cstddef>
#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>

namespace db {

namespace detail {

template <std::size_t N, typename F>
constexpr void forEachIndex(F&& f)
{
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        (f(std::integral_constant<std::size_t, I> {}), ...);
    }(std::make_index_sequence<N> {});
}

template <typename Field>
Field readField(const SqlRow& row, const QString& label, const ColumnDecl& decl, const char* tableName)
{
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

template <typename T>
QString optionalText(const std::optional<T>& value)
{
    return value ? QStringLiteral("Value(") + codec::toText(*value) + u')' : QStringLiteral("Value.absent()");
}

} // namespace detail

// "XData(field: value, ...)", a null printed as null.
template <typename Data>
QString rowToString(const Data& row)
{
    using Schema = typename Data::Schema;
    QString text = QLatin1String(Schema::kDataClassName) + u'(';
    const auto fields = row.fields();
    detail::forEachIndex<Schema::kColumnCount>([&](auto i) {
        if (i > 0)
            text += QStringLiteral(", ");
        text += QLatin1String(Schema::kColumns[i].fieldName) + QStringLiteral(": ") + codec::toText(std::get<i>(fields));
    });
    return text + u')';
}

// Field name to value in declaration order, each value through the serializer.
template <typename Data>
JsonRow rowToJson(const Data& row, const ValueSerializer& serializer)
{
    using Schema = typename Data::Schema;
    JsonRow json;
    const auto fields = row.fields();
    detail::forEachIndex<Schema::kColumnCount>([&](auto i) {
        json.insert(QLatin1String(Schema::kColumns[i].fieldName), serializer(codec::toVariant(std::get<i>(fields))));
    });
    return json;
}

template <typename Data>
size_t rowHash(const Data& row, size_t seed)
{
    using Schema = typename Data::Schema;
    size_t hash = seed;
    const auto fields = row.fields();
    detail::forEachIndex<Schema::kColumnCount>([&](auto i) { hash = codec::hashValue(std::get<i>(fields), hash); });
    return hash;
}

// SQL column name to bound value, for the present values only, in declaration order.
template <typename Companion>
ColumnMap companionToColumns(const Companion& companion)
{
    using Schema = typename Companion::Schema;
    ColumnMap columns;
    const auto fields = companion.fields();
    detail::forEachIndex<Schema::kColumnCount>([&](auto i) {
        const auto& value = std::get<i>(fields);
        if (value)
            columns.insert(QLatin1String(Schema::kColumns[i].sqlName), codec::toSql(*value));
    });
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
    QString text = QLatin1String(Schema::kCompanionClassName) + u'(';
    const auto fields = companion.fields();
    detail::forEachIndex<Schema::kColumnCount>([&](auto i) {
        if (i > 0)
            text += QStringLiteral(", ");
        text += QLatin1String(Schema::kColumns[i].fieldName) + QStringLiteral(": ")
            + detail::optionalText(std::get<i>(fields));
    });
    if constexpr (requires { companion.rowid; })
        text += QStringLiteral(", rowid: ") + detail::optionalText(companion.rowid);
    return text + u')';
}

template <typename Schema, typename DataT>
class GeneratedTable : public TableInfo {
public:
    using Data = DataT;

    explicit GeneratedTable(GeneratedDatabase& database)
        : TableInfo(database, Schema::kTableName, Schema::kDataClassName, Schema::kColumns, Schema::kKeyKind)
    {
    }

    // The row reader: every column under tablePrefix + "." + its SQL name (the bare name without
    // a prefix). A NULL in a NOT NULL column throws UnexpectedNullException and makes no row.
    Data map(const SqlRow& row, const std::optional<QString>& tablePrefix = std::nullopt) const
    {
        const QString prefix = tablePrefix ? *tablePrefix + u'.' : QString();
        Data data {};
        auto fields = data.fields();
        detail::forEachIndex<Schema::kColumnCount>([&](auto i) {
            auto& field = std::get<i>(fields);
            const ColumnDecl& decl = Schema::kColumns[i];
            field = detail::readField<std::remove_cvref_t<decltype(field)>>(
                row, prefix + QLatin1String(decl.sqlName), decl, Schema::kTableName);
        });
        return data;
    }

    // The integrity report of anything with toColumns() (a companion).
    template <typename Insertable>
    IntegrityReport validateIntegrity(const Insertable& insertable, bool isInserting = false) const
    {
        return validateColumns(insertable.toColumns(), isInserting);
    }
};

} // namespace db

// ---- the declaration macros ----

#define KORUMBELA_DB_FIELD(field, sqlName, type, kind) ::db::FieldOf<::db::ColumnType::type, ::db::ColumnKind::kind> field {};
#define KORUMBELA_DB_OPTIONAL_FIELD(field, sqlName, type, kind) \
    std::optional<::db::FieldOf<::db::ColumnType::type, ::db::ColumnKind::kind>> field {};
#define KORUMBELA_DB_TIE(field, ...) , std::tie(field)
#define KORUMBELA_DB_DECL(field, sqlName, type, kind) \
    ::db::ColumnDecl { #field, sqlName, ::db::ColumnType::type, ::db::ColumnKind::kind },
#define KORUMBELA_DB_INDEX(field, ...) field,
#define KORUMBELA_DB_GETTER(field, ...) \
    const ::db::GeneratedColumn& field() const { return column(Schema::field); }

// Rowid tables carry a `rowid` in their companion that the program never sets.
#define KORUMBELA_DB_ROWID_RowidTable std::optional<qint64> rowid {};
#define KORUMBELA_DB_ROWID_IdTable

#define KORUMBELA_DB_COMPANION_NoCompanion(Name, keyKind, COLUMNS)
#define KORUMBELA_DB_COMPANION_WithCompanion(Name, keyKind, COLUMNS)                                              \
    struct Name##Companion {                                                                                      \
        using Schema = Name##Schema;                                                                              \
        COLUMNS(KORUMBELA_DB_OPTIONAL_FIELD)                                                                      \
        KORUMBELA_DB_ROWID_##keyKind                                                                              \
        auto fields() const { return std::tuple_cat(std::tuple<>() COLUMNS(KORUMBELA_DB_TIE)); }                  \
        ::db::ColumnMap toColumns() const { return ::db::companionToColumns(*this); }                             \
        QString toString() const { return ::db::companionToString(*this); }                                      \
        /* Absent values play no part: equal when the present values are. */                                      \
        bool operator==(const Name##Companion& other) const { return toColumns() == other.toColumns(); }          \
    };                                                                                                            \
    inline size_t qHash(const Name##Companion& companion, size_t seed = 0)                                        \
    {                                                                                                             \
        return ::db::qHash(companion.toColumns(), seed);                                                          \
    }

#define KORUMBELA_DB_COMPANION_TYPE_NoCompanion(Name)
#define KORUMBELA_DB_COMPANION_TYPE_WithCompanion(Name) using Companion = Name##Companion;

// Declares the schema, row, companion (WithCompanion or NoCompanion) and table classes of the
// definition class Name. keyKind is RowidTable or IdTable. COLUMNS(C) lists the columns in
// declaration order as C(field, "sql_name", Text|Integer|Boolean|Real|DateTime,
// NotNull|Nullable|AutoIncrementKey).
#define KORUMBELA_TABLE(Name, sqlTableName, keyKind, companionKind, COLUMNS)                                      \
    struct Name##Schema {                                                                                         \
        static constexpr const char* kTableName = sqlTableName;                                                   \
        static constexpr const char* kDataClassName = #Name "Data";                                               \
        static constexpr const char* kCompanionClassName = #Name "Companion";                                     \
        static constexpr ::db::KeyKind kKeyKind = ::db::KeyKind::keyKind;                                         \
        enum Index : std::size_t { COLUMNS(KORUMBELA_DB_INDEX) kColumnCount };                                    \
        static constexpr ::db::ColumnDecl kColumns[] = { COLUMNS(KORUMBELA_DB_DECL) };                            \
    };                                                                                                            \
    struct Name##Data {                                                                                           \
        using Schema = Name##Schema;                                                                              \
        COLUMNS(KORUMBELA_DB_FIELD)                                                                               \
        auto fields() const { return std::tuple_cat(std::tuple<>() COLUMNS(KORUMBELA_DB_TIE)); }                  \
        auto fields() { return std::tuple_cat(std::tuple<>() COLUMNS(KORUMBELA_DB_TIE)); }                        \
        ::db::JsonRow toJson(const ::db::ValueSerializer& serializer = ::db::defaultValueSerializer()) const      \
        {                                                                                                         \
            return ::db::rowToJson(*this, serializer);                                                            \
        }                                                                                                         \
        QString toString() const { return ::db::rowToString(*this); }                                             \
        bool operator==(const Name##Data& other) const = default;                                                 \
    };                                                                                                            \
    inline size_t qHash(const Name##Data& row, size_t seed = 0) { return ::db::rowHash(row, seed); }              \
    KORUMBELA_DB_COMPANION_##companionKind(Name, keyKind, COLUMNS)                                                \
    class Name##Table final : public ::db::GeneratedTable<Name##Schema, Name##Data> {                             \
    public:                                                                                                       \
        using Schema = Name##Schema;                                                                              \
        KORUMBELA_DB_COMPANION_TYPE_##companionKind(Name)                                                         \
        using GeneratedTable::GeneratedTable;                                                                     \
        COLUMNS(KORUMBELA_DB_GETTER)                                                                              \
    };
