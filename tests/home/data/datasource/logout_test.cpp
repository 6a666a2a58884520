/*
 * Runs logouts against a loopback server and checks what becomes of the learner's progress rows
 * for each way the calls can end. A logout forgets the stored session, uploads the rows one course
 * language at a time, deletes what was accepted, sets the rest aside under the learner's id and
 * asks the server to destroy the session. LogoutTest does this over the harness's progress source;
 * DatabaseLogoutTest uses the database table and pending files and follows the rows into the next
 * login. The last tests pin the bytes of an upload body and search the log for personal data.
 */
#include "core/util/server_settings.h"
#include "home/data/datasource/database_progress_source.h"
#include "home/data/datasource/local_sf_storage.h"
#include "home/data/datasource/pending_progress_store.h"
#include "home/data/datasource/remote_datasource.h"
#include "home/domain/usecase/server_usecases.h"
#include "support/log_capture.h"
#include "support/server_harness.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimeZone>

namespace {

using Answer = LoopbackServer::Answer;

const QString upload = QStringLiteral("/api/v2/user_progress_trackings");
const QString destroy = QStringLiteral("/api/v2/sessions/destroy");
const QString login = QStringLiteral("/api/v2/sessions/login");

// Text that does not parse gives an empty object, so a faulty literal shows up as a failed
// comparison and not as a parse error.
QJsonObject object(const char* text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

QDateTime utc(int y, int mo, int d, int h, int mi, int s)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC);
}

// Rows of two course languages, interleaved as a learner who switched language would leave them.
QList<UserProgressTableData> twoLanguages()
{
    // Tests rely on this order. Grouping by first appearance gives MR with 31 and 32, then HI with
    // 81, and the row at index 1 is the Hindi one that a refused second upload leaves behind.
    return {
        progressRow(QStringLiteral("3"), QStringLiteral("31"), QStringLiteral("mr"), QStringLiteral("completed"), 0,
            utc(2024, 3, 5, 14, 7, 9), 20.0, 80.0),
        progressRow(QStringLiteral("8"), QStringLiteral("81"), QStringLiteral("hi"), QStringLiteral("in_progress"), 0,
            utc(2024, 3, 6, 9, 0, 0), 0.0, 0.0),
        progressRow(QStringLiteral("3"), QStringLiteral("32"), QStringLiteral("mr"), QStringLiteral("completed"), 1,
            utc(2024, 3, 7, 10, 30, 0), 25.5, 95.0),
    };
}

QStringList subLessonIdsOf(const LoopbackServer::Request& r)
{
    QStringList ids;
    // Keeps the order of the body, so a comparison also checks that rows of one language are sent
    // in the order they were stored.
    for (const QJsonValue& row : r.json.toObject().value(QLatin1String("data")).toArray())
        ids << row.toObject().value(QLatin1String("sub_lesson_id")).toString();
    return ids;
}

// Starts each test with learner 7 signed in under one token. The stored course language is HI
// while the first row is Marathi, so a Locale header tells whether it came from a row or from the
// preferences.
class LogoutTest : public ::testing::Test {
protected:
    LogoutTest()
    {
        h.fake.secrets.write(LocalSfStorage::accessTokenKey, QStringLiteral("tok-a"));
        h.fake.preferences.setInt(LocalSfStorage::userIdKey, 7);
        h.fake.preferences.setString(LocalSfStorage::currentCourseLanguageKey, QStringLiteral("HI"));
        h.progress.rows = twoLanguages();
    }

    // Takes the way through use case and repository, then waits for the callback; an empty
    // optional means no result arrived.
    std::optional<APIResponse> logout()
    {
        return awaitResult<APIResponse>([&](auto done) { LogoutUserUsecase(ServerRepository(h.api)).call(&h.context, done); });
    }

    ServerHarness h;
};

