/*
 * Stacks the lesson texts in one column, rebuilt from the controller's view state on each
 * drawBody() call. A reinforcement text, when shown, comes above the task.
 */
#include "home/presentation/view/lesson_type_based_screens/practice_type_screen/character_practice.h"

#include <QLabel>
#include <QVBoxLayout>

CharacterPractice::CharacterPractice(const UseCases& useCases, QWidget* parent)
    : LessonScreen(QStringLiteral("CharacterPractice"), std::make_unique<CharacterPracticeController>(useCases), parent)
{
    // Draws at once through drawBody(), so the base must be complete by now.
    attachRunner();
}

void CharacterPractice::drawBody(QVBoxLayout& body)
{
    const CharacterPracticeViewState& state = controller().viewState();
    if (state.showReinforcementText)
        body.addWidget(text(state.reinforcementText));
    if (state.task)
        body.addWidget(text(state.task->instruction));
    if (state.subTask) {
        body.addWidget(text(state.subTask->instruction));
        // The any-home-row marker gives a blank label here, which bodyTexts() then skips.
        body.addWidget(text(shownExpectedInput(state.subTask->expectedInput), 40, 700));
    }
    body.addSpacing(80);
    if (state.subTask && state.showSubTaskInfoSuccess)
        body.addWidget(text(state.subTask->infoSuccess));
    if (state.showSubLessonInfoSuccess)
        body.addWidget(text(state.subLessonInfoSuccessText));
}
