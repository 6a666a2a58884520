/*
 * Decodes JSON content with simdjson and reads it in typed, checked steps. A ContentDocument
 * decodes one text whole; its ContentValue and ContentObject views point into its parser and are
 * good only while it lives, and JsonFields picks members out of them by key. A ContentStream
 * serves large bodies: an Outline finds where the members lie, then list and object decode one
 * value at a time in reused parser memory. Malformed JSON throws as soon as it is met, while the
 * first value of a wrong kind is held until finish, which must therefore be called last.
 */
#include "home/data/model/content_json.h"

#include <QCborArray>
#include <QCborMap>
#include <QCborStreamWriter>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

#include <simdjson.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <vector>

ContentJsonException::ContentJsonException(const QString& message)
    : message_(message)
    , utf8_(message.toUtf8())
{
}

namespace dom = simdjson::dom;

// A ContentValue keeps the decoder's element in its own bytes, so that no header needs simdjson.
struct ContentValue::Access {
    // The element is copied as raw bytes, which is only allowed for a trivially copyable type that
    // fits; if the element type outgrew its place, the build would stop here.
    static_assert(std::is_trivially_copyable_v<dom::element> && sizeof(dom::element) <= sizeof(ContentValue::element_)
        && alignof(dom::element) <= alignof(ContentValue));

    static ContentValue of(const dom::element& element)
    {
        ContentValue value;
        // The kind is kept beside the bytes, so the accessors can test it without rebuilding the
        // element. The bytes refer to the parser's memory and are not a copy of the content.
        value.kind_ = kindOf(element);
        std::memcpy(value.element_.data(), &element, sizeof element);
        return value;
    }

    static dom::element element(const ContentValue& value)
    {
        dom::element element;
        std::memcpy(&element, value.element_.data(), sizeof element);
        return element;
    }

    static Kind kindOf(const dom::element& element)
    {
        switch (element.type()) {
        case dom::element_type::ARRAY: return Kind::List;
        case dom::element_type::OBJECT: return Kind::Object;
        case dom::element_type::INT64: return Kind::Integer;
        // Beyond the signed 64 bits: a number, but not an integer.
        case dom::element_type::UINT64: return Kind::Number;
        case dom::element_type::DOUBLE: return Kind::Number;
        case dom::element_type::STRING: return Kind::Text;
        case dom::element_type::BOOL: return Kind::Boolean;
        case dom::element_type::NULL_VALUE: return Kind::Null;
        }
        return Kind::Null;
    }
};

