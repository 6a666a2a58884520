// What the program promises a learner is kept when the disk refuses the very files that record it:
// the mark of a logout under way, the rows held for the run, a test's completion sent with its
// certificate request. Asha's progress goes through a logout, a login, an import and a
// certificate's request while the disk refuses the program's own files in every way it can (the
// faulty disk on the folder of the preferences and the pending progress) and the database takes
// writes or not (full, or refused to every user); the program is ended between two of their steps
// (the server keeps an answer back, and the program goes without a word, as when it is killed),
// then starts again, first on the same disk and then with room again.
//
// Afterwards: a learner who asked to log out is not signed in again; each of her rows is on her
// account once, or waits for her where a later run finds it, or she was told that it is kept only
// while the program runs before it went; and she heard the disk's refusal by its cause.
//
// The program's own services over real files, the preferences a real file of the program's own
// format (read anew at each start), the credential store a keyring that outlives the program, and
// the local content server on the loopback.

#include "app_services.h"
#include "content_server/sample_content_server.h"
#include "core/platform/preferences.h"
#include "core/util/common_function_util.h"
#include "core/util/constant.h"
#include "core/util/route_names.h"
#include "core/util/server_settings.h"
#include "home/data/datasource/local_sf_storage.h"
#include "home/data/datasource/pending_progress_store.h"
#include "home/presentation/logic/content_refresh/content_refresh_controller.h"
#include "home/presentation/logic/other_controller/database_opening_notice.h"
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
#include <QNetworkReply>

#include <optional>

namespace {

using Fault = FaultyDisk::FileFault;

const QString upload = QStringLiteral("/api/v2/user_progress_trackings");
const QString destroy = QStringLiteral("/api/v2/sessions/destroy");
const QString login = QStringLiteral("/api/v2/sessions/login");
const QString mediaAddress = QStringLiteral("/api/v2/generate_zip_content");

// ---- the disk ----

enum class Table { takesWrites, full, refused };

struct DiskState {
    std::string name;
    // How the folder of the preferences and the pending progress refuses a write; none: it takes it.
    std::optional<Fault> files;
    Table table;
};

void PrintTo(const DiskState& state, std::ostream* out)
{
    *out << state.name;
}

std::vector<DiskState> diskStates()
{
    std::vector<DiskState> states {{"a_disk_that_takes_every_write", std::nullopt, Table::takesWrites},
        {"the_database_immutable", std::nullopt, Table::refused}};
    const struct {
        const char* name;
        Fault fault;
        // A database on the same disk: full when the disk is, read-only when the folder is.
        Table table;
    } faults[] = {
        {"full_at_the_write", Fault::fullAtWrite, Table::full},
        {"full_at_the_wait_for_the_disk", Fault::fullAtSync, Table::full},
        {"full_said_at_the_close", Fault::fullAtClose, Table::full},
        {"a_short_file_where_the_writes_said_all", Fault::shortFile, Table::full},
        {"a_read_only_file", Fault::readOnlyFile, Table::refused},
        {"a_read_only_folder", Fault::readOnlyFolder, Table::refused},
        {"a_rename_refused", Fault::renameRefused, Table::refused},
    };
    for (const auto& f : faults) {
        states.push_back({f.name, f.fault, f.table});
        // The database on another disk, which takes its writes.
        states.push_back({std::string(f.name) + "_the_database_elsewhere", f.fault, Table::takesWrites});
    }
    return states;
}

bool isFull(Fault fault)
{
    return fault == Fault::fullAtWrite || fault == Fault::fullAtSync || fault == Fault::fullAtClose || fault == Fault::shortFile;
}

UserProgressTableData rowOf(const QString& subLesson, const QString& status, int second)
{
    UserProgressTableData row {};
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
    return row;
}


QString describe(const UserProgressTableData& row)
{
    return row.sublesson_id + u' ' + row.status;
}

// ---- the program, started and ended as a process is ----

class Scene {
public:
    explicit Scene(const DiskState& disk)
        : state_(disk)
    {
        server.start();
        ServerSettings::setBaseUrlOverride(server.url());
        startTheProgram();
        preferences().setInt(ServerSettings::transferTimeoutKey, ServerHarness::transferTimeoutMs);
        LocalSfStorage().changeCourseLanguage(QStringLiteral("MR"));
        UserDetailsEntity asha;
        asha.name = QStringLiteral("asha");
        asha.password = QStringLiteral("4321");
        EXPECT_TRUE(call([&](auto done) { services->api().signupUser(asha, asha.name, &context, done); }).isSuccess());
    }
    ~Scene()
    {
        stopTheProgram();
        ServerSettings::setBaseUrlOverride(std::nullopt);
    }

