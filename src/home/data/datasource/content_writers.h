/*
 * Writes the content of one course language row by row and clears it again table by table. Each
 * insert takes a model part and the language code and hands back a rowid. The deletes come from
 * one macro list that also fills the step table, so their declarations, definitions and order
 * cannot drift apart. Inserts and deletes share one borrowed database. guardedInsert puts a single
 * insert in a savepoint, so that a bad row is logged and skipped while the transaction around it
 * goes on; an interruption still passes through to the caller.
 */
#pragma once

// The content writers and the content wipe: one insert per model part into its table, and one
// delete per content table of a course language. They run on the database instance they are
// given (in the content jobs, the background worker's own), each statement reusing one prepared
// statement per table.

#include "home/data/datasource/content_row_inserter.h"
#include "home/data/datasource/remote_datasource.h"
#include "home/domain/entity/lesson_model_base_entity.h"
#include "home/domain/entity/other_master_model_base_entity.h"

#include <QString>

#include <array>

// The 38 deletes of the wipe, in their order, with the table and the fraction sent after each:
// X(delete operation, table getter, fraction).
#define KORUMBELA_CONTENT_WIPE_STEPS(X)                                                                                                                \
    X(deleteLessonTable, lessonTable, 0.01)                                                                                                            \
    X(deleteCharacterTypeTable, characterTypeTable, 0.02)                                                                                              \
    X(deleteExpectedInputTypeTable, expectedInputTypeTable, 0.03)                                                                                      \
    X(deleteLessonTypeTable, lessonTypeTable, 0.04)                                                                                                    \
    X(deleteReinforcementTable, reinforcementTable, 0.05)                                                                                              \
    X(deleteReinforcementTypeTable, reinforcementTypeTable, 0.06)                                                                                      \
    X(deleteSubLessonTable, subLessonTable, 0.07)                                                                                                      \
    X(deleteSubTaskTable, subTaskTable, 0.08)                                                                                                          \
    X(deleteTaskTable, taskTable, 0.09)                                                                                                                \
    X(deleteOtherMasterCharacterCharacterTypeTable, otherMasterCharacterCharacterTypeTable, 0.1)                                                       \
    X(deleteOtherMasterCharactersTable, otherMasterCharactersTable, 0.12)                                                                              \
    X(deleteOtherMasterConfigurationConfigurationGameTable, otherMasterConfigurationConfigurationGameTable, 0.15)                                      \
    X(deleteOtherMasterConfigurationConfigurationLessonTablee, otherMasterConfigurationConfigurationLessonTable, 0.18)                                 \
    X(deleteOtherMasterConfigurationEvaluationAccuracyTable, otherMasterConfigurationEvaluationAccuracyTable, 0.2)                                     \
    X(deleteOtherMasterConfigurationEvaluationCertificateGradeAccuracyGradeTable,                                                                      \
        otherMasterConfigurationEvaluationCertificateGradeAccuracyGradeTable, 0.24)                                                                    \
    X(deleteOtherMasterConfigurationEvaluationCertificateGradeCertificateGradeSpeedTable,                                                              \
        otherMasterConfigurationEvaluationCertificateGradeCertificateGradeSpeedTable, 0.26)                                                            \
    X(deleteOtherMasterConfigurationEvaluationCertificateGradeTable, otherMasterConfigurationEvaluationCertificateGradeTable, 0.3)                     \
    X(deleteOtherMasterConfigurationEvaluationSpeedTable, otherMasterConfigurationEvaluationSpeedTable, 0.34)                                          \
    X(deleteOtherMasterConfigurationEvaluationTable, otherMasterConfigurationEvaluationTable, 0.37)                                                    \
    X(deleteOtherMasterConfigurationFeedbackMessageTable, otherMasterConfigurationFeedbackMessageTable, 0.4)                                           \
    X(deleteOtherMasterConfigurationIdleScenarioTable, otherMasterConfigurationIdleScenarioTable, 0.42)                                               \
    X(deleteOtherMasterConfigurationTable, otherMasterConfigurationTable, 0.47)                                                                        \
    X(deleteOtherMasterDubiousKeyTable, otherMasterDubiousKeyTable, 0.48)                                                                              \
    X(deleteOtherMasterDubiousKeyRowDubiousInstructionTypeTable, otherMasterDubiousKeyRowDubiousInstructionTypeTable, 0.5)                            \
    X(deleteOtherMasterDubiousKeyRowTable, otherMasterDubiousKeyRowTable, 0.57)                                                                        \
    X(deleteOtherMasterGamesDifficultyTypeTable, otherMasterGamesDifficultyTypeTable, 0.6)                                                             \
    X(deleteOtherMasterGamesGameInstructionTable, otherMasterGamesGameInstructionTable, 0.62)                                                          \
    X(deleteOtherMasterGamesGameInstructionGamesInstructionTypeTable, otherMasterGamesGameInstructionGamesInstructionTypeTable, 0.64)                 \
    X(deleteOtherMasterGamesLevelsStepsTable, otherMasterGamesLevelsStepsTable, 0.67)                                                                  \
    X(deleteOtherMasterGamesLevelsTable, otherMasterGamesLevelsTable, 0.7)                                                                             \
    X(deleteOtherMasterGamesTable, otherMasterGamesTable, 0.75)                                                                                        \
    X(deleteOtherMasterKeyStrokesTable, otherMasterKeyStrokesTable, 0.8)                                                                               \
    X(deleteOtherMasterMessageCategoriesTable, otherMasterMessageCategoriesTable, 0.84)                                                                \
    X(deleteOtherMasterMessageCategoriesMessageGroupsMessageDetailsTable, otherMasterMessageCategoriesMessageGroupsMessageDetailsTable, 0.87)         \
    X(deleteOtherMasterMessageCategoriesMessageGroupsTable, otherMasterMessageCategoriesMessageGroupsTable, 0.9)                                      \
    X(deleteOtherMasterSoundConfigurationTable, otherMasterSoundConfigurationTable, 0.94)                                                              \
    X(deleteOtherMasterConfigurationConfigurationGameConfigurationGamePointTable,                                                                      \
        otherMasterConfigurationConfigurationGameConfigurationGamePointTable, 0.97)                                                                    \
    X(deleteOtherMasterConfigurationConfigurationGameConfigurationGameTimeTable,                                                                       \
        otherMasterConfigurationConfigurationGameConfigurationGameTimeTable, 1.0)

