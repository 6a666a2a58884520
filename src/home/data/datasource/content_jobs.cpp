/*
 * Stores a course language's lessons and reference data through ContentWriters, removes them
 * again, and reports progress as fractions. Each save makes a short-lived row writer that is fed
 * from a model in memory or from a body parsed while it is written, so both overloads share the
 * same writing code. Rows are written before the rows nested in them. The lesson path also gathers
 * reinforcement texts and recordings and returns them instead of storing them. Exceptions pass
 * through uncaught, so after a failure the caller has to deal with the rows already written.
 */
#include "home/data/datasource/content_jobs.h"

#include "core/platform/log.h"
#include "home/data/datasource/content_value_forms.h"
#include "home/data/model/lesson_model.h"
#include "home/data/model/other_master_model.h"

namespace content_jobs {

// Runs the deletes in the order of wipeSteps(), each through a pointer to a member of
// ContentWriters. A fraction is sent after its delete has returned, so a delete that throws
// reports no progress.
void wipeAllData(ContentWriters& writers, const QString& courseLanguage, const FractionSink& sendFraction)
{
    for (const ContentWriters::WipeStep& step : ContentWriters::wipeSteps()) {
        (writers.*step.remove)(courseLanguage);
        sendFraction(step.fraction);
    }
}

void collectReinforcements(const TaskBaseEntity& task, ReinforcementLists& lists)
{
    for (const ReinforcementTypeBaseEntity& type : task.reinforcementTypes) {
        // A type without a name fits neither pair of lists, so its messages are dropped.
        if (!type.name)
            continue;
        // Any name other than INITIAL goes to the final lists, so a new enumeration value would
        // land there too.
        const bool initial = *type.name == ReinforcementTypeName::INITIAL;
        QStringList& texts = initial ? lists.initialText : lists.finalText;
        QStringList& audios = initial ? lists.initialAudio : lists.finalAudio;
        // Texts and recordings are kept as pairs at the same index: a message without a text is
        // left out, a text without a recording gets "null" (spoken instead).
        for (const ReinforcementBaseEntity& reinforcement : type.reinforcements) {
            const std::optional<QString>& text = reinforcement.instruction;
            // The lists span all tasks passed in so far, so the first occurrence of a text wins:
            // "Well done" without a recording, then "Well done" with one in a later task, leave a
            // single entry paired with "null".
            if (!text || text->isEmpty() || *text == content_form::kNull || texts.contains(*text))
                continue;
            const std::optional<QString>& audio = reinforcement.instructionAudio;
            // Both appends have to stay together: leaving one out would shift every later
            // recording against its text.
            texts.append(*text);
            audios.append(audio && !audio->isEmpty() ? *audio : content_form::kNull);
        }
    }
}

namespace {

// Writes the lesson tree one lesson at a time, as the lessons come.
class LessonRows {
public:
    // Keeps references to all three arguments, so the object must not outlive them.
    LessonRows(ContentWriters& writers, const QString& courseLanguage, const FractionSink& sendFraction)
        : writers_(writers)
        , courseLanguage_(courseLanguage)
        , sendFraction_(sendFraction)
    {
    }

    // Has to run before the first write(): total_ is the divisor of the progress and is 0 until
    // then. An empty list is refused here, before any lesson row is written.
    void begin(qsizetype total)
    {
        if (total == 0)
            throw NoLessons();
        total_ = total;
        Log::write(QStringLiteral("Total Data is ") + QString::number(total));
    }

    // Goes down the tree depth first. Missing sublessons, tasks or subtasks are only logged, and
    // the lesson still counts as written.
    void write(const LessonBaseEntity& lesson)
    {
        using content_form::textForm;
        writers_.fillDataInLessonTable(courseLanguage_, lesson);
        if (lesson.subLessons.isEmpty())
            Log::write(QStringLiteral("no sublesson found"));
        for (const SublessonBaseEntity& subLesson : lesson.subLessons) {
            writers_.fillDataInSubLessonTable(courseLanguage_, subLesson);
            const QString where = QStringLiteral("Lesson number ") + textForm(lesson.number)
                + QStringLiteral(" with sublesson number ") + textForm(subLesson.number);
            if (subLesson.tasks.isEmpty())
                Log::write(where + QStringLiteral(" has no Task"));
            for (const TaskBaseEntity& task : subLesson.tasks) {
                writers_.fillDataInTaskTable(courseLanguage_, task);
                collectReinforcements(task, reinforcements_);
                if (task.subTasks.isEmpty())
                    Log::write(where + QStringLiteral(" with Task no ") + textForm(task.number) + QStringLiteral(" have no subtask"));
                for (const SubTaskBaseEntity& subTask : task.subTasks) {
                    writers_.fillDataInSubTaskTable(courseLanguage_, subTask);
                    writers_.fillDataInCharacterTypeTable(courseLanguage_, subTask);
                    writers_.fillDataInExpectedInputTypeTable(courseLanguage_, subTask);
                }
            }
            // Written once per sublesson, after its tasks, and also when it has none.
            writers_.fillLessonTypeTable(courseLanguage_, subLesson);
        }
        // Counted before the division, so four lessons send 0.25, 0.5, 0.75 and 1.0.
        ++written_;
        // The last lesson sends exactly 1.0.
        sendFraction_(written_ == total_ ? 1.0 : double(written_) / double(total_));
    }

