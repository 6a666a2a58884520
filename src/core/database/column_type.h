#pragma once

#include <QDateTime>
#include <QJsonValue>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>
#include <type_traits>

namespace db {

// What a column holds; each kind has one C++ value type and one stored form.
enum class ColumnType { Text, Integer, Boolean, Real, DateTime };

// NotNull and Nullable columns; the `id` of an id table is the autoincrement key.
enum class ColumnKind { NotNull, Nullable, AutoIncrementKey };

// Whether rows are told apart by SQLite's implicit rowid or by a declared `id` key.
enum class KeyKind { RowidTable, IdTable };

template <ColumnType> struct ValueTypeOf;
template <> struct ValueTypeOf<ColumnType::Text> { using type = QString; };
template <> struct ValueTypeOf<ColumnType::Integer> { using type = qint64; };
template <> struct ValueTypeOf<ColumnType::Boolean> { using type = bool; };
template <> struct ValueTypeOf<ColumnType::Real> { using type = double; };
template <> struct ValueTypeOf<ColumnType::DateTime> { using type = QDateTime; };

// The field type of a row: the column's value type, in std::optional where NULL may be stored.
template <ColumnType Type, ColumnKind Kind>
using FieldOf = std::conditional_t<Kind == ColumnKind::Nullable,
    std::optional<typename ValueTypeOf<Type>::type>, typename ValueTypeOf<Type>::type>;

template <typename T> struct IsOptional : std::false_type { };
template <typename T> struct IsOptional<std::optional<T>> : std::true_type { };

// Turns a row value (a QDateTime stays a QDateTime) into JSON; the default gives a date-time as
// milliseconds since the epoch and leaves everything else as it is.
using ValueSerializer = std::function<QJsonValue(const QVariant&)>;
const ValueSerializer& defaultValueSerializer();

// Conversions between the C++ value types and what is bound to / read from SQLite.
namespace codec {

QVariant toSql(const QString& value);
QVariant toSql(qint64 value);
QVariant toSql(bool value);
QVariant toSql(double value);
QVariant toSql(const QDateTime& value);
// A C string is text (without these it would turn into a bool).
inline QVariant toSql(const char* value) { return toSql(QString::fromUtf8(value)); }
inline QVariant toSql(const char16_t* value) { return toSql(QString::fromUtf16(value)); }
// Overloads of narrower integer types would be ambiguous between qint64, bool and double.
template <typename T>
    requires std::is_integral_v<T> && (!std::is_same_v<T, bool>) && (!std::is_same_v<T, qint64>)
QVariant toSql(T value)
{
    return toSql(static_cast<qint64>(value));
}
// The C++ type of the stored form: booleans and date-times are stored as integers.
template <typename T> struct StoredTypeOf { using type = T; };
template <> struct StoredTypeOf<bool> { using type = qint64; };
template <> struct StoredTypeOf<QDateTime> { using type = qint64; };
// A NULL keeps the type of its column, so the driver binds it as NULL of that type.
template <typename T>
QVariant toSql(const std::optional<T>& value)
{
    return value ? toSql(*value) : QVariant(QMetaType::fromType<typename StoredTypeOf<T>::type>());
}

// Reads a stored value that is known not to be NULL.
template <typename T> T fromSql(const QVariant& stored);
template <> QString fromSql<QString>(const QVariant& stored);
template <> qint64 fromSql<qint64>(const QVariant& stored);
template <> bool fromSql<bool>(const QVariant& stored);
template <> double fromSql<double>(const QVariant& stored);
template <> QDateTime fromSql<QDateTime>(const QVariant& stored);

// The value as a row field, for JSON and the value serializer (a null optional is a null QVariant).
template <typename T> QVariant toVariant(const T& value) { return QVariant::fromValue(value); }
template <typename T> QVariant toVariant(const std::optional<T>& value)
{
    return value ? toVariant(*value) : QVariant();
}

// The default text form of a value in toString.
QString toText(const QString& value);
QString toText(qint64 value);
QString toText(bool value);
QString toText(double value);
QString toText(const QDateTime& value);
template <typename T> QString toText(const std::optional<T>& value)
{
    return value ? toText(*value) : QStringLiteral("null");
}

size_t hashValue(const QString& value, size_t seed);
size_t hashValue(qint64 value, size_t seed);
size_t hashValue(bool value, size_t seed);
size_t hashValue(double value, size_t seed);
size_t hashValue(const QDateTime& value, size_t seed);
template <typename T> size_t hashValue(const std::optional<T>& value, size_t seed)
{
    return value ? hashValue(*value, seed) : hashValue(qint64(0x6e756c6c), seed); // "null"
}

} // namespace codec
} // namespace db
