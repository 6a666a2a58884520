#include "home/data/model/content_json.h"

#include "home/data/content_test_support.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using namespace Qt::StringLiterals;

// What a stream hands on and how it ends: the list's count and elements ("id" of each), then
// "ok" or the failure's class and message.
struct Outcome {
    QStringList seen;
    QString end;
};

// A failure of a value with its message; a text that is not JSON as such (the decoders word the
// reason of a fault of structure each in their own way).
QString describe(const ContentJsonException& failure)
{
    if (!dynamic_cast<const JsonDecodeException*>(&failure))
        return QStringLiteral("value: ") + failure.message();
    return failure.message().startsWith(QLatin1String("Invalid JSON: ")) ? QStringLiteral("not JSON") : failure.message();
}

// Reads the list "l" and the object "o" of a body, then finishes.
Outcome streamed(const QList<QByteArray>& texts)
{
    Outcome outcome;
    try {
        ContentStream stream(texts, "Body");
        stream.list(
            "l"_L1, [&](qsizetype count) { outcome.seen << QStringLiteral("count %1").arg(count); },
            [&](const ContentObject& element) {
                const std::optional<qint64> id = JsonFields(element, "Element").integer("id"_L1);
                outcome.seen << QStringLiteral("id %1").arg(id.value_or(-1));
            });
        stream.object("o"_L1, [&](const ContentObject& object) {
            outcome.seen << QStringLiteral("o.k %1").arg(JsonFields(object, "O").integer("k"_L1).value_or(-1));
        });
        stream.finish();
        outcome.end = QStringLiteral("ok");
    } catch (const ContentJsonException& failure) {
        outcome.end = describe(failure);
    }
    return outcome;
}

Outcome streamed(const QByteArray& text)
{
    return streamed(QList<QByteArray> {text});
}

// The same reading from a document decoded whole: the reference for what the stream must do.
Outcome decodedWhole(const QList<QByteArray>& texts)
{
    Outcome outcome;
    try {
        std::vector<ContentDocument> documents;
        QList<ContentObject> objects;
        for (const QByteArray& text : texts) {
            documents.emplace_back(text);
            objects << documents.back().rootObject();
        }
        const JsonFields fields(objects, "Body");
        const QList<qint64> ids = fields.list<qint64>(
            "l"_L1, [](const ContentObject& element) { return JsonFields(element, "Element").integer("id"_L1).value_or(-1); });
        outcome.seen << QStringLiteral("count %1").arg(ids.size());
        for (const qint64 id : ids)
            outcome.seen << QStringLiteral("id %1").arg(id);
        outcome.seen << QStringLiteral("o.k %1").arg(JsonFields(fields.object("o"_L1), "O").integer("k"_L1).value_or(-1));
        outcome.end = QStringLiteral("ok");
    } catch (const ContentJsonException& failure) {
        outcome.end = describe(failure);
    }
    return outcome;
}

Outcome decodedWhole(const QByteArray& text)
{
    return decodedWhole(QList<QByteArray> {text});
}

TEST(ContentStreamTest, HandsOnTheElementsOfAListOneByOneAfterItsCount)
{
    const Outcome outcome = streamed(R"({"x": [1, {"y": 2}], "l": [{"id": 1}, {"id": 2, "z": [3]}, {}], "o": {"k": 7}})");
    EXPECT_EQ(outcome.seen, (QStringList {"count 3", "id 1", "id 2", "id -1", "o.k 7"}));
    EXPECT_EQ(outcome.end, QStringLiteral("ok"));

    // A byte-order mark, white space everywhere, an empty list.
    EXPECT_EQ(streamed("\xEF\xBB\xBF \n{ \"o\" : { \"k\" : 1 } ,\t\"l\" : [ ] }\n").seen, (QStringList {"count 0", "o.k 1"}));
}