    // Moves the lists out, so call it once, after the last write().
    ReinforcementLists reinforcements() { return std::move(reinforcements_); }

private:
    ContentWriters& writers_;
    const QString& courseLanguage_;
    const FractionSink& sendFraction_;
    qsizetype total_ = 0;
    qsizetype written_ = 0;
    ReinforcementLists reinforcements_;
};

// Writes the reference data as it comes, in the nineteen steps of its fractions.
class OtherMasterRows final : public other_master_model::OtherMasterReceiver {
public:
    OtherMasterRows(ContentWriters& writers, const QString& courseLanguage, const FractionSink& sendFraction)
        : writers_(writers)
        , code_(courseLanguage)
        , sendFraction_(sendFraction)
    {
    }

    void character(const CharacterBaseEntity& character) override
    {
        writers_.fillOtherMasterCharactersTable(character, code_);
        writers_.fillOtherMasterCharacterCharacterTypeTable(character.characterType, code_);
    }

    void keystroke(const KeystrokeBaseEntity& keystroke) override { writers_.fillOtherMasterKeyStrokesTable(code_, keystroke); }

    void game(const GameBaseEntity& game) override
    {
        writers_.fillOtherMasterGamesTable(code_, game);
        writers_.fillOtherMasterGamesDifficultyTypeTable(code_, game);
        // The enclosing game is passed down with its instructions, levels and steps, whereas
        // dubiousKey() and messageCategory() hand their writers just the nested value.
        for (const GameInstructionBaseEntity& instruction : game.gameInstructions) {
            writers_.fillOtherMasterGamesGameInstructionTable(code_, game, instruction);
            writers_.fillOtherMasterGamesGameInstructionGamesInstructionTypeTable(code_, game, instruction.gameInstructionType);
        }
        for (const LevelBaseEntity& level : game.levels) {
            writers_.fillOtherMasterGamesLevelsTable(code_, game, level);
            for (const StepBaseEntity& step : level.steps)
                writers_.fillOtherMasterGamesLevelsStepsTable(code_, game, level, step);
        }
    }

    void dubiousKey(const DubiousKeyBaseEntity& dubiousKey) override
    {
        writers_.fillOtherMasterDubiousKeyTable(code_, dubiousKey);
        for (const RowBaseEntity& row : dubiousKey.rows) {
            writers_.fillOtherMasterDubiousKeyRowTable(code_, row);
            for (const DubiousInstructionTypeBaseEntity& instructionType : row.dubiousInstructionTypes)
                writers_.fillOtherMasterDubiousKeyRowDubiousInstructionTypeTable(code_, instructionType);
        }
    }

    void messageCategory(const MessageCategoryBaseEntity& category) override
    {
        writers_.fillOtherMasterMessageCategoriesTable(code_, category);
        for (const MessageGroupBaseEntity& group : category.messageGroups) {
            writers_.fillOtherMasterMessageCategoriesMessageGroupsTable(code_, group);
            for (const MessageDetailBaseEntity& detail : group.messageDetails)
                writers_.fillOtherMasterMessageCategoriesMessageGroupsMessageDetailsTable(code_, detail);
        }
    }

    void soundConfiguration(const SoundConfigurationBaseEntity& sound) override
    {
        writers_.fillOtherMasterSoundConfigurationTable(code_, sound);
    }

    // The six lists send 0.125 to 0.75.
    void listEnded() override { sendFraction_(0.125 * double(++listsEnded_)); }

