#include "core/util/server_settings.h"
#include "home/data/datasource/database_progress_source.h"
#include "home/data/datasource/local_sf_storage.h"
#include "home/data/datasource/remote_datasource.h"
#include "home/domain/usecase/server_usecases.h"
#include "support/server_harness.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QTimeZone>

namespace {

using Answer = LoopbackServer::Answer;

const QString upload = QStringLiteral("/api/v2/user_progress_trackings");
const QString destroy = QStringLiteral("/api/v2/sessions/destroy");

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
    for (const QJsonValue& row : r.json.toObject().value(QLatin1String("data")).toArray())
        ids << row.toObject().value(QLatin1String("sub_lesson_id")).toString();
    return ids;
}

class LogoutTest : public ::testing::Test {
protected:
    LogoutTest()
    {
        h.fake.secrets.write(LocalSfStorage::accessTokenKey, QStringLiteral("tok-a"));
        h.fake.preferences.setString(LocalSfStorage::currentCourseLanguageKey, QStringLiteral("HI"));
        h.progress.rows = twoLanguages();
    }

    std::optional<APIResponse> logout()
    {
        return awaitResult<APIResponse>([&](auto done) { LogoutUserUsecase(ServerRepository(h.api)).call(&h.context, done); });
    }

    ServerHarness h;
};

TEST_F(LogoutTest, UploadsEachLanguageThenEndsTheSessionThenDeletesEveryRow)
{
    h.server.answer(QStringLiteral("POST"), upload, Answer::json(object(R"({"message":"saved"})")));
    h.server.answer(QStringLiteral("DELETE"), destroy, Answer::json(object(R"({"message":"bye"})")));

    const auto result = logout();
    ASSERT_TRUE(result && result->isSuccess());
    EXPECT_EQ(result->success().response.toJsonObject(), object(R"({"message":"bye"})"));

    const auto& requests = h.server.requests();
    ASSERT_EQ(requests.size(), 3);
    EXPECT_EQ(requests[0].path, upload);
    EXPECT_EQ(requests[0].header("Locale"), QByteArray("MR"));
    EXPECT_EQ(subLessonIdsOf(requests[0]), (QStringList {QStringLiteral("31"), QStringLiteral("32")}));
    EXPECT_EQ(requests[1].path, upload);
    EXPECT_EQ(requests[1].header("Locale"), QByteArray("HI"));
    EXPECT_EQ(subLessonIdsOf(requests[1]), QStringList {QStringLiteral("81")});
    EXPECT_EQ(requests[2].method, QStringLiteral("DELETE"));
    EXPECT_EQ(requests[2].path, destroy);
    EXPECT_EQ(requests[2].header("Locale"), QByteArray("MR"));

    EXPECT_EQ(requests[0].json.toObject().value(QLatin1String("data")).toArray().at(1).toObject(),
        object(R"({"lesson_id":"3","sub_lesson_id":"32","status":"completed","lesson_completed":true,
            "created_time":"2024-03-07 10:30:00.000Z","marks":0,"speed":25.5,"accuracy":95})"));

    EXPECT_EQ(h.progress.deleteCalls, 1);
    EXPECT_TRUE(h.progress.rows.isEmpty());
}

TEST_F(LogoutTest, AFailedDestroyKeepsEveryRow)
{
    h.server.answer(QStringLiteral("POST"), upload, Answer::json(object(R"({"message":"saved"})")));
    h.server.answer(QStringLiteral("DELETE"), destroy, Answer::json(object(R"({"message":"Try later"})"), 500));

    const auto result = logout();
    ASSERT_TRUE(result && !result->isSuccess());
    EXPECT_EQ(result->failure(), (APIFailedResponse {QStringLiteral("Try later"), 400}));
    EXPECT_EQ(h.server.requestsTo(upload).size(), 2);
    EXPECT_EQ(h.progress.deleteCalls, 0);
    EXPECT_EQ(h.progress.rows, twoLanguages());
}