namespace {

// How deep lists and objects may nest: deep enough for every real body, and the recursive copy
// into an "any" value cannot exhaust the stack. simdjson counts a value inside the innermost
// list or object as one level more, so it is given one more.
constexpr std::size_t kMaxDepth = 256;

std::string_view viewOf(QByteArrayView bytes)
{
    return {bytes.data(), std::size_t(bytes.size())};
}

QByteArrayView bytesOf(std::string_view view)
{
    return {view.data(), qsizetype(view.size())};
}

QString reasonOf(simdjson::error_code error)
{
    switch (error) {
    case simdjson::EMPTY: return QStringLiteral("a value is missing");
    case simdjson::UTF8_ERROR: return QStringLiteral("the text is not valid UTF-8");
    case simdjson::DEPTH_ERROR: return QStringLiteral("nested too deeply");
    case simdjson::NUMBER_ERROR: return QStringLiteral("bad number");
    case simdjson::STRING_ERROR: return QStringLiteral("bad string (an escape or a lone surrogate)");
    case simdjson::UNESCAPED_CHARS: return QStringLiteral("a control character inside a string");
    case simdjson::UNCLOSED_STRING: return QStringLiteral("the string is not closed");
    default: return QString::fromUtf8(simdjson::error_message(error));
    }
}

[[noreturn]] void failDecoding(simdjson::error_code error)
{
    throw JsonDecodeException(QStringLiteral("Invalid JSON: ") + reasonOf(error));
}

// The text with every integer that no 64-bit integer holds written with a fraction (".0"
// appended), so that the decoder reads it as a number; nothing when there is none. Strings are
// stepped over; the rest need not be valid, the decoder judges it afterwards.
std::optional<QByteArray> withWideIntegersAsFractions(QByteArrayView text)
{
    const auto isNumberChar = [](char c) { return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E'; };
    QByteArray widened;
    // How much of the text has been copied into widened so far. It moves only when a number is
    // widened, so zero at the end means that nothing was changed and no copy was made.
    qsizetype copied = 0;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size;) {
        const char c = text[i];
        if (c == '"') {
            for (++i; i < size && text[i] != '"'; ++i) {
                // Skips the escaped character too, so that an escaped quote does not end the
                // string and digits inside strings are not touched.
                if (text[i] == '\\')
                    ++i;
            }
            ++i;
            continue;
        }
        if (c != '-' && !(c >= '0' && c <= '9')) {
            ++i;
            continue;
        }
        const qsizetype start = i;
        while (i < size && isNumberChar(text[i]))
            ++i;
        const std::string_view token = viewOf(text.sliced(start, i - start));
        if (token.find_first_of(".eE") != std::string_view::npos)
            continue;
        const char* end = token.data() + token.size();
        // The whole token has to be consumed without overflow. 18446744073709551615 fits the
        // unsigned type and stays as it is; 18446744073709551616 fits neither and becomes
        // 18446744073709551616.0.
        const auto fits = [&](auto value) {
            const auto [ptr, error] = std::from_chars(token.data(), end, value);
            return ptr == end && error == std::errc();
        };
        if (fits(qint64 {}) || fits(quint64 {}))
            continue;
        const bool digitsOnly = token.find_first_not_of("0123456789", token.front() == '-' ? 1 : 0) == std::string_view::npos;
        if (!digitsOnly || token == "-") // not a number at all: the decoder refuses it
            continue;
        widened.append(text.sliced(copied, i - copied));
        widened.append(".0");
        copied = i;
    }
    if (copied == 0)
        return std::nullopt;
    widened.append(text.sliced(copied));
    return widened;
}

// Of a repeated key the last value, at the place where the key came first.
std::vector<std::pair<std::string_view, dom::element>> distinctMembers(const dom::object& object)
{
    std::vector<std::pair<std::string_view, dom::element>> members;
    // Maps a key to its index in members; the views refer to the parser's strings, so no key is
    // copied. {"a":1,"b":2,"a":3} gives a with 3, then b with 2.
    QHash<QByteArrayView, std::size_t> places;
    for (const dom::key_value_pair member : object) {
        const auto place = places.constFind(bytesOf(member.key));
        if (place == places.constEnd()) {
            places.insert(bytesOf(member.key), members.size());
            members.emplace_back(member.key, member.value);
        } else {
            members[*place].second = member.value;
        }
    }
    return members;
}

void writeCbor(QCborStreamWriter& writer, const dom::element& element)
{
    switch (element.type()) {
    case dom::element_type::ARRAY: {
        const dom::array array = element.get_array().value_unsafe();
        writer.startArray(array.size());
        for (const dom::element item : array)
            writeCbor(writer, item);
        writer.endArray();
        return;
    }
    case dom::element_type::OBJECT: {
        const auto members = distinctMembers(element.get_object().value_unsafe());
        writer.startMap(members.size());
        for (const auto& [key, value] : members) {
            writer.appendTextString(key.data(), qsizetype(key.size()));
            writeCbor(writer, value);
        }
        writer.endMap();
        return;
    }
    case dom::element_type::INT64: writer.append(qint64(element.get_int64().value_unsafe())); return;
    // Beyond the signed range, so written as a double, in line with kindOf, which calls it a
    // Number; 9223372036854775808 is the first such value.
    case dom::element_type::UINT64: writer.append(double(element.get_uint64().value_unsafe())); return;
    case dom::element_type::DOUBLE: writer.append(element.get_double().value_unsafe()); return;
    case dom::element_type::STRING: {
        const std::string_view text = element.get_string().value_unsafe();
        writer.appendTextString(text.data(), qsizetype(text.size()));
        return;
    }
    case dom::element_type::BOOL: writer.append(element.get_bool().value_unsafe()); return;
    case dom::element_type::NULL_VALUE: writer.append(nullptr); return;
    }
}

QString describeContainer(ContentValue::Kind kind)
{
    return kind == ContentValue::Kind::List ? QStringLiteral("a list") : QStringLiteral("an object");
}

QString kindWord(const ContentValue& value)
{
    switch (value.kind()) {
    case ContentValue::Kind::Integer:
    case ContentValue::Kind::Number: return QStringLiteral("number");
    case ContentValue::Kind::Text: return QStringLiteral("string");
    case ContentValue::Kind::Boolean: return QStringLiteral("boolean");
    case ContentValue::Kind::List: return QStringLiteral("list");
    case ContentValue::Kind::Object: return QStringLiteral("object");
    case ContentValue::Kind::Absent:
    case ContentValue::Kind::Null: break;
    }
    return QStringLiteral("null");
}

} // namespace

// ---- the document ----

struct ContentDocument::Decoded {
    dom::parser parser; // holds the document: never moved while views exist
    dom::element root;
};

ContentDocument::ContentDocument(QByteArrayView text, int enclosingDepth)
    : ContentDocument(text, enclosingDepth, nullptr, false)
{
}

