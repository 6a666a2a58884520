#pragma once

#include "home/data/datasource/remote_datasource_g.h"

#include "core/util/enum_values.h" // local data: LessonListCategory
#include "home/domain/entity/progress_saving.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>

// The application's database object: the local SQLite file of lessons, configuration, reference
// data and progress. Every data operation lives on it; each family of operations is declared
// here and defined in a source file of its own beside this one.
//
// An object is used by the thread that made it: the program makes one for the UI thread at start
// (it lives for the whole run and is handed to the repository); a background job makes its own,
// with its own connection to the same file.
class HomeRemoteDatasource : public HomeRemoteDatasourceBase {
public:
    static constexpr int kSchemaVersion = 2;
    // Directly inside the application-support folder, no extension.
    static inline const QString kDatabaseFileName = QStringLiteral("korumbela_database_client_release_2");

    // Over the lazy connection of openConnection().
    HomeRemoteDatasource();
    explicit HomeRemoteDatasource(std::unique_ptr<db::DatabaseConnection> connection);
    ~HomeRemoteDatasource() override;

    int schemaVersion() const override { return kSchemaVersion; }
    db::MigrationStrategy migration() override;

    // ---- local data ----
    // Reads and writes of the local file, synchronous on the calling thread (they are small).
    // Unless said otherwise, a database failure is thrown (db::DatabaseException) to the caller.

    // Lesson tree (remote_datasource_queries.cpp). Rows of one course language, in stored order.
    QList<SubLessonTableData> getSubLessonsDetailsById(const QString& courseLanguage, const QString& lessonId);
    QList<SubLessonTableData> getSubLessonsDetailsOfHelpById(const QString& courseLanguage, const QString& lessonTypeId);
    // In the stored course language; empty, without a query, when none is stored.
    QList<TaskTableData> getListOfTaskFromLocalDb(const QString& subLessonId);
    QList<SubTaskTableData> getListOfSubTaskFromLocalDb(const QString& taskId);
    // The lessons of a list category, by number ascending.
    QList<LessonTableData> fetchLessonDataFromLocalDb(const QString& courseLanguage, LessonListCategory category);
    // Replaces Constants::listOfLessonType with the distinct lesson types; false (logged, list kept)
    // on a failure.
    bool fetchListOfLessonTypeObject(const QString& courseLanguage);
    // Its statement (the course language bound once): the first row of each group of equal rows, in
    // stored order.
    static const QString firstOfEqualLessonTypesQuery;
    // Adds the expected input types to Constants::expectedInputTypeWithIdMap; an id already there
    // keeps its name.
    void fetchExpectedInputTypeWithItsId(const QString& courseLanguage);
    // The expected input types of a course language, id to the name of its first row, without the
    // rows that name no id ("null" or empty). The table holds a row for every sub-task; this reads
    // one per type, by the index on (course_language_id, server_id). Touches no shared state, so a
    // background job may run it on its own database object.
    QHash<QString, QString> readExpectedInputTypes(const QString& courseLanguage);
    // Its statement (the course language bound three times): from one id to the next by the index,
    // and the first row of each.
    static const QString distinctExpectedInputTypesQuery;
    std::optional<UserTableData> fetchUserDetails(qint64 userId);

