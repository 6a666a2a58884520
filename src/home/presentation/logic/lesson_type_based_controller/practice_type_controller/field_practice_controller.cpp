#include "home/presentation/logic/lesson_type_based_controller/practice_type_controller/field_practice_controller.h"

namespace {

const QString tabCode = QStringLiteral("4294967305");

} // namespace

FieldPracticeController::FieldPracticeController(LessonCounters& counters,
    const UseCases& useCases,
    FeedbackFailure feedbackFailure, QObject* parent)
    : FieldLessonController(counters, useCases,
        LessonRunnerTraits {
            .keyCode = {.controlPrefix = true},
            .rightDialogDelayMs = 2000,
            .reinforcementRounds = false,
            .feedbackFailure = feedbackFailure,
        },
        nullptr, parent)
{
    currentSelection_ = textEditingController().selection();
}

void FieldPracticeController::rememberField(const QString& text, AnswerFieldModel::Selection selection)
{
    savedText_ = text;
    currentSelection_ = selection;
}

void FieldPracticeController::putFieldBack()
{
    textEditingController().setTextAndSelection(savedText_, currentSelection_);
    // Clamped to the text that came back.
    currentSelection_ = textEditingController().selection();
}

bool FieldPracticeController::onKeyCode(const QString& code)
{
    if (code == tabCode) {
        // Tab took the focus away from the field: beep and give it back. The key is judged as any.
        playBeepSound();
        textEditingController().requestFocus();
    }
    return false;
}
