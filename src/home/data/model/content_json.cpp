#include "home/data/model/content_json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QLocale>

#include <charconv>
#include <cmath>

ContentJsonException::ContentJsonException(const QString& message)
    : message_(message)
    , utf8_(message.toUtf8())
{
}

namespace {

// Deep enough for every real body; a hostile one cannot overflow the stack.
constexpr int kMaxDepth = 256;

class Decoder {
public:
    explicit Decoder(QByteArrayView text)
        : data_(text.data())
        , end_(text.data() + text.size())
        , pos_(text.data())
    {
        if (end_ - pos_ >= 3 && static_cast<unsigned char>(pos_[0]) == 0xEF && static_cast<unsigned char>(pos_[1]) == 0xBB
            && static_cast<unsigned char>(pos_[2]) == 0xBF)
            pos_ += 3;
    }

    QCborValue document()
    {
        skipSpace();
        QCborValue value = parseValue(0);
        skipSpace();
        if (pos_ != end_)
            fail(QStringLiteral("unexpected text after the value"));
        return value;
    }

private:
    [[noreturn]] void fail(const QString& what) const
    {
        throw JsonDecodeException(QStringLiteral("Invalid JSON at byte %1: %2").arg(pos_ - data_).arg(what));
    }

    void skipSpace()
    {
        while (pos_ != end_ && (*pos_ == ' ' || *pos_ == '\t' || *pos_ == '\n' || *pos_ == '\r'))
            ++pos_;
    }

    void expectWord(const char* word)
    {
        for (const char* w = word; *w; ++w, ++pos_) {
            if (pos_ == end_ || *pos_ != *w)
                fail(QStringLiteral("unknown literal"));
        }
    }

    QCborValue parseValue(int depth)
    {
        if (pos_ == end_)
            fail(QStringLiteral("a value is missing"));
        switch (*pos_) {
        case '{':
            return parseObject(depth + 1);
        case '[':
            return parseArray(depth + 1);
        case '"':
            return parseString();
        case 't':
            expectWord("true");
            return QCborValue(true);
        case 'f':
            expectWord("false");
            return QCborValue(false);
        case 'n':
            expectWord("null");
            return QCborValue(nullptr);
        default:
            return parseNumber();
        }
    }

    QCborValue parseObject(int depth)
    {
        if (depth > kMaxDepth)
            fail(QStringLiteral("nested too deeply"));
        ++pos_; // {
        QCborMap map;
        skipSpace();
        if (pos_ != end_ && *pos_ == '}') {
            ++pos_;
            return map;
        }
        for (;;) {
            skipSpace();
            if (pos_ == end_ || *pos_ != '"')
                fail(QStringLiteral("a key string is expected"));
            QString key = parseString();
            skipSpace();
            if (pos_ == end_ || *pos_ != ':')
                fail(QStringLiteral("':' is expected"));
            ++pos_;
            skipSpace();
            map.insert(key, parseValue(depth)); // a repeated key: the last one wins
            skipSpace();
            if (pos_ == end_)
                fail(QStringLiteral("the object is not closed"));
            if (*pos_ == ',') {
                ++pos_;
                continue;
            }
            if (*pos_ == '}') {
                ++pos_;
                return map;
            }
            fail(QStringLiteral("',' or '}' is expected"));
        }
    }

    QCborValue parseArray(int depth)
    {
        if (depth > kMaxDepth)
            fail(QStringLiteral("nested too deeply"));
        ++pos_; // [
        QCborArray array;
        skipSpace();
        if (pos_ != end_ && *pos_ == ']') {
            ++pos_;
            return array;
        }
        for (;;) {
            skipSpace();
            array.append(parseValue(depth));
            skipSpace();
            if (pos_ == end_)
                fail(QStringLiteral("the list is not closed"));
            if (*pos_ == ',') {
                ++pos_;
                continue;
            }
            if (*pos_ == ']') {
                ++pos_;
                return array;
            }
            fail(QStringLiteral("',' or ']' is expected"));
        }
    }