// Holds no course language of its own: the code is passed to each insert and delete, so one object
// can serve several languages in turn. The inserts and the wipe do not call each other here;
// whoever replaces a language's content has to run the deletes first, because a delete matches by
// language code alone and would take freshly written rows too.
class ContentWriters {
public:
    // Stores a reference, not a copy, so the database must outlive this object.
    explicit ContentWriters(HomeRemoteDatasource& database);
    ~ContentWriters();
    // Copying is ruled out, and with it moving, since declaring these two suppresses the implicit
    // move operations. Pass the object by reference.
    ContentWriters(const ContentWriters&) = delete;
    ContentWriters& operator=(const ContentWriters&) = delete;

    // The same database that guardedInsert opens its savepoint on, so statements run through it
    // meet the same open transaction.
    HomeRemoteDatasource& database() { return database_; }

    // ---- lesson tree; each returns the new rowid ----

    // Guarded: a failed insert is logged ("SQLite Exception: ..." or "Error: ...") and gives 0;
    // the lesson's sub-lessons are still written by the caller.
    qint64 fillDataInLessonTable(const QString& courseLanguage, const LessonBaseEntity& lesson);
    // The promise of a logged failure and a 0 is made for the lesson row above and the
    // configuration row below. Do not count on it for the other inserts.
    qint64 fillDataInSubLessonTable(const QString& courseLanguage, const SublessonBaseEntity& subLesson);
    qint64 fillDataInTaskTable(const QString& courseLanguage, const TaskBaseEntity& task);
    qint64 fillDataInSubTaskTable(const QString& courseLanguage, const SubTaskBaseEntity& subTask);
    // The sub-lesson's lesson type, the sub-task's character type and expected-input type.
    qint64 fillLessonTypeTable(const QString& courseLanguage, const SublessonBaseEntity& subLesson);
    // This and the expected-input insert take the whole sub-task, not its type part, so both are
    // called with the same argument and only the method name decides the table.
    qint64 fillDataInCharacterTypeTable(const QString& courseLanguage, const SubTaskBaseEntity& subTask);
    qint64 fillDataInExpectedInputTypeTable(const QString& courseLanguage, const SubTaskBaseEntity& subTask);

    // ---- reference tables; each returns the new rowid ----

