#pragma once

// Decoding of the content bodies and the shared readers of their values.
//
// Qt's own JSON decoder turns 12.0 and 1e2 into the integers 12 and 100, but the content models
// must refuse an id written with a fraction or an exponent. So the bodies are decoded here into a
// QCborValue tree, which keeps a number written without fraction or exponent as an integer and
// every other number as a double.

#include <QByteArray>
#include <QByteArrayView>
#include <QCborArray>
#include <QCborMap>
#include <QCborValue>
#include <QJsonObject>
#include <QLatin1StringView>
#include <QList>
#include <QString>

#include <exception>
#include <optional>

#include "core/util/enum_values.h"

// A JSON value held as it came: string, number, boolean, list, object or null.
using JsonAny = QCborValue;

// Every failure of decoding or reading a content body; the message is meant for the log.
class ContentJsonException : public std::exception {
public:
    explicit ContentJsonException(const QString& message);
    const QString& message() const { return message_; }
    const char* what() const noexcept override { return utf8_.constData(); }

private:
    QString message_;
    QByteArray utf8_;
};

// The text is not JSON (or not the expected top-level kind).
class JsonDecodeException : public ContentJsonException {
    using ContentJsonException::ContentJsonException;
};

// A value of the wrong kind, a missing list or object, an unknown required enumeration value.
class JsonValueException : public ContentJsonException {
    using ContentJsonException::ContentJsonException;
};

// Decodes JSON text (UTF-8, an optional byte-order mark, RFC 8259). Throws JsonDecodeException
// with the byte offset of the fault.
QCborValue decodeContentJson(QByteArrayView text);
// The same, requiring an object at the top.
QCborMap decodeContentJsonObject(QByteArrayView text);
// For a body that Qt has already decoded; 12.0 arrives there as 12 and is read as an integer.
QCborMap contentJsonFromQt(const QJsonObject& object);

// The text form of an "any" value: a string unchanged, an integer in decimal digits, a number
// with a fraction in its shortest form (an integral one with ".0"), true/false, "null" for
// null or nothing, a list or object as compact JSON.
QString jsonAnyText(const QCborValue& value);

// A short description of a value for failure messages: `the string "12"`, `the number 12.5`.
QString describeJsonValue(const QCborValue& value);

// Reads the fields of one JSON object by their kinds. Absent keys read as null. Every failure
// is a JsonValueException that names the model and the key.
class JsonFields {
public:
    JsonFields(const QCborMap& object, const char* modelName)
        : object_(object)
        , modelName_(modelName)
    {
    }

    // A number without fraction or exponent, or null.
    std::optional<qint64> integer(QLatin1StringView key) const;
    // A string, or null.
    std::optional<QString> text(QLatin1StringView key) const;
    // true, false or null.
    std::optional<bool> flag(QLatin1StringView key) const;
    // Anything, held unchanged; absent reads as null.
    JsonAny any(QLatin1StringView key) const;
    // A required object.
    QCborMap object(QLatin1StringView key) const;
    // An object, or nothing for null/absent; any other value fails.
    std::optional<QCborMap> objectOrNone(QLatin1StringView key) const;
    // A required list whose every element is an object, each read by `read`, in array order.
    template <typename T, typename Read>
    QList<T> list(QLatin1StringView key, Read&& read) const
    {
        const QCborArray array = requiredArray(key);
        QList<T> items;
        items.reserve(array.size());
        for (qsizetype i = 0; i < array.size(); ++i)
            items.append(read(elementObject(key, array, i)));
        return items;
    }
    // A required list of anything (its elements are not looked at).
    void anyList(QLatin1StringView key) const { requiredArray(key); }
    // An enumeration by its JSON strings, exactly; anything else gives nothing.
    template <JsonEnum E>
    std::optional<E> enumeration(QLatin1StringView key, const EnumValues<E>& values) const
    {
        const QCborValue value = object_.value(key);
        return value.isString() ? values.decode(value.toString()) : std::nullopt;
    }
    // An enumeration that must match one of its JSON strings.
    template <JsonEnum E>
    E requiredEnumeration(QLatin1StringView key, const EnumValues<E>& values) const
    {
        if (const auto found = enumeration(key, values))
            return *found;
        throw wrongKind(key, QStringLiteral("one of the JSON strings of ") + QLatin1String(EnumInfo<E>::typeName),
            object_.value(key));
    }

private:
    QCborArray requiredArray(QLatin1StringView key) const;
    QCborMap elementObject(QLatin1StringView key, const QCborArray& array, qsizetype index) const;
    JsonValueException wrongKind(QLatin1StringView key, const QString& expected, const QCborValue& found) const;

    const QCborMap& object_;
    const char* modelName_;
};
