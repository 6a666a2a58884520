/*
 * Pins down how JSON course content is decoded and read back. Text goes into a ContentDocument,
 * which throws JsonDecodeException on malformed input; from its rootObject a JsonFields reader
 * picks typed values and throws JsonValueException when a field has the wrong kind. Other checks
 * look at the same content as a QCbor tree, either through decodedTree or through the reader's
 * any(), so both routes have to agree on integers, repeated keys and nesting. Exact messages are
 * compared in several places, so rewording an error breaks tests here. The tests share no state
 * and can run in any order.
 */
#include "home/data/model/content_json.h"

#include "home/data/content_test_support.h"

#include <gtest/gtest.h>

#include <QCborArray>
#include <QCborMap>

#include <limits>

namespace {

using content_test::decodedTree;
using Kind = ContentValue::Kind;

// QCborValue::toMap gives an empty map when the value is not a map, so a text whose top is a list
// would show up as failed lookups rather than as an error. Pass only texts with an object at the
// top.
QCborMap decodedObject(QByteArrayView text)
{
    return decodedTree(text).toMap();
}

TEST(ContentJsonTest, KeepsNumbersWrittenWithFractionOrExponentApartFromIntegers)
{
    // The spelling decides the type, not the value: 1e2 is a whole 100 yet stays a double because
    // of its exponent. "f" is the largest signed 64-bit integer, and "e", with its twenty digits,
    // lies beyond it.
    const QCborMap body = decodedObject(
        R"({"a": 12, "b": 12.0, "c": 1e2, "d": -5, "e": 99999999999999999999, "f": 9223372036854775807, "g": -0})");
    EXPECT_TRUE(body.value(QStringLiteral("a")).isInteger());
    EXPECT_EQ(body.value(QStringLiteral("a")).toInteger(), 12);
    EXPECT_TRUE(body.value(QStringLiteral("b")).isDouble());
    EXPECT_TRUE(body.value(QStringLiteral("c")).isDouble());
    EXPECT_EQ(body.value(QStringLiteral("d")).toInteger(), -5);
    EXPECT_TRUE(body.value(QStringLiteral("e")).isDouble()) << "beyond 64 bits is a number, not an integer";
    EXPECT_EQ(body.value(QStringLiteral("f")).toInteger(), 9223372036854775807LL);
    // There is no fraction or exponent here, so -0 counts as an integer, and its sign is lost.
    EXPECT_TRUE(body.value(QStringLiteral("g")).isInteger());
}

// Each number text with the kind it decodes to, its value, and how the field reader takes it.
TEST(ContentJsonTest, TellsTwelveFromTwelvePointZeroInEveryForm)
{
    // Rows of kind Number leave out the last member; it stays 0 and is not looked at, because the
    // loop reads it in the Integer branch alone.
    struct Case {
        const char* text;
        Kind kind;
        double value;
        qint64 integer = 0; // for an Integer
    };
    // The 64-bit limits stand next to their neighbours: 9223372036854775807 is an Integer and
    // 9223372036854775808 a Number. As doubles both round to 2^63, so the value column cannot tell
    // them apart; the kind and the exact integer column do.
    const Case cases[] = {
        {"12", Kind::Integer, 12, 12},
        {"12.0", Kind::Number, 12},
        {"1.2e1", Kind::Number, 12},
        {"1e2", Kind::Number, 100},
        {"1E2", Kind::Number, 100},
        {"-12", Kind::Integer, -12, -12},
        {"-12.0", Kind::Number, -12},
        {"0", Kind::Integer, 0, 0},
        {"-0", Kind::Integer, 0, 0},
        {"0.0", Kind::Number, 0},
        {"12.5", Kind::Number, 12.5},
        {"-9223372036854775808", Kind::Integer, -9223372036854775808.0, std::numeric_limits<qint64>::min()},
        {"9223372036854775807", Kind::Integer, 9223372036854775807.0, std::numeric_limits<qint64>::max()},
        {"9223372036854775808", Kind::Number, 9223372036854775808.0},
        {"18446744073709551616", Kind::Number, 18446744073709551616.0},
        {"-9223372036854775809", Kind::Number, -9223372036854775809.0},
        {"123456789012345678901234567890", Kind::Number, 123456789012345678901234567890.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Puts the same text in twice, for example {"id": 12.0, "in": [12.0]}. The field is read
        // directly, while the list goes through the conversion to an "any" value, which could lose
        // the difference between 12 and 12.0 on its own.
        const ContentDocument document(QByteArray(R"({"id": )") + c.text + R"(, "in": [)" + c.text + "]}");
        const JsonFields fields(document.rootObject(), "Thing");
        const ContentValue value = fields.value(QLatin1String("id"));
        EXPECT_EQ(value.kind(), c.kind);
        EXPECT_EQ(value.toNumber(), c.value);
        if (c.kind == Kind::Integer) {
            EXPECT_EQ(fields.integer(QLatin1String("id")), c.integer);
            EXPECT_TRUE(fields.any(QLatin1String("in")).toArray().at(0).isInteger());
        } else {
            // The integer reader goes by kind, so even 12.0, whose value is whole, is refused
            // rather than converted.
            EXPECT_THROW(fields.integer(QLatin1String("id")), JsonValueException);
            EXPECT_TRUE(fields.any(QLatin1String("in")).toArray().at(0).isDouble()) << "also inside an \"any\" value";
        }
    }
    // A long integer inside a string is text, whatever the decoder does with one outside.
    const QCborMap body = decodedObject(R"({"s": "99999999999999999999", "n": 99999999999999999999})");
    EXPECT_EQ(body.value(QStringLiteral("s")).toString(), QStringLiteral("99999999999999999999"));
    // Doubles of this size lie 16384 apart, so twenty nines round to exactly 1e20 and the
    // comparison can be exact.
    EXPECT_EQ(body.value(QStringLiteral("n")).toDouble(), 1e20);
}

TEST(ContentJsonTest, DecodesStringsWithEscapesAndUtf8)
{
    // The text opens with a UTF-8 byte order mark, which has to be skipped. The rest is a raw
    // literal, so the backslashes reach the decoder, which must resolve the escapes itself.
    const QCborMap body = decodedObject(
        "\xEF\xBB\xBF" R"({"t": "a\"b\\c\/d\n\r\t\u0915\ud83d\ude00", "u": "फिर एक बार", "e": "", "z": "a\u0000b"})");
    EXPECT_EQ(body.value(QStringLiteral("t")).toString(),
        QStringLiteral("a\"b\\c/d\n\r\t") + QChar(0x0915) + QString::fromUtf8("\xF0\x9F\x98\x80"));
    EXPECT_EQ(body.value(QStringLiteral("u")).toString(), QString::fromUtf8("फिर एक बार"));
    EXPECT_EQ(body.value(QStringLiteral("e")).toString(), QString());
    // The length 3 is given because fromUtf16 would otherwise stop at the null character, and the
    // test would then expect just "a".
    EXPECT_EQ(body.value(QStringLiteral("z")).toString(), QString::fromUtf16(u"a\0b", 3));
}

TEST(ContentJsonTest, ReadsNestedListsObjectsAndLiteralsAndTheLastOfRepeatedKeys)
{
    // Blanks stand around the tokens, also before the first brace and after the last, and the
    // inner list and object are empty.
    const QCborMap body = decodedObject(R"( { "l" : [ 1 , [ ] , { } , true , false , null ] , "k": 1, "k": 2 } )");
    const QCborArray list = body.value(QStringLiteral("l")).toArray();
    ASSERT_EQ(list.size(), 6);
    EXPECT_TRUE(list.at(1).isArray());
    EXPECT_TRUE(list.at(2).isMap());
    EXPECT_TRUE(list.at(3).isTrue());
    EXPECT_TRUE(list.at(4).isFalse());
    EXPECT_TRUE(list.at(5).isNull());
    EXPECT_EQ(body.value(QStringLiteral("k")).toInteger(), 2);
}

// A repeated key: the last value counts, as JSON.parse does, and as the earlier decoder did
// (QCborMap::insert replaced the value in place, so the key keeps the place where it came first).
TEST(ContentJsonTest, TheLastOfARepeatedKeyCountsForEveryReader)
{
    const ContentDocument document(R"({"id": 1, "x": {"b": 1, "a": 2, "b": 3}, "id": "two", "id": 3})");
    const ContentObject object = document.rootObject();
    const JsonFields fields(object, "Thing");
    EXPECT_EQ(fields.value(QLatin1String("id")).toInteger(), 3);
    EXPECT_EQ(fields.integer(QLatin1String("id")), 3) << "the string in the middle is overwritten, not read";

    const QCborMap inner = fields.any(QLatin1String("x")).toMap();
    // Copying into an "any" value merges repeats: b, a, b becomes two entries. The members listed
    // further down are not merged.
    ASSERT_EQ(inner.size(), 2);
    EXPECT_EQ(inner.value(QStringLiteral("b")).toInteger(), 3);
    EXPECT_EQ(inner.constBegin().key().toString(), QStringLiteral("b")) << "at the place of its first appearance";
    // The text puts "a" before "b" although the map holds "b" first, so the text form does not
    // follow the map's order.
    EXPECT_EQ(jsonAnyText(fields.any(QLatin1String("x"))), QStringLiteral(R"({"a":2,"b":3})"));

    // Counts id, x, id and id; the members inside x belong to the inner object and are not added.
    ContentMembers members;
    object.appendMembersTo(members);
    EXPECT_EQ(members.size(), 4) << "the members themselves are all there, in order";

    // Several objects read as one: a later object's member wins, also over a repeat in an earlier one.
    const ContentDocument second(R"({"id": 4, "y": true})");
    // The order of the list matters: id is 3 at the end of the first object and 4 in the second,
    // and 4 wins. A key found in just one of them, such as x or y, is still reached.
    const JsonFields joined(QList<ContentObject> {object, second.rootObject()}, "Thing");
    EXPECT_EQ(joined.integer(QLatin1String("id")), 4);
    EXPECT_EQ(joined.flag(QLatin1String("y")), true);
    EXPECT_EQ(joined.any(QLatin1String("x")).toMap().value(QStringLiteral("a")).toInteger(), 2);
}

TEST(ContentJsonTest, RefusesTextThatIsNotJson)
{
    // The brackets balance, so this text is well formed and its depth alone is the reason to
    // refuse it.
    const QByteArray deep = QByteArray(100000, '[') + QByteArray(100000, ']');
    // Some rows differ from valid JSON by very little: 1e400 has correct syntax but overflows a
    // double, the long number goes wrong at its last character, and the text with a line break
    // holds a real newline because its literal is not raw. Others have half a surrogate pair, the
    // halves in the wrong order, or something left over after a complete object.
    const QByteArray cases[] = {
        "",
        "   ",
        "{",
        R"({"a": 1,})",
        R"({"a" 1})",
        R"({a: 1})",
        R"({"a": 01})",
        R"({"a": 1.})",
        R"({"a": .5})",
        R"({"a": 1e})",
        R"({"a": 1e400})",
        R"({"a": -})",
        R"({"a": 123456789012345678901234567890x})",
        R"({"a": tru})",
        R"({"a": "x)",
        "{\"a\": \"line\nbreak\"}",
        R"({"a": "\x"})",
        R"({"a": "\u12"})",
        R"({"a": "\ud800"})",
        R"({"a": "\udc00\ud800"})",
        R"({"a": 1} x)",
        R"({"a": 1} {"b": 2})",
        R"([1, 2)",
        deep,
    };
    // The braces are needed: ContentDocument(text) as a statement would declare a new variable
    // named text instead of decoding this one. The message is cut to 40 bytes so that the deep
    // case does not flood the output.
    for (const QByteArray& text : cases)
        EXPECT_THROW(ContentDocument {text}, JsonDecodeException) << text.left(40).constData();
    try {
        // A list is valid JSON, so the message must name the wrong kind of top instead of a syntax
        // error.
        ContentDocument(QByteArray("[1]")).rootObject();
        FAIL() << "the top must be an object";
    } catch (const JsonDecodeException& failure) {
        EXPECT_EQ(failure.message(), QStringLiteral("Invalid JSON: an object is expected, not a list"));
    }
}

