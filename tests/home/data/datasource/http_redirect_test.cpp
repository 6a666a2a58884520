// Redirects through the HTTP client and the media downloader: the session token and the `Api-Key`
// reach the configured server's own origin only, and nothing is sent to an address that is neither
// https nor on this computer, whatever a redirect says.

#include "home/data/datasource/dio_handler.h"
#include "home/data/datasource/local_sf_storage.h"
#include "home/data/datasource/media_archive_downloader.h"
#include "core/util/server_settings.h"
#include "support/server_harness.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QJsonObject>

namespace {

using Answer = LoopbackServer::Answer;

// Kept as bytes so that they compare directly with raw header values; the fixture converts them to
// QString for the stores.
const QByteArray token = "tok-secret";
const QByteArray apiKey = "0123456789abcdef0123456789abcdef";

// Builds a redirect with an empty body. The Location value is the full percent-encoded address, so
// a target on another host or port is stated outright and not resolved against the current one.
Answer redirectTo(const QUrl& target, int status = 302)
{
    Answer answer;
    answer.status = status;
    answer.body.clear();
    answer.contentType = "text/plain";
    answer.headers = {{"Location", target.toEncoded()}};
    return answer;
}

Answer ok()
{
    return Answer::json(QJsonObject {{QStringLiteral("data"), QStringLiteral("here")}});
}

// One of the two headers is enough to count, so a test that expects false rules out both.
bool carriesCredentials(const LoopbackServer::Request& request)
{
    return request.hasHeader("Authorization") || request.hasHeader("Api-Key");
}

class RedirectTest : public ::testing::Test {
protected:
    RedirectTest()
    {
        // Both values are put straight into the stores under the keys the program reads, before
        // any request is made. Each test therefore has credentials that could be sent, and their
        // absence from a request is a real result.
        h.fake.secrets.write(LocalSfStorage::accessTokenKey, QString::fromLatin1(token));
        h.fake.preferences.setString(ServerSettings::apiKeyKey, QString::fromLatin1(apiKey));
        other.start();
    }

    // Sends through the API path, which attaches the credentials, unlike fetch, which some tests
    // below use for handed-out addresses. The result is empty if no outcome arrives, so callers
    // check it before looking inside.
    std::optional<HttpOutcome> send(const QUrl& url)
    {
        return awaitResult<HttpOutcome>([&](auto done) {
            h.dio.send(ApiRequest {"GET", url, {}, std::nullopt, false}, &h.context, done);
        });
    }

