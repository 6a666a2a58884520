/*
 * Calls the local use cases one after another against a seeded course database and checks that the
 * matching operation's result comes out. Results arrive by three roads: as a return value, in the
 * shared lists of Constants, or in the stored preferences, which the tests read through a storage
 * object of their own. The first test is a table whose cases share one repository and run in
 * order, so a case that changes stored state has to leave what later cases need. The other tests
 * cover failures passing through, two repositories over one data source, and who keeps the
 * repository alive.
 */
#include "core/util/constant.h"
#include "home/data/datasource/local_sf_storage.h"
#include "home/data/repo/home_repository.h"
#include "home/domain/usecase/change_course_language_use_case.h"
#include "home/domain/usecase/create_session_usecase.h"
#include "home/domain/usecase/fetch_app_starting_tune_usecase.h"
#include "home/domain/usecase/fetch_audio_from_database_usecase.h"
#include "home/domain/usecase/fetch_characters_objects_from_database_usecase.h"
#include "home/domain/usecase/fetch_config_data_usecase.h"
#include "home/domain/usecase/fetch_current_sublesson_progress_usecase.h"
#include "home/domain/usecase/fetch_dubious_key_data_usecase.h"
#include "home/domain/usecase/fetch_evaluation_data_usecase.h"
#include "home/domain/usecase/fetch_expected_input_type_usecase.h"
#include "home/domain/usecase/fetch_feedback_msg_and_reinforcement_data_usecase.h"
#include "home/domain/usecase/fetch_game_details_use_case.h"
#include "home/domain/usecase/fetch_game_difficulty_details_use_case.h"
#include "home/domain/usecase/fetch_game_instructions_details_use_case.h"
#include "home/domain/usecase/fetch_game_level_details_use_case.h"
#include "home/domain/usecase/fetch_game_level_steps_details_use_case.h"
#include "home/domain/usecase/fetch_idle_scenario_data_usecase.h"
#include "home/domain/usecase/fetch_key_strokes_data_usecase.h"
#include "home/domain/usecase/fetch_lesson_data_from_local_db_usecase.h"
#include "home/domain/usecase/fetch_lesson_progress_usecase.h"
#include "home/domain/usecase/fetch_list_of_lesson_type_object_usecase.h"
#include "home/domain/usecase/fetch_list_of_sub_task_usecase.h"
#include "home/domain/usecase/fetch_list_of_task_usecase.h"
#include "home/domain/usecase/fetch_side_audio_usecase.h"
#include "home/domain/usecase/fetch_sound_configuration_table_data_usecase.h"
#include "home/domain/usecase/fetch_sub_lesson_list_of_help_lesson_usecase.h"
#include "home/domain/usecase/fetch_sub_lesson_list_usecase.h"
#include "home/domain/usecase/fetch_user_by_id_from_local_use_case.h"
#include "home/domain/usecase/save_user_progress_in_db_usecase.h"
#include "home/domain/usecase/set_dubious_keys_on_local_use_case.h"
#include "support/seeded_course.h"

#include <gtest/gtest.h>

#include <QJsonDocument>

#include <functional>

namespace {

// Adds to the seeded course what a use case needs. The repository is a member rather than a local
// of the tests so that a test can replace it once the database behind it has changed, as the
// failure test does.
class LocalUsecaseTest : public SeededCourseTest {
protected:
    // As the program builds them: one repository around the database object, shared by its use cases.
    std::shared_ptr<HomeRepositoryBase> repository = std::make_shared<HomeRepository>(db());
    // Built over the same preferences and secrets as the platform in local, so a value that a use
    // case stored can be read back here without passing through the repository under test.
    LocalSfStorage storage {local.platform.preferences, local.platform.secrets};
};

// Makes the progress row of a learner who has begun lesson 101 and scored nothing yet. Only the
// sub-lesson varies, because that is the value the tests look for when they ask where to resume.
UserProgressTableCompanion startOf(const QString& subLessonId)
{
    // A fixed instant keeps the row the same on every run. Both update times get it, so neither
    // the server's nor the local one is the newer.
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::LocalTime);
    return UserProgressTableCompanion {
        .lesson_id = QStringLiteral("101"),
        .lesson_name = QStringLiteral("Keys"),
        .language = QStringLiteral("mr"),
        .status = QStringLiteral("in_progress"),
        .sublesson_id = subLessonId,
        .lesson_completed = 0,
        .last_update_at_server = std::optional<QDateTime>(now),
        .last_update_at_local = std::optional<QDateTime>(now),
        .speed = 0.0,
        .accuracy = 0.0,
        .score = 0.0,
    };
}

} // namespace

