/*
 * Exercises a content import as one transaction: wipe, lesson save and reference data save run as
 * jobs on it, and their rows, reinforcement lists and moved recordings are kept together or not at
 * all. The tests put the real use cases over a repository bound to the transaction, then compare
 * the database file, the stored lists and the folders with what was there before. They cover a
 * commit, a failing job, a transaction dropped without a commit or in the middle of a statement,
 * and a commit whose end the event loop never handled.
 */
#include "home/data/datasource/content_transaction.h"

#include "core/database/sqlite_file.h"
#include "home/data/content_test_support.h"
#include "home/data/datasource/content_archive.h"
#include "home/data/datasource/local_sf_storage.h"
#include "home/data/datasource/media_content_paths.h"
#include "home/data/datasource/remote_datasource.h"
#include "home/data/model/lesson_model.h"
#include "home/data/model/other_master_model.h"
#include "home/data/repo/home_repository.h"
#include "home/domain/usecase/save_lesson_data_usecase.h"
#include "home/domain/usecase/save_other_master_data_usecase.h"
#include "home/domain/usecase/wipe_old_data_usecase.h"
#include "support/busy_machine.h"
#include "support/fakes.h"
#include "support/seeded_course.h"
#include "support/statement_pause.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace {

using namespace content_test;

// Members are built in the order they are declared and destroyed in reverse, so the fake platform
// is there before the database object and outlives it. Keep it first.
class ContentTransactionTest : public ::testing::Test {
protected:
    FakePlatform platform;
    // The UI thread's database object.
    HomeRemoteDatasource database;
    LogLines log;
    const LessonModelBaseEntity lessons = lesson_model::LessonModel::decode(readFixture(QStringLiteral("content/lessons.json")));
    const OtherMasterModelBaseEntity otherMaster
        = other_master_model::OtherMasterModel::decode(readFixture(QStringLiteral("content/other_master.json")));
    // A text the fixtures' import is expected to replace, so a comparison shows whether the old
    // lists are still stored.
    const ReinforcementLists previousLists = [] {
        ReinforcementLists lists;
        lists.initialText = {QStringLiteral("previous")};
        return lists;
    }();

    ContentTransactionTest()
    {
        // The previous content: the seeded course and its reinforcement lists.
        writeCourse(database, QStringLiteral("MR"));
        storage().saveReinforcementData(QStringLiteral("MR"), previousLists);
    }

    // Lets the tests open the file on a connection of their own, to plant triggers and to read
    // what is really committed.
    QString databasePath() const
    {
        return QDir(platform.platform.folders->applicationSupport()).filePath(HomeRemoteDatasource::kDatabaseFileName);
    }
    LocalSfStorage storage() { return LocalSfStorage(platform.preferences, platform.secrets); }
    QStringList rowsOfMR() const { return dumpContentRows(databasePath(), QStringLiteral("MR")); }
    static QStringList importedRows()
    {
        // One expected row per line; skipping empty parts keeps the newline at the end of the file
        // from counting as a row.
        return QString::fromUtf8(readFixture(QStringLiteral("content/imported_rows_MR.txt"))).split(u'\n', Qt::SkipEmptyParts);
    }

    // The use cases over a repository whose jobs run in the transaction, as the refresh makes them.
    std::shared_ptr<HomeRepositoryBase> jobsIn(const std::shared_ptr<ContentTransaction>& transaction)
    {
        return std::make_shared<HomeRepository>(database, RemoteIsolateDatasource(transaction));
    }
};

