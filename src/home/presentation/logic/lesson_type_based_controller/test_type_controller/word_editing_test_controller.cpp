/*
 * Runs a test in which the learner corrects a given text. TestRunner drives the sequence and calls
 * the hooks here: onSubTaskShown() fills the field, judge() compares, and onAdvancing() carries
 * the edited text into the next sub-task.
 */
#include "home/presentation/logic/lesson_type_based_controller/test_type_controller/word_editing_test_controller.h"

#include "core/util/constant.h"

WordEditingTestController::WordEditingTestController(const UseCases& useCases, QObject* parent)
    : TestRunner(typeCounters(), useCases,
        Kind {.echoDelayMs = 300, .refocusAfterWrongAnswer = false, .unblockAfterJudging = false, .spellsOnF7 = false},
        parent)
{
    init();
}

// A function-local static exists on first use, which matters because the base constructor already
// receives it.
LessonCounters& WordEditingTestController::typeCounters()
{
    static LessonCounters counters;
    return counters;
}

Verdict WordEditingTestController::judge(
    const JudgedKey&, const std::optional<SubTaskTableData>& subTask, const LessonCounters&, const QString&) const
{
    return judgeWithoutBlanks(subTask);
}

void WordEditingTestController::onSubTaskShown()
{
    // A further sub-task keeps the field as it is.
    if (!viewState().task)
        return;
    const QString text = viewState().task->preloadedText.trimmed();
    prepareField(text, int(text.size()));
}

void WordEditingTestController::onAdvancing(Advance advance)
{
    if (advance != Advance::nextSubTask)
        return;
    // The judgement emptied the typed entries; the next sub-task edits the text on screen.
    AnswerFieldModel& field = textEditingController();
    // One entry per UTF-16 unit: "ab c" becomes "a", "b", " ", "c".
    QStringList units;
    for (const QChar unit : field.text().trimmed())
        units << QString(unit);
    field.replaceTypedKeepingText(units);
    setSavedCursorOffset(field.cursorOffset());
}

void WordEditingTestController::saveProgressAndMoveOn()
{
    // With three sub-lessons, index 1 empties the field, while index 2 is the last and keeps it.
    if (Constants::currentSubLessonIndex + 1 < Constants::subLessonList.size())
        emptyField();
    TestRunner::saveProgressAndMoveOn();
}
