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
    static_assert(std::is_trivially_copyable_v<dom::element> && sizeof(dom::element) <= sizeof(ContentValue::element_)
        && alignof(dom::element) <= alignof(ContentValue));

    static ContentValue of(const dom::element& element)
    {
        ContentValue value;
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
    qsizetype copied = 0;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size;) {
        const char c = text[i];
        if (c == '"') {
            for (++i; i < size && text[i] != '"'; ++i) {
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

ContentDocument::ContentDocument(QByteArrayView text, int enclosingDepth, std::unique_ptr<Decoded> reused, bool paddingFollows)
    : decoded_(reused ? std::move(reused) : std::make_unique<Decoded>())
{
    if (text.size() >= 3 && text.startsWith("\xEF\xBB\xBF"))
        text = text.sliced(3);
    if (enclosingDepth < 0 || std::size_t(enclosingDepth) >= kMaxDepth)
        failDecoding(simdjson::DEPTH_ERROR);
    const std::size_t maxDepth = kMaxDepth + 1 - std::size_t(enclosingDepth);
    dom::parser& parser = decoded_->parser;
    // The parser keeps the memory it has, so that decoding many texts one after another touches
    // no fresh memory once the largest has been decoded.
    const auto allocate = [&](std::size_t size) {
        if (const auto error = parser.allocate(std::max({parser.capacity(), size, std::size_t(64)}), maxDepth))
            failDecoding(error);
    };
    allocate(std::size_t(text.size()));
    // An empty view may carry a null pointer, which the parser copies from.
    static constexpr char kNothing[] = "";
    auto parsed = parser.parse(text.isEmpty() ? kNothing : text.data(), std::size_t(text.size()), !paddingFollows);
    if (parsed.error() == simdjson::NUMBER_ERROR) {
        if (const auto widened = withWideIntegersAsFractions(text)) {
            allocate(std::size_t(widened->size()));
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
        QCborStreamWriter writer(&cbor);
        writeCbor(writer, Access::element(*this));
    }
    return QCborValue::fromCbor(cbor);
}

void ContentObject::appendMembersTo(ContentMembers& members) const
{
    if (value_.kind() != ContentValue::Kind::Object)
        return;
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
    for (const ContentObject& object : objects)
        object.appendMembersTo(members_);
}

ContentValue JsonFields::value(QLatin1StringView key) const
{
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
    return found.isAbsent() ? QCborValue(nullptr) : found.toAny();
}

ContentObject JsonFields::object(QLatin1StringView key) const
{
    const ContentValue found = value(key);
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
    if (text.capacity() - text.size() < kJsonPadding)
        text.reserve(text.size() + kJsonPadding);
}

bool isUtf8(QByteArrayView bytes)
{
    return bytes.isEmpty() || simdjson::validate_utf8(bytes.data(), std::size_t(bytes.size()));
}

// ---- the stream ----

namespace od = simdjson::ondemand;

namespace {

template <typename T>
T decoded(simdjson::simdjson_result<T>&& result)
{
    T value;
    if (const auto error = std::move(result).get(value))
        failDecoding(error);
    return value;
}

QString kindWord(od::json_type type)
{
    switch (type) {
    case od::json_type::array: return QStringLiteral("list");
    case od::json_type::object: return QStringLiteral("object");
    case od::json_type::number: return QStringLiteral("number");
    case od::json_type::string: return QStringLiteral("string");
    case od::json_type::boolean: return QStringLiteral("boolean");
    case od::json_type::null: break;
    }
    return QStringLiteral("null");
}

// The text of a value in the body; reading it moves the walk past the value.
QByteArrayView textOf(od::value& value)
{
    switch (decoded(value.type())) {
    case od::json_type::array: return bytesOf(decoded(decoded(value.get_array()).raw_json()));
    case od::json_type::object: return bytesOf(decoded(decoded(value.get_object()).raw_json()));
    default: return bytesOf(value.raw_json_token());
    }
}

} // namespace

struct ContentStream::Walk {
    struct Text {
        QByteArray bytes;
        std::size_t start = 0; // after a byte-order mark
        std::vector<bool> read; // of each member, whether it was read
    };

    std::vector<Text> texts;
    const char* modelName;
    od::parser parser;
    od::document document;
    // The text that `document` iterates, or -1.
    int open = -1;
    // Of each key, the text and the place of its last member.
    QHash<QByteArray, std::pair<int, std::size_t>> lastMembers;
    std::exception_ptr held;
    // The memory of the last document decoded, for the next.
    std::unique_ptr<ContentDocument::Decoded> spare;

    // Decodes a text of the body, `depth` levels deep, where it stands (the rest of the body and
    // its padding follow it) and in the memory of the document decoded before.
    ContentDocument decode(QByteArrayView text, int depth) { return ContentDocument(text, depth, std::move(spare), true); }
    void recycle(ContentDocument& document) { spare = std::move(document.decoded_); }

    // Decodes a value that no reader takes, `depth` levels deep, and describes it for failures. A
    // list or object is decoded one element or member at a time, so a large one is never held whole.
    QString checkedDescription(od::value& value, int depth)
    {
        const auto check = [&](od::value& part) {
            ContentDocument document = decode(textOf(part), depth + 1);
            recycle(document);
        };
        switch (decoded(value.type())) {
        case od::json_type::array:
            for (auto item : decoded(value.get_array())) {
                od::value element = decoded(std::move(item));
                check(element);
            }
            return describeContainer(ContentValue::Kind::List);
        case od::json_type::object:
            for (auto item : decoded(value.get_object())) {
                od::field member = decoded(std::move(item));
                decoded(member.unescaped_key());
                od::value memberValue = member.value();
                check(memberValue);
            }
            return describeContainer(ContentValue::Kind::Object);
        default: {
            ContentDocument document = decode(textOf(value), depth);
            const QString description = describeJsonValue(document.root());
            recycle(document);
            return description;
        }
        }
    }

    // The top-level object of a text, iterated from its first member.
    od::object rootOf(int index)
    {
        if (open != index) {
            const Text& text = texts[std::size_t(index)];
            open = -1;
            document = decoded(parser.iterate(text.bytes.constData() + text.start, std::size_t(text.bytes.size()) - text.start,
                std::size_t(text.bytes.capacity()) - text.start));
            open = index;
        } else {
            document.rewind();
        }
        const od::json_type type = decoded(document.type());
        if (type != od::json_type::object)
            throw JsonDecodeException(QStringLiteral("Invalid JSON: an object is expected, not a ") + kindWord(type));
        return decoded(document.get_object());
    }

    // Finds where each key's last member is, and checks that nothing follows the objects.
    void indexMembers()
    {
        for (int index = 0; index < int(texts.size()); ++index) {
            std::size_t place = 0;
            for (auto item : rootOf(index)) {
                od::field member = decoded(std::move(item));
                const std::string_view key = decoded(member.unescaped_key());
                lastMembers.insert(QByteArray(key.data(), qsizetype(key.size())), {index, place++});
            }
            const char* after = nullptr;
            if (document.current_location().get(after) != simdjson::OUT_OF_BOUNDS)
                failDecoding(simdjson::TRAILING_CONTENT);
            texts[std::size_t(index)].read.assign(place, false);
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
        std::size_t at = 0;
        for (auto item : rootOf(index)) {
            od::field member = decoded(std::move(item));
            if (at++ != place)
                continue;
            texts[std::size_t(index)].read[place] = true;
            od::value value = member.value();
            use(value);
            return true;
        }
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
    const bool present = walk_->withMember(key, [&](od::value& value) {
        if (decoded(value.type()) != od::json_type::array)
            return walk_->holdWrongKind(key, expected, walk_->checkedDescription(value, 1));
        od::array list = decoded(value.get_array());
        const auto count = qsizetype(decoded(list.count_elements()));
        if (!walk_->held && begin)
            begin(count);
        qsizetype index = 0;
        for (auto item : list) {
            od::value element = decoded(std::move(item));
            ContentDocument document = walk_->decode(textOf(element), 2);
            const ContentValue root = document.root();
            if (root.kind() != ContentValue::Kind::Object && !walk_->held)
                walk_->hold(std::make_exception_ptr(JsonFields::notAnObject(walk_->modelName, key, index, root)));
            walk_->readHeld([&] { read(root.toObject()); });
            walk_->recycle(document);
            ++index;
        }
    });
    if (!present)
        walk_->holdWrongKind(key, expected, describeJsonValue(ContentValue()));
}

void ContentStream::object(QLatin1StringView key, const std::function<void(const ContentObject& object)>& read)
{
    const QString expected = QStringLiteral("an object");
    const bool present = walk_->withMember(key, [&](od::value& value) {
        if (decoded(value.type()) != od::json_type::object)
            return walk_->holdWrongKind(key, expected, walk_->checkedDescription(value, 1));
        ContentDocument document = walk_->decode(textOf(value), 1);
        walk_->readHeld([&] { read(document.rootObject()); });
        walk_->recycle(document);
    });
    if (!present)
        walk_->holdWrongKind(key, expected, describeJsonValue(ContentValue()));
}

void ContentStream::finish()
{
    for (int index = 0; index < int(walk_->texts.size()); ++index) {
        const std::vector<bool>& read = walk_->texts[std::size_t(index)].read;
        std::size_t place = 0;
        for (auto item : walk_->rootOf(index)) {
            od::field member = decoded(std::move(item));
            if (read[place++])
                continue;
            od::value value = member.value();
            walk_->checkedDescription(value, 1);
        }
    }
    if (walk_->held)
        std::rethrow_exception(walk_->held);
}
