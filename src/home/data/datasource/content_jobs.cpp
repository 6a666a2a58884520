#include "home/data/datasource/content_jobs.h"

#include "core/platform/log.h"
#include "home/data/datasource/content_value_forms.h"

namespace content_jobs {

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
        if (!type.name)
            continue;
        const bool initial = *type.name == ReinforcementTypeName::INITIAL;
        QStringList& texts = initial ? lists.initialText : lists.finalText;
        QStringList& audios = initial ? lists.initialAudio : lists.finalAudio;
        // Texts and recordings are kept as pairs at the same index: a message without a text is
        // left out, a text without a recording gets "null" (spoken instead).
        for (const ReinforcementBaseEntity& reinforcement : type.reinforcements) {
            const std::optional<QString>& text = reinforcement.instruction;
            if (!text || text->isEmpty() || *text == content_form::kNull || texts.contains(*text))
                continue;
            const std::optional<QString>& audio = reinforcement.instructionAudio;
            texts.append(*text);
            audios.append(audio && !audio->isEmpty() ? *audio : content_form::kNull);
        }
    }
}

ReinforcementLists saveLessonData(ContentWriters& writers, const QString& courseLanguage,
    const LessonModelBaseEntity& lessonModel, const FractionSink& sendFraction)
{
    using content_form::textForm;
    const qsizetype total = lessonModel.lessons.size();
    Log::write(QStringLiteral("Total Data is ") + QString::number(total));
    ReinforcementLists lists;
    for (qsizetype i = 0; i < total; ++i) {
        const LessonBaseEntity& lesson = lessonModel.lessons[i];
        writers.fillDataInLessonTable(courseLanguage, lesson);
        if (lesson.subLessons.isEmpty())
            Log::write(QStringLiteral("no sublesson found"));
        for (const SublessonBaseEntity& subLesson : lesson.subLessons) {
            writers.fillDataInSubLessonTable(courseLanguage, subLesson);
            const QString where = QStringLiteral("Lesson number ") + textForm(lesson.number)
                + QStringLiteral(" with sublesson number ") + textForm(subLesson.number);
            if (subLesson.tasks.isEmpty())
                Log::write(where + QStringLiteral(" has no Task"));
            for (const TaskBaseEntity& task : subLesson.tasks) {
                writers.fillDataInTaskTable(courseLanguage, task);
                collectReinforcements(task, lists);
                if (task.subTasks.isEmpty())
                    Log::write(where + QStringLiteral(" with Task no ") + textForm(task.number) + QStringLiteral(" have no subtask"));
                for (const SubTaskBaseEntity& subTask : task.subTasks) {
                    writers.fillDataInSubTaskTable(courseLanguage, subTask);
                    writers.fillDataInCharacterTypeTable(courseLanguage, subTask);
                    writers.fillDataInExpectedInputTypeTable(courseLanguage, subTask);
                }
            }
            writers.fillLessonTypeTable(courseLanguage, subLesson);
        }
        // The last lesson sends exactly 1.0.
        sendFraction(i + 1 == total ? 1.0 : double(i + 1) / double(total));
    }
    return lists;
}