// reused brings the parser of an earlier document, whose views end with this. paddingFollows
// promises that at least simdjson's padding of readable bytes comes after text, so the parser may
// read in place; without that promise it copies the text first.
ContentDocument::ContentDocument(QByteArrayView text, int enclosingDepth, std::unique_ptr<Decoded> reused, bool paddingFollows)
    : decoded_(reused ? std::move(reused) : std::make_unique<Decoded>())
{
    if (text.size() >= 3 && text.startsWith("\xEF\xBB\xBF"))
        text = text.sliced(3);
    if (enclosingDepth < 0 || std::size_t(enclosingDepth) >= kMaxDepth)
        failDecoding(simdjson::DEPTH_ERROR);
    // Levels around this text count against the same limit: an element of a list in the root
    // object has enclosingDepth 2 and is given 257 - 2 = 255, so a body read in parts may nest no
    // deeper than one decoded whole.
    const std::size_t maxDepth = kMaxDepth + 1 - std::size_t(enclosingDepth);
    dom::parser& parser = decoded_->parser;
    // The parser keeps the memory it has, so that decoding many texts one after another touches
    // no fresh memory once the largest has been decoded.
    const auto allocate = [&](std::size_t size) {
        // Called even when the memory suffices, because it also sets the depth limit, which
        // differs from text to text. Taking the maximum with the present capacity keeps the memory
        // from shrinking after a small text.
        if (const auto error = parser.allocate(std::max({parser.capacity(), size, std::size_t(64)}), maxDepth))
            failDecoding(error);
    };
    allocate(std::size_t(text.size()));
    // An empty view may carry a null pointer, which the parser copies from.
    static constexpr char kNothing[] = "";
    auto parsed = parser.parse(text.isEmpty() ? kNothing : text.data(), std::size_t(text.size()), !paddingFollows);
    // The widening pass reads the text again from the start, so it is made only after the decoder
    // has refused a number. If nothing was widened, the first error stands.
    if (parsed.error() == simdjson::NUMBER_ERROR) {
        if (const auto widened = withWideIntegersAsFractions(text)) {
            allocate(std::size_t(widened->size()));
            // Parsed from the parser's own padded copy, since widened promises no padding. widened
            // may go at the end of this block, because the decoded document keeps its strings in
            // the parser.
            parsed = parser.parse(widened->constData(), std::size_t(widened->size()));
        }
    }
    if (parsed.error())
        failDecoding(parsed.error());
    decoded_->root = parsed.value_unsafe();
}

ContentDocument::~ContentDocument() = default;
ContentDocument::ContentDocument(ContentDocument&&) noexcept = default;
ContentDocument& ContentDocument::operator=(ContentDocument&&) noexcept = default;

ContentValue ContentDocument::root() const
{
    return ContentValue::Access::of(decoded_->root);
}

ContentObject ContentDocument::rootObject() const
{
    const ContentValue value = root();
    if (value.kind() != ContentValue::Kind::Object)
        throw JsonDecodeException(QStringLiteral("Invalid JSON: an object is expected, not a ") + kindWord(value));
    return value.toObject();
}

// ---- values ----

bool ContentValue::toBool() const
{
    // The accessors here do not throw on a wrong kind: they give false, 0 or an empty value. A
    // caller that must tell false from a mistake looks at kind() first, as JsonFields does.
    return kind_ == Kind::Boolean && Access::element(*this).get_bool().value_unsafe();
}

qint64 ContentValue::toInteger() const
{
    return kind_ == Kind::Integer ? Access::element(*this).get_int64().value_unsafe() : 0;
}

double ContentValue::toNumber() const
{
    if (kind_ != Kind::Integer && kind_ != Kind::Number)
        return 0.0;
    const dom::element element = Access::element(*this);
    if (element.type() == dom::element_type::UINT64)
        return double(element.get_uint64().value_unsafe());
    return element.get_double().value_unsafe(); // also converts an integer
}

QByteArrayView ContentValue::utf8() const
{
    // A view into the parser's memory, so it must not outlive the document; toText makes a copy
    // that may.
    return kind_ == Kind::Text ? bytesOf(Access::element(*this).get_string().value_unsafe()) : QByteArrayView();
}

QString ContentValue::toText() const
{
    const QByteArrayView bytes = utf8();
    return QString::fromUtf8(bytes.data(), bytes.size());
}

QList<ContentValue> ContentValue::elements() const
{
    QList<ContentValue> items;
    if (kind_ != Kind::List)
        return items;
    const dom::array array = Access::element(*this).get_array().value_unsafe();
    items.reserve(qsizetype(array.size()));
    for (const dom::element item : array)
        items.append(Access::of(item));
    return items;
}

ContentObject ContentValue::toObject() const
{
    // Another kind gives an object without members, in which a JsonFields reader finds each key
    // missing.
    return ContentObject(kind_ == Kind::Object ? *this : ContentValue());
}

QCborValue ContentValue::toAny() const
{
    switch (kind_) {
    case Kind::Absent: return QCborValue();
    case Kind::Null: return QCborValue(nullptr);
    case Kind::Boolean: return QCborValue(toBool());
    case Kind::Integer: return QCborValue(toInteger());
    case Kind::Number: return QCborValue(toNumber());
    case Kind::Text: return QCborValue(toText());
    case Kind::List:
    case Kind::Object: break;
    }
    // Written as CBOR and read back: QCborMap::insert would look for the key among all before it.
    QByteArray cbor;
    {
        // In a block of its own so that the writer is gone before its bytes are read back.
        QCborStreamWriter writer(&cbor);
        writeCbor(writer, Access::element(*this));
    }
    return QCborValue::fromCbor(cbor);
}