    int hexDigit(char c) const
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        fail(QStringLiteral("bad \\u escape"));
    }

    char16_t parseHex4()
    {
        if (end_ - pos_ < 4)
            fail(QStringLiteral("bad \\u escape"));
        int code = 0;
        for (int i = 0; i < 4; ++i)
            code = code * 16 + hexDigit(pos_[i]);
        pos_ += 4;
        return static_cast<char16_t>(code);
    }

    QString parseString()
    {
        ++pos_; // opening quote
        QString result;
        const char* run = pos_;
        auto flushRun = [&] {
            if (pos_ != run)
                result.append(QString::fromUtf8(run, pos_ - run));
        };
        for (;;) {
            if (pos_ == end_)
                fail(QStringLiteral("the string is not closed"));
            const unsigned char c = static_cast<unsigned char>(*pos_);
            if (c == '"') {
                flushRun();
                ++pos_;
                return result;
            }
            if (c < 0x20)
                fail(QStringLiteral("a control character inside a string"));
            if (c != '\\') {
                ++pos_;
                continue;
            }
            flushRun();
            ++pos_;
            if (pos_ == end_)
                fail(QStringLiteral("the string is not closed"));
            const char escape = *pos_++;
            switch (escape) {
            case '"': result.append(u'"'); break;
            case '\\': result.append(u'\\'); break;
            case '/': result.append(u'/'); break;
            case 'b': result.append(u'\b'); break;
            case 'f': result.append(u'\f'); break;
            case 'n': result.append(u'\n'); break;
            case 'r': result.append(u'\r'); break;
            case 't': result.append(u'\t'); break;
            case 'u': result.append(QChar(parseHex4())); break;
            default: fail(QStringLiteral("unknown escape"));
            }
            run = pos_;
        }
    }

    QCborValue parseNumber()
    {
        const char* start = pos_;
        if (pos_ != end_ && *pos_ == '-')
            ++pos_;
        auto digits = [&] {
            const char* first = pos_;
            while (pos_ != end_ && *pos_ >= '0' && *pos_ <= '9')
                ++pos_;
            return pos_ - first;
        };
        const char* intStart = pos_;
        const auto intDigits = digits();
        if (intDigits == 0)
            fail(QStringLiteral("a value is expected"));
        if (intDigits > 1 && *intStart == '0')
            fail(QStringLiteral("a number with a leading zero"));
        bool integral = true;
        if (pos_ != end_ && *pos_ == '.') {
            integral = false;
            ++pos_;
            if (digits() == 0)
                fail(QStringLiteral("digits are expected after '.'"));
        }
        if (pos_ != end_ && (*pos_ == 'e' || *pos_ == 'E')) {
            integral = false;
            ++pos_;
            if (pos_ != end_ && (*pos_ == '+' || *pos_ == '-'))
                ++pos_;
            if (digits() == 0)
                fail(QStringLiteral("digits are expected in the exponent"));
        }
        if (integral) {
            qint64 value = 0;
            const auto [ptr, ec] = std::from_chars(start, pos_, value);
            if (ec == std::errc() && ptr == pos_)
                return QCborValue(value);
            // Too large for 64 bits: a number, but not an integer.
        }
        double value = 0;
        const auto [ptr, ec] = std::from_chars(start, pos_, value);
        if (ptr != pos_ || (ec != std::errc() && ec != std::errc::result_out_of_range))
            fail(QStringLiteral("bad number"));
        return QCborValue(value);
    }

    const char* data_;
    const char* end_;
    const char* pos_;
};

QString kindOf(const QCborValue& value)
{
    if (value.isInteger() || value.isDouble())
        return QStringLiteral("number");
    if (value.isString())
        return QStringLiteral("string");
    if (value.isBool())
        return QStringLiteral("boolean");
    if (value.isArray())
        return QStringLiteral("list");
    if (value.isMap())
        return QStringLiteral("object");
    return QStringLiteral("null");
}

} // namespace

