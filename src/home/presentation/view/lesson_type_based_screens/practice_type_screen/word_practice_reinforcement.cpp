/*
 * Gives the reinforcement round its own name and controller on the shared field screen, and leaves
 * the look of the screen to the base.
 */
#include "home/presentation/view/lesson_type_based_screens/practice_type_screen/word_practice_reinforcement.h"

#include "home/presentation/logic/lesson_type_based_controller/practice_type_controller/word_practice_reinforcement_controller.h"

WordPracticeReinforcement::WordPracticeReinforcement(const UseCases& useCases, QWidget* parent)
    : FieldPracticeScreen(QStringLiteral("WordPracticeReinforcement"), std::make_unique<WordPracticeReinforcementController>(useCases), false, parent)
{
}