void ContentObject::appendMembersTo(ContentMembers& members) const
{
    if (value_.kind() != ContentValue::Kind::Object)
        return;
    // Repeated keys are kept here, in order; JsonFields::value settles them by searching from the
    // end.
    const dom::object object = ContentValue::Access::element(value_).get_object().value_unsafe();
    for (const dom::key_value_pair member : object)
        members.append(ContentMember {bytesOf(member.key), ContentValue::Access::of(member.value)});
}

// ---- text forms ----

QString jsonAnyText(const QCborValue& value)
{
    if (value.isString())
        return value.toString();
    if (value.isInteger())
        return QString::number(value.toInteger());
    if (value.isDouble()) {
        const double number = value.toDouble();
        QString text = QString::number(number, 'g', QLocale::FloatingPointShortest);
        // A whole number loses its point in the shortest form: 3.0 is written as 3 and gets .0
        // back, so it stays apart from the integer 3. 2.5 and 1e+21 already show what they are,
        // and infinities and NaN are left alone.
        if (std::isfinite(number) && !text.contains(u'.') && !text.contains(u'e'))
            text += QStringLiteral(".0");
        return text;
    }
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (value.isArray())
        return QString::fromUtf8(QJsonDocument(value.toArray().toJsonArray()).toJson(QJsonDocument::Compact));
    if (value.isMap())
        return QString::fromUtf8(QJsonDocument(value.toMap().toJsonObject()).toJson(QJsonDocument::Compact));
    return QStringLiteral("null");
}

QString describeJsonValue(const ContentValue& value)
{
    switch (value.kind()) {
    case ContentValue::Kind::Absent: return QStringLiteral("nothing (the key is missing)");
    case ContentValue::Kind::Null: return QStringLiteral("null");
    case ContentValue::Kind::Text: {
        QString text = value.toText();
        if (text.size() > 40)
            text = text.left(40) + QStringLiteral("...");
        return QStringLiteral("the string \"") + text + u'"';
    }
    case ContentValue::Kind::Integer:
    case ContentValue::Kind::Number: return QStringLiteral("the number ") + jsonAnyText(value.toAny());
    case ContentValue::Kind::Boolean: return QStringLiteral("the boolean ") + jsonAnyText(value.toAny());
    case ContentValue::Kind::List:
    case ContentValue::Kind::Object: return describeContainer(value.kind());
    }
    return QStringLiteral("a value of another kind");
}

// ---- the field readers ----

JsonFields::JsonFields(const ContentObject& object, const char* modelName)
    : modelName_(modelName)
{
    object.appendMembersTo(members_);
}

JsonFields::JsonFields(const QList<ContentObject>& objects, const char* modelName)
    : modelName_(modelName)
{
    // Members of several objects are joined into one list, so of a key that two objects have, the
    // later object's value counts.
    for (const ContentObject& object : objects)
        object.appendMembersTo(members_);
}

ContentValue JsonFields::value(QLatin1StringView key) const
{
    // Searched from the end so that the last of repeated members wins, in agreement with
    // distinctMembers. The search is linear in the number of members and compares bytes, so a key
    // is matched exactly, case included.
    for (qsizetype i = members_.size() - 1; i >= 0; --i) {
        const QByteArrayView found = members_[i].key;
        if (found.size() == key.size() && std::memcmp(found.data(), key.data(), std::size_t(key.size())) == 0)
            return members_[i].value;
    }
    return ContentValue();
}

namespace {

JsonValueException wrongKindFound(const char* modelName, QLatin1StringView key, const QString& expected, const QString& found)
{
    return JsonValueException(
        QLatin1String(modelName) + u'.' + key + QStringLiteral(": expected ") + expected + QStringLiteral(", found ") + found);
}

} // namespace

JsonValueException JsonFields::wrongKind(
    const char* modelName, QLatin1StringView key, const QString& expected, const ContentValue& found)
{
    return wrongKindFound(modelName, key, expected, describeJsonValue(found));
}

JsonValueException JsonFields::notAnObject(const char* modelName, QLatin1StringView key, qsizetype index, const ContentValue& element)
{
    return JsonValueException(QLatin1String(modelName) + u'.' + key + u'[' + QString::number(index)
        + QStringLiteral("]: expected an object, found ") + describeJsonValue(element));
}

JsonValueException JsonFields::wrongKind(QLatin1StringView key, const QString& expected, const ContentValue& found) const
{
    return wrongKind(modelName_, key, expected, found);
}

