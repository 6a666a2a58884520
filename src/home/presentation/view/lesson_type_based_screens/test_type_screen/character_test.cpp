/*
 * Runs the character test on the shared field screen, with its own controller.
 */
#include "home/presentation/view/lesson_type_based_screens/test_type_screen/character_test.h"

#include "home/presentation/logic/lesson_type_based_controller/test_type_controller/character_test_controller.h"
#include "home/presentation/view/components/answer_field.h"

CharacterTest::CharacterTest(const UseCases& useCases, QWidget* parent)
    : FieldPracticeScreen(QStringLiteral("CharacterTest"), std::make_unique<CharacterTestController>(useCases), false, parent)
{
    // A fixed width of 800 replaces whatever width the base set.
    answerField()->setFixedWidth(800);
}
