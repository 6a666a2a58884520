/*
 * Runs the word editing test on the shared field screen, in the base's default layout.
 */
#include "home/presentation/view/lesson_type_based_screens/test_type_screen/word_editing_test.h"

#include "home/presentation/logic/lesson_type_based_controller/test_type_controller/word_editing_test_controller.h"
#include "home/presentation/view/components/answer_field.h"

WordEditingTest::WordEditingTest(const UseCases& useCases, QWidget* parent)
    : FieldPracticeScreen(QStringLiteral("WordEditingTest"), std::make_unique<WordEditingTestController>(useCases),
        Layout {}, parent)
{
    // Set in the body because answerField() belongs to the base, which is complete only here.
    answerField()->setFixedWidth(500);
}
