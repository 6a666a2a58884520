/*
 * Stacks the lesson texts in one column and draws the expected key in a family taken from the view
 * state. expectedInputFontFamily_ is reset and refilled in the same pass as the widgets, so it
 * describes the key just drawn.
 */
#include "home/presentation/view/lesson_type_based_screens/practice_type_screen/character_without_kana_matra_practice.h"

#include "core/platform/log.h"

#include <QLabel>
#include <QVBoxLayout>

CharacterWithoutKanaMatraPractice::CharacterWithoutKanaMatraPractice(const UseCases& useCases, QWidget* parent)
    : LessonScreen(QStringLiteral("CharacterWithoutKanaMatraPractice"), std::make_unique<CharacterWithoutKanaMatraPracticeController>(useCases), parent)
{
    // Draws at once, so it runs after the base and the font family member are built.
    attachRunner();
}

void CharacterWithoutKanaMatraPractice::drawBody(QVBoxLayout& body)
{
    const CharacterWithoutKanaMatraPracticeViewState& state = controller().viewState();
    Log::write(QStringLiteral("value of show rein data is ") + (state.showReinforcementText ? QStringLiteral("true") : QStringLiteral("false")));
    expectedInputFontFamily_.clear();
    if (state.showReinforcementText)
        body.addWidget(text(state.reinforcementText));
    if (state.task)
        body.addWidget(text(state.task->instruction));
    if (state.subTask) {
        body.addWidget(text(state.subTask->instruction));
        // With a sub-task but no family, the instruction still appears and the key is left out.
        if (state.fontFamily) {
            QLabel* key = text(shownExpectedInput(state.subTask->expectedInput), 40, 700);
            // Changing a copy of the label's font keeps the 40 point size and the weight of 700.
            QFont font = key->font();
            font.setFamily(*state.fontFamily);
            key->setFont(font);
            body.addWidget(key);
            expectedInputFontFamily_ = *state.fontFamily;
        }
    }
    body.addSpacing(80);
    if (state.subTask && state.showSubTaskInfoSuccess)
        body.addWidget(text(state.subTask->infoSuccess));
    if (state.showSubLessonInfoSuccess)
        body.addWidget(text(state.subLessonInfoSuccessText));
}