    // Sends the last thirteen of the nineteen fractions: 0.77 to 0.99 in steps of 0.02, then 1.0.
    // They continue from the 0.75 of the sixth listEnded(), so progress rises steadily only when
    // the configuration arrives after the lists. The values are written out, so another table here
    // means spacing them again.
    void configuration(const ConfigurationBaseEntity& configuration) override
    {
        const EvaluationBaseEntity& evaluation = configuration.evaluation;
        writers_.fillOtherMasterConfigurationTable(configuration, code_);
        sendFraction_(0.77);
        writers_.fillOtherMasterConfigurationIdleScenarioTable(code_, configuration.idleScenario);
        sendFraction_(0.79);
        writers_.fillOtherMasterConfigurationConfigurationLessonTable(configuration.configurationLesson, code_);
        sendFraction_(0.81);
        writers_.fillOtherMasterConfigurationFeedbackMessageTable(code_, configuration.feedbackMessage);
        sendFraction_(0.83);
        writers_.fillOtherMasterConfigurationConfigurationGameTable(configuration.configurationGame, code_);
        sendFraction_(0.85);
        writers_.fillOtherMasterConfigurationConfigurationGameTimeTable(configuration.configurationGame.configurationGameTime, code_);
        sendFraction_(0.87);
        writers_.fillOtherMasterConfigurationConfigurationGamePointTable(configuration.configurationGame.configurationGamePoint, code_);
        sendFraction_(0.89);
        writers_.fillOtherMasterConfigurationEvaluationTable(code_, evaluation);
        sendFraction_(0.91);
        writers_.fillOtherMasterConfigurationEvaluationAccuracyTable(evaluation.accuracy, code_);
        sendFraction_(0.93);
        writers_.fillOtherMasterConfigurationEvaluationSpeedTable(evaluation.speed, code_);
        sendFraction_(0.95);
        writers_.fillOtherMasterConfigurationEvaluationCertificateGradeTable(evaluation.certificateGrade, code_);
        sendFraction_(0.97);
        writers_.fillOtherMasterConfigurationEvaluationCertificateGradeAccuracyGradeTable(evaluation.certificateGrade.accuracyGrade, code_);
        sendFraction_(0.99);
        writers_.fillOtherMasterConfigurationEvaluationCertificateGradeCertificateGradeSpeedTable(
            evaluation.certificateGrade.certificateGradeSpeed, code_);
        sendFraction_(1.0);
    }

private:
    ContentWriters& writers_;
    const QString& code_;
    const FractionSink& sendFraction_;
    // Counts the finished lists. A seventh list would send 0.875, and the progress would then fall
    // back to 0.77 at the configuration.
    int listsEnded_ = 0;
};

} // namespace

NoLessons::NoLessons()
    : std::runtime_error("List of lessons inside lessonModelBaseEntity is empty")
{
}

// The count comes from the list in memory. The collected lists are handed over only on success; an
// exception discards them together with rows.
ReinforcementLists saveLessonData(ContentWriters& writers, const QString& courseLanguage,
    const LessonModelBaseEntity& lessonModel, const FractionSink& sendFraction)
{
    LessonRows rows(writers, courseLanguage, sendFraction);
    rows.begin(lessonModel.lessons.size());
    for (const LessonBaseEntity& lesson : lessonModel.lessons)
        rows.write(lesson);
    return rows.reinforcements();
}

// readEach() drives the writing through two callbacks, one for the number of lessons and one for
// each lesson. LessonRows relies on the number coming first, both to refuse an empty body and to
// work out the fractions.
ReinforcementLists saveLessonData(
    ContentWriters& writers, const QString& courseLanguage, const LessonContentBody& body, const FractionSink& sendFraction)
{
    LessonRows rows(writers, courseLanguage, sendFraction);
    lesson_model::LessonModel::readEach(
        body.text, [&](qsizetype total) { rows.begin(total); }, [&](const LessonBaseEntity& lesson) { rows.write(lesson); });
    return rows.reinforcements();
}

// replay() feeds the model to the same kind of receiver that readEach() fills from a body, so both
// forms make the same writer calls and send the same fractions.
void saveOtherMasterData(ContentWriters& writers, const QString& courseLanguage,
    const OtherMasterModelBaseEntity& otherMaster, const FractionSink& sendFraction)
{
    OtherMasterRows rows(writers, courseLanguage, sendFraction);
    other_master_model::OtherMasterModel::replay(otherMaster, rows);
}

void saveOtherMasterData(
    ContentWriters& writers, const QString& courseLanguage, const OtherMasterContentBody& body, const FractionSink& sendFraction)
{
    // Each save needs a fresh receiver: listsEnded_ is never reset, so a reused one would start
    // beyond 0.125.
    OtherMasterRows rows(writers, courseLanguage, sendFraction);
    other_master_model::OtherMasterModel::readEach(body.texts, rows);
}

} // namespace content_jobs
