/*
 * Judges a key together with its press count and works out which list item is framed. judge()
 * decides on the answer, onAdvancing() turns the index of the answered sub-task into
 * answeredFocusedItem_, and onViewStatePublishing() copies that into the published state unless a
 * fresh task or a state without success calls for another frame. The frame therefore depends on
 * the counters and on the last advance, not on the key pressed.
 */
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
    : LessonRunner(typeCounters(), useCases,
        LessonRunnerTraits {
            .doublePressAnswerKey = f4Code,
            .firstSubTaskRunsByItself = true,
            .rightAnswerSound = RightAnswerSound::none,
            .reinforcementRounds = false,
            .feedbackFailure = FeedbackFailure::afterSpokenMessage,
        },
        LessonPolicies {.judge = this, .presentation = this}, parent)
    , itemLabels_(labelsFor(QString()))
{
    // Called here and not in the base constructor, where overrides of this class would not yet be
    // in effect. The labels start out in English and are set again once init() has run and the
    // course language is asked for.
    init();
    itemLabels_ = labelsFor(courseLanguageLower());
}

LessonCounters& NavigationPracticeController::typeCounters()
{
    static LessonCounters counters;
    return counters;
}

// With four sub-tasks the frame goes 1, 2, 2, 3 as they are answered.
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
    // An answered state skips the fresh-task case below, so even at index 0 the frame is the one
    // onAdvancing() set.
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

Verdict NavigationPracticeController::judge(const JudgedKey& key, const std::optional<SubTaskTableData>& subTask,
    const LessonCounters& counters, const QString& courseLanguage) const
{
    Verdict verdict;
    const bool hasExpectedInput = subTask && !subTask->expectedInput.isEmpty();
    // The count is compared before the key. With "2" stored, a single press returns here, without
    // an expected key code in the verdict, even if it was the right key.
    if (hasExpectedInput && !subTask->keystrokesCount.isEmpty()) {
        bool isNumber = false;
        const int wanted = subTask->keystrokesCount.trimmed().toInt(&isNumber);
        // A count that is no number is logged and then ignored; the key alone decides.
        if (!isNumber) {
            Log::write(QStringLiteral("Exception occured in checking keystroke count ")
                + QStringLiteral("not a number: ") + subTask->keystrokesCount);
        } else if (wanted != key.pressCount) {
            // Not counted toward human help: the key may be right, only pressed the wrong number of times.
            verdict.countsAsAttempt = false;
            return verdict;
        }
    }
    if (hasExpectedInput)
        verdict.expectedKeyCode = KeyCode::forExpectedInput(subTask->expectedInput, courseLanguage);
    // Only the first sub-task of the first task is exempt. In any other, a missing expected input
    // or one without a key code cannot be answered rightly.
    const bool firstSubTask = counters.taskIndex == 0 && counters.subTaskIndex == 0;
    verdict.isRight = firstSubTask || (verdict.expectedKeyCode && KeyCode::matches(key.code, *verdict.expectedKeyCode));
    return verdict;
}

void NavigationPracticeController::onAdvancing(Advance)
{
    const int subTaskIndex = counters().subTaskIndex;
    // Kept in a member because the publications that follow need the frame after the counters may
    // have moved on.
    answeredFocusedItem_ = focusedItemAfter(subTaskIndex);
    Log::write(QStringLiteral("current subtask no is ") + QString::number(subTaskIndex)
        + QStringLiteral(" and current focus no is ") + QString::number(answeredFocusedItem_));
}