// Each use case reaches its own operation with its arguments in order.
TEST_F(LocalUsecaseTest, EveryUseCaseReachesItsOperation)
{
    // The lambdas below capture this by reference, which is sound because they run before the test
    // body ends.
    const QString mr = QStringLiteral("MR");
    // The use cases differ in arguments and results, so a case carries a whole call with its
    // checks instead of an input and an expected value.
    struct Case {
        const char* name;
        std::function<void()> run;
    };
    // The order of the cases matters: they share the database, the preferences and the lists of
    // Constants. The progress case, for example, expects a single progress row in the table, so a
    // case before it must not save another.
    const Case cases[] = {
        {"FetchSubLessonListUsecase", [&] {
             EXPECT_EQ(serverIdsOf(FetchSubLessonListUsecase(repository).call(mr, QStringLiteral("102"))),
                 (QStringList {"1021", "1022"}));
         }},
        // The course language first, the lesson type id second.
        {"FetchSubLessonListOfHelpLessonUsecase", [&] {
             // Both arguments are strings, so the compiler would accept them swapped; the lookup
             // would then ask for a course language named 205 and the expected row would not come
             // back.
             EXPECT_EQ(serverIdsOf(FetchSubLessonListOfHelpLessonUsecase(repository).call(mr, QStringLiteral("205"))),
                 QStringList {"1041"});
         }},
        {"FetchListOfTaskUsecase", [&] {
             EXPECT_EQ(serverIdsOf(FetchListOfTaskUsecase(repository).call(QStringLiteral("1011"))),
                 (QStringList {"3011", "3012"}));
         }},
        {"FetchListOfSubTaskUsecase", [&] {
             EXPECT_EQ(serverIdsOf(FetchListOfSubTaskUsecase(repository).call(QStringLiteral("3011"))),
                 (QStringList {"4011", "4012"}));
         }},
        {"FetchLessonDataFromLocalDbUsecase", [&] {
             // The exact list matters as much as its members: a lesson of another category that
             // slipped in would make the comparison fail.
             EXPECT_EQ(serverIdsOf(FetchLessonDataFromLocalDbUsecase(repository).call(mr, LessonListCategory::practice)),
                 (QStringList {"101", "104"}));
         }},
        {"FetchListOfLessonTypeObjectUsecase", [&] {
             // The returned flag only tells that the load worked. The rows themselves land in
             // Constants, so they are checked there on the next line.
             EXPECT_TRUE(FetchListOfLessonTypeObjectUsecase(repository).call(mr));
             // The list is compared in order, and 206 stands before 205: the rows do not come
             // sorted by server id, and a change that sorted them so would fail here.
             EXPECT_EQ(serverIdsOf(Constants::listOfLessonType), (QStringList {"201", "202", "203", "204", "206", "205"}));
         }},
        {"FetchExpectedInputTypeUsecase", [&] {
             FetchExpectedInputTypeUsecase(repository).call(mr);
             EXPECT_EQ(Constants::expectedInputTypeWithIdMap.value(QStringLiteral("502")), QStringLiteral("LessonTypeName.ATLEAST_OF"));
         }},
        {"FetchUserByIdFromLocalUseCase", [&] { EXPECT_FALSE(FetchUserByIdFromLocalUseCase(repository).call(1).has_value()); }},
        {"SaveUserProgressInDbUsecase and FetchLessonProgressUsecase", [&] {
             // The save has to come first, since the two fetches below read the row it writes. The
             // returned value tells that the row went into the table.
             EXPECT_EQ(SaveUserProgressInDbUsecase(repository).call(startOf(QStringLiteral("1013"))), ProgressSaving::inTable);
             const auto resume = FetchLessonProgressUsecase(repository).call(QStringLiteral("101"));
             // An ASSERT inside a lambda leaves that lambda only. It keeps the next line from
             // reading an empty optional, and the loop still goes on with the next case.
             ASSERT_TRUE(resume.has_value());
             EXPECT_EQ(resume->serverId, QStringLiteral("1013"));
             // Takes no lesson id, unlike the fetch above, so the single row also shows that
             // nothing else had been saved before this case.
             const auto rows = FetchCurrentSublessonProgressUsecase(repository).call();
             ASSERT_EQ(rows.size(), 1);
             EXPECT_EQ(rows.first().sublesson_id, QStringLiteral("1013"));
         }},
        {"CreateSessionUsecase", [&] {
             // The user sits two levels down, under data and then user. The id 42 is a JSON number
             // here and is read back below as a 64-bit integer.
             const QJsonObject body = QJsonDocument::fromJson(R"({"data": {"user": {"id": 42, "name": "Asha"}}})").object();
             EXPECT_TRUE(CreateSessionUsecase(repository).call(body));
             EXPECT_EQ(storage.fetchCurrentActiveUserId(), std::optional<qint64>(42));
         }},
        {"ChangeCourseLanguageUseCase", [&] {
             // HI differs from the MR in use so far, so reading it back proves that the call
             // changed the stored value.
             ChangeCourseLanguageUseCase(repository).call(QStringLiteral("HI"));
             EXPECT_EQ(storage.getCurrentCourseLanguage(), QStringLiteral("HI"));
             // Puts the stored language back. FetchGameDetailsUseCase further down takes no
             // language argument and depends on the stored one, so leaving HI here would change
             // what that case finds.
             local.setCourseLanguage(mr);
         }},
        // The Backslash key's row first, the Delete key's second.
        {"SetDubiousKeysOnLocalUseCase", [&] {
             // Two different numbers, so that swapped arguments would show: 3 has to come back as
             // the Backslash row and 5 as the Delete row.
             SetDubiousKeysOnLocalUseCase(repository).call(3, 5);
             EXPECT_EQ(storage.getBackSlashKeyRowPosition(), std::optional<int>(3));
             EXPECT_EQ(storage.getDeleteKeyRowPosition(), std::optional<int>(5));
         }},
        {"FetchIdleScenarioDataUsecase", [&] {
             // The interval is read from Constants afterwards, not from the call. The same holds
             // for the reinforcement count, the score slab and the character rows in the cases
             // that follow.
             FetchIdleScenarioDataUsecase(repository).call(mr);
             EXPECT_EQ(Constants::idleScenarioInterval, 45);
         }},
        {"FetchFeedbackMsgAndReinforcementDataUsecase", [&] {
             FetchFeedbackMsgAndReinforcementDataUsecase(repository).call(mr);
             EXPECT_EQ(Constants::reinforcementCount, 3);
         }},
        {"FetchEvaluationDataUsecase", [&] {
             FetchEvaluationDataUsecase(repository).call(mr);
             EXPECT_EQ(Constants::goodScoreSlab, 80);
         }},
        {"FetchCharactersObjectsFromDatabaseUsecase", [&] {
             FetchCharactersObjectsFromDatabaseUsecase(repository).call(mr);
             EXPECT_EQ(serverIdsOf(Constants::otherMasterCharactersTableData), (QStringList {"751", "752", "753"}));
         }},
        {"FetchDubiousKeyDataUsecase", [&] {
             FetchDubiousKeyDataUsecase(repository).call(mr);
             EXPECT_EQ(Constants::dubiousKeyBackslashInstructionAudio, (QStringList {"bs1.mp3", "both.mp3"}));
         }},
        {"FetchConfigDataUsecase", [&] { EXPECT_EQ(FetchConfigDataUsecase(repository).call(mr)->serverId, QStringLiteral("702")); }},
        {"FetchKeyStrokesDataUsecase", [&] {
             EXPECT_EQ(serverIdsOf(FetchKeyStrokesDataUsecase(repository).call(mr)), (QStringList {"771", "772"}));
         }},
        {"FetchAudioFromDatabaseUsecase", [&] {
             FetchAudioFromDatabaseUsecase(repository).call(mr);
             EXPECT_EQ(Constants::listOfMasterTestMessage, QStringList {"Master test done"});
         }},
        {"FetchSideAudioUsecase", [&] {
             FetchSideAudioUsecase(repository).call(mr);
             EXPECT_EQ(Constants::userSignsUpSound, QStringLiteral("signup.mp3"));
         }},
        {"FetchAppStartingTuneUsecase", [&] { EXPECT_EQ(FetchAppStartingTuneUsecase(repository).call(mr), QStringLiteral("tune.mp3")); }},
        {"FetchSoundConfigurationTableDataUsecase", [&] {
             // Called without a course language, unlike its neighbours, and checked by the number
             // of rows alone.
             FetchSoundConfigurationTableDataUsecase(repository).call();
             EXPECT_EQ(Constants::otherMasterSoundConfigurationTableData.size(), 10);
         }},
        {"FetchGameDetailsUseCase", [&] {
             // The argument is not a language. The language comes from the preferences, and the
             // failure test below shows what this same call does when none is stored.
             EXPECT_EQ(serverIdsOf(FetchGameDetailsUseCase(repository).call(QStringLiteral("3"))), (QStringList {"851", "852"}));
         }},
        {"FetchGameDifficultyDetailsUseCase", [&] {
             EXPECT_EQ(serverIdsOf(FetchGameDifficultyDetailsUseCase(repository).call(QStringLiteral("g2"))), QStringList {"862"});
         }},
        {"FetchGameInstructionsDetailsUseCase", [&] {
             // The expected ids run downwards, 873 to 871, so the comparison also holds the order
             // in which the instructions are given out, not just their presence.
             EXPECT_EQ(serverIdsOf(FetchGameInstructionsDetailsUseCase(repository).call(QStringLiteral("g1"))),
                 (QStringList {"873", "872", "871"}));
         }},
        {"FetchGameLevelDetailsUseCase", [&] {
             EXPECT_EQ(serverIdsOf(FetchGameLevelDetailsUseCase(repository).call(QStringLiteral("g2"))), QStringList {"883"});
         }},
        {"FetchGameLevelStepsDetailsUseCase", [&] {
             // Here too the order is not that of the ids: 892 and 893 come before 891.
             EXPECT_EQ(serverIdsOf(FetchGameLevelStepsDetailsUseCase(repository).call(QStringLiteral("881"))),
                 (QStringList {"892", "893", "891"}));
         }},
    };
    for (const Case& c : cases) {
        // Checks made in a shared loop are hard to tell apart, so the trace adds the use case's
        // name to whatever fails inside run().
        SCOPED_TRACE(c.name);
        c.run();
    }
}

