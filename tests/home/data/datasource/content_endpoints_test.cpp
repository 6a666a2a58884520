/*
 * Drives the server use cases against a loopback server and checks both sides of each exchange:
 * the request the server received and the result or log line the caller gets. The two dictionary
 * downloads share one table of entries, so their tests run the same steps for both, while the
 * media archive address has a test of its own. A test first tells the harness's server what to
 * answer, then starts the call through awaitResult, and only then looks at the recorded requests.
 * Each combination builds its own harness, so requests never add up across cases.
 */
#include "home/data/content_test_support.h"
#include "home/domain/usecase/server_usecases.h"
#include "support/server_harness.h"

#include <gtest/gtest.h>

#include <QJsonDocument>

namespace {

using Answer = LoopbackServer::Answer;
using Kind = ContentFailure::Kind;

// Text that does not parse gives a null document, and its object is empty: a typo in a test's
// literal turns into {} without any error here.
QJsonObject object(const char* text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// Sends the bytes as given, which the JSON answers cannot do: an empty body, broken text or an
// unusual status all go through here.
Answer raw(int status, QByteArray body)
{
    Answer a;
    a.status = status;
    a.body = std::move(body);
    return a;
}

// What differs between the two downloads. The tests loop over these entries, so a check added to a
// loop holds for both endpoints.
struct Dictionary {
    const char* name;
    const char* path;
    const char* emptyLog; // the line of a 200 without a body
    // Expected for a success status other than 200, such as the 202 in the failure cases; a 500
    // must not log it.
    const char* otherStatusLog;
    // Hides which use case is called, so that a test needs only the harness, the language and the
    // callback.
    std::function<void(ServerHarness&, const QString&, RemoteApi::ContentDone)> fetch;
};

const Dictionary dictionaries[] = {
    {"lessons", "/api/v2/dictionary/lessons", "Fetch lesson list from server API Response: 200 with body ()",
        "Error in fetching lesson list from server",
        [](ServerHarness& h, const QString& language, RemoteApi::ContentDone done) {
            FetchLessonDataFromServerUsecase(ServerRepository(h.api)).call(language, &h.context, done);
        }},
    {"other master data", "/api/v2/dictionary/other_master",
        "Fetch other master data from server API Response: 200 with body ()",
        "Error in fetching other master data from server",
        [](ServerHarness& h, const QString& language, RemoteApi::ContentDone done) {
            FetchOtherMasterDataUsecase(ServerRepository(h.api)).call(language, &h.context, done);
        }},
};

TEST(ContentEndpoints, DictionaryRequestsKeepTheirQueryAndSendTheLanguageAsLocale)
{
    for (const Dictionary& d : dictionaries) {
        SCOPED_TRACE(d.name);
        ServerHarness h;
        // Bound to the method and the exact path, unlike the fallback answers of the later tests,
        // which reply whatever is asked.
        h.server.answer(QStringLiteral("GET"), QLatin1String(d.path), Answer::json(object(R"({"lessons":[{"id":1}]})")));
        const auto result = awaitResult<ContentResponse>([&](auto done) { d.fetch(h, QStringLiteral("MR"), done); });
        // The result is empty when no answer came, so it is tested before it is read; ASSERT
        // leaves the test there rather than reading an empty one.
        ASSERT_TRUE(result && result->isSuccess());
        // Compared as decoded trees, because the answer was written out again from a QJsonObject
        // and its spacing may differ from the literal.
        EXPECT_EQ(content_test::decodedTree(result->body()), content_test::decodedTree(R"({"lessons":[{"id":1}]})"));

        ASSERT_EQ(h.server.requests().size(), 1);
        const auto& r = h.server.requests().first();
        EXPECT_EQ(r.method, QStringLiteral("GET"));
        EXPECT_EQ(r.path, QLatin1String(d.path));
        // The query says HI although MR was asked for: its text does not follow the language, and
        // the Locale header below is what carries it.
        EXPECT_EQ(r.query.query(QUrl::FullyDecoded), QStringLiteral("Locale=HI?Accept=application/json&Api-Key="));
        EXPECT_EQ(r.header("Locale"), QByteArray("MR"));
        EXPECT_EQ(r.header("Accept"), QByteArray("application/json"));
        EXPECT_EQ(r.header("Authorization"), QByteArray("Bearer null"));
        // The query's Api-Key has no value, so the key has to arrive in the header. Only its
        // presence is checked, which keeps its text out of the test.
        EXPECT_FALSE(r.header("Api-Key").isEmpty());
        EXPECT_TRUE(r.body.isEmpty());
    }
}

TEST(ContentEndpoints, TheBodyIsHandedOnAsItsOwnBytes)
{
    // Decoded later, on a worker, from these bytes: Qt's decoder would read 12.0 as 12, and a body
    // that is not JSON at all is the parse's failure, not the reply's.
    const QByteArray bodies[] = {
        "\xEF\xBB\xBF{\"lessons\": [{\"id\": 12.0}], \"n\": 1e2}",
        "lessons",
        "{\"lessons\": \"\xC3\x28\"}",
    };
    for (const Dictionary& d : dictionaries) {
        // The three bodies start with a byte order mark, are a bare word, and hold invalid UTF-8
        // (C3 opens a two-byte sequence that 28 cannot continue). Trimming, decoding or
        // re-encoding on the way would change at least one of them.
        for (const QByteArray& body : bodies) {
            SCOPED_TRACE(std::string(d.name) + ": " + body.toStdString());
            ServerHarness h;
            h.server.setFallback([body](const auto&) { return raw(200, body); });
            const auto result = awaitResult<ContentResponse>([&](auto done) { d.fetch(h, QStringLiteral("MR"), done); });
            ASSERT_TRUE(result && result->isSuccess());
            EXPECT_EQ(result->body(), body);
        }
    }
}

// The body comes with room after its end for the JSON decoder (Qt reads a reply into a block
// larger than it), which then reads it where it is: a copy of a body of hundreds of megabytes
// would double what its import holds.
TEST(ContentEndpoints, TheBodyHasRoomForTheDecodersPadding)
{
    for (const qsizetype size : {qsizetype(2), qsizetype(4096), qsizetype(1 << 20)}) {
        SCOPED_TRACE(size);
        // Exactly size bytes of valid JSON: two brackets with size - 2 blanks between them, so
        // size 2 gives "[]" and 4096 gives 4094 blanks. A size below 2 would make the count
        // negative.
        const QByteArray body = "[" + QByteArray(size - 2, ' ') + "]";
        ServerHarness h;
        h.server.setFallback([body](const auto&) { return raw(200, body); });
        const auto result = awaitResult<ContentResponse>([&](auto done) { dictionaries[0].fetch(h, QStringLiteral("MR"), done); });
        ASSERT_TRUE(result && result->isSuccess());
        EXPECT_EQ(result->body(), body);
        // Capacity minus size is the room behind the last byte, which must be at least what the
        // decoder may read past the end.
        EXPECT_GE(result->body().capacity() - result->body().size(), kJsonPadding);
    }
}

TEST(ContentEndpoints, DictionaryFailuresAreToldApart)
{
    struct Case {
        const char* name;
        std::function<void(ServerHarness&)> arrange;
        Kind kind;
        const char* message;
        bool emptyLog;
        bool otherStatusLog;
    };
    // The two flags at the end of a case are emptyLog and otherStatusLog. The 500 answer carries a
    // message of its own, "x", yet the failure has to say "error status 500": the body's text is
    // not passed on.
    const Case cases[] = {
        {"200 without a body", [](ServerHarness& h) { h.server.setFallback([](const auto&) { return raw(200, {}); }); },
            Kind::NoUsableAnswer, "Something went wrong, please try again", true, false},
        {"another success status",
            [](ServerHarness& h) { h.server.setFallback([](const auto&) { return raw(202, "{}"); }); },
            Kind::NoUsableAnswer, "Something went wrong, please try again", false, true},
        {"error status",
            [](ServerHarness& h) { h.server.setFallback([](const auto&) { return raw(500, R"({"message":"x"})"); }); },
            Kind::ClientError, "error status 500", false, false},
        {"refused connection", [](ServerHarness& h) { h.useRefusedServer(); }, Kind::ConnectionError,
            "connection error", false, false},
    };
    for (const Dictionary& d : dictionaries) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(d.name) + ": " + c.name);
            ServerHarness h;
            c.arrange(h);
            LogCapture log;
            const auto result = awaitResult<ContentResponse>([&](auto done) { d.fetch(h, QStringLiteral("HI"), done); });
            ASSERT_TRUE(result && !result->isSuccess());
            EXPECT_EQ(result->failure().kind, c.kind);
            EXPECT_EQ(result->failure().message, QLatin1String(c.message));
            EXPECT_EQ(result->failure().isConnectionError(), c.kind == Kind::ConnectionError);
            // Compared with the flag instead of only expecting the line, so a line logged in the
            // wrong case fails too: a 202 must not log the line of an empty 200.
            EXPECT_EQ(log.lines().contains(QLatin1String(d.emptyLog)), c.emptyLog);
            EXPECT_EQ(log.lines().contains(QLatin1String(d.otherStatusLog)), c.otherStatusLog);
        }
    }
}

