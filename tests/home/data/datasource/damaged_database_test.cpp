// A database file found damaged while the program runs: a read deep in the program meets a
// damaged page, or the check on a worker finds one. The learner is told once, nothing more is
// written to the file, and the next start moves it aside.

#include "core/database/damaged_files.h"
#include "core/database/sqlite_file.h"
#include "core/platform/dialogs.h"
#include "core/platform/stop_request.h"
#include "core/util/server_settings.h"
#include "home/data/datasource/local_sf_storage.h"
#include "home/data/datasource/pending_progress_store.h"
#include "home/data/datasource/remote_datasource.h"
#include "home/data/datasource/remote_isolate_datasource.h"
#include "home/presentation/logic/other_controller/database_opening_notice.h"
#include "support/faulty_disk.h"
#include "support/loopback_server.h"
#include "support/seeded_course.h"
#include "support/server_harness.h"
#include "support/table_rows.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QScopeGuard>

#include <atomic>
#include <functional>
#include <memory>

namespace {

QString databasePath()
{
    return QDir(Platform::current().folders->applicationSupport()).filePath(HomeRemoteDatasource::kDatabaseFileName);
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What is on disk of the database: the main file and its write-ahead log.
QByteArray stored()
{
    return QCryptographicHash::hash(fileBytes(databasePath()) + "|" + fileBytes(databasePath() + QStringLiteral("-wal")),
        QCryptographicHash::Sha256);
}

QString alertOf(const QString& message)
{
    return QStringLiteral("say en-US 0.5 \"") + message + u'"';
}

// A write the program makes often: a lesson row.
bool canWrite(HomeRemoteDatasource& database)
{
    try {
        database.insert(database.lessonTable(), lessonRow(QStringLiteral("999")));
        return true;
    } catch (const db::DatabaseException&) {
        return false;
    }
}

class DamagedDatabaseTest : public SeededCourseTest {
protected:
    DamagedDatabaseTest() { notice.watchForDamage(); }

    // What the learner heard so far: the notice waits for the event loop.
    QStringList heard()
    {
        QCoreApplication::sendPostedEvents();
        return fake().transcript.lines();
    }

    DatabaseOpeningNotice notice;
};

struct DeepRead {
    const char* name;
    const char* table;
    // A read of the program that meets the table's page; it may throw or swallow the error.
    std::function<void(const UseCases&)> read;
};

class DamagedPageRead : public DamagedDatabaseTest, public ::testing::WithParamInterface<DeepRead> {};

TEST_P(DamagedPageRead, IsToldOnceAndNothingMoreIsWrittenToTheFile)
{
    local.damageFirstPageOf(QString::fromLatin1(GetParam().table));
    log.clear();
    ASSERT_TRUE(canWrite(db())) << "the damaged page is not met until it is read";
    const QByteArray before = stored();

    for (int time = 0; time < 2; ++time) {
        try {
            GetParam().read(local.useCases());
        } catch (const db::DatabaseException&) {
            // Told to the learner all the same, whoever catches it.
        }
    }

    EXPECT_TRUE(log.hasLineStartingWith(QStringLiteral("The database file is damaged: database disk image is malformed")))
        << log.lines().join(u'\n').toStdString();
    EXPECT_EQ(heard().filter(alertOf(DatabaseOpeningNotice::damagedInUseMessage)).size(), 1) << "told once";
    EXPECT_TRUE(fileBytes(db::DamagedFiles::markPath(databasePath())).startsWith("The database file is damaged: "))
        << "the next start finds the mark";
    EXPECT_TRUE(db().connection().movedAsideTo().isEmpty()) << "not moved while it is open";

    EXPECT_FALSE(canWrite(db()));
    HomeRemoteDatasource worker; // as a background job opens its own
    EXPECT_FALSE(canWrite(worker));
    EXPECT_EQ(worker.select(worker.lessonTable()).size(), db().select(db().lessonTable()).size())
        << "what is not damaged is still read";
    EXPECT_TRUE(worker.connection().movedAsideTo().isEmpty());
    EXPECT_EQ(stored(), before) << "not one byte written after the damage was found";
}

INSTANTIATE_TEST_SUITE_P(Reads, DamagedPageRead,
    ::testing::Values(DeepRead {"the_configuration_of_a_test_summary", "other_master_configuration_table",
                          [](const UseCases& useCases) { useCases.fetchConfigData.call(QStringLiteral("MR")); }},
        // This one logs its failure and goes on, as most loaders of a screen do.
        DeepRead {"the_idle_prompts_of_a_lesson", "other_master_configuration_idle_scenario_table",
            [](const UseCases& useCases) { useCases.fetchIdleScenarioData.call(QStringLiteral("MR")); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DamagedDatabaseTest, TheCheckOnAWorkerFindsWhatNoReadHasMetAndTheWindowsConnectionStopsWriting)
{
    EXPECT_FALSE(RemoteIsolateDatasource::checkDatabaseForDamage().result()) << "a sound file";
    EXPECT_FALSE(QFileInfo::exists(db::DamagedFiles::markPath(databasePath())));
    EXPECT_TRUE(canWrite(db()));
    EXPECT_TRUE(heard().filter(alertOf(DatabaseOpeningNotice::damagedInUseMessage)).isEmpty());
}

// A closing program stops the check (seconds on a large file) wherever it is, and waits for no
// more: the check ends within a few pages of the stop. What a stopped check saw tells nothing; the
// next start checks again.
TEST_F(DamagedDatabaseTest, AStoppedCheckEndsWithinAFewPagesAndTellsNothing)
{
    // A few thousand pages of padding: a check read to its end reads them all.
    SqliteFile(databasePath()).exec(QStringLiteral("CREATE TABLE padding(x BLOB)"));
    SqliteFile(databasePath())
        .exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                             "INSERT INTO padding SELECT randomblob(3000) FROM n"));
    FaultyDisk disk;
    std::atomic<int> reads {0};
    constexpr int readsBeforeTheStop = 100;
    auto stop = std::make_shared<StopRequest>();
    disk.watchReads(databasePath(), [&] {
        if (++reads == readsBeforeTheStop)
            stop->request();
    });
    EXPECT_FALSE(RemoteIsolateDatasource::checkDatabaseForDamage(stop).result());
    EXPECT_LT(reads, readsBeforeTheStop + 20) << "pages read after the stop";
    EXPECT_TRUE(log.hasLineStartingWith(QStringLiteral("The check of every page of the database file was stopped")))
        << log.lines().join(u'\n').toStdString();
    EXPECT_FALSE(QFileInfo::exists(db::DamagedFiles::markPath(databasePath())));
    EXPECT_TRUE(canWrite(db()));
}

// Stopped before it began (the program closed right as the window came up), the check reads
// nothing and reports nothing, even of a file it would have found damaged.
TEST_F(DamagedDatabaseTest, ACheckStoppedBeforeItBeginsReportsNothing)
{
    local.damageFirstPageOf(QStringLiteral("other_master_configuration_table"));
    db().userVersion();
    const QByteArray before = stored();
    auto stop = std::make_shared<StopRequest>();
    stop->request();
    EXPECT_FALSE(RemoteIsolateDatasource::checkDatabaseForDamage(stop).result());
    EXPECT_FALSE(QFileInfo::exists(db::DamagedFiles::markPath(databasePath()))) << "the next start checks again";
    EXPECT_EQ(stored(), before);
    EXPECT_TRUE(heard().filter(alertOf(DatabaseOpeningNotice::damagedInUseMessage)).isEmpty());
    EXPECT_TRUE(canWrite(db())) << "the window's connection was not told of damage";
}

struct CheckedDamage {
    const char* name;
    std::function<void(LocalDatabase&)> damage;
    const char* found;
};

class DamageTheCheckFinds : public DamagedDatabaseTest, public ::testing::WithParamInterface<CheckedDamage> {};

TEST_P(DamageTheCheckFinds, AndTheWindowsConnectionStopsWriting)
{
    GetParam().damage(local);
    db().userVersion();
    const QByteArray before = stored();
    EXPECT_TRUE(RemoteIsolateDatasource::checkDatabaseForDamage().result());
    EXPECT_TRUE(log.hasLineStartingWith(QString::fromUtf8(GetParam().found))) << log.lines().join(u'\n').toStdString();
    EXPECT_TRUE(QFileInfo::exists(db::DamagedFiles::markPath(databasePath())));
    EXPECT_TRUE(fake().transcript.lines().filter(alertOf(DatabaseOpeningNotice::damagedInUseMessage)).isEmpty())
        << "told in the window's thread, once the work that found it is done";
    EXPECT_FALSE(canWrite(db())) << "the window's own connection heard of it";
    EXPECT_EQ(stored(), before);
    EXPECT_EQ(heard().filter(alertOf(DatabaseOpeningNotice::damagedInUseMessage)).size(), 1);
}

INSTANTIATE_TEST_SUITE_P(Files, DamageTheCheckFinds,
    ::testing::Values(
        // The check cannot read the page at all.
        CheckedDamage {"a_zeroed_page",
            [](LocalDatabase& local) { local.damageFirstPageOf(QStringLiteral("other_master_configuration_table")); },
            "The database file is damaged: database disk image is malformed"},
        // Every page reads, but the pages do not add up: the check's own report.
        CheckedDamage {"a_wrong_count_of_free_pages",
            [](LocalDatabase& local) {
                local.reopenAfter([](const QString& path) {
                    QFile file(path);
                    ASSERT_TRUE(file.open(QIODevice::ReadWrite) && file.seek(36));
                    file.write(QByteArray("\0\0\0\5", 4));
                });
            },
            "The database file is damaged: the check found: *** in database main ***"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DamagedDatabaseTest, ATransactionOpenWhenTheDamageIsFoundElsewhereKeepsNothing)
{
    local.damageFirstPageOf(QStringLiteral("other_master_configuration_table"));
    const qsizetype lessons = db().select(db().lessonTable()).size();
    EXPECT_THROW(db().transaction([&] {
        ASSERT_TRUE(canWrite(db()));
        ASSERT_TRUE(RemoteIsolateDatasource::checkDatabaseForDamage().result());
    }),
        db::DatabaseException);
    EXPECT_EQ(db().select(db().lessonTable()).size(), lessons) << "rolled back, not committed";
}

// Other connections have the file open: an opening later in the run that cannot read it at all
// fails, and leaves the file where it is.
TEST_F(DamagedDatabaseTest, ALaterOpeningNeverMovesTheFileFoundDamagedInThisRun)
{
    local.damageFirstPageOf(QStringLiteral("other_master_configuration_table"));
    ASSERT_TRUE(RemoteIsolateDatasource::checkDatabaseForDamage().result());
    {
        QFile file(databasePath());
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        file.write(QByteArray(16, 'x'));
    }
    const QByteArray before = stored();
    HomeRemoteDatasource later;
    EXPECT_THROW(later.userVersion(), db::OpeningFailedException);
    EXPECT_TRUE(later.connection().movedAsideTo().isEmpty());
    EXPECT_EQ(stored(), before) << "still in its place, as it was";
    EXPECT_EQ(QFileInfo(databasePath()).dir().entryList({QStringLiteral("*.damaged-2*")}), QStringList());
}

// Progress not yet sent, in a file that a run before this one found damaged in another table (a
// page of the lessons): the next start reads it before it moves the file aside, keeps it for the
// learner it belongs to, says so, and the learner's next login uploads it. A row the server took
// already is not kept.
TEST_F(DamagedDatabaseTest, UnsentProgressIsKeptBeforeTheFileGoesAsideAndUploadedAtTheNextLogin)
{
    fake().preferences.setInt(LocalSfStorage::userIdKey, 7);
    for (const char* subLesson : {"1011", "1012", "1013", "1021"}) {
        ASSERT_EQ(db().fillUserProgressTable(completedSubLessonRow(QStringLiteral("Keys"), QString::fromLatin1(subLesson))),
            ProgressSaving::inTable);
    }
    const auto written = db().select(db().userProgressTable());
    const QList<UserProgressTableData> rows(written.begin(), written.end());
    db().markProgressOnServer({rows.last()}); // sent for a certificate
    local.damageFirstPageOf(QStringLiteral("lesson_table"));
    {
        QFile mark(db::DamagedFiles::markPath(databasePath()));
        ASSERT_TRUE(mark.open(QIODevice::WriteOnly));
        mark.write("The database file is damaged: the check found: *** in database main ***");
    }
    log.clear();

    EXPECT_EQ(DatabaseOpeningNotice::check(db()),
        QStringList {DatabaseOpeningNotice::movedAsideMessage + u' ' + DatabaseOpeningNotice::progressKeptMessage});
    const PendingProgressStore pending(fake().platform.folders->applicationSupport());
    EXPECT_EQ(pending.rowsOf(7), rows.mid(0, 3)) << "as they were";
    EXPECT_TRUE(log.hasLineStartingWith(QStringLiteral("Kept 3 progress rows not yet sent of the damaged database file")))
        << log.lines().join(u'\n').toStdString();
    EXPECT_FALSE(db().connection().movedAsideTo().isEmpty());
    EXPECT_TRUE(db().select(db().userProgressTable()).empty()) << "a new file";
    EXPECT_TRUE(LocalSfStorage().getProgressRowsOnServer().isEmpty()) << "they named rows of the file set aside";

    LoopbackServer server;
    ASSERT_TRUE(server.start());
    ServerSettings::setBaseUrlOverride(server.url());
    const auto restore = qScopeGuard([] { ServerSettings::setBaseUrlOverride(std::nullopt); });
    const QString upload = QStringLiteral("/api/v2/user_progress_trackings");
    server.answer(QStringLiteral("POST"), upload,
        LoopbackServer::Answer::json(QJsonObject {{QStringLiteral("message"), QStringLiteral("saved")}}));
    server.answer(QStringLiteral("POST"), QStringLiteral("/api/v2/sessions/login"),
        LoopbackServer::Answer::json(QJsonObject {{QStringLiteral("data"),
            QJsonObject {{QStringLiteral("token"), QStringLiteral("tok-b")},
                {QStringLiteral("user"), QJsonObject {{QStringLiteral("id"), 7}}}}}}));
    const QObject context;
    const auto loggedIn = awaitResult<APIResponse>([&](auto done) {
        local.services().api().loginUser(QStringLiteral("4321"), QStringLiteral("asha"), &context, done);
    });
    ASSERT_TRUE(loggedIn && loggedIn->isSuccess());
    EXPECT_TRUE(waitUntil([&] { return !QFile::exists(pending.fileOf(7)); })) << "removed once the server took them";
    QStringList sent;
    for (const LoopbackServer::Request& request : server.requestsTo(upload))
        for (const QJsonValue& row : request.json.toObject().value(QLatin1String("data")).toArray())
            sent << row.toObject().value(QLatin1String("sub_lesson_id")).toString();
    EXPECT_EQ(sent, (QStringList {QStringLiteral("1011"), QStringLiteral("1012"), QStringLiteral("1013")}));
}

// A file cut short between two runs (a copy or a disk that stopped halfway), here after half its
// bytes, content written after the progress: the pages that are left are read, so the progress
// rows not yet sent are kept.
TEST_F(DamagedDatabaseTest, AFileCutInHalfKeepsTheProgressOfThePagesThatAreLeft)
{
    fake().preferences.setInt(LocalSfStorage::userIdKey, 7);
    for (const char* subLesson : {"1011", "1012"}) {
        ASSERT_EQ(db().fillUserProgressTable(completedSubLessonRow(QStringLiteral("Keys"), QString::fromLatin1(subLesson))),
            ProgressSaving::inTable);
    }
    const auto written = db().select(db().userProgressTable());
    const QList<UserProgressTableData> rows(written.begin(), written.end());
    // A course's worth of content after them: the file's second half.
    for (int i = 0; i < 3000; ++i)
        db().insert(db().lessonTable(), lessonRow(QStringLiteral("9%1").arg(i)));
    local.reopenAfter([](const QString& path) {
        QFile file(path);
        ASSERT_TRUE(file.resize(file.size() / 2));
    });

    EXPECT_EQ(DatabaseOpeningNotice::check(db()),
        QStringList {DatabaseOpeningNotice::movedAsideMessage + u' ' + DatabaseOpeningNotice::progressKeptMessage});
    EXPECT_EQ(PendingProgressStore(fake().platform.folders->applicationSupport()).rowsOf(7), rows);
}

// The mark an earlier run left: the file is moved aside before anything reads it.
TEST(DamagedDatabaseMark, TheNextStartMovesTheMarkedFileAsideAndTellsTheLearner)
{
    FakePlatform fake;
    {
        HomeRemoteDatasource database;
        database.userVersion();
    }
    const QByteArray damaged = fileBytes(databasePath());
    {
        QFile mark(db::DamagedFiles::markPath(databasePath()));
        ASSERT_TRUE(mark.open(QIODevice::WriteOnly));
        mark.write("The database file is damaged: database disk image is malformed");
    }
    LogCapture log;
    HomeRemoteDatasource database;
    EXPECT_EQ(DatabaseOpeningNotice::check(database), QStringList {DatabaseOpeningNotice::movedAsideMessage});
    const QString aside = database.connection().movedAsideTo();
    ASSERT_FALSE(aside.isEmpty());
    EXPECT_EQ(fileBytes(aside), damaged) << "kept as it was";
    EXPECT_FALSE(QFileInfo::exists(db::DamagedFiles::markPath(databasePath()))) << "honoured once";
    EXPECT_TRUE(log.hasLineStartingWith(QStringLiteral(
        "The database file was found damaged in an earlier run (The database file is damaged: database disk image is malformed)")));
    EXPECT_TRUE(canWrite(database)) << "a new file";

    HomeRemoteDatasource again;
    EXPECT_EQ(DatabaseOpeningNotice::check(again), QStringList {});
    EXPECT_TRUE(again.connection().movedAsideTo().isEmpty());
}

} // namespace
