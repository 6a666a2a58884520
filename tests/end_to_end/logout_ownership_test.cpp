// A progress row belongs to the learner who made it: it ends on their account once, or waits for
// them, never for another learner. Asha takes lessons; the database file is left in each state it
// can be in; her logout meets each answer the server can give (or none, and the program is closed);
// Bela logs in, takes a lesson and logs out; Asha logs in again. The program's own services over a
// real database file, the local content server on the loopback (its accounts and their records).

#include "app_services.h"
#include "content_server/sample_content_server.h"
#include "core/database/damaged_files.h"
#include "core/util/route_names.h"
#include "core/util/server_settings.h"
#include "home/data/datasource/local_sf_storage.h"
#include "home/data/datasource/pending_progress_store.h"
#include "home/presentation/logic/other_controller/splash_controller.h"
#include "home/presentation/logic/other_controller/start_files.h"
#include "home/presentation/logic/parent_controllers/session_controller.h"
#include "support/faulty_disk.h"
#include "support/progress_records.h"
#include "support/server_harness.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QRegularExpression>

namespace {

const QString upload = QStringLiteral("/api/v2/user_progress_trackings");
const QString destroy = QStringLiteral("/api/v2/sessions/destroy");

enum class TableState { writable, refusedToEveryUser, fullDisk, foundDamaged };
enum class Outcome { answered, refused, noAnswerThenClosed, sessionEnded };

std::string nameOf(TableState state)
{
    switch (state) {
    case TableState::writable: return "writable";
    case TableState::refusedToEveryUser: return "refused_to_every_user";
    case TableState::fullDisk: return "full_disk";
    case TableState::foundDamaged: return "found_damaged";
    }
    return "?";
}

std::string nameOf(Outcome outcome)
{
    switch (outcome) {
    case Outcome::answered: return "answered";
    case Outcome::refused: return "refused";
    case Outcome::noAnswerThenClosed: return "no_answer_then_closed";
    case Outcome::sessionEnded: return "session_ended";
    }
    return "?";
}

UserProgressTableCompanion event(const QString& subLesson, const QString& status, int second)
{
    UserProgressTableCompanion row;
    row.lesson_id = QStringLiteral("3");
    row.lesson_name = QStringLiteral("Keys");
    row.language = QStringLiteral("mr");
    row.status = status;
    row.sublesson_id = subLesson;
    row.lesson_completed = 0;
    row.last_update_at_server = QDateTime(QDate(2024, 3, 5), QTime(14, 7, second), Qt::UTC);
    row.last_update_at_local = row.last_update_at_server;
    row.speed = status == QLatin1String("completed") ? 20 : 0;
    row.accuracy = status == QLatin1String("completed") ? 80 : 0;
    row.score = 0;
    return row;
}


class OwnershipWalk : public ::testing::Test {
protected:
    OwnershipWalk()
    {
        server.start();
        ServerSettings::setBaseUrlOverride(server.url());
        fake.preferences.setInt(ServerSettings::transferTimeoutKey, ServerHarness::transferTimeoutMs);
        fake.preferences.setString(LocalSfStorage::currentCourseLanguageKey, QStringLiteral("MR"));
        startTheProgram();
        for (const char* name : {"asha", "bela"}) {
            UserDetailsEntity user;
            user.name = QString::fromLatin1(name);
            user.password = QStringLiteral("4321");
            EXPECT_TRUE(call([&](auto done) { services->api().signupUser(user, user.name, &context, done); }).isSuccess());
        }
    }
    ~OwnershipWalk() override { ServerSettings::setBaseUrlOverride(std::nullopt); }

    QString databasePath() const
    {
        return QDir(fake.platform.folders->applicationSupport()).filePath(HomeRemoteDatasource::kDatabaseFileName);
    }
    void startTheProgram()
    {
        services = std::make_unique<AppServices>();
        start_files::settle(false, fake.platform.folders->applicationSupport(), services->database(), services->useCases());
    }
    // The program ends (whatever it waited for is dropped) and starts again, the file in state.
    void restart(const std::function<void()>& between = {})
    {
        services.reset();
        if (between)
            between();
        startTheProgram();
    }