TEST_F(LogoutTest, UploadsEachLanguageDeletesWhatTheServerAcceptedThenEndsTheSession)
{
    // One scripted answer serves both uploads of this logout, since the last answer for a path is
    // used again.
    h.server.answer(QStringLiteral("POST"), upload, Answer::json(object(R"({"message":"saved"})")));
    h.server.answer(QStringLiteral("DELETE"), destroy, Answer::json(object(R"({"message":"bye"})")));

    const auto result = logout();
    ASSERT_TRUE(result && result->isSuccess());
    EXPECT_EQ(result->success().response.toJsonObject(), object(R"({"message":"bye"})"));

    const auto& requests = h.server.requests();
    ASSERT_EQ(requests.size(), 3);
    EXPECT_EQ(requests[0].path, upload);
    // The rows hold "mr" in lower case and the header carries it in capitals.
    EXPECT_EQ(requests[0].header("Locale"), QByteArray("MR"));
    EXPECT_EQ(subLessonIdsOf(requests[0]), (QStringList {QStringLiteral("31"), QStringLiteral("32")}));
    EXPECT_EQ(requests[1].path, upload);
    EXPECT_EQ(requests[1].header("Locale"), QByteArray("HI"));
    EXPECT_EQ(subLessonIdsOf(requests[1]), QStringList {QStringLiteral("81")});
    EXPECT_EQ(requests[2].method, QStringLiteral("DELETE"));
    EXPECT_EQ(requests[2].path, destroy);
    // The destroy goes out under MR, the language of the first row, although the stored course
    // language is HI.
    EXPECT_EQ(requests[2].header("Locale"), QByteArray("MR"));

    // Index 1 is sub-lesson 32. Its stored 1 becomes true, its time is written in UTC with a space
    // and milliseconds, and 95.0 is sent as 95.
    EXPECT_EQ(requests[0].json.toObject().value(QLatin1String("data")).toArray().at(1).toObject(),
        object(R"({"lesson_id":"3","sub_lesson_id":"32","status":"completed","lesson_completed":true,
            "created_time":"2024-03-07 10:30:00.000Z","marks":0,"speed":25.5,"accuracy":95})"));

    // Deleting after each accepted upload, and not once at the end, keeps the table right if a
    // later call fails: what the server has is gone and what it lacks is still there.
    EXPECT_EQ(h.progress.deleteCalls, 2) << "each accepted upload deletes its rows";
    EXPECT_TRUE(h.progress.rows.isEmpty());
    EXPECT_TRUE(h.progress.pending.empty()) << "nothing is left to set aside";
}

// The uploads were accepted, so their rows are gone whatever the destroy answers; nothing is left
// for the next learner.
TEST_F(LogoutTest, AFailedDestroyLosesNothingAndLeavesNothingBehind)
{
    h.server.answer(QStringLiteral("POST"), upload, Answer::json(object(R"({"message":"saved"})")));
    h.server.answer(QStringLiteral("DELETE"), destroy, Answer::json(object(R"({"message":"Try later"})"), 500));

    const auto result = logout();
    ASSERT_TRUE(result && !result->isSuccess());
    // The failure carries the server's own message but code 400, although the HTTP status was 500.
    EXPECT_EQ(result->failure(), (APIFailedResponse {QStringLiteral("Try later"), 400}));
    EXPECT_EQ(h.server.requestsTo(upload).size(), 2);
    EXPECT_TRUE(h.progress.rows.isEmpty());
    EXPECT_TRUE(h.progress.pending.empty());
}

// An upload the server refuses (the session ended under it, a server error, a refused token) does
// not stop the logout; its rows become the learner's pending progress, and the table is empty for
// the next learner, whatever the destroy answers.
TEST(LogoutWithARefusedUpload, SetsItsRowsAsideForTheLearner)
{
    const struct {
        int uploadStatus;
        int destroyStatus;
    } cases[] = {{410, 200}, {500, 200}, {401, 200}, {410, 410}, {500, 503}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.uploadStatus << " then " << c.destroyStatus);
        // A new harness for each case, so requests, rows and scripted answers do not carry over.
        ServerHarness h;
        h.fake.secrets.write(LocalSfStorage::accessTokenKey, QStringLiteral("tok-a"));
        h.fake.preferences.setInt(LocalSfStorage::userIdKey, 7);
        h.progress.rows = twoLanguages();
        // The Marathi rows are accepted, the Hindi row refused; a 401 finds no new token.
        h.server.answer(QStringLiteral("POST"), upload, Answer::json(object(R"({"message":"saved"})")));
        // Answers for one path are used in the order they were added, so this status goes to the
        // second upload, the Hindi one.
        h.server.answer(QStringLiteral("POST"), upload, Answer::json(object(R"({"message":"no"})"), c.uploadStatus));
        h.server.answer(QStringLiteral("POST"), QStringLiteral("/api/v2/sessions/refresh"),
            Answer::json(object(R"({"message":"no"})"), 500));
        h.server.answer(QStringLiteral("DELETE"), destroy, Answer::json(object(R"({"message":"bye"})"), c.destroyStatus));

        const auto result = awaitResult<APIResponse>([&](auto done) { h.api.logoutUser(&h.context, done); });
        ASSERT_TRUE(result);
        // The result of the logout follows the destroy alone: a 410 for the upload and a 200 for
        // the destroy still count as a success.
        EXPECT_EQ(result->isSuccess(), c.destroyStatus == 200);
        EXPECT_EQ(h.server.requestsTo(upload).size(), 2);
        EXPECT_EQ(h.server.requestsTo(destroy).size(), 1) << "one logout, whatever the answers";
        EXPECT_TRUE(h.progress.rows.isEmpty());
        ASSERT_EQ(h.progress.pending.size(), 1u);
        // The rows are kept under 7, the user id stored before the logout began, and only the
        // Hindi row is among them; the accepted Marathi rows must not be sent a second time.
        EXPECT_EQ(h.progress.pending[7], QList<UserProgressTableData> {twoLanguages().at(1)});
    }
}