TEST_F(LogoutTest, AFailedUploadDoesNotStopTheLogout)
{
    h.server.answer(QStringLiteral("POST"), upload, Answer::json(object(R"({"message":"no"})"), 500));
    h.server.answer(QStringLiteral("DELETE"), destroy, Answer::json(object(R"({"message":"bye"})")));

    const auto result = logout();
    ASSERT_TRUE(result && result->isSuccess());
    EXPECT_EQ(h.server.requestsTo(upload).size(), 2);
    EXPECT_TRUE(h.progress.rows.isEmpty());
}

TEST_F(LogoutTest, WithoutRowsOnlyTheSessionIsEnded)
{
    h.progress.rows.clear();
    h.server.answer(QStringLiteral("DELETE"), destroy, Answer::json(object(R"({"message":"bye"})")));
    const auto result = logout();
    ASSERT_TRUE(result && result->isSuccess());
    ASSERT_EQ(h.server.requests().size(), 1);
    EXPECT_EQ(h.server.requests().first().path, destroy);
}

TEST_F(LogoutTest, UnreadableRowsKeepTheSessionAndTheRows)
{
    h.progress.failReading = true;
    const auto result = logout();
    ASSERT_TRUE(result && !result->isSuccess());
    EXPECT_EQ(result->failure(), (APIFailedResponse {QStringLiteral("Something Went Wrong,Please try again"), 400}));
    EXPECT_TRUE(h.server.requests().isEmpty());
    EXPECT_EQ(h.progress.deleteCalls, 0);
}