std::optional<qint64> JsonFields::integer(QLatin1StringView key) const
{
    // A value that isNone() gives nullopt; another wrong kind throws. A fraction such as 3.0 is a
    // Number and is refused, and so is an integer that does not fit the signed 64 bits.
    const ContentValue found = value(key);
    if (found.kind() == ContentValue::Kind::Integer)
        return found.toInteger();
    if (found.isNone())
        return std::nullopt;
    throw wrongKind(key, QStringLiteral("an integer or null"), found);
}

std::optional<QString> JsonFields::text(QLatin1StringView key) const
{
    const ContentValue found = value(key);
    if (found.kind() == ContentValue::Kind::Text)
        return found.toText();
    if (found.isNone())
        return std::nullopt;
    throw wrongKind(key, QStringLiteral("a string or null"), found);
}

std::optional<bool> JsonFields::flag(QLatin1StringView key) const
{
    const ContentValue found = value(key);
    if (found.kind() == ContentValue::Kind::Boolean)
        return found.toBool();
    if (found.isNone())
        return std::nullopt;
    throw wrongKind(key, QStringLiteral("true, false or null"), found);
}

JsonAny JsonFields::any(QLatin1StringView key) const
{
    const ContentValue found = value(key);
    // A missing key is made an explicit null, since toAny would give the undefined value for it.
    // No kind is refused here, so this reader has nothing to throw for.
    return found.isAbsent() ? QCborValue(nullptr) : found.toAny();
}

ContentObject JsonFields::object(QLatin1StringView key) const
{
    const ContentValue found = value(key);
    // Here a missing key and null throw as well; objectOrNone is the reader that lets them pass.
    if (found.kind() != ContentValue::Kind::Object)
        throw wrongKind(key, QStringLiteral("an object"), found);
    return found.toObject();
}

std::optional<ContentObject> JsonFields::objectOrNone(QLatin1StringView key) const
{
    const ContentValue found = value(key);
    if (found.kind() == ContentValue::Kind::Object)
        return found.toObject();
    if (found.isNone())
        return std::nullopt;
    throw wrongKind(key, QStringLiteral("an object or null"), found);
}

ContentValue JsonFields::requiredList(QLatin1StringView key) const
{
    const ContentValue found = value(key);
    if (found.kind() != ContentValue::Kind::List)
        throw wrongKind(key, QStringLiteral("a list"), found);
    return found;
}

ContentObject JsonFields::elementObject(QLatin1StringView key, const ContentValue& element, qsizetype index) const
{
    if (element.kind() != ContentValue::Kind::Object)
        throw notAnObject(modelName_, key, index, element);
    return element.toObject();
}

// ---- padding and UTF-8 ----

static_assert(kJsonPadding >= qsizetype(simdjson::SIMDJSON_PADDING));

void reserveJsonPadding(QByteArray& text)
{
    // Only the capacity grows; the size, and so the content, stays the same. The decoder may read
    // the bytes beyond the end but draws nothing from them, so their values do not matter.
    if (text.capacity() - text.size() < kJsonPadding)
        text.reserve(text.size() + kJsonPadding);
}

bool isUtf8(QByteArrayView bytes)
{
    return bytes.isEmpty() || simdjson::validate_utf8(bytes.data(), std::size_t(bytes.size()));
}

// ---- the stream ----