// Whatever the body, the stream reads what a document decoded whole reads, and fails where it
// fails, with the same message: the repeated keys, the wrong kinds, and every kind of text that is
// not JSON, wherever it stands (before, inside or after what is read, or in a member never read).
TEST(ContentStreamTest, ReadsAndFailsAsTheBodyDecodedWhole)
{
    const QByteArray deep = QByteArray(100000, '[') + QByteArray(100000, ']');
    const QByteArray cases[] = {
        R"({"l": [{"id": 1}], "o": {"k": 1}})",
        // A repeated key: the last counts, and the one before is still decoded.
        R"({"l": [{"id": 1}], "o": {"k": 1}, "l": [{"id": 2}, {"id": 3}]})",
        R"({"l": [{"id": 1}], "o": {"k": 1}, "l": [{"id": 2}], "l": 5})",
        R"({"l": [{"id": 1}, ], "o": {"k": 1}, "l": [{"id": 2}]})",
        R"({"l": [{"id": 1}], "o": {"k": 1}, "l": [{"id": 2}], "o": {"k": 2}})",
        // Wrong kinds and missing keys.
        R"({"o": {"k": 1}})",
        R"({"l": null, "o": {"k": 1}})",
        R"({"l": {"id": 1}, "o": {"k": 1}})",
        R"({"l": "a long text that is not a list at all, longer than forty", "o": {"k": 1}})",
        R"({"l": 12.0, "o": {"k": 1}})",
        R"({"l": [{"id": 1}, 7, {"id": 3}], "o": {"k": 1}})",
        R"({"l": [{"id": "1"}], "o": {"k": 1}})",
        R"({"l": [], "o": [1]})",
        R"({"l": []})",
        R"({"l": [{"id": 99999999999999999999}], "o": {"k": 1}})",
        R"({"l": [{"id": 9223372036854775807}], "o": {"k": -9223372036854775808}})",
        // A failure of a value, then a text that is not JSON further on: the body is not JSON.
        R"({"l": [{"id": "1"}, {"id": 2,}], "o": {"k": 1}})",
        R"({"l": [{"id": "1"}], "o": {"k": 1}, "x": tru})",
        R"({"l": 3, "o": {"k": 1}, "x": [1, 2,]})",
        R"({"l": [], "o": {"k": "1"}} x)",
        R"({"l": [7, {"id": "\x"}], "o": {"k": 1}})",
        // Brackets, quotes and escapes inside strings, and keys written with escapes.
        R"({"l": [{"id": 1, "s": "]}\"[{"}, {"id": 2, "s": "c:\\"}], "o": {"k": 1}, "x": "}"})",
        R"({"\u006c": [{"id": 5}], "o": {"k": 1}, "\"": 1})",
        R"({"l": [{"id": 1}], "o": {"k": 1}, "l\\": [}]})",
        R"({"l": ["]", {"id": 1}], "o": {"k": 1}})",
        // Not JSON before, inside or after what is read, or in a member never read.
        "",
        "   ",
        "{",
        "[1]",
        "12",
        "lessons",
        R"({"l": [{"id": 1}], "o": {"k": 1}})"
        " x",
        R"({"l": [{"id": 1}], "o": {"k": 1}}})",
        R"({"l": [{"id": 1}], "o": {"k": 1}} {"l": []})",
        R"({"l": [{"id": 1}] "o": {"k": 1}})",
        R"({"l": [{"id": 1} {"id": 2}], "o": {"k": 1}})",
        R"({"l": [{"id": 1},, {"id": 2}], "o": {"k": 1}})",
        R"({"l": [{"id": 01}], "o": {"k": 1}})",
        R"({"l": [{"id": 1e400}], "o": {"k": 1}})",
        R"({"l": [{"id": 1}], "o": {"k": 1}, "x": {"a": [}]}})",
        R"({"l": [{"id": 1}], "o": {"k": 1}, "x": "\ud800"})",
        R"({"l": [{"id": 1}], "o": {"k": 1}, "\x": 1})",
        R"({"l": [{"id": 1}], "o": {"k": 1}, "x" 1})",
        R"({"l": [{"id": 1}], "o": {"k": 1}, x: 1})",
        "{\"l\": [{\"id\": 1}], \"o\": {\"k\": 1}, \"x\": \"line\nbreak\"}",
        "{\"l\": [{\"id\": 1}], \"o\": {\"k\": 1}, \"x\": \"\xC3\x28\"}",
        "{\"l\": [{\"id\": 1}], \"o\": {\"k\": 1}, \"\xFF\": 1}",
        R"({"l": [{"id": 1}], "o": {"k": 1}, "x": )" + deep + "}",
        R"({"l": [{"id": 1}], "o": {"k": 1}, "x": [1, 2}})",
        R"({"l": [{"id": 1}], "o": {"k": 1}, "x": {"a": 1]})",
        R"({"l": [{"id": 1}], "o": {"k": 1}, "x": "a\\"b"})",
        R"({"l": [{"id": 1}], "o": {"k": 1},})",
        R"({"l": [{"id": 1}], "o": {"k": 1}, "x":})",
        R"({"l": [{"id": 1}], "o": {"k": 1}, "x": [1 2]})",
        R"({"l": [{"id": 1}], "o": {"k": 1}, "x": {"a" 2}})",
        // Cut off anywhere.
        R"({"l": [{"id": 1}, {"id": 2}], "o": {"k": 1)",
        R"({"l": [{"id": 1}, {"id": 2)",
        R"({"l": [{"id": 1}, {"id": 2}])",
        R"({"l": [{"id": 1}, {"i)",
        R"({"l": [{"id": 1}, {"id": tr)",
        R"({"l": [{"id": 1}], "o": {"k": 1}, "x": "open)",
        R"({"l": [{"id": 1}], "o": {"k": 1}, "x": "esc\")",
        R"({"l": [{"id": 1}], "o": {"k": 1}, "x")",
    };
    for (const QByteArray& text : cases) {
        SCOPED_TRACE(text.left(80).constData());
        const Outcome expected = decodedWhole(text);
        const Outcome outcome = streamed(text);
        EXPECT_EQ(outcome.end.toStdString(), expected.end.toStdString());
        if (expected.end == QLatin1String("ok")) {
            EXPECT_EQ(outcome.seen.join(u',').toStdString(), expected.seen.join(u',').toStdString());
        }
    }
}