// The same logout over the progress table of the local database.
class DatabaseLogoutTest : public ::testing::Test {
protected:
    DatabaseLogoutTest()
    {
        for (const UserProgressTableData& row : twoLanguages()) {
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

    ServerHarness h;
    // The database file in the harness's fake platform folder.
    HomeRemoteDatasource database;
    DatabaseProgressSource progress {database};
    RemoteApi api {h.dio, progress};
};

TEST_F(DatabaseLogoutTest, UploadsEachLanguagesRowsAndDeletesThemOnceTheSessionEnded)
{
    h.server.answer(QStringLiteral("POST"), upload, Answer::json(object(R"({"message":"saved"})")));
    h.server.answer(QStringLiteral("DELETE"), destroy, Answer::json(object(R"({"message":"bye"})")));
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
    EXPECT_EQ(h.server.requests().last().path, destroy);
    EXPECT_EQ(storedRows(), 0u);
}

TEST_F(DatabaseLogoutTest, AFailedDestroyKeepsEveryRow)
{
    h.server.answer(QStringLiteral("POST"), upload, Answer::json(object(R"({"message":"saved"})")));
    h.server.answer(QStringLiteral("DELETE"), destroy, Answer::json(object(R"({"message":"no"})"), 503));
    const auto result = awaitResult<APIResponse>([&](auto done) { api.logoutUser(&h.context, done); });
    ASSERT_TRUE(result && !result->isSuccess());
    EXPECT_EQ(storedRows(), 3u);
}

TEST(ProgressUpload, BodyKeepsTheServersKeyOrderAndTimeFormat)
{
    FakePlatform fake;
    const QList<UserProgressTableData> rows {
        progressRow(QStringLiteral("3"), QStringLiteral("31"), QStringLiteral("mr"), QStringLiteral("in_progress"), 0,
            std::nullopt, 0.0, 0.0),
        progressRow(QStringLiteral("3"), QStringLiteral("32"), QStringLiteral("mr"), QStringLiteral("completed"), 1,
            QDateTime(QDate(2024, 3, 5), QTime(19, 37, 9), QTimeZone(5 * 3600 + 1800)), 30.25, 87.5),
    };
    // 2023-11-14 22:13:20 UTC
    const QByteArray body = RemoteApi::progressUploadBody(rows, 1'700'000'000'000);
    EXPECT_EQ(body,
        QByteArray(R"({"data":[)"
                   R"({"lesson_id":"3","sub_lesson_id":"31","status":"in_progress","lesson_completed":false,)"
                   R"("created_time":"2023-11-14 22:13:20.000Z","marks":0,"speed":0,"accuracy":0},)"
                   R"({"lesson_id":"3","sub_lesson_id":"32","status":"completed","lesson_completed":true,)"
                   R"("created_time":"2024-03-05 14:07:09.000Z","marks":0,"speed":30.25,"accuracy":87.5}]})"));
    EXPECT_EQ(RemoteApi::progressUploadBody({}, 0), QByteArray(R"({"data":[]})"));
}

// No PIN, token or key in any log line of a whole session.
TEST(ServerLog, HoldsNoPinTokenOrApiKey)
{
    ServerHarness h;
    const QString apiKey = QStringLiteral("feedfacecafebeef0123456789abcdef");
    const QString pin = QStringLiteral("735119");
    const QString loginToken = QStringLiteral("tok-LOGIN-5521");
    const QString renewedToken = QStringLiteral("tok-RENEWED-8830");
    h.fake.preferences.setString(ServerSettings::apiKeyKey, apiKey);
    h.fake.preferences.setString(LocalSfStorage::currentCourseLanguageKey, QStringLiteral("MR"));
    h.progress.rows = twoLanguages();

    h.server.answer(QStringLiteral("POST"), QStringLiteral("/api/v2/sessions/login"),
        Answer::json(QJsonObject {{QStringLiteral("data"),
            QJsonObject {{QStringLiteral("token"), loginToken},
                {QStringLiteral("user"), QJsonObject {{QStringLiteral("id"), 7}, {QStringLiteral("pin"), pin}}}}}}));
    h.server.answer(QStringLiteral("POST"), QStringLiteral("/api/v2/users"),
        Answer::json(QJsonObject {{QStringLiteral("data"),
            QJsonObject {{QStringLiteral("user"),
                QJsonObject {{QStringLiteral("id"), 7}, {QStringLiteral("pin"), pin}, {QStringLiteral("topics"), QJsonArray()}}}}}}));
    h.server.answer(QStringLiteral("GET"), QStringLiteral("/api/v2/notifications"), Answer::json(object(R"({"message":"expired"})"), 401));
    h.server.answer(QStringLiteral("GET"), QStringLiteral("/api/v2/notifications"), Answer::json(object(R"({"data":{}})")));
    h.server.answer(QStringLiteral("POST"), QStringLiteral("/api/v2/sessions/refresh"),
        Answer::json(QJsonObject {{QStringLiteral("data"), renewedToken}}));
    h.server.answer(QStringLiteral("POST"), upload, Answer::json(object(R"({"message":"saved"})")));
    h.server.answer(QStringLiteral("DELETE"), destroy, Answer::json(object(R"({"message":"bye"})")));

    LogCapture log;
    UserDetailsEntity user;
    user.name = QStringLiteral("Asha");
    user.password = pin;
    ASSERT_TRUE(awaitResult<APIResponse>([&](auto done) { h.api.signupUser(user, QStringLiteral("asha"), &h.context, done); })
                    ->isSuccess());
    ASSERT_TRUE(awaitResult<APIResponse>([&](auto done) { h.api.loginUser(pin, QStringLiteral("asha"), &h.context, done); })
                    ->isSuccess());
    ASSERT_TRUE(awaitResult<APIResponse>(
        [&](auto done) { h.api.fetchNotificationList(QStringLiteral("1"), &h.context, done); })
                    ->isSuccess());
    ASSERT_EQ(h.fake.secrets.read(LocalSfStorage::accessTokenKey), renewedToken) << "the refresh ran";
    ASSERT_TRUE(awaitResult<APIResponse>([&](auto done) { h.api.logoutUser(&h.context, done); })->isSuccess());
    // And a failing login, whose failure is logged.
    h.useRefusedServer();
    ASSERT_FALSE(awaitResult<APIResponse>([&](auto done) { h.api.loginUser(pin, QStringLiteral("asha"), &h.context, done); })
                     ->isSuccess());

    ASSERT_TRUE(log.lines().contains(QStringLiteral("User Details are as follows :-")));
    ASSERT_GT(log.lines().size(), 8);
    for (const QString& line : log.lines()) {
        for (const QString& secret : {pin, loginToken, renewedToken, apiKey})
            EXPECT_FALSE(line.contains(secret)) << line.toStdString();
    }
}

} // namespace