    ServerHarness h;
    LoopbackServer other; // another origin: same computer, another port
};

TEST_F(RedirectTest, TheServerRedirectingWithinItsOriginIsFollowedWithTheCredentials)
{
    // Both addresses are on the configured server, so scheme, host and port stay the same across
    // the redirect and the credentials may go along.
    h.server.answer(QStringLiteral("GET"), QStringLiteral("/api/v2/old"), redirectTo(h.server.url(QStringLiteral("/api/v2/new"))));
    h.server.answer(QStringLiteral("GET"), QStringLiteral("/api/v2/new"), ok());

    const auto outcome = send(h.server.url(QStringLiteral("/api/v2/old")));
    ASSERT_TRUE(outcome && outcome->isReply());
    EXPECT_EQ(outcome->status(), 200);
    const auto followed = h.server.requestsTo(QStringLiteral("/api/v2/new"));
    ASSERT_EQ(followed.size(), 1);
    // Looks at the second request, not the first: it is the one made by following the redirect.
    EXPECT_EQ(followed.first().header("Authorization"), "Bearer " + token);
    EXPECT_EQ(followed.first().header("Api-Key"), apiKey);
}

TEST_F(RedirectTest, TheServerRedirectingToAnotherOriginIsNotFollowed)
{
    // Covers the permanent, temporary and method-preserving kinds of redirect. Each status has its
    // own path, such as "/api/v2/moved-307", so each pass asks for an address with its own answer.
    for (const int status : {301, 302, 303, 307, 308}) {
        SCOPED_TRACE(status);
        const QString path = QStringLiteral("/api/v2/moved-%1").arg(status);
        h.server.answer(QStringLiteral("GET"), path, redirectTo(other.url(QStringLiteral("/collect")), status));
        // The other origin would answer successfully, so following the redirect would produce a
        // reply and fail the checks below.
        other.answer(QStringLiteral("GET"), QStringLiteral("/collect"), ok());

        const auto outcome = send(h.server.url(path));
        ASSERT_TRUE(outcome.has_value());
        EXPECT_FALSE(outcome->isReply());
        // A redirect that is not followed reaches the caller as a failure, not as a reply with a
        // 3xx status.
        EXPECT_EQ(outcome->failure, HttpFailureKind::ClientError);
    }
    // Checked once after the loop, because the request list gathers whatever any of the five
    // statuses let through.
    EXPECT_TRUE(other.requests().isEmpty()) << "neither the token nor the Api-Key reached the other origin";
}

TEST_F(RedirectTest, AnAddressHandedOutIsFollowedToAnotherOriginWithoutCredentials)
{
    // The handed-out address even leads back to the server: a redirect never adds credentials.
    other.answer(QStringLiteral("GET"), QStringLiteral("/certificate.pdf"), redirectTo(h.server.url(QStringLiteral("/files/c.pdf"))));
    // The second hop lands on the origin that normally receives the token and key, which is where
    // a client deciding by address alone would add them.
    h.server.answer(QStringLiteral("GET"), QStringLiteral("/files/c.pdf"), ok());

    const auto outcome = awaitResult<HttpOutcome>(
        [&](auto done) { h.dio.fetch(other.url(QStringLiteral("/certificate.pdf")), &h.context, done); });
    ASSERT_TRUE(outcome && outcome->isReply());
    // Confirms that both hops took place, and makes the calls to first() below valid.
    ASSERT_EQ(other.requests().size(), 1);
    ASSERT_EQ(h.server.requests().size(), 1);
    EXPECT_FALSE(carriesCredentials(other.requests().first()));
    EXPECT_FALSE(carriesCredentials(h.server.requests().first()));
}

// Every request goes through a proxy on this computer, which stands for every host: a request for
// a plain-http address elsewhere shows there instead of going out.
class ProxiedRedirectTest : public RedirectTest {
protected:
    ProxiedRedirectTest()
    {
        // The proxy's port is known only once it is listening, so starting comes before setting
        // the proxy. Answers are matched by path, which lets this one server reply for any host.
        world.start();
        h.fake.platform.http->setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), world.port()));
        world.answer(QStringLiteral("GET"), QStringLiteral("/handed-out"), redirectTo(elsewhere));
        world.answer(QStringLiteral("GET"), QStringLiteral("/elsewhere"), ok());
    }
    // The destructor body runs before the members are destroyed, so the proxy setting is removed
    // while the server behind it still exists.
    ~ProxiedRedirectTest() override { h.fake.platform.http->setProxy(QNetworkProxy::NoProxy); }

    bool reachedElsewhere() const
    {
        // A request sent through an HTTP proxy keeps the intended host in its Host header, and
        // that tells the hosts apart here. Comparing only the start allows for a port after the
        // name.
        return std::any_of(world.requests().begin(), world.requests().end(),
            [](const auto& r) { return r.header("Host").startsWith("korumbela.invalid"); });
    }

    // The .invalid top-level domain is reserved and never resolves, so the name cannot lead to a
    // real machine. It is neither https nor local, which makes it a target to be refused.
    const QUrl elsewhere {QStringLiteral("http://korumbela.invalid/elsewhere")};
    LoopbackServer world;
};

TEST_F(ProxiedRedirectTest, AnAddressHandedOutIsNotFollowedToAnAddressNeitherHttpsNorOnThisComputer)
{
    const auto outcome = awaitResult<HttpOutcome>(
        [&](auto done) { h.dio.fetch(other.url(QStringLiteral("/handed-out")), &h.context, done); });
    ASSERT_TRUE(outcome.has_value());
    // Shows that the first hop did pass through the proxy; otherwise the later check that nothing
    // reached the other host would prove nothing.
    ASSERT_EQ(world.requestsTo(QStringLiteral("/handed-out")).size(), 1) << "the proxy stands for every host";
    EXPECT_FALSE(outcome->isReply());
    // Had the redirect been followed, the proxy would have recorded the request and answered it
    // with 200.
    EXPECT_FALSE(reachedElsewhere());
}

TEST_F(ProxiedRedirectTest, TheMediaDownloaderFollowsNoRedirectToAnAddressNeitherHttpsNorOnThisComputer)
{
    MediaArchiveDownloader downloader;
    // Stays empty until the callback runs, which lets the wait below tell "not finished" from any
    // finished status.
    std::optional<MediaArchiveDownloader::Status> status;
    downloader.download(other.url(QStringLiteral("/handed-out")), h.fake.dir.filePath(QStringLiteral("MR.zip")), {},
        [&](MediaArchiveDownloader::Status s, const QString&) { status = s; });
    ASSERT_TRUE(waitUntil([&] { return status.has_value(); }));
    ASSERT_EQ(world.requestsTo(QStringLiteral("/handed-out")).size(), 1) << "the proxy stands for every host";
    EXPECT_EQ(*status, MediaArchiveDownloader::Status::Failed);
    EXPECT_FALSE(reachedElsewhere());
}

// ---- the media downloader ----

// Where the archive address (on the server itself, where every API call carries the credentials)
// redirects to.
enum class ArchiveTarget { ServerOrigin, OtherOrigin };