    // Progress store (remote_datasource_progress.cpp).
    // Stores one progress event (every column but id present); a failure is logged and not thrown.
    // An event the table cannot take (the file takes no writes, the disk is full, the file was
    // found damaged) is never dropped: its row goes to the learner's pending progress (see
    // keepOutOfTable), or, when that cannot be written either, is held for this run.
    ProgressSaving fillUserProgressTable(const UserProgressTableCompanion& event);
    // Completes the open ("in_progress") rows of the event's lesson, sub-lesson and language with
    // the event's flag, times and results; 1, or 0 after a logged failure.
    int markSublessonToCompletedFromLocalDB(const UserProgressTableCompanion& event);
    // The rows of the stored course language (lower-cased); throws when none is stored.
    QList<UserProgressTableData> getProgressOfCurrentUser();
    // Every row of every language; returns how many.
    int deleteAllProgressAfterLogout();
    // Deletes the rows that an upload carried once the server has accepted it; a row changed since
    // it was read (a sub-lesson completed meanwhile) stays. A table that refuses the deletion keeps
    // them marked as on the server (markProgressOnServer). Returns how many went.
    int deleteUploadedProgress(const QList<UserProgressTableData>& rows);
    // Moves every row the server has not taken into the pending progress of a learner (none: of no
    // known learner; see PendingProgressStore in the application-support folder) and empties the
    // table, so that the next learner starts on an empty table. A table that keeps its rows (the
    // file takes no writes) keeps them as left by an earlier session, which no reader of the table
    // and no upload sees (progress_rows_left_in_table); rows that could not be written out are
    // kept there, or in memory for this run, for their learner, whose next login sends them. The
    // rows are written out before anything is deleted, so a failure leaves at worst a row in both
    // places, never a row lost. Returns how many rows went to the pending progress.
    int setAsideProgress(std::optional<qint64> userId);
    // The same, for a learner whose id was lost with a damaged preferences file: the rows go where
    // the next login takes them as its own.
    int setAsideProgressForNextLogin();
    // At a login: rows in the table that no session left as anybody's (an earlier version, a
    // failure of every write) are not the new learner's; they are kept as nobody's. Also moves what
    // was kept in the table or in memory for a learner into the files, and deletes what is only a
    // copy, when the disk lets it. How many rows were found.
    int setAsideRowsOfAnEarlierSession();
    // The rows kept in the table or in memory for this learner (see setAsideProgress), with those
    // kept for the next login; their next login sends them (the table's, unless they wait for a
    // later run: tableRowsWaitForTheNextStart).
    QList<UserProgressTableData> progressKeptFor(qint64 learner);
    // These rows, which the server has accepted, are no longer kept for the learner; the ones
    // that were not kept in the table or in memory are returned (they wait in the pending files).
    QList<UserProgressTableData> dropKeptProgress(qint64 learner, const QList<UserProgressTableData>& rows);
    // Rows the server has already taken while they stay in the table (a test's completion sent for
    // its certificate keeps the lesson's resume point): no upload sends them again, and the logout
    // sets none of them aside. A row changed since is not one of them any more. Rows the table
    // could not take are dropped from where they were kept instead.
    void markProgressOnServer(const QList<UserProgressTableData>& rows);
    // Every row of every language that the server has not taken yet, in insertion order, then the
    // rows held for this run (see fillUserProgressTable).
    QList<UserProgressTableData> progressNotOnServer();
    // What the logout of a learner sends: as progressNotOnServer, but only the rows held for this
    // run while the table's rows wait for a later run (tableRowsWaitForTheNextStart).
    QList<UserProgressTableData> progressToUploadAtLogout(std::optional<qint64> learner);
    // Whether the table's rows of a learner are better left for a later run than sent now: the
    // table takes no writes and the preferences did not keep their last write, so nothing would
    // record that the server took them, while the next start takes them for that learner's. Sent,
    // they would go up twice; kept, once, from there.
    bool tableRowsWaitForTheNextStart(std::optional<qint64> learner);
    // Whose pending progress a row becomes that has no learner signed in to belong to: with the
    // preferences lost at this start, the next login's (as the table's rows then are); otherwise
    // nobody known's. Set by the start before the file opens.
    void setLearnerLostWithPreferences(bool lost) { learnerLostWithPreferences_ = lost; }
    // How many progress rows not yet sent were read from a damaged file before the opening moved
    // it aside, and kept for the learner's next login.
    int progressKeptFromDamagedFile() const { return progressKeptFromDamagedFile_; }
    // The newest completed row of a sub-lesson in the stored course language; throws when no course
    // language is stored.
    std::optional<UserProgressTableData> latestCompletionOf(const QString& lessonId, const QString& subLessonId);
    // The sub-lesson at which a lesson resumes; nothing (logged) when it cannot be told.
    std::optional<SubLessonTableData> fetchLessonProgressFromDB(const QString& lessonId);

    // Settings loaders (remote_datasource_loaders.cpp): the rows of one course language. The five
    // that fill shared fields of Constants never throw: a failure, or a setting that is not a
    // number, is logged and leaves the fields it concerns as they were. The two that return rows
    // pass a failure on.
    void fetchIdleScenarioData(const QString& courseLanguage);
    void fetchFeedbackMessageAndReinforcementData(const QString& courseLanguage);
    void fetchEvaluationData(const QString& courseLanguage);
    void fetchCharactersObjectFromLocalDatabase(const QString& courseLanguage);
    void fetchDubiousKeyDataFromLocalDb(const QString& courseLanguage);
    // The last configuration row of the language, or nothing.
    std::optional<OtherMasterConfigurationTableData> fetchConfigData(const QString& courseLanguage);
    QList<OtherMasterKeyStrokesTableData> fetchKeyStrokesData(const QString& courseLanguage);