    APIResponse call(const std::function<void(RemoteApi::Done)>& start)
    {
        const auto result = awaitResult<APIResponse>([&](std::function<void(const APIResponse&)> done) { start(done); });
        return result ? *result : APIResponse(APIFailedResponse {QStringLiteral("no answer"), 0});
    }
    // As the login screen does: the login, then the session from its answer.
    void logIn(const QString& name)
    {
        const APIResponse answer = call([&](auto done) {
            services->api().loginUser(QStringLiteral("4321"), name, &context, done);
        });
        ASSERT_TRUE(answer.isSuccess());
        ASSERT_TRUE(LocalSfStorage().createUserSession(answer.success().response.toJsonObject()));
    }
    // As the lesson list does when the learner confirms the logout; true once the local session ended.
    bool logOut()
    {
        bool ended = false;
        SessionController::logout(SessionController::serverLogoutOf(services->useCases()), &context,
            QStringLiteral("Exception occur in logout "), [&] { ended = true; });
        return waitUntil([&] { return ended; });
    }
    // The splash of a start: after its second, whatever it has to finish, then the next screen.
    void runTheSplash()
    {
        SplashController splash(SplashUseCases::of(services->useCases()));
        splash.start();
        fake.scheduler.advance(SplashController::delayMs);
        ASSERT_TRUE(waitUntil([&] { return splash.hasNavigated(); }));
    }
    ProgressSaving save(const UserProgressTableCompanion& row) { return services->database().fillUserProgressTable(row); }
    QStringList pendingFiles() const
    {
        return QDir(fake.platform.folders->applicationSupport())
            .entryList({QStringLiteral("pending_progress_*")}, QDir::Files, QDir::Name);
    }

    // The file stops taking writes the way the state says; true when it was set up.
    void leaveTheFile(TableState state)
    {
        switch (state) {
        case TableState::writable: return;
        case TableState::refusedToEveryUser:
            restart([&] { disk->refuseWritesTo(databasePath()); });
            return;
        case TableState::fullDisk:
            // Through the faulty disk from its opening on, then full.
            restart();
            services->database().userVersion();
            disk->fill(databasePath());
            return;
        case TableState::foundDamaged:
            db::DamagedFiles::report(databasePath(), QStringLiteral("a damaged page, for the test"));
            return;
        }
    }

    QList<UserProgressTableData> tableRows()
    {
        const auto rows = services->database().select(services->database().userProgressTable());
        return QList<UserProgressTableData>(rows.begin(), rows.end());
    }

