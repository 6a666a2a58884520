/*
 * Runs the word test on the shared field screen, with its own controller.
 */
#include "home/presentation/view/lesson_type_based_screens/test_type_screen/word_test.h"

#include "home/presentation/logic/lesson_type_based_controller/test_type_controller/word_test_controller.h"
#include "home/presentation/view/components/answer_field.h"

WordTest::WordTest(const UseCases& useCases, QWidget* parent)
    : FieldPracticeScreen(QStringLiteral("WordTest"), std::make_unique<WordTestController>(useCases), false, parent)
{
    // The same 500 as in the word editing test, set separately in each class.
    answerField()->setFixedWidth(500);
}
