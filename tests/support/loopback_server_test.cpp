/*
 * Sends real Qt network requests to the loopback HTTP server and checks both ends: what the client
 * receives and what the server recorded. A test starts the server, scripts answers by method and
 * path, then sends requests through await(), which runs an event loop until the reply ends. The
 * held-answer test keeps its reply itself, because it has to look at it before the answer is let
 * go.
 */
#include "support/loopback_server.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

namespace {

struct Reply {
    int status = 0;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QByteArray body;
};

// Takes ownership of the reply and deletes it once the result has been copied out. The 10 s timer
// also quits the loop, so a request that never ends fails the expectation instead of blocking the
// run. With no HTTP response the status attribute is empty and status becomes 0.
Reply await(QNetworkReply* raw)
{
    std::unique_ptr<QNetworkReply> reply(raw);
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_TRUE(reply->isFinished());
    return {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->error(), reply->readAll()};
}

TEST(LoopbackServer, RecordsRequestsAndAnswersAsScripted)
{
    LoopbackServer server;
    ASSERT_TRUE(server.start());
    server.answer(QStringLiteral("POST"), QStringLiteral("/api/v2/sessions/login"),
        LoopbackServer::Answer::json(QJsonObject {{QStringLiteral("message"), QStringLiteral("first")}}));
    // A second answer for the same method and path queues behind the first: the three posts below
    // get 200, 410 and 410.
    server.answer(QStringLiteral("POST"), QStringLiteral("/api/v2/sessions/login"),
        LoopbackServer::Answer::json(QJsonObject {{QStringLiteral("message"), QStringLiteral("again")}}, 410));

    QNetworkAccessManager http;
    // The answers were scripted without the query, so this also shows that matching goes by path
    // alone.
    QNetworkRequest request(server.url(QStringLiteral("/api/v2/sessions/login?page=1")));
    request.setRawHeader("Api-Key", "k");
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    const Reply first = await(http.post(request, R"({"username":"asha"})"));
    EXPECT_EQ(first.status, 200);
    EXPECT_EQ(first.body, R"({"message":"first"})");
    const Reply second = await(http.post(request, R"({"username":"asha"})"));
    EXPECT_EQ(second.status, 410);
    const Reply third = await(http.post(request, R"({})"));
    EXPECT_EQ(third.status, 410) << "the last answer repeats";

    ASSERT_EQ(server.requests().size(), 3);
    const auto& r = server.requests().first();
    EXPECT_EQ(r.method, QStringLiteral("POST"));
    EXPECT_EQ(r.path, QStringLiteral("/api/v2/sessions/login"));
    EXPECT_EQ(r.query.queryItemValue(QStringLiteral("page")), QStringLiteral("1"));
    // Sent as "Api-Key" and looked up in lower case: header names must match whatever their case.
    EXPECT_EQ(r.header("api-key"), QByteArray("k"));
    EXPECT_EQ(r.json.toObject().value(QStringLiteral("username")).toString(), QStringLiteral("asha"));

    const Reply missing = await(http.get(QNetworkRequest(server.url(QStringLiteral("/nothing")))));
    EXPECT_EQ(missing.status, 404);
}

TEST(LoopbackServer, CanHangAndStandForARefusedConnection)
{
    LoopbackServer server;
    ASSERT_TRUE(server.start());
    server.answer(QStringLiteral("GET"), QStringLiteral("/slow"), LoopbackServer::Answer::hanging());

    QNetworkAccessManager http;
    // Far shorter than the 10 s in await(), so it is the client's own time-out that ends the wait.
    http.setTransferTimeout(300);
    const Reply hung = await(http.get(QNetworkRequest(server.url(QStringLiteral("/slow")))));
    EXPECT_EQ(hung.error, QNetworkReply::OperationCanceledError) << "the transfer time-out ends a hanging request";

    const Reply refused = await(http.get(QNetworkRequest(LoopbackServer::refusedUrl())));
    EXPECT_EQ(refused.error, QNetworkReply::ConnectionRefusedError);
}

} // namespace

namespace {

TEST(LoopbackServer, HoldsAnAnswerUntilReleased)
{
    LoopbackServer server;
    ASSERT_TRUE(server.start());
    server.answer(QStringLiteral("GET"), QStringLiteral("/later"),
        LoopbackServer::Answer::held(LoopbackServer::Answer::json(QJsonObject {{QStringLiteral("n"), 1}})));

    QNetworkAccessManager http;
    std::unique_ptr<QNetworkReply> reply(http.get(QNetworkRequest(server.url(QStringLiteral("/later")))));
    ASSERT_TRUE(server.waitForRequests(1));
    // Gives an answer sent too early the chance to arrive; without it the reply would look
    // unfinished merely because no events had been handled.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_FALSE(reply->isFinished());
    EXPECT_EQ(server.releaseHeld(), 1);
    // The first call let go of the one held answer, so none is left to count.
    EXPECT_EQ(server.releaseHeld(), 0);

    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    // If the reply has already finished, its signal will not come again and the loop would run
    // until the 10 s timer.
    if (!reply->isFinished())
        loop.exec();
    EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    EXPECT_EQ(reply->readAll(), QByteArray(R"({"n":1})"));
}

} // namespace
