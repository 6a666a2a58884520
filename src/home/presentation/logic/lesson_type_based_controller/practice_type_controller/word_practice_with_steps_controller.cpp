#include "home/presentation/logic/lesson_type_based_controller/practice_type_controller/word_practice_with_steps_controller.h"

#include "core/util/keycode_mapping.h"

WordPracticeWithStepsController::WordPracticeWithStepsController(const UseCases& useCases, QObject* parent)
    : WordLessonController(typeCounters(), useCases, parent)
{
    init();
}

LessonCounters& WordPracticeWithStepsController::typeCounters()
{
    static LessonCounters counters;
    return counters;
}

bool WordPracticeWithStepsController::checkSubtaskIsNonCharacter(const SubTaskTableData& subTask)
{
    return subTask.keystrokesCount == QLatin1String("1") && KeyCodeMapping().keyNameToKeyCodeMap.contains(subTask.expectedInput);
}

JudgedReleases WordPracticeWithStepsController::judgedReleases(JudgedReleases byTraits) const
{
    // Read when the evaluation step runs: the kind of the step then current.
    return isCharacterStep_ ? byTraits : JudgedReleases::everyKey;
}

void WordPracticeWithStepsController::onSubTaskShown()
{
    WordLessonController::onSubTaskShown();
    const std::optional<SubTaskTableData>& subTask = viewState().subTask;
    setCharacterStep(!subTask || !checkSubtaskIsNonCharacter(*subTask));
}

void WordPracticeWithStepsController::onAdvancing(Advance advance)
{
    // The answered step's field shows while its success message runs.
    setCharacterStep(true);
    WordLessonController::onAdvancing(advance);
}

void WordPracticeWithStepsController::setCharacterStep(bool isCharacterStep)
{
    if (isCharacterStep_ == isCharacterStep)
        return;
    isCharacterStep_ = isCharacterStep;
    // The screen draws the field from the step kind: the same state, drawn again.
    emit viewStateChanged();
}
