/*
 * Runs the character navigation controller on the shared answer field screen.
 */
#include "home/presentation/view/lesson_type_based_screens/practice_type_screen/character_navigation_practice.h"

#include "home/presentation/logic/lesson_type_based_controller/practice_type_controller/character_navigation_practice_controller.h"

// The base constructor already attaches the runner. Passing false shows the field even while its
// text is empty.
CharacterNavigationPractice::CharacterNavigationPractice(const UseCases& useCases, QWidget* parent)
    : FieldPracticeScreen(QStringLiteral("CharacterNavigationPractice"), std::make_unique<CharacterNavigationPracticeController>(useCases), false, parent)
{
}