// GoogleTest finds this through the parameter's namespace and uses it to describe a failing case
// in words instead of as a bare value.
void PrintTo(ArchiveTarget target, std::ostream* out)
{
    *out << (target == ArchiveTarget::OtherOrigin ? "another origin" : "the server's origin");
}

// The fixture already derives from Test, so only the parameter interface is added; deriving from
// TestWithParam would bring in a second Test base.
class MediaDownloadRedirectTest : public RedirectTest, public ::testing::WithParamInterface<ArchiveTarget> {};

TEST_P(MediaDownloadRedirectTest, FollowsTheRedirectAndSendsNoCredentials)
{
    // Only the place the redirect leads to varies. The first address is on the configured server
    // in both cases.
    LoopbackServer& host = GetParam() == ArchiveTarget::OtherOrigin ? other : h.server;
    const QByteArray archive = "PK-archive-bytes";
    Answer body;
    body.body = archive;
    body.contentType = "application/zip";
    host.answer(QStringLiteral("GET"), QStringLiteral("/media/MR.zip"), body);
    h.server.answer(QStringLiteral("GET"), QStringLiteral("/signed/MR.zip"), redirectTo(host.url(QStringLiteral("/media/MR.zip"))));

    MediaArchiveDownloader downloader;
    const QString file = h.fake.dir.filePath(QStringLiteral("MR.zip"));
    // Status and error text are stored together, so the assertion on the status can print the
    // reason when a download fails.
    std::optional<std::pair<MediaArchiveDownloader::Status, QString>> result;
    downloader.download(h.server.url(QStringLiteral("/signed/MR.zip")), file, {},
        [&](MediaArchiveDownloader::Status status, const QString& error) { result.emplace(status, error); });
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));

    ASSERT_EQ(result->first, MediaArchiveDownloader::Status::Completed) << result->second.toStdString();
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), archive);
    ASSERT_EQ(host.requestsTo(QStringLiteral("/media/MR.zip")).size(), 1);
    // Joins the lists of both servers so that each hop is checked whichever one hosts the archive.
    // Within the server's origin, both hops are in the first list.
    for (const auto& request : h.server.requests() + other.requests())
        EXPECT_FALSE(carriesCredentials(request)) << request.path.toStdString();
}

// GoogleTest accepts only letters, digits and underscores in these names, so the printed
// descriptions, with their spaces and apostrophe, cannot be reused.
INSTANTIATE_TEST_SUITE_P(Redirects, MediaDownloadRedirectTest,
    ::testing::Values(ArchiveTarget::ServerOrigin, ArchiveTarget::OtherOrigin),
    [](const auto& info) { return std::string(info.param == ArchiveTarget::OtherOrigin ? "to_another_origin" : "within_the_server"); });

TEST_F(RedirectTest, AFailedDownloadNamesTheAddressWithoutItsQuery)
{
    // Each hop gets its own query: the signature goes on the first address and the credential on
    // the redirect target. An error text that repeats either address in full is then caught.
    const QString signature = QStringLiteral("X-Amz-Signature=5eb63bbbe01eeed093cb22bb8f5acdc3");
    const QString credential = QStringLiteral("X-Amz-Credential=AKIDEXAMPLE");
    h.server.answer(QStringLiteral("GET"), QStringLiteral("/signed/MR.zip"),
        redirectTo(other.url(QStringLiteral("/media/MR.zip?") + credential)));
    Answer forbidden;
    // The failure comes from the second hop, so the address to be reported is the redirect target.
    forbidden.status = 403;
    forbidden.body = "denied";
    other.answer(QStringLiteral("GET"), QStringLiteral("/media/MR.zip"), forbidden);

    MediaArchiveDownloader downloader;
    std::optional<QString> error;
    QUrl signedUrl = h.server.url(QStringLiteral("/signed/MR.zip"));
    signedUrl.setQuery(signature);
    downloader.download(signedUrl, h.fake.dir.filePath(QStringLiteral("MR.zip")), {},
        [&](MediaArchiveDownloader::Status, const QString& text) { error = text; });
    ASSERT_TRUE(waitUntil([&] { return error.has_value(); }));
    ASSERT_EQ(other.requests().size(), 1) << "the redirect was followed";

    EXPECT_FALSE(error->contains(QStringLiteral("5eb63bbbe01eeed093cb22bb8f5acdc3"))) << error->toStdString();
    EXPECT_FALSE(error->contains(QStringLiteral("AKIDEXAMPLE"))) << error->toStdString();
    // Removing the query must not remove the whole address: the path of the place that refused,
    // not of the one first asked, has to remain in the message.
    EXPECT_TRUE(error->contains(QStringLiteral("/media/MR.zip"))) << error->toStdString();
}

} // namespace