    QString support() const { return fake.platform.folders->applicationSupport(); }
    QString databasePath() const { return QDir(support()).filePath(HomeRemoteDatasource::kDatabaseFileName); }
    Preferences& preferences() { return *fake.platform.preferences; }

    // A start of the program: the preferences read from their file, the database opened, what the
    // last run left settled, the notice listening.
    void startTheProgram()
    {
        fake.platform.preferences = std::make_unique<QtPreferences>(QDir(support()).filePath(QStringLiteral("preferences.ini")));
        services = std::make_unique<AppServices>();
        if (refusing_ && state_.table == Table::full) {
            services->database().userVersion();
            disk->fill(databasePath());
        }
        notice = std::make_unique<DatabaseOpeningNotice>();
        notice->watchForDamage();
        notice->show(DatabaseOpeningNotice::check(services->database()));
        notice->show(start_files::settle(false, support(), services->database(), services->useCases()));
        QCoreApplication::sendPostedEvents();
    }
    // The program goes without a word: nothing it waited for happens, nothing more is written.
    void stopTheProgram()
    {
        // What it was saying was heard up to here.
        QCoreApplication::sendPostedEvents();
        refresh.reset();
        notice.reset();
        services.reset();
        // Its connections go with the process.
        for (QNetworkReply* reply : fake.platform.http->findChildren<QNetworkReply*>())
            reply->abort();
        Constants::resetSession();
    }
    void restart()
    {
        stopTheProgram();
        startTheProgram();
    }
    // From now on the disk refuses as its state says (the database from the next start on, when
    // it is refused to every user: SQLite decides that as it opens the file).
    void refuse()
    {
        refusing_ = true;
        if (state_.table == Table::refused) {
            disk->refuseWritesTo(databasePath());
            restart();
        } else if (state_.table == Table::full) {
            services->database().userVersion();
            disk->fill(databasePath());
        }
        if (state_.files)
            disk->refuseFiles(support(), *state_.files);
    }
    // Room again: every write is taken from the next start on.
    void makeRoom()
    {
        refusing_ = false;
        stopTheProgram();
        disk.reset();
        disk.emplace();
        startTheProgram();
    }

    APIResponse call(const std::function<void(RemoteApi::Done)>& start)
    {
        const auto result = awaitResult<APIResponse>([&](std::function<void(const APIResponse&)> done) { start(done); });
        return result ? *result : APIResponse(APIFailedResponse {QStringLiteral("no answer"), 0});
    }
    // As the login screen does; then waits until what waited for her has been sent.
    void logIn()
    {
        const APIResponse answer = call([&](auto done) {
            services->api().loginUser(QStringLiteral("4321"), QStringLiteral("asha"), &context, done);
        });
        ASSERT_TRUE(answer.isSuccess());
        ASSERT_TRUE(LocalSfStorage().createUserSession(answer.success().response.toJsonObject()));
        ASSERT_TRUE(waitUntil([&] { return fake.http.inFlight() == 0; }));
    }
    // As the lesson list does once the learner said Yes; the local end, and then the login screen.
    void startTheLogout()
    {
        // She reached the menu's Logout by keys: no alert was up.
        closeAlerts();
        logoutEnded_ = false;
        SessionController::logout(SessionController::serverLogoutOf(services->useCases()), &context,
            QStringLiteral("Exception occur in logout "), [this] { logoutEnded_ = true; });
    }
    bool logOut()
    {
        startTheLogout();
        return waitUntil([&] { return logoutEnded_; });
    }
    // The splash of a start: its second, whatever it finishes, then the next screen. Whether it
    // signed the learner in.
    bool splashSignsIn()
    {
        SplashController splash(SplashUseCases::of(services->useCases()));
        splash.start();
        // After an import the course has its start tune, which the splash hears to its end.
        fake.scheduler.advance(SplashController::tuneLimitMs + SplashController::delayMs);
        EXPECT_TRUE(waitUntil([&] { return splash.hasNavigated(); }));
        QCoreApplication::sendPostedEvents();
        return fake.navigator.routeStack().value(fake.navigator.routeStack().size() - 1) == RouteNames::lessonList;
    }
    // A row of a lesson as the lesson's end saves it: locally where the disk lets it, and sent at
    // once when nothing local takes it.
    void save(const UserProgressTableData& row)
    {
        CommonFunctionUtil(services->useCases()).saveProgressRow(row);
        made << row;
    }
    // Until the answers of the calls on their way have come.
    void settle() { ASSERT_TRUE(waitUntil([&] { return fake.http.inFlight() == 0; })); }