// Provokes two failures of different kinds, a language that is not stored and a database that
// cannot be opened, and expects the data layer's own exception type from the use case. A use case
// that wrapped or swallowed the exception would fail here.
TEST_F(LocalUsecaseTest, AFailureReachesTheCallerUnchanged)
{
    // The seeded course starts with a stored language, since the same call succeeds in the test
    // above, so it has to be taken away first.
    local.clearCourseLanguage();
    try {
        FetchGameDetailsUseCase(repository).call(QStringLiteral("3"));
        // Reached only if the call returned normally. Without this line a use case that swallowed
        // the failure would pass, because the checks sit in the catch block.
        FAIL() << "no failure";
    } catch (const db::DatabaseException& error) {
        // The text names the operation as well as the cause, and it arrives word for word.
        EXPECT_EQ(error.message(), QStringLiteral("fetchGamesDetails: no course language is stored"));
    }
    // A new data source (the old one is gone with the file), so a new repository around it.
    local.breakDatabaseFile();
    // Replaces the fixture's repository, so the use case on the next line meets the broken file
    // and not the data source that was open before.
    repository = std::make_shared<HomeRepository>(db());
    EXPECT_THROW(FetchSubLessonListUsecase(repository).call(QStringLiteral("MR"), QStringLiteral("101")), db::OpeningFailedException);
}

