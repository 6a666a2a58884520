#pragma once

// Decoding of the content bodies and the shared readers of their values.
//
// The bodies are large (tens to hundreds of megabytes) and come from the network, so they are
// decoded by simdjson: linear in the size of the text, strict (the text must be valid UTF-8 and
// RFC 8259 JSON), and it keeps a number written without fraction or exponent apart from one
// written 12.0 or 1e2, which the content models must refuse as an id. A body is walked by a
// ContentStream, which decodes one element of its lists at a time into a ContentDocument; the
// models read a document in place through ContentValue views, and only the values that a model
// keeps as "any" are copied out, into a QCborValue.
//
// Decode on a worker thread, never on the UI thread.

#include <QByteArray>
#include <QByteArrayView>
#include <QCborValue>
#include <QLatin1StringView>
#include <QList>
#include <QString>
#include <QVarLengthArray>

#include <array>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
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

class ContentObject;

// A view of one value of a ContentDocument, valid while the document lives. A default-made value
// is absent (a key that the object does not have).
class ContentValue {
public:
    enum class Kind {
        Absent,
        Null,
        Boolean,
        Integer, // written without fraction or exponent, and within 64 bits
        Number, // any other number
        Text,
        List,
        Object,
    };

    ContentValue() = default;

    Kind kind() const { return kind_; }
    bool isAbsent() const { return kind_ == Kind::Absent; }
    // Absent or null: what the models read as "no value".
    bool isNone() const { return kind_ == Kind::Absent || kind_ == Kind::Null; }

    // Each for its own kind only.
    bool toBool() const;
    qint64 toInteger() const;
    double toNumber() const; // an Integer or a Number
    QString toText() const;
    QByteArrayView utf8() const; // a Text's bytes, in the document
    QList<ContentValue> elements() const; // a List's, in order
    ContentObject toObject() const;

    // The value copied out as it came; absent gives an undefined value. Of a repeated key the last
    // value is kept, at the place where the key came first.
    QCborValue toAny() const;

private:
    friend class ContentDocument;
    friend class ContentObject;
    struct Access;

    Kind kind_ = Kind::Absent;
    alignas(8) std::array<std::byte, 16> element_ {}; // the decoder's own view of the value
};

// One member of an object, its key as UTF-8 bytes in the document.
struct ContentMember {
    QByteArrayView key;
    ContentValue value;
};
using ContentMembers = QVarLengthArray<ContentMember, 32>;

// A view of an object of a ContentDocument, valid while the document lives.
class ContentObject {
public:
    // An object without members.
    ContentObject() = default;

    // The members in the order they were written; a repeated key comes each time.
    void appendMembersTo(ContentMembers& members) const;

private:
    friend class ContentValue;
    explicit ContentObject(const ContentValue& value)
        : value_(value)
    {
    }
    ContentValue value_;
};

// A decoded JSON text. Its views stay valid while it lives, also when it is moved.
class ContentDocument {
public:
    // Decodes JSON text (UTF-8, an optional byte-order mark, RFC 8259; lists and objects nest
    // 256 deep at most, counting the `enclosingDepth` levels that enclose a text cut out of a
    // larger one). An integer too large for 64 bits is read as a Number. Throws
    // JsonDecodeException.
    explicit ContentDocument(QByteArrayView text, int enclosingDepth = 0);
    ~ContentDocument();
    ContentDocument(ContentDocument&&) noexcept;
    ContentDocument& operator=(ContentDocument&&) noexcept;

    ContentValue root() const;
    // The top-level value, which must be an object; else JsonDecodeException.
    ContentObject rootObject() const;

private:
    friend class ContentStream;
    struct Decoded;

    // Decodes into the memory of an earlier document (`reused`, when there is one), and reads the
    // text where it is when at least kJsonPadding readable bytes follow it.
    ContentDocument(QByteArrayView text, int enclosingDepth, std::unique_ptr<Decoded> reused, bool paddingFollows);

    std::unique_ptr<Decoded> decoded_;
};

// The text form of an "any" value: a string unchanged, an integer in decimal digits, a number
// with a fraction in its shortest form (an integral one with ".0"), true/false, "null" for
// null or nothing, a list or object as compact JSON.
QString jsonAnyText(const QCborValue& value);

// A short description of a value for failure messages: `the string "12"`, `the number 12.5`.
QString describeJsonValue(const ContentValue& value);

// Reads the fields of one JSON object by their kinds. Absent keys read as null; of a repeated key
// the last value counts. Every failure is a JsonValueException that names the model and the key.
// The keys asked for are ASCII.
class JsonFields {
public:
    JsonFields(const ContentObject& object, const char* modelName);
    // The members of several objects read as one object; a later object's member wins.
    JsonFields(const QList<ContentObject>& objects, const char* modelName);

