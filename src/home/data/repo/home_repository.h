/*
 * Puts three kinds of work behind the one interface HomeRepositoryBase: calls into the data
 * source, changes to the stored preferences, and background jobs. The first two give their result,
 * if there is one, as a plain return value, while a job answers through a QFuture. A job also
 * takes a ProgressPort or a StopRequest that the caller shares with it. The data source is
 * borrowed, so it must outlive the repository and its copies, which all refer to the same one.
 */
#pragma once

#include "home/data/datasource/remote_isolate_datasource.h"
#include "home/domain/repo/home_repository_base.h"

// Enough for the reference kept here; a file that calls the data source's methods has to include
// its header, as home_repository_local.cpp does.
class HomeRemoteDatasource;

// The repository over one data source (in practice the UI thread's database object, made once by
// the program's services) and its background jobs. Holds nothing else, so any number may exist at
// once. Each method passes its arguments on to the data source, to a new LocalSfStorage or to a
// background job, and returns what that returns.
class HomeRepository final : public HomeRepositoryBase {
public:
    // Leaves jobs_ default-constructed; explicit keeps a data source from turning silently into a
    // repository.
    explicit HomeRepository(HomeRemoteDatasource& datasource)
        : datasource_(datasource)
    {
    }
    // Its wipe and saves run in the jobs' transaction (see RemoteIsolateDatasource).
    HomeRepository(HomeRemoteDatasource& datasource, RemoteIsolateDatasource jobs)
        : datasource_(datasource)
        , jobs_(std::move(jobs))
    {
    }

    // Gives out a modifiable data source even from a const repository, because constness does not
    // reach through the reference member.
    HomeRemoteDatasource& datasource() const { return datasource_; }

    // ---- local data ---- (home_repository_local.cpp)
    QList<SubLessonTableData> getSubLessonsDetailsById(const QString& courseLanguage, const QString& lessonId) override;
    // Takes a lesson type's id where the method above takes a lesson's id; both are QString, so a
    // mix-up compiles.
    QList<SubLessonTableData> getSubLessonsDetailsOfHelpByLessonTypeId(const QString& courseLanguage,
        const QString& lessonTypeId) override;
    QList<TaskTableData> getListOfTaskFromLocalDb(const QString& subLessonId) override;
    QList<SubTaskTableData> getListOfSubTaskFromLocalDb(const QString& taskId) override;
    QList<LessonTableData> fetchLessonDataFromLocalDb(const QString& courseLanguage, LessonListCategory category) override;
    bool fetchListOfLessonTypeObject(const QString& courseLanguage) override;
    // Returns nothing, unlike readExpectedInputTypes below, which delivers a hash through its
    // future.
    void fetchExpectedInputTypeWithItsId(const QString& courseLanguage) override;
    std::optional<UserTableData> fetchUserDetails(qint64 userId) override;

    ProgressSaving saveUserProgressOnLocalDb(const UserProgressTableCompanion& event) override;
    std::optional<SubLessonTableData> fetchLessonProgressFromDB(const QString& lessonId) override;
    QList<UserProgressTableData> fetchCurrentSublessonProgress() override;
    std::optional<UserProgressTableData> fetchLatestCompletion(const QString& lessonId, const QString& subLessonId) override;
    // An empty userId is passed on as empty; no user is filled in for it here.
    int setAsideProgress(std::optional<qint64> userId) override;
    int setAsideProgressForNextLogin() override;

    // This and the next two methods go to the preferences and do not touch the data source.
    bool createSession(const QJsonObject& loginBody) override;
    void changeCourseLanguage(const QString& courseLanguage) override;
    void setDubiousKeys(int backslashKeyRow, int deleteKeyRow) override;

    void fetchIdleScenarioData(const QString& courseLanguage) override;
    void fetchFeedbackMessageAndReinforcementData(const QString& courseLanguage) override;
    void fetchEvaluationData(const QString& courseLanguage) override;
    void fetchCharacterObjectFromLocalDb(const QString& courseLanguage) override;
    void fetchDubiousKeyDataFromLocalDb(const QString& courseLanguage) override;
    void fetchAudioFromDatabase(const QString& courseLanguage) override;
    void fetchSideAudioFromDatabase(const QString& courseLanguage) override;
    // The one fetch in this group without a course language.
    void fetchSoundConfigurationTableData() override;
    QString fetchAppStartingTune(const QString& courseLanguage) override;
    std::optional<OtherMasterConfigurationTableData> fetchConfigData(const QString& courseLanguage) override;
    QList<OtherMasterKeyStrokesTableData> fetchKeyStrokesData(const QString& courseLanguage) override;

    // The keys narrow from here on: a lesson number for the games, a game id for difficulties,
    // levels and instructions, a level id for the steps.
    QList<OtherMasterGamesTableData> fetchGamesDetails(const QString& lessonNumber) override;
    QList<OtherMasterGamesDifficultyTypeTableData> fetchGameDifficultyDetails(const QString& gameId) override;
    QList<OtherMasterGamesLevelsTableData> fetchGameLevelData(const QString& gameId) override;
    QList<OtherMasterGamesLevelsStepsTableData> fetchGameLevelStepsById(const QString& levelId) override;
    QList<OtherMasterGamesGameInstructionTableData> fetchGameInstructionsById(const QString& gameId) override;
    // ---- end of local data ----

    // ---- background jobs ---- (home_repository_jobs.cpp)
    QFuture<bool> wipeAllDataFromLocalDatabase(const QString& courseLanguage, std::shared_ptr<ProgressPort> port) override;
    // The overloads differ only in the payload: a parsed tree here, unparsed JSON text in the
    // next. The argument's type picks one, so a bare {} would fit both and not compile.
    QFuture<bool> saveLessonDataInLocalDb(
        const QString& courseLanguage, LessonModelBaseEntity lessonModel, std::shared_ptr<ProgressPort> port) override;
    QFuture<bool> saveLessonDataInLocalDb(
        const QString& courseLanguage, LessonContentBody body, std::shared_ptr<ProgressPort> port) override;
    QFuture<bool> saveOtherMasterDataInLocalDb(
        const QString& courseLanguage, OtherMasterModelBaseEntity otherMaster, std::shared_ptr<ProgressPort> port) override;
    QFuture<bool> saveOtherMasterDataInLocalDb(
        const QString& courseLanguage, OtherMasterContentBody body, std::shared_ptr<ProgressPort> port) override;
    // The destination comes before the archive; both are QString, so swapped arguments would
    // compile.
    QFuture<bool> extractMediaContent(
        const QString& extractedDataPath, const QString& zipFilePath, std::shared_ptr<StopRequest> stop) override;
    QFuture<QHash<QString, QString>> readExpectedInputTypes(
        const QString& courseLanguage, std::shared_ptr<StopRequest> stop) override;
    // ---- end of background jobs ----

private:
    // A reference member rules out assignment, so a repository stays with the data source it was
    // built with.
    HomeRemoteDatasource& datasource_;
    RemoteIsolateDatasource jobs_;
};