    FakePlatform fake;
    LoopbackServer server;
    SampleContentServer content {server, {QStringLiteral(KORUMBELA_FIXTURES_DIR "/sample_course"), QStringLiteral(KORUMBELA_SAMPLE_MEDIA_DIR)}};
    // Between SQLite and the files from the first opening on; reset, the disk takes writes again.
    std::optional<FaultyDisk> disk {std::in_place};
    std::unique_ptr<AppServices> services;
    QObject context;
};

class LogoutOwnership : public OwnershipWalk, public ::testing::WithParamInterface<std::tuple<TableState, Outcome>> {};

TEST_P(LogoutOwnership, EveryRowEndsOnItsLearnersAccountOnce)
{
    const auto [state, outcome] = GetParam();
    logIn(QStringLiteral("asha"));
    // A completion the server took at once (a test's, for its certificate), which stays in the
    // table for the resume point; then a sub-lesson started and completed.
    ASSERT_EQ(save(event(QStringLiteral("1011"), QStringLiteral("completed"), 1)), ProgressSaving::inTable);
    const QList<UserProgressTableData> sentAtOnce = services->database().progressNotOnServer();
    ASSERT_TRUE(call([&](auto done) { services->api().saveCurrentSublessonProgressOnServer(sentAtOnce, &context, done); })
                    .isSuccess());
    ASSERT_EQ(save(event(QStringLiteral("1012"), QStringLiteral("in_progress"), 2)), ProgressSaving::inTable);
    ASSERT_EQ(save(event(QStringLiteral("1012"), QStringLiteral("completed"), 3)), ProgressSaving::inTable);
    leaveTheFile(state);
    // The next sub-lesson's start, in the table or kept aside.
    save(event(QStringLiteral("1013"), QStringLiteral("in_progress"), 4));

    switch (outcome) {
    case Outcome::answered: break;
    case Outcome::refused:
        server.answerOnce(QStringLiteral("POST"), upload, LoopbackServer::Answer::json(QJsonObject {}, 500));
        break;
    case Outcome::sessionEnded:
        server.answerOnce(QStringLiteral("POST"), upload, LoopbackServer::Answer::json(QJsonObject {}, 410));
        server.answerOnce(QStringLiteral("DELETE"), destroy, LoopbackServer::Answer::json(QJsonObject {}, 410));
        break;
    case Outcome::noAnswerThenClosed:
        server.answerOnce(QStringLiteral("POST"), upload, LoopbackServer::Answer::hanging());
        break;
    }
    if (outcome == Outcome::noAnswerThenClosed) {
        bool ended = false;
        SessionController::logout(SessionController::serverLogoutOf(services->useCases()), &context, QString(),
            [&] { ended = true; });
        ASSERT_TRUE(server.waitForRequests(int(server.requests().size()) + 1));
        EXPECT_FALSE(ended);
        // The window is closed: the session was forgotten as the logout began, and the next start
        // finishes the logout before anyone is signed in.
        restart();
        ASSERT_FALSE(LocalSfStorage().isUserSessionLive());
        ASSERT_TRUE(LocalSfStorage().isLogoutUnfinished());
        runTheSplash();
        EXPECT_EQ(fake.navigator.routeStack().value(fake.navigator.routeStack().size() - 1), RouteNames::login);
    } else {
        ASSERT_TRUE(logOut());
    }
    EXPECT_FALSE(LocalSfStorage().isUserSessionLive());
    EXPECT_FALSE(LocalSfStorage().getAccessToken().has_value()) << "the token is forgotten";
    EXPECT_FALSE(LocalSfStorage().isLogoutUnfinished());

    // Bela, on the same computer, in the same run.
    logIn(QStringLiteral("bela"));
    const qint64 bela = LocalSfStorage().fetchCurrentActiveUserId().value_or(0);
    EXPECT_TRUE(services->database().getProgressOfCurrentUser().isEmpty()) << "nothing of Asha's to resume from";
    EXPECT_TRUE(services->database().progressNotOnServer().isEmpty()) << "nothing of Asha's to send";
    EXPECT_FALSE(services->database().latestCompletionOf(QStringLiteral("3"), QStringLiteral("1012")).has_value());
    save(event(QStringLiteral("2011"), QStringLiteral("in_progress"), 5));
    ASSERT_TRUE(logOut());
    // Asha, after a restart: her login sends what waited for her.
    restart();
    logIn(QStringLiteral("asha"));
    const PendingProgressStore pending(fake.platform.folders->applicationSupport());
    EXPECT_TRUE(waitUntil([&] { return !QFile::exists(pending.fileOf(LocalSfStorage().fetchCurrentActiveUserId())); }));
    ASSERT_TRUE(logOut());

    EXPECT_EQ(describeProgressRecords(content.progressOf(QStringLiteral("asha"))),
        (QStringList {QStringLiteral("1011 completed"), QStringLiteral("1012 completed"), QStringLiteral("1013 in_progress")}))
        << "each of Asha's rows once";
    // Bela's start is on her account, or waits for her next login where the file took nothing.
    QStringList belasRows = describeProgressRecords(content.progressOf(QStringLiteral("bela")));
    for (const UserProgressTableData& row : pending.rowsOf(bela))
        belasRows << row.sublesson_id + u' ' + row.status;
    EXPECT_EQ(belasRows, QStringList {QStringLiteral("2011 in_progress")}) << "none of Asha's rows for Bela";
    const QStringList others = pendingFiles().filter(QRegularExpression(QStringLiteral("^(?!pending_progress_%1\\.json$)").arg(bela)));
    EXPECT_TRUE(others.isEmpty()) << "nothing kept for nobody or for the next login: " << others.join(u' ').toStdString();
}

INSTANTIATE_TEST_SUITE_P(TableStatesAndAnswers, LogoutOwnership,
    ::testing::Combine(::testing::Values(TableState::writable, TableState::refusedToEveryUser, TableState::fullDisk,
                           TableState::foundDamaged),
        ::testing::Values(Outcome::answered, Outcome::refused, Outcome::noAnswerThenClosed, Outcome::sessionEnded)),
    [](const auto& info) { return nameOf(std::get<0>(info.param)) + "_" + nameOf(std::get<1>(info.param)); });

// Rows no session left as anybody's (an earlier version, a run whose every write was refused) are
// in the table at a login: they are not the new learner's to resume from or send.
TEST_F(OwnershipWalk, RowsInTheTableAtALoginAreNotTheNewLearners)
{
    ASSERT_EQ(save(event(QStringLiteral("1011"), QStringLiteral("completed"), 1)), ProgressSaving::inTable);
    logIn(QStringLiteral("bela"));
    EXPECT_TRUE(services->database().getProgressOfCurrentUser().isEmpty());
    EXPECT_TRUE(services->database().progressNotOnServer().isEmpty());
    ASSERT_TRUE(logOut());
    EXPECT_TRUE(content.progressOf(QStringLiteral("bela")).isEmpty());
    const PendingProgressStore pending(fake.platform.folders->applicationSupport());
    EXPECT_EQ(pending.rowsOf(std::nullopt).size(), 1) << "kept as nobody's";
    EXPECT_TRUE(tableRows().isEmpty());
}

// The table refused the logout's deletion; once the file takes writes again, the rows left in it
// go, and so does their record.
TEST_F(OwnershipWalk, RowsLeftInTheTableGoOnceTheFileTakesWritesAgain)
{
    logIn(QStringLiteral("asha"));
    ASSERT_EQ(save(event(QStringLiteral("1011"), QStringLiteral("completed"), 1)), ProgressSaving::inTable);
    restart([&] { disk->refuseWritesTo(databasePath()); });
    ASSERT_TRUE(logOut());
    EXPECT_EQ(tableRows().size(), 1);
    EXPECT_EQ(LocalSfStorage().getProgressRowsLeftInTable().size(), 1);
    restart([&] { disk.reset(); });
    logIn(QStringLiteral("bela"));
    EXPECT_TRUE(tableRows().isEmpty());
    EXPECT_TRUE(LocalSfStorage().getProgressRowsLeftInTable().isEmpty());
    EXPECT_EQ(describeProgressRecords(content.progressOf(QStringLiteral("asha"))), QStringList {QStringLiteral("1011 completed")});
}

// Neither the table nor the folder of the pending files takes a row, and the server refuses the
// logout's upload: the rows are kept in the table (and in memory) for Asha, never for Bela, and her
// next login sends them.
TEST_F(OwnershipWalk, RowsNoFileTookAreKeptForTheirLearnerAndSentAtHerLogin)
{
    logIn(QStringLiteral("asha"));
    ASSERT_EQ(save(event(QStringLiteral("1012"), QStringLiteral("in_progress"), 2)), ProgressSaving::inTable);
    restart([&] { disk->refuseWritesTo(databasePath()); });
    const QString support = fake.platform.folders->applicationSupport();
    std::optional<WithoutOverridingFilePermissions> withoutRootRights;
    withoutRootRights.emplace();
    ASSERT_TRUE(withoutRootRights->holds());
    ASSERT_TRUE(QFile::setPermissions(support, QFile::ReadOwner | QFile::ExeOwner));
    EXPECT_EQ(save(event(QStringLiteral("1012"), QStringLiteral("completed"), 3)), ProgressSaving::inMemoryOnly);
    server.answerOnce(QStringLiteral("POST"), upload, LoopbackServer::Answer::json(QJsonObject {}, 500));
    ASSERT_TRUE(logOut());

    logIn(QStringLiteral("bela"));
    EXPECT_TRUE(services->database().progressNotOnServer().isEmpty());
    ASSERT_TRUE(logOut());
    EXPECT_TRUE(content.progressOf(QStringLiteral("bela")).isEmpty());

    logIn(QStringLiteral("asha"));
    EXPECT_TRUE(waitUntil([&] { return describeProgressRecords(content.progressOf(QStringLiteral("asha"))).size() == 2; }));
    ASSERT_TRUE(logOut());
    EXPECT_EQ(describeProgressRecords(content.progressOf(QStringLiteral("asha"))),
        (QStringList {QStringLiteral("1012 completed"), QStringLiteral("1012 in_progress")}));
    QFile::setPermissions(support, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace
