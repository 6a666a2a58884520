// The repository's local operations: the database through the data source, the preferences
// through a new LocalSfStorage per call.

#include "home/data/repo/home_repository.h"

#include "home/data/datasource/local_sf_storage.h"
#include "home/data/datasource/remote_datasource.h"

QList<SubLessonTableData> HomeRepository::getSubLessonsDetailsById(const QString& courseLanguage, const QString& lessonId)
{
    // An empty result list comes back as it is; nothing here tells "no such lesson" from "a lesson
    // without sub-lessons".
    return datasource_.getSubLessonsDetailsById(courseLanguage, lessonId);
}

QList<SubLessonTableData> HomeRepository::getSubLessonsDetailsOfHelpByLessonTypeId(const QString& courseLanguage,
    const QString& lessonTypeId)
{
    // The data source's name for this drops "LessonType", but the id passed is still that of a
    // lesson type.
    return datasource_.getSubLessonsDetailsOfHelpById(courseLanguage, lessonTypeId);
}

QList<TaskTableData> HomeRepository::getListOfTaskFromLocalDb(const QString& subLessonId)
{
    return datasource_.getListOfTaskFromLocalDb(subLessonId);
}

QList<SubTaskTableData> HomeRepository::getListOfSubTaskFromLocalDb(const QString& taskId)
{
    return datasource_.getListOfSubTaskFromLocalDb(taskId);
}

QList<LessonTableData> HomeRepository::fetchLessonDataFromLocalDb(const QString& courseLanguage, LessonListCategory category)
{
    // The category is not interpreted here; choosing and filtering the lessons is left to the data
    // source.
    return datasource_.fetchLessonDataFromLocalDb(courseLanguage, category);
}

bool HomeRepository::fetchListOfLessonTypeObject(const QString& courseLanguage)
{
    // The bool is the data source's own answer, so a caller that ignores it gets no other sign
    // from this method.
    return datasource_.fetchListOfLessonTypeObject(courseLanguage);
}

void HomeRepository::fetchExpectedInputTypeWithItsId(const QString& courseLanguage)
{
    datasource_.fetchExpectedInputTypeWithItsId(courseLanguage);
}

std::optional<UserTableData> HomeRepository::fetchUserDetails(qint64 userId)
{
    return datasource_.fetchUserDetails(userId);
}

ProgressSaving HomeRepository::saveUserProgressOnLocalDb(const UserProgressTableCompanion& event)
{
    // The ProgressSaving value goes back unread: nothing is retried or reported here, so acting on
    // it is up to the caller.
    return datasource_.fillUserProgressTable(event);
}

std::optional<SubLessonTableData> HomeRepository::fetchLessonProgressFromDB(const QString& lessonId)
{
    // Despite the name, the row is a sub-lesson and not a progress record; the optional has to be
    // tested before use.
    return datasource_.fetchLessonProgressFromDB(lessonId);
}

QList<UserProgressTableData> HomeRepository::fetchCurrentSublessonProgress()
{
    // No user id is passed, so the data source settles whose progress is read.
    return datasource_.getProgressOfCurrentUser();
}

std::optional<UserProgressTableData> HomeRepository::fetchLatestCompletion(
    const QString& lessonId, const QString& subLessonId)
{
    // Both ids are QString: the lesson's goes first, and the compiler would not notice a swap.
    return datasource_.latestCompletionOf(lessonId, subLessonId);
}

int HomeRepository::setAsideProgress(std::optional<qint64> userId)
{
    // The int is passed back unchanged, as in the next method, which takes no user at all.
    return datasource_.setAsideProgress(userId);
}

int HomeRepository::setAsideProgressForNextLogin()
{
    return datasource_.setAsideProgressForNextLogin();
}

bool HomeRepository::createSession(const QJsonObject& loginBody)
{
    // The temporary storage object is gone when the statement ends, so nothing can be carried to a
    // later call in the object itself.
    return LocalSfStorage().createUserSession(loginBody);
}

