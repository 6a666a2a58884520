#pragma once

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <stdexcept>

// Reading server bodies into models. A key that is missing or null gives the field's default; a
// present value of another JSON type is a parse failure. Failure texts name keys, never values,
// so that they may be logged.
namespace json {

class ParseError : public std::runtime_error {
public:
    explicit ParseError(const QString& message);
    QString message() const { return message_; }

private:
    QString message_;
};

// The date text the server uses for "no date".
inline const QString defaultDateText = QStringLiteral("0000-00-00T00:00:00.000Z");

// The value when it is a JSON number that a qint64 holds exactly: whole and in range.
std::optional<qint64> wholeNumber(const QJsonValue& value);

QString text(const QJsonObject& object, const QString& key, const QString& fallback = QString());
qint64 integer(const QJsonObject& object, const QString& key, qint64 fallback = 0);
// Any JSON number.
double real(const QJsonObject& object, const QString& key, double fallback = 0.0);
bool flag(const QJsonObject& object, const QString& key, bool fallback = false);
// An ISO-8601 text; missing or null gives the date of fallbackText.
QDateTime dateTime(const QJsonObject& object, const QString& key, const QString& fallbackText = defaultDateText);
// Missing or null is a failure: the key must hold a list of texts.
QStringList requiredTextList(const QJsonObject& object, const QString& key);
// Missing or null is a failure: the key must hold a list of objects.
QList<QJsonObject> requiredObjectList(const QJsonObject& object, const QString& key);

// Throws ParseError when the value is present and not of the type.
void expectText(const QJsonObject& object, const QString& key);
void expectInteger(const QJsonObject& object, const QString& key);

// ISO-8601: date, optionally "T" or a blank and a time with optional fraction, optionally "Z" or
// an offset. Fields roll over as the server's own parser does: month 0 is December of the year
// before, day 0 the last day of the month before. Without a zone the time is local.
QDateTime parseDateTime(const QString& text);

// Runs parse; any failure inside comes out as a ParseError whose message is "Exception: " and
// the failure's text.
template <typename T>
T rethrowAsException(const std::function<T()>& parse)
{
    try {
        return parse();
    } catch (const ParseError& error) {
        throw ParseError(QStringLiteral("Exception: ") + error.message());
    }
}

} // namespace json
