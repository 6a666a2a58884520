#include "home/presentation/logic/lesson_type_based_controller/practice_type_controller/character_navigation_practice_controller.h"

CharacterNavigationPracticeController::CharacterNavigationPracticeController(
    const UseCases& useCases, QObject* parent)
    : FieldPracticeController(typeCounters(), useCases,
        FeedbackFailure::afterSpokenMessage, parent)
{
    textEditingController().requestFocus();
    init();
}

LessonCounters& CharacterNavigationPracticeController::typeCounters()
{
    static LessonCounters counters;
    return counters;
}

void CharacterNavigationPracticeController::adjustTextFieldValue()
{
    // The task's text stays in the field for all its sub-tasks; only the first sub-task's form
    // carries the task.
    const QString text = viewState().task ? viewState().task->preloadedText : savedText();
    const int cursor = viewState().subTask ? viewState().subTask->startingCursorPos : 0;
    AnswerFieldModel& field = textEditingController();
    field.setTextAndSelection(text, AnswerFieldModel::Selection::collapsed(cursor));
    // A wrong key before the sub-task's first right key goes back to where the sub-task began.
    rememberField(field.text(), field.selection());
}

void CharacterNavigationPracticeController::onRight()
{
    // The text stays the task's; the cursor is where the key put it.
    rememberSelection(textEditingController().selection());
    speakTextAfterCurrentCursorPosition();
}