    // Message and sound loaders (remote_datasource_sounds.cpp); none throws.
    void fetchAudioFromDatabase(const QString& courseLanguage);
    void fetchSideAudioFromDatabase(const QString& courseLanguage);
    // The start tune's file name; empty when there is none.
    QString fetchAppStartingTune(const QString& courseLanguage);
    // For the stored course language.
    void fetchSoundConfigurationTableData();

    // Game queries (remote_datasource_games.cpp), in the stored course language; throw when none
    // is stored.
    QList<OtherMasterGamesTableData> fetchGamesDetails(const QString& lessonNumber);
    QList<OtherMasterGamesDifficultyTypeTableData> fetchGameDifficultyDetails(const QString& gameId);
    QList<OtherMasterGamesLevelsTableData> fetchGameLevelData(const QString& gameId);
    QList<OtherMasterGamesLevelsStepsTableData> fetchGameLevelStepsById(const QString& levelId);
    QList<OtherMasterGamesGameInstructionTableData> fetchGameInstructionsById(const QString& gameId);
    // The mark of the last move of recordings into a content folder whose rows were committed
    // (content_archive::StagedFilesMove). It is kept in the file's header (SQLite's application
    // id), which a transaction changes together with its rows and no table has to hold.
    qint32 contentMoveMark();
    void setContentMoveMark(qint32 mark);
    // ---- end of local data ----

private:
    // Hands every row the server has not taken to keep, then empties the table; what the table
    // keeps is left in it, for keptFor when keep failed.
    int setAsideProgressTo(const QString& keptFor, const std::function<void(const QList<UserProgressTableData>&)>& keep);
    // Writes what is kept in the table or in memory for a learner into their pending progress and
    // deletes the rows left that are only copies, as far as the disk lets it.
    void settleRowsLeftInTable();
    // How many of the rows kept for a learner (keptFor: as rowsLeftInTable names them) no later run
    // would find: held in memory, or left in the table under a record the preferences refused.
    int keptForThisRunOnly(std::optional<qint64> learner, const QString& keptFor);
    // Completes the open rows of the event's key; throws on a failure.
    void completeOpenRows(const UserProgressTableCompanion& event);
    // Deletes these rows, unless changed since they were read; how many went. Throws on a failure.
    int deleteUnchangedRows(const QList<UserProgressTableData>& rows);
    // The row of an event the table could not take, with the rows held before it, into the
    // pending progress; held for this run when that fails.
    ProgressSaving keepOutOfTable(const UserProgressTableCompanion& event);
    // Into the pending progress of the learner signed in (see setLearnerLostWithPreferences when
    // none is); throws PendingProgressStore::Error.
    void keepAsPendingProgress(const QList<UserProgressTableData>& rows) const;
    // The opening's salvage step: the progress rows of a damaged file that can still be read and
    // that the server has not taken, kept as pending progress before the file is moved aside.
    void keepProgressOfDamagedFile(const QString& path);

    QList<UserProgressTableData> heldProgress_;
    // Rows of a session that ended while neither the table nor the pending files took them.
    std::map<std::optional<qint64>, QList<UserProgressTableData>> heldForLearners_;
    bool learnerLostWithPreferences_ = false;
    int progressKeptFromDamagedFile_ = 0;
    // The upgrade from a stored schema version below 2.
    // The indexes of the lesson's reads (tasks by sub-lesson, sub-tasks by task), made in every
    // file at this version that lacks them.
    void createReadIndexes();
    void upgradeFromVersion1(db::Migrator& migrator);
};

// A new lazy connection to kDatabaseFileName in the platform's application-support folder.
// Opening it fails with OpeningFailedException, whose message says why (it also goes to the log),
// when the folder cannot be found or the file cannot be opened or created, and with
// NewerSchemaException when the file is of a newer schema version. A damaged file is moved aside
// and a new one made (DatabaseConnection::movedAsideTo()).
std::unique_ptr<db::DatabaseConnection> openConnection();