QCborValue decodeContentJson(QByteArrayView text)
{
    return Decoder(text).document();
}

QCborMap decodeContentJsonObject(QByteArrayView text)
{
    const QCborValue value = decodeContentJson(text);
    if (!value.isMap())
        throw JsonDecodeException(QStringLiteral("Invalid JSON: an object is expected, not a ") + kindOf(value));
    return value.toMap();
}

QCborMap contentJsonFromQt(const QJsonObject& object)
{
    return QCborMap::fromJsonObject(object);
}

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

QString describeJsonValue(const QCborValue& value)
{
    if (value.isUndefined())
        return QStringLiteral("nothing (the key is missing)");
    if (value.isNull())
        return QStringLiteral("null");
    if (value.isString()) {
        QString text = value.toString();
        if (text.size() > 40)
            text = text.left(40) + QStringLiteral("...");
        return QStringLiteral("the string \"") + text + u'"';
    }
    if (value.isInteger() || value.isDouble())
        return QStringLiteral("the number ") + jsonAnyText(value);
    if (value.isBool())
        return QStringLiteral("the boolean ") + jsonAnyText(value);
    if (value.isArray())
        return QStringLiteral("a list");
    if (value.isMap())
        return QStringLiteral("an object");
    return QStringLiteral("a value of another kind");
}

JsonValueException JsonFields::wrongKind(QLatin1StringView key, const QString& expected, const QCborValue& found) const
{
    return JsonValueException(QLatin1String(modelName_) + u'.' + key + QStringLiteral(": expected ") + expected
        + QStringLiteral(", found ") + describeJsonValue(found));
}

std::optional<qint64> JsonFields::integer(QLatin1StringView key) const
{
    const QCborValue value = object_.value(key);
    if (value.isInteger())
        return value.toInteger();
    if (value.isNull() || value.isUndefined())
        return std::nullopt;
    throw wrongKind(key, QStringLiteral("an integer or null"), value);
}

std::optional<QString> JsonFields::text(QLatin1StringView key) const
{
    const QCborValue value = object_.value(key);
    if (value.isString())
        return value.toString();
    if (value.isNull() || value.isUndefined())
        return std::nullopt;
    throw wrongKind(key, QStringLiteral("a string or null"), value);
}

std::optional<bool> JsonFields::flag(QLatin1StringView key) const
{
    const QCborValue value = object_.value(key);
    if (value.isBool())
        return value.toBool();
    if (value.isNull() || value.isUndefined())
        return std::nullopt;
    throw wrongKind(key, QStringLiteral("true, false or null"), value);
}

JsonAny JsonFields::any(QLatin1StringView key) const
{
    const QCborValue value = object_.value(key);
    return value.isUndefined() ? QCborValue(nullptr) : value;
}

QCborMap JsonFields::object(QLatin1StringView key) const
{
    const QCborValue value = object_.value(key);
    if (!value.isMap())
        throw wrongKind(key, QStringLiteral("an object"), value);
    return value.toMap();
}

std::optional<QCborMap> JsonFields::objectOrNone(QLatin1StringView key) const
{
    const QCborValue value = object_.value(key);
    if (value.isMap())
        return value.toMap();
    if (value.isNull() || value.isUndefined())
        return std::nullopt;
    throw wrongKind(key, QStringLiteral("an object or null"), value);
}

QCborArray JsonFields::requiredArray(QLatin1StringView key) const
{
    const QCborValue value = object_.value(key);
    if (!value.isArray())
        throw wrongKind(key, QStringLiteral("a list"), value);
    return value.toArray();
}

QCborMap JsonFields::elementObject(QLatin1StringView key, const QCborArray& array, qsizetype index) const
{
    const QCborValue element = array.at(index);
    if (!element.isMap()) {
        throw JsonValueException(QLatin1String(modelName_) + u'.' + key + u'[' + QString::number(index)
            + QStringLiteral("]: expected an object, found ") + describeJsonValue(element));
    }
    return element.toMap();
}
