/*
 * Runs the sentence test on the shared field screen, with its own controller.
 */
#include "home/presentation/view/lesson_type_based_screens/test_type_screen/sentence_test.h"

#include "home/presentation/logic/lesson_type_based_controller/test_type_controller/sentence_test_controller.h"
#include "home/presentation/view/components/answer_field.h"

SentenceTest::SentenceTest(const UseCases& useCases, QWidget* parent)
    : FieldPracticeScreen(QStringLiteral("SentenceTest"), std::make_unique<SentenceTestController>(useCases), false, parent)
{
    // The test keeps its own width, 500, apart from the 600 of the sentence practice.
    answerField()->setFixedWidth(500);
}