TEST(ContentEndpoints, MediaArchiveAddressOrTheEmptyText)
{
    struct Case {
        const char* name;
        std::function<void(ServerHarness&)> arrange;
        const char* expected;
        // With nullptr the log is not looked at, so such a case says nothing about what is logged.
        const char* logLine; // a line that must be logged, or nullptr
    };
    const Case cases[] = {
        {"an https address",
            [](ServerHarness& h) {
                // The parentheses in the file name must come back unescaped. They do not end the
                // raw literal either, since that takes a parenthesis directly followed by a quote.
                h.server.setFallback([](const auto&) {
                    return Answer::json(object(R"({"zip_file":"https://cdn.example.org/Korumbela-Data(MR).zip"})"));
                });
            },
            "https://cdn.example.org/Korumbela-Data(MR).zip", nullptr},
        {"without zip_file", [](ServerHarness& h) { h.server.setFallback([](const auto&) { return Answer::json(object("{}")); }); },
            "", "Exception accur in downloadMediaContent The value of \"zip_file\" is not a text"},
        {"a zip_file that is not a text",
            [](ServerHarness& h) { h.server.setFallback([](const auto&) { return Answer::json(object(R"({"zip_file":3})")); }); },
            "", nullptr},
        {"an http address elsewhere",
            [](ServerHarness& h) {
                h.server.setFallback(
                    [](const auto&) { return Answer::json(object(R"({"zip_file":"http://cdn.example.org/a.zip"})")); });
            },
            "", nullptr},
        {"200 without a body", [](ServerHarness& h) { h.server.setFallback([](const auto&) { return raw(200, {}); }); }, "",
            "Download Media Content from server API Response: 200 with body ()"},
        {"another success status", [](ServerHarness& h) { h.server.setFallback([](const auto&) { return raw(201, "{}"); }); },
            "", "Error in downloading media content from server"},
        {"refused connection", [](ServerHarness& h) { h.useRefusedServer(); }, "",
            "Exception accur in downloadMediaContent connection error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ServerHarness h;
        c.arrange(h);
        LogCapture log;
        const auto result = awaitResult<QString>([&](auto done) {
            DownloadMediaContentUsecase(ServerRepository(h.api)).call(QStringLiteral("MR"), &h.context, done);
        });
        // Failures also arrive as a value, the empty text; a missing value would mean that the
        // callback never ran.
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(*result, QLatin1String(c.expected));
        if (c.logLine) {
            EXPECT_TRUE(log.lines().contains(QLatin1String(c.logLine))) << log.lines().join(u'\n').toStdString();
        }
        // A refused connection leaves nothing recorded, and first() must not be called on an empty
        // list.
        if (!h.server.requests().isEmpty()) {
            const auto& r = h.server.requests().first();
            EXPECT_EQ(r.path, QStringLiteral("/api/v2/generate_zip_content"));
            EXPECT_EQ(r.header("Locale"), QByteArray("MR"));
            EXPECT_TRUE(r.query.isEmpty());
        }
    }
}

} // namespace