// With no rows the logout still sends the upload, an empty one under the course language.
TEST_F(LogoutTest, WithoutRowsAnEmptyUploadThenTheDestroy)
{
    h.progress.rows.clear();
    h.server.answer(QStringLiteral("POST"), upload, Answer::json(object(R"({"message":"saved"})")));
    h.server.answer(QStringLiteral("DELETE"), destroy, Answer::json(object(R"({"message":"bye"})")));
    const auto result = logout();
    ASSERT_TRUE(result && result->isSuccess());
    const auto& requests = h.server.requests();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0].path, upload);
    // There is no row to take a language from, so the stored course language, HI, is used.
    EXPECT_EQ(requests[0].header("Locale"), QByteArray("HI"));
    EXPECT_EQ(requests[0].body, QByteArray(R"({"data":[]})"));
    EXPECT_EQ(requests[1].path, destroy);
    // The empty upload was accepted, but it covered no rows, so the table is not touched.
    EXPECT_EQ(h.progress.deleteCalls, 0);
    EXPECT_TRUE(h.progress.pending.empty());
}

// A second logout asked for while one runs (the lesson list's and a 410's) sends nothing of its
// own and gets the running one's result.
TEST_F(LogoutTest, ALogoutWhileOneRunsSharesItsResult)
{
    h.server.answer(QStringLiteral("POST"), upload, Answer::json(object(R"({"message":"saved"})")));
    h.server.answer(QStringLiteral("DELETE"), destroy, Answer::json(object(R"({"message":"bye"})")));
    std::optional<APIResponse> first;
    // This call returns before the server has answered, so the second logout below is asked for
    // while the first still runs.
    h.api.logoutUser(&h.context, [&](const APIResponse& r) { first = r; });
    const auto second = logout();
    ASSERT_TRUE(second && second->isSuccess());
    // The order in which the two callbacks run is not relied on; the first result is waited for
    // separately.
    ASSERT_TRUE(waitUntil([&] { return first.has_value(); }));
    EXPECT_TRUE(first->isSuccess());
    // Two uploads are the two languages of one logout; a second logout of its own would have added
    // to both counts.
    EXPECT_EQ(h.server.requestsTo(upload).size(), 2);
    EXPECT_EQ(h.server.requestsTo(destroy).size(), 1);
}

// The session is forgotten before the server is asked anything: a logout cut short anywhere
// leaves nobody signed in. Its own calls carry the token it took.
TEST_F(LogoutTest, TheSessionIsForgottenBeforeTheServerIsAsked)
{
    // Holding back the first answer stops the logout at a known point, between its first request
    // and the reply, where the stores can be inspected.
    h.server.answerOnce(QStringLiteral("POST"), upload, Answer::held(Answer::json(object(R"({"message":"saved"})"))));
    h.server.answer(QStringLiteral("POST"), upload, Answer::json(object(R"({"message":"saved"})")));
    h.server.answer(QStringLiteral("DELETE"), destroy, Answer::json(object(R"({"message":"bye"})")));
    std::optional<APIResponse> result;
    h.api.logoutUser(&h.context, [&](const APIResponse& r) { result = r; });
    ASSERT_TRUE(h.server.waitForRequests(1));
    EXPECT_FALSE(h.fake.secrets.read(LocalSfStorage::accessTokenKey).has_value());
    EXPECT_FALSE(LocalSfStorage().isUserSessionLive());
    EXPECT_TRUE(LocalSfStorage().isLogoutUnfinished());
    // The user id is already gone from the session, so the mark is what still names learner 7 if
    // the program ends here.
    EXPECT_EQ(LocalSfStorage().unfinishedLogoutLearner(), 7);
    h.server.releaseHeld();
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
    EXPECT_TRUE(result->isSuccess());
    // The store has no token at this point, so the header shows that the calls use the one taken
    // when the logout began.
    for (const LoopbackServer::Request& request : h.server.requests())
        EXPECT_EQ(request.header("Authorization"), QByteArray("Bearer tok-a")) << request.path.toStdString();
    // Two uploads and one destroy: the loop above has looked at a complete logout.
    EXPECT_EQ(h.server.requests().size(), 3);
}

// A server that hangs holds the logout for one transfer time-out in all, not one per call: what
// the calls did not get to is the learner's pending progress.
TEST_F(LogoutTest, TheCallsOfALogoutWaitForTheServerOneTransferTimeOutInAll)
{
    h.answerNothing();
    const auto result = logout();
    ASSERT_TRUE(result && !result->isSuccess());
    EXPECT_EQ(h.server.requestsTo(upload).size(), 1) << "the second language's upload is given up on";
    EXPECT_TRUE(h.server.requestsTo(destroy).isEmpty());
    // Both languages are set aside: the first upload was sent but not acknowledged, and the second
    // was not sent.
    EXPECT_EQ(h.progress.pending[7], twoLanguages());
}

