/*
 * Reads typed values out of a QJsonObject and parses the server's date texts. The readers with a
 * fallback share one pattern: look the key up, return the fallback for a missing or null value,
 * throw ParseError for another kind, then convert. The list readers have no fallback, and the
 * expect functions run a reader for its failure alone. Dates end up in parseDateTime, which rolls
 * a month or day outside its range over instead of refusing it.
 */
#include "home/data/model/json_reader.h"

#include <QRegularExpression>


namespace json {

ParseError::ParseError(const QString& message)
    : std::runtime_error(message.toStdString())
    , message_(message)
{
}

namespace {

bool absent(const QJsonValue& value)
{
    // QJsonObject::value gives Undefined for a missing key, while a written null is Null; both
    // mean no value.
    return value.isUndefined() || value.isNull();
}

// The readers convert the value right after this call, so it must not return.
[[noreturn]] void wrongType(const QString& key, const char* expected)
{
    throw ParseError(QStringLiteral("The value of \"%1\" is not %2").arg(key, QLatin1String(expected)));
}


// Proleptic Gregorian years as the server counts them (with a year 0) to Qt's years (without one).
int qtYear(int astronomicalYear)
{
    // QDate has no year 0: 0 becomes -1 and -1 becomes -2, while 2024 stays as it is.
    return astronomicalYear <= 0 ? astronomicalYear - 1 : astronomicalYear;
}

} // namespace

QString text(const QJsonObject& object, const QString& key, const QString& fallback)
{
    const QJsonValue value = object.value(key);
    if (absent(value))
        return fallback;
    if (!value.isString())
        wrongType(key, "a text");
    return value.toString();
}

std::optional<qint64> wholeNumber(const QJsonValue& value)
{
    // toInteger gives its fallback for a fraction or a number out of range; two fallbacks tell
    // that from a number equal to one of them.
    const qint64 number = value.toInteger(0);
    // 2.5 gives 0 and then 1, so it is refused; a real 0 gives 0 twice and passes. isDouble turns
    // away a text, for which toInteger gives the fallback too.
    if (!value.isDouble() || (number == 0 && value.toInteger(1) != 0))
        return std::nullopt;
    return number;
}

qint64 integer(const QJsonObject& object, const QString& key, qint64 fallback)
{
    const QJsonValue value = object.value(key);
    if (absent(value))
        return fallback;
    const std::optional<qint64> number = wholeNumber(value);
    if (!number)
        wrongType(key, "an integer");
    return *number;
}

double real(const QJsonObject& object, const QString& key, double fallback)
{
    const QJsonValue value = object.value(key);
    if (absent(value))
        return fallback;
    if (!value.isDouble())
        wrongType(key, "a number");
    return value.toDouble();
}

bool flag(const QJsonObject& object, const QString& key, bool fallback)
{
    const QJsonValue value = object.value(key);
    if (absent(value))
        return fallback;
    if (!value.isBool())
        wrongType(key, "a boolean");
    return value.toBool();
}

QDateTime dateTime(const QJsonObject& object, const QString& key, const QString& fallbackText)
{
    const QJsonValue value = object.value(key);
    // The fallback is parsed as well, so it has to be a valid date text. The default one rolls
    // back from year 0 to 30 November of Qt's year -2, which is a valid date and not a null one.
    if (absent(value))
        return parseDateTime(fallbackText);
    if (!value.isString())
        wrongType(key, "a date text");
    // parseDateTime does not know the key, so its failure is replaced by one that names it.
    try {
        return parseDateTime(value.toString());
    } catch (const ParseError&) {
        throw ParseError(QStringLiteral("The value of \"%1\" is not a valid date").arg(key));
    }
}

QStringList requiredTextList(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    // Missing and null are not arrays either, so this one test refuses them too; an empty list
    // passes.
    if (!value.isArray())
        wrongType(key, "a list");
    QStringList texts;
    for (const QJsonValue& item : value.toArray()) {
        if (!item.isString())
            throw ParseError(QStringLiteral("An element of \"%1\" is not a text").arg(key));
        texts << item.toString();
    }
    return texts;
}

QList<QJsonObject> requiredObjectList(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    if (!value.isArray())
        wrongType(key, "a list");
    QList<QJsonObject> objects;
    for (const QJsonValue& item : value.toArray()) {
        // One element of another kind fails the whole list instead of being skipped.
        if (!item.isObject())
            throw ParseError(QStringLiteral("An element of \"%1\" is not an object").arg(key));
        objects << item.toObject();
    }
    return objects;
}

void expectText(const QJsonObject& object, const QString& key)
{
    text(object, key);
}

void expectInteger(const QJsonObject& object, const QString& key)
{
    integer(object, key);
}

QDateTime parseDateTime(const QString& input)
{
    // The zone sits inside the optional time group, so a date followed directly by Z does not
    // match. In a compact 20240305 the year group backs off from six digits to four, which leaves
    // 03 and 05 for month and day.
    static const QRegularExpression pattern(QStringLiteral(
        R"(^([+-]?\d{4,6})-?(\d\d)-?(\d\d)(?:[T ](\d\d)(?::?(\d\d)(?::?(\d\d)(?:[.,](\d+))?)?)?\s?(Z|[+-]\d\d(?::?\d\d)?)?)?$)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = pattern.match(input.trimmed());
    if (!m.hasMatch())
        throw ParseError(QStringLiteral("Invalid date format"));

    // Groups that took no part give an empty text, which toInt turns into 0. Ranges are not
    // checked: 2023-02-30 goes from 1 January to 1 February and then 29 days on, to 2 March.
    const int year = m.captured(1).toInt();
    const int month = m.captured(2).toInt();
    const int day = m.captured(3).toInt();
    const int hour = m.captured(4).toInt();
    const int minute = m.captured(5).toInt();
    const int second = m.captured(6).toInt();
    // The fraction is cut or filled to three digits: .5 gives 500 and .123456 gives 123.
    const int millisecond = m.captured(7).isEmpty() ? 0 : m.captured(7).left(3).leftJustified(3, u'0').toInt();

    // Month and day roll over; hours, minutes and seconds likewise through the epoch offset.
    const QDate date = QDate(qtYear(year), 1, 1).addMonths(month - 1).addDays(day - 1);
    if (!date.isValid())
        throw ParseError(QStringLiteral("Invalid date format"));
    const qint64 offsetMs = ((hour * 60LL + minute) * 60LL + second) * 1000LL + millisecond;

    const QString zone = m.captured(8);
    if (zone.isEmpty())
        return QDateTime(date, QTime(0, 0), Qt::LocalTime).addMSecs(offsetMs);
    QDateTime utc = QDateTime(date, QTime(0, 0), Qt::UTC).addMSecs(offsetMs);
    if (zone.compare(QLatin1String("Z"), Qt::CaseInsensitive) != 0) {
        const QString digits = QString(zone.mid(1)).remove(u':');
        const int zoneMinutes = digits.left(2).toInt() * 60 + digits.mid(2, 2).toInt();
        // UTC is the local time less its offset, so a plus sign subtracts: 12:00+05:30 moves back
        // 330 minutes to 06:30. An offset of hours alone, such as -08, has no minute digits, which
        // count as 0.
        utc = utc.addSecs((zone.startsWith(u'-') ? 1 : -1) * zoneMinutes * 60LL);
    }
    return utc;
}

} // namespace json
