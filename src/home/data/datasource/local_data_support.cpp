/*
 * Turns stored text into numbers and fetches the stored course language for the local reads and
 * writes. Both parsers check the shape with a pattern before Qt converts the text, and answer with
 * an empty optional instead of throwing.
 */
#include "home/data/datasource/local_data_support.h"

#include "core/database/database_errors.h"
#include "home/data/datasource/local_sf_storage.h"

#include <QRegularExpression>

#include <cmath>

namespace local_data {

std::optional<qint64> parseWholeNumber(const QString& text)
{
    static const QRegularExpression wholeNumber(QStringLiteral("^[+-]?[0-9]+$"));
    const QString trimmed = text.trimmed();
    if (!wholeNumber.match(trimmed).hasMatch())
        return std::nullopt;
    // The pattern sets no limit on length: "9223372036854775808" passes it but is one too large
    // for qint64, so ok turns false.
    bool ok = false;
    const qint64 value = trimmed.toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

std::optional<double> parseDecimalNumber(const QString& text)
{
    // Digits with an optional fraction; no "nan", "inf" or hexadecimal forms.
    static const QRegularExpression decimalNumber(QStringLiteral("^[+-]?([0-9]+(\\.[0-9]*)?|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
    const QString trimmed = text.trimmed();
    if (!decimalNumber.match(trimmed).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = trimmed.toDouble(&ok);
    // "1e999" has the right shape but is beyond the range of a double, so it gives nothing.
    return ok && std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

std::optional<QString> storedCourseLanguage()
{
    return LocalSfStorage().getCurrentCourseLanguage();
}

// Only a missing entry throws; a stored empty text is returned as it is.
QString requireStoredCourseLanguage(const char* operation)
{
    const std::optional<QString> code = storedCourseLanguage();
    if (!code)
        throw db::DatabaseException(QLatin1String(operation) + QStringLiteral(": no course language is stored"));
    return *code;
}

QString errorText(const std::exception& error)
{
    if (const auto* databaseError = dynamic_cast<const db::DatabaseException*>(&error))
        return databaseError->message();
    return QString::fromUtf8(error.what());
}

} // namespace local_data
