/*
 * Runs the character navigation test on the shared field screen, with a default-made Layout.
 */
#include "home/presentation/view/lesson_type_based_screens/test_type_screen/character_navigation_test.h"

#include "home/presentation/logic/lesson_type_based_controller/test_type_controller/character_navigation_test_controller.h"
#include "home/presentation/view/components/answer_field.h"

CharacterNavigationTest::CharacterNavigationTest(const UseCases& useCases, QWidget* parent)
    : FieldPracticeScreen(QStringLiteral("CharacterNavigationTest"), std::make_unique<CharacterNavigationTestController>(useCases),
        Layout {}, parent)
{
    // Fixed at 300, the field neither grows nor shrinks when the window is resized.
    answerField()->setFixedWidth(300);
}
