/*
 * Runs a test in which Down and Up speak the stored lines while the field's own cursor moves and
 * is judged. fillFromViewState() loads the field, lines_ and the line index together.
 * onSubTaskShown() calls it for a new task, and onKeyCode() calls it again to undo what other keys
 * did. The line index is static, so the constructor resets it for each new screen.
 */
#include "home/presentation/logic/lesson_type_based_controller/test_type_controller/line_navigation_test_controller.h"

#include "core/platform/log.h"
#include "core/util/key_code.h"
#include "home/presentation/logic/components/prepared_text.h"

namespace {

const QString tabCode = QString::number(LogicalKeys::tab);
const QString enterCode = QString::number(LogicalKeys::enter);
const QString downCode = QString::number(LogicalKeys::arrowDown);
const QString upCode = QString::number(LogicalKeys::arrowUp);

} // namespace

LineNavigationTestController::LineNavigationTestController(const UseCases& useCases, QObject* parent)
    : TestRunner(typeCounters(), useCases,
        Kind {.echoDelayMs = 30, .refocusAfterWrongAnswer = false, .unblockAfterJudging = false,
            .keyCode = {.controlPrefix = false, .prefixSwallowsNextRelease = true}, .spellsOnF7 = false},
        parent)
{
    textEditingController().setMultiLine(true);
    lineIndices().currentLineIndex = 0;
    init();
}

LessonCounters& LineNavigationTestController::typeCounters()
{
    static LessonCounters counters;
    return counters;
}

LineIndices& LineNavigationTestController::lineIndices()
{
    static LineIndices indices;
    return indices;
}

Verdict LineNavigationTestController::judge(
    const JudgedKey&, const std::optional<SubTaskTableData>& subTask, const LessonCounters&, const QString&) const
{
    // The field's cursor is what counts here; currentLineIndex only selects the line to speak and
    // has no part in the verdict.
    return judgeCursor(subTask, 0);
}

void LineNavigationTestController::playTextDisplayedOnScreen(const QString& text)
{
    playTextToSpeech({}, nullptr, text, false, true);
}

bool LineNavigationTestController::onKeyCode(const QString& code)
{
    LineIndices& indices = lineIndices();
    if (code == downCode || code == upCode) {
        // The field moved its cursor when the key went down; the index is the test's own.
        if (code == downCode && indices.currentLineIndex < indices.lastLineIndex)
            ++indices.currentLineIndex;
        else if (code == upCode && indices.currentLineIndex > 0)
            --indices.currentLineIndex;
        Log::write(QStringLiteral("current line number is ") + QString::number(indices.currentLineIndex));
        // The static bound can outlive the controller that set it, while lines_ starts empty in a
        // new one, so the index is checked against the list itself.
        if (indices.currentLineIndex < lines_.size()) {
            Log::write(lines_.at(indices.currentLineIndex));
            playTextDisplayedOnScreen(lines_.at(indices.currentLineIndex));
        }
        // Leaving before the refill below keeps the cursor where the arrow put it. A refill would
        // undo the very move that Enter is to judge.
        return false;
    }
    // Tab does not return here: it goes on to the check below like the other keys.
    if (code == tabCode)
        textEditingController().requestFocus();
    // Any other key but Enter goes back to the sub-task's start; F1 leaves for the help keys first.
    if (code != enterCode && !opensHelpKeys(code))
        fillFromViewState();
    return false;
}

void LineNavigationTestController::fillFromViewState()
{
    AnswerFieldModel& field = textEditingController();
    // Without a task in the view state, as in a further sub-task, the field stays empty after this
    // and lines_ keeps the earlier task's pieces.
    field.setTextAndSelection(QString(), AnswerFieldModel::Selection::collapsed(0));
    if (const std::optional<TaskTableData>& task = viewState().task) {
        lines_ = PreparedText::pieces(task->preloadedText);
        // Must be set before the index below, which is bounded by it.
        lineIndices().lastLineIndex = int(lines_.size()) - 1;
        field.setText(PreparedText::asLines(task->preloadedText));
    }
    if (const std::optional<SubTaskTableData>& subTask = viewState().subTask) {
        // Fills the field with the text it already holds, this time to place the cursor at the
        // sub-task's start.
        PreparedText::fill(field, field.text(), subTask->startingCursorPos);
        // With three lines, a start of 7 gives index 2. Since onKeyCode() comes here too, a key
        // that resets the field also resets the line that Down and Up continue from.
        lineIndices().currentLineIndex = qBound(0, subTask->startingCursorPos, lineIndices().lastLineIndex);
    }
}

void LineNavigationTestController::onSubTaskShown()
{
    // A further sub-task of the task: the field is emptied, its cursor at 0, and hidden.
    if (!viewState().task) {
        emptyField();
        return;
    }
    fillFromViewState();
}
