#include "home/presentation/logic/lesson_type_based_controller/practice_type_controller/navigation_practice_controller.h"

#include "core/platform/log.h"
#include "core/util/constant.h"
#include "core/util/key_code.h"

#include <utility>

namespace {

const QString f4Code = QStringLiteral("4294969348");

QStringList labelsFor(const QString& courseLanguage)
{
    const QString word = courseLanguage == QLatin1String("de") ? QStringLiteral("Lektion") : QStringLiteral("Lesson");
    return {word + QStringLiteral(" 1"), word + QStringLiteral(" 2"), word + QStringLiteral(" 3")};
}

} // namespace

NavigationPracticeController::NavigationPracticeController(
    const UseCases& useCases, QObject* parent)
    : LessonRunner(typeCounters(), useCases, {}, parent)
    , itemLabels_(labelsFor(QString()))
{
    isAutoMode_ = true;
    init();
    itemLabels_ = labelsFor(courseLanguageLower());
}

LessonCounters& NavigationPracticeController::typeCounters()
{
    static LessonCounters counters;
    return counters;
}

int NavigationPracticeController::focusedItemAfter(int subTaskIndex)
{
    if (subTaskIndex == 0)
        return 1;
    if (subTaskIndex <= 2)
        return 2;
    return 3;
}

void NavigationPracticeController::onViewStatePublishing(const LessonViewState& state)
{
    NavigationPracticeViewState next;
    static_cast<LessonViewState&>(next) = state;
    const LessonCounters& position = LessonRunner::counters();
    const bool answered = state.showSubTaskInfoSuccess || state.showSubLessonInfoSuccess;
    if (!state.isSuccess)
        next.focusedItem = 1;
    else if (state.task && !answered && position.subTaskIndex == 0)
        // The first sub-task of a task: no list at the start of the sub-lesson, item 1 later.
        next.focusedItem = position.taskIndex == 0 ? 0 : 1;
    else
        next.focusedItem = answeredFocusedItem_;
    viewState_ = std::move(next);
}

bool NavigationPracticeController::isAutoModePending() const
{
    const LessonCounters& position = typeCounters();
    return isAutoMode_ && position.taskIndex == 0 && position.subTaskIndex == 0;
}

void NavigationPracticeController::onSubTaskInstructionEnded()
{
    if (!isAutoModePending())
        return;
    // Cleared first: a later end of the same instruction (a replay by F3) advances nothing.
    isAutoMode_ = false;
    Constants::isKeyboardBlocked = true;
    Log::write(QStringLiteral("Keyboard not available because this task is in auto mode"));
    advance();
}

bool NavigationPracticeController::handleDoublePress(const QString& keyCode)
{
    if (keyCode != f4Code)
        return false;
    // Never judged beside an advance: the keyboard is blocked from the judgement to the next
    // sub-task, and the automatic advance is still to come while auto mode is pending.
    if (Constants::isKeyboardBlocked || isAutoModePending() || Constants::isEvaluationRunning)
        return true;
    Constants::isEvaluationRunning = true;
    pressCount_ = 2;
    evaluateUserInput();
    return true;
}

bool NavigationPracticeController::evaluateOwnWay()
{
    const int pressCount = std::exchange(pressCount_, 1);
    const std::optional<SubTaskTableData>& subTask = LessonRunner::viewState().subTask;
    const bool hasExpectedInput = subTask && !subTask->expectedInput.isEmpty();
    if (hasExpectedInput && !subTask->keystrokesCount.isEmpty()) {
        bool isNumber = false;
        const int wanted = subTask->keystrokesCount.trimmed().toInt(&isNumber);
        if (!isNumber) {
            Log::write(QStringLiteral("Exception occured in checking keystroke count ")
                + QStringLiteral("not a number: ") + subTask->keystrokesCount);
        } else if (wanted != pressCount) {
            // Not counted toward human help: the key may be right, only pressed the wrong number of times.
            callRightWrongDialogWithAudio(false, {});
            return true;
        }
    }
    std::optional<QString> expectedKeyCode;
    if (hasExpectedInput)
        expectedKeyCode = KeyCode::forExpectedInput(subTask->expectedInput, courseLanguageLower());

    LessonCounters& position = counters();
    // The first sub-task of the sub-lesson is right whatever the key.
    const bool firstSubTask = position.taskIndex == 0 && position.subTaskIndex == 0;
    if (!firstSubTask && !(expectedKeyCode && KeyCode::matches(pressedKeyCode(), *expectedKeyCode))) {
        answerWrongKey(expectedKeyCode);
        return true;
    }
    ++Constants::practiceTotalMarks;
    ++Constants::practiceMarksObtained;
    if (!firstSubTask) {
        Log::write(QStringLiteral("Idle scenario timer get cancelled"));
        cancelIdleTimer();
        position.wrongAttemptCount = 0;
    }
    callRightWrongDialogWithAudio(true, [this] { advance(); });
    return true;
}

void NavigationPracticeController::advance()
{
    const int subTaskIndex = counters().subTaskIndex;
    answeredFocusedItem_ = focusedItemAfter(subTaskIndex);
    Log::write(QStringLiteral("current subtask no is ") + QString::number(subTaskIndex)
        + QStringLiteral(" and current focus no is ") + QString::number(answeredFocusedItem_));
    moveToNextTask_SubTask_SubLesson();
}