// Writes through one repository and reads through another over the same database object. A
// repository that kept rows of its own instead of asking the data source would not find the new
// one.
TEST_F(LocalUsecaseTest, TwoRepositoriesOverTheSharedDataSourceSeeTheSameRows)
{
    const auto other = std::make_shared<HomeRepository>(db());
    // An ASSERT, because the lookup below has nothing to find if the row did not reach the table.
    ASSERT_EQ(SaveUserProgressInDbUsecase(repository).call(startOf(QStringLiteral("1012"))), ProgressSaving::inTable);
    const auto resume = FetchLessonProgressUsecase(other).call(QStringLiteral("101"));
    ASSERT_TRUE(resume.has_value());
    EXPECT_EQ(resume->serverId, QStringLiteral("1012"));
}

// A use case refuses an empty repository pointer when it is constructed, so the mistake shows
// where the object is made and not at its first call.
TEST_F(LocalUsecaseTest, AUseCaseNeedsARepository)
{
    EXPECT_THROW(FetchListOfTaskUsecase(nullptr), std::invalid_argument);
    // A repository given by value is kept by the use case.
    const FetchListOfTaskUsecase fetchTasks {HomeRepository(db())};
    // The temporary repository of the line above is gone by now, so this call works only because
    // the use case holds a repository of its own.
    EXPECT_EQ(serverIdsOf(fetchTasks.call(QStringLiteral("1011"))), (QStringList {"3011", "3012"}));
}
