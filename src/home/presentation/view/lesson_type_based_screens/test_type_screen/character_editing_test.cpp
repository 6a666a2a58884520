/*
 * Runs the character editing test on the shared field screen, in the base's default layout.
 */
#include "home/presentation/view/lesson_type_based_screens/test_type_screen/character_editing_test.h"

#include "home/presentation/logic/lesson_type_based_controller/test_type_controller/character_editing_test_controller.h"
#include "home/presentation/view/components/answer_field.h"

CharacterEditingTest::CharacterEditingTest(const UseCases& useCases, QWidget* parent)
    : FieldPracticeScreen(QStringLiteral("CharacterEditingTest"), std::make_unique<CharacterEditingTestController>(useCases),
        Layout {}, parent)
{
    // The base constructor has already made the answer field, so its width can be fixed here.
    answerField()->setFixedWidth(300);
}