namespace {

bool isSpace(char c)
{
    // Just the four space characters of JSON; std::isspace would also let a form feed or a
    // vertical tab through.
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Where a value stands in a text.
struct Span {
    // Offsets from the start of the outlined text, after a byte-order mark, with end one past the
    // last byte. They are only good with an Outline of the same slice.
    std::size_t begin = 0;
    std::size_t end = 0;
};

// The outline of a body: where its values begin and end, found without decoding them and without
// an index of the whole text (an index takes memory in proportion to the body). Lists and objects
// are matched bracket by bracket with strings stepped over; what lies between is judged when the
// value is decoded (a ContentDocument decodes each value that is read or checked, whole).
class Outline {
public:
    // Keeps only a pointer and a size: the text must stay where it is while the outline is used.
    explicit Outline(QByteArrayView text)
        : text_(text.data())
        , size_(std::size_t(text.size()))
    {
    }

    QByteArrayView view(Span span) const { return {text_ + span.begin, qsizetype(span.end - span.begin)}; }
    // Past the end gives a zero character, which matches none of the expected signs, so callers
    // need no bounds check; they compare the place with size_ only to choose between a wrong
    // character and a text that ends too soon.
    char at(std::size_t place) const { return place < size_ ? text_[place] : '\0'; }

    std::size_t skipSpace(std::size_t place) const
    {
        while (place < size_ && isSpace(text_[place]))
            ++place;
        return place;
    }

    // The end of the value that begins at `place`, `depth` levels deep.
    std::size_t valueEnd(std::size_t place, int depth) const
    {
        const char first = at(place);
        if (first == '"')
            return stringEnd(place);
        if (first != '[' && first != '{') {
            // A number or literal runs to the next space or sign: in 12.5,7 the first value ends
            // at the comma. Whether the word means anything is left to the decoder, so tru passes
            // here.
            std::size_t end = place;
            while (end < size_ && !isSpace(text_[end]) && text_[end] != ',' && text_[end] != ']' && text_[end] != '}'
                && text_[end] != ':')
                ++end;
            // Nothing stood where a value must be, as after the comma in [1,] where the closing
            // bracket comes next.
            if (end == place)
                failDecoding(simdjson::EMPTY);
            return end;
        }
        // The closers still awaited, innermost last; a string of characters and not recursion, so
        // deep nesting costs a byte per level and no stack. For [{ it holds ]}, and a ] now would
        // not match the } at its back.
        std::string closers;
        for (std::size_t i = place; i < size_;) {
            const char c = text_[i];
            if (c == '"') {
                i = stringEnd(i);
                continue;
            }
            if (c == '[' || c == '{') {
                // Deeper than any document may be: the decoder would refuse it anyway.
                if (closers.size() + std::size_t(depth) > kMaxDepth)
                    failDecoding(simdjson::DEPTH_ERROR);
                closers.push_back(c == '[' ? ']' : '}');
            } else if (c == ']' || c == '}') {
                if (closers.empty() || closers.back() != c)
                    failDecoding(simdjson::TAPE_ERROR);
                closers.pop_back();
                if (closers.empty())
                    return i + 1;
            }
            ++i;
        }
        failDecoding(simdjson::INCOMPLETE_ARRAY_OR_OBJECT);
    }

    // Hands each element of the list that begins at `place` (its bracket) to `each`, and gives
    // the list's end.
    template <typename Each>
    std::size_t elements(std::size_t place, int depth, Each&& each) const
    {
        std::size_t i = skipSpace(place + 1);
        // The empty list is settled here, since in the loop a closing bracket in place of an
        // element is an error.
        if (at(i) == ']')
            return i + 1;
        for (;;) {
            const std::size_t end = valueEnd(i, depth + 1);
            each(Span {i, end});
            i = skipSpace(end);
            if (at(i) == ',') {
                i = skipSpace(i + 1);
                continue;
            }
            if (at(i) == ']')
                return i + 1;
            failDecoding(i < size_ ? simdjson::TAPE_ERROR : simdjson::INCOMPLETE_ARRAY_OR_OBJECT);
        }
    }

    // Hands each member of the object that begins at `place` (its brace) to `each` (its key as a
    // string token, its value), and gives the object's end.
    template <typename Each>
    std::size_t members(std::size_t place, int depth, Each&& each) const
    {
        std::size_t i = skipSpace(place + 1);
        if (at(i) == '}')
            return i + 1;
        for (;;) {
            // After a comma a further key is required, so {"a":1,} fails here on the brace.
            if (at(i) != '"')
                failDecoding(i < size_ ? simdjson::TAPE_ERROR : simdjson::INCOMPLETE_ARRAY_OR_OBJECT);
            const Span key {i, stringEnd(i)};
            i = skipSpace(key.end);
            if (at(i) != ':')
                failDecoding(i < size_ ? simdjson::TAPE_ERROR : simdjson::INCOMPLETE_ARRAY_OR_OBJECT);
            const std::size_t begin = skipSpace(i + 1);
            const Span value {begin, valueEnd(begin, depth + 1)};
            each(key, value);
            i = skipSpace(value.end);
            if (at(i) == ',') {
                i = skipSpace(i + 1);
                continue;
            }
            if (at(i) == '}')
                return i + 1;
            failDecoding(i < size_ ? simdjson::TAPE_ERROR : simdjson::INCOMPLETE_ARRAY_OR_OBJECT);
        }
    }

private:
    // The end of the string that begins at `place` (its quote): the next quote that no backslash
    // escapes.
    std::size_t stringEnd(std::size_t place) const
    {
        for (std::size_t from = place + 1; from < size_;) {
            const void* found = std::memchr(text_ + from, '"', size_ - from);
            if (!found)
                break;
            const std::size_t quote = std::size_t(static_cast<const char*>(found) - text_);
            // Counts the backslashes just before the quote. An even number are escaped
            // backslashes, so the quote closes the string; after an odd number the quote itself is
            // escaped and the search goes on. In "a\\" two precede the last quote and it closes;
            // in "a\"b" one precedes the middle quote and it does not.
            std::size_t backslashes = 0;
            while (quote - backslashes > place + 1 && text_[quote - backslashes - 1] == '\\')
                ++backslashes;
            if (backslashes % 2 == 0)
                return quote + 1;
            from = quote + 1;
        }
        failDecoding(simdjson::UNCLOSED_STRING);
    }

    const char* text_;
    std::size_t size_;
};

// The word for what a value that begins with this character is.
QString kindWordOf(char first)
{
    // Judged by the first character alone, which is enough for a message; the value has not been
    // decoded. A character that begins no JSON value fails as malformed instead.
    switch (first) {
    case '[': return QStringLiteral("list");
    case '{': return QStringLiteral("object");
    case '"': return QStringLiteral("string");
    case 't':
    case 'f': return QStringLiteral("boolean");
    case 'n': return QStringLiteral("null");
    default: break;
    }
    if (first == '-' || (first >= '0' && first <= '9'))
        return QStringLiteral("number");
    failDecoding(first == '\0' ? simdjson::EMPTY : simdjson::TAPE_ERROR);
}

} // namespace

// What a ContentStream knows of its texts: where each top-level member lies, which have been read,
// and the first failure held. The texts must not change once indexMembers has run, for the spans
// are offsets into them.
struct ContentStream::Walk {
    struct Member {
        Span value;
        bool read = false;
    };
    struct Text {
        QByteArray bytes;
        std::size_t start = 0; // after a byte-order mark
        std::vector<Member> members;