// The session has been forgotten: a 401 renews no token, which would be stored as a session's.
TEST_F(LogoutTest, ARefusedTokenIsNotRenewedDuringTheLogout)
{
    h.server.answer(QStringLiteral("POST"), upload, Answer::json(object(R"({"message":"expired"})"), 401));
    // The refresh is scripted to succeed, so a renewal would leave a request and a stored token
    // for the checks below to find.
    h.server.answer(QStringLiteral("POST"), QStringLiteral("/api/v2/sessions/refresh"),
        Answer::json(QJsonObject {{QStringLiteral("data"), QStringLiteral("tok-new")}}));
    h.server.answer(QStringLiteral("DELETE"), destroy, Answer::json(object(R"({"message":"bye"})"), 401));
    ASSERT_TRUE(logout().has_value());
    EXPECT_TRUE(h.server.requestsTo(QStringLiteral("/api/v2/sessions/refresh")).isEmpty());
    EXPECT_FALSE(h.fake.secrets.read(LocalSfStorage::accessTokenKey).has_value());
    // Both uploads got the 401, so the rows of both languages are kept, in their stored order.
    EXPECT_EQ(h.progress.pending[7], twoLanguages());
}

// A session without a token (a logout finished at the next start, the credential store having
// taken the removal) sends nothing: what is left is the learner's pending progress.
TEST_F(LogoutTest, ASessionWithoutATokenSendsNothingAndKeepsTheRowsForItsLearner)
{
    // Leaves user id 7 in the preferences, so the logout still knows whose rows these are although
    // it has nothing to authorise a request with.
    h.fake.secrets.remove(LocalSfStorage::accessTokenKey);
    const auto result = logout();
    ASSERT_TRUE(result && !result->isSuccess());
    EXPECT_TRUE(h.server.requests().isEmpty());
    EXPECT_EQ(h.progress.pending[7], twoLanguages());
}

TEST_F(LogoutTest, UnreadableRowsAreNeitherSentNorDeleted)
{
    h.progress.failReading = true;
    const auto result = logout();
    ASSERT_TRUE(result && !result->isSuccess());
    // With the rows unreadable, the logout ends with a general message before any request, because
    // a destroy now would close the session with progress of unknown extent still in the table.
    EXPECT_EQ(result->failure(), (APIFailedResponse {QStringLiteral("Something Went Wrong,Please try again"), 400}));
    EXPECT_TRUE(h.server.requests().isEmpty());
    EXPECT_EQ(h.progress.deleteCalls, 0);
    EXPECT_FALSE(LocalSfStorage().isUserSessionLive()) << "the session was forgotten first all the same";
}

// The same logout over the progress table of the local database.
class DatabaseLogoutTest : public ::testing::Test {
protected:
    // Signs in learner 7 and fills the database table. Requests without a scripted answer fall to
    // the two responders below, which read the fixture's members when a request arrives, so a test
    // can change the server's behaviour between calls.
    DatabaseLogoutTest()
    {
        h.fake.secrets.write(LocalSfStorage::accessTokenKey, QStringLiteral("tok-a"));
        h.fake.preferences.setInt(LocalSfStorage::userIdKey, 7);
        h.fake.preferences.setString(LocalSfStorage::currentCourseLanguageKey, QStringLiteral("MR"));
        // Answers that a test changes as it goes (where nothing is scripted).
        h.server.respond(QStringLiteral("POST"), upload,
            [this](const auto&) { return Answer::json(object(R"({"message":"scripted"})"), uploadStatus); });
        // The token and the user id are read at the time of the login request, so logIn has to set
        // them before it calls the API.
        h.server.respond(QStringLiteral("POST"), login, [this](const auto&) {
            return Answer::json(QJsonObject {{QStringLiteral("data"),
                QJsonObject {{QStringLiteral("token"), loginToken},
                    {QStringLiteral("user"), QJsonObject {{QStringLiteral("id"), loginUserId}}}}}});
        });
        for (const UserProgressTableData& row : twoLanguages()) {
            // The row's own id is not copied. Tests therefore compare pending rows with what the
            // table returns and not with twoLanguages().
            UserProgressTableCompanion c;
            c.lesson_id = row.lesson_id;
            c.lesson_name = row.lesson_name;
            c.language = row.language;
            c.status = row.status;
            c.sublesson_id = row.sublesson_id;
            c.lesson_completed = row.lesson_completed;
            c.last_update_at_server = row.last_update_at_server;
            c.last_update_at_local = row.last_update_at_local;
            c.speed = row.speed;
            c.accuracy = row.accuracy;
            c.score = row.score;
            database.insert(database.userProgressTable(), c);
        }
    }
    std::size_t storedRows() { return database.select(database.userProgressTable()).size(); }
    // Turns the query result into a QList so that it can be compared directly with the rows of a
    // pending file.
    QList<UserProgressTableData> tableRows()
    {
        const auto rows = database.select(database.userProgressTable());
        return QList<UserProgressTableData>(rows.begin(), rows.end());
    }
    // Builds a new store over the folder on each call, so an answer comes from the file as it is
    // now and not from an object kept since an earlier step.
    PendingProgressStore pending() const { return PendingProgressStore(h.fake.platform.folders->applicationSupport()); }

