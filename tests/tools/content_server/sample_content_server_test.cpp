// The local content server as the program meets it: through the program's own server calls.

#include "content_server/sample_content_server.h"

#include "core/util/server_settings.h"
#include "home/data/model/content_json.h"
#include "home/data/datasource/local_sf_storage.h"
#include "home/data/model/final_user_details_model.h"
#include "home/data/model/server_list_models.h"
#include "support/server_harness.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>

namespace {

const QString kCourseFolder = QStringLiteral(KORUMBELA_FIXTURES_DIR "/sample_course");
const QString kMediaFolder = QStringLiteral(KORUMBELA_SAMPLE_MEDIA_DIR);

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

UserDetailsEntity asha()
{
    UserDetailsEntity user;
    user.name = QStringLiteral("Asha");
    user.mobile = QStringLiteral("9800000001");
    user.email = QStringLiteral("asha@example.org");
    user.gender = QStringLiteral("Female");
    user.password = QStringLiteral("4321");
    user.dob = QStringLiteral("5/6/2001");
    user.state = QStringLiteral("Maharashtra");
    return user;
}

// The program's server calls against the sample content server inside the test.
class SampleContentServerTest : public ::testing::Test {
protected:
    ServerHarness h;
    SampleContentServer content {h.server, {kCourseFolder, kMediaFolder}};

