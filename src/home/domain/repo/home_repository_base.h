#pragma once

#include "core/database/tables/lesson_table.h"
#include "core/database/tables/other_master_configuration_table.h"
#include "core/database/tables/other_master_games_difficulty_type_table.h"
#include "core/database/tables/other_master_games_game_instruction_table.h"
#include "core/database/tables/other_master_games_levels_steps_table.h"
#include "core/database/tables/other_master_games_levels_table.h"
#include "core/database/tables/other_master_games_table.h"
#include "core/database/tables/other_master_key_strokes_table.h"
#include "core/database/tables/sub_lesson_table.h"
#include "core/database/tables/sub_task_table.h"
#include "core/database/tables/task_table.h"
#include "core/database/tables/user_progress_table.h"
#include "core/database/tables/user_table.h"
#include "core/util/enum_values.h"
#include "home/data/datasource/progress_port.h"
#include "home/domain/entity/content_body.h"
#include "home/domain/entity/lesson_model_base_entity.h"
#include "home/domain/entity/other_master_model_base_entity.h"
#include "home/domain/entity/progress_saving.h"

#include <QFuture>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

// Every data operation the screens and services use, one method each. The repository only
// passes the call on: no check, conversion, caching or error handling of its own, so a failure
// of the data source reaches the caller unchanged.
class StopRequest;

class HomeRepositoryBase {
public:
    virtual ~HomeRepositoryBase() = default;

    // ---- local data ----
    // The local database (synchronous: the reads are small) and the preferences.

    // Lesson tree.
    virtual QList<SubLessonTableData> getSubLessonsDetailsById(const QString& courseLanguage, const QString& lessonId) = 0;
    virtual QList<SubLessonTableData> getSubLessonsDetailsOfHelpByLessonTypeId(const QString& courseLanguage,
        const QString& lessonTypeId) = 0;
    virtual QList<TaskTableData> getListOfTaskFromLocalDb(const QString& subLessonId) = 0;
    virtual QList<SubTaskTableData> getListOfSubTaskFromLocalDb(const QString& taskId) = 0;
    virtual QList<LessonTableData> fetchLessonDataFromLocalDb(const QString& courseLanguage, LessonListCategory category) = 0;
    virtual bool fetchListOfLessonTypeObject(const QString& courseLanguage) = 0;
    virtual void fetchExpectedInputTypeWithItsId(const QString& courseLanguage) = 0;
    virtual std::optional<UserTableData> fetchUserDetails(qint64 userId) = 0;

    // Progress store.
    virtual ProgressSaving saveUserProgressOnLocalDb(const UserProgressTableCompanion& event) = 0;
    virtual std::optional<SubLessonTableData> fetchLessonProgressFromDB(const QString& lessonId) = 0;
    virtual QList<UserProgressTableData> fetchCurrentSublessonProgress() = 0;
    virtual std::optional<UserProgressTableData> fetchLatestCompletion(const QString& lessonId, const QString& subLessonId) = 0;
    // Moves every progress row into the pending progress of a learner and empties the table.
    virtual int setAsideProgress(std::optional<qint64> userId) = 0;
    // The same for a learner not known any more: the next login takes the rows as its own.
    virtual int setAsideProgressForNextLogin() = 0;

    // Preferences.
    virtual bool createSession(const QJsonObject& loginBody) = 0;
    virtual void changeCourseLanguage(const QString& courseLanguage) = 0;
    virtual void setDubiousKeys(int backslashKeyRow, int deleteKeyRow) = 0;

    // Settings, messages and sounds into the shared state.
    virtual void fetchIdleScenarioData(const QString& courseLanguage) = 0;
    virtual void fetchFeedbackMessageAndReinforcementData(const QString& courseLanguage) = 0;
    virtual void fetchEvaluationData(const QString& courseLanguage) = 0;
    virtual void fetchCharacterObjectFromLocalDb(const QString& courseLanguage) = 0;
    virtual void fetchDubiousKeyDataFromLocalDb(const QString& courseLanguage) = 0;
    virtual void fetchAudioFromDatabase(const QString& courseLanguage) = 0;
    virtual void fetchSideAudioFromDatabase(const QString& courseLanguage) = 0;
    virtual void fetchSoundConfigurationTableData() = 0;
    virtual QString fetchAppStartingTune(const QString& courseLanguage) = 0;
    virtual std::optional<OtherMasterConfigurationTableData> fetchConfigData(const QString& courseLanguage) = 0;
    virtual QList<OtherMasterKeyStrokesTableData> fetchKeyStrokesData(const QString& courseLanguage) = 0;

    // Games.
    virtual QList<OtherMasterGamesTableData> fetchGamesDetails(const QString& lessonNumber) = 0;
    virtual QList<OtherMasterGamesDifficultyTypeTableData> fetchGameDifficultyDetails(const QString& gameId) = 0;
    virtual QList<OtherMasterGamesLevelsTableData> fetchGameLevelData(const QString& gameId) = 0;
    virtual QList<OtherMasterGamesLevelsStepsTableData> fetchGameLevelStepsById(const QString& levelId) = 0;
    virtual QList<OtherMasterGamesGameInstructionTableData> fetchGameInstructionsById(const QString& gameId) = 0;
    // ---- end of local data ----

    // ---- background jobs ----
    // Each runs on a worker of its own (see RemoteIsolateDatasource); the future gives its flag.
    virtual QFuture<bool> wipeAllDataFromLocalDatabase(const QString& courseLanguage, std::shared_ptr<ProgressPort> port) = 0;
    // A save takes the parsed entities, or the body as it came (read while it is written).
    virtual QFuture<bool> saveLessonDataInLocalDb(
        const QString& courseLanguage, LessonModelBaseEntity lessonModel, std::shared_ptr<ProgressPort> port) = 0;
    virtual QFuture<bool> saveLessonDataInLocalDb(
        const QString& courseLanguage, LessonContentBody body, std::shared_ptr<ProgressPort> port) = 0;
    virtual QFuture<bool> saveOtherMasterDataInLocalDb(
        const QString& courseLanguage, OtherMasterModelBaseEntity otherMaster, std::shared_ptr<ProgressPort> port) = 0;
    virtual QFuture<bool> saveOtherMasterDataInLocalDb(
        const QString& courseLanguage, OtherMasterContentBody body, std::shared_ptr<ProgressPort> port) = 0;
    // Ends at its next step, with false, once the stop (if any) is requested.
    virtual QFuture<bool> extractMediaContent(
        const QString& extractedDataPath, const QString& zipFilePath, std::shared_ptr<StopRequest> stop) = 0;
    // Expected input type id to name, for Constants::addExpectedInputTypes in the UI thread; none
    // once the stop (if any) is requested.
    virtual QFuture<QHash<QString, QString>> readExpectedInputTypes(
        const QString& courseLanguage, std::shared_ptr<StopRequest> stop) = 0;
    // ---- end of background jobs ----
};