TEST_F(ContentTransactionTest, TheJobsAreSeenAndKeptOnlyOnceCommitted)
{
    const QStringList before = rowsOfMR();
    // Without these two guards the later comparisons could pass for nothing: if the old rows were
    // empty or equal to the imported ones, kept and replaced content would look alike.
    ASSERT_FALSE(before.isEmpty());
    ASSERT_NE(before, importedRows());
    // -1 until the transaction ends, then 1 for a commit and 0 for anything else. It is atomic
    // because the handler may run on a thread other than the test's.
    std::atomic<int> ended {-1};

    auto transaction = std::make_shared<ContentTransaction>();
    transaction->onEnd([&ended](bool committed) { ended = committed ? 1 : 0; });
    const auto jobs = jobsIn(transaction);
    // resultOf waits for each job before the next is started, so all three have finished their
    // work when the rows are read below.
    EXPECT_TRUE(resultOf(WipeOldDataUsecase(jobs).call(QStringLiteral("MR"), nullptr)));
    EXPECT_TRUE(resultOf(SaveLessonDataUsecase(jobs).call(QStringLiteral("MR"), lessons, nullptr)));
    EXPECT_TRUE(resultOf(SaveOtherMasterDataUsecase(jobs).call(QStringLiteral("MR"), otherMaster, nullptr)));

    // Written, not yet kept: every other connection still reads the previous content.
    EXPECT_EQ(rowsOfMR(), before);
    // The lists are stored outside the database, so SQLite's isolation does not cover them; they
    // have to be held back until the commit as well.
    EXPECT_EQ(storage().loadReinforcementData(QStringLiteral("MR")), previousLists);
    EXPECT_EQ(ended, -1);

    EXPECT_TRUE(resultOf(transaction->commit()));
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(rowsOfMR(), importedRows());
    EXPECT_NE(storage().loadReinforcementData(QStringLiteral("MR")), previousLists) << "the lists of the save, once committed";
    EXPECT_EQ(storage().loadReinforcementData(QStringLiteral("MR")).initialAudio, QStringList {QStringLiteral("fir_ek_bar.mp3")});

    // Over: a later job is refused at once.
    EXPECT_FALSE(resultOf(WipeOldDataUsecase(jobs).call(QStringLiteral("MR"), nullptr)));
    // The refused wipe must not have touched the committed rows either.
    EXPECT_EQ(rowsOfMR(), importedRows());
}

TEST_F(ContentTransactionTest, AnythingButACommitLeavesThePreviousContent)
{
    struct Case {
        const char* name;
        // Breaks a job before the transaction starts (a trigger), or nothing.
        const char* trigger;
        // False only for the case that drops the transaction after good jobs. The others do ask
        // for a commit, and it must report false because a job failed.
        bool commits;
        // What the wipe, the lesson save and the reference save report.
        QList<bool> jobs;
    };
    // A failure also fails the jobs after it. With the trigger on task_table the wipe still
    // reports true, the lesson save false, and the reference save false although nothing is wrong
    // with its own rows.
    const Case cases[] = {
        {"dropped after three good jobs", nullptr, false, {true, true, true}},
        {"a delete of the wipe fails",
            "CREATE TRIGGER injected_failure BEFORE DELETE ON other_master_games_table BEGIN SELECT RAISE(ABORT, 'injected failure'); END;",
            true, {false, false, false}},
        {"a row of the lesson tree fails",
            "CREATE TRIGGER injected_failure BEFORE INSERT ON task_table WHEN NEW.server_id = '42' BEGIN SELECT RAISE(ABORT, "
            "'injected failure'); END;",
            true, {true, false, false}},
        {"the last row of the reference data fails",
            "CREATE TRIGGER injected_failure BEFORE INSERT ON "
            "other_master_configuration_evaluation_certificate_grade_certificate_grade_speed_table BEGIN SELECT RAISE(ABORT, "
            "'injected failure'); END;",
            true, {true, true, false}},
    };
    // The cases share one database, so each must leave it as it was found; the rows are read anew
    // for every case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList before = rowsOfMR();
        if (c.trigger)
            SqliteFile(databasePath()).exec(QLatin1String(c.trigger));
        std::atomic<int> ended {-1};
        // The log also runs on across the cases, so the number of lines so far is noted and
        // compared later, rather than expecting none.
        const qsizetype otherMasterSaves = log.lines().count(QStringLiteral("Save Other-Master Data - Isolate works"));
        {
            auto transaction = std::make_shared<ContentTransaction>();
            transaction->onEnd([&ended](bool committed) { ended = committed ? 1 : 0; });
            const auto jobs = jobsIn(transaction);
            // A braced list is evaluated from left to right, so the jobs run in the order wipe,
            // lessons, reference data. As arguments of an ordinary function call their order would
            // not be fixed.
            const QList<bool> reported {resultOf(WipeOldDataUsecase(jobs).call(QStringLiteral("MR"), nullptr)),
                resultOf(SaveLessonDataUsecase(jobs).call(QStringLiteral("MR"), lessons, nullptr)),
                resultOf(SaveOtherMasterDataUsecase(jobs).call(QStringLiteral("MR"), otherMaster, nullptr))};
            EXPECT_EQ(reported, c.jobs);
            // Without a commit, the end of this block releases the repository and the transaction,
            // and that alone has to bring the handler's false.
            if (c.commits) {
                EXPECT_FALSE(resultOf(transaction->commit()));
            }
        }
        EXPECT_EQ(ended, 0);
        EXPECT_EQ(rowsOfMR(), before);
        EXPECT_EQ(storage().loadReinforcementData(QStringLiteral("MR")), previousLists);
        // Looked at only where the wipe itself failed: there the count of the save's log line has
        // to stay the same, which shows that the job was skipped and not merely failed.
        if (!c.jobs.first()) {
            EXPECT_EQ(log.lines().count(QStringLiteral("Save Other-Master Data - Isolate works")), otherMasterSaves)
                << "after a failure the later jobs do not run";
        }
        // The triggers of all cases have the same name, so the next CREATE TRIGGER would fail
        // while this one exists; it would also break the next case's jobs.
        if (c.trigger)
            SqliteFile(databasePath()).exec(QStringLiteral("DROP TRIGGER injected_failure"));
    }
}