    // A number without fraction or exponent, or null.
    std::optional<qint64> integer(QLatin1StringView key) const;
    // A string, or null.
    std::optional<QString> text(QLatin1StringView key) const;
    // true, false or null.
    std::optional<bool> flag(QLatin1StringView key) const;
    // The value as it came (of a repeated key the last one); absent when there is none.
    ContentValue value(QLatin1StringView key) const;
    // Anything, held unchanged; absent reads as null.
    JsonAny any(QLatin1StringView key) const;
    // A required object.
    ContentObject object(QLatin1StringView key) const;
    // An object, or nothing for null/absent; any other value fails.
    std::optional<ContentObject> objectOrNone(QLatin1StringView key) const;
    // A required list whose every element is an object, each read by `read`, in array order.
    template <typename T, typename Read>
    QList<T> list(QLatin1StringView key, Read&& read) const
    {
        const QList<ContentValue> elements = requiredList(key).elements();
        QList<T> items;
        items.reserve(elements.size());
        for (qsizetype i = 0; i < elements.size(); ++i)
            items.append(read(elementObject(key, elements[i], i)));
        return items;
    }
    // A required list of anything (its elements are not looked at).
    void anyList(QLatin1StringView key) const { requiredList(key); }
    // An enumeration by its JSON strings, exactly; anything else gives nothing.
    template <JsonEnum E>
    std::optional<E> enumeration(QLatin1StringView key, const EnumValues<E>& values) const
    {
        const ContentValue found = value(key);
        return found.kind() == ContentValue::Kind::Text ? values.decode(found.toText()) : std::nullopt;
    }
    // An enumeration that must match one of its JSON strings.
    template <JsonEnum E>
    E requiredEnumeration(QLatin1StringView key, const EnumValues<E>& values) const
    {
        if (const auto found = enumeration(key, values))
            return *found;
        throw wrongKind(key, QStringLiteral("one of the JSON strings of ") + QLatin1String(EnumInfo<E>::typeName), value(key));
    }

    // The failures of a model's key: a value of the wrong kind, a list element that is not an object.
    static JsonValueException wrongKind(
        const char* modelName, QLatin1StringView key, const QString& expected, const ContentValue& found);
    static JsonValueException notAnObject(const char* modelName, QLatin1StringView key, qsizetype index, const ContentValue& element);

private:
    ContentValue requiredList(QLatin1StringView key) const;
    ContentObject elementObject(QLatin1StringView key, const ContentValue& element, qsizetype index) const;
    JsonValueException wrongKind(QLatin1StringView key, const QString& expected, const ContentValue& found) const;

    // Looked up from the back, so that the last of a repeated key is found first.
    ContentMembers members_;
    const char* modelName_;
};

// Bytes after the end of a text that the on-demand decoder may read (it never uses them).
inline constexpr qsizetype kJsonPadding = 64;

// Makes room for kJsonPadding bytes after the text, so that a ContentStream reads it where it is
// instead of copying it. A text that is not shared grows in place (the system moves a large block
// without copying its pages); a shared one is copied.
void reserveJsonPadding(QByteArray& text);

// Whether the bytes are UTF-8, checked without a copy.
bool isUtf8(QByteArrayView bytes);

// A content body read from its top-level object one member at a time: an outline of the text
// (brackets matched, strings stepped over) finds where each value stands, and of a list one
// element after the other is decoded into a ContentDocument of its own and handed on, so a body of
// hundreds of megabytes is read while holding only its text and one element (no index of the
// whole text).
//
// It reads the body as JsonFields reads a decoded one, with the same failures: of a key that comes
// more than once (in one text, or in several texts read as one object) the last counts. A
// ContentDocument refuses a text that is not JSON before anything is read; a stream finds such a
// fault where it stands, so it holds on to the first failure of a value (a JsonValueException of
// its own, or any other ContentJsonException that a reader throws) instead of throwing it: from
// then on nothing is handed on, the rest of the body is still decoded, and finish() throws the
// failure unless the body turned out not to be JSON (JsonDecodeException, thrown where it is met).
// Any other exception of a reader ends the reading at once.
class ContentStream {
public:
    // One JSON object, or several whose members read as one object (a later text's member wins).
    // A text without room for kJsonPadding bytes after its end is copied. `modelName` names the
    // body's model in failures.
    ContentStream(QList<QByteArray> texts, const char* modelName);
    ~ContentStream();
    ContentStream(const ContentStream&) = delete;
    ContentStream& operator=(const ContentStream&) = delete;

    // The required list under `key`: `begin` gets its length, then `read` each element, an
    // object, in order.
    void list(QLatin1StringView key, const std::function<void(qsizetype count)>& begin,
        const std::function<void(const ContentObject& element)>& read);
    // The required object under `key`.
    void object(QLatin1StringView key, const std::function<void(const ContentObject& object)>& read);
    // Whether a failure is held: nothing more will be handed on.
    bool failed() const;
    // Decodes every member that was not read, then throws the failure held, if any.
    void finish();

private:
    struct Walk;
    std::unique_ptr<Walk> walk_;
};
