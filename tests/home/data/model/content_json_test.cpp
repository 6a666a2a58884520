#include "home/data/model/content_json.h"

#include <gtest/gtest.h>

#include <QCborArray>

namespace {

TEST(ContentJsonTest, KeepsNumbersWrittenWithFractionOrExponentApartFromIntegers)
{
    const QCborMap body = decodeContentJsonObject(
        R"({"a": 12, "b": 12.0, "c": 1e2, "d": -5, "e": 99999999999999999999, "f": 9223372036854775807, "g": -0})");
    EXPECT_TRUE(body.value(QStringLiteral("a")).isInteger());
    EXPECT_EQ(body.value(QStringLiteral("a")).toInteger(), 12);
    EXPECT_TRUE(body.value(QStringLiteral("b")).isDouble());
    EXPECT_TRUE(body.value(QStringLiteral("c")).isDouble());
    EXPECT_EQ(body.value(QStringLiteral("d")).toInteger(), -5);
    EXPECT_TRUE(body.value(QStringLiteral("e")).isDouble()) << "beyond 64 bits is a number, not an integer";
    EXPECT_EQ(body.value(QStringLiteral("f")).toInteger(), 9223372036854775807LL);
    EXPECT_TRUE(body.value(QStringLiteral("g")).isInteger());
}

TEST(ContentJsonTest, DecodesStringsWithEscapesAndUtf8)
{
    const QCborMap body = decodeContentJsonObject(
        "\xEF\xBB\xBF" R"({"t": "a\"b\\c\/d\n\r\t\u0915\ud83d\ude00", "u": "फिर एक बार", "e": ""})");
    EXPECT_EQ(body.value(QStringLiteral("t")).toString(),
        QStringLiteral("a\"b\\c/d\n\r\t") + QChar(0x0915) + QString::fromUtf8("\xF0\x9F\x98\x80"));
    EXPECT_EQ(body.value(QStringLiteral("u")).toString(), QString::fromUtf8("फिर एक बार"));
    EXPECT_EQ(body.value(QStringLiteral("e")).toString(), QString());
}

TEST(ContentJsonTest, ReadsNestedListsObjectsAndLiteralsAndTheLastOfRepeatedKeys)
{
    const QCborMap body = decodeContentJsonObject(R"( { "l" : [ 1 , [ ] , { } , true , false , null ] , "k": 1, "k": 2 } )");
    const QCborArray list = body.value(QStringLiteral("l")).toArray();
    ASSERT_EQ(list.size(), 6);
    EXPECT_TRUE(list.at(1).isArray());
    EXPECT_TRUE(list.at(2).isMap());
    EXPECT_TRUE(list.at(3).isTrue());
    EXPECT_TRUE(list.at(4).isFalse());
    EXPECT_TRUE(list.at(5).isNull());
    EXPECT_EQ(body.value(QStringLiteral("k")).toInteger(), 2);
}

TEST(ContentJsonTest, RefusesTextThatIsNotJson)
{
    const QByteArray deep = QByteArray(100000, '[') + QByteArray(100000, ']');
    const QByteArray cases[] = {
        "",
        "{",
        R"({"a": 1,})",
        R"({"a" 1})",
        R"({a: 1})",
        R"({"a": 01})",
        R"({"a": 1.})",
        R"({"a": .5})",
        R"({"a": 1e})",
        R"({"a": tru})",
        R"({"a": "x)",
        "{\"a\": \"line\nbreak\"}",
        R"({"a": "\x"})",
        R"({"a": "\u12"})",
        R"({"a": 1} x)",
        R"([1, 2)",
        deep,
    };
    for (const QByteArray& text : cases)
        EXPECT_THROW(decodeContentJson(text), JsonDecodeException) << text.left(40).constData();
    EXPECT_THROW(decodeContentJsonObject("[1]"), JsonDecodeException);
}

TEST(ContentJsonTest, GivesTheTextFormOfAnyValue)
{
    const QCborMap body = decodeContentJsonObject(
        R"({"s": "x y", "i": 5, "n": -12, "d": 12.5, "w": 12.0, "t": true, "f": false, "z": null, "l": [1, "a"], "o": {"k": 1}})");
    const std::pair<const char*, const char*> cases[] = {
        {"s", "x y"}, {"i", "5"}, {"n", "-12"}, {"d", "12.5"}, {"w", "12.0"}, {"t", "true"}, {"f", "false"},
        {"z", "null"}, {"l", R"([1,"a"])"}, {"o", R"({"k":1})"}, {"missing", "null"},
    };
    for (const auto& [key, text] : cases)
        EXPECT_EQ(jsonAnyText(body.value(QLatin1String(key))), QLatin1String(text)) << key;
}

TEST(ContentJsonTest, FieldReadersCheckKindsAndNameModelAndKey)
{
    const QCborMap object = decodeContentJsonObject(
        R"({"i": 3, "s": "x", "b": true, "n": null, "l": [{}], "bad": [1], "o": {}, "str": "12", "f": 1.5})");
    const JsonFields fields(object, "Thing");
    EXPECT_EQ(fields.integer(QLatin1String("i")), 3);
    EXPECT_EQ(fields.integer(QLatin1String("n")), std::nullopt);
    EXPECT_EQ(fields.integer(QLatin1String("missing")), std::nullopt);
    EXPECT_EQ(fields.text(QLatin1String("s")), QStringLiteral("x"));
    EXPECT_EQ(fields.flag(QLatin1String("b")), true);
    EXPECT_EQ(fields.list<int>(QLatin1String("l"), [](const QCborMap&) { return 1; }).size(), 1);
    EXPECT_EQ(fields.objectOrNone(QLatin1String("n")), std::nullopt);

    try {
        fields.integer(QLatin1String("str"));
        FAIL() << "a string of digits is not an integer";
    } catch (const JsonValueException& failure) {
        EXPECT_EQ(failure.message(), QStringLiteral("Thing.str: expected an integer or null, found the string \"12\""));
    }
    EXPECT_THROW(fields.integer(QLatin1String("f")), JsonValueException);
    EXPECT_THROW(fields.text(QLatin1String("i")), JsonValueException);
    EXPECT_THROW(fields.flag(QLatin1String("i")), JsonValueException);
    EXPECT_THROW(fields.object(QLatin1String("n")), JsonValueException);
    EXPECT_THROW(fields.objectOrNone(QLatin1String("s")), JsonValueException);
    EXPECT_THROW(fields.anyList(QLatin1String("missing")), JsonValueException);
    try {
        fields.list<int>(QLatin1String("bad"), [](const QCborMap&) { return 1; });
        FAIL() << "a list element must be an object";
    } catch (const JsonValueException& failure) {
        EXPECT_EQ(failure.message(), QStringLiteral("Thing.bad[0]: expected an object, found the number 1"));
    }
}

} // namespace