    qint64 fillOtherMasterCharactersTable(const CharacterBaseEntity& character, const QString& code);
    // The code comes second here and in several configuration inserts, but first in most of the
    // others; check the order when adding a call.
    qint64 fillOtherMasterCharacterCharacterTypeTable(const CharacterTypeBaseEntity& characterType, const QString& code);
    qint64 fillOtherMasterKeyStrokesTable(const QString& code, const KeystrokeBaseEntity& keystroke);
    qint64 fillOtherMasterGamesTable(const QString& code, const GameBaseEntity& game);
    // Takes the game itself, as the insert of the game row does, so a game needs both calls to
    // have both rows.
    qint64 fillOtherMasterGamesDifficultyTypeTable(const QString& code, const GameBaseEntity& game);
    qint64 fillOtherMasterGamesGameInstructionTable(
        const QString& code, const GameBaseEntity& game, const GameInstructionBaseEntity& instruction);
    // Gets the game and the type but not the instruction between them, unlike the insert above,
    // which is given the instruction.
    qint64 fillOtherMasterGamesGameInstructionGamesInstructionTypeTable(
        const QString& code, const GameBaseEntity& game, const TypesBaseEntity& instructionType);
    qint64 fillOtherMasterGamesLevelsTable(const QString& code, const GameBaseEntity& game, const LevelBaseEntity& level);
    // The deepest of the game inserts: it is given the whole path of game, level and step, so the
    // caller's loops must keep the outer two at hand.
    qint64 fillOtherMasterGamesLevelsStepsTable(
        const QString& code, const GameBaseEntity& game, const LevelBaseEntity& level, const StepBaseEntity& step);
    qint64 fillOtherMasterDubiousKeyTable(const QString& code, const DubiousKeyBaseEntity& dubiousKey);
    // Gets the row without the dubious key it belongs to, so the caller cannot name the parent
    // here; the arguments hold only the language code and the row.
    qint64 fillOtherMasterDubiousKeyRowTable(const QString& code, const RowBaseEntity& row);
    qint64 fillOtherMasterDubiousKeyRowDubiousInstructionTypeTable(
        const QString& code, const DubiousInstructionTypeBaseEntity& instructionType);
    qint64 fillOtherMasterMessageCategoriesTable(const QString& code, const MessageCategoryBaseEntity& category);
    // As with the dubious key rows, the parent is not an argument: neither the category here nor
    // the group in the next insert is passed along.
    qint64 fillOtherMasterMessageCategoriesMessageGroupsTable(const QString& code, const MessageGroupBaseEntity& group);
    qint64 fillOtherMasterMessageCategoriesMessageGroupsMessageDetailsTable(
        const QString& code, const MessageDetailBaseEntity& detail);
    qint64 fillOtherMasterSoundConfigurationTable(const QString& code, const SoundConfigurationBaseEntity& sound);
    // Guarded like the lesson row: a failed insert is logged and gives 0.
    qint64 fillOtherMasterConfigurationTable(const ConfigurationBaseEntity& configuration, const QString& code);
    qint64 fillOtherMasterConfigurationIdleScenarioTable(const QString& code, const IdleScenarioBaseEntity& idleScenario);
    qint64 fillOtherMasterConfigurationConfigurationLessonTable(
        const ConfigurationLessonBaseEntity& lessonConfiguration, const QString& code);
    qint64 fillOtherMasterConfigurationFeedbackMessageTable(const QString& code, const FeedbackMessageBaseEntity& feedback);
    qint64 fillOtherMasterConfigurationConfigurationGameTable(
        const ConfigurationGameBaseEntity& gameConfiguration, const QString& code);
    // Times and points share one entity type. The compiler therefore accepts a time in the point
    // insert and the other way round; only the caller keeps them apart.
    qint64 fillOtherMasterConfigurationConfigurationGameTimeTable(
        const ConfigurationGamePointBaseEntity& gameTime, const QString& code);
    qint64 fillOtherMasterConfigurationConfigurationGamePointTable(
        const ConfigurationGamePointBaseEntity& gamePoint, const QString& code);
    qint64 fillOtherMasterConfigurationEvaluationTable(const QString& code, const EvaluationBaseEntity& evaluation);
    // Accuracy and speed of the evaluation also share an entity type, so a mix-up of this insert
    // and the next one compiles and puts rows in the wrong table.
    qint64 fillOtherMasterConfigurationEvaluationAccuracyTable(const AccuracyBaseEntity& accuracy, const QString& code);
    qint64 fillOtherMasterConfigurationEvaluationSpeedTable(const AccuracyBaseEntity& speed, const QString& code);
    qint64 fillOtherMasterConfigurationEvaluationCertificateGradeTable(
        const CertificateGradeBaseEntity& certificateGrade, const QString& code);
    // The same holds for the two grade inserts: both take an AccuracyGradeBaseEntity, and the
    // method name alone chooses between accuracy and speed.
    qint64 fillOtherMasterConfigurationEvaluationCertificateGradeAccuracyGradeTable(
        const AccuracyGradeBaseEntity& accuracyGrade, const QString& code);
    qint64 fillOtherMasterConfigurationEvaluationCertificateGradeCertificateGradeSpeedTable(
        const AccuracyGradeBaseEntity& speedGrade, const QString& code);