// The program closes at any moment of an import: the transaction goes (as the content refresh
// does with it) while a job is inside one of its statements. The job ends at that statement, the
// transaction is rolled back whole and the recordings moved in with it go back: the previous
// lessons, lists and recordings are there as they were, and nothing is left beside them.
struct ImportMoment {
    // Becomes part of the test's name, where GoogleTest takes only letters, digits and
    // underscores, and has to be unique.
    const char* name;
    // Where in the import the job is held: the trigger's event, and which of its calls.
    const char* when;
    // Counted from 1: with 2 on sub_task_table the first sub task passes and the job is held at
    // the second.
    int call;
};

// GoogleTest finds this by argument lookup and prints the name; otherwise it would show the bytes
// of the struct.
void PrintTo(const ImportMoment& moment, std::ostream* out)
{
    *out << moment.name;
}

// Takes only the parameter interface, because TestWithParam would bring in a second
// ::testing::Test beside the one from the fixture.
class ContentTransactionGoesAt : public ContentTransactionTest, public ::testing::WithParamInterface<ImportMoment> {
protected:
    MediaContentPaths paths() const { return *MediaContentPaths::of(platform.platform.folders->applicationSupport(), QStringLiteral("MR")); }
    // ASSERT needs a function returning void and leaves only this one: after a failed write the
    // test is marked failed but goes on.
    static void writeFile(const QString& path, const QByteArray& bytes)
    {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
};

TEST_P(ContentTransactionGoesAt, AStatementOfAJobAndLeavesThePreviousContentWhole)
{
    const ImportMoment& moment = GetParam();
    const QString content = paths().extractedDataPath;
    // The names are added with a plain +, so both folder paths must end in a slash.
    writeFile(content + QStringLiteral("marathi/sub_tasks/st1.mp3"), "old recording");
    const QStringList previousRecordings = content_test::folderSnapshot(content);
    const QString staging = content_archive::stagingFolderOf(content);
    writeFile(staging + QStringLiteral("marathi/sub_tasks/st1.mp3"), "new recording");
    // st1.mp3 exists in both folders and hello.mp3 only in the staged one, so going back means
    // restoring a replaced file as well as removing an added one.
    writeFile(staging + QStringLiteral("marathi/audios/hello.mp3"), "hello");
    const QStringList before = rowsOfMR();

    // The job's database object, whose connection the transaction stops as it goes.
    std::atomic<db::DatabaseConnection*> jobs {nullptr};
    // True once the job's connection has been asked to stop. The pointer is null until the first
    // job has stored it, hence the check before it is used.
    StatementPause pause(moment.call, [&jobs] { return jobs.load() && jobs.load()->stopRequested(); });
    SqliteFile(databasePath()).exec(StatementPause::createTrigger(QLatin1String(moment.when)));
    std::atomic<int> ended {-1};
    {
        auto transaction = std::make_shared<ContentTransaction>();
        transaction->onEnd([&ended](bool committed) { ended = committed ? 1 : 0; });
        // Shared by the end handler and the job below, which run at different times; the last of
        // them to go frees it.
        auto move = std::make_shared<content_archive::StagedFilesMove>(staging, content, paths().archivePath);
        transaction->onEnd([move](bool committed) {
            if (committed)
                move->keep();
            else if (const auto error = move->undo())
                ADD_FAILURE() << error->toStdString();
        });
        // As the content refresh runs them: the move, the wipe and both saves, then the commit.
        transaction->run([&jobs, move](HomeRemoteDatasource& database) {
            jobs = &database.connection();
            // A job answers true for success, while moveIn gives a value only when something went
            // wrong, hence the negation.
            return !move->moveIn(database);
        });
        auto repository = jobsIn(transaction);
        // The futures are kept but not waited for: one of these jobs is going to be held inside a
        // statement, and waiting for it here would keep the test from reaching the reset that lets
        // it go on.
        const QFuture<bool> wiped = WipeOldDataUsecase(repository).call(QStringLiteral("MR"), nullptr);
        const QFuture<bool> saved = SaveLessonDataUsecase(repository).call(QStringLiteral("MR"), lessons, nullptr);
        const QFuture<bool> savedOtherMaster = SaveOtherMasterDataUsecase(repository).call(QStringLiteral("MR"), otherMaster, nullptr);
        // Asked for behind the jobs, so it must not take effect while one of them is held: ended
        // has to be 0 afterwards, not 1.
        transaction->commit();
        ASSERT_TRUE(pause.waitUntilReached()) << "the import reaches the moment";
        // The repository was made from the same shared pointer, so it goes first; otherwise the
        // reset below might not release the last owner.
        repository.reset();
        // The program closes: the refresh's transaction goes while its job is held there.
        transaction.reset();
    }
    SqliteFile(databasePath()).exec(StatementPause::dropTrigger());

    // The trigger counts each row it fires for. Held at call 2, for example, the count must still
    // be 2, so the job ended there instead of going on to a third row.
    EXPECT_EQ(pause.calls(), moment.call) << "no row written or removed after the moment";
    EXPECT_EQ(ended, 0);
    EXPECT_EQ(rowsOfMR(), before);
    EXPECT_EQ(storage().loadReinforcementData(QStringLiteral("MR")), previousLists);
    EXPECT_EQ(content_test::folderSnapshot(content), previousRecordings) << "the recordings moved in went back";
    EXPECT_FALSE(QFileInfo::exists(staging)) << "nothing staged is left";
    EXPECT_EQ(log.lines().filter(QStringLiteral("The content transaction was dropped before its commit")).size(), 1)
        << log.lines().join(u'\n').toStdString();
    EXPECT_TRUE(log.lines().filter(QStringLiteral("SQLite Exception: ")).isEmpty()) << "a stopped row is no failed row";
}

// Covers the start and a later point of each of the three jobs. Deletes are caught before the row
// goes and inserts after it is written, so the rollback also has a new row to take back.
INSTANTIATE_TEST_SUITE_P(Moments, ContentTransactionGoesAt,
    ::testing::Values(ImportMoment {"the_first_delete_of_the_wipe", "BEFORE DELETE ON lesson_table", 1},
        ImportMoment {"a_later_delete_of_the_wipe", "BEFORE DELETE ON other_master_games_table", 1},
        ImportMoment {"the_first_lesson", "AFTER INSERT ON lesson_table", 1},
        ImportMoment {"a_sub_task_of_the_last_lesson", "AFTER INSERT ON sub_task_table", 2},
        ImportMoment {"the_first_list_of_the_reference_data", "AFTER INSERT ON other_master_characters_table", 1},
        ImportMoment {"the_last_table_of_the_reference_data",
            "AFTER INSERT ON other_master_configuration_evaluation_certificate_grade_certificate_grade_speed_table", 1}),
    [](const auto& info) { return std::string(info.param.name); });

// The program closes right after a commit, before the event loop got to the commit's continuation:
// the lists of the save still go with the rows it kept.
TEST_F(ContentTransactionTest, ACommitThatTheEventLoopNeverSawTheEndOfKeepsItsListsWithItsRows)
{
    std::atomic<int> ended {-1};
    {
        auto transaction = std::make_shared<ContentTransaction>();
        transaction->onEnd([&ended](bool committed) { ended = committed ? 1 : 0; });
        auto repository = jobsIn(transaction);
        ASSERT_TRUE(resultOf(WipeOldDataUsecase(repository).call(QStringLiteral("MR"), nullptr)));
        ASSERT_TRUE(resultOf(SaveLessonDataUsecase(repository).call(QStringLiteral("MR"), lessons, nullptr)));
        ASSERT_TRUE(resultOf(SaveOtherMasterDataUsecase(repository).call(QStringLiteral("MR"), otherMaster, nullptr)));
        // The returned future is not passed to resultOf, so the test sees the end only through the
        // atomic. The loop below polls it in steps of at least a millisecond and gives up after
        // busyMachineLimitMs of them instead of hanging.
        transaction->commit();
        // Without the event loop, as after the program's last event.
        for (int waited = 0; ended == -1 && waited < busyMachineLimitMs; ++waited)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        repository.reset();
        transaction.reset();
    }
    // Also catches the loop running out of time, as ended would not be 1 without a commit.
    ASSERT_EQ(ended, 1);
    EXPECT_EQ(rowsOfMR(), importedRows());
    // Read with no event loop run since the commit was asked for, so the lists cannot have
    // depended on a continuation delivered there.
    EXPECT_EQ(storage().loadReinforcementData(QStringLiteral("MR")).initialAudio, QStringList {QStringLiteral("fir_ek_bar.mp3")})
        << "the lists go with the rows";
}

} // namespace