    // Uses this fixture's api, which works on the database; h.api would work on the harness's own
    // progress source.
    std::optional<APIResponse> logout()
    {
        return awaitResult<APIResponse>([&](auto done) { api.logoutUser(&h.context, done); });
    }
    // A login answered with this learner and token.
    void logIn(qint64 userId, const QString& token)
    {
        loginUserId = userId;
        loginToken = token;
        const auto result = awaitResult<APIResponse>(
            [&](auto done) { api.loginUser(QStringLiteral("4321"), QStringLiteral("asha"), &h.context, done); });
        ASSERT_TRUE(result && result->isSuccess());
        // Puts the learner's id where a later logout reads it; without this, the rows of that
        // logout would be set aside for whoever was stored before.
        h.fake.preferences.setInt(LocalSfStorage::userIdKey, int(userId));
    }
    // Logs learner 7 out while the server refuses every upload: the rows become 7's pending progress.
    void logOutWithRefusedUploads()
    {
        // 410 applies to the uploads of both languages, so none of the three rows is accepted.
        uploadStatus = 410;
        h.server.answer(QStringLiteral("DELETE"), destroy, Answer::json(object(R"({"message":"bye"})")));
        const QList<UserProgressTableData> before = tableRows();
        ASSERT_EQ(before.size(), 3);
        // The destroy is answered 200, so the logout as a whole succeeds although both uploads
        // were refused.
        ASSERT_TRUE(logout()->isSuccess());
        ASSERT_EQ(pending().rowsOf(7), before);
        // Uploads are accepted again from here, so a test that wants another refusal has to set
        // its own status before the next login.
        uploadStatus = 200;
    }

    // The harness comes first because the database opens in its fake folder; progress refers to
    // database, and api to h.dio and progress. Moving a member up would build it on something that
    // does not exist yet.
    ServerHarness h;
    // The database file in the harness's fake platform folder.
    HomeRemoteDatasource database;
    DatabaseProgressSource progress {database};
    RemoteApi api {h.dio, progress};
    int uploadStatus = 200;
    qint64 loginUserId = 0;
    QString loginToken;
};

TEST_F(DatabaseLogoutTest, UploadsEachLanguagesRowsAndDeletesThemOnceTheSessionEnded)
{
    // A scripted answer goes before the fixture's responder, so here the uploads are answered from
    // the script.
    h.server.answer(QStringLiteral("POST"), upload, Answer::json(object(R"({"message":"saved"})")));
    h.server.answer(QStringLiteral("DELETE"), destroy, Answer::json(object(R"({"message":"bye"})")));
    // Makes sure the table was filled, since an empty table at the end would otherwise prove
    // nothing.
    ASSERT_EQ(storedRows(), 3u);

    const auto result = awaitResult<APIResponse>([&](auto done) { api.logoutUser(&h.context, done); });
    ASSERT_TRUE(result && result->isSuccess());
    const auto uploads = h.server.requestsTo(upload);
    ASSERT_EQ(uploads.size(), 2);
    EXPECT_EQ(uploads[0].header("Locale"), QByteArray("MR"));
    EXPECT_EQ(subLessonIdsOf(uploads[0]), (QStringList {QStringLiteral("31"), QStringLiteral("32")}));
    EXPECT_EQ(uploads[1].header("Locale"), QByteArray("HI"));
    EXPECT_EQ(subLessonIdsOf(uploads[1]), QStringList {QStringLiteral("81")});
    EXPECT_EQ(uploads[0].json.toObject().value(QLatin1String("data")).toArray().at(0).toObject().value(
                  QLatin1String("created_time")),
        QJsonValue(QStringLiteral("2024-03-05 14:07:09.000Z")));
    // The destroy has to be the last request: once the session is ended on the server, an upload
    // under its token could be refused.
    EXPECT_EQ(h.server.requests().last().path, destroy);
    EXPECT_EQ(storedRows(), 0u);
}

TEST_F(DatabaseLogoutTest, AFailedDestroyAfterAcceptedUploadsLeavesNoRow)
{
    h.server.answer(QStringLiteral("POST"), upload, Answer::json(object(R"({"message":"saved"})")));
    h.server.answer(QStringLiteral("DELETE"), destroy, Answer::json(object(R"({"message":"no"})"), 503));
    const auto result = awaitResult<APIResponse>([&](auto done) { api.logoutUser(&h.context, done); });
    ASSERT_TRUE(result && !result->isSuccess());
    // The rows were deleted when the uploads were accepted, so a 503 for the destroy changes
    // nothing about them, and none has to be set aside.
    EXPECT_EQ(storedRows(), 0u);
    EXPECT_TRUE(pending().rowsOf(7).isEmpty());
}

// The upload is refused because the session ended on the server, the destroy is answered 200:
// nothing is lost, the rows wait as learner 7's, and the table is empty for whoever comes next.
TEST_F(DatabaseLogoutTest, ARefusedUploadThenAnAcceptedDestroyLosesNothing)
{
    logOutWithRefusedUploads();
    EXPECT_EQ(storedRows(), 0u);
    // The second language is still tried after the first was refused; one refusal does not stop
    // the other upload.
    EXPECT_EQ(h.server.requestsTo(upload).size(), 2);
    EXPECT_TRUE(QFile::exists(pending().fileOf(7)));
}

