/*
 * Implements the non-template conversions between C++ column values and their stored, JSON, text
 * and hash forms. toSql and fromSql are counterparts: booleans travel as 0 or 1 and date-times as
 * whole seconds, both in integers. The templates for optionals in the header deal with NULL and
 * pass present values to the overloads here. JSON differs from storage in that date-times become
 * milliseconds.
 */
#include "core/database/column_type.h"

#include <QHashFunctions>
#include <QLocale>

#include <cmath>

namespace db {

const ValueSerializer& defaultValueSerializer()
{
    // Built on first use and kept for the rest of the program, so the returned reference stays
    // valid.
    static const ValueSerializer serializer = [](const QVariant& value) -> QJsonValue {
        // Handled first because fromVariant would turn a date-time into text instead of a number.
        if (value.metaType() == QMetaType::fromType<QDateTime>()) {
            const QDateTime time = value.toDateTime();
            return time.isValid() ? QJsonValue(time.toMSecsSinceEpoch()) : QJsonValue(QJsonValue::Null);
        }
        return QJsonValue::fromVariant(value);
    };
    return serializer;
}

namespace codec {

QVariant toSql(const QString& value)
{
    // The driver binds a null QString as NULL; an empty text is still a text.
    return value.isNull() ? QVariant(QString(QLatin1String(""))) : QVariant(value);
}

QVariant toSql(qint64 value) { return QVariant(value); }

QVariant toSql(bool value) { return QVariant(qint64(value ? 1 : 0)); }

QVariant toSql(double value) { return QVariant(value); }

// An invalid time becomes a NULL of integer type, the same form an empty optional date-time gets.
QVariant toSql(const QDateTime& value)
{
    // Whole seconds since the epoch; the fraction is dropped.
    return value.isValid() ? QVariant(value.toSecsSinceEpoch()) : QVariant(QMetaType::fromType<qint64>());
}

template <> QString fromSql<QString>(const QVariant& stored) { return stored.toString(); }

template <> qint64 fromSql<qint64>(const QVariant& stored) { return stored.toLongLong(); }

// Any nonzero integer reads as true, not just the 1 that toSql writes.
template <> bool fromSql<bool>(const QVariant& stored) { return stored.toLongLong() != 0; }

template <> double fromSql<double>(const QVariant& stored) { return stored.toDouble(); }

// Milliseconds do not survive a round trip: a time ending in .750 comes back ending in .000. A
// NULL would read as 0, the epoch, so callers must rule it out first.
template <> QDateTime fromSql<QDateTime>(const QVariant& stored)
{
    return QDateTime::fromSecsSinceEpoch(stored.toLongLong(), Qt::LocalTime);
}

QString toText(const QString& value) { return value; }

QString toText(qint64 value) { return QString::number(value); }

QString toText(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

QString toText(double value)
{
    // NaN and infinity leave early, or the step below would append ".0" to their names.
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    // Uses the fewest digits that read back as the same double: 0.1 stays "0.1", 3 becomes "3.0",
    // and 1e+20 is left alone because of its exponent.
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    // A real keeps its fraction mark even when whole, so 0.0 does not read as an integer.
    if (!text.contains(u'.') && !text.contains(u'e'))
        text += QStringLiteral(".0");
    return text;
}

QString toText(const QDateTime& value)
{
    // Shown in the machine's time zone, so the same instant can print differently elsewhere.
    return value.isValid() ? value.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"))
                           : QStringLiteral("null");
}

// Equal values give equal hashes only under the same seed.
size_t hashValue(const QString& value, size_t seed) { return qHash(value, seed); }

size_t hashValue(qint64 value, size_t seed) { return qHash(value, seed); }

size_t hashValue(bool value, size_t seed) { return qHash(value, seed); }

size_t hashValue(double value, size_t seed) { return qHash(value, seed); }

size_t hashValue(const QDateTime& value, size_t seed) { return qHash(value, seed); }

} // namespace codec
} // namespace db
