#pragma once

// The forms in which the content writers store model values: every column gets a value, so an
// insert never leaves a column to a default and never stores NULL where a text is expected.

#include "core/util/enum_values.h"
#include "home/data/model/content_json.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <utility>

namespace content_form {

inline const QString kNull = QStringLiteral("null");

// The text form: a text unchanged, an integer in decimal digits, a flag as "true"/"false", an
// enumeration value as "Enum.VALUE", an "any" value by jsonAnyText, no value as "null".
inline QString textForm(const std::optional<QString>& value)
{
    return value ? *value : kNull;
}
inline QString textForm(const std::optional<qint64>& value)
{
    return value ? QString::number(*value) : kNull;
}
inline QString textForm(const std::optional<bool>& value)
{
    return value ? (*value ? QStringLiteral("true") : QStringLiteral("false")) : kNull;
}
inline QString textForm(const std::optional<QDateTime>& value)
{
    return value ? value->toString(Qt::ISODateWithMs) : kNull;
}
inline QString textForm(const JsonAny& value)
{
    return jsonAnyText(value);
}
template <NamedEnum E>
QString textForm(const std::optional<E>& value)
{
    return toString(value);
}
template <NamedEnum E>
QString textForm(E value)
{
    return toString(value);
}

inline qint64 integerOrZero(const std::optional<qint64>& value)
{
    return value.value_or(0);
}
inline bool flagOrFalse(const std::optional<bool>& value)
{
    return value.value_or(false);
}
inline QString textOrEmpty(const std::optional<QString>& value)
{
    return value.value_or(QString());
}

// A present value of a nullable column, which may itself be null.
template <typename T>
std::optional<std::optional<T>> nullable(const std::optional<T>& value)
{
    return std::optional<std::optional<T>>(std::in_place, value);
}

} // namespace content_form
