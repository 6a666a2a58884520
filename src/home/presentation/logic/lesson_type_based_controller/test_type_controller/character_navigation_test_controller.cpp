/*
 * Runs a test in which the cursor moves through a fixed text and its position is judged.
 * onSubTaskShown() fills the field and remembers the task; onKeyCode() moves the cursor, speaks,
 * and uses the remembered task to undo changes to the text.
 */
#include "home/presentation/logic/lesson_type_based_controller/test_type_controller/character_navigation_test_controller.h"

#include "core/util/key_code.h"
#include "home/presentation/logic/components/prepared_text.h"

namespace {

const QString tabCode = QString::number(LogicalKeys::tab);
const QString enterCode = QString::number(LogicalKeys::enter);
const QString rightCode = QString::number(LogicalKeys::arrowRight);
const QString shiftLeftCode = u'S' + QString::number(LogicalKeys::arrowLeft);

} // namespace

CharacterNavigationTestController::CharacterNavigationTestController(const UseCases& useCases, QObject* parent)
    : TestRunner(typeCounters(), useCases,
        Kind {.echoDelayMs = 30, .refocusAfterWrongAnswer = false, .unblockAfterJudging = false,
            .keyCode = {.controlPrefix = true, .prefixSwallowsNextRelease = true}, .spellsOnF7 = false},
        parent)
{
    init();
}

LessonCounters& CharacterNavigationTestController::typeCounters()
{
    static LessonCounters counters;
    return counters;
}

Verdict CharacterNavigationTestController::judge(
    const JudgedKey&, const std::optional<SubTaskTableData>& subTask, const LessonCounters&, const QString&) const
{
    // With a tolerance of 0, an expected position of 4 accepts the cursor at 4 but not at 3 or 5.
    return judgeCursor(subTask, 0);
}

bool CharacterNavigationTestController::onKeyCode(const QString& code)
{
    AnswerFieldModel& field = textEditingController();
    if (code == tabCode) {
        playBeepSound();
        field.requestFocus();
    }
    // A step taken here ends the handling, so the restore below is not run for it.
    if (controlArrowStep(code))
        return true;
    arrowStep(code);
    // The text is not the learner's to change: whatever the key did to it goes back. Right and
    // Shift+Left keep their selection.
    if (shownTask_ && code != enterCode && code != rightCode && code != shiftLeftCode)
        PreparedText::restore(field, shownTask_->preloadedText);
    return false;
}

void CharacterNavigationTestController::onSubTaskShown()
{
    const int start = viewState().subTask ? viewState().subTask->startingCursorPos : 0;
    AnswerFieldModel& field = textEditingController();
    if (!viewState().task) {
        // A further sub-task of the task: the same text, the cursor at its own start.
        PreparedText::fill(field, field.text(), start);
        return;
    }
    // The view state has no task during a further sub-task, so this copy is what onKeyCode()
    // restores from until the next task arrives.
    shownTask_ = viewState().task;
    const QString& text = shownTask_->preloadedText;
    // The start is an offset into the text as it is filled, after trimming or joining, not into
    // the stored string.
    PreparedText::fill(field, counters().taskIndex == 0 ? text.trimmed() : PreparedText::asDandaLines(text), start);
}