void HomeRepository::changeCourseLanguage(const QString& courseLanguage)
{
    // Changes the preference alone. The data source is not told, so data for the new language has
    // to be asked for by separate fetch calls that name it.
    LocalSfStorage().changeCourseLanguage(courseLanguage);
}

void HomeRepository::setDubiousKeys(int backslashKeyRow, int deleteKeyRow)
{
    // Two ints in a row: the backslash key's row first, then the delete key's.
    LocalSfStorage().setDubiousKeys(backslashKeyRow, deleteKeyRow);
}

void HomeRepository::fetchIdleScenarioData(const QString& courseLanguage)
{
    // This and the other void fetches below keep nothing in the repository; each call goes to the
    // data source again, even for a language fetched before.
    datasource_.fetchIdleScenarioData(courseLanguage);
}

void HomeRepository::fetchFeedbackMessageAndReinforcementData(const QString& courseLanguage)
{
    datasource_.fetchFeedbackMessageAndReinforcementData(courseLanguage);
}

void HomeRepository::fetchEvaluationData(const QString& courseLanguage)
{
    datasource_.fetchEvaluationData(courseLanguage);
}

void HomeRepository::fetchCharacterObjectFromLocalDb(const QString& courseLanguage)
{
    // The data source spells this one differently: "Characters" and "LocalDatabase".
    datasource_.fetchCharactersObjectFromLocalDatabase(courseLanguage);
}

void HomeRepository::fetchDubiousKeyDataFromLocalDb(const QString& courseLanguage)
{
    datasource_.fetchDubiousKeyDataFromLocalDb(courseLanguage);
}

void HomeRepository::fetchAudioFromDatabase(const QString& courseLanguage)
{
    datasource_.fetchAudioFromDatabase(courseLanguage);
}

void HomeRepository::fetchSideAudioFromDatabase(const QString& courseLanguage)
{
    datasource_.fetchSideAudioFromDatabase(courseLanguage);
}

void HomeRepository::fetchSoundConfigurationTableData()
{
    datasource_.fetchSoundConfigurationTableData();
}

QString HomeRepository::fetchAppStartingTune(const QString& courseLanguage)
{
    return datasource_.fetchAppStartingTune(courseLanguage);
}

std::optional<OtherMasterConfigurationTableData> HomeRepository::fetchConfigData(const QString& courseLanguage)
{
    // At most one configuration row per call, hence the optional, where the key strokes below come
    // as a list.
    return datasource_.fetchConfigData(courseLanguage);
}

QList<OtherMasterKeyStrokesTableData> HomeRepository::fetchKeyStrokesData(const QString& courseLanguage)
{
    return datasource_.fetchKeyStrokesData(courseLanguage);
}

QList<OtherMasterGamesTableData> HomeRepository::fetchGamesDetails(const QString& lessonNumber)
{
    // Looks up by the lesson's number, which is a separate value from its id. Both can be written
    // as text, so passing the id would compile and ask for a different lesson.
    return datasource_.fetchGamesDetails(lessonNumber);
}

QList<OtherMasterGamesDifficultyTypeTableData> HomeRepository::fetchGameDifficultyDetails(const QString& gameId)
{
    return datasource_.fetchGameDifficultyDetails(gameId);
}

QList<OtherMasterGamesLevelsTableData> HomeRepository::fetchGameLevelData(const QString& gameId)
{
    return datasource_.fetchGameLevelData(gameId);
}

QList<OtherMasterGamesLevelsStepsTableData> HomeRepository::fetchGameLevelStepsById(const QString& levelId)
{
    // Needs a level's id, while the methods before and after it take a game's id.
    return datasource_.fetchGameLevelStepsById(levelId);
}

QList<OtherMasterGamesGameInstructionTableData> HomeRepository::fetchGameInstructionsById(const QString& gameId)
{
    return datasource_.fetchGameInstructionsById(gameId);
}