    // The server, asked: her rows, sorted.
    QStringList onHerAccount() const { return describeProgressRecords(content.progressOf(QStringLiteral("asha"))); }
    // The learner closes each alert once heard (the screen under it takes no key before), so what
    // waited behind one is said too.
    void closeAlerts()
    {
        for (int open = 0; open < 10; ++open) {
            QCoreApplication::sendPostedEvents();
            if (fake.dialogs.openDialogs().isEmpty())
                return;
            fake.dialogs.answer();
        }
    }
    QStringList heard()
    {
        closeAlerts();
        return fake.transcript.lines().filter(QStringLiteral("say "));
    }
    bool told(const QString& message) { return !heard().filter(message).isEmpty(); }
    // What of hers waits where a later run finds it.
    QStringList waitingForHer() const
    {
        QStringList rows;
        for (const UserProgressTableData& row : PendingProgressStore(support()).rowsOf(learner))
            rows << describe(row);
        return rows;
    }

    // The learner's rows, kept or on the server: each once, never on another account; a row
    // neither here nor there went only where she was told it would.
    void expectEveryRowKeptOrTold(const QString& why)
    {
        SCOPED_TRACE(why.toStdString());
        QStringList whereabouts = onHerAccount() + waitingForHer();
        whereabouts.sort();
        int lost = 0;
        for (const UserProgressTableData& row : made) {
            const qsizetype times = whereabouts.count(describe(row));
            EXPECT_LE(times, 1) << "twice: " << describe(row).toStdString() << " in " << whereabouts.join(u',').toStdString();
            lost += times == 0 ? 1 : 0;
        }
        if (lost > 0) {
            EXPECT_TRUE(told(DatabaseOpeningNotice::progressKeptForRunMessage(lost)) || toldOnlyWhileRunning_)
                << lost << " rows lost without a word: " << whereabouts.join(u',').toStdString() << "\n"
                << heard().join(u'\n').toStdString();
        }
    }
    // The disk's refusal was heard by its cause.
    void expectTheCauseTold()
    {
        if (!state_.files)
            return;
        const QString message = isFull(*state_.files) ? DatabaseOpeningNotice::diskFullMessage
                                                      : DatabaseOpeningNotice::fileCannotBeWrittenMessage;
        EXPECT_TRUE(told(message)) << heard().join(u'\n').toStdString();
    }
    // Rows only in this run's memory when the program ended: the notice had said that progress not
    // saved is kept only while the program runs.
    void endedWithRowsHeld()
    {
        toldOnlyWhileRunning_ = told(DatabaseOpeningNotice::diskFullMessage) || told(DatabaseOpeningNotice::fileCannotBeWrittenMessage);
    }