// Lists and objects nest 256 deep at most, counted from the top of the body, also inside an
// element decoded on its own.
TEST(ContentStreamTest, CountsTheDepthFromTheTopOfTheBody)
{
    for (int depth = 250; depth <= 260; ++depth) {
        SCOPED_TRACE(depth);
        // The list and the element are two levels; the value inside takes the rest.
        const int inside = depth - 3;
        const QByteArray text = R"({"o": {"k": 1}, "l": [{"id": 1, "v": )" + QByteArray(inside, '[') + QByteArray(inside, ']') + "}]}";
        EXPECT_EQ(streamed(text).end.toStdString(), decodedWhole(text).end.toStdString());
        const QByteArray unread = R"({"o": {"k": 1}, "l": [], "v": [)" + QByteArray(depth - 2, '[') + QByteArray(depth - 2, ']') + "]}";
        EXPECT_EQ(streamed(unread).end.toStdString(), decodedWhole(unread).end.toStdString());
    }
    try {
        ContentStream stream({R"({"o": {"k": 1}, "l": [{"v": )" + QByteArray(300, '[') + QByteArray(300, ']') + "}]}"}, "Body");
        stream.list("l"_L1, {}, [](const ContentObject&) {});
        ADD_FAILURE() << "decoded";
    } catch (const JsonDecodeException& failure) {
        EXPECT_EQ(failure.message(), QStringLiteral("Invalid JSON: nested too deeply"));
    }
}

// Several texts read as one object: a later text's member wins, and each text must be an object.
TEST(ContentStreamTest, ReadsSeveralTextsAsOneObject)
{
    const QList<QList<QByteArray>> cases {
        {R"({"l": [{"id": 1}]})", R"({"o": {"k": 2}})"},
        {R"({"l": [{"id": 1}], "o": {"k": 1}})", R"({"l": [{"id": 2}]})", R"({"o": {"k": 3}})"},
        {R"({"l": [{"id": 1}], "l": [{"id": 4}], "o": {"k": 1}})", R"({})"},
        {R"({"l": [{"id": 1}], "o": {"k": 1}})", R"([])"},
        {R"({"l": [{"id": 1}], "o": {"k": 1}})", R"({"l": [1, 2})"},
        {R"({"l": [{"id": "1"}], "o": {"k": 1}})", R"({"x": [)"},
        {R"({"o": {"k": 1}})", R"({"x": 1})"},
    };
    for (const QList<QByteArray>& texts : cases) {
        SCOPED_TRACE(texts.join(" + ").constData());
        const Outcome expected = decodedWhole(texts);
        const Outcome outcome = streamed(texts);
        EXPECT_EQ(outcome.end.toStdString(), expected.end.toStdString());
        if (expected.end == QLatin1String("ok")) {
            EXPECT_EQ(outcome.seen.join(u',').toStdString(), expected.seen.join(u',').toStdString());
        }
    }
}

