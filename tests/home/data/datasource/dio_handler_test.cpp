/*
 * Drives the HTTP client against a scripted loopback server and checks both what reaches that
 * server and what comes back to the caller. A test scripts answers by method and path, starts a
 * call through the api or the client directly, waits for its outcome, then reads the recorded
 * requests and the stored preferences and secrets. The cases go from request headers and
 * deadlines, through bodies arriving in parts, to the token refresh after a 401 and the logout
 * after a 410. Screen changes are queued on the fake scheduler, so tests run it before they judge
 * the transcript of screens.
 */
#include "home/data/datasource/dio_handler.h"

#include "core/util/route_names.h"
#include "core/util/server_settings.h"
#include "home/data/datasource/local_sf_storage.h"
#include "home/data/datasource/reply_body.h"
#include "home/data/model/content_json.h"
#include "support/server_harness.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>

namespace {

using Answer = LoopbackServer::Answer;

// These paths serve twice: to script an answer and to pick out the recorded requests. The tests
// call for notifications and complaints themselves, while refresh and destroy are requests the
// client adds on its own after a 401 or a 410.
const QString notifications = QStringLiteral("/api/v2/notifications");
const QString complaints = QStringLiteral("/api/v2/complaints");
const QString refresh = QStringLiteral("/api/v2/sessions/refresh");
const QString destroy = QStringLiteral("/api/v2/sessions/destroy");

QJsonObject object(const char* text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// The message in the body becomes the failure text the caller sees. Tests that expect the general
// text pass a body without a message, such as "{}".
Answer status(int code, const char* body = R"({"message":"scripted"})")
{
    return Answer::json(object(body), code);
}

std::optional<APIResponse> fetchNotifications(ServerHarness& h)
{
    return awaitResult<APIResponse>([&](auto done) { h.api.fetchNotificationList(QStringLiteral("1"), &h.context, done); });
}

// Gives one entry for each request to the path, in order of arrival. A request without the header
// still adds an empty entry, so comparing the whole list checks the number of requests as well as
// their tokens.
QByteArrayList authorizationsTo(const ServerHarness& h, const QString& path)
{
    QByteArrayList values;
    for (const auto& r : h.server.requestsTo(path))
        values << r.header("Authorization");
    return values;
}

class DioHandlerTest : public ::testing::Test {
protected:
    // Each test starts with an access token and a stored push token. The old values are distinct
    // from those the scripted refreshes hand out, so a later read tells whether a refresh replaced
    // them.
    DioHandlerTest()
    {
        h.fake.secrets.write(LocalSfStorage::accessTokenKey, QStringLiteral("tok-old"));
        h.fake.preferences.setString(LocalSfStorage::fcmTokenKey, QStringLiteral("push-old"));
    }
    ServerHarness h;
};

// ---- request side ----

TEST_F(DioHandlerTest, WithoutATokenRequestsCarryBearerNull)
{
    // Undoes the fixture's token. The header is still sent, with the word null where the token
    // would stand.
    h.fake.secrets.remove(LocalSfStorage::accessTokenKey);
    h.server.setFallback([](const auto&) { return status(200, "{}"); });
    fetchNotifications(h);
    ASSERT_EQ(h.server.requests().size(), 1);
    EXPECT_EQ(h.server.requests().first().header("Authorization"), QByteArray("Bearer null"));
}

// Calls that share one wait for the server: a call whose deadline has passed, or leaves too little
// for an answer, is given up without reaching the server; one with time left is sent.
TEST_F(DioHandlerTest, ACallWithTooLittleOfItsSharedWaitLeftIsGivenUp)
{
    // The server would answer anything with 200, so a request missing from its record was held
    // back by the client and not refused by the server.
    h.server.setFallback([](const auto&) { return status(200, "{}"); });
    const struct {
        const char* name;
        qint64 leftMs;
        bool sent;
    } cases[] = {{"spent", 0, false}, {"a tenth of a second", 100, false}, {"ten seconds", 10000, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The server's record grows over the cases, so each case counts from where the one before
        // it ended: 0 ms and 100 ms left add nothing, 10000 ms adds one.
        const qsizetype before = h.server.requests().size();
        ApiRequest request {"GET", h.server.url(QStringLiteral("/api/v2/notifications")), {}, std::nullopt};
        request.deadline = QDeadlineTimer(c.leftMs);
        const auto outcome = awaitResult<HttpOutcome>([&](auto done) { h.dio.send(request, &h.context, done); });
        // A call that is given up must still report an outcome, or its caller would wait for ever.
        // Whether it was sent shows in the request count below.
        ASSERT_TRUE(outcome);
        EXPECT_EQ(h.server.requests().size() - before, c.sent ? 1 : 0);
    }
    // Under a short time-out, a first call with nearly all of its wait ahead still goes.
    h.shortenTransferTimeout();
    const qsizetype before = h.server.requests().size();
    ApiRequest request {"GET", h.server.url(QStringLiteral("/api/v2/notifications")), {}, std::nullopt};
    // Ten milliseconds less than the whole time-out. What counts as too little has to follow the
    // time-out in force: a fixed bound longer than the short time-out would refuse every call made
    // under it.
    request.deadline = QDeadlineTimer(ServerHarness::shortTransferTimeoutMs - 10);
    ASSERT_TRUE(awaitResult<HttpOutcome>([&](auto done) { h.dio.send(request, &h.context, done); }));
    EXPECT_EQ(h.server.requests().size() - before, 1);
}

TEST_F(DioHandlerTest, TheApiKeyIsTheSetting)
{
    // Written after the harness has built the client, so the key has to be looked up later than
    // construction for this test to pass.
    h.fake.preferences.setString(ServerSettings::apiKeyKey, QStringLiteral("0123456789abcdef0123456789abcdef"));
    h.server.setFallback([](const auto&) { return status(200, "{}"); });
    fetchNotifications(h);
    ASSERT_EQ(h.server.requests().size(), 1);
    EXPECT_EQ(h.server.requests().first().header("Api-Key"), QByteArray("0123456789abcdef0123456789abcdef"));
    EXPECT_EQ(h.server.requests().first().header("Authorization"), QByteArray("Bearer tok-old"));
}

TEST_F(DioHandlerTest, AddressesHandedOutByTheServerGetNoCredentials)
{
    // A second server has an address of its own, so the client must treat it as foreign although
    // it runs on the same computer.
    LoopbackServer other;
    ASSERT_TRUE(other.start());
    other.answer(QStringLiteral("GET"), QStringLiteral("/c.pdf"), Answer::json(object(R"({"pdf":true})")));
    const auto outcome = awaitResult<HttpOutcome>(
        [&](auto done) { h.dio.fetch(other.url(QStringLiteral("/c.pdf")), &h.context, done); });
    ASSERT_TRUE(outcome && outcome->isReply());
    EXPECT_EQ(outcome->status(), 200);
    ASSERT_EQ(other.requests().size(), 1);
    EXPECT_TRUE(other.requests().first().header("Authorization").isEmpty());
    EXPECT_TRUE(other.requests().first().header("Api-Key").isEmpty());
}

TEST_F(DioHandlerTest, OnlyHttpsOrThisComputerIsFetched)
{
    // Plain http to another host is refused with an outcome that holds no reply. The same fetch
    // succeeds against the loopback servers of the neighbouring tests.
    const auto outcome = awaitResult<HttpOutcome>(
        [&](auto done) { h.dio.fetch(QUrl(QStringLiteral("http://cdn.example.org/media.zip")), &h.context, done); });
    ASSERT_TRUE(outcome.has_value());
    EXPECT_EQ(outcome->failure, HttpFailureKind::ClientError);
    EXPECT_FALSE(outcome->reply.has_value());
}

TEST_F(DioHandlerTest, AnotherAddressAnswering401Or410TouchesNeitherTokenNorSession)
{
    LoopbackServer other;
    ASSERT_TRUE(other.start());
    other.answer(QStringLiteral("GET"), QStringLiteral("/a"), status(401));
    other.answer(QStringLiteral("GET"), QStringLiteral("/b"), status(410));
    // Gives a logout something to remove: without a stored user id, the check below that it is
    // still there could not hold.
    h.fake.preferences.setInt(LocalSfStorage::userIdKey, 7);
    for (const char* path : {"/a", "/b"}) {
        const auto outcome = awaitResult<HttpOutcome>(
            [&](auto done) { h.dio.fetch(other.url(QLatin1String(path)), &h.context, done); });
        ASSERT_TRUE(outcome.has_value());
        EXPECT_EQ(outcome->failure, HttpFailureKind::ClientError);
    }
    // Runs whatever was queued for later. Without this step the empty transcript would prove
    // little, since a session end changes the screens only from the scheduler.
    h.fake.scheduler.runDue();
    EXPECT_TRUE(h.server.requests().isEmpty()) << "no refresh and no logout";
    EXPECT_TRUE(h.fake.preferences.contains(LocalSfStorage::userIdKey));
    EXPECT_TRUE(h.fake.transcript.lines().isEmpty());
}

// ---- the body, as it arrives ----

// A body of the given size that reads as JSON, its bytes telling one place from another.
QByteArray bodyOfSize(qsizetype size)
{
    // The opening takes 9 bytes and the closing 2, so letters fill the rest: size 20 gives 9 + 9 +
    // 2. The smallest result is 11 bytes, whatever smaller size is asked for. The letters repeat
    // every 26 bytes, so a part lost or put in the wrong place shows when bodies are compared.
    QByteArray body = "{\"text\":\"";
    for (qsizetype i = 0; body.size() < size - 2; ++i)
        body += char('a' + i % 26);
    return body + "\"}";
}

// A body goes to a file while it arrives when it is large: the tests look at the files of answers
// left in the application-data folder, and at a temporary folder of their own, which gets none.
class ReplyBodyTest : public DioHandlerTest {
protected:
    ReplyBodyTest()
        : previousTemp_(qgetenv("TMPDIR"))
    {
        // The folder was made and the old value kept before this line, as members are initialised
        // before the constructor's body. So the folder itself lies in the usual temporary place,
        // and what is created in the default temporary folder from here on lands inside it.
        qputenv("TMPDIR", temp_.path().toLocal8Bit());
    }
    ~ReplyBodyTest() override
    {
        // Runs after every test of this fixture, while the harness still exists, so each of them
        // also checks that no temporary file is left there.
        EXPECT_TRUE(QDir(temp_.path()).isEmpty()) << "on the data disk, not in the temporary folder";
        qputenv("TMPDIR", previousTemp_);
    }

    QStringList filesLeft() const
    {
        // Hidden files are asked for because a directory listing leaves out names that begin with
        // a dot unless told otherwise, and the leading star admits such names.
        return QDir(h.fake.platform.folders->applicationSupport())
            .entryList({QStringLiteral("*korumbela-answer-*")}, QDir::Files | QDir::Hidden);
    }

private:
    QTemporaryDir temp_;
    QByteArray previousTemp_;
};

TEST_F(ReplyBodyTest, ABodyIsReadWhileItArrivesAndHandedOnWholeWithRoomForTheDecoder)
{
    struct Case {
        const char* name;
        qsizetype size;
        bool announced;
        bool throughFile;
    };
    // The first size is half the bound and stays in memory; 3 << 20 is 3145728 bytes. The two
    // large cases differ in whether the length is known at the start: if it is not, the client can
    // go by nothing but what has arrived so far.
    const Case cases[] = {
        {"a small body, in memory", ReplyBody::kSpoolAboveBytes / 2, true, false},
        {"a large body, through a file", 3 << 20, true, true},
        {"a body of no announced length that grows large", 3 << 20, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Answer answer;
        answer.body = bodyOfSize(c.size);
        answer.announcesLength = c.announced;
        // For the large bodies this is 1048576, so the answer pauses after 1048576 and 2097152
        // bytes. With the hold before the first byte that makes three releases: two in the loop
        // below and one after it.
        const qsizetype first = answer.body.size() / 3;
        answer.hold = true; // then a third, two thirds and the rest
        answer.pauseAt = {first, 2 * first};
        // Two cases have the same size, so the last letter keeps their paths apart. Otherwise the
        // wait for exactly one request would count the earlier case's as well.
        const QString path = QStringLiteral("/dictionary/") + QString::number(c.size) + (c.announced ? u'a' : u'u');
        h.server.answer(QStringLiteral("GET"), path, answer);

        std::optional<HttpOutcome> outcome;
        // The outcome is caught in a variable instead of being awaited, because the test has to
        // act and look while the body is still on its way.
        h.dio.send(ApiRequest {"GET", h.server.url(path), {}, std::nullopt}, &h.context, [&](const HttpOutcome& o) { outcome = o; });
        // Network replies are children of their access manager, which is how the test gets at the
        // one the client keeps to itself. Replies of earlier cases may not be deleted yet, so
        // finished ones are dropped before the count.
        QList<QNetworkReply*> replies = h.fake.platform.http->findChildren<QNetworkReply*>();
        replies.removeIf([](const QNetworkReply* r) { return r->isFinished(); });
        ASSERT_EQ(replies.size(), 1);
        QNetworkReply* reply = replies.first();
        // Connected after the client's own handler, so it sees what that one left in the reply.
        int arrivals = 0;
        qint64 leftInReply = 0;
        // Ties the connection to this round of the loop: it is destroyed before the counters the
        // handler writes to, so no late signal can reach them.
        QObject watching;
        QObject::connect(reply, &QNetworkReply::readyRead, &watching, [&] {
            ++arrivals;
            leftInReply = std::max(leftInReply, reply->bytesAvailable());
        });
        // The answer has to be waiting at the server before it can be released. A release made too
        // early would find nothing held, and the body would never start.
        ASSERT_TRUE(waitUntil([&] { return h.server.requestsTo(path).size() == 1; }));
        for (int part = 1; part <= 2; ++part) {
            h.server.releaseHeld();
            // One part may be announced by several signals, so the count is a lower limit and not
            // an exact number.
            ASSERT_TRUE(waitUntil([&] { return arrivals >= part; })) << part;
            // The handler keeps the largest remainder seen over all arrivals, so a single lapse
            // stays visible here even if later reads emptied the reply.
            EXPECT_EQ(leftInReply, 0) << "what arrived was read at once, not left to pile up";
            // A body of no announced length goes to a file once what has come passes the bound,
            // which the first of its parts may reach over several arrivals.
            if (c.throughFile)
                EXPECT_TRUE(waitUntil([&] { return filesLeft().size() == 1; })) << part;
            else
                EXPECT_TRUE(filesLeft().isEmpty());
            // Two thirds of the body must not be reported as an answer, however it is being
            // stored.
            EXPECT_FALSE(outcome.has_value());
        }
        h.server.releaseHeld();
        ASSERT_TRUE(waitUntil([&] { return outcome.has_value(); }));
        ASSERT_TRUE(outcome->isReply());
        // The size is compared first and gives a readable failure. The contents are compared as a
        // plain truth value, so a mismatch does not print megabytes of text.
        EXPECT_EQ(outcome->reply->body.size(), answer.body.size());
        EXPECT_TRUE(outcome->reply->body == answer.body);
        EXPECT_GE(outcome->reply->body.capacity() - outcome->reply->body.size(), kJsonPadding)
            << "the decoder reads the body where it is, without a copy";
        // The file may go a little after the outcome is handed over, so its removal is waited for.
        // It also has to be gone before the next case counts the files.
        ASSERT_TRUE(waitUntil([&] { return filesLeft().isEmpty(); })) << filesLeft().join(u' ').toStdString();
    }
}

TEST_F(ReplyBodyTest, ABodyCutOffOrStalledIsAFailureWithoutAPartOfIt)
{
    struct Case {
        const char* name;
        const char* path;
        bool stall; // else the connection closes early
        HttpFailureKind failure;
        int tries;
    };
    // Qt reports a connection closed early as an error only some of the time: several tries.
    const Case cases[] = {
        {"the connection closes halfway", "/closes", false, HttpFailureKind::Socket, 20},
        {"the server stops sending halfway", "/stops", true, HttpFailureKind::ClientError, 1},
    };
    h.keepWindowThreadBusyAfterAnswers();
    for (const Case& c : cases) {
        for (int i = 0; i < c.tries; ++i) {
            SCOPED_TRACE(c.name + std::string(" #") + std::to_string(i));
            // Nothing here releases the stalled answer, so it is the transfer time-out that ends
            // the call. The stalling case comes last in the table, so the closing tries before it
            // run under the usual time-out.
            if (c.stall)
                h.shortenTransferTimeout();
            Answer answer;
            // The body is 1048576 bytes and breaks off after 524288: by a pause that is never
            // released, or by closing the connection.
            answer.body = bodyOfSize(1 << 20);
            if (c.stall)
                answer.pauseAt = {answer.body.size() / 2};
            else
                answer.closeAt = answer.body.size() / 2;
            h.server.answer(QStringLiteral("GET"), QLatin1String(c.path), answer);
            const auto outcome = awaitResult<HttpOutcome>([&](auto done) {
                h.dio.send(ApiRequest {"GET", h.server.url(QLatin1String(c.path)), {}, std::nullopt}, &h.context, done);
            });
            ASSERT_TRUE(outcome.has_value());
            // The caller can tell the two apart: a connection that closed is a Socket failure, a
            // transfer that ran out of time a ClientError.
            EXPECT_EQ(outcome->failure, c.failure) << outcome->describe().toStdString();
            EXPECT_FALSE(outcome->reply.has_value()) << "no part of the body is handed on";
            EXPECT_TRUE(waitUntil([&] { return filesLeft().isEmpty(); })) << "nothing of it stays on disk";
        }
    }
}

TEST_F(ReplyBodyTest, AnAnswerAnnouncedLargerThanAnyCourseIsRefusedAtOnce)
{
    Answer answer;
    answer.body = "{";
    // This is 2147483648 bytes, twice the limit of 1024 MB, and the shift is done in 64 bits
    // because the value does not fit a 32-bit int. The body itself is one byte, so the refusal can
    // rest on the announced length alone.
    answer.announcedLength = qint64(2) << 30;
    h.server.answer(QStringLiteral("GET"), QStringLiteral("/huge"), answer);
    LogCapture log;
    const auto outcome = awaitResult<HttpOutcome>(
        [&](auto done) { h.dio.fetch(h.server.url(QStringLiteral("/huge")), &h.context, done); });
    ASSERT_TRUE(outcome.has_value());
    EXPECT_EQ(outcome->failure, HttpFailureKind::Format);
    EXPECT_FALSE(outcome->reply.has_value());
    EXPECT_TRUE(log.lines().contains(QStringLiteral("Answer refused: larger than 1024 MB"))) << log.lines().join(u'\n').toStdString();
    EXPECT_TRUE(filesLeft().isEmpty());
}

// ---- 401: the token expired ----

TEST_F(DioHandlerTest, A401IsRefreshedOnceAndTheRepeatCarriesTheNewToken)
{
    // Answers scripted for the same path are given out in order: the first request meets the 401,
    // the repeat meets the 200.
    h.server.answer(QStringLiteral("GET"), notifications, status(401));
    h.server.answer(QStringLiteral("GET"), notifications, Answer::json(object(R"({"data":{"total_count":4}})")));
    h.server.answer(QStringLiteral("POST"), refresh, Answer::json(object(R"({"data":"tok-new"})")));

    const auto result = fetchNotifications(h);
    ASSERT_TRUE(result && result->isSuccess());
    EXPECT_EQ(result->success().response.toJsonObject(), object(R"({"data":{"total_count":4}})"))
        << "the caller sees the repeat's answer";
    EXPECT_EQ(authorizationsTo(h, notifications), (QByteArrayList {"Bearer tok-old", "Bearer tok-new"}));

    const auto refreshes = h.server.requestsTo(refresh);
    ASSERT_EQ(refreshes.size(), 1);
    // The refresh proves itself with the expired token, which stays in use until the new one has
    // arrived.
    EXPECT_EQ(refreshes.first().header("Authorization"), QByteArray("Bearer tok-old"));
    // Asked for separately because an absent header also reads as empty, so the comparison below
    // could not tell the two cases apart.
    EXPECT_TRUE(refreshes.first().hasHeader("notification_token")) << "the header goes out even when it is empty";
    EXPECT_EQ(refreshes.first().header("notification_token"), QByteArray(""));
    EXPECT_EQ(refreshes.first().json.toObject().value(QLatin1String("notification_token")), QJsonValue(QString("")))
        << "without a push token the refresh sends the empty text";
    EXPECT_EQ(h.fake.secrets.read(LocalSfStorage::accessTokenKey), QStringLiteral("tok-new"));
    // What the refresh sent replaces what was stored: the fixture's push token gives way to the
    // empty text.
    EXPECT_EQ(h.fake.preferences.getString(LocalSfStorage::fcmTokenKey), QString(""));
    // The flag has to fall again after a refresh. While it is up, another 401 fails at once
    // instead of being refreshed.
    EXPECT_FALSE(h.dio.refreshTokenState().isLoading);
}

TEST_F(DioHandlerTest, A401WhileARefreshRunsFailsAndStartsNoSecondRefresh)
{
    h.server.answer(QStringLiteral("GET"), notifications, status(401));
    h.server.answer(QStringLiteral("GET"), notifications, Answer::json(object(R"({"data":"first"})")));
    h.server.answer(QStringLiteral("GET"), complaints, status(401, R"({"error":"expired"})"));
    // Holding the refresh answer keeps the refresh running for as long as the test needs to send a
    // second call into it.
    h.server.answer(QStringLiteral("POST"), refresh, Answer::held(Answer::json(object(R"({"data":"tok-new"})"))));

    std::optional<APIResponse> first;
    h.api.fetchNotificationList(QStringLiteral("1"), &h.context, [&](const APIResponse& r) { first = r; });
    ASSERT_TRUE(h.server.waitForRequests(2)) << "the first call's 401 and the refresh";
    EXPECT_TRUE(h.dio.refreshTokenState().isLoading);

    const auto second = awaitResult<APIResponse>(
        [&](auto done) { h.api.fetchComplaintList(QStringLiteral("1"), &h.context, done); });
    ASSERT_TRUE(second && !second->isSuccess());
    // The 401 body has an error but no message, so the caller gets the general text. The code is
    // 400 although the server said 401.
    EXPECT_EQ(second->failure(), (APIFailedResponse {QStringLiteral("Something Went Wrong,Please try again"), 400}));
    EXPECT_FALSE(first.has_value());

    // Exactly one answer was held, so no second refresh was waiting at the server either.
    EXPECT_EQ(h.server.releaseHeld(), 1);
    ASSERT_TRUE(waitUntil([&] { return first.has_value(); }));
    ASSERT_TRUE(first->isSuccess());
    EXPECT_EQ(first->success().response.toJsonObject(), object(R"({"data":"first"})"));
    EXPECT_EQ(h.server.requestsTo(refresh).size(), 1);
    EXPECT_EQ(authorizationsTo(h, complaints), (QByteArrayList {"Bearer tok-old"})) << "the refused call is not repeated";
}

TEST_F(DioHandlerTest, TwoSuccessive401sRunTwoRefreshes)
{
    h.server.answer(QStringLiteral("GET"), notifications, status(401));
    h.server.answer(QStringLiteral("GET"), notifications, Answer::json(object(R"({"data":1})")));
    h.server.answer(QStringLiteral("GET"), complaints, status(401));
    h.server.answer(QStringLiteral("GET"), complaints, Answer::json(object(R"({"data":2})")));
    h.server.answer(QStringLiteral("POST"), refresh, Answer::json(object(R"({"data":"tok-1"})")));
    h.server.answer(QStringLiteral("POST"), refresh, Answer::json(object(R"({"data":"tok-2"})")));

    ASSERT_TRUE(fetchNotifications(h)->isSuccess());
    const auto second = awaitResult<APIResponse>(
        [&](auto done) { h.api.fetchComplaintList(QStringLiteral("1"), &h.context, done); });
    ASSERT_TRUE(second && second->isSuccess());

    // Each refresh carries the token stored at that moment: the first goes out with tok-old and
    // brings tok-1, the second goes out with tok-1 and brings tok-2. The complaint call therefore
    // starts with tok-1 and is repeated with tok-2.
    EXPECT_EQ(authorizationsTo(h, refresh), (QByteArrayList {"Bearer tok-old", "Bearer tok-1"}));
    EXPECT_EQ(authorizationsTo(h, complaints), (QByteArrayList {"Bearer tok-1", "Bearer tok-2"}));
    EXPECT_EQ(h.fake.secrets.read(LocalSfStorage::accessTokenKey), QStringLiteral("tok-2"));
}

TEST_F(DioHandlerTest, ARepeatAnswered401AgainFailsWithoutAnotherRefresh)
{
    // The last answer scripted for a path is given again to later requests, so this single 401
    // meets both the first call and its repeat.
    h.server.answer(QStringLiteral("GET"), notifications, status(401, R"({"message":"Token expired"})"));
    h.server.answer(QStringLiteral("POST"), refresh, Answer::json(object(R"({"data":"tok-new"})")));

    const auto result = fetchNotifications(h);
    ASSERT_TRUE(result && !result->isSuccess());
    EXPECT_EQ(result->failure(), (APIFailedResponse {QStringLiteral("Token expired"), 400}));
    // The first try and one repeat. The second 401 ends the call, which keeps a server that
    // refuses every token from causing an endless round of refreshes.
    EXPECT_EQ(h.server.requestsTo(notifications).size(), 2);
    EXPECT_EQ(h.server.requestsTo(refresh).size(), 1);
}

TEST_F(DioHandlerTest, AFailedRefreshKeepsBothTokensAndFailsTheCall)
{
    h.server.answer(QStringLiteral("GET"), notifications, status(401, "{}"));
    h.server.answer(QStringLiteral("POST"), refresh, status(500));

    const auto result = fetchNotifications(h);
    ASSERT_TRUE(result && !result->isSuccess());
    // The general text follows from the empty body of the call's own 401. The message in the 500
    // answer to the refresh does not reach the caller.
    EXPECT_EQ(result->failure(), (APIFailedResponse {QStringLiteral("Something Went Wrong,Please try again"), 400}));
    EXPECT_EQ(h.server.requestsTo(notifications).size(), 1);
    // Neither token may change before a refresh has succeeded; the old pair stays in place for the
    // next attempt.
    EXPECT_EQ(h.fake.secrets.read(LocalSfStorage::accessTokenKey), QStringLiteral("tok-old"));
    EXPECT_EQ(h.fake.preferences.getString(LocalSfStorage::fcmTokenKey), QStringLiteral("push-old"));
    EXPECT_FALSE(h.dio.refreshTokenState().isLoading);
}

TEST_F(DioHandlerTest, ARefreshAnsweredWithoutATextTokenFails)
{
    h.server.answer(QStringLiteral("GET"), notifications, status(401, "{}"));
    // The refresh succeeds as a request, but its data is an object where a text is expected. It
    // counts as failed, and the stored token is not overwritten.
    h.server.answer(QStringLiteral("POST"), refresh, Answer::json(object(R"({"data":{"token":"tok-new"}})")));
    const auto result = fetchNotifications(h);
    ASSERT_TRUE(result && !result->isSuccess());
    EXPECT_EQ(h.fake.secrets.read(LocalSfStorage::accessTokenKey), QStringLiteral("tok-old"));
}

// ---- 410: the session ended ----

class SessionEndTest : public DioHandlerTest {
protected:
    // Adds a logged-in learner to the fixture's tokens, along with the course language, which is
    // not part of the session and must outlive it.
    SessionEndTest()
    {
        h.fake.preferences.setInt(LocalSfStorage::userIdKey, 7);
        h.fake.preferences.setString(LocalSfStorage::userObjectKey, QStringLiteral(R"({"id":7})"));
        h.fake.preferences.setString(LocalSfStorage::currentCourseLanguageKey, QStringLiteral("MR"));
    }

    // The session is the user id, the user object and both tokens. The course language is checked
    // as well, so an end that simply wiped all preferences would fail here.
    void expectSessionEnded()
    {
        for (const QString& key : {LocalSfStorage::userIdKey, LocalSfStorage::userObjectKey, LocalSfStorage::fcmTokenKey})
            EXPECT_FALSE(h.fake.preferences.contains(key)) << key.toStdString();
        EXPECT_FALSE(h.fake.secrets.read(LocalSfStorage::accessTokenKey).has_value());
        EXPECT_EQ(h.fake.preferences.getString(LocalSfStorage::currentCourseLanguageKey), QStringLiteral("MR"));
    }
};

TEST_F(SessionEndTest, A410LogsOutEndsTheSessionAndLeavesOnlyTheLoginScreen)
{
    // Puts a screen on the stack for the logout to replace, then clears the transcript so that its
    // first lines come from the session end and not from this push.
    h.fake.navigator.push(QStringLiteral("Lesson list screen"), nullptr, {});
    h.fake.transcript.clear();
    h.server.answer(QStringLiteral("GET"), notifications, status(410, R"({"message":"Session ended"})"));
    h.server.answer(QStringLiteral("DELETE"), destroy, Answer::json(object(R"({"message":"bye"})")));

    const auto result = fetchNotifications(h);
    ASSERT_TRUE(result && !result->isSuccess());
    EXPECT_EQ(result->failure(), (APIFailedResponse {QStringLiteral("Session ended"), 400}));
    EXPECT_EQ(h.server.requestsTo(destroy).size(), 1) << "the server logout ran once";
    // The logout's own requests still need the token of the session they end, although it is gone
    // from the store by the time the call returns.
    EXPECT_EQ(authorizationsTo(h, destroy), QByteArrayList {"Bearer tok-old"}) << "the ended session's token";
    EXPECT_EQ(authorizationsTo(h, QStringLiteral("/api/v2/user_progress_trackings")), QByteArrayList {"Bearer tok-old"});
    expectSessionEnded();
    EXPECT_TRUE(h.fake.transcript.lines().isEmpty()) << "the screens change only after the current event";

    h.fake.scheduler.runDue();
    EXPECT_EQ(h.fake.transcript.lines().mid(0, 2),
        (QStringList {QStringLiteral("replaceAll LoginScreen"), QStringLiteral("dialog ShowAlertDialog")}))
        << "the login screen, and over it why";
    EXPECT_EQ(h.fake.dialogs.topText(), SessionController::sessionEndedMessage);
    EXPECT_EQ(h.fake.navigator.routeStack(), QStringList {RouteNames::login});
    EXPECT_FALSE(h.dio.logoutUserState().isLoading);
}

TEST_F(SessionEndTest, A410WhoseMessageArrivesInPartsEndsTheSessionWithThatMessage)
{
    Answer ended = status(410, R"({"message":"Session ended elsewhere"})");
    // Both pauses fall before the end of the message text, so a client that read the body at its
    // first arrival would lose the message.
    ended.pauseAt = {5, 12};
    h.server.answer(QStringLiteral("GET"), notifications, ended);
    h.server.answer(QStringLiteral("DELETE"), destroy, Answer::json(object(R"({"message":"bye"})")));

    std::optional<APIResponse> result;
    h.api.fetchNotificationList(QStringLiteral("1"), &h.context, [&](const APIResponse& r) { result = r; });
    // The release is part of the condition because the test is not told when the server reaches a
    // pause. Each check frees whatever is held by then, until the result comes.
    ASSERT_TRUE(waitUntil([&] {
        h.server.releaseHeld();
        return result.has_value();
    }));
    ASSERT_FALSE(result->isSuccess());
    EXPECT_EQ(result->failure(), (APIFailedResponse {QStringLiteral("Session ended elsewhere"), 400}));
    EXPECT_EQ(h.server.requestsTo(destroy).size(), 1);
    expectSessionEnded();
}

TEST_F(SessionEndTest, TheClientOnlyReportsTheEndAfterTheServerLogoutAndBeforeTheCallerHearsOfIt)
{
    // Nobody turns the report into the local logout here: the client itself knows no session
    // store and no screen.
    QObject::disconnect(&h.dio, nullptr, &h.session, nullptr);
    // The signal and the caller write to the same list, which makes their order testable. The
    // signal's entry also records how many logout requests the server had seen by then.
    QStringList order;
    QObject::connect(&h.dio, &DioHandler::sessionEnded, &h.context, [&] {
        order << QStringLiteral("session ended after %1 destroy").arg(h.server.requestsTo(destroy).size());
    });
    h.server.answer(QStringLiteral("GET"), notifications, status(410));
    h.server.answer(QStringLiteral("DELETE"), destroy, Answer::json(object(R"({"message":"bye"})")));
    const auto result = awaitResult<APIResponse>([&](auto done) {
        h.api.fetchNotificationList(QStringLiteral("1"), &h.context, [&, done](const APIResponse& r) {
            order << QStringLiteral("caller");
            done(r);
        });
    });
    ASSERT_TRUE(result && !result->isSuccess());
    EXPECT_EQ(order, (QStringList {QStringLiteral("session ended after 1 destroy"), QStringLiteral("caller")}));
    // The server logout forgets the session before its first call, as every logout does; the rest
    // of the local end (the mark of the logout) is the application's.
    EXPECT_FALSE(h.fake.secrets.read(LocalSfStorage::accessTokenKey).has_value());
    EXPECT_TRUE(LocalSfStorage().isLogoutUnfinished()) << "the local end is not the client's";
    h.fake.scheduler.runDue();
    EXPECT_TRUE(h.fake.transcript.lines().isEmpty()) << "no screen changes";
}

TEST_F(SessionEndTest, AServerThatAnswers410ToEverythingStillGivesOneLoginScreen)
{
    // One row of unsent progress, so the test can see where it ends up when the server refuses the
    // logout's own calls too.
    h.progress.rows = {progressRow(QStringLiteral("3"), QStringLiteral("31"), QStringLiteral("mr"),
        QStringLiteral("completed"), 0, std::nullopt, 20, 80)};
    h.server.setFallback([](const auto&) { return status(410); });
    LogCapture log;

    // Not awaited, so the second call is sent while the first may still be in its logout, and its
    // 410 meets a logout already running.
    std::optional<APIResponse> first;
    h.api.fetchNotificationList(QStringLiteral("1"), &h.context, [&](const APIResponse& r) { first = r; });
    const auto last = awaitResult<APIResponse>(
        [&](auto done) { h.api.fetchComplaintList(QStringLiteral("1"), &h.context, done); });
    ASSERT_TRUE(last && !last->isSuccess());
    ASSERT_TRUE(waitUntil([&] { return first.has_value(); }));
    EXPECT_FALSE(first->isSuccess());

    EXPECT_EQ(h.server.requestsTo(destroy).size(), 1) << "a 410 during the logout starts no second logout";
    EXPECT_TRUE(log.lines().contains(QStringLiteral("logout  user already busy")));
    EXPECT_TRUE(h.progress.rows.isEmpty()) << "the table is left empty for the next learner";
    // The row is filed under 7, the user id set by the fixture, so it is kept for that learner
    // after the session is gone.
    EXPECT_EQ(h.progress.pending[7].size(), 1) << "nothing was accepted, so the row waits for the learner";
    expectSessionEnded();

    h.fake.scheduler.runDue();
    EXPECT_EQ(h.fake.transcript.lines().mid(0, 2),
        (QStringList {QStringLiteral("replaceAll LoginScreen"), QStringLiteral("dialog ShowAlertDialog")}))
        << "the login screen, and over it why";
    EXPECT_EQ(h.fake.dialogs.topText(), SessionController::sessionEndedMessage);
}

TEST_F(SessionEndTest, WithoutANavigatorTheSessionStillEnds)
{
    // Takes the navigator away after the harness is built. The stored session must be cleared all
    // the same, and the work queued on the scheduler must cope with the missing navigator.
    h.fake.platform.navigator.reset();
    h.server.setFallback([](const auto&) { return status(410); });
    const auto result = fetchNotifications(h);
    ASSERT_TRUE(result && !result->isSuccess());
    expectSessionEnded();
    h.fake.scheduler.runDue();
    // Neither the login screen nor the dialog that would lie over it is shown.
    EXPECT_TRUE(h.fake.transcript.lines().isEmpty());
}

} // namespace
