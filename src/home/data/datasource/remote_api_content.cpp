// The content downloads: the lessons, the configuration and reference data, the media archive's
// address.

#include "home/data/datasource/remote_api.h"

#include "core/platform/log.h"
#include "core/util/guarded_callback.h"
#include "core/util/server_settings.h"
#include "home/data/model/json_reader.h"
#include "home/data/model/server_list_models.h"

namespace {

// Sent as written: the course language and the key travel in the headers only.
const QString dictionaryQuery = QStringLiteral("?Locale=HI?Accept=application/json&Api-Key=");
// Given when an answer did arrive but cannot be used; a request that got no answer reports
// outcome.describe() instead.
const QString somethingWentWrong = QStringLiteral("Something went wrong, please try again");

} // namespace

void RemoteApi::fetchLessonListFromServer(const QString& courseLanguage, const QObject* context, ContentDone done)
{
    fetchDictionary("fetchLessonListFromServer", QStringLiteral("/api/v2/dictionary/lessons"),
        QStringLiteral("lesson list"), courseLanguage, context, std::move(done));
}

void RemoteApi::fetchOtherMasterDataFromServer(const QString& courseLanguage, const QObject* context, ContentDone done)
{
    fetchDictionary("fetchOtherMasterDataFromServer", QStringLiteral("/api/v2/dictionary/other_master"),
        QStringLiteral("other master data"), courseLanguage, context, std::move(done));
}

// Shared by both dictionary downloads. Each path through the callback calls done once, either with
// a ContentFailure or with the body as it was received; nothing here parses the JSON, so a
// malformed body still counts as a success.
void RemoteApi::fetchDictionary(const char* operation, const QString& path, const QString& what,
    const QString& courseLanguage, const QObject* context, ContentDone done)
{
    const Call call {operation, "GET", path + dictionaryQuery, courseLanguage, BodyHeader::Accept, std::nullopt, {}};
    // The callback takes copies because it may run after this function has returned. For operation
    // only the pointer is copied, so callers must pass text that outlives the request, as the
    // string literals above do.
    send(call, context, [operation, what, done = std::move(done)](const HttpOutcome& outcome) {
        using Kind = ContentFailure::Kind;
        // This test has to come first: without a reply, outcome.reply must not be dereferenced
        // below.
        if (!outcome.isReply()) {
            Log::write(QStringLiteral("Exception occur in %1: %2").arg(QLatin1String(operation), outcome.describe()));
            // Only a connection error keeps its own kind; every other failure without a reply
            // becomes ClientError.
            const Kind kind = outcome.failure == HttpFailureKind::ConnectionError ? Kind::ConnectionError : Kind::ClientError;
            done(ContentFailure {kind, outcome.describe()});
            return;
        }
        const HttpReply& reply = *outcome.reply;
        // Exactly 200 is accepted, so a 204 or a 304 ends here as NoUsableAnswer too.
        if (reply.status != 200) {
            Log::write(QStringLiteral("Error in fetching %1 from server").arg(what));
            done(ContentFailure {Kind::NoUsableAnswer, somethingWentWrong});
            return;
        }
        // An empty 200 is a failure as well, so a caller that is handed a body can rely on it
        // holding at least one byte.
        if (reply.body.isEmpty()) {
            Log::write(QStringLiteral("Fetch %1 from server API Response: %2 with body (%3)")
                           .arg(what)
                           .arg(reply.status)
                           .arg(QString::fromUtf8(reply.body)));
            done(ContentFailure {Kind::NoUsableAnswer, somethingWentWrong});
            return;
        }
        done(reply.body);
    });
}

// Asks only for the archive's address and does not fetch the archive itself. Every failure reaches
// done as an empty string, with the reason going to the log alone, so callers must test for empty
// before using the address.
void RemoteApi::downloadMediaContent(const QString& courseLanguage, const QObject* context, TextDone done)
{
    const Call call {"downloadMediaContent", "GET", QStringLiteral("/api/v2/generate_zip_content"), courseLanguage,
        BodyHeader::Accept, std::nullopt, {}};
    send(call, context, [done = std::move(done)](const HttpOutcome& outcome) {
        // Capturing by reference is enough here because giveUp is only called while this callback
        // is still running.
        const auto giveUp = [&](const QString& why) {
            Log::write(QStringLiteral("Exception accur in downloadMediaContent ") + why);
            done(QString());
        };
        if (!outcome.isReply())
            return giveUp(outcome.describe());
        const HttpReply& reply = *outcome.reply;
        if (reply.status != 200) {
            Log::write(QStringLiteral("Error in downloading media content from server"));
            return giveUp(QStringLiteral("status %1").arg(reply.status));
        }
        if (reply.body.isEmpty()) {
            Log::write(QStringLiteral("Download Media Content from server API Response: %1 with body (%2)")
                           .arg(reply.status)
                           .arg(QString::fromUtf8(reply.body)));
            return giveUp(QStringLiteral("empty answer"));
        }
        const auto body = api::jsonObjectOf(reply.body);
        if (!body)
            return giveUp(QStringLiteral("the answer is not a JSON object"));
        // A JSON object without a usable address makes fromJson throw ParseError, which ends like
        // the other failures: logged, then an empty string.
        try {
            const QString address = DownloadMediaModel::fromJson(*body).zipFile;
            // The archive is fetched from where the server says, so only over https or from this computer.
            if (!ServerSettings::isAcceptedAddress(QUrl(address)))
                return giveUp(QStringLiteral("the archive address is neither https nor on this computer"));
            done(address);
        } catch (const json::ParseError& error) {
            giveUp(error.message());
        }
    });
}
