/*
 * Runs a test in which a preloaded text is corrected in the field. onSubTaskShown() sets the field
 * up and judge() compares it through judgeWithoutBlanks().
 */
#include "home/presentation/logic/lesson_type_based_controller/test_type_controller/character_editing_test_controller.h"

#include "core/platform/log.h"

CharacterEditingTestController::CharacterEditingTestController(const UseCases& useCases, QObject* parent)
    : TestRunner(typeCounters(), useCases,
        Kind {.echoDelayMs = 30, .refocusAfterWrongAnswer = true, .unblockAfterJudging = false, .spellsOnF7 = false},
        parent)
{
    // Called here and not in a base constructor, where virtual calls would not yet reach this
    // class's overrides.
    init();
}

LessonCounters& CharacterEditingTestController::typeCounters()
{
    static LessonCounters counters;
    return counters;
}

Verdict CharacterEditingTestController::judge(
    const JudgedKey&, const std::optional<SubTaskTableData>& subTask, const LessonCounters&, const QString&) const
{
    const Verdict verdict = judgeWithoutBlanks(subTask);
    // Without a sub-task there is no verdict, so neither outcome is logged.
    if (verdict.judged)
        Log::write(verdict.isRight ? QStringLiteral("Success") : QStringLiteral("Failure"));
    return verdict;
}

void CharacterEditingTestController::onSubTaskShown()
{
    // A further sub-task of the task is typed into an empty field.
    if (!viewState().task) {
        emptyField();
        return;
    }
    // The starting position is applied to the text after trimming, not to the stored string.
    prepareField(viewState().task->preloadedText.trimmed(),
        viewState().subTask ? viewState().subTask->startingCursorPos : 0);
}