        Outline outline() const { return Outline(QByteArrayView(bytes).sliced(qsizetype(start))); }
    };

    std::vector<Text> texts;
    const char* modelName;
    // Of each key, the text and the place of its last member.
    QHash<QByteArray, std::pair<int, std::size_t>> lastMembers;
    // The first failure of content. While it is set, readers are no longer called, but decoding
    // goes on so that malformed JSON further on is still found.
    std::exception_ptr held;
    // The memory of the last document decoded, for the next.
    std::unique_ptr<ContentDocument::Decoded> spare;

    // Decodes a value of a text, `depth` levels deep, where it stands (the rest of the body and
    // its padding follow it) and in the memory of the document decoded before.
    ContentDocument decode(const Outline& outline, Span span, int depth)
    {
        return ContentDocument(outline.view(span), depth, std::move(spare), true);
    }
    // Leaves the document without its parser, so it must be done with, and so must the values and
    // objects taken from it: the next decode overwrites them. If an exception skips this call,
    // decode just makes a new parser.
    void recycle(ContentDocument& document) { spare = std::move(document.decoded_); }

    // A key as its bytes, unescaped.
    QByteArray keyOf(const Outline& outline, Span key)
    {
        const QByteArrayView token = outline.view(key);
        const QByteArrayView inside = token.sliced(1, token.size() - 2);
        const bool plain = std::none_of(inside.begin(), inside.end(), [](char c) { return c == '\\' || uchar(c) < 0x20; });
        if (plain)
            return inside.toByteArray();
        ContentDocument document = decode(outline, key, 1);
        const QByteArray unescaped = document.root().utf8().toByteArray();
        recycle(document);
        return unescaped;
    }

    // Decodes a value that no reader takes, `depth` levels deep, and describes it for failures. A
    // list or object is decoded one element or member at a time, so a large one is never held whole.
    QString checkedDescription(const Outline& outline, Span value, int depth)
    {
        // Decoding is the whole check: malformed text throws, and the result is given up at once.
        const auto check = [&](Span part) {
            ContentDocument document = decode(outline, part, depth + 1);
            recycle(document);
        };
        switch (outline.at(value.begin)) {
        case '[':
            outline.elements(value.begin, depth, check);
            return describeContainer(ContentValue::Kind::List);
        case '{':
            outline.members(value.begin, depth, [&](Span key, Span member) {
                keyOf(outline, key);
                check(member);
            });
            return describeContainer(ContentValue::Kind::Object);
        default: {
            ContentDocument document = decode(outline, value, depth);
            const QString description = describeJsonValue(document.root());
            recycle(document);
            return description;
        }
        }
    }

    // Finds where each member is and where each key's last member is, and checks that each text
    // is one object and nothing follows it.
    void indexMembers()
    {
        for (int index = 0; index < int(texts.size()); ++index) {
            Text& text = texts[std::size_t(index)];
            const QByteArrayView bytes = QByteArrayView(text.bytes).sliced(qsizetype(text.start));
            // The whole text is tested first, bytes between the values included. In valid UTF-8 a
            // byte that looks like a quote or bracket is one, so the outline may go byte by byte.
            if (!isUtf8(bytes))
                failDecoding(simdjson::UTF8_ERROR);
            const Outline outline(bytes);
            const std::size_t begin = outline.skipSpace(0);
            if (outline.at(begin) != '{')
                throw JsonDecodeException(QStringLiteral("Invalid JSON: an object is expected, not a ") + kindWordOf(outline.at(begin)));
            const std::size_t end = outline.members(begin, 0, [&](Span key, Span value) {
                // insert replaces an earlier entry, so the last member of a key wins, also across
                // texts: with the key x in texts 0 and 1, the entry ends up naming text 1.
                // members.size() is the index that the push_back below gives this member.
                lastMembers.insert(keyOf(outline, key), {index, text.members.size()});
                text.members.push_back(Member {value});
            });
            if (outline.skipSpace(end) != std::size_t(bytes.size()))
                failDecoding(simdjson::TRAILING_CONTENT);
        }
    }