// Once a value has failed, nothing more is handed on: the rest of the body is only decoded.
TEST(ContentStreamTest, AfterAFailureOfAValueNothingMoreIsHandedOn)
{
    QStringList seen;
    ContentStream stream({R"({"l": [{"id": 1}, {"id": "2"}, {"id": 3}], "m": [{"id": 4}], "o": {"k": 5}})"}, "Body");
    const auto read = [&](const ContentObject& element) { seen << QString::number(*JsonFields(element, "Element").integer("id"_L1)); };
    stream.list("l"_L1, {}, read);
    EXPECT_TRUE(stream.failed());
    stream.list("m"_L1, [&](qsizetype) { seen << QStringLiteral("count"); }, read);
    stream.object("o"_L1, [&](const ContentObject&) { seen << QStringLiteral("o"); });
    EXPECT_EQ(seen, QStringList {"1"});
    try {
        stream.finish();
        FAIL() << "the failure is held until the end";
    } catch (const JsonValueException& failure) {
        EXPECT_EQ(failure.message(), QStringLiteral(R"(Element.id: expected an integer or null, found the string "2")"));
    }
}

// A reader's own failure (not about the content) ends the reading at once, as it is.
TEST(ContentStreamTest, AnyOtherFailureOfAReaderEndsTheReadingAtOnce)
{
    QStringList seen;
    ContentStream stream({R"({"l": [{"id": 1}, {"id": 2}, {"id": 3}]})"}, "Body");
    const auto read = [&](const ContentObject& element) {
        const qint64 id = *JsonFields(element, "Element").integer("id"_L1);
        seen << QString::number(id);
        if (id == 2)
            throw std::runtime_error("the disk is full");
    };
    EXPECT_THROW(stream.list("l"_L1, {}, read), std::runtime_error);
    EXPECT_EQ(seen, (QStringList {"1", "2"}));
    EXPECT_FALSE(stream.failed());

    ContentStream refused({R"({"l": [{"id": 1}]})"}, "Body");
    EXPECT_THROW(refused.list("l"_L1, [](qsizetype) { throw std::runtime_error("no room"); }, read), std::runtime_error);
}

TEST(ContentStreamTest, ATextGetsRoomForThePaddingInPlaceWhenNotShared)
{
    QByteArray text(100000, 'x');
    reserveJsonPadding(text);
    EXPECT_GE(text.capacity() - text.size(), kJsonPadding);
    const char* before = text.constData();
    const QByteArray shared = text;
    reserveJsonPadding(text);
    EXPECT_EQ(text.constData(), before) << "room enough: a shared text is left as it is";

    QByteArray tight(100000, 'y');
    tight.squeeze();
    const QByteArray holder = tight;
    reserveJsonPadding(tight);
    EXPECT_GE(tight.capacity() - tight.size(), kJsonPadding);
    EXPECT_EQ(holder, QByteArray(100000, 'y'));
}

TEST(ContentStreamTest, ChecksUtf8WithoutACopy)
{
    EXPECT_TRUE(isUtf8(""));
    EXPECT_TRUE(isUtf8("plain \xC3\xA9 \xF0\x9F\x98\x80"));
    for (const QByteArray& bad : {QByteArray("\x80"), QByteArray("a\xC3"), QByteArray("\xED\xA0\x80"), QByteArray("\xFF")})
        EXPECT_FALSE(isUtf8(bad)) << bad.toHex().constData();
}

} // namespace