// The same learner logs in again: the waiting rows go up once, under the new session, and are
// removed only once the server took them.
TEST_F(DatabaseLogoutTest, TheSameLearnerLogsInAgainAndTheWaitingRowsGoUpOnce)
{
    logOutWithRefusedUploads();
    // Taken as a whole before the login, to show that a refused attempt changes neither the rows
    // nor their order.
    const QList<UserProgressTableData> waiting = pending().rowsOf(7);
    const qsizetype uploadsBefore = h.server.requestsTo(upload).size();

    // The first attempt is refused: the rows keep waiting.
    LogCapture log;
    // The login's own result says nothing about the upload it starts, so the logged refusals serve
    // as the sign that an upload has finished.
    const auto refusals = [&] {
        return log.lines().filter(QStringLiteral("Exception occur in saveCurrentSublessonProgressOnServer")).size();
    };
    uploadStatus = 500;
    logIn(7, QStringLiteral("tok-b"));
    // Both refusals must be in before the status changes. The responder reads uploadStatus when a
    // request arrives, so an earlier change could let the second language of this attempt be
    // accepted.
    ASSERT_TRUE(waitUntil([&] { return refusals() == 2; }));
    EXPECT_EQ(h.server.requestsTo(upload).size(), uploadsBefore + 2);
    EXPECT_EQ(pending().rowsOf(7), waiting) << "nothing refused is removed";

    uploadStatus = 200;
    logIn(7, QStringLiteral("tok-c"));
    // The pending file goes once the server has taken the rows, so its absence marks the end of
    // the upload.
    ASSERT_TRUE(waitUntil([&] { return !QFile::exists(pending().fileOf(7)); }));
    // Skips the earlier uploads and the two refused under tok-b, leaving those sent under tok-c.
    const auto uploads = h.server.requestsTo(upload).mid(uploadsBefore + 2);
    ASSERT_EQ(uploads.size(), 2) << "one upload per course language";
    // The rows were recorded under an earlier session but are sent with the token of the login
    // that picked them up.
    EXPECT_EQ(uploads[0].header("Authorization"), QByteArray("Bearer tok-c"));
    EXPECT_EQ(uploads[0].header("Locale"), QByteArray("MR"));
    EXPECT_EQ(subLessonIdsOf(uploads[0]), (QStringList {QStringLiteral("31"), QStringLiteral("32")}));
    EXPECT_EQ(uploads[1].header("Locale"), QByteArray("HI"));
    EXPECT_EQ(subLessonIdsOf(uploads[1]), QStringList {QStringLiteral("81")});

    // The previous login logged its uploads; without clearing, those lines would be taken for new
    // ones.
    log.clear();
    logIn(7, QStringLiteral("tok-d"));
    EXPECT_FALSE(log.hasLineStartingWith(QStringLiteral("Uploading"))) << "sent once, never again";
    // Two refused and two accepted uploads since the first logout make 4; the third login adds
    // none.
    EXPECT_EQ(h.server.requestsTo(upload).size(), uploadsBefore + 4);
    EXPECT_EQ(storedRows(), 0u);
}

// Another learner logs in on the same computer: nothing of the first learner goes up under the
// second's session, nor is shown as the second's progress; it still waits for the first.
TEST_F(DatabaseLogoutTest, AnotherLearnerNeitherSendsNorSeesTheWaitingRows)
{
    logOutWithRefusedUploads();
    const QList<UserProgressTableData> waiting = pending().rowsOf(7);
    // Counts requests to all paths, so one more after the login means nothing besides the login
    // was sent.
    const qsizetype requestsBefore = h.server.requests().size();

    LogCapture log;
    logIn(8, QStringLiteral("tok-other"));
    EXPECT_FALSE(log.hasLineStartingWith(QStringLiteral("Uploading"))) << "no upload starts";
    EXPECT_EQ(h.server.requests().size(), requestsBefore + 1) << "the login only";
    // Checks the read meant for showing progress as well as the table itself, since waiting rows
    // must not be mixed into either.
    EXPECT_TRUE(database.getProgressOfCurrentUser().isEmpty());
    EXPECT_EQ(storedRows(), 0u);
    EXPECT_EQ(pending().rowsOf(7), waiting);
    EXPECT_TRUE(pending().rowsOf(8).isEmpty());

    // The second learner's own logout sends an empty list and sets nothing of the first aside.
    h.server.answer(QStringLiteral("DELETE"), destroy, Answer::json(object(R"({"message":"bye"})")));
    // The table is empty at this point, so this logout has no rows of its own to send.
    ASSERT_TRUE(logout()->isSuccess());
    const auto last = h.server.requestsTo(upload).last();
    EXPECT_EQ(last.header("Authorization"), QByteArray("Bearer tok-other"));
    EXPECT_EQ(last.body, QByteArray(R"({"data":[]})"));
    // The second learner's logout works under id 8 and must neither change nor remove the file
    // kept for 7.
    EXPECT_EQ(pending().rowsOf(7), waiting);
    EXPECT_TRUE(pending().rowsOf(8).isEmpty());
}