    FakePlatform fake;
    // Between the program and its files from the first start on; replaced by one that refuses nothing.
    std::optional<FaultyDisk> disk {std::in_place};
    LoopbackServer server;
    SampleContentServer content {server, {QStringLiteral(KORUMBELA_FIXTURES_DIR "/sample_course"), QStringLiteral(KORUMBELA_SAMPLE_MEDIA_DIR)}};
    std::unique_ptr<AppServices> services;
    std::unique_ptr<DatabaseOpeningNotice> notice;
    std::unique_ptr<ContentRefreshController> refresh;
    QObject context;
    QList<UserProgressTableData> made;
    qint64 learner = 0;

private:
    DiskState state_;
    bool refusing_ = false;
    bool logoutEnded_ = false;
    bool toldOnlyWhileRunning_ = false;
};

// Asha logs in and finishes a sub-lesson; the disk then refuses; she finishes the next one and
// starts the one after while the server cannot be reached (so what nothing local takes is held
// for the run).
void takeLessonsOnARefusingDisk(Scene& scene)
{
    scene.logIn();
    scene.learner = LocalSfStorage().fetchCurrentActiveUserId().value_or(0);
    scene.save(rowOf(QStringLiteral("1011"), QStringLiteral("completed"), 1));
    scene.refuse();
    ServerSettings::setBaseUrlOverride(LoopbackServer::refusedUrl());
    scene.save(rowOf(QStringLiteral("1012"), QStringLiteral("completed"), 2));
    scene.save(rowOf(QStringLiteral("1013"), QStringLiteral("in_progress"), 3));
    scene.settle();
    ServerSettings::setBaseUrlOverride(scene.server.url());
}

// ---- a logout ----

enum class LogoutCut {
    answered, // the server answers every call
    serverAway, // no call reaches the server
    endedWhileUploading, // the program ends while the upload waits for its answer
    endedWhileEnding, // the upload was answered; the program ends while the destroy waits
};

struct LogoutCase {
    DiskState disk;
    LogoutCut cut;
};

std::string nameOf(LogoutCut cut)
{
    switch (cut) {
    case LogoutCut::answered: return "answered";
    case LogoutCut::serverAway: return "server_away";
    case LogoutCut::endedWhileUploading: return "ended_while_uploading";
    case LogoutCut::endedWhileEnding: return "ended_while_ending_the_session";
    }
    return "?";
}

class LogoutOverARefusingDisk : public ::testing::TestWithParam<LogoutCase> {};

TEST_P(LogoutOverARefusingDisk, NobodyIsSignedInAgainAndEveryRowIsKeptOrTold)
{
    const LogoutCase& c = GetParam();
    Scene scene(c.disk);
    takeLessonsOnARefusingDisk(scene);

    switch (c.cut) {
    case LogoutCut::answered:
        ASSERT_TRUE(scene.logOut());
        break;
    case LogoutCut::serverAway:
        ServerSettings::setBaseUrlOverride(LoopbackServer::refusedUrl());
        ASSERT_TRUE(scene.logOut());
        ServerSettings::setBaseUrlOverride(scene.server.url());
        break;
    case LogoutCut::endedWhileUploading:
    case LogoutCut::endedWhileEnding: {
        const bool uploading = c.cut == LogoutCut::endedWhileUploading;
        scene.server.answerOnce(uploading ? QStringLiteral("POST") : QStringLiteral("DELETE"), uploading ? upload : destroy,
            LoopbackServer::Answer::hanging());
        const qsizetype before = scene.server.requestsTo(uploading ? upload : destroy).size();
        scene.startTheLogout();
        ASSERT_TRUE(waitUntil([&] { return scene.server.requestsTo(uploading ? upload : destroy).size() > before; }));
        scene.endedWithRowsHeld();
        break;
    }
    }

    // The next start, on the same disk: nobody is signed in, and no credential is left.
    scene.restart();
    EXPECT_FALSE(scene.splashSignsIn()) << "signed in again after asking to log out";
    EXPECT_FALSE(LocalSfStorage().getAccessToken().has_value());
    scene.expectTheCauseTold();
    // Room again: still nobody; Asha logs in, and what waited for her goes up.
    scene.makeRoom();
    EXPECT_FALSE(scene.splashSignsIn());
    EXPECT_FALSE(LocalSfStorage().isLogoutUnfinished());
    scene.logIn();
    ASSERT_TRUE(scene.logOut());
    scene.expectEveryRowKeptOrTold(QStringLiteral("after her next login"));
    EXPECT_TRUE(PendingProgressStore(scene.support()).rowsOf(std::nullopt).isEmpty()) << "nothing of hers is nobody's";
}

void PrintTo(const LogoutCase& c, std::ostream* out)
{
    *out << c.disk.name << ", " << nameOf(c.cut);
}

std::vector<LogoutCase> logoutCases()
{
    std::vector<LogoutCase> cases;
    for (const DiskState& disk : diskStates())
        for (const LogoutCut cut : {LogoutCut::answered, LogoutCut::serverAway, LogoutCut::endedWhileUploading, LogoutCut::endedWhileEnding})
            cases.push_back({disk, cut});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(EveryRefusalAndCut, LogoutOverARefusingDisk, ::testing::ValuesIn(logoutCases()),
    [](const auto& info) { return info.param.disk.name + "_" + nameOf(info.param.cut); });

// ---- a login ----

enum class LoginCut {
    answered, // the login and the upload of what waited
    endedWhileSending, // the program ends while the upload of what waited for her has no answer
};

struct LoginCase {
    DiskState disk;
    LoginCut cut;
};

void PrintTo(const LoginCase& c, std::ostream* out)
{
    *out << c.disk.name << (c.cut == LoginCut::answered ? ", answered" : ", ended while sending");
}

class LoginOverARefusingDisk : public ::testing::TestWithParam<LoginCase> {};

// Her logout left rows that nothing local took (held for her in this run, told) and rows waiting
// in files; she logs in again in the same run while the disk still refuses: the login sends what
// waits for her, once, and the next start signs in only her.
TEST_P(LoginOverARefusingDisk, WhatWaitedGoesUpOnceAndTheNextStartSignsInOnlyHer)
{
    const LoginCase& c = GetParam();
    Scene scene(c.disk);
    takeLessonsOnARefusingDisk(scene);
    ServerSettings::setBaseUrlOverride(LoopbackServer::refusedUrl());
    ASSERT_TRUE(scene.logOut());
    ServerSettings::setBaseUrlOverride(scene.server.url());

    if (c.cut == LoginCut::endedWhileSending)
        scene.server.answerOnce(QStringLiteral("POST"), upload, LoopbackServer::Answer::hanging());
    const APIResponse answer = scene.call([&](auto done) {
        scene.services->api().loginUser(QStringLiteral("4321"), QStringLiteral("asha"), &scene.context, done);
    });
    ASSERT_TRUE(answer.isSuccess());
    ASSERT_TRUE(LocalSfStorage().createUserSession(answer.success().response.toJsonObject()));
    if (c.cut == LoginCut::endedWhileSending) {
        ASSERT_TRUE(waitUntil([&] { return !scene.server.requestsTo(upload).isEmpty(); }));
        scene.endedWithRowsHeld();
    } else {
        scene.settle();
    }

    scene.restart();
    // The preferences on disk name her, by this login's record or by her first one's: she is signed
    // in, with the token of her last login.
    EXPECT_TRUE(scene.splashSignsIn());
    EXPECT_EQ(LocalSfStorage().fetchCurrentActiveUserId(), scene.learner);
    scene.makeRoom();
    if (!scene.splashSignsIn())
        scene.logIn();
    ASSERT_TRUE(scene.logOut());
    scene.logIn();
    ASSERT_TRUE(scene.logOut());
    scene.expectEveryRowKeptOrTold(QStringLiteral("after her logins"));
}

INSTANTIATE_TEST_SUITE_P(EveryRefusalAndCut, LoginOverARefusingDisk,
    ::testing::ValuesIn([] {
        std::vector<LoginCase> cases;
        for (const DiskState& disk : diskStates())
            for (const LoginCut cut : {LoginCut::answered, LoginCut::endedWhileSending})
                cases.push_back({disk, cut});
        return cases;
    }()),
    [](const auto& info) {
        return info.param.disk.name + (info.param.cut == LoginCut::answered ? "_answered" : "_ended_while_sending");
    });

// ---- an import ----

class ImportOverARefusingDisk : public ::testing::TestWithParam<std::tuple<DiskState, bool>> {};

// A content refresh between the lessons and the logout, on the refusing disk: the rows held for
// the run are still the logout's to send; a program ended in the middle of the refresh leaves her
// signed in (she never asked to log out) and loses only what she was told.
TEST_P(ImportOverARefusingDisk, TheRowsHeldForTheRunOutliveTheImport)
{
    const auto& [disk, endedInTheMiddle] = GetParam();
    Scene scene(disk);
    takeLessonsOnARefusingDisk(scene);

    scene.refresh = std::make_unique<ContentRefreshController>(
        ContentRefreshServices::of(scene.services->useCases(), scene.services->database()));
    bool finished = false;
    QObject::connect(scene.refresh.get(), &ContentRefreshController::finished, &scene.context, [&] { finished = true; });
    if (endedInTheMiddle)
        scene.server.answerOnce(QStringLiteral("GET"), mediaAddress, LoopbackServer::Answer::hanging());
    ASSERT_TRUE(scene.refresh->fetchDataEitherOnlineOrOffline(QStringLiteral("MR")));
    if (endedInTheMiddle) {
        ASSERT_TRUE(waitUntil([&] { return !scene.server.requestsTo(mediaAddress).isEmpty(); }));
        scene.endedWithRowsHeld();
        scene.restart();
        EXPECT_TRUE(scene.splashSignsIn()) << "she did not ask to log out";
    } else {
        ASSERT_TRUE(waitUntil([&] { return finished; }));
        scene.refresh.reset();
    }
    ASSERT_TRUE(scene.logOut());
    scene.makeRoom();
    EXPECT_FALSE(scene.splashSignsIn());
    scene.logIn();
    ASSERT_TRUE(scene.logOut());
    scene.expectEveryRowKeptOrTold(QStringLiteral("after the import and her logout"));
}

INSTANTIATE_TEST_SUITE_P(EveryRefusal, ImportOverARefusingDisk,
    ::testing::Combine(::testing::ValuesIn(diskStates()), ::testing::Bool()),
    [](const auto& info) {
        return std::get<0>(info.param).name + (std::get<1>(info.param) ? "_ended_in_the_middle" : "_to_its_end");
    });

// ---- a test's completion sent with its certificate request ----

enum class CertificateAnswer { taken, refused, neverCame };

std::string nameOf(CertificateAnswer answer)
{
    switch (answer) {
    case CertificateAnswer::taken: return "_taken";
    case CertificateAnswer::refused: return "_refused";
    case CertificateAnswer::neverCame: return "_never_answered";
    }
    return "?";
}

void PrintTo(CertificateAnswer answer, std::ostream* out)
{
    *out << nameOf(answer).substr(1);
}

class CertificateCompletionOverARefusingDisk : public ::testing::TestWithParam<std::tuple<DiskState, CertificateAnswer>> {};

// The completion of a test's last sub-lesson goes to the server with the certificate request and
// stays in the table for the resume point. Taken, it is never sent again, whatever record of it
// the disk refused; refused, or not answered before the program ended, the logout sends it. (Here
// the server that does not answer has not taken it either; one that took it without answering
// would then hold it twice, which nothing it answers lets the program tell.)
TEST_P(CertificateCompletionOverARefusingDisk, TheCompletionIsOnTheServerOnceOrKeptForHer)
{
    const auto& [disk, answer] = GetParam();
    Scene scene(disk);
    scene.logIn();
    scene.learner = LocalSfStorage().fetchCurrentActiveUserId().value_or(0);
    scene.refuse();
    // No lesson is open: the row names none, as the server keeps it.
    UserProgressTableData completion = rowOf(QStringLiteral("1016"), QStringLiteral("completed"), 9);
    completion.lesson_id.clear();
    scene.made << completion;
    if (answer == CertificateAnswer::refused)
        scene.server.answerOnce(QStringLiteral("POST"), upload, LoopbackServer::Answer::json(QJsonObject {}, 500));
    if (answer == CertificateAnswer::neverCame)
        scene.server.answerOnce(QStringLiteral("POST"), upload, LoopbackServer::Answer::hanging());
    // As the test summary does for the certificate: saved where the disk lets it, then sent with
    // the request.
    CommonFunctionUtil(scene.services->useCases())
        .saveCurrentUserProgressOnServerAndDatabase(false, completion.sublesson_id, completion.accuracy, 0,
            completion.speed, true, &scene.context);
    if (answer == CertificateAnswer::neverCame) {
        ASSERT_TRUE(waitUntil([&] { return !scene.server.requestsTo(upload).isEmpty(); }));
        scene.endedWithRowsHeld();
        scene.restart();
        EXPECT_TRUE(scene.splashSignsIn());
    } else {
        scene.settle();
    }
    ASSERT_TRUE(scene.logOut());
    scene.makeRoom();
    EXPECT_FALSE(scene.splashSignsIn());
    scene.logIn();
    ASSERT_TRUE(scene.logOut());

    scene.expectEveryRowKeptOrTold(QStringLiteral("after the certificate's request"));
}

INSTANTIATE_TEST_SUITE_P(EveryRefusalAndAnswer, CertificateCompletionOverARefusingDisk,
    ::testing::Combine(::testing::ValuesIn(diskStates()),
        ::testing::Values(CertificateAnswer::taken, CertificateAnswer::refused, CertificateAnswer::neverCame)),
    [](const auto& info) { return std::get<0>(info.param).name + nameOf(std::get<1>(info.param)); });

} // namespace