void saveOtherMasterData(ContentWriters& writers, const QString& courseLanguage,
    const OtherMasterModelBaseEntity& otherMaster, const FractionSink& sendFraction)
{
    const QString& code = courseLanguage;
    for (const CharacterBaseEntity& character : otherMaster.characters) {
        writers.fillOtherMasterCharactersTable(character, code);
        writers.fillOtherMasterCharacterCharacterTypeTable(character.characterType, code);
    }
    sendFraction(0.125);

    for (const KeystrokeBaseEntity& keystroke : otherMaster.keystrokes)
        writers.fillOtherMasterKeyStrokesTable(code, keystroke);
    sendFraction(0.25);

    for (const GameBaseEntity& game : otherMaster.games) {
        writers.fillOtherMasterGamesTable(code, game);
        writers.fillOtherMasterGamesDifficultyTypeTable(code, game);
        for (const GameInstructionBaseEntity& instruction : game.gameInstructions) {
            writers.fillOtherMasterGamesGameInstructionTable(code, game, instruction);
            writers.fillOtherMasterGamesGameInstructionGamesInstructionTypeTable(code, game, instruction.gameInstructionType);
        }
        for (const LevelBaseEntity& level : game.levels) {
            writers.fillOtherMasterGamesLevelsTable(code, game, level);
            for (const StepBaseEntity& step : level.steps)
                writers.fillOtherMasterGamesLevelsStepsTable(code, game, level, step);
        }
    }
    sendFraction(0.375);

    for (const DubiousKeyBaseEntity& dubiousKey : otherMaster.dubiousKey) {
        writers.fillOtherMasterDubiousKeyTable(code, dubiousKey);
        for (const RowBaseEntity& row : dubiousKey.rows) {
            writers.fillOtherMasterDubiousKeyRowTable(code, row);
            for (const DubiousInstructionTypeBaseEntity& instructionType : row.dubiousInstructionTypes)
                writers.fillOtherMasterDubiousKeyRowDubiousInstructionTypeTable(code, instructionType);
        }
    }
    sendFraction(0.5);

    for (const MessageCategoryBaseEntity& category : otherMaster.messageCategories) {
        writers.fillOtherMasterMessageCategoriesTable(code, category);
        for (const MessageGroupBaseEntity& group : category.messageGroups) {
            writers.fillOtherMasterMessageCategoriesMessageGroupsTable(code, group);
            for (const MessageDetailBaseEntity& detail : group.messageDetails)
                writers.fillOtherMasterMessageCategoriesMessageGroupsMessageDetailsTable(code, detail);
        }
    }
    sendFraction(0.625);

    for (const SoundConfigurationBaseEntity& sound : otherMaster.soundConfigurations)
        writers.fillOtherMasterSoundConfigurationTable(code, sound);
    sendFraction(0.75);

    const ConfigurationBaseEntity& configuration = otherMaster.configuration;
    const EvaluationBaseEntity& evaluation = configuration.evaluation;
    writers.fillOtherMasterConfigurationTable(configuration, code);
    sendFraction(0.77);
    writers.fillOtherMasterConfigurationIdleScenarioTable(code, configuration.idleScenario);
    sendFraction(0.79);
    writers.fillOtherMasterConfigurationConfigurationLessonTable(configuration.configurationLesson, code);
    sendFraction(0.81);
    writers.fillOtherMasterConfigurationFeedbackMessageTable(code, configuration.feedbackMessage);
    sendFraction(0.83);
    writers.fillOtherMasterConfigurationConfigurationGameTable(configuration.configurationGame, code);
    sendFraction(0.85);
    writers.fillOtherMasterConfigurationConfigurationGameTimeTable(configuration.configurationGame.configurationGameTime, code);
    sendFraction(0.87);
    writers.fillOtherMasterConfigurationConfigurationGamePointTable(configuration.configurationGame.configurationGamePoint, code);
    sendFraction(0.89);
    writers.fillOtherMasterConfigurationEvaluationTable(code, evaluation);
    sendFraction(0.91);
    writers.fillOtherMasterConfigurationEvaluationAccuracyTable(evaluation.accuracy, code);
    sendFraction(0.93);
    writers.fillOtherMasterConfigurationEvaluationSpeedTable(evaluation.speed, code);
    sendFraction(0.95);
    writers.fillOtherMasterConfigurationEvaluationCertificateGradeTable(evaluation.certificateGrade, code);
    sendFraction(0.97);
    writers.fillOtherMasterConfigurationEvaluationCertificateGradeAccuracyGradeTable(evaluation.certificateGrade.accuracyGrade, code);
    sendFraction(0.99);
    writers.fillOtherMasterConfigurationEvaluationCertificateGradeCertificateGradeSpeedTable(
        evaluation.certificateGrade.certificateGradeSpeed, code);
    sendFraction(1.0);
}

} // namespace content_jobs