// A pending file that cannot be understood (an id of 28 digits) is set aside at the learner's login,
// kept under its damaged name, and nothing of it goes up.
TEST_F(DatabaseLogoutTest, ADamagedPendingFileIsSetAsideAtLoginAndNothingIsSent)
{
    // The text is well-formed JSON with the fields of a row; its id, at 28 digits, goes beyond a
    // 64-bit integer, which ends at 19 digits. The file has to be rejected as a whole and not
    // loaded with a rounded id.
    const QByteArray damaged = R"([{"id":1234567890123456789012345678,"lesson_id":"3","lesson_name":"L","language":"mr",)"
                               R"("status":"completed","sublesson_id":"31","lesson_completed":1,"last_update_at_server":null,)"
                               R"("last_update_at_local":null,"speed":1,"accuracy":2,"score":3}])";
    {
        // The block closes the file, so its bytes are on disk before the login looks for it.
        QFile file(pending().fileOf(7));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(damaged);
    }
    LogCapture log;
    logIn(7, QStringLiteral("tok-b"));
    EXPECT_FALSE(QFile::exists(pending().fileOf(7)));
    // The end of the damaged name varies, so the file is found by its fixed beginning; exactly one
    // match shows it was set aside once.
    const QStringList aside = QDir(h.fake.platform.folders->applicationSupport())
                                  .entryList({QStringLiteral("pending_progress_7.json.damaged-*")}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    QFile kept(QDir(h.fake.platform.folders->applicationSupport()).filePath(aside.first()));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    // A byte comparison shows the file was moved as it stood and not written again from what could
    // be parsed.
    EXPECT_EQ(kept.readAll(), damaged);
    EXPECT_TRUE(log.hasLineStartingWith(QStringLiteral("The pending progress file could not be read")));
    EXPECT_TRUE(h.server.requestsTo(upload).isEmpty());
}

TEST(ProgressUpload, BodyKeepsTheServersKeyOrderAndTimeFormat)
{
    FakePlatform fake;
    // The first row has no time and takes the one passed in. The second is given as 19:37:09 at an
    // offset of 5 hours 30 minutes, 19800 seconds, and has to come out as 14:07:09 UTC.
    const QList<UserProgressTableData> rows {
        progressRow(QStringLiteral("3"), QStringLiteral("31"), QStringLiteral("mr"), QStringLiteral("in_progress"), 0,
            std::nullopt, 0.0, 0.0),
        progressRow(QStringLiteral("3"), QStringLiteral("32"), QStringLiteral("mr"), QStringLiteral("completed"), 1,
            QDateTime(QDate(2024, 3, 5), QTime(19, 37, 9), QTimeZone(5 * 3600 + 1800)), 30.25, 87.5),
    };
    // 2023-11-14 22:13:20 UTC
    const QByteArray body = RemoteApi::progressUploadBody(rows, 1'700'000'000'000);
    // Compared as bytes because QJsonObject sorts its keys, so comparing parsed objects would hide
    // a change of key order. The text also pins the number format: 0.0 is written as 0 and 87.5
    // stays 87.5.
    EXPECT_EQ(body,
        QByteArray(R"({"data":[)"
                   R"({"lesson_id":"3","sub_lesson_id":"31","status":"in_progress","lesson_completed":false,)"
                   R"("created_time":"2023-11-14 22:13:20.000Z","marks":0,"speed":0,"accuracy":0},)"
                   R"({"lesson_id":"3","sub_lesson_id":"32","status":"completed","lesson_completed":true,)"
                   R"("created_time":"2024-03-05 14:07:09.000Z","marks":0,"speed":30.25,"accuracy":87.5}]})"));
    // No rows still give a complete body with an empty array, the one a logout without progress
    // sends.
    EXPECT_EQ(RemoteApi::progressUploadBody({}, 0), QByteArray(R"({"data":[]})"));
}

// No PIN, token or key in any log line of a whole session, and nothing of the learner but an id:
// a desktop session keeps the standard error in its journal.
TEST(ServerLog, HoldsNoPinTokenApiKeyOrPersonalData)
{
    ServerHarness h;
    // This value and the ones below are distinctive, so finding one in a log line means it came
    // from this session.
    const QString apiKey = QStringLiteral("feedfacecafebeef0123456789abcdef");
    const QString pin = QStringLiteral("735119");
    const QString loginToken = QStringLiteral("tok-LOGIN-5521");
    const QString renewedToken = QStringLiteral("tok-RENEWED-8830");
    h.fake.preferences.setString(ServerSettings::apiKeyKey, apiKey);
    h.fake.preferences.setString(LocalSfStorage::currentCourseLanguageKey, QStringLiteral("MR"));
    h.progress.rows = twoLanguages();

    // The answers carry the token, the pin and personal fields too, so logging a response body
    // would be caught as surely as logging a request.
    h.server.answer(QStringLiteral("POST"), QStringLiteral("/api/v2/sessions/login"),
        Answer::json(QJsonObject {{QStringLiteral("data"),
            QJsonObject {{QStringLiteral("token"), loginToken},
                {QStringLiteral("user"), QJsonObject {{QStringLiteral("id"), 7}, {QStringLiteral("pin"), pin},
                    {QStringLiteral("name"), QStringLiteral("Ashwini Kulkarni")}, {QStringLiteral("mobile"), QStringLiteral("9812345670")}}}}}}));
    h.server.answer(QStringLiteral("POST"), QStringLiteral("/api/v2/users"),
        Answer::json(QJsonObject {{QStringLiteral("data"),
            QJsonObject {{QStringLiteral("user"),
                QJsonObject {{QStringLiteral("id"), 7}, {QStringLiteral("pin"), pin}, {QStringLiteral("topics"), QJsonArray()}}}}}}));
    // The first request gets a 401 and the repeated one a 200, which takes the session through a
    // token refresh in between.
    h.server.answer(QStringLiteral("GET"), QStringLiteral("/api/v2/notifications"), Answer::json(object(R"({"message":"expired"})"), 401));
    h.server.answer(QStringLiteral("GET"), QStringLiteral("/api/v2/notifications"), Answer::json(object(R"({"data":{}})")));
    h.server.answer(QStringLiteral("POST"), QStringLiteral("/api/v2/sessions/refresh"),
        Answer::json(QJsonObject {{QStringLiteral("data"), renewedToken}}));
    h.server.answer(QStringLiteral("POST"), upload, Answer::json(object(R"({"message":"saved"})")));
    h.server.answer(QStringLiteral("DELETE"), destroy, Answer::json(object(R"({"message":"bye"})")));

    h.server.answer(QStringLiteral("PUT"), QStringLiteral("/api/v2/user"),
        Answer::json(object(R"({"data":{"user":{"id":7,"name":"Ashwini Kulkarni","topics":[]}}})")));

    // Capturing starts before the first call, so it covers sign-up, login, refresh, profile edit,
    // logout and the failing login.
    LogCapture log;
    UserDetailsEntity user;
    user.userType = QStringLiteral("Individual");
    user.name = QStringLiteral("Ashwini Kulkarni");
    user.mobile = QStringLiteral("9812345670");
    user.email = QStringLiteral("ashwini.k@example.org");
    user.gender = QStringLiteral("Female");
    user.dob = QStringLiteral("17/Sep/1999");
    user.state = QStringLiteral("Arunachal Pradesh");
    user.password = pin;
    // The order of these calls matters: the login supplies the token that the notification request
    // then has refused and renewed, and the logout comes last because it forgets the session.
    ASSERT_TRUE(awaitResult<APIResponse>([&](auto done) { h.api.signupUser(user, QStringLiteral("asha"), &h.context, done); })
                    ->isSuccess());
    ASSERT_TRUE(awaitResult<APIResponse>([&](auto done) { h.api.loginUser(pin, QStringLiteral("asha"), &h.context, done); })
                    ->isSuccess());
    ASSERT_TRUE(awaitResult<APIResponse>(
        [&](auto done) { h.api.fetchNotificationList(QStringLiteral("1"), &h.context, done); })
                    ->isSuccess());
    ASSERT_EQ(h.fake.secrets.read(LocalSfStorage::accessTokenKey), renewedToken) << "the refresh ran";
    ASSERT_TRUE(awaitResult<EditProfileAPIResultModel>([&](auto done) { h.api.editUserOnServer(user, &h.context, done); })
                    ->success);
    ASSERT_TRUE(awaitResult<APIResponse>([&](auto done) { h.api.logoutUser(&h.context, done); })->isSuccess());
    // And a failing login, whose failure is logged.
    h.useRefusedServer();
    // With the server refusing connections, the failure is logged by another path than an answered
    // error, and the pin was part of this request too.
    ASSERT_FALSE(awaitResult<APIResponse>([&](auto done) { h.api.loginUser(pin, QStringLiteral("asha"), &h.context, done); })
                     ->isSuccess());

    // Shows that the user's details really passed through the logging code and that lines were
    // captured; the loop below would find nothing in an empty log and pass.
    ASSERT_TRUE(log.lines().contains(QStringLiteral("User Details are as follows :-")));
    EXPECT_TRUE(log.lines().contains(QStringLiteral("userType : Individual")));
    ASSERT_GT(log.lines().size(), 8);
    for (const QString& line : log.lines()) {
        // The first name and the birth year are searched for by themselves as well, because a line
        // could hold part of a field without holding the whole of it.
        for (const QString& secret : {pin, loginToken, renewedToken, apiKey, user.name, QStringLiteral("Ashwini"), user.mobile,
                 user.email, user.gender, user.dob, QStringLiteral("1999"), user.state})
            EXPECT_FALSE(line.contains(secret)) << line.toStdString();
    }
}

} // namespace
