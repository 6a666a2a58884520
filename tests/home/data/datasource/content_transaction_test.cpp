#include "home/data/datasource/content_transaction.h"

#include "core/database/sqlite_file.h"
#include "home/data/content_test_support.h"
#include "home/data/datasource/local_sf_storage.h"
#include "home/data/datasource/remote_datasource.h"
#include "home/data/model/lesson_model.h"
#include "home/data/model/other_master_model.h"
#include "home/data/repo/home_repository.h"
#include "home/domain/usecase/save_lesson_data_usecase.h"
#include "home/domain/usecase/save_other_master_data_usecase.h"
#include "home/domain/usecase/wipe_old_data_usecase.h"
#include "support/fakes.h"
#include "support/seeded_course.h"

#include <gtest/gtest.h>

#include <QDir>

#include <atomic>
#include <functional>

namespace {

using namespace content_test;

class ContentTransactionTest : public ::testing::Test {
protected:
    FakePlatform platform;
    // The UI thread's database object.
    HomeRemoteDatasource database;
    LogLines log;
    const LessonModelBaseEntity lessons = lesson_model::LessonModel::decode(readFixture(QStringLiteral("content/lessons.json")));
    const OtherMasterModelBaseEntity otherMaster
        = other_master_model::OtherMasterModel::decode(readFixture(QStringLiteral("content/other_master.json")));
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

    QString databasePath() const
    {
        return QDir(platform.platform.folders->applicationSupport()).filePath(HomeRemoteDatasource::kDatabaseFileName);
    }
    LocalSfStorage storage() { return LocalSfStorage(platform.preferences, platform.secrets); }
    QStringList rowsOfMR() const { return dumpContentRows(databasePath(), QStringLiteral("MR")); }
    static QStringList importedRows()
    {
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
    ASSERT_FALSE(before.isEmpty());
    ASSERT_NE(before, importedRows());
    std::atomic<int> ended {-1};

    auto transaction = std::make_shared<ContentTransaction>();
    transaction->onEnd([&ended](bool committed) { ended = committed ? 1 : 0; });
    const auto jobs = jobsIn(transaction);
    EXPECT_TRUE(resultOf(WipeOldDataUsecase(jobs).call(QStringLiteral("MR"), nullptr)));
    EXPECT_TRUE(resultOf(SaveLessonDataUsecase(jobs).call(QStringLiteral("MR"), lessons, nullptr)));
    EXPECT_TRUE(resultOf(SaveOtherMasterDataUsecase(jobs).call(QStringLiteral("MR"), otherMaster, nullptr)));

    // Written, not yet kept: every other connection still reads the previous content.
    EXPECT_EQ(rowsOfMR(), before);
    EXPECT_EQ(storage().loadReinforcementData(QStringLiteral("MR")), previousLists);
    EXPECT_EQ(ended, -1);

    EXPECT_TRUE(resultOf(transaction->commit()));
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(rowsOfMR(), importedRows());
    EXPECT_NE(storage().loadReinforcementData(QStringLiteral("MR")), previousLists) << "the lists of the save, once committed";
    EXPECT_EQ(storage().loadReinforcementData(QStringLiteral("MR")).initialAudio, QStringList {QStringLiteral("fir_ek_bar.mp3")});

    // Over: a later job is refused at once.
    EXPECT_FALSE(resultOf(WipeOldDataUsecase(jobs).call(QStringLiteral("MR"), nullptr)));
    EXPECT_EQ(rowsOfMR(), importedRows());
}

TEST_F(ContentTransactionTest, AnythingButACommitLeavesThePreviousContent)
{
    struct Case {
        const char* name;
        // Breaks a job before the transaction starts (a trigger), or nothing.
        const char* trigger;
        bool commits;
        // What the wipe, the lesson save and the reference save report.
        QList<bool> jobs;
    };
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
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList before = rowsOfMR();
        if (c.trigger)
            SqliteFile(databasePath()).exec(QLatin1String(c.trigger));
        std::atomic<int> ended {-1};
        const qsizetype otherMasterSaves = log.lines().count(QStringLiteral("Save Other-Master Data - Isolate works"));
        {
            auto transaction = std::make_shared<ContentTransaction>();
            transaction->onEnd([&ended](bool committed) { ended = committed ? 1 : 0; });
            const auto jobs = jobsIn(transaction);
            const QList<bool> reported {resultOf(WipeOldDataUsecase(jobs).call(QStringLiteral("MR"), nullptr)),
                resultOf(SaveLessonDataUsecase(jobs).call(QStringLiteral("MR"), lessons, nullptr)),
                resultOf(SaveOtherMasterDataUsecase(jobs).call(QStringLiteral("MR"), otherMaster, nullptr))};
            EXPECT_EQ(reported, c.jobs);
            if (c.commits) {
                EXPECT_FALSE(resultOf(transaction->commit()));
            }
        }
        EXPECT_EQ(ended, 0);
        EXPECT_EQ(rowsOfMR(), before);
        EXPECT_EQ(storage().loadReinforcementData(QStringLiteral("MR")), previousLists);
        if (!c.jobs.first()) {
            EXPECT_EQ(log.lines().count(QStringLiteral("Save Other-Master Data - Isolate works")), otherMasterSaves)
                << "after a failure the later jobs do not run";
        }
        if (c.trigger)
            SqliteFile(databasePath()).exec(QStringLiteral("DROP TRIGGER injected_failure"));
    }
}

} // namespace
