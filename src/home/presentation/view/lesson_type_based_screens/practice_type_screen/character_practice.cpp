#include "home/presentation/view/lesson_type_based_screens/practice_type_screen/character_practice.h"

#include <QLabel>
#include <QVBoxLayout>

CharacterPractice::CharacterPractice(QWidget* parent)
    : LessonScreenFrame(QStringLiteral("CharacterPractice"), parent)
    , controller_(newRunner<CharacterPracticeController>())
{
    attach(*controller_);
}

CharacterPractice::~CharacterPractice()
{
    detach();
    // The controller goes first: it ends every timer, prompt and sound it started.
    controller_.reset();
}

void CharacterPractice::drawBody(QVBoxLayout& body)
{
    const CharacterPracticeViewState& state = controller_->viewState();
    if (state.showReinforcementText)
        body.addWidget(text(state.reinforcementText));
    if (state.task)
        body.addWidget(text(state.task->instruction));
    if (state.subTask) {
        body.addWidget(text(state.subTask->instruction));
        body.addWidget(text(shownExpectedInput(state.subTask->expectedInput), 40, 700));
    }
    body.addSpacing(80);
    if (state.subTask && state.showSubTaskInfoSuccess)
        body.addWidget(text(state.subTask->infoSuccess));
    if (state.showSubLessonInfoSuccess)
        body.addWidget(text(state.subLessonInfoSuccessText));
}