    // Hands the value of the key's last member to `use`; false when no member has the key.
    template <typename Use>
    bool withMember(QLatin1StringView key, Use&& use)
    {
        const auto found = lastMembers.constFind(QByteArray::fromRawData(key.data(), key.size()));
        if (found == lastMembers.constEnd())
            return false;
        const auto [index, place] = *found;
        Text& text = texts[std::size_t(index)];
        // Only the last member of a key is marked. Earlier ones stay unread, so finish still
        // decodes them and malformed JSON in them is not passed over.
        text.members[place].read = true;
        use(text.outline(), text.members[place].value);
        return true;
    }

    void hold(std::exception_ptr failure)
    {
        if (!held)
            held = std::move(failure);
    }

    // Runs a reader, holding its failure of content.
    template <typename Read>
    void readHeld(Read&& read)
    {
        if (held)
            return;
        try {
            read();
        } catch (const JsonDecodeException&) {
            throw;
        } catch (const ContentJsonException&) {
            hold(std::current_exception());
        }
    }

    void holdWrongKind(QLatin1StringView key, const QString& expected, const QString& found)
    {
        hold(std::make_exception_ptr(wrongKindFound(modelName, key, expected, found)));
    }
};

ContentStream::ContentStream(QList<QByteArray> texts, const char* modelName)
    : walk_(std::make_unique<Walk>())
{
    walk_->modelName = modelName;
    for (QByteArray& bytes : texts) {
        // Done before the spans are taken, because reserve may move the text. The padding is what
        // lets decode read in place even a value near the end of the text.
        reserveJsonPadding(bytes);
        const std::size_t start = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
        walk_->texts.push_back(Walk::Text {std::move(bytes), start, {}});
    }
    walk_->indexMembers();
}

ContentStream::~ContentStream() = default;

bool ContentStream::failed() const
{
    return bool(walk_->held);
}

void ContentStream::list(QLatin1StringView key, const std::function<void(qsizetype count)>& begin,
    const std::function<void(const ContentObject& element)>& read)
{
    const QString expected = QStringLiteral("a list");
    const bool present = walk_->withMember(key, [&](const Outline& outline, Span value) {
        if (outline.at(value.begin) != '[')
            return walk_->holdWrongKind(key, expected, walk_->checkedDescription(outline, value, 1));
        // The list is walked twice: first only to count, so that begin can be told the number
        // before the first element, then to decode. The counting pass finds the ends of the
        // elements but decodes nothing.
        qsizetype count = 0;
        outline.elements(value.begin, 1, [&](Span) { ++count; });
        // Also called for an empty list, with 0, but not once a failure is held; begin itself may
        // be empty.
        if (!walk_->held && begin)
            begin(count);
        qsizetype index = 0;
        outline.elements(value.begin, 1, [&](Span element) {
            // Decoded even when a failure is held, so that malformed JSON in a later element still
            // comes out. The depth is 2 because the root object and the list lie around the
            // element.
            ContentDocument document = walk_->decode(outline, element, 2);
            const ContentValue root = document.root();
            // A wrong element is held with its zero-based index; the readHeld that follows then
            // does nothing, so read never gets the empty object that toObject would give.
            if (root.kind() != ContentValue::Kind::Object && !walk_->held)
                walk_->hold(std::make_exception_ptr(JsonFields::notAnObject(walk_->modelName, key, index, root)));
            // The object handed to read is a view into document; read has to copy what it keeps,
            // for the recycle below gives the memory to the next element.
            walk_->readHeld([&] { read(root.toObject()); });
            walk_->recycle(document);
            ++index;
        });
    });
    if (!present)
        walk_->holdWrongKind(key, expected, describeJsonValue(ContentValue()));
}

void ContentStream::object(QLatin1StringView key, const std::function<void(const ContentObject& object)>& read)
{
    const QString expected = QStringLiteral("an object");
    const bool present = walk_->withMember(key, [&](const Outline& outline, Span value) {
        if (outline.at(value.begin) != '{')
            return walk_->holdWrongKind(key, expected, walk_->checkedDescription(outline, value, 1));
        ContentDocument document = walk_->decode(outline, value, 1);
        walk_->readHeld([&] { read(document.rootObject()); });
        walk_->recycle(document);
    });
    if (!present)
        walk_->holdWrongKind(key, expected, describeJsonValue(ContentValue()));
}

void ContentStream::finish()
{
    // Values nobody asked for are decoded too, so a body counts as readable only when all of it
    // is. Malformed JSON found here throws before the held failure below and so takes its place.
    for (const Walk::Text& text : walk_->texts) {
        const Outline outline = text.outline();
        for (const Walk::Member& member : text.members)
            if (!member.read)
                walk_->checkedDescription(outline, member.value, 1);
    }
    // Without this call a held failure would go unnoticed unless failed() is asked.
    if (walk_->held)
        std::rethrow_exception(walk_->held);
}