    APIResponse call(const std::function<void(RemoteApi::Done)>& start)
    {
        const auto result = awaitResult<APIResponse>([&](std::function<void(const APIResponse&)> done) { start(done); });
        if (!result)
            throw std::runtime_error("no answer");
        return *result;
    }
    QString failureOf(const APIResponse& response)
    {
        return response.isSuccess() ? QStringLiteral("(success)") : response.failure().errorMessage.value_or(QString());
    }
    std::optional<QString> storedToken() { return LocalSfStorage(h.fake.preferences, h.fake.secrets).getAccessToken(); }
};

TEST_F(SampleContentServerTest, SignUpUsernameCheckLogInRefreshAndLogOut)
{
    const auto suggestions = [&](const QString& name) {
        const APIResponse answer = call([&](auto done) { h.api.checkUserName(asha(), name, &h.context, done); });
        if (!answer.isSuccess())
            return QStringList {QStringLiteral("(failed)")};
        QStringList names;
        for (const QJsonValue& name : answer.success().response.value<QJsonValue>().toArray())
            names << name.toString();
        return names;
    };
    EXPECT_EQ(suggestions(QStringLiteral("asha")), QStringList());

    const APIResponse signup = call([&](auto done) { h.api.signupUser(asha(), QStringLiteral("asha"), &h.context, done); });
    ASSERT_TRUE(signup.isSuccess()) << failureOf(signup).toStdString();
    const auto user = signup.success().response.value<FinalUserDetailsModel>();
    EXPECT_EQ(user.name, QStringLiteral("Asha"));
    EXPECT_EQ(user.dob.date(), QDate(2001, 6, 5));
    EXPECT_EQ(user.userType, QStringLiteral("Individual"));

    EXPECT_EQ(failureOf(call([&](auto done) { h.api.signupUser(asha(), QStringLiteral("ASHA"), &h.context, done); })),
        QStringLiteral("Username has already been taken"));
    EXPECT_EQ(suggestions(QStringLiteral("asha")),
        (QStringList {QStringLiteral("asha1"), QStringLiteral("asha2"), QStringLiteral("asha3")}));

    EXPECT_EQ(failureOf(call([&](auto done) { h.api.loginUser(QStringLiteral("1234"), QStringLiteral("asha"), &h.context, done); })),
        QStringLiteral("Invalid username or PIN"));
    EXPECT_FALSE(storedToken());
    const APIResponse login = call([&](auto done) { h.api.loginUser(QStringLiteral("4321"), QStringLiteral("asha"), &h.context, done); });
    ASSERT_TRUE(login.isSuccess()) << failureOf(login).toStdString();
    const auto firstToken = storedToken();
    ASSERT_TRUE(firstToken);
    EXPECT_TRUE(LocalSfStorage(h.fake.preferences, h.fake.secrets).createUserSession(login.success().response.toJsonObject()));

    // The client's refresh stores the new token; the old one is given up.
    std::optional<bool> refreshed;
    h.dio.refreshToken(QString(), [&](bool stored) { refreshed = stored; });
    ASSERT_TRUE(waitUntil([&] { return refreshed.has_value(); }));
    EXPECT_TRUE(*refreshed);
    const auto secondToken = storedToken();
    ASSERT_TRUE(secondToken);
    EXPECT_EQ(secondToken->size(), 64);
    EXPECT_NE(*secondToken, *firstToken);

    // The new token opens the session, for one logout.
    EXPECT_TRUE(call([&](auto done) { h.api.logoutUser(&h.context, done); }).isSuccess());
    EXPECT_FALSE(call([&](auto done) { h.api.logoutUser(&h.context, done); }).isSuccess());
}

TEST_F(SampleContentServerTest, KeepsUploadedProgressPerLearnerAndListsItWithTheLessonsNames)
{
    call([&](auto done) { h.api.signupUser(asha(), QStringLiteral("asha"), &h.context, done); });
    ASSERT_TRUE(call([&](auto done) { h.api.loginUser(QStringLiteral("4321"), QStringLiteral("asha"), &h.context, done); }).isSuccess());
    LocalSfStorage(h.fake.preferences, h.fake.secrets).changeCourseLanguage(QStringLiteral("MR"));

    const QList<UserProgressTableData> rows {
        progressRow(QStringLiteral("1001"), QStringLiteral("1101"), QStringLiteral("MR"), QStringLiteral("in_progress"), 0,
            QDateTime(QDate(2026, 12, 1), QTime(9, 0), Qt::UTC), 0, 0),
        progressRow(QStringLiteral("1001"), QStringLiteral("1101"), QStringLiteral("MR"), QStringLiteral("completed"), 1,
            QDateTime(QDate(2026, 12, 1), QTime(9, 5), Qt::UTC), 12.5, 90),
    };
    ASSERT_TRUE(call([&](auto done) { h.api.saveCurrentSublessonProgressOnServer(rows, &h.context, done); }).isSuccess());

    const APIResponse page = call([&](auto done) { h.api.fetchUserLessonProgressList(QStringLiteral("1"), &h.context, done); });
    ASSERT_TRUE(page.isSuccess()) << failureOf(page).toStdString();
    const auto list = UserLessonProgressStatusListModel::fromJson(page.success().response.toJsonObject());
    EXPECT_EQ(list.totalCount, 2);
    ASSERT_EQ(list.userProgressTrackings.size(), 2);
    const UserProgressModel& last = list.userProgressTrackings.at(1);
    EXPECT_EQ(last.lessonId, 1001);
    EXPECT_EQ(last.lessonNumber, 1);
    EXPECT_EQ(last.lessonName, QString::fromUtf8("घरची ओळ: उजवा हात"));
    EXPECT_EQ(last.languageCode, QStringLiteral("MR"));
    EXPECT_EQ(last.subLessonId, 1101);
    EXPECT_EQ(last.status, QStringLiteral("completed"));
    EXPECT_TRUE(last.lessonCompleted);
    EXPECT_EQ(last.attemptCount, 2);
    EXPECT_DOUBLE_EQ(last.accuracy, 90);

    // Another learner sees none of it.
    UserDetailsEntity ravi = asha();
    ravi.name = QStringLiteral("Ravi");
    call([&](auto done) { h.api.signupUser(ravi, QStringLiteral("ravi"), &h.context, done); });
    ASSERT_TRUE(call([&](auto done) { h.api.loginUser(QStringLiteral("4321"), QStringLiteral("ravi"), &h.context, done); }).isSuccess());
    const APIResponse other = call([&](auto done) { h.api.fetchUserLessonProgressList(QStringLiteral("1"), &h.context, done); });
    ASSERT_TRUE(other.isSuccess());
    EXPECT_EQ(UserLessonProgressStatusListModel::fromJson(other.success().response.toJsonObject()).totalCount, 0);
}

// The executable that scripts/run starts: it prints its port, then serves the course and the
// archive at the address it hands out.
TEST(ContentServerExecutable, PrintsItsPortAndServesTheCourseAndItsArchive)
{
    ServerHarness h;
    QProcess server;
    server.start(QStringLiteral(KORUMBELA_CONTENT_SERVER_PATH), {QStringLiteral("--port"), QStringLiteral("0")});
    ASSERT_TRUE(server.waitForStarted(5000));
    ASSERT_TRUE(waitUntil([&] { return server.canReadLine(); }, 10000)) << server.readAllStandardError().toStdString();
    bool isNumber = false;
    const uint port = server.readLine().trimmed().toUInt(&isNumber);
    ASSERT_TRUE(isNumber && port > 0);
    ServerSettings::setBaseUrlOverride(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port)));

    for (const QString& code : {QStringLiteral("MR"), QStringLiteral("HI"), QStringLiteral("EN_MR")}) {
        SCOPED_TRACE(code.toStdString());
        const auto lessons = awaitResult<ContentResponse>(
            [&](std::function<void(const ContentResponse&)> done) { h.api.fetchLessonListFromServer(code, &h.context, done); });
        ASSERT_TRUE(lessons && lessons->isSuccess());
        EXPECT_EQ(ContentDocument(lessons->body()).root().toAny(),
            ContentDocument(fileBytes(kCourseFolder + u'/' + code + QStringLiteral("/lessons.json"))).root().toAny());

        const auto address = awaitResult<QString>(
            [&](std::function<void(const QString&)> done) { h.api.downloadMediaContent(code, &h.context, done); });
        ASSERT_TRUE(address);
        EXPECT_EQ(*address, QStringLiteral("http://127.0.0.1:%1/media/%2.zip").arg(port).arg(code));
        const auto archive = awaitResult<HttpOutcome>(
            [&](std::function<void(const HttpOutcome&)> done) { h.dio.fetch(QUrl(*address), &h.context, done); });
        ASSERT_TRUE(archive && archive->isReply());
        EXPECT_EQ(archive->reply->status, 200);
        EXPECT_EQ(archive->reply->body, fileBytes(kMediaFolder + u'/' + code + QStringLiteral(".zip")));
    }
    const auto unknown = awaitResult<ContentResponse>([&](std::function<void(const ContentResponse&)> done) {
        h.api.fetchLessonListFromServer(QStringLiteral("DE"), &h.context, done);
    });
    ASSERT_TRUE(unknown);
    EXPECT_FALSE(unknown->isSuccess());

    server.terminate();
    EXPECT_TRUE(server.waitForFinished(5000));
    // One line per request, without bodies.
    EXPECT_TRUE(server.readAllStandardError().contains("GET /api/v2/dictionary/lessons 200"));
}

} // namespace
