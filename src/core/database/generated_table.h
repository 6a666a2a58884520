#pragma once

// The code every table shares, written once. A table's header names it once in a descriptor
//   #define KORUMBELA_X_TABLE(T) T(X, "x_table", RowidTable|IdTable, WithCompanion|NoCompanion, COLUMNS)
// where COLUMNS(C) lists its columns in declaration order as
//   C(field, "sql_name", Text|Integer|Boolean|Real|DateTime, NotNull|Nullable|AutoIncrementKey)
// and declares the classes with KORUMBELA_X_TABLE(KORUMBELA_TABLE):
//   XSchema     the column declarations and table name, as data;
//   XData       the row that was read: one field per column, toJson, toString, ==, qHash;
//   XCompanion  the row to insert or update: one std::optional per column (absent or present,
//               a present value of a nullable column may itself be null), toColumns, toString, ==;
//   XTable      the table object: a column getter per field, map (the row reader), the
//               integrity report, the statements that create it.
// tables/all_tables.cpp defines their members with KORUMBELA_X_TABLE(KORUMBELA_TABLE_DEFINITIONS)
// (generated_table_impl.h), so the generic code is compiled once, not in every user of a table.

#include "core/database/column_type.h"
#include "core/database/database_errors.h"
#include "core/database/generated_column.h"
#include "core/database/row_values.h"
#include "core/database/table_info.h"

#include <QString>

#include <cstddef>
#include <optional>

namespace db {

template <typename Schema, typename DataT>
class GeneratedTable : public TableInfo {
public:
    using Data = DataT;

    explicit GeneratedTable(GeneratedDatabase& database)
        : TableInfo(database, Schema::kTableName, Schema::kDataClassName, Schema::kColumns, Schema::kKeyKind)
    {
    }

    // The row reader, map(row, tablePrefix), is declared by each table class and defined with
    // the other members in all_tables.cpp.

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
#define KORUMBELA_DB_DECL(field, sqlName, type, kind) \
    ::db::ColumnDecl { #field, sqlName, ::db::ColumnType::type, ::db::ColumnKind::kind },
#define KORUMBELA_DB_INDEX(field, ...) field,
#define KORUMBELA_DB_VISIT(field, ...) visit(std::size_t(Schema::field), field);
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
        /* Calls visit(column index, optional value) for each column, in declaration order. */                    \
        template <typename Visit> void forEachField(Visit&& visit) const { COLUMNS(KORUMBELA_DB_VISIT) }          \
        ::db::ColumnMap toColumns() const;                                                                        \
        QString toString() const;                                                                                 \
        /* Absent values play no part: equal when the present values are. */                                      \
        bool operator==(const Name##Companion& other) const;                                                      \
    };                                                                                                            \
    size_t qHash(const Name##Companion& companion, size_t seed = 0);

#define KORUMBELA_DB_COMPANION_TYPE_NoCompanion(Name)
#define KORUMBELA_DB_COMPANION_TYPE_WithCompanion(Name) using Companion = Name##Companion;

// Declares the schema, row, companion and table classes of the definition class Name.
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
        /* Calls visit(column index, field) for each column, in declaration order. */                              \
        template <typename Visit> void forEachField(Visit&& visit) const { COLUMNS(KORUMBELA_DB_VISIT) }          \
        template <typename Visit> void forEachField(Visit&& visit) { COLUMNS(KORUMBELA_DB_VISIT) }                \
        ::db::JsonRow toJson(const ::db::ValueSerializer& serializer = ::db::defaultValueSerializer()) const;     \
        QString toString() const;                                                                                 \
        /* Every field equal, in declaration order (a NaN is never equal). */                                     \
        bool operator==(const Name##Data& other) const;                                                           \
    };                                                                                                            \
    size_t qHash(const Name##Data& row, size_t seed = 0);                                                         \
    KORUMBELA_DB_COMPANION_##companionKind(Name, keyKind, COLUMNS)                                                \
    class Name##Table final : public ::db::GeneratedTable<Name##Schema, Name##Data> {                             \
    public:                                                                                                       \
        using Schema = Name##Schema;                                                                              \
        KORUMBELA_DB_COMPANION_TYPE_##companionKind(Name)                                                         \
        using GeneratedTable::GeneratedTable;                                                                     \
        /* The row reader: every column under tablePrefix + "." + its SQL name (the bare name */                  \
        /* without a prefix). NULL in a NOT NULL column throws UnexpectedNullException. */                        \
        Name##Data map(const ::db::SqlRow& row, const std::optional<QString>& tablePrefix = std::nullopt) const;   \
        COLUMNS(KORUMBELA_DB_GETTER)                                                                              \
    };