    // ---- the wipe: each deletes the rows of one table whose course_language_id equals the
    // code exactly (case counts) and returns how many it removed ----

#define KORUMBELA_DECLARE_WIPE_STEP(operation, getter, fraction) int operation(const QString& courseLanguage);
    // Only the first macro argument matters here: X(deleteLessonTable, lessonTable, 0.01) becomes
    // int deleteLessonTable(const QString& courseLanguage). A new list line thus declares, defines
    // and registers its delete, but the array size of 38 must be raised by hand wherever it is
    // written. Too many entries for the size do not compile; too few do, and leave a last step
    // with null pointers and fraction 0.
    KORUMBELA_CONTENT_WIPE_STEPS(KORUMBELA_DECLARE_WIPE_STEP)
#undef KORUMBELA_DECLARE_WIPE_STEP

    struct WipeStep {
        // The method's name as text, made from the macro argument, so renaming a step changes this
        // string as well. It points to a literal and needs no freeing.
        const char* operation;
        // A member pointer needs an object to run on: (writers.*step.remove)(code). The result is
        // the number of rows removed, and 0 is an ordinary answer for a table without rows of that
        // language.
        int (ContentWriters::*remove)(const QString& courseLanguage);
        // Set by hand and not evenly spaced: the first nine steps add 0.01 each, while later ones
        // jump, as from 0.5 to 0.57. The values rise through the list and end at 1.0, so a step
        // put in between needs a value between its neighbours.
        double fraction;
    };
    // The 38 steps in the order of the wipe.
    static const std::array<WipeStep, 38>& wipeSteps();

private:
    // Runs one insert inside a savepoint, so that its failure leaves the surrounding transaction
    // usable; logs the failure and gives 0.
    template <typename Insert>
    qint64 guardedInsert(Insert&& insert);

    HomeRemoteDatasource& database_;
    // Declared after the database reference, so it is constructed after it; keep this order if the
    // inserter is to be built from that member.
    ContentRowInserter inserter_;
};

#include "core/database/database_errors.h"
#include "core/platform/log.h"

// Any callable whose result converts to qint64 will do. If it returns 57, the savepoint is
// released and 57 comes back; if it throws an ordinary exception, its changes are undone and 0
// comes back. The body stands in the header because a template must be visible where it is
// instantiated.
template <typename Insert>
qint64 ContentWriters::guardedInsert(Insert&& insert)
{
    // Stands outside the try: if the savepoint cannot be opened there is nothing to roll back to,
    // so that failure goes to the caller instead of becoming a 0.
    database_.customStatement(QStringLiteral("SAVEPOINT guarded_content_row;"));
    try {
        const qint64 rowid = insert();
        // Inside the try on purpose of order: a release that throws counts as a failed row, and
        // the rowid is returned only once the release has succeeded.
        database_.customStatement(QStringLiteral("RELEASE guarded_content_row;"));
        return rowid;
    } catch (const db::SqliteException& error) {
        // The job was stopped: no row after this one is written.
        if (error.wasInterrupted())
            throw;
        // Neither handler returns after logging; both fall through to the rollback below.
        Log::write(QStringLiteral("SQLite Exception: ") + error.message());
    } catch (const std::exception& error) {
        Log::write(QStringLiteral("Error: ") + QString::fromUtf8(error.what()));
    }
    // Undoes only the failed row; when even that fails the transaction is lost and the job fails.
    database_.customStatement(QStringLiteral("ROLLBACK TO guarded_content_row;"));
    // ROLLBACK TO undoes the changes but keeps the savepoint open. Without this release, each
    // failed row would leave one more savepoint nested in the transaction.
    database_.customStatement(QStringLiteral("RELEASE guarded_content_row;"));
    // Stands for "no row written"; a caller must not take it for the rowid of a parent.
    return 0;
}