// Every byte sequence that is not UTF-8 is refused, wherever it stands: in a value, in a key, or
// between the tokens. The earlier decoder let them through as U+FFFD.
TEST(ContentJsonTest, RefusesInvalidUtf8)
{
    // Several of these would turn into a character in a lax decoder: C0 AF gives a slash, ED A0 80
    // gives the surrogate U+D800, and F4 90 80 80 gives U+110000, one past the last code point.
    const std::pair<const char*, QByteArray> sequences[] = {
        {"a lone continuation byte", "\x80"},
        {"a lead byte without its continuation", "\xC3"},
        {"a lead byte before ASCII", "\xC3\x28"},
        {"an overlong slash", "\xC0\xAF"},
        {"an overlong three-byte form", "\xE0\x80\xAF"},
        {"an encoded surrogate", "\xED\xA0\x80"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80"},
        {"a truncated four-byte form", "\xF0\x9F\x98"},
        {"a byte never used", "\xFF"},
    };
    for (const auto& [name, bytes] : sequences) {
        SCOPED_TRACE(name);
        // What follows the inserted bytes is ASCII in all three places, so a truncated sequence is
        // not completed by accident.
        const QByteArray places[] = {
            R"({"t": "ab)" + bytes + R"(cd"})",
            R"({"k)" + bytes + R"(": 1})",
            R"({"t": 1)" + bytes + "}",
        };
        for (const QByteArray& text : places) {
            try {
                ContentDocument document {text};
                ADD_FAILURE() << "decoded: " << text.toHex().constData();
            } catch (const JsonDecodeException& failure) {
                // Only the start is compared here; the exact wording for a broken sequence inside
                // a string is checked after the loop.
                EXPECT_TRUE(failure.message().startsWith(QStringLiteral("Invalid JSON: "))) << failure.message().toStdString();
            }
        }
    }
    try {
        ContentDocument(QByteArray("{\"t\": \"\xC3\x28\"}"));
        FAIL() << "a broken sequence inside a string";
    } catch (const JsonDecodeException& failure) {
        EXPECT_EQ(failure.message(), QStringLiteral("Invalid JSON: the text is not valid UTF-8"));
    }
    // The same characters written correctly are read.
    EXPECT_EQ(decodedObject("{\"t\": \"\xC3\xA9\xF0\x9F\x98\x80\"}").value(QStringLiteral("t")).toString(),
        QString::fromUtf8("\xC3\xA9\xF0\x9F\x98\x80"));
}

// Lists and objects 256 deep are real enough; deeper text is refused without exhausting the stack.
TEST(ContentJsonTest, DecodesDeepNestingUpToItsLimitAndRefusesDeeper)
{
    // Builds text around a single 1: nested(2, true) gives {"a":{"a":1}} and nested(2, false)
    // gives [[1]].
    const auto nested = [](int depth, bool objects) {
        QByteArray text;
        for (int i = 0; i < depth; ++i)
            text += objects ? R"({"a":)" : "[";
        text += "1";
        for (int i = 0; i < depth; ++i)
            text += objects ? "}" : "]";
        return text;
    };
    for (const bool objects : {false, true}) {
        SCOPED_TRACE(objects ? "objects" : "lists");
        QCborValue value = decodedTree(nested(256, objects));
        int depth = 0;
        // Steps down one container at a time, counting levels from the decoded tree itself. The
        // check for the innermost 1 afterwards shows that the walk ended at the real value and not
        // at a missing one.
        while (value.isArray() || value.isMap()) {
            value = objects ? value.toMap().value(QStringLiteral("a")) : value.toArray().at(0);
            ++depth;
        }
        EXPECT_EQ(depth, 256);
        EXPECT_EQ(value.toInteger(), 1);

        // 256 levels must pass and 258 must fail; 257 is not fixed by this test. The 100000 case
        // shows that the refusal comes before the depth can use up the stack.
        for (const int tooDeep : {258, 100000}) {
            try {
                ContentDocument document {nested(tooDeep, objects)};
                ADD_FAILURE() << tooDeep << " levels decoded";
            } catch (const JsonDecodeException& failure) {
                EXPECT_EQ(failure.message(), QStringLiteral("Invalid JSON: nested too deeply"));
            }
        }
    }
}

// One object with 100,000 keys: every key and value comes through, for the field reader and the
// copy into an "any" value (each key used to be looked for among all the keys before it).
TEST(ContentJsonTest, DecodesAnObjectWithAHundredThousandKeys)
{
    constexpr int kKeys = 100000;
    QByteArray members;
    for (int i = 0; i < kKeys; ++i)
        members += (i > 0 ? "," : "") + QByteArray(R"("key_)") + QByteArray::number(i) + R"(":)" + QByteArray::number(i * 3);
    // The same members appear twice, once inside "big" and once at the top, so that one document
    // exercises both the field reader and the copy into a map.
    const QByteArray text = R"({"big": {)" + members + R"(}, )" + members + "}";

    const ContentDocument document(text);
    const ContentObject root = document.rootObject();
    const JsonFields fields(root, "Big");
    for (const int i : {0, 1, 4999, 50000, kKeys - 1}) {
        const QByteArray key = "key_" + QByteArray::number(i);
        EXPECT_EQ(fields.integer(QLatin1String(key)), i * 3) << key.constData();
    }
    // The last key is key_99999, so this one is just past the end and reads as absent.
    EXPECT_EQ(fields.integer(QLatin1String("key_100000")), std::nullopt);

    const QCborMap big = fields.any(QLatin1String("big")).toMap();
    ASSERT_EQ(big.size(), kKeys);
    qsizetype index = 0;
    // Compares by position, which checks the order as well as the content: entry 4999 must be
    // key_4999 with the value 14997. It stops at the first mismatch, since one lost entry would
    // shift all those after it.
    for (auto it = big.constBegin(); it != big.constEnd(); ++it, ++index) {
        if (it.key().toString() != QStringLiteral("key_%1").arg(index) || it.value().toInteger() != index * 3) {
            ADD_FAILURE() << "member " << index << " is " << it.key().toString().toStdString();
            break;
        }
    }
    ContentMembers all;
    root.appendMembersTo(all);
    // The hundred thousand top-level keys plus "big" itself.
    EXPECT_EQ(all.size(), kKeys + 1);
}

TEST(ContentJsonTest, GivesTheTextFormOfAnyValue)
{
    // The text form keeps 12.0 apart from 12, and a string appears bare on its own but quoted
    // inside a list. A key that is not there gives "null", the same as a real null.
    const QCborMap body = decodedObject(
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
    const ContentDocument document(
        R"({"i": 3, "s": "x", "b": true, "n": null, "l": [{}], "bad": [1], "o": {}, "str": "12", "f": 1.5, "w": 12.0})");
    // The name given here is the prefix of the error messages below, as in "Thing.str".
    const JsonFields fields(document.rootObject(), "Thing");
    EXPECT_EQ(fields.integer(QLatin1String("i")), 3);
    // An explicit null and an absent key both read as no value, without an exception.
    EXPECT_EQ(fields.integer(QLatin1String("n")), std::nullopt);
    EXPECT_EQ(fields.integer(QLatin1String("missing")), std::nullopt);
    EXPECT_EQ(fields.text(QLatin1String("s")), QStringLiteral("x"));
    EXPECT_EQ(fields.flag(QLatin1String("b")), true);
    EXPECT_EQ(fields.list<int>(QLatin1String("l"), [](const ContentObject&) { return 1; }).size(), 1);
    EXPECT_FALSE(fields.objectOrNone(QLatin1String("n")).has_value());
    EXPECT_TRUE(fields.objectOrNone(QLatin1String("o")).has_value());
    EXPECT_TRUE(fields.any(QLatin1String("missing")).isNull());

    // Each read is wrapped in a lambda so that it runs later, inside its own try block. The
    // messages keep a number as it was written, 12.0 and not 12, and give the zero-based position
    // of a bad list element. The rows also show which readers are strict: object refuses a null
    // that objectOrNone accepts, and anyList refuses a missing key.
    const std::pair<std::function<void()>, const char*> failures[] = {
        {[&] { fields.integer(QLatin1String("str")); }, R"(Thing.str: expected an integer or null, found the string "12")"},
        {[&] { fields.integer(QLatin1String("f")); }, "Thing.f: expected an integer or null, found the number 1.5"},
        {[&] { fields.integer(QLatin1String("w")); }, "Thing.w: expected an integer or null, found the number 12.0"},
        {[&] { fields.text(QLatin1String("i")); }, "Thing.i: expected a string or null, found the number 3"},
        {[&] { fields.flag(QLatin1String("i")); }, "Thing.i: expected true, false or null, found the number 3"},
        {[&] { fields.object(QLatin1String("n")); }, "Thing.n: expected an object, found null"},
        {[&] { fields.objectOrNone(QLatin1String("s")); }, R"(Thing.s: expected an object or null, found the string "x")"},
        {[&] { fields.anyList(QLatin1String("missing")); }, "Thing.missing: expected a list, found nothing (the key is missing)"},
        {[&] { fields.anyList(QLatin1String("b")); }, "Thing.b: expected a list, found the boolean true"},
        {[&] { fields.list<int>(QLatin1String("bad"), [](const ContentObject&) { return 1; }); },
            "Thing.bad[0]: expected an object, found the number 1"},
        {[&] { fields.list<int>(QLatin1String("o"), [](const ContentObject&) { return 1; }); },
            "Thing.o: expected a list, found an object"},
    };
    for (const auto& [read, message] : failures) {
        try {
            read();
            ADD_FAILURE() << "no failure, expected: " << message;
        } catch (const JsonValueException& failure) {
            EXPECT_EQ(failure.message(), QString::fromUtf8(message));
        }
    }
}

} // namespace
